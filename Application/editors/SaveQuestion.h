#pragma once

#include "DialogMessage.h"

// The editor's question about unsaved changes: "&Save" (5103, offered only
// when the item can be saved), "&Discard" (5104) and "&Cancel" (5101).
// Escape, and closing the box, mean Cancel: back to editing, never Discard
// (which the program's other boxes answer Escape with). A key of a button
// that is off does nothing.
class CSaveQuestion : public CDialogMessage
{
public:
    CSaveQuestion(wxWindow* parent, bool canSave);

    // Shows the box; 5103, 5104 or 5101.
    int Ask();

private:
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
