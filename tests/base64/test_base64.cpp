#include "base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
std::string Encode(const std::string& bytes)
{
    char* out = nullptr;
    const size_t n = Curl_base64_encode(bytes.data(), bytes.size(), &out);
    std::string text = out ? std::string(out, n) : std::string();
    free(out);
    return text;
}

// Returns the decoded bytes, or "<none>" when the decoder gave no buffer.
std::string Decode(const char* text)
{
    unsigned char* out = nullptr;
    const size_t n = Curl_base64_decode(text, &out);
    if (!out)
        return "<none>";
    EXPECT_EQ(out[n], 0) << "decoded buffer must end with a NUL";
    std::string bytes(reinterpret_cast<char*>(out), n);
    free(out);
    return bytes;
}
} // namespace

// RFC 4648 section 10 test vectors, both directions.
TEST(Base64, Rfc4648Vectors)
{
    const struct
    {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Encode(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(Decode(c.encoded), c.plain) << c.encoded;
    }
}

TEST(Base64, EncodeZeroLengthTakesTextLength)
{
    char* out = nullptr;
    EXPECT_EQ(Curl_base64_encode("foobar", 0, &out), 8u);
    EXPECT_STREQ(out, "Zm9vYmFy");
    free(out);
}

// A length whose text size would wrap around must fail, not allocate a small
// buffer and write past it. The data is never read in that case.
TEST(Base64, EncodeRefusesLengthThatWouldOverflow)
{
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(Curl_base64_encode("x", SIZE_MAX / 4 + 1, &out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(Base64, BinaryBytesRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    for (size_t len : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u})
    {
        const std::string part = bytes.substr(0, len);
        const std::string text = Encode(part);
        EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
        if (len > 0) // nothing encodes to "", which the decoder refuses as too short
        {
            EXPECT_EQ(Decode(text.c_str()), part) << len;
        }
    }
}

TEST(Base64, DecodeQuirks)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"=", "<none>"},           // too short
        {"", "<none>"},            // nothing at all
        {"YW", "<none>"},          // two characters
        {"YWJ", "<none>"},         // three characters
        {"YWJj=ZZZZ", "ab"},       // stops at the first "=", which counts as one pad
        {"YWJjZ", "abc"},          // characters beyond the last group are ignored
        {"Y!WJj", "\x01\x85\x89"}, // "!" is skipped without a shift: Y, W, J make 18 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
}

TEST(Base64, DecodeQuantum)
{
    unsigned char out[3];
    decodeQuantum(out, "TWFu");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "Man");
    decodeQuantum(out, "AAA=");
    EXPECT_EQ(out[0] | out[1] | out[2], 0);
}
