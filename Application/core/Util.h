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
#include <wx/buffer.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>

#include <libical/ical.h>

#include <string>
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

class wxBitmap;
struct lua_State;

// Dates handed out by the property getters; the receiver owns them.
typedef std::vector<wxDateTime*> CDateArray;

class CUtil
{
public:
    // ---- keyword, list and colour texts (UtilTexts.cpp) ----

    // Integers in decimal joined by "," without blanks.
    static wxString CreateInts(const wxArrayInt& values);
    // Reads a number at the start of every piece the way strtol does (blanks
    // skipped, sign, digits up to the first other character, 0 without
    // digits), so '1,,3' gives 1, 0, 3 and '7 px' gives 7.
    static wxArrayInt ParseInts(const wxString& text, wxChar separator);
    static wxString CreateStrings(const wxArrayString& values, wxChar separator);
    // Splits at any of the separator characters (null: none). With separators
    // other than white space, empty pieces inside the text are kept when asked,
    // trailing ones never, and a text of separators only gives one empty piece.
    static wxArrayString ParseStrings(const wxString& text, const wxChar* separators, bool keepEmpty);
    // '"New York" "Paris"' -> 'New York;Paris'.
    static wxString ConvertStringArray(const wxString& text);
    // True when the text equals an entry, ignoring case.
    static bool FindFromList(const wxString& text, const wxArrayString& list);
    // The names of items for a message: one a line, the first twenty and
    // how many more there are.
    static wxString ListForUser(const wxArrayString& texts);

    // Keywords are written in upper case and read in any case; an unknown one
    // is logged as a warning and read as the default (TOP-LEFT, NONE, NORMAL,
    // and NONE for resizing), an unknown value is written as an empty text.
    static wxString CreateAlign(eAlign align);
    static eAlign ParseAlign(const wxString& text);
    static wxString CreateScaling(eScaling scaling);
    static eScaling ParseScaling(const wxString& text);
    static wxString CreateEffect(eEffect effect);
    static eEffect ParseEffect(const wxString& text);
    // Resize mode of a skin window: VERTICAL 0, HORIZONTAL 1, BOTH 2, NONE 3.
    static int ParseResize(const wxString& text);

    // "r,g,b,a" in decimal.
    static wxString CreateColor(const wxColour& colour);
    // "r,g,b,alpha" with the given number in the fourth place.
    static wxString CreateColor(const wxColour& colour, int alpha);
    // Missing numbers are 255, extra ones ignored, each cut to its low 8 bits:
    // '255,0,0' is opaque red, '' opaque white.
    static wxColour ParseColor(const wxString& text);
    // Opaque colour from the first three numbers; the fourth (255 when
    // missing) goes whole into alpha.
    static wxColour ParseColor(const wxString& text, int& alpha);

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
    // Days since 1970-01-01 of a Gregorian date (month 1-12), and back.
    static long long DaysFromCivil(int year, int month, int day);
    static void CivilFromDays(long long days, int& year, int& month, int& day);
    // Division that rounds towards minus infinity.
    static long long FloorDiv(long long a, long long b);
    static int CaseInsensitiveCompare(const wxString& first, const wxString& second);

    // Whole calendar days from a to b, both taken at midnight, so that a day
    // of 23 or 25 hours counts as one; 0 when either is invalid.
    static int DifferenceInDays(const wxDateTime& a, const wxDateTime& b);

    // ---- end of date and time texts ----

    // ---- iCalendar property access (UtilIcal.cpp) ----

    // Text goes to libical as UTF-8 and comes back through ConvertString;
    // times go through CTimeConverter.

    static bool HasProperty(icalcomponent* comp, icalproperty_kind kind);
    // The first property's date or date-time in `zone` (null: local).
    static bool GetProperty(icalcomponent* comp, icalproperty_kind kind, wxDateTime& value,
                            icaltimezone* zone);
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

    // X- properties by their exact (case-sensitive) name, given as text or
    // as UTF-8 (the names the program itself uses, without a conversion).
    static icalproperty* GetFirstXProperty(icalcomponent* comp, const wxString& name);
    static icalproperty* GetFirstXProperty(icalcomponent* comp, const char* name);
    static wxString GetXProperty(icalcomponent* comp, const wxString& name);
    static wxString GetXProperty(icalcomponent* comp, const char* name);
    static void SetXProperty(icalcomponent* comp, const wxString& name, const wxString& value);
    static void SetXProperty(icalcomponent* comp, const char* name, const wxString& value);
    static void RemoveXProperty(icalcomponent* comp, const wxString& name);
    static void RemoveXProperty(icalcomponent* comp, const char* name);

    static wxString GetGUID(icalcomponent* comp);
    // A deep copy of the component. libical's own copy drops the text of
    // enumerated values that it does not know (CLASS:CONFIDENTIAL-ISH,
    // STATUS:X-WAITING), which an edit would then write back empty: every
    // copy of an item the program keeps or writes is made here.
    static icalcomponent* CloneComponent(icalcomponent* comp);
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
    // UTF-8, else Windows-1252 (see Windows1252ToUtf8); empty for null.
    static wxString ConvertString(const char* text);
    // Whether the bytes are well-formed UTF-8 (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    static bool IsUtf8(const char* text, size_t length);
    // Bytes of a legacy Western text as UTF-8: Windows-1252, with Latin-1
    // for the five bytes that code page leaves undefined. Every byte maps to
    // a character, so nothing is lost.
    static std::string Windows1252ToUtf8(const char* text, size_t length);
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
    // The running program's layout direction (wxLayoutDirection); the
    // default one when no GUI application object runs (a console one may).
    static int GetLayoutDirection();
    // A top-left position for the rectangle that leaves at least
    // min(width, minWidth) x min(height, minHeight) of it on a display,
    // moving it as little as possible; its own position when enough of it is
    // on some display already, or when KeepOnScreen is off and not forced.
    static class wxPoint MapRectangleToScreen(const class wxRect& rect, int minWidth, int minHeight,
                                              bool force);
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
    static void SaveWindowPosition(const wxString& section, const wxString& name,
                                   class wxTopLevelWindow* window);

    // ---- end of window ids and geometry ----

    // ---- other utilities (UtilMisc.cpp) ----

    // A new random (version 4) UUID in lower-case 8-4-4-4-12 form. Any thread.
    static wxString CreateGUID();
    // The 4 bytes of the password store's seed file "randomseed" in the
    // settings folder; empty when the file is missing, unreadable or short.
    static wxMemoryBuffer GetRandomSeed();
    // Makes a new seed, replaces the seed file with it (owner-only) and returns
    // it; empty, and no file, when it cannot be written.
    static wxMemoryBuffer CreateRandomSeed();
    // Base64 with "=" padding and no line breaks.
    static wxString BufferToString(const wxMemoryBuffer& buffer);
    // Base64 decoding of the text's UTF-8 bytes.
    static wxMemoryBuffer StringToBuffer(const wxString& text);
    // Toolkit image type by the last three (or four: "jpeg") characters of
    // the name, any case; wxBITMAP_TYPE_ANY for the rest.
    static wxBitmapType GetBitmapType(const wxString& name);
    // The leading number of the text, with "." or "," as its decimal
    // separator, read the same under every locale; 0 when there is none.
    static double ToDouble(const wxString& text);
    // "%g" with "." as the decimal separator whatever the locale.
    static wxString FromDouble(double value);
    // The number with that many decimals ("%.6f"), "." as the separator
    // whatever the locale.
    static wxString FromDouble(double value, int decimals);
    // The leading decimal digits of the left-trimmed text; the default when
    // it does not begin with a digit (a sign included).
    static long ToLong(const wxString& text, long defaultValue);
    // The settings file uses "/" as its group separator, so keys made from
    // item data carry "_#FS#_" in its place.
    static wxString EncodeForIni(const wxString& text);
    static wxString DecodeForIni(const wxString& text);
    // A file path percent-encoded for use in a virtual-file-system location.
    static wxString EncodePath(const wxString& path);
    // Appends "/" unless the path already ends in "/" or a backslash.
    static void AddPathSeparator(wxString& path);
    // Up to and including the last backslash, else the last "/"; empty when
    // there is neither.
    static wxString ExtractPath(const wxString& path);
    static wxString GetExecutablePath();
    // 'Hotkey_A_B' -> translation of 'A B'.
    static wxString FixHotkeyString(const wxString& name);
    // A menu icon from "res/icons/" of the resource archive, rescaled for the
    // display; the invalid bitmap (and a warning) when it is missing or broken.
    static wxBitmap ReadIcon(const wxString& name);
    // The character a bitmap-font alphabet entry stands for: "U+263A" gives
    // the code point, anything else its first character, "" gives 0.
    static wxChar GetFirstChar(const wxString& text);
    // Month setting of an item: "+n"/"-n" (any arithmetic) is an offset from
    // the displayed month, any other non-zero value a month number.
    static void ParseShowMonth(const wxString& text, int& month, bool& absolute);
    // Breaks lines longer than width characters at their last blank, else
    // inside the word.
    static wxString WrapText(const wxString& text, int width);
    // Logs the script stack at debug level, bottom first.
    static void DumpLuaStack(lua_State* state);
    static bool Is64Bit();
    // "2.20.1"
    static wxString GetVersionNumber();

    // ---- end of other utilities ----
};
