#pragma once

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/string.h>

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
    // A number truncated toward zero.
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
};
