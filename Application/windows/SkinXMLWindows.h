#pragma once

#include "SkinWindowFactory.h"

#include <wx/string.h>
#include <wx/xml/xml.h>

class CSkinXML;
class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// Reads window definitions of an XML skin into windows: the skin's windows
// and its Today window here, the tooltip, alarm and tray icon definitions
// with their window classes. Main thread only.
class CSkinXMLWindows
{
public:
    CSkinXMLWindows() = delete;

    // A new window for the id ("Calendar" and "Calendar.2" both read the
    // definition "Calendar"), with its platform window made and its
    // attributes and items read; null (with an error) for an id holding "/"
    // or naming no definition.
    static CWindowContainer* CreateWindow(CSkinXML* reader, const wxString& windowId);
    // The Today window (id "Today"), or null when the skin has none.
    static CWindowContainer* CreateToday(CSkinXML* reader);
    // The window attributes of a definition element: sizes, limits, steps,
    // threshold, actions, resize mode and margin, update rate.
    static void ParseCommonWindow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};

// The skin engine's window factory: the application registers one
// (SetSkinWindowFactory) at start-up; tests register their own.
class CSkinXMLWindowFactory : public ISkinWindowFactory
{
public:
    CWindowContainer* CreateWindow(CSkinXML* reader, const wxString& windowId) override;
    CWindowContainer* CreateToday(CSkinXML* reader) override;
    CWindowTooltip* CreateTooltip(CSkinXML* reader) override;
    CWindowAlarm* CreateAlarm(CSkinXML* reader) override;
    void InitializeTrayIcon(CSkinXML* reader, CTrayIcon& trayIcon) override;
    // A CSkinIni over the file.
    CSkin* CreateIniSkin(const wxString& path, const wxString& name) override;
};
