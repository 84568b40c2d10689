// Clock items: update rates, time zones in two pinned local zones, week
// numbers, the Windows "#" flags, hands and frame strips, bitmap-font AM/PM.

#include "ItemTestSupport.h"

#include "../skin/SkinTestSupport.h"

#include "CapturedLog.h"
#include "Clock.h"
#include "DateFormat.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ImageTools.h"
#include "ItemTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks what a clock item shows: the update rate its format asks for, the time moved into a zone,
// week numbers, and drawing as a turned hand, a picked frame or text. Times are given directly,
// fixed with SetDate() or pinned with a ScopedClock, so results do not depend on the day of the
// run. Where only the text matters, FormatTime() is called directly; the drawing tests put an
// element into the skin, lay the clock out, draw it and look at pixels or recorded texts. Solid
// red bitmaps serve as elements because position and red value tell what was drawn.
wxBitmap* Solid(int width, int height, int red)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 0, 0);
    // Without data SetAlpha() allocates the channel, one byte per pixel, which memset() then makes
    // opaque. GetAlpha() would have nothing to return without this call.
    image.SetAlpha();
    memset(image.GetAlpha(), 255, width * height);
    return new wxBitmap(image, 32);
}

// A bitmap font that keeps the texts it is asked to draw.
class RecordingBitmapFont : public CElementBitmapFont
{
public:
    explicit RecordingBitmapFont(const wxString& id) : CElementBitmapFont(id) {}
    // Paints nothing, so the font needs no glyph bitmaps; the rectangle it was given is returned
    // as the drawn area.
    wxRect DrawText(CSkin*, wxString text, wxBitmap&, const wxRect& rect, AppearanceItem*, eLinkState,
                    bool) override
    {
        m_Texts.push_back(text);
        return rect;
    }
    std::vector<wxString> m_Texts;
};

class Clocks : public ::testing::Test
{
protected:
    // Goes through SetFormat(), which also works out the update rate and removes the # flags. A
    // test that needs a flag kept sets the "format" property afterwards.
    std::unique_ptr<CItemTime> MakeClock(const wxString& element, const wxString& format)
    {
        auto clock = std::make_unique<CItemTime>(&m_Env.m_Skin, &m_Env.m_Window);
        clock->SetID("clock");
        clock->Set("x1", "0");
        clock->Set("y1", "0");
        clock->Set("element", element);
        clock->SetFormat(format);
        return clock;
    }

    ItemTestEnvironment m_Env;
};

TEST_F(Clocks, UpdateRateFollowsTheFormat)
{
    // Rates are in milliseconds: 1000 for formats with minutes or seconds, 60000 where the day is
    // the finest part, -1 for text without a field. The third value is the format after
    // SetFormat() took out the #, so "%#d" comes back as "%d".
    struct Case
    {
        const char* format;
        int rate;
        const char* stored;
    } cases[] = {
        {"%H:%M", 1000, "%H:%M"},   {"%A %d", 60000, "%A %d"}, {"Hello", -1, "Hello"},
        {"%#d", 60000, "%d"},       {"%#S", 1000, "%S"},       {"%X", 1000, "%X"},
        {"%#c %j", 1000, "%c %j"},
    };
    for (const Case& c : cases)
    {
        CItemTime clock(&m_Env.m_Skin, &m_Env.m_Window);
        EXPECT_EQ(1000, clock.GetUpdateRate());
        clock.SetFormat(c.format);
        EXPECT_EQ(c.rate, clock.GetUpdateRate()) << c.format;
        EXPECT_EQ(c.stored, clock.Get("format")) << c.format;
    }
    // The property stores the text as it is and leaves the rate alone.
    CItemTime clock(&m_Env.m_Skin, &m_Env.m_Window);
    clock.Set("format", "%#I");
    EXPECT_EQ("%#I", clock.Get("format"));
    EXPECT_EQ(1000, clock.GetUpdateRate());
}

TEST_F(Clocks, TimeZoneTexts)
{
    CItemTime clock(&m_Env.m_Skin, &m_Env.m_Window);
    EXPECT_TRUE(clock.IsLocalZone());
    // The cases share one clock and their order matters. Texts with hours and minutes replace the
    // property here, while abbreviations and bare hours change the offset alone, so after "est" it
    // still reads "+05:30". Bare numbers are hours: "-3" is -3 x 3600 = -10800.
    struct Case
    {
        const char* text;
        long seconds;
        const char* stored; // Get("timezone") afterwards
    } cases[] = {
        {"+05:30", 19800, "+05:30"}, {"est", -18000, "+05:30"}, {"A_CST", 34200, "+05:30"},
        {"+12", 43200, "+05:30"},    {"-3", -10800, "+05:30"},  {"UTC-03:15", -11700, "UTC-03:15"},
        {"0", 0, "UTC-03:15"},
    };
    CapturedLog log;
    for (const Case& c : cases)
    {
        clock.SetTimeZone(c.text, true);
        EXPECT_FALSE(clock.IsLocalZone()) << c.text;
        EXPECT_EQ(c.seconds, clock.GetTimeZone().GetOffset()) << c.text;
        EXPECT_EQ(c.stored, clock.Get("timezone")) << c.text;
    }
    EXPECT_FALSE(log.Contains("Unknown timezone")) << log.All();

    // An unknown name is logged and leaves the clock at offset 0. The dst switch is still taken
    // from the same call.
    clock.SetTimeZone("Atlantis", false);
    EXPECT_TRUE(log.Contains("Unknown timezone: Atlantis"));
    EXPECT_EQ(0, clock.GetTimeZone().GetOffset());
    EXPECT_EQ("0", clock.Get("dst"));
    clock.SetTimeZone("", true);
    EXPECT_EQ(0, clock.GetTimeZone().GetOffset());
    clock.Set("timezone", "Local");
    EXPECT_TRUE(clock.IsLocalZone());
    clock.Set("timezone", "local");
    EXPECT_TRUE(clock.IsLocalZone());
}

struct ZoneCase
{
    const char* localZone;
    wxDateTime::Month month; // 15th of the month, 12:00 local time
    const char* clockZone;
    bool dst;
    const char* shown; // "%H:%M"
};

// Names the case in the test list (the default prints the bytes, padding too).
void PrintTo(const ZoneCase& c, std::ostream* out)
{
    *out << c.localZone << " month " << static_cast<int>(c.month) << " " << c.clockZone
         << (c.dst ? " dst" : "");
}

// A fixture of its own, since TEST_P needs one that carries the parameter.
class ClockZones : public ::testing::TestWithParam<ZoneCase>
{
protected:
    ItemTestEnvironment m_Env;
};

TEST_P(ClockZones, MovesTheTimeIntoTheZone)
{
    const ZoneCase& c = GetParam();
    // The zone has to come first: the wxDateTime in the next line turns 12:00 local time into a
    // moment by the zone in force. At the end of the scope the two go in reverse order.
    ScopedTimeZone zone(c.localZone);
    ScopedClock clock(wxDateTime(15, c.month, 2024, 12, 0));
    CItemTime item(&m_Env.m_Skin, &m_Env.m_Window);
    item.SetFormat("%H:%M");
    item.SetTimeZone(c.clockZone, c.dst);
    // Berlin in July with +05:30: 5:30 less the standard 1:00 adds 4:30, so 12:00 becomes 16:30,
    // and with dst off 15:30. New York in July: 5:30 plus 5:00 adds 10:30, less the summer hour
    // gives 21:30.
    EXPECT_EQ(c.shown, item.FormatTime(item.GetShownTime())) << c.localZone << " " << c.clockZone;
}

// The zone's offset less the local standard offset; with dst off, a
// local summer hour is taken back as well.
INSTANTIATE_TEST_SUITE_P(
    Zones, ClockZones,
    ::testing::Values(ZoneCase{"Europe/Berlin", wxDateTime::Jul, "+05:30", false, "15:30"},
                      ZoneCase{"Europe/Berlin", wxDateTime::Jul, "+05:30", true, "16:30"},
                      ZoneCase{"Europe/Berlin", wxDateTime::Jan, "+05:30", false, "16:30"},
                      ZoneCase{"Europe/Berlin", wxDateTime::Jan, "UTC", true, "11:00"},
                      ZoneCase{"Europe/Berlin", wxDateTime::Jul, "Local", true, "12:00"},
                      ZoneCase{"America/New_York", wxDateTime::Jul, "+05:30", false,
                               "21:30"},
                      ZoneCase{"America/New_York", wxDateTime::Jan, "PST", true,
                               "09:00"}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::to_string(info.index); });

TEST_F(Clocks, WeekNumbersStartTheWeekOnTheFirstWeekday)
{
    TestSettings settings(m_Env.m_Core);
    CConfig& config = settings.Model();
    // The clock cannot leave %W to strftime(), which pads to two digits and would give 53 for 30
    // December 2024. Both spellings have to give the same plain number.
    auto clock = MakeClock("", "W%W/%#W");
    struct Case
    {
        wxDateTime date;
        int firstWeekday;
        int delta;
        const char* text;
    } cases[] = {
        // Sunday 7 January 2024: its Monday-first week began on 1 January.
        {wxDateTime(7, wxDateTime::Jan, 2024), 1, 0, "W1/1"},
        // With Sunday first the week starts on the 7th, the last day of the
        // first Monday-first week.
        {wxDateTime(7, wxDateTime::Jan, 2024), 0, 0, "W1/1"},
        {wxDateTime(14, wxDateTime::Jan, 2024), 0, 0, "W2/2"},
        {wxDateTime(7, wxDateTime::Jan, 2024), 1, 1, "W2/2"},
        // Monday 30 December 2024 lies in the first week of 2025.
        {wxDateTime(30, wxDateTime::Dec, 2024), 1, 0, "W1/1"},
        {wxDateTime(31, wxDateTime::Dec, 2024), 1, -1, "W52/52"},
    };
    for (const Case& c : cases)
    {
        // Clock and configuration are shared by the cases, so both settings are written each time;
        // otherwise the previous values would stay. In the last case week 1 with a delta of -1
        // gives 52, not 0.
        config.m_FirstWeekday.Set(wxEmptyString, wxEmptyString, c.firstWeekday);
        config.m_WeekNumberDelta.Set("Test", "Window", c.delta);
        EXPECT_EQ(c.text, clock->FormatTime(c.date)) << c.date.FormatISODate() << " " << c.firstWeekday;
    }
}

TEST_F(Clocks, WindowsFlagsAreFormattedByHand)
{
    const wxDateTime t(5, wxDateTime::Mar, 2024, 7, 4, 9);
    EXPECT_EQ("7:04", CDateFormat::Format(t, "%#I:%M"));
    EXPECT_EQ("5.3.2024 7h 4m 9s", CDateFormat::Format(t, "%#d.%#m.%Y %#Hh %#Mm %#Ss"));
    // "%%" is read as a pair, which makes the following "#d" plain text. Taken singly, the second
    // % would start a flag and the day would appear.
    EXPECT_EQ("07:04 %#d", CDateFormat::Format(t, "%H:%M %%#d"));
    EXPECT_EQ("Tue", CDateFormat::Format(t, "%#a"));
    // 2024 is a leap year: 31 + 29 + 5 = 65.
    EXPECT_EQ("65", CDateFormat::Format(t, "%#j"));
    EXPECT_EQ("x%#", CDateFormat::Format(t, "x%#"));
    EXPECT_EQ("", CDateFormat::Format(wxDateTime(), "%H"));
    const wxDateTime noon(5, wxDateTime::Mar, 2024, 12, 0);
    // Noon stays 12; the hour modulo 12 alone would give 0.
    EXPECT_EQ("12", CDateFormat::Format(noon, "%#I"));

    auto clock = MakeClock("", "");
    // Set() keeps the #, whereas SetFormat() would drop it and the clock would show "07:04".
    clock->Set("format", "%#I:%M");
    EXPECT_EQ("7:04", clock->FormatTime(t));
}

TEST_F(Clocks, ShownTime)
{
    ScopedClock now(wxDateTime(15, wxDateTime::Jul, 2024, 10, 30));
    auto clock = MakeClock("", "%d.%m.%Y");
    EXPECT_EQ("15.07.2024", clock->FormatTime(clock->GetShownTime()));
    // The offset counts days. It stays at 2 for the rest of the test.
    m_Env.m_Window.m_DateOffset = 2;
    EXPECT_EQ("17.07.2024", clock->FormatTime(clock->GetShownTime()));

    // A fixed date wins over everything.
    clock->SetDate(wxDateTime(1, wxDateTime::Feb, 2020));
    EXPECT_EQ("01.02.2020", clock->FormatTime(clock->GetShownTime()));
    // An invalid date releases the fixed one.
    clock->SetDate(wxDateTime());

    // The displayed month.
    m_Env.m_Services.m_DisplayDate = wxDateTime(1, wxDateTime::Nov, 2024);
    EXPECT_FALSE(clock->RedrawOnMonthChange());
    clock->Set("showmonth", "+1");
    EXPECT_TRUE(clock->RedrawOnMonthChange());
    // With a sign the number counts from the displayed month, November + 1; without one it names
    // the month itself, 3 for March, in the displayed year. The day stays 1 in both, so the
    // window's day offset is not added here.
    clock->Create(false);
    EXPECT_EQ("01.12.2024", clock->FormatTime(clock->GetShownTime()));
    clock->Set("showmonth", "3");
    clock->Create(false);
    EXPECT_EQ("01.03.2024", clock->FormatTime(clock->GetShownTime()));
}

TEST_F(Clocks, HandAngles)
{
    auto clock = MakeClock("", "%S");
    // The angle is the time modulo "remainder" seconds as a part of a full turn: 30 of 60 is half,
    // or pi. 43200 is twelve hours, so 3:00 and 15:00 both leave 10800, a quarter turn. With 3600,
    // 7:30 leaves 1800, half a turn again.
    clock->Set("remainder", "60");
    EXPECT_NEAR(M_PI, clock->GetHandAngle(wxDateTime(1, wxDateTime::Jan, 2024, 10, 15, 30)), 1e-6);
    clock->Set("remainder", "43200");
    EXPECT_NEAR(M_PI / 2, clock->GetHandAngle(wxDateTime(1, wxDateTime::Jan, 2024, 3, 0, 0)), 1e-6);
    EXPECT_NEAR(M_PI / 2, clock->GetHandAngle(wxDateTime(1, wxDateTime::Jan, 2024, 15, 0, 0)), 1e-6);
    clock->Set("remainder", "3600");
    EXPECT_NEAR(M_PI, clock->GetHandAngle(wxDateTime(1, wxDateTime::Jan, 2024, 7, 30, 0)), 1e-6);
}

TEST_F(Clocks, HandIsTurnedAboutItsPivot)
{
    // A bar 3 wide and 21 high pointing up from its pivot at the bottom.
    CElementBitmap* element = new CElementBitmap("hand");
    element->SetBitmap(Solid(3, 21, 250), 0);
    m_Env.m_Skin.AddElement(element, true);
    auto clock = MakeClock("hand", "%S");
    clock->Set("x1", "50");
    clock->Set("y1", "50");
    // The pivot is given in the bitmap's own pixels, the middle of its bottom row, and comes to
    // lie on the item's point (50, 50). Unturned, the bar reaches from y 50 up to y 30.
    clock->Set("cx", "1");
    clock->Set("cy", "20");
    clock->Set("remainder", "60");
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 15));
    LayOutItems({clock.get()}, 100, 100);
    // A hand is placed at a point.
    EXPECT_EQ(wxRect(50, 50, 0, 0), clock->GetRect());
    wxBitmap canvas = CImageTools::CreateBitmap(100, 100, 0);
    clock->Draw(canvas);
    // A quarter turn clockwise: the bar points right.
    EXPECT_GT(PixelAt(canvas, 65, 50).a, 200);
    EXPECT_EQ(0, PixelAt(canvas, 50, 35).a);
    // Ink here would mean a turn in the wrong direction.
    EXPECT_EQ(0, PixelAt(canvas, 35, 50).a);

    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
    // A new canvas is needed, or the bar drawn before would still be found at (65, 50).
    canvas = CImageTools::CreateBitmap(100, 100, 0);
    clock->Draw(canvas);
    EXPECT_GT(PixelAt(canvas, 50, 35).a, 200);
    EXPECT_EQ(0, PixelAt(canvas, 65, 50).a);
}

TEST_F(Clocks, FrameNumbersPickTheFrame)
{
    CElementBitmap* element = new CElementBitmap("hours");
    // Each frame gets its own red, at most 240, so a single pixel names the frame that was drawn.
    for (int frame = 1; frame <= 24; frame++)
        element->SetBitmap(Solid(10, 10, frame * 10), frame);
    m_Env.m_Skin.AddElement(element, true);
    auto clock = MakeClock("hours", "%H");
    // With 0 the clock is no hand: the formatted text is taken as a frame number, so "%H" at 14:05
    // picks frame 14, whose red is 140.
    clock->Set("remainder", "0");
    clock->Set("align", "TOP-LEFT");
    LayOutItems({clock.get()}, 100, 100);
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 14, 5));
    wxBitmap canvas = CImageTools::CreateBitmap(100, 100, 0);
    EXPECT_EQ(wxRect(0, 0, 10, 10), clock->Draw(canvas));
    EXPECT_EQ(140, PixelAt(canvas, 5, 5).r);
    // Hour 0 asks for frame 0, which a strip keeps empty.
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 0, 5));
    canvas = CImageTools::CreateBitmap(100, 100, 0);
    EXPECT_EQ(wxRect(), clock->Draw(canvas));
    EXPECT_EQ(0, PixelAt(canvas, 5, 5).a);
}

TEST_F(Clocks, BitmapFontsGetLatinAmPm)
{
    RecordingBitmapFont* font = new RecordingBitmapFont("digits");
    m_Env.m_Skin.AddElement(font, true);
    auto clock = MakeClock("digits", "%I:%M %p");
    LayOutItems({clock.get()}, 100, 100);
    wxBitmap canvas = CImageTools::CreateBitmap(100, 100, 0);
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 15, 5));
    // The draws add to m_Texts in order. 15:05 becomes 03:05 PM, and 12:00 has to come out as PM.
    clock->Draw(canvas);
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 9, 5));
    clock->Draw(canvas);
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024, 12, 0));
    clock->Draw(canvas);
    EXPECT_EQ((std::vector<wxString>{"03:05 PM", "09:05 AM", "12:00 PM"}), font->m_Texts);
}

TEST_F(Clocks, MissingElementIsToldOnce)
{
    auto clock = MakeClock("nothing", "%H");
    LayOutItems({clock.get()}, 100, 100);
    // Created after the layout, so only messages from the two Draw() calls are counted.
    CapturedLog log;
    wxBitmap canvas = CImageTools::CreateBitmap(10, 10, 0);
    EXPECT_EQ(wxRect(), clock->Draw(canvas));
    clock->Draw(canvas);
    EXPECT_EQ(1, Occurrences(log.All(), "CItemTime::Draw(): Unable to find the element \"nothing\"")) << log.All();
}

TEST_F(Clocks, PropertiesAndCopies)
{
    // The skin has no element "x", which does not matter as the clock is neither laid out nor
    // drawn here.
    auto clock = MakeClock("x", "%H");
    EXPECT_EQ("60", clock->Get("remainder"));
    EXPECT_EQ("1", clock->Get("antialias"));
    EXPECT_EQ("1", clock->Get("dst"));
    EXPECT_EQ("0, 0, 0, 255", clock->Get("color"));
    clock->Set("cx", "4");
    clock->Set("cy", "5");
    clock->Set("antialias", "0");
    clock->Set("effectoffset", "2");
    clock->SetTimeZone("+01:00", false);
    clock->SetDate(wxDateTime(1, wxDateTime::Jan, 2024));
    // The values set above differ from the defaults, so a field left out of the copy would show
    // its default and fail.
    std::unique_ptr<CItem> copy(clock->Duplicate());
    CItemTime* other = static_cast<CItemTime*>(copy.get());
    EXPECT_EQ("4", other->Get("cx"));
    EXPECT_EQ("5", other->Get("cy"));
    EXPECT_EQ("0", other->Get("antialias"));
    EXPECT_EQ("2,0", other->Get("effectoffset"));
    EXPECT_EQ("+01:00", other->Get("timezone"));
    EXPECT_EQ("0", other->Get("dst"));
    EXPECT_EQ(3600, other->GetTimeZone().GetOffset());
    EXPECT_EQ(clock->GetDate(), other->GetDate());
    // "%H" changes once an hour: a minute's rate.
    EXPECT_EQ(60000, other->GetUpdateRate());
}
} // namespace
