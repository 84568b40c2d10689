// Bitmap, solid and gradient elements: loading, frames, filters, rotation
// and rendering.

#include "CapturedLog.h"
#include "Config.h"
#include "ElementBitmap.h"
#include "ElementGradient.h"
#include "ElementSolid.h"
#include "ImageTools.h"
#include "ElementTestSupport.h"
#include "TestSupport.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

namespace
{
class BitmapElementTest : public ::testing::Test
{
protected:
    // Creates the parent folders first, so a name such as "lang/Suomi/title.png" can be saved
    // directly. A failed save is recorded as a test failure, but the path is still returned.
    wxString Save(const wxString& name, const wxImage& image)
    {
        const wxString path = m_Services.m_Root.File(name);
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    FakeCoreServices m_Services;
};

// Counts lines, not occurrences: a line holding the text twice adds one. The tests use it to tell
// a message logged once from one repeated on every call.
int CountLines(const CapturedLog& log, const wxString& text)
{
    int count = 0;
    for (const wxString& line : wxSplit(log.All(), '\n'))
        if (line.Contains(text))
            ++count;
    return count;
}
} // namespace

TEST_F(BitmapElementTest, FramesOfAStripCountFromOne)
{
    // In this image red equals the column, green the row, and blue is the constant 7, so a pixel
    // tells which part of the strip it was cut from.
    const wxString path = Save("strip.png", GradientImage(90, 30, 7));
    struct Case
    {
        // Ignoring the first frame drops the strip's left cell and renumbers the rest: frame 1
        // then starts at column 30 instead of 0, and the last index falls from 3 to 2.
        bool ignoreFirst;
        size_t entries;
        int firstCellX; // red of frame 1's left column
    } cases[] = {{false, 4, 0}, {true, 3, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ignoreFirst);
        CElementBitmap element("strip");
        element.Set("file", path);
        element.Set("frames", "3");
        element.SetIgnoreFirstFrame(c.ignoreFirst);
        CapturedLog log;
        // With several frames index 0 is an empty slot. Asking for it yields null without the
        // "couldn't be found" message that an index past the end produces.
        EXPECT_EQ(element.GetBitmap(0), nullptr);
        EXPECT_FALSE(log.Contains("couldn't be found"));
        wxBitmap* first = element.GetBitmap(1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetSize(), wxSize(30, 30));
        EXPECT_EQ(PixelAt(*first, 0, 5), (Px{c.firstCellX, 5, 7, 255}));
        const int last = static_cast<int>(c.entries) - 1;
        ASSERT_NE(element.GetBitmap(last), nullptr);
        // Column 29 of the last cell is column 89 of the strip in both cases, which shows that the
        // cells reach the right edge.
        EXPECT_EQ(PixelAt(*element.GetBitmap(last), 29, 0).r, 89);
        EXPECT_EQ(element.GetBitmap(last + 1), nullptr);
        EXPECT_TRUE(
            log.Contains(wxString::Format("Bitmap (strip) with frame %i couldn't be found.", last + 1)));
    }
}

// A strip is cut across its width only when it is wider than high. A square one is cut by height,
// so 30x30 with three frames gives cells of 30x10.
TEST_F(BitmapElementTest, CellsFollowTheLongerSide)
{
    struct Case
    {
        int w, h, frames;
        wxSize cell;
        // 100 does not divide by 3, so the cells are rounded down to 33 and the remaining pixel is
        // dropped. The mismatch is logged, yet all three frames stay usable.
        const char* message;
    } cases[] = {
        {30, 90, 3, wxSize(30, 30), nullptr},
        {30, 30, 3, wxSize(30, 10), nullptr},
        {100, 30, 3, wxSize(33, 30), "has illegal width (100). Unable to divide it to 3 frames."},
        {30, 100, 3, wxSize(30, 33), "has illegal height (100). Unable to divide it to 3 frames."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%ix%i", c.w, c.h).ToStdString());
        const wxString path = Save(wxString::Format("cells%ix%i.png", c.w, c.h), GradientImage(c.w, c.h, 0));
        CElementBitmap element("cells");
        element.Set("file", path);
        element.Set("frames", wxString::Format("%i", c.frames));
        CapturedLog log;
        for (int i = 1; i <= c.frames; ++i)
        {
            ASSERT_NE(element.GetBitmap(i), nullptr);
            EXPECT_EQ(element.GetBitmap(i)->GetSize(), c.cell);
        }
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.All();
        else
            EXPECT_FALSE(log.Contains("illegal"));
    }
}

// Counts of zero, below zero or not numeric act like 1. The whole image then sits at index 0, and
// index 1 is out of range, the reverse of a strip with several frames.
TEST_F(BitmapElementTest, SingleFrameIsTheWholeImage)
{
    const wxString path = Save("one.png", GradientImage(20, 10, 3));
    for (const char* frames : {"1", "0", "-4", "abc"})
    {
        SCOPED_TRACE(frames);
        CElementBitmap element("one");
        element.Set("file", path);
        element.Set("frames", frames);
        ASSERT_NE(element.GetBitmap(0), nullptr);
        EXPECT_EQ(element.GetBitmap(0)->GetSize(), wxSize(20, 10));
        CapturedLog log;
        EXPECT_EQ(element.GetBitmap(1), nullptr);
        EXPECT_TRUE(log.Contains("Bitmap (one) with frame 1 couldn't be found."));
    }
}

// Five frames over two pixels give a cell width of 2 / 5 = 0, so no frame can be cut. The element
// reports no bitmap instead of an empty one.
TEST_F(BitmapElementTest, MoreFramesThanPixelsGiveEmptyCells)
{
    const wxString path = Save("tiny.png", GradientImage(2, 1, 0));
    CElementBitmap element("tiny");
    element.Set("file", path);
    element.Set("frames", "5");
    CapturedLog log;
    // HasBitmap is the first query here, so it has to trigger the load itself; otherwise the width
    // message would not be in the log.
    EXPECT_FALSE(element.HasBitmap(3));
    EXPECT_TRUE(log.Contains("illegal width (2)"));
}

// The element remembers a failed load. Five GetBitmap calls and one HasBitmap call leave a single
// message, so a caller that asks on every repaint does not flood the log.
TEST_F(BitmapElementTest, FailedLoadIsReportedOnceUntilTheElementChanges)
{
    CElementBitmap element("missing");
    element.Set("file", m_Services.m_Root.File("nothing.png"));
    CapturedLog log;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(element.GetBitmap(0), nullptr);
    EXPECT_FALSE(element.HasBitmap(0));
    EXPECT_EQ(CountLines(log, "Unable to open file:"), 1) << log.All();
    EXPECT_EQ(CountLines(log, "couldn't be found"), 0) << log.All();

    // A new file name is tried again.
    const wxString path = Save("now.png", GradientImage(4, 4, 0));
    // Setting an attribute clears the remembered failure, so the next request reads the file
    // again.
    element.Set("file", path);
    EXPECT_NE(element.GetBitmap(0), nullptr);

    log.Reset();
    CElementBitmap unnamed("unnamed");
    EXPECT_EQ(unnamed.GetBitmap(0), nullptr);
    EXPECT_EQ(unnamed.GetBitmap(0), nullptr);
    EXPECT_EQ(CountLines(log, "Bitmap is missing a filename."), 1);

    log.Reset();
    // This file exists but cannot be decoded. That takes a different path from a missing file,
    // with its own message, and is reported once as well.
    ASSERT_TRUE(WriteFile(m_Services.m_Root.File("broken.png"), "not a picture"));
    CElementBitmap broken("broken");
    broken.Set("file", m_Services.m_Root.File("broken.png"));
    EXPECT_EQ(broken.GetBitmap(0), nullptr);
    EXPECT_EQ(broken.GetBitmap(0), nullptr);
    EXPECT_EQ(CountLines(log, "Unable to create bitmap:"), 1);
}

// Changing an attribute after a bitmap was handed out makes the next GetBitmap build a new one.
// Each bitmap is therefore read before the following Set.
TEST_F(BitmapElementTest, OpacityAndFiltersApplyOnReload)
{
    const wxString path = Save("plain.png", GradientImage(4, 4, 200));
    CElementBitmap element("plain");
    element.Set("file", path);
    wxBitmap* before = element.GetBitmap(0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(PixelAt(*before, 2, 3), (Px{2, 3, 200, 255}));

    element.Set("opacity", "50");
    wxBitmap* half = element.GetBitmap(0);
    ASSERT_NE(half, nullptr);
    const Px p = PixelAt(*half, 2, 3);
    // Half of 255 is 127.5, cut to 127. Blue 200 is then stored as about 200 * 127 / 255 = 99.6,
    // hence the tolerance of one below.
    EXPECT_EQ(p.a, 127);
    // Stored premultiplied.
    EXPECT_NEAR(p.b, 100, 1);

    // Opacity goes back to 100 so that brightness is seen alone: the pixel must be full white with
    // full alpha.
    element.Set("opacity", "100");
    element.Set("brightness", "1");
    EXPECT_EQ(PixelAt(*element.GetBitmap(0), 2, 3), (Px{255, 255, 255, 255}));
    EXPECT_EQ(element.Get("brightness"), "1.000000");
    EXPECT_EQ(element.Get("opacity"), "100");
}

TEST_F(BitmapElementTest, ImageWithoutAlphaBecomesOpaque)
{
    wxImage image = GradientImage(3, 3, 9);
    // Guards the premise: if the source already had an alpha channel, the check at the end would
    // prove nothing about adding one. Only alpha is compared because JPEG does not keep colours
    // exactly.
    ASSERT_FALSE(image.HasAlpha());
    const wxString path = m_Services.m_Root.File("photo.jpg");
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_JPEG));
    CElementBitmap element("photo");
    element.Set("file", path);
    ASSERT_NE(element.GetBitmap(0), nullptr);
    EXPECT_EQ(PixelAt(*element.GetBitmap(0), 1, 1).a, 255);
}

TEST_F(BitmapElementTest, QuarterTurnSwapsTheSides)
{
    const wxString path = Save("wide.png", GradientImage(40, 20, 0, 255));
    CElementBitmap element("wide");
    element.Set("file", path);
    element.Set("rotate", "90");
    ASSERT_NE(element.GetBitmap(0), nullptr);
    EXPECT_EQ(element.GetBitmap(0)->GetSize(), wxSize(20, 40));
    // Turned clockwise: the image's top-left corner (red 0, green 0) ends up
    // at the top right, its bottom-left corner (green 19) at the top left.
    EXPECT_LT(PixelAt(*element.GetBitmap(0), 18, 1).g, 4);
    // Samples lie one pixel in from the corners and are compared with bounds, not exact values,
    // which leaves room for resampling during the turn.
    EXPECT_GT(PixelAt(*element.GetBitmap(0), 1, 1).g, 15);

    // A half turn keeps the 40x20 size, and the cut into frames follows the turned image's longer
    // side, so two frames are 20x20 each.
    element.Set("frames", "2");
    element.Set("rotate", "180");
    ASSERT_NE(element.GetBitmap(2), nullptr);
    EXPECT_EQ(element.GetBitmap(2)->GetSize(), wxSize(20, 20));
}

// "%L" in the file name stands for the language folder. "Klingon" has no folder and gets English,
// while "Suomi (Finland)" finds the folder named by the part before the parenthesis.
TEST_F(BitmapElementTest, LanguageFolderFallsBackToEnglish)
{
    Save("lang/English/title.png", GradientImage(5, 5, 1));
    Save("lang/Suomi/title.png", GradientImage(6, 6, 1));
    CConfig config(false);
    // The services hold a plain pointer to a local object. It is reset at the end of the test
    // because m_Services outlives config.
    m_Services.m_Config = &config;
    struct Case
    {
        const char* language;
        int width;
        const char* folder;
    } cases[] = {{"Klingon", 5, "English"}, {"Suomi", 6, "Suomi"}, {"Suomi (Finland)", 6, "Suomi"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        config.m_SkinLanguage.m_Value = c.language;
        CElementBitmap element("title");
        element.Set("file", m_Services.m_Root.File("lang/%L/title.png"));
        ASSERT_NE(element.GetBitmap(0), nullptr);
        EXPECT_EQ(element.GetBitmap(0)->GetWidth(), c.width);
        // Loading writes the resolved path back into the attribute, so "file" no longer contains
        // "%L" afterwards.
        EXPECT_EQ(element.Get("file"), m_Services.m_Root.File(wxString("lang/") + c.folder + "/title.png"));
    }
    m_Services.m_Config = nullptr;
}

// Bitmaps can be put into a slot directly, with no file name set. Filling slot 2 leaves slot 0
// empty, and storing to slot 2 again replaces the 3-pixel bitmap with the 4-pixel one.
TEST_F(BitmapElementTest, StoredBitmapsAreNotLoadedFromTheFile)
{
    CElementBitmap element("stored");
    element.SetBitmap(new wxBitmap(CImageTools::CreateBitmap(3, 3, 255)), 2);
    EXPECT_FALSE(element.HasBitmap(0));
    EXPECT_TRUE(element.HasBitmap(2));
    element.SetBitmap(new wxBitmap(CImageTools::CreateBitmap(4, 4, 255)), 2);
    EXPECT_EQ(element.GetBitmap(2)->GetWidth(), 4);
}

TEST(SolidAndGradient, RenderPremultipliedPixels)
{
    // Channels are stored as value * alpha >> 8: 255 * 255 >> 8 = 254, 255 * 128 >> 8 = 127, and 3
    // * 4 >> 8 = 0. Channels left out of the text count as 255, and a fifth number is ignored.
    struct Case
    {
        const char* color;
        Px pixel;
        const char* text;
    } cases[] = {
        {"255,0,0", {254, 0, 0, 255}, "255,0,0,255"}, // premultiplied with a shift by 8
        {"0", {0, 254, 254, 255}, "0,255,255,255"},
        {"255,255,255,128", {127, 127, 127, 128}, "255,255,255,128"},
        {"1,2,3,4,5", {0, 0, 0, 4}, "1,2,3,4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.color);
        CElementSolid solid("fill");
        solid.Set("color", c.color);
        // The frame index does not matter to a solid: 7 and 0 both yield the 1x1 bitmap, although
        // HasBitmap(0) says false.
        ASSERT_NE(solid.GetBitmap(7), nullptr);
        EXPECT_EQ(solid.GetBitmap(0)->GetSize(), wxSize(1, 1));
        EXPECT_EQ(PixelAt(*solid.GetBitmap(0), 0, 0), c.pixel);
        EXPECT_EQ(solid.Get("color"), c.text);
        EXPECT_FALSE(solid.HasBitmap(0));
    }
    CElementSolid solid("fill");
    solid.Set("color", "0,0,255");
    EXPECT_EQ(PixelAt(*solid.GetBitmap(0), 0, 0).b, 254);
    // A bitmap was already built from the blue, so this fails if the element keeps it after the
    // colour changes.
    solid.Set("color", "0,255,0");
    EXPECT_EQ(PixelAt(*solid.GetBitmap(0), 0, 0), (Px{0, 254, 0, 255}));
}

// The ramp has 256 steps along its direction and is one pixel thick, so position and step match:
// step 128 has the value 128, stored as 128 * 255 >> 8 = 127.
TEST(SolidAndGradient, GradientRunsFromFirstToSecondColour)
{
    CElementGradient gradient("ramp");
    gradient.Set("color1", "0,0,0");
    gradient.Set("color2", "255,255,255");
    gradient.Set("direction", "horizontal");
    wxBitmap* strip = gradient.GetBitmap(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetSize(), wxSize(256, 1));
    EXPECT_EQ(PixelAt(*strip, 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*strip, 255, 0), (Px{254, 254, 254, 255}));
    EXPECT_EQ(PixelAt(*strip, 128, 0), (Px{127, 127, 127, 255})); // 128 before premultiplying
    EXPECT_FALSE(gradient.HasBitmap(0));

    gradient.Set("direction", "Vertical");
    gradient.Set("color2", "0,0,0,0");
    strip = gradient.GetBitmap(0);
    EXPECT_EQ(strip->GetSize(), wxSize(1, 256));
    // Alpha is interpolated like the colours. The second colour has alpha 0, so the bottom row is
    // transparent while the top row is opaque.
    EXPECT_EQ(PixelAt(*strip, 0, 255).a, 0);
    EXPECT_EQ(PixelAt(*strip, 0, 0).a, 255);
    EXPECT_EQ(gradient.Get("color2"), "0,0,0,0");

    CapturedLog log;
    // An unknown direction is logged and the ramp stays vertical, so a mistyped value still gives
    // a usable bitmap.
    gradient.Set("direction", "diagonal");
    EXPECT_EQ(gradient.GetBitmap(0)->GetSize(), wxSize(1, 256));
    EXPECT_TRUE(log.Contains("Unknown direction (diagonal) for gradient (ramp)"));
}

// Set with an unknown key leaves the earlier colour alone, and Get with one returns an empty text.
// Both log a warning, while a known key in upper case is accepted.
TEST(Elements, UnknownKeysWarnAndChangeNothing)
{
    CElementSolid solid("s");
    solid.Set("color", "1,2,3,4");
    CapturedLog log;
    solid.Set("colour", "9,9,9");
    EXPECT_EQ(solid.Get("bogus"), "");
    EXPECT_TRUE(log.Contains("CElement::Set(): Unknown field: colour"));
    EXPECT_TRUE(log.Contains("CElement::Get(): Unknown field: bogus"));
    EXPECT_EQ(solid.Get("COLOR"), "1,2,3,4");
}
