// A file is replaced whole or not at all, keeping its mode and links.
#include "SafeFile.h"
#include "TestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Calls CSafeFile::Replace on real files in a temporary folder, then inspects the disk: contents,
// permission bits, links and how many files remain. With the suffix "-bak" the working file is the
// target's path plus that suffix, so tests can plant something there beforehand or look for it
// afterwards. Failures are provoked by a missing folder, by a folder in the target's place and by
// a limit on file size. The small helpers above the tests read the resulting state without
// changing it.
const std::string c_Old = "the old contents, longer than the new ones\n";
// At 13 bytes against 43 in c_Old, writing over the old text without truncating would leave a tail
// and fail the comparison.
const std::string c_New = "new contents\n";

// Files (hidden ones too) and links directly in the folder.
int CountFiles(const wxString& folder)
{
    int count = 0;
    wxString name;
    wxDir dir(folder);
    // Subfolders are not asked for and so not counted; hidden names are, so a working file
    // starting with a dot would show up.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        ++count;
    return count;
}

// Follows links, so a link yields its target's mode. The mask drops the file type: 0100640 becomes
// 0640. A failed stat gives 0, which matches no expected mode.
mode_t ModeOf(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool IsLink(const wxString& path)
{
    // lstat examines the link itself; stat would report the target and never show a link.
    struct stat info;
    return lstat(path.fn_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

CSafeFile::Options MakeOptions(const char* suffix, mode_t newMode, bool keepMode)
{
    CSafeFile::Options options;
    options.fixedSuffix = suffix;
    options.newMode = newMode;
    options.keepMode = keepMode;
    return options;
}
} // namespace

TEST(SafeFile, ReplacesContentsKeepingModeAndLinks)
{
    struct Case
    {
        const char* name;
        bool existing;
        mode_t oldMode;
        bool viaLink; // the path is a link to "real.txt"
        CSafeFile::Options options;
        mode_t expectedMode;
    };
    // Where an existing file keeps its mode, newMode differs from oldMode, so the result tells
    // which was used: 0640 with newMode 0600 must stay 0640.
    const Case cases[] = {
        {"new file, default mode", false, 0, false, CSafeFile::Options(), 0600},
        {"new file, given mode", false, 0, false, MakeOptions("", 0644, true), 0644},
        {"existing file keeps its mode", true, 0640, false, MakeOptions("", 0600, true), 0640},
        {"existing file forced to the new mode", true, 0644, false, MakeOptions("", 0600, false), 0600},
        {"link: the target is replaced", true, 0640, true, CSafeFile::Options(), 0640},
        {"fixed name, new file", false, 0, false, MakeOptions("-bak", 0644, true), 0644},
        {"fixed name, existing file", true, 0604, false, MakeOptions("-bak", 0644, true), 0604},
        {"fixed name through a link", true, 0640, true, MakeOptions("-bak", 0644, true), 0640},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const wxString real = folder.File("real.txt");
        const wxString path = c.viaLink ? folder.File("link.txt") : real;
        if (c.existing)
        {
            ASSERT_TRUE(WriteFile(real, c_Old));
            // Set explicitly, because the mode a file is created with depends on the umask.
            ASSERT_EQ(chmod(real.fn_str(), c.oldMode), 0);
        }
        if (c.viaLink)
        {
            // The relative target resolves against the link's own folder, so it reaches real.txt
            // beside it.
            ASSERT_EQ(symlink("real.txt", path.fn_str()), 0);
        }

        wxString error;
        ASSERT_TRUE(CSafeFile::Replace(path, c_New.data(), c_New.size(), c.options, error)) << error;
        EXPECT_TRUE(error.empty()) << error;
        // Read through the real name: had the link itself been replaced, real.txt would still hold
        // the old text.
        EXPECT_EQ(ReadFile(real), c_New);
        EXPECT_EQ(ModeOf(real), c.expectedMode);
        if (c.viaLink)
        {
            EXPECT_TRUE(IsLink(path));
        }
        // No working file is left behind.
        EXPECT_EQ(CountFiles(folder.Path()), c.viaLink ? 2 : 1);
    }
}

TEST(SafeFile, AStaleWorkingFileOfAFixedNameIsOverwritten)
{
    TempFolder folder;
    const wxString path = folder.File("calendar.ics");
    ASSERT_TRUE(WriteFile(path, c_Old));
    // Longer than the new contents, so a stale tail would end up in the target after the rename.
    ASSERT_TRUE(WriteFile(path + "-bak", c_Old + c_Old));

    wxString error;
    ASSERT_TRUE(CSafeFile::Replace(path, c_New.data(), c_New.size(), MakeOptions("-bak", 0644, true), error));
    EXPECT_EQ(ReadFile(path), c_New);
    EXPECT_FALSE(wxFileName::FileExists(path + "-bak"));
}

TEST(SafeFile, ALinkAtTheFixedWorkingNameIsNeverFollowed)
{
    TempFolder folder;
    const wxString path = folder.File("calendar.ics");
    const wxString elsewhere = folder.File("elsewhere.txt");
    ASSERT_TRUE(WriteFile(path, c_Old));
    ASSERT_TRUE(WriteFile(elsewhere, "untouched"));
    // Opening the working name for writing through this link would overwrite elsewhere.txt.
    ASSERT_EQ(symlink(elsewhere.fn_str(), (path + "-bak").fn_str()), 0);

    wxString error;
    ASSERT_TRUE(CSafeFile::Replace(path, c_New.data(), c_New.size(), MakeOptions("-bak", 0644, true), error));
    EXPECT_EQ(ReadFile(path), c_New);
    EXPECT_EQ(ReadFile(elsewhere), "untouched");
}

TEST(SafeFile, AFailureLeavesTheOldStateAndSaysWhy)
{
    TempFolder folder;

    // No folder to put the working file in: the error names the folder.
    for (const char* suffix : {"", "-bak"})
    {
        SCOPED_TRACE(suffix);
        wxString error;
        EXPECT_FALSE(CSafeFile::Replace(folder.File("missing/file.ini"), "x", 1,
                                        MakeOptions(suffix, 0600, true), error));
        EXPECT_NE(error.find(folder.File("missing/")), wxString::npos) << error;
        EXPECT_NE(error.find(strerror(ENOENT)), wxString::npos) << error;
        EXPECT_FALSE(wxFileName::DirExists(folder.File("missing")));
    }

    // The target is a folder: the rename fails and the temporary file goes.
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("taken"), 0700));
    wxString error;
    EXPECT_FALSE(CSafeFile::Replace(folder.File("taken"), "x", 1, CSafeFile::Options(), error));
    EXPECT_NE(error.find("rename"), wxString::npos) << error;
    EXPECT_TRUE(wxFileName::DirExists(folder.File("taken")));
    // The folder "taken" is not counted, so 0 means no working file remains.
    EXPECT_EQ(CountFiles(folder.Path()), 0);

    // A working file of a fixed name keeps the new contents for the user
    // when only the rename failed.
    error.clear();
    EXPECT_FALSE(CSafeFile::Replace(folder.File("taken"), c_New.data(), c_New.size(),
                                    MakeOptions("-bak", 0644, true), error));
    // The string was emptied before this call, so any text comes from this failure.
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(wxFileName::DirExists(folder.File("taken")));
    EXPECT_EQ(ReadFile(folder.File("taken-bak")), c_New);
}

TEST(SafeFile, AWriteThatBreaksOffLeavesTheOldFileAndNoWorkingFile)
{
    for (const char* suffix : {"", "-bak"})
    {
        SCOPED_TRACE(suffix);
        TempFolder folder;
        const wxString path = folder.File("file.ini");
        ASSERT_TRUE(WriteFile(path, c_Old));
        ASSERT_EQ(chmod(path.fn_str(), 0640), 0);
        const std::string big(64 * 1024, 'n');

        // The child may write only a few kilobytes: the write breaks off in
        // the middle of the new contents.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // By default this signal kills the process; ignored, the write fails with EFBIG
            // instead.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            wxString error;
            const bool replaced =
                CSafeFile::Replace(path, big.data(), big.size(), MakeOptions(suffix, 0600, true), error);
            // _exit skips destructors and exit handlers, leaving the folder and the test report to
            // the parent. Status 0 means replaced, 1 failed with the EFBIG text, 2 failed
            // otherwise.
            _exit(replaced ? 0 : error.find(strerror(EFBIG)) != wxString::npos ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1); // reported as a failure, with the reason
        EXPECT_EQ(ReadFile(path), c_Old);
        EXPECT_EQ(ModeOf(path), 0640u);
        // Unlike after a failed rename, a half-written "-bak" file must go too.
        EXPECT_EQ(CountFiles(folder.Path()), 1);
    }
}
