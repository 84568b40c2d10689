/*
 * Compares the watched file's size and time with a recorded pair in a loop, and reports each
 * difference once. Entry takes the first record through Enable, then works from a copy of the
 * shared state, looks at the file with no lock held, and checks again under m_StateMutex before it
 * records and reports. Stopping takes two steps: RequestQuit sets a flag that the loop polls, and
 * QuitThread waits for m_Exited and then joins. The handler must outlive the thread, which logs
 * through it until its end.
 */
#include "MonitorThread.h"

#include "Clock.h"
#include "Log.h"
#include "PluginInterface.h"
#include "iCalendarHandler.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <sys/stat.h>

namespace
{
// The pointer goes into the string's own storage. A temporary such as TimeText's result lasts
// until the end of the full call it is passed to, which is long enough for the log.
const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

// An invalid time stands for a file that could not be looked at; it is logged as empty text
// because it cannot be formatted.
wxString TimeText(const wxDateTime& time)
{
    return time.IsValid() ? time.Format() : wxString();
}
} // namespace

CMonitorThread::CMonitorThread(CiCalendarHandler* handler, iCalendarSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_FileSettings(settings),
      m_StateMutex(wxMUTEX_RECURSIVE), m_QuitMutex(wxMUTEX_RECURSIVE), m_ConditionMutex(wxMUTEX_DEFAULT),
      m_QuitCondition(m_ConditionMutex)
{
}

// The settings were handed over in the constructor, so deleting a thread that never ran frees them
// too.
CMonitorThread::~CMonitorThread()
{
    if (m_Handler)
        m_Handler->Log(LOG_DEBUG, L"MonitorThread: Destructor");
    delete m_FileSettings;
}

bool CMonitorThread::ReadState(wxULongLong& size, wxDateTime& modified)
{
    // Seconds and nanoseconds: two writes within one second differ too.
    struct stat info;
    if (stat(m_FileSettings->fileName.fn_str(), &info) != 0)
    {
        modified = wxDateTime();
        return false;
    }
    size = static_cast<unsigned long long>(info.st_size);
    // Kept to the millisecond: 12 s and 345678901 ns become 12 * 1000 + 345 = 12345.
    modified = wxDateTime(
        wxLongLong(static_cast<long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000));
    return true;
}

// What is on disk now becomes the state to compare with, so a write made between Disable and
// Enable raises no reload. For a missing file, size 0 and an invalid time are recorded, and its
// later appearance counts as a change.
void CMonitorThread::Enable()
{
    wxULongLong size = 0;
    wxDateTime modified;
    ReadState(size, modified);
    wxMutexLocker lock(m_StateMutex);
    m_Enabled = true;
    m_LastSize = size;
    m_LastModified = modified;
}

void CMonitorThread::Disable()
{
    wxMutexLocker lock(m_StateMutex);
    m_Enabled = false;
}

bool CMonitorThread::ShouldQuit()
{
    wxMutexLocker lock(m_QuitMutex);
    return m_Quit;
}

void CMonitorThread::RequestQuit()
{
    wxMutexLocker lock(m_QuitMutex);
    m_Quit = true;
}

wxThread::ExitCode CMonitorThread::Entry()
{
    Enable();
    const wxString path = m_FileSettings->fileName;
    {
        wxMutexLocker lock(m_StateMutex);
        m_Handler->LogArgs(LOG_MESSAGE, L"Monitoring file \"%s\" Modified: %s Size: %i", W(path),
                           W(TimeText(m_LastModified)), static_cast<int>(m_LastSize.GetValue()));
    }

    while (!ShouldQuit())
    {
        bool enabled;
        wxULongLong lastSize;
        wxDateTime lastModified;
        {
            wxMutexLocker lock(m_StateMutex);
            enabled = m_Enabled;
            lastSize = m_LastSize;
            lastModified = m_LastModified;
        }
        if (enabled)
        {
            wxULongLong size = 0;
            wxDateTime modified;
            // A missing file is no change: its return is.
            if (ReadState(size, modified) && (size != lastSize || modified != lastModified))
            {
                bool changed;
                {
                    // The worker may have paused the monitor, written and
                    // resumed it meanwhile, recording its own write: compare
                    // again with what is recorded now.
                    wxMutexLocker lock(m_StateMutex);
                    changed = m_Enabled && (size != m_LastSize || modified != m_LastModified);
                    if (changed)
                    {
                        // Recorded before the reload is asked for, so that the next round does not
                        // report the same state again.
                        m_LastSize = size;
                        m_LastModified = modified;
                    }
                }
                if (changed)
                {
                    m_Handler->LogArgs(LOG_MESSAGE, L"Noticed a change in file \"%s\" Modified: %s Size: %i",
                                       W(path), W(TimeText(modified)), static_cast<int>(size.GetValue()));
                    Vantorelle_ReloadComponents(m_Handler->m_Name);
                }
            }
        }
        // Ten short sleeps instead of one long one: a request to quit is noticed after about 100
        // ms.
        for (int slept = 0; slept < 1000 && !ShouldQuit(); slept += 100)
            wxMilliSleep(100);
    }

    m_Handler->LogArgs(LOG_MESSAGE, L"Stopped monitoring file \"%s\"", W(path));
    wxMutexLocker lock(m_ConditionMutex);
    if (lock.IsOk())
    {
        m_Handler->Log(LOG_DEBUG, L"MonitorThread: Broadcast");
        // Set under the mutex that QuitThread holds while it tests m_Exited, so the broadcast
        // cannot fall between that test and its wait.
        m_Exited = true;
        m_QuitCondition.Broadcast();
    }
    return 0;
}

void CMonitorThread::QuitThread()
{
    m_Handler->Log(LOG_DEBUG, L"MonitorThread: QuitThread START");
    RequestQuit();
    m_Handler->Log(LOG_DEBUG, L"MonitorThread: Waiting to quit...");
    {
        wxMutexLocker lock(m_ConditionMutex);
        // A fixed end rather than a fresh 5000 ms per wait: a wake after 2000 ms without m_Exited
        // leaves 3000 ms for the next one.
        const long long deadline = CClock::SteadyMillis() + 5000;
        while (!m_Exited)
        {
            const long long left = deadline - CClock::SteadyMillis();
            if (left <= 0)
                break;
            // The wait releases m_ConditionMutex, which the loop needs to set m_Exited.
            m_QuitCondition.WaitTimeout(static_cast<unsigned long>(left));
        }
        if (!m_Exited)
            m_Handler->Log(LOG_DEBUG, L"MonitorThread: Timeout");
    }
    // The loop only looks at the file's size and time; it ends within a
    // round, so joining is safe.
    Wait();
    m_Handler->Log(LOG_DEBUG, L"MonitorThread: QuitThread END");
}
