#pragma once

#include "Registered.h"
#include "Util.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

class CPluginManager;
struct CalendarComponent;

// What the component store needs of the layers above it: the plug-in
// registry, the loaded skin set's windows, the manager window and the
// alarm and category state. The application implements it and registers it
// at start-up; tests register a fake. Without one the store works on its
// own: no plug-ins, no windows, no stored alarm state.
class IStoreServices
{
public:
    virtual ~IStoreServices() = default;

    virtual CPluginManager* GetPluginManager() const = 0;

    // When a skin set is loaded: every list item of every skin window (also
    // inside groups) drops its rows of the calendar (all rows for an empty
    // name). Called before the store deletes a calendar's items.
    virtual void NotifyLists(const wxString& calendarName) = 0;
    // When the loaded skin set has an alarm window: it rebuilds its list from
    // all stored items.
    virtual void ExtractAlarmsFromComponents() = 0;
    // The same, when the caller has gathered the stored items with a pending
    // alarm already (CCalendarManager::GetAlarmed): the list is built from
    // those alone.
    virtual void ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed)
    {
        (void)alarmed;
        ExtractAlarmsFromComponents();
    }
    // When the loaded skin set has an alarm window: it drops the UID's entry.
    virtual void RemoveAlarm(const wxString& uid) = 0;
    // Posts command event 2009 to the top-level window named "NewManager"
    // when it exists, so that it rebuilds its list.
    virtual void NotifyManager() = 0;

    // The later of the item's own dismiss time and the one stored for its
    // UID; invalid when neither exists.
    virtual wxDateTime GetAlarmDismissTime(const CalendarComponent* component) = 0;
    // Stores (invalid: drops) the snooze time of a UID.
    virtual void SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid) = 0;

    // Every category: translated display name to stored name.
    virtual CStringMap GetAllCategories() = 0;
};

inline IStoreServices* GetStoreServices()
{
    return CRegistered<IStoreServices>::Get();
}

inline void SetStoreServices(IStoreServices* services)
{
    CRegistered<IStoreServices>::Set(services);
}
