#pragma once

#include <wx/menu.h>

class IWindowKey;

// The menu of every pop-up menu of the program and of every submenu inside
// one: the program menus of the control window, the menus the skin items
// contribute and the dialogs' pop-up menus. While such a menu exists the
// tooltip window of the loaded skin set stays quiet; the script-items flag
// tells the command dispatch whether the menu lends the items that scripts
// registered.
class CContextMenu : public wxMenu
{
public:
    CContextMenu();
    ~CContextMenu() override;

    // Appends an item to any menu: the label as given (callers translate
    // it), the picture of that name from the icons of the resource archive
    // (none when the name is empty or the picture does not load), a check
    // item when checkable (unchecked), and, with a window, the window's id as
    // the item's help text. The shortcut text is never shown.
    static wxMenuItem* AppendMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& icon,
                                      const wxString& shortcut, bool checkable, const IWindowKey* window);
    // Appends the submenu under the label with the picture; the menu owns
    // the submenu from then on.
    static void AppendSubMenu(wxMenu* menu, const wxString& label, const wxString& icon, wxMenu* submenu);

    bool HasScriptItems() const { return m_ScriptItems; }
    // Set by the window pop-up menu that lends the scripts' items; never
    // cleared.
    void SetScriptItems() { m_ScriptItems = true; }

private:
    bool m_ScriptItems = false;
};
