#include "Log.h"

#include <wx/datetime.h>
#include <wx/time.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include <libical/ical.h>

#include <cstdarg>

int CLog::c_Mask = 0x8007;
wxLongLong CLog::c_StartTime = 0;

wxCriticalSection& CLog::Guard()
{
    // Function-local so that logging during static initialisation of other
    // files finds the lock constructed. wxCriticalSection is recursive on GTK.
    static wxCriticalSection guard;
    return guard;
}

void CLog::Initialize()
{
    c_StartTime = wxGetLocalTimeMillis();
}

namespace
{
// In 64 bits: a program may run for longer than the 24.8 days that 32 bits
// of milliseconds hold.
wxString Elapsed(long long e)
{
    return wxString::Format("%lld:%02lld:%02lld.%03lld", e / 3600000, (e / 60000) % 60, (e / 1000) % 60, e % 1000);
}
} // namespace

wxString CLog::FormatElapsed(int e)
{
    return Elapsed(e);
}

void CLog::Log(const wxString& prefix, const wxString& text)
{
    wxCriticalSectionLocker lock(Guard());
    const long long elapsed = (wxGetLocalTimeMillis() - c_StartTime).GetValue();
    if (wxLog::IsEnabled() && wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
    {
        wxLogMessage("[%s] %s%s", Elapsed(elapsed), prefix, text);
    }
}

wxString CLog::Format(const wchar_t* format, va_list args)
{
    // "%s" means a wide argument and "%S" a narrow one; vswprintf spells these
    // "%ls" and "%s". Both are rewritten in one pass so that the result of the
    // first rewrite is not touched by the second, and "%%" stays literal.
    std::wstring fmt;
    for (const wchar_t* p = format; *p; ++p)
    {
        if (*p == L'%' && p[1] == L'%')
        {
            fmt += L"%%";
            ++p;
        }
        else if (*p == L'%' && p[1] == L's')
        {
            fmt += L"%ls";
            ++p;
        }
        else if (*p == L'%' && p[1] == L'S')
        {
            fmt += L"%s";
            ++p;
        }
        else
            fmt += *p;
    }

    std::vector<wchar_t> buffer(512);
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        va_list copy;
        va_copy(copy, args);
        const int n = vswprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return wxString(buffer.data(), n);
        // glibc returns -1 both for a short buffer and for a bad conversion; grow
        // a bounded number of times and give up with an empty text.
        buffer.resize(buffer.size() * 2);
    }
    return wxEmptyString;
}

void CLog::LogFormatted(const wxString& prefix, const wchar_t* format, va_list args)
{
    Log(prefix, Format(format, args));
}

#define VT_LOG_ARGS(name, bit, prefix)                                                                       \
    void CLog::name(const wchar_t* format, ...)                                                              \
    {                                                                                                        \
        if (!(c_Mask & (bit)))                                                                               \
            return;                                                                                          \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        LogFormatted(prefix, format, args);                                                                  \
        va_end(args);                                                                                        \
    }

VT_LOG_ARGS(ErrorArgs, LOG_ERROR, "ERROR: ")
VT_LOG_ARGS(WarningArgs, LOG_WARNING, "WARNING: ")
VT_LOG_ARGS(MessageArgs, LOG_MESSAGE, wxEmptyString)
VT_LOG_ARGS(VerboseArgs, LOG_VERBOSE, wxEmptyString)
VT_LOG_ARGS(DebugArgs, LOG_DEBUG, "DEBUG: ")
#undef VT_LOG_ARGS

void CLog::DateTime(int mask, const wxString& label, const icaltimetype& t)
{
    if (!(mask & c_Mask))
        return;
    const char* zone = t.zone ? icaltimezone_get_display_name(const_cast<icaltimezone*>(t.zone)) : nullptr;
    wxString text = label;
    text += wxString::Format(" Date: %02i-%02i-%04i", t.day, t.month, t.year);
    text += wxString::Format(" | Time: %02i:%02i:%02i", t.hour, t.minute, t.second);
    text += " | DST: ";
    text += t.is_daylight ? "Yes" : "No";
    text += " | UTC: ";
    text += icaltime_is_utc(t) ? "Yes" : "No";
    text += " | Zone: ";
    text += zone ? wxString::FromUTF8(zone) : wxString("null");
    Log(wxEmptyString, text);
}

void CLog::DateTime(int mask, const wxString& label, const wxDateTime& time, bool utc)
{
    if (!(mask & c_Mask))
        return;
    wxString text;
    const wxLongLong ticks = time.IsValid() ? time.GetValue() / 1000 : wxLongLong(-1);
    if (!time.IsValid() || time.GetValue() < 0 || ticks >= 2147483647)
    {
        text = wxString::Format("%s Invalid time", label);
    }
    else
    {
        const wxDateTime::TimeZone tz(utc ? wxDateTime::UTC : wxDateTime::Local);
        text = label;
        text += wxString::Format(" Ticks: %i Date: ", static_cast<int>(ticks.GetValue()));
        text += time.Format("%d-%m-%Y", tz);
        text += " Time: ";
        text += time.Format("%H:%M:%S", tz);
        text += " DST: ";
        text += time.IsDST(wxDateTime::Country_Default) > 0 ? "Yes" : "No";
    }
    Log(wxEmptyString, text);
}

CLogStream::CLogStream(FILE* file)
{
    if (file)
        m_Stream = new wxFFileOutputStream(file);
}

CLogStream::~CLogStream()
{
    // The stream owns the FILE: deleting it closes the log file.
    delete m_Stream;
}

void CLogStream::DoLogText(const wxString& msg)
{
    if (!m_Stream)
        return;
    const bool previous = wxLog::EnableLogging(false);
    wxTextOutputStream out(*m_Stream, wxEOL_NATIVE, wxConvUTF8);
    out << msg << '\n';
    out.Flush();
    m_Stream->Sync();
    fflush(m_Stream->GetFile()->fp());
    wxLog::EnableLogging(previous);
}
