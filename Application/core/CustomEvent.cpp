#include "CustomEvent.h"

wxDEFINE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

void PostCustomEvent(wxEvtHandler* target, int id, const wxString& text, int integer, long extraLong)
{
    if (!target)
        return;
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, id);
    // The event crosses threads: its text must not share a buffer with the
    // caller's copy.
    event.SetString(text.Clone());
    event.SetInt(integer);
    event.SetExtraLong(extraLong);
    wxQueueEvent(target, event.Clone());
}
