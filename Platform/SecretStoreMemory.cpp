/*
 * Holds secrets in a map keyed by the service and account pair in UTF-8, with a mutex around each
 * access to the map; nothing outlives the object.
 */
#include "SecretStoreMemory.h"

eSecretStatus CSecretStoreMemory::Add(const wxString& service, const wxString& account,
                                      const wxMemoryBuffer& data)
{
    if (!m_Available)
        return SECRET_NO_SERVICE;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto key = std::make_pair(std::string(service.utf8_str()), std::string(account.utf8_str()));
    // Refused before operator[] below could touch the entry, so the first secret stays.
    if (m_Items.count(key))
        return SECRET_EXISTS;
    // Assigned with an explicit length, so zero bytes inside the secret survive.
    m_Items[key].assign(static_cast<const char*>(data.GetData()), data.GetDataLen());
    return SECRET_OK;
}

eSecretStatus CSecretStoreMemory::Find(const wxString& service, const wxString& account, wxMemoryBuffer& data)
{
    if (!m_Available)
        return SECRET_NO_SERVICE;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found =
        m_Items.find(std::make_pair(std::string(service.utf8_str()), std::string(account.utf8_str())));
    if (found == m_Items.end())
        return SECRET_NOT_FOUND;
    // Appends after whatever the caller's buffer already holds.
    data.AppendData(found->second.data(), found->second.size());
    return SECRET_OK;
}

eSecretStatus CSecretStoreMemory::Remove(const wxString& service, const wxString& account)
{
    if (!m_Available)
        return SECRET_NO_SERVICE;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto key = std::make_pair(std::string(service.utf8_str()), std::string(account.utf8_str()));
    // erase returns the number of entries removed, here 0 or 1.
    return m_Items.erase(key) ? SECRET_OK : SECRET_NOT_FOUND;
}

size_t CSecretStoreMemory::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Items.size();
}
