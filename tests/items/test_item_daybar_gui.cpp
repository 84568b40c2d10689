// The day bar: its time axis, the bars of the day's events, the hour
// labels, the box of the time up to now, and double clicks.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ItemDayBar.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Tests the day bar against a fixed moment, 5 March 2024 12:30 Berlin time, so that pixel
// positions can be worked out by hand. A test puts events into the fixture's store and then calls
// Lay, which sets the axis hours, builds a new bar and lays it out. Bars then gives the resulting
// rectangles, while drawing and double clicks are checked through the recording font, the bitmap
// and the recorded editor calls. Events added after Lay need another Lay in these tests before
// their positions are used.
class DayBar : public testing::Test
{
protected:
    DayBar() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 5, 12, 30)) {}

    // A bar over (x, 0) with the width, the axis from first to last hour.
    void Lay(int first, int last, int width = 600, const wxString& layout = "HORIZONTAL", int x = 0)
    {
        f.m_Config.m_ScheduleStartHour.Set(wxString(), wxString(), first);
        f.m_Config.m_ScheduleEndHour.Set(wxString(), wxString(), last);
        // Each call replaces the bar, so properties and appearance records set on the former one
        // are gone afterwards.
        m_Bar = std::make_unique<CItemDayBar>(&f.m_Skin, &f.m_Window);
        m_Bar->Set("layout", layout);
        m_Bar->GetAppearances().AddAppearanceItem(CItemDayBar::DAYBAR_TIMEAREA, FontRecord());
        // For a vertical bar the same two arguments run along y: width becomes the height and x
        // the top.
        if (layout == "HORIZONTAL")
            LayOut(m_Bar.get(), x, 0, width, 20);
        else
            LayOut(m_Bar.get(), 0, x, 20, width);
    }
    std::vector<wxRect> Bars() const
    {
        std::vector<wxRect> rects;
        // The rectangles are copied out, so the result stays usable after the next Lay destroys
        // the bar.
        for (const BarPosition* bar : m_Bar->GetBars())
            rects.push_back(bar->GetRect());
        std::sort(rects.begin(), rects.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x || a.y < b.y; });
        return rects;
    }

    // Members are built in this order, so the zone is already in force when the constructor makes
    // the clock's date.
    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
    // Declared after the fixture it points into, so it is destroyed first, while the skin and
    // window still exist.
    std::unique_ptr<CItemDayBar> m_Bar;
};

TEST_F(DayBar, BarsOnTheAxis)
{
    struct Case
    {
        const char* m_Name;
        int m_First;
        int m_Last;
        std::string m_Times;
        std::vector<wxRect> m_Bars;
    };
    // From 8 to 18 on 600 pixels an hour is 60 wide: 10:00 starts at 2 * 60 = 120 and an hour and
    // a half is 90. From 0 to 24 an hour is 25 wide, so 22:00 is at 550. Five minutes would be 2
    // pixels, but the ten-minute minimum gives 4. An event that only touches an end of the axis
    // gets no bar.
    const Case cases[] = {
        {"8 to 18", 8, 18, "DTSTART:20240305T100000\r\nDTEND:20240305T113000\r\n", {wxRect(120, 0, 90, 20)}},
        {"to midnight", 0, 24, "DTSTART:20240305T220000\r\nDTEND:20240306T000000\r\n", {wxRect(550, 0, 50, 20)}},
        {"at least ten minutes", 0, 24, "DTSTART:20240305T120000\r\nDTEND:20240305T120500\r\n",
         {wxRect(300, 0, 4, 20)}},
        {"ending at the first hour", 8, 18, "DTSTART:20240305T070000\r\nDTEND:20240305T080000\r\n", {}},
        {"starting at the last hour", 8, 18, "DTSTART:20240305T180000\r\nDTEND:20240305T190000\r\n", {}},
        {"all day", 8, 18, "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n", {wxRect(0, 0, 600, 20)}},
        // Limited to 23 and 24: a one-hour axis.
        {"hours out of range", 30, 0, "DTSTART:20240305T233000\r\nDTEND:20240306T000000\r\n",
         {wxRect(300, 0, 300, 20)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Without this the event of the row before would get a bar as well.
        f.m_Store.Clear(wxString(), false);
        f.Add(Vevent("e", "Event", c.m_Times));
        Lay(c.m_First, c.m_Last);
        EXPECT_EQ(Bars(), c.m_Bars);
    }
    // Back to back: a gap of one pixel.
    f.m_Store.Clear(wxString(), false);
    f.Add(Vevent("a", "A", "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\n"));
    f.Add(Vevent("b", "B", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Lay(0, 24);
    // 10:00 is at 250, where the first bar ends. The second gives up its first pixel, starting at
    // 251 with a width of 24, so its end stays at 275.
    EXPECT_EQ(Bars(), (std::vector<wxRect>{wxRect(225, 0, 25, 20), wxRect(251, 0, 24, 20)}));
}

TEST_F(DayBar, VerticalBarsAndTheWindowsDay)
{
    f.Add(Vevent("today", "Today", "DTSTART:20240305T100000\r\nDTEND:20240305T113000\r\n"));
    f.Add(Vevent("tomorrow", "Tomorrow", "DTSTART:20240306T090000\r\nDTEND:20240306T100000\r\n"));
    Lay(8, 18, 600, "VERTICAL");
    EXPECT_EQ(Bars(), std::vector<wxRect>{wxRect(0, 120, 20, 90)});
    EXPECT_EQ(f.m_Window.m_ScheduleDayCount, 1);
    // Moves the shown day to 6 March: only the 9:00 event is left, one hour below the start at 60
    // and 60 high.
    f.m_Window.m_ScheduleDateOffset = 1;
    Lay(8, 18, 600, "VERTICAL");
    EXPECT_EQ(Bars(), std::vector<wxRect>{wxRect(0, 60, 20, 60)});
}

TEST_F(DayBar, BarsFollowTheStoreWithoutUsingDroppedItems)
{
    f.Add(Vevent("a", "A", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Lay(0, 24);
    ASSERT_EQ(m_Bar->GetBars().size(), 1u);
    wxArrayString gone;
    gone.Add("a");
    // Removes the component without a new layout, so the bar still holds a position made for it.
    // Draw has to notice the change before it uses that position.
    f.m_Store.DeleteComponents(gone);
    wxBitmap bitmap(600, 20, 32);
    m_Bar->Draw(bitmap);
    EXPECT_TRUE(m_Bar->GetBars().empty());
}

TEST_F(DayBar, HourLabels)
{
    struct Case
    {
        int m_Hour;
        bool m_AmPm;
        const char* m_BitmapFont;
        const char* m_Text;
    };
    // Midnight is 12 AM at both ends of the day, as hour 0 and as hour 24, and noon is 12 PM.
    // Without AM and PM, 24 stays 24 and 9 gets no leading zero.
    const Case cases[] = {
        {0, true, "12 AM", "12 AM"}, {11, true, "11 AM", "11 AM"}, {12, true, "12 PM", "12 PM"},
        {13, true, "1 PM", "1 PM"},  {24, true, "12 AM", "12 AM"}, {24, false, "24", "24"},
        {9, false, "9", "9"},
    };
    Lay(0, 24);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Hour);
        m_Bar->Set("timearea.ampm", c.m_AmPm ? "1" : "0");
        EXPECT_EQ(m_Bar->FormatHour(c.m_Hour, true), c.m_BitmapFont);
        EXPECT_EQ(m_Bar->FormatHour(c.m_Hour, false), c.m_Text);
    }

    // The first and last hour at the ends; the hours of the bars between
    // them where there is room.
    f.Add(Vevent("a", "A", "DTSTART:20240305T100000\r\nDTEND:20240305T113000\r\n"));
    Lay(8, 18);
    // Forgets any text recorded so far, so that the list below comes from this one Draw.
    f.m_Font->m_Drawn.clear();
    wxBitmap bitmap(600, 20, 32);
    m_Bar->Draw(bitmap);
    std::vector<wxString> labels;
    for (const RecordingFont::Drawn& drawn : f.m_Font->m_Drawn)
        labels.push_back(drawn.m_Text);
    // The order is the drawing order: both ends of the axis first, then 10 and 11, the full hours
    // the event reaches before it ends at 11:30.
    EXPECT_EQ(labels, (std::vector<wxString>{"8", "18", "10", "11"}));
}

TEST_F(DayBar, TheNowBoxGrowsFromTheFirstHour)
{
    CElementBitmap* solid = new CElementBitmap("now");
    wxImage pixel(1, 1);
    pixel.SetRGB(0, 0, 255, 0, 0);
    pixel.InitAlpha();
    solid->SetBitmap(new wxBitmap(pixel, 32), 0);
    f.m_Skin.AddElement(solid, true);
    auto drawNow = [&](int offset)
    {
        f.m_Window.m_ScheduleDateOffset = offset;
        Lay(8, 18);
        AppearanceItem* now = FontRecord(0, 0, "now");
        now->scaling = SCALING_STRETCH;
        m_Bar->GetAppearances().AddAppearanceItem(CItemDayBar::DAYBAR_CURRENTTIME, now);
        wxImage blank(600, 20);
        blank.InitAlpha();
        // InitAlpha makes the image opaque, so the alpha is cleared by hand; any alpha found later
        // was then put there by Draw.
        memset(blank.GetAlpha(), 0, 600 * 20);
        wxBitmap bitmap(blank, 32);
        m_Bar->Draw(bitmap);
        return bitmap.ConvertToImage();
    };
    // 12:30 on an axis from 8 to 18, 600 wide: the box ends at 270.
    wxImage today = drawNow(0);
    EXPECT_GT(today.GetAlpha(5, 10), 0);
    // 12:30 is 4.5 hours of 60 pixels after the start. The samples at 268 and 272 leave two pixels
    // of room on either side of 270 for the scaled edge.
    EXPECT_GT(today.GetAlpha(268, 10), 0);
    EXPECT_EQ(today.GetAlpha(272, 10), 0);
    wxImage tomorrow = drawNow(1);
    // None of tomorrow has passed yet, so even the start of the axis stays transparent.
    EXPECT_EQ(tomorrow.GetAlpha(5, 10), 0);
}

TEST_F(DayBar, DoubleClicks)
{
    Lay(0, 24, 1440); // one pixel a minute
    struct Case
    {
        int m_X;
        int m_Hour;
        int m_Minute;
    };
    // The pixel is the minute of the day: 612 is 10:12 and goes to 10:00, 620 is 10:20 and goes to
    // 10:30. 1400 is 23:20 but gives 23:00, not 23:30.
    const Case cases[] = {{612, 10, 0}, {620, 10, 30}, {1400, 23, 0}};
    for (const Case& c : cases)
    {
        f.m_Services.m_Opened.clear();
        // The result is EVENT_NONE although an editor was opened, so it does not tell whether the
        // click did anything.
        EXPECT_EQ(m_Bar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, c.m_X, 10)), EVENT_NONE);
        ASSERT_EQ(f.m_Services.m_Opened.size(), 1u);
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Uid, "");
        EXPECT_FALSE(f.m_Services.m_Opened[0].m_DateOnly);
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Date, Date(2024, 3, 5, c.m_Hour, c.m_Minute));
    }

    // Over two boxes the shorter one's item opens; a task opens its editor.
    f.Add(Vevent("long", "Long", "DTSTART:20240305T080000\r\nDTEND:20240305T120000\r\n"));
    f.Add(Vevent("short", "Short", "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\n"));
    f.Add("BEGIN:VTODO\r\nUID:task\r\nSUMMARY:Task\r\nDTSTART:20240305T140000\r\nDUE:20240305T150000\r\n"
          "END:VTODO\r\n");
    f.m_Config.m_ShowTasksInCalendar.Set(wxString(), wxString(), true);
    Lay(0, 24, 1440);
    f.m_Services.m_Opened.clear();
    // 570 is 9:30, inside both the long event (480 to 720) and the short one (540 to 600); 870 is
    // 14:30, inside the task.
    m_Bar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 570, 10));
    m_Bar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 870, 10));
    ASSERT_EQ(f.m_Services.m_Opened.size(), 2u);
    EXPECT_EQ(f.m_Services.m_Opened[0].m_Uid, "short");
    EXPECT_EQ(f.m_Services.m_Opened[0].m_Kind, "event");
    EXPECT_EQ(f.m_Services.m_Opened[1].m_Uid, "task");
    EXPECT_EQ(f.m_Services.m_Opened[1].m_Kind, "task");
}

TEST_F(DayBar, Properties)
{
    Lay(0, 24);
    m_Bar->Set("layout", "vertical");
    EXPECT_EQ(m_Bar->Get("layout"), "VERTICAL");
    // A layout name the bar does not take leaves the earlier one in place.
    m_Bar->Set("layout", "GRID");
    EXPECT_EQ(m_Bar->Get("layout"), "VERTICAL");
    m_Bar->Set("eventarea.margins", "1,2,3,4");
    EXPECT_EQ(m_Bar->Get("eventarea.margins"), "1,2,3,4");
    m_Bar->Set("timearea.color", "1,2,3,4");
    EXPECT_EQ(m_Bar->Get("timearea.color"), "1,2,3,4");
    m_Bar->Set("eventarea.showtext", "0");
    EXPECT_EQ(m_Bar->Get("eventarea.showtext"), "0");
    EXPECT_EQ(m_Bar->GetUpdateRate(), 60000);
}
} // namespace
