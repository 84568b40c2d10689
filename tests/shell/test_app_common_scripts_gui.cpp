// The common scripts' global functions do what their callers expect, run
// the way a skin's button runs them: the real program (its script state
// with the shipped common scripts and the program's script functions), an
// action parsed from the text a skin writes, its arguments substituted by
// the window that runs it.
#include "AppHarness.h"
#include "Clock.h"
#include "Config.h"
#include "Opener.h"
#include "ShellTestSupport.h"
#include "SkinData.h"
#include "Util.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <memory>
#include <vector>

namespace
{
class CommonScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetCompositedOverride(0);
        CWindowAlarm::SetSoundSink(&m_Sound);
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Started.push_back(argv);
                return true;
            });
    }
    void TearDown() override
    {
        m_Harness.Stop();
        COpener::SetProcessSink(nullptr);
        CWindowAlarm::SetSoundSink(nullptr);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    static CWindowContainer* Window(const wxString& id)
    {
        for (CWindowContainer* window : wxGetApp().m_SkinData->m_Windows)
            if (window->GetWindowID() == id)
                return window;
        return nullptr;
    }

    // Runs the action text as the window's button would, then lets the
    // program carry out what the script posted.
    void Run(const wxString& text, const wxString& window = "Calendar")
    {
        std::unique_ptr<Action> action(CUtil::ParseAction(text));
        ASSERT_NE(action, nullptr) << text;
        CWindowContainer* runner = Window(window);
        ASSERT_NE(runner, nullptr) << window;
        runner->ReplaceSubstitutes(action.get());
        wxGetApp().ExecuteAction(action.get());
        m_Harness.Pump();
    }

    class Silent : public IAlarmSoundSink
    {
    public:
        bool Play(const wxString&, bool) override { return true; }
        void Stop() override {}
    };

    AppHarness m_Harness;
    FakeShellDialogs m_Dialogs;
    Silent m_Sound;
    std::vector<wxArrayString> m_Started;
};
} // namespace

TEST_F(CommonScripts, ShowMonthMovesTheDisplayedMonth)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    // "Now" is the program's: a script must not read the machine's clock.
    ScopedClock clock(wxDateTime(20, wxDateTime::Aug, 2033, 23, 59, 59), -1);
    struct Case
    {
        wxDateTime::Month month;
        int year;
        const char* action;
        wxDateTime::Month expectedMonth;
        int expectedYear;
    };
    const Case cases[] = {
        {wxDateTime::Mar, 2031, "Global_ShowMonth(+1)", wxDateTime::Apr, 2031},
        {wxDateTime::Dec, 2031, "Global_ShowMonth(+1)", wxDateTime::Jan, 2032},
        {wxDateTime::Jan, 2031, "Global_ShowMonth(-1)", wxDateTime::Dec, 2030},
        {wxDateTime::Mar, 2031, "Global_ShowMonth(-15)", wxDateTime::Dec, 2029},
        {wxDateTime::Mar, 2031, "Global_ShowMonth(+25)", wxDateTime::Apr, 2033},
        // A plain number is a month of the year shown.
        {wxDateTime::Mar, 2031, "Global_ShowMonth(5)", wxDateTime::May, 2031},
        {wxDateTime::Mar, 2031, "Global_ShowMonth(12)", wxDateTime::Dec, 2031},
        // Zero, or nothing, is the current month.
        {wxDateTime::Mar, 2031, "Global_ShowMonth(0)", wxDateTime::Aug, 2033},
        {wxDateTime::Mar, 2031, "Global_ShowMonth()", wxDateTime::Aug, 2033},
    };
    for (const Case& c : cases)
    {
        app.SetDisplayMonth(wxDateTime(1, c.month, c.year));
        Run(c.action);
        const wxDateTime shown = app.GetDisplayMonth();
        EXPECT_EQ(shown.GetMonth(), c.expectedMonth) << c.action << " from " << c.month + 1 << "/" << c.year;
        EXPECT_EQ(shown.GetYear(), c.expectedYear) << c.action << " from " << c.month + 1 << "/" << c.year;
    }
    EXPECT_EQ(m_Harness.LogText().Find("failed"), wxNOT_FOUND) << m_Harness.LogText();
}

TEST_F(CommonScripts, ShowHideAndToggleAWindow)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    CWindowContainer* clock = Window("Clock");
    ASSERT_NE(clock, nullptr);
    const auto visible = [&]
    {
        return app.m_Config->m_WindowVisible.Get(clock->GetSkinName(), clock->GetWindowID()) &&
               clock->GetImpl().IsShown();
    };
    ASSERT_TRUE(visible());
    struct Step
    {
        const char* action;
        bool visibleAfter;
    };
    const Step steps[] = {
        {"Global_HideWindow(Clock)", false},
        {"Global_HideWindow(Clock)", false},
        {"Global_ShowWindow(Prismatica::Clock)", true},
        {"Global_ToggleWindow(Clock)", false},
        {"Global_ToggleWindow(Clock)", true},
        // Without a window every window of the program is meant (the
        // "!VantorelleHide", "!VantorelleShow" and "!VantorelleToggle"
        // commands of INI skins).
        {"Global_HideWindow()", false},
        {"Global_ShowWindow()", true},
        {"Global_ToggleWindow()", false},
        {"Global_ToggleWindow()", true},
    };
    CWindowContainer* calendar = Window("Calendar");
    ASSERT_NE(calendar, nullptr);
    const auto calendarVisible = [&]
    { return app.m_Config->m_WindowVisible.Get(calendar->GetSkinName(), calendar->GetWindowID()); };
    for (const Step& step : steps)
    {
        Run(step.action);
        EXPECT_EQ(visible(), step.visibleAfter) << step.action;
        if (wxString(step.action).EndsWith("()"))
        {
            EXPECT_EQ(calendarVisible(), step.visibleAfter) << step.action;
        }
    }
    // The window the button sits in, by its substitute.
    Run("Global_HideWindow(#WINDOW#)", "Clock");
    EXPECT_FALSE(visible());
    EXPECT_EQ(m_Harness.LogText().Find("ERROR: "), wxNOT_FOUND) << m_Harness.LogText();
}

TEST_F(CommonScripts, DialogFunctionsOpenTheEditorsAndTheAboutBox)
{
    ASSERT_TRUE(m_Harness.Start());
    const wxString key = Window("Calendar")->GetWindowKey();
    m_Dialogs.m_Calls.clear();
    Run("Global_ShowEventDialog(#WINDOW#)");
    Run("Global_ShowTodoDialog(#WINDOW#)");
    Run("Global_ShowEventDialog()");
    Run("Global_ShowAboutDialog()");
    ASSERT_EQ(m_Dialogs.m_Calls.size(), 4u);
    // A new event that may go to the calendars the window shows.
    EXPECT_TRUE(m_Dialogs.m_Calls[0].StartsWith("event new ")) << m_Dialogs.m_Calls[0];
    EXPECT_TRUE(m_Dialogs.m_Calls[0].EndsWith(" " + key)) << m_Dialogs.m_Calls[0];
    EXPECT_TRUE(m_Dialogs.m_Calls[1].StartsWith("todo new ")) << m_Dialogs.m_Calls[1];
    EXPECT_TRUE(m_Dialogs.m_Calls[1].Contains(key)) << m_Dialogs.m_Calls[1];
    EXPECT_TRUE(m_Dialogs.m_Calls[2].StartsWith("event new ")) << m_Dialogs.m_Calls[2];
    EXPECT_FALSE(m_Dialogs.m_Calls[2].Contains(key)) << m_Dialogs.m_Calls[2];
    EXPECT_EQ(m_Dialogs.m_Calls[3],
              wxString::Format("dialog %d", static_cast<int>(IShellDialogs::DIALOG_ABOUT)));
}

TEST_F(CommonScripts, LaunchUrlOpensOnlyWebAndMailLinksAndFiles)
{
    ASSERT_TRUE(m_Harness.Start());
    const wxString file = m_Harness.m_Root.Path() + "notes.txt";
    ASSERT_TRUE(WriteFile(file, "notes"));
    struct Case
    {
        wxString action;
        wxString opened; // empty: nothing is started
    };
    const Case cases[] = {
        {"Global_LaunchUrl(\"https://example.org//agenda//today\")", "https://example.org/agenda/today"},
        {"Global_LaunchUrl(\"mailto:someone@example.org\")", "mailto:someone@example.org"},
        {"Global_LaunchUrl(\"" + file + "\")", file},
        {"Global_LaunchUrl(\"javascript:alert(1)\")", ""},
        {"Global_LaunchUrl(\"file:///etc/passwd\")", ""},
        {"Global_LaunchUrl()", ""},
    };
    for (const Case& c : cases)
    {
        m_Started.clear();
        Run(c.action);
        if (c.opened.empty())
        {
            EXPECT_TRUE(m_Started.empty()) << c.action;
        }
        else
        {
            ASSERT_EQ(m_Started.size(), 1u) << c.action;
            EXPECT_EQ(m_Started[0].Last(), c.opened) << c.action;
        }
    }
}

TEST_F(CommonScripts, DismissAllClosesTheAlarms)
{
    // Two events whose alarms fell due a few minutes ago. The date stands
    // still; the program's timers run.
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(10, wxDateTime::Mar, 2030, 10, 0, 0), -1);
    const wxDateTime soon = CClock::Now() + wxTimeSpan::Minutes(20);
    std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Test//EN\r\n";
    for (const char* uid : {"first", "second"})
        calendar += std::string("BEGIN:VEVENT\r\nUID:") + uid +
                    "\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:" + soon.Format("%Y%m%dT%H%M00").ToStdString() +
                    "\r\nSUMMARY:" + uid +
                    "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n"
                    "END:VEVENT\r\n";
    calendar += "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(m_Harness.m_Settings + "Default.ics", calendar));
    ASSERT_TRUE(m_Harness.Start());
    CWindowAlarm* alarm = wxGetApp().m_SkinData->m_Alarm;
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(xprobe::WaitFor([&] { return alarm->GetAlarmGUIDs().GetCount() == 2; }, 10000));
    // The window shows its due alarms at its next check, up to a second after
    // it has them.
    ASSERT_TRUE(xprobe::WaitFor([&] { return alarm->GetImpl().IsShown(); }, 5000));

    Run("Global_DismissAll()");
    EXPECT_TRUE(alarm->GetAlarmGUIDs().IsEmpty());
    EXPECT_TRUE(xprobe::WaitFor([&] { return !alarm->GetImpl().IsShown(); }));
}

TEST_F(CommonScripts, ShowScheduleDaysMovesTheScheduleOfItsWindow)
{
    ASSERT_TRUE(m_Harness.Start());
    CWindowContainer* schedule = Window("Schedule");
    ASSERT_NE(schedule, nullptr);
    struct Step
    {
        const char* action;
        int offset;
    };
    const Step steps[] = {
        {"Global_ShowScheduleDays(#WINDOW#, +7)", 7},
        {"Global_ShowScheduleDays(#WINDOW#, -1)", 6},
        {"Global_ShowScheduleDays(#WINDOW#, -7)", -1},
        // Zero, or no count, goes back to today.
        {"Global_ShowScheduleDays(#WINDOW#, 0)", 0},
        {"Global_ShowScheduleDays(#WINDOW#, +3)", 3},
        {"Global_ShowScheduleDays(#WINDOW#)", 0},
        // Without a window nothing moves.
        {"Global_ShowScheduleDays()", 0},
    };
    for (const Step& step : steps)
    {
        Run(step.action, "Schedule");
        EXPECT_EQ(schedule->GetScheduleDateOffset(), step.offset) << step.action;
    }
    EXPECT_EQ(m_Harness.LogText().Find("WARNING: Lua_"), wxNOT_FOUND) << m_Harness.LogText();
}
