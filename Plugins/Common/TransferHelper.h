#pragma once

#include <wx/buffer.h>
#include <wx/string.h>

#include <curl/curl.h>
#include <libical/ical.h>

// Protocol of a transfer, for the reply texts of GetErrorText.
enum PROTOCOL_TYPE
{
    PROTOCOL_HTTP = 1,
    PROTOCOL_HTTPS = 2,
    PROTOCOL_FTP = 3,
};

// The log of the calendar a transfer runs for: its handler's own log, which
// puts the calendar's name in front of each line.
class ITransferLog
{
public:
    virtual ~ITransferLog() = default;
    virtual void Log(int level, const wxString& text) = 0;
};

// The rewind record of MemSeek: the buffer that MemRead consumes and the
// complete data it was filled from.
struct MemRewind
{
    wxMemoryBuffer* m_Work;
    const wxMemoryBuffer* m_Source;
};

// What a calendar handler that talks to a server needs around libcurl:
// in-memory upload and download callbacks, a debug callback that keeps
// credentials out of the log, the server's clock, and readable error texts.
// The calendar worker frame (CThreadHelper) carries these by deriving from
// this class.
class CTransferHelper
{
public:
    // Write callback: appends to the wxMemoryBuffer given as user pointer.
    static size_t MemWrite(void* data, size_t size, size_t count, void* buffer);
    // Read callback: hands out bytes from the front of the wxMemoryBuffer
    // given as user pointer and drops them from it.
    static size_t MemRead(void* destination, size_t size, size_t count, void* buffer);
    // Seek callback with a MemRewind record: only rewinds from the start.
    static int MemSeek(void* rewind, curl_off_t offset, int origin);
    // Debug callback; the user pointer is an ITransferLog or null.
    static int DebugWrite(CURL* handle, curl_infotype type, char* data, size_t size, void* log);

    // Replaces what follows each `opening` (matched ignoring case) up to
    // the next `closing` with "<REMOVED FROM LOG>"; without a closing text
    // everything after the opening text is dropped.
    static void RemoveFromString(wxString& text, const wxString& opening, const wxString& closing);

    // The time of the "Date:" header in the response headers, in UTC; the
    // null time when there is none or it cannot be read. Appends a zero
    // byte to the buffer.
    static icaltimetype GetServerTime(wxMemoryBuffer& headers);

    // A readable text for a libcurl result code, or for the reply code when
    // the transfer itself worked.
    static wxString GetErrorText(int result, int responseCode, int protocol);
    // GetErrorText's result, valid until this thread's next call.
    static const wchar_t* GetError(int result, int responseCode, int protocol);
};
