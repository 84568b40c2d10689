// The five colour adjustments of named colours and bitmap elements.
#include "ColorAdjustment.h"

#include <gtest/gtest.h>

// Keys go in with mixed case and are read back in upper case, so both Set and Get must match them
// regardless of case.
TEST(ColorAdjustment, EachKeyDrivesItsOwnAdjustment)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* shown;
        wxColour expected; // pure red adjusted
    };
    // A hue of 0.5 is half a turn of the colour circle, so red becomes cyan (0,255,255). A
    // contrast of -1 pulls every channel to the middle, 128.
    const Case cases[] = {
        {"hue", "0.5", "0.500000", wxColour(0, 255, 255)},
        {"Saturation", "-1", "-1.000000", wxColour(255, 255, 255)},
        {"VALUE", "-1", "-1.000000", wxColour(0, 0, 0)},
        {"brightness", "1", "1.000000", wxColour(255, 255, 255)},
        {"contrast", "-1", "-1.000000", wxColour(128, 128, 128)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        CColorAdjustment adjustment;
        ASSERT_TRUE(adjustment.Set(c.key, c.value));
        wxString text;
        ASSERT_TRUE(adjustment.Get(wxString(c.key).Upper(), text));
        EXPECT_EQ(text, c.shown);
        // The source alpha of 70 has to come out unchanged from every adjustment.
        EXPECT_EQ(adjustment.Apply(wxColour(255, 0, 0, 70)),
                  wxColour(c.expected.Red(), c.expected.Green(), c.expected.Blue(), 70));
    }
}

TEST(ColorAdjustment, OtherKeysAreLeftToTheCaller)
{
    CColorAdjustment adjustment;
    wxString text = "unchanged";
    EXPECT_FALSE(adjustment.Set("opacity", "50"));
    EXPECT_FALSE(adjustment.Get("color", text));
    EXPECT_EQ(text, "unchanged");
    // A known key that was not set still succeeds and reports its neutral value, 0, with six
    // decimals.
    EXPECT_TRUE(adjustment.Get("hue", text));
    EXPECT_EQ(text, "0.000000");
    EXPECT_EQ(adjustment.Apply(wxColour(10, 20, 30)), wxColour(10, 20, 30));
}
