// Opening the event editor for an event, in the program itself (its
// application object started as the executable starts it, with the
// program's dialog layouts and pictures) while a generated calendar of
// 10,000 events is loaded: from the control window's opener to the editor
// window shown on the X server and drawn (its paint events handled).
// Target: under 150 ms, which a person does not notice as a wait. Beside
// the wall time, the main thread's processor time per opening (a busy
// machine stretches the first, hardly the second).
//
// The editor is closed again between the runs, outside the timing. Without
// a display the program starts itself again under xvfb-run.
#include "AllocatorTuning.h"
#include "CalendarManager.h"
#include "ControlWindow.h"
#include "Generator.h"
#include "ProgramLoop.h"
#include "ProgramDialogs.h"
#include "Util.h"
#include "Vantorelle.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <benchmark/benchmark.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::string g_Uid;

using bench::Pump;
using bench::PumpUntil;
using bench::ShownAndDrawn;

// Processor time of the calling thread, in milliseconds.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void BM_OpenEventEditor(benchmark::State& state)
{
    CVantorelle& app = wxGetApp();
    double cpu = 0;
    for (auto _ : state)
    {
        const double cpuStart = ThreadCpuMs();
        const Clock::time_point start = Clock::now();
        wxTopLevelWindow* editor = app.m_ControlWindow->OpenEventDialog(g_Uid, nullptr, false, wxString());
        if (!editor)
        {
            state.SkipWithError("no editor opened");
            return;
        }
        while (!ShownAndDrawn(editor))
            Pump();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        cpu += ThreadCpuMs() - cpuStart;
        editor->Destroy();
        PumpUntil([] { return false; }, 0);
        for (int i = 0; i < 20; i++)
        {
            Pump();
            wxTheApp->ProcessIdle();
        }
    }
    // The main thread's own share: the machine's other work does not count,
    // the X server's drawing neither.
    state.counters["main_thread_cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OpenEventEditor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::string MakeSettings(const std::string& root, const std::string& calendar)
{
    const std::string folder = root + "/settings";
    mkdir(folder.c_str(), 0700);
    std::ofstream ini(folder + "/vantorelle2.ini");
    ini << "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nShowCustomizeTip=0\n"
        << "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Default\nPlugin=iCalendar Format\nEnabled=1\n"
        << "[iCalendar Format/Default]\nFilename=" << calendar << "\nMonitor=0\n"
        << "[ActiveSkins]\nCount=2\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Calendar\n"
        << "[ActiveSkins/Window2]\nSkin=Prismatica\nName=Clock\n";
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

    char pattern[] = "/tmp/vt-editor-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string calendar = root + "/calendar.ics";
    if (!bench::WriteGeneratedCalendar(calendar, 10000))
    {
        fprintf(stderr, "gen-calendar.py not found\n");
        return 2;
    }
    const std::string settings = MakeSettings(root, calendar);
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
    // The calendar read and merged, as the user sees it before opening an
    // event.
    if (!PumpUntil([&] { return app.m_CalendarManager && app.m_CalendarManager->m_Components.size() >= 10000; }, 120))
    {
        fprintf(stderr, "the calendar did not load\n");
        return 2;
    }
    PumpUntil([] { return false; }, 2);
    for (auto& entry : app.m_CalendarManager->m_Components)
    {
        g_Uid = std::string(CUtil::GetGUID(entry.second->m_Component).utf8_str());
        break;
    }
    fprintf(stderr, "%zu events stored; opening %s\n", app.m_CalendarManager->m_Components.size(), g_Uid.c_str());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.OnExit();
    wxEntryCleanup();
    std::string remove = "rm -rf '" + root + "'";
    return system(remove.c_str()) == 0 ? 0 : 0;
}
