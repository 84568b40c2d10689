// Recurrence stepping: what the day test, alarms and task due times rely on
// beyond the plain occurrence list (lengths, anchors, exclusions, ends, bounds).

#include "CalendarManager.h"
#include "Clock.h"
#include "TimeConverter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Builds small iCalendar items from property lines, steps their recurrence rules through the
// static functions of CCalendarManager and compares the answers with dates worked out by hand. A
// test makes its item with Make, takes the rule with Rule or GetOwnRule and states what it expects
// with Local. Floating times and Local values are both read in the process zone, so the zone
// member is in place before SetUp initializes the converter. The fixture owns the components until
// TearDown, so pointers from Make must not outlive their test.
class Recurrence : public ::testing::Test
{
protected:
    void SetUp() override { CTimeConverter::Initialize(); }

    // The expected values rest on this zone: 20240105T110000Z reads as noon on the 5th here, and
    // the clocks change on the last Sundays of March and October.
    ScopedTimeZone m_Zone{"Europe/Berlin"};

    // A component from its property lines.
    icalcomponent* Make(const std::string& kind, const std::string& lines)
    {
        // The property lines are pasted in directly before END, so the last of them must bring its
        // own line end or it would run together with the END line.
        const std::string text = "BEGIN:" + kind + "\r\nUID:test\r\n" + lines + "END:" + kind + "\r\n";
        icalcomponent* component = icalcomponent_new_from_string(text.c_str());
        m_Owned.push_back(component);
        return component;
    }

    static icalrecurrencetype Rule(icalcomponent* component)
    {
        // Takes the first RRULE, so for an item with several rules this is not the whole series.
        // The struct is returned by value, and a test may change it without touching the property.
        return icalproperty_get_rrule(icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY));
    }

    static wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return wxDateTime(day, wxDateTime::Month(month - 1), year, hour, minute);
    }

    void TearDown() override
    {
        for (icalcomponent* c : m_Owned)
            icalcomponent_free(c);
    }

    std::vector<icalcomponent*> m_Owned;
};

TEST_F(Recurrence, DifferenceInDaysCountsCalendarDays)
{
    // Dates are compared, not elapsed time: the first pair is 40 minutes apart and gives 1, and
    // dividing the 47 hours of the spring row by 24 would give 1 instead of 2. The count runs from
    // a to b, so it is negative when b lies on an earlier day.
    struct
    {
        wxDateTime a, b;
        int days;
    } cases[] = {
        {Local(2024, 6, 1, 23, 30), Local(2024, 6, 2, 0, 10), 1}, // Saturday night to Sunday morning
        {Local(2024, 3, 30, 12), Local(2024, 4, 1, 12), 2},       // across the spring change (47 hours)
        {Local(2024, 10, 26, 1), Local(2024, 10, 28, 23), 2},     // across the autumn change (49 hours)
        {Local(2024, 6, 2, 8), Local(2024, 6, 2, 20), 0},
        {Local(2024, 6, 2, 8), Local(2024, 5, 31, 20), -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCalendarManager::DifferenceInDays(c.a, c.b), c.days)
            << c.a.FormatISOCombined().ToStdString();
}

// The day test asks for the occurrence that is not over at the start of the day:
// an occurrence that began earlier and still runs counts, one that ends exactly
// then does not.
TEST_F(Recurrence, NearestDateFindsTheOccurrenceThatStillRuns)
{
    // Each occurrence lasts 48 hours, from Monday 10:00 to Wednesday 10:00, so the one of 15
    // January covers the first two questions and is over at exactly 10:00 on the 17th.
    icalcomponent* event = Make("VEVENT", "DTSTART:20240101T100000\r\nDTEND:20240103T100000\r\n"
                                          "RRULE:FREQ=WEEKLY\r\n");
    const wxDateTime start = Local(2024, 1, 1, 10);
    const icalrecurrencetype rule = Rule(event);
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2024, 1, 16)),
              Local(2024, 1, 15, 10));
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2024, 1, 17, 9, 59)),
              Local(2024, 1, 15, 10));
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2024, 1, 17, 10)),
              Local(2024, 1, 22, 10));
    // Before the series: its first occurrence.
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2023, 6, 1)),
              Local(2024, 1, 1, 10));

    // DTEND of an all-day item is the first day after it: the occurrence of Friday the 12th covers
    // the 12th and 13th, and on the 14th the answer moves on to the 19th.
    icalcomponent* allDay = Make("VEVENT", "DTSTART;VALUE=DATE:20240105\r\nDTEND;VALUE=DATE:20240107\r\n"
                                           "RRULE:FREQ=WEEKLY\r\n");
    const wxDateTime friday = Local(2024, 1, 5);
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(allDay, Rule(allDay), friday, Local(2024, 1, 13)),
              Local(2024, 1, 12));
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(allDay, Rule(allDay), friday, Local(2024, 1, 14)),
              Local(2024, 1, 19));

    // A moment at midnight belongs to the day it starts.
    icalcomponent* moment = Make("VEVENT", "DTSTART:20240101T000000\r\nRRULE:FREQ=DAILY\r\n");
    // A start without a length ends at the very time asked for. Treating it as over would skip it
    // and give 2 February, so a start exactly at the asked time has to count.
    EXPECT_EQ(
        CCalendarManager::CalculateNearestDate(moment, Rule(moment), Local(2024, 1, 1), Local(2024, 2, 1)),
        Local(2024, 2, 1));
}

TEST_F(Recurrence, TaskOccurrencesCanBeCountedByStartOrByDueTime)
{
    // Occurrences fall on 1, 3, 5 and 7 January. The date passed after the rule anchors the
    // series: with the start the answers are start times at 09:00, with the due time they are due
    // times at 17:00.
    icalcomponent* task = Make("VTODO", "DTSTART:20240101T090000\r\nDUE:20240101T170000\r\n"
                                        "RRULE:FREQ=DAILY;INTERVAL=2\r\n");
    const icalrecurrencetype rule = Rule(task);
    const wxDateTime start = Local(2024, 1, 1, 9);
    const wxDateTime due = Local(2024, 1, 1, 17);

    // A task's end counts up to and including its due time.
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(task, rule, start, Local(2024, 1, 5, 17)),
              Local(2024, 1, 5, 9));
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(task, rule, due, Local(2024, 1, 4)),
              Local(2024, 1, 5, 17));
    // Stepping keeps the clock time of the date it is given, so the same call serves starts and
    // due times. The 1 is the weekday of the series' start, a Monday, not of the date stepped
    // from.
    EXPECT_EQ(CCalendarManager::CalculateNextDate(task, rule, Local(2024, 1, 5, 17), 1, false),
              Local(2024, 1, 7, 17));
    EXPECT_EQ(CCalendarManager::CalculateNextDate(task, rule, Local(2024, 1, 5, 9), 1, false),
              Local(2024, 1, 7, 9));
}

TEST_F(Recurrence, ExceptionsMatchTheOccurrenceNotItsWholeDay)
{
    // Three forms of EXDATE against occurrences at 09:00 and 15:00: the zoned time removes the
    // morning of the 3rd, 14:00 UTC is 15:00 in Berlin in winter and removes the afternoon of the
    // 4th, and the plain date removes both times of the 5th.
    icalcomponent* event = Make("VEVENT", "DTSTART;TZID=Europe/Berlin:20240101T090000\r\n"
                                          "RRULE:FREQ=DAILY;BYHOUR=9,15\r\n"
                                          "EXDATE;TZID=Europe/Berlin:20240103T090000\r\n"
                                          "EXDATE:20240104T140000Z\r\n"
                                          "EXDATE;VALUE=DATE:20240105\r\n");
    struct
    {
        wxDateTime date;
        bool excluded;
    } cases[] = {
        {Local(2024, 1, 3, 9), true},  {Local(2024, 1, 3, 15), false}, {Local(2024, 1, 4, 15), true},
        {Local(2024, 1, 4, 9), false}, {Local(2024, 1, 5, 9), true},   {Local(2024, 1, 5, 15), true},
        {Local(2024, 1, 6, 9), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCalendarManager::IsExceptionDate(event, c.date), c.excluded)
            << c.date.FormatISOCombined().ToStdString();

    // The day with an excluded morning still has its afternoon; the fully
    // excluded day has none.
    const icalrecurrencetype rule = Rule(event);
    const wxDateTime start = Local(2024, 1, 1, 9);
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2024, 1, 3)),
              Local(2024, 1, 3, 15));
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, start, Local(2024, 1, 5)),
              Local(2024, 1, 6, 9));

    icalcomponent* allDay = Make("VEVENT", "DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY\r\n"
                                           "EXDATE;VALUE=DATE:20240102\r\n");
    EXPECT_TRUE(CCalendarManager::IsExceptionDate(allDay, Local(2024, 1, 2)));
    EXPECT_FALSE(CCalendarManager::IsExceptionDate(allDay, Local(2024, 1, 3)));
}

TEST_F(Recurrence, EndTimeIsTheEndOfTheLastOccurrence)
{
    // The end is the last start plus the length. DURATION:PT2H with three daily starts gives 3
    // January 10:00 plus two hours. UNTIL=20240110 admits the weekly starts of the 1st and 8th,
    // and a length of one day makes the 9th. BYDAY=TU,TH with COUNT=4 gives 2, 4, 9 and 11
    // January. An RDATE after the last counted start moves the end to its own occurrence.
    struct
    {
        const char* lines;
        wxDateTime end; // invalid: never ends
    } cases[] = {
        {"DTSTART:20240101T100000\r\nDTEND:20240101T113000\r\n", Local(2024, 1, 1, 11, 30)},
        {"DTSTART;VALUE=DATE:20240101\r\n", Local(2024, 1, 2)},
        {"DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\n", wxInvalidDateTime},
        {"DTSTART:20240101T100000\r\nDURATION:PT2H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n", Local(2024, 1, 3, 12)},
        // The last counted occurrence is excluded: the one before ends the series.
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
         "EXDATE:20240103T100000\r\n",
         Local(2024, 1, 2, 11)},
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
         "RDATE:20240110T100000\r\n",
         Local(2024, 1, 10, 11)},
        {"DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=WEEKLY;UNTIL=20240110\r\n", Local(2024, 1, 9)},
        {"DTSTART:20240102T100000\r\nDTEND:20240102T110000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=4\r\n",
         Local(2024, 1, 11, 11)},
        // Several rules: the series ends only when every one of them does.
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
         "RRULE:FREQ=WEEKLY\r\n",
         wxInvalidDateTime},
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=WEEKLY\r\n"
         "RRULE:FREQ=DAILY;COUNT=2\r\n",
         wxInvalidDateTime},
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
         "RRULE:FREQ=WEEKLY;UNTIL=20240116T100000\r\n",
         Local(2024, 1, 15, 11)},
        // The rule can never match: no occurrence besides what the item says.
        {"DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nRRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT="
         "5\r\n",
         Local(2024, 1, 1, 11)},
    };
    for (const auto& c : cases)
    {
        icalcomponent* event = Make("VEVENT", c.lines);
        const wxDateTime end = CCalendarManager::CalculateEndTime(event, nullptr);
        EXPECT_EQ(end.IsValid(), c.end.IsValid()) << c.lines;
        if (c.end.IsValid())
        {
            EXPECT_EQ(end, c.end) << c.lines;
        }
    }

    // Without a DTSTART the due time carries the series: 5, 12 and 19 January at 17:00. Nothing is
    // added to the last one, since the due time is itself the end.
    icalcomponent* task = Make("VTODO", "DUE:20240105T170000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n");
    EXPECT_EQ(CCalendarManager::CalculateEndTime(task, nullptr), Local(2024, 1, 19, 17));

    // With a display zone the end reads as that zone's clock time.
    icalcomponent* zoned = Make("VEVENT", "DTSTART;TZID=America/New_York:20240101T100000\r\n"
                                          "DTEND;TZID=America/New_York:20240101T110000\r\n"
                                          "RRULE:FREQ=DAILY;COUNT=2\r\n");
    EXPECT_EQ(
        CCalendarManager::CalculateEndTime(zoned, icaltimezone_get_builtin_timezone("America/New_York")),
        Local(2024, 1, 2, 11));
    // Without a display zone the same moment reads in the process zone: 11:00 in New York is 17:00
    // in Berlin in January.
    EXPECT_EQ(CCalendarManager::CalculateEndTime(zoned, nullptr), Local(2024, 1, 2, 17));
}

TEST_F(Recurrence, DueTimeMovesPastTheCompletedDay)
{
    // A task without a rule keeps its due time even when completed, and a series not yet completed
    // stays at its first. In the last row 09:00 UTC on the 9th is 10:00 in Berlin, so the search
    // begins on the 10th at 09:59:59 and the next occurrence is due on the 15th.
    struct
    {
        const char* lines;
        wxDateTime due;
    } cases[] = {
        {"DUE:20240101T090000\r\nCOMPLETED:20240105T110000Z\r\n", Local(2024, 1, 1, 9)},
        {"DUE:20240101T090000\r\nRRULE:FREQ=DAILY\r\n", Local(2024, 1, 1, 9)},
        // Completed on the 5th at noon: the first due time from the 6th at 11:59:59 on.
        {"DUE:20240101T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20240105T110000Z\r\n", Local(2024, 1, 7, 9)},
        {"DUE:20240101T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20240105T110000Z\r\nEXDATE:"
         "20240107T090000\r\n",
         Local(2024, 1, 8, 9)},
        // The series ended before: its last due time.
        {"DUE:20240101T090000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nCOMPLETED:20240105T110000Z\r\n",
         Local(2024, 1, 3, 9)},
        // Occurrences start on DTSTART and are due two hours later.
        {"DTSTART:20240101T080000\r\nDUE:20240101T100000\r\nRRULE:FREQ=WEEKLY\r\nCOMPLETED:"
         "20240109T090000Z\r\n",
         Local(2024, 1, 15, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCalendarManager::CalculateDueTime(Make("VTODO", c.lines), nullptr), c.due) << c.lines;
    EXPECT_FALSE(
        CCalendarManager::CalculateDueTime(Make("VTODO", "DTSTART:20240101T080000\r\n"), nullptr).IsValid());
}

TEST_F(Recurrence, NextDateFromTodaySkipsPastAndExcludedOccurrences)
{
    // One minute before Berlin's clocks jump from 02:00 to 03:00. The next midnight is 21 hours
    // and one minute away, and a step counted in blocks of 24 hours could land an hour off.
    ScopedClock clock(Local(2026, 3, 29, 1, 59));
    const wxDateTime now = CClock::Now();
    icalcomponent* daily = Make("VEVENT", "DTSTART:20200101T000000\r\nRRULE:FREQ=DAILY\r\n");
    const wxDateTime next =
        CCalendarManager::CalculateNextDateFromToday(daily, Rule(daily), Local(2020, 1, 1), false);
    ASSERT_TRUE(next.IsValid());
    EXPECT_GE(next, now);
    EXPECT_LE(next, now + wxDateSpan::Day());

    icalcomponent* ended = Make("VEVENT", "DTSTART:20200101T000000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n");
    EXPECT_FALSE(
        CCalendarManager::CalculateNextDateFromToday(ended, Rule(ended), Local(2020, 1, 1), false).IsValid());

    // The first occurrence lies ahead but is excluded, so the search has to go on to the following
    // year instead of returning DTSTART.
    icalcomponent* future = Make("VEVENT", "DTSTART;VALUE=DATE:20900601\r\nRRULE:FREQ=YEARLY\r\n"
                                           "EXDATE;VALUE=DATE:20900601\r\n");
    EXPECT_EQ(CCalendarManager::CalculateNextDateFromToday(future, Rule(future), Local(2090, 6, 1), true),
              Local(2091, 6, 1));
    // An invalid start gives an invalid answer here, while the Occurrences helper further down
    // passes one to CalculateOccurrences and still expects results.
    EXPECT_FALSE(CCalendarManager::CalculateNextDateFromToday(future, Rule(future), wxInvalidDateTime, true)
                     .IsValid());
}

// A DTSTART that the rule does not produce is not an occurrence (the set is
// what libical's iterator gives).
TEST_F(Recurrence, StartOutsideItsRuleIsNotAnOccurrence)
{
    // 3 January 2024 is a Wednesday and the rule asks for Mondays. Monday the 1st is inside the
    // window but before DTSTART, so the 8th and 15th remain.
    icalcomponent* event = Make("VEVENT", "DTSTART:20240103T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n");
    std::vector<wxDateTime> found;
    EXPECT_TRUE(CCalendarManager::CalculateOccurrences(event, Rule(event), Local(2024, 1, 3, 10),
                                                       Local(2024, 1, 1), Local(2024, 1, 20), found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], Local(2024, 1, 8, 10));
    EXPECT_EQ(found[1], Local(2024, 1, 15, 10));
}

// Rules that libical would walk for minutes or centuries end quickly with no
// occurrence; a long count is cut off instead of walked to its end.
TEST_F(Recurrence, ExpansionIsBounded)
{
    // FREQ=SECONDLY;BYMONTH=12 does match in the end, but from 1 January 2024 the first hit is 335
    // days or about 29 million seconds away, so the expected answer is still no date.
    const char* rules[] = {
        "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=SECONDLY;BYMONTH=12",
        "FREQ=MINUTELY;BYMONTH=12",
        "FREQ=HOURLY;BYMONTHDAY=-1;BYMONTH=4;BYDAY=TU;BYYEARDAY=-300",
    };
    for (const char* text : rules)
    {
        icalcomponent* event =
            Make("VEVENT", std::string("DTSTART:20240101T100000\r\nRRULE:") + text + "\r\n");
        EXPECT_FALSE(CCalendarManager::CalculateNearestDate(event, Rule(event), Local(2024, 1, 1, 10),
                                                            Local(2024, 3, 1))
                         .IsValid())
            << text;
    }

    icalcomponent* huge = Make("VEVENT", "DTSTART:20000101T100000\r\nRRULE:FREQ=DAILY;COUNT=5000000\r\n");
    // Five million days are more than 13,000 years. The end comes back invalid, just as for an
    // endless series, so an invalid end does not prove that a rule has no COUNT.
    EXPECT_FALSE(CCalendarManager::CalculateEndTime(huge, nullptr).IsValid());
    EXPECT_EQ(
        CCalendarManager::CalculateNearestDate(huge, Rule(huge), Local(2000, 1, 1, 10), Local(2000, 3, 1)),
        Local(2000, 3, 1, 10));
}

TEST_F(Recurrence, StepsNeverChangeTheItem)
{
    // First Sundays in May are 5 May 2024, 4 May 2025 and 3 May 2026. Asked from June 2024, the
    // one of 2025 is excluded, which leaves 2026.
    icalcomponent* event =
        Make("VEVENT", "DTSTART:20240101T100000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=5\r\n"
                       "EXDATE:20250504T100000\r\n");
    // Copied into a string at once, because libical hands out a buffer of its own that later calls
    // may reuse.
    const std::string before = icalcomponent_as_ical_string(event);
    icalrecurrencetype rule = Rule(event);
    rule.interval = 0; // callers may hand in an uncorrected interval
    EXPECT_EQ(CCalendarManager::CalculateNearestDate(event, rule, Local(2024, 1, 1, 10), Local(2024, 6, 1)),
              Local(2026, 5, 3, 10));
    CCalendarManager::CalculateEndTime(event, nullptr);
    CCalendarManager::CalculateNextDate(event, rule, Local(2024, 5, 5, 10), 0, false);
    EXPECT_EQ(icalcomponent_as_ical_string(event), before);
}

} // namespace

namespace
{
// Expands an item with its own rule over a window. The function returns a value, so it uses
// EXPECT_TRUE: googletest's ASSERT macros need a void function. The start is passed as invalid,
// and the tests below expect the series to run from DTSTART all the same.
std::vector<wxDateTime> Occurrences(icalcomponent* item, const wxDateTime& from, const wxDateTime& to)
{
    icalrecurrencetype rule;
    EXPECT_TRUE(CCalendarManager::GetOwnRule(item, rule));
    std::vector<wxDateTime> result;
    CCalendarManager::CalculateOccurrences(item, rule, wxInvalidDateTime, from, to, result);
    return result;
}
} // namespace

TEST_F(Recurrence, SetPositionsCountTheWholeFirstWeek)
{
    // The week of DTSTART holds Monday 1, Wednesday 3 and Friday 5 January:
    // the second of them is DTSTART itself. (dateutil counts the first week
    // from DTSTART on and gives Friday 5: RFC 5545 counts the week's set.)
    icalcomponent* item = Make("VEVENT", "DTSTART:20240103T090000\r\n"
                                         "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=2;COUNT=3\r\n");
    const std::vector<wxDateTime> expected = {Local(2024, 1, 3, 9), Local(2024, 1, 10, 9),
                                              Local(2024, 1, 17, 9)};
    EXPECT_EQ(Occurrences(item, Local(2023, 12, 1), Local(2024, 3, 1)), expected);
    EXPECT_EQ(CCalendarManager::CalculateEndTime(item, nullptr), Local(2024, 1, 17, 9));
}

TEST_F(Recurrence, AnswersDoNotDependOnWhereAWindowStarts)
{
    // Rules whose occurrences libical 3.0 gets wrong or out of order, and a
    // window cut into pieces at every day of a stretch: the pieces always
    // hold what the whole window holds.
    const char* const rules[] = {
        "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,SU",
        "FREQ=YEARLY;BYWEEKNO=-1,53;BYDAY=TH,FR;WKST=SU",
        "FREQ=YEARLY;INTERVAL=2;BYWEEKNO=52,1;BYDAY=SA",
        "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1",
        "FREQ=DAILY;BYHOUR=9,18;BYSETPOS=2",
    };
    for (const char* text : rules)
    {
        SCOPED_TRACE(text);
        icalcomponent* item =
            Make("VEVENT", std::string("DTSTART:20191228T100000\r\nRRULE:") + text + "\r\n");
        // The window spans the turn of the year, where a numbered week can hold days of the
        // neighbouring calendar year.
        const wxDateTime from = Local(2020, 12, 20);
        const wxDateTime to = Local(2021, 1, 12);
        const std::vector<wxDateTime> whole = Occurrences(item, from, to);
        EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end()));
        // Cutting inside a week shows whether a set is judged as a whole: with BYSETPOS=-1 over
        // MO,WE,FR, a window that ends on Friday at midnight must not turn Wednesday into the last
        // member.
        for (wxDateTime cut = from + wxDateSpan::Day(); cut < to; cut += wxDateSpan::Day())
        {
            std::vector<wxDateTime> pieces = Occurrences(item, from, cut);
            const std::vector<wxDateTime> rest = Occurrences(item, cut, to);
            pieces.insert(pieces.end(), rest.begin(), rest.end());
            EXPECT_EQ(pieces, whole) << cut.FormatISOCombined().ToStdString();
        }
    }
}

TEST_F(Recurrence, RulesThatCannotBeExpandedAreReported)
{
    // There is no 30 February and no 31 April, and RFC 5545 allows BYWEEKNO with FREQ=YEARLY
    // alone. In the last row the first rule could be expanded by itself: one rule that cannot is
    // enough to make the whole answer false.
    const char* const rules[] = {
        "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
        "RRULE:FREQ=MONTHLY;BYWEEKNO=3",
        "RRULE:FREQ=WEEKLY;COUNT=3\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31",
    };
    for (const char* text : rules)
    {
        SCOPED_TRACE(text);
        icalcomponent* item = Make("VEVENT", std::string("DTSTART:20240101T090000\r\n") + text + "\r\n");
        icalrecurrencetype rule;
        ASSERT_TRUE(CCalendarManager::GetOwnRule(item, rule));
        std::vector<wxDateTime> result;
        EXPECT_FALSE(CCalendarManager::CalculateOccurrences(item, rule, wxInvalidDateTime, Local(2024, 1, 1),
                                                            Local(2024, 3, 1), result));
    }
}
