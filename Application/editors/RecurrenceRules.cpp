/*
 * Translates between the choices of the recurrence page and the rules and exception dates of
 * iCalendar. BuildRule writes a rule from a page and ReadRule fills a page from a rule;
 * PageShowsRule runs one after the other to see whether the page can hold a stored rule without
 * loss. An Anchor carries the start twice, as shown to the user and as written in the item,
 * because the two can fall on different days, and weekdays and exceptions are shifted by that
 * difference. NewException and MovedException make EXDATE properties in the form of the start, and
 * the caller owns what they return.
 */
#include "RecurrenceRules.h"

#include "TimeConverter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace RecurrenceRules
{
namespace
{
// libical's encoding of a weekday (1 Sunday ... 7 Saturday) at a position
// in the month: 8 times the position plus the weekday, negative from the
// end.
short Weekday(int weekday, int position)
{
    // The third Monday is 3 * 8 + 2 = 26 and the last Friday is -(8 + 6) = -14. Position 0 leaves
    // the bare weekday, meaning every such day.
    const int code = std::abs(position) * 8 + weekday;
    return static_cast<short>(position < 0 ? -code : code);
}

// The list ends at libical's end mark or at the size of the array, whichever comes first.
std::vector<short> Entries(const short* array, int size)
{
    std::vector<short> entries;
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; i++)
        entries.push_back(array[i]);
    return entries;
}

// The array needs room for the entries and the end mark after them. An empty list writes just the
// mark, which means the rule lacks that part.
void SetEntries(short* array, const std::vector<short>& entries)
{
    size_t i = 0;
    for (; i < entries.size(); i++)
        array[i] = entries[i];
    array[i] = ICAL_RECURRENCE_ARRAY_MAX;
}

int DaysBetween(const wxDateTime& from, const wxDateTime& to)
{
    // By calendar dates, whatever the times of day.
    const wxDateTime a(from.GetDay(), from.GetMonth(), from.GetYear());
    const wxDateTime b(to.GetDay(), to.GetMonth(), to.GetYear());
    return static_cast<int>((b.GetJDN() - a.GetJDN()));
}

// Takes copies, so that sorting leaves the callers' lists alone. Order does not matter in a BY
// part: MO,WE equals WE,MO.
bool SameEntries(std::vector<short> a, std::vector<short> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The clock fields of a time read as if they were UTC: seconds that clock
// arithmetic can add and compare, whatever the zone.
long long ClockSeconds(icaltimetype time)
{
    // The argument is a copy, so the caller's time keeps its zone. A date counts as midnight,
    // which lets a date and a date-time be subtracted from each other.
    time.zone = nullptr;
    if (time.is_date)
        time.hour = time.minute = time.second = 0;
    time.is_date = 0;
    return static_cast<long long>(icaltime_as_timet(time));
}

// Both times are written in the same way: UTC, the same zone, or floating.
bool SameFrame(const icaltimetype& a, const icaltimetype& b)
{
    // UTC is settled first by libical's own test; other zones are the same only when they are the
    // same zone object.
    if (icaltime_is_utc(a) || icaltime_is_utc(b))
        return icaltime_is_utc(a) && icaltime_is_utc(b);
    return a.zone == b.zone;
}

// A time as the clock of the start's own zone shows it (UTC for a UTC
// start, the machine's clock for a floating start), without a zone.
icaltimetype ClockIn(const icaltimetype& time, const icaltimetype& start)
{
    // Dates and floating times carry no zone to convert from, so they keep their fields. Others go
    // through UTC first and from there to the clock of the start.
    icaltimetype clock = time;
    if (!time.is_date && (time.zone || icaltime_is_utc(time)))
    {
        const icaltimetype utc = CTimeConverter::ToUtc(time);
        if (icaltime_is_utc(start))
            clock = utc;
        else if (start.zone)
            clock = icaltime_convert_to_zone(utc, const_cast<icaltimezone*>(start.zone));
        else
        {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
            CTimeConverter::GetLocalFields(CTimeConverter::DateTimeFromIcalTime(utc, nullptr), year, month,
                                           day, hour, minute, second);
            clock = CTimeConverter::IcalTimeFromFields(year, month, day, hour, minute, second, nullptr);
        }
    }
    clock.zone = nullptr;
    return clock;
}

// A new property of the kind holding the time (its fields as given)
// written like the reference: a DATE, or with the reference's TZID, as UTC
// or floating. Without a reference a date-time is written in UTC.
icalproperty* TimeProperty(icalproperty_kind kind, icalproperty* reference, icaltimetype time)
{
    icalproperty* property = icalproperty_new(kind);
    if (!property)
        return nullptr;
    if (time.is_date)
    {
        // A DATE has neither clock nor zone, so the reference plays no part in this branch.
        time.hour = time.minute = time.second = 0;
        time.zone = nullptr;
        icalproperty_set_value(property, icalvalue_new_date(time));
        return property;
    }
    const icaltimetype form = reference ? CTimeConverter::GetPropertyTime(reference) : icaltime_null_time();
    icalparameter* tzid =
        reference ? icalproperty_get_first_parameter(reference, ICAL_TZID_PARAMETER) : nullptr;
    // A reference with a zone but no TZID parameter gives nothing to name that zone by, so the
    // time is written in UTC. With a TZID the zone stays null: the parameter names it, and the
    // fields must already be on that zone's clock.
    const bool utc = !reference || icaltime_is_utc(form) || (!tzid && form.zone);
    time.zone = utc ? icaltimezone_get_utc_timezone() : nullptr;
    time.is_daylight = 0;
    icalproperty_set_value(property, icalvalue_new_datetime(time));
    // Cloned, because a parameter belongs to one property and the reference keeps its own.
    if (!utc && tzid)
        icalproperty_add_parameter(property, icalparameter_new_clone(tzid));
    return property;
}

// The order counts: BuildRule writes these days as they stand, and ReadRule recognises a workday
// rule by comparing them one by one.
const short c_Workdays[] = {ICAL_MONDAY_WEEKDAY, ICAL_TUESDAY_WEEKDAY, ICAL_WEDNESDAY_WEEKDAY, ICAL_THURSDAY_WEEKDAY,
                            ICAL_FRIDAY_WEEKDAY};
} // namespace

// Returns a set of bits, one for each monthly choice that describes the anchor's day. The same day
// and the nth weekday always fit a valid date.
int MonthlyChoices(const wxDateTime& anchor, const std::function<bool(int)>& weekend)
{
    if (!anchor.IsValid())
        return 0;
    const int d = anchor.GetDay();
    const int days = wxDateTime::GetNumberOfDays(anchor.GetMonth(), anchor.GetYear());
    const int w = anchor.GetWeekDay();
    // Wraps the weekday into 0 to 6 for negative offsets too: the day before Sunday is (0 - 1) % 7
    // + 7 = 6, Saturday.
    auto off = [&](int offset) { return weekend(((w + offset) % 7 + 7) % 7); };
    int choices = (1 << MONTHLY_SAME_DAY) | (1 << MONTHLY_NTH_WEEKDAY);
    // A weekday is the last of its kind when fewer than seven days follow: in a month of 31 days
    // from the 25th on.
    if (days - d <= 6)
        choices |= 1 << MONTHLY_LAST_WEEKDAY;
    // The 2nd or 3rd is the first workday only when all days before it are off, as with a Monday
    // the 3rd after a weekend on the 1st and 2nd. The check for the last workday mirrors this at
    // the end of the month.
    if (!off(0) && (d == 1 || (d == 2 && off(-1)) || (d == 3 && off(-1) && off(-2))))
        choices |= 1 << MONTHLY_FIRST_WORKDAY;
    if (!off(0) && (d == days || (days == d + 1 && off(1)) || (days == d + 2 && off(1) && off(2))))
        choices |= 1 << MONTHLY_LAST_WORKDAY;
    if (d == days)
        choices |= 1 << MONTHLY_LAST_DAY;
    return choices;
}

icalrecurrencetype BuildRule(const Page& page, const Anchor& anchor)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    // The cleared rule has the frequency ICAL_NO_RECURRENCE, which NextOccurrence takes as no
    // repetition.
    if (!page.m_Repeat || page.m_Frequency < 0 || page.m_Frequency > 3 || !anchor.m_Written.IsValid())
        return rule;
    rule.interval = static_cast<short>(std::max(1, page.m_Interval));
    // A rule ends by a count or by a date, not by both, so only one of the two is filled in.
    if (page.m_End == END_COUNT)
        rule.count = std::max(1, page.m_Count);
    else if (page.m_End == END_UNTIL && page.m_Until.IsValid())
    {
        icaltimetype until = icaltime_null_time();
        until.year = page.m_Until.GetYear();
        until.month = page.m_Until.GetMonth() + 1;
        until.day = page.m_Until.GetDay();
        if (anchor.m_AllDay)
            until.is_date = 1;
        else
        {
            // The whole last day counts, as the page shows the day.
            until.hour = 23;
            until.minute = 59;
            until.second = 59;
            if (!anchor.m_Floating)
            {
                // The end of the day is taken in the zone the page shows and then turned into UTC.
                // In a zone two hours ahead, the 10th ends at 21:59:59 UTC on the 10th.
                if (anchor.m_ShownZone)
                    until = CTimeConverter::ToUtc(CTimeConverter::IcalTimeFromFields(
                        until.year, until.month, until.day, 23, 59, 59, anchor.m_ShownZone));
                else
                {
                    wxDateTime local = page.m_Until;
                    local.SetHour(23);
                    local.SetMinute(59);
                    local.SetSecond(59);
                    until = CTimeConverter::IcalTimeFromDateTime(local, false, nullptr);
                }
            }
        }
        rule.until = until;
    }

    const wxDateTime& written = anchor.m_Written;
    const int d = written.GetDay();
    const int w = written.GetWeekDay();
    switch (page.m_Frequency)
    {
    case 0:
        rule.freq = ICAL_DAILY_RECURRENCE;
        break;
    case 1:
    {
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        // The boxes name the shown days; the rule names the written ones.
        const int shift = anchor.m_AllDay ? 0 : DaysBetween(anchor.m_Shown, written);
        std::vector<short> days;
        for (int i = 0; i < 7; i++)
            if (page.m_Weekdays[i])
                days.push_back(static_cast<short>((i + shift + 7) % 7 + 1));
        SetEntries(rule.by_day, days);
        break;
    }
    case 2:
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        switch (page.m_Monthly)
        {
        case MONTHLY_NTH_WEEKDAY:
            // Days 1 to 7 are the first of their weekday, 8 to 14 the second, and so on: the 15th
            // gives 14 / 7 + 1 = 3.
            SetEntries(rule.by_day, {Weekday(w + 1, (d - 1) / 7 + 1)});
            break;
        case MONTHLY_LAST_WEEKDAY:
            SetEntries(rule.by_day, {Weekday(w + 1, -1)});
            break;
        case MONTHLY_FIRST_WORKDAY:
        case MONTHLY_LAST_WORKDAY:
            SetEntries(rule.by_day, std::vector<short>(std::begin(c_Workdays), std::end(c_Workdays)));
            // The five workdays alone would name every workday of the month; the set position
            // picks the first or the last of them.
            SetEntries(rule.by_set_pos, {static_cast<short>(page.m_Monthly == MONTHLY_FIRST_WORKDAY ? 1 : -1)});
            break;
        case MONTHLY_LAST_DAY:
            SetEntries(rule.by_month_day, {-1});
            break;
        // The same day needs no BY part, since a monthly rule without one repeats on the day of
        // the start.
        default:
            break;
        }
        break;
    case 3:
        rule.freq = ICAL_YEARLY_RECURRENCE;
        SetEntries(rule.by_month_day, {static_cast<short>(d)});
        // wxWidgets counts months from 0 and the rule from 1, so 14 March is written as month 3,
        // day 14.
        SetEntries(rule.by_month, {static_cast<short>(written.GetMonth() + 1)});
        break;
    }
    return rule;
}

// Reads as much as the page has room for and ignores the rest, so the page may stand for a simpler
// rule than the stored one. PageShowsRule tells whether it does.
Page ReadRule(const icalrecurrencetype& rule, const Anchor& anchor)
{
    Page page;
    const std::vector<short> days = Entries(rule.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<short> monthDays = Entries(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const std::vector<short> positions = Entries(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        page.m_Frequency = 0;
        break;
    case ICAL_WEEKLY_RECURRENCE:
    {
        page.m_Frequency = 1;
        // The opposite direction to BuildRule: with a start written on Monday and shown on Tuesday
        // the shift is +1, and a stored MO ticks the Tuesday box.
        const int shift = anchor.m_AllDay || !anchor.m_Written.IsValid() || !anchor.m_Shown.IsValid()
                              ? 0
                              : DaysBetween(anchor.m_Written, anchor.m_Shown);
        for (short day : days)
        {
            const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(day));
            page.m_Weekdays[((weekday - 1 + shift) % 7 + 7) % 7] = true;
        }
        // The page always repeats on the start's own weekday.
        if (anchor.m_Shown.IsValid())
            page.m_Weekdays[anchor.m_Shown.GetWeekDay()] = true;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        page.m_Frequency = 2;
        // Only the first month day is looked at. BYMONTHDAY=10 also reads as the same day, but
        // BuildRule then writes no month day, so PageShowsRule turns such a rule down.
        if (days.empty())
            page.m_Monthly = !monthDays.empty() && monthDays[0] == -1 ? MONTHLY_LAST_DAY : MONTHLY_SAME_DAY;
        else if (days.size() == 1 && icalrecurrencetype_day_position(days[0]) == -1)
            page.m_Monthly = MONTHLY_LAST_WEEKDAY;
        else if (days.size() >= 5 && std::equal(std::begin(c_Workdays), std::end(c_Workdays), days.begin()))
        {
            // First and last workday are recognised in two spellings: plain weekdays with a set
            // position of 1 or -1, or a position on the weekdays themselves. Only the first
            // spelling is the one BuildRule writes.
            const int setPosition = positions.empty() ? 0 : positions[0];
            const int position = icalrecurrencetype_day_position(days[0]);
            if (setPosition == 1 || position == 1)
                page.m_Monthly = MONTHLY_FIRST_WORKDAY;
            else if (setPosition == -1 || position == -1)
                page.m_Monthly = MONTHLY_LAST_WORKDAY;
        }
        else
            page.m_Monthly = MONTHLY_NTH_WEEKDAY;
        break;
    case ICAL_YEARLY_RECURRENCE:
        page.m_Frequency = 3;
        break;
    default:
        break;
    }
    page.m_Repeat = page.m_Frequency >= 0;
    page.m_Interval = std::max<int>(1, rule.interval);
    if (rule.count != 0)
    {
        page.m_End = END_COUNT;
        page.m_Count = rule.count;
    }
    else if (!icaltime_is_null_time(rule.until))
    {
        page.m_End = END_UNTIL;
        // Converted to the shown zone before the time of day is cut off, so that the page gets the
        // day its user sees.
        wxDateTime until = CTimeConverter::DateTimeFromIcalTime(rule.until, anchor.m_ShownZone);
        if (until.IsValid())
            until.ResetTime();
        page.m_Until = until;
    }
    return page;
}

// True when saving the page would write back an equivalent of the compared parts. Whatever
// BuildRule cannot produce has to be turned down here, or it would be lost on saving.
bool PageShowsRule(const icalrecurrencetype& rule, const Anchor& anchor)
{
    if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE &&
        rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    // The page has no place for these parts, so a rule with one of them is refused before any
    // comparison.
    if (!Entries(rule.by_second, ICAL_BY_SECOND_SIZE).empty() ||
        !Entries(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() || !Entries(rule.by_hour, ICAL_BY_HOUR_SIZE).empty() ||
        !Entries(rule.by_year_day, ICAL_BY_YEARDAY_SIZE).empty() ||
        !Entries(rule.by_week_no, ICAL_BY_WEEKNO_SIZE).empty())
        return false;
    // BuildRule sets no week start of its own. It matters for weekly rules with an interval above
    // 1, where it decides which days share a week.
    if (rule.week_start != ICAL_MONDAY_WEEKDAY && rule.week_start != ICAL_NO_WEEKDAY)
        return false;
    const Page page = ReadRule(rule, anchor);
    if (rule.freq == ICAL_MONTHLY_RECURRENCE && page.m_Monthly < 0)
        return false;
    const icalrecurrencetype built = BuildRule(page, anchor);
    // A stored interval below 1 counts as 1, the value BuildRule writes for it.
    if (built.interval != std::max<short>(1, rule.interval) || built.count != rule.count)
        return false;

    const std::vector<short> storedDays = Entries(rule.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<short> builtDays = Entries(built.by_day, ICAL_BY_DAY_SIZE);
    // A weekly rule without BYDAY repeats on the weekday of the start. ReadRule ticks that box and
    // BuildRule spells it out, so the difference in form is no difference in meaning.
    const bool weeklyOnStartDay = rule.freq == ICAL_WEEKLY_RECURRENCE && storedDays.empty() &&
                                  builtDays.size() == 1 && builtDays[0] == anchor.m_Written.GetWeekDay() + 1;
    if (!weeklyOnStartDay && !SameEntries(storedDays, builtDays))
        return false;
    if (!SameEntries(Entries(rule.by_set_pos, ICAL_BY_SETPOS_SIZE), Entries(built.by_set_pos, ICAL_BY_SETPOS_SIZE)))
        return false;
    const std::vector<short> storedMonthDays = Entries(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const std::vector<short> storedMonths = Entries(rule.by_month, ICAL_BY_MONTH_SIZE);
    // A yearly rule without BY parts repeats on the start's own day, which
    // is what the page writes out.
    const bool plainYearly = rule.freq == ICAL_YEARLY_RECURRENCE && storedMonthDays.empty() && storedMonths.empty();
    if (!plainYearly &&
        (!SameEntries(storedMonthDays, Entries(built.by_month_day, ICAL_BY_MONTHDAY_SIZE)) ||
         !SameEntries(storedMonths, Entries(built.by_month, ICAL_BY_MONTH_SIZE))))
        return false;
    return true;
}

// An EXDATE has to match the occurrence exactly, so the day comes from the page and the time of
// day from the written start. For a start shown on the 12th at 00:30 and written as 22:30 UTC on
// the 11th, excluding the 19th gives 22:30 UTC on the 18th.
icalproperty* NewException(icalproperty* start, const wxDateTime& day, const Anchor& anchor)
{
    if (!day.IsValid())
        return nullptr;
    icaltimetype time = icaltime_null_time();
    time.year = day.GetYear();
    time.month = day.GetMonth() + 1;
    time.day = day.GetDay();
    if (anchor.m_AllDay)
    {
        time.is_date = 1;
        return TimeProperty(ICAL_EXDATE_PROPERTY, start, time);
    }
    // The day the page shows may be another day where the start is written
    // (a UTC start shown in a zone far from UTC).
    if (anchor.m_Shown.IsValid() && anchor.m_Written.IsValid())
        icaltime_adjust(&time, DaysBetween(anchor.m_Shown, anchor.m_Written), 0, 0, 0);
    const wxDateTime& clock = anchor.m_Written.IsValid() ? anchor.m_Written : anchor.m_Shown;
    if (clock.IsValid())
    {
        time.hour = clock.GetHour();
        time.minute = clock.GetMinute();
        time.second = clock.GetSecond();
    }
    return TimeProperty(ICAL_EXDATE_PROPERTY, start, time);
}

// Checks the form, the clock time and that the exclusion is not before the start; it does not run
// the rule. A date matches only an all-day start and a date-time only a timed one.
bool NamesOccurrence(const icaltimetype& exclusion, const icaltimetype& start)
{
    if (icaltime_is_null_time(exclusion) || icaltime_is_null_time(start))
        return false;
    if (start.is_date)
        return exclusion.is_date && icaltime_compare_date_only(exclusion, start) >= 0;
    if (exclusion.is_date)
        return false;
    const icaltimetype clock = ClockIn(exclusion, start);
    return clock.hour == start.hour && clock.minute == start.minute && clock.second == start.second &&
           ClockSeconds(clock) >= ClockSeconds(start);
}

// Returns a copy to be owned by the caller in every case but a null exclusion. An exclusion that
// matches no occurrence of the old start by its clock time is copied unchanged.
icalproperty* MovedException(icalproperty* exclusion, const icaltimetype& oldStart, icalproperty* newStart)
{
    if (!exclusion)
        return nullptr;
    const icaltimetype was = CTimeConverter::GetPropertyTime(exclusion);
    const icaltimetype start = CTimeConverter::GetPropertyTime(newStart);
    if (icaltime_is_null_time(start) || !NamesOccurrence(was, oldStart))
        return icalproperty_new_clone(exclusion);
    const long long delta = ClockSeconds(start) - ClockSeconds(oldStart);
    // A difference of zero is not enough to keep the text: an all-day start made a timed one at
    // midnight, or a start put into another zone, needs the exception in the new form.
    if (delta == 0 && start.is_date == oldStart.is_date && SameFrame(start, oldStart))
        return icalproperty_new_clone(exclusion);
    // The same clock time before and after: the occurrence keeps its place
    // relative to the start in the start's own zone, across a change of
    // daylight saving time as well.
    icaltimetype moved = ClockIn(was, oldStart);
    // Made a date-time for the calculation, since libical leaves out the time part when it adjusts
    // a date. The kind of the new start is put back afterwards.
    if (moved.is_date)
    {
        moved.is_date = 0;
        moved.hour = moved.minute = moved.second = 0;
    }
    // Both parts of the division have the sign of the difference. Moving the start back by 25
    // hours gives -90000 seconds, so one day and 3600 seconds are taken off.
    icaltime_adjust(&moved, static_cast<int>(delta / 86400), 0, 0, static_cast<int>(delta % 86400));
    moved.is_date = start.is_date;
    return TimeProperty(ICAL_EXDATE_PROPERTY, newStart, moved);
}

wxDateTime ShownDay(const icaltimetype& time, const icaltimezone* shownZone)
{
    if (icaltime_is_null_time(time))
        return wxInvalidDateTime;
    // A date is the same day in all zones, so it is taken over without conversion.
    if (time.is_date)
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(time.day),
                          static_cast<wxDateTime::Month>(time.month - 1), time.year);
    wxDateTime day = CTimeConverter::DateTimeFromIcalTime(time, shownZone);
    if (day.IsValid())
        day.ResetTime();
    return day;
}

// Counts with dates alone, which keeps clock and zone out of the result. The answer is an invalid
// date when the rule ends with its first occurrence, as with a count of 1.
wxDateTime NextOccurrence(const icalrecurrencetype& rule, const wxDateTime& day)
{
    if (rule.freq == ICAL_NO_RECURRENCE || !day.IsValid())
        return wxInvalidDateTime;
    icaltimetype start = icaltime_null_time();
    start.year = day.GetYear();
    start.month = day.GetMonth() + 1;
    start.day = day.GetDay();
    start.is_date = 1;
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start);
    if (!iterator)
        return wxInvalidDateTime;
    wxDateTime next;
    // The first result is the start itself.
    icalrecur_iterator_next(iterator);
    const icaltimetype second = icalrecur_iterator_next(iterator);
    if (!icaltime_is_null_time(second))
        next = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(second.day),
                          static_cast<wxDateTime::Month>(second.month - 1), second.year);
    // The iterator belongs to this function and is freed whether or not a second occurrence was
    // found.
    icalrecur_iterator_free(iterator);
    return next;
}
} // namespace RecurrenceRules
