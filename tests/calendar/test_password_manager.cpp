/*
 * Tests the trip of a password into its stored text and back. A stored value either names an item
 * in the secret store ("os:"), carries cipher text made with the local seed ("rs:"), or has no
 * prefix and is read with the machine ID. The fixture supplies a secret store in memory, the
 * settings model and the folders, and tests change these before they store. The last test follows
 * a proxy password through the download settings up to the point where it is restored.
 */
#include "Cipher.h"
#include "Config.h"
#include "ConfigFile.h"
#include "DownloadThread.h"
#include "NetTestSupport.h"
#include "PasswordManager.h"
#include "SecretStoreFixture.h"
#include "Util.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PasswordStore : public SecretStoreFixture
{
};

// Copies by length rather than up to the first zero, so a terminator stored in the buffer shows up
// in comparisons.
std::string Bytes(const wxMemoryBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
}

// A value in the read-only form: Base64 of the cipher under `key`.
wxString MachineForm(const wxString& password, const char* key)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    wxMemoryBuffer plain;
    // The terminating zero is encrypted with the text, so "new" gives four plain bytes. The key
    // below goes in without its terminator.
    plain.AppendData(utf8.data(), utf8.length() + 1);
    wxMemoryBuffer keyBytes;
    keyBytes.AppendData(key, strlen(key));
    return CUtil::BufferToString(CCipher::Encrypt(plain, keyBytes));
}
} // namespace

TEST_F(PasswordStore, ByDefaultThePasswordGoesToTheSecretStore)
{
    const wxString stored = CPasswordManager::StorePassword("hunter2", "alice");
    EXPECT_EQ(stored, "os:YWxpY2U="); // Base64 of "alice"
    ASSERT_EQ(m_Secrets.Count(), 1u);
    wxMemoryBuffer item;
    ASSERT_EQ(m_Secrets.Find("Vantorelle", "alice", item), SECRET_OK);
    // Seven letters and the stored terminator make eight bytes. The length is given because a
    // string built from the bare literal would stop at the zero.
    EXPECT_EQ(Bytes(item), std::string("hunter2\0", 8));

    EXPECT_EQ(CPasswordManager::RestorePassword(stored, "alice"), "hunter2");
}

TEST_F(PasswordStore, WhereTheSecretStoreRefusesTheSeedCipherIsUsed)
{
    struct Case
    {
        const char* m_What;
        bool m_Available;
        bool m_Occupied;
    } cases[] = {{"item exists", true, true}, {"no secret service", false, false}};
    for (const Case& c : cases)
    {
        // A store for each case, so the item left by the first case cannot influence the second.
        CSecretStoreMemory secrets;
        CSecretStore::Set(&secrets);
        // Takes the name "bob" while the store still accepts items, so the next call for the same
        // name meets an existing item.
        if (c.m_Occupied)
            CPasswordManager::StorePassword("first", "bob");
        secrets.m_Available = c.m_Available;

        // Nine characters but 13 bytes in UTF-8, so a mix-up of the two lengths would damage the
        // restored text.
        const wxString stored = CPasswordManager::StorePassword("p\u00e4ssw\u00f6rd\u20ac", "bob");
        EXPECT_TRUE(stored.StartsWith("rs:")) << c.m_What << ": " << stored;
        EXPECT_EQ(CPasswordManager::RestorePassword(stored, "bob"), wxString("p\u00e4ssw\u00f6rd\u20ac"))
            << c.m_What;
        EXPECT_EQ(CUtil::GetRandomSeed().GetDataLen(), 4u) << c.m_What;
        // The local store ends with this pass of the loop, so the fixture's store must be set
        // again before that.
        CSecretStore::Set(&m_Secrets);
    }
}

TEST_F(PasswordStore, CustomEncodingNeverTouchesTheSecretStore)
{
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    const wxString first = CPasswordManager::StorePassword("s3cret", "carol");
    const wxString second = CPasswordManager::StorePassword("s3cret", "carol");
    EXPECT_TRUE(first.StartsWith("rs:"));
    EXPECT_NE(first, second); // a fresh nonce each time
    EXPECT_EQ(CPasswordManager::RestorePassword(first, "carol"), "s3cret");
    EXPECT_EQ(CPasswordManager::RestorePassword(second, "carol"), "s3cret");
    EXPECT_EQ(m_Secrets.Count(), 0u);
}

TEST_F(PasswordStore, ValuesWithoutPrefixAreReadWithTheMachineID)
{
    const wxString stored = MachineForm("old-password", CPasswordManager::c_DefaultMachineID);
    EXPECT_EQ(CPasswordManager::RestorePassword(stored, "dave"), "old-password");

    // The id comes from the settings: another value reads other data.
    CPasswordManager::SetMachineID("Otherkey");
    EXPECT_NE(CPasswordManager::RestorePassword(stored, "dave"), "old-password");
    EXPECT_EQ(CPasswordManager::RestorePassword(MachineForm("new", "Otherkey"), "dave"), "new");
}

TEST_F(PasswordStore, AMissingSecretStoreItemIsLoggedAndGivesTheTextAfterThePrefix)
{
    LogToFile log;
    // The text after the prefix is Base64 of "erin", but no item of that name was stored. The
    // result is that text as it stands, not the decoded name.
    EXPECT_EQ(CPasswordManager::RestorePassword("os:ZXJpbg==", "erin"), "ZXJpbg==");
    EXPECT_NE(log.Text().find("ERROR: Failed to decrypt the data: os:ZXJpbg=="), std::string::npos);
}

TEST_F(PasswordStore, WithoutASeedNothingIsStoredInAReadableForm)
{
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    // This folder does not exist, so no seed can be kept there.
    m_Services.m_Folders.m_Settings = m_Services.m_Root.Path() + "missing/folder/";
    LogToFile log;
    EXPECT_EQ(CPasswordManager::StorePassword("hunter2", "frank"), "");
    const std::string text = log.Text();
    EXPECT_NE(text.find("ERROR: Unable to store the password"), std::string::npos) << text;
    // The error may be logged, but the password itself must not appear in it.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST_F(PasswordStore, DamagedOrShortCipherTextGivesNoError)
{
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    CPasswordManager::StorePassword("x", "gina"); // makes the seed
    // The seed exists by now, so the empty results come from the values themselves.
    EXPECT_EQ(CPasswordManager::RestorePassword("rs:", "gina"), "");
    EXPECT_EQ(CPasswordManager::RestorePassword("rs:AAECAwQFBgcICQ==", "gina"), ""); // ten bytes: nonce only
    EXPECT_EQ(CPasswordManager::RestorePassword("", "gina"), "");
}

TEST_F(PasswordStore, DownloadsTakeTheProxySettingsAndRestoreTheProxyPassword)
{
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    m_Model->m_ProxyServer.m_Value = "proxy.example:3128";
    m_Model->m_ProxyUser.m_Value = "walter";
    // The password has a colon of its own, which must not be confused with the one that ends the
    // prefix.
    m_Model->m_ProxyPassword.m_Value = CPasswordManager::StorePassword("s3cr:t", "Proxy");
    m_Model->m_ProxyType.m_Value = 2;
    m_Model->m_RetryIfProxyFails.m_Value = true;
    m_Model->m_StartupDelaySecs.m_Value = 7;

    const DownloadSettings settings = DownloadSettings::FromConfig(m_Model.get());
    EXPECT_EQ(settings.m_ProxyServer, "proxy.example:3128");
    EXPECT_EQ(settings.m_ProxyUser, "walter");
    EXPECT_EQ(settings.m_ProxyType, 2);
    EXPECT_TRUE(settings.m_RetryIfProxyFails);
    EXPECT_EQ(settings.m_StartupDelaySecs, 7);
    // The thread keeps the stored form; the password is restored only for
    // the transfer.
    EXPECT_TRUE(settings.m_ProxyPassword.StartsWith("rs:"));
    ASSERT_TRUE(settings.m_RestorePassword);
    EXPECT_EQ(settings.m_RestorePassword(settings.m_ProxyPassword), "s3cr:t");

    // Without a model the default of 5 applies, not the 7 set above.
    EXPECT_EQ(DownloadSettings::FromConfig(nullptr).m_StartupDelaySecs, 5);
}
