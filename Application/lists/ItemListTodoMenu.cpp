// The task list's context menu, its sort submenus, the double click and the
// check boxes, which complete a task through the menu's command.

#include "ItemListTodo.h"

#include "CalendarManager.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Skin.h"

#include <wx/intl.h>

namespace
{
// The sort key labels in key order.
wxString SortLabel(int key)
{
    // The array is built on every call, so the labels follow the translation in force at that
    // moment. Nothing checks the index: keys must run from 0 to 8 and match the order of these
    // nine labels.
    const wxString labels[] = {_("Alphabetically"), _("By Category"), _("By Due Date"),
                               _("By Start Date"),  _("By Status"),   _("By Priority"),
                               _("By Location"),    _("By Calendar"), _("Custom")};
    return labels[key];
}

// Returns the appended item so that the caller can go on with it, as AddSortMenus does to disable
// single keys.
wxMenuItem* Check(wxMenu* menu, int id, const wxString& label, bool checked)
{
    wxMenuItem* item = menu->AppendCheckItem(id, label, wxEmptyString);
    item->Check(checked);
    return item;
}

// Only the task's first calendar counts. A null task or one without calendars gives 0, so a test
// for any flag fails without a check of its own.
int FirstCalendarTaskFlags(const CalendarComponent* task)
{
    return task && !task->m_Calendars.empty() ? CUtil::GetHandlerTaskFlags(task->m_Calendars[0]) : 0;
}
} // namespace

wxString CItemListTodo::GetWindowKey() const
{
    // A skin "A" and a window "B" give "A::B"; without a skin the key is "::B". The menu context
    // and the double click's dialog calls use this same key.
    return (m_Skin ? m_Skin->GetSkinName() : wxString()) + "::" + WindowName();
}

eTodoListSorting CItemListTodo::AddSortMenus(CContextMenu* menu)
{
    const eTodoListSorting primary = GetSorting(true);
    const eTodoListSorting secondary = GetSorting(false);

    wxMenu* first = new wxMenu;
    // Each command id is the base id plus the key, so the sort keys must stay contiguous and in
    // step with the reserved id range.
    for (int key = TODO_SORT_ALPHABETICAL; key <= TODO_SORT_CUSTOM; key++)
        Check(first, ID_SORT_PRIMARY_FIRST + key, SortLabel(key), key == primary);
    first->AppendSeparator();
    Check(first, ID_REVERSE_PRIMARY_SORTING, _("Reverse sorting"),
          WindowSetting(m_Window, &CConfig::m_TodoListReversePrimarySorting, false));
    Check(first, ID_EMPTY_AT_TOP, _("Empty at top"), WindowSetting(m_Window, &CConfig::m_TodoListEmptyAtTop, false));

    wxMenu* second = new wxMenu;
    // With an alphabetical or custom primary order, the second submenu is still built, but its
    // keys are all disabled and unchecked.
    const bool secondaryUsed = primary != TODO_SORT_ALPHABETICAL && primary != TODO_SORT_CUSTOM;
    // A secondary key equal to the primary one is shown as alphabetical. If both are the due date,
    // "Alphabetically" is checked and "By Due Date" is disabled. The checked item can't be a
    // disabled one, since secondaryUsed rules out an alphabetical primary key.
    const int checkedSecondary = secondary == primary ? TODO_SORT_ALPHABETICAL : secondary;
    for (int key = TODO_SORT_ALPHABETICAL; key <= TODO_SORT_CUSTOM; key++)
    {
        wxMenuItem* item = Check(second, ID_SORT_SECONDARY_FIRST + key, SortLabel(key),
                                 secondaryUsed && key == checkedSecondary);
        item->Enable(secondaryUsed && key != primary);
    }
    second->AppendSeparator();
    Check(second, ID_REVERSE_SECONDARY_SORTING, _("Reverse sorting"),
          WindowSetting(m_Window, &CConfig::m_TodoListReverseSecondarySorting, false));

    CContextMenu::AppendSubMenu(menu, _("Primary sort order"), "arrange.png", first);
    CContextMenu::AppendSubMenu(menu, _("Secondary sort order"), "arrange.png", second);
    // GetContextMenu records the returned key as the grouping, so it matches what the submenu
    // shows as checked.
    return primary;
}

CContextMenu* CItemListTodo::GetContextMenu(const wxPoint& point, wxString& title)
{
    IItemServices* services = GetItemServices();
    // Without services or a context the menu is still built; only the details stored for its
    // commands are left out.
    ItemMenuContext* context = services ? services->GetMenuContext() : nullptr;
    if (context)
    {
        context->m_MenuText = GetWindowKey();
        context->m_MenuSkin = SkinName();
        context->m_MenuWindow = WindowName();
    }
    CContextMenu* menu = new CContextMenu;

    wxVariant groupValue;
    CalendarComponent* task = nullptr;
    CCalendarManager* store = GetStore();
    if (CItemGroupItem* row = HitTest(point))
    {
        // The value is taken from any row that was hit, before the key is looked at, so a row that
        // leads to no task still supplies its group value. With no row under the point it stays
        // null.
        groupValue = row->GetData();
        if (store && !row->GetKey().empty())
            task = store->GetComponent(row->GetKey());
        // A task without its component counts as no task, because the code below passes
        // m_Component on unchecked.
        if (task && !task->m_Component)
            task = nullptr;
    }
    if (task)
    {
        const wxString uid = CUtil::GetGUID(task->m_Component);
        if (context)
        {
            // Clearing first makes the clicked task the only one the menu's commands find in the
            // list.
            context->m_MenuGUIDs.Clear();
            context->m_MenuGUIDs.Add(uid);
        }
        // Expand and Collapse appear only for a task with sub-tasks, and exactly one of the two is
        // enabled.
        if (!store->GetSubTasks(task->m_Component, false).empty())
        {
            const bool collapsed = AreCollapsed(uid);
            CContextMenu::AppendMenuItem(menu, ID_EXPAND, _("Expand"), "expand.png", wxEmptyString, false, m_Window)
                ->Enable(collapsed);
            CContextMenu::AppendMenuItem(menu, ID_COLLAPSE, _("Collapse"), "collapse.png", wxEmptyString, false,
                                         m_Window)
                ->Enable(!collapsed);
            menu->AppendSeparator();
        }
        AddTaskStatusMenu(menu, task);
        menu->AppendSeparator();
    }

    const eTodoListSorting primary = AddSortMenus(menu);
    if (context)
    {
        context->m_MenuGrouping = primary;
        context->m_MenuGroupValue = groupValue;
    }

    menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_NEW_TODO, _("New task"), "add.png", wxEmptyString, false, m_Window);
    // This item is left out when it doesn't apply, while "Edit task" and "Delete task" stay
    // visible but disabled. The null test on the task comes first here and for the move item,
    // which reads the task's component.
    if (task && (FirstCalendarTaskFlags(task) & 0x2000))
        CContextMenu::AppendMenuItem(menu, ID_NEW_SUBTASK, _("New subtask"), "add.png", wxEmptyString, false,
                                     m_Window);
    CContextMenu::AppendMenuItem(menu, ID_EDIT_TODO, _("Edit task"), "pencil.png", wxEmptyString, false, m_Window)
        ->Enable(task != nullptr);
    if (task && CCalendarManager::IsMovable(task->m_Component))
        CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png", wxEmptyString,
                                     false, m_Window);
    CContextMenu::AppendMenuItem(menu, ID_DELETE_TODO, _("Delete task"), "delete.png", wxEmptyString, false,
                                 m_Window)
        ->Enable(task != nullptr);

    menu->AppendSeparator();
    Check(menu, ID_HIDE_COMPLETED, _("Hide completed tasks"),
          WindowSetting(m_Window, &CConfig::m_TodoListHideCompleted, false));
    Check(menu, ID_HIDE_CANCELED, _("Hide canceled tasks"),
          WindowSetting(m_Window, &CConfig::m_TodoListHideCanceled, false));
    Check(menu, ID_HIDE_COMING, _("Hide upcoming tasks"),
          WindowSetting(m_Window, &CConfig::m_TodoListHideComing, false));
    title = _("Todo list");
    return menu;
}

eEventResult CItemListTodo::OnLeftDoubleClick(const wxMouseEvent& event)
{
    IItemServices* services = GetItemServices();
    if (!services)
        return EVENT_NONE;
    const eTodoListSorting primary = GetSorting(true);
    CCalendarManager* store = GetStore();
    for (CItemGroupItem* row : m_Rows)
    {
        // Row rectangles are relative to the list, the mouse position is not, so the list's origin
        // is added. A text at (5, 20) in a list at (100, 50) is tested at (105, 70), with its size
        // unchanged.
        const wxRect text(row->GetTextRect().GetPosition() + m_Rect.GetPosition(), row->GetTextRect().GetSize());
        if (!text.Contains(event.GetPosition()))
            continue;
        // A key the store can resolve opens that task. Any other row passes its group value, the
        // primary key and the window key instead.
        if (store && !row->GetKey().empty() && store->GetComponent(row->GetKey()))
            services->OpenTodoDialog(row->GetKey(), TODO_SORT_ALPHABETICAL, nullptr, wxEmptyString, wxEmptyString);
        else
        {
            const wxVariant value = row->GetData();
            services->OpenTodoDialog(row->GetKey(), primary, &value, GetWindowKey(), wxEmptyString);
        }
        // The first row whose text contains the point ends the search, so one double click opens
        // at most one dialog.
        return EVENT_NONE;
    }
    // Reached when no row's text was hit: the dialog gets an empty key and no group value.
    services->OpenTodoDialog(wxEmptyString, primary, nullptr, GetWindowKey(), wxEmptyString);
    return EVENT_NONE;
}

bool CItemListTodo::PressCheckBox(const wxPoint& point)
{
    // Cleared before the tests, so a press elsewhere can't leave an earlier task waiting for a
    // release.
    m_CheckBoxKey.clear();
    CItemGroupItem* row = FirstIconHitTest(point);
    CCalendarManager* store = GetStore();
    if (!row || row->GetKey().empty() || !store || !store->GetComponent(row->GetKey()))
        return false;
    // The key is remembered instead of the row, so the release doesn't depend on the row object
    // still existing.
    m_CheckBoxKey = row->GetKey();
    return true;
}

// Returns false only if no check box press is pending. Once one is, the release counts as handled,
// even if it ends elsewhere and changes nothing.
bool CItemListTodo::ReleaseCheckBox(const wxPoint& point)
{
    if (m_CheckBoxKey.empty())
        return false;
    // Copied before the member is cleared. Clearing it up front ends the press on every path
    // below.
    const wxString uid = m_CheckBoxKey;
    m_CheckBoxKey.clear();
    CItemGroupItem* row = FirstIconHitTest(point);
    CCalendarManager* store = GetStore();
    // The release must land on the check box of the task that was pressed, so dragging away
    // cancels the click.
    CalendarComponent* task = store && row && row->GetKey() == uid ? store->GetComponent(uid) : nullptr;
    ICoreServices* core = GetCoreServices();
    wxEvtHandler* control = core ? core->GetControlWindow() : nullptr;
    IItemServices* services = GetItemServices();
    ItemMenuContext* context = services ? services->GetMenuContext() : nullptr;
    if (!task || !task->m_Component || !control || !context)
        return true;

    // The context has to be complete before the command is posted, as the event itself carries
    // only the command id.
    context->m_MenuText = GetWindowKey();
    context->m_MenuSkin = SkinName();
    context->m_MenuWindow = WindowName();
    context->m_MenuGUIDs.Clear();
    context->m_MenuGUIDs.Add(uid);
    // Only a completed task goes back to needing action; any other status, cancelled included,
    // becomes completed.
    const bool done = CCalendarManager::GetComponentStatus(task) == ICAL_STATUS_COMPLETED;
    // Carried out after this click: the command redraws every window, and
    // with them this list's rows.
    wxCommandEvent command(wxEVT_MENU, done ? ID_STATUS_NEEDS_ACTION : ID_STATUS_COMPLETED);
    // AddPendingEvent queues a copy, so the local event may go out of scope here.
    control->AddPendingEvent(command);
    return true;
}
