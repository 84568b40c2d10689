#pragma once

// A repaint with nothing changed of a window over a filled calendar,
// against the same repaint over an empty one, both timed in the same loop.
// `prepare` runs untimed before each pair (e.g. fresh canvases); `counts`
// gives the filled window's running counts by name (store queries, ...),
// and each is reported as its growth over the timed loop.

#include "GeneratedCalendar.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace bench
{
template <class Scene, class Prepare, class Counts>
void TimeUnchangedRepaints(benchmark::State& state, Scene& filled, Scene& empty, Prepare prepare, Counts counts)
{
    // The first repaints are made as the loop's: what is timed is a repaint
    // after one with nothing changed.
    prepare();
    filled.Repaint();
    empty.Repaint();
    const std::map<std::string, double> before = counts();
    double full = 0;
    double none = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        filled.Repaint();
        full += Since(start);
        start = std::chrono::steady_clock::now();
        empty.Repaint();
        none += Since(start);
    }
    for (const auto& [name, value] : counts())
        state.counters[name] = value - before.at(name);
    state.counters["full_ms"] = full / static_cast<double>(state.iterations());
    state.counters["empty_ms"] = none / static_cast<double>(state.iterations());
    state.counters["x_empty"] = full / none;
}
} // namespace bench
