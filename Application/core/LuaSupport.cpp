#include "LuaSupport.h"

#include "Log.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
// ---- time budgets ----

// The budget is checked every so many instructions: often enough to stop a
// loop within a fraction of a millisecond of its deadline, seldom enough to
// cost nothing measurable.
const int c_CheckEvery = 1000;

long long SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One running call from the program into a script. Calls nest: a script
// that opens a message box lets timers run their own callbacks meanwhile.
struct Budget
{
    long long m_Start;
    long long m_WaitedBefore; // g_Waited when the call began
    int m_Limit;
};

std::vector<Budget> g_Budgets;
// Milliseconds spent waiting for the user since the program started.
long long g_Waited = 0;
int g_StartBudget = CLuaSupport::c_StartBudget;
int g_CallBudget = CLuaSupport::c_CallBudget;

void BudgetHook(lua_State* state, lua_Debug* info);

// The hook scripts set with debug.sethook, kept per thread in a registry
// table under this key; BudgetHook calls them.
const char c_ScriptHooksKey = 0;
// Whether any script ever set one: until then the hook has nothing to look up.
bool g_ScriptHooksUsed = false;

// The script's hook record of the thread (a table {function, mask,
// count, counted}) pushed, or nothing and false.
bool PushScriptHook(lua_State* state)
{
    if (!g_ScriptHooksUsed || !lua_checkstack(state, 4))
        return false;
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &c_ScriptHooksKey) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        return false;
    }
    lua_pushthread(state);
    if (lua_rawget(state, -2) != LUA_TTABLE)
    {
        lua_pop(state, 2);
        return false;
    }
    lua_remove(state, -2);
    return true;
}

int RecordField(lua_State* state, int record, int field)
{
    lua_rawgeti(state, record, field);
    const int value = static_cast<int>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return value;
}

// The count the thread's hook fires at: the budget's, or the script's own
// when that is shorter.
int HookCount(int scriptMask, int scriptCount)
{
    return (scriptMask & LUA_MASKCOUNT) && scriptCount > 0 ? std::min(scriptCount, c_CheckEvery) : c_CheckEvery;
}

void ArmHook(lua_State* state, int count)
{
    lua_sethook(state, BudgetHook, lua_gethookmask(state) | LUA_MASKCOUNT, count);
}

// Sets the hook of the thread back to its ordinary count (after a spent
// budget made it fire on every instruction).
void RearmHook(lua_State* state)
{
    int mask = 0;
    int count = 0;
    if (PushScriptHook(state))
    {
        mask = RecordField(state, lua_gettop(state), 2);
        count = RecordField(state, lua_gettop(state), 3);
        lua_pop(state, 1);
    }
    lua_sethook(state, BudgetHook, mask | LUA_MASKCOUNT, HookCount(mask, count));
}

// Calls the script's own hook for the event, as the debug library would.
void CallScriptHook(lua_State* state, lua_Debug* info)
{
    static const char* const c_Events[] = {"call", "return", "line", "count", "tail call"};
    if (!PushScriptHook(state))
        return;
    const int record = lua_gettop(state);
    const int mask = RecordField(state, record, 2);
    bool call = false;
    switch (info->event)
    {
    case LUA_HOOKCALL:
    case LUA_HOOKTAILCALL:
        call = (mask & LUA_MASKCALL) != 0;
        break;
    case LUA_HOOKRET:
        call = (mask & LUA_MASKRET) != 0;
        break;
    case LUA_HOOKLINE:
        call = (mask & LUA_MASKLINE) != 0;
        break;
    case LUA_HOOKCOUNT:
        if (mask & LUA_MASKCOUNT)
        {
            const int count = RecordField(state, record, 3);
            const int counted = RecordField(state, record, 4) + lua_gethookcount(state);
            call = counted >= count;
            lua_pushinteger(state, call ? 0 : counted);
            lua_rawseti(state, record, 4);
        }
        break;
    default:
        break;
    }
    if (call && lua_rawgeti(state, record, 1) == LUA_TFUNCTION)
    {
        lua_pushstring(state, c_Events[info->event]);
        if (info->event == LUA_HOOKLINE)
            lua_pushinteger(state, info->currentline);
        else
            lua_pushnil(state);
        lua_call(state, 2, 0);
    }
    else if (call)
    {
        lua_pop(state, 1);
    }
    lua_settop(state, record - 1);
}

bool Spent(const Budget& budget)
{
    return SteadyMilliseconds() - budget.m_Start - (g_Waited - budget.m_WaitedBefore) > budget.m_Limit;
}

void BudgetHook(lua_State* state, lua_Debug* info)
{
    // Checked at every event, not at the count alone: the count runs on
    // through a script's own hook function, where Lua calls no hook.
    if (!g_Budgets.empty())
    {
        const Budget& budget = g_Budgets.back();
        if (Spent(budget))
        {
            // From now on every instruction raises the error again, so a
            // script that catches it cannot go on for long.
            ArmHook(state, 1);
            lua_Debug here;
            if (lua_getstack(state, 0, &here) && lua_getinfo(state, "Sl", &here) && here.currentline > 0)
                lua_pushfstring(state, "%s:%d: the script ran longer than %d ms and was stopped", here.short_src,
                                here.currentline, budget.m_Limit);
            else
                lua_pushfstring(state, "the script ran longer than %d ms and was stopped", budget.m_Limit);
            lua_error(state);
        }
    }
    CallScriptHook(state, info);
}

// A call under a budget, from its start to its end.
class ScopedBudget
{
public:
    ScopedBudget(lua_State* state, int limit) : m_State(state)
    {
        if (lua_gethook(state) != BudgetHook)
            RearmHook(state);
        g_Budgets.push_back(Budget{SteadyMilliseconds(), g_Waited, limit});
    }
    ~ScopedBudget()
    {
        g_Budgets.pop_back();
        if (lua_gethookcount(m_State) == 1)
            RearmHook(m_State);
    }
    ScopedBudget(const ScopedBudget&) = delete;
    ScopedBudget& operator=(const ScopedBudget&) = delete;

private:
    lua_State* m_State;
};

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

// Whether the last call ended because its budget was spent.
bool g_LastStopped = false;

bool ProtectedCall(lua_State* state, int arguments, int results)
{
    const int handler = lua_gettop(state) - arguments;
    lua_pushcfunction(state, AddLocation);
    lua_insert(state, handler);
    int status = LUA_OK;
    bool stopped = false;
    {
        ScopedBudget budget(state, g_CallBudget);
        status = lua_pcall(state, arguments, results, handler);
        stopped = status != LUA_OK && Spent(g_Budgets.back());
    }
    g_LastStopped = stopped;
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
    const lua_Number number = luaL_checknumber(state, index);
    if (std::isnan(number))
        luaL_argerror(state, index, "number expected, got nan");
    // Beyond an int the number stands at the int's end.
    if (number <= static_cast<lua_Number>(INT_MIN))
        return INT_MIN;
    if (number >= static_cast<lua_Number>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(number);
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
    // The first value the program pushes for a call into a script: room
    // for it, its arguments and the message handler. A program function
    // that runs a nested loop may be deep in the stack when a callback
    // comes.
    lua_checkstack(state, LUA_MINSTACK);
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

bool CLuaSupport::RunScript(lua_State* state, const wxString& name, const std::function<int(lua_State*)>& load)
{
    if (load(state) != LUA_OK)
    {
        const char* message = lua_tostring(state, -1);
        CLog::ErrorArgs(L"Unable to load script \"%s\"\n%hs", name.wc_str(), message ? message : "");
        lua_pop(state, 1);
        return false;
    }
    ScopedBudget budget(state, g_StartBudget);
    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
    {
        const char* message = lua_tostring(state, -1);
        CLog::ErrorArgs(L"Unable to parse script \"%s\": %hs", name.wc_str(), message ? message : "");
        lua_pop(state, 1);
        return false;
    }
    return true;
}

bool CLuaSupport::WasStopped()
{
    return g_LastStopped;
}

void CLuaSupport::WatchBudget(lua_State* state)
{
    RearmHook(state);
}

void CLuaSupport::SetBudgets(int startMilliseconds, int callMilliseconds)
{
    g_StartBudget = startMilliseconds > 0 ? startMilliseconds : c_StartBudget;
    g_CallBudget = callMilliseconds > 0 ? callMilliseconds : c_CallBudget;
}

CLuaSupport::UserWait::UserWait() : m_Start(SteadyMilliseconds()) {}

CLuaSupport::UserWait::~UserWait()
{
    // Nested waits count twice for the calls outside them: the budget errs
    // on the generous side.
    g_Waited += SteadyMilliseconds() - m_Start;
}

namespace
{
// The thread a debug function is about: its first argument when that is a
// thread (the arguments then start one later), else the caller's own.
lua_State* HookThread(lua_State* state, int& first)
{
    if (lua_isthread(state, 1))
    {
        first = 2;
        return lua_tothread(state, 1);
    }
    first = 1;
    return state;
}
} // namespace

int CLuaSupport::SetHook(lua_State* state)
{
    int first = 1;
    lua_State* thread = HookThread(state, first);
    int mask = 0;
    int count = 0;
    const bool off = lua_isnoneornil(state, first);
    if (!off)
    {
        const char* events = luaL_checkstring(state, first + 1);
        luaL_checktype(state, first, LUA_TFUNCTION);
        const lua_Integer asked = luaL_optinteger(state, first + 2, 0);
        count = static_cast<int>(std::max<lua_Integer>(0, std::min<lua_Integer>(asked, INT_MAX)));
        if (strchr(events, 'c'))
            mask |= LUA_MASKCALL;
        if (strchr(events, 'r'))
            mask |= LUA_MASKRET;
        if (strchr(events, 'l'))
            mask |= LUA_MASKLINE;
        if (count > 0)
            mask |= LUA_MASKCOUNT;
    }
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &c_ScriptHooksKey) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        // Weak keys: a thread that ends takes its hook along.
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &c_ScriptHooksKey);
    }
    if (!lua_checkstack(thread, 1))
        return luaL_error(state, "stack overflow");
    lua_pushthread(thread);
    lua_xmove(thread, state, 1);
    if (off)
    {
        lua_pushnil(state);
    }
    else
    {
        lua_createtable(state, 4, 0);
        lua_pushvalue(state, first);
        lua_rawseti(state, -2, 1);
        lua_pushinteger(state, mask);
        lua_rawseti(state, -2, 2);
        lua_pushinteger(state, count);
        lua_rawseti(state, -2, 3);
        lua_pushinteger(state, 0);
        lua_rawseti(state, -2, 4);
    }
    lua_rawset(state, -3);
    g_ScriptHooksUsed = true;
    // The budget's hook stays: it calls the script's.
    lua_sethook(thread, BudgetHook, mask | LUA_MASKCOUNT, HookCount(mask, count));
    return 0;
}

int CLuaSupport::GetHook(lua_State* state)
{
    int first = 1;
    lua_State* thread = HookThread(state, first);
    if (!lua_checkstack(thread, 4))
        return luaL_error(state, "stack overflow");
    if (!PushScriptHook(thread))
    {
        lua_pushnil(state);
        return 1;
    }
    const int record = lua_gettop(thread);
    const int mask = RecordField(thread, record, 2);
    const int count = RecordField(thread, record, 3);
    lua_rawgeti(thread, record, 1);
    lua_remove(thread, record);
    lua_xmove(thread, state, 1);
    char events[4];
    int length = 0;
    if (mask & LUA_MASKCALL)
        events[length++] = 'c';
    if (mask & LUA_MASKRET)
        events[length++] = 'r';
    if (mask & LUA_MASKLINE)
        events[length++] = 'l';
    lua_pushlstring(state, events, static_cast<size_t>(length));
    lua_pushinteger(state, count);
    return 3;
}

namespace
{
// The script's message handler (the upvalue), unless the budget is spent.
int GuardedHandler(lua_State* state)
{
    if (!g_Budgets.empty() && Spent(g_Budgets.back()))
        return 1;
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, arguments, 1);
    return 1;
}

int FinishXPCall(lua_State* state, int status, lua_KContext extra)
{
    if (status != LUA_OK && status != LUA_YIELD)
    {
        lua_pushboolean(state, 0);
        lua_pushvalue(state, -2);
        return 2;
    }
    return lua_gettop(state) - static_cast<int>(extra);
}
} // namespace

int CLuaSupport::XPCall(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_pushvalue(state, 2);
    lua_pushcclosure(state, GuardedHandler, 1);
    lua_replace(state, 2);
    // As the library's xpcall: true and the function below the arguments.
    lua_pushboolean(state, 1);
    lua_pushvalue(state, 1);
    lua_rotate(state, 3, 2);
    const int status = lua_pcallk(state, count - 2, LUA_MULTRET, 2, 2, FinishXPCall);
    return FinishXPCall(state, status, 2);
}
