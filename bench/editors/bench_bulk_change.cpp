// A bulk change of one field (the summary) on every item of a calendar of
// 5,000 events: from the user's OK to the calendar's report that the file
// was written (copies made and changed, taken into the store, merged, the
// file written by the calendar's worker), beside the iCalendar library
// parsing the same file. The file comes from the shared generator; the
// calendar is the built-in file calendar behind the real store.
// Counters: "parse_ms" libical's parse of the same file, timed in the same
// run, and "x_parse" a round as a share of it.
// VT_BULK_ITEMS changes the number of items (for a profiler's shorter run);
// VT_BENCH_TRACE prints where each round's time went.
#include "../../tests/calendar/FileCalendarStore.h"
#include "BulkChange.h"
#include "CustomEvent.h"
#include "GeneratedCalendar.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{
int Items()
{
    const char* named = getenv("VT_BULK_ITEMS");
    const int items = named ? atoi(named) : 0;
    return items > 0 ? items : 5000;
}

// Hears the calendars' write reports, as the control window does.
class Reports : public wxEvtHandler
{
public:
    Reports() { Bind(wxEVT_CUSTOM_EVENT, &Reports::OnWritten, this, CUSTOM_EVENT_EVENT_WRITTEN); }
    void OnWritten(wxCommandEvent& event)
    {
        ++m_Count;
        m_Success = m_Success && event.GetExtraLong() != 0;
    }
    int m_Count = 0;
    bool m_Success = true;
};

class Calendar : protected FileCalendarStore
{
public:
    Calendar()
    {
        static ScopedTimeZone zone("Europe/Berlin");
        m_Path = m_Services.m_Root.Path() + "bulk.ics";
        {
            std::ofstream out(std::string(m_Path.utf8_str()), std::ios::binary);
            out << bench::CalendarText(Items());
        }
        m_Services.m_ControlWindow = &m_Reports;
        FileCalendar file;
        file.name = "Bulk";
        file.path = m_Path;
        InstallCalendars(m_Services, {file}, "[GlobalSettings]\nStartupDelaySecs=0\n");
        m_Store.FindHandler("Bulk")->Read();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            {
                wxMutexLocker lock(m_Store.m_Mutex);
                if (m_Store.m_PendingComponents.size() >= static_cast<size_t>(Items()))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        bool written = true;
        m_Store.FlushComponents(written);
        for (const auto& entry : m_Store.m_Components)
            if (entry.second && entry.second->m_Component)
                m_Items.push_back(entry.second);
    }
    ~Calendar() { RemoveCalendars(m_Services); }

    // The change, to the calendar's report; false when it did not come.
    bool Change(int round)
    {
        BulkChange::Request request;
        request.m_Rows[BulkChange::ROW_SUMMARY] = true;
        request.m_Summary = wxString::Format("Changed %d", round);
        const int before = m_Reports.m_Count;
        const auto start = std::chrono::steady_clock::now();
        BulkChange::Apply(&m_Store, m_Items, request);
        const double applied = bench::Since(start);
        bool written = true;
        m_Store.FlushComponents(written);
        const double flushed = bench::Since(start);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (m_Reports.m_Count == before && std::chrono::steady_clock::now() < end)
        {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // VT_BENCH_TRACE: where the round's time went.
        if (getenv("VT_BENCH_TRACE"))
            fprintf(stderr, "copies made %.1f ms, merged into the store %.1f ms, file written %.1f ms\n", applied,
                    flushed - applied, bench::Since(start) - flushed);
        // The store's items were replaced: the next round changes those.
        m_Items.clear();
        for (const auto& entry : m_Store.m_Components)
            if (entry.second && entry.second->m_Component)
                m_Items.push_back(entry.second);
        return m_Reports.m_Count > before && m_Reports.m_Success;
    }

    size_t Count() const { return m_Items.size(); }

private:
    FakeCoreServices m_Services;
    Reports m_Reports;
    wxString m_Path;
    std::vector<CalendarComponent*> m_Items;
};

void LibicalParse(benchmark::State& state)
{
    const std::string& text = bench::CalendarText(Items());
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}

void BulkChangeOneField(benchmark::State& state)
{
    // Made and stopped here: its worker must be gone before the toolkit
    // is cleaned up, which would otherwise wait for it forever.
    // The parse is timed first, its best of three, before the calendar's
    // threads and items share the machine and the heap with it.
    double parse = 0;
    for (int i = 0; i < 3; ++i)
    {
        const double once = bench::ParseMilliseconds(bench::CalendarText(Items()));
        parse = i == 0 ? once : std::min(parse, once);
    }
    Calendar calendar;
    int round = 0;
    double changes = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!calendar.Change(++round))
            state.SkipWithError("the calendar did not report the write");
        changes += bench::Since(start);
    }
    state.counters["items"] = static_cast<double>(calendar.Count());
    state.counters["parse_ms"] = parse;
    state.counters["x_parse"] = parse > 0 && round > 0 ? changes / round / parse : 0;
}
} // namespace

BENCHMARK(LibicalParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BulkChangeOneField)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
