// The month calendar over the generated calendar (10,000 or 100,000
// events): gathering a six-week grid (the day queries, the event boxes with
// their texts, the overlap columns) against libical's parse of the same
// file; a repaint with nothing changed against the same repaint over an
// empty calendar; and the wheel through 24 months.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ElementFont.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"

#include "GeneratedCalendar.h"
#include "Repaints.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace
{
using bench::Since;

// A calendar window over a store: the fixture's services, a font, the
// looks of days, other months' days, events and weekday names, and an
// event-box template whose text is drawn with the font.
struct Scene
{
    // `events`: the generated calendar's size, 0 for an empty store;
    // `height`: the item's height; the six rows share it.
    Scene(int events, int height)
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
        CElementFont* font = new CElementFont("text");
        f.m_Skin.AddElement(font, true);
        m_Calendar = std::make_unique<CItemCalendar>(&f.m_Skin, &f.m_Window);
        CAppearanceContainer& looks = m_Calendar->GetAppearances();
        looks.AddAppearanceItem(CALENDAR_DAYS, FontRecord(0, 0, "text"));
        looks.AddAppearanceItem(CALENDAR_EXDAYS, FontRecord(0, 0, "text"));
        looks.AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1, 0, "text"));
        looks.AddAppearanceItem(CALENDAR_WEEKDAYS, FontRecord(0, 0, "text"));
        looks.AddAppearanceItem(CALENDAR_EVENTBAR, FontRecord(0, 0, "text"));
        CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        m_Calendar->SetEventMaxHeight(14);
        f.ShowMonth(2025, 3);
        LayOut(m_Calendar.get(), 0, 0, 700, height);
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
    // What the window does on a redraw: lay the item out again, draw it.
    void Repaint()
    {
        Activate();
        m_Calendar->Initialize(wxSize(1000, 1000));
        m_Calendar->Draw(m_Bitmap);
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Date(2025, 3, 15, 9)};
    CalendarItemFixture f;
    std::unique_ptr<CItemCalendar> m_Calendar;
    wxBitmap m_Bitmap{700, 600, 32};
};

// About two hundred items a day leave a 100-pixel cell rows of no height,
// which get no box; cells 10,000 pixels high give every item its boxes.
Scene& SceneOf(int events, int height = 600)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& scene = scenes[std::make_pair(events, height)];
    if (!scene)
        scene = std::make_unique<Scene>(events, height);
    scene->Activate();
    return *scene;
}
} // namespace

// A full gather of the six-week grid, as a share of a parse of the file
// timed now and then in the same run; the arguments are the calendar's
// events and the item's height.
static void GatherGrid(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(events, static_cast<int>(state.range(1)));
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
        // A property change makes the next layout gather again.
        scene.m_Calendar->Set("preshowcount", "0");
        const long long before = scene.m_Calendar->GetStoreQueryCount();
        const auto start = std::chrono::steady_clock::now();
        scene.m_Calendar->Initialize(wxSize(1000, 1000));
        timed += Since(start);
        queries += scene.m_Calendar->GetStoreQueryCount() - before;
    }
    state.counters["parse_ms"] = parse / parses;
    state.counters["gather_ms"] = timed / static_cast<double>(state.iterations());
    state.counters["x_parse"] = timed / static_cast<double>(state.iterations()) / (parse / parses);
    state.counters["queries"] = static_cast<double>(queries) / static_cast<double>(state.iterations());
    state.counters["boxes"] = static_cast<double>(scene.m_Calendar->GetEventBoxes().size());
    // The items the six weeks show (an item on several days counts per day).
    size_t shown = 0;
    wxDateTime day = scene.m_Calendar->GetFirstDrawnDate();
    for (int i = 0; i < 42; i++, day += wxDateSpan::Day())
        shown += scene.m_Calendar->GetComponentsForDay(day).size();
    state.counters["day_items"] = static_cast<double>(shown);
}
BENCHMARK(GatherGrid)
    ->Args({10000, 600})
    ->Args({10000, 60000})
    ->Args({100000, 600})
    ->Unit(benchmark::kMillisecond);

// A repaint with nothing changed, against the same window over an empty
// calendar, both timed in the same loop; the argument is the calendar's
// events.
static void RepaintUnchanged(benchmark::State& state)
{
    Scene& filled = SceneOf(static_cast<int>(state.range(0)));
    Scene& empty = SceneOf(0);
    bench::TimeUnchangedRepaints(
        state, filled, empty, [] {}, [&] { return filled.m_Calendar->GetStoreQueryCount(); });
}
BENCHMARK(RepaintUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The wheel through 24 months: each step lays the calendar out for the new
// month (a gather) and draws it.
static void WheelMonths(benchmark::State& state)
{
    Scene& scene = SceneOf(10000);
    scene.f.m_Config.m_CalendarWheelScroll.Set(wxString(), wxString(), 1);
    double timed = 0;
    for (auto _ : state)
    {
        scene.f.ShowMonth(2024, 1);
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < 24; step++)
        {
            CClock::Advance(300);
            scene.m_Calendar->OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 350, 300, 120));
            scene.Repaint();
        }
        timed += Since(start);
    }
    state.counters["ms_per_month"] = timed / (24.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(WheelMonths)->Unit(benchmark::kMillisecond);
