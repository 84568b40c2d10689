#include "EventPosition.h"

#include "TimeConverter.h"

namespace
{
// The local day of a time as one comparable number.
int DayNumber(const wxDateTime& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    CTimeConverter::GetLocalFields(time, year, month, day, hour, minute, second);
    return year * 10000 + month * 100 + day;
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

int CheckEventOverlap(CEventPositionArray& positions, bool compareDates)
{
    if (positions.empty())
        return 1;
    std::vector<DayRange> days;
    if (compareDates)
    {
        days.reserve(positions.size());
        for (const EventPosition* position : positions)
            days.push_back(DaysOf(position));
    }

    int result = 1;
    std::vector<bool> used;
    for (size_t n = 0; n < positions.size(); n++)
    {
        EventPosition* s = positions[n];
        used.assign(positions.size() + 2, false);
        for (size_t i = 0; i < n; i++)
        {
            EventPosition* r = positions[i];
            bool overlap;
            if (compareDates)
                overlap = days[n].m_Last >= days[i].m_First && days[i].m_Last >= days[n].m_First;
            else
                overlap = r->m_Start < s->m_End && s->m_Start < r->m_End;
            if (!overlap)
                continue;
            if (r->m_Column > 0 && static_cast<size_t>(r->m_Column) < used.size())
                used[r->m_Column] = true;
            r->m_Overlaps.push_back(static_cast<int>(n));
            s->m_Overlaps.push_back(static_cast<int>(i));
        }
        int column = 1;
        while (static_cast<size_t>(column) < used.size() && used[column])
            column++;
        s->m_Column = column;
        if (column > result)
            result = column;
    }

    for (EventPosition* e : positions)
    {
        e->m_Span = 1;
        for (;;)
        {
            const int next = e->m_Column + e->m_Span;
            if (next > result)
                break;
            bool taken = false;
            for (int index : e->m_Overlaps)
            {
                if (positions[index]->m_Column == next)
                {
                    taken = true;
                    break;
                }
            }
            if (taken)
                break;
            e->m_Span++;
        }
    }
    return result;
}

void DeleteEventPositions(CEventPositionArray& positions)
{
    for (EventPosition* position : positions)
        delete position;
    positions.clear();
}
