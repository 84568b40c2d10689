// The task list over 5,000 tasks (1,250 top-level tasks, each with a chain
// of three levels of sub-tasks), with categories, due dates, priorities and
// statuses spread over them, beside libical's parse of the same calendar
// text. Measured: the whole build (query, row texts, hierarchy, header
// labels, sort and rows) under several primary keys, the sort of the
// built entries alone, and a repaint with nothing changed. Counters:
// "queries" and "sorts" are the store queries and sorts the measured loop
// made per iteration (a repaint makes neither).
#include "ListTestSupport.h"

#include "ItemListTodo.h"
#include "TaskManager.h"

#include <wx/app.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
const int c_Roots = 1250;
const int c_Depth = 4; // a top-level task and three levels below it

std::string Calendar()
{
    const char* categories[] = {"Work", "Home", "Work,Home", "Errands", ""};
    const char* statuses[] = {"NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED", ""};
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle bench//EN\r\n";
    int n = 0;
    for (int root = 0; root < c_Roots; root++)
        for (int level = 0; level < c_Depth; level++, n++)
        {
            const std::string uid = "task-" + std::to_string(root) + "-" + std::to_string(level);
            text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:Task " + std::to_string(n * 7919 % 5000) + "\r\n";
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

const std::string& Text()
{
    static const std::string text = Calendar();
    return text;
}

class TaskServices : public ListTestServices
{
public:
    CTaskManager* GetTaskManager() const override { return const_cast<CTaskManager*>(&m_Tasks); }
    CTaskManager m_Tasks;
};

// The calendar in a store and a task list in a window of the test skin.
struct TaskBench : ListFixture
{
    explicit TaskBench(int primary, int secondary = 0)
    {
        m_Config.m_TodoListSorting.Set("Test", "List", primary);
        m_Config.m_TodoListSorting2.Set("Test", "List", secondary);
        m_TaskServices.m_Store = &m_Store;
        AddCalendarText(Text());
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        for (unsigned group : {0u, 1u, 2u})
        {
            m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
    }
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    TaskServices m_TaskServices;
    CItemListTodo m_List{&m_Skin, &m_Window};
};

void BM_LibicalParse(benchmark::State& state)
{
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(Text().c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}
BENCHMARK(BM_LibicalParse)->Unit(benchmark::kMillisecond);

// The whole build under the primary key (with the custom key second).
void BM_Build(benchmark::State& state)
{
    TaskBench bench(static_cast<int>(state.range(0)), 8);
    for (auto _ : state)
        bench.m_List.Create(false);
    state.counters["entries"] = static_cast<double>(bench.m_List.GetEntries().size());
    state.counters["rows"] = static_cast<double>(bench.m_List.GetRows().size());
}
BENCHMARK(BM_Build)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// Sorting the built entries again (by due date, then custom).
void BM_SortOnly(benchmark::State& state)
{
    TaskBench bench(2, 8);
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
    TaskBench bench(2, 8);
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

// A repaint of the built list, nothing changed.
void BM_Repaint(benchmark::State& state)
{
    TaskBench bench(2, 8);
    LayOut(&bench.m_List, 400);
    wxImage canvas(400, 600);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    const unsigned long sorts = CItemListTodo::GetSortCount();
    for (auto _ : state)
        bench.m_List.Draw(target);
    state.counters["queries"] = static_cast<double>(CItemListTodo::GetTaskQueryCount() - queries);
    state.counters["sorts"] = static_cast<double>(CItemListTodo::GetSortCount() - sorts);
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);
} // namespace
