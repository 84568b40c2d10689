#pragma once

#include "Util.h"

#include <wx/datetime.h>
#include <wx/string.h>

struct CalendarComponent;
struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct _icaltimezone;
typedef struct _icaltimezone icaltimezone;
class wxFileConfig;

// Per item: until when its alarms are acknowledged (dismiss time) and until
// when they are put off (snooze time), kept in "alarms.ini" in the settings
// folder. The dismiss time also travels in the item itself. Main thread only.
class CAlarmManager
{
public:
    CAlarmManager();
    virtual ~CAlarmManager();
    CAlarmManager(const CAlarmManager&) = delete;
    CAlarmManager& operator=(const CAlarmManager&) = delete;

    // Empties both maps and closes the file without writing it.
    void Clear();
    // Drops everything in memory and reads the file again.
    void ReloadAlarms();

    // The later of the time written in the item and the one stored for its
    // UID; invalid when neither exists.
    wxDateTime GetAlarmDismissTime(CalendarComponent* component);
    // Writes (valid time) or removes (invalid time) the item's own dismiss
    // properties, stamps LAST-MODIFIED and stores the time for its UID. The
    // caller hands the changed item back to the store.
    void SetAlarmDismissTime(const wxDateTime& time, icalcomponent* component, icaltimezone* zone);

    wxDateTime GetAlarmSnoozeTime(const wxString& uid);
    void SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid);

    wxDateTime GetAlarmTime(const wxString& uid, CDateTimeMap& map);
    // Stores the time in memory and in the file's group (an invalid time
    // removes the key) and writes the file at once.
    void SetAlarmTime(const wxDateTime& time, const wxString& uid, CDateTimeMap& map, const wxString& group);

private:
    void ReadGroup(const wxString& group, CDateTimeMap& map);

    CDateTimeMap m_DismissTimes;
    CDateTimeMap m_SnoozeTimes;
    wxFileConfig* m_File = nullptr;
    wxString m_Path;
};
