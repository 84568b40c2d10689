/*
 * Turns libical components into the dates and texts the component store works with, and writes
 * changes back into them. A time is first read from its property with its zone resolved, then
 * converted to a wxDateTime, either as the clock time of a calendar's zone or as an instant; the
 * start and end readers build on those two steps. The property helpers look up values by kind or
 * by exact X- name and treat a null component as one without properties. No state is kept between
 * calls: edits go straight into the component passed in.
 */
#include "StoreSupport.h"

#include <wx/tokenzr.h>

#include <cstring>

namespace
{
bool IsTimeValue(icalproperty* prop)
{
    icalvalue* value = prop ? icalproperty_get_value(prop) : nullptr;
    if (!value)
        return false;
    icalvalue_kind kind = icalvalue_isa(value);
    return kind == ICAL_DATETIME_VALUE || kind == ICAL_DATE_VALUE;
}

wxDateTime LocalFromFields(int year, int month, int day, int hour, int minute, int second)
{
    // The month is checked first because the day limit is looked up from it: 29 February 2023
    // fails, 29 February 2024 passes. Second 60, a leap second, is accepted here and stored as 59
    // below.
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return wxInvalidDateTime;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      year, static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second > 59 ? 59 : second));
}

// A zone by its TZID when libical could not place it: producers may put their
// own prefix before the location, as in /vendor/id/Europe/Helsinki.
icaltimezone* ZoneByTzid(const char* tzid)
{
    if (!tzid || !*tzid)
        return nullptr;
    icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(tzid);
    if (zone)
        return zone;
    // The STRTOK mode drops empty tokens, so the leading slash adds no part:
    // /vendor/id/Europe/Helsinki gives four parts, and the last two form Europe/Helsinki.
    wxArrayString parts = wxStringTokenize(wxString::FromUTF8(tzid), "/", wxTOKEN_STRTOK);
    if (parts.size() < 2)
        return nullptr;
    wxString location = parts[parts.size() - 2] + "/" + parts[parts.size() - 1];
    return icaltimezone_get_builtin_timezone(location.utf8_str());
}
} // namespace

namespace StoreTime
{
icaltimezone* FindTimeZone(const CHandlerArray& calendars)
{
    for (CCalendarHandler* calendar : calendars)
    {
        // The first calendar with a setting decides. If libical doesn't know that name the result
        // is null, and later calendars are not tried.
        if (calendar && !calendar->m_TimeZone.empty())
            return icaltimezone_get_builtin_timezone(calendar->m_TimeZone.utf8_str());
    }
    return nullptr;
}

icaltimezone* FindTimeZone(const CalendarComponent* component)
{
    return component ? FindTimeZone(component->m_Calendars) : nullptr;
}

icaltimetype GetPropertyTime(icalproperty* prop)
{
    // A missing property or one whose value is not a date or date-time gives the null time, which
    // callers test for.
    if (!IsTimeValue(prop))
        return icaltime_null_time();
    icaltimetype time = icalproperty_get_datetime_with_component(prop, icalproperty_get_parent(prop));
    // A DATE has no zone to resolve. A date-time still without one gets a second lookup by its
    // TZID; with no such parameter it stays floating.
    if (!time.is_date && !time.zone)
    {
        icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
        if (param)
            time.zone = ZoneByTzid(icalparameter_get_tzid(param));
    }
    return time;
}

wxDateTime DateTimeFromIcalTime(const icaltimetype& time, const icaltimezone* zone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    if (time.is_date)
        return LocalFromFields(time.year, time.month, time.day, 0, 0, 0);
    // A floating time keeps its own clock fields, whatever zone was asked for.
    if (!time.zone)
        return LocalFromFields(time.year, time.month, time.day, time.hour, time.minute, time.second);
    if (zone)
    {
        // The converted clock fields are taken as local ones: 12:00 UTC in January shown for
        // Europe/Helsinki becomes 14:00. The result is for display in that zone and need not be
        // the same instant in the process's zone.
        icaltimetype shown = icaltime_convert_to_zone(time, const_cast<icaltimezone*>(zone));
        return LocalFromFields(shown.year, shown.month, shown.day, shown.hour, shown.minute, shown.second);
    }
    time_t seconds = icaltime_as_timet_with_zone(time, time.zone);
    // Without a target zone the true instant is kept; wxDateTime counts milliseconds, hence the
    // factor 1000.
    return wxDateTime(wxLongLong(static_cast<long long>(seconds) * 1000));
}

icaltimetype IcalTimeFromDateTime(const wxDateTime& time, bool allDay, const icaltimezone* zone)
{
    if (!time.IsValid())
        return icaltime_null_time();
    icaltimetype result = icaltime_null_time();
    // All-day is decided before the zone, so a DATE carries neither clock time nor zone.
    if (allDay || zone)
    {
        wxDateTime::Tm tm = time.GetTm();
        result.year = tm.year;
        // wxDateTime counts months from 0 and libical from 1: January goes from 0 to 1.
        result.month = tm.mon + 1;
        result.day = tm.mday;
        if (allDay)
        {
            result.is_date = 1;
            return result;
        }
        result.hour = tm.hour;
        result.minute = tm.min;
        result.second = tm.sec;
        result.zone = zone;
        return result;
    }
    // Milliseconds are dropped, as iCalendar times hold whole seconds.
    long long seconds = time.GetValue().GetValue() / 1000;
    return icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, icaltimezone_get_utc_timezone());
}

wxDateTime GetStartTime(icalcomponent* comp, const icaltimezone* zone, bool& allDay)
{
    icalproperty* prop = comp ? icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY) : nullptr;
    icaltimetype time = GetPropertyTime(prop);
    // On failure allDay is left as the caller set it, so it needs a value before the call.
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    return DateTimeFromIcalTime(time, zone);
}

wxDateTime GetEndTime(icalcomponent* comp, const icaltimezone* zone, bool& allDay)
{
    if (!comp)
        return wxInvalidDateTime;
    bool task = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
    icalproperty* prop =
        icalcomponent_get_first_property(comp, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
    icaltimetype time;
    if (prop)
        time = GetPropertyTime(prop);
    else
    {
        // An end given as DURATION counts from DTSTART in its zone.
        icalproperty* duration = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY);
        icaltimetype start = GetPropertyTime(icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY));
        // DTSTART 10:00 with PT1H30M ends at 11:30; without both properties there is no end.
        if (!duration || icaltime_is_null_time(start))
            return wxInvalidDateTime;
        time = icaltime_add(start, icalproperty_get_duration(duration));
    }
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    return DateTimeFromIcalTime(time, zone);
}

bool GetStartAndEndTimes(const CalendarComponent* component, wxDateTime& start, wxDateTime& end, bool& allDay)
{
    start = wxInvalidDateTime;
    end = wxInvalidDateTime;
    icalcomponent* comp = component ? component->m_Component : nullptr;
    if (!comp)
        return false;
    icaltimezone* zone = FindTimeZone(component);
    // Set before both reads, since each changes it only when it finds a valid time. When both do,
    // the end's kind stands.
    allDay = false;
    start = GetStartTime(comp, zone, allDay);
    end = GetEndTime(comp, zone, allDay);
    if (icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT)
    {
        // The end fills a missing start first, so an event with only an end gets zero length,
        // while an all-day event with only a start of 10 May ends on 11 May. Tasks keep their
        // gaps.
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
} // namespace StoreTime

namespace StoreProperty
{
const char* const c_StoreMark = "X-VANTORELLE-STORE";
const char* const c_OriginalUid = "X-VANTORELLE-UID";

icalparameter* FindXParameter(icalproperty* prop, const char* name)
{
    for (icalparameter* param = prop ? icalproperty_get_first_parameter(prop, ICAL_X_PARAMETER) : nullptr;
         param; param = icalproperty_get_next_parameter(prop, ICAL_X_PARAMETER))
    {
        const char* xName = icalparameter_get_xname(param);
        if (xName && strcmp(xName, name) == 0)
            return param;
    }
    return nullptr;
}

void Mark(icalproperty* prop)
{
    icalparameter* param = icalparameter_new_x("1");
    icalparameter_set_xname(param, c_StoreMark);
    // The property owns the parameter from here on, so it is not freed here.
    icalproperty_add_parameter(prop, param);
}
wxString ConvertString(const char* text)
{
    if (!text)
        return wxString();
    wxString converted = wxString::FromUTF8(text);
    // FromUTF8 gives an empty string for invalid UTF-8; an empty result from non-empty input is
    // therefore the sign to try the local encoding.
    if (converted.empty() && *text)
        converted = wxString(text, wxConvLocal);
    return converted;
}

wxString GetGUID(icalcomponent* comp)
{
    return comp ? ConvertString(icalcomponent_get_uid(comp)) : wxString();
}

wxString GetText(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* prop = comp ? icalcomponent_get_first_property(comp, kind) : nullptr;
    if (!prop)
        return wxString();
    icalvalue* value = icalproperty_get_value(prop);
    // Text values are read directly to get them without iCalendar escaping; other kinds go through
    // their written form.
    if (value && icalvalue_isa(value) == ICAL_TEXT_VALUE)
        return ConvertString(icalvalue_get_text(value));
    return ConvertString(icalproperty_get_value_as_string(prop));
}

void GetAllTexts(icalcomponent* comp, icalproperty_kind kind, wxArrayString& texts)
{
    if (!comp)
        return;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, kind); prop;
         prop = icalcomponent_get_next_property(comp, kind))
    {
        icalvalue* value = icalproperty_get_value(prop);
        wxString text = value && icalvalue_isa(value) == ICAL_TEXT_VALUE
                            ? ConvertString(icalvalue_get_text(value))
                            : ConvertString(icalproperty_get_value_as_string(prop));
        if (!text.empty())
            texts.Add(text);
    }
}

icalproperty* GetFirstXProperty(icalcomponent* comp, const wxString& name)
{
    if (!comp)
        return nullptr;
    wxScopedCharBuffer wanted = name.utf8_str();
    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY))
    {
        const char* xName = icalproperty_get_x_name(prop);
        if (xName && strcmp(xName, wanted.data()) == 0)
            return prop;
    }
    return nullptr;
}

wxString GetXProperty(icalcomponent* comp, const wxString& name)
{
    icalproperty* prop = GetFirstXProperty(comp, name);
    return prop ? ConvertString(icalproperty_get_x(prop)) : wxString();
}

void SetXProperty(icalcomponent* comp, const wxString& name, const wxString& value)
{
    if (!comp)
        return;
    // Each pass searches afresh from the start, because the property found last has just been
    // freed.
    while (icalproperty* prop = GetFirstXProperty(comp, name))
    {
        icalcomponent_remove_property(comp, prop);
        icalproperty_free(prop);
    }
    icalproperty* prop = icalproperty_new_x(value.utf8_str());
    icalproperty_set_x_name(prop, name.utf8_str());
    // The component takes ownership of the new property.
    icalcomponent_add_property(comp, prop);
}

bool IsReadOnly(icalcomponent* comp)
{
    // Only the exact value 1 counts; a missing property reads as empty and so as writable.
    return GetXProperty(comp, "X-VANTORELLE-READONLY") == "1";
}

bool HasRule(icalcomponent* comp)
{
    icalproperty* prop = comp ? icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY) : nullptr;
    if (!prop)
        return false;
    icalvalue* value = icalproperty_get_value(prop);
    return value && icalvalue_isa(value) != ICAL_NO_VALUE;
}

wxString GetBriefText(icalcomponent* comp)
{
    wxString text = comp ? ConvertString(icalcomponent_get_summary(comp)) : wxString();
    // Each character is replaced separately, so a CR LF pair becomes two spaces.
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    return text;
}

void AddTimeOffset(icalcomponent* comp, int minutes)
{
    if (!comp || minutes == 0)
        return;
    // Seconds are needed: 90 minutes become 5400, and negative minutes move the times earlier. An
    // end given as DURATION needs no change, as it follows DTSTART.
    icaldurationtype shift = icaldurationtype_from_int(minutes * 60);
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icalproperty* prop = icalcomponent_get_first_property(comp, kind);
        if (!prop || !IsTimeValue(prop))
            continue;
        icaltimetype time = icalproperty_get_datetime_with_component(prop, comp);
        // A DATE has no clock time to shift, so all-day items stay on their days.
        if (time.is_date)
            continue;
        icaltimetype moved = icaltime_add(time, shift);
        icalvalue* value = icalproperty_get_value(prop);
        // Changing the value in place leaves the property's parameters, such as TZID, as they
        // were.
        icalvalue_set_datetime(value, moved);
    }
}

bool FindFromList(const wxArrayString& list, const wxString& text)
{
    for (const wxString& entry : list)
    {
        if (entry.CmpNoCase(text) == 0)
            return true;
    }
    return false;
}
} // namespace StoreProperty
