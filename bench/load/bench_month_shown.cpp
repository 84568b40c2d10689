// From Read() to the month shown, as a user waits for it: the program's
// control window runs the main loop's side of the load, with every wait it
// has on the way (the worker's pass and its report, the timers and idle
// passes between the store's steps, the merge and the answering of the
// month's days), and the month's 42 day queries are asked once it has the
// windows drawn again. Beside it, in the same run, libical's parse of the
// same file and its expansion of the same month.
//
// "wait_after_pass": from the worker's report that its pass ended to the
// start of the merge; "shown_after_pass": from that report to the month
// asked for and answered.
#include "MonthDays.h"
#include "ControlWindow.h"
#include "ShellApplication.h"
#include "SkinData.h"
#include "CustomEvent.h"
#include "Spread.h"
#include "TimeConverter.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/evtloop.h>

#include <libical/ical.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// libical's parse of the text and its expansion of the month's 42 days, in
// milliseconds (its freeing not included).
double LibicalParseAndExpand(const std::string& text, int year, int month)
{
    const Clock::time_point start = Clock::now();
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    bench::LibicalExpandMonth(calendar, year, month);
    const double ms = Ms(start, Clock::now());
    icalcomponent_free(calendar);
    return ms;
}

// The application as the control window sees it, without windows of its
// own: a full redraw after the store took the calendar's items ends the
// wait.
class Application : public IShellApplication
{
public:
    Application() { SetShellApplication(this); }
    ~Application() override { SetShellApplication(nullptr); }
    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CAlarmManager* GetAlarmManager() override { return nullptr; }
    CTaskManager* GetTaskManager() override { return nullptr; }
    CSkinManager* GetSkinManager() override { return nullptr; }
    SkinData* GetSkinData() override { return m_SkinData; }
    CWindowManager* GetWindowManager() override { return nullptr; }
    bool RefreshSettings(bool) override { return true; }
    bool IsBusy() const override { return false; }
    void RedrawAll(bool, bool) override
    {
        if (m_Done)
            m_Done();
    }
    void RedrawChanged() override { RedrawAll(false, false); }
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return true; }
    wxDateTime GetDisplayMonth() const override { return m_DisplayMonth; }
    void SetDisplayMonth(const wxDateTime& date) override { m_DisplayMonth = date; }
    void ExecuteAction(const Action*) override {}
    wxVector<CWindowContainer*> FindWindows(const wxString&) override { return {}; }
    void ShowHelp(const wxString&) override {}
    void SetStartTime(long long) override {}
    void RequestExit() override {}

    CCalendarManager* m_Store = nullptr;
    SkinData* m_SkinData = nullptr;
    wxDateTime m_DisplayMonth;
    std::function<void()> m_Done;
};

// Notes the moment the control window handles the worker's report that
// its pass ended, and the first slice of the merge after it.
class Moments : public wxEventFilter
{
public:
    Moments() { wxEvtHandler::AddFilter(this); }
    ~Moments() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CUSTOM_EVENT && event.GetId() == CUSTOM_EVENT_UPDATE_STATUS &&
            static_cast<wxCommandEvent&>(event).GetInt() == 0 && m_PassEnd == Clock::time_point())
            m_PassEnd = Clock::now();
        return Event_Skip;
    }
    Clock::time_point m_PassEnd;
};

// The calendar layer and the control window as the program sets them up,
// with one file calendar and no start-up delay (the user's pause after the
// program starts, not part of a load).
class Program : private FileCalendarStore
{
public:
    explicit Program(const std::string& path)
    {
        static ScopedTimeZone zone("Europe/Berlin");
        CTimeConverter::Initialize();
        m_Application.m_Store = &m_Store;
        m_Application.m_SkinData = &m_Skins;
        m_Control = new CControlWindow;
        m_Services.m_ControlWindow = m_Control;
        if (!InstallCalendars(m_Services, {{"Work", wxString::FromUTF8(path)}},
                              "[GlobalSettings]\nStartupDelaySecs=0\n"))
            abort();
        m_Handler = m_Store.FindHandler("Work");
        if (!m_Handler)
            abort();
    }
    ~Program()
    {
        RemoveCalendars(m_Services);
        m_Services.m_ControlWindow = nullptr;
        delete m_Control;
        CTimeConverter::Clear();
    }

    // Drops the calendar, as a program that starts again has none; the
    // month calendar has told the store its days, as the program's window
    // does when it is drawn before the calendar is read.
    void Forget(int year, int month)
    {
        m_Store.Clear("Work", false);
        m_Store.WaitForFreeing();
        m_Store.ExpectDays(bench::FirstShownDay(year, month));
    }

    // Read() to the month shown: the main loop runs until the control window
    // has the windows drawn with the items in the store, then the month
    // calendar asks for its days. Gives the items shown; the moments go to
    // the arguments.
    size_t ReadToShown(int year, int month, double& shownMs, double& afterPassMs, double& waitMs)
    {
        Moments moments;
        Clock::time_point start;
        Clock::time_point merging;
        size_t found = 0;
        wxEventLoop loop;
        m_Application.m_Done = [&]
        {
            if (moments.m_PassEnd == Clock::time_point() || m_Store.IsWorking() || Pending() != 0 ||
                m_Store.m_Components.empty())
                return;
            found = ViewMonth(year, month);
            loop.Exit();
        };
        // The first slice of the merge, or the merge at once.
        const size_t before = m_Store.m_Components.size();
        wxTheApp->CallAfter(
            [&]
            {
                start = Clock::now();
                if (!m_Handler->Read())
                    abort();
            });
        auto watch = [&](wxIdleEvent& event)
        {
            event.Skip();
            if (merging == Clock::time_point() && (m_Store.IsWorking() || m_Store.m_Components.size() != before))
                merging = Clock::now();
        };
        wxTheApp->Bind(wxEVT_IDLE, watch);
        loop.Run();
        wxTheApp->Unbind(wxEVT_IDLE, watch);
        m_Application.m_Done = nullptr;
        const Clock::time_point end = Clock::now();
        shownMs = Ms(start, end);
        afterPassMs = Ms(moments.m_PassEnd, end);
        waitMs = merging == Clock::time_point() ? 0 : Ms(moments.m_PassEnd, merging);
        return found;
    }

    // The 42 day queries of the month calendar (see bench::ViewMonth).
    size_t ViewMonth(int year, int month) { return bench::ViewMonth(m_Store, year, month); }

private:
    FakeCoreServices m_Services;
    Application m_Application;
    SkinData m_Skins;
    CControlWindow* m_Control = nullptr;
    CCalendarHandler* m_Handler = nullptr;
};
} // namespace

// Each iteration forgets the calendar (untimed), then reads it and shows
// another month; libical parses the file and expands the month between
// iterations. "x_libical": the program's median against libical's median
// of the same months (the target of Read() to the month ready is at most
// 0.25 of libical's best; this is the same path with every wait counted).
static void ReadToMonthShown(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = bench::CalendarPath(n);
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    Program program(path);
    bench::Spread shown, afterPass, wait, lib;
    size_t items = 0;
    bench::EachMonth(
        state,
        [&](int year, int month)
        {
            program.Forget(year, month);
            lib.Add(LibicalParseAndExpand(text, year, month));
        },
        [&](int year, int month)
        {
            double shownMs = 0;
            double afterPassMs = 0;
            double waitMs = 0;
            items = program.ReadToShown(year, month, shownMs, afterPassMs, waitMs);
            shown.Add(shownMs);
            afterPass.Add(afterPassMs);
            wait.Add(waitMs);
        });
    shown.Report(state, "shown");
    afterPass.Report(state, "shown_after_pass");
    wait.Report(state, "wait_after_pass");
    lib.Report(state, "lib");
    state.counters["x_libical"] = shown.Median() / lib.Median();
    state.counters["x_libical_best"] = shown.Best() / lib.Best();
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(ReadToMonthShown)->Arg(10000)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadToMonthShown)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
