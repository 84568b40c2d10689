// A seven-day schedule over the generated calendar (the argument: 10,000
// or 100,000 events), dressed as a skin dresses it: weekday headers, hour
// labels, grid and all-day cells, the current-time line and event boxes
// with a background and a text. A layout (the seven day queries, the
// overlap columns, the boxes with their texts) as a share of libical's
// parse of the same file; and a repaint with nothing changed, as the window
// does it (the layout asked again, then the drawing onto a fresh canvas),
// which must ask the store nothing, against the same repaint of the same
// schedule over an empty calendar.
#include "CalendarItemSupport.h"
#include "../../tests/lists/ScheduleDressing.h"
#include "Clock.h"
#include "ElementFont.h"
#include "ElementSolid.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "ItemTime.h"

#include "GeneratedCalendar.h"
#include "Repaints.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/rawbmp.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>

namespace
{
using bench::Since;

const int c_Width = 730;
const int c_Height = 600;

// A week window over a store holding the generated calendar of `events`
// events (none for 0).
struct Scene
{
    explicit Scene(int events)
    {
        if (events > 0)
        {
            icalcomponent* calendar = icalparser_parse_string(bench::CalendarText(events).c_str());
            for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
                 c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
                f.m_Store.AddComponent(icalcomponent_new_clone(c), CHandlerArray{f.m_Home}, 0);
            icalcomponent_free(calendar);
            bool written = true;
            f.m_Store.FlushComponents(written);
        }
        AddScheduleElements(f, "70,110,200,200");
        m_Schedule = std::make_unique<CItemSchedule>(&f.m_Skin, &f.m_Window);
        DressWeek(*m_Schedule, f);
        LayOut(m_Schedule.get(), 0, 0, c_Width, c_Height);
    }
    // Fixtures made later took over the services the items find the store,
    // the settings and the calendars through: this scene's come back.
    void Activate()
    {
        SetCoreServices(&f.m_Core);
        SetCalendarAccess(&f.m_Access);
        SetStoreServices(&f.m_StoreServices);
        SetItemServices(&f.m_Services);
    }
    // A transparent canvas, as the window starts each redraw with.
    void ClearCanvas()
    {
        wxAlphaPixelData data(m_Bitmap);
        for (int y = 0; y < c_Height; y++)
        {
            wxAlphaPixelData::Iterator row(data);
            row.OffsetY(data, y);
            memset(&row.Data(), 0, static_cast<size_t>(c_Width) * 4);
        }
    }
    // What the window does on a redraw: lay the item out again, draw it.
    void Repaint()
    {
        Activate();
        m_Schedule->Initialize(wxSize(1000, 1000));
        m_Schedule->Draw(m_Bitmap);
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Date(2025, 3, 12, 9)};
    CalendarItemFixture f;
    std::unique_ptr<CItemSchedule> m_Schedule;
    wxBitmap m_Bitmap{c_Width, c_Height, 32};
};

Scene& SceneOf(int events)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& scene = scenes[events];
    if (!scene)
        scene = std::make_unique<Scene>(events);
    scene->Activate();
    return *scene;
}
} // namespace

// A layout of the week, as a share of a parse of the file timed now and
// then in the same run. A property set before each makes the layout start
// afresh.
static void LayoutWeek(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(events);
    double timed = 0;
    double parse = 0;
    int parses = 0;
    long long queries = 0;
    for (auto _ : state)
    {
        if (parses < 3 || state.iterations() % 16 == 0)
        {
            state.PauseTiming();
            parse += bench::ParseMilliseconds(bench::CalendarText(events));
            parses++;
            state.ResumeTiming();
        }
        scene.m_Schedule->Set("daycount", "7");
        const int before = scene.m_Schedule->GetStoreQueries();
        const auto start = std::chrono::steady_clock::now();
        scene.m_Schedule->Initialize(wxSize(1000, 1000));
        timed += Since(start);
        queries += scene.m_Schedule->GetStoreQueries() - before;
    }
    state.counters["parse_ms"] = parse / parses;
    state.counters["layout_ms"] = timed / static_cast<double>(state.iterations());
    state.counters["x_parse"] = timed / static_cast<double>(state.iterations()) / (parse / parses);
    state.counters["queries"] = static_cast<double>(queries) / static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(scene.m_Schedule->GetGridGroup()->GetItems().size() +
                                                  scene.m_Schedule->GetAllDayGroup()->GetItems().size());
}
BENCHMARK(LayoutWeek)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A repaint with nothing changed, against the same repaint of the schedule
// over an empty calendar, both timed in the same loop on fresh canvases;
// `queries` counts the store queries of the filled schedule's repaints.
static void RepaintUnchanged(benchmark::State& state)
{
    Scene& filled = SceneOf(static_cast<int>(state.range(0)));
    Scene& empty = SceneOf(0);
    bench::TimeUnchangedRepaints(
        state, filled, empty,
        [&]
        {
            filled.ClearCanvas();
            empty.ClearCanvas();
        },
        [&] { return filled.m_Schedule->GetStoreQueries(); });
}
BENCHMARK(RepaintUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
