/*
 * Answers the shell's requests for dialogs, backups and imports by passing them to the classes
 * that do the work, so that the shell sees only an interface and plain toolkit types. The object
 * keeps no data of its own: results travel back through return values and reference arguments. The
 * calendar wizard is spread over several calls: it is made, shown, then asked for its handler, and
 * the shell holds it as a plain wxWizard in between.
 */
#include "ProgramDialogs.h"

#include "BackupHelper.h"
#include "DialogAbout.h"
#include "DialogBulkChange.h"
#include "DialogComponent.h"
#include "DialogDayRange.h"
#include "DialogCustomize.h"
#include "DialogDebugWindow.h"
#include "DialogEvent.h"
#include "DialogNewManager.h"
#include "DialogTodo.h"
#include "DialogOptions.h"
#include "DialogSkinSettings.h"
#include "DialogPrint.h"
#include "DropTarget.h"
#include "Log.h"
#include "ShellApplication.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "WizardCalendar.h"
#include "WizardPageCalendarPlugin.h"

#include <wx/filename.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>

#include <memory>

// The static is built on the first call and keeps its address, so the pointer handed over outlives
// this function; a second call hands over the same object.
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
    // The call returns the list of files, which is dropped here; the outcome arrives only through
    // this flag.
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
    // Leftovers are logged whether or not the restore succeeded, and they do not change the
    // result.
    if (!leftovers.empty())
        CLog::Warning("The archive contains unknown files:\n" + leftovers);
    return ok;
}

bool CProgramDialogs::ImportFile(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet)
{
    return CDropTarget::Import(handler, path, parent, quiet);
}

bool CProgramDialogs::BackUpTo(const wxString& path, wxArrayString& files, wxString& reason)
{
    bool ok = false;
    // The caller's list is replaced even when the backup fails, so only the returned flag tells
    // the outcome.
    files = CBackupHelper::CreateBackup(path, &ok, &reason);
    return ok;
}

bool CProgramDialogs::RestoreFrom(wxWindow* parent, const wxString& path, wxString& leftovers, int& written)
{
    return CBackupHelper::RestoreBackup(parent, path, leftovers, &written);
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

wxWizard* CProgramDialogs::CreateCalendarWizard(wxWindow* parent, const CCalendarArray& rows)
{
    CWizardCalendar* wizard = new CWizardCalendar(parent);
    wizard->SetCalendars(rows);
    return wizard;
}

// Needs a wizard made by CreateCalendarWizard: for null or another kind the cast gives null, and
// the parent gets no closing event.
void CProgramDialogs::ShowCalendarWizard(wxWizard* wizard)
{
    CWizardCalendar* calendarWizard = dynamic_cast<CWizardCalendar*>(wizard);
    if (!calendarWizard)
        return;
    // This toolkit has no window-modal dialogs: the wizard runs modally (its
    // own way in, which lays out its pages first) and its parent is told of
    // its end as a window-modal dialog's parent would be.
    const bool finished = calendarWizard->RunWizard(calendarWizard->GetTypePage());
    calendarWizard->Ended(finished);
    // The return code and the event object are set before the event goes out, because ProcessEvent
    // runs the parent's handlers before it returns and the event's GetReturnCode reads the code
    // from the dialog set as its object.
    calendarWizard->SetReturnCode(finished ? wxID_OK : wxID_CANCEL);
    wxWindowModalDialogEvent closed(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, calendarWizard->GetId());
    closed.SetEventObject(calendarWizard);
    if (wxWindow* parent = calendarWizard->GetParent())
        parent->GetEventHandler()->ProcessEvent(closed);
}

CCalendarHandler* CProgramDialogs::TakeCalendarWizardHandler(wxWizard* wizard)
{
    CWizardCalendar* calendarWizard = dynamic_cast<CWizardCalendar*>(wizard);
    return calendarWizard ? calendarWizard->TakeHandler() : nullptr;
}

// ---- editors ----

wxTopLevelWindow* CProgramDialogs::CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                                     const wxString& windowReference)
{
    return new CDialogEvent(item, date, dayOnly, windowReference);
}

wxTopLevelWindow* CProgramDialogs::CreateTodoEditor(CalendarComponent* item, eTodoListSorting grouping,
                                                    const wxVariant* groupValue, const wxString& windowReference,
                                                    const wxString& parentUid)
{
    return new CDialogTodo(item, grouping, groupValue, windowReference, parentUid);
}

int CProgramDialogs::ChangeFields(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events)
{
    CDialogBulkChange dialog(parent, items, events);
    return dialog.ShowModal();
}

void CProgramDialogs::ReleaseCategoryPictures()
{
    CDialogComponent::ClearCategoryBitmaps();
}

void CProgramDialogs::MakeCategoryPictures()
{
    CDialogComponent::CreateCategoryBitmaps();
}

bool CProgramDialogs::AskDayRange(wxWindow* parent, wxDateTime& from, wxDateTime& to)
{
    CDialogDayRange dialog(parent, wxID_ANY, wxEmptyString);
    // Only the return code 5100 counts as an answer; on any other the caller's two dates stay as
    // they were. The calendars are read before the return, which destroys the dialog.
    if (dialog.ShowModal() != 5100)
        return false;
    from = dialog.GetFromCalendar()->GetDate();
    to = dialog.GetToCalendar()->GetDate();
    return true;
}

// ---- manager, options, About and the debug window ----

wxTopLevelWindow* CProgramDialogs::CreateDialog(eDialog kind)
{
    switch (kind)
    {
    case DIALOG_MANAGER:
        return new CDialogNewManager;
    case DIALOG_OPTIONS:
        return new CDialogOptions;
    case DIALOG_ABOUT:
        return new CDialogAbout;
    case DIALOG_DEBUG:
        return new CDialogDebugWindow;
    }
    // Reached by a kind without a case above, so a new kind needs a case there to get its own
    // dialog.
    return CUnavailableDialogs::CreateDialog(kind);
}

wxWindow* CProgramDialogs::ShowSkinSettings(wxWindow* parent, const wxString& title, const wxString& skin,
                                            const wxString& window, int flags)
{
    CTreeData record;
    // Nothing else here sets m_HasTodoList and m_HasEventList, which choose the pages below, so
    // this has to run first.
    CDialogOptions::FillTreeData(&record, skin, window);
    // A fresh description, so that the dialog shows what the skin declares
    // now; the dialog owns the copies of the variables.
    IShellApplication* application = GetShellApplication();
    CSkinManager* skins = application ? application->GetSkinManager() : nullptr;
    // Owned here and freed on return. It can be null, for instance without a skin manager;
    // GetVariables is then called with null and the tray icon elements stay as they are in the
    // record.
    std::unique_ptr<SkinInfo> info(skins ? skins->GetSkinInfo(skin) : nullptr);
    record.m_Variables = CDialogOptions::GetVariables(info.get(), skin, window, false);
    const CVariableArray globals = CDialogOptions::GetVariables(info.get(), skin, wxEmptyString, false);
    if (info)
        record.m_TrayIconElements = info->trayIconElements;
    // The caller's flags are kept and pages only added: flags of 0 with a to-do list and no event
    // list give SKIN_PAGE_TODO_LIST alone.
    int pages = flags;
    if (record.m_HasTodoList)
        pages |= SKIN_PAGE_TODO_LIST;
    if (record.m_HasEventList)
        pages |= SKIN_PAGE_EVENT_LIST;
    return CDialogOptions::ShowSkinSettings(parent, title, &record, globals, pages, true);
}

bool CProgramDialogs::StoreSkinSettings(wxObject* dialog)
{
    return CDialogOptions::StoreSkinSettings(dialog);
}

bool CProgramDialogs::EditEditorLayout(wxWindow* parent, const wxString& kind, wxString& layout)
{
    // Made with new and ended by Destroy on both outcomes. The layout goes in as the starting
    // value and is overwritten only on OK, before the dialog is destroyed.
    CDialogCustomize* dialog = new CDialogCustomize(parent, kind, layout);
    dialog->CentreOnParent(wxBOTH);
    const bool ok = dialog->ShowModal() == wxID_OK;
    if (ok)
        layout = dialog->GetLayout();
    dialog->Destroy();
    return ok;
}

// ---- printing ----

void CProgramDialogs::PrintComponent(CalendarComponent* item, wxWindow* parent)
{
    CDialogPrint::PrintComponent(item, parent);
}

void CProgramDialogs::PrintComponents(wxWindow* parent, const wxArrayString& listed, const wxArrayString& selected,
                                      bool events)
{
    CDialogPrint dialog(parent, events);
    dialog.SetItems(listed);
    dialog.SetSelected(selected);
    dialog.ShowModal();
}
