#pragma once

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CiCalendarHandler;

// Bits of a plug-in's capability masks (one mask for events, one for
// tasks). Bits 0x1, 0x4 and 0x8 and those that the built-in masks leave
// clear are read only by the editors, the options dialog and the task list.
enum ePluginCapability : uint32_t
{
    CAPABILITY_WRITE = 0x2, // write and remove; cleared for read-only calendars
    CAPABILITY_EVENTS = 0x20,
    CAPABILITY_TASKS = 0x40,
    CAPABILITY_NO_RECURRENCE = 0x100,
    CAPABILITY_FIVE_ALARMS = 0x400,
    CAPABILITY_NO_ALARMS = 0x800, // wins over CAPABILITY_FIVE_ALARMS; neither: one alarm
    CAPABILITY_SUBTASKS = 0x2000,
    CAPABILITY_TIME_ZONE = 0x1000000,
    CAPABILITY_ATTACHMENTS = 0x8000000,
};

// One plug-in the program knows.
struct PluginDescription
{
    wxFileName fileName; // empty for the built-in plug-in
    wxString name;       // the calendar setting "Plugin"
    wxString author;
    wxString description;
    uint32_t version = 0; // major << 28 | minor << 16 | build
    uint32_t eventFlags = 0;
    uint32_t taskFlags = 0;
};

// The registry of plug-ins: describes each one and creates the handler of a
// calendar of its kind. The program knows one plug-in, the built-in
// "iCalendar Format"; no plug-in files are searched or loaded.
class CPluginManager
{
public:
    CPluginManager();
    virtual ~CPluginManager();

    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    void Clear();
    bool RescanPlugins();
    // Names compare exactly (case matters). The pointer is valid until the
    // next Clear or rescan.
    PluginDescription* FindPlugin(const wxString& pluginName);
    // The names of the known plug-ins, in registry order.
    wxArrayString GetPluginNames() const;
    int GetPluginEventSupportFlags(const wxString& pluginName);
    int GetPluginTaskSupportFlags(const wxString& pluginName);
    // A new handler on the toolkit's global configuration, owned by the
    // caller; null for a plug-in name the registry does not serve.
    CiCalendarHandler* CreateCalendarHandler(const wxString& pluginName, const wxString& calendarName);

private:
    std::vector<PluginDescription*> m_Plugins;
};
