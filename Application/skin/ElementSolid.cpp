/*
 * Keeps one colour as four channels and renders it as a one-pixel bitmap when GetBitmap first
 * needs it. Setting the "color" attribute parses a comma-separated list and drops the rendered
 * bitmap, so that the next GetBitmap makes a new one; other attributes go to CElementBitmap.
 */
#include "ElementSolid.h"

#include "Util.h"

CElementSolid::CElementSolid(const wxString& id) : CElementBitmap(id) {}

wxArrayInt CElementSolid::ToFourChannels(const wxArrayInt& color)
{
    wxArrayInt result = color;
    // The list 10,20,30 becomes 10,20,30,255, an opaque colour; an empty list becomes four times
    // 255.
    while (result.size() < 4)
        result.push_back(255);
    while (result.size() > 4)
        result.pop_back();
    return result;
}

void CElementSolid::SetColor(const wxArrayInt& color)
{
    m_Color = ToFourChannels(color);
}

void CElementSolid::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("color") != 0)
    {
        CElementBitmap::Set(key, value);
        return;
    }
    SetColor(CUtil::ParseInts(value, ','));
    m_Rendered = wxBitmap();
}

wxString CElementSolid::Get(const wxString& key)
{
    if (key.CmpNoCase("color") == 0)
        return CUtil::CreateInts(m_Color);
    return CElementBitmap::Get(key);
}

wxBitmap* CElementSolid::GetBitmap(int index)
{
    if (!m_Rendered.IsOk())
    {
        // Never given a colour (the readers always give one): transparent.
        const wxArrayInt color = m_Color.size() == 4 ? m_Color : wxArrayInt(4, 0);
        m_Rendered = MakeStrip({color[0], color[1], color[2], color[3]}, true);
    }
    return m_Rendered.IsOk() ? &m_Rendered : nullptr;
}
