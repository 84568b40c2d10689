#pragma once

#include <wx/arrstr.h>

class wxMenu;
struct lua_State;

// Turns a script's menu table into menu items (Vantorelle_ShowMenu and
// Vantorelle_RegisterMenuItems).
//
// Each entry of the table becomes: "---" a separator; another string or a
// number an item labelled with it, whose key is the entry's key (numbers
// and numeric texts written with "%g"); a table a submenu labelled with the
// key. Items are placed in key order among the items already there
// (numerically when both keys are numbers, else by text without regard to
// case); separators and submenus go at the end, in Lua's traversal order.
// A label may carry "|CHECKED:d", "|DISABLED:d" and "|ICON:name" (any case),
// which are taken out of it. A submenu whose only entry is itself a
// submenu is replaced by that inner submenu.
//
// Tables come from scripts: a submenu more than 16 levels deep, or a table
// that holds one of the tables it lies in, is left out with a warning, and
// so are the items beyond the last script menu id (19999).
class CScriptMenu
{
public:
    // Builds the table on top of the stack into the menu; the k-th item
    // made gets the command id 10000 + counter + k and counter grows by one
    // per item. Returns the items' keys in the order they were made (the
    // order of their ids). The stack is left as it was.
    static wxArrayString CreateMenu(lua_State* state, wxMenu* menu, int& counter);
};
