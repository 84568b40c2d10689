// The component store against libical's own parse time of the same file:
// taking in 10,000 parsed items (add, merge, flush), the 42 day queries of a
// month view (a first view of the range and a repaint), and how a month
// view grows from 10,000 to 100,000 items.
#include "CalendarManager.h"
#include "Generator.h"
#include "PluginManager.h"
#include "StoreCalendarAccess.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace
{
TempFolder& Folder()
{
    static TempFolder folder;
    return folder;
}

// The generated calendar of n events, made once per run.
const std::string& CalendarText(int n)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[n];
    if (text.empty())
    {
        std::string path = std::string(Folder().File(wxString::Format("c%d.ics", n)).utf8_str());
        if (!bench::WriteGeneratedCalendar(path, n))
            abort();
        std::ifstream in(path);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    return text;
}

// The parsed items of a calendar, each a detached clone.
std::vector<icalcomponent*> Items(int n, int extraSingles = 0)
{
    icalcomponent* calendar = icalparser_parse_string(CalendarText(n).c_str());
    std::vector<icalcomponent*> items;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        items.push_back(icalcomponent_new_clone(c));
    icalcomponent_free(calendar);
    for (int i = 0; i < extraSingles; i++)
    {
        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_set_uid(event, ("extra-" + std::to_string(i)).c_str());
        icaltimetype start = icaltime_from_day_of_year(1 + i % 365, 2022 + (i / 365) % 5);
        start.is_date = 0;
        start.hour = 8 + i % 10;
        icalcomponent_set_dtstart(event, start);
        icaltimetype end = start;
        end.hour += 1;
        icalcomponent_set_dtend(event, end);
        icalcomponent_set_summary(event, "extra");
        items.push_back(event);
    }
    return items;
}

// The zones and the calendar layer as the program sets them up.
struct Services
{
    Services()
    {
        static ScopedTimeZone zone("Europe/Berlin");
        static bool zones = (CTimeConverter::Initialize(), true);
        (void)zones;
        m_Plugins.RescanPlugins();
        SetCalendarAccess(&m_Access);
    }
    ~Services() { SetCalendarAccess(nullptr); }
    FakeCoreServices m_Core;
    CPluginManager m_Plugins;
    CStoreCalendarAccess m_Access{&m_Plugins};
};

// Milliseconds since start.
double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// libical's parse of the calendar (freeing the tree included),
// in milliseconds. On a shared machine the speed changes from minute to
// minute: the benchmarks that are held against the parse time also time a
// parse now and then while they run, and report their own time as a share of
// it ("x_parse"), so that both are measured under the same load.
double ParseMilliseconds(int n)
{
    const std::string& text = CalendarText(n);
    const auto start = std::chrono::steady_clock::now();
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    benchmark::DoNotOptimize(calendar);
    icalcomponent_free(calendar);
    return Since(start);
}

// The share of the parse time, from the totals of the timed work and of the
// parses beside it.
struct ShareOfParse
{
    void Parse(int n) { m_Parse += ParseMilliseconds(n), m_Parses++; }
    void Report(benchmark::State& state) const
    {
        if (m_Parses == 0 || state.iterations() == 0)
            return;
        const double parse = m_Parse / m_Parses;
        state.counters["parse_ms"] = parse;
        state.counters["x_parse"] = m_Timed / static_cast<double>(state.iterations()) / parse;
    }
    double m_Parse = 0;
    int m_Parses = 0;
    double m_Timed = 0; // milliseconds
};

void Fill(CCalendarManager& store, CCalendarHandler* calendar, const std::vector<icalcomponent*>& items)
{
    for (icalcomponent* item : items)
        store.AddComponent(item, {calendar}, 0);
    bool written = true;
    store.FlushComponents(written);
}

// 42 days from the Monday before the month's first day.
void MonthView(CCalendarManager& store, int year, int month, benchmark::State& state)
{
    wxDateTime day(1, static_cast<wxDateTime::Month>(month - 1), year, 12);
    day -= wxDateSpan::Days((day.GetWeekDay() + 6) % 7);
    size_t found = 0;
    for (int i = 0; i < 42; i++)
    {
        CComponentArray result;
        store.GetComponent(result, day, 6, nullptr);
        found += result.size();
        day += wxDateSpan::Day();
    }
    benchmark::DoNotOptimize(found);
    state.counters["items"] = static_cast<double>(found);
}
} // namespace

static void Parse(benchmark::State& state)
{
    CalendarText(static_cast<int>(state.range(0))); // made before the timing starts
    for (auto _ : state)
        ParseMilliseconds(static_cast<int>(state.range(0)));
}
BENCHMARK(Parse)->Arg(10000)->Unit(benchmark::kMillisecond);

static void Intake(benchmark::State& state)
{
    Services services;
    CCalendarHandler calendar(nullptr, L"A", L"iCalendar Format");
    ShareOfParse share;
    for (auto _ : state)
    {
        state.PauseTiming();
        share.Parse(static_cast<int>(state.range(0)));
        std::vector<icalcomponent*> items = Items(static_cast<int>(state.range(0)));
        auto store = std::make_unique<CCalendarManager>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Fill(*store, &calendar, items);
        share.m_Timed += Since(start);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    share.Report(state);
}
BENCHMARK(Intake)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the main thread spends merging items that a calendar's worker has
// handed in: the longest stall while a calendar loads, as the control
// window's tick flushes everything pending in one go.
static void MainThreadFlush(benchmark::State& state)
{
    Services services;
    CCalendarHandler calendar(nullptr, L"A", L"iCalendar Format");
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<icalcomponent*> items = Items(static_cast<int>(state.range(0)));
        auto store = std::make_unique<CCalendarManager>();
        for (icalcomponent* item : items)
            store->AddComponent(item, {&calendar}, 0);
        bool written = true;
        state.ResumeTiming();
        store->FlushComponents(written);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MainThreadFlush)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// First view of a month: no occurrences kept yet for the range.
static void MonthViewFirst(benchmark::State& state)
{
    Services services;
    CCalendarHandler calendar(nullptr, L"A", L"iCalendar Format");
    CCalendarManager store;
    Fill(store, &calendar, Items(static_cast<int>(state.range(0))));
    int month = 0;
    ShareOfParse share;
    for (auto _ : state)
    {
        if (month % 8 == 0)
        {
            state.PauseTiming();
            share.Parse(static_cast<int>(state.range(0)));
            state.ResumeTiming();
        }
        // A different month each time: 2022-01 .. 2026-12.
        const auto start = std::chrono::steady_clock::now();
        MonthView(store, 2022 + (month / 12) % 5, 1 + month % 12, state);
        share.m_Timed += Since(start);
        month++;
    }
    share.Report(state);
}
BENCHMARK(MonthViewFirst)->Arg(10000)->Unit(benchmark::kMillisecond);

// A repaint of March 2025.
static void MonthViewRepaint(benchmark::State& state)
{
    Services services;
    CCalendarHandler calendar(nullptr, L"A", L"iCalendar Format");
    CCalendarManager store;
    Fill(store, &calendar, Items(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    MonthView(store, 2025, 3, state);
    ShareOfParse share;
    int view = 0;
    for (auto _ : state)
    {
        if (view++ % 16 == 0)
        {
            state.PauseTiming();
            share.Parse(static_cast<int>(state.range(0)));
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        MonthView(store, 2025, 3, state);
        share.m_Timed += Since(start);
    }
    share.Report(state);
}
BENCHMARK(MonthViewRepaint)
    ->Args({10000, 0})
    ->Args({10000, 90000})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);
