#pragma once

#include <wx/datetime.h>
#include <wx/longlong.h>

#include <libical/ical.h>

#include <vector>

// Occurrences of a recurring item as RFC 5545 defines them, through
// libical's iterator: RRULE from DTSTART (DUE for a task without DTSTART)
// plus RDATE, less the days of EXDATE. Times are local milliseconds since
// 1970, shown in `zone` when a calendar sets one.
//
// libical's iterator spends most of its time in ICU: callers keep what it
// gives per visible range instead of asking again for every day.
class COccurrenceExpander
{
public:
    // Occurrence starts in [from, to), ascending. whole is set when the list
    // holds the whole series (a series with COUNT, expanded from its start).
    // False when the item has no usable rule and start.
    static bool Expand(icalcomponent* comp, const icaltimezone* zone, wxLongLong from, wxLongLong to,
                       std::vector<wxLongLong>& starts, bool& whole);
    // Start of the series' last occurrence (for UNTIL, the UNTIL time, which
    // no occurrence passes); invalid when the series has no end or none that
    // a bounded expansion reaches.
    static wxDateTime LastStart(icalcomponent* comp, const icaltimezone* zone);

    // Upper bound of iterator steps for one expansion: some malformed rules
    // make libical's iterator run very long.
    static const int c_MaxSteps = 100000;
    // A series with COUNT and no more occurrences than this is kept whole.
    static const int c_MaxWhole = 5000;
};
