// The narrow service interfaces through which the libraries below reach the
// application: the store's, the skins', the categories', the items' and the
// windows'.
#include "Vantorelle.h"

#include "AlarmManager.h"
#include "CategoryManager.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "ShellDialogs.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowLists.h"

#include <wx/toplevel.h>

// ---- IStoreServices ----

void CVantorelle::NotifyLists(const wxString& calendarName)
{
    // Before the store frees the calendar's records.
    ClearListEvents(m_SkinData, calendarName);
}

void CVantorelle::ExtractAlarmsFromComponents()
{
    // The alarm window is not part of this build; the loaded skin set has
    // none to rebuild.
}

void CVantorelle::RemoveAlarm(const wxString&)
{
    // See ExtractAlarmsFromComponents.
}

void CVantorelle::NotifyManager()
{
    wxWindow* manager = wxWindow::FindWindowByName("NewManager");
    if (manager && manager->IsTopLevel())
        PostCustomEvent(manager, 2009, wxString());
}

wxDateTime CVantorelle::GetAlarmDismissTime(const CalendarComponent* component)
{
    return m_AlarmManager ? m_AlarmManager->GetAlarmDismissTime(const_cast<CalendarComponent*>(component))
                          : wxInvalidDateTime;
}

void CVantorelle::SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid)
{
    if (m_AlarmManager)
        m_AlarmManager->SetAlarmSnoozeTime(time, uid);
}

CStringMap CVantorelle::GetAllCategories()
{
    return CCategoryManager::GetAllCategories();
}

// ---- ISkinServices ----

CTrayIcon* CVantorelle::GetTrayIcon(int index)
{
    return index == 0 ? m_TrayIcon : index == 1 ? m_DockIcon : nullptr;
}

void CVantorelle::BindTrayIcon(CTrayIcon&, CSkin*, const wxString&)
{
    // The menu-bar and Dock icons are not part of this build.
}

void CVantorelle::DestroyWindow(CWindowTooltip*)
{
    // No tooltip windows are made in this build.
}

void CVantorelle::DestroyWindow(CWindowAlarm*)
{
    // No alarm windows are made in this build.
}

void CVantorelle::DestroyWindow(CWindowContainer* window)
{
    // Skin sets are only deleted where no window code is running (see
    // RetireSkinData), so the window can go at once.
    delete window;
}

// ---- ICategoryServices ----

bool CVantorelle::GetLoadedSkins(wxArrayString& skinNames) const
{
    if (!m_SkinData)
        return false;
    for (CSkinMap::const_iterator it = m_SkinData->m_Skins.begin(); it != m_SkinData->m_Skins.end(); ++it)
        skinNames.push_back(it->first);
    return true;
}

wxArrayString CVantorelle::GetAppearanceCategories(const wxString& skinName) const
{
    if (!m_SkinData)
        return wxArrayString();
    CSkinMap::const_iterator found = m_SkinData->m_Skins.find(skinName);
    if (found == m_SkinData->m_Skins.end() || !found->second)
        return wxArrayString();
    return found->second->GetCategoryAppearances().GetAllCategoryNames();
}

// ---- IShellApplication ----

void CVantorelle::ShowHelp(const wxString&)
{
    CUnavailableDialogs::Tell(_("The help"));
}

// ---- IItemServices ----

bool CVantorelle::HasTooltipWindow() const
{
    // The tooltip window is not part of this build.
    return false;
}

TooltipClient* CVantorelle::GetCurrentTooltip() const
{
    return nullptr;
}

void CVantorelle::DisableTooltip() {}

void CVantorelle::EnableTooltip(bool) {}

TooltipClient* CVantorelle::CreateTooltip(CComponentArray&, IItemWindow*, const wxRect&, const wxDateTime&)
{
    return nullptr;
}

ItemMenuContext* CVantorelle::GetMenuContext()
{
    return m_ControlWindow ? static_cast<ItemMenuContext*>(m_ControlWindow) : nullptr;
}

void CVantorelle::SetMenuDate(const wxDateTime& date)
{
    if (m_ControlWindow)
        m_ControlWindow->SetMenuDate(date);
}

void CVantorelle::OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly,
                                  const wxString& windowReference, const wxDateTime* end)
{
    if (m_ControlWindow)
        m_ControlWindow->OpenEventDialog(uid, date, dateOnly, windowReference);
}

void CVantorelle::OpenTodoDialog(const wxString& uid, eTodoListSorting presetKey, const wxVariant* presetValue,
                                 const wxString& windowReference, const wxString& parentUid)
{
    if (m_ControlWindow)
        m_ControlWindow->OpenTodoDialog(uid, presetKey, presetValue, windowReference, parentUid);
}

// ---- IWindowServices ----

wxString CVantorelle::GetWindowTitle() const
{
    return GetApplicationTitle();
}
