// The task list on small sets of tasks, with now pinned to Wednesday 10 June
// 2026, 09:00 (Europe/Berlin): row texts, the template a task's state picks,
// tasks listed once per category or calendar, the coming-tasks filter, the
// sort keys and their headers, sub-tasks (collapsed, hidden, in loops), the
// custom positions, progress bars, the overdue redraw, the properties, and
// the rows a rebuild keeps while nothing they are made of changed.

#include "ListTestSupport.h"

#include "ContextMenu.h"
#include "ElementBitmap.h"
#include "ElementFont.h"
#include "CommandIds.h"
#include "ItemImage.h"
#include "ItemListTodo.h"
#include "TaskManager.h"
#include "../calendar/FileCalendarStore.h"
#include "CustomEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
typedef std::vector<wxString> Texts;

// The list services with a task state store and a record of the task
// editors opened.
class TodoServices : public ListTestServices
{
public:
    // The interface method is const, yet callers collapse and expand sub-tasks through the result,
    // hence the const_cast. It hands out m_Tasks itself, so a test that changes m_Tasks directly
    // changes the state the list reads at its next build.
    CTaskManager* GetTaskManager() const override { return const_cast<CTaskManager*>(&m_Tasks); }
    void OpenTodoDialog(const wxString& uid, eTodoListSorting key, const wxVariant* value, const wxString& window,
                        const wxString& parent) override
    {
        // Nothing is opened; the arguments are kept in call order. A null value pointer is stored
        // as a null wxVariant, which lets a test tell "no group value" (IsNull) apart from a group
        // whose value is 0.
        m_Todos.push_back(Todo{uid, key, value ? *value : wxVariant(), window, parent});
    }
    struct Todo
    {
        wxString m_Uid;
        eTodoListSorting m_Key;
        wxVariant m_Value;
        wxString m_Window;
        wxString m_Parent;
    };
    // Declared as a plain member, so each test starts with a fresh state in which no sub-tasks
    // were collapsed by an earlier test.
    CTaskManager m_Tasks;
    std::vector<Todo> m_Todos;
};

// Makes a bitmap filled with one colour, so a test can find the area it covers by reading single
// pixels of the drawn result. It is allocated with new and handed over to the caller.
wxBitmap* Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    // The 32 bit bitmap made from the image needs an alpha channel; InitAlpha adds one to an image
    // that has no mask and leaves its pixels opaque.
    image.InitAlpha();
    return new wxBitmap(image, 32);
}

// Base of the tests that work on a store filled directly, without calendar files. A test adds
// tasks with Task, picks settings with Setting and Sort, then calls Build and looks at the rows.
// Since a later Build works on the same list, changes made between two calls test the rebuild as
// well.
class TodoList : public ::testing::Test, public ListFixture
{
protected:
    // Leaves a list that can show its empty text, headers and tasks, as groups 0 to 2 get a
    // template and a record. The states beyond that (overdue, completed, priorities) have no
    // template here, so tasks in those states use the item template until a test adds more with
    // Template.
    TodoList()
    {
        // A fixed 24 hour format makes row texts such as "17:00 Call" independent of the default
        // format.
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        m_TodoServices.m_Store = &m_Store;
        m_List.SetID("tasks");
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        // The due text is tested on its own; elsewhere rows show summaries.
        Setting(&CConfig::m_TodoListShowDueTime, false);
        Template(CItemListTodo::GROUP_EMPTY);
        Template(CItemListTodo::GROUP_HEADER);
        Template(CItemListTodo::GROUP_ITEM);
    }

    // Gives a group its template row and, unless withRecord is false, an appearance record. The
    // two are separate because the list asks for both: a group with a template but no record is
    // passed over, which the test of missing templates relies on.
    void Template(unsigned group, bool withRecord = true)
    {
        m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
        if (withRecord)
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
    }
    // Takes a pointer to the CConfig member, so one helper serves settings of each type. The value
    // is stored for skin "Test" and window "List", the names under which this list looks its
    // settings up; a value stored under other names would not reach it.
    template <class T>
    void Setting(CConfigSetting<T> CConfig::*setting, const T& value)
    {
        (m_Config.*setting).Set("Test", "List", value);
    }
    // Writes both keys each time. A call with one argument therefore resets the secondary key to 0
    // (by text) and does not keep the one from an earlier call.
    void Sort(int primary, int secondary = 0)
    {
        Setting(&CConfig::m_TodoListSorting, primary);
        Setting(&CConfig::m_TodoListSorting2, secondary);
    }
    // Adds one VTODO to the store. The body is pasted in front of END:VTODO, so each of its lines
    // has to end in CRLF itself. A task given no calendars ends up in the calendar Home, as the
    // grouping by calendar further down shows.
    void Task(const std::string& uid, const std::string& summary, const std::string& body = "",
              std::vector<CCalendarHandler*> calendars = {})
    {
        AddCalendarText("BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VTODO\r\n",
                        calendars);
    }
    // Lays the list out at 400 pixels, which creates or rebuilds its rows, and returns their texts
    // from top to bottom, headers included.
    Texts Build()
    {
        LayOut(&m_List, 400);
        return RowTexts(m_List);
    }
    // Finds the first row of the UID, or null when the task is not shown. A task listed in several
    // groups gives its topmost row; the later ones have to be reached by index through GetRows.
    CItemGroupItem* Row(const wxString& uid)
    {
        for (CItemGroupItem* row : m_List.GetRows())
            if (row->GetKey() == uid)
                return row;
        return nullptr;
    }
    // "uid:level" of every task row.
    Texts Levels()
    {
        Texts levels;
        // Headers and the empty text have no key, so testing the key leaves just the task rows.
        for (CItemGroupItem* row : m_List.GetRows())
            if (!row->GetKey().empty())
                levels.push_back(row->GetKey() + wxString::Format(":%i", row->GetIndentLevel()));
        return levels;
    }

    // Members are built in the order they are declared: the time zone is in force before the
    // pinned time is made from local clock fields, and both stand before the list is created.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    TodoServices m_TodoServices;
    // Last on purpose: it is destroyed first, while the services and the pinned clock it may use
    // still exist.
    CItemListTodo m_List{&m_Skin, &m_Window};
};

// ---- row texts ----

TEST_F(TodoList, RowTextsFollowTheSettings)
{
    // Start and due time differ in hour and day, so the expected texts tell which of the two a row
    // took. The task is in two calendars to show how several names are joined.
    Task("a", "Call", "DTSTART:20260609T080000\r\nDUE:20260611T170000\r\nLOCATION:Desk\r\n", {m_Home, m_Work});
    // Built with the same formatter the list uses, relative names included, so the test holds for
    // whatever date format is the default.
    const wxString due = " [Due " + CUtil::FormatDate(Day(2026, 6, 11, 17), true) + "]";
    // The time is tied to the sort key: key 2 puts the due time 17:00 in front, key 3 the start
    // time 08:00, while key 0 shows no time although the setting is on. The last case gives the
    // order of the parts: summary, location, calendars, due text.
    const struct
    {
        int primary;
        bool time, location, calendar, dueText;
        wxString text;
    } cases[] = {
        {0, false, true, false, false, "Call (Desk)"},
        {0, false, false, false, true, "Call" + due},
        {0, true, false, false, false, "Call"},
        {2, true, false, false, false, "17:00 Call"},
        {3, true, false, false, false, "08:00 Call"},
        {0, false, true, true, true, "Call (Desk) [Home, Work]" + due},
    };
    for (const auto& entry : cases)
    {
        Sort(entry.primary);
        Setting(&CConfig::m_TodoListShowTime, entry.time);
        Setting(&CConfig::m_TodoListShowLocation, entry.location);
        Setting(&CConfig::m_TodoListShowCalendar, entry.calendar);
        Setting(&CConfig::m_TodoListShowDueTime, entry.dueText);
        Build();
        // Ends the test here if the row is missing, since the next line would otherwise go through
        // a null pointer.
        ASSERT_NE(Row("a"), nullptr);
        EXPECT_EQ(Row("a")->GetText(), entry.text) << entry.primary;
    }
}

// ---- templates ----

class TodoTemplates : public TodoList
{
protected:
    // One task for each state, some with two states at once to show which wins: "overdue" also has
    // a high priority, "todayhigh" is due today with a high priority, and the cancelled and the
    // completed task have a due time that has passed.
    void Fill()
    {
        Task("plain", "Plain");
        Task("cancelled", "Cancelled", "STATUS:CANCELLED\r\nDUE:20260609T100000\r\n");
        Task("completed", "Completed overdue", "STATUS:COMPLETED\r\nDUE:20260609T100000\r\n");
        Task("overdue", "Overdue", "DUE:20260609T100000\r\nPRIORITY:1\r\n");
        Task("today", "Due today", "DUE:20260610T170000\r\n");
        Task("todayhigh", "Due today high", "DUE:20260610T170000\r\nPRIORITY:3\r\n");
        Task("medium", "Medium", "PRIORITY:5\r\n");
        Task("low", "Low", "PRIORITY:7\r\n");
        Task("parent", "Parent");
        Task("child", "Child", "RELATED-TO:parent\r\n");
        Task("shut", "Shut");
        Task("hidden", "Hidden", "RELATED-TO:shut\r\n");
        // "shut" keeps its sub-task in the store but folded away, so "hidden" gets no row and must
        // be absent from the expected maps.
        m_TodoServices.m_Tasks.CollapseSubtasks("shut");
    }
    // Builds and maps each task to the group its row was made from. A map holds one value per UID,
    // which is enough here because the default sorting lists a task once.
    std::map<wxString, int> Groups()
    {
        Build();
        std::map<wxString, int> groups;
        for (CItemGroupItem* row : m_List.GetRows())
            if (!row->GetKey().empty())
                groups[row->GetKey()] = static_cast<int>(row->GetGroupIndex());
        return groups;
    }
};

TEST_F(TodoTemplates, EveryVariantOfAFullSkin)
{
    GiveTemplates(m_List, &m_Skin, &m_Window);
    Fill();
    // A state's base group has three variants behind it: +1 without sub-tasks, +2 with collapsed
    // ones, +3 with expanded ones. With the item group at 2, "plain" is 3, "shut" 4 and "parent"
    // 5; overdue starts at 10, so "overdue" is 11. The map also fixes the precedence: overdue (11)
    // wins over high priority, and high priority (31) wins over due today (7).
    const std::map<wxString, int> expected = {
        {"plain", 3},     {"cancelled", 19}, {"completed", 15}, {"overdue", 11}, {"today", 7},   {"todayhigh", 31},
        {"medium", 27},   {"low", 23},       {"parent", 5},     {"child", 3},    {"shut", 4},
    };
    EXPECT_EQ(Groups(), expected);
    // The completed task is not overdue and keeps no due time; the overdue
    // one is marked.
    std::map<wxString, const SortableTodoItem*> entries;
    // The entries are the list's sorted data behind the rows; they carry the overdue mark and the
    // due time that the group number alone does not show.
    for (const SortableTodoItem* entry : m_List.GetEntries())
        entries[entry->m_Uid] = entry;
    EXPECT_FALSE(entries["completed"]->m_Overdue);
    EXPECT_FALSE(entries["completed"]->m_DueTime.IsValid());
    EXPECT_TRUE(entries["overdue"]->m_Overdue);
    // For a task with a due time the row's date is that time, with its hour.
    EXPECT_EQ(Row("today")->GetDate(), Day(2026, 6, 10, 17));
}

TEST_F(TodoTemplates, TheSubTaskVariantFollowsTheStoreAcrossBuilds)
{
    GiveTemplates(m_List, &m_Skin, &m_Window);
    Fill();
    // 3 is the item group 2 plus 1, the variant for a task without sub-tasks. Adding a task
    // related to it has to lift the number to 5, the expanded variant, though "plain" itself was
    // not touched.
    EXPECT_EQ(Groups().at("plain"), 3);
    Task("new", "New", "RELATED-TO:plain\r\n");
    EXPECT_EQ(Groups().at("plain"), 5);
    // A change of the window's settings alone keeps what the store says.
    Setting(&CConfig::m_TodoListHideCanceled, true);
    EXPECT_EQ(Groups().at("plain"), 5);
    // The sub-task goes, another comes under another parent.
    ASSERT_TRUE(m_Store.DeleteComponent("new", nullptr, true, true));
    Task("other", "Other", "RELATED-TO:medium\r\n");
    // Both directions are checked in one build: "plain" lost its last sub-task and falls back to
    // 3, and "medium", whose state starts at 26, gained one and becomes 26 + 3 = 29.
    const std::map<wxString, int> groups = Groups();
    EXPECT_EQ(groups.at("plain"), 3);
    EXPECT_EQ(groups.at("medium"), 29);
}

TEST_F(TodoTemplates, MissingTemplatesHandOverToTheNextState)
{
    // Item, completed and overdue templates only; due-today has a template
    // but no appearance record, so it is never used.
    Template(CItemListTodo::GROUP_COMPLETED);
    // Overdue gets its base group only, without the sub-task variants, so the task must come out
    // as 10 and not as 11.
    Template(CItemListTodo::GROUP_OVERDUE);
    Template(CItemListTodo::GROUP_DUE_TODAY, false);
    Fill();
    // No variant has a template, so tasks fall back to the base group of their state: "parent" and
    // "shut" both give 2 instead of 5 and 4. "todayhigh" passes over two states, high priority and
    // due today, before it reaches the item template.
    const std::map<wxString, int> expected = {
        {"plain", 2},  {"cancelled", 2}, {"completed", 14}, {"overdue", 10}, {"today", 2}, {"todayhigh", 2},
        {"medium", 2}, {"low", 2},       {"parent", 2},     {"child", 2},    {"shut", 2},
    };
    EXPECT_EQ(Groups(), expected);
    // The cancelled task fell through to the item template without its due
    // time, so it is not overdue.
    for (const SortableTodoItem* entry : m_List.GetEntries())
        if (entry->m_Uid == "cancelled")
        {
            EXPECT_FALSE(entry->m_Overdue);
        }
}

TEST_F(TodoTemplates, ATaskWithoutAnyTemplateIsNotShownNorAreItsSubTasks)
{
    // Only the high-priority template exists.
    m_List.SetGroupItem(CItemListTodo::GROUP_ITEM, nullptr);
    // With the item template taken away a task of normal priority has nothing left to fall back
    // to, so the list has to drop it instead of making a row without a template.
    Template(CItemListTodo::GROUP_HIGH_PRIORITY);
    Task("p", "Plain parent");
    // Would qualify for the high-priority template by itself, yet its parent "p" gets no row;
    // listing it would leave a sub-task hanging under nothing.
    Task("c", "Urgent child", "PRIORITY:1\r\nRELATED-TO:p\r\n");
    Task("u", "Urgent", "PRIORITY:2\r\n");
    EXPECT_EQ(Build(), (Texts{"Urgent"}));
    // The status is 2 when tasks are shown; a list that shows just its empty text reports 1. The
    // two dropped tasks do not lower it as long as "Urgent" has a row.
    EXPECT_EQ(m_List.GetSmartHideStatus(), 2);
}

// ---- listing, filters and the empty list ----

// Due texts are made once per day while the date format shows only the
// day; a format that shows more, or a new day for the relative names,
// makes them again.
TEST_F(TodoList, DueTextsFollowTheDateFormatAndTheDay)
{
    // The constructor switched the due text off, so it has to be turned on again for this test.
    Setting(&CConfig::m_TodoListShowDueTime, true);
    Task("a", "Early", "DUE:20260615T080000\r\n");
    Task("b", "Late", "DUE:20260615T170000\r\n");
    Task("c", "Tomorrow", "DUE:20260611T170000\r\n");
    // "a" and "b" are due on the same day, at 08:00 and 17:00. Under "%d.%m." one text can serve
    // both, under "%d.%m. %H" it cannot. The later days move "c", due on 11 June, from tomorrow to
    // today and then to yesterday, which changes a relative name without any change of the format.
    const struct
    {
        const char* format;
        wxDateTime now;
    } cases[] = {
        {"%d.%m.", Day(2026, 6, 10, 9)},
        {"%d.%m. %H", Day(2026, 6, 10, 9)},
        {"%d.%m.", Day(2026, 6, 11, 9)},
        {"%d.%m.", Day(2026, 6, 12, 9)},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.format);
        m_Config.m_DateFormat.m_Value = entry.format;
        CClock::SetNow(entry.now);
        Build();
        for (const char* uid : {"a", "b", "c"})
        {
            ASSERT_NE(Row(uid), nullptr);
            const CalendarComponent* task = m_Store.GetComponent(uid);
            // The expected text is worked out afresh for each task from its own due time, so a
            // text kept from another task, format or day shows up as a difference.
            const wxDateTime due = CCalendarManager::CalculateDueTime(task->m_Component, nullptr);
            EXPECT_TRUE(Row(uid)->GetText().EndsWith(" [Due " + CUtil::FormatDate(due, true) + "]"))
                << Row(uid)->GetText();
        }
    }
    EXPECT_NE(Row("a")->GetText(), Row("b")->GetText());
}

TEST_F(TodoList, ATaskIsListedOncePerCategoryOrCalendar)
{
    // Two categories and two calendars, so the task appears twice under either grouping. The order
    // "Work,Home" is reversed on purpose: the groups come sorted by name and not in the order of
    // the property.
    Task("both", "Both", "CATEGORIES:Work,Home\r\n", {m_Home, m_Work});
    Task("none", "None");
    Sort(1);
    EXPECT_EQ(Build(), (Texts{"Home", "Both", "Work", "Both", "No category", "None"}));
    // A header row carries the value of its group, and so does a task row. That is how two rows of
    // the same task can be told apart and how a drop knows which group a row belongs to.
    EXPECT_EQ(m_List.GetRows()[0]->GetData().GetString(), "Home");
    EXPECT_EQ(Row("both")->GetData().GetString(), "Home");
    // The count goes by listings and not by tasks: "Both" twice and "None" once make 3.
    EXPECT_EQ(m_List.Get("count"), "3");
    Sort(7);
    // By calendar there is no group for "None" to be missing from: added without a calendar, it is
    // in Home. Row 3 is therefore the header "Work", after the header "Home" and its two tasks.
    EXPECT_EQ(Build(), (Texts{"Home", "Both", "None", "Work", "Both"}));
    EXPECT_EQ(m_List.GetRows()[3]->GetData().GetString(), "Work");
}

TEST_F(TodoList, ComingTasksAndHiddenStates)
{
    Task("soon", "Starts in 2 days", "DTSTART:20260612T080000\r\n");
    Task("later", "Starts in 5 days", "DTSTART:20260615T080000\r\n");
    Task("due", "Due in 2 days", "DUE:20260612T080000\r\n");
    Task("far", "Due in 9 days", "DUE:20260619T080000\r\n");
    Task("open", "Neither");
    Task("done", "Done", "STATUS:COMPLETED\r\n");
    Task("off", "Off", "STATUS:CANCELLED\r\n");
    // A limit of 3 days from 10 June keeps the tasks of 12 June and drops those of 15 and 19 June;
    // tasks without dates stay, and 0 means no limit. Hiding coming tasks goes by the start alone:
    // "Due in 2 days" and "Due in 9 days" have no start and remain.
    const struct
    {
        int coming;
        bool hideComing, hideCompleted, hideCanceled;
        Texts texts;
    } cases[] = {
        {0, false, false, false,
         {"Done", "Due in 2 days", "Due in 9 days", "Neither", "Off", "Starts in 2 days", "Starts in 5 days"}},
        {3, false, false, false, {"Done", "Due in 2 days", "Neither", "Off", "Starts in 2 days"}},
        {0, true, true, true, {"Due in 2 days", "Due in 9 days", "Neither"}},
    };
    for (const auto& entry : cases)
    {
        Setting(&CConfig::m_TodoListShowComingTasks, entry.coming);
        Setting(&CConfig::m_TodoListHideComing, entry.hideComing);
        Setting(&CConfig::m_TodoListHideCompleted, entry.hideCompleted);
        Setting(&CConfig::m_TodoListHideCanceled, entry.hideCanceled);
        EXPECT_EQ(Build(), entry.texts) << entry.coming;
    }
}

TEST_F(TodoList, TodayOnlyHidesUnlessTheUserChose)
{
    // Stores false explicitly, as a user who chose to see cancelled tasks would have.
    // ShowTodayOnly must leave a stored choice alone and set just the two settings that have none.
    Setting(&CConfig::m_TodoListHideCanceled, false);
    m_List.ShowTodayOnly();
    EXPECT_TRUE(m_Config.m_TodoListHideComing.Get("Test", "List"));
    EXPECT_FALSE(m_Config.m_TodoListHideCanceled.Get("Test", "List"));
    EXPECT_TRUE(m_Config.m_TodoListHideCompleted.Get("Test", "List"));
}

TEST_F(TodoList, AnEmptyListShowsItsText)
{
    m_List.Set("empty.text", "Nothing to do");
    EXPECT_EQ(Build(), (Texts{"Nothing to do"}));
    // The text is a row of its own made from group 0, so it takes part in the layout like a task
    // row. Hence the list is not without rows, and the status 1 below is what tells that no task
    // is shown.
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0}));
    EXPECT_EQ(m_List.GetSmartHideStatus(), 1);
    // Without the text there is no row at all, and the build has to cope with an empty row list.
    Setting(&CConfig::m_ShowEmptyListText, false);
    EXPECT_EQ(Build(), Texts{});
}

// ---- comparing and sorting ----

TEST(TodoSortVariant, ValuesOfEveryKey)
{
    // A wxDateTime constructed without a value is invalid, and the sort treats that as an empty
    // date.
    const wxDateTime early = Day(2026, 6, 1), late = Day(2026, 6, 2), none;
    // Empty values go last unless emptyAtTop is set, and two empty ones are equal. Texts compare
    // without regard to case, with numbers by value ("10 apples" after "9 pears") and letters
    // before digits. Key 8 holds positions as strings but compares them as numbers: "12779520"
    // comes after "200", which a plain text comparison would turn round, and "x" counts as 0.
    const struct
    {
        int key;
        wxVariant a, b;
        bool emptyAtTop;
        int result;
    } cases[] = {
        {2, early, late, false, -1},
        {2, late, early, false, 1},
        {3, early, early, false, 0},
        {2, none, none, false, 0},
        {2, none, early, false, 1},
        {2, none, early, true, -1},
        {3, early, none, true, 1},
        {4, 0L, 2L, false, -1},
        {5, 3L, 1L, false, 1},
        {8, "1500", "9900", false, -1},
        {8, "12779520", "200", false, 1},
        {8, "x", "0", false, 0},
        {0, "10 apples", "9 pears", false, 1},
        {0, "banana", "9 pears", false, -1},
        {0, "Apple", "apple", false, 0},
        {6, "", "Desk", false, 1},
        {6, "", "Desk", true, -1},
        {6, "Desk", "", true, 1},
        {6, "", "", true, 0},
        {0, "apple", "Banana", false, -1},
        {1, wxVariant(wxArrayString{}), "Home", false, 1},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SortVariant(static_cast<eTodoListSorting>(entry.key), entry.a, entry.b, entry.emptyAtTop),
                  entry.result)
            << entry.key << " " << entry.a.MakeString() << " " << entry.b.MakeString();
}

TEST_F(TodoList, SortKeysOrderAndNameTheGroups)
{
    // Summary, due time, priority and status each put the four tasks in a different order, and
    // each task lacks at least one value, so the groups for missing values are used too.
    Task("a", "10 apples", "DUE:20260612T170000\r\nPRIORITY:9\r\nSTATUS:COMPLETED\r\nLOCATION:Desk\r\n");
    Task("b", "9 pears", "DUE:20260612T090000\r\nPRIORITY:1\r\nSTATUS:IN-PROCESS\r\n");
    Task("c", "banana", "PRIORITY:5\r\n");
    Task("d", "date", "DUE:20260611T120000\r\n");
    // A format of day and month keeps the date headers short and free of weekday names, which
    // could depend on the language.
    Setting(&CConfig::m_TodoListHeaderFormat, wxString("%d.%m."));
    Setting(&CConfig::m_TodoListShowLocation, false);
    // Headers go by the day while the tasks below them go by the full time. On 12 June "9 pears"
    // (09:00) stands before "10 apples" (17:00), and the reversed key swaps these two as well as
    // the groups. Reversing also brings the group without a value to the front, as emptyAtTop does
    // without turning the other groups round.
    const struct
    {
        int primary, secondary;
        bool reversePrimary, emptyAtTop;
        Texts texts;
    } cases[] = {
        {0, 0, false, false, {"banana", "date", "9 pears", "10 apples"}},
        {2, 0, false, false, {"11.06.", "date", "12.06.", "9 pears", "10 apples", "No due date", "banana"}},
        {2, 0, true, false, {"No due date", "banana", "12.06.", "10 apples", "9 pears", "11.06.", "date"}},
        {2, 0, false, true, {"No due date", "banana", "11.06.", "date", "12.06.", "9 pears", "10 apples"}},
        {5, 0, false, false,
         {"High Priority", "9 pears", "Medium Priority", "banana", "Low Priority", "10 apples", "No Priority", "date"}},
        {4, 4, false, false,
         {"Needs Action", "banana", "date", "In Progress", "9 pears", "Completed", "10 apples"}},
        {6, 0, false, false, {"Desk", "10 apples", "No location", "banana", "date", "9 pears"}},
    };
    for (const auto& entry : cases)
    {
        Sort(entry.primary, entry.secondary);
        Setting(&CConfig::m_TodoListReversePrimarySorting, entry.reversePrimary);
        Setting(&CConfig::m_TodoListEmptyAtTop, entry.emptyAtTop);
        EXPECT_EQ(Build(), entry.texts) << entry.primary << " " << entry.reversePrimary << entry.emptyAtTop;
    }
    // A header carries its group's value: the day for dates.
    Sort(2);
    Setting(&CConfig::m_TodoListReversePrimarySorting, false);
    Setting(&CConfig::m_TodoListEmptyAtTop, false);
    Build();
    // "date" is due at 12:00, but the header's value is midnight: tasks of different times on one
    // day share a header, so the value cannot carry the time of one of them.
    EXPECT_EQ(m_List.GetRows()[0]->GetData().GetDateTime(), Day(2026, 6, 11));
}

// The sort reads each entry's values once; the order is the one the
// comparison of entries gives, for every key, direction and place of empty
// values, equal entries kept in their order.
TEST_F(TodoList, SortingOrdersAsTheComparisonOfEntries)
{
    // Contains an equal pair, an invalid date and a null variant, so ties and both forms of an
    // empty date occur in the same array.
    const wxVariant dates[] = {wxVariant(Day(2026, 6, 12, 9)), wxVariant(wxDateTime()), wxVariant(Day(2026, 6, 1)),
                               wxVariant(Day(2026, 6, 12, 9)), wxVariant(), wxVariant(Day(2025, 1, 1, 23))};
    const wxVariant texts[] = {wxVariant("beta"),  wxVariant(""),      wxVariant("Alpha"), wxVariant("10 items"),
                               wxVariant("2 items"), wxVariant("alpha"), wxVariant(),        wxVariant("-3")};
    const wxVariant numbers[] = {wxVariant(2L), wxVariant(0L), wxVariant(3L), wxVariant(2L), wxVariant(1L)};
    // The two extremes differ by more than an int64_t can hold, so a comparison by subtraction
    // would overflow. "x" and the empty string stand for positions that cannot be read as a
    // number.
    const wxVariant positions[] = {wxVariant("9223372036854775807"), wxVariant("-9223372036854775807"),
                                   wxVariant("65536"), wxVariant("x"), wxVariant("65536"), wxVariant("")};
    const struct
    {
        eTodoListSorting key;
        const wxVariant* values;
        size_t count;
    } keys[] = {{TODO_SORT_DUE_DATE, dates, 6},   {TODO_SORT_START_DATE, dates, 6}, {TODO_SORT_ALPHABETICAL, texts, 8},
                {TODO_SORT_LOCATION, texts, 8},   {TODO_SORT_STATUS, numbers, 5},  {TODO_SORT_PRIORITY, numbers, 5},
                {TODO_SORT_CUSTOM, positions, 6}, {TODO_SORT_CATEGORY, texts, 8}};
    // Eight primary keys, eight secondary keys and eight combinations of the three flags give 512
    // sorts. SCOPED_TRACE names the combination, since the failure message alone would show
    // nothing but two arrays of pointers.
    for (const auto& primary : keys)
        for (const auto& secondary : keys)
            for (int flags = 0; flags < 8; flags++)
            {
                SCOPED_TRACE(wxString::Format("%i %i %i", primary.key, secondary.key, flags));
                CSortableTodoItemArray entries;
                for (size_t i = 0; i < 24; i++)
                {
                    SortableTodoItem* entry = new SortableTodoItem;
                    entry->m_Text = wxString::Format("%zu", i);
                    entry->m_PrimaryKey = primary.key;
                    entry->m_SecondaryKey = secondary.key;
                    // Multiplying by 7 and taking the remainder spreads the values over the
                    // entries. With 24 entries and at most 8 values each value comes up several
                    // times, so there are ties whose order matters. The secondary index uses
                    // another pattern, so that equal primary values meet different secondary ones.
                    entry->m_PrimaryValue = primary.values[(i * 7) % primary.count];
                    entry->m_SecondaryValue = secondary.values[(i * 5 + i / 3) % secondary.count];
                    // The three bits of flags are the direction of the primary key (1), that of
                    // the secondary key (2) and the place of empty values (4); flags 5, for
                    // instance, reverses the primary key with empty values on top.
                    entry->m_ReversePrimary = (flags & 1) != 0;
                    entry->m_ReverseSecondary = (flags & 2) != 0;
                    entry->m_EmptyAtTop = (flags & 4) != 0;
                    entries.push_back(entry);
                }
                // Copies the pointers, not the entries. Both arrays name the same objects, so
                // comparing them afterwards checks the identity of each entry, and entries with
                // equal values cannot be mixed up unnoticed.
                CSortableTodoItemArray expected = entries;
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const SortableTodoItem* a, const SortableTodoItem* b) {
                                     return SortSortableTodoItem(a, b) < 0;
                                 });
                m_List.SortArray(entries);
                EXPECT_EQ(entries, expected);
                // The test owns the entries it made. They are deleted through one of the arrays
                // only, as the other holds the same pointers.
                for (SortableTodoItem* entry : entries)
                    delete entry;
            }
}

TEST_F(TodoList, TheSecondaryKeyDecidesWithinAGroup)
{
    Task("a", "Alpha", "PRIORITY:1\r\nLOCATION:B\r\n");
    Task("b", "Beta", "PRIORITY:1\r\nLOCATION:A\r\n");
    Task("c", "Gamma", "PRIORITY:1\r\n");
    Setting(&CConfig::m_TodoListShowLocation, false);
    Sort(5, 6);
    // The three tasks share the priority, so the location decides: "A" (Beta), "B" (Alpha), and
    // Gamma without one last. Reversing the secondary key turns that whole order round, the task
    // without a location included, and leaves the header where it is.
    EXPECT_EQ(Build(), (Texts{"High Priority", "Beta", "Alpha", "Gamma"}));
    Setting(&CConfig::m_TodoListReverseSecondarySorting, true);
    EXPECT_EQ(Build(), (Texts{"High Priority", "Gamma", "Alpha", "Beta"}));
}

// ---- hierarchy ----

TEST_F(TodoList, SubTasksHangUnderTheirParents)
{
    // The grandchild is added before its parent, so the hierarchy cannot depend on the order in
    // which tasks arrive.
    Task("p", "Parent");
    Task("g", "Grandchild", "RELATED-TO:c\r\n");
    Task("c", "Child", "RELATED-TO:p\r\n");
    Task("o", "Other");
    // Its parent is not in the store, and the task gets no row at all; it is not moved up to the
    // top level either.
    Task("orphan", "Orphan", "RELATED-TO:missing\r\n");
    EXPECT_EQ(Build(), (Texts{"Other", "Parent", "Child", "Grandchild"}));
    EXPECT_EQ(Levels(), (Texts{"o:0", "p:0", "c:1", "g:2"}));
    // Just the top-level tasks are counted, "o" and "p"; the sub-tasks are not, whether shown or
    // collapsed.
    EXPECT_EQ(m_List.Get("count"), "2");
    // Rows move right by the indent step per level.
    m_List.Set("subtaskindent", "15");
    Build();
    // "g" is two levels below "p", and two steps of 15 pixels make 30.
    EXPECT_EQ(Row("g")->GetRect().x - Row("p")->GetRect().x, 30);

    // Collapsed: the child and its own sub-task go.
    m_TodoServices.m_Tasks.CollapseSubtasks("p");
    EXPECT_EQ(Build(), (Texts{"Other", "Parent"}));
    m_TodoServices.m_Tasks.ExpandSubtasks("p");

    // A sub-task whose parent is hidden is not listed.
    Task("done", "Done", "STATUS:COMPLETED\r\n");
    Task("under", "Under done", "RELATED-TO:done\r\n");
    Setting(&CConfig::m_TodoListHideCompleted, true);
    EXPECT_EQ(Build(), (Texts{"Other", "Parent", "Child", "Grandchild"}));
}

TEST_F(TodoList, SubTasksHangUnderTheFirstListingOfAParentListedTwice)
{
    // Sorted by category this task has two rows, and its sub-tasks could hang under either one.
    // They appear under the first listing only, so each sub-task has a single row.
    Task("both", "Both", "CATEGORIES:Work,Home\r\n", {m_Home, m_Work});
    Task("child", "Child", "RELATED-TO:both\r\n");
    Task("grand", "Grand", "RELATED-TO:child\r\n");
    Sort(1);
    EXPECT_EQ(Build(), (Texts{"Home", "Both", "Child", "Grand", "Work", "Both"}));
    EXPECT_EQ(Levels(), (Texts{"both:0", "child:1", "grand:2", "both:0"}));
    // Collapsed under either listing, the sub-tasks go from both.
    m_TodoServices.m_Tasks.CollapseSubtasks("both");
    EXPECT_EQ(Build(), (Texts{"Home", "Both", "Work", "Both"}));
}

TEST_F(TodoList, LoopsOfRelationsListEveryTaskOnce)
{
    // Each task names the next as its parent, and the last names the first, so no task of the ring
    // is a natural top. Walking up the parents without a check would not end.
    Task("a", "A", "RELATED-TO:b\r\n");
    Task("b", "B", "RELATED-TO:c\r\n");
    Task("c", "C", "RELATED-TO:a\r\n");
    Task("self", "Self", "RELATED-TO:self\r\n");
    Task("under", "Under self", "RELATED-TO:self\r\n");
    Build();
    Texts levels = Levels();
    // Sorted by text because this test is about the levels and about each task appearing exactly
    // once, not about the order of the rows.
    std::sort(levels.begin(), levels.end());
    // The ring is cut where it would close: c stays on top.
    EXPECT_EQ(levels, (Texts{"a:2", "b:1", "c:0", "self:0", "under:1"}));
    // The two tasks on top are "c", where the ring was cut, and "self", which is its own parent
    // and is treated as having none.
    EXPECT_EQ(m_List.Get("count"), "2");
}

// ---- custom positions ----

TEST_F(TodoList, CustomPositions)
{
    Task("ab", "Sum of characters");
    Task("own", "Own position", "X-VANTORELLE-TASK-POSITION:5000\r\n");
    Task("zero", "Zero position", "X-VANTORELLE-TASK-POSITION:0\r\n");
    Task("word", "Word position", "X-VANTORELLE-TASK-POSITION:abc\r\n");
    Task("kept", "Settings position");
    // A position kept in the settings applies to a task whose item has none of its own.
    m_Config.m_CustomTodoPositions["kept"] = 3;
    // Without a usable property or setting the position is the sum of the UID's characters shifted
    // left by 16: "ab" is 97 + 98 = 195, times 65536 makes 12779520. A property of 0 or one that
    // is no number counts as missing, so "zero" and "word" use that sum too. The settings' 3 is
    // shifted by 24. An unknown or empty UID gives 0.
    const struct
    {
        const char* uid;
        int64_t position;
    } cases[] = {
        {"ab", 12779520},
        {"own", 5000},
        {"zero", (int64_t('z') + 'e' + 'r' + 'o') << 16},
        {"word", (int64_t('w') + 'o' + 'r' + 'd') << 16},
        {"kept", 3LL << 24},
        {"missing", 0},
        {"", 0},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CItemListTodo::GetItemPosition(entry.uid), entry.position) << entry.uid;

    Sort(8);
    // The order follows from the numbers above: 5000, then 12779520, then 444 << 16 for "word",
    // 448 << 16 for "zero", and 3 << 24, which is 50331648, for "kept".
    EXPECT_EQ(Build(), (Texts{"Own position", "Sum of characters", "Word position", "Zero position",
                              "Settings position"}));
}

TEST_F(TodoList, WritingAPositionKeepsThePreviousSibling)
{
    // A component on its own, not added to the store, so the test owns it and has to free it at
    // the end.
    icalcomponent* task = icalcomponent_new(ICAL_VTODO_COMPONENT);
    CItemListTodo::SetItemPosition(task, 1500, "upper");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-VANTORELLE-TASK-POSITION"), "1500");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-VANTORELLE-TASK-PREVIOUS"), "upper");
    CItemListTodo::SetItemPosition(task, 9900, "");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-VANTORELLE-TASK-POSITION"), "9900");
    // Asks for the property itself, as reading its text would give an empty string both for a
    // missing property and for one left behind with an empty value.
    EXPECT_EQ(CUtil::GetFirstXProperty(task, "X-VANTORELLE-TASK-PREVIOUS"), nullptr);
    icalcomponent_free(task);
}

// ---- drawing, the timer and properties ----

TEST_F(TodoList, ProgressBarsShowTheShareDone)
{
    // The element is red and as wide as the list, so the number of red pixels in a row equals the
    // share of the 400 pixels that the bar covers.
    CElementBitmap* element = new CElementBitmap("bar");
    element->SetBitmap(Solid(400, 4, *wxRED), 0);
    m_Skin.AddElement(element, true);
    CItemImage* bar = new CItemImage(&m_Skin, &m_Window);
    bar->SetElement("bar");
    bar->Set("x1", "0");
    bar->Set("y1", "0");
    bar->Set("w", "400");
    bar->Set("h", "4");
    bar->SetScaling(SCALING_STRETCH);
    m_List.SetProgressImage(bar);
    // Summaries begin with a to f, which fixes the order of the rows for the table of widths
    // below.
    Task("1", "a done", "STATUS:COMPLETED\r\n");
    Task("2", "b running", "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:45\r\n");
    Task("3", "c over", "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:150\r\n");
    Task("4", "d zero", "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:0\r\n");
    Task("5", "e no share", "STATUS:IN-PROCESS\r\n");
    Task("6", "f open", "PERCENT-COMPLETE:50\r\n");
    ASSERT_EQ(Build().size(), 6u);
    // Starts from black, so a red value of 255 can come from the bar only.
    wxImage canvas(400, 100);
    canvas.SetRGB(wxRect(0, 0, 400, 100), 0, 0, 0);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    m_List.Draw(target);
    const wxImage drawn = target.ConvertToImage();
    // Rows are 12 pixels high; the bar lies in each row's first 4 lines.
    const struct
    {
        int row, width;
    } cases[] = {{0, 400}, {1, 180}, {2, 400}, {3, 0}, {4, 0}, {5, 0}};
    for (const auto& entry : cases)
    {
        // One line below the row's top lies inside the 4 pixel bar.
        const int y = m_List.GetRows()[static_cast<size_t>(entry.row)]->GetRect().y + 1;
        if (entry.width > 0)
        {
            EXPECT_EQ(drawn.GetRed(entry.width - 1, y), 255) << entry.row;
        }
        // Looks just past the expected end. For a full bar that point would be outside the
        // picture, so it is held at the last column, 399, which must then still be red.
        EXPECT_EQ(drawn.GetRed(std::min(entry.width + 1, 399), y), entry.width == 400 ? 255 : 0) << entry.row;
    }
    EXPECT_EQ(m_List.Get("progressbar.element"), "bar");
    // A duplicate gets a progress image of its own, since two lists sharing one would both hold
    // the same object; the entries belong to the built state and are not copied.
    std::unique_ptr<CItemListTodo> copy(static_cast<CItemListTodo*>(m_List.Duplicate()));
    ASSERT_NE(copy->GetProgressImage(), nullptr);
    EXPECT_NE(copy->GetProgressImage(), bar);
    EXPECT_TRUE(copy->GetEntries().empty());
}

TEST_F(TodoList, SubTaskTextsAreDrawnIndentedAndOnTopOfTheirBars)
{
    Task("p", "Parent");
    Task("c", "Child", "RELATED-TO:p\r\n");
    Task("g", "Grandchild", "RELATED-TO:c\r\n");
    Build();
    wxImage canvas(400, 100);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    // The font records each text drawn; clearing it first leaves just the texts of the Draw below.
    m_Font->m_Drawn.clear();
    m_List.Draw(target);
    ASSERT_EQ(m_Font->m_Drawn.size(), 3u);
    EXPECT_EQ(m_Font->m_Drawn[0].m_Text, "Parent");
    // The default indent is 10 pixels a level, and it shows in where the text is drawn, not merely
    // in the row's rectangle. The second sub-task level is at 20.
    EXPECT_EQ(m_Font->m_Drawn[1].m_Rect.x - m_Font->m_Drawn[0].m_Rect.x, 10);
    EXPECT_EQ(m_Font->m_Drawn[2].m_Rect.x - m_Font->m_Drawn[0].m_Rect.x, 20);
    // Rows are 12 pixels high, so the third one starts at 24.
    EXPECT_EQ(m_Font->m_Drawn[2].m_Rect.y, 24);
}

// A list as a skin shows it, with a real font: headers, sub-tasks, a
// completed task over its full bar and a running one over half of it.
// Every row puts ink into its own band, and the sub-task's ink starts
// further right. With VT_SHOT_DIR set the picture is kept there.
TEST_F(TodoList, ARealFontDrawsEveryRow)
{
    // The other tests use an element with a fixed width per character; here real glyphs are drawn,
    // which shows whether colours, clipping and indent leave visible text.
    CElementFont* font = new CElementFont("real");
    font->Set("face", "Liberation Sans");
    font->Set("size", "11");
    m_Skin.AddElement(font, true);
    CElementBitmap* element = new CElementBitmap("bar");
    element->SetBitmap(Solid(300, 18, wxColour(120, 200, 120)), 0);
    m_Skin.AddElement(element, true);
    CItemImage* bar = new CItemImage(&m_Skin, &m_Window);
    bar->SetElement("bar");
    bar->Set("x1", "0");
    bar->Set("y1", "0");
    bar->Set("w", "300");
    bar->Set("h", "18");
    bar->SetScaling(SCALING_STRETCH);
    m_List.SetProgressImage(bar);
    // Header, item, completed and high priority are the four looks the tasks below need. "Plan the
    // release" has priority 2 and takes group 30, "Mail the team" is completed and takes group 14.
    for (unsigned group : {1u, 2u, 14u, 30u})
    {
        m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("r%u", group)));
        // Groups 1 and 2 already have the constructor's record; without removing it their rows
        // would be drawn with two records.
        m_List.GetGroupAppearances().RemoveAppearanceItems(static_cast<int>(group));
        AppearanceItem* record = Record("real", {4, 2, 4, 2});
        record->color = group == 1 ? "40, 40, 140, 255" : (group == 30 ? "200, 30, 30, 255" : "20, 20, 20, 255");
        m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), record);
    }
    m_List.Set("w", "300");
    Setting(&CConfig::m_TodoListHeaderFormat, wxString("%A %d %B"));
    Sort(2);
    Task("plan", "Plan the release", "DUE:20260611T100000\r\nPRIORITY:2\r\n");
    // Its due time differs from the parent's, but as a sub-task it stays right below "Plan the
    // release" under the parent's date header.
    Task("notes", "Write the notes", "DUE:20260611T120000\r\nRELATED-TO:plan\r\nSTATUS:IN-PROCESS\r\n"
                                     "PERCENT-COMPLETE:50\r\n");
    Task("mail", "Mail the team", "DUE:20260612T090000\r\nSTATUS:COMPLETED\r\n");
    Task("idea", "Someday: new logo");
    LayOut(&m_List, 300);
    ASSERT_EQ(RowTexts(m_List), (Texts{"Thursday 11 June", "Plan the release", "Write the notes", "Friday 12 June",
                                       "Mail the team", "No due date", "Someday: new logo"}));
    const int height = m_List.GetRect().height;
    wxImage canvas(300, height);
    // White is the paper that the search for ink below takes as empty, so the canvas has to be
    // exactly that colour before drawing.
    canvas.SetRGB(wxRect(0, 0, 300, height), 255, 255, 255);
    canvas.InitAlpha();
    for (int y = 0; y < height; y++)
        for (int x = 0; x < 300; x++)
            canvas.SetAlpha(x, y, 255);
    wxBitmap target(canvas, 32);
    m_List.Draw(target);
    const wxImage drawn = target.ConvertToImage();
    if (const char* folder = getenv("VT_SHOT_DIR"))
        drawn.SaveFile(wxString(folder) + "/tasklist.png", wxBITMAP_TYPE_PNG);

    // The first pixel of each row's band that is neither paper nor bar.
    const auto firstInk = [&drawn](const wxRect& band) {
        // Goes column by column, so the first hit is the leftmost ink of the row whatever its
        // height. Blended edge pixels of a glyph count as ink, being neither white nor the bar's
        // green. -1 means the row stayed empty.
        for (int x = band.x; x < band.GetRight(); x++)
            for (int y = band.y; y < band.GetBottom(); y++)
            {
                const wxColour pixel(drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y));
                if (pixel != *wxWHITE && pixel != wxColour(120, 200, 120))
                    return x;
            }
        return -1;
    };
    std::vector<int> ink;
    for (CItemGroupItem* row : m_List.GetRows())
        ink.push_back(firstInk(row->GetRect()));
    for (size_t i = 0; i < ink.size(); i++)
        EXPECT_GE(ink[i], 0) << i;
    // Row 1 is the parent and row 2 its sub-task. The indent is 10 pixels, but the first letters
    // "P" and "W" need not begin equally far from their left edge, so 8 is enough.
    EXPECT_GE(ink[2] - ink[1], 8);
    // The completed task's bar spans the row; the running one's half of it.
    const wxRect done = Row("mail")->GetRect();
    const wxRect half = Row("notes")->GetRect();
    EXPECT_EQ(drawn.GetGreen(296, done.y + 1), 200);
    // Half of the 300 pixel bar ends at 150: at 140 the green value is the bar's 200, at 160 it is
    // the paper's 255. The two points keep 10 pixels away from the edge.
    EXPECT_EQ(drawn.GetGreen(140, half.y + 1), 200);
    EXPECT_EQ(drawn.GetGreen(160, half.y + 1), 255);
}

TEST_F(TodoList, ATaskThatBecomesOverdueRedrawsAllOnceAMinute)
{
    // Becomes overdue at 09:30 while the list stands. The other two have been past their due time
    // since the day before, but one is completed and the other was already built as overdue, so
    // neither may cause a redraw.
    Task("soon", "Soon", "DUE:20260610T093000\r\n");
    Task("done", "Done late", "DUE:20260609T093000\r\nSTATUS:COMPLETED\r\n");
    Task("late", "Already late", "DUE:20260609T093000\r\n");
    Build();
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);
    CClock::SetNow(Day(2026, 6, 10, 9, 31));
    // One minute after the due time of "soon". The timer does not change the row itself; it asks
    // for a redraw of everything, and the rebuild that follows picks the overdue template.
    EXPECT_EQ(m_List.OnTimer(), EVENT_REDRAW_ALL);
    EXPECT_EQ(m_List.GetLastOverdueRedraw(), Day(2026, 6, 10, 9, 31));
    // Not rebuilt yet: a second tick within the minute is a loop.
    CClock::SetNow(Day(2026, 6, 10, 9, 31) + wxTimeSpan::Seconds(30));
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);
    CClock::SetNow(Day(2026, 6, 10, 9, 33));
    // Two minutes after the last request the task is still shown as not overdue, so the request is
    // repeated.
    EXPECT_EQ(m_List.OnTimer(), EVENT_REDRAW_ALL);
    // After the rebuild the task is overdue and asks for nothing more.
    Build();
    CClock::SetNow(Day(2026, 6, 10, 9, 40));
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);
}

TEST_F(TodoList, PropertiesReachTheirGroups)
{
    // One appearance record per group (the fixture gave groups 0 to 2 theirs).
    for (int group : {6, 10, 14, 18, 22, 26, 30})
        m_List.GetGroupAppearances().AddAppearanceItem(group, Record());
    // Each prefix leads to the base group of one state, and the spelling "DueTodayItem." shows
    // that case does not matter. Writing goes to the appearance record, and reading through the
    // same prefix has to return what was written there.
    const struct
    {
        const char* prefix;
        int group;
    } cases[] = {{"empty.", 0},        {"header.", 1},         {"item.", 2},          {"DueTodayItem.", 6},
                 {"overdueitem.", 10}, {"completeditem.", 14}, {"cancelleditem.", 18}, {"lowpriorityitem.", 22},
                 {"mediumpriorityitem.", 26}, {"highpriorityitem.", 30}};
    for (const auto& entry : cases)
    {
        m_List.Set(wxString(entry.prefix) + "element", wxString::Format("e%i", entry.group));
        EXPECT_EQ(m_List.GetGroupAppearances().Get(entry.group, "element"), wxString::Format("e%i", entry.group));
        EXPECT_EQ(m_List.Get(wxString(entry.prefix) + "element"), wxString::Format("e%i", entry.group));
    }
    m_List.Set("empty.text", "Nothing");
    EXPECT_EQ(m_List.Get("EMPTY.TEXT"), "Nothing");
    // "empty.text" belongs to the list itself although it has the prefix of group 0; the element
    // set for that group before must still be there.
    EXPECT_EQ(m_List.GetGroupAppearances().Get(0, "element"), "e0");
    EXPECT_EQ(m_List.Get("subtaskindent"), "10");
    // Text that is no number is read as 0 and does not leave the default of 10 in place.
    m_List.Set("SubTaskIndent", "x");
    EXPECT_EQ(m_List.Get("subtaskindent"), "0");
    // Nothing was built in this test, so there are no entries to count.
    EXPECT_EQ(m_List.Get("count"), "0");
    // Without a progress image the name goes to the list base.
    m_List.Set("progressbar.element", "bar");
    // The qualified call skips the override of the task list, so both sides agree only if the name
    // was passed on to the base class.
    EXPECT_EQ(m_List.Get("progressbar.element"), m_List.CItemList::Get("progressbar.element"));
}

TEST_F(TodoList, ARebuildWithNothingChangedKeepsItsRows)
{
    Task("p", "Parent", "DUE:20260611T100000\r\n");
    Task("c", "Child", "RELATED-TO:p\r\n");
    Task("o", "Other");
    Build();
    // Copies the row pointers. Equal pointers after the second build show that the rows were kept
    // and not made again with the same content.
    const std::vector<CItemGroupItem*> rows = m_List.GetRows();
    const int measured = m_Font->m_Measurements;
    // These counters are static and go on from the tests that ran before, so the values are
    // remembered here and compared instead of being checked against 0.
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    const unsigned long sorts = CItemListTodo::GetSortCount();

    Build();
    EXPECT_EQ(m_List.GetRows(), rows);
    EXPECT_EQ(m_Font->m_Measurements, measured);
    EXPECT_EQ(CItemListTodo::GetTaskQueryCount(), queries);
    EXPECT_EQ(CItemListTodo::GetSortCount(), sorts);
    EXPECT_EQ(m_List.GetSmartHideStatus(), 2);
}

// After each change the list that kept its rows whenever it could shows
// what a new list built from nothing shows.
TEST_F(TodoList, AKeptListShowsWhatANewListShows)
{
    const unsigned groups[] = {CItemListTodo::GROUP_EMPTY,     CItemListTodo::GROUP_HEADER,
                               CItemListTodo::GROUP_ITEM,      CItemListTodo::GROUP_DUE_TODAY,
                               CItemListTodo::GROUP_OVERDUE,   CItemListTodo::GROUP_COMPLETED,
                               CItemListTodo::GROUP_ITEM + 2, CItemListTodo::GROUP_ITEM + 3};
    // The constructor already supplied groups 0 to 2; adding them again would give each a second
    // record, and the list would then differ from the fresh one below, whose groups have one.
    for (unsigned group : groups)
        if (!m_List.GetGroupItem(group))
            Template(group);
    Setting(&CConfig::m_TodoListShowDueTime, true);
    Sort(TODO_SORT_DUE_DATE);
    Task("soon", "Soon", "DUE:20260610T093000\r\n");
    Task("later", "Later", "DUE:20260611T120000\r\n");
    Task("sub", "Sub", "RELATED-TO:later\r\n");
    Task("done", "Done", "DUE:20260609T093000\r\nSTATUS:COMPLETED\r\n");
    // The last change narrows the list through this variable, and the layouts of both lists below
    // read it, so they are always laid out at the same width.
    int width = 400;
    // The steps build on one another: each starts from the state the one before left, so collapsed
    // sub-tasks, the clock and the settings add up. Each pair of neighbours tests whether the kept
    // rows are given up when something they depend on has changed.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"a task becomes overdue", [] { CClock::SetNow(Day(2026, 6, 10, 9, 45)); }},
        {"the clock goes back", [] { CClock::SetNow(Day(2026, 6, 10, 9, 15)); }},
        {"the next day", [] { CClock::SetNow(Day(2026, 6, 11, 9)); }},
        {"sub-tasks collapsed", [this] { m_TodoServices.m_Tasks.CollapseSubtasks("later"); }},
        {"sub-tasks expanded", [this] { m_TodoServices.m_Tasks.ExpandSubtasks("later"); }},
        {"another sort key", [this] { Sort(TODO_SORT_ALPHABETICAL); }},
        {"completed tasks hidden", [this] { Setting(&CConfig::m_TodoListHideCompleted, true); }},
        {"a new task", [this] { Task("new", "New", "DUE:20260612T080000\r\n"); }},
        {"the font",
         [this] {
             m_Font->m_Width = 7;
             m_Skin.Set("font", "unused", "1");
         }},
        {"a narrower list",
         [this, &width] {
             width = 60;
             m_List.Set("w", "60");
         }},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        entry.change();
        LayOut(&m_List, width);
        const Texts texts = RowTexts(m_List);
        const std::vector<int> rowGroups = RowGroups(m_List);
        std::vector<wxRect> rects;
        for (CItemGroupItem* row : m_List.GetRows())
            rects.push_back(row->GetRect());

        // Has no earlier build to reuse, so its rows come straight from the store, the settings
        // and the clock. Texts, groups and rectangles are compared in turn, as a kept row could be
        // right in one and stale in another.
        CItemListTodo fresh(&m_Skin, &m_Window);
        fresh.Set("x1", "0");
        fresh.Set("y1", "0");
        fresh.Set("w", wxString::Format("%i", width));
        for (unsigned group : groups)
        {
            fresh.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            fresh.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
        LayOut(&fresh, width);
        EXPECT_EQ(texts, RowTexts(fresh));
        EXPECT_EQ(rowGroups, RowGroups(fresh));
        std::vector<wxRect> freshRects;
        for (CItemGroupItem* row : fresh.GetRows())
            freshRects.push_back(row->GetRect());
        EXPECT_EQ(rects, freshRects);
    }
}

TEST_F(TodoList, ARepaintDrawsTheRowsTheBitmapShows)
{
    // Two digits in each name make the order by text the order by number.
    for (int i = 0; i < 30; i++)
        Task(wxString::Format("t%02d", i).ToStdString(), wxString::Format("Task %02d", i).ToStdString());
    Build();
    ASSERT_EQ(m_List.GetRows().size(), 30u);
    // Rows of 12 pixels: rows 0 to 8 cross a bitmap 100 pixels high.
    wxBitmap target(400, 100, 32);
    m_Font->m_Drawn.clear();
    m_List.Draw(target);
    // 100 / 12 is a little over 8, so row 8, from 96 to 107, is cut by the lower edge and still
    // has to be drawn; row 9 begins at 108.
    ASSERT_EQ(m_Font->m_Drawn.size(), 9u);
    EXPECT_EQ(m_Font->m_Drawn.front().m_Text, "Task 00");
    EXPECT_EQ(m_Font->m_Drawn.back().m_Text, "Task 08");

    // With the skin rectangles drawn every row is.
    Setting(&CConfig::m_AddSkinRectangles, true);
    m_Font->m_Drawn.clear();
    m_List.Draw(target);
    EXPECT_EQ(m_Font->m_Drawn.size(), 30u);
}

TEST_F(TodoList, ClearingACalendarDropsItsTasks)
{
    Task("h", "Home task", "", {m_Home});
    Task("w", "Work task", "", {m_Work});
    Task("both", "Both", "", {m_Home, m_Work});
    Build();
    m_List.ClearEvents("Home");
    // Three entries stood before. "h" was in Home alone and goes; "both" is still in Work and
    // stays along with "w". An empty name then drops the rest.
    ASSERT_EQ(m_List.GetEntries().size(), 2u);
    m_List.ClearEvents("");
    EXPECT_TRUE(m_List.GetEntries().empty());
}

// A task list in a window that lays it out again on request, making a few
// entries or rows per step.
class SteppedTodoList : public TodoList
{
protected:
    // A limit of 0 for both time and items makes each step as short as it can be, so a build is
    // split at as many places as possible. The two extra templates let a row show whether its
    // sub-tasks are collapsed (4) or expanded (5).
    SteppedTodoList()
    {
        m_Window.m_LaysOutOnRequest = true;
        CItemList::c_StepMs = 0;
        CItemList::c_StepItems = 0;
        Template(CItemListTodo::GROUP_ITEM + 2);
        Template(CItemListTodo::GROUP_ITEM + 3);
    }
    // The limits are static members of CItemList, so they would stay at 0 for the tests that
    // follow unless the values saved in m_StepMs and m_StepItems are put back.
    ~SteppedTodoList() override
    {
        CItemList::c_StepMs = m_StepMs;
        CItemList::c_StepItems = m_StepItems;
    }

    // Runs the steps of the build under way until it asks for a layout or
    // ends; the steps it took.
    int Finish()
    {
        const int requests = m_Window.m_LayoutRequests;
        int steps = 0;
        // Stops as soon as the number of requests changes, which leaves the finished rows untaken,
        // for the caller to lay out. The limit of 1000 lets a build that never ends fail the test
        // instead of hanging it.
        while (m_List.IsBuilding() && m_Window.m_LayoutRequests == requests && steps < 1000)
        {
            m_List.ContinueBuild();
            steps++;
        }
        return steps;
    }
    // "text:level x,y wxh" of every row of the list, and what the window's
    // row substitutes hold after its layout.
    Texts Shown(const CItemList& list) const
    {
        Texts shown;
        for (CItemGroupItem* row : list.GetRows())
        {
            // Position and size go into the text as well, so a single comparison of two lists of
            // strings covers content, level and layout.
            const wxRect rect = row->GetRect();
            shown.push_back(row->GetText() + wxString::Format(":%i %i,%i %ix%i", row->GetIndentLevel(), rect.x,
                                                              rect.y, rect.width, rect.height));
        }
        for (const auto& substitute : m_Window.m_Substitutes)
            shown.push_back(substitute.first + "=" + substitute.second);
        return shown;
    }
    Texts Laid()
    {
        LayOut(&m_List, 400);
        return Shown(m_List);
    }
    // What a new list built at once shows now (the groups empty, header,
    // task, and task with its sub-tasks collapsed and expanded).
    Texts AtOnce()
    {
        // With this off the list builds within the layout instead of in steps. It is switched back
        // on before returning, as m_List would otherwise finish its own builds at once as well.
        m_Window.m_LaysOutOnRequest = false;
        CItemListTodo other(&m_Skin, &m_Window);
        other.SetID("tasks");
        other.Set("x1", "0");
        other.Set("y1", "0");
        other.Set("w", "400");
        for (unsigned group : {0u, 1u, 2u, 4u, 5u})
        {
            other.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            other.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
        LayOut(&other, 400);
        m_Window.m_LaysOutOnRequest = true;
        return Shown(other);
    }
    // Forty tasks under ten parents, two levels deep, in two categories.
    void ManyTasks()
    {
        for (int i = 0; i < 40; i++)
        {
            std::string body = std::string("CATEGORIES:") + (i % 3 ? "Work" : "Home") + "\r\n";
            // With i % 4 of 1 or 2 the parent is the multiple of 4 below; with 3 it is the task
            // after that one. So t5 and t6 hang under t4, and t7 under t5 (7 - 3 + 1), which is
            // the second level.
            if (i % 4 != 0)
                body += "RELATED-TO:t" + std::to_string(i - i % 4 + (i % 4 == 3 ? 1 : 0)) + "\r\n";
            body += "PRIORITY:" + std::to_string(i % 9) + "\r\n";
            // 17 and 40 have no common divisor, so the forty summaries are all different and their
            // order has nothing to do with the order of the UIDs.
            Task("t" + std::to_string(i), "Task " + std::to_string((i * 17) % 40), body);
        }
    }

    // A change of the store and whether it changes the rows shown.
    struct ShownChange
    {
        const char* name;
        std::function<void()> change;
        bool shown;
    };

    // Initialised before the constructor's body runs, so this keeps the value from before the body
    // sets the static one to 0. The same goes for the member below.
    const int m_StepMs = CItemList::c_StepMs;
    const size_t m_StepItems = CItemList::c_StepItems;
};

// After each change the list keeps showing its rows while the build runs
// in steps, asks for one layout at the end and then shows what a list
// built at once shows: hierarchy, order, groups and collapsed sub-tasks.
TEST_F(SteppedTodoList, TheShownRowsStayUntilTheStepsAreDone)
{
    ManyTasks();
    // Nothing shown yet: the first build is made at once.
    ASSERT_EQ(Laid(), AtOnce());
    ASSERT_FALSE(m_List.IsBuilding());
    // "t4" is a task on top, while "t9" is a sub-task of "t8" with "t11" under it. Collapsing both
    // and later expanding one shows whether the build in steps treats the levels alike.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a new task with a sub-task",
         [this] {
             Task("n", "New", "CATEGORIES:Home\r\n");
             Task("ns", "New sub", "RELATED-TO:n\r\n");
         }},
        {"sub-tasks collapsed", [this] { m_TodoServices.m_Tasks.CollapseSubtasks("t4"); }},
        {"a sub-task's own sub-tasks collapsed", [this] { m_TodoServices.m_Tasks.CollapseSubtasks("t9"); }},
        {"sorted by category", [this] { Sort(TODO_SORT_CATEGORY, TODO_SORT_PRIORITY); }},
        {"the primary key reversed", [this] { Setting(&CConfig::m_TodoListReversePrimarySorting, true); }},
        {"sub-tasks expanded", [this] { m_TodoServices.m_Tasks.ExpandSubtasks("t4"); }},
        {"sorted by priority", [this] { Sort(TODO_SORT_PRIORITY); }},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        const Texts before = Shown(m_List);
        const std::vector<CItemGroupItem*> rows = m_List.GetRows();
        entry.change();
        // Worked out before the stepped build starts, from the same store and settings, so it is
        // the state the steps have to arrive at.
        const Texts expected = AtOnce();
        // If the change made no difference, the following checks could not tell the old rows from
        // the new ones.
        ASSERT_NE(expected, before);
        const int requests = m_Window.m_LayoutRequests;
        EXPECT_EQ(Laid(), before);
        EXPECT_TRUE(m_List.IsBuilding());
        // A redraw between two steps lays out the same rows.
        m_List.ContinueBuild();
        EXPECT_EQ(Laid(), before);
        // The same row objects, not equal copies: the build under way must not touch what is on
        // the screen.
        EXPECT_EQ(m_List.GetRows(), rows);
        // Two steps besides the one taken above show that the work really was split and did not
        // happen in one go.
        EXPECT_GE(Finish(), 2);
        EXPECT_EQ(m_Window.m_LayoutRequests, requests + 1);
        // The rows that were built take their place in this layout, the one the build asked for.
        // The second layout after it has to find nothing left to do.
        EXPECT_EQ(Laid(), expected);
        EXPECT_FALSE(m_List.IsBuilding());
        EXPECT_EQ(Laid(), expected);
    }
}

// A change of the settings between two steps begins the build again at the
// next layout; a change of the store drops it and asks for a layout; a
// cleared calendar drops it.
TEST_F(SteppedTodoList, AChangeDuringABuildIsShownAtItsEnd)
{
    // "dropped" says whether the build is gone after the next step, "layoutRequests" how many
    // layouts that step asks for. Settings leave the build running, and it starts over at the next
    // layout. A changed store ends it and asks for that layout itself, as nothing else would bring
    // one.
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool dropped;
        int layoutRequests;
    } cases[] = {
        {"sub-tasks collapsed", [this] { m_TodoServices.m_Tasks.CollapseSubtasks("t0"); }, false, 0},
        {"another sort key", [this] { Sort(TODO_SORT_PRIORITY); }, false, 0},
        {"a new task", [this] { Task("late", "Late", "RELATED-TO:t8\r\n"); }, true, 1},
        {"a cleared calendar", [this] { m_Store.Clear("Home", false); }, true, 0},
    };
    m_StoreServices.m_Lists.push_back(&m_List);
    ManyTasks();
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        n++;
        // Finishes what the previous case left under way, so each case starts with a standing
        // list.
        Laid();
        Finish();
        const Texts before = Laid();
        ASSERT_FALSE(m_List.IsBuilding());

        // The value alternates with n, so it differs from the previous round each time; together
        // with the new task it makes sure the following layout has a reason to begin a build.
        Setting(&CConfig::m_TodoListShowLocation, n % 2 == 0);
        Task("c" + std::to_string(n), "Step " + std::to_string(n), "RELATED-TO:t5\r\n");
        EXPECT_EQ(Laid(), before);
        ASSERT_TRUE(m_List.IsBuilding());
        m_List.ContinueBuild();
        c.change();
        const int requests = m_Window.m_LayoutRequests;
        // The change is noticed in the step that follows it, not at the moment it is made.
        m_List.ContinueBuild();
        EXPECT_EQ(m_List.IsBuilding(), !c.dropped);
        EXPECT_EQ(m_Window.m_LayoutRequests, requests + c.layoutRequests);
        const Texts expected = AtOnce();
        // Whether the build goes on or was dropped, the old rows stay visible until a build has
        // run to its end; a half-finished state is never laid out.
        EXPECT_EQ(Laid(), before);
        Finish();
        EXPECT_EQ(Laid(), expected);
        EXPECT_FALSE(m_List.IsBuilding());
    }
}

// A build that ends with the rows shown asks for no layout; the next layout
// finds the build standing.
// A long list is compared with the shown rows over several steps: a
// difference in its last rows still makes the new rows shown, and rows that
// come out as shown still ask for no layout.
TEST_F(SteppedTodoList, ALongListIsComparedWithTheShownRowsOverSteps)
{
    // Enough rows that comparing them does not fit into one step, with numbers padded to three
    // digits so that row i is task i.
    for (int i = 0; i < 150; i++)
        Task(wxString::Format("a%03d", i).ToStdString(), wxString::Format("Task %03d", i).ToStdString());
    Setting(&CConfig::m_TodoListHideCompleted, true);
    Sort(TODO_SORT_ALPHABETICAL, TODO_SORT_ALPHABETICAL);
    Laid();
    Texts order = Levels();
    ASSERT_EQ(order.size(), 150u);
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool shown;
    } changes[] = {
        {"a hidden task added", [this] { Task("done", "Done", "STATUS:COMPLETED\r\n"); }, false},
        // Another task in the place of the last but one; the list keeps its
        // length.
        {"the last but one task replaced",
         [this] {
             // The new task has the same summary at the same place, so text, level and rectangle
             // of the row stay as they were. The UID is the sole difference, and a comparison by
             // text would miss it.
             ASSERT_TRUE(m_Store.DeleteComponent("a148", nullptr, true, true));
             Task("b148", "Task 148");
         },
         true},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        const Texts before = Shown(m_List);
        entry.change();
        const int requests = m_Window.m_LayoutRequests;
        EXPECT_EQ(Laid(), before);
        ASSERT_TRUE(m_List.IsBuilding());
        Finish();
        // One request when the rows differ, none when they come out as shown: the hidden task
        // changes the store but no row.
        EXPECT_EQ(m_Window.m_LayoutRequests, requests + (entry.shown ? 1 : 0));
        Laid();
        // Updated for the replaced task, since Levels gives UIDs; Shown alone would be equal
        // before and after this change.
        if (entry.shown)
            order[148] = "b148:0";
        EXPECT_EQ(Levels(), order);
        EXPECT_EQ(Shown(m_List), AtOnce());
        // Lets the list free what it replaced before the next change, so the steps counted for
        // that change belong to its own build.
        for (int steps = 0; m_List.IsFreeing() && steps < 1000; steps++)
            m_List.ContinueBuild();
        EXPECT_FALSE(m_List.IsBuilding());
    }
}

// A build in steps holds the rows it makes against the rows shown before it
// keeps any: a difference in the first row, in the last, a row fewer or a row
// more at the end, a sub-task's row or a header shows as a list built at
// once shows it; rows that come out as shown stay the same row objects.
TEST_F(SteppedTodoList, RowsHeldAgainstTheShownOnesShowWhereverTheyDiffer)
{
    for (int i = 0; i < 120; i++)
    {
        // The first sixty tasks form one category and the rest the other, in groups of three with
        // the first as the parent: a061 and a062 hang under a060. That gives headers, parents and
        // sub-tasks to differ in.
        std::string body = "CATEGORIES:" + std::string(i < 60 ? "Home" : "Work") + "\r\n";
        if (i % 3 != 0)
            body += "RELATED-TO:a" + wxString::Format("%03d", i - i % 3).ToStdString() + "\r\n";
        Task(wxString::Format("a%03d", i).ToStdString(), wxString::Format("Task %03d", i).ToStdString(), body);
    }
    Setting(&CConfig::m_TodoListHideCompleted, true);
    Sort(TODO_SORT_CATEGORY, TODO_SORT_ALPHABETICAL);
    Laid();
    // The store keeps the copy it has of a task without a newer stamp.
    const auto Renamed = [this](const std::string& uid, const std::string& summary, const std::string& body) {
        ASSERT_TRUE(m_Store.DeleteComponent(uid, nullptr, true, true));
        Task(uid, summary, body);
    };
    // Each change differs from the shown rows at another place: nowhere, in the first task, in the
    // middle, in an extra header, and at the end by one row fewer, one more or another text. They
    // add up, so "z" of the sixth change is the task the last one renames.
    const ShownChange changes[] = {
        {"nothing shown changes", [this] { Task("hidden", "Hidden", "STATUS:COMPLETED\r\n"); }, false},
        {"the first task renamed", [&] { Renamed("a000", "Task 000 renamed", "CATEGORIES:Home\r\n"); }, true},
        {"a sub-task renamed", [&] { Renamed("a061", "Task 061 renamed", "CATEGORIES:Work\r\nRELATED-TO:a060\r\n"); },
         true},
        {"a new header", [this] { Task("b", "Alone", "CATEGORIES:Errands\r\n"); }, true},
        {"the last task removed", [this] { ASSERT_TRUE(m_Store.DeleteComponent("a119", nullptr, true, true)); },
         true},
        {"a task after the last", [this] { Task("z", "Zzz", "CATEGORIES:Work\r\n"); }, true},
        {"the last task renamed", [&] { Renamed("z", "Zzzz", "CATEGORIES:Work\r\n"); }, true},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        const Texts before = Shown(m_List);
        const std::vector<CItemGroupItem*> rows = m_List.GetRows();
        entry.change();
        const int requests = m_Window.m_LayoutRequests;
        EXPECT_EQ(Laid(), before);
        ASSERT_TRUE(m_List.IsBuilding());
        Finish();
        EXPECT_EQ(m_Window.m_LayoutRequests, requests + (entry.shown ? 1 : 0));
        const Texts shown = Laid();
        EXPECT_EQ(shown, AtOnce());
        // Checks the table itself: a change marked as shown must really alter what is visible, or
        // the expected number of requests would prove nothing.
        EXPECT_EQ(shown != before, entry.shown);
        if (!entry.shown)
            EXPECT_EQ(m_List.GetRows(), rows);
        for (int steps = 0; m_List.IsFreeing() && steps < 1000; steps++)
            m_List.ContinueBuild();
        EXPECT_FALSE(m_List.IsBuilding());
    }
}

// A build in steps whose rows differ from those shown takes their place at
// the layout it asks for; the entries and rows it replaced are freed in
// steps after that, not within the layout.
TEST_F(SteppedTodoList, ATakenBuildFreesWhatItReplacedInSteps)
{
    ManyTasks();
    Laid();
    Task("n", "New", "CATEGORIES:Home\r\n");
    const Texts expected = AtOnce();
    Laid();
    ASSERT_TRUE(m_List.IsBuilding());
    const int requests = m_Window.m_LayoutRequests;
    Finish();
    ASSERT_EQ(m_Window.m_LayoutRequests, requests + 1);
    // The build is ready but no layout has taken it, so the old rows are still in use and nothing
    // may be freed yet.
    EXPECT_FALSE(m_List.IsFreeing());
    EXPECT_EQ(Laid(), expected);
    EXPECT_TRUE(m_List.IsFreeing());
    int steps = 0;
    for (; m_List.IsFreeing() && steps < 100; steps++)
        m_List.ContinueBuild();
    EXPECT_FALSE(m_List.IsFreeing());
    // At least one step was needed, so the layout did not free everything by itself.
    EXPECT_GE(steps, 1);
    EXPECT_EQ(Laid(), expected);
    // Freeing alters nothing on the screen and must not lead to another layout.
    EXPECT_EQ(m_Window.m_LayoutRequests, requests + 1);
}

// A change between any two steps of a build, whichever part of the build
// they split (the entries, the hierarchy, the header labels, the sort or
// the rows), shows once the build ends as a list built at once shows it;
// a build dropped half-way frees what it made.
TEST_F(SteppedTodoList, AChangeBetweenAnyTwoStepsShowsAtTheEnd)
{
    m_StoreServices.m_Lists.push_back(&m_List);
    // Fifty parents with three sub-tasks each, one of them a level
    // deeper, in two categories (a task in both is listed under each).
    for (int i = 0; i < 200; i++)
    {
        // Each third task is in both categories and is listed twice, so the steps also cut through
        // tasks with several entries.
        const char* categories[] = {"Work", "Home", "Work,Home"};
        std::string body = std::string("CATEGORIES:") + categories[i % 3] + "\r\n";
        if (i % 4 != 0)
            body += "RELATED-TO:t" + std::to_string(i - i % 4 + (i % 4 == 3 ? 1 : 0)) + "\r\n";
        body += "PRIORITY:" + std::to_string(i % 9) + "\r\n";
        Task("t" + std::to_string(i), "Task " + std::to_string((i * 17) % 200), body);
    }
    Sort(TODO_SORT_CATEGORY, TODO_SORT_PRIORITY);
    Laid();
    // Runs the build and the builds it leads to until the list stands.
    const auto settle = [this] {
        // A change can drop the build or make it begin again, and then another layout is needed to
        // start the next one. Five rounds are the limit, so a list that keeps restarting fails the
        // check of IsBuilding instead of looping on.
        for (int round = 0; round < 5; round++)
        {
            LayOut(&m_List, 400);
            if (!m_List.IsBuilding())
                break;
            Finish();
        }
        return Laid();
    };
    bool location = true; // as by default
    const auto begin = [&] {
        // Flipping the setting gives the list a reason to build each time this runs. No task here
        // has a location, so the rows themselves stay the same.
        location = !location;
        Setting(&CConfig::m_TodoListShowLocation, location);
        Laid();
    };
    // The steps of a build from its first layout.
    begin();
    ASSERT_TRUE(m_List.IsBuilding());
    const int steps = Finish();
    // With fewer steps the loop below would split the build at too few places to reach its
    // different parts.
    ASSERT_GE(steps, 20);
    settle();
    ASSERT_FALSE(m_List.IsBuilding());

    int added = 0;
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"sub-tasks collapsed or expanded",
         [this] {
             if (m_TodoServices.m_Tasks.AreSubtasksCollapsed("t8"))
                 m_TodoServices.m_Tasks.ExpandSubtasks("t8");
             else
                 m_TodoServices.m_Tasks.CollapseSubtasks("t8");
         }},
        {"a new sub-task",
         [&] {
             // A new UID each time, as adding the same task again would not change the store a
             // second time.
             added++;
             Task("n" + std::to_string(added), "New " + std::to_string(added), "RELATED-TO:t12\r\n");
         }},
        {"a redraw", [this] { LayOut(&m_List, 400); }},
    };
    // From 0, a change before the first step, up to and including the number of steps measured
    // above, a change after the last one.
    for (const auto& entry : changes)
        for (int step = 0; step <= steps; step++)
        {
            SCOPED_TRACE(testing::Message() << entry.name << " after step " << step);
            begin();
            ASSERT_TRUE(m_List.IsBuilding());
            // The number of steps was measured once, and tasks are added since, so a build may
            // also end earlier or later than that; the test for IsBuilding covers the first case.
            for (int i = 0; i < step && m_List.IsBuilding(); i++)
                m_List.ContinueBuild();
            entry.change();
            const Texts shown = settle();
            EXPECT_FALSE(m_List.IsBuilding());
            // An ASSERT here ends the test at the first wrong state; the later rounds start from
            // it and would only repeat the failure.
            ASSERT_EQ(shown, AtOnce());
        }
}

TEST_F(SteppedTodoList, ABuildThatMakesTheShownRowsAsksForNoLayout)
{
    ManyTasks();
    Setting(&CConfig::m_TodoListHideCompleted, true);
    Laid();
    const Texts before = Shown(m_List);
    const std::vector<CItemGroupItem*> rows = m_List.GetRows();
    // Hidden by the setting, so the store has changed and a build has to run, though its rows
    // equal the shown ones.
    Task("done", "Done", "STATUS:COMPLETED\r\n");
    EXPECT_EQ(Laid(), before);
    ASSERT_TRUE(m_List.IsBuilding());
    const int requests = m_Window.m_LayoutRequests;
    Finish();
    // The build ended by itself: no layout was needed to take it over, because the shown rows were
    // kept.
    EXPECT_FALSE(m_List.IsBuilding());
    EXPECT_EQ(m_Window.m_LayoutRequests, requests);
    // The entries replaced and the rows never shown are freed in steps.
    EXPECT_TRUE(m_List.IsFreeing());
    for (int steps = 0; m_List.IsFreeing() && steps < 100; steps++)
        m_List.ContinueBuild();
    EXPECT_FALSE(m_List.IsFreeing());
    EXPECT_EQ(m_Window.m_LayoutRequests, requests);
    // The layout that follows has to see that the build already covers the store's present state;
    // another query would mean the work is done twice.
    const unsigned long queries = CItemListTodo::GetTaskQueryCount();
    EXPECT_EQ(Laid(), before);
    EXPECT_EQ(m_List.GetRows(), rows);
    EXPECT_EQ(CItemListTodo::GetTaskQueryCount(), queries);
    // The rows stand for the tasks as the store holds them now.
    for (size_t i = 0; i < rows.size(); i++)
    {
        // The rows are old objects while the entries behind them were replaced. A row still tied
        // to an old entry could lead to a component the store no longer holds.
        if (!rows[i]->GetKey().empty())
            EXPECT_EQ(m_List.GetRowComponent(i), m_Store.GetComponent(rows[i]->GetKey()));
    }
}
} // namespace

// ---- menus and the double click ----

namespace
{
class TodoMenus : public TodoList
{
protected:
    // The menu opened over the row of the UID (over a header when it
    // starts with "#": the header of that index among the rows).
    wxMenu* Open(const wxString& uid)
    {
        Build();
        // Far below the last row, so an empty UID opens the menu over no row at all.
        wxPoint point(390, 2000);
        if (!uid.empty())
        {
            // "#0" is the first row of the list, whatever it is; the caller has to know from the
            // sorting that a header stands there.
            CItemGroupItem* row = uid[0] == '#' ? m_List.GetRows()[wxAtoi(uid.Mid(1))] : Row(uid);
            EXPECT_NE(row, nullptr) << uid;
            if (row)
                point = m_List.GetRect().GetPosition() + row->GetTextRect().GetPosition() + wxPoint(2, 2);
        }
        wxString title;
        m_Menu.reset(m_List.GetContextMenu(point, title));
        EXPECT_EQ(title, "Todo list");
        return m_Menu.get();
    }
    bool Has(int id) { return m_Menu->FindItem(id) != nullptr; }
    // False for an item that is missing as well as for one that is greyed out. Where the
    // difference matters a test has to ask Has too. The same holds for Checked.
    bool Enabled(int id) { return m_Menu->FindItem(id) && m_Menu->FindItem(id)->IsEnabled(); }
    bool Checked(int id) { return m_Menu->FindItem(id) && m_Menu->FindItem(id)->IsChecked(); }
    ItemMenuContext& Context() { return *m_TodoServices.GetMenuContext(); }

    std::unique_ptr<wxMenu> m_Menu;
};
} // namespace

TEST_F(TodoMenus, AHeaderRowOffersANewTaskOfItsGroup)
{
    Task("a", "Alpha", "PRIORITY:5\r\n");
    // Grouped by priority, so row 0 is the header of the one group there is.
    Sort(5);
    Open("#0");
    EXPECT_FALSE(Has(ID_STATUS_NONE));
    EXPECT_FALSE(Has(ID_EXPAND));
    EXPECT_TRUE(Enabled(ID_NEW_TODO));
    EXPECT_FALSE(Enabled(ID_EDIT_TODO));
    EXPECT_FALSE(Enabled(ID_DELETE_TODO));
    EXPECT_FALSE(Has(ID_NEW_SUBTASK));
    EXPECT_EQ(Context().m_MenuGrouping, TODO_SORT_PRIORITY);
    // The group's value is not the number in the task: PRIORITY:5 belongs to the group with value
    // 1, while the high priorities have 0, as the double click test shows.
    EXPECT_EQ(Context().m_MenuGroupValue.GetLong(), 1);
    EXPECT_EQ(Context().m_MenuText, m_Skin.GetSkinName() + "::List");
    EXPECT_EQ(Context().m_MenuSkin, "Test");
    EXPECT_EQ(Context().m_MenuWindow, "List");
    // No task lies under the mouse, so commands that work on tasks get an empty list rather than
    // the task below the header.
    EXPECT_TRUE(Context().m_MenuGUIDs.empty());
}

TEST_F(TodoMenus, ATaskRowOffersItsCommands)
{
    Task("p", "Parent", "DUE:20260612T100000\r\n");
    Task("c", "Child", "RELATED-TO:p\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:45\r\n");
    Open("p");
    EXPECT_EQ(Context().m_MenuGUIDs, wxArrayString(1, wxString("p")));
    // Expanded at first, so Expand is there but greyed out and Collapse can be used; after
    // CollapseSubtasks the two change places.
    EXPECT_FALSE(Enabled(ID_EXPAND));
    EXPECT_TRUE(Enabled(ID_COLLAPSE));
    EXPECT_TRUE(Enabled(ID_EDIT_TODO));
    EXPECT_TRUE(Has(ID_NEW_SUBTASK));
    EXPECT_TRUE(Has(ID_MOVE_TO_NEXT_DAY));
    EXPECT_TRUE(Checked(ID_STATUS_NEEDS_ACTION) == false && Has(ID_STATUS_NEEDS_ACTION));

    // 45 % checks the 40 % item; a task without sub-tasks has no Expand.
    Open("c");
    // The items go in steps of ten percent from ID_STATUS_IN_PROGRESS: 45 / 10 is 4 with the rest
    // dropped, hence +4 and not the nearer-looking +5.
    EXPECT_TRUE(Checked(ID_STATUS_IN_PROGRESS + 4));
    EXPECT_FALSE(Checked(ID_STATUS_IN_PROGRESS + 5));
    EXPECT_FALSE(Has(ID_EXPAND));
    // The child has no due date, so there is nothing to move to the next day; its parent, due on
    // 12 June, has the item.
    EXPECT_FALSE(Has(ID_MOVE_TO_NEXT_DAY));

    m_TodoServices.m_Tasks.CollapseSubtasks("p");
    Open("p");
    EXPECT_TRUE(Enabled(ID_EXPAND));
    EXPECT_FALSE(Enabled(ID_COLLAPSE));
}

TEST_F(TodoMenus, CompletedToNowOnlyForRecurringTasksThatAreDue)
{
    Task("once", "Once overdue", "DUE:20260609T100000\r\n");
    Task("past", "Recurring due yesterday", "DTSTART:20260602T100000\r\nDUE:20260609T100000\r\nRRULE:FREQ=WEEKLY\r\n");
    Task("next", "Recurring due tomorrow", "DTSTART:20260604T100000\r\nDUE:20260611T100000\r\nRRULE:FREQ=WEEKLY\r\n");
    // With now at 10 June the repeating task due on the 9th can be completed up to now, the one
    // due on the 11th cannot yet. Moving to the next day is offered to the task without a rule
    // only, although "past" is overdue too.
    const struct
    {
        const char* uid;
        bool completedToNow;
    } cases[] = {{"once", false}, {"past", true}, {"next", false}};
    for (const auto& entry : cases)
    {
        Open(entry.uid);
        EXPECT_EQ(Has(ID_STATUS_COMPLETED_NOW), entry.completedToNow) << entry.uid;
        EXPECT_EQ(Has(ID_MOVE_TO_NEXT_DAY), std::string(entry.uid) == "once") << entry.uid;
    }
}

TEST_F(TodoMenus, TheStatusItemOfTheTasksOwnStatusIsTicked)
{
    Task("none", "No status");
    Task("needs", "Needs action", "STATUS:NEEDS-ACTION\r\n");
    Task("done", "Done", "STATUS:COMPLETED\r\nCOMPLETED:20260601T100000Z\r\n");
    Task("dropped", "Dropped", "STATUS:CANCELLED\r\n");
    Task("working", "Working", "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:20\r\n");
    // A task without a status and one that says NEEDS-ACTION are kept apart, each with its own
    // tick. The 20 % task ticks the item at +2.
    const struct
    {
        const char* uid;
        int ticked;
    } cases[] = {{"none", ID_STATUS_NONE},
                 {"needs", ID_STATUS_NEEDS_ACTION},
                 {"done", ID_STATUS_COMPLETED},
                 {"dropped", ID_STATUS_CANCELLED},
                 {"working", ID_STATUS_IN_PROGRESS + 2}};
    for (const auto& entry : cases)
    {
        Open(entry.uid);
        // Each of the five items is looked at for each task, so a second tick beside the right one
        // fails as well.
        for (int id : {int(ID_STATUS_NONE), int(ID_STATUS_NEEDS_ACTION), int(ID_STATUS_COMPLETED), int(ID_STATUS_CANCELLED),
                       ID_STATUS_IN_PROGRESS + 2})
            EXPECT_EQ(Checked(id), id == entry.ticked) << entry.uid << " " << id;
    }
}

TEST_F(TodoMenus, SortSubmenusFollowTheKeys)
{
    Task("a", "Alpha");
    // A secondary key equal to the primary one has no effect, so {4, 4} ticks 0 and greys out 4.
    // Under custom order (8) and order by text (0) as the primary key there is no use for a
    // secondary key: all of them are greyed out and none is ticked, although 3 is stored.
    const struct
    {
        int primary, secondary;
        int checkedSecondary; // -1: none
        std::vector<int> disabledSecondary;
    } cases[] = {
        {4, 4, 0, {4}},
        {5, 6, 6, {5}},
        {8, 3, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 3, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& entry : cases)
    {
        Sort(entry.primary, entry.secondary);
        Open("");
        for (int key = 0; key <= 8; key++)
        {
            EXPECT_EQ(Checked(ID_SORT_PRIMARY_FIRST + key), key == entry.primary) << entry.primary << key;
            EXPECT_EQ(Checked(ID_SORT_SECONDARY_FIRST + key), key == entry.checkedSecondary)
                << entry.primary << key;
            const bool disabled = std::find(entry.disabledSecondary.begin(), entry.disabledSecondary.end(), key) !=
                                  entry.disabledSecondary.end();
            EXPECT_EQ(Enabled(ID_SORT_SECONDARY_FIRST + key), !disabled) << entry.primary << key;
        }
        EXPECT_TRUE(Enabled(ID_REVERSE_SECONDARY_SORTING));
        EXPECT_EQ(Context().m_MenuGrouping, entry.primary);
        // The click was outside the rows, so the menu knows the grouping but no group value.
        EXPECT_TRUE(Context().m_MenuGroupValue.IsNull());
    }
    Setting(&CConfig::m_TodoListHideCanceled, true);
    Setting(&CConfig::m_TodoListEmptyAtTop, true);
    Open("");
    EXPECT_TRUE(Checked(ID_HIDE_CANCELED));
    EXPECT_FALSE(Checked(ID_HIDE_COMPLETED));
    EXPECT_TRUE(Checked(ID_EMPTY_AT_TOP));
}

TEST_F(TodoMenus, DoubleClicksOpenTheTaskOrANewOneOfTheGroup)
{
    Task("a", "Alpha", "PRIORITY:1\r\n");
    Sort(5);
    Build();
    // Sends the event straight to the list. The result is EVENT_NONE in each case, as opening an
    // editor gives the list itself nothing to redraw.
    const auto click = [this](const wxPoint& point) {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(point);
        EXPECT_EQ(m_List.OnLeftDoubleClick(event), EVENT_NONE);
    };
    const auto on = [this](CItemGroupItem* row) {
        return m_List.GetRect().GetPosition() + row->GetTextRect().GetPosition() + wxPoint(2, 2);
    };
    click(on(Row("a")));
    click(on(m_List.GetRows()[0]));
    click(wxPoint(5, 3000));
    ASSERT_EQ(m_TodoServices.m_Todos.size(), 3u);
    const auto& task = m_TodoServices.m_Todos[0];
    // On a task its UID is passed and nothing of the group: no value, no window, and the key stays
    // at by text.
    EXPECT_EQ(task.m_Uid, "a");
    EXPECT_EQ(task.m_Key, TODO_SORT_ALPHABETICAL);
    EXPECT_TRUE(task.m_Value.IsNull());
    EXPECT_EQ(task.m_Window, "");
    const auto& header = m_TodoServices.m_Todos[1];
    EXPECT_EQ(header.m_Uid, "");
    // On a header there is no UID; key and value describe the group, so a new task can start with
    // that priority. The value 0 is the group High Priority.
    EXPECT_EQ(header.m_Key, TODO_SORT_PRIORITY);
    EXPECT_EQ(header.m_Value.GetLong(), 0);
    EXPECT_EQ(header.m_Window, m_Skin.GetSkinName() + "::List");
    const auto& outside = m_TodoServices.m_Todos[2];
    // Below the rows the key is still that of the grouping, but without a value, as no particular
    // group was meant.
    EXPECT_EQ(outside.m_Key, TODO_SORT_PRIORITY);
    EXPECT_TRUE(outside.m_Value.IsNull());
}

// ---- dragging ----

namespace
{
wxMouseEvent Mouse(wxEventType type, const wxPoint& point)
{
    wxMouseEvent event(type);
    event.SetPosition(point);
    return event;
}

// Rows are 12 pixels high from y 0: the upper half of row i is y 12i to
// 12i + 4, the lower half 12i + 5 to 12i + 11.
class TodoDrag : public TodoList
{
protected:
    // With custom order as the primary key there are no headers, so row i is the i-th task and the
    // y positions below can be worked out from the index.
    TodoDrag() { Sort(8); }

    // The halves decide between inserting before and after the row: for row 1 this gives y 14, and
    // Lower gives 21.
    wxPoint Upper(size_t row) { return wxPoint(100, static_cast<int>(row) * 12 + 2); }
    wxPoint Lower(size_t row) { return wxPoint(100, static_cast<int>(row) * 12 + 9); }
    void Paint()
    {
        wxImage canvas(400, 200);
        canvas.InitAlpha();
        wxBitmap target(canvas, 32);
        m_List.Draw(target);
    }
    // Presses on the row, moves to the point (painting as the window does)
    // and releases there.
    eEventResult Drag(size_t row, const wxPoint& to)
    {
        // Presses in the middle of the row at x 100. The horizontal distance from there to the
        // target is what sets the depth, so a target with x 100 asks for no change of level.
        const wxPoint from(100, static_cast<int>(row) * 12 + 6);
        m_List.OnLeftDown(Mouse(wxEVT_LEFT_DOWN, from));
        m_List.OnMouseMove(Mouse(wxEVT_MOTION, to));
        Paint();
        return m_List.OnLeftUp(Mouse(wxEVT_LEFT_UP, to));
    }
    // "(gone)" marks a task the store does not hold, so it cannot be mistaken for a missing
    // property, which reads as an empty text. Names with "X-" have no kind of their own in libical
    // and are looked up by name.
    wxString Stored(const wxString& uid, const char* name)
    {
        CalendarComponent* task = m_Store.GetComponent(uid);
        if (!task)
            return "(gone)";
        wxString value;
        if (wxString(name).StartsWith("X-"))
            return CUtil::GetXProperty(task->m_Component, name);
        CUtil::GetProperty(task->m_Component, icalproperty_string_to_kind(name), value);
        return value;
    }
};
} // namespace

TEST_F(TodoDrag, CustomOrderDecidesWhetherAPressCanDrag)
{
    Task("a", "A");
    // Custom order must have an effect for a drag to make sense: as the primary key, or as the
    // secondary key below a grouping. With by text as the primary key the secondary one is not
    // used, so {0, 8} does not drag.
    const struct
    {
        int primary, secondary;
        bool drags;
    } cases[] = {{8, 0, true}, {0, 8, false}, {1, 8, true}, {2, 0, false}};
    for (const auto& entry : cases)
    {
        Sort(entry.primary, entry.secondary);
        Build();
        const eEventResult result = m_List.OnLeftDown(Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 6)));
        EXPECT_EQ(m_List.IsPressed(), entry.drags) << entry.primary << entry.secondary;
        // A press that can lead to a drag also takes the mouse capture, so that moves outside the
        // window still arrive; the release has to give it back.
        EXPECT_EQ(m_Window.m_Captured, entry.drags);
        EXPECT_EQ(result == EVENT_REDRAW_3, entry.drags);
        m_List.OnLeftUp(Mouse(wxEVT_LEFT_UP, wxPoint(100, 6)));
        EXPECT_FALSE(m_Window.m_Captured);
    }
}

TEST_F(TodoDrag, TheDragStartsBeyondFivePixels)
{
    Task("a", "A");
    Build();
    m_List.OnLeftDown(Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 6)));
    // These are 5 pixels away in x, in y and in both. The last is some 7 pixels away in a straight
    // line and still no drag, so the distance counts for each axis by itself. The 6 pixels after
    // the loop start it.
    for (const wxPoint& point : {wxPoint(105, 6), wxPoint(100, 11), wxPoint(95, 1)})
    {
        m_List.OnMouseMove(Mouse(wxEVT_MOTION, point));
        EXPECT_FALSE(m_List.IsDragging()) << point.x << "," << point.y;
    }
    EXPECT_EQ(m_List.OnMouseMove(Mouse(wxEVT_MOTION, wxPoint(100, 12))), EVENT_REDRAW);
    EXPECT_TRUE(m_List.IsDragging());
    // Escape ends it; the release then changes nothing.
    EXPECT_EQ(m_List.OnKeyUp(wxKeyEvent(wxEVT_KEY_UP)), EVENT_NONE);
    // A key other than Escape went by before without any effect, so it is the key code that ends
    // the drag and not the event as such.
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(m_List.OnKeyUp(escape), EVENT_REDRAW);
    EXPECT_FALSE(m_List.IsDragging());
    EXPECT_FALSE(m_List.IsPressed());
    EXPECT_FALSE(m_Window.m_Captured);
    // The generation rises with changes of the store, so an equal number after the release shows
    // that nothing was written, not even a value equal to the old one.
    const unsigned generation = m_Store.GetGeneration();
    m_List.OnLeftUp(Mouse(wxEVT_LEFT_UP, wxPoint(100, 12)));
    EXPECT_EQ(m_Store.GetGeneration(), generation);
    EXPECT_EQ(Stored("a", "X-VANTORELLE-TASK-POSITION"), "");
}

TEST_F(TodoDrag, NewPositionsBetweenBeforeAndAfterTheirNeighbours)
{
    // Between two tasks the middle is taken: (1000 + 2000) / 2 = 1500. Before the first it is 100
    // less, 10000 - 100 = 9900, and after the last 100 more, 10000 + 100 = 10100. The task above
    // is stored as the previous one, or nothing at the top.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, int>> tasks; // listed in this order; the last is dragged
        bool lowerHalf;
        size_t targetRow;
        const char* position;
        const char* previous;
    } cases[] = {
        {"between", {{"a", 1000}, {"b", 2000}, {"x", 5000}}, true, 0, "1500", "a"},
        {"before the first", {{"f", 10000}, {"x", 20000}}, false, 0, "9900", ""},
        {"after the last", {{"x", 500}, {"l", 10000}}, true, 1, "10100", "l"},
    };
    for (const auto& entry : cases)
    {
        for (const auto& task : entry.tasks)
            Task(task.first, std::string("Task ") + task.first,
                 "X-VANTORELLE-TASK-POSITION:" + std::to_string(task.second) + "\r\n");
        Build();
        // The row index of "x" depends on its position among the others: it is last in the first
        // two cases and first in the third.
        size_t dragged = 0;
        for (size_t i = 0; i < m_List.GetRows().size(); i++)
            if (m_List.GetRows()[i]->GetKey() == "x")
                dragged = i;
        const wxPoint to = entry.lowerHalf ? Lower(entry.targetRow) : Upper(entry.targetRow);
        EXPECT_EQ(Drag(dragged, to), EVENT_REDRAW_ALL) << entry.name;
        EXPECT_EQ(Stored("x", "X-VANTORELLE-TASK-POSITION"), entry.position) << entry.name;
        EXPECT_EQ(Stored("x", "X-VANTORELLE-TASK-PREVIOUS"), entry.previous) << entry.name;
        EXPECT_FALSE(m_List.IsDragging());
        // The next case uses some of the same UIDs with other positions, so the store has to be
        // empty before it.
        m_Store.Clear(wxString(), false);
    }
}

TEST_F(TodoDrag, DepthFollowsTheMouseUpToOneBelowTheRowAbove)
{
    Task("a", "A", "X-VANTORELLE-TASK-POSITION:1000\r\n");
    Task("b", "B", "X-VANTORELLE-TASK-POSITION:2000\r\n");
    Task("x", "X", "X-VANTORELLE-TASK-POSITION:3000\r\n");
    Build();
    // 60 pixels right under b asks for depth 3; b allows 1.
    m_List.OnLeftDown(Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 30)));
    // 60 pixels to the right of the press at x 100, at 20 pixels a level. The press itself is in
    // row 2, where "x" is.
    m_List.OnMouseMove(Mouse(wxEVT_MOTION, wxPoint(160, Lower(1).y)));
    Paint();
    // Limited to 1: a task can go at most one level below the row it is dropped after, and "b" is
    // at level 0.
    EXPECT_EQ(m_List.GetTargetDepth(), 1);
    EXPECT_EQ(m_List.GetDropTarget(), Row("b"));
    EXPECT_TRUE(m_List.IsInsertAfter());
    EXPECT_EQ(m_List.OnLeftUp(Mouse(wxEVT_LEFT_UP, wxPoint(160, Lower(1).y))), EVENT_REDRAW_ALL);
    EXPECT_EQ(Stored("x", "RELATED-TO"), "b");
    Build();
    EXPECT_EQ(Levels(), (Texts{"a:0", "b:0", "x:1"}));

    // Dragged back left to the top level: the parent goes.
    EXPECT_EQ(Drag(2, wxPoint(60, Lower(2).y)), EVENT_REDRAW_ALL);
    EXPECT_EQ(Stored("x", "RELATED-TO"), "");
}

TEST_F(TodoDrag, ATaskNeverBecomesASubTaskOfItsOwnSubtree)
{
    Task("p", "P", "X-VANTORELLE-TASK-POSITION:1000\r\n");
    Task("c", "C", "X-VANTORELLE-TASK-POSITION:2000\r\nRELATED-TO:p\r\n");
    Build();
    ASSERT_EQ(Levels(), (Texts{"p:0", "c:1"}));
    // p dragged 40 pixels right below its child: depth 2 under c.
    EXPECT_EQ(Drag(0, wxPoint(140, Lower(1).y)), EVENT_REDRAW_ALL);
    // The depth shown while dragging follows the mouse alone and does reach 2; the check for the
    // task's own subtree takes effect at the release.
    EXPECT_EQ(m_List.GetTargetDepth(), 2);
    // Relating "p" to "c" would close a loop, as "c" is already below "p". The position is still
    // written, so the drop counts as a move without a new parent.
    EXPECT_EQ(Stored("p", "RELATED-TO"), "");
    EXPECT_NE(Stored("p", "X-VANTORELLE-TASK-POSITION"), "");
    EXPECT_EQ(Stored("c", "RELATED-TO"), "p");
}

TEST_F(TodoDrag, DraggingInARingOfRelationsEnds)
{
    // A drop looks at the parents of the target row, and in this ring that walk comes back to
    // where it began. The test passes by ending at all; a walk without a stop would hang it.
    Task("a", "A", "RELATED-TO:b\r\nX-VANTORELLE-TASK-POSITION:1000\r\n");
    Task("b", "B", "RELATED-TO:c\r\nX-VANTORELLE-TASK-POSITION:2000\r\n");
    Task("c", "C", "RELATED-TO:a\r\nX-VANTORELLE-TASK-POSITION:3000\r\n");
    Task("x", "X", "X-VANTORELLE-TASK-POSITION:4000\r\n");
    Build();
    ASSERT_EQ(m_List.GetRows().size(), 4u);
    // Below the deepest row of the ring, one level in, and back out.
    const size_t last = 3;
    // The ring is listed as a chain of levels 0 to 2; its last task is found by its level, since
    // which one it is depends on where the ring was cut.
    size_t deepest = 0;
    for (size_t i = 0; i < m_List.GetRows().size(); i++)
        if (m_List.GetRows()[i]->GetIndentLevel() == 2)
            deepest = i;
    EXPECT_EQ(Drag(last, wxPoint(160, Lower(deepest).y)), EVENT_REDRAW_ALL);
    Build();
    EXPECT_EQ(m_List.GetRows().size(), 4u);
    // Drags each task of the ring itself to the left below "x", which makes the check start from
    // inside the loop.
    for (size_t i = 0; i < m_List.GetRows().size(); i++)
        if (m_List.GetRows()[i]->GetKey() != "x")
        {
            EXPECT_EQ(Drag(i, wxPoint(60, Lower(3).y)), EVENT_REDRAW_ALL);
        }
}

// ---- drops written to a calendar file ----

namespace
{
// A task list over one iCalendar file calendar "Tasks"; what a drop writes
// is read back from the file by python3-icalendar.
class TodoFileDrop : public ::testing::Test, protected FileCalendarStore
{
protected:
    // The calendar "Tasks" holds `tasks`; with `other`, a second calendar
    // "Other" holds those.
    void Start(const std::string& tasks, bool readOnly = false, const std::string& other = std::string(),
               bool otherReadOnly = false)
    {
        // Paired with CTimeConverter::Clear in TearDown. Tests that call Start several times run
        // this each time, with the list and the calendars of the round before already removed.
        CTimeConverter::Initialize();
        m_Core.m_ControlWindow = &m_Receiver;
        m_Path = m_Core.m_Root.Path() + "tasks.ics";
        m_OtherPath = m_Core.m_Root.Path() + "other.ics";
        ASSERT_TRUE(WriteFile(m_Path, c_Header + tasks + c_Footer));
        std::vector<FileCalendar> calendars = {{"Tasks", m_Path, readOnly, false}};
        if (!other.empty())
        {
            ASSERT_TRUE(WriteFile(m_OtherPath, c_Header + other + c_Footer));
            calendars.push_back({"Other", m_OtherPath, otherReadOnly, false});
        }
        SetCoreServices(&m_Core);
        ASSERT_TRUE(InstallCalendars(m_Core, calendars));
        m_Handler = m_Store.FindHandler("Tasks");
        ASSERT_NE(m_Handler, nullptr);
        Reload();
        // Taken after the calendars were read in, so that it is the state from which the test
        // starts; a comparison with it later shows whether a drop wrote anything.
        m_Original = ReadFile(m_Path);
        m_OtherOriginal = other.empty() ? std::string() : ReadFile(m_OtherPath);

        m_Services.m_Store = &m_Store;
        m_Skin.AddElement(new FixedTextElement("font", 10, 12), true);
        // Skin and window name have to be the "Test" and "List" under which Sort and the due text
        // setting below store their values.
        m_Window.m_SkinName = "Test";
        m_Window.m_WindowID = "List";
        // The table shows bare summaries; rows are found by UID here, so the texts play no part in
        // these tests.
        m_Model->m_TodoListShowDueTime.Set("Test", "List", false);
        m_List = std::make_unique<CItemListTodo>(&m_Skin, &m_Window);
        m_List->Set("x1", "0");
        m_List->Set("y1", "0");
        m_List->Set("w", "400");
        for (unsigned group : {0u, 1u, 2u})
        {
            m_List->SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List->GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
    }

    void TearDown() override
    {
        // The list goes first, while the store, the calendars and the services it was built on
        // still exist; the services are taken away after the calendars that use them.
        m_List.reset();
        RemoveCalendars(m_Core);
        SetCoreServices(nullptr);
        CTimeConverter::Clear();
    }

    void Sort(int primary, int secondary)
    {
        m_Model->m_TodoListSorting.Set("Test", "List", primary);
        m_Model->m_TodoListSorting2.Set("Test", "List", secondary);
    }
    // The store reads every calendar's file afresh.
    void Reload()
    {
        // Empties the store, so that what it holds afterwards comes from the files and not from
        // what a drop left in memory.
        m_Store.Clear(wxString(), false);
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
            ASSERT_TRUE(it->second->Read());
        // The files are read by workers, and their results wait as events for the receiver.
        // Nothing is in the store until Process has handled them.
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return Pending() > 0; }));
        // Both calendars' items: the workers hand them in one after the other.
        wxMilliSleep(200);
        m_Receiver.Process();
        bool written = true;
        // The components handed in are merged into the store here; without it GetComponent would
        // not find them yet.
        m_Store.FlushComponents(written);
    }
    // The calendars the store has for the task.
    std::string CalendarsOf(const wxString& uid)
    {
        CalendarComponent* task = m_Store.GetComponent(uid);
        if (!task)
            return "(gone)";
        std::string names;
        for (CCalendarHandler* calendar : task->m_Calendars)
            names += (names.empty() ? "" : ",") + std::string(calendar->m_Name.utf8_str());
        return names;
    }
    size_t RowOf(const wxString& uid, const wxString& group = wxString())
    {
        // A task with two categories has two rows, and the group picks one of them by the value
        // the row carries. Without a group the first row is taken.
        for (size_t i = 0; i < m_List->GetRows().size(); i++)
            if (m_List->GetRows()[i]->GetKey() == uid &&
                (group.empty() || m_List->GetRows()[i]->GetData().MakeString() == group))
                return i;
        // Marks the test as failed and still returns a valid index, as a helper that returns a
        // value cannot use ASSERT.
        ADD_FAILURE() << "no row " << uid;
        return 0;
    }
    // Drags the row onto the lower half of the target row and releases.
    eEventResult Drop(size_t row, size_t target)
    {
        // Gives the rows their rectangles after Create made them; the points below rely on rows of
        // 12 pixels from y 0.
        LayOut(m_List.get(), 400);
        const wxPoint from(100, static_cast<int>(row) * 12 + 6);
        // The same x as the press, so the drop asks for no deeper level, and the lower half, so
        // the task goes after the target.
        const wxPoint to(100, static_cast<int>(target) * 12 + 9);
        m_List->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, from));
        m_List->OnMouseMove(Mouse(wxEVT_MOTION, to));
        wxImage canvas(400, 200);
        canvas.InitAlpha();
        wxBitmap bitmap(canvas, 32);
        m_List->Draw(bitmap);
        return m_List->OnLeftUp(Mouse(wxEVT_LEFT_UP, to));
    }
    bool WaitForWrite(size_t writes = 1)
    {
        // Waits until the workers have reported the given number of writes. The events are then
        // cleared, so the next call counts new ones only.
        const bool done =
            WaitFor(m_Receiver, [&] { return m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).size() >= writes; });
        m_Receiver.Clear();
        return done;
    }
    std::string Facts(const wxString& path = wxString())
    {
        // Prints one line per property as "uid|NAME|value". Reading the file with another library
        // makes sure it is valid iCalendar and not just something this program can read back
        // itself.
        return RunCommand("/usr/bin/python3 '" VT_TEST_DATA "/lists/todo_facts.py' '" +
                          std::string((path.empty() ? m_Path : path).utf8_str()) + "'");
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    FakeCoreServices m_Core;
    TestReceiver m_Receiver;
    CAlarmManager m_AlarmState;
    AlarmTestServices m_Lists;
    CCalendarHandler* m_Handler = nullptr;
    TodoServices m_Services;
    ListTestWindow m_Window;
    TestSkin m_Skin;
    std::unique_ptr<CItemListTodo> m_List;
    wxString m_Path;
    wxString m_OtherPath;
    std::string m_Original;
    std::string m_OtherOriginal;
};
} // namespace

// A task dropped into another group of every kind: into a calendar that can
// be written the group's property is written (read back by another
// program); where the task's calendar, or the calendar of the target group,
// is read only, nothing changes in either file or in the store, and the
// user is told.
TEST_F(TodoFileDrop, EveryGroupKindIntoAWritableAndAReadOnlyCalendar)
{
    // "a" and "b" differ in each property that a grouping can use, so a drop of "a" onto "b" has
    // something to change whichever key is set.
    const std::string a = "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Alpha\r\nCATEGORIES:Work\r\n"
                          "DUE;TZID=Europe/Berlin:20260612T143000\r\nDTSTART;TZID=Europe/Berlin:20260611T080000\r\n"
                          "STATUS:NEEDS-ACTION\r\nPRIORITY:1\r\nLOCATION:Office\r\nEND:VTODO\r\n";
    const std::string b = "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Beta\r\nCATEGORIES:Home\r\n"
                          "DUE;TZID=Europe/Berlin:20260615T090000\r\nDTSTART;TZID=Europe/Berlin:20260614T090000\r\n"
                          "STATUS:IN-PROCESS\r\nPRIORITY:9\r\nLOCATION:Garden\r\nEND:VTODO\r\n";
    const std::string o = "BEGIN:VTODO\r\nUID:o\r\nSUMMARY:Omega\r\nEND:VTODO\r\n";
    const struct
    {
        // For the two dates only the day comes from the target: "a" is due at 14:30, and onto 15
        // June that gives 20260615T143000, not the 09:00 of "b". The same goes for the start at
        // 08:00. The other properties are taken over as they are.
        int key;
        const char* written; // what the drop of a onto b's group writes
    } kinds[] = {
        {1, "a|CATEGORIES|Home\n"},
        {2, "a|DUE|20260615T143000;Europe/Berlin\n"},
        {3, "a|DTSTART|20260614T080000;Europe/Berlin\n"},
        {4, "a|STATUS|IN-PROCESS\n"},
        {5, "a|PRIORITY|9\n"},
        {6, "a|LOCATION|Garden\n"},
        {7, nullptr}, // a goes to the calendar Other, where o is
    };
    for (const auto& kind : kinds)
    {
        for (const bool readOnly : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "key " << kind.key << (readOnly ? " read only" : " writable"));
            // Into the task's own calendar; by calendar, into the other one.
            const bool calendar = kind.key == 7;
            // For a property the task's own calendar is the one that refuses. For key 7 it is the
            // calendar of the target, while the one the task leaves can be written.
            Start(a + b, readOnly && !calendar, o, readOnly && calendar);
            Sort(kind.key, 8);
            m_List->Create(false);
            const eEventResult result =
                Drop(RowOf("a"), RowOf(calendar ? "o" : "b"));
            if (readOnly)
            {
                EXPECT_EQ(result, EVENT_REDRAW);
                // A write would arrive from a worker with some delay, so the test has to wait a
                // moment before it can say that none came.
                wxMilliSleep(300);
                m_Receiver.Process();
                EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty());
                EXPECT_EQ(ReadFile(m_Path), m_Original);
                EXPECT_EQ(ReadFile(m_OtherPath), m_OtherOriginal);
                EXPECT_EQ(m_Core.m_Messages.size(), 1u);
                if (!m_Core.m_Messages.empty())
                {
                    EXPECT_TRUE(m_Core.m_Messages[0].m_Message.Contains("read only"))
                        << m_Core.m_Messages[0].m_Message;
                }
                EXPECT_EQ(CalendarsOf("a"), "Tasks");
                // Reading the files again checks both sides: the store in memory was not changed
                // before the refusal, and the files agree with it.
                Reload();
                EXPECT_EQ(CalendarsOf("a"), "Tasks");
            }
            else
            {
                EXPECT_EQ(result, EVENT_REDRAW_ALL);
                // A move between calendars writes two files, the one that gains the task and the
                // one that loses it.
                ASSERT_TRUE(WaitForWrite(calendar ? 2 : 1));
                EXPECT_TRUE(m_Core.m_Messages.empty());
                const std::string facts = Facts();
                if (calendar)
                {
                    EXPECT_EQ(facts.find("a|"), std::string::npos) << facts;
                    const std::string other = Facts(m_OtherPath);
                    // The pinned 09:00 in Berlin is summer time, two hours ahead of UTC, hence
                    // 07:00. The other properties have to come along, for which the category
                    // stands here.
                    EXPECT_NE(other.find("a|LAST-MODIFIED|UTC:20260610T070000\n"), std::string::npos) << other;
                    EXPECT_NE(other.find("a|CATEGORIES|Work\n"), std::string::npos) << other;
                    Reload();
                    EXPECT_EQ(CalendarsOf("a"), "Other");
                }
                else
                {
                    EXPECT_NE(facts.find(kind.written), std::string::npos) << facts;
                    EXPECT_EQ(ReadFile(m_OtherPath), m_OtherOriginal);
                }
                // b is not written.
                EXPECT_EQ(facts.find("b|LAST-MODIFIED"), std::string::npos) << facts;
            }
            // Start is called again for the next round, so list, calendars, messages and events of
            // this one are removed; TearDown does the same for the last round without harm.
            m_List.reset();
            RemoveCalendars(m_Core);
            m_Core.m_Messages.clear();
            m_Receiver.Clear();
        }
    }
}

// A completed task dragged back into "Needs Action" (tasks by status): the
// dismissal its completion set (the first alarm of the task due at 10:30,
// at 10:15) goes, so that the alarm, still ahead, rings; "b" was dismissed
// after its first alarm by the user and keeps it.
TEST_F(TodoFileDrop, ATaskDraggedBackFromCompletedRingsAgain)
{
    // The alarm rings 15 minutes before the due time of 10:30 in Berlin, that is at 08:15 UTC. "a"
    // was acknowledged at 08:15:01, one second after that, "b" at 08:17:00. The second is the mark
    // of a completion; two minutes later is taken as the user's own doing.
    auto task = [](const char* uid, const char* status, const char* dismissed)
    {
        return std::string("BEGIN:VTODO\r\nUID:") + uid + "\r\nSUMMARY:" + uid + "\r\nSTATUS:" + status +
               "\r\nDUE;TZID=Europe/Berlin:20260610T103000\r\nX-VANTORELLE-LASTALARMACK:" + dismissed +
               "\r\nX-MOZ-LASTACK:" + dismissed +
               "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=END:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\n";
    };
    const std::string open = "BEGIN:VTODO\r\nUID:o\r\nSUMMARY:o\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
    for (const char* uid : {"a", "b"})
    {
        SCOPED_TRACE(uid);
        // Both tasks are in the file in each round and one is dragged, so each round starts from
        // the same unchanged data.
        Start(task("a", "COMPLETED", "20260610T081501Z") + task("b", "COMPLETED", "20260610T081700Z") + open);
        m_Lists.m_State = &m_AlarmState;
        Sort(4, 8);
        m_List->Create(false);
        EXPECT_EQ(Drop(RowOf(uid), RowOf("o")), EVENT_REDRAW_ALL);
        ASSERT_TRUE(WaitForWrite());
        const std::string facts = Facts();
        const std::string prefix = std::string(uid) + "|";
        EXPECT_NE(facts.find(prefix + "STATUS|NEEDS-ACTION\n"), std::string::npos) << facts;
        // Just for "a" are the two acknowledgements expected to be gone; for "b" the same lines
        // must still be there, though its status was changed in the same way.
        const bool taken = std::string(uid) == "a";
        EXPECT_EQ(facts.find(prefix + "X-VANTORELLE-LASTALARMACK|") == std::string::npos, taken) << facts;
        EXPECT_EQ(facts.find(prefix + "X-MOZ-LASTACK|") == std::string::npos, taken) << facts;
        m_List.reset();
        RemoveCalendars(m_Core);
        m_Receiver.Clear();
    }
}

// The list is built anew while a task is dragged (a redraw of all windows,
// the overdue timer, a calendar read again): the rows the drag knew are gone
// or stand for other tasks, so the release changes nothing.
TEST_F(TodoFileDrop, ARebuildDuringADragEndsItWithoutAWrite)
{
    for (const bool newTask : {false, true})
    {
        SCOPED_TRACE(newTask ? "a new task at the top" : "the same tasks");
        Start("BEGIN:VTODO\r\nUID:a\r\nSUMMARY:A\r\nX-VANTORELLE-TASK-POSITION:1000\r\nEND:VTODO\r\n"
              "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:B\r\nX-VANTORELLE-TASK-POSITION:2000\r\nEND:VTODO\r\n"
              "BEGIN:VTODO\r\nUID:c\r\nSUMMARY:C\r\nX-VANTORELLE-TASK-POSITION:3000\r\nEND:VTODO\r\n");
        Sort(8, 0);
        m_List->Create(false);
        LayOut(m_List.get(), 400);
        // The lower half of row 2, "c", reached from a press in row 0, "a": released without a
        // rebuild this would move "a" to the end.
        const wxPoint to(100, 2 * 12 + 9);
        m_List->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 6)));
        m_List->OnMouseMove(Mouse(wxEVT_MOTION, to));
        wxImage canvas(400, 200);
        canvas.InitAlpha();
        wxBitmap bitmap(canvas, 32);
        m_List->Draw(bitmap);
        ASSERT_TRUE(m_List->IsDragging());
        if (newTask)
        {
            // Position 10 puts the new task before "a", so row 0, where the drag began, now
            // belongs to another task. In the other round the tasks are the same, and still the
            // row objects may be new.
            m_Store.AddComponent(icalcomponent_new_from_string("BEGIN:VTODO\r\nUID:n\r\nSUMMARY:N\r\n"
                                                               "X-VANTORELLE-TASK-POSITION:10\r\nEND:VTODO\r\n"),
                                 {m_Handler}, 0);
            bool written = true;
            m_Store.FlushComponents(written);
        }
        m_List->Create(false);
        LayOut(m_List.get(), 400);
        EXPECT_FALSE(m_List->IsDragging());
        EXPECT_FALSE(m_Window.m_Captured);
        // EVENT_REDRAW_ALL is what a drop that changed something returns.
        EXPECT_NE(m_List->OnLeftUp(Mouse(wxEVT_LEFT_UP, to)), EVENT_REDRAW_ALL);
        wxMilliSleep(300);
        m_Receiver.Process();
        EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty());
        EXPECT_EQ(ReadFile(m_Path), m_Original);
        const std::string facts = Facts();
        // Equal files could also mean that a write is yet to come or was lost; the position read
        // back by the other program is the original 1000.
        EXPECT_NE(facts.find("a|X-VANTORELLE-TASK-POSITION|1000\n"), std::string::npos) << facts;
        m_List.reset();
        RemoveCalendars(m_Core);
        m_Receiver.Clear();
    }
}

TEST_F(TodoFileDrop, FromWorkToHomeReplacesOnlyThatCategory)
{
    // The old LAST-MODIFIED and the second category are there to be checked: the first has to be
    // replaced, the second has to survive.
    Start("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Report\r\nCATEGORIES:Work,Urgent\r\n"
          "DUE;TZID=Europe/Berlin:20260612T143000\r\nLAST-MODIFIED:20200101T000000Z\r\nEND:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:h\r\nSUMMARY:Garden\r\nCATEGORIES:Home\r\nEND:VTODO\r\n");
    Sort(1, 8);
    m_List->Create(false);
    // "t" is listed under Urgent as well as under Work, and the row it is dragged from decides
    // which category is replaced, so the group is named here.
    EXPECT_EQ(Drop(RowOf("t", "Work"), RowOf("h")), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string facts = Facts();
    EXPECT_NE(facts.find("t|CATEGORIES|Urgent,Home\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("t|DUE|20260612T143000;Europe/Berlin\n"), std::string::npos) << facts;
    // 09:00 in Berlin on the pinned day, written as UTC in place of the stamp from the file.
    EXPECT_NE(facts.find("t|LAST-MODIFIED|UTC:20260610T070000\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("t|X-VANTORELLE-TASK-POSITION|"), std::string::npos) << facts;
    // Dropped at the top level next to "h", so no parent may be written.
    EXPECT_EQ(facts.find("t|RELATED-TO"), std::string::npos) << facts;
    // The other task is not written.
    EXPECT_NE(facts.find("h|CATEGORIES|Home\n"), std::string::npos) << facts;
    EXPECT_EQ(facts.find("h|LAST-MODIFIED"), std::string::npos) << facts;
}

TEST_F(TodoFileDrop, ADateDropKeepsTheTimeOfDayAndNoDueDateRemovesIt)
{
    Start("BEGIN:VTODO\r\nUID:m3\r\nSUMMARY:March third\r\nDUE;TZID=Europe/Berlin:20260303T143000\r\nEND:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:m5\r\nSUMMARY:March fifth\r\nDUE;TZID=Europe/Berlin:20260305T090000\r\nEND:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:n\r\nSUMMARY:Open\r\nEND:VTODO\r\n");
    Sort(2, 8);
    m_List->Create(false);
    EXPECT_EQ(Drop(RowOf("m3"), RowOf("m5")), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    std::string facts = Facts();
    // The day comes from the target, 5 March, and the 14:30 from the task itself.
    EXPECT_NE(facts.find("m3|DUE|20260305T143000;Europe/Berlin\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("m5|DUE|20260305T090000;Europe/Berlin\n"), std::string::npos) << facts;

    // The first drop changed the store; the rows have to be built again before the next drag, as
    // "m3" now stands under another header.
    m_List->Create(false);
    EXPECT_EQ(Drop(RowOf("m3"), RowOf("n")), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    facts = Facts();
    // The group without a due date has no day to give, so the property is removed as a whole.
    EXPECT_EQ(facts.find("m3|DUE"), std::string::npos) << facts;
    EXPECT_NE(facts.find("m3|LAST-MODIFIED|UTC:20260610T070000\n"), std::string::npos) << facts;
}

// A date dropped on a task keeps its form: a DATE stays a DATE (DTSTART and
// DUE of one task are of one value type), and DUE never stands beside
// DURATION.
TEST_F(TodoFileDrop, DateDropsKeepTheValueTypeAndLeaveNoDurationBesideDue)
{
    // One task per form of dates: both as DATE, a start as DATE without a due date, a start with a
    // duration in place of a due date, and one with no dates, which supplies the group without a
    // value. The target has plain local times, so its form differs from that of the dragged tasks.
    const std::string tasks =
        "BEGIN:VTODO\r\nUID:target\r\nSUMMARY:Target\r\nDUE:20260305T090000\r\n"
        "DTSTART:20260305T080000\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:date\r\nSUMMARY:Date\r\nDUE;VALUE=DATE:20260303\r\n"
        "DTSTART;VALUE=DATE:20260302\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:startdate\r\nSUMMARY:Start date only\r\nDTSTART;VALUE=DATE:20260302\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:span\r\nSUMMARY:Span\r\nDTSTART;TZID=Europe/Berlin:20260303T090000\r\n"
        "DURATION:PT2H\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:open\r\nSUMMARY:Open\r\nEND:VTODO\r\n";
    // "present" are lines the file must hold after the drop, "absent" the beginnings of lines it
    // must not. The span starts at 09:00 and lasts two hours, so its due time is 11:00, which is
    // written out wherever the duration has to go.
    const struct
    {
        int key;
        const char* dragged;
        const char* target;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {2, "date", "target", {"date|DUE|DATE:20260305\n", "date|DTSTART|DATE:20260302\n"}, {}},
        {3, "date", "target", {"date|DTSTART|DATE:20260305\n", "date|DUE|DATE:20260303\n"}, {}},
        {2, "startdate", "target", {"startdate|DUE|DATE:20260305\n"}, {}},
        // The due time the duration gave (11:00) moves to the new day.
        {2, "span", "target", {"span|DUE|20260305T110000;Europe/Berlin\n"}, {"span|DURATION"}},
        {2, "span", "open", {"span|DTSTART|20260303T090000;Europe/Berlin\n"}, {"span|DURATION", "span|DUE"}},
        // Without DTSTART the duration names nothing: its due time stays.
        {3, "span", "open", {"span|DUE|20260303T110000;Europe/Berlin\n"}, {"span|DURATION", "span|DTSTART"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " " << c.dragged << " onto " << c.target);
        // Each case begins with the same file, since a drop before it would have changed the form
        // of the dates.
        Start(tasks);
        Sort(c.key, 8);
        m_List->Create(false);
        EXPECT_EQ(Drop(RowOf(c.dragged), RowOf(c.target)), EVENT_REDRAW_ALL);
        ASSERT_TRUE(WaitForWrite());
        const std::string facts = Facts();
        for (const char* line : c.present)
            EXPECT_NE(facts.find(line), std::string::npos) << line << " in\n" << facts;
        for (const char* line : c.absent)
            EXPECT_EQ(facts.find(line), std::string::npos) << line << " in\n" << facts;
        m_List.reset();
        RemoveCalendars(m_Core);
        m_Receiver.Clear();
    }
}

TEST_F(TodoFileDrop, ARefusedWriteLeavesTheTaskAsItWas)
{
    Start("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Report\r\nCATEGORIES:Work\r\nEND:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:h\r\nSUMMARY:Garden\r\nCATEGORIES:Home\r\nEND:VTODO\r\n",
          true);
    Sort(1, 8);
    m_List->Create(false);
    // EVENT_REDRAW and not EVENT_REDRAW_ALL: the mark of the drag has to be wiped from this list,
    // but no data changed for other windows.
    EXPECT_EQ(Drop(RowOf("t"), RowOf("h")), EVENT_REDRAW);
    m_Receiver.Process();
    EXPECT_EQ(ReadFile(m_Path), m_Original);
    // A rebuild from the store shows whether the task in memory was altered before the write was
    // refused; the row has to stand under Work again.
    m_List->Create(false);
    const size_t row = RowOf("t");
    ASSERT_LT(row, m_List->GetRows().size());
    EXPECT_EQ(m_List->GetRows()[row]->GetData().MakeString(), "Work");
}

namespace
{
// The elements of the row's look, in order.
std::vector<wxString> LookOf(const CItemGroupItem* row)
{
    // Compares looks by the names of their elements, since rows have records of their own and
    // comparing pointers would find a difference between equal looks.
    std::vector<wxString> elements;
    for (const AppearanceItem* record : row->GetAppearances())
        elements.push_back(record->element);
    return elements;
}

// A record of the element on a layer of its own, above the rows' own.
AppearanceItem* LayerRecord(const wxString& element, int layer)
{
    // A layer of its own keeps the record from taking the place of the one the row already has, so
    // both can be found in the look.
    AppearanceItem* record = Record(element);
    record->layer = layer;
    return record;
}

// Replaces the stored item of the UID, as another program's change does.
void Replace(ListFixture& fixture, const std::string& uid, const std::string& summary, const std::string& body)
{
    icalcomponent* item = icalparser_parse_string(
        ("BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VTODO\r\n").c_str());
    // Without ADD_OVERWRITE the store would keep the copy it has, as the new item has no newer
    // stamp.
    fixture.m_Store.AddComponent(item, CHandlerArray{fixture.m_Home}, CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    fixture.m_Store.FlushComponents(written);
}

bool Has(const std::vector<wxString>& look, const wxString& element)
{
    return std::find(look.begin(), look.end(), element) != look.end();
}
} // namespace

TEST_F(TodoList, EveryRowHasALookOfItsOwnByPriorityAndCategory)
{
    // The records name these elements, so the skin needs them before the rows are made.
    m_Skin.AddElement(new FixedTextElement("high", 10, 12), true);
    m_Skin.AddElement(new FixedTextElement("red", 10, 12), true);
    // The high-priority group gets a record but no template here. Such tasks still use the item
    // template, and the record is added to their look.
    m_List.GetGroupAppearances().AddAppearanceItem(CItemListTodo::GROUP_HIGH_PRIORITY, LayerRecord("high", 1));
    m_Skin.GetCategoryAppearances().AddAppearanceItems("Red", CAppearanceItemArray{LayerRecord("red", 2)});
    // "a" and "b" have different priorities, 1 and 2, that both count as high; "d" has the
    // category besides, to show that the two sources add up.
    Task("a", "A", "PRIORITY:1\r\n");
    Task("b", "B", "PRIORITY:2\r\n");
    Task("c", "C");
    Task("d", "D", "PRIORITY:1\r\nCATEGORIES:Red\r\n");
    Build();
    ASSERT_TRUE(Row("a") && Row("b") && Row("c") && Row("d"));
    EXPECT_TRUE(Has(LookOf(Row("a")), "high"));
    EXPECT_EQ(LookOf(Row("b")), LookOf(Row("a")));
    EXPECT_FALSE(Has(LookOf(Row("c")), "high"));
    EXPECT_TRUE(Has(LookOf(Row("d")), "high"));
    EXPECT_TRUE(Has(LookOf(Row("d")), "red"));
    EXPECT_FALSE(Has(LookOf(Row("a")), "red"));
    // Rows do not share the records of their looks.
    for (const AppearanceItem* record : Row("a")->GetAppearances())
        EXPECT_EQ(std::find(Row("b")->GetAppearances().begin(), Row("b")->GetAppearances().end(), record),
                  Row("b")->GetAppearances().end());

    // A changed priority changes that row's look only.
    const std::vector<wxString> high = LookOf(Row("a"));
    const std::vector<wxString> plain = LookOf(Row("c"));
    // "c" rises to a high priority and "a" loses its own, so the two swap looks while "b" between
    // them stays as it is.
    Replace(*this, "c", "C", "PRIORITY:3\r\n");
    Replace(*this, "a", "A", "");
    Build();
    EXPECT_EQ(LookOf(Row("c")), high);
    EXPECT_EQ(LookOf(Row("a")), plain);
    EXPECT_EQ(LookOf(Row("b")), high);
}

// After the store merged a change, the list tells whether its window must be
// laid out again: a change of events alone leaves it as it is; any task, and
// any dropped record (it may have been a task no row shows, under a collapsed
// parent), may change it.
TEST_F(TodoList, ShowsAChangeOfTasksButNotOfEventsAlone)
{
    Task("one", "One");
    Task("two", "Two");
    Build();
    // The cases follow one another on the same store: the event that is moved and later deleted is
    // the one added first. For the deletions only the record is known to be gone, which is why a
    // deleted event counts as a change too.
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool shows;
    } cases[] = {
        {"an event added", [&] { Add("event", "Event", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n"); },
         false},
        {"the event changed",
         [&] { Add("event", "Event moved", "DTSTART:20260611T100000\r\nDTEND:20260611T110000\r\n"); }, false},
        {"a listed task changed", [&] { Task("one", "One again", "PRIORITY:1\r\n"); }, true},
        {"a task added", [&] { Task("three", "Three"); }, true},
        {"a listed task deleted",
         [&]
         {
             wxArrayString uids;
             uids.Add("two");
             m_Store.DeleteComponents(uids);
         },
         true},
        {"the event deleted",
         [&]
         {
             wxArrayString uids;
             uids.Add("event");
             m_Store.DeleteComponents(uids);
         },
         true},
        {"the calendar cleared", [&] { m_Store.Clear("Home", false); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empties the record of changes, so that the call after the change returns what this case
        // did and nothing from the one before.
        m_Store.TakeChanges();
        c.change();
        EXPECT_EQ(m_List.ShowsChanged(m_Store.TakeChanges()), c.shows);
        // Brings the rows up to date with the store, so the next case is judged against a list
        // that shows the present tasks.
        Build();
    }
}
