// A seven-day schedule over the 10,000-event calendar: a layout (the seven
// day queries, the overlap columns, the boxes with their texts) as a share
// of libical's parse of the same file, and a repaint with nothing changed,
// which must ask the store nothing.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ElementFont.h"
#include "ItemGroupScroll.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"

#include "GeneratedCalendar.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <chrono>
#include <memory>

namespace
{
const int c_Events = 10000;

using bench::Since;

const std::string& CalendarText()
{
    return bench::CalendarText(c_Events);
}

double ParseMilliseconds()
{
    return bench::ParseMilliseconds(CalendarText());
}

// A week window over the filled store, with grid cells, labels and boxes
// whose text is drawn with a font.
struct Scene
{
    Scene()
    {
        icalcomponent* calendar = icalparser_parse_string(CalendarText().c_str());
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            f.m_Store.AddComponent(icalcomponent_new_clone(c), CHandlerArray{f.m_Home}, 0);
        icalcomponent_free(calendar);
        bool written = true;
        f.m_Store.FlushComponents(written);
        f.m_Skin.AddElement(new CElementFont("text"), true);
        m_Schedule = std::make_unique<CItemSchedule>(&f.m_Skin, &f.m_Window);
        m_Schedule->Set("daycount", "7");
        m_Schedule->GetEventAppearances().AddAppearanceItem(0, FontRecord(0, 0, "text"));
        CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Schedule->SetItems(SCHEDULE_EVENT, CItemArray{box});
        LayOut(m_Schedule.get(), 0, 0, 730, 600);
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Date(2025, 3, 12, 9)};
    CalendarItemFixture f;
    std::unique_ptr<CItemSchedule> m_Schedule;
    wxBitmap m_Bitmap{730, 600, 32};
};

Scene& Filled()
{
    static Scene scene;
    return scene;
}
} // namespace

// A layout of the week, as a share of a parse of the file timed in the same
// run.
static void LayoutWeek(benchmark::State& state)
{
    Scene& scene = Filled();
    double timed = 0;
    double parse = 0;
    int parses = 0;
    for (auto _ : state)
    {
        if (parses < 3 || state.iterations() % 16 == 0)
        {
            state.PauseTiming();
            parse += ParseMilliseconds();
            parses++;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        scene.m_Schedule->Initialize(wxSize(1000, 1000));
        timed += Since(start);
    }
    state.counters["parse_ms"] = parse / parses;
    state.counters["x_parse"] = timed / static_cast<double>(state.iterations()) / (parse / parses);
    state.counters["items"] = static_cast<double>(scene.m_Schedule->GetGridGroup()->GetItems().size() +
                                                  scene.m_Schedule->GetAllDayGroup()->GetItems().size());
}
BENCHMARK(LayoutWeek)->Unit(benchmark::kMillisecond);

// A repaint with nothing changed: the store is not asked.
static void RepaintUnchanged(benchmark::State& state)
{
    Scene& scene = Filled();
    scene.m_Schedule->Initialize(wxSize(1000, 1000));
    scene.m_Schedule->Draw(scene.m_Bitmap);
    const int before = scene.m_Schedule->GetStoreQueries();
    for (auto _ : state)
        scene.m_Schedule->Draw(scene.m_Bitmap);
    state.counters["queries"] = scene.m_Schedule->GetStoreQueries() - before;
}
BENCHMARK(RepaintUnchanged)->Unit(benchmark::kMillisecond);
