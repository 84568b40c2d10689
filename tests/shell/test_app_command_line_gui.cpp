// The command line: settings, log and backup folders, portable use, the
// log mask, the commands kept for after start-up (a lone file argument is an
// import, relative paths belong to the caller's folder), and the hand-off of
// the commands to a running program (the real executable as second start).
#include "Action.h"
#include "CustomEvent.h"
#include "IPCConnection.h"
#include "IPCServer.h"
#include "Log.h"
#include "TestSupport.h"
#include "Vantorelle.h"

#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const wxString& value) : m_Name(name)
    {
        const char* previous = getenv(name);
        m_Had = previous != nullptr;
        if (previous)
            m_Previous = previous;
        setenv(name, value.utf8_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name, m_Previous.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Previous;
};

class CommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        Fresh();
        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x8007;
    }
    // A new temporary root with the folders of one case.
    void Fresh()
    {
        m_Root = std::make_unique<TempFolder>();
        m_Home = m_Root->Path() + "home/";
        m_Program = m_Root->Path() + "program/";
        m_Caller = m_Root->Path() + "caller/";
        for (const wxString& folder : {m_Home, m_Program, m_Caller, m_Root->Path() + "runtime"})
            wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        Reset();
    }
    void TearDown() override
    {
        Reset();
        CLog::c_Mask = m_SavedMask;
    }
    void Reset()
    {
        CVantorelle& app = wxGetApp();
        delete app.m_KeptCommand;
        app.m_KeptCommand = nullptr;
        app.m_ProgramPath.clear();
        app.m_DataPath.clear();
        app.m_CallerPath.clear();
        app.m_ConfigPath.clear();
        app.m_LogPath.clear();
        app.m_BackupPath.clear();
        app.m_Portable = app.m_Multiple = app.m_Quiet = false;
    }

    // Parses the arguments as the program's start-up does; false when the
    // line was refused or handed over.
    bool Parse(const std::vector<wxString>& arguments)
    {
        ScopedEnv home("HOME", m_Home.BeforeLast('/'));
        ScopedEnv runtime("XDG_RUNTIME_DIR", m_Root->Path() + "runtime");
        CVantorelle& app = wxGetApp();
        app.m_ProgramPath = m_Program;
        app.m_DataPath = m_Program;
        app.m_CallerPath = m_Caller;
        std::vector<std::wstring> words = {L"vantorelle"};
        for (const wxString& argument : arguments)
            words.push_back(argument.ToStdWstring());
        std::vector<wxChar*> argv;
        for (std::wstring& word : words)
            argv.push_back(&word[0]);
        // The lone-argument rule reads the application's own argument list.
        const int savedArgc = app.argc;
        app.argc = static_cast<int>(argv.size());
        wxCmdLineParser parser(app.argc, argv.data());
        std::vector<std::string> narrow;
        for (const std::wstring& word : words)
            narrow.push_back(std::string(wxString(word).utf8_str()));
        std::vector<char*> narrowArgv;
        for (std::string& word : narrow)
            narrowArgv.push_back(&word[0]);
        app.argv.Init(app.argc, narrowArgv.data());
        app.OnInitCmdLine(parser);
        const bool parsed = parser.Parse(false) == 0 && app.OnCmdLineParsed(parser);
        app.argc = savedArgc;
        return parsed;
    }

    // Runs the shell command (a second start of the real program) while
    // this process stands in for the running program: it serves the
    // channel in a private runtime folder, and what arrives goes to the
    // control window of the core services. The command's wait status.
    int RunWhileServing(const std::string& command)
    {
        ScopedEnv env("XDG_RUNTIME_DIR", m_Root->Path() + "runtime");
        CIPCServer server;
        if (!server.Create(CIPCServer::GetServiceName()))
        {
            ADD_FAILURE() << "the channel could not be served";
            return -1;
        }
        CIPCConnection::OpenRequests();
        std::atomic<bool> done(false);
        int status = -1;
        std::thread second([&]() {
            status = system(command.c_str());
            done = true;
        });
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        const long long deadline = wxGetLocalTimeMillis().GetValue() + 30000;
        while (!done && wxGetLocalTimeMillis().GetValue() < deadline)
            loop.DispatchTimeout(20);
        second.join();
        wxTheApp->ProcessPendingEvents();
        CIPCConnection::CloseRequests();
        return status;
    }

    std::unique_ptr<TempFolder> m_Root;
    wxString m_Home;
    wxString m_Program;
    wxString m_Caller;
    int m_SavedMask = 0;
};
} // namespace

TEST_F(CommandLine, SettingsLogAndBackupFolders)
{
    struct Case
    {
        const char* name;
        std::vector<wxString> arguments;
        bool makeConfigFolder;    // H/.config exists
        bool makeLegacyFolder;    // H/.vantorelle2 exists
        bool makeNewFolder;       // H/.config/.vantorelle2 exists
        bool portableFile;        // vantorelle2.ini beside the program
        wxString settings;        // relative to the temporary root
        wxString log;
        wxString backups;
        bool portable;
        bool settingsMade; // the settings folder exists afterwards
    };
    const Case cases[] = {
        {"only ~/.config", {}, true, false, false, false, "home/.config/.vantorelle2/",
         "home/.config/.vantorelle2/", "home/.config/.vantorelle2/backups/", false, true},
        {"no ~/.config", {}, false, false, false, false, "home/.vantorelle2/", "home/.vantorelle2/",
         "home/.vantorelle2/backups/", false, true},
        {"old folder kept", {}, true, true, false, false, "home/.vantorelle2/", "home/.vantorelle2/",
         "home/.vantorelle2/backups/", false, true},
        {"new folder wins", {}, true, true, true, false, "home/.config/.vantorelle2/",
         "home/.config/.vantorelle2/", "home/.config/.vantorelle2/backups/", false, true},
        {"portable, even empty", {}, true, false, false, true, "program/", "program/", "program/backups/", true,
         true},
        {"config given", {"--config", "@x/s"}, true, false, false, true, "x/s/", "x/s/", "x/s/backups/", false,
         false},
        {"config empty", {"--config", ""}, true, false, false, false, "home/.config/.vantorelle2/",
         "home/.config/.vantorelle2/", "home/.config/.vantorelle2/backups/", false, true},
        {"log and backup given", {"-c", "@s", "-l", "@l", "--backup", "@b/"}, false, false, false, false, "s/",
         "l/", "b/", false, false},
        // Relative folders belong to the folder the program was started in,
        // not to the program's own.
        {"relative folders", {"-c", "relcfg", "--log", "x/../logs", "-b", "../b"}, false, false, false, false,
         "caller/relcfg/", "caller/logs/", "b/", false, false},
    };
    for (const Case& c : cases)
    {
        Fresh();
        if (c.makeConfigFolder)
            wxFileName::Mkdir(m_Home + ".config", 0700);
        if (c.makeLegacyFolder)
            wxFileName::Mkdir(m_Home + ".vantorelle2", 0700);
        if (c.makeNewFolder)
            wxFileName::Mkdir(m_Home + ".config/.vantorelle2", 0700, wxPATH_MKDIR_FULL);
        if (c.portableFile)
        {
            ASSERT_TRUE(WriteFile(m_Program + "vantorelle2.ini", ""));
        }
        std::vector<wxString> arguments;
        for (wxString argument : c.arguments)
        {
            if (argument.StartsWith("@"))
                argument = m_Root->Path() + argument.Mid(1);
            arguments.push_back(argument);
        }
        ASSERT_TRUE(Parse(arguments)) << c.name;
        CVantorelle& app = wxGetApp();
        const wxString root = m_Root->Path();
        EXPECT_EQ(app.GetPath(PATH_SETTINGS), root + c.settings) << c.name;
        EXPECT_EQ(app.GetPath(PATH_LOG), root + c.log) << c.name;
        EXPECT_EQ(app.GetPath(PATH_BACKUPS), root + c.backups) << c.name;
        EXPECT_EQ(app.GetPath(PATH_SKINS_SETTINGS), root + c.settings + "skins/") << c.name;
        EXPECT_EQ(app.m_Portable, c.portable) << c.name;
        // The default folder is made; a folder given with --config is not.
        EXPECT_EQ(wxFileName::DirExists(app.GetPath(PATH_SETTINGS)), c.settingsMade) << c.name;
    }
}

TEST_F(CommandLine, LogMaskFollowsTheSwitches)
{
    struct Case
    {
        std::vector<wxString> arguments;
        int mask;
    };
    const Case cases[] = {
        {{}, 0x8007},
        {{"--verbose"}, 0x800F},
        {{"--debug"}, 0x801F},
        {{"--debug", "--nolog"}, 0},
        {{"--nolog", "--verbose"}, 0},
    };
    for (const Case& c : cases)
    {
        CLog::c_Mask = 0x8007;
        ASSERT_TRUE(Parse(c.arguments));
        EXPECT_EQ(CLog::c_Mask, c.mask);
    }
    // Logging off leaves a target that discards everything.
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

TEST_F(CommandLine, SwitchesAndRefusedLines)
{
    ASSERT_TRUE(Parse({"-m", "-q"}));
    EXPECT_TRUE(wxGetApp().m_Multiple);
    EXPECT_TRUE(wxGetApp().m_Quiet);
    // A lone "-m" is the switch, not a file.
    ASSERT_TRUE(Parse({"-m"}));
    EXPECT_TRUE(wxGetApp().m_Multiple);
    EXPECT_EQ(wxGetApp().m_KeptCommand, nullptr);
    // "-test" among other arguments is an unknown option.
    wxLogNull quiet;
    EXPECT_FALSE(Parse({"-test", "-m"}));
}

TEST_F(CommandLine, OneCommandIsKeptForAfterStartUp)
{
    struct Case
    {
        const char* name;
        std::vector<wxString> arguments;
        int id;             // 0: nothing kept
        wxString text;      // string of the event ("@" = the caller's folder)
        int quiet;
        wxString function;  // name of the kept action
    };
    const Case cases[] = {
        {"lone file", {"a.ics"}, 2003, "@a.ics", 0, ""},
        {"lone file with dots", {"../caller/x/../b.ics"}, 2003, "@b.ics", 0, ""},
        {"import absolute", {"--import", "/tmp/c.ics", "-q"}, 2003, "/tmp/c.ics", 1, ""},
        {"install wins over import", {"-I", "i.ics", "-i", "s.vtskin"}, 2003, "@s.vtskin", 0, ""},
        {"add", {"-a", "Lunch tomorrow 12:00"}, 2006, "Lunch tomorrow 12:00", 0, ""},
        {"execute", {"-e", "Global_ShowMonth('+1')"}, 2000, "", 0, "Global_ShowMonth"},
        {"execute refused name", {"-e", "os_exit()", "-a", "x"}, 0, "", 0, ""},
        {"execute not parsing", {"-e", "no parentheses"}, 0, "", 0, ""},
        {"nothing", {"-m"}, 0, "", 0, ""},
        // A file after the options is imported, as a lone one is.
        {"file after quiet", {"--quiet", "d.ics"}, 2003, "@d.ics", 1, ""},
        {"file after a folder", {"--config", "/tmp/settings", "e.ics"}, 2003, "@e.ics", 0, ""},
        {"file after an install", {"-i", "s.vtskin", "f.ics"}, 2003, "@s.vtskin", 0, ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Parse(c.arguments)) << c.name;
        const wxCommandEvent* kept = wxGetApp().m_KeptCommand;
        if (c.id == 0)
        {
            EXPECT_EQ(kept, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(kept, nullptr) << c.name;
        EXPECT_EQ(kept->GetEventType(), wxEVT_CUSTOM_EVENT) << c.name;
        EXPECT_EQ(kept->GetId(), c.id) << c.name;
        wxString text = c.text;
        if (text.StartsWith("@"))
            text = m_Caller + text.Mid(1);
        EXPECT_EQ(kept->GetString(), text) << c.name;
        EXPECT_EQ(kept->GetInt(), c.quiet) << c.name;
        const Action* action = static_cast<const Action*>(kept->GetClientData());
        if (c.function.empty())
            EXPECT_EQ(action, nullptr) << c.name;
        else
        {
            ASSERT_NE(action, nullptr) << c.name;
            EXPECT_EQ(action->m_Name, c.function) << c.name;
            delete action;
        }
    }
}

TEST_F(CommandLine, SecondStartHandsItsCommandsToTheRunningProgram)
{
    // The real executable is started as the second instance and must hand
    // its commands over and end.
    class Sink : public wxEvtHandler
    {
    public:
        std::vector<std::pair<int, wxString>> m_Seen;
        void OnRequest(wxCommandEvent& event) { m_Seen.emplace_back(event.GetId(), event.GetString()); }
    } sink;
    sink.Bind(wxEVT_CUSTOM_EVENT, &Sink::OnRequest, &sink);
    FakeCoreServices services;
    services.m_ControlWindow = &sink;

    const std::string command = std::string("cd '") + std::string(m_Caller.utf8_str()) + "' && " + VT_BIN_DIR +
                                "/vantorelle --config '" + std::string(m_Root->Path().utf8_str()) +
                                "second' --install pack.vtskin --import sub/../cal.ics more.ics";
    const int status = RunWhileServing(command);

    // The second start ends at once, with success, without a settings
    // folder of its own.
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(wxFileName::DirExists(m_Root->Path() + "second"));
    ASSERT_EQ(sink.m_Seen.size(), 3u);
    EXPECT_EQ(sink.m_Seen[0].first, 2003);
    EXPECT_EQ(sink.m_Seen[0].second, m_Caller + "pack.vtskin");
    EXPECT_EQ(sink.m_Seen[1].second, m_Caller + "cal.ics");
    EXPECT_EQ(sink.m_Seen[2].second, m_Caller + "more.ics");
}

TEST_F(CommandLine, AHandOverTheRunningProgramRefusesFailsWithAReason)
{
    // The running program refuses a message longer than it takes: the
    // second start says so on its standard error and ends with a failure.
    FakeCoreServices services;

    const std::string errors = std::string(m_Root->File("errors.txt").utf8_str());
    const std::string command = std::string(VT_BIN_DIR) + "/vantorelle --config '" +
                                std::string(m_Root->Path().utf8_str()) + "second' --add " +
                                std::string(70 * 1024, 'x') + " 2>'" + errors + "'";
    const int status = RunWhileServing(command);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(m_Root->File("errors.txt")).find("did not take the command"), std::string::npos)
        << ReadFile(m_Root->File("errors.txt"));
}

TEST_F(CommandLine, ALineTheProgramDoesNotUnderstandEndsWithStatusTwo)
{
    const std::string command = std::string(VT_BIN_DIR) + "/vantorelle --config '" +
                                std::string(m_Root->Path().utf8_str()) + "s' --no-such-option 2>/dev/null >/dev/null";
    const int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
