#pragma once

#include "SecretStore.h"

#ifdef VT_HAVE_LIBSECRET

// Generic passwords in the desktop's Secret Service (GNOME Keyring, KWallet
// and the like) through libsecret, in the default collection. Items carry
// the attributes "service" and "account".
class CSecretStoreLibsecret : public CSecretStore
{
public:
    eSecretStatus Add(const wxString& service, const wxString& account, const wxMemoryBuffer& data) override;
    eSecretStatus Find(const wxString& service, const wxString& account, wxMemoryBuffer& data) override;
    eSecretStatus Remove(const wxString& service, const wxString& account) override;
};

#endif
