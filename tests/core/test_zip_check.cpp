// The check of a zip archive's entries before anything is read from it or
// unpacked: names that leave the target folder, links, sizes and damage.
#include "ZipCheck.h"
#include "RawZip.h"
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
using namespace rawzip;

// The entry names the toolkit's reader lists, as the program would see
// them.
std::vector<std::string> ListedNames(const wxString& path)
{
    // The stream reads through the file object, so the file has to be declared first and outlive
    // it. A file the toolkit can't read as a zip gives a short or empty list instead of a failure,
    // and wxLogNull keeps the toolkit's error messages quiet until the function returns.
    std::vector<std::string> names;
    wxLogNull quiet;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    // GetNextEntry hands each entry over to the caller, hence the delete below. It returns null at
    // the end of the archive and also on a read error.
    while (wxZipEntry* entry = zip.GetNextEntry())
    {
        names.push_back(std::string(entry->GetInternalName().utf8_str()));
        delete entry;
    }
    return names;
}
} // namespace

// Two dots count only as a whole path step: "Blue/..hidden" and "a..b/c" pass, while "Blue/.." is
// refused although it would not climb above the target folder. Backslashes separate steps just as
// slashes do. A tilde is refused at the start of the name but accepted in "Blue/~backup.png", and
// a drive letter is refused even without a slash after it.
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
        {"~/.bashrc", false},
        {"~user/x", false},
        {"Blue/~backup.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZipCheck::IsSafeEntryName(wxString::FromUTF8(c.m_Name)), c.m_Safe) << c.m_Name;
}

// One bad entry refuses the whole archive: in the "parent step" case the harmless ok.txt comes
// first, and the check must still reach "../evil.txt" and name it in its message. An archive
// without entries passes.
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
    // One byte over the limit for a single entry. The entry's real data is just "x", so the
    // refusal has to come from the declared size, and it must read "too large" rather than report
    // the mismatch as damage.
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
        // Declared inside the loop so that a message left by an earlier case can't satisfy the
        // check below.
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
    // Because the loop still runs when total equals the limit, the declared sizes add up to more
    // than it. If the limit were four times the entry size, total would go 0, 1, 2, 3, 4 and give
    // five entries. The 64-bit counter keeps the sum from wrapping, and no entry goes over the
    // limit for a single one.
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
    // The end record is the last 22 bytes here, so the sixth byte from the end, changed below, is
    // the low byte of the directory's offset.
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
        // The inner block ends the streams' lives, so the file is flushed and closed before the
        // check opens it.
        wxFFileOutputStream file(path, "wb");
        wxZipOutputStream zip(file);
        zip.PutNextDirEntry("Blue/");
        zip.PutNextEntry("Blue/skin.xml");
        // 21 is the length of the text without its terminating zero.
        zip.Write("<skin version=\"1.0\"/>", 21);
        // A comment after the end record must not hide it.
        zip.SetComment("a comment");
        // Close writes the directory and the end record; without it the file would be no complete
        // archive.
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
        // The first value is added to the entry count in the end record, the second is put in
        // front of the archive. With three entries, {-1, ""} records two; with one entry, {1, ""}
        // also records two.
        Layout m_Layout;
        const char* m_Problem;
    };
    // The literal in the last case is split after \xff because the "e" that follows would
    // otherwise be read as another digit of the hex escape.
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
    // This backs the "more entries" case above: had the reader stopped at the recorded count of
    // two, "../c" would never be reached and the case would prove nothing.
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
    // A declared size of 0 stands for the real size, as the honest entry shows. The others lie in
    // both directions: 4194304 bytes declared as 200, 3 as 10, and 5000 as 6000. Giving too much
    // and giving too little are reported with different messages.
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
        // Shows that the zeros really were deflated: stored as they are, they alone would take
        // four MiB.
        ASSERT_LT(zip.size(), 1024u * 1024u) << c.m_What;
        ASSERT_TRUE(WriteFile(path, zip));
        wxString problem;
        EXPECT_EQ(CZipCheck::CheckArchive(path, &problem), c.m_Ok) << c.m_What << ": " << problem;
        EXPECT_TRUE(problem.Contains(c.m_Problem)) << c.m_What << ": " << problem;
    }

    // A damaged checksum is damage too.
    std::string zip = MakeZip({{"a.txt", "hello"}});
    zip[14] ^= 0x55; // the local header's checksum
    // Counted back from the end: 22 bytes of end record, 5 of the name "a.txt" and 46 of the fixed
    // directory header lead to the start of that header, and its checksum begins 16 bytes in. Both
    // copies get the same change so that they still agree with each other, which leaves the
    // mismatch with the unpacked data to be found.
    zip[zip.size() - 22 - 5 - 46 + 16] ^= 0x55; // and the directory's
    ASSERT_TRUE(WriteFile(folder.File("crc.zip"), zip));
    wxString problem;
    EXPECT_FALSE(CZipCheck::CheckArchive(folder.File("crc.zip"), &problem));
    EXPECT_TRUE(problem.Contains("damaged")) << problem;
}
