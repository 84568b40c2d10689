#pragma once

#include "Registered.h"

#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/string.h>

class CAlarmManager;
class CWindowContainer;
class CWindowManager;
class wxMenu;
struct SkinData;
struct lua_State;

// What the skin windows need of the application object beyond the item
// services (IItemServices runs actions, ICoreServices gives the settings and
// the control window). The application implements it and registers itself
// at start-up; tests register a fake. Main thread only.
class IWindowServices
{
public:
    virtual ~IWindowServices() = default;

    // The loaded skin set, or null before the first load.
    virtual SkinData* GetSkinData() const = 0;
    // The window layout store, or null before it exists.
    virtual CWindowManager* GetWindowManager() const = 0;
    // The title that window titles end with.
    virtual wxString GetWindowTitle() const = 0;
    // Redraws every window (monthChangeOnly: only those that show the
    // displayed month); see CVantorelle::RedrawAll.
    virtual void RedrawAll(bool force, bool monthChangeOnly) = 0;
    // Lays one window out again, places it and redraws it.
    virtual bool RedrawOne(CWindowContainer* window, bool force, wxPoint& nextPosition) = 0;
    // Lays out, places and redraws the one window where RedrawAll would,
    // leaving the others as they are unless it changed its size.
    virtual void RedrawWindow(CWindowContainer* window)
    {
        (void)window;
        RedrawAll(false, false);
    }
    // True while RedrawAll places the windows (no snapping, no link updates).
    virtual bool IsRedrawingAll() const = 0;

    // The script state that window script handlers run in; null while
    // there is none.
    virtual lua_State* GetLuaState() const { return nullptr; }
    // The pop-up menu of a skin window at a point of the window (the
    // control window's CreateMenu); null: no menu. Handed back afterwards.
    virtual wxMenu* CreateWindowMenu(CWindowContainer* window, const wxPoint& point) { return nullptr; }
    // Takes a menu of CreateWindowMenu apart and deletes it.
    virtual void DeleteWindowMenu(wxMenu* menu) { delete menu; }

    // The alarm state store (dismiss and snooze times), or null.
    virtual CAlarmManager* GetAlarmManager() const { return nullptr; }
    // The program's pop-up menu of the tray icon (the control window's menu
    // without a window); the icon hands it back through DeleteWindowMenu
    // once the toolkit has shown it. Null: no menu.
    virtual wxMenu* CreateProgramMenu() { return nullptr; }
};

inline IWindowServices* GetWindowServices()
{
    return CRegistered<IWindowServices>::Get();
}

inline void SetWindowServices(IWindowServices* services)
{
    CRegistered<IWindowServices>::Set(services);
}
