/*
 * Works out the top-left corner of a box in two passes, the first switch for x and the second for
 * y; an anchor without a case in a switch keeps the rectangle's own left or top edge.
 */
#include "ElementTextable.h"

wxPoint IElementTextable::AlignCoords(eAlign align, const wxRect& rect, const wxSize& size)
{
    const bool point = rect.width == 0 && rect.height == 0;
    int x = rect.x;
    int y = rect.y;
    switch (align)
    {
    case ALIGN_TOP_CENTER:
    case ALIGN_CENTER:
    case ALIGN_BOTTOM_CENTER:
        // With x 10 and width 101, a box 20 wide starts at 10 + 50 - 10 = 50.
        x = point ? rect.x - size.x / 2 : rect.x + rect.width / 2 - size.x / 2;
        break;
    case ALIGN_TOP_RIGHT:
    case ALIGN_CENTER_RIGHT:
    case ALIGN_BOTTOM_RIGHT:
        x = point ? rect.x - size.x : rect.x + rect.width - size.x;
        break;
    default:
        break;
    }
    switch (align)
    {
    case ALIGN_CENTER_LEFT:
    case ALIGN_CENTER:
    case ALIGN_CENTER_RIGHT:
        y = point ? rect.y - size.y / 2 : rect.y + rect.height / 2 - size.y / 2;
        break;
    case ALIGN_BOTTOM_LEFT:
    case ALIGN_BOTTOM_CENTER:
    case ALIGN_BOTTOM_RIGHT:
        y = point ? rect.y - size.y : rect.y + rect.height - size.y;
        break;
    default:
        break;
    }
    return wxPoint(x, y);
}
