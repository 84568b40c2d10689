#pragma once

#include "CalendarComponent.h"
#include "ListBoxComponent.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <libical/ical.h>

#include <memory>

class CBitmapPanel;
struct CalendarHandlerSetting;
class CManagerBuild;
class CCalendarManager;
class CComponentListBox;
class CHoverButton;
class CToolButton;
class wxMenu;
class wxMenuItem;
class wxPanel;
class wxTextCtrl;

// The event and task manager: one top-level window (named "NewManager")
// that lists all events or all tasks of all calendars, with a side bar to
// switch between them, tool buttons for the shown instance of recurring
// items, the sort key and the commands, a search field for the list's
// filter language and a details line with the row counts.
class CDialogNewManager : public wxFrame
{
public:
    CDialogNewManager();
    ~CDialogNewManager() override;

    // Rebuilds the rows for the kind and instance mode shown; keep keeps the
    // selection, scroll position and filter. The rows are made, sorted and
    // filtered in steps of c_BuildStepMs between the main loop's other work
    // (a small store's in the first), the list showing what it showed
    // before until all is done (IsBuilding). So are a new filter text and a
    // new sort key.
    void RefreshList(bool keep);
    bool IsBuilding() const { return building != nullptr; }
    // The next step of the work under way (its timer runs it; tests too).
    void ContinueBuild();
    // A new, complete row for every stored item of the kind; the caller owns
    // them. current moves recurring items to the occurrence nearest at or
    // after now, upcoming to the next one still to come and drops what is
    // over. (The window makes its rows in steps: CManagerBuild.)
    static CListBoxComponentArray CreateListItems(icalcomponent_kind kind, bool current, bool upcoming);
    // Links task rows to the rows of their parent tasks.
    static void UpdateParentRelations(CListBoxComponentArray& rows);
    // The UIDs with those of their sub-tasks, and theirs, each once, in the
    // order they are found (a RELATED-TO cycle ends the walk).
    static wxArrayString WithSubTasks(CCalendarManager* store, const wxArrayString& uids);
    // Gives the day range to the settings of an export plug-in whose writer
    // stores the occurrences of a range: its date settings "Start date" and
    // "End date".
    static void SetDayRange(CalendarHandlerSetting** settings, const wxDateTime& from, const wxDateTime& to);

    void ToggleToolbutton(int mode);
    void SetSortButtonTitle();
    void UpdateToolbuttonStatus();
    void UpdateDetails(unsigned long total, unsigned long selected);

    // Read by tests.
    CComponentListBox* GetList() const { return listBox; }
    wxTextCtrl* GetSearchField() const { return searchField; }
    CToolButton* GetToolButton(int id) const;
    bool IsShowingTasks() const { return showTasks; }
    int GetInstanceMode() const { return instanceMode; }
    // How many times the rows were built since the window was made.
    int GetRebuildCount() const { return rebuilds; }
    // The sort key of the kind shown (negative: reversed).
    int GetSortColumn() const;

    // Store changes that arrive closer together than this are rebuilt once.
    static constexpr int c_RefreshDelayMs = 250;
    // The time budget of a step of the list's work, as the program's other
    // windows keep theirs; a step does the work of at least c_BuildStepRows
    // rows first (so a small list is done in one; on a busy machine a row of
    // a large store can take some tens of microseconds).
    static constexpr int c_BuildStepMs = 20;
    static constexpr int c_BuildStepRows = 500;
    // Tests: when above 0, a step does exactly this many rows of work.
    static int c_TestStepRows;
    // While the store is amid a change of several steps (a calendar cleared,
    // read and merged), the rebuild waits for it, but not longer than this.
    static constexpr int c_SettleLimitMs = 5000;

private:
    void CreateMenu();
    void CreateToolbar(wxWindow* panel);
    wxPanel* CreateSearch(wxPanel* panel);
    void SetSortColumn(int column);

    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnShowToggle(wxCommandEvent& event);
    void OnSortMenu(wxCommandEvent& event);
    void OnSortSelected(wxCommandEvent& event);
    void OnSortReverse(wxCommandEvent& event);
    void OnChangeListContent(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnClearSearch(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnRefreshList(wxCommandEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnBuildTimer(wxTimerEvent& event);
    // Begins making the rows of the kind and mode shown (again).
    void StartBuild();
    // Sorts or filters the list's rows again (a build of that kind), unless
    // a build is under way: that one takes the new column or text.
    void Resort(int column);
    void Refilter(const wxString& text);
    // The text the list is to be filtered by.
    wxString FilterText() const;
    // Stops a build that works on the list's own rows, before they change.
    void StopListBuild();
    // A step of the build under way, in a task that began at taskStart
    // (steady milliseconds); shows the result when it is done.
    void StepBuild(long long taskStart);
    void ShowBuild();
    void OnShow(wxShowEvent& event);
    void OnComponentSelected(wxCommandEvent& event);
    void OnComponentDoubleClick(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnMenuClose(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // ---- commands on the selected items (DialogNewManagerActions.cpp) ----
    void OnButtonNew(wxCommandEvent& event);
    void OnButtonEdit(wxCommandEvent& event);
    void OnButtonDelete(wxCommandEvent& event);
    void OnButtonCopy(wxCommandEvent& event);
    void OnButtonMove(wxCommandEvent& event);
    void OnButtonChangeFields(wxCommandEvent& event);
    void OnResetAlarm(wxCommandEvent& event);
    void OnResetStatus(wxCommandEvent& event);
    void OnMenuSelectAll(wxCommandEvent& event);
    void OnMenuSelectNone(wxCommandEvent& event);
    void OnMenuSelectToggle(wxCommandEvent& event);
    void OnMenuSelectDuplicates(wxCommandEvent& event);
    void OnMenuShowDescriptions(wxCommandEvent& event);
    void CopyOrMove(bool move);

    // ---- file commands (DialogNewManagerFiles.cpp) ----
    void OnMenuImport(wxCommandEvent& event);
    void OnMenuExport(wxCommandEvent& event);
    void OnMenuBackup(wxCommandEvent& event);
    void OnMenuRestore(wxCommandEvent& event);
    void OnMenuPrint(wxCommandEvent& event);
    // The UIDs of the selected rows, else of every row (also those the
    // filter hides), in list order.
    wxArrayString ExportUids() const;
    // The stored components of the UIDs, in their order: whole items, not
    // the instances the rows show; gone counts the UIDs the store no longer
    // holds.
    static CIcalComponentArray CollectForExport(const wxArrayString& uids, size_t& gone);

    // Opens the item's editor; a new item for an empty UID.
    void OpenEditor(const wxString& uid);
    void WidenForToolbar();
    // A copy of a menu (items, pictures, states and submenus).
    static wxMenu* CopyMenu(const wxMenu* source);

    CComponentListBox* listBox = nullptr;
    wxString windowName = "NewManager";
    bool busy = false;
    bool showTasks = false;
    int instanceMode = 1014;
    CBitmapPanel* sideBar = nullptr;
    wxTextCtrl* searchField = nullptr;
    CHoverButton* clearButton = nullptr;
    wxWindow* detailsText = nullptr;
    wxWindow* toolbarPanel = nullptr;
    CToolButton* originalButton = nullptr;
    CToolButton* currentButton = nullptr;
    CToolButton* upcomingButton = nullptr;
    CToolButton* sortButton = nullptr;
    CToolButton* addButton = nullptr;
    CToolButton* editButton = nullptr;
    CToolButton* deleteButton = nullptr;
    CToolButton* copyButton = nullptr;
    CToolButton* moveButton = nullptr;
    CToolButton* changeButton = nullptr;
    wxMenuItem* showDescriptionsItem = nullptr;
    CHandlerArray importHandlers; // owned
    CHandlerArray exportHandlers; // owned

    // Store changes wait here until the list is rebuilt (at most once per
    // c_RefreshDelayMs while the window is shown).
    wxTimer refreshTimer;
    bool refreshWaiting = false;
    long long waitingSince = 0;
    int rebuilds = 0;

    // The work under way, and whether showing its rows keeps the selection.
    std::unique_ptr<CManagerBuild> building;
    bool buildKeeps = false;
    wxTimer buildTimer;

    wxDECLARE_EVENT_TABLE();
};
