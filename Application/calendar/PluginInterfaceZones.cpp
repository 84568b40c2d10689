// The exports that reach the time-zone registry. Kept apart from the other
// exports: a program may bring its own (tests do).
#include "PluginInterface.h"

#include "TimeConverter.h"

extern "C" void Vantorelle_AddTimeZone(icalcomponent* component)
{
    if (!component)
        return;
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_TZID_PROPERTY);
    const char* tzid = property ? icalproperty_get_tzid(property) : nullptr;
    if (!tzid || !*tzid || CTimeConverter::FindTimeZone(wxString::FromUTF8(tzid), true))
    {
        icalcomponent_free(component);
        return;
    }
    const wxString key = wxString::FromUTF8(tzid);
    icaltimezone* zone = icaltimezone_new();
    if (!icaltimezone_set_component(zone, component))
    {
        icaltimezone_free(zone, 1);
        icalcomponent_free(component);
        return;
    }
    // The registry keeps a copy of its own.
    CTimeConverter::AddTimeZone(key, zone);
    icaltimezone_free(zone, 1);
}

extern "C" icaltimezone* Vantorelle_CheckForTimeZone(icalcomponent* component)
{
    return component ? CTimeConverter::CheckForTimeZone(component) : nullptr;
}

extern "C" icaltimezone* Vantorelle_FindTimeZone(const wxString& tzid)
{
    return CTimeConverter::FindTimeZone(tzid, false);
}
