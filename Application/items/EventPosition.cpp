#include "EventPosition.h"

#include "TimeConverter.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The local day of a time as one comparable number.
int DayNumber(const wxDateTime& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    CTimeConverter::GetLocalFields(time, year, month, day, hour, minute, second);
    return static_cast<int>(CUtil::DaysFromCivil(year, month, day));
}

struct DayRange
{
    int m_First;
    int m_Last;
};

DayRange DaysOf(const EventPosition* position)
{
    if (!position->m_Start.IsValid() || !position->m_End.IsValid())
        return DayRange{0, -1};
    wxDateTime end = position->m_End;
    if (end != position->m_Start)
        end -= wxTimeSpan::Minute();
    return DayRange{DayNumber(position->m_Start), DayNumber(end)};
}
} // namespace

namespace
{
// Columns as bits.
class ColumnSet
{
public:
    void Add(int column)
    {
        const size_t word = static_cast<size_t>(column) / 64;
        if (word >= m_Bits.size())
            m_Bits.resize(word + 1, 0);
        m_Bits[word] |= uint64_t(1) << (column % 64);
    }
    bool Has(int column) const
    {
        const size_t word = static_cast<size_t>(column) / 64;
        return word < m_Bits.size() && (m_Bits[word] >> (column % 64)) & 1;
    }
    void AddAll(const ColumnSet& other)
    {
        if (other.m_Bits.size() > m_Bits.size())
            m_Bits.resize(other.m_Bits.size(), 0);
        for (size_t i = 0; i < other.m_Bits.size(); i++)
            m_Bits[i] |= other.m_Bits[i];
    }
    // The smallest column from 1 on that is not in the set.
    int FirstFree() const
    {
        for (size_t word = 0;; word++)
        {
            uint64_t bits = word < m_Bits.size() ? m_Bits[word] : 0;
            if (word == 0)
                bits |= 1; // column 0 is never used
            if (bits != ~uint64_t(0))
                return static_cast<int>(word * 64 + __builtin_ctzll(~bits));
        }
    }
    void Clear() { m_Bits.clear(); }

private:
    std::vector<uint64_t> m_Bits;
};

// Gives the entries their columns and spans where each entry covers an
// inclusive range of numbered points (first > last: none) and two entries
// overlap exactly when their ranges share a point. The columns that the
// entries covering a point use are kept per point instead of comparing
// every pair: a busy day or row holds thousands of entries.
int OverlapByPoints(CEventPositionArray& positions, const std::vector<std::pair<size_t, size_t>>& spans,
                    size_t points)
{
    std::vector<ColumnSet> taken(points);
    int result = 1;
    ColumnSet used;
    for (size_t n = 0; n < positions.size(); n++)
    {
        used.Clear();
        for (size_t p = spans[n].first; p <= spans[n].second; p++)
            used.AddAll(taken[p]);
        const int column = used.FirstFree();
        positions[n]->m_Column = column;
        result = std::max(result, column);
        for (size_t p = spans[n].first; p <= spans[n].second; p++)
            taken[p].Add(column);
    }
    for (size_t n = 0; n < positions.size(); n++)
    {
        EventPosition* e = positions[n];
        e->m_Span = 1;
        while (e->m_Column + e->m_Span <= result)
        {
            const int next = e->m_Column + e->m_Span;
            bool free = true;
            for (size_t p = spans[n].first; free && p <= spans[n].second; p++)
                free = !taken[p].Has(next);
            if (!free)
                break;
            e->m_Span++;
        }
    }
    return result;
}

// Date mode. Two entries overlap exactly when their day ranges meet. Days
// are numbered by the distinct first and last days of all entries: two
// ranges meet when the later first day lies in both, and that day is one
// of the numbers.
int OverlapByDays(CEventPositionArray& positions, const std::vector<DayRange>& days)
{
    std::vector<int> points;
    points.reserve(days.size() * 2);
    for (const DayRange& range : days)
    {
        if (range.m_First > range.m_Last)
            continue;
        points.push_back(range.m_First);
        points.push_back(range.m_Last);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto index = [&points](int day)
    { return static_cast<size_t>(std::lower_bound(points.begin(), points.end(), day) - points.begin()); };
    std::vector<std::pair<size_t, size_t>> spans(days.size());
    for (size_t n = 0; n < days.size(); n++)
        spans[n] = days[n].m_First > days[n].m_Last ? std::make_pair(size_t(1), size_t(0))
                                                    : std::make_pair(index(days[n].m_First), index(days[n].m_Last));
    return OverlapByPoints(positions, spans, points.size());
}

// Time mode, on the raw instants read once (the order of two times is that
// of their values). Two ranges [s, e) with s < e overlap strictly exactly
// when they share one of the stretches between neighbouring distinct
// instants: the later start begins such a stretch inside both. A range
// that is empty or reversed is not such a set of stretches (an empty range
// inside another still overlaps it strictly), so then every pair is
// compared instead.
int OverlapByTimes(CEventPositionArray& positions)
{
    const size_t count = positions.size();
    std::vector<int64_t> starts(count);
    std::vector<int64_t> ends(count);
    bool ordered = true;
    for (size_t n = 0; n < count; n++)
    {
        starts[n] = positions[n]->m_Start.GetValue().GetValue();
        ends[n] = positions[n]->m_End.GetValue().GetValue();
        ordered = ordered && starts[n] < ends[n];
    }
    if (ordered)
    {
        std::vector<int64_t> points;
        points.reserve(count * 2);
        points.insert(points.end(), starts.begin(), starts.end());
        points.insert(points.end(), ends.begin(), ends.end());
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        auto index = [&points](int64_t time)
        { return static_cast<size_t>(std::lower_bound(points.begin(), points.end(), time) - points.begin()); };
        // Stretch k runs from points[k] to points[k + 1].
        std::vector<std::pair<size_t, size_t>> spans(count);
        for (size_t n = 0; n < count; n++)
            spans[n] = std::make_pair(index(starts[n]), index(ends[n]) - 1);
        return OverlapByPoints(positions, spans, points.size());
    }

    const auto overlap = [&](size_t a, size_t b) { return starts[a] < ends[b] && starts[b] < ends[a]; };
    int result = 1;
    ColumnSet used;
    for (size_t n = 0; n < count; n++)
    {
        used.Clear();
        for (size_t i = 0; i < n; i++)
            if (overlap(i, n))
                used.Add(positions[i]->m_Column);
        const int column = used.FirstFree();
        positions[n]->m_Column = column;
        result = std::max(result, column);
    }
    for (size_t n = 0; n < count; n++)
    {
        EventPosition* e = positions[n];
        used.Clear();
        for (size_t i = 0; i < count; i++)
            if (i != n && overlap(i, n))
                used.Add(positions[i]->m_Column);
        e->m_Span = 1;
        while (e->m_Column + e->m_Span <= result && !used.Has(e->m_Column + e->m_Span))
            e->m_Span++;
    }
    return result;
}
} // namespace

int CheckEventOverlap(CEventPositionArray& positions, bool compareDates)
{
    if (positions.empty())
        return 1;
    if (compareDates)
    {
        std::vector<DayRange> days;
        days.reserve(positions.size());
        for (const EventPosition* position : positions)
            days.push_back(DaysOf(position));
        return OverlapByDays(positions, days);
    }

    return OverlapByTimes(positions);
}

int LeastDateColumns(const CEventPositionArray& positions)
{
    // Each range counts from its first day on and stops counting after its
    // last; at one day, the ranges that ended the day before leave first.
    std::vector<std::pair<int, int>> changes;
    changes.reserve(positions.size() * 2);
    for (const EventPosition* position : positions)
    {
        const DayRange range = DaysOf(position);
        if (range.m_First > range.m_Last)
            continue;
        changes.push_back(std::make_pair(range.m_First, 1));
        changes.push_back(std::make_pair(range.m_Last + 1, -1));
    }
    std::sort(changes.begin(), changes.end());
    int meeting = 0;
    int most = 0;
    for (const std::pair<int, int>& change : changes)
    {
        meeting += change.second;
        most = std::max(most, meeting);
    }
    return most;
}

void DeleteEventPositions(CEventPositionArray& positions)
{
    for (EventPosition* position : positions)
        delete position;
    positions.clear();
}
