#include "LuaSupport.h"

#include "Log.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

namespace
{
// True when the message already begins with "name:line:", the way Lua marks
// where an error happened.
bool HasLocation(const char* message)
{
    const char* colon = strchr(message, ':');
    if (!colon || colon == message || memchr(message, '\n', colon - message))
        return false;
    const char* digit = colon + 1;
    if (!isdigit(static_cast<unsigned char>(*digit)))
        return false;
    while (isdigit(static_cast<unsigned char>(*digit)))
        ++digit;
    return *digit == ':';
}

// Message handler of every protected call: an error raised by a program
// function (a bad argument, for instance) carries no position, since the
// program function has none; it gets the position of the innermost script
// line on the stack, so that the log names the script and the line.
int AddLocation(lua_State* state)
{
    const char* message = lua_tostring(state, 1);
    if (!message)
    {
        if (luaL_callmeta(state, 1, "__tostring") && lua_type(state, -1) == LUA_TSTRING)
            message = lua_tostring(state, -1);
        else
            message = lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
    }
    if (HasLocation(message))
        return 1;
    lua_Debug info;
    for (int level = 1; lua_getstack(state, level, &info); ++level)
    {
        lua_getinfo(state, "Sl", &info);
        if (info.currentline > 0)
        {
            lua_pushfstring(state, "%s:%d: %s", info.short_src, info.currentline, message);
            return 1;
        }
    }
    return 1;
}

wxString ErrorText(lua_State* state)
{
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return text ? wxString::FromUTF8(text, length) : wxString();
}

bool ProtectedCall(lua_State* state, int arguments, int results)
{
    const int handler = lua_gettop(state) - arguments;
    lua_pushcfunction(state, AddLocation);
    lua_insert(state, handler);
    const int status = lua_pcall(state, arguments, results, handler);
    lua_remove(state, handler);
    return status == LUA_OK;
}
} // namespace

wxString CLuaSupport::CheckText(lua_State* state, int index)
{
    return CUtil::ConvertString(luaL_checkstring(state, index));
}

wxString CLuaSupport::CheckUtf8Text(lua_State* state, int index)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, index, &length);
    return wxString::FromUTF8(text, strnlen(text, length));
}

wxString CLuaSupport::OptText(lua_State* state, int index)
{
    const char* text = luaL_optstring(state, index, nullptr);
    return text ? CUtil::ConvertString(text) : wxString();
}

std::string CLuaSupport::CheckBytes(lua_State* state, int index)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, index, &length);
    return std::string(text, length);
}

int CLuaSupport::CheckInt(lua_State* state, int index)
{
    return static_cast<int>(luaL_checkinteger(state, index));
}

int CLuaSupport::CheckTruncated(lua_State* state, int index)
{
    return static_cast<int>(luaL_checknumber(state, index));
}

void CLuaSupport::CheckFunction(lua_State* state, int index)
{
    luaL_checktype(state, index, LUA_TFUNCTION);
}

void CLuaSupport::CheckTable(lua_State* state, int index)
{
    luaL_checktype(state, index, LUA_TTABLE);
}

void CLuaSupport::PushText(lua_State* state, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    lua_pushlstring(state, utf8.data(), utf8.length());
}

void CLuaSupport::PushList(lua_State* state, const wxArrayString& list)
{
    lua_createtable(state, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i)
    {
        PushText(state, list[i]);
        lua_rawseti(state, -2, static_cast<lua_Integer>(i + 1));
    }
}

void CLuaSupport::PushStringMap(lua_State* state, const CStringMap& values)
{
    if (values.empty())
    {
        lua_pushnil(state);
        return;
    }
    lua_createtable(state, 0, static_cast<int>(values.size()));
    for (CStringMap::const_iterator it = values.begin(); it != values.end(); ++it)
    {
        PushText(state, it->first);
        PushText(state, it->second);
        lua_rawset(state, -3);
    }
}

int CLuaSupport::Reference(lua_State* state, int index)
{
    lua_pushvalue(state, index);
    return luaL_ref(state, LUA_REGISTRYINDEX);
}

void CLuaSupport::Unreference(lua_State* state, int reference)
{
    luaL_unref(state, LUA_REGISTRYINDEX, reference);
}

void CLuaSupport::PushReference(lua_State* state, int reference)
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
}

bool CLuaSupport::Call(lua_State* state, int arguments, int results, const wchar_t* failure)
{
    if (ProtectedCall(state, arguments, results))
        return true;
    CLog::ErrorArgs(failure, ErrorText(state).wc_str());
    lua_pop(state, 1);
    return false;
}

bool CLuaSupport::Call(lua_State* state, int arguments, int results, const wchar_t* failure,
                       const wxString& name)
{
    if (ProtectedCall(state, arguments, results))
        return true;
    CLog::ErrorArgs(failure, name.wc_str(), ErrorText(state).wc_str());
    lua_pop(state, 1);
    return false;
}
