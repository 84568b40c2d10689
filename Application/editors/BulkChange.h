#pragma once

// Changing chosen fields of many events or tasks at once, without a window:
// what the bulk field-change dialog asks for (a request), how one item's
// copy is made and changed, and how the copies reach the store. An item
// whose type changes (event into task or back) gets a new UID; its old copy
// is removed only after every calendar reported that it wrote the new one,
// so that no item is lost when a write fails.

#include "CalendarComponent.h"
#include "EditorRules.h"
#include "ItemReference.h"
#include "ShellDialogs.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <cstdint>
#include <vector>

class CCalendarManager;

namespace BulkChange
{
// The rows of the dialog, in the order the dialog shows them.
enum eRow
{
    ROW_TYPE,
    ROW_SUMMARY,
    ROW_LOCATION,
    ROW_URL,
    ROW_SENSITIVITY,
    ROW_TIME_TYPE,
    ROW_START,
    ROW_END,
    ROW_SHOW_IN_CALENDAR,
    ROW_PRIORITY,
    ROW_STATUS,
    ROW_BUSY,
    ROW_DESCRIPTION,
    ROW_ALARMS,
    ROW_CATEGORIES,
    ROW_RECURRENCE,
    ROW_COUNT
};

// The calendar capability bit that takes each row away (0: none), for the
// type the items are changed into.
int RowRestriction(int row);

enum eTimeMode
{
    TIME_ABSOLUTE,
    TIME_RELATIVE,
    TIME_REMOVE
};

// Units of a relative time.
enum eUnit
{
    UNIT_MINUTES,
    UNIT_HOURS,
    UNIT_DAYS,
    UNIT_MONTHS,
    UNIT_YEARS
};

struct TimeChange
{
    eTimeMode m_Mode = TIME_ABSOLUTE;
    // Absolute: the local date and time; a date only when m_DateOnly.
    wxDateTime m_Absolute;
    bool m_DateOnly = false;
    // Relative: the amount (may be negative) of the unit.
    int m_Amount = 0;
    int m_Unit = UNIT_MINUTES;
};

// What the user asked for: the rows to apply and their values.
struct Request
{
    bool m_Rows[ROW_COUNT] = {};
    // The type the items become (only with ROW_TYPE) or are.
    bool m_ToTask = false;
    wxString m_Summary;
    wxString m_Location;
    wxString m_Url;
    int m_Sensitivity = 0; // 0 none, 1 private, 2 public
    bool m_AllDay = false;
    TimeChange m_Start;
    TimeChange m_End;
    bool m_ShowInCalendar = false;
    int m_Priority = 0; // the task editor's priority entries
    int m_Status = 0;   // the task editor's status entries
    int m_Percent = 0;
    bool m_Busy = true;
    wxString m_Description;
    // The alarms every item gets instead of its own, as many as each item's
    // calendars take, in this order.
    struct Alarm
    {
        int m_Amount = 0; // before the start (negative: after it)
        int m_Unit = 0;   // AlarmRules::eUnit
        int m_Type = 0;   // eAlarmType
        wxString m_Sound;
        bool m_Silent = false;
    };
    std::vector<Alarm> m_Alarms;
    // The calendar takes alarms no earlier than 28 days before the start.
    bool m_AlarmsWithin28Days = false;
    // Category names as they are stored.
    wxArrayString m_Categories;
    bool m_Repeat = false;
    int m_Frequency = -1; // 0 daily, 1 weekly, 2 monthly, 3 yearly
    int m_Interval = 1;
    int m_RepeatEnd = 0; // 0 forever, 1 a number of times, 2 until a day
    int m_Count = 1;
    wxDateTime m_Until;
};

// The time moved by the amount of the unit. Months and years keep the day
// of the month, the time of day and the zone; a day the target month does
// not have becomes its last day (31 March + 1 month is 30 April).
icaltimetype GetRelativeTime(icaltimetype time, int amount, int unit);

// The working copy of one item in `copy` (owned by the caller): a new item
// of the other type when the type row asks for one (then true), else a
// clone.
bool CreateNewComponent(icalcomponent* source, const Request& request, icalcomponent** copy);

// Writes the requested rows into the copy; times are written in `zone` (the
// item's calendar zone; null: UTC). The alarm row writes the first
// maxAlarms alarms of the request.
void ApplyFields(icalcomponent* copy, const Request& request, icaltimezone* zone, size_t maxAlarms = SIZE_MAX);

// How many alarms an item may have in all of the calendars (the flags of
// each for the item's type): none when one takes none, one when one takes
// a single alarm, else five.
size_t AlarmLimit(const std::vector<int>& calendarFlags);

// An item whose type changed: its new copy waits for its calendars.
struct Replacement
{
    wxString m_NewUid;
    wxString m_OldUid;
    wxString m_Text;              // summary or UID, for the user
    wxArrayString m_OldCalendars; // the old copy's writable calendars
    EditorRules::CWriteWait m_Wait;
};

struct Result
{
    // Items handed to the store.
    int m_Changed = 0;
    // Items left as they were because none of their calendars can take the
    // change (read-only, disabled, or not storing the type).
    wxArrayString m_Unchanged;
    // Items left out because another program changed or removed them after
    // they were chosen (see CItemReference).
    size_t m_Gone = 0;
};

// Applies the request to every item: the copies go to the store for the
// item's writable calendars (merged when the caller flushes the store);
// type changes are left to the replacement list.
Result Apply(CCalendarManager* store, const std::vector<CalendarComponent*>& items, const Request& request);
// The same for items chosen before the event loop ran: each is looked up
// again, and those gone are counted, not touched.
Result Apply(CCalendarManager* store, const std::vector<CItemReference>& items, const Request& request);

// The items replaced by bulk changes whose new copies are still being
// written. When every calendar of a new copy reported success, the old item
// is removed from its calendars; when one failed, the old item stays, the
// new copy leaves the store, and once no replacement is left the user is
// told which items were not changed.
class CReplacements : public IWriteReportListener
{
public:
    static CReplacements& Get();

    void Add(Replacement replacement);
    size_t GetPendingCount() const { return m_Pending.size(); }
    void OnWriteReport(bool success, const wxString& calendar, const wxArrayString& uids,
                       const wxString& reason) override;

private:
    std::vector<Replacement> m_Pending;
    wxArrayString m_Failed;
};
} // namespace BulkChange
