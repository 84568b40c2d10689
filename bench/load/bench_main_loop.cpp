// The main thread while a large calendar is loaded and then turned off, as
// the program's control window runs it: the store's work goes in slices of
// 20 ms, one per timer event, and its last slice hands the alarm window the
// items with pending alarms, whose list is built there and then. Every task
// is timed on its own, in wall time and in the main thread's processor time
// (the machine may give the thread to others midway). Beside it, the same
// turning off in one step, every stored item dropped at once (a full
// refresh of the settings) and the alarm list rebuilt from every stored
// item, as one-step callers still do. Target: no task over 50 ms.
//
// StoredItemsOnTheMainLoop: the calendar read again while its items are
// stored (as after a resume, or when another program changed the file: a
// few items newer, or all of them), and the calendar deleted while it holds
// them.
#include "../../tests/calendar/FileCalendarStore.h"
#include "AlarmManager.h"
#include "CustomEvent.h"
#include "FakeStoreServices.h"
#include "GeneratedCalendar.h"
#include "Spread.h"
#include "TimeConverter.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Page faults the calling thread has taken so far.
long ThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

using bench::ThreadCpu;

// The longest of a run of main-loop tasks.
struct Longest
{
    // With VT_BENCH_TRACE set, a task over 50 ms is named on stderr.
    template <typename Work>
    void Task(Work&& work, const char* name = "slice")
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadCpu();
        const long faults = ThreadFaults();
        work();
        const double wall = bench::Since(start);
        m_Wall = std::max(m_Wall, wall);
        m_Cpu = std::max(m_Cpu, ThreadCpu() - cpu);
        m_Tasks++;
        if (wall > 50 && getenv("VT_BENCH_TRACE"))
            fprintf(stderr, "  %s (task %d) took %.1f ms, %.1f ms of the thread's processor time, %ld page faults\n",
                    name, m_Tasks, wall, ThreadCpu() - cpu, ThreadFaults() - faults);
    }
    double m_Wall = 0;
    double m_Cpu = 0;
    int m_Tasks = 0;
};

using bench::Spread;

// The alarm window's part of the store services: its list is built as the
// program's alarm window builds it, from the items the store hands over or
// from every stored item.
class AlarmListServices : public FakeStoreServices
{
public:
    AlarmListServices(CPluginManager* plugins, CCalendarManager& store)
        : FakeStoreServices(plugins, &m_State), m_Store(store)
    {
    }
    ~AlarmListServices() override { Free(); }
    void ExtractAlarmsFromComponents() override
    {
        std::vector<CalendarComponent*> alarmed;
        m_Store.GetAlarmed(alarmed);
        ExtractAlarmsFrom(alarmed);
    }
    void ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed) override
    {
        Free();
        CAlarmManager::CollectAlarms(alarmed, &m_State, m_Alarms);
    }
    size_t Alarms() const { return m_Alarms.size(); }

private:
    void Free()
    {
        for (AlarmComponent* alarm : m_Alarms)
            delete alarm;
        m_Alarms.clear();
    }
    CAlarmManager m_State;
    CCalendarManager& m_Store;
    CAlarmArray m_Alarms;
};

// Counts the passes of the calendar's worker, which it tells the control
// window of from its own thread.
class WorkerPasses : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        const wxCommandEvent* command = dynamic_cast<wxCommandEvent*>(event);
        if (command && command->GetId() == CUSTOM_EVENT_UPDATE_STATUS && command->GetInt() == 0)
            m_Passes++;
        delete event;
    }
    std::atomic<int> m_Passes{0};
};

// The calendar layer as the program sets it up, with one file calendar and
// the alarm list services.
class Program : private FileCalendarStore
{
public:
    explicit Program(const std::string& path) : m_Alarms(&m_Plugins, m_Store)
    {
        static ScopedTimeZone zone("Europe/Berlin");
        CTimeConverter::Initialize();
        m_Services.m_ControlWindow = &m_Passes;
        if (!InstallCalendars(m_Services, {{"Work", wxString::FromUTF8(path)}},
                              "[GlobalSettings]\nStartupDelaySecs=0\n"))
            abort();
        SetStoreServices(&m_Alarms);
        m_Handler = m_Store.FindHandler("Work");
        if (!m_Handler)
            abort();
    }
    ~Program()
    {
        RemoveCalendars(m_Services);
        CTimeConverter::Clear();
    }

    // Reads the calendar and merges its items in slices as the control
    // window does once the worker's pass has ended.
    void Load(double sliceMs, Longest& longest)
    {
        const int passes = m_Passes.m_Passes;
        longest.Task(
            [this]
            {
                if (!m_Handler->Read())
                    abort();
            },
            "read");
        while (m_Passes.m_Passes == passes)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool written = true;
        longest.Task([&] { m_Store.StartFlush(written); }, "start of the merge");
        RunWork(sliceMs, longest);
    }
    // Turns the calendar off as the control window does with a large
    // store: the clear starts, then runs in slices.
    void TurnOff(double sliceMs, Longest& longest)
    {
        longest.Task(
            [this]
            {
                if (!m_Store.StartClear(wxArrayString(1, &m_Name)))
                    abort();
            },
            "start of the clear");
        RunWork(sliceMs, longest);
    }
    // The same in one step.
    void TurnOffAtOnce(Longest& longest)
    {
        longest.Task([this] { m_Store.Clear(m_Name, false); }, "turning off at once");
    }
    // Every stored item dropped at once, as a full refresh of the settings
    // does before it deletes the calendars.
    void DropAllAtOnce(Longest& longest)
    {
        longest.Task([this] { m_Store.Clear(wxString(), false); }, "dropping every item at once");
    }
    void RebuildAlarms(Longest& longest)
    {
        longest.Task([this] { m_Alarms.ExtractAlarmsFromComponents(); }, "alarm list from every item");
    }
    // Deletes the calendar's handler while its items are stored.
    void DeleteCalendar(Longest& longest)
    {
        longest.Task([this] { m_Store.DeleteHandler(m_Name); }, "deleting the calendar");
        m_Handler = nullptr;
    }
    // Every calendar deleted with its items, as a full refresh of the
    // settings does.
    void DeleteAll(Longest& longest)
    {
        longest.Task([this] { m_Store.Clear(wxString(), true); }, "deleting every calendar");
        m_Handler = nullptr;
    }
    size_t Stored() const { return m_Store.m_Components.size(); }
    size_t Alarms() const { return m_Alarms.Alarms(); }
    void WaitForFreeing() { m_Store.WaitForFreeing(); }

private:
    void RunWork(double sliceMs, Longest& longest)
    {
        bool changed = false;
        bool written = true;
        while (m_Store.IsWorking())
            longest.Task([&] { m_Store.ContinueWork(sliceMs, changed, written); });
    }
    FakeCoreServices m_Services;
    WorkerPasses m_Passes;
    AlarmListServices m_Alarms;
    CCalendarHandler* m_Handler = nullptr;
    const wxString m_Name = "Work";
};

const std::string& CalendarPath(int events)
{
    static TempFolder folder;
    static std::string path;
    if (path.empty())
    {
        path = std::string(folder.File("c.ics").utf8_str());
        std::ofstream(path) << bench::CalendarText(events);
    }
    return path;
}

// Rewrites the calendar file with the first `count` items stamped `stamp`
// (all of them for -1), as another program changing them would: a newer
// stamp makes the store take the file's copy.
void Restamp(int events, int count, const std::string& stamp)
{
    const std::string old = "DTSTAMP:20250101T000000Z";
    std::string text = bench::CalendarText(events);
    size_t at = 0;
    for (int n = 0; count < 0 || n < count; n++)
    {
        at = text.find(old, at);
        if (at == std::string::npos)
            break;
        text.replace(at, old.size(), "DTSTAMP:" + stamp);
        at += old.size();
    }
    std::ofstream(CalendarPath(events), std::ios::trunc) << text;
}
} // namespace

// Each iteration loads the calendar and turns it off in slices, then loads
// it again and turns it off in one step, then loads it again and drops every
// stored item at once; it rebuilds the alarm list from every stored item
// after the first load. The load's longest task includes the alarm
// list built by its last slice, the turning off's longest the list built by
// its own.
static void CalendarOffOnTheMainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Program program(CalendarPath(n));
    Spread load, loadCpu, off, offCpu, offAtOnce, dropAll, rebuild;
    int loadTasks = 0;
    int offTasks = 0;
    size_t stored = 0;
    size_t alarms = 0;
    for (auto _ : state)
    {
        Longest loading;
        program.Load(20, loading);
        stored = program.Stored();
        alarms = program.Alarms();
        load.Add(loading.m_Wall);
        loadCpu.Add(loading.m_Cpu);
        loadTasks = loading.m_Tasks;
        Longest whole;
        program.RebuildAlarms(whole);
        rebuild.Add(whole.m_Wall);
        Longest turning;
        program.TurnOff(20, turning);
        off.Add(turning.m_Wall);
        offCpu.Add(turning.m_Cpu);
        offTasks = turning.m_Tasks;
        if (program.Stored() != 0)
            abort();
        program.WaitForFreeing();

        state.PauseTiming();
        Longest again;
        program.Load(20, again);
        state.ResumeTiming();
        Longest once;
        program.TurnOffAtOnce(once);
        offAtOnce.Add(once.m_Wall);
        program.WaitForFreeing();

        state.PauseTiming();
        program.Load(20, again);
        state.ResumeTiming();
        Longest all;
        program.DropAllAtOnce(all);
        dropAll.Add(all.m_Wall);
        program.WaitForFreeing();
    }
    load.Report(state, "load_longest");
    loadCpu.Report(state, "load_longest_cpu");
    off.Report(state, "off_longest");
    offCpu.Report(state, "off_longest_cpu");
    offAtOnce.Report(state, "off_at_once");
    dropAll.Report(state, "drop_all_at_once");
    rebuild.Report(state, "alarm_rebuild_from_all");
    state.counters["load_tasks"] = loadTasks;
    state.counters["off_tasks"] = offTasks;
    state.counters["items"] = static_cast<double>(stored);
    state.counters["alarms"] = static_cast<double>(alarms);
}
BENCHMARK(CalendarOffOnTheMainLoop)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Each iteration writes the calendar as generated and loads it into an
// empty store (not timed), then reads it again three times without clearing
// the store: unchanged, with ten items stamped newer, and with every item
// stamped newer still. Then it deletes the calendar (its handler) while the
// items are stored, and last every calendar as a full refresh does.
static void StoredItemsOnTheMainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Spread unchanged, unchangedCpu, few, fewCpu, all, allCpu, deleted, deletedAll;
    size_t stored = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Restamp(n, 0, "");
        auto program = std::make_unique<Program>(CalendarPath(n));
        Longest first;
        program->Load(20, first);
        state.ResumeTiming();

        Longest same;
        program->Load(20, same);
        unchanged.Add(same.m_Wall);
        unchangedCpu.Add(same.m_Cpu);
        stored = program->Stored();

        Restamp(n, 10, "20250601T000000Z");
        Longest some;
        program->Load(20, some);
        few.Add(some.m_Wall);
        fewCpu.Add(some.m_Cpu);

        Restamp(n, -1, "20250701T000000Z");
        Longest every;
        program->Load(20, every);
        all.Add(every.m_Wall);
        allCpu.Add(every.m_Cpu);
        if (program->Stored() != stored)
            abort();

        Longest deleting;
        program->DeleteCalendar(deleting);
        deleted.Add(deleting.m_Wall);
        program->WaitForFreeing();
        program.reset();

        state.PauseTiming();
        program = std::make_unique<Program>(CalendarPath(n));
        program->Load(20, first);
        state.ResumeTiming();
        Longest deletingAll;
        program->DeleteAll(deletingAll);
        deletedAll.Add(deletingAll.m_Wall);
        program->WaitForFreeing();
        program.reset();
    }
    Restamp(n, 0, "");
    unchanged.Report(state, "reload_unchanged_longest");
    unchangedCpu.Report(state, "reload_unchanged_longest_cpu");
    few.Report(state, "reload_ten_newer_longest");
    fewCpu.Report(state, "reload_ten_newer_longest_cpu");
    all.Report(state, "reload_all_newer_longest");
    allCpu.Report(state, "reload_all_newer_longest_cpu");
    deleted.Report(state, "delete_calendar");
    deletedAll.Report(state, "delete_every_calendar");
    state.counters["items"] = static_cast<double>(stored);
}
BENCHMARK(StoredItemsOnTheMainLoop)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
