/*
 * Fills a message box with a question and its buttons. Ask runs it modally and reduces the result
 * to one of three ids. Meanwhile the key hook sees keys before the buttons do and answers them,
 * drops them or passes them on.
 */
#include "SaveQuestion.h"

#include <wx/button.h>
#include <wx/intl.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CSaveQuestion, CDialogMessage)
    EVT_CHAR_HOOK(CSaveQuestion::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

CSaveQuestion::CSaveQuestion(wxWindow* parent, bool canSave)
    : CDialogMessage(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    AddButton(wxID_YES, _("&Save"), canSave);
    AddButton(wxID_NO, _("&Discard"), true);
    AddButton(wxID_CANCEL, _("&Cancel"), true);
    AddMessage(wxICON_QUESTION, _("Do you want to save the changes?"), _("You have made some changes to the fields."));
}

CSaveQuestion::CSaveQuestion(wxWindow* parent, const wxString& heading, const wxString& text,
                             std::initializer_list<Button> buttons)
    : CDialogMessage(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    for (const Button& button : buttons)
        AddButton(button.m_Id, button.m_Label, true);
    AddMessage(wxICON_QUESTION, heading, text);
}

int CSaveQuestion::Ask()
{
    const int answer = ShowModal();
    // Any code other than Yes or No becomes Cancel, so an unexpected end neither saves nor
    // discards.
    return answer == wxID_YES || answer == wxID_NO ? answer : wxID_CANCEL;
}

void CSaveQuestion::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        // EndModal needs a running ShowModal; otherwise the return code is set and the window
        // hidden by hand.
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
        {
            SetReturnCode(wxID_CANCEL);
            Hide();
        }
        return;
    }
    // The mnemonic of a button that is off (Save of an item that cannot be
    // saved) must not answer for it.
    const wxWindow* save = FindWindow(wxID_YES);
    const int key = event.GetKeyCode();
    if (save && !save->IsEnabled() && key > 0 && key < 128)
    {
        const wxString label = save->GetLabel().Upper();
        const int amp = label.Find('&');
        // With "&Save" the character after the ampersand is S, so the S key stops here while Save
        // is off.
        if (amp != wxNOT_FOUND && static_cast<size_t>(amp) + 1 < label.length() &&
            label[static_cast<size_t>(amp) + 1] == wxToupper(key))
            return;
    }
    event.Skip();
}
