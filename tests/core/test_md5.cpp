/*
 * Checks the MD5 routines against known digests, always in the order init, one or more updates,
 * final. Digest runs that sequence with a single update and gives the reference that the piecewise
 * test compares with. The last test looks at the context itself once the digest has been taken.
 */
#include "md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// Two digits for each byte, with a leading zero where needed: 0x0c becomes "0c", not "c". The
// buffer's third character is for the terminating null.
std::string Hex(const unsigned char digest[16])
{
    std::string text;
    char part[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(part, sizeof(part), "%02x", digest[i]);
        text += part;
    }
    return text;
}

std::string Digest(const std::string& data)
{
    _context_md5_t context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(data.data()),
              static_cast<unsigned>(data.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return Hex(digest);
}

struct Vector
{
    std::string input;
    const char* digest;
};
} // namespace

// The test suite of RFC 1321, then inputs around the padding boundaries
// (the length field must go into the same block or force a new one).
TEST(Md5, KnownDigests)
{
    // Padding adds one marker byte and an 8-byte length. 55 bytes make 55+1+8 = 64 and fill one
    // block exactly; 56 make 65 and need a second.
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Digest(v.input), v.digest) << "length " << v.input.size();
}

// Pieces of every awkward size (crossing the 64-byte buffer in all ways)
// give the digest of the whole; all byte values take part.
TEST(Md5, PiecewiseUpdatesMatchOneUpdate)
{
    std::string data;
    for (int i = 0; i < 1024; ++i)
        data += static_cast<char>(i & 0xFF);
    const std::string whole = Digest(data);
    // Pins the reference to a fixed value, so that an error common to both ways of updating cannot
    // pass unnoticed.
    EXPECT_EQ(whole, "b2ea9f7fcea831a4a63b213f41a8855b");
    for (unsigned piece : {1u, 3u, 63u, 64u, 65u, 127u, 500u})
    {
        _context_md5_t context;
        MD5Init(&context);
        for (size_t at = 0; at < data.size(); at += piece)
        {
            // The last piece is cut to what is left: 1024 bytes in pieces of 500 go in as 500, 500
            // and 24.
            const unsigned n = static_cast<unsigned>(std::min<size_t>(piece, data.size() - at));
            MD5Update(&context, reinterpret_cast<const unsigned char*>(data.data()) + at, n);
        }
        unsigned char digest[16];
        MD5Final(digest, &context);
        EXPECT_EQ(Hex(digest), whole) << "pieces of " << piece;
    }
}

// The six bytes do not fill a block, so the context has to hold them until the final step;
// afterwards every byte of it must be zero.
TEST(Md5, FinalClearsTheContext)
{
    _context_md5_t context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>("secret"), 6);
    unsigned char digest[16];
    MD5Final(digest, &context);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (size_t i = 0; i < sizeof(context); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}
