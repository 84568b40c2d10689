// The operation queues of a plug-in handler: what Read, Write and Remove
// queue, which older operations a new one replaces, and that nothing is lost
// or reordered when the worker takes operations out and puts one back.
#include "PluginHandler.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace
{
CIcalComponentArray Batch(const std::vector<const char*>& uids)
{
    CIcalComponentArray batch;
    for (const char* uid : uids)
        batch.push_back(MakeEvent(uid));
    return batch;
}

void FreeBatch(CIcalComponentArray& batch)
{
    for (icalcomponent* component : batch)
        icalcomponent_free(component);
    batch.clear();
}

// "W:A,B" for a write of A and B; R read, F refresh, W write, X remove.
std::string Describe(const AsyncOperation* operation)
{
    static const char kinds[] = {'R', 'F', 'W', 'X'};
    std::string text(1, kinds[operation->type]);
    for (size_t i = 0; i < operation->components.size(); ++i)
    {
        text += i == 0 ? ":" : ",";
        const char* uid = icalcomponent_get_uid(operation->components[i]);
        text += uid ? uid : "-";
    }
    return text;
}

// Takes every operation out of a queue, describing each.
std::vector<std::string> Drain(CPluginHandler& handler, bool online)
{
    std::vector<std::string> result;
    while (AsyncOperation* operation = handler.GetOperation(online, false))
    {
        result.push_back(Describe(operation));
        delete operation;
    }
    return result;
}

struct Step
{
    char action; // R read, W write, X remove
    std::vector<const char*> uids;
};

struct QueueCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    int replacedLines; // "already in the operation queue" debug lines
};

void Apply(CPluginHandler& handler, const Step& step)
{
    if (step.action == 'R')
    {
        EXPECT_TRUE(handler.Read());
        return;
    }
    CIcalComponentArray batch = Batch(step.uids);
    if (step.action == 'W')
        EXPECT_TRUE(handler.Write(batch));
    else
        EXPECT_TRUE(handler.Remove(batch));
    FreeBatch(batch);
}
} // namespace

TEST(PluginHandlerQueue, LaterSingleItemOperationsReplaceEarlierOnes)
{
    const std::vector<QueueCase> cases = {
        {"remove replaces the queued write of the same item",
         {{'W', {"A"}}, {'W', {"B"}}, {'X', {"A"}}},
         {"W:B", "X:A"},
         1},
        {"write replaces the queued remove", {{'X', {"A"}}, {'W', {"A"}}}, {"W:A"}, 1},
        {"write replaces the queued write and moves to the end",
         {{'W', {"A"}}, {'W', {"B"}}, {'W', {"A"}}},
         {"W:B", "W:A"},
         1},
        {"repeated edits leave one operation", {{'W', {"A"}}, {'X', {"A"}}, {'W', {"A"}}}, {"W:A"}, 2},
        {"UIDs differing in case are different items", {{'W', {"A"}}, {'W', {"a"}}}, {"W:A", "W:a"}, 0},
        {"a queued batch is never replaced", {{'W', {"A", "B"}}, {'W', {"A"}}}, {"W:A,B", "W:A"}, 0},
        {"a batch replaces nothing", {{'W', {"A"}}, {'X', {"A", "B"}}}, {"W:A", "X:A,B"}, 0},
        {"reads are never merged", {{'R', {}}, {'R', {}}}, {"R", "R"}, 0},
        {"a write queued before a read is replaced behind it",
         {{'W', {"A"}}, {'R', {}}, {'W', {"A"}}},
         {"R", "W:A"},
         1},
        {"empty writes and removes queue nothing", {{'W', {}}, {'X', {}}}, {}, 0},
        {"items without UID never replace each other",
         {{'W', {nullptr}}, {'W', {nullptr}}},
         {"W:-", "W:-"},
         0},
    };

    for (const QueueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryLog log;
        CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
        for (const Step& step : c.steps)
            Apply(handler, step);
        EXPECT_EQ(handler.GetOperationCount(true), c.expected.size());
        EXPECT_EQ(Drain(handler, true), c.expected);
        EXPECT_EQ(handler.GetOperationCount(false), 0u);
        EXPECT_EQ(static_cast<int>(log.Find("is already in the operation queue. Removing it...").size()),
                  c.replacedLines);
    }
}

// A series and its overridden occurrences share their UID: a write of an
// override leaves the queued write of the series (and of other overrides)
// alone, and replaces only an older write of the same override.
TEST(PluginHandlerQueue, AnOverriddenOccurrenceIsAnItemOfItsOwn)
{
    auto occurrence = [](const char* when, const char* summary)
    {
        icalcomponent* component = MakeEvent("A", summary);
        icalcomponent_add_property(component,
                                   icalproperty_new_recurrenceid(icaltime_from_string(when)));
        return component;
    };
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    std::vector<CIcalComponentArray> writes = {{MakeEvent("A", "series")},
                                               {occurrence("20260316T100000Z", "first")},
                                               {occurrence("20260323T100000Z", "second")},
                                               {occurrence("20260316T100000Z", "first again")}};
    for (CIcalComponentArray& write : writes)
    {
        EXPECT_TRUE(handler.Write(write));
        FreeBatch(write);
    }
    std::vector<std::string> queued;
    while (AsyncOperation* operation = handler.GetOperation(true, false))
    {
        queued.push_back(icalcomponent_get_summary(operation->components[0]));
        delete operation;
    }
    EXPECT_EQ(queued, (std::vector<std::string>{"series", "second", "first again"}));
}

TEST(PluginHandlerQueue, ReplacementIsLoggedWithTheCalendarAndUid)
{
    MemoryLog log;
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    for (const Step& step : std::vector<Step>{{'W', {"A"}}, {'W', {"B"}}, {'X', {"A"}}})
        Apply(handler, step);
    const std::vector<std::string> lines = log.Find("already in the operation queue");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("DEBUG: Home: Component \"A\" is already in the operation queue. Removing it..."),
              std::string::npos)
        << lines[0];
}

TEST(PluginHandlerQueue, WriteQueuesClonesAndLeavesTheCallersItems)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    CIcalComponentArray batch = Batch({"A", "B"});
    ASSERT_TRUE(handler.Write(batch));

    AsyncOperation* operation = handler.GetOperation(true, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->type, ASYNC_OPERATION_WRITE);
    ASSERT_EQ(operation->components.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(operation->components[i], batch[i]);
        EXPECT_STREQ(icalcomponent_get_uid(operation->components[i]), icalcomponent_get_uid(batch[i]));
    }
    // Editing the caller's copy after the call must not change what is written.
    icalcomponent_set_summary(batch[0], "changed later");
    EXPECT_STREQ(icalcomponent_get_summary(operation->components[0]), "item");
    delete operation;
    EXPECT_STREQ(icalcomponent_get_summary(batch[0]), "changed later");
    FreeBatch(batch);
}

TEST(PluginHandlerQueue, OfflineQueueKeepsEveryOperationWithItsOwnClones)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    handler.m_OfflineEnabled = true;
    for (const Step& step : std::vector<Step>{{'W', {"A"}}, {'W', {"A"}}, {'R', {}}, {'X', {"A"}}})
        Apply(handler, step);

    AsyncOperation* online = handler.GetOperation(true, true);
    AsyncOperation* offline = handler.GetOperation(false, true);
    ASSERT_NE(online, nullptr);
    ASSERT_NE(offline, nullptr);
    EXPECT_NE(online, offline);

    EXPECT_EQ(Drain(handler, true), (std::vector<std::string>{"R", "X:A"}));
    EXPECT_EQ(Drain(handler, false), (std::vector<std::string>{"W:A", "W:A", "R", "X:A"}));
}

TEST(PluginHandlerQueue, OnlyTheOnlineQueueWithoutOfflineFlag)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    Apply(handler, {'W', {"A"}});
    Apply(handler, {'R', {}});
    EXPECT_EQ(handler.GetOperationCount(true), 2u);
    EXPECT_EQ(handler.GetOperationCount(false), 0u);
}

TEST(PluginHandlerQueue, PeekLeavesTheQueueAndEmptyQueueGivesNull)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    EXPECT_EQ(handler.GetOperation(true, true), nullptr);
    EXPECT_EQ(handler.GetOperation(true, false), nullptr);

    Apply(handler, {'W', {"A"}});
    Apply(handler, {'W', {"B"}});
    AsyncOperation* peeked = handler.GetOperation(true, true);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(Describe(peeked), "W:A");
    EXPECT_EQ(handler.GetOperationCount(true), 2u);
    EXPECT_EQ(handler.GetOperation(true, true), peeked);
    EXPECT_EQ(Drain(handler, true), (std::vector<std::string>{"W:A", "W:B"}));
}

TEST(PluginHandlerQueue, HasOperationLooksAtTheSelectedQueueOnly)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    EXPECT_FALSE(handler.HasOperation(true, ASYNC_OPERATION_READ));
    handler.CreateOperation(true, ASYNC_OPERATION_REFRESH, CIcalComponentArray());
    Apply(handler, {'X', {"A"}});
    EXPECT_TRUE(handler.HasOperation(true, ASYNC_OPERATION_REFRESH));
    EXPECT_TRUE(handler.HasOperation(true, ASYNC_OPERATION_REMOVE));
    EXPECT_FALSE(handler.HasOperation(true, ASYNC_OPERATION_READ));
    EXPECT_FALSE(handler.HasOperation(true, ASYNC_OPERATION_WRITE));
    EXPECT_FALSE(handler.HasOperation(false, ASYNC_OPERATION_REFRESH));
}

TEST(PluginHandlerQueue, ReadResetsTheLastReadTime)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
    handler.SetLastReadTime(icaltime_from_string("20240105T100000Z"));
    EXPECT_FALSE(icaltime_is_null_time(handler.m_LastReadTime));
    ASSERT_TRUE(handler.Read());
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
}

// A worker that fails to reach its calendar puts the operation back in
// front. Its item's newer edits queued meanwhile stay behind it, and a still
// newer edit replaces the oldest queued one, so the newest edit is always
// performed last.
TEST(PluginHandlerQueue, PutBackOperationKeepsItsPlaceBeforeNewerEdits)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    CIcalComponentArray first = {MakeEvent("A", "v1")};
    handler.CreateOperation(true, ASYNC_OPERATION_WRITE, first);

    AsyncOperation* taken = handler.GetOperation(true, false);
    ASSERT_NE(taken, nullptr);

    handler.CreateOperation(true, ASYNC_OPERATION_WRITE, {MakeEvent("A", "v2")});
    handler.CreateOperation(true, ASYNC_OPERATION_WRITE, {MakeEvent("B", "b1")});
    handler.PrependOperation(true, taken);
    ASSERT_EQ(handler.GetOperationCount(true), 3u);
    EXPECT_EQ(handler.GetOperation(true, true), taken);

    handler.CreateOperation(true, ASYNC_OPERATION_WRITE, {MakeEvent("A", "v3")});
    std::vector<std::string> summaries;
    while (AsyncOperation* operation = handler.GetOperation(true, false))
    {
        summaries.push_back(icalcomponent_get_summary(operation->components[0]));
        delete operation;
    }
    EXPECT_EQ(summaries, (std::vector<std::string>{"v2", "b1", "v3"}));
}

TEST(PluginHandlerQueue, DroppingAHandlerWithQueuedEditsIsLogged)
{
    MemoryLog log;
    {
        CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
        Apply(handler, {'R', {}});
        Apply(handler, {'W', {"A"}});
        Apply(handler, {'X', {"B", "C"}});
        handler.m_OfflineEnabled = true;
        Apply(handler, {'W', {"D"}});
    }
    const std::vector<std::string> lines = log.Find("queued writes or removals were not carried out");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("WARNING: Home: 3 queued"), std::string::npos) << lines[0];

    MemoryLog quiet;
    {
        CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
        Apply(handler, {'R', {}});
    }
    EXPECT_TRUE(quiet.Find("not carried out").empty());
}

// One thread queues edits while another drains the queue, as the main
// thread and the calendar's worker do. Every item's edits arrive in the order
// they were made, and each item's newest edit always arrives.
TEST(PluginHandlerQueue, ConcurrentQueueingAndDrainingLosesNoNewestEdit)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    const int items = 8;
    const int rounds = 3000;
    std::atomic<bool> done(false);

    std::map<std::string, std::vector<int>> seen;
    std::thread worker(
        [&]
        {
            for (;;)
            {
                const bool finished = done.load();
                AsyncOperation* operation = handler.GetOperation(true, false);
                if (!operation)
                {
                    if (finished)
                        break;
                    std::this_thread::yield();
                    continue;
                }
                for (icalcomponent* component : operation->components)
                    seen[icalcomponent_get_uid(component)].push_back(
                        atoi(icalcomponent_get_summary(component)));
                // Every tenth operation fails to connect and goes back in front.
                static int count = 0;
                if (++count % 10 == 0 && !operation->components.empty())
                {
                    for (icalcomponent* component : operation->components)
                        seen[icalcomponent_get_uid(component)].pop_back();
                    handler.PrependOperation(true, operation);
                }
                else
                    delete operation;
            }
        });

    for (int round = 0; round < rounds; ++round)
    {
        for (int item = 0; item < items; ++item)
        {
            const std::string uid = "item" + std::to_string(item);
            const std::string version = std::to_string(round);
            CIcalComponentArray batch = {MakeEvent(uid.c_str(), version.c_str())};
            if (round % 3 == 2)
                handler.Remove(batch);
            else
                handler.Write(batch);
            FreeBatch(batch);
        }
    }
    done = true;
    worker.join();

    EXPECT_EQ(handler.GetOperationCount(true), 0u);
    ASSERT_EQ(seen.size(), static_cast<size_t>(items));
    for (const auto& entry : seen)
    {
        SCOPED_TRACE(entry.first);
        const std::vector<int>& versions = entry.second;
        ASSERT_FALSE(versions.empty());
        for (size_t i = 1; i < versions.size(); ++i)
            EXPECT_LT(versions[i - 1], versions[i]);
        EXPECT_EQ(versions.back(), rounds - 1);
    }
}

// The worker sleeps between its passes until an operation is queued; only
// new online operations wake it, so a retried operation put back at the
// front or the offline queue never makes it spin.
TEST(PluginHandlerQueue, OnlyNewOnlineOperationsWakeTheWorker)
{
    CPluginHandler handler(nullptr, L"Home", L"iCalendar Format");
    unsigned long long seen = 0;

    // Queued before the worker first waits: it does not wait at all.
    ASSERT_TRUE(handler.Read());
    EXPECT_TRUE(handler.WaitForNewOperation(seen, 60000));
    EXPECT_FALSE(handler.WaitForNewOperation(seen, 50)) << "the same operation wakes it once";

    AsyncOperation* taken = handler.GetOperation(true, false);
    ASSERT_NE(taken, nullptr);
    handler.PrependOperation(true, taken);
    EXPECT_FALSE(handler.WaitForNewOperation(seen, 50)) << "a put-back operation is not new";

    handler.CreateOperation(false, ASYNC_OPERATION_WRITE, {MakeEvent("A")});
    EXPECT_FALSE(handler.WaitForNewOperation(seen, 50)) << "the offline queue is not the worker's";

    // Queued by another thread while the worker waits: it wakes long before
    // its time is up (a broken wake would hold the test for a minute).
    std::atomic<bool> woke{false};
    std::thread worker([&] { woke = handler.WaitForNewOperation(seen, 60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    handler.CreateOperation(true, ASYNC_OPERATION_WRITE, {MakeEvent("B")});
    worker.join();
    EXPECT_TRUE(woke);
}
