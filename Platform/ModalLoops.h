#pragma once

#include <wx/string.h>

// Ends what waits for the user above the main loop: a pop-up menu, the
// toolkit's modal dialogs and the dialogs GTK runs in loops of their own
// (native message boxes, the file chooser). Each ends as if the user had
// pressed Cancel or Escape, so the code that opened it goes on and returns.
// For a program that must end without waiting for an answer. Main thread
// only.
class CModalLoops
{
public:
    // Ends the innermost of them, the one whose loop runs now; its title (a
    // menu is "menu"), or an empty text when nothing was open. Only the
    // innermost loop can be told to end: the one below it runs again once
    // it has, and is ended by the next call (at the next idle time).
    static wxString EndInnermost();
};
