// The Skins page of the options dialog and the per-window settings records
// behind it and behind the window menu's "More settings...".
#include "CategoryManager.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogCategories.h"
#include "DialogOptions.h"
#include "DialogSkinSettings.h"
#include "HtmlEscape.h"
#include "HtmlWindow.h"
#include "ImageTools.h"
#include "ItemGroup.h"
#include "ItemListEvent.h"
#include "ItemListTodo.h"
#include "Log.h"
#include "Opener.h"
#include "ShellApplication.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "Variable.h"
#include "Vantorelle.h"
#include "WindowContainer.h"
#include "WindowVariables.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace
{
// The special windows in the order of the active tree's categories; the
// fifth category holds every other window.
const char* const c_Special[] = {"Alarm", "Today", "Tooltip", "TrayIcon"};
// Runs parallel to c_Special: entry i is the mask tested against a skin's support flags before
// c_Special[i] is offered or activated. The test is a plain &, so a mask with several bits passes
// as soon as one of them is set. The order must also match the first four entries of c_Categories,
// because the same index picks the category node and the icon.
const int c_SpecialSupport[] = {SKIN_SUPPORT_ALARM, SKIN_SUPPORT_TODAY, SKIN_SUPPORT_TOOLTIP, SKIN_SUPPORT_BOTH};
const char* const c_Categories[] = {"Alarm", "Today", "Tooltip", "TrayIcon", "Windows"};

// Two sets of category values hold the same values; a category without
// values counts as absent, as the file keeps nothing of it.
bool SameCategoryValues(const CStringMapMap& a, const CStringMapMap& b)
{
    // Checks one direction only, which is why it is called both ways. If a holds Work and b holds
    // Work and Home, a is contained in b, but the second call finds Home missing from a and the
    // sets differ.
    const auto contained = [](const CStringMapMap& part, const CStringMapMap& whole) {
        for (const auto& category : part)
        {
            if (category.second.empty())
                continue;
            // The sizes are compared because the loop below looks only at the values of part; an
            // additional value in whole would otherwise go unnoticed.
            const CStringMapMap::const_iterator other = whole.find(category.first);
            if (other == whole.end() || other->second.size() != category.second.size())
                return false;
            for (const auto& value : category.second)
            {
                const CStringMap::const_iterator found = other->second.find(value.first);
                if (found == other->second.end() || found->second != value.second)
                    return false;
            }
        }
        return true;
    };
    return contained(a, b) && contained(b, a);
}

// With equal sizes and no duplicates in a set, looking up one side's names in the other is enough.
bool SameNames(const CStringSet& a, const CStringSet& b)
{
    if (a.size() != b.size())
        return false;
    for (const wxString& name : a)
        if (b.find(name) == b.end())
            return false;
    return true;
}
// The position of "Windows" in c_Categories and m_CategoryNodes, right after the special windows.
const int c_WindowsNode = 4;

// The values are positions in c_Icons, so both lists change together. Icons 3 to 5 have no name
// here because they are reached as ICON_ALARM + i: Tooltip, with i = 2, gets icon 4. The "Windows"
// category has i = 4 and lands on 6, which is ICON_WINDOW.
enum eIcons
{
    ICON_SKIN_XML = 0,
    ICON_SKIN_INI = 1,
    ICON_ALARM = 2,
    ICON_WINDOW = 6,
    ICON_WINDOW_FILTERED = 7,
};
const char* const c_Icons[] = {"skin-xml.png", "skin-ini.png", "clock.png", "date.png", "comment.png",
                               "calendar_view_day.png", "application.png", "application_filtered.png"};

// These two ids tie the context menu's entries to their handlers. They are bound in
// CreateSkinsPanel and also compared with the popup's answer in OnSkinsAvailableContextMenu.
const int c_DeleteSkinId = 122;
const int c_OpenFolderId = 123;

// Null when there is no application object or it has no manager, so callers have to check.
CSkinManager* SkinManager()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetSkinManager() : nullptr;
}

// The position of a special window id in c_Special, -1 for other windows.
int SpecialIndex(const wxString& window)
{
    for (int i = 0; i < 4; ++i)
        if (window == c_Special[i])
            return i;
    return -1;
}

// The counterpart of the CUtil::CreateStrings calls in WriteSkinSettings; both sides must use the
// same separator.
wxArrayString Split(const wxString& list)
{
    return CUtil::ParseStrings(list, wxT(";"), false);
}

// A text of the skin reader that holds its own markup around the skin's
// texts: everything escaped, then the reader's few tags made live again.
wxString EscapeReaderHtml(const wxString& text)
{
    wxString escaped = EscapeHtml(text);
    for (const char* tag : {"<br>", "<li>", "</li>", "<b>", "</b>"})
        escaped.Replace(EscapeHtml(tag), tag);
    return escaped;
}

// The active tree's category labels are made with this call, and OnSkinsSettings recognises a
// category by comparing its label with the same call's result.
wxString Translate(const wxString& text)
{
    return wxGetTranslation(text);
}

// The selected item of a tree with a hidden root; the root itself, which
// the toolkit may report while nothing is chosen, counts as none.
wxTreeItemId Selected(const wxTreeCtrl* tree)
{
    if (!tree)
        return wxTreeItemId();
    const wxTreeItemId selection = tree->GetSelection();
    return selection.IsOk() && selection != tree->GetRootItem() ? selection : wxTreeItemId();
}
} // namespace

// Puts together what SplitWindowID took apart in FillTreeData: "Clock" with instance 2 gives
// "Clock.2", and with instance 0 plain "Clock". Records are matched with windows and settings by
// this text, so it changes whenever AddTreeItem renumbers an instance.
wxString CTreeData::GetWindowId() const
{
    return m_Instance > 0 ? m_Window + wxString::Format(".%i", m_Instance) : m_Window;
}

// ---- per-window settings records ----

void CDialogOptions::FillTreeData(CTreeData* record, const wxString& skin, const wxString& windowId)
{
    CConfig* config = GetCoreConfig();
    if (!record || !config)
        return;
    // Name and instance are kept apart so that the instance can be renumbered later without
    // parsing the id again.
    CUtil::SplitWindowID(windowId, record->m_Window, &record->m_Instance);
    record->m_Skin = skin;
    const CConfig& c = *config;
    record->m_WindowScale = c.m_WindowScale.Get(skin, windowId);
    record->m_WindowVisible = c.m_WindowVisible.Get(skin, windowId);
    record->m_GrowUpwards = c.m_GrowUpwards.Get(skin, windowId);
    // Shifted by one so that 0 can say that the window has no position of its own: a stored 0
    // becomes 1 and a stored 3 becomes 4. WriteSkinSettings subtracts the one again and clears the
    // override for 0.
    record->m_WindowPosition =
        c.m_WindowPosition.HasValue(skin, windowId) ? c.m_WindowPosition.Get(skin, windowId) + 1 : 0;
    // Three states in one number: 0 for no value of the window's own, 1 for on and 2 for off. A
    // plain flag could not tell "off" from "not set".
    record->m_ClickThrough =
        c.m_ClickThrough.HasValue(skin, windowId) ? (c.m_ClickThrough.Get(skin, windowId) ? 1 : 2) : 0;
    // This and m_HasTodoList are found by looking through the live window. For a window that is
    // not running both are false, and WriteSkinSettings then leaves the settings of those lists
    // alone.
    record->m_HasEventList = HasItem(skin, windowId, true);
    record->m_EventListHideDismissed = c.m_EventListHideDismissed.Get(skin, windowId);
    record->m_EventListHidePastEvents = c.m_EventListHidePastEvents.Get(skin, windowId);
    record->m_EventListReverseSorting = c.m_EventListReverseSorting.Get(skin, windowId);
    record->m_EventListShowEmptyDays = c.m_EventListShowEmptyDays.Get(skin, windowId);
    record->m_HasTodoList = HasItem(skin, windowId, false);
    // The last argument picks the sort key: true for the primary one, false for the secondary one.
    record->m_TodoListSorting = c.GetTodoListSorting(skin, windowId, true);
    record->m_TodoListSorting2 = c.GetTodoListSorting(skin, windowId, false);
    record->m_TodoListReversePrimarySorting = c.m_TodoListReversePrimarySorting.Get(skin, windowId);
    record->m_TodoListReverseSecondarySorting = c.m_TodoListReverseSecondarySorting.Get(skin, windowId);
    record->m_TodoListEmptyAtTop = c.m_TodoListEmptyAtTop.Get(skin, windowId);
    record->m_TodoListHideCompleted = c.m_TodoListHideCompleted.Get(skin, windowId);
    record->m_TodoListHideCanceled = c.m_TodoListHideCanceled.Get(skin, windowId);
    record->m_TodoListHideComing = c.m_TodoListHideComing.Get(skin, windowId);
    record->m_Actions = GetActions(skin, windowId);
    // The element is kept per skin, so it is read without a window id, and only for the tray
    // icon's record.
    if (windowId.CmpNoCase("TrayIcon") == 0)
        record->m_TrayIconElement = c.m_TrayIconElement.Get(skin, wxEmptyString);
    record->m_IncludedCalendars = Split(c.m_IncludedCalendars.Get(skin, windowId));
    record->m_ExcludedCalendars = Split(c.m_ExcludedCalendars.Get(skin, windowId));
    record->m_IncludedCategories = Split(c.m_IncludedCategories.Get(skin, windowId));
    record->m_ExcludedCategories = Split(c.m_ExcludedCategories.Get(skin, windowId));
}

// The objects returned are the caller's to look after. ReadWindowValues deletes them once their
// values are copied, while the overload without a SkinInfo puts them in m_Variables.
CVariableArray CDialogOptions::GetVariables(SkinInfo* info, const wxString& skin, const wxString& windowId,
                                            bool defaultsOnly)
{
    return GetWindowVariables(info, skin, windowId, defaultsOnly);
}

// Only the tray icon has click actions here; for other windows the map is empty, and the loops
// over it do nothing.
CStringMap CDialogOptions::GetActions(const wxString& skin, const wxString& windowId)
{
    CStringMap actions;
    CConfig* config = GetCoreConfig();
    if (windowId.CmpNoCase("TrayIcon") != 0 || !config)
        return actions;
    // Each name gets an entry even when nothing is stored for it, so later comparisons cover
    // actions that are not set as well as those that are.
    for (const char* name : {"LeftClickAction", "MiddleClickAction", "RightClickAction", "DoubleLeftClickAction",
                             "DoubleMiddleClickAction", "DoubleRightClickAction"})
        actions[name] = config->ReadVariable(skin, windowId, name);
    // The older name of the double left click wins while it is set.
    const wxString older = config->ReadVariable(skin, windowId, "DoubleClickAction");
    if (!older.empty())
        actions["DoubleLeftClickAction"] = older;
    return actions;
}

// Asks the running application for the window under "skin::window" and looks through the first
// match only. No application or no such window counts as having no list.
bool CDialogOptions::HasItem(wxString skin, wxString windowId, bool eventList)
{
    IShellApplication* application = GetShellApplication();
    if (!application)
        return false;
    const wxVector<CWindowContainer*> windows = application->FindWindows(skin + "::" + windowId);
    if (windows.empty() || !windows[0])
        return false;
    return HasItemRecursive(windows[0]->GetItems(), eventList);
}

// Goes depth first through nested groups and stops at the first list of the wanted kind. The flag
// chooses between the event list and the to-do list.
bool CDialogOptions::HasItemRecursive(const CItemArray& items, bool eventList)
{
    for (CItem* item : items)
    {
        if (eventList ? dynamic_cast<CItemListEvent*>(item) != nullptr
                      : dynamic_cast<CItemListTodo*>(item) != nullptr)
            return true;
        if (CItemGroup* group = dynamic_cast<CItemGroup*>(item))
            if (HasItemRecursive(group->GetItems(), eventList))
                return true;
    }
    return false;
}

// Compares the record with the settings as they are at the moment of writing and not as they were
// when the record was read. ApplySkins therefore calls TakeChangedSettings first; without it, a
// value changed elsewhere in the meantime would look like an edit in the record and be
// overwritten.
void CDialogOptions::WriteSkinSettings(CTreeData* record, const wxString& skin, const wxString& windowId)
{
    CConfig* config = GetCoreConfig();
    if (!record || !config)
        return;
    CConfig& c = *config;
    // Only what differs from what the window reads now is written: a value
    // the user left alone adds no override of the window and changes no
    // default.
    auto set = [&skin, &windowId](auto& setting, const auto& value) {
        if (setting.Get(skin, windowId) != value)
            setting.Set(skin, windowId, value);
    };
    set(c.m_WindowScale, record->m_WindowScale);
    set(c.m_WindowVisible, record->m_WindowVisible);
    set(c.m_GrowUpwards, record->m_GrowUpwards);
    // HasValue is checked as well as the value, because Get also answers for a window without an
    // override. If the general level is 1 and the user picks the same level for this window
    // (record value 2), the values are equal, but the override is still missing and has to be
    // written.
    if (record->m_WindowPosition != 0)
    {
        if (!c.m_WindowPosition.HasValue(skin, windowId) ||
            c.m_WindowPosition.Get(skin, windowId) != record->m_WindowPosition - 1)
            c.m_WindowPosition.Set(skin, windowId, record->m_WindowPosition - 1);
    }
    else
        c.m_WindowPosition.Clear(skin, windowId);
    // Follows the pattern of the position above: 1 stores true, 2 stores false, and 0 removes the
    // window's own value so that the general one applies again.
    if (record->m_ClickThrough != 0)
    {
        if (!c.m_ClickThrough.HasValue(skin, windowId) ||
            c.m_ClickThrough.Get(skin, windowId) != (record->m_ClickThrough == 1))
            c.m_ClickThrough.Set(skin, windowId, record->m_ClickThrough == 1);
    }
    else
        c.m_ClickThrough.Clear(skin, windowId);
    // A changed list flag becomes the default as well, so that windows
    // without overrides of their own follow the last window the user set.
    auto both = [&skin, &windowId](CConfigSetting<bool>& setting, bool value) {
        if (setting.Get(skin, windowId) == value)
            return;
        setting.Set(wxEmptyString, wxEmptyString, value);
        setting.Set(skin, windowId, value);
    };
    // The list blocks are written only for windows known to contain such a list. That matters
    // because the flags set through `both` also change the default for other windows.
    if (record->m_HasTodoList)
    {
        // Writes the primary key and then the secondary one, each only if it differs from the
        // stored key.
        for (const bool primary : {true, false})
        {
            const int sorting = primary ? record->m_TodoListSorting : record->m_TodoListSorting2;
            if (c.GetTodoListSorting(skin, windowId, primary) != sorting)
                c.SetTodoListSorting(skin, windowId, static_cast<eTodoListSorting>(sorting), primary);
        }
        both(c.m_TodoListReversePrimarySorting, record->m_TodoListReversePrimarySorting);
        both(c.m_TodoListReverseSecondarySorting, record->m_TodoListReverseSecondarySorting);
        both(c.m_TodoListEmptyAtTop, record->m_TodoListEmptyAtTop);
        both(c.m_TodoListHideCanceled, record->m_TodoListHideCanceled);
        both(c.m_TodoListHideCompleted, record->m_TodoListHideCompleted);
        both(c.m_TodoListHideComing, record->m_TodoListHideComing);
    }
    if (record->m_HasEventList)
    {
        both(c.m_EventListHideDismissed, record->m_EventListHideDismissed);
        both(c.m_EventListHidePastEvents, record->m_EventListHidePastEvents);
        both(c.m_EventListReverseSorting, record->m_EventListReverseSorting);
        both(c.m_EventListShowEmptyDays, record->m_EventListShowEmptyDays);
    }
    for (const Variable* variable : record->m_Variables)
        if (variable)
            WriteChangedVariable(skin, windowId, *variable);
    // Read afresh so that only actions that differ from the stored ones are written.
    const CStringMap actions = GetActions(skin, windowId);
    for (const auto& action : record->m_Actions)
    {
        const CStringMap::const_iterator current = actions.find(action.first);
        if (current == actions.end() || current->second != action.second)
            c.WriteVariable(skin, windowId, action.first, action.second);
    }
    if (!record->m_TrayIconElement.empty() && c.m_TrayIconElement.Get(skin, wxEmptyString) != record->m_TrayIconElement)
        c.m_TrayIconElement.Set(skin, wxEmptyString, record->m_TrayIconElement);
    // Compares the lists entry by entry and not as stored text. The order counts: the same two
    // names swapped are a change and are written.
    auto setList = [&skin, &windowId](CConfigSetting<wxString>& setting, const wxArrayString& list) {
        if (Split(setting.Get(skin, windowId)) != list)
            setting.Set(skin, windowId, CUtil::CreateStrings(list, ';'));
    };
    setList(c.m_IncludedCalendars, record->m_IncludedCalendars);
    setList(c.m_ExcludedCalendars, record->m_ExcludedCalendars);
    setList(c.m_IncludedCategories, record->m_IncludedCategories);
    setList(c.m_ExcludedCategories, record->m_ExcludedCategories);
}

// Used for window variables and, without a window id, for a skin's global ones. With "12" declared
// and nothing stored, a value of "12" writes nothing and "14" is stored. Going back to "12" later
// is written again, because the comparison is then with the stored "14".
void CDialogOptions::WriteChangedVariable(const wxString& skin, const wxString& windowId, const Variable& variable)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return;
    // The value the dialogs showed: the stored one, else the declared one.
    const wxString stored = config->ReadVariable(skin, windowId, variable.name);
    if (variable.value == (stored.empty() ? variable.defaultValue : stored))
        return;
    config->WriteVariable(skin, windowId, variable.name, variable.value);
}

namespace
{
// What a record and a settings dialog exchange, either way: the settings
// block, the variables, the actions, the filters and, when asked, the tray
// icon's element.
template <class From, class To>
void CopyWindowValues(const From& from, To& to, bool trayIconElement)
{
    // The cast limits the assignment to the shared settings block, the part that both types have
    // in common.
    static_cast<WindowSettingsBlock&>(to) = from;
    // This copies pointers, not Variable objects, so the record and the dialog then refer to the
    // same variables. Which side frees them is settled separately, by the ownership flags that
    // ShowSkinSettings sets.
    to.m_Variables = from.m_Variables;
    to.m_Actions = from.m_Actions;
    if (trayIconElement)
        to.m_TrayIconElement = from.m_TrayIconElement;
    to.m_IncludedCalendars = from.m_IncludedCalendars;
    to.m_ExcludedCalendars = from.m_ExcludedCalendars;
    to.m_IncludedCategories = from.m_IncludedCategories;
    to.m_ExcludedCategories = from.m_ExcludedCategories;
}
} // namespace

// Opens a dialog that is not modal and returns it, or null when one with the same title is already
// open and was brought to the front. A caller that binds events must check for null, so that the
// open dialog is not bound a second time. Without a record the dialog gets the global variables
// alone.
CDialogSkinSettings* CDialogOptions::ShowSkinSettings(wxWindow* parent, wxString title, CTreeData* record,
                                                      CVariableArray globalVariables, int pages, bool ownsVariables)
{
    if (!title.empty())
        if (wxWindow* open = wxWindow::FindWindowByName(title + " .:. " + CVantorelle::GetApplicationTitle()))
        {
            open->Show();
            open->Raise();
            open->SetFocus();
            // The copies made for the dialog that is not made.
            if (ownsVariables)
            {
                DeleteWindowVariables(globalVariables);
                if (record)
                    DeleteWindowVariables(record->m_Variables);
            }
            return nullptr;
        }
    // The fields are set before Initialize, which receives only the skin, window and instance as
    // arguments; keep that order when adding a field. With ownsVariables false the variables stay
    // with the caller, as they do for OnSkinsSettings, whose variables are held in the options
    // dialog's m_Variables.
    CDialogSkinSettings* dialog = new CDialogSkinSettings(parent, title);
    dialog->m_GlobalVariables = globalVariables;
    dialog->m_OwnsGlobalVariables = ownsVariables;
    if (record)
    {
        CopyWindowValues(*record, *dialog, true);
        dialog->m_TrayIconElements = record->m_TrayIconElements;
        dialog->m_OwnsVariables = ownsVariables;
        dialog->m_Pages = pages;
        dialog->Initialize(record->m_Skin, record->m_Window, record->m_Instance);
    }
    else
        dialog->Initialize(wxEmptyString, wxEmptyString, 0);
    dialog->Show();
    return dialog;
}

namespace
{

// Global variables belong to their skin, never to a window.
void WriteGlobalVariables(const CDialogSkinSettings& dialog)
{
    if (!GetCoreConfig())
        return;
    for (const Variable* variable : dialog.m_GlobalVariables)
        if (variable)
            CDialogOptions::WriteChangedVariable(variable->skin, wxEmptyString, *variable);
}
} // namespace

// Writes a settings dialog's values straight to the configuration, unlike OnUpdateSkinSettings,
// which changes only the options dialog's record. False means that the object is not a skin
// settings dialog; true does not say that anything had changed.
bool CDialogOptions::StoreSkinSettings(wxObject* object)
{
    CDialogSkinSettings* dialog = dynamic_cast<CDialogSkinSettings*>(object);
    if (!dialog)
        return false;
    // Without a window (an empty skin) there is nothing but the global
    // variables: the window settings' defaults must not be touched.
    if (!dialog->m_Skin.empty())
    {
        // A temporary carrier for the values. It needs no skin or window of its own, since
        // WriteSkinSettings gets both as arguments.
        CTreeData record;
        CopyWindowValues(*dialog, record, false);
        WriteSkinSettings(&record, dialog->m_Skin, dialog->m_WindowID);
        // An options dialog open meanwhile takes the change, so that its OK
        // does not write its older values over it.
        wxWindow* open = wxWindow::FindWindowByName("Options");
        // wxWidgets can delay the deletion of a destroyed top-level window, so the lookup by name
        // may still find a dialog that is closing. The call has to come after WriteSkinSettings,
        // because the options dialog reads the new values back from the settings.
        if (CDialogOptions* options = dynamic_cast<CDialogOptions*>(open))
            if (!options->IsBeingDeleted())
                options->TakeWindowSettings(dialog->m_Skin, dialog->m_WindowID);
    }
    WriteGlobalVariables(*dialog);
    return true;
}

// Makes a snapshot that shares nothing with the record. The variables are stored as text by name,
// because a copied pointer would follow later edits of the same Variable, and the snapshot could
// no longer show what had been read.
WindowValues CDialogOptions::ValuesOf(const CTreeData& record)
{
    WindowValues values;
    static_cast<WindowSettingsBlock&>(values) = record;
    values.m_WindowId = record.GetWindowId();
    for (const Variable* variable : record.m_Variables)
        if (variable)
            values.m_Variables[variable->name] = variable->value;
    values.m_Actions = record.m_Actions;
    values.m_TrayIconElement = record.m_TrayIconElement;
    values.m_IncludedCalendars = record.m_IncludedCalendars;
    values.m_ExcludedCalendars = record.m_ExcludedCalendars;
    values.m_IncludedCategories = record.m_IncludedCategories;
    values.m_ExcludedCategories = record.m_ExcludedCategories;
    return values;
}

// Reads a window's settings the same way the tree's records are filled, so the result can be
// compared with a record's m_Read value by value.
WindowValues CDialogOptions::ReadWindowValues(const wxString& skin, const wxString& windowId)
{
    CTreeData record;
    FillTreeData(&record, skin, windowId);
    const CSkinInfoMap::const_iterator info = m_SkinInfos.find(skin);
    record.m_Variables = GetVariables(info != m_SkinInfos.end() ? info->second : nullptr, skin, windowId, false);
    const WindowValues values = ValuesOf(record);
    // The snapshot holds the texts themselves, so the Variable objects made for this read can go.
    // They were never entered in m_Variables, and nothing else would free them.
    DeleteWindowVariables(record.m_Variables);
    return values;
}

namespace
{
// One value of a record: when the settings changed it since they were
// read, the record takes the new value unless it holds one of the user's
// own (or always, when the change elsewhere is the later one).
template <class T>
void Take(T& mine, T& read, const T& now, bool nowWins)
{
    // Suppose 100 was read and the settings now hold 150. A record still at 100 takes 150. A
    // record the user set to 120 keeps 120, unless nowWins is set, and then it takes 150 too.
    if (now == read)
        return;
    if (nowWins || mine == read)
        mine = now;
    // The new value becomes the base in either case, so the same change is not taken a second
    // time.
    read = now;
}
} // namespace

// Merges three versions of each value: the record's, the one it was read with, and the one stored
// now. ApplySkins passes false so that the user's edits on the page win; TakeWindowSettings passes
// true because the other dialog has just stored its values.
void CDialogOptions::TakeChangedSettings(CTreeData* record, bool nowWins)
{
    // A record read for another window id (renumbered since) or made in
    // the dialog is written whole.
    if (!record || !record->m_Read || record->m_Read->m_WindowId != record->GetWindowId())
        return;
    // A reference into the record, so each Take call below also moves the record's own base
    // forward.
    WindowValues& read = *record->m_Read;
    WindowValues now = ReadWindowValues(record->m_Skin, read.m_WindowId);
    // These member lists decide which numbers and flags are merged. A new field of the settings
    // block has to be added to one of them, or a change made to it elsewhere is overwritten by the
    // record's older value on OK.
    for (int WindowSettingsBlock::*number :
         {&WindowSettingsBlock::m_WindowScale, &WindowSettingsBlock::m_WindowPosition,
          &WindowSettingsBlock::m_ClickThrough, &WindowSettingsBlock::m_TodoListSorting,
          &WindowSettingsBlock::m_TodoListSorting2})
        Take(record->*number, read.*number, now.*number, nowWins);
    for (bool WindowSettingsBlock::*flag :
         {&WindowSettingsBlock::m_WindowVisible, &WindowSettingsBlock::m_GrowUpwards,
          &WindowSettingsBlock::m_EventListHideDismissed, &WindowSettingsBlock::m_EventListHidePastEvents,
          &WindowSettingsBlock::m_EventListReverseSorting, &WindowSettingsBlock::m_EventListShowEmptyDays,
          &WindowSettingsBlock::m_TodoListReversePrimarySorting,
          &WindowSettingsBlock::m_TodoListReverseSecondarySorting, &WindowSettingsBlock::m_TodoListEmptyAtTop,
          &WindowSettingsBlock::m_TodoListHideCompleted, &WindowSettingsBlock::m_TodoListHideCanceled,
          &WindowSettingsBlock::m_TodoListHideComing})
        Take(record->*flag, read.*flag, now.*flag, nowWins);
    // A name missing from both maps gets an empty entry in each; the two are equal, and the
    // record's value stays as it is.
    for (Variable* variable : record->m_Variables)
        if (variable)
            Take(variable->value, read.m_Variables[variable->name], now.m_Variables[variable->name], nowWins);
    // Runs over the actions read now, so for windows other than the tray icon it does nothing.
    for (const auto& action : now.m_Actions)
        Take(record->m_Actions[action.first], read.m_Actions[action.first], action.second, nowWins);
    Take(record->m_TrayIconElement, read.m_TrayIconElement, now.m_TrayIconElement, nowWins);
    Take(record->m_IncludedCalendars, read.m_IncludedCalendars, now.m_IncludedCalendars, nowWins);
    Take(record->m_ExcludedCalendars, read.m_ExcludedCalendars, now.m_ExcludedCalendars, nowWins);
    Take(record->m_IncludedCategories, read.m_IncludedCategories, now.m_IncludedCategories, nowWins);
    Take(record->m_ExcludedCategories, read.m_ExcludedCategories, now.m_ExcludedCategories, nowWins);
}

// Called after another dialog has stored settings for this window, to bring the tree's record up
// to date. All categories are searched, and the search does not stop at the first match, so every
// record with this skin and window id is refreshed.
void CDialogOptions::TakeWindowSettings(const wxString& skin, const wxString& windowId)
{
    // There is no active tree before the Skins page has been created, and so nothing to refresh.
    if (!m_ActiveTree)
        return;
    for (const wxTreeItemId& node : m_CategoryNodes)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_ActiveTree->GetFirstChild(node, cookie); child.IsOk();
             child = m_ActiveTree->GetNextChild(node, cookie))
        {
            CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(child));
            if (!record || record->m_Skin != skin || record->GetWindowId() != windowId)
                continue;
            TakeChangedSettings(record, true);
            m_ActiveTree->SetItemImage(child, GetWindowIconId(record));
        }
    }
}

// ---- the Skins page ----

CVariableArray CDialogOptions::GetVariables(const wxString& skin, const wxString& windowId, bool defaultsOnly)
{
    const CSkinInfoMap::iterator found = m_SkinInfos.find(skin);
    // A skin that is not among the loaded descriptions simply has no variables.
    if (found == m_SkinInfos.end())
        return CVariableArray();
    CVariableArray variables = GetVariables(found->second, skin, windowId, defaultsOnly);
    // Every object handed out is also kept here, so records and settings dialogs can hold plain
    // pointers to it. Removing a window from the tree does not free its variables, and an open
    // settings dialog can go on using them.
    m_Variables.insert(m_Variables.end(), variables.begin(), variables.end());
    return variables;
}

// One entry in any of the four filter lists is enough for the filtered icon. A null record gets
// the plain one.
int CDialogOptions::GetWindowIconId(CTreeData* record)
{
    const bool filtered = record && (!record->m_IncludedCalendars.empty() || !record->m_ExcludedCalendars.empty() ||
                                     !record->m_IncludedCategories.empty() || !record->m_ExcludedCategories.empty());
    return filtered ? ICON_WINDOW_FILTERED : ICON_WINDOW;
}

// Builds the page in an order that later steps rely on. The skin descriptions come before the
// active windows, whose variables and tray icon elements are taken from them. The available tree
// is not filled here but by the OnSkinsAdvanced call near the end, which also sets the layout for
// the mode.
wxPanel* CDialogOptions::CreateSkinsPanel()
{
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, "SkinsPanel");
    if (!panel)
        return nullptr;
    m_AvailableTree = dynamic_cast<wxTreeCtrl*>(panel->FindWindow(1400));
    m_ActiveTree = dynamic_cast<wxTreeCtrl*>(panel->FindWindow(1403));
    m_SkinsLeft = dynamic_cast<wxButton*>(panel->FindWindow(1402));
    m_SkinsRight = dynamic_cast<wxButton*>(panel->FindWindow(1401));
    m_SkinsAdvanced = dynamic_cast<wxButton*>(panel->FindWindow(1405));
    m_SkinsSettings = dynamic_cast<wxButton*>(panel->FindWindow(1407));

    if (wxWindow* placeholder = panel->FindWindow(1404))
    {
        wxWindow* parent = placeholder->GetParent();
        wxSizer* sizer = placeholder->GetContainingSizer();
        // The view takes the placeholder's own place in the layout, between
        // the trees and the button row.
        size_t position = 0;
        if (sizer)
        {
            while (position < sizer->GetItemCount() && sizer->GetItem(position)->GetWindow() != placeholder)
                ++position;
            sizer->Detach(placeholder);
        }
        placeholder->Destroy();
        m_SkinDetails = new CHtmlWindow(parent, 1404, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO,
                                        "HtmlWindow");
        // The position was counted while the placeholder was still in the sizer, so it is limited
        // to the present number of items. For a placeholder that was last of three, position 2
        // equals the remaining count and the view is appended.
        if (sizer)
            sizer->Insert(std::min(position, sizer->GetItemCount()), m_SkinDetails, 1, wxEXPAND | wxALL, 5);
    }

    // The descriptions of the installed skins, which the page shows and the
    // dialog owns until it is destroyed.
    if (CSkinManager* skins = SkinManager())
        for (const wxString& name : skins->m_Names)
            m_SkinInfos[name] = skins->GetSkinInfo(name);

    // Both trees draw the same icons, each from a list of its own; a
    // picture that is missing is left out of both.
    const int side = static_cast<int>(16 * CUtil::GetDPIScale());
    wxImageList* activeIcons = new wxImageList(side, side, true);
    wxImageList* availableIcons = new wxImageList(side, side, true);
    for (const char* icon : c_Icons)
    {
        wxImage image = CImageTools::LoadImageFromResources(wxString("icons/") + icon, false);
        if (!image.IsOk())
            continue;
        // An image list holds pictures of one size. At a display scale of 1.5 the side is 24, and
        // a picture of 16 by 16 is enlarged to match.
        if (image.GetWidth() != side || image.GetHeight() != side)
            image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
        activeIcons->Add(wxBitmap(image));
        availableIcons->Add(wxBitmap(image));
    }
    // AssignImageList hands the list over to the tree, which deletes it. Without a tree the list
    // would have no owner, so it is deleted here.
    if (m_ActiveTree)
        m_ActiveTree->AssignImageList(activeIcons);
    else
        delete activeIcons;
    if (m_AvailableTree)
        m_AvailableTree->AssignImageList(availableIcons);
    else
        delete availableIcons;

    // The arrows, with paler copies for their disabled state.
    for (const auto& arrow : {std::make_pair(m_SkinsLeft, "arrow-left.png"),
                              std::make_pair(m_SkinsRight, "arrow-right.png")})
    {
        if (!arrow.first)
            continue;
        const wxImage image = CImageTools::LoadImageFromResources(arrow.second, false);
        if (!image.IsOk())
            continue;
        arrow.first->SetBitmap(wxBitmap(image));
        arrow.first->SetBitmapDisabled(wxBitmap(CImageTools::FadedCopy(image)));
        // The text goes only after a picture was loaded, so a button whose picture is missing
        // keeps its label.
        arrow.first->SetLabel(wxEmptyString);
    }

    // The active windows as the settings list them.
    if (m_ActiveTree)
    {
        // The category nodes are made once and stay; adding and removing windows changes only
        // their children. The other methods reach them through m_CategoryNodes, by the same index
        // as c_Categories.
        const wxTreeItemId root = m_ActiveTree->AddRoot("ROOT");
        for (int i = 0; i < 5; ++i)
            m_CategoryNodes[i] = m_ActiveTree->AppendItem(root, Translate(c_Categories[i]), ICON_ALARM + i);
        if (CConfig* config = GetCoreConfig())
            for (const SkinConfig* entry : config->m_ActiveSkins)
            {
                if (!entry)
                    continue;
                wxString name;
                int instance = 0;
                // The plain name is translated and the instance added afterwards, since a
                // translation exists at most for the name: "Clock.2" becomes the translated
                // "Clock" followed by ".2".
                CUtil::SplitWindowID(entry->Name, name, &instance);
                wxString shown = Translate(name);
                if (instance > 0)
                    shown += wxString::Format(".%i", instance);
                CTreeData* record = new CTreeData;
                FillTreeData(record, entry->Skin, entry->Name);
                const int special = SpecialIndex(entry->Name);
                const CSkinInfoMap::const_iterator info = m_SkinInfos.find(entry->Skin);
                if (info != m_SkinInfos.end() && info->second)
                    record->m_TrayIconElements = info->second->trayIconElements;
                record->m_Variables = GetVariables(entry->Skin, entry->Name, false);
                // Taken after the variables are set, because ValuesOf copies them too. This
                // snapshot is what TakeChangedSettings later compares with; records made in
                // AddTreeItem have none and are written as they stand.
                record->m_Read = std::make_shared<WindowValues>(ValuesOf(*record));
                const int node = special >= 0 ? special : c_WindowsNode;
                // The tree takes ownership of the record and deletes it with its item, so pointers
                // obtained through GetItemData are valid only while the item exists.
                m_ActiveTree->AppendItem(m_CategoryNodes[node], entry->Skin + " - " + shown,
                                         special >= 0 ? ICON_ALARM + special : GetWindowIconId(record), -1,
                                         record);
            }
        for (const wxTreeItemId& node : m_CategoryNodes)
            m_ActiveTree->Expand(node);
    }

    // The events are bound on the dialog although the controls sit on the panel. That works
    // because command events travel up to the parent window, and the ids say which control is
    // meant.
    Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsAdvanced, this, 1405);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsSettings, this, 1407);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsCategories, this, 1408);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsRight, this, 1401);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsLeft, this, 1402);
    Bind(wxEVT_TREE_SEL_CHANGED, &CDialogOptions::OnSkinsSelectionChanged, this, 1400);
    Bind(wxEVT_TREE_SEL_CHANGED, &CDialogOptions::OnSkinsSelectionChanged, this, 1403);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CDialogOptions::OnSkinsActiveDoubleClick, this, 1403);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CDialogOptions::OnSkinsAvailableDoubleClick, this, 1400);
    Bind(wxEVT_TREE_ITEM_MENU, &CDialogOptions::OnSkinsAvailableContextMenu, this, 1400);
    Bind(wxEVT_MENU, &CDialogOptions::OnDeleteSkin, this, c_DeleteSkinId);
    Bind(wxEVT_MENU, &CDialogOptions::OnOpenContainingFolder, this, c_OpenFolderId);
    Bind(wxEVT_HTML_LINK_CLICKED, &CDialogOptions::OnSkinLinkClicked, this, 1404);

    // Starts in the stored mode: the switch below turns the opposite one.
    CConfig* config = GetCoreConfig();
    // A stored advanced mode sets the member to false here, and the call below flips it to true.
    // Without a configuration it starts as true, and the page opens in simple mode.
    m_AdvancedMode = !(config && config->m_AdvancedSkin.m_Value);
    // Must be set before OnSkinsAdvanced runs, which skips the layout step while this pointer is
    // null.
    m_SkinsPanel = panel;
    wxCommandEvent none;
    OnSkinsAdvanced(none);
    wxTreeEvent selection;
    // Called by hand so that the details and the buttons fit the initial selection.
    OnSkinsSelectionChanged(selection);
    return panel;
}

// Flips the mode and rebuilds the available tree for it. The active tree keeps its items and their
// records, so switching to simple mode and back loses none of the windows chosen there.
void CDialogOptions::OnSkinsAdvanced(wxCommandEvent&)
{
    m_AdvancedMode = !m_AdvancedMode;
    if (m_SkinsAdvanced)
        m_SkinsAdvanced->SetLabel(m_AdvancedMode ? _("<<< Simple") : _("Advanced >>>"));
    if (m_AvailableTree)
    {
        wxTreeItemId root = m_AvailableTree->GetRootItem();
        // A tree control can have only one root, so an existing root is emptied and used again.
        if (root.IsOk())
            m_AvailableTree->DeleteChildren(root);
        else
            root = m_AvailableTree->AddRoot("ROOT");
        CConfig* config = GetCoreConfig();
        // The skin of the first stored window is selected after the rebuild. In simple mode that
        // selection matters to ApplySkins, which keeps the stored list when its skin is still the
        // selected one.
        const wxString firstSkin =
            config && !config->m_ActiveSkins.empty() && config->m_ActiveSkins[0] ? config->m_ActiveSkins[0]->Skin
                                                                                  : wxString();
        wxTreeItemId selected;
        for (const auto& entry : m_SkinInfos)
        {
            const SkinInfo* info = entry.second;
            // A skin without a description is logged and left out of the tree.
            if (!info)
            {
                CLog::DebugArgs(L"Skin %s doesn't have any info -> Ignored.",
                                static_cast<const wchar_t*>(entry.first.wc_str()));
                continue;
            }
            const wxTreeItemId node = m_AvailableTree->AppendItem(
                root, entry.first, (info->support & SKIN_SUPPORT_INI) ? ICON_SKIN_INI : ICON_SKIN_XML);
            if (m_AdvancedMode)
            {
                for (int i = 0; i < 4; ++i)
                    if (info->support & c_SpecialSupport[i])
                    {
                        // Carries only the window's name, which is all AddTreeItem reads from a
                        // record in this tree; the skin comes from the parent item's text.
                        CTreeData* record = new CTreeData;
                        record->m_Window = c_Special[i];
                        m_AvailableTree->AppendItem(node, Translate(c_Special[i]), ICON_ALARM + i, -1, record);
                    }
                // Sorted as a copy, so the skin's own list keeps its order. The comparison uses
                // the translated names, because those are what the tree shows.
                wxArrayString windows = info->windows;
                std::sort(windows.begin(), windows.end(), [](const wxString& a, const wxString& b) {
                    return Translate(a).Cmp(Translate(b)) < 0;
                });
                for (const wxString& window : windows)
                {
                    CTreeData* record = new CTreeData;
                    FillTreeData(record, entry.first, window);
                    m_AvailableTree->AppendItem(node, Translate(window), GetWindowIconId(record), -1, record);
                }
            }
            if (!firstSkin.empty() && entry.first == firstSkin)
                selected = node;
        }
        // Sorts the skins only. The windows below each skin stay as added: the special ones first,
        // then the others by translated name.
        m_AvailableTree->SortChildren(root);
        if (selected.IsOk())
            m_AvailableTree->SelectItem(selected);
    }
    if (m_SkinsPanel)
    {
        wxSizer* page = m_SkinsPanel->GetSizer();
        wxSizerItem* first = page ? page->GetItem(static_cast<size_t>(0)) : nullptr;
        // The second and third items of the page's first row belong to the advanced mode and are
        // shown or hidden with it. The bounds check covers a layout with a shorter row.
        if (wxSizer* row = first ? first->GetSizer() : nullptr)
            for (size_t i : {1, 2})
                if (i < row->GetItemCount())
                    row->Show(i, m_AdvancedMode);
        if (m_SkinsSettings)
            m_SkinsSettings->Show(m_AdvancedMode);
        m_SkinsPanel->Layout();
    }
}

// Turns a window item of the available tree into an active one with a full record of its own. The
// parent's text serves as the skin's key in m_SkinInfos, so the item passed must be a window below
// a skin and not the skin itself.
void CDialogOptions::AddTreeItem(wxTreeItemId availableItem)
{
    if (!m_AvailableTree || !m_ActiveTree || !availableItem.IsOk())
        return;
    const wxTreeItemId parent = m_AvailableTree->GetItemParent(availableItem);
    if (!parent.IsOk())
        return;
    const wxString skin = m_AvailableTree->GetItemText(parent);
    const wxString label = m_AvailableTree->GetItemText(availableItem);
    const CTreeData* available = dynamic_cast<CTreeData*>(m_AvailableTree->GetItemData(availableItem));
    const wxString window = available ? available->m_Window : label;
    const CSkinInfoMap::const_iterator info = m_SkinInfos.find(skin);
    if (info == m_SkinInfos.end())
    {
        CLog::WarningArgs(L"Skin \"%s\" was not found from the available skins list",
                          static_cast<const wchar_t*>(skin.wc_str()));
        return;
    }
    wxString text = skin + " - " + label;
    int instance = 0;
    wxTreeItemId item;
    // Special windows replace whatever their category held, while ordinary ones are added next to
    // instances of the same window.
    const int special = SpecialIndex(window);
    if (special >= 0)
    {
        // A special category holds the window of its kind last activated.
        const wxTreeItemId node = m_CategoryNodes[special];
        m_ActiveTree->DeleteChildren(node);
        item = m_ActiveTree->AppendItem(node, text, ICON_ALARM + special);
        m_ActiveTree->Expand(node);
    }
    else
    {
        const wxTreeItemId node = m_CategoryNodes[c_WindowsNode];
        int count = 0;
        wxTreeItemIdValue cookie;
        // Numbers the instances of one window afresh. The first "Skin - Clock" stays without a
        // number. When a second is added, the loop turns the existing one into ".1" and the new
        // one becomes ".2"; a third gives 1, 2 and 3. The number is set in the record as well as
        // in the text, since GetWindowId builds the id from the record.
        for (wxTreeItemId child = m_ActiveTree->GetFirstChild(node, cookie); child.IsOk();
             child = m_ActiveTree->GetNextChild(node, cookie))
            if (CUtil::CompareWindowID(m_ActiveTree->GetItemText(child), text) == 0)
            {
                ++count;
                m_ActiveTree->SetItemText(child, text + wxString::Format(".%i", count));
                if (CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(child)))
                    record->m_Instance = count;
            }
        if (count > 0)
        {
            ++count;
            text += wxString::Format(".%i", count);
        }
        // Stays 0 for the only instance, which GetWindowId then names without a suffix.
        instance = count;
        item = m_ActiveTree->AppendItem(node, text, ICON_WINDOW);
        m_ActiveTree->Expand(node);
    }
    // A new instance starts from the settings of the plain window id.
    CTreeData* record = new CTreeData;
    FillTreeData(record, skin, window);
    record->m_Instance = instance;
    // Overrides the stored visibility, so a window the user has just activated does not start
    // hidden.
    record->m_WindowVisible = true;
    if (info->second)
        record->m_TrayIconElements = info->second->trayIconElements;
    record->m_Variables = GetVariables(skin, window, true);
    // The record is attached once it is complete, and from then on it belongs to the tree.
    m_ActiveTree->SetItemData(item, record);
}

// Does one of two things: a selected window is added to the active ones, while a selected skin
// replaces all active windows after a question. Without the core services the question cannot be
// asked, and the skin is not activated.
void CDialogOptions::OnSkinsRight(wxCommandEvent&)
{
    if (!m_AvailableTree || !m_ActiveTree)
        return;
    const wxTreeItemId selection = Selected(m_AvailableTree);
    if (!selection.IsOk())
        return;
    // An item whose parent is not the root is a window, so it is added without a question.
    if (m_AvailableTree->GetItemParent(selection) != m_AvailableTree->GetRootItem())
    {
        AddTreeItem(selection);
        return;
    }
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    const int answer = services->ShowChoice(
        this, wxICON_QUESTION, _("Activate only default windows?"),
        _("Do you want to activate only the default windows or all windows?") + " " +
            _("Note that activating all windows can decrease the performance."),
        {{wxID_YES, _("&Default")}, {wxID_YESTOALL, _("&All")}, {wxID_CANCEL, _("&Cancel")}});
    // Only the two answers that name a choice act: Escape, the close box
    // and Cancel change nothing.
    if (answer != wxID_YES && answer != wxID_YESTOALL)
        return;
    // Empties the categories but keeps the nodes, because AddTreeItem places the new windows
    // through them.
    for (const wxTreeItemId& node : m_CategoryNodes)
        m_ActiveTree->DeleteChildren(node);
    const CSkinInfoMap::const_iterator info = m_SkinInfos.find(m_AvailableTree->GetItemText(selection));
    if (info == m_SkinInfos.end() || !info->second)
        return;
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_AvailableTree->GetFirstChild(selection, cookie); child.IsOk();
         child = m_AvailableTree->GetNextChild(selection, cookie))
        children.push_back(child);
    for (const wxTreeItemId& child : children)
    {
        const CTreeData* record = dynamic_cast<CTreeData*>(m_AvailableTree->GetItemData(child));
        // With the answer "Default", special windows are always taken and others only when the
        // skin lists them among its default windows, compared with case. An item without a record
        // is taken as well.
        const bool wanted = answer == wxID_YESTOALL || !record || SpecialIndex(record->m_Window) >= 0 ||
                            info->second->defaultWindows.Index(record->m_Window, true) != wxNOT_FOUND;
        if (wanted)
            AddTreeItem(child);
    }
}

// Works on the whole selection. A selected category stays in the tree and only loses its windows;
// a selected window is removed itself.
void CDialogOptions::OnSkinsLeft(wxCommandEvent&)
{
    if (!m_ActiveTree)
        return;
    wxArrayTreeItemIds selections;
    m_ActiveTree->GetSelections(selections);
    const wxTreeItemId root = m_ActiveTree->GetRootItem();
    // Categories first: their windows go with them and are skipped after.
    std::vector<wxTreeItemId> windows;
    for (const wxTreeItemId item : selections)
    {
        if (m_ActiveTree->GetItemParent(item) == root)
            m_ActiveTree->DeleteChildren(item);
        else
            windows.push_back(item);
    }
    for (const wxTreeItemId& item : windows)
    {
        const wxTreeItemId parent = m_ActiveTree->GetItemParent(item);
        bool present = false;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_ActiveTree->GetFirstChild(parent, cookie); child.IsOk() && !present;
             child = m_ActiveTree->GetNextChild(parent, cookie))
            present = child == item;
        if (present)
            m_ActiveTree->Delete(item);
    }
    // Brings the buttons in line with what is still selected after the removal.
    wxTreeEvent none;
    OnSkinsSelectionChanged(none);
}

// Serves both trees and is also called with an empty event, so it must not read the event. All
// states are worked out from the current selections.
void CDialogOptions::OnSkinsSelectionChanged(wxTreeEvent&)
{
    UpdateSkinDetails();
    if (m_SkinsRight && m_AvailableTree)
        m_SkinsRight->Enable(Selected(m_AvailableTree).IsOk());
    if (!m_ActiveTree)
        return;
    wxArrayTreeItemIds selections;
    m_ActiveTree->GetSelections(selections);
    if (m_SkinsLeft)
        m_SkinsLeft->Enable(!selections.empty());
    if (m_SkinsSettings)
    {
        // Settings can be opened for exactly one window. With several items selected the parent
        // stays invalid, and for a category the parent is the root; both leave the button
        // disabled.
        const wxTreeItemId parent =
            selections.size() == 1 ? m_ActiveTree->GetItemParent(selections[0]) : wxTreeItemId();
        m_SkinsSettings->Enable(parent.IsOk() && parent != m_ActiveTree->GetRootItem());
    }
}

// Needs no check of the item, since OnSkinsSettings itself ignores categories and multiple
// selections.
void CDialogOptions::OnSkinsActiveDoubleClick(wxTreeEvent&)
{
    wxCommandEvent none;
    OnSkinsSettings(none);
}

void CDialogOptions::OnSkinsAvailableDoubleClick(wxTreeEvent&)
{
    wxCommandEvent none;
    OnSkinsRight(none);
}

// Each skin appears once, in the order of the category nodes, so a skin with an alarm window comes
// before one that has only ordinary windows. GetSelectedSkinName relies on this order when it
// takes the first name.
wxArrayString CDialogOptions::GetActiveSkinNames() const
{
    wxArrayString names;
    if (!m_ActiveTree)
        return names;
    for (const wxTreeItemId& node : m_CategoryNodes)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_ActiveTree->GetFirstChild(node, cookie); child.IsOk();
             child = m_ActiveTree->GetNextChild(node, cookie))
            if (const CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(child)))
                if (names.Index(record->m_Skin, true) == wxNOT_FOUND)
                    names.Add(record->m_Skin);
    }
    return names;
}

// In advanced mode the answer comes from the active windows and not from the highlighted skin. In
// simple mode the available tree holds skins only, so the selected item's text is the skin's name.
wxString CDialogOptions::GetSelectedSkinName() const
{
    if (m_AdvancedMode)
    {
        const wxArrayString names = GetActiveSkinNames();
        return names.empty() ? wxString() : names[0];
    }
    const wxTreeItemId selection = Selected(m_AvailableTree);
    return selection.IsOk() ? m_AvailableTree->GetItemText(selection) : wxString();
}

void CDialogOptions::OnSkinsSettings(wxCommandEvent&)
{
    if (!m_ActiveTree)
        return;
    wxArrayTreeItemIds selections;
    m_ActiveTree->GetSelections(selections);
    if (selections.size() != 1)
        return;
    const wxTreeItemId item = selections[0];
    const wxTreeItemId parent = m_ActiveTree->GetItemParent(item);
    if (!parent.IsOk() || parent == m_ActiveTree->GetRootItem())
        return;
    CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(item));
    const wxString title = m_ActiveTree->GetItemText(item);
    const wxString category = m_ActiveTree->GetItemText(parent);
    // Collects the global variables of every active skin, not just the one whose window was
    // selected. A skin is asked once, because GetActiveSkinNames lists it once.
    CVariableArray globals;
    for (const wxString& skin : GetActiveSkinNames())
    {
        const CVariableArray variables = GetVariables(skin, wxEmptyString, false);
        globals.insert(globals.end(), variables.begin(), variables.end());
    }
    // The category decides which pages the dialog has. The tray icon gets a page of its own. A
    // Today window gets scale, position and filters, an alarm window starts with scale alone, and
    // an ordinary window has all of these plus visibility and general. The list pages are added
    // only if the window holds such a list.
    int pages = SKIN_PAGE_TRAY_ICON;
    if (category != Translate("TrayIcon"))
    {
        const bool ordinary = category != Translate("Alarm") && category != Translate("Tooltip") &&
                              category != Translate("Today");
        const bool today = category == Translate("Today");
        pages = SKIN_PAGE_SCALE;
        if (ordinary)
            pages |= SKIN_PAGE_VISIBILITY | SKIN_PAGE_GENERAL;
        if (ordinary || today)
            pages |= SKIN_PAGE_POSITION | SKIN_PAGE_FILTERS;
        if (record && record->m_HasTodoList)
            pages |= SKIN_PAGE_TODO_LIST;
        if (record && record->m_HasEventList)
            pages |= SKIN_PAGE_EVENT_LIST;
    }
    // The final false leaves the variables with this dialog. Changes come back through the custom
    // event, which is bound only when a new dialog was made.
    if (CDialogSkinSettings* dialog = ShowSkinSettings(this, title, record, globals, pages, false))
        dialog->Bind(wxEVT_CUSTOM_EVENT, &CDialogOptions::OnUpdateSkinSettings, this,
                     CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
}

// Copies a settings dialog's values into the record of its window. Nothing of the window is stored
// yet; ApplySkins does that on OK. The global variables have no record in the tree and are written
// at once.
void CDialogOptions::OnUpdateSkinSettings(wxCommandEvent& event)
{
    CDialogSkinSettings* dialog = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject());
    if (!dialog)
        return;
    bool found = false;
    if (m_ActiveTree)
        for (const wxTreeItemId& node : m_CategoryNodes)
        {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_ActiveTree->GetFirstChild(node, cookie); child.IsOk() && !found;
                 child = m_ActiveTree->GetNextChild(node, cookie))
            {
                CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(child));
                // The window is found again by skin and id and not by a kept item. If it was
                // removed or renumbered while the dialog was open, nothing matches and the values
                // are dropped with a logged error.
                if (!record || record->m_Skin != dialog->m_Skin || record->GetWindowId() != dialog->m_WindowID)
                    continue;
                CopyWindowValues(*dialog, *record, true);
                m_ActiveTree->SetItemImage(child, GetWindowIconId(record));
                found = true;
            }
            if (found)
                break;
        }
    if (!found)
        CLog::Error("Unable to set the skin window data. The window is missing.");
    WriteGlobalVariables(*dialog);
}

void CDialogOptions::OnSkinsCategories(wxCommandEvent&)
{
    const wxString title = _("Categories");
    // The title doubles as the window name, which limits the categories dialog to one at a time.
    if (wxWindow* open = wxWindow::FindWindowByName(title))
    {
        open->Show();
        open->Raise();
        open->SetFocus();
        return;
    }
    const wxString skin = GetSelectedSkinName();
    ICategoryServices* categories = GetCategoryServices();
    CCategoryManager* manager = categories ? categories->GetCategoryManager() : nullptr;
    // A skin with no category settings cannot be edited, so the user gets a message in place of an
    // empty dialog.
    if (!manager || manager->GetAllCategorySettings(skin).empty())
    {
        if (ICoreServices* services = GetCoreServices())
            services->ShowMessage(this, wxOK | wxICON_INFORMATION,
                                  _("Custom categories are not supported.") + "\n" +
                                      wxString::Format(_("The skin \"%s\" doesn't support custom category "
                                                         "appearances so it's not possible to edit them."),
                                                       skin));
        return;
    }
    m_CategorySkin = skin;
    // Loaded once per skin, so edits of an earlier categories dialog of
    // this options dialog survive.
    if (m_CategoryValues.find(skin) == m_CategoryValues.end())
        m_CategoryValues[skin] = manager->GetAllCategoryValues(skin);
    if (m_RemovedCategories.find(skin) == m_RemovedCategories.end())
        m_RemovedCategories[skin] = manager->GetRemovedCategories(skin);
    CDialogCategories* dialog = new CDialogCategories(this, title, skin);
    dialog->Show();
    // The dialog gets pointers to this dialog's own entries. ApplySkins later compares those same
    // entries with the manager's values to see what has changed.
    dialog->SetCategoryValues(&m_CategoryValues[skin], &m_RemovedCategories[skin]);
}

void CDialogOptions::OnSkinsAvailableContextMenu(wxTreeEvent& event)
{
    if (!m_AvailableTree)
        return;
    const wxTreeItemId item = event.GetItem();
    // The menu is for skins only; an item with any other parent than the root is a window and gets
    // none.
    if (!item.IsOk() || m_AvailableTree->GetItemParent(item) != m_AvailableTree->GetRootItem())
        return;
    // Both menu commands read the item from this member, so it must be set before the menu is
    // shown.
    m_ContextItem = item;
    CContextMenu* menu = new CContextMenu;
    CContextMenu::AppendMenuItem(menu, c_OpenFolderId, _("Open containing folder"), "folder.png", wxEmptyString,
                                 false, nullptr);
    CContextMenu::AppendMenuItem(menu, c_DeleteSkinId, _("Delete"), "delete.png", wxEmptyString, false, nullptr);
    // The popup returns the chosen id, so the menu can be deleted before the command runs. Any
    // other answer, such as a dismissed menu, does nothing.
    const int chosen = c_PopupHook(this, *menu);
    delete menu;
    wxCommandEvent command(wxEVT_MENU, chosen);
    if (chosen == c_OpenFolderId)
        OnOpenContainingFolder(command);
    else if (chosen == c_DeleteSkinId)
        OnDeleteSkin(command);
}

// Acts on the item of the last context menu and not on the current selection. Nothing is deleted
// without a yes, and the item leaves the tree only after the manager reports success.
void CDialogOptions::OnDeleteSkin(wxCommandEvent&)
{
    ICoreServices* services = GetCoreServices();
    CSkinManager* skins = SkinManager();
    if (!m_AvailableTree || !m_ContextItem.IsOk() || !services || !skins)
        return;
    const wxString name = m_AvailableTree->GetItemText(m_ContextItem);
    wxString message = wxString::Format(_("If you select yes the skin \"%s\"\nwill be permanently deleted."), name);
    // A skin whose windows are on the desktop now, or chosen here, is
    // named as such in the question.
    bool inUse = GetActiveSkinNames().Index(name, true) != wxNOT_FOUND;
    if (CConfig* config = GetCoreConfig())
        for (const SkinConfig* entry : config->m_ActiveSkins)
            inUse = inUse || (entry && entry->Skin == name);
    if (inUse)
        message += "\n\n" + _("The skin is in use by active windows.");
    if (services->ShowQuestion(this, _("Do you want to delete the skin?"), message) != wxID_YES)
        return;
    if (skins->DeleteSkin(name))
    {
        m_AvailableTree->Delete(m_ContextItem);
        // The id of a removed item must not be used again; cleared, it makes both menu handlers
        // return at once.
        m_ContextItem = wxTreeItemId();
    }
    else
        services->ShowError(this, _("Delete failed!"), _("Unable to delete the skin."));
}

void CDialogOptions::OnOpenContainingFolder(wxCommandEvent&)
{
    CSkinManager* skins = SkinManager();
    if (!m_AvailableTree || !m_ContextItem.IsOk() || !skins)
        return;
    const wxString path = skins->GetSkinPath(m_AvailableTree->GetItemText(m_ContextItem));
    // Cuts off the last part of the path, so the folder that holds the skin is shown:
    // "/data/Skins/Clock" opens "/data/Skins".
    if (!path.empty())
        COpener::ShowFolder(wxFileName(path).GetPath(wxPATH_GET_VOLUME));
}

void CDialogOptions::OnSkinLinkClicked(wxHtmlLinkEvent& event)
{
    // Only what may leave the program: web and mail links, and files that
    // cannot run by themselves.
    const wxString target = event.GetLinkInfo().GetHref();
    if (COpener::IsAllowedURL(target))
        COpener::OpenURL(target);
    else if (!COpener::GetOpenableFile(target).empty())
        COpener::OpenFile(target);
}

// Builds the page as one string. Plain texts from the skin go through EscapeHtml, so a name such
// as "A<B" shows as written and does not open a tag. Comment and history go through
// EscapeReaderHtml, which lets a few layout tags work. Any new text taken from a skin needs one of
// the two.
wxString CDialogOptions::CreateSkinDetails(const wxString& name, const SkinInfo& info)
{
    wxString page = "<html><body bgcolor=\"#FFFFFF\"><center><font size=+2><b>";
    page += EscapeHtml(name) + "<br></b></font>";
    if (!info.version.empty())
        page += _("Version") + " " + EscapeHtml(info.version) + "<br>";
    page += "</center>";
    page += "<table cellpadding=0 cellspacing=0 width=\"100%\"><tr><td width=\"80%\" valign=top>";
    if (!info.author.empty())
    {
        page += "<b>" + _("Author") + ": </b>";
        if (!info.email.empty())
            page += "<a href=\"mailto:" + EscapeHtml(info.email) + "\">" + EscapeHtml(info.author) + "</a><br>";
        else
            page += EscapeHtml(info.author) + "<br>";
    }
    if (!info.homepage.empty())
        page += "<b>" + _("Homepage") + ": </b><a href=\"" + EscapeHtml(info.homepage) + "\">" +
                EscapeHtml(info.homepage) + "</a><br>";
    if (!info.installedAddons.empty())
    {
        page += "<b>" + _("Addons") + ": </b><br><ul>";
        for (const wxString& addon : info.installedAddons)
            page += "<li>" + EscapeHtml(addon) + "</li>";
        page += "</ul><br>";
    }
    // Translated before escaping, because the lookup needs the comment exactly as the skin gives
    // it.
    page += "<br>" + EscapeReaderHtml(wxGetTranslation(info.comment));
    if (!info.history.empty())
        page += "<br><br><b>" + _("Version history") + ": </b><br><ul>" + EscapeReaderHtml(info.history) +
                "</ul><br>";
    if (!info.screenshot.empty())
        page += "</td><td valign=top><img src=\"" + EscapeHtml(info.screenshot) + "\">";
    else if (info.author.empty() && info.homepage.empty() && info.installedAddons.empty())
        page += "<tr><td width=\"100%\" valign=top><center><font color=\"red\">" +
                _("This is an old Vantorelle skin. Some of the features might not be supported.") +
                "<br></font></td></tr><tr></td>";
    page += "</td></tr></table></body></html>";
    return page;
}

// With nothing selected, or a skin without a description, the view keeps the page it showed
// before.
void CDialogOptions::UpdateSkinDetails()
{
    if (!m_AvailableTree || !m_SkinDetails)
        return;
    const wxTreeItemId selection = Selected(m_AvailableTree);
    if (!selection.IsOk())
        return;
    // The details belong to the skin, so for a selected window its parent item is used.
    const wxTreeItemId node = m_AvailableTree->GetItemParent(selection) == m_AvailableTree->GetRootItem()
                                  ? selection
                                  : m_AvailableTree->GetItemParent(selection);
    const wxString name = m_AvailableTree->GetItemText(node);
    const CSkinInfoMap::const_iterator info = m_SkinInfos.find(name);
    if (info == m_SkinInfos.end() || !info->second)
        return;
    m_SkinDetails->SetPage(CreateSkinDetails(name, *info->second));
}

// Carries the page into the configuration in three steps: the mode, the active windows with their
// settings, and the categories. In advanced mode the windows come from the active tree. In simple
// mode they come from the stored list if the skin is unchanged, or else from the selected skin's
// description.
void CDialogOptions::ApplySkins()
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return;
    // In simple mode the stored list is the one the page selected its skin
    // from: while the mode and that skin stay, the list stays as stored.
    const bool wasAdvanced = config->m_AdvancedSkin.m_Value;
    const wxString storedSkin = config->m_ActiveSkins.empty() || !config->m_ActiveSkins[0]
                                    ? wxString()
                                    : config->m_ActiveSkins[0]->Skin;
    // Overwrites the stored mode, so the old mode had to be read before this line.
    config->m_AdvancedSkin.m_Value = m_AdvancedMode;
    // The entries collected here belong to this method, which deletes them once the list has been
    // compared and, if needed, saved.
    CSkinConfigArray active;
    auto add = [&active](const wxString& skin, const wxString& window) {
        SkinConfig* entry = new SkinConfig;
        entry->Skin = skin;
        entry->Name = window;
        active.push_back(entry);
    };
    if (m_AdvancedMode)
    {
        if (m_ActiveTree)
            for (const wxTreeItemId& node : m_CategoryNodes)
            {
                wxTreeItemIdValue cookie;
                for (wxTreeItemId child = m_ActiveTree->GetFirstChild(node, cookie); child.IsOk();
                     child = m_ActiveTree->GetNextChild(node, cookie))
                {
                    CTreeData* record = dynamic_cast<CTreeData*>(m_ActiveTree->GetItemData(child));
                    if (!record)
                        continue;
                    const wxString window = record->GetWindowId();
                    add(record->m_Skin, window);
                    // Takes in what changed in the settings since the record was read. It must
                    // come before WriteSkinSettings, which would otherwise put the older values
                    // back.
                    TakeChangedSettings(record, false);
                    // A filter keeps its order unless a calendar in it went.
                    for (wxArrayString* filter : {&record->m_IncludedCalendars, &record->m_ExcludedCalendars})
                    {
                        const wxArrayString kept = RemoveDeletedCalendars(*filter);
                        if (kept.size() != filter->size())
                            *filter = kept;
                    }
                    WriteSkinSettings(record, record->m_Skin, window);
                }
            }
    }
    else if (Selected(m_AvailableTree).IsOk() && !wasAdvanced && !storedSkin.empty() &&
             m_AvailableTree->GetItemText(Selected(m_AvailableTree)) == storedSkin)
    {
        // Copied entry by entry, instance numbers included, so the comparison below finds the list
        // unchanged and nothing is saved.
        for (const SkinConfig* entry : config->m_ActiveSkins)
            if (entry)
                add(entry->Skin, entry->Name);
    }
    else if (Selected(m_AvailableTree).IsOk())
    {
        const wxString skin = m_AvailableTree->GetItemText(Selected(m_AvailableTree));
        const CSkinInfoMap::const_iterator found = m_SkinInfos.find(skin);
        if (found != m_SkinInfos.end() && found->second)
        {
            const SkinInfo& info = *found->second;
            // A newly chosen skin starts with the special windows it supports plus its default
            // windows. If it names no default windows, all its windows are activated.
            for (int i = 0; i < 4; ++i)
                if (info.support & c_SpecialSupport[i])
                    add(skin, c_Special[i]);
            for (const wxString& window : info.defaultWindows.empty() ? info.windows : info.defaultWindows)
                add(skin, window);
        }
    }
    // The store rewrites the whole group at the file's end: an unchanged
    // list is left where and as it is. The page lists the windows by kind,
    // so the same windows in another order are the same list.
    std::vector<wxString> before, after;
    // Skin and window are joined by a line break, so that different pairs do not run together into
    // the same text: "A" with "BC" and "AB" with "C" stay distinct.
    for (const SkinConfig* entry : config->m_ActiveSkins)
        if (entry)
            before.push_back(entry->Skin + "\n" + entry->Name);
    for (const SkinConfig* entry : active)
        after.push_back(entry->Skin + "\n" + entry->Name);
    // Sorting takes the order out of the comparison but keeps duplicates, so a list that holds a
    // window twice differs from one that holds it once.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    const bool same = before == after;
    if (!same)
        config->SaveActiveSkins(active);
    for (SkinConfig* entry : active)
        delete entry;

    ICategoryServices* categories = GetCategoryServices();
    if (CCategoryManager* manager = categories ? categories->GetCategoryManager() : nullptr)
    {
        // Only a skin whose categories changed is written: the store
        // rewrites a skin's whole group, in an order of its own. Writing
        // the values drops the removed set, so it is written after them.
        for (const auto& entry : m_CategoryValues)
        {
            const CStringSetMap::const_iterator removed = m_RemovedCategories.find(entry.first);
            // Both comparisons are made before anything is written, because writing the values
            // would change the removed set that the second one reads.
            const bool valuesChanged = !SameCategoryValues(entry.second, manager->GetAllCategoryValues(entry.first));
            const bool removedChanged = removed != m_RemovedCategories.end() &&
                                        !SameNames(removed->second, manager->GetRemovedCategories(entry.first));
            if (valuesChanged)
                manager->SetAllCategoryValues(entry.first, entry.second);
            if (removed != m_RemovedCategories.end() && (valuesChanged || removedChanged))
                manager->SetRemovedCategories(entry.first, removed->second);
        }
        // Covers removed sets of skins that have no entry in m_CategoryValues, since the loop
        // above goes only through that map.
        for (const auto& entry : m_RemovedCategories)
            if (m_CategoryValues.find(entry.first) == m_CategoryValues.end() &&
                !SameNames(entry.second, manager->GetRemovedCategories(entry.first)))
                manager->SetRemovedCategories(entry.first, entry.second);
    }
}
