/*
 * Completes the last value of a ";" list through a chain of events. A deleting key sets m_Suppress
 * before the text changes, and the text event that follows uses the flag up instead of completing.
 * Idle time clears a flag that no text event used.
 */
#include "AutoCompleteTextCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CAutoCompleteTextCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CAutoCompleteTextCtrl, wxTextCtrl)
    EVT_TEXT(wxID_ANY, CAutoCompleteTextCtrl::OnTextEntered)
    EVT_IDLE(CAutoCompleteTextCtrl::OnIdle)
    EVT_KEY_DOWN(CAutoCompleteTextCtrl::OnKeyDown)
    EVT_CHAR(CAutoCompleteTextCtrl::OnChar)
wxEND_EVENT_TABLE()

CAutoCompleteTextCtrl::CAutoCompleteTextCtrl() = default;

CAutoCompleteTextCtrl::CAutoCompleteTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                                             const wxSize& size, long style, const wxValidator& validator,
                                             const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_TAB, validator, name)
{
}

void CAutoCompleteTextCtrl::OnTextEntered(wxCommandEvent& event)
{
    // Owners always hear of the change; what follows only completes it.
    event.Skip();
    if (m_Suppress)
    {
        m_Suppress = false;
        return;
    }
    const long insertion = GetInsertionPoint();
    const wxString text = GetValue();
    // Only typing at the very end completes; a change in the middle leaves the text alone.
    if (insertion != GetLastPosition())
        return;

    wxString prefix;
    wxString token = text;
    // Searches from the end. "Work; ho" splits into the prefix "Work; " and the token "ho"; the
    // word "Home" then gives "Work; Home;" with characters 8 to 11 selected.
    const int separator = text.Find(';', true);
    if (separator != wxNOT_FOUND)
    {
        size_t end = separator + 1;
        while (end < text.length() && text[end] == ' ')
            ++end;
        prefix = text.Left(end);
        token = text.Mid(end);
    }
    token.MakeLower();
    // An empty token would match the first word, so a bare ";" would bring a completion nobody
    // began.
    if (token.empty())
        return;

    for (const wxString& word : words)
    {
        if (!word.Lower().StartsWith(token))
            continue;
        // The whole word typed, in any case: nothing to add.
        if (word.length() == token.length())
            return;
        // Set without a second text event: the one being handled reaches
        // the owner with the completed text.
        ChangeValue(prefix + word + ";");
        SetSelection(insertion, GetLastPosition());
        return;
    }
}

void CAutoCompleteTextCtrl::OnIdle(wxIdleEvent& event)
{
    // Backspace at the start of the text changes nothing and raises no text event; a flag left set
    // would stop the next typed letter from completing.
    m_Suppress = false;
    event.Skip();
}

void CAutoCompleteTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_CLEAR:
    case WXK_NUMPAD_DELETE:
        m_Suppress = true;
        break;
    case WXK_TAB:
    {
        long from = 0;
        long to = 0;
        GetSelection(&from, &to);
        // A completion follows at least one typed letter, so its selection never starts at 0. A
        // selection from 0, such as the whole text, is therefore no completion and Tab moves on.
        if (from != to && from != 0)
            SetInsertionPointEnd();
        else
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        break;
    }
    default:
        break;
    }
    event.Skip();
}

void CAutoCompleteTextCtrl::OnChar(wxKeyEvent& event)
{
    // Tab accepts or moves on (see OnKeyDown); it never enters the text.
    if (event.GetKeyCode() == WXK_TAB)
        return;
    event.Skip();
}
