// The calendar worker's read of a file before the store sees an item: the
// cut of the text into pieces, on one thread and on several, and the cut
// with the reading of every item, beside libical's parse of the same text
// in the same run. Files come from the shared generator.
#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "GeneratedCalendar.h"
#include "Spread.h"

#include <benchmark/benchmark.h>


#include <libical/ical.h>

#include <chrono>
#include <string>
#include <vector>

using bench::CalendarText;
using bench::ParseMilliseconds;
using bench::Since;

// The cut alone: range(0) events, range(1) threads (0: as the worker
// chooses). "x_parse" is the cut's best against libical's best parse;
// "ms_per_mb" the cut's best per megabyte of text, the same at every size
// when the cut grows as the file does.
static void Cut(benchmark::State& state, bool copy)
{
    const std::string& text = CalendarText(static_cast<int>(state.range(0)));
    const unsigned threads = static_cast<unsigned>(state.range(1));
    bench::Spread cut, parse;
    for (auto _ : state)
    {
        state.PauseTiming();
        parse.Add(ParseMilliseconds(text));
        CCalendarFileText* file = new CCalendarFileText;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        file->Parse(text, threads, 0, copy);
        cut.Add(Since(start));
        state.PauseTiming();
        delete file;
        state.ResumeTiming();
    }
    cut.Report(state, "cut");
    state.counters["lib_parse_best_ms"] = parse.Best();
    state.counters["x_parse"] = cut.Best() / parse.Best();
    state.counters["ms_per_mb"] = cut.Best() / (text.size() / 1048576.0);
}
// The cut that keeps a copy of the text (the writer's, which hands its text
// over, skips the copy).
static void CutFile(benchmark::State& state)
{
    Cut(state, true);
}
// The cut the worker reads a file with: the pieces point into the file's
// text, which the worker keeps while it reads the items.
static void CutFileInPlace(benchmark::State& state)
{
    Cut(state, false);
}
BENCHMARK(CutFile)->Args({10000, 1})->Args({10000, 0})->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFile)->Args({100000, 1})->Args({100000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFile)->Args({1000000, 1})->Args({1000000, 0})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFileInPlace)->Args({10000, 0})->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFileInPlace)->Args({100000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFileInPlace)->Args({1000000, 0})->Iterations(2)->Unit(benchmark::kMillisecond);

// The cut and the reading of every item, as the worker does them before it
// hands the items to the store (the items are freed untimed).
static void CutAndReadFile(benchmark::State& state)
{
    const std::string& text = CalendarText(static_cast<int>(state.range(0)));
    bench::Spread cut, read, parse;
    for (auto _ : state)
    {
        state.PauseTiming();
        parse.Add(ParseMilliseconds(text));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CCalendarFileText file;
        file.Parse(text);
        cut.Add(Since(start));
        const auto reading = std::chrono::steady_clock::now();
        CCalendarItemText reader;
        std::vector<std::string> warnings;
        const std::vector<CCalendarItemText::ReadItem> items = reader.ReadFile(file, warnings, nullptr, 0, true);
        read.Add(Since(reading));
        state.PauseTiming();
        for (const CCalendarItemText::ReadItem& item : items)
            icalcomponent_free(item.component);
        state.ResumeTiming();
    }
    cut.Report(state, "cut");
    read.Report(state, "read");
    state.counters["lib_parse_best_ms"] = parse.Best();
    state.counters["x_parse"] = (cut.Best() + read.Best()) / parse.Best();
}
BENCHMARK(CutAndReadFile)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(CutAndReadFile)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
