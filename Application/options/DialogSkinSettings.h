#pragma once

#include "TreeData.h"
#include "Util.h"

#include <wx/dialog.h>
#include <wx/variant.h>

#include <map>

class wxActivateEvent;
class wxPropertyGrid;
class wxStaticText;
class wxSplitterWindow;

// The modeless dialog that edits one skin window: its overridable
// per-window settings, the skin's global variables and the window's own
// variables (or, for a tray icon, the element it shows).
//
// The opener fills the public members, calls Initialize and shows the
// dialog, and binds its handler of the custom event 2013 on the dialog. OK
// reads the grids back into the members and processes that event on the
// dialog at once, so the handler reads the edited values before the dialog
// closes. Apart from its own geometry the dialog writes no setting.
// Window name "SkinSettings"; the opener finds an open one by its title.
class CDialogSkinSettings : public wxDialog, public WindowSettingsBlock
{
public:
    // Caption empty: "Settings".
    CDialogSkinSettings(wxWindow* parent, const wxString& caption);
    ~CDialogSkinSettings() override;

    // Fills both grids from the members; an empty skin shows only the
    // global variables.
    void Initialize(const wxString& skin, const wxString& window, int instance);

    // Ascending by skin and name, without regard to case.
    static int SortVariables(Variable** a, Variable** b);
    // One row per variable under the category appended last; the prefix
    // ("skin::") keeps the global variables of several skins apart.
    void CreateVariableProperties(CVariableArray& variables, bool prefix);
    // Reads the rows the user changed back into the variables' values; a
    // variable whose row still shows what it showed when built keeps its
    // value, also one that no choice offers or that is spelt otherwise.
    void ResolveVariableValues(CVariableArray& variables, bool prefix);
    // The row name of a variable.
    static wxString GetVariablePropertyName(const Variable* variable, bool prefix);

    // The single end of OK, Cancel and the close box: geometry stored,
    // dialog destroyed.
    void HandleClose();

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxPropertyGrid* GetSettingsGrid() const { return m_SettingsGrid; }
    wxPropertyGrid* GetVariablesGrid() const { return m_VariablesGrid; }
    wxStaticText* GetSingleWindowText() const { return m_SingleWindowText; }
    wxStaticText* GetNoSettingsText() const { return m_NoSettingsText; }

    CVariableArray m_Variables;
    CVariableArray m_GlobalVariables;
    int m_Pages = 0; // eSkinSettingsPages
    CStringMap m_Actions;
    wxArrayString m_IncludedCalendars;
    wxArrayString m_ExcludedCalendars;
    wxArrayString m_IncludedCategories;
    wxArrayString m_ExcludedCategories;
    wxArrayString m_CalendarChoices;
    wxArrayString m_CategoryChoices;
    // Category name as shown -> as stored.
    CStringMap m_CategoryMap;
    wxString m_Skin;
    wxString m_WindowID;
    bool m_OwnsVariables = false;
    bool m_OwnsGlobalVariables = false;
    wxString m_TrayIconElement;
    wxArrayString m_TrayIconElements;

private:
    void CreateWindowProperties();
    void ReadWindowProperties();

    wxPropertyGrid* m_SettingsGrid = nullptr;
    wxPropertyGrid* m_VariablesGrid = nullptr;
    wxStaticText* m_SingleWindowText = nullptr;
    wxStaticText* m_NoSettingsText = nullptr;
    wxSplitterWindow* m_Splitter = nullptr;
    // Row name -> the value a variable row showed when it was built (null:
    // nothing chosen). A row still showing it was not changed, and its
    // variable keeps the value it came with.
    std::map<wxString, wxVariant> m_ShownVariableValues;

    wxDECLARE_EVENT_TABLE();
};
