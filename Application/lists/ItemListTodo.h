#pragma once

#include "CalendarComponent.h"
#include "Config.h"
#include "ItemList.h"

#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <libical/ical.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CContextMenu;
class CItemImage;
class CTaskManager;

// A sort value read once for its key, so that comparing two costs no
// conversion.
struct TodoSortValue
{
    bool m_Valid = false;   // a date (date keys); a text that is not empty
    long long m_Number = 0; // ticks, rank, custom position or the text's number
    wxString m_Text;
};

// One task of the task list while it is built. Top-level entries belong to
// the list's entry array, the others to their parent entry.
struct SortableTodoItem
{
    SortableTodoItem() = default;
    // Copies every field but the children (the copy has none).
    SortableTodoItem(const SortableTodoItem& other);
    SortableTodoItem& operator=(const SortableTodoItem&) = delete;
    // Deletes the children, and theirs.
    ~SortableTodoItem();

    wxString m_HeaderLabel;
    wxString m_Text;
    eTodoListSorting m_PrimaryKey = TODO_SORT_ALPHABETICAL;
    eTodoListSorting m_SecondaryKey = TODO_SORT_ALPHABETICAL;
    wxVariant m_PrimaryValue;
    wxVariant m_SecondaryValue;
    wxVariant m_GroupValue;
    CalendarComponent* m_Component = nullptr; // not owned
    wxDateTime m_DueTime;                     // set with the row
    bool m_Overdue = false;                   // set with the row
    bool m_ReversePrimary = false;
    bool m_ReverseSecondary = false;
    bool m_EmptyAtTop = false;
    SortableTodoItem* m_Parent = nullptr; // not owned
    std::vector<SortableTodoItem*> m_Children;
    // The task's UID, to find it again once the store has changed.
    wxString m_Uid;
    // What a build reads of the task, read once per entry (ReadTask): the
    // UID of its parent (RELATED-TO), its status, priority, due time
    // (invalid: none) and link.
    bool m_TaskRead = false;
    wxString m_ParentUid;
    icalproperty_status m_Status = static_cast<icalproperty_status>(0);
    int m_Priority = 0;
    wxDateTime m_Due;
    wxString m_Url;
    // The sort values of the keys whose values are dates, ranks or custom
    // positions, as the sort compares them, read when the build made the
    // values (m_PrimaryRead, m_SecondaryRead); values set otherwise are read
    // by the sort.
    bool m_PrimaryRead = false;
    bool m_SecondaryRead = false;
    TodoSortValue m_PrimarySort;
    TodoSortValue m_SecondarySort;
    // Its place in the entries while the hierarchy is made (none: SIZE_MAX);
    // not copied.
    size_t m_Slot = SIZE_MAX;
};

typedef std::vector<SortableTodoItem*> CSortableTodoItemArray;

// Compares two sort values of the key: negative when a goes first.
int SortVariant(eTodoListSorting key, const wxVariant& a, const wxVariant& b, bool emptyAtTop);
// Compares two entries by a's primary and then secondary key.
int SortSortableTodoItem(const SortableTodoItem* a, const SortableTodoItem* b);

// The task list: every task of the window's calendars, filtered by the
// window's settings, sorted by two keys the user picks, grouped under header
// rows, sub-tasks indented under their parents (hidden while the parent is
// collapsed), each row made from the template of the task's state and
// priority, with a progress bar on completed tasks and tasks in progress.
//
// RELATED-TO names a task's parent. A relation that would close a loop (a
// task naming itself, or a ring of tasks) is not followed: the task that
// would close it stays where it is, so every task is listed once and every
// walk up or down the tree ends.
//
// A rebuild that finds everything its rows are made of as the last build
// found it (the store's generation, today, the window's settings, the
// collapsed sub-tasks, the list's revision, the skin's elements, and no
// listed task become overdue or due again) keeps the rows of the last build
// and their layout. A build after a change of a large store runs in steps
// while the rows of the last build stay shown (see CItemList::c_StepMs).
//
// Main thread only; component pointers live until the next build or
// ClearEvents.
class CItemListTodo : public CItemList
{
public:
    // Template groups; every task group N has the variants N+1 (no
    // sub-tasks), N+2 (collapsed) and N+3 (expanded).
    enum
    {
        GROUP_EMPTY = 0,
        GROUP_HEADER = 1,
        GROUP_ITEM = 2,
        GROUP_DUE_TODAY = 6,
        GROUP_OVERDUE = 10,
        GROUP_COMPLETED = 14,
        GROUP_CANCELLED = 18,
        GROUP_LOW_PRIORITY = 22,
        GROUP_MEDIUM_PRIORITY = 26,
        GROUP_HIGH_PRIORITY = 30,
        GROUP_COUNT = 34,
    };

    CItemListTodo(CSkin* skin, IItemWindow* window);
    // The list part and a copy of the progress image; no entries.
    explicit CItemListTodo(const CItemListTodo* other);
    ~CItemListTodo() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    // Draws the rows, the progress bars and, while a task is dragged, the
    // frame around it and the insertion bar; finds the drop target.
    wxRect Draw(wxBitmap& target) override;
    // A press in the list while custom order is active may start a drag
    // (the mouse is captured); a move of more than 5 pixels over a task
    // starts it; the release drops the task; Escape cancels.
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnKeyUp(const wxKeyEvent& event) override;
    // 6 (redraw all) when a listed task became overdue, at most once a
    // minute and not within 5 minutes of a ClearEvents; 0 otherwise.
    eEventResult OnTimer() override;
    // A change of no task leaves the list as it is.
    bool ShowsChanged(const StoreChanges& changes) override;
    // The menu of a task row (status, expand and collapse, task commands),
    // or of the list; the menu context tells the commands the window, the
    // task and the group under the point.
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& title) override;
    // Opens the task under the point, or a new task preset by the group of
    // the row under it (none outside the rows).
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;
    void ClearEvents(const wxString& calendarName) override;

    // The image drawn under the text of completed and running tasks
    // (given away; null removes it).
    void SetProgressImage(CItemImage* image);
    CItemImage* GetProgressImage() const { return m_ProgressImage; }
    // Hides coming, cancelled and completed tasks for the window unless
    // the user chose otherwise.
    void ShowTodayOnly();

    // The window's settings the row texts read, read once per build.
    struct TextSettings
    {
        bool m_ShowTime = false;
        eTodoListSorting m_Primary = TODO_SORT_ALPHABETICAL;
        bool m_ShowLocation = true;
        bool m_ShowCalendar = false;
        bool m_ShowDueTime = true;
        wxString m_DueText; // the due day's template, translated
        // The due texts made so far, by due time (ticks).
        mutable std::map<long long, wxString> m_DueTexts;
    };
    TextSettings ReadTextSettings() const;
    // The row text of a task.
    wxString CreateTodoString(CalendarComponent* task);
    wxString CreateTodoString(SortableTodoItem* entry, const TextSettings& settings);
    // Reads what a build asks of the entry's task, unless read already.
    static void ReadTask(SortableTodoItem* entry);
    // Adds the entry's row and below it its children's; false when the
    // entry got no row (its children then get none either).
    bool AddGroupItems(SortableTodoItem* entry, int depth);
    // Makes the entry's row from the template its task's state asks for;
    // null when the skin has none.
    CItemGroupItem* FillGroupItemData(SortableTodoItem* entry);

    // ---- sorting and grouping ----

    // The entry's sort value under the key; for the entry's primary key it
    // also sets the group value.
    wxVariant GetSortValue(eTodoListSorting key, SortableTodoItem* entry);
    // The sort value and the group value of each date a build met, by the
    // date's ticks (invalid: LLONG_MIN): the entries of one date share them
    // instead of each making its own (and midnight is found once a date).
    using DateValues = std::unordered_map<long long, std::pair<wxVariant, wxVariant>>;
    // The same; for a key whose values are dates, ranks or custom positions
    // it also gives the value as the sort compares it (read true). With
    // dates, date values come from there and are kept there.
    wxVariant GetSortValue(eTodoListSorting key, SortableTodoItem* entry, TodoSortValue& sort, bool& read,
                           DateValues* dates = nullptr);
    // Sorts the array and every entry's children.
    void SortArray(CSortableTodoItemArray& entries);
    // Sets the header label of every entry of the array.
    void CreateHeaderLabels(eTodoListSorting key, CSortableTodoItemArray& entries);

    // Appends the primary and secondary sort submenus; returns the primary
    // key.
    eTodoListSorting AddSortMenus(CContextMenu* menu);

    // ---- hierarchy and custom order ----

    // Attaches sub-tasks to their parents and drops those whose parent is
    // collapsed or not listed; the array keeps top-level entries only.
    void OrganizeTaskHierarchy(CSortableTodoItemArray& entries);
    // Where a build's hierarchy, header labels and sort stand between two
    // steps.
    struct HierarchyState;
    struct LabelState;
    struct SortState;
    // OrganizeTaskHierarchy, CreateHeaderLabels and SortArray from where the
    // state stands until the clock passes the deadline (after some entries
    // at least) or all is done; true when it is. Until the hierarchy is
    // done, the array holds every entry (null for those dropped), those
    // attached to a parent as well: only entries without a parent are
    // theirs to delete.
    bool OrganizeSome(CSortableTodoItemArray& entries, HierarchyState& state, long long deadline);
    bool LabelSome(eTodoListSorting key, CSortableTodoItemArray& entries, LabelState& state, long long deadline);
    bool SortSome(CSortableTodoItemArray& entries, SortState& state, long long deadline);
    // The custom position of the task: its own, else the one kept in the
    // settings, else the sum of its UID's characters shifted left by 16.
    static int64_t GetItemPosition(const wxString& uid);
    // The same for a stored task with that UID, without looking it up.
    static int64_t GetItemPosition(const CalendarComponent* task, const wxString& uid);
    // Writes the position and the UID of the task before it (removed when
    // empty).
    static void SetItemPosition(icalcomponent* component, int64_t position, const wxString& previousUid);

    // The position of a task dropped next to the target: between its new
    // neighbours, or beyond the first or last; 0 or less keeps the old
    // one. previousUid receives the task before it, when that is known.
    int64_t CalculateNewPosition(const wxString& targetUid, wxString& previousUid);
    // Writes to the copy the property the drop target's group stands for
    // under the primary key; for the calendar key it changes the calendars
    // the copy is written to.
    void UpdateItemGroup(icalcomponent* clone, CalendarComponent* task, CHandlerArray& calendars);
    // The row of the task's parent; null when none is listed.
    CItemGroupItem* FindParentItem(CItemGroupItem* row);
    // The nearest row above (below) with the same indent level.
    CItemGroupItem* FindPreviousSibling(CItemGroupItem* row);
    CItemGroupItem* FindNextSibling(CItemGroupItem* row);
    // True when the primary key is custom, or the secondary key is and the
    // primary key is not alphabetical.
    bool IsCustomOrderActive() const;

    bool IsDragging() const { return m_Dragging; }
    bool IsPressed() const { return m_Pressed; }
    CItemGroupItem* GetDraggedRow() const { return m_DraggedRow; }
    CItemGroupItem* GetDropTarget() const { return m_DropTarget; }
    CItemGroupItem* GetRowAboveLine() const { return m_RowAboveLine; }
    bool IsInsertAfter() const { return m_InsertAfter; }
    int GetTargetDepth() const { return m_TargetDepth; }

    // ---- texts and menus shared with the tooltip window and alarm list ----

    // "None" for 0, "High" up to 4, "Medium" for 5, "Low" above (translated).
    static wxString GetPriorityText(int priority);
    // "None", "Needs Action", "In Progress", "Completed", "Cancelled"
    // (translated); empty for the statuses a task does not use.
    static wxString GetStatusText(icalproperty_status status);
    // Appends the status items of the task: None, Needs Action, In Progress
    // (one item, or a submenu of percentages), Completed, Completed to now
    // (recurring tasks that are due), Cancelled; the task's status checked.
    static void AddTaskStatusMenu(wxMenu* menu, CalendarComponent* task);

    const CSortableTodoItemArray& GetEntries() const { return m_Entries; }
    // Task queries and sorts the task lists made since the program started
    // (benchmarks and tests read them).
    static unsigned long GetTaskQueryCount() { return c_TaskQueries; }
    static unsigned long GetSortCount() { return c_Sorts; }
    const wxDateTime& GetLastOverdueRedraw() const { return m_LastOverdueRedraw; }

protected:
    // The window's skin name and id, the keys of its settings.
    wxString SkinName() const;
    wxString WindowName() const;
    // The skin's name, "::" and the window's name: the window new tasks
    // are offered the calendars of.
    wxString GetWindowKey() const;
    // The window's primary or secondary sort key (0 without settings).
    eTodoListSorting GetSorting(bool primary) const;
    static CTaskManager* GetTasks();
    static bool AreCollapsed(const wxString& uid);
    void DeleteEntries();
    // The first row met going up from the row through the parents' rows
    // that stop accepts; each row is met at most once, so a ring of
    // relations ends.
    CItemGroupItem* WalkUp(CItemGroupItem* row, const std::function<bool(CItemGroupItem*)>& stop);
    // The drop target and depth under the current point, and the drag
    // frame and insertion bar, for the row drawn at the rectangle.
    void DrawDragIndicators(wxBitmap& target, size_t index, const wxRect& rowRect);
    // The row under the press point, known before the rows are drawn so
    // that a target above it gets its depth on the first paint too.
    void FindDraggedRow();
    // The press point with the enclosing scroll group's offset taken off.
    wxPoint PressPointInList() const;
    // Writes the dragged task's new parent, position and group.
    eEventResult Drop();
    // Releases the mouse, turns tooltips on again and forgets the drag.
    void EndDrag();
    // Ends a drag that runs, without a change, when the rows are built anew.
    void EndDragOnRebuild();

    // What a build reads besides the store's tasks and the clock: the
    // common inputs and the task states with their revision.
    struct BuildInputs : CommonBuildInputs
    {
        const CTaskManager* m_Tasks = nullptr;
        unsigned m_TasksRevision = 0;
        bool operator==(const BuildInputs& other) const;
    };
    // Every window setting a build reads, as one text.
    wxString SettingsKey() const;
    // The last build's rows stand for a build now: its inputs are these and
    // no task it tested has changed sides of the overdue test since.
    bool BuildStands(const BuildInputs& inputs) const;
    // The check box of a task row is the row's first icon. A press on it
    // and the release on the same box complete the task, or take a
    // completed task back to "Needs Action", through the menu's command.
    // Each answers whether it handled the event.
    bool PressCheckBox(const wxPoint& point);
    bool ReleaseCheckBox(const wxPoint& point);

    CItemImage* m_ProgressImage = nullptr; // owned

    // Drag state.
    bool m_Dragging = false;
    bool m_Pressed = false;
    wxPoint m_PressPoint;
    wxPoint m_MousePoint;
    CItemGroupItem* m_DraggedRow = nullptr; // not owned
    CItemGroupItem* m_DropTarget = nullptr; // not owned
    bool m_InsertAfter = true;
    CItemGroupItem* m_RowAboveLine = nullptr; // not owned
    int m_TargetDepth = 0;

    // The task whose check box was pressed (empty: none).
    wxString m_CheckBoxKey;

    CSortableTodoItemArray m_Entries; // owned
    // What the last build was made of (none before the first, or after
    // ClearEvents), whether it listed a task, and the latest due time of
    // the tasks it found overdue and the earliest of those it did not
    // (invalid: none).
    bool m_HasBuilt = false;
    BuildInputs m_Built;
    // The time zone the last build's tasks were read for (CTaskQuery).
    unsigned m_BuiltZone = 0;
    bool m_AnyTask = false;
    wxDateTime m_LatestOverdue;
    wxDateTime m_EarliestNotOverdue;
    wxDateTime m_LastOverdueRedraw;
    // The UIDs that some stored task names as its parent, gathered once per
    // build (asking the store per row would walk every task per row); each
    // row's UID is looked for as it is, without a copy.
    std::deque<std::wstring> m_ParentUidTexts;
    std::unordered_set<std::wstring_view> m_ParentUids;
    // Gathers m_ParentUids from the store's tasks, unless the store and its
    // generation are those of the last gathering (generation 0: none yet).
    void GatherParentUids(CCalendarManager* store);
    const CCalendarManager* m_ParentUidsStore = nullptr;
    unsigned m_ParentUidsGeneration = 0;
    // The looks of rows without a category look during a build, by the
    // row's group and its priority's group; the full-summary setting of the
    // build (-1: not read yet).
    BuildLooks m_BuildLooks;
    int m_BuildFullSummary = -1;
    // Ends the build's looks.
    void ClearBuildLooks();

    // ---- the build, at once or in steps (see c_StepMs) ----

    // The query, the settings, the entries and, in a build in steps, the
    // rows of a build under way.
    struct StepBuild;
    // Where the making of the rows stands: the next entry, the last header
    // label and whether a task got a row.
    struct RowState
    {
        size_t m_Next = 0;
        wxString m_Label;
        bool m_AnyTask = false;
    };
    // A new build for the inputs: the store's query of the window's tasks
    // begun and the settings the entries are made with.
    void StartBuild(const BuildInputs& inputs);
    // Runs the store's query until the clock passes the deadline (after some
    // work at least) or it is done; then leaves the tasks that the window's
    // coming days keep. True when done.
    bool QueryTasks(StepBuild& build, long long deadline);
    // Notes the tasks the entries shown have read, for a build over the
    // store as they read it.
    void KnowShownTasks(StepBuild& build) const;
    // ReadTask, or what the entries shown read of the same task.
    static void ReadTaskOnce(StepBuild& build, SortableTodoItem* entry);
    // Makes the entries of the build's tasks until the clock passes the
    // deadline (after some tasks at least) or all are made; true when all
    // are.
    bool MakeEntries(StepBuild& build, long long deadline);
    // Makes the rows of the entries from where the state stands until the
    // clock passes the deadline (after some rows at least) or all are made
    // (with the empty row when no task got one); true when all are.
    bool MakeRows(RowState& state, long long deadline);
    // A build in steps first holds each row it makes against the row shown
    // in its place: a row the same as that one is not kept (only the item it
    // stands for is noted), and its object serves the next row of its group.
    // Only when one differs are the rows made to be kept, from the first.
    // So a build whose rows are those shown neither copies the templates
    // nor frees the copies afterwards.
    struct RowMatch
    {
        const std::vector<CItemGroupItem*>* m_Shown = nullptr;
        size_t m_Next = 0;
        bool m_Differs = false;
        // A row object for the next row of each group, by group index.
        std::vector<CItemGroupItem*>* m_Spare = nullptr;
    };
    RowMatch* m_Match = nullptr;
    // Adds the row and the item it stands for (see RowMatch).
    void PlaceRow(CItemGroupItem* row, CalendarComponent* component);
    // The row object kept for the next row of the group, or a new row.
    CItemGroupItem* MakeGroupRow(unsigned group, const wxString& key);
    // Exchanges the build's entries and overdue bounds with the list's.
    void SwapBuild(StepBuild& build);
    // The complete build becomes the list's, rows and all.
    void TakeBuild(bool reExpand);
    // The complete build made the rows shown: its entries and tasks become
    // the list's, the rows stay.
    void AdoptBuild();
    // Lays out the rows of the last build as they are.
    void KeepShownRows(bool reExpand);
    bool RunSteps(long long deadline) override;
    void ForgetStepBuild() override;
    bool FreeLeftovers(long long deadline) override;
    std::unique_ptr<StepBuild> m_Step;
    // Adopted builds with the entries they replaced and the rows they made,
    // freed in steps.
    std::vector<std::unique_ptr<StepBuild>> m_Leftovers;

    static unsigned long c_TaskQueries;
    static unsigned long c_Sorts;
};
