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
} // namespace
