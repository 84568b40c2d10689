#pragma once

// The MD5 message digest of RFC 1321, with the RFC's four-function
// interface. Plug-ins use it to hash request data for web services; it is not
// meant for anything that needs a secure hash.

#include <cstdint>

struct _context_md5_t
{
    uint32_t state[4];        // A, B, C, D
    uint32_t count[2];        // bits hashed so far, low word first
    unsigned char buffer[64]; // input not yet transformed
};

void MD5Init(_context_md5_t* context);
void MD5Update(_context_md5_t* context, const unsigned char* data, unsigned int length);
// Writes the 16-byte digest and clears the context.
void MD5Final(unsigned char digest[16], _context_md5_t* context);
void MD5Transform(uint32_t state[4], const uint32_t block[16]);
