#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class CWindowContainer;
class CWindowManager;
struct SkinData;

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
    // True while RedrawAll places the windows (no snapping, no link updates).
    virtual bool IsRedrawingAll() const = 0;
};

IWindowServices* GetWindowServices();
void SetWindowServices(IWindowServices* services);
