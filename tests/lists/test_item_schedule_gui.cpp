// The schedule's grid: rows and labels for the visible hours, the first
// day, gathering a day's events, overlap columns, the all-day strip, the
// guards against sizes below 1, and the mouse: snapping, moving, stretching,
// new ranges, double clicks and Escape.
#include "../items/CalendarItemSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "ItemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// Records the end a new event is opened with, too.
class ScheduleServices : public RecordingItemServices
{
public:
    // Every call adds an entry, with an invalid wxDateTime standing in for a null end, so an end
    // can be looked up by the position of its call. Clearing m_Opened alone, as the double-click
    // test does, shifts the two lists against each other.
    void OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly, const wxString& window,
                         const wxDateTime* end) override
    {
        RecordingItemServices::OpenEventDialog(uid, date, dateOnly, window, end);
        m_Ends.push_back(end ? *end : wxDateTime());
    }
    std::vector<wxDateTime> m_Ends;
};

// An item that fills the size it is laid out in.
template <class T>
T* Filling(CalendarItemFixture& f, const wxString& id)
{
    T* item = new T(&f.m_Skin, &f.m_Window);
    for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
        item->SetCoordinate(index, "0", "0");
    // With the second corner measured from the bottom right, its two zeros put it on the far
    // corner of the area, so the item fills any size without knowing it.
    item->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    // The grid's children keep the id of the part they were made from, which is how the tests tell
    // labels, cells and boxes apart.
    item->SetID(id);
    return item;
}

// Holds a fixed zone, a fixed time and a small calendar around one schedule. A test first fills
// the store, the settings and m_Properties, then calls Lay, which builds a new schedule from them.
// Lay may be called again in one test, and the schedule before it is then destroyed.
class Schedule : public testing::Test
{
protected:
    // Wednesday 13 March 2024, 10:15.
    Schedule() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 13, 10, 15))
    {
        m_Services.m_Store = &f.m_Store;
    }

    // A week from today with labels, cells and boxes; time column 30, days
    // 100 wide.
    void Lay(int dayCount = 7, int height = 800)
    {
        // A count below 1 still gets one column: Lay(0) is 130 wide, Lay(7) is 730.
        const int width = 30 + 100 * std::max(dayCount, 1);
        m_Schedule = std::make_unique<CItemSchedule>(&f.m_Skin, &f.m_Window);
        m_Schedule->Set("daycount", wxString::Format("%i", dayCount));
        // Applied after the day count, so an entry for "daycount" in m_Properties wins over the
        // argument, and before the layout, so that the layout sees them.
        for (const auto& entry : m_Properties)
            m_Schedule->Set(entry.first, entry.second);
        m_Schedule->SetItems(SCHEDULE_TIME_NORMAL, CItemArray{Filling<CItemImage>(f, "label")});
        m_Schedule->SetItems(SCHEDULE_TIME_NOW, CItemArray{Filling<CItemImage>(f, "nowlabel")});
        m_Schedule->SetItems(SCHEDULE_GRID_EVEN, CItemArray{Filling<CItemImage>(f, "even")});
        m_Schedule->SetItems(SCHEDULE_GRID_ODD, CItemArray{Filling<CItemImage>(f, "odd")});
        m_Schedule->SetItems(SCHEDULE_GRID_EVEN_TODAY, CItemArray{Filling<CItemImage>(f, "eventoday")});
        m_Schedule->SetItems(SCHEDULE_EVENT, CItemArray{Filling<CItemScheduleEvent>(f, "box")});
        // The layout comes last because it builds the grid's children from the properties and
        // parts set above.
        LayOut(m_Schedule.get(), 0, 0, width, height);
    }
    // Ids of the grid's children, in order.
    std::vector<wxString> GridIds() const
    {
        // The order matters to the tests: the labels come first from top to bottom, then the rows
        // of one day after the other.
        std::vector<wxString> ids;
        for (CItem* child : m_Schedule->GetGridGroup()->GetItems())
            ids.push_back(child->GetID());
        return ids;
    }
    int CountGrid(const wxString& id) const
    {
        const std::vector<wxString> ids = GridIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    // The boxes of a group with their summaries.
    std::vector<std::pair<std::string, wxRect>> Boxes(CItemGroupScroll* group) const
    {
        // The cast leaves out the labels and cells that share the grid with the boxes. Rectangles
        // are relative to the group: in the grid the first day starts at x 30, after the time
        // column, while in the all-day strip, which itself starts at x 30, it starts at x 0.
        std::vector<std::pair<std::string, wxRect>> boxes;
        for (CItem* child : group->GetItems())
            if (CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(child))
                boxes.push_back(std::make_pair(icalcomponent_get_summary(box->GetComponent()->m_Component),
                                               box->GetRect()));
        return boxes;
    }
    // Returns the first box with this summary, so a series or a duplicate has to be counted
    // through Boxes. No match gives an empty rectangle, which other tests read as "not shown".
    // Without a group the grid is searched.
    wxRect BoxOf(const std::string& summary, CItemGroupScroll* group = nullptr) const
    {
        for (const auto& box : Boxes(group ? group : m_Schedule->GetGridGroup()))
            if (box.first == summary)
                return box.second;
        return wxRect();
    }
    // The hours are stored for the section "Calendar" of "Test", the window the schedule belongs
    // to. A schedule already laid out shows them after its next layout.
    void Hours(int start, int end)
    {
        f.m_Config.m_ScheduleStartHour.Set("Test", "Calendar", start);
        f.m_Config.m_ScheduleEndHour.Set("Test", "Calendar", end);
    }

    // Members are built in the order they are declared, so the zone is in force before the clock's
    // date is made.
    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
    ScheduleServices m_Services;
    // Kept from one Lay to the next, so a test with several cases assigns the whole list each time
    // instead of adding to it.
    std::vector<std::pair<wxString, wxString>> m_Properties;
    // Declared after the fixture and so destroyed before it, while the skin and window it was
    // given still exist.
    std::unique_ptr<CItemSchedule> m_Schedule;
};

// Rows are the visible minutes divided by the duration, and a row is 30 pixels high whatever its
// duration: 8 to 10 by 30 minutes gives 4 rows and 120 pixels. There is one label more than rows,
// for the bottom edge, unless the range ends at 24.
TEST_F(Schedule, RowsAndLabelsFollowTheVisibleHours)
{
    struct Case
    {
        int m_Start;
        int m_End;
        const char* m_Duration;
        int m_Rows;
        int m_Labels;
        int m_ContentsHeight;
    };
    const Case cases[] = {
        {0, 24, "60", 24, 24, 720}, // labels 00:00 to 23:00, none on the bottom edge
        {8, 17, "60", 9, 10, 270},  // 17:00 labels the bottom edge
        {23, 5, "60", 1, 1, 30},    // a start not before the end: one hour
        {-3, 30, "60", 24, 24, 720}, // clamped to 0 and 24
        {8, 10, "30", 4, 5, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_Start << "-" << c.m_End << " by " << c.m_Duration);
        Hours(c.m_Start, c.m_End);
        m_Properties = {{"timearea.duration", c.m_Duration}};
        Lay(1);
        // The clock says 10:15, so in some cases one label is made from the part for the current
        // hour. Both kinds are added up to get the number of labels.
        EXPECT_EQ(CountGrid("label") + CountGrid("nowlabel"), c.m_Labels);
        // The one column is today's, so its even rows come from the part for today. Leaving that
        // out would miss half the rows.
        EXPECT_EQ(CountGrid("even") + CountGrid("odd") + CountGrid("eventoday"), c.m_Rows);
        EXPECT_EQ(m_Schedule->GetGridGroup()->GetContentsSize().y, c.m_ContentsHeight);
    }
}

// A label counts as current when its row started within the hour before now. At 10:15 that holds
// for 09:30, 45 minutes ago, and 10:00, but not for 09:00, 75 minutes ago, nor for 10:30, which is
// still to come.
TEST_F(Schedule, TheCurrentHourIsAnHourWideWhateverTheRows)
{
    // 30-minute rows at 10:15: the rows of 09:30 and 10:00 both started in
    // the last hour.
    Hours(9, 12);
    m_Properties = {{"timearea.duration", "30"}};
    Lay(1);
    std::vector<int> now;
    // Counts labels and skips cells, so index n stands for the label at 09:00 plus n times 30
    // minutes.
    int row = 0;
    for (CItem* child : m_Schedule->GetGridGroup()->GetItems())
    {
        if (child->GetID() == "nowlabel")
            now.push_back(row);
        if (child->GetID() == "nowlabel" || child->GetID() == "label")
            row++;
    }
    EXPECT_EQ(now, (std::vector<int>{1, 2})); // 09:30 and 10:00
}

// Today's odd row appears as the plain "odd" part, since Lay sets a part of today's own for even
// rows alone. Row numbers start again at even in each column.
TEST_F(Schedule, TodaysColumnAndAlternateRowsTakeTheirParts)
{
    Hours(8, 10);
    Lay(2); // today, then Thursday
    const std::vector<wxString> ids = GridIds();
    // Labels 08:00, 09:00, 10:00 (the current hour), then today's rows,
    // then tomorrow's.
    const std::vector<wxString> expected = {"label", "label", "nowlabel", "eventoday", "odd", "even", "odd"};
    EXPECT_EQ(ids, expected);
}

// A position of 1 or more puts today in that column, so position 3 starts two days before today.
// Position 0 starts on the configured weekday, on or before today: from Wednesday the 13th, Monday
// lies two days back and Sunday three. The window's offset is added to either result.
TEST_F(Schedule, TheFirstDayFollowsTheTodayPositionAndTheOffset)
{
    struct Case
    {
        const char* m_TodayPosition;
        int m_FirstWeekday;
        int m_Offset;
        wxDateTime m_First;
    };
    const Case cases[] = {
        {"1", 1, 0, Date(2024, 3, 13)}, // today first
        {"2", 1, 0, Date(2024, 3, 12)}, // yesterday first
        {"3", 1, 0, Date(2024, 3, 11)},
        {"0", 1, 0, Date(2024, 3, 11)}, // the week from Monday
        {"0", 0, 0, Date(2024, 3, 10)}, // the week from Sunday
        {"0", 3, 0, Date(2024, 3, 13)}, // the week from Wednesday: today
        {"1", 1, 3, Date(2024, 3, 16)}, // moved by the window's day offset
        {"0", 1, -7, Date(2024, 3, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_TodayPosition << " " << c.m_FirstWeekday << " " << c.m_Offset);
        f.m_Config.m_FirstWeekday.Set("Test", "Calendar", c.m_FirstWeekday);
        f.m_Window.m_ScheduleDateOffset = c.m_Offset;
        CItemSchedule schedule(&f.m_Skin, &f.m_Window);
        schedule.Set("todayposition", c.m_TodayPosition);
        // The first day comes from the settings, the window and the clock, so it can be asked for
        // without a layout.
        EXPECT_EQ(schedule.GetFirstDay(), c.m_First);
    }
}

// With an hour at 30 pixels, y is the time since midnight divided by two minutes. First and Second
// do not overlap each other, but Long overlaps both, so the three share two columns of 50, and
// Second takes the column that First has left free.
TEST_F(Schedule, TimedBoxesAreClippedToTheirDayAndShareItsWidth)
{
    f.Add(Vevent("a", "Evening", "DTSTART:20240312T220000\r\nDTEND:20240313T020000\r\n"));
    f.Add(Vevent("b", "Late", "DTSTART:20240313T230000\r\nDTEND:20240314T010000\r\n"));
    f.Add(Vevent("c", "Long", "DTSTART:20240313T090000\r\nDTEND:20240313T110000\r\n"));
    f.Add(Vevent("d", "First", "DTSTART:20240313T090000\r\nDTEND:20240313T100000\r\n"));
    f.Add(Vevent("e", "Second", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    f.Add(Vevent("f", "Instant", "DTSTART:20240313T150000\r\nDTEND:20240313T150000\r\n"));
    f.Add(Vevent("g", "Short", "DTSTART:20240313T160000\r\nDTEND:20240313T160500\r\n"));
    f.Add(Vevent("h", "Touching", "DTSTART:20240314T090000\r\nDTEND:20240314T100000\r\n"));
    f.Add(Vevent("i", "Next", "DTSTART:20240314T100000\r\nDTEND:20240314T110000\r\n"));
    Lay(2);
    // Day 1 starts at x 30, 100 wide; 30 pixels an hour.
    EXPECT_EQ(BoxOf("Evening"), wxRect(30, 0, 100, 60));      // from 00:00
    // From 23:00 to 23:59:59 is one second short of an hour, just under 30 pixels, and the
    // fraction is dropped.
    EXPECT_EQ(BoxOf("Late"), wxRect(30, 690, 100, 29));       // cut at 23:59:59
    // The store lists the shorter of two that start together first.
    EXPECT_EQ(BoxOf("First"), wxRect(30, 270, 50, 30));       // column 1 of 2
    EXPECT_EQ(BoxOf("Long"), wxRect(80, 270, 50, 60));        // column 2
    EXPECT_EQ(BoxOf("Second"), wxRect(30, 300, 50, 30));      // column 1 again
    EXPECT_EQ(BoxOf("Instant"), wxRect(30, 450, 100, 5));     // ten minutes
    // Five minutes would be 2.5 pixels; the box is drawn as if the event took ten.
    EXPECT_EQ(BoxOf("Short"), wxRect(30, 480, 100, 5));       // at least ten minutes
    EXPECT_EQ(BoxOf("Touching"), wxRect(130, 270, 100, 30));  // touching is no overlap
    EXPECT_EQ(BoxOf("Next"), wxRect(130, 300, 100, 30));
}

// The strip is as high as its rows together, kept between 20 and 50. One event gets a 20 pixel
// row, two share that height at 10 each, and three need 30. Six need 60, so 50 are shown and the
// rest is reached by scrolling. Without events one empty row of 20 remains.
TEST_F(Schedule, TheAllDayStripGrowsByRowsUpToItsMaximum)
{
    struct Case
    {
        int m_Events;
        int m_RowHeight;
        int m_Visible;
    };
    // Defaults: rows 10 to 20 high, preferred 20, at most 50 shown.
    const Case cases[] = {{0, 20, 20}, {1, 20, 20}, {2, 10, 20}, {3, 10, 30}, {6, 10, 50}, {7, 10, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Events);
        // The fixture lives through the whole loop, so the events of the case before have to go
        // first.
        f.m_Store.Clear(wxString(), false);
        for (int i = 0; i < c.m_Events; i++)
            f.Add(Vevent("all" + std::to_string(i), "All " + std::to_string(i),
                         "DTSTART;VALUE=DATE:20240313\r\nDTEND;VALUE=DATE:20240314\r\n"));
        Lay(1);
        CItemGroupScroll* strip = m_Schedule->GetAllDayGroup();
        EXPECT_EQ(strip->GetRect(), wxRect(30, 20, 100, c.m_Visible));
        EXPECT_EQ(strip->GetContentsSize().y, std::max(1, c.m_Events) * c.m_RowHeight);
        // The grid begins right under the strip, so it moves down as the strip grows: with three
        // events it starts at y 50.
        EXPECT_EQ(m_Schedule->GetGridGroup()->GetRect().y, 20 + c.m_Visible);
        if (c.m_Events > 0)
        {
            EXPECT_EQ(BoxOf("All 0", strip).height, c.m_RowHeight);
        }
    }
}

// An all-day DTEND is exclusive, so Trip covers the 12th to the 14th. Two of its days are shown,
// which makes one box 200 wide. Gathering day by day meets it on both, and a second box would mean
// it was added again.
TEST_F(Schedule, AMultiDayEventIsGatheredOnceFromTheFirstShownDay)
{
    // Three days from the day before the first shown day.
    f.Add(Vevent("three", "Trip", "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240315\r\n"));
    f.Add(Vevent("weekly", "Gym", "DTSTART;VALUE=DATE:20240313\r\nDTEND;VALUE=DATE:20240314\r\nRRULE:FREQ=DAILY\r\n"));
    Lay(3);
    const auto boxes = Boxes(m_Schedule->GetAllDayGroup());
    // Counted in a loop because BoxOf stops at the first match and would hide a second box.
    int trips = 0;
    int gyms = 0;
    for (const auto& box : boxes)
    {
        if (box.first == "Trip")
        {
            trips++;
            EXPECT_EQ(box.second.x, 0);
            EXPECT_EQ(box.second.width, 200); // the first two columns
        }
        gyms += box.first == "Gym";
    }
    EXPECT_EQ(trips, 1);
    EXPECT_EQ(gyms, 3); // each occurrence on its own
}

// A layout with nothing changed keeps the content it built and asks the
// store nothing; each input the content depends on makes the next layout
// build it again.
TEST(ScheduleLayoutCache, ALayoutKeepsItsContentUntilAnInputChanges)
{
    struct Case
    {
        const char* m_Name;
        // Runs between the two layouts and changes one input, or none.
        std::function<void(CalendarItemFixture&, CItemSchedule&)> m_Change;
        bool m_Builds;
    };
    // From 10:15 to 10:20 the same hour stays marked, while 11:05 moves the mark. Asking for the
    // event appearances is a change by itself, because the caller can alter them through what is
    // returned without the schedule being told.
    const Case cases[] = {
        {"nothing", [](CalendarItemFixture&, CItemSchedule&) {}, false},
        {"a few minutes later",
         [](CalendarItemFixture&, CItemSchedule&) { CClock::SetNow(Date(2024, 3, 13, 10, 20)); }, false},
        {"the next hour's label",
         [](CalendarItemFixture&, CItemSchedule&) { CClock::SetNow(Date(2024, 3, 13, 11, 5)); }, true},
        {"the next day", [](CalendarItemFixture&, CItemSchedule&) { CClock::SetNow(Date(2024, 3, 14, 10, 15)); },
         true},
        {"the store",
         [](CalendarItemFixture& f, CItemSchedule&)
         { f.Add(Vevent("n", "New", "DTSTART:20240314T090000\r\nDTEND:20240314T100000\r\n")); },
         true},
        {"a property", [](CalendarItemFixture&, CItemSchedule& s) { s.Set("timearea.h", "30"); }, true},
        {"the hours",
         [](CalendarItemFixture& f, CItemSchedule&) { f.m_Config.m_ScheduleStartHour.Set("Test", "Calendar", 6); },
         true},
        {"the window's day offset",
         [](CalendarItemFixture& f, CItemSchedule&) { f.m_Window.m_ScheduleDateOffset = 7; }, true},
        {"a calendar filter",
         [](CalendarItemFixture& f, CItemSchedule&) { f.m_Config.m_ExcludedCalendars.Set("Test", "Calendar", "Work"); },
         true},
        {"the start times shown",
         [](CalendarItemFixture& f, CItemSchedule&)
         { f.m_Config.m_ScheduleShowStartTime.Set("Test", "Calendar", true); },
         true},
        {"the time format", [](CalendarItemFixture& f, CItemSchedule&) { f.m_Config.m_TimeFormat.m_Value = "%H.%M"; },
         true},
        {"completed tasks hidden",
         [](CalendarItemFixture& f, CItemSchedule&)
         { f.m_Config.m_TodoListHideCompleted.Set(wxString(), wxString(), true); },
         true},
        {"the event appearances", [](CalendarItemFixture&, CItemSchedule& s) { s.GetEventAppearances(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // The zone, clock, store and schedule are made anew for each case, so a change to a
        // setting or to the time cannot reach the next one.
        ScopedTimeZone zone("Europe/Berlin");
        ScopedClock clock(Date(2024, 3, 13, 10, 15));
        CalendarItemFixture f;
        f.Add(Vevent("a", "Standup", "DTSTART:20240313T090000\r\nDTEND:20240313T093000\r\n"));
        CItemSchedule schedule(&f.m_Skin, &f.m_Window);
        schedule.Set("daycount", "7");
        schedule.SetItems(SCHEDULE_TIME_NORMAL, CItemArray{Filling<CItemImage>(f, "label")});
        schedule.SetItems(SCHEDULE_TIME_NOW, CItemArray{Filling<CItemImage>(f, "nowlabel")});
        schedule.SetItems(SCHEDULE_GRID_EVEN, CItemArray{Filling<CItemImage>(f, "even")});
        schedule.SetItems(SCHEDULE_EVENT, CItemArray{Filling<CItemScheduleEvent>(f, "box")});
        LayOut(&schedule, 0, 0, 730, 800);
        // Taken after the first layout, so that the difference below belongs to the second one
        // alone.
        const int queries = schedule.GetStoreQueries();
        // A copy of the pointers: finding the same ones in the same order afterwards shows that
        // the children were kept.
        const std::vector<CItem*> children = schedule.GetGridGroup()->GetItems();
        c.m_Change(f, schedule);
        schedule.Initialize(wxSize(1000, 1000));
        // A build asks the store once for each of the seven days shown.
        EXPECT_EQ(schedule.GetStoreQueries() - queries, c.m_Builds ? 7 : 0);
        if (!c.m_Builds)
            EXPECT_TRUE(schedule.GetGridGroup()->GetItems() == children);
    }
}

// What a rebuilt layout shows follows the change: a new item, a filter, a
// setting of the day queries, the texts of the boxes.
TEST_F(Schedule, ARebuiltLayoutShowsTheChange)
{
    // Without this setting the task "Report" would not be among the boxes, and hiding completed
    // tasks would have nothing to take away.
    f.m_Config.m_ShowTasksInCalendar.Set(wxString(), wxString(), true);
    f.Add(Vevent("a", "Standup", "DTSTART:20240313T090000\r\nDTEND:20240313T093000\r\n"));
    // The one item in the Work calendar, so the filter further down removes it and leaves Standup.
    f.Add(Vevent("b", "Review", "DTSTART:20240314T140000\r\nDTEND:20240314T150000\r\n"), {f.m_Work});
    f.Add("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Report\r\nDTSTART:20240313T120000\r\nDUE:20240313T130000\r\n"
          "STATUS:COMPLETED\r\nEND:VTODO\r\n");
    Lay();
    const auto shown = [&](const std::string& summary) { return !BoxOf(summary).IsEmpty(); };
    ASSERT_TRUE(shown("Standup"));
    ASSERT_TRUE(shown("Review"));
    ASSERT_TRUE(shown("Report"));

    f.Add(Vevent("c", "Lunch", "DTSTART:20240315T120000\r\nDTEND:20240315T130000\r\n"));
    // The same schedule is laid out again instead of calling Lay, whose new schedule would have no
    // earlier content to replace.
    m_Schedule->Initialize(wxSize(1000, 1000));
    EXPECT_TRUE(shown("Lunch"));

    f.m_Config.m_ExcludedCalendars.Set("Test", "Calendar", "Work");
    m_Schedule->Initialize(wxSize(1000, 1000));
    EXPECT_FALSE(shown("Review"));
    EXPECT_TRUE(shown("Standup"));

    f.m_Config.m_TodoListHideCompleted.Set(wxString(), wxString(), true);
    m_Schedule->Initialize(wxSize(1000, 1000));
    EXPECT_FALSE(shown("Report"));

    // Gives an empty text when no box has the summary, so the last check also fails if the box has
    // gone.
    const auto textOf = [&](const std::string& summary)
    {
        for (CItem* child : m_Schedule->GetGridGroup()->GetItems())
            if (CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(child))
                if (icalcomponent_get_summary(box->GetComponent()->m_Component) == summary)
                    return box->GetText();
        return wxString();
    };
    const wxString before = textOf("Standup");
    f.m_Config.m_ScheduleShowStartTime.Set("Test", "Calendar", true);
    m_Schedule->Initialize(wxSize(1000, 1000));
    EXPECT_NE(textOf("Standup"), before);
    // The start time is put before the summary, which stays whole at the end.
    EXPECT_TRUE(textOf("Standup").EndsWith("Standup"));
}

// The guard works when a property is stored: zero and negative values become 1, and that is what
// reads back.
TEST_F(Schedule, SizesBelowOneAreGuarded)
{
    m_Properties = {{"daycount", "0"}, {"timearea.h", "-5"}, {"timearea.duration", "0"}};
    Lay(0);
    for (const char* name : {"daycount", "timearea.h", "timearea.duration"})
        EXPECT_EQ(m_Schedule->Get(name), "1") << name;
    // The layout and the mouse work with what was stored.
    wxBitmap canvas(800, 800, 32);
    // Rows are now one pixel high and one minute long. Drawing, hit testing and clicking all
    // divide the grid by such sizes, and a stored zero would break them.
    m_Schedule->Draw(canvas);
    EXPECT_TRUE(m_Schedule->GetHitDate(wxPoint(100, 100)).IsValid());
    EXPECT_EQ(m_Schedule->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 100, 100)), EVENT_NONE);
}

TEST_F(Schedule, ADayCountBeyondAYearIsCutWithAWarning)
{
    CItemSchedule schedule(&f.m_Skin, &f.m_Window);
    schedule.SetID("week");
    // The capture has to be in place before Set, which does the cutting and logs it at once,
    // without a layout. The warning names the item by its id.
    CapturedLog log;
    schedule.Set("daycount", "5000000");
    EXPECT_EQ(schedule.Get("daycount"), "366");
    EXPECT_TRUE(log.Contains("The item \"week\" asks for daycount 5000000; 366 is used.")) << log.All();
}

TEST_F(Schedule, PropertiesReadBackAndEventAreaNamesReachTheAppearances)
{
    CItemSchedule schedule(&f.m_Skin, &f.m_Window);
    // The values are written just as Get returns them, since the loop compares the texts.
    const std::pair<const char*, const char*> values[] = {
        {"weekdayarea.h", "25"},           {"timearea.w", "40"},       {"timearea.h", "18"},
        {"timearea.duration", "30"},       {"daycount", "5"},          {"todayposition", "2"},
        {"alldayarea.eventminheight", "8"}, {"alldayarea.eventmaxheight", "16"}, {"alldayarea.maxheight", "60"},
        {"alldayarea.preferredheight", "32"}, {"autoscroll", "0"},    {"showscrollbaralways", "1"},
        {"barelement", "bar"},             {"barscaling", "TILE"},     {"barmargins", "1,2,3,4"},
        {"thumbelement", "thumb"},         {"thumbscaling", "STRETCH"}, {"thumbmargins", "4,3,2,1"},
        {"scrollbarwidth", "12"},          {"eventarea.textmargins", "2,2,2,2"},
    };
    for (const auto& value : values)
    {
        schedule.Set(value.first, value.second);
        EXPECT_EQ(schedule.Get(value.first), value.second) << value.first;
    }
    // A second spelling of the name reads the value stored under "showscrollbaralways" above.
    EXPECT_EQ(schedule.Get("showscrollbaraways"), "1");
    // An appearance has to exist before a colour can be read from index 0.
    schedule.GetEventAppearances().AddAppearanceItem(0, FontRecord());
    // The case of the name does not matter, and the part after "eventarea." is handed on to the
    // appearances as "color".
    schedule.Set("EventArea.Color", "255,0,0");
    EXPECT_EQ(schedule.GetEventAppearances().Get(0, "color"), schedule.Get("eventarea.color"));
    // The comparison above would also hold if both sides were empty.
    EXPECT_FALSE(schedule.Get("eventarea.color").empty());
    // A copy has its own templates and the same settings.
    schedule.SetItems(SCHEDULE_EVENT, CItemArray{Filling<CItemScheduleEvent>(f, "box")});
    // The copy belongs to the caller. Its parts are objects of their own, so either schedule can
    // go without the other, and a part that was not set stays null in the copy.
    std::unique_ptr<CItem> copy(schedule.Duplicate());
    CItemSchedule* same = static_cast<CItemSchedule*>(copy.get());
    EXPECT_EQ(same->Get("daycount"), "5");
    ASSERT_NE(same->GetItems(SCHEDULE_EVENT), nullptr);
    EXPECT_NE(same->GetItems(SCHEDULE_EVENT)->front(), schedule.GetItems(SCHEDULE_EVENT)->front());
    EXPECT_EQ(same->GetItems(SCHEDULE_GRID_ODD), nullptr);
}

// ---- the mouse ----

class ScheduleMouse : public Schedule
{
protected:
    // Grid from y 40 (headers 20, strip 20), days 100 wide from x 30, no
    // scrolling before the first draw.
    eEventResult Drag(const std::vector<wxPoint>& points)
    {
        // The pointer also moves to the point it was pressed at, so a single point makes a click
        // without any way travelled. The list must not be empty. The result is that of the
        // release, where a change is written.
        m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, points.front().x, points.front().y));
        for (const wxPoint& point : points)
            m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, point.x, point.y));
        return m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, points.back().x, points.back().y));
    }
    // The window y of a time on the grid.
    static int Y(int hour, int minute = 0) { return 40 + hour * 30 + minute / 2; }
    // The text written last, or an empty one if nothing was, in which case the searches in the
    // tests find nothing and fail.
    std::string Written() const { return f.m_Home->m_Written.empty() ? std::string() : f.m_Home->m_Written.back(); }
};

// Half of 20 is exactly ten and is used. Half of 18 or 19 is less than ten, so the whole row is
// the step. With the usual rows of 30 pixels an hour, 15 pixels make steps of half an hour.
TEST_F(ScheduleMouse, TheSnapStepIsHalfARowUnlessThatIsUnderTenPixels)
{
    const std::pair<const char*, double> cases[] = {{"30", 15.0}, {"18", 18.0}, {"20", 10.0}, {"19", 19.0}};
    for (const auto& c : cases)
    {
        m_Properties = {{"timearea.h", c.first}};
        Lay(1);
        EXPECT_EQ(m_Schedule->GetSnapStep(), c.second) << c.first;
    }
}

TEST_F(ScheduleMouse, StretchingTheBottomEdgeMovesTheEndOrTurnsTheRangeOver)
{
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    Lay(1);
    // Five pixels above the lower edge is still within the strip that stretches the box.
    const int bottom = Y(11) - 5;
    EXPECT_EQ(m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 60, bottom)), EVENT_REDRAW);
    EXPECT_EQ(m_Schedule->GetDragMode(), 2);
    // The pointer at 12:10 gives an end of 12:30 and leaves the start alone.
    m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, 60, Y(12, 10)));
    EXPECT_EQ(m_Schedule->GetDragStart(), Date(2024, 3, 13, 10));
    EXPECT_EQ(m_Schedule->GetDragEnd(), Date(2024, 3, 13, 12, 30));
    // Above the old start the range turns over: it begins at the pointer's step, 9:30, and still
    // takes in the half hour from 10:00, so it ends at 10:30 and not at 10:00.
    m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, 60, Y(9, 20)));
    EXPECT_EQ(m_Schedule->GetDragStart(), Date(2024, 3, 13, 9, 30));
    EXPECT_EQ(m_Schedule->GetDragEnd(), Date(2024, 3, 13, 10, 30));
    EXPECT_EQ(m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, 60, Y(9, 20))), EVENT_REDRAW_ALL);
    const std::string written = Written();
    EXPECT_NE(written.find("DTSTART:20240313T093000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("DTEND:20240313T103000\r\n"), std::string::npos) << written;
}

TEST_F(ScheduleMouse, MovingKeepsTheLengthAndCanReachAnotherDay)
{
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T111500\r\n"));
    Lay(2);
    // Three pixels below the top edge takes hold of the box to move it. The drop at 14:05 snaps to
    // 14:00, but the length of 75 minutes is kept as it is, though it is no multiple of the
    // half-hour step.
    EXPECT_EQ(Drag({wxPoint(60, Y(10) + 3), wxPoint(160, Y(14, 5))}), EVENT_REDRAW_ALL);
    const std::string written = Written();
    // Floating times stay floating: 14:00 to 15:15 on Thursday.
    EXPECT_NE(written.find("DTSTART:20240314T140000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("DTEND:20240314T151500\r\n"), std::string::npos) << written;
}

TEST_F(ScheduleMouse, PressesThatChangeNothingWriteNothing)
{
    // Two hours make the box 60 pixels high, so its middle at 11:00 is well away from the strips
    // at both edges and a press there starts no drag.
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T120000\r\n"));
    f.Add(Vevent("a", "Holiday", "DTSTART;VALUE=DATE:20240313\r\nDTEND;VALUE=DATE:20240314\r\n"));
    Lay(2);
    struct Case
    {
        const char* m_Name;
        std::vector<wxPoint> m_Points;
        eEventResult m_Result;
    };
    // EVENT_REDRAW says a drag was begun and ended without a change, EVENT_NONE that there was
    // none. The all-day box goes to Thursday and back, so the day it is dropped on decides, not
    // whether it was moved.
    const Case cases[] = {
        {"a click on the top edge", {wxPoint(60, Y(10) + 3)}, EVENT_REDRAW},
        {"the middle of a box", {wxPoint(60, Y(11)), wxPoint(160, Y(14))}, EVENT_NONE},
        {"an all-day box back on its day", {wxPoint(60, 25), wxPoint(160, 25), wxPoint(70, 25)}, EVENT_REDRAW},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Drag(c.m_Points), c.m_Result) << c.m_Name;
        EXPECT_TRUE(f.m_Home->m_Written.empty()) << c.m_Name;
        EXPECT_EQ(m_Schedule->GetDragBox(), nullptr) << c.m_Name;
    }
    // Escape drops the drag: the release writes nothing.
    m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 60, Y(10) + 3));
    m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, 160, Y(15)));
    // The constructor takes just the event type, so the key code is set by hand.
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(m_Schedule->OnKeyUp(escape), EVENT_REDRAW);
    EXPECT_EQ(m_Schedule->GetDragBox(), nullptr);
    // The button is still down after Escape, so the release arrives all the same and must find no
    // drag to finish.
    m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, 160, Y(15)));
    EXPECT_TRUE(f.m_Home->m_Written.empty());
}

TEST_F(ScheduleMouse, ATimedBoxDroppedOnTheAllDayStripStartsAtMidnight)
{
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    Lay(2);
    // There is no all-day event, so the strip spans y 20 to 40, and y 30 lies within it.
    EXPECT_EQ(Drag({wxPoint(60, Y(10) + 3), wxPoint(160, 30)}), EVENT_REDRAW_ALL);
    const std::string written = Written();
    // Thursday 00:00 to 01:00, as date-times.
    EXPECT_NE(written.find("DTSTART:20240314T000000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("DTEND:20240314T010000\r\n"), std::string::npos) << written;
}

TEST_F(ScheduleMouse, ARefusedWriteLeavesTheItemWhereItWas)
{
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    Lay(1);
    f.m_Home->m_WriteResult = false;
    // A refused write asks for a plain redraw, where a successful one gives EVENT_REDRAW_ALL.
    EXPECT_EQ(Drag({wxPoint(60, Y(10) + 3), wxPoint(60, Y(15))}), EVENT_REDRAW);
    CComponentArray items;
    // The store is asked as well, since it must not keep the new time when the calendar has not
    // taken it.
    f.m_Store.GetComponent(items, Date(2024, 3, 13, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->m_OccurrenceStart, Date(2024, 3, 13, 10));
}

TEST_F(ScheduleMouse, DoubleClicksOpenTheBoxOrANewEventAtTheHitDate)
{
    f.Add(Vevent("m", "Meeting", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    Lay(2);
    struct Case
    {
        const char* m_Name;
        wxPoint m_Point;
        const char* m_Uid;
        wxDateTime m_Date;
        bool m_AllDay;
    };
    // A time within a row counts as the row's start: 14:40 becomes 14:00. The time column has no
    // day of its own and stands for the first one shown. The invalid date for the box means that
    // its date is not compared.
    const Case cases[] = {
        {"a box", wxPoint(60, Y(10) + 15), "m", wxDateTime(), false},
        {"the all-day strip", wxPoint(160, 30), "", Date(2024, 3, 14), true},
        {"an empty row", wxPoint(160, Y(14, 40)), "", Date(2024, 3, 14, 14), false},
        {"the time column", wxPoint(10, Y(8, 10)), "", Date(2024, 3, 13, 8), false},
    };
    for (const Case& c : cases)
    {
        m_Services.m_Opened.clear();
        m_Schedule->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, c.m_Point.x, c.m_Point.y));
        ASSERT_EQ(m_Services.m_Opened.size(), 1u) << c.m_Name;
        EXPECT_EQ(m_Services.m_Opened[0].m_Uid, c.m_Uid) << c.m_Name;
        if (c.m_Date.IsValid())
        {
            EXPECT_EQ(m_Services.m_Opened[0].m_Date, c.m_Date) << c.m_Name;
        }
        EXPECT_EQ(m_Services.m_Opened[0].m_DateOnly, c.m_AllDay) << c.m_Name;
        // A new event is offered this window's calendars.
        EXPECT_EQ(m_Services.m_Opened[0].m_Window, *c.m_Uid ? "" : "Test::Calendar") << c.m_Name;
    }
}

TEST_F(ScheduleMouse, ANewRangeWithAModifierHeldOpensTheEditorWithTheRange)
{
    // The mouse events made here carry no modifier, so the key is held on the display itself,
    // where its state can be read.
    ASSERT_EQ(std::system("xdotool keydown shift"), 0)
        << "no key can be held on this display (scripts/install-deps.sh installs xdotool)";
    Lay(2);
    m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 160, Y(9, 5)));
    // Kept for later instead of checked here: a check that ends the test early would leave shift
    // held down for the tests that follow.
    const int mode = m_Schedule->GetDragMode();
    m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, 160, Y(10, 50)));
    const eEventResult result = m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, 160, Y(10, 50)));
    std::system("xdotool keyup shift");
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(result, EVENT_REDRAW);
    ASSERT_EQ(m_Services.m_Opened.size(), 1u);
    EXPECT_EQ(m_Services.m_Opened[0].m_Uid, "");
    EXPECT_EQ(m_Services.m_Opened[0].m_Date, Date(2024, 3, 14, 9));
    // Pressed at 9:05 and released at 10:50, the range runs from 9:00 to 11:30 in half-hour steps.
    EXPECT_EQ(m_Services.m_Ends[0], Date(2024, 3, 14, 11, 30));
    // Drawing a range just opens the editor; nothing reaches the calendar from the drag.
    EXPECT_TRUE(f.m_Home->m_Written.empty());
}
} // namespace
