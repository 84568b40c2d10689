// Ticking a task's box and taking it back, on a task file as KDE writes it
// (its own properties, a parent task, a date-only due): the commands the
// task list's check box gives go to the control window, the calendar's
// worker writes the file, and python3's icalendar module reads it back.
// Taken back, the task is open for every other program: no completion
// date, no progress of 100, no alarm stamps, and nothing else changed.
#include "../calendar/FileCalendarStore.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ControlWindow.h"
#include "ShellTestSupport.h"
#include "TaskManager.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{
const char* const c_Child = "libkcal-1907712305.421";
const char* const c_Parent = "libkcal-1907712305.420";
const std::string c_Extra = "PRIORITY DTSTAMP CREATED SEQUENCE CATEGORIES X-MOZ-LASTACK "
                            "X-KDE-KTIMETRACKER-TOTALTASKTIME X-KDE-KTIMETRACKER-BCTYPE";

// The unfolded lines of the file, each item's lines prefixed by its UID.
std::vector<std::string> ItemLines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == ' ' && !all.empty())
            all.back() += line.substr(1);
        else
            all.push_back(line);
    }
    std::vector<std::string> lines;
    std::vector<std::string> item;
    for (const std::string& each : all)
    {
        if (each == "BEGIN:VTODO")
            item.clear();
        item.push_back(each);
        if (each == "END:VTODO")
        {
            std::string uid;
            for (const std::string& property : item)
                if (property.compare(0, 4, "UID:") == 0)
                    uid = property.substr(4);
            for (const std::string& property : item)
                lines.push_back(uid + " " + property);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class TaskTick : public testing::Test, protected FileCalendarStore
{
protected:
    TaskTick() : FileCalendarStore(&m_Alarms) {}

    void SetUp() override
    {
        m_Clock = std::make_unique<ScopedClock>(wxDateTime(10, wxDateTime::Mar, 2026, 10, 0));
        CTimeConverter::Initialize();
        m_Path = m_Services.m_Root.Path() + "kde.ics";
        m_Original = ReadFile(wxString(VT_TEST_DATA) + "/shell/" + Fixture());
        ASSERT_TRUE(WriteFile(m_Path, m_Original));
        ASSERT_TRUE(InstallCalendars(m_Services, {{"KDE", m_Path}}));
        m_Alarms.ReloadAlarms();
        m_Application.m_Store = &m_Store;
        m_Application.m_Alarms = &m_Alarms;
        m_Application.m_Tasks = &m_Tasks;
        m_Control = new CControlWindow;
        m_Services.m_ControlWindow = m_Control;
        m_Store.Clear(wxString(), false);
        ASSERT_TRUE(m_Store.FindHandler("KDE")->Read());
        ASSERT_TRUE(Pump([&] { return Arrived() >= 2; }));
        bool written = true;
        m_Store.FlushComponents(written);
        ASSERT_NE(m_Store.GetComponent(First()), nullptr);
    }

    // The calendar file (of two tasks) in tests/data/shell, and a task of it.
    virtual const char* Fixture() const { return "kde-tasks.ics"; }
    virtual const char* First() const { return c_Child; }

    void TearDown() override
    {
        RemoveCalendars(m_Services);
        m_Services.m_ControlWindow = nullptr;
        delete m_Control;
        CTimeConverter::Clear();
    }

    bool Pump(const std::function<bool()>& condition) { return PumpPostedUntil(condition); }

    // The command the task list's check box posts for the task, carried
    // out; true once the file was written anew.
    bool Click(int id, const wxString& uid)
    {
        const std::string before = ReadFile(m_Path);
        m_Control->m_MenuGUIDs.clear();
        m_Control->m_MenuGUIDs.Add(uid);
        wxCommandEvent event(wxEVT_MENU, id);
        m_Control->OnCommand(event);
        return Pump([&] { return ReadFile(m_Path) != before; });
    }

    std::unique_ptr<ScopedTimeZone> m_TimeZone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
    std::unique_ptr<ScopedClock> m_Clock;
    FakeCoreServices m_Services;
    FakeShellApplication m_Application;
    CAlarmManager m_Alarms;
    CTaskManager m_Tasks;
    CControlWindow* m_Control = nullptr;
    wxString m_Path;
    std::string m_Original;
};
} // namespace

TEST_F(TaskTick, TickedAndTakenBackATaskIsOpenAgainForEveryProgram)
{
    // Ticked: completed now (10:00 in Berlin), with no progress and no
    // alarm stamp added to a task that has neither.
    ASSERT_TRUE(Click(ID_STATUS_COMPLETED, c_Child));
    std::vector<std::string> facts = IcsFacts(m_Path, c_Extra);
    EXPECT_EQ(FactsOf(facts, c_Child, "STATUS"), std::vector<std::string>{"COMPLETED|"});
    EXPECT_EQ(FactsOf(facts, c_Child, "COMPLETED"), std::vector<std::string>{"UTC:20260310T090000|"});
    EXPECT_TRUE(FactsOf(facts, c_Child, "PERCENT-COMPLETE").empty()) << ::testing::PrintToString(facts);
    EXPECT_TRUE(FactsOf(facts, c_Child, "X-VANTORELLE-LASTALARMACK").empty());
    EXPECT_TRUE(FactsOf(facts, c_Child, "X-MOZ-LASTACK").empty());

    // Taken back: needs action, and no completion left.
    ASSERT_TRUE(Click(ID_STATUS_NEEDS_ACTION, c_Child));
    facts = IcsFacts(m_Path, c_Extra);
    EXPECT_EQ(FactsOf(facts, c_Child, "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});
    EXPECT_TRUE(FactsOf(facts, c_Child, "COMPLETED").empty()) << ::testing::PrintToString(facts);
    EXPECT_TRUE(FactsOf(facts, c_Child, "PERCENT-COMPLETE").empty());
    EXPECT_EQ(FactsOf(facts, c_Child, "RELATED-TO"), std::vector<std::string>{std::string(c_Parent) + "|"});
    EXPECT_EQ(FactsOf(facts, c_Child, "X-KDE-KTIMETRACKER-TOTALTASKTIME"), std::vector<std::string>{"12|"});

    // Line by line, only the status and the modification stamps (which every
    // write renews) differ; the parent task is as KDE wrote it.
    std::vector<std::string> before = ItemLines(m_Original);
    std::vector<std::string> after = ItemLines(ReadFile(m_Path));
    std::vector<std::string> gone, added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    const std::string child = c_Child;
    EXPECT_EQ(gone, (std::vector<std::string>{child + " DTSTAMP:20260301T081600Z",
                                              child + " LAST-MODIFIED:20260301T081600Z"}));
    EXPECT_EQ(added, (std::vector<std::string>{child + " DTSTAMP:20260310T090000Z",
                                               child + " LAST-MODIFIED:20260310T090000Z",
                                               child + " STATUS:NEEDS-ACTION"}));
}

// A task that was in progress and is completed keeps a progress of 100;
// taken back, the 100 goes with the completion date. Cancelled takes the
// completion away too.
TEST_F(TaskTick, AProgressBecomesAHundredWhenDoneAndGoesWhenTakenBack)
{
    ASSERT_TRUE(Click(ID_STATUS_COMPLETED, c_Parent));
    std::vector<std::string> facts = IcsFacts(m_Path, c_Extra);
    EXPECT_EQ(FactsOf(facts, c_Parent, "PERCENT-COMPLETE"), std::vector<std::string>{"100|"});
    EXPECT_EQ(FactsOf(facts, c_Parent, "COMPLETED").size(), 1u);
    ASSERT_TRUE(Click(ID_STATUS_CANCELLED, c_Parent));
    facts = IcsFacts(m_Path, c_Extra);
    EXPECT_EQ(FactsOf(facts, c_Parent, "STATUS"), std::vector<std::string>{"CANCELLED|"});
    EXPECT_TRUE(FactsOf(facts, c_Parent, "COMPLETED").empty()) << ::testing::PrintToString(facts);
    EXPECT_TRUE(FactsOf(facts, c_Parent, "PERCENT-COMPLETE").empty());
}

namespace
{
// Two tasks with alarms, due at 10:30 and 11:00 on the day (it is 10:00):
// "call" rings at 10:15, "dentist" rang at 09:45 and was dismissed at 09:50.
class AlarmedTaskTick : public TaskTick
{
protected:
    const char* Fixture() const override { return "alarmed-tasks.ics"; }
    const char* First() const override { return "call"; }

    // The alarm state file's entry for the UID.
    std::string StateEntry(const std::string& uid)
    {
        const std::string text = ReadFile(m_Services.GetPath(PATH_SETTINGS) + "alarms.ini");
        const size_t at = text.find("\n" + uid + "=");
        return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }
    wxDateTime NextAlarm(const wxString& uid)
    {
        CalendarComponent* task = m_Store.GetComponent(uid);
        return task && !task->m_Alarms.empty() ? task->m_Alarms[0]->m_AlarmTime : wxDateTime();
    }
};
} // namespace

// Ticked, a task's alarm is dismissed (in the file, for other programs too,
// and in the alarm state); taken back, the dismissal goes and the alarm still
// ahead rings again, while the dismissal a task had before its completion
// comes back. By the check box's command and by the task menu's "Needs
// Action", "In Progress" and "None".
TEST_F(AlarmedTaskTick, TakenBackATaskRingsAgainWhereItsAlarmIsStillAhead)
{
    const std::string extra = "X-MOZ-LASTACK";
    ASSERT_EQ(NextAlarm("call"), wxDateTime(10, wxDateTime::Mar, 2026, 10, 15));
    ASSERT_FALSE(NextAlarm("dentist").IsValid());
    for (int back : {int(ID_STATUS_NEEDS_ACTION), ID_STATUS_IN_PROGRESS + 3, int(ID_STATUS_NONE)})
    {
        SCOPED_TRACE(back);
        for (const char* uid : {"call", "dentist"})
            ASSERT_TRUE(Click(ID_STATUS_COMPLETED, uid));
        std::vector<std::string> facts = IcsFacts(m_Path, extra);
        EXPECT_EQ(FactsOf(facts, "call", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260310T091501Z|"});
        EXPECT_EQ(FactsOf(facts, "call", "X-MOZ-LASTACK"), std::vector<std::string>{"20260310T091501Z|"});
        EXPECT_EQ(FactsOf(facts, "dentist", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260310T084501Z|"});
        EXPECT_NE(StateEntry("call"), "");
        EXPECT_FALSE(NextAlarm("call").IsValid());

        for (const char* uid : {"call", "dentist"})
            ASSERT_TRUE(Click(back, uid));
        facts = IcsFacts(m_Path, extra);
        EXPECT_TRUE(FactsOf(facts, "call", "X-VANTORELLE-LASTALARMACK").empty()) << ::testing::PrintToString(facts);
        EXPECT_TRUE(FactsOf(facts, "call", "X-MOZ-LASTACK").empty());
        EXPECT_EQ(StateEntry("call"), "");
        EXPECT_EQ(NextAlarm("call"), wxDateTime(10, wxDateTime::Mar, 2026, 10, 15));
        // The dentist's alarm stays dismissed as it was before.
        EXPECT_EQ(FactsOf(facts, "dentist", "X-VANTORELLE-LASTALARMACK"), std::vector<std::string>{"20260310T085000Z|"});
        EXPECT_EQ(FactsOf(facts, "dentist", "X-MOZ-LASTACK"), std::vector<std::string>{"20260310T085000Z|"});
        EXPECT_FALSE(NextAlarm("dentist").IsValid());
    }
}
