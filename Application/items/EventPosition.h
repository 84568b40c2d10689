#pragma once

#include <wx/datetime.h>

#include <vector>

struct CalendarComponent;

// One event placed in a day column, in the schedule's all-day strip or in a
// row of the month calendar. Owned by the array that holds it.
struct EventPosition
{
    CalendarComponent* m_Component = nullptr; // not owned
    wxDateTime m_Start;
    wxDateTime m_End;
    wxDateTime m_Occurrence; // the occurrence's own start, where m_Start may be cut to the day
    int m_Column = 0; // from 1, set by CheckEventOverlap
    int m_Span = 0;   // columns, set by CheckEventOverlap
};

// Whoever builds the array deletes its entries.
typedef std::vector<EventPosition*> CEventPositionArray;

// Gives each entry, in array order, the lowest column (from 1) that no
// earlier entry overlapping it uses, then widens it over the columns that
// none of its overlapping entries (earlier or later) uses. Returns the
// number of columns, at least 1.
//
// Time mode: two entries overlap when their time ranges overlap strictly,
// so boxes that only touch do not. Date mode (the month calendar's rows):
// they overlap when their local days meet; an end that differs from its
// start counts from one minute earlier, so an event that ends at midnight
// does not reach into the next day. A row of a dense month holds thousands
// of entries, so date mode works per day.
int CheckEventOverlap(CEventPositionArray& positions, bool compareDates);

// A number of columns that CheckEventOverlap(positions, true) gives at
// least: the most entries whose local days meet on one day (they all need
// columns of their own). Cheaper than the columns themselves.
int LeastDateColumns(const CEventPositionArray& positions);

// Deletes the entries and empties the array.
void DeleteEventPositions(CEventPositionArray& positions);
