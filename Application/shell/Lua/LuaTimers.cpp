// Script functions that have the program call a script later: repeating
// timers, handlers of program and window events, and downloads.
#include "LuaBindings.h"

#include "Log.h"
#include "LuaSupport.h"
#include "LuaWindowAccess.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"

#include <lua.hpp>

namespace
{
CScriptCallbacks* Callbacks()
{
    IScriptHost* host = GetScriptHost();
    return host ? host->GetScriptCallbacks() : nullptr;
}

// Both download functions: the callback is the second argument.
int StartDownload(lua_State* state, const wxString& url, const wxString& elementId, const wxString& skinName,
                  const wxString& context)
{
    CScriptCallbacks* callbacks = Callbacks();
    if (!callbacks)
        return 0;
    const int function = CLuaSupport::Reference(state, 2);
    if (!callbacks->CreateScriptDownloader(url, function, elementId, skinName, context))
        CLuaSupport::Unreference(state, function);
    return 0;
}
} // namespace

int Lua_CreateTimer(lua_State* state)
{
    int interval = CLuaSupport::CheckInt(state, 1);
    CLuaSupport::CheckFunction(state, 2);
    const wxString context = CLuaSupport::OptText(state, 3);
    CScriptCallbacks* callbacks = Callbacks();
    if (!callbacks)
        return 0;
    // The toolkit's timers take no interval below one millisecond.
    if (interval < 1)
        interval = 1;
    callbacks->CreateScriptTimer(interval, CLuaSupport::Reference(state, 2), context);
    return 0;
}

int Lua_Download(lua_State* state)
{
    const wxString url = CLuaSupport::CheckText(state, 1);
    CLuaSupport::CheckFunction(state, 2);
    const wxString context = CLuaSupport::OptText(state, 3);
    return StartDownload(state, url, wxEmptyString, wxEmptyString, context);
}

int Lua_DownloadElement(lua_State* state)
{
    const wxString url = CLuaSupport::CheckText(state, 1);
    CLuaSupport::CheckFunction(state, 2);
    const wxString elementId = CLuaSupport::CheckText(state, 3);
    const wxString skinName = CLuaSupport::CheckText(state, 4);
    const wxString context = CLuaSupport::OptText(state, 5);
    return StartDownload(state, url, elementId, skinName, context);
}

int Lua_SetEventHandler(lua_State* state)
{
    CLuaSupport::CheckFunction(state, 1);
    const int event = CLuaSupport::CheckInt(state, 2);
    const wxString window = CLuaSupport::CheckText(state, 3);
    const wxString context = CLuaSupport::OptText(state, 4);
    CScriptCallbacks* callbacks = Callbacks();
    if (!callbacks)
        return 0;
    // Taken also when the window cannot be found; it then stays unused
    // until the state goes.
    const int function = CLuaSupport::Reference(state, 1);
    if (!window.empty())
        SetWindowEventHandler(window, function, event, context);
    else
        callbacks->SetLuaEventHandler(function, event, context);
    return 0;
}
