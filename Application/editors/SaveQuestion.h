#pragma once

#include "DialogMessage.h"

#include <initializer_list>

// The editor's question about unsaved changes: "&Save" (5103, offered only
// when the item can be saved), "&Discard" (5104) and "&Cancel" (5101).
// Escape, and closing the box, mean Cancel: back to editing, never Discard
// (which the program's other boxes answer Escape with). A key of a button
// that is off does nothing.
class CSaveQuestion : public CDialogMessage
{
public:
    CSaveQuestion(wxWindow* parent, bool canSave);
    // Another question before a save, answered the same way: the buttons
    // (ids 5103, 5104 and 5101 only) in their order, Escape going back to
    // editing.
    struct Button
    {
        int m_Id;
        wxString m_Label;
    };
    CSaveQuestion(wxWindow* parent, const wxString& heading, const wxString& text,
                  std::initializer_list<Button> buttons);

    // Shows the box; 5103, 5104 or 5101.
    int Ask();

private:
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
