#pragma once

#include "ShellDialogs.h"

// The dialogs that the libraries above the shell make (editors, manager,
// options, setup), handed to the shell through its one interface. What no
// library provides yet is reported by the built-in implementation as not
// available.
class CProgramDialogs : public CUnavailableDialogs
{
public:
    // Installation, import and backups (vt_setup).
    bool Install(const wxString& file, bool quiet) override;
    void OrganizeBackups(const wxString& folder, int keep, bool replaceToday) override;
    bool CreateBackup(const wxString& path) override;
    bool RestoreBackup(const wxString& path) override;
    wxString GetLatestBackup(const wxString& folder) override;
    bool ImportFile(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet) override;
    bool BackUpTo(const wxString& path, wxArrayString& files, wxString& reason) override;
    bool RestoreFrom(wxWindow* parent, const wxString& path, wxString& leftovers, int& written) override;
    bool ExtractBackedUpSettings() override;
    bool ExtractBackedUpSettings(const wxString& backup, const wxString& target) override;

    // The new-calendar wizard (vt_setup).
    wxWizard* CreateCalendarWizard(wxWindow* parent, const CCalendarArray& rows) override;
    void ShowCalendarWizard(wxWizard* wizard) override;
    CCalendarHandler* TakeCalendarWizardHandler(wxWizard* wizard) override;

    // ---- editors ----
    wxTopLevelWindow* CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                        const wxString& windowReference) override;
    wxTopLevelWindow* CreateTodoEditor(CalendarComponent* item, eTodoListSorting grouping,
                                       const wxVariant* groupValue, const wxString& windowReference,
                                       const wxString& parentUid) override;

    // The bulk field-change dialog, modal over the parent.
    int ChangeFields(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events) override;
    // The day-range dialog; it starts a year before and after today.
    bool AskDayRange(wxWindow* parent, wxDateTime& from, wxDateTime& to) override;
    // The editors' category pictures.
    void ReleaseCategoryPictures() override;
    void MakeCategoryPictures() override;

    // ---- manager, options, About and the debug window ----
    wxTopLevelWindow* CreateDialog(eDialog kind) override;
    // The per-window settings dialog of a live window, and the writing
    // back of what it holds when confirmed.
    wxWindow* ShowSkinSettings(wxWindow* parent, const wxString& title, const wxString& skin,
                               const wxString& window, int flags) override;
    bool StoreSkinSettings(wxObject* dialog) override;
    // The editor field layout dialog, modal and centred over the parent.
    bool EditEditorLayout(wxWindow* parent, const wxString& kind, wxString& layout) override;

    // ---- printing ----
    void PrintComponent(CalendarComponent* item, wxWindow* parent) override;
    void PrintComponents(wxWindow* parent, const wxArrayString& listed, const wxArrayString& selected,
                         bool events) override;
};

// Makes the program's dialogs the ones the shell asks for; the object lives
// until the process ends.
void RegisterProgramDialogs();
