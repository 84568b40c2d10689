#include "ScriptState.h"

#include "Log.h"
#include "ScriptClock.h"

#include <lua.hpp>

#include <cstring>

const char* const CScriptState::c_PrecompiledRefused =
    "precompiled chunks are refused: scripts are loaded from their source text only";

namespace
{
// Lua's report of a chunk whose mode is not allowed.
bool IsBinaryRefusal(const char* message)
{
    return message && strstr(message, "attempt to load a binary chunk");
}

// Replaces the error message on top of the stack by the program's own
// report when it is Lua's refusal of a precompiled chunk.
void ClarifyRefusal(lua_State* state, const char* name)
{
    if (!IsBinaryRefusal(lua_tostring(state, -1)))
        return;
    lua_pop(state, 1);
    if (name)
        lua_pushfstring(state, "%s: %s", name, CScriptState::c_PrecompiledRefused);
    else
        lua_pushstring(state, CScriptState::c_PrecompiledRefused);
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode always "t"; the
// library's own load is the upvalue.
int TextLoad(lua_State* state)
{
    const int top = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushvalue(state, 1);
    if (top >= 2)
        lua_pushvalue(state, 2);
    else
        lua_pushnil(state);
    lua_pushliteral(state, "t");
    int arguments = 3;
    // An env given as nil is a value (the chunk gets no globals); only an
    // absent one is left out.
    if (top >= 4)
    {
        lua_pushvalue(state, 4);
        arguments = 4;
    }
    lua_call(state, arguments, LUA_MULTRET);
    const int results = lua_gettop(state) - top;
    if (results == 2 && lua_isnil(state, -2))
        ClarifyRefusal(state, lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : nullptr);
    return results;
}

// loadfile([filename [, mode [, env]]]) with the mode always "t".
int TextLoadFile(lua_State* state)
{
    const int top = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    if (top >= 1)
        lua_pushvalue(state, 1);
    else
        lua_pushnil(state);
    lua_pushliteral(state, "t");
    int arguments = 2;
    if (top >= 3)
    {
        lua_pushvalue(state, 3);
        arguments = 3;
    }
    lua_call(state, arguments, LUA_MULTRET);
    const int results = lua_gettop(state) - top;
    if (results == 2 && lua_isnil(state, -2))
        ClarifyRefusal(state, lua_type(state, 1) == LUA_TSTRING ? lua_tostring(state, 1) : nullptr);
    return results;
}

// dofile([filename]): a text chunk run in place; its errors go on up.
int TextDoFile(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    lua_settop(state, 1);
    if (luaL_loadfilex(state, name, "t") != LUA_OK)
    {
        ClarifyRefusal(state, name);
        return lua_error(state);
    }
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - 1;
}

// The Lua-file searcher of require, as the library's, but for text chunks
// only. The package table is the upvalue.
int SearchTextModule(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    lua_getfield(state, lua_upvalueindex(1), "searchpath");
    lua_pushvalue(state, 1);
    lua_getfield(state, lua_upvalueindex(1), "path");
    if (lua_type(state, -1) != LUA_TSTRING)
        return luaL_error(state, "'package.path' must be a string");
    lua_call(state, 2, 2);
    if (lua_isnil(state, -2))
        return 1; // searchpath's list of the files it tried
    lua_pop(state, 1);
    const char* file = lua_tostring(state, -1);
    if (luaL_loadfilex(state, file, "t") != LUA_OK)
    {
        ClarifyRefusal(state, nullptr);
        return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", name, file,
                          lua_tostring(state, -1));
    }
    lua_pushstring(state, file);
    return 2;
}

// Replaces the global function by a closure over the library's own.
void WrapGlobal(lua_State* state, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(state, name);
    lua_pushcclosure(state, wrapper, 1);
    lua_setglobal(state, name);
}

void InstallTextLoaders(lua_State* state)
{
    WrapGlobal(state, "load", TextLoad);
    WrapGlobal(state, "loadfile", TextLoadFile);
    lua_pushcfunction(state, TextDoFile);
    lua_setglobal(state, "dofile");

    lua_getglobal(state, "package");
    if (lua_istable(state, -1))
    {
        lua_getfield(state, -1, "searchers");
        if (lua_istable(state, -1))
        {
            lua_pushvalue(state, -2);
            lua_pushcclosure(state, SearchTextModule, 1);
            lua_rawseti(state, -2, 2);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}
} // namespace

lua_State* CScriptState::Create()
{
    lua_State* state = luaL_newstate();
    if (!state)
    {
        CLog::Error("Unable to create the script state.");
        return nullptr;
    }
    luaL_openlibs(state);
    InstallTextLoaders(state);
    InstallScriptClock(state);
    return state;
}

void CScriptState::LogGlobals(lua_State* state)
{
    CLog::Verbose("--------LUA GLOBALS--------");
    lua_pushglobaltable(state);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        // lua_tostring on a number key would change the key under lua_next.
        if (lua_type(state, -2) == LUA_TSTRING)
            CLog::Verbose(wxString::FromUTF8(lua_tostring(state, -2)));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    CLog::Verbose("\n------------------------");
}
