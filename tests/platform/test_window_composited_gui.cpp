// The native skin window on a composited screen: the test starts its own
// compositing manager (xcompmgr) on the Xvfb display and reads the blended
// result back from the server.
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/rawbmp.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The colour is stored already multiplied by alpha: red 255 at alpha 128 is written as 255 * 128 /
// 255 = 128, and at alpha 0 every channel is 0.
wxBitmap Solid(int width, int height, const wxColour& colour, int alpha)
{
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y)
    {
        wxAlphaPixelData::Iterator pixel = row;
        for (int x = 0; x < width; ++x, ++pixel)
        {
            pixel.Red() = colour.Red() * alpha / 255;
            pixel.Green() = colour.Green() * alpha / 255;
            pixel.Blue() = colour.Blue() * alpha / 255;
            pixel.Alpha() = alpha;
        }
        // The pixel iterator is a copy, so the row iterator still stands at the row's start and
        // can step straight down.
        row.OffsetY(data, 1);
    }
    return bitmap;
}

// Allows 3 per channel for rounding in the blend, so an expected 127 accepts 124 to 130.
bool Near(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) <= 3 && std::abs(a.Green() - b.Green()) <= 3 &&
           std::abs(a.Blue() - b.Blue()) <= 3;
}

class CompositedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char program[] = "xcompmgr";
        char* arguments[] = {program, nullptr};
        ASSERT_EQ(0, posix_spawnp(&m_Compositor, "xcompmgr", nullptr, nullptr, arguments, environ));
        ASSERT_TRUE(xprobe::WaitFor([] { return CWindowImplOSX::DoesDesktopSupportNativeTransparency(); }, 5000))
            << "the compositor did not start";
    }
    void TearDown() override
    {
        // Without a started process the id is still 0, and kill with 0 would signal the test
        // program's own process group.
        if (m_Compositor > 0)
        {
            kill(m_Compositor, SIGTERM);
            // Waits for the end, so that no compositor of this test is still running when the next
            // one starts its own.
            waitpid(m_Compositor, nullptr, 0);
        }
        xprobe::Pump();
    }

    pid_t m_Compositor = 0;
};

struct Shown
{
    Shown(const wxRect& rect, const wxBitmap& bitmap) : impl(&owner)
    {
        impl.Create(POSITION_NORMAL, "Composited");
        impl.SetSize(rect.GetSize());
        impl.Move(rect.GetPosition());
        impl.SetBitmap(bitmap);
        impl.Show(true);
        impl.Refresh();
    }
    // Declared before the window, which is given its address, so it is built first and destroyed
    // last.
    wxEvtHandler owner;
    CWindowImplOSX impl;
};
} // namespace

TEST_F(CompositedTest, PerPixelAndWindowAlphaBlendWithWhatLiesBelow)
{
    EXPECT_EQ(0x1 | 0x10 | 0x80, CWindowImplOSX::GetSupportFlags() & (0x1 | 0x10 | 0x80));

    Shown white(wxRect(100, 100, 100, 100), Solid(100, 100, *wxWHITE, 255));
    // The base has to be on the screen first, since the later checks blend with it.
    ASSERT_TRUE(xprobe::WaitFor([] { return Near(xprobe::ScreenPixel(150, 150), *wxWHITE); }));

    // Red at half alpha over white.
    Shown red(wxRect(120, 120, 20, 20), Solid(20, 20, *wxRED, 128));
    // White shows through at 255 - 128 = 127 in each channel; red adds its own 128 and comes back
    // to 255.
    EXPECT_TRUE(xprobe::WaitFor([] { return Near(xprobe::ScreenPixel(130, 130), wxColour(255, 127, 127)); }))
        << xprobe::ScreenPixel(130, 130).GetAsString(wxC2S_CSS_SYNTAX);
    // A transparent pixel shows the window below unchanged.
    Shown hole(wxRect(160, 160, 20, 20), Solid(20, 20, *wxBLACK, 0));
    // A fixed wait, because the spot is white already and waiting for white would succeed before
    // the window appeared.
    xprobe::PumpFor(200);
    EXPECT_TRUE(Near(xprobe::ScreenPixel(170, 170), *wxWHITE));

    // An opaque blue window at window alpha 128 (a fade step).
    Shown blue(wxRect(150, 110, 20, 20), Solid(20, 20, *wxBLUE, 255));
    // The bitmap itself is opaque, so the blend to (127, 127, 255) comes from the window's alpha
    // alone.
    blue.impl.SetTrueTransparency(true, 128);
    EXPECT_TRUE(xprobe::WaitFor([] { return Near(xprobe::ScreenPixel(160, 120), wxColour(127, 127, 255)); }))
        << xprobe::ScreenPixel(160, 120).GetAsString(wxC2S_CSS_SYNTAX);
}
