/*
 * Loads and saves single settings as long, bool or string entries in the configuration's current
 * group, and does nothing when no configuration exists.
 */
#include "ConfigValue.h"

#include <wx/config.h>

template <>
void CConfigValue<int>::Read()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
    {
        long number = m_Value;
        config->Read(m_Key, &number, static_cast<long>(m_Value));
        m_Value = static_cast<int>(number);
    }
}

template <>
void CConfigValue<bool>::Read()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Read(m_Key, &m_Value, m_Value);
}

template <>
void CConfigValue<wxString>::Read()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
    {
        // Read takes the default by reference while it writes to m_Value, so the default is a
        // separate copy.
        const wxString fallback = m_Value;
        config->Read(m_Key, &m_Value, fallback);
    }
}

template <>
void CConfigValue<int>::Write()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(m_Key, static_cast<long>(m_Value));
}

template <>
void CConfigValue<bool>::Write()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(m_Key, m_Value);
}

template <>
void CConfigValue<wxString>::Write()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(m_Key, m_Value);
}

// These instantiations emit the remaining members, such as Init, for the three supported types.
template class CConfigValue<int>;
template class CConfigValue<bool>;
template class CConfigValue<wxString>;
