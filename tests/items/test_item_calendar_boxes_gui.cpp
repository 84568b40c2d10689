// The month calendar's event boxes and the records drawn in a day cell:
// where boxes go and how large they are, and how the icons of one day flow
// and are thinned out.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace
{
// An event-box template that fills the box it is laid out in.
CItemScheduleEvent* BoxTemplate(CalendarItemFixture& f)
{
    CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
    for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
        box->SetCoordinate(index, "0", "0");
    box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    return box;
}

class CalendarBoxes : public testing::Test
{
protected:
    CalendarBoxes() : m_Zone("Europe/Berlin") { f.ShowMonth(2024, 3); }

    CItemCalendar* Make(const wxString& layout, int width, int height, bool boxes = true)
    {
        m_Calendar.reset(new CItemCalendar(&f.m_Skin, &f.m_Window));
        m_Calendar->Set("layout", layout);
        if (boxes)
            m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{BoxTemplate(f)});
        m_Width = width;
        m_Height = height;
        return m_Calendar.get();
    }
    void Lay() { LayOut(m_Calendar.get(), 0, 0, m_Width, m_Height); }
    std::vector<wxRect> Boxes() const
    {
        std::vector<wxRect> rects;
        for (CItem* box : m_Calendar->GetEventBoxes())
            rects.push_back(box->GetRect());
        return rects;
    }
    std::vector<RecordingFont::Drawn> DrawTexts()
    {
        f.m_Font->m_Drawn.clear();
        wxBitmap bitmap(m_Width, m_Height, 32);
        m_Calendar->Draw(bitmap);
        return f.m_Font->m_Drawn;
    }

    ScopedTimeZone m_Zone;
    CalendarItemFixture f;
    std::unique_ptr<CItemCalendar> m_Calendar;
    int m_Width = 0;
    int m_Height = 0;
};

TEST_F(CalendarBoxes, GridBoxesSpanTheirDaysWithinARow)
{
    struct Case
    {
        const char* m_Name;
        std::string m_Times;
        std::vector<wxRect> m_Boxes;
    };
    // Cells 100 x 100, area margins 2 on every side: the usable area of a
    // cell is 96 x 96; the row of 4 March starts at y 100.
    const Case cases[] = {
        {"three days in one row", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240308\r\n",
         {wxRect(102, 102, 288, 96)}},
        {"across a row end", "DTSTART;VALUE=DATE:20240309\r\nDTEND;VALUE=DATE:20240313\r\n",
         {wxRect(502, 102, 192, 96), wxRect(2, 202, 192, 96)}},
        {"begun before the grid", "DTSTART;VALUE=DATE:20240220\r\nDTEND;VALUE=DATE:20240228\r\n",
         {wxRect(2, 2, 192, 96)}},
        {"a timed end at midnight counts the next day",
         "DTSTART:20240305T220000\r\nDTEND:20240306T000000\r\n", {wxRect(102, 102, 192, 96)}},
        {"an all-day end at midnight does not", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n",
         {wxRect(102, 102, 96, 96)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CalendarItemFixture& fixture = f;
        fixture.m_Store.Clear(wxString(), false);
        fixture.Add(Vevent("e", "Event", c.m_Times));
        Make("GRID", 700, 600);
        m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EXDAYS, FontRecord(0, 0, "none"));
        m_Calendar->SetEventAreaMargins(Ints({2, 2, 2, 2}));
        Lay();
        EXPECT_EQ(Boxes(), c.m_Boxes);
    }
}

// A row lists each event once however many of its days it covers (a series
// with two occurrences on a day too, at its first): a busy row holds more
// events than the table of those already listed starts with.
TEST_F(CalendarBoxes, EachEventOfABusyRowHasOneBoxInIt)
{
    const int events = 150;
    for (int n = 0; n < events; n++)
        f.Add(Vevent("e" + std::to_string(n), "Event",
                     "DTSTART;VALUE=DATE:20240304\r\nDTEND;VALUE=DATE:2024030" + std::to_string(6 + n % 4) +
                         "\r\n"));
    f.Add(Vevent("twice", "Twice",
                 "DTSTART:20240304T080000\r\nDTEND:20240304T090000\r\nRDATE:20240304T180000\r\n"));
    Make("GRID", 700, 60000);
    Lay();
    std::map<std::string, int> boxes;
    for (CItem* item : m_Calendar->GetEventBoxes())
    {
        CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(item);
        ASSERT_NE(box, nullptr);
        // Only the row of 4 March (y 10,000 to 20,000) holds them.
        EXPECT_GE(box->GetRect().y, 10000);
        EXPECT_LT(box->GetRect().y, 20000);
        boxes[icalcomponent_get_uid(box->GetComponent()->m_Component)]++;
    }
    EXPECT_EQ(boxes.size(), static_cast<size_t>(events + 1));
    for (const auto& entry : boxes)
        EXPECT_EQ(entry.second, 1) << entry.first;
}

// A cell 100 pixels high holds boxes one pixel high for as many events as
// it has pixels, with or without a largest height; one event more leaves the
// whole row without boxes, the events of its other days included.
TEST_F(CalendarBoxes, ARowOfMoreEventsThanPixelsHasNoBoxes)
{
    struct Case
    {
        const char* m_Name;
        int m_Events;
        int m_MaxHeight;
        size_t m_Boxes;
    };
    const Case cases[] = {
        {"as many as pixels", 100, -1, 101},
        {"one more", 101, -1, 0},
        {"as many as pixels, largest height set", 100, 12, 101},
        {"one more, largest height set", 101, 12, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        f.m_Store.Clear(wxString(), false);
        for (int n = 0; n < c.m_Events; n++)
            f.Add(Vevent("e" + std::to_string(n), "Event",
                         "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"));
        f.Add(Vevent("other", "Other", "DTSTART;VALUE=DATE:20240307\r\nDTEND;VALUE=DATE:20240308\r\n"));
        Make("GRID", 700, 600);
        m_Calendar->SetEventMaxHeight(c.m_MaxHeight);
        Lay();
        const std::vector<wxRect> boxes = Boxes();
        EXPECT_EQ(boxes.size(), c.m_Boxes);
        // The busy day's boxes (5 March, from x 100) are one pixel high.
        for (const wxRect& box : boxes)
            if (box.x == 100)
                EXPECT_EQ(box.height, 1);
    }
}

TEST_F(CalendarBoxes, OverlappingEventsShareTheRowHeight)
{
    f.Add(Vevent("a", "A", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240307\r\n"));
    f.Add(Vevent("b", "B", "DTSTART;VALUE=DATE:20240306\r\nDTEND;VALUE=DATE:20240308\r\n"));
    Make("GRID", 700, 600);
    Lay();
    EXPECT_EQ(Boxes(), (std::vector<wxRect>{wxRect(100, 100, 200, 50), wxRect(200, 150, 200, 50)}));
}

TEST_F(CalendarBoxes, AMaximumHeightKeepsEveryBoxOneRowHigh)
{
    f.Add(Vevent("a", "A", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"));
    f.Add(Vevent("b", "B", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"));
    f.Add(Vevent("c", "C", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"));
    f.Add(Vevent("d", "D", "DTSTART;VALUE=DATE:20240306\r\nDTEND;VALUE=DATE:20240307\r\n"));
    Make("GRID", 700, 240); // cells 100 x 40: three rows would be 13 high
    m_Calendar->SetEventMaxHeight(12);
    Lay();
    const std::vector<wxRect> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const wxRect& box : boxes)
        EXPECT_EQ(box.height, 12);
    // "d" could widen over the free rows of its day but keeps one row.
    EXPECT_EQ(boxes[3], wxRect(200, 40, 100, 12));
    EXPECT_EQ(boxes[2].y, 40 + 24);
}

TEST_F(CalendarBoxes, HorizontalMakesABoxPerDayUpToThatDay)
{
    f.Add(Vevent("a", "A", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240308\r\n"));
    Make("HORIZONTAL", 310, 40);
    Lay();
    EXPECT_EQ(Boxes(), (std::vector<wxRect>{wxRect(40, 0, 10, 40), wxRect(40, 0, 20, 40), wxRect(40, 0, 30, 40)}));
}

TEST_F(CalendarBoxes, BoxesCarryTheirEventAndOccurrence)
{
    f.Add(Vevent("w", "Weekly", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY\r\n"));
    f.Add(Vevent("x", "Elsewhere", "DTSTART:20240306T100000\r\nDTEND:20240306T110000\r\n"), {f.m_Work});
    f.m_Config.m_ExcludedCalendars.Set("Test", "Calendar", "Work");
    Make("GRID", 700, 600);
    Lay();
    std::vector<wxDateTime> dates;
    for (CItem* item : m_Calendar->GetEventBoxes())
    {
        CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(item);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(icalcomponent_get_uid(box->GetComponent()->m_Component), "w");
        EXPECT_EQ(box->GetText(), "Weekly");
        dates.push_back(box->GetDate());
    }
    ASSERT_EQ(dates.size(), 4u);
    EXPECT_EQ(dates[0], Date(2024, 3, 5, 10));
    EXPECT_EQ(dates[3], Date(2024, 3, 26, 10));
}

// Gathered in steps (a row of weeks each), a grid ends with the same days
// and boxes as gathered whole: when nothing comes between the steps, when
// the store changes between two of them (the gather starts again), and
// when a drawing needs every day before the steps are done (it finishes
// them at once).
TEST_F(CalendarBoxes, AGatherInStepsEndsLikeAWholeOne)
{
    using Clock = std::chrono::steady_clock;
    enum Between
    {
        NOTHING,
        STORE_CHANGES,
        DRAWING
    };
    for (Between between : {NOTHING, STORE_CHANGES, DRAWING})
    {
        SCOPED_TRACE(between);
        f.m_Store.Clear(wxString(), false);
        // Events across the rows' edges, a series, and one on every day.
        f.Add(Vevent("long", "Long", "DTSTART;VALUE=DATE:20240229\r\nDTEND;VALUE=DATE:20240312\r\n"));
        f.Add(Vevent("w", "Weekly", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY\r\n"));
        f.Add(Vevent("d", "Daily", "DTSTART:20240220T070000\r\nDTEND:20240220T073000\r\nRRULE:FREQ=DAILY\r\n"));
        f.Add(Vevent("edge", "Edge", "DTSTART:20240317T220000\r\nDTEND:20240318T020000\r\n"));
        Make("GRID", 700, 6000);
        Lay();
        std::unique_ptr<CItemCalendar> whole(new CItemCalendar(&f.m_Skin, &f.m_Window));
        whole->Set("layout", "GRID");
        whole->SetItems(CALENDAR_EVENTBAR, CItemArray{BoxTemplate(f)});
        LayOut(whole.get(), 0, 0, m_Width, m_Height);

        f.Add(Vevent("new", "New", "DTSTART:20240326T090000\r\nDTEND:20240328T090000\r\n"));
        // A time long past: one row per step. Counted: the steps that leave
        // rows behind.
        int steps = 1;
        EXPECT_FALSE(m_Calendar->GatherDataUntil(Clock::time_point::min()));
        if (between == STORE_CHANGES)
            f.Add(Vevent("later", "Later", "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"));
        if (between == DRAWING)
        {
            DrawTexts();
            EXPECT_TRUE(m_Calendar->GatherDataUntil(Clock::time_point::min()));
        }
        else
        {
            while (!m_Calendar->GatherDataUntil(Clock::time_point::min()) && steps < 100)
                steps++;
            // Six rows of weeks, one per step, then the days' looks.
            EXPECT_GE(steps, between == STORE_CHANGES ? 6 : 5);
        }
        EXPECT_TRUE(m_Calendar->GatherDataUntil(Clock::time_point::min()));
        whole->GatherData();

        auto boxes = [](const CItemCalendar& calendar)
        {
            std::vector<std::string> list;
            for (CItem* item : calendar.GetEventBoxes())
            {
                const CItemScheduleEvent* box = dynamic_cast<const CItemScheduleEvent*>(item);
                const wxRect r = item->GetRect();
                list.push_back(std::string(icalcomponent_get_uid(box->GetComponent()->m_Component)) + " " +
                               std::string(box->GetDate().FormatISOCombined().utf8_str()) + " " +
                               std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                               "," + std::to_string(r.height));
            }
            return list;
        };
        EXPECT_EQ(boxes(*m_Calendar), boxes(*whole));
        EXPECT_GE(boxes(*whole).size(), 10u);
        wxDateTime day = m_Calendar->GetFirstDrawnDate();
        for (int n = 0; n < 42; n++, day += wxDateSpan::Day())
        {
            std::vector<std::string> ours, theirs;
            for (CalendarComponent* item : m_Calendar->GetComponentsForDay(day))
                ours.push_back(icalcomponent_get_uid(item->m_Component));
            for (CalendarComponent* item : whole->GetComponentsForDay(day))
                theirs.push_back(icalcomponent_get_uid(item->m_Component));
            EXPECT_EQ(ours, theirs) << day.FormatISODate();
            // The days of other months are not shown.
            if (day.GetMonth() == wxDateTime::Mar)
                EXPECT_FALSE(theirs.empty()) << day.FormatISODate();
        }
    }
}

// ---- the records of a day cell ----

class CalendarCell : public CalendarBoxes
{
protected:
    // The rectangles the texts of 5 March were drawn at on the layer.
    std::vector<wxRect> Drawn(int layer)
    {
        std::vector<wxRect> rects;
        for (const RecordingFont::Drawn& drawn : DrawTexts())
            if (drawn.m_Text == "5" && drawn.m_Layer == layer)
                rects.push_back(drawn.m_Rect);
        return rects;
    }
    void TwoEvents()
    {
        f.Add(Vevent("a", "A", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
        f.Add(Vevent("b", "B", "DTSTART:20240305T120000\r\nDTEND:20240305T130000\r\n"));
    }
};

TEST_F(CalendarCell, SeparateIconsFlowSideBySideAndAreThinnedOut)
{
    TwoEvents();
    struct Case
    {
        int m_Combine;
        std::vector<wxRect> m_Icons;
    };
    // Cell of 5 March: (100, 100). Each icon "5" is 6 x 10; the second
    // starts one pixel inside the first.
    const Case cases[] = {
        {0, {wxRect(100, 100, 12, 10), wxRect(105, 100, 12, 10)}},
        {1, {wxRect(100, 100, 6, 10)}},
        {3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Combine);
        Make("GRID", 700, 600, false);
        m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_DAYS, FontRecord());
        m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1));
        m_Calendar->Set("events.separate", "1");
        f.m_Config.m_CombineCalendarIcons.Set(wxString(), wxString(), c.m_Combine);
        Lay();
        EXPECT_EQ(Drawn(1), c.m_Icons);
        EXPECT_EQ(Drawn(0).size(), 1u);
    }
}

TEST_F(CalendarCell, HighestPriorityPerLayerWithCombineTwo)
{
    TwoEvents();
    f.Add(Vevent("c", "C", "DTSTART:20240305T140000\r\nDTEND:20240305T150000\r\n"));
    Make("GRID", 700, 600, false);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1, 1));
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1, 2));
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1, 2));
    m_Calendar->Set("events.separate", "1");
    f.m_Config.m_CombineCalendarIcons.Set(wxString(), wxString(), 2);
    Lay();
    EXPECT_EQ(Drawn(1).size(), 1u);
}

TEST_F(CalendarCell, IconsWrapAndStopAtTheCellsEdge)
{
    TwoEvents();
    f.Add(Vevent("c", "C", "DTSTART:20240305T140000\r\nDTEND:20240305T150000\r\n"));
    struct Case
    {
        const char* m_Name;
        int m_Width;
        int m_Height;
        std::vector<wxPoint> m_At;
    };
    // Cells 9 wide: 5 + 0.8 * 6 does not fit, so each icon starts a row,
    // one pixel into the one above. 20 high: the third row's middle
    // (19 + 5) is past the cell, so it stays at the block's corner.
    const Case cases[] = {
        {"rows", 63, 150, {wxPoint(9, 25), wxPoint(9, 34), wxPoint(9, 44)}},
        {"a row that does not fit", 63, 120, {wxPoint(9, 20), wxPoint(9, 29), wxPoint(9, 20)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Make("GRID", c.m_Width, c.m_Height, false);
        m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1));
        m_Calendar->Set("events.separate", "1");
        Lay();
        std::vector<wxPoint> at;
        for (const wxRect& rect : Drawn(1))
            at.push_back(rect.GetPosition());
        EXPECT_EQ(at, c.m_At);
    }
}

TEST_F(CalendarCell, TodayReplacesADayRecordOnlyWithAHigherPriority)
{
    ScopedClock clock(Date(2024, 3, 5, 9));
    Make("GRID", 700, 600, false);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_DAYS, FontRecord(0, 3));
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_TODAY, FontRecord(0, 3, "today"));
    RecordingFont* today = new RecordingFont("today");
    f.m_Skin.AddElement(today, true);
    Lay();
    EXPECT_EQ(Drawn(0).size(), 1u);
    EXPECT_TRUE(today->m_Drawn.empty());
    m_Calendar->Set("today.priority", "4");
    Lay();
    EXPECT_TRUE(Drawn(0).empty());
    EXPECT_EQ(today->m_Drawn.size(), 1u);
}
TEST_F(CalendarCell, TheEditorsSampleDay)
{
    Make("GRID", 700, 600, false);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_DAYS, FontRecord(0));
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, FontRecord(1, 0, "events"));
    f.m_Skin.AddElement(new RecordingFont("events"), true);
    f.m_Skin.AddElement(new RecordingFont("red"), true);
    CAppearanceItemArray red{FontRecord(2, 0, "red")};
    f.m_Skin.GetCategoryAppearances().AddAppearanceItems("Red", red);
    AppearanceItem* alone = FontRecord(2, 0, "red");
    alone->ignoredefault = 1;
    f.m_Skin.GetCategoryAppearances().AddAppearanceItems("Alone", CAppearanceItemArray{alone});
    auto layers = [&](const wxString& category)
    {
        std::vector<wxString> drawn;
        for (RecordingFont* font : {f.m_Font, static_cast<RecordingFont*>(f.m_Skin.GetElement("events")),
                                    static_cast<RecordingFont*>(f.m_Skin.GetElement("red"))})
        {
            for (const RecordingFont::Drawn& text : font->m_Drawn)
                drawn.push_back(font->GetID() + ":" + text.m_Text);
            font->m_Drawn.clear();
        }
        (void)category;
        return drawn;
    };
    wxBitmap sample(18, 16, 32);
    m_Calendar->DrawSampleDay(&sample, 14, wxSize(18, 16), wxString());
    EXPECT_EQ(layers(""), (std::vector<wxString>{"font:14", "events:14"}));
    m_Calendar->DrawSampleDay(&sample, 14, wxSize(18, 16), "Red");
    EXPECT_EQ(layers("Red"), (std::vector<wxString>{"font:14", "events:14", "red:14"}));
    // A category that ignores the default look leaves the events look out.
    m_Calendar->DrawSampleDay(&sample, 14, wxSize(18, 16), "Alone");
    EXPECT_EQ(layers("Alone"), (std::vector<wxString>{"font:14", "red:14"}));
}

// The category looks a gather in steps works out ahead serve the drawing
// that follows it; when the skin's categories are read again before that
// drawing (and the window laid out again), the new looks are drawn, not
// those worked out before.
TEST_F(CalendarCell, LooksWorkedOutAheadGiveWayToANewLayout)
{
    using Clock = std::chrono::steady_clock;
    f.m_Skin.AddElement(new RecordingFont("red"), true);
    f.m_Skin.AddElement(new RecordingFont("blue"), true);
    f.m_Skin.GetCategoryAppearances().AddAppearanceItems("Red", CAppearanceItemArray{FontRecord(2, 0, "red")});
    f.Add(Vevent("a", "A", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Make("GRID", 700, 600, false);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_DAYS, FontRecord(0));
    Lay();
    auto drawnBy = [&](const char* element)
    {
        RecordingFont* font = static_cast<RecordingFont*>(f.m_Skin.GetElement(element));
        font->m_Drawn.clear();
        DrawTexts();
        std::vector<wxString> texts;
        for (const RecordingFont::Drawn& drawn : font->m_Drawn)
            texts.push_back(drawn.m_Text);
        return texts;
    };
    auto stepsAfterAChange = [&](const char* uid)
    {
        f.Add(Vevent(uid, "Red", "DTSTART:20240306T100000\r\nDTEND:20240306T110000\r\nCATEGORIES:Red\r\n"));
        int steps = 0;
        while (!m_Calendar->GatherDataUntil(Clock::time_point::min()) && steps < 200)
            steps++;
        EXPECT_LT(steps, 200);
    };
    stepsAfterAChange("r1");
    EXPECT_EQ(drawnBy("red"), std::vector<wxString>{"6"});
    // Drawn again without a gather: worked out afresh, the same.
    EXPECT_EQ(drawnBy("red"), std::vector<wxString>{"6"});

    stepsAfterAChange("r2");
    f.m_Skin.GetCategoryAppearances().OverwriteAppearanceItems("Red", CAppearanceItemArray{FontRecord(2, 0, "blue")});
    // The window's layout, its items' settings unchanged.
    m_Calendar->Initialize(wxSize(1000, 1000));
    EXPECT_EQ(drawnBy("blue"), std::vector<wxString>{"6"});
    EXPECT_TRUE(drawnBy("red").empty());
}
} // namespace
