// What a drop of a series' occurrence writes, for every kind of start a
// series can have, and a drop that the calendar refuses.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Each test adds events to the fixture's store, lays out a 700 x 600 month grid for March 2024 and
// plays a press, a move and a release on it. The result is read from three places: the value
// returned by the release, the item texts recorded by the home calendar, and the store's answers
// for single days. Events go in before Lay() and the mouse calls come after it, because the points
// only mean something on a laid-out grid.
class CalendarDrop : public testing::Test
{
protected:
    // The zone is set before the clock, as members are built in declaration order. 08:00 in Berlin
    // on 1 March is 07:00 UTC, the LAST-MODIFIED time expected below.
    CalendarDrop() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 1, 8)) { f.ShowMonth(2024, 3); }

    void Lay()
    {
        m_Calendar = std::make_unique<CItemCalendar>(&f.m_Skin, &f.m_Window);
        CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        // Seven columns and six rows give cells of 100 x 100, on which the mouse points in these
        // tests depend.
        LayOut(m_Calendar.get(), 0, 0, 700, 600);
    }
    // The box of 12 March dropped on 14 March.
    eEventResult DragTwelfthToFourteenth()
    {
        // The row of 11 March starts at y 200 and Tuesday's column at x 100, so the press hits 12
        // March; x 350 in the same row is Thursday the 14th.
        m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 205));
        m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 350, 250));
        return m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 250));
    }
    // The written item whose text holds the part (and not the other).
    std::string Written(const std::string& part, const std::string& without = "\x01")
    {
        // The first match wins. The default for the excluded part is a character the texts do not
        // hold; an empty string would be found in every text and rule them all out.
        for (const std::string& text : f.m_Home->m_Written)
            if (text.find(part) != std::string::npos && text.find(without) == std::string::npos)
                return text;
        return std::string();
    }

    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
    // Declared last and so destroyed first, while the skin and window it points to still exist.
    std::unique_ptr<CItemCalendar> m_Calendar;
};

TEST_F(CalendarDrop, TheExceptionDateHasTheStartsKindAndZone)
{
    struct Case
    {
        const char* m_Name;
        std::string m_Times;
        std::string m_Exdate;
        std::string m_Start;
        std::string m_End;
    };
    // The three timed starts are all 10:00 in Berlin, written in different ways. An all-day DTEND
    // is exclusive, so one day on the 14th ends on the 15th.
    const Case cases[] = {
        {"floating", "DTSTART:20240305T100000\r\nDURATION:PT1H\r\n", "EXDATE:20240312T100000",
         "DTSTART:20240314T100000", "DTEND:20240314T110000"},
        {"UTC", "DTSTART:20240305T090000Z\r\nDTEND:20240305T100000Z\r\n", "EXDATE:20240312T090000Z",
         "DTSTART:20240314T090000Z", "DTEND:20240314T100000Z"},
        {"zoned", "DTSTART;TZID=Europe/London:20240305T090000\r\nDTEND;TZID=Europe/London:20240305T100000\r\n",
         "EXDATE;TZID=Europe/London:20240312T090000", "DTSTART;TZID=Europe/London:20240314T090000",
         "DTEND;TZID=Europe/London:20240314T100000"},
        {"all-day", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n", "EXDATE;VALUE=DATE:20240312",
         "DTSTART;VALUE=DATE:20240314", "DTEND;VALUE=DATE:20240315"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        f.m_Store.Clear(wxString(), false);
        // Texts left from the previous case would be found first by Written().
        f.m_Home->m_Written.clear();
        f.Add(Vevent("s", "Series", c.m_Times + "RRULE:FREQ=WEEKLY;COUNT=4\r\n"));
        Lay();
        f.m_Services.m_HasTooltipWindow = true;
        m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 205));
        // Tooltips keep quiet while a box is dragged.
        EXPECT_EQ(f.m_Services.m_TooltipLevel, -1);
        m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 350, 250));
        EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 250)), EVENT_REDRAW_ALL);
        EXPECT_EQ(f.m_Services.m_TooltipLevel, 0);
        f.m_Services.m_HasTooltipWindow = false;
        const std::string series = Written("UID:s\r\n");
        // The line end in the search keeps a floating time from matching the same digits followed
        // by Z.
        EXPECT_NE(series.find(c.m_Exdate + "\r\n"), std::string::npos) << series;
        EXPECT_NE(series.find("LAST-MODIFIED:20240301T070000Z"), std::string::npos) << series;
        // Series and moved occurrence share the summary, so the copy is the text without the
        // series' UID.
        const std::string copy = Written("SUMMARY:Series\r\n", "UID:s\r\n");
        ASSERT_FALSE(copy.empty());
        EXPECT_NE(copy.find(c.m_Start + "\r\n"), std::string::npos) << copy;
        // DTEND takes the place of a DURATION.
        EXPECT_NE(copy.find(c.m_End + "\r\n"), std::string::npos) << copy;
        EXPECT_EQ(copy.find("DURATION"), std::string::npos) << copy;
        EXPECT_EQ(copy.find("RRULE"), std::string::npos) << copy;
        // The store shows the occurrence moved.
        EXPECT_TRUE(f.m_Store.GetComponent(wxString("s")) != nullptr);
        CComponentArray twelfth, fourteenth;
        f.m_Store.GetComponent(twelfth, Date(2024, 3, 12, 12), CCalendarManager::QUERY_EVENTS, nullptr);
        f.m_Store.GetComponent(fourteenth, Date(2024, 3, 14, 12), CCalendarManager::QUERY_EVENTS, nullptr);
        EXPECT_TRUE(twelfth.empty());
        EXPECT_EQ(fourteenth.size(), 1u);
    }
}

TEST_F(CalendarDrop, ARefusedWriteLeavesTheItemWhereItWas)
{
    f.Add(Vevent("s", "Series", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY\r\n"));
    f.m_Home->m_WriteResult = false;
    Lay();
    // A refused drop returns EVENT_REDRAW, a successful one EVENT_REDRAW_ALL.
    EXPECT_EQ(DragTwelfthToFourteenth(), EVENT_REDRAW);
    ASSERT_EQ(f.m_Core.m_Messages.size(), 1u);
    EXPECT_TRUE(f.m_Core.m_Messages[0].m_Message.Contains("Unable to move the item."));
    CComponentArray twelfth, fourteenth;
    f.m_Store.GetComponent(twelfth, Date(2024, 3, 12, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    f.m_Store.GetComponent(fourteenth, Date(2024, 3, 14, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    EXPECT_EQ(twelfth.size(), 1u);
    EXPECT_TRUE(fourteenth.empty());
    // Only the series remains: no copy of the occurrence stays behind in the store.
    EXPECT_EQ(f.m_Store.m_Components.size(), 1u);
}

TEST_F(CalendarDrop, AMultiDayEventStartsOnTheDropDayWhicheverDayWasGrabbed)
{
    f.Add(Vevent("m", "Trip", "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240308\r\n"));
    Lay();
    // Grabbed on its third day (7 March), dropped one cell to the right.
    m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 350, 105));
    m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 450, 150));
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 450, 150)), EVENT_REDRAW_ALL);
    const std::string written = Written("UID:m\r\n");
    // The start becomes the drop day, 8 March, rather than moving by the one cell dragged, which
    // would give the 6th. The length of three days is kept, so the exclusive end is the 11th.
    EXPECT_NE(written.find("DTSTART;VALUE=DATE:20240308\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("DTEND;VALUE=DATE:20240311\r\n"), std::string::npos) << written;
}
} // namespace
