// Start-up of the real program under an X server, with an empty calendar and
// with the generated 10,000- and 100,000-event calendars configured:
//
//   first window   from the process start to the first skin window the X
//                  server maps (MapNotify seen on the root window);
//   events shown   from the process start to the first redraw after the
//                  calendar's items were merged (the program's own log,
//                  whose times count from its start);
//   longest stall  the longest wait, while the calendar loads and its
//                  items are merged and drawn, for the main thread to
//                  answer the single-instance channel: no main-thread task
//                  may run longer than 50 ms. Measured in runs of their
//                  own without the debug log, which writes a line for every
//                  item read and drawn.
//
// The first window must not wait for the calendar: the three first-window
// figures should lie within 10 % of each other.
//
// StartupToEventsShown: with the start-up delay set to 0, from the process
// start to the calendar window showing the events of a 10,000-event
// calendar, watched on the X server without the debug log. Without a display the
// program starts itself again under xvfb-run.
#include "ProgramProcess.h"
#include "IPCClient.h"
#include "IPCConnection.h"
#include "IPCServer.h"

#include <wx/init.h>
#include <wx/string.h>

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::string g_Root;

// How long a run without the debug log goes on after the calendar was read:
// the merge waits a second for more items, then runs in slices.
const std::chrono::seconds c_SettleTime(4);

// X errors (a window gone while its picture is read) are answered by a
// failed request, not by the end of the run.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The generated calendar of n events (an empty calendar for 0), made once.
std::string Calendar(int n)
{
    return bench::CalendarFile(g_Root, n);
}

// A settings folder that configures the calendar file and the default
// skin's windows, as a user's second start finds it.
// delay: the start-up delay in seconds; negative leaves the default.
std::string Settings(int n, int run, int delay = -1)
{
    const std::string folder = g_Root + "/settings-" + std::to_string(n) + "-" + std::to_string(run);
    mkdir(folder.c_str(), 0700);
    std::ofstream ini(folder + "/vantorelle2.ini");
    ini << "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\n"
        << (delay >= 0 ? "StartupDelaySecs=" + std::to_string(delay) + "\n" : std::string())
        << "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Default\nPlugin=iCalendar Format\nEnabled=1\n"
        << "[iCalendar Format/Default]\nFilename=" << Calendar(n) << "\nMonitor=0\n"
        << "[ActiveSkins]\nCount=2\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Calendar\n"
        << "[ActiveSkins/Window2]\nSkin=Prismatica\nName=Clock\n";
    return folder;
}

pid_t Start(const std::string& settings, const std::string& runtime, bool debug)
{
    return bench::StartProgram(VT_BIN_DIR "/vantorelle", settings, runtime, debug);
}

// A connection to the X server. When the last client leaves, the server
// resets and refuses connections for a moment, so that is tried again for
// some seconds; nullptr when it never answers.
Display* OpenDisplay()
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    Display* display = XOpenDisplay(nullptr);
    while (!display && Clock::now() < giveUp)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
    return display;
}

// The process id that a window carries in _NET_WM_PID; 0 when none.
long WindowPid(Display* display, Window window)
{
    Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return 0;
    Atom type;
    int format;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &left,
                           &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Seconds since the program's start of the first log line holding the
// text after another one holding after; negative when there is none yet.
double LogTime(const std::string& log, const std::string& after, const std::string& text)
{
    std::ifstream in(log);
    std::string line;
    bool seen = after.empty();
    static const std::regex stamp(R"(\[(\d+):(\d\d):(\d\d)\.(\d\d\d)\])");
    while (std::getline(in, line))
    {
        if (!seen)
        {
            seen = line.find(after) != std::string::npos;
            continue;
        }
        std::smatch match;
        if (line.find(text) != std::string::npos && std::regex_search(line, match, stamp))
            return std::stoi(match[1]) * 3600.0 + std::stoi(match[2]) * 60.0 + std::stoi(match[3]) +
                   std::stoi(match[4]) / 1000.0;
    }
    return -1;
}

struct Run
{
    double firstWindow = -1; // seconds
    double eventsShown = -1; // seconds
    double longestStall = 0; // milliseconds
};

// With debug, the run ends at the first redraw after the merge (a debug
// line); without, some seconds after the log tells that the calendar was
// read, time enough for the merge and the redraw.
Run StartOnce(int n, int index, bool debug)
{
    Run run;
    const std::string settings = Settings(n, index);
    const std::string runtime = settings + "/runtime";
    mkdir(runtime.c_str(), 0700);
    Display* display = OpenDisplay();
    if (!display)
        return run;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(settings, runtime, debug);
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    while (run.firstWindow < 0 && Clock::now() < deadline)
    {
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid)
            {
                run.firstWindow = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);

    if (n == 0)
    {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return run;
    }
    // While the calendar loads, the channel is asked again and again; each
    // answer needs the main thread.
    const std::string log = settings + "/vantorelle2.log";
    const std::string read = "Read ";
    Clock::time_point readSeen = Clock::now();
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    {
        CIPCClient client;
        const Clock::time_point connectBy = Clock::now() + std::chrono::seconds(20);
        while (!client.Connect("localhost", CIPCServer::GetServiceName(), CIPCServer::c_Topic) &&
               Clock::now() < connectBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (client.GetConnection() && Clock::now() < deadline)
        {
            const Clock::time_point asked = Clock::now();
            client.GetConnection()->Request("done");
            run.longestStall = std::max(run.longestStall,
                                        std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            if (debug)
            {
                run.eventsShown = LogTime(log, read, "Redrawing all windows took");
                if (run.eventsShown >= 0)
                    break;
            }
            else if (LogTime(log, "", read) < 0)
                readSeen = Clock::now();
            else if (Clock::now() - readSeen > c_SettleTime)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bench::StopProgram(pid);
    return run;
}

void Startup(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Calendar(n);
    static int index = 0;
    double shown = 0;
    double stall = 0;
    int counted = 0;
    for (auto _ : state)
    {
        const Run run = StartOnce(n, ++index, true);
        if (run.firstWindow < 0)
        {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(run.firstWindow);
        shown += run.eventsShown;
        if (n > 0)
            stall = std::max(stall, StartOnce(n, ++index, false).longestStall);
        ++counted;
    }
    if (n > 0)
        state.counters["events_shown_s"] = counted ? shown / counted : 0;
    state.counters["longest_stall_ms"] = stall;
}
// The picture of a window as the X server has it, hashed; 0 when it
// cannot be read.
uint64_t PictureHash(Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return 0;
    uint64_t hash = 1469598103934665603ull;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    for (size_t i = 0; i < bytes; i++)
        hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
    XDestroyImage(image);
    return hash == 0 ? 1 : hash;
}

bool IsCalendarWindow(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool calendar = std::string(name).rfind("Calendar ", 0) == 0;
    XFree(name);
    return calendar;
}

struct ShownRun
{
    double firstWindow = -1; // seconds from the process start
    double eventsShown = -1; // seconds from the process start
    uint64_t finalPicture = 0;
};

// Starts the program with the start-up delay set to 0 and watches its
// calendar window: the events are shown from the moment its picture became
// the one it keeps in the end (unchanged for some seconds after the
// calendar was read; the calendar of n = 0 gives the picture without
// events). Its picture is read every few milliseconds.
ShownRun StartAndWatch(int n, int index)
{
    ShownRun run;
    const std::string settings = Settings(n, index, 0);
    const std::string runtime = settings + "/runtime";
    mkdir(runtime.c_str(), 0700);
    Display* display = OpenDisplay();
    if (!display)
        return run;
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(settings, runtime, false);
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    Window calendar = 0;
    int width = 0;
    int height = 0;
    auto seconds = [&start](Clock::time_point at) { return std::chrono::duration<double>(at - start).count(); };
    while (!calendar && Clock::now() < deadline)
    {
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || WindowPid(display, event.xmap.window) != pid)
                continue;
            if (run.firstWindow < 0)
                run.firstWindow = seconds(Clock::now());
            XWindowAttributes attributes;
            if (IsCalendarWindow(display, event.xmap.window) &&
                XGetWindowAttributes(display, event.xmap.window, &attributes))
            {
                calendar = event.xmap.window;
                width = attributes.width;
                height = attributes.height;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The picture's changes, each with the moment it was first seen.
    std::vector<std::pair<double, uint64_t>> pictures;
    const std::string log = settings + "/vantorelle2.log";
    Clock::time_point lastChange = Clock::now();
    while (calendar && Clock::now() < deadline)
    {
        const uint64_t picture = PictureHash(display, calendar, width, height);
        if (pictures.empty() || pictures.back().second != picture)
        {
            pictures.emplace_back(seconds(Clock::now()), picture);
            lastChange = Clock::now();
        }
        if ((n == 0 || LogTime(log, "", "Read ") >= 0) && Clock::now() - lastChange > c_SettleTime)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    bench::StopProgram(pid);
    if (!pictures.empty())
    {
        run.finalPicture = pictures.back().second;
        run.eventsShown = pictures.back().first;
    }
    return run;
}

// With the start-up delay set to 0 (the user's choice; the default is 5 s):
// from the process start to the first window, and to the calendar window
// showing the events of the calendar. "x_first_window": events shown
// against the first window (target: at most 2).
void StartupToEventsShown(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Calendar(n);
    static int index = 100000;
    // The calendar window's picture without events.
    static uint64_t empty = 0;
    if (empty == 0)
        empty = StartAndWatch(0, ++index).finalPicture;
    std::vector<double> first;
    std::vector<double> shown;
    for (auto _ : state)
    {
        const ShownRun run = StartAndWatch(n, ++index);
        if (run.firstWindow < 0 || run.eventsShown < 0)
        {
            state.SkipWithError("no calendar window was mapped");
            return;
        }
        if (run.finalPicture == empty)
        {
            state.SkipWithError("the calendar window shows no events");
            return;
        }
        state.SetIterationTime(run.eventsShown);
        first.push_back(run.firstWindow);
        shown.push_back(run.eventsShown);
    }
    std::sort(first.begin(), first.end());
    std::sort(shown.begin(), shown.end());
    const double firstMedian = first[first.size() / 2];
    const double shownMedian = shown[shown.size() / 2];
    state.counters["first_window_median_s"] = firstMedian;
    state.counters["events_shown_median_s"] = shownMedian;
    state.counters["events_shown_best_s"] = shown.front();
    state.counters["x_first_window"] = shownMedian / firstMedian;
}
} // namespace

BENCHMARK(StartupToEventsShown)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(Startup)->Arg(0)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)
    ->Repetitions(3)->ReportAggregatesOnly(false);

int main(int argc, char** argv)
{
    if (!bench::HaveDisplay(argc, argv))
        return 2;
    wxInitializer init;
    g_Root = bench::MakeRunFolder("/tmp/vt-startup-XXXXXX");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    system(("rm -rf '" + g_Root + "'").c_str());
    return 0;
}
