// Script functions for the calendar data: calendars, items as iCalendar
// text, task status and collapse state, and quick add. Changes are queued
// in the store's pending map like every other change and reach the
// calendars' files when the store is flushed (at the control window's next
// tick, or at once through Vantorelle_FlushComponents).
#include "LuaBindings.h"

#include "CalendarManager.h"
#include "CommandIds.h"
#include "Config.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "ItemReference.h"
#include "Log.h"
#include "PluginManager.h"
#include "LuaSupport.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"
#include "ShellApplication.h"
#include "SkinData.h"
#include "TaskManager.h"
#include "Util.h"
#include "WindowAlarm.h"

#include <lua.hpp>

#include <libical/ical.h>

#include <cmath>

namespace
{
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

CTaskManager* TaskStates()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetTaskManager() : nullptr;
}

// The stored item with the UID that has iCalendar data; null when none.
CalendarComponent* FindItem(const wxString& uid)
{
    CCalendarManager* store = Store();
    CalendarComponent* item = store && !uid.empty() ? store->GetComponent(uid) : nullptr;
    return item && item->m_Component ? item : nullptr;
}

// Merges the pending changes; false (with a warning naming the function)
// when a calendar refused to write one.
bool Flush(const wchar_t* function, bool& changed)
{
    CCalendarManager* store = Store();
    changed = false;
    if (!store)
        return true;
    bool written = true;
    changed = store->FlushComponents(written);
    if (!written)
        CLog::WarningArgs(L"%s(): A calendar refused to write the change.", function);
    return written;
}

// An event or task parsed from a script's text; null (with the warning)
// for anything else, which the store must never write to a calendar.
icalcomponent* ParseItem(const std::string& text, const wchar_t* function)
{
    icalcomponent* component = icalcomponent_new_from_string(text.c_str());
    const icalcomponent_kind kind = component ? icalcomponent_isa(component) : ICAL_NO_COMPONENT;
    if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
        return component;
    if (component)
        icalcomponent_free(component);
    CLog::WarningArgs(L"%s(): The text is no event or task.", function);
    return nullptr;
}

// Whether a change of the item may be written: a read-only item never is,
// and of its calendars (none: the item stays in the program only) one must
// take a write of its kind.
bool MayWrite(icalcomponent* component, const CHandlerArray& calendars)
{
    if (CUtil::IsReadOnly(component, nullptr, true))
        return false;
    if (calendars.empty())
        return true;
    const bool task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    for (const CCalendarHandler* calendar : calendars)
        if (CUtil::GetHandlerFlags(calendar, task) & CAPABILITY_WRITE)
            return true;
    return false;
}

struct TaskStatusWord
{
    const char* m_Word;
    int m_Command;
    icalproperty_status m_Status;
};

const TaskStatusWord c_TaskStatusWords[] = {
    {"NEEDSACTION", ID_STATUS_NEEDS_ACTION, ICAL_STATUS_NEEDSACTION},
    {"INPROCESS", ID_STATUS_IN_PROGRESS, ICAL_STATUS_INPROCESS},
    {"COMPLETED", ID_STATUS_COMPLETED, ICAL_STATUS_COMPLETED},
    {"CANCELLED", ID_STATUS_CANCELLED, ICAL_STATUS_CANCELLED},
};

// The UID of a task, or a warning that it is missing; false then.
bool CheckUid(lua_State* state, const wchar_t* warning, wxString& uid)
{
    uid = CLuaSupport::CheckText(state, 1);
    if (!uid.empty())
        return true;
    CLog::Warning(warning);
    return false;
}
} // namespace

int Lua_GetCalendars(lua_State* state)
{
    wxArrayString names;
    if (CCalendarManager* store = Store())
        for (CHandlerMap::iterator it = store->m_Handlers.begin(); it != store->m_Handlers.end(); ++it)
            names.Add(it->first);
    CLuaSupport::PushList(state, names);
    return 1;
}

int Lua_EnableCalendar(lua_State* state)
{
    const wxString name = CLuaSupport::CheckUtf8Text(state, 1);
    const bool enable = CLuaSupport::CheckInt(state, 2) != 0;
    CCalendarManager* store = Store();
    if (!store || !store->FindHandler(name))
    {
        CLog::WarningArgs(L"Lua_EnableCalendar(): The calendar \"%s\" was not found.", name.wc_str());
        return 0;
    }

    // The scripts hear of it before anything changes.
    IScriptHost* host = GetScriptHost();
    if (CScriptCallbacks* callbacks = host ? host->GetScriptCallbacks() : nullptr)
    {
        CStringMap parameters;
        parameters["state"] = enable ? "enabled" : "disabled";
        parameters["calendar"] = name;
        callbacks->HandleLuaEvent(1004, parameters);
    }
    // A handler may have changed the calendars meanwhile.
    CCalendarHandler* calendar = store->FindHandler(name);
    if (!calendar)
        return 0;
    calendar->SetEnabled(enable);
    ICoreServices* services = GetCoreServices();
    if (CConfig* config = GetCoreConfig())
        config->EnableCalendar(name, enable);
    if (enable)
    {
        // The items come back through the pending map as the worker reads.
        calendar->Initialize(nullptr);
        calendar->Read();
    }
    else
    {
        // The program's control window drops a large calendar in slices;
        // until the last one scripts see its items as before.
        CControlWindow* control =
            dynamic_cast<CControlWindow*>(services ? services->GetControlWindow() : nullptr);
        if (control)
            control->ClearCalendars(wxArrayString(1, &name));
        else
            store->Clear(name, false);
    }
    // What was handed in meanwhile waits for the end of the work.
    bool changed = false;
    if (!store->IsWorking())
        Flush(L"Lua_EnableCalendar", changed);
    return 0;
}

int Lua_IsCalendarEnabled(lua_State* state)
{
    const wxString name = CLuaSupport::CheckUtf8Text(state, 1);
    CCalendarManager* store = Store();
    CCalendarHandler* calendar = store ? store->FindHandler(name) : nullptr;
    if (!calendar)
    {
        CLog::WarningArgs(L"Lua_IsCalendarEnabled(): The calendar \"%s\" was not found.", name.wc_str());
        return 0;
    }
    lua_pushboolean(state, calendar->m_Enabled);
    return 1;
}

int Lua_ListAllComponents(lua_State* state)
{
    const wxString calendar = CLuaSupport::OptText(state, 1);
    const wxString dateText = CLuaSupport::OptText(state, 2);
    wxArrayString uids;
    CCalendarManager* store = Store();

    CComponentArray items;
    if (!dateText.empty())
    {
        wxDateTime date;
        CUtil::ParseDate(date, dateText);
        if (!date.IsValid())
        {
            CLog::WarningArgs(L"Lua_ListAllComponents(): Unable to parse the date parameter: %s", dateText.wc_str());
            CLuaSupport::PushList(state, uids);
            return 1;
        }
        if (store)
            store->GetComponent(items, date, CCalendarManager::QUERY_ALL_TASKS | CCalendarManager::QUERY_EVENTS,
                                nullptr);
    }
    else if (store)
    {
        // The stored items only: what is still pending is not listed.
        for (CComponentMap::iterator it = store->m_Components.begin(); it != store->m_Components.end(); ++it)
            items.push_back(it->second);
    }

    for (CalendarComponent* item : items)
    {
        if (!item || !item->m_Component)
            continue;
        bool inCalendar = calendar.empty();
        for (size_t i = 0; !inCalendar && i < item->m_Calendars.size(); ++i)
            inCalendar = item->m_Calendars[i] && item->m_Calendars[i]->m_Name.CmpNoCase(calendar) == 0;
        if (inCalendar)
            uids.Add(CUtil::GetGUID(item->m_Component));
    }
    CLuaSupport::PushList(state, uids);
    return 1;
}

int Lua_GetComponent(lua_State* state)
{
    const wxString uid = CLuaSupport::CheckText(state, 1);
    if (uid.empty())
    {
        CLog::Warning("Lua_GetComponent(): The uid parameter is missing.");
        return 0;
    }
    CalendarComponent* item = FindItem(uid);
    if (!item)
    {
        CLog::Warning("Lua_GetComponent(): The component cannot be found.");
        return 0;
    }
    char* text = icalcomponent_as_ical_string_r(item->m_Component);
    lua_pushstring(state, text ? text : "");
    if (text)
        icalmemory_free_buffer(text);
    return 1;
}

int Lua_CreateComponent(lua_State* state)
{
    const std::string text = CLuaSupport::CheckBytes(state, 1);
    const wxString calendarName = CLuaSupport::OptText(state, 2);
    CCalendarManager* store = Store();
    CHandlerArray calendars;
    if (!calendarName.empty())
    {
        CCalendarHandler* calendar = store ? store->FindHandler(calendarName) : nullptr;
        if (!calendar)
        {
            CLog::WarningArgs(L"Lua_CreateComponent(): Unable to find the calendar: %s", calendarName.wc_str());
            return 0;
        }
        calendars.push_back(calendar);
    }
    if (text.empty())
    {
        CLog::Warning("Lua_CreateComponent(): The uid parameter is missing.");
        return 0;
    }
    if (!store)
        return 0;
    icalcomponent* component = ParseItem(text, L"Lua_CreateComponent");
    if (!component)
        return 0;
    if (!MayWrite(component, calendars))
    {
        CLog::WarningArgs(L"Lua_CreateComponent(): The calendar \"%s\" does not take the item.", calendarName.wc_str());
        icalcomponent_free(component);
        return 0;
    }
    wxString uid = CUtil::GetGUID(component);
    if (uid.empty())
    {
        uid = CUtil::CreateGUID();
        icalcomponent_set_uid(component, uid.utf8_str());
    }
    store->AddComponent(component, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    CLuaSupport::PushText(state, uid);
    return 1;
}

int Lua_UpdateComponent(lua_State* state)
{
    const std::string text = CLuaSupport::CheckBytes(state, 1);
    if (text.empty())
    {
        CLog::Warning("Lua_UpdateComponent(): The component parameter is missing.");
        return 0;
    }
    CCalendarManager* store = Store();
    icalcomponent* component = store ? ParseItem(text, L"Lua_UpdateComponent") : nullptr;
    if (!component)
        return 0;
    CalendarComponent* stored = FindItem(CUtil::GetGUID(component));
    if (!stored)
    {
        CLog::Warning("Lua_UpdateComponent(): The component doesn't exist.");
        icalcomponent_free(component);
        return 0;
    }
    const CHandlerArray calendars = stored->m_Calendars;
    if (!MayWrite(stored->m_Component, calendars))
    {
        CLog::Warning("Lua_UpdateComponent(): The component is read-only.");
        icalcomponent_free(component);
        return 0;
    }
    store->AddComponent(component, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    return 0;
}

int Lua_DeleteComponent(lua_State* state)
{
    const wxString uid = CLuaSupport::CheckText(state, 1);
    const wxString calendarName = CLuaSupport::OptText(state, 2);
    CCalendarManager* store = Store();
    // An unknown calendar counts as none: the item goes from all of its own.
    CCalendarHandler* calendar =
        store && !calendarName.empty() ? store->FindHandler(calendarName) : nullptr;
    if (uid.empty())
    {
        CLog::Warning("Lua_DeleteComponent(): The uid parameter is missing.");
        return 0;
    }
    CalendarComponent* item = FindItem(uid);
    if (!item)
    {
        CLog::Warning("Lua_DeleteComponent(): The component doesn't exist.");
        return 0;
    }
    CHandlerArray targets;
    if (calendar)
        targets.push_back(calendar);
    else
        targets = item->m_Calendars;
    if (!MayWrite(item->m_Component, targets))
    {
        CLog::Warning("Lua_DeleteComponent(): The component is read-only.");
        return 0;
    }
    icalcomponent* clone = icalcomponent_new_clone(item->m_Component);
    // A task's sub-tasks (at any depth) go at once; the task itself with the
    // next flush. A task among its own sub-tasks (a RELATED-TO cycle) stays
    // for that flush.
    if (icalcomponent_isa(clone) == ICAL_VTODO_COMPONENT)
        for (const wxString& subTask : store->GetSubTaskGuids(uid, true))
            if (subTask != uid)
                store->DeleteComponent(subTask, nullptr, true, false);
    store->AddComponent(clone, targets, CCalendarManager::ADD_OVERWRITE | CCalendarManager::ADD_DELETE);
    return 0;
}

int Lua_FlushComponents(lua_State* state)
{
    bool changed = false;
    const bool written = Flush(L"Lua_FlushComponents", changed);
    lua_pushboolean(state, changed && written);
    return 1;
}

int Lua_SetTaskStatus(lua_State* state)
{
    const wxString uid = CLuaSupport::CheckText(state, 1);
    const wxString word = CLuaSupport::CheckText(state, 2);
    const int percent = static_cast<int>(luaL_optinteger(state, 3, 0));
    if (uid.empty() || word.empty())
    {
        CLog::Warning("Lua_SetTaskStatus(): Some parameter is missing.");
        return 0;
    }
    const TaskStatusWord* status = nullptr;
    for (const TaskStatusWord& candidate : c_TaskStatusWords)
        if (word.CmpNoCase(candidate.m_Word) == 0)
            status = &candidate;
    if (!status)
    {
        CLog::WarningArgs(L"Lua_SetTaskStatus(): Unknown status: %s", word.wc_str());
        return 0;
    }
    CalendarComponent* task = FindItem(uid);
    CCalendarManager* store = Store();
    if (!task || !store)
    {
        CLog::Warning("Lua_SetTaskStatus(): The task could not be found.");
        return 0;
    }

    // Every changed copy is made before the first is queued: queueing may
    // replace a pending record that one of these pointers names. The tasks
    // are named, not held: a read-only task's warning runs the event loop,
    // in which another program's change may reach the store.
    std::vector<std::pair<icalcomponent*, CHandlerArray>> changes;
    CalendarComponent* first = task;
    std::vector<CalendarComponent*> found;
    if (status->m_Command != ID_STATUS_IN_PROGRESS)
        for (CalendarComponent* subTask : store->GetSubTasks(task->m_Component, true))
            if (subTask != task)
                found.push_back(subTask);
    const std::vector<CItemReference> subTasks = CItemReference::Of(found);
    if (icalcomponent* changed = CControlWindow::HandleTaskStatus(first, status->m_Command, percent))
        changes.emplace_back(changed, first->m_Calendars);
    else
        CLog::Warning("Lua_SetTaskStatus(): The task cannot be changed.");
    for (const CItemReference& reference : subTasks)
    {
        // Each task's change goes to that task's own calendars.
        CalendarComponent* item = reference.Find(store);
        if (!item)
        {
            CLog::WarningArgs(L"Lua_SetTaskStatus(): The sub-task %s was changed or removed by another program "
                              L"and was left out.",
                              static_cast<const wchar_t*>(reference.GetUid().wc_str()));
            continue;
        }
        if (icalcomponent* changed = CControlWindow::HandleTaskStatus(item, status->m_Command, percent))
            changes.emplace_back(changed, item->m_Calendars);
    }
    for (auto& change : changes)
        store->AddComponent(change.first, change.second,
                            CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool changed = false;
    Flush(L"Lua_SetTaskStatus", changed);
    return 0;
}

int Lua_GetTaskStatus(lua_State* state)
{
    wxString uid;
    if (!CheckUid(state, L"Lua_GetTaskStatus(): Some parameter is missing.", uid))
        return 0;
    CalendarComponent* task = FindItem(uid);
    if (!task)
    {
        CLog::Warning("Lua_GetTaskStatus(): The task could not be found.");
        return 0;
    }
    const icalproperty_status status = CCalendarManager::GetComponentStatus(task);
    const char* word = "NEEDSACTION";
    for (const TaskStatusWord& candidate : c_TaskStatusWords)
        if (candidate.m_Status == status)
            word = candidate.m_Word;
    int percent = 0;
    if (status == ICAL_STATUS_INPROCESS)
        CUtil::GetProperty(task->m_Component, ICAL_PERCENTCOMPLETE_PROPERTY, percent);
    lua_pushstring(state, word);
    lua_pushinteger(state, percent);
    return 2;
}

int Lua_CollapseTask(lua_State* state)
{
    wxString uid;
    if (!CheckUid(state, L"Lua_CollapseTask(): Some parameter is missing.", uid))
        return 0;
    if (CTaskManager* states = TaskStates())
        states->CollapseSubtasks(uid);
    return 0;
}

int Lua_ExpandTask(lua_State* state)
{
    wxString uid;
    if (!CheckUid(state, L"Lua_ExpandTask(): Some parameter is missing.", uid))
        return 0;
    if (CTaskManager* states = TaskStates())
        states->ExpandSubtasks(uid);
    return 0;
}

int Lua_IsTaskCollapsed(lua_State* state)
{
    wxString uid;
    if (!CheckUid(state, L"Lua_IsTaskCollapsed(): Some parameter is missing.", uid))
        return 0;
    CCalendarManager* store = Store();
    CTaskManager* states = TaskStates();
    // nil for a task without sub-tasks.
    if (!store || !states || !store->HasSubTasks(uid))
        return 0;
    lua_pushboolean(state, states->AreSubtasksCollapsed(uid));
    return 1;
}

int Lua_QuickAdd(lua_State* state)
{
    const wxString text = CLuaSupport::CheckText(state, 1);
    const wxString window = CLuaSupport::CheckText(state, 2);
    if (text.empty())
    {
        CLog::Warning("Lua_QuickAdd(): Some parameter is missing");
        return 0;
    }
    ICoreServices* services = GetCoreServices();
    PostCustomEvent(services ? services->GetControlWindow() : nullptr, CUSTOM_EVENT_QUICK_ADD,
                    window.empty() ? text : text + "|-|" + window);
    return 0;
}

// The alarm functions act on the loaded skin set's alarm window; without
// one the list is empty and dismissing and snoozing do nothing.
namespace
{
// A hundred years of 365.25 days.
const long long c_MaxSnoozeSeconds = 3155760000LL;

CWindowAlarm* AlarmWindow()
{
    IShellApplication* application = GetShellApplication();
    SkinData* skins = application ? application->GetSkinData() : nullptr;
    return skins ? skins->m_Alarm : nullptr;
}
} // namespace

int Lua_GetAlarmItems(lua_State* state)
{
    CWindowAlarm* window = AlarmWindow();
    CLuaSupport::PushList(state, window ? window->GetVisibleAlarmGUIDs() : wxArrayString());
    return 1;
}

int Lua_DismissAlarm(lua_State* state)
{
    // An empty UID dismisses every shown alarm.
    const wxString uid = CLuaSupport::CheckText(state, 1);
    if (CWindowAlarm* window = AlarmWindow())
        window->Dismiss(uid, true);
    return 0;
}

int Lua_SnoozeAlarm(lua_State* state)
{
    const wxString uid = CLuaSupport::CheckText(state, 1);
    const lua_Number given = luaL_checknumber(state, 2);
    // Only a real boolean true counts as relative.
    const bool relative = lua_isboolean(state, 3) && lua_toboolean(state, 3);
    if (uid.empty())
    {
        CLog::Warning("Lua_SnoozeAlarm(): The GUID parameter is missing.");
        return 0;
    }
    if (std::isnan(given))
    {
        CLog::Warning("Lua_SnoozeAlarm(): The time is not a number.");
        return 0;
    }
    CWindowAlarm* window = AlarmWindow();
    if (!window)
        return 0;
    // The fraction is cut first; less than a second means the default, more
    // than a hundred years is a hundred years.
    long long seconds = 0;
    if (given >= static_cast<lua_Number>(c_MaxSnoozeSeconds))
    {
        CLog::WarningArgs(L"Lua_SnoozeAlarm(): The time is longer than %lli seconds; that is used instead.",
                          c_MaxSnoozeSeconds);
        seconds = c_MaxSnoozeSeconds;
    }
    else if (given >= 1)
        seconds = static_cast<long long>(given);
    if (seconds < 1)
    {
        CConfig* config = GetCoreConfig();
        seconds = config ? config->m_AlarmDefaultSnoozeTime.m_Value : 0;
    }
    window->Snooze(uid, wxTimeSpan::Milliseconds(wxLongLong(seconds) * 1000), relative);
    return 0;
}
