#pragma once

// A repaint with nothing changed of a window over a filled calendar,
// against the same repaint over an empty one, both timed in the same loop.
// `prepare` runs untimed before each pair (e.g. fresh canvases); `queries`
// gives the store queries the filled window has made so far.

#include "GeneratedCalendar.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench
{
template <class Scene, class Prepare, class Queries>
void TimeUnchangedRepaints(benchmark::State& state, Scene& filled, Scene& empty, Prepare prepare, Queries queries)
{
    filled.Repaint();
    empty.Repaint();
    const double before = static_cast<double>(queries());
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
    state.counters["queries"] = static_cast<double>(queries()) - before;
    state.counters["full_ms"] = full / static_cast<double>(state.iterations());
    state.counters["empty_ms"] = none / static_cast<double>(state.iterations());
    state.counters["x_empty"] = full / none;
}
} // namespace bench
