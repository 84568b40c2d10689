#include "ContextMenu.h"

#include "ItemServices.h"
#include "Util.h"
#include "WindowKey.h"

#include <wx/bitmap.h>

namespace
{
void SetIcon(wxMenuItem* item, const wxString& icon)
{
    if (icon.empty())
        return;
    const wxBitmap bitmap = CUtil::ReadIcon(icon);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
}
} // namespace

CContextMenu::CContextMenu() : wxMenu(0L)
{
    IItemServices* services = GetItemServices();
    if (services && services->HasTooltipWindow())
        services->DisableTooltip();
}

CContextMenu::~CContextMenu()
{
    // The tooltip window of the skin set loaded now: a settings refresh may
    // have replaced the one met at construction.
    IItemServices* services = GetItemServices();
    if (services && services->HasTooltipWindow())
        services->EnableTooltip(false);
}

wxMenuItem* CContextMenu::AppendMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& icon,
                                         const wxString& shortcut, bool checkable, const IWindowKey* window)
{
    // The shortcut text never reaches the menu, whatever DisableShortcuts
    // says: the skin windows handle their keys themselves.
    (void)shortcut;
    wxMenuItem* item = new wxMenuItem(menu, id, label, wxString(), checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    // A check item shows its tick where the picture would be: the toolkit
    // gives pictures to normal items only.
    if (!checkable)
        SetIcon(item, icon);
    // The day-navigation commands read the window back from the help text.
    if (window)
        item->SetHelp(window->GetWindowID());
    return menu->Append(item);
}

void CContextMenu::AppendSubMenu(wxMenu* menu, const wxString& label, const wxString& icon, wxMenu* submenu)
{
    wxMenuItem* item = new wxMenuItem(menu, wxID_ANY, label, wxString(), wxITEM_NORMAL, submenu);
    SetIcon(item, icon);
    menu->Append(item);
}
