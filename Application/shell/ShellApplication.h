#pragma once

#include "Registered.h"

#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/vector.h>

struct Action;
struct SkinData;
class CAlarmManager;
class CCalendarManager;
class CSkinManager;
class CTaskManager;
class CWindowContainer;
class CWindowManager;

// What the control window, its commands and its menus need of the
// application object: the long-lived services and the operations that
// redraw, refresh and run actions. The settings model, the folders and the
// message boxes come through ICoreServices, the tray icons through
// ISkinServices. The application implements this
// and registers itself at start-up; tests register a fake.
//
// Any service may be null during start-up and shut-down.
class IShellApplication
{
public:
    virtual ~IShellApplication() = default;

    virtual CCalendarManager* GetCalendarManager() = 0;
    virtual CAlarmManager* GetAlarmManager() = 0;
    virtual CTaskManager* GetTaskManager() = 0;
    virtual CSkinManager* GetSkinManager() = 0;
    // The loaded skin set; null before the first load.
    virtual SkinData* GetSkinData() = 0;
    // The window layout store.
    virtual CWindowManager* GetWindowManager() = 0;

    // The settings refresh; false keeps the calendars. Asked for while one
    // runs or a modal loop is open, it waits for that to end.
    virtual bool RefreshSettings(bool full) = 0;
    // True while a settings refresh runs or a modal loop is open.
    virtual bool IsBusy() const = 0;
    // Redraws every skin window and the Today window; with monthChangeOnly
    // just the windows that show the displayed month; a forced redraw also
    // refreshes the alarm window, the icons and the tray tooltip.
    virtual void RedrawAll(bool force, bool monthChangeOnly) = 0;
    // After the store merged changes: redraws the windows whose items show
    // something the changes touched, and the icons and the tray tooltip;
    // everything when the store cannot name what changed.
    virtual void RedrawChanged() = 0;
    // Lays one window out again, places it and redraws it.
    virtual bool RedrawOne(CWindowContainer* window, bool force, wxPoint& nextPosition) = 0;
    // The displayed month (day 1, 00:00).
    virtual wxDateTime GetDisplayMonth() const = 0;
    // Sets the displayed month to the date's month; no redraw.
    virtual void SetDisplayMonth(const wxDateTime& date) = 0;
    // Calls the global script function the action names; the caller keeps
    // the action.
    virtual void ExecuteAction(const Action* action) = 0;
    // The skin windows a window id ("[skin::]window[.n]") names, in drawing
    // order.
    virtual wxVector<CWindowContainer*> FindWindows(const wxString& id) = 0;
    // Shows a section (a page and an optional "#" anchor) of the help.
    virtual void ShowHelp(const wxString& section) = 0;
    // Moves the start reference from which the start-up delay counts
    // (whole seconds of CClock::SteadyMillis()).
    virtual void SetStartTime(long long seconds) = 0;
    // Ends the program (once a running refresh or modal loop is over).
    virtual void RequestExit() = 0;
};

inline IShellApplication* GetShellApplication()
{
    return CRegistered<IShellApplication>::Get();
}

inline void SetShellApplication(IShellApplication* application)
{
    CRegistered<IShellApplication>::Set(application);
}
