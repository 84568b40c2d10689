// Columns of overlapping events: the schedule compares times, the month
// calendar's rows compare local days.
#include "CalendarItemSupport.h"
#include "EventPosition.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Checks the column layout of overlapping events in two ways: a fixed table of small cases with
// known columns and spans, and seeded random lists whose expected result comes from a slow
// comparison of every pair. PairwiseColumns holds the placement rule, and the date and time
// variants hand it only their own overlap test. Each test fills an array with heap-allocated
// positions, lets CheckEventOverlap write m_Column and m_Span into them, and releases them with
// DeleteEventPositions. Results are compared by index, so the entries must keep their order in the
// array during the call.
struct Range
{
    wxDateTime m_Start;
    wxDateTime m_End;
};

struct OverlapCase
{
    const char* m_Name;
    // Passed on to CheckEventOverlap: true compares local days, false compares times.
    bool m_Dates;
    std::vector<Range> m_Ranges;
    int m_Columns;
    // One pair for each range, in the order of m_Ranges. Columns count from 1, and a span includes
    // the entry's own column, so it is at least 1.
    std::vector<std::pair<int, int>> m_ColumnAndSpan;
};

TEST(CheckEventOverlap, ColumnsAndSpans)
{
    // The local day of a wxDateTime depends on the time zone, so it is fixed before the first date
    // is made.
    ScopedTimeZone zone("Europe/Berlin");
    // In the third case the entry from 11 to 12 meets only the one in column 1, as columns 2 and 3
    // are free from 10 on: it gets column 2 and span 2. In the last case the first entry ends at
    // midnight and so covers 3 to 5 March; the one on 7 March meets nobody and spans both columns.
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
    // An empty list still counts as one column, not zero.
    CEventPositionArray none;
    EXPECT_EQ(CheckEventOverlap(none, true), 1);
}

// The columns and spans of n entries worked out by comparing every pair,
// where overlap(a, b) tells whether entries a and b overlap: each entry
// takes the first column no earlier overlapping entry holds, and spans the
// free columns to its right. Gives the number of columns.
template <class Overlap>
int PairwiseColumns(size_t n, Overlap overlap, std::vector<std::pair<int, int>>& result)
{
    std::vector<int> column(n, 0);
    int columns = 1;
    for (size_t s = 0; s < n; s++)
    {
        // Slot 0 stays unused. The s earlier entries hold at most s columns, so the search below
        // stops at column s + 1 at the latest, inside the n + 2 slots.
        std::vector<bool> used(n + 2, false);
        for (size_t r = 0; r < s; r++)
            if (overlap(r, s))
                used[column[r]] = true;
        int c = 1;
        while (used[c])
            c++;
        column[s] = c;
        columns = std::max(columns, c);
    }
    // Spans need a second pass: they depend on the final number of columns and on later entries as
    // well, which the placement above does not look at.
    result.clear();
    for (size_t e = 0; e < n; e++)
    {
        int span = 1;
        while (column[e] + span <= columns)
        {
            bool taken = false;
            for (size_t o = 0; o < n; o++)
                if (o != e && column[o] == column[e] + span && overlap(o, e))
                    taken = true;
            // The first taken column ends the span, even if columns further right are free.
            if (taken)
                break;
            span++;
        }
        result.push_back(std::make_pair(column[e], span));
    }
    return columns;
}

// Every pair compared, as the rule states it: the per-day bookkeeping must
// give the same columns and spans.
int PairwiseDateColumns(CEventPositionArray& positions, std::vector<std::pair<int, int>>& result)
{
    // GetMonth() counts from 0, so 5 March 2024 becomes 20240205. The keys are only compared with
    // each other, and they still rise with the date.
    auto day = [](const wxDateTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); };
    std::vector<std::pair<int, int>> days;
    for (const EventPosition* p : positions)
    {
        // An end at midnight belongs to the day before: 3 March 0:00 to 4 March 0:00 ends at 23:59
        // on the 3rd. An entry without length is left alone, or at midnight its last day would
        // fall before its first.
        wxDateTime end = p->m_End;
        if (end != p->m_Start)
            end -= wxTimeSpan::Minute();
        days.push_back(std::make_pair(day(p->m_Start), day(end)));
    }
    return PairwiseColumns(
        positions.size(),
        [&](size_t a, size_t b)
        { return days[a].second >= days[b].first && days[b].second >= days[a].first; },
        result);
}

// Whether b's local days include a's first day, as the rule reads the days:
// an end that differs from its start counts from a minute earlier.
bool DateRangesMeet(const EventPosition* a, const EventPosition* b)
{
    auto day = [](const wxDateTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); };
    auto last = [&](const EventPosition* p)
    {
        wxDateTime end = p->m_End;
        if (end != p->m_Start)
            end -= wxTimeSpan::Minute();
        return day(end);
    };
    // The answer depends on the order of the arguments. With a on 3 to 5 March and b on the 5th it
    // is false; swapped, it is true.
    const int at = day(a->m_Start);
    return day(b->m_Start) <= at && at <= last(b);
}

TEST(CheckEventOverlap, DatesAgreeWithComparingEveryPair)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The fixed seed gives the same lists on every run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(20240305);
    for (int round = 0; round < 200; round++)
    {
        CEventPositionArray positions;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; i++)
        {
            EventPosition* p = new EventPosition;
            p->m_Start = Date(2024, 3, 1 + static_cast<int>(random() % 10), static_cast<int>(random() % 24));
            // Kind 0 keeps the entry empty, 1 adds 1 to 30 hours, 2 ends it at a midnight 1 to 5
            // days on, and 3 adds 0 to 2 whole days, so it can be empty too.
            const int kind = static_cast<int>(random() % 4);
            p->m_End = p->m_Start;
            if (kind == 1)
                p->m_End += wxTimeSpan::Hours(1 + random() % 30);
            else if (kind == 2)
                p->m_End = Date(p->m_Start.GetYear(), p->m_Start.GetMonth() + 1, p->m_Start.GetDay() + 1 + random() % 5);
            else if (kind == 3)
                p->m_End += wxTimeSpan::Days(random() % 3);
            positions.push_back(p);
        }
        std::vector<std::pair<int, int>> expected;
        const int columns = PairwiseDateColumns(positions, expected);
        // The most entries that meet on one day: on some entry's first day.
        int meeting = 0;
        // Entries that share a day all include the latest first day among them, so trying the
        // first day of each entry is enough to find the maximum.
        for (size_t a = 0; a < positions.size(); a++)
        {
            int count = 0;
            for (size_t b = 0; b < positions.size(); b++)
                count += DateRangesMeet(positions[a], positions[b]) ? 1 : 0;
            meeting = std::max(meeting, count);
        }
        ASSERT_EQ(LeastDateColumns(positions), meeting) << "round " << round;
        // Entries that meet on one day need a column each, so no layout gets by with fewer.
        // Placing them in list order can take more, hence no test for equality.
        ASSERT_LE(meeting, columns) << "round " << round;
        ASSERT_EQ(CheckEventOverlap(positions, true), columns) << "round " << round;
        for (size_t i = 0; i < positions.size(); i++)
        {
            ASSERT_EQ(positions[i]->m_Column, expected[i].first) << "round " << round << " entry " << i;
            ASSERT_EQ(positions[i]->m_Span, expected[i].second) << "round " << round << " entry " << i;
        }
        DeleteEventPositions(positions);
    }
}

// Every pair compared on the times, as the rule states it.
int PairwiseTimeColumns(const CEventPositionArray& positions, std::vector<std::pair<int, int>>& result)
{
    return PairwiseColumns(
        positions.size(),
        [&](size_t a, size_t b)
        {
            // Both comparisons are strict, so 9 to 10 and 10 to 11 do not overlap. An empty entry
            // at 10 overlaps 9 to 11 but not 10 to 11, and one from 10:00 back to 9:30 overlaps 9
            // to 11 but not 9:30 to 10:00.
            return positions[a]->m_Start.GetValue() < positions[b]->m_End.GetValue() &&
                   positions[b]->m_Start.GetValue() < positions[a]->m_End.GetValue();
        },
        result);
}

// Busy days of timed entries, some touching, many starting together, more
// than 64 in a column set's first word; in some days every entry has a
// length, in others some are empty or end before they start (which overlap
// differently from ranges that have a length).
TEST(CheckEventOverlap, TimesAgreeWithComparingEveryPair)
{
    ScopedTimeZone zone("Europe/Berlin");
    struct LengthCase
    {
        const char* m_Name;
        int m_FirstQuarters; // lengths in quarter hours, from..
        int m_LastQuarters;  // ..to
    };
    const LengthCase lengths[] = {
        {"every entry has a length", 1, 8},
        {"some entries are empty", 0, 8},
        {"some entries end before they start", -2, 8},
    };
    std::mt19937 random(20240313);
    for (const LengthCase& length : lengths)
    {
        for (int round = 0; round < 100; round++)
        {
            CEventPositionArray positions;
            const int count = round < 90 ? 1 + static_cast<int>(random() % 40) : 300;
            // Both limits are included: -2 to 8 gives 11 choices, and -2 makes an entry end 30
            // minutes before it starts.
            const int choices = length.m_LastQuarters - length.m_FirstQuarters + 1;
            for (int i = 0; i < count; i++)
            {
                EventPosition* p = new EventPosition;
                // Two hours have only 8 quarter-hour starts for 300 entries, which forces many
                // columns.
                const int hours = round < 90 ? 10 : 2; // the last rounds crowd two hours
                p->m_Start =
                    Date(2024, 3, 13, 8 + static_cast<int>(random() % hours), 15 * static_cast<int>(random() % 4));
                const int quarters = length.m_FirstQuarters + static_cast<int>(random() % choices);
                p->m_End = p->m_Start + wxTimeSpan::Minutes(15 * quarters);
                positions.push_back(p);
            }
            std::vector<std::pair<int, int>> expected;
            const int columns = PairwiseTimeColumns(positions, expected);
            ASSERT_EQ(CheckEventOverlap(positions, false), columns) << length.m_Name << ", round " << round;
            // Checks the test data itself: with 64 columns or fewer, the crowded rounds would not
            // get past a first word of 64 bits.
            if (round == 99)
            {
                EXPECT_GT(columns, 64) << length.m_Name;
            }
            for (size_t i = 0; i < positions.size(); i++)
            {
                ASSERT_EQ(positions[i]->m_Column, expected[i].first)
                    << length.m_Name << ", round " << round << " entry " << i;
                ASSERT_EQ(positions[i]->m_Span, expected[i].second)
                    << length.m_Name << ", round " << round << " entry " << i;
            }
            DeleteEventPositions(positions);
        }
    }
}
} // namespace
