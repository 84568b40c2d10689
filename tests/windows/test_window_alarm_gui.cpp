// The alarm window on a pinned clock (Wednesday 10 June 2026, Europe/Berlin)
// with a recording sound player and a recording program starter: which
// alarms fall due, what sounds or runs and when again, the looping sound,
// alarm commands that need the user's consent, and dismissing, snoozing and
// resetting through the store and the alarm state.

#include "../lists/ListTestSupport.h"

#include "AlarmManager.h"
#include "Opener.h"
#include "WindowAlarm.h"
#include "WindowTestSupport.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Stands in for the sound output while it lives, through the static sink of CWindowAlarm, and
// empties that slot when destroyed.
class RecordingSound : public IAlarmSoundSink
{
public:
    RecordingSound() { CWindowAlarm::SetSoundSink(this); }
    ~RecordingSound() override { CWindowAlarm::SetSoundSink(nullptr); }
    bool Play(const wxString& path, bool loop) override
    {
        // The loop flag is folded into the text, so one comparison checks both the path and
        // whether it loops.
        m_Played.push_back(path + (loop ? " (loop)" : ""));
        return true;
    }
    // Only counted. Tests compare with a count taken earlier, since stops may have happened before
    // the step they look at.
    void Stop() override { ++m_Stops; }
    std::vector<wxString> m_Played;
    int m_Stops = 0;
};

// A calendar that writes what the store hands it into its own .ics file.
class FileCalendar : public CCalendarHandler
{
public:
    FileCalendar(const wchar_t* name, const wxString& path)
        : CCalendarHandler(nullptr, name, L"iCalendar Format"), m_Path(path)
    {
    }
    // A refused write returns before the file is opened, so the file and the write count stay as
    // they were.
    bool Write(CIcalComponentArray& components) override
    {
        if (m_Refuse)
            return false;
        // Opening with "wb" empties the file, so it holds just the components of the latest write.
        wxFFile file(m_Path, "wb");
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n";
        // libical owns the returned string and reuses its buffers, so the text is copied at once
        // and not freed here.
        for (icalcomponent* component : components)
            text += icalcomponent_as_ical_string(component);
        text += "END:VCALENDAR\r\n";
        file.Write(text.data(), text.size());
        ++m_Writes;
        return true;
    }
    // Reports success without touching the file.
    bool Remove(CIcalComponentArray&) override { return true; }
    wxString m_Path;
    int m_Writes = 0;
    bool m_Refuse = false;
};

// Adds the alarm state to the fake services. The pointer is not owned and stays null until the
// fixture sets it.
class AlarmWindowServices : public FakeWindowServices
{
public:
    CAlarmManager* GetAlarmManager() const override { return m_AlarmState; }
    CAlarmManager* m_AlarmState = nullptr;
};

// Connects the alarm window to the store, the settings and the recorders. A test adds events,
// calls ExtractAlarmsFromComponents to build the alarm list, then moves the clock with StepAt and
// looks at what became visible, sounded or ran.
class AlarmWindow : public ::testing::Test, public ListFixture
{
protected:
    AlarmWindow()
    {
        // The alarm state is in place before the services are published and before Create is
        // called on the window.
        m_Windows.m_AlarmState = &m_AlarmState;
        SetWindowServices(&m_Windows);
        m_File = new FileCalendar(L"File", m_Folder.File("calendar.ics"));
        m_Store.m_Handlers["File"] = m_File;
        // Commands are recorded as argument lists instead of being started. The lambda holds this
        // fixture's address, which is why the destructor has to clear the sink.
        COpener::SetProcessSink([this](const wxArrayString& argv) {
            m_Started.push_back(argv);
            return true;
        });
        m_Settings = new wxFileConfig(wxEmptyString, wxEmptyString, m_Folder.File("settings.ini"));
        m_PreviousSettings = wxConfigBase::Set(m_Settings);
        // Called last, when the services, the store's calendar and the settings are all set up.
        m_Alarm.Create();
    }
    ~AlarmWindow() override
    {
                wxConfigBase::Set(m_PreviousSettings);
        delete m_Settings;
        COpener::SetProcessSink(nullptr);
        SetWindowServices(nullptr);
    }

    // An event at the time with alarms given as VALARM bodies.
    void Event(const std::string& uid, const std::string& start, const std::vector<std::string>& alarms,
               std::vector<CCalendarHandler*> calendars = {})
    {
        // The start is local time in the named zone; 20260610T100000 means 10:00 in Berlin, which
        // is 08:00 UTC.
        std::string body = "DTSTART;TZID=Europe/Berlin:" + start + "\r\n";
        // Each body must end with a line break, because END:VALARM is appended directly behind it.
        for (const std::string& alarm : alarms)
            body += "BEGIN:VALARM\r\n" + alarm + "END:VALARM\r\n";
        Add(uid, "Summary of " + uid, body, calendars);
    }
    // The trigger is relative to the start of the event: -PT15M on a 09:00 event falls due at
    // 08:45.
    static std::string Display(const std::string& trigger) { return "ACTION:DISPLAY\r\nTRIGGER:" + trigger + "\r\n"; }
    // The attachment may be a sound file or a command line; the window tells them apart with
    // IsSoundFile.
    static std::string Audio(const std::string& trigger, const std::string& attach)
    {
        return "ACTION:AUDIO\r\nTRIGGER:" + trigger + "\r\nATTACH:" + attach + "\r\n";
    }
    // Moves the clock on and runs the once-a-second step.
    void StepAt(const wxDateTime& now)
    {
        // The clock has to move first, since the step judges what is due by CClock. No test waits
        // for real time.
        CClock::SetNow(now);
        m_Alarm.Step();
    }
    // Copies the UIDs into a vector, so that tests can compare them with a plain list in the order
    // shown.
    std::vector<wxString> Visible() const
    {
        const wxArrayString& uids = m_Alarm.GetVisibleAlarmGUIDs();
        return std::vector<wxString>(uids.begin(), uids.end());
    }

    // Declared before the clock, so the zone is already set when the 08:00 of the next member is
    // worked out.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 8)};
    TempFolder m_Folder;
    AlarmWindowServices m_Windows;
    CAlarmManager m_AlarmState;
    FileCalendar* m_File;
    RecordingSound m_Sound;
    std::vector<wxArrayString> m_Started;
    wxFileConfig* m_Settings;
    wxConfigBase* m_PreviousSettings = nullptr;
    // Declared last, so it is built after the recorders and the alarm state and destroyed before
    // them.
    CWindowAlarm m_Alarm{&m_Skin};
};

TEST_F(AlarmWindow, DueAlarmsShowOncePerItemInTimeOrder)
{
    // "b" has two alarms due together; "a" falls due later.
    Event("a", "20260610T100000", {Display("-PT30M")});
    Event("b", "20260610T090000", {Display("-PT15M"), Display("-PT15M")});
    Event("c", "20260611T090000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // One entry per alarm, sorted by due time and not by order of adding: b twice at 08:45, a at
    // 09:30, c at 08:45 the next day.
    EXPECT_EQ(m_Alarm.GetAlarmGUIDs(), wxSplit("b,b,a,c", ','));

    StepAt(Day(2026, 6, 10, 8, 44));
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));

    // An alarm is due at the very minute it names, while 08:44 showed nothing. The two entries of
    // b appear as one item.
    StepAt(Day(2026, 6, 10, 8, 45));
    EXPECT_EQ(Visible(), (std::vector<wxString>{"b"}));
    EXPECT_TRUE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));

    StepAt(Day(2026, 6, 10, 9, 30));
    // The visible list grows: b stays until it is dismissed, and a is added behind it.
    EXPECT_EQ(Visible(), (std::vector<wxString>{"b", "a"}));
}

TEST_F(AlarmWindow, DefaultSoundPlaysForNewlyDueAlarmsOnly)
{
    Event("a", "20260610T090000", {Display("-PT15M")});
    Event("b", "20260610T100000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // Used for alarms that name no sound of their own, as both of these do.
    const wxString sound = m_Alarm.GetDefaultSound();
    EXPECT_TRUE(wxFileName(sound).IsAbsolute()) << sound;
    EXPECT_TRUE(sound.EndsWith("resources/alarm.wav")) << sound;

    StepAt(Day(2026, 6, 10, 8, 45));
    // No loop suffix, since this test sets no loop time.
    EXPECT_EQ(m_Sound.m_Played, (std::vector<wxString>{sound}));
    const int redraws = m_Windows.m_RedrawAllCalls;
    EXPECT_GE(redraws, 1);

    // Nothing new: no sound again.
    StepAt(Day(2026, 6, 10, 8, 46));
    // The event itself starts at 09:00, but its alarm is already listed, so reaching the start
    // sounds nothing.
    StepAt(Day(2026, 6, 10, 9, 0));
    EXPECT_EQ(m_Sound.m_Played.size(), 1u);

    // A second alarm falls due: only that one sounds.
    StepAt(Day(2026, 6, 10, 9, 45));
    EXPECT_EQ(m_Sound.m_Played, (std::vector<wxString>{sound, sound}));
    EXPECT_GT(m_Windows.m_RedrawAllCalls, redraws);

    // The first item is deleted: the list changes, nothing sounds again.
    m_Alarm.RemoveAlarm("a");
    StepAt(Day(2026, 6, 10, 9, 46));
    EXPECT_EQ(Visible(), (std::vector<wxString>{"b"}));
    EXPECT_EQ(m_Sound.m_Played.size(), 2u);
}

TEST_F(AlarmWindow, SoundFilesNoSoundAndTheLoop)
{
    Event("wav", "20260610T090000", {Audio("-PT15M", "file:///sounds/Bell.WAV")});
    // The extra property is part of the alarm's body. It silences this alarm only; the item is
    // still shown.
    Event("quiet", "20260610T090000", {Display("-PT15M") + "X-VANTORELLE-ALARM-NOSOUND:1\r\n"});
    m_Config.m_LoopAlarmTime.m_Value = 30;
    m_Alarm.ExtractAlarmsFromComponents();

    StepAt(Day(2026, 6, 10, 8, 45));
    EXPECT_EQ(Visible().size(), 2u);
    // The upper-case ending is still recognised as a sound, so the attachment is played and not
    // run as a command. The path reaches the sink exactly as the event gives it.
    EXPECT_EQ(m_Sound.m_Played, (std::vector<wxString>{"file:///sounds/Bell.WAV (loop)"}));
    EXPECT_TRUE(m_Started.empty());
    // The loop is limited by a time and not by a number of repeats: 08:45:00 plus 30 seconds.
    EXPECT_EQ(m_Alarm.GetSoundStopTime(), Day(2026, 6, 10, 8, 45) + wxTimeSpan::Seconds(30));

    const int stops = m_Sound.m_Stops;
    StepAt(Day(2026, 6, 10, 8, 45) + wxTimeSpan::Seconds(29));
    EXPECT_EQ(m_Sound.m_Stops, stops);
    StepAt(Day(2026, 6, 10, 8, 45) + wxTimeSpan::Seconds(31));
    // At 29 seconds the sound went on; the first step after the limit stops it and clears the stop
    // time.
    EXPECT_EQ(m_Sound.m_Stops, stops + 1);
    EXPECT_FALSE(m_Alarm.GetSoundStopTime().IsValid());
}

TEST_F(AlarmWindow, CommandsRunOnlyOnceAllowedWithSingleArguments)
{
    const std::string command = "notify-send --app-name=Vantorelle \"[summary]\" [id]";
    // The UID carries a semicolon and blanks, and Event copies it into the summary, so both
    // placeholders receive text that a shell would take apart.
    Event("x; rm -rf ~", "20260610T090000", {Audio("-PT15M", command)});
    m_Alarm.ExtractAlarmsFromComponents();

    // The user says no: nothing runs, and the answer is not kept.
    m_Core.m_QuestionAnswer = wxID_NO;
    StepAt(Day(2026, 6, 10, 8, 45));
    EXPECT_TRUE(m_Started.empty());
    ASSERT_EQ(m_Core.m_Messages.size(), 1u);
    // The question shows the command as written in the event, with its placeholders unfilled.
    EXPECT_NE(m_Core.m_Messages[0].m_Message.Find(command), wxNOT_FOUND);

    // Yes: it runs, the summary and the UID each one argument.
    m_Core.m_QuestionAnswer = wxID_YES;
    // An empty UID dismisses everything, and false leaves the acknowledgement out. The rebuild
    // therefore brings the alarm back, and it counts as newly due.
    m_Alarm.Dismiss(wxEmptyString, false);
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 46));
    ASSERT_EQ(m_Started.size(), 1u);
    // Four arguments in all. The blanks and semicolons of the summary and the UID do not split
    // them further.
    EXPECT_EQ(m_Started[0], wxSplit("notify-send|--app-name=Vantorelle|Summary of x; rm -rf ~|x; rm -rf ~", '|'));
    // A second question was asked, so the earlier no had not been remembered.
    EXPECT_EQ(m_Core.m_Messages.size(), 2u);

    // Another alarm falling due does not run the listed one's command again.
    Event("other", "20260610T090000", {Display("-PT10M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // The other alarm is due at 08:50. The list was rebuilt in between, yet the item that was
    // already visible does not count as new.
    StepAt(Day(2026, 6, 10, 8, 50));
    EXPECT_EQ(Visible().size(), 2u);
    EXPECT_EQ(m_Started.size(), 1u);

    // Allowed once, it runs without asking again.
    m_Alarm.Dismiss(wxEmptyString, false);
    m_Alarm.ExtractAlarmsFromComponents();
    // The clock goes back to 08:47, before the other alarm's 08:50, so only the command's alarm
    // falls due.
    StepAt(Day(2026, 6, 10, 8, 47));
    EXPECT_EQ(m_Started.size(), 2u);
    EXPECT_EQ(m_Core.m_Messages.size(), 2u);
    // Only the other item's alarm played a sound; commands play none.
    EXPECT_EQ(m_Sound.m_Played.size(), 1u);
}

TEST_F(AlarmWindow, CommandWordsAreSplitWithoutAShell)
{
    struct Case
    {
        const char* command;
        const char* words; // joined by "|"
    };
    // The template is split into words first and the placeholders are filled in afterwards, so a
    // value with blanks stays inside its word. Quotes only group, and $(whoami) stays plain text.
    // The first word is never filled in, so an event's summary cannot choose the program to run.
    const Case cases[] = {
        {"say [summary]", "say|Lunch; reboot"},
        {"say \"at [id] now\"", "say|at u1 now"},
        {"say '$(whoami)' [summary]", "say|$(whoami)|Lunch; reboot"},
        {"[summary] stays", "[summary]|stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWindowAlarm::BuildCommand(c.command, "Lunch; reboot", "u1"), wxSplit(c.words, '|')) << c.command;

    // Decided by the ending alone, in either case; a name without an ending counts as a command.
    EXPECT_TRUE(CWindowAlarm::IsSoundFile("/a/b.WAV"));
    EXPECT_TRUE(CWindowAlarm::IsSoundFile("song.mp3"));
    EXPECT_TRUE(CWindowAlarm::IsSoundFile("x.midi"));
    EXPECT_FALSE(CWindowAlarm::IsSoundFile("notify-send"));
}

TEST_F(AlarmWindow, DismissWritesTheAcknowledgementAndHides)
{
    Event("a", "20260610T090000", {Display("-PT15M")}, {m_File});
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 50));
    ASSERT_TRUE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));

    // With true the acknowledgement goes through the store to the item's calendar, here the file,
    // and the item leaves the list.
    EXPECT_TRUE(m_Alarm.Dismiss("a", true));
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));
    EXPECT_EQ(m_File->m_Writes, 1);
    wxFFile file(m_File->m_Path, "rb");
    wxString written;
    file.ReadAll(&written);
    EXPECT_NE(written.Find("X-VANTORELLE-LASTALARMACK"), wxNOT_FOUND) << written;
    // 08:50 in Berlin is summer time, two hours ahead of UTC, hence 06:50 with a Z.
    EXPECT_NE(written.Find("LAST-MODIFIED:20260610T065000Z"), wxNOT_FOUND) << written;

    // The alarm state knows the acknowledgement too.
    EXPECT_EQ(m_AlarmState.GetAlarmDismissTime(m_Store.GetComponent("a")), Day(2026, 6, 10, 8, 50));
}

TEST_F(AlarmWindow, RefusedDismissIsReported)
{
    Event("a", "20260610T090000", {Display("-PT15M")}, {m_File});
    m_File->m_Refuse = true;
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 50));
    m_Alarm.Dismiss("a", true);
    // The report is posted to the control window as an event, so it arrives only when the pending
    // events are processed.
    m_Control.ProcessPendingEvents();
    EXPECT_NE(std::find(m_Control.m_Ids.begin(), m_Control.m_Ids.end(), CUSTOM_EVENT_SHOW_MESSAGE),
              m_Control.m_Ids.end());
}

TEST_F(AlarmWindow, DismissAllAndDismissOne)
{
    Event("a", "20260610T090000", {Display("-PT15M")});
    Event("b", "20260610T090000", {Display("-PT20M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // At 08:50 both are overdue: b since 08:40 and a since 08:45.
    StepAt(Day(2026, 6, 10, 8, 50));
    ASSERT_EQ(Visible().size(), 2u);

    EXPECT_FALSE(m_Alarm.Dismiss("A", false)) << "UIDs compare exactly";
    EXPECT_TRUE(m_Alarm.Dismiss("a", false));
    EXPECT_EQ(Visible(), (std::vector<wxString>{"b"}));
    // The window stays open as long as one item is left.
    EXPECT_TRUE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));

    EXPECT_TRUE(m_Alarm.Dismiss(wxEmptyString, false));
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));
    // Nothing is listed any more, so there is nothing to dismiss and the result is false.
    EXPECT_FALSE(m_Alarm.Dismiss(wxEmptyString, false));
}

TEST_F(AlarmWindow, SnoozeRelativeAndFromNow)
{
    Event("a", "20260610T090000", {Display("-PT30M")});
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 35));
    ASSERT_EQ(Visible().size(), 1u);

    // Ten minutes before the event.
    m_Alarm.Snooze("a", wxTimeSpan::Minutes(10), true);
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));
    // With true the span counts back from the event's start: 09:00 minus 10 minutes.
    EXPECT_EQ(m_AlarmState.GetAlarmSnoozeTime("a"), Day(2026, 6, 10, 8, 50));
    // The snoozed alarm stays in the list with its time moved; it is only hidden until then.
    ASSERT_EQ(m_Alarm.GetAlarms().size(), 1u);
    EXPECT_EQ(m_Alarm.GetAlarms()[0]->m_Time, Day(2026, 6, 10, 8, 50));
    StepAt(Day(2026, 6, 10, 8, 49));
    EXPECT_TRUE(Visible().empty());
    StepAt(Day(2026, 6, 10, 8, 50));
    EXPECT_EQ(Visible().size(), 1u);

    // Five minutes from now; the snooze outlives a rebuild of the list
    // (the alarm state keeps it).
    m_Alarm.Snooze("a", wxTimeSpan::Minutes(5), false);
    // With false the span counts from the clock: 08:50 plus 5 minutes.
    EXPECT_EQ(m_AlarmState.GetAlarmSnoozeTime("a"), Day(2026, 6, 10, 8, 55));
    m_Alarm.ExtractAlarmsFromComponents();
    ASSERT_EQ(m_Alarm.GetAlarms().size(), 1u);
    EXPECT_EQ(m_Alarm.GetAlarms()[0]->m_Time, Day(2026, 6, 10, 8, 55));

    // A snooze to a time before the alarm leaves the alarm time alone.
    Event("later", "20260610T120000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    m_Alarm.Snooze("later", wxTimeSpan::Minutes(1), false);
    // The snooze would end at 08:51, long before the alarm's own 11:45, so the later time wins.
    // The list is sorted by time, which puts this alarm last.
    EXPECT_EQ(m_Alarm.GetAlarms().back()->m_Time, Day(2026, 6, 10, 11, 45));
}

TEST_F(AlarmWindow, ResetSnoozeMakesTheAlarmDueNow)
{
    Event("a", "20260610T090000", {Display("-PT30M")});
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 35));
    m_Alarm.Snooze("a", wxTimeSpan::Minutes(60), false);
    // 08:35 plus 60 minutes, counted from the clock.
    ASSERT_EQ(m_Alarm.GetAlarms()[0]->m_Time, Day(2026, 6, 10, 9, 35));

    // Only the clock moves here, without a step, so the time checked next comes from ResetSnooze
    // itself.
    CClock::SetNow(Day(2026, 6, 10, 8, 40));
    m_Alarm.ResetSnooze("a");
    // The alarm gets the current time, not its original 08:30, and so is due at the next step.
    EXPECT_EQ(m_Alarm.GetAlarms()[0]->m_Time, Day(2026, 6, 10, 8, 40));
    m_Alarm.Step();
    EXPECT_EQ(Visible().size(), 1u);
}

TEST_F(AlarmWindow, RemoveDropsEveryEntryOfTheItem)
{
    Event("Mixed", "20260610T090000", {Display("-PT15M"), Display("-PT5M")});
    Event("other", "20260610T090000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // The UID is matched without regard to case here, while Dismiss compares exactly. Both alarms
    // of the item go, also the one due later.
    m_Alarm.RemoveAlarm("mixed");
    EXPECT_EQ(m_Alarm.GetAlarmGUIDs(), wxSplit("other", ','));
}

TEST_F(AlarmWindow, MinuteRefreshStopsWithElevenAlarms)
{
    for (int i = 0; i < 11; ++i)
        Event(wxString::Format("e%02d", i).ToStdString(), "20260610T090000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    StepAt(Day(2026, 6, 10, 8, 40));
    // Nothing is due at 08:40, so the eleven entries in the list do not count yet. Five minutes
    // later all are visible and the refresh is off.
    EXPECT_TRUE(m_Alarm.IsMinuteRefresh());
    StepAt(Day(2026, 6, 10, 8, 45));
    EXPECT_EQ(Visible().size(), 11u);
    EXPECT_FALSE(m_Alarm.IsMinuteRefresh());
}

TEST_F(AlarmWindow, ShownCentredWithoutAStoredPlace)
{
    Event("a", "20260610T090000", {Display("-PT15M")});
    m_Alarm.ExtractAlarmsFromComponents();
    // The size is set before the alarm falls due, because the window is placed when it is shown.
    m_Alarm.SetSkinSize(wxSize(200, 100));
    StepAt(Day(2026, 6, 10, 8, 45));
    ASSERT_TRUE((m_Alarm.GetState() == WINDOW_STATE_SHOWN));
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect rect = m_Alarm.GetRect();
    // Halving odd sizes rounds down, so the centres may differ by a pixel or two.
    EXPECT_NEAR(rect.GetLeft() + rect.width / 2, screen.GetLeft() + screen.width / 2, 2);
    EXPECT_NEAR(rect.GetTop() + rect.height / 2, screen.GetTop() + screen.height / 2, 2);
}
} // namespace

// An alarm command's question runs the event loop, in which a merge of the
// store makes the alarm list anew: the step goes on with the alarms as it
// read them, not with the entries the new list replaced.
TEST_F(AlarmWindow, AListMadeAnewWhileACommandIsAskedForIsNotReadAfterwards)
{
    const std::string command = "notify-send [id]";
    Event("a", "20260610T090000", {Audio("-PT15M", command)});
    Event("b", "20260610T090000", {Audio("-PT15M", command)});
    m_Alarm.ExtractAlarmsFromComponents();
    m_Core.m_QuestionAnswer = wxID_YES;
    // Runs while the question is open and replaces the whole alarm list in the middle of the step.
    m_Core.m_WhileShown = [this] { m_Alarm.ExtractAlarmsFromComponents(); };
    StepAt(Day(2026, 6, 10, 8, 45));
    // Each command ran exactly once: the new list neither lost the second alarm nor started the
    // first one again.
    ASSERT_EQ(m_Started.size(), 2u);
    std::vector<wxString> started;
    for (const wxArrayString& argv : m_Started)
        started.push_back(wxJoin(argv, '|'));
    // Both alarms are due at the same minute, so the check does not rely on which one runs first.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, std::vector<wxString>({"notify-send|a", "notify-send|b"}));
}
