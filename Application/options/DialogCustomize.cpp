/*
 * Lets the user pick a display choice for each of ten editor fields and returns the result as a
 * layout text. The constructor loads the window from its XRC resource, reads the layout into a map
 * and sets the combo boxes; OnOK collects the selections and turns them back into text in
 * m_Layout. The fields, the combo boxes and their window ids share one index, so their orders must
 * agree.
 */
#include "DialogCustomize.h"

#include "EditorRules.h"
#include "Vantorelle.h"

#include <wx/combobox.h>
#include <wx/xrc/xmlres.h>
#include <wx/sizer.h>

namespace
{
const int c_FirstComboId = 1000;
// Positions in c_Fields and m_Combos; with the first id 1000, these boxes have the ids 1008 and
// 1009.
const int c_StatusIndex = 8;
const int c_PriorityIndex = 9;

// The sibling placed right before the window (its label).
wxWindow* PreviousSibling(wxWindow* window)
{
    wxWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    // Children are listed in creation order, so the label has to be created just before its box. A
    // first child has no predecessor and gives null.
    wxWindow* previous = nullptr;
    for (wxWindow* child : parent->GetChildren())
    {
        if (child == window)
            return previous;
        previous = child;
    }
    return nullptr;
}
} // namespace

// The order is fixed by the combo ids: entry i belongs to the box with the id 1000 + i.
const wxChar* const CDialogCustomize::c_Fields[10] = {
    wxS("Summary"),     wxS("StartEnd"),   wxS("Description"), wxS("Location"), wxS("Url"),
    wxS("Sensitivity"), wxS("Attachment"), wxS("Alarms"),      wxS("Status"),   wxS("Priority"),
};

wxBEGIN_EVENT_TABLE(CDialogCustomize, wxDialog) EVT_BUTTON(wxID_OK, CDialogCustomize::OnOK)
    wxEND_EVENT_TABLE()

        CDialogCustomize::CDialogCustomize(wxWindow* parent, wxString kind, wxString layout)
    : m_Kind(kind), m_Layout(layout)
{
    // Without its layout the dialog stays empty; OK is then never offered.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "CustomiseEditor"))
        Create(parent, wxID_ANY, wxEmptyString);
    SetTitle(_("Customize") + " .:. " + CVantorelle::GetApplicationTitle());
    // A missing box, or a control of another class, leaves a null pointer, which later uses check.
    for (int i = 0; i < 10; ++i)
        m_Combos[i] = dynamic_cast<wxComboBox*>(FindWindow(c_FirstComboId + i));

    const CIndexMap map = StringToMap(m_Layout);
    for (int i = 0; i < 10; ++i)
        if (m_Combos[i])
            SetCombo(m_Combos[i], c_Fields[i], map);

    // Events hide these two rows, but OnOK still writes the selections of the hidden boxes.
    if (m_Kind == "Event")
    {
        for (int index : {c_StatusIndex, c_PriorityIndex})
        {
            if (!m_Combos[index])
                continue;
            if (wxWindow* label = PreviousSibling(m_Combos[index]))
                label->Hide();
            m_Combos[index]->Hide();
        }
        // The dialog shrinks by the two hidden rows: its rows are as tall as
        // the desktop's choice boxes, so fixed heights would cut them off.
        if (m_Combos[c_PriorityIndex] && m_Combos[c_PriorityIndex]->GetParent())
            m_Combos[c_PriorityIndex]->GetParent()->InvalidateBestSize();
        if (GetSizer())
            GetSizer()->SetSizeHints(this);
    }
}

void CDialogCustomize::SetDefaults(CIndexMap& map)
{
    // Overwrites the fields found in the default layout and leaves other entries of the map alone.
    for (const auto& field : EditorRules::LayoutFromString(wxEmptyString))
        map[field.first] = field.second;
}

CIndexMap CDialogCustomize::StringToMap(wxString layout)
{
    // The editors read their layout with the same reader.
    return EditorRules::LayoutFromString(layout);
}

wxString CDialogCustomize::MapToString(CIndexMap map)
{
    wxString text;
    // Each field adds its name and index, both followed by a semicolon, as in "Url;2;".
    for (const auto& entry : map)
        text += entry.first + ";" + wxString::Format("%d", entry.second) + ";";
    return text;
}

void CDialogCustomize::SetCombo(wxComboBox* box, wxString field, const CIndexMap& map)
{
    const auto found = map.find(field);
    if (!box || found == map.end())
        return;
    // An index below 0 or past the last choice leaves the box as it is; with three choices, 0 to 2
    // are accepted.
    if (found->second >= 0 && static_cast<unsigned>(found->second) < box->GetCount())
        box->SetSelection(found->second);
}

void CDialogCustomize::OnOK(wxCommandEvent&)
{
    CIndexMap map;
    // A box without a selection gives -1, and a missing box is written the same way, so all ten
    // fields appear in the text.
    for (int i = 0; i < 10; ++i)
        map[c_Fields[i]] = m_Combos[i] ? m_Combos[i]->GetSelection() : -1;
    m_Layout = MapToString(map);
    // The layout is stored before the modal loop ends, ready for the caller to read.
    EndModal(wxID_OK);
}
