#pragma once

#include "PluginHandler.h"

#include <wx/thread.h>

#include <atomic>

class CiCalendarThread;
class CMonitorThread;

// The copy of a calendar's file settings that a thread of the handler keeps.
struct iCalendarSettings
{
    wxString fileName;
    bool monitor = false;
};

// The built-in handler "iCalendar Format": a calendar kept in one local
// iCalendar file. Its own settings live in the settings file under the group
// named after the plug-in and, inside it, the group named after the calendar.
//
// Threads: every operation runs on the main thread. The worker reaches the
// handler through its queue, its name and log functions, its last-read time
// and the monitor pause; the monitor through its name and log functions.
class CiCalendarHandler : public CPluginHandler
{
public:
    CiCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName);
    // Lets the worker carry out the writes still queued, then stops both
    // threads.
    ~CiCalendarHandler() override;

    CCalendarHandler* Duplicate() override;
    // Starts the worker (and the monitor when asked for) of an enabled
    // calendar.
    void Initialize(void* data) override;
    void SetEnabled(bool enabled) override;
    // A read-only calendar, or one whose file could not be read, refuses
    // writes and removals (and tells the editors so); otherwise they are
    // queued.
    bool Write(CIcalComponentArray& components) override;
    bool Remove(CIcalComponentArray& components) override;
    // Why the calendar refuses writes now, as the user reads it.
    wxString RefusalReason() const;
    bool CanImport(const wxString& path) override;
    // Fills the array with copies (the caller owns them), masters before
    // their exceptions. False when it read no event or task.
    bool Import(CIcalComponentArray& components, const wxString& path) override;
    wxString GetImportProblem() override;
    bool Export(const CIcalComponentArray& components, const wxString& path) override;
    bool SaveAttachment(const wxString& source, const wxString& target) override;
    // After another program changed the file, the worker reads again only
    // what changed (see CiCalendarThread::ReadItems), unless it found too
    // much changed the last time it was asked: then false.
    bool Reread() override;
    // Called by the worker that found too much changed: the reload asked for
    // reads the calendar whole.
    void AskForWholeRead();
    void RequestStop() override;
    wxString GetImportString() override;
    wxString GetExportString() override;
    CalendarHandlerSetting** GetSettings(bool flag) override;
    void SetSettings(CalendarHandlerSetting** settings) override;
    wxString GetBackupFile() override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;
    // A file that the calendar reader refuses (no calendar in it, a broken
    // structure) is refused with the reader's first reason; a missing file
    // is written as an empty calendar.
    bool PrepareCalendarFile(const wxString& path, wxString& reason) override;

    void ReadSettings();
    void WriteSettings();
    // A new record owned by the caller.
    iCalendarSettings* DuplicateSettings();
    // Puts the calendar's name into the calendar's X-WR-CALNAME. Reads only
    // the name, so the worker may call it.
    void UpdateXCalName(icalcomponent* calendar);
    // A new VCALENDAR with this program's PRODID, VERSION and METHOD, owned
    // by the caller.
    static icalcomponent* NewCalendar();

    void StartMonitor();
    // Called by the worker around its own changes of the file, so that they
    // are not taken for outside changes.
    void PauseMonitor();
    void ResumeMonitor();
    // Asks the threads to stop, then waits for them and deletes them.
    void StopThreads();

    // Two records and the null pointer that ends the array.
    CalendarHandlerSetting* m_Settings[3];
    // As configured: a relative name is relative to the settings folder.
    wxString m_Filename;
    bool m_Monitor = false;
    CMonitorThread* m_MonitorThread = nullptr;
    std::atomic<bool> m_WholeRead{false};
    CiCalendarThread* m_Thread = nullptr;
    bool m_Initialized = false;
    // Why the last Import read the file only in part, or not at all.
    wxString m_ImportProblem;

private:
    void StartWorker();
    // Tells the log and whoever waits for the items' write that the
    // calendar refused them.
    void Refuse(const CIcalComponentArray& components, bool writing);
    // Guards m_MonitorThread against the worker's pause and resume while the
    // main thread starts or stops the monitor.
    wxMutex m_MonitorMutex;

    // Moves the configuration into this calendar's group and gives the group
    // it was in, to be restored with SetPath.
    wxString EnterSettingsGroup();
};
