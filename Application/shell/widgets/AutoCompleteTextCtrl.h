#pragma once

#include <wx/arrstr.h>
#include <wx/textctrl.h>

// A text field that holds a list of values separated by ";" (categories,
// for instance) and completes the last value from its word list as the user
// types: the rest of the first word that starts with the typed letters is
// inserted with a ";" and selected, so that typing on replaces it and Tab
// accepts it. Deleting never completes. Owners receive one text event per
// change, the completed text already in the field.
class CAutoCompleteTextCtrl : public wxTextCtrl
{
public:
    // For making the field by class name (dialog layouts); the layout's own
    // style then decides whether the field receives Tab.
    CAutoCompleteTextCtrl();
    // The style gains wxTE_PROCESS_TAB, so that Tab can accept a completion.
    CAutoCompleteTextCtrl(wxWindow* parent, int id, const wxString& value = wxEmptyString,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0, const wxValidator& validator = wxDefaultValidator,
                          const wxString& name = wxTextCtrlNameStr);

    // The completion words, in the order the owner stored them.
    wxArrayString words;

private:
    void OnTextEntered(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);

    // The next text change is not completed (a deleting key was pressed).
    bool m_Suppress = false;

    wxDECLARE_DYNAMIC_CLASS(CAutoCompleteTextCtrl);
    wxDECLARE_EVENT_TABLE();
};
