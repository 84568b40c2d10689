// The manager window in the program itself (its application object started
// as the executable starts it) with a generated calendar of N events loaded
// (10,000 unless VT_MANAGER_ITEMS names another count), each figure beside
// libical's parse of the same file (per_parse: the figure over the parse's
// mean):
//   - opening the manager (command 108) until all its rows are made, shown
//     and drawn on the X server; target: at most 0.5 of the parse at 10,000
//     items;
//   - one keystroke in the search field (the whole list filtered again and
//     redrawn); target: under 30 ms at 10,000;
//   - a rebuild after a store change (every row made again from the store,
//     sorted and filtered, keeping the selection); target: at most 0.3 of
//     the parse.
// Each also reports the longest single task of the main loop meanwhile
// (longest_task_ms; target: at most 50 ms at 100,000 items, so that the
// window answers throughout).
// Without a display the program starts itself again under xvfb-run.
#include "AllocatorTuning.h"
#include "CalendarManager.h"
#include "CommandIds.h"
#include "ComponentListBox.h"
#include "ControlWindow.h"
#include "DialogNewManager.h"
#include "Generator.h"
#include "ProgramLoop.h"
#include "ProgramDialogs.h"
#include "Vantorelle.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <benchmark/benchmark.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <libical/ical.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::string g_Calendar;

using bench::Pump;
using bench::PumpUntil;
using bench::ShownAndDrawn;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

CDialogNewManager* Manager()
{
    return dynamic_cast<CDialogNewManager*>(wxWindow::FindWindowByName("NewManager"));
}

void OpenManager()
{
    wxCommandEvent command(wxEVT_MENU, ID_MANAGER);
    wxGetApp().m_ControlWindow->OnCommand(command);
}

// The longest single task of the main loop (the command that opens the
// manager, the keystroke, the call that begins a rebuild, one event-loop
// dispatch, the pending events, or idle handling) in the figure under way.
double g_LongestTask = 0;

// libical's parse of the calendar (mean seconds), once measured.
double g_ParseSeconds = 0;

void ReportRatio(benchmark::State& state, double seconds, int count)
{
    if (g_ParseSeconds > 0 && count > 0)
        state.counters["per_parse"] = seconds / count / g_ParseSeconds;
}

template <typename F>
void Timed(F&& task)
{
    const Clock::time_point start = Clock::now();
    task();
    const double took = Seconds(start);
    g_LongestTask = std::max(g_LongestTask, took);
}

// A function of its own (never inlined), so that a profile can take the
// loop of a figure apart from what comes before and after it.
__attribute__((noinline)) void TimedPump()
{
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    while (gtk_events_pending())
        Timed([] { gtk_main_iteration_do(FALSE); });
    Timed([] { wxTheApp->ProcessPendingEvents(); });
    Timed([] { wxTheApp->ProcessIdle(); });
}

void BM_LibicalParse(benchmark::State& state)
{
    std::ifstream in(g_Calendar, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string calendar = text.str();
    double total = 0;
    int count = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        icalcomponent* parsed = icalparser_parse_string(calendar.c_str());
        total += Seconds(start);
        count++;
        benchmark::DoNotOptimize(parsed);
        icalcomponent_free(parsed);
    }
    // The parse alone, as the manager's figures are compared with it.
    if (count > 0)
        g_ParseSeconds = total / count;
}
BENCHMARK(BM_LibicalParse)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_OpenManager(benchmark::State& state)
{
    double longest = 0;
    double total = 0;
    int count = 0;
    for (auto _ : state)
    {
        g_LongestTask = 0;
        const Clock::time_point start = Clock::now();
        Timed(OpenManager);
        CDialogNewManager* manager = Manager();
        if (!manager)
        {
            state.SkipWithError("no manager opened");
            return;
        }
        // The rows of a large store are made in steps after the window
        // shows: drawn means all of them made and shown.
        while (manager->IsBuilding() || !ShownAndDrawn(manager))
            TimedPump();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        count++;
        state.counters["rows"] = static_cast<double>(manager->GetList()->GetShownCount());
        longest = std::max(longest, g_LongestTask);
        state.counters["longest_task_ms"] = longest * 1000;
        ReportRatio(state, total, count);
        manager->Close(true);
        PumpUntil([] { return Manager() == nullptr; }, 5);
    }
}
BENCHMARK(BM_OpenManager)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_FilterKeystroke(benchmark::State& state)
{
    OpenManager();
    CDialogNewManager* manager = Manager();
    PumpUntil([&] { return !manager->IsBuilding() && ShownAndDrawn(manager); }, 120);
    wxTextCtrl* search = manager->GetSearchField();
    const char* typed[] = {"m", "me", "mee", "meet", "meeti", "meet", "mee", "me", "m", ""};
    size_t next = 0;
    g_LongestTask = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        const char* text = typed[next++ % (sizeof(typed) / sizeof(typed[0]))];
        Timed([&] { search->SetValue(text); });
        // A long list is filtered in steps after the keystroke.
        while (manager->IsBuilding() || !ShownAndDrawn(manager))
            TimedPump();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["longest_task_ms"] = g_LongestTask * 1000;
    manager->Close(true);
    PumpUntil([] { return Manager() == nullptr; }, 5);
}
BENCHMARK(BM_FilterKeystroke)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_RebuildAfterStoreChange(benchmark::State& state)
{
    OpenManager();
    CDialogNewManager* manager = Manager();
    PumpUntil([&] { return !manager->IsBuilding() && ShownAndDrawn(manager); }, 120);
    manager->GetList()->Select(3, true);
    g_LongestTask = 0;
    double total = 0;
    int count = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        Timed([&] { manager->RefreshList(true); });
        while (manager->IsBuilding() || !ShownAndDrawn(manager))
            TimedPump();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        count++;
    }
    state.counters["longest_task_ms"] = g_LongestTask * 1000;
    ReportRatio(state, total, count);
    manager->Close(true);
    PumpUntil([] { return Manager() == nullptr; }, 5);
}
BENCHMARK(BM_RebuildAfterStoreChange)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

std::string MakeSettings(const std::string& root, const std::string& calendar)
{
    const std::string folder = root + "/settings";
    mkdir(folder.c_str(), 0700);
    std::ofstream ini(folder + "/vantorelle2.ini");
    ini << "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nShowCustomizeTip=0\nStartupDelaySecs=0\n"
        << "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Default\nPlugin=iCalendar Format\nEnabled=1\n"
        << "[iCalendar Format/Default]\nFilename=" << calendar << "\nMonitor=0\n"
        << "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Clock\n";
    return folder;
}
} // namespace

int main(int argc, char** argv)
{
    TuneAllocator();
    if (!getenv("DISPLAY"))
    {
        std::string command = "xvfb-run -a -s '-screen 0 1920x1080x24'";
        for (int i = 0; i < argc; i++)
            command += std::string(" '") + argv[i] + "'";
        return system(command.c_str()) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    const char* named = getenv("VT_MANAGER_ITEMS");
    const int items = named ? atoi(named) : 10000;

    char pattern[] = "/tmp/vt-manager-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    g_Calendar = root + "/calendar.ics";
    if (!bench::WriteGeneratedCalendar(g_Calendar, items))
    {
        fprintf(stderr, "gen-calendar.py not found\n");
        return 2;
    }
    const std::string settings = MakeSettings(root, g_Calendar);
    const std::string runtime = root + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("VANTORELLE_DATA", VT_BIN_DIR, 1);

    RegisterProgramDialogs();
    wxApp::SetInstance(new CVantorelle);
    std::vector<std::string> words = {argv[0], "--config", settings, "--multiple"};
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(&word[0]);
    args.push_back(nullptr);
    int count = static_cast<int>(words.size());
    if (!wxEntryStart(count, args.data()))
        return 2;
    CVantorelle& app = wxGetApp();
    if (!app.CallOnInit())
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!PumpUntil([&] { return app.m_CalendarManager && app.m_CalendarManager->m_Components.size() >= size_t(items); },
                   300))
    {
        fprintf(stderr, "the calendar did not load\n");
        return 2;
    }
    PumpUntil([] { return false; }, 2);
    fprintf(stderr, "%zu items stored\n", app.m_CalendarManager->m_Components.size());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.OnExit();
    wxEntryCleanup();
    std::string remove = "rm -rf '" + root + "'";
    return system(remove.c_str()) == 0 ? 0 : 0;
}
