// The event list of the next 30 days over a calendar of 10,000 events
// (single events spread over a year, a share of them all-day, multi-day or
// weekly series), beside libical's parse of the same calendar text.
// Measured: a build after a change of the store (gather and layout), and a
// repaint with nothing changed. The counter "queries" is the day queries
// the measured loop made per iteration (a repaint makes none).
#include "ListTestSupport.h"

#include "ItemListEvent.h"

#include <wx/app.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
const int c_Events = 10000;

std::string Calendar()
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle bench//EN\r\n";
    char line[160];
    for (int n = 0; n < c_Events; n++)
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

const std::string& Text()
{
    static const std::string text = Calendar();
    return text;
}

// The calendar in a store and an event list of the next 30 days in a
// window of the test skin.
struct EventBench : ListFixture
{
    EventBench()
    {
        m_Config.m_EventListShowFutureEvents.Set("Test", "List", 30);
        AddCalendarText(Text());
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        for (unsigned group : {0u, 1u, 2u})
        {
            m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
    }
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    CItemListEvent m_List{&m_Skin, &m_Window};
};

void BM_LibicalParse(benchmark::State& state)
{
    // The text is made once, outside the measured loop.
    Text();
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(Text().c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}
BENCHMARK(BM_LibicalParse)->Unit(benchmark::kMillisecond);

// Gather and layout after a change: every iteration switches the window's
// calendar filter (between none and one that excludes no calendar of the
// store), so that the list asks the store again for every day.
void BM_BuildAfterChange(benchmark::State& state)
{
    EventBench bench;
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    bool other = false;
    for (auto _ : state)
    {
        other = !other;
        bench.m_Config.m_ExcludedCalendars.Set("Test", "List", other ? wxString("Elsewhere") : wxString());
        LayOut(&bench.m_List, 400);
    }
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildAfterChange)->Unit(benchmark::kMillisecond);

// A repaint of the laid-out list, nothing changed.
void BM_Repaint(benchmark::State& state)
{
    EventBench bench;
    LayOut(&bench.m_List, 400);
    wxImage canvas(400, 2000);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    for (auto _ : state)
        bench.m_List.Draw(target);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

// A rebuild with nothing changed (a redraw of the window lays it out again).
void BM_RebuildUnchanged(benchmark::State& state)
{
    EventBench bench;
    LayOut(&bench.m_List, 400);
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    for (auto _ : state)
        LayOut(&bench.m_List, 400);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListEvent::GetDayQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RebuildUnchanged)->Unit(benchmark::kMillisecond);
} // namespace
