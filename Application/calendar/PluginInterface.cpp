#include "PluginInterface.h"

#include "CalendarHandler.h"
#include "ComponentStore.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"

#include <wx/hashmap.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace
{
std::atomic<IComponentStore*> g_Store{nullptr};

// Time zones read from calendar files, by TZID. Registrations come from
// worker threads while others look zones up; one mutex serialises both. A
// registered zone stays until the process ends, so pointers handed out stay
// valid.
WX_DECLARE_STRING_HASH_MAP(icaltimezone*, CZoneMap);
wxMutex g_ZoneMutex;
CZoneMap g_Zones;

icaltimezone* FindZone(const wxString& tzid)
{
    wxMutexLocker lock(g_ZoneMutex);
    CZoneMap::iterator found = g_Zones.find(tzid);
    return found == g_Zones.end() ? nullptr : found->second;
}

icaltimezone* ZoneOfProperty(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return nullptr;
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzid || !icalparameter_get_tzid(tzid))
        return nullptr;
    return FindZone(wxString::FromUTF8(icalparameter_get_tzid(tzid)));
}

wxEvtHandler* ControlWindow()
{
    ICoreServices* services = GetCoreServices();
    return services ? services->GetControlWindow() : nullptr;
}

// The one place where items leave for the component store.
void HandToStore(icalcomponent* component, CCalendarHandler* handler, int flags)
{
    IComponentStore* store = g_Store.load();
    if (!store)
    {
        CLog::Warning("No component store takes items; an item was dropped.");
        icalcomponent_free(component);
        return;
    }
    store->AddComponent(component, handler, flags);
}
} // namespace

IComponentStore* GetComponentStore()
{
    return g_Store.load();
}

void SetComponentStore(IComponentStore* store)
{
    g_Store.store(store);
}

extern "C" void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags)
{
    if (!component || !handler)
        return;
    HandToStore(component, handler, flags);
}

extern "C" void Vantorelle_RemoveComponent(icalcomponent* component, CCalendarHandler* handler)
{
    if (!component || !handler)
        return;
    // 2 overwrite, 4 delete.
    HandToStore(component, handler, 6);
}

extern "C" void Vantorelle_AddTimeZone(icalcomponent* component)
{
    if (!component)
        return;
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_TZID_PROPERTY);
    const char* tzid = property ? icalproperty_get_tzid(property) : nullptr;
    if (!tzid || !*tzid)
    {
        icalcomponent_free(component);
        return;
    }
    const wxString key = wxString::FromUTF8(tzid);
    wxMutexLocker lock(g_ZoneMutex);
    if (g_Zones.find(key) != g_Zones.end())
    {
        icalcomponent_free(component);
        return;
    }
    icaltimezone* zone = icaltimezone_new();
    if (!icaltimezone_set_component(zone, component))
    {
        icaltimezone_free(zone, 1);
        icalcomponent_free(component);
        return;
    }
    g_Zones[key] = zone;
}

extern "C" icaltimezone* Vantorelle_CheckForTimeZone(icalcomponent* component)
{
    if (!component)
        return nullptr;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        if (icaltimezone* zone = ZoneOfProperty(component, kind))
            return zone;
    }
    return nullptr;
}

extern "C" void Vantorelle_Log(unsigned int level, const wchar_t* text)
{
    const wxString line(text ? text : L"");
    switch (level)
    {
    case LOG_ERROR:
        CLog::Error(line);
        break;
    case LOG_WARNING:
        CLog::Warning(line);
        break;
    case LOG_MESSAGE:
        CLog::Message(line);
        break;
    case LOG_VERBOSE:
        CLog::Verbose(line);
        break;
    default:
        CLog::Debug(line);
        break;
    }
}

extern "C" unsigned int Vantorelle_GetLogLevel()
{
    return static_cast<unsigned int>(CLog::c_Mask);
}

extern "C" int Vantorelle_Message(const wxString& text, long style, bool asynchronous)
{
    if (!asynchronous)
    {
        // A modal box needs the program's message box, which the shell
        // provides; plug-in code here only posts.
        CLog::WarningArgs(L"A message could not be shown: %s", static_cast<const wchar_t*>(text.wc_str()));
        return 0;
    }
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_SHOW_MESSAGE, text, 0, style);
    return 0;
}

extern "C" void Vantorelle_ReloadComponents(const wxString& calendar)
{
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_RELOAD_COMPONENTS, calendar);
}

extern "C" wxString* Vantorelle_GetPath(int type)
{
    // One string per thread: a worker's result is never overwritten by the
    // main thread's next call while the worker still reads it.
    thread_local wxString path;
    ICoreServices* services = GetCoreServices();
    path = services ? services->GetPath(type) : wxString();
    return &path;
}

extern "C" void Vantorelle_WriteSetting(const wxString& section, const wxString& key, const wxString& value)
{
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_WRITE_SETTING, section + ";" + key + ";" + value);
}

extern "C" void Vantorelle_SetTrayStatus(int status, const wxString& calendar)
{
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_UPDATE_STATUS, calendar, status);
}

extern "C" bool Vantorelle_HasStartupDelayPassed()
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return false;
    long long delay = 0;
    if (CConfig* config = services->GetConfig())
        delay = config->m_StartupDelaySecs.m_Value;
    return static_cast<long long>(time(nullptr)) >= services->GetStartTime() + delay;
}

extern "C" void Vantorelle_EventWritten(bool success, const wxString& calendar)
{
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_EVENT_WRITTEN, calendar, 0, success ? 1 : 0);
}

extern "C" void Vantorelle_CreateGUID(wxString& guid)
{
    // The kernel's random UUID (version 4).
    guid.clear();
    if (FILE* file = fopen("/proc/sys/kernel/random/uuid", "r"))
    {
        char text[64] = {0};
        if (fgets(text, sizeof text, file))
            guid = wxString::FromAscii(text).Trim();
        fclose(file);
    }
}

wxString Vantorelle_UrlEncode(wxString text)
{
    text.Replace("%", "%25");
    static const struct
    {
        const char* character;
        const char* code;
    } c_Codes[] = {
        {":", "%3A"}, {"/", "%2F"}, {"?", "%3F"}, {"#", "%23"},  {"[", "%5B"},  {"]", "%5D"}, {"@", "%40"},
        {"!", "%21"}, {"$", "%24"}, {"'", "%27"}, {"(", "%28"},  {")", "%29"},  {"*", "%2A"}, {"+", "%2B"},
        {",", "%2C"}, {";", "%3B"}, {"=", "%3D"}, {"&", "%26"},  {"\"", "%22"}, {"<", "%3C"}, {">", "%3E"},
        {"{", "%7B"}, {"}", "%7D"}, {"|", "%7C"}, {"\\", "%5C"}, {"^", "%5E"},  {"`", "%60"},
    };
    for (const auto& code : c_Codes)
        text.Replace(code.character, code.code);
    return text;
}
