#pragma once

// The recurrence page's rules that need no window: what the page's
// controls say as an RRULE and back, which monthly choices an anchor date
// offers, whether the page shows the whole of a stored rule, and the
// EXDATE an exception date becomes.

#include <wx/datetime.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <functional>

namespace RecurrenceRules
{
// Monthly choices, in the order of the page's radio buttons.
enum eMonthly
{
    MONTHLY_SAME_DAY = 0,      // on the same day of the month
    MONTHLY_NTH_WEEKDAY = 1,   // on the n-th weekday of that name
    MONTHLY_LAST_WEEKDAY = 2,  // on the last weekday of that name
    MONTHLY_FIRST_WORKDAY = 3, // on the first weekday (Monday to Friday)
    MONTHLY_LAST_WORKDAY = 4,  // on the last weekday (Monday to Friday)
    MONTHLY_LAST_DAY = 5,      // on the last day
};

enum eEnd
{
    END_NEVER = 0,
    END_COUNT = 1,
    END_UNTIL = 2,
};

// What the page's controls hold.
struct Page
{
    bool m_Repeat = false;
    int m_Interval = 1;
    int m_Frequency = -1; // 0 daily, 1 weekly, 2 monthly, 3 yearly
    bool m_Weekdays[7] = {}; // 0 Sunday ... 6 Saturday
    int m_Monthly = -1;      // eMonthly, -1 none
    int m_End = END_NEVER;
    int m_Count = 1;
    wxDateTime m_Until; // the last day, a local date
};

// The start a rule is anchored at: as the page shows it (the clock time of
// the zone the editor shows the item in) and as the item writes it (the
// same instant's clock time in the zone of the written time, UTC for a UTC
// time; the same as shown for a floating or an all-day start). Weekdays and
// the yearly day are the written ones, since the rule is expanded in the
// written time's zone.
struct Anchor
{
    wxDateTime m_Shown;
    wxDateTime m_Written;
    bool m_AllDay = false;
    bool m_Floating = false; // a date-time without zone
    // The zone whose clock the page shows (null: the machine's own).
    const icaltimezone* m_ShownZone = nullptr;
};

// The monthly choices an anchor offers, as bits 1 << eMonthly; weekend
// tells which weekdays (0 Sunday) are weekend days.
int MonthlyChoices(const wxDateTime& anchor, const std::function<bool(int)>& weekend);

// The rule the page describes; a cleared rule when the page does not
// repeat or names no frequency. UNTIL has the value type of the start: a
// DATE for an all-day start, else the end of the last day, floating for a
// floating start and in UTC otherwise.
icalrecurrencetype BuildRule(const Page& page, const Anchor& anchor);
// The page that shows a stored rule; the repeat box stays off for
// frequencies the page does not offer.
Page ReadRule(const icalrecurrencetype& rule, const Anchor& anchor);
// True when the page shows all of the rule: writing the page back gives
// the same occurrences. A rule with parts the page cannot show (BYMONTH or
// BYSETPOS where the page has none, a weekday position the anchor does not
// give, WKST, BYHOUR and the like, hourly and finer frequencies) is not.
bool PageShowsRule(const icalrecurrencetype& rule, const Anchor& anchor);

// The new EXDATE for an exception day as the page shows it: the occurrence
// that starts on that day, at the start's written clock time, written like
// the item's start (a DATE for a date start, its TZID, UTC or floating).
// The caller owns it.
icalproperty* NewException(icalproperty* start, const wxDateTime& day, const Anchor& anchor);

// Whether an exclusion names an occurrence of a series that starts at
// `start` (both as CTimeConverter::GetPropertyTime reads them): a date for
// a date start; for a timed start, a time that the start's own clock shows
// at the start's time of day, not before the start.
bool NamesOccurrence(const icaltimetype& exclusion, const icaltimetype& start);
// An EXDATE of the series after its start moved from `oldStart` to the
// time of `newStart` (the item's new DTSTART, or DUE of a task): one that
// named an occurrence of the old start moves with it by the same clock
// time in the start's zone and is written like the new start; any other
// stays as it was written. The caller owns the result.
icalproperty* MovedException(icalproperty* exclusion, const icaltimetype& oldStart, icalproperty* newStart);
// The day an exclusion (or any date or date-time) falls on as the page
// shows it, in the clock of `shownZone` (null: the machine's own).
wxDateTime ShownDay(const icaltimetype& time, const icaltimezone* shownZone);

// The first occurrence after `day` of the rule that starts on `day` (an
// all-day start); invalid when there is none.
wxDateTime NextOccurrence(const icalrecurrencetype& rule, const wxDateTime& day);
} // namespace RecurrenceRules
