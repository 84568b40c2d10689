#pragma once

#include <wx/event.h>

// The program's own command event. Its id names the request (2000 and up),
// its string, integer, extra-long and client-data fields carry the
// arguments. Worker threads queue it to the control window or to the window
// that asked for the work; it is handled on the main thread.
wxDECLARE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

enum eCustomEventId
{
    // string: message text; extra long: message-box style bits.
    CUSTOM_EVENT_SHOW_MESSAGE = 2002,
    // string: calendar name.
    CUSTOM_EVENT_RELOAD_COMPONENTS = 2004,
    // string: section, key and value joined by ";".
    CUSTOM_EVENT_WRITE_SETTING = 2005,
    // string: calendar name; integer: 0 ok, 1 offline, 2 synchronising.
    CUSTOM_EVENT_UPDATE_STATUS = 2010,
    // string: calendar name; extra long: 1 success, 0 failure.
    CUSTOM_EVENT_EVENT_WRITTEN = 2011,
};

// Queues the event on the handler's thread-safe pending queue; nothing
// happens without a handler. Callable from any thread.
void PostCustomEvent(wxEvtHandler* target, int id, const wxString& text, int integer = 0, long extraLong = 0);
