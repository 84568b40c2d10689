#pragma once

// iCalendar file calendars behind the real store, wired as the program wires
// them: a settings file naming the calendars, the settings model whose
// loading creates, registers and starts their handlers, and the seams
// through which the handlers reach the store. A test fixture derives from
// it (beside testing::Test) and names its members directly.

#include "AlarmManager.h"
#include "CalendarFileSupport.h"
#include "CalendarManager.h"
#include "Config.h"
#include "ConfigFile.h"
#include "FakeStoreServices.h"
#include "PluginManager.h"
#include "StoreCalendarAccess.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "TestSupport.h"

#include <wx/config.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The lines around a calendar file's items.
inline const std::string c_Header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n";
inline const std::string c_Footer = "END:VCALENDAR\r\n";

// Runs a command and gives what it printed.
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// A value as the settings file keeps it: quoted when it starts with a blank
// or a quote, which the reader would otherwise drop or take for quoting.
inline std::string SettingsValue(const std::string& value)
{
    if (value.empty() || (value[0] != ' ' && value[0] != '\t' && value[0] != '"'))
        return value;
    std::string quoted = "\"";
    for (char c : value)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

struct FileCalendar
{
    std::string name;
    wxString path;
    bool readOnly = false;
    bool monitor = false;
};

class FileCalendarStore
{
protected:
    // alarms: the alarm manager the store's services report to (may be
    // null).
    explicit FileCalendarStore(CAlarmManager* alarms = nullptr) : m_StoreServices(&m_Plugins, alarms) {}

    // Writes the settings file (global text first, then the calendars) into
    // the core's settings folder, installs it and loads the model: the store
    // then has one started handler per calendar. The core's model is set.
    bool InstallCalendars(FakeCoreServices& core, const std::vector<FileCalendar>& calendars,
                          const std::string& global = std::string())
    {
        std::string text = global + "[Calendars]\nCount=" + std::to_string(calendars.size()) + "\n";
        for (size_t i = 0; i < calendars.size(); i++)
            text += "[Calendars/Calendar" + std::to_string(i + 1) + "]\nName=" + SettingsValue(calendars[i].name) +
                    "\nPlugin=iCalendar Format\nEnabled=1\nReadOnly=" + (calendars[i].readOnly ? "1" : "0") + "\n";
        for (const FileCalendar& calendar : calendars)
            text += "[iCalendar Format/" + calendar.name + "]\nFilename=" + std::string(calendar.path.utf8_str()) +
                    "\nMonitor=" + (calendar.monitor ? "1" : "0") + "\n";
        const wxString settings = core.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        if (!WriteFile(settings, text))
            return false;
        m_File = std::make_unique<CConfigFile>(settings);
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        core.m_Config = m_Model.get();
        m_Plugins.RescanPlugins();
        SetCalendarAccess(&m_Access);
        SetCalendarHandlerFactory(&m_Factory);
        SetComponentStore(&m_Intake);
        SetStoreServices(&m_StoreServices);
        m_Model->Load(false);
        return true;
    }

    // As the program quits: every worker asked to stop, then the store
    // deletes the handlers (waiting for their queued work); the seams and
    // the settings are removed again.
    void RemoveCalendars(FakeCoreServices& core)
    {
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
            it->second->RequestStop();
        m_Store.Clear(wxString(), true);
        SetComponentStore(nullptr);
        SetStoreServices(nullptr);
        SetCalendarHandlerFactory(nullptr);
        SetCalendarAccess(nullptr);
        core.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    // Items the workers handed over that the store has not taken yet.
    size_t Pending()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size();
    }

    // Items the workers handed over, taken by the store or not: a control
    // window merges a calendar's items as soon as its worker's pass ends.
    size_t Arrived()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size() + m_Store.m_Components.size();
    }

    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    CPluginManager m_Plugins;
    CCalendarManager m_Store;
    CStoreCalendarAccess m_Access{&m_Plugins};
    CStoreHandlerFactory m_Factory{&m_Store, &m_Plugins};
    CStoreComponentIntake m_Intake{&m_Store};
    FakeStoreServices m_StoreServices;
};
