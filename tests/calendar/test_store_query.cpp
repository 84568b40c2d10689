// Day queries over a month view with recurring items, exceptions and
// filters, in two local time zones.
#include "StoreTestSupport.h"

#include "CapturedLog.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace
{
// Days of March 2025 (1-31) on which each summary is listed, from a
// month-view walk over the whole month.
std::map<std::string, std::vector<int>> WalkMarch(StoreFixture& f, const ComponentFilter* filter = nullptr)
{
    std::map<std::string, std::vector<int>> days;
    for (int day = 1; day <= 31; day++)
        for (const std::string& summary : f.Day(2025, 3, day, 6, filter))
            days[summary].push_back(day);
    return days;
}

std::vector<int> Days(std::initializer_list<int> days)
{
    return std::vector<int>(days);
}

const char* const c_Zones[] = {"Europe/Berlin", "America/New_York"};
const char* const c_Stamp = "LAST-MODIFIED:20240101T000000Z\n";

// In each zone: the cases' events (named by their UIDs) stored in a fresh
// store, March walked day by day, then check(store, days of each event).
template <class Case, size_t N, class Check>
void WalkMarchInEachZone(const Case (&cases)[N], Check check)
{
    for (const char* zoneName : c_Zones)
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        StoreFixture f;
        for (const Case& item : cases)
            f.Add(Event(item.m_Uid, item.m_Uid, item.m_Body), {f.m_A});
        f.Flush();
        check(f, WalkMarch(f));
    }
}
} // namespace

TEST(StoreQuery, MonthViewListsEveryOccurrenceOnItsDaysInEachZone)
{
    for (const char* zoneName : c_Zones)
    {
        ScopedTimeZone zone(zoneName);
        StoreFixture f;
        // Floating and all-day items keep their local day in every zone.
        f.Add(Event("once", "once", "DTSTART:20250305T100000\nDTEND:20250305T110000\n"), {f.m_A});
        f.Add(Event("span", "span", "DTSTART;VALUE=DATE:20250330\nDTEND;VALUE=DATE:20250402\n"), {f.m_A});
        f.Add(Event("daily", "daily",
                    "DTSTART:20250225T080000\nDTEND:20250225T083000\nRRULE:FREQ=DAILY;INTERVAL=3;COUNT=6\n"
                    "EXDATE:20250303T080000\n"),
              {f.m_A});
        f.Add(Event("weekly", "weekly",
                    "DTSTART:20250103T090000\nDTEND:20250103T100000\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR;UNTIL="
                    "20250315T000000\n"),
              {f.m_A});
        f.Add(Event("monthly", "monthly", "DTSTART;VALUE=DATE:20240131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\n"),
              {f.m_A});
        f.Add(Event("lastfri", "lastfri", "DTSTART:20250131T120000\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\n"),
              {f.m_A});
        f.Add(Event("yearly", "yearly", "DTSTART;VALUE=DATE:20200317\nRRULE:FREQ=YEARLY\n"), {f.m_A});
        f.Add(Event("midnight", "midnight", "DTSTART:20250310T000000\nDTEND:20250310T000000\n"), {f.m_A});
        f.Add(Event("endsAtMidnight", "endsAtMidnight", "DTSTART:20250311T220000\nDTEND:20250312T000000\n"),
              {f.m_A});
        f.Flush();

        std::map<std::string, std::vector<int>> days = WalkMarch(f);
        EXPECT_EQ(days["once"], Days({5})) << zoneName;
        EXPECT_EQ(days["span"], Days({30, 31})) << zoneName;
        // 25 Feb, 28 Feb, [3 Mar], 6, 9, 12: the excluded one still counts.
        EXPECT_EQ(days["daily"], Days({6, 9, 12})) << zoneName;
        EXPECT_EQ(days["weekly"], Days({3, 7, 10, 14})) << zoneName;
        EXPECT_EQ(days["monthly"], Days({31})) << zoneName;
        EXPECT_EQ(days["lastfri"], Days({28})) << zoneName;
        EXPECT_EQ(days["yearly"], Days({17})) << zoneName;
        EXPECT_EQ(days["midnight"], Days({10})) << zoneName;
        EXPECT_EQ(days["endsAtMidnight"], Days({11})) << zoneName;
    }
}

// All-day series of several days keep their local days, also over the
// daylight-saving changes of March (New York on the 9th, Berlin on the 30th).
TEST(StoreQuery, AllDaySeriesOfSeveralDaysShowOnEachOfTheirDays)
{
    auto range = [](int first, int last)
    {
        std::vector<int> days;
        for (int day = first; day <= last; day++)
            days.push_back(day);
        return days;
    };
    auto join = [](std::initializer_list<std::vector<int>> parts)
    {
        std::vector<int> days;
        for (const std::vector<int>& part : parts)
            days.insert(days.end(), part.begin(), part.end());
        return days;
    };
    const struct
    {
        const char* name;
        const char* body;
        std::vector<int> days;
    } cases[] = {
        {"twoDays", "DTSTART;VALUE=DATE:20250305\nDTEND;VALUE=DATE:20250307\nRRULE:FREQ=WEEKLY\n",
         Days({5, 6, 12, 13, 19, 20, 26, 27})},
        {"fourDays", "DTSTART;VALUE=DATE:20250228\nDTEND;VALUE=DATE:20250304\nRRULE:FREQ=WEEKLY\n",
         join({range(1, 3), range(7, 10), range(14, 17), range(21, 24), range(28, 31)})},
        {"weekLong", "DTSTART;VALUE=DATE:20250220\nDTEND;VALUE=DATE:20250227\nRRULE:FREQ=DAILY;INTERVAL=10\n",
         join({range(2, 8), range(12, 18), range(22, 28)})},
        {"everyOther", "DTSTART;VALUE=DATE:20250301\nRRULE:FREQ=DAILY;INTERVAL=2\n",
         Days({1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31})},
    };
    for (const char* zoneName : c_Zones)
    {
        ScopedTimeZone zone(zoneName);
        StoreFixture f;
        for (const auto& c : cases)
            f.Add(Event(c.name, c.name, c.body), {f.m_A});
        f.Flush();
        std::map<std::string, std::vector<int>> days = WalkMarch(f);
        for (const auto& c : cases)
            EXPECT_EQ(days[c.name], c.days) << zoneName << " " << c.name;
    }
}

TEST(StoreQuery, ZonedItemsFallOnTheirLocalDays)
{
    struct Case
    {
        const char* zone;
        std::vector<int> days;
    } cases[] = {{"Europe/Berlin", {4, 11, 18, 25}}, {"America/New_York", {3, 10, 17, 24, 31}}};
    for (const Case& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        StoreFixture f;
        // Tuesdays 01:30 in Berlin: Monday evening in New York (and across
        // both daylight-saving changes of March).
        f.Add(Event("z", "z",
                    "DTSTART;TZID=Europe/Berlin:20250107T013000\nDTEND;TZID=Europe/Berlin:20250107T020000\n"
                    "RRULE:FREQ=WEEKLY;BYDAY=TU\n"),
              {f.m_A});
        f.Flush();
        EXPECT_EQ(WalkMarch(f)["z"], c.days) << c.zone;
    }
}

namespace
{
// A daily series of five from 3 March, and the exception that moves its
// third occurrence (5 March) to the afternoon.
std::string FiveDaysFromMarch3()
{
    return Event("m", "master",
                 "DTSTART;TZID=Europe/Berlin:20250303T090000\n"
                 "DTEND;TZID=Europe/Berlin:20250303T100000\nRRULE:FREQ=DAILY;COUNT=5\n");
}
std::string MarchFifthMovedToAfternoon()
{
    return Event("m", "moved",
                 "RECURRENCE-ID;TZID=Europe/Berlin:20250305T090000\n"
                 "DTSTART;TZID=Europe/Berlin:20250305T150000\n"
                 "DTEND;TZID=Europe/Berlin:20250305T160000\n");
}
// A weekly series that ends in mid-March, a weekly all-day one of five
// days and a monthly one on the month's last day.
std::vector<std::string> MarchSeries()
{
    return {
        Event("weekly", "weekly",
              "DTSTART:20250103T090000\nDTEND:20250103T100000\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR;UNTIL="
              "20250315T000000\n"),
        Event("long", "long",
              "DTSTART;VALUE=DATE:20250226\nDTEND;VALUE=DATE:20250303\nRRULE:FREQ=WEEKLY;COUNT=6\n"),
        Event("monthly", "monthly", "DTSTART;VALUE=DATE:20240131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\n"),
    };
}
} // namespace

TEST(StoreQuery, OverriddenOccurrenceIsShownOnceWhicheverArrivesFirst)
{
    const std::string master = FiveDaysFromMarch3();
    const std::string moved = MarchFifthMovedToAfternoon();
    for (const char* zoneName : c_Zones)
    {
        for (int order = 0; order < 4; order++)
        {
            ScopedTimeZone zone(zoneName);
            StoreFixture f;
            if (order == 0)
            {
                f.Add(master, {f.m_A});
                f.Add(moved, {f.m_A});
            }
            else if (order == 1)
            {
                f.Add(moved, {f.m_A});
                f.Add(master, {f.m_A});
            }
            else if (order == 2)
            {
                // The exception reaches the store a flush before its master.
                f.Add(moved, {f.m_A});
                f.Flush();
                f.Add(master, {f.m_A});
            }
            else
            {
                // ... or after it, when the master's occurrences of the month
                // have been looked up already.
                f.Add(master, {f.m_A});
                f.Flush();
                EXPECT_EQ(WalkMarch(f)["master"], Days({3, 4, 5, 6, 7})) << zoneName;
                f.Add(moved, {f.m_A});
            }
            f.Flush();
            std::map<std::string, std::vector<int>> days = WalkMarch(f);
            EXPECT_EQ(days["master"], Days({3, 4, 6, 7})) << zoneName << " order " << order;
            EXPECT_EQ(days["moved"], Days({5})) << zoneName << " order " << order;
            // A newer master from the calendar still leaves the occurrence out.
            f.Add(master.substr(0, master.size() - 11) + "LAST-MODIFIED:20300101T000000Z\nEND:VEVENT\n",
                  {f.m_A});
            f.Flush();
            EXPECT_EQ(WalkMarch(f)["master"], Days({3, 4, 6, 7})) << zoneName << " order " << order;
        }
    }
}

// An exception that carries its master's rule loses it when linked, and
// shows on its own day only.
TEST(StoreQuery, ExceptionCarryingARuleShowsOnItsOwnDayOnly)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("m", "master",
                "DTSTART;TZID=Europe/Berlin:20250303T090000\n"
                "DTEND;TZID=Europe/Berlin:20250303T100000\nRRULE:FREQ=DAILY;COUNT=5\n"),
          {f.m_A});
    f.Add(Event("m", "moved",
                "RECURRENCE-ID;TZID=Europe/Berlin:20250305T090000\n"
                "DTSTART;TZID=Europe/Berlin:20250305T150000\n"
                "DTEND;TZID=Europe/Berlin:20250305T160000\nRRULE:FREQ=DAILY;COUNT=5\n"),
          {f.m_A});
    f.Flush();
    std::map<std::string, std::vector<int>> days = WalkMarch(f);
    EXPECT_EQ(days["master"], Days({3, 4, 6, 7}));
    EXPECT_EQ(days["moved"], Days({5}));
}

TEST(StoreQuery, RepeatedQueriesOfARangeGiveTheSameAnswer)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("d", "d", "DTSTART:20200101T080000\nDTEND:20200101T090000\nRRULE:FREQ=DAILY\n"), {f.m_A});
    f.Flush();
    for (int pass = 0; pass < 2; pass++)
    {
        EXPECT_EQ(WalkMarch(f)["d"].size(), 31u);
        EXPECT_EQ(f.Day(2023, 7, 14), std::vector<std::string>({"d"}));
        EXPECT_EQ(f.Day(2019, 12, 31), std::vector<std::string>());
    }
    CComponentArray result;
    f.m_Store.GetComponent(result, wxDateTime(14, wxDateTime::Jul, 2023, 12), 2, nullptr);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->m_OccurrenceStart, wxDateTime(14, wxDateTime::Jul, 2023, 8));
    EXPECT_EQ(result[0]->m_Duration, 3600000);
}

TEST(StoreQuery, ResultsSortByTimeOfDayForRecurringItems)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("a", "ten", "DTSTART:20250310T100000\n"), {f.m_A});
    f.Add(Event("b", "nine weekly", "DTSTART:20200106T090000\nRRULE:FREQ=WEEKLY\n"), {f.m_A});
    f.Add(Event("c", "Beta", "DTSTART:20250310T110000\n"), {f.m_A});
    f.Add(Event("d", "alpha", "DTSTART:20250310T110000\n"), {f.m_A});
    f.Flush();
    EXPECT_EQ(f.Day(2025, 3, 10), std::vector<std::string>({"nine weekly", "ten", "alpha", "Beta"}));
}

// Items at the same time are ordered by their whole text ignoring case, as
// code points: texts that share their beginning, end early, or begin with
// characters beyond the first 65,536. Ties are told apart by the first two
// characters first: texts that begin with characters beyond 16 bits, whose
// second characters run the other way, still come in the order of their
// whole texts.
TEST(StoreQuery, ItemsAtTheSameTimeAreOrderedByTheirWholeText)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> summaries;
        std::vector<const char*> ordered;
    };
    const Case cases[] = {
        {"shared beginnings, early ends, letters past ASCII",
         {"Meeting b", "zeta", "meeting A", "Mee", "\xF0\x9F\x98\x80 party", "\xC3\x84pfel", "Me", "\xEF\xBD\x9A",
          "a", "Meeting"},
         {"a", "Me", "Mee", "Meeting", "meeting A", "Meeting b", "zeta", "\xC3\x84pfel", "\xEF\xBD\x9A",
          "\xF0\x9F\x98\x80 party"}},
        {"first characters beyond 16 bits",
         {"\xF0\x9F\x98\x81" "a", "\xF0\x9F\x98\x80" "b", "\xF0\x90\x80\x80" "z", "\xEF\xBF\xBD" "x",
          "\xF0\x9F\x98\x80" "a"},
         {"\xEF\xBF\xBD" "x", "\xF0\x90\x80\x80" "z", "\xF0\x9F\x98\x80" "a", "\xF0\x9F\x98\x80" "b",
          "\xF0\x9F\x98\x81" "a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone("Europe/Berlin");
        StoreFixture f;
        int uid = 0;
        for (const char* summary : c.summaries)
        {
            f.Add(Event(std::to_string(++uid), summary, "DTSTART:20250310T100000\n"), {f.m_A});
            f.Add(Event(std::to_string(++uid), summary, "DTSTART:20250303T100000\nRRULE:FREQ=WEEKLY\n"),
                  {f.m_A});
        }
        f.Flush();
        std::vector<std::string> expected;
        for (const char* summary : c.ordered)
            expected.insert(expected.end(), 2, summary);
        EXPECT_EQ(f.Day(2025, 3, 10), expected);
    }
}

// Items the sort finds equal (the same time of day, the same text ignoring
// case) come in the order they were filed, whether the store files them
// under one day or, like a series that goes on for years, under every day.
TEST(StoreQuery, ItemsTheSortFindsEqualKeepTheOrderTheyWereFiledIn)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    const std::string once = "DTSTART:20250310T100000\n";
    const std::string daily = "DTSTART:20200101T100000\nRRULE:FREQ=DAILY\n";
    f.Add(Event("1", "tie", once), {f.m_A});
    f.Add(Event("2", "TIE", daily), {f.m_A});
    f.Add(Event("3", "Tie", once), {f.m_A});
    f.Flush();
    f.Add(Event("4", "tIe", daily), {f.m_A});
    f.Add(Event("5", "tiE", once), {f.m_A});
    f.Add(Event("6", "TIe", daily), {f.m_A});
    f.Flush();
    EXPECT_EQ(f.Day(2025, 3, 10), std::vector<std::string>({"tie", "TIE", "Tie", "tIe", "tiE", "TIe"}));
    // A changed item is filed again, after the others.
    f.Add(Event("2", "TIE", daily + c_Stamp), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
    f.Add(Event("3", "Tie", once + c_Stamp), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
    f.Flush();
    EXPECT_EQ(f.Day(2025, 3, 10), std::vector<std::string>({"tie", "tIe", "tiE", "TIe", "TIE", "Tie"}));
}

TEST(StoreQuery, WindowFiltersByCalendarAndCategory)
{
    StoreFixture f;
    RecordingCalendar work(L"Work");
    work.m_VisualCategory = "Office";
    f.Add(Event("w", "work", "DTSTART:20250310T100000\nCATEGORIES:Home\n"), {&work});
    f.Add(Event("n", "none", "DTSTART:20250310T100000\n"), {});
    f.Add(Event("h", "hidden", "DTSTART:20250310T100000\nCATEGORIES:<Hidden>\n"), {f.m_A});
    f.Add(Event("a", "plain", "DTSTART:20250310T100000\nCATEGORIES:Home\n"), {f.m_A});
    f.Flush();

    EXPECT_EQ(f.Day(2025, 3, 10).size(), 4u);
    ComponentFilter calendars;
    calendars.m_IncludedCalendars.Add("work");
    EXPECT_EQ(f.Day(2025, 3, 10, 2, &calendars), std::vector<std::string>({"work"}));
    calendars.m_IncludedCalendars.Add("[None]");
    EXPECT_EQ(f.Day(2025, 3, 10, 2, &calendars), std::vector<std::string>({"none", "work"}));

    ComponentFilter categories;
    categories.m_IncludedCategories.Add("Home");
    categories.m_ExcludedCategories.Add("Office");
    EXPECT_EQ(f.Day(2025, 3, 10, 2, &categories), std::vector<std::string>({"plain"}));
    ComponentFilter nothing;
    EXPECT_EQ(f.Day(2025, 3, 10, 2, &nothing).size(), 3u);
}

// A filter that names no calendar leaves out only an item whose calendars
// are all gone; one without any calendar stays.
TEST(StoreQuery, FilterWithoutCalendarListsLeavesOutItemsOfGoneCalendarsOnly)
{
    icalcomponent* event =
        icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:g\r\nDTSTART:20250310T090000Z\r\nEND:VEVENT\r\n");
    RecordingCalendar work(L"Work");
    const ComponentFilter nothing;
    const struct
    {
        CHandlerArray calendars;
        bool shown;
    } cases[] = {
        {{}, true},      {{nullptr}, false}, {{nullptr, nullptr}, false}, {{nullptr, &work}, true},
        {{&work}, true},
    };
    for (const auto& entry : cases)
    {
        CalendarComponent record(event, entry.calendars, 0);
        EXPECT_EQ(CCalendarManager::CheckFilter(&nothing, &record), entry.shown) << entry.calendars.size();
    }
    icalcomponent_free(event);
}

// Whether an item is hidden by its categories is kept with its times: a
// newer copy that adds or drops the mark, in any of its CATEGORIES lines,
// shows or hides the item at the next query.
TEST(StoreQuery, HiddenMarkFollowsTheCopyThatReplacedTheItem)
{
    StoreFixture f;
    const ComponentFilter nothing;
    const std::string day = "DTSTART:20250310T100000\n";
    const struct
    {
        const char* stamp;
        const char* categories;
        bool shown;
    } copies[] = {
        {"20240101T000000Z", "CATEGORIES:Home\n", true},
        {"20240102T000000Z", "CATEGORIES:Home\nCATEGORIES:<Hidden>\n", false},
        {"20240103T000000Z", "CATEGORIES:Home\n", true},
        {"20240104T000000Z", "CATEGORIES:<Hidden>\n", false},
        {"20240105T000000Z", "", true},
    };
    for (const auto& copy : copies)
    {
        SCOPED_TRACE(copy.stamp);
        f.Add(Event("x", "x", day + "LAST-MODIFIED:" + copy.stamp + "\n" + copy.categories), {f.m_A});
        f.Flush();
        EXPECT_EQ(f.Day(2025, 3, 10, 2, &nothing).size(), copy.shown ? 1u : 0u);
        EXPECT_EQ(f.Day(2025, 3, 10, 2).size(), 1u) << "a query without filter shows hidden items";
    }
}

TEST(StoreQuery, TaskListHasEveryTaskAndCalendarShowsTasksOnlyWhenAsked)
{
    StoreFixture f;
    f.Add("BEGIN:VTODO\nUID:t1\nSUMMARY:due\nDUE:20250310T100000\nEND:VTODO\n", {f.m_A});
    f.Add(
        "BEGIN:VTODO\nUID:t2\nSUMMARY:shown\nDUE:20250310T120000\nX-VANTORELLE-SHOWINCALENDAR:1\nEND:VTODO\n",
        {f.m_A});
    f.Add("BEGIN:VTODO\nUID:t3\nSUMMARY:undated\nEND:VTODO\n", {f.m_A});
    f.Flush();
    CComponentArray all;
    EXPECT_TRUE(f.m_Store.GetComponent(all, wxInvalidDateTime, 1, nullptr));
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(f.Day(2025, 3, 10, 6), std::vector<std::string>({"shown"}));
    f.m_Config.m_ShowTasksInCalendar.Set("", "", true);
    EXPECT_EQ(f.Day(2025, 3, 10, 6), std::vector<std::string>({"due", "shown"}));
}

// Rules whose occurrences need the parts of RFC 5545 that libical's iterator
// leaves out (BYSETPOS of daily and weekly rules, negative BYMONTHDAY of a
// daily rule, month days of a yearly rule without BYMONTH): the month view
// shows the occurrences the RFC defines.
TEST(StoreQuery, MonthViewFollowsTheRfcWhereTheLibraryIteratorDoesNot)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("lastDay", "lastDay", "DTSTART:20250101T090000\nRRULE:FREQ=DAILY;BYMONTHDAY=-1\n"), {f.m_A});
    f.Add(Event("lastWorkday", "lastWorkday",
                "DTSTART:20250106T090000\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\n"),
          {f.m_A});
    f.Add(Event("tenth", "tenth", "DTSTART;VALUE=DATE:20250110\nRRULE:FREQ=YEARLY;BYMONTHDAY=10\n"), {f.m_A});
    f.Flush();

    std::map<std::string, std::vector<int>> days = WalkMarch(f);
    EXPECT_EQ(days["lastDay"], Days({31}));
    EXPECT_EQ(days["lastWorkday"], Days({7, 14, 21, 28}));
    EXPECT_EQ(days["tenth"], Days({10}));
}

// The day query passes over events by the range they were filed with: every
// kind of series end (UNTIL as date, floating, UTC and zoned time, a count,
// extra dates) and items that run past midnight must still be listed exactly
// on the days the day test gives for them, also after one calendar's items
// are dropped, in zones on either side of UTC.
TEST(StoreQuery, DayQueriesAgreeWithTheDayTestOfEveryStoredEvent)
{
    // Beirut skips the hour after midnight on 30 March 2025, Santiago
    // repeats the hour before it on 6 April.
    const char* const zones[] = {"Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Beirut",
                                 "America/Santiago"};
    for (const char* zoneName : zones)
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        StoreFixture f;
        const std::vector<std::pair<std::string, std::string>> items = {
            {"untilDate", "DTSTART;VALUE=DATE:20250301\nRRULE:FREQ=DAILY;UNTIL=20250315\n"},
            {"untilFloating", "DTSTART:20250301T230000\nDTEND:20250302T013000\n"
                              "RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=20250320T230000\n"},
            {"untilUtc", "DTSTART:20250227T233000Z\nDTEND:20250228T020000Z\n"
                         "RRULE:FREQ=WEEKLY;UNTIL=20250320T233000Z\n"},
            {"untilZoned", "DTSTART;TZID=Asia/Tokyo:20250302T080000\nDTEND;TZID=Asia/Tokyo:20250303T090000\n"
                           "RRULE:FREQ=DAILY;INTERVAL=3;UNTIL=20250325T000000Z\n"},
            {"untilLong", "DTSTART;VALUE=DATE:20250225\nDTEND;VALUE=DATE:20250302\n"
                          "RRULE:FREQ=WEEKLY;UNTIL=20250318\n"},
            {"counted", "DTSTART:20250228T220000\nDTEND:20250301T010000\nRRULE:FREQ=DAILY;COUNT=9\n"},
            // Counted series whose last occurrence spans days, skips a
            // month, or ended a year before on the same days of the year.
            {"countedLong", "DTSTART;VALUE=DATE:20250226\nDTEND;VALUE=DATE:20250303\n"
                            "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=3\n"},
            {"countedMonthly",
             "DTSTART:20241231T230000\nDTEND:20250101T003000\nRRULE:FREQ=MONTHLY;COUNT=3\n"},
            {"countedYearAgo", "DTSTART:20240310T120000\nRRULE:FREQ=DAILY;COUNT=3\n"},
            {"countedExcludedLast", "DTSTART:20250305T180000\nDTEND:20250305T190000\n"
                                    "RRULE:FREQ=DAILY;INTERVAL=4;COUNT=4\nEXDATE:20250317T180000\n"},
            {"extraDate", "DTSTART:20250301T100000\nDTEND:20250301T110000\nRRULE:FREQ=DAILY;UNTIL=20250303\n"
                          "RDATE:20250327T100000\n"},
            {"open", "DTSTART;TZID=America/New_York:20250305T210000\nRRULE:FREQ=WEEKLY;BYDAY=WE,SA\n"},
            {"once", "DTSTART;TZID=Australia/Sydney:20250331T070000\n"
                     "DTEND;TZID=Australia/Sydney:20250331T090000\n"},
            {"onceUtc", "DTSTART:20250315T230000Z\nDTEND:20250316T003000Z\n"},
            {"zeroAtMidnight", "DTSTART:20250312T000000\nDTEND:20250312T000000\n"},
            {"aroundMidnights",
             "DTSTART:20250329T233000\nDTEND:20250330T003000\nRRULE:FREQ=DAILY;COUNT=10\n"},
            {"utcNearMidnight",
             "DTSTART:20250329T210000Z\nDTEND:20250329T220000Z\nRRULE:FREQ=DAILY;COUNT=10\n"},
            // Several occurrences on one day.
            {"twiceDaily", "DTSTART:20250325T090000\nDTEND:20250325T093000\nRRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=20\n"},
            {"everyFiveHours", "DTSTART;TZID=America/New_York:20250308T200000\n"
                               "DTEND;TZID=America/New_York:20250308T230000\nRRULE:FREQ=HOURLY;INTERVAL=5;COUNT=30\n"},
            {"ruleAndDates", "DTSTART;VALUE=DATE:20250302\nDTEND;VALUE=DATE:20250304\nRRULE:FREQ=WEEKLY;COUNT=4\n"
                             "RDATE;VALUE=DATE:20250303,20250317\n"},
        };
        for (const auto& item : items)
            f.Add(Event(item.first, item.first, item.second), {f.m_A});
        f.Add(Event("otherCalendar", "otherCalendar", "DTSTART:20250310T120000\nRRULE:FREQ=DAILY;COUNT=30\n"),
              {f.m_B});
        f.Flush();

        auto compare = [&f](const char* stage)
        {
            SCOPED_TRACE(stage);
            for (wxDateTime day(20, wxDateTime::Feb, 2025, 12);
                 day < wxDateTime(8, wxDateTime::Apr, 2025, 12); day += wxDateSpan::Day())
            {
                wxDateTime dayStart = day;
                dayStart.ResetTime();
                wxDateTime dayEnd = dayStart + wxDateSpan::Day();
                dayEnd.ResetTime();
                std::vector<std::string> expected;
                for (CComponentMap::iterator it = f.m_Store.m_Components.begin();
                     it != f.m_Store.m_Components.end(); ++it)
                {
                    if (CCalendarManager::CheckComponent(dayStart, dayEnd, it->second))
                        expected.push_back(icalcomponent_get_summary(it->second->m_Component));
                }
                std::vector<std::string> listed =
                    f.Day(day.GetYear(), day.GetMonth() + 1, day.GetDay(), CCalendarManager::QUERY_EVENTS);
                std::sort(expected.begin(), expected.end());
                std::sort(listed.begin(), listed.end());
                EXPECT_EQ(listed, expected) << day.FormatISODate();

                // Every occurrence: those the series' own expansion gives
                // for the day, the one-off items whole.
                std::vector<std::string> occurrences;
                for (CComponentMap::iterator it = f.m_Store.m_Components.begin();
                     it != f.m_Store.m_Components.end(); ++it)
                {
                    CalendarComponent* item = it->second;
                    const std::string summary = icalcomponent_get_summary(item->m_Component);
                    icalrecurrencetype rule;
                    if (!CCalendarManager::GetOwnRule(item->m_Component, rule))
                    {
                        if (CCalendarManager::CheckComponent(dayStart, dayEnd, item))
                            occurrences.push_back(summary + "@" + item->m_OccurrenceStart.FormatISOCombined().ToStdString());
                        continue;
                    }
                    wxDateTime start, end;
                    bool allDay = false;
                    CTimeConverter::GetStartAndEndTimes(item, start, end, allDay, false);
                    std::vector<wxDateTime> starts;
                    CCalendarManager::CalculateOccurrences(item->m_Component, rule, start, dayStart, dayEnd, starts);
                    for (const wxDateTime& at : starts)
                        occurrences.push_back(summary + "@" + at.FormatISOCombined().ToStdString());
                }
                CDayOccurrenceArray found;
                f.m_Store.GetOccurrences(found, day, CCalendarManager::QUERY_EVENTS, nullptr);
                std::vector<std::string> answered;
                for (const DayOccurrence& occurrence : found)
                    answered.push_back(std::string(icalcomponent_get_summary(occurrence.m_Item->m_Component)) + "@" +
                                       occurrence.m_Start.FormatISOCombined().ToStdString());
                std::sort(occurrences.begin(), occurrences.end());
                std::sort(answered.begin(), answered.end());
                EXPECT_EQ(answered, occurrences) << day.FormatISODate();
            }
        };
        compare("all calendars");
        f.m_Store.Clear(f.m_B->m_Name, false);
        compare("after one calendar was cleared");
    }
}

// What a store keeps between queries (each series' occurrences around the
// last asked day, where the last query found its place in them, the end of
// a series that is over) must not change any answer: days asked forwards,
// backwards and in jumps over years give what a store asked nothing before
// gives for each of them.
TEST(StoreQuery, AnswersDoNotDependOnTheOrderDaysAreAskedIn)
{
    ScopedTimeZone zone("Europe/Berlin");
    const std::vector<std::pair<std::string, std::string>> items = {
        {"daily", "DTSTART:20250301T090000\nDTEND:20250301T100000\nRRULE:FREQ=DAILY\n"},
        {"countedEndsInMarch", "DTSTART:20250225T200000\nDTEND:20250225T230000\nRRULE:FREQ=DAILY;COUNT=20\n"},
        {"countedEndedBefore",
         "DTSTART:20240101T080000\nDTEND:20240101T090000\nRRULE:FREQ=WEEKLY;COUNT=10\n"},
        {"countedAcrossYears",
         "DTSTART;VALUE=DATE:20241215\nDTEND;VALUE=DATE:20241217\nRRULE:FREQ=WEEKLY;COUNT=30\n"},
        {"monthlyZoned", "DTSTART;TZID=America/New_York:20250131T230000\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\n"},
        {"twiceWeekly", "DTSTART:20250303T120000\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20250331T000000Z\n"},
        {"everyThirdMidnight",
         "DTSTART:20250101T000000\nDTEND:20250101T000000\nRRULE:FREQ=DAILY;INTERVAL=3\n"},
    };
    auto fill = [&items](StoreFixture& f)
    {
        for (const auto& item : items)
            f.Add(Event(item.first, item.first, item.second), {f.m_A});
        f.Flush();
    };

    std::vector<wxDateTime> days;
    for (wxDateTime day(15, wxDateTime::Feb, 2025, 12); day < wxDateTime(15, wxDateTime::Apr, 2025, 12);
         day += wxDateSpan::Day())
        days.push_back(day);
    for (const wxDateTime& day :
         {wxDateTime(3, wxDateTime::Jan, 2024, 12), wxDateTime(4, wxDateTime::Mar, 2024, 12),
          wxDateTime(14, wxDateTime::May, 2025, 12), wxDateTime(31, wxDateTime::Jul, 2025, 12),
          wxDateTime(30, wxDateTime::Jun, 2026, 12), wxDateTime(1, wxDateTime::Mar, 2030, 12)})
        days.push_back(day);

    std::map<std::string, std::vector<std::string>> expected;
    for (const wxDateTime& day : days)
    {
        StoreFixture fresh;
        fill(fresh);
        expected[day.FormatISODate().ToStdString()] =
            fresh.Day(day.GetYear(), day.GetMonth() + 1, day.GetDay(), CCalendarManager::QUERY_EVENTS);
    }
    // The days were chosen so that the kinds of answer occur: last
    // occurrences of counted series, one at midnight, a zoned one.
    EXPECT_EQ(expected["2025-03-16"],
              std::vector<std::string>({"countedAcrossYears", "daily", "countedEndsInMarch"}));
    EXPECT_EQ(expected["2025-03-17"],
              std::vector<std::string>({"countedAcrossYears", "everyThirdMidnight", "daily", "twiceWeekly"}));
    EXPECT_EQ(expected["2024-03-04"], std::vector<std::string>({"countedEndedBefore"}));
    EXPECT_EQ(expected["2025-03-01"],
              std::vector<std::string>({"monthlyZoned", "daily", "countedEndsInMarch"}));

    std::vector<wxDateTime> backwards(days.rbegin(), days.rend());
    std::vector<wxDateTime> jumping = days;
    std::mt19937 random(7);
    std::shuffle(jumping.begin(), jumping.end(), random);
    const std::pair<const char*, const std::vector<wxDateTime>*> orders[] = {
        {"forwards", &days}, {"backwards", &backwards}, {"jumping", &jumping}};
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.first);
        StoreFixture f;
        fill(f);
        for (int pass = 0; pass < 2; pass++)
        {
            for (const wxDateTime& day : *order.second)
            {
                EXPECT_EQ(
                    f.Day(day.GetYear(), day.GetMonth() + 1, day.GetDay(), CCalendarManager::QUERY_EVENTS),
                    expected[day.FormatISODate().ToStdString()])
                    << day.FormatISODate() << " pass " << pass;
            }
        }
    }
}

TEST(StoreQuery, SeriesOfDatesAloneOrOfSeveralRulesShowOnEveryOccurrence)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("dates", "dates",
                "DTSTART:20250303T090000\nDTEND:20250303T100000\nRDATE:20250311T090000,20250325T140000\n"),
          {f.m_A});
    f.Add(Event("dateDays", "dateDays",
                "DTSTART;VALUE=DATE:20250305\nRDATE;VALUE=DATE:20250306,20250320\nEXDATE;VALUE=DATE:20250306\n"),
          {f.m_A});
    f.Add(Event("two", "two",
                "DTSTART:20250303T080000\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\nRRULE:FREQ=MONTHLY;BYMONTHDAY=20\n"),
          {f.m_A});
    f.Flush();

    std::map<std::string, std::vector<int>> days = WalkMarch(f);
    EXPECT_EQ(days["dates"], Days({3, 11, 25}));
    EXPECT_EQ(days["dateDays"], Days({5, 20}));
    EXPECT_EQ(days["two"], Days({3, 10, 17, 20}));
    // Each day names its own occurrence.
    f.Day(2025, 3, 25);
    EXPECT_EQ(f.Stored("dates")->m_OccurrenceStart, wxDateTime(25, wxDateTime::Mar, 2025, 14, 0));
    // A series of dates is a series everywhere: it has an end of its own and
    // is not moved by a day as a single event is.
    EXPECT_EQ(CCalendarManager::CalculateEndTime(f.Stored("dates")->m_Component, nullptr),
              wxDateTime(25, wxDateTime::Mar, 2025, 15, 0));
    EXPECT_FALSE(CCalendarManager::IsMovable(f.Stored("dates")->m_Component));
    EXPECT_TRUE(CCalendarManager::HasRecurrence(f.Stored("dateDays")->m_Component));
}

// A series whose occurrences run out within the range a day query expands
// keeps the end of its last occurrence from that expansion instead of
// walking to it again: it must be the end worked out from the item alone,
// whatever ended the series (UNTIL as a date, a floating, UTC or zoned time,
// an EXDATE on the last occurrence, an RDATE after the rule, a second rule)
// and across the daylight-saving changes in the viewed weeks.
TEST(StoreQuery, TheEndASeriesShowsInAViewIsTheEndWorkedOutFromTheItem)
{
    struct Case
    {
        const char* m_Uid;
        const char* m_Body;
        bool m_EndsInView; // runs out before the end of April
    };
    const Case cases[] = {
        {"allDayUntilDate", "DTSTART;VALUE=DATE:20250303\nDTEND;VALUE=DATE:20250305\nRRULE:FREQ=WEEKLY;UNTIL=20250324\n",
         true},
        {"floatingUntil", "DTSTART:20250301T230000\nDTEND:20250302T013000\n"
                          "RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=20250320T230000\n",
         true},
        {"berlinOverItsChange", "DTSTART;TZID=Europe/Berlin:20250320T093000\nDTEND;TZID=Europe/Berlin:20250320T103000\n"
                                "RRULE:FREQ=DAILY;UNTIL=20250402T073000Z\n",
         true},
        {"newYorkOverItsChange", "DTSTART;TZID=America/New_York:20250301T223000\n"
                                 "DTEND;TZID=America/New_York:20250302T003000\n"
                                 "RRULE:FREQ=WEEKLY;BYDAY=SA,TU;UNTIL=20250315T023000Z\n",
         true},
        {"lastFridayFromJanuary", "DTSTART;TZID=America/New_York:20250131T170000\nDURATION:PT2H\n"
                                  "RRULE:FREQ=MONTHLY;BYDAY=-1FR;UNTIL=20250420T000000Z\n",
         true},
        {"lastExcluded", "DTSTART:20250305T180000\nDTEND:20250305T190000\n"
                         "RRULE:FREQ=DAILY;INTERVAL=4;UNTIL=20250317T180000\nEXDATE:20250317T180000\n",
         true},
        {"dateAfterTheRule", "DTSTART:20250301T100000\nDTEND:20250301T110000\nRRULE:FREQ=DAILY;UNTIL=20250303\n"
                             "RDATE:20250327T100000\n",
         true},
        {"twoRules", "DTSTART:20250303T080000\nDTEND:20250303T083000\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\n"
                     "RRULE:FREQ=MONTHLY;BYMONTHDAY=20;UNTIL=20250421T000000Z\n",
         true},
        {"datesAlone", "DTSTART:20250303T090000\nDTEND:20250303T100000\nRDATE:20250311T090000,20250325T140000\n",
         true},
        {"endsInJune", "DTSTART:20250302T070000\nRRULE:FREQ=DAILY;UNTIL=20250610T070000\n", false},
        {"open", "DTSTART;VALUE=DATE:20250304\nRRULE:FREQ=WEEKLY\n", false},
    };
    WalkMarchInEachZone(cases,
                        [&](StoreFixture& f, const std::map<std::string, std::vector<int>>&)
                        {
                            for (const Case& item : cases)
                            {
                                SCOPED_TRACE(item.m_Uid);
                                CalendarComponent* stored = f.Stored(item.m_Uid);
                                ASSERT_NE(stored, nullptr);
                                const CalendarComponentTimes& times = CCalendarManager::GetTimes(stored);
                                EXPECT_EQ(times.m_FinalEndKnown, item.m_EndsInView);
                                const wxDateTime end = CCalendarManager::CalculateEndTime(
                                    stored->m_Component, CTimeConverter::FindTimeZone(stored));
                                if (times.m_FinalEndKnown)
                                {
                                    EXPECT_EQ(times.m_FinalEnd, end)
                                        << times.m_FinalEnd.FormatISOCombined() << " for "
                                        << (end.IsValid() ? end.FormatISOCombined() : "never");
                                }
                            }
                        });
}

TEST(StoreQuery, ADayWithTwoOccurrencesOfASeriesNamesItOnceWithTheFirstAndListsBoth)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("twice", "twice",
                "DTSTART:20250303T090000\nDTEND:20250303T093000\nRRULE:FREQ=DAILY;BYHOUR=9,18;COUNT=10\n"),
          {f.m_A});
    // Every twelve hours from 20:00 for six hours: on the 4th, the
    // occurrence from the evening before still runs when the next begins.
    f.Add(Event("overnight", "overnight",
                "DTSTART:20250303T200000\nDTEND:20250304T020000\nRRULE:FREQ=HOURLY;INTERVAL=12;COUNT=6\n"),
          {f.m_A});
    f.Flush();
    // Every occurrence of the day: the series in the order of the day query
    // (recurring items by their time of day), each later occurrence placed
    // by its start after its own series' first.
    const struct
    {
        const char* uid;
        int day;
        wxDateTime first;
        std::vector<std::string> all;
    } cases[] = {
        {"twice", 3, wxDateTime(3, wxDateTime::Mar, 2025, 9, 0),
         {"twice 03 09:00+30", "twice 03 18:00+30", "overnight 03 20:00+360"}},
        {"twice", 5, wxDateTime(5, wxDateTime::Mar, 2025, 9, 0),
         {"twice 05 09:00+30", "overnight 04 20:00+360", "overnight 05 08:00+360", "twice 05 18:00+30",
          "overnight 05 20:00+360"}},
        {"overnight", 4, wxDateTime(3, wxDateTime::Mar, 2025, 20, 0),
         {"twice 04 09:00+30", "overnight 03 20:00+360", "overnight 04 08:00+360", "twice 04 18:00+30",
          "overnight 04 20:00+360"}},
        {"overnight", 5, wxDateTime(4, wxDateTime::Mar, 2025, 20, 0),
         {"twice 05 09:00+30", "overnight 04 20:00+360", "overnight 05 08:00+360", "twice 05 18:00+30",
          "overnight 05 20:00+360"}},
    };
    // Asked forwards, then backwards, as views step through days.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto& c = cases[pass == 0 ? i : 3 - i];
            SCOPED_TRACE(std::string(c.uid) + " on day " + std::to_string(c.day));
            const std::vector<std::string> listed = f.Day(2025, 3, c.day);
            EXPECT_EQ(std::count(listed.begin(), listed.end(), c.uid), 1);
            EXPECT_EQ(f.Stored(c.uid)->m_OccurrenceStart, c.first);
            CDayOccurrenceArray occurrences;
            f.m_Store.GetOccurrences(occurrences, wxDateTime(static_cast<wxDateTime::wxDateTime_t>(c.day),
                                                             wxDateTime::Mar, 2025, 12),
                                     CCalendarManager::QUERY_EVENTS, nullptr);
            std::vector<std::string> all;
            for (const DayOccurrence& occurrence : occurrences)
                all.push_back(std::string(icalcomponent_get_summary(occurrence.m_Item->m_Component)) + " " +
                              occurrence.m_Start.Format("%d %H:%M").ToStdString() + "+" +
                              std::to_string(occurrence.m_Duration / 60000));
            EXPECT_EQ(all, c.all);
        }
    }
}

TEST(StoreQuery, ARuleThatCannotBeExpandedIsLoggedOnce)
{
    ScopedTimeZone zone("Europe/Berlin");
    CapturedLog log;
    StoreFixture f;
    f.Add(Event("never", "never", "DTSTART:20250302T090000\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\n"),
          {f.m_A});
    f.Flush();
    WalkMarch(f);
    WalkMarch(f);
    const std::string all(log.All().utf8_str());
    const std::string line = "ERROR: Invalid recurrence in component never";
    const size_t first = all.find(line);
    EXPECT_NE(first, std::string::npos) << all;
    EXPECT_EQ(all.find(line, first + 1), std::string::npos) << all;
}

// A counted series whose last occurrence the store knows is not walked from
// its first occurrence for a view months later: it must still end with its
// count (an excluded last occurrence does not let the next one in), in each
// zone, whatever other rules or dates the item has.
TEST(StoreQuery, CountedSeriesViewedMonthsLaterEndWithTheirCount)
{
    struct Case
    {
        const char* m_Uid;
        const char* m_Body;
        std::vector<int> m_March;
    };
    const Case cases[] = {
        {"daily", "DTSTART:20250110T090000\nDTEND:20250110T100000\nRRULE:FREQ=DAILY;COUNT=60\n",
         Days({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"weeklyTwoDays",
         "DTSTART:20241203T190000\nDTEND:20241203T200000\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=30\n",
         Days({4, 6, 11, 13})},
        {"excludedLast", "DTSTART:20250101T120000\nDTEND:20250101T130000\nRRULE:FREQ=DAILY;INTERVAL=3;COUNT=25\n"
                         "EXDATE:20250314T120000\n",
         Days({2, 5, 8, 11})},
        {"allDayMonthly", "DTSTART;VALUE=DATE:20240131\nDTEND;VALUE=DATE:20240201\n"
                          "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=15\n",
         Days({31})},
        {"zonedOverItsChange", "DTSTART;TZID=America/New_York:20241204T070000\n"
                               "DTEND;TZID=America/New_York:20241204T080000\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=WE,SA;COUNT=29\n",
         Days({1, 5, 8, 12})},
        {"twoRules", "DTSTART:20241202T080000\nDTEND:20241202T083000\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=16\n"
                     "RRULE:FREQ=MONTHLY;BYMONTHDAY=20;COUNT=5\n",
         Days({3, 10, 17, 20})},
        {"dateAfterTheCount", "DTSTART:20250105T100000\nDTEND:20250105T110000\nRRULE:FREQ=DAILY;COUNT=65\n"
                              "RDATE:20250327T100000\n",
         Days({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 27})},
    };
    WalkMarchInEachZone(cases,
                        [&](StoreFixture&, const std::map<std::string, std::vector<int>>& days)
                        {
                            for (const Case& item : cases)
                            {
                                const auto found = days.find(item.m_Uid);
                                EXPECT_EQ(found != days.end() ? found->second : std::vector<int>(), item.m_March)
                                    << item.m_Uid;
                            }
                        });
}

// Series that arrive after a window told the first day it shows are
// expanded for the days from there as they come in, and the month answers
// as it does without: whether the view starts at, before or long before
// the month, and with an exception that arrives before or after its master.
// One-off items of the expected days arrive with the texts that order
// items of one time; the day lists them as it does without.
TEST(StoreQuery, OneOffItemsOfExpectedDaysHaveTheTextsForTiesRead)
{
    const std::string at10 = "DTSTART:20250310T090000\nDTEND:20250310T100000\n";
    const std::string items[] = {
        Event("b", "Meeting b", at10),
        Event("c", "meeting C", at10),
        Event("a", "Meeting a", at10),
        Event("september", "Meeting s", "DTSTART:20250910T090000\nDTEND:20250910T100000\n"),
    };
    for (const bool told : {false, true})
    {
        SCOPED_TRACE(told ? "days told" : "nothing told");
        StoreFixture f;
        if (told)
            f.m_Store.ExpectDays(wxDateTime(24, wxDateTime::Feb, 2025, 12));
        for (const std::string& item : items)
            f.Add(item, {f.m_A});
        f.Flush();
        for (const char* uid : {"a", "b", "c"})
            EXPECT_EQ(f.m_Store.m_Components.find(uid)->second->m_Times.m_HasSortText, told) << uid;
        EXPECT_FALSE(f.m_Store.m_Components.find("september")->second->m_Times.m_HasSortText);
        EXPECT_EQ(f.Day(2025, 3, 10, 6), (std::vector<std::string>{"Meeting a", "Meeting b", "meeting C"}));
    }
}

TEST(StoreQuery, SeriesArrivingAfterAnExpectedFirstDayAreReadyAndAnswerTheSame)
{
    const std::string master = FiveDaysFromMarch3();
    const std::string moved = MarchFifthMovedToAfternoon();
    std::vector<std::string> others = MarchSeries();
    others.push_back(Event("later", "later", "DTSTART:20250601T090000\nRRULE:FREQ=DAILY\n"));
    struct Case
    {
        int m_Month; // of the expected first day in 2025; 0: none told
        int m_Day;
        bool m_Ready; // the month view of March: its series are expanded before any query
    };
    const Case cases[] = {{0, 0, false}, {2, 24, true}, {3, 10, false}, {1, 2, false}, {9, 1, false}};
    for (const char* zoneName : c_Zones)
    {
        ScopedTimeZone zone(zoneName);
        std::map<std::string, std::vector<int>> unexpected;
        for (const Case& c : cases)
        {
            for (bool exceptionFirst : {false, true})
            {
                SCOPED_TRACE(testing::Message() << zoneName << " " << c.m_Month << "/" << c.m_Day
                                                << (exceptionFirst ? " exception first" : ""));
                StoreFixture f;
                if (c.m_Month != 0)
                    f.m_Store.ExpectDays(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(c.m_Day),
                                                    static_cast<wxDateTime::Month>(c.m_Month - 1), 2025, 12));
                f.Add(exceptionFirst ? moved : master, {f.m_A});
                f.Add(exceptionFirst ? master : moved, {f.m_A});
                for (const std::string& other : others)
                    f.Add(other, {f.m_A});
                f.Flush();
                for (const char* uid : {"m", "weekly", "long", "monthly"})
                {
                    CalendarComponent* record = f.m_Store.m_Components.find(uid)->second;
                    if (c.m_Month == 0 || c.m_Ready)
                    {
                        EXPECT_EQ(record->m_Times.m_HasRange, c.m_Ready) << uid;
                    }
                }
                const std::map<std::string, std::vector<int>> days = WalkMarch(f);
                EXPECT_EQ(days.at("master"), Days({3, 4, 6, 7}));
                EXPECT_EQ(days.at("moved"), Days({5}));
                EXPECT_EQ(days.count("later"), 0u);
                if (c.m_Month == 0 && !exceptionFirst)
                    unexpected = days;
                else
                    EXPECT_EQ(days, unexpected);
            }
        }
        // Forgotten, it expands nothing more.
        StoreFixture f;
        f.m_Store.ExpectDays(wxDateTime(24, wxDateTime::Feb, 2025, 12));
        f.m_Store.ExpectDays(wxInvalidDateTime);
        f.Add(others[0], {f.m_A});
        f.Flush();
        EXPECT_FALSE(f.m_Store.m_Components.find("weekly")->second->m_Times.m_HasRange);
    }
}

namespace
{
// Every day of the six weeks from 24 February 2025 as the queries of each
// kind and filter find it: the summaries in order, each with its
// occurrence's start.
std::vector<std::string> SixWeeks(StoreFixture& f)
{
    ComponentFilter noB;
    noB.m_ExcludedCalendars.Add("B");
    ComponentFilter home;
    home.m_IncludedCategories.Add("Home");
    const ComponentFilter* filters[] = {nullptr, &noB, &home};
    const int kinds[] = {CCalendarManager::QUERY_EVENTS,
                         CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS};
    std::vector<std::string> seen;
    for (int n = 0; n < 42; n++)
    {
        const wxDateTime day = wxDateTime(24, wxDateTime::Feb, 2025) + wxDateSpan::Days(n);
        for (const ComponentFilter* filter : filters)
            for (const int kind : kinds)
            {
                CComponentArray result;
                f.m_Store.GetComponent(result, day, kind, filter);
                std::string line = day.FormatISODate().ToStdString() + ":";
                for (CalendarComponent* item : result)
                    line += std::string(" ") + icalcomponent_get_summary(item->m_Component) + "@" +
                            (item->m_OccurrenceStart.IsValid()
                                 ? item->m_OccurrenceStart.FormatISOCombined().ToStdString()
                                 : std::string("-"));
                seen.push_back(line);
                // Every occurrence, with its length.
                CDayOccurrenceArray occurrences;
                f.m_Store.GetOccurrences(occurrences, day, kind, filter);
                line = day.FormatISODate().ToStdString() + " all:";
                for (const DayOccurrence& occurrence : occurrences)
                    line += std::string(" ") + icalcomponent_get_summary(occurrence.m_Item->m_Component) + "@" +
                            (occurrence.m_Start.IsValid() ? occurrence.m_Start.FormatISOCombined().ToStdString()
                                                          : std::string("-")) +
                            "+" + std::to_string(occurrence.m_Duration / 60000);
                seen.push_back(line);
            }
    }
    return seen;
}

// Runs the answering in its smallest steps; the number of steps taken.
int AnswerAll(StoreFixture& f)
{
    int steps = 1;
    while (f.m_Store.AnswerExpectedDays(0))
        steps++;
    return steps;
}
} // namespace

// The expected days worked out ahead answer as the queries do without them,
// for every kind and filter, and no longer once the store or the zone
// changes.
TEST(StoreQuery, AnsweredDaysAnswerAsTheQueriesDoUntilTheStoreOrTheZoneChanges)
{
    std::vector<std::string> items = MarchSeries();
    items.insert(
        items.end(),
        {
            FiveDaysFromMarch3(),
            MarchFifthMovedToAfternoon(),
            // Ties of one time, ordered by their texts.
            Event("b", "Meeting b", "DTSTART:20250310T090000\nDTEND:20250310T100000\n"),
            Event("c", "meeting C", "DTSTART:20250310T090000\nDTEND:20250310T100000\nCATEGORIES:Home\n"),
            Event("a", "Meeting a", "DTSTART:20250310T090000\nDTEND:20250310T100000\n"),
            Event("midnight", "midnight", "DTSTART:20250310T000000\nDTEND:20250310T000000\n"),
            Event("span", "span",
                  "DTSTART;VALUE=DATE:20250330\nDTEND;VALUE=DATE:20250402\nCATEGORIES:Home\n"),
            Event("yearly", "yearly", "DTSTART;VALUE=DATE:20200317\nRRULE:FREQ=YEARLY\n"),
            "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:task\r\nDUE:20250312T170000\r\nX-VANTORELLE-SHOWINCALENDAR:1\r\n"
            "END:VTODO\r\n",
            // Several occurrences on one day.
            Event("twice", "twice",
                  "DTSTART:20250303T090000\nDTEND:20250303T093000\nRRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=12\n"
                  "CATEGORIES:Home\n"),
            Event("dates", "dates", "DTSTART:20250312T070000\nRDATE:20250312T120000,20250313T060000\n"),
            "BEGIN:VTODO\r\nUID:h\r\nSUMMARY:hourly task\r\nDTSTART:20250306T080000\r\nDUE:20250306T083000\r\n"
            "RRULE:FREQ=HOURLY;INTERVAL=4;COUNT=5\r\nX-VANTORELLE-SHOWINCALENDAR:1\r\nEND:VTODO\r\n",
        });
    auto fill = [&](StoreFixture& f)
    {
        f.m_Store.ExpectDays(wxDateTime(24, wxDateTime::Feb, 2025, 12));
        int n = 0;
        for (const std::string& item : items)
            f.Add(item, {n++ % 3 == 0 ? f.m_B : f.m_A});
        f.Flush();
    };
    for (const char* zoneName : c_Zones)
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        StoreFixture plain;
        fill(plain);
        const std::vector<std::string> expected = SixWeeks(plain);
        StoreFixture answered;
        fill(answered);
        EXPECT_EQ(AnswerAll(answered), 42) << "one day per step at the smallest budget";
        EXPECT_FALSE(answered.m_Store.AnswerExpectedDays(1000)) << "nothing left";
        EXPECT_EQ(SixWeeks(answered), expected);

        // A change of the store shows at once, and the days answer again.
        answered.Add(Event("new", "new", "DTSTART:20250310T080000\nDTEND:20250310T083000\n"), {answered.m_A});
        answered.Flush();
        const std::vector<std::string> withNew = {"midnight",  "new",       "Meeting a",
                                                  "Meeting b", "meeting C", "weekly"};
        EXPECT_EQ(answered.Day(2025, 3, 10), withNew);
        EXPECT_GT(AnswerAll(answered), 1);
        EXPECT_EQ(answered.Day(2025, 3, 10), withNew);
        ASSERT_TRUE(answered.m_Store.DeleteComponent("new", answered.m_A, true, false));
        EXPECT_EQ(SixWeeks(answered), expected);
    }
    // Answers of one zone are not given in another.
    StoreFixture answered;
    std::vector<std::string> inBerlin;
    {
        ScopedTimeZone zone("Europe/Berlin");
        fill(answered);
        AnswerAll(answered);
        inBerlin = SixWeeks(answered);
    }
    ScopedTimeZone zone("Asia/Tokyo");
    StoreFixture plain;
    fill(plain);
    const std::vector<std::string> inTokyo = SixWeeks(plain);
    EXPECT_NE(inTokyo, inBerlin);
    EXPECT_EQ(SixWeeks(answered), inTokyo);
}

namespace
{
// Every occurrence of each day from `first` on for `days` days, in the
// order the days are given (and once more backwards), as the queries find
// them: summary, start and length in order.
std::vector<std::string> OccurrencesOfDays(StoreFixture& f, const wxDateTime& first, int days)
{
    std::vector<std::string> seen;
    for (int pass = 0; pass < 2; pass++)
    {
        for (int n = 0; n < days; n++)
        {
            const wxDateTime day = first + wxDateSpan::Days(pass == 0 ? n : days - 1 - n);
            CDayOccurrenceArray found;
            f.m_Store.GetOccurrences(found, day, CCalendarManager::QUERY_EVENTS, nullptr);
            std::string line = day.FormatISODate().ToStdString() + ":";
            for (const DayOccurrence& occurrence : found)
                line += std::string(" ") + icalcomponent_get_summary(occurrence.m_Item->m_Component) + "@" +
                        (occurrence.m_Start.IsValid() ? occurrence.m_Start.FormatISOCombined().ToStdString()
                                                      : std::string("-")) +
                        "+" + std::to_string(occurrence.m_Duration / 60000);
            seen.push_back(line);
        }
    }
    return seen;
}
} // namespace

// The series and long events of every day are read for some weeks at once
// so that a day query tests only those that may touch it: what it finds is
// what a walk over all of them finds, for every kind of series, and still
// after each kind of change made to a store whose days were asked before.
TEST(StoreQuery, DayWindowsFindWhatTheWholeWalkFindsAlsoAfterChanges)
{
    const std::vector<std::pair<std::string, std::string>> items = {
        {"daily", "DTSTART:20250301T090000\nDTEND:20250301T100000\nRRULE:FREQ=DAILY\n"},
        {"everyThird", "DTSTART:20250101T000000\nDTEND:20250101T000000\nRRULE:FREQ=DAILY;INTERVAL=3\n"},
        {"weekly", "DTSTART;TZID=America/New_York:20250305T210000\nDTEND;TZID=America/New_York:20250305T233000\n"
                   "RRULE:FREQ=WEEKLY;BYDAY=WE,SA\n"},
        {"monthly", "DTSTART:20241231T230000Z\nDTEND:20250101T013000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\n"},
        {"counted", "DTSTART:20250220T200000\nDTEND:20250220T230000\nRRULE:FREQ=DAILY;COUNT=20\n"},
        {"until", "DTSTART:20250110T070000Z\nRRULE:FREQ=WEEKLY;UNTIL=20250320T070000Z\n"},
        {"ended", "DTSTART:20240101T080000\nDTEND:20240101T090000\nRRULE:FREQ=WEEKLY;COUNT=10\n"},
        {"later", "DTSTART:20250420T080000\nRRULE:FREQ=DAILY\n"},
        {"allDayLong", "DTSTART;VALUE=DATE:20250225\nDTEND;VALUE=DATE:20250302\nRRULE:FREQ=WEEKLY;INTERVAL=2\n"},
        {"allDayCounted", "DTSTART;VALUE=DATE:20241215\nDTEND;VALUE=DATE:20241217\nRRULE:FREQ=WEEKLY;COUNT=30\n"},
        {"excluded", "DTSTART:20250303T120000\nDTEND:20250303T130000\nRRULE:FREQ=DAILY\n"
                     "EXDATE:20250305T120000,20250312T120000\nRDATE:20250302T180000\n"},
        {"twice", "DTSTART:20250303T090000\nDTEND:20250303T093000\nRRULE:FREQ=DAILY;BYHOUR=9,17\n"},
        {"master", "DTSTART:20250301T150000\nDTEND:20250301T160000\nRRULE:FREQ=DAILY;COUNT=60\n"},
        {"yearly", "DTSTART;VALUE=DATE:20200317\nRRULE:FREQ=YEARLY\n"},
        {"twoYears", "DTSTART:20240601T100000\nDTEND:20260601T100000\n"},
        {"once", "DTSTART:20250310T100000\nDTEND:20250310T110000\n"},
    };
    const wxDateTime first(1, wxDateTime::Feb, 2025, 12);
    const int days = 110;
    for (const char* zoneName : {"Europe/Berlin", "America/Santiago", "Asia/Beirut"})
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        StoreFixture f;
        int n = 0;
        for (const auto& item : items)
            f.Add(Event(item.first, item.first, item.second), {n++ % 4 == 0 ? f.m_B : f.m_A});
        f.Add(Event("master", "moved", "RECURRENCE-ID:20250310T150000\nDTSTART:20250311T080000\n"
                                       "DTEND:20250311T090000\n"),
              {f.m_A});
        f.Flush();
        ASSERT_GE(f.m_Store.m_EveryDay.size(), 10u);

        const std::pair<const char*, std::function<void()>> changes[] = {
            {"as stored", [] {}},
            {"a series and a long event added",
             [&f]
             {
                 f.Add(Event("added", "added", "DTSTART:20250302T063000\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\n"), {f.m_A});
                 f.Add(Event("longAdded", "longAdded", "DTSTART;VALUE=DATE:20250101\nDTEND;VALUE=DATE:20270101\n"),
                       {f.m_A});
                 f.Flush();
             }},
            {"a series changed",
             [&f]
             {
                 f.Add(Event("weekly", "weekly", "DTSTART:20250304T210000\nDTEND:20250305T010000\n"
                                                 "RRULE:FREQ=WEEKLY;BYDAY=TU,FR;COUNT=12\n"),
                       {f.m_A});
                 f.Flush();
             }},
            {"an occurrence moved",
             [&f]
             {
                 f.Add(Event("daily", "daily moved", "RECURRENCE-ID:20250312T090000\nDTSTART:20250313T200000\n"
                                                     "DTEND:20250313T210000\n"),
                       {f.m_A});
                 f.Flush();
             }},
            {"dates excluded and added",
             [&f]
             {
                 f.Add(Event("excluded", "excluded", "DTSTART:20250303T120000\nDTEND:20250303T130000\n"
                                                     "RRULE:FREQ=DAILY\nEXDATE:20250306T120000,20250320T120000\n"
                                                     "RDATE:20250301T070000,20250322T230000\n"),
                       {f.m_A});
                 f.Flush();
             }},
            {"a series deleted", [&f] { ASSERT_TRUE(f.m_Store.DeleteComponent("twice", f.m_A, true, false)); }},
            {"a calendar cleared", [&f] { f.m_Store.Clear(f.m_B->m_Name, false); }},
            {"a calendar read again",
             [&f, &items]
             {
                 int n = 0;
                 for (const auto& item : items)
                     if (n++ % 4 == 0)
                         f.Add(Event(item.first, item.first, item.second), {f.m_B});
                 f.Flush();
             }},
        };
        for (const auto& change : changes)
        {
            SCOPED_TRACE(change.first);
            // The days asked first, so that the windows read before the
            // change are there to be dropped.
            f.m_Store.m_UseEveryDayWindows = true;
            OccurrencesOfDays(f, first, days);
            change.second();
            const std::vector<std::string> windowed = OccurrencesOfDays(f, first, days);
            f.m_Store.m_UseEveryDayWindows = false;
            const std::vector<std::string> walked = OccurrencesOfDays(f, first, days);
            ASSERT_EQ(windowed.size(), walked.size());
            for (size_t i = 0; i < walked.size(); i++)
                EXPECT_EQ(windowed[i], walked[i]);
        }
    }
    // Windows read in one zone are not used in another.
    StoreFixture f;
    {
        ScopedTimeZone zone("Europe/Berlin");
        for (const auto& item : items)
            f.Add(Event(item.first, item.first, item.second), {f.m_A});
        f.Flush();
        OccurrencesOfDays(f, first, days);
    }
    ScopedTimeZone zone("Pacific/Kiritimati");
    const std::vector<std::string> windowed = OccurrencesOfDays(f, first, days);
    f.m_Store.m_UseEveryDayWindows = false;
    EXPECT_EQ(windowed, OccurrencesOfDays(f, first, days));
}
