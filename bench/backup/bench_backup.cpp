// The automatic backup of the day for a calendar of 100,000 events with
// 50 MB of attachments, as the program starts it: the main thread only
// gathers what to back up and starts the worker, then goes on with its
// timer ticks (the store's query of a day, as a window draws it)
// while the worker copies the calendar under the calendars' access lock and
// packs the archive. Reported: the main thread's part of the backup (the
// start) and its longest tick while the backup runs, beside its longest
// tick without a backup (target: every main-thread task under 50 ms), the
// backup's total time, and the time the `zip` program takes to pack the same
// files for comparison.
#include "AllocatorTuning.h"
#include "../../tests/calendar/FileCalendarStore.h"
#include "../../tests/shell/ShellTestSupport.h"
#include "BackupHelper.h"
#include "GeneratedCalendar.h"
#include "Spread.h"
#include "TimeConverter.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace
{
const int c_Events = 100000;
const size_t c_AttachmentBytes = 50u * 1024u * 1024u;
const int c_Attachments = 50;

long long FileSize(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

class Program : private FileCalendarStore
{
public:
    Program()
    {
        static ScopedTimeZone zone("Europe/Berlin");
        CTimeConverter::Initialize();
        m_Settings = m_Core.GetPath(PATH_SETTINGS);
        const std::string calendar = std::string((m_Settings + "Work.ics").utf8_str());
        if (!bench::WriteGeneratedCalendar(calendar, c_Events))
            abort();
        // Attachments as photos are: data that does not compress.
        const wxString attachments = m_Settings + "Work.ics-attachments/";
        wxFileName::Mkdir(attachments, 0700, wxPATH_MKDIR_FULL);
        std::mt19937 random(176);
        std::string bytes(c_AttachmentBytes / c_Attachments, '\0');
        for (int i = 0; i < c_Attachments; ++i)
        {
            for (char& byte : bytes)
                byte = static_cast<char>(random());
            if (!WriteFile(attachments + wxString::Format("photo-%02d.jpg", i), bytes))
                abort();
        }
        if (!InstallCalendars(m_Core, {{"Work", "Work.ics"}}, "[GlobalSettings]\nStartupDelaySecs=0\n"))
            abort();
        m_Application.m_Store = &m_Store;
        // The calendar's items are in the store, as in the running program.
        if (!m_Store.FindHandler("Work")->Read())
            abort();
        while (Pending() < static_cast<size_t>(c_Events / 2))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bool written = true;
        m_Store.FlushComponents(written);
    }
    ~Program()
    {
        RemoveCalendars(m_Core);
        CTimeConverter::Clear();
    }

    // One timer tick of the main thread: today's items queried, as a day
    // window draws them (the month windows redraw from their caches while
    // the store is unchanged).
    void Tick()
    {
        CComponentArray items;
        m_Store.GetComponent(items, wxDateTime::Today(),
                             CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS, nullptr);
        benchmark::DoNotOptimize(items.size());
    }

    wxString Backups() const { return m_Core.GetPath(PATH_BACKUPS); }
    const wxString& Settings() const { return m_Settings; }

private:
    FakeCoreServices m_Core;
    FakeShellApplication m_Application;
    wxString m_Settings;
};

// The longest of the main thread's ticks, one every 10 ms, while `running`
// holds (at least `least` of them), in wall time, and the thread's own
// processor time in that tick (the rest of the wall time the thread waited
// for the processor or a lock).
struct Ticks
{
    double m_Longest = 0;
    double m_LongestCpu = 0;
    int m_Count = 0;
};

template <typename Running>
Ticks RunTicks(Program& program, Running running, int least)
{
    Ticks ticks;
    while (running() || ticks.m_Count < least)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::ThreadCpu();
        program.Tick();
        const double wall = bench::Since(start);
        if (wall > ticks.m_Longest)
        {
            ticks.m_Longest = wall;
            ticks.m_LongestCpu = bench::ThreadCpu() - cpu;
        }
        ++ticks.m_Count;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ticks;
}

// Made for the first run and kept: it ends before the toolkit's clean-up,
// which would wait for the calendar's handler thread it still runs.
std::unique_ptr<Program> g_Program;

void AutomaticBackup(benchmark::State& state)
{
    if (!g_Program)
        g_Program.reset(new Program);
    Program& program = *g_Program;
    for (auto _ : state)
    {
        wxFileName::Rmdir(program.Backups(), wxPATH_RMDIR_RECURSIVE);
        const wxString archive = program.Backups() + wxDateTime::Now().Format("%Y%m%d-") + "Vantorelle2Backup.zip";

        // What the backup asks of the main thread: gathering the calendars
        // and starting the worker.
        const auto start = std::chrono::steady_clock::now();
        CBackupHelper::OrganizeBackups(program.Backups(), 10);
        const double startCall = bench::Since(start);
        // The worker tells the main thread nothing: the archive in its place
        // is the end.
        const Ticks during = RunTicks(program, [&] { return !wxFileName::FileExists(archive); }, 0);
        if (!CBackupHelper::WaitForAutomaticBackup())
            abort();
        const double total = bench::Since(start);
        // The same ticks with no backup running.
        const Ticks quiet = RunTicks(program, [] { return false; }, during.m_Count);

        const wxString zipped = program.Backups() + "zip-comparison.zip";
        const std::string command = "cd '" + std::string(program.Settings().utf8_str()) + "' && zip -q -r '" +
                                    std::string(zipped.utf8_str()) + "' vantorelle2.ini Work.ics Work.ics-attachments";
        const auto zipStart = std::chrono::steady_clock::now();
        if (system(command.c_str()) != 0)
            abort();
        const double zipMs = bench::Since(zipStart);

        state.counters["start_on_main_ms"] = startCall;
        state.counters["longest_tick_during_ms"] = during.m_Longest;
        state.counters["its_cpu_ms"] = during.m_LongestCpu;
        state.counters["longest_tick_without_ms"] = quiet.m_Longest;
        state.counters["ticks"] = during.m_Count;
        state.counters["backup_total_ms"] = total;
        state.counters["zip_total_ms"] = zipMs;
        state.counters["archive_MB"] = FileSize(archive) / 1048576.0;
        state.counters["zip_archive_MB"] = FileSize(zipped) / 1048576.0;
        wxRemoveFile(zipped);
    }
}
BENCHMARK(AutomaticBackup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
} // namespace

int main(int argc, char** argv)
{
    TuneAllocator();
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_Program.reset();
    benchmark::Shutdown();
    return 0;
}
