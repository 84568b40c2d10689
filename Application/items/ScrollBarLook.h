#pragma once

#include "Util.h"

#include <wx/dynarray.h>
#include <wx/string.h>

class CItem;

// How a skin dresses a vertical scroll bar: the bar and thumb elements with
// their margins and scalings, the bar's width and whether it shows when the
// contents fit. Scroll groups draw with it; the schedule keeps one and hands
// it to its inner groups. The properties read by the same names everywhere.
struct ScrollBarLook
{
    ScrollBarLook();

    // Takes one of the look's properties (case-insensitive names; the flag
    // also as "showscrollbaraways"); false, and nothing changed, for any
    // other name. Margins are taken only as four integers.
    bool Set(const wxString& name, const wxString& value);
    // The value of one of the look's properties; false for any other name.
    bool Get(const wxString& name, wxString& value) const;
    // Sets every property of the look on an item, by name.
    void CopyTo(CItem& item) const;

    wxString m_BarElement;
    wxArrayInt m_BarMargins;
    eScaling m_BarScaling = SCALING_NONE;
    wxString m_ThumbElement;
    wxArrayInt m_ThumbMargins;
    eScaling m_ThumbScaling = SCALING_NONE;
    int m_ScrollBarWidth = 0;
    bool m_ShowScrollBarAlways = false;
};
