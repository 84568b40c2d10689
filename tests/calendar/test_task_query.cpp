// The store's query of all tasks made in steps: it ends with what a query
// made at once gives, also when the store or the time zone changes between
// two of its steps, and in the order the day queries' sort gives.
#include "StoreTestSupport.h"

#include "TaskQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
std::vector<std::string> Summaries(const CComponentArray& tasks)
{
    std::vector<std::string> summaries;
    for (CalendarComponent* task : tasks)
        summaries.push_back(std::string(icalcomponent_get_uid(task->m_Component)) + " " +
                            icalcomponent_get_summary(task->m_Component));
    return summaries;
}

// Enough tasks for several sorted runs and merges: tasks without start
// (ordered by their texts, many of them equal), with floating starts, with
// starts in Tokyo (whose place among the others depends on the process's
// zone), with a due time only, and a daily series at midnight, whose time
// of day comes before every other start's in each zone (so that the order
// is one whatever the sort). Some lie in calendar B, some are hidden.
void AddTasks(StoreFixture& f, int count)
{
    for (int i = 0; i < count; i++)
    {
        std::string body;
        char line[96];
        const int day = 1 + i % 28;
        const int hour = 7 + i % 12;
        switch (i % 5)
        {
        case 1:
            snprintf(line, sizeof(line), "DTSTART:202503%02dT%02d0000\n", day, hour);
            body = line;
            break;
        case 2:
            snprintf(line, sizeof(line), "DTSTART;TZID=Asia/Tokyo:202503%02dT%02d3000\n", day, hour);
            body = line;
            break;
        case 3:
            snprintf(line, sizeof(line), "DUE:202503%02dT%02d0000\n", day, hour);
            body = line;
            break;
        case 4:
            if (i % 25 == 4)
                body = "DTSTART:20250101T000000\nRRULE:FREQ=DAILY\n";
            break;
        default:
            break;
        }
        if (i % 11 == 0)
            body += "CATEGORIES:<Hidden>\n";
        const std::string uid = "t" + std::to_string(i);
        f.Add("BEGIN:VTODO\nUID:" + uid + "\nSUMMARY:Task " + std::to_string(i % 97) + "\n" + body + "END:VTODO\n",
              {i % 7 == 0 ? f.m_B : f.m_A});
    }
    f.Flush();
}

CComponentArray AtOnce(StoreFixture& f, const ComponentFilter* filter)
{
    CComponentArray tasks;
    f.m_Store.GetComponent(tasks, wxInvalidDateTime, CCalendarManager::QUERY_ALL_TASKS, filter);
    return tasks;
}
} // namespace

// The query at once lists the tasks the filter lets through, in the order
// a sort of them by the day queries' order keeps for equal ones.
TEST(TaskQuery, TasksComeInTheDayQueriesOrderEqualOnesAsStored)
{
    ScopedTimeZone zone("Europe/Berlin");
    StoreFixture f;
    AddTasks(f, 1600);
    ComponentFilter filter;
    filter.m_ExcludedCalendars.Add("B");

    CComponentArray expected;
    for (CalendarComponent* task : f.m_Store.m_Tasks)
        if (CCalendarManager::CheckFilter(&filter, task))
            expected.push_back(task);
    std::stable_sort(expected.begin(), expected.end(), [](CalendarComponent* a, CalendarComponent* b)
                     { return SortByStartTime(&a, &b) < 0; });
    const CComponentArray tasks = AtOnce(f, &filter);
    ASSERT_GT(tasks.size(), 1024u);
    EXPECT_EQ(Summaries(tasks), Summaries(expected));
}

// A change between any two steps: the query begins again and ends with
// what a query made at once then gives.
TEST(TaskQuery, AQueryInStepsEndsAsOneMadeAtOnceWhateverChangesBetweenSteps)
{
    std::unique_ptr<ScopedTimeZone> zone(new ScopedTimeZone("Europe/Berlin"));
    bool berlin = true;
    StoreFixture f;
    AddTasks(f, 1600);
    ComponentFilter filter;
    filter.m_ExcludedCalendars.Add("B");

    int changes = 0;
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool restarts;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a task added",
         [&]
         {
             changes++;
             f.Add("BEGIN:VTODO\nUID:new" + std::to_string(changes) + "\nSUMMARY:Task 5\nEND:VTODO\n", {f.m_A});
             f.Flush();
         },
         true},
        {"a task replaced by a copy with another start",
         [&]
         {
             changes++;
             f.Add("BEGIN:VTODO\nUID:t" + std::to_string(5 * changes + 1) +
                       "\nSUMMARY:Moved\nDTSTART:20250302T1" + std::to_string(changes % 10) + "0000\nEND:VTODO\n",
                   {f.m_A}, CCalendarManager::ADD_OVERWRITE);
             f.Flush();
         },
         true},
        {"a task deleted",
         [&]
         {
             changes++;
             ASSERT_TRUE(f.m_Store.DeleteComponent(wxString::Format("t%d", 5 * changes + 2), nullptr, true, true));
         },
         true},
        {"the time zone changed",
         [&]
         {
             berlin = !berlin;
             zone.reset();
             zone.reset(new ScopedTimeZone(berlin ? "Europe/Berlin" : "America/New_York"));
         },
         true},
    };

    // The steps of a whole query.
    CTaskQuery whole(&f.m_Store, &filter);
    while (!whole.Continue(0))
    {
    }
    const unsigned steps = whole.GetSteps();
    ASSERT_GT(steps, 50u);
    EXPECT_EQ(Summaries(whole.GetResult()), Summaries(AtOnce(f, &filter)));

    for (const auto& entry : cases)
        for (unsigned step = 0; step < steps; step++)
        {
            SCOPED_TRACE(testing::Message() << entry.name << " after step " << step);
            CTaskQuery query(&f.m_Store, &filter);
            bool done = false;
            for (unsigned i = 0; i < step && !done; i++)
                done = query.Continue(0);
            // The store changed by earlier cases may need fewer steps.
            if (done)
                continue;
            entry.change();
            for (int i = 0; i < 1000 && !query.Continue(0); i++)
            {
            }
            ASSERT_TRUE(query.Continue(0));
            EXPECT_EQ(query.GetRestarts(), entry.restarts ? 1u : 0u);
            ASSERT_EQ(Summaries(query.GetResult()), Summaries(AtOnce(f, &filter)));
        }
}
