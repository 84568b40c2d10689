#pragma once

#include <wx/buffer.h>
#include <wx/string.h>

// Outcome of a secret-store call.
enum eSecretStatus
{
    SECRET_OK = 0,
    // Add: an item already exists for the service and account; it is kept.
    SECRET_EXISTS,
    // Find: no item for the service and account.
    SECRET_NOT_FOUND,
    // The service answered but refused (locked collection, dismissed prompt,
    // bad reply).
    SECRET_FAILED,
    // No secret service answers at all; the caller applies its own fallback.
    SECRET_NO_SERVICE,
};

// Generic passwords kept outside the settings file, addressed by a service
// name and an account name. An add never replaces: an add for an existing
// item fails with SECRET_EXISTS; whoever replaces a secret removes the old
// item first.
//
// The store in use is process-wide and may be called from any thread.
class CSecretStore
{
public:
    virtual ~CSecretStore() = default;

    virtual eSecretStatus Add(const wxString& service, const wxString& account,
                              const wxMemoryBuffer& data) = 0;
    // On SECRET_OK the item's data is appended to `data`.
    virtual eSecretStatus Find(const wxString& service, const wxString& account, wxMemoryBuffer& data) = 0;
    // SECRET_NOT_FOUND when there is no such item.
    virtual eSecretStatus Remove(const wxString& service, const wxString& account) = 0;

    // Calls on the store in use; SECRET_NO_SERVICE when there is none.
    static eSecretStatus AddItem(const wxString& service, const wxString& account,
                                 const wxMemoryBuffer& data);
    static eSecretStatus FindItem(const wxString& service, const wxString& account, wxMemoryBuffer& data);
    static eSecretStatus RemoveItem(const wxString& service, const wxString& account);

    // The store in use: the one set last, else the desktop's secret service
    // when this build has it, else null.
    static CSecretStore* Get();
    // Replaces the store in use (null goes back to the default). The caller
    // keeps ownership and must not delete it while it is set.
    static void Set(CSecretStore* store);
};
