// The real program under an X server while another program changes its
// calendar: the generated calendar of 10,000 or 100,000 events is loaded
// with the month, the event and task lists, the schedule and the clock
// shown, then one event's summary is rewritten in the file (its stamps
// kept, as a text editor leaves them). The program's monitor notices the
// change, the calendar is read again and the windows that show the event
// are drawn again. The second argument picks the event: 0 the file's
// first, a one-off event of 2025 that no window shows (the program runs
// at the machine's date), 1 the first daily series without an end, which
// the month, the schedule and the event list show and the task list and
// the clock do not.
//
//   load_cpu_ms      processor time of all the program's threads from its
//                    start until it is idle with the calendar shown, less
//                    the same for an empty calendar: the first load;
//   reload_cpu_ms    processor time of all threads from the rewrite until
//                    the program is idle again, less what it spends idle
//                    in as long;
//   x_load           reload against first load (target: at most 1.0);
//   load_redraws     redraws of all windows from the start until idle, and
//   reload_redraws   from the rewrite until idle (from the debug log, in
//                    runs of their own: the debug log writes a line for
//                    every item read);
//   reload_laid_out[window], reload_ticks[window]
//                    per window, its layouts with a redraw and its redraws
//                    by its own timer from the rewrite until idle.
//
// VT_BENCH_PROGRAM names another build's program to measure instead (the
// same benchmark before and after a change). Without a display the
// benchmark starts itself again under xvfb-run.
#include "ProgramProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::string g_Root;

// The skin's windows shown.
const char* const c_Windows[] = {"Calendar", "Clock", "Event List", "Schedule", "Todo List"};

// The program counts as idle once it spends less than this share of a
// stretch of this length (the clock is drawn every second); its idle rate
// is then measured over the second length.
const double c_IdleShare = 0.1;
const std::chrono::milliseconds c_IdleStretch(1500);
const std::chrono::seconds c_IdleTime(3);

std::string Program()
{
    const char* other = getenv("VT_BENCH_PROGRAM");
    return other && *other ? other : VT_BIN_DIR "/vantorelle";
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The generated calendar of n events (an empty calendar for 0), made once;
// each run gets a copy of its own, which it changes.
std::string Calendar(int n)
{
    return bench::CalendarFile(g_Root, n);
}

// A settings folder with its own copy of the calendar, monitored, without
// the start-up delay, and the default skin's windows.
std::string Settings(int n, int run, std::string& calendar)
{
    const std::string folder = g_Root + "/settings-" + std::to_string(n) + "-" + std::to_string(run);
    mkdir(folder.c_str(), 0700);
    calendar = folder + "/calendar.ics";
    std::ofstream(calendar, std::ios::binary) << FileText(Calendar(n));
    std::ofstream ini(folder + "/vantorelle2.ini");
    ini << "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nStartupDelaySecs=0\n"
        << "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Default\nPlugin=iCalendar Format\nEnabled=1\n"
        << "[iCalendar Format/Default]\nFilename=" << calendar << "\nMonitor=1\n"
        << "[ActiveSkins]\nCount=5\n";
    for (size_t i = 0; i < sizeof(c_Windows) / sizeof(c_Windows[0]); i++)
        ini << "[ActiveSkins/Window" << i + 1 << "]\nSkin=Prismatica\nName=" << c_Windows[i] << "\n";
    return folder;
}

pid_t Start(const std::string& settings, bool debug)
{
    const std::string runtime = settings + "/runtime";
    mkdir(runtime.c_str(), 0700);
    return bench::StartProgram(Program(), settings, runtime, debug);
}

// Processor time of all the process's threads, those that ended included,
// in milliseconds.
double ProcessCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; i++)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Waits until the program is idle (see c_IdleShare), at most `longest`.
bool WaitForIdle(pid_t pid, std::chrono::seconds longest)
{
    const Clock::time_point deadline = Clock::now() + longest;
    double last = ProcessCpu(pid);
    while (Clock::now() < deadline)
    {
        std::this_thread::sleep_for(c_IdleStretch);
        const double now = ProcessCpu(pid);
        if (now - last < c_IdleShare * std::chrono::duration<double, std::milli>(c_IdleStretch).count())
            return true;
        last = now;
    }
    return false;
}

// How many lines of the log hold the text.
int CountLines(const std::string& log, const std::string& text)
{
    std::ifstream in(log);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Where the event to change begins: the first event, or (shown) the first
// daily series without COUNT or UNTIL that is no recurrence exception.
size_t EventToChange(const std::string& text, bool shown)
{
    for (size_t event = text.find("BEGIN:VEVENT"); event != std::string::npos;
         event = text.find("BEGIN:VEVENT", event + 1))
    {
        if (!shown)
            return event;
        const size_t end = text.find("END:VEVENT", event);
        const std::string block = text.substr(event, end == std::string::npos ? std::string::npos : end - event);
        if (block.find("\nRRULE:FREQ=DAILY") != std::string::npos && block.find("COUNT=") == std::string::npos &&
            block.find("UNTIL=") == std::string::npos && block.find("RECURRENCE-ID") == std::string::npos)
            return event;
    }
    return std::string::npos;
}

// One summary of the chosen event rewritten, the rest of the file byte for
// byte, written as a program that saves a copy and renames it over the
// file.
bool ChangeOneItem(const std::string& calendar, bool shown)
{
    std::string text = FileText(calendar);
    const size_t event = EventToChange(text, shown);
    const size_t summary = text.find("\nSUMMARY:", event);
    if (event == std::string::npos || summary == std::string::npos ||
        summary > text.find("END:VEVENT", event))
        return false;
    text.insert(summary + 9, "Changed elsewhere: ");
    const std::string copy = calendar + ".new";
    std::ofstream(copy, std::ios::binary) << text;
    return rename(copy.c_str(), calendar.c_str()) == 0;
}

struct Run
{
    double loadCpu = -1;   // ms, start until idle
    double reloadCpu = -1; // ms, rewrite until idle, idle rate taken off
    int loadRedraws = 0;
    int reloadRedraws = 0;
    std::map<std::string, int> laidOut; // per window, rewrite until idle
    std::map<std::string, int> ticks;   // per window, rewrite until idle
};

size_t CountAllLines(const std::string& log)
{
    std::ifstream in(log);
    std::string line;
    size_t count = 0;
    while (std::getline(in, line))
        count++;
    return count;
}

// The window named in a line that reads "<before><window><after>", or "".
std::string WindowIn(const std::string& line, const std::string& before, const std::string& after)
{
    const size_t from = line.find(before);
    if (from == std::string::npos)
        return std::string();
    const size_t start = from + before.size();
    const size_t end = line.find(after, start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

// Per window, the redraws the log shows from line `first` on: a layout of a
// window (it writes its update rate) followed by its drawing counts as laid
// out; a drawing that follows no layout of its own was asked by the window's
// own timer.
void CountWindowRedraws(const std::string& log, size_t first, std::map<std::string, int>& laidOut,
                        std::map<std::string, int>& ticks)
{
    std::ifstream in(log);
    std::string line;
    std::map<std::string, bool> layoutPending;
    for (size_t index = 0; std::getline(in, line); index++)
    {
        if (index < first)
            continue;
        const std::string layout = WindowIn(line, "Update rate for window ", " set to ");
        if (!layout.empty())
        {
            layoutPending[layout] = true;
            continue;
        }
        const std::string drawn = WindowIn(line, "Redrawing window ", " took ");
        if (drawn.empty())
            continue;
        if (layoutPending[drawn])
            laidOut[drawn]++;
        else
            ticks[drawn]++;
        layoutPending[drawn] = false;
    }
}

// A read's line in the log: the first read, or a read again in place.
bool ReadLine(const std::string& line)
{
    return line.find("Read ") != std::string::npos || line.find("Reread ") != std::string::npos;
}
int CountReads(const std::string& log)
{
    std::ifstream in(log);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += ReadLine(line) ? 1 : 0;
    return count;
}
bool WaitForRead(const std::string& log, int seen, std::chrono::seconds longest)
{
    const Clock::time_point deadline = Clock::now() + longest;
    while (Clock::now() < deadline)
    {
        if (CountReads(log) > seen)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

Run RunOnce(int n, int index, bool debug, bool change, bool shown = false)
{
    Run run;
    std::string calendar;
    const std::string settings = Settings(n, index, calendar);
    const std::string log = settings + "/vantorelle2.log";
    const pid_t pid = Start(settings, debug);
    const std::string redraw = "Redrawing all windows took";
    if (WaitForRead(log, 0, std::chrono::seconds(300)) && WaitForIdle(pid, std::chrono::seconds(300)))
    {
        run.loadCpu = ProcessCpu(pid);
        run.loadRedraws = CountLines(log, redraw);
        if (change)
        {
            // The rate at which the idle program spends time (the clock is
            // drawn every second).
            const double idleFrom = ProcessCpu(pid);
            std::this_thread::sleep_for(c_IdleTime);
            const double idleRate = (ProcessCpu(pid) - idleFrom) / std::chrono::seconds(c_IdleTime).count() / 1000.0;
            const int reads = CountReads(log);
            const int redraws = CountLines(log, redraw);
            const size_t lines = CountAllLines(log);
            const double before = ProcessCpu(pid);
            const Clock::time_point changed = Clock::now();
            if (ChangeOneItem(calendar, shown) && WaitForRead(log, reads, std::chrono::seconds(120)) &&
                WaitForIdle(pid, std::chrono::seconds(300)))
            {
                const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - changed).count();
                run.reloadCpu = std::max(0.0, ProcessCpu(pid) - before - idleRate * elapsed);
                run.reloadRedraws = CountLines(log, redraw) - redraws;
                CountWindowRedraws(log, lines, run.laidOut, run.ticks);
            }
        }
    }
    bench::StopProgram(pid);
    return run;
}

void ReloadAfterAnOutsideChange(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool shown = state.range(1) != 0;
    Calendar(0);
    Calendar(n);
    static int index = 0;
    std::vector<double> loads, reloads, empties;
    Run debugRun;
    for (auto _ : state)
    {
        const Run empty = RunOnce(0, ++index, false, false);
        const Run run = RunOnce(n, ++index, false, true, shown);
        if (empty.loadCpu < 0 || run.loadCpu < 0 || run.reloadCpu < 0)
        {
            state.SkipWithError("the program did not read the calendar, or not again");
            return;
        }
        empties.push_back(empty.loadCpu);
        loads.push_back(run.loadCpu - empty.loadCpu);
        reloads.push_back(run.reloadCpu);
        state.SetIterationTime(run.reloadCpu / 1000.0);
    }
    debugRun = RunOnce(n, ++index, true, true, shown);
    auto median = [](std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["empty_start_cpu_ms"] = median(empties);
    state.counters["load_cpu_ms"] = median(loads);
    state.counters["reload_cpu_ms"] = median(reloads);
    state.counters["x_load"] = median(reloads) / median(loads);
    state.counters["load_redraws"] = debugRun.loadRedraws;
    state.counters["reload_redraws"] = debugRun.reloadRedraws;
    for (const char* window : c_Windows)
    {
        const std::map<std::string, int>::const_iterator laidOut = debugRun.laidOut.find(window);
        const std::map<std::string, int>::const_iterator ticks = debugRun.ticks.find(window);
        state.counters[std::string("reload_laid_out[") + window + "]"] =
            laidOut != debugRun.laidOut.end() ? laidOut->second : 0;
        state.counters[std::string("reload_ticks[") + window + "]"] =
            ticks != debugRun.ticks.end() ? ticks->second : 0;
    }
}
} // namespace

BENCHMARK(ReloadAfterAnOutsideChange)
    ->ArgNames({"events", "shown"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    if (!bench::HaveDisplay(argc, argv))
        return 2;
    g_Root = bench::MakeRunFolder("/tmp/vt-reload-XXXXXX");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    system(("rm -rf '" + g_Root + "'").c_str());
    return 0;
}
