// The check of a zip archive's entries before anything is read from it or
// unpacked: names that leave the target folder, links, sizes and damage.
#include "ZipCheck.h"
#include "TestSupport.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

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

// A stored (uncompressed) archive.
std::string MakeZip(const std::vector<RawEntry>& entries)
{
    std::string body;
    std::string directory;
    for (const RawEntry& entry : entries)
    {
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const uint32_t size = entry.m_DeclaredSize ? entry.m_DeclaredSize : entry.m_Data.size();
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, 0);
        Put32(body, 0); // time and date
        Put32(body, 0); // crc (not checked here)
        Put32(body, entry.m_Data.size());
        Put32(body, size);
        Put16(body, entry.m_Name.size());
        Put16(body, 0);
        body += entry.m_Name;
        body += entry.m_Data;

        Put32(directory, 0x02014b50);
        Put16(directory, (3u << 8) | 20); // made by Unix
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, 0);
        Put32(directory, entry.m_Data.size());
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
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, entries.size());
    Put16(zip, entries.size());
    Put32(zip, directory.size());
    Put32(zip, body.size());
    Put16(zip, 0);
    return zip;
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
