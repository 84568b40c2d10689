/*
 * Keeps a dismiss time and a snooze time per item UID, in two maps mirrored to a settings file,
 * and works out from them which alarms are due when. ReloadAlarms fills the maps; until it has
 * opened the file, changes stay in memory. A dismissal is also written into the item, and reading
 * takes the later of the two places. Completing a task is handled as a dismissal that remembers
 * the one before it, so that it can be taken back. CollectAlarms applies the snooze times to the
 * items' pending alarms and returns them sorted.
 */
#include "AlarmManager.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "StateFile.h"
#include "TimeConverter.h"

#include <wx/fileconf.h>

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// These names are the keys to data already stored in files and items: under a changed name,
// earlier times would no longer be found.
const char* const c_SnoozeGroup = "AlarmSnoozeTimes";
const char* const c_DismissGroup = "AlarmDismissTimes";
const char* const c_OwnAck = "X-VANTORELLE-LASTALARMACK";
const char* const c_MozillaAck = "X-MOZ-LASTACK";

// The largest stored value taken as a time (the end of year 9999); a damaged
// file may hold anything.
const long c_LatestSeconds = 253402300799L;

// Without a configuration the answer is yes, so the Mozilla property is then both read and
// written.
bool MozillaAlarmsSupported()
{
    CConfig* config = GetCoreConfig();
    return config ? config->m_AlarmSupportMozillaAlarms.Get(wxEmptyString, wxEmptyString) : true;
}

// The time written in the named property: its text parsed, or a date-time
// value; libical's null time when there is none.
icaltimetype XPropertyTime(icalcomponent* component, const char* name)
{
    const wxString text = CUtil::GetXProperty(component, name);
    // Text, when there is any, decides alone: if it does not parse, libical gives its null time
    // and the value below is not tried.
    if (!text.empty())
        return icaltime_from_string(text.utf8_str().data());
    icalproperty* property = CUtil::GetFirstXProperty(component, name);
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    if (value && icalvalue_isa(value) == ICAL_DATETIME_VALUE)
        return icalvalue_get_datetime(value);
    return icaltime_null_time();
}

void RemoveFirstXProperty(icalcomponent* component, const char* name)
{
    if (icalproperty* property = CUtil::GetFirstXProperty(component, name))
    {
        // Removing only detaches the property from the component, which then no longer owns it, so
        // it has to be freed separately.
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// Trailing white space is cut so that reading and writing a dismissal use the same map key.
wxString Uid(icalcomponent* component)
{
    return CUtil::GetGUID(component).Trim(true);
}

bool IsDone(icalproperty_status status)
{
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED;
}

// Dismissals travel as whole seconds (in the item's text and in the file).
bool SameSecond(const wxDateTime& a, const wxDateTime& b)
{
    if (!a.IsValid() || !b.IsValid())
        return false;
    auto seconds = [](const wxDateTime& time)
    {
        const long long ms = time.GetValue().GetValue();
        // Rounds down on both sides of 1970. Plain division would put -1 ms and 1 ms both in
        // second 0; here -1 gives -(1000 / 1000) = -1, -1000 gives -(1999 / 1000) = -1 and -1001
        // gives -2.
        return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
    };
    return seconds(a) == seconds(b);
}

} // namespace

CAlarmManager::CAlarmManager() : m_DismissTimes(100), m_SnoozeTimes(100) {}

CAlarmManager::~CAlarmManager()
{
    Clear();
}

// The remembered completions are not cleared, so a completion can still be taken back after a
// reload. The file pointer must become null, since SetAlarmTime tests it to decide whether to
// write.
void CAlarmManager::Clear()
{
    m_DismissTimes.clear();
    m_SnoozeTimes.clear();
    delete m_File;
    m_File = nullptr;
}

void CAlarmManager::ReloadAlarms()
{
    Clear();
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    m_Path = services->GetPath(PATH_SETTINGS) + "alarms.ini";
    CLog::MessageArgs(L"Alarms file: %s", m_Path.wc_str());
    m_File = CStateFile::Open(m_Path);
    // ReadGroup uses m_File without a test, so the file has to be opened first.
    ReadGroup(c_SnoozeGroup, m_SnoozeTimes);
    ReadGroup(c_DismissGroup, m_DismissTimes);
}

void CAlarmManager::ReadGroup(const wxString& group, CDateTimeMap& map)
{
    if (!m_File->HasGroup(group))
        return;
    m_File->SetPath("/" + group);
    wxString key;
    long index = 0;
    for (bool more = m_File->GetFirstEntry(key, index); more; more = m_File->GetNextEntry(key, index))
    {
        long seconds = 0;
        if (!m_File->Read(key, &seconds))
            seconds = 0;
        // An unreadable value, 0, a negative one or one past the limit becomes an invalid time,
        // which callers treat like a missing entry. Seconds are widened to wxLongLong before the
        // step to milliseconds, so 1 becomes 1000 and large values do not overflow.
        map[CUtil::DecodeForIni(key)] = seconds < 1 || seconds > c_LatestSeconds
                                            ? wxInvalidDateTime
                                            : wxDateTime(wxLongLong(seconds) * 1000);
    }
    // Back to the root, because HasGroup looks the next group up relative to the current path.
    m_File->SetPath("/");
}

wxDateTime CAlarmManager::GetAlarmDismissTime(CalendarComponent* component)
{
    if (!component || !component->m_Component)
        return wxInvalidDateTime;
    icalcomponent* item = component->m_Component;
    icaltimetype written = XPropertyTime(item, c_OwnAck);
    // The Mozilla property is only a fallback: once the item has its own property, the other is
    // not read, even if it is later. It is looked for on the item first, then on its first alarm.
    if (icaltime_is_null_time(written) && MozillaAlarmsSupported())
    {
        written = XPropertyTime(item, c_MozillaAck);
        if (icaltime_is_null_time(written))
        {
            if (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT))
                written = XPropertyTime(alarm, c_MozillaAck);
        }
    }
    const wxDateTime own =
        icaltime_is_null_time(written)
            ? wxInvalidDateTime
            : CTimeConverter::DateTimeFromIcalTime(written, CTimeConverter::FindTimeZone(component));
    const wxDateTime stored = GetAlarmTime(Uid(item), m_DismissTimes);
    if (!own.IsValid())
        return stored;
    if (!stored.IsValid())
        return own;
    return own > stored ? own : stored;
}

void CAlarmManager::SetAlarmDismissTime(const wxDateTime& time, icalcomponent* component, icaltimezone* zone)
{
    if (!component)
        return;
    // Both properties go, whatever the Mozilla setting says, so that one written while the setting
    // was on does not remain as a dismissal.
    if (!time.IsValid())
    {
        RemoveFirstXProperty(component, c_OwnAck);
        RemoveFirstXProperty(component, c_MozillaAck);
    }
    else
    {
        // The _r form returns memory that the caller must free; the text is copied into the
        // wxString before that.
        char* rendered = icaltime_as_ical_string_r(CTimeConverter::IcalTimeFromDateTime(time, false, zone));
        const wxString text = wxString::FromUTF8(rendered);
        free(rendered);
        CUtil::SetXProperty(component, c_OwnAck, text);
        if (MozillaAlarmsSupported())
            CUtil::SetXProperty(component, c_MozillaAck, text);
    }
    const wxDateTime now = CClock::Now();
    CUtil::SetProperty(component, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    SetAlarmTime(time, Uid(component), m_DismissTimes, c_DismissGroup);
}

// The dismissal lies one second to one side of the earliest alarm, counted from the due time.
// Without a due time, or if the sum is no valid date, it is now; without alarms the offset is 0,
// so it lies one second from the due time itself.
wxDateTime CAlarmManager::CompletionDismissTime(const CalendarComponent* task, icalcomponent* changed,
                                                icaltimezone* zone)
{
    const wxDateTime now = CClock::Now();
    if (!task || !changed)
        return now;
    const wxDateTime due = CCalendarManager::CalculateDueTime(changed, zone);
    if (!due.IsValid())
        return now;
    int offset = 0;
    bool first = true;
    for (const CalendarComponentAlarm* alarm : task->m_Alarms)
    {
        // The flag lets the first alarm set the offset whatever its sign; otherwise a single alarm
        // at +600 would lose to the starting 0.
        if (alarm && (first || alarm->m_Offset < offset))
        {
            offset = alarm->m_Offset;
            first = false;
        }
    }
    // Just after the first alarm of a one-off task; just before the first
    // alarm of a recurring task's next occurrence, which is to ring.
    const long long seconds = static_cast<long long>(offset) + (CCalendarManager::HasRecurrence(changed) ? -1 : 1);
    // With offsets of -900 and -300 and a due time of 12:00:00, the lowest is -900: a one-off task
    // gets 11:45:01, a recurring one 11:44:59.
    const wxDateTime sum = due + wxTimeSpan::Seconds(seconds);
    return sum.IsValid() ? sum : now;
}

void CAlarmManager::SetCompletionDismissTime(const wxDateTime& time, CalendarComponent* task,
                                             icalcomponent* changed, icaltimezone* zone)
{
    if (!changed)
        return;
    if (task && task->m_Component)
    {
        const wxString uid = Uid(task->m_Component);
        // Read before SetAlarmDismissTime below, which overwrites the stored time for this UID;
        // afterwards the earlier dismissal would be lost.
        const wxDateTime current = GetAlarmDismissTime(task);
        Completion completion{time, current};
        // Completed again (cancelled after completed): what it had before
        // the first completion is what a take-back restores.
        auto known = m_Completions.find(uid);
        // If completing set T1 over no dismissal and cancelling now sets T2, the current time is
        // still T1, so "none" is carried over instead of T1. A different current time means a
        // dismissal was made in between, and that one is remembered.
        if (known != m_Completions.end() && SameSecond(known->second.m_Set, current))
            completion.m_Before = known->second.m_Before;
        m_Completions[uid] = completion;
    }
    SetAlarmDismissTime(time, changed, zone);
}

bool CAlarmManager::TakeBackCompletion(CalendarComponent* task, icalcomponent* changed)
{
    if (!task || !task->m_Component || !changed || icalcomponent_isa(task->m_Component) != ICAL_VTODO_COMPONENT ||
        CCalendarManager::HasRecurrence(task->m_Component))
        return false;
    icalproperty* status = icalcomponent_get_first_property(changed, ICAL_STATUS_PROPERTY);
    // Acts only on the step from done to open: the stored task must be completed or cancelled and
    // the changed copy neither. A copy without a status counts as open.
    if (!IsDone(CCalendarManager::GetComponentStatus(task)) || (status && IsDone(icalproperty_get_status(status))))
        return false;
    const wxDateTime current = GetAlarmDismissTime(task);
    if (!current.IsValid())
        return false;
    icaltimezone* zone = CTimeConverter::FindTimeZone(task);
    const wxString uid = Uid(task->m_Component);
    wxDateTime restored;
    auto known = m_Completions.find(uid);
    // A remembered completion gives back the earlier dismissal. Otherwise the completion's time is
    // worked out again from the stored task: on a match `restored` stays invalid, which removes
    // the dismissal, and on a mismatch the current one was set by something else and stays.
    if (known != m_Completions.end() && SameSecond(known->second.m_Set, current))
        restored = known->second.m_Before;
    else if (!SameSecond(CompletionDismissTime(task, task->m_Component, zone), current))
        return false;
    if (known != m_Completions.end())
        m_Completions.erase(known);
    SetAlarmDismissTime(restored, changed, zone);
    return true;
}

void CAlarmManager::CollectAlarms(const std::vector<CalendarComponent*>& items, CAlarmManager* state,
                                  CAlarmArray& alarms)
{
    // Entries already in the array keep their places; only those from this index on are sorted.
    const size_t first = alarms.size();
    const bool debug = (CLog::c_Mask & LOG_DEBUG) != 0;
    for (CalendarComponent* component : items)
    {
        if (!CCalendarManager::HasPendingAlarm(component))
            continue;
        const wxString uid = CUtil::GetGUID(component->m_Component);
        const wxDateTime snooze = state ? state->GetAlarmSnoozeTime(uid) : wxDateTime(wxInvalidDateTime);
        for (const CalendarComponentAlarm* entryAlarm : component->m_Alarms)
        {
            if (!entryAlarm || !entryAlarm->m_AlarmTime.IsValid())
                continue;
            // Nothing here frees the entries: they pass to the caller with the array.
            AlarmComponent* alarm = new AlarmComponent();
            alarm->m_Time = entryAlarm->m_AlarmTime;
            alarm->m_GUID = uid;
            alarm->m_Sound = entryAlarm->m_SoundFile;
            alarm->m_NoSound = entryAlarm->m_NoSound;
            // One snooze time serves all alarms of an item but never brings one forward: with a
            // snooze until 09:15, an alarm at 09:00 moves to 09:15 and one at 09:30 stays.
            if (snooze.IsValid() && snooze.IsLaterThan(alarm->m_Time))
            {
                alarm->m_Time = snooze;
                if (debug)
                    CLog::DebugArgs(L"Snoozed alarm for %s until %s", uid.wc_str(),
                                    snooze.FormatISOCombined(' ').wc_str());
            }
            if (debug)
                CLog::DebugArgs(L"New alarm for %s on %s", uid.wc_str(),
                                alarm->m_Time.FormatISOCombined(' ').wc_str());
            alarms.push_back(alarm);
        }
    }
    // A stable sort is needed because several alarms of one item can share a time, for instance
    // after a snooze, and then compare as equal.
    std::stable_sort(alarms.begin() + static_cast<std::ptrdiff_t>(first), alarms.end(),
                     [](const AlarmComponent* a, const AlarmComponent* b)
                     {
                         if (a->m_Time.IsEarlierThan(b->m_Time))
                             return true;
                         if (a->m_Time.IsLaterThan(b->m_Time))
                             return false;
                         return a->m_GUID.Cmp(b->m_GUID) < 0;
                     });
}

wxDateTime CAlarmManager::GetAlarmSnoozeTime(const wxString& uid)
{
    return GetAlarmTime(uid, m_SnoozeTimes);
}

void CAlarmManager::SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid)
{
    SetAlarmTime(time, uid, m_SnoozeTimes, c_SnoozeGroup);
}

wxDateTime CAlarmManager::GetAlarmTime(const wxString& uid, CDateTimeMap& map)
{
    // Looked up with find, since the index operator would add an entry for each unknown UID.
    CDateTimeMap::const_iterator it = map.find(uid);
    return it == map.end() ? wxInvalidDateTime : it->second;
}

void CAlarmManager::SetAlarmTime(const wxDateTime& time, const wxString& uid, CDateTimeMap& map,
                                 const wxString& group)
{
    map[uid] = time;
    // Before the first reload there is no file yet: memory only. The
    // configuration cannot hold an entry without a name.
    if (!m_File || uid.empty())
        return;
    m_File->SetPath("/" + group);
    const wxString key = CUtil::EncodeForIni(uid);
    // The second argument also removes the group once its last entry is gone.
    if (!time.IsValid())
        m_File->DeleteEntry(key, true);
    else
    {
        // Whole seconds since 1970; times before 1970 read back as no time.
        const wxLongLong seconds = time.GetValue() / 1000;
        m_File->Write(key, seconds < 0 ? -1L : static_cast<long>(seconds.GetValue()));
    }
    m_File->SetPath("/");
    CStateFile::Save(*m_File, m_Path);
}
