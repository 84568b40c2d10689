#pragma once

#include "Util.h"

#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <climits>
#include <vector>

struct CalendarComponent;

WX_DECLARE_STRING_HASH_MAP(icaltimezone*, CTimeZoneHashMap);

// The program's time-zone registry and its one bridge between libical times
// and toolkit date-times.
//
// Threads: the registry is filled and emptied on the main thread before and
// after the calendar workers run; workers add zones read from calendar files
// while other threads look zones up. One mutex serialises every addition and
// look-up. A registered zone is never replaced or freed before Clear, so a
// pointer handed out stays valid until then.
class CTimeConverter
{
public:
    // Notes libical's built-in zones (the system's tzdata) in the registry;
    // each is made the first time a look-up asks for it, under the registry's
    // mutex (libical's own loading of a zone is not safe to race). Run on the
    // main thread before any worker starts.
    static void Initialize();
    // Frees every registered zone and empties both maps.
    static void Clear();

    // A built-in zone as libical lists it: its location and where on earth
    // it lies. The zone is libical's own (not the registered copy); it is
    // never loaded through this list.
    struct BuiltinZone
    {
        wxString m_Location;
        double m_Latitude = 0;
        double m_Longitude = 0;
        icaltimezone* m_Zone = nullptr;
    };
    // The built-in zones that have a location, in libical's order, as
    // Initialize noted them (reading a zone's location while another thread
    // loads it is not safe: take them from here).
    static std::vector<BuiltinZone> GetBuiltinZones();

    // Registers a copy of the zone (the caller keeps its own) under the tzid;
    // nothing when the tzid is empty or already registered.
    static void AddTimeZone(const wxString& tzid, icaltimezone* zone);

    // The registered zone for a location name or a tzid; `exact` skips the
    // location look-up.
    static icaltimezone* FindTimeZone(const wxString& name, bool exact);
    // The zone named by the TimeZone setting of the item's first calendar
    // that has one, or null.
    static icaltimezone* FindTimeZone(const CalendarComponent* component);

    // The zone of DTSTART, else DTEND, else DUE.
    static icaltimezone* CheckForTimeZone(icalcomponent* comp);
    // The zone of the first property of the kind: UTC for a "Z" time, the
    // registered zone of its TZID, or null.
    static icaltimezone* GetTimeZoneFromDateTime(icalcomponent* comp, icalproperty_kind kind);
    // The zone of DTSTART, else DTEND, else DUE as libical resolved them.
    static icaltimezone* GetTimeZoneFromTime(const CalendarComponent* component);

    // The time of a date or date-time property with the zone of its TZID
    // resolved. libical leaves the zone out for some getters (RECURRENCE-ID,
    // EXDATE) although it sets it for DTSTART: read every TZID-bearing time
    // through here so that all of them compare alike.
    static icaltimetype GetPropertyTime(icalproperty* prop);
    // DTEND or DUE (the kind given) through GetPropertyTime, else DTSTART
    // plus DURATION, else null.
    static icaltimetype GetEndProperty(icalcomponent* comp, icalproperty_kind kind);

    static wxDateTime GetStartTime(icalcomponent* comp, icaltimezone* zone, bool& allDay);
    static wxDateTime GetEndTime(icalcomponent* comp, icaltimezone* zone, bool& allDay);
    static bool GetStartAndEndTimes(const CalendarComponent* component, wxDateTime& start, wxDateTime& end,
                                    bool& allDay, bool useOwnZone);

    // A libical time as a local date-time, shown as the clock time of `zone`
    // when one is given.
    static wxDateTime DateTimeFromIcalTime(const icaltimetype& time, const icaltimezone* zone);
    // A local date-time as a libical time: a DATE, the clock time labelled
    // with `zone`, or UTC.
    static icaltimetype IcalTimeFromDateTime(const wxDateTime& time, bool allDay, const icaltimezone* zone);
    // The clock time of the fields (month 1-12) labelled with `zone`
    // (floating when null); never a DATE.
    static icaltimetype IcalTimeFromFields(int year, int month, int day, int hour, int minute, int second,
                                           const icaltimezone* zone);

    // A zoned clock time as UTC. A clock time that the zone skips counts with
    // the offset before the gap, one that happens twice is the first of the
    // two (RFC 5545 3.3.5); libical picks other instants for both.
    static icaltimetype ToUtc(const icaltimetype& time);

    // Conversions keep the offsets of the process's time zone: whoever
    // changes TZ while the program runs calls this afterwards.
    static void LocalZoneChanged();
    // The same local clock time whole calendar days later (earlier for a
    // negative count), as adding a wxDateSpan of days gives it.
    static wxDateTime AddLocalDays(const wxDateTime& time, int days);
    // The local clock fields of a date-time (month 1-12), as the toolkit
    // reads them, without its per-call look-up of the zone.
    static void GetLocalFields(const wxDateTime& time, int& year, int& month, int& day, int& hour,
                               int& minute, int& second);
    // The clock fields of an instant in a zone (month 1-12) as the zone's
    // offset at that instant gives them; the process's zone when null.
    static void GetZoneFields(const wxDateTime& time, const icaltimezone* zone, int& year, int& month,
                              int& day, int& hour, int& minute, int& second);

private:
    static icaltimezone* FindUnlocked(const wxString& name, bool exact);
    // The zone registered under the tzid, a noted built-in one made now.
    static icaltimezone* RegisteredUnlocked(const wxString& tzid);
    // Registers our copy of a built-in zone; gives the registered zone.
    static icaltimezone* MakeBuiltinZone(icaltimezone* builtin);
    static icaltimezone* ZoneOfProperty(icalproperty* prop);
    // The registered zone of exactly this tzid, or null.
    static icaltimezone* RegisteredZoneOfTzid(const char* tzid);

    static CTimeZoneHashMap c_Timezones;
    static CStringMap c_TimezoneLocations;
};

// Converts many times of one kind as CTimeConverter::DateTimeFromIcalTime
// does without a display zone: the times of a zone, or (zone null) floating
// times and dates, read in the process's zone. It keeps the offsets of the
// week it last converted in: the occurrences of a series fall into a few
// weeks, and most of them then convert by a subtraction.
class CClockConverter
{
public:
    explicit CClockConverter(const icaltimezone* zone);

    wxDateTime FromIcalTime(const icaltimetype& time);
    // The same for a time whose date fields are in their ranges, given its
    // clock: the seconds since 1970 of its fields read as UTC (of midnight
    // for a DATE).
    wxDateTime FromClock(const icaltimetype& time, long long clock);

private:
    const icaltimezone* m_Zone;
    bool m_Utc;
    // The week last converted in: its clock times before m_Low have the
    // offset m_Before, those from m_High on m_After.
    long long m_Block = LLONG_MIN;
    int m_Before = 0;
    int m_After = 0;
    long long m_Low = LLONG_MIN;
    long long m_High = LLONG_MAX;
};
