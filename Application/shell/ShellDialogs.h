#pragma once

#include "Config.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

struct CalendarComponent;
class CCalendarHandler;
class wxObject;
class wxTopLevelWindow;
class wxVariant;
class wxWindow;
class wxWizard;

// An open event or task editor, as the control window's list of open
// editors sees it. The editors add themselves to that list when they are
// made and remove themselves when they are destroyed.
class IComponentEditor
{
public:
    virtual ~IComponentEditor() = default;

    // The UID of the item the editor edits; empty for a new item.
    virtual wxString GetComponentUid() const = 0;
    virtual bool IsTodoEditor() const = 0;
    // Whether the editor waits for the calendar's report of its own save;
    // only such an editor is told of the calendar's writes.
    virtual bool IsWaitingForWrite(const wxString& calendar) const = 0;
    // A calendar reported a write (success or not); calendar names the
    // calendar that wrote, uids the items of the write (empty when the
    // calendar did not say), reason why it failed (may be empty).
    virtual void SetEventWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                                 const wxString& reason) = 0;
    // Sets a new item's end (a range dragged out in the schedule).
    virtual void SetEnd(const wxDateTime& end) = 0;
    // Before the program quits or applies its settings: an editor with
    // unsaved changes asks the user whether to save them, and saves them
    // when told to. False when the user chose to go on editing (Cancel).
    virtual bool AskToSaveChanges() = 0;
    // The program ends from outside (a signal, the end of the desktop
    // session) and nobody can be asked: unsaved changes are not written;
    // the editor forgets them and logs that it did.
    virtual void DropUnsavedChanges() = 0;
};

// Hears every calendar's write reports, as the open editors do; for work
// that outlives the window that started it (items replaced by a bulk
// change wait for their new copies to be written).
class IWriteReportListener
{
public:
    virtual ~IWriteReportListener() = default;
    virtual void OnWriteReport(bool success, const wxString& calendar, const wxArrayString& uids,
                               const wxString& reason) = 0;
};

// The listeners hear each report after the open editors, as the control
// window receives it; a listener added twice is told once. Main thread.
void AddWriteReportListener(IWriteReportListener* listener);
void RemoveWriteReportListener(IWriteReportListener* listener);
void TellWriteReportListeners(bool success, const wxString& calendar, const wxArrayString& uids,
                              const wxString& reason);

// The windows of the top-level dialogs the shell opens but the libraries
// above it make: the editors, the manager, the options and per-window
// settings dialogs, the About dialog, and the installer and backups. The
// shell asks for them through this one interface; those libraries register
// their implementation. Until they do, the built-in one tells the user that
// the dialog is not available yet.
class IShellDialogs
{
public:
    enum eDialog
    {
        DIALOG_OPTIONS,  // top-level window name "Options"
        DIALOG_ABOUT,    // "About"
        DIALOG_MANAGER,  // "NewManager"
        DIALOG_DEBUG,    // "DebugWindow"
    };

    virtual ~IShellDialogs() = default;

    // A new dialog of the kind, not yet shown; null when there is none.
    virtual wxTopLevelWindow* CreateDialog(eDialog kind) = 0;
    // A new event editor, not yet shown: for the item (a new event when
    // null) at the date (none when null); dayOnly lets the editor propose
    // the time; windowReference ("skin::window" or empty) limits a new
    // event's calendars to those the window's filter lets through.
    virtual wxTopLevelWindow* CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                                const wxString& windowReference) = 0;
    // A new task editor, not yet shown: for the item, or a new task in the
    // task-list group (grouping, value) under the parent task.
    virtual wxTopLevelWindow* CreateTodoEditor(CalendarComponent* item, eTodoListSorting grouping,
                                               const wxVariant* groupValue, const wxString& windowReference,
                                               const wxString& parentUid) = 0;
    // Opens the per-window settings dialog of the window; flags choose its
    // pages. Null when none was opened (one is open already, and raised).
    // The dialog sends the custom event 2013 to itself on OK.
    virtual wxWindow* ShowSkinSettings(wxWindow* parent, const wxString& title, const wxString& skin,
                                       const wxString& window, int flags) = 0;
    // Writes back what a per-window settings dialog holds; false when the
    // object is no such dialog.
    virtual bool StoreSkinSettings(wxObject* dialog) = 0;
    // Installs a skin, add-on or language package, or imports a calendar
    // file, by the file's extension; reports the result unless quiet.
    virtual bool Install(const wxString& file, bool quiet) = 0;
    // Backups: the automatic backup of the day (keep: how many to keep;
    // replaceToday false leaves a backup written earlier today as it is),
    // and a backup and a restore of one file.
    virtual void OrganizeBackups(const wxString& folder, int keep, bool replaceToday) = 0;
    virtual bool CreateBackup(const wxString& path) = 0;
    virtual bool RestoreBackup(const wxString& path) = 0;
    // The newest automatic backup in the folder; empty when none.
    virtual wxString GetLatestBackup(const wxString& folder) = 0;
    // Lets the user pick an automatic backup and restores the settings
    // from it; false when nothing was restored.
    virtual bool ExtractBackedUpSettings() = 0;
    // Writes the settings file of the backup to the target; false on failure.
    virtual bool ExtractBackedUpSettings(const wxString& backup, const wxString& target) = 0;
    // Runs the editor-field layout dialog of the kind ("Event", else the
    // task editor's) modally over the parent, starting from the layout
    // text; true on OK, with the chosen layout in layout.
    virtual bool EditEditorLayout(wxWindow* parent, const wxString& kind, wxString& layout) = 0;
    // Shows the print preview of one item (its whole text) over the parent.
    virtual void PrintComponent(CalendarComponent* item, wxWindow* parent) = 0;
    // The new-calendar wizard over the parent (window id 1208), not yet
    // shown; rows are the calendars there are, whose names a new one must
    // not take (the wizard reads only their names). Null when there is none.
    virtual wxWizard* CreateCalendarWizard(wxWindow* parent, const CCalendarArray& rows) = 0;
    // Shows the wizard's first page and opens it window-modal; its parent
    // hears of its end by wxEVT_WINDOW_MODAL_DIALOG_CLOSED.
    virtual void ShowCalendarWizard(wxWizard* wizard) = 0;
    // The handler the wizard made, named by its name page; the caller owns
    // it from now on. Null when the wizard made none.
    virtual CCalendarHandler* TakeCalendarWizardHandler(wxWizard* wizard) = 0;
    // Runs the print dialog modally over the parent for the items a list
    // shows (UIDs in list order) and those selected in it; events offers
    // the month grid (the list holds events, not tasks).
    virtual void PrintComponents(wxWindow* parent, const wxArrayString& listed, const wxArrayString& selected,
                                 bool events) = 0;
    // Runs the bulk field-change dialog modally over the parent for the
    // items (events when `events`, else tasks). 5100 when the user pressed
    // OK (the changed copies then wait in the store: the caller flushes
    // it), another id otherwise.
    virtual int ChangeFields(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events) = 0;
    // The editors' category pictures: freed and made anew by every settings
    // refresh once its skins are loaded, freed at the program's end.
    // Without the editors there are none.
    virtual void ReleaseCategoryPictures() {}
    virtual void MakeCategoryPictures() {}

    // ---- the manager's commands ----
    // The day-range dialog, modal over the parent, starting at from and to;
    // true on OK, with the chosen days in from and to.
    virtual bool AskDayRange(wxWindow* parent, wxDateTime& from, wxDateTime& to) = 0;
    // Reads a calendar file with the handler and adds its items to a
    // calendar the user chooses; reports the result unless quiet. False when
    // the file could not be read.
    virtual bool ImportFile(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet) = 0;
    // A backup archive at path; files gets the names stored. False, with
    // the reason, when no archive was written.
    virtual bool BackUpTo(const wxString& path, wxArrayString& files, wxString& reason) = 0;
    // Restores an archive, asking the user (over parent) before a file is
    // replaced; leftovers gets the names of entries that have no place here
    // (a line each), written the number of files written back.
    virtual bool RestoreFrom(wxWindow* parent, const wxString& path, wxString& leftovers, int& written) = 0;
};

// The registered implementation, else the built-in one.
IShellDialogs* GetShellDialogs();
void SetShellDialogs(IShellDialogs* dialogs);

// The built-in implementation: every dialog is reported as not available
// yet (in a message box); the automatic backup rotation only logs.
class CUnavailableDialogs : public IShellDialogs
{
public:
    wxTopLevelWindow* CreateDialog(eDialog kind) override;
    wxTopLevelWindow* CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                        const wxString& windowReference) override;
    wxTopLevelWindow* CreateTodoEditor(CalendarComponent* item, eTodoListSorting grouping,
                                       const wxVariant* groupValue, const wxString& windowReference,
                                       const wxString& parentUid) override;
    wxWindow* ShowSkinSettings(wxWindow* parent, const wxString& title, const wxString& skin,
                               const wxString& window, int flags) override;
    bool StoreSkinSettings(wxObject* dialog) override;
    bool Install(const wxString& file, bool quiet) override;
    void OrganizeBackups(const wxString& folder, int keep, bool replaceToday) override;
    bool CreateBackup(const wxString& path) override;
    bool RestoreBackup(const wxString& path) override;
    wxString GetLatestBackup(const wxString& folder) override;
    bool ExtractBackedUpSettings() override;
    bool ExtractBackedUpSettings(const wxString& backup, const wxString& target) override;
    bool EditEditorLayout(wxWindow* parent, const wxString& kind, wxString& layout) override;
    void PrintComponent(CalendarComponent* item, wxWindow* parent) override;
    wxWizard* CreateCalendarWizard(wxWindow* parent, const CCalendarArray& rows) override;
    void ShowCalendarWizard(wxWizard* wizard) override;
    CCalendarHandler* TakeCalendarWizardHandler(wxWizard* wizard) override;
    void PrintComponents(wxWindow* parent, const wxArrayString& listed, const wxArrayString& selected,
                         bool events) override;
    int ChangeFields(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events) override;
    bool AskDayRange(wxWindow* parent, wxDateTime& from, wxDateTime& to) override;
    bool ImportFile(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet) override;
    bool BackUpTo(const wxString& path, wxArrayString& files, wxString& reason) override;
    bool RestoreFrom(wxWindow* parent, const wxString& path, wxString& leftovers, int& written) override;

    // Tells the user that the named part of the program is not available.
    static void Tell(const wxString& what);
};
