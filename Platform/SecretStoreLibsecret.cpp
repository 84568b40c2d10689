/*
 * Keeps passwords in the desktop's Secret Service through libsecret's blocking calls. Add and Find
 * both go through Lookup, which Add runs first as a pure existence check before it stores
 * anything, while Remove clears by the same attributes. Each call passes the one shared schema and
 * the service and account as UTF-8 strings. A GError from any of them ends in FromError, which
 * turns it into a status and frees it.
 */
#include "SecretStoreLibsecret.h"

#ifdef VT_HAVE_LIBSECRET

#include <libsecret/secret.h>

namespace
{
// Built once, on the first call, and kept for the life of the process, so the returned pointer
// stays valid.
const SecretSchema* Schema()
{
    static const SecretSchema schema = []
    {
        // Zero-filled, so the null name after the two attributes ends the list.
        SecretSchema s{};
        // With SECRET_SCHEMA_NONE the schema name takes part in matching: after a rename, items
        // stored earlier would no longer be found.
        s.name = "org.vantorelle.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "service";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "account";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// A missing session bus or a bus without a Secret Service provider comes
// back as a D-Bus or I/O error; a locked collection or a dismissed unlock
// prompt as libsecret's own errors or a cancellation.
eSecretStatus FromError(GError* error)
{
    eSecretStatus status = SECRET_FAILED;
    if (error->domain == G_DBUS_ERROR || (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED))
        status = SECRET_NO_SERVICE;
    // Takes over the error: domain and code must be read before this, and the caller must not
    // touch it afterwards.
    g_error_free(error);
    return status;
}

// A null `data` asks only whether the item exists.
eSecretStatus Lookup(const wxString& service, const wxString& account, wxMemoryBuffer* data)
{
    GError* error = nullptr;
    // The attribute list is variadic: name and value pairs closed by a null. The casts are needed
    // because utf8_str() returns a buffer object; those temporaries last until the call returns.
    SecretValue* value = secret_password_lookup_binary_sync(
        Schema(), nullptr, &error, "service", static_cast<const char*>(service.utf8_str()), "account",
        static_cast<const char*>(account.utf8_str()), nullptr);
    if (error)
    {
        if (value)
            secret_value_unref(value);
        return FromError(error);
    }
    // No value and no error means that nothing matched.
    if (!value)
        return SECRET_NOT_FOUND;
    if (data)
    {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        data->AppendData(bytes, length);
    }
    secret_value_unref(value);
    return SECRET_OK;
}
} // namespace

eSecretStatus CSecretStoreLibsecret::Add(const wxString& service, const wxString& account,
                                         const wxMemoryBuffer& data)
{
    // The Secret Service replaces an item with the same attributes on store;
    // an existing item must be kept and the add refused instead.
    const eSecretStatus existing = Lookup(service, account, nullptr);
    if (existing == SECRET_OK)
        return SECRET_EXISTS;
    // Only a clear "not found" lets the store go ahead; a refused or unanswered lookup is handed
    // back as it is.
    if (existing != SECRET_NOT_FOUND)
        return existing;

    SecretValue* value = secret_value_new(static_cast<const gchar*>(data.GetData()),
                                          static_cast<gssize>(data.GetDataLen()), "application/octet-stream");
    // For display in keyring tools; lookups go by the attributes, not by this text.
    const wxString label = service + ": " + account;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.utf8_str(), value, nullptr, &error, "service",
        static_cast<const char*>(service.utf8_str()), "account", static_cast<const char*>(account.utf8_str()),
        nullptr);
    secret_value_unref(value);
    if (error)
        return FromError(error);
    return stored ? SECRET_OK : SECRET_FAILED;
}

eSecretStatus CSecretStoreLibsecret::Find(const wxString& service, const wxString& account,
                                          wxMemoryBuffer& data)
{
    return Lookup(service, account, &data);
}

eSecretStatus CSecretStoreLibsecret::Remove(const wxString& service, const wxString& account)
{
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(
        Schema(), nullptr, &error, "service", static_cast<const char*>(service.utf8_str()), "account",
        static_cast<const char*>(account.utf8_str()), nullptr);
    if (error)
        return FromError(error);
    // False without an error means that nothing matched.
    return removed ? SECRET_OK : SECRET_NOT_FOUND;
}

#endif
