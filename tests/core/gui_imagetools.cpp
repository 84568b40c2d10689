/*
 * Tests CImageTools pixel by pixel. Bitmaps are built from Px lists by MakeBitmap, passed through
 * blitting, rotation or alpha changes, and read back with Read; wxImage results are checked
 * through their own getters. Expected values are worked out by hand or come from Rule, a second
 * implementation of the blending. The Resources fixture writes its own picture archive for the
 * loading tests. The clip rectangle, log target, log mask and dark mode override are shared by the
 * whole process, so tests that change them must put them back.
 */
#include "ImageTools.h"
#include "Log.h"
#include "TestSupport.h"
#include "WindowImplOSX.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>
#include <wx/rawbmp.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One pixel as the tests write it: alpha first, then the colour.
struct Px
{
    // Wider than a colour channel, so that Rule can pass 255 before it clamps.
    int a, r, g, b;
    bool operator==(const Px& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
};

// Has to live in the namespace of Px, where GoogleTest finds it when it prints a failed
// comparison.
std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(a" << p.a << " r" << p.r << " g" << p.g << " b" << p.b << ")";
}

// Takes the pixels row by row, either w * h of them or a single one that fills the whole bitmap. A
// list of another length would be read past its end.
wxBitmap MakeBitmap(int w, int h, const std::vector<Px>& pixels)
{
    wxBitmap bitmap(w, h, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y)
    {
        // The inner loop moves a copy, so that row still marks the start of the line when OffsetY
        // steps down. Stepping from the end of a line would start the next one in the wrong
        // column.
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p)
        {
            const Px& v = pixels[pixels.size() == 1 ? 0 : y * w + x];
            p.Alpha() = v.a;
            p.Red() = v.r;
            p.Green() = v.g;
            p.Blue() = v.b;
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

wxBitmap Filled(int w, int h, Px v)
{
    return MakeBitmap(w, h, {v});
}

// Returns the pixels in the order MakeBitmap takes them, so pixel (x, y) is at y * width + x and
// whole pictures can be compared as vectors.
std::vector<Px> Read(const wxBitmap& bitmap)
{
    wxBitmap copy = bitmap; // raw access needs a non-const bitmap; pixels are shared
    wxAlphaPixelData data(copy);
    std::vector<Px> out;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < copy.GetHeight(); ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < copy.GetWidth(); ++x, ++p)
            out.push_back({p.Alpha(), p.Red(), p.Green(), p.Blue()});
        row.OffsetY(data, 1);
    }
    return out;
}

Px At(const wxBitmap& bitmap, int x, int y)
{
    // Reads the whole bitmap for one pixel, which is acceptable only because the test pictures are
    // tiny.
    return Read(bitmap)[y * bitmap.GetWidth() + x];
}

// The compositing rule written out independently, for premultiplied pixels.
Px Rule(Px s, Px d, int minAlpha)
{
    // Comes first because the threshold beats everything: a destination below it stays as it is
    // even under an opaque source.
    if (d.a < minAlpha)
        return d;
    // Has to precede the test for a transparent source. A transparent pixel drawn on {0, 50, 50,
    // 50} then gives {0, 0, 0, 0} and clears the stray colour instead of keeping it.
    if (s.a == 255 || d.a == 0)
        return s;
    if (s.a == 0)
        return d;
    // The source is premultiplied and is added unscaled. Half grey over white gives 128 + 255 *
    // 127 / 256 = 128 + 126 = 254; dividing by 256 costs one step against pure white.
    auto c = [&](int sc, int dc) { return sc + dc * (255 - s.a) / 256; };
    // The clamp is needed: alpha 128 over 255 gives 255 + 128 - 127 = 256.
    return {std::min(255, d.a + s.a - d.a * s.a / 256), c(s.r, d.r), c(s.g, d.g), c(s.b, d.b)};
}

// A deterministic mixture of opaque, transparent and part-transparent
// premultiplied pixels.
std::vector<Px> Pattern(int w, int h, int seed)
{
    std::vector<Px> out;
    for (int i = 0; i < w * h; ++i)
    {
        // 37 leaves remainder 2 when divided by 7, so k passes through all seven values within any
        // seven successive pixels, and each picture of that size has transparent, opaque and
        // partly transparent ones.
        const int k = (i * 37 + seed * 11) % 7;
        const int a = k == 0 ? 0 : (k == 1 ? 255 : (k * 36 + seed) % 256);
        // Each colour is scaled by a / 255 and so never exceeds its alpha, as premultiplied pixels
        // require.
        out.push_back(
            {a, a * ((i * 13) % 256) / 255, a * ((i * 29 + seed) % 256) / 255, a * ((i * 7) % 256) / 255});
    }
    return out;
}

// Sets the clip rectangle shared by all blits for the length of a scope. The destructor sets it to
// empty rather than to its former value, so guards must not be nested.
class ClipGuard
{
public:
    explicit ClipGuard(const wxRect& clip) { CImageTools::c_ClipRect = clip; }
    ~ClipGuard() { CImageTools::c_ClipRect = wxRect(0, 0, 0, 0); }
};
} // namespace

TEST(ImagePixelRule, Cases)
{
    struct Case
    {
        const char* what;
        Px src, dst;
        int minAlpha;
        Px expected;
    };
    const Case cases[] = {
        {"opaque source replaces", {255, 10, 20, 30}, {255, 200, 200, 200}, 0, {255, 10, 20, 30}},
        {"transparent source keeps opaque destination", {0, 0, 0, 0}, {255, 9, 8, 7}, 0, {255, 9, 8, 7}},
        {"anything is copied onto transparent", {0, 0, 0, 0}, {0, 50, 50, 50}, 0, {0, 0, 0, 0}},
        {"half grey over white", {128, 128, 128, 128}, {255, 255, 255, 255}, 0, {255, 254, 254, 254}},
        {"half over half", {100, 50, 40, 30}, {100, 80, 80, 80}, 0, {161, 98, 88, 78}},
        {"threshold keeps transparent destination", {255, 1, 2, 3}, {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
        {"threshold passes equal alpha", {255, 1, 2, 3}, {64, 5, 5, 5}, 64, {255, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        wxBitmap src = Filled(1, 1, c.src);
        wxBitmap dst = Filled(1, 1, c.dst);
        CImageTools::AlphaBlit(src, wxRect(0, 0, 1, 1), dst, wxRect(0, 0, 1, 1), c.minAlpha, 0);
        EXPECT_EQ(At(dst, 0, 0), c.expected) << c.what;
        // Holds Rule to the same hand-worked results, since the next test relies on it as the
        // reference.
        EXPECT_EQ(Rule(c.src, c.dst, c.minAlpha), c.expected) << "reference: " << c.what;
    }
}

// The same-size blit against the rule applied pixel by pixel, for rectangles
// inside both bitmaps (the fast path) and sticking out on every side, with
// and without a clip.
TEST(ImageAlphaBlit, OneToOneMatchesTheRuleEverywhere)
{
    // All four sizes differ from each other, so a mix-up of width and height or of source and
    // destination shows up in the comparison.
    const int sw = 7, sh = 5, dw = 9, dh = 6;
    const std::vector<Px> srcPixels = Pattern(sw, sh, 1);
    const std::vector<Px> dstPixels = Pattern(dw, dh, 2);
    struct Case
    {
        wxRect srcRect, dstRect, clip;
        int minAlpha;
    };
    const Case cases[] = {
        {{0, 0, 7, 5}, {1, 1, 7, 5}, {}, 0},           // inside: fast path
        {{2, 1, 3, 3}, {5, 2, 3, 3}, {}, 40},          // inside with a threshold
        {{0, 0, 1, 1}, {8, 5, 1, 1}, {}, 0},           // one pixel in the far corner
        {{-2, -1, 7, 5}, {0, 0, 7, 5}, {}, 0},         // source starts outside
        {{0, 0, 7, 5}, {-3, -2, 7, 5}, {}, 0},         // destination starts outside
        {{3, 2, 7, 5}, {4, 3, 7, 5}, {}, 0},           // both run out on the right and bottom
        {{0, 0, 7, 5}, {1, 1, 7, 5}, {2, 2, 3, 2}, 0}, // inside, but clipped
        {{-1, 0, 7, 5}, {3, -1, 7, 5}, {0, 0, 5, 3}, 10},
    };
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n)
    {
        const Case& c = cases[n];
        wxBitmap src = MakeBitmap(sw, sh, srcPixels);
        wxBitmap dst = MakeBitmap(dw, dh, dstPixels);
        {
            // An empty clip from the table means no clip. The inner scope ends the guard before
            // the next case sets its own.
            ClipGuard clip(c.clip);
            CImageTools::AlphaBlit(src, c.srcRect, dst, c.dstRect, c.minAlpha, 0);
        }
        // Starts as the untouched destination, so pixels that are skipped below are also checked
        // for not having been written.
        std::vector<Px> expected = dstPixels;
        for (int i = 0; i < c.srcRect.height; ++i)
            for (int j = 0; j < c.srcRect.width; ++j)
            {
                const int sx = c.srcRect.x + j, sy = c.srcRect.y + i;
                const int dx = c.dstRect.x + j, dy = c.dstRect.y + i;
                // A pair is dropped when either end is outside, without shifting the others. With
                // the source starting at x = -2, offsets 0 and 1 are lost and source column 0
                // still lands in destination column 2.
                if (sx < 0 || sy < 0 || sx >= sw || sy >= sh || dx < 0 || dy < 0 || dx >= dw || dy >= dh)
                    continue;
                if (c.clip.width > 0 && !c.clip.Contains(dx, dy))
                    continue;
                expected[dy * dw + dx] = Rule(srcPixels[sy * sw + sx], expected[dy * dw + dx], c.minAlpha);
            }
        EXPECT_EQ(Read(dst), expected) << "case " << n;
    }
}

TEST(ImageAlphaBlit, EmptyRectanglesDrawNothing)
{
    const std::vector<Px> dstPixels = Pattern(3, 3, 4);
    for (const wxRect& r : {wxRect(0, 0, 0, 0), wxRect(0, 0, 0, 3), wxRect(0, 0, 3, 0), wxRect(0, 0, -1, 2)})
    {
        wxBitmap src = Filled(3, 3, {255, 1, 2, 3});
        wxBitmap dst = MakeBitmap(3, 3, dstPixels);
        CImageTools::AlphaBlit(src, r, dst, r, 0, 0);
        // The last argument chooses the sampling: 0 takes the nearest pixel, 4 is smooth. Empty
        // and negative sizes have to be turned away on both paths.
        CImageTools::AlphaBlit(src, r, dst, r, 0, 4);
        EXPECT_EQ(Read(dst), dstPixels) << r.width << "x" << r.height;
    }
    // Invalid bitmaps are refused, not touched.
    wxBitmap invalid;
    wxBitmap dst = MakeBitmap(3, 3, dstPixels);
    CImageTools::AlphaBlit(invalid, wxRect(0, 0, 3, 3), dst, wxRect(0, 0, 3, 3), 0, 0);
    EXPECT_EQ(Read(dst), dstPixels);
}

TEST(ImageAlphaBlit, ClipAdmitsItsOwnColumnsAndRowsOnly)
{
    wxBitmap src = Filled(20, 20, {255, 9, 9, 9});
    // The first pass copies 20 x 20 pixels one to one, the second doubles a 10 x 10 area. Both
    // have to obey the same clip.
    for (int scaled = 0; scaled < 2; ++scaled)
    {
        wxBitmap dst = Filled(20, 20, {255, 0, 0, 0});
        {
            ClipGuard clip(wxRect(10, 10, 5, 5));
            const wxRect srcRect = scaled ? wxRect(0, 0, 10, 10) : wxRect(0, 0, 20, 20);
            CImageTools::AlphaBlit(src, srcRect, dst, wxRect(0, 0, 20, 20), 0, 0);
        }
        const std::vector<Px> got = Read(dst);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
            {
                // Starting at 10 with width 5, the clip ends at column 14; column 15 is already
                // outside.
                const bool inside = x >= 10 && x <= 14 && y >= 10 && y <= 14;
                ASSERT_EQ(got[y * 20 + x].r, inside ? 9 : 0) << x << "," << y << " scaled " << scaled;
            }
    }
    // A clip without width is no clip.
    wxBitmap dst = Filled(4, 4, {255, 0, 0, 0});
    ClipGuard clip(wxRect(1, 1, 0, 3));
    CImageTools::AlphaBlit(Filled(4, 4, {255, 9, 9, 9}), wxRect(0, 0, 4, 4), dst, wxRect(0, 0, 4, 4), 0, 0);
    for (const Px& p : Read(dst))
        EXPECT_EQ(p.r, 9);
}

TEST(ImageAlphaBlit, NearestScalingRepeatsAndSkipsPixels)
{
    // The red value numbers the pixels, 1 and 2 above 3 and 4, so each result tells which source
    // pixel it came from.
    const std::vector<Px> four = {{255, 1, 0, 0}, {255, 2, 0, 0}, {255, 3, 0, 0}, {255, 4, 0, 0}};
    wxBitmap src = MakeBitmap(2, 2, four);
    wxBitmap dst = Filled(5, 5, {0, 0, 0, 0});
    CImageTools::AlphaBlit(src, wxRect(0, 0, 2, 2), dst, wxRect(0, 0, 4, 4), 0, 0);
    const std::vector<Px> got = Read(dst);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // Each source pixel fills a 2 x 2 block: x = 2, y = 1 gives 1 + 1 + 0 = 2. The fifth
            // row and column lie outside the target rectangle and stay 0.
            const int expected = (x < 4 && y < 4) ? 1 + (x / 2) + 2 * (y / 2) : 0;
            EXPECT_EQ(got[y * 5 + x].r, expected) << x << "," << y;
        }

    // Shrinking 5 -> 2 takes columns 0 and 2 (5 * j / 2).
    std::vector<Px> row;
    for (int i = 0; i < 5; ++i)
        row.push_back({255, 10 * i, 0, 0});
    wxBitmap wide = MakeBitmap(5, 1, row);
    wxBitmap small = Filled(2, 1, {0, 0, 0, 0});
    CImageTools::AlphaBlit(wide, wxRect(0, 0, 5, 1), small, wxRect(0, 0, 2, 1), 0, 0);
    EXPECT_EQ(At(small, 0, 0).r, 0);
    EXPECT_EQ(At(small, 1, 0).r, 20);

    // A destination partly off the bitmap: the rest still lands right.
    wxBitmap dst2 = Filled(3, 3, {0, 0, 0, 0});
    // The scale has to come from the full 4 x 4 rectangle and not from its visible part. Pixel (2,
    // 2) is at offset (3, 3) in it and so shows source pixel (1, 1), which is 4.
    CImageTools::AlphaBlit(src, wxRect(0, 0, 2, 2), dst2, wxRect(-1, -1, 4, 4), 0, 0);
    EXPECT_EQ(At(dst2, 0, 0).r, 1); // destination (-1,-1)..(0,0) is the first block
    EXPECT_EQ(At(dst2, 1, 0).r, 2);
    EXPECT_EQ(At(dst2, 2, 2).r, 4);
}

// Smooth scaling: the spline weights sum to one, so a flat picture stays
// flat; in particular an opaque picture stays opaque.
TEST(ImageAlphaBlit, SmoothScalingKeepsFlatAreasFlat)
{
    for (const Px v : {Px{255, 255, 255, 255}, Px{255, 10, 200, 77}, Px{200, 100, 50, 25}})
    {
        for (const wxSize& size : {wxSize(7, 7), wxSize(2, 9), wxSize(1, 1), wxSize(13, 3)})
        {
            wxBitmap src = Filled(3, 5, v);
            // Onto a transparent destination a sample is copied as it is, so a wrong weight shows
            // directly in the result.
            wxBitmap dst = Filled(size.x, size.y, {0, 0, 0, 0});
            CImageTools::AlphaBlit(src, wxRect(0, 0, 3, 5), dst, wxRect(wxPoint(0, 0), size), 0, 4);
            for (const Px& p : Read(dst))
                ASSERT_EQ(p, v) << size.x << "x" << size.y;
        }
    }
}

TEST(ImageAlphaBlit, SmoothScalingBlendsNeighbours)
{
    // Black | white, doubled: the spline gives a ramp, not two hard blocks,
    // and the ends stay close to the originals.
    wxBitmap src = MakeBitmap(2, 1, {{255, 0, 0, 0}, {255, 255, 255, 255}});
    wxBitmap dst = Filled(8, 1, {0, 0, 0, 0});
    CImageTools::AlphaBlit(src, wxRect(0, 0, 2, 1), dst, wxRect(0, 0, 8, 1), 0, 4);
    const std::vector<Px> got = Read(dst);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_GE(got[i].r, got[i - 1].r);
    // The ends may move by up to a quarter of the range. The strict rise from pixel 3 to 4, where
    // the two source pixels meet, rules out a flat result that the loop above would accept.
    EXPECT_LT(got.front().r, 64);
    EXPECT_GT(got.back().r, 191);
    EXPECT_GT(got[4].r, got[3].r);
    for (const Px& p : got)
        EXPECT_EQ(p.a, 255);
}

TEST(ImageRotateBlit, ZeroAngleCopiesAtPositionMinusPivot)
{
    const std::vector<Px> pixels = Pattern(3, 2, 5);
    for (int mode : {0, 4})
    {
        wxBitmap src = MakeBitmap(3, 2, pixels);
        wxBitmap dst = Filled(8, 8, {0, 0, 0, 0});
        // The pivot (1, 1) lands on (4, 5), which puts the picture's corner at (3, 4). The
        // returned rectangle is one wider and higher than the 3 x 2 pixels painted: it bounds the
        // changed area but does not measure it exactly.
        const wxRect covered = CImageTools::RotateBlit(0.0, src, wxPoint(1, 1), dst, wxPoint(4, 5), mode);
        EXPECT_EQ(covered, wxRect(3, 4, 4, 3)) << "mode " << mode;
        const std::vector<Px> got = Read(dst);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = x >= 3 && x < 6 && y >= 4 && y < 6;
                // Without a turn even the smooth mode has to reproduce the source exactly, hence
                // the comparison of whole pixels in both modes.
                const Px expected = inside ? pixels[(y - 4) * 3 + (x - 3)] : Px{0, 0, 0, 0};
                EXPECT_EQ(got[y * 8 + x], expected) << x << "," << y << " mode " << mode;
            }
    }
}

TEST(ImageRotateBlit, QuarterTurnIsClockwiseOnScreen)
{
    // Row of three: 1 2 3 at y = 0, pivot at the first pixel. A quarter turn
    // clockwise (y grows downwards) lays it out downwards.
    wxBitmap src = MakeBitmap(3, 1, {{255, 1, 0, 0}, {255, 2, 0, 0}, {255, 3, 0, 0}});
    for (int mode : {0, 4})
    {
        wxBitmap dst = Filled(5, 5, {0, 0, 0, 0});
        CImageTools::RotateBlit(M_PI / 2, src, wxPoint(0, 0), dst, wxPoint(2, 1), mode);
        EXPECT_EQ(At(dst, 2, 1).r, 1) << mode;
        EXPECT_EQ(At(dst, 2, 2).r, 2) << mode;
        EXPECT_EQ(At(dst, 2, 3).r, 3) << mode;
        // Pixel 2 would be here if the row had not been turned.
        EXPECT_EQ(At(dst, 3, 1).a, 0) << mode;
    }
}

TEST(ImageRotateBlit, ClipsAtTheDestinationEdges)
{
    wxBitmap src = Filled(4, 4, {255, 7, 7, 7});
    wxBitmap dst = Filled(3, 3, {0, 0, 0, 0});
    // Far outside on every side: nothing is written, nothing crashes.
    for (const wxPoint& at : {wxPoint(-20, 1), wxPoint(1, -20), wxPoint(30, 1), wxPoint(1, 30)})
        CImageTools::RotateBlit(0.7, src, wxPoint(2, 2), dst, at, 4);
    for (const Px& p : Read(dst))
        EXPECT_EQ(p.a, 0);
    // Overlapping a corner: the overlap is painted.
    CImageTools::RotateBlit(0.0, src, wxPoint(0, 0), dst, wxPoint(-2, -2), 0);
    EXPECT_EQ(At(dst, 0, 0).r, 7);
    EXPECT_EQ(At(dst, 1, 1).r, 7);
    EXPECT_EQ(At(dst, 2, 2).a, 0);
}

// A sample point just left of the first column (sx between -0.25 and 0)
// blends only pixels of that first column: it must not reach the second.
TEST(ImageRotateBlit, SmoothSamplesAtTheEdgeStayOnTheEdgePixels)
{
    const int w = 2, h = 6;
    std::vector<Px> pixels;
    // White in the first column and black in the second: any share of the second column in a
    // sample pulls red below 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(x == 0 ? Px{255, 255, 255, 255} : Px{255, 0, 0, 0});
    wxBitmap src = MakeBitmap(w, h, pixels);
    // At such a small angle the sample points drift slowly across the left edge, so several of
    // them fall into the narrow band under test.
    const double angle = 0.1;
    const wxPoint pivot(0, 3), position(10, 10);
    wxBitmap dst = Filled(20, 20, {0, 0, 0, 0});
    CImageTools::RotateBlit(angle, src, pivot, dst, position, 4);
    int checked = 0;
    for (int dy = 0; dy < 20; ++dy)
        for (int dx = 0; dx < 20; ++dx)
        {
            // Undoes the shift by position minus pivot, here (10, 7), and gives the source
            // coordinates as they would be without rotation.
            const double x = dx - (position.x - pivot.x), y = dy - (position.y - pivot.y);
            // Turns the point back around the pivot to find where it is sampled. Destination (10,
            // 9) gives x = 0, y = 2, and from that sx of about -0.10 and sy of about 2.0, which is
            // inside the band.
            const double sx = std::cos(angle) * (x - pivot.x) + std::sin(angle) * (y - pivot.y) + pivot.x;
            const double sy = std::cos(angle) * (y - pivot.y) - std::sin(angle) * (x - pivot.x) + pivot.y;
            // The limits on sy keep away from the top and bottom edges, so only the left edge can
            // influence the result.
            if (sx > -0.25 && sx < 0 && sy > 0.5 && sy < h - 1.5)
            {
                EXPECT_EQ(At(dst, dx, dy).r, 255) << "sx " << sx << " sy " << sy;
                ++checked;
            }
        }
    // Without this the test would pass when no point met the condition.
    EXPECT_GT(checked, 0);
}

TEST(ImageColour, ChangeColorCases)
{
    // The five numbers shift hue, saturation, value, brightness and contrast. Hue counts in full
    // turns and wraps: cyan at 0.5 moved by -0.75 becomes -0.25, which is the same as 0.75.
    // Contrast 0.5 moves channels half as far again from the middle: 127.5 + 72.5 * 1.5 = 236.25
    // turns 200 into 236, while 0 is held at 0.
    struct Case
    {
        const char* what;
        wxColour in;
        double h, s, v, b, c;
        wxColour expected;
    };
    const Case cases[] = {
        {"hue half turn", wxColour(255, 0, 0, 200), 0.5, 0, 0, 0, 0, wxColour(0, 255, 255, 200)},
        {"value -1", wxColour(255, 0, 0), 0, 0, -1, 0, 0, wxColour(0, 0, 0)},
        {"brightness 1", wxColour(255, 0, 0), 0, 0, 0, 1, 0, wxColour(255, 255, 255)},
        {"contrast -1", wxColour(255, 0, 0), 0, 0, 0, 0, -1, wxColour(128, 128, 128)},
        {"saturation -1", wxColour(255, 0, 0), 0, -1, 0, 0, 0, wxColour(255, 255, 255)},
        {"hue wraps below zero", wxColour(0, 255, 255), -0.75, 0, 0, 0, 0, wxColour(128, 0, 255)},
        {"brightness -0.5", wxColour(200, 100, 0), 0, 0, 0, -0.5, 0, wxColour(100, 50, 0)},
        {"out of range values are clamped", wxColour(200, 100, 0), 0, 0, 0, -7, 0, wxColour(0, 0, 0)},
        {"contrast 0.5", wxColour(200, 100, 0), 0, 0, 0, 0, 0.5, wxColour(236, 86, 0)},
        {"nothing asked", wxColour(1, 2, 3, 4), 0, 0, 0, 0, 0, wxColour(1, 2, 3, 4)},
    };
    for (const Case& c : cases)
    {
        const wxColour got = CImageTools::ChangeColor(c.in, c.h, c.s, c.v, c.b, c.c);
        // Compares the packed value, which includes alpha, so a lost transparency fails as well.
        EXPECT_EQ(got.GetRGBA(), c.expected.GetRGBA())
            << c.what << ": " << int(got.Red()) << "," << int(got.Green()) << "," << int(got.Blue()) << ","
            << int(got.Alpha());
    }
}

TEST(ImageColour, ChangeImageMatchesChangeColorAndKeepsAlpha)
{
    wxImage image = CImageTools::CreateImage(4, 3, 90);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.SetRGB(x, y, x * 60, y * 100, 255 - x * 30);
    // ChangeImage works in place, so the starting colours have to be saved for the comparison.
    const wxImage original = CImageTools::CopyImage(image);
    CImageTools::ChangeImage(image, 0.2, -0.3, 0.1, 0.25, 0.4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const wxColour expected = CImageTools::ChangeColor(
                wxColour(original.GetRed(x, y), original.GetGreen(x, y), original.GetBlue(x, y)), 0.2, -0.3,
                0.1, 0.25, 0.4);
            EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), expected);
            EXPECT_EQ(image.GetAlpha(x, y), 90);
        }
    wxImage untouched = CImageTools::CopyImage(original);
    CImageTools::ChangeImage(untouched, 0, 0, 0, 0, 0);
    // With no shift asked for, the bytes have to be identical, without rounding from a trip
    // through another colour model; 4 * 3 pixels have 3 bytes each.
    EXPECT_EQ(memcmp(untouched.GetData(), original.GetData(), 4 * 3 * 3), 0);
}

TEST(ImageBlur, OnePixelWideAveragesVerticalNeighbours)
{
    wxImage image = CImageTools::CreateImage(1, 3, 255);
    image.SetRGB(0, 0, 0, 0, 0);
    image.SetRGB(0, 1, 30, 60, 90);
    image.SetRGB(0, 2, 90, 180, 240);
    // Radius 1 averages three pixels in each direction with integer division. In a picture one
    // pixel wide the row pass averages the same pixel three times, so only the column pass has an
    // effect.
    wxImage result = CImageTools::Blur(1, image);
    // Ends are clamped: the first pixel counts twice at the top.
    EXPECT_EQ(result.GetRed(0, 0), (0 + 0 + 30) / 3);
    EXPECT_EQ(result.GetRed(0, 1), (0 + 30 + 90) / 3);
    EXPECT_EQ(result.GetRed(0, 2), (30 + 90 + 90) / 3);
    EXPECT_EQ(result.GetBlue(0, 2), (90 + 240 + 240) / 3);
    // A one-pixel row pass leaves the image as it was.
    EXPECT_EQ(image.GetRed(0, 1), 30);
}

TEST(ImageBlur, RowsThenColumnsAlphaKept)
{
    // 5 x 3, one white pixel in the middle, alpha varying.
    wxImage image = CImageTools::CreateImage(5, 3, 0);
    // Each pixel gets an alpha of its own, so alpha that was blurred or moved would be noticed.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            image.SetAlpha(x, y, x * 50 + y);
    image.SetRGB(2, 1, 255, 150, 30);
    // The row pass is written into the image passed in and only the column pass into the returned
    // one. A caller that still needs the original must copy it first.
    wxImage result = CImageTools::Blur(1, image);
    // The caller's image holds the row pass.
    EXPECT_EQ(image.GetRed(1, 1), 85);
    EXPECT_EQ(image.GetRed(2, 1), 85);
    EXPECT_EQ(image.GetRed(0, 1), 0);
    EXPECT_EQ(image.GetRed(2, 0), 0);
    // The result blurs that along the columns: 85 / 3 around the centre.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // The spot reaches all three rows because the index is clamped: row 0 averages rows 0,
            // 0 and 1, which is (0 + 0 + 85) / 3 = 28.
            const bool near = x >= 1 && x <= 3;
            EXPECT_EQ(result.GetRed(x, y), near ? 28 : 0) << x << "," << y;
            EXPECT_EQ(result.GetGreen(x, y), near ? 50 / 3 : 0) << x << "," << y;
            EXPECT_EQ(result.GetAlpha(x, y), x * 50 + y);
        }
    // Radius 0 changes nothing.
    wxImage same = CImageTools::Blur(0, image);
    EXPECT_EQ(same.GetRed(1, 1), 85);
}

TEST(ImageBlur, LargeRadiusOnTinyImageStaysInside)
{
    wxImage image = CImageTools::CreateImage(2, 2, 255);
    image.SetRGB(0, 0, 200, 200, 200);
    // The radius exceeds the picture, so most taps fall outside and are clamped to the border. For
    // column 0, offsets -5 to 0 give column 0 and offsets 1 to 5 give column 1; for column 1 only
    // five taps reach column 0.
    wxImage result = CImageTools::Blur(5, image);
    ASSERT_TRUE(result.IsOk());
    // Clamped indices: 11 taps over two columns, 6 of them on column 0.
    const int row = 200 * 6 / 11;
    EXPECT_EQ(image.GetRed(0, 0), row);
    EXPECT_EQ(image.GetRed(1, 0), 200 * 5 / 11);
    EXPECT_EQ(result.GetRed(0, 0), row * 6 / 11);
}

TEST(ImageAlphaOps, MultiplyInvertMirror)
{
    wxImage image = CImageTools::CreateImage(3, 2, 200);
    image.SetAlpha(0, 0, 10);
    image.SetRGB(0, 0, 1, 2, 3);
    image.SetRGB(2, 1, 250, 100, 0);
    // Works in place, so each call builds on the last: 200 becomes 100, then 300 held at 255, then
    // a negative product held at 0.
    CImageTools::MultiplyAlpha(0.5, image);
    EXPECT_EQ(image.GetAlpha(0, 0), 5);
    EXPECT_EQ(image.GetAlpha(1, 1), 100);
    CImageTools::MultiplyAlpha(3.0, image);
    EXPECT_EQ(image.GetAlpha(0, 0), 15);
    EXPECT_EQ(image.GetAlpha(1, 1), 255);
    CImageTools::MultiplyAlpha(-1.0, image);
    EXPECT_EQ(image.GetAlpha(1, 1), 0);

    wxImage noAlpha(2, 2, true);
    CImageTools::MultiplyAlpha(0.5, noAlpha); // nothing to scale; must not crash
    EXPECT_FALSE(noAlpha.HasAlpha());

    CImageTools::Invert(image);
    EXPECT_EQ(image.GetRed(0, 0), 254);
    EXPECT_EQ(image.GetBlue(2, 1), 255);

    // The alpha was scaled to 0 above, so one pixel gets a value that can be followed through the
    // mirroring.
    image.SetAlpha(0, 0, 33);
    // Mirror returns a new image that the caller owns. True swaps left and right, false top and
    // bottom, and alpha moves along with the colours.
    std::unique_ptr<wxImage> lr(CImageTools::Mirror(true, image));
    EXPECT_EQ(lr->GetRed(2, 0), 254);
    EXPECT_EQ(lr->GetAlpha(2, 0), 33);
    EXPECT_EQ(lr->GetBlue(0, 1), 255);
    std::unique_ptr<wxImage> tb(CImageTools::Mirror(false, image));
    EXPECT_EQ(tb->GetRed(0, 1), 254);
    EXPECT_EQ(tb->GetAlpha(0, 1), 33);
    EXPECT_EQ(tb->GetBlue(2, 0), 255);

    // With an odd width the middle column stays where it is. The source has no alpha, but the
    // result gets an opaque channel.
    wxImage odd(3, 1, true);
    odd.SetRGB(0, 0, 9, 9, 9);
    std::unique_ptr<wxImage> m(CImageTools::Mirror(true, odd));
    ASSERT_TRUE(m->HasAlpha());
    EXPECT_EQ(m->GetRed(2, 0), 9);
    EXPECT_EQ(m->GetRed(1, 0), 0);
    EXPECT_EQ(m->GetAlpha(1, 0), 255);
}

TEST(ImageCreate, BitmapsAndImages)
{
    EXPECT_FALSE(CImageTools::CreateBitmap(0, 5, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateBitmap(5, 0, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateImage(0, 1, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateImage(1, -1, 255).IsOk());

    wxBitmap bitmap = CImageTools::CreateBitmap(3, 1, 77);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetDepth(), 32);
    // The colour has to be black whatever the alpha, because a colour above its alpha would not be
    // a valid premultiplied pixel.
    for (const Px& p : Read(bitmap))
        EXPECT_EQ(p, (Px{77, 0, 0, 0}));

    wxImage image = CImageTools::CreateImage(2, 3, 12);
    ASSERT_TRUE(image.IsOk());
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(1, 2), 12);
    EXPECT_EQ(image.GetRed(1, 2), 0);

    wxImage copy = CImageTools::CopyImage(image);
    copy.SetAlpha(0, 0, 99);
    copy.SetRGB(0, 0, 5, 5, 5);
    EXPECT_EQ(image.GetAlpha(0, 0), 12); // deep copy: the original stays
    EXPECT_EQ(image.GetRed(0, 0), 0);
}

TEST(ImageAlphaOps, SetAlphaFromMask)
{
    wxBitmap bitmap = Filled(2, 2, {255, 200, 100, 255});
    wxBitmap mask = MakeBitmap(2, 2, {{255, 128, 0, 0}, {255, 0, 0, 0}, {255, 255, 9, 9}, {0, 64, 0, 0}});
    // The mask's red channel becomes the alpha and scales the colours; its own alpha is ignored,
    // as the last pixel shows. 200 * 128 / 256 = 100, and a full mask still costs one step: 200 *
    // 255 / 256 = 199.
    CImageTools::SetAlpha(bitmap, mask);
    const std::vector<Px> got = Read(bitmap);
    EXPECT_EQ(got[0], (Px{128, 100, 50, 127}));
    EXPECT_EQ(got[1], (Px{0, 0, 0, 0}));
    EXPECT_EQ(got[2], (Px{255, 199, 99, 254}));
    EXPECT_EQ(got[3], (Px{64, 50, 25, 63}));

    // A mask smaller than the bitmap leaves it alone.
    wxBitmap big = Filled(3, 3, {255, 1, 1, 1});
    CImageTools::SetAlpha(big, mask);
    for (const Px& p : Read(big))
        EXPECT_EQ(p, (Px{255, 1, 1, 1}));
}

TEST(ImageAlphaOps, PreMultiplyKeepsOpaquePixels)
{
    wxBitmap bitmap = MakeBitmap(3, 1, {{255, 255, 128, 1}, {128, 255, 100, 0}, {0, 255, 255, 255}});
    // The scaling is done in place, so a second call would darken partly transparent pixels again.
    // Opaque ones must come back unchanged, unlike under a full mask in SetAlpha.
    CImageTools::PreMultiplyAlpha(bitmap);
    const std::vector<Px> got = Read(bitmap);
    EXPECT_EQ(got[0], (Px{255, 255, 128, 1}));
    EXPECT_EQ(got[1], (Px{128, 128, 50, 0}));
    EXPECT_EQ(got[2], (Px{0, 0, 0, 0}));
}

TEST(ImageAlphaOps, AddRectangleOutlinesInsideTheBitmap)
{
    wxBitmap bitmap = Filled(6, 5, {0, 0, 0, 0});
    CImageTools::AddRectangle(wxRect(1, 1, 3, 3), wxColour(10, 20, 30), bitmap);
    CImageTools::AddRectangle(wxRect(4, 3, 5, 5), wxColour(1, 1, 1), bitmap); // runs off the edge
    const std::vector<Px> got = Read(bitmap);
    // One character per pixel: "#" for the first outline, "o" for the second, "." for untouched.
    // The second rectangle keeps only the parts of its top and left sides that lie on the bitmap;
    // no substitute line is drawn along the edge, so (5, 4) stays empty.
    const char* expected[5] = {"......", ".###..", ".#.#..", ".###oo", "....o."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const Px p = got[y * 6 + x];
            const char c = expected[y][x];
            if (c == '#')
                EXPECT_EQ(p, (Px{255, 10, 20, 30})) << x << "," << y;
            else if (c == 'o')
                EXPECT_EQ(p, (Px{255, 1, 1, 1})) << x << "," << y;
            else
                EXPECT_EQ(p.a, 0) << x << "," << y;
        }
}

TEST(ImageDesktop, CopyIsOpaqueAndSized)
{
    // What is on the screen is unknown, so only size and opacity can be checked.
    wxBitmap copy = CImageTools::CopyDesktop(wxRect(0, 0, 5, 3));
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(copy.GetHeight(), 3);
    for (const Px& p : Read(copy))
        EXPECT_EQ(p.a, 255);
    EXPECT_FALSE(CImageTools::CopyDesktop(wxRect(0, 0, 0, 3)).IsOk());
}

namespace
{
// Returns the bytes of a one-coloured PNG picture. A negative alpha leaves the channel out
// altogether, which is not the same as an opaque one; other values fill it evenly.
std::string Png(int w, int h, unsigned char r, unsigned char g, unsigned char b, int alpha)
{
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, r, g, b);
    if (alpha >= 0)
    {
        // Allocates the channel; before this call GetAlpha has no memory to fill.
        image.SetAlpha();
        memset(image.GetAlpha(), alpha, w * h);
    }
    wxMemoryOutputStream out;
    // A fatal assertion cannot be used in a function that returns a value, so a failure is only
    // recorded here.
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// A resource archive of our own in a program folder whose path needs
// encoding (a space and a "#"), and a log that the test can read.
class Resources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application registers the archive handler at start-up.
        static bool registered = false;
        // The handler list belongs to the process while the fixture is built anew for each test,
        // so registration must happen only once. wxFileSystem takes ownership of the handler.
        if (!registered)
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
        // Has to be set before the resources path is asked for, so that the archive is written
        // below this folder.
        m_Services.m_Folders.m_Program = m_Services.m_Root.Path() + "prog dir #1/";
        const wxString folder = m_Services.GetPath(PATH_RESOURCES);
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
        wxFFileOutputStream file(folder + "resources.zrc");
        wxZipOutputStream zip(file);
        auto add = [&](const char* name, const std::string& bytes)
        {
            zip.PutNextEntry(wxString("res/") + name);
            zip.Write(bytes.data(), bytes.size());
        };
        // The plain picture has neither alpha nor a dark variant, the icon has both, and the last
        // entry exists but cannot be decoded. The loading tests rely on these differences.
        add("plain.png", Png(2, 1, 10, 20, 30, -1));
        add("icon.png", Png(3, 2, 200, 100, 0, 128));
        add("icon-dark.png", Png(3, 2, 1, 2, 3, 255));
        add("broken.png", "this is not a picture");
        // Closing the archive writes its directory of entries, so it must come before the file is
        // closed; without it the entries could not be found.
        ASSERT_TRUE(zip.Close());
        file.Close();

        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x8007;
        m_Log = m_Services.m_Root.File("test.log");
        FILE* log = fopen(m_Log.utf8_str(), "wb");
        ASSERT_NE(log, nullptr);
        m_Previous = wxLog::SetActiveTarget(new CLogStream(log));
        // Fixes the light look, so results do not depend on the setting of the machine; tests pass
        // 1 to get the dark one.
        CWindowImplOSX::SetDarkModeOverride(0);
    }
    void TearDown() override
    {
        CWindowImplOSX::SetDarkModeOverride(-1);
        // SetActiveTarget hands back the target it replaces, here the stream made in SetUp, and
        // the caller has to delete it.
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    int CountInLog(const std::string& text)
    {
        // Messages may still be held back by wxLog, so they are flushed before the file is read.
        wxLog::FlushActive();
        const std::string log = ReadFile(m_Log);
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    FakeCoreServices m_Services;
    wxString m_Log;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};
} // namespace

TEST_F(Resources, LoadsFromTheArchive)
{
    wxImage plain = CImageTools::LoadImageFromResources("plain.png", true);
    ASSERT_TRUE(plain.IsOk());
    EXPECT_EQ(plain.GetWidth(), 2);
    EXPECT_EQ(plain.GetRed(1, 0), 10);

    wxImage icon = CImageTools::LoadImageFromResources("icon.png", true);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetRed(0, 0), 200);
    EXPECT_EQ(icon.GetAlpha(2, 1), 128);

    EXPECT_FALSE(CImageTools::LoadImageFromResources("missing.png", false).IsOk());
}

TEST_F(Resources, DarkModeTakesTheDarkVariantOrInverts)
{
    CWindowImplOSX::SetDarkModeOverride(1);
    wxImage icon = CImageTools::LoadImageFromResources("icon.png", true);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetRed(0, 0), 1); // the dark variant, not inverted
    EXPECT_TRUE(!icon.HasAlpha() || icon.GetAlpha(0, 0) == 255);

    wxImage plain = CImageTools::LoadImageFromResources("plain.png", true);
    // There is no dark variant, so the colour is inverted: 255 - 10 = 245. Passing false switches
    // this off and keeps 10.
    EXPECT_EQ(plain.GetRed(0, 0), 245);
    wxImage kept = CImageTools::LoadImageFromResources("plain.png", false);
    EXPECT_EQ(kept.GetRed(0, 0), 10);
}

TEST_F(Resources, BitmapIsPremultiplied)
{
    wxBitmap icon = CImageTools::LoadBitmapFromResources("icon.png", false);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetDepth(), 32);
    // The file stores plain colours, the bitmap scaled ones: at alpha 128, 200 becomes 100 and 100
    // becomes 50.
    EXPECT_EQ(At(icon, 1, 1), (Px{128, 100, 50, 0}));
    // A picture without alpha becomes an opaque 32-bit bitmap.
    wxBitmap plain = CImageTools::LoadBitmapFromResources("plain.png", false);
    ASSERT_TRUE(plain.IsOk());
    EXPECT_EQ(At(plain, 0, 0), (Px{255, 10, 20, 30}));
    EXPECT_FALSE(CImageTools::LoadBitmapFromResources("missing.png", false).IsOk());
}

TEST_F(Resources, FailedLoadsAreReportedOncePerName)
{
    // Two kinds of failure, an entry that cannot be decoded and one that is absent. Each load has
    // to fail, but only the first for a name may write to the log, so repeated drawing does not
    // flood it.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(CImageTools::LoadImageFromResources("broken.png", false).IsOk());
        EXPECT_FALSE(CImageTools::LoadImageFromResources("absent.png", false).IsOk());
    }
    EXPECT_EQ(CountInLog("broken.png"), 1);
    EXPECT_EQ(CountInLog("absent.png"), 1);
}

TEST_F(Resources, KeptPicturesFollowTheLookAndANewArchive)
{
    const wxString archive = m_Services.GetPath(PATH_RESOURCES) + "resources.zrc";
    // The look has to count when a kept picture is looked up, or the switch to dark and back would
    // return the picture of the other look.
    EXPECT_EQ(CImageTools::LoadKeptImage("icon.png", true).GetRed(0, 0), 200);
    CWindowImplOSX::SetDarkModeOverride(1);
    EXPECT_EQ(CImageTools::LoadKeptImage("icon.png", true).GetRed(0, 0), 1);
    CWindowImplOSX::SetDarkModeOverride(0);
    EXPECT_EQ(CImageTools::LoadKeptImage("icon.png", true).GetRed(0, 0), 200);
    // Loads the bitmap before the archive changes, so that the last check really tests the renewal
    // of a kept one.
    EXPECT_EQ(At(CImageTools::LoadKeptBitmap("plain.png", false), 0, 0), (Px{255, 10, 20, 30}));

    // The archive written again (same size, so only its file and time tell).
    {
        // Written beside the old archive and then renamed over it, so the path leads to a
        // different file and never to a half-written one.
        wxFFileOutputStream file(archive + ".new");
        wxZipOutputStream zip(file);
        zip.PutNextEntry("res/icon.png");
        const std::string icon = Png(3, 2, 50, 100, 0, 128);
        zip.Write(icon.data(), icon.size());
        zip.PutNextEntry("res/plain.png");
        const std::string plain = Png(2, 1, 90, 20, 30, -1);
        zip.Write(plain.data(), plain.size());
        ASSERT_TRUE(zip.Close());
        file.Close();
    }
    ASSERT_TRUE(wxRenameFile(archive + ".new", archive, true));
    EXPECT_EQ(CImageTools::LoadKeptImage("icon.png", true).GetRed(0, 0), 50);
    EXPECT_EQ(At(CImageTools::LoadKeptBitmap("plain.png", false), 0, 0), (Px{255, 90, 20, 30}));
}

TEST(ImageDump, OneLinePerRow)
{
    TempFolder folder;
    const wxString path = folder.File("dump.log");
    FILE* file = fopen(path.utf8_str(), "wb");
    ASSERT_NE(file, nullptr);
    wxLog* previous = wxLog::SetActiveTarget(new CLogStream(file));
    // The mask is saved and then set to let debug lines through, which the dump writes.
    const int mask = CLog::c_Mask;
    CLog::c_Mask = 0x801F;
    // Px lists alpha first, while the dump prints red, green, blue, alpha: {128, 1, 2, 3} appears
    // as 01 02 03 80. DumpBitmap prints the same bytes joined into one group per pixel.
    wxBitmap bitmap = MakeBitmap(2, 2, {{128, 1, 2, 3}, {255, 0xAB, 0, 0xFF}, {0, 0, 0, 0}, {9, 9, 9, 9}});
    CImageTools::DumpToLog(bitmap);
    CImageTools::DumpBitmap(bitmap);
    wxLog::FlushActive();
    // Mask and target are restored before the checks, so a failure leaves nothing changed for
    // later tests.
    CLog::c_Mask = mask;
    delete wxLog::SetActiveTarget(previous);
    const std::string log = ReadFile(path);
    EXPECT_NE(log.find("DEBUG: 01 02 03 80  AB 00 FF FF  \n"), std::string::npos) << log;
    EXPECT_NE(log.find("DEBUG: 00 00 00 00  09 09 09 09  \n"), std::string::npos) << log;
    EXPECT_NE(log.find("DEBUG: 01020380 AB00FFFF \n"), std::string::npos) << log;
}
