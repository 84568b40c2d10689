#include "ScriptClock.h"

#include "Clock.h"
#include "Log.h"

#include <lua.hpp>

#include <cstring>

namespace
{
int Now(lua_State* state)
{
    lua_pushinteger(state, static_cast<lua_Integer>(CClock::Now().GetTicks()));
    return 1;
}

// Written in Lua so that the library's own functions keep reporting bad
// arguments under their own names (a call from C would name them "?"); the
// results are returned from locals, as a tail call would lose the names as
// well.
const char* const c_Wrappers = R"(
local now, date, time = ...
os.date = function(format, when)
    if when == nil then
        when = now()
    end
    if format == nil then
        format = "%c"
    end
    local result = date(format, when)
    return result
end
os.time = function(fields)
    if fields == nil then
        return now()
    end
    local result = time(fields)
    return result
end
)";
} // namespace

void InstallScriptClock(lua_State* state)
{
    int status = luaL_loadbufferx(state, c_Wrappers, strlen(c_Wrappers), "=clock", "t");
    if (status == LUA_OK)
    {
        lua_pushcfunction(state, Now);
        lua_getglobal(state, "os");
        lua_getfield(state, -1, "date");
        lua_getfield(state, -2, "time");
        lua_remove(state, -3);
        status = lua_pcall(state, 3, 0, 0);
    }
    if (status != LUA_OK)
    {
        CLog::Error("Unable to put the script clock in place: " + wxString::FromUTF8(lua_tostring(state, -1)));
        lua_pop(state, 1);
    }
}
