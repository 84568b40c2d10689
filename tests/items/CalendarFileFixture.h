#pragma once

// A real calendar file behind a store, for items that write into it:
// what reaches the file is read back by another program (python3-icalendar
// with python3-dateutil) and by the store from the file again.
#include "CalendarItemSupport.h"
#include "../calendar/FileCalendarStore.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <wx/config.h>

#include <cstdio>
#include <memory>

inline size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A calendar file "Drag" read into a store through the real handler, with
// the services an item needs; the item under test is made by MakeItem.
class CalendarFileFixture : public testing::Test, protected FileCalendarStore
{
protected:
    void Start(const std::string& events, bool readOnly = false)
    {
        CTimeConverter::Initialize();
        m_Core.m_ControlWindow = &m_Receiver;
        m_Path = m_Core.m_Root.Path() + "drag.ics";
        ASSERT_TRUE(WriteFile(m_Path, c_Header + events + c_Footer));
        ASSERT_TRUE(InstallCalendars(m_Core, {{"Drag", m_Path, readOnly, false}}));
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
        RemoveCalendars(m_Core);
        CTimeConverter::Clear();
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
    // After a drop of one case of a table: the file holds `exdates` EXDATE
    // lines and another program expands it to `expected`; the next case
    // starts afresh.
    void ExpectWrittenSeries(size_t exdates, const std::string& expected)
    {
        EXPECT_TRUE(WaitForWrite());
        const std::string text = ReadFile(m_Path);
        EXPECT_EQ(Count(text, "EXDATE"), exdates) << text;
        EXPECT_EQ(Python(), expected) << text;
        DropItem();
        RemoveCalendars(m_Core);
        m_Receiver.Clear();
        CTimeConverter::Clear();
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
    CCalendarHandler* m_Handler = nullptr;
    RecordingItemServices m_Services;
    RecordingItemWindow m_Window;
    CalendarTestSkin m_Skin;
    wxString m_Path;
    std::string m_Original;
};

