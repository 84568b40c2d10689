// The commands on events and tasks, the whole way: two calendar files read
// by the built-in handler into the real store, a command given to the
// control window, the change written by the calendar's worker, and the file
// read back by python3's icalendar module.
#include "../calendar/FileCalendarStore.h"
#include "../items/ItemTestSupport.h"
#include "../windows/WindowTestSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "ShellDialogs.h"
#include "ShellTestSupport.h"
#include "TaskManager.h"
#include "TimeConverter.h"
#include "WindowAlarm.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/utils.h>

#include <libical/ical.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{
std::string Fixture(const char* name)
{
    return ReadFile(wxString(VT_TEST_DATA) + "/shell/" + name);
}

wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// An open editor as the control window sees it: it waits for every
// calendar's writes, so it hears of each.
class WriteListener : public IComponentEditor
{
public:
    wxString GetComponentUid() const override { return "no-such-item"; }
    bool IsTodoEditor() const override { return false; }
    bool IsWaitingForWrite(const wxString&) const override { return true; }
    void SetEventWritten(bool success, const wxString& calendar, const wxArrayString&, const wxString&) override
    {
        m_Reports.push_back(std::make_pair(success, calendar));
    }
    void SetEnd(const wxDateTime&) override {}
    bool AskToSaveChanges() override { return true; }
    void DropUnsavedChanges() override {}
    std::vector<std::pair<bool, wxString>> m_Reports;
};

class ComponentCommands : public testing::Test, protected FileCalendarStore
{
protected:
    ComponentCommands() : FileCalendarStore(&m_Alarms) {}

    virtual const char* Zone() const { return "Europe/Berlin"; }

    void SetUp() override
    {
        m_TimeZone = std::make_unique<ScopedTimeZone>(Zone());
        m_Clock = std::make_unique<ScopedClock>(Local(2026, 3, 10, 10, 0));
        CTimeConverter::Initialize();
        m_Work = m_Services.m_Root.Path() + "work.ics";
        m_Home = m_Services.m_Root.Path() + "home.ics";
        ASSERT_TRUE(WriteFile(m_Work, Fixture("commands-work.ics")));
        ASSERT_TRUE(WriteFile(m_Home, Fixture("commands-home.ics")));
        ASSERT_TRUE(InstallCalendars(m_Services, {{"Work", m_Work}, {"Home", m_Home}}));

        m_Application.m_Store = &m_Store;
        m_Application.m_Alarms = &m_Alarms;
        m_Application.m_Tasks = &m_Tasks;
        m_Control = new CControlWindow;
        m_Services.m_ControlWindow = m_Control;
        m_Control->AddEditor(&m_Listener);
        ReadCalendars();
    }

    void TearDown() override
    {
        m_Control->RemoveEditor(&m_Listener);
        // The workers stop and the store drops the calendars while the
        // control window still receives their last reports.
        RemoveCalendars(m_Services);
        m_Services.m_ControlWindow = nullptr;
        delete m_Control;
        CTimeConverter::Clear();
    }

    void ReadCalendars()
    {
        m_Store.Clear(wxString(), false);
        for (const char* name : {"Work", "Home"})
            ASSERT_TRUE(m_Store.FindHandler(name)->Read());
        const size_t expected = 15;
        ASSERT_TRUE(Pump([&] { return Arrived() >= expected; }));
        bool written = true;
        m_Store.FlushComponents(written);
        ASSERT_NE(m_Store.GetComponent("daily-1"), nullptr);
    }

    bool Pump(const std::function<bool()>& condition) { return PumpPostedUntil(condition); }

    // Waits for the next successful write of the calendar.
    bool Written(const wxString& calendar)
    {
        const size_t before = m_Seen[calendar];
        const bool done = Pump(
            [&]
            {
                size_t count = 0;
                for (const auto& report : m_Listener.m_Reports)
                    if (report.second == calendar && report.first)
                        ++count;
                return count > before;
            });
        if (done)
            ++m_Seen[calendar];
        return done;
    }

    void Command(int id, const std::vector<wxString>& uids, const wxDateTime& menuDate)
    {
        m_Control->m_MenuGUIDs.clear();
        for (const wxString& uid : uids)
            m_Control->m_MenuGUIDs.Add(uid);
        m_Control->SetMenuDate(menuDate);
        wxCommandEvent event(wxEVT_MENU, id);
        m_Control->OnCommand(event);
    }

    std::vector<std::string> Day(int year, int month, int day, int kinds)
    {
        CComponentArray result;
        m_Store.GetComponent(result, Local(year, month, day, 12), kinds, nullptr);
        std::vector<std::string> uids;
        for (CalendarComponent* item : result)
            uids.push_back(icalcomponent_get_uid(item->m_Component));
        return uids;
    }
    // Another program writes Work's file anew; the calendar reads it again
    // and the store merges it, as the control window's tick does, until
    // `merged` holds.
    void RewriteWork(const std::string& text, const std::function<bool()>& merged)
    {
        ASSERT_TRUE(WriteFile(m_Work, text));
        ASSERT_TRUE(m_Store.FindHandler("Work")->Reread());
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return merged();
            }));
    }
    // The text without the block of the item with the UID.
    static std::string WithoutItem(const std::string& text, const std::string& uid)
    {
        const size_t line = text.find("UID:" + uid + "\r\n") != std::string::npos ? text.find("UID:" + uid + "\r\n")
                                                                                   : text.find("UID:" + uid + "\n");
        if (line == std::string::npos)
            return text;
        const size_t begin = text.rfind("BEGIN:V", line);
        const size_t end = text.find('\n', text.find("END:V", line)) + 1;
        return text.substr(0, begin) + text.substr(end);
    }
    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
    static bool Contains(const std::vector<std::string>& list, const std::string& value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    std::unique_ptr<ScopedTimeZone> m_TimeZone;
    std::unique_ptr<ScopedClock> m_Clock;
    FakeCoreServices m_Services;
    FakeShellApplication m_Application;
    FakeShellDialogs m_Dialogs;
    CAlarmManager m_Alarms;
    CTaskManager m_Tasks;
    CControlWindow* m_Control = nullptr;
    WriteListener m_Listener;
    std::map<wxString, size_t> m_Seen;
    wxString m_Work;
    wxString m_Home;
};

TEST_F(ComponentCommands, DeletingOneOccurrenceAddsAnExdateInTheStartsOwnForm)
{
    m_Services.m_ChoiceAnswer = 5103; // "This instance"
    const struct
    {
        const char* uid;
        const char* exdate;
        const char* tzid;
    } cases[] = {
        {"daily-1", "20260312T093000", "Europe/Berlin"},
        {"allday-1", "DATE:20260312", ""},
        {"utc-1", "UTC:20260312T080000", ""},
        {"float-1", "FLOAT:20260312T070000", ""},
    };
    for (const auto& c : cases)
    {
        Command(ID_DELETE_EVENT, {c.uid}, Local(2026, 3, 12));
        ASSERT_TRUE(Written("Work")) << c.uid;
        const std::vector<std::string> facts = IcsFacts(m_Work);
        EXPECT_EQ(FactsOf(facts, c.uid, "EXDATE"), std::vector<std::string>{std::string(c.exdate) + "|" + c.tzid})
            << c.uid;
        // LAST-MODIFIED is the pinned now (10:00 in Berlin) in UTC.
        EXPECT_EQ(FactsOf(facts, c.uid, "LAST-MODIFIED"), std::vector<std::string>{"UTC:20260310T090000|"});
        EXPECT_FALSE(Contains(Day(2026, 3, 12, 2), c.uid)) << c.uid;
        EXPECT_TRUE(Contains(Day(2026, 3, 13, 2), c.uid)) << c.uid;
    }
    // The user was asked with the four choices, "This instance" first.
    ASSERT_FALSE(m_Services.m_Messages.empty());
    const FakeCoreServices::ShownMessage& asked = m_Services.m_Messages.front();
    EXPECT_EQ(asked.m_Kind, "choice");
    EXPECT_EQ(asked.m_Title, "Do you want to delete this item?");
    EXPECT_NE(asked.m_Message.Find("This is a recurring item:\n\nDaily stand-up\n\n"), wxNOT_FOUND);
    const std::vector<std::pair<int, wxString>> buttons = {
        {5103, "This instance"}, {5104, "Whole event"}, {5100, "All following"}, {5101, "Cancel"}};
    EXPECT_EQ(asked.m_Buttons, buttons);
    // The rest of the file stays as it was.
    const std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "daily-1", "RRULE"), std::vector<std::string>{"COUNT=20;FREQ=DAILY|"});
    EXPECT_EQ(FactsOf(facts, "single-1", "LAST-MODIFIED"), std::vector<std::string>{});
}

TEST_F(ComponentCommands, DeletingAllFollowingEndsTheSeriesTheDayBefore)
{
    m_Services.m_ChoiceAnswer = 5100; // "All following"
    const struct
    {
        const char* uid;
        const char* rule;
    } cases[] = {
        // COUNT gives way to UNTIL; a zoned start ends in UTC, at the end of
        // 11 March in Berlin.
        {"daily-1", "FREQ=DAILY;UNTIL=20260311T225959Z"},
        {"allday-1", "FREQ=DAILY;UNTIL=20260311"},
        {"utc-1", "FREQ=DAILY;UNTIL=20260311T225959Z"},
        {"float-1", "FREQ=DAILY;UNTIL=20260311T235959"},
    };
    for (const auto& c : cases)
    {
        Command(ID_DELETE_EVENT, {c.uid}, Local(2026, 3, 12));
        ASSERT_TRUE(Written("Work")) << c.uid;
        const std::vector<std::string> facts = IcsFacts(m_Work);
        EXPECT_EQ(FactsOf(facts, c.uid, "RRULE"), std::vector<std::string>{std::string(c.rule) + "|"}) << c.uid;
        EXPECT_TRUE(FactsOf(facts, c.uid, "EXDATE").empty());
        EXPECT_TRUE(Contains(Day(2026, 3, 11, 2), c.uid)) << c.uid;
        EXPECT_FALSE(Contains(Day(2026, 3, 12, 2), c.uid)) << c.uid;
        EXPECT_FALSE(Contains(Day(2026, 3, 14, 2), c.uid)) << c.uid;
    }
}

TEST_F(ComponentCommands, RecurringTaskInstanceIsCompletedAtTheMenuDate)
{
    m_Services.m_ChoiceAnswer = 5103;
    Command(ID_DELETE_TODO, {"rtask-1"}, Local(2026, 3, 12));
    ASSERT_TRUE(Written("Work"));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "rtask-1", "EXDATE"), std::vector<std::string>{"20260312T080000|Europe/Berlin"});
    // COMPLETED is always UTC: midnight of 12 March in Berlin.
    EXPECT_EQ(FactsOf(facts, "rtask-1", "COMPLETED"), std::vector<std::string>{"UTC:20260311T230000|"});
    // The sub-tasks stay: only one occurrence went.
    EXPECT_EQ(FactsOf(facts, "sub-1", "KIND").size(), 1u);
}

TEST_F(ComponentCommands, DeletingAWholeTaskTakesItsSubTasksAlong)
{
    m_Services.m_ChoiceAnswer = 5104; // "Whole event"
    Command(ID_DELETE_TODO, {"rtask-1"}, Local(2026, 3, 12));
    ASSERT_TRUE(Pump([&] { return IcsFacts(m_Work).size() > 0 && FactsOf(IcsFacts(m_Work), "sub-2", "KIND").empty(); }));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    for (const char* uid : {"rtask-1", "sub-1", "sub-2"})
    {
        EXPECT_TRUE(FactsOf(facts, uid, "KIND").empty()) << uid;
        EXPECT_EQ(m_Store.GetComponent(uid), nullptr) << uid;
    }
    EXPECT_EQ(FactsOf(facts, "other-t", "KIND").size(), 1u);
    EXPECT_EQ(FactsOf(facts, "daily-1", "KIND").size(), 1u);

    // Sub-tasks that point at each other are deleted once each, no loop.
    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    Command(ID_DELETE_TODO, {"cycle-a"}, wxInvalidDateTime);
    ASSERT_TRUE(Pump([&] { return FactsOf(IcsFacts(m_Work), "cycle-b", "KIND").empty(); }));
    EXPECT_TRUE(FactsOf(IcsFacts(m_Work), "cycle-a", "KIND").empty());
}

TEST_F(ComponentCommands, SingleDeletionAsksUnlessConfirmationsAreOff)
{
    m_Services.m_QuestionAnswer = 5104;
    Command(ID_DELETE_EVENT, {"single-1"}, Local(2026, 3, 15));
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "question");
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Do you want to delete this item?");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message, "Dentist");
    EXPECT_NE(m_Store.GetComponent("single-1"), nullptr);

    // A recurring item opened without a date is deleted whole after the
    // plain question.
    m_Services.m_QuestionAnswer = 5103;
    Command(ID_DELETE_EVENT, {"daily-1"}, wxInvalidDateTime);
    EXPECT_EQ(m_Services.m_Messages.back().m_Kind, "question");
    EXPECT_EQ(m_Store.GetComponent("daily-1"), nullptr);

    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    m_Services.m_Messages.clear();
    Command(ID_DELETE_EVENT, {"single-1"}, Local(2026, 3, 15));
    EXPECT_TRUE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Store.GetComponent("single-1"), nullptr);
    ASSERT_TRUE(Pump([&] { return FactsOf(IcsFacts(m_Work), "single-1", "KIND").empty(); }));
    EXPECT_TRUE(FactsOf(IcsFacts(m_Work), "daily-1", "KIND").empty());

    // The recurring choice is asked even with confirmations off.
    m_Services.m_ChoiceAnswer = 5101;
    Command(ID_DELETE_EVENT, {"allday-1"}, Local(2026, 3, 12));
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "choice");
    EXPECT_NE(m_Store.GetComponent("allday-1"), nullptr);
}

TEST_F(ComponentCommands, ReadOnlyItemsAreNeitherDeletedNorMoved)
{
    Command(ID_DELETE_EVENT, {"readonly-1"}, Local(2026, 3, 16));
    Command(ID_MOVE_TO_NEXT_DAY, {"readonly-1"}, Local(2026, 3, 16));
    std::vector<wxString> seen;
    for (const auto& message : m_Services.m_Messages)
        seen.push_back(message.m_Kind + ":" + message.m_Message.BeforeFirst('\n'));
    const std::vector<wxString> expected = {
        "warning:It's not possible to edit this event with Vantorelle.",
        "message:Unable to delete the item.",
        "warning:It's not possible to edit this event with Vantorelle.",
        "message:Unable to move the item.",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_NE(m_Store.GetComponent("readonly-1"), nullptr);

    // A calendar that is read only refuses the same way.
    m_Store.FindHandler("Work")->m_ReadOnly = true;
    m_Services.m_Messages.clear();
    Command(ID_DELETE_EVENT, {"single-1"}, Local(2026, 3, 15));
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              "Unable to delete the item.\nThe item is read only and cannot be deleted.");
    EXPECT_NE(m_Store.GetComponent("single-1"), nullptr);
}

// "Delete all" of a day menu takes every item of the day that may be
// written, also beyond the hundred the menu lists; the items of a read-only
// calendar stay in their file and shown, and the user hears how many.
TEST_F(ComponentCommands, DeleteAllTakesEveryWritableItemOfTheDayAndTellsOfTheOthers)
{
    auto add = [](const wxString& path, const std::string& prefix, int count)
    {
        std::string items;
        for (int i = 0; i < count; i++)
            items += "BEGIN:VEVENT\r\nUID:" + prefix + std::to_string(i) + "\r\nSUMMARY:" + prefix +
                     std::to_string(i) + "\r\nDTSTART:20260320T" + std::to_string(100000 + i % 50 * 100) +
                     "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
        std::string text = ReadFile(path);
        text.insert(text.rfind("END:VCALENDAR"), items);
        return WriteFile(path, text);
    };
    ASSERT_TRUE(add(m_Work, "many-", 120));
    ASSERT_TRUE(add(m_Home, "kept-", 3));
    ReadCalendars();
    ASSERT_TRUE(Pump(
        [&]
        {
            bool written = true;
            m_Store.FlushComponents(written);
            return m_Store.GetComponent("kept-2") && m_Store.GetComponent("many-119");
        }));
    m_Store.FindHandler("Home")->m_ReadOnly = true;
    const std::string home = ReadFile(m_Home);
    // With the items the calendars had on the day: those of Home, or marked
    // read only, stay.
    std::vector<wxString> uids;
    std::vector<std::string> kept;
    for (const std::string& uid : Day(2026, 3, 20, CCalendarManager::QUERY_EVENTS))
    {
        uids.push_back(wxString::FromUTF8(uid.c_str()));
        CalendarComponent* item = m_Store.GetComponent(uids.back());
        if (item->m_Calendars.front()->m_Name == "Home" || CUtil::IsReadOnly(item->m_Component, nullptr, true))
            kept.push_back(uid);
    }
    ASSERT_GT(uids.size(), 123u);
    ASSERT_GE(kept.size(), 3u);

    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    Command(ID_DELETE_ALL, uids, Local(2026, 3, 20));
    std::vector<std::string> left = Day(2026, 3, 20, CCalendarManager::QUERY_EVENTS);
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              wxString::Format("Some items were not deleted.\n%i items are read only and were kept.",
                               static_cast<int>(kept.size())));
    ASSERT_TRUE(Pump(
        [&]
        {
            for (const std::string& fact : IcsFacts(m_Work))
                if (fact.compare(0, 5, "many-") == 0)
                    return false;
            return true;
        }));
    EXPECT_EQ(ReadFile(m_Home), home);
}

TEST_F(ComponentCommands, MoveToNextDayKeepsTheZoneAndSetsNoDuration)
{
    Command(ID_MOVE_TO_NEXT_DAY, {"single-1"}, Local(2026, 3, 15));
    ASSERT_TRUE(Written("Work"));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "single-1", "DTSTART"), std::vector<std::string>{"20260316T100000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, "single-1", "DTEND"), std::vector<std::string>{"20260316T110000|Europe/Berlin"});
    EXPECT_TRUE(FactsOf(facts, "single-1", "DURATION").empty());
    EXPECT_TRUE(Contains(Day(2026, 3, 16, 2), "single-1"));
}

TEST_F(ComponentCommands, TaskStatusGoesDownToSubTasksInTheirOwnCalendars)
{
    Command(ID_STATUS_IN_PROGRESS + 2, {"parent-t"}, wxInvalidDateTime); // 20 %
    ASSERT_TRUE(Written("Work"));
    ASSERT_TRUE(Written("Home"));
    std::vector<std::string> work = IcsFacts(m_Work);
    std::vector<std::string> home = IcsFacts(m_Home);
    EXPECT_EQ(FactsOf(work, "parent-t", "STATUS"), std::vector<std::string>{"IN-PROCESS|"});
    EXPECT_EQ(FactsOf(work, "parent-t", "PERCENT-COMPLETE"), std::vector<std::string>{"20|"});
    EXPECT_EQ(FactsOf(home, "child-t", "STATUS"), std::vector<std::string>{"IN-PROCESS|"});
    EXPECT_EQ(FactsOf(home, "child-t", "PERCENT-COMPLETE"), std::vector<std::string>{"20|"});
    // The sub-task went to its own calendar only.
    EXPECT_TRUE(FactsOf(work, "child-t", "KIND").empty());
    EXPECT_EQ(FactsOf(home, "child-t", "LAST-MODIFIED"), std::vector<std::string>{"UTC:20260310T090000|"});

    // 100 % changes the task alone.
    Command(ID_STATUS_PERCENT_100, {"parent-t"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    work = IcsFacts(m_Work);
    home = IcsFacts(m_Home);
    EXPECT_EQ(FactsOf(work, "parent-t", "PERCENT-COMPLETE"), std::vector<std::string>{"100|"});
    EXPECT_EQ(FactsOf(home, "child-t", "PERCENT-COMPLETE"), std::vector<std::string>{"20|"});

    // A cycle of sub-tasks is walked once.
    Command(ID_STATUS_NEEDS_ACTION, {"cycle-a"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    work = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(work, "cycle-a", "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});
    EXPECT_EQ(FactsOf(work, "cycle-b", "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});

    // "None" takes the status away.
    Command(ID_STATUS_NONE, {"parent-t"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    EXPECT_TRUE(FactsOf(IcsFacts(m_Work), "parent-t", "STATUS").empty());
}

TEST_F(ComponentCommands, InProgressPercentagesFromTheirIds)
{
    // The first and the last of the ids that go down to the sub-tasks.
    struct Case
    {
        int id;
        const char* percent;
    };
    for (const Case& c : {Case{ID_STATUS_IN_PROGRESS, "0|"}, Case{ID_STATUS_PERCENT_90, "90|"}})
    {
        SCOPED_TRACE(c.id);
        Command(c.id, {"parent-t"}, wxInvalidDateTime);
        ASSERT_TRUE(Written("Work"));
        ASSERT_TRUE(Written("Home"));
        const std::vector<std::string> work = IcsFacts(m_Work);
        const std::vector<std::string> home = IcsFacts(m_Home);
        EXPECT_EQ(FactsOf(work, "parent-t", "STATUS"), std::vector<std::string>{"IN-PROCESS|"});
        EXPECT_EQ(FactsOf(home, "child-t", "STATUS"), std::vector<std::string>{"IN-PROCESS|"});
        EXPECT_EQ(FactsOf(work, "parent-t", "PERCENT-COMPLETE"), std::vector<std::string>{c.percent});
        EXPECT_EQ(FactsOf(home, "child-t", "PERCENT-COMPLETE"), std::vector<std::string>{c.percent});
    }
}

TEST_F(ComponentCommands, FinishingATaskDismissesItsAlarmsUpToItsDueTime)
{
    // Alarms at -900 and -300 seconds: the earliest counts, plus a second.
    Command(ID_STATUS_CANCELLED, {"parent-t"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "parent-t", "STATUS"), std::vector<std::string>{"CANCELLED|"});
    // Due 17:00 in Berlin, 16:00 UTC; the dismissal is 899 seconds before.
    EXPECT_EQ(FactsOf(facts, "parent-t", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260320T154501Z|"});

    // A recurring task completed "to now" completes its occurrences up to
    // now; its dismissal lies one second before the first alarm of the next
    // occurrence.
    Command(ID_STATUS_COMPLETED_NOW, {"rtask-1"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "rtask-1", "STATUS"), std::vector<std::string>{"COMPLETED|"});
    ASSERT_EQ(FactsOf(facts, "rtask-1", "COMPLETED").size(), 1u);
    // Now is 10 March 10:00; the next open occurrence starts on 11 March at
    // 08:00 in Berlin (07:00 UTC) and is due an hour later; its earlier alarm
    // rings 15 minutes before the start, so the dismissal is 06:44:59 UTC.
    EXPECT_EQ(FactsOf(facts, "rtask-1", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260311T064459Z|"});
}

TEST_F(ComponentCommands, QuickAddFollowsTheWindowsFilter)
{
    m_Model->m_IncludedCalendars.Set("Skin", "Agenda", "Home");
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_QUICK_ADD);
    event.SetString("Meeting 10:00-11:00 tomorrow|-|Skin::Agenda");
    m_Control->OnAddCommand(event);
    bool written = true;
    m_Store.FlushComponents(written);
    ASSERT_TRUE(Written("Home"));
    const std::vector<std::string> home = IcsFacts(m_Home);
    bool found = false;
    for (const std::string& line : home)
        found = found || line.find("|SUMMARY|Meeting|") != std::string::npos;
    EXPECT_TRUE(found);
    // Without a window the first calendar that takes events gets it.
    event.SetString("Lunch tomorrow");
    m_Control->OnAddCommand(event);
    m_Store.FlushComponents(written);
    ASSERT_TRUE(Written("Work"));
    found = false;
    for (const std::string& line : IcsFacts(m_Work))
        found = found || line.find("|SUMMARY|Lunch|") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_TRUE(m_Services.m_Messages.empty());
}

TEST_F(ComponentCommands, QuickAddReportsTextsAndCalendarsItCannotUse)
{
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_QUICK_ADD);
    event.SetString("");
    m_Control->OnAddCommand(event);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "error");
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Parse Error!");

    m_Store.FindHandler("Work")->m_ReadOnly = true;
    m_Store.FindHandler("Home")->m_ReadOnly = true;
    event.SetString("Lunch tomorrow");
    m_Control->OnAddCommand(event);
    ASSERT_EQ(m_Services.m_Messages.size(), 2u);
    EXPECT_EQ(m_Services.m_Messages[1].m_Title, "Create Error!");
    EXPECT_EQ(m_Services.m_Messages[1].m_Message, "Unable to select the target calendar for the item.");
    EXPECT_EQ(Pending(), 0u);
}

namespace
{
const char* const c_Page = "<!DOCTYPE html>\n<html><body>Session expired</body></html>\n";

// Everything the program's non-modal message box shows.
wxString ShownMessages(CControlWindow& control)
{
    wxString all;
    if (CDialogMessage* box = control.GetMessageDialog())
        for (size_t i = 0; i < box->GetMessageCount(); i++)
            all += box->GetMessageTitle(i) + "\n" + box->GetMessageText(i) + "\n";
    return all;
}

bool HoldsSummary(const wxString& path, const std::string& summary)
{
    for (const std::string& line : IcsFacts(path))
        if (line.find("|SUMMARY|" + summary + "|") != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST_F(ComponentCommands, QuickAddPassesOverACalendarWhoseFileCannotBeRead)
{
    // Work, the first calendar, now holds a web page saved under its name.
    ASSERT_TRUE(WriteFile(m_Work, c_Page));
    CCalendarHandler* work = m_Store.FindHandler("Work");
    ASSERT_TRUE(work->Read());
    ASSERT_TRUE(Pump([&] { return work->RefusesWrites(); }));

    wxCommandEvent event(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_QUICK_ADD);
    event.SetString("Call Anna tomorrow 15:00");
    m_Control->OnAddCommand(event);
    bool written = true;
    m_Store.FlushComponents(written);
    EXPECT_TRUE(written);
    ASSERT_TRUE(Written("Home"));
    EXPECT_TRUE(HoldsSummary(m_Home, "Call Anna"));
    EXPECT_EQ(ReadFile(m_Work), c_Page);

    // With no calendar left that takes it, the user is told at once.
    m_Store.FindHandler("Home")->m_ReadOnly = true;
    event.SetString("Call Bob tomorrow 16:00");
    m_Control->OnAddCommand(event);
    ASSERT_FALSE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Services.m_Messages.back().m_Title, "Create Error!");
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(ComponentCommands, ChangesToACalendarWhoseFileIsCutOffAreRefusedAndSaid)
{
    // Another program left Work's file cut off in its last item: what it
    // still holds is shown, but nothing is written into it.
    const std::string whole = ReadFile(m_Work);
    const std::string cut = whole.substr(0, whole.rfind("END:VEVENT"));
    ASSERT_TRUE(WriteFile(m_Work, cut));
    CCalendarHandler* work = m_Store.FindHandler("Work");
    ASSERT_TRUE(work->Read());
    ASSERT_TRUE(Pump([&] { return work->RefusesWrites(); }));
    CalendarComponent* item = m_Store.GetComponent("daily-1");
    ASSERT_NE(item, nullptr);
    const std::string summary = icalcomponent_get_summary(item->m_Component);

    icalcomponent* edited = icalcomponent_new_clone(item->m_Component);
    icalcomponent_set_summary(edited, "Edited");
    m_Store.AddComponent(edited, item->m_Calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    m_Store.FlushComponents(written);
    EXPECT_FALSE(written);
    EXPECT_EQ(std::string(icalcomponent_get_summary(m_Store.GetComponent("daily-1")->m_Component)), summary);
    EXPECT_EQ(ReadFile(m_Work), cut);
}

TEST_F(ComponentCommands, AQuickAddWaitsUntilItsCalendarHasBeenRead)
{
    // As at start-up: an add handed over before the calendars were read,
    // and Work's file turns out to be a web page.
    ASSERT_TRUE(WriteFile(m_Work, c_Page));
    for (const char* name : {"Work", "Home"})
        m_Store.FindHandler(name)->SetStorageState(CCalendarHandler::STORAGE_NOT_READ);
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_QUICK_ADD);
    event.SetString("Call Anna tomorrow 15:00");
    m_Control->OnAddCommand(event);
    EXPECT_EQ(Pending(), 0u);

    for (const char* name : {"Work", "Home"})
        ASSERT_TRUE(m_Store.FindHandler(name)->Read());
    ASSERT_TRUE(Written("Home"));
    EXPECT_TRUE(HoldsSummary(m_Home, "Call Anna"));
    EXPECT_EQ(ReadFile(m_Work), c_Page);
    EXPECT_TRUE(m_Services.m_Messages.empty());

    // A calendar that is never read does not hold an add for ever: after the
    // wait it goes there, and the writer that meets the page says what was
    // not saved.
    m_Store.FindHandler("Work")->SetStorageState(CCalendarHandler::STORAGE_NOT_READ);
    event.SetString("Call Bob tomorrow 16:00");
    m_Control->OnAddCommand(event);
    EXPECT_EQ(Pending(), 0u);
    CClock::Advance(120000);
    wxCommandEvent status(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_UPDATE_STATUS);
    status.SetString("Home");
    status.SetInt(0);
    m_Control->OnUpdateStatus(status);
    bool written = true;
    m_Store.FlushComponents(written);
    ASSERT_TRUE(Pump([&] { return ShownMessages(*m_Control).Contains("Call Bob"); }));
    EXPECT_TRUE(ShownMessages(*m_Control).Contains("were not saved"));
    EXPECT_EQ(ReadFile(m_Work), c_Page);
}

// The same commands while the desktop shows New York time: the occurrence
// is still named by its own start in Berlin.
class ComponentCommandsElsewhere : public ComponentCommands
{
protected:
    const char* Zone() const override { return "America/New_York"; }
};

TEST_F(ComponentCommandsElsewhere, TheExdateIsTheOccurrencesOwnStart)
{
    m_Services.m_ChoiceAnswer = 5103;
    Command(ID_DELETE_EVENT, {"daily-1"}, Local(2026, 3, 12));
    ASSERT_TRUE(Written("Work"));
    EXPECT_EQ(FactsOf(IcsFacts(m_Work), "daily-1", "EXDATE"),
              std::vector<std::string>{"20260312T093000|Europe/Berlin"});

    // The end of 11 March in New York (EDT) is 03:59:59 UTC on the 12th.
    m_Services.m_ChoiceAnswer = 5100;
    Command(ID_DELETE_EVENT, {"daily-1"}, Local(2026, 3, 12));
    ASSERT_TRUE(Written("Work"));
    EXPECT_EQ(FactsOf(IcsFacts(m_Work), "daily-1", "RRULE"),
              std::vector<std::string>{"FREQ=DAILY;UNTIL=20260312T035959Z|"});
}
// The alarm commands with an alarm window over the store: three alarms of
// 10 March are due at 10:00 (alarm-a and alarm-b in "Work", alarm-c in
// "Home"), a fourth (alarm-later) rings at 11:45.
class AlarmCommands : public ComponentCommands
{
protected:
    // What the alarm window asks of the application: the store and the
    // alarm state.
    class AlarmServices : public FakeItemServices, public FakeWindowServices
    {
    public:
        CCalendarManager* GetCalendarManager() const override { return m_StoreOf; }
        CAlarmManager* GetAlarmManager() const override { return m_AlarmsOf; }
        CCalendarManager* m_StoreOf = nullptr;
        CAlarmManager* m_AlarmsOf = nullptr;
    };

    void SetUp() override
    {
        ComponentCommands::SetUp();
        if (HasFatalFailure())
            return;
        icalcomponent* calendar = icalcomponent_new_from_string(Fixture("alarms-due.ics").c_str());
        ASSERT_NE(calendar, nullptr);
        for (icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); item;
             item = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        {
            const bool home = std::string(icalcomponent_get_uid(item)) == "alarm-c";
            m_Store.AddComponent(icalcomponent_new_clone(item), {m_Store.FindHandler(home ? "Home" : "Work")}, 0);
        }
        icalcomponent_free(calendar);
        bool written = true;
        m_Store.FlushComponents(written);

        m_AlarmServices.m_StoreOf = &m_Store;
        m_AlarmServices.m_AlarmsOf = &m_Alarms;
        SetWindowServices(&m_AlarmServices);
        m_Window = new CWindowAlarm(&m_Skin);
        m_Skins.m_Alarm = m_Window;
        m_Application.m_SkinData = &m_Skins;
        m_Window->ExtractAlarmsFromComponents();
        m_Window->Step();
        ASSERT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "alarm-c", "rtask-1"}));
    }
    void TearDown() override
    {
        m_Skins.m_Alarm = nullptr;
        m_Application.m_SkinData = nullptr;
        delete m_Window;
        SetWindowServices(nullptr);
        ComponentCommands::TearDown();
    }

    std::vector<wxString> Visible() const
    {
        std::vector<wxString> uids(m_Window->GetVisibleAlarmGUIDs().begin(), m_Window->GetVisibleAlarmGUIDs().end());
        std::sort(uids.begin(), uids.end());
        return uids;
    }
    wxString Snoozed(const wxString& uid) { return Describe(m_Alarms.GetAlarmSnoozeTime(uid)); }
    static wxString Describe(const wxDateTime& time)
    {
        return time.IsValid() ? time.Format("%d %H:%M:%S") : wxString("none");
    }

    TestSkin m_Skin{"Skin"};
    SkinData m_Skins;
    AlarmServices m_AlarmServices;
    CWindowAlarm* m_Window = nullptr;
};

TEST_F(AlarmCommands, DismissingTheMenusItemWritesItsAcknowledgementOnly)
{
    // Two items in the menu: not the alarm list's menu, nothing happens.
    Command(ID_DISMISS_ALARM, {"alarm-a", "alarm-b"}, wxInvalidDateTime);
    EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "alarm-c", "rtask-1"}));

    Command(ID_DISMISS_ALARM, {"alarm-b"}, wxInvalidDateTime);
    EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-c", "rtask-1"}));
    ASSERT_TRUE(Written("Work"));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    // 10:00 in Berlin.
    EXPECT_EQ(FactsOf(facts, "alarm-b", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260310T090000Z|"});
    EXPECT_TRUE(FactsOf(facts, "alarm-a", "X-VANTORELLE-LASTALARMACK").empty());
}

TEST_F(AlarmCommands, AnItemGoneFromTheStoreLeavesTheOtherAlarmsListed)
{
    // alarm-c's calendar is emptied while its alarm is still listed: only
    // its own entry leaves the window, nothing is written for the others.
    m_Store.Clear("Home", false);
    ASSERT_EQ(m_Store.GetComponent("alarm-c"), nullptr);
    Command(ID_DISMISS_ALARM, {"alarm-c"}, wxInvalidDateTime);
    EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "rtask-1"}));
    Command(ID_SNOOZE_FIRST, {"alarm-c"}, wxInvalidDateTime);
    EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "rtask-1"}));
    EXPECT_EQ(Snoozed("alarm-a"), "none");

    // The next write of "Work" shows that alarm-b was not acknowledged.
    Command(ID_DISMISS_ALARM, {"alarm-a"}, wxInvalidDateTime);
    ASSERT_TRUE(Written("Work"));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "alarm-a", "X-VANTORELLE-LASTALARMACK").size(), 1u);
    EXPECT_TRUE(FactsOf(facts, "alarm-b", "X-VANTORELLE-LASTALARMACK").empty());
    EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-b", "rtask-1"}));
}

TEST_F(AlarmCommands, SnoozeTimesAreTakenFromTheSettingsByTheirPlace)
{
    // The built-in list "1;5;10;30;60;120;0r;1r;10r;60r": 601 is five
    // minutes from now, 609 an hour before the item's start (10:30), 606
    // the start itself (10:40).
    struct Case
    {
        int id;
        const char* uid;
        const char* snoozed;
    };
    const Case cases[] = {
        {ID_SNOOZE_FIRST + 1, "alarm-a", "10 10:05:00"},
        {ID_SNOOZE_FIRST + 9, "alarm-c", "10 10:00:00"},
        {ID_SNOOZE_FIRST + 6, "alarm-b", "10 10:40:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Command(c.id, {c.uid}, wxInvalidDateTime);
        EXPECT_EQ(Snoozed(c.uid), c.snoozed);
        EXPECT_EQ(std::count(m_Window->GetVisibleAlarmGUIDs().begin(), m_Window->GetVisibleAlarmGUIDs().end(),
                             wxString(c.uid)),
                  0);
    }
    EXPECT_EQ(Visible(), std::vector<wxString>{"rtask-1"});
}

TEST_F(AlarmCommands, SnoozeChoicesOutsideTheListOrNegativeDoNothing)
{
    // As "-5;10" reads.
    for (SnoozeTime* choice : m_Model->m_SnoozeTimeList)
        delete choice;
    m_Model->m_SnoozeTimeList = {new SnoozeTime{-5, false}, new SnoozeTime{10, false}};
    for (int id : {static_cast<int>(ID_SNOOZE_FIRST), ID_SNOOZE_FIRST + 2, static_cast<int>(ID_SNOOZE_LAST)})
    {
        SCOPED_TRACE(id);
        Command(id, {"alarm-a"}, wxInvalidDateTime);
        EXPECT_EQ(Snoozed("alarm-a"), "none");
        EXPECT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "alarm-c", "rtask-1"}));
    }
    Command(ID_SNOOZE_FIRST + 1, {"alarm-a"}, wxInvalidDateTime);
    EXPECT_EQ(Snoozed("alarm-a"), "10 10:10:00");
}

TEST_F(AlarmCommands, AllListedAlarmsAreSnoozedOrDismissedTogether)
{
    m_Model->m_AlarmDefaultSnoozeTime.m_Value = 90;
    Command(ID_SNOOZE_ALL_ALARMS, {}, wxInvalidDateTime);
    EXPECT_TRUE(Visible().empty());
    for (const char* uid : {"alarm-a", "alarm-b", "alarm-c"})
        EXPECT_EQ(Snoozed(uid), "10 10:01:30") << uid;
    EXPECT_EQ(Snoozed("alarm-later"), "none");

    // Later, all three are due again and dismissed in one go; the alarm
    // of 11:45 is not due yet and stays.
    CClock::SetNow(Local(2026, 3, 10, 10, 5));
    m_Window->ExtractAlarmsFromComponents();
    m_Window->Step();
    ASSERT_EQ(Visible(), (std::vector<wxString>{"alarm-a", "alarm-b", "alarm-c", "rtask-1"}));
    Command(ID_DISMISS_ALL_ALARMS, {}, wxInvalidDateTime);
    EXPECT_TRUE(Visible().empty());
    ASSERT_TRUE(Written("Home"));
    EXPECT_EQ(FactsOf(IcsFacts(m_Home), "alarm-c", "X-VANTORELLE-LASTALARMACK"),
              std::vector<std::string>{"20260310T090500Z|"});
    for (const char* uid : {"alarm-a", "alarm-b", "alarm-c"})
        EXPECT_EQ(Snoozed(uid), "none") << uid;
}

TEST_F(AlarmCommands, FinishingATaskTakesItOutOfTheAlarmWindowWithoutItsOwnWrite)
{
    // A task whose alarm is due: cancelling it records the dismissal on
    // the task written and drops it from the window.
    CClock::SetNow(Local(2026, 3, 20, 16, 50));
    m_Window->ExtractAlarmsFromComponents();
    m_Window->Step();
    ASSERT_NE(m_Window->GetVisibleAlarmGUIDs().Index("parent-t"), wxNOT_FOUND);
    m_Alarms.SetAlarmSnoozeTime(Local(2026, 3, 20, 16, 58), "parent-t");
    Command(ID_STATUS_CANCELLED, {"parent-t"}, wxInvalidDateTime);
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().Index("parent-t"), wxNOT_FOUND);
    EXPECT_EQ(Snoozed("parent-t"), "none");
    ASSERT_TRUE(Written("Work"));
    EXPECT_EQ(FactsOf(IcsFacts(m_Work), "parent-t", "X-VANTORELLE-LASTALARMACK"),
              std::vector<std::string>{"20260320T154501Z|"});
}
} // namespace

// While the user is asked which occurrences to delete, another program
// changes or removes the series. A series still there loses the occurrence
// as asked, with the other program's change kept; one that went is left
// alone and the user is told.
TEST_F(ComponentCommands, ASeriesAnotherProgramChangesWhileTheDeleteQuestionIsOpen)
{
    const std::string original = Fixture("commands-work.ics");
    const struct
    {
        const char* name;
        std::string text;
        bool gone;
    } cases[] = {
        {"changed", Replaced(original, "SUMMARY:Daily stand-up", "SUMMARY:Daily stand-up, moved"), false},
        {"removed", WithoutItem(original, "daily-1"), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(m_Work, original));
        ReadCalendars();
        m_Services.m_ChoiceAnswer = 5103; // "This instance"
        m_Services.m_Messages.clear();
        m_Services.m_WhileShown = [&]
        {
            RewriteWork(c.text,
                        [&]
                        {
                            CalendarComponent* series = m_Store.GetComponent("daily-1");
                            return c.gone ? !series
                                          : series && std::string(icalcomponent_get_summary(series->m_Component)) ==
                                                          "Daily stand-up, moved";
                        });
        };
        Command(ID_DELETE_EVENT, {"daily-1"}, Local(2026, 3, 12));
        ASSERT_FALSE(m_Services.m_Messages.empty());
        EXPECT_EQ(m_Services.m_Messages.front().m_Kind, "choice");
        if (c.gone)
        {
            ASSERT_EQ(m_Services.m_Messages.size(), 2u);
            EXPECT_NE(m_Services.m_Messages[1].m_Message.Find(
                          "1 item was changed or removed by another program and was left out."),
                      wxNOT_FOUND)
                << m_Services.m_Messages[1].m_Message;
            // Nothing was written: the file is the other program's.
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(ReadFile(m_Work), c.text);
            EXPECT_EQ(m_Store.GetComponent("daily-1"), nullptr);
            continue;
        }
        ASSERT_TRUE(Written("Work"));
        const std::vector<std::string> facts = IcsFacts(m_Work);
        EXPECT_EQ(FactsOf(facts, "daily-1", "EXDATE"), std::vector<std::string>{"20260312T093000|Europe/Berlin"});
        EXPECT_EQ(FactsOf(facts, "daily-1", "SUMMARY"), std::vector<std::string>{"Daily stand-up, moved|"});
    }
}

// A task's status goes to its sub-tasks as well; the task itself is read
// only, and while its warning is shown another program removes one of the
// sub-tasks. The other sub-task changes, the removed one is left out and
// named in the report.
TEST_F(ComponentCommands, ASubTaskAnotherProgramRemovesWhileAWarningIsShownIsLeftOut)
{
    const std::string locked =
        Replaced(Fixture("commands-work.ics"), "SUMMARY:Water plants", "SUMMARY:Water plants\r\nX-VANTORELLE-READONLY:1");
    RewriteWork(locked,
                [&]
                {
                    CalendarComponent* task = m_Store.GetComponent("rtask-1");
                    return task && CUtil::IsReadOnly(task->m_Component, nullptr, true);
                });
    CapturedLog log;
    m_Services.m_Messages.clear();
    m_Services.m_WhileShown = [&]
    {
        RewriteWork(WithoutItem(locked, "sub-2"), [&] { return !m_Store.GetComponent("sub-2"); });
    };
    Command(ID_STATUS_NEEDS_ACTION, {"rtask-1"}, wxInvalidDateTime);
    ASSERT_FALSE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Services.m_Messages.front().m_Kind, "warning");
    ASSERT_TRUE(Written("Work"));
    const std::vector<std::string> facts = IcsFacts(m_Work);
    EXPECT_EQ(FactsOf(facts, "sub-1", "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});
    EXPECT_TRUE(FactsOf(facts, "rtask-1", "STATUS").empty());
    EXPECT_TRUE(FactsOf(facts, "sub-2", "KIND").empty());
    EXPECT_TRUE(log.Contains("1 item was changed or removed by another program and was left out."));
}
