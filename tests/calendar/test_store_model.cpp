// The store's records, day buckets, handler registry, merging by UID and
// age, flushing with write-back, deletes, moves and recurrence exceptions.
#include "StoreTestSupport.h"

#include "CapturedLog.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace
{
// Two stamps a month apart, by which a merge tells the older copy from the newer. Each ends its
// line, so it can be joined to an item's body.
const char* const c_Stamp1 = "LAST-MODIFIED:20240101T000000Z\n";
const char* const c_Stamp2 = "LAST-MODIFIED:20240201T000000Z\n";

// Searches all the buckets instead of asking where the item should be, so an entry left behind in
// a wrong bucket shows up as well. Given nullptr, it finds buckets that hold a null entry.
std::set<int> Buckets(CCalendarManager& store, CalendarComponent* item)
{
    std::set<int> found;
    for (int i = 0; i < CCalendarManager::c_DayBuckets; i++)
    {
        const CComponentArray items = store.BucketItems(i);
        if (std::find(items.begin(), items.end(), item) != items.end())
            found.insert(i);
    }
    return found;
}

// Both ends belong to the range, and it wraps over the end of the year: Range(363, 1) gives 363,
// 364, 365, 0 and 1. The end is tested after the insert, so Range(0, 0) is one bucket and Range(0,
// 365) all 366. The loop stops only on meeting last, which therefore must lie between 0 and 365.
std::set<int> Range(int first, int last)
{
    std::set<int> range;
    for (int i = first;; i = (i + 1) % 366)
    {
        range.insert(i);
        if (i == last)
            break;
    }
    return range;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(StoreModel, NewStoreIsEmpty)
{
    CCalendarManager store;
    // A day without items need not have an array, so whoever reads m_DayBuckets directly has to
    // expect null.
    for (CComponentArray* bucket : store.m_DayBuckets)
        EXPECT_EQ(bucket, nullptr);
    EXPECT_TRUE(store.m_EveryDay.empty());
    EXPECT_TRUE(store.m_Components.empty());
    EXPECT_TRUE(store.m_Handlers.empty());
    EXPECT_EQ(store.m_LastAddTime, 0);
}

TEST(StoreModel, EventsAreFiledUnderTheDaysOfTheYearTheyCover)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Buckets count the days of the year from 0: 30 December 2023 is day 364 and so bucket 363,
    // and 15 May 2024 is 121 + 15 = day 136, bucket 135. A yearly item gets a neighbouring bucket
    // too, since the same date can shift by one between ordinary and leap years: 31 December is
    // 365 in 2024 but 364 in 2025. Weekly and monthly series go under every day, and a COUNT does
    // not narrow that.
    struct Case
    {
        const char* body;
        std::set<int> buckets;
    } cases[] = {
        {"DTSTART:20231230T100000\nDTEND:20240102T100000\n", Range(363, 1)},
        {"DTSTART:20240310T100000\nDTEND:20250320T100000\n", Range(0, 365)},
        {"DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=YEARLY\n", Range(0, 1)},
        {"DTSTART;VALUE=DATE:20241231\nRRULE:FREQ=YEARLY\n", Range(364, 365)},
        {"DTSTART:20240515T100000\nDTEND:20240515T110000\nRRULE:FREQ=WEEKLY\n", Range(0, 365)},
        {"DTSTART:20240515T100000\nDTEND:20240515T110000\nRRULE:FREQ=MONTHLY;COUNT=3\n", Range(0, 365)},
        {"DTSTART:20240515T100000\nDTEND:20240515T110000\n", Range(135, 135)},
    };
    for (const Case& c : cases)
    {
        StoreFixture f;
        ASSERT_TRUE(f.Add(Event("x", "x", c.body), {f.m_A}));
        f.Flush();
        EXPECT_EQ(Buckets(f.m_Store, f.Stored("x")), c.buckets) << c.body;
    }
}

// Each bucket lists its events in the order they were handed in, series
// and one-off events mixed, over several flushes, with one of them deleted
// and one replaced between them.
TEST(StoreModel, BucketsKeepTheOrderItemsWereHandedIn)
{
    ScopedTimeZone zone("Europe/Berlin");
    // All but the one over New Year meet in bucket 135, 15 May: the one-off events by their dates,
    // the yearly one by its day, the daily and weekly ones because they cover every day. The last
    // starts at 08:00 but is handed in after those at 10:00, so a bucket sorted by start would
    // fail.
    const char* const bodies[] = {
        "DTSTART:20240515T100000\nDTEND:20240515T110000\n",
        "DTSTART:20240101T100000\nRRULE:FREQ=DAILY\n",
        "DTSTART:20240514T100000\nDTEND:20240516T110000\n",
        "DTSTART;VALUE=DATE:20240515\nRRULE:FREQ=YEARLY\n",
        "DTSTART:20240301T100000\nRRULE:FREQ=WEEKLY;COUNT=3\n",
        "DTSTART:20231230T100000\nDTEND:20240102T100000\n",
        "DTSTART:20240515T080000\nDTEND:20240515T090000\n",
    };
    StoreFixture f;
    std::vector<std::string> order;
    // Notes the UIDs as they are handed in; "r1-2" is the third body in the second round. A failed
    // ASSERT in here leaves the lambda, not the test.
    auto add = [&](int round)
    {
        for (size_t i = 0; i < sizeof(bodies) / sizeof(bodies[0]); i++)
        {
            std::string uid = "r" + std::to_string(round) + "-" + std::to_string(i);
            ASSERT_TRUE(f.Add(Event(uid, uid, bodies[i]), {f.m_A}));
            order.push_back(uid);
        }
    };
    // Two rounds share the first flush and the third comes in a later one, so order is checked
    // both within a flush and across flushes.
    add(0);
    add(1);
    f.Flush();
    add(2);
    // A delete and a replacement in the same flush as new items.
    f.Add(Event("r0-1", "r0-1", bodies[1]), {f.m_A}, CCalendarManager::ADD_DELETE);
    order.erase(std::find(order.begin(), order.end(), "r0-1"));
    // A replaced item counts as newly handed in: it goes behind the third round's items instead of
    // keeping its old place, so its UID moves to the end of the expected order.
    f.Add(Event("r1-0", "r1-0", bodies[0]), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
    order.erase(std::find(order.begin(), order.end(), "r1-0"));
    order.push_back("r1-0");
    f.Flush();

    for (int bucket = 0; bucket < CCalendarManager::c_DayBuckets; bucket++)
    {
        // Whether an item belongs in this bucket is taken from the store itself, so this checks
        // order and repeated entries. Which buckets are right is the matter of the test on covered
        // days.
        std::vector<std::string> expected;
        for (const std::string& uid : order)
        {
            if (Buckets(f.m_Store, f.Stored(uid.c_str())).count(bucket))
                expected.push_back(uid);
        }
        std::vector<std::string> filed;
        for (CalendarComponent* item : f.m_Store.BucketItems(bucket))
            filed.push_back(std::string(CUtil::GetGUID(item->m_Component).utf8_str()));
        ASSERT_EQ(filed, expected) << "bucket " << bucket;
    }
}

TEST(StoreModel, HandlersAreRegisteredByNameAndDeleted)
{
    StoreFixture f;
    CCalendarHandler* work = f.m_Store.CreateHandler("Work", "iCalendar Format");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(f.m_Store.FindHandler("Work"), work);
    // Names are matched with their case, so "work" does not find "Work".
    EXPECT_EQ(f.m_Store.FindHandler("work"), nullptr);
    // The second argument has to name a known plug-in; otherwise no handler is made and null comes
    // back.
    EXPECT_EQ(f.m_Store.CreateHandler("Other", "No such plug-in"), nullptr);
    // The item is in a second calendar as well, so it outlives the deletion and its list can be
    // looked at.
    ASSERT_TRUE(f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {work, f.m_A}));
    f.Flush();
    f.m_Store.DeleteHandler("Work");
    EXPECT_EQ(f.m_Store.FindHandler("Work"), nullptr);
    // No stored item keeps pointing at the deleted calendar.
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_A}));
}

// A calendar whose worker hands in what it has just read while the
// calendar is deleted (the worker stops in the handler's destructor).
class HandingInAsItStops : public CCalendarHandler
{
public:
    HandingInAsItStops(CCalendarManager& store, CHandlerArray others)
        : CCalendarHandler(nullptr, L"Late", L"iCalendar Format"), m_Store(store), m_Others(std::move(others))
    {
    }
    // Hands in an item that names this dying calendar, last in its list, when the deletion is
    // already under way. A store that cleaned its pending items before destroying the handler, and
    // not again afterwards, would keep a dangling pointer from here.
    ~HandingInAsItStops() override
    {
        CHandlerArray calendars = m_Others;
        calendars.push_back(this);
        m_Store.AddComponent(icalcomponent_new_from_string(
                                 Event("late", "late", "DTSTART:20240101T100000Z\n").c_str()),
                             calendars, 0);
    }

private:
    // Used in the destructor, so the store has to outlive this handler.
    CCalendarManager& m_Store;
    CHandlerArray m_Others;
};

// Items handed in but not merged yet, or handed in by a worker as its
// calendar goes, must not keep a deleted calendar in their lists.
TEST(StoreModel, PendingItemsDropACalendarThatGoes)
{
    {
        SCOPED_TRACE("deleted by name");
        StoreFixture f;
        HandingInAsItStops* late = new HandingInAsItStops(f.m_Store, {f.m_B});
        // Entered directly, as CreateHandler would make a handler of the plug-in's kind instead of
        // this one. From here on the store destroys it.
        f.m_Store.m_Handlers["Late"] = late;
        ASSERT_TRUE(f.Add(Event("early", "early", "DTSTART:20240101T100000Z\n"), {late, f.m_A}));
        f.m_Store.DeleteHandler("Late");
        // Both items were still pending when the calendar went; the flush stores them with the
        // lists as the deletion left them.
        f.Flush();
        ASSERT_NE(f.Stored("early"), nullptr);
        EXPECT_EQ(f.Stored("early")->m_Calendars, CHandlerArray({f.m_A}));
        ASSERT_NE(f.Stored("late"), nullptr);
        // It was handed in from the destructor with B and the dying calendar, of which B remains.
        EXPECT_EQ(f.Stored("late")->m_Calendars, CHandlerArray({f.m_B}));
    }
    {
        SCOPED_TRACE("replaced by a new handler of the same name");
        StoreFixture f;
        // With no other calendars, the item from the destructor names the old handler alone, so
        // without a successor it would be left with an empty list.
        HandingInAsItStops* late = new HandingInAsItStops(f.m_Store, {});
        f.m_Store.m_Handlers["Late"] = late;
        ASSERT_TRUE(f.Add(Event("early", "early", "DTSTART:20240101T100000Z\n"), {f.m_A, late}));
        // A name already in use gets a new handler and the old one is destroyed. Pending items
        // that named the old one name the new one in the same place: {A, late} becomes {A, next}.
        CCalendarHandler* next = f.m_Store.CreateHandler("Late", "iCalendar Format");
        ASSERT_NE(next, nullptr);
        f.Flush();
        ASSERT_NE(f.Stored("early"), nullptr);
        EXPECT_EQ(f.Stored("early")->m_Calendars, CHandlerArray({f.m_A, next}));
        ASSERT_NE(f.Stored("late"), nullptr);
        EXPECT_EQ(f.Stored("late")->m_Calendars, CHandlerArray({next}));
    }
    {
        SCOPED_TRACE("every calendar deleted");
        StoreFixture f;
        HandingInAsItStops* late = new HandingInAsItStops(f.m_Store, {});
        f.m_Store.m_Handlers["Late"] = late;
        ASSERT_TRUE(f.Add(Event("early", "early", "DTSTART:20240101T100000Z\n"), {late}));
        f.m_Store.Clear(wxEmptyString, true);
        // GetComponent also finds pending records, so null before the flush shows that both items
        // have left the pending list already. The flush afterwards shows that nothing comes in
        // late.
        EXPECT_EQ(f.m_Store.GetComponent("early"), nullptr);
        EXPECT_EQ(f.m_Store.GetComponent("late"), nullptr);
        f.Flush();
        EXPECT_TRUE(f.m_Store.m_Components.empty());
    }
}

// A look-up that ignored case would merge the two items and lose one. Here both stay, and a third
// spelling finds neither.
TEST(StoreModel, UidsCompareExactly)
{
    StoreFixture f;
    f.Add(Event("abc", "lower", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Add(Event("ABC", "upper", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    ASSERT_NE(f.Stored("abc"), nullptr);
    ASSERT_NE(f.Stored("ABC"), nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(f.Stored("abc")->m_Component), "lower");
    EXPECT_EQ(f.m_Store.GetComponent("Abc"), nullptr);
}

TEST(StoreModel, PendingRecordWinsOverStoredOne)
{
    StoreFixture f;
    f.Add(Event("x", "old", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    f.Add(Event("x", "new", "DTSTART:20240101T100000Z\n"), {f.m_A}, 3);
    // No flush came between, so "new" can come only from the pending record; the stored one still
    // says "old".
    EXPECT_STREQ(icalcomponent_get_summary(f.m_Store.GetComponent("x")->m_Component), "new");
    // The arrival time is set by handing items in; a new store starts with 0.
    EXPECT_NE(f.m_Store.m_LastAddTime, 0);
}

// The UID is the key a record is kept under, so an item without one cannot be stored. Nothing
// becomes pending either, which is why the flush has no work and returns false.
TEST(StoreModel, ItemWithoutUidIsRefused)
{
    StoreFixture f;
    icalcomponent* comp = icalcomponent_new_vevent();
    EXPECT_FALSE(f.m_Store.AddComponent(comp, {f.m_A}, 0));
    EXPECT_FALSE(f.Flush());
}

TEST(StoreMerge, NewerCopyWinsWhicheverArrivesFirst)
{
    // The two copies meet as pending records of one flush, in both orders, so that the stamp
    // decides and not the order of arrival.
    for (bool newerFirst : {false, true})
    {
        StoreFixture f;
        std::string older = Event("x", "older", std::string("DTSTART:20240101T100000Z\n") + c_Stamp1);
        std::string newer = Event("x", "newer", std::string("DTSTART:20240101T100000Z\n") + c_Stamp2);
        f.Add(newerFirst ? newer : older, {f.m_A});
        f.Add(newerFirst ? older : newer, {f.m_B});
        EXPECT_TRUE(f.Flush());
        ASSERT_EQ(f.m_Store.m_Components.size(), 1u);
        EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "newer");
        // The losing copy still adds its calendar: the item is in A and B, whichever copy's text
        // was kept.
        EXPECT_EQ(f.Stored("x")->m_Calendars.size(), 2u);
        // And against the stored copy in a later flush.
        f.Add(older, {f.m_A});
        f.Flush();
        EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "newer");
    }
}

// A stored task that a newer copy replaces is found in the task list before
// it leaves it: no warning, and the list holds the task once.
TEST(StoreMerge, MergedTaskIsFoundInTheTaskList)
{
    StoreFixture f;
    const std::string body = "DUE:20240105T100000Z\n";
    f.Add("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:old\r\n" + body + c_Stamp1 + "END:VTODO\r\n", {f.m_A});
    f.Flush();
    // Starts after the first flush, so it hears just what the replacement logs.
    CapturedLog log;
    f.Add("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:new\r\n" + body + c_Stamp2 + "END:VTODO\r\n", {f.m_A});
    EXPECT_TRUE(f.Flush());
    // If the look-up in the sorted list missed the old entry, it could stay beside the new one, so
    // both the warning and the list's size are checked.
    EXPECT_FALSE(log.Contains("was not found from the sorted array"));
    ASSERT_EQ(f.m_Store.m_Tasks.size(), 1u);
    EXPECT_STREQ(icalcomponent_get_summary(f.m_Store.m_Tasks[0]->m_Component), "new");
}

TEST(StoreMerge, EqualStampsReplaceOnlyWhenCategoriesDiffer)
{
    StoreFixture f;
    f.Add(Event("x", "first", std::string("CATEGORIES:Work\n") + c_Stamp1), {f.m_A});
    f.Flush();
    // Stamps and categories are equal, so the stored text stays, but the item gains calendar B.
    f.Add(Event("x", "same", std::string("CATEGORIES:Work\n") + c_Stamp1), {f.m_B});
    EXPECT_TRUE(f.Flush());
    EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "first");
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_A, f.m_B}));
    // Categories are compared with their case: "work" differs from "Work", and at equal stamps
    // that is enough to replace the text.
    f.Add(Event("x", "other", std::string("CATEGORIES:work\n") + c_Stamp1), {f.m_B});
    f.Flush();
    EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "other");
}

TEST(StoreFlush, OverwriteWritesEveryWritableCalendarWithItsOffsetAndRemovesDroppedOnes)
{
    StoreFixture f;
    // Minutes, taken off when the item is written to this calendar: the stored 10:00 UTC goes out
    // as 09:00 UTC.
    f.m_B->m_TimeOffset = 60;
    f.Add(Event("x", "old", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    // The calendars named here replace the stored list instead of joining it, so A, which is not
    // among them, is asked to remove the item.
    f.Add(Event("x", "new", std::string("DTSTART:20240101T100000Z\n") + c_Stamp1), {f.m_B}, 3);
    bool written = false;
    EXPECT_TRUE(f.m_Store.FlushComponents(written));
    EXPECT_TRUE(written);
    EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "new");
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_B}));
    ASSERT_EQ(f.m_B->m_Written.size(), 1u);
    EXPECT_TRUE(Has(f.m_B->m_Written[0], "DTSTART:20240101T090000Z")) << f.m_B->m_Written[0];
    EXPECT_EQ(f.m_A->m_Removed, std::vector<std::string>({"x"}));
    // The stored copy keeps its own time.
    EXPECT_EQ(icalcomponent_get_dtstart(f.Stored("x")->m_Component).hour, 10);
}

// What a read-only calendar would have to take (the item written into it,
// taken out of it or deleted from it) is refused whole and answered as a
// refused write: the store, the other calendars and the item stay as they
// were.
TEST(StoreFlush, ChangesAReadOnlyCalendarWouldTakeAreRefusedWhole)
{
    // The item's day is read in this zone.
    ScopedTimeZone zone("Europe/Berlin");
    // In each row the read-only calendar R is in the item's old list, in the list the change
    // names, or in both, so carrying out the change would mean touching R.
    const struct
    {
        const char* name;
        bool inReadOnly; // the stored item belongs to A and R, else to A only
        bool toReadOnly; // the change names R, else B
        int flags;
    } cases[] = {
        {"written into it", false, true, 3},
        {"copied into it", false, true, 1},
        {"moved into it", false, true, 9},
        {"overwritten out of it", true, false, 3},
        {"overwritten without writing out of it", true, false, 2},
        {"moved out of it", true, false, 9},
        {"changed in it", true, true, 3},
        {"deleted from it", true, true, 6},
        {"deleted from all its calendars", true, false, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        RecordingCalendar readOnly(L"R");
        readOnly.m_ReadOnly = true;
        // The map gets the address of a local object, so the entry has to be taken out again
        // before the object goes at the end of this round.
        f.m_Store.m_Handlers["R"] = &readOnly;
        f.Add(Event("x", "old", "DTSTART:20240101T100000Z\n"),
              c.inReadOnly ? CHandlerArray{f.m_A, &readOnly} : CHandlerArray{f.m_A});
        f.Flush();
        CHandlerArray named{c.toReadOnly ? static_cast<CCalendarHandler*>(&readOnly) : f.m_B};
        // This deletion names no calendar.
        if (c.flags == 4)
            named.clear();
        f.Add(Event("x", "new", std::string("DTSTART:20240101T100000Z\n") + c_Stamp1), named, c.flags);
        // Starts as true, so the refusal shows only if the flush itself sets it to false.
        bool written = true;
        f.m_Store.FlushComponents(written);
        EXPECT_FALSE(written);
        ASSERT_NE(f.Stored("x"), nullptr);
        EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "old");
        EXPECT_EQ(f.Stored("x")->m_Calendars,
                  c.inReadOnly ? CHandlerArray({f.m_A, &readOnly}) : CHandlerArray({f.m_A}));
        EXPECT_TRUE(f.m_A->m_Written.empty() && f.m_B->m_Written.empty() && readOnly.m_Written.empty());
        EXPECT_TRUE(f.m_A->m_Removed.empty() && readOnly.m_Removed.empty());
        // The day's query shows that the item is still filed under its day and not merely kept by
        // UID.
        EXPECT_EQ(f.Day(2024, 1, 1), std::vector<std::string>({"old"}));
        // Deleted directly, the same.
        if (c.inReadOnly)
        {
            // One calendar that may not be changed holds back the whole deletion: A is not asked
            // to remove the item either, although A could.
            EXPECT_FALSE(f.m_Store.DeleteComponent("x", nullptr, true, false));
            ASSERT_NE(f.Stored("x"), nullptr);
            EXPECT_TRUE(readOnly.m_Removed.empty() && f.m_A->m_Removed.empty());
            // As a calendar reports a deletion it made itself, it goes.
            EXPECT_TRUE(f.m_Store.DeleteComponent("x", &readOnly, true, true));
        }
        f.m_Store.m_Handlers.erase("R");
    }
}

TEST(StoreFlush, OverwriteKeepingCalendarsWritesNothing)
{
    StoreFixture f;
    f.Add(Event("x", "old", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    // These flags replace the text but keep the stored item's calendars, so B, though named,
    // neither gains the item nor is written.
    f.Add(Event("x", "new", "DTSTART:20240101T100000Z\n"), {f.m_B}, 0x12);
    f.Flush();
    EXPECT_STREQ(icalcomponent_get_summary(f.Stored("x")->m_Component), "new");
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_A}));
    EXPECT_TRUE(f.m_A->m_Written.empty());
    EXPECT_TRUE(f.m_B->m_Written.empty());
}

TEST(StoreFlush, DeleteFromOneCalendarThenTheLast)
{
    // Both sets of flags take the item out of the named calendar. With the first the calendar is
    // asked to remove it; with the second it is not, as the expected lists below show.
    for (int flags : {6, 0x8004})
    {
        StoreFixture f;
        f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {f.m_A, f.m_B});
        f.Flush();
        // The text carries nothing but UID and summary: a deletion finds the stored item by its
        // UID and does not need its times.
        f.Add(Event("x", "x", ""), {f.m_A}, flags);
        EXPECT_TRUE(f.Flush());
        ASSERT_NE(f.Stored("x"), nullptr);
        // While another calendar still has the item, it stays stored with the shorter list; the
        // second deletion takes the last one and the record goes.
        EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_B}));
        f.Add(Event("x", "x", ""), {f.m_B}, flags);
        f.Flush();
        EXPECT_EQ(f.Stored("x"), nullptr);
        // Looks for null entries: an item that goes must be erased from its buckets, not leave an
        // empty slot.
        EXPECT_TRUE(Buckets(f.m_Store, nullptr).empty());
        std::vector<std::string> expected =
            flags == 6 ? std::vector<std::string>({"x"}) : std::vector<std::string>();
        EXPECT_EQ(f.m_A->m_Removed, expected);
        EXPECT_EQ(f.m_B->m_Removed, expected);
        // Position 0 means that x is the first item whose alarms were removed; this must happen
        // with both sets of flags.
        EXPECT_EQ(f.m_Services.m_RemovedAlarms.Index("x"), 0);
    }
}

// Deleting many items from their calendars at once leaves the store as
// deleting them one by one does (an item in two calendars stays in the
// other, a series goes with its exception, an item of a calendar that may
// not be written stays), and each calendar is asked once to remove its
// items.
TEST(StoreDelete, ManyItemsLeaveTheirCalendarsWithOneRequestEach)
{
    // Fills two stores alike, one for the deletion in bulk and one for the deletions one by one.
    auto fill = [](StoreFixture& f)
    {
        for (int i = 0; i < 20; i++)
            f.Add(Event("a" + std::to_string(i), "a", "DTSTART:20240101T100000Z\n"), {f.m_A});
        f.Add(Event("both", "both", "DTSTART:20240101T100000Z\n"), {f.m_A, f.m_B});
        f.Add(Event("series", "series", "DTSTART:20240108T093000Z\nRRULE:FREQ=WEEKLY\n"), {f.m_B});
        f.Add(Event("series", "moved", "RECURRENCE-ID:20240115T093000Z\nDTSTART:20240116T093000Z\n"), {f.m_B});
        RecordingCalendar* kept = new RecordingCalendar(L"C");
        kept->m_ReadOnly = true;
        f.m_Store.m_Handlers["C"] = kept;
        f.Add(Event("kept", "kept", "DTSTART:20240101T100000Z\n"), {kept});
        f.Flush();
    };
    // Calendars are given by name because each store has handler objects of its own; the names are
    // looked up in the store concerned.
    std::vector<std::pair<std::string, const char*>> items;
    // Takes a0, a2 and so on up to a18, ten items, and leaves the odd ones, so a deletion that
    // reached too far would show.
    for (int i = 0; i < 20; i += 2)
        items.push_back({"a" + std::to_string(i), "A"});
    items.push_back({"both", "B"});
    items.push_back({"series", "B"});
    items.push_back({"kept", "C"});
    // This UID is not stored; it must be passed over without stopping the others.
    items.push_back({"missing", "A"});

    StoreFixture together;
    StoreFixture oneByOne;
    fill(together);
    fill(oneByOne);
    std::vector<std::pair<wxString, CCalendarHandler*>> list;
    for (const auto& item : items)
        list.push_back({wxString::FromUTF8(item.first.c_str()), together.m_Store.FindHandler(item.second)});
    together.m_Store.DeleteFromCalendars(list);
    for (const auto& item : items)
        oneByOne.m_Store.DeleteComponent(wxString::FromUTF8(item.first.c_str()),
                                         oneByOne.m_Store.FindHandler(item.second), true, false);

    // Eleven entries of the list name A, the ten items and the missing one, yet A gets a single
    // request; B gets one for its two.
    EXPECT_EQ(together.m_A->m_Removes, 1);
    EXPECT_EQ(together.m_B->m_Removes, 1);
    EXPECT_EQ(together.m_A->m_Removed, oneByOne.m_A->m_Removed);
    EXPECT_EQ(together.m_B->m_Removed, oneByOne.m_B->m_Removed);
    EXPECT_EQ(together.MarchAndTasks(), oneByOne.MarchAndTasks());
    for (StoreFixture* f : {&together, &oneByOne})
    {
        std::vector<std::string> stored;
        for (const auto& entry : f->m_Store.m_Components)
            stored.push_back(std::string(entry.first.utf8_str()));
        // Sorted as text, so "a19" comes before "a3". Neither the series nor its exception is in
        // the list, as both left with the deletion.
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, std::vector<std::string>({"a1", "a11", "a13", "a15", "a17", "a19", "a3", "a5", "a7", "a9",
                                                    "both", "kept"}));
        // The read-only calendar is not even asked, and its item stays.
        EXPECT_EQ(static_cast<RecordingCalendar*>(f->m_Store.FindHandler("C"))->m_Removes, 0);
        EXPECT_EQ(f->Stored("both")->m_Calendars, CHandlerArray({f->m_A}));
    }
}

TEST(StoreFlush, AFirstFlushWithADeleteOrMoveStoresOnlyTheAddedItems)
{
    // Into an empty store, plain adds go in as new items at once; a delete
    // or a move among them names an item that is not there and stores
    // nothing, whatever comes before or after it. The items' day is 5
    // March in this zone (not from 11 hours east of UTC on).
    ScopedTimeZone zone("Europe/Berlin");
    for (int flags : {4, 6, 0x8004, 9})
    {
        SCOPED_TRACE(flags);
        StoreFixture f;
        f.Add(Event("a", "a", "DTSTART:20250305T100000Z\n"), {f.m_A});
        // Placed between two plain adds, so that an item before it and one after it are both seen
        // to be stored.
        f.Add(Event("gone", "gone", "DTSTART:20250305T110000Z\n"), {f.m_A}, flags);
        f.Add(Event("b", "b", "DTSTART:20250305T120000Z\n"), {f.m_B});
        f.Flush();
        EXPECT_EQ(f.m_Store.m_Components.size(), 2u);
        EXPECT_EQ(f.Stored("gone"), nullptr);
        ASSERT_NE(f.Stored("a"), nullptr);
        ASSERT_NE(f.Stored("b"), nullptr);
        EXPECT_EQ(f.Day(2025, 3, 5), std::vector<std::string>({"a", "b"}));
        // The store goes on from there: a later copy merges, a later item adds.
        f.Add(Event("a", "a2", c_Stamp2 + std::string("DTSTART:20250305T100000Z\n")), {f.m_A});
        f.Add(Event("c", "c", "DTSTART:20250305T130000Z\n"), {f.m_A});
        // The second copy of "a" carries a LAST-MODIFIED and the stored one none, which makes it
        // the newer: the text becomes "a2", and with "c" the store holds three items, not four.
        f.Flush();
        EXPECT_EQ(f.m_Store.m_Components.size(), 3u);
        EXPECT_EQ(f.Day(2025, 3, 5), std::vector<std::string>({"a2", "b", "c"}));
    }
}

TEST(StoreFlush, MoveRemovesFromOldCalendarsAndWritesToTheNewOne)
{
    StoreFixture f;
    RecordingCalendar target(L"H");
    f.Add(Event("x", "stored", "DTSTART:20240101T100000Z\n"), {f.m_A, f.m_B});
    f.Flush();
    // A move uses the UID and the new calendar only. The text handed in is dropped, and what
    // reaches the target is the stored item.
    f.Add(Event("x", "ignored", ""), {&target}, 9);
    f.Flush();
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({&target}));
    // Both calendars that had the item are asked to remove it, not just the first.
    EXPECT_EQ(f.m_A->m_Removed, std::vector<std::string>({"x"}));
    EXPECT_EQ(f.m_B->m_Removed, std::vector<std::string>({"x"}));
    ASSERT_EQ(target.m_Written.size(), 1u);
    EXPECT_TRUE(Has(target.m_Written[0], "SUMMARY:stored"));
}

TEST(StoreFlush, CopyAddsTheCalendarAndWritesAll)
{
    StoreFixture f;
    f.Add(Event("x", "stored", std::string("DTSTART:20240101T100000Z\n") + c_Stamp2), {f.m_A});
    f.Flush();
    // Unlike a move, a copy adds B to the stored list. The text handed in is older, so the stored
    // one is what B gets.
    f.Add(Event("x", "older", std::string("DTSTART:20240101T100000Z\n") + c_Stamp1), {f.m_B}, 1);
    f.Flush();
    EXPECT_EQ(f.Stored("x")->m_Calendars, CHandlerArray({f.m_A, f.m_B}));
    // A is written again too, although it had the item before.
    ASSERT_EQ(f.m_A->m_Written.size(), 1u);
    ASSERT_EQ(f.m_B->m_Written.size(), 1u);
    EXPECT_TRUE(Has(f.m_B->m_Written[0], "SUMMARY:stored"));
}

TEST(StoreFlush, EachCalendarGetsOneWritePerFlushAndRefusalsAreReported)
{
    StoreFixture f;
    f.m_A->m_WriteResult = false;
    f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {f.m_A}, 3);
    f.Add(Event("y", "y", "DTSTART:20240101T100000Z\n"), {f.m_A}, 3);
    bool written = true;
    // The two answers differ: the return value tells that the flush had something to merge, the
    // argument whether the calendars took what was written.
    EXPECT_TRUE(f.m_Store.FlushComponents(written));
    EXPECT_FALSE(written);
    // m_Writes counts requests and m_Written items: both items reach A in one request.
    EXPECT_EQ(f.m_A->m_Writes, 1);
    EXPECT_EQ(f.m_A->m_Written.size(), 2u);
    // A refused write does not take the items back out of the store.
    EXPECT_EQ(f.m_Store.m_Components.size(), 2u);
}

TEST(StoreFlush, EveryWrittenChangeIsStampedInUtc)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 14, 30, 5));
    // Berlin is one hour ahead of UTC on 15 March, before summer time, so 14:30:05 there is
    // 13:30:05 UTC. A stamp written in local time would read 143005.
    const char* const now = "20250315T133005Z";
    struct Case
    {
        const char* what;
        std::function<void(StoreFixture&)> change;
    };
    const Case cases[] = {
        {"an edit", [](StoreFixture& f) { f.Add(Event("x", "edited", "DTSTART:20240101T100000Z\n"), {f.m_A}, 3); }},
        {"a move to the next day", [](StoreFixture& f) { f.m_Store.MoveToNextDay("x"); }},
        {"a move to another calendar", [](StoreFixture& f) { f.Add(Event("x", "x", ""), {f.m_A}, 9); }},
        {"a copy", [](StoreFixture& f) { f.Add(Event("x", "x", ""), {f.m_A}, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        // Stamps as other programs write them: a floating DTSTAMP, a zoned
        // LAST-MODIFIED.
        f.Add(Event("x", "x",
                    "DTSTART:20240101T100000Z\nDTSTAMP:20240101T000000\n"
                    "LAST-MODIFIED;TZID=Europe/Berlin:20240101T000000\n"),
              {f.m_B});
        f.Flush();
        // The item starts in B alone. Some of the changes name A and one names no calendar, so
        // where the write arrives depends on the case.
        c.change(f);
        f.Flush();
        // Joins the texts of both calendars, so the check covers each text written, wherever it
        // went.
        std::vector<std::string> written = f.m_A->m_Written;
        written.insert(written.end(), f.m_B->m_Written.begin(), f.m_B->m_Written.end());
        ASSERT_FALSE(written.empty());
        for (const std::string& text : written)
        {
            // The line break before the name and the one after the value pin the whole line: a
            // TZID parameter left over from the old stamp, or a missing Z, would not match.
            EXPECT_TRUE(Has(text, std::string("\r\nLAST-MODIFIED:") + now + "\r\n")) << text;
            EXPECT_TRUE(Has(text, std::string("\r\nDTSTAMP:") + now + "\r\n")) << text;
            // First and last find agree when the name occurs once: the old stamp was replaced and
            // no second one added beside it.
            EXPECT_EQ(text.find("LAST-MODIFIED"), text.rfind("LAST-MODIFIED"));
            EXPECT_EQ(text.find("DTSTAMP"), text.rfind("DTSTAMP"));
        }
    }
    // Items read from a calendar keep their stamps.
    StoreFixture f;
    f.Add(Event("y", "y", "DTSTART:20240101T100000Z\nDTSTAMP:20240101T000000Z\n"), {f.m_A});
    f.Flush();
    EXPECT_TRUE(f.m_A->m_Written.empty());
    // Merely storing an item that was read must not invent a LAST-MODIFIED, or it would look newer
    // than the calendar's own copy.
    EXPECT_FALSE(icalcomponent_get_first_property(f.Stored("y")->m_Component, ICAL_LASTMODIFIED_PROPERTY));
}

// A merge of many stored items takes them out of their day buckets and the
// task list together: what it leaves is what merging them one by one leaves,
// every list in the same order and each item in it once, and the calendar
// is written once with the same items. Events move to other days, series
// cover every day, an item changes its kind and one is deleted among them.
TEST(StoreFlush, ALargeMergeLeavesTheStoreAsMergingItemsOneByOne)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The clock stands still, so the stamps put on written items are the same in both stores and
    // the texts can be compared whole.
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 14, 30, 5));
    // Makes item i the same way for both stores. Its day is 1 + (i * 7 + shift) % 28, which stays
    // within March: item 5 falls on the 8th and with a shift of 3 on the 11th.
    auto item = [](int i, const std::string& summary, int shift, bool otherKind)
    {
        const std::string uid = "i" + std::to_string(i);
        char date[16];
        snprintf(date, sizeof date, "202503%02d", 1 + (i * 7 + shift) % 28);
        // The remainder by 3 gives an event, a daily series or a task. With otherKind a task
        // becomes an event and the others a task: item 30 turns from event to task, item 32 from
        // task to event.
        const int kind = otherKind ? (i % 3 == 2 ? 0 : 2) : i % 3;
        if (kind == 0)
            return Event(uid, summary, std::string("DTSTART:") + date + "T090000Z\nDTEND:" + date + "T100000Z\n");
        if (kind == 1)
            return Event(uid, summary, std::string("DTSTART:") + date + "T080000Z\nRRULE:FREQ=DAILY\n");
        return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\nDUE:" + date + "T120000Z\r\nEND:VTODO\r\n";
    };
    const int count = 160;
    std::vector<int> changed;
    for (int i = 0; i < count; i += 2)
        changed.push_back(i);
    // Every second of 160 items gives 80. The check keeps the batch large should the count be
    // lowered.
    ASSERT_GE(changed.size(), 64u);
    auto change = [&](StoreFixture& f, int i)
    {
        // Deleted in the midst of the edits, with no calendar named, so the merge has to drop one
        // record while it files others again.
        if (i == 40)
            f.Add(Event("i40", "", ""), {}, CCalendarManager::ADD_DELETE);
        else
            f.Add(item(i, "c" + std::to_string(i), 3, i == 30 || i == 32), {f.m_A},
                  CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    };
    StoreFixture together;
    StoreFixture oneByOne;
    for (StoreFixture* f : {&together, &oneByOne})
    {
        for (int i = 0; i < count; i++)
            f->Add(item(i, "s" + std::to_string(i), 0, false), {f->m_A});
        f->Flush();
    }
    // All 80 changes wait for a single flush here; the other store flushes after each one.
    for (int i : changed)
        change(together, i);
    together.Flush();
    for (int i : changed)
    {
        change(oneByOne, i);
        oneByOne.Flush();
    }

    // Turns each bucket and the task list into one line of summaries in stored order, so that two
    // stores can be compared although their records have different addresses.
    auto lists = [](StoreFixture& f)
    {
        std::vector<std::string> seen;
        auto line = [](const char* name, const CComponentArray& items)
        {
            std::string text = name;
            // Told apart by address, so a record filed twice is marked, while two records with the
            // same summary are not.
            std::set<const CalendarComponent*> once;
            for (const CalendarComponent* entry : items)
            {
                text += std::string(" ") + icalcomponent_get_summary(entry->m_Component);
                if (!once.insert(entry).second)
                    text += "(again)";
            }
            return text;
        };
        for (int index = 0; index < CCalendarManager::c_DayBuckets; index++)
            seen.push_back(line(std::to_string(index).c_str(), f.m_Store.BucketItems(index)));
        seen.push_back(line("tasks", f.m_Store.m_Tasks));
        return seen;
    };
    const std::vector<std::string> seen = lists(together);
    EXPECT_EQ(seen, lists(oneByOne));
    // The comparison above would pass if both ways filed an item twice, so repeats are looked for
    // on their own.
    for (const std::string& list : seen)
        EXPECT_FALSE(Has(list, "(again)")) << list;
    EXPECT_EQ(together.MarchAndTasks(), oneByOne.MarchAndTasks());
    EXPECT_EQ(together.Stored("i40"), nullptr);
    ASSERT_NE(together.Stored("i30"), nullptr);
    EXPECT_EQ(icalcomponent_isa(together.Stored("i30")->m_Component), ICAL_VTODO_COMPONENT);

    EXPECT_EQ(together.m_A->m_Writes, 1);
    std::vector<std::string> written = together.m_A->m_Written;
    std::vector<std::string> expected = oneByOne.m_A->m_Written;
    // The order within one request need not be that of many requests, so just the contents are
    // compared.
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    // The deleted item is not written: 80 - 1 = 79 texts.
    EXPECT_EQ(written.size(), changed.size() - 1);
    EXPECT_EQ(written, expected);
}

TEST(StoreFlush, EmptyFlushChangesNothingAndTellsNobody)
{
    StoreFixture f;
    EXPECT_FALSE(f.Flush());
    EXPECT_EQ(f.m_Services.m_AlarmRebuilds, 0);
    EXPECT_EQ(f.m_Services.m_ManagerPosts, 0);
    // One real item moves both counters to 1, which shows that the zeros above come from the empty
    // flush and not from counters that never move.
    f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    EXPECT_EQ(f.m_Services.m_AlarmRebuilds, 1);
    EXPECT_EQ(f.m_Services.m_ManagerPosts, 1);
}

TEST(StoreFlush, RulesAreNormalisedInMemoryOnly)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    // The rule names no weekday. In memory it gets the one of its start, and 15 May 2024 is a
    // Wednesday.
    f.Add(Event("w", "w", "DTSTART:20240515T100000\nRRULE:FREQ=WEEKLY\n"), {f.m_A}, 3);
    f.Add(Event("y", "y", "DTSTART:20240512T100000\nRRULE:FREQ=YEARLY;INTERVAL=2;BYDAY=1SU;BYMONTH=5\n"),
          {f.m_A}, 3);
    f.Flush();
    icalrecurrencetype rule;
    ASSERT_TRUE(CCalendarManager::GetRule(f.Stored("w"), rule));
    EXPECT_EQ(rule.freq, ICAL_WEEKLY_RECURRENCE);
    EXPECT_EQ(icalrecurrencetype_day_day_of_week(rule.by_day[0]), ICAL_WEDNESDAY_WEEKDAY);
    ASSERT_TRUE(CCalendarManager::GetRule(f.Stored("y"), rule));
    EXPECT_EQ(rule.freq, ICAL_MONTHLY_RECURRENCE);
    // A rule for a weekday of one month every 2 years is kept as a monthly one: 2 * 12 = 24
    // months, still limited to May.
    EXPECT_EQ(rule.interval, 24);
    EXPECT_EQ(rule.by_month[0], 5);
    // What the calendars get is the rule as written.
    ASSERT_EQ(f.m_A->m_Written.size(), 2u);
    // The parts of a rule may be written in either order, so both are taken; FREQ and INTERVAL
    // must be those handed in.
    for (const std::string& text : f.m_A->m_Written)
        EXPECT_TRUE(Has(text, "RRULE:FREQ=WEEKLY\r\n") ||
                    Has(text, "FREQ=YEARLY;INTERVAL=2;BYMONTH=5;BYDAY=1SU") ||
                    Has(text, "FREQ=YEARLY;INTERVAL=2;BYDAY=1SU;BYMONTH=5"))
            << text;
}

TEST(StoreModel, ClearOfOneCalendarKeepsSharedItems)
{
    // The items' day is 1 January in this zone (the day before from 11
    // hours west of UTC on).
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    f.Add(Event("shared", "s", "DTSTART:20240101T100000Z\n"), {f.m_A, f.m_B});
    f.Add(Event("own", "o", "DTSTART:20240101T100000Z\n"), {f.m_A});
    // Brings in the task list, which the clearing must empty along with the buckets.
    f.Add("BEGIN:VTODO\nUID:task\nSUMMARY:t\nEND:VTODO\n", {f.m_A});
    f.Flush();
    f.m_Store.Clear("A", false);
    EXPECT_EQ(f.Stored("shared")->m_Calendars, CHandlerArray({f.m_B}));
    EXPECT_EQ(f.Stored("own"), nullptr);
    EXPECT_EQ(f.Stored("task"), nullptr);
    EXPECT_TRUE(f.m_Store.m_Tasks.empty());
    // The shared item loses A from its list but not its place: 1 January is bucket 0.
    EXPECT_EQ(Buckets(f.m_Store, f.Stored("shared")), Range(0, 0));
    // With false as second argument the clearing drops the items and keeps the calendar's handler.
    EXPECT_EQ(f.m_Store.FindHandler("A"), f.m_A);
    EXPECT_EQ(f.m_Services.m_Notified.back(), "A");
}

TEST(StoreModel, FullClearKeepsHandlersUnlessAsked)
{
    StoreFixture f;
    f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    // Left pending on purpose: a full clear must drop this one too, or the next flush would bring
    // it back.
    f.Add(Event("y", "y", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.m_Store.Clear("", false);
    EXPECT_TRUE(f.m_Store.m_Components.empty());
    EXPECT_TRUE(f.m_Store.m_PendingComponents.empty());
    for (CComponentArray* bucket : f.m_Store.m_DayBuckets)
        EXPECT_EQ(bucket, nullptr);
    EXPECT_TRUE(f.m_Store.m_EveryDay.empty());
    // The fixture's two calendars outlive the first clear; the second, called with true, removes
    // them.
    EXPECT_EQ(f.m_Store.m_Handlers.size(), 2u);
    f.m_Store.Clear("", true);
    EXPECT_TRUE(f.m_Store.m_Handlers.empty());
}

TEST(StoreModel, UnknownCalendarClearOnlyWarns)
{
    StoreFixture f;
    f.Add(Event("x", "x", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    // A name that no handler has must not end up clearing everything.
    f.m_Store.Clear("nothing", false);
    EXPECT_NE(f.Stored("x"), nullptr);
}

TEST(StoreDelete, ReadOnlyItemsStayInABulkDelete)
{
    StoreFixture f;
    f.Add(Event("x", "x", "DTSTART:20240101T100000Z\nX-VANTORELLE-READONLY:1\n"), {f.m_A});
    f.Add(Event("y", "y", "DTSTART:20240101T100000Z\n"), {f.m_A});
    f.Flush();
    wxArrayString uids;
    uids.Add("x");
    uids.Add("y");
    uids.Add("missing");
    // The array serves both ways: it brings the UIDs to delete and comes back holding those that
    // stayed because they are read-only. A UID that is not stored is left out of it as well.
    EXPECT_TRUE(f.m_Store.DeleteComponents(uids));
    ASSERT_EQ(uids.size(), 1u);
    EXPECT_EQ(uids[0], "x");
    EXPECT_NE(f.Stored("x"), nullptr);
    EXPECT_EQ(f.Stored("y"), nullptr);
    EXPECT_EQ(f.m_A->m_Removed, std::vector<std::string>({"y"}));
}

TEST(StoreDelete, MoveToNextDayShiftsStartAndEnd)
{
    StoreFixture f;
    // An all-day item for 31 January; its DTEND is the first day after it. The shift crosses the
    // end of the month, so the start has to become 1 February.
    f.Add(Event("x", "x", "DTSTART;VALUE=DATE:20240131\nDTEND;VALUE=DATE:20240201\n"), {f.m_A});
    f.Flush();
    EXPECT_TRUE(CCalendarManager::IsMovable(f.Stored("x")->m_Component));
    f.m_Store.MoveToNextDay("x");
    f.Flush();
    icaltimetype start = icalcomponent_get_dtstart(f.Stored("x")->m_Component);
    // The start must remain a date; turned into a date with a time it would no longer be an
    // all-day item.
    EXPECT_TRUE(start.is_date);
    EXPECT_EQ(start.month, 2);
    EXPECT_EQ(start.day, 1);
    EXPECT_EQ(f.m_A->m_Written.size(), 1u);
}

TEST(StoreExceptions, ExceptionBecomesItsOwnItemAndTheCalendarsSeeThemAsWritten)
{
    StoreFixture f;
    f.Add(Event("abc", "master", "DTSTART:20240108T093000Z\nDTEND:20240108T103000Z\nRRULE:FREQ=WEEKLY\n"),
          {f.m_A});
    f.Flush();
    f.Add(Event("abc", "moved",
                "RECURRENCE-ID:20240115T093000Z\nDTSTART:20240116T093000Z\nDTEND:20240116T103000Z\n"),
          {f.m_A}, 3);
    f.Flush();
    // The exception's key is the series' UID with the RECURRENCE-ID appended, so the two do not
    // collide in the store although the calendar gives them one UID.
    CalendarComponent* exception = f.Stored("abc20240115T093000Z");
    ASSERT_NE(exception, nullptr);
    CalendarComponent* master = f.Stored("abc");
    EXPECT_TRUE(CUtil::IsReadOnly(master->m_Component, nullptr, true));
    EXPECT_TRUE(CUtil::IsReadOnly(exception->m_Component, nullptr, true));
    // The series excludes 15 January in memory; otherwise that week would show the occurrence at
    // its old time besides the moved one.
    ASSERT_NE(icalcomponent_get_first_property(master->m_Component, ICAL_EXDATE_PROPERTY), nullptr);
    // Written back as the calendar knows it: its own UID, no store marks.
    ASSERT_EQ(f.m_A->m_Written.size(), 1u);
    const std::string& text = f.m_A->m_Written[0];
    EXPECT_TRUE(Has(text, "UID:abc\r\n")) << text;
    EXPECT_FALSE(Has(text, "X-VANTORELLE")) << text;
    // The clone belongs to the caller, who frees it. The EXDATE the store added is gone from it,
    // while the stored record keeps its own.
    icalcomponent* clone = CCalendarManager::CloneForCalendar(master->m_Component);
    EXPECT_EQ(icalcomponent_get_first_property(clone, ICAL_EXDATE_PROPERTY), nullptr);
    icalcomponent_free(clone);
}

// A series with a stored exception carries the store's marks in memory;
// an edit of the series (alone or among many) reaches the calendar as the
// calendar knows it, without them.
TEST(StoreExceptions, AnEditedSeriesReachesItsCalendarWithoutTheStoresMarks)
{
    // One round edits the series alone, the other together with 80 more items, 81 in one flush.
    for (int others : {0, 80})
    {
        SCOPED_TRACE(others);
        StoreFixture f;
        f.Add(Event("abc", "master", "DTSTART:20240108T093000Z\nDTEND:20240108T103000Z\nRRULE:FREQ=WEEKLY\n"),
              {f.m_A});
        f.Add(Event("abc", "moved",
                    "RECURRENCE-ID:20240115T093000Z\nDTSTART:20240116T093000Z\nDTEND:20240116T103000Z\n"),
              {f.m_A});
        for (int i = 0; i < others; i++)
            f.Add(Event("o" + std::to_string(i), "other", "DTSTART:20240110T093000Z\n"), {f.m_A});
        f.Flush();
        // The marks must be there before the edit; otherwise their absence from the written texts
        // would prove nothing.
        ASSERT_NE(CUtil::GetFirstXProperty(f.Stored("abc")->m_Component, "X-VANTORELLE-READONLY"), nullptr);

        // The new text has neither marks nor EXDATE, so what the record shows after the flush was
        // put there again by the store.
        f.Add(Event("abc", "renamed", "DTSTART:20240108T093000Z\nDTEND:20240108T103000Z\nRRULE:FREQ=WEEKLY\n"),
              {f.m_A}, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
        for (int i = 0; i < others; i++)
            f.Add(Event("o" + std::to_string(i), "edited", "DTSTART:20240110T093000Z\n"), {f.m_A},
                  CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
        f.Flush();
        ASSERT_EQ(f.m_A->m_Writes, 1);
        // The exception was not edited and is not written: just the series and the other items.
        ASSERT_EQ(f.m_A->m_Written.size(), static_cast<size_t>(others + 1));
        for (const std::string& text : f.m_A->m_Written)
        {
            EXPECT_FALSE(Has(text, "X-VANTORELLE")) << text;
            EXPECT_FALSE(Has(text, "EXDATE")) << text;
        }
        // In memory the series is marked and excludes its moved occurrence
        // again.
        CalendarComponent* master = f.Stored("abc");
        EXPECT_STREQ(icalcomponent_get_summary(master->m_Component), "renamed");
        EXPECT_TRUE(CUtil::IsReadOnly(master->m_Component, nullptr, true));
        EXPECT_NE(icalcomponent_get_first_property(master->m_Component, ICAL_EXDATE_PROPERTY), nullptr);
    }
}

TEST(StoreThreads, WorkersHandItemsInWhileTheMainThreadFlushes)
{
    // The items' day, the store's first, is 1 January in this zone.
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    // A constant known at compile time, so the workers' lambda can use it without capturing it.
    const int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; t++)
    {
        workers.emplace_back(
            [&f, t]()
            {
                for (int i = 0; i < perThread; i++)
                {
                    // Thread and number make each UID unique, so no two items merge, and one lost
                    // or stored twice shows in the totals.
                    std::string uid = "t" + std::to_string(t) + "-" + std::to_string(i);
                    icalcomponent* comp =
                        icalcomponent_new_from_string(Event(uid, uid, "DTSTART:20240101T100000Z\n").c_str());
                    f.m_Store.AddComponent(comp, {f.m_A}, 0);
                }
            });
    }
    // How many items a given flush finds is left open; these run to meet the workers in the middle
    // of handing in.
    for (int i = 0; i < 50; i++)
        f.Flush();
    for (std::thread& worker : workers)
        worker.join();
    // Needed after the joins, as items may have come in after the last of the flushes above. After
    // it, 4 * 300 = 1200 items are stored.
    f.Flush();
    EXPECT_EQ(f.m_Store.m_Components.size(), 4u * perThread);
    ASSERT_NE(f.m_Store.m_DayBuckets[0], nullptr);
    // The items share one day, so bucket 0 must hold all 1200: the filing has to be as complete as
    // the look-up by UID.
    EXPECT_EQ(f.m_Store.m_DayBuckets[0]->size(), 4u * perThread);
}

// The bucket ranges are kept in whole minutes: a range may only ever be
// widened by the rounding, never narrowed, so that no event is passed over
// on a day it touches; with whole minutes the answer is exact.
TEST(StoreModel, BucketRangesInMinutesNeverMissADayTheEventTouches)
{
    typedef CCalendarManager::BucketRange Range;
    // The yardstick in milliseconds: the range includes both its ends, the day its start but not
    // its end. A range that ends exactly at midnight therefore still touches the day beginning
    // then.
    auto missesExactly = [](int64_t rangeFrom, int64_t rangeTo, int64_t from, int64_t to)
    { return rangeFrom >= to || rangeTo < from; };
    // The same question put to the store's type: the range is turned into minutes by
    // FromMilliseconds, the day's two bounds by CeilMinutes.
    auto misses = [](int64_t rangeFrom, int64_t rangeTo, int64_t from, int64_t to)
    {
        return Range::FromMilliseconds(rangeFrom, rangeTo)
            .Misses(Range::CeilMinutes(from), Range::CeilMinutes(to));
    };
    const int64_t day = 86400000;
    const int64_t minute = 60000;
    const int64_t d = 20000 * day; // a midnight in 2024
    struct Case
    {
        int64_t m_From, m_To;
    };
    // Ranges at and around the day's bounds: ones that touch midnight or stop a millisecond before
    // it, ones that lie within a single minute, ones with open ends, and ones before 1970, whose
    // negative values must not be rounded towards zero.
    const Case ranges[] = {{d - 1, d},
                           {d, d},
                           {d + day - 1, d + day + 5},
                           {d - day, d - 1},
                           {d + day, d + 2 * day},
                           {d - 59999, d - 1},
                           {d + 1, d + 59999},
                           {d - 5 * day, INT64_MAX},
                           {INT64_MIN, d - 1},
                           {INT64_MIN, INT64_MAX},
                           {-3 * day - 1, -3 * day + 1},
                           {d + 40000, d + 40000},
                           {d - 59000, d - 45000},
                           {d + day - 20000, d + day - 10000}};
    // Days need not start on a whole minute (zones with offsets in seconds).
    const int64_t days[] = {d, d - day, d + day, -3 * day, -4 * day, d + 30000, d - day - 30000};
    for (const Case& range : ranges)
    {
        for (int64_t from : days)
        {
            SCOPED_TRACE(testing::Message() << range.m_From << ".." << range.m_To << " day " << from);
            // Holds in one direction only: a day passed over in minutes must be passed over in
            // milliseconds too. The reverse may fail, as rounding can keep an event that the exact
            // test drops.
            EXPECT_TRUE(!misses(range.m_From, range.m_To, from, from + day) ||
                        missesExactly(range.m_From, range.m_To, from, from + day));
        }
    }
    // Whole minutes: the same answer as in milliseconds.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; i++)
    {
        const int64_t from = (static_cast<int64_t>(random() % 2000000) - 1000000) * minute;
        const int64_t to = from + static_cast<int64_t>(random() % 5000) * minute;
        // Dividing before multiplying cuts the minutes to whole days: 5000 / 1440 = 3, so the day
        // starts at a midnight, 3 * 86400000.
        const int64_t dayFrom = (static_cast<int64_t>(random() % 2000000) - 1000000) / 1440 * day;
        ASSERT_EQ(misses(from, to, dayFrom, dayFrom + day), missesExactly(from, to, dayFrom, dayFrom + day))
            << from << ".." << to << " day " << dayFrom;
        // Off the minute, rounding may only keep an event in.
        const int64_t offFrom = from + static_cast<int64_t>(random() % (2 * minute)) - minute;
        // The two ends are shifted separately, each by up to a minute either way, so the end is
        // held at or after the start.
        const int64_t offTo = std::max(offFrom, to + static_cast<int64_t>(random() % (2 * minute)) - minute);
        const int64_t offDay = dayFrom + static_cast<int64_t>(random() % (2 * minute)) - minute;
        if (misses(offFrom, offTo, offDay, offDay + day))
        {
            ASSERT_TRUE(missesExactly(offFrom, offTo, offDay, offDay + day))
                << offFrom << ".." << offTo << " day " << offDay;
        }
    }
    // Instants beyond what 32-bit minutes hold widen to an open end.
    const int64_t far = int64_t(1) << 50;
    // 2^50 milliseconds are about 18.8 billion minutes, far above the 2.1 billion a signed 32-bit
    // number holds. Cut off instead of widened, such a bound could land anywhere and hide an
    // event.
    EXPECT_FALSE(misses(-far, far, 0, day));
    EXPECT_FALSE(misses(INT64_MIN, INT64_MAX, far, far + day));
    EXPECT_FALSE(misses(INT64_MIN, d, -far, -far + day));
    EXPECT_FALSE(misses(0, far, far, far + day));
    // A plain range must still be told apart from a day it does not reach; a type that never
    // missed anything would pass the four checks above.
    EXPECT_TRUE(misses(0, day, 5 * day, 6 * day));
}
