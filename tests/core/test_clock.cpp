/*
 * Checks that pinning the clock fixes the time, the date and the millisecond counter as one, that
 * moving it forward shifts all three, and that leaving the scope ends the pin.
 */
#include "Clock.h"

#include <gtest/gtest.h>

TEST(Clock, PinnedNowTodayAndMillisMoveTogetherAndUnpin)
{
    {
        ScopedClock clock(wxDateTime(31, wxDateTime::Dec, 2024, 23, 59, 30), 5000);
        EXPECT_TRUE(CClock::IsPinned());
        EXPECT_EQ(CClock::Now(), wxDateTime(31, wxDateTime::Dec, 2024, 23, 59, 30));
        EXPECT_EQ(CClock::Today(), wxDateTime(31, wxDateTime::Dec, 2024));
        EXPECT_EQ(CClock::Millis(), 5000);

        // Across midnight: the day changes with the pinned time.
        CClock::Advance(45000);
        // 45 s after 23:59:30 is 00:00:15, so the date rolls over.
        EXPECT_EQ(CClock::Today(), wxDateTime(1, wxDateTime::Jan, 2025));
        EXPECT_EQ(CClock::Millis(), 50000);
    }
    EXPECT_FALSE(CClock::IsPinned());
    const long long a = CClock::Millis();
    EXPECT_GE(CClock::Millis(), a);
    EXPECT_LE((CClock::Now() - wxDateTime::Now()).Abs().GetSeconds().ToLong(), 2);
}
