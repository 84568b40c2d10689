/*
 * Converts between raw bytes and Base64 text, both ways by packing 24 bits into one integer and
 * slicing it. The decoder measures the text up to its first "=", then passes groups of four
 * characters to decodeQuantum and drops the bytes that padding stands for. The encoder works in
 * three-byte steps and pads the remainder. Both clear *out first and set it just before a
 * successful return, handing over a malloc buffer.
 */
#include "base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Indexed by a six-bit value; the character ranges in decodeQuantum are its inverse, so the two
// must change together.
const char c_Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Each "=" still shifts in six zero bits, which keeps earlier characters in place: "TWE=" gives
// 0x4D6100, the bytes of "Ma" and a zero.
void decodeQuantum(unsigned char* out, const char* four)
{
    unsigned long value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = four[i];
        if (c >= 'A' && c <= 'Z')
            value = (value << 6) + static_cast<unsigned long>(c - 'A');
        else if (c >= 'a' && c <= 'z')
            value = (value << 6) + static_cast<unsigned long>(c - 'a' + 26);
        else if (c >= '0' && c <= '9')
            value = (value << 6) + static_cast<unsigned long>(c - '0' + 52);
        else if (c == '+')
            value = (value << 6) + 62;
        else if (c == '/')
            value = (value << 6) + 63;
        else if (c == '=')
            value = value << 6;
        // any other character leaves the value untouched
    }
    out[0] = static_cast<unsigned char>((value >> 16) & 0xFF);
    out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>(value & 0xFF);
}

size_t Curl_base64_decode(const char* text, unsigned char** out)
{
    *out = nullptr;
    if (!text)
        return 0;
    size_t length = 0;
    size_t padding = 0;
    while (text[length] && text[length] != '=')
        ++length;
    // Reading one past the "=" stays inside the text, since at worst it meets the NUL.
    if (text[length] == '=')
        padding = text[length + 1] == '=' ? 2 : 1;
    const size_t total = length + padding;
    if (total <= 3)
        return 0;

    const size_t groups = total / 4;
    // For "TWE=", length 3 and padding 1 make one group and 3 - 1 = 2 bytes.
    const size_t decodedLength = groups * 3 - padding;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(groups * 3 + 1));
    if (!buffer)
        return 0;

    unsigned char* pos = buffer;
    for (size_t g = 0; g < groups; ++g)
    {
        // The last group may run into the padding; decodeQuantum reads "=" as 0
        // and the NUL that ends the text as a character to skip.
        char four[4];
        for (int k = 0; k < 4; ++k)
        {
            const size_t index = g * 4 + k;
            four[k] = index < length ? text[index] : '=';
        }
        unsigned char bytes[3];
        decodeQuantum(bytes, four);
        const size_t keep = (g + 1 == groups) ? 3 - padding : 3;
        memcpy(pos, bytes, keep);
        pos += keep;
    }
    buffer[decodedLength] = 0;
    *out = buffer;
    return decodedLength;
}

size_t Curl_base64_encode(const char* data, size_t length, char** out)
{
    *out = nullptr;
    if (!data)
        return 0;
    // An empty text still gets an allocated "" with a return of 0, so *out tells it from a
    // failure.
    if (length == 0)
        length = strlen(data);
    // A length whose text size does not fit in size_t is treated like running
    // out of memory rather than wrapping to a small allocation.
    if (length > (SIZE_MAX - 4) / 4)
        return 0;
    // One leftover byte is the tightest fit: 4 bytes give 16 / 3 + 4 = 9, exactly eight characters
    // and the NUL.
    char* text = static_cast<char*>(malloc(length * 4 / 3 + 4));
    if (!text)
        return 0;

    // Unsigned, so bytes from 0x80 up do not sign-extend into their neighbours' bits.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    char* pos = text;
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const unsigned long v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *pos++ = c_Alphabet[(v >> 18) & 63];
        *pos++ = c_Alphabet[(v >> 12) & 63];
        *pos++ = c_Alphabet[(v >> 6) & 63];
        *pos++ = c_Alphabet[v & 63];
    }
    const size_t rest = length - i;
    if (rest == 2)
    {
        const unsigned long v = (in[i] << 16) | (in[i + 1] << 8);
        *pos++ = c_Alphabet[(v >> 18) & 63];
        *pos++ = c_Alphabet[(v >> 12) & 63];
        *pos++ = c_Alphabet[(v >> 6) & 63];
        *pos++ = '=';
    }
    else if (rest == 1)
    {
        const unsigned long v = in[i] << 16;
        *pos++ = c_Alphabet[(v >> 18) & 63];
        *pos++ = c_Alphabet[(v >> 12) & 63];
        *pos++ = '=';
        *pos++ = '=';
    }
    *pos = 0;
    *out = text;
    return static_cast<size_t>(pos - text);
}
