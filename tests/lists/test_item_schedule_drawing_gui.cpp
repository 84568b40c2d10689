// A week schedule drawn as a window shows it: header cells, grid cells,
// boxes on top of the cells in their day and hours, the current-time line
// on top of the boxes. The picture is written to VT_SCHEDULE_PICTURE when
// that is set, to be looked at.
#include "../items/CalendarItemSupport.h"
#include "ScheduleDressing.h"
#include "Clock.h"
#include "ElementFont.h"
#include "ElementSolid.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "ItemTime.h"

#include <wx/image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <memory>

namespace
{
// The colour at a point, within the rounding of blending an opaque colour.
testing::AssertionResult Near(const wxImage& image, int x, int y, const wxColour& expected)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    if (std::abs(r - expected.Red()) <= 2 && std::abs(g - expected.Green()) <= 2 && std::abs(b - expected.Blue()) <= 2)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << x << "," << y << ") is " << r << "," << g << "," << b;
}

TEST(ScheduleDrawing, BoxesLieOnTheirCellsAndTheTimeLineOnTop)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(Date(2024, 3, 13, 10, 15)); // a Wednesday
    CalendarItemFixture f;
    f.m_Services.m_Store = &f.m_Store;
    f.m_Config.m_FirstWeekday.Set("Test", "Calendar", 1);
    f.m_Config.m_ScheduleStartHour.Set("Test", "Calendar", 7);
    f.m_Config.m_ScheduleEndHour.Set("Test", "Calendar", 19);
    f.m_Config.m_ScheduleShowStartTime.Set("Test", "Calendar", true);
    AddScheduleElements(f, "70,110,200,255");
    f.Add(Vevent("a", "Standup", "DTSTART:20240311T090000\r\nDTEND:20240311T093000\r\n"));
    f.Add(Vevent("b", "Planning", "DTSTART:20240313T090000\r\nDTEND:20240313T113000\r\n"));
    f.Add(Vevent("c", "Review", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
    f.Add(Vevent("d", "Lunch", "DTSTART:20240315T120000\r\nDTEND:20240315T130000\r\n"));
    f.Add(Vevent("e", "Conference", "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240314\r\n"));

    CItemSchedule schedule(&f.m_Skin, &f.m_Window);
    DressWeek(schedule, f);
    schedule.Set("todayposition", "0");
    schedule.Set("autoscroll", "0");
    // Days of 100 pixels from x 40; headers 20, the strip 20, then 12
    // hours of 30 pixels from 07:00.
    LayOut(&schedule, 0, 0, 740, 400);

    wxBitmap canvas(740, 400, 32);
    {
        wxImage white(740, 400);
        white.SetRGB(wxRect(0, 0, 740, 400), 255, 255, 255);
        canvas = wxBitmap(white, 32);
    }
    schedule.Draw(canvas);
    const wxImage image = canvas.ConvertToImage();
    if (const char* path = std::getenv("VT_SCHEDULE_PICTURE"))
        image.SaveFile(path, wxBITMAP_TYPE_PNG);

    const int gridTop = 40;
    const auto y = [&](int hour, int minute) { return gridTop + (hour - 7) * 30 + minute / 2; };
    // Monday's standup in the first column, the week from Monday.
    EXPECT_TRUE(Near(image, 60, y(9, 10), wxColour(70, 110, 200)));
    // Wednesday (today) holds two columns; the current-time line at 10:15
    // lies over the boxes.
    EXPECT_TRUE(Near(image, 260, y(9, 30), wxColour(70, 110, 200)));
    EXPECT_TRUE(Near(image, 245, y(10, 15), wxColour(220, 30, 30)));
    // Today's cells and a normal day's even row.
    EXPECT_TRUE(Near(image, 290, y(15, 10), wxColour(255, 245, 220)));
    EXPECT_TRUE(Near(image, 520, y(15, 10), wxColour(235, 235, 235)));
    // Friday's lunch; the headers, today's in its own colour.
    EXPECT_TRUE(Near(image, 530, y(12, 50), wxColour(70, 110, 200)));
    EXPECT_TRUE(Near(image, 241, 1, wxColour(90, 70, 40)));
    EXPECT_TRUE(Near(image, 41, 1, wxColour(60, 60, 70)));
    // The conference over Tuesday and Wednesday in the all-day strip.
    EXPECT_TRUE(Near(image, 225, 36, wxColour(70, 110, 200)));
    EXPECT_TRUE(Near(image, 335, 30, wxColour(70, 110, 200)));
    EXPECT_FALSE(Near(image, 345, 30, wxColour(70, 110, 200)));
}
} // namespace
