// The dispatch of the menu command vocabulary: every menu item of the
// program, and the keyboard shortcuts of the skin windows, end here.
#include "ControlWindow.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "ItemReference.h"
#include "Log.h"
#include "Opener.h"
#include "ScriptCallbacks.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "TaskManager.h"

#include <wx/app.h>
#include <wx/toplevel.h>

namespace
{
// Program script event of a calendar enabled or disabled.
const int c_ScriptEventCalendar = 1004;

IShellApplication* Application()
{
    return GetShellApplication();
}

// Null while there is no application object or it has no calendar manager, so callers test the
// result before using it.
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

void RedrawAll(bool force, bool monthChangeOnly)
{
    if (IShellApplication* application = Application())
        application->RedrawAll(force, monthChangeOnly);
}

// Tells OnCommand which ids go to ToggleListSetting. The ids accepted here and the cases of
// ListSetting have to agree: an id without a case there gets null, and the command does nothing.
// The range relies on the event list ids and ID_EMPTY_AT_TOP being numbered in one run.
bool IsListToggle(int id)
{
    return id == ID_REVERSE_PRIMARY_SORTING || id == ID_REVERSE_SECONDARY_SORTING || id == ID_HIDE_COMPLETED ||
           (id >= ID_EVENTLIST_REVERSE_SORTING && id <= ID_EMPTY_AT_TOP) || id == ID_HIDE_COMING ||
           id == ID_HIDE_CANCELED;
}

// The per-window bool settings the list menus toggle for the menu's window.
CConfigSetting<bool>* ListSetting(CConfig& config, int id)
{
    switch (id)
    {
    case ID_REVERSE_PRIMARY_SORTING:
        return &config.m_TodoListReversePrimarySorting;
    case ID_REVERSE_SECONDARY_SORTING:
        return &config.m_TodoListReverseSecondarySorting;
    case ID_HIDE_COMPLETED:
        return &config.m_TodoListHideCompleted;
    case ID_EVENTLIST_REVERSE_SORTING:
        return &config.m_EventListReverseSorting;
    case ID_EVENTLIST_SHOW_EMPTY_DAYS:
        return &config.m_EventListShowEmptyDays;
    case ID_EVENTLIST_HIDE_DISMISSED:
        return &config.m_EventListHideDismissed;
    case ID_EVENTLIST_HIDE_PAST:
        return &config.m_EventListHidePastEvents;
    case ID_EMPTY_AT_TOP:
        return &config.m_TodoListEmptyAtTop;
    case ID_HIDE_COMING:
        return &config.m_TodoListHideComing;
    case ID_HIDE_CANCELED:
        return &config.m_TodoListHideCanceled;
    default:
        return nullptr;
    }
}
} // namespace

// Works in two stages: the switch takes the single ids, and what it does not return from goes
// through the chain of id ranges below. What a command acts on comes mainly from the m_Menu
// members (items, date, text, grouping, skin and window), not from the event, so they must be set
// before a command arrives.
void CControlWindow::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    CLog::DebugArgs(L"CControlWindow::OnCommand(%i)", id);
    CCalendarManager* store = Store();
    // Null when the menu has no item or the store no longer holds it. DeleteComponent and
    // MoveToNextDay accept null and then do nothing.
    CalendarComponent* first = store && !m_MenuGUIDs.empty() ? store->GetComponent(m_MenuGUIDs[0]) : nullptr;

    switch (id)
    {
    case ID_OPTIONS:
    case wxID_PREFERENCES:
    case ID_ABOUT:
    case wxID_ABOUT:
    case ID_MANAGER:
    case ID_SHOW_DEBUG_WINDOW:
        OpenTopLevel(id);
        return;
    case ID_HELP:
    case wxID_HELP:
        // The event's string names the help page; the main page is shown when it is empty.
        if (IShellApplication* application = Application())
            application->ShowHelp(event.GetString().empty() ? wxString("user/main.html") : event.GetString());
        return;
    case ID_EXIT:
    case wxID_EXIT:
        // Unsaved changes of an open editor are asked about first; Cancel
        // there keeps the program running. A quit from outside (a signal,
        // the end of the session) asks nobody: they are dropped.
        if (CDialogMessage::IsUnattended())
            DropEditorChanges();
        else if (!AskEditorsToSave())
            return;
        Hide();
        CLog::Debug("Exiting the application");
        if (IShellApplication* application = Application())
            application->RequestExit();
        return;
    case ID_REFRESH:
        PostCustomEvent(this, CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
        return;
    case ID_SHOW_DEBUG_LOG:
        ShowDebugLog();
        return;

    case ID_NEW_EVENT:
        // The menu's text goes to the editor once and is cleared afterwards, so that a later
        // command does not start another item with it.
        OpenEventDialog(wxString(), &m_MenuDate, true, m_MenuText);
        m_MenuText.clear();
        return;
    case ID_NEW_TODO:
    case ID_NEW_SUBTASK:
        // The new task starts with the group the menu was opened on. A parent uid is passed only
        // for a sub-task; without a menu item it stays empty.
        OpenTodoDialog(wxString(), m_MenuGrouping, &m_MenuGroupValue, m_MenuText,
                       id == ID_NEW_SUBTASK && !m_MenuGUIDs.empty() ? m_MenuGUIDs[0] : wxString());
        m_MenuText.clear();
        return;
    case ID_EDIT_TODO:
        // Without an item the edit command works like a new task, but without a group: only the
        // menu's text is taken over. With an item the text is not used and stays as it is.
        if (!m_MenuGUIDs.empty())
            OpenTodoDialog(m_MenuGUIDs[0], TODO_SORT_ALPHABETICAL, nullptr, wxString(), wxString());
        else
        {
            OpenTodoDialog(wxString(), TODO_SORT_ALPHABETICAL, nullptr, m_MenuText, wxString());
            m_MenuText.clear();
        }
        return;
    case ID_EDIT_EVENT:
        // The date is passed with dayOnly false for an existing item, and with dayOnly true when a
        // new event is made because the menu has no item.
        if (!m_MenuGUIDs.empty())
            OpenEventDialog(m_MenuGUIDs[0], &m_MenuDate, false, wxString());
        else
        {
            OpenEventDialog(wxString(), &m_MenuDate, true, m_MenuText);
            m_MenuText.clear();
        }
        return;

    case ID_DELETE_TODO:
    case ID_DELETE_EVENT:
        DeleteComponent(first);
        return;
    case ID_DELETE_ALL:
        DeleteAllEvents();
        return;
    case ID_MOVE_TO_NEXT_DAY:
        MoveToNextDay(first);
        return;

    case ID_EXPAND:
    case ID_COLLAPSE:
    {
        IShellApplication* application = Application();
        CTaskManager* tasks = application ? application->GetTaskManager() : nullptr;
        // Both pointers are tested here because the task manager is reached through the
        // application, and either may be absent.
        if (m_MenuGUIDs.empty() || !tasks)
            return;
        if (id == ID_EXPAND)
            tasks->ExpandSubtasks(m_MenuGUIDs[0]);
        else
            tasks->CollapseSubtasks(m_MenuGUIDs[0]);
        RedrawAll(true, false);
        return;
    }

    case ID_TODAY_VISIBLE:
        ToggleTodayWindow();
        return;
    case ID_DISMISS_ALARM:
    case ID_DISMISS_ALL_ALARMS:
    case ID_SNOOZE_ALL_ALARMS:
        HandleAlarmCommand(id);
        return;
    default:
        break;
    }

    // The first matching range wins, so every id numbered between the two ends of a range must
    // belong to that group. An id that matches nothing is ignored.
    if ((id >= ID_STATUS_NEEDS_ACTION && id <= ID_STATUS_CANCELLED) || id == ID_STATUS_NONE)
        HandleStatusCommand(id);
    else if (IsListToggle(id))
        ToggleListSetting(id);
    else if (id >= ID_SORT_PRIMARY_FIRST && id <= ID_SORT_SECONDARY_LAST)
    {
        CConfig* config = GetCoreConfig();
        if (!config)
            return;
        const bool primary = id <= ID_SORT_PRIMARY_LAST;
        // The distance from the first id of the group is the sorting itself, so the menu ids must
        // follow the order of eTodoListSorting. ID_SORT_SECONDARY_FIRST + 2 gives key 2 with
        // primary false.
        const int key = id - (primary ? ID_SORT_PRIMARY_FIRST : ID_SORT_SECONDARY_FIRST);
        config->SetTodoListSorting(m_MenuSkin, m_MenuWindow, static_cast<eTodoListSorting>(key), primary);
        config->Save(false);
        RedrawAll(false, false);
    }
    else if (id >= ID_CURRENT_MONTH && id <= ID_DECEMBER)
        ChangeDisplayMonth(id);
    else if (id >= ID_CURRENT_DAY && id <= ID_PREVIOUS_MONTH_DAYS)
        ChangeScheduleDay(event);
    else if (id >= ID_EDIT_ITEM_FIRST && id <= ID_EDIT_ITEM_LAST)
    {
        // The id carries the position in the menu's list: ID_EDIT_ITEM_FIRST + 3 means
        // m_MenuGUIDs[3]. The range test before it keeps the difference from going negative, and
        // the size test drops positions past the end.
        const size_t k = static_cast<size_t>(id - ID_EDIT_ITEM_FIRST);
        if (k >= m_MenuGUIDs.size())
            return;
        // The id does not tell a task from an event, so the component's own kind chooses the
        // editor.
        CalendarComponent* item = store ? store->GetComponent(m_MenuGUIDs[k]) : nullptr;
        if (item && item->m_Component && icalcomponent_isa(item->m_Component) == ICAL_VTODO_COMPONENT)
            OpenTodoDialog(m_MenuGUIDs[k], TODO_SORT_ALPHABETICAL, nullptr, wxString(), wxString());
        else
            OpenEventDialog(m_MenuGUIDs[k], m_MenuDate.IsValid() ? &m_MenuDate : nullptr, false, wxString());
    }
    else if (id >= ID_DELETE_ITEM_FIRST && id <= ID_DELETE_ITEM_LAST)
    {
        const size_t k = static_cast<size_t>(id - ID_DELETE_ITEM_FIRST);
        // DeleteComponent tests for null itself, so an item that has left the store needs no test
        // here.
        if (k < m_MenuGUIDs.size() && store)
            DeleteComponent(store->GetComponent(m_MenuGUIDs[k]));
    }
    else if (id >= ID_CALENDAR_FIRST && id <= ID_DISABLE_ALL_CALENDARS)
        EnableCalendars(id);
    else if ((id >= ID_WINDOW_VISIBLE_FIRST && id <= ID_WINDOW_VISIBLE_LAST) || id == ID_SHOW_ALL_WINDOWS ||
             id == ID_HIDE_ALL_WINDOWS)
        ShowWindows(id);
    else if ((id >= ID_WINDOW_SETTINGS_FIRST && id <= ID_WINDOW_SETTINGS_LAST) || id == ID_TODAY_SETTINGS)
        OpenWindowSettings(id);
    else if (id >= ID_SNOOZE_FIRST && id <= ID_SNOOZE_LAST)
        HandleAlarmCommand(id);
    else if (id >= ID_VARIABLE_FIRST && id <= ID_VARIABLE_LAST)
        ToggleVariable(id);
    else if (id >= ID_SCRIPT_MENU_FIRST && id <= ID_SCRIPT_MENU_LAST && m_Scripts)
        m_Scripts->OnScriptMenuCommand(id, IsScriptMenu(event.GetEventObject()));
}

// Keeps one window of each kind: a window already open is found by its name and raised, and a new
// one is made only when there is none. Any id that is not for options, about or debug means the
// manager.
void CControlWindow::OpenTopLevel(int id)
{
    const bool options = id == ID_OPTIONS || id == wxID_PREFERENCES;
    const bool about = id == ID_ABOUT || id == wxID_ABOUT;
    const bool debug = id == ID_SHOW_DEBUG_WINDOW;
    // These must equal the window names the dialogs are created with; otherwise the search finds
    // nothing and each command makes another window.
    const wxString name = options ? "Options" : about ? "About" : debug ? "DebugWindow" : "NewManager";
    // A window closed a moment ago goes at the next idle time: a new one
    // is made rather than that one raised.
    wxWindow* found = nullptr;
    for (wxWindow* each : wxTopLevelWindows)
        if (each->GetName() == name && !each->IsBeingDeleted() && !wxAppConsole::GetInstance()->IsScheduledForDestruction(each))
        {
            found = each;
            break;
        }
    // The cast of a null pointer gives null, so a search without a result also ends in making a
    // new window.
    wxTopLevelWindow* window = dynamic_cast<wxTopLevelWindow*>(found);
    if (!window || !window->IsTopLevel())
    {
        window = GetShellDialogs()->CreateDialog(options ? IShellDialogs::DIALOG_OPTIONS
                                                 : about ? IShellDialogs::DIALOG_ABOUT
                                                 : debug ? IShellDialogs::DIALOG_DEBUG
                                                         : IShellDialogs::DIALOG_MANAGER);
        if (!window)
            return;
    }
    window->Show();
    window->Raise();
    // A newly made debug or manager window is shown and raised without being given the focus.
    // Options, about and any window that was already open get it.
    if (options || about || found)
        window->SetFocus();
}

void CControlWindow::ShowDebugLog()
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    // The file name is appended directly, so the path has to end with a separator.
    const wxString log = services->GetPath(PATH_LOG) + "vantorelle2.log";
    COpener::OpenFile(log);
}

// Changes the menu's first item and, for ids up to ID_STATUS_PERCENT_90, its sub-tasks too.
// HandleTaskStatus makes a changed copy of each task, and the copy is handed to the store to
// replace the item.
void CControlWindow::HandleStatusCommand(int id)
{
    CCalendarManager* store = Store();
    CalendarComponent* item = store && !m_MenuGUIDs.empty() ? store->GetComponent(m_MenuGUIDs[0]) : nullptr;
    if (!item)
        return;
    // Neighbouring ids are ten percent apart: 159 gives 10 and 167 gives 90, so renumbering the
    // ids breaks this. HandleTaskStatus replaces the value with 0 for needs-action and none, and
    // does not use it for completed or cancelled.
    const int percent = id * 10 - 1580;
    // The sub-tasks are gathered before anything is handed in: handing in
    // does not change the stored items, but the walk reads them. They are
    // named, not held: a read-only task's warning runs the event loop, in
    // which another program's change may reach the store.
    std::vector<CItemReference> subTasks;
    if (id <= ID_STATUS_PERCENT_90)
        subTasks = CItemReference::Of(store->GetSubTasks(item->m_Component, true));
    // Null means that the task may not be changed; its sub-tasks are still tried. The copy is not
    // freed here, as it goes to the store.
    if (icalcomponent* changed = HandleTaskStatus(item, id, percent))
        store->AddComponent(changed, item->m_Calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    // A sub-task's change goes to the calendars that hold the sub-task.
    size_t gone = 0;
    for (const CItemReference& reference : subTasks)
    {
        // Looked up in each round, because the warning for an earlier task may have let the store
        // change. Sub-tasks that are gone are counted and reported once, after the others are
        // done.
        CalendarComponent* subTask = reference.Find(store);
        if (!subTask)
        {
            gone++;
            continue;
        }
        if (icalcomponent* changed = HandleTaskStatus(subTask, id, percent))
            store->AddComponent(changed, subTask->m_Calendars,
                                CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    }
    // One flush serves the task and all its sub-tasks, and it comes before the redraw so that the
    // windows show the new status.
    FlushComponents();
    RedrawAll(false, false);
    if (gone)
        ReportRefused(_("Unable to change the task."), CItemReference::DescribeGone(gone));
}

void CControlWindow::ToggleListSetting(int id)
{
    CConfig* config = GetCoreConfig();
    CConfigSetting<bool>* setting = config ? ListSetting(*config, id) : nullptr;
    if (!setting)
        return;
    // Read once, before anything is written: the write of the general value below could otherwise
    // change what this window reads, and the toggle would be undone. With false shown now, both
    // writes store true.
    const bool value = !setting->Get(m_MenuSkin, m_MenuWindow);
    // Hiding completed and cancelled tasks changes every window that has no
    // value of its own as well.
    if (id == ID_HIDE_COMPLETED || id == ID_HIDE_CANCELED)
        setting->Set(wxString(), wxString(), value);
    setting->Set(m_MenuSkin, m_MenuWindow, value);
    config->Save(false);
    RedrawAll(false, false);
}

void CControlWindow::ChangeDisplayMonth(int id)
{
    IShellApplication* application = Application();
    if (!application)
        return;
    // The next and previous commands step from the month on display, or from today when none has
    // been set.
    wxDateTime month = application->GetDisplayMonth();
    if (!month.IsValid())
        month = CClock::Today();
    switch (id)
    {
    case ID_CURRENT_MONTH:
        month = CClock::Today();
        break;
    case ID_NEXT_MONTH:
        // wxDateSpan counts calendar months and keeps the day within the new one: 31 January plus
        // a month is the last day of February.
        month += wxDateSpan::Month();
        break;
    case ID_PREVIOUS_MONTH:
        month -= wxDateSpan::Month();
        break;
    case ID_NEXT_YEAR:
        month += wxDateSpan::Year();
        break;
    case ID_PREVIOUS_YEAR:
        month -= wxDateSpan::Year();
        break;
    // The ids must follow ID_JANUARY in calendar order. wxDateTime counts months from 0, so
    // ID_JANUARY + 2 is March.
    default:
        // A month of the current year, whatever year is shown.
        month = wxDateTime(1, static_cast<wxDateTime::Month>(id - ID_JANUARY), CClock::Today().GetYear());
        break;
    }
    application->SetDisplayMonth(month);
    application->RedrawAll(false, true);
}

// Toggles one calendar, or sets all of them to the same state. An enabled calendar is read at
// once; the disabled ones are gathered and their items cleared together after the loop.
void CControlWindow::EnableCalendars(int id)
{
    CCalendarManager* store = Store();
    CConfig* config = GetCoreConfig();
    if (!store || !config)
        return;
    // A copy, so that the calls in the loop cannot change the list while it is walked.
    const wxArrayString names = config->m_CalendarNames;
    wxArrayString disabled;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // A single calendar is chosen by its position in the settings: ID_CALENDAR_FIRST + 2 is
        // the third name, and the other names are skipped.
        if (id != ID_ENABLE_ALL_CALENDARS && id != ID_DISABLE_ALL_CALENDARS &&
            static_cast<int>(i) != id - ID_CALENDAR_FIRST)
            continue;
        CCalendarHandler* calendar = store->FindHandler(names[i]);
        if (!calendar)
            continue;
        // The two commands for all calendars do not look at the present state: with "enable all",
        // a calendar that is already enabled is announced, initialized and read again.
        const bool enable = id == ID_ENABLE_ALL_CALENDARS    ? true
                            : id == ID_DISABLE_ALL_CALENDARS ? false
                                                             : !calendar->m_Enabled;
        CStringMap fields;
        fields["state"] = enable ? "enabled" : "disabled";
        fields["calendar"] = names[i];
        // Scripts are told before the state is changed, so the new state travels in the fields.
        SendScriptEvent(c_ScriptEventCalendar, fields);
        calendar->SetEnabled(enable);
        config->EnableCalendar(names[i], enable);
        if (enable)
        {
            calendar->Initialize(nullptr);
            calendar->Read();
        }
        else
            disabled.Add(names[i]);
    }
    config->Save(true);
    // The list is empty when calendars were only enabled.
    ClearCalendars(disabled);
    // While the calendars are dropped in slices, what was handed in waits.
    StartFlush();
    RedrawAll(false, false);
}
