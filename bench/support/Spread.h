#pragma once
// What the load benchmarks report of a run of timings: the best, median and
// worst of them, and the processor time of the calling thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace bench
{
// Processor time of the calling thread, in milliseconds.
inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Spread
{
    void Add(double v) { m_Values.push_back(v); }
    double Best() const { return *std::min_element(m_Values.begin(), m_Values.end()); }
    double Median() const
    {
        std::vector<double> v = m_Values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double Worst() const { return *std::max_element(m_Values.begin(), m_Values.end()); }
    // Counters "<name>_best_ms", "<name>_median_ms" and "<name>_worst_ms".
    void Report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_best_ms"] = Best();
        state.counters[name + "_median_ms"] = Median();
        state.counters[name + "_worst_ms"] = Worst();
    }
    std::vector<double> m_Values;
};
} // namespace bench
