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

namespace
{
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

void AddItem(lua_State* state, wxMenu* menu, const wxString& key, int& counter, wxArrayString& keys)
{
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

void AddSubMenu(lua_State* state, wxMenu* menu, const wxString& key, int& counter, wxArrayString& keys)
{
    CLog::DebugArgs(L"Lua_ShowMenu(): %s - [Submenu]", key.wc_str());
    wxMenu* submenu = new wxMenu();
    const wxArrayString inner = CScriptMenu::CreateMenu(state, submenu, counter);
    wxMenuItem* only = submenu->GetMenuItemCount() == 1 ? submenu->FindItemByPosition(0) : nullptr;
    if (only && only->IsSubMenu())
    {
        // A level that holds nothing but one submenu is skipped.
        const wxString label = only->GetItemLabel();
        wxMenu* lifted = only->GetSubMenu();
        submenu->Remove(only);
        only->SetSubMenu(nullptr);
        delete only;
        delete submenu;
        menu->AppendSubMenu(lifted, label);
    }
    else
    {
        menu->AppendSubMenu(submenu, key);
    }
    for (const wxString& innerKey : inner)
        keys.Add(innerKey);
}
} // namespace

wxArrayString CScriptMenu::CreateMenu(lua_State* state, wxMenu* menu, int& counter)
{
    wxArrayString keys;
    if (!lua_istable(state, -1))
    {
        CLog::Warning("Lua_ShowMenu(): Unable to create the menu. The top item in the stack is not a table.");
        return keys;
    }
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        const wxString key = KeyText(state, -2);
        switch (lua_type(state, -1))
        {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            AddItem(state, menu, key, counter, keys);
            break;
        case LUA_TTABLE:
            AddSubMenu(state, menu, key, counter, keys);
            break;
        default:
            CLog::Warning("Lua_ShowMenu(): Unknown value in the menu table.");
            break;
        }
        lua_pop(state, 1);
    }
    return keys;
}
