#pragma once

#include <wx/datetime.h>

#include <libical/ical.h>

class CCalendarManager;
struct CalendarComponent;

// How the program writes new times into an item, or takes one occurrence
// of a series out on its own, so that what it writes is valid iCalendar
// and keeps what the user did not change: times keep DTSTART's value type
// and zone (a date stays a date, a TZID stays, UTC stays UTC, floating
// stays floating), DTEND or DUE replaces DURATION, an EXDATE names the
// occurrence's own start, LAST-MODIFIED is UTC.
class COccurrenceChange
{
public:
    COccurrenceChange() = delete;

    // A copy of the series as its calendar knows it, for one occurrence on
    // its own: a new UID, no RRULE, RDATE or EXDATE, none of the online
    // calendars' synchronisation properties. The caller owns it.
    static icalcomponent* DetachOccurrence(icalcomponent* series);
    // The whole item as a new one: a new UID and new stamps (DTSTAMP,
    // LAST-MODIFIED, CREATED where it had one), neither RECURRENCE-ID nor
    // the online calendars' synchronisation properties; rule, exceptions,
    // alarms, participants and other programs' properties stay. The caller
    // owns it.
    static icalcomponent* NewItemFrom(icalcomponent* item);
    // The same under the UID given, RECURRENCE-ID kept: an overridden
    // occurrence of a series for the copy of the series. The caller owns it.
    static icalcomponent* CopyUnder(icalcomponent* item, const wxString& uid);
    // Adds to the series an EXDATE for the occurrence that starts at the
    // local time given.
    static void AddExceptionDate(icalcomponent* series, const wxDateTime& occurrenceStart);
    // DTSTART and DTEND (DUE for a task) from local times; DURATION goes.
    static void SetTimes(icalcomponent* comp, const wxDateTime& start, const wxDateTime& end, bool allDay);
    // LAST-MODIFIED becomes now, in UTC.
    static void Touch(icalcomponent* comp);
    // A local time written like the reference property's time: a DATE when
    // allDay, else in its zone, as UTC, or floating. Without a reference,
    // UTC.
    static icaltimetype TimeLike(icalproperty* reference, const wxDateTime& local, bool allDay);
    // A new property of the kind holding the time written like the
    // reference, with the reference's TZID. The caller owns it.
    static icalproperty* NewTimeProperty(icalproperty_kind kind, icalproperty* reference, const wxDateTime& local,
                                         bool allDay);

    // Writes an item's new range into its calendars: for a series, a copy
    // of the occurrence that starts at `occurrence` (detached as above)
    // gets the range and the series an EXDATE; otherwise the item itself
    // gets it. Read-only items and calendars are not written; when a
    // calendar refuses the write the store goes back to what it held and
    // the user is told. True when the write went through.
    static bool MoveItem(CCalendarManager* store, CalendarComponent* component, const wxDateTime& occurrence,
                         const wxDateTime& newStart, const wxDateTime& newEnd, bool writeAllDay);
};
