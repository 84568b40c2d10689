#pragma once

struct lua_State;

// Makes the standard library's os.time() and os.date() read "now" from the
// program's clock when no time is given, so that scripts see the date and
// time the program's windows show. A time or date table given to them is
// taken as it is.
void InstallScriptClock(lua_State* state);
