// Rule expansion in days since 1970-01-01; see RuleStepper.h.

#include "RuleStepper.h"

#include "DayNumbers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{

// Read at each Supports call, so a change affects later questions only; a stepper that already
// exists carries on.
std::atomic<bool> c_Enabled{true};

// libical's iterator ends at the first occurrence after this year.
const int c_LastYear = 2582;
const long long c_LastDay = DayNumbers::FromCivil(c_LastYear, 12, 31);

// A rule that matched nothing for a whole Gregorian cycle (146097 days) and
// one more period never matches again.
const long long c_CycleDays = 146097 + 366;
// m_Months when the rule has no BYMONTH: bits 1 to 12.
const uint32_t c_AllMonths = 0x1FFE;

using DayNumbers::MonthLength;
using DayNumbers::Weekday;

// The lists are filled from the front and ended by ICAL_RECURRENCE_ARRAY_MAX, so that value in the
// first slot means the rule lacks the part.
bool IsBy(const short* values, int size)
{
    return size > 0 && values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Every present value within [low, high] and not 0.
bool AllWithin(const short* values, int size, int low, int high)
{
    // A full list has no end mark, hence the size test as well. An empty list passes.
    for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        if (values[i] == 0 || values[i] < low || values[i] > high)
            return false;
    }
    return true;
}

} // namespace

void CRuleStepper::SetEnabled(bool enabled)
{
    c_Enabled = enabled;
}

// Ask this before building a stepper: the constructor shifts bits by months, month days and
// weekdays without checking their ranges itself.
bool CRuleStepper::Supports(const icalrecurrencetype& rule)
{
    if (!c_Enabled)
        return false;
    if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE &&
        rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    // The constructor never reads UNTIL, so a rule that has one would run on past it. A count of 0
    // means no limit.
    if (rule.interval < 1 || rule.count < 0 || !icaltime_is_null_time(rule.until))
        return false;
    if (rule.rscale && rule.rscale[0] && strcasecmp(rule.rscale, "GREGORIAN") != 0)
        return false;
    if (rule.skip != ICAL_SKIP_OMIT)
        return false;
    const bool weekNumbers = IsBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    // A stepper yields at most one occurrence a day, at DTSTART's clock time, and keeps no days of
    // the year; these parts cannot be expressed.
    if (IsBy(rule.by_second, ICAL_BY_SECOND_SIZE) || IsBy(rule.by_minute, ICAL_BY_MINUTE_SIZE) ||
        IsBy(rule.by_hour, ICAL_BY_HOUR_SIZE) || IsBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE))
        return false;
    // BYWEEKNO belongs to yearly rules only; there BYSETPOS picks from the
    // days of each year.
    if (weekNumbers)
        return rule.freq == ICAL_YEARLY_RECURRENCE && AllWithin(rule.by_week_no, ICAL_BY_WEEKNO_SIZE, -53, 53) &&
               AllWithin(rule.by_set_pos, ICAL_BY_SETPOS_SIZE, -366, 366) &&
               AllWithin(rule.by_month, ICAL_BY_MONTH_SIZE, 1, 12) &&
               AllWithin(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, -31, 31);
    // BYSETPOS is applied in AddWeeks alone, so without week numbers it would be ignored.
    if (IsBy(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
        return false;
    // Leap months of other calendars are flagged above 12.
    if (!AllWithin(rule.by_month, ICAL_BY_MONTH_SIZE, 1, 12) ||
        !AllWithin(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, -31, 31))
        return false;
    const bool byMonth = IsBy(rule.by_month, ICAL_BY_MONTH_SIZE);
    const bool byMonthDay = IsBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const bool byDay = IsBy(rule.by_day, ICAL_BY_DAY_SIZE);
    // Set by weekdays with a position, such as the second Monday. A month holds no weekday more
    // than five times, which is why positions end at 5 either way.
    bool ordinals = false;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
        const int position = icalrecurrencetype_day_position(rule.by_day[i]);
        if (weekday < ICAL_SUNDAY_WEEKDAY || weekday > ICAL_SATURDAY_WEEKDAY || position < -5 || position > 5)
            return false;
        ordinals = ordinals || position != 0;
    }
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE:
        // With a week start other than Monday or Sunday, libical lays the
        // weeks of a longer interval out in ways that follow no rule.
        if (rule.interval > 1 && rule.week_start != ICAL_NO_WEEKDAY &&
            rule.week_start != ICAL_MONDAY_WEEKDAY && rule.week_start != ICAL_SUNDAY_WEEKDAY)
            return false;
        // For these frequencies FillPeriod looks at months and plain weekdays only; month days and
        // positions would be dropped without notice.
        return !byMonthDay && !ordinals;
    case ICAL_MONTHLY_RECURRENCE:
        return true;
    default:
        // Without BYMONTH, libical keeps BYMONTHDAY to DTSTART's month and
        // counts BYDAY positions within the year.
        return byMonth || (!byMonthDay && !byDay);
    }
}

// Turns the rule into bit masks and the start into a day number plus seconds, so that stepping is
// mostly integer arithmetic. Bit n of m_Months is month n; in m_Weekdays, Sunday is bit 0.
CRuleStepper::CRuleStepper(const icalrecurrencetype& rule, const icaltimetype& clockStart)
    : m_Start(clockStart), m_Freq(rule.freq), m_Interval(rule.interval < 1 ? 1 : rule.interval),
      m_Count(rule.count)
{
    // Each result is a copy of m_Start, so occurrences carry clock time without a zone.
    m_Start.zone = nullptr;
    if (m_Start.is_date)
        m_Start.hour = m_Start.minute = m_Start.second = 0;
    m_StartDay = DayNumbers::FromCivil(m_Start.year, m_Start.month, m_Start.day);
    m_StartSeconds = m_Start.is_date ? 0 : (m_Start.hour * 60 + m_Start.minute) * 60 + m_Start.second;
    m_FromDay = m_StartDay;
    m_FromSeconds = m_StartSeconds;
    m_FromIsDate = m_Start.is_date != 0;
    // libical counts weekdays from Sunday as 1, this class from Sunday as 0. A rule without a week
    // start gets Monday, which is 1 here.
    m_WeekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : static_cast<int>(rule.week_start) - 1;

    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        m_Months |= 1u << rule.by_month[i];
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        // Days counted from the end stay apart, since their date depends on the month's length: -1
        // becomes bit 1 of m_MonthDaysFromEnd and MonthDays resolves it.
        const int day = rule.by_month_day[i];
        if (day > 0)
            m_MonthDaysFromStart |= 1u << day;
        else
            m_MonthDaysFromEnd |= 1u << -day;
        m_HasMonthDays = true;
    }
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]) - 1;
        const int position = icalrecurrencetype_day_position(rule.by_day[i]);
        if (position == 0)
            m_Weekdays |= 1u << weekday;
        else if (m_OrdinalCount < ICAL_BY_DAY_SIZE)
        {
            m_Ordinals[m_OrdinalCount][0] = static_cast<signed char>(weekday);
            m_Ordinals[m_OrdinalCount][1] = static_cast<signed char>(position);
            ++m_OrdinalCount;
        }
        m_HasDays = true;
    }
    for (int i = 0; i < ICAL_BY_WEEKNO_SIZE && rule.by_week_no[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        m_WeekNumbers[m_WeekNumberCount++] = rule.by_week_no[i];
    for (int i = 0; i < ICAL_BY_SETPOS_SIZE && rule.by_set_pos[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        m_SetPositions[m_SetPositionCount++] = rule.by_set_pos[i];
    if (m_WeekNumberCount > 0)
    {
        // The weeks themselves are the expansion: every day of them unless
        // BYDAY, BYMONTH or BYMONTHDAY limit it. A position given with a
        // weekday means nothing here (RFC 5545 forbids it): the weekday counts.
        for (int i = 0; i < m_OrdinalCount; ++i)
            m_Weekdays |= 1u << m_Ordinals[i][0];
        m_OrdinalCount = 0;
        if (m_Months == 0)
            m_Months = c_AllMonths;
        m_LastHit = m_StartDay;
        // Leaving before the defaults below matters: a rule without BYDAY and BYMONTHDAY would
        // otherwise get DTSTART's day of the month and lose the rest of each week.
        return;
    }
    // The parts that DTSTART implies when the rule leaves them out.
    if (m_Freq == ICAL_WEEKLY_RECURRENCE && !m_HasDays)
    {
        m_Weekdays = 1u << Weekday(m_StartDay);
        m_HasDays = true;
    }
    if ((m_Freq == ICAL_MONTHLY_RECURRENCE || m_Freq == ICAL_YEARLY_RECURRENCE) && !m_HasDays &&
        !m_HasMonthDays)
    {
        // With a start on the 31st, shorter months give no occurrence, because MonthDays drops
        // days the month lacks.
        m_MonthDaysFromStart = 1u << m_Start.day;
        m_HasMonthDays = true;
    }
    // This must come before the general default below, or a yearly rule without BYMONTH would
    // match in all twelve months.
    if (m_Freq == ICAL_YEARLY_RECURRENCE && m_Months == 0)
        m_Months = 1u << m_Start.month;
    if (m_Months == 0)
        m_Months = c_AllMonths;
    m_LastHit = m_StartDay;
    // A week starts on its WKST day: its i-th day is that weekday plus i.
    m_FirstWeek = m_StartDay - (Weekday(m_StartDay) - m_WeekStart + 7) % 7;
    // The pattern is turned so that its lowest bit is the first day of the week and FillPeriod
    // meets the days in date order. With a Monday start, Sunday becomes bit 6, as (1 + 6) % 7 is
    // 0.
    for (int i = 0; i < 7; ++i)
    {
        if (m_Weekdays & (1u << ((m_WeekStart + i) % 7)))
            m_WeekPattern |= 1u << i;
    }
}

// Moves the lower bound and restarts the stepping there. A rule with COUNT is refused and the
// state left as it was, because the occurrences skipped would have to be counted too.
bool CRuleStepper::SetStart(const icaltimetype& from)
{
    if (m_Count > 0)
        return false;
    const long long day = DayNumbers::FromCivil(from.year, from.month, from.day);
    const int seconds = from.is_date ? 0 : (from.hour * 60 + from.minute) * 60 + from.second;
    // Days gathered for the former position must go, or NextDay would hand them out first.
    m_DayCount = m_DayIndex = 0;
    m_Done = false;
    m_Emitted = 0;
    // A bound at or before DTSTART falls back to DTSTART, so nothing earlier than the start is
    // ever delivered.
    if (day < m_StartDay || (day == m_StartDay && seconds <= m_StartSeconds))
    {
        m_FromDay = m_StartDay;
        m_FromSeconds = m_StartSeconds;
        m_FromIsDate = m_Start.is_date != 0;
        m_Period = 0;
        m_LastHit = m_StartDay;
        return true;
    }
    m_FromDay = day;
    m_FromSeconds = seconds;
    m_FromIsDate = from.is_date != 0;
    int year, month, dayOfMonth;
    DayNumbers::ToCivil(day, year, month, dayOfMonth);
    // Rounding down may choose a period that begins before the bound; Reaches then filters its
    // days. With a daily interval of 3 and a bound 10 days after the start, period 3 lies on day 9
    // and is dropped, and period 4 on day 12 is the first candidate.
    switch (m_Freq)
    {
    case ICAL_DAILY_RECURRENCE:
        m_Period = DayNumbers::FloorDiv(day - m_StartDay, m_Interval);
        break;
    case ICAL_WEEKLY_RECURRENCE:
        m_Period = DayNumbers::FloorDiv(DayNumbers::FloorDiv(day - m_FirstWeek, 7), m_Interval);
        break;
    case ICAL_MONTHLY_RECURRENCE:
        // From November 2023 to February 2024 this is 12 + 2 - 11 = 3 months; an interval of 2
        // gives period 1, January.
        m_Period = DayNumbers::FloorDiv((year - m_Start.year) * 12LL + month - m_Start.month, m_Interval);
        break;
    default:
        m_Period = DayNumbers::FloorDiv(year - m_Start.year, m_Interval);
        break;
    }
    // The limit on fruitless searching runs from the bound. Counted from a distant DTSTART, it
    // could be used up before the first period is looked at.
    m_LastHit = day;
    return true;
}

// The days of a month that the day parts of the rule select, as bit d for
// day d; days the month lacks are left out.
uint32_t CRuleStepper::MonthDays(int year, int month) const
{
    const int length = MonthLength(year, month);
    // A month of 31 days is treated apart because shifting a 32-bit value by 32 is undefined. For
    // 30 days, (1 << 31) - 1 without bit 0 leaves bits 1 to 30.
    const uint32_t valid = (length == 31 ? 0xFFFFFFFFu : (1u << (length + 1)) - 1) & ~1u;
    uint32_t monthDays = m_MonthDaysFromStart;
    for (uint32_t fromEnd = m_MonthDaysFromEnd; fromEnd;)
    {
        const int back = __builtin_ctz(fromEnd);
        fromEnd &= fromEnd - 1;
        // In a month of 28 days, -1 gives bit 28. Without the test, -31 would shift by 28 + 1 - 31
        // = -2, which is undefined.
        if (back <= length)
            monthDays |= 1u << (length + 1 - back);
    }
    monthDays &= valid;
    if (!m_HasDays)
        return monthDays;

    // Day 1 and every seventh day after it.
    const uint32_t everyWeek = (1u << 1) | (1u << 8) | (1u << 15) | (1u << 22) | (1u << 29);
    const int firstWeekday = Weekday(DayNumbers::FromCivil(year, month, 1));
    uint32_t days = 0;
    for (int weekday = 0; weekday < 7; ++weekday)
    {
        // If the month begins on a Wednesday (3), Monday (1) shifts by (1 - 3 + 7) % 7 = 5 and
        // gives days 6, 13, 20 and 27. Bits beyond the month's end are shifted out or cleared by
        // the valid mask below.
        if (m_Weekdays & (1u << weekday))
            days |= everyWeek << ((weekday - firstWeekday + 7) % 7);
    }
    for (int i = 0; i < m_OrdinalCount; ++i)
    {
        const int weekday = m_Ordinals[i][0];
        const int position = m_Ordinals[i][1];
        int day;
        // In the same month, the second Monday is 1 + 5 + 7 = 13.
        if (position > 0)
            day = 1 + (weekday - firstWeekday + 7) % 7 + 7 * (position - 1);
        else
        {
            // Counting back starts from the month's last day. With 30 days from a Wednesday, that
            // is a Thursday (4), so the last Monday is 30 - 3 = 27 and position -2 gives 20.
            const int lastWeekday = (firstWeekday + length - 1) % 7;
            day = length - (lastWeekday - weekday + 7) % 7 + 7 * (position + 1);
        }
        // A fifth Monday would be day 34 there; the month simply has none.
        if (day >= 1 && day <= length)
            days |= 1u << day;
    }
    days &= valid;
    // BYDAY and BYMONTHDAY together limit each other: Friday with 13 selects only a Friday the
    // 13th.
    return m_HasMonthDays ? days & monthDays : days;
}

void CRuleStepper::AddMonth(int year, int month)
{
    // The day before the month, so that bit d, added to it, gives day d. Taking the lowest bit
    // first keeps m_Days in date order, which NextDay relies on.
    const long long first = DayNumbers::FromCivil(year, month, 1) - 1;
    for (uint32_t days = MonthDays(year, month); days; days &= days - 1)
        m_Days[m_DayCount++] = static_cast<int32_t>(first + __builtin_ctz(days));
}

// With weeks from Monday, a year that begins on a Thursday has back = 3, so week 1 starts three
// days before 1 January. If it begins on a Friday, back is 4 and week 1 starts on 4 January.
long long CRuleStepper::WeekOne(int year) const
{
    const long long first = DayNumbers::FromCivil(year, 1, 1);
    const int back = (Weekday(first) - m_WeekStart + 7) % 7;
    // Week 1 is the first week with at least four days of the year.
    return back <= 3 ? first - back : first - back + 7;
}

// Days are first marked in a table and then read off in order, so a day named twice, as by 53 and
// -1 in a year of 53 weeks, comes out once.
void CRuleStepper::AddWeeks(int year)
{
    const long long yearStart = DayNumbers::FromCivil(year, 1, 1);
    const long long yearEnd = DayNumbers::FromCivil(year + 1, 1, 1);
    bool selected[367] = {false};
    // Days of the calendar year may belong to the last week of the year
    // before or to week 1 of the year after.
    for (int weekYear = year - 1; weekYear <= year + 1; ++weekYear)
    {
        const long long one = WeekOne(weekYear);
        const int weeks = static_cast<int>((WeekOne(weekYear + 1) - one) / 7);
        for (int i = 0; i < m_WeekNumberCount; ++i)
        {
            // In a year of 52 weeks, -1 becomes 52 + 1 - 1 = 52, while 53 names no week and is
            // passed over.
            const int number = m_WeekNumbers[i] > 0 ? m_WeekNumbers[i] : weeks + 1 + m_WeekNumbers[i];
            if (number < 1 || number > weeks)
                continue;
            const long long weekStart = one + 7LL * (number - 1);
            for (long long day = weekStart; day < weekStart + 7; ++day)
            {
                // Each day is left to the period of its own calendar year; otherwise weeks across
                // New Year would be delivered twice.
                if (day < yearStart || day >= yearEnd)
                    continue;
                if (m_HasDays && !(m_Weekdays & (1u << Weekday(day))))
                    continue;
                int y, month, dayOfMonth;
                DayNumbers::ToCivil(day, y, month, dayOfMonth);
                if (!(m_Months & (1u << month)))
                    continue;
                if (m_HasMonthDays && !(MonthDays(y, month) & (1u << dayOfMonth)))
                    continue;
                selected[day - yearStart] = true;
            }
        }
    }
    std::vector<long long> days;
    for (long long day = yearStart; day < yearEnd; ++day)
    {
        if (selected[day - yearStart])
            days.push_back(day);
    }
    if (m_SetPositionCount > 0)
    {
        // Positions count in the whole year's set, whatever DTSTART.
        std::vector<long long> picked;
        const int size = static_cast<int>(days.size());
        for (int i = 0; i < m_SetPositionCount; ++i)
        {
            // Position 1 is index 0, and -1 in a set of 7 is index 6. Positions outside the set
            // pick nothing.
            const int index = m_SetPositions[i] > 0 ? m_SetPositions[i] - 1 : size + m_SetPositions[i];
            if (index >= 0 && index < size)
                picked.push_back(days[index]);
        }
        // Positions may be listed in any order or meet on one day, as 1 and -7 do in a set of 7.
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        days.swap(picked);
    }
    for (long long day : days)
        m_Days[m_DayCount++] = static_cast<int32_t>(day);
}

// Gathers the selected days of the current period in order and moves to the
// next period. False when the cycle passed without a match.
bool CRuleStepper::FillPeriod()
{
    m_DayCount = m_DayIndex = 0;
    // The distance from DTSTART's own period, in days, weeks, months or years according to the
    // frequency.
    const long long step = m_Period * m_Interval;
    long long periodStart;
    switch (m_Freq)
    {
    case ICAL_DAILY_RECURRENCE:
    {
        periodStart = m_StartDay + step;
        int year, month, day;
        // When every month is allowed, the date need not be worked out: month 1 stands in, and its
        // bit is set.
        if (m_Months != c_AllMonths)
            DayNumbers::ToCivil(periodStart, year, month, day);
        else
            month = 1;
        if ((m_Months & (1u << month)) && (!m_HasDays || (m_Weekdays & (1u << Weekday(periodStart)))))
            m_Days[m_DayCount++] = static_cast<int32_t>(periodStart);
        break;
    }
    case ICAL_WEEKLY_RECURRENCE:
    {
        periodStart = m_FirstWeek + step * 7;
        for (uint32_t days = m_WeekPattern; days; days &= days - 1)
        {
            const long long day = periodStart + __builtin_ctz(days);
            int year, month = 1, dayOfMonth;
            if (m_Months != c_AllMonths)
                DayNumbers::ToCivil(day, year, month, dayOfMonth);
            if (m_Months & (1u << month))
                m_Days[m_DayCount++] = static_cast<int32_t>(day);
        }
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
    {
        // Months counted through from year 0. November 2023 plus 3 is 24276 + 10 + 3 = 24289,
        // which divides into year 2024 and remainder 1, so February.
        const long long index = m_Start.year * 12LL + m_Start.month - 1 + step;
        const int year = static_cast<int>(DayNumbers::FloorDiv(index, 12));
        const int month = static_cast<int>(index - year * 12LL) + 1;
        periodStart = DayNumbers::FromCivil(year, month, 1);
        if (m_Months & (1u << month))
            AddMonth(year, month);
        break;
    }
    default:
    {
        const int year = static_cast<int>(m_Start.year + step);
        periodStart = DayNumbers::FromCivil(year, 1, 1);
        if (m_WeekNumberCount > 0)
        {
            AddWeeks(year);
            break;
        }
        for (int month = 1; month <= 12; ++month)
        {
            if (m_Months & (1u << month))
                AddMonth(year, month);
        }
        break;
    }
    }
    ++m_Period;
    // Days gathered for such a period are never delivered, since NextDay ends on false. A period
    // that begins in time may still run past the limit, so NextDay tests each day as well.
    if (periodStart > c_LastDay)
        return false;
    // Days that Reaches will reject count as a hit too: they prove that the rule can match.
    if (m_DayCount > 0)
        m_LastHit = periodStart;
    // A rule for 30 February ends here after one cycle instead of trying every period up to
    // c_LastDay.
    return periodStart - m_LastHit <= c_CycleDays;
}

// Whether an occurrence on day is at or after the lower bound, compared as
// icaltime_compare does: on the same day a DATE comes before a date-time.
bool CRuleStepper::Reaches(long long day) const
{
    if (day != m_FromDay)
        return day > m_FromDay;
    if (m_FromIsDate)
        return true;
    // The bound has a clock time here, so a DATE on that day lies before it and is skipped.
    if (m_Start.is_date)
        return false;
    // Every occurrence has DTSTART's clock time, so one comparison serves all days: a start at
    // 10:00 (36000) reaches a bound of 09:00 (32400).
    return m_StartSeconds >= m_FromSeconds;
}

// On false the result is left untouched.
bool CRuleStepper::Next(icaltimetype& result)
{
    long long day;
    if (!NextDay(day))
        return false;
    OccurrenceOn(day, result);
    return true;
}

// Hands out the gathered days one by one and calls FillPeriod whenever they run out, passing over
// empty periods. Once m_Done is set, only SetStart can revive the stepper.
bool CRuleStepper::NextDay(long long& result)
{
    if (m_Done || (m_Count > 0 && m_Emitted >= m_Count))
        return false;
    for (;;)
    {
        while (m_DayIndex < m_DayCount)
        {
            const long long day = m_Days[m_DayIndex++];
            if (!Reaches(day))
                continue;
            if (day > c_LastDay)
            {
                m_Done = true;
                return false;
            }
            result = day;
            // Only delivered days count towards COUNT: days before the bound do not, and DTSTART
            // takes up one only if the rule itself selects it.
            ++m_Emitted;
            return true;
        }
        if (!FillPeriod())
        {
            m_Done = true;
            return false;
        }
    }
}

void CRuleStepper::OccurrenceOn(long long day, icaltimetype& result)
{
    // Occurrences come in order, mostly several to a month.
    if (day < m_MonthFirst || day >= m_MonthEnd)
    {
        int dayOfMonth;
        DayNumbers::ToCivil(day, m_Year, m_Month, dayOfMonth);
        m_MonthFirst = day - dayOfMonth + 1;
        m_MonthEnd = m_MonthFirst + MonthLength(m_Year, m_Month);
    }
    // The copy brings the clock time and the DATE flag; only the date is replaced.
    result = m_Start;
    result.year = m_Year;
    result.month = m_Month;
    result.day = static_cast<int>(day - m_MonthFirst + 1);
}
