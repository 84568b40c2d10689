/*
 * Builds the program's command events and queues them for the target's thread to handle. Each
 * string is cloned on its way into an event, so the sending and the receiving thread do not share
 * a buffer. A null target drops the request silently.
 */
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
    // The queue takes ownership of a heap copy, because the local event ends with this call.
    wxQueueEvent(target, event.Clone());
}

namespace
{
// Texts that cross threads get buffers of their own.
wxArrayString CloneAll(const wxArrayString& texts)
{
    wxArrayString copies;
    copies.reserve(texts.size());
    for (const wxString& text : texts)
        copies.push_back(text.Clone());
    return copies;
}
} // namespace

CWriteReportEvent::CWriteReportEvent(const wxString& calendar, bool success, const wxArrayString& uids,
                                     const wxString& reason)
    : wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EVENT_WRITTEN), m_Uids(CloneAll(uids)), m_Reason(reason.Clone())
{
    SetString(calendar.Clone());
    SetExtraLong(success ? 1 : 0);
}

CWriteReportEvent::CWriteReportEvent(const CWriteReportEvent& other)
    : wxCommandEvent(other), m_Uids(CloneAll(other.m_Uids)), m_Reason(other.m_Reason.Clone())
{
    // The base copy may share its text with the original, so the text is set again from a clone.
    SetString(other.GetString().Clone());
}

void PostWriteReport(wxEvtHandler* target, const wxString& calendar, bool success, const wxArrayString& uids,
                     const wxString& reason)
{
    if (!target)
        return;
    // The queue deletes the event once it is handled.
    wxQueueEvent(target, new CWriteReportEvent(calendar, success, uids, reason));
}
