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

    // ---- end of actions and links ----

    // ---- window ids and geometry (UtilGeometry.cpp) ----

    // ---- end of window ids and geometry ----

    // ---- other utilities (UtilMisc.cpp) ----

    // ---- end of other utilities ----
};
