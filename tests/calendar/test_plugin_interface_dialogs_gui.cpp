// The exports that show something to the user or read the category store:
// answered through the application's hooks on the main thread, also when a
// worker thread asks.
#include "Authenticate.h"
#include "Config.h"
#include "ConfigFile.h"
#include "NetTestSupport.h"
#include "Opener.h"
#include "PluginInterface.h"
#include "StoreServices.h"
#include "Util.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <regex>

namespace
{
// Application services that also note on which thread each box was shown.
class ThreadNotingServices : public FakeCoreServices
{
public:
    int ShowMessage(wxWindow* parent, long style, const wxString& text) override
    {
        // The thread is noted before the base class records the box and gives the prepared answer,
        // so the n-th entry belongs to the n-th box, whether message or file dialog.
        m_ShownOnMain.push_back(wxThread::IsMain());
        return FakeCoreServices::ShowMessage(parent, style, text);
    }
    bool ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path) override
    {
        m_ShownOnMain.push_back(wxThread::IsMain());
        return FakeCoreServices::ShowFileDialog(parent, request, path);
    }
    std::vector<bool> m_ShownOnMain;
};

// The category list of the store's services, noting the thread it is read on.
class CategoryServices : public IStoreServices
{
public:
    // The object registers itself as the process-wide store services for its lifetime and
    // withdraws on destruction, so only one should exist at a time.
    CategoryServices() { SetStoreServices(this); }
    ~CategoryServices() override { SetStoreServices(nullptr); }
    CPluginManager* GetPluginManager() const override { return nullptr; }
    void NotifyLists(const wxString&) override {}
    void ExtractAlarmsFromComponents() override {}
    void RemoveAlarm(const wxString&) override {}
    void NotifyManager() override {}
    wxDateTime GetAlarmDismissTime(const CalendarComponent*) override { return wxInvalidDateTime; }
    void SetAlarmSnoozeTime(const wxDateTime&, const wxString&) override {}
    CStringMap GetAllCategories() override
    {
        // Each read adds one entry, so the vector's length also counts the reads. A test can
        // thereby tell that a call never reached the store.
        m_ReadOnMain.push_back(wxThread::IsMain());
        return m_Categories;
    }
    CStringMap m_Categories;
    std::vector<bool> m_ReadOnMain;
};

// A top-level window, never shown, that records the command events queued
// to it.
class RecordingWindow
{
public:
    // The frame serves both as a parent for dialogs and as the target of queued events. Events
    // reach m_Events only when the main thread processes pending events.
    RecordingWindow() : m_Frame(new wxFrame(nullptr, wxID_ANY, "window"))
    {
        m_Frame->Bind(wxEVT_CUSTOM_EVENT,
                      [this](wxCommandEvent& event) {
                          m_Events.push_back({event.GetId(), event.GetString(), event.GetInt(), nullptr});
                      });
    }
    // Deleted directly and not through Destroy(), which for a top-level window postpones the
    // deletion to idle time. The handler holds this object's address, so the frame must not
    // outlive it.
    ~RecordingWindow() { delete m_Frame; }
    // A copy would delete the same frame twice, and the bound handler would still write to the
    // original.
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    wxWindow* Get() const { return m_Frame; }

    std::vector<EventReceiver::Received> m_Events;

private:
    wxFrame* m_Frame;
};

// Copies into an ordered map so that two lists can be compared, and printed on failure, without
// depending on the iteration order of CStringMap.
std::map<wxString, wxString> Sorted(const CStringMap& map)
{
    std::map<wxString, wxString> sorted;
    for (const auto& entry : map)
        sorted[entry.first] = entry.second;
    return sorted;
}

// Runs `call` on a worker thread while this (the main) thread handles the
// control window's queue, as the event loop does, until the worker is done.
void OnWorkerWhileMainHandlesQueue(const std::function<void()>& call)
{
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            call();
            // Set only after the call has returned, so the main thread keeps handling the queue
            // for as long as the call may still need an answer from it.
            done = true;
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end)
    {
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The results that the call wrote through its captured references may be read once the join
    // has returned; no further locking is needed.
    worker.join();
}
} // namespace

// The two modes exclude each other: an asynchronous message posts one request and returns 0
// without a box, a synchronous one shows one box, posts nothing and returns the button's
// identifier.
TEST(PluginMessage, AsynchronousPostsSynchronousAnswersWithTheButtonPressed)
{
    struct Case
    {
        long style;
        bool asynchronous;
        int answer;    // what the box answers
        int expected;  // what the export returns
        size_t boxes;  // boxes shown
        size_t posted; // requests posted
    } cases[] = {
        {wxOK | wxICON_ERROR, true, 5100, 0, 0, 1},
        {wxOK | wxICON_ERROR, false, 5100, 5100, 1, 0},
        {wxOK | wxCANCEL | wxICON_WARNING, false, 5101, 5101, 1, 0},
        {wxYES_NO | wxICON_QUESTION, false, 5103, 5103, 1, 0},
        {wxYES_NO | wxCANCEL | wxICON_QUESTION, false, 5104, 5104, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.asynchronous ? " async" : " sync"));
        FakeCoreServices services;
        EventReceiver window;
        services.m_ControlWindow = &window;
        // Set for the asynchronous row as well: its box would answer 5100, so the expected 0 shows
        // that no box was consulted.
        services.m_MessageAnswer = c.answer;

        EXPECT_EQ(Vantorelle_Message("Calendar error\nThe file cannot be written.", c.style, c.asynchronous),
                  c.expected);
        // Delivers whatever was queued before the counts are compared. Without it a wrongly posted
        // request in a synchronous row would go unnoticed.
        window.Pump();
        ASSERT_EQ(services.m_Messages.size(), c.boxes);
        ASSERT_EQ(window.m_Events.size(), c.posted);
        if (c.boxes)
        {
            EXPECT_EQ(services.m_Messages[0].m_Kind, "message");
            EXPECT_EQ(services.m_Messages[0].m_Message, "Calendar error\nThe file cannot be written.");
            EXPECT_EQ(services.m_Messages[0].m_Style, c.style);
        }
        if (c.posted)
        {
            EXPECT_EQ(window.m_Events[0].m_Id, 2002);
            EXPECT_EQ(window.m_Events[0].m_String, "Calendar error\nThe file cannot be written.");
        }
    }
}

TEST(PluginMessage, FromAWorkerTheMainThreadAnswersWhileTheWorkerWaits)
{
    ThreadNotingServices services;
    EventReceiver window;
    services.m_ControlWindow = &window;
    services.m_MessageAnswer = 5103;

    // No button has the value -1, so it means that the export has not returned yet. The value is
    // atomic because the main thread polls it while the worker may write it.
    std::atomic<int> answer{-1};
    std::thread worker([&]
                       { answer = Vantorelle_Message("Overwrite?\nThe file changed.", wxYES_NO, false); });
    // Nothing is shown, and the worker gets no answer, until the main thread
    // handles its queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(services.m_Messages.empty());

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer == -1 && std::chrono::steady_clock::now() < end)
    {
        // Runs the call that the worker queued for the main thread. The box is answered in here,
        // and the worker then wakes with the result.
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_EQ(answer, 5103);
    ASSERT_EQ(services.m_ShownOnMain.size(), 1u);
    EXPECT_TRUE(services.m_ShownOnMain[0]);
    EXPECT_EQ(services.m_Messages[0].m_Message, "Overwrite?\nThe file changed.");
    // The request went to the control window, not as a request of its own.
    EXPECT_TRUE(window.m_Events.empty());
}

// Covers both ways in which the window can be missing: absent before the call, and destroyed while
// the call is waiting. Either way the worker gets 0 and no box is shown.
TEST(PluginMessage, AWorkerIsNeverLeftWaitingForAWindowThatIsGone)
{
    FakeCoreServices services;
    LogToFile log;

    // No control window: nothing can answer, so nothing waits.
    int answer = -1;
    // Joined at once, with nobody handling a queue: the join returns only because the export gives
    // up by itself.
    std::thread([&] { answer = Vantorelle_Message("Title\nText", wxOK, false); }).join();
    EXPECT_EQ(answer, 0);
    // The text is not lost when no box can be shown; its title goes to the log as a warning.
    EXPECT_NE(log.Text().find("WARNING: A message could not be shown: Title"), std::string::npos);

    // The window goes with the request still queued: the worker is released.
    auto window = std::make_unique<EventReceiver>();
    services.m_ControlWindow = window.get();
    // Set back so that the 0 checked at the end can only come from the second call.
    answer = -1;
    std::thread worker([&] { answer = Vantorelle_Message("Title\nText", wxOK, false); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the worker's request is really in the queue, without processing it. Destroying
    // the window earlier would only repeat the first case.
    while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The pointer is cleared before the window dies so that nobody picks up a destroyed window.
    // The reset then discards the window's pending events, and with them the request on which the
    // worker waits.
    services.m_ControlWindow = nullptr;
    window.reset();
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(services.m_Messages.empty());
}

// The style decides whether the toolkit makes an open or a save dialog;
// the toolkit's own prompt, the user's home, the wildcard given.
TEST(PluginFileDialog, ChosenPathCancelAndSeveralFiles)
{
    // A cancelled dialog gives a null pointer, while a confirmed one for several files gives an
    // empty string: the caller can tell the two apart. A null wildcard reaches the dialog as an
    // empty one.
    struct Case
    {
        long style;
        const wchar_t* wildcard;
        bool confirmed;
        const char* expected; // null: no string
        const char* shownWildcard;
        bool save;
    };
    const Case cases[] = {
        {wxFD_OPEN, L"Calendar files (*.ics)|*.ics", true, "/home/u/work.ics", "Calendar files (*.ics)|*.ics",
         false},
        {wxFD_OPEN, nullptr, true, "/home/u/work.ics", "", false},
        {wxFD_SAVE | wxFD_OVERWRITE_PROMPT, L"*.ics", true, "/home/u/work.ics", "*.ics", true},
        {wxFD_OPEN | wxFD_MULTIPLE, L"*.ics", true, "", "*.ics", false},
        {wxFD_OPEN, L"*.ics", false, nullptr, "*.ics", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " confirmed " << c.confirmed);
        FakeCoreServices services;
        services.m_FileConfirmed = c.confirmed;
        services.m_FilePath = "/home/u/work.ics";
        RecordingWindow window;
        wxWindow* parent = window.Get();

        // The export returns a string that the caller owns, hence the unique_ptr; after a cancel
        // it simply holds null.
        std::unique_ptr<wxString> chosen(Vantorelle_ShowFileDialog(parent, c.style, c.wildcard));
        if (c.expected)
        {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(*chosen, c.expected);
        }
        else
            EXPECT_FALSE(chosen);
        // The dialog is recorded in every row, the cancelled one included, so the checks on
        // prompt, folder, style and parent apply to all of them.
        ASSERT_EQ(services.m_Messages.size(), 1u);
        EXPECT_TRUE(IsFileDialog(services.m_Messages[0], wxFileSelectorPromptStr, c.save, wxGetHomeDir()));
        EXPECT_EQ(services.m_Messages[0].m_Style, c.style);
        EXPECT_EQ(services.m_Messages[0].m_Message, c.shownWildcard);
        EXPECT_EQ(services.m_Messages[0].m_Parent, parent);
    }
}

TEST(PluginFileDialog, FromAWorkerTheMainThreadShowsIt)
{
    ThreadNotingServices services;
    EventReceiver window;
    services.m_ControlWindow = &window;
    services.m_FileConfirmed = true;
    services.m_FilePath = "/home/u/a.ics";

    std::unique_ptr<wxString> chosen;
    // Called with no parent window: the worker's request travels through the control window, which
    // therefore has to be set before the call.
    OnWorkerWhileMainHandlesQueue([&]
                                  { chosen.reset(Vantorelle_ShowFileDialog(nullptr, wxFD_OPEN, L"*.ics")); });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "/home/u/a.ics");
    ASSERT_EQ(services.m_ShownOnMain.size(), 1u);
    EXPECT_TRUE(services.m_ShownOnMain[0]);
}

// One store is read from three situations: directly on the main thread, from a worker while the
// main thread handles its queue, and from a worker without a control window.
TEST(PluginCategories, TheStoresListReadOnTheMainThread)
{
    FakeCoreServices services;
    EventReceiver window;
    services.m_ControlWindow = &window;
    CategoryServices store;
    store.m_Categories["Arbeit"] = "Work";
    store.m_Categories["Holiday"] = "Holiday";

    CStringMap categories;
    // An entry left over from before must vanish: the export replaces the caller's map and does
    // not merge into it.
    categories["stale"] = "stale";
    Vantorelle_GetAllCategories(categories);
    EXPECT_EQ(Sorted(categories), Sorted(store.m_Categories));

    CStringMap fromWorker;
    OnWorkerWhileMainHandlesQueue([&] { Vantorelle_GetAllCategories(fromWorker); });
    EXPECT_EQ(Sorted(fromWorker), Sorted(store.m_Categories));
    // The first entry is the direct call, the second the worker's. Both are true because the
    // worker's read was carried out by the main thread.
    EXPECT_EQ(store.m_ReadOnMain, (std::vector<bool>{true, true}));

    // From a worker with nobody on the main thread to ask: an empty list,
    // never a read off the main thread.
    services.m_ControlWindow = nullptr;
    CStringMap none;
    none["stale"] = "stale";
    std::thread([&] { Vantorelle_GetAllCategories(none); }).join();
    EXPECT_TRUE(none.empty());
    // Still the two reads from above, so the last call came back empty without touching the store.
    EXPECT_EQ(store.m_ReadOnMain.size(), 2u);
}

namespace
{
// A sign-in: settings with a port, a resource archive with the reply pages,
// the window that waits for the code and a recorder in place of the browser.
class SignIn : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file is installed as the global wxConfig object before the CConfig is
        // built, and the services point to that model only once it exists.
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
        // Any free port; the listener tells which.
        m_Model->m_HTTPServerPort.m_Value = 0;
        // Takes the place of starting a process: the command line is kept for the test, and
        // returning true reports a successful start.
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Opened.push_back(argv);
                return true;
            });
    }
    void TearDown() override
    {
        // The listener stops first, while the settings and the window are still there. Then each
        // pointer is withdrawn before its object is destroyed: the sink that captured this
        // fixture, the model, and the global configuration, which wxConfigBase::Set does not
        // delete.
        CAuthenticate::ShutdownHTTPServer();
        COpener::SetProcessSink(nullptr);
        m_Services.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    // The state that the opened URL carries (32 hexadecimal digits).
    static std::string StateOf(const wxString& url)
    {
        std::smatch match;
        // Kept in a named string because the match refers to its characters and would dangle on a
        // temporary.
        const std::string text(url.utf8_str());
        // The parameter must start after "?" or "&" and end at "&", "#" or the end of the text. A
        // state of 33 digits thus gives no match, and the result is an empty string.
        if (!std::regex_search(text, match, std::regex("[?&]state=([0-9a-f]{32})(&|#|$)")))
            return std::string();
        return match[1];
    }

    // Plays the browser's part when the provider sends it back with a code. The port is asked for
    // on each call, so the request goes to the listener that is current at that moment.
    HttpReply Redirect(const std::string& query)
    {
        HttpReply reply =
            HttpGet("http://127.0.0.1:" + std::to_string(CAuthenticate::GetPort()) + "/?" + query);
        // The listener queues the code before it writes the reply.
        wxTheApp->ProcessPendingEvents();
        return reply;
    }

    FakeCoreServices m_Services;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    // Passed as the parent of a sign-in; the received code comes back to it as a command event.
    RecordingWindow m_Window;
    std::vector<wxArrayString> m_Opened;
};
} // namespace

// Follows a sign-in from end to end: the export starts the listener, opens the URL with a state
// added, and the redirect that repeats this state delivers its code to the window.
TEST_F(SignIn, TheBrowserGetsTheURLWithTheListenersStateAndOnlyThatStateIsAccepted)
{
    Vantorelle_Authenticate("https://accounts.example/auth?client_id=vt&redirect_uri=http%3A%2F%2F127.0.0.1",
                            m_Window.Get());
    ASSERT_NE(CAuthenticate::GetPort(), 0);
    ASSERT_EQ(m_Opened.size(), 1u);
    // The program and the URL are separate arguments, so the "&" signs in the URL never have to be
    // quoted for a shell.
    ASSERT_EQ(m_Opened[0].size(), 2u);
    EXPECT_EQ(m_Opened[0][0], "xdg-open");
    const wxString url = m_Opened[0][1];
    // The URL already has a query, so the state is joined with "&", and the escaped redirect
    // address passes through without being encoded a second time.
    EXPECT_TRUE(url.StartsWith(
        "https://accounts.example/auth?client_id=vt&redirect_uri=http%3A%2F%2F127.0.0.1&state="))
        << url;
    const std::string state = StateOf(url);
    ASSERT_FALSE(state.empty()) << url;

    // A state that the listener did not issue queues no event. It does not end the sign-in either:
    // the next request, with the right state, is still accepted.
    Redirect("code=guess&state=00000000000000000000000000000000");
    EXPECT_TRUE(m_Window.m_Events.empty());
    Redirect("code=abc&state=" + state);
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    // The window receives only the bare code, without the state or the rest of the query.
    EXPECT_EQ(m_Window.m_Events[0].m_Id, 2020);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "abc");
    EXPECT_TRUE(m_Services.m_Messages.empty());
}

// The first sign-in is left unfinished when the second begins. From then on only the second state
// counts, and only the second window hears of a code.
TEST_F(SignIn, ASecondSignInGetsAListenerForItsOwnState)
{
    RecordingWindow first;
    Vantorelle_Authenticate("https://accounts.example/auth", first.Get());
    Vantorelle_Authenticate("https://accounts.example/auth", m_Window.Get());
    ASSERT_EQ(m_Opened.size(), 2u);
    const std::string firstState = StateOf(m_Opened[0][1]);
    const std::string secondState = StateOf(m_Opened[1][1]);
    ASSERT_FALSE(secondState.empty());
    EXPECT_NE(firstState, secondState);

    // The old state goes to the current listener, as GetPort names that one. The code must reach
    // neither the first window, which gave up its listener, nor the second, whose state differs.
    Redirect("code=old&state=" + firstState);
    Redirect("code=new&state=" + secondState);
    EXPECT_TRUE(first.m_Events.empty());
    ASSERT_EQ(m_Window.m_Events.size(), 1u);
    EXPECT_EQ(m_Window.m_Events[0].m_String, "new");
}

// For "?x=1&state=planted#frag" the planted pair is dropped, "&state=" and the new value follow
// "x=1", and "#frag" is put back at the end. A URL without a query gets "?" in place of "&".
TEST_F(SignIn, AStateInTheURLIsReplacedByOursAndTheFragmentStaysLast)
{
    struct Case
    {
        const char* url;
        const char* before; // what precedes "state=<ours>"
        const char* after;  // what follows it
    } cases[] = {
        {"https://a.example/auth", "https://a.example/auth?", ""},
        {"https://a.example/auth?state=planted&x=1", "https://a.example/auth?x=1&", ""},
        {"https://a.example/auth?x=1&state=planted#frag", "https://a.example/auth?x=1&", "#frag"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // The sink keeps adding to this list over the whole test, so it is emptied for each case
        // to make index 0 the URL just opened.
        m_Opened.clear();
        Vantorelle_Authenticate(c.url, m_Window.Get());
        ASSERT_EQ(m_Opened.size(), 1u);
        const wxString url = m_Opened[0][1];
        const std::string state = StateOf(url);
        ASSERT_FALSE(state.empty()) << url;
        EXPECT_EQ(url, wxString(c.before) + "state=" + state + c.after);
    }
}

TEST_F(SignIn, APortInUseIsReportedAndNoBrowserOpens)
{
    // Hold a port on 127.0.0.1 so that the listener cannot have it.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // Zero-initialised, so the port is 0 and the system picks a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof(address);
    // Reads back the port that the system chose; the number is needed both for the setting and for
    // the expected message.
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    m_Model->m_HTTPServerPort.m_Value = port;

    LogToFile log;
    wxWindow* parent = m_Window.Get();
    Vantorelle_Authenticate("https://accounts.example/auth", parent);
    // The port is held until the export has returned, so the listener's attempt is sure to meet it
    // in use.
    close(holder);

    EXPECT_TRUE(m_Opened.empty());
    // Port 0 means that no listener is running, so a failed start leaves none behind.
    EXPECT_EQ(CAuthenticate::GetPort(), 0);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    const FakeCoreServices::ShownMessage& box = m_Services.m_Messages[0];
    EXPECT_EQ(box.m_Kind, "error");
    EXPECT_EQ(box.m_Parent, parent);
    EXPECT_EQ(box.m_Title, "Failed to start HTTP server");
    // The text ends with the configured port number, so the user can see which one was refused.
    // The comparison is exact: a change to the wording has to be made here too.
    EXPECT_EQ(box.m_Message,
              "Vantorelle is unable to start the HTTP server to receive the OAuth response. Verify that you "
              "don't have any any security software which prevents application's from starting servers and "
              "that there are no other services running in the same port.\n\nServer Port: " +
                  std::to_string(port));
    EXPECT_NE(log.Text().find("ERROR: Failed to start the HTTP server"), std::string::npos);
}
