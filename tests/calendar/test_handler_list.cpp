// A record's list of calendars keeps one in place and more in a block of
// its own; under any sequence of changes it must read as the vector it
// replaces.
#include "CalendarComponent.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
CCalendarHandler* Handler(int n)
{
    return reinterpret_cast<CCalendarHandler*>(static_cast<uintptr_t>(n) * 16 + 16);
}
} // namespace

TEST(HandlerList, ReadsAsAVectorUnderRandomChanges)
{
    std::mt19937 random(7);
    CHandlerList list;
    CHandlerArray expected;
    for (int step = 0; step < 20000; step++)
    {
        switch (random() % 7)
        {
        case 0:
        case 1:
        case 2:
            list.push_back(Handler(step));
            expected.push_back(Handler(step));
            break;
        case 3:
            if (!expected.empty())
            {
                const size_t at = random() % expected.size();
                EXPECT_EQ(list.erase(list.begin() + at), list.begin() + at);
                expected.erase(expected.begin() + at);
            }
            break;
        case 4:
        {
            // A copy, then the list given back to itself.
            CHandlerList copy(list);
            EXPECT_EQ(copy, list);
            copy.push_back(Handler(-1));
            EXPECT_NE(copy, list);
            list = static_cast<const CHandlerList&>(list);
            break;
        }
        case 5:
            if (random() % 8 == 0)
            {
                list.clear();
                expected.clear();
            }
            break;
        default:
        {
            // Given a vector of zero to three.
            CHandlerArray other;
            for (size_t n = random() % 4; n > 0; n--)
                other.push_back(Handler(static_cast<int>(random() % 100)));
            list = other;
            expected = other;
            break;
        }
        }
        ASSERT_EQ(list.size(), expected.size()) << step;
        ASSERT_EQ(list, expected) << step;
        ASSERT_EQ(CHandlerArray(list), expected) << step;
        if (!expected.empty())
        {
            EXPECT_EQ(list.front(), expected.front());
            EXPECT_EQ(list.back(), expected.back());
        }
    }
}

// Taking out every one of a calendar, as deleting a handler does.
TEST(HandlerList, ErasesARangeInPlaceAndInABlock)
{
    for (const CHandlerArray& start :
         {CHandlerArray{Handler(1)},
          CHandlerArray{Handler(1), Handler(2), Handler(1), Handler(3), Handler(1)}})
    {
        CHandlerList list(start);
        list.erase(std::remove(list.begin(), list.end(), Handler(1)), list.end());
        CHandlerArray expected = start;
        expected.erase(std::remove(expected.begin(), expected.end(), Handler(1)), expected.end());
        EXPECT_EQ(list, expected);
        EXPECT_EQ(list.empty(), expected.empty());
    }
}
