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

class CUtil
{
public:
    // ---- keyword, list and colour texts (UtilTexts.cpp) ----

    // ---- end of keyword, list and colour texts ----

    // ---- date and time texts (UtilDate.cpp) ----

    // ---- end of date and time texts ----

    // ---- iCalendar property access (UtilIcal.cpp) ----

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
