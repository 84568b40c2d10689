#pragma once

#include "Util.h"

#include <wx/dialog.h>
#include <wx/string.h>

class wxComboBox;

// The editor field layout dialog: one choice box per optional field of the
// event or task editor, whose entry index is the page the field is shown on
// (0 the editor's main panel, 1 its additional panel).
//
// The layout text is a sequence of "name;page;" pairs. The reader never
// refuses a text: unknown names are carried, missing fields keep their
// defaults, and pages that are no number or negative read as 0.
class CDialogCustomize : public wxDialog
{
public:
    // kind "Event" edits the event editor's layout (the task fields are
    // hidden); any other kind the task editor's. Not shown.
    CDialogCustomize(wxWindow* parent, wxString kind, wxString layout);

    // The layout text: the one handed in until OK replaces it.
    const wxString& GetLayout() const { return m_Layout; }
    const wxString& GetKind() const { return m_Kind; }
    // The choice box of a field (0 "Summary" ... 9 "Priority").
    wxComboBox* GetCombo(int index) const { return m_Combos[index]; }

    static CIndexMap StringToMap(wxString layout);
    // One pair per entry, in the map's order; an empty map gives "".
    static wxString MapToString(CIndexMap map);
    static void SetDefaults(CIndexMap& map);
    // Selects the entry whose index is the field's page when the map holds
    // the field.
    static void SetCombo(wxComboBox* box, wxString field, const CIndexMap& map);

    // The fields the dialog edits, in the order of their boxes (ids 1000 to
    // 1009).
    static const wxChar* const c_Fields[10];

private:
    void OnOK(wxCommandEvent& event);

    wxString m_Kind;
    wxString m_Layout;
    wxComboBox* m_Combos[10] = {};

    wxDECLARE_EVENT_TABLE();
};
