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
#include <string>
#include <cstring>
#include <functional>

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

// A box drawn over an area: most of the area has the box's colour. The
// box's text, whose size depends on the machine's fonts, takes some of it,
// never most of it; an area without the box has none of its colour.
testing::AssertionResult Covered(const wxImage& image, const wxRect& area, const wxColour& expected)
{
    int hits = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            hits += std::abs(image.GetRed(x, y) - expected.Red()) <= 2 &&
                    std::abs(image.GetGreen(x, y) - expected.Green()) <= 2 &&
                    std::abs(image.GetBlue(x, y) - expected.Blue()) <= 2;
    const int all = area.width * area.height;
    if (hits * 2 > all)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << hits << " of " << all << " pixels of (" << area.x << "," << area.y << ","
                                       << area.width << "," << area.height << ") have the colour";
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
    const wxColour box(70, 110, 200);
    EXPECT_TRUE(Covered(image, wxRect(45, y(9, 0) + 2, 90, 11), box));
    // Wednesday (today) holds two columns; the current-time line at 10:15
    // lies over the boxes.
    EXPECT_TRUE(Covered(image, wxRect(244, y(9, 0) + 3, 42, 30), box));
    EXPECT_TRUE(Near(image, 245, y(10, 15), wxColour(220, 30, 30)));
    // Today's cells and a normal day's even row.
    EXPECT_TRUE(Near(image, 290, y(15, 10), wxColour(255, 245, 220)));
    EXPECT_TRUE(Near(image, 520, y(15, 10), wxColour(235, 235, 235)));
    // Friday's lunch; the headers, today's in its own colour.
    EXPECT_TRUE(Covered(image, wxRect(445, y(12, 0) + 3, 90, 24), box));
    EXPECT_TRUE(Near(image, 241, 1, wxColour(90, 70, 40)));
    EXPECT_TRUE(Near(image, 41, 1, wxColour(60, 60, 70)));
    // The conference over Tuesday and Wednesday in the all-day strip.
    EXPECT_TRUE(Covered(image, wxRect(145, 23, 190, 14), box));
    EXPECT_FALSE(Covered(image, wxRect(345, 23, 90, 14), box));
}

// ---- a repaint that puts the last picture in place ----

// The week of the drawing above, with hours from 7 to 19 and autoscroll.
std::unique_ptr<CItemSchedule> MakeWeek(CalendarItemFixture& f)
{
    auto schedule = std::make_unique<CItemSchedule>(&f.m_Skin, &f.m_Window);
    schedule->Set("daycount", "7");
    schedule->Set("todayposition", "0");
    schedule->Set("timearea.w", "40");
    schedule->Set("eventarea.textmargins", "3,2,3,2");
    schedule->GetEventAppearances().AddAppearanceItem(0, FontRecord(0, 0, "text"));
    schedule->SetItems(SCHEDULE_WEEKDAY_NORMAL, CItemArray{Filling<CItemImage>(f, "header"), Clock(f, "%a %d")});
    schedule->SetItems(SCHEDULE_WEEKDAY_TODAY, CItemArray{Filling<CItemImage>(f, "today"), Clock(f, "%a %d")});
    schedule->SetItems(SCHEDULE_TIME_NORMAL, CItemArray{Filling<CItemImage>(f, "label"), Clock(f, "%H:%M")});
    schedule->SetItems(SCHEDULE_GRID_EVEN, CItemArray{Filling<CItemImage>(f, "even")});
    schedule->SetItems(SCHEDULE_GRID_ODD, CItemArray{Filling<CItemImage>(f, "odd")});
    schedule->SetItems(SCHEDULE_ALLDAY_NORMAL, CItemArray{Filling<CItemImage>(f, "odd")});
    schedule->SetItems(SCHEDULE_CURRENT_TIME, CItemArray{Filling<CItemImage>(f, "line")});
    schedule->SetItems(SCHEDULE_EVENT, CItemArray{Filling<CItemScheduleEvent>(f, "box")});
    LayOut(schedule.get(), 0, 0, 740, 400);
    return schedule;
}

// A window's canvas: one opaque colour.
wxBitmap Canvas(unsigned char red, unsigned char green, unsigned char blue)
{
    wxImage image(740, 400);
    image.SetRGB(wxRect(0, 0, 740, 400), red, green, blue);
    image.InitAlpha();
    return wxBitmap(image, 32);
}

// What the window does: lay out again, draw onto a fresh canvas.
wxImage Repaint(CItemSchedule& schedule, const wxBitmap& background)
{
    wxBitmap canvas = background.GetSubBitmap(wxRect(0, 0, 740, 400));
    schedule.Initialize(wxSize(1000, 1000));
    schedule.Draw(canvas);
    return canvas.ConvertToImage();
}

bool SamePicture(const wxImage& a, const wxImage& b)
{
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    return a.GetSize() == b.GetSize() && memcmp(a.GetData(), b.GetData(), pixels * 3) == 0 &&
           a.HasAlpha() == b.HasAlpha() && (!a.HasAlpha() || memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0);
}

// A repaint with nothing changed puts the last draw's picture in place; a
// change of what the schedule shows, of the canvas, of the skin's look or
// of the clock's minute makes it draw, and the picture is always the one a
// schedule drawing afresh makes.
TEST(ScheduleDrawing, ARepaintReusesThePictureOnlyWhileNothingChanged)
{
    enum eAfter
    {
        REUSED,      // the last picture is put in place
        DRAWN,       // drawn again, and the picture changed
        DRAWN_OWN,   // drawn again after a change of this schedule's own state
    };
    struct Case
    {
        const char* m_Name;
        std::function<void(CalendarItemFixture&, CItemSchedule&, wxBitmap&)> m_Change;
        eAfter m_After;
    };
    const Case cases[] = {
        {"nothing", [](CalendarItemFixture&, CItemSchedule&, wxBitmap&) {}, REUSED},
        {"seconds later", [](CalendarItemFixture&, CItemSchedule&, wxBitmap&)
         { CClock::SetNow(wxDateTime(Date(2024, 3, 13, 10, 15)).SetSecond(40)); }, REUSED},
        {"the next minute", [](CalendarItemFixture&, CItemSchedule&, wxBitmap&)
         { CClock::SetNow(Date(2024, 3, 13, 10, 16)); }, DRAWN},
        {"another canvas", [](CalendarItemFixture&, CItemSchedule&, wxBitmap& canvas) { canvas = Canvas(0, 0, 40); },
         DRAWN},
        {"a colour of the skin", [](CalendarItemFixture& f, CItemSchedule&, wxBitmap&)
         { f.m_Skin.Set("box", "color", "200,60,60,255"); }, DRAWN},
        {"the store", [](CalendarItemFixture& f, CItemSchedule&, wxBitmap&)
         { f.Add(Vevent("n", "New", "DTSTART:20240314T100000\r\nDTEND:20240314T110000\r\n")); }, DRAWN},
        {"the pointer", [](CalendarItemFixture&, CItemSchedule& s, wxBitmap&)
         { s.OnMouseMove(Mouse(wxEVT_MOTION, 260, 150)); }, DRAWN_OWN},
        {"the wheel", [](CalendarItemFixture&, CItemSchedule& s, wxBitmap&)
         { s.OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 300, 200, -120)); }, DRAWN_OWN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        ScopedTimeZone zone("Europe/Berlin");
        ScopedClock clock(Date(2024, 3, 13, 10, 15));
        CalendarItemFixture f;
        f.m_Config.m_FirstWeekday.Set("Test", "Calendar", 1);
        f.m_Config.m_ScheduleStartHour.Set("Test", "Calendar", 7);
        f.m_Config.m_ScheduleEndHour.Set("Test", "Calendar", 19);
        AddScheduleElements(f, "70,110,200,200");
        f.Add(Vevent("b", "Planning", "DTSTART:20240313T090000\r\nDTEND:20240313T113000\r\n"));
        f.Add(Vevent("c", "Review", "DTSTART:20240313T100000\r\nDTEND:20240313T110000\r\n"));
        f.Add(Vevent("e", "Conference", "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240314\r\n"));

        std::unique_ptr<CItemSchedule> schedule = MakeWeek(f);
        wxBitmap canvas = Canvas(255, 255, 255);
        Repaint(*schedule, canvas);
        const wxImage unchanged = Repaint(*schedule, canvas);
        ASSERT_EQ(schedule->GetReusedDraws(), 1);

        c.m_Change(f, *schedule, canvas);
        const wxImage after = Repaint(*schedule, canvas);
        EXPECT_EQ(schedule->GetReusedDraws(), c.m_After == REUSED ? 2 : 1);
        if (c.m_After == REUSED)
            EXPECT_TRUE(SamePicture(after, unchanged));
        if (c.m_After == DRAWN)
            EXPECT_FALSE(SamePicture(after, unchanged));
        // A schedule that never drew before draws what the changed state
        // shows.
        if (c.m_After != DRAWN_OWN)
        {
            std::unique_ptr<CItemSchedule> fresh = MakeWeek(f);
            EXPECT_TRUE(SamePicture(Repaint(*fresh, canvas), after));
        }
    }
}

// Items whose picture depends on more than their state (a clock that shows
// the current time) leave the schedule drawing every time.
TEST(ScheduleDrawing, ALiveClockIsDrawnEveryTime)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(Date(2024, 3, 13, 10, 15));
    CalendarItemFixture f;
    AddScheduleElements(f, "70,110,200,200");
    std::unique_ptr<CItemSchedule> schedule = MakeWeek(f);
    schedule->SetItems(SCHEDULE_ALLDAY_TITLE, CItemArray{Clock(f, "%H:%M:%S")});
    wxBitmap canvas = Canvas(255, 255, 255);
    Repaint(*schedule, canvas);
    Repaint(*schedule, canvas);
    EXPECT_EQ(schedule->GetReusedDraws(), 0);
}
} // namespace
