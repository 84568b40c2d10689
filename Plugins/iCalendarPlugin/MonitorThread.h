#pragma once

#include <wx/datetime.h>
#include <wx/thread.h>

class CiCalendarHandler;
struct iCalendarSettings;

// Watches a calendar file for changes made by other programs: once a second
// it compares the file's size and modification time with the values last
// recorded and asks for a reload of the calendar when they differ.
//
// Threads: the loop runs on its own thread; the calendar's worker pauses
// and resumes it around its own writes (Disable, Enable); the main thread
// creates, stops and deletes it. m_StateMutex guards the recorded state and
// is never held while the file is looked at or a reload is asked for.
class CMonitorThread : public wxThread
{
public:
    // Takes the settings over; their file name is absolute.
    CMonitorThread(CiCalendarHandler* handler, iCalendarSettings* settings);
    ~CMonitorThread() override;

    // Records the file's current size and time and looks for changes again.
    void Enable();
    void Disable();

    // Asks the loop to end without waiting; call it on every thread that is
    // to stop before waiting for any.
    void RequestQuit();
    // Asks the loop to end and waits for it (joined, never killed).
    void QuitThread();

protected:
    ExitCode Entry() override;

private:
    bool ShouldQuit();
    // Size and modification time of the file; false when it cannot be read.
    bool ReadState(wxULongLong& size, wxDateTime& modified);

    CiCalendarHandler* m_Handler;
    iCalendarSettings* m_FileSettings;
    wxMutex m_StateMutex;
    bool m_Enabled = false;
    wxULongLong m_LastSize = 0;
    wxDateTime m_LastModified;
    wxMutex m_QuitMutex;
    bool m_Quit = false;
    wxMutex m_ConditionMutex;
    wxCondition m_QuitCondition;
    // Set under m_ConditionMutex when the loop has left.
    bool m_Exited = false;
};
