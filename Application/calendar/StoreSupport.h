#pragma once

// Time and property helpers of the component store, kept in one place until
// the shared time-zone converter and iCalendar property access take them
// over.

#include "CalendarComponent.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <libical/ical.h>

namespace StoreTime
{
// The zone named by the TimeZone setting of the item's first calendar that
// has one, or null.
icaltimezone* FindTimeZone(const CalendarComponent* component);
icaltimezone* FindTimeZone(const CHandlerArray& calendars);
// The time of a date or date-time property with the zone of its TZID
// resolved. libical leaves the zone out for RECURRENCE-ID and EXDATE
// although it sets it for DTSTART: every TZID-bearing time is read here.
icaltimetype GetPropertyTime(icalproperty* prop);
// A libical time as a local date-time; DATE values are local midnight;
// with a zone, shown as that zone's clock time.
wxDateTime DateTimeFromIcalTime(const icaltimetype& time, const icaltimezone* zone);
// A local date-time as a libical time: a DATE, the clock time in the zone,
// or UTC.
icaltimetype IcalTimeFromDateTime(const wxDateTime& time, bool allDay, const icaltimezone* zone);
wxDateTime GetStartTime(icalcomponent* comp, const icaltimezone* zone, bool& allDay);
// DTEND (or DTSTART plus DURATION) for events, DUE for tasks.
wxDateTime GetEndTime(icalcomponent* comp, const icaltimezone* zone, bool& allDay);
// An event without start takes its end and one without end its start (plus
// a day when it is all-day).
bool GetStartAndEndTimes(const CalendarComponent* component, wxDateTime& start, wxDateTime& end,
                         bool& allDay);
} // namespace StoreTime

namespace StoreProperty
{
// Marks what the store adds to a component in memory only (the exclusions
// and read-only marks of recurrence exceptions); clones for the calendars
// leave such properties out.
extern const char* const c_StoreMark;
// On the UID of a recurrence exception: the UID it has in its calendar.
extern const char* const c_OriginalUid;
icalparameter* FindXParameter(icalproperty* prop, const char* name);
void Mark(icalproperty* prop);
// UTF-8, else the local encoding; empty for null.
wxString ConvertString(const char* text);
wxString GetGUID(icalcomponent* comp);
// The first property of the kind as text; empty when there is none.
wxString GetText(icalcomponent* comp, icalproperty_kind kind);
// The text of every property of the kind, empty ones skipped.
void GetAllTexts(icalcomponent* comp, icalproperty_kind kind, wxArrayString& texts);
// X- properties by their exact name.
icalproperty* GetFirstXProperty(icalcomponent* comp, const wxString& name);
wxString GetXProperty(icalcomponent* comp, const wxString& name);
// Replaces every property of that name.
void SetXProperty(icalcomponent* comp, const wxString& name, const wxString& value);
bool IsReadOnly(icalcomponent* comp);
// True when the item has an RRULE with a value.
bool HasRule(icalcomponent* comp);
// SUMMARY on one line.
wxString GetBriefText(icalcomponent* comp);
// Moves DTSTART and DTEND or DUE by minutes.
void AddTimeOffset(icalcomponent* comp, int minutes);
// Equal to one entry, ignoring case.
bool FindFromList(const wxArrayString& list, const wxString& text);
} // namespace StoreProperty
