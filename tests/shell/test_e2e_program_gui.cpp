// The real program from start to end, as a user meets it: started with a
// new settings folder whose calendar file holds a few events this month,
// its windows read back from the X server, a second start that hands an
// import to it and ends at once, a message box that the import shows, and
// a third start that asks it to quit. A screenshot of the desktop is kept
// beside the test's log (E2E_SCREENSHOT names the file when set).
#include "Clock.h"
#include "Displays.h"
#include "TestSupport.h"
#include "XServerProbe.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tokenzr.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const std::string c_Program = VT_BIN_DIR "/vantorelle";

std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Starts the program with the arguments in the given environment additions
// (in the given working folder, when one is given); returns its process id.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& folder = std::string())
{
    std::vector<std::string> words = {c_Program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.push_back(*entry);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, c_Program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the process to end; its exit status, or -1 when it did not end
// in time.
int WaitForExit(pid_t pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The visible top-level windows of a process, as the X server knows them.
std::vector<unsigned long> VisibleWindows(pid_t pid)
{
    std::vector<unsigned long> found;
    const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return found;
    char line[64];
    while (fgets(line, sizeof(line), pipe))
        found.push_back(strtoul(line, nullptr, 10));
    pclose(pipe);
    return found;
}

std::vector<unsigned long> WindowsNamed(const std::string& name)
{
    std::vector<unsigned long> found;
    const std::string command = "xdotool search --onlyvisible --name '" + name + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return found;
    char line[64];
    while (fgets(line, sizeof(line), pipe))
        found.push_back(strtoul(line, nullptr, 10));
    pclose(pipe);
    return found;
}

bool WaitUntil(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A calendar of three all-day events, today, tomorrow and the day after,
// written as another program would. The program runs on the real clock:
// should midnight pass meanwhile, two of them are still to come.
std::string SmallCalendar()
{
    const wxDateTime today = CClock::Today();
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//E2E//EN\r\n";
    for (int n = 0; n < 3; ++n)
    {
        const wxDateTime date = today + wxDateSpan::Days(n);
        text += "BEGIN:VEVENT\r\nUID:e2e-" + std::to_string(n + 1) + "@vantorelle.test\r\nDTSTAMP:20240101T000000Z\r\n";
        text += "DTSTART;VALUE=DATE:" + Narrow(date.Format("%Y%m%d")) + "\r\n";
        text += "DTEND;VALUE=DATE:" + Narrow((date + wxDateSpan::Day()).Format("%Y%m%d")) + "\r\n";
        text += "SUMMARY:Event " + std::to_string(n + 1) + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// A new settings folder (by the name given, below a temporary root) and a
// private runtime folder, and the environment that points the program at
// them.
struct ProgramFolders
{
    explicit ProgramFolders(const wxString& name)
        : settings(root.Path() + name + "/"), runtime(root.Path() + "runtime"),
          env({"XDG_RUNTIME_DIR=" + Narrow(runtime), "HOME=" + Narrow(root.Path())})
    {
        wxFileName::Mkdir(settings, 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(runtime, 0700, wxPATH_MKDIR_FULL);
    }
    wxString Log() const { return wxString::FromUTF8(ReadFile(settings + "vantorelle2.log").c_str()); }

    TempFolder root;
    wxString settings;
    wxString runtime;
    std::vector<std::string> env;
};

// Waits for the first program to end; one that does not is killed.
int EndOf(pid_t pid, int seconds)
{
    const int status = WaitForExit(pid, seconds);
    if (status == -1)
        kill(pid, SIGKILL);
    return status;
}

// The lines of text a list window shows, read from the screen: the bands
// of rows holding pixels far from the window's background colour, within
// the list's area (below the title, inside the panel's margins, left of
// the scroll bar). The default skins' list windows are 292 units wide.
int ShownLines(unsigned long xid, const wxString& picture)
{
    const wxRect rect = xprobe::QueryWindow(xid).rect;
    if (rect.width <= 0 || !xprobe::SaveScreen(rect, picture))
        return -1;
    const wxImage image(picture, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return -1;
    const double unit = rect.width / 292.0;
    const wxRect list(static_cast<int>(14 * unit), static_cast<int>(40 * unit),
                      rect.width - static_cast<int>(38 * unit), rect.height - static_cast<int>(54 * unit));
    std::map<unsigned long, int> counts;
    for (int y = list.y; y < list.GetBottom(); ++y)
        for (int x = list.x; x < list.GetRight(); ++x)
            ++counts[(image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y)];
    unsigned long background = 0;
    int most = 0;
    for (const auto& count : counts)
        if (count.second > most)
            most = count.second, background = count.first;
    const int r = (background >> 16) & 255, g = (background >> 8) & 255, b = background & 255;
    int lines = 0;
    bool inLine = false;
    for (int y = list.y; y < list.GetBottom(); ++y)
    {
        bool ink = false;
        for (int x = list.x; x < list.GetRight() && !ink; ++x)
            ink = std::abs(image.GetRed(x, y) - r) + std::abs(image.GetGreen(x, y) - g) +
                      std::abs(image.GetBlue(x, y) - b) >
                  150;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}
} // namespace

TEST(EndToEnd, ProgramShowsItsWindowsTakesAHandOffAndQuits)
{
    ProgramFolders folders("settings");
    TempFolder& root = folders.root;
    const wxString& settings = folders.settings;
    const std::vector<std::string>& env = folders.env;
    ASSERT_TRUE(WriteFile(settings + "Default.ics", SmallCalendar()));
    ASSERT_TRUE(WriteFile(root.File("import.ics"), SmallCalendar()));
    const std::vector<std::string> config = {"--config", Narrow(settings)};
    const wxString log = settings + "vantorelle2.log";

    std::vector<std::string> arguments = config;
    arguments.push_back("--debug");
    const pid_t first = Spawn(arguments, env);
    ASSERT_GT(first, 0);

    // The default skin's windows appear on the desktop.
    ASSERT_TRUE(WaitUntil([first] { return VisibleWindows(first).size() >= 2; }, 30))
        << wxString::FromUTF8(ReadFile(log).c_str());
    const wxRect screen = CDisplays::GetMainGeometry();
    for (unsigned long xid : VisibleWindows(first))
    {
        const xprobe::WindowState state = xprobe::QueryWindow(xid);
        EXPECT_TRUE(state.mapped);
        EXPECT_GT(state.rect.width, 50);
        EXPECT_GT(state.rect.height, 50);
        EXPECT_TRUE(screen.Contains(state.rect)) << state.rect.x << "," << state.rect.y;
    }
    // The calendar's events were read, and the event list shows them under
    // their days, a header and a line for each (two days and more fit),
    // where an empty list shows one line, as the task list shows its
    // "Nothing to do".
    ASSERT_TRUE(WaitUntil([&log] { return ReadFile(log).find("Read 3 VEVENTs") != std::string::npos; }, 20));
    const std::vector<unsigned long> events = WindowsNamed("^Event List ");
    const std::vector<unsigned long> tasks = WindowsNamed("^Todo List ");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(tasks.size(), 1u);
    int eventLines = 0;
    int taskLines = 0;
    for (unsigned long xid : {events[0], tasks[0]})
        xprobe::XDoTool(wxString::Format("windowmove %lu %d 40 windowraise %lu", xid, xid == events[0] ? 40 : 400, xid));
    EXPECT_TRUE(WaitUntil([&] { return (eventLines = ShownLines(events[0], root.File("events.png"))) >= 3; }, 10))
        << eventLines << " lines shown";
    EXPECT_TRUE(WaitUntil([&] { return (taskLines = ShownLines(tasks[0], root.File("tasks.png"))) == 1; }, 10))
        << taskLines << " lines shown";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    wxString shot;
    if (!wxGetEnv("E2E_SCREENSHOT", &shot))
        shot = root.File("desktop.png");
    EXPECT_TRUE(xprobe::SaveScreen(screen, shot));

    // A second start hands its import over and ends at once.
    arguments = config;
    arguments.insert(arguments.end(), {"--import", Narrow(root.File("import.ics")), "--quiet"});
    const pid_t second = Spawn(arguments, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(second, 20), 0);
    // The log names the command as the user gave it, without the channel's
    // letters.
    const std::string taken = "Executing: " + Narrow(root.File("import.ics"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).find(taken) != std::string::npos; }, 10));
    // The running program imports it: the same three events, replacing
    // the stored ones.
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadFile(log).find("Imported 3 items of " + Narrow(root.File("import.ics"))) != std::string::npos; },
        10));

    // Without --quiet the running program tells the user in its message box.
    arguments = config;
    arguments.insert(arguments.end(), {"--import", Narrow(root.File("import.ics"))});
    EXPECT_EQ(WaitForExit(Spawn(arguments, env), 20), 0);
    std::vector<unsigned long> boxes;
    EXPECT_TRUE(WaitUntil([&] { return !(boxes = WindowsNamed("Information .:. Vantorelle")).empty(); }, 10));
    if (!boxes.empty())
    {
        const std::string id = std::to_string(boxes.front());
        EXPECT_TRUE(xprobe::XDoTool(wxString::Format("mousemove --window %s 20 20", id)));
        EXPECT_TRUE(xprobe::XDoTool("key Escape"));
        EXPECT_TRUE(WaitUntil([] { return WindowsNamed("Information .:. Vantorelle").empty(); }, 10));
    }

    // A plain start with nothing to hand over asks whether to start a
    // second copy; No (Escape) ends it. With --quiet it ends without asking.
    arguments = config;
    const pid_t plain = Spawn(arguments, env);
    EXPECT_TRUE(WaitUntil([&] { return !(boxes = WindowsNamed("Question .:. Vantorelle")).empty(); }, 20));
    if (!boxes.empty())
    {
        // Without a window manager nobody gives the new box the focus.
        EXPECT_TRUE(xprobe::XDoTool(wxString::Format("windowfocus %lu", boxes.front())));
        EXPECT_TRUE(xprobe::XDoTool("key Escape"));
    }
    EXPECT_EQ(WaitForExit(plain, 20), 0);
    if (kill(plain, 0) == 0)
        kill(plain, SIGKILL);
    arguments = config;
    arguments.push_back("--quiet");
    EXPECT_EQ(WaitForExit(Spawn(arguments, env), 20), 0);

    // A third start asks the first to quit, which it does.
    arguments = config;
    arguments.insert(arguments.end(), {"--execute", "Vantorelle_QuitApplication()"});
    EXPECT_EQ(WaitForExit(Spawn(arguments, env), 20), 0);
    EXPECT_EQ(EndOf(first, 30), 0) << folders.Log();
}

TEST(EndToEnd, AQuickAddHandedOverJustBeforeATermSignalIsInTheFile)
{
    // Started from a folder of its own with a relative settings folder, as
    // a user's script would; a second start hands a quick add over, and the
    // session ends (SIGTERM) at once.
    ProgramFolders folders("relcfg");
    const wxString& settings = folders.settings;
    const std::vector<std::string>& env = folders.env;
    const std::string empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//E2E//EN\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(settings + "Default.ics", empty));
    const std::string folder = Narrow(folders.root.Path());
    const wxString log = settings + "vantorelle2.log";

    const pid_t first = Spawn({"-c", "relcfg", "--debug"}, env, folder);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&log] { return ReadFile(log).find("Read 0 VEVENTs") != std::string::npos; }, 30))
        << wxString::FromUTF8(ReadFile(log).c_str());

    EXPECT_EQ(WaitForExit(Spawn({"-c", "relcfg", "--add", "Dentist tomorrow 10:00"}, env, folder), 20), 0);
    kill(first, SIGTERM);
    // An orderly end: the item went to the file before the program ended.
    EXPECT_EQ(EndOf(first, 30), 0) << folders.Log();
    EXPECT_NE(ReadFile(settings + "Default.ics").find("SUMMARY:Dentist"), std::string::npos)
        << ReadFile(settings + "Default.ics") << folders.Log();
    EXPECT_NE(ReadFile(log).find("Quitting: signal 15"), std::string::npos);
}

TEST(EndToEnd, ASignalEndsTheProgramInSecondsWhateverWaitsForAnAnswer)
{
    // What is open when the session ends (SIGTERM): an editor holding
    // changes the user did not confirm, or a script's question. Either way
    // the program asks nothing, writes what was confirmed (a quick add
    // handed over just before) and drops the rest.
    struct Case
    {
        const char* what;
        std::string execute;
        // The window it opens, and what is typed into it.
        std::string window;
        std::string typed;
        // What the log says of what was dropped.
        std::string dropped;
    };
    const Case cases[] = {
        {"an editor with unsaved changes", "Vantorelle_OpenDialog('Event', 'e2e-1@vantorelle.test')",
         "Event .:. ", " moved", "the unsaved changes of the event \"Event 1 moved\" were not saved."},
        {"a script's question", "Vantorelle_Message('Shall I?', 10)", "^Vantorelle$", "",
         "Quitting: \"Vantorelle\" was closed without an answer."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ProgramFolders folders("settings");
        const wxString& settings = folders.settings;
        const std::vector<std::string>& env = folders.env;
        ASSERT_TRUE(WriteFile(settings + "Default.ics", SmallCalendar()));
        const std::string before = ReadFile(settings + "Default.ics");
        const std::vector<std::string> config = {"--config", Narrow(settings)};
        const wxString log = settings + "vantorelle2.log";

        std::vector<std::string> arguments = config;
        arguments.push_back("--debug");
        const pid_t first = Spawn(arguments, env);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(WaitUntil([&log] { return ReadFile(log).find("Read 3 VEVENTs") != std::string::npos; }, 30))
            << folders.Log();

        arguments = config;
        arguments.insert(arguments.end(), {"--execute", test.execute});
        EXPECT_EQ(WaitForExit(Spawn(arguments, env), 20), 0);
        std::vector<unsigned long> windows;
        EXPECT_TRUE(WaitUntil([&] { return !(windows = WindowsNamed(test.window)).empty(); }, 10)) << folders.Log();
        if (!windows.empty() && !test.typed.empty())
        {
            // Without a window manager nobody gives the new window the focus.
            EXPECT_TRUE(xprobe::XDoTool(wxString::Format("windowfocus --sync %lu", windows.front())));
            EXPECT_TRUE(xprobe::XDoTool("key End"));
            EXPECT_TRUE(xprobe::XDoTool(wxString::Format("type --delay 20 '%s'", test.typed)));
        }
        arguments = config;
        arguments.insert(arguments.end(), {"--add", "Dentist tomorrow 10:00"});
        EXPECT_EQ(WaitForExit(Spawn(arguments, env), 20), 0);
        EXPECT_TRUE(
            WaitUntil([&log] { return ReadFile(log).find("Executing: Dentist tomorrow") != std::string::npos; }, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        kill(first, SIGTERM);
        EXPECT_EQ(EndOf(first, 10), 0) << folders.Log();
        const std::string calendar = ReadFile(settings + "Default.ics");
        EXPECT_NE(calendar.find("SUMMARY:Dentist"), std::string::npos) << calendar << folders.Log();
        EXPECT_EQ(calendar.find("moved"), std::string::npos) << calendar;
        const std::string text = ReadFile(log);
        EXPECT_NE(text.find("Quitting: signal 15"), std::string::npos);
        EXPECT_NE(text.find(test.dropped), std::string::npos) << text;
        EXPECT_NE(before, calendar);
    }
}
