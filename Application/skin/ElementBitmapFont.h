#pragma once

#include "ElementBitmap.h"
#include "ElementTextable.h"

#include <wx/dynarray.h>

// Glyphs cut from one image strip (the element's frame 0) and drawn as they
// are, in whatever colours the image has.
class CElementBitmapFont : public CElementBitmap, public IElementTextable
{
public:
    explicit CElementBitmapFont(const wxString& id);

    void Set(const wxString& key, const wxString& value) override;
    wxString Get(const wxString& key) override;

    wxSize CalculateTextSize(const wxString& text, AppearanceItem* appearance) override;
    int GetHeight() override;
    wxRect DrawText(CSkin* skin, wxString text, wxBitmap& target, const wxRect& rect,
                    AppearanceItem* appearance, eLinkState linkState, bool wholeRect) override;

    // Either the characters of the strip in order, or (three entries or
    // more separated by ";") entries of one character each, optionally
    // followed by "=" and its advance in pixels. A character may be written
    // "U+" and its code point in hexadecimal.
    void SetAlphabet(const wxString& definition);
    wxSize GetSize(const wxString& text);
    // Draws the glyphs with their top-left corner at (x, y).
    wxRect Draw(wxBitmap& target, int x, int y, const wxString& text);

private:
    // The strip and its cell size; false when there is no strip or no
    // alphabet.
    bool GetCell(wxBitmap*& strip, wxSize& cell, bool& horizontal);
    int GetAdvance(int index, int cellWidth) const;

    wxString m_Alphabet;
    wxArrayInt m_Widths;
    int m_Separation = 0;
};
