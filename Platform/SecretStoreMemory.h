#pragma once

#include "SecretStore.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

// Secrets kept in this process only, for tests and for runs without a
// desktop session. Set m_Available false to behave like a desktop on which
// no secret service answers.
class CSecretStoreMemory : public CSecretStore
{
public:
    eSecretStatus Add(const wxString& service, const wxString& account, const wxMemoryBuffer& data) override;
    eSecretStatus Find(const wxString& service, const wxString& account, wxMemoryBuffer& data) override;
    eSecretStatus Remove(const wxString& service, const wxString& account) override;

    // Number of items held.
    size_t Count() const;

    bool m_Available = true;

private:
    mutable std::mutex m_Lock;
    std::map<std::pair<std::string, std::string>, std::string> m_Items;
};
