/*
 * Applies one set of field changes to many calendar items by changing copies and handing those to
 * the store. Apply first picks each item's target calendars on the calling thread, then
 * CreateNewComponent and ApplyFields build the copies, possibly on several threads, and finally
 * runs of copies with equal targets go to the store. When an item changes between event and task,
 * its copy has a new UID and the old item must survive until the copy is written: CReplacements
 * keeps such pairs, and OnWriteReport later deletes the old item or drops the copy.
 */
#include "BulkChange.h"

#include "AlarmRules.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "CoreServices.h"
#include "DialogComponent.h"
#include "Log.h"
#include "ParallelWork.h"
#include "ShellApplication.h"
#include "StoreServices.h"
#include "TaskFields.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/hashmap.h>
#include <wx/intl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <unordered_set>

namespace BulkChange
{
namespace
{
const char* const c_ShowInCalendar = "X-VANTORELLE-SHOWINCALENDAR";

const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// A date or date-time property of the kind, with the zone of its TZID.
icaltimetype TimeOf(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    return property ? CTimeConverter::GetPropertyTime(property) : icaltime_null_time();
}

// Writes a start or end as the libical time says: a DATE, a UTC time, or a
// clock time with the TZID of its zone. An end replaces DURATION.
void SetTime(icalcomponent* component, icalproperty_kind kind, icaltimetype time)
{
    CUtil::RemoveProperty(component, kind);
    if (kind != ICAL_DTSTART_PROPERTY)
        CUtil::RemoveProperty(component, ICAL_DURATION_PROPERTY);
    // The old property is already gone here, so passing a null time removes it.
    if (icaltime_is_null_time(time))
        return;
    icalproperty* property = icalproperty_new(kind);
    if (time.is_date)
        icalproperty_set_value(property, icalvalue_new_date(time));
    else
    {
        icalproperty_set_value(property, icalvalue_new_datetime(time));
        // A UTC time carries its zone in the value, and a floating one has no zone to name, so
        // neither gets a TZID.
        const char* tzid = icaltime_is_utc(time) ? nullptr : icaltime_get_tzid(time);
        if (tzid && *tzid)
            icalproperty_add_parameter(property, icalparameter_new_tzid(tzid));
    }
    icalcomponent_add_property(component, property);
}

// Properties one type has and the other must not (RFC 5545): they are left
// out of a copy of the other type.
bool BelongsOnlyTo(icalproperty_kind kind, bool task)
{
    // CreateNewComponent passes the source's type here, so COMPLETED and PERCENT-COMPLETE are
    // dropped from a task on its way to an event, and TRANSP the other way round. DTEND and DUE
    // are not listed because they are converted, not dropped.
    if (task)
        return kind == ICAL_COMPLETED_PROPERTY || kind == ICAL_PERCENTCOMPLETE_PROPERTY;
    return kind == ICAL_TRANSP_PROPERTY;
}

// A STATUS value the other type has no use for.
bool StatusFits(icalproperty* property, bool task)
{
    const icalproperty_status status = icalproperty_get_status(property);
    if (status == ICAL_STATUS_CANCELLED)
        return true;
    if (task)
        return status == ICAL_STATUS_NEEDSACTION || status == ICAL_STATUS_COMPLETED ||
               status == ICAL_STATUS_INPROCESS;
    return status == ICAL_STATUS_TENTATIVE || status == ICAL_STATUS_CONFIRMED;
}

// The start or end property `kind` of the copy in the form the request
// says: absolute (a local time in the zone), relative to `base`, or none.
void ApplyTime(icalcomponent* copy, icalproperty_kind kind, const TimeChange& change, icaltimetype base,
               icaltimezone* zone)
{
    switch (change.m_Mode)
    {
    case TIME_ABSOLUTE:
        // SetTime is not on this path, so DURATION is cleared here to keep it from standing beside
        // the new end.
        if (kind != ICAL_DTSTART_PROPERTY)
            CUtil::RemoveProperty(copy, ICAL_DURATION_PROPERTY);
        CUtil::SetProperty(copy, kind, &change.m_Absolute, change.m_DateOnly, zone);
        break;
    case TIME_RELATIVE:
        // Without a base there is nothing to count from, and the property stays as it is.
        if (!icaltime_is_null_time(base))
            SetTime(copy, kind, GetRelativeTime(base, change.m_Amount, change.m_Unit));
        break;
    case TIME_REMOVE:
        CUtil::RemoveProperty(copy, kind);
        break;
    }
}

wxString TextOf(icalcomponent* component)
{
    wxString text;
    CUtil::GetProperty(component, ICAL_SUMMARY_PROPERTY, text);
    return text.empty() ? CUtil::GetGUID(component) : text;
}

} // namespace

int RowRestriction(int row)
{
    // 0x800 is the bit on which AlarmRules::MaxAlarmCount gives no rows. Rows with no bit of their
    // own, such as ROW_END, return 0.
    switch (row)
    {
    case ROW_LOCATION:
        return 0x4000;
    case ROW_URL:
        return 0x8000;
    case ROW_SENSITIVITY:
        return 0x400000;
    case ROW_START:
        return 0x10000;
    case ROW_SHOW_IN_CALENDAR:
        return 0x200000;
    case ROW_PRIORITY:
        return 0x100000;
    case ROW_BUSY:
        return 0x20000;
    case ROW_DESCRIPTION:
        return 0x40000;
    case ROW_ALARMS:
        return 0x800;
    case ROW_CATEGORIES:
        return 0x1000;
    case ROW_RECURRENCE:
        return 0x100;
    default:
        return 0;
    }
}

icaltimetype GetRelativeTime(icaltimetype time, int amount, int unit)
{
    switch (unit)
    {
    case UNIT_MINUTES:
    case UNIT_HOURS:
    case UNIT_DAYS:
    {
        icaldurationtype duration = icaldurationtype_null_duration();
        // icaldurationtype has unsigned parts and a separate sign: -3 days is is_neg 1 with days
        // 3.
        const int size = amount < 0 ? -amount : amount;
        duration.is_neg = amount < 0 ? 1 : 0;
        if (unit == UNIT_MINUTES)
            duration.minutes = static_cast<unsigned>(size);
        else if (unit == UNIT_HOURS)
            duration.hours = static_cast<unsigned>(size);
        else
            duration.days = static_cast<unsigned>(size);
        return icaltime_add(time, duration);
    }
    case UNIT_MONTHS:
    {
        // Months counted from 0 so that the carry works below zero too.
        const long months = static_cast<long>(time.year) * 12 + (time.month - 1) + amount;
        // January 2024 minus one month: 2024 * 12 + 0 - 1 = 24287, which gives year 2023 and month
        // 11, stored as 12 for December.
        long year = months / 12;
        long month = months % 12;
        if (month < 0)
        {
            month += 12;
            year--;
        }
        time.year = static_cast<int>(year);
        time.month = static_cast<int>(month) + 1;
        break;
    }
    case UNIT_YEARS:
        time.year += amount;
        break;
    default:
        return time;
    }
    // Only the month and year cases get here. The day is cut to the new month's length, so 31
    // January 2023 plus one month is 28 February, and 29 February 2024 plus a year is 28 February
    // 2025.
    time.day = std::min(time.day, icaltime_days_in_month(time.month, time.year));
    return time;
}

// Puts the component to change in *copy and returns whether it replaces the source under a new
// UID. Without a change of type the copy comes from CloneForCalendar and the result is false.
// Otherwise the source's properties are taken over one by one; alarms and other subcomponents are
// not walked. The walk uses an iterator kept inside the source, so nothing in the loop may start
// another one on it.
bool CreateNewComponent(icalcomponent* source, const Request& request, icalcomponent** copy)
{
    const bool sourceTask = icalcomponent_isa(source) == ICAL_VTODO_COMPONENT;
    const bool changes = request.m_Rows[ROW_TYPE] && request.m_ToTask != sourceTask;
    if (!changes)
    {
        *copy = CCalendarManager::CloneForCalendar(source);
        return false;
    }
    const bool toTask = request.m_ToTask;
    icalcomponent* target = icalcomponent_new(toTask ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    for (icalproperty* property = icalcomponent_get_first_property(source, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(source, ICAL_ANY_PROPERTY))
    {
        const icalproperty_kind kind = icalproperty_isa(property);
        if (kind == ICAL_UID_PROPERTY)
        {
            // Old and new item exist side by side until the write is reported, so they need
            // different UIDs.
            icalcomponent_add_property(target, icalproperty_new_uid(CUtil::CreateGUID().utf8_str()));
            continue;
        }
        if (BelongsOnlyTo(kind, !toTask) || (kind == ICAL_STATUS_PROPERTY && !StatusFits(property, toTask)))
            continue;
        if ((kind == ICAL_DTEND_PROPERTY && toTask) || (kind == ICAL_DUE_PROPERTY && !toTask))
        {
            // The end becomes the due (and back) with its value and its
            // parameters: the zone stays the time's zone.
            icalproperty* moved = icalproperty_new(toTask ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
            icalproperty_set_value(moved, icalvalue_new_clone(icalproperty_get_value(property)));
            for (icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_ANY_PARAMETER);
                 parameter; parameter = icalproperty_get_next_parameter(property, ICAL_ANY_PARAMETER))
                icalproperty_add_parameter(moved, icalparameter_new_clone(parameter));
            icalcomponent_add_property(target, moved);
            continue;
        }
        icalcomponent_add_property(target, icalproperty_new_clone(property));
    }
    if (!toTask)
    {
        // An event needs a start, which a task may lack. The check comes after the copying, so a
        // valid DTSTART taken over from the task is kept; otherwise today's date is written.
        const icaltimetype start = TimeOf(target, ICAL_DTSTART_PROPERTY);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        {
            const wxDateTime today = CClock::Today();
            CUtil::SetProperty(target, ICAL_DTSTART_PROPERTY, &today, true, nullptr);
        }
    }
    *copy = target;
    return true;
}

size_t AlarmLimit(const std::vector<int>& calendarFlags)
{
    // Each calendar is asked alone, as if it were the first, because one copy goes to all of them.
    // Flags {0x400, 0} give min(5, 1) = 1, where MaxAlarmCount on the whole list gives 5. An empty
    // list leaves 5.
    size_t limit = 5;
    for (int flags : calendarFlags)
        limit = std::min(limit, static_cast<size_t>(AlarmRules::MaxAlarmCount({flags})));
    return limit;
}

// Writes the rows switched on in m_Rows into the copy. The order matters: the switch between
// all-day and timed comes before the start and end, which shift the converted times, and the
// recurrence comes after them because its UNTIL follows the final DTSTART. The task flag is taken
// from the copy, so a change of type made by CreateNewComponent is already in effect.
void ApplyFields(icalcomponent* copy, const Request& request, icaltimezone* zone, size_t maxAlarms)
{
    const bool* rows = request.m_Rows;
    const bool task = icalcomponent_isa(copy) == ICAL_VTODO_COMPONENT;
    const struct
    {
        int m_Row;
        icalproperty_kind m_Kind;
        const wxString& m_Text;
    } texts[] = {
        {ROW_SUMMARY, ICAL_SUMMARY_PROPERTY, request.m_Summary},
        {ROW_LOCATION, ICAL_LOCATION_PROPERTY, request.m_Location},
        {ROW_URL, ICAL_URL_PROPERTY, request.m_Url},
    };
    for (const auto& text : texts)
        if (rows[text.m_Row])
            CUtil::SetProperty(copy, text.m_Kind, text.m_Text);

    if (rows[ROW_SENSITIVITY])
    {
        CUtil::RemoveProperty(copy, ICAL_CLASS_PROPERTY);
        if (request.m_Sensitivity == 1)
            icalcomponent_add_property(copy, icalproperty_new_class(ICAL_CLASS_PRIVATE));
        else if (request.m_Sensitivity >= 2)
            icalcomponent_add_property(copy, icalproperty_new_class(ICAL_CLASS_PUBLIC));
    }

    if (rows[ROW_TIME_TYPE])
    {
        icaltimetype start = TimeOf(copy, ICAL_DTSTART_PROPERTY);
        icaltimetype end = task ? icaltime_null_time() : CTimeConverter::GetEndProperty(copy, ICAL_DTEND_PROPERTY);
        for (icaltimetype* time : {&start, &end})
        {
            // A missing start or end stays missing instead of becoming a zero date.
            if (icaltime_is_null_time(*time))
                continue;
            // Going to all-day drops the clock part; going back leaves midnight, since a DATE has
            // no hours to restore.
            time->is_date = request.m_AllDay ? 1 : 0;
            if (request.m_AllDay)
                time->hour = time->minute = time->second = 0;
        }
        if (!icaltime_is_null_time(start))
            SetTime(copy, ICAL_DTSTART_PROPERTY, start);
        if (!icaltime_is_null_time(end))
            SetTime(copy, ICAL_DTEND_PROPERTY, end);
    }

    // Read after the all-day switch and before the start is moved: a relative end with no end to
    // count from uses this start, so the two shifts do not add up. With a start on 1 May and no
    // due time, start +1 day and end +3 days give 2 May and 4 May, not 5 May.
    const icaltimetype savedStart = TimeOf(copy, ICAL_DTSTART_PROPERTY);
    const icalproperty_kind endKind = task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY;
    if (rows[ROW_START])
    {
        // An item without a start counts from its end: a task due on 10 May with a start of -2
        // days gets 8 May.
        icaltimetype base = savedStart;
        if (icaltime_is_null_time(base))
            base = TimeOf(copy, endKind);
        ApplyTime(copy, ICAL_DTSTART_PROPERTY, request.m_Start, base, zone);
    }
    if (rows[ROW_END])
    {
        icaltimetype base = CTimeConverter::GetEndProperty(copy, endKind);
        if (icaltime_is_null_time(base))
            base = savedStart;
        ApplyTime(copy, endKind, request.m_End, base, zone);
    }

    if (rows[ROW_SHOW_IN_CALENDAR])
    {
        CUtil::RemoveXProperty(copy, c_ShowInCalendar);
        if (request.m_ShowInCalendar)
            CUtil::SetXProperty(copy, c_ShowInCalendar, "1");
    }
    if (rows[ROW_PRIORITY])
    {
        const int priority = TaskFields::PriorityOfEntry(request.m_Priority);
        CUtil::SetProperty(copy, ICAL_PRIORITY_PROPERTY, &priority);
    }
    if (rows[ROW_STATUS])
        TaskFields::SetStatus(copy, request.m_Status, request.m_Percent, zone);
    if (rows[ROW_BUSY])
    {
        const icalproperty_transp transparency = request.m_Busy ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT;
        if (icalproperty* property = icalcomponent_get_first_property(copy, ICAL_TRANSP_PROPERTY))
            icalproperty_set_transp(property, transparency);
        else
            icalcomponent_add_property(copy, icalproperty_new_transp(transparency));
    }
    if (rows[ROW_DESCRIPTION])
        CUtil::SetProperty(copy, ICAL_DESCRIPTION_PROPERTY, request.m_Description);
    if (rows[ROW_ALARMS])
    {
        // Asks for the first alarm again on each pass, so no iterator has to outlive the component
        // it stands on. Removing hands ownership back, hence the free. With the row on and no
        // alarms in the request, the copy ends up with none.
        for (icalcomponent* alarm = icalcomponent_get_first_component(copy, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_first_component(copy, ICAL_VALARM_COMPONENT))
        {
            icalcomponent_remove_component(copy, alarm);
            icalcomponent_free(alarm);
        }
        const size_t count = std::min(maxAlarms, request.m_Alarms.size());
        for (size_t i = 0; i < count; i++)
        {
            const Request::Alarm& alarm = request.m_Alarms[i];
            icalcomponent_add_component(copy, AlarmRules::NewAlarm(alarm.m_Amount, alarm.m_Unit, alarm.m_Type,
                                                                   alarm.m_Sound, alarm.m_Silent,
                                                                   request.m_AlarmsWithin28Days, task));
        }
    }
    if (rows[ROW_CATEGORIES])
        CUtil::SetProperty(copy, ICAL_CATEGORIES_PROPERTY, request.m_Categories);
    if (rows[ROW_RECURRENCE])
    {
        // Exceptions belong to the occurrences of the old rule, so they go with it. With m_Repeat
        // off, this removal is the whole change.
        CUtil::RemoveProperty(copy, ICAL_RRULE_PROPERTY);
        CUtil::RemoveProperty(copy, ICAL_EXDATE_PROPERTY);
        // The frequency indexes the four-entry table, so a value outside 0 to 3 adds no rule.
        if (request.m_Repeat && request.m_Frequency >= 0 && request.m_Frequency < 4)
        {
            static const icalrecurrencetype_frequency frequencies[] = {
                ICAL_DAILY_RECURRENCE, ICAL_WEEKLY_RECURRENCE, ICAL_MONTHLY_RECURRENCE, ICAL_YEARLY_RECURRENCE};
            icalrecurrencetype rule;
            icalrecurrencetype_clear(&rule);
            rule.freq = frequencies[request.m_Frequency];
            // rule.interval is a short: 0 becomes 1, and 40000 becomes 32767 instead of wrapping.
            rule.interval = static_cast<short>(std::max(1, std::min(request.m_Interval, 32767)));
            // COUNT and UNTIL exclude each other in a rule, so at most one is set; with neither
            // the rule has no end.
            if (request.m_RepeatEnd == 1)
                rule.count = std::max(1, request.m_Count);
            else if (request.m_RepeatEnd == 2 && request.m_Until.IsValid())
            {
                // UNTIL takes the value type of DTSTART: a DATE, or the end
                // of the chosen day as a UTC time.
                const icaltimetype start = TimeOf(copy, ICAL_DTSTART_PROPERTY);
                if (icaltime_is_null_time(start) || start.is_date)
                    rule.until = CTimeConverter::IcalTimeFromDateTime(request.m_Until, true, nullptr);
                else
                {
                    wxDateTime last = request.m_Until;
                    last.SetHour(23).SetMinute(59).SetSecond(59).SetMillisecond(0);
                    rule.until = CTimeConverter::IcalTimeFromDateTime(last, false, nullptr);
                }
            }
            icalcomponent_add_property(copy, icalproperty_new_rrule(rule));
        }
    }
}

// m_Changed counts the copies handed to the store, not those known to be written. Items without a
// target calendar go to m_Unchanged, and null items are skipped.
Result Apply(CCalendarManager* store, const std::vector<CalendarComponent*>& items, const Request& request)
{
    Result result;
    if (!store)
        return result;
    const wxDateTime now = CClock::Now();
    // The items whose calendars can take the change, with where the copy
    // goes: found here, on this thread, in the items' order.
    struct Job
    {
        CalendarComponent* item = nullptr;
        icaltimezone* zone = nullptr;
        CHandlerArray targets;
        wxArrayString targetNames;
        // Calendars from which the old item is deleted once its copy is written; filled only when
        // the type row is on.
        wxArrayString oldCalendars;
        icalcomponent* copy = nullptr;
        bool replaced = false;
        // The alarms all of the target calendars take.
        size_t maxAlarms = 5;
    };
    // Only a change of type replaces items: the names of the calendars are
    // kept for those.
    const bool replacing = request.m_Rows[ROW_TYPE];
    std::vector<Job> jobs;
    jobs.reserve(items.size());
    for (CalendarComponent* item : items)
    {
        if (!item || !item->m_Component)
            continue;
        const bool fromTask = icalcomponent_isa(item->m_Component) == ICAL_VTODO_COMPONENT;
        const bool toTask = replacing ? request.m_ToTask : fromTask;
        jobs.emplace_back();
        Job& job = jobs.back();
        job.item = item;
        job.zone = CTimeConverter::FindTimeZone(item);
        std::vector<int> targetFlags;
        for (CCalendarHandler* handler : item->m_Calendars)
        {
            if (!handler || !handler->m_Enabled || handler->RefusesWrites())
                continue;
            // The flags are asked for the type the item will have. When an event becomes a task, a
            // calendar whose 0x2 bit is set for events but not for tasks lands only in
            // oldCalendars: it loses the item and gets no copy, as long as another calendar takes
            // the copy.
            if (CUtil::GetHandlerFlags(handler, toTask) & 0x2)
            {
                job.targets.push_back(handler);
                targetFlags.push_back(CUtil::GetHandlerFlags(handler, toTask));
                if (replacing)
                    job.targetNames.Add(handler->m_Name);
            }
            if (replacing && (CUtil::GetHandlerFlags(handler, fromTask) & 0x2))
                job.oldCalendars.Add(handler->m_Name);
        }
        job.maxAlarms = AlarmLimit(targetFlags);
        // Without a target the job is dropped before any copy is made, so the item stays as it is.
        if (job.targets.empty())
        {
            CLog::Warning("Unable to change the fields since no handler is writable.");
            result.m_Unchanged.Add(TextOf(item->m_Component));
            jobs.pop_back();
        }
    }

    // The copies are made and changed on several threads, each with a
    // request of its own: a string converted for libical keeps the
    // conversion in itself. Copying an item reads it with the library's
    // iterators: an item listed twice, and a change of type, which makes new
    // UIDs and may read the day, are done on this thread alone.
    std::unordered_set<const CalendarComponent*> distinct;
    for (const Job& job : jobs)
        distinct.insert(job.item);
    const bool alone = replacing || distinct.size() != jobs.size();
    // Hands out job indexes: next++ gives each index to one thread, so a job is written by a
    // single thread, and jobs is not resized while they run.
    std::atomic<size_t> next{0};
    auto makeCopies = [&](const Request& own)
    {
        for (size_t i = next++; i < jobs.size(); i = next++)
        {
            Job& job = jobs[i];
            job.replaced = CreateNewComponent(job.item->m_Component, own, &job.copy);
            if (!job.copy)
                continue;
            ApplyFields(job.copy, own, job.zone, job.maxAlarms);
            CUtil::SetProperty(job.copy, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
        }
    };
    RunOnThreads(alone ? 1 : ThreadsFor(jobs.size(), 128),
                 [&](unsigned thread)
                 {
                     if (thread == 0)
                         makeCopies(request);
                     else
                     {
                         const Request own = request;
                         makeCopies(own);
                     }
                 });

    // New alarms fire: the items' dismissals and snoozes go (the alarm
    // state is the main thread's).
    if (request.m_Rows[ROW_ALARMS])
        for (const Job& job : jobs)
            if (job.copy)
                CDialogComponent::ResetAlarmAcknowledgement(job.copy, job.zone);

    // Handed to the store in the items' order, those that go to the same
    // calendars together.
    std::vector<icalcomponent*> copies;
    // Only neighbours are joined, to keep the order: jobs for calendars A, A, B, A make three
    // calls with 2, 1 and 1 copies. The inner loop takes at least the job at begin, whose targets
    // equal themselves, so the outer loop moves on.
    for (size_t begin = 0; begin < jobs.size();)
    {
        size_t end = begin;
        copies.clear();
        for (; end < jobs.size() && jobs[end].targets == jobs[begin].targets; end++)
        {
            Job& job = jobs[end];
            if (!job.copy)
                continue;
            copies.push_back(job.copy);
            result.m_Changed++;
            if (!job.replaced)
                continue;
            // Registered before AddComponents below, so that a write report finds the pair in
            // m_Pending however early it comes. m_Wait is started first because Add stores its own
            // copy.
            Replacement replacement;
            replacement.m_NewUid = CUtil::GetGUID(job.copy);
            replacement.m_OldUid = CUtil::GetGUID(job.item->m_Component);
            replacement.m_Text = TextOf(job.item->m_Component);
            replacement.m_OldCalendars = job.oldCalendars;
            replacement.m_Wait.Start(job.targetNames, replacement.m_NewUid);
            CReplacements::Get().Add(replacement);
        }
        if (!copies.empty())
            store->AddComponents(copies, jobs[begin].targets,
                                 CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
        begin = end;
    }
    return result;
}

// Items are looked up again from their references; those no longer found are counted in m_Gone,
// and the rest go through the other Apply.
Result Apply(CCalendarManager* store, const std::vector<CItemReference>& items, const Request& request)
{
    size_t gone = 0;
    const std::vector<CalendarComponent*> found = CItemReference::FindAll(store, items, gone);
    if (gone)
        CLog::WarningArgs(L"%i items of a bulk change were changed or removed by another program and were left out.",
                          static_cast<int>(gone));
    Result result = Apply(store, found, request);
    result.m_Gone = gone;
    return result;
}

// ---- replacements ----

CReplacements& CReplacements::Get()
{
    static CReplacements replacements;
    return replacements;
}

void CReplacements::Add(Replacement replacement)
{
    AddWriteReportListener(this);
    m_Pending.push_back(std::move(replacement));
}

// Settles waiting replacements from one write report. Each is asked through its m_Wait: those not
// concerned or not finished move to a new list, those fully written give up their old item, and
// the others lose their new copy and are listed as failed. Deletions of old items are collected
// and done after the loop.
void CReplacements::OnWriteReport(bool success, const wxString& calendar, const wxArrayString& uids,
                                  const wxString& reason)
{
    if (m_Pending.empty())
        return;
    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    bool changed = false;
    // The old items whose new copies were written, with their calendars:
    // each calendar is asked once to remove all of them.
    std::vector<std::pair<wxString, CCalendarHandler*>> written;
    // The report's items are looked up once for all the waiting ones: a
    // waiting item the report names is then told of it as of a report that
    // names no items.
    const std::unordered_set<wxString, wxStringHash, wxStringEqual> named(uids.begin(), uids.end());
    const wxArrayString unnamed;
    std::vector<Replacement> waiting;
    waiting.reserve(m_Pending.size());
    for (Replacement& replacement : m_Pending)
    {
        const EditorRules::CWriteWait::eOutcome outcome =
            uids.empty() || named.count(replacement.m_NewUid)
                ? replacement.m_Wait.Report(success, calendar, unnamed, reason)
                : EditorRules::CWriteWait::NOT_MINE;
        if (outcome == EditorRules::CWriteWait::NOT_MINE || outcome == EditorRules::CWriteWait::STILL_WAITING)
        {
            waiting.push_back(std::move(replacement));
            continue;
        }
        if (store && outcome == EditorRules::CWriteWait::ALL_WRITTEN)
        {
            // The new copy is in its files: the old one may go.
            for (const wxString& name : replacement.m_OldCalendars)
                if (CCalendarHandler* handler = store->FindHandler(name))
                    written.push_back(std::make_pair(replacement.m_OldUid, handler));
        }
        else if (store)
        {
            // The old item stays; the copy no calendar kept leaves the
            // store without another write.
            CLog::WarningArgs(L"The item \"%s\" was not changed: %s", W(replacement.m_Text), W(reason));
            store->DeleteComponent(replacement.m_NewUid, nullptr, true, true);
            m_Failed.Add(replacement.m_Text);
        }
        changed = true;
    }
    // Swapped before the deletion below, so that a report raised during it would find only the
    // unfinished replacements and not settle one twice.
    m_Pending.swap(waiting);
    if (store && !written.empty())
        store->DeleteFromCalendars(written);
    if (!changed)
        return;
    if (application)
        application->RedrawAll(false, false);
    if (IStoreServices* services = GetStoreServices())
        services->NotifyManager();
    // Failures gather in m_Failed over several reports and are shown once, when nothing is waiting
    // any more.
    if (m_Pending.empty() && !m_Failed.empty())
    {
        const wxString list = CUtil::ListForUser(m_Failed);
        // Cleared before the warning opens, so a report that comes meanwhile cannot list the same
        // items again.
        m_Failed.clear();
        if (ICoreServices* services = GetCoreServices())
            services->ShowWarning(nullptr, _("Some items were not changed"),
                                  _("The calendar could not store the changed copies of these items, so they were "
                                    "left as they were:") +
                                      "\n\n" + list);
    }
}
} // namespace BulkChange
