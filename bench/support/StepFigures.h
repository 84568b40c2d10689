#pragma once
// The runs of a measured step beside its yardstick, libical's parse of the
// same calendar text: the parse is timed three times in the same run before
// the loop and again whenever the loop asks (outside the step's timing).
// Reported as counters: "ms" the mean of the step, "worst_ms" its longest
// run, "parse_ms" the mean parse and "x_parse" the step as a share of it.
#include "GeneratedCalendar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace bench
{
struct StepFigures
{
    // The text must outlive the figures.
    explicit StepFigures(const std::string& text) : m_Text(text)
    {
        for (int i = 0; i < 3; i++)
            Parse();
    }
    void Parse()
    {
        m_Parse += ParseMilliseconds(m_Text);
        m_Parses++;
    }
    // Every 16 runs, one parse more, up to 16 of them: a step of a few
    // microseconds runs tens of thousands of times, and a parse each 16
    // runs would make its benchmark last an hour.
    bool ParseDue() const { return m_Runs % 16 == 15 && m_Parses < 16; }
    void Add(double ms)
    {
        m_Total += ms;
        m_Worst = std::max(m_Worst, ms);
        m_Runs++;
    }
    // The benchmark's loop: each run adds the milliseconds the step gives
    // (it times itself), after one parse more when one is due (outside the
    // benchmark's timing).
    template <class Step>
    void Run(benchmark::State& state, Step step)
    {
        for (auto _ : state)
        {
            if (ParseDue())
            {
                state.PauseTiming();
                Parse();
                state.ResumeTiming();
            }
            Add(step());
        }
    }
    void Report(benchmark::State& state) const
    {
        const double mean = m_Total / std::max(1, m_Runs);
        const double parse = m_Parse / m_Parses;
        state.counters["ms"] = mean;
        state.counters["worst_ms"] = m_Worst;
        state.counters["parse_ms"] = parse;
        state.counters["x_parse"] = mean / parse;
    }

    const std::string& m_Text;
    double m_Parse = 0;
    int m_Parses = 0;
    double m_Total = 0;
    double m_Worst = 0;
    int m_Runs = 0;
};
} // namespace bench
