/*
 * Creates the editors' special controls and hands them out as general window pointers, so that
 * callers need not know the classes. SelectPageButton and SetLinkLabel cast back and do nothing
 * for null or for a window of another class.
 */
#include "EditorWidgets.h"

#include "AutoCompleteComboBox.h"
#include "HoverButton.h"
#include "HyperLink.h"

namespace EditorWidgets
{
wxWindow* CreatePageButton(wxWindow* parent, int id, const wxString& label, const wxString& icon,
                           const wxString& background, bool filler)
{
    // The parent window owns the control and destroys it with itself.
    return new CHoverButton(label, parent, id, icon, background, filler);
}

void SelectPageButton(wxWindow* button)
{
    CHoverButton* hover = dynamic_cast<CHoverButton*>(button);
    if (!hover)
        return;
    hover->selected = true;
    hover->UpdateOtherButtonStates();
    hover->Refresh();
}

wxWindow* CreateLink(wxWindow* parent, int id, const wxString& label, const wxString& address)
{
    return new CHyperLink(parent, id, label, address);
}

void SetLinkLabel(wxWindow* link, const wxString& label)
{
    CHyperLink* hyperLink = dynamic_cast<CHyperLink*>(link);
    if (!hyperLink)
        return;
    hyperLink->SetLabel(label);
    hyperLink->Update();
}

wxBitmapComboBox* CreateCategoryBox(wxWindow* parent, int id)
{
    return new CAutoCompleteComboBox(parent, id);
}
} // namespace EditorWidgets
