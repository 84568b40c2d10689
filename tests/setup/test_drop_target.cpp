// Installing the files a user hands to the program: the kind by extension,
// skins copied, add-ons merged into their skin (with `patch`), language
// packages unpacked; hostile archives refused with nothing written, and a
// merge that fails leaving the installed skin byte for byte.
#include "CustomEvent.h"
#include "DropTarget.h"
#include "RawZip.h"
#include "TestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <memory>
#include <string>
#include <vector>

using namespace rawzip;

namespace
{
// The spaces around 1.2 are deliberate: an add-on that gives plain "1.2" matches only if the
// version is trimmed before it is compared, while "1.3" and "1.2b" must still count as different.
const char* const c_SkinXml = "<skin>\n<name>Forest</name>\n<version> 1.2 </version>\n</skin>\n";
const char* const c_List = "line one\nline two\nline three\n";
// This hunk fits c_List exactly: its header counts three lines on both sides and its context lines
// are the first and third lines of c_List. A change to one of the two constants needs the matching
// change in the other, or patch rejects the hunk.
const char* const c_ListDiff = "--- list.xml\n+++ list.xml\n@@ -1,3 +1,3 @@\n line one\n-line two\n+line 2\n line three\n";

// The entries of an archive and their data.
std::map<std::string, std::string> Contents(const wxString& path)
{
    // The map drops the order of the entries, so tests compare what an archive holds and not how
    // it was packed. If a name occurs twice, the data of the later entry is kept.
    std::map<std::string, std::string> entries;
    for (const ReadEntry& entry : ReadEntries(path))
        entries[entry.m_Name] = entry.m_Data;
    return entries;
}

// Gives each test its own fake core with empty skin folders below a temporary root. Tests drop
// files into the incoming folder, run the installer on them, and then judge the outcome by three
// things: the boxes recorded in m_Core.m_Messages, the event ids in m_Events and the files on
// disk.
class DropTarget : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program paths are static members of CDropTarget and outlive the fixture. They are
        // saved before a test can change them and put back in TearDown, which gtest also runs
        // after a failed assertion in the test body, so no test inherits another's patch program.
        m_SavedPatch = CDropTarget::c_PatchProgram;
        m_SavedDos2Unix = CDropTarget::c_Dos2UnixProgram;
        m_Skins = m_Core.GetPath(PATH_SKINS_SETTINGS);
        m_ProgramSkins = m_Core.GetPath(PATH_SKINS_PROGRAM);
        m_Locale = m_Core.GetPath(PATH_LOCALE_SETTINGS);
        // The incoming folder lies beside the settings folder, not in it, so a file dropped here
        // is never already at the place it is installed to.
        m_Incoming = m_Core.m_Root.Path() + "incoming/";
        wxFileName::Mkdir(m_Incoming, 0700, wxPATH_MKDIR_FULL);
        // File names are appended directly to these paths throughout the tests, which relies on
        // GetPath returning them with a trailing separator. The locale folder is not made here;
        // tests that need something in it create that themselves.
        wxFileName::Mkdir(m_Skins, 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_ProgramSkins, 0700, wxPATH_MKDIR_FULL);
        // Refresh requests sent to the control window reach m_Control, which notes their ids in
        // m_Events at once, with no event loop running.
        m_Core.m_ControlWindow = &m_Control;
    }
    void TearDown() override
    {
        CDropTarget::c_PatchProgram = m_SavedPatch;
        CDropTarget::c_Dos2UnixProgram = m_SavedDos2Unix;
    }

    wxString Incoming(const wxString& name, const std::string& bytes)
    {
        const wxString path = m_Incoming + name;
        // A failed write is recorded with EXPECT, since gtest's ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // The result does not say whether something was installed. An archive that is refused or a
    // merge that fails still returns true after showing "The installation failed!", so tests check
    // the titles and the files as well.
    bool Install(const wxString& path, bool quiet = false)
    {
        const bool result = CDropTarget::Install(wxFileName(path), wxFileName(), quiet);
        return result;
    }

    // The titles of the boxes shown, in order.
    std::vector<wxString> Titles() const
    {
        std::vector<wxString> titles;
        // Boxes of the kind "message" carry their heading as the first line of the text, the other
        // kinds have a title of their own. A message without a line break is returned whole.
        for (const auto& shown : m_Core.m_Messages)
            titles.push_back(shown.m_Kind == "message" ? shown.m_Message.BeforeFirst('\n') : shown.m_Title);
        return titles;
    }

    // The installed Forest skin, made from the entries.
    void InstallForest(const std::vector<RawEntry>& entries)
    {
        // Writing the skin anew lets loops start each round from the same state. A failed ASSERT
        // leaves only this helper; the calling test is marked as failed but runs on.
        ASSERT_TRUE(WriteFile(m_Skins + "Forest.vtskin", MakeZip(entries)));
    }

    // The control window: the ids of the requests queued to it.
    class Control : public wxEvtHandler
    {
    public:
        explicit Control(std::vector<int>& ids) : m_Ids(ids) {}
        // wxEvtHandler::QueueEvent takes ownership of the event, so this override has to delete it
        // once the id is noted.
        void QueueEvent(wxEvent* event) override
        {
            m_Ids.push_back(event->GetId());
            delete event;
        }
        std::vector<int>& m_Ids;
    };

    FakeCoreServices m_Core;
    // Must stay declared before m_Control, which is constructed with a reference to it.
    std::vector<int> m_Events;
    Control m_Control{m_Events};
    wxString m_Skins;
    wxString m_ProgramSkins;
    wxString m_Locale;
    wxString m_Incoming;
    wxString m_SavedPatch;
    wxString m_SavedDos2Unix;
};
} // namespace

TEST_F(DropTarget, TheKindComesFromTheExtensionInAnyCase)
{
    const std::string skin = MakeZip({{"skin.xml", c_SkinXml}});
    struct Case
    {
        const char* m_Name;
        std::string m_Bytes;
        const char* m_Title; // of the first box shown
        bool m_Result;
        const char* m_Installed; // file that must exist afterwards, or null
    };
    // Both zip archives hold a complete skin, so only their extension can be the reason for the
    // refusal. The Lake case has the name Forest in its skin.xml and is still installed as
    // Lake.vtskin: the file name decides, with the extension brought to lower case. Broken.vtskin
    // has its skin.xml inside a folder instead of at the top of the archive.
    const std::vector<Case> cases = {
        {"Forest.VTSKIN", skin, "The installation was successful!", true, "skins/Forest.vtskin"},
        {"Lake.vtskin", skin, "The installation was successful!", true, "skins/Lake.vtskin"},
        {"de.VtLang", MakeZip({{"de/vantorelle.mo", "catalogue"}}), "The installation was successful!", true,
         "locale/de/vantorelle.mo"},
        {"notes.zip", skin, "Zip archives cannot be imported to Vantorelle.", false, nullptr},
        {"Forest.ZIP", skin, "Zip archives cannot be imported to Vantorelle.", false, nullptr},
        // No plug-in registered here takes it: the calendar path's own error.
        {"events.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "Unknown file \"", false, nullptr},
        {"Broken.vtskin", MakeZip({{"Forest/skin.xml", c_SkinXml}}), "Unable to install the skin!", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Boxes and events are cleared in each round, so that front() and back() below speak of
        // the current case only.
        m_Core.m_Messages.clear();
        m_Events.clear();
        const wxString path = Incoming(c.m_Name, c.m_Bytes);
        EXPECT_EQ(Install(path), c.m_Result);
        // Fatal, because front() and back() on an empty list would be undefined behaviour.
        ASSERT_FALSE(m_Core.m_Messages.empty());
        // Only the start is compared, since a title can go on with the path of the file, as
        // "Unknown file" does.
        EXPECT_TRUE(Titles().front().StartsWith(c.m_Title)) << Titles().front();
        if (c.m_Installed)
        {
            EXPECT_TRUE(wxFileName::FileExists(m_Core.m_Root.Path() + "settings/" + c.m_Installed));
            // The closing box offers the refresh, which is asked for.
            ASSERT_EQ(m_Core.m_Messages.back().m_Buttons.size(), 1u);
            EXPECT_EQ(m_Core.m_Messages.back().m_Buttons[0].second, "&Refresh");
            EXPECT_EQ(m_Events, std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS});
        }
        else
            EXPECT_TRUE(m_Events.empty());
    }
    // The skin that was refused left nothing in the skins folder.
    EXPECT_FALSE(wxFileName::Exists(m_Skins + "Broken.vtskin"));
    EXPECT_FALSE(wxFileName::Exists(m_Skins + "vttmp"));
}

TEST_F(DropTarget, AQuietInstallShowsNothingAndAsksForNoRefresh)
{
    const wxString path = Incoming("Forest.vtskin", MakeZip({{"skin.xml", c_SkinXml}}));
    // A quiet skin install returns false although the file is copied. The proof of success is
    // therefore the comparison of the installed bytes with the incoming ones.
    EXPECT_FALSE(Install(path, true));
    EXPECT_TRUE(m_Core.m_Messages.empty());
    EXPECT_TRUE(m_Events.empty());
    EXPECT_EQ(ReadFile(m_Skins + "Forest.vtskin"), ReadFile(path));

    // Installing the installed file onto itself is refused.
    m_Core.m_Messages.clear();
    EXPECT_FALSE(Install(m_Skins + "Forest.vtskin"));
    EXPECT_EQ(Titles(), std::vector<wxString>{"Installation failed!"});
}

// Runs each of the six hostile entries through each of the three archive kinds, which gives 18
// rounds. The installer reports these refusals with a box while Install itself returns true.
TEST_F(DropTarget, HostileArchivesAreRefusedWithNothingWritten)
{
    const std::string original = MakeZip({{"skin.xml", c_SkinXml}});
    struct Case
    {
        const char* m_What;
        RawEntry m_Hostile;
    };
    // For the link, the data is the target it points to. The \xff escape ends at the dot, which is
    // no hex digit, so that name holds a single byte 0xFF, a value that never occurs in UTF-8. The
    // last entry carries 4000 bytes but declares 16.
    const std::vector<Case> cases = {
        {"a step out", {"../x", "evil"}},
        {"an absolute name", {"/abs", "evil"}},
        {"a home folder", {"~/x", "evil"}},
        {"a link", {"images", "/etc", true}},
        {"a name that is no UTF-8", {"bad\xff.txt", "evil"}},
        {"an entry bigger than it declares", {"big.txt", std::string(4000, 'b'), false, 16, true}},
    };
    for (const char* extension : {"vtskin", "vtskin-addon", "vtlang"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(extension) + ": " + c.m_What);
            InstallForest({{"skin.xml", c_SkinXml}});
            const std::string before = ReadFile(m_Skins + "Forest.vtskin");
            m_Core.m_Messages.clear();
            // Any question is answered with yes, so a refusal cannot come from the user's answer.
            m_Core.m_QuestionAnswer = wxID_YES;
            // The hostile entry comes last, after two harmless ones. An installer that wrote
            // entries while still checking the rest would leave fine.txt behind, which the checks
            // below would find.
            std::vector<RawEntry> entries = {{"skin.xml", c_SkinXml}, {"fine.txt", "fine"}, c.m_Hostile};
            // An add-on needs this entry to aim at the Forest skin. Without it the add-on's own
            // name, Hostile, would be taken as the skin's name.
            if (std::string(extension) == "vtskin-addon")
                entries.insert(entries.begin(), {"skin", "Forest\n"});
            const wxString path = Incoming(wxString("Hostile.") + extension, MakeZip(entries));
            EXPECT_TRUE(Install(path));
            EXPECT_EQ(Titles().back(), "The installation failed!");
            EXPECT_TRUE(m_Events.empty());
            EXPECT_EQ(ReadFile(m_Skins + "Forest.vtskin"), before);
            EXPECT_FALSE(wxFileName::Exists(m_Skins + "Hostile.vtskin"));
            EXPECT_FALSE(wxFileName::Exists(m_Locale + "fine.txt"));
            EXPECT_FALSE(wxFileName::Exists(m_Incoming + "x"));
            // Seen from settings/skins or settings/locale, "../x" would end up here.
            EXPECT_FALSE(wxFileName::Exists(m_Core.m_Root.Path() + "settings/x"));
        }
}

TEST_F(DropTarget, AnAddonIsMergedOnceAndStamped)
{
    // The test runs the real program, so /usr/bin/patch has to exist on the machine.
    CDropTarget::c_PatchProgram = "/usr/bin/patch";
    InstallForest({{"skin.xml", c_SkinXml}, {"images/list.xml", c_List}, {"images/keep.png", "png"}});
    // The add-on covers each way an entry can act on the skin: clock.png is new, keep.png replaces
    // a file, and list.xml.diff changes images/list.xml, the entry of the same name without .diff.
    // The padded skin name and the blank line before the version must not lead to a question.
    const wxString addon = Incoming("Clock.vtskin-addon", MakeZip({{"skin", "  Forest \n\n1.2\n"},
                                                                   {"images/clock.png", "clock"},
                                                                   {"images/keep.png", "new png"},
                                                                   {"images/list.xml.diff", c_ListDiff}}));
    ASSERT_TRUE(Install(addon));
    EXPECT_EQ(Titles(), std::vector<wxString>{"The installation was successful!"});
    const std::map<std::string, std::string> merged = Contents(m_Skins + "Forest.vtskin");
    // The add-on's own description is one of its files too.
    const std::map<std::string, std::string> expected = {
        {"skin", "  Forest \n\n1.2\n"},
        {"skin.xml", c_SkinXml},
        {"images/list.xml", "line one\nline 2\nline three\n"},
        {"images/keep.png", "new png"},
        {"images/clock.png", "clock"},
        {"Clock.vtskin-addon", ""},
    };
    // Comparing the complete maps also rules out leftovers: the .diff entry must not be in the
    // merged skin, and the stamp is an empty entry named after the add-on.
    EXPECT_EQ(merged, expected);

    // The stamp in the merged skin refuses the same add-on again.
    const std::string once = ReadFile(m_Skins + "Forest.vtskin");
    m_Core.m_Messages.clear();
    // The second attempt also returns true; the refusal shows in the two boxes and in the
    // unchanged bytes.
    EXPECT_TRUE(Install(addon));
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Failed to install \"Clock\".", "The installation failed!"}));
    EXPECT_EQ(ReadFile(m_Skins + "Forest.vtskin"), once);
}

TEST_F(DropTarget, PatchRunsWithItsArgumentsApartInAFolderOfTheUsersOwn)
{
    // A stand-in for patch records where it runs and what it is given, then
    // hands over to the real one.
    const wxString record = m_Core.m_Root.Path() + "patch-run.txt";
    const wxString recorder = m_Core.m_Root.Path() + "record-patch";
    // The script writes the current folder, then its octal mode, then each argument on a line of
    // its own. The first redirection truncates the record and the later ones append, so it
    // describes one run. The quoted "$@" keeps arguments with spaces whole, and exec makes patch's
    // exit status the one the installer sees.
    ASSERT_TRUE(WriteFile(recorder, "#!/bin/sh\npwd > '" + std::string(record.utf8_str()) + "'\nstat -c %a . >> '" + std::string(record.utf8_str()) +
                                        "'\nprintf '%s\\n' \"$@\" >> '" + std::string(record.utf8_str()) +
                                        "'\nexec /usr/bin/patch \"$@\"\n"));
    // Without the execute bit the script could not be started as a program.
    chmod(recorder.fn_str(), 0700);
    CDropTarget::c_PatchProgram = recorder;
    InstallForest({{"skin.xml", c_SkinXml}, {"images/list.xml", c_List}});
    ASSERT_TRUE(Install(Incoming("Clock.vtskin-addon", MakeZip({{"skin", "Forest\n"},
                                                                   {"images/list.xml.diff", c_ListDiff}}))));
    EXPECT_EQ(Titles(), std::vector<wxString>{"The installation was successful!"});

    // The last argument turns off wxSplit's escape character, by default a backslash, so the lines
    // come back exactly as recorded.
    wxArrayString lines = wxSplit(wxString::FromUTF8(ReadFile(record).c_str()), '\n', 0);
    // One run gives eight lines: the folder, its mode, four option words and two paths. The check
    // is fatal because the lines are indexed up to 7 below.
    ASSERT_GE(lines.size(), 8u) << ReadFile(record);
    // The merge folder: made by mkdtemp below the temporary folder, the
    // user's alone.
    EXPECT_TRUE(lines[0].AfterLast('/').StartsWith("VT")) << lines[0];
    EXPECT_EQ(lines[1], "700");
    // Options first, then "--", then the two paths: a name can never be
    // read as an option.
    EXPECT_EQ(lines[2], "-t");
    EXPECT_EQ(lines[3], "-u");
    EXPECT_EQ(lines[4], "--no-backup-if-mismatch");
    EXPECT_EQ(lines[5], "--");
    EXPECT_TRUE(lines[6].EndsWith("list.xml")) << lines[6];
    EXPECT_TRUE(lines[7].EndsWith("list.xml.diff")) << lines[7];
    // The folder is gone once the merge ended.
    EXPECT_FALSE(wxFileName::DirExists(lines[0]));
    EXPECT_EQ(Contents(m_Skins + "Forest.vtskin")["images/list.xml"], "line one\nline 2\nline three\n");
}

TEST_F(DropTarget, AFailedMergeLeavesTheSkinByteForByte)
{
    struct Case
    {
        const char* m_What;
        std::vector<RawEntry> m_Addon;
        const char* m_Patch;        // the patch program
        // Matters in the first case only. The other add-ons name no version, so the question is
        // not asked.
        int m_Answer;               // to the version question
        std::vector<wxString> m_Titles;
    };
    // Each add-on fails at a different point. The third has a hunk whose context is not in
    // list.xml. The renaming patch ends with c_ListDiff, which would apply by itself, so the
    // refusal is owed to the rename lines before it. The last names "../Forest", which would lie
    // outside the skins folder.
    const std::vector<Case> cases = {
        {"the version differs and the user cancels",
         {{"skin", "Forest\n1.3\n"}, {"a.txt", "a"}},
         "/usr/bin/patch",
         wxID_CANCEL,
         {"Version mismatch!", "The installation failed!"}},
        {"patch is missing",
         {{"skin", "Forest\n"}, {"images/list.xml.diff", c_ListDiff}},
         "/nonexistent/patch",
         wxID_YES,
         {"The installation failed!"}},
        {"the patch does not apply",
         {{"skin", "Forest\n"},
          {"images/list.xml.diff", "--- list.xml\n+++ list.xml\n@@ -1,2 +1,2 @@\n nothing\n-like\n+this\n"}},
         "/usr/bin/patch",
         wxID_YES,
         {"The installation failed!"}},
        {"the patch is an ed script",
         {{"skin", "Forest\n"}, {"images/list.xml.diff", "1c\n!touch /tmp/owned\n.\nw\n"}},
         "/usr/bin/patch",
         wxID_YES,
         {"The installation failed!"}},
        {"the patch renames files",
         {{"skin", "Forest\n"},
          {"images/list.xml.diff", std::string("diff --git a/list.xml b/../../x\nrename from list.xml\nrename to "
                                               "../../x\n") + c_ListDiff}},
         "/usr/bin/patch",
         wxID_YES,
         {"The installation failed!"}},
        {"the skin name leaves the skins folder",
         {{"skin", "../Forest\n"}, {"a.txt", "a"}},
         "/usr/bin/patch",
         wxID_YES,
         {"The installation failed!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        InstallForest({{"skin.xml", c_SkinXml}, {"images/list.xml", c_List}});
        const std::string before = ReadFile(m_Skins + "Forest.vtskin");
        CDropTarget::c_PatchProgram = c.m_Patch;
        m_Core.m_Messages.clear();
        m_Core.m_ChoiceAnswer = c.m_Answer;
        EXPECT_TRUE(Install(Incoming("Addon.vtskin-addon", MakeZip(c.m_Addon))));
        EXPECT_EQ(Titles(), c.m_Titles);
        EXPECT_EQ(ReadFile(m_Skins + "Forest.vtskin"), before);
        EXPECT_FALSE(wxFileName::Exists(m_Skins + "Addon.vtskin"));
        EXPECT_FALSE(wxFileName::Exists("/tmp/owned"));
        // Nothing is left beside the skin.
        wxArrayString left;
        // The one file expected is Forest.vtskin itself. wxDIR_HIDDEN counts dot files too, so a
        // hidden temporary file would be noticed; subfolders are not entered, as wxDIR_DIRS is not
        // given.
        wxDir::GetAllFiles(m_Skins, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(left.size(), 1u);
    }
}

TEST_F(DropTarget, VersionsAndMissingProgramsThatDoNotMatter)
{
    // Trimmed on both sides, the versions agree: no question. Without patch
    // files neither external program is needed.
    CDropTarget::c_PatchProgram = "/nonexistent/patch";
    // Neither path exists, so an attempt to run one of the programs would make the merge fail, as
    // the missing patch does in the test of failed merges.
    CDropTarget::c_Dos2UnixProgram = "/nonexistent/dos2unix";
    InstallForest({{"skin.xml", c_SkinXml}});
    // The three add-ons are merged one after the other into the same skin, each on top of the
    // result before it. The check further down therefore finds all three files and all three
    // stamps in one archive.
    ASSERT_TRUE(Install(Incoming("One.vtskin-addon", MakeZip({{"skin", "Forest\n 1.2 \n"}, {"one.txt", "1"}}))));
    EXPECT_EQ(Titles(), std::vector<wxString>{"The installation was successful!"});

    // An add-on without version fits any; one for 1.2b asks, and goes on
    // when the user continues.
    m_Core.m_Messages.clear();
    ASSERT_TRUE(Install(Incoming("Two.vtskin-addon", MakeZip({{"skin", "Forest\n"}, {"two.txt", "2"}}))));
    EXPECT_EQ(Titles(), std::vector<wxString>{"The installation was successful!"});
    m_Core.m_Messages.clear();
    m_Core.m_ChoiceAnswer = wxID_YES;
    // Read as a number, "1.2b" would give 1.2 and match the skin. The expected question shows that
    // the whole text is compared.
    ASSERT_TRUE(Install(Incoming("Three.vtskin-addon", MakeZip({{"skin", "Forest\n1.2b\n"}, {"three.txt", "3"}}))));
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Version mismatch!", "The installation was successful!"}));
    const std::map<std::string, std::string> merged = Contents(m_Skins + "Forest.vtskin");
    for (const char* name : {"one.txt", "two.txt", "three.txt", "One.vtskin-addon", "Two.vtskin-addon",
                             "Three.vtskin-addon"})
        EXPECT_EQ(merged.count(name), 1u) << name;

    // Without a "skin" entry the add-on's own name names the skin; without
    // the user's copy, the program's copy is the base.
    ASSERT_TRUE(WriteFile(m_ProgramSkins + "Lake.vtskin", MakeZip({{"skin.xml", c_SkinXml}})));
    m_Core.m_Messages.clear();
    ASSERT_TRUE(Install(Incoming("Lake.vtskin-addon", MakeZip({{"lake.txt", "lake"}}))));
    // The merged skin is looked for in the user's folder, although its base came from the
    // program's folder.
    EXPECT_EQ(Contents(m_Skins + "Lake.vtskin").count("lake.txt"), 1u);
    // A skin that is nowhere.
    m_Core.m_Messages.clear();
    // With no skin to merge into, Install returns false, unlike a merge that was started and
    // failed.
    EXPECT_FALSE(Install(Incoming("Nowhere.vtskin-addon", MakeZip({{"n.txt", "n"}}))));
    EXPECT_EQ(Titles(), std::vector<wxString>{"Unable to merge the addon."});
}

TEST_F(DropTarget, ALanguagePackageSucceedsOnlyForFilesWritten)
{
    ASSERT_TRUE(wxFileName::Mkdir(m_Locale + "de", 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteFile(m_Locale + "de/vantorelle.mo", "old catalogue"));

    // The user keeps the existing file: the other one is written.
    m_Core.m_QuestionAnswer = wxID_NO;
    EXPECT_TRUE(Install(Incoming("de.vtlang", MakeZip({{"de/vantorelle.mo", "new"}, {"de/help/index.html", "help"}}))));
    EXPECT_EQ(ReadFile(m_Locale + "de/vantorelle.mo"), "old catalogue");
    // Only the de folder was made beforehand, so the installer has to create help below it.
    EXPECT_EQ(ReadFile(m_Locale + "de/help/index.html"), "help");
    EXPECT_EQ(Titles().back(), "The installation was successful!");

    // A file that cannot be written (a folder is in its place) is no
    // success, whatever else was written.
    ASSERT_TRUE(wxFileName::Mkdir(m_Locale + "fr/blocked.mo", 0700, wxPATH_MKDIR_FULL));
    m_Core.m_Messages.clear();
    m_Core.m_QuestionAnswer = wxID_YES;
    // The writable file comes first in the archive, so the failure is met after something was
    // already written.
    EXPECT_TRUE(Install(Incoming("fr.vtlang", MakeZip({{"fr/other.mo", "other"}, {"fr/blocked.mo", "x"}}))));
    EXPECT_EQ(Titles().back(), "The installation failed!");
}
