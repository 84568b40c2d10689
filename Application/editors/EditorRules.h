#pragma once

// The editors' rules that need no window: the time lists, the calendar
// preselection, the location history, the states of the save and delete
// commands, and the bookkeeping of a save that waits for its calendars.

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace EditorRules
{
// The leading optionally signed decimal number of the text (white space
// before it skipped); 0 without digits.
long LeadingNumber(const wxString& text);

// The editor's field layout (CustomizedEvent, CustomizedTodo): field name to
// page (0 "General", 1 "Additional"; another number shows the field on
// neither). The defaults are overridden by the text's ";"-separated pairs of
// field name and page; a page is read from the digits its item starts with
// (none: 0), a negative page counts as 0, a name without a page is ignored.
CIndexMap LayoutFromString(const wxString& text);

// The minutes between the entries of the time lists: the TimeSpanInEditor
// setting, taken as 1 below 1 and as 60 above 60.
int ClampTimeStep(int step);
// The entries of a time list in minutes after midnight: 0, step, 2 x step
// and so on, 1440 / step of them (a step that does not divide a day ends
// the list before midnight).
std::vector<int> TimeListMinutes(int step);
// The entry a new editor selects: the first one strictly later than the
// minute of the day, else the last.
size_t FirstEntryAfter(const std::vector<int>& minutes, int minuteOfDay);

// The years an editor takes for its dates: a year outside them is a date
// typed only halfway or by mistake, never one to write.
const int c_FirstYear = 1900;
const int c_LastYear = 2200;
inline bool IsEditableYear(int year)
{
    return year >= c_FirstYear && year <= c_LastYear;
}

// The calendar preselection for an editor opened from a window: `selected`
// (";"-separated) replaced by the window's included calendars when it has
// some, less its excluded calendars (by exact name), kept in its order and
// narrowed to the usable calendars; when nothing is left, the first usable
// calendar that is not excluded; empty when there is none.
wxString FilterCalendars(const wxString& selected, const wxString& included, const wxString& excluded,
                         const wxArrayString& usable);

// The location history of the settings: PreviousLocationsWithCount (name
// and use count pairs, ";"-separated), else the names of the older
// PreviousLocations, each counted 0.
struct Location
{
    wxString m_Name;
    long m_Count = 0;
};
std::vector<Location> ReadLocationHistory(const wxString& withCount, const wxString& plain);
// The names the location box lists, sorted when the mode is 2.
wxArrayString LocationNames(const wxString& withCount, const wxString& plain, int mode);
// The history after a save with the location: a known one counts once more
// and moves up past entries used less often; a new one goes to the top
// (mode 0, counted as often as the most used) or to the end (counted 0),
// after the list was cut to `length` entries. Written back as
// PreviousLocationsWithCount; ";" in the location becomes ",".
wxString AddLocation(const wxString& withCount, const wxString& plain, const wxString& location, int mode,
                     int length);

// Which save and delete commands an editor offers.
struct CommandStates
{
    bool m_DeleteButton = false;
    bool m_OkButton = false;
    bool m_DeleteItem = false;
    bool m_SaveItem = false;
    bool m_SaveAsNewItem = false;
    bool m_SaveToFileItem = false;
    bool m_CloseAcceptItem = false;
};
// From: a calendar is selected, the item is read-only, the end lies before
// the start, a save runs, the item may be deleted (it is stored).
CommandStates GetCommandStates(bool calendarSelected, bool readOnly, bool endBeforeStart, bool saving,
                               bool deleteAllowed);

// A save (or a delete) that waits for its calendars to report the write.
// Reports about other items of the same calendars are told apart by the
// item's UID; a calendar that fails is remembered, so that the editor is
// never closed as if everything had been written.
class CWriteWait
{
public:
    enum eOutcome
    {
        NOT_MINE,       // the report is about another calendar or item
        STILL_WAITING,  // another calendar has not reported yet
        ALL_WRITTEN,    // every calendar wrote the item
        FAILED,         // every calendar reported, and at least one failed
    };

    void Start(const wxArrayString& calendars, const wxString& uid);
    void Stop();
    bool IsWaiting() const { return !m_Pending.empty(); }
    const wxArrayString& GetPending() const { return m_Pending; }
    // A calendar's report: uids is empty when the calendar did not name the
    // items of the write.
    eOutcome Report(bool success, const wxString& calendar, const wxArrayString& uids, const wxString& reason);
    // The reasons of the failures, one per line.
    const wxString& GetReason() const { return m_Reason; }

private:
    wxArrayString m_Pending;
    wxString m_Uid;
    bool m_Failed = false;
    wxString m_Reason;
};
} // namespace EditorRules
