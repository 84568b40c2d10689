// Bitmaps drawn by the items' routines, read back pixel by pixel: natural
// size, stretched and tiled nine-part images, uniform scaling, the margin
// clamp and the alpha threshold.

#include "ItemTestSupport.h"

#include "ImageTools.h"

#include <gtest/gtest.h>

namespace
{
// A program bitmap whose pixel (x, y) is red x, green y, blue `blue`,
// alpha `alpha` (premultiplied as program bitmaps are).
wxBitmap Gradient(int width, int height, int blue = 200, int alpha = 255)
{
    wxBitmap bitmap(GradientImage(width, height, blue, alpha), 32);
    // With alpha 255 the colours stay as they are and still spell out the coordinates. With a
    // lower alpha they shrink, so such a bitmap is good only for alpha checks.
    CImageTools::PreMultiplyAlpha(bitmap);
    return bitmap;
}

wxBitmap Canvas(int width, int height)
{
    // Starts fully transparent, which is what lets Empty tell untouched pixels from drawn ones.
    return CImageTools::CreateBitmap(width, height, 0);
}

// The source pixel a target pixel shows: red and green are the source's
// x and y.
wxPoint SourceOf(const wxBitmap& target, int x, int y)
{
    // Works only for opaque sources of at most 256 pixels a side, since each coordinate has to fit
    // into one colour byte.
    const Px p = PixelAt(target, x, y);
    return wxPoint(p.r, p.g);
}

bool Empty(const wxBitmap& target, int x, int y)
{
    return PixelAt(target, x, y).a == 0;
}

TEST(DrawBitmap, NinePartStretch)
{
    const wxBitmap source = Gradient(30, 30);
    wxBitmap target = Canvas(100, 50);
    wxArrayInt margins;
    // Ten on each side of a 30 x 30 source leaves a 10 x 10 centre.
    margins.assign(4, 10);
    const wxRect drawn =
        CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_STRETCH, margins, target, wxRect(0, 0, 100, 50), 0);
    EXPECT_EQ(wxRect(0, 0, 100, 50), drawn);

    // Corners at their own size.
    EXPECT_EQ(wxPoint(3, 4), SourceOf(target, 3, 4));
    // Corners are measured from their own edge: 95 is 5 short of 100, so it shows source column 30
    // - 5 = 25.
    EXPECT_EQ(wxPoint(25, 2), SourceOf(target, 95, 2));
    EXPECT_EQ(wxPoint(2, 25), SourceOf(target, 2, 45));
    EXPECT_EQ(wxPoint(29, 29), SourceOf(target, 99, 49));
    // Edges keep their depth and stretch along their length.
    EXPECT_EQ(5, SourceOf(target, 5, 25).x);
    // Row 25 is halfway down the stretched part from 10 to 40, so it shows about the middle of
    // source rows 10 to 19. The tolerance of 1 allows for interpolation.
    EXPECT_NEAR(15, SourceOf(target, 5, 25).y, 1);
    EXPECT_EQ(2, SourceOf(target, 50, 2).y);
    EXPECT_NEAR(15, SourceOf(target, 50, 2).x, 1);
    EXPECT_EQ(27, SourceOf(target, 50, 47).y);
    // The 10 x 10 centre fills 80 x 30.
    EXPECT_NEAR(10, SourceOf(target, 10, 10).x, 1);
    EXPECT_NEAR(15, SourceOf(target, 50, 25).x, 1);
    EXPECT_NEAR(15, SourceOf(target, 50, 25).y, 1);
    EXPECT_NEAR(19, SourceOf(target, 89, 39).x, 1);
    EXPECT_NEAR(19, SourceOf(target, 89, 39).y, 1);
    // Samples the whole target for gaps between the nine parts; each pixel tested has to be
    // opaque.
    for (int x = 0; x < 100; x += 7)
        for (int y = 0; y < 50; y += 7)
            EXPECT_EQ(255, PixelAt(target, x, y).a) << x << "," << y;
}

TEST(DrawBitmap, MarginsLargerThanTheBitmapAreReducedForTheCaller)
{
    const wxBitmap source = Gradient(30, 20);
    wxBitmap target = Canvas(100, 50);
    wxArrayInt margins;
    margins.push_back(40);
    margins.push_back(0);
    margins.push_back(0);
    margins.push_back(25);
    // The margins are changed in place: 40 is cut to the source width of 30 and 25 to its height
    // of 20. A caller that keeps the array draws with the reduced values from then on.
    CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_STRETCH, margins, target, wxRect(0, 0, 100, 50), 0);
    EXPECT_EQ(30, margins[0]);
    EXPECT_EQ(0, margins[1]);
    EXPECT_EQ(0, margins[2]);
    EXPECT_EQ(20, margins[3]);
}

TEST(DrawBitmap, TileRepeatsPiecesAtTheirSize)
{
    const wxBitmap source = Gradient(20, 20);
    wxBitmap target = Canvas(60, 20);
    wxArrayInt margins;
    margins.assign(4, 0);
    // Tiles start at 0, 20 and 40, and the last one is cut at 50, so column 49 shows source column
    // 9. The canvas is wider than the rectangle to show that nothing spills over.
    CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_TILE, margins, target, wxRect(0, 0, 50, 20), 0);
    EXPECT_EQ(wxPoint(5, 5), SourceOf(target, 5, 5));
    EXPECT_EQ(wxPoint(5, 5), SourceOf(target, 25, 5));
    EXPECT_EQ(wxPoint(5, 5), SourceOf(target, 45, 5));
    EXPECT_EQ(wxPoint(9, 19), SourceOf(target, 49, 19));
    EXPECT_TRUE(Empty(target, 50, 5));

    // With margins: the borders tile along their edge, the corners stay.
    wxBitmap framed = Canvas(70, 40);
    margins.assign(4, 5);
    CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_TILE, margins, framed, wxRect(0, 0, 70, 40), 0);
    EXPECT_EQ(wxPoint(17, 2), SourceOf(framed, 67, 2));
    EXPECT_EQ(wxPoint(5, 2), SourceOf(framed, 5, 2));
    // The middle piece is 10 wide, source columns 5 to 14, so it starts again at 15 and shows
    // column 5 once more.
    EXPECT_EQ(wxPoint(5, 2), SourceOf(framed, 15, 2));
    EXPECT_EQ(wxPoint(6, 6), SourceOf(framed, 16, 16));
    EXPECT_EQ(wxPoint(2, 5), SourceOf(framed, 2, 15));
}

TEST(DrawBitmap, UniformKeepsTheProportions)
{
    const wxBitmap source = Gradient(100, 50);
    wxBitmap target = Canvas(40, 40);
    wxArrayInt margins;
    margins.assign(4, 0);
    const wxRect drawn =
        CItem::DrawBitmap(&source, ALIGN_CENTER, SCALING_UNIFORM, margins, target, wxRect(0, 0, 40, 40), 0);
    // The width limits the scale to 40 / 100, which makes the height 20; centring leaves 10 empty
    // rows above and below.
    EXPECT_EQ(wxRect(0, 10, 40, 20), drawn);
    EXPECT_TRUE(Empty(target, 20, 5));
    EXPECT_FALSE(Empty(target, 20, 15));
    EXPECT_FALSE(Empty(target, 0, 29));
    EXPECT_TRUE(Empty(target, 20, 31));
}

TEST(DrawBitmap, NoneAndSameSizeDrawTheBitmapAsItIs)
{
    const wxBitmap source = Gradient(10, 10);
    wxBitmap target = Canvas(50, 50);
    wxArrayInt margins;
    margins.assign(4, 3);
    // The result is the whole rectangle passed in, not the 10 x 10 pixels painted in its middle
    // from (20, 20).
    EXPECT_EQ(wxRect(0, 0, 50, 50),
              CItem::DrawBitmap(&source, ALIGN_CENTER, SCALING_NONE, margins, target, wxRect(0, 0, 50, 50), 0));
    EXPECT_EQ(wxPoint(0, 0), SourceOf(target, 20, 20));
    EXPECT_EQ(wxPoint(9, 9), SourceOf(target, 29, 29));
    EXPECT_TRUE(Empty(target, 19, 20));
    EXPECT_TRUE(Empty(target, 30, 30));

    wxBitmap same = Canvas(20, 20);
    // The rectangle has the bitmap's own size, so pixels are copied one to one and the margins
    // keep their value of 3.
    EXPECT_EQ(wxRect(5, 5, 10, 10),
              CItem::DrawBitmap(&source, ALIGN_CENTER, SCALING_STRETCH, margins, same, wxRect(5, 5, 10, 10), 0));
    EXPECT_EQ(wxPoint(4, 4), SourceOf(same, 9, 9));
    EXPECT_EQ(3, margins[0]);

    wxBitmap none = Canvas(10, 10);
    // A null bitmap and an invalid one both give an empty rectangle, so callers need no check of
    // their own.
    EXPECT_EQ(wxRect(), CItem::DrawBitmap(nullptr, ALIGN_CENTER, SCALING_NONE, margins, none, wxRect(0, 0, 9, 9), 0));
    wxBitmap invalid;
    EXPECT_EQ(wxRect(), CItem::DrawBitmap(&invalid, ALIGN_CENTER, SCALING_NONE, margins, none, wxRect(0, 0, 9, 9), 0));
}

TEST(DrawBitmap, AlphaThresholdIsHandedToTheBlit)
{
    const wxBitmap faint = Gradient(10, 10, 200, 100);
    wxBitmap target = Canvas(10, 10);
    wxArrayInt margins;
    margins.assign(4, 0);
    // Alpha 100 is below the threshold of 128, so nothing is drawn and the same canvas can serve
    // the second call, where threshold 0 lets the pixel through unchanged.
    CItem::DrawBitmap(&faint, ALIGN_TOP_LEFT, SCALING_NONE, margins, target, wxRect(0, 0, 10, 10), 128);
    EXPECT_TRUE(Empty(target, 5, 5));
    CItem::DrawBitmap(&faint, ALIGN_TOP_LEFT, SCALING_NONE, margins, target, wxRect(0, 0, 10, 10), 0);
    EXPECT_EQ(100, PixelAt(target, 5, 5).a);
}

TEST(DrawBitmap, AlignedCopyIsCutToTheRectangle)
{
    const wxBitmap source = Gradient(20, 20);
    wxBitmap target = Canvas(40, 40);
    // With true as the last argument the 20 x 20 copy is cut to the 10 x 5 rectangle, so its last
    // pixel shows source (9, 4).
    EXPECT_EQ(wxRect(10, 10, 10, 5),
              CItem::DrawBitmap(target, source, ALIGN_TOP_LEFT, wxRect(10, 10, 10, 5), wxSize(20, 20), true));
    EXPECT_EQ(wxPoint(9, 4), SourceOf(target, 19, 14));
    EXPECT_TRUE(Empty(target, 20, 10));
    EXPECT_TRUE(Empty(target, 10, 15));
    wxBitmap whole = Canvas(40, 40);
    // With false nothing is cut: the rectangle is empty, yet the whole bitmap is drawn with its
    // bottom right corner at (20, 20), which puts it at (0, 0).
    EXPECT_EQ(wxRect(0, 0, 20, 20),
              CItem::DrawBitmap(whole, source, ALIGN_BOTTOM_RIGHT, wxRect(20, 20, 0, 0), wxSize(20, 20), false));
    EXPECT_EQ(wxPoint(19, 19), SourceOf(whole, 19, 19));
}
} // namespace
