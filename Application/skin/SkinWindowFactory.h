#pragma once

#include "Registered.h"

#include <wx/string.h>

class CSkin;
class CSkinXML;
class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// Builds the windows that an XML skin describes, and the readers of INI
// skins. The window classes and the readers of their definitions live above
// the skin engine, so CSkinXML hands its window operations to the factory
// registered here: the application registers one at start-up, tests
// register their own. Without a factory the operations make no window (and
// say so in the log). Main thread only.
class ISkinWindowFactory
{
public:
    virtual ~ISkinWindowFactory() = default;

    // A new window for the window id (a definition's name, optionally "."
    // and an instance number), or null; the caller owns it.
    virtual CWindowContainer* CreateWindow(CSkinXML* reader, const wxString& windowId) = 0;
    // The Today window, or null.
    virtual CWindowContainer* CreateToday(CSkinXML* reader) = 0;
    // The tooltip window, or null.
    virtual CWindowTooltip* CreateTooltip(CSkinXML* reader) = 0;
    // The alarm window, or null.
    virtual CWindowAlarm* CreateAlarm(CSkinXML* reader) = 0;
    // Binds the tray icon to the skin's tray icon definitions.
    virtual void InitializeTrayIcon(CSkinXML* reader, CTrayIcon& trayIcon) = 0;
    // A new reader for an INI skin file (the caller owns it), or null. The
    // INI reader builds items and windows itself, so it lives above the
    // skin engine too.
    virtual CSkin* CreateIniSkin(const wxString& path, const wxString& name) { return nullptr; }
};

inline ISkinWindowFactory* GetSkinWindowFactory()
{
    return CRegistered<ISkinWindowFactory>::Get();
}

inline void SetSkinWindowFactory(ISkinWindowFactory* factory)
{
    CRegistered<ISkinWindowFactory>::Set(factory);
}
