/*
 * Renders a two-colour gradient as a strip of 256 pixels, one pixel across, instead of loading an
 * image. Set stores the colours and the direction and discards the strip; the next GetBitmap
 * interpolates it again and keeps it for later calls.
 */
#include "ElementGradient.h"

#include "Log.h"
#include "Util.h"

#include <vector>

namespace
{
// A colour without alpha becomes opaque: 10, 20, 30 turns into 10, 20, 30, 255. Extra values are
// cut off, and an empty list gives opaque white.
wxArrayInt ToFour(const wxArrayInt& color)
{
    wxArrayInt result = color;
    result.resize(4, 255);
    return result;
}
} // namespace

CElementGradient::CElementGradient(const wxString& id) : CElementBitmap(id) {}

void CElementGradient::SetColor1(const wxArrayInt& color)
{
    m_Color1 = ToFour(color);
}

void CElementGradient::SetColor2(const wxArrayInt& color)
{
    m_Color2 = ToFour(color);
}

void CElementGradient::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("color1") == 0)
        SetColor1(CUtil::ParseInts(value, ','));
    else if (key.CmpNoCase("color2") == 0)
        SetColor2(CUtil::ParseInts(value, ','));
    else if (key.CmpNoCase("direction") == 0)
        m_Direction = value;
    else
    {
        CElementBitmap::Set(key, value);
        return;
    }
    m_Rendered = wxBitmap();
}

wxString CElementGradient::Get(const wxString& key)
{
    if (key.CmpNoCase("color1") == 0)
        return CUtil::CreateInts(m_Color1);
    if (key.CmpNoCase("color2") == 0)
        return CUtil::CreateInts(m_Color2);
    if (key.CmpNoCase("direction") == 0)
        return m_Direction;
    return CElementBitmap::Get(key);
}

// The index is ignored, so every frame number gets the same strip. An unknown direction is logged
// and drawn as vertical.
wxBitmap* CElementGradient::GetBitmap(int index)
{
    if (m_Rendered.IsOk())
        return &m_Rendered;
    bool vertical = true;
    if (m_Direction.CmpNoCase("HORIZONTAL") == 0)
        vertical = false;
    else if (m_Direction.CmpNoCase("VERTICAL") != 0)
        CLog::ErrorArgs(L"Unknown direction (%s) for gradient (%s)",
                        static_cast<const wchar_t*>(m_Direction.wc_str()),
                        static_cast<const wchar_t*>(m_ID.wc_str()));
    // Never given colours (the readers always give them): transparent.
    const wxArrayInt first = m_Color1.size() == 4 ? m_Color1 : wxArrayInt(4, 0);
    const wxArrayInt last = m_Color2.size() == 4 ? m_Color2 : wxArrayInt(4, 0);
    std::vector<int> pixels(256 * 4);
    for (int t = 0; t < 256; ++t)
        for (int c = 0; c < 4; ++c)
        {
            // Keeps the low eight bits, so each channel lies between 0 and 255.
            const int from = first[c] & 0xFF;
            const int to = last[c] & 0xFF;
            // Multiplying before dividing keeps the steps fine, and both ends are exact. From 200
            // to 100, step 51 gives 200 - 5100 / 255 = 180.
            pixels[t * 4 + c] = from + (to - from) * t / 255;
        }
    m_Rendered = MakeStrip(pixels, vertical);
    return m_Rendered.IsOk() ? &m_Rendered : nullptr;
}
