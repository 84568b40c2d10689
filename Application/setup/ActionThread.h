#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/thread.h>

class CCalendarHandler;
class wxEvtHandler;

// Runs a calendar handler's settings action (a sign-in's download, say)
// away from the main thread for the new-calendar wizard. Joinable: whoever
// started it cancels it, waits for it and deletes it before the handler it
// works on goes. When the action ends and the thread was not cancelled, it
// queues wxEVT_CUSTOM_EVENT 2012 to the target; the result and the message
// are written before that and read only after it arrives.
class CActionThread : public wxThread
{
public:
    CActionThread(wxEvtHandler* target, CCalendarHandler* handler);
    ~CActionThread() override;

    // From now on the thread posts nothing; the action itself runs to its
    // end (the handler's action has no way to be stopped).
    void Cancel();
    bool IsCancelled();

    // The indices of the settings the action made available.
    wxArrayInt m_Result;
    // The action's error text; empty when it succeeded.
    wxString m_Message;

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler* m_Target;
    CCalendarHandler* m_Handler; // not owned
    wxMutex m_Mutex;
    bool m_Cancelled = false; // under m_Mutex
};
