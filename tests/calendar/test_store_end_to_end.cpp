// One calendar file, the whole way: the settings create the built-in handler
// through the store, its worker reads the file into the real store, day
// queries show the items, edits and deletions made through the store reach
// the file, and another program's rewrite of the file is followed.
#include "Clock.h"
#include "FileCalendarStore.h"
#include "TimeConverter.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/filename.h>

#include <libical/ical.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Fixture(const char* name)
{
    return ReadFile(wxString(VT_TEST_DATA) + "/calendar/" + name);
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The content lines of every component of a calendar file, folding undone
// by this test's own reading: key "KIND UID RECURRENCE-ID" (a zone by its
// TZID, the calendar's own lines under "VCALENDAR"), nested components'
// lines inline.
std::map<std::string, std::vector<std::string>> Components(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n')
        {
            if (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t'))
            {
                ++i;
                continue;
            }
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += text[i];
    }
    if (!line.empty())
        lines.push_back(line);

    std::map<std::string, std::vector<std::string>> components;
    std::vector<std::string> current;
    std::string kind;
    std::string key;
    int depth = 0;
    for (const std::string& l : lines)
    {
        if (l == "BEGIN:VCALENDAR" || l == "END:VCALENDAR")
            continue;
        if (depth == 0 && l.rfind("BEGIN:", 0) != 0)
        {
            components["VCALENDAR"].push_back(l);
            continue;
        }
        if (l.rfind("BEGIN:", 0) == 0 && depth++ == 0)
        {
            kind = l.substr(6);
            key = kind;
            current.clear();
        }
        current.push_back(l);
        if (depth == 1 && (l.rfind("UID:", 0) == 0 || l.rfind("TZID:", 0) == 0 || l.rfind("RECURRENCE-ID", 0) == 0))
            key += " " + l;
        if (l.rfind("END:", 0) == 0 && --depth == 0)
            components[key] = current;
    }
    return components;
}

class StoreEndToEnd : public testing::Test, protected FileCalendarStore
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Services.m_ControlWindow = &m_Receiver;
        m_Path = m_Services.m_Root.Path() + "work.ics";
        ASSERT_TRUE(WriteFile(m_Path, Fixture("mixed.ics")));
        ASSERT_TRUE(InstallCalendars(m_Services, {{"Work", m_Path, false, true}}));
        m_Handler = m_Store.FindHandler("Work");
    }

    void TearDown() override
    {
        RemoveCalendars(m_Services);
        CTimeConverter::Clear();
    }

    // What the control window does when a calendar is (re)loaded: drop its
    // items, read the file, merge what the worker handed over.
    void Reload(size_t expected)
    {
        m_Store.Clear("Work", false);
        ASSERT_TRUE(m_Handler->Read());
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return Pending() >= expected; }));
        bool written = true;
        m_Store.FlushComponents(written);
    }

    // Waits for the next write report of the calendar; gives its success.
    bool NextWriteReport(size_t before)
    {
        if (!WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() > before; }))
            return false;
        return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).back().extraLong == 1;
    }

    std::vector<std::string> Day(int year, int month, int day, int kinds = 6)
    {
        CComponentArray result;
        m_Store.GetComponent(result,
                             wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                        static_cast<wxDateTime::Month>(month - 1), year, 12),
                             kinds, nullptr);
        std::vector<std::string> summaries;
        for (CalendarComponent* item : result)
            summaries.push_back(icalcomponent_get_summary(item->m_Component));
        return summaries;
    }

    // UID to summary of every stored item.
    std::map<std::string, std::string> Items()
    {
        std::map<std::string, std::string> items;
        for (CComponentMap::iterator it = m_Store.m_Components.begin(); it != m_Store.m_Components.end();
             ++it)
        {
            const char* summary = icalcomponent_get_summary(it->second->m_Component);
            items[std::string(it->first.utf8_str())] = summary ? summary : "";
        }
        return items;
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    FakeCoreServices m_Services;
    TestReceiver m_Receiver;
    CCalendarHandler* m_Handler = nullptr;
    wxString m_Path;
};
} // namespace

TEST_F(StoreEndToEnd, FileReadEditedDeletedAndFollowedThroughTheStore)
{
    ASSERT_NE(m_Handler, nullptr);
    EXPECT_EQ(m_Handler->m_PluginName, "iCalendar Format");
    Reload(5);

    // The exception stands first in the file; its occurrence is shown once,
    // moved, and the series goes on around it.
    EXPECT_EQ(Day(2025, 3, 10), std::vector<std::string>{"Stand-up"});
    EXPECT_EQ(Day(2025, 3, 12), std::vector<std::string>{"Stand-up (moved)"});
    EXPECT_EQ(Day(2025, 3, 19), std::vector<std::string>{"Stand-up"});
    EXPECT_EQ(Day(2025, 3, 20), (std::vector<std::string>{"Café in Zürich – 東京"}));
    EXPECT_EQ(Day(2025, 4, 1), std::vector<std::string>{"Holiday"});
    EXPECT_EQ(Day(2025, 3, 25, 1), std::vector<std::string>{"Write the report"});
    const std::map<std::string, std::string> read = Items();
    ASSERT_EQ(read.size(), 5u);
    CalendarComponent* utf8 = m_Store.GetComponent("utf8-1");
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::string(icalcomponent_get_description(utf8->m_Component)),
              "A long description that the writer of this file folded over several lines, as RFC 5545 asks "
              "for lines longer than seventy-five octets.");

    // An edit through the store reaches the file; what was not edited stays.
    size_t reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
    icalcomponent* edit = icalcomponent_new_clone(utf8->m_Component);
    icalcomponent_set_summary(edit, "Café moved to Bern");
    EXPECT_TRUE(m_Store.AddComponent(edit, {m_Handler},
                                     CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE));
    bool written = false;
    EXPECT_TRUE(m_Store.FlushComponents(written));
    EXPECT_TRUE(written);
    ASSERT_TRUE(NextWriteReport(reports));
    std::string text = ReadFile(m_Path);
    EXPECT_EQ(Occurrences(text, "SUMMARY:Café moved to Bern"), 1u);
    EXPECT_EQ(Occurrences(text, "Zürich"), 0u);
    EXPECT_EQ(Occurrences(text, "RECURRENCE-ID"), 1u);
    EXPECT_EQ(Occurrences(text, "X-CUSTOM-THING:kept"), 1u);
    EXPECT_EQ(Occurrences(text, "ATTACH:https://example.org/agenda.pdf"), 1u);
    // The store's own marks of the series never reach the file.
    EXPECT_EQ(Occurrences(text, "X-VANTORELLE"), 0u);

    std::map<std::string, std::string> expected = read;
    expected["utf8-1"] = "Café moved to Bern";
    Reload(5);
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(Day(2025, 3, 12), std::vector<std::string>{"Stand-up (moved)"});

    // Deleting the series (as a script does) removes it with its exception,
    // from the file and from the store.
    reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
    icalcomponent* series = icalcomponent_new_vevent();
    icalcomponent_set_uid(series, "series-1");
    EXPECT_TRUE(m_Store.AddComponent(series, {m_Handler},
                                     CCalendarManager::ADD_OVERWRITE | CCalendarManager::ADD_DELETE));
    EXPECT_TRUE(m_Store.FlushComponents(written));
    ASSERT_TRUE(NextWriteReport(reports));
    text = ReadFile(m_Path);
    EXPECT_EQ(Occurrences(text, "series-1"), 0u);
    EXPECT_EQ(Occurrences(text, "UID:"), 3u);
    EXPECT_TRUE(Day(2025, 3, 12).empty());
    EXPECT_TRUE(Day(2025, 3, 10).empty());
    EXPECT_EQ(Items().size(), 3u);

    // Another program replaces the file; the monitor asks for a reload
    // within seconds, and the reload shows the new content.
    m_Receiver.Clear();
    const std::string other = std::string(m_Services.m_Root.Path().utf8_str()) + "other.ics";
    ASSERT_TRUE(
        WriteFile(wxString::FromUTF8(other.c_str()),
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:new-1\r\n"
                  "DTSTAMP:20250101T000000Z\r\nDTSTART:20250314T080000Z\r\nSUMMARY:From elsewhere\r\n"
                  "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    const std::string command = "mv '" + other + "' '" + std::string(m_Path.utf8_str()) + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ASSERT_TRUE(WaitFor(
        m_Receiver, [&] { return !m_Receiver.Of(2004).empty(); }, 8000));
    EXPECT_EQ(m_Receiver.Of(2004).front().text, "Work");
    Reload(1);
    EXPECT_EQ(Items(), (std::map<std::string, std::string>{{"new-1", "From elsewhere"}}));
    EXPECT_EQ(Day(2025, 3, 14), std::vector<std::string>{"From elsewhere"});
    EXPECT_TRUE(Day(2025, 3, 20).empty());
}

TEST_F(StoreEndToEnd, AnEditOfAnotherProgramsFileChangesOnlyTheEditedProperty)
{
    const std::string before = Fixture("foreign.ics");
    ASSERT_TRUE(WriteFile(m_Path, before));
    Reload(3);
    CalendarComponent* item = m_Store.GetComponent("odd-1");
    ASSERT_NE(item, nullptr);

    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 14, 30, 5));
    const size_t reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
    icalcomponent* edit = CUtil::CloneComponent(item->m_Component);
    icalcomponent_set_summary(edit, "Quarterly planning, moved");
    ASSERT_TRUE(m_Store.AddComponent(edit, {m_Handler},
                                     CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE));
    bool written = false;
    m_Store.FlushComponents(written);
    ASSERT_TRUE(NextWriteReport(reports));
    const std::string after = ReadFile(m_Path);

    // The file keeps its own line ends, without a stray carriage return.
    EXPECT_EQ(after.find('\r'), std::string::npos);
    // Property by property: everything as it was but the summary and the
    // two stamps of the edited item.
    std::map<std::string, std::vector<std::string>> expected = Components(before);
    std::vector<std::string>& edited = expected["VEVENT UID:odd-1"];
    ASSERT_FALSE(edited.empty());
    for (std::string& line : edited)
    {
        if (line.rfind("SUMMARY:", 0) == 0)
            line = "SUMMARY:Quarterly planning\\, moved";
        else if (line.rfind("DTSTAMP:", 0) == 0)
            line = "DTSTAMP:20250315T133005Z";
        else if (line.rfind("LAST-MODIFIED:", 0) == 0)
            line = "LAST-MODIFIED:20250315T133005Z";
    }
    expected["VCALENDAR"] = Components(before)["VCALENDAR"];
    EXPECT_EQ(Components(after), expected);

    // What the program reads back is what it wrote.
    Reload(3);
    ASSERT_NE(m_Store.GetComponent("odd-1"), nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.GetComponent("odd-1")->m_Component),
                 "Quarterly planning, moved");
}
