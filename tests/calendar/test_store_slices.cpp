// Clearing a calendar and merging many new items in slices: between slices
// every reader sees the store as it was, and at the end as a clear or flush
// done at once leaves it.
#include "Clock.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
const std::vector<std::pair<std::string, std::string>>& Items()
{
    static const std::vector<std::pair<std::string, std::string>> items = {
        {"single", "DTSTART:20250303T090000\nDTEND:20250303T100000\n"},
        {"overMidnight", "DTSTART:20250304T230000\nDTEND:20250305T010000\n"},
        {"allDay", "DTSTART;VALUE=DATE:20250306\nDTEND;VALUE=DATE:20250308\n"},
        {"weekly", "DTSTART;TZID=America/New_York:20250301T080000\nRRULE:FREQ=WEEKLY;BYDAY=SA,TU\n"},
        {"daily", "DTSTART:20250302T120000\nDTEND:20250302T130000\nRRULE:FREQ=DAILY;COUNT=20\n"
                  "EXDATE:20250305T120000\n"},
        {"yearly", "DTSTART;VALUE=DATE:20240310\nRRULE:FREQ=YEARLY\n"},
    };
    return items;
}

std::string Task(const std::string& uid, const std::string& due)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\nDUE:" + due + "\r\nEND:VTODO\r\n";
}

// The items of calendar A (their UIDs start with the prefix), an exception
// of its daily series, a task, and one item A shares with B.
void FillA(StoreFixture& f, const std::string& prefix, const char* stamp = "")
{
    for (const auto& item : Items())
        f.Add(Event(prefix + item.first, prefix + item.first, item.second + stamp), {f.m_A});
    f.Add(
        Event(prefix + "daily", prefix + "moved",
              std::string("RECURRENCE-ID:20250308T120000\nDTSTART:20250308T180000\nDTEND:20250308T190000\n") +
                  stamp),
        {f.m_A});
    f.Add(Task(prefix + "task", "20250310T100000"), {f.m_A});
    f.Add(Event("shared", "shared", std::string("DTSTART:20250309T100000\n") + stamp), {f.m_A, f.m_B});
}

void FillB(StoreFixture& f)
{
    f.Add(Event("b1", "b1", "DTSTART:20250303T070000\nRRULE:FREQ=DAILY\n"), {f.m_B});
    f.Add(Task("btask", "20250304T100000"), {f.m_B});
}

// What readers see: the days of March 2025 with events and dated tasks,
// the task list, which of the given UIDs are found and in which calendars.
std::vector<std::string> Snapshot(StoreFixture& f, const std::vector<std::string>& uids)
{
    std::vector<std::string> seen = f.MarchAndTasks();
    for (const std::string& uid : uids)
    {
        CalendarComponent* item = f.m_Store.GetComponent(wxString::FromUTF8(uid));
        std::vector<std::string> calendars;
        if (item)
            for (CCalendarHandler* calendar : item->m_Calendars)
                calendars.push_back(calendar->m_Name.ToStdString());
        std::sort(calendars.begin(), calendars.end());
        std::string found = uid + ":";
        for (const std::string& calendar : calendars)
            found += " " + calendar;
        seen.push_back(item ? found : uid + ": -");
    }
    seen.push_back("stored " + std::to_string(f.m_Store.m_Components.size()));
    return seen;
}

std::vector<std::string> Uids(const std::string& prefix)
{
    std::vector<std::string> uids = {"shared", "b1", "btask", prefix + "task"};
    for (const auto& item : Items())
        uids.push_back(prefix + item.first);
    uids.push_back(prefix + "daily20250308T120000");
    return uids;
}

// Runs the work one slice at a time; each time the store must look as
// `before`. Gives the number of slices.
int RunSlices(StoreFixture& f, const std::vector<std::string>& uids, const std::vector<std::string>& before,
              const unsigned generation)
{
    int slices = 0;
    bool changed = false;
    bool written = true;
    while (f.m_Store.ContinueWork(0, changed, written))
    {
        slices++;
        EXPECT_FALSE(changed);
        EXPECT_EQ(f.m_Store.GetGeneration(), generation) << "slice " << slices;
        EXPECT_EQ(Snapshot(f, uids), before) << "slice " << slices;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(written);
    EXPECT_FALSE(f.m_Store.IsWorking());
    return slices + 1;
}
} // namespace

TEST(StoreSlices, ClearShowsTheOldStoreUntilItsLastSliceAndThenWhatAClearAtOnceLeaves)
{
    ScopedTimeZone zone("Europe/Berlin");
    const std::vector<std::string> uids = Uids("a");
    StoreFixture once;
    FillA(once, "a");
    FillB(once);
    once.Flush();
    once.m_Store.Clear("A", false);
    const std::vector<std::string> expected = Snapshot(once, uids);
    EXPECT_EQ(expected[8], "9: b1 shared");

    StoreFixture f;
    FillA(f, "a");
    FillB(f);
    f.Flush();
    const std::vector<std::string> before = Snapshot(f, uids);
    const unsigned generation = f.m_Store.GetGeneration();
    const size_t notified = f.m_Services.m_Notified.size();
    ASSERT_TRUE(f.m_Store.StartClear("A"));
    EXPECT_GE(RunSlices(f, uids, before, generation), 3);
    EXPECT_EQ(Snapshot(f, uids), expected);
    EXPECT_EQ(f.m_Services.m_Notified.size(), notified + 1);
    EXPECT_EQ(f.m_Services.m_Notified.back(), "A");
    f.m_Store.WaitForFreeing();

    EXPECT_FALSE(f.m_Store.StartClear("nowhere"));
    EXPECT_FALSE(f.m_Store.IsWorking());
}

// A calendar that holds every stored item goes whole; its exceptions with it.
TEST(StoreSlices, ClearOfTheOnlyCalendarEmptiesTheStore)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    for (const auto& item : Items())
        f.Add(Event(item.first, item.first, item.second), {f.m_A});
    f.Add(Event("daily", "moved", "RECURRENCE-ID:20250308T120000\nDTSTART:20250308T180000\n"), {f.m_A});
    f.Flush();
    ASSERT_TRUE(f.m_Store.StartClear("A"));
    f.m_Store.FinishWork();
    EXPECT_TRUE(f.m_Store.m_Components.empty());
    for (int i = 0; i < CCalendarManager::c_DayBuckets; i++)
        EXPECT_TRUE(!f.m_Store.m_DayBuckets[i] || f.m_Store.m_DayBuckets[i]->empty()) << i;
    EXPECT_TRUE(f.m_Store.m_EveryDay.empty());
    // The same UIDs come back as new items, the exception as well.
    for (const auto& item : Items())
        f.Add(Event(item.first, item.first, item.second), {f.m_A});
    f.Add(Event("daily", "moved", "RECURRENCE-ID:20250308T120000\nDTSTART:20250308T180000\n"), {f.m_A});
    f.Flush();
    EXPECT_EQ(f.Day(2025, 3, 8), std::vector<std::string>({"weekly", "moved"}));
}

// The reload: the calendar is cleared in slices while its worker hands the
// items in again; they wait until the clear is over and are then new items,
// never merged with the copies that were dropped (an older stamp still wins).
TEST(StoreSlices, ItemsReadWhileTheirCalendarIsClearedWaitAndArriveAsNewItems)
{
    ScopedTimeZone zone("Europe/Berlin");
    const std::vector<std::string> uids = Uids("a");
    StoreFixture once;
    FillB(once);
    FillA(once, "a", "LAST-MODIFIED:20200101T000000Z\n");
    once.Flush();
    const std::vector<std::string> expected = Snapshot(once, uids);

    StoreFixture f;
    FillA(f, "a", "LAST-MODIFIED:20240101T000000Z\n");
    FillB(f);
    f.Flush();
    f.m_Store.m_SliceFrom = 1;
    ASSERT_TRUE(f.m_Store.StartClear("A"));
    bool changed = false;
    bool written = true;
    ASSERT_TRUE(f.m_Store.ContinueWork(0, changed, written));
    FillA(f, "a", "LAST-MODIFIED:20200101T000000Z\n");
    EXPECT_FALSE(f.m_Store.StartFlush(written));
    while (f.m_Store.ContinueWork(0, changed, written))
    {
    }
    // The flush now runs in slices of its own.
    EXPECT_FALSE(f.m_Store.StartFlush(written));
    EXPECT_TRUE(f.m_Store.IsWorking());
    f.m_Store.FinishWork();
    EXPECT_EQ(Snapshot(f, uids), expected);
}

// A flush in slices against one done at once: new items in a store that
// holds another calendar, the same with an exception whose master is stored
// already, and a batch with an item that is stored already.
TEST(StoreSlices, FlushShowsTheOldStoreUntilItsLastSliceAndThenWhatAFlushAtOnceLeaves)
{
    ScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        const char* m_Name;
        std::function<void(StoreFixture&)> m_Stored;
        std::function<void(StoreFixture&)> m_Pending;
        bool m_Sliced;
    };
    const Case cases[] = {
        {"new items", [](StoreFixture& f) { FillB(f); }, [](StoreFixture& f) { FillA(f, "a"); }, true},
        {"new items into an empty store", [](StoreFixture&) {},
         [](StoreFixture& f)
         {
             FillA(f, "a");
             FillB(f);
         },
         true},
        {"exception of a stored master",
         [](StoreFixture& f)
         {
             FillB(f);
             f.Add(Event("adaily", "adaily", Items()[4].second), {f.m_A});
         },
         [](StoreFixture& f)
         {
             f.Add(Event("adaily", "moved", "RECURRENCE-ID:20250308T120000\nDTSTART:20250308T180000\n"),
                   {f.m_A});
             f.Add(Event("asingle", "asingle", Items()[0].second), {f.m_A});
         },
         true},
        {"an item stored already",
         [](StoreFixture& f)
         {
             FillB(f);
             f.Add(Event("asingle", "old", Items()[0].second + "LAST-MODIFIED:20200101T000000Z\n"), {f.m_A});
         },
         [](StoreFixture& f)
         {
             f.Add(Event("asingle", "asingle", Items()[0].second + "LAST-MODIFIED:20240101T000000Z\n"),
                   {f.m_A});
             f.Add(Event("aweekly", "aweekly", Items()[3].second), {f.m_A});
         },
         true},
        {"an item that asks for more than being added",
         [](StoreFixture& f) { FillB(f); },
         [](StoreFixture& f)
         {
             f.Add(Event("asingle", "asingle", Items()[0].second), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
             f.Add(Event("aweekly", "aweekly", Items()[3].second), {f.m_A});
         },
         false},
    };
    const std::vector<std::string> uids = Uids("a");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreFixture once;
        c.m_Stored(once);
        once.Flush();
        c.m_Pending(once);
        once.Flush();
        const std::vector<std::string> expected = Snapshot(once, uids);

        StoreFixture f;
        f.m_Store.m_SliceFrom = 1;
        c.m_Stored(f);
        f.Flush();
        const unsigned generation = f.m_Store.GetGeneration();
        c.m_Pending(f);
        // Pending items are found by their UID before and during the merge.
        const std::vector<std::string> before = Snapshot(f, uids);
        bool written = true;
        EXPECT_FALSE(f.m_Store.StartFlush(written));
        ASSERT_TRUE(f.m_Store.IsWorking());
        const int slices = RunSlices(f, uids, before, generation);
        if (c.m_Sliced)
        {
            EXPECT_GE(slices, 5);
        }
        EXPECT_EQ(Snapshot(f, uids), expected);
    }
}

// Anything that changes the stored items finishes the work first.
TEST(StoreSlices, AChangeBetweenSlicesFinishesTheWorkFirst)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    FillA(f, "a");
    FillB(f);
    f.Flush();
    ASSERT_TRUE(f.m_Store.StartClear("A"));
    bool changed = false;
    bool written = true;
    ASSERT_TRUE(f.m_Store.ContinueWork(0, changed, written));
    EXPECT_TRUE(f.m_Store.DeleteComponent(wxString("b1"), nullptr, true, true));
    EXPECT_FALSE(f.m_Store.IsWorking());
    EXPECT_EQ(f.m_Store.m_Components.size(), 2u); // shared, btask
    EXPECT_EQ(f.Day(2025, 3, 9), std::vector<std::string>({"shared"}));
}

namespace
{
const char* const c_Alarm = "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n";

// Calendars A and B with an item with an alarm in each and one in both.
void FillWithAlarms(StoreFixture& f)
{
    FillA(f, "a");
    FillB(f);
    const std::string start = "DTSTART:20250310T090000\n";
    f.Add(Event("alarmA", "alarmA", start + c_Alarm), {f.m_A});
    f.Add(Event("alarmB", "alarmB", start + c_Alarm), {f.m_B});
    f.Add(Event("alarmBoth", "alarmBoth", start + c_Alarm), {f.m_A, f.m_B});
    f.Flush();
}

std::vector<std::string> AlarmedUids(const std::vector<CalendarComponent*>& items)
{
    std::vector<std::string> uids;
    for (const CalendarComponent* item : items)
        uids.push_back(icalcomponent_get_uid(item->m_Component));
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::vector<std::string> StoredAlarmedUids(StoreFixture& f)
{
    std::vector<CalendarComponent*> items;
    f.m_Store.GetAlarmed(items);
    return AlarmedUids(items);
}
} // namespace

// Several calendars dropped by one work: between slices the old store, at
// the end what clearing them one after the other at once leaves. The lists
// hear of each calendar once, and the alarm list is built once, from the
// items with pending alarms the work gathered.
TEST(StoreSlices, ClearOfSeveralCalendarsLeavesWhatClearingEachAtOnceLeaves)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(1, wxDateTime::Mar, 2025, 0, 0));
    std::vector<std::string> uids = Uids("a");
    uids.insert(uids.end(), {"alarmA", "alarmB", "alarmBoth"});
    const std::vector<std::vector<const char*>> cases = {{"A", "B"}, {"B"}, {"nowhere", "A"}, {"A", "A"}};
    for (const std::vector<const char*>& names : cases)
    {
        wxArrayString list;
        std::vector<wxString> told;
        for (const char* name : names)
        {
            list.Add(name);
            if (std::string(name) != "nowhere" && std::find(told.begin(), told.end(), name) == told.end())
                told.push_back(name);
        }
        SCOPED_TRACE(std::string(wxJoin(list, ',').utf8_str()));
        StoreFixture once;
        FillWithAlarms(once);
        EXPECT_EQ(StoredAlarmedUids(once), (std::vector<std::string>{"alarmA", "alarmB", "alarmBoth"}));
        for (const wxString& name : told)
            once.m_Store.Clear(name, false);
        const std::vector<std::string> expected = Snapshot(once, uids);

        StoreFixture f;
        FillWithAlarms(f);
        const std::vector<std::string> before = Snapshot(f, uids);
        const size_t notified = f.m_Services.m_Notified.size();
        ASSERT_TRUE(f.m_Store.StartClear(list));
        RunSlices(f, uids, before, f.m_Store.GetGeneration());
        EXPECT_EQ(Snapshot(f, uids), expected);
        EXPECT_EQ(std::vector<wxString>(f.m_Services.m_Notified.begin() + static_cast<std::ptrdiff_t>(notified),
                                        f.m_Services.m_Notified.end()),
                  told);
        EXPECT_EQ(f.m_Services.m_AlarmLists, 1);
        EXPECT_EQ(AlarmedUids(f.m_Services.m_Alarmed), StoredAlarmedUids(once));
        EXPECT_EQ(AlarmedUids(f.m_Services.m_Alarmed), StoredAlarmedUids(f));
        f.m_Store.WaitForFreeing();
    }
    StoreFixture f;
    wxArrayString none;
    none.Add("nowhere");
    none.Add("");
    EXPECT_FALSE(f.m_Store.StartClear(none));
    EXPECT_FALSE(f.m_Store.IsWorking());
}

// A merge in slices hands the alarm list the items with pending alarms as a
// merge at once leaves them, also where linking an exception to its stored
// master takes the master's last alarm away at the end.
TEST(StoreSlices, MergeHandsTheAlarmListTheItemsWithPendingAlarms)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(2, wxDateTime::Mar, 2025, 13, 0));
    auto stored = [](StoreFixture& f)
    {
        f.Add(Event("series", "series",
                    std::string("DTSTART:20250303T120000\nDTEND:20250303T123000\nRRULE:FREQ=DAILY;COUNT=1\n") +
                        c_Alarm),
              {f.m_A});
        f.Add(Event("alarmB", "alarmB", std::string("DTSTART:20250310T090000\n") + c_Alarm), {f.m_B});
        f.Flush();
    };
    auto pending = [](StoreFixture& f)
    {
        f.Add(Event("series", "moved",
                    std::string("RECURRENCE-ID:20250303T120000\nDTSTART:20250303T180000\n") + c_Alarm),
              {f.m_A});
        f.Add(Event("alarmA", "alarmA", std::string("DTSTART:20250311T090000\n") + c_Alarm), {f.m_A});
        f.Add(Event("quiet", "quiet", "DTSTART:20250311T100000\n"), {f.m_A});
    };
    const std::vector<std::string> uids = {"series", "alarmA", "alarmB", "quiet"};
    StoreFixture once;
    stored(once);
    ASSERT_TRUE(CCalendarManager::HasPendingAlarm(once.Stored("series")));
    pending(once);
    once.Flush();
    const std::vector<std::string> expected = StoredAlarmedUids(once);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "series"), 0) << "the series has no occurrence left";
    EXPECT_EQ(expected.size(), 3u);

    StoreFixture f;
    stored(f);
    pending(f);
    f.m_Store.m_SliceFrom = 1;
    const std::vector<std::string> before = Snapshot(f, uids);
    bool written = true;
    EXPECT_FALSE(f.m_Store.StartFlush(written));
    ASSERT_TRUE(f.m_Store.IsWorking());
    RunSlices(f, uids, before, f.m_Store.GetGeneration());
    EXPECT_EQ(f.m_Services.m_AlarmLists, 1);
    EXPECT_EQ(AlarmedUids(f.m_Services.m_Alarmed), expected);
    EXPECT_EQ(StoredAlarmedUids(f), expected);
}

namespace
{
// The events each day bucket lists, in the order it lists them, and the
// task list's order: what the day queries sort, ties kept in this order.
// Then each stored item's text, as whatever reads a stored record sees it.
std::vector<std::string> Filed(StoreFixture& f)
{
    std::vector<std::string> filed;
    std::map<std::string, std::string> texts;
    for (const CComponentMap::value_type& entry : f.m_Store.m_Components)
    {
        char* text = icalcomponent_as_ical_string_r(entry.second->m_Component);
        texts[std::string(entry.first.utf8_str())] = text;
        free(text);
    }
    for (const auto& text : texts)
        filed.push_back(text.first + ": " + text.second);
    for (int index = 0; index < CCalendarManager::c_DayBuckets; index++)
    {
        std::string line = std::to_string(index) + ":";
        for (CalendarComponent* item : f.m_Store.BucketItems(index))
            line += std::string(" ") + icalcomponent_get_summary(item->m_Component);
        filed.push_back(line);
    }
    std::string tasks = "tasks:";
    for (CalendarComponent* task : f.m_Store.m_Tasks)
        tasks += std::string(" ") + icalcomponent_get_summary(task->m_Component);
    filed.push_back(tasks);
    return filed;
}

const char* const c_Old = "LAST-MODIFIED:20200101T000000Z\n";
const char* const c_Mid = "LAST-MODIFIED:20240101T000000Z\n";
const char* const c_New = "LAST-MODIFIED:20250101T000000Z\n";

// Calendar A's items with their summaries beginning with `title`, each
// stamped by `stamp(n)` (n counts the items). A copy with a title has its
// single event and its weekly series moved to other days, so that times
// kept from the wrong copy show.
void ReadA(StoreFixture& f, const std::string& title, const std::function<const char*(int)>& stamp)
{
    int n = 0;
    for (const auto& item : Items())
    {
        std::string body = item.second;
        if (!title.empty())
        {
            for (const auto& move : {std::make_pair("20250303T", "20250314T"), std::make_pair("SA,TU", "MO")})
                for (size_t at = body.find(move.first); at != std::string::npos; at = body.find(move.first))
                    body.replace(at, strlen(move.first), move.second);
        }
        f.Add(Event("a" + item.first, title + item.first, body + stamp(n)), {f.m_A});
        n++;
    }
    f.Add(Event("adaily", title + "moved",
                std::string("RECURRENCE-ID:20250308T120000\nDTSTART:20250308T180000\nDTEND:20250308T190000\n") +
                    stamp(n++)),
          {f.m_A});
    f.Add(Task("atask", "20250310T100000"), {f.m_A});
    f.Add(Event("shared", title + "shared", std::string("DTSTART:20250309T100000\n") + stamp(n++)), {f.m_A});
    const std::string start = "DTSTART:20250310T090000\n";
    f.Add(Event("alarmA", title + "alarmA", start + c_Alarm + stamp(n++)), {f.m_A});
}
} // namespace

// A calendar read again while its items are stored: they are merged in
// slices as well, and between slices readers see the store as it was (the
// stored records, the pending ones by UID); at the end the store holds what
// a merge at once leaves, down to the order the buckets and the task list
// keep, and the alarm list gets the same items.
TEST(StoreSlices, StoredItemsMergedInSlicesLeaveWhatAMergeAtOnceLeaves)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(1, wxDateTime::Mar, 2025, 0, 0));
    auto same = [](const char* stamp) { return [stamp](int) { return stamp; }; };
    struct Case
    {
        const char* m_Name;
        std::function<void(StoreFixture&)> m_Stored;
        std::function<void(StoreFixture&)> m_Pending;
    };
    const Case cases[] = {
        {"read again unchanged", [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); },
         [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); }},
        {"every item newer", [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); },
         [&](StoreFixture& f) { ReadA(f, "new-", same(c_New)); }},
        {"every item older", [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); },
         [&](StoreFixture& f) { ReadA(f, "old-", same(c_Old)); }},
        {"newer and older by turns", [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); },
         [&](StoreFixture& f) { ReadA(f, "x-", [](int n) { return n % 2 ? c_New : c_Old; }); }},
        {"by the other turns", [&](StoreFixture& f) { ReadA(f, "", same(c_Mid)); },
         [&](StoreFixture& f) { ReadA(f, "x-", [](int n) { return n % 2 ? c_Old : c_New; }); }},
        // The series is stored unchanged; its exception is new, and its
        // exclusion must not reach the stored series before the end.
        {"a new exception of a series read again",
         [](StoreFixture& f) { f.Add(Event("adaily", "adaily", Items()[4].second), {f.m_A}); },
         [](StoreFixture& f)
         {
             f.Add(Event("adaily", "adaily", Items()[4].second), {f.m_A});
             f.Add(Event("adaily", "moved", "RECURRENCE-ID:20250311T120000\nDTSTART:20250311T180000\n"), {f.m_A});
         }},
        // Another calendar hands in an item A holds: it joins A's.
        {"an item of A read from B",
         [](StoreFixture& f) { f.Add(Event("shared", "shared", "DTSTART:20250309T100000\n"), {f.m_A}); },
         [](StoreFixture& f) { f.Add(Event("shared", "shared", "DTSTART:20250309T100000\n"), {f.m_B}); }},
    };
    std::vector<std::string> uids = Uids("a");
    uids.push_back("alarmA");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        auto stored = [&c](StoreFixture& f)
        {
            FillB(f);
            c.m_Stored(f);
            f.Flush();
        };
        StoreFixture once;
        stored(once);
        c.m_Pending(once);
        once.Flush();
        const std::vector<std::string> expected = Snapshot(once, uids);
        const std::vector<std::string> expectedFiled = Filed(once);

        StoreFixture f;
        f.m_Store.m_SliceFrom = 1;
        stored(f);
        c.m_Pending(f);
        const std::vector<std::string> before = Snapshot(f, uids);
        const std::vector<std::string> filedBefore = Filed(f);
        bool written = true;
        EXPECT_FALSE(f.m_Store.StartFlush(written));
        ASSERT_TRUE(f.m_Store.IsWorking());
        int slices = 0;
        bool changed = false;
        while (f.m_Store.ContinueWork(0, changed, written))
        {
            slices++;
            ASSERT_EQ(Snapshot(f, uids), before) << "slice " << slices;
            ASSERT_EQ(Filed(f), filedBefore) << "slice " << slices;
        }
        EXPECT_GE(slices, 5);
        EXPECT_TRUE(changed);
        EXPECT_EQ(Snapshot(f, uids), expected);
        EXPECT_EQ(Filed(f), expectedFiled);
        EXPECT_EQ(AlarmedUids(f.m_Services.m_Alarmed), StoredAlarmedUids(once));
        EXPECT_EQ(StoredAlarmedUids(f), StoredAlarmedUids(once));
        f.m_Store.WaitForFreeing();
    }
}
