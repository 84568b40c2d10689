// Script functions that build menus from Lua tables: one popped up at once,
// and items added to every later window pop-up menu.
#include "LuaBindings.h"

#include "Log.h"
#include "LuaSupport.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"
#include "ScriptMenu.h"

#include <wx/menu.h>

#include <lua.hpp>

#include <memory>

int Lua_ShowMenu(lua_State* state)
{
    const int x = CLuaSupport::CheckInt(state, 1);
    const int y = CLuaSupport::CheckInt(state, 2);
    CLuaSupport::CheckTable(state, 3);
    IScriptHost* host = GetScriptHost();
    CScriptCallbacks* callbacks = host ? host->GetScriptCallbacks() : nullptr;
    if (!callbacks)
        return 0;

    // The table is the last argument: with more arguments the top of the
    // stack is no table and the menu stays empty.
    std::unique_ptr<wxMenu> menu(new wxMenu());
    int counter = 0;
    const wxArrayString keys = CScriptMenu::CreateMenu(state, menu.get(), counter);
    callbacks->SetLastMenuID(0);
    CLuaSupport::UserWait wait;
    host->PopupMenu(menu.get(), x == -1 && y == -1 ? wxDefaultPosition : wxPoint(x, y));

    wxString chosen;
    const int id = callbacks->GetLastMenuID();
    if (id != 0)
    {
        const int index = id - CScriptCallbacks::c_FirstMenuID;
        if (index >= 0 && static_cast<size_t>(index) < keys.size())
            chosen = keys[static_cast<size_t>(index)];
        else
            CLog::WarningArgs(L"Lua_ShowMenu(): The chosen index (%i) is out of bounds.", index);
    }
    CLuaSupport::PushText(state, chosen);
    return 1;
}

int Lua_RegisterMenuItems(lua_State* state)
{
    CLuaSupport::CheckTable(state, 1);
    CLuaSupport::CheckFunction(state, 2);
    IScriptHost* host = GetScriptHost();
    CScriptCallbacks* callbacks = host ? host->GetScriptCallbacks() : nullptr;
    if (!callbacks)
        return 0;
    // The reference is to the last argument, the callback when exactly two
    // are given.
    const int function = CLuaSupport::Reference(state, -1);
    lua_pushvalue(state, 1);
    wxMenu* menu = new wxMenu();
    int counter = static_cast<int>(callbacks->GetMenuItemCount());
    const wxArrayString keys = CScriptMenu::CreateMenu(state, menu, counter);
    lua_pop(state, 1);
    callbacks->RegisterMenu(menu, keys, function);
    return 0;
}
