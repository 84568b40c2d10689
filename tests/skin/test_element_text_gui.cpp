// Text elements: fonts measure and draw one line with effects and link
// colours; bitmap fonts cut glyphs from a strip.

#include "Appearance.h"
#include "CapturedLog.h"
#include "Color.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "ElementTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Bounding box of the pixels whose alpha passes the threshold.
wxRect Ink(const wxBitmap& bitmap, int threshold = 0)
{
    // The box starts inside out, so the first matching pixel sets all four edges. If right is
    // still -1 at the end, no pixel passed and the rectangle is empty. Both far edges are
    // inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    int left = bitmap.GetWidth(), top = bitmap.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (PixelAt(bitmap, x, y).a > threshold)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

// Zero means that nothing was drawn, given a canvas that starts transparent.
int MaxAlpha(const wxBitmap& bitmap)
{
    int best = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            best = std::max(best, PixelAt(bitmap, x, y).a);
    return best;
}

// The colour of the most opaque pixel, unpremultiplied.
wxColour Strongest(const wxBitmap& bitmap)
{
    Px best{0, 0, 0, 0};
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
        {
            const Px p = PixelAt(bitmap, x, y);
            // The strict comparison keeps the first of several equally opaque pixels, in row
            // order.
            if (p.a > best.a)
                best = p;
        }
    // Without this an untouched canvas would lead to a division by zero below.
    if (best.a == 0)
        return wxColour(0, 0, 0, 0);
    // Undoes the premultiplication: a stored 80 at alpha 160 becomes 80 * 255 / 160 = 127. At
    // alpha 255 the stored value is returned as it is, rounding losses included.
    return wxColour(best.r * 255 / best.a, best.g * 255 / best.a, best.b * 255 / best.a, best.a);
}

// Tests start from the same face, size and white colour. Expected rectangles are built from sizes
// measured in the test, because glyph sizes depend on the font rendering of the machine.
class FontTest : public ::testing::Test
{
protected:
    FontTest() : m_Font("font")
    {
        m_Font.Set("face", "Liberation Sans");
        m_Font.Set("size", "14");
        m_Item.color = "255,255,255";
    }

    // The canvas starts fully transparent, so whatever alpha is found later comes from the drawing
    // under test.
    wxBitmap Canvas(int w = 200, int h = 60) { return CImageTools::CreateBitmap(w, h, 0); }

    TestSkin m_Skin;
    CElementFont m_Font;
    AppearanceItem m_Item;
};
} // namespace

TEST(FontCase, ConversionModes)
{
    // Mode 3 raises the first letter of the text and lowers the rest; mode 4 does so for each
    // word. A space, tab or newline starts a word but a hyphen does not, so "ab-cd" becomes
    // "Ab-cd". An unknown mode such as 9 leaves the text alone.
    struct Case
    {
        int mode;
        const char* in;
        const char* out;
    } cases[] = {
        {0, "mIxEd Case", "mIxEd Case"},
        {1, "mIxEd Case", "MIXED CASE"},
        {2, "mIxEd Case", "mixed case"},
        {3, "mIxEd Case", "Mixed case"},
        {3, "", ""},
        {4, "heLLo wORLD\tagain", "Hello World\tAgain"},
        {4, "ab-cd\nef gh", "Ab-cd\nef Gh"},
        {9, "as Is", "as Is"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        CElementFont font("f");
        font.Set("uppercase", wxString::Format("%i", c.mode));
        EXPECT_EQ(font.ConvertTextCase(c.in), c.out);
    }
}

TEST(FontAttributes, SetAndGetByKey)
{
    CElementFont font("f");
    // The third column is what Get returns after conversion: "12pt" keeps its leading number, any
    // non-zero flag such as 5 reads back as 1, and text that is no number becomes 0.
    const char* keys[][3] = {{"face", "Liberation Serif", "Liberation Serif"},
                             {"SIZE", "12pt", "12"},
                             {"family", "74", "74"},
                             {"style", "93", "93"},
                             {"weight", "700", "700"},
                             {"underlined", "5", "1"},
                             {"encoding", "x", "0"},
                             {"uppercase", "2", "2"},
                             {"strikethrough", "1", "1"}};
    for (auto& k : keys)
    {
        font.Set(k[0], k[1]);
        EXPECT_EQ(font.Get(k[0]), k[2]) << k[0];
    }
    // The checks on the wxFont show that the attributes reach the real font and are not merely
    // stored and returned.
    EXPECT_TRUE(font.GetFont()->GetUnderlined());
    EXPECT_EQ(font.GetFont()->GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetFont()->GetPointSize(), 12);
    CapturedLog log;
    font.Set("colour", "1");
    EXPECT_TRUE(log.Contains("CElement::Set(): Unknown field: colour"));
}

TEST_F(FontTest, EffectsWidenTheMeasuredSize)
{
    const wxSize plain = m_Font.CalculateTextSize("Hello", &m_Item);
    EXPECT_GT(plain.x, 20);
    EXPECT_GT(plain.y, 10);
    // Without an item there is no effect to account for, so the size equals that of an item with
    // no effect set.
    EXPECT_EQ(m_Font.CalculateTextSize("Hello", nullptr), plain);
    m_Item.effect = EFFECT_SHADOW;
    // A shadow lies on one side of the text and adds one pixel each way here. A border lies on
    // both sides and adds two.
    EXPECT_EQ(m_Font.CalculateTextSize("Hello", &m_Item), plain + wxSize(1, 1));
    m_Item.effect = EFFECT_BORDER;
    EXPECT_EQ(m_Font.CalculateTextSize("Hello", &m_Item), plain + wxSize(2, 2));
    EXPECT_GT(m_Font.GetHeight(), 10);

    // The case conversion happens before measuring: "hello" is measured as "HELLO" and must be
    // wider than the earlier "Hello".
    m_Font.Set("uppercase", "1");
    m_Item.effect = EFFECT_NORMAL;
    EXPECT_GT(m_Font.CalculateTextSize("hello", &m_Item).x, plain.x);
}

// Empty text and a missing item both return before any pixel is touched; the alpha check covers
// both calls because they share one canvas.
TEST_F(FontTest, NothingToDrawGivesTheEmptyRectangle)
{
    wxBitmap canvas = Canvas();
    EXPECT_EQ(m_Font.DrawText(&m_Skin, "", canvas, wxRect(0, 0, 200, 60), &m_Item, LINK_NONE, false),
              wxRect());
    EXPECT_EQ(m_Font.DrawText(&m_Skin, "x", canvas, wxRect(0, 0, 200, 60), nullptr, LINK_NONE, false),
              wxRect());
    EXPECT_EQ(MaxAlpha(canvas), 0);
}

TEST_F(FontTest, TextLandsAtTheAlignedPosition)
{
    const wxSize size = m_Font.CalculateTextSize("Wq", &m_Item);
    // The text is placed in the rectangle by its measured size. For the centre, the halves of
    // rectangle and text are rounded separately, as in 10 + 90 - size.x / 2, so an odd size must
    // not be folded into one division.
    struct Case
    {
        eAlign align;
        wxPoint at;
    } cases[] = {{ALIGN_TOP_LEFT, {10, 5}},
                 {ALIGN_CENTER, {10 + 180 / 2 - size.x / 2, 5 + 50 / 2 - size.y / 2}},
                 {ALIGN_BOTTOM_RIGHT, {10 + 180 - size.x, 5 + 50 - size.y}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        m_Item.align = c.align;
        wxBitmap canvas = Canvas(200, 60);
        const wxRect drawn =
            m_Font.DrawText(&m_Skin, "Wq", canvas, wxRect(10, 5, 180, 50), &m_Item, LINK_NONE, false);
        EXPECT_EQ(drawn, wxRect(c.at, size));
        const wxRect ink = Ink(canvas);
        EXPECT_TRUE(drawn.Contains(ink)) << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
        // Makes sure there is a nearly opaque pixel, since the colour taken from a faint edge
        // pixel would be too coarse to compare.
        EXPECT_GE(MaxAlpha(canvas), 250);
        // White text, stored premultiplied: colour never exceeds alpha.
        EXPECT_EQ(Strongest(canvas), wxColour(255, 255, 255, 255));
    }
}

// The rectangle has no size, so it acts as a starting point only. The returned area is the
// measured size plus the shadow offset, here 3 and 2 more.
TEST_F(FontTest, ShadowIsDrawnBehindAtItsOffset)
{
    m_Item.effect = EFFECT_SHADOW;
    m_Item.effectcolor = "255,0,0";
    m_Item.effectoffset = wxPoint(3, 2);
    wxBitmap canvas = Canvas();
    const wxSize size = m_Font.CalculateTextSize("I", &m_Item);
    const wxRect drawn =
        m_Font.DrawText(&m_Skin, "I", canvas, wxRect(20, 10, 0, 0), &m_Item, LINK_NONE, false);
    EXPECT_EQ(drawn, wxRect(20, 10, size.x + 3, size.y + 2));
    // The bar of the "I": white on the left, red shadow three pixels right.
    const wxRect ink = Ink(canvas, 200);
    // Red and white both have a strong red channel, so green tells them apart: below 60 is shadow,
    // above 200 is text. One row through the middle of the letter crosses both bars.
    bool red = false, white = false;
    for (int x = ink.GetLeft(); x <= ink.GetRight(); ++x)
    {
        const Px p = PixelAt(canvas, x, ink.y + ink.height / 2);
        red = red || (p.a > 200 && p.r > 200 && p.g < 60);
        white = white || (p.a > 200 && p.r > 200 && p.g > 200);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(white);

    // A negative offset moves the shadow left; the text keeps its place.
    m_Item.effectoffset = wxPoint(-3, -2);
    wxBitmap other = Canvas();
    const wxRect moved =
        m_Font.DrawText(&m_Skin, "I", other, wxRect(20, 10, 0, 0), &m_Item, LINK_NONE, false);
    // The returned area has to include the shadow, so its origin moves to 20 - 3 = 17 and 10 - 2 =
    // 8 while its size stays the same as with the positive offset.
    EXPECT_EQ(moved, wxRect(17, 8, size.x + 3, size.y + 2));
}

TEST_F(FontTest, BorderSurroundsTheText)
{
    // Drawn before the effect is set, as the reference for both the area and the inked pixels.
    wxBitmap plainCanvas = Canvas();
    const wxRect plain =
        m_Font.DrawText(&m_Skin, "H", plainCanvas, wxRect(30, 20, 0, 0), &m_Item, LINK_NONE, false);
    m_Item.effect = EFFECT_BORDER;
    m_Item.effectcolor = "0,0,255";
    wxBitmap canvas = Canvas();
    const wxRect drawn =
        m_Font.DrawText(&m_Skin, "H", canvas, wxRect(30, 20, 0, 0), &m_Item, LINK_NONE, false);
    // Two pixels of measured size plus one on every side of the working area.
    EXPECT_EQ(drawn.width, plain.width + 4);
    EXPECT_EQ(drawn.height, plain.height + 4);
    // The threshold of 128 leaves out faint smoothed edges. What remains must grow by exactly one
    // pixel on the left and one on the right.
    const wxRect inkPlain = Ink(plainCanvas, 128);
    const wxRect ink = Ink(canvas, 128);
    EXPECT_EQ(ink.x, inkPlain.x - 1);
    EXPECT_EQ(ink.GetRight(), inkPlain.GetRight() + 1);
}

TEST_F(FontTest, TextAlphaFadesTextAndEffect)
{
    m_Item.color = "255,255,255,128";
    m_Item.effect = EFFECT_SHADOW;
    // Twenty pixels move the shadow clear of the narrow "I", so the alpha of text and shadow can
    // be measured apart.
    m_Item.effectoffset = wxPoint(20, 0);
    m_Item.effectcolor = "0,255,0";
    wxBitmap canvas = Canvas();
    m_Font.DrawText(&m_Skin, "I", canvas, wxRect(0, 0, 0, 0), &m_Item, LINK_NONE, false);
    const int top = MaxAlpha(canvas);
    // The upper bound matters as much as the lower one: a value near 255 would mean that the alpha
    // of 128 was ignored.
    EXPECT_GE(top, 126);
    EXPECT_LE(top, 129);
    // The shadow, well apart from the text, is faded too.
    const wxRect ink = Ink(canvas);
    int shadowAlpha = 0;
    // Starting 15 columns in skips the letter, which is narrower than that, and still lies before
    // the shadow at 20.
    for (int x = ink.x + 15; x <= ink.GetRight(); ++x)
        shadowAlpha = std::max(shadowAlpha, PixelAt(canvas, x, ink.y + ink.height / 2).a);
    EXPECT_GE(shadowAlpha, 120);
    EXPECT_LE(shadowAlpha, 129);
}

TEST_F(FontTest, BlurredShadowLeavesTheTextSharp)
{
    m_Item.effect = EFFECT_SHADOW;
    m_Item.effectblur = 3;
    m_Item.effectoffset = wxPoint(1, 1);
    m_Item.effectcolor = "255,0,0";
    wxBitmap canvas = Canvas();
    const wxSize size = m_Font.CalculateTextSize("I", &m_Item);
    const wxRect drawn =
        m_Font.DrawText(&m_Skin, "I", canvas, wxRect(40, 20, 0, 0), &m_Item, LINK_NONE, false);
    // A blur of 3 needs 3 pixels on all sides, so the origin moves back by 3 and the size gains 6,
    // plus 1 for the offset.
    EXPECT_EQ(drawn, wxRect(40 - 3, 20 - 3, 1 + 6 + size.x, 1 + 6 + size.y));
    // The blur reaches beyond the sharp text; the text stays opaque white.
    const wxRect sharp = Ink(canvas, 250);
    const wxRect soft = Ink(canvas, 0);
    // The shadow is offset to the right and down, so soft pixels to the left of the text can only
    // come from the blur.
    EXPECT_LT(soft.x, sharp.x);
    EXPECT_GT(soft.GetBottom(), sharp.GetBottom());
    const wxColour strongest = Strongest(canvas);
    EXPECT_EQ(strongest.Alpha(), 255);
    // The mask premultiplies with a shift by 8: 255 comes out as 254.
    EXPECT_GE(strongest.Green(), 253);
    EXPECT_GE(strongest.Blue(), 253);
}

TEST_F(FontTest, LinkStatesUseTheLinkColour)
{
    // Normal and hovered links take the link colour with its alpha of 160. A pressed link halves
    // the channels, 255 to 127, and is drawn opaque. LINK_NONE keeps the text colour although a
    // link colour is set.
    struct Case
    {
        eLinkState state;
        wxColour colour; // alpha as drawn
    } cases[] = {{LINK_NONE, wxColour(255, 255, 255, 255)},
                 {LINK_NORMAL, wxColour(200, 200, 255, 160)},
                 {LINK_HOVER, wxColour(200, 200, 255, 160)},
                 {LINK_PRESSED, wxColour(100, 100, 127, 255)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_Item.linkcolor = "200,200,255,160";
        wxBitmap canvas = Canvas();
        m_Font.DrawText(&m_Skin, "Ml", canvas, wxRect(0, 0, 0, 0), &m_Item, c.state, false);
        const wxColour got = Strongest(canvas);
        // Storing premultiplied and converting back loses a little: blue 255 at alpha 160 can be
        // stored as 159 and come back as 253, hence the tolerance of 3.
        EXPECT_NEAR(got.Red(), c.colour.Red(), 3);
        EXPECT_NEAR(got.Blue(), c.colour.Blue(), 3);
        EXPECT_NEAR(got.Alpha(), c.colour.Alpha(), 1);
    }
    // The element's own font stays as it was.
    EXPECT_FALSE(m_Font.GetFont()->GetUnderlined());
}

// The item holds a colour name instead of numbers. It can be resolved only through the skin passed
// to DrawText, which is why the colour is added there first.
TEST_F(FontTest, NamedColoursResolveThroughTheSkin)
{
    CColor* colour = new CColor("accent");
    colour->Set("color", "0,255,0");
    m_Skin.AddColor(colour);
    m_Item.color = "accent";
    wxBitmap canvas = Canvas();
    m_Font.DrawText(&m_Skin, "W", canvas, wxRect(0, 0, 0, 0), &m_Item, LINK_NONE, false);
    EXPECT_EQ(Strongest(canvas), wxColour(0, 255, 0, 255));
}

// With the last argument true, the returned area has the size of the whole target rectangle, not
// that of the short text.
TEST_F(FontTest, WholeRectangleWorksOnTheTargetArea)
{
    wxBitmap canvas = Canvas();
    const wxRect drawn =
        m_Font.DrawText(&m_Skin, "x", canvas, wxRect(5, 6, 150, 40), &m_Item, LINK_NONE, true);
    EXPECT_EQ(drawn.GetSize(), wxSize(150, 40));
}

TEST_F(FontTest, StrikethroughCrossesTheText)
{
    // This reference is drawn before the attribute changes, because both drawings use the same
    // font object.
    wxBitmap plain = Canvas();
    m_Font.DrawText(&m_Skin, "ooo", plain, wxRect(0, 0, 0, 0), &m_Item, LINK_NONE, false);
    m_Font.Set("strikethrough", "1");
    wxBitmap struck = Canvas();
    m_Font.DrawText(&m_Skin, "ooo", struck, wxRect(0, 0, 0, 0), &m_Item, LINK_NONE, false);
    const wxSize size = m_Font.CalculateTextSize("ooo", &m_Item);
    // The middle row between two letters: empty without, inked with the line.
    int plainInk = 0, struckInk = 0;
    for (int x = 0; x < size.x; ++x)
    {
        // The comparison counts as 1 or 0, so the sums are numbers of inked columns in the middle
        // row. The line fills the gaps between and inside the letters, and a third of the width is
        // the least it must add.
        plainInk += PixelAt(plain, x, size.y / 2).a > 128;
        struckInk += PixelAt(struck, x, size.y / 2).a > 128;
    }
    EXPECT_GT(struckInk, plainInk + size.x / 3);
}

// ---- bitmap fonts ----

namespace
{
class BitmapFontTest : public ::testing::Test
{
protected:
    // A strip of `count` 4 x 6 cells; cell i is filled with red 10 * (i + 1).
    wxString Strip(int count, const wxString& name = "glyphs.png")
    {
        // The false leaves the pixels uninitialised, and SetAlpha() alone does the same for the
        // alpha channel, so the loop below has to write every pixel of both.
        wxImage image(4 * count, 6, false);
        image.SetAlpha();
        for (int i = 0; i < count; ++i)
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    // Each glyph gets its own red, 10 for the first, 20 for the second, so a test
                    // can read from one pixel which glyph was drawn there.
                    image.SetRGB(i * 4 + x, y, 10 * (i + 1), 0, 0);
                    image.SetAlpha(i * 4 + x, y, 255);
                }
        const wxString path = m_Services.m_Root.File(name);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    FakeCoreServices m_Services;
};
} // namespace

TEST_F(BitmapFontTest, AlphabetDefinitions)
{
    // Without any "=" the definition is the alphabet itself, semicolons included. With one, it is
    // a list of characters with optional widths: a missing width means the cell width of 4, and a
    // width that is no number becomes 0.
    struct Case
    {
        const char* definition;
        const char* alphabet;
        // In the last case "=3" names no character, so it is skipped with a warning. "U+63" is the
        // hexadecimal code of "c", which gives "acb" with the widths 2, 1 and 4.
        int width; // of "abc" or of the given alphabet's first three
        bool warns;
    } cases[] = {
        {"abc", "abc", 12, false},
        {"a;bc", "a;bc", 12, false},
        {"a=5;b;c=x", "abc", 5 + 4 + 0, false},
        {"a=2;=3;U+63=1;b", "acb", 2 + 1 + 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.definition);
        CElementBitmapFont font("digits");
        // The strip gets one cell per expected character, which keeps the cell width at 4.
        font.Set("file", Strip(static_cast<int>(strlen(c.alphabet))));
        CapturedLog log;
        font.Set("alphabet", c.definition);
        EXPECT_EQ(font.Get("alphabet"), c.alphabet);
        EXPECT_EQ(font.GetSize(wxString(c.alphabet).Left(3)).x, c.width);
        EXPECT_EQ(log.Contains("Widths for bitmap font \"digits\" are incorrectly defined."), c.warns);
    }
}

TEST_F(BitmapFontTest, MeasuresWithSeparationAndCellHeight)
{
    CElementBitmapFont font("f");
    font.Set("file", Strip(3));
    font.Set("alphabet", "abc");
    font.Set("separation", "2");
    // Separation is added between glyphs and not after the last: four cells of 4 and three gaps of
    // 2 make 22.
    EXPECT_EQ(font.GetSize("abca"), wxSize(4 * 4 + 3 * 2, 6));
    EXPECT_EQ(font.GetSize("zz"), wxSize(4 + 4 + 2, 6)); // unknown: a cell width each
    EXPECT_EQ(font.GetHeight(), 6);
    // Measuring works without an item, unlike DrawText, which then draws nothing.
    EXPECT_EQ(font.CalculateTextSize("ab", nullptr), wxSize(10, 6));
}

TEST_F(BitmapFontTest, DrawsGlyphsRightToLeftWithGaps)
{
    CElementBitmapFont font("f");
    font.Set("file", Strip(3));
    font.Set("alphabet", "abc");
    wxBitmap canvas = CImageTools::CreateBitmap(40, 10, 0);
    // Glyph "c" covers columns 2 to 5, the unknown "x" leaves 6 to 9 empty, and "a" covers 10 to
    // 13. Column 14 is the first one past the text.
    const wxRect drawn = font.Draw(canvas, 2, 1, "cxa");
    EXPECT_EQ(drawn, wxRect(2, 1, 12, 6));
    EXPECT_EQ(PixelAt(canvas, 2, 1), (Px{30, 0, 0, 255}));
    EXPECT_EQ(PixelAt(canvas, 6, 1).a, 0); // the unknown character's gap
    EXPECT_EQ(PixelAt(canvas, 10, 6), (Px{10, 0, 0, 255}));
    EXPECT_EQ(PixelAt(canvas, 14, 1).a, 0);
}

// The advance moves the next glyph but does not crop the cell: "a" still paints columns 0 to 3
// although "b" starts at 2. Drawing from right to left decides that "a" wins in columns 2 and 3.
TEST_F(BitmapFontTest, NarrowAdvancesOverlapTheNextGlyph)
{
    CElementBitmapFont font("f");
    font.Set("file", Strip(3));
    font.Set("alphabet", "a=2;b;c");
    wxBitmap canvas = CImageTools::CreateBitmap(20, 10, 0);
    font.Draw(canvas, 0, 0, "ab");
    // "a" advances 2, so "b" starts at 2 and "a"'s cell (drawn later) lies
    // over its first two columns.
    EXPECT_EQ(PixelAt(canvas, 0, 0).r, 10);
    EXPECT_EQ(PixelAt(canvas, 3, 0).r, 10);
    EXPECT_EQ(PixelAt(canvas, 4, 0).r, 20);
    EXPECT_EQ(PixelAt(canvas, 5, 0).r, 20);
    EXPECT_EQ(PixelAt(canvas, 6, 0).a, 0);
}

// Two glyphs measure 8x6, so in the bottom right corner of a 40x20 area they start at 40 - 8 = 32
// and 20 - 6 = 14. The canvas's last pixel then belongs to "b", with red 20.
TEST_F(BitmapFontTest, DrawTextPlacesByAlignment)
{
    CElementBitmapFont font("f");
    font.Set("file", Strip(3));
    font.Set("alphabet", "abc");
    AppearanceItem item;
    item.align = ALIGN_BOTTOM_RIGHT;
    wxBitmap canvas = CImageTools::CreateBitmap(40, 20, 0);
    TestSkin skin;
    EXPECT_EQ(font.DrawText(&skin, "ab", canvas, wxRect(0, 0, 40, 20), nullptr, LINK_NONE, false), wxRect());
    EXPECT_EQ(font.DrawText(&skin, "ab", canvas, wxRect(0, 0, 40, 20), &item, LINK_NONE, false),
              wxRect(32, 14, 8, 6));
    EXPECT_EQ(PixelAt(canvas, 39, 19).r, 20);
}

// Glyphs are cut from a single image. A strip divided into frames offers none, so all sizes are
// zero and drawing returns the empty rectangle.
TEST_F(BitmapFontTest, MissingStripOrMultiFrameDrawsNothing)
{
    CapturedLog log;
    CElementBitmapFont multi("f");
    multi.Set("file", Strip(4));
    multi.Set("frames", "2");
    multi.Set("alphabet", "abcd");
    EXPECT_EQ(multi.GetSize("ab"), wxSize(0, 0));
    EXPECT_EQ(multi.GetHeight(), 0);
    wxBitmap canvas = CImageTools::CreateBitmap(20, 10, 0);
    EXPECT_EQ(multi.Draw(canvas, 0, 0, "ab"), wxRect());

    CElementBitmapFont missing("m");
    missing.Set("file", m_Services.m_Root.File("none.png"));
    // Widths given in the alphabet do not need the strip: 3 + 3 = 6 is still measured, while the
    // height, which comes from the image, is 0.
    missing.Set("alphabet", "a=3;b=3;c");
    EXPECT_EQ(missing.GetSize("ab"), wxSize(6, 0));
}
