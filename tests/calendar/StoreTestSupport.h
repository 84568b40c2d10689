#pragma once

// A component store with calendars that record what they are asked to
// write and remove, and store services that record the store's calls.

#include "CalendarManager.h"
#include "Config.h"
#include "FakeStoreServices.h"
#include "PluginManager.h"
#include "StoreServices.h"
#include "StoreCalendarAccess.h"
#include "TestSupport.h"

#include <libical/ical.h>

#include <memory>
#include <string>
#include <vector>

class RecordingCalendar : public CCalendarHandler
{
public:
    explicit RecordingCalendar(const wchar_t* name) : CCalendarHandler(nullptr, name, L"iCalendar Format") {}
    bool Write(CIcalComponentArray& components) override
    {
        for (icalcomponent* comp : components)
            m_Written.push_back(icalcomponent_as_ical_string(comp));
        m_Writes++;
        return m_WriteResult;
    }
    bool Remove(CIcalComponentArray& components) override
    {
        for (icalcomponent* comp : components)
            m_Removed.push_back(icalcomponent_get_uid(comp) ? icalcomponent_get_uid(comp) : "");
        m_Removes++;
        return true;
    }
    std::vector<std::string> m_Written;
    std::vector<std::string> m_Removed;
    int m_Writes = 0;
    int m_Removes = 0;
    bool m_WriteResult = true;
};

// One store with two calendars A and B and fake services; settings at their
// built-in defaults.
struct StoreFixture
{
    StoreFixture()
    {
        m_Core.m_Config = &m_Config;
        SetCalendarAccess(&m_Access);
        m_A = new RecordingCalendar(L"A");
        m_B = new RecordingCalendar(L"B");
        m_Store.m_Handlers["A"] = m_A;
        m_Store.m_Handlers["B"] = m_B;
    }

    // Parses one VEVENT or VTODO and hands it in.
    bool Add(const std::string& text, CHandlerArray calendars, int flags = 0)
    {
        icalcomponent* comp = icalcomponent_new_from_string(text.c_str());
        return m_Store.AddComponent(comp, calendars, flags);
    }
    bool Flush()
    {
        bool written = true;
        return m_Store.FlushComponents(written);
    }
    CalendarComponent* Stored(const char* uid)
    {
        CComponentMap::iterator found = m_Store.m_Components.find(wxString::FromUTF8(uid));
        return found != m_Store.m_Components.end() ? found->second : nullptr;
    }
    // The summaries of the items a day query returns, in order.
    std::vector<std::string> Day(int year, int month, int day, int kinds = 2,
                                 const ComponentFilter* filter = nullptr)
    {
        CComponentArray result;
        m_Store.GetComponent(result,
                             wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                        static_cast<wxDateTime::Month>(month - 1), year, 12, 0, 0),
                             kinds, filter);
        std::vector<std::string> summaries;
        for (CalendarComponent* item : result)
            summaries.push_back(icalcomponent_get_summary(item->m_Component));
        return summaries;
    }

    // What readers see of the store: each day of March 2025 with its events
    // and dated tasks in query order ("5: a b"), then the task list
    // ("tasks: a b").
    std::vector<std::string> MarchAndTasks()
    {
        std::vector<std::string> seen;
        for (int day = 1; day <= 31; day++)
        {
            std::string line = std::to_string(day) + ":";
            for (const std::string& summary :
                 Day(2025, 3, day, CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS))
                line += " " + summary;
            seen.push_back(line);
        }
        CComponentArray tasks;
        m_Store.GetComponent(tasks, wxInvalidDateTime, CCalendarManager::QUERY_ALL_TASKS, nullptr);
        std::string line = "tasks:";
        for (CalendarComponent* task : tasks)
            line += std::string(" ") + icalcomponent_get_summary(task->m_Component);
        seen.push_back(line);
        return seen;
    }

    ~StoreFixture() { SetCalendarAccess(nullptr); }

    FakeCoreServices m_Core;
    CConfig m_Config{false};
    FakeStoreServices m_Services;
    CStoreCalendarAccess m_Access{&m_Services.m_Plugins};
    CCalendarManager m_Store;
    RecordingCalendar* m_A;
    RecordingCalendar* m_B;
};

inline std::string Event(const std::string& uid, const std::string& summary, const std::string& body)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VEVENT\r\n";
}
