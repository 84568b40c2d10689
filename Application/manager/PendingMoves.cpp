/*
 * Holds the unfinished moves and settles them when write reports arrive. The object is registered
 * as a listener only while moves are waiting: Add registers it, and Clear or the report that
 * settles the last move ends that. A report first takes its moves off the list, then changes the
 * store, warns on failure and has the views refreshed.
 */
#include "PendingMoves.h"

#include "CalendarManager.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "Log.h"
#include "ShellApplication.h"

#include <wx/window.h>

CPendingMoves& CPendingMoves::Get()
{
    static CPendingMoves moves;
    return moves;
}

CPendingMoves::~CPendingMoves()
{
    Listen(false);
}

void CPendingMoves::Listen(bool on)
{
    // Add asks for this with every move, so the check keeps the object from being registered
    // twice.
    if (on == m_Listening)
        return;
    m_Listening = on;
    if (on)
        AddWriteReportListener(this);
    else
        RemoveWriteReportListener(this);
}

void CPendingMoves::Add(const wxString& uid, const wxString& target, const wxArrayString& sources)
{
    m_Moves.push_back({uid, target, sources});
    Listen(true);
}

void CPendingMoves::Clear()
{
    m_Moves.clear();
    Listen(false);
}

void CPendingMoves::OnWriteReport(bool success, const wxString& calendar, const wxArrayString& uids,
                                  const wxString& reason)
{
    std::vector<Move> settled;
    // The index advances only when nothing was erased, since erasing shifts the next move into the
    // same place.
    for (size_t i = 0; i < m_Moves.size();)
    {
        // A report that names no items is about everything of the pass.
        if (m_Moves[i].target == calendar && (uids.empty() || uids.Index(m_Moves[i].uid, true) != wxNOT_FOUND))
        {
            settled.push_back(m_Moves[i]);
            m_Moves.erase(m_Moves.begin() + static_cast<long>(i));
        }
        else
            i++;
    }
    if (m_Moves.empty())
        Listen(false);
    // Reports about writes that belong to no move end here, without a message or redraw.
    if (settled.empty())
        return;
    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return;
    CCalendarHandler* target = store->FindHandler(calendar);
    for (const Move& move : settled)
    {
        if (success)
        {
            // With an item moved from A and B to C, success deletes it from A and B, while failure
            // deletes it from C alone. A source whose handler is not found is skipped.
            for (const wxString& source : move.sources)
                if (CCalendarHandler* handler = store->FindHandler(source))
                    if (!store->DeleteComponent(move.uid, handler, true, false))
                        CLog::WarningArgs(L"The moved item %s stays in the calendar \"%s\" as well.",
                                          move.uid.wc_str(), source.wc_str());
        }
        else if (target)
        {
            // The store listed the item in the target since the copy was
            // handed in; the calendar does not have it.
            store->DeleteComponent(move.uid, target, false, true);
        }
    }
    // One warning covers the whole report, however many moves it settled.
    if (!success)
    {
        CLog::WarningArgs(L"The calendar \"%s\" did not take the moved items; they stay where they were.",
                          calendar.wc_str());
        wxString message = wxString::Format(_("The items could not be written to the calendar \"%s\". "
                                              "They were left in the calendars they came from."),
                                            calendar);
        if (!reason.empty())
            message += "\n\n" + reason;
        CDialogMessage::Warning(wxWindow::FindWindowByName("NewManager"), _("Operation failed!"), message);
    }
    // The window is looked up again instead of being kept from before the message, and nothing is
    // posted when there is none.
    if (wxWindow* manager = wxWindow::FindWindowByName("NewManager"))
        PostCustomEvent(manager, CUSTOM_EVENT_REFRESH_LIST, wxString());
    if (application)
        application->RedrawAll(false, false);
}
