#include "EditorWidgets.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/sizer.h>

namespace EditorWidgets
{
// Plain toolkit controls stand in for the shared picture buttons, links
// and completing box until those are part of the shell.

wxWindow* CreatePageButton(wxWindow* parent, int id, const wxString& label, const wxString&, const wxString&,
                           bool filler)
{
    if (filler)
    {
        wxWindow* space = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 10));
        space->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
        return space;
    }
    return new wxButton(parent, id, label, wxDefaultPosition, wxSize(100, 60), wxBORDER_NONE);
}

void SelectPageButton(wxWindow* button)
{
    wxSizer* sizer = button ? button->GetContainingSizer() : nullptr;
    if (!sizer)
        return;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        wxWindow* window = item->GetWindow();
        if (!window || !window->IsKindOf(wxCLASSINFO(wxButton)))
            continue;
        wxFont font = window->GetFont();
        font.SetWeight(window == button ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        window->SetFont(font);
    }
}

wxWindow* CreateLink(wxWindow* parent, int id, const wxString& label, const wxString&)
{
    return new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
}

void SetLinkLabel(wxWindow* link, const wxString& label)
{
    if (link)
        link->SetLabel(label);
}

wxBitmapComboBox* CreateCategoryBox(wxWindow* parent, int id)
{
    return new wxBitmapComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxCB_DROPDOWN);
}
} // namespace EditorWidgets
