#pragma once

#include "AdvancedSettings.h"
#include "CalendarItem.h"
#include "Config.h"
#include "TreeData.h"
#include "StringMapMapMap.h"
#include "Util.h"

#include <wx/dialog.h>
#include <wx/hashmap.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treebase.h>

#include <memory>
#include <vector>

class CBitmapPanel;
class CItem;
class CDialogSkinSettings;
class CHtmlWindow;
class wxHtmlLinkEvent;
class wxTreeCtrl;
class wxTreeEvent;
class CHotkeyControl;
class CHoverButton;
class wxActivateEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDir;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxWindowModalDialogEvent;
class wxWizard;
struct SkinInfo;
struct Variable;
struct wxLanguageInfo;
typedef std::vector<CItem*> CItemArray;

WX_DECLARE_STRING_HASH_MAP(SkinInfo*, CSkinInfoMap);
WX_DECLARE_STRING_HASH_MAP(CStringSet, CStringSetMap);

// The program's preferences window: a side bar of page buttons (General,
// Calendars, Skins, Advanced, then Help and "Reset all settings") and one
// visible page at a time above OK and Cancel. Modeless, at most one: the
// control window finds it by its window name "Options".
//
// Nothing is written to the settings before OK; Cancel, the close box and
// a settings refresh started elsewhere drop every edit. The General page's
// opacity slider previews on the desktop windows and is undone on every
// close. Main thread only.
class CDialogOptions : public wxDialog
{
public:
    // Builds the whole dialog, hidden.
    CDialogOptions();
    ~CDialogOptions() override;

    // Frees the owned rows and records, then destroys the window at idle
    // time.
    bool Destroy() override;

    // Page ids of the side bar (also the ids of its buttons).
    enum ePage
    {
        PAGE_GENERAL = 109,
        PAGE_CALENDARS = 111,
        PAGE_SKINS = 112,
        PAGE_HOTKEYS = 113,
        PAGE_ADVANCED = 114,
    };

    // Shows the page of the id as a click on its button does.
    void SwitchPage(int id);
    // The shown page, null when none is.
    wxPanel* GetVisiblePage() const;
    wxPanel* GetGeneralPanel() const { return m_GeneralPanel; }
    wxPanel* GetCalendarsPanel() const { return m_CalendarsPanel; }
    wxPanel* GetSkinsPanel() const { return m_SkinsPanel; }
    wxPanel* GetAdvancedPanel() const { return m_AdvancedPanel; }
    wxPropertyGrid* GetAdvancedGrid() const { return m_AdvancedGrid; }
    // Null without a settings model.
    CAdvancedSettings* GetAdvancedSettings() { return m_AdvancedSettings.get(); }
    wxTextCtrl* GetSearchText() const { return m_SearchText; }
    CHoverButton* GetClearSearchButton() const { return m_ClearSearchButton; }
    CBitmapPanel* GetSidePanel() const { return m_SidePanel; }
    // The help page with the visible page's anchor ("user/options.html#...").
    wxString GetHelpPage() const;
    const std::vector<int>& GetLanguageIds() const { return m_LanguageIds; }
    const wxString& GetAddYearsCategoryList() const { return m_AddYearsCategoryList; }

    // The General page's dependent controls and read-outs; previews the
    // normal opacity.
    void UpdateControls();
    // Sets every shown skin window and the Today window to the opacity;
    // -1 gives each its own normal opacity back.
    static void ApplyAlpha(int alpha);

    // The hot-key page (reached by no button on this desktop).
    wxPanel* CreateHotkeysPanel();
    wxListCtrl* GetHotkeyList() const { return m_HotkeyList; }
    wxChoice* GetHotkeyFunctionChoice() const { return m_HotkeyFunctionChoice; }
    CHotkeyControl* GetHotkeyField() const { return m_HotkeyField; }
    const CHotkeyArray& GetHotkeys() const { return m_Hotkeys; }

    // The language list: the names of the folder's subfolders; then the
    // entries of the language choice from the names ("en" added).
    static void ScanForLanguages(wxDir& folder, wxArrayString& names);
    void FillLanguages(wxArrayString names);
    static int SortLanguages(const wxLanguageInfo** a, const wxLanguageInfo** b);

    // ---- Calendars page ----
    // Shows the selected row in the grid and sets the buttons.
    void UpdateCalendarControls();
    // The names of calendars (exact comparison) that still have a row, in
    // the rows' order: a window's calendar filter without the calendars
    // removed here. The filter's own "[None]" (items of no calendar) stays.
    wxArrayString RemoveDeletedCalendars(const wxArrayString& calendars) const;
    const CCalendarArray& GetCalendarItems() const { return m_CalendarItems; }
    // Rows of configured calendars whose plug-in this program does not
    // serve: not listed, written back on OK as they were read.
    const CCalendarArray& GetUnservedCalendars() const { return m_UnservedCalendars; }
    bool GetCalendarsChanged() const { return m_CalendarsChanged; }
    wxListBox* GetCalendarList() const { return m_CalendarList; }
    wxPropertyGrid* GetCalendarGrid() const { return m_CalendarGrid; }
    wxWizard* GetOpenWizard() const { return m_Wizard; }
    // Every row, the unserved ones in their configured places: what OK
    // saves and what a new name must differ from.
    CCalendarArray AllCalendarRows() const;

    void UpdateCalendarControlsHandler(wxCommandEvent& event);
    void OnCalendarsAdd(wxCommandEvent& event);
    void OnCalendarsRemove(wxCommandEvent& event);
    void OnCalendarsDuplicate(wxCommandEvent& event);
    void OnCalendarsUp(wxCommandEvent& event);
    void OnCalendarsDown(wxCommandEvent& event);
    void OnCalendarsResetOffline(wxCommandEvent& event);
    void OnCalendarsAuthenticate(wxCommandEvent& event);
    void OnCalendarsChangeProperty(wxPropertyGridEvent& event);
    void OnCalendarsAuthCode(wxCommandEvent& event);
    void OnCalendarsWizardClose(wxWindowModalDialogEvent& event);

    // The single closing path of OK, Cancel and the close box: the opacity
    // preview undone, the geometry stored, the window destroyed.
    void HandleClose();

    // Handlers, public so that tests can drive them as a click does.
    void OnChangePanel(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnClearSearch(wxCommandEvent& event);
    void OnAdvancedRightClick(wxPropertyGridEvent& event);
    void OnResetSettings(wxCommandEvent& event);
    void OnGeneralAddYears(wxCommandEvent& event);
    void OnGeneralCategories(wxCommandEvent& event);
    void OnHotkeysSet(wxCommandEvent& event);
    void OnHotkeysAdd(wxCommandEvent& event);
    void OnHotkeysRemove(wxCommandEvent& event);
    void UpdateControlsScrollHandler(wxScrollEvent& event);
    void UpdateControlsHandler(wxCommandEvent& event);
    void UpdateControlsListHandler(wxListEvent& event);

    // ---- per-window settings records, usable without a dialog ----

    // Fills the record's settings, lists, actions and filters for the
    // window from the settings model and the live windows (not its
    // variables or the offered tray icon elements).
    static void FillTreeData(CTreeData* record, const wxString& skin, const wxString& windowId);
    // New copies of the skin's visible variables of the window (the global
    // ones for an empty id), with the stored values unless defaultsOnly;
    // the caller owns them.
    static CVariableArray GetVariables(SkinInfo* info, const wxString& skin, const wxString& windowId,
                                       bool defaultsOnly);
    // The tray icon's six mouse actions; empty for other windows.
    static CStringMap GetActions(const wxString& skin, const wxString& windowId);
    // Whether the live window holds an event list (else: a task list).
    static bool HasItem(wxString skin, wxString windowId, bool eventList);
    static bool HasItemRecursive(const CItemArray& items, bool eventList);
    // Writes the record into the settings model (not saved).
    static void WriteSkinSettings(CTreeData* record, const wxString& skin, const wxString& windowId);
    // Writes a variable of the window (an empty id: a global variable)
    // only when its value differs from the one stored, or from the
    // declared one when none is.
    static void WriteChangedVariable(const wxString& skin, const wxString& windowId, const Variable& variable);
    // Opens the settings dialog of a record (or, without one, of the global
    // variables alone), modeless; null when a dialog of that title was open
    // and has been raised instead.
    static CDialogSkinSettings* ShowSkinSettings(wxWindow* parent, wxString title, CTreeData* record,
                                                 CVariableArray globalVariables, int pages, bool ownsVariables);
    // A confirmed settings dialog of a live window into the settings model
    // (not saved); false when the object is no settings dialog.
    static bool StoreSkinSettings(wxObject* dialog);
    // The settings of a window of the Skins page were changed elsewhere
    // while this dialog was open: its record takes them.
    void TakeWindowSettings(const wxString& skin, const wxString& windowId);

    // ---- the Skins page ----

    // The skin's variables of the window as the dialog keeps them.
    CVariableArray GetVariables(const wxString& skin, const wxString& windowId, bool defaultsOnly);
    // 7 for a window with a filter, else 6.
    static int GetWindowIconId(CTreeData* record);
    // Activates the window of the available tree's item.
    void AddTreeItem(wxTreeItemId availableItem);
    wxArrayString GetActiveSkinNames() const;
    wxString GetSelectedSkinName() const;
    void UpdateSkinDetails();
    // The description page of a skin; every text from the skin escaped.
    static wxString CreateSkinDetails(const wxString& name, const SkinInfo& info);
    // What OK writes for the Skins page: the mode, the active windows and
    // their settings, and the edited category appearances.
    void ApplySkins();
    wxTreeCtrl* GetAvailableTree() const { return m_AvailableTree; }
    wxTreeCtrl* GetActiveTree() const { return m_ActiveTree; }
    CHtmlWindow* GetSkinDetails() const { return m_SkinDetails; }
    bool IsAdvancedMode() const { return m_AdvancedMode; }
    const CStringMapMapMap& GetCategoryValues() const { return m_CategoryValues; }
    const CStringSetMap& GetRemovedCategories() const { return m_RemovedCategories; }
    wxTreeItemId GetCategoryNode(int index) const { return m_CategoryNodes[index]; }
    void SetContextItem(wxTreeItemId item) { m_ContextItem = item; }

    void OnSkinsAdvanced(wxCommandEvent& event);
    void OnSkinsSettings(wxCommandEvent& event);
    void OnSkinsCategories(wxCommandEvent& event);
    void OnSkinsRight(wxCommandEvent& event);
    void OnSkinsLeft(wxCommandEvent& event);
    void OnSkinsSelectionChanged(wxTreeEvent& event);
    void OnSkinsActiveDoubleClick(wxTreeEvent& event);
    void OnSkinsAvailableDoubleClick(wxTreeEvent& event);
    void OnSkinsAvailableContextMenu(wxTreeEvent& event);
    void OnDeleteSkin(wxCommandEvent& event);
    void OnOpenContainingFolder(wxCommandEvent& event);
    void OnSkinLinkClicked(wxHtmlLinkEvent& event);
    void OnUpdateSkinSettings(wxCommandEvent& event);

    // Tests replace the pop-up menu of the grid's rows: it returns the
    // chosen id (wxID_NONE for none).
    static int (*c_PopupHook)(wxWindow* window, wxMenu& menu);
    // Tests replace the category chooser: it gets the choices and the
    // preselected positions, and returns wxID_OK with the chosen positions
    // or another id.
    static int (*c_ChooserHook)(const wxArrayString& choices, wxArrayInt& selections);

private:
    wxPanel* CreateGeneralPanel();
    wxPanel* CreateCalendarsPanel();
    wxPanel* CreateSkinsPanel();
    wxPanel* CreateAdvancedPanel();
    wxWindow* CreateSearch(wxPanel* parent);
    // What a record holds, as values to compare.
    static WindowValues ValuesOf(const CTreeData& record);
    // What the settings hold now for the window, variables included.
    WindowValues ReadWindowValues(const wxString& skin, const wxString& windowId);
    // A record of the active windows takes what changed in the settings
    // since the dialog read it: every such change when it is the later
    // one (nowWins), else those of values the user left alone here.
    void TakeChangedSettings(CTreeData* record, bool nowWins);
    // Writes the General page into the model (OK).
    void ApplyGeneral();
    // Writes the calendar rows and hands each handler its settings (OK).
    void ApplyCalendars();
    // Deletes the row, and its handler when the row owns it.
    static void DeleteCalendarRow(CalendarItem* row);
    // Moves the selected row by one place (-1 up, +1 down).
    void MoveCalendar(int step);
    // Asks for the file of a duplicated calendar (named name), which must
    // be a file of its own: a new one starts as a copy of the source's
    // file. False when the user gave none.
    bool ChooseDuplicateFile(CalendarItem* source, const wxString& name, CalendarHandlerSetting** settings);

    CBitmapPanel* m_SidePanel = nullptr;
    wxPanel* m_GeneralPanel = nullptr;
    wxPanel* m_CalendarsPanel = nullptr;
    wxPanel* m_SkinsPanel = nullptr;
    wxPanel* m_AdvancedPanel = nullptr;
    wxPanel* m_HotkeysPanel = nullptr;

    // General page.
    wxChoice* m_FirstWeekday = nullptr;       // 1001
    wxCheckBox* m_SmartWindows = nullptr;     // 1003
    wxCheckBox* m_ClickThrough = nullptr;     // 1004
    wxCheckBox* m_LockWindows = nullptr;      // 1005
    wxWindow* m_Unused = nullptr;             // 1006
    wxChoice* m_Language = nullptr;           // 1007
    wxChoice* m_WindowPosition = nullptr;     // 1008
    wxCheckBox* m_EventsInTray = nullptr;     // 1009
    wxCheckBox* m_AddYears = nullptr;         // 1010
    wxButton* m_AddYearsCategories = nullptr; // 1011
    wxCheckBox* m_HideFromTaskbar = nullptr;  // 1012
    wxCheckBox* m_Retina = nullptr;           // 1013
    std::vector<int> m_LanguageIds;
    wxString m_AddYearsCategoryList;
    wxSlider* m_TransparencyNormal = nullptr;            // 1101
    wxStaticText* m_TransparencyNormalText = nullptr;    // 1102
    wxSlider* m_TransparencyMouseOver = nullptr;         // 1103
    wxStaticText* m_TransparencyMouseOverText = nullptr; // 1104
    wxCheckBox* m_TransparencyApplyToAll = nullptr;      // 1105
    wxSlider* m_FontScale = nullptr;                     // 1106
    wxStaticText* m_FontScaleText = nullptr;             // 1107

    // Skins page.
    wxTreeCtrl* m_AvailableTree = nullptr; // 1400
    wxTreeCtrl* m_ActiveTree = nullptr;    // 1403
    wxButton* m_SkinsRight = nullptr;      // 1401
    wxButton* m_SkinsLeft = nullptr;       // 1402
    CHtmlWindow* m_SkinDetails = nullptr;  // 1404
    wxButton* m_SkinsAdvanced = nullptr;   // 1405
    wxButton* m_SkinsSettings = nullptr;   // 1407
    // Alarm, Today, Tooltip, TrayIcon, Windows.
    wxTreeItemId m_CategoryNodes[5];
    // Edits of the category appearances, per skin; written on OK.
    CStringMapMapMap m_CategoryValues;
    CStringSetMap m_RemovedCategories;
    wxString m_CategorySkin;

    // Hot-key page.
    wxListCtrl* m_HotkeyList = nullptr;         // 1300
    wxChoice* m_HotkeyFunctionChoice = nullptr; // 1301
    CHotkeyControl* m_HotkeyField = nullptr;    // 1302
    CHotkeyArray m_Hotkeys;                     // owned
    wxArrayString m_HotkeyFunctions;

    bool m_AdvancedMode = false;
    CSkinInfoMap m_SkinInfos;       // owned
    CCalendarArray m_CalendarItems; // owned
    CCalendarArray m_UnservedCalendars; // owned
    // Where each unserved row stood among all configured calendars.
    std::vector<size_t> m_UnservedPlaces;
    wxListBox* m_CalendarList = nullptr;     // 1201
    wxPropertyGrid* m_CalendarGrid = nullptr; // 115
    wxWizard* m_Wizard = nullptr;
    // Translated category name to category name.
    CStringMap m_CalendarCategories;
    CStringMap m_CategoryNames;
    wxPropertyGrid* m_AdvancedGrid = nullptr;
    std::unique_ptr<CAdvancedSettings> m_AdvancedSettings;
    CVariableArray m_Variables; // owned
    wxTextCtrl* m_SearchText = nullptr;
    CHoverButton* m_ClearSearchButton = nullptr;
    wxTreeItemId m_ContextItem;
    bool m_CalendarsChanged = false;

    wxDECLARE_EVENT_TABLE();
};
