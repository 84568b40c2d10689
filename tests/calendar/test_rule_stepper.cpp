// The rule stepper against libical's iterator: for every rule shape it takes,
// both must give the same occurrences, also after a jump ahead; every other
// shape must be left to libical.

#include "RuleStepper.h"

#include "CalendarManager.h"
#include "TestSupport.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Most rules have no end, so this caps how many occurrences are drawn and compared for each. The
// COUNT values of BuildRule go up to 40 and stay below it, so a counted series ends by its count
// and not by this cap.
const int c_Steps = 200;
const int c_StepsAfterJump = 30;
// libical's iterator ends after this year.
const int c_LastYear = 2582;

// Occurrences are compared as iCalendar text, which also keeps a date apart from a date-time. A
// time with year 0 and no date flag reads "null". The result is copied into a string at once
// because libical hands out a buffer that it uses again.
std::string Text(const icaltimetype& time)
{
    return time.is_date || time.year != 0 ? icaltime_as_ical_string(time) : "null";
}

// The reference sequence: at most the given number of steps from DTSTART, or from the jump when
// one is given. It is empty where libical makes no iterator, so the stepper must give nothing
// there either.
std::vector<std::string> FromLibical(const icalrecurrencetype& rule, const icaltimetype& start,
                                     const icaltimetype* jump, int steps)
{
    std::vector<std::string> result;
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start);
    // libical gives no iterator for some rules that never match.
    if (!iterator)
        return result;
    // The jump has to come before the first call for an occurrence, so that the first text in the
    // result is already the first one from the jump on.
    if (jump)
        icalrecur_iterator_set_start(iterator, *jump);
    for (int i = 0; i < steps; ++i)
    {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        // After a jump past its last year libical still gives times beyond it.
        if (icaltime_is_null_time(next) || next.year > c_LastYear)
            break;
        result.push_back(Text(next));
    }
    icalrecur_iterator_free(iterator);
    return result;
}

// The stepper's counterpart of FromLibical. A refused jump is recorded with EXPECT_TRUE because
// the ASSERT macros return without a value and cannot stand in a function that gives a vector; the
// sequences are then still compared.
std::vector<std::string> FromStepper(const icalrecurrencetype& rule, const icaltimetype& start,
                                     const icaltimetype* jump, int steps)
{
    std::vector<std::string> result;
    CRuleStepper stepper(rule, start);
    if (jump)
    {
        EXPECT_TRUE(stepper.SetStart(*jump));
    }
    icaltimetype next;
    // Nothing here cuts times after c_LastYear as FromLibical does, so the stepper must end by
    // itself at the same place for the two sequences to be equal.
    for (int i = 0; i < steps && stepper.Next(next); ++i)
        result.push_back(Text(next));
    return result;
}

// The first difference of two sequences, for the failure message.
std::string Difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    // Stops at the first unequal entry or at the end of the shorter sequence. For A,B against A,C
    // it gives "at #1: libical B, stepper C"; for A,B against A alone the stepper's side reads
    // "end".
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    return "at #" + std::to_string(i) + ": libical " + (i < expected.size() ? expected[i] : "end") +
           ", stepper " + (i < actual.size() ? actual[i] : "end") + " (libical gave " +
           std::to_string(expected.size()) + ", stepper " + std::to_string(actual.size()) + ")";
}

// A fixed pseudo-random sequence, the same on every platform.
class CPicker
{
public:
    // The array's length is deduced from its type, so a table can grow without a change here. Each
    // call uses up one number of the sequence, and an entry listed several times in a table is
    // drawn that much more often.
    template <class T, size_t N>
    const T& From(const T (&values)[N])
    {
        return values[Below(N)];
    }
    // Gives a number from 0 to n - 1. n must not be 0, since the remainder would then be
    // undefined.
    size_t Below(size_t n)
    {
        // The unsigned product wraps modulo 2^64, which the language defines, so the sequence does
        // not depend on the compiler.
        m_State = m_State * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, the lowest one simply
        // alternating. The shift drops 33 of them and the remainder is taken from the upper 31.
        return static_cast<size_t>((m_State >> 33) % n);
    }

private:
    // The start value is fixed, so each run builds the same rules. Adding, removing or reordering
    // a draw in BuildRule, or changing a table's length, changes the rules that follow.
    uint64_t m_State = 20240229;
};

// Three of the nine entries are empty, so a third of the draws leave BYMONTH out. Each part brings
// its own leading semicolon and can be appended as it is; "12,1" is out of order on purpose of the
// comparison: the occurrences must still come in time order.
const char* const c_Months[] = {"",
                                "",
                                "",
                                ";BYMONTH=3",
                                ";BYMONTH=2,4",
                                ";BYMONTH=1,6,12",
                                ";BYMONTH=2",
                                ";BYMONTH=12,1",
                                ";BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12"};
// Days that some months lack, and lists naming one day twice: in a month of 31 days, 31 and -1 are
// the same day and -31 is the 1st. -30 is the 1st of a 30-day month but the 2nd of a 31-day one.
const char* const c_MonthDays[] = {"",
                                   ";BYMONTHDAY=1",
                                   ";BYMONTHDAY=15,-1",
                                   ";BYMONTHDAY=29",
                                   ";BYMONTHDAY=30",
                                   ";BYMONTHDAY=31",
                                   ";BYMONTHDAY=-31,-2",
                                   ";BYMONTHDAY=13",
                                   ";BYMONTHDAY=31,1,-1,29",
                                   ";BYMONTHDAY=-30,28"};
const char* const c_PlainDays[] = {
    "", ";BYDAY=MO", ";BYDAY=MO,WE,FR", ";BYDAY=SA,SU", ";BYDAY=TU", ";BYDAY=SU,MO,TU,WE,TH,FR,SA"};
// Each entry must begin with exactly ";BYDAY=", seven characters, because BuildRule cuts that many
// off when it joins an entry to plain weekdays. "-5TH,5TH" matches only in months with five
// Thursdays, on the first and the last of them.
const char* const c_OrdinalDays[] = {";BYDAY=1MO",      ";BYDAY=-1FR",        ";BYDAY=2TU,4TH",
                                     ";BYDAY=5SU",      ";BYDAY=-2WE,1SA",    ";BYDAY=MO,-1SU",
                                     ";BYDAY=-5TH,5TH", ";BYDAY=1FR,3FR,-1MO"};
// Other week starts are taken only with INTERVAL=1.
const char* const c_PositionsWithMonthDays[] = {";BYDAY=-1FR;BYMONTHDAY=-1,-2,-3,-4,-5,-6,-7",
                                                ";BYDAY=2TU,4TH;BYMONTHDAY=8,9,10,11,12,13,14,22",
                                                ";BYDAY=1MO,5SU;BYMONTHDAY=1,2,3,29,30,31",
                                                ";BYDAY=-2WE,SA;BYMONTHDAY=15,16,17,18,19,20,21,22,23,24",
                                                ";BYDAY=FR;BYMONTHDAY=13",
                                                ";BYDAY=1SA,-1SA;BYMONTHDAY=1,31"};
const char* const c_WeekStarts[] = {"", ";WKST=MO", ";WKST=SU"};
// With INTERVAL=1 each week is taken, so where a week begins does not change the days. With a
// longer interval it decides which weeks count, and the stepper refuses these starts, as
// RefusesOtherShapes checks.
const char* const c_OddWeekStarts[] = {";WKST=TU", ";WKST=WE", ";WKST=TH", ";WKST=FR", ";WKST=SA"};
// Dates and date-times, many at month ends or on a leap day. The one in 2579 lies close to
// c_LastYear, so a monthly rule without COUNT runs into that end, and the jump of 3001 days lands
// in 2588, beyond it.
const char* const c_Starts[] = {"20240101T093000", "20240131",        "20240229T235959", "20230130T120000",
                                "20231031T000000", "20250615",        "19990228T120000", "20240330T020000",
                                "20241231T233000", "20200229",        "20240305T101500", "20260829T080000",
                                "20240930",        "20210101T000000", "20240116T180000", "25791120T100000"};
// Days ahead of DTSTART for the jumps, with the jump's clock time.
const struct
{
    int days;
    // Appended to the jump's date as text; an empty one makes the jump a pure date. T235959 lies
    // after nearly any clock time of that day, T000000 before or at it.
    const char* time;
} c_Jumps[] = {{1, "T000000"}, {45, "T093000"}, {400, ""}, {3001, "T235959"}, {-30, "T000000"}};

// Builds only shapes that CRuleStepper::Supports must accept, since the test stops at the first
// one refused. A draw may give "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=SU".
std::string BuildRule(CPicker& picker)
{
    static const char* const freqs[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    const std::string freq = picker.From(freqs);
    std::string rule = "FREQ=" + freq;
    const size_t interval = picker.Below(4) + 1;
    if (interval > 1)
        rule += ";INTERVAL=" + std::to_string(interval);
    std::string months = picker.From(c_Months);
    if (freq == "DAILY" || freq == "WEEKLY")
    {
        rule += months + picker.From(c_PlainDays);
        if (freq == "WEEKLY")
            rule += interval == 1 && picker.Below(2) == 0 ? picker.From(c_OddWeekStarts)
                                                          : picker.From(c_WeekStarts);
    }
    else
    {
        // A yearly rule takes the day parts only with BYMONTH.
        // Months that a longer monthly interval never reaches make libical
        // walk to its last year: a few of them.
        if (freq == "MONTHLY" && interval > 1 && picker.Below(3) > 0)
            months = "";
        // Two thirds of the yearly rules without a month get one, so that they can take day parts.
        // Plain yearly rules remain at about 3/9 * 1/3, one in nine.
        if (freq == "YEARLY" && months.empty() && picker.Below(3) > 0)
            months = ";BYMONTH=" + std::to_string(picker.Below(12) + 1);
        rule += months;
        if (freq == "MONTHLY" || !months.empty())
        {
            // Positions together with month days mostly select nothing (and
            // libical then walks to its last year): pairs that meet, and a
            // few that do not.
            const size_t days = picker.Below(6);
            // The number drawn picks the day parts: 0 month days, 1 plain weekdays, 2 weekdays
            // with a position, 3 both kinds of weekday, 4 a ready pair of BYDAY and BYMONTHDAY, 5
            // none, which leaves the day to DTSTART.
            std::string byDay;
            if (days == 1 || days == 3)
                byDay = picker.From(c_PlainDays);
            if (days == 2 || days == 3)
            {
                // One BYDAY part holding both kinds.
                const std::string ordinals = picker.From(c_OrdinalDays);
                // ";BYDAY=TU" and ";BYDAY=5SU" become ";BYDAY=TU,5SU". The plain draw can be
                // empty, and then the second text keeps its own prefix.
                byDay = byDay.empty() ? ordinals : byDay + "," + ordinals.substr(7);
            }
            rule += byDay;
            if (days == 0 || (days == 1 && picker.Below(2) == 0) || (days == 3 && picker.Below(8) == 0))
                rule += picker.From(c_MonthDays);
            if (days == 4)
                rule += picker.From(c_PositionsWithMonthDays);
        }
    }
    if (picker.Below(3) == 0)
        rule += ";COUNT=" + std::to_string(picker.Below(40) + 1);
    return rule;
}

// Moves by whole days and then puts the clock time on as text: 20240131 with 45 days and "T093000"
// gives 20240316T093000. With the date flag set, the day prints without a time, so the appended
// one makes a valid text.
icaltimetype JumpFrom(const icaltimetype& start, int days, const char* time)
{
    icaltimetype day = start;
    day.is_date = 1;
    icaltime_adjust(&day, days, 0, 0, 0);
    std::string text = icaltime_as_ical_string(day);
    return icaltime_from_string((text + time).c_str());
}

TEST(RuleStepper, GivesLibicalsOccurrences)
{
    CPicker picker;
    int rules = 0;
    for (int i = 0; i < 1500; ++i)
    {
        const std::string text = BuildRule(picker);
        const std::string startText = picker.From(c_Starts);
        const icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
        const icaltimetype start = icaltime_from_string(startText.c_str());
        ASSERT_TRUE(CRuleStepper::Supports(rule)) << text;
        ++rules;
        const std::vector<std::string> expected = FromLibical(rule, start, nullptr, c_Steps);
        const std::vector<std::string> actual = FromStepper(rule, start, nullptr, c_Steps);
        EXPECT_EQ(expected, actual) << text << " from " << startText << ": " << Difference(expected, actual);
        // After a jump, libical walks a rule that never matches for thousands
        // of years and then gives a time past its last year.
        if (rule.count > 0 || expected.empty())
            continue;
        // Only rules without COUNT get here, since a jump would pass over occurrences that the
        // count has to include. Each jump uses a new iterator and a new stepper, so none starts
        // from where another ended.
        for (const auto& jump : c_Jumps)
        {
            const icaltimetype from = JumpFrom(start, jump.days, jump.time);
            const std::vector<std::string> jumpExpected = FromLibical(rule, start, &from, c_StepsAfterJump);
            const std::vector<std::string> jumpActual = FromStepper(rule, start, &from, c_StepsAfterJump);
            EXPECT_EQ(jumpExpected, jumpActual) << text << " from " << startText << " jumped to "
                                                << Text(from) << ": " << Difference(jumpExpected, jumpActual);
        }
    }
    EXPECT_GT(rules, 0);
}

TEST(RuleStepper, RefusesOtherShapes)
{
    const struct
    {
        const char* rule;
        bool supported;
    } cases[] = {
        {"FREQ=DAILY", true},
        {"FREQ=WEEKLY;INTERVAL=3;WKST=SU;BYDAY=MO,SU", true},
        {"FREQ=WEEKLY;INTERVAL=2;WKST=MO;BYDAY=TU", true},
        {"FREQ=WEEKLY;WKST=WE;BYDAY=TU", true},
        {"FREQ=WEEKLY;INTERVAL=2;WKST=WE;BYDAY=TU", false},
        {"FREQ=WEEKLY;INTERVAL=2;WKST=SA", false},
        {"FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR", true},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", true},
        {"FREQ=YEARLY", true},
        {"FREQ=YEARLY;BYMONTH=2,8", true},
        {"FREQ=SECONDLY", false},
        {"FREQ=MINUTELY", false},
        {"FREQ=HOURLY", false},
        {"FREQ=DAILY;UNTIL=20250101T000000Z", false},
        {"FREQ=DAILY;BYHOUR=9", false},
        {"FREQ=DAILY;BYMINUTE=30", false},
        {"FREQ=DAILY;BYSECOND=30", false},
        {"FREQ=DAILY;BYMONTHDAY=1", false},
        {"FREQ=DAILY;BYDAY=1MO", false},
        {"FREQ=WEEKLY;BYMONTHDAY=1", false},
        {"FREQ=WEEKLY;BYDAY=-1FR", false},
        {"FREQ=WEEKLY;BYDAY=MO;BYSETPOS=1", false},
        {"FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1", false},
        {"FREQ=MONTHLY;BYDAY=6MO", false},
        {"FREQ=YEARLY;BYYEARDAY=100", false},
        // libical gets week numbers wrong: the stepper expands them.
        {"FREQ=YEARLY;BYWEEKNO=20", true},
        {"FREQ=YEARLY;BYWEEKNO=1,-1;BYDAY=MO;BYSETPOS=-1", true},
        {"FREQ=MONTHLY;BYWEEKNO=20", false},
        {"FREQ=YEARLY;BYWEEKNO=54", false},
        {"FREQ=YEARLY;BYDAY=20MO", false},
        {"FREQ=YEARLY;BYDAY=MO", false},
        {"FREQ=YEARLY;BYMONTHDAY=1", false},
        {"RSCALE=HEBREW;FREQ=YEARLY", false},
        {"RSCALE=GREGORIAN;FREQ=MONTHLY;SKIP=FORWARD", false},
        {"RSCALE=GREGORIAN;FREQ=MONTHLY", true},
    };
    for (const auto& c : cases)
    {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
        EXPECT_EQ(c.supported, CRuleStepper::Supports(rule)) << c.rule;
    }
    const icalrecurrencetype daily = icalrecurrencetype_from_string("FREQ=DAILY");
    // The switch holds for the whole process. The check while it is off is an EXPECT, which goes
    // on after a failure, so the stepper is always switched on again for the tests that follow.
    CRuleStepper::SetEnabled(false);
    EXPECT_FALSE(CRuleStepper::Supports(daily));
    CRuleStepper::SetEnabled(true);
    EXPECT_TRUE(CRuleStepper::Supports(daily));
}

// Rules that can never match end at once instead of stepping for ever.
TEST(RuleStepper, EndsWhenNothingMatches)
{
    // February has no 30th and April no 31st; every twelfth month from January is a January; every
    // fourth year from 2025 is odd and so no leap year; a fifth Monday falls on the 29th at the
    // earliest. The second pair depends on the January 2025 start below.
    const char* const rules[] = {"FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30",
                                 "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31", "FREQ=MONTHLY;INTERVAL=12;BYMONTH=2",
                                 "FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29",
                                 "FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=5MO"};
    for (const char* text : rules)
    {
        CRuleStepper stepper(icalrecurrencetype_from_string(text), icaltime_from_string("20250110T100000"));
        icaltimetype next;
        EXPECT_FALSE(stepper.Next(next)) << text << " gave " << Text(next);
    }
}

// The store's expansion (zones, daylight-saving changes, UNTIL, EXDATE, the
// parts applied around the iterator, the jump near a range) is the same
// whichever steps the rule.
TEST(RuleStepper, StoreGivesTheSameOccurrencesAsWithLibical)
{
    ScopedTimeZone zone("Europe/Berlin");
    CTimeConverter::Initialize();
    const struct
    {
        // Follows "DTSTART" directly, so it carries its own parameters and the colon. The extra
        // text holds whole property lines with their line ends.
        const char* start;
        const char* rule;
        const char* extra;
    } cases[] = {
        {";TZID=Europe/Berlin:20240103T023000", "FREQ=DAILY", ""},
        {";TZID=Europe/Berlin:20240103T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR;UNTIL=20260301T090000Z", ""},
        {";TZID=Europe/Berlin:20240103T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=2;COUNT=30", ""},
        {";TZID=Europe/Berlin:20240131T180000", "FREQ=MONTHLY;BYMONTHDAY=31,-1",
         "EXDATE;TZID=Europe/Berlin:20240430T180000\r\n"},
        {";TZID=America/New_York:20240311T020000", "FREQ=MONTHLY;BYDAY=2MO,-1FR;COUNT=40", ""},
        {";VALUE=DATE:20240229", "FREQ=YEARLY", ""},
        {";VALUE=DATE:20240101", "FREQ=DAILY;INTERVAL=3;BYMONTHDAY=-1,1,15", ""},
        {";VALUE=DATE:20240116", "FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU;UNTIL=20340101",
         "EXDATE;VALUE=DATE:20250330\r\n"},
        {":20240105T090000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU", "RDATE:20240106T120000\r\n"},
        {":20240113T090000", "FREQ=YEARLY;BYMONTHDAY=13", ""},
        {":20240101T120000Z", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=1,2,3,4,5,6,7,13", ""},
    };
    // The first window lies at the start of the series, the second spans both of Berlin's clock
    // changes in 2025, and the third lies years ahead, where a jump saves the most steps.
    const wxDateTime windows[][2] = {
        {wxDateTime(1, wxDateTime::Jan, 2024), wxDateTime(1, wxDateTime::Apr, 2024)},
        {wxDateTime(20, wxDateTime::Mar, 2025), wxDateTime(5, wxDateTime::Nov, 2025)},
        {wxDateTime(1, wxDateTime::Oct, 2031), wxDateTime(1, wxDateTime::Apr, 2033)},
    };
    // Windows after a series' end stay empty; most are not.
    size_t filled = 0;
    for (const auto& c : cases)
    {
        const std::string text = std::string("BEGIN:VEVENT\r\nUID:stepper\r\nDTSTART") + c.start +
                                 "\r\nRRULE:" + c.rule + "\r\n" + c.extra + "END:VEVENT\r\n";
        icalcomponent* event = icalcomponent_new_from_string(text.c_str());
        ASSERT_NE(event, nullptr) << text;
        const icalrecurrencetype rule =
            icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
        const wxDateTime start =
            CTimeConverter::DateTimeFromIcalTime(icalcomponent_get_dtstart(event), nullptr);
        for (const auto& window : windows)
        {
            // Index 0 holds the run with the stepper switched off, index 1 the run with it on.
            std::vector<wxDateTime> occurrences[2];
            wxDateTime nearest[2];
            for (int stepper = 0; stepper < 2; ++stepper)
            {
                CRuleStepper::SetEnabled(stepper == 1);
                EXPECT_TRUE(CCalendarManager::CalculateOccurrences(event, rule, start, window[0], window[1],
                                                                   occurrences[stepper]));
                nearest[stepper] = CCalendarManager::CalculateNearestDate(event, rule, start, window[1]);
            }
            CRuleStepper::SetEnabled(true);
            // Counts the windows in which the stepper's run found something, since two empty lists
            // would be equal without showing anything.
            filled += occurrences[1].empty() ? 0 : 1;
            EXPECT_EQ(occurrences[0], occurrences[1])
                << c.start << " " << c.rule << " in " << window[0].FormatISODate();
            EXPECT_EQ(nearest[0], nearest[1])
                << c.start << " " << c.rule << " after " << window[1].FormatISODate();
        }
        // The checks inside the window loop do not return early, so each parsed event reaches this
        // call.
        icalcomponent_free(event);
    }
    // Eleven cases in three windows make 33 pairs, and 33 * 2 / 3 is 22, so at least 23 must hold
    // an occurrence. Cases or windows added later move this limit with them.
    EXPECT_GT(filled, std::size(cases) * std::size(windows) * 2 / 3);
}

} // namespace
