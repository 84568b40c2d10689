#include "ZipCheck.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include <vector>

namespace
{
// Record signatures and fixed sizes of the zip format.
const uint32_t c_EndSignature = 0x06054b50;
const uint32_t c_CentralSignature = 0x02014b50;
const size_t c_EndSize = 22;
const size_t c_CentralSize = 46;
// The end record may be followed by a comment of up to 65535 bytes.
const size_t c_MaxCommentSize = 65535;
// Host "Unix" in the high byte of "version made by"; its file type bits sit
// in the high half of the external attributes.
const unsigned c_HostUnix = 3;
const uint32_t c_TypeMask = 0170000;
const uint32_t c_TypeLink = 0120000;

uint16_t Read16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(wxString* problem, const wxString& text)
{
    if (problem)
        *problem = text;
    return false;
}

// The entry name as stored: UTF-8 when the archive says so (flag bit 11) or
// when it decodes as such, else taken byte by byte.
wxString DecodeName(const std::vector<unsigned char>& bytes)
{
    const std::string raw(bytes.begin(), bytes.end());
    wxString name = wxString::FromUTF8(raw.data(), raw.size());
    if (name.empty() && !raw.empty())
        name = wxString(raw.data(), wxConvISO8859_1, raw.size());
    return name;
}
} // namespace

bool CZipCheck::IsSafeEntryName(const wxString& name)
{
    if (name.empty() || name.find(wxUniChar(0)) != wxString::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    if (name.length() >= 2 && name[1] == ':')
        return false;
    wxStringTokenizer parts(name, "/\\", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
        if (parts.GetNextToken() == "..")
            return false;
    return true;
}

bool CZipCheck::CheckArchive(const wxString& path, wxString* problem)
{
    // Failures are reported through problem, in the caller's words.
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return Fail(problem, "the file cannot be opened");
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(c_EndSize))
        return Fail(problem, "the file is no zip archive");

    // Find the end record from the back of the file.
    const size_t tail = static_cast<size_t>(
        std::min<wxFileOffset>(length, static_cast<wxFileOffset>(c_EndSize + c_MaxCommentSize)));
    std::vector<unsigned char> buffer(tail);
    if (!file.Seek(length - static_cast<wxFileOffset>(tail)) || file.Read(buffer.data(), tail) != tail)
        return Fail(problem, "the file cannot be read");
    size_t end = tail;
    for (size_t i = tail - c_EndSize + 1; i-- > 0;)
        if (Read32(&buffer[i]) == c_EndSignature)
        {
            end = i;
            break;
        }
    if (end == tail)
        return Fail(problem, "the file is no zip archive");

    const unsigned char* record = &buffer[end];
    const unsigned count = Read16(record + 10);
    const uint32_t directorySize = Read32(record + 12);
    const uint32_t directoryOffset = Read32(record + 16);
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return Fail(problem, "the archive is too large");
    if (count > c_MaxEntries)
        return Fail(problem, "the archive has too many entries");
    if (static_cast<wxFileOffset>(directoryOffset) + directorySize > length)
        return Fail(problem, "the archive is damaged");

    std::vector<unsigned char> directory(directorySize);
    if (!file.Seek(directoryOffset) ||
        (directorySize && file.Read(directory.data(), directorySize) != directorySize))
        return Fail(problem, "the file cannot be read");

    uint64_t total = 0;
    size_t at = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        if (at + c_CentralSize > directory.size() || Read32(&directory[at]) != c_CentralSignature)
            return Fail(problem, "the archive is damaged");
        const unsigned char* entry = &directory[at];
        const unsigned host = Read16(entry + 4) >> 8;
        const uint32_t compressed = Read32(entry + 20);
        const uint32_t size = Read32(entry + 24);
        const size_t nameLength = Read16(entry + 28);
        const size_t extraLength = Read16(entry + 30);
        const size_t commentLength = Read16(entry + 32);
        const uint32_t attributes = Read32(entry + 38);
        if (at + c_CentralSize + nameLength > directory.size())
            return Fail(problem, "the archive is damaged");
        const wxString name =
            DecodeName(std::vector<unsigned char>(entry + c_CentralSize, entry + c_CentralSize + nameLength));

        if (!IsSafeEntryName(name))
            return Fail(problem, wxString::Format("the entry \"%s\" has an unsafe name", name));
        if (host == c_HostUnix && ((attributes >> 16) & c_TypeMask) == c_TypeLink)
            return Fail(problem, wxString::Format("the entry \"%s\" is a link", name));
        if (size == 0xFFFFFFFF || compressed == 0xFFFFFFFF || size > c_MaxEntrySize)
            return Fail(problem, wxString::Format("the entry \"%s\" is too large", name));
        total += size;
        if (total > c_MaxTotalSize)
            return Fail(problem, "the archive is too large");
        at += c_CentralSize + nameLength + extraLength + commentLength;
    }
    return true;
}
