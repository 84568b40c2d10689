/*
 * Passes each secret operation to the current store: the one given to Set, or else the default.
 * The item functions ask Get at every call and answer SECRET_NO_SERVICE when it returns null.
 */
#include "SecretStore.h"

#include "SecretStoreLibsecret.h"

#include <atomic>

namespace
{
// Not deleted here, so a store that is set must outlive the calls using it.
std::atomic<CSecretStore*> g_Override{nullptr};

CSecretStore* DefaultStore()
{
#ifdef VT_HAVE_LIBSECRET
    // Built on the first call that finds no override, then kept until exit.
    static CSecretStoreLibsecret store;
    return &store;
#else
    return nullptr;
#endif
}
} // namespace

CSecretStore* CSecretStore::Get()
{
    CSecretStore* store = g_Override.load();
    return store ? store : DefaultStore();
}

void CSecretStore::Set(CSecretStore* store)
{
    g_Override.store(store);
}

eSecretStatus CSecretStore::AddItem(const wxString& service, const wxString& account,
                                    const wxMemoryBuffer& data)
{
    CSecretStore* store = Get();
    return store ? store->Add(service, account, data) : SECRET_NO_SERVICE;
}

eSecretStatus CSecretStore::FindItem(const wxString& service, const wxString& account, wxMemoryBuffer& data)
{
    CSecretStore* store = Get();
    return store ? store->Find(service, account, data) : SECRET_NO_SERVICE;
}

eSecretStatus CSecretStore::RemoveItem(const wxString& service, const wxString& account)
{
    CSecretStore* store = Get();
    return store ? store->Remove(service, account) : SECRET_NO_SERVICE;
}
