#include "ScriptState.h"

#include "Log.h"
#include "LuaSupport.h"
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

// The loaders keep no function of the library as an upvalue: a script could
// take it out with debug.getupvalue and load precompiled chunks with it.

// The chunk a loader left on the stack, with env (when given) as its first
// upvalue; or nil and the message.
int LoadResult(lua_State* state, int status, int env, const char* name)
{
    if (status != LUA_OK)
    {
        ClarifyRefusal(state, name);
        luaL_pushfail(state);
        lua_insert(state, -2);
        return 2;
    }
    if (env != 0)
    {
        lua_pushvalue(state, env);
        if (!lua_setupvalue(state, -2, 1))
            lua_pop(state, 1);
    }
    return 1;
}

// The pieces of a chunk that load reads from a function, each a string;
// nil or an empty string ends it. The pieces are kept in a reserved slot
// while the parser uses them.
const int c_ReservedSlot = 5;

const char* ReadPiece(lua_State* state, void*, size_t* size)
{
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1))
        luaL_error(state, "reader function must return a string");
    lua_replace(state, c_ReservedSlot);
    return lua_tolstring(state, c_ReservedSlot, size);
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode always "t".
int TextLoad(lua_State* state)
{
    size_t length = 0;
    const char* text = lua_tolstring(state, 1, &length);
    // An env given as nil is a value (the chunk gets no globals); only an
    // absent one is left out.
    const int env = !lua_isnone(state, 4) ? 4 : 0;
    if (text)
    {
        const char* name = luaL_optstring(state, 2, text);
        const int status = luaL_loadbufferx(state, text, length, name, "t");
        return LoadResult(state, status, env, lua_type(state, 2) == LUA_TSTRING ? name : nullptr);
    }
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_settop(state, c_ReservedSlot);
    const int status = lua_load(state, ReadPiece, nullptr, name, "t");
    return LoadResult(state, status, env, lua_type(state, 2) == LUA_TSTRING ? name : nullptr);
}

// loadfile([filename [, mode [, env]]]) with the mode always "t".
int TextLoadFile(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    const int env = !lua_isnone(state, 3) ? 3 : 0;
    const int status = luaL_loadfilex(state, name, "t");
    return LoadResult(state, status, env, name);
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

void InstallTextLoaders(lua_State* state)
{
    lua_pushcfunction(state, TextLoad);
    lua_setglobal(state, "load");
    lua_pushcfunction(state, TextLoadFile);
    lua_setglobal(state, "loadfile");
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
// The time budget of every call into the state (CLuaSupport), kept when a
// script sets hooks of its own.
void InstallBudgetHooks(lua_State* state)
{
    CLuaSupport::WatchBudget(state);
    lua_pushcfunction(state, CLuaSupport::XPCall);
    lua_setglobal(state, "xpcall");
    lua_getglobal(state, "debug");
    if (lua_istable(state, -1))
    {
        lua_pushcfunction(state, CLuaSupport::SetHook);
        lua_setfield(state, -2, "sethook");
        lua_pushcfunction(state, CLuaSupport::GetHook);
        lua_setfield(state, -2, "gethook");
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
    InstallBudgetHooks(state);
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
