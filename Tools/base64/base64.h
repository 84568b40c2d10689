#pragma once

#include <cstddef>

// Base64 with the RFC 4648 alphabet and "=" padding, no line breaks.

// Encodes `length` bytes of `data` (a length of 0 takes `data` as a
// NUL-terminated text). Stores a new NUL-terminated text in *out, which the
// caller frees with free(), and returns its length; 0 and a null text when
// memory runs out.
size_t Curl_base64_encode(const char* data, size_t length, char** out);

// Decodes a NUL-terminated Base64 text, stopping at its first "=". Stores a
// new buffer of the decoded bytes followed by one NUL in *out (freed with
// free()) and returns the number of decoded bytes; 0 and a null buffer when
// the text is too short or memory runs out.
size_t Curl_base64_decode(const char* text, unsigned char** out);

// Three bytes from four Base64 characters.
void decodeQuantum(unsigned char* out, const char* four);
