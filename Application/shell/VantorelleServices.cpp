// The narrow service interfaces through which the libraries below reach the
// application: the store's, the skins', the categories', the items' and the
// windows'.
#include "Vantorelle.h"

#include "AlarmManager.h"
#include "CategoryManager.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "ShellDialogs.h"
#include "TrayIcon.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowLists.h"
#include "WindowTooltip.h"

#include <wx/html/helpctrl.h>
#include <wx/toplevel.h>

// ---- IStoreServices ----

void CVantorelle::NotifyLists(const wxString& calendarName)
{
    // Before the store frees the calendar's records.
    ClearListEvents(m_SkinData, calendarName);
}

// Goes to the alarm window of the current skin set; without one the call is dropped and nothing is
// kept for later. RefreshSettings puts the new set into m_SkinData before it has the calendars
// read, so calls from then on reach the new window.
void CVantorelle::ExtractAlarmsFromComponents()
{
    if (m_SkinData && m_SkinData->m_Alarm)
        m_SkinData->m_Alarm->ExtractAlarmsFromComponents();
}

void CVantorelle::ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed)
{
    if (m_SkinData && m_SkinData->m_Alarm)
        m_SkinData->m_Alarm->ExtractAlarmsFrom(alarmed);
}

// Touches the alarm window alone: m_AlarmManager, which is asked for the dismiss and snooze times,
// is not called here.
void CVantorelle::RemoveAlarm(const wxString& uid)
{
    if (m_SkinData && m_SkinData->m_Alarm)
        m_SkinData->m_Alarm->RemoveAlarm(uid);
}

void CVantorelle::NotifyManager()
{
    // The window is looked up by name on each call, so no pointer can outlive a closed window. A
    // match that is not top-level gets no event.
    wxWindow* manager = wxWindow::FindWindowByName("NewManager");
    if (manager && manager->IsTopLevel())
        PostCustomEvent(manager, 2009, wxString());
}

wxDateTime CVantorelle::GetAlarmDismissTime(const CalendarComponent* component)
{
    // The cast is needed because the manager takes a non-const pointer. An invalid date comes back
    // when there is no manager, so callers must test it before calculating with it.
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
    // Called on the class and not through m_CategoryManager, so it needs no null check.
    return CCategoryManager::GetAllCategories();
}

// ---- ISkinServices ----

CTrayIcon* CVantorelle::GetTrayIcon(int index)
{
    // Index 0 is the tray icon and 1 the dock icon; any other, such as -1 or 2, gives null.
    return index == 0 ? m_TrayIcon : index == 1 ? m_DockIcon : nullptr;
}

void CVantorelle::BindTrayIcon(CTrayIcon& icon, CSkin* skin, const wxString& elementId)
{
    icon.Initialize(skin);
    icon.SetElementName(elementId);
}

// Skin sets are only deleted where no window code is running (see
// RetireSkinData), so the special windows go at once as well.
void CVantorelle::DestroyWindow(CWindowTooltip* window)
{
    delete window;
}

void CVantorelle::DestroyWindow(CWindowAlarm* window)
{
    // The pointer is dead once this returns. For a set that went through RetireSkinData, the
    // window's checking was stopped and the window hidden beforehand.
    delete window;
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
    // False means that no skin set is loaded, which differs from true with no names added.
    if (!m_SkinData)
        return false;
    // Names are appended without clearing the array: two names already there and three skins make
    // five. Entries whose skin pointer is null are listed too, though GetAppearanceCategories
    // returns nothing for them.
    for (CSkinMap::const_iterator it = m_SkinData->m_Skins.begin(); it != m_SkinData->m_Skins.end(); ++it)
        skinNames.push_back(it->first);
    return true;
}

wxArrayString CVantorelle::GetAppearanceCategories(const wxString& skinName) const
{
    if (!m_SkinData)
        return wxArrayString();
    // The lookup must not add an entry for an unknown name. Unknown names and null skins both end
    // in an empty array.
    CSkinMap::const_iterator found = m_SkinData->m_Skins.find(skinName);
    if (found == m_SkinData->m_Skins.end() || !found->second)
        return wxArrayString();
    return found->second->GetCategoryAppearances().GetAllCategoryNames();
}

// ---- IShellApplication ----

void CVantorelle::ShowHelp(const wxString& section)
{
    GetHelpController()->DisplaySection(section);
}

// ---- IItemServices ----

bool CVantorelle::HasTooltipWindow() const
{
    // The tooltip methods below rest on this test, since both the skin set and its tooltip window
    // may be absent.
    return m_SkinData && m_SkinData->m_Tooltip;
}

TooltipClient* CVantorelle::GetCurrentTooltip() const
{
    return HasTooltipWindow() ? m_SkinData->m_Tooltip->GetCurrentTooltip() : nullptr;
}

void CVantorelle::DisableTooltip()
{
    // Nothing is remembered here without a tooltip window, so the call has no effect on one loaded
    // later.
    if (HasTooltipWindow())
        m_SkinData->m_Tooltip->DisableTooltip();
}

void CVantorelle::EnableTooltip(bool reset)
{
    if (HasTooltipWindow())
        m_SkinData->m_Tooltip->EnableTooltip(reset);
}

TooltipClient* CVantorelle::CreateTooltip(CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                          const wxDateTime& date)
{
    // Callers must be ready for null, which is the result whenever the skin set has no tooltip
    // window.
    return HasTooltipWindow() ? m_SkinData->m_Tooltip->CreateTooltip(components, window, rect, date) : nullptr;
}

TooltipClient* CVantorelle::CreateOccurrenceTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window,
                                                    const wxRect& rect, const wxDateTime& date)
{
    // Ends in the same-named CreateTooltip of the window; the type of the first argument picks the
    // overload.
    return HasTooltipWindow() ? m_SkinData->m_Tooltip->CreateTooltip(occurrences, window, rect, date) : nullptr;
}

// ---- IListServices ----

bool CVantorelle::HasAlarmWindow() const
{
    return m_SkinData && m_SkinData->m_Alarm;
}

wxArrayString CVantorelle::GetAlarmGUIDs() const
{
    // An empty array can mean no alarm window or no alarms; HasAlarmWindow tells the two apart.
    return HasAlarmWindow() ? m_SkinData->m_Alarm->GetAlarmGUIDs() : wxArrayString();
}

wxArrayString CVantorelle::GetVisibleAlarmGUIDs() const
{
    return HasAlarmWindow() ? m_SkinData->m_Alarm->GetVisibleAlarmGUIDs() : wxArrayString();
}

wxDateTime CVantorelle::GetAlarmSnoozeTime(const wxString& uid)
{
    return m_AlarmManager ? m_AlarmManager->GetAlarmSnoozeTime(uid) : wxInvalidDateTime;
}

void CVantorelle::TakeBackCompletion(CalendarComponent* task, icalcomponent* changed)
{
    if (m_AlarmManager)
        m_AlarmManager->TakeBackCompletion(task, changed);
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
    if (!m_ControlWindow)
        return;
    wxTopLevelWindow* window = m_ControlWindow->OpenEventDialog(uid, date, dateOnly, windowReference);
    // A range dragged out in the schedule: the new event ends where the drag
    // ended.
    IComponentEditor* editor = dynamic_cast<IComponentEditor*>(window);
    // The end is set afterwards because the control window's OpenEventDialog takes none. A null
    // window or one that is no editor makes the cast give null. Only an empty uid, a new event,
    // takes the end: a drag from 10:00 to 11:30 sets 11:30, while an existing event keeps its own
    // end.
    if (editor && end && end->IsValid() && uid.empty())
        editor->SetEnd(*end);
}

void CVantorelle::OpenTodoDialog(const wxString& uid, eTodoListSorting presetKey, const wxVariant* presetValue,
                                 const wxString& windowReference, const wxString& parentUid)
{
    if (m_ControlWindow)
        m_ControlWindow->OpenTodoDialog(uid, presetKey, presetValue, windowReference, parentUid);
}

// ---- IWindowServices ----

wxMenu* CVantorelle::CreateWindowMenu(CWindowContainer* window, const wxPoint& point)
{
    return m_ControlWindow ? m_ControlWindow->CreateMenu(window, point, false) : nullptr;
}

wxMenu* CVantorelle::CreateProgramMenu()
{
    // The program menu belongs to no window, hence the null window and the zero point; the last
    // argument is true here and false for a window's menu.
    return m_ControlWindow ? m_ControlWindow->CreateMenu(nullptr, wxPoint(0, 0), true) : nullptr;
}

void CVantorelle::DeleteWindowMenu(wxMenu* menu)
{
    // A menu goes back to the control window that made it. If that is gone by now, the menu is
    // deleted directly so that it does not leak.
    if (m_ControlWindow)
        m_ControlWindow->DeleteMenu(menu);
    else
        delete menu;
}

wxString CVantorelle::GetWindowTitle() const
{
    return GetApplicationTitle();
}
