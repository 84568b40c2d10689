// What a user waits for when a calendar opens: the settings create the
// built-in file handler through the store, Read() queues the read, the
// handler's worker parses the file and hands every item to the store, the
// main thread merges them (flush) and asks for the 42 days of a month not
// viewed before. Timed from Read() to the month ready, in wall time and in
// the process's processor time, beside libical's own parse of the same file
// plus its expansion of the same 42 days, measured in the same process.
#include "AllocatorTuning.h"
#include "MonthDays.h"
#include "CustomEvent.h"
#include "ParallelWork.h"
#include "TimeConverter.h"
#include "Spread.h"

#include <benchmark/benchmark.h>

#include <wx/config.h>
#include <wx/init.h>

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Wall and processor time of a stretch of work, in milliseconds.
struct Stopwatch
{
    static double Cpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    Stopwatch() : m_Wall(std::chrono::steady_clock::now()), m_Cpu(Cpu()) {}
    double Wall() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Wall).count();
    }
    double Work() const { return Cpu() - m_Cpu; }
    std::chrono::steady_clock::time_point m_Wall;
    double m_Cpu;
};

// libical's parse of the file and its expansion of the 42 days: every
// occurrence of every event that touches them (counted in `found`). Gives
// the parsed tree, for the caller to free outside the timing: opening a
// calendar does not free it. The parse's own share goes to `parseMs`.
icalcomponent* LibicalParseAndExpand(const std::string& text, int year, int month, size_t& found, double& parseMs)
{
    const Stopwatch parsing;
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    parseMs = parsing.Wall();
    found = bench::LibicalExpandMonth(calendar, year, month);
    return calendar;
}

// The program's control window as far as a read is concerned: it is told
// (across threads) when the calendar's worker has finished a pass.
class ControlWindow : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        const wxCommandEvent* command = dynamic_cast<wxCommandEvent*>(event);
        if (command && command->GetId() == CUSTOM_EVENT_UPDATE_STATUS && command->GetInt() == 0)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Passes++;
            m_Changed.notify_all();
        }
        delete event;
    }
    int Passes()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Passes;
    }
    // Waits (without polling) until more than `seen` passes have ended.
    bool WaitPast(int seen, std::chrono::milliseconds longest = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, longest, [&] { return m_Passes > seen; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Passes = 0;
};

// The store's intake as the worker reaches it, timed: the hand-ins of the
// items a read gave, summed until taken.
class TimedIntake : public IComponentStore
{
public:
    explicit TimedIntake(IComponentStore* store) : m_Store(store) {}
    void AddComponent(icalcomponent* component, CCalendarHandler* calendar, int flags) override
    {
        const Stopwatch watch;
        m_Store->AddComponent(component, calendar, flags);
        Add(watch.Wall(), watch.Work());
    }
    void AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* calendar,
                       int flags) override
    {
        const Stopwatch watch;
        m_Store->AddComponents(components, count, calendar, flags);
        Add(watch.Wall(), watch.Work());
    }
    // Milliseconds spent in hand-ins since the last call; the process's
    // processor time meanwhile (all threads: the worker waits in the
    // hand-in) goes to workMs.
    double Take(double* workMs = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (workMs)
            *workMs = m_Work;
        m_Work = 0;
        return std::exchange(m_Ms, 0.0);
    }

private:
    void Add(double ms, double work)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ms += ms;
        m_Work += work;
    }
    IComponentStore* m_Store;
    std::mutex m_Mutex;
    double m_Ms = 0;
    double m_Work = 0;
};

// The calendar layer as the program sets it up, with one file calendar
// created from the settings.
class Program : private FileCalendarStore
{
public:
    explicit Program(const std::string& path)
    {
        static ScopedTimeZone zone("Europe/Berlin");
        CTimeConverter::Initialize();
        m_Services.m_ControlWindow = &m_Control;
        // No start-up delay: it is the user's choice of a pause after the
        // program starts, not part of opening a calendar. An empty path sets
        // up the layer without any calendar.
        std::vector<FileCalendar> calendars;
        if (!path.empty())
            calendars.push_back({"Work", wxString::FromUTF8(path)});
        if (!InstallCalendars(m_Services, calendars, "[GlobalSettings]\nStartupDelaySecs=0\n"))
            abort();
        SetComponentStore(&m_TimedIntake);
        m_Handler = path.empty() ? nullptr : m_Store.FindHandler("Work");
        if (!path.empty() && !m_Handler)
            abort();
    }
    ~Program()
    {
        RemoveCalendars(m_Services);
        CTimeConverter::Clear();
    }

    // Read() to the month ready; gives the items the 42 days show. The
    // worker's part (its hand-ins to the store included) goes to readMs, its
    // hand-ins alone to handInMs.
    size_t OpenMonth(int year, int month, double& readMs, double& flushMs, double* monthMs = nullptr,
                     double* handInMs = nullptr, bool view = true, double* readCpuMs = nullptr,
                     double* flushCpuMs = nullptr, double* handInWorkMs = nullptr)
    {
        const int passes = m_Control.Passes();
        m_TimedIntake.Take();
        const Stopwatch read;
        if (!m_Handler->Read() || !m_Control.WaitPast(passes))
            abort();
        readMs = read.Wall();
        if (readCpuMs)
            *readCpuMs = read.Work();
        if (handInMs)
            *handInMs = m_TimedIntake.Take(handInWorkMs);
        const Stopwatch flush;
        bool written = true;
        m_Store.FlushComponents(written);
        flushMs = flush.Wall();
        if (flushCpuMs)
            *flushCpuMs = flush.Work();
        if (!view)
            return 0;
        const Stopwatch viewing;
        const size_t found = ViewMonth(year, month);
        if (monthMs)
            *monthMs = viewing.Wall();
        return found;
    }
    // Drops the calendar, as a program that starts again has none. With a
    // month, the month calendar has then told the store its days, as the
    // program's window does when it is drawn before the calendar is read;
    // without, nothing is expected.
    void Forget(int year = 0, int month = 0)
    {
        m_Store.Clear("Work", false);
        m_Store.ExpectDays(year != 0 ? bench::FirstShownDay(year, month) : wxDateTime());
    }

    // Loads (or, with the calendar loaded, reloads) the calendar as the
    // program's main loop does: the store's work runs in slices of
    // sliceMs, one per iteration, the merge starts once the worker's pass
    // has ended (the program's tick starts it a second after the last item
    // arrived), the days the month calendar expects are worked out in steps
    // of sliceMs, and the month is asked for once the new items are in.
    // Each iteration is timed, in wall time and in the main thread's
    // processor time (the machine may give the thread to others midway);
    // the longest store task and the month view go to the arguments. Gives the items the 42 days show.
    size_t LoadAsTheMainLoopDoes(bool reload, int year, int month, double sliceMs, double& longestMs,
                                 double& longestCpuMs, double& viewMs, int& tasks)
    {
        longestMs = 0;
        longestCpuMs = 0;
        tasks = 0;
        const bool trace = getenv("VT_BENCH_TRACE") != nullptr;
        auto task = [&](auto&& work, const char* name = "slice")
        {
            const Stopwatch watch;
            const double cpu = bench::ThreadCpu();
            work();
            longestMs = std::max(longestMs, watch.Wall());
            longestCpuMs = std::max(longestCpuMs, bench::ThreadCpu() - cpu);
            tasks++;
            if (trace && watch.Wall() > 50)
                fprintf(stderr, "  %s took %.1f ms (%.1f ms of the thread's processor time)\n", name,
                        watch.Wall(), bench::ThreadCpu() - cpu);
        };
        const int passes = m_Control.Passes();
        if (reload)
            task(
                [this]
                {
                    if (!m_Store.StartClear("Work"))
                        abort();
                },
                "start of the clear");
        task(
            [this]
            {
                if (!m_Handler->Read())
                    abort();
            },
            "read");
        bool flushing = false;
        bool changed = false;
        bool written = true;
        while (true)
        {
            if (m_Store.IsWorking())
                task([&] { m_Store.ContinueWork(sliceMs, changed, written); });
            else if (flushing)
                break;
            else if (m_Control.Passes() > passes)
            {
                task([&] { m_Store.StartFlush(written); }, "start of the flush");
                flushing = true;
            }
            else
                m_Control.WaitPast(passes, std::chrono::milliseconds(1));
        }
        // As the control window does before the windows read their days.
        bool more = true;
        while (more)
            task([&] { more = m_Store.AnswerExpectedDays(sliceMs); }, "answering the expected days");
        const Stopwatch view;
        const size_t found = ViewMonth(year, month);
        viewMs = view.Wall();
        return found;
    }
    // Read() and the merge at once, no month asked for.
    void ReadAndMerge()
    {
        double readMs = 0;
        double flushMs = 0;
        OpenMonth(0, 0, readMs, flushMs, nullptr, nullptr, false);
    }
    // The expected days worked out in steps of sliceMs, as the control
    // window does before the windows read their days: the steps' total and
    // longest time and their number.
    void AnswerExpectedDays(double sliceMs, double& totalMs, double& longestMs, int& steps)
    {
        totalMs = 0;
        longestMs = 0;
        steps = 0;
        bool more = true;
        while (more)
        {
            const Stopwatch step;
            more = m_Store.AnswerExpectedDays(sliceMs);
            totalMs += step.Wall();
            longestMs = std::max(longestMs, step.Wall());
            steps++;
        }
    }
    // The 42 day queries of the month calendar (see bench::ViewMonth).
    size_t ViewMonth(int year, int month, bool tell = true)
    {
        return bench::ViewMonth(m_Store, year, month, tell);
    }
    void WaitForFreeing() { m_Store.WaitForFreeing(); }
    void ExpectNothing() { m_Store.ExpectDays(wxDateTime()); }

private:
    FakeCoreServices m_Services;
    ControlWindow m_Control;
    TimedIntake m_TimedIntake{&m_Intake};
    CCalendarHandler* m_Handler = nullptr;
};

using bench::Spread;

// A thread of its own for the comparison's work, kept for the whole
// benchmark (libical and the libraries below it keep caches per thread).
// What libical allocates and frees there stays in that thread's allocator
// arena: otherwise the main thread's next large allocation, the timed
// merge's, would first sort out the hundreds of thousands of small blocks
// libical freed (glibc consolidates them then).
class ApartThread
{
public:
    ApartThread() : m_Thread([this] { Loop(); }) {}
    ~ApartThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    // Runs the work there and waits for it.
    void Run(std::function<void()> work)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Work = std::move(work);
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_Work; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (true)
        {
            m_Changed.wait(lock, [this] { return m_Stop || m_Work; });
            if (!m_Work)
                return;
            m_Work();
            m_Work = nullptr;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Work;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace

namespace
{
// The machine's own price of work spread over the shared pool's threads:
// the processor time of a fixed amount of memory-bound work (random
// updates of arrays too large for the caches, one per thread, taken in
// pieces from a common supply as the hand-in takes its items) on the
// pool's threads against the same work on one thread. No thread waits for
// another and nothing is shared but the supply: what the many threads
// spend beyond 1.0 is the cores' and memory's, not the program's.
double MemoryWorkOnThreadsAgainstOne()
{
    const size_t words = size_t{1} << 22; // 16 MB of each thread's own
    const unsigned threads = ThreadsFor(SIZE_MAX, 1);
    // Made and touched ahead, outside the timing.
    std::vector<std::vector<uint32_t>> arrays(threads, std::vector<uint32_t>(words, 1));
    auto run = [&](unsigned most)
    {
        CWorkerPool::LimitThreads(most);
        const size_t pieces = 4096;
        const size_t updatesPerPiece = 16384;
        std::atomic<size_t> next{0};
        std::atomic<uint64_t> total{0};
        const Stopwatch watch;
        RunOnThreads(threads,
                     [&](unsigned thread)
                     {
                         std::vector<uint32_t>& own = arrays[thread];
                         uint64_t x = thread + 1;
                         for (size_t piece = next++; piece < pieces; piece = next++)
                             for (size_t i = 0; i < updatesPerPiece; i++)
                             {
                                 x = x * 6364136223846793005ull + 1442695040888963407ull;
                                 own[(x >> 40) & (words - 1)] += static_cast<uint32_t>(x);
                             }
                         total += x + own[x & (words - 1)];
                     });
        const double work = watch.Work();
        CWorkerPool::LimitThreads(0);
        benchmark::DoNotOptimize(total.load());
        return work;
    };
    const double alone = run(1);
    return run(0) / alone;
}
} // namespace

// Each iteration opens the calendar afresh (the store forgets it first,
// untimed, and has freed it before anything else is timed) and views
// another month; libical parses and expands the same month between
// iterations (on a thread kept for it), so both see the same load. Neither
// side's timing includes freeing what it read. libical steps each series
// from its start, so its time grows with the month's distance from the
// series' starts: its best is that of its cheapest month. The counters give
// the program's wall and work times with their best, median and worst, the
// worker's part (Read() until the worker's pass ended), its hand-ins to the
// store and the flush, the intake (hand-ins and flush) as a share of
// libical's parse ("x_parse_intake"; the target is at most 0.25), and the
// share of libical's best ("x_libical": best against best; the target is at
// most 0.25). The processor time of the whole process, all threads, against
// libical's: best against best ("x_libical_work"; the target is at most
// 1.0), and each month's against libical's of the same month, the median of
// those ("x_libical_work_same_month"); the worker's part and the merge are
// given on their own (work_read, work_flush), and the hand-ins' on several
// threads (work_hand_in) beside their wall time (hand_in) and beside the
// same hand-ins' time with the worker pool limited to one thread, read
// before each timed open (hand_in_one_thread, work_hand_in_one_thread;
// "x_hand_in_work_one_thread" holds the two processor times against each
// other, beside "x_memory_work_one_thread": the same for plain memory-bound
// work, what the machine itself charges for work on many threads).
static void OpenCalendarToMonth(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool told = state.range(1) != 0;
    const std::string path = bench::CalendarPath(n);
    const std::string text = FileText(path);
    Program program(path);
    Spread wall, work, read, handIn, flush, intake, view, parse, libWall, libWork;
    // Each month's work against libical's for the same month, and the
    // processor time of the worker's part (all threads) and of the merge.
    Spread sameMonth, readWork, flushWork, handInWork;
    // The same hand-in with the shared worker pool limited to one thread:
    // the work itself, to hold the processor time on many threads against.
    Spread handInAlone, handInAloneWork;
    size_t items = 0;
    size_t libItems = 0;
    ApartThread apart;
    auto compare = [&](int year, int m)
    {
        program.Forget(told ? year : 0, m);
        program.WaitForFreeing();
        {
            CWorkerPool::LimitThreads(1);
            double readMs = 0;
            double flushMs = 0;
            double handInMs = 0;
            double handInCpu = 0;
            program.OpenMonth(year, m, readMs, flushMs, nullptr, &handInMs, false, nullptr, nullptr, &handInCpu);
            CWorkerPool::LimitThreads(0);
            handInAlone.Add(handInMs);
            handInAloneWork.Add(handInCpu);
        }
        program.Forget(told ? year : 0, m);
        // The store frees what it forgot on a thread of its own: libical's
        // stage does not share the machine (nor the process's processor
        // time) with it.
        program.WaitForFreeing();
        apart.Run(
            [&]
            {
                const Stopwatch lib;
                double parseMs = 0;
                icalcomponent* calendar = LibicalParseAndExpand(text, year, m, libItems, parseMs);
                libWall.Add(lib.Wall());
                libWork.Add(lib.Work());
                if (getenv("VT_BENCH_TRACE"))
                    fprintf(stderr, "libical %.1f ms (parse %.1f) for %d-%02d\n", lib.Wall(), parseMs, year, m);
                icalcomponent_free(calendar);
                const Stopwatch parsing;
                calendar = icalparser_parse_string(text.c_str());
                parse.Add(parsing.Wall());
                icalcomponent_free(calendar);
            });
    };
    auto open = [&](int year, int m)
    {
        const Stopwatch opening;
        double readMs = 0;
        double flushMs = 0;
        double viewMs = 0;
        double handInMs = 0;
        double readCpu = 0;
        double flushCpu = 0;
        double handInCpu = 0;
        items = program.OpenMonth(year, m, readMs, flushMs, &viewMs, &handInMs, true, &readCpu, &flushCpu,
                                  &handInCpu);
        handInWork.Add(handInCpu);
        wall.Add(opening.Wall());
        sameMonth.Add(opening.Work() / libWork.m_Values.back());
        readWork.Add(readCpu);
        flushWork.Add(flushCpu);
        if (getenv("VT_BENCH_TRACE"))
            fprintf(stderr, "open %.1f ms (read %.1f, flush %.1f)\n", opening.Wall(), readMs, flushMs);
        work.Add(opening.Work());
        read.Add(readMs);
        handIn.Add(handInMs);
        flush.Add(flushMs);
        intake.Add(handInMs + flushMs);
        view.Add(viewMs);
    };
    bench::EachMonth(state, compare, open);
    state.counters["wall_best_ms"] = wall.Best();
    state.counters["wall_median_ms"] = wall.Median();
    state.counters["wall_worst_ms"] = wall.Worst();
    state.counters["work_best_ms"] = work.Best();
    state.counters["work_median_ms"] = work.Median();
    state.counters["read_median_ms"] = read.Median();
    state.counters["hand_in_median_ms"] = handIn.Median();
    state.counters["flush_median_ms"] = flush.Median();
    state.counters["view_median_ms"] = view.Median();
    // The store's intake of the items the worker read (the worker's
    // hand-ins, which make the records, and the main thread's merge), the
    // merge alone and the first view as shares of libical's parse of the
    // same file (its freeing not included).
    state.counters["parse_median_ms"] = parse.Median();
    state.counters["x_parse_intake"] = intake.Median() / parse.Median();
    state.counters["x_parse_flush"] = flush.Median() / parse.Median();
    state.counters["x_parse_view"] = view.Median() / parse.Median();
    state.counters["lib_wall_best_ms"] = libWall.Best();
    state.counters["lib_wall_median_ms"] = libWall.Median();
    state.counters["lib_work_best_ms"] = libWork.Best();
    state.counters["x_libical"] = wall.Best() / libWall.Best();
    state.counters["x_libical_median"] = wall.Median() / libWall.Median();
    state.counters["x_libical_work"] = work.Best() / libWork.Best();
    state.counters["x_libical_work_same_month"] = sameMonth.Median();
    state.counters["work_read_median_ms"] = readWork.Median();
    state.counters["work_flush_median_ms"] = flushWork.Median();
    state.counters["work_hand_in_median_ms"] = handInWork.Median();
    state.counters["hand_in_one_thread_median_ms"] = handInAlone.Median();
    state.counters["work_hand_in_one_thread_median_ms"] = handInAloneWork.Median();
    // The hand-in's processor time on the pool's threads against its time on
    // one: above 1.0 by what the threads spend beyond the work itself.
    state.counters["x_hand_in_work_one_thread"] = handInWork.Median() / handInAloneWork.Median();
    // Its yardstick: the same comparison for plain memory-bound work that
    // shares nothing between the threads.
    state.counters["x_memory_work_one_thread"] = MemoryWorkOnThreadsAgainstOne();
    state.counters["lib_work_median_ms"] = libWork.Median();
    // Items shown day by day (an event over two days counts twice) and
    // libical's occurrences touching the 42 days (counted once each).
    state.counters["items"] = static_cast<double>(items);
    state.counters["lib_items"] = static_cast<double>(libItems);
}
// The second argument: 1 when the month calendar has told the store its
// days before the read, as the program's window does at start-up; 0 when
// the month is asked for unannounced.
BENCHMARK(OpenCalendarToMonth)->Args({10000, 0})->Args({10000, 1})->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCalendarToMonth)->Args({100000, 0})->Args({100000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);
// A calendar of 1,000,000 events: several gigabytes for each side, so one
// open of the month its user sees today.
BENCHMARK(OpenCalendarToMonth)->Args({1000000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// The main thread while the calendar loads and is then read again (its items
// dropped in slices first): the longest task the store gives the main loop
// (target: at most 50 ms), with the slices of 20 ms the program runs. The
// first month view afterwards is one task of its own and is reported
// beside it. Each iteration loads once and reloads once.
static void LongestMainThreadTask(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = bench::CalendarPath(n);
    Program program(path);
    Spread loadLongest, reloadLongest, loadView, reloadView, loadWall, reloadWall, loadCpu, reloadCpu;
    int loadTasks = 0;
    int reloadTasks = 0;
    size_t items = 0;
    const bool told = state.range(1) != 0;
    auto forget = [&program, told](int year, int m)
    {
        program.Forget(told ? year : 0, m);
        program.WaitForFreeing();
    };
    auto load = [&](int year, int m)
    {
        double longest = 0;
        double longestCpu = 0;
        double view = 0;
        const Stopwatch loading;
        items = program.LoadAsTheMainLoopDoes(false, year, m, 20, longest, longestCpu, view, loadTasks);
        loadWall.Add(loading.Wall());
        loadLongest.Add(longest);
        loadCpu.Add(longestCpu);
        loadView.Add(view);
        const Stopwatch reloading;
        program.LoadAsTheMainLoopDoes(true, year, m, 20, longest, longestCpu, view, reloadTasks);
        reloadWall.Add(reloading.Wall());
        reloadLongest.Add(longest);
        reloadCpu.Add(longestCpu);
        reloadView.Add(view);
        if (getenv("VT_BENCH_TRACE"))
            fprintf(stderr, "load longest %.1f ms of %d tasks, reload longest %.1f ms of %d tasks\n",
                    loadLongest.m_Values.back(), loadTasks, longest, reloadTasks);
    };
    bench::EachMonth(state, forget, load);
    state.counters["load_longest_best_ms"] = loadLongest.Best();
    state.counters["load_longest_median_ms"] = loadLongest.Median();
    state.counters["load_longest_worst_ms"] = loadLongest.Worst();
    state.counters["reload_longest_best_ms"] = reloadLongest.Best();
    state.counters["reload_longest_median_ms"] = reloadLongest.Median();
    state.counters["reload_longest_worst_ms"] = reloadLongest.Worst();
    state.counters["load_longest_cpu_median_ms"] = loadCpu.Median();
    state.counters["load_longest_cpu_worst_ms"] = loadCpu.Worst();
    state.counters["reload_longest_cpu_median_ms"] = reloadCpu.Median();
    state.counters["reload_longest_cpu_worst_ms"] = reloadCpu.Worst();
    state.counters["load_tasks"] = loadTasks;
    state.counters["reload_tasks"] = reloadTasks;
    state.counters["load_wall_median_ms"] = loadWall.Median();
    state.counters["reload_wall_median_ms"] = reloadWall.Median();
    state.counters["view_after_load_median_ms"] = loadView.Median();
    state.counters["view_after_reload_median_ms"] = reloadView.Median();
    state.counters["items"] = static_cast<double>(items);
}
// The second argument as for OpenCalendarToMonth; a reload always finds the
// days told by the view after the load.
BENCHMARK(LongestMainThreadTask)->Args({100000, 0})->Args({100000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);

// The days the month calendar expects, worked out after a load before the
// window reads them (the control window's steps of 20 ms), against the 42
// queries they stand in for: the same month's queries after the same load
// with nothing worked out ahead. Both loads are told the month's days
// before the read, as at start-up. "x_queries": the answering's total
// against the queries it stands in for (target: about 1.0); the queries
// after it are reported beside it, and "x_queries_with_view" counts both.
static void AnsweredDays(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Program program(bench::CalendarPath(n));
    Spread queries, answer, longest, viewAfter;
    int steps = 0;
    size_t items = 0;
    size_t answeredItems = 0;
    auto load = [&](int year, int m)
    {
        program.Forget(year, m);
        program.WaitForFreeing();
        program.ReadAndMerge();
    };
    auto compare = [&](int year, int m)
    {
        // The queries with nothing worked out ahead; ExpectDays, which the
        // month calendar calls before it asks, is forgotten first so that
        // nothing answers them ahead.
        state.PauseTiming();
        load(year, m);
        state.ResumeTiming();
        program.ExpectNothing();
        const Stopwatch plain;
        items = program.ViewMonth(year, m, false);
        queries.Add(plain.Wall());
        state.PauseTiming();
        load(year, m);
        state.ResumeTiming();
        double total = 0;
        double step = 0;
        program.AnswerExpectedDays(20, total, step, steps);
        answer.Add(total);
        longest.Add(step);
        const Stopwatch view;
        answeredItems = program.ViewMonth(year, m);
        viewAfter.Add(view.Wall());
        if (answeredItems != items)
            abort();
    };
    bench::EachMonth(
        state, [](int, int) {}, compare);
    queries.Report(state, "queries");
    answer.Report(state, "answer");
    longest.Report(state, "answer_longest_step");
    viewAfter.Report(state, "view_after_answer");
    state.counters["answer_steps"] = steps;
    state.counters["x_queries"] = answer.Median() / queries.Median();
    state.counters["x_queries_with_view"] = (answer.Median() + viewAfter.Median()) / queries.Median();
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(AnsweredDays)->Arg(10000)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(AnsweredDays)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

namespace
{
// The peak resident memory of this process, in KiB.
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// One stage of the memory comparison, run in a fresh process (this program
// started again with --memory-stage=<stage>:<file>); prints its peak.
//   toolkit   the toolkit alone
//   data      the calendar layer set up as the program does, no calendar
//   allzones  the same with every built-in time zone made (as when all
//             were copied at start-up)
//   calendar  the layer holding the file's calendar, a month viewed
//   libical   libical's parse of the file held, the same month expanded
int RunMemoryStage(const std::string& stage, const std::string& path)
{
    if (stage == "data" || stage == "allzones")
    {
        Program program("");
        if (stage == "allzones")
        {
            icalarray* zones = icaltimezone_get_builtin_timezones();
            for (size_t i = 0; zones && i < zones->num_elements; i++)
            {
                const char* location =
                    icaltimezone_get_location(static_cast<icaltimezone*>(icalarray_element_at(zones, i)));
                if (location)
                    CTimeConverter::FindTimeZone(wxString::FromUTF8(location), false);
            }
        }
        printf("%ld\n", PeakKiB());
    }
    else if (stage == "calendar")
    {
        Program program(path);
        double readMs = 0;
        double flushMs = 0;
        program.OpenMonth(2025, 3, readMs, flushMs);
        printf("%ld\n", PeakKiB());
    }
    else if (stage == "libical")
    {
        std::string text = FileText(path);
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        std::string().swap(text);
        size_t found = 0;
        icaltimetype start = icaltime_from_string("20250224T000000Z");
        icaltimetype end = icaltime_from_string("20250407T000000Z");
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            icalcomponent_foreach_recurrence(c, start, end, bench::CountOccurrence, &found);
        printf("%ld\n", PeakKiB());
        icalcomponent_free(calendar);
    }
    else
        printf("%ld\n", PeakKiB());
    return 0;
}

// This program's own path.
std::string Self()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
}

// The median of runs of a stage in fresh processes, in MiB; the spread
// (highest minus lowest) goes to `spread`.
double StagePeakMiB(const std::string& stage, const std::string& path, int runs, double& spread)
{
    std::vector<double> peaks;
    for (int i = 0; i < runs; i++)
    {
        const std::string command = "'" + Self() + "' '--memory-stage=" + stage + ":" + path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        long kib = -1;
        if (!pipe || fscanf(pipe, "%ld", &kib) != 1)
            kib = -1;
        if (pipe)
            pclose(pipe);
        peaks.push_back(kib / 1024.0);
    }
    std::sort(peaks.begin(), peaks.end());
    spread = peaks.back() - peaks.front();
    return peaks[peaks.size() / 2];
}
} // namespace

// Peak memory, each stage in its own process: the calendar layer without a
// calendar over the bare toolkit (target: at most 10 MiB), and what holding
// the calendar adds over that against what libical's parse adds over the
// toolkit ("x_libical": target at most 1.2).
static void PeakMemory(benchmark::State& state)
{
    const std::string path = bench::CalendarPath(static_cast<int>(state.range(0)));
    const int runs = 3;
    std::map<std::string, double> median;
    std::map<std::string, double> spread;
    for (auto _ : state)
    {
        for (const char* stage : {"toolkit", "data", "allzones", "calendar", "libical"})
            median[stage] = StagePeakMiB(stage, path, runs, spread[stage]);
    }
    for (const auto& stage : median)
    {
        state.counters[stage.first + "_MiB"] = stage.second;
        state.counters[stage.first + "_spread_MiB"] = spread[stage.first];
    }
    state.counters["data_over_toolkit_MiB"] = median["data"] - median["toolkit"];
    state.counters["allzones_over_toolkit_MiB"] = median["allzones"] - median["toolkit"];
    state.counters["calendar_over_data_MiB"] = median["calendar"] - median["data"];
    state.counters["libical_over_toolkit_MiB"] = median["libical"] - median["toolkit"];
    state.counters["x_libical"] =
        (median["calendar"] - median["data"]) / (median["libical"] - median["toolkit"]);
}
BENCHMARK(PeakMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    TuneAllocator();
    wxInitializer wx;
    const std::string stagePrefix = "--memory-stage=";
    if (argc == 2 && std::string(argv[1]).rfind(stagePrefix, 0) == 0)
    {
        const std::string argument = argv[1] + stagePrefix.size();
        const size_t colon = argument.find(':');
        return RunMemoryStage(argument.substr(0, colon),
                              colon == std::string::npos ? std::string() : argument.substr(colon + 1));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
