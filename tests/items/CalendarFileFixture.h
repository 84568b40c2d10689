#pragma once

// A real calendar file behind a store, for items that write into it:
// what reaches the file is read back by another program (python3-icalendar
// with python3-dateutil) and by the store from the file again.
#include "CalendarItemSupport.h"
#include "../calendar/CalendarFileSupport.h"
#include "Clock.h"
#include "ConfigFile.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "StoreServicesAdapter.h"

#include <gtest/gtest.h>

#include <wx/config.h>

#include <cstdio>
#include <memory>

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

inline size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A calendar file "Drag" read into a store through the real handler, with
// the services an item needs; the item under test is made by MakeItem.
class CalendarFileFixture : public testing::Test
{
protected:
    void Start(const std::string& events, bool readOnly = false)
    {
        CTimeConverter::Initialize();
        m_Core.m_ControlWindow = &m_Receiver;
        m_Path = m_Core.m_Root.Path() + "drag.ics";
        ASSERT_TRUE(WriteFile(m_Path, c_Header + events + c_Footer));
        const wxString settings = m_Core.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        ASSERT_TRUE(WriteFile(settings, std::string("[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Drag\n"
                                                    "Plugin=iCalendar Format\nEnabled=1\nReadOnly=") +
                                            (readOnly ? "1" : "0") + "\n[iCalendar Format/Drag]\nFilename=" +
                                            std::string(m_Path.utf8_str()) + "\nMonitor=0\n"));
        m_File = std::make_unique<CConfigFile>(settings);
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Core.m_Config = m_Model.get();
        m_Plugins.RescanPlugins();
        SetCalendarAccess(&m_Access);
        SetCalendarHandlerFactory(&m_Factory);
        SetComponentStore(&m_Intake);
        SetStoreServices(&m_StoreServices);
        m_Model->Load(false);
        m_Handler = m_Store.FindHandler("Drag");
        ASSERT_NE(m_Handler, nullptr);
        Reload();
        m_Original = ReadFile(m_Path);

        m_Services.m_Store = &m_Store;
        m_Services.SetDisplayMonth(Date(2024, 3, 1));
        m_Skin.AddElement(new RecordingFont("font"), true);
        MakeItem();
    }
    // Makes and lays out the item under test.
    virtual void MakeItem() = 0;
    // Deletes it.
    virtual void DropItem() = 0;

    void TearDown() override
    {
        DropItem();
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
            it->second->RequestStop();
        m_Store.Clear(wxString(), true);
        SetComponentStore(nullptr);
        SetStoreServices(nullptr);
        SetCalendarHandlerFactory(nullptr);
        SetCalendarAccess(nullptr);
        m_Core.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
        CTimeConverter::Clear();
    }

    size_t Pending()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size();
    }
    // The store reads the file afresh.
    void Reload()
    {
        m_Store.Clear("Drag", false);
        ASSERT_TRUE(m_Handler->Read());
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return Pending() > 0; }));
        bool written = true;
        m_Store.FlushComponents(written);
    }
    bool WaitForWrite()
    {
        return WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty(); });
    }
    std::string Python()
    {
        return RunCommand("/usr/bin/python3 '" VT_TEST_DATA "/calendar_items/occurrences.py' '" +
                   std::string(m_Path.utf8_str()) + "' 2024-03-01 2024-03-31 Europe/Berlin");
    }
    // What the store shows on the day after reading the file again.
    std::vector<std::string> DayFromFile(int day)
    {
        Reload();
        CComponentArray items;
        m_Store.GetComponent(items, Date(2024, 3, day, 12), CCalendarManager::QUERY_EVENTS, nullptr);
        std::vector<std::string> shown;
        for (CalendarComponent* item : items)
        {
            wxDateTime start = item->m_OccurrenceStart;
            shown.push_back(std::string(start.Format("%H:%M ").utf8_str()) + icalcomponent_get_summary(item->m_Component));
        }
        return shown;
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Date(2024, 3, 1, 8)};
    FakeCoreServices m_Core;
    TestReceiver m_Receiver;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    CPluginManager m_Plugins;
    CCalendarManager m_Store;
    CStoreCalendarAccess m_Access{&m_Plugins};
    CStoreHandlerFactory m_Factory{&m_Store, &m_Plugins};
    CStoreComponentIntake m_Intake{&m_Store};
    CStoreServicesAdapter m_StoreServices{&m_Plugins, nullptr};
    CCalendarHandler* m_Handler = nullptr;
    RecordingItemServices m_Services;
    RecordingItemWindow m_Window;
    CalendarTestSkin m_Skin;
    wxString m_Path;
    std::string m_Original;
};

