// The exports that hand plug-ins the machine id, their stored passwords and
// the network settings.
#include "Cipher.h"
#include "Config.h"
#include "ConfigFile.h"
#include "NetTestSupport.h"
#include "PasswordManager.h"
#include "PluginInterface.h"
#include "SecretStoreFixture.h"
#include "Util.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
// Runs the exported Vantorelle_ functions as a plug-in would call them, on top of the fixture's
// model, services and in-memory secret store. A password goes through Encode and comes back
// through Decode; both overwrite the text in place and return a length. The machine id is set on
// the password manager first and then read through the caller's buffer. Network settings are put
// into the model and copied out into a structure and a flag. What a test changes in the model or
// services decides which stored form or failure it reaches.
class PluginSecrets : public SecretStoreFixture
{
};
} // namespace

TEST_F(PluginSecrets, TheMachineIDIsTheOneTheApplicationSet)
{
    CPasswordManager::SetMachineID("QwErTyUi");
    wxMemoryBuffer buffer;
    // The export fills the caller's buffer and returns a reference to that same object, so the
    // address check would catch a hidden copy.
    wxMemoryBuffer& result = Vantorelle_GetMachineID(buffer);
    EXPECT_EQ(&result, &buffer);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen()), "QwErTyUi");

    // What a plug-in enciphers under it, Decode reads back.
    const char plain[] = "legacy-pass";
    wxMemoryBuffer bytes;
    bytes.AppendData(plain, sizeof(plain)); // with its NUL
    wxMemoryBuffer key = buffer;
    wxString stored = CUtil::BufferToString(CCipher::Encrypt(bytes, key));
    // Taken before the call because Decode overwrites stored. Its result is the length of the
    // enciphered text it was given, not of the password it leaves behind.
    const long length = static_cast<long>(stored.length());
    EXPECT_EQ(Vantorelle_Decode(stored, "erin"), length);
    EXPECT_EQ(stored, "legacy-pass");
}

TEST_F(PluginSecrets, EncodeAndDecodeRoundTripInEveryStoredForm)
{
    // Custom encoding wins over a secret store that answers: the third row still expects the rs:
    // prefix and no entry in the store.
    struct Case
    {
        const char* what;
        bool secretServiceAnswers;
        bool customEncoding;
        const char* prefix;
    } cases[] = {
        {"secret store", true, false, "os:"},
        {"no secret service", false, false, "rs:"},
        {"custom encoding", true, true, "rs:"},
    };
    // The two umlauts make characters and bytes differ, 13 against 15 in UTF-8, so a returned byte
    // count would fail the length check.
    const wxString password = wxString::FromUTF8("p\xc3\xa4ss w\xc3\xb6rd;=&%");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh store for each case, so Count starts from zero and shows what this one Encode
        // call added.
        CSecretStoreMemory secrets;
        secrets.m_Available = c.secretServiceAnswers;
        CSecretStore::Set(&secrets);
        m_Model->m_UseCustomPasswordEncoding.m_Value = c.customEncoding;
        LogToFile log;

        // Called from a worker thread, as calendar handlers do.
        wxString text = password;
        long encoded = -1;
        // The join comes before any result is read, so the variables captured by reference outlive
        // the thread and its writes are visible here.
        std::thread([&] { encoded = Vantorelle_Encode(text, "account"); }).join();
        EXPECT_EQ(encoded, static_cast<long>(password.length()));
        EXPECT_TRUE(text.StartsWith(c.prefix)) << text;
        EXPECT_EQ(text.Find(password), wxNOT_FOUND);
        EXPECT_EQ(secrets.Count(), c.secretServiceAnswers && !c.customEncoding ? 1u : 0u);

        const long storedLength = static_cast<long>(text.length());
        long decoded = -1;
        std::thread([&] { decoded = Vantorelle_Decode(text, "account"); }).join();
        EXPECT_EQ(decoded, storedLength);
        EXPECT_EQ(text, password);
        EXPECT_EQ(log.Text().find(std::string(password.utf8_str())), std::string::npos);
        // Puts the fixture's store back before the local one is destroyed at the end of the pass;
        // otherwise the global pointer would dangle.
        CSecretStore::Set(&m_Secrets);
    }
}

TEST_F(PluginSecrets, EmptyTextsAndFailuresLeaveNoPasswordBehind)
{
    wxString empty;
    EXPECT_EQ(Vantorelle_Encode(empty, "a"), 0);
    EXPECT_EQ(Vantorelle_Decode(empty, "a"), 0);
    EXPECT_TRUE(empty.empty());

    // With no place for the key the password cannot be stored: the caller
    // gets an empty text and 0, never its password to save.
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    m_Services.m_Folders.m_Settings = m_Services.m_Root.Path() + "missing/folder/";
    LogToFile log;
    wxString text = "hunter2";
    EXPECT_EQ(Vantorelle_Encode(text, "frank"), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(log.Text().find("hunter2"), std::string::npos);
}

TEST_F(PluginSecrets, NetworkParametersComeFromTheSettings)
{
    // Custom encoding gives the stored proxy password its rs: prefix, which the URL-encoded check
    // below expects as rs%3A.
    m_Model->m_UseCustomPasswordEncoding.m_Value = true;
    m_Model->m_ProxyServer.m_Value = "proxy.example:3128";
    m_Model->m_ProxyUser.m_Value = "walter@corp";
    const wxString stored = CPasswordManager::StorePassword("s3cr:t", "Proxy");
    m_Model->m_ProxyPassword.m_Value = stored;
    m_Model->m_ProxyType.m_Value = 2;
    m_Model->m_RetryIfProxyFails.m_Value = true;
    m_Model->m_HTTPServerPort.m_Value = 40001;
    m_Model->m_SimultaneousTransfer.m_Value = true;

    NetworkParameters parameters;
    bool simultaneous = false;
    std::thread([&] { Vantorelle_GetNetworkParameters(&parameters, &simultaneous); }).join();
    EXPECT_EQ(parameters.m_Server, "proxy.example:3128");
    EXPECT_EQ(parameters.m_User, "walter%40corp");
    // The stored form, URL-encoded: never the password itself.
    EXPECT_EQ(parameters.m_Password, Vantorelle_UrlEncode(stored));
    EXPECT_TRUE(parameters.m_Password.StartsWith("rs%3A"));
    EXPECT_EQ(parameters.m_ProxyType, 2);
    EXPECT_TRUE(parameters.m_RetryIfProxyFails);
    EXPECT_EQ(parameters.m_HTTPServerPort, 40001);
    EXPECT_TRUE(simultaneous);

    // Each output only when given.
    NetworkParameters alone;
    Vantorelle_GetNetworkParameters(&alone, nullptr);
    EXPECT_EQ(alone.m_Server, "proxy.example:3128");
    m_Model->m_SimultaneousTransfer.m_Value = false;
    // The flag still holds true from the first call, so reading false proves that this call wrote
    // it although the structure was null.
    Vantorelle_GetNetworkParameters(nullptr, &simultaneous);
    EXPECT_FALSE(simultaneous);
    Vantorelle_GetNetworkParameters(nullptr, nullptr);

    // Without settings nothing is filled.
    m_Services.m_Config = nullptr;
    NetworkParameters untouched;
    // The text "kept" and the flag set to true are markers: an export that wrote defaults would
    // replace them.
    untouched.m_Server = "kept";
    simultaneous = true;
    Vantorelle_GetNetworkParameters(&untouched, &simultaneous);
    EXPECT_EQ(untouched.m_Server, "kept");
    EXPECT_TRUE(simultaneous);
}
