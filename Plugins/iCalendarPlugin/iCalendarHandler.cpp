/*
 * Connects a calendar with its iCalendar file: it keeps the settings, runs a worker thread and, if
 * wanted, a monitor thread, and imports, exports and prepares whole files. Initialize or
 * SetEnabled starts the threads; StopThreads ends the worker before the monitor, and
 * m_MonitorMutex guards the monitor's pointer between threads. Write and Remove pass items on to
 * the base class unless the calendar refuses writes, in which case the items are reported as not
 * written. Import, Export and PrepareCalendarFile work directly on the path they are given, on the
 * caller's thread.
 */
#include "iCalendarHandler.h"

#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "Clock.h"
#include "Log.h"
#include "MonitorThread.h"
#include "PluginInterface.h"
#include "ReservedNames.h"
#include "SafeFile.h"
#include "Util.h"
#include "iCalendarThread.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

CiCalendarHandler::CiCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName)
    : CPluginHandler(config, name, pluginName)
{
    m_Settings[0] = new CalendarHandlerSetting;
    m_Settings[1] = new CalendarHandlerSetting;
    // GetSettings hands out the array without a count; the null slot marks its end.
    m_Settings[2] = nullptr;
    // Until the worker has read the file, nobody knows whether it can be.
    SetStorageState(STORAGE_NOT_READ);
    ReadSettings();
}

CiCalendarHandler::~CiCalendarHandler()
{
    // Comes first because both threads hold a pointer to this handler and use it until they have
    // ended.
    StopThreads();
    delete m_Settings[0];
    delete m_Settings[1];
    m_Settings[0] = m_Settings[1] = nullptr;
}

// Returns the group that was current before; the caller must set it again when done. For plug-in
// "P" and calendar "Home" the group is "/P/Home", and without a calendar name it is "/P". The
// leading separator makes the path absolute, so the group found on entry does not matter.
wxString CiCalendarHandler::EnterSettingsGroup()
{
    // The global configuration has no lock and every user expects to find it
    // in the group it left. Going back to the remembered group (rather than
    // up a counted number of levels) also holds for a calendar name that
    // contains the group separator.
    const wxString previous = m_Config->GetPath();
    wxString group = "/" + m_PluginName;
    if (!m_Name.empty())
        group += "/" + m_Name;
    m_Config->SetPath(group);
    return previous;
}

// Entries that are not stored yet give an empty file name and no monitoring.
void CiCalendarHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString previous = EnterSettingsGroup();
    m_Filename = m_Config->Read("Filename", wxEmptyString);
    m_Monitor = m_Config->ReadBool("Monitor", false);
    m_Config->SetPath(previous);
}

void CiCalendarHandler::WriteSettings()
{
    // The wizard's throw-away handler: its settings are never stored.
    if (!m_Config || CReservedNames::IsReserved(m_Name))
        return;
    const wxString previous = EnterSettingsGroup();
    m_Config->Write("Filename", m_Filename);
    m_Config->Write("Monitor", m_Monitor);
    m_Config->SetPath(previous);
}

// The caller owns the copy. Each thread gets one of its own, so that a later SetSettings does not
// change a string another thread is reading.
iCalendarSettings* CiCalendarHandler::DuplicateSettings()
{
    iCalendarSettings* settings = new iCalendarSettings;
    settings->fileName = m_Filename;
    settings->monitor = m_Monitor;
    return settings;
}

CCalendarHandler* CiCalendarHandler::Duplicate()
{
    CiCalendarHandler* copy = new CiCalendarHandler(m_Config, m_Name.wc_str(), m_PluginName.wc_str());
    copy->DuplicateData(this);
    // Copies the contents, not the pointers: each handler deletes its own two settings in its
    // destructor.
    for (int i = 0; i < 2; ++i)
        *copy->m_Settings[i] = *m_Settings[i];
    return copy;
}

// Filled anew from the members on each call; the array and its entries stay the handler's.
// SetSettings reads them back by position, so the file name must stay at 0 and the monitor switch
// at 1.
CalendarHandlerSetting** CiCalendarHandler::GetSettings(bool)
{
    CalendarHandlerSetting* file = m_Settings[0];
    file->label = _("Filename");
    file->name = "Filename";
    file->type = SETTING_FILE;
    file->textValue = m_Filename;
    file->showInWizard = true;

    CalendarHandlerSetting* monitor = m_Settings[1];
    monitor->label = _("Monitor changes");
    monitor->name = "Monitor changes";
    monitor->type = SETTING_CHECKBOX;
    monitor->boolValue = m_Monitor;
    monitor->showInWizard = false;
    return m_Settings;
}

// Missing entries leave their members as they are; the settings are stored in either case. Threads
// already running keep the copies they were started with.
void CiCalendarHandler::SetSettings(CalendarHandlerSetting** settings)
{
    if (settings && settings[0])
    {
        m_Filename = settings[0]->textValue;
        if (settings[1])
            m_Monitor = settings[1]->boolValue;
    }
    WriteSettings();
}

wxString CiCalendarHandler::GetBackupFile()
{
    return m_Filename;
}

wxString CiCalendarHandler::GetWizardDescription()
{
    return _(
        "Choose a file for the calendar.\n\nYou can select an existing ics-file or type a new path name in "
        "which case a new file will be created.");
}

wxString CiCalendarHandler::GetSuggestedName()
{
    return wxFileName(m_Filename).GetName();
}

wxString CiCalendarHandler::GetImportString()
{
    return _("iCalendar files (*.ics)|*.ics|vCalendar files (*.vcs)|*.vcs");
}

wxString CiCalendarHandler::GetExportString()
{
    return _("iCalendar files (*.ics)|*.ics");
}

// Changes the name the calendar already carries instead of adding a second one. Without a calendar
// name nothing is touched, and a property that has no value is left alone.
void CiCalendarHandler::UpdateXCalName(icalcomponent* calendar)
{
    if (!calendar || m_Name.empty())
        return;
    icalproperty* property = GetFirstXProperty(calendar, "X-WR-CALNAME");
    if (!property)
    {
        property = icalproperty_new_x(m_Name.utf8_str().data());
        if (!property)
            return;
        icalproperty_set_x_name(property, "X-WR-CALNAME");
        icalcomponent_add_property(calendar, property);
        return;
    }
    if (icalproperty_get_value(property))
        icalproperty_set_x(property, m_Name.utf8_str().data());
}

void CiCalendarHandler::Initialize(void*)
{
    // Set for a disabled calendar too: SetEnabled starts threads only once this is true, so
    // enabling it later works.
    m_Initialized = true;
    if (!m_Enabled)
        return;
    StartWorker();
    if (m_Monitor)
        StartMonitor();
}

// Does nothing when a worker exists, so Initialize and SetEnabled may both call it.
void CiCalendarHandler::StartWorker()
{
    if (m_Thread)
        return;
    CiCalendarThread* thread = new CiCalendarThread(this, DuplicateSettings());
    wxThreadError error = thread->Create();
    if (error == wxTHREAD_NO_ERROR)
        error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        LogArgs(LOG_ERROR, L"Unable to start the iCalendar thread (%i)", static_cast<int>(error));
        delete thread;
        return;
    }
    // Stored only once the thread runs: RequestStop and StopThreads take a set pointer for a
    // worker they can stop and wait for.
    m_Thread = thread;
}

// Holds m_MonitorMutex only to look and to store, not while the thread is created, so that a
// PauseMonitor or ResumeMonitor meanwhile is not held up.
void CiCalendarHandler::StartMonitor()
{
    {
        wxMutexLocker lock(m_MonitorMutex);
        if (m_MonitorThread)
            return;
    }
    iCalendarSettings* settings = DuplicateSettings();
    wxFileName file(m_Filename);
    // The monitor needs an absolute name that does not depend on the current directory. With
    // "/data" as the base directory, "cal.ics" becomes "/data/cal.ics"; a leading "~" is expanded.
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, *Vantorelle_GetPath(9));
    settings->fileName = file.GetFullPath();

    CMonitorThread* thread = new CMonitorThread(this, settings);
    wxThreadError error = thread->Create();
    if (error == wxTHREAD_NO_ERROR)
        error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        LogArgs(LOG_ERROR, L"Unable to start the monitor thread (%i)", static_cast<int>(error));
        // The thread's destructor deletes the settings as well.
        delete thread;
        return;
    }
    wxMutexLocker lock(m_MonitorMutex);
    m_MonitorThread = thread;
}

// The lock is held through the call: StopThreads takes the pointer out under the same lock before
// it deletes the monitor, so the object cannot vanish in between. Without a monitor there is
// nothing to pause.
void CiCalendarHandler::PauseMonitor()
{
    wxMutexLocker lock(m_MonitorMutex);
    if (m_MonitorThread)
        m_MonitorThread->Disable();
}

void CiCalendarHandler::ResumeMonitor()
{
    wxMutexLocker lock(m_MonitorMutex);
    if (m_MonitorThread)
        m_MonitorThread->Enable();
}

// Only asks and does not wait, so several calendars can be told to stop before the first is waited
// for. StopThreads does the waiting.
void CiCalendarHandler::RequestStop()
{
    if (m_Thread)
    {
        m_Thread->RequestQuit();
        // A worker between passes would notice the flag only after its wait.
        WakeWorker();
    }
    wxMutexLocker lock(m_MonitorMutex);
    if (m_MonitorThread)
        m_MonitorThread->RequestQuit();
}

// May be called again, as the destructor does after SetEnabled(false): pointers already cleared
// are skipped.
void CiCalendarHandler::StopThreads()
{
    RequestStop();
    if (m_Thread)
    {
        // Waits for the writes still queued; the monitor keeps being paused
        // around them until the worker has left.
        m_Thread->QuitThread(m_Thread);
        delete m_Thread;
        m_Thread = nullptr;
    }
    CMonitorThread* monitor = nullptr;
    {
        // The pointer is taken out under the lock, but the wait below happens without it, since
        // QuitThread can take seconds and others need the mutex. From here on PauseMonitor and
        // ResumeMonitor find no monitor.
        wxMutexLocker lock(m_MonitorMutex);
        monitor = m_MonitorThread;
        m_MonitorThread = nullptr;
    }
    if (monitor)
    {
        monitor->QuitThread();
        delete monitor;
    }
}

void CiCalendarHandler::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (!enabled)
    {
        StopThreads();
        Vantorelle_SetTrayStatus(0, m_Name);
        return;
    }
    // Before Initialize only the flag is kept; Initialize then starts the threads itself.
    if (!m_Initialized)
        return;
    // A calendar enabled again needs its worker as much as its monitor:
    // without one its edits would only pile up in the queue.
    StartWorker();
    if (m_Monitor)
        StartMonitor();
}

// When writes are refused nothing reaches the base class: Refuse logs and reports the items, and
// the caller gets false.
bool CiCalendarHandler::Write(CIcalComponentArray& components)
{
    if (RefusesWrites())
    {
        Refuse(components, true);
        return false;
    }
    return CPluginHandler::Write(components);
}

bool CiCalendarHandler::Remove(CIcalComponentArray& components)
{
    if (RefusesWrites())
    {
        Refuse(components, false);
        return false;
    }
    return CPluginHandler::Remove(components);
}

// Meant for a calendar that refuses writes: whatever is not read-only is described as unreadable.
wxString CiCalendarHandler::RefusalReason() const
{
    if (m_ReadOnly)
        return wxString::Format(_("The calendar \"%s\" is read-only."), m_Name);
    return wxString::Format(_("The calendar \"%s\" cannot be read, and nothing is written to it until it can."),
                            m_Name);
}

void CiCalendarHandler::Refuse(const CIcalComponentArray& components, bool writing)
{
    // An empty list is neither logged nor reported, though Write and Remove still return false for
    // it.
    if (components.empty())
        return;
    if (m_ReadOnly)
        Log(LOG_WARNING, writing ? L"The calendar is read-only; the items were not written."
                                 : L"The calendar is read-only; the items were not removed.");
    else
        Log(LOG_WARNING, writing ? L"The calendar file cannot be read; the items were not written."
                                 : L"The calendar file cannot be read; the items were not removed.");
    wxArrayString uids;
    for (icalcomponent* component : components)
        uids.Add(GetGuid(component));
    Vantorelle_ComponentsWritten(false, m_Name, uids, RefusalReason());
}

// The ending alone decides for ics and vcs in any case, so "HOLIDAYS.ICS" passes without being
// opened, even if it does not exist; Import reports that later. Any other file must contain the
// calendar's BEGIN line in capitals.
bool CiCalendarHandler::CanImport(const wxString& path)
{
    const wxString suffix = path.Right(3).Lower();
    if (suffix == "ics" || suffix == "vcs")
        return true;
    // Checked first: the toolkit reports a file it cannot open with an error
    // box of its own.
    if (!wxFileName::FileExists(path))
        return false;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    wxString text;
    if (!file.ReadAll(&text, wxConvAuto()))
        return false;
    return text.Contains("BEGIN:VCALENDAR");
}

namespace
{
// The file's bytes; false when it is no regular file or cannot be read.
bool ReadWholeFile(const wxString& path, std::string& text)
{
    wxFFile file;
    if (wxFileName::FileExists(path))
    {
        // The caller reports the failure in its own words.
        wxLogNull quiet;
        file.Open(path, "rb");
    }
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length));
        // Cut to what was really read: if the file shrank from 1000 to 900 bytes after its length
        // was taken, no 100 zero bytes stay at the end.
        text.resize(file.Read(&text[0], text.size()));
    }
    return !file.Error();
}
} // namespace

// Adds the events and tasks to the caller's list and passes time zones to the program. Success
// means the list holds items, even if parts of the file could not be read; GetImportProblem then
// tells what was left out.
bool CiCalendarHandler::Import(CIcalComponentArray& components, const wxString& path)
{
    m_ImportProblem.clear();
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        LogArgs(LOG_ERROR, L"Unable to open file \"%s\" for reading.",
                static_cast<const wchar_t*>(path.wc_str()));
        m_ImportProblem = wxString::Format(_("Unable to open file \"%s\" for reading."), path);
        return false;
    }
    // Must be found out before Parse takes the text over; it only chooses the wording when nothing
    // was imported.
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    // The same cut and reading as the calendar's own file: what the
    // program writes back, it reads the same way.
    CCalendarFileText cut;
    cut.Parse(std::move(text));
    CCalendarItemText reader;
    std::vector<std::string> warnings;
    // The items point at pieces inside the cut, so the cut has to outlive this loop.
    for (const CCalendarItemText::ReadItem& item : reader.ReadFile(cut, warnings))
    {
        if (icalcomponent_isa(item.component) == ICAL_VTIMEZONE_COMPONENT)
        {
            Vantorelle_AddTimeZone(item.component);
            continue;
        }
        if (item.piece->derivedUid)
        {
            Log(LOG_ERROR, L"The item doesn't contain UID so a new one will be created.");
            wxString guid;
            Vantorelle_CreateGUID(guid);
            // Replaces the UID the reader derived from the piece, which the component already
            // carries here.
            icalcomponent_set_uid(item.component, guid.utf8_str().data());
        }
        components.push_back(item.component);
    }
    for (const std::string& warning : warnings)
        LogArgs(LOG_WARNING, L"An invalid date was left out of the item %s",
                static_cast<const wchar_t*>(wxString::FromUTF8(warning.c_str()).wc_str()));
    // What was not read goes to the user too: a file that is no calendar, or
    // one cut off or damaged, must not pass for one read whole. A long list
    // is cut short; the log has all of it.
    const size_t c_MostFaultsShown = 10;
    size_t shown = 0;
    for (const CCalendarFileText::Fault& fault : cut.Faults())
    {
        const wxString description = CiCalendarThread::DescribeFault(fault);
        LogArgs(fault.structural ? LOG_ERROR : LOG_WARNING, L"%s: %s", static_cast<const wchar_t*>(path.wc_str()),
                static_cast<const wchar_t*>(description.wc_str()));
        // The count goes on past the limit so that the rest can be named: 13 faults show ten
        // descriptions and "... and 3 more.", while exactly ten show no such line.
        if (shown++ < c_MostFaultsShown)
            m_ImportProblem += (m_ImportProblem.empty() ? "" : "\n") + description;
    }
    if (shown > c_MostFaultsShown)
        m_ImportProblem += "\n" + wxString::Format(_("... and %i more."), static_cast<int>(shown - c_MostFaultsShown));
    if (!components.empty())
        return true;
    // Reached without a text only when the cut recorded no fault: either the file is blank or its
    // calendar has neither events nor tasks.
    if (m_ImportProblem.empty())
        m_ImportProblem = blank ? _("The file is empty.") : _("The file holds no events or tasks.");
    LogArgs(LOG_ERROR, L"Nothing was imported from \"%s\".", static_cast<const wchar_t*>(path.wc_str()));
    return false;
}

// Belongs to the last Import, which clears it at its start; it can hold text after a successful
// one too.
wxString CiCalendarHandler::GetImportProblem()
{
    return m_ImportProblem;
}

// The caller owns the calendar and frees it with icalcomponent_free, which also frees whatever
// properties and components were added to it.
icalcomponent* CiCalendarHandler::NewCalendar()
{
    icalcomponent* calendar = icalcomponent_new_vcalendar();
    icalcomponent_add_property(
        calendar, icalproperty_new_prodid(
                      wxString::Format("-//Vantorelle/iCalendarPlugin V%i.%i//EN", 1, 15).utf8_str().data()));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    return calendar;
}

// True when a refresh was queued. False when a whole read had been asked for: nothing is queued,
// and the request is used up. Taking and clearing the flag is one atomic step, so a request set by
// another thread meanwhile is not lost.
bool CiCalendarHandler::Reread()
{
    if (m_WholeRead.exchange(false))
        return false;
    CreateOperation(true, ASYNC_OPERATION_REFRESH, CIcalComponentArray());
    return true;
}

void CiCalendarHandler::AskForWholeRead()
{
    // Set before the reload is asked for, so that a Reread this leads to already finds it.
    m_WholeRead = true;
    Vantorelle_ReloadComponents(m_Name);
}

// Creates the file if nothing has that name, otherwise only checks it and leaves its bytes alone.
// On false, `reason` holds a text for the user.
bool CiCalendarHandler::PrepareCalendarFile(const wxString& path, wxString& reason)
{
    // True for a directory as well, so a directory is not taken for a missing file; ReadWholeFile
    // then turns it down.
    if (!wxFileName::Exists(path))
    {
        // Without X-WR-CALNAME: the calendar has no name yet, and its first
        // write gives it the one the user chooses.
        icalcomponent* calendar = NewCalendar();
        char* text = icalcomponent_as_ical_string_r(calendar);
        // Stands as the reason when the library gives no text, because Replace is not called then.
        wxString error = "the calendar could not be put into text";
        const bool ok = text && CSafeFile::Replace(path, text, strlen(text), CSafeFile::Options(), error);
        if (text)
            icalmemory_free_buffer(text);
        icalcomponent_free(calendar);
        if (!ok)
            reason = wxString::Format(_("Unable to open file \"%s\" for writing."), path) + "\n" + error;
        return ok;
    }
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        reason = wxString::Format(_("Unable to open file \"%s\" for reading."), path);
        return false;
    }
    CCalendarFileText cut;
    cut.Parse(std::move(text));
    // A file of blank lines reads clean but holds no calendar either.
    const bool hasCalendar = !cut.m_Calendars.empty();
    // Only faults of the file's structure, or the lack of a calendar, reject it. Faults in single
    // items do not keep the file from being used.
    for (const CCalendarFileText::Fault& fault : cut.Faults())
        if (fault.structural || fault.kind == CCalendarFileText::FAULT_NO_CALENDAR)
        {
            reason = CiCalendarThread::DescribeFault(fault);
            return false;
        }
    if (!hasCalendar)
    {
        CCalendarFileText::Fault none{CCalendarFileText::FAULT_NO_CALENDAR, 0, std::string(), std::string(), true};
        reason = CiCalendarThread::DescribeFault(none);
        return false;
    }
    return true;
}

bool CiCalendarHandler::Export(const CIcalComponentArray& components, const wxString& path)
{
    // A name without extension gets one: "/tmp/cal" is written as "/tmp/cal.ics", while
    // "/tmp/cal.txt" stays as it is.
    wxFileName file(path);
    if (!file.HasExt())
        file.SetExt("ics");
    const wxString target = file.GetFullPath();
    const wxString message =
        _("Write error!") + "\n" + wxString::Format(_("Unable to open file \"%s\" for writing."), path);
    if (file.FileExists() && !file.IsFileWritable())
    {
        Vantorelle_Message(message, 0x204, true);
        return false;
    }

    icalcomponent* calendar = NewCalendar();
    UpdateXCalName(calendar);

    // Every zone an item refers to (start, end, due, exceptions, alarms),
    // defined once under the TZID the items use, ahead of the items.
    std::vector<std::string> tzids;
    // The list may contain null entries; both loops over the items skip them.
    for (icalcomponent* component : components)
        if (component)
            CiCalendarThread::CollectTzids(component, tzids);
    for (const std::string& tzid : tzids)
    {
        // The calendar takes over the definition and frees it at the end. An unknown zone does not
        // stop the export.
        if (icalcomponent* zone = CiCalendarThread::ZoneDefinition(tzid))
            icalcomponent_add_component(calendar, zone);
        else
            LogArgs(LOG_WARNING, L"The time zone \"%S\" is unknown; the export refers to it without defining it.",
                    tzid.c_str());
    }
    for (icalcomponent* component : components)
    {
        if (!component)
            continue;
        // Without what the program keeps in memory only, then without X-
        // properties.
        icalcomponent* copy = CCalendarItemText::CleanCopy(component);
        // The stamp is UTC (without a zone the setter writes UTC), from the
        // program's clock.
        if (icaltime_is_null_time(icalcomponent_get_dtstamp(copy)))
        {
            const wxDateTime now = CClock::Now();
            CUtil::SetProperty(copy, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
        }
        // Done on the copy, so the program's item keeps its X- properties. The calendar's own
        // X-WR-CALNAME is not affected, since only the items are treated.
        RemoveProperty(copy, ICAL_X_PROPERTY);
        icalcomponent_add_component(calendar, copy);
    }

    char* text = icalcomponent_as_ical_string_r(calendar);
    wxString error = "the calendar could not be put into text";
    const bool ok = text && CSafeFile::Replace(target, text, strlen(text), CSafeFile::Options(), error);
    if (text)
        icalmemory_free_buffer(text);
    // Frees the zones and the copies with the calendar; the caller's components were never added
    // to it.
    icalcomponent_free(calendar);
    if (!ok)
    {
        CLog::ErrorArgs(L"Unable to write \"%s\": %s", static_cast<const wchar_t*>(target.wc_str()),
                        static_cast<const wchar_t*>(error.wc_str()));
        Vantorelle_Message(message, 0x204, true);
        return false;
    }
    return true;
}

// True means that nothing is left to do: the file was copied, there was no source, or source and
// target are the same file.
bool CiCalendarHandler::SaveAttachment(const wxString& source, const wxString& target)
{
    if (source.empty())
        return true;
    wxFileName from(source);
    if (!wxFileName::FileExists(source))
    {
        // The file the item names is gone: nothing was copied, and the
        // caller must not take the target for the attachment.
        from.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        Log(LOG_WARNING, (wxString("Failed to copy ") + from.GetFullPath() + ": the file does not exist").wc_str());
        return false;
    }
    wxFileName to(target);
    // Made absolute for the comparison: in "/data", the source "sub/../a.txt" and the target
    // "/data/a.txt" both become "/data/a.txt". Without this a file could be copied over itself.
    from.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    to.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (from.SameAs(to))
        return true;
    // Overwrites a target that already exists.
    if (!wxCopyFile(source, target, true))
    {
        Log(LOG_WARNING,
            (wxString("Failed to copy ") + from.GetFullPath() + " to " + to.GetFullPath()).wc_str());
        return false;
    }
    return true;
}
