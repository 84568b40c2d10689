#pragma once

#include <wx/confbase.h>

// Switches the configuration's environment-variable expansion off for the
// life of the object, and back to what it was afterwards: texts read while
// it lives keep "$name" exactly as written, instead of the value of an
// environment variable of that name. A null configuration is allowed.
class CExpansionOff
{
public:
    explicit CExpansionOff(wxConfigBase* config)
        : m_Config(config), m_WasOn(config && config->IsExpandingEnvVars())
    {
        if (m_Config)
            m_Config->SetExpandEnvVars(false);
    }
    ~CExpansionOff()
    {
        if (m_Config)
            m_Config->SetExpandEnvVars(m_WasOn);
    }
    CExpansionOff(const CExpansionOff&) = delete;
    CExpansionOff& operator=(const CExpansionOff&) = delete;

private:
    wxConfigBase* m_Config;
    bool m_WasOn;
};
