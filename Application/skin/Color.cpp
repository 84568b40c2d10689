#include "Color.h"

#include "Log.h"
#include "Util.h"

CColor::CColor(const wxString& id) : m_ID(id), m_Color(0, 0, 0, 255) {}

void CColor::Recalc()
{
    m_EffectiveColor = m_Adjustment.Apply(m_Color);
}

void CColor::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("color") == 0)
        m_Color = CUtil::ParseColor(value);
    else if (!m_Adjustment.Set(key, value))
    {
        CLog::WarningArgs(L"CColor::Set(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
        return;
    }
    Recalc();
}

wxString CColor::Get(const wxString& key) const
{
    if (key.CmpNoCase("color") == 0)
        return CUtil::CreateColor(GetColor());
    wxString text;
    if (m_Adjustment.Get(key, text))
        return text;
    CLog::WarningArgs(L"CColor::Get(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
    return wxEmptyString;
}
