/*
 * Enciphers and deciphers byte buffers with RC4 under a key extended by a random nonce. Encrypt
 * gets the nonce from FillNonce, appends it to the key, lets Setup turn that key into a 256-byte
 * state and has Crypt XOR the text with the keystream. Decrypt takes the nonce back from the front
 * of its input and runs the same two steps, since a second XOR with the same keystream restores
 * the text. A message needs a fresh state from Setup because Crypt changes the one it is given.
 */
#include "Cipher.h"
#include "Log.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
// Fresh nonce bytes from the kernel. The nonce must never repeat under the
// same key, since RC4 keystream reuse reveals the XOR of two plaintexts: a
// generator seeded with the clock repeats it for every encryption within one
// second, so it is not used.
bool FillNonce(unsigned char* out, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        // getrandom may return fewer bytes than asked for, so the next round continues at out +
        // done. EINTR means that a signal interrupted the call, which is then repeated.
        const ssize_t n = getrandom(out + done, length - done, 0);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    if (done == length)
        return true;
    // getrandom is missing only on very old kernels.
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Continues after the bytes getrandom already delivered.
    while (done < length)
    {
        const ssize_t n = read(fd, out + done, length - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return done == length;
}
} // namespace

wxMemoryBuffer CCipher::Setup(const wxMemoryBuffer& key)
{
    wxMemoryBuffer state;
    const size_t keyLength = key.GetDataLen();
    if (keyLength == 0)
    {
        CLog::Error("Cipher key is empty");
        return state;
    }
    const unsigned char* k = static_cast<const unsigned char*>(key.GetData());
    unsigned char* s = static_cast<unsigned char*>(state.GetWriteBuf(STATE_LENGTH));
    for (int i = 0; i < STATE_LENGTH; ++i)
        s[i] = static_cast<unsigned char>(i);
    unsigned char j = 0;
    for (size_t i = 0; i < STATE_LENGTH; ++i)
    {
        // The key repeats to cover the whole state: with a 12-byte key, i = 14 uses k[2]. The cast
        // keeps j modulo 256.
        j = static_cast<unsigned char>(j + s[i] + k[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    state.UngetWriteBuf(STATE_LENGTH);
    return state;
}

bool CCipher::Crypt(wxMemoryBuffer& state, wxMemoryBuffer& data)
{
    if (state.GetDataLen() != STATE_LENGTH)
    {
        CLog::Error("Cipher state is not valid");
        return false;
    }
    unsigned char* s = static_cast<unsigned char*>(state.GetData());
    unsigned char* d = static_cast<unsigned char*>(data.GetData());
    const size_t length = data.GetDataLen();
    unsigned char i = 0;
    unsigned char j = 0;
    for (size_t n = 0; n < length; ++n)
    {
        // Raised before its first use, so the keystream starts from s[1]; the index wraps from 255
        // to 0.
        ++i;
        j = static_cast<unsigned char>(j + s[i]);
        std::swap(s[i], s[j]);
        d[n] ^= s[static_cast<unsigned char>(s[i] + s[j])];
    }
    return true;
}

wxMemoryBuffer CCipher::Encrypt(wxMemoryBuffer& plain, wxMemoryBuffer& key)
{
    wxMemoryBuffer out;
    unsigned char nonce[NONCE_LENGTH];
    if (!FillNonce(nonce, sizeof(nonce)))
    {
        CLog::Error("No random bytes for the cipher nonce");
        return out;
    }
    key.AppendData(nonce, sizeof(nonce));

    out.AppendData(nonce, sizeof(nonce));
    wxMemoryBuffer state = Setup(key);
    Crypt(state, plain);
    if (plain.GetDataLen() > 0)
        out.AppendData(plain.GetData(), plain.GetDataLen());
    return out;
}

wxMemoryBuffer CCipher::Decrypt(const wxMemoryBuffer& cipher, wxMemoryBuffer& key)
{
    wxMemoryBuffer out;
    const size_t length = cipher.GetDataLen();
    if (length <= NONCE_LENGTH)
        return out;
    // Copied before the key grows, in case both share one buffer.
    const unsigned char* bytes = static_cast<const unsigned char*>(cipher.GetData());
    out.AppendData(bytes, length);
    key.AppendData(out.GetData(), NONCE_LENGTH);
    unsigned char* rest = static_cast<unsigned char*>(out.GetData());
    // Of 15 input bytes, the 5 at offset 10 move to offset 0 and the length becomes 5. Source and
    // target overlap once the text exceeds ten bytes, hence memmove.
    memmove(rest, rest + NONCE_LENGTH, length - NONCE_LENGTH);
    out.SetDataLen(length - NONCE_LENGTH);
    wxMemoryBuffer state = Setup(key);
    Crypt(state, out);
    return out;
}
