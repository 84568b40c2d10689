#pragma once

// The shared controls the editors are made of, each made in one place: the
// picture buttons of the side bar, the attachment link and the category box
// that completes what the user types.

#include <wx/string.h>

class wxBitmapComboBox;
class wxWindow;

namespace EditorWidgets
{
// A page button of the side bar (a filler with an empty label and icon
// only paints the bar); a click sends a button event with the id.
wxWindow* CreatePageButton(wxWindow* parent, int id, const wxString& label, const wxString& icon,
                           const wxString& background, bool filler);
// Marks the button as the chosen page of its group.
void SelectPageButton(wxWindow* button);
// A link whose click sends a button event with the id ("save" as address).
wxWindow* CreateLink(wxWindow* parent, int id, const wxString& label, const wxString& address);
void SetLinkLabel(wxWindow* link, const wxString& label);
// The category box that completes what the user types from its list.
wxBitmapComboBox* CreateCategoryBox(wxWindow* parent, int id);
} // namespace EditorWidgets
