#pragma once

#include "AlarmManager.h"
#include "WindowContainer.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <vector>

struct CalendarComponent;

// Plays alarm sounds. The program's player is the toolkit's WAV player;
// tests put a recorder in place.
class IAlarmSoundSink
{
public:
    virtual ~IAlarmSoundSink() = default;
    // False when the file could not be played.
    virtual bool Play(const wxString& path, bool loop) = 0;
    virtual void Stop() = 0;
};

// The skin window that pops up when alarms fall due. Once a second it works
// out which items' alarms are due (the visible UIDs, which its alarm list
// shows), shows itself when that set changes, plays the alarm sound or runs
// the alarm's command for alarms that newly fell due, and hides when none is
// left. Dismissing writes the acknowledgement into the item through the
// store; snoozing keeps the new time in the alarm state ("alarms.ini").
//
// Commands from calendar data run only after the user confirmed that exact
// command once (the answer is kept in the settings); the command is split
// into words first and "[summary]" and "[id]" are put into single words, and
// it is started without a shell. Main thread only.
class CWindowAlarm : public CWindowContainer
{
public:
    enum
    {
        TIMER_CHECK = 300,
    };

    explicit CWindowAlarm(CSkin* skin);
    ~CWindowAlarm() override;

    // At the level KeepAlarmOnTop asks for, then as every skin window.
    bool Create() override;

    // Rebuilds the alarm list from every stored item's alarms.
    void ExtractAlarmsFromComponents();
    // The same from the given stored items, which are all those with a
    // pending alarm (CCalendarManager::GetAlarmed).
    void ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed);
    // For the window that replaces another one while the calendars stay:
    // rebuilds the alarm list and lists at once those of the given UIDs
    // (what the previous window listed) whose alarms are still due. They
    // count as announced: they neither sound nor run their command again.
    void ContinueShowing(const wxArrayString& shownUids);
    // The check timer stops for good (a window that is being replaced).
    void StopChecking() { m_CheckTimer.Stop(); }
    // The once-a-second step (public for tests, which drive it with the
    // clock seam).
    void OnTimer(wxTimerEvent& event);
    void Step();
    // Shows, re-lays out or hides the window; true when it (re)showed it.
    bool ShowWindowIfNecessary(bool force);
    const wxArrayString& GetVisibleAlarmGUIDs() const { return m_VisibleGUIDs; }
    // The UIDs of every pending alarm, in alarm-time order (repeats kept).
    wxArrayString GetAlarmGUIDs() const;
    // An empty UID dismisses every visible alarm. With write the
    // acknowledgement is written into the item through the store. True when
    // something was dismissed.
    bool Dismiss(const wxString& uid, bool write);
    // relative: the span before the alarmed occurrence's start; else from now.
    void Snooze(const wxString& uid, const wxTimeSpan& span, bool relative);
    // A snoozed alarm falls due now.
    void ResetSnooze(const wxString& uid);
    // Drops every entry of the UID (any case).
    void RemoveAlarm(const wxString& uid);

    // The alarm list shows the "Due in" texts while this is on: the window's
    // AlarmShowDueToEvent is on and it lists at most 10 items.
    bool IsMinuteRefresh() const { return m_MinuteRefresh; }
    const CAlarmArray& GetAlarms() const { return m_Alarms; }
    const wxString& GetDefaultSound() const { return m_DefaultSound; }
    const wxDateTime& GetSoundStopTime() const { return m_SoundStopTime; }
    const wxDateTime& GetNextRefresh() const { return m_NextRefresh; }
    bool IsCheckTimerRunning() const { return m_CheckTimer.IsRunning(); }

    // Splits a command into its words (quotes group, without a shell) and
    // puts the summary and the UID into the words that name them, unless
    // the command starts with "[".
    static wxArrayString BuildCommand(const wxString& command, const wxString& summary, const wxString& uid);
    // True for the sound file endings the program plays (last three
    // characters, any case).
    static bool IsSoundFile(const wxString& text);
    // Whether the user confirmed the command (asks once; the answer yes is
    // kept in the settings group "AlarmCommands").
    static bool ConfirmCommand(const wxString& command);

    // A sound file's full path; a relative one lies in the program's data
    // folder (as the default "resources/alarm.wav").
    static wxString ResolveSoundFile(const wxString& file);

    // Tests: the sound player (null: the toolkit's).
    static void SetSoundSink(IAlarmSoundSink* sink);
    static IAlarmSoundSink* GetSoundSink();

private:
    static int CompareAlarms(const AlarmComponent* a, const AlarmComponent* b);
    void StopSound();
    // Plays the sound or runs the command of a due alarm.
    void Sound(const AlarmComponent* alarm, const wxDateTime& now);
    void ApplyLevel();
    static wxDateTime NextMinute(const wxDateTime& now);

    CAlarmArray m_Alarms; // owned, ascending by time
    wxArrayString m_VisibleGUIDs;
    wxTimer m_CheckTimer;
    wxString m_DefaultSound;
    bool m_ShowAgain = false;
    wxDateTime m_NextRefresh;
    wxDateTime m_SoundStopTime;
    bool m_MinuteRefresh = true;
    // True while a step runs: a question it asks runs a nested event loop
    // in which the timer must not start another step.
    bool m_Stepping = false;
};
