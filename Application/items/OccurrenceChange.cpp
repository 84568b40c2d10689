/*
 * Writes new times into iCalendar components and splits single occurrences out of a series.
 * MoveItem drives the work: it checks that writing is allowed, changes clones of the component,
 * hands them to the store and reads from the flush whether to keep or undo the change. SetTimes
 * and AddExceptionDate build their properties through NewTimeProperty, which asks TimeLike to
 * express a local time in the form of an existing property.
 */
#include "OccurrenceChange.h"

#include "CalendarManager.h"
#include "CoreServices.h"
#include "Log.h"
#include "PluginManager.h"
#include "Clock.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

namespace
{
// The properties by which online calendars recognise their copy of an item:
// a detached occurrence is a new item to them.
const char* const c_SyncProperties[] = {
    "X-VANTORELLE-GOOGLE-EDIT", "X-VANTORELLE-CALDAV-HREF", "X-VANTORELLE-CALDAV-ETAG",
    "X-VANTORELLE-CALDAV-SERVER", "X-VANTORELLE-RTM-TASK-ID",
};

// Null for a null property as well as for one without a TZID. The text belongs to the parameter,
// so it must not be used after the property is freed.
const char* TzidOf(icalproperty* prop)
{
    icalparameter* tzid = prop ? icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? icalparameter_get_tzid(tzid) : nullptr;
}
} // namespace

// The edits go to the clone, and a failed clone gives null. The copy still has the times of the
// series' DTSTART until SetTimes writes those of the occurrence, and its stamps are old until
// Touch is called.
icalcomponent* COccurrenceChange::DetachOccurrence(icalcomponent* series)
{
    icalcomponent* copy = CCalendarManager::CloneForCalendar(series);
    if (!copy)
        return nullptr;
    CUtil::SetProperty(copy, ICAL_UID_PROPERTY, CUtil::CreateGUID());
    for (const char* name : c_SyncProperties)
        CUtil::RemoveXProperty(copy, name);
    CUtil::RemoveProperty(copy, ICAL_RRULE_PROPERTY);
    CUtil::RemoveProperty(copy, ICAL_RDATE_PROPERTY);
    CUtil::RemoveProperty(copy, ICAL_EXDATE_PROPERTY);
    return copy;
}

// CopyUnder does the cloning, the UID and the stamps. RECURRENCE-ID is removed only here, because
// an override copied along with its series still needs it.
icalcomponent* COccurrenceChange::NewItemFrom(icalcomponent* item)
{
    icalcomponent* copy = CopyUnder(item, CUtil::CreateGUID());
    // An occurrence of another series stands on its own as a copy.
    if (copy)
        CUtil::RemoveProperty(copy, ICAL_RECURRENCEID_PROPERTY);
    return copy;
}

icalcomponent* COccurrenceChange::CopyUnder(icalcomponent* item, const wxString& uid)
{
    icalcomponent* copy = CCalendarManager::CloneForCalendar(item);
    if (!copy)
        return nullptr;
    CUtil::SetProperty(copy, ICAL_UID_PROPERTY, uid);
    for (const char* name : c_SyncProperties)
        CUtil::RemoveXProperty(copy, name);
    // The clock is read once, so that the stamps written below agree with each other.
    const wxDateTime now = CClock::Now();
    CUtil::SetProperty(copy, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
    CUtil::SetProperty(copy, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    if (icalcomponent_get_first_property(copy, ICAL_CREATED_PROPERTY))
        CUtil::SetProperty(copy, ICAL_CREATED_PROPERTY, &now, false, nullptr);
    return copy;
}

// The instant stays the same and only its notation follows the reference. With a local clock at
// UTC+2, 15:00 becomes 13:00 for a UTC reference, 09:00 for one in a zone at UTC-4, and stays
// 15:00 for a floating one.
icaltimetype COccurrenceChange::TimeLike(icalproperty* reference, const wxDateTime& local, bool allDay)
{
    if (allDay)
        return CTimeConverter::IcalTimeFromDateTime(local, true, nullptr);
    // Without a zone the converter gives UTC.
    const icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(local, false, nullptr);
    if (!reference)
        return utc;
    const char* tzid = TzidOf(reference);
    if (tzid)
    {
        // The instant as the clock of the event's own zone shows it; a zone
        // nobody knows keeps the instant in UTC.
        icaltimezone* zone = CTimeConverter::FindTimeZone(wxString::FromUTF8(tzid), false);
        if (!zone)
            return utc;
        icaltimetype clock = icaltime_convert_to_zone(utc, zone);
        // NewTimeProperty adds a TZID only to a time that carries a zone, so the zone has to be
        // set on the result.
        clock.zone = zone;
        return clock;
    }
    // A reference without a TZID is either in UTC or floating, and only its value tells which.
    if (icaltime_is_utc(CTimeConverter::GetPropertyTime(reference)))
        return utc;
    // Floating: the local clock time, without a zone.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    CTimeConverter::GetLocalFields(local, year, month, day, hour, minute, second);
    return CTimeConverter::IcalTimeFromFields(year, month, day, hour, minute, second, nullptr);
}

icalproperty* COccurrenceChange::NewTimeProperty(icalproperty_kind kind, icalproperty* reference,
                                                 const wxDateTime& local, bool allDay)
{
    const icaltimetype time = TimeLike(reference, local, allDay);
    icalproperty* prop = icalproperty_new(kind);
    if (!prop)
        return nullptr;
    icalproperty_set_value(prop, allDay ? icalvalue_new_date(time) : icalvalue_new_datetime(time));
    // iCalendar forbids a TZID on DATE values and on UTC times. When TimeLike did not find the
    // reference's zone it returned UTC, and the test below then leaves the TZID off.
    const char* tzid = allDay ? nullptr : TzidOf(reference);
    if (tzid && !icaltime_is_utc(time) && time.zone)
        icalproperty_add_parameter(prop, icalparameter_new_tzid(tzid));
    return prop;
}

void COccurrenceChange::AddExceptionDate(icalcomponent* series, const wxDateTime& occurrenceStart)
{
    if (!series || !occurrenceStart.IsValid())
        return;
    icalproperty* start = icalcomponent_get_first_property(series, ICAL_DTSTART_PROPERTY);
    // The exclusion takes the value type of DTSTART: a DATE for an all-day series, a date with a
    // time otherwise. An EXDATE of the other type would not match the occurrence. A series without
    // DTSTART gets a UTC time.
    const bool date = start && CTimeConverter::GetPropertyTime(start).is_date;
    icalproperty* exdate = NewTimeProperty(ICAL_EXDATE_PROPERTY, start, occurrenceStart, date);
    if (exdate)
        icalcomponent_add_property(series, exdate);
}

void COccurrenceChange::SetTimes(icalcomponent* comp, const wxDateTime& start, const wxDateTime& end, bool allDay)
{
    if (!comp)
        return;
    const bool task = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
    const icalproperty_kind endKind = task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY;
    // The reference is read before anything is replaced: DTSTART, or for a
    // task without one its DUE.
    icalproperty* reference = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
    if (!reference && task)
        reference = icalcomponent_get_first_property(comp, ICAL_DUE_PROPERTY);
    icalproperty* newStart = NewTimeProperty(ICAL_DTSTART_PROPERTY, reference, start, allDay);
    // An invalid end gives no new property, yet the old end is removed below, so the item is then
    // left without one.
    icalproperty* newEnd = end.IsValid() ? NewTimeProperty(endKind, reference, end, allDay) : nullptr;
    CUtil::RemoveProperty(comp, ICAL_DTSTART_PROPERTY);
    CUtil::RemoveProperty(comp, endKind);
    // iCalendar allows either an explicit end or a DURATION, not both, so the old length must not
    // stay beside the new end.
    CUtil::RemoveProperty(comp, ICAL_DURATION_PROPERTY);
    if (newStart)
        icalcomponent_add_property(comp, newStart);
    if (newEnd)
        icalcomponent_add_property(comp, newEnd);
}

void COccurrenceChange::Touch(icalcomponent* comp)
{
    // Without a zone the time is written in UTC.
    const wxDateTime now = CClock::Now();
    CUtil::SetProperty(comp, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
}

bool COccurrenceChange::MoveItem(CCalendarManager* store, CalendarComponent* component, const wxDateTime& occurrence,
                                 const wxDateTime& newStart, const wxDateTime& newEnd, bool writeAllDay)
{
    if (!store || !component || !component->m_Component)
        return false;
    icalcomponent* comp = component->m_Component;
    // Read-only items and calendars are never written; the box goes back.
    // An occurrence of a series with overrides, or an override, moves as
    // its calendar holds it: the series gets an exclusion, an override its
    // new times.
    if (CCalendarManager::IsReadOnlyInCalendar(comp))
    {
        CUtil::IsReadOnly(comp, nullptr, false);
        return false;
    }
    ICoreServices* core = GetCoreServices();
    // The item itself may be writable while its calendars are not, so their flags are tested
    // separately. Without core services the move is still refused, just without a message.
    if (!(CUtil::GetHandlerFlags(component) & CAPABILITY_WRITE))
    {
        if (core)
            core->ShowMessage(nullptr, wxOK | wxICON_INFORMATION,
                              wxString(_("Unable to move the item.")) + "\n" +
                                  _("The item is read only and cannot be moved."));
        return false;
    }

    // The store replaces the component below: nothing is read from it after.
    const wxString uid = CUtil::GetGUID(comp);
    // Two clones are made before anything changes: one receives the new times or the exclusion,
    // the other keeps the old state for the way back.
    icalcomponent* original = CCalendarManager::CloneForCalendar(comp);
    icalcomponent* series = CCalendarManager::CloneForCalendar(comp);
    const CHandlerArray calendars = component->m_Calendars;
    wxString detachedUid;
    if (CCalendarManager::HasRecurrence(series))
    {
        icalcomponent* detached = COccurrenceChange::DetachOccurrence(series);
        COccurrenceChange::SetTimes(detached, newStart, newEnd, writeAllDay);
        COccurrenceChange::Touch(detached);
        // The new UID is noted before the copy goes to the store, because undoing the move has to
        // name that copy again.
        detachedUid = CUtil::GetGUID(detached);
        store->AddComponent(detached, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
        COccurrenceChange::AddExceptionDate(series, occurrence);
    }
    else
        COccurrenceChange::SetTimes(series, newStart, newEnd, writeAllDay);
    COccurrenceChange::Touch(series);
    store->AddComponent(series, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    // One flush covers both the detached occurrence and the series, so a single answer decides
    // whether the move stands.
    store->FlushComponents(written);
    if (written)
    {
        icalcomponent_free(original);
        return true;
    }

    // A calendar refused the write: the store goes back to what it held.
    CLog::WarningArgs(L"The calendar refused the moved item %s.", uid.wc_str());
    store->AddComponent(original, calendars, CCalendarManager::ADD_OVERWRITE);
    // The UID is filled in only for a series. A single item has no detached copy to take back and
    // skips this.
    if (!detachedUid.empty())
    {
        icalcomponent* gone = icalcomponent_new_clone(original);
        CUtil::SetProperty(gone, ICAL_UID_PROPERTY, detachedUid);
        store->AddComponent(gone, calendars,
                            CCalendarManager::ADD_DELETE | CCalendarManager::ADD_DELETE_WITHOUT_REMOVE);
    }
    bool restored = true;
    store->FlushComponents(restored);
    if (core)
        core->ShowMessage(nullptr, wxOK | wxICON_INFORMATION,
                          wxString(_("Unable to move the item.")) + "\n" + _("The calendar refused the change."));
    return false;
}
