#pragma once

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <string>

struct lua_State;

// How values cross between the script functions and Lua, and how the
// program calls back into a script. Every script function and every
// callback record goes through these, so that texts, numbers, references
// and error reports follow one set of rules. Main thread only.
class CLuaSupport
{
public:
    // A required text: a string, or a number in its string form; any other
    // type is a Lua argument error. Decoded from UTF-8, falling back to the
    // locale's encoding (CUtil::ConvertString).
    static wxString CheckText(lua_State* state, int index);
    // The same, decoded as UTF-8 only.
    static wxString CheckUtf8Text(lua_State* state, int index);
    // An optional text: nil or absent gives an empty text.
    static wxString OptText(lua_State* state, int index);
    // The bytes of a required text as they are (zero bytes included).
    static std::string CheckBytes(lua_State* state, int index);
    // A Lua integer, or a float with an exact integer value, narrowed to
    // 32 bits; anything else is a Lua argument error.
    static int CheckInt(lua_State* state, int index);
    // A number truncated toward zero; beyond the range of an int it is the
    // nearest end of the range, and NaN is a Lua argument error.
    static int CheckTruncated(lua_State* state, int index);
    // Raises a Lua argument error unless the value is a function.
    static void CheckFunction(lua_State* state, int index);
    static void CheckTable(lua_State* state, int index);

    static void PushText(lua_State* state, const wxString& text);
    // The list as a new table with the keys 1 to n.
    static void PushList(lua_State* state, const wxArrayString& list);
    // The map as a new table of string keys and values, or nil when empty.
    static void PushStringMap(lua_State* state, const CStringMap& values);

    // A registry reference to a copy of the value at the index.
    static int Reference(lua_State* state, int index);
    static void Unreference(lua_State* state, int reference);
    // Pushes the value a reference holds (nil for a stale one).
    static void PushReference(lua_State* state, int reference);

    // Calls the function below the arguments on the stack, protected. On an
    // error logs the message (whose "%s" is Lua's error text) at the error
    // level, pops the error and returns false; on success the results stay
    // on the stack. The error text names the script and the line where the
    // failure happened, also when a program function raised it.
    static bool Call(lua_State* state, int arguments, int results, const wchar_t* failure);
    // As Call, for messages that name something first ("Running function
    // \"%s\" failed: %s").
    static bool Call(lua_State* state, int arguments, int results, const wchar_t* failure,
                     const wxString& name);

    // Loads a script with the loader (which pushes the chunk or an error
    // message and returns Lua's status) and runs it under the start-up
    // budget. A chunk that does not load is logged as "Unable to load
    // script", one that fails while it runs as "Unable to parse script",
    // both with the name. False on either failure.
    static bool RunScript(lua_State* state, const wxString& name, const std::function<int(lua_State*)>& load);

    // ---- time budgets ----
    //
    // Every call from the program into a script runs under a budget of
    // wall-clock time: the scripts run at a settings refresh (the common
    // and the skins' scripts) under the start-up budget, every other call
    // (actions, events, timers, menus, downloads) under the call budget.
    // A script still running when its budget is spent is stopped with an
    // error that names the script and the line it had reached; the error
    // cannot be caught for good by the script itself, since every further
    // instruction raises it again. Time that a program function spends
    // waiting for the user (UserWait) does not count.

    // Milliseconds.
    static constexpr int c_StartBudget = 10000;
    static constexpr int c_CallBudget = 5000;

    // Whether the last Call failed because its budget was spent. A
    // callback that does so is not called again (it would stop the program
    // for its whole budget every time).
    static bool WasStopped();

    // Installs the instruction-count hook that watches the budgets; the
    // coroutines made in the state later take it over. The calls above
    // install it too when it is missing.
    static void WatchBudget(lua_State* state);
    // debug.sethook and debug.gethook as scripts get them: a script's own
    // hook is called from the budget's hook, which it cannot take away.
    static int SetHook(lua_State* state);
    static int GetHook(lua_State* state);
    // xpcall as scripts get it: the budget's error is raised where Lua runs
    // no hooks, so a message handler that never returned could not be
    // stopped; once the budget is spent the handler is passed over.
    static int XPCall(lua_State* state);
    // Shorter budgets for tests; 0 restores the default of each.
    static void SetBudgets(int startMilliseconds, int callMilliseconds);

    // Held by a program function while it waits for the user (a message
    // box, a menu, a file dialog): that time is taken off the budgets of
    // the calls that are running.
    class UserWait
    {
    public:
        UserWait();
        ~UserWait();
        UserWait(const UserWait&) = delete;
        UserWait& operator=(const UserWait&) = delete;

    private:
        long long m_Start;
    };
};
