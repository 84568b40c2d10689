/*
 * Checks which links, files and folders are handed to the desktop's opener and which are refused
 * before anything is started. The fixture replaces the process starter with a sink that records
 * each argument list, so a test can compare the result code with the exact command. Files are made
 * in a temporary folder, and expected paths are built on its real path, because the opener is
 * given paths with links resolved. The last test works without the sink and lets a real start
 * fail.
 */
#include "Opener.h"
#include "TestSupport.h"

#include <wx/filefn.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Records what would have been started instead of starting it.
class OpenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Runs.push_back(argv);
                // Stands for the outcome of the start: true is reported as OPEN_STARTED, false as
                // OPEN_FAILED.
                return m_SinkResult;
            });
    }
    // The sink holds this fixture's address, so it has to be taken out before the fixture goes.
    // Removing it also brings back the real starter, which the spawn test needs.
    void TearDown() override { COpener::SetProcessSink(nullptr); }

    wxString MakeFile(const wxString& name, mode_t mode = 0644)
    {
        wxString path = m_Folder.File(name);
        EXPECT_TRUE(WriteFile(path, "x"));
        // Set explicitly, because the mode of a newly created file depends on the umask.
        chmod(path.fn_str(), mode);
        return path;
    }

    TempFolder m_Folder;
    std::vector<wxArrayString> m_Runs;
    bool m_SinkResult = true;
};

// The real path of the temporary folder (it may lie behind a link).
wxString RealFolder(const TempFolder& folder)
{
    // With a null buffer realpath allocates the result, which is freed below once it has been
    // copied.
    char* real = realpath(folder.Path().fn_str(), nullptr);
    wxString result(real, *wxConvFileName);
    free(real);
    return result + "/";
}
} // namespace

TEST_F(OpenerTest, LinksOpenOnlyForWebAndMailSchemes)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    // Schemes are accepted in any case, but a bare "http:" with nothing behind it is refused, and
    // so is an allowed scheme followed by a control character such as a line break or 0x7f.
    const Case cases[] = {
        {"http://example.com/a?b=c&d=e", true},
        {"https://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:ann@example.com", true},
        {"MailTo:ann@example.com", true},
        {"javascript:alert(1)", false},
        {"file:///bin/sh", false},
        {"ftp://example.com", false},
        {"smb://host/share", false},
        {"apt:sl", false},
        {"--help", false},
        {"-http://example.com", false},
        {"1http://example.com", false},
        {"://example.com", false},
        {"http:", false},
        {"", false},
        {"example.com", false},
        {"http://example.com/\nX-Injected: 1", false},
        {"http://example.com/\x7f", false},
    };
    for (const Case& c : cases)
    {
        // The records pile up over the calls, so they are emptied for each case to make the count
        // of 1 or 0 mean this call alone.
        m_Runs.clear();
        COpener::eResult result = COpener::OpenURL(c.url);
        if (c.allowed)
        {
            EXPECT_EQ(COpener::OPEN_STARTED, result) << c.url;
            ASSERT_EQ(1u, m_Runs.size()) << c.url;
            ASSERT_EQ(2u, m_Runs[0].size());
            EXPECT_EQ("xdg-open", m_Runs[0][0]);
            EXPECT_EQ(wxString(c.url), m_Runs[0][1]);
        }
        else
        {
            EXPECT_EQ(COpener::OPEN_REFUSED, result) << c.url;
            EXPECT_TRUE(m_Runs.empty()) << c.url;
        }
    }
}

TEST_F(OpenerTest, FilesOpenOnlyWhenTheyCannotRunThemselves)
{
    wxString real = RealFolder(m_Folder);
    MakeFile("notes.txt");
    MakeFile("tool", 0755);
    // Only the group may execute this one, not its owner; one execute bit of any kind is enough
    // for a refusal.
    MakeFile("group-exec.sh", 0610);
    MakeFile("launcher.desktop");
    MakeFile("LAUNCHER2.DESKTOP");
    MakeFile("-n.txt");
    MakeFile("a;b $(touch pwned) `id` | & > c.txt");
    wxMkdir(m_Folder.File("folder"));
    // Relative targets are looked up from the link's own folder. The links show that both names
    // count: innocent.txt is refused for the launcher it leads to, notes.desktop for its own name
    // although it leads to a plain text file.
    ASSERT_EQ(0, symlink("launcher.desktop", m_Folder.File("innocent.txt").fn_str()));
    ASSERT_EQ(0, symlink("tool", m_Folder.File("tool-link.pdf").fn_str()));
    ASSERT_EQ(0, symlink("notes.txt", m_Folder.File("notes.desktop").fn_str()));
    ASSERT_EQ(0, symlink("missing.txt", m_Folder.File("dangling.txt").fn_str()));

    struct Case
    {
        wxString path;
        wxString opened; // empty when refused
    };
    const Case cases[] = {
        {m_Folder.File("notes.txt"), real + "notes.txt"},
        {m_Folder.File("a;b $(touch pwned) `id` | & > c.txt"), real + "a;b $(touch pwned) `id` | & > c.txt"},
        {m_Folder.File("-n.txt"), real + "-n.txt"},
        {m_Folder.File("tool"), ""},
        {m_Folder.File("group-exec.sh"), ""},
        {m_Folder.File("launcher.desktop"), ""},
        {m_Folder.File("LAUNCHER2.DESKTOP"), ""},
        {m_Folder.File("innocent.txt"), ""},
        {m_Folder.File("tool-link.pdf"), ""},
        {m_Folder.File("notes.desktop"), ""},
        {m_Folder.File("dangling.txt"), ""},
        {m_Folder.File("missing.txt"), ""},
        {m_Folder.File("folder"), ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        m_Runs.clear();
        COpener::eResult result = COpener::OpenFile(c.path);
        if (!c.opened.empty())
        {
            EXPECT_EQ(COpener::OPEN_STARTED, result) << c.path;
            ASSERT_EQ(1u, m_Runs.size()) << c.path;
            ASSERT_EQ(2u, m_Runs[0].size());
            EXPECT_EQ("xdg-open", m_Runs[0][0]);
            // One argument holding the whole path, shell characters and all.
            EXPECT_EQ(c.opened, m_Runs[0][1]);
        }
        else
        {
            EXPECT_EQ(COpener::OPEN_REFUSED, result) << c.path;
            EXPECT_TRUE(m_Runs.empty()) << c.path;
        }
    }
}

TEST_F(OpenerTest, RelativeFilePathsAreHandedOnAbsolute)
{
    wxString real = RealFolder(m_Folder);
    MakeFile("-v");
    wxString previous = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(m_Folder.Path()));
    COpener::eResult result = COpener::OpenFile("-v");
    // Put back before the checks, since a failed ASSERT would leave the test with the whole
    // process still in the temporary folder.
    wxSetWorkingDirectory(previous);
    EXPECT_EQ(COpener::OPEN_STARTED, result);
    ASSERT_EQ(1u, m_Runs.size());
    // Never an option of the opener.
    EXPECT_EQ(real + "-v", m_Runs[0][1]);
}

TEST_F(OpenerTest, ShowFolderOpensTheFolderOrTheFileParent)
{
    wxString real = RealFolder(m_Folder);
    wxMkdir(m_Folder.File("sub dir"));
    MakeFile("sub dir/run me", 0755);

    EXPECT_EQ(COpener::OPEN_STARTED, COpener::ShowFolder(m_Folder.File("sub dir")));
    EXPECT_EQ(COpener::OPEN_STARTED, COpener::ShowFolder(m_Folder.File("sub dir/run me")));
    EXPECT_EQ(COpener::OPEN_REFUSED, COpener::ShowFolder(m_Folder.File("nothing here")));
    // It exists but is neither a folder nor a regular file, and its parent is not shown in its
    // place.
    EXPECT_EQ(COpener::OPEN_REFUSED, COpener::ShowFolder("/dev/null"));
    // Four calls but two runs: the refused ones started nothing.
    ASSERT_EQ(2u, m_Runs.size());
    EXPECT_EQ(real + "sub dir", m_Runs[0][1]);
    // An executable file shows the folder that holds it; it is never run.
    EXPECT_EQ(real + "sub dir", m_Runs[1][1]);
}

TEST_F(OpenerTest, AStarterThatFailsIsReported)
{
    m_SinkResult = false;
    EXPECT_EQ(COpener::OPEN_FAILED, COpener::OpenURL("https://example.com"));
}

TEST(OpenerSpawn, AMissingOpenerIsAFailureNotACrash)
{
    // With an empty search path the opener cannot be found, so nothing is
    // started and the failure comes back.
    TempFolder empty;
    // Copied into a string at once, because the pointer may no longer be valid after setenv.
    const char* old = getenv("PATH");
    std::string previous = old ? old : "";
    setenv("PATH", empty.Path().fn_str(), 1);
    COpener::eResult result = COpener::OpenURL("https://example.com");
    // Restored before the check, so that later tests find their programs whatever the result.
    setenv("PATH", previous.c_str(), 1);
    EXPECT_EQ(COpener::OPEN_FAILED, result);
}
