/*
 * Checks the static callbacks and text helpers of CTransferHelper without any network. Memory
 * buffers play the request and reply bodies, hand-written header blocks feed the debug callback
 * and the date reader, and tables of codes feed the error texts. Bytes and Text convert between
 * strings and wxMemoryBuffer, so that expectations stay readable. HandlerLog is passed as the
 * debug callback's user pointer and records what arrives; with a null pointer the line goes to the
 * program log instead.
 */
#include "NetTestSupport.h"
#include "TransferHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
wxMemoryBuffer Bytes(const std::string& text)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(text.data(), text.size());
    return buffer;
}

std::string Text(const wxMemoryBuffer& buffer)
{
    // The buffer carries no terminating zero, so the string is built from pointer and length.
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
}

// Stands in for a calendar handler's log.
class HandlerLog : public ITransferLog
{
public:
    void Log(int level, const wxString& text) override
    {
        m_Levels.push_back(level);
        m_Lines.push_back(text);
    }
    std::vector<int> m_Levels;
    std::vector<wxString> m_Lines;
};

// Starts with a space and has no final stop because it is joined directly to a finished sentence
// in the error table.
const wxString c_Hint =
    " Make sure that your network is working and that your firewall is not blocking the connection";
} // namespace

TEST(MemoryCallbacks, ReadHandsOutTheFrontOfTheBuffer)
{
    wxMemoryBuffer buffer = Bytes("0123456789");
    char out[16];
    // Size and count are multiplied: 2 * 2 asks for 4 bytes. Bytes handed out leave the buffer, so
    // the next read goes on at "4".
    EXPECT_EQ(CTransferHelper::MemRead(out, 2, 2, &buffer), 4u);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(Text(buffer), "456789");

    EXPECT_EQ(CTransferHelper::MemRead(out, 1, 16, &buffer), 6u);
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(buffer.GetDataLen(), 0u);
    // A count of 0 tells libcurl that the body has ended; a missing buffer reads as an empty body.
    EXPECT_EQ(CTransferHelper::MemRead(out, 1, 16, &buffer), 0u);
    EXPECT_EQ(CTransferHelper::MemRead(out, 1, 16, nullptr), 0u);
}

TEST(MemoryCallbacks, WriteAppendsOrOnlyCounts)
{
    wxMemoryBuffer buffer = Bytes("ab");
    char data[] = "cdef";
    EXPECT_EQ(CTransferHelper::MemWrite(data, 2, 2, &buffer), 4u);
    EXPECT_EQ(Text(buffer), "abcdef");
    // The full count is reported even with nowhere to store the data, since libcurl aborts a
    // transfer when a write callback returns less than it was given.
    EXPECT_EQ(CTransferHelper::MemWrite(data, 2, 2, nullptr), 4u);
}

TEST(MemoryCallbacks, SeekRewindsOnlyFromTheStart)
{
    const wxMemoryBuffer source = Bytes("BEGIN:VCALENDAR");
    // The state after 7 of the 15 source bytes were sent. A seek has to rebuild this buffer from
    // the untouched source, as the sent bytes are gone from it.
    wxMemoryBuffer work = Bytes("CALENDAR");
    MemRewind rewind{&work, &source};

    EXPECT_EQ(CTransferHelper::MemSeek(&rewind, 0, SEEK_CUR), CURL_SEEKFUNC_CANTSEEK);
    EXPECT_EQ(CTransferHelper::MemSeek(&rewind, 0, SEEK_END), CURL_SEEKFUNC_CANTSEEK);
    EXPECT_EQ(Text(work), "CALENDAR");

    EXPECT_EQ(CTransferHelper::MemSeek(&rewind, 0, SEEK_SET), CURL_SEEKFUNC_OK);
    EXPECT_EQ(Text(work), "BEGIN:VCALENDAR");
    // The offset counts from the start of the source, not from what is left in the work buffer:
    // skipping 6 bytes drops "BEGIN:". An offset of 99 lies past the 15 bytes and fails.
    EXPECT_EQ(CTransferHelper::MemSeek(&rewind, 6, SEEK_SET), CURL_SEEKFUNC_OK);
    EXPECT_EQ(Text(work), "VCALENDAR");
    EXPECT_EQ(CTransferHelper::MemSeek(&rewind, 99, SEEK_SET), CURL_SEEKFUNC_FAIL);
}

TEST(Masking, RemoveFromStringCases)
{
    // Both markers stay and the text between them is replaced, at each occurrence. Without a
    // closing marker everything after the opening one is cut. Markers match in either case while
    // the text keeps its own spelling, and a "\r" before the closing "\n" goes with the secret.
    struct Case
    {
        const char* m_In;
        const char* m_Open;
        const char* m_Close;
        const char* m_Out;
    } cases[] = {
        {"Email=a&Passwd=hunter2&service=cl", "Passwd=", "&", "Email=a&Passwd=<REMOVED FROM LOG>&service=cl"},
        {"Email=a&Passwd=hunter2", "Passwd=", "&", "Email=a&Passwd="},
        {"no secret here", "Passwd=", "&", "no secret here"},
        {"Passwd=one&x=1&Passwd=two&y=2", "Passwd=", "&",
         "Passwd=<REMOVED FROM LOG>&x=1&Passwd=<REMOVED FROM LOG>&y=2"},
        {"Host: h\r\nauthorization: Bearer tok\r\nAccept: */*", "Authorization:", "\n",
         "Host: h\r\nauthorization:<REMOVED FROM LOG>\nAccept: */*"},
    };
    for (const Case& c : cases)
    {
        wxString text = c.m_In;
        CTransferHelper::RemoveFromString(text, c.m_Open, c.m_Close);
        EXPECT_EQ(text, c.m_Out) << c.m_In;
    }
}

TEST(DebugCallback, LinesArePrefixedTrimmedEscapedAndMasked)
{
    // Covers the order of the steps: the end is trimmed with the prefix already in place, so empty
    // data gives "CURLINFO_END:" without the space. Percent signs come out doubled, and SSL data
    // gets no prefix.
    struct Case
    {
        curl_infotype m_Type;
        std::string m_Data;
        const char* m_Line;
    } cases[] = {
        {CURLINFO_TEXT, "Connected to host\n", "CURLINFO_TEXT: Connected to host"},
        {CURLINFO_HEADER_IN, "HTTP/1.1 200 OK\r\n", "CURLINFO_HEADER_IN: HTTP/1.1 200 OK"},
        {CURLINFO_DATA_IN, "100% done  \n", "CURLINFO_DATA_IN: 100%% done"},
        {CURLINFO_DATA_OUT, "Email=a&Passwd=hunter2&x=1",
         "CURLINFO_DATA_OUT: Email=a&Passwd=<REMOVED FROM LOG>&x=1"},
        {CURLINFO_END, "", "CURLINFO_END:"},
        {CURLINFO_SSL_DATA_IN, "tls", "tls"},
        // The debug block of the request headers holds every header line.
        {CURLINFO_HEADER_OUT,
         "GET / HTTP/1.1\r\nProxy-Authorization: Basic cHJveHk6cHc=\r\nAuthorization: Basic dXNlcjpwdw==\r\n"
         "Accept: */*\r\n\r\n",
         "CURLINFO_HEADER_OUT: GET / HTTP/1.1\r\nProxy-Authorization:<REMOVED FROM "
         "LOG>\nAuthorization:<REMOVED FROM "
         "LOG>\nAccept: */*"},
        // The last line's end was trimmed: only the header name stays.
        {CURLINFO_HEADER_OUT, "Authorization: Basic dXNlcjpwdw==\r\n", "CURLINFO_HEADER_OUT: Authorization:"},
    };
    for (const Case& c : cases)
    {
        HandlerLog log;
        // The callback takes a non-const pointer, so each case works on its own copy.
        std::string data = c.m_Data;
        EXPECT_EQ(CTransferHelper::DebugWrite(nullptr, c.m_Type, data.data(), data.size(), &log), 0);
        // Must be an assertion that stops the test, because the next lines index element 0.
        ASSERT_EQ(log.m_Lines.size(), 1u);
        EXPECT_EQ(log.m_Levels[0], LOG_VERBOSE);
        EXPECT_EQ(log.m_Lines[0], c.m_Line) << c.m_Data;
    }
}

TEST(DebugCallback, WithoutAHandlerTheProgramLogIsUsed)
{
    LogToFile log;
    std::string data = "Authorization: Bearer sekrit-token\r\n";
    CTransferHelper::DebugWrite(nullptr, CURLINFO_HEADER_OUT, data.data(), data.size(), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("CURLINFO_HEADER_OUT: Authorization:"), std::string::npos) << text;
    // Trimming removes the line end that would close the masked range, so the token is cut off
    // instead of being replaced by the marker text.
    EXPECT_EQ(text.find("sekrit"), std::string::npos) << text;
}

TEST(ServerTime, TheDateHeaderIsReadInUtc)
{
    wxMemoryBuffer headers =
        Bytes("HTTP/1.1 200 OK\r\nServer: x\r\nDate: Tue, 03 Jun 2008 11:05:30 GMT\r\n\r\n");
    const size_t before = headers.GetDataLen();
    const icaltimetype time = CTransferHelper::GetServerTime(headers);
    // Reading the date appends one byte to the caller's buffer, so a length needed later has to be
    // taken before the call.
    EXPECT_EQ(headers.GetDataLen(), before + 1);
    EXPECT_EQ(time.year, 2008);
    EXPECT_EQ(time.month, 6);
    EXPECT_EQ(time.day, 3);
    EXPECT_EQ(time.hour, 11);
    EXPECT_EQ(time.minute, 5);
    EXPECT_EQ(time.second, 30);
    EXPECT_TRUE(icaltime_is_utc(time));
}

TEST(ServerTime, UnusableHeadersGiveTheNullTime)
{
    // In turn: an unknown month name, a time ten seconds after the epoch, no Date header, a Date
    // line without a line end, and a date in ISO form.
    const char* cases[] = {
        "HTTP/1.1 200 OK\r\nDate: Tue, 03 Foo 2008 11:05:30 GMT\r\n\r\n",
        "HTTP/1.1 200 OK\r\nDate: Thu, 01 Jan 1970 00:00:10 GMT\r\n\r\n",
        "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n",
        "HTTP/1.1 200 OK\r\nDate: Tue, 03 Jun 2008 11:05:30 GMT",
        "HTTP/1.1 200 OK\r\nDate: 2008-06-03T11:05:30Z\r\n\r\n",
    };
    for (const char* headers : cases)
    {
        wxMemoryBuffer buffer = Bytes(headers);
        EXPECT_TRUE(icaltime_is_null_time(CTransferHelper::GetServerTime(buffer))) << headers;
    }
}

TEST(ServerTime, LowerCaseHeaderNamesAreRead)
{
    // HTTP/2 sends header names in lower case; the month name is matched without regard to case
    // too.
    wxMemoryBuffer headers = Bytes("HTTP/2 200\r\ndate: Tue, 03 jun 2008 11:05:30 GMT\r\n\r\n");
    const icaltimetype time = CTransferHelper::GetServerTime(headers);
    EXPECT_EQ(time.year, 2008);
    EXPECT_EQ(time.month, 6);
}

TEST(ErrorTexts, ByResultCodeAndReply)
{
    // A non-zero result decides the text alone. With result 0 the response is looked up by
    // protocol, so 404 is "Not Found" for HTTP but unknown for FTP, and protocol 0 knows no codes.
    // Results outside the known range, such as -1 and 78, must give "Unknown error".
    struct Case
    {
        int m_Result;
        int m_Response;
        int m_Protocol;
        wxString m_Text;
    } cases[] = {
        {6, 0, PROTOCOL_HTTP, "Unable to resolve the host." + c_Hint},
        {7, 0, PROTOCOL_HTTP, "Unable to connect to the server." + c_Hint},
        {35, 0, PROTOCOL_HTTPS, "Secure connection (SSL) to the server failed." + c_Hint},
        {5, 0, PROTOCOL_HTTP, "Unable to resolve the proxy. Verify that your proxy settings are correct."},
        {28, 0, PROTOCOL_HTTP, "The timeout time was reached"},
        {44, 0, PROTOCOL_HTTP, "NOT USED"},
        {51, 0, PROTOCOL_HTTP, "Unknown error"},
        {52, 0, PROTOCOL_HTTP, "When this is a specific error"},
        {77, 0, PROTOCOL_HTTP, "Could not load CACERT file, missing or wrong format"},
        {78, 0, PROTOCOL_HTTP, "Unknown error"},
        {-1, 0, PROTOCOL_HTTP, "Unknown error"},
        {0, 404, PROTOCOL_HTTP, "Not Found"},
        {0, 302, PROTOCOL_HTTPS, "Moved temporarily"},
        {0, 306, PROTOCOL_HTTP, "Unknown error"},
        {0, 530, PROTOCOL_FTP, "User not logged in"},
        {0, 257, PROTOCOL_FTP, "\"PATHNAME\" created"},
        {0, 404, PROTOCOL_FTP, "Unknown error"},
        {0, 200, 0, "Unknown error"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CTransferHelper::GetErrorText(c.m_Result, c.m_Response, c.m_Protocol), c.m_Text)
            << c.m_Result << "/" << c.m_Response;
        // Both functions have to agree on each row, whichever of them a caller uses.
        EXPECT_EQ(wxString(CTransferHelper::GetError(c.m_Result, c.m_Response, c.m_Protocol)), c.m_Text);
    }
}
