// The store's generation: whoever keeps pointers to stored items gathers
// again when it changed, so every way a stored item goes, is replaced or
// comes in must change it, and reading must not. The store's changes name
// the records each change touched, so that a window showing none of them
// need not be drawn again, or tell that they cannot.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// An hour on the morning of 5 March 2024, the day the day-query cases ask for. Without a zone it
// is floating time, so the item falls on that day in whatever zone the test runs.
const std::string c_Timed = "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n";

struct GenerationCase
{
    const char* m_Name;
    std::function<void(StoreFixture&)> m_Action;
    bool m_Changes;
};

TEST(StoreGeneration, ChangesWithEveryDropReplaceOrAddOnly)
{
    // The first three cases read, or flush with nothing pending, so pointers gathered before them
    // stay good. The others add, replace or drop a stored record.
    const GenerationCase cases[] = {
        {"day query", [](StoreFixture& f) { f.Day(2024, 3, 5); }, false},
        {"look-up by UID", [](StoreFixture& f) { f.m_Store.GetComponent(wxString("one")); }, false},
        {"flush without pending items", [](StoreFixture& f) { f.Flush(); }, false},
        {"new item flushed",
         [](StoreFixture& f)
         {
             // A record handed in is pending until a flush stores it, so the case needs both
             // calls.
             f.Add(Event("two", "Two", c_Timed), {f.m_A});
             f.Flush();
         },
         true},
        {"item replaced",
         [](StoreFixture& f)
         {
             // A plain add whose stamps and categories equal the stored ones keeps the stored
             // item; the flag is what makes this a replacement.
             f.Add(Event("one", "One again", c_Timed), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
             f.Flush();
         },
         true},
        {"item deleted",
         [](StoreFixture& f)
         {
             wxArrayString uids;
             uids.Add("one");
             f.m_Store.DeleteComponents(uids);
         },
         true},
        {"calendar cleared", [](StoreFixture& f) { f.m_Store.Clear("A", false); }, true},
        {"everything cleared", [](StoreFixture& f) { f.m_Store.Clear(wxString(), false); }, true},
        {"calendar deleted", [](StoreFixture& f) { f.m_Store.DeleteHandler("A"); }, true},
    };
    for (const GenerationCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreFixture f;
        f.Add(Event("one", "One", c_Timed), {f.m_A});
        f.Flush();
        ASSERT_NE(f.Stored("one"), nullptr);
        // Read after the set-up flush, which adds an item and so changes the number itself.
        const unsigned before = f.m_Store.GetGeneration();
        c.m_Action(f);
        // Just whether the number differs is compared, so an action may raise it more than once: 1
        // before and 3 after passes as a change.
        EXPECT_EQ(f.m_Store.GetGeneration() != before, c.m_Changes);
    }
}

struct ChangesCase
{
    const char* m_Name;
    std::function<void(StoreFixture&)> m_Action;
    // When set, the case's m_Named is empty and is not looked at, as the store then names no
    // records to rely on.
    bool m_Everything;
    // UID -> whether its record is stored after the change; the record
    // named is the one stored under the UID before the change, or after it
    // for a new one.
    std::map<std::string, bool> m_Named;
};

TEST(StoreChanges, NameEachRecordAChangeTouchedOrTellThatEverythingChanged)
{
    // Weekly from Monday 8 January 2024, 09:30 UTC, so the exception case below moves the second
    // occurrence, 15 January, to the 16th.
    const std::string series = "DTSTART:20240108T093000Z\r\nDTEND:20240108T103000Z\r\nRRULE:FREQ=WEEKLY\r\n";
    const ChangesCase cases[] = {
        {"day query", [](StoreFixture& f) { f.Day(2024, 3, 5); }, false, {}},
        {"flush without pending items", [](StoreFixture& f) { f.Flush(); }, false, {}},
        {"new item flushed",
         [](StoreFixture& f)
         {
             f.Add(Event("two", "Two", c_Timed), {f.m_A});
             f.Flush();
         },
         false,
         {{"two", true}}},
        {"item replaced, as a calendar read again hands it in",
         [](StoreFixture& f)
         {
             // The record keeps its address when its item is replaced: the pointer taken before
             // the action must be named and marked as still stored.
             f.Add(Event("one", "One again", c_Timed), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
             f.Flush();
         },
         false,
         {{"one", true}}},
        {"item deleted",
         [](StoreFixture& f)
         {
             wxArrayString uids;
             uids.Add("one");
             f.m_Store.DeleteComponents(uids);
         },
         false,
         {{"one", false}}},
        {"item left the calendar's file",
         [](StoreFixture& f)
         {
             // A is the item's only calendar, so leaving A takes the record out of the store.
             f.Add(Event("one", "One", c_Timed), {f.m_A},
                   CCalendarManager::ADD_DELETE | CCalendarManager::ADD_DELETE_WITHOUT_REMOVE);
             f.Flush();
         },
         false,
         {{"one", false}}},
        {"recurrence exception arrived: its series changes too",
         [](StoreFixture& f)
         {
             // The exception becomes a record of its own, so two records are touched although the
             // case names just the series.
             f.Add(Event("series", "moved",
                         "RECURRENCE-ID:20240115T093000Z\r\nDTSTART:20240116T093000Z\r\nDTEND:20240116T103000Z\r\n"),
                   {f.m_A});
             f.Flush();
         },
         false,
         {{"series", true}}},
        {"calendar cleared", [](StoreFixture& f) { f.m_Store.Clear("A", false); }, true, {}},
        {"calendar deleted", [](StoreFixture& f) { f.m_Store.DeleteHandler("A"); }, true, {}},
        {"more items than are worth naming",
         [](StoreFixture& f)
         {
             // The loop includes the limit itself and so adds one item too many to name: a limit
             // of 10 would give 11 items.
             for (size_t i = 0; i <= CCalendarManager::c_NamedChanges; i++)
                 f.Add(Event("many" + std::to_string(i), "Many", c_Timed), {f.m_A});
             f.Flush();
         },
         true,
         {}},
    };
    for (const ChangesCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreFixture f;
        f.Add(Event("one", "One", c_Timed), {f.m_A});
        f.Add(Event("series", "Series", series), {f.m_A});
        f.Flush();
        // Empties the changes the set-up left, so that the next TakeChanges returns those of the
        // action alone.
        f.m_Store.TakeChanges();
        // A deleted record can no longer be found by its UID, so its address is kept from before
        // the action. Afterwards it may be compared but not followed.
        std::map<std::string, const CalendarComponent*> before;
        for (const char* uid : {"one", "series"})
            before[uid] = f.Stored(uid);
        c.m_Action(f);
        const StoreChanges changes = f.m_Store.TakeChanges();
        EXPECT_EQ(changes.m_Everything, c.m_Everything);
        EXPECT_TRUE(f.m_Store.GetChanges().Empty()) << "taken";
        if (c.m_Everything)
            continue;
        for (const auto& named : c.m_Named)
        {
            SCOPED_TRACE(named.first);
            // An item that is new with this action has no earlier address and is looked up now.
            const CalendarComponent* record =
                before.count(named.first) ? before[named.first] : f.Stored(named.first.c_str());
            ASSERT_NE(record, nullptr);
            const auto found = changes.m_Records.find(record);
            ASSERT_NE(found, changes.m_Records.end());
            EXPECT_EQ(found->second, named.second);
            EXPECT_EQ(f.Stored(named.first.c_str()) != nullptr, named.second);
        }
        // Nothing else than what the change touched: the exception's own
        // record besides its series.
        const size_t exceptions = std::string(c.m_Name).find("exception") != std::string::npos ? 1 : 0;
        EXPECT_EQ(changes.m_Records.size(), c.m_Named.size() + exceptions);
        // A record the change did not touch is not named.
        if (!c.m_Named.count("one"))
        {
            EXPECT_FALSE(changes.Touches(before["one"]));
        }
    }
}
} // namespace
