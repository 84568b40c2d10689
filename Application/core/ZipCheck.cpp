#include "ZipCheck.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Record signatures and fixed sizes of the zip format.
const uint32_t c_LocalSignature = 0x04034b50;
const uint32_t c_CentralSignature = 0x02014b50;
const uint32_t c_EndSignature = 0x06054b50;
const size_t c_LocalSize = 30;
const size_t c_CentralSize = 46;
const size_t c_EndSize = 22;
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

// The entry name as stored, taken as UTF-8, the way the program's readers
// take it; ok is false when it is no UTF-8 text (such a name reads as an
// empty one there).
wxString DecodeName(const unsigned char* bytes, size_t length, bool& ok)
{
    const char* raw = reinterpret_cast<const char*>(bytes);
    wxString name = wxString::FromUTF8(raw, length);
    ok = !name.empty() || length == 0;
    if (!ok)
        name = wxString(raw, wxConvISO8859_1, length);
    return name;
}

// Reads exactly length bytes at offset; false past the end of the file.
bool ReadAt(wxFFile& file, wxFileOffset offset, std::vector<unsigned char>& bytes, size_t length)
{
    bytes.resize(length);
    if (offset < 0 || !file.Seek(offset))
        return false;
    return length == 0 || file.Read(bytes.data(), length) == length;
}

uint32_t SignatureAt(wxFFile& file, wxFileOffset offset)
{
    std::vector<unsigned char> bytes;
    return ReadAt(file, offset, bytes, 4) ? Read32(bytes.data()) : 0;
}

// What the directory walk learnt of one entry.
struct Entry
{
    wxString m_Name;
    uint32_t m_Size;
};
} // namespace

bool CZipCheck::IsSafeEntryName(const wxString& name, bool labels)
{
    if (name.empty() || name.find(wxUniChar(0)) != wxString::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    // "~" alone or before a separator is a home folder to any path
    // normalisation, whatever the names are meant as.
    const bool homeLike = name.length() < 2 || name[1] == '/' || name[1] == '\\';
    if (name[0] == '~' && (!labels || homeLike))
        return false;
    if (!labels && name.length() >= 2 && name[1] == ':')
        return false;
    wxStringTokenizer parts(name, "/\\", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
        if (parts.GetNextToken() == "..")
            return false;
    return true;
}

CZipCheck::Limits CZipCheck::UnpackLimits()
{
    Limits limits;
    // Sizes that do not fit the classic fields are refused anyway.
    limits.m_MaxEntrySize = 0xFFFFFFFEu;
    limits.m_MaxTotalSize = UINT64_MAX;
    limits.m_MaxEntries = 0xFFFEu;
    return limits;
}

bool CZipCheck::CheckArchive(const wxString& path, wxString* problem)
{
    return CheckArchive(path, problem, Limits());
}

bool CZipCheck::CheckArchive(const wxString& path, wxString* problem, const Limits& limits)
{
    // Failures are reported through problem, in the caller's words.
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return Fail(problem, "the file cannot be opened");
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(c_EndSize))
        return Fail(problem, "the file is no zip archive");

    // The end record, searched from the back of the file as the toolkit's
    // reader searches it.
    const size_t tail = static_cast<size_t>(
        std::min<wxFileOffset>(length, static_cast<wxFileOffset>(c_EndSize + c_MaxCommentSize)));
    std::vector<unsigned char> buffer;
    if (!ReadAt(file, length - static_cast<wxFileOffset>(tail), buffer, tail))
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
    const wxFileOffset endPosition = length - static_cast<wxFileOffset>(tail) + static_cast<wxFileOffset>(end);

    const unsigned char* record = &buffer[end];
    const unsigned disk = Read16(record + 4);
    const unsigned directoryDisk = Read16(record + 6);
    const unsigned countOnDisk = Read16(record + 8);
    const unsigned count = Read16(record + 10);
    const uint32_t directorySize = Read32(record + 12);
    const uint32_t directoryOffset = Read32(record + 16);
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return Fail(problem, "the archive is too large");
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count)
        return Fail(problem, "the archive is damaged");
    if (count > limits.m_MaxEntries)
        return Fail(problem, "the archive has too many entries");

    // The directory where the toolkit's reader looks for it: at the offset
    // the end record gives, else just before the end record (an archive
    // behind other data), with every local offset moved as far.
    const uint32_t expected = count ? c_CentralSignature : c_EndSignature;
    wxFileOffset directory = directoryOffset;
    wxFileOffset shift = 0;
    if (SignatureAt(file, directory) != expected)
    {
        directory = endPosition - static_cast<wxFileOffset>(directorySize);
        shift = directory - static_cast<wxFileOffset>(directoryOffset);
        if (SignatureAt(file, directory) != expected)
            return Fail(problem, "the archive is damaged");
    }

    // Every entry the reader will list: it walks the directory until the end
    // record's signature, whatever count the end record gives.
    std::vector<Entry> entries;
    uint64_t total = 0;
    wxFileOffset at = directory;
    std::vector<unsigned char> fixed;
    std::vector<unsigned char> name;
    for (;;)
    {
        const uint32_t signature = SignatureAt(file, at);
        if (signature == c_EndSignature)
            break;
        if (signature != c_CentralSignature || !ReadAt(file, at, fixed, c_CentralSize))
            return Fail(problem, "the archive is damaged");
        if (entries.size() >= count)
            return Fail(problem, "the archive's directory holds more entries than it declares");
        const unsigned char* entry = fixed.data();
        const unsigned host = Read16(entry + 4) >> 8;
        const uint32_t compressed = Read32(entry + 20);
        const uint32_t size = Read32(entry + 24);
        const size_t nameLength = Read16(entry + 28);
        const size_t extraLength = Read16(entry + 30);
        const size_t commentLength = Read16(entry + 32);
        const uint32_t attributes = Read32(entry + 38);
        const uint32_t localOffset = Read32(entry + 42);
        if (!ReadAt(file, at + static_cast<wxFileOffset>(c_CentralSize), name, nameLength))
            return Fail(problem, "the archive is damaged");
        bool utf8 = true;
        const wxString entryName = DecodeName(name.data(), name.size(), utf8);

        if (!utf8)
            return Fail(problem, wxString::Format("the entry \"%s\" has a name that is no UTF-8 text", entryName));
        if (!IsSafeEntryName(entryName, limits.m_NamesAreLabels))
            return Fail(problem, wxString::Format("the entry \"%s\" has an unsafe name", entryName));
        if (host == c_HostUnix && ((attributes >> 16) & c_TypeMask) == c_TypeLink)
            return Fail(problem, wxString::Format("the entry \"%s\" is a link", entryName));
        if (size == 0xFFFFFFFF || compressed == 0xFFFFFFFF || localOffset == 0xFFFFFFFF ||
            size > limits.m_MaxEntrySize)
            return Fail(problem, wxString::Format("the entry \"%s\" is too large", entryName));
        total += size;
        if (total > limits.m_MaxTotalSize)
            return Fail(problem, "the archive is too large");

        // The local header carries a name of its own, which a reader that
        // reads the archive front to back goes by.
        const wxFileOffset local = static_cast<wxFileOffset>(localOffset) + shift;
        std::vector<unsigned char> header;
        if (!ReadAt(file, local, header, c_LocalSize) || Read32(header.data()) != c_LocalSignature)
            return Fail(problem, wxString::Format("the entry \"%s\" is damaged", entryName));
        const size_t localNameLength = Read16(header.data() + 26);
        const size_t localExtraLength = Read16(header.data() + 28);
        std::vector<unsigned char> localName;
        if (!ReadAt(file, local + static_cast<wxFileOffset>(c_LocalSize), localName, localNameLength))
            return Fail(problem, wxString::Format("the entry \"%s\" is damaged", entryName));
        if (!IsSafeEntryName(DecodeName(localName.data(), localName.size(), utf8), limits.m_NamesAreLabels) ||
            !utf8)
            return Fail(problem, wxString::Format("the entry \"%s\" has an unsafe name", entryName));
        const wxFileOffset dataEnd = local + static_cast<wxFileOffset>(c_LocalSize + localNameLength +
                                                                       localExtraLength + compressed);
        if (dataEnd > length)
            return Fail(problem, wxString::Format("the entry \"%s\" is damaged", entryName));

        entries.push_back({entryName, size});
        at += static_cast<wxFileOffset>(c_CentralSize + nameLength + extraLength + commentLength);
    }
    if (entries.size() != count)
        return Fail(problem, "the archive's directory holds fewer entries than it declares");
    file.Close();

    // The bytes every entry really gives, read the way the program reads
    // them: a compressed entry may unpack to far more than its directory
    // entry says. Reading stops one byte past the declared size.
    wxFFileInputStream stream(path);
    if (!stream.IsOk())
        return Fail(problem, "the file cannot be read");
    wxZipInputStream zip(stream);
    std::vector<char> block(64 * 1024);
    size_t seen = 0;
    while (wxZipEntry* raw = zip.GetNextEntry())
    {
        std::unique_ptr<wxZipEntry> entry(raw);
        if (seen >= entries.size())
            return Fail(problem, "the archive is damaged");
        const Entry& listed = entries[seen++];
        uint64_t read = 0;
        for (;;)
        {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(block.size(), uint64_t(listed.m_Size) + 1 - read));
            zip.Read(block.data(), want);
            const size_t got = zip.LastRead();
            if (got == 0)
                break;
            read += got;
            if (read > listed.m_Size)
                return Fail(problem,
                            wxString::Format("the entry \"%s\" unpacks to more than it declares", listed.m_Name));
        }
        if (zip.GetLastError() == wxSTREAM_READ_ERROR || read != listed.m_Size)
            return Fail(problem, wxString::Format("the entry \"%s\" is damaged", listed.m_Name));
    }
    if (zip.GetLastError() == wxSTREAM_READ_ERROR || seen != entries.size())
        return Fail(problem, "the archive is damaged");
    return true;
}
