#pragma once

// Zip archives written byte by byte for tests: entry names, sizes, links and
// layouts that the toolkit's writer would never produce, as hostile or
// damaged archives hold them.

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace rawzip
{
// An entry as the archive stores it, so that names the toolkit's writer
// would tidy up (a leading "/") and lying sizes can be written.
struct RawEntry
{
    std::string m_Name;
    std::string m_Data;
    bool m_Link = false;
    // Declared uncompressed size; the data's length when 0.
    uint32_t m_DeclaredSize = 0;
    // Stored deflated instead of as it is.
    bool m_Deflate = false;
    // The local header's own name, when it differs.
    std::string m_LocalName{};
    // The entry's comment in the central directory.
    std::string m_Comment{};
    // A checksum that does not match the data.
    bool m_BadCrc = false;
};

// How the archive around the entries lies.
struct Layout
{
    // Added to the entry count that the end record gives.
    int m_CountDelta = 0;
    // Bytes in front of the archive; its offsets do not count them.
    std::string m_Prefix;
};

inline void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Raw deflate, as zip entries hold it.
inline std::string Deflate(const std::string& data)
{
    wxMemoryOutputStream memory;
    {
        wxZlibOutputStream zlib(memory, 9, wxZLIB_NO_HEADER);
        zlib.Write(data.data(), data.size());
    }
    std::string out(memory.GetLength(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

inline std::string MakeZip(const std::vector<RawEntry>& entries, const Layout& layout = Layout())
{
    std::string body;
    std::string directory;
    for (const RawEntry& entry : entries)
    {
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const std::string stored = entry.m_Deflate ? Deflate(entry.m_Data) : entry.m_Data;
        const uint32_t size = entry.m_DeclaredSize ? entry.m_DeclaredSize : entry.m_Data.size();
        const uint32_t crc = Crc32(entry.m_Data) ^ (entry.m_BadCrc ? 0x5A5A5A5Au : 0u);
        const unsigned method = entry.m_Deflate ? 8 : 0;
        const std::string localName = entry.m_LocalName.empty() ? entry.m_Name : entry.m_LocalName;
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, method);
        Put32(body, 0); // time and date
        Put32(body, crc);
        Put32(body, stored.size());
        Put32(body, size);
        Put16(body, localName.size());
        Put16(body, 0);
        body += localName;
        body += stored;

        Put32(directory, 0x02014b50);
        Put16(directory, (3u << 8) | 20); // made by Unix
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, stored.size());
        Put32(directory, size);
        Put16(directory, entry.m_Name.size());
        Put16(directory, 0);
        Put16(directory, entry.m_Comment.size());
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, (entry.m_Link ? 0120777u : 0100644u) << 16);
        Put32(directory, offset);
        directory += entry.m_Name;
        directory += entry.m_Comment;
    }
    std::string zip = body + directory;
    const unsigned count = static_cast<unsigned>(static_cast<int>(entries.size()) + layout.m_CountDelta);
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, count);
    Put16(zip, count);
    Put32(zip, directory.size());
    Put32(zip, body.size());
    Put16(zip, 0);
    return layout.m_Prefix + zip;
}
// An entry as the toolkit's reader gives it back.
struct ReadEntry
{
    std::string m_Name;
    std::string m_Comment;
    std::string m_Data;
    bool operator==(const ReadEntry& other) const
    {
        return m_Name == other.m_Name && m_Comment == other.m_Comment && m_Data == other.m_Data;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ReadEntry& entry)
{
    return out << "{" << entry.m_Name << ", " << entry.m_Comment << ", " << entry.m_Data.size() << " bytes}";
}

// The entries of an archive in order (names and comments as UTF-8), as the
// program reads them.
inline std::vector<ReadEntry> ReadEntries(const wxString& path)
{
    std::vector<ReadEntry> entries;
    wxLogNull quiet;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file, wxConvUTF8);
    while (wxZipEntry* raw = zip.GetNextEntry())
    {
        std::unique_ptr<wxZipEntry> entry(raw);
        std::string data;
        char block[4096];
        while (zip.Read(block, sizeof(block)).LastRead() > 0)
            data.append(block, zip.LastRead());
        entries.push_back({std::string(entry->GetInternalName().utf8_str()),
                           std::string(entry->GetComment().utf8_str()), data});
    }
    return entries;
}
} // namespace rawzip
