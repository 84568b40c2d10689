// The task list over 5,000 and 50,000 tasks (a quarter of them top-level
// tasks, each with a chain of three levels of sub-tasks), with categories,
// due dates, priorities and statuses spread over them, beside libical's
// parse of the same calendar text timed in the same run. Measured: the whole
// build as the window runs it (query, row texts, hierarchy, header labels,
// sort, rows and their layout) under several primary keys after a change of
// the window's filter, the sort of the built entries alone, sorting,
// grouping and hierarchy alone, a build whose rows all differ from those
// shown, a rebuild with nothing changed and a repaint with nothing changed. A build after a change runs in steps
// between the main loop's other work (the window lays the list out, the
// list makes its entries and rows in steps, then asks for the layout that
// shows them): each is one task of the main thread, and the build's figure
// is their sum. Counters: "ms" the mean of the measured step (of a build,
// the sum of its tasks), "worst_ms" the longest main-thread task,
// "parse_ms" libical's parse of the file and "x_parse" the step as a share
// of it; "tasks" the main-thread tasks of a build; "queries" and "sorts"
// are the store queries and sorts the measured loop made per run (a repaint
// makes neither).
#include "ListTestSupport.h"
#include "CalendarFilterSwitch.h"
#include "StepFigures.h"

#include "ItemListTodo.h"
#include "TaskManager.h"

#include <wx/app.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace
{
const int c_Depth = 4; // a top-level task and three levels below it

std::string Calendar(int tasks)
{
    const int roots = tasks / c_Depth;
    const char* categories[] = {"Work", "Home", "Work,Home", "Errands", ""};
    const char* statuses[] = {"NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED", ""};
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle bench//EN\r\n";
    int n = 0;
    for (int root = 0; root < roots; root++)
        for (int level = 0; level < c_Depth; level++, n++)
        {
            const std::string uid = "task-" + std::to_string(root) + "-" + std::to_string(level);
            text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:Task " + std::to_string(n * 7919 % tasks) + "\r\n";
            if (level > 0)
                text += "RELATED-TO:task-" + std::to_string(root) + "-" + std::to_string(level - 1) + "\r\n";
            if (*categories[n % 5])
                text += std::string("CATEGORIES:") + categories[n % 5] + "\r\n";
            if (*statuses[n % 5])
                text += std::string("STATUS:") + statuses[n % 5] + "\r\n";
            if (n % 3 != 0)
            {
                char due[64];
                snprintf(due, sizeof(due), "DUE:202606%02dT%02d0000\r\n", 1 + n % 28, n % 24);
                text += due;
            }
            text += "PRIORITY:" + std::to_string(n % 10) + "\r\n";
            text += "X-VANTORELLE-TASK-POSITION:" + std::to_string(1000 + (n * 104729) % 1000000) + "\r\n";
            text += "END:VTODO\r\n";
        }
    return text + "END:VCALENDAR\r\n";
}

// Made once per size, outside every measured loop.
const std::string& Text(int tasks)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[tasks];
    if (text.empty())
        text = Calendar(tasks);
    return text;
}

using bench::Since;

class TaskServices : public ListTestServices
{
public:
    CTaskManager* GetTaskManager() const override { return const_cast<CTaskManager*>(&m_Tasks); }
    CTaskManager m_Tasks;
};

// The calendar in a store and a task list in a window of the test skin.
struct TaskBench : ListFixture
{
    TaskBench(int tasks, int primary, int secondary = 0)
    {
        m_Window.m_KeepHistory = false;
        m_Window.m_LaysOutOnRequest = true;
        m_Font->m_KeepDrawn = false;
        m_Config.m_TodoListSorting.Set("Test", "List", primary);
        m_Config.m_TodoListSorting2.Set("Test", "List", secondary);
        m_TaskServices.m_Store = &m_Store;
        AddCalendarText(Text(tasks));
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        for (unsigned group : {0u, 1u, 2u})
        {
            m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
    }
    // One lay out of the list as the window runs it, in milliseconds.
    double TimedLayOut()
    {
        const auto start = std::chrono::steady_clock::now();
        LayOut(&m_List, 400);
        return Since(start);
    }
    // One build as the window runs it: the lay out, the steps of a build
    // that continues in steps and the lay out it asks for at its end. The
    // sum of their milliseconds; the longest task and the count are kept.
    double TimedBuild()
    {
        const int requests = m_Window.m_LayoutRequests;
        double total = Task(TimedLayOut());
        while ((m_List.IsBuilding() || m_List.IsFreeing()) && m_Window.m_LayoutRequests == requests)
        {
            const auto start = std::chrono::steady_clock::now();
            m_List.ContinueBuild();
            total += Task(Since(start));
        }
        if (m_Window.m_LayoutRequests != requests)
            total += Task(TimedLayOut());
        m_Builds++;
        return total;
    }
    double Task(double ms)
    {
        m_Longest = std::max(m_Longest, ms);
        m_Tasks++;
        return ms;
    }
    // The longest task replaces the longest run.
    void ReportTasks(benchmark::State& state) const
    {
        state.counters["worst_ms"] = m_Longest;
        state.counters["tasks"] = static_cast<double>(m_Tasks) / std::max(1, m_Builds);
    }
    double m_Longest = 0;
    int m_Tasks = 0;
    int m_Builds = 0;
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    TaskServices m_TaskServices;
    CItemListTodo m_List{&m_Skin, &m_Window};
};

void BM_LibicalParse(benchmark::State& state)
{
    const std::string& text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}
BENCHMARK(BM_LibicalParse)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The whole build and layout under the primary key (with the custom key
// second) after a change: every run switches the window's calendar filter
// (between none and one that excludes no calendar of the store). Arguments:
// the primary key, the number of tasks.
void BM_Build(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(1));
    TaskBench bench(tasks, static_cast<int>(state.range(0)), 8);
    bench.TimedLayOut();
    bench::StepFigures figures(Text(tasks));
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    bool other = false;
    figures.Run(state,
                [&]
                {
                    bench::SwitchCalendarFilter(bench.m_Config, other);
                    return bench.TimedBuild();
                });
    figures.Report(state);
    bench.ReportTasks(state);
    state.counters["entries"] = static_cast<double>(bench.m_List.GetEntries().size());
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListTodo::GetTaskQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Build)
    ->Args({0, 5000})
    ->Args({1, 5000})
    ->Args({2, 5000})
    ->Args({5, 5000})
    ->Args({8, 5000})
    ->Args({0, 50000})
    ->Args({2, 50000})
    ->Unit(benchmark::kMillisecond);

// The whole build when every row differs from the shown ones: each run
// switches the window's due texts on or off. Its rows take the place of
// those shown; what they replaced is freed in steps after that layout (not
// counted here). Arguments: the primary key, the number of tasks.
void BM_BuildAllRowsNew(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(1));
    TaskBench bench(tasks, static_cast<int>(state.range(0)), 8);
    bench.TimedLayOut();
    bench::StepFigures figures(Text(tasks));
    bool due = true;
    figures.Run(state,
                [&]
                {
                    due = !due;
                    bench.m_Config.m_TodoListShowDueTime.Set("Test", "List", due);
                    return bench.TimedBuild();
                });
    figures.Report(state);
    bench.ReportTasks(state);
}
BENCHMARK(BM_BuildAllRowsNew)->Args({2, 50000})->Unit(benchmark::kMillisecond);

// Sorting the built entries again (by due date, then custom).
void BM_SortOnly(benchmark::State& state)
{
    TaskBench bench(5000, 2, 8);
    bench.m_List.Create(false);
    CSortableTodoItemArray entries = bench.m_List.GetEntries();
    for (auto _ : state)
        bench.m_List.SortArray(entries);
}
BENCHMARK(BM_SortOnly)->Unit(benchmark::kMillisecond);

// Sorting, grouping and hierarchy on their own: the entries of every task
// with their sort and group values (by due date, then custom), attached
// to their parents, labelled and sorted; no row texts, rows or layout.
void BM_SortGroupHierarchy(benchmark::State& state)
{
    TaskBench bench(5000, 2, 8);
    for (auto _ : state)
    {
        CSortableTodoItemArray entries;
        for (CalendarComponent* task : bench.m_Store.m_Tasks)
        {
            SortableTodoItem* entry = new SortableTodoItem;
            entry->m_Component = task;
            entry->m_Uid = CUtil::GetGUID(task->m_Component);
            entry->m_Text = entry->m_Uid;
            entry->m_PrimaryKey = TODO_SORT_DUE_DATE;
            entry->m_SecondaryKey = TODO_SORT_CUSTOM;
            entry->m_PrimaryValue = bench.m_List.GetSortValue(TODO_SORT_DUE_DATE, entry);
            entry->m_SecondaryValue = bench.m_List.GetSortValue(TODO_SORT_CUSTOM, entry);
            entries.push_back(entry);
        }
        bench.m_List.OrganizeTaskHierarchy(entries);
        bench.m_List.CreateHeaderLabels(TODO_SORT_DUE_DATE, entries);
        bench.m_List.SortArray(entries);
        state.counters["top"] = static_cast<double>(entries.size());
        for (SortableTodoItem* entry : entries)
            delete entry;
    }
}
BENCHMARK(BM_SortGroupHierarchy)->Unit(benchmark::kMillisecond);

// A rebuild with nothing changed (a redraw of the window lays it out
// again), by due date then custom.
void BM_RebuildUnchanged(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    TaskBench bench(tasks, 2, 8);
    bench.TimedLayOut();
    bench::StepFigures figures(Text(tasks));
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    const unsigned long sorts = CItemListTodo::GetSortCount();
    figures.Run(state, [&] { return bench.TimedLayOut(); });
    figures.Report(state);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(CItemListTodo::GetTaskQueryCount() - queries),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["sorts"] = benchmark::Counter(static_cast<double>(CItemListTodo::GetSortCount() - sorts),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RebuildUnchanged)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A repaint of the built list into a 600-pixel high window, nothing
// changed.
void BM_Repaint(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    TaskBench bench(tasks, 2, 8);
    bench.TimedLayOut();
    wxImage canvas(400, 600);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    bench::StepFigures figures(Text(tasks));
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    const unsigned long sorts = CItemListTodo::GetSortCount();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        bench.m_List.Draw(target);
        figures.Add(Since(start));
    }
    figures.Report(state);
    state.counters["queries"] = static_cast<double>(CItemListTodo::GetTaskQueryCount() - queries);
    state.counters["sorts"] = static_cast<double>(CItemListTodo::GetSortCount() - sorts);
}
BENCHMARK(BM_Repaint)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
} // namespace
