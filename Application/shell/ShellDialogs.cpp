/*
 * Hands out the registered dialog implementation, or a built-in fallback whose methods open no
 * dialog of their own and return the value their callers read as "nothing made" or "nothing done".
 * Most of them pass a translated name to Tell, which logs it and shows a message box if core
 * services are registered. Separately, a list of unowned listeners passes each calendar write
 * report on to those registered. Neither the pointer nor the list is locked, so both belong to one
 * thread.
 */
#include "ShellDialogs.h"

#include "CoreServices.h"
#include "Log.h"

#include <wx/defs.h>
#include <wx/intl.h>

#include <algorithm>

namespace
{
IShellDialogs* g_Dialogs = nullptr;
}

IShellDialogs* GetShellDialogs()
{
    // Made on the first call and kept until the program ends, so callers get a usable object even
    // before registration or after SetShellDialogs(nullptr).
    static CUnavailableDialogs builtIn;
    return g_Dialogs ? g_Dialogs : &builtIn;
}

// Takes no ownership: the caller keeps the object alive until it registers another one or null.
void SetShellDialogs(IShellDialogs* dialogs)
{
    g_Dialogs = dialogs;
}

void CUnavailableDialogs::Tell(const wxString& what)
{
    // Logged before the services are looked up, so a trace remains even when no message box can be
    // shown.
    CLog::WarningArgs(L"Not available yet: %s", static_cast<const wchar_t*>(what.wc_str()));
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    services->ShowMessage(nullptr, wxOK | wxICON_INFORMATION,
                          _("Not available yet") + "\n" +
                              wxString::Format(_("%s is not available in this version of Vantorelle yet."),
                                               what));
}

wxTopLevelWindow* CUnavailableDialogs::CreateDialog(eDialog kind)
{
    switch (kind)
    {
    case DIALOG_OPTIONS:
        Tell(_("The options dialog"));
        break;
    case DIALOG_ABOUT:
        Tell(_("The About dialog"));
        break;
    case DIALOG_MANAGER:
        Tell(_("The manager window"));
        break;
    case DIALOG_DEBUG:
        Tell(_("The debug window"));
        break;
    }
    // Reached by every kind, so callers must be ready for null after the user was told.
    return nullptr;
}

wxTopLevelWindow* CUnavailableDialogs::CreateEventEditor(CalendarComponent*, const wxDateTime*, bool,
                                                         const wxString&)
{
    Tell(_("The event editor"));
    return nullptr;
}

wxTopLevelWindow* CUnavailableDialogs::CreateTodoEditor(CalendarComponent*, eTodoListSorting, const wxVariant*,
                                                        const wxString&, const wxString&)
{
    Tell(_("The task editor"));
    return nullptr;
}

int CUnavailableDialogs::ChangeFields(wxWindow*, const std::vector<CalendarComponent*>&, bool)
{
    Tell(_("The bulk field-change dialog"));
    // Any id but 5100 tells the caller that no changed copies wait in the store to be flushed.
    return wxID_CANCEL;
}

wxWindow* CUnavailableDialogs::ShowSkinSettings(wxWindow*, const wxString&, const wxString&, const wxString&,
                                                int)
{
    Tell(_("The window settings dialog"));
    return nullptr;
}

bool CUnavailableDialogs::StoreSkinSettings(wxObject*)
{
    // Silent, since ShowSkinSettings here never makes a dialog that could hold settings.
    return false;
}

bool CUnavailableDialogs::Install(const wxString& file, bool quiet)
{
    // Quiet callers want no message box, so the file is only named in the log; the result is false
    // either way.
    if (quiet)
        CLog::WarningArgs(L"Not available yet: installing or importing %s",
                          static_cast<const wchar_t*>(file.wc_str()));
    else
        Tell(_("Installing packages and importing calendar files"));
    return false;
}

void CUnavailableDialogs::OrganizeBackups(const wxString& folder, int keep, bool)
{
    // A build without the backups (the shell's own tests) only notes it.
    CLog::DebugArgs(L"No automatic backup in this build (%i kept in %s)", keep,
                    static_cast<const wchar_t*>(folder.wc_str()));
}

bool CUnavailableDialogs::CreateBackup(const wxString&)
{
    Tell(_("Making backups"));
    return false;
}

bool CUnavailableDialogs::RestoreBackup(const wxString&)
{
    Tell(_("Restoring backups"));
    return false;
}

wxString CUnavailableDialogs::GetLatestBackup(const wxString&)
{
    // Empty means that there is no backup; the user is not told, as this is only a query.
    return wxString();
}

bool CUnavailableDialogs::ExtractBackedUpSettings()
{
    Tell(_("Restoring backups"));
    return false;
}

bool CUnavailableDialogs::ExtractBackedUpSettings(const wxString&, const wxString&)
{
    return false;
}

bool CUnavailableDialogs::EditEditorLayout(wxWindow*, const wxString&, wxString&)
{
    Tell(_("The editor layout dialog"));
    return false;
}

void CUnavailableDialogs::PrintComponent(CalendarComponent*, wxWindow*)
{
    Tell(_("Printing"));
}

wxWizard* CUnavailableDialogs::CreateCalendarWizard(wxWindow*, const CCalendarArray&)
{
    Tell(_("The new-calendar wizard"));
    return nullptr;
}

// Nothing to show: CreateCalendarWizard above returns null.
void CUnavailableDialogs::ShowCalendarWizard(wxWizard*)
{
}

CCalendarHandler* CUnavailableDialogs::TakeCalendarWizardHandler(wxWizard*)
{
    return nullptr;
}

void CUnavailableDialogs::PrintComponents(wxWindow*, const wxArrayString&, const wxArrayString&, bool)
{
    Tell(_("Printing"));
}

bool CUnavailableDialogs::AskDayRange(wxWindow*, wxDateTime&, wxDateTime&)
{
    Tell(_("The day-range dialog"));
    return false;
}

bool CUnavailableDialogs::ImportFile(CCalendarHandler*, const wxString&, wxWindow*, bool)
{
    Tell(_("Importing calendar files"));
    return false;
}

bool CUnavailableDialogs::BackUpTo(const wxString&, wxArrayString&, wxString&)
{
    Tell(_("Making backups"));
    return false;
}

bool CUnavailableDialogs::RestoreFrom(wxWindow*, const wxString&, wxString&, int& written)
{
    // Set before returning so that the caller reads a count of 0 and not an uninitialized value.
    written = 0;
    Tell(_("Restoring backups"));
    return false;
}

namespace
{
std::vector<IWriteReportListener*>& WriteReportListeners()
{
    // Built on first use, so a listener can register even while other static objects are still
    // being constructed.
    static std::vector<IWriteReportListener*> listeners;
    return listeners;
}
} // namespace

void AddWriteReportListener(IWriteReportListener* listener)
{
    std::vector<IWriteReportListener*>& listeners = WriteReportListeners();
    // Null and duplicates are dropped here, so the walk below needs no null check and calls each
    // listener once per report.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// Must run before the listener is destroyed, as the list holds bare pointers; removing one that is
// not listed does nothing.
void RemoveWriteReportListener(IWriteReportListener* listener)
{
    std::vector<IWriteReportListener*>& listeners = WriteReportListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void TellWriteReportListeners(bool success, const wxString& calendar, const wxArrayString& uids,
                              const wxString& reason)
{
    // A listener may leave while it hears of the write: walk a copy.
    const std::vector<IWriteReportListener*> listeners = WriteReportListeners();
    for (IWriteReportListener* listener : listeners)
    {
        // Looked up anew for each listener, because the copy may be out of date. With A and B
        // listed, if A removes and deletes B during its call, B is still in the copy but no longer
        // here, so it is skipped and not called through a dangling pointer. A listener added
        // during the walk first hears the next report.
        const std::vector<IWriteReportListener*>& current = WriteReportListeners();
        if (std::find(current.begin(), current.end(), listener) != current.end())
            listener->OnWriteReport(success, calendar, uids, reason);
    }
}
