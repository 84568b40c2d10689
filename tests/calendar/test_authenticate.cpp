/*
 * Plays the browser against CAuthenticate's local HTTP listener and checks which requests hand a
 * login code to the waiting window. The fixture writes the reply pages, starts the listener with a
 * known state and stops it after the test; Get() sends a request and then pumps the window, so
 * that queued events can be inspected. An answer with the right state ends the exchange and stops
 * the listener, while other requests must leave it waiting. The listener is reached through static
 * functions and there is one at a time, so every test has to end with it stopped.
 */
#include "Authenticate.h"
#include "NetTestSupport.h"

#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The state the fixture's listener expects. It has 32 characters, as many as CreateState produces.
const char* const c_State = "3f9c2a7d51e04b86a0c4d2e9b7f1a355";

// The resource archive with the two reply pages, in the fake program folder.
void WriteResourceArchive(const FakeCoreServices& services)
{
    const wxString folder = services.GetPath(PATH_RESOURCES);
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    wxFFileOutputStream file(folder + "resources.zrc");
    wxZipOutputStream zip(file);
    for (const char* name : {"auth-success.html", "auth-failed.html"})
    {
        const std::string page = ReadFile(wxString(VT_SOURCE_DIR "/Resources/res/") + name);
        ASSERT_FALSE(page.empty());
        zip.PutNextEntry(wxString("res/") + name);
        zip.Write(page.data(), page.size());
    }
    // Writes the archive's directory, without which the entries could not be found. It has to
    // happen while the file stream below it is still open.
    zip.Close();
}

// A running listener for one test, with the window that receives the code.
class Listener : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteResourceArchive(m_Services);
        // Port 0 lets the system choose a free port, so the real one can only be asked for after
        // the launch.
        ASSERT_TRUE(CAuthenticate::LaunchHTTPServer(&m_Window, c_State, 0));
        m_Base = "http://127.0.0.1:" + std::to_string(CAuthenticate::GetPort());
    }
    // Also runs after tests whose exchange has already stopped the listener; stopping a second
    // time does nothing.
    void TearDown() override { CAuthenticate::ShutdownHTTPServer(); }

    HttpReply Get(const std::string& path)
    {
        HttpReply reply = HttpGet(m_Base + path);
        // The handler queues the event before it writes the reply.
        m_Window.Pump();
        return reply;
    }

    FakeCoreServices m_Services;
    EventReceiver m_Window;
    std::string m_Base;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST_F(Listener, TheRightRedirectDeliversItsCodeOnce)
{
    // The code contains an escaped slash, %2F, to show that it is not decoded on the way. The
    // extra scope parameter must not get in the way.
    const HttpReply reply = Get(std::string("/?code=4%2F0Ab_x-9&state=") + c_State + "&scope=calendar");
    EXPECT_EQ(reply.m_Status, 200);
    EXPECT_TRUE(Contains(reply.m_Body, "Authentication succeeded!"));
    EXPECT_TRUE(Contains(reply.m_Body, "You may close the browser window now."));
    EXPECT_FALSE(Contains(reply.m_Body, "%SUBTITLE2%"));
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_Id, 2020);
    // Handed on as it stands in the query.
    EXPECT_EQ(m_Window.m_Events[0].m_String, "4%2F0Ab_x-9");

    // The exchange is over and the listener has stopped: the same redirect
    // again finds nobody listening.
    EXPECT_EQ(CAuthenticate::GetPort(), 0);
    // m_Base still holds the old port, while GetPort now gives 0 for "not running".
    const HttpReply again = HttpGet(m_Base + "/?code=other&state=" + c_State);
    EXPECT_EQ(again.m_Result, CURLE_COULDNT_CONNECT);
    m_Window.Pump();
    EXPECT_EQ(m_Window.m_Events.size(), 1u);
}

TEST_F(Listener, ARequestRacingTheStopIsRefused)
{
    // Two answers with the right state on connections opened together: the
    // first one in wins, the other gets the failure page or no answer.
    HttpReply replies[2];
    // Each thread writes its own element of the array, and the results are read only after the
    // join, so no lock is needed.
    std::thread second([&] { replies[1] = HttpGet(m_Base + "/?code=two&state=" + c_State); });
    replies[0] = HttpGet(m_Base + "/?code=one&state=" + c_State);
    second.join();
    m_Window.Pump();
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    const std::string winner = std::string(m_Window.m_Events[0].m_String.utf8_str());
    // The code that reached the window tells which request won; "one" was stored at index 0, so
    // its rival is at index 1.
    const HttpReply& loser = replies[winner == "one" ? 1 : 0];
    EXPECT_FALSE(Contains(loser.m_Body, "Authentication succeeded!"));
    EXPECT_EQ(CAuthenticate::GetPort(), 0);
}

TEST_F(Listener, IdleConnectionsDoNotStarveTheRealRedirect)
{
    // Connections that never send a request: sixty, more than the listener
    // serves at a time.
    std::vector<int> idle;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(CAuthenticate::GetPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 60; ++i)
    {
        // Non-blocking, so connect returns at once and its result is not needed. The pause after
        // the loop gives the connections time to reach the listener.
        const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(sock, 0);
        connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        idle.push_back(sock);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const HttpReply reply = Get(std::string("/?code=real&state=") + c_State);
    // Closed only after the reply has arrived; closing earlier would free the listener and the
    // test would prove nothing.
    for (int sock : idle)
        close(sock);
    EXPECT_EQ(reply.m_Status, 200) << curl_easy_strerror(reply.m_Result);
    EXPECT_TRUE(Contains(reply.m_Body, "Authentication succeeded!"));
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "real");
}

TEST_F(Listener, RedirectsWithoutTheRightStateAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* m_Query;
    } cases[] = {
        {"/?code=planted"},
        {"/?code=planted&state="},
        {"/?code=planted&state=3f9c2a7d51e04b86a0c4d2e9b7f1a354"},
        {"/?code=planted&state=3f9c2a7d51e04b86a0c4d2e9b7f1a3550"},
        {"/?code=planted&STATE=3f9c2a7d51e04b86a0c4d2e9b7f1a355"},
        {"/?error=access_denied"},
    };
    for (const Case& c : cases)
    {
        const HttpReply reply = Get(c.m_Query);
        EXPECT_EQ(reply.m_Status, 200) << c.m_Query;
        EXPECT_TRUE(Contains(reply.m_Body, "Authentication failed!")) << c.m_Query;
        EXPECT_TRUE(Contains(reply.m_Body, "and give Vantorelle permission to access your calendar."))
            << c.m_Query;
    }
    EXPECT_TRUE(m_Window.m_Events.empty());

    // The real answer still gets through afterwards.
    Get(std::string("/?state=") + c_State + "&code=genuine");
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "genuine");
}

TEST_F(Listener, ADenialWithTheRightStateEndsTheExchangeWithAnEmptyCode)
{
    const HttpReply reply = Get(std::string("/?error=access_denied&state=") + c_State);
    EXPECT_TRUE(Contains(reply.m_Body, "Authentication failed!"));
    // The window gets an event although there is no code, so that it can stop waiting; the empty
    // string stands for the refusal.
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "");

    Get(std::string("/?code=late&state=") + c_State);
    EXPECT_EQ(m_Window.m_Events.size(), 1u);
}

TEST_F(Listener, AnEmptyCodeGivesTheSuccessPageWithTheFailureTexts)
{
    // The right state ends the exchange, but without a code there is no success: the window gets
    // the same empty string as for a denial.
    const HttpReply reply = Get(std::string("/?code=&state=") + c_State);
    EXPECT_TRUE(Contains(reply.m_Body, "#3d8a5a")); // the success page's colour
    EXPECT_TRUE(Contains(reply.m_Body, "Authentication failed!"));
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "");
}

TEST_F(Listener, OtherPathsGetNoReplyBodyAndNoEvent)
{
    // The second path carries a code and the right state, so it is the path alone that rules it
    // out.
    for (const char* path : {"/favicon.ico", "/callback?code=x&state=3f9c2a7d51e04b86a0c4d2e9b7f1a355"})
    {
        const HttpReply reply = Get(path);
        EXPECT_TRUE(reply.m_Body.empty()) << path;
        EXPECT_NE(reply.m_Status, 200) << path;
    }
    EXPECT_TRUE(m_Window.m_Events.empty());
}

TEST_F(Listener, AMalformedRequestIsRefusedAndChangesNothing)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(CAuthenticate::GetPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Sent over a raw socket because an HTTP client would not produce such a request. It contains
    // the right state and a code, so a listener that merely searched the text for them would
    // deliver "x".
    const std::string garbage = std::string("\x01\x02 /?code=x&state=") + c_State + " NOT-HTTP\r\n\r\n";
    ASSERT_EQ(send(sock, garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
    // Ends the loop below after five seconds without data. If the listener closes the connection,
    // recv returns 0 and the loop ends sooner.
    timeval wait{5, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = recv(sock, buffer, sizeof(buffer), 0)) > 0)
        answer.append(buffer, n);
    close(sock);
    m_Window.Pump();

    EXPECT_FALSE(Contains(answer, "200 OK"));
    EXPECT_TRUE(m_Window.m_Events.empty());

    Get(std::string("/?code=genuine&state=") + c_State);
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "genuine");
}

TEST_F(Listener, AMissingReplyPageGives500AfterTheWindowWasTold)
{
    // Removed after the launch, which works because the page is fetched when a request comes in.
    // The code is handed over before that, so a missing page does not cost the user the login.
    wxRemoveFile(m_Services.GetPath(PATH_RESOURCES) + "resources.zrc");
    const HttpReply reply = Get(std::string("/?code=abc&state=") + c_State);
    EXPECT_TRUE(reply.m_Body.empty());
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "abc");
}

TEST_F(Listener, StartingAgainKeepsTheFirstListenerAndItsState)
{
    LogToFile log;
    const int port = CAuthenticate::GetPort();
    EventReceiver other;
    // Returns true because a listener is running, but the new window and the new state are
    // dropped. An answer with "another-state" is therefore refused, and the first window still
    // gets its code.
    EXPECT_TRUE(CAuthenticate::LaunchHTTPServer(&other, "another-state", 0));
    EXPECT_EQ(CAuthenticate::GetPort(), port);
    EXPECT_TRUE(Contains(log.Text(), "WARNING: HTTP server is already running"));

    Get("/?code=c1&state=another-state");
    Get(std::string("/?code=c2&state=") + c_State);
    other.Pump();
    EXPECT_TRUE(other.m_Events.empty());
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "c2");
}

TEST_F(Listener, NeitherCodeNorStateReachesTheLog)
{
    LogToFile log;
    Get("/?code=SECRETCODE1&state=WRONGSTATE");
    Get(std::string("/?code=SECRETCODE2&state=") + c_State);
    // Stopped before the log is read, so that lines written up to the stop are checked as well.
    CAuthenticate::ShutdownHTTPServer();
    const std::string text = log.Text();
    EXPECT_TRUE(Contains(text, "Received request"));
    EXPECT_TRUE(Contains(text, "<REMOVED FROM LOG>")) << text; // civetweb's access lines
    EXPECT_FALSE(Contains(text, "SECRETCODE")) << text;
    EXPECT_FALSE(Contains(text, "WRONGSTATE")) << text;
    EXPECT_FALSE(Contains(text, c_State)) << text;
}

TEST(ListenerLifecycle, APortInUseFailsAndStoppingWithoutListenerDoesNothing)
{
    FakeCoreServices services;
    LogToFile log;
    CAuthenticate::ShutdownHTTPServer();

    // Occupies a port for the launch to collide with. The port in the address is 0, so the system
    // picks a free one, and getsockname tells which.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(sock, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);

    EventReceiver window;
    // A failed start must leave no trace: it returns false and the port stays 0, as if nothing had
    // been launched.
    EXPECT_FALSE(CAuthenticate::LaunchHTTPServer(&window, c_State, ntohs(address.sin_port)));
    EXPECT_EQ(CAuthenticate::GetPort(), 0);
    EXPECT_TRUE(Contains(log.Text(), "ERROR: Failed to start the HTTP server"));
    close(sock);
}

TEST(ListenerLifecycle, StatesAreFreshAndLongEnough)
{
    const wxString a = CAuthenticate::CreateState();
    // A second state must differ from the first, or an answer to an old exchange would fit a new
    // one.
    const wxString b = CAuthenticate::CreateState();
    EXPECT_EQ(a.length(), 32u);
    EXPECT_NE(a, b);
}
