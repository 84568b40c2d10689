#pragma once

#include <wx/event.h>

// The program's own command event. Its id names the request (2000 and up),
// its string, integer, extra-long and client-data fields carry the
// arguments. Worker threads queue it to the control window or to the window
// that asked for the work; it is handled on the main thread.
wxDECLARE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);
