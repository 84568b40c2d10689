/*
 * Shows the window of due alarms and plays their sounds or runs their commands. The calendar
 * store's alarms are collected into an owned list; a timer then calls Step once a second, which
 * compares the due uids with those visible before and shows, refreshes or hides the window.
 * Dismiss and Snooze change the store, the alarm state and the visible uids, and set m_ShowAgain
 * so that the next Step redraws. The visible uids are the memory that keeps an alarm from sounding
 * twice. A command from calendar data passes ConfirmCommand before it is started.
 */
#include "WindowAlarm.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "ItemServices.h"
#include "Log.h"
#include "Opener.h"
#include "TimeConverter.h"
#include "Util.h"
#include "WindowManager.h"
#include "WindowServices.h"

#include <wx/cmdline.h>
#include <wx/confbase.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sound.h>

#include <algorithm>
#include <memory>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The settings group that keeps the alarm commands the user allowed.
const char* const c_CommandGroup = "/AlarmCommands";

// The toolkit's WAV player. Without an audio device every play fails: that
// is logged once per run, and the alarm still shows.
class CToolkitAlarmSound : public IAlarmSoundSink
{
public:
    bool Play(const wxString& path, bool loop) override
    {
        // Loaded into a local object first, so a file that fails to load leaves the sound held in
        // m_Sound alone.
        std::unique_ptr<wxSound> sound(new wxSound);
        {
            // Keeps the toolkit's own error messages from reaching the user; the caller learns of
            // the failure from the result.
            wxLogNull quiet;
            if (!sound->Create(path) || !sound->IsOk())
                return false;
        }
        bool played = false;
        {
            wxLogNull quiet;
            played = sound->Play(wxSOUND_ASYNC | (loop ? wxSOUND_LOOP : 0));
        }
        if (!played)
        {
            if (!m_FailureLogged)
                CLog::WarningArgs(L"Unable to play the alarm sound \"%s\": no audio output could be opened.",
                                  W(path));
            m_FailureLogged = true;
            return false;
        }
        // Asynchronous play returns at once, so the sound object is kept until Stop or the next
        // successful play.
        m_Sound = std::move(sound);
        return true;
    }
    void Stop() override
    {
        // The toolkit's Stop is static and ends whatever it is playing, so it is called just when
        // this player has started something.
        if (m_Sound)
            wxSound::Stop();
        m_Sound.reset();
    }

private:
    std::unique_ptr<wxSound> m_Sound;
    bool m_FailureLogged = false;
};

CToolkitAlarmSound c_ToolkitSound;
IAlarmSoundSink* c_SoundSink = nullptr;

CCalendarManager* Store()
{
    IItemServices* services = GetItemServices();
    return services ? services->GetCalendarManager() : nullptr;
}

CAlarmManager* AlarmState()
{
    IWindowServices* services = GetWindowServices();
    return services ? services->GetAlarmManager() : nullptr;
}

void RedrawAll()
{
    if (IWindowServices* services = GetWindowServices())
        services->RedrawAll(false, false);
}

wxString LogTime(const wxDateTime& time)
{
    // The toolkit must not format an invalid time, so that case gets a fixed text.
    return time.IsValid() ? time.FormatISOCombined(' ') : wxString("Invalid time");
}
} // namespace

CWindowAlarm::CWindowAlarm(CSkin* skin) : CWindowContainer("Alarm", skin)
{
    m_NormalAlpha = 255;
    m_MouseOverAlpha = 255;
    m_ClickThrough = false;
    // The timer starts with the object and runs while the window is hidden, because its step is
    // what brings the window up.
    m_CheckTimer.SetOwner(this, TIMER_CHECK);
    Bind(wxEVT_TIMER, &CWindowAlarm::OnTimer, this, TIMER_CHECK);
    m_CheckTimer.Start(1000);
}

CWindowAlarm::~CWindowAlarm()
{
    // Timer and sound are stopped before the alarms are freed, so no step can run over deleted
    // entries.
    m_CheckTimer.Stop();
    StopSound();
    for (AlarmComponent* alarm : m_Alarms)
        delete alarm;
}

wxString CWindowAlarm::ResolveSoundFile(const wxString& file)
{
    // An empty name stays empty; normalizing it would turn it into the path of the base folder.
    if (file.empty())
        return file;
    // A relative name is found in the program's data folder (the one that
    // holds "resources"): beside the executable in the build tree, the
    // installed data folder otherwise.
    ICoreServices* core = GetCoreServices();
    wxString base;
    if (core)
    {
        // Takes the last folder off the resource path: with /data/resources the base is /data, and
        // "resources/alarm.wav" becomes /data/resources/alarm.wav. An absolute name ignores the
        // base. Without core services the base is empty and the toolkit uses the working
        // directory.
        wxFileName data = wxFileName::DirName(core->GetPath(PATH_RESOURCES));
        data.RemoveLastDir();
        base = data.GetPath();
    }
    wxFileName name(file);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, base);
    return name.GetFullPath();
}

void CWindowAlarm::SetSoundSink(IAlarmSoundSink* sink)
{
    c_SoundSink = sink;
}

IAlarmSoundSink* CWindowAlarm::GetSoundSink()
{
    return c_SoundSink ? c_SoundSink : &c_ToolkitSound;
}

bool CWindowAlarm::Create()
{
    CConfig* config = GetCoreConfig();
    // Set before the base class creates the window; a missing configuration means on top.
    m_ZPosition = (!config || config->m_KeepAlarmOnTop.m_Value) ? POSITION_ON_TOP : POSITION_NORMAL;
    return CWindowContainer::Create();
}

// ---- the alarm list ----

int CWindowAlarm::CompareAlarms(const AlarmComponent* a, const AlarmComponent* b)
{
    if (a->m_Time.IsEarlierThan(b->m_Time))
        return -1;
    if (a->m_Time.IsLaterThan(b->m_Time))
        return 1;
    return 0;
}

void CWindowAlarm::ExtractAlarmsFromComponents()
{
    std::vector<CalendarComponent*> alarmed;
    if (CCalendarManager* store = Store())
        store->GetAlarmed(alarmed);
    ExtractAlarmsFrom(alarmed);
}

void CWindowAlarm::ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed)
{
    // The list owns its alarms, so pointers into it are void after each call. Step works on copies
    // for this reason.
    for (AlarmComponent* alarm : m_Alarms)
        delete alarm;
    m_Alarms.clear();
    CAlarmManager::CollectAlarms(alarmed, AlarmState(), m_Alarms);

    // Resolved once and then kept; later calls do not read the setting again while the path is not
    // empty.
    if (m_DefaultSound.empty())
    {
        CConfig* config = GetCoreConfig();
        m_DefaultSound =
            ResolveSoundFile(config ? config->m_DefaultAlarmFile.m_Value : wxString("resources/alarm.wav"));
    }
}

// Rebuilds the list and marks the alarms that were already on show as visible. The next Step finds
// them in its earlier list and so neither sounds them nor runs their commands again. Uids whose
// alarm is gone or lies in the future are dropped.
void CWindowAlarm::ContinueShowing(const wxArrayString& shownUids)
{
    ExtractAlarmsFromComponents();
    m_VisibleGUIDs.clear();
    const wxDateTime now = CClock::Now();
    for (const AlarmComponent* alarm : m_Alarms)
        if (!alarm->m_Time.IsLaterThan(now) && shownUids.Index(alarm->m_GUID) != wxNOT_FOUND &&
            m_VisibleGUIDs.Index(alarm->m_GUID) == wxNOT_FOUND)
            m_VisibleGUIDs.Add(alarm->m_GUID);
}

wxArrayString CWindowAlarm::GetAlarmGUIDs() const
{
    wxArrayString uids;
    // One entry for each alarm, so a uid repeats when the list holds several alarms of the same
    // item.
    for (const AlarmComponent* alarm : m_Alarms)
        uids.Add(alarm->m_GUID);
    return uids;
}

void CWindowAlarm::RemoveAlarm(const wxString& uid)
{
    // Removes each alarm of the uid, ignoring case. The visible uids are left alone; the next Step
    // builds them anew from the list.
    for (CAlarmArray::iterator it = m_Alarms.begin(); it != m_Alarms.end();)
    {
        if ((*it)->m_GUID.CmpNoCase(uid) == 0)
        {
            delete *it;
            it = m_Alarms.erase(it);
        }
        else
            ++it;
    }
}

// ---- the once-a-second step ----

wxDateTime CWindowAlarm::NextMinute(const wxDateTime& now)
{
    // Adds a minute and cuts off the seconds: 10:15:42 becomes 10:16:42 and then 10:16:00. An
    // exact 10:15:00 gives 10:16:00, so the result is always later than now.
    wxDateTime next = now + wxTimeSpan::Seconds(60);
    next.SetSecond(0);
    next.SetMillisecond(0);
    return next;
}

void CWindowAlarm::OnTimer(wxTimerEvent&)
{
    Step();
}

void CWindowAlarm::Step()
{
    // The question about a command runs the event loop, where the timer keeps firing; without this
    // guard a second step would start inside the first.
    if (m_Stepping)
        return;
    m_Stepping = true;

    const wxDateTime now = CClock::Now();
    const wxArrayString before = m_VisibleGUIDs;
    m_VisibleGUIDs.clear();
    // Copies: an alarm command's question runs the event loop, in which a
    // merge of the store makes the alarm list anew.
    std::vector<AlarmComponent> sounding;
    for (const AlarmComponent* alarm : m_Alarms)
    {
        // An alarm exactly at now counts as due, and a uid is listed once however many of its
        // alarms are due.
        if (alarm->m_Time.IsLaterThan(now) || m_VisibleGUIDs.Index(alarm->m_GUID) != wxNOT_FOUND)
            continue;
        m_VisibleGUIDs.Add(alarm->m_GUID);
        // Only alarms that were not listed before sound or run their
        // command: a change of the others must not repeat them.
        if (!alarm->m_NoSound && before.Index(alarm->m_GUID) == wxNOT_FOUND)
            sounding.push_back(*alarm);
    }
    m_MinuteRefresh = m_VisibleGUIDs.size() <= 10 && Setting(&CConfig::m_AlarmShowDueToEvent, true);

    // Both lists hold a uid once at most, so equal sizes with each new uid found in the old list
    // mean the same set. A, B against B, A is no change; A, B against A, C is one.
    bool changed = m_VisibleGUIDs.size() != before.size();
    for (size_t i = 0; !changed && i < m_VisibleGUIDs.size(); ++i)
        changed = before.Index(m_VisibleGUIDs[i]) == wxNOT_FOUND;

    const bool shown = ShowWindowIfNecessary(m_ShowAgain || changed);
    CConfig* config = GetCoreConfig();
    if (shown)
    {
        // Sounds follow the showing of the window. Each sound file stops the one before it, so of
        // several new alarms the last file is the one heard.
        if (!sounding.empty() && changed)
        {
            for (const AlarmComponent& alarm : sounding)
                Sound(&alarm, now);
            RedrawAll();
        }
        m_NextRefresh = NextMinute(now);
    }
    else
    {
        // Nothing new is due, but the window is redrawn once the planned minute has passed, to
        // keep times in it current. More than ten visible alarms switch this off through
        // m_MinuteRefresh.
        if (m_Impl.IsShown() && m_NextRefresh.IsValid() && m_NextRefresh.IsEarlierThan(now) && m_MinuteRefresh)
        {
            Initialize(false);
            if (!config || config->m_KeepAlarmOnTop.m_Value)
                ApplyLevel();
            RedrawWindow(true, false);
            m_NextRefresh = NextMinute(now);
        }
        // The setting is the number of seconds a sound repeats. With 0 it plays once and ends by
        // itself, so there is nothing to stop here.
        const int loop = config ? config->m_LoopAlarmTime.m_Value : 0;
        if (loop != 0 && m_SoundStopTime.IsValid() && m_SoundStopTime.IsEarlierThan(now))
        {
            CLog::DebugArgs(L"Now: %s", W(LogTime(now)));
            StopSound();
        }
    }
    m_Stepping = false;
}

// Plays the alarm's own sound, or the default one when it has none. The ending of the text decides
// whether it is a file to play or a command to start.
void CWindowAlarm::Sound(const AlarmComponent* alarm, const wxDateTime& now)
{
    const bool fromAlarm = !alarm->m_Sound.empty();
    const wxString text = fromAlarm ? alarm->m_Sound : m_DefaultSound;
    if (IsSoundFile(text))
    {
        CConfig* config = GetCoreConfig();
        const int loop = config ? config->m_LoopAlarmTime.m_Value : 0;
        StopSound();
        GetSoundSink()->Play(text, loop != 0);
        // With a loop time of 30, a sound begun at 10:00:00 is stopped by the first step after
        // 10:00:30. With 0 this equals now, but Step then ignores it.
        m_SoundStopTime = now + wxTimeSpan::Seconds(loop);
        CLog::DebugArgs(L"Now: %s", W(LogTime(now)));
        CLog::DebugArgs(L"PlayStopTime: %s", W(LogTime(m_SoundStopTime)));
        return;
    }
    if (text.empty())
        return;

    // The command of an item's alarm comes from calendar data: it runs once
    // the user allowed exactly this command. The default sound is the
    // user's own setting.
    if (fromAlarm && !ConfirmCommand(text))
    {
        CLog::WarningArgs(L"The alarm command \"%s\" was not run: it has not been allowed.", W(text));
        return;
    }
    wxString summary;
    // The item is looked up after the question, not before: the store may have changed while the
    // user was answering, and an older pointer could be stale.
    CCalendarManager* store = Store();
    CalendarComponent* component = store ? store->GetComponent(alarm->m_GUID) : nullptr;
    const bool found = component && component->m_Component;
    if (found)
        CUtil::GetProperty(component->m_Component, ICAL_SUMMARY_PROPERTY, summary);
    // Without the item nothing is put into the command.
    const wxArrayString argv = found ? BuildCommand(text, summary, alarm->m_GUID)
                                     : wxCmdLineParser::ConvertStringToArgs(text, wxCMD_LINE_SPLIT_UNIX);
    if (argv.empty() || !COpener::StartProgram(argv))
        CLog::DebugArgs(L"The alarm command \"%s\" could not be started.", W(text));
}

bool CWindowAlarm::IsSoundFile(const wxString& text)
{
    // Just the last three characters are compared, without case. Longer endings therefore appear
    // by their tail ("tune.midi" ends in "idi", "tune.aiff" in "iff"), and the two-letter one
    // includes its dot.
    static const char* const endings[] = {"wav", "mp3", "aac", "aif", "iff", "mid", "idi", "mpa", ".ra", "wma"};
    const wxString last = text.Right(3);
    for (const char* ending : endings)
        if (last.CmpNoCase(ending) == 0)
            return true;
    return false;
}

wxArrayString CWindowAlarm::BuildCommand(const wxString& command, const wxString& summary, const wxString& uid)
{
    // The command is split before the placeholders are filled, so a summary with spaces or quotes
    // stays inside one argument: "notify [summary]" with "Team lunch" gives the two words "notify"
    // and "Team lunch".
    wxArrayString words = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    // A command that begins with a bracket is returned unfilled, since a placeholder there would
    // let the item's text name the program.
    if (command.StartsWith("["))
        return words;
    for (wxString& word : words)
    {
        word.Replace("[summary]", summary);
        word.Replace("[id]", uid);
    }
    return words;
}

// Looks for the exact command among the stored ones and otherwise asks the user. A yes is stored
// for later alarms; with no settings object it holds for this one run.
bool CWindowAlarm::ConfirmCommand(const wxString& command)
{
    wxConfigBase* settings = wxConfigBase::Get(false);
    if (settings)
    {
        // The settings object is shared by the program, so its current path is put back after the
        // search.
        const wxString path = settings->GetPath();
        settings->SetPath(c_CommandGroup);
        wxString key;
        long cookie = 0;
        bool allowed = false;
        for (bool more = settings->GetFirstEntry(key, cookie); more && !allowed;
             more = settings->GetNextEntry(key, cookie))
            allowed = settings->Read(key, wxString()) == command;
        settings->SetPath(path);
        if (allowed)
            return true;
    }

    // Without core services nobody can be asked, and the command counts as not allowed.
    ICoreServices* core = GetCoreServices();
    if (!core)
        return false;
    const wxString message =
        wxString::Format(_("An alarm of your calendar wants to run this command:\n\n%s\n\nRun it? When you say "
                           "yes, this exact command runs from now on without asking."),
                         command);
    if (core->ShowQuestion(nullptr, _("Alarm command"), message) != wxID_YES)
        return false;
    if (settings)
    {
        const wxString path = settings->GetPath();
        settings->SetPath(c_CommandGroup);
        // The search above compares values and not keys, so the name just needs a number past the
        // stored entries: with two of them the new key is "Command3".
        const wxString key = wxString::Format("Command%zu", settings->GetNumberOfEntries() + 1);
        settings->Write(key, command);
        settings->SetPath(path);
        // Written out at once, so the answer is not lost if the program ends abnormally.
        settings->Flush();
    }
    return true;
}

// ---- showing ----

void CWindowAlarm::ApplyLevel()
{
    m_Impl.SetZPosition(m_ZPosition);
}

// Returns true just when the window was shown or redrawn by this call, which Step takes as its cue
// to sound new alarms. A window already on show is left alone unless force is set; with no visible
// alarm it is hidden and its sound stopped.
bool CWindowAlarm::ShowWindowIfNecessary(bool force)
{
    if (!m_VisibleGUIDs.empty())
    {
        if (m_State == WINDOW_STATE_SHOWN && !force)
            return false;
        Initialize(false);
        IWindowServices* services = GetWindowServices();
        CWindowManager* store = services ? services->GetWindowManager() : nullptr;
        const wxString skin = GetSkinName();
        if (store && store->HasValue(skin, m_WindowID))
        {
            // Uses m_Size after Initialize has run. The stored position is mapped onto the present
            // screens, as the screen it was saved on may be gone or smaller.
            const wxRect rect(store->GetPosition(skin, m_WindowID), m_Size);
            Move(CUtil::MapRectangleToScreen(rect, m_Size.x, m_Size.y, true));
        }
        else
            Centre(wxHORIZONTAL | wxVERTICAL);
        ApplyLevel();
        RedrawWindow(true, true);
        if (GetTransparencyMode() != TRANSPARENCY_COPY)
            ShowWindow(false);
        else
            m_State = WINDOW_STATE_SHOWN;
        m_ShowAgain = false;
        return true;
    }
    // Either sign is enough, since in the copy mode above the state is set without a ShowWindow
    // call.
    if (m_Impl.IsShown() || m_State == WINDOW_STATE_SHOWN)
    {
        StopSound();
        HideWindow(false);
    }
    return false;
}

void CWindowAlarm::StopSound()
{
    GetSoundSink()->Stop();
    // An invalid stop time tells Step that no sound is waiting to be ended.
    m_SoundStopTime = wxInvalidDateTime;
}

// ---- dismissing and snoozing ----

bool CWindowAlarm::Dismiss(const wxString& uid, bool write)
{
    // An empty uid dismisses each visible alarm, otherwise the one with exactly that uid. The
    // result tells whether one was found.
    StopSound();
    CCalendarManager* store = Store();
    CAlarmManager* state = AlarmState();
    const wxDateTime now = CClock::Now();
    bool dismissed = false;

    // The loop runs over a copy because it removes entries from the member list.
    const wxArrayString visible = m_VisibleGUIDs;
    for (const wxString& candidate : visible)
    {
        if (!uid.empty() && candidate != uid)
            continue;
        if (write && store)
        {
            CalendarComponent* component = store->GetComponent(candidate);
            if (component && component->m_Component)
            {
                // The dismissal is entered in a clone, so the stored component is not altered in
                // place. The clone then either goes to the store or is freed here.
                icalcomponent* clone = CUtil::CloneComponent(component->m_Component);
                if (state)
                    state->SetAlarmDismissTime(now, clone, CTimeConverter::FindTimeZone(component));
                if (CCalendarManager::CalendarsWritable(component))
                    store->AddComponent(clone, component->m_Calendars,
                                        CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
                else
                {
                    // A read-only calendar is not written: the alarm state
                    // alone keeps the dismissal.
                    icalcomponent_free(clone);
                    CCalendarManager::UpdateAlarm(component);
                }
            }
        }
        // The dismissed uid leaves the visible list here, so the next Step may see no difference
        // between old and new; this flag makes it redraw the window all the same.
        m_ShowAgain = true;
        // An invalid time stands for "no snooze", the same test ResetSnooze uses.
        if (state)
            state->SetAlarmSnoozeTime(wxInvalidDateTime, candidate);
        dismissed = true;
        if (!uid.empty())
        {
            m_VisibleGUIDs.Remove(candidate);
            break;
        }
    }
    if (uid.empty())
        m_VisibleGUIDs.clear();

    if (write && store)
    {
        // Flushed once after the loop, so dismissing many alarms does not write the calendars for
        // each one.
        bool written = true;
        store->FlushComponents(written);
        if (!written)
        {
            const wxString heading = _("Write error!");
            const wxString reason = _("A calendar refused to write the dismissed alarm.");
            CLog::WarningArgs(L"%s %s", W(heading), W(reason));
            ICoreServices* core = GetCoreServices();
            // Posted to the control window, so the message box does not open in the middle of this
            // call.
            PostCustomEvent(core ? core->GetControlWindow() : nullptr, CUSTOM_EVENT_SHOW_MESSAGE,
                            heading + "\n" + reason, 0, wxOK | wxICON_ERROR);
        }
    }
    if (m_VisibleGUIDs.empty())
    {
        HideWindow(false);
        m_ShowAgain = false;
    }
    if (dismissed)
        RedrawAll();
    return dismissed;
}

// Moves an item's alarms to a later time and takes it off the window. A relative span counts back
// from the occurrence: 10 minutes before 15:00 gives 14:50. Otherwise it counts from now: at 14:30
// it gives 14:40.
void CWindowAlarm::Snooze(const wxString& uid, const wxTimeSpan& span, bool relative)
{
    StopSound();
    CCalendarManager* store = Store();
    CalendarComponent* component = store ? store->GetComponent(uid) : nullptr;
    if (component && component->m_Component)
    {
        const wxDateTime t = relative ? component->m_NextAlarmOccurrence - span : CClock::Now() + span;
        if (t.IsValid())
        {
            // Just alarms earlier than the new time are moved; a later alarm of the same item
            // keeps its time and still goes off.
            for (CalendarComponentAlarm* alarm : component->m_Alarms)
                if (alarm && alarm->m_AlarmTime.IsValid() && alarm->m_AlarmTime.IsEarlierThan(t))
                    alarm->m_AlarmTime = t;
            bool moved = false;
            for (AlarmComponent* alarm : m_Alarms)
                if (alarm->m_GUID == uid && alarm->m_Time.IsEarlierThan(t))
                {
                    alarm->m_Time = t;
                    moved = true;
                }
            // The list is kept in order of time. The stable sort leaves alarms with equal times in
            // their former order.
            if (moved)
                std::stable_sort(m_Alarms.begin(), m_Alarms.end(), [](const AlarmComponent* a, const AlarmComponent* b) {
                    return CompareAlarms(a, b) < 0;
                });
            if (CAlarmManager* state = AlarmState())
                state->SetAlarmSnoozeTime(t, uid);
            CLog::DebugArgs(L"Snoozed until: %s", W(LogTime(t)));
        }
    }
    // Done even when the item is no longer in the store, so its entry still leaves the window.
    const int index = m_VisibleGUIDs.Index(uid, true);
    if (index != wxNOT_FOUND)
        m_VisibleGUIDs.RemoveAt(index);
    m_ShowAgain = true;
    if (m_VisibleGUIDs.empty())
    {
        HideWindow(false);
        m_ShowAgain = false;
    }
}

// Brings a snoozed alarm back at once by setting its time to now, which the next Step counts as
// due. Without a valid snooze time nothing changes.
void CWindowAlarm::ResetSnooze(const wxString& uid)
{
    CCalendarManager* store = Store();
    CalendarComponent* component = store ? store->GetComponent(uid) : nullptr;
    CAlarmManager* state = AlarmState();
    if (!component || !state)
        return;
    const wxDateTime snooze = state->GetAlarmSnoozeTime(uid);
    if (!snooze.IsValid())
        return;
    const wxDateTime now = CClock::Now();
    // The snoozed alarms are recognised by their time, which Snooze set to exactly the stored
    // value; alarms at other times stay as they are.
    for (CalendarComponentAlarm* alarm : component->m_Alarms)
        if (alarm && alarm->m_AlarmTime.IsValid() && alarm->m_AlarmTime == snooze)
            alarm->m_AlarmTime = now;
    for (AlarmComponent* alarm : m_Alarms)
        if (alarm->m_GUID == uid && alarm->m_Time == snooze)
            alarm->m_Time = now;
    // The changed times may have broken the order, so it is restored as in Snooze.
    std::stable_sort(m_Alarms.begin(), m_Alarms.end(),
                     [](const AlarmComponent* a, const AlarmComponent* b) { return CompareAlarms(a, b) < 0; });
}
