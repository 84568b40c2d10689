// A calendar kept in an iCalendar file, end to end: the handler's worker
// reads the file into the store, merges edits back into it, the monitor
// notices other programs' changes, and no failure or crash leaves a broken
// or silently unwritten calendar.
#include "CalendarFileSupport.h"
#include "CalendarTestSupport.h"
#include "FileCalendarStore.h"
#include "PluginInterface.h"
#include "TestSupport.h"
#include "TimeConverter.h"
#include "iCalendarHandler.h"
#include "iCalendarThread.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const c_Name = "Work";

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

// The text of one component block of the file, BEGIN to END, found by a
// line inside it.
std::string BlockWith(const std::string& text, const std::string& line)
{
    const size_t at = text.find(line);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = text.rfind("BEGIN:V", at);
    const size_t end = text.find("END:VEVENT", at);
    return text.substr(begin, end - begin);
}

icalcomponent* Event(const char* uid, const char* summary)
{
    icalcomponent* event = MakeEvent(uid, summary);
    icalcomponent_set_dtstart(event, icaltime_from_string("20250310T100000Z"));
    icalcomponent_set_dtend(event, icaltime_from_string("20250310T110000Z"));
    return event;
}

class CalendarFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Services.m_ControlWindow = &m_Receiver;
        m_Folder = m_Services.m_Root.Path() + "calendars/";
        wxFileName::Mkdir(m_Folder, 0700);
        m_Path = m_Folder + "work.ics";
        ASSERT_TRUE(WriteFile(m_Path, Fixture("mixed.ics")));
    }

    std::unique_ptr<CiCalendarHandler> Start(bool monitor = false)
    {
        std::unique_ptr<CiCalendarHandler> handler(
            new CiCalendarHandler(nullptr, L"Work", L"iCalendar Format"));
        handler->m_Filename = m_Path;
        handler->m_Monitor = monitor;
        handler->Initialize(nullptr);
        return handler;
    }

    // Queues a write of one item (the handler takes a copy) and waits for
    // the write report.
    bool WriteAndWait(CiCalendarHandler& handler, icalcomponent* item, long* success = nullptr)
    {
        const size_t before = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
        CIcalComponentArray batch{item};
        handler.Write(batch);
        icalcomponent_free(item);
        const bool reported =
            WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() > before; });
        if (reported && success)
            *success = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).back().extraLong;
        return reported;
    }

    // Queues a write of a batch (the handler takes copies) and returns the
    // write reports that came for it, once there are as many as expected.
    std::vector<TestReceiver::Request> WriteBatch(CiCalendarHandler& handler, const std::vector<icalcomponent*>& items,
                                                  size_t expected)
    {
        const size_t before = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
        CIcalComponentArray batch(items.begin(), items.end());
        handler.Write(batch);
        for (icalcomponent* item : items)
            icalcomponent_free(item);
        WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() >= before + expected; });
        const std::vector<TestReceiver::Request> reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN);
        return std::vector<TestReceiver::Request>(reports.begin() + before, reports.end());
    }

    void ReadAll(CiCalendarHandler& handler, size_t expected)
    {
        handler.Read();
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return m_Store.Count() >= expected; }));
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    FakeCoreServices m_Services;
    TestReceiver m_Receiver;
    TestStore m_Store;
    wxString m_Folder;
    wxString m_Path;
};
} // namespace

TEST_F(CalendarFilesTest, ReadsEventsTasksZonesAndHandsMastersBeforeExceptions)
{
    auto handler = Start();
    ReadAll(*handler, 5);

    const std::vector<std::string> expected = {"series-1", "utf8-1", "task-1", "allday-1",
                                               "series-1+exception"};
    EXPECT_EQ(m_Store.Uids(), expected);
    for (int flags : m_Store.m_Flags)
        EXPECT_EQ(flags, 0);

    icalcomponent* text = m_Store.Find("utf8-1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(wxString::FromUTF8(icalcomponent_get_summary(text)),
              wxString::FromUTF8("Café in Zürich – 東京"));
    EXPECT_EQ(
        std::string(icalcomponent_get_description(text)),
        "A long description that the writer of this file folded over several lines, as RFC 5545 asks for "
        "lines longer than seventy-five octets.");
    EXPECT_EQ(icalcomponent_isa(m_Store.Find("task-1")), ICAL_VTODO_COMPONENT);

    // The file's VTIMEZONE was registered: the series resolves its zone.
    icaltimezone* zone = Vantorelle_CheckForTimeZone(m_Store.Find("series-1"));
    ASSERT_NE(zone, nullptr);
    EXPECT_STREQ(icaltimezone_get_tzid(zone), "Europe/Berlin");

    EXPECT_FALSE(m_Receiver.Of(CUSTOM_EVENT_UPDATE_STATUS).empty());
}

// A file of several megabytes is read into memory of its own: it is read
// to its last byte all the same.
TEST_F(CalendarFilesTest, ALargeFileIsReadWhole)
{
    const std::string padding(400, 'x');
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";
    const int count = 12000;
    for (int i = 0; i < count; i++)
        text += "BEGIN:VEVENT\r\nUID:large-" + std::to_string(i) +
                "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250310T100000Z\r\nDESCRIPTION:" + padding +
                "\r\n " + std::to_string(i) + "\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    ASSERT_GT(text.size(), 5u << 20);
    ASSERT_TRUE(WriteFile(m_Path, text));

    auto handler = Start();
    ReadAll(*handler, count);
    const std::vector<std::string> uids = m_Store.Uids();
    ASSERT_EQ(uids.size(), static_cast<size_t>(count));
    EXPECT_EQ(uids.front(), "large-0");
    EXPECT_EQ(uids.back(), "large-" + std::to_string(count - 1));
    icalcomponent* last = m_Store.Find(("large-" + std::to_string(count - 1)).c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(icalcomponent_get_description(last)), padding + std::to_string(count - 1));
}

TEST_F(CalendarFilesTest, AnEditReachesTheFileAndEverythingElseStaysAsItWas)
{
    const std::string before = ReadFile(m_Path);
    auto handler = Start();
    ReadAll(*handler, 5);

    icalcomponent* task = icalcomponent_new_clone(m_Store.Find("task-1"));
    icalcomponent_set_summary(task, "Write the final report");
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, task, &success));
    EXPECT_EQ(success, 1);

    const std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find("SUMMARY:Write the final report"), std::string::npos);
    EXPECT_EQ(after.find("SUMMARY:Write the report\r\n"), std::string::npos);
    // Items the user did not touch are written back byte for byte: the
    // property no library knows, the folding, DURATION, the other program's
    // header and the zone.
    for (const char* line : {"UID:utf8-1", "UID:allday-1", "DURATION:PT15M", "Stand-up (moved)"})
        EXPECT_EQ(BlockWith(after, line), BlockWith(before, line)) << line;
    EXPECT_NE(after.find("FOO;BAR=1:a property no reader knows\r\n"), std::string::npos);
    EXPECT_NE(after.find("PRODID:-//Someone Else//Their Calendar 1.0//EN\r\n"), std::string::npos);
    EXPECT_EQ(Occurrences(after, "BEGIN:VTIMEZONE"), 1u);
    EXPECT_NE(after.find("X-WR-CALNAME:Work\r\n"), std::string::npos);
    EXPECT_FALSE(wxFileName::FileExists(m_Path + "-bak"));

    // Reading the file again gives the same items, the edit included.
    handler.reset();
    m_Store.Clear();
    auto again = Start();
    ReadAll(*again, 5);
    EXPECT_EQ(m_Store.Count(), 5u);
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.Find("task-1")), "Write the final report");
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.Find("series-1", true)), "Stand-up (moved)");
}

TEST_F(CalendarFilesTest, MergesItemsByExactUidAndRecurrenceId)
{
    auto handler = Start();
    // New items whose UIDs differ only in case are two items.
    ASSERT_TRUE(WriteAndWait(*handler, Event("Case-1", "upper")));
    ASSERT_TRUE(WriteAndWait(*handler, Event("case-1", "lower")));
    // A master whose exception comes first in the file replaces the master
    // only.
    icalcomponent* master = ParseComponent("BEGIN:VEVENT\r\nUID:series-1\r\nDTSTAMP:20250102T000000Z\r\n"
                                           "DTSTART;TZID=Europe/Berlin:20250303T093000\r\nDURATION:PT15M\r\n"
                                           "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nSUMMARY:Stand-up later\r\n"
                                           "END:VEVENT\r\n");
    ASSERT_TRUE(WriteAndWait(*handler, master));

    const std::string text = ReadFile(m_Path);
    EXPECT_NE(text.find("SUMMARY:upper"), std::string::npos);
    EXPECT_NE(text.find("SUMMARY:lower"), std::string::npos);
    EXPECT_EQ(Occurrences(text, "UID:series-1"), 2u);
    EXPECT_NE(text.find("SUMMARY:Stand-up (moved)"), std::string::npos);
    EXPECT_NE(text.find("SUMMARY:Stand-up later"), std::string::npos);
    EXPECT_EQ(text.find("SUMMARY:Stand-up\r\n"), std::string::npos);
}

// A batch (a bulk change) is merged into the file in one pass of the worker:
// every item of it once with its change, a zone two new items share defined
// once, a second copy of an item in the same batch written over the first,
// and the items it did not name byte for byte as they were.
TEST_F(CalendarFilesTest, ABatchIsMergedIntoTheFileInOnePass)
{
    const int count = 400;
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";
    for (int i = 0; i < count; i++)
        text += "BEGIN:VEVENT\r\nUID:b-" + std::to_string(i) +
                "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250310T100000Z\r\nSUMMARY:old " + std::to_string(i) +
                "\r\nX-OTHER:kept\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Path, text));
    CTimeConverter::Initialize();
    auto handler = Start();
    ReadAll(*handler, count);

    CIcalComponentArray batch;
    const int changed = 300;
    for (int i = 0; i < changed; i++)
    {
        icalcomponent* item = icalcomponent_new_clone(m_Store.Find(("b-" + std::to_string(i)).c_str()));
        icalcomponent_set_summary(item, ("new " + std::to_string(i)).c_str());
        batch.push_back(item);
        if (i == 5)
        {
            // The same item again, later in the batch: its last copy counts.
            icalcomponent* again = icalcomponent_new_clone(item);
            icalcomponent_set_summary(again, "second copy");
            batch.push_back(again);
        }
    }
    for (const char* uid : {"zoned-1", "zoned-2"})
        batch.push_back(ParseComponent((std::string("BEGIN:VEVENT\r\nUID:") + uid +
                                        "\r\nDTSTAMP:20250101T000000Z\r\n"
                                        "DTSTART;TZID=America/New_York:20250310T100000\r\nSUMMARY:zoned\r\n"
                                        "END:VEVENT\r\n")
                                           .c_str()));
    const size_t before = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
    handler->Write(batch);
    for (icalcomponent* item : batch)
        icalcomponent_free(item);
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() > before; }));
    // One pass, one report, for the whole batch.
    handler.reset();
    const auto reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN);
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_EQ(reports.back().extraLong, 1);

    const std::string after = ReadFile(m_Path);
    for (int i = 0; i < count; i++)
    {
        const std::string uid = "UID:b-" + std::to_string(i) + "\r\n";
        ASSERT_EQ(Occurrences(after, uid), 1u) << i;
        const std::string summary = i == 5 ? "second copy" : (i < changed ? "new " : "old ") + std::to_string(i);
        EXPECT_NE(after.find(uid + "DTSTAMP:"), std::string::npos) << i;
        EXPECT_NE(BlockWith(after, uid).find("SUMMARY:" + summary + "\r\n"), std::string::npos) << i;
        EXPECT_NE(BlockWith(after, uid).find("X-OTHER:kept\r\n"), std::string::npos) << i;
    }
    for (int i = changed; i < count; i++)
    {
        const std::string uid = "UID:b-" + std::to_string(i) + "\r\n";
        EXPECT_EQ(BlockWith(after, uid), BlockWith(text, uid)) << i;
    }
    EXPECT_EQ(Occurrences(after, "BEGIN:VTIMEZONE"), 1u);
    EXPECT_EQ(Occurrences(after, "TZID:America/New_York\r\n"), 1u);
    EXPECT_EQ(Occurrences(after, "SUMMARY:zoned\r\n"), 2u);

    // Read again, the file holds every item once.
    m_Store.Clear();
    auto again = Start();
    ReadAll(*again, count + 2);
    std::vector<std::string> uids = m_Store.Uids();
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end());
    EXPECT_EQ(uids.size(), static_cast<size_t>(count + 2));
    CTimeConverter::Clear();
}

TEST_F(CalendarFilesTest, ItemsWithOddKeyLinesAreEditedAndRemovedInPlace)
{
    // The writer finds each item's place by the UID and RECURRENCE-ID it was
    // read with, however the lines hold them.
    const std::string text = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n") +
                             "BEGIN:VEVENT\r\nUID:caf\xE9\r\nDTSTART:20250310T100000Z\r\nSUMMARY:legacy\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:first\r\nUID:second\r\nDTSTART:20250311T100000Z\r\n"
                             "SUMMARY:twice\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:broken-exception\r\nRECURRENCE-ID:2025031\r\n"
                             "DTSTART:20250312T100000Z\r\nSUMMARY:no date\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:  \r\nDTSTART:20250313T100000Z\r\nSUMMARY:blank\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:gone\r\nUID:\r\nDTSTART:20250314T100000Z\r\nSUMMARY:removed\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID   :spaced\r\nUID:later\r\nDTSTART:20250315T100000Z\r\n"
                             "SUMMARY:blank name\r\nEND  :VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Path, text));
    auto handler = Start();
    ReadAll(*handler, 6);
    ASSERT_EQ(m_Store.Count(), 6u);

    for (icalcomponent* item : std::vector<icalcomponent*>(m_Store.m_Items))
    {
        const std::string summary = icalcomponent_get_summary(item);
        if (summary == "removed")
        {
            CIcalComponentArray batch{icalcomponent_new_clone(item)};
            const size_t before = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
            handler->Remove(batch);
            icalcomponent_free(batch[0]);
            ASSERT_TRUE(
                WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() > before; }));
            continue;
        }
        icalcomponent* edited = icalcomponent_new_clone(item);
        icalcomponent_set_summary(edited, (summary + " edited").c_str());
        long success = 0;
        ASSERT_TRUE(WriteAndWait(*handler, edited, &success));
        EXPECT_EQ(success, 1) << summary;
    }

    const std::string after = ReadFile(m_Path);
    for (const char* summary : {"legacy", "twice", "no date", "blank", "blank name"})
    {
        EXPECT_EQ(Occurrences(after, std::string("SUMMARY:") + summary + "\r\n"), 0u) << after;
        EXPECT_EQ(Occurrences(after, std::string("SUMMARY:") + summary + " edited\r\n"), 1u) << after;
    }
    EXPECT_EQ(after.find("SUMMARY:removed"), std::string::npos) << after;
    EXPECT_EQ(Occurrences(after, "BEGIN:VEVENT"), 5u) << after;
}

TEST_F(CalendarFilesTest, RemovingASeriesRemovesItsExceptionsToo)
{
    auto handler = Start();
    CIcalComponentArray batch{MakeEvent("series-1")};
    handler->Remove(batch);
    icalcomponent_free(batch[0]);
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty(); }));
    const std::string text = ReadFile(m_Path);
    EXPECT_EQ(text.find("series-1"), std::string::npos);
    EXPECT_NE(text.find("UID:utf8-1"), std::string::npos);
}

TEST_F(CalendarFilesTest, ReadOnlyItemsAndCalendarsAreRefused)
{
    const std::string before = ReadFile(m_Path);
    auto handler = Start();

    icalcomponent* locked = Event("locked-1", "locked");
    CPluginHandler::SetComponentAsReadOnly(locked);
    long success = 1;
    ASSERT_TRUE(WriteAndWait(*handler, locked, &success));
    EXPECT_EQ(success, 0);
    EXPECT_EQ(ReadFile(m_Path), before);

    handler->m_ReadOnly = true;
    CIcalComponentArray batch{Event("new-1", "new")};
    EXPECT_FALSE(handler->Write(batch));
    EXPECT_FALSE(handler->Remove(batch));
    icalcomponent_free(batch[0]);
    EXPECT_EQ(handler->GetOperationCount(true), 0u);
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() == 3; }));
    for (const TestReceiver::Request& r : m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN))
        EXPECT_EQ(r.extraLong, 0);
    EXPECT_EQ(ReadFile(m_Path), before);
}

TEST_F(CalendarFilesTest, QuittingRightAfterAnEditStillWritesIt)
{
    auto handler = Start(true);
    CIcalComponentArray batch{Event("last-1", "written at quit"), Event("last-2", "also")};
    handler->Write(batch);
    for (icalcomponent* c : batch)
        icalcomponent_free(c);
    handler.reset();
    const std::string text = ReadFile(m_Path);
    EXPECT_NE(text.find("SUMMARY:written at quit"), std::string::npos);
    EXPECT_NE(text.find("UID:last-2"), std::string::npos);
}

TEST_F(CalendarFilesTest, TheMonitorNoticesOtherProgramsButNotOurOwnWrites)
{
    auto handler = Start(true);
    wxMilliSleep(1500);

    // Our own write is no outside change.
    ASSERT_TRUE(WriteAndWait(*handler, Event("own-1", "own")));
    wxMilliSleep(2500);
    m_Receiver.Process();
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).empty());

    // Another process rewrites the file.
    const std::string command = "cp '" + std::string(wxString(VT_TEST_DATA).utf8_str()) +
                                "/calendar/mixed.ics' '" + std::string(m_Path.utf8_str()) + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ASSERT_TRUE(WaitFor(
        m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).empty(); }, 5000));
    EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS)[0].text, c_Name);
}

TEST_F(CalendarFilesTest, FailedWritesAreReportedKeptForRetryAndLeaveTheFileAlone)
{
    struct Case
    {
        const char* what;
        std::function<void(const wxString& path, const wxString& folder)> spoil;
    };
    const Case cases[] = {
        {"read-only file", [](const wxString& path, const wxString&) { chmod(path.fn_str(), 0444); }},
        {"vanished folder",
         [](const wxString&, const wxString& folder)
         {
             const wxString moved = folder.BeforeLast('/') + "-gone";
             rename(folder.BeforeLast('/').fn_str(), moved.fn_str());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(m_Path, Fixture("mixed.ics")));
        chmod(m_Path.fn_str(), 0644);
        const std::string before = ReadFile(m_Path);
        m_Receiver.Process();
        m_Receiver.Clear();
        auto handler = Start();
        c.spoil(m_Path, m_Folder);

        long success = 1;
        ASSERT_TRUE(WriteAndWait(*handler, Event("lost-1", "must not vanish"), &success));
        EXPECT_EQ(success, 0);
        EXPECT_EQ(handler->GetOperationCount(true), 1u);
        EXPECT_FALSE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty());
        handler.reset();

        const wxString moved = m_Folder.BeforeLast('/') + "-gone";
        if (wxFileName::DirExists(moved))
        {
            EXPECT_FALSE(wxFileName::DirExists(m_Folder));
            rename(moved.fn_str(), m_Folder.BeforeLast('/').fn_str());
        }
        EXPECT_EQ(ReadFile(m_Path), before);
        EXPECT_FALSE(wxFileName::FileExists(m_Path + "-bak"));
    }
}

TEST_F(CalendarFilesTest, AFullDiskEndsInAReportedFailureWithTheFileUnchanged)
{
    const std::string before = ReadFile(m_Path);
    CiCalendarHandler handler(nullptr, L"Work", L"iCalendar Format");
    handler.m_Filename = m_Path;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The file may not grow beyond the old calendar's size: the working
        // copy cannot be written whole.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(before.size() / 2),
                               static_cast<rlim_t>(before.size() / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        iCalendarSettings* settings = handler.DuplicateSettings();
        CiCalendarThread thread(&handler, settings);
        CIcalComponentArray batch{Event("big-1", "does not fit")};
        const unsigned int result = thread.WriteItems(batch, nullptr);
        m_Receiver.Process();
        const auto written = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN);
        const bool reported = written.size() == 1 && written[0].extraLong == 0;
        _exit(result == OPERATION_RETRY && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(m_Path), before);
    EXPECT_FALSE(wxFileName::FileExists(m_Path + "-bak"));
}

TEST_F(CalendarFilesTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    // A calendar big enough that a write takes a while.
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "BEGIN:VEVENT\r\nUID:bulk-" + std::to_string(i) +
                "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250310T100000Z\r\nSUMMARY:Bulk item number " +
                std::to_string(i) + "\r\nDESCRIPTION:Some text to give the file weight\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Path, text));

    CiCalendarHandler handler(nullptr, L"Work", L"iCalendar Format");
    handler.m_Filename = m_Path;
    CiCalendarThread writer(&handler, handler.DuplicateSettings());
    auto write = [&](const char* summary)
    {
        CIcalComponentArray batch{Event("moving-1", summary)};
        const unsigned int result = writer.WriteItems(batch, nullptr);
        icalcomponent_free(batch[0]);
        return result;
    };
    // Every state the file can be in: before the first write, and after a
    // write of either summary.
    const std::string initial = ReadFile(m_Path);
    ASSERT_EQ(write("A"), OPERATION_OK);
    const std::string stateA = ReadFile(m_Path);
    ASSERT_EQ(write("B"), OPERATION_OK);
    const std::string stateB = ReadFile(m_Path);
    ASSERT_NE(stateA, stateB);

    std::mt19937 random(42);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            for (int i = 0;; ++i)
                write(i % 2 ? "A" : "B");
        }
        wxMilliSleep(5 + random() % 60);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const std::string now = ReadFile(m_Path);
        EXPECT_TRUE(now == stateA || now == stateB || now == initial);
        icalcomponent* parsed = icalparser_parse_string(now.c_str());
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(icalcomponent_count_components(parsed, ICAL_VEVENT_COMPONENT), 3001);
        icalcomponent_free(parsed);
    }
}

TEST_F(CalendarFilesTest, AttachmentCopiesStayInsideTheAttachmentFolder)
{
    for (const char* uid : {"../../escape", "a/b", "..", "plain"})
    {
        const wxString name = CiCalendarThread::AttachmentFileName("plan.pdf", uid);
        EXPECT_FALSE(name.Contains("/")) << uid;
        EXPECT_FALSE(name.Contains("..")) << uid;
    }

    const wxString source = m_Services.m_Root.Path() + "plan.txt";
    ASSERT_TRUE(WriteFile(source, "the plan"));
    auto handler = Start();
    icalcomponent* item = Event("../../outside", "with attachment");
    CPluginHandler::SetProperty(item, ICAL_ATTACH_PROPERTY, "file:" + source);
    // Attached by the user in this program.
    CPluginHandler::MarkUserAttachment(icalcomponent_get_first_property(item, ICAL_ATTACH_PROPERTY));
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, item, &success));
    EXPECT_EQ(success, 1);

    wxArrayString copies;
    wxDir::GetAllFiles(m_Path + "-attachments", &copies);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].StartsWith(m_Path + "-attachments/"));
    EXPECT_EQ(ReadFile(copies[0]), "the plan");
    // The item with its new reference went back to the store.
    ASSERT_EQ(m_Store.m_Flags.size(), 1u);
    EXPECT_EQ(m_Store.m_Flags[0], 18);
    wxString reference;
    CPluginHandler::GetProperty(m_Store.m_Items[0], ICAL_ATTACH_PROPERTY, reference);
    EXPECT_TRUE(reference.StartsWith("file:" + m_Path + "-attachments/"));

    // A link is no file of ours: it is written as it is.
    icalcomponent* linked = Event("linked-1", "link");
    CPluginHandler::SetProperty(linked, ICAL_ATTACH_PROPERTY, "https://example.org/a.pdf");
    ASSERT_TRUE(WriteAndWait(*handler, linked, &success));
    EXPECT_EQ(success, 1);
    EXPECT_NE(ReadFile(m_Path).find("ATTACH:https://example.org/a.pdf"), std::string::npos);
}

namespace
{
const char* const c_Head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";

std::string Item(const char* uid, const char* summary, const char* extra = "")
{
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20250101T000000Z\r\n"
           "DTSTART:20250310T100000Z\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VEVENT\r\n";
}
} // namespace

TEST_F(CalendarFilesTest, FilesThatAreNoCleanICalendarAreReportedAndNeverWritten)
{
    std::string utf16("\xFF\xFE", 2);
    for (char c : std::string(c_Head) + Item("a", "one") + "END:VCALENDAR\r\n")
        utf16 += std::string(1, c) + std::string(1, '\0');
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t readable; // complete items that are still shown
    };
    const Case cases[] = {
        {"cut off", c_Head + Item("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:half", 1},
        {"UTF-16", utf16, 0},
        {"a web page", "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>\n", 0},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 0},
        {"an address card", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEND:VCARD\r\n", 0},
        {"a damaged END line",
         c_Head + std::string("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:one\r\nEND:VEVEN\r\n") + Item("b", "two") +
             "END:VCALENDAR\r\n",
         1},
        {"a calendar begin with a parameter",
         "BEGIN;X-A=1:VCALENDAR\r\nVERSION:2.0\r\n" + Item("a", "one") + "END:VCALENDAR\r\n", 1},
    };
    std::unique_ptr<CiCalendarHandler> handler;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(m_Path, c.bytes));
        handler.reset();
        m_Store.Clear();
        m_Receiver.Process();
        m_Receiver.Clear();
        handler = Start();
        EXPECT_EQ(handler->GetStorageState(), CCalendarHandler::STORAGE_NOT_READ);
        handler->Read();
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty(); }));
        EXPECT_EQ(m_Store.Count(), c.readable);
        // The user learns which calendar and why.
        const wxString message = m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE)[0].text;
        EXPECT_TRUE(message.Contains("\"Work\"")) << message;
        EXPECT_GT(message.Freq('\n'), 1u) << message;

        // Writing would add a UTF-8 calendar to bytes that are something
        // else: the calendar takes nothing while it cannot be read. The
        // write is refused at once and said so; nothing waits in a queue to
        // be dropped when the program quits.
        EXPECT_EQ(handler->GetStorageState(), CCalendarHandler::STORAGE_UNREADABLE);
        EXPECT_TRUE(handler->RefusesWrites());
        long success = 1;
        ASSERT_TRUE(WriteAndWait(*handler, Event("new-1", "added"), &success));
        EXPECT_EQ(success, 0);
        EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).back().reason.Contains("cannot be read"));
        EXPECT_EQ(handler->GetOperationCount(true), 0u);
        EXPECT_EQ(ReadFile(m_Path), c.bytes);
    }

    // Once the file reads clean again, the calendar takes writes again.
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one") + "END:VCALENDAR\r\n"));
    handler->Read();
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !handler->RefusesWrites(); }));
    ASSERT_TRUE(WriteAndWait(*handler, Event("new-1", "added")));
    handler.reset();
    EXPECT_NE(ReadFile(m_Path).find("SUMMARY:added"), std::string::npos);
}

TEST_F(CalendarFilesTest, AChangeThatMeetsAFileThatCannotBeReadIsRefusedToldAndTheFileReadAgain)
{
    // A change handed over before the file was read (an item added while
    // the program starts): the writer finds the file cut off.
    const std::string cut = c_Head + Item("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:half";
    struct Case
    {
        bool writing;
        const char* said; // what the user is told of the item
    };
    for (const Case& c : {Case{true, "were not saved"}, Case{false, "were not deleted"}})
    {
        SCOPED_TRACE(c.writing ? "write" : "remove");
        ASSERT_TRUE(WriteFile(m_Path, cut));
        m_Receiver.Clear();
        auto handler = Start();
        ASSERT_FALSE(handler->RefusesWrites());
        CIcalComponentArray batch{Event("a", "Call Anna")};
        if (c.writing)
            handler->Write(batch);
        else
            handler->Remove(batch);
        icalcomponent_free(batch[0]);
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty(); }));
        EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN)[0].extraLong, 0);
        EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN)[0].uids, wxArrayString(1, "a"));
        // The user hears which item was not saved, not only that the file
        // is damaged.
        bool named = false;
        for (const TestReceiver::Request& shown : m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE))
            named = named || (shown.text.Contains(c.said) && shown.text.Contains("Call Anna"));
        EXPECT_TRUE(named);
        // Nothing is kept to be dropped at quit; the store is read anew from
        // the file, so that it shows what the file holds.
        EXPECT_EQ(handler->GetOperationCount(true), 0u);
        EXPECT_TRUE(handler->RefusesWrites());
        ASSERT_EQ(m_Receiver.Of(CUSTOM_EVENT_RELOAD_COMPONENTS).size(), 1u);
        EXPECT_FALSE(handler->Reread());
        EXPECT_EQ(ReadFile(m_Path), cut);
    }
}

TEST_F(CalendarFilesTest, TheReadErrorIsToldOncePerStateOfTheFile)
{
    const std::string page = "<!DOCTYPE html>\n<html><body>Session expired</body></html>\n";
    ASSERT_TRUE(WriteFile(m_Path, page));
    auto boxes = [&] { return m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).size(); };
    // A read of the calendar, to its end.
    auto read = [&](CiCalendarHandler& handler)
    {
        const size_t passes = m_Receiver.Of(CUSTOM_EVENT_UPDATE_STATUS).size();
        handler.Read();
        // The worker tells "sync" and then the end of its pass.
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_UPDATE_STATUS).size() >= passes + 2; }));
    };
    auto handler = Start();
    read(*handler);
    EXPECT_EQ(boxes(), 1u);
    // Read again as it stays: by the same handler, and by a new one as a
    // settings refresh makes them.
    read(*handler);
    handler = Start();
    read(*handler);
    EXPECT_EQ(boxes(), 1u);

    // Changed, and still no calendar: told again, once.
    ASSERT_TRUE(WriteFile(m_Path, page + "<!-- retried -->\n"));
    read(*handler);
    read(*handler);
    EXPECT_EQ(boxes(), 2u);

    // Clean, then damaged as it was at first: that is news again.
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one") + "END:VCALENDAR\r\n"));
    read(*handler);
    EXPECT_EQ(boxes(), 2u);
    ASSERT_TRUE(WriteFile(m_Path, page));
    read(*handler);
    EXPECT_EQ(boxes(), 3u);
    for (const TestReceiver::Request& shown : m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE))
        EXPECT_TRUE(shown.text.StartsWith("Read error!")) << shown.text;
}

TEST_F(CalendarFilesTest, ANulByteDamagesOnlyTheItemThatHoldsIt)
{
    const std::string damaged = "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:x" + std::string(40, '\0') + "\r\nEND:VEVENT\r\n";
    const std::string bytes = c_Head + Item("a", "one") + damaged + Item("c", "three") + "END:VCALENDAR\r\n" +
                              std::string(100, '\0');
    ASSERT_TRUE(WriteFile(m_Path, bytes));
    auto handler = Start();
    ReadAll(*handler, 2);
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty(); }));
    EXPECT_EQ(m_Store.Uids(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE)[0].text.Contains("NUL"));

    // The file is still written; the damaged item's bytes stay where they are.
    ASSERT_TRUE(WriteAndWait(*handler, Event("d", "four")));
    const std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find(damaged), std::string::npos);
    EXPECT_NE(after.find("SUMMARY:four"), std::string::npos);
    handler.reset();
    m_Store.Clear();
    auto again = Start();
    ReadAll(*again, 3);
    EXPECT_EQ(m_Store.Uids(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(CalendarFilesTest, AByteOrderMarkStaysAloneOnItsLineThroughSaves)
{
    const std::string bytes = "\xEF\xBB\xBF" + std::string(c_Head) + Item("a", "one") + "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Path, bytes));
    auto handler = Start();
    for (const char* summary : {"first", "second", "third"})
        ASSERT_TRUE(WriteAndWait(*handler, Event("b", summary)));
    const std::string after = ReadFile(m_Path);
    EXPECT_EQ(after.compare(0, 21, "\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\nV"), 0);
    EXPECT_EQ(Occurrences(after, "\r\n\r\n"), 0u);
}

TEST_F(CalendarFilesTest, ItemsAsOtherProgramsWriteThemAreReadWhole)
{
    const std::string legacy = "BEGIN:VEVENT\r\nUID:legacy\r\nDTSTAMP:20250101T000000Z\r\n"
                               "DTSTART:20250310T100000Z\r\nSUMMARY:R\xE9union \x96 caf\xE9\r\nEND:VEVENT\r\n";
    const std::string anonymous = "BEGIN:VEVENT\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250311T100000Z\r\n"
                                  "SUMMARY:No UID\r\nEND:VEVENT\r\n";
    const std::string dates = Item("dates", "dates",
                                   "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20250311T100000Z,20250640T100000Z\r\n"
                                   "RDATE;VALUE=DATE:20251332\r\n");
    const std::string bytes = c_Head + legacy + anonymous + dates + "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Path, bytes));
    MemoryLog log;
    auto handler = Start();
    ReadAll(*handler, 3);

    // Text that is not UTF-8 is read as Windows-1252, not shown empty.
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.Find("legacy")), "Réunion – café");
    // Dates that do not exist are left out, with a warning.
    icalcomponent* series = m_Store.Find("dates");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(icalcomponent_count_properties(series, ICAL_EXDATE_PROPERTY), 1);
    EXPECT_EQ(icalcomponent_count_properties(series, ICAL_RDATE_PROPERTY), 0);
    EXPECT_EQ(log.Find("20250640T100000Z").size(), 1u);
    EXPECT_EQ(log.Find("20251332").size(), 1u);
    // An item without UID is shown under one made from its content.
    std::string made;
    for (const std::string& uid : m_Store.Uids())
        if (uid.rfind("vantorelle-", 0) == 0)
            made = uid;
    ASSERT_FALSE(made.empty());
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.Find(made.c_str())), "No UID");

    // Writing something else leaves all three as they were, byte for byte.
    ASSERT_TRUE(WriteAndWait(*handler, Event("other", "other")));
    std::string after = ReadFile(m_Path);
    for (const std::string& block : {legacy, anonymous, dates})
        EXPECT_NE(after.find(block), std::string::npos) << block;

    // The same UID on the next read; written to the file once the item is
    // edited.
    handler.reset();
    m_Store.Clear();
    auto again = Start();
    ReadAll(*again, 4);
    ASSERT_NE(m_Store.Find(made.c_str()), nullptr);
    icalcomponent* edit = icalcomponent_new_clone(m_Store.Find(made.c_str()));
    icalcomponent_set_summary(edit, "Has a UID now");
    ASSERT_TRUE(WriteAndWait(*again, edit));
    after = ReadFile(m_Path);
    EXPECT_NE(after.find("UID:" + made + "\r\n"), std::string::npos);
    EXPECT_EQ(Occurrences(after, "SUMMARY:No UID"), 0u);
    EXPECT_EQ(Occurrences(after, "SUMMARY:Has a UID now"), 1u);
}

// A calendar written in a legacy code page (Shift-JIS here): an edit of one
// property writes that property anew, in UTF-8, and leaves every other line
// byte for byte, as a program that knows the code page reads them.
TEST_F(CalendarFilesTest, AnEditKeepsTheBytesOfUntouchedLinesInALegacyCodePage)
{
    // 会議室, 東京 and a description folded inside a character, with a
    // byte 0x5C (a backslash) inside 予.
    const std::string location = "LOCATION:\x89\xef\x8b\x63\x8e\xba \x93\x8c\x8b\x9e\r\n";
    const std::string description =
        "DESCRIPTION:\x90V\x82\xb5\x82\xa2\x97\\\x92\xe8\x82\xc9\x82\xc2\x82\xa2\x82\xc4\x98"
        "b\x82\xb5\x8d\x87\x82\xa2\x82\xdc\x82\xb7\x81\x42\x8e\x91\x97\xbf\x82\xf0\x8e\x9d\r\n"
        " \x82\xc1\x82\xc4\x82\xab\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\r\n";
    const std::string item = "BEGIN:VEVENT\r\nUID:jp\r\nDTSTAMP:20250101T000000Z\r\n"
                             "DTSTART:20250310T100000Z\r\nSUMMARY:Meeting\r\n" +
                             location + description + "END:VEVENT\r\n";
    ASSERT_TRUE(WriteFile(m_Path, c_Head + item + "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, 1);
    icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("jp"));
    icalcomponent_set_summary(edit, "Meeting 会議");
    ASSERT_TRUE(WriteAndWait(*handler, edit));

    const std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find(location), std::string::npos) << after;
    EXPECT_NE(after.find(description), std::string::npos) << after;
    EXPECT_NE(after.find("SUMMARY:Meeting 会議\r\n"), std::string::npos) << after;
    const std::string read = RunCommand("/usr/bin/python3 '" + std::string(wxString(VT_TEST_DATA).utf8_str()) +
                                        "/calendar/legacy_lines.py' '" + std::string(m_Path.utf8_str()) +
                                        "' shift_jis");
    EXPECT_EQ(read, "jp|DESCRIPTION|新しい予定について話し合います。資料を持ってきてください。\n"
                    "jp|LOCATION|会議室 東京\n"
                    "jp|SUMMARY|Meeting 会議\n");
}

TEST_F(CalendarFilesTest, ZonesKeepTheDefinitionAndNameTheFileGives)
{
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Pacific Time (US & Canada)\\, Tijuana\r\n"
                             "BEGIN:STANDARD\r\nDTSTART:16011104T020000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\n"
                             "TZOFFSETFROM:-0700\r\nTZOFFSETTO:-0800\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
                             "DTSTART:16010311T020000\r\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\n"
                             "TZOFFSETFROM:-0800\r\nTZOFFSETTO:-0700\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    const std::string pacific = "BEGIN:VEVENT\r\nUID:pacific\r\nDTSTAMP:20250101T000000Z\r\n"
                                "DTSTART;TZID=\"Pacific Time (US & Canada), Tijuana\":20250310T100000\r\n"
                                "SUMMARY:Call\r\nEND:VEVENT\r\n";
    ASSERT_TRUE(WriteFile(m_Path, c_Head + zone + pacific + "END:VCALENDAR\r\n"));
    CTimeConverter::Initialize();
    auto handler = Start();
    ReadAll(*handler, 1);

    icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("pacific"));
    icalcomponent_set_summary(edit, "Call again");
    ASSERT_TRUE(WriteAndWait(*handler, edit));
    // Items that name zones the file does not define: the definition is
    // added under the name the item gives, and nothing else.
    for (const char* tzid : {"Europe/Berlin", "/citadel.org/20190914_1/Europe/Helsinki"})
    {
        icalcomponent* item = Event(tzid, "zoned");
        icalproperty* start = icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY);
        icalproperty_set_dtstart(start, icaltime_from_string("20250310T100000"));
        icalproperty_add_parameter(start, icalparameter_new_tzid(tzid));
        icalcomponent_remove_property(item, icalcomponent_get_first_property(item, ICAL_DTEND_PROPERTY));
        ASSERT_TRUE(WriteAndWait(*handler, item));
    }
    const std::string after = ReadFile(m_Path);
    EXPECT_EQ(Occurrences(after, "BEGIN:VTIMEZONE"), 3u);
    EXPECT_EQ(Occurrences(after, zone), 1u);
    EXPECT_EQ(Occurrences(after, "TZID:Europe/Berlin\r\n"), 1u);
    EXPECT_EQ(Occurrences(after, "TZID:/citadel.org/20190914_1/Europe/Helsinki\r\n"), 1u);
    EXPECT_EQ(Occurrences(after, "freeassociation"), 0u);
    EXPECT_NE(after.find("DTSTART;TZID=\"Pacific Time (US & Canada), Tijuana\":20250310T100000\r\n"),
              std::string::npos);
    CTimeConverter::Clear();
}

TEST_F(CalendarFilesTest, ChangesOfAnotherProgramAreNeverOverwritten)
{
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one") + Item("b", "two") + Item("c", "three") +
                                      "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, 3);
    icalcomponent* editA = icalcomponent_new_clone(m_Store.Find("a"));
    icalcomponent* editB = icalcomponent_new_clone(m_Store.Find("b"));
    icalcomponent_set_summary(editA, "one, edited here");
    icalcomponent_set_summary(editB, "two, edited here");

    // Meanwhile another program changes a and c.
    const std::string changedA = Item("a", "one, edited elsewhere", "LAST-MODIFIED:20250102T000000Z\r\n");
    const std::string changedC = Item("c", "three, edited elsewhere", "LAST-MODIFIED:20250102T000000Z\r\n");
    ASSERT_TRUE(WriteFile(m_Path, c_Head + changedA + Item("b", "two") + changedC + "END:VCALENDAR\r\n"));
    m_Store.Clear();
    m_Receiver.Clear();

    // Our edit of a is refused with the reason; the edit of b goes in: each
    // is reported for its own item.
    const std::vector<TestReceiver::Request> reports = WriteBatch(*handler, {editA, editB}, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].extraLong, 0);
    EXPECT_EQ(reports[0].uids, wxArrayString(1, "a"));
    EXPECT_TRUE(reports[0].reason.Contains("one, edited elsewhere")) << reports[0].reason;
    EXPECT_EQ(reports[1].extraLong, 1);
    EXPECT_EQ(reports[1].uids, wxArrayString(1, "b"));
    ASSERT_FALSE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty());
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).back().text.Contains("one, edited elsewhere"));
    std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find(changedA), std::string::npos);
    EXPECT_NE(after.find("SUMMARY:two\\, edited here"), std::string::npos);
    // The store takes the other program's copy.
    ASSERT_EQ(m_Store.Count(), 1u);
    EXPECT_STREQ(icalcomponent_get_summary(m_Store.m_Items[0]), "one, edited elsewhere");
    EXPECT_EQ(m_Store.m_Flags[0], 18);

    // Deleting c, which the other program changed, is refused too.
    m_Store.Clear();
    icalcomponent* removal = MakeEvent("c");
    CIcalComponentArray removals{removal};
    const size_t removed = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size();
    handler->Remove(removals);
    icalcomponent_free(removal);
    ASSERT_TRUE(
        WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() > removed; }));
    EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).back().extraLong, 0);
    EXPECT_EQ(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).back().uids, wxArrayString(1, "c"));
    after = ReadFile(m_Path);
    EXPECT_NE(after.find(changedC), std::string::npos);

    // Once known, the other program's copy can be edited like any other.
    icalcomponent* again = icalcomponent_new_clone(m_Store.Find("c"));
    icalcomponent_set_summary(again, "three, settled");
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, again, &success));
    EXPECT_EQ(success, 1);
    EXPECT_NE(ReadFile(m_Path).find("SUMMARY:three\\, settled"), std::string::npos);
}

// The read remembers each item's stamp: an older copy that another program
// puts back gives way to an edit, a newer one would not.
TEST_F(CalendarFilesTest, AnOlderCopyPutBackByAnotherProgramGivesWayToAnEdit)
{
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one", "LAST-MODIFIED:20250105T000000Z\r\n") +
                                      Item("b", "two") + "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, 2);
    icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("a"));
    icalcomponent_set_summary(edit, "one, edited here");

    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one, as it was", "LAST-MODIFIED:20250101T000000Z\r\n") +
                                      Item("b", "two") + "END:VCALENDAR\r\n"));
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, edit, &success));
    EXPECT_EQ(success, 1);
    const std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find("SUMMARY:one\\, edited here"), std::string::npos);
    EXPECT_EQ(after.find("as it was"), std::string::npos);
}

// Another program saves the file anew: two items deleted, the others
// unchanged but with their lines in another order, other line ends and
// other folding, and one item of its own added. A write of the program's
// edits of all four and of a new item: the deleted ones are not brought
// back but named to the user and let go by the store, the edits of the
// others go in, and the new item is added. An item the user saves again
// once the store let it go is written.
TEST_F(CalendarFilesTest, AWriteNeverBringsBackWhatAnotherProgramDeleted)
{
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one") + Item("b", "two") + Item("c", "three") +
                                      Item("d", "four", "DESCRIPTION:A description long enough to be folded by "
                                                        "a writer that folds at seventy-five octets\r\n") +
                                      "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, 4);
    std::vector<icalcomponent*> edits;
    for (const char* uid : {"a", "b", "c", "d"})
    {
        icalcomponent* edit = icalcomponent_new_clone(m_Store.Find(uid));
        icalcomponent_set_location(edit, "Room 9");
        edits.push_back(edit);
    }
    edits.push_back(Event("n", "new"));

    const std::string theirs = "BEGIN:VCALENDAR\nPRODID:-//Other//EN\nVERSION:2.0\n"
                               "BEGIN:VEVENT\nSUMMARY:three\nDTSTART:20250310T100000Z\n"
                               "dtstamp:20250101T000000Z\nUID:c\nEND:VEVENT\n"
                               "BEGIN:VEVENT\nDESCRIPTION:A description long enough to be folded by a w\n"
                               " riter that folds at seventy-five octets\nSUMMARY:four\nUID:d\n"
                               "DTSTART:20250310T100000Z\nDTSTAMP:20250101T000000Z\nEND:VEVENT\n"
                               "BEGIN:VEVENT\nUID:e\nDTSTAMP:20250101T000000Z\nDTSTART:20250311T100000Z\n"
                               "SUMMARY:theirs\nEND:VEVENT\nEND:VCALENDAR\n";
    ASSERT_TRUE(WriteFile(m_Path, theirs));
    m_Store.Clear();

    const std::vector<TestReceiver::Request> reports = WriteBatch(*handler, edits, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].extraLong, 0);
    EXPECT_EQ(wxJoin(reports[0].uids, ','), "a,b");
    EXPECT_TRUE(reports[0].reason.Contains("removed")) << reports[0].reason;
    EXPECT_EQ(reports[1].extraLong, 1);
    EXPECT_EQ(wxJoin(reports[1].uids, ','), "c,d,n");
    ASSERT_FALSE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty());
    const wxString message = m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).back().text;
    EXPECT_TRUE(message.Contains("\none\ntwo")) << message;
    EXPECT_FALSE(message.Contains("three")) << message;

    // Read back by another program: each item's kind, summary and
    // location, in file order (an edited item goes to the end).
    const std::string facts = RunCommand("/usr/bin/python3 '" + std::string(wxString(VT_TEST_DATA).utf8_str()) +
                                         "/shell/ics_facts.py' '" + std::string(m_Path.utf8_str()) +
                                         "' LOCATION 2>&1");
    std::string shown;
    for (const wxString& line : wxSplit(wxString::FromUTF8(facts.c_str()), '\n', 0))
        if (line.Contains("|KIND|") || line.Contains("|SUMMARY|") || line.Contains("|LOCATION|"))
            shown += line + "\n";
    EXPECT_EQ(shown, "e|KIND|VEVENT|\ne|SUMMARY|theirs|\n"
                     "c|KIND|VEVENT|\nc|SUMMARY|three|\nc|LOCATION|Room 9|\n"
                     "d|KIND|VEVENT|\nd|SUMMARY|four|\nd|LOCATION|Room 9|\n"
                     "n|KIND|VEVENT|\nn|SUMMARY|new|\n");
    // The store lets the deleted items go, as a read of the file would.
    std::vector<std::pair<std::string, int>> handed;
    for (size_t i = 0; i < m_Store.m_Items.size(); i++)
        handed.emplace_back(icalcomponent_get_uid(m_Store.m_Items[i]), m_Store.m_Flags[i]);
    EXPECT_EQ(handed, (std::vector<std::pair<std::string, int>>{{"a", 0x8004}, {"b", 0x8004}}));

    // Saved again by the user: it is a new item now.
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, Event("a", "one, saved again"), &success));
    EXPECT_EQ(success, 1);
    EXPECT_NE(ReadFile(m_Path).find("SUMMARY:one\\, saved again"), std::string::npos);
}

// A write of which nothing goes into the file because another program
// deleted the item leaves the file as that program left it: byte for byte,
// or missing when it removed the whole file.
TEST_F(CalendarFilesTest, AnAttachmentIsFoundHoweverItsLineIsWritten)
{
    // The item's old copy names a file of the attachment folder; the edit
    // drops it, so the file goes. However the line is written and folded
    // (the name and the folder's name too), the writer finds it.
    const wxString folder = m_Path + "-attachments";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    const wxString attached = folder + "/plan.txt~a";
    const std::string value = ":file:" + std::string(attached.utf8_str());
    struct Case
    {
        std::string name;
        size_t every; // a fold after every so many characters; 0: none
        const char* fold;
    };
    const Case cases[] = {
        {"ATTACH", 0, ""},
        {"attach", 0, ""},
        {"AtTaCh;FMTTYPE=text/plain", 0, ""},
        {"ATTACH", 1, "\r\n "},
        {"ATTACH", 2, "\r\n\t"},
        {"attach", 3, "\n "},
        {"ATTACH", 5, "\r\n \r\n "},
    };
    for (const Case& c : cases)
    {
        const std::string whole = c.name + value;
        std::string line;
        for (size_t i = 0; i < whole.size(); i++)
        {
            if (c.every && i > 0 && i % c.every == 0)
                line += c.fold;
            line += whole[i];
        }
        line += "\r\n";
        SCOPED_TRACE(line);
        ASSERT_TRUE(WriteFile(attached, "the plan"));
        ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one", line.c_str()) + "END:VCALENDAR\r\n"));
        m_Store.Clear();
        auto handler = Start();
        ReadAll(*handler, 1);
        icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("a"));
        ASSERT_NE(icalcomponent_get_first_property(edit, ICAL_ATTACH_PROPERTY), nullptr);
        CPluginHandler::RemoveProperty(edit, ICAL_ATTACH_PROPERTY);
        long success = 0;
        ASSERT_TRUE(WriteAndWait(*handler, edit, &success));
        EXPECT_EQ(success, 1);
        EXPECT_FALSE(wxFileName::FileExists(attached));
        EXPECT_EQ(ReadFile(m_Path).find("plan.txt"), std::string::npos);
    }
}

TEST_F(CalendarFilesTest, ALargeBatchFindsWhatAnotherProgramChangedAsASmallOneDoes)
{
    // A batch this large has its items' old copies told apart on several
    // threads: every item another program changed or removed is found,
    // wherever it lies in the batch, and what is written is known as ours
    // at the next write.
    const size_t count = 600;
    auto uidOf = [](size_t i) { return "i" + std::to_string(i); };
    std::string text = c_Head;
    for (size_t i = 0; i < count; i++)
        text += Item(uidOf(i).c_str(), "same");
    ASSERT_TRUE(WriteFile(m_Path, text + "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, count);
    auto edits = [&](const char* location)
    {
        std::vector<icalcomponent*> edited;
        for (size_t i = 0; i < count; i++)
        {
            icalcomponent* edit = icalcomponent_new_clone(m_Store.Find(uidOf(i).c_str()));
            icalcomponent_set_location(edit, location);
            edited.push_back(edit);
        }
        return edited;
    };
    std::vector<icalcomponent*> first = edits("Room 1");

    // Meanwhile another program changes the first, a middle and the last
    // item and removes two others.
    const std::set<size_t> changed = {0, 299, count - 1};
    const std::set<size_t> removed = {1, 450};
    std::string theirs = c_Head;
    for (size_t i = 0; i < count; i++)
    {
        if (changed.count(i))
            theirs += Item(uidOf(i).c_str(), "theirs", "LAST-MODIFIED:20250102T000000Z\r\n");
        else if (!removed.count(i))
            theirs += Item(uidOf(i).c_str(), "same");
    }
    ASSERT_TRUE(WriteFile(m_Path, theirs + "END:VCALENDAR\r\n"));
    m_Store.Clear();

    std::vector<TestReceiver::Request> reports = WriteBatch(*handler, first, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].extraLong, 0);
    EXPECT_EQ(wxJoin(reports[0].uids, ','), "i0,i1,i299,i450,i599");
    EXPECT_EQ(reports[1].extraLong, 1);
    EXPECT_EQ(reports[1].uids.size(), count - changed.size() - removed.size());
    const std::string after = ReadFile(m_Path);
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(uidOf(i));
        const std::string block = BlockWith(after, "UID:" + uidOf(i) + "\r\n");
        if (removed.count(i))
            EXPECT_EQ(block, "");
        else if (changed.count(i))
            EXPECT_EQ(block + "END:VEVENT\r\n",
                      Item(uidOf(i).c_str(), "theirs", "LAST-MODIFIED:20250102T000000Z\r\n"));
        else
            EXPECT_NE(block.find("LOCATION:Room 1"), std::string::npos) << block;
    }

    // The next write of the items written finds them as it left them.
    m_Store.Clear();
    std::vector<icalcomponent*> second;
    for (size_t i = 0; i < count; i++)
    {
        if (changed.count(i) || removed.count(i))
            continue;
        icalcomponent* edit = Event(uidOf(i).c_str(), "same");
        icalcomponent_set_location(edit, "Room 2");
        second.push_back(edit);
    }
    reports = WriteBatch(*handler, second, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].extraLong, 1) << reports[0].reason;
    EXPECT_EQ(Occurrences(ReadFile(m_Path), "LOCATION:Room 2"), second.size());
}

TEST_F(CalendarFilesTest, AWriteOfDeletedItemsOnlyLeavesTheFileAsItIs)
{
    const struct
    {
        const char* what;
        bool removeFile;
    } cases[] = {{"the item deleted", false}, {"the file removed", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one") + Item("b", "two") + "END:VCALENDAR\r\n"));
        m_Store.Clear();
        auto handler = Start();
        ReadAll(*handler, 2);
        icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("a"));
        icalcomponent_set_location(edit, "Room 9");
        const std::string theirs = "BEGIN:VCALENDAR\nPRODID:-//Other//EN\nVERSION:2.0\n"
                                   "BEGIN:VEVENT\nUID:b\nDTSTAMP:20250101T000000Z\nDTSTART:20250310T100000Z\n"
                                   "SUMMARY:two\nEND:VEVENT\nEND:VCALENDAR\n";
        if (c.removeFile)
            ASSERT_TRUE(wxRemoveFile(m_Path));
        else
            ASSERT_TRUE(WriteFile(m_Path, theirs));
        long success = 1;
        ASSERT_TRUE(WriteAndWait(*handler, edit, &success));
        EXPECT_EQ(success, 0);
        if (c.removeFile)
            EXPECT_FALSE(wxFileName::FileExists(m_Path));
        else
            EXPECT_EQ(ReadFile(m_Path), theirs);
        EXPECT_FALSE(wxFileName::FileExists(m_Path + "-bak"));
    }
}

TEST_F(CalendarFilesTest, LocalFilesNamedInCalendarDataAreNotCopied)
{
    const wxString secret = m_Services.m_Root.Path() + "id_private";
    ASSERT_TRUE(WriteFile(secret, "private key"));
    const std::string attach = "ATTACH:file://" + std::string(secret.utf8_str()) + "\r\n";
    ASSERT_TRUE(WriteFile(m_Path, c_Head + Item("a", "one", attach.c_str()) + "END:VCALENDAR\r\n"));
    auto handler = Start();
    ReadAll(*handler, 1);

    icalcomponent* edit = icalcomponent_new_clone(m_Store.Find("a"));
    icalcomponent_set_summary(edit, "one, edited");
    long success = 0;
    ASSERT_TRUE(WriteAndWait(*handler, edit, &success));
    EXPECT_EQ(success, 1);
    EXPECT_FALSE(wxFileName::DirExists(m_Path + "-attachments"));
    const std::string after = ReadFile(m_Path);
    EXPECT_NE(after.find(attach), std::string::npos);
    EXPECT_NE(after.find("SUMMARY:one\\, edited"), std::string::npos);
}

// The worker's record of what it last read or wrote of each item: every
// item is found by its exact UID and RECURRENCE-ID, also after the table
// grew past what was reserved and dropped the entries erased meanwhile, and
// nothing is found under a key that only resembles one it holds.
TEST(KnownItems, EachItemIsFoundByItsExactKeyThroughGrowthAndErasure)
{
    CKnownItems known;
    known.Reserve(8, 64);
    auto uid = [](int i) { return "item-" + std::to_string(i) + "@test"; };
    auto rid = [](int i) { return i % 3 ? "2025010" + std::to_string(i % 3) + "T090000Z" : std::string(); };
    auto digest = [](int i, int round) { return static_cast<uint64_t>(i) * 1000 + round; };
    const int count = 3000;
    std::vector<int> round(count, 0); // -1: erased
    for (int i = 0; i < count / 2; i++)
        known.Set(uid(i), rid(i), CKnownItems::Known{digest(i, 0), icaltime_null_time()});
    for (int i = 0; i < count / 2; i += 7)
    {
        known.Erase(uid(i), rid(i));
        round[i] = -1;
    }
    for (int i = 0; i < count / 2; i += 14)
    {
        known.Set(uid(i), rid(i), CKnownItems::Known{digest(i, 2), icaltime_null_time()});
        round[i] = 2;
    }
    // Growing rebuilds the table without the erased entries.
    for (int i = count / 2; i < count; i++)
        known.Set(uid(i), rid(i), CKnownItems::Known{digest(i, 0), icaltime_null_time()});
    for (int i = 1; i < count; i += 5)
    {
        if (round[i] >= 0)
        {
            known.Set(uid(i), rid(i), CKnownItems::Known{digest(i, 1), icaltime_null_time()});
            round[i] = 1;
        }
    }

    size_t held = 0;
    for (int i = 0; i < count; i++)
    {
        SCOPED_TRACE(i);
        CKnownItems::Known found;
        ASSERT_EQ(known.Find(uid(i), rid(i), found), round[i] >= 0);
        if (round[i] < 0)
            continue;
        held++;
        EXPECT_EQ(found.digest, digest(i, round[i]));
        EXPECT_FALSE(known.Find(uid(i), rid(i + 1), found));
        EXPECT_FALSE(known.Find(uid(i) + "x", rid(i), found));
        EXPECT_FALSE(known.Find(uid(i).substr(1), rid(i), found));
    }
    EXPECT_EQ(known.Size(), held);
    known.Clear();
    CKnownItems::Known found;
    EXPECT_FALSE(known.Find(uid(1), rid(1), found));
    EXPECT_EQ(known.Size(), 0u);
}

// The stamps the table keeps (UTC or floating, as the worker reads them)
// compare after the round trip as they did before it.
TEST(KnownItems, StampsCompareAfterTheRoundTripAsBefore)
{
    const char* const stamps[] = {"20250102T030405Z", "20250102T030405", "20250102", "99991231T235959Z",
                                  "19700101T000000Z", "20241231T235959"};
    CKnownItems known;
    for (const char* text : stamps)
    {
        SCOPED_TRACE(text);
        const icaltimetype stamp = icaltime_from_string(text);
        known.Set(text, "", CKnownItems::Known{1, stamp});
        CKnownItems::Known found;
        ASSERT_TRUE(known.Find(text, "", found));
        EXPECT_EQ(icaltime_compare(found.stamp, stamp), 0);
        EXPECT_EQ(icaltime_is_utc(found.stamp), icaltime_is_utc(stamp));
        EXPECT_EQ(found.stamp.is_date, stamp.is_date);
        EXPECT_FALSE(icaltime_is_null_time(found.stamp));
        for (const char* other : stamps)
        {
            const icaltimetype second = icaltime_from_string(other);
            EXPECT_EQ(icaltime_compare(found.stamp, second), icaltime_compare(stamp, second)) << other;
        }
    }
    known.Set("none", "", CKnownItems::Known{1, icaltime_null_time()});
    CKnownItems::Known found;
    ASSERT_TRUE(known.Find("none", "", found));
    EXPECT_TRUE(icaltime_is_null_time(found.stamp));
}
