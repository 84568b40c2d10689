// The single-instance channel: a second process connects to the running
// program's socket and hands over commands, which arrive at the control
// window as request events. The second process is the small client program
// built beside this test (IPC_CLIENT). The toolkit's execute message is not
// answered, so what a refusal shows is what does not arrive, and the log.
#include "Action.h"
#include "CapturedLog.h"
#include "CustomEvent.h"
#include "IPCConnection.h"
#include "IPCServer.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The requests the control window would receive.
class RequestSink : public wxEvtHandler
{
public:
    RequestSink() { Bind(wxEVT_CUSTOM_EVENT, &RequestSink::OnRequest, this); }
    ~RequestSink() override
    {
        for (const Request& request : m_Requests)
            delete request.action;
    }

    struct Request
    {
        int id;
        wxString text;
        int quiet;
        Action* action;
    };
    std::vector<Request> m_Requests;

private:
    void OnRequest(wxCommandEvent& event)
    {
        m_Requests.push_back(
            {event.GetId(), event.GetString(), event.GetInt(), static_cast<Action*>(event.GetClientData())});
    }
};

// A client that speaks the channel's framing by hand, byte by byte: it can
// stop in the middle of a message.
class RawClient
{
public:
    explicit RawClient(const wxString& service)
    {
        m_Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address;
        memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, service.fn_str(), sizeof(address.sun_path) - 1);
        if (connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        {
            close(m_Socket);
            m_Socket = -1;
        }
    }
    ~RawClient() { Close(); }
    void Send(const std::string& bytes)
    {
        if (m_Socket >= 0)
            send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Names the topic and waits for the answer (the server is turned by the
    // test's loop meanwhile).
    template <class Loop> bool Introduce(Loop& loop)
    {
        Send(std::string("\x0a\x0b\x00\x00\x00", 5) + "Vantorelle2");
        char answer = 0;
        loop.Turn([&] { return recv(m_Socket, &answer, 1, MSG_DONTWAIT) == 1; });
        return answer == 10;
    }
    // True when the server's answer to a request arrives within the time.
    bool Answered(int milliseconds)
    {
        struct pollfd ready = {m_Socket, POLLIN, 0};
        char code = 0;
        return m_Socket >= 0 && poll(&ready, 1, milliseconds) == 1 && recv(m_Socket, &code, 1, MSG_DONTWAIT) == 1 &&
               code == 8;
    }
    // True once the server closed the connection.
    bool IsClosedByServer()
    {
        char byte = 0;
        return m_Socket >= 0 && recv(m_Socket, &byte, 1, MSG_DONTWAIT) == 0;
    }
    void Close()
    {
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = -1;
    }

private:
    int m_Socket = -1;
};

// The closing request a client sends after its commands.
std::string ClosingRequest()
{
    return std::string("\x02\x04\x00\x00\x00", 5) + "done" + std::string(1, '\x01');
}

// The header of an execute message of UTF-8 text with the declared size.
std::string ExecuteHeader(unsigned size)
{
    std::string header = {1, 17};
    for (int i = 0; i < 4; ++i)
        header.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return header;
}

class IpcChannel : public testing::Test
{
public:
    // Serves the channel until the condition holds or the time is out.
    bool Turn(const std::function<bool()>& condition, int milliseconds = 5000)
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        const long long deadline = wxGetLocalTimeMillis().GetValue() + milliseconds;
        while (!condition())
        {
            if (wxGetLocalTimeMillis().GetValue() > deadline)
                return false;
            loop.DispatchTimeout(10);
        }
        wxTheApp->ProcessPendingEvents();
        return true;
    }

protected:
    void SetUp() override
    {
        // The service lives in the runtime folder; a private one per test.
        m_Runtime = std::make_unique<TempFolder>();
        chmod(m_Runtime->Path().fn_str(), 0700);
        const char* previous = getenv("XDG_RUNTIME_DIR");
        m_HadRuntime = previous != nullptr;
        if (previous)
            m_PreviousRuntime = previous;
        setenv("XDG_RUNTIME_DIR", m_Runtime->Path().BeforeLast('/').utf8_str(), 1);
        m_Services.m_ControlWindow = &m_Sink;
        CIPCConnection::OpenRequests();
        ASSERT_TRUE(m_Server.Create(CIPCServer::GetServiceName()));
    }
    void TearDown() override
    {
        CIPCConnection::CloseRequests();
        if (m_HadRuntime)
            setenv("XDG_RUNTIME_DIR", m_PreviousRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the client with the arguments while this process serves the
    // channel; returns what the client printed.
    std::string RunClient(const std::vector<std::string>& arguments)
    {
        std::string command = IPC_CLIENT;
        for (std::string argument : arguments)
        {
            // One shell word, whatever it holds.
            size_t at = 0;
            while ((at = argument.find('\'', at)) != std::string::npos)
            {
                argument.replace(at, 1, "'\\''");
                at += 4;
            }
            command += " '" + argument + "'";
        }
        std::atomic<bool> done(false);
        std::string output;
        std::thread client([&]() {
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe)
            {
                char buffer[256];
                while (fgets(buffer, sizeof(buffer), pipe))
                    output += buffer;
                pclose(pipe);
            }
            done = true;
        });
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        const long long deadline = wxGetLocalTimeMillis().GetValue() + 20000;
        while (!done && wxGetLocalTimeMillis().GetValue() < deadline)
            loop.DispatchTimeout(20);
        client.join();
        // The posted requests reach the sink through the pending queue.
        wxTheApp->ProcessPendingEvents();
        return output;
    }

    FakeCoreServices m_Services;
    RequestSink m_Sink;
    std::unique_ptr<TempFolder> m_Runtime;
    bool m_HadRuntime = false;
    std::string m_PreviousRuntime;
    CIPCServer m_Server;
};
} // namespace

TEST_F(IpcChannel, SocketLivesInThePrivateRuntimeFolder)
{
    EXPECT_EQ(CIPCServer::GetServiceName(), m_Runtime->Path() + "vantorelle/vt-ipc");
    struct stat st;
    ASSERT_EQ(stat(m_Runtime->File("vantorelle").fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(IpcChannel, CommandsInEveryTextFormatArriveInOrder)
{
    const std::string output = RunClient({"Vantorelle2", "u8:qI/tmp/a.ics", "u16:qI/tmp/a.ics", "u32:qI/tmp/a.ics",
                                          "odd16:i/tmp/pack.vtskin", "u8:aLunch tomorrow 12:00 \xc3\xa4\xe2\x82\xac",
                                          "u16:I/tmp/\xf0\x9f\x93\x85.ics"});
    EXPECT_EQ(output, "6 sent\n");
    ASSERT_EQ(m_Sink.m_Requests.size(), 6u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_Sink.m_Requests[i].id, 2003);
        EXPECT_EQ(m_Sink.m_Requests[i].text, "/tmp/a.ics");
        EXPECT_EQ(m_Sink.m_Requests[i].quiet, 1);
    }
    EXPECT_EQ(m_Sink.m_Requests[3].id, 2003);
    EXPECT_EQ(m_Sink.m_Requests[3].text, "/tmp/pack.vtskin");
    EXPECT_EQ(m_Sink.m_Requests[3].quiet, 0);
    EXPECT_EQ(m_Sink.m_Requests[4].id, 2006);
    EXPECT_EQ(m_Sink.m_Requests[4].text, wxString::FromUTF8("Lunch tomorrow 12:00 \xc3\xa4\xe2\x82\xac"));
    EXPECT_EQ(m_Sink.m_Requests[5].text, wxString::FromUTF8("/tmp/\xf0\x9f\x93\x85.ics"));
}

TEST_F(IpcChannel, ExecuteNamesOnlyTheProgramsOwnFunctions)
{
    CapturedLog log;
    RunClient({"Vantorelle2", "u8:eGlobal_ShowMonth(3, 'x y')", "u8:eos_exit(1)", "u8:eHotkey_Today()",
               "u8:eVantorelle_Refresh()", "u8:enot an action"});
    EXPECT_TRUE(log.Contains("Refused to execute \"os_exit\""));
    EXPECT_TRUE(log.Contains("Parse error in action"));
    ASSERT_EQ(m_Sink.m_Requests.size(), 3u);
    ASSERT_NE(m_Sink.m_Requests[0].action, nullptr);
    EXPECT_EQ(m_Sink.m_Requests[0].id, 2000);
    EXPECT_EQ(m_Sink.m_Requests[0].action->m_Name, "Global_ShowMonth");
    ASSERT_EQ(m_Sink.m_Requests[0].action->m_Arguments.size(), 2u);
    EXPECT_EQ(m_Sink.m_Requests[0].action->m_Arguments[1], "x y");
    EXPECT_EQ(m_Sink.m_Requests[1].action->m_Name, "Hotkey_Today");
    EXPECT_EQ(m_Sink.m_Requests[2].action->m_Name, "Vantorelle_Refresh");
}

TEST_F(IpcChannel, OversizedAndUnknownMessagesAreRefused)
{
    CapturedLog log;
    RunClient({"Vantorelle2", "big:65534", "bitmap:x", "u8:", "u8:q", "u8:zwhat"});
    EXPECT_TRUE(log.Contains("The IPC format is unknown: 2"));
    EXPECT_TRUE(log.Contains("Unknown data from the client: q"));
    EXPECT_TRUE(log.Contains("Unknown data from the client: zwhat"));
    ASSERT_EQ(m_Sink.m_Requests.size(), 1u);
    EXPECT_EQ(m_Sink.m_Requests[0].id, 2006);
    EXPECT_EQ(m_Sink.m_Requests[0].text.length(), 65534u);

    // 65535 "a" after the letter, with the NUL, make 65537 bytes: one too
    // many. The connection ends there; what the client sends after it is
    // not read.
    RunClient({"Vantorelle2", "big:65535", "u8:aafter"});
    EXPECT_TRUE(log.Contains("An IPC message of 65537 bytes was refused"));
    EXPECT_FALSE(log.Contains("65536 bytes was refused"));
    EXPECT_EQ(m_Sink.m_Requests.size(), 1u);
    EXPECT_EQ(m_Server.GetConnectionCount(), 0u);
}

TEST_F(IpcChannel, AHalfMessageHoldsUpNoOtherClient)
{
    // One client sends half a message and waits; another connects and
    // sends a whole one, which is carried out at once.
    CapturedLog log;
    RawClient half(CIPCServer::GetServiceName());
    ASSERT_TRUE(half.Introduce(*this));
    half.Send(ExecuteHeader(100) + "aHalf");
    Turn([] { return false; }, 200);
    EXPECT_EQ(RunClient({"Vantorelle2", "u8:aWhole"}), "1 sent\n");
    ASSERT_EQ(m_Sink.m_Requests.size(), 1u);
    EXPECT_EQ(m_Sink.m_Requests[0].text, "Whole");

    // The first client goes without the rest: its message is cut short, not
    // a stranger's.
    half.Close();
    EXPECT_TRUE(Turn([&] { return log.Contains("An IPC message was cut short"); })) << log.All();
    EXPECT_FALSE(log.Contains("another user"));
    EXPECT_EQ(m_Sink.m_Requests.size(), 1u);
    EXPECT_TRUE(Turn([&] { return m_Server.GetConnectionCount() == 0; }));
}

TEST_F(IpcChannel, ADeclaredSizeBeyondTheLimitIsRefusedBeforeAnythingIsKept)
{
    // A message that says it is 2 GB long: refused on its header, the
    // connection closed, nothing of it waited for.
    CapturedLog log;
    RawClient client(CIPCServer::GetServiceName());
    ASSERT_TRUE(client.Introduce(*this));
    client.Send(ExecuteHeader(0x80000000u));
    EXPECT_TRUE(Turn([&] { return client.IsClosedByServer(); }));
    EXPECT_TRUE(log.Contains("An IPC message of 2147483648 bytes was refused")) << log.All();
    EXPECT_EQ(m_Server.GetConnectionCount(), 0u);
}

TEST_F(IpcChannel, AClientThatDoesNotNameTheTopicFirstIsRefused)
{
    CapturedLog log;
    RawClient client(CIPCServer::GetServiceName());
    client.Send(ExecuteHeader(3) + "aX");
    EXPECT_TRUE(Turn([&] { return client.IsClosedByServer(); }));
    EXPECT_TRUE(m_Sink.m_Requests.empty());
}

TEST_F(IpcChannel, WrongTopicIsRefused)
{
    EXPECT_EQ(RunClient({"vantorelle2", "u8:I/tmp/a.ics"}), "no connection\n");
    EXPECT_TRUE(m_Sink.m_Requests.empty());
}

TEST_F(IpcChannel, RequestsWaitUntilTheProgramCanCarryThemOut)
{
    CIPCConnection::CloseRequests();
    EXPECT_EQ(RunClient({"Vantorelle2", "u8:I/tmp/first.ics", "u8:eGlobal_Go()"}), "2 sent\n");
    EXPECT_TRUE(m_Sink.m_Requests.empty());
    CIPCConnection::OpenRequests();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(m_Sink.m_Requests.size(), 2u);
    EXPECT_EQ(m_Sink.m_Requests[0].text, "/tmp/first.ics");
    EXPECT_EQ(m_Sink.m_Requests[1].id, 2000);
}

TEST(IpcMessages, DecodingStopsAtTheFirstNul)
{
    struct Case
    {
        std::string bytes;
        wxIPCFormat format;
        wxString text;
    };
    const Case cases[] = {
        {std::string("ab\0cd", 5), wxIPC_UTF8TEXT, "ab"},
        {std::string("a\0b\0\0\0c\0", 8), wxIPC_UTF16TEXT, "ab"},
        // A stray odd byte is no part of the text.
        {std::string("a\0b\0c", 5), wxIPC_UTF16TEXT, "ab"},
        {std::string("a\0\0\0b\0\0\0\0\0\0\0", 12), wxIPC_UTF32TEXT, "ab"},
        {std::string("a\0\0\0b\0", 6), wxIPC_UTF32TEXT, "a"},
        {std::string(), wxIPC_UTF8TEXT, ""},
    };
    for (const Case& c : cases)
    {
        wxString text = "unchanged";
        EXPECT_TRUE(CIPCConnection::DecodeText(c.bytes.data(), c.bytes.size(), c.format, text));
        EXPECT_EQ(text, c.text);
    }
    wxString text;
    EXPECT_FALSE(CIPCConnection::DecodeText("x", 1, wxIPC_TEXT, text));
}

TEST_F(IpcChannel, AProgramThatQuitsAnswersTheClientWhoseCommandItTook)
{
    // The command (a quit, say) is carried out before the client's closing
    // request arrives: the quitting program still answers it, so the second
    // start reports the hand-over as done.
    CapturedLog log;
    RawClient client(CIPCServer::GetServiceName());
    ASSERT_TRUE(client.Introduce(*this));
    client.Send(ExecuteHeader(6) + "aLunch");
    ASSERT_TRUE(Turn(
        [&]
        {
            wxTheApp->ProcessPendingEvents();
            return m_Sink.m_Requests.size() == 1;
        }));
    std::thread late(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.Send(ClosingRequest());
        });
    m_Server.FinishAnswers(5000);
    late.join();
    EXPECT_TRUE(client.Answered(1000));

    // A command that arrives once the program quits is not carried out, and
    // its sender gets no answer.
    RawClient latecomer(CIPCServer::GetServiceName());
    ASSERT_TRUE(latecomer.Introduce(*this));
    latecomer.Send(ExecuteHeader(6) + "aLunch" + ClosingRequest());
    EXPECT_TRUE(Turn([&] { return latecomer.IsClosedByServer(); }));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_Sink.m_Requests.size(), 1u);
    EXPECT_TRUE(log.Contains("arrived while the program quits")) << log.All();
}
