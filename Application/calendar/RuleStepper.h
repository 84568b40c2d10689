// Expansion of the common recurrence rule shapes in plain calendar arithmetic.

#pragma once

#include <libical/ical.h>

#include <cstdint>

// Steps through the occurrences of a recurrence rule exactly as libical's
// rule iterator does for the same rule and start, without its ICU calendars
// (thousands of instructions a step). Only the common shapes are expanded;
// the caller keeps libical's iterator for every other rule.
//
// Yearly rules with BYWEEKNO are the exception: libical 3.0 gets their weeks
// wrong (week 1 starting in December, week 53, weeks of another WKST) and
// returns them out of order, so they are expanded here as RFC 5545 defines
// them, BYSETPOS included.
//
// Works on clock times (floating or DATE): the zone is the caller's concern.
// UNTIL is not applied: rules that carry one are refused.
class CRuleStepper
{
public:
    // Whether the stepper expands this rule (false also while disabled).
    static bool Supports(const icalrecurrencetype& rule);
    // Makes Supports refuse every rule, so that libical's iterator does all
    // the work (for comparing both).
    static void SetEnabled(bool enabled);

    CRuleStepper(const icalrecurrencetype& rule, const icaltimetype& clockStart);

    // Continues at the first occurrence at or after from (a clock time), as
    // icalrecur_iterator_set_start does. False, and no change, for a rule
    // with COUNT.
    bool SetStart(const icaltimetype& from);

    // Steps on as if the rule had no COUNT (a caller that knows where the
    // series ends may then SetStart it).
    void ForgetCount() { m_Count = 0; }

    // The next occurrence (DTSTART's kind and clock time of day); false when
    // the series is over: COUNT reached, past libical's last year, or no
    // match for longer than the calendar's 400-year cycle.
    bool Next(icaltimetype& result);

    // Next in two halves, for a caller that passes over many occurrences
    // without looking at them: the day of the next occurrence (days since
    // 1970-01-01), and the occurrence on a day NextDay gave.
    bool NextDay(long long& day);
    void OccurrenceOn(long long day, icaltimetype& result);

private:
    bool FillPeriod();
    void AddMonth(int year, int month);
    uint32_t MonthDays(int year, int month) const;
    bool Reaches(long long day) const;
    // The days of the year's weeks that BYWEEKNO names, with the other
    // parts of the rule applied.
    void AddWeeks(int year);
    // The first day of week 1 of the week-numbering year, for the rule's WKST.
    long long WeekOne(int year) const;

    icaltimetype m_Start;
    icalrecurrencetype_frequency m_Freq;
    int m_Interval = 1;
    int m_Count = 0;
    int m_Emitted = 0;
    int m_WeekStart = 1;               // 0 = Sunday
    uint32_t m_Months = 0;             // bit m for month m; all when the rule has no BYMONTH
    uint32_t m_MonthDaysFromStart = 0; // bit d for BYMONTHDAY=d
    uint32_t m_MonthDaysFromEnd = 0;   // bit d for BYMONTHDAY=-d
    bool m_HasMonthDays = false;
    uint32_t m_Weekdays = 0; // bit w (0 = Sunday) for an ordinal-less BYDAY entry
    bool m_HasDays = false;
    signed char m_Ordinals[ICAL_BY_DAY_SIZE][2]; // (weekday, position) of BYDAY entries with a position
    int m_OrdinalCount = 0;
    short m_WeekNumbers[ICAL_BY_WEEKNO_SIZE];
    int m_WeekNumberCount = 0;
    short m_SetPositions[ICAL_BY_SETPOS_SIZE];
    int m_SetPositionCount = 0;

    long long m_StartDay = 0; // DTSTART, days since 1970-01-01
    int m_StartSeconds = 0;   // clock time of day of DTSTART
    // The lower bound of occurrences: DTSTART or the SetStart time.
    long long m_FromDay = 0;
    int m_FromSeconds = 0;
    bool m_FromIsDate = false;

    // Weekly rules: the first day of DTSTART's week, and bit i for the
    // i-th day of a week that BYDAY names.
    long long m_FirstWeek = 0;
    uint32_t m_WeekPattern = 0;

    // The month of the last day OccurrenceOn gave: its first day, the day after
    // it, and its number.
    long long m_MonthFirst = 0;
    long long m_MonthEnd = 0;
    int m_Year = 0;
    int m_Month = 0;

    long long m_Period = 0;  // index of the current period, counted in intervals from DTSTART's
    long long m_LastHit = 0; // first day of the last period that had a match
    bool m_Done = false;
    // Days since 1970-01-01: the stepper's years fit 32 bits, and the
    // stepper is made for every expansion.
    int32_t m_Days[366];
    int m_DayCount = 0;
    int m_DayIndex = 0;
};
