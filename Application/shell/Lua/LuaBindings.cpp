/*
 * Makes the native script functions callable from Lua: a constant table pairs each global name
 * with its C function, and one loop puts the pairs into a state. A script's call then goes
 * straight from Lua to the native function, without passing through this code again.
 */
#include "LuaBindings.h"

#include <lua.hpp>

namespace
{
// A plain aggregate, so each row of the table is filled in by position: name first, function
// second. A new script function needs its declaration in LuaBindings.h and a row in the table;
// without the row, scripts find nil under its name.
struct Binding
{
    // Scripts look the function up by exactly this spelling, case included, so a changed name
    // breaks the scripts that use it.
    const char* m_Name;
    // Finds its arguments on the Lua stack from index 1 and returns how many results it pushed:
    // Lua_Version pushes four numbers and returns 4, Lua_Log returns 0.
    lua_CFunction m_Function;
};

// In the order the scripting interface lists them.
const Binding c_Bindings[] = {
    {"Vantorelle_Log", Lua_Log},
    {"Vantorelle_Message", Lua_Message},
    {"Vantorelle_GetDisplayDate", Lua_GetDisplayDate},
    {"Vantorelle_SetDisplayDate", Lua_SetDisplayDate},
    {"Vantorelle_Redraw", Lua_Redraw},
    {"Vantorelle_Refresh", Lua_Refresh},
    {"Vantorelle_Execute", Lua_Execute},
    {"Vantorelle_Version", Lua_Version},
    {"Vantorelle_GetAlarmItems", Lua_GetAlarmItems},
    {"Vantorelle_DismissAlarm", Lua_DismissAlarm},
    {"Vantorelle_SnoozeAlarm", Lua_SnoozeAlarm},
    {"Vantorelle_GetWindows", Lua_GetWindows},
    {"Vantorelle_HideWindow", Lua_HideWindow},
    {"Vantorelle_ShowWindow", Lua_ShowWindow},
    {"Vantorelle_IsWindowVisible", Lua_IsWindowVisible},
    {"Vantorelle_OpenDialog", Lua_OpenDialog},
    {"Vantorelle_QuitApplication", Lua_QuitApplication},
    {"Vantorelle_EnableCalendar", Lua_EnableCalendar},
    {"Vantorelle_IsCalendarEnabled", Lua_IsCalendarEnabled},
    {"Vantorelle_GetCalendars", Lua_GetCalendars},
    {"Vantorelle_GetAllItems", Lua_GetAllItems},
    {"Vantorelle_GetItemValue", Lua_GetItemValue},
    {"Vantorelle_SetItemValue", Lua_SetItemValue},
    {"Vantorelle_GetElementValue", Lua_GetElementValue},
    {"Vantorelle_SetElementValue", Lua_SetElementValue},
    {"Vantorelle_QuickAdd", Lua_QuickAdd},
    {"Vantorelle_GetOption", Lua_GetOption},
    {"Vantorelle_SetOption", Lua_SetOption},
    {"Vantorelle_GetVariable", Lua_GetVariable},
    {"Vantorelle_SetVariable", Lua_SetVariable},
    {"Vantorelle_CreateTimer", Lua_CreateTimer},
    {"Vantorelle_Download", Lua_Download},
    {"Vantorelle_DownloadElement", Lua_DownloadElement},
    {"Vantorelle_SetEventHandler", Lua_SetEventHandler},
    {"Vantorelle_ConvertString", Lua_ConvertString},
    {"Vantorelle_GetString", Lua_GetString},
    {"Vantorelle_ShowMenu", Lua_ShowMenu},
    {"Vantorelle_RegisterMenuItems", Lua_RegisterMenuItems},
    {"Vantorelle_PlaySound", Lua_PlaySound},
    {"Vantorelle_StopSound", Lua_StopSound},
    {"Vantorelle_GetWindowSize", Lua_GetWindowSize},
    {"Vantorelle_SetWindowSize", Lua_SetWindowSize},
    {"Vantorelle_GetWindowPosition", Lua_GetWindowPosition},
    {"Vantorelle_SetWindowPosition", Lua_SetWindowPosition},
    {"Vantorelle_ListAllComponents", Lua_ListAllComponents},
    {"Vantorelle_GetComponent", Lua_GetComponent},
    {"Vantorelle_DeleteComponent", Lua_DeleteComponent},
    {"Vantorelle_CreateComponent", Lua_CreateComponent},
    {"Vantorelle_UpdateComponent", Lua_UpdateComponent},
    {"Vantorelle_FlushComponents", Lua_FlushComponents},
    {"Vantorelle_SetTaskStatus", Lua_SetTaskStatus},
    {"Vantorelle_GetTaskStatus", Lua_GetTaskStatus},
    {"Vantorelle_CollapseTask", Lua_CollapseTask},
    {"Vantorelle_ExpandTask", Lua_ExpandTask},
    {"Vantorelle_IsTaskCollapsed", Lua_IsTaskCollapsed},
    {"Vantorelle_CopyToClipboard", Lua_CopyToClipboard},
    {"Vantorelle_ChangeScheduleDate", Lua_ChangeScheduleDate},
    {"Vantorelle_ResetScheduleDate", Lua_ResetScheduleDate},
    {"Vantorelle_Md5", Lua_Md5},
    {"Vantorelle_ReadFile", Lua_ReadFile},
    {"Vantorelle_Backup", Lua_Backup},
    {"Vantorelle_Restore", Lua_Restore},
    {"Vantorelle_GetSkinInfo", Lua_GetSkinInfo},
    {"Vantorelle_GetLocale", Lua_GetLocale},
};

} // namespace

// The globals live in the given state alone, so a new state knows none of them until this has run
// for it.
void RegisterLuaFunctions(lua_State* state)
{
    // lua_register pushes the function and stores it as a global, which leaves the stack as it
    // was. It replaces a global that already has the name, so of two rows with the same name the
    // later would win.
    for (const Binding& binding : c_Bindings)
        lua_register(state, binding.m_Name, binding.m_Function);
}
