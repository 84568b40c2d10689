// The settings file is replaced whole or not at all.
#include "ConfigFile.h"
#include "TestSupport.h"

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The comment line and the second group are there so that comparing the whole text shows any loss,
// not just a changed width.
const std::string c_Original =
    "; the user's own file\n[GlobalSettings]\nMaxAlarmWidth=321\n[Calendars]\nCount=1\n";

// Entries enough to make one write take a while, all holding the same
// generation number.
void FillGeneration(wxFileConfig& config, int generation, int entries)
{
    // With 200 characters of padding, 200 entries come to over 40,000 bytes and 3000 entries to
    // over 600,000.
    const wxString value = wxString::Format("%d-", generation) + wxString('x', 200);
    for (int i = 0; i < entries; ++i)
        config.Write(wxString::Format("/Bulk/Entry%d", i), value);
}

// True when the file holds every entry of exactly one generation.
bool IsWholeGeneration(const wxString& path, int entries)
{
    // The toolkit's own class reads the file here, so the verdict doesn't rest on CConfigFile,
    // which is under test.
    wxFileConfig config(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    config.SetPath("/Bulk");
    // A file cut short between two lines can still hold matching values, so the count is checked
    // before the comparison.
    if (static_cast<int>(config.GetNumberOfEntries()) != entries)
        return false;
    const wxString first = config.Read("Entry0", wxEmptyString);
    for (int i = 1; i < entries; ++i)
        if (config.Read(wxString::Format("Entry%d", i), wxEmptyString) != first)
            return false;
    // Missing entries all read as empty and would match each other, so an empty first value counts
    // as a failure.
    return !first.empty();
}

// Hidden files are included because a temporary file may have a name that starts with a dot.
// Subfolders are not counted.
int CountFiles(const wxString& folder)
{
    int count = 0;
    wxString name;
    wxDir dir(folder);
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        ++count;
    return count;
}

// Follows links, so a link gives the mode of its target. The mask drops the file type bits, and 0
// stands for a failed stat.
mode_t ModeOf(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

TEST(ConfigFile, AWriteThatFailsHalfwayLeavesTheOldFile)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    ASSERT_TRUE(WriteFile(path, c_Original));

    // The child may write only a few kilobytes: the write breaks off in the
    // middle of the new contents.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Passing the size limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write call fails with an error instead, and Flush can report it.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is set after the fork, so the parent can still write files of any size.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CConfigFile config(path);
        FillGeneration(config, 1, 200);
        // _exit skips destructors and exit handlers: closing the config would try to save again,
        // and the test framework's state copied from the parent must not run its own shutdown
        // here.
        _exit(config.Flush() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit, so death by a signal is ruled out
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1); // reported as a failure
    EXPECT_EQ(ReadFile(path), c_Original);
    EXPECT_EQ(CountFiles(folder.Path()), 1); // no temporary file left behind
}

// A child saves one generation after another without end, and the parent kills it after three
// different delays. Whichever moment is hit, the file must hold one complete generation, old or
// new.
TEST(ConfigFile, AProcessKilledWhileSavingLeavesAWholeFile)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    const int entries = 3000;
    {
        // Leaving this scope closes the config and so saves generation 0, the whole file that the
        // first child starts from.
        CConfigFile config(path);
        FillGeneration(config, 0, entries);
    }
    ASSERT_TRUE(IsWholeGeneration(path, entries));

    for (int delayMs : {5, 20, 60})
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(ready[0]);
            CConfigFile config(path);
            bool told = false;
            for (int generation = 1;; ++generation)
            {
                FillGeneration(config, generation, entries);
                config.Flush();
                // The parent is told once, after the first Flush, so its delay begins when the
                // child is already past opening the file and into its run of saves.
                if (!told)
                {
                    told = write(ready[1], "x", 1) == 1;
                }
            }
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // return 0. Otherwise the read would wait forever.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        usleep(delayMs * 1000);
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up.
        kill(child, SIGKILL);
        // Waiting ensures the child is gone before the file is examined, and leaves no zombie
        // behind.
        waitpid(child, nullptr, 0);
        EXPECT_TRUE(IsWholeGeneration(path, entries)) << "killed after " << delayMs << " ms";
    }
}

TEST(ConfigFile, AReadOnlyFileIsNeverReplaced)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    ASSERT_TRUE(WriteFile(path, c_Original));
    // Replacing a file by renaming needs write permission on the folder, not on the file, so the
    // system alone would not prevent it. The refusal has to come from CConfigFile.
    ASSERT_EQ(chmod(path.fn_str(), 0444), 0);
    {
        CConfigFile config(path);
        EXPECT_EQ(config.ReadLong("/GlobalSettings/MaxAlarmWidth", 0), 321);
        config.Write("/GlobalSettings/MaxAlarmWidth", 5L);
        EXPECT_FALSE(config.Flush());
        // The refused change stays pending, so closing the config at the end of this scope must
        // not write it either. The checks below run after that.
        EXPECT_TRUE(config.HasUnsavedChanges());
    }
    EXPECT_EQ(ReadFile(path), c_Original);
    EXPECT_EQ(ModeOf(path), 0444u);
}

TEST(ConfigFile, AnUnreadableFileIsNeverReplaced)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    ASSERT_TRUE(WriteFile(path, c_Original));
    // Mode 0200 lets the owner write but not read: a save could succeed while the old contents,
    // which nobody could load, were lost.
    ASSERT_EQ(chmod(path.fn_str(), 0200), 0);
    // Root may read the file whatever its mode, so the attempt has to run without root's rights.
    // The lambda returns true when Flush refuses.
    EXPECT_TRUE(AsOrdinaryUser(folder,
                               [&]
                               {
                                   CConfigFile config(path);
                                   config.Write("/GlobalSettings/MaxAlarmWidth", 5L);
                                   return !config.Flush();
                               }));
    // Makes the file readable again for the comparison.
    chmod(path.fn_str(), 0600);
    EXPECT_EQ(ReadFile(path), c_Original);
}

TEST(ConfigFile, ADamagedFileOpensQuietlyAndKeepsItsLines)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    const std::string damaged =
        "[GlobalSettings]\nMaxAlarmWidth=321\nno equals sign here\n=no name\n[unclosed\n"
        "\xff\xfe\x01 binary\nShowTrayIcon=0\n";
    ASSERT_TRUE(WriteFile(path, damaged));

    // The handler is a plain function pointer, so the lambda cannot capture and the counter has to
    // be static. It is reset because a static keeps its value when the test is repeated.
    static int asserts = 0;
    asserts = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
    {
        CConfigFile config(path);
        EXPECT_EQ(config.ReadLong("/GlobalSettings/MaxAlarmWidth", 0), 321);
        config.Write("/GlobalSettings/MaxAlarmWidth", 400L);
        EXPECT_TRUE(config.Flush());
    }
    wxASSERT(false); // our handler is back in place after opening
    wxSetAssertHandler(previous);
    // The one assertion is the deliberate one above. A count of 0 would mean that another handler
    // was left installed, and 2 or more that the damaged lines raised assertions.
    EXPECT_EQ(asserts, 1);

    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("MaxAlarmWidth=400"), std::string::npos);
    EXPECT_NE(text.find("no equals sign here"), std::string::npos);
    EXPECT_NE(text.find("[unclosed"), std::string::npos);
}

TEST(ConfigFile, ReplacingKeepsPermissionsAndLinks)
{
    TempFolder folder;
    const wxString real = folder.File("real.ini");
    const wxString link = folder.File("vantorelle2.ini");
    ASSERT_TRUE(WriteFile(real, c_Original));
    ASSERT_EQ(chmod(real.fn_str(), 0640), 0);
    // The config is opened through the link. Renaming a new file onto that path would put a plain
    // file in the link's place and leave real.ini with the old text.
    ASSERT_EQ(symlink(real.fn_str(), link.fn_str()), 0);
    {
        CConfigFile config(link);
        config.Write("/GlobalSettings/MaxAlarmWidth", 7L);
    } // closing writes pending changes
    struct stat info;
    // lstat looks at the link itself, where stat would report on real.ini.
    ASSERT_EQ(lstat(link.fn_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_NE(ReadFile(real).find("MaxAlarmWidth=7"), std::string::npos);
    EXPECT_NE(ReadFile(real).find("; the user's own file"), std::string::npos);
}

TEST(ConfigFile, AnUnchangedFileIsNotRewritten)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    ASSERT_TRUE(WriteFile(path, "[A]\nB = 1\n"));
    struct stat before, after;
    ASSERT_EQ(stat(path.fn_str(), &before), 0);
    {
        CConfigFile config(path);
        EXPECT_EQ(config.ReadLong("/A/B", 0), 1);
        EXPECT_TRUE(config.Flush());
    }
    ASSERT_EQ(stat(path.fn_str(), &after), 0);
    // A file replaced by renaming gets another inode number, so an equal number together with
    // equal text shows that Flush left the file alone.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadFile(path), "[A]\nB = 1\n");
}

TEST(ConfigFile, DamagedLinesAndValuesNeverReachTheUser)
{
    TempFolder folder;
    const wxString path = folder.File("vantorelle2.ini");
    // A value that the toolkit decodes but cannot encode again (above
    // U+10FFFF): the write would assert.
    ASSERT_TRUE(WriteFile(path, "[GlobalSettings]\nMaxAlarmWidth=321\r=lost\n[Calendars]\nCount=1\n"
                                "[globalsettings]\nShowTrayIcon=0\nDateFormat=%d\xf4\xa4\xab\xa4\n"));
    static int asserts = 0;
    asserts = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
    {
        CConfigFile config(path);
        EXPECT_EQ(config.ReadLong("/GlobalSettings/MaxAlarmWidth", 0), 321);
        // This entry stands under [globalsettings], a repeat of the first header in another case,
        // and must be found under the first one's name.
        EXPECT_EQ(config.ReadLong("/GlobalSettings/ShowTrayIcon", 1), 0);
        config.Write("/GlobalSettings/MaxAlarmWidth", 400L);
        config.DeleteGroup("/Calendars");
        EXPECT_TRUE(config.Flush());
    }
    {
        CConfigFile again(path);
        EXPECT_EQ(again.ReadLong("/GlobalSettings/MaxAlarmWidth", 0), 400);
        EXPECT_EQ(again.ReadLong("/GlobalSettings/ShowTrayIcon", 1), 0);
        // The four bytes F4 A4 AB A4 decode to 0x124AE4, above the last valid code point 0x10FFFF.
        // One replacement character takes their place and the "%d" before them survives.
        EXPECT_EQ(again.Read("/GlobalSettings/DateFormat", ""), L"%d\uFFFD");
    }
    wxSetAssertHandler(previous);
    // The count covers both openings, the changes and the save.
    EXPECT_EQ(asserts, 0);
}
