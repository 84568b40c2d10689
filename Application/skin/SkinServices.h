#pragma once

#include "Registered.h"

#include <wx/string.h>

class CSkin;
class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// What the skin manager needs of the layers above the skin engine: the
// application's two tray icons and the end of the windows that the skin
// readers make (their classes live above this library). The application
// implements it and registers itself at start-up; tests register a fake.
class ISkinServices
{
public:
    virtual ~ISkinServices() = default;

    // The menu-bar status icon (0) and the Dock icon (1); null when absent.
    virtual CTrayIcon* GetTrayIcon(int index) = 0;
    // Binds the icon to the skin (CTrayIcon::Initialize) and lets it show
    // the element of that id.
    virtual void BindTrayIcon(CTrayIcon& icon, CSkin* skin, const wxString& elementId) = 0;

    // Destroys a window of a loaded skin set.
    virtual void DestroyWindow(CWindowTooltip* window) = 0;
    virtual void DestroyWindow(CWindowAlarm* window) = 0;
    virtual void DestroyWindow(CWindowContainer* window) = 0;
};

inline ISkinServices* GetSkinServices()
{
    return CRegistered<ISkinServices>::Get();
}

inline void SetSkinServices(ISkinServices* services)
{
    CRegistered<ISkinServices>::Set(services);
}
