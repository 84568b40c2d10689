#include "CalendarManager.h"

#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "Util.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <vector>

namespace
{
const long long c_DayMs = 86400000LL;
// Windows of occurrences looked through for the next alarm or due time: a
// short one first, as most series have an occurrence within a month, then
// twice as long each time up to 400 days, over 12,000 days in all.
const long long c_FirstWindow = 32 * c_DayMs;
const long long c_Window = 400 * c_DayMs;
const long long c_Reach = 30 * c_Window;

bool IsTask(icalcomponent* comp)
{
    return comp && icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
}

// The first occurrence (of the series anchored at `anchor`: the start, or a
// task's due time) that is after `after` and not before `notBefore`.
wxDateTime FirstOccurrenceAfter(CalendarComponent* component, const wxDateTime& anchor, wxLongLong after,
                                wxLongLong notBefore, bool inclusive)
{
    icalrecurrencetype rule;
    if (!CCalendarManager::GetOwnRule(component->m_Component, rule) || !anchor.IsValid())
        return wxInvalidDateTime;
    wxLongLong from = std::max(after, notBefore) - wxLongLong(c_DayMs);
    // No occurrence starts after UNTIL, and without RDATE nothing else adds
    // one: a series over by then needs neither its end worked out nor its
    // windows expanded. Two days cover a date UNTIL in any zone.
    if (rule.count == 0 && !icaltime_is_null_time(rule.until) &&
        !icalcomponent_get_first_property(component->m_Component, ICAL_RDATE_PROPERTY))
    {
        icaltimetype until = rule.until;
        if (until.is_date || !until.zone)
            until.zone = icaltimezone_get_utc_timezone();
        until.is_date = 0;
        wxLongLong untilMs =
            wxLongLong(static_cast<long long>(icaltime_as_timet_with_zone(until, until.zone)) * 1000);
        if (untilMs + wxLongLong(2 * c_DayMs) < from)
            return wxInvalidDateTime;
    }
    const wxLongLong reach = from + wxLongLong(c_Reach);
    long long width = c_FirstWindow;
    bool windowed = false;
    while (from < reach)
    {
        // Past the end of the series nothing more comes. Working the end out
        // may take a walk of its own: it is asked for once a window came up
        // empty, or from the start when it is known already.
        if (windowed || CCalendarManager::GetTimes(component).m_FinalEndKnown)
        {
            const wxDateTime& finalEnd = CCalendarManager::FinalEnd(component);
            if (finalEnd.IsValid() && from > finalEnd.GetValue())
                break;
        }
        windowed = true;
        std::vector<wxDateTime> starts;
        wxLongLong to = std::min(from + wxLongLong(width), reach);
        width = std::min(width * 2, c_Window);
        CCalendarManager::CalculateOccurrences(component->m_Component, rule, anchor, wxDateTime(from),
                                               wxDateTime(to), starts);
        for (const wxDateTime& start : starts)
        {
            wxLongLong moved = start.GetValue();
            if ((inclusive ? moved >= after : moved > after) && moved >= notBefore)
                return start;
        }
        from = to;
    }
    return wxInvalidDateTime;
}

// The moment the alarms on this thread count from while an AlarmMoment is
// alive (milliseconds since 1970).
thread_local bool t_MomentHeld = false;
thread_local long long t_MomentMs = 0;

wxDateTime AlarmNow()
{
    return t_MomentHeld ? wxDateTime(wxLongLong(t_MomentMs)) : CClock::Now();
}

// Due time of a task moved past its completion.
wxDateTime DueTime(CalendarComponent* component)
{
    return CCalendarManager::CalculateDueTime(component->m_Component,
                                              CTimeConverter::FindTimeZone(component));
}
} // namespace

void CCalendarManager::UpdateAlarm(CalendarComponent* component)
{
    if (!component || !component->m_Component)
        return;
    for (CalendarComponentAlarm* alarm : component->m_Alarms)
        delete alarm;
    component->m_Alarms.clear();
    if (!component->m_Calendars.empty() &&
        std::all_of(component->m_Calendars.begin(), component->m_Calendars.end(),
                    [](CCalendarHandler* calendar) { return calendar && calendar->m_SuppressAlarms; }))
        return;
    component->m_NextAlarmOccurrence = wxInvalidDateTime;

    icalcomponent* comp = component->m_Component;
    // Most items have no alarm at all: reading their times (a zone lookup
    // each) would be wasted.
    if (!GetTimes(component).m_HasAlarm &&
        std::all_of(component->m_Calendars.begin(), component->m_Calendars.end(),
                    [](CCalendarHandler* calendar) { return !calendar || calendar->m_DefaultAlarm.empty(); }))
        return;
    PrefetchItem(comp);
    bool task = IsTask(comp);
    const CalendarComponentTimes& times = GetTimes(component);
    const wxDateTime start = times.m_HasStart ? wxDateTime(times.m_Start) : wxInvalidDateTime;
    const wxDateTime end = times.m_HasEnd ? wxDateTime(times.m_End) : wxInvalidDateTime;
    const wxDateTime base = task ? end : start;

    // The alarms are gathered before any is worked on: libical keeps one walk
    // position per component, and what the loop calls (the dismissal time
    // reads an alarm's acknowledgement) walks the same alarms again, which
    // would send this walk back to its start for ever.
    std::vector<icalcomponent*> valarms;
    for (icalcomponent* valarm = icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT); valarm;
         valarm = icalcomponent_get_next_component(comp, ICAL_VALARM_COMPONENT))
        valarms.push_back(valarm);
    for (icalcomponent* valarm : valarms)
    {
        icalproperty* triggerProp = icalcomponent_get_first_property(valarm, ICAL_TRIGGER_PROPERTY);
        if (!triggerProp)
            continue;
        icalproperty* actionProp = icalcomponent_get_first_property(valarm, ICAL_ACTION_PROPERTY);
        wxString sound;
        if (actionProp)
        {
            icalproperty_action action = icalproperty_get_action(actionProp);
            if (action == ICAL_ACTION_X || action == ICAL_ACTION_NONE)
                continue;
            icalproperty* attach = icalcomponent_get_first_property(valarm, ICAL_ATTACH_PROPERTY);
            if (action == ICAL_ACTION_AUDIO && attach)
            {
                icalattach* value = icalproperty_get_attach(attach);
                if (value && icalattach_get_is_url(value))
                    sound = CUtil::ConvertString(icalattach_get_url(value));
            }
        }

        CalendarComponentAlarm* alarm = new CalendarComponentAlarm;
        alarm->m_SoundFile = sound;
        icaltriggertype trigger = icalproperty_get_trigger(triggerProp);
        if (!icaltime_is_null_time(trigger.time))
        {
            // An absolute trigger fires once, at the time it states.
            // The format has it in UTC; libical leaves the zone out.
            icaltimetype time = trigger.time;
            if (!time.zone && !time.is_date)
                time.zone = icaltimezone_get_utc_timezone();
            wxDateTime when =
                CTimeConverter::DateTimeFromIcalTime(time, CTimeConverter::FindTimeZone(component));
            long long offset = when.IsValid() && base.IsValid() ? (when - base).GetSeconds().GetValue() : 0;
            alarm->m_Offset = static_cast<int32_t>(std::max(-2147483647LL, std::min(2147483647LL, offset)));
            IStoreServices* services = GetStoreServices();
            wxDateTime dismiss = services ? services->GetAlarmDismissTime(component) : wxInvalidDateTime;
            alarm->m_AlarmTime =
                when.IsValid() && (!dismiss.IsValid() || when > dismiss) ? when : wxInvalidDateTime;
            if (alarm->m_AlarmTime.IsValid() && base.IsValid() &&
                (!component->m_NextAlarmOccurrence.IsValid() || component->m_NextAlarmOccurrence > base))
                component->m_NextAlarmOccurrence = base;
        }
        else
        {
            int offset = icaldurationtype_as_int(trigger.duration);
            icalparameter* related = icalproperty_get_first_parameter(triggerProp, ICAL_RELATED_PARAMETER);
            bool fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
            // Offsets count from the start (a task's due time); a trigger
            // related to the other end is moved by the item's length.
            if (start.IsValid() && end.IsValid())
            {
                long long length = (end - start).GetSeconds().GetValue();
                if (!task && fromEnd)
                    offset += static_cast<int>(length);
                else if (task && !fromEnd && icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY))
                    offset -= static_cast<int>(length);
            }
            alarm->m_Offset = offset;
            alarm->m_AlarmTime = GetNextAlarmTime(component, offset);
            if (alarm->m_AlarmTime.IsValid())
            {
                wxDateTime occurrence = alarm->m_AlarmTime - wxTimeSpan::Seconds(offset);
                if (!component->m_NextAlarmOccurrence.IsValid() ||
                    component->m_NextAlarmOccurrence > occurrence)
                    component->m_NextAlarmOccurrence = occurrence;
            }
        }
        alarm->m_NoSound = !CUtil::GetXProperty(valarm, "X-VANTORELLE-ALARM-NOSOUND").empty();
        component->m_Alarms.push_back(alarm);
    }

    for (CCalendarHandler* calendar : component->m_Calendars)
    {
        if (!calendar || calendar->m_DefaultAlarm.empty())
            continue;
        long minutes = 0;
        if (!calendar->m_DefaultAlarm.ToLong(&minutes))
        {
            CLog::Warning("Unable to parse the alarm: " + calendar->m_DefaultAlarm);
            continue;
        }
        CalendarComponentAlarm* alarm = new CalendarComponentAlarm;
        alarm->m_Offset = static_cast<int32_t>(minutes * 60);
        alarm->m_AlarmTime = GetNextAlarmTime(component, alarm->m_Offset);
        if (!component->m_NextAlarmOccurrence.IsValid() && alarm->m_AlarmTime.IsValid())
            component->m_NextAlarmOccurrence = alarm->m_AlarmTime - wxTimeSpan::Minutes(minutes);
        component->m_Alarms.push_back(alarm);
    }
}

CCalendarManager::AlarmMoment::AlarmMoment() : m_Outermost(!t_MomentHeld)
{
    if (!m_Outermost)
        return;
    t_MomentMs = CClock::Now().GetValue().GetValue();
    t_MomentHeld = true;
}

CCalendarManager::AlarmMoment::~AlarmMoment()
{
    if (m_Outermost)
        t_MomentHeld = false;
}

bool CCalendarManager::HasPendingAlarm(const CalendarComponent* component)
{
    if (!component || !component->m_Component)
        return false;
    for (const CalendarComponentAlarm* alarm : component->m_Alarms)
        if (alarm && alarm->m_AlarmTime.IsValid())
            return true;
    return false;
}

void CCalendarManager::GetAlarmed(std::vector<CalendarComponent*>& alarmed) const
{
    for (const CComponentMap::value_type& entry : m_Components)
        if (HasPendingAlarm(entry.second))
            alarmed.push_back(entry.second);
}

wxDateTime CCalendarManager::GetNextAlarmTime(CalendarComponent* component, int offset)
{
    if (!component || !component->m_Component)
        return wxInvalidDateTime;
    icalcomponent* comp = component->m_Component;
    bool task = IsTask(comp);
    IStoreServices* services = GetStoreServices();
    wxDateTime dismiss = services ? services->GetAlarmDismissTime(component) : wxInvalidDateTime;
    CConfig* config = GetCoreConfig();
    int days = config ? config->m_HideFromAlarmAfterDays.m_Value : 7;
    wxDateTime lowest = AlarmNow() - wxTimeSpan::Days(days);
    if (!dismiss.IsValid() || (!task && dismiss < lowest))
        dismiss = lowest;

    const CalendarComponentTimes& times = GetTimes(component);
    const bool known = task ? times.m_HasEnd : times.m_HasStart;
    const wxDateTime base = known ? wxDateTime(task ? times.m_End : times.m_Start) : wxInvalidDateTime;

    if (!times.m_Recurring)
    {
        if (!base.IsValid())
        {
            CLog::Warning("Unable to define alarm because the component doesn't have the alarm time.");
            return wxInvalidDateTime;
        }
        wxDateTime alarm = base + wxTimeSpan::Seconds(offset);
        if (alarm > dismiss)
            return alarm;
        if (CLog::c_Mask & LOG_DEBUG)
        {
            CLog::Debug("Alarm time was not set because it is before the ack time.");
            CLog::DateTime(LOG_DEBUG, "Alarm", alarm, false);
            CLog::DateTime(LOG_DEBUG, "Ack", dismiss, false);
        }
        return wxInvalidDateTime;
    }
    if (!base.IsValid())
        return wxInvalidDateTime;
    // The occurrences of the series, counted from the time the offset counts
    // from (a task's due time).
    wxLongLong offsetMs = wxLongLong(static_cast<long long>(offset) * 1000);
    wxDateTime occurrence =
        FirstOccurrenceAfter(component, base, dismiss.GetValue() - offsetMs, base.GetValue(), false);
    if (!occurrence.IsValid())
        return wxInvalidDateTime;
    return occurrence + wxTimeSpan::Seconds(offset);
}

icalproperty* CCalendarManager::NewAlarmTrigger(int seconds, bool task)
{
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(seconds);
    icalproperty* property = icalproperty_new_trigger(trigger);
    if (task)
        icalproperty_add_parameter(property, icalparameter_new_related(ICAL_RELATED_END));
    return property;
}

icalproperty_status CCalendarManager::GetComponentStatus(CalendarComponent* component)
{
    if (!component || !component->m_Component)
        return static_cast<icalproperty_status>(0);
    icalcomponent* comp = component->m_Component;
    icalproperty* statusProp = icalcomponent_get_first_property(comp, ICAL_STATUS_PROPERTY);
    icalproperty_status status =
        statusProp ? icalproperty_get_status(statusProp) : static_cast<icalproperty_status>(0);
    if (statusProp && status != ICAL_STATUS_COMPLETED)
        return status;
    icalproperty* completed = icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY);
    if (!statusProp && !completed)
        return static_cast<icalproperty_status>(0);
    if (!CCalendarManager::HasRecurrence(comp))
        return ICAL_STATUS_COMPLETED;
    wxDateTime due = DueTime(component);
    if (!due.IsValid())
        return ICAL_STATUS_COMPLETED;
    icaltimezone* zone = CTimeConverter::FindTimeZone(component);
    wxDateTime done = CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(completed), zone);
    return done.IsValid() && done < due ? ICAL_STATUS_NEEDSACTION : ICAL_STATUS_COMPLETED;
}

void CCalendarManager::SetComponentStatus(icalcomponent* component, icalproperty_status status, int percent,
                                          const wxDateTime& time, icaltimezone* zone)
{
    if (!component)
        return;
    auto removeFirst = [component](icalproperty_kind kind)
    {
        icalproperty* prop = icalcomponent_get_first_property(component, kind);
        if (prop)
        {
            icalcomponent_remove_property(component, prop);
            icalproperty_free(prop);
        }
    };
    // COMPLETED is a UTC date-time: RFC 5545 allows no other form, whatever
    // the item's own zone.
    auto setCompleted = [component, &removeFirst](const wxDateTime& when)
    {
        while (icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY))
            removeFirst(ICAL_COMPLETED_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_completed(CTimeConverter::IcalTimeFromDateTime(
                                                  when, false, nullptr)));
    };
    // A one-off task that is not completed has no completion: other programs
    // read a COMPLETED date (or a progress of 100) as done, whatever STATUS
    // says. A recurring task keeps it: it tells which occurrences are done.
    const bool oneOff = !CCalendarManager::HasRecurrence(component);
    if (status != ICAL_STATUS_COMPLETED && oneOff)
    {
        while (icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY))
            removeFirst(ICAL_COMPLETED_PROPERTY);
        icalproperty* progress = icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY);
        if (progress && icalproperty_get_percentcomplete(progress) >= 100)
            removeFirst(ICAL_PERCENTCOMPLETE_PROPERTY);
    }
    if (status == ICAL_STATUS_NONE)
    {
        removeFirst(ICAL_STATUS_PROPERTY);
        removeFirst(ICAL_COMPLETED_PROPERTY);
        return;
    }
    icalcomponent_set_status(component, status);
    if (status == ICAL_STATUS_INPROCESS)
    {
        while (icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY))
            removeFirst(ICAL_PERCENTCOMPLETE_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_percentcomplete(percent));
        return;
    }
    if (status != ICAL_STATUS_COMPLETED)
        return;
    // Done is all done: a progress the task had becomes 100; none is added.
    if (icalproperty* progress = icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY))
        icalproperty_set_percentcomplete(progress, 100);
    if (oneOff)
    {
        setCompleted(time.IsValid() ? time : CClock::Now());
        return;
    }
    // Due times are read in the zone the caller gives (the calendars' zone).
    wxDateTime now = CClock::Now();
    if (!time.IsValid())
    {
        wxDateTime due = CalculateDueTime(component, zone);
        if (due.IsValid())
            setCompleted(due);
        return;
    }
    // Every occurrence up to now is completed: the task opens again with
    // its next occurrence from now on.
    wxDateTime previous, first;
    for (int pass = 0; pass < 100; pass++)
    {
        wxDateTime due = CalculateDueTime(component, zone);
        if (!due.IsValid())
            break;
        if (pass == 0)
            first = due;
        setCompleted(due);
        if (!(due < now))
            break;
        previous = due;
    }
    if (previous.IsValid())
        setCompleted(previous);
    else if (first.IsValid())
        setCompleted(first);
}

wxDateTime CCalendarManager::CalculateTaskStartTime(CalendarComponent* component, const wxDateTime&)
{
    wxDateTime start, due;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(component, start, due, allDay, false);
    if (!start.IsValid() || !due.IsValid())
        return start;
    wxDateTime dueNow = DueTime(component);
    if (!dueNow.IsValid())
        return start;
    return start + (dueNow - due);
}

bool CCalendarManager::HasSubTasks(const wxString& uid)
{
    for (CalendarComponent* task : m_Tasks)
    {
        if (CCalendarManager::PropertyText(task->m_Component, ICAL_RELATEDTO_PROPERTY) == uid)
            return true;
    }
    return false;
}

CComponentArray CCalendarManager::GetSubTasks(icalcomponent* component, bool recursive)
{
    CComponentArray result;
    // RELATED-TO read from files may form cycles: every task is taken once,
    // and the walk keeps its own stack.
    std::set<CalendarComponent*> seen;
    std::vector<std::pair<wxString, size_t>> stack;
    wxString root = CUtil::GetGUID(component);
    std::set<wxString> parents;
    parents.insert(root);
    stack.push_back(std::make_pair(root, size_t(0)));
    while (!stack.empty())
    {
        wxString parent = stack.back().first;
        size_t& next = stack.back().second;
        bool descended = false;
        while (next < m_Tasks.size())
        {
            CalendarComponent* task = m_Tasks[next++];
            if (seen.count(task) ||
                CCalendarManager::PropertyText(task->m_Component, ICAL_RELATEDTO_PROPERTY) != parent)
                continue;
            wxString uid = CUtil::GetGUID(task->m_Component);
            if (uid == root)
                continue;
            seen.insert(task);
            result.push_back(task);
            if (recursive && !parents.count(uid))
            {
                parents.insert(uid);
                stack.push_back(std::make_pair(uid, size_t(0)));
                descended = true;
                break;
            }
        }
        if (!descended)
            stack.pop_back();
    }
    return result;
}

wxArrayString CCalendarManager::GetSubTaskGuids(const wxString& uid, bool recursive)
{
    wxArrayString uids;
    icalcomponent* probe = icalcomponent_new_vtodo();
    icalcomponent_set_uid(probe, uid.utf8_str());
    for (CalendarComponent* task : GetSubTasks(probe, recursive))
        uids.Add(CUtil::GetGUID(task->m_Component));
    icalcomponent_free(probe);
    return uids;
}
