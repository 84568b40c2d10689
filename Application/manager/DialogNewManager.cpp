/*
 * Shows the events or tasks of the store in a window with a toolbar, a search field and menus, and
 * makes the list in short steps so that the window stays usable. StartBuild sets up the one build
 * in progress from the content, mode, sort key and search text; StepBuild advances it, rearming
 * buildTimer until it is done, and ShowBuild hands the result to the list. Sorting and searching
 * reuse the rows already loaded. Changes of the store are only noted at first, and refreshTimer
 * leads to one rebuild when they settle.
 */
#include "DialogNewManager.h"

#include "BitmapPanel.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ComponentListBox.h"
#include "Config.h"
#include "ContextMenu.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "HoverButton.h"
#include "PluginHandler.h"
#include "PluginManager.h"
#include "ManagerBuild.h"
#include "iCalendarHandler.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "StoreServices.h"
#include "ToolButton.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <climits>

namespace
{
enum
{
    // Some of these numbers are more than names. The three mode ids (1014 to 1016) are written to
    // the configuration, a sort item's id is ID_SORT_FIRST plus its key, and import and export ids
    // are counted up from the start of their ranges. Renumbering them changes what saved settings
    // or these sums mean.
    ID_LIST_PLACEHOLDER = 1000,
    ID_SIDEBAR_PANEL = 1001,
    ID_TOOLBAR_PANEL = 1002,
    ID_LIST = 1003,
    ID_DETAILS = 1004,
    ID_SHOW_EVENTS = 100,
    ID_SHOW_TASKS = 101,
    ID_CLEAR_SEARCH = 102,
    ID_KEY_DELETE = 103,
    ID_KEY_EDIT = 104,
    ID_SEARCH = 2002,
    ID_DELETE = 1006,
    ID_EDIT = 1007,
    ID_NEW = 1010,
    ID_COPY = 1011,
    ID_MOVE = 1012,
    ID_CHANGE = 1013,
    ID_SHOW_ORIGINAL = 1014,
    ID_SHOW_CURRENT = 1015,
    ID_SHOW_UPCOMING = 1016,
    ID_SORT = 1017,
    ID_SORT_REVERSE = 1018,
    ID_SORT_FIRST = 1020,
    ID_SORT_LAST = 1032,
    ID_MENU_CLOSE = 2004,
    ID_MENU_PRINT = 2005,
    ID_MENU_BACKUP = 2008,
    ID_MENU_RESTORE = 2009,
    ID_SHOW_DESCRIPTIONS = 2014,
    ID_SELECT_ALL = 2016,
    ID_SELECT_NONE = 2017,
    ID_SELECT_TOGGLE = 2018,
    ID_SELECT_DUPLICATES = 2019,
    ID_IMPORT_FIRST = 2000,
    ID_IMPORT_LAST = 2999,
    ID_EXPORT_FIRST = 3000,
    ID_EXPORT_LAST = 3999,
    ID_OK = 5100,
    ID_REFRESH_TIMER = 5200,
    ID_BUILD_TIMER = 5201,
};

// May be null, so the callers test it and fall back to a default of their own.
CConfig* Config()
{
    return GetCoreConfig();
}

CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

// Null without core services, and also when the control window is of another class, as the cast
// then fails.
CControlWindow* Control()
{
    ICoreServices* services = GetCoreServices();
    return services ? dynamic_cast<CControlWindow*>(services->GetControlWindow()) : nullptr;
}

// The captions of the sort keys (index: the key).
wxString SortCaption(int key, bool tasks)
{
    // Takes the key without its sign. Key 1 and any unknown key fall to the default, the start
    // time; only key 2 reads differently for tasks.
    switch (key)
    {
    case 2:
        return tasks ? _("Sort by due time") : _("Sort by end time");
    case 3:
        return _("Sort by summary");
    case 4:
        return _("Sort by location");
    case 5:
        return _("Sort by calendar");
    case 6:
        return _("Sort by category");
    case 7:
        return _("Sort by url");
    case 8:
        return _("Sort by repeat");
    case 9:
        return _("Sort by priority");
    case 10:
        return _("Sort by status");
    case 11:
        return _("Sort by create time");
    case 12:
        return _("Sort by modify time");
    default:
        return _("Sort by start time");
    }
}

// The sort menu's items in their order; the tasks-only ones are flagged.
const struct
{
    // The id is ID_SORT_FIRST plus the sort key: 1023 - 1020 = 3, the key SortCaption names "Sort
    // by summary". A new item needs its key in both places and an id inside the range up to
    // ID_SORT_LAST.
    int id;
    const char* label;
    bool tasksOnly;
} c_SortItems[] = {
    {1021, "Start time", false}, {1022, "End time", false},   {1023, "Summary", false},
    {1024, "Location", false},   {1025, "Calendar", false},   {1026, "Category", false},
    {1027, "Url", false},        {1028, "Recurrence", false}, {1029, "Priority", true},
    {1030, "Status", true},      {1031, "Create time", false}, {1032, "Modify time", false},
};
} // namespace

// The first entry that matches an event wins, so the order matters: ids such as ID_MENU_BACKUP
// (2008) lie inside the import range 2000 to 2999, and their own entries have to stand above the
// range.
wxBEGIN_EVENT_TABLE(CDialogNewManager, wxFrame)
    EVT_CONTEXT_MENU(CDialogNewManager::OnContextMenu)
    EVT_CHAR_HOOK(CDialogNewManager::OnCharHook)
    EVT_BUTTON(ID_SHOW_CURRENT, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(ID_SHOW_UPCOMING, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(ID_SHOW_ORIGINAL, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(ID_SORT, CDialogNewManager::OnSortMenu)
    EVT_BUTTON(ID_NEW, CDialogNewManager::OnButtonNew)
    EVT_BUTTON(ID_EDIT, CDialogNewManager::OnButtonEdit)
    EVT_BUTTON(ID_DELETE, CDialogNewManager::OnButtonDelete)
    EVT_BUTTON(ID_COPY, CDialogNewManager::OnButtonCopy)
    EVT_BUTTON(ID_MOVE, CDialogNewManager::OnButtonMove)
    EVT_BUTTON(ID_CHANGE, CDialogNewManager::OnButtonChangeFields)
    EVT_MENU(ID_NEW, CDialogNewManager::OnButtonNew)
    EVT_MENU(ID_EDIT, CDialogNewManager::OnButtonEdit)
    EVT_MENU(ID_DELETE, CDialogNewManager::OnButtonDelete)
    EVT_MENU(ID_COPY, CDialogNewManager::OnButtonCopy)
    EVT_MENU(ID_MOVE, CDialogNewManager::OnButtonMove)
    EVT_MENU(ID_CHANGE, CDialogNewManager::OnButtonChangeFields)
    EVT_MENU(ID_MENU_CLOSE, CDialogNewManager::OnMenuClose)
    EVT_MENU(ID_MENU_PRINT, CDialogNewManager::OnMenuPrint)
    EVT_MENU(ID_MENU_BACKUP, CDialogNewManager::OnMenuBackup)
    EVT_MENU(ID_MENU_RESTORE, CDialogNewManager::OnMenuRestore)
    EVT_MENU(ID_SELECT_ALL, CDialogNewManager::OnMenuSelectAll)
    EVT_MENU(ID_SELECT_NONE, CDialogNewManager::OnMenuSelectNone)
    EVT_MENU(ID_SELECT_TOGGLE, CDialogNewManager::OnMenuSelectToggle)
    EVT_MENU(ID_SELECT_DUPLICATES, CDialogNewManager::OnMenuSelectDuplicates)
    EVT_MENU(ID_SHOW_DESCRIPTIONS, CDialogNewManager::OnMenuShowDescriptions)
    EVT_MENU_RANGE(ID_IMPORT_FIRST, ID_IMPORT_LAST, CDialogNewManager::OnMenuImport)
    EVT_MENU_RANGE(ID_EXPORT_FIRST, ID_EXPORT_LAST, CDialogNewManager::OnMenuExport)
    EVT_MENU_RANGE(ID_SORT_FIRST, ID_SORT_LAST, CDialogNewManager::OnSortSelected)
    EVT_MENU(ID_SORT_REVERSE, CDialogNewManager::OnSortReverse)
    EVT_COMMAND(CUSTOM_EVENT_REFRESH_LIST, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnRefreshList)
    EVT_COMMAND(CUSTOM_EVENT_FILTER_CHANGED, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnFilterChanged)
    EVT_COMMAND(ID_KEY_DELETE, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnButtonDelete)
    EVT_COMMAND(ID_KEY_EDIT, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnButtonEdit)
    EVT_COMMAND(CUSTOM_EVENT_RESET_ALARM, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnResetAlarm)
    EVT_COMMAND(CUSTOM_EVENT_RESET_STATUS, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnResetStatus)
    EVT_BUTTON(ID_SHOW_EVENTS, CDialogNewManager::OnChangeListContent)
    EVT_BUTTON(ID_SHOW_TASKS, CDialogNewManager::OnChangeListContent)
    EVT_TEXT(ID_SEARCH, CDialogNewManager::OnSearchText)
    EVT_BUTTON(ID_CLEAR_SEARCH, CDialogNewManager::OnClearSearch)
    EVT_LISTBOX(ID_LIST, CDialogNewManager::OnComponentSelected)
    EVT_LISTBOX_DCLICK(ID_LIST, CDialogNewManager::OnComponentDoubleClick)
    EVT_BUTTON(ID_OK, CDialogNewManager::OnOK)
    EVT_CLOSE(CDialogNewManager::OnClose)
    EVT_SET_FOCUS(CDialogNewManager::OnFocus)
    EVT_ACTIVATE(CDialogNewManager::OnActivate)
    EVT_SHOW(CDialogNewManager::OnShow)
    EVT_TIMER(ID_REFRESH_TIMER, CDialogNewManager::OnRefreshTimer)
    EVT_TIMER(ID_BUILD_TIMER, CDialogNewManager::OnBuildTimer)
wxEND_EVENT_TABLE()

int CDialogNewManager::c_TestStepRows = 0;

CDialogNewManager::CDialogNewManager() : refreshTimer(this, ID_REFRESH_TIMER), buildTimer(this, ID_BUILD_TIMER)
{
    // Taken before anything else, so that the time spent on making the window counts against the
    // first build step.
    const long long constructed = CClock::SteadyMillis();
    // The frame is still an empty object until the resource creates it; titles, sizes and child
    // windows can only be dealt with after this.
    wxXmlResource::Get()->LoadFrame(this, nullptr, windowName);
    SetName(windowName);
    SetMinSize(wxSize(800, 500));
    SetTitle(_("Manager") + " .:. " + CVantorelle::GetApplicationTitle());
    detailsText = FindWindow(ID_DETAILS);

    wxWindow* placeholder = FindWindow(ID_LIST_PLACEHOLDER);
    // The layout only reserves a place for the list. The placeholder leaves the sizer before it is
    // destroyed, and Add puts the list at the sizer's end, wherever the placeholder stood. Without
    // a placeholder there is no list, hence the tests of listBox throughout.
    if (placeholder && placeholder->GetContainingSizer())
    {
        wxSizer* sizer = placeholder->GetContainingSizer();
        listBox = new CComponentListBox(placeholder->GetParent(), ID_LIST);
        sizer->Detach(placeholder);
        placeholder->Destroy();
        sizer->Add(listBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);
    }

    // Comes after the list is made, because CreateMenu also passes the saved description setting
    // on to it.
    CreateMenu();

    if (wxWindow* holder = FindWindow(ID_SIDEBAR_PANEL))
    {
        sideBar = new CBitmapPanel(holder, true, wxDefaultSize);
        sideBar->SetCenterImage("button-settings-bg-normal.png");
        wxBoxSizer* buttons = new wxBoxSizer(wxVERTICAL);
        CHoverButton* events =
            new CHoverButton(_("Events"), sideBar, ID_SHOW_EVENTS, "button-manager-events", "button-settings-bg", false);
        buttons->Add(events, 0, wxALL, 0);
        buttons->Add(new CHoverButton(_("Tasks"), sideBar, ID_SHOW_TASKS, "button-manager-tasks", "button-settings-bg",
                                      false),
                     0, wxALL, 0);
        buttons->Add(new CHoverButton(wxString(), sideBar, wxID_ANY, wxString(), "button-settings-bg", true), 0,
                     wxALL, 0);
        sideBar->SetSizer(buttons);
        sideBar->Layout();
        sideBar->Fit();
        if (!holder->GetSizer())
            holder->SetSizer(new wxBoxSizer(wxVERTICAL));
        holder->GetSizer()->Add(sideBar, 1, wxEXPAND | wxALL, 0);
        events->selected = true;
        events->UpdateOtherButtonStates();
    }

    toolbarPanel = FindWindow(ID_TOOLBAR_PANEL);
    if (toolbarPanel)
    {
        if (!toolbarPanel->GetSizer())
            toolbarPanel->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        CreateToolbar(toolbarPanel);
        // Without a panel to hold it there is no search field either; FilterText and the handlers
        // allow for that.
        if (wxPanel* panel = dynamic_cast<wxPanel*>(toolbarPanel))
            toolbarPanel->GetSizer()->Add(CreateSearch(panel), 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 10);
    }

    CConfig* config = Config();
    // The stored mode is the id of its button. A stored value that is none of the three selects no
    // button and gives an empty list in StartBuild.
    instanceMode = config ? config->m_ManagerActiveFilter.m_Value : ID_SHOW_ORIGINAL;
    ToggleToolbutton(instanceMode);
    SetSortButtonTitle();
    // The window shows first: the rows of a large store are made in the
    // steps that follow.
    buildKeeps = false;
    // The steps of RefreshList are written out here so that StepBuild can count from the start of
    // the constructor and not from now.
    rebuilds++;
    StartBuild();
    StepBuild(constructed);
    if (searchField)
        searchField->SetFocus();
    Layout();

    CUtil::PlaceDialog(this, "Dialog", windowName, 0, wxSize(800, 600), false);
}

CDialogNewManager::~CDialogNewManager()
{
    // OnClose does the same work and empties both vectors, so after a normal close nothing is
    // deleted twice; a window destroyed in another way is cleaned up here.
    refreshTimer.Stop();
    buildTimer.Stop();
    for (CCalendarHandler* handler : exportHandlers)
        delete handler;
    for (CCalendarHandler* handler : importHandlers)
        delete handler;
}

// ---- building ----

void CDialogNewManager::CreateMenu()
{
    // The menus are reached by position (0, 1 and 2) below, so a bar with fewer than three is left
    // as it is.
    wxMenuBar* bar = GetMenuBar();
    if (!bar || bar->GetMenuCount() < 3)
        return;
    wxMenu* importMenu = new wxMenu;
    wxMenu* exportMenu = new wxMenu;
    IStoreServices* storeServices = GetStoreServices();
    CPluginManager* plugins = storeServices ? storeServices->GetPluginManager() : nullptr;
    if (plugins)
    {
        for (const wxString& name : plugins->GetPluginNames())
        {
            // What a plugin can do for events and for tasks is taken together. Bit 0x4 puts it in
            // the import menu and bit 0x8 in the export menu; one with both, such as 0x4 | 0x8 =
            // 0xC, is created twice, once for each vector.
            const int flags = plugins->GetPluginEventSupportFlags(name) | plugins->GetPluginTaskSupportFlags(name);
            if (flags & 0x4)
                if (CCalendarHandler* handler = plugins->CreateCalendarHandler(name, wxString()))
                {
                    // The size before the push is the index the handler is about to get, so the id
                    // minus ID_IMPORT_FIRST leads back to it. A plugin that yields no handler uses
                    // up no number.
                    CContextMenu::AppendMenuItem(importMenu, ID_IMPORT_FIRST + static_cast<int>(importHandlers.size()),
                                                 wxGetTranslation(name), "import.png", wxString(), false, nullptr);
                    importHandlers.push_back(handler);
                }
            if (flags & 0x8)
                if (CCalendarHandler* handler = plugins->CreateCalendarHandler(name, wxString()))
                {
                    CContextMenu::AppendMenuItem(exportMenu, ID_EXPORT_FIRST + static_cast<int>(exportHandlers.size()),
                                                 wxGetTranslation(name), "export.png", wxString(), false, nullptr);
                    exportHandlers.push_back(handler);
                }
        }
    }
    wxMenu* file = bar->GetMenu(0);
    CContextMenu::AppendSubMenu(file, _("Import"), "import.png", importMenu);
    CContextMenu::AppendSubMenu(file, _("Export"), "export.png", exportMenu);
    file->AppendSeparator();
    CContextMenu::AppendMenuItem(file, ID_MENU_PRINT, _("Print..."), "printer.png", wxString(), false, nullptr);
    file->AppendSeparator();
    CContextMenu::AppendMenuItem(file, ID_MENU_BACKUP, _("Backup"), "backup.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(file, ID_MENU_RESTORE, _("Restore"), "restore.png", wxString(), false, nullptr);
    file->AppendSeparator();
    CContextMenu::AppendMenuItem(file, ID_MENU_CLOSE, _("Close"), "cross.png", wxString(), false, nullptr);

    wxMenu* edit = bar->GetMenu(1);
    CContextMenu::AppendMenuItem(edit, ID_NEW, _("New"), "add.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_EDIT, _("Edit"), "pencil.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_DELETE, _("Delete"), "delete.png", wxString(), false, nullptr);
    edit->AppendSeparator();
    CContextMenu::AppendMenuItem(edit, ID_COPY, _("Copy to"), "page_white_copy.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_MOVE, _("Move to"), "page_white_move.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_CHANGE, _("Change fields"), "asterisk_orange.png", wxString(), false,
                                 nullptr);
    edit->AppendSeparator();
    CContextMenu::AppendMenuItem(edit, ID_SELECT_ALL, _("Select all"), "select-all.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_SELECT_NONE, _("Select none"), "select-none.png", wxString(), false,
                                 nullptr);
    CContextMenu::AppendMenuItem(edit, ID_SELECT_TOGGLE, _("Toggle selection"), "select-toggle.png", wxString(),
                                 false, nullptr);
    CContextMenu::AppendMenuItem(edit, ID_SELECT_DUPLICATES, _("Select duplicates"), "select-dupes.png",
                                 wxString(), false, nullptr);

    // Stays null if the layout has no such item; OnClose then leaves the stored setting alone.
    showDescriptionsItem = bar->GetMenu(2)->FindItem(ID_SHOW_DESCRIPTIONS);
    if (showDescriptionsItem)
    {
        CConfig* config = Config();
        const bool show = config ? config->m_ManagerShowDescriptions.m_Value : true;
        showDescriptionsItem->Check(show);
        // Check sends no menu event, so the list has to be told separately.
        if (listBox)
            listBox->SetShowDescriptions(show);
    }
}

// Expects the panel to have a sizer already; the constructor sees to that.
void CDialogNewManager::CreateToolbar(wxWindow* panel)
{
    wxSizer* sizer = panel->GetSizer();
    sizer->AddSpacer(5);
    const auto add = [&](int id, const char* picture, const wxString& caption)
    {
        CToolButton* button = new CToolButton(panel, id, picture);
        if (!caption.empty())
            button->SetLabel(caption);
        sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL, 0);
        return button;
    };
    originalButton = add(ID_SHOW_ORIGINAL, "toolbutton-original", _("Show original"));
    currentButton = add(ID_SHOW_CURRENT, "toolbutton-current", _("Show current"));
    upcomingButton = add(ID_SHOW_UPCOMING, "toolbutton-upcoming", _("Show upcoming"));
    sizer->AddSpacer(20);
    // Made without a caption, as its text depends on the stored sort key and is set on the next
    // line.
    sortButton = add(ID_SORT, "toolbutton-sort", wxString());
    SetSortButtonTitle();
    sizer->AddSpacer(20);
    addButton = add(ID_NEW, "toolbutton-add", _("New"));
    editButton = add(ID_EDIT, "toolbutton-edit", _("Edit"));
    deleteButton = add(ID_DELETE, "toolbutton-delete", _("Delete"));
    copyButton = add(ID_COPY, "toolbutton-copy", _("Copy to"));
    moveButton = add(ID_MOVE, "toolbutton-move", _("Move to"));
    changeButton = add(ID_CHANGE, "toolbutton-change", _("Change fields"));
    // Has to come after the last button is made: with nothing selected it turns off those that
    // need a selection.
    UpdateToolbuttonStatus();
}

wxPanel* CDialogNewManager::CreateSearch(wxPanel* panel)
{
    const double scale = CUtil::GetDPIScale();
    // The sizes are scaled and cut to whole pixels: at a scale of 1.25 the height is 40, and the
    // left margin of 30 becomes 37.
    const int height = static_cast<int>(32 * scale);
    CBitmapPanel* search = new CBitmapPanel(panel, false, wxSize(-1, height));
    search->SetStartImage("search-background-left.png");
    search->SetCenterImage("search-background-center.png");
    search->SetEndImage("search-background-right.png");
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->SetMinSize(wxSize(-1, height));
    sizer->AddSpacer(static_cast<int>(30 * scale));
    searchField = new wxTextCtrl(search, ID_SEARCH, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    sizer->Add(searchField, 1, wxALIGN_CENTER_VERTICAL, 0);
    clearButton = new CHoverButton(wxString(), search, ID_CLEAR_SEARCH, "search-clear", wxString(), false);
    clearButton->m_PictureOnly = true;
    clearButton->m_IconX = 0;
    clearButton->m_IconY = 0;
    sizer->Add(clearButton, 0, wxALIGN_CENTER_VERTICAL, 0);
    // Hidden while the field is empty; OnSearchText shows it with the first character.
    clearButton->Hide();
    sizer->AddSpacer(static_cast<int>(10 * scale));
    search->SetSizer(sizer);
    return search;
}

// ---- state ----

CToolButton* CDialogNewManager::GetToolButton(int id) const
{
    // Buttons that were not made are null and are passed over, so the search also works without a
    // toolbar.
    for (CToolButton* button : {originalButton, currentButton, upcomingButton, sortButton, addButton, editButton,
                                deleteButton, copyButton, moveButton, changeButton})
        if (button && button->GetId() == id)
            return button;
    return nullptr;
}

// The sign of the result is the direction: 3 sorts by summary, -3 by summary in reverse. Events
// and tasks each have a stored key, so showTasks must be right before this is asked. Without a
// configuration tasks go by key 2 and events by key 1.
int CDialogNewManager::GetSortColumn() const
{
    CConfig* config = Config();
    if (!config)
        return showTasks ? 2 : 1;
    return showTasks ? config->m_ManagerTodoSortColumn.m_Value : config->m_ManagerEventSortColumn.m_Value;
}

// Without a configuration the choice is not kept; the callers therefore hand the key to Resort
// themselves instead of having it read back.
void CDialogNewManager::SetSortColumn(int column)
{
    CConfig* config = Config();
    if (!config)
        return;
    (showTasks ? config->m_ManagerTodoSortColumn : config->m_ManagerEventSortColumn).m_Value = column;
}

void CDialogNewManager::ToggleToolbutton(int mode)
{
    // Exactly the button of the given mode ends up selected, and none if the mode is unknown.
    const std::pair<CToolButton*, int> buttons[] = {
        {originalButton, ID_SHOW_ORIGINAL}, {upcomingButton, ID_SHOW_UPCOMING}, {currentButton, ID_SHOW_CURRENT}};
    for (const auto& button : buttons)
        if (button.first)
        {
            button.first->selected = mode == button.second;
            button.first->Refresh();
        }
}

void CDialogNewManager::SetSortButtonTitle()
{
    if (!sortButton)
        return;
    const int column = GetSortColumn();
    // The caption tells the key and not the direction, so 3 and -3 look the same here.
    sortButton->SetLabel(SortCaption(column < 0 ? -column : column, showTasks));
    sortButton->Refresh();
}

void CDialogNewManager::UpdateToolbuttonStatus()
{
    const size_t selected = listBox ? listBox->GetSelectedCount() : 0;
    const bool any = selected > 0;
    // This runs on every selection and keystroke, so only buttons whose state changes are touched
    // and repainted. The button's own flag and the window's enabled state are set together, since
    // the comparison relies on the flag alone.
    for (CToolButton* button : {editButton, deleteButton, copyButton, moveButton, changeButton})
        if (button && button->enabled != any)
        {
            button->enabled = any;
            button->Enable(any);
            button->Refresh();
        }
    // The same commands in the edit menu follow the buttons, so that both ways offer the same.
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->GetMenuCount() > 1)
            for (int id : {ID_EDIT, ID_DELETE, ID_COPY, ID_MOVE, ID_CHANGE})
                if (wxMenuItem* item = bar->GetMenu(1)->FindItem(id))
                    item->Enable(any);
    UpdateDetails(listBox ? listBox->GetItemCount() : 0, selected);
}

void CDialogNewManager::UpdateDetails(unsigned long total, unsigned long selected)
{
    // The casts match the %i in the format, which wxString::Format checks against the types of its
    // arguments.
    if (detailsText)
        detailsText->SetLabel(wxString::Format(_("Total: %i (Selected: %i)"), static_cast<int>(total),
                                               static_cast<int>(selected)));
}

void CDialogNewManager::RefreshList(bool keep)
{
    // This rebuild takes in whatever change was waiting; left standing, the timer and flag would
    // cause a second one for the same change.
    refreshTimer.Stop();
    refreshWaiting = false;
    rebuilds++;
    // A list begun afresh and not shown yet stays one begun afresh.
    buildKeeps = building && building->GetKind() == CManagerBuild::FULL ? buildKeeps && keep : keep;
    // The keep flag has to be settled by now: it depends on the build StartBuild throws away, and
    // FilterText reads it. If a change of mode began a build with false and a store change then
    // asks with true, false && true leaves it false.
    StartBuild();
    StepBuild(CClock::SteadyMillis());
}

// The search field decides if there is one. Without it, the list's present filter is carried over
// only when the list is to be kept.
wxString CDialogNewManager::FilterText() const
{
    if (searchField)
        return searchField->GetValue();
    return buildKeeps && listBox ? listBox->GetFilterText() : wxString();
}

void CDialogNewManager::StartBuild()
{
    buildTimer.Stop();
    // At most one build exists. What the old one had made is dropped, and the new one starts from
    // the present mode, sort key and search text.
    building.reset();
    const icalcomponent_kind kind = showTasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    // A negative value is raised to 0 first, as it would turn into a huge number when converted to
    // size_t.
    const size_t run = static_cast<size_t>(std::max(c_TestStepRows, 0));
    // The modes differ only in the two flags: false and false for original, true and false for
    // current, true and true for upcoming.
    switch (instanceMode)
    {
    case ID_SHOW_ORIGINAL:
        building.reset(new CManagerBuild(kind, false, false, GetSortColumn(), FilterText(), run));
        break;
    case ID_SHOW_CURRENT:
        building.reset(new CManagerBuild(kind, true, false, GetSortColumn(), FilterText(), run));
        break;
    case ID_SHOW_UPCOMING:
        building.reset(new CManagerBuild(kind, true, true, GetSortColumn(), FilterText(), run));
        break;
    default:
        // No rows.
        building.reset(new CManagerBuild(ICAL_NO_COMPONENT, false, false, GetSortColumn(), FilterText(), run));
        break;
    }
}

void CDialogNewManager::Resort(int column)
{
    if (!listBox)
        return;
    if (building)
    {
        // A build under way takes over the new key and goes on with its timer; starting a second
        // one would lose its work.
        building->SetSortColumn(column);
        return;
    }
    const size_t run = static_cast<size_t>(std::max(c_TestStepRows, 0));
    // Sorts the rows the list already has, so the store is not read again. The first step runs at
    // once, and a list that fits into it is shown without a timer tick.
    building.reset(new CManagerBuild(CManagerBuild::SORT, listBox->GetAllRows(), column, FilterText(), run));
    buildKeeps = true;
    StepBuild(CClock::SteadyMillis());
}

void CDialogNewManager::Refilter(const wxString& text)
{
    if (!listBox)
        return;
    if (building)
    {
        // Keystrokes can come faster than a build ends; the running one is given the newest text
        // instead of being begun again.
        building->SetFilterText(text);
        return;
    }
    building.reset(new CManagerBuild(CManagerBuild::FILTER, listBox->GetAllRows(), GetSortColumn(), text));
    StepBuild(CClock::SteadyMillis());
}

// Sort and filter builds work from the list's rows, so OnShowToggle ends them before it empties
// the list. A full build makes its own rows and is replaced by the next StartBuild.
void CDialogNewManager::StopListBuild()
{
    if (building && building->GetKind() != CManagerBuild::FULL)
    {
        buildTimer.Stop();
        building.reset();
    }
}

// Each timer tick gets a time allowance of its own, counted from now.
void CDialogNewManager::ContinueBuild()
{
    StepBuild(CClock::SteadyMillis());
}

// The argument is when the present piece of work began, not when the step does: the deadline is
// that moment plus c_BuildStepMs, so time already spent makes the step shorter.
void CDialogNewManager::StepBuild(long long taskStart)
{
    if (!building)
        return;
    // The store changed since the rows began to be made: the items not read
    // yet may be gone, and those read may be out of date.
    if (building->IsOutdated())
        StartBuild();
    // With c_TestStepRows above 0 the deadline is LLONG_MAX: the clock plays no part and the steps
    // depend on the row count alone, the same on a slow or a fast machine.
    CStepBudget budget = c_TestStepRows > 0 ? CStepBudget(LLONG_MAX, 0, static_cast<size_t>(c_TestStepRows))
                                            : CStepBudget(taskStart + c_BuildStepMs, c_BuildStepRows, 0);
    if (!building->Step(budget))
    {
        // Not finished yet. Going on through a one-shot timer instead of a loop lets input and
        // painting be handled between two steps.
        buildTimer.StartOnce(1);
        return;
    }
    ShowBuild();
}

void CDialogNewManager::ShowBuild()
{
    buildTimer.Stop();
    // Taken out of the member first, so that code reached while the list is updated finds no build
    // in progress and can begin one. The finished build is deleted at the end of this method.
    std::unique_ptr<CManagerBuild> made(std::move(building));
    if (listBox)
    {
        // A full build passes on the keep flag RefreshList settled, while a sort always keeps. A
        // filter build replaces only the shown rows and leaves the list's full set alone.
        switch (made->GetKind())
        {
        case CManagerBuild::FULL:
            made->ReleaseRows();
            listBox->ShowRows(made->GetRows(), made->GetShown(), made->GetFilterText(), buildKeeps,
                              made->GetSortColumn(), true);
            break;
        case CManagerBuild::SORT:
            listBox->ShowRows(made->GetRows(), made->GetShown(), made->GetFilterText(), true, made->GetSortColumn(),
                              false);
            break;
        case CManagerBuild::FILTER:
            listBox->ShowFiltered(made->GetShown(), made->GetFilterText());
            break;
        }
    }
    // The number of rows and the selection may both have changed with the new content.
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnBuildTimer(wxTimerEvent&)
{
    ContinueBuild();
}

// ---- handlers ----

void CDialogNewManager::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint point = ScreenToClient(event.GetPosition());
    // The list's rectangle is relative to its parent, so the screen position is converted by that
    // parent; the point above is relative to the frame, which opens the menu.
    if (listBox && listBox->GetRect().Contains(listBox->GetParent()->ScreenToClient(event.GetPosition())))
    {
        const bool any = listBox->GetSelectedCount() > 0;
        CContextMenu menu;
        CContextMenu::AppendMenuItem(&menu, ID_NEW, _("New"), "add.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(&menu, ID_EDIT, _("Edit"), "pencil.png", wxString(), false, nullptr)->Enable(any);
        CContextMenu::AppendMenuItem(&menu, ID_DELETE, _("Delete"), "delete.png", wxString(), false, nullptr)
            ->Enable(any);
        menu.AppendSeparator();
        CContextMenu::AppendMenuItem(&menu, ID_COPY, _("Copy to"), "page_white_copy.png", wxString(), false, nullptr)
            ->Enable(any);
        CContextMenu::AppendMenuItem(&menu, ID_MOVE, _("Move to"), "page_white_move.png", wxString(), false, nullptr)
            ->Enable(any);
        CContextMenu::AppendMenuItem(&menu, ID_CHANGE, _("Change fields"), "asterisk_orange.png", wxString(), false,
                                     nullptr)
            ->Enable(any);
        PopupMenu(&menu, point);
        return;
    }
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    // A menu can hang in one place only on this platform: the pop-up menu
    // gets copies of the menu bar's menus, whose commands reach the window
    // as the menu bar's do.
    CContextMenu menu;
    // The copies become submenus of the local menu and are deleted with it. GetLabelText drops the
    // mnemonic mark, so "&File" reads "File".
    for (size_t i = 0; i < bar->GetMenuCount(); i++)
        CContextMenu::AppendSubMenu(&menu, wxMenuItem::GetLabelText(bar->GetMenuLabel(i)), wxString(),
                                    CopyMenu(bar->GetMenu(i)));
    PopupMenu(&menu, point);
}

// Copies submenus by calling itself. The ids stay the same, which is what leads a command from the
// copy to the same handler, and check marks and enabled states are those of the moment of copying.
wxMenu* CDialogNewManager::CopyMenu(const wxMenu* source)
{
    wxMenu* copy = new wxMenu;
    for (const wxMenuItem* item : source->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            copy->AppendSeparator();
            continue;
        }
        wxMenuItem* made = nullptr;
        // AppendSubMenu already puts the item into the menu, while a plain item is only created
        // here and appended further down; appending both there would add a submenu twice.
        if (item->GetSubMenu())
            made = copy->AppendSubMenu(CopyMenu(item->GetSubMenu()), item->GetItemLabelText());
        else
            made = new wxMenuItem(copy, item->GetId(), item->GetItemLabelText(), wxString(), item->GetKind());
        if (!item->GetSubMenu())
        {
            if (item->GetBitmap().IsOk())
                made->SetBitmap(item->GetBitmap());
            // The picture is set before the item is appended and the check mark after it, because
            // the native item may exist only from then on.
            copy->Append(made);
            if (item->IsCheckable())
                made->Check(item->IsChecked());
        }
        made->Enable(item->IsEnabled());
    }
    return copy;
}

void CDialogNewManager::OnCharHook(wxKeyEvent& event)
{
    // While the window is busy Escape is passed on like any other key and does not close it.
    if (event.GetKeyCode() == WXK_ESCAPE && !busy)
    {
        Close(false);
        return;
    }
    event.Skip();
}

void CDialogNewManager::OnShowToggle(wxCommandEvent& event)
{
    // The ids of the three buttons are the modes themselves, so the sender's id can be stored as
    // it is.
    instanceMode = event.GetId();
    if (CConfig* config = Config())
    {
        config->m_ManagerActiveFilter.m_Value = instanceMode;
        config->Save(false);
    }
    StopListBuild();
    if (listBox)
        listBox->ClearItems();
    // SetValue sends a text event, so OnSearchText runs within this call. The field is emptied
    // before the refresh so that the new build starts without a filter.
    if (searchField)
        searchField->SetValue(wxString());
    RefreshList(false);
    ToggleToolbutton(instanceMode);
}

void CDialogNewManager::OnChangeListContent(wxCommandEvent& event)
{
    // Set before the refresh, since the kind of component and the sort key of the build both
    // follow from it.
    showTasks = event.GetId() == ID_SHOW_TASKS;
    RefreshList(false);
    // The build above began with the old search text. The text event from SetValue leads to
    // Refilter, which gives that build the empty text or, if it is already done, filters its rows
    // anew.
    if (searchField)
        searchField->SetValue(wxString());
    // Tasks and events are sorted by separate keys, so the caption may have to change with the
    // content.
    SetSortButtonTitle();
    if (sideBar)
        sideBar->SetFocus();
    Layout();
}

void CDialogNewManager::OnSortMenu(wxCommandEvent&)
{
    if (!sortButton)
        return;
    const int column = GetSortColumn();
    const int key = column < 0 ? -column : column;
    CContextMenu menu;
    for (const auto& item : c_SortItems)
    {
        // Priority and status are offered for tasks only.
        if (item.tasksOnly && !showTasks)
            continue;
        // The mark goes to the item whose id less 1020 is the stored key without its sign: key 3
        // marks 1023. The direction has its own check item below.
        menu.AppendRadioItem(item.id, wxGetTranslation(item.label))->Check(item.id - ID_SORT_FIRST == key);
    }
    menu.AppendSeparator();
    menu.AppendCheckItem(ID_SORT_REVERSE, _("Reverse sorting"))->Check(column < 0);
    // The button's position is relative to the toolbar, but the frame opens the menu, so the width
    // of the side bar is added to x.
    const wxPoint at(sortButton->GetPosition().x + (sideBar ? sideBar->GetSize().GetWidth() : 0),
                     sortButton->GetPosition().y + sortButton->GetSize().GetHeight());
    PopupMenu(&menu, at);
    if (toolbarPanel)
    {
        toolbarPanel->Layout();
        toolbarPanel->Refresh();
    }
}

void CDialogNewManager::OnSortSelected(wxCommandEvent& event)
{
    const int column = GetSortColumn();
    const int id = event.GetId();
    // Keeps the direction when the key changes. Choosing id 1023 gives 1023 - 1020 = 3 if the
    // present key is positive or zero, and 1020 - 1023 = -3 if it is negative.
    const int chosen = column >= 0 ? id - ID_SORT_FIRST : ID_SORT_FIRST - id;
    SetSortColumn(chosen);
    SetSortButtonTitle();
    Resort(chosen);
}

void CDialogNewManager::OnSortReverse(wxCommandEvent&)
{
    // Turns 3 into -3 and back. The button's caption does not show the direction, so it needs no
    // update here.
    const int column = -GetSortColumn();
    SetSortColumn(column);
    Resort(column);
}

// Runs for typed text and also whenever a handler sets the field, which makes it the one way a new
// search text reaches the list.
void CDialogNewManager::OnSearchText(wxCommandEvent&)
{
    if (!searchField)
        return;
    const wxString text = searchField->GetValue();
    // True just when the button is in the wrong state: shown with an empty text, or hidden with
    // one that is not. The layout is thus redone only when the button comes or goes.
    if (clearButton && clearButton->IsShown() == text.empty())
    {
        clearButton->Show(!text.empty());
        if (clearButton->GetContainingSizer())
            clearButton->GetContainingSizer()->Layout();
    }
    Refilter(text);
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnClearSearch(wxCommandEvent&)
{
    // Emptying the field is enough, as its text event starts the filtering and hides this button.
    if (searchField)
        searchField->SetValue(wxString());
}

void CDialogNewManager::OnFilterChanged(wxCommandEvent& event)
{
    // The text that came with the event replaces what was typed and is not added to it. The field
    // stays the single source of the filter, so the user can see and edit it.
    if (searchField)
        searchField->SetValue(event.GetString());
}

void CDialogNewManager::OnRefreshList(wxCommandEvent&)
{
    // A burst of store changes (a calendar read item by item, a sync) is
    // rebuilt once when it settles, and not at all while the window is
    // hidden: showing it again catches up.
    if (!refreshWaiting)
        waitingSince = CClock::SteadyMillis();
    // waitingSince was set by the first change of the burst only; later ones leave it, so that the
    // limit in OnRefreshTimer counts from the beginning.
    refreshWaiting = true;
    // A running timer is not started again, or a steady stream of changes would put the rebuild
    // off for good.
    if (IsShown() && !refreshTimer.IsRunning())
        refreshTimer.StartOnce(c_RefreshDelayMs);
}

namespace
{
// Whether the store is amid a change that comes in several steps: a
// calendar read again is first cleared (the store tells the manager), then
// read by its worker, and what it read is merged a tick later (told again).
// Rebuilding in between would show the calendar without its items.
bool StoreSettling()
{
    // Without a store there is nothing to wait for. The tests below each stand for one stage of
    // such a change, and a single one that holds is enough.
    CCalendarManager* store = Store();
    if (!store)
        return false;
    if (store->IsWorking())
        return true;
    {
        // The pending list is read under the store's mutex, and the block releases it before the
        // handlers are looked at.
        wxMutexLocker lock(store->m_Mutex);
        if (!store->m_PendingComponents.empty())
            return true;
    }
    // Only enabled plugin handlers count: the cast passes over other kinds, and a disabled one
    // does not hold up the list.
    for (CHandlerMap::iterator it = store->m_Handlers.begin(); it != store->m_Handlers.end(); ++it)
        if (CPluginHandler* handler = dynamic_cast<CPluginHandler*>(it->second))
            if (handler->m_Enabled && handler->HasOperation(true, ASYNC_OPERATION_READ))
                return true;
    return false;
}
} // namespace

void CDialogNewManager::OnRefreshTimer(wxTimerEvent&)
{
    // If the window was hidden meanwhile, the flag stays set and OnShow starts the timer again.
    if (!refreshWaiting || !IsShown())
        return;
    // A build begun since the change was told reads the store as it is now
    // (one that finds the store changed under it begins again).
    if (building && building->GetKind() == CManagerBuild::FULL && building->GetStartTime() >= waitingSince)
    {
        // With a change told at 5000, a build begun at 5200 already covers it and only the flag is
        // cleared; one begun at 4800 does not, and the list is built again below.
        refreshWaiting = false;
        return;
    }
    // A store that keeps changing is shown as it stands now and then.
    if (StoreSettling() && CClock::SteadyMillis() - waitingSince < c_SettleLimitMs)
    {
        // Looks again after the same delay, until the store is settled or c_SettleLimitMs has
        // passed since waitingSince.
        refreshTimer.StartOnce(c_RefreshDelayMs);
        return;
    }
    RefreshList(true);
}

void CDialogNewManager::OnShow(wxShowEvent& event)
{
    if (event.IsShown() && refreshWaiting && !refreshTimer.IsRunning())
    {
        // The time spent hidden must not count against the settling limit. Otherwise a change
        // noted long ago would have used it up, and the list could be built while a calendar is
        // still being read.
        waitingSince = CClock::SteadyMillis();
        refreshTimer.StartOnce(c_RefreshDelayMs);
    }
    event.Skip();
}

void CDialogNewManager::OnComponentSelected(wxCommandEvent&)
{
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnComponentDoubleClick(wxCommandEvent& event)
{
    if (listBox)
        OpenEditor(listBox->GetItemGuid(static_cast<size_t>(event.GetInt())));
}

// An empty uid opens the editor for a new item, a task or an event according to the list's
// content; a new event starts from the present time.
void CDialogNewManager::OpenEditor(const wxString& uid)
{
    CControlWindow* control = Control();
    if (!control)
        return;
    if (uid.empty())
    {
        if (showTasks)
            control->OpenTodoDialog(wxString(), static_cast<eTodoListSorting>(0), nullptr, wxString(), wxString());
        else
        {
            const wxDateTime now = CClock::Now();
            control->OpenEventDialog(wxString(), &now, false, wxString());
        }
        return;
    }
    // The item is looked up afresh because it may have gone from the store since its row was made;
    // nothing opens then.
    CCalendarManager* store = Store();
    CalendarComponent* item = store ? store->GetComponent(uid) : nullptr;
    if (!item || !item->m_Component)
        return;
    // The item's own kind picks the editor, not the content the list is set to.
    if (icalcomponent_isa(item->m_Component) == ICAL_VEVENT_COMPONENT)
        control->OpenEventDialog(uid, nullptr, false, wxString());
    else
        control->OpenTodoDialog(uid, static_cast<eTodoListSorting>(0), nullptr, wxString(), wxString());
}

// Computed anew on each activation, as the widths of the buttons follow their captions, and that
// of the sort button changes. The window is only ever widened: ten buttons of 90 give 300 + 900 =
// 1200, and a window of 1300 keeps its size.
void CDialogNewManager::WidenForToolbar()
{
    // This button is made last, so without it the toolbar is not complete.
    if (!changeButton)
        return;
    int width = 300;
    for (CToolButton* button : {originalButton, currentButton, upcomingButton, sortButton, addButton, editButton,
                                deleteButton, copyButton, moveButton, changeButton})
        if (button)
            width += button->GetSize().GetWidth();
    SetMinSize(wxSize(width, 500));
    if (GetSize().GetWidth() < width)
        SetSize(wxSize(width, GetSize().GetHeight()));
}

void CDialogNewManager::OnFocus(wxFocusEvent& event)
{
    WidenForToolbar();
    event.Skip();
}

void CDialogNewManager::OnActivate(wxActivateEvent& event)
{
    // The frame itself seldom takes the focus on this platform: being
    // activated is its getting the focus.
    if (event.GetActive())
        WidenForToolbar();
    event.Skip();
}

void CDialogNewManager::OnOK(wxCommandEvent&)
{
    // Close goes through OnClose, so the busy test and the saving of settings apply to this button
    // as well.
    Close(false);
}

void CDialogNewManager::OnMenuClose(wxCommandEvent&)
{
    Close(false);
}

void CDialogNewManager::OnClose(wxCloseEvent& event)
{
    // While work is going on the window stays open. Veto may be called only if the event allows
    // it, so that is asked first.
    if (busy)
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Destroy deletes a frame only later, so the timers and the build are stopped now; a tick in
    // between would otherwise go on filling the list.
    refreshTimer.Stop();
    buildTimer.Stop();
    building.reset();
    for (CCalendarHandler* handler : exportHandlers)
        delete handler;
    // Emptied because the destructor goes through the same vectors and would delete the handlers
    // again.
    exportHandlers.clear();
    for (CCalendarHandler* handler : importHandlers)
        delete handler;
    importHandlers.clear();
    if (showDescriptionsItem)
        if (CConfig* config = Config())
            config->m_ManagerShowDescriptions.m_Value = showDescriptionsItem->IsChecked();
    // Done while the window still exists, as its position is read from it.
    CUtil::SaveWindowPosition("Dialog", windowName, this);
    Destroy();
}
