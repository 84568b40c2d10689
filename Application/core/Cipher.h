#pragma once

#include <wx/buffer.h>

// RC4 (ARCFOUR) for the stored passwords. Encrypt draws ten fresh nonce
// bytes, appends them to the key before the key schedule and writes them in
// front of the ciphertext:
//
//   offset 0, 10 bytes: nonce
//   offset 10, n bytes: RC4 keystream of (key + nonce) XOR the n plaintext bytes
//
// RC4 is weak; the layout is kept because stored passwords use it.
class CCipher
{
public:
    CCipher() = delete;

    enum
    {
        NONCE_LENGTH = 10,
        STATE_LENGTH = 256,
    };

    // The RC4 state after the key schedule; empty (and logged) for an empty key.
    static wxMemoryBuffer Setup(const wxMemoryBuffer& key);
    // XORs `data` in place with the keystream of `state`, which it consumes.
    // A state that did not come from Setup is logged and leaves `data` alone
    // (returns false).
    static bool Crypt(wxMemoryBuffer& state, wxMemoryBuffer& data);
    // The nonce followed by the ciphertext; empty (and logged) when the
    // system gives no random bytes. The nonce is appended to `key`
    // and `plain` is enciphered in place: pass copies to keep the originals.
    static wxMemoryBuffer Encrypt(wxMemoryBuffer& plain, wxMemoryBuffer& key);
    // The plaintext of an Encrypt result, the nonce appended to `key`. Input of
    // ten bytes or fewer gives an empty buffer and leaves `key` alone. A wrong
    // key gives garbage of the same length, never an error.
    static wxMemoryBuffer Decrypt(const wxMemoryBuffer& cipher, wxMemoryBuffer& key);
};
