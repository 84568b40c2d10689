#include "BackupThread.h"

#include "Log.h"

#include <wx/module.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::mutex c_Mutex;
std::thread c_Thread;
std::atomic<bool> c_Cancel{false};
std::atomic<bool> c_Running{false};
std::atomic<bool> c_Result{true};

// Ends a running backup before the program's globals go.
class CBackupThreadModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { CBackupThread::Wait(true); }

private:
    wxDECLARE_DYNAMIC_CLASS(CBackupThreadModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(CBackupThreadModule, wxModule);
} // namespace

bool CBackupThread::Start(const CBackupJob& job, const wxString& folder, int keep, bool replaceToday,
                          const wxDateTime& today)
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    if (c_Running.load())
    {
        CLog::Debug("An automatic backup is still running; no second one is started.");
        return false;
    }
    if (c_Thread.joinable())
        c_Thread.join();
    c_Cancel = false;
    c_Running = true;
    // The thread gets copies of everything: strings made on this thread are
    // not shared with it.
    CBackupJob copy;
    copy.m_SettingsFolder = wxString(job.m_SettingsFolder.wc_str());
    for (const CBackupJob::Calendar& calendar : job.m_Calendars)
        copy.m_Calendars.push_back({wxString(calendar.m_Name.wc_str()), wxString(calendar.m_File.wc_str())});
    const wxString target(folder.wc_str());
    c_Thread = std::thread(
        [copy, target, keep, replaceToday, today]()
        {
            // A backup that nobody waits for gives way to the desktop: the
            // main thread and the calendars get the processor first.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
            c_Result = copy.Organize(target, keep, replaceToday, today, &c_Cancel);
            c_Running = false;
        });
    return true;
}

bool CBackupThread::Wait(bool cancel)
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    if (cancel)
        c_Cancel = true;
    if (c_Thread.joinable())
        c_Thread.join();
    return c_Result.load();
}
