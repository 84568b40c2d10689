/*
 * Connects libcurl to memory buffers and turns the outcome of a transfer into something the
 * program can use. MemWrite collects received bytes, MemRead hands out an upload and uses it up,
 * and MemSeek refills it from the untouched source when libcurl has to send again. DebugWrite
 * passes the trace through RemoveFromString before logging it. GetServerTime takes the server's
 * clock from collected headers, and GetErrorText picks a message by curl result or reply code.
 */
#include "TransferHelper.h"

#include "Log.h"

#include <wx/intl.h>
#include <wx/regex.h>

#include <cstring>

namespace
{
// Indexed by curl result code, so each text has to keep its position: 28 gives the timeout text.
// The entries for 5, 6, 7 and 35 only hold their places, since GetErrorText answers those codes
// itself with translated texts.
const char* const c_CurlTexts[] = {
    nullptr,
    "Unsupported protocol",
    "Initialization failed",
    "The URL is malformed",
    "The URL is malformed",
    "Unable to resolve the proxy. Verify that your proxy settings are correct.",
    "Unable to resolve the host.",
    "Unable to connect to the server.",
    "Weird reply from the FTP server",
    "A service was denied by the FTP server due to lack of access",
    "Incorrect FTP password",
    "Weird password reply from the server",
    "Weird user reply from the server",
    "Weird PASV reply from the server",
    "Weird 227 reply from the server",
    "Cannot get the FTP host",
    "Cannot reconnect to the FTP server",
    "Unable to set FTP to binary mode",
    "Partial file",
    "Unable to retrieve the file",
    "FTP write error",
    "FTP quote error",
    "HTTP returned error",
    "Write error",
    "Malformed username",
    "Failed FTP upload",
    "Couldn't open/read from file",
    "Out of memory",
    "The timeout time was reached",
    "TYPE A failed",
    "FTP PORT operation failed",
    "The REST command failed",
    "The SIZE command failed",
    "RANGE command didn't work",
    "HTTP post error",
    "Secure connection (SSL) to the server failed.",
    "Couldn't resume download",
    "Couldn't read the file",
    "LDAP bind error",
    "LDAP search failed",
    "Library not found",
    "Function not found",
    "Aborted by callback",
    "Bad function argument",
    "NOT USED",
    "CURLOPT_INTERFACE failed",
    "NOT USED",
    "catch endless re-direct loops",
    "User specified an unknown option",
    "Malformed telnet option",
    "NOT USED",
    nullptr,
    "When this is a specific error",
    "SSL crypto engine not found",
    "Can not set SSL crypto engine as default",
    "Failed sending network data",
    "Failure in receiving network data",
    "Share is in use",
    "Problem with the local certificate",
    "Couldn't use specified cipher",
    "Peer's certificate wasn't ok",
    "Unrecognized transfer encoding",
    "Invalid LDAP URL",
    "Maximum file size exceeded",
    "Requested FTP SSL level failed",
    "Sending the data requires a rewind that failed",
    "Failed to initialise ENGINE",
    "User: password or similar was not accepted and we failed to login",
    "File not found on server",
    "Permission problem on server",
    "Out of disk space on server",
    "Illegal TFTP operation",
    "Unknown transfer ID",
    "File already exists",
    "No such user",
    "Conversion failed",
    "Caller must register conversion callbacks",
    "Could not load CACERT file, missing or wrong format",
};
// Highest valid index of the 78 entries above. It must change together with the table, because
// GetErrorText reads the array up to and including it.
const int c_LastCurlText = 77;

struct ReplyText
{
    int m_Code;
    const char* m_Text;
};

const ReplyText c_HttpTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Moved temporarily"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};

// Kept apart from the HTTP table because one number can mean different things: 202 is "Accepted"
// there and "Command not implemented" here.
const ReplyText c_FtpTexts[] = {
    {110, "Restart marker reply"},
    {120, "Service ready in (n) minutes"},
    {125, "Data connection already open, transfer starting"},
    {150, "File status okay, about to open data connection"},
    {200, "Command okay"},
    {202, "Command not implemented"},
    {211, "System status, or system help reply"},
    {212, "Directory status"},
    {213, "File status"},
    {214, "Help message"},
    {215,
     "NAME system type. (NAME is an official system name from the list in the Assigned Numbers document.)"},
    {220, "Service ready for new user"},
    {221, "Service closing control connection. (Logged out if appropriate.)"},
    {225, "Data connection open, no transfer in progress"},
    {226, "Closing data connection. Requested file action successful (file transfer, abort, etc.)"},
    {227, "Entering Passive Mode"},
    {230, "User logged in, proceed"},
    {250, "Requested file action okay, completed"},
    {257, "\"PATHNAME\" created"},
    {331, "User name okay, need password"},
    {332, "Need account for login"},
    {350, "Requested file action pending further information"},
    {421, "Service not available, closing control connection"},
    {425, "Can't open data connection"},
    {426, "Connection closed, transfer aborted"},
    {450, "Requested file action not taken. File unavailable (e.g., file busy)"},
    {451, "Requested action aborted, local error in processing"},
    {452, "Requested action not taken. Insufficient storage space in system"},
    {500, "Syntax error, command unrecognized. This may include errors such as command line too long"},
    {501, "Syntax error in parameters or arguments"},
    {502, "Command not implemented"},
    {503, "Bad sequence of commands"},
    {504, "Command not implemented for that parameter"},
    {530, "User not logged in"},
    {532, "Need account for storing files"},
    {550, "Requested action not taken. File unavailable (e.g., file not found, no access)"},
    {552, "Requested file action aborted, storage allocation exceeded"},
    {553, "Requested action not taken. Illegal file name"},
};

// The array size is deduced from the argument, so a table can grow without a separate count. A
// code that is not listed, such as HTTP 429, gives nullptr.
template <size_t N>
const char* FindReply(const ReplyText (&table)[N], int code)
{
    for (const ReplyText& entry : table)
        if (entry.m_Code == code)
            return entry.m_Text;
    return nullptr;
}

const char* const c_Removed = "<REMOVED FROM LOG>";
} // namespace

// libcurl takes a count smaller than it offered as a write error and aborts the transfer. Without
// a buffer the data is therefore dropped but still reported as taken.
size_t CTransferHelper::MemWrite(void* data, size_t size, size_t count, void* buffer)
{
    const size_t bytes = size * count;
    if (buffer)
        static_cast<wxMemoryBuffer*>(buffer)->AppendData(data, bytes);
    return bytes;
}

// Consumes the buffer from the front: with 10 bytes held and 4 wanted, 4 are copied and the other
// 6 become the new content. Asked for more than is held, it gives what is left; the call after
// that returns 0, which libcurl takes as the end of the upload.
size_t CTransferHelper::MemRead(void* destination, size_t size, size_t count, void* data)
{
    if (!data)
        return 0;
    wxMemoryBuffer& buffer = *static_cast<wxMemoryBuffer*>(data);
    const size_t wanted = size * count;
    const size_t held = buffer.GetDataLen();
    if (held < wanted)
    {
        if (held)
            memcpy(destination, buffer.GetData(), held);
        buffer.SetDataLen(0);
        return held;
    }
    memcpy(destination, buffer.GetData(), wanted);
    // The remainder is copied to a buffer of its own, as moving it forward in place could overlap.
    // It is empty when held equals wanted.
    wxMemoryBuffer rest(1024);
    rest.AppendData(static_cast<const char*>(buffer.GetData()) + wanted, held - wanted);
    buffer = rest;
    return wanted;
}

int CTransferHelper::MemSeek(void* data, curl_off_t offset, int origin)
{
    if (origin != SEEK_SET || !data)
        return CURL_SEEKFUNC_CANTSEEK;
    MemRewind* rewind = static_cast<MemRewind*>(data);
    // m_Work and m_Source must not share storage. Copies of a wxMemoryBuffer refer to the same
    // data, so with a plain copy this line would empty the source too and leave nothing to send
    // again.
    rewind->m_Work->SetDataLen(0);
    const size_t length = rewind->m_Source->GetDataLen();
    // An offset equal to the length is valid and leaves nothing to send. With 100 bytes in the
    // source, offset 40 puts the last 60 back into the work buffer.
    if (offset < 0 || static_cast<size_t>(offset) > length)
        return CURL_SEEKFUNC_FAIL;
    rewind->m_Work->AppendData(static_cast<const char*>(rewind->m_Source->GetData()) + offset,
                               length - offset);
    return CURL_SEEKFUNC_OK;
}

// The block is not zero-terminated, so size bounds each conversion. Types without a case below,
// such as raw SSL data, are logged without a label.
int CTransferHelper::DebugWrite(CURL* handle, curl_infotype type, char* data, size_t size, void* log)
{
    wxString line;
    switch (type)
    {
    case CURLINFO_TEXT:
        line = "CURLINFO_TEXT: ";
        break;
    case CURLINFO_HEADER_IN:
        line = "CURLINFO_HEADER_IN: ";
        break;
    case CURLINFO_HEADER_OUT:
        line = "CURLINFO_HEADER_OUT: ";
        break;
    case CURLINFO_DATA_IN:
        line = "CURLINFO_DATA_IN: ";
        break;
    case CURLINFO_DATA_OUT:
        line = "CURLINFO_DATA_OUT: ";
        break;
    case CURLINFO_END:
        line = "CURLINFO_END: ";
        break;
    default:
        break;
    }

    wxString text = wxString::FromUTF8(data, size);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8. These are read again in
    // the local encoding, unless the block starts with a zero byte.
    if (text.empty() && size > 0 && data[0] != 0)
        text = wxString(data, wxConvLocal, size);
    line += text;
    line.Trim(true);
    line.Replace("%", "%%");
    // Has to stay ahead of the logging below, since the trace holds the request as it was sent.
    RemoveFromString(line, "Passwd=", "&");
    RemoveFromString(line, "Authorization:", "\n");

    if (log)
        static_cast<ITransferLog*>(log)->Log(LOG_VERBOSE, line);
    else
        CLog::Verbose(line);
    return 0;
}

// Replaces what stands between opening and closing but keeps both: in "Passwd=abc&x=1" only "abc"
// gives way to the marker. Unlike opening, closing is matched in exact case.
void CTransferHelper::RemoveFromString(wxString& text, const wxString& opening, const wxString& closing)
{
    // Every occurrence, in any case: one debug block can hold several
    // header lines ("Authorization:" and "Proxy-Authorization:"), and HTTP/2
    // writes header names in lower case.
    const wxString openingLower = opening.Lower();
    size_t from = 0;
    for (;;)
    {
        const size_t found = text.Lower().find(openingLower, from);
        if (found == wxString::npos)
            return;
        const size_t start = found + opening.length();
        const size_t end = text.find(closing, start);
        // With no closing text the value may run to the end of the block, so all of the rest is
        // cut and no marker is put in.
        if (end == wxString::npos)
        {
            text.erase(start);
            return;
        }
        text.replace(start, end - start, c_Removed);
        from = start + strlen(c_Removed);
    }
}

icaltimetype CTransferHelper::GetServerTime(wxMemoryBuffer& headers)
{
    icaltimetype result = icaltime_null_time();
    const char zero = 0;
    // The zero ends the text for FromUTF8, which gets no length here. It stays in the caller's
    // buffer, so the headers must be complete by now: anything appended later lies behind the zero
    // and is not read.
    headers.AppendData(&zero, 1);
    const wxString text = wxString::FromUTF8(static_cast<const char*>(headers.GetData()));

    // Header names are case-insensitive (HTTP/2 sends them in lower case).
    const size_t start = text.Lower().find("date:");
    if (start == wxString::npos)
        return result;
    const size_t end = text.find("\r\n", start);
    if (end == wxString::npos)
        return result;
    const wxString line = text.substr(start, end - start);

    // The four characters after the header name are the weekday and its comma, as in "Tue,".
    // Groups 1 to 6 are day, month name, year, hour, minute and second. Day and year need two and
    // four digits, so other date forms give a null time.
    wxRegEx date("Date: .{4} (\\d{2}) (.{3}) (\\d{4}) (\\d{2}):(\\d{2}):(\\d{2})",
                 wxRE_ADVANCED | wxRE_ICASE);
    if (!date.Matches(line))
        return result;

    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // 0 stands for not found and keeps the search going: "Nov" matches at index 10 and gives 11.
    int month = 0;
    const wxString name = date.GetMatch(line, 2);
    for (int i = 0; i < 12 && month == 0; ++i)
        if (name.CmpNoCase(months[i]) == 0)
            month = i + 1;
    long day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The pattern let only two or four digits through, so these conversions cannot fail and their
    // results need no test.
    date.GetMatch(line, 1).ToLong(&day);
    date.GetMatch(line, 3).ToLong(&year);
    date.GetMatch(line, 4).ToLong(&hour);
    date.GetMatch(line, 5).ToLong(&minute);
    date.GetMatch(line, 6).ToLong(&second);
    // An unknown month name and the year 1970 both give the null time, which a caller cannot tell
    // from a missing header.
    if (month == 0 || year == 1970)
        return result;

    result.year = static_cast<int>(year);
    result.month = month;
    result.day = static_cast<int>(day);
    result.hour = static_cast<int>(hour);
    result.minute = static_cast<int>(minute);
    result.second = static_cast<int>(second);
    result.is_date = 0;
    result.zone = icaltimezone_get_utc_timezone();
    return result;
}

// A result of 0 means curl itself met no error, so the text comes from the server's reply code and
// the table of its protocol. For other results responseCode is ignored.
wxString CTransferHelper::GetErrorText(int result, int responseCode, int protocol)
{
    wxString hint =
        _("Make sure that your network is working and that your firewall is not blocking the connection.");
    if (hint.EndsWith("."))
        hint.RemoveLast();
    hint = " " + hint;

    if (result == 0)
    {
        const char* text = nullptr;
        if (protocol == PROTOCOL_HTTP || protocol == PROTOCOL_HTTPS)
            text = FindReply(c_HttpTexts, responseCode);
        else if (protocol == PROTOCOL_FTP)
            text = FindReply(c_FtpTexts, responseCode);
        return text ? wxString(text) : wxString("Unknown error");
    }

    switch (result)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return _("Unable to resolve the proxy. Verify that your proxy settings are correct.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return _("Unable to resolve the host.") + hint;
    case CURLE_COULDNT_CONNECT:
        return _("Unable to connect to the server.") + hint;
    case CURLE_SSL_CONNECT_ERROR:
        return _("Secure connection (SSL) to the server failed.") + hint;
    default:
        break;
    }
    // Codes above 77, negative ones and the empty slot at 51 end in the general text below.
    if (result > 0 && result <= c_LastCurlText && c_CurlTexts[result])
        return c_CurlTexts[result];
    return "Unknown error";
}

// The pointer leads into the thread's own text and is valid only until the next GetError call on
// the same thread, so a caller that keeps the message has to copy it.
const wchar_t* CTransferHelper::GetError(int result, int responseCode, int protocol)
{
    // One text per thread: calendar workers report their errors in parallel.
    thread_local wxString text;
    text = GetErrorText(result, responseCode, protocol);
    return text.wc_str();
}
