#pragma once

#include <wx/dynarray.h>
#include <wx/gdicmn.h>

// Small geometry helpers that the drawing items share.

// The value at the index of a coordinate or margin list; 0 past its end, as
// a list a skin gives short reads.
inline int ValueAt(const wxArrayInt& values, size_t index)
{
    return index < values.size() ? values[index] : 0;
}

// Grows the area to take in what was drawn; an empty drawn rectangle leaves
// it as it is, an empty area becomes the drawn one.
inline void JoinRect(wxRect& area, const wxRect& drawn)
{
    if (drawn.IsEmpty())
        return;
    if (area.IsEmpty())
        area = drawn;
    else
        area.Union(drawn);
}

// The rectangle less its margins (left, top, right, bottom; missing ones 0).
inline wxRect InsetRect(const wxRect& rect, const wxArrayInt& margins)
{
    const int left = ValueAt(margins, 0);
    const int top = ValueAt(margins, 1);
    return wxRect(rect.x + left, rect.y + top, rect.width - left - ValueAt(margins, 2),
                  rect.height - top - ValueAt(margins, 3));
}
