/*
 * Completes typed text from the list by comparing each text event with the text the previous one
 * left. Putting the completed item in place can raise a further text event, which m_Completing
 * keeps from starting another search. A list pick sets m_ListPick, which holds until the next text
 * event.
 */
#include "AutoCompleteComboBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(CAutoCompleteComboBox, wxBitmapComboBox);

wxBEGIN_EVENT_TABLE(CAutoCompleteComboBox, wxBitmapComboBox)
    EVT_TEXT(wxID_ANY, CAutoCompleteComboBox::OnTextUpdated)
    EVT_COMBOBOX(wxID_ANY, CAutoCompleteComboBox::OnComboBox)
wxEND_EVENT_TABLE()

CAutoCompleteComboBox::CAutoCompleteComboBox() = default;

CAutoCompleteComboBox::CAutoCompleteComboBox(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                                             const wxSize& size, int n, const wxString choices[], long style,
                                             const wxValidator& validator, const wxString& name)
    : wxBitmapComboBox(parent, id, value, pos, size, n, choices, style | wxTE_PROCESS_TAB, validator, name)
{
}

void CAutoCompleteComboBox::OnTextUpdated(wxCommandEvent& event)
{
    const wxString text = GetValue();
    // Deleting the completed rest of "cal" brings back "cal", no longer than the previous text, so
    // nothing is completed again.
    if (!m_ListPick && !m_Completing && m_PreviousText.length() < text.length() &&
        text.Lower().StartsWith(m_PreviousText.Lower()))
    {
        const long insertion = GetInsertionPoint();
        const wxString typed = text.Left(insertion);
        // Nothing typed before the caret (a value the program set leaves it
        // at the start) matches every item: the value stays as it is.
        for (unsigned int i = 0; i < GetCount() && !typed.empty(); ++i)
        {
            const wxString item = GetString(i);
            if (item.length() < typed.length() || item.Left(typed.length()).CmpNoCase(typed) != 0)
                continue;
            m_Completing = true;
            SetSelection(static_cast<int>(i));
            m_Completing = false;
            // With "cal" typed and "Calendar" found, characters 3 to 8 are selected and the next
            // key replaces them.
            SetSelection(insertion, static_cast<long>(GetValue().length()));
            break;
        }
    }
    m_ListPick = false;
    // This keeps the typed text, not the completed one: after "cal", "cale" is longer and
    // completes again.
    if (!m_Completing)
        m_PreviousText = text;
    event.Skip();
}

void CAutoCompleteComboBox::OnComboBox(wxCommandEvent& event)
{
    m_ListPick = true;
    event.Skip();
}
