// The month calendar's four layouts: where the cells are, which day a point
// hits, what the weekday and week-number cells say, and what a layout
// gathers from the store (and when it need not ask again).
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class CalendarLayout : public testing::Test
{
protected:
    CalendarLayout() : m_Zone("Europe/Berlin") {}

    CItemCalendar* Make(const wxString& layout, int width, int height)
    {
        m_Calendar.reset(new CItemCalendar(&f.m_Skin, &f.m_Window));
        m_Calendar->Set("layout", layout);
        m_Width = width;
        m_Height = height;
        return m_Calendar.get();
    }
    void Lay() { LayOut(m_Calendar.get(), 0, 0, m_Width, m_Height); }
    wxDateTime Hit(int x, int y) { return m_Calendar->HitTest(wxPoint(x, y)); }
    // The texts drawn in one pass, in drawing order.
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

TEST_F(CalendarLayout, GridCellsAndTheFirstUnderItsWeekday)
{
    f.ShowMonth(2024, 3); // 1 March 2024 is a Friday
    Make("GRID", 700, 600);
    Lay();
    EXPECT_EQ(m_Calendar->GetFirstDayRect(), wxRect(0, 0, 100, 100));
    EXPECT_TRUE(Hit(450, 50).IsSameDate(Date(2024, 3, 1)));
    EXPECT_TRUE(Hit(699, 199).IsSameDate(Date(2024, 3, 10)));
    EXPECT_FALSE(Hit(100, 500).IsValid()); // 2 April
    // Without an exdays appearance the days of other months are not shown,
    // but they still take their cells.
    EXPECT_FALSE(Hit(50, 50).IsValid());
    EXPECT_TRUE(Hit(50, 450).IsSameDate(Date(2024, 3, 25)));

    f.m_Config.m_FirstWeekday.Set(wxString(), wxString(), 0);
    EXPECT_TRUE(Hit(550, 50).IsSameDate(Date(2024, 3, 1)));

    // A weekday row and a week-number column 28 wide take their share.
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKDAYS, FontRecord());
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKNUMS, FontRecord());
    m_Calendar->Set("weeknums.width", "28");
    Lay();
    EXPECT_EQ(m_Calendar->GetFirstDayRect(), wxRect(28, 85, 96, 85));
    m_Calendar->Set("weekdays.height", "40");
    Lay();
    EXPECT_EQ(m_Calendar->GetFirstDayRect(), wxRect(28, 40, 96, 93));
}

TEST_F(CalendarLayout, FirstDrawnDate)
{
    struct Case
    {
        const char* m_Name;
        int m_FirstWeekday;
        int m_Pre;
        bool m_KeepToday;
        wxDateTime m_Today;
        wxDateTime m_Expected;
    };
    const Case cases[] = {
        {"Monday weeks", 1, 0, false, Date(2024, 1, 10), Date(2024, 2, 26)},
        {"Sunday weeks", 0, 0, false, Date(2024, 1, 10), Date(2024, 2, 25)},
        {"one week before", 1, 1, false, Date(2024, 1, 10), Date(2024, 2, 19)},
        // Today's week stands in day row 2, whatever month is shown.
        {"today kept in place", 1, 2, true, Date(2024, 5, 15, 9), Date(2024, 4, 29)},
        // Today before the first date: the weeks are truncated toward zero.
        {"today kept in place, earlier", 1, 1, true, Date(2024, 1, 10, 9), Date(2024, 1, 8)},
    };
    f.ShowMonth(2024, 3);
    Make("GRID", 700, 600);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        ScopedClock clock(c.m_Today);
        f.m_Config.m_FirstWeekday.Set(wxString(), wxString(), c.m_FirstWeekday);
        m_Calendar->Set("preshowcount", wxString::Format("%i", c.m_Pre));
        m_Calendar->Set("keeptodayinplace", c.m_KeepToday ? "1" : "0");
        EXPECT_TRUE(m_Calendar->GetFirstDrawnDate().IsSameDate(c.m_Expected))
            << m_Calendar->GetFirstDrawnDate().FormatISODate();
    }
}

TEST_F(CalendarLayout, GridExtraRowsShowNeighbouringWeeks)
{
    f.ShowMonth(2024, 3);
    Make("GRID", 700, 800);
    m_Calendar->Set("preshowcount", "1");
    m_Calendar->Set("postshowcount", "1");
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EXDAYS, FontRecord());
    Lay();
    EXPECT_EQ(m_Calendar->GetFirstDayRect(), wxRect(0, 0, 100, 100));
    EXPECT_TRUE(Hit(50, 50).IsSameDate(Date(2024, 2, 19)));
    EXPECT_TRUE(Hit(650, 750).IsSameDate(Date(2024, 4, 14)));
    // Only the days before the month are hidden.
    m_Calendar->Set("exdays.showpreexdays", "0");
    EXPECT_FALSE(Hit(50, 50).IsValid());
    EXPECT_TRUE(Hit(650, 750).IsValid());
}

TEST_F(CalendarLayout, WeekNumbers)
{
    struct Case
    {
        const char* m_Name;
        int m_Year;
        int m_Month;
        int m_FirstWeekday;
        bool m_PostDays;
        std::vector<wxString> m_Numbers;
    };
    const Case cases[] = {
        {"Monday weeks stop after the month", 2024, 3, 1, false, {"9", "10", "11", "12", "13"}},
        {"with the days after the month", 2024, 3, 1, true, {"9", "10", "11", "12", "13", "14"}},
        // The number of a Sunday-first row is that of the Monday after it.
        {"Sunday weeks", 2024, 9, 0, false, {"36", "37", "38", "39", "40"}},
        // 31 December 2012, a leap year's day 366, counts as 1 January.
        {"31 December of a leap year", 2012, 12, 1, false, {"48", "49", "50", "51", "52", "1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        f.ShowMonth(c.m_Year, c.m_Month);
        f.m_Config.m_FirstWeekday.Set(wxString(), wxString(), c.m_FirstWeekday);
        Make("GRID", 800, 600);
        m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKNUMS, FontRecord());
        if (c.m_PostDays)
            m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_EXDAYS, FontRecord(0, 0, "none"));
        Lay();
        std::vector<wxString> numbers;
        for (const RecordingFont::Drawn& drawn : DrawTexts())
            if (drawn.m_Rect.x == 0)
                numbers.push_back(drawn.m_Text);
        EXPECT_EQ(numbers, c.m_Numbers);
    }
}

TEST_F(CalendarLayout, WeekdayNamesStartAtTheFirstWeekday)
{
    f.ShowMonth(2024, 3);
    f.m_Config.m_FirstWeekday.Set(wxString(), wxString(), 0);
    Make("GRID", 700, 700);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKDAYS, FontRecord());
    m_Calendar->Set("weekdays.abbreviate", "2");
    Lay();
    std::vector<wxString> names;
    for (const RecordingFont::Drawn& drawn : DrawTexts())
        if (drawn.m_Rect.y == 0)
            names.push_back(drawn.m_Text);
    EXPECT_EQ(names, (std::vector<wxString>{"S", "M", "T", "W", "T", "F", "S"}));
}

TEST_F(CalendarLayout, LineAndFreeLayoutsHitAndGather)
{
    f.ShowMonth(2024, 4); // 30 days
    f.Add(Vevent("a", "April 30", "DTSTART:20240430T100000\r\nDTEND:20240430T110000\r\n"));

    Make("HORIZONTAL", 310, 40);
    Lay();
    EXPECT_TRUE(Hit(5, 20).IsSameDate(Date(2024, 4, 1)));
    EXPECT_TRUE(Hit(295, 39).IsSameDate(Date(2024, 4, 30)));
    EXPECT_FALSE(Hit(305, 20).IsValid()); // the 31st cell stays empty
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 4, 30)).size(), 1u);

    Make("VERTICAL", 100, 310);
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKDAYS, FontRecord());
    Lay();
    EXPECT_FALSE(Hit(25, 5).IsValid()); // the weekday names take half the width
    EXPECT_TRUE(Hit(75, 5).IsSameDate(Date(2024, 4, 1)));
    EXPECT_TRUE(Hit(75, 295).IsSameDate(Date(2024, 4, 30)));
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 4, 30)).size(), 1u);

    Make("FREE", 300, 300);
    m_Calendar->Set("coords", "10,10,40,10");
    Lay();
    EXPECT_FALSE(Hit(15, 15).IsValid()); // no days appearance and no size: cells of 0 x 0
    m_Calendar->Set("days.w", "20");
    m_Calendar->Set("days.h", "20");
    Lay();
    EXPECT_TRUE(Hit(15, 15).IsSameDate(Date(2024, 4, 1)));
    EXPECT_TRUE(Hit(45, 15).IsSameDate(Date(2024, 4, 2)));
    EXPECT_TRUE(Hit(5, 5).IsSameDate(Date(2024, 4, 3))); // day 3 has no coordinates: (0, 0)
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 4, 30)).size(), 1u);
}

TEST_F(CalendarLayout, ExcludedCalendarsAreNotGathered)
{
    f.ShowMonth(2024, 3);
    f.Add(Vevent("home", "Home", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"), {f.m_Home});
    f.Add(Vevent("work", "Work", "DTSTART:20240305T120000\r\nDTEND:20240305T130000\r\n"), {f.m_Work});
    Make("GRID", 700, 600);
    f.m_Config.m_ExcludedCalendars.Set("Test", "Calendar", "Work");
    Lay();
    const CComponentArray day = m_Calendar->GetComponentsForDay(Date(2024, 3, 5));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_STREQ(icalcomponent_get_uid(day[0]->m_Component), "home");
}

TEST_F(CalendarLayout, ARepaintWithNothingChangedAsksTheStoreNothing)
{
    f.ShowMonth(2024, 3);
    f.Add(Vevent("one", "One", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Make("GRID", 700, 600);
    Lay();
    const long long first = m_Calendar->GetStoreQueryCount();
    EXPECT_EQ(first, 31);
    Lay();
    DrawTexts();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), first);

    // A new item changes the store's generation: the next layout gathers.
    f.Add(Vevent("two", "Two", "DTSTART:20240305T120000\r\nDTEND:20240305T130000\r\n"));
    Lay();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 2 * first);
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 3, 5)).size(), 2u);

    // So does another month, and a changed window setting.
    f.ShowMonth(2024, 4);
    Lay();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 2 * first + 30);
    f.m_Config.m_ExcludedCalendars.Set("Test", "Calendar", "Work");
    Lay();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 2 * first + 60);
}

// The settings that decide which tasks the day queries find are changed
// from the windows' menus, with a redraw after: the next layout gathers.
TEST_F(CalendarLayout, TheTaskSettingsOfTheDayQueriesMakeTheLayoutGatherAgain)
{
    f.ShowMonth(2024, 3);
    f.m_Config.m_ShowTasksInCalendar.Set(wxString(), wxString(), true);
    f.Add("BEGIN:VTODO\r\nUID:done\r\nSUMMARY:Done\r\nDTSTART:20240305T100000\r\nDUE:20240305T110000\r\n"
          "STATUS:COMPLETED\r\nEND:VTODO\r\n");
    f.Add("BEGIN:VTODO\r\nUID:off\r\nSUMMARY:Off\r\nDTSTART:20240306T100000\r\nDUE:20240306T110000\r\n"
          "STATUS:CANCELLED\r\nEND:VTODO\r\n");
    Make("GRID", 700, 600);
    Lay();
    ASSERT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 3, 5)).size(), 1u);
    ASSERT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 3, 6)).size(), 1u);
    f.m_Config.m_TodoListHideCompleted.Set(wxString(), wxString(), true);
    Lay();
    EXPECT_TRUE(m_Calendar->GetComponentsForDay(Date(2024, 3, 5)).empty());
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 3, 6)).size(), 1u);
    f.m_Config.m_TodoListHideCanceled.Set(wxString(), wxString(), true);
    Lay();
    EXPECT_TRUE(m_Calendar->GetComponentsForDay(Date(2024, 3, 6)).empty());
    f.m_Config.m_TodoListHideCompleted.Set(wxString(), wxString(), false);
    f.m_Config.m_TodoListHideCanceled.Set(wxString(), wxString(), false);
    f.m_Config.m_ShowTasksInCalendar.Set(wxString(), wxString(), false);
    Lay();
    EXPECT_TRUE(m_Calendar->GetComponentsForDay(Date(2024, 3, 5)).empty());
}

// Read ahead of a redraw (GatherData), the days are not asked for again by
// the layout and drawing that follow. The calendar tells the store its
// first day, so that a series that arrives later is expanded for it.
TEST_F(CalendarLayout, DaysReadAheadOfTheRedrawAreNotAskedForAgain)
{
    f.ShowMonth(2024, 3);
    f.Add(Vevent("one", "One", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Make("GRID", 700, 600);
    // Not laid out yet: nothing to read ahead.
    m_Calendar->GatherData();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 0);
    Lay();
    const long long first = m_Calendar->GetStoreQueryCount();
    ASSERT_GT(first, 0);

    f.Add(
        Vevent("daily", "Daily", "DTSTART:20240301T080000\r\nDTEND:20240301T083000\r\nRRULE:FREQ=DAILY\r\n"));
    EXPECT_TRUE(f.m_Store.m_Components.find("daily")->second->m_Times.m_HasRange);
    m_Calendar->GatherData();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 2 * first);
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Date(2024, 3, 5)).size(), 2u);
    m_Calendar->GatherData();
    Lay();
    DrawTexts();
    EXPECT_EQ(m_Calendar->GetStoreQueryCount(), 2 * first);
}

TEST_F(CalendarLayout, DroppedItemsAreNeverUsedFromTheCache)
{
    f.ShowMonth(2024, 3);
    f.Add(Vevent("one", "One", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    f.Add(Vevent("two", "Two", "DTSTART:20240305T120000\r\nDTEND:20240305T130000\r\n"));
    Make("GRID", 700, 600);
    Lay();
    wxArrayString gone;
    gone.Add("one");
    f.m_Store.DeleteComponents(gone);
    // No new layout: drawing and the menu notice the store's change.
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_DAYS, FontRecord());
    DrawTexts();
    const CComponentArray day = m_Calendar->GetComponentsForDay(Date(2024, 3, 5));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_STREQ(icalcomponent_get_uid(day[0]->m_Component), "two");
}
TEST_F(CalendarLayout, WeekNumbersInsideTheCellsOfALine)
{
    f.ShowMonth(2024, 1); // 1 January 2024 is a Monday
    Make("HORIZONTAL", 310, 40);
    AppearanceItem* numbers = FontRecord();
    numbers->offset = Ints({0, 20});
    m_Calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKNUMS, numbers);
    m_Calendar->Set("weeknums.firstdayonly", "1");
    Lay();
    auto drawnNumbers = [this]()
    {
        std::vector<wxString> texts;
        for (const RecordingFont::Drawn& drawn : DrawTexts())
            texts.push_back(drawn.m_Text + "@" + wxString::Format("%i,%i", drawn.m_Rect.x, drawn.m_Rect.y));
        return texts;
    };
    // On the first weekday only, moved inside the cell by the record's offset.
    EXPECT_EQ(drawnNumbers(), (std::vector<wxString>{"1@0,20", "2@70,20", "3@140,20", "4@210,20", "5@280,20"}));
    m_Calendar->SetIgnoreFirstDay(true);
    EXPECT_EQ(drawnNumbers(), (std::vector<wxString>{"2@70,20", "3@140,20", "4@210,20", "5@280,20"}));
}

TEST_F(CalendarLayout, TooltipsForDaysOrForBoxes)
{
    f.ShowMonth(2024, 3);
    f.m_Services.m_HasTooltipWindow = true;
    f.Add(Vevent("a", "A", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    f.Add(Vevent("b", "B", "DTSTART;VALUE=DATE:20240306\r\nDTEND;VALUE=DATE:20240308\r\n"));
    Make("GRID", 700, 600);
    Lay();
    m_Calendar->AddTooltips();
    // A record for each day with something to show.
    ASSERT_EQ(m_Calendar->GetTooltips().size(), 3u);
    EXPECT_EQ(m_Calendar->GetTooltips()[0]->m_Rect, wxRect(100, 100, 100, 100));
    m_Calendar->ClearTooltips();

    CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
    for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
        box->SetCoordinate(index, "0", "0");
    box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
    Lay();
    m_Calendar->AddTooltips();
    // With event boxes: one record a box, none for the days.
    ASSERT_EQ(m_Calendar->GetTooltips().size(), 2u);
    EXPECT_EQ(m_Calendar->GetTooltips()[1]->m_Rect, wxRect(200, 100, 200, 100));
}

// A day's tooltip has an entry for every occurrence of the day, also where
// a series has several on it; the cell itself shows the series once.
TEST_F(CalendarLayout, DayTooltipsListEveryOccurrence)
{
    f.ShowMonth(2024, 3);
    f.m_Services.m_HasTooltipWindow = true;
    f.Add(Vevent("twice", "Twice", "DTSTART:20240305T090000\r\nDTEND:20240305T093000\r\n"
                                   "RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=2\r\n"));
    f.Add(Vevent("dated", "Dated", "DTSTART:20240301T120000\r\nDTEND:20240301T130000\r\n"
                                   "RDATE:20240305T120000\r\n"));
    for (const char* layout : {"GRID", "FREE"})
    {
        SCOPED_TRACE(layout);
        Make(layout, 700, 600);
        Lay();
        m_Calendar->AddTooltips();
        std::vector<wxString> fifth;
        for (const TooltipClient* record : m_Calendar->GetTooltips())
            if (record->m_Texts.size() > 1)
                for (const TooltipText* text : record->m_Texts)
                    fifth.push_back(text->m_Text);
        EXPECT_EQ(fifth, (std::vector<wxString>{"Twice", "Dated", "Twice"}));
        m_Calendar->ClearTooltips();
    }
}
} // namespace
