/*
 * Holds a base colour with five adjustments and derives the effective colour from them. Set stores
 * one value and then has Recalc start again from the base, so adjustments do not pile up and the
 * order in which attributes arrive does not change the final colour.
 */
#include "Color.h"

#include "ImageTools.h"
#include "Log.h"
#include "Util.h"

CColor::CColor(const wxString& id) : m_ID(id), m_Color(0, 0, 0, 255) {}

void CColor::Recalc()
{
    m_EffectiveColor =
        CImageTools::ChangeColor(m_Color, m_Hue, m_Saturation, m_Value, m_Brightness, m_Contrast);
}

void CColor::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("color") == 0)
        m_Color = CUtil::ParseColor(value);
    else if (key.CmpNoCase("hue") == 0)
        m_Hue = CUtil::ToDouble(value);
    else if (key.CmpNoCase("saturation") == 0)
        m_Saturation = CUtil::ToDouble(value);
    else if (key.CmpNoCase("value") == 0)
        m_Value = CUtil::ToDouble(value);
    else if (key.CmpNoCase("brightness") == 0)
        m_Brightness = CUtil::ToDouble(value);
    else if (key.CmpNoCase("contrast") == 0)
        m_Contrast = CUtil::ToDouble(value);
    else
    {
        // An unknown key returns before Recalc and leaves the effective colour as it was.
        CLog::WarningArgs(L"CColor::Set(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
        return;
    }
    Recalc();
}

wxString CColor::Get(const wxString& key) const
{
    // This is the adjusted colour, not the text given to Set: passing it back to Set would apply
    // the adjustments a second time.
    if (key.CmpNoCase("color") == 0)
        return CUtil::CreateColor(GetColor());
    if (key.CmpNoCase("hue") == 0)
        return wxString::Format("%f", m_Hue);
    if (key.CmpNoCase("saturation") == 0)
        return wxString::Format("%f", m_Saturation);
    if (key.CmpNoCase("value") == 0)
        return wxString::Format("%f", m_Value);
    if (key.CmpNoCase("brightness") == 0)
        return wxString::Format("%f", m_Brightness);
    if (key.CmpNoCase("contrast") == 0)
        return wxString::Format("%f", m_Contrast);
    CLog::WarningArgs(L"CColor::Get(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
    return wxEmptyString;
}
