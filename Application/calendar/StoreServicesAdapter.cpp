/*
 * Connects the store to the alarm manager, the category manager and the manager window. List and
 * alarm-window notifications do nothing here; without an alarm manager, dismiss times are invalid
 * and snooze times are dropped.
 */
#include "StoreServicesAdapter.h"

#include "CategoryManager.h"

#include "AlarmManager.h"
#include "CustomEvent.h"

#include <wx/toplevel.h>
#include <wx/window.h>

void CStoreServicesAdapter::NotifyLists(const wxString&) {}

void CStoreServicesAdapter::ExtractAlarmsFromComponents() {}

void CStoreServicesAdapter::RemoveAlarm(const wxString&) {}

void CStoreServicesAdapter::NotifyManager()
{
    wxWindow* manager = wxWindow::FindWindowByName("NewManager");
    // The search by name also looks at child windows, so one that merely bears this name gets no
    // event.
    if (manager && manager->IsTopLevel())
        PostCustomEvent(manager, 2009, wxString());
}

wxDateTime CStoreServicesAdapter::GetAlarmDismissTime(const CalendarComponent* component)
{
    return m_Alarms ? m_Alarms->GetAlarmDismissTime(const_cast<CalendarComponent*>(component))
                    : wxInvalidDateTime;
}

void CStoreServicesAdapter::SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid)
{
    if (m_Alarms)
        m_Alarms->SetAlarmSnoozeTime(time, uid);
}

CStringMap CStoreServicesAdapter::GetAllCategories()
{
    return CCategoryManager::GetAllCategories();
}
