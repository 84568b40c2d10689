#pragma once

#include "Element.h"
#include "ElementTextable.h"

#include <wx/font.h>
#include <wx/hashmap.h>

// A system font that draws one line of text in the colours of an appearance
// record, with an optional shadow or border, blur and link colouring.
// Sizes of texts measured with the element's font, without effects.
WX_DECLARE_STRING_HASH_MAP(wxSize, CTextSizeMap);

class CElementFont : public CElement, public IElementTextable
{
public:
    explicit CElementFont(const wxString& id);
    ~CElementFont() override;

    // The largest size, in points, a font element takes: a skin that asks
    // for more gets this, with a warning.
    static constexpr int c_MaxSize = 500;

    void Set(const wxString& key, const wxString& value) override;
    wxString Get(const wxString& key) override;

    wxSize CalculateTextSize(const wxString& text, AppearanceItem* appearance) override;
    int GetHeight() override;
    wxRect DrawText(CSkin* skin, wxString text, wxBitmap& target, const wxRect& rect,
                    AppearanceItem* appearance, eLinkState linkState, bool wholeRect) override;

    // The toolkit font, built on first use and kept until an attribute
    // changes. The user's FontFace, when set, replaces the skin's face.
    wxFont* GetFont();
    // The element's case conversion: 1 upper, 2 lower, 3 first character
    // upper and the rest lower, 4 each word capitalised, else unchanged.
    wxString ConvertTextCase(const wxString& text) const;

    // Which of the two ways of drawing text this platform takes when there
    // is no blur; see DrawText.
    static bool DrawsTextWithAlpha();

private:
    void DropFont();
    bool DrawThroughAlpha(const wxFont& font, const wxString& text, wxBitmap& working, int tx, int ty, int ox,
                          int oy, eEffect effect, const wxColour& textColour, const wxColour& effectColour,
                          const wxSize& textSize, const wxSize& size);
    bool DrawThroughMask(const wxFont& font, const wxString& text, wxBitmap& working, int tx, int ty, int ox,
                         int oy, int blur, eEffect effect, const wxColour& textColour,
                         const wxColour& effectColour, const wxSize& textSize, const wxSize& size);

    wxFont* m_Font = nullptr;
    // Layout fits the same texts again and again; what the font measured
    // stays until the font changes. Bounded: emptied when the texts it
    // keeps reach about a million characters.
    CTextSizeMap m_Measured;
    size_t m_MeasuredLength = 0;
    // The line height of the font; -1 until asked for.
    int m_Height = -1;
    int m_Size = 8;
    int m_Family = 70;
    int m_Style = 90;
    int m_Weight = 400;
    bool m_Underlined = false;
    wxString m_Face;
    int m_Encoding = 0;
    int m_Uppercase = 0;
    bool m_Strikethrough = false;
};
