#pragma once

struct lua_State;

// The making of the program's script state. A settings refresh closes the
// old state and takes a new one from Create, registers the program's
// script functions in it (RegisterLuaFunctions) and runs the common and
// the skins' scripts.
//
// Chunks are taken as text only: the loaders of the standard library that
// scripts can reach (load, loadfile, dofile and the Lua-file searcher of
// require) refuse precompiled chunks, whose bytes the interpreter does not
// check and which could break it. None of them keeps the library's own
// loader where debug.getupvalue could hand it out.
//
// Every call into the state runs under a time budget (CLuaSupport); the
// state's debug.sethook keeps the budget's hook in place.
class CScriptState
{
public:
    // A new state with every standard library open, text-only loaders and
    // os.time and os.date on the program's clock; null (with an error
    // logged) when no state could be made.
    static lua_State* Create();
    // Writes the names of the state's globals at the verbose level, between
    // two marker lines.
    static void LogGlobals(lua_State* state);

    // The text that replaces Lua's own, terser report when a precompiled
    // chunk is offered.
    static const char* const c_PrecompiledRefused;
};
