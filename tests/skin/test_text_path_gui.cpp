// How wxGTK draws text into a 32-bit bitmap with an alpha channel. The text
// element draws without blur straight into a transparent bitmap; that is
// only right when the toolkit leaves the glyphs' coverage in the alpha
// channel and the text colour in the colour channels. This test measures
// it, so that a toolkit that behaves otherwise fails here first.

#include "ImageTools.h"
#include "ElementFont.h"
#include "ElementTestSupport.h"
#include "TestSupport.h"

#include <wx/dcmemory.h>

#include <gtest/gtest.h>

TEST(TextPath, ToolkitTextOnTransparentBitmapKeepsCoverageInAlpha)
{
    ASSERT_TRUE(CElementFont::DrawsTextWithAlpha());
    wxBitmap bitmap = CImageTools::CreateBitmap(120, 40, 0);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS));
        dc.SetTextForeground(wxColour(40, 200, 90));
        dc.DrawText("HIM|", 2, 2);
        dc.SelectObject(wxNullBitmap);
    }
    // The toolkit leaves straight colours behind.
    int opaque = 0, partial = 0, clear = 0, wrongColour = 0;
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < 40; ++y, row.OffsetY(data, 1))
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < 120; ++x, ++p)
        {
            const int a = p.Alpha();
            if (a == 0)
                ++clear;
            else if (a == 255)
            {
                ++opaque;
                if (p.Red() != 40 || p.Green() != 200 || p.Blue() != 90)
                    ++wrongColour;
            }
            else
            {
                ++partial;
                // Unpremultiplied edges keep the text colour within rounding.
                if (std::abs(p.Green() - 200) > 255 / a + 2)
                    ++wrongColour;
            }
        }
    }
    EXPECT_GT(opaque, 50);
    EXPECT_GT(partial, 0);
    EXPECT_GT(clear, 120 * 40 / 2);
    EXPECT_EQ(wrongColour, 0);
    // Far from the text the background stays fully transparent.
    EXPECT_EQ(PixelAt(bitmap, 118, 38).a, 0);
}
