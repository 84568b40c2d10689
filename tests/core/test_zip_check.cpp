// The check of a zip archive's entries before anything is read from it or
// unpacked: names that leave the target folder, links, sizes and damage.
#include "ZipCheck.h"
#include "TestSupport.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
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
};

// How the archive around the entries lies.
struct Layout
{
    // Added to the entry count that the end record gives.
    int m_CountDelta = 0;
    // Bytes in front of the archive; its offsets do not count them.
    std::string m_Prefix;
};

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t Crc32(const std::string& data)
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
std::string Deflate(const std::string& data)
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

std::string MakeZip(const std::vector<RawEntry>& entries, const Layout& layout = Layout())
{
    std::string body;
    std::string directory;
    for (const RawEntry& entry : entries)
    {
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const std::string stored = entry.m_Deflate ? Deflate(entry.m_Data) : entry.m_Data;
        const uint32_t size = entry.m_DeclaredSize ? entry.m_DeclaredSize : entry.m_Data.size();
        const uint32_t crc = Crc32(entry.m_Data);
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
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, (entry.m_Link ? 0120777u : 0100644u) << 16);
        Put32(directory, offset);
        directory += entry.m_Name;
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

// The entry names the toolkit's reader lists, as the program would see
// them.
std::vector<std::string> ListedNames(const wxString& path)
{
    std::vector<std::string> names;
    wxLogNull quiet;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    while (wxZipEntry* entry = zip.GetNextEntry())
    {
        names.push_back(std::string(entry->GetInternalName().utf8_str()));
        delete entry;
    }
    return names;
}
} // namespace

TEST(ZipCheck, EntryNames)
{
    struct Case
    {
        const char* m_Name;
        bool m_Safe;
    } const cases[] = {
        {"skin.xml", true},
        {"Blue/", true},
        {"Blue/images/a.png", true},
        {"Blue/..hidden", true},
        {"a..b/c", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\windows\\x", false},
        {"C:/x", false},
        {"c:x", false},
        {"../up", false},
        {"Blue/../../up", false},
        {"Blue\\..\\..\\up", false},
        {"..", false},
        {"Blue/..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZipCheck::IsSafeEntryName(wxString::FromUTF8(c.m_Name)), c.m_Safe) << c.m_Name;
}

TEST(ZipCheck, ArchivesAreRefusedForTheirWorstEntry)
{
    TempFolder folder;
    struct Case
    {
        const char* m_What;
        std::vector<RawEntry> m_Entries;
        bool m_Ok;
        const char* m_Problem;
    };
    const uint32_t huge = static_cast<uint32_t>(CZipCheck::c_MaxEntrySize) + 1;
    const std::vector<Case> cases = {
        {"plain", {{"Blue/", ""}, {"Blue/skin.xml", "<skin/>"}}, true, ""},
        {"empty archive", {}, true, ""},
        {"parent step", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, false, "../evil.txt"},
        {"absolute", {{"/etc/cron.d/x", "x"}}, false, "/etc/cron.d/x"},
        {"link", {{"Blue/link", "/etc", true}}, false, "is a link"},
        {"huge entry", {{"big.bin", "x", false, huge}}, false, "too large"},
        {"zip64 marker", {{"big.bin", "x", false, 0xFFFFFFFFu}}, false, "too large"},
    };
    for (const Case& c : cases)
    {
        const wxString path = folder.File("case.zip");
        ASSERT_TRUE(WriteFile(path, MakeZip(c.m_Entries)));
        wxString problem;
        EXPECT_EQ(CZipCheck::CheckArchive(path, &problem), c.m_Ok) << c.m_What;
        EXPECT_TRUE(problem.Contains(c.m_Problem)) << c.m_What << ": " << problem;
    }
}

TEST(ZipCheck, TotalSizeIsLimited)
{
    TempFolder folder;
    std::vector<RawEntry> entries;
    const uint32_t each = static_cast<uint32_t>(CZipCheck::c_MaxEntrySize);
    for (uint64_t total = 0; total <= CZipCheck::c_MaxTotalSize; total += each)
        entries.push_back({"part" + std::to_string(entries.size()), "x", false, each});
    ASSERT_TRUE(WriteFile(folder.File("many.zip"), MakeZip(entries)));
    wxString problem;
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("many.zip"), &problem));
    EXPECT_TRUE(problem.Contains("too large")) << problem;
}

TEST(ZipCheck, DamagedAndMissingFilesFail)
{
    TempFolder folder;
    wxString problem;
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("missing.zip"), &problem));
    ASSERT_TRUE(WriteFile(folder.File("text.zip"), "this is no archive at all, just text"));
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("text.zip"), &problem));
    std::string cut = MakeZip({{"a.txt", "hello"}, {"b.txt", "world"}});
    // The end record says the directory lies further out than the file.
    cut[cut.size() - 6] = static_cast<char>(0x7F);
    ASSERT_TRUE(WriteFile(folder.File("cut.zip"), cut));
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("cut.zip"), &problem));
}

TEST(ZipCheck, ArchivesOfTheToolkitsWriterPass)
{
    TempFolder folder;
    const wxString path = folder.File("written.zip");
    {
        wxFFileOutputStream file(path, "wb");
        wxZipOutputStream zip(file);
        zip.PutNextDirEntry("Blue/");
        zip.PutNextEntry("Blue/skin.xml");
        zip.Write("<skin version=\"1.0\"/>", 21);
        // A comment after the end record must not hide it.
        zip.SetComment("a comment");
        ASSERT_TRUE(zip.Close());
    }
    wxString problem;
    EXPECT_TRUE(CZipCheck::CheckArchive(path, &problem)) << problem;
}

TEST(ZipCheck, EveryEntryTheReaderListsIsChecked)
{
    TempFolder folder;
    struct Case
    {
        const char* m_What;
        std::vector<RawEntry> m_Entries;
        Layout m_Layout;
        const char* m_Problem;
    };
    const std::vector<Case> cases = {
        // The end record counts two entries; the reader lists all three.
        {"more entries than the end record says",
         {{"Blue/skin.xml", "<skin/>"}, {"Blue/a.png", "png"}, {"../../evil.lua", "os.exit()"}},
         {-1, ""},
         "more entries"},
        {"fewer entries than the end record says", {{"Blue/skin.xml", "<skin/>"}}, {1, ""}, "fewer entries"},
        {"an unsafe name behind other data", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, {0, "#!/bin/sh\n"},
         "../evil.txt"},
        {"an unsafe name in the local header only", {{"ok.txt", "x", false, 0, false, "../evil.txt"}}, {},
         "unsafe name"},
        // The program's readers take such a name for an empty one.
        {"a name that is no UTF-8 text", {{"Blue/skin.xml", "<skin/>"}, {"Bl\xff" "e/part.xml", "<p/>"}}, {},
         "no UTF-8 text"},
    };
    for (const Case& c : cases)
    {
        const wxString path = folder.File("case.zip");
        ASSERT_TRUE(WriteFile(path, MakeZip(c.m_Entries, c.m_Layout)));
        wxString problem;
        EXPECT_FALSE(CZipCheck::CheckArchive(path, &problem)) << c.m_What;
        EXPECT_TRUE(problem.Contains(c.m_Problem)) << c.m_What << ": " << problem;
    }
    // The reader does list the entry the end record leaves out.
    ASSERT_TRUE(WriteFile(folder.File("lying.zip"),
                          MakeZip({{"a", "1"}, {"b", "2"}, {"../c", "3"}}, {-1, ""})));
    EXPECT_EQ(ListedNames(folder.File("lying.zip")).size(), 3u);

    // An archive behind other data is read where the reader finds it.
    ASSERT_TRUE(WriteFile(folder.File("behind.zip"), MakeZip({{"Blue/skin.xml", "<skin/>"}}, {0, "prefix"})));
    wxString problem;
    EXPECT_TRUE(CZipCheck::CheckArchive(folder.File("behind.zip"), &problem)) << problem;
}

TEST(ZipCheck, SizesAreCheckedOnTheBytesAnEntryReallyGives)
{
    TempFolder folder;
    // Four MiB of zeros deflate to a few KiB.
    const std::string zeros(4 * 1024 * 1024, '\0');
    struct Case
    {
        const char* m_What;
        RawEntry m_Entry;
        bool m_Ok;
        const char* m_Problem;
    };
    const std::vector<Case> cases = {
        {"honest deflated entry", {"data.bin", std::string(100000, 'a'), false, 0, true}, true, ""},
        {"deflated entry that claims 200 bytes", {"data.bin", zeros, false, 200, true}, false,
         "unpacks to more than it declares"},
        {"stored entry shorter than declared", {"data.bin", "abc", false, 10}, false, "damaged"},
        {"deflated entry shorter than declared", {"data.bin", std::string(5000, 'b'), false, 6000, true}, false,
         "damaged"},
    };
    for (const Case& c : cases)
    {
        const wxString path = folder.File("case.zip");
        const std::string zip = MakeZip({c.m_Entry});
        ASSERT_LT(zip.size(), 1024u * 1024u) << c.m_What;
        ASSERT_TRUE(WriteFile(path, zip));
        wxString problem;
        EXPECT_EQ(CZipCheck::CheckArchive(path, &problem), c.m_Ok) << c.m_What << ": " << problem;
        EXPECT_TRUE(problem.Contains(c.m_Problem)) << c.m_What << ": " << problem;
    }

    // A damaged checksum is damage too.
    std::string zip = MakeZip({{"a.txt", "hello"}});
    zip[14] ^= 0x55; // the local header's checksum
    zip[zip.size() - 22 - 5 - 46 + 16] ^= 0x55; // and the directory's
    ASSERT_TRUE(WriteFile(folder.File("crc.zip"), zip));
    wxString problem;
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("crc.zip"), &problem));
    EXPECT_TRUE(problem.Contains("damaged")) << problem;
}
