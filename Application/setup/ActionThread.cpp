/*
 * Runs one settings action of a calendar handler on its own thread and reports the end to the
 * target as an event. Entry calls the action without holding the mutex, so Cancel never has to
 * wait for it. Cancel only raises a flag, which Entry looks at once, after the action has
 * returned.
 */
#include "ActionThread.h"

#include "CalendarHandler.h"
#include "CustomEvent.h"
#include "Log.h"

#include <wx/event.h>

CActionThread::CActionThread(wxEvtHandler* target, CCalendarHandler* handler)
    : wxThread(wxTHREAD_JOINABLE), m_Target(target), m_Handler(handler)
{
    CLog::Debug("Action thread created.");
}

CActionThread::~CActionThread()
{
    CLog::Debug("Action thread deleted.");
}

void CActionThread::Cancel()
{
    CLog::Debug("Action thread cancel started.");
    {
        wxMutexLocker lock(m_Mutex);
        m_Cancelled = true;
    }
    CLog::Debug("Action thread cancel finished.");
}

bool CActionThread::IsCancelled()
{
    wxMutexLocker lock(m_Mutex);
    return m_Cancelled;
}

wxThread::ExitCode CActionThread::Entry()
{
    CLog::Debug("Started the action thread.");
    wxString message;
    // Without a handler the result and message stay empty, and the end is still reported.
    wxArrayInt result = m_Handler ? m_Handler->RunSettingsAction(message) : wxArrayInt();
    m_Result = result;
    m_Message = message;
    // Checked and posted under the lock: a Cancel that returned has either
    // seen the event queued or made sure none will be.
    {
        wxMutexLocker lock(m_Mutex);
        if (!m_Cancelled && m_Target)
        {
            wxCommandEvent finished(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_THREAD_QUIT);
            m_Target->AddPendingEvent(finished);
        }
    }
    CLog::Debug("Stopped the action thread.");
    return 0;
}
