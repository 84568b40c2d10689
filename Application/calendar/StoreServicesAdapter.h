#pragma once

#include "StoreServices.h"

class CAlarmManager;

// The component store's services over the program's real ones: the plug-in
// registry, the alarm state store and the manager window. Skin windows and
// the category store are not part of this build yet: with no skin set
// loaded there are no lists to tell and no alarm window to rebuild, and no
// category is known.
class CStoreServicesAdapter : public IStoreServices
{
public:
    CStoreServicesAdapter(CPluginManager* plugins, CAlarmManager* alarms)
        : m_Plugins(plugins), m_Alarms(alarms)
    {
    }

    CPluginManager* GetPluginManager() const override { return m_Plugins; }
    void NotifyLists(const wxString& calendarName) override;
    void ExtractAlarmsFromComponents() override;
    void RemoveAlarm(const wxString& uid) override;
    void NotifyManager() override;
    wxDateTime GetAlarmDismissTime(const CalendarComponent* component) override;
    void SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid) override;
    CStringMap GetAllCategories() override;

private:
    CPluginManager* m_Plugins; // not owned
    CAlarmManager* m_Alarms;   // not owned
};
