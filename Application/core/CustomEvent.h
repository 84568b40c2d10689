#pragma once

#include <wx/arrstr.h>
#include <wx/event.h>

// The program's own command event. Its id names the request (2000 and up),
// its string, integer, extra-long and client-data fields carry the
// arguments. Worker threads queue it to the control window or to the window
// that asked for the work; it is handled on the main thread.
wxDECLARE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

enum eCustomEventId
{
    // client data: an Action* handed over with the event.
    CUSTOM_EVENT_EXECUTE_ACTION = 2000,
    // full settings refresh.
    CUSTOM_EVENT_REFRESH_SETTINGS = 2001,
    // string: message text; extra long: message-box style bits.
    CUSTOM_EVENT_SHOW_MESSAGE = 2002,
    // string: path of a file; integer: non-zero for quiet.
    CUSTOM_EVENT_INSTALL = 2003,
    // string: calendar name.
    CUSTOM_EVENT_RELOAD_COMPONENTS = 2004,
    // string: section, key and value joined by ";".
    CUSTOM_EVENT_WRITE_SETTING = 2005,
    // string: quick-add text, optionally "|-|" and a window reference.
    CUSTOM_EVENT_QUICK_ADD = 2006,
    // client data: the finished script download.
    CUSTOM_EVENT_SCRIPT_DOWNLOADED = 2007,
    // client data: the finished version download.
    CUSTOM_EVENT_VERSION_DOWNLOADED = 2008,
    // to the manager window: the calendars' contents changed.
    CUSTOM_EVENT_REFRESH_LIST = 2009,
    // string: calendar name; integer: 0 ok, 1 offline, 2 synchronising.
    CUSTOM_EVENT_UPDATE_STATUS = 2010,
    // string: calendar name; extra long: 1 success, 0 failure. Posted as a
    // CWriteReportEvent, which also names the items and the reason.
    CUSTOM_EVENT_EVENT_WRITTEN = 2011,
    // to the new-calendar wizard page: its action thread ended.
    CUSTOM_EVENT_THREAD_QUIT = 2012,
    // from a per-window settings dialog on OK; event object: the dialog.
    CUSTOM_EVENT_UPDATE_SKIN_SETTINGS = 2013,
    // manager window: filter changed.
    CUSTOM_EVENT_FILTER_CHANGED = 2014,
    // time-zone selector: zone chosen, and zone chosen with the selector closing.
    CUSTOM_EVENT_TIMEZONE_SELECTED = 2015,
    CUSTOM_EVENT_TIMEZONE_CLOSE = 2016,
    // manager window: reset the alarms, reset the status of the selection.
    CUSTOM_EVENT_RESET_ALARM = 2017,
    CUSTOM_EVENT_RESET_STATUS = 2018,
    // settings refresh that keeps the calendars.
    CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL = 2019,
    // string: the sign-in code.
    CUSTOM_EVENT_AUTH_CODE = 2020,
    // redraw every window.
    CUSTOM_EVENT_REDRAW_ALL = 2021,
};

// Queues the event on the handler's thread-safe pending queue; nothing
// happens without a handler. Callable from any thread.
void PostCustomEvent(wxEvtHandler* target, int id, const wxString& text, int integer = 0, long extraLong = 0);

// A calendar's report of one write or removal pass (event 2011): the
// calendar's name in the string, success in the extra long, and, besides,
// the UIDs of the items the pass was about (empty when the calendar did not
// say) and, for a failure, the reason as the user is told it. An editor
// that waits for its own item's write tells the reports apart by them.
class CWriteReportEvent : public wxCommandEvent
{
public:
    CWriteReportEvent(const wxString& calendar, bool success, const wxArrayString& uids, const wxString& reason);
    CWriteReportEvent(const CWriteReportEvent& other);
    wxEvent* Clone() const override { return new CWriteReportEvent(*this); }

    const wxArrayString& GetUids() const { return m_Uids; }
    const wxString& GetReason() const { return m_Reason; }

private:
    wxArrayString m_Uids;
    wxString m_Reason;
};

// Queues a write report to the handler; any thread.
void PostWriteReport(wxEvtHandler* target, const wxString& calendar, bool success, const wxArrayString& uids,
                     const wxString& reason);
