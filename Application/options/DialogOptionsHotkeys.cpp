// The hot-key page of the options dialog. This desktop gives the program no
// system-wide hot keys, so no button leads to the page; it is kept whole
// for its own interface. OK does not store its rows.
#include "DialogOptions.h"

#include "CoreServices.h"
#include "HotkeyControl.h"
#include "SkinManager.h"
#include "WindowServices.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace
{
// Fills the page with copies of the stored hot keys and lets the user set, add and remove rows on
// those copies. One rule ties the methods together: row n of the list describes m_Hotkeys[n], so
// each change has to touch both at the same position. CreateHotkeysPanel builds the controls and
// the first rows, and the three button handlers then work on the selected row or the end of the
// list. The function choice runs parallel to m_HotkeyFunctions in the same way.
long FirstSelected(wxListCtrl* list)
{
    return list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
}

// Sets a list row's two columns and its record from the hot-key field and
// the function chosen.
void FillRow(wxListCtrl* list, long row, const HotkeyDefinition& entered, wxChoice* choice,
             const wxArrayString& functions, HotkeyDefinition& record)
{
    // The conversion takes a pointer to a non-const definition, so it gets a copy and the caller's
    // stays untouched.
    HotkeyDefinition copy = entered;
    list->SetItem(row, 0, CHotkeyControl::ConvertHotkeyDefinitionToString(&copy));
    list->SetItem(row, 1, choice ? choice->GetStringSelection() : wxString());
    // The choice shows the edited form of a function's name, while the record needs the raw name.
    // The position links the two; without a valid one the record's function is cleared.
    const int function = choice ? choice->GetSelection() : wxNOT_FOUND;
    record.KeyCode = entered.KeyCode;
    record.Modifier = entered.Modifier;
    record.Function =
        function >= 0 && static_cast<size_t>(function) < functions.size() ? functions[function] : wxString();
}
} // namespace

wxPanel* CDialogOptions::CreateHotkeysPanel()
{
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, "HotkeysPanel");
    if (!panel)
        return nullptr;
    m_HotkeysPanel = panel;
    m_HotkeyList = dynamic_cast<wxListCtrl*>(panel->FindWindow(1300));
    m_HotkeyFunctionChoice = dynamic_cast<wxChoice*>(panel->FindWindow(1301));
    wxWindow* placeholder = panel->FindWindow(1302);
    if (placeholder)
    {
        // The real field takes over the placeholder's parent and id. The sizer must be fetched
        // before the placeholder is destroyed, as it can be reached only through it.
        m_HotkeyField = new CHotkeyControl(placeholder->GetParent(), 1302);
        wxSizer* sizer = placeholder->GetContainingSizer();
        if (sizer)
            sizer->Detach(placeholder);
        placeholder->Destroy();
        if (sizer)
            sizer->Insert(1, m_HotkeyField, 1, wxALL, 5);
        m_HotkeyField->SetToolTip(_("Activate the edit field and press the hotkey combination. Note that the "
                                    "hotkeys are global and will "
                                    "affect other applications too so don't make them too simple."));
    }

    IWindowServices* services = GetWindowServices();
    if (lua_State* state = services ? services->GetLuaState() : nullptr)
        m_HotkeyFunctions = CSkinManager::GetHotkeyFunctions(state);
    if (m_HotkeyFunctionChoice)
    {
        for (const wxString& function : m_HotkeyFunctions)
            m_HotkeyFunctionChoice->Append(CUtil::FixHotkeyString(function));
        m_HotkeyFunctionChoice->SetSelection(0);
    }
    if (m_HotkeyList)
    {
        m_HotkeyList->InsertColumn(0, _("Hotkey"));
        m_HotkeyList->InsertColumn(1, _("Function"));
        m_HotkeyList->SetColumnWidth(0, 160);
        m_HotkeyList->SetColumnWidth(1, 200);
    }
    if (CConfig* config = GetCoreConfig())
        for (const HotkeyDefinition* stored : config->m_Hotkeys)
        {
            // Edits on the page work on these copies and leave the configuration's own definitions
            // alone.
            HotkeyDefinition* copy = new HotkeyDefinition(*stored);
            m_Hotkeys.push_back(copy);
            if (m_HotkeyList)
            {
                // Inserts at the index of the record just pushed: the first copy has size 1 and
                // goes to row 0.
                const long row =
                    m_HotkeyList->InsertItem(static_cast<long>(m_Hotkeys.size() - 1),
                                             CHotkeyControl::ConvertHotkeyDefinitionToString(copy));
                m_HotkeyList->SetItem(row, 1, CUtil::FixHotkeyString(copy->Function));
            }
        }
    panel->Layout();
    return panel;
}

// Applying an empty field means removing the selected row. Otherwise the selected row and its
// record are overwritten in place, and with no selection (row -1) only the field is cleared.
void CDialogOptions::OnHotkeysSet(wxCommandEvent& event)
{
    if (!m_HotkeyField || !m_HotkeyList)
        return;
    if (m_HotkeyField->GetValue().empty())
    {
        OnHotkeysRemove(event);
        return;
    }
    const long row = FirstSelected(m_HotkeyList);
    if (row >= 0 && static_cast<size_t>(row) < m_Hotkeys.size())
        FillRow(m_HotkeyList, row, m_HotkeyField->m_Hotkey, m_HotkeyFunctionChoice, m_HotkeyFunctions,
                *m_Hotkeys[row]);
    m_HotkeyField->Clear();
}

// Appends at the end of both the list and m_Hotkeys, which keeps row and record at the same index.
void CDialogOptions::OnHotkeysAdd(wxCommandEvent&)
{
    if (!m_HotkeyField || !m_HotkeyList)
        return;
    const long row = m_HotkeyList->InsertItem(m_HotkeyList->GetItemCount(), wxEmptyString);
    HotkeyDefinition* record = new HotkeyDefinition;
    FillRow(m_HotkeyList, row, m_HotkeyField->m_Hotkey, m_HotkeyFunctionChoice, m_HotkeyFunctions, *record);
    m_Hotkeys.push_back(record);
    m_HotkeyField->Clear();
}

void CDialogOptions::OnHotkeysRemove(wxCommandEvent&)
{
    if (!m_HotkeyField || !m_HotkeyList)
        return;
    const long row = FirstSelected(m_HotkeyList);
    if (row >= 0 && static_cast<size_t>(row) < m_Hotkeys.size())
    {
        // Row and record go together, so the rows after them move up in both. The record is freed
        // before its pointer is erased.
        m_HotkeyList->DeleteItem(row);
        delete m_Hotkeys[row];
        m_Hotkeys.erase(m_Hotkeys.begin() + row);
    }
    m_HotkeyField->Clear();
}
