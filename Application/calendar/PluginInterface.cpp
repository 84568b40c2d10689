/*
 * Backs the calls by which calendar plug-ins reach the program for logging, paths, settings, tray
 * status, write reports and small helpers. Requests that change something in the program are
 * passed as events to the control window, while the others work out their answer on the calling
 * thread. The services object is looked up afresh on each call, so nothing here depends on when it
 * was created.
 */
#include "PluginInterface.h"

#include "CalendarHandler.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "Util.h"
#include "md5.h"


namespace
{
// Null as long as there are no core services; the callers below pass that on unchecked.
wxEvtHandler* ControlWindow()
{
    ICoreServices* services = GetCoreServices();
    return services ? services->GetControlWindow() : nullptr;
}
} // namespace

extern "C" void Vantorelle_Log(unsigned int level, const wchar_t* text)
{
    // A null text is logged as an empty line.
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
    // A level outside the four above ends up in the debug log.
    default:
        CLog::Debug(line);
        break;
    }
}

extern "C" unsigned int Vantorelle_GetLogLevel()
{
    return static_cast<unsigned int>(CLog::c_Mask);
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
    // The string stays owned by this function, and the next call on the same thread overwrites it:
    // copy the first path before asking for a second.
    return &path;
}

extern "C" void Vantorelle_WriteSetting(const wxString& section, const wxString& key, const wxString& value)
{
    // The three parts travel as one text, such as "View;Width;5". Nothing is escaped, so a
    // semicolon in the section or key would blur where the next part begins.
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
    // Without settings the delay counts as zero.
    long long delay = 0;
    if (CConfig* config = services->GetConfig())
        delay = config->m_StartupDelaySecs.m_Value;
    // Both sides are whole seconds. With a start time of 100 and a delay of 30, 129999 ms gives
    // 129 and false, 130000 ms gives true.
    return CClock::SteadyMillis() / 1000 >= services->GetStartTime() + delay;
}

extern "C" void Vantorelle_EventWritten(bool success, const wxString& calendar)
{
    PostWriteReport(ControlWindow(), calendar, success, wxArrayString(), wxString());
}

extern "C" void Vantorelle_ComponentsWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                                             const wxString& reason)
{
    PostWriteReport(ControlWindow(), calendar, success, uids, reason);
}

extern "C" void Vantorelle_CreateGUID(wxString& guid)
{
    guid = CUtil::CreateGUID();
}

extern "C" void Vantorelle_CalculateMD5(const unsigned char* data, int length, wxString& digest)
{
    _context_md5_t context;
    MD5Init(&context);
    // Null data or a length of zero or less yields the digest of an empty message; a negative
    // length must not reach the unsigned cast, where it would become huge.
    if (data && length > 0)
        MD5Update(&context, data, static_cast<unsigned int>(length));
    unsigned char bytes[16];
    MD5Final(bytes, &context);
    digest.clear();
    // Two digits per byte keep leading zeros, so 10 gives "0A" and the digest has 32 characters.
    for (unsigned char byte : bytes)
        digest += wxString::Format("%02X", byte);
    digest.MakeLower();
}

wxString Vantorelle_UrlEncode(wxString text)
{
    // The percent sign goes first; done later, it would escape the codes themselves and turn ":"
    // into "%253A" instead of "%3A".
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
    // No code contains a character of the table, so its order does not matter.
    for (const auto& code : c_Codes)
        text.Replace(code.character, code.code);
    return text;
}
