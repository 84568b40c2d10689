#pragma once

struct lua_State;

// The program's script functions: 64 globals named "Vantorelle_" and the
// function's name, each backed by the native function "Lua_" and the same
// name. They reach the program through the script host (ScriptHost.h).
//
// Conventions shared by all of them: texts cross as UTF-8; a wrong argument
// type is a Lua error that aborts the calling chunk or callback; a missing
// (empty) argument, or a window, item, skin, calendar or item that cannot
// be found, is a warning that starts with the native function's name and
// "(): ", and the function then returns nothing.

// Registers the 64 globals in the state. Called once per settings refresh,
// after the new state was made and before any script runs.
void RegisterLuaFunctions(lua_State* state);

// Windows, items and elements (LuaWindows.cpp).
int Lua_GetDisplayDate(lua_State* state);
int Lua_SetDisplayDate(lua_State* state);
int Lua_Redraw(lua_State* state);
int Lua_GetWindows(lua_State* state);
int Lua_HideWindow(lua_State* state);
int Lua_ShowWindow(lua_State* state);
int Lua_IsWindowVisible(lua_State* state);
int Lua_GetAllItems(lua_State* state);
int Lua_GetItemValue(lua_State* state);
int Lua_SetItemValue(lua_State* state);
int Lua_GetElementValue(lua_State* state);
int Lua_SetElementValue(lua_State* state);
int Lua_GetWindowSize(lua_State* state);
int Lua_SetWindowSize(lua_State* state);
int Lua_GetWindowPosition(lua_State* state);
int Lua_SetWindowPosition(lua_State* state);
int Lua_ChangeScheduleDate(lua_State* state);
int Lua_ResetScheduleDate(lua_State* state);

// Settings, variables, skins and text (LuaSettings.cpp).
int Lua_GetOption(lua_State* state);
int Lua_SetOption(lua_State* state);
int Lua_GetVariable(lua_State* state);
int Lua_SetVariable(lua_State* state);
int Lua_ConvertString(lua_State* state);
int Lua_GetString(lua_State* state);
int Lua_CopyToClipboard(lua_State* state);
int Lua_Md5(lua_State* state);
int Lua_ReadFile(lua_State* state);
int Lua_GetSkinInfo(lua_State* state);
int Lua_GetLocale(lua_State* state);

// Calendar data, tasks and alarms (LuaCalendar.cpp).
int Lua_GetAlarmItems(lua_State* state);
int Lua_DismissAlarm(lua_State* state);
int Lua_SnoozeAlarm(lua_State* state);
int Lua_EnableCalendar(lua_State* state);
int Lua_IsCalendarEnabled(lua_State* state);
int Lua_GetCalendars(lua_State* state);
int Lua_QuickAdd(lua_State* state);
int Lua_ListAllComponents(lua_State* state);
int Lua_GetComponent(lua_State* state);
int Lua_DeleteComponent(lua_State* state);
int Lua_CreateComponent(lua_State* state);
int Lua_UpdateComponent(lua_State* state);
int Lua_FlushComponents(lua_State* state);
int Lua_SetTaskStatus(lua_State* state);
int Lua_GetTaskStatus(lua_State* state);
int Lua_CollapseTask(lua_State* state);
int Lua_ExpandTask(lua_State* state);
int Lua_IsTaskCollapsed(lua_State* state);

// The application, dialogs, sound and backups (LuaApplication.cpp).
int Lua_Log(lua_State* state);
int Lua_Message(lua_State* state);
int Lua_Refresh(lua_State* state);
int Lua_Execute(lua_State* state);
int Lua_Version(lua_State* state);
int Lua_OpenDialog(lua_State* state);
int Lua_QuitApplication(lua_State* state);
int Lua_PlaySound(lua_State* state);
int Lua_StopSound(lua_State* state);
int Lua_Backup(lua_State* state);
int Lua_Restore(lua_State* state);

// Script timers, event handlers and downloads (LuaTimers.cpp).
int Lua_CreateTimer(lua_State* state);
int Lua_Download(lua_State* state);
int Lua_DownloadElement(lua_State* state);
int Lua_SetEventHandler(lua_State* state);

// Script menus (LuaMenus.cpp).
int Lua_ShowMenu(lua_State* state);
int Lua_RegisterMenuItems(lua_State* state);
