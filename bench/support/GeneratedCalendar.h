#pragma once
// What benchmarks over a generated calendar share: the calendar's text, made
// once per run by the project's generator, libical's parse of it as the
// yardstick, and wall-clock milliseconds.
#include "Generator.h"
#include "TestSupport.h"

#include <libical/ical.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace bench
{
inline double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The text of a generated calendar of `events` events, made once per run
// for each size asked for.
inline const std::string& CalendarText(int events)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[events];
    if (text.empty())
    {
        static TempFolder folder;
        const std::string path = std::string(folder.File("c.ics").utf8_str());
        if (!WriteGeneratedCalendar(path, events))
            abort();
        std::ifstream in(path);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    return text;
}

// libical's parse of the text (freeing the tree included), in milliseconds.
// The hundreds of thousands of small blocks the tree leaves free are merged
// by the allocator at its next larger request; that is done here, after the
// time is taken, so that it is billed to neither the parse nor the work a
// benchmark times after it on the same thread.
inline double ParseMilliseconds(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    benchmark::DoNotOptimize(calendar);
    icalcomponent_free(calendar);
    const double elapsed = Since(start);
    void* large = malloc(4096);
    benchmark::DoNotOptimize(large);
    free(large);
    return elapsed;
}
} // namespace bench
