#include "AlarmManager.h"

#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "StateFile.h"

#include <wx/fileconf.h>

#include <libical/ical.h>

#include <cstdlib>

namespace
{

const char* const c_SnoozeGroup = "AlarmSnoozeTimes";
const char* const c_DismissGroup = "AlarmDismissTimes";
const char* const c_OwnAck = "X-VANTORELLE-LASTALARMACK";
const char* const c_MozillaAck = "X-MOZ-LASTACK";

// The largest stored value taken as a time (the end of year 9999); a damaged
// file may hold anything.
const long c_LatestSeconds = 253402300799L;

bool MozillaAlarmsSupported()
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = services ? services->GetConfig() : nullptr;
    return config ? config->m_AlarmSupportMozillaAlarms.Get(wxEmptyString, wxEmptyString) : true;
}

// ---- iCalendar access and time conversion of the item ----
// Small stand-ins that follow the program's iCalendar property access and
// time-zone converter rules, for the few cases needed here.

wxString Uid(icalcomponent* component)
{
    const char* uid = icalcomponent_get_uid(component);
    wxString text = uid ? wxString::FromUTF8(uid) : wxString();
    if (uid && text.empty())
        text = wxString(uid, wxConvLocal);
    return text.Trim(true);
}

icalproperty* FindXProperty(icalcomponent* component, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        const char* xName = icalproperty_get_x_name(p);
        if (xName && strcmp(xName, name) == 0)
            return p;
    }
    return nullptr;
}

// The time written in the named property: its text parsed, or a date-time
// value; libical's null time when there is none.
icaltimetype XPropertyTime(icalcomponent* component, const char* name)
{
    icalproperty* property = FindXProperty(component, name);
    if (!property)
        return icaltime_null_time();
    const char* text = icalproperty_get_x(property);
    if (text && *text)
        return icaltime_from_string(text);
    icalvalue* value = icalproperty_get_value(property);
    if (value && icalvalue_isa(value) == ICAL_DATETIME_VALUE)
        return icalvalue_get_datetime(value);
    return icaltime_null_time();
}

void RemoveXProperties(icalcomponent* component, const char* name, bool all)
{
    while (icalproperty* property = FindXProperty(component, name))
    {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
        if (!all)
            break;
    }
}

void SetXProperty(icalcomponent* component, const char* name, const char* value)
{
    RemoveXProperties(component, name, true);
    icalproperty* property = icalproperty_new_x(value);
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

icaltimezone* ZoneOfCalendars(CalendarComponent* component)
{
    for (CCalendarHandler* handler : component->m_Calendars)
    {
        if (!handler || handler->m_TimeZone.empty())
            continue;
        const wxCharBuffer name = handler->m_TimeZone.utf8_str();
        if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.data()))
            return zone;
        return icaltimezone_get_builtin_timezone_from_tzid(name.data());
    }
    return nullptr;
}

wxDateTime DateTimeFromIcalTime(icaltimetype time, icaltimezone* zone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    if (time.is_date)
        return wxDateTime(time.day, wxDateTime::Month(time.month - 1), time.year);
    if (zone && time.zone)
        time = icaltime_convert_to_zone(time, zone);
    if (zone || !time.zone)
        return wxDateTime(time.day, wxDateTime::Month(time.month - 1), time.year, time.hour, time.minute,
                          time.second);
    return wxDateTime(
        static_cast<time_t>(icaltime_as_timet_with_zone(time, const_cast<icaltimezone*>(time.zone))));
}

icaltimetype IcalTimeFromDateTime(const wxDateTime& time, icaltimezone* zone)
{
    if (!time.IsValid())
        return icaltime_null_time();
    if (zone)
    {
        const wxDateTime::Tm tm = time.GetTm();
        icaltimetype result = icaltime_null_time();
        result.year = tm.year;
        result.month = tm.mon + 1;
        result.day = tm.mday;
        result.hour = tm.hour;
        result.minute = tm.min;
        result.second = tm.sec;
        result.zone = zone;
        return result;
    }
    return icaltime_from_timet_with_zone(time.GetTicks(), 0, icaltimezone_get_utc_timezone());
}

} // namespace

CAlarmManager::CAlarmManager() : m_DismissTimes(100), m_SnoozeTimes(100) {}

CAlarmManager::~CAlarmManager()
{
    Clear();
}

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
        map[CUtil::DecodeForIni(key)] = seconds < 1 || seconds > c_LatestSeconds
                                            ? wxInvalidDateTime
                                            : wxDateTime(wxLongLong(seconds) * 1000);
    }
    m_File->SetPath("/");
}

wxDateTime CAlarmManager::GetAlarmDismissTime(CalendarComponent* component)
{
    if (!component || !component->m_Component)
        return wxInvalidDateTime;
    icalcomponent* item = component->m_Component;
    icaltimetype written = XPropertyTime(item, c_OwnAck);
    if (icaltime_is_null_time(written) && MozillaAlarmsSupported())
    {
        written = XPropertyTime(item, c_MozillaAck);
        if (icaltime_is_null_time(written))
        {
            if (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT))
                written = XPropertyTime(alarm, c_MozillaAck);
        }
    }
    const wxDateTime own = icaltime_is_null_time(written)
                               ? wxInvalidDateTime
                               : DateTimeFromIcalTime(written, ZoneOfCalendars(component));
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
    if (!time.IsValid())
    {
        RemoveXProperties(component, c_OwnAck, false);
        RemoveXProperties(component, c_MozillaAck, false);
    }
    else
    {
        char* text = icaltime_as_ical_string_r(IcalTimeFromDateTime(time, zone));
        SetXProperty(component, c_OwnAck, text);
        if (MozillaAlarmsSupported())
            SetXProperty(component, c_MozillaAck, text);
        free(text);
    }
    while (icalproperty* old = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY))
    {
        icalcomponent_remove_property(component, old);
        icalproperty_free(old);
    }
    icalcomponent_add_property(component, icalproperty_new_lastmodified(icaltime_current_time_with_zone(
                                              icaltimezone_get_utc_timezone())));
    SetAlarmTime(time, Uid(component), m_DismissTimes, c_DismissGroup);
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
