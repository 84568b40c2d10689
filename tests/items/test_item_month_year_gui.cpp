// The month and year items: names or pictures of the shown month, their
// automatic sizes and the wheel.
#include "CalendarItemSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ItemMonth.h"
#include "ItemYear.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A solid frame whose red channel tells which frame it is.
wxBitmap* Frame(int number)
{
    wxImage image(10, 8);
    // The red step of 20 per frame must match the division in DrawnFrame. Frame 12 gives 240; a
    // frame 13 would give 260, which no longer fits into a byte.
    image.SetRGB(wxRect(0, 0, 10, 8), static_cast<unsigned char>(number * 20), 0, 0);
    image.InitAlpha();
    return new wxBitmap(image, 32);
}

// A strip of twelve month pictures, frames 1 to `frames` (frame 0 empty).
CElementBitmap* MonthStrip(const wxString& id, int frames)
{
    CElementBitmap* strip = new CElementBitmap(id);
    for (int i = 1; i <= frames; i++)
        strip->SetBitmap(Frame(i), i);
    return strip;
}

// The red value at the item's top-left after drawing; -1 when nothing was
// drawn there.
int DrawnFrame(CItem* item)
{
    wxImage blank(100, 100);
    blank.InitAlpha();
    // InitAlpha has made the picture opaque. Clearing the alpha is what lets an alpha of 0 mean
    // that nothing was drawn.
    memset(blank.GetAlpha(), 0, 100 * 100);
    wxBitmap bitmap(blank, 32);
    item->Draw(bitmap);
    const wxImage image = bitmap.ConvertToImage();
    const wxPoint at = item->GetRect().GetPosition() + wxPoint(1, 1);
    return image.GetAlpha(at.x, at.y) == 0 ? -1 : image.GetRed(at.x, at.y) / 20;
}

class MonthAndYear : public testing::Test
{
protected:
    MonthAndYear() : m_Zone("Europe/Berlin") {}
    // Declared before f, so the time zone is set before the fixture is built and lasts until the
    // fixture is gone.
    ScopedTimeZone m_Zone;
    CalendarItemFixture f;
};

TEST_F(MonthAndYear, NamesOfTheShownMonthAndYear)
{
    // The items show one month after December 2024, so the month wraps to January and the year has
    // to move on to 2025.
    f.ShowMonth(2024, 12);
    CItemMonth month(&f.m_Skin, &f.m_Window);
    CItemYear year(&f.m_Skin, &f.m_Window);
    for (CItem* item : std::vector<CItem*>{&month, &year})
    {
        item->Set("element", "font");
        item->Set("showmonth", "+1");
        LayOut(item, 0, 0, 100, 20);
        wxBitmap bitmap(100, 20, 32);
        item->Draw(bitmap);
    }
    // The font keeps the drawn texts in drawing order, month first. Stopping here on a wrong count
    // keeps the two index reads below within the list.
    ASSERT_EQ(f.m_Font->m_Drawn.size(), 2u);
    EXPECT_EQ(f.m_Font->m_Drawn[0].m_Text, "January");
    EXPECT_EQ(f.m_Font->m_Drawn[1].m_Text, "2025");

    f.ShowMonth(2024, 3);
    month.Set("showmonth", "0");
    month.Set("abbreviate", "1");
    EXPECT_EQ(month.Get("abbreviate"), "1");
    LayOut(&month, 0, 0, 100, 20);
    f.m_Font->m_Drawn.clear();
    wxBitmap bitmap(100, 20, 32);
    month.Draw(bitmap);
    EXPECT_EQ(f.m_Font->m_Drawn.at(0).m_Text, "Mar");
}

TEST_F(MonthAndYear, AMonthPictureStrip)
{
    f.m_Skin.AddElement(MonthStrip("months", 12), true);
    f.m_Skin.AddElement(MonthStrip("short", 11), true);
    CItemMonth month(&f.m_Skin, &f.m_Window);
    month.Set("element", "months");
    month.Set("x1", "5");
    month.Set("y1", "5");
    // The item is taken through the layout by hand: Create first, then the sizes, then the
    // positions, and Initialize last. w and h stay unset, so the size has to come from the
    // element.
    month.Create(false);
    month.CalculateWidth();
    month.CalculateHeight();
    month.CalculateX(100, nullptr);
    month.CalculateY(100, nullptr);
    month.Initialize(wxSize(100, 100));
    // Without w and h the item takes the size of the first frame.
    EXPECT_EQ(month.GetRect(), wxRect(5, 5, 10, 8));
    struct Case
    {
        int m_Month;
        const char* m_Element;
        int m_Frame;
    };
    // Frame 0 of a strip is empty: a December without frame 12 shows nothing.
    const Case cases[] = {{3, "months", 3}, {12, "months", 12}, {12, "short", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Element);
        f.ShowMonth(2024, c.m_Month);
        // Only the element and the month change here; the item keeps the place it got above, so
        // DrawnFrame reads the same pixel each time.
        month.Set("element", c.m_Element);
        EXPECT_EQ(DrawnFrame(&month), c.m_Frame);
    }

    // Another alignment: the skin must give the size.
    CItemMonth centred(&f.m_Skin, &f.m_Window);
    centred.Set("element", "months");
    centred.Set("align", "CENTER");
    centred.Set("x1", "5");
    centred.Set("y1", "5");
    centred.Create(false);
    centred.CalculateWidth();
    centred.CalculateHeight();
    centred.CalculateX(100, nullptr);
    centred.CalculateY(100, nullptr);
    centred.Initialize(wxSize(100, 100));
    EXPECT_EQ(centred.GetRect().GetSize(), wxSize(0, 0));
}

// The strip of 20 x 12 holds the two characters of the alphabet, so one is 10 x 12 and a year of
// four digits is 40 x 12. That is the size for top left. Centred it is half of that, 20 x 6, and
// for bottom right the item gets no size of its own.
TEST_F(MonthAndYear, TheYearsSizeFromItsBitmapFont)
{
    CElementBitmapFont* font = new CElementBitmapFont("digits");
    wxImage strip(20, 12);
    strip.InitAlpha();
    font->SetBitmap(new wxBitmap(strip, 32), 0);
    font->SetAlphabet("XY");
    f.m_Skin.AddElement(font, true);
    struct Case
    {
        const char* m_Align;
        wxSize m_Size;
    };
    const Case cases[] = {{"CENTER", wxSize(20, 6)}, {"TOP-LEFT", wxSize(40, 12)}, {"BOTTOM-RIGHT", wxSize(0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Align);
        CItemYear year(&f.m_Skin, &f.m_Window);
        year.Set("element", "digits");
        year.Set("align", c.m_Align);
        year.Set("x1", "50");
        year.Set("y1", "50");
        year.Create(false);
        year.CalculateWidth();
        year.CalculateHeight();
        year.CalculateX(100, nullptr);
        year.CalculateY(100, nullptr);
        year.Initialize(wxSize(100, 100));
        EXPECT_EQ(year.GetRect().GetSize(), c.m_Size);
    }
}

TEST_F(MonthAndYear, AYearCannotBeAPicture)
{
    f.m_Skin.AddElement(MonthStrip("months", 12), true);
    CItemYear year(&f.m_Skin, &f.m_Window);
    year.Set("element", "months");
    LayOut(&year, 0, 0, 50, 20);
    CapturedLog log;
    wxBitmap bitmap(50, 20, 32);
    // Nothing is drawn for an element of the wrong kind: the returned region is empty and the log
    // names the element.
    EXPECT_TRUE(year.Draw(bitmap).IsEmpty());
    EXPECT_TRUE(log.Contains("CItemYear::Draw(): Unsupported element \"months\""));
}

// One notch down (-120) with the wheel setting at 2 goes two months back, from March to January.
// The second notch comes with the clock only 200 further on; it is swallowed, so the date stays
// and no redraw is asked for.
TEST_F(MonthAndYear, TheWheelOverTheMonth)
{
    ScopedClock clock(Date(2024, 3, 5, 12));
    f.ShowMonth(2024, 3);
    f.m_Config.m_CalendarWheelScroll.Set(wxString(), wxString(), 2);
    CItemMonth month(&f.m_Skin, &f.m_Window);
    EXPECT_EQ(month.OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 0, 0, -120)), EVENT_REDRAW_MONTH);
    EXPECT_TRUE(f.m_Services.m_DisplayDate.IsSameDate(Date(2024, 1, 1)));
    CClock::Advance(200);
    EXPECT_EQ(month.OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 0, 0, -120)), EVENT_NONE);
    EXPECT_TRUE(f.m_Services.m_DisplayDate.IsSameDate(Date(2024, 1, 1)));
}

TEST_F(MonthAndYear, Properties)
{
    CItemMonth month(&f.m_Skin, &f.m_Window);
    // A single number sets the first value and leaves the second at 0, and the copy below has to
    // carry both.
    month.Set("effectoffset", "3");
    EXPECT_EQ(month.Get("effectoffset"), "3,0");
    month.Set("align", "bottom-right");
    EXPECT_EQ(month.Get("align"), "BOTTOM-RIGHT");
    month.Set("effect", "SHADOW");
    EXPECT_EQ(month.Get("effect"), "SHADOW");
    std::unique_ptr<CItem> copy(month.Duplicate());
    EXPECT_EQ(copy->Get("effectoffset"), "3,0");
    EXPECT_TRUE(month.RedrawOnMonthChange());
}
} // namespace
