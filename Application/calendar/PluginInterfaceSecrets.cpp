// The exports that hand out the machine id, stored passwords and the
// network settings. Passwords pass through here in the clear: nothing here
// logs them.
#include "PluginInterface.h"

#include "Config.h"
#include "CoreServices.h"
#include "DownloadThread.h"
#include "PasswordManager.h"

extern "C" wxMemoryBuffer& Vantorelle_GetMachineID(wxMemoryBuffer& buffer)
{
    buffer = CPasswordManager::GetMachineID();
    return buffer;
}

extern "C" long Vantorelle_Encode(wxString& password, const wxString& account)
{
    if (password.empty())
        return 0;
    const long length = static_cast<long>(password.length());
    // A password that could not be stored does not stay in the caller's
    // text either: whatever the caller saves must never be the password
    // itself.
    password = CPasswordManager::StorePassword(password, account);
    return password.empty() ? 0 : length;
}

extern "C" long Vantorelle_Decode(wxString& stored, const wxString& account)
{
    if (stored.empty())
        return 0;
    const long length = static_cast<long>(stored.length());
    stored = CPasswordManager::RestorePassword(stored, account);
    return length;
}

extern "C" void Vantorelle_GetNetworkParameters(NetworkParameters* parameters, bool* simultaneousTransfer)
{
    const CConfig* config = GetCoreConfig();
    if (!config)
        return;
    if (parameters)
    {
        const DownloadSettings proxy = DownloadSettings::FromConfig(config);
        parameters->m_Server = proxy.m_ProxyServer;
        parameters->m_User = Vantorelle_UrlEncode(proxy.m_ProxyUser);
        // Still in its stored form; the plug-in decodes it when it connects.
        parameters->m_Password = Vantorelle_UrlEncode(proxy.m_ProxyPassword);
        parameters->m_ProxyType = proxy.m_ProxyType;
        parameters->m_RetryIfProxyFails = proxy.m_RetryIfProxyFails;
        parameters->m_HTTPServerPort = config->m_HTTPServerPort.m_Value;
    }
    if (simultaneousTransfer)
        *simultaneousTransfer = config->m_SimultaneousTransfer.m_Value;
}
