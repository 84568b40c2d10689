#pragma once

// The component store's services for tests: every notification the store
// sends (lists to clear, alarm lists to rebuild or trim, the manager
// window to tell) is recorded, so that a test can check that the store sent
// it. Programs that use it link the calendar library.

#include "AlarmManager.h"
#include "CalendarComponent.h"
#include "CategoryManager.h"
#include "PluginManager.h"
#include "StoreServices.h"
#include "Util.h"

#include <libical/ical.h>

#include <vector>

class FakeStoreServices : public IStoreServices
{
public:
    // plugins: the registry the store makes its calendars from; the fake's
    // own, scanned, when none is given. alarms: the program's alarm state,
    // which then keeps dismiss and snooze times; without it dismiss times
    // come from m_Dismissed. The fake is the store's services for its life.
    explicit FakeStoreServices(CPluginManager* plugins = nullptr, CAlarmManager* alarms = nullptr)
        : m_Registry(plugins ? plugins : &m_Plugins), m_Alarms(alarms)
    {
        if (!plugins)
            m_Plugins.RescanPlugins();
        SetStoreServices(this);
    }
    ~FakeStoreServices() override
    {
        if (GetStoreServices() == this)
            SetStoreServices(nullptr);
    }
    FakeStoreServices(const FakeStoreServices&) = delete;
    FakeStoreServices& operator=(const FakeStoreServices&) = delete;

    CPluginManager* GetPluginManager() const override { return m_Registry; }
    void NotifyLists(const wxString& name) override { m_Notified.push_back(name); }
    void ExtractAlarmsFromComponents() override { m_AlarmRebuilds++; }
    void ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed) override
    {
        m_AlarmRebuilds++;
        m_AlarmLists++;
        m_Alarmed = alarmed;
    }
    void RemoveAlarm(const wxString& uid) override { m_RemovedAlarms.Add(uid); }
    void NotifyManager() override { m_ManagerPosts++; }
    wxDateTime GetAlarmDismissTime(const CalendarComponent* component) override
    {
        if (m_Alarms)
            return m_Alarms->GetAlarmDismissTime(const_cast<CalendarComponent*>(component));
        const wxString uid =
            component ? wxString::FromUTF8(icalcomponent_get_uid(component->m_Component)) : wxString();
        CDateTimeMap::iterator found = m_Dismissed.find(uid);
        return found != m_Dismissed.end() ? found->second : wxInvalidDateTime;
    }
    // The store only ever clears a snooze time (of an item it deleted).
    void SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid) override
    {
        m_SnoozeCleared.Add(uid);
        if (m_Alarms)
            m_Alarms->SetAlarmSnoozeTime(time, uid);
    }
    // The categories the settings and the loaded skins know, as the program
    // answers.
    CStringMap GetAllCategories() override { return CCategoryManager::GetAllCategories(); }

    CPluginManager m_Plugins;
    std::vector<wxString> m_Notified;
    int m_AlarmRebuilds = 0;
    // Rebuilds from a gathered list, and the last list.
    int m_AlarmLists = 0;
    std::vector<CalendarComponent*> m_Alarmed;
    int m_ManagerPosts = 0;
    wxArrayString m_RemovedAlarms;
    wxArrayString m_SnoozeCleared;
    CDateTimeMap m_Dismissed;

private:
    CPluginManager* m_Registry;
    CAlarmManager* m_Alarms;
};
