#pragma once

#include "Registered.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

class IWindowKey;
struct CalendarComponent;
struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;

// What the lists need of the loaded skin set's alarm window and of the
// alarm state that IItemServices and IStoreServices do not give. The
// application implements it and registers itself at start-up; tests
// register a fake. Without one, lists see no alarm window and no snoozes.
// Main thread only.
class IListServices
{
public:
    virtual ~IListServices() = default;

    // False while no skin set is loaded or the set has no alarm window.
    virtual bool HasAlarmWindow() const = 0;
    // The UIDs of the alarm window's entries, in its order.
    virtual wxArrayString GetAlarmGUIDs() const = 0;
    // The UIDs of the entries the alarm window shows now.
    virtual wxArrayString GetVisibleAlarmGUIDs() const = 0;
    // The stored snooze-until time of the UID; invalid when none.
    virtual wxDateTime GetAlarmSnoozeTime(const wxString& uid) = 0;
    // True when the window is the alarm window and it shows no "Due in"
    // texts now (its AlarmShowDueToEvent is off or it lists more than 10
    // items).
    virtual bool HidesAlarmDueText(const IWindowKey* window) const { return false; }
    // A stored task whose changed copy takes it back from completed: the
    // dismissal its completion set leaves the copy, so that its alarms still
    // ahead ring (CAlarmManager::TakeBackCompletion).
    virtual void TakeBackCompletion(CalendarComponent* task, icalcomponent* changed)
    {
        (void)task;
        (void)changed;
    }
};

inline IListServices* GetListServices()
{
    return CRegistered<IListServices>::Get();
}

inline void SetListServices(IListServices* services)
{
    CRegistered<IListServices>::Set(services);
}
