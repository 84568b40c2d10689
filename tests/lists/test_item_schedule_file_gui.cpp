// Dragging a box of the schedule on a real calendar file: one occurrence of
// a series taken out on its own, as another program reads the file.
#include "../items/CalendarFileFixture.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ScheduleDrag : public CalendarFileFixture
{
protected:
    // The week from Monday 4 March: days 100 wide from x 30, the grid from
    // y 40, 30 pixels an hour.
    void MakeItem() override
    {
        m_Window.m_ScheduleDateOffset = 3;
        m_Schedule = std::make_unique<CItemSchedule>(&m_Skin, &m_Window);
        m_Schedule->Set("daycount", "7");
        CItemScheduleEvent* box = new CItemScheduleEvent(&m_Skin, &m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Schedule->SetItems(SCHEDULE_EVENT, CItemArray{box});
        LayOut(m_Schedule.get(), 0, 0, 730, 800);
    }
    void DropItem() override { m_Schedule.reset(); }

    std::unique_ptr<CItemSchedule> m_Schedule;
};

TEST_F(ScheduleDrag, AnOccurrenceDraggedToAnotherDayAndHourIsTakenOutOnItsOwn)
{
    Start(Vevent("w", "Weekly",
                 "DTSTART;TZID=Europe/Berlin:20240305T100000\r\nDTEND;TZID=Europe/Berlin:20240305T110000\r\n"
                 "RRULE:FREQ=WEEKLY;COUNT=3\r\nX-VANTORELLE-CALDAV-HREF:/dav/w.ics\r\nX-OTHER:kept\r\n"));
    // Tuesday's box by its top strip to Thursday 14:00.
    m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 160, 343));
    m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, 360, 463));
    EXPECT_EQ(m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, 360, 463)), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string text = ReadFile(m_Path);
    EXPECT_NE(text.find("EXDATE;TZID=Europe/Berlin:20240305T100000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20240307T140000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND;TZID=Europe/Berlin:20240307T150000"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "RRULE:FREQ=WEEKLY"), 1u) << text; // the series only
    EXPECT_EQ(Count(text, "X-VANTORELLE-CALDAV-HREF"), 1u) << text; // the series keeps it, the copy does not
    EXPECT_EQ(Count(text, "X-OTHER:kept"), 2u) << text;
    EXPECT_EQ(Count(text, "LAST-MODIFIED:20240301T070000Z"), 2u) << text;
    EXPECT_EQ(Python(), "2024-03-07 14:00 Weekly\n"
                        "2024-03-12 10:00 Weekly\n"
                        "2024-03-19 10:00 Weekly\n");
}

// The three kinds of series: dates alone, a rule with dates, a rule with an
// overridden occurrence. Dragging any kind of occurrence takes out exactly
// that one, as python3-dateutil expands the written file.
const char* const c_DatesAlone =
    "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nRDATE:20240306T140000,20240308T110000\r\n";
const char* const c_RuleAndDate = "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"
                                  "RRULE:FREQ=DAILY;COUNT=3\r\nRDATE:20240306T140000\r\n";
const char* const c_Overridden = "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n";
const char* const c_Override = "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:S\r\nRECURRENCE-ID:20240306T090000\r\n"
                               "DTSTART:20240306T150000\r\nDTEND:20240306T160000\r\nEND:VEVENT\r\n";
} // namespace

TEST_F(ScheduleDrag, EachKindOfOccurrenceIsTakenOutOnItsOwn)
{
    // Days 100 wide from x 30 (Monday 4 March), 30 pixels an hour from y 40:
    // a box is pressed 3 pixels below its top.
    auto at = [](int day, int hour) { return wxPoint(30 + (day - 4) * 100 + 30, 40 + hour * 30 + 3); };
    const struct
    {
        const char* name;
        const char* series;
        bool overridden;
        wxPoint from, to;
        size_t exdates; // written to the series
        const char* expected;
    } cases[] = {
        {"date alone", c_DatesAlone, false, at(6, 14), at(7, 16), 1,
         "2024-03-04 09:00 S\n2024-03-07 16:00 S\n2024-03-08 11:00 S\n"},
        {"start of dates", c_DatesAlone, false, at(4, 9), at(5, 12), 1,
         "2024-03-05 12:00 S\n2024-03-06 14:00 S\n2024-03-08 11:00 S\n"},
        // 6 March holds a rule's occurrence and a date: two boxes.
        {"date beside the rule", c_RuleAndDate, false, at(6, 14), at(8, 14), 1,
         "2024-03-04 09:00 S\n2024-03-05 09:00 S\n2024-03-06 09:00 S\n2024-03-08 14:00 S\n"},
        {"rule beside a date", c_RuleAndDate, false, at(6, 9), at(9, 10), 1,
         "2024-03-04 09:00 S\n2024-03-05 09:00 S\n2024-03-06 14:00 S\n2024-03-09 10:00 S\n"},
        {"occurrence of an overridden series", c_Overridden, true, at(5, 9), at(9, 10), 1,
         "2024-03-04 09:00 S\n2024-03-06 15:00 S\n2024-03-07 09:00 S\n2024-03-09 10:00 S\n"},
        {"the override", c_Overridden, true, at(6, 15), at(8, 15), 0,
         "2024-03-04 09:00 S\n2024-03-05 09:00 S\n2024-03-07 09:00 S\n2024-03-08 15:00 S\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(Vevent("s", "S", c.series) + (c.overridden ? c_Override : ""));
        m_Schedule->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, c.from.x, c.from.y));
        m_Schedule->OnMouseMove(Mouse(wxEVT_MOTION, c.to.x, c.to.y));
        EXPECT_EQ(m_Schedule->OnLeftUp(Mouse(wxEVT_LEFT_UP, c.to.x, c.to.y)), EVENT_REDRAW_ALL);
        ExpectWrittenSeries(c.exdates, c.expected);
    }
}
