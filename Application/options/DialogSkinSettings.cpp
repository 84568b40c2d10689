/*
 * Shows the settings of a skin window in two property grids, skin variables above and window
 * settings below, and writes the edits back when the user presses OK. Members such as m_Pages, the
 * variable arrays and the current settings must be filled in before Initialize, which builds the
 * rows from them once. OnOK finds the rows again by name, copies their values into the same
 * members and Variable objects, sends CUSTOM_EVENT_UPDATE_SKIN_SETTINGS and closes. m_Pages
 * decides both which rows are built and which are read, so the two sides must test the same flags
 * and use the same row names. OK, Cancel and the close box all end in HandleClose, but Cancel and
 * the close box leave the members as they were.
 */
#include "DialogSkinSettings.h"

#include "CategoryManager.h"
#include "Config.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "CustomPropertyEditors.h"
#include "Log.h"
#include "Variable.h"
#include "Vantorelle.h"
#include "WindowImplOSX.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statbox.h>

#include <algorithm>

namespace
{
const int c_DialogId = 5108;
// Texts the program stores for itself, untranslated, and shows translated.
const char* const c_None = "[None]";
const char* const c_Default = "Default";

// One entry of a variable's choice list: "label" or "label:value".
struct Choice
{
    wxString label;
    wxString value;
    // Keeps "a" apart from "a:a": both have equal label and value, but ChoiceOfValue compares a
    // plain entry exactly and a pair without regard to case.
    bool pair = false;
};

// Splits the list at semicolons, then each entry at its first colon only, so a value may itself
// contain colons: "Disk:C:/Data" gives label "Disk" and value "C:/Data". Order is kept, because
// callers use an index into the result as an index into the labels they show.
std::vector<Choice> ParseChoices(const wxString& values)
{
    std::vector<Choice> choices;
    for (const wxString& entry : CUtil::ParseStrings(values, wxT(";"), false))
    {
        Choice choice;
        choice.pair = entry.Find(':') != wxNOT_FOUND;
        choice.label = choice.pair ? entry.BeforeFirst(':') : entry;
        choice.value = choice.pair ? entry.AfterFirst(':') : entry;
        choices.push_back(choice);
    }
    return choices;
}

// The stored value of a shown label (translated or not); the text itself
// when no entry has that label.
wxString ValueOfLabel(const std::vector<Choice>& choices, const wxString& text)
{
    // The first match wins, so of two entries with the same label, or labels with the same
    // translation, only the earlier one can be stored from a row.
    for (const Choice& choice : choices)
        if (choice.label == text || wxGetTranslation(choice.label) == text)
            return choice.value;
    // Text without an entry passes through unchanged. CreateVariableProperties shows a list value
    // it cannot match as it stands, so such a value survives the trip to the grid and back.
    return text;
}

// The shown label of a stored value: the last pair whose value matches
// without regard to case, else the first entry equal to it.
int ChoiceOfValue(const std::vector<Choice>& choices, const wxString& value)
{
    int chosen = wxNOT_FOUND;
    // Plain entries are only a fallback; the loop below overwrites the result when a pair matches.
    // With "on;Yes:ON" and the value "on", this loop picks index 0 and the next one replaces it
    // with 1.
    for (size_t i = 0; i < choices.size() && chosen == wxNOT_FOUND; ++i)
        if (!choices[i].pair && choices[i].label == value)
            chosen = static_cast<int>(i);
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].pair && choices[i].value.CmpNoCase(value) == 0)
            chosen = static_cast<int>(i);
    return chosen;
}

// Takes the untranslated label, since the settings rows use their translated label as their name.
// Gives null for a missing row or a null grid, which the Read functions below turn into a
// fallback. Variable rows have untranslated names and are looked up directly instead.
wxPGProperty* Find(wxPropertyGrid* grid, const wxString& label)
{
    return grid ? grid->GetPropertyByName(wxGetTranslation(label)) : nullptr;
}

// A missing row or one without a value gives back current, so assigning the result to the member
// it came from leaves that member alone.
bool ReadBool(wxPropertyGrid* grid, const char* label, bool current)
{
    wxPGProperty* property = Find(grid, label);
    return property && !property->IsValueUnspecified() ? property->GetValue().GetBool() : current;
}

// For a row from MakeChoice this returns the index of the selected label, because an enum property
// created without explicit values uses the indexes as its values.
int ReadInt(wxPropertyGrid* grid, const char* label, int current)
{
    wxPGProperty* property = Find(grid, label);
    return property && !property->IsValueUnspecified() ? static_cast<int>(property->GetValue().GetLong()) : current;
}

// Unlike ReadBool and ReadInt there is no current value to fall back on: a missing or unspecified
// row reads as an empty list.
wxArrayString ReadList(wxPropertyGrid* grid, const char* label)
{
    wxPGProperty* property = Find(grid, label);
    return property && !property->IsValueUnspecified() ? property->GetValue().GetArrayString() : wxArrayString();
}

// Uses the label as the row name too, which is what Find relies on. An index outside the labels
// leaves the row unspecified instead of picking a wrong entry: with three labels, a stored 4 shows
// as blank, and ReadInt later keeps the 4 unless the user selects something.
wxEnumProperty* MakeChoice(const wxString& label, const wxArrayString& labels, int selection)
{
    wxEnumProperty* property = new wxEnumProperty(label, label, labels);
    if (selection >= 0 && static_cast<size_t>(selection) < labels.size())
        property->SetChoiceSelection(selection);
    else
        property->SetValueToUnspecified();
    return property;
}

wxArrayString Translated(const wxArrayString& texts)
{
    wxArrayString result;
    for (const wxString& text : texts)
        result.Add(wxGetTranslation(text));
    return result;
}
} // namespace

wxBEGIN_EVENT_TABLE(CDialogSkinSettings, wxDialog)
    EVT_BUTTON(wxID_OK, CDialogSkinSettings::OnOK)
    EVT_BUTTON(wxID_CANCEL, CDialogSkinSettings::OnCancel)
    EVT_CLOSE(CDialogSkinSettings::OnClose)
    EVT_ACTIVATE(CDialogSkinSettings::OnActivate)
wxEND_EVENT_TABLE()

CDialogSkinSettings::CDialogSkinSettings(wxWindow* parent, const wxString& caption)
{
    const wxString title =
        (caption.empty() ? _("Settings") : caption) + " .:. " + CVantorelle::GetApplicationTitle();
    Create(parent, c_DialogId, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "SkinSettings");

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxSplitterWindow* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                      wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
    splitter->SetMinimumPaneSize(50);

    wxPanel* top = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxStaticBoxSizer* variables = new wxStaticBoxSizer(wxVERTICAL, top, _("Variables"));
    m_VariablesGrid = new wxPropertyGrid(variables->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
    variables->Add(m_VariablesGrid, 1, wxEXPAND, 0);
    top->SetSizer(variables);

    wxPanel* bottom =
        new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxStaticBoxSizer* settings = new wxStaticBoxSizer(wxHORIZONTAL, bottom, _("Window settings"));
    wxWindow* box = settings->GetStaticBox();
    m_SettingsGrid = new wxPropertyGrid(box, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
    settings->Add(m_SettingsGrid, 1, wxEXPAND, 0);
    // The grid and the two messages share one sizer. Initialize leaves just one of the three
    // visible, and the hidden ones take up no room.
    m_SingleWindowText = new wxStaticText(box, wxID_ANY, _("Settings can be shown only for a single window."),
                                          wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    settings->Add(m_SingleWindowText, 1, wxALIGN_CENTER | wxALL, 5);
    m_SingleWindowText->Hide();
    m_NoSettingsText = new wxStaticText(box, wxID_ANY, _("No settings available."), wxDefaultPosition,
                                        wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    settings->Add(m_NoSettingsText, 1, wxALIGN_CENTER | wxALL, 5);
    m_NoSettingsText->Hide();
    bottom->SetSizer(settings);

    splitter->SplitHorizontally(top, bottom);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 10);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 10);
    SetSizer(sizer);

    // Tall enough for the window settings of a window with lists (some
    // two dozen rows) and a few variables, within the screen.
    const wxRect display = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND
                                         ? 0u
                                         : static_cast<unsigned>(wxDisplay::GetFromWindow(this)))
                               .GetClientArea();
    // The height is the screen's client height less 80, held between 400 and 760: a height of 1080
    // gives 760, 768 gives 688, and 450 gives 400.
    CUtil::PlaceDialog(this, "Dialog", "SkinSettings", 0,
                       wxSize(520, std::max(400, std::min(760, display.height - 80))), false);
    // A first guess, a little above the middle: a client height of 700 puts the sash at 320.
    // Initialize moves it by row count when the settings grid is shown; otherwise this position
    // stays.
    splitter->SetSashPosition(GetClientSize().GetHeight() / 2 - 30);
    m_Splitter = splitter;
}

// Each array has its own ownership flag. The Variable objects are deleted only where the flag is
// set; otherwise they must be released elsewhere, and they have to outlive the dialog because OnOK
// writes into them.
CDialogSkinSettings::~CDialogSkinSettings()
{
    if (m_OwnsVariables)
        for (Variable* variable : m_Variables)
            delete variable;
    if (m_OwnsGlobalVariables)
        for (Variable* variable : m_GlobalVariables)
            delete variable;
}

// Fills both grids and picks what the lower pane shows: a message when skin is empty, a message
// for the tray icon page, or else the window settings. Global variables are listed in all three
// cases, window variables only in the last. Rows are appended without clearing the grids first, so
// call it once per dialog.
void CDialogSkinSettings::Initialize(const wxString& skin, const wxString& window, int instance)
{
    m_Skin = skin;
    m_WindowID = window;
    // Only a positive instance is added to the ID: window "Clock" with instance 2 becomes
    // "Clock.2", with instance 0 it stays "Clock".
    if (instance > 0)
        m_WindowID += wxString::Format(".%i", instance);

    if (!m_GlobalVariables.empty())
    {
        m_VariablesGrid->Append(new wxPropertyCategory(_("Global variables")));
        // SortVariables takes pointers to the array elements, hence the addresses of the lambda's
        // own parameters.
        std::sort(m_GlobalVariables.begin(), m_GlobalVariables.end(),
                  [](Variable* a, Variable* b) { return SortVariables(&a, &b) < 0; });
        CreateVariableProperties(m_GlobalVariables, true);
    }

    if (skin.empty())
    {
        m_SettingsGrid->Hide();
        m_SingleWindowText->Show();
    }
    else if (m_Pages & SKIN_PAGE_TRAY_ICON)
    {
        m_SettingsGrid->Append(new wxPropertyCategory(_("TrayIcon")));
        wxArrayString labels;
        // "Default" takes index 0, so element i of m_TrayIconElements sits at i + 1, and OnOK
        // subtracts the 1 again. A stored element that is no longer in the list falls back to
        // index 0.
        labels.Add(_(c_Default));
        int selection = 0;
        for (size_t i = 0; i < m_TrayIconElements.size(); ++i)
        {
            labels.Add(m_TrayIconElements[i]);
            if (m_TrayIconElements[i] == m_TrayIconElement)
                selection = static_cast<int>(i) + 1;
        }
        m_SettingsGrid->Append(MakeChoice(_("Appearance"), labels, selection));
        // The row stays in the hidden grid, and OnOK still reads the selection from it.
        m_SettingsGrid->Hide();
        m_NoSettingsText->Show();
    }
    else
    {
        CreateWindowProperties();
        if (!m_Variables.empty())
        {
            m_VariablesGrid->Append(new wxPropertyCategory(_("Window variables")));
            std::sort(m_Variables.begin(), m_Variables.end(),
                      [](Variable* a, Variable* b) { return SortVariables(&a, &b) < 0; });
            CreateVariableProperties(m_Variables, false);
        }
    }

    // The checkbox attribute reaches only rows that already exist, so this has to come after all
    // the rows are appended.
    for (wxPropertyGrid* grid : {m_VariablesGrid, m_SettingsGrid})
    {
        grid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
        grid->Refresh();
    }
    Layout();
    // The two panes share the height by the rows they show, so that the
    // window settings are not squeezed below a few variables.
    if (m_Splitter && m_SettingsGrid->IsShown())
    {
        // Counts category headings as well as properties, since they take up a line too.
        auto rows = [](wxPropertyGrid* grid) {
            int count = 0;
            for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
                ++count;
            return count;
        };
        // The 2 added to each count allows for the space around a grid and keeps the division
        // below from having a zero divisor when both are empty.
        const int top = rows(m_VariablesGrid) + 2, bottom = rows(m_SettingsGrid) + 2;
        const int height = m_Splitter->GetClientSize().GetHeight();
        // With 3 rows above and 15 below, the share is 5 / 22, about 0.23, so a height of 600 puts
        // the sash at 136. The limits keep the upper pane between a fifth and three fifths of the
        // height, even with no variables at all.
        const double share = std::max(0.2, std::min(0.6, static_cast<double>(top) / (top + bottom)));
        if (height > 0)
            m_Splitter->SetSashPosition(static_cast<int>(height * share));
    }
}

// Builds the rows for the pages set in m_Pages from the current members. Each label here is also
// the key by which ReadWindowProperties or OnOK finds the row, so a text changed here must be
// changed there as well, or the edit is silently dropped or, for a filter, read as empty.
void CDialogSkinSettings::CreateWindowProperties()
{
    wxPropertyGrid* grid = m_SettingsGrid;
    auto check = [grid](const char* label, bool value) {
        const wxString text = wxGetTranslation(label);
        grid->Append(new wxBoolProperty(text, text, value));
    };
    if (m_Pages & (SKIN_PAGE_SCALE | SKIN_PAGE_VISIBILITY | SKIN_PAGE_POSITION | SKIN_PAGE_GENERAL))
        grid->Append(new wxPropertyCategory(_("General")));
    if (m_Pages & SKIN_PAGE_VISIBILITY)
    {
        check("Visible", m_WindowVisible);
        check("Grow upwards", m_GrowUpwards);
    }
    if (m_Pages & SKIN_PAGE_POSITION)
    {
        wxArrayString positions;
        for (const char* text : {"Default", "On Top", "Normal"})
            positions.Add(wxGetTranslation(text));
        if (CWindowImplOSX::GetSupportFlags(SUPPORT_ON_BOTTOM) & SUPPORT_ON_BOTTOM)
            positions.Add(_("On Bottom"));
        if (CWindowImplOSX::GetSupportFlags(SUPPORT_ON_DESKTOP) & SUPPORT_ON_DESKTOP)
            positions.Add(_("On Desktop"));
        grid->Append(MakeChoice(_("Window position"), positions, m_WindowPosition));
        wxArrayString clickThrough;
        for (const char* text : {"Default", "Enabled", "Disabled"})
            clickThrough.Add(wxGetTranslation(text));
        grid->Append(MakeChoice(_("Click through"), clickThrough, m_ClickThrough));
    }
    if (m_Pages & SKIN_PAGE_SCALE)
        grid->Append(new wxIntProperty(_("Scale"), _("Scale"), m_WindowScale));

    if (m_Pages & SKIN_PAGE_FILTERS)
    {
        grid->Append(new wxPropertyCategory(_("Filters")));
        // Cleared first, so that without a configuration the list holds only the "[None]" entry
        // added below.
        m_CalendarChoices.clear();
        if (CConfig* config = GetCoreConfig())
            m_CalendarChoices = config->m_CalendarNames;
        m_CalendarChoices.Add(_(c_None));
        // "[None]" is stored untranslated: it keeps working after a change
        // of language.
        auto calendars = [this](const wxArrayString& stored) {
            wxArrayString shown;
            for (const wxString& name : stored)
                shown.Add(name == c_None ? _(c_None) : name);
            return shown;
        };
        for (const auto& filter : {std::make_pair("Included calendars", &m_IncludedCalendars),
                                   std::make_pair("Excluded calendars", &m_ExcludedCalendars)})
        {
            const wxString label = wxGetTranslation(filter.first);
            grid->Append(new wxMultiChoiceProperty(label, label, m_CalendarChoices, calendars(*filter.second)));
        }
        // Kept as a member because OnOK needs the same map to turn a shown category name back into
        // its stored one.
        m_CategoryMap = CCategoryManager::GetAllCategories();
        m_CategoryChoices.clear();
        for (const auto& entry : m_CategoryMap)
            m_CategoryChoices.Add(entry.first);
        // Cmp compares by character code, so capitals come first: "Work" is listed before "home".
        std::sort(m_CategoryChoices.begin(), m_CategoryChoices.end(),
                  [](const wxString& a, const wxString& b) { return a.Cmp(b) < 0; });
        for (const auto& filter : {std::make_pair("Included categories", &m_IncludedCategories),
                                   std::make_pair("Excluded categories", &m_ExcludedCategories)})
        {
            const wxString label = wxGetTranslation(filter.first);
            wxPGProperty* property =
                grid->Append(new wxMultiChoiceProperty(label, label, m_CategoryChoices, Translated(*filter.second)));
            // Lets the user type categories that are not in the list, shown after the listed ones.
            // OnOK stores such a name as typed.
            property->SetAttribute(wxPG_ATTR_MULTICHOICE_USERSTRINGMODE, 2);
        }
    }

    if (m_Pages & SKIN_PAGE_TODO_LIST)
    {
        grid->Append(new wxPropertyCategory(_("Task list")));
        // Both sort rows share this list, and the members store the index: "By Due Date" is 2 and
        // "Custom" is 8. Inserting or reordering entries would change the meaning of numbers
        // already stored.
        wxArrayString sorting;
        for (const char* text : {"Alphabetically", "By Category", "By Due Date", "By Start Date", "By Status",
                                 "By Priority", "By Location", "By Calendar", "Custom"})
            sorting.Add(wxGetTranslation(text));
        grid->Append(MakeChoice(_("Primary sort order"), sorting, m_TodoListSorting));
        grid->Append(MakeChoice(_("Secondary sort order"), sorting, m_TodoListSorting2));
        check("Reverse primary sorting", m_TodoListReversePrimarySorting);
        check("Reverse secondary sorting", m_TodoListReverseSecondarySorting);
        check("Empty at top", m_TodoListEmptyAtTop);
        check("Hide completed tasks", m_TodoListHideCompleted);
        check("Hide canceled tasks", m_TodoListHideCanceled);
        check("Hide upcoming tasks", m_TodoListHideComing);
    }
    if (m_Pages & SKIN_PAGE_EVENT_LIST)
    {
        grid->Append(new wxPropertyCategory(_("Event list")));
        check("Hide dismissed events", m_EventListHideDismissed);
        check("Hide past events", m_EventListHidePastEvents);
        check("Reverse sorting", m_EventListReverseSorting);
        check("Show empty days", m_EventListShowEmptyDays);
    }
}

// The counterpart of CreateWindowProperties, except for the filters, which OnOK reads itself.
// Choice rows give back the index of the chosen label.
void CDialogSkinSettings::ReadWindowProperties()
{
    wxPropertyGrid* grid = m_SettingsGrid;
    if (m_Pages & SKIN_PAGE_VISIBILITY)
    {
        m_WindowVisible = ReadBool(grid, "Visible", m_WindowVisible);
        m_GrowUpwards = ReadBool(grid, "Grow upwards", m_GrowUpwards);
    }
    if (m_Pages & SKIN_PAGE_POSITION)
    {
        m_WindowPosition = ReadInt(grid, "Window position", m_WindowPosition);
        m_ClickThrough = ReadInt(grid, "Click through", m_ClickThrough);
    }
    // The grid accepts any integer, so the scale is raised to at least 1: an entered 0 or -5
    // becomes 1.
    if (m_Pages & SKIN_PAGE_SCALE)
        m_WindowScale = std::max(1, ReadInt(grid, "Scale", m_WindowScale));
    if (m_Pages & SKIN_PAGE_TODO_LIST)
    {
        m_TodoListSorting = ReadInt(grid, "Primary sort order", m_TodoListSorting);
        m_TodoListSorting2 = ReadInt(grid, "Secondary sort order", m_TodoListSorting2);
        m_TodoListReversePrimarySorting =
            ReadBool(grid, "Reverse primary sorting", m_TodoListReversePrimarySorting);
        m_TodoListReverseSecondarySorting =
            ReadBool(grid, "Reverse secondary sorting", m_TodoListReverseSecondarySorting);
        m_TodoListEmptyAtTop = ReadBool(grid, "Empty at top", m_TodoListEmptyAtTop);
        m_TodoListHideCompleted = ReadBool(grid, "Hide completed tasks", m_TodoListHideCompleted);
        m_TodoListHideCanceled = ReadBool(grid, "Hide canceled tasks", m_TodoListHideCanceled);
        m_TodoListHideComing = ReadBool(grid, "Hide upcoming tasks", m_TodoListHideComing);
    }
    if (m_Pages & SKIN_PAGE_EVENT_LIST)
    {
        m_EventListHidePastEvents = ReadBool(grid, "Hide past events", m_EventListHidePastEvents);
        m_EventListHideDismissed = ReadBool(grid, "Hide dismissed events", m_EventListHideDismissed);
        m_EventListReverseSorting = ReadBool(grid, "Reverse sorting", m_EventListReverseSorting);
        m_EventListShowEmptyDays = ReadBool(grid, "Show empty days", m_EventListShowEmptyDays);
    }
}

// The key of a variable's row and of its entry in m_ShownVariableValues. It is built from the
// untranslated name, so it does not depend on the language: "Back_Color" of skin "Blue" gives
// "Blue::Back Color" with the prefix and "Back Color" without. The prefix keeps a global variable
// apart from a window variable of the same name in the shared grid.
wxString CDialogSkinSettings::GetVariablePropertyName(const Variable* variable, bool prefix)
{
    wxString display = variable->name;
    display.Replace("_", " ");
    return (prefix ? variable->skin + "::" : wxString()) + display;
}

// Compares skin and name joined together, ignoring case, so that variables are grouped by skin and
// then ordered by name. Returns a negative, zero or positive number, which the callers turn into a
// less-than test.
int CDialogSkinSettings::SortVariables(Variable** a, Variable** b)
{
    return ((*a)->skin + (*a)->name).CmpNoCase((*b)->skin + (*b)->name);
}

// Appends one row per variable. The order of the tests matters: a choice list takes precedence
// over the declared type, so a variable of type "file" with a list becomes a choice row. The
// prefix must be the one later given to ResolveVariableValues, or the rows are not found again.
void CDialogSkinSettings::CreateVariableProperties(CVariableArray& variables, bool prefix)
{
    for (Variable* variable : variables)
    {
        wxString display = variable->name;
        display.Replace("_", " ");
        const wxString label = (prefix ? variable->skin + "::" : wxString()) + wxGetTranslation(display);
        const wxString name = GetVariablePropertyName(variable, prefix);
        wxPGProperty* property = nullptr;
        if (IsPlainBooleanVariable(*variable))
            property = new wxBoolProperty(label, name, IsVariableOn(variable->value));
        else if (!variable->values.empty())
        {
            const std::vector<Choice> choices = ParseChoices(variable->values);
            // The labels stay in step with choices, index by index, which lets the result of
            // ChoiceOfValue address both.
            wxArrayString labels;
            for (const Choice& choice : choices)
                labels.Add(wxGetTranslation(choice.label));
            // The default value, not the current one, decides between a single choice and a list:
            // a default of "a;b" gives a row for several values even while only one is stored.
            if (variable->defaultValue.Find(';') == wxNOT_FOUND)
            {
                wxEnumProperty* single = new wxEnumProperty(label, name, labels);
                // A stored value without an entry leaves the row blank. It is then remembered as a
                // null variant below, so pressing OK without touching the row keeps the stored
                // value.
                const int chosen = ChoiceOfValue(choices, variable->value);
                if (chosen != wxNOT_FOUND)
                    single->SetChoiceSelection(chosen);
                else
                    single->SetValueToUnspecified();
                property = single;
            }
            else
            {
                // A list: each stored value shows as the label of its entry.
                wxArrayString chosen;
                for (const wxString& value : CUtil::ParseStrings(variable->value, wxT(";"), false))
                {
                    const int k = ChoiceOfValue(choices, value);
                    chosen.Add(k == wxNOT_FOUND ? value : labels[k]);
                }
                property = new wxMultiChoiceProperty(label, name, labels, chosen);
            }
        }
        else if (variable->type.CmpNoCase("boolean") == 0)
            property = new wxBoolProperty(label, name, IsVariableOn(variable->value));
        else if (variable->type.CmpNoCase("folder") == 0 || variable->type.CmpNoCase("file") == 0)
        {
            if (variable->type.CmpNoCase("folder") == 0)
                property = new wxFolderProperty(label, name, variable->value);
            else
                property = new CFileProperty(label, name, variable->value);
            property->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
        }
        else
            property = new wxStringProperty(label, name, variable->value);
        property->SetHelpString(CUtil::WrapText(wxGetTranslation(variable->description), 80));
        m_VariablesGrid->Append(property);
        // Remembers what the row itself reports rather than the variable's text, since the two can
        // differ in form. ResolveVariableValues compares like with like and can tell whether the
        // user changed the row.
        m_ShownVariableValues[name] = property->IsValueUnspecified() ? wxVariant() : property->GetValue();
    }
}

// Writes back only the rows the user changed. The rest keep their exact stored text, which a trip
// through the grid might respell: a boolean stored in another form would otherwise come back as
// "1" or "0". Variables without a row are skipped.
void CDialogSkinSettings::ResolveVariableValues(CVariableArray& variables, bool prefix)
{
    for (Variable* variable : variables)
    {
        const wxString name = GetVariablePropertyName(variable, prefix);
        wxPGProperty* property = m_VariablesGrid->GetPropertyByName(name);
        if (!property)
            continue;
        const std::map<wxString, wxVariant>::const_iterator shown = m_ShownVariableValues.find(name);
        if (shown != m_ShownVariableValues.end())
        {
            // Unchanged means blank before and blank now, or a value both times and the two equal.
            // A row that was blank and now has a value, or the reverse, goes on to be written.
            const bool unchanged = property->IsValueUnspecified() ? shown->second.IsNull()
                                                                  : !shown->second.IsNull() && property->GetValue() == shown->second;
            if (unchanged)
                continue;
        }
        const std::vector<Choice> choices = ParseChoices(variable->values);
        wxString value;
        // Each kind of row reads back in its own way, so that a text that
        // happens to read "true" or to start with a quote stays as typed.
        if (property->IsValueUnspecified())
            value.clear();
        else if (dynamic_cast<wxBoolProperty*>(property))
        {
            // A boolean with a choice list keeps the spelling of its list.
            const bool on = property->GetValue().GetBool();
            value = variable->values.empty() ? wxString(on ? "1" : "0") : BooleanVariableText(*variable, on);
        }
        else if (dynamic_cast<wxMultiChoiceProperty*>(property))
        {
            // Labels become values again, joined by the same semicolon that splits them: with
            // choices "Red:1;Blue:2", selecting both stores "1;2".
            wxArrayString stored;
            for (const wxString& label : property->GetValue().GetArrayString())
                stored.Add(ValueOfLabel(choices, label));
            value = CUtil::CreateStrings(stored, ';');
        }
        else if (dynamic_cast<wxEnumProperty*>(property))
            value = ValueOfLabel(choices, property->GetValueAsString());
        else if (dynamic_cast<wxFileProperty*>(property))
            value = property->GetValue().GetString();
        else
            value = property->GetValueAsString();
        CLog::DebugArgs(L"Item: %s=%s", static_cast<const wchar_t*>(name.wc_str()),
                        static_cast<const wchar_t*>(value.wc_str()));
        variable->value = value;
    }
}

// Global variables are written back in every mode; the rest depends on what Initialize built. All
// members must be up to date before the event goes out, and the grids must still exist while they
// are read, so closing comes last.
void CDialogSkinSettings::OnOK(wxCommandEvent&)
{
    ResolveVariableValues(m_GlobalVariables, true);
    if (m_Pages & SKIN_PAGE_TRAY_ICON)
    {
        wxPGProperty* appearance = Find(m_SettingsGrid, "Appearance");
        // A missing or blank row counts as 0, the "Default" entry. With three elements, a
        // selection of 2 stores m_TrayIconElements[1].
        const int chosen = appearance && !appearance->IsValueUnspecified() ? appearance->GetChoiceSelection() : 0;
        // "Default" is stored untranslated, as the program stores its own
        // words.
        m_TrayIconElement = chosen > 0 && static_cast<size_t>(chosen) <= m_TrayIconElements.size()
                                ? m_TrayIconElements[chosen - 1]
                                : wxString(c_Default);
    }
    else if (!m_Skin.empty())
    {
        ReadWindowProperties();
        ResolveVariableValues(m_Variables, false);
        if (m_Pages & SKIN_PAGE_FILTERS)
        {
            // The members are emptied and refilled from the rows, so a row the user cleared
            // removes the filter. The translated "[None]" is turned back into the stored spelling,
            // the reverse of what CreateWindowProperties does.
            m_IncludedCalendars.clear();
            m_ExcludedCalendars.clear();
            for (const auto& filter : {std::make_pair("Included calendars", &m_IncludedCalendars),
                                       std::make_pair("Excluded calendars", &m_ExcludedCalendars)})
                for (const wxString& name : ReadList(m_SettingsGrid, filter.first))
                    filter.second->Add(name == _(c_None) ? wxString(c_None) : name);
            m_IncludedCategories.clear();
            m_ExcludedCategories.clear();
            for (const auto& filter : {std::make_pair("Included categories", &m_IncludedCategories),
                                       std::make_pair("Excluded categories", &m_ExcludedCategories)})
                for (const wxString& shown : ReadList(m_SettingsGrid, filter.first))
                {
                    // Looks up the shown name to get the stored one. A name that is not in the
                    // map, or is mapped to an empty text, is stored as shown.
                    const CStringMap::const_iterator stored = m_CategoryMap.find(shown);
                    filter.second->Add(stored != m_CategoryMap.end() && !stored->second.empty() ? stored->second
                                                                                               : shown);
                }
        }
    }
    wxCommandEvent done(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    done.SetEventObject(this);
    // ProcessEvent runs the handlers before it returns, so they can still read the new settings
    // from the dialog, passed as the event object, before HandleClose starts to take it down.
    GetEventHandler()->ProcessEvent(done);
    HandleClose();
}

// Reads nothing from the grids and sends no event, so the edits are dropped.
void CDialogSkinSettings::OnCancel(wxCommandEvent&)
{
    HandleClose();
}

void CDialogSkinSettings::OnClose(wxCloseEvent&)
{
    HandleClose();
}

// The common end of all ways to close. The position is saved while the window still exists, then
// the grids are destroyed, then the dialog.
void CDialogSkinSettings::HandleClose()
{
    if (IsBeingDeleted())
        return;
    CUtil::SaveWindowPosition("Dialog", "SkinSettings", this);
    if (m_SettingsGrid && m_VariablesGrid)
    {
        m_SettingsGrid->Destroy();
        m_VariablesGrid->Destroy();
        // wxWidgets deletes a top-level window later, from the event loop, while the child grids
        // go at once. Clearing the pointers keeps the code from using dead grids in between, and
        // the test above from destroying them twice.
        m_SettingsGrid = nullptr;
        m_VariablesGrid = nullptr;
    }
    Destroy();
}

// Disables the control window's menu bar while this dialog is active and enables it again when the
// dialog loses activation. Does nothing when there are no core services or the control window is
// not a CControlWindow.
void CDialogSkinSettings::OnActivate(wxActivateEvent& event)
{
    ICoreServices* services = GetCoreServices();
    if (CControlWindow* control = services ? dynamic_cast<CControlWindow*>(services->GetControlWindow()) : nullptr)
        control->EnableMenuBar(!event.GetActive());
}
