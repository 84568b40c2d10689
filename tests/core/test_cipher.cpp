#include "Cipher.h"

#include <wx/log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
wxMemoryBuffer Bytes(const std::string& bytes)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(bytes.data(), bytes.size());
    return buffer;
}

wxMemoryBuffer FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return Bytes(bytes);
}

std::string Text(const wxMemoryBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
}

std::string Hex(const wxMemoryBuffer& buffer)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : Text(buffer))
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// A fresh copy that shares no data with the original (wxMemoryBuffer copies
// share their bytes).
wxMemoryBuffer Copy(const wxMemoryBuffer& buffer)
{
    return Bytes(Text(buffer));
}

std::string RC4(const wxMemoryBuffer& key, const wxMemoryBuffer& data)
{
    wxMemoryBuffer state = CCipher::Setup(key);
    wxMemoryBuffer out = Copy(data);
    EXPECT_TRUE(CCipher::Crypt(state, out));
    return Hex(out);
}
} // namespace

TEST(Cipher, PublishedRc4Vectors)
{
    const struct
    {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RC4(Bytes(c.key), Bytes(c.plain)), c.cipher) << c.key;
}

// RFC 6229 keystreams (enciphering zero bytes gives the keystream itself).
TEST(Cipher, Rfc6229Keystreams)
{
    const struct
    {
        const char* key;
        size_t offset;
        const char* stream;
    } cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    };
    for (const auto& c : cases)
    {
        const std::string stream = RC4(FromHex(c.key), Bytes(std::string(c.offset + 16, '\0')));
        EXPECT_EQ(stream.substr(c.offset * 2), c.stream) << c.key << " at " << c.offset;
    }
}

// Ten nonce bytes, then RC4 under key + nonce; the nonce is also appended to
// the caller's key and the plaintext is enciphered in place.
TEST(Cipher, EncryptLayoutAndSideEffects)
{
    const std::string secret("hunter2\0", 8);
    wxMemoryBuffer plain = Bytes(secret);
    wxMemoryBuffer key = Bytes("seed");
    const wxMemoryBuffer out = CCipher::Encrypt(plain, key);

    ASSERT_EQ(out.GetDataLen(), secret.size() + 10);
    const std::string nonce = Text(out).substr(0, 10);
    EXPECT_EQ(Text(key), "seed" + nonce);
    EXPECT_EQ(Text(plain), Text(out).substr(10));
    EXPECT_EQ(Hex(plain), RC4(Bytes("seed" + nonce), Bytes(secret)));
}

TEST(Cipher, EncryptDecryptRoundTrip)
{
    std::string binary;
    for (int i = 0; i < 300; ++i)
        binary += static_cast<char>(i * 7);
    for (const std::string& secret : {std::string("x"), std::string("pässwörd\0", 11), binary})
    {
        const wxMemoryBuffer key = Bytes("the key");
        wxMemoryBuffer plain = Bytes(secret);
        wxMemoryBuffer encryptKey = Copy(key);
        const wxMemoryBuffer cipher = CCipher::Encrypt(plain, encryptKey);
        EXPECT_EQ(cipher.GetDataLen(), secret.size() + 10);

        wxMemoryBuffer decryptKey = Copy(key);
        EXPECT_EQ(Text(CCipher::Decrypt(cipher, decryptKey)), secret);
        EXPECT_EQ(Text(decryptKey), Text(encryptKey));

        // A wrong key gives bytes of the same length, not an error. The
        // nonce is random, so a one-byte secret comes out right once in
        // 256 runs: only longer ones must differ.
        wxMemoryBuffer wrongKey = Bytes("another key");
        const wxMemoryBuffer garbage = CCipher::Decrypt(cipher, wrongKey);
        EXPECT_EQ(garbage.GetDataLen(), secret.size());
        if (secret.size() > 8)
            EXPECT_NE(Text(garbage), secret);
    }
}

// A value stored by an earlier run: nonce 1032547698badcfe0123, key "seed",
// plaintext "hunter2" and a NUL.
TEST(Cipher, DecryptsStoredValue)
{
    wxMemoryBuffer key = Bytes("seed");
    const wxMemoryBuffer plain = CCipher::Decrypt(FromHex("1032547698badcfe0123f4560bc34708532b"), key);
    EXPECT_EQ(Text(plain), std::string("hunter2\0", 8));
    EXPECT_EQ(Hex(key), Hex(Bytes("seed")) + "1032547698badcfe0123");
}

TEST(Cipher, ShortInputDecryptsToNothingAndLeavesKeyAlone)
{
    for (size_t length : {0u, 1u, 9u, 10u})
    {
        wxMemoryBuffer key = Bytes("seed");
        EXPECT_EQ(CCipher::Decrypt(Bytes(std::string(length, 'a')), key).GetDataLen(), 0u) << length;
        EXPECT_EQ(Text(key), "seed") << length;
    }
    // An empty plaintext still carries its nonce.
    wxMemoryBuffer empty;
    wxMemoryBuffer key = Bytes("seed");
    EXPECT_EQ(CCipher::Encrypt(empty, key).GetDataLen(), 10u);
}

// The nonce comes from the system's random source: encryptions in the same
// second never share a keystream, and the process's rand() is neither
// reseeded nor consumed.
TEST(Cipher, NoncesDifferWithinOneSecond)
{
    const wxMemoryBuffer key = Bytes("seed");
    std::set<std::string> nonces;
    std::set<std::string> ciphers;
    for (int i = 0; i < 1000; ++i)
    {
        wxMemoryBuffer plain = Bytes("same password");
        wxMemoryBuffer encryptKey = Copy(key);
        const wxMemoryBuffer cipher = CCipher::Encrypt(plain, encryptKey);
        nonces.insert(Text(cipher).substr(0, 10));
        ciphers.insert(Text(cipher).substr(10));

        wxMemoryBuffer decryptKey = Copy(key);
        EXPECT_EQ(Text(CCipher::Decrypt(cipher, decryptKey)), "same password");
    }
    EXPECT_EQ(nonces.size(), 1000u);
    EXPECT_EQ(ciphers.size(), 1000u);

    srand(1234);
    const int expected = rand();
    srand(1234);
    wxMemoryBuffer plain = Bytes("x");
    wxMemoryBuffer encryptKey = Copy(key);
    CCipher::Encrypt(plain, encryptKey);
    EXPECT_EQ(rand(), expected);
}

TEST(Cipher, EmptyKeyIsRefused)
{
    wxLogNull quiet;
    wxMemoryBuffer state = CCipher::Setup(wxMemoryBuffer());
    EXPECT_EQ(state.GetDataLen(), 0u);
    wxMemoryBuffer data = Bytes("plain");
    EXPECT_FALSE(CCipher::Crypt(state, data));
    EXPECT_EQ(Text(data), "plain");
}
