#pragma once

// CUtil: static helpers used everywhere. The class is one, its code is split
// by theme over several source files (UtilTexts.cpp, UtilDate.cpp,
// UtilIcal.cpp, UtilAction.cpp, UtilGeometry.cpp, UtilMisc.cpp).

#include <wx/string.h>
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/hashset.h>

#include <libical/ical.h>

#include <vector>

struct CalendarComponent;
class CCalendarHandler;
class wxFileName;
class wxWindow;

// Shared maps and sets of texts.
WX_DECLARE_STRING_HASH_MAP(wxString, CStringMap);
WX_DECLARE_HASH_SET(wxString, wxStringHash, wxStringEqual, CStringSet);
WX_DECLARE_STRING_HASH_MAP(int, CIndexMap);
WX_DECLARE_STRING_HASH_MAP(CStringMap, CStringMapMap);
WX_DECLARE_STRING_HASH_MAP(wxDateTime, CDateTimeMap);
WX_DECLARE_STRING_HASH_MAP(bool, CBooleanMap);
WX_DECLARE_STRING_HASH_MAP(wxArrayString, CStringListMap);

// Anchor positions as bits.
enum eAlign
{
    ALIGN_TOP_LEFT = 1,
    ALIGN_TOP_CENTER = 2,
    ALIGN_TOP_RIGHT = 4,
    ALIGN_CENTER_LEFT = 16,
    ALIGN_CENTER = 32,
    ALIGN_CENTER_RIGHT = 64,
    ALIGN_BOTTOM_LEFT = 256,
    ALIGN_BOTTOM_CENTER = 512,
    ALIGN_BOTTOM_RIGHT = 1024,
};

// Image scaling.
enum eScaling
{
    SCALING_NONE = 0,
    SCALING_STRETCH = 1,
    SCALING_UNIFORM = 2,
    SCALING_TILE = 3,
};

// Text effect of a font appearance.
enum eEffect
{
    EFFECT_NORMAL = 0,
    EFFECT_SHADOW = 1,
    EFFECT_BORDER = 2,
};

// Dates handed out by the property getters; the receiver owns them.
typedef std::vector<wxDateTime*> CDateArray;

class CUtil
{
public:
    // ---- keyword, list and colour texts (UtilTexts.cpp) ----

    // ---- end of keyword, list and colour texts ----

    // ---- date and time texts (UtilDate.cpp) ----

    // Dates are local date-times; the invalid date-time means no date.
    // Weekdays count 0 = Sunday to 6 = Saturday, months 1 to 12.

    // The time of day in the user's TimeFormat (default "%#H:%M").
    static wxString FormatTime(const wxDateTime& date);
    // The date in the user's DateFormat (default "%x"); with `relative` and
    // UseTodayAndTomorrow on, "today", "tomorrow" or "yesterday" instead.
    static wxString FormatDate(const wxDateTime& date, bool relative);
    // A format text made safe for the toolkit's formatter: stray "%" doubled,
    // the list codes %D, %HS, %HE, %HF dropped, never empty.
    static wxString EncodeDateString(const wxString& format);
    static wxString GetMonthName(int month, bool abbreviated);
    static wxString GetWeekdayName(int weekday, bool abbreviated, bool firstLetter, bool translate);
    // Weekend days by the default WeekendDays mask; its bit 0x80 makes the
    // second Saturday of each month a weekend day too.
    static bool IsWeekend(int weekday);
    static bool IsWeekend(const wxDateTime& date);
    // "1st", "22nd", "113th" by the translatable pattern and exceptions.
    static wxString GetOrdinalNumber(int number);
    // Replaces [days], [weeks], [months] and [years] (optionally "=YYYYMMDD")
    // with counts from `date` (invalid: now); returns the text.
    static wxString& ReplaceKeywords(wxString& text, const wxDateTime& date);
    // A date from "YYYY" or "YYYYMMDD" (letters mean the current value).
    static wxDateTime ExtractDate(const wxString& text, const wxDateTime& defaultDate);
    // "2 days 3 hours 1 minute", optionally followed by the end in brackets.
    static wxString FormatMinutesToString(int minutes, bool withDate);
    // Sets hour and minute from a typed time such as "930", "9:30 pm".
    static void ParseTime(wxDateTime& date, const wxString& text);
    // Sets the date from the first date expression in the text ("24.12.",
    // "12/24/2025", "tomorrow", "fri"); unchanged when there is none.
    static void ParseDate(wxDateTime& date, const wxString& text);
    static wxDateTime& ResetTime(wxDateTime& date);
    // Whole calendar days keeping the local clock time.
    static wxDateTime& AddDays(wxDateTime& date, int days);
    static wxDateTime& SubtractDays(wxDateTime& date, int days);
    // Julian Day Number of the date minus one; month 0-11.
    static int GetTruncatedJDN(int day, int month, int year);
    static int CaseInsensitiveCompare(const wxString& first, const wxString& second);

    // ---- end of date and time texts ----

    // ---- iCalendar property access (UtilIcal.cpp) ----

    // Text goes to libical as UTF-8 and comes back through ConvertString;
    // times go through CTimeConverter.

    static bool HasProperty(icalcomponent* comp, icalproperty_kind kind);
    // The first property's date or date-time in `zone` (null: local).
    static bool GetProperty(icalcomponent* comp, icalproperty_kind kind, wxDateTime& value, icaltimezone* zone);
    // Every valid date of the kind in file order (EXDATE); the caller owns
    // the new dates; dates already in the array are not deleted.
    static void GetAllProperties(icalcomponent* comp, icalproperty_kind kind, CDateArray& values,
                                 icaltimezone* zone);
    // Every text of the kind in file order (CATEGORIES: one per category).
    static void GetAllProperties(icalcomponent* comp, icalproperty_kind kind, wxArrayString& values);
    // An integer, or the enumeration number of CLASS, STATUS, TRANSP, ACTION;
    // `value` is left alone when false.
    static bool GetProperty(icalcomponent* comp, icalproperty_kind kind, int& value);
    static bool GetProperty(icalcomponent* comp, icalproperty_kind kind, wxString& value);
    // Each setter removes every property of the kind first.
    static void SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxString& value);
    static void SetProperty(icalcomponent* comp, icalproperty_kind kind, const int* value);
    static void SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxDateTime* value, bool allDay,
                            icaltimezone* zone);
    static void SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxArrayString& values);
    static void RemoveProperty(icalcomponent* comp, icalproperty_kind kind);

    // X- properties by their exact (case-sensitive) name.
    static icalproperty* GetFirstXProperty(icalcomponent* comp, const wxString& name);
    static wxString GetXProperty(icalcomponent* comp, const wxString& name);
    static void SetXProperty(icalcomponent* comp, const wxString& name, const wxString& value);
    static void RemoveXProperty(icalcomponent* comp, const wxString& name);

    static wxString GetGUID(icalcomponent* comp);
    // True when the property exists and renders to a non-empty text.
    static bool TestProperty(icalproperty* prop);
    // Shifts DTSTART and DTEND or DUE by a calendar's offset in minutes and
    // moves plain BYDAY weekdays of the rule along with the start.
    static void AddTimeOffset(icalcomponent* comp, int minutes);
    // True for an item marked X-VANTORELLE-READONLY; unless `silent` the
    // user is told first.
    static bool IsReadOnly(icalcomponent* comp, wxWindow* parent, bool silent);
    // The one-line text of lists, menus and logs.
    static wxString GetBriefText(icalcomponent* comp, bool menu, bool clean);
    // UTF-8, else the local encoding; empty for null.
    static wxString ConvertString(const char* text);
    // Removes the inline link syntax [[target]] and [[target][text]].
    static wxString& CleanText(wxString& text, bool keepTarget);
    static void DumpEvent(icalcomponent* comp);
    // The component's text, zlib-compressed and Base64-encoded on one line.
    static wxString ComponentAsCompressedText(icalcomponent* comp);

    // Capability masks of a calendar's plug-in; bit 2 (write) is cleared for
    // a read-only calendar.
    static int GetHandlerEventFlags(const CCalendarHandler* calendar);
    static int GetHandlerTaskFlags(const CCalendarHandler* calendar);
    static int GetHandlerFlags(const CCalendarHandler* calendar, bool task);
    // The mask that all enabled calendars of the item share; 0 for none.
    static int GetHandlerFlags(const CalendarComponent* component);

    static wxFileName GetFileNameFromURI(const wxString& uri);
    static wxString MakeFileURI(const wxString& fileName);
    // " (10)" or " (10th)" for birthdays and anniversaries, else empty.
    static wxString GetYearsFromStart(const CalendarComponent* component, const wxDateTime& date);

    // ---- end of iCalendar property access ----

    // ---- actions and links (UtilAction.cpp) ----

    // The types of this section and the next are named with their class
    // keys so that the section needs no declarations above the class
    // (Action.h, LinkItem.h, WindowKey.h and the toolkit's headers hold them).

    // 'Name(a, 'b, c', "d")' -> a new Action that the caller owns. Arguments
    // end at "," or ")" outside quotes; a pair of quotes around a whole
    // argument is removed. Null for an empty text, and (logged) for a text
    // without "(" or with a quote left open.
    static struct Action* ParseAction(const wxString& text);
    // "Name('a','b')"; arguments are not escaped, so one holding "'" does
    // not read back. Empty for null.
    static wxString ActionToString(const struct Action* action);
    // A new copy (name and both lists), or null for null.
    static struct Action* CopyAction(const struct Action* action);
    // Opens a link from an item's text. Links come from calendar data, so
    // only http, https and mailto links leave the program, and only files
    // that exist and cannot run by themselves are opened. A path to a
    // missing file in an existing folder may be created after asking.
    static void ExecuteLink(const struct LinkItem* link);

    // ---- end of actions and links ----

    // ---- window ids and geometry (UtilGeometry.cpp) ----

    // 'Name.N' -> "Name" and N when everything after the last "." is
    // decimal digits; any other id is the name itself with number 0. The
    // number may be null.
    static void SplitWindowID(const wxString& id, wxString& name, int* number);
    // 0 when both ids name the same skin window (instances and case aside).
    static int CompareWindowID(const wxString& id1, const wxString& id2);
    // WindowScale of the window in percent, halved when UseRetinaResolution
    // is on.
    static int GetWindowScale(const wxString& skinName, const wxString& windowID);
    // Skin pixels to window pixels (or back with inverse), truncated toward
    // zero. A null window scales by 100.
    static class wxPoint GetScaledPosition(const class wxPoint& point, const class IWindowKey* window,
                                           bool inverse);
    // Scales the top-left and bottom-right pixels; the size follows them.
    static class wxRect GetScaledRect(const class wxRect& rect, const class IWindowKey* window, bool inverse);
    static double GetDPIScale();
    // A top-left position for the rectangle that leaves at least
    // min(width, minWidth) x min(height, minHeight) of it on a display,
    // moving it as little as possible; its own position when enough of it is
    // on some display already, or when KeepOnScreen is off and not forced.
    static class wxPoint MapRectangleToScreen(const class wxRect& rect, int minWidth, int minHeight, bool force);
    // The smallest left and top over all displays, neither above 0.
    static class wxPoint GetScreenOffset();
    // True when a and b differ by at most the tolerance (window edges touch).
    static bool Compare(int a, int b, int tolerance);
    // Restores a dialog's size, position, maximized state and stay-on-top
    // style stored for (section, name); centred on the main display when
    // nothing is stored. index shifts the window 20 pixels right and down
    // per step, so that windows of one kind do not cover each other.
    static void PlaceDialog(class wxTopLevelWindow* window, const wxString& section, const wxString& name,
                            int index, const class wxSize& defaultSize, bool keepSize);
    // Stores the window's geometry for (section, name) and saves at once;
    // nothing for a minimized window.
    static void SaveWindowPosition(const wxString& section, const wxString& name, class wxTopLevelWindow* window);

    // ---- end of window ids and geometry ----

    // ---- other utilities (UtilMisc.cpp) ----

    // ---- end of other utilities ----
};
