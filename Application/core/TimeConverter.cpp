#include "TimeConverter.h"

#include "CalendarAccess.h"
#include "Log.h"
#include "Util.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <mutex>

CTimeZoneHashMap CTimeConverter::c_Timezones(100);
CStringMap CTimeConverter::c_TimezoneLocations(100);

namespace
{
// Guards both maps. Only look-ups and additions run under it; conversions
// in a zone do not, libical locks its own lazily grown transition tables.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

const long long c_SecondsPerDay = 86400;
const int c_Epoch = 2440587; // truncated Julian day of 1970-01-01

// Seconds since 1970 of the clock fields read as if they were UTC.
long long FieldSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return (static_cast<long long>(CUtil::GetTruncatedJDN(day, month - 1, year)) - c_Epoch) *
               c_SecondsPerDay +
           hour * 3600 + minute * 60 + second;
}

icaltimetype UtcFromSeconds(long long seconds)
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, icaltimezone_get_utc_timezone());
}

// The zone's UTC offset in seconds at a UTC instant.
int OffsetAt(icaltimezone* zone, long long utcSeconds)
{
    icaltimetype utc = UtcFromSeconds(utcSeconds);
    int isDaylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &utc, &isDaylight);
}

// A local date-time with the given clock fields; the toolkit resolves a
// clock time that the machine's zone skips or repeats.
wxDateTime LocalFromFields(int year, int month, int day, int hour, int minute, int second)
{
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return wxInvalidDateTime;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      year, static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second > 59 ? 59 : second));
}

// A UTC libical time as the absolute instant.
wxDateTime InstantFromUtc(const icaltimetype& utc)
{
    long long seconds = FieldSeconds(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
    return wxDateTime(wxLongLong(seconds * 1000));
}

bool IsTimeValue(icalvalue* value)
{
    if (!value)
        return false;
    icalvalue_kind kind = icalvalue_isa(value);
    return kind == ICAL_DATETIME_VALUE || kind == ICAL_DATE_VALUE;
}

// Our own copy of a built-in zone under its plain location name: libical
// names built-in zones "/freeassociation.sourceforge.net/<location>", and
// that prefix cannot be switched off. Files we write then carry
// TZID=Europe/Berlin with a VTIMEZONE of the same TZID, which other
// calendar programs map back to the same zone.
icaltimezone* CopyBuiltinZone(icaltimezone* builtin, const char* location)
{
    icalcomponent* vtimezone = icaltimezone_get_component(builtin);
    if (vtimezone && location && *location)
    {
        icalcomponent* clone = icalcomponent_new_clone(vtimezone);
        icalproperty* tzidProp = icalcomponent_get_first_property(clone, ICAL_TZID_PROPERTY);
        if (tzidProp)
        {
            icalproperty_set_tzid(tzidProp, location);
            icaltimezone* zone = icaltimezone_new();
            if (icaltimezone_set_component(zone, clone))
                return zone;
            icaltimezone_free(zone, 1);
        }
        else
            icalcomponent_free(clone);
    }
    return icaltimezone_copy(builtin);
}
} // namespace

void CTimeConverter::Initialize()
{
    Clear();

    icalarray* zones = icaltimezone_get_builtin_timezones();
    if (!zones || zones->num_elements == 0)
        return;

    std::lock_guard<std::mutex> lock(RegistryLock());
    for (size_t i = 0; i < zones->num_elements; i++)
    {
        icaltimezone* builtin = static_cast<icaltimezone*>(icalarray_element_at(zones, i));
        // The tzid first: reading it loads the zone, and loading replaces the
        // zone's location text, so a location fetched earlier would dangle.
        const char* builtinTzid = icaltimezone_get_tzid(builtin);
        const char* location = icaltimezone_get_location(builtin);
        if (!builtinTzid || !*builtinTzid)
            continue;

        icaltimezone* zone = CopyBuiltinZone(builtin, location);
        const char* tzidText = icaltimezone_get_tzid(zone);
        wxString tzid = wxString::FromUTF8(tzidText ? tzidText : builtinTzid);
        if (tzid.empty() || c_Timezones.count(tzid))
        {
            icaltimezone_free(zone, 1);
            continue;
        }
        c_Timezones[tzid] = zone;
        if (location && *location)
            c_TimezoneLocations[wxString::FromUTF8(location)] = tzid;
    }
}

void CTimeConverter::Clear()
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (CTimeZoneHashMap::iterator it = c_Timezones.begin(); it != c_Timezones.end(); ++it)
        icaltimezone_free(it->second, 1);
    c_Timezones.clear();
    c_TimezoneLocations.clear();
}

void CTimeConverter::AddTimeZone(const wxString& tzid, icaltimezone* zone)
{
    if (tzid.empty() || !zone)
        return;

    icaltimezone* copy = icaltimezone_copy(zone);
    icalcomponent* vtimezone = icaltimezone_get_component(zone);
    if (vtimezone && !icaltimezone_get_component(copy))
        icaltimezone_set_component(copy, icalcomponent_new_clone(vtimezone));

    std::lock_guard<std::mutex> lock(RegistryLock());
    if (c_Timezones.count(tzid))
    {
        // Callers look the tzid up first, but two calendars may race to add
        // the same zone: the first one stays, pointers to it stay valid.
        icaltimezone_free(copy, 1);
        return;
    }
    c_Timezones[tzid] = copy;
}

icaltimezone* CTimeConverter::FindTimeZone(const wxString& name, bool exact)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    return FindUnlocked(name, exact);
}

icaltimezone* CTimeConverter::FindUnlocked(const wxString& name, bool exact)
{
    if (!exact)
    {
        CStringMap::const_iterator location = c_TimezoneLocations.find(name);
        if (location != c_TimezoneLocations.end())
        {
            CTimeZoneHashMap::const_iterator zone = c_Timezones.find(location->second);
            return zone != c_Timezones.end() ? zone->second : nullptr;
        }
    }
    CTimeZoneHashMap::const_iterator zone = c_Timezones.find(name);
    return zone != c_Timezones.end() ? zone->second : nullptr;
}

icaltimezone* CTimeConverter::FindTimeZone(const CalendarComponent* component)
{
    ICalendarAccess* access = GetCalendarAccess();
    if (!component || !access)
        return nullptr;
    for (CCalendarHandler* calendar : access->GetCalendars(component))
    {
        if (!calendar)
            continue;
        wxString setting = access->GetTimeZone(calendar);
        if (!setting.empty())
            return FindTimeZone(setting, false);
    }
    return nullptr;
}

icaltimezone* CTimeConverter::ZoneOfProperty(icalproperty* prop)
{
    icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (!param)
    {
        icalvalue* value = icalproperty_get_value(prop);
        if (!IsTimeValue(value))
            return nullptr;
        icaltimetype time = icalvalue_get_datetime(value);
        return icaltime_is_utc(time) ? icaltimezone_get_utc_timezone() : nullptr;
    }

    const char* tzidText = icalparameter_get_tzid(param);
    wxString tzid = wxString::FromUTF8(tzidText ? tzidText : "");

    std::lock_guard<std::mutex> lock(RegistryLock());
    icaltimezone* zone = FindUnlocked(tzid, true);
    if (zone)
        return zone;

    // A producer may put its own prefix before the location, as in
    // /vendor/id/Europe/Helsinki: the last two parts name the location.
    wxArrayString parts;
    wxStringTokenizer tokens(tzid, "/", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        parts.Add(tokens.GetNextToken());
    if (parts.size() < 2)
    {
        CLog::DebugArgs(L"Unable to find timezone: %s (not enough parts)", tzid.wc_str());
        return nullptr;
    }
    wxString location = parts[parts.size() - 2] + "/" + parts[parts.size() - 1];
    CStringMap::const_iterator found = c_TimezoneLocations.find(location);
    if (found != c_TimezoneLocations.end())
    {
        CTimeZoneHashMap::const_iterator registered = c_Timezones.find(found->second);
        if (registered != c_Timezones.end())
            return registered->second;
    }
    CLog::DebugArgs(L"Unable to find timezone: %s", tzid.wc_str());
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromDateTime(icalcomponent* comp, icalproperty_kind kind)
{
    if (!comp)
        return nullptr;
    icalproperty* prop = icalcomponent_get_first_property(comp, kind);
    return prop ? ZoneOfProperty(prop) : nullptr;
}

icaltimezone* CTimeConverter::CheckForTimeZone(icalcomponent* comp)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icaltimezone* zone = GetTimeZoneFromDateTime(comp, kind);
        if (zone)
            return zone;
    }
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromTime(const CalendarComponent* component)
{
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp)
        return nullptr;
    for (icaltimetype time :
         {icalcomponent_get_dtstart(comp), icalcomponent_get_dtend(comp), icalcomponent_get_due(comp)})
    {
        if (time.zone)
            return const_cast<icaltimezone*>(time.zone);
    }
    return nullptr;
}

icaltimetype CTimeConverter::GetPropertyTime(icalproperty* prop)
{
    if (!prop || !IsTimeValue(icalproperty_get_value(prop)))
        return icaltime_null_time();
    // libical looks the TZID up in the enclosing calendar's VTIMEZONEs and
    // its built-in zones; what it cannot place, the registry may know.
    icaltimetype time = icalproperty_get_datetime_with_component(prop, icalproperty_get_parent(prop));
    if (!time.is_date && !time.zone)
        time.zone = ZoneOfProperty(prop);
    return time;
}

wxDateTime CTimeConverter::GetStartTime(icalcomponent* comp, icaltimezone* zone, bool& allDay)
{
    if (!comp)
        return wxInvalidDateTime;
    icaltimetype time = icalcomponent_get_dtstart(comp);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    if (!time.is_date && !time.zone)
        time.zone = GetTimeZoneFromDateTime(comp, ICAL_DTSTART_PROPERTY);
    return DateTimeFromIcalTime(time, zone);
}

wxDateTime CTimeConverter::GetEndTime(icalcomponent* comp, icaltimezone* zone, bool& allDay)
{
    if (!comp)
        return wxInvalidDateTime;
    bool task = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
    icaltimetype time = task ? icalcomponent_get_due(comp) : icalcomponent_get_dtend(comp);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    if (!time.is_date && !time.zone)
    {
        // An end computed from DURATION carries the zone of DTSTART.
        time.zone = GetTimeZoneFromDateTime(comp, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
        if (!time.zone)
            time.zone = GetTimeZoneFromDateTime(comp, ICAL_DTSTART_PROPERTY);
    }
    return DateTimeFromIcalTime(time, zone);
}

bool CTimeConverter::GetStartAndEndTimes(const CalendarComponent* component, wxDateTime& start,
                                         wxDateTime& end, bool& allDay, bool useOwnZone)
{
    start = wxInvalidDateTime;
    end = wxInvalidDateTime;
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp)
        return false;

    icaltimezone* zone = useOwnZone ? CheckForTimeZone(comp) : nullptr;
    if (!zone)
        zone = FindTimeZone(component);

    start = GetStartTime(comp, zone, allDay);
    end = GetEndTime(comp, zone, allDay);

    if (icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT)
    {
        if (!start.IsValid())
            start = end;
        if (!end.IsValid() && start.IsValid())
        {
            end = start;
            if (allDay)
                end.Add(wxDateSpan::Day());
        }
    }
    return start.IsValid() || end.IsValid();
}

icaltimetype CTimeConverter::ToUtc(const icaltimetype& time)
{
    if (time.is_date || !time.zone || icaltime_is_utc(time) || icaltime_is_null_time(time))
        return time;
    icaltimezone* zone = const_cast<icaltimezone*>(time.zone);

    long long clock = FieldSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
    // Zones change their offset at most once within a day either side.
    int before = OffsetAt(zone, clock - c_SecondsPerDay);
    int after = OffsetAt(zone, clock + c_SecondsPerDay);
    bool beforeHolds = OffsetAt(zone, clock - before) == before;
    bool afterHolds = OffsetAt(zone, clock - after) == after;

    long long utc;
    if (beforeHolds && afterHolds)
        utc = std::min(clock - before, clock - after); // repeated: the first
    else if (afterHolds)
        utc = clock - after;
    else
        utc = clock - before; // also a skipped clock time: the offset before the gap
    return UtcFromSeconds(utc);
}

wxDateTime CTimeConverter::DateTimeFromIcalTime(const icaltimetype& time, const icaltimezone* zone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    if (time.is_date)
        return LocalFromFields(time.year, time.month, time.day, 0, 0, 0);

    bool floating = !time.zone;
    if (zone)
    {
        icaltimetype shown = time;
        if (!floating)
            shown = icaltime_convert_to_zone(ToUtc(time), const_cast<icaltimezone*>(zone));
        return LocalFromFields(shown.year, shown.month, shown.day, shown.hour, shown.minute, shown.second);
    }
    if (!floating)
        return InstantFromUtc(ToUtc(time));
    return LocalFromFields(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

icaltimetype CTimeConverter::IcalTimeFromDateTime(const wxDateTime& time, bool allDay,
                                                  const icaltimezone* zone)
{
    if (!time.IsValid())
        return icaltime_null_time();

    if (allDay)
    {
        icaltimetype date = icaltime_from_day_of_year(time.GetDayOfYear(), time.GetYear());
        date.is_date = 1;
        date.hour = date.minute = date.second = 0;
        date.zone = nullptr;
        return date;
    }

    if (zone)
    {
        wxDateTime::Tm tm = time.GetTm();
        icaltimetype clock = icaltime_null_time();
        clock.year = tm.year;
        clock.month = tm.mon + 1;
        clock.day = tm.mday;
        clock.hour = tm.hour;
        clock.minute = tm.min;
        clock.second = tm.sec;
        clock.is_date = 0;
        clock.is_daylight = 0;
        clock.zone = zone;
        return clock;
    }

    wxLongLong milliseconds = time.GetValue();
    long long seconds = milliseconds.GetValue() / 1000;
    if (milliseconds.GetValue() < 0 && milliseconds.GetValue() % 1000 != 0)
        seconds--;
    if (seconds >= 0 && seconds <= 2147483646)
        return UtcFromSeconds(seconds);

    wxDateTime::Tm tm = time.GetTm(wxDateTime::UTC);
    icaltimetype utc = icaltime_null_time();
    utc.year = tm.year;
    utc.month = tm.mon + 1;
    utc.day = tm.mday;
    utc.hour = tm.hour;
    utc.minute = tm.min;
    utc.second = tm.sec;
    utc.zone = icaltimezone_get_utc_timezone();
    return utc;
}
