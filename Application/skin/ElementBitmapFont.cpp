/*
 * Treats frame 0 of the inherited image as a row or column of equal cells, one per character of
 * the alphabet, and copies cells to write text. Setting the alphabet fills two parallel lists,
 * characters and advances, where -1 stands for the full cell width. Measuring and drawing both
 * take the cell from GetCell and the step from GetAdvance, so their widths agree. DrawText aligns
 * the measured size in the rectangle and hands the corner to Draw; it takes nothing but the
 * alignment from the appearance.
 */
#include "ElementBitmapFont.h"

#include "Appearance.h"
#include "ImageTools.h"
#include "Log.h"
#include "Util.h"

CElementBitmapFont::CElementBitmapFont(const wxString& id) : CElementBitmap(id) {}

void CElementBitmapFont::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("alphabet") == 0)
        SetAlphabet(value);
    else if (key.CmpNoCase("separation") == 0)
        m_Separation = ToWhole(value);
    else
    {
        CElementBitmap::Set(key, value);
        return;
    }
    ClearFrames();
}

wxString CElementBitmapFont::Get(const wxString& key)
{
    if (key.CmpNoCase("alphabet") == 0)
        return m_Alphabet;
    if (key.CmpNoCase("separation") == 0)
        return wxString::Format("%i", m_Separation);
    return CElementBitmap::Get(key);
}

void CElementBitmapFont::SetAlphabet(const wxString& definition)
{
    m_Widths.clear();
    const wxArrayString pieces = CUtil::ParseStrings(definition, L";", false);
    // One or two pieces mean the definition is taken literally, so an alphabet that holds a
    // semicolon itself, such as "a;b", keeps all three characters.
    if (pieces.size() <= 2)
        m_Alphabet = definition;
    else
    {
        m_Alphabet.clear();
        for (const wxString& piece : pieces)
        {
            const wxArrayString parts = CUtil::ParseStrings(piece, L"=", true);
            if (parts.size() == 1 && !parts[0].empty())
            {
                m_Alphabet += CUtil::GetFirstChar(parts[0]);
                m_Widths.push_back(-1);
            }
            else if (parts.size() == 2 && !parts[0].empty())
            {
                m_Alphabet += CUtil::GetFirstChar(parts[0]);
                m_Widths.push_back(ToWhole(parts[1]));
            }
            else
                CLog::WarningArgs(L"Widths for bitmap font \"%s\" are incorrectly defined.",
                                  static_cast<const wchar_t*>(m_ID.wc_str()));
        }
    }
    // GetAdvance looks widths up by alphabet position, so both lists must be equally long; in the
    // plain form this fills in -1 for each character.
    m_Widths.resize(m_Alphabet.length(), -1);
}

bool CElementBitmapFont::GetCell(wxBitmap*& strip, wxSize& cell, bool& horizontal)
{
    if (m_Alphabet.empty())
        return false;
    strip = GetBitmap(0);
    if (!strip || !strip->IsOk())
        return false;
    const int count = static_cast<int>(m_Alphabet.length());
    // A square strip counts as a column. The division drops the remainder: 100 pixels for 30
    // characters give cells of 3 and leave 10 pixels unused.
    horizontal = strip->GetWidth() > strip->GetHeight();
    cell = horizontal ? wxSize(strip->GetWidth() / count, strip->GetHeight())
                      : wxSize(strip->GetWidth(), strip->GetHeight() / count);
    return true;
}

int CElementBitmapFont::GetAdvance(int index, int cellWidth) const
{
    if (index < 0 || index >= static_cast<int>(m_Widths.size()) || m_Widths[index] == -1)
        return cellWidth;
    return m_Widths[index];
}

wxSize CElementBitmapFont::GetSize(const wxString& text)
{
    wxBitmap* strip = nullptr;
    wxSize cell(0, 0);
    bool horizontal = true;
    GetCell(strip, cell, horizontal);
    int width = 0;
    // A character outside the alphabet is not found, and GetAdvance then returns the cell width,
    // so it takes up room as a blank.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        width += GetAdvance(m_Alphabet.Find(*it), cell.x);
    if (!text.empty())
        width += m_Separation * (static_cast<int>(text.length()) - 1);
    return wxSize(width, cell.y);
}

wxRect CElementBitmapFont::Draw(wxBitmap& target, int x, int y, const wxString& text)
{
    wxBitmap* strip = nullptr;
    wxSize cell(0, 0);
    bool horizontal = true;
    if (!GetCell(strip, cell, horizontal))
        return wxRect(0, 0, 0, 0);
    // Right edge of the glyph being placed. With cells of 10, separation 1 and advances 6 and 10,
    // the size is 17: the second glyph starts at x + 7, the edge moves to x + 6, and the first
    // starts at x.
    int right = x + GetSize(text).x;
    // From the last glyph to the first: the part of a cell beyond a glyph's
    // advance lies over the next glyph and is blended over it.
    for (size_t n = text.length(); n-- > 0;)
    {
        const int index = m_Alphabet.Find(text[n]);
        if (index == wxNOT_FOUND)
        {
            // The same step GetSize counts for an unknown character; another value would shift the
            // glyphs to its left.
            right -= cell.x + m_Separation;
            continue;
        }
        const int advance = GetAdvance(index, cell.x);
        const wxRect source(horizontal ? index * cell.x : 0, horizontal ? 0 : index * cell.y, cell.x, cell.y);
        CImageTools::AlphaBlit(*strip, source, target, wxRect(right - advance, y, cell.x, cell.y), 0);
        right -= advance + m_Separation;
    }
    const int count = static_cast<int>(text.length());
    if (count == 0)
        return wxRect(x, y, 0, cell.y);
    return wxRect(x, y, cell.x + (count - 1) * (cell.x + m_Separation), cell.y);
}

wxSize CElementBitmapFont::CalculateTextSize(const wxString& text, AppearanceItem* appearance)
{
    return GetSize(text);
}

int CElementBitmapFont::GetHeight()
{
    wxBitmap* strip = nullptr;
    wxSize cell(0, 0);
    bool horizontal = true;
    return GetCell(strip, cell, horizontal) ? cell.y : 0;
}

wxRect CElementBitmapFont::DrawText(CSkin* skin, wxString text, wxBitmap& target, const wxRect& rect,
                                    AppearanceItem* appearance, eLinkState linkState, bool wholeRect)
{
    if (!appearance)
        return wxRect(0, 0, 0, 0);
    const wxPoint at = AlignCoords(appearance->align, rect, GetSize(text));
    return Draw(target, at.x, at.y, text);
}
