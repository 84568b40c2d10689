#pragma once
// What the load benchmarks share: the generated calendars, the 42 days the
// month calendar shows for a month, libical's expansion of those days, the
// month calendar's queries for them and the months the iterations view.
#include "../../tests/calendar/FileCalendarStore.h"
#include "Generator.h"

#include <benchmark/benchmark.h>

#include <libical/ical.h>

#include <cstdlib>
#include <map>
#include <string>

namespace bench
{
// The generated calendar of n events, written once per run; gives its path.
inline std::string CalendarPath(int n)
{
    static TempFolder folder;
    static std::map<int, std::string> paths;
    std::string& path = paths[n];
    if (path.empty())
    {
        path = std::string(folder.File(wxString::Format("c%d.ics", n)).utf8_str());
        if (!WriteGeneratedCalendar(path, n))
            abort();
    }
    return path;
}

// The first of the 42 days shown for a month: the Monday on or before the 1st.
inline wxDateTime FirstShownDay(int year, int month)
{
    wxDateTime day(1, static_cast<wxDateTime::Month>(month - 1), year, 12);
    day -= wxDateSpan::Days((day.GetWeekDay() + 6) % 7);
    return day;
}

// Counts an occurrence into the size_t that data points to.
inline void CountOccurrence(icalcomponent*, struct icaltime_span*, void* data)
{
    ++*static_cast<size_t*>(data);
}

// libical's expansion of the month's 42 days on a parsed calendar: every
// occurrence of every event that touches them.
inline size_t LibicalExpandMonth(icalcomponent* calendar, int year, int month)
{
    const wxDateTime first = FirstShownDay(year, month);
    icaltimetype from = icaltime_null_time();
    from.year = first.GetYear();
    from.month = first.GetMonth() + 1;
    from.day = first.GetDay();
    from.zone = icaltimezone_get_utc_timezone();
    icaltimetype to = from;
    icaltime_adjust(&to, 42, 0, 0, 0);
    size_t found = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        icalcomponent_foreach_recurrence(c, from, to, CountOccurrence, &found);
    return found;
}

// The 42 day queries of the month calendar, with its window's filter (all
// lists empty); with tell, the store is first told the days, as the month
// calendar does before it asks. Gives the items the days show.
inline size_t ViewMonth(CCalendarManager& store, int year, int month, bool tell = true)
{
    const ComponentFilter filter;
    wxDateTime day = FirstShownDay(year, month);
    if (tell)
        store.ExpectDays(day);
    size_t found = 0;
    for (int i = 0; i < 42; i++)
    {
        CComponentArray result;
        store.GetComponent(result, day, 6, &filter);
        found += result.size();
        day += wxDateSpan::Day();
    }
    return found;
}

// The iterations of a benchmark that opens the calendar: each views another
// month, never viewed before; `untimed(year, month)` runs first with the
// timer paused, then `timed(year, month)`. The months lie evenly over the
// generated calendar's five years, from its first month to its last: the
// month its user sees today, when every series has begun, is the one that
// shows the most.
template <typename Untimed, typename Timed>
inline void EachMonth(benchmark::State& state, Untimed untimed, Timed timed)
{
    const int lastMonth = 5 * 12 - 1;
    const long long count = static_cast<long long>(state.max_iterations);
    long long iteration = 0;
    for (auto _ : state)
    {
        const int month = count > 1 ? static_cast<int>(iteration * lastMonth / (count - 1)) : lastMonth;
        ++iteration;
        const int year = 2022 + month / 12;
        const int m = 1 + month % 12;
        state.PauseTiming();
        untimed(year, m);
        state.ResumeTiming();
        timed(year, m);
    }
}
} // namespace bench
