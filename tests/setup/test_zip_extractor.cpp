// Unpacking archives from outside: nothing is written for an archive with
// one hostile entry, targets never leave their folder (not even through a
// link that is already there), folders are made inside only, and a file is
// replaced only by an entry that was read back whole.
#include "RawZip.h"
#include "TestSupport.h"
#include "ZipExtractor.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace rawzip;

namespace
{
// Every file and folder below the folder, hidden ones too.
size_t CountBelow(const wxString& folder)
{
    wxArrayString all;
    wxDir::GetAllFiles(folder, &all, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    size_t folders = 0;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        ++folders;
    return all.size() + folders;
}

// Unpacks every entry below the folder, as the language packages are: false
// at the first refusal or failure.
bool UnpackAll(const wxString& archive, const wxString& folder, wxString& problem)
{
    CZipExtractor extractor;
    if (!extractor.Open(archive, problem) || !extractor.CheckTargets(folder, problem))
        return false;
    CZipExtractor::Entry entry;
    while (extractor.Next(entry))
    {
        const wxString path = CZipExtractor::ResolveInside(folder, entry.m_Name);
        if (path.empty())
            return false;
        if (entry.m_Folder)
        {
            if (!CZipExtractor::MakeFolders(folder, path, problem))
                return false;
            continue;
        }
        if (!CZipExtractor::MakeFolders(folder, wxFileName(path).GetPath(), problem) ||
            !extractor.WriteTo(path, 0644, problem))
            return false;
    }
    return true;
}
} // namespace

TEST(ZipExtractor, HostileArchivesWriteNothing)
{
    struct Case
    {
        const char* m_What;
        std::vector<RawEntry> m_Entries;
    };
    const std::vector<Case> cases = {
        {"a step out", {{"good.txt", "x"}, {"../x", "evil"}}},
        {"an absolute name", {{"good.txt", "x"}, {"/abs", "evil"}}},
        {"a home folder", {{"good.txt", "x"}, {"~/x", "evil"}}},
        {"a link entry", {{"good.txt", "x"}, {"out", "/etc", true}}},
        {"a name that is no UTF-8", {{"good.txt", "x"}, {"bad\xff\xfe.txt", "evil"}}},
        {"an entry bigger than it declares", {{"good.txt", "x"}, {"big.txt", std::string(5000, 'a'), false, 10, true}}},
        {"a wrong checksum", {{"good.txt", "x"}, {"sum.txt", "checked", false, 0, false, {}, {}, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        TempFolder root;
        const wxString target = root.Path() + "target/";
        ASSERT_TRUE(wxFileName::Mkdir(target, 0700));
        ASSERT_TRUE(WriteFile(root.File("case.zip"), MakeZip(c.m_Entries)));
        wxString problem;
        EXPECT_FALSE(UnpackAll(root.File("case.zip"), target, problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(CountBelow(target), 0u) << "written for " << c.m_What;
        EXPECT_FALSE(wxFileName::Exists(root.File("x")));
        EXPECT_FALSE(wxFileName::Exists(root.File("abs")));
    }
}

TEST(ZipExtractor, ALinkAlreadyThereLeadsNowhere)
{
    TempFolder root;
    const wxString target = root.Path() + "target/";
    const wxString outside = root.Path() + "outside/";
    ASSERT_TRUE(wxFileName::Mkdir(target, 0700));
    ASSERT_TRUE(wxFileName::Mkdir(outside, 0700));
    ASSERT_EQ(symlink(outside.fn_str(), (target + "door").fn_str()), 0);
    ASSERT_TRUE(WriteFile(root.File("link.zip"), MakeZip({{"fine.txt", "x"}, {"door/planted.txt", "evil"}})));

    wxString problem;
    EXPECT_FALSE(UnpackAll(root.File("link.zip"), target, problem));
    EXPECT_TRUE(problem.Contains("door/planted.txt")) << problem;
    EXPECT_FALSE(wxFileName::Exists(outside + "planted.txt"));
    EXPECT_FALSE(wxFileName::Exists(target + "fine.txt"));

    // A link that stays inside is a folder like any other.
    ASSERT_TRUE(wxFileName::Mkdir(target + "real", 0700));
    ASSERT_EQ(unlink((target + "door").fn_str()), 0);
    ASSERT_EQ(symlink((target + "real").fn_str(), (target + "door").fn_str()), 0);
    EXPECT_TRUE(UnpackAll(root.File("link.zip"), target, problem)) << problem;
    EXPECT_EQ(ReadFile(target + "real/planted.txt"), "evil");
}

TEST(ZipExtractor, FoldersAreMadeLevelByLevelInside)
{
    TempFolder root;
    const wxString target = root.Path() + "target/";
    ASSERT_TRUE(wxFileName::Mkdir(target, 0700));
    // Three levels deep, no folder entries (as the program's own merged
    // skins are packed), and an empty folder entry.
    ASSERT_TRUE(WriteFile(root.File("deep.zip"),
                          MakeZip({{"a/b/c/deep.txt", "deep", false, 0, true}, {"empty/", ""}, {"top.txt", "top"}})));
    wxString problem;
    ASSERT_TRUE(UnpackAll(root.File("deep.zip"), target, problem)) << problem;
    EXPECT_EQ(ReadFile(target + "a/b/c/deep.txt"), "deep");
    EXPECT_EQ(ReadFile(target + "top.txt"), "top");
    EXPECT_TRUE(wxFileName::DirExists(target + "empty"));

    // Folders are never made outside the root, whatever the path says.
    EXPECT_FALSE(CZipExtractor::MakeFolders(target, root.Path() + "elsewhere/x", problem));
    EXPECT_FALSE(wxFileName::DirExists(root.Path() + "elsewhere"));
    // A file where a folder is to be made stops it.
    EXPECT_FALSE(CZipExtractor::MakeFolders(target, target + "top.txt/inner", problem));
}

TEST(ZipExtractor, AFileIsReplacedOnlyByAWholeEntry)
{
    TempFolder root;
    const wxString target = root.Path() + "target/";
    ASSERT_TRUE(wxFileName::Mkdir(target, 0700));
    ASSERT_TRUE(WriteFile(target + "file.txt", "old contents"));
    ASSERT_EQ(chmod((target + "file.txt").fn_str(), 0640), 0);
    ASSERT_TRUE(WriteFile(root.File("new.zip"), MakeZip({{"file.txt", "new contents", false, 0, true}})));

    wxString problem;
    ASSERT_TRUE(UnpackAll(root.File("new.zip"), target, problem)) << problem;
    EXPECT_EQ(ReadFile(target + "file.txt"), "new contents");
    struct stat info;
    ASSERT_EQ(stat((target + "file.txt").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "an existing file keeps its mode";
    // Only the file itself: no working file stays behind.
    EXPECT_EQ(CountBelow(target), 1u);
}

TEST(ZipExtractor, NamesResolveBelowTheFolder)
{
    TempFolder root;
    const wxString folder = root.Path();
    struct Case
    {
        const char* m_Name;
        const char* m_Path; // below the folder; null when refused
    } const cases[] = {
        {"skin.xml", "skin.xml"},
        {"images/./a.png", "images/a.png"},
        {"images//a.png", "images/a.png"},
        {"images/../../a.png", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"~root/x", nullptr},
        {"", nullptr},
        {"./", nullptr},
    };
    for (const Case& c : cases)
    {
        const wxString resolved = CZipExtractor::ResolveInside(folder, wxString::FromUTF8(c.m_Name));
        if (c.m_Path)
            EXPECT_EQ(resolved, folder + c.m_Path) << c.m_Name;
        else
            EXPECT_TRUE(resolved.empty()) << c.m_Name << " gave " << resolved;
    }
}
