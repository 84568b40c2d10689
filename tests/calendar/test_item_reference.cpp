// What names a stored item across the event loop: it finds the item again
// after the store changed, or tells that the item is gone. And a copy into
// more calendars writes only those the item gains.
#include "ItemReference.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Five daily occurrences at 09:00 UTC, 3 to 7 March 2025. The RECURRENCE-ID in c_Moved, 4 March
// 09:00, names the second of them, so the two texts belong together and their dates must change
// together.
const std::string c_Series = "BEGIN:VEVENT\r\nUID:series\r\nSUMMARY:Series\r\nDTSTAMP:20250101T000000Z\r\n"
                             "DTSTART:20250303T090000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n";
// It shares the UID with the series, so only the RECURRENCE-ID tells the two items apart. The
// occurrence moves from 09:00 to 11:00.
const std::string c_Moved = "BEGIN:VEVENT\r\nUID:series\r\nSUMMARY:Moved\r\nDTSTAMP:20250101T000000Z\r\n"
                            "RECURRENCE-ID:20250304T090000Z\r\nDTSTART:20250304T110000Z\r\nEND:VEVENT\r\n";

// The fixed DTSTAMP and the absent LAST-MODIFIED matter: the copy test below searches the written
// text for both to see whether the store stamped the item.
std::string Item(const char* kind, const char* uid, const char* summary)
{
    return std::string("BEGIN:") + kind + "\r\nUID:" + uid + "\r\nSUMMARY:" + summary +
           "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250303T090000Z\r\nEND:" + kind + "\r\n";
}
} // namespace

TEST(ItemReference, FindsTheItemAsTheStoreHoldsItNowOrTellsItIsGone)
{
    const struct
    {
        const char* name;
        // What happens to the store after the reference was taken of the
        // item "x" in calendar A.
        std::function<void(StoreFixture&)> change;
        // When null, the loop expects Find to return null and skips the checks on the found item.
        const char* summary; // of the item found; null: gone
        bool merged = true;  // the store merges before the item is looked up
    } cases[] = {
        {"nothing", [](StoreFixture&) {}, "First"},
        {"its content replaced",
         [](StoreFixture& f)
         { f.Add(Item("VEVENT", "x", "Second"), {f.m_A}, CCalendarManager::ADD_OVERWRITE); },
         "Second"},
        {"removed", [](StoreFixture& f) { f.m_Store.DeleteComponent("x", nullptr, true, true); }, nullptr},
        {"removed and another item came under its UID in another calendar",
         [](StoreFixture& f)
         {
             // The UID alone would match again after this, so the expected null shows that the
             // reference also depends on the calendar the item was in.
             f.m_Store.DeleteComponent("x", nullptr, true, true);
             f.Add(Item("VEVENT", "x", "Other"), {f.m_B});
         },
         nullptr},
        {"now a task", [](StoreFixture& f) { f.Add(Item("VTODO", "x", "Task"), {f.m_A}, CCalendarManager::ADD_OVERWRITE); },
         nullptr},
        {"also in another calendar", [](StoreFixture& f) { f.Add(Item("VEVENT", "x", "First"), {f.m_B}); }, "First"},
        {"only pending again, not merged yet",
         [](StoreFixture& f)
         {
             // The old item has to go first; otherwise a lookup would still find "First" and say
             // nothing about the pending one.
             f.m_Store.DeleteComponent("x", nullptr, true, true);
             // This item is queued but not merged, because the case sets merged to false and the
             // loop skips its Flush. Find must not report an item that is still waiting.
             ASSERT_TRUE(f.m_Store.AddComponent(icalcomponent_new_from_string(Item("VEVENT", "x", "Later").c_str()),
                                                {f.m_A}, 0));
         },
         nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps one case's change from reaching the next.
        StoreFixture f;
        f.Add(Item("VEVENT", "x", "First"), {f.m_A});
        // The item has to be merged before f.Stored can supply it for the reference.
        f.Flush();
        // Taken before the change runs. Find later receives nothing but the store, so it has to
        // look the item up again from what the reference recorded.
        const CItemReference reference(f.Stored("x"));
        EXPECT_EQ(reference.GetUid(), "x");
        c.change(f);
        if (c.merged)
            f.Flush();
        CalendarComponent* found = reference.Find(&f.m_Store);
        if (!c.summary)
        {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        // Comparing pointers shows that the result is the object the store holds now, not one
        // remembered from before the content was replaced.
        EXPECT_EQ(found, f.Stored("x"));
        EXPECT_STREQ(icalcomponent_get_summary(found->m_Component), c.summary);
    }
}

TEST(ItemReference, AnOverriddenOccurrenceIsNamedApartFromItsSeries)
{
    StoreFixture f;
    f.Add(c_Series, {f.m_A});
    f.Add(c_Moved, {f.m_A});
    f.Flush();
    std::vector<CalendarComponent*> items;
    for (const auto& entry : f.m_Store.m_Components)
        items.push_back(entry.second);
    // The series and its moved occurrence are separate entries in the store although they share a
    // UID.
    ASSERT_EQ(items.size(), 2u);
    const std::vector<CItemReference> references = CItemReference::Of(items);
    // The occurrence leaves the file; the series stays.
    CalendarComponent* moved = nullptr;
    // The occurrence is picked by its summary, so the test does not depend on the order of
    // m_Components.
    for (CalendarComponent* item : items)
        if (std::string(icalcomponent_get_summary(item->m_Component)) == "Moved")
            moved = item;
    ASSERT_NE(moved, nullptr);
    // The GUID is taken from the occurrence itself, and the checks below show that it removes that
    // entry alone. From here on the test works with the references, not with the pointers in
    // items.
    f.m_Store.DeleteComponent(CUtil::GetGUID(moved->m_Component), nullptr, true, true);
    f.Flush();
    size_t gone = 0;
    const std::vector<CalendarComponent*> found = CItemReference::FindAll(&f.m_Store, references, gone);
    // Of two references one is counted as gone and one is found. The result is shorter than the
    // input; it holds no null in the missing item's place.
    EXPECT_EQ(gone, 1u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(icalcomponent_get_summary(found[0]->m_Component), "Series");
    // Both the noun and the verb follow the count: "1 item was" against "3 items were".
    EXPECT_EQ(CItemReference::DescribeGone(1), "1 item was changed or removed by another program and was left out.");
    EXPECT_EQ(CItemReference::DescribeGone(3), "3 items were changed or removed by another program and were left out.");
}

// A copy into another calendar writes that calendar alone and leaves the
// item unstamped; a plain write-back writes every calendar and stamps it.
TEST(ItemReference, ACopyWritesOnlyTheCalendarsTheItemGains)
{
    const struct
    {
        const char* name;
        int flags;
        // Counted over the whole case, both Adds included. The 0 for the copy therefore also shows
        // that the first Add, made without flags, wrote nothing.
        int writesOfA;
        bool stamped;
    } cases[] = {
        {"copy", CCalendarManager::ADD_WRITE | CCalendarManager::ADD_COPY, 0, false},
        {"write back", CCalendarManager::ADD_WRITE, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        f.Add(Item("VEVENT", "x", "First"), {f.m_A});
        f.Flush();
        // The stored item is turned back into text and added under its own UID, naming m_B alone.
        // The store has to join this with the calendar A it already knows.
        f.Add(icalcomponent_as_ical_string(f.Stored("x")->m_Component), {f.m_B}, c.flags);
        f.Flush();
        EXPECT_EQ(f.m_A->m_Writes, c.writesOfA);
        ASSERT_EQ(f.m_B->m_Writes, 1);
        ASSERT_EQ(f.m_B->m_Written.size(), 1u);
        // Stamped means two things at once: LAST-MODIFIED appears and the original DTSTAMP is
        // gone. An unstamped copy has to keep the text's own DTSTAMP and gain no LAST-MODIFIED.
        EXPECT_EQ(f.m_B->m_Written[0].find("LAST-MODIFIED") != std::string::npos, c.stamped) << f.m_B->m_Written[0];
        EXPECT_EQ(f.m_B->m_Written[0].find("DTSTAMP:20250101T000000Z") != std::string::npos, !c.stamped)
            << f.m_B->m_Written[0];
        CalendarComponent* item = f.Stored("x");
        ASSERT_NE(item, nullptr);
        // With either set of flags the item ends up in A and B; the flags change what is written,
        // not where the item belongs.
        EXPECT_EQ(item->m_Calendars.size(), 2u);
    }
}
