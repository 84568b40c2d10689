// The event list of the next 30 days over calendars of 10,000 and 100,000
// events (single events spread over a year, a share of them all-day,
// multi-day or weekly series), beside libical's parse of the same calendar
// text timed in the same run. Measured, each as the window runs it (one lay
// out of the list is one task of the main thread):
// - a rebuild after a change: the window's calendar filter switched (every
//   day asked of the store again), or one event's summary changed in the
//   store by another program;
// - a rebuild with nothing changed (a redraw of the window lays it out
//   again);
// - a repaint of the laid-out list, nothing changed.
// A build after a change runs in steps between the main loop's other work
// (the window lays the list out, the list gathers its entries in steps, then
// asks for the layout that makes its rows): each is one task of the main
// thread, and the build's figure is their sum.
// Counters: "ms" the mean of the measured step (of a build, the sum of its
// tasks), "worst_ms" the longest main-thread task, "parse_ms" libical's
// parse of the file and "x_parse" the step as a share of it; "tasks" the
// main-thread tasks of a build; "queries" the day queries the step made per
// run (a repaint and an unchanged rebuild make none).
#include "ListTestSupport.h"
#include "CalendarFilterSwitch.h"
#include "StepFigures.h"

#include "ItemListEvent.h"

#include <wx/app.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace
{
std::string Calendar(int events)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle bench//EN\r\n";
    char line[160];
    for (int n = 0; n < events; n++)
    {
        // Days from 2026-01-01 on, a few events a day over the year.
        const int dayOfYear = (n * 7919) % 365;
        const wxDateTime day = wxDateTime(1, wxDateTime::Jan, 2026) + wxDateSpan::Days(dayOfYear);
        text += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(n) + "\r\nSUMMARY:Event " + std::to_string(n) + "\r\n";
        if (n % 10 == 0)
        {
            snprintf(line, sizeof(line), "DTSTART;VALUE=DATE:%04d%02d%02d\r\n", day.GetYear(), day.GetMonth() + 1,
                     day.GetDay());
            text += line;
            const wxDateTime end = day + wxDateSpan::Days(1 + n % 3);
            snprintf(line, sizeof(line), "DTEND;VALUE=DATE:%04d%02d%02d\r\n", end.GetYear(), end.GetMonth() + 1,
                     end.GetDay());
            text += line;
        }
        else
        {
            const int hour = 6 + n % 14;
            snprintf(line, sizeof(line), "DTSTART:%04d%02d%02dT%02d%02d00\r\nDTEND:%04d%02d%02dT%02d%02d00\r\n",
                     day.GetYear(), day.GetMonth() + 1, day.GetDay(), hour, (n % 4) * 15, day.GetYear(),
                     day.GetMonth() + 1, day.GetDay(), hour + 1, (n % 4) * 15);
            text += line;
        }
        if (n % 50 == 1)
            text += "RRULE:FREQ=WEEKLY;COUNT=20\r\n";
        if (n % 7 == 0)
            text += "LOCATION:Room " + std::to_string(n % 40) + "\r\n";
        text += "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// Made once per size, outside every measured loop.
const std::string& Text(int events)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[events];
    if (text.empty())
        text = Calendar(events);
    return text;
}

using bench::Since;

// The main-thread tasks of the measured builds.
struct Tasks
{
    double Add(double ms)
    {
        m_Longest = std::max(m_Longest, ms);
        m_Count++;
        return ms;
    }
    // The longest task replaces the longest run.
    void Report(benchmark::State& state) const
    {
        state.counters["worst_ms"] = m_Longest;
        state.counters["tasks"] = static_cast<double>(m_Count) / std::max(1, m_Builds);
    }
    double m_Longest = 0;
    int m_Count = 0;
    int m_Builds = 0;
};

// The calendar in a store and an event list of the next 30 days in a
// window of the test skin.
struct EventBench : ListFixture
{
    explicit EventBench(int events)
    {
        m_Window.m_KeepHistory = false;
        m_Window.m_LaysOutOnRequest = true;
        m_Font->m_KeepDrawn = false;
        m_Config.m_EventListShowFutureEvents.Set("Test", "List", 30);
        AddCalendarText(Text(events));
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        for (unsigned group : {0u, 1u, 2u})
        {
            m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
    }
    // One lay out of the list as the window runs it, in milliseconds.
    double TimedLayOut()
    {
        const auto start = std::chrono::steady_clock::now();
        LayOut(&m_List, 400);
        return Since(start);
    }
    // One build as the window runs it: the lay out, the steps of a build
    // that continues in steps and the lay out it asks for at its end. The
    // sum of their milliseconds; each task is added to the tasks.
    double TimedBuild(Tasks& tasks)
    {
        const int requests = m_Window.m_LayoutRequests;
        double total = tasks.Add(TimedLayOut());
        while ((m_List.IsBuilding() || m_List.IsFreeing()) && m_Window.m_LayoutRequests == requests)
        {
            const auto start = std::chrono::steady_clock::now();
            m_List.ContinueBuild();
            total += tasks.Add(Since(start));
        }
        if (m_Window.m_LayoutRequests != requests)
            total += tasks.Add(TimedLayOut());
        tasks.m_Builds++;
        return total;
    }
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    CItemListEvent m_List{&m_Skin, &m_Window};
};

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void BM_LibicalParse(benchmark::State& state)
{
    const std::string& text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}
BENCHMARK(BM_LibicalParse)->Apply(Sizes);

// Gather and layout after a change of the filter: every run switches the
// window's calendar filter (between none and one that excludes no calendar
// of the store), so that the list asks the store again for every day.
void BM_BuildAfterChange(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    EventBench bench(events);
    bench.TimedLayOut();
    bench::StepFigures figures(Text(events));
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    bool other = false;
    Tasks tasks;
    figures.Run(state,
                [&]
                {
                    bench::SwitchCalendarFilter(bench.m_Config, other);
                    return bench.TimedBuild(tasks);
                });
    figures.Report(state);
    tasks.Report(state);
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildAfterChange)->Apply(Sizes);

// Gather and layout after another program changed one listed event's
// summary: the store takes the new copy in (not timed) and the list is laid
// out again.
void BM_BuildAfterStoreChange(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    EventBench bench(events);
    bench.TimedLayOut();
    // An event of the list, not a series.
    wxString uid;
    for (CItemGroupItem* row : bench.m_List.GetRows())
        if (row->GetKey().StartsWith("event-") &&
            !CCalendarManager::HasRecurrence(bench.m_Store.GetComponent(row->GetKey())->m_Component))
        {
            uid = row->GetKey();
            break;
        }
    bench::StepFigures figures(Text(events));
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    Tasks tasks;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (figures.ParseDue())
            figures.Parse();
        icalcomponent* copy = icalcomponent_new_clone(bench.m_Store.GetComponent(uid)->m_Component);
        icalcomponent_set_summary(copy, ("Changed " + std::to_string(figures.m_Runs)).c_str());
        bench.m_Store.AddComponent(copy, CHandlerArray{bench.m_Home}, CCalendarManager::ADD_OVERWRITE);
        bool written = true;
        bench.m_Store.FlushComponents(written);
        state.ResumeTiming();
        figures.Add(bench.TimedBuild(tasks));
    }
    figures.Report(state);
    tasks.Report(state);
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildAfterStoreChange)->Apply(Sizes);

// A repaint of the laid-out list, nothing changed.
void BM_Repaint(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    EventBench bench(events);
    bench.TimedLayOut();
    wxImage canvas(400, 2000);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    bench::StepFigures figures(Text(events));
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        bench.m_List.Draw(target);
        figures.Add(Since(start));
    }
    figures.Report(state);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Repaint)->Apply(Sizes);

// A rebuild with nothing changed (a redraw of the window lays it out again).
void BM_RebuildUnchanged(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    EventBench bench(events);
    bench.TimedLayOut();
    bench::StepFigures figures(Text(events));
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    figures.Run(state, [&] { return bench.TimedLayOut(); });
    figures.Report(state);
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RebuildUnchanged)->Apply(Sizes);
} // namespace
