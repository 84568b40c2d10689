#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct _icaltimezone;
typedef struct _icaltimezone icaltimezone;
struct icalrecurrencetype;
class CCalendarHandler;

// The calendars (handlers) of one item or of one add call; not owned.
typedef std::vector<CCalendarHandler*> CHandlerArray;

// One alarm of an item.
struct CalendarComponentAlarm
{
    wxDateTime m_AlarmTime; // next due time; invalid when no later alarm exists
    int m_Offset = 0;       // seconds from the occurrence's start (due time for tasks); negative is before
    wxString m_SoundFile;   // empty for the default sound
    bool m_NoSound = false;
};

// One loaded event or task, owned by the store. Whoever deletes the record
// frees m_Component first; the destructor does not.
struct CalendarComponent
{
    CalendarComponent(icalcomponent* component, const CHandlerArray& calendars, int addFlags)
        : m_Component(component), m_Calendars(calendars), m_AddFlags(addFlags)
    {
    }
    ~CalendarComponent()
    {
        for (CalendarComponentAlarm* alarm : m_Alarms)
            delete alarm;
        m_Alarms.clear();
        m_Calendars.clear();
    }
    CalendarComponent(const CalendarComponent&) = delete;
    CalendarComponent& operator=(const CalendarComponent&) = delete;

    icalcomponent* m_Component;
    CHandlerArray m_Calendars;
    int m_AddFlags;
    std::vector<CalendarComponentAlarm*> m_Alarms; // owned
    wxDateTime m_NextAlarmOccurrence;
    wxDateTime m_OccurrenceStart;
    long long m_Duration = 0; // milliseconds
    wxDateTime m_FinalEnd;
};

// Items of a day bucket, the task list or a query result; not owned.
typedef std::vector<CalendarComponent*> CComponentArray;

// The component store of every loaded event and task.
//
// Recurrence: occurrences are those of RFC 5545 (the RRULE expanded by libical's
// iterator, plus RDATE, minus EXDATE). An occurrence is named by its start as a
// date-time; the series is anchored at the "start" a caller hands in, so a task's
// occurrences can be counted by their due times as well as by their starts.
// Nothing is cached here: a drawing item that shows a range should expand the
// range once with CalculateOccurrences and keep the result for that range.
class CCalendarManager
{
public:
    // End of the item's last occurrence in the display zone (may be null);
    // invalid when the series never ends.
    static wxDateTime CalculateEndTime(icalcomponent* component, icaltimezone* zone);

    // The first occurrence of the series anchored at start that is not over at
    // date: for an event one that ends after date (or starts exactly at it), for
    // a task one whose end is not before date. Invalid when none is left.
    static wxDateTime CalculateNearestDate(icalcomponent* component, const icalrecurrencetype& rule,
                                           const wxDateTime& start, const wxDateTime& date);

    // The occurrence after current (same anchoring as current); invalid when
    // there is none. startWeekday and allDay are kept for the callers; the
    // rule's own WKST and DTSTART's value type decide.
    static wxDateTime CalculateNextDate(icalcomponent* component, const icalrecurrencetype& rule,
                                        const wxDateTime& current, int startWeekday, bool allDay);

    // The first occurrence, from the given one on, that is not before now.
    static wxDateTime CalculateNextDateFromToday(icalcomponent* component, const icalrecurrencetype& rule,
                                                 const wxDateTime& occurrence, bool allDay);

    // Whether an EXDATE names this occurrence: the same instant for a date-time
    // EXDATE, the same local day for a date EXDATE or an all-day item.
    static bool IsExceptionDate(icalcomponent* component, const wxDateTime& date);

    // Whole calendar days from a to b (a day of 23 or 25 hours counts as one).
    static int DifferenceInDays(const wxDateTime& a, const wxDateTime& b);

    // Due time of a task; for a completed recurring task the due time of the
    // first occurrence at or after the end of the completion day.
    static wxDateTime CalculateDueTime(icalcomponent* component, icaltimezone* zone);

    // Every occurrence of the series anchored at start that touches
    // [rangeStart, rangeEnd), appended to result in ascending order. False when
    // the expansion was cut short by its step limit.
    static bool CalculateOccurrences(icalcomponent* component, const icalrecurrencetype& rule,
                                     const wxDateTime& start, const wxDateTime& rangeStart,
                                     const wxDateTime& rangeEnd, std::vector<wxDateTime>& result);
};
