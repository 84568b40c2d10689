#pragma once

#include "Util.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

struct CalendarComponent;
struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct _icaltimezone;
typedef struct _icaltimezone icaltimezone;
class wxFileConfig;

// One pending alarm of an item.
struct AlarmComponent
{
    wxDateTime m_Time; // when it is due: the alarm time, or its snooze time when later
    wxString m_GUID;   // the item's UID
    wxString m_Sound;  // sound file or command; empty: the default sound
    bool m_NoSound = false;
};
typedef std::vector<AlarmComponent*> CAlarmArray;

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

    // Appends an entry for every pending alarm of the items (those with
    // none are passed over), due at the alarm time or at the item's snooze
    // time in `state` when that is later, and orders the appended entries
    // by time; equal times by UID, an item's own alarms in their order.
    static void CollectAlarms(const std::vector<CalendarComponent*>& items, CAlarmManager* state,
                              CAlarmArray& alarms);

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
