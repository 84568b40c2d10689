#pragma once

#include "Util.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <unordered_map>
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

    // Completing a task dismisses its alarms up to its (next) due time: the
    // time the first of them is dismissed by, for the task's changed copy
    // (its due time worked out in `zone`); now when it has no due time.
    static wxDateTime CompletionDismissTime(const CalendarComponent* task, icalcomponent* changed,
                                            icaltimezone* zone);
    // Sets that dismissal on the changed copy of a stored task as
    // SetAlarmDismissTime does, and remembers the one the task had before,
    // which taking the completion back restores.
    void SetCompletionDismissTime(const wxDateTime& time, CalendarComponent* task, icalcomponent* changed,
                                  icaltimezone* zone);
    // A one-off task that was completed or cancelled and whose changed copy
    // is open again: the dismissal its completion set goes, so that an
    // alarm still ahead rings; the dismissal it had before completion comes
    // back where it is known. A dismissal made after the completion stays.
    // True when the copy's dismissal changed.
    bool TakeBackCompletion(CalendarComponent* task, icalcomponent* changed);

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

    // Per UID, the dismissal a completion set and the one the task had
    // before it. In memory only: after a restart a completion's dismissal is
    // still known by its time, and taking it back removes it.
    struct Completion
    {
        wxDateTime m_Set;
        wxDateTime m_Before;
    };
    std::unordered_map<wxString, Completion, wxStringHash, wxStringEqual> m_Completions;

    CDateTimeMap m_DismissTimes;
    CDateTimeMap m_SnoozeTimes;
    wxFileConfig* m_File = nullptr;
    wxString m_Path;
};
