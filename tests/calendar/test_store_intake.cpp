// Items handed to the store together, their records made on several
// threads, are stored exactly as when handed in one by one: the same
// merges of copies with one UID, the same links of recurrence exceptions,
// the same order wherever items tie.
#include "CapturedLog.h"
#include "Clock.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Item texts of every kind the intake treats apart, repeated with other
// UIDs: copies of one UID (older, newer, with other categories),
// copies alike, exceptions before and after their master, a task, an item without UID,
// zoned and all-day items, and items that start at the same moment.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (int round = 0; round < 40; round++)
    {
        const std::string n = std::to_string(round);
        const std::string day = std::to_string(10 + round % 18);
        texts.push_back(Event("ex" + n, "moved " + n,
                              "RECURRENCE-ID:202503" + day + "T090000\nDTSTART:202503" + day + "T150000\n"));
        texts.push_back(Event("ex" + n, "series " + n, "DTSTART:20250301T090000\nRRULE:FREQ=DAILY;COUNT=30\n"));
        texts.push_back(Event("dup" + n, "old copy " + n,
                              "DTSTAMP:20250101T000000Z\nLAST-MODIFIED:20250101T000000Z\nDTSTART:202503" + day +
                                  "T100000\n"));
        texts.push_back(Event("dup" + n, "new copy " + n,
                              "DTSTAMP:20250201T000000Z\nLAST-MODIFIED:20250201T000000Z\nDTSTART:202503" + day +
                                  "T100000\n"));
        texts.push_back(Event("dup" + n, "older copy " + n,
                              "DTSTAMP:20241201T000000Z\nLAST-MODIFIED:20241201T000000Z\nDTSTART:202503" + day +
                                  "T100000\n"));
        // Copies alike but for their summaries: the first one handed in stays.
        for (const char* copy : {"first", "second", "third"})
            texts.push_back(Event("same" + n, std::string(copy) + " of " + n,
                                  "DTSTAMP:20250101T000000Z\nDTSTART:202503" + day + "T110000\n"));
        texts.push_back(Event("tie" + n, "tie " + n, "DTSTART:202503" + day + "T100000\n"));
        texts.push_back(Event("zoned" + n, "zoned " + n,
                              "DTSTART;TZID=America/New_York:202503" + day + "T080000\nDTEND;TZID=America/"
                              "New_York:202503" + day + "T090000\n"));
        texts.push_back(Event("allday" + n, "all day " + n, "DTSTART;VALUE=DATE:202503" + day + "\n"));
        texts.push_back("BEGIN:VTODO\r\nUID:task" + n + "\r\nSUMMARY:task " + n + "\r\nDUE:202503" + day +
                        "T100000\r\nEND:VTODO\r\n");
        texts.push_back("BEGIN:VEVENT\r\nSUMMARY:no uid " + n + "\r\nDTSTART:202503" + day +
                        "T100000\r\nEND:VEVENT\r\n");
        texts.push_back(Event("late" + n, "moved late " + n,
                              "RECURRENCE-ID:20250305T090000\nDTSTART:20250305T200000\n"));
    }
    for (int round = 0; round < 40; round++)
    {
        const std::string n = std::to_string(round);
        texts.push_back(Event("late" + n, "late series " + n, "DTSTART:20250301T090000\nRRULE:FREQ=WEEKLY\n"));
    }
    return texts;
}

// What the store holds after the items were handed in by `handIn` and
// merged: every day of March 2025 in query order, the task list, and each
// stored item as the store keeps it. With `first`, only the first that many
// items are handed in.
std::vector<std::string> Stored(const std::function<void(StoreFixture&, std::vector<icalcomponent*>&)>& handIn,
                                size_t first = SIZE_MAX)
{
    StoreFixture f;
    std::vector<icalcomponent*> components;
    for (const std::string& text : Texts())
        if (components.size() < first)
            components.push_back(icalcomponent_new_from_string(text.c_str()));
    handIn(f, components);
    f.Flush();
    std::vector<std::string> seen = f.MarchAndTasks();
    for (const auto& entry : f.m_Store.m_Components)
    {
        char* text = icalcomponent_as_ical_string_r(entry.second->m_Component);
        seen.push_back(std::string(entry.first.utf8_str()) + " " + text);
        icalmemory_free_buffer(text);
    }
    std::sort(seen.begin() + 32, seen.end());
    return seen;
}
} // namespace

TEST(StoreIntake, ItemsHandedInTogetherAreStoredAsWhenHandedInOneByOne)
{
    const std::vector<std::string> oneByOne = Stored(
        [](StoreFixture& f, std::vector<icalcomponent*>& components)
        {
            for (icalcomponent* component : components)
                f.m_Store.AddComponent(component, {f.m_A}, 0);
        });
    // The copies merged, the exceptions linked, the item without UID left out.
    ASSERT_GT(oneByOne.size(), 32u + 8 * 40);
    for (unsigned threads : {1u, 3u, 8u})
    {
        SCOPED_TRACE(threads);
        const std::vector<std::string> together =
            Stored([threads](StoreFixture& f, std::vector<icalcomponent*>& components)
                   { EXPECT_FALSE(f.m_Store.AddComponents(components, {f.m_A}, 0, threads)); });
        EXPECT_EQ(together, oneByOne);
    }
    // Batches smaller than the blocks the threads take, and of one block
    // and a part: an item past a block's end is neither lost nor made twice.
    for (size_t first : {size_t{1}, size_t{5}, size_t{17}})
    {
        SCOPED_TRACE(first);
        const std::vector<std::string> alone = Stored(
            [](StoreFixture& f, std::vector<icalcomponent*>& components)
            {
                for (icalcomponent* component : components)
                    f.m_Store.AddComponent(component, {f.m_A}, 0);
            },
            first);
        const std::vector<std::string> together =
            Stored([](StoreFixture& f, std::vector<icalcomponent*>& components)
                   { f.m_Store.AddComponents(components, {f.m_A}, 0, 3); },
                   first);
        EXPECT_EQ(together, alone);
        EXPECT_GT(together.size(), 32u) << "the month and the tasks, then the items";
    }
}

namespace
{
// Notes, for every line the debug log gets while a batch is handed in on
// the calling thread, the second the store says the last item arrived in.
class ArrivalStamps : public CapturedLog
{
public:
    explicit ArrivalStamps(const CCalendarManager& store) : m_Store(store) {}
    std::vector<int64_t> m_Stamps;

protected:
    void DoLogText(const wxString& msg) override
    {
        CapturedLog::DoLogText(msg);
        if (msg.Contains("AddComponent:"))
            m_Stamps.push_back(m_Store.m_LastAddTime.load());
    }

private:
    const CCalendarManager& m_Store;
};
} // namespace

// The control window's tick merges once no item arrived in the current
// second: a batch counts as arriving until all of it is queued, so that a
// tick meanwhile does not merge part of it. Afterwards it arrived in the
// second it was queued in.
TEST(StoreIntake, ABatchCountsAsArrivingUntilAllOfItIsQueued)
{
    ScopedClock clock(wxDateTime(10, wxDateTime::Mar, 2025, 12, 0), 7500);
    StoreFixture f;
    std::vector<icalcomponent*> components;
    for (const char* uid : {"a", "b", "c"})
        components.push_back(
            icalcomponent_new_from_string(Event(uid, uid, "DTSTART:20250310T100000\n").c_str()));
    {
        // The debug log has the records made one after another on this thread.
        ArrivalStamps stamps(f.m_Store);
        EXPECT_TRUE(f.m_Store.AddComponents(components, {f.m_A}, 0));
        ASSERT_GE(stamps.m_Stamps.size(), 3u);
        for (int64_t stamp : stamps.m_Stamps)
            EXPECT_EQ(stamp, INT64_MAX);
    }
    EXPECT_EQ(f.m_Store.m_LastAddTime.load(), 7);
}
