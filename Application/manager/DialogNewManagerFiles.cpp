// The manager's file menu: import and export through the plug-ins' readers
// and writers, backup and restore of the settings and calendars, printing.
#include "DialogNewManager.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ComponentListBox.h"
#include "Config.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "ItemReference.h"
#include "Log.h"
#include "PendingMoves.h"
#include "PluginManager.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "StoreServices.h"
#include "ThreadHelper.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <chrono>
#include <thread>

namespace
{
enum
{
    ID_IMPORT_FIRST = 2000,
    ID_EXPORT_FIRST = 3000,
    // A plug-in's writer that cannot store recurring items writes the
    // occurrences of a day range.
    CAPABILITY_NO_RECURRING = 0x80,
    SETTING_DATE = 11,
};

CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

// A file dialog through the program's services (tests answer it).
bool ChooseFile(wxWindow* parent, const FileDialogRequest& request, wxString& path)
{
    ICoreServices* services = GetCoreServices();
    return services && services->ShowFileDialog(parent, request, path);
}

// Sets a flag for the life of the object.
class CFlag
{
public:
    CFlag(bool& flag, bool value) : m_Flag(flag), m_Old(flag) { m_Flag = value; }
    ~CFlag() { m_Flag = m_Old; }

private:
    bool& m_Flag;
    bool m_Old;
};

// While a restore writes files, neither calendar workers nor deferred
// settings saves may write over them. The calendars' work passes share one
// lock: the main thread takes it here, between passes (never waiting for a
// worker's answer while it holds it), and the workers wait. The settings
// model counts its saves as it does at shut-down.
class CWritesHeld
{
public:
    CWritesHeld()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(c_WaitSeconds);
        while (!(m_Locked = CThreadHelper::c_AccessCriticalSection.TryEnter()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!m_Locked)
            CLog::Warning("A calendar kept working during the whole wait: the restore goes on without holding it.");
        m_Config = GetCoreConfig();
        if (m_Config)
        {
            m_WasExiting = m_Config->IsExiting();
            m_Config->SetExiting(true);
        }
    }
    ~CWritesHeld() { Release(true); }
    // Lets the calendars work again; with releaseSaves the settings model
    // saves again too (it is not about to be made anew).
    void Release(bool releaseSaves)
    {
        if (m_Locked)
            CThreadHelper::c_AccessCriticalSection.Leave();
        m_Locked = false;
        if (releaseSaves && m_Config)
            m_Config->SetExiting(m_WasExiting);
        m_Config = nullptr;
    }

private:
    static constexpr int c_WaitSeconds = 30;
    bool m_Locked = false;
    CConfig* m_Config = nullptr;
    bool m_WasExiting = false;
};
} // namespace

void CDialogNewManager::OnMenuImport(wxCommandEvent& event)
{
    const size_t n = static_cast<size_t>(event.GetId() - ID_IMPORT_FIRST);
    if (n >= importHandlers.size())
        return;
    CFlag working(busy, true);
    wxString path;
    if (!ChooseFile(this,
                    {_("Choose a file"), wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxString(), wxString(),
                     wxGetTranslation(importHandlers[n]->GetImportString())},
                    path))
        return;
    if (GetShellDialogs()->ImportFile(importHandlers[n], path, this, false))
    {
        RefreshList(false);
        if (IShellApplication* application = GetShellApplication())
            application->RedrawAll(false, false);
    }
    else
    {
        // The reader's reason, when it gave one: the file may be no calendar
        // at all (a web page, an address card, a picture).
        const wxString problem = importHandlers[n]->GetImportProblem();
        CDialogMessage::Error(this, _("Vantorelle"), _("Import failed!") + (problem.empty() ? "" : "\n" + problem));
    }
}

wxArrayString CDialogNewManager::ExportUids() const
{
    if (!listBox)
        return wxArrayString();
    wxArrayString uids = listBox->GetSelectedItemGuids();
    if (uids.empty())
        uids = listBox->GetAllItemGuids();
    return uids;
}

CIcalComponentArray CDialogNewManager::CollectForExport(const wxArrayString& uids, size_t& gone)
{
    CIcalComponentArray components;
    gone = 0;
    CCalendarManager* store = Store();
    if (!store)
        return components;
    for (const wxString& uid : uids)
    {
        CComponentMap::iterator found = store->m_Components.find(uid);
        CalendarComponent* item = found != store->m_Components.end() ? found->second : nullptr;
        if (item && item->m_Component)
            components.push_back(item->m_Component);
        else
            gone++;
    }
    return components;
}

void CDialogNewManager::OnMenuExport(wxCommandEvent& event)
{
    const size_t n = static_cast<size_t>(event.GetId() - ID_EXPORT_FIRST);
    if (n >= exportHandlers.size())
        return;
    CCalendarHandler* handler = exportHandlers[n];
    // The items are chosen now and read after the questions below, in
    // whose event loops another program's change may reach the store.
    const wxArrayString uids = ExportUids();

    IStoreServices* storeServices = GetStoreServices();
    CPluginManager* plugins = storeServices ? storeServices->GetPluginManager() : nullptr;
    const int flags = !plugins ? 0
                      : showTasks ? plugins->GetPluginTaskSupportFlags(handler->m_PluginName)
                                  : plugins->GetPluginEventSupportFlags(handler->m_PluginName);
    if (flags & CAPABILITY_NO_RECURRING)
    {
        wxDateTime from = CClock::Now().GetDateOnly();
        wxDateTime to = from;
        if (!GetShellDialogs()->AskDayRange(this, from, to))
            return;
        if (CalendarHandlerSetting** settings = handler->GetSettings(false))
        {
            SetDayRange(settings, from, to);
            handler->SetSettings(settings);
        }
    }

    CFlag working(busy, true);
    wxString path;
    if (!ChooseFile(this,
                    {_("Choose a file"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxString(), wxString(),
                     wxGetTranslation(handler->GetExportString())},
                    path))
        return;
    size_t gone = 0;
    const CIcalComponentArray components = CollectForExport(uids, gone);
    if (handler->Export(components, path))
    {
        wxString message = wxString::Format(showTasks ? _("Exported %i todo items successfully.")
                                                      : _("Exported %i events successfully."),
                                            static_cast<int>(components.size()));
        if (gone)
            message += "\n\n" + CItemReference::DescribeGone(gone);
        CDialogMessage::Information(this, _("Vantorelle"), message);
    }
    else
        CDialogMessage::Error(this, _("Vantorelle"), _("Export failed!"));
}

void CDialogNewManager::SetDayRange(CalendarHandlerSetting** settings, const wxDateTime& from, const wxDateTime& to)
{
    // Found by their names, which do not change with the language.
    if (CalendarHandlerSetting* start = FindHandlerSetting(settings, "Start date", SETTING_DATE))
        start->textValue = from.Format("%Y-%m-%d");
    if (CalendarHandlerSetting* end = FindHandlerSetting(settings, "End date", SETTING_DATE))
        end->textValue = to.Format("%Y-%m-%d");
}

void CDialogNewManager::OnMenuBackup(wxCommandEvent&)
{
    CFlag working(busy, true);
    CConfig* config = GetCoreConfig();
    wxString path;
    if (!ChooseFile(this,
                    {_("Choose the backup path"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                     config ? config->m_PreviousBackupPath.m_Value : wxString(),
                     CClock::Now().Format("Vantorelle2 backup %Y-%m-%d.zip"), _("Archive (*.zip)|*.zip")},
                    path))
        return;
    if (config)
        config->m_PreviousBackupPath.m_Value = CUtil::ExtractPath(path);
    wxArrayString files;
    wxString reason;
    // An archive of the same name from before stays when the new one
    // cannot be written: only the writer knows whether it was.
    if (!GetShellDialogs()->BackUpTo(path, files, reason))
    {
        CDialogMessage::Error(this, _("Write error!"),
                              _("Unable to create the backup file.") + (reason.empty() ? wxString() : "\n" + reason));
        return;
    }
    if (files.empty())
        return;
    wxString message = _("The backup contains these files:") + "\n";
    bool calendars = false;
    for (const wxString& file : files)
    {
        message += file + "\n";
        calendars = calendars || file.Contains(".ics");
    }
    if (!calendars)
        message += "\n" + _("Warning! The backup file does not contain any iCalendar files. If you have any locally "
                            "stored events or tasks you need to back up them manually.");
    CDialogMessage::Information(this, _("Backup was successful."), message);
}

void CDialogNewManager::OnMenuRestore(wxCommandEvent&)
{
    CFlag positions(CDialogMessage::c_RememberPositions, false);
    CFlag working(busy, true);
    CConfig* config = GetCoreConfig();
    wxString path;
    if (!ChooseFile(this,
                    {_("Choose the backup path"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                     config ? config->m_PreviousBackupPath.m_Value : wxString(), wxString(),
                     _("Archive (*.zip)|*.zip")},
                    path))
        return;
    if (config)
        config->m_PreviousBackupPath.m_Value = CUtil::ExtractPath(path);
    busy = false;

    wxString leftovers;
    int written = 0;
    bool ok = false;
    CWritesHeld held;
    ok = GetShellDialogs()->RestoreFrom(this, path, leftovers, written);
    if (!leftovers.empty())
    {
        CDialogMessage::Warning(this, _("Vantorelle"), _("The archive contains unknown files:\n") + leftovers);
        // What was written back is in place all the same: the program takes
        // it up below; with nothing written the manager stays as it was.
        if (written == 0)
            return;
    }
    else if (ok)
        CDialogMessage::Information(this, _("Restore was successful."), wxString());
    else
        CDialogMessage::Warning(this, _("There were problems during the restore."), wxString());

    // The settings model is made anew from the restored file; the one that
    // held the saves goes without writing.
    held.Release(false);
    CPendingMoves::Get().Clear();
    if (CVantorelle* program = dynamic_cast<CVantorelle*>(wxAppConsole::GetInstance()))
        program->ReloadConfig();
    if (ICoreServices* services = GetCoreServices())
        PostCustomEvent(services->GetControlWindow(), CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
    for (CCalendarHandler* handler : exportHandlers)
        delete handler;
    exportHandlers.clear();
    for (CCalendarHandler* handler : importHandlers)
        delete handler;
    importHandlers.clear();
    refreshTimer.Stop();
    Destroy();
}

void CDialogNewManager::OnMenuPrint(wxCommandEvent&)
{
    if (!listBox)
        return;
    GetShellDialogs()->PrintComponents(this, listBox->GetAllItemGuids(), listBox->GetSelectedItemGuids(),
                                       !showTasks);
}
