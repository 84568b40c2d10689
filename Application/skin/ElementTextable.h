#pragma once

#include "LinkItem.h"
#include "Util.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class CSkin;
struct AppearanceItem;

// What items measure and draw one line of text with: the font and the
// bitmap-font elements.
class IElementTextable
{
public:
    // The size the text takes when drawn with the appearance (may be null).
    virtual wxSize CalculateTextSize(const wxString& text, AppearanceItem* appearance) = 0;
    // The line height.
    virtual int GetHeight() = 0;
    // Draws the text into the target (a program bitmap), placed in the
    // rectangle by the appearance's alignment; returns the part of the
    // target drawn on. With wholeRect the working area is the whole
    // rectangle rather than the text's own box.
    virtual wxRect DrawText(CSkin* skin, wxString text, wxBitmap& target, const wxRect& rect,
                            AppearanceItem* appearance, eLinkState linkState, bool wholeRect) = 0;

    // Where a box of the given size is placed in a rectangle by an anchor;
    // a rectangle without size is a point that the anchor names. Halves
    // round toward zero. Items place their boxes by the same rule.
    static wxPoint AlignCoords(eAlign align, const wxRect& rect, const wxSize& size);

protected:
    ~IElementTextable() = default;
};
