#pragma once

#include <wx/log.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/longlong.h>

#include <cstdio>

struct icaltimetype;
class wxDateTime;
class wxFFileOutputStream;

// Level bits of CLog::c_Mask.
enum eLogLevel
{
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_MESSAGE = 4,
    LOG_VERBOSE = 8,
    LOG_DEBUG = 16,
    LOG_DEFAULT_BIT = 0x8000,
};

// The program's one logger: static functions usable from every thread. Each
// line carries the time elapsed since Initialize, the level prefix and the text.
class CLog
{
public:
    static void Initialize();

    static void Log(const wxString& prefix, const wxString& text);

    static void Error(const wxString& text)
    {
        if (c_Mask & LOG_ERROR)
            Log("ERROR: ", text);
    }
    static void Warning(const wxString& text)
    {
        if (c_Mask & LOG_WARNING)
            Log("WARNING: ", text);
    }
    static void Message(const wxString& text)
    {
        if (c_Mask & LOG_MESSAGE)
            Log(wxEmptyString, text);
    }
    static void Verbose(const wxString& text)
    {
        if (c_Mask & LOG_VERBOSE)
            Log(wxEmptyString, text);
    }
    static void Debug(const wxString& text)
    {
        if (c_Mask & LOG_DEBUG)
            Log("DEBUG: ", text);
    }

    // printf-style variants: "%s" takes a wide string, "%S" a narrow one. The
    // arguments are formatted only when the level is enabled.
    static void ErrorArgs(const wchar_t* format, ...);
    static void WarningArgs(const wchar_t* format, ...);
    static void MessageArgs(const wchar_t* format, ...);
    static void VerboseArgs(const wchar_t* format, ...);
    static void DebugArgs(const wchar_t* format, ...);

    static wxString Format(const wchar_t* format, va_list args);

    static void DateTime(int mask, const wxString& label, const icaltimetype& time);
    static void DateTime(int mask, const wxString& label, const wxDateTime& time, bool utc);

    // Elapsed-time text "%i:%02i:%02i.%03i" for a count of milliseconds.
    static wxString FormatElapsed(int milliseconds);

    static int c_Mask;
    static wxLongLong c_StartTime;

private:
    static void LogFormatted(const wxString& prefix, const wchar_t* format, va_list args);
    static wxCriticalSection& Guard();
};

// Log target that writes each formatted record to the log file, as UTF-8,
// and flushes it. Without a file every record is discarded. Owns the file.
class CLogStream : public wxLog
{
public:
    explicit CLogStream(FILE* file);
    ~CLogStream() override;

protected:
    void DoLogText(const wxString& msg) override;

private:
    wxFFileOutputStream* m_Stream = nullptr;
};
