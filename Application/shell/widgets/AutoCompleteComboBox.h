#pragma once

#include <wx/bmpcbox.h>

// A combo box with pictures (the editors' category field) that completes
// what the user types to the first item of its list that starts with it,
// regardless of letter case: the item's text replaces the typed letters and
// the completed rest is selected. Only text that grows at its end is
// completed; deleting, and choosing an item from the list, never complete.
class CAutoCompleteComboBox : public wxBitmapComboBox
{
public:
    // For making the box by class name (dialog layouts).
    CAutoCompleteComboBox();
    // The style gains wxTE_PROCESS_TAB.
    CAutoCompleteComboBox(wxWindow* parent, int id, const wxString& value = wxEmptyString,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int n = 0,
                          const wxString choices[] = nullptr, long style = 0,
                          const wxValidator& validator = wxDefaultValidator,
                          const wxString& name = wxBitmapComboBoxNameStr);

private:
    void OnTextUpdated(wxCommandEvent& event);
    void OnComboBox(wxCommandEvent& event);

    // The text at the end of the last change.
    wxString m_PreviousText;
    // The last change came from choosing an item of the list.
    bool m_ListPick = false;
    // Set while the box puts a completed item in place: the text event that
    // causes is no typing.
    bool m_Completing = false;

    wxDECLARE_DYNAMIC_CLASS(CAutoCompleteComboBox);
    wxDECLARE_EVENT_TABLE();
};
