// Columns of overlapping events: the schedule compares times, the month
// calendar's rows compare local days.
#include "CalendarItemSupport.h"
#include "EventPosition.h"

#include <gtest/gtest.h>

namespace
{
struct Range
{
    wxDateTime m_Start;
    wxDateTime m_End;
};

struct OverlapCase
{
    const char* m_Name;
    bool m_Dates;
    std::vector<Range> m_Ranges;
    int m_Columns;
    std::vector<std::pair<int, int>> m_ColumnAndSpan;
};

TEST(CheckEventOverlap, ColumnsAndSpans)
{
    ScopedTimeZone zone("Europe/Berlin");
    const OverlapCase cases[] = {
        {"touching times do not overlap",
         false,
         {{Date(2024, 3, 5, 9), Date(2024, 3, 5, 10)}, {Date(2024, 3, 5, 10), Date(2024, 3, 5, 11)}},
         1,
         {{1, 1}, {1, 1}}},
        {"overlapping times take the next column; a lone one spans all",
         false,
         {{Date(2024, 3, 5, 9), Date(2024, 3, 5, 11)},
          {Date(2024, 3, 5, 10), Date(2024, 3, 5, 12)},
          {Date(2024, 3, 5, 13), Date(2024, 3, 5, 14)}},
         2,
         {{1, 1}, {2, 1}, {1, 2}}},
        {"a free column is taken again and widened into",
         false,
         {{Date(2024, 3, 5, 9), Date(2024, 3, 5, 12)},
          {Date(2024, 3, 5, 9), Date(2024, 3, 5, 10)},
          {Date(2024, 3, 5, 9), Date(2024, 3, 5, 10)},
          {Date(2024, 3, 5, 11), Date(2024, 3, 5, 12)}},
         3,
         {{1, 1}, {2, 1}, {3, 1}, {2, 2}}},
        {"an event ending at midnight does not reach the next day",
         true,
         {{Date(2024, 3, 3), Date(2024, 3, 4)}, {Date(2024, 3, 4, 10), Date(2024, 3, 4, 11)}},
         1,
         {{1, 1}, {1, 1}}},
        {"an event without length at midnight stays on its day",
         true,
         {{Date(2024, 3, 3), Date(2024, 3, 4)}, {Date(2024, 3, 4), Date(2024, 3, 4)}},
         1,
         {{1, 1}, {1, 1}}},
        {"days that meet overlap whatever the times",
         true,
         {{Date(2024, 3, 3), Date(2024, 3, 6)},
          {Date(2024, 3, 5, 22), Date(2024, 3, 5, 23)},
          {Date(2024, 3, 4, 1), Date(2024, 3, 4, 2)},
          {Date(2024, 3, 7, 1), Date(2024, 3, 7, 2)}},
         2,
         {{1, 1}, {2, 1}, {2, 1}, {1, 2}}},
    };
    for (const OverlapCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CEventPositionArray positions;
        for (const Range& range : c.m_Ranges)
        {
            EventPosition* position = new EventPosition;
            position->m_Start = range.m_Start;
            position->m_End = range.m_End;
            positions.push_back(position);
        }
        EXPECT_EQ(CheckEventOverlap(positions, c.m_Dates), c.m_Columns);
        for (size_t i = 0; i < positions.size(); i++)
        {
            EXPECT_EQ(positions[i]->m_Column, c.m_ColumnAndSpan[i].first) << "entry " << i;
            EXPECT_EQ(positions[i]->m_Span, c.m_ColumnAndSpan[i].second) << "entry " << i;
        }
        DeleteEventPositions(positions);
        EXPECT_TRUE(positions.empty());
    }
    CEventPositionArray none;
    EXPECT_EQ(CheckEventOverlap(none, true), 1);
}
} // namespace
