#pragma once

// The alarm rows' rules that need no window: how a VALARM's trigger reads
// as an amount and a unit and back, what a row writes, and how many rows
// the chosen calendars allow.

#include <wx/string.h>

#include <libical/ical.h>

#include <vector>

namespace AlarmRules
{
enum eUnit
{
    UNIT_MINUTES = 0,
    UNIT_HOURS = 1,
    UNIT_DAYS = 2,
};

// Seconds in a unit (minutes for an unknown one).
int UnitSeconds(int unit);

// A trigger offset in seconds (negative: before the start) as the row shows
// it: the largest unit that divides it, so -5400 is 90 minutes, -7200 two
// hours, -172800 two days; a positive offset gives a negative amount.
struct Amount
{
    int m_Amount = 0;
    int m_Unit = UNIT_MINUTES;
};
Amount FromTrigger(int seconds);
// The trigger offset of a row; with limit (online calendars that take
// at most four weeks) no earlier than 28 days before the start.
int ToTrigger(int amount, int unit, bool limitTo28Days);

// The alarm type as stored, and back ("sms", "email", anything else alert).
wxString TypeName(int type);
int TypeFromName(const wxString& name);

// One row as a VALARM read from an item: amount, unit, type, sound file
// and whether it is silent. A trigger that is absolute or missing reads as
// 0 minutes; the sound file comes only from an AUDIO alarm's URI.
struct Row
{
    Amount m_Amount;
    int m_Type = 0;
    wxString m_Sound;
    bool m_Silent = false;
};
Row ReadAlarm(icalcomponent* alarm);
// What an alarm says when a row cannot show it as it is, for a row the
// user reads but does not change: an absolute trigger ("At" its date and
// time in local time), a trigger counted from the other end than the row's
// (an event's end; a task's start, which a task's trigger without RELATED
// names when the task has a DTSTART), one in seconds, or an amount beyond
// the row's range in its unit (-PT1000H). Empty when a row shows the alarm
// as it is (or it has no trigger at all).
wxString FixedText(icalcomponent* alarm, bool task, bool taskHasStart = false);

// A new VALARM (the caller owns it) for a row: ACTION AUDIO, the relative
// trigger (for a task from its due time), the sound file as ATTACH, the
// silent mark and the type.
icalcomponent* NewAlarm(int amount, int unit, int type, const wxString& sound, bool silent, bool limitTo28Days,
                        bool task);

// The number of rows the chosen calendars allow, from the capability flags
// of the chosen calendars that have a handler, in their order: one; five
// when the first takes several alarms; none when any takes no alarms.
int MaxAlarmCount(const std::vector<int>& calendarFlags);
} // namespace AlarmRules
