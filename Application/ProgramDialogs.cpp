#include "ProgramDialogs.h"

#include "BackupHelper.h"
#include "DialogCustomize.h"
#include "DialogEvent.h"
#include "DialogNewManager.h"
#include "DialogOptions.h"
#include "DropTarget.h"
#include "Log.h"

#include <wx/filename.h>

void RegisterProgramDialogs()
{
    static CProgramDialogs dialogs;
    SetShellDialogs(&dialogs);
}

// ---- installation, import and backups ----

bool CProgramDialogs::Install(const wxString& file, bool quiet)
{
    return CDropTarget::Install(wxFileName(file), wxFileName(), quiet);
}

void CProgramDialogs::OrganizeBackups(const wxString& folder, int keep, bool replaceToday)
{
    CBackupHelper::OrganizeBackups(folder, keep, replaceToday);
}

bool CProgramDialogs::CreateBackup(const wxString& path)
{
    bool ok = false;
    CBackupHelper::CreateBackup(path, &ok);
    return ok;
}

bool CProgramDialogs::RestoreBackup(const wxString& path)
{
    // A script's restore: nothing is asked, and the entries that have no
    // place here are only logged.
    wxString leftovers;
    const bool ok = CBackupHelper::RestoreBackup(nullptr, path, leftovers);
    if (!leftovers.empty())
        CLog::Warning("The archive contains unknown files:\n" + leftovers);
    return ok;
}

wxString CProgramDialogs::GetLatestBackup(const wxString& folder)
{
    return CBackupHelper::GetLatestBackup(folder);
}

bool CProgramDialogs::ExtractBackedUpSettings()
{
    return CBackupHelper::ExtractBackedUpSettings();
}

bool CProgramDialogs::ExtractBackedUpSettings(const wxString& backup, const wxString& target)
{
    return CBackupHelper::ExtractBackedUpSettings(backup, target);
}

// ---- editors ----

wxTopLevelWindow* CProgramDialogs::CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                                     const wxString& windowReference)
{
    return new CDialogEvent(item, date, dayOnly, windowReference);
}

// ---- manager and options ----

wxTopLevelWindow* CProgramDialogs::CreateDialog(eDialog kind)
{
    if (kind == DIALOG_MANAGER)
        return new CDialogNewManager;
    if (kind == DIALOG_OPTIONS)
        return new CDialogOptions;
    return CUnavailableDialogs::CreateDialog(kind);
}

bool CProgramDialogs::EditEditorLayout(wxWindow* parent, const wxString& kind, wxString& layout)
{
    CDialogCustomize* dialog = new CDialogCustomize(parent, kind, layout);
    dialog->CentreOnParent(wxBOTH);
    const bool ok = dialog->ShowModal() == wxID_OK;
    if (ok)
        layout = dialog->GetLayout();
    dialog->Destroy();
    return ok;
}
