/*
 * Turns passwords into text that settings can hold, and back. The prefix of the stored text
 * chooses the way back: "os:" means the password lies in the secret store under the account, "rs:"
 * that the text itself holds it encrypted with the random seed, and no prefix that it is decrypted
 * with the machine ID. StorePassword writes only the two prefixed forms. The machine ID is shared
 * state behind a lock, and must be set before a text without prefix is restored.
 */
#include "PasswordManager.h"

#include "Cipher.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "SecretStore.h"
#include "Util.h"

#include <cstring>
#include <mutex>
#include <string>

const char* const CPasswordManager::c_DefaultMachineID = CConfig::c_DefaultMachineID;

namespace
{
const char* const c_Service = "Vantorelle";

std::mutex g_MachineIDLock;
std::string g_MachineID = CPasswordManager::c_DefaultMachineID;

// The closing NUL is stored with the text, so TextUpToNul can tell where the password ends
// whatever bytes follow it: "ab" becomes three bytes, an empty password one.
wxMemoryBuffer PlainBytes(const wxString& password)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    wxMemoryBuffer plain;
    plain.AppendData(utf8.data(), utf8.length());
    const char zero = 0;
    plain.AppendData(&zero, 1);
    return plain;
}

// The bytes read as UTF-8 up to their first NUL.
wxString TextUpToNul(const wxMemoryBuffer& bytes)
{
    const char* data = static_cast<const char*>(bytes.GetData());
    const size_t length = bytes.GetDataLen();
    const void* nul = length ? memchr(data, 0, length) : nullptr;
    const size_t used = nul ? static_cast<const char*>(nul) - data : length;
    return wxString::FromUTF8(data, used);
}

bool UseCustomEncoding()
{
    CConfig* config = GetCoreConfig();
    return config && config->m_UseCustomPasswordEncoding.m_Value;
}
} // namespace

void CPasswordManager::Initialize()
{
    SetMachineID(c_DefaultMachineID);
}

void CPasswordManager::SetMachineID(const wxString& machineID)
{
    std::lock_guard<std::mutex> lock(g_MachineIDLock);
    g_MachineID = std::string(machineID.utf8_str());
}

wxMemoryBuffer CPasswordManager::GetMachineID()
{
    std::lock_guard<std::mutex> lock(g_MachineIDLock);
    wxMemoryBuffer id;
    id.AppendData(g_MachineID.data(), g_MachineID.size());
    return id;
}

// Only the account name is appended to out; the secret itself goes to the store.
bool CPasswordManager::EncryptData(const wxMemoryBuffer& plain, wxMemoryBuffer& out, const wxString& account)
{
    if (CSecretStore::AddItem(c_Service, account, plain) != SECRET_OK)
        return false;
    const wxScopedCharBuffer name = account.utf8_str();
    out.AppendData(name.data(), name.length());
    return true;
}

bool CPasswordManager::DecryptData(wxMemoryBuffer& out, const wxString& account)
{
    return CSecretStore::FindItem(c_Service, account, out) == SECRET_OK;
}

bool CPasswordManager::ForgetPassword(const wxString& account)
{
    return CSecretStore::RemoveItem(c_Service, account) == SECRET_OK;
}

wxString CPasswordManager::StorePassword(const wxString& password, const wxString& account)
{
    wxMemoryBuffer plain = PlainBytes(password);
    // When the secret store refuses the item, control falls through to the seed encoding, so this
    // setting is not the only way to an "rs:" text.
    if (!UseCustomEncoding())
    {
        wxMemoryBuffer name;
        if (EncryptData(plain, name, account))
            return "os:" + CUtil::BufferToString(name);
    }

    // An existing seed is reused and a new one made only when there is none: RestorePassword
    // decrypts every "rs:" text with the current seed, so replacing it would make those already
    // stored unreadable.
    wxMemoryBuffer seed = CUtil::GetRandomSeed();
    if (seed.GetDataLen() == 0)
        seed = CUtil::CreateRandomSeed();
    if (seed.GetDataLen() == 0)
    {
        // Without a seed the key would be the nonce alone, which heads the
        // stored text: the password would be as good as in the clear.
        CLog::Error("Unable to store the password: no key for the password encoding");
        return wxEmptyString;
    }
    wxMemoryBuffer key = seed;
    return "rs:" + CUtil::BufferToString(CCipher::Encrypt(plain, key));
}

wxString CPasswordManager::RestorePassword(const wxString& stored, const wxString& account)
{
    wxString rest;
    if (stored.StartsWith("os:", &rest))
    {
        // The account must be the one given to StorePassword, since the lookup goes by it and not
        // by the name in the stored text.
        wxMemoryBuffer data;
        if (DecryptData(data, account))
            return TextUpToNul(data);
        CLog::ErrorArgs(L"Failed to decrypt the data: %s", static_cast<const wchar_t*>(stored.wc_str()));
        return rest;
    }

    wxMemoryBuffer key;
    wxMemoryBuffer data;
    if (stored.StartsWith("rs:", &rest))
    {
        key = CUtil::GetRandomSeed();
        data = CUtil::StringToBuffer(rest);
    }
    else
    {
        key = GetMachineID();
        data = CUtil::StringToBuffer(stored);
    }
    return TextUpToNul(CCipher::Decrypt(data, key));
}
