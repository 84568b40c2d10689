#include "ScriptMenu.h"

#include "ElementBitmap.h"
#include "Log.h"
#include "ScriptCallbacks.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "Util.h"

#include <wx/menu.h>
#include <wx/regex.h>

#include <lua.hpp>

#include <algorithm>
#include <vector>

namespace
{
// Submenus deeper than this are left out; so is a table that holds one of
// the tables it is inside.
const int c_MaxDepth = 16;

// What one CreateMenu walks through: the tables it is inside (a table that
// holds one of them would never end) and how deep it is.
struct MenuWalk
{
    std::vector<const void*> m_Tables;
    bool m_Full = false; // the script menu ids are used up
};

wxArrayString BuildMenu(lua_State* state, wxMenu* menu, int& counter, MenuWalk& walk);

// The key text of the entry whose key is at the index.
wxString KeyText(lua_State* state, int index)
{
    switch (lua_type(state, index))
    {
    case LUA_TNUMBER:
        return wxString::Format("%g", static_cast<double>(lua_tonumber(state, index)));
    case LUA_TSTRING:
    {
        const char* text = lua_tostring(state, index);
        if (lua_stringtonumber(state, text) != 0)
        {
            const double number = static_cast<double>(lua_tonumber(state, -1));
            lua_pop(state, 1);
            return wxString::Format("%g", number);
        }
        return CUtil::ConvertString(text);
    }
    default:
    {
        // Any other key (a boolean, a table) by its printed form; luaL_tolstring
        // works on a copy, so the traversal's key stays as it is.
        const wxString text = CUtil::ConvertString(luaL_tolstring(state, index, nullptr));
        lua_pop(state, 1);
        return text;
    }
    }
}

// Takes every occurrence of the flag out of the label; true with the first
// occurrence's value when there was one.
bool TakeFlag(wxString& label, const wxString& pattern, wxString& value)
{
    wxRegEx expression(pattern, wxRE_ADVANCED | wxRE_ICASE);
    if (!expression.IsValid() || !expression.Matches(label))
        return false;
    value = expression.GetMatch(label, 1);
    expression.ReplaceAll(&label, wxEmptyString);
    return true;
}

// The place of a new item with the key: before the first keyed item that
// sorts after it; separators and submenus are passed over.
size_t FindPlace(wxMenu* menu, const wxString& key)
{
    const long number = CUtil::ToLong(key, -1);
    const size_t count = menu->GetMenuItemCount();
    for (size_t position = 0; position < count; ++position)
    {
        wxMenuItem* item = menu->FindItemByPosition(position);
        if (item->IsSeparator() || item->IsSubMenu())
            continue;
        const wxString other = item->GetHelp();
        const long otherNumber = CUtil::ToLong(other, -1);
        if (number == -1 || otherNumber == -1)
        {
            if (other.CmpNoCase(key) > 0)
                return position;
        }
        else if (otherNumber > number)
        {
            return position;
        }
    }
    return count;
}

// The picture of an ICON flag: a built-in icon, else the first frame of a
// bitmap element of that id in the loaded skins (the last skin that has
// one wins); an empty bitmap when neither has it.
wxBitmap FindIcon(const wxString& name)
{
    wxBitmap icon = CUtil::ReadIcon(name);
    if (icon.IsOk())
        return icon;
    IShellApplication* application = GetShellApplication();
    SkinData* skins = application ? application->GetSkinData() : nullptr;
    if (!skins)
        return icon;
    for (CSkinMap::iterator it = skins->m_Skins.begin(); it != skins->m_Skins.end(); ++it)
    {
        if (!it->second)
            continue;
        CElementBitmap* element = dynamic_cast<CElementBitmap*>(it->second->GetElement(name));
        if (!element)
            continue;
        // A strip of frames keeps its cells from 1 on, a single picture in 0.
        wxBitmap* frame = element->HasBitmap(1) ? element->GetBitmap(1) : element->GetBitmap(0);
        if (frame && frame->IsOk())
            icon = *frame;
    }
    return icon;
}

void AddItem(lua_State* state, wxMenu* menu, const wxString& key, int& counter, wxArrayString& keys, MenuWalk& walk)
{
    if (CScriptCallbacks::c_FirstMenuID + counter > CScriptCallbacks::c_LastMenuID)
    {
        if (!walk.m_Full)
            CLog::WarningArgs(L"Lua_ShowMenu(): The menu has more than %i items; the rest are left out.",
                              CScriptCallbacks::c_LastMenuID - CScriptCallbacks::c_FirstMenuID + 1);
        walk.m_Full = true;
        return;
    }
    wxString label = CUtil::ConvertString(lua_tostring(state, -1));
    CLog::DebugArgs(L"Lua_ShowMenu(): %s - %s", key.wc_str(), label.wc_str());
    if (label == "---")
    {
        menu->AppendSeparator();
        return;
    }
    const size_t place = FindPlace(menu, key);
    wxString checked;
    wxString disabled;
    wxString iconName;
    const bool checkable = TakeFlag(label, "\\|CHECKED:(\\d)", checked);
    const bool disable = TakeFlag(label, "\\|DISABLED:(\\d)", disabled);
    const bool hasIcon = TakeFlag(label, "\\|ICON:([\\w\\.]+)", iconName);
    if (label.IsEmpty())
    {
        // The toolkit has no item without a text (only its stock items
        // bring their own).
        CLog::WarningArgs(L"Lua_ShowMenu(): The item \"%s\" has no text and is left out.", key.wc_str());
        return;
    }

    wxMenuItem* item = new wxMenuItem(menu, CScriptCallbacks::c_FirstMenuID + counter, label, key,
                                      checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    if (hasIcon)
        item->SetBitmap(FindIcon(iconName));
    if (place < menu->GetMenuItemCount())
        menu->Insert(place, item);
    else
        menu->Append(item);
    if (checkable && checked != "0")
        item->Check(true);
    if (disable && disabled != "0")
        item->Enable(false);
    keys.Add(key);
    ++counter;
}

// Whether the table on top of the stack may become a submenu: it is none of
// the tables it lies in, and not too deep. Warns when not, unless quiet.
bool CanEnter(lua_State* state, const wxString& key, const MenuWalk& walk, bool quiet)
{
    const void* table = lua_topointer(state, -1);
    if (std::find(walk.m_Tables.begin(), walk.m_Tables.end(), table) != walk.m_Tables.end())
    {
        if (!quiet)
            CLog::WarningArgs(L"Lua_ShowMenu(): The submenu \"%s\" holds a menu it is part of; it is left out.",
                              key.wc_str());
        return false;
    }
    if (static_cast<int>(walk.m_Tables.size()) >= c_MaxDepth)
    {
        if (!quiet)
            CLog::WarningArgs(L"Lua_ShowMenu(): The submenu \"%s\" lies deeper than %i levels; it is left out.",
                              key.wc_str(), c_MaxDepth);
        return false;
    }
    return true;
}

// When the table on top of the stack holds exactly one entry that makes a
// menu entry, and that entry is a table: pushes that table and gives its key.
bool PushOnlySubMenu(lua_State* state, wxString& key)
{
    int entries = 0;
    bool table = false;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        const int type = lua_type(state, -1);
        lua_pop(state, 1);
        if (type != LUA_TSTRING && type != LUA_TNUMBER && type != LUA_TTABLE)
            continue;
        table = type == LUA_TTABLE;
        if (++entries > 1)
        {
            lua_pop(state, 1);
            return false;
        }
    }
    if (entries != 1 || !table)
        return false;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        if (lua_type(state, -1) == LUA_TTABLE)
        {
            key = KeyText(state, -2);
            lua_remove(state, -2);
            return true;
        }
        lua_pop(state, 1);
    }
    return false;
}

void AddSubMenu(lua_State* state, wxMenu* menu, wxString key, int& counter, wxArrayString& keys, MenuWalk& walk)
{
    if (!CanEnter(state, key, walk, false))
        return;
    // A level that holds nothing but one submenu is skipped: that submenu
    // takes its place, under its own key. The levels skipped still count
    // for the depth and the tables a submenu lies in.
    size_t skipped = 0;
    wxString innerKey;
    while (lua_checkstack(state, 4) && PushOnlySubMenu(state, innerKey))
    {
        walk.m_Tables.push_back(lua_topointer(state, -2));
        if (!CanEnter(state, innerKey, walk, true))
        {
            // The level keeps its only entry, which warns when it is built.
            walk.m_Tables.pop_back();
            lua_pop(state, 1);
            break;
        }
        ++skipped;
        key = innerKey;
    }
    CLog::DebugArgs(L"Lua_ShowMenu(): %s - [Submenu]", key.wc_str());
    wxMenu* submenu = new wxMenu();
    const wxArrayString inner = BuildMenu(state, submenu, counter, walk);
    menu->AppendSubMenu(submenu, key);
    for (const wxString& made : inner)
        keys.Add(made);
    lua_pop(state, static_cast<int>(skipped));
    walk.m_Tables.resize(walk.m_Tables.size() - skipped);
}

wxArrayString BuildMenu(lua_State* state, wxMenu* menu, int& counter, MenuWalk& walk)
{
    wxArrayString keys;
    if (!lua_istable(state, -1))
    {
        CLog::Warning("Lua_ShowMenu(): Unable to create the menu. The top item in the stack is not a table.");
        return keys;
    }
    // The traversal's key and value, a key's text and a flag's work, at
    // every level.
    if (!lua_checkstack(state, LUA_MINSTACK))
    {
        CLog::Warning("Lua_ShowMenu(): The menu is too deep for the script's stack.");
        return keys;
    }
    if (walk.m_Full)
        return keys;
    walk.m_Tables.push_back(lua_topointer(state, -1));
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        const wxString key = KeyText(state, -2);
        switch (lua_type(state, -1))
        {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            AddItem(state, menu, key, counter, keys, walk);
            break;
        case LUA_TTABLE:
            AddSubMenu(state, menu, key, counter, keys, walk);
            break;
        default:
            CLog::Warning("Lua_ShowMenu(): Unknown value in the menu table.");
            break;
        }
        lua_pop(state, 1);
        if (walk.m_Full)
        {
            lua_pop(state, 1); // the key the traversal stopped at
            break;
        }
    }
    walk.m_Tables.pop_back();
    return keys;
}
} // namespace

wxArrayString CScriptMenu::CreateMenu(lua_State* state, wxMenu* menu, int& counter)
{
    MenuWalk walk;
    return BuildMenu(state, menu, counter, walk);
}
