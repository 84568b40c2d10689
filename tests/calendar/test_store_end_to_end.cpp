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
        ASSERT_TRUE(InstallCalendars(m_Services, {{"Work", m_Path, false, Monitor()}}));
        m_Handler = m_Store.FindHandler("Work");
    }

    void TearDown() override
    {
        RemoveCalendars(m_Services);
        CTimeConverter::Clear();
    }
    virtual bool Monitor() const { return true; }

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

namespace
{
// Read again in place after another program changed the file, as the
// control window asks for it: the test changes the file itself, so the
// monitor stays off.
class StoreRereadInPlace : public StoreEndToEnd
{
protected:
    bool Monitor() const override { return false; }

    // Reads the calendar again in place and merges what the worker handed
    // over; false when the worker asked for a whole read instead.
    bool Reread()
    {
        const size_t passes = Passes();
        const size_t asked = m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).size();
        EXPECT_TRUE(m_Handler->Reread());
        EXPECT_TRUE(WaitFor(m_Receiver, [&] { return Passes() > passes; }));
        bool written = true;
        m_Store.FlushComponents(written);
        return m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).size() == asked;
    }
    size_t Passes()
    {
        size_t passes = 0;
        for (const TestReceiver::Request& request : m_Receiver.Of(CUSTOM_EVENT_UPDATE_STATUS))
            passes += request.integer == 0 ? 1 : 0;
        return passes;
    }
    // What the store shows of the calendar: every item's key and summary,
    // and the events and tasks of every day of March and April 2025.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const auto& item : Items())
            shown.push_back(item.first + ": " + item.second);
        for (wxDateTime day(1, wxDateTime::Mar, 2025, 12); day.GetMonth() <= wxDateTime::Apr;
             day += wxDateSpan::Day())
        {
            for (int kinds : {6, 1})
            {
                std::string line = std::string(day.FormatISODate().utf8_str()) + " " + std::to_string(kinds) + ":";
                for (const std::string& summary :
                     Day(day.GetYear(), day.GetMonth() + 1, day.GetDay(), kinds))
                    line += " " + summary;
                shown.push_back(line);
            }
        }
        return shown;
    }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The block of the file from the line that begins it to its END:VEVENT or
// END:VTODO line, and the file without it.
std::string Block(const std::string& text, const std::string& beginning)
{
    const size_t at = text.find(beginning);
    if (at == std::string::npos)
        return std::string();
    size_t end = text.find("\nEND:V", at);
    end = text.find('\n', end + 1) + 1;
    return text.substr(at, end - at);
}
std::string Without(const std::string& text, const std::string& beginning)
{
    const std::string block = Block(text, beginning);
    return block.empty() ? text : Replaced(text, block, "");
}
} // namespace

// Whatever another program changed, the store shows after a read in place
// what it shows after the calendar is dropped and read whole, and the items
// that did not change keep their records.
TEST_F(StoreRereadInPlace, ShowsWhatAWholeReadShows)
{
    const std::string base = Fixture("mixed.ics");
    const std::string exceptionBlock = "BEGIN:VEVENT\r\nUID:series-1\r\nRECURRENCE-ID";
    const std::string masterBlock = "BEGIN:VEVENT\r\nUID:series-1\r\nDTSTAMP";
    const std::string nextException =
        "BEGIN:VEVENT\r\nUID:series-1\r\nRECURRENCE-ID;TZID=Europe/Berlin:20250319T090000\r\nDTSTAMP:20250101T000000Z\r\n"
        "DTSTART;TZID=Europe/Berlin:20250320T090000\r\nDTEND;TZID=Europe/Berlin:20250320T100000\r\n"
        "SUMMARY:Stand-up (a day late)\r\nEND:VEVENT\r\n";
    const std::string added = "BEGIN:VEVENT\r\nUID:new-1\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250314T080000Z\r\n"
                              "SUMMARY:From elsewhere\r\nEND:VEVENT\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> kept; // items that are not handed over again
    };
    const Case cases[] = {
        {"nothing changed", base, {"allday-1", "series-1", "task-1", "utf8-1"}},
        {"a summary changed, the stamps kept", Replaced(base, "SUMMARY:Holiday", "SUMMARY:Holiday (moved)"),
         {"series-1", "task-1", "utf8-1"}},
        {"a task removed", Without(base, "BEGIN:VTODO"), {"allday-1", "series-1", "utf8-1"}},
        {"an event added", Replaced(base, "END:VCALENDAR", added + "END:VCALENDAR"),
         {"allday-1", "series-1", "task-1", "utf8-1"}},
        {"an exception moved", Replaced(base, "DTSTART;TZID=Europe/Berlin:20250312T110000",
                                        "DTSTART;TZID=Europe/Berlin:20250313T110000"),
         {"allday-1", "task-1", "utf8-1"}},
        {"an exception removed", Without(base, exceptionBlock), {"allday-1", "task-1", "utf8-1"}},
        {"an exception added", Replaced(base, "END:VCALENDAR", nextException + "END:VCALENDAR"),
         {"allday-1", "task-1", "utf8-1"}},
        {"a master removed, its exception kept", Without(base, masterBlock), {"allday-1", "task-1", "utf8-1"}},
        {"an item damaged", Replaced(base, "SUMMARY:Holiday", std::string("SUMMARY:Holi\0day", 16)),
         {"series-1", "task-1", "utf8-1"}},
        {"the items in another order",
         Replaced(Without(base, "BEGIN:VTODO"), "END:VCALENDAR", Block(base, "BEGIN:VTODO") + "END:VCALENDAR"),
         {"allday-1", "series-1", "task-1", "utf8-1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(m_Path, base));
        Reload(5);
        // Each item's component: one handed over again replaces it.
        std::map<std::string, icalcomponent*> before;
        for (CComponentMap::iterator it = m_Store.m_Components.begin(); it != m_Store.m_Components.end(); ++it)
            before[std::string(it->first.utf8_str())] = it->second->m_Component;

        ASSERT_TRUE(WriteFile(m_Path, c.text));
        ASSERT_TRUE(Reread());
        const std::vector<std::string> inPlace = Shown();
        for (const std::string& key : c.kept)
        {
            CalendarComponent* record = m_Store.GetComponent(wxString::FromUTF8(key.c_str()));
            ASSERT_NE(record, nullptr) << key;
            EXPECT_EQ(record->m_Component, before[key]) << key;
        }

        m_Store.Clear("Work", false);
        ASSERT_TRUE(m_Handler->Read());
        const size_t passes = Passes();
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return Passes() > passes; }));
        bool written = true;
        m_Store.FlushComponents(written);
        EXPECT_EQ(inPlace, Shown());
    }
}

// A file that another program rewrote whole is read whole: the merge of so
// many items then runs in slices.
TEST_F(StoreRereadInPlace, AFileMostlyChangedIsReadWhole)
{
    std::string text = c_Header;
    for (int i = 0; i < 300; i++)
        text += "BEGIN:VEVENT\r\nUID:many-" + std::to_string(i) +
                "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250314T080000Z\r\nSUMMARY:old\r\nEND:VEVENT\r\n";
    ASSERT_TRUE(WriteFile(m_Path, text + c_Footer));
    Reload(300);
    size_t at = 0;
    while ((at = text.find("SUMMARY:old", at)) != std::string::npos)
        text.replace(at, 11, "SUMMARY:new");
    ASSERT_TRUE(WriteFile(m_Path, text + c_Footer));

    EXPECT_FALSE(Reread());
    EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).back().text, "Work");
    // Nothing was handed over: the store still shows the old items.
    EXPECT_EQ(Items()["many-0"], "old");
    // The reload asked for drops the calendar and reads it whole.
    EXPECT_FALSE(m_Handler->Reread());
    Reload(300);
    EXPECT_EQ(Items()["many-0"], "new");
    EXPECT_EQ(Items().size(), 300u);
}
