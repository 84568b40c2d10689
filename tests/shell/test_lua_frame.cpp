// The scripting frame: a new state per refresh with exactly the program's
// functions, the common scripts in order, and program events with their
// parameters.
#include "LuaTestHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Checks how a Lua state gets its functions, is replaced by a refresh and receives program events.
// The first test uses a bare state and compares its globals before and after RegisterLuaFunctions
// with this list, so a function added or removed there needs a change here and in the expected
// count. The other tests go through LuaHarness, where Refresh runs the common scripts and
// HandleLuaEvent calls the handlers. What a handler did is read from Lua globals, or from the log
// when its state is already gone.
const char* const c_ProgramFunctions[] = {
    "Vantorelle_Log", "Vantorelle_Message", "Vantorelle_GetDisplayDate", "Vantorelle_SetDisplayDate",
    "Vantorelle_Redraw", "Vantorelle_Refresh", "Vantorelle_Execute", "Vantorelle_Version",
    "Vantorelle_GetAlarmItems", "Vantorelle_DismissAlarm", "Vantorelle_SnoozeAlarm", "Vantorelle_GetWindows",
    "Vantorelle_HideWindow", "Vantorelle_ShowWindow", "Vantorelle_IsWindowVisible", "Vantorelle_OpenDialog",
    "Vantorelle_QuitApplication", "Vantorelle_EnableCalendar", "Vantorelle_IsCalendarEnabled",
    "Vantorelle_GetCalendars", "Vantorelle_GetAllItems", "Vantorelle_GetItemValue", "Vantorelle_SetItemValue",
    "Vantorelle_GetElementValue", "Vantorelle_SetElementValue", "Vantorelle_QuickAdd", "Vantorelle_GetOption",
    "Vantorelle_SetOption", "Vantorelle_GetVariable", "Vantorelle_SetVariable", "Vantorelle_CreateTimer",
    "Vantorelle_Download", "Vantorelle_DownloadElement", "Vantorelle_SetEventHandler",
    "Vantorelle_ConvertString", "Vantorelle_GetString", "Vantorelle_ShowMenu", "Vantorelle_RegisterMenuItems",
    "Vantorelle_PlaySound", "Vantorelle_StopSound", "Vantorelle_GetWindowSize", "Vantorelle_SetWindowSize",
    "Vantorelle_GetWindowPosition", "Vantorelle_SetWindowPosition", "Vantorelle_ListAllComponents",
    "Vantorelle_GetComponent", "Vantorelle_DeleteComponent", "Vantorelle_CreateComponent",
    "Vantorelle_UpdateComponent", "Vantorelle_FlushComponents", "Vantorelle_SetTaskStatus",
    "Vantorelle_GetTaskStatus", "Vantorelle_CollapseTask", "Vantorelle_ExpandTask", "Vantorelle_IsTaskCollapsed",
    "Vantorelle_CopyToClipboard", "Vantorelle_ChangeScheduleDate", "Vantorelle_ResetScheduleDate",
    "Vantorelle_Md5", "Vantorelle_ReadFile", "Vantorelle_Backup", "Vantorelle_Restore", "Vantorelle_GetSkinInfo",
    "Vantorelle_GetLocale",
};

// Collects the string keys of the globals table and leaves the stack as it found it.
std::set<std::string> GlobalNames(lua_State* state)
{
    std::set<std::string> names;
    lua_pushglobaltable(state);
    // A nil key asks lua_next for the first entry.
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and confuse the next lua_next.
        if (lua_type(state, -2) == LUA_TSTRING)
            names.insert(lua_tostring(state, -2));
        // Drops the value only; the key must stay on the stack for lua_next to go on from.
        lua_pop(state, 1);
    }
    // The last lua_next popped the key and pushed nothing, so just the table remains.
    lua_pop(state, 1);
    return names;
}

bool WriteScripts(const wxString& folder, const SkinFiles& files)
{
    return WriteSkinFolder(folder, files);
}
} // namespace

TEST(LuaFrame, RegistrationAddsExactlyTheSixtyFourProgramFunctions)
{
    lua_State* state = CScriptState::Create();
    ASSERT_NE(state, nullptr);
    // The standard library's names are taken first, so that print, string and the like can be
    // subtracted below.
    const std::set<std::string> before = GlobalNames(state);
    RegisterLuaFunctions(state);
    const std::set<std::string> after = GlobalNames(state);

    std::set<std::string> added;
    for (const std::string& name : after)
        if (!before.count(name))
            added.insert(name);
    const std::set<std::string> expected(std::begin(c_ProgramFunctions), std::end(c_ProgramFunctions));
    // The set merges equal names, so one listed twice would give 63 and stop the test here.
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(added, expected);
    for (const std::string& name : expected)
    {
        // A name alone is not enough: its value must be a C function, not a table or a function
        // written in Lua.
        lua_getglobal(state, name.c_str());
        EXPECT_TRUE(lua_iscfunction(state, -1)) << name;
        lua_pop(state, 1);
    }
    lua_close(state);
}

TEST(LuaFrame, EachRefreshMakesANewStateAndRunsTheCommonScriptsInOrder)
{
    LuaHarness lua;
    const wxString program = lua.m_Core.GetPath(PATH_SCRIPTS_PROGRAM);
    const wxString settings = lua.m_Core.GetPath(PATH_SCRIPTS_SETTINGS);
    // The handler reads the global order when it is called, not when it is registered. Its log
    // line therefore shows what the old state held at the moment it was left.
    ASSERT_TRUE(WriteScripts(program, {{"a.lua", "order = (order or '') .. 'program'\n"
                                                 "Vantorelle_SetEventHandler(function() "
                                                 "Vantorelle_Log('old state leaves: ' .. order) end, 1002, '')"}}));
    // This script has no fallback for a missing order, so it would fail on a nil if it ran before
    // a.lua.
    ASSERT_TRUE(WriteScripts(settings, {{"b.lua", "order = order .. ',settings'"}}));

    CapturedLog log;
    lua.Refresh();
    EXPECT_EQ(lua.Eval("order"), "program,settings");
    // A plain global marks this state; it must be gone after the next refresh.
    ASSERT_TRUE(lua.Run("leftover = 1"));
    EXPECT_FALSE(log.Contains("old state leaves"));

    lua.Refresh();
    EXPECT_TRUE(log.Contains("old state leaves: program,settings")) << "1002 reaches the old state";
    EXPECT_EQ(lua.Eval("leftover"), "nil") << "nothing of the previous state survives";
    EXPECT_EQ(lua.Eval("order"), "program,settings");
    // The new state's handler for 1002 is the only one: the old one was
    // cleared with its state.
    log.Reset();
    // Emptying the log first means that only this third refresh is counted. A handler surviving
    // from an earlier state would add a second line.
    lua.Refresh();
    const wxString all = log.All();
    size_t leaving = 0;
    for (size_t at = all.find("old state leaves"); at != wxString::npos; at = all.find("old state leaves", at + 1))
        ++leaving;
    EXPECT_EQ(leaving, 1u) << all;
}

TEST(LuaFrame, ProgramEventsReachTheirHandlersInOrderWithTheirParameters)
{
    LuaHarness lua;
    lua.Refresh();
    // record() makes a handler that adds one line to calls, such as
    // "first(one):calendar=Work,state=disabled". The keys are sorted because pairs() has no fixed
    // order. A missing parameter table is written as nil, which sets it apart from an empty one.
    ASSERT_TRUE(lua.Run(R"(
        calls = {}
        local function record(name)
          return function(params, context)
            local keys = {}
            if params then for k, v in pairs(params) do keys[#keys + 1] = k .. '=' .. v end end
            table.sort(keys)
            calls[#calls + 1] = name .. '(' .. context .. '):' .. (params and table.concat(keys, ',') or 'nil')
          end
        end
        Vantorelle_SetEventHandler(record('first'), 1004, '', 'one')
        Vantorelle_SetEventHandler(function() error('handler broke') end, 1004, '')
        Vantorelle_SetEventHandler(function()
          -- registered during the dispatch: called in the same one
          if not added then added = true; Vantorelle_SetEventHandler(record('late'), 1004, '', 'three') end
        end, 1004, '')
        Vantorelle_SetEventHandler(record('second'), 1004, '', 'two')
        Vantorelle_SetEventHandler(record('never'), 1005, '', 'x')
        Vantorelle_SetEventHandler(record('status'), 1001, '', '')
        Vantorelle_SetEventHandler(record('resume'), 1000, '', '')
    )"));

    CapturedLog log;
    CStringMap enable;
    enable["state"] = "disabled";
    enable["calendar"] = "Work";
    // Five handlers end up on 1004. The second raises an error, the third registers 'late', and
    // 'second' still runs after both. 'late' joins at the end, so it is called last in this same
    // dispatch.
    lua.m_Callbacks.HandleLuaEvent(1004, enable);
    // The error is logged under the chunk name "test" and does not end the dispatch.
    EXPECT_TRUE(log.Contains("ERROR: Script event callback failed: test:")) << log.All();
    EXPECT_TRUE(log.Contains("handler broke"));

    CStringMap status;
    status["calendar"] = "Work";
    lua.m_Callbacks.HandleLuaEvent(1001, status);
    // An empty map reaches the handler as nil, not as an empty table, hence "resume():nil" below.
    lua.m_Callbacks.HandleLuaEvent(1000, CStringMap());
    // The handler for 1005 must not appear, since that event was never sent.
    EXPECT_EQ(lua.Eval("table.concat(calls, ' | ')"),
              "first(one):calendar=Work,state=disabled | second(two):calendar=Work,state=disabled | "
              "late(three):calendar=Work,state=disabled | status():calendar=Work | resume():nil");
}
