// The skin manager: finding installed skins in both skins folders, their
// descriptions with the cache of package descriptions, deleting skins, the
// choice of windows to load with its fallbacks and messages, the common
// script folders and the hot-key functions.
#include "CapturedLog.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "SkinServices.h"
#include "Skin.h"
#include "SkinTestSupport.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <memory>

namespace
{
// Builds a minimal skin document as text: the info block first, then the windows, then the extra
// part such as a variables block. The pieces are pasted in unescaped, so a caller passes ready XML
// and can also put a tray icon after the windows.
std::string SkinXml(const char* windows, const char* extra = "", const char* info = "<author>A</author>")
{
    return std::string("<skin version=\"1.0\"><info>") + info + "</info>" + windows + extra + "</skin>";
}

// Sets access and modification time to the same whole second. Tests that compare the age of two
// packages, or an age with a cached one, need this because files written in quick succession may
// carry equal times.
bool SetModified(const wxString& path, time_t when)
{
    struct utimbuf times = {when, when};
    return utime(path.fn_str(), &times) == 0;
}

// The fixture shares its name with no production class: the class under test is CSkinManager, held
// in m_Manager. A test usually writes skins into the two folders, calls RescanSkins, and then asks
// the manager by name. Skins written later stay unlisted until another scan.
class SkinManager : public testing::Test
{
protected:
    // Runs before each test. The folder members must be filled here because the tests paste them
    // directly in front of skin names. Both skins folders are created empty with their parents, so
    // a scan without skins still finds the folders themselves.
    void SetUp() override
    {
        RegisterArchiveHandler();
        m_Program = m_Services.GetPath(PATH_SKINS_PROGRAM);
        m_Settings = m_Services.GetPath(PATH_SKINS_SETTINGS);
        wxFileName::Mkdir(m_Program, 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_Settings, 0700, wxPATH_MKDIR_FULL);
    }

    // The settings path is joined without a separator, so it has to end in one. Tests read the
    // file directly to check what was stored, and write it beforehand to start with a given cache.
    wxString CachePath() { return m_Services.GetPath(PATH_SETTINGS) + "skincache.ini"; }

    // Entries of the active windows list (owned by the test).
    CSkinConfigArray Active(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // The list holds bare pointers. Each entry is allocated on its own, so growth of m_Entries
        // moves the owners but leaves the entries where they are, and lists from earlier calls
        // stay valid until the fixture ends.
        CSkinConfigArray list;
        for (const auto& entry : entries)
        {
            m_Entries.push_back(std::make_unique<SkinConfig>(SkinConfig{entry.first, entry.second}));
            list.push_back(m_Entries.back().get());
        }
        return list;
    }

    // Flattens the saved list to "Skin/Name" strings in list order, so a comparison checks the
    // order of the entries as well as their presence.
    static std::vector<std::string> Saved(CConfig& model)
    {
        std::vector<std::string> saved;
        for (const SkinConfig* entry : model.m_ActiveSkins)
            saved.push_back((entry->Skin + "/" + entry->Name).ToStdString());
        return saved;
    }

    // Member order matters: members are built from top to bottom and destroyed in reverse, so the
    // services exist before the manager and outlive it.
    FakeCoreServices m_Services;
    wxString m_Program;
    wxString m_Settings;
    // Keeps the entries behind the bare pointers of the active lists alive for the whole test.
    std::vector<std::unique_ptr<SkinConfig>> m_Entries;
    CSkinManager m_Manager;
};
} // namespace

TEST_F(SkinManager, ScanFindsEveryKindOfSkin)
{
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Dusk", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // The name ends at the dot: the folder "Dotted.v2" is expected under the name "Dotted", while
    // its path keeps the full folder name.
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Dotted.v2", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // The mixed case of the extension is deliberate: "Blue.VtSkin" must be recognised and lose its
    // extension in the name.
    ASSERT_TRUE(WriteSkinPackage(m_Program + "Blue.VtSkin", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // A folder without skin.xml but with ini files gives one skin per ini file, named
    // "folder:file". These two files therefore produce two entries.
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Classic", {{"calendar.ini", ""}, {"todo.ini", ""}}));
    // A folder that is no skin itself is searched further, and the skin found inside is named
    // after the inner folder alone.
    ASSERT_TRUE(
        WriteSkinFolder(m_Program + "Collection/Inner", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // Neither level holds a skin, so the log must name both "Empty/Deeper" and "Empty".
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Empty/Deeper", {{"readme.txt", "x"}}));
    ASSERT_TRUE(WriteFile(m_Program + "notes.txt", "x"));
    ASSERT_TRUE(WriteFile(m_Program + ".hidden", "x"));

    CapturedLog log;
    EXPECT_TRUE(m_Manager.RescanSkins());
    std::vector<std::pair<wxString, wxString>> found;
    // m_Names and m_Paths run in parallel: the same index belongs to the same skin, and a change
    // to one list has to be matched in the other.
    for (size_t i = 0; i < m_Manager.m_Names.size(); ++i)
        found.push_back({m_Manager.m_Names[i], m_Manager.m_Paths[i]});
    // The order follows the entries of the scanned folder, not the resulting names: "Inner" comes
    // before "Dotted" because it was found under "Collection".
    const std::vector<std::pair<wxString, wxString>> expected = {
        {"Blue", m_Program + "Blue.VtSkin"},
        {"Classic:calendar.ini", m_Program + "Classic/calendar.ini"},
        {"Classic:todo.ini", m_Program + "Classic/todo.ini"},
        {"Inner", m_Program + "Collection/Inner/skin.xml"},
        {"Dotted", m_Program + "Dotted.v2/skin.xml"},
        {"Dusk", m_Program + "Dusk/skin.xml"},
    };
    EXPECT_EQ(found, expected);
    for (const char* stray : {".hidden", "notes.txt", "Empty/Deeper", "Empty"})
        EXPECT_TRUE(log.Contains(
            wxString::Format("ERROR: File/folder \"%s%s\" is not a Vantorelle skin.", m_Program, stray)))
            << stray << "\n"
            << log.All();
    EXPECT_EQ(m_Manager.GetSkinPath("Dusk"), m_Program + "Dusk/skin.xml");
    EXPECT_EQ(m_Manager.GetSkinPath("dusk"), "") << "names keep their case";
}

TEST_F(SkinManager, SettingsFolderTakesOverProgramSkins)
{
    const std::string xml = SkinXml("<window id=\"A\"/>");
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Dusk", {{"skin.xml", xml}}));
    ASSERT_TRUE(WriteSkinFolder(m_Program + "First", {{"skin.xml", xml}}));
    ASSERT_TRUE(WriteSkinFolder(m_Settings + "Dusk", {{"skin.xml", xml}}));
    // Old and New are installed in both folders with opposite ages, so that both outcomes of the
    // comparison between packages of the same name are covered.
    ASSERT_TRUE(WriteSkinPackage(m_Program + "Old.vtskin", {{"skin.xml", xml}}));
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "Old.vtskin", {{"skin.xml", xml}}));
    ASSERT_TRUE(WriteSkinPackage(m_Program + "New.vtskin", {{"skin.xml", xml}}));
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "New.vtskin", {{"skin.xml", xml}}));
    // The program's copy of Old is the newer one here (2000000000 against 1000000000) and must
    // stay. For New the two times are swapped, so the settings copy must win.
    ASSERT_TRUE(SetModified(m_Program + "Old.vtskin", 2000000000));
    ASSERT_TRUE(SetModified(m_Settings + "Old.vtskin", 1000000000));
    ASSERT_TRUE(SetModified(m_Program + "New.vtskin", 1000000000));
    ASSERT_TRUE(SetModified(m_Settings + "New.vtskin", 2000000000));

    EXPECT_TRUE(m_Manager.RescanSkins());
    EXPECT_EQ(m_Manager.GetSkinPath("Dusk"), m_Settings + "Dusk/skin.xml");
    EXPECT_EQ(m_Manager.GetSkinPath("Old"), m_Program + "Old.vtskin")
        << "an older package does not take over";
    EXPECT_EQ(m_Manager.GetSkinPath("New"), m_Settings + "New.vtskin");
    // Replacing a skin changes the path at its index and leaves the name in place. Removing and
    // appending it would put Dusk behind First and fail this check.
    EXPECT_EQ(m_Manager.m_Names.Index("Dusk"), m_Manager.m_Names.Index("First") - 1)
        << "the name keeps its place";
    // Seven installed skins share four names: Dusk, First, Old and New. A replaced skin must not
    // leave a second entry.
    EXPECT_EQ(m_Manager.m_Names.size(), 4u);

    // A second scan starts afresh.
    wxRemoveFile(m_Settings + "Dusk/skin.xml");
    // wxRmdir removes only an empty folder, so skin.xml has to go first. The scan must then fall
    // back to the program's Dusk rather than keep the path from the first scan.
    wxRmdir(m_Settings + "Dusk");
    EXPECT_TRUE(m_Manager.RescanSkins());
    EXPECT_EQ(m_Manager.GetSkinPath("Dusk"), m_Program + "Dusk/skin.xml");
}

TEST_F(SkinManager, ScanSurvivesLinksBackUpAndMissingFolders)
{
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Box/Dusk", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // The link leads from inside Box back to the skins folder, so a scan that followed it would
    // meet Box again and again. The scan has to return, and with a single name.
    ASSERT_EQ(symlink(m_Program.fn_str(), (m_Program + "Box/loop").fn_str()), 0);
    EXPECT_TRUE(m_Manager.RescanSkins());
    EXPECT_EQ(m_Manager.m_Names.size(), 1u);
    // Scanning a given folder that does not exist reports failure instead of an empty success.
    EXPECT_FALSE(m_Manager.RescanSkins(m_Program + "missing"));
}

TEST_F(SkinManager, FolderSkinDescriptionsFollowTheirFile)
{
    ASSERT_TRUE(
        WriteSkinFolder(m_Settings + "Dusk", {{"skin.xml", SkinXml("<window id=\"A\" default=\"1\"/>")}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    // The caller owns the returned description, hence the unique_ptr here and in the other tests.
    std::unique_ptr<SkinInfo> first(m_Manager.GetSkinInfo("Dusk"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windows.size(), 1u);
    // The file is rewritten without a new scan. The second request must read it again and see two
    // windows, so a folder skin's description may not be kept from the first request.
    ASSERT_TRUE(WriteSkinFolder(m_Settings + "Dusk",
                                {{"skin.xml", SkinXml("<window id=\"A\"/><window id=\"B\"/>")}}));
    std::unique_ptr<SkinInfo> second(m_Manager.GetSkinInfo("Dusk"));
    EXPECT_EQ(second->windows.size(), 2u);
    EXPECT_FALSE(wxFileExists(CachePath())) << "folder skins are never cached";

    CapturedLog log;
    // An unknown name gives a null pointer and a warning, so callers have to test the result
    // before using it.
    EXPECT_EQ(m_Manager.GetSkinInfo("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("WARNING: Unable to find skin: Nope"));
}

TEST_F(SkinManager, BrokenSkinHasNoDescription)
{
    // The window element is never closed, so the document is not well-formed XML. The scan may
    // still list the package; the failure shows only when the description is requested.
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "Bad.vtskin", {{"skin.xml", "<skin><window></skin>"}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    CapturedLog log;
    EXPECT_EQ(m_Manager.GetSkinInfo("Bad"), nullptr);
    EXPECT_TRUE(log.Contains("WARNING: Loading the skin Bad failed."));
    // A failed description must not reach the cache, or a later request could be answered from it.
    EXPECT_FALSE(wxFileExists(CachePath()));
}

TEST_F(SkinManager, PackageDescriptionsAreCachedUntilThePackageChanges)
{
    TestSettings settings(m_Services);
    const wxString package = m_Settings + "Blue.vtskin";
    // The texts are chosen to strain the cache format: a semicolon, which also separates list
    // items, a dollar name that wxFileConfig could expand, and a backslash followed by n. One
    // variable belongs to a window and the other has none.
    const std::string xml =
        SkinXml("<window id=\"Main\" default=\"1\"/><window id=\"Aux\"/><trayicon element=\"t\"/>",
                "<variables><v name=\"g\" default=\"1\" description=\"line\"/>"
                "<v name=\"w\" window=\"Main\" default=\"x;y\" type=\"boolean\" hidden=\"1\"/>"
                "</variables>",
                "<author>A</author><comment>money $HOME; a\\nb</comment>");
    ASSERT_TRUE(WriteSkinPackage(package, {{"skin.xml", xml}}, "Blue"));
    // A fixed time makes the stored value predictable and lets the next request match it exactly.
    ASSERT_TRUE(SetModified(package, 1500000000));
    ASSERT_TRUE(m_Manager.RescanSkins());

    CapturedLog log;
    std::unique_ptr<SkinInfo> built(m_Manager.GetSkinInfo("Blue"));
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(log.Contains("Caching skin Blue to file: " + CachePath())) << log.All();
    ASSERT_TRUE(wxFileExists(CachePath()));

    // The file as the format describes it.
    {
        // Opens the cache as a local file only, with no global configuration mixed in. The block
        // ends the object before the manager uses the file again.
        wxFileConfig file(wxEmptyString, wxEmptyString, CachePath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        file.SetExpandEnvVars(false);
        EXPECT_EQ(file.ReadLong("/Blue/filemodified", 0), 1500000000);
        EXPECT_EQ(file.ReadLong("/Blue/filesize", 0),
                  static_cast<long>(wxFileName::GetSize(package).GetValue()));
        // The window names are stored sorted and joined with semicolons: the document lists Main
        // before Aux, the cache holds "Aux;Main".
        EXPECT_EQ(file.Read("/Blue/windows", ""), "Aux;Main");
        EXPECT_EQ(file.Read("/Blue/defaultWindows", ""), "Main");
        EXPECT_EQ(file.Read("/Blue/trayIconElements", ""), "t");
        EXPECT_EQ(file.ReadLong("/Blue/support", 0), 9);
        // A variable without a window is filed under <GLOBAL>, since a config group needs a name.
        // Reading has to turn that back into the empty section name, which is checked further
        // down.
        EXPECT_EQ(file.Read("/Blue/Variables/<GLOBAL>/g/defaultValue", ""), "1");
        EXPECT_EQ(file.Read("/Blue/Variables/Main/w/hidden", ""), "1");
    }

    // Emptying the log first matters: the first request did read the document, and its message
    // would spoil the check that a hit reads none.
    log.Reset();
    std::unique_ptr<SkinInfo> cached(m_Manager.GetSkinInfo("Blue"));
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(log.Contains("match with the cached values.")) << log.All();
    EXPECT_FALSE(log.Contains("Reading skin")) << "a hit reads no document";
    EXPECT_EQ(cached->author, built->author);
    // The dollar name comes back unexpanded, the semicolon did not split the text, and the two
    // characters backslash and n appear as a <br> tag.
    EXPECT_EQ(cached->comment, "money $HOME; a<br>b");
    EXPECT_EQ(cached->windows, built->windows);
    EXPECT_EQ(cached->defaultWindows, built->defaultWindows);
    EXPECT_EQ(cached->trayIconElements, built->trayIconElements);
    EXPECT_EQ(cached->support, built->support);
    ASSERT_TRUE(cached->variables.find("") != cached->variables.end()) << "<GLOBAL> is the empty section";
    EXPECT_TRUE(cached->variables.find("<GLOBAL>") == cached->variables.end());
    const Variable* w = cached->variables.find("Main")->second.find("w")->second;
    EXPECT_TRUE(w->hidden);
    // The semicolon in a variable's value is plain text and must not be taken for a list separator
    // on the way back.
    EXPECT_EQ(w->value, "x;y");
    EXPECT_EQ(w->type, "boolean");
    EXPECT_EQ(cached->variables.find("")->second.find("g")->second->description, "line");

    // Same content, new time: described and cached again.
    ASSERT_TRUE(SetModified(package, 1600000000));
    log.Reset();
    std::unique_ptr<SkinInfo> again(m_Manager.GetSkinInfo("Blue"));
    EXPECT_TRUE(log.Contains("don't match with the cached values")) << log.All();
    EXPECT_TRUE(log.Contains("Reading skin"));
    {
        wxFileConfig file(wxEmptyString, wxEmptyString, CachePath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(file.ReadLong("/Blue/filemodified", 0), 1600000000);
    }

    // Changed content with the old time and another size.
    ASSERT_TRUE(WriteSkinPackage(package, {{"skin.xml", SkinXml("<window id=\"Only\"/>")}}, "Blue"));
    ASSERT_TRUE(SetModified(package, 1600000000));
    std::unique_ptr<SkinInfo> changed(m_Manager.GetSkinInfo("Blue"));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->windows, wxArrayString(1, std::array<wxString, 1>{"Only"}.data()));
}

TEST_F(SkinManager, CacheKeepsOtherSkinsAndRefusesNamesThatWouldLeaveTheirGroup)
{
    // The group of a skin that is not installed stands in for other entries. Storing Blue must
    // leave it untouched, so the cache is updated and not written from scratch.
    ASSERT_TRUE(WriteFile(CachePath(), "[Gone]\nfilemodified=1\nauthor=kept\n"));
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "Blue.vtskin", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    ASSERT_TRUE(
        WriteSkinPackage(m_Settings + "...vtskin",
                         {{"skin.xml", SkinXml("<window id=\"A\"/>", "<variables><v name=\"x\" "
                                                                     "window=\"../Blue\"/></variables>")}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    ASSERT_NE(m_Manager.m_Names.Index(".."), wxNOT_FOUND);
    std::unique_ptr<SkinInfo> blue(m_Manager.GetSkinInfo("Blue"));
    std::unique_ptr<SkinInfo> dots(m_Manager.GetSkinInfo(".."));
    // Refusing to cache a name costs only the caching: the description itself is still returned.
    EXPECT_NE(dots, nullptr);
    wxFileConfig file(wxEmptyString, wxEmptyString, CachePath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(file.Read("/Gone/author", ""), "kept");
    EXPECT_EQ(file.Read("/Blue/windows", ""), "A");
    // The default "none" shows that no top-level key was written. Blue has no variables of its
    // own, so a Variables group under it could only come from the other skin.
    EXPECT_EQ(file.Read("/filemodified", "none"), "none");
    EXPECT_FALSE(file.HasGroup("/Blue/Variables"));
}

TEST_F(SkinManager, DeleteSkinRemovesTheUsersSkinFolderAndNothingOutsideIt)
{
    // Outside the skins folders: a file that a link in the skin points at.
    const wxString outside = m_Services.GetPath(PATH_SETTINGS) + "outside/";
    ASSERT_TRUE(wxFileName::Mkdir(outside, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteFile(outside + "keep.txt", "mine"));
    ASSERT_TRUE(WriteSkinFolder(m_Settings + "Dusk", {{"skin.xml", SkinXml("<window id=\"A\"/>")},
                                                      {"a.png", "x"},
                                                      {"images/b.png", "y"}}));
    // Deleting Dusk must remove this link as an entry. Descending into it would delete keep.txt
    // outside the skins folder.
    ASSERT_EQ(symlink(static_cast<const char*>(outside.fn_str()),
                      static_cast<const char*>((m_Settings + "Dusk/linked").fn_str())),
              0);
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "Blue.vtskin", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    // A skin of the program's folder loses only its description.
    ASSERT_TRUE(
        WriteSkinFolder(m_Program + "Shipped", {{"skin.xml", SkinXml("<window id=\"A\"/>")}, {"a.png", "x"}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    EXPECT_TRUE(m_Manager.DeleteSkin("Blue"));
    EXPECT_FALSE(wxFileExists(m_Settings + "Blue.vtskin"));
    // The whole folder goes, with its picture, its subfolder and the link, but the settings skins
    // folder around it must remain.
    EXPECT_TRUE(m_Manager.DeleteSkin("Dusk"));
    EXPECT_FALSE(wxDirExists(m_Settings + "Dusk"));
    EXPECT_TRUE(wxDirExists(m_Settings));
    EXPECT_TRUE(wxFileExists(outside + "keep.txt")) << "a link is removed, not followed";
    // For a skin in the program's folder only skin.xml is removed. That is enough to stop it from
    // being found, while its other files stay.
    EXPECT_TRUE(m_Manager.DeleteSkin("Shipped"));
    EXPECT_FALSE(wxFileExists(m_Program + "Shipped/skin.xml"));
    EXPECT_TRUE(wxFileExists(m_Program + "Shipped/a.png"));
    EXPECT_FALSE(m_Manager.DeleteSkin("Nope"));
    // Blue is still in the name list, because deleting does not touch the lists. The second
    // attempt must therefore fail on the missing file and not merely on an unknown name.
    EXPECT_FALSE(m_Manager.DeleteSkin("Blue")) << "already gone";
    EXPECT_EQ(m_Manager.m_Names.size(), 3u) << "the lists wait for the next scan";
    CapturedLog log;
    // Nothing is left to find: Blue and Dusk are gone, and Shipped holds only a picture. The scan
    // returns false when it finds no skin.
    EXPECT_FALSE(m_Manager.RescanSkins());
}

TEST_F(SkinManager, ActiveListFallbacks)
{
    TestSettings settings(m_Services);
    settings.Model().m_ShowTrayIcon.m_Value = true;
    ASSERT_TRUE(
        WriteSkinFolder(m_Program + "Alpha",
                        {{"skin.xml", SkinXml("<window id=\"Main\" default=\"1\"/><window id=\"B\"/>")}}));
    ASSERT_TRUE(
        WriteSkinFolder(m_Program + "Beta", {{"skin.xml", SkinXml("<window id=\"Y\"/><window id=\"X\"/>")}}));
    ASSERT_TRUE(m_Manager.RescanSkins());

    struct Case
    {
        const char* m_What;
        std::vector<std::pair<const char*, const char*>> m_Active;
        // Value given to the setting that shows the tray icon. It decides whether a TrayIcon entry
        // alone is enough to count as an active window.
        bool m_TrayCounts;
        const char* m_Message;            // "" when no message is shown
        std::vector<std::string> m_Saved; // empty when nothing is saved
    };
    // The fallback saves Alarm, Tooltip, TrayIcon and Today, then the default windows. Alpha marks
    // only Main as default, so B is left out. Beta marks none, so both its windows are taken,
    // sorted as X, Y. With Gone/Alarm and two Beta entries, Beta is the first skin that exists, so
    // its defaults are used rather than Alpha's.
    const std::vector<Case> cases = {
        {"empty list",
         {},
         true,
         "Unable to find active skins.\nClick OK to load the first available skin.",
         {"Alpha/Alarm", "Alpha/Tooltip", "Alpha/TrayIcon", "Alpha/Today", "Alpha/Main"}},
        {"skin deleted",
         {{"Gone", "Main"}},
         true,
         "The skin doesn't exist.\nClick OK to load the first available skin.",
         {"Alpha/Alarm", "Alpha/Tooltip", "Alpha/TrayIcon", "Alpha/Today", "Alpha/Main"}},
        {"no real window",
         {{"Gone", "Alarm"}, {"Beta", "Alarm"}, {"Beta", "Tooltip"}},
         true,
         "The skin doesn't have any active windows.\nThe default windows are used instead.",
         {"Beta/Alarm", "Beta/Tooltip", "Beta/TrayIcon", "Beta/Today", "Beta/X", "Beta/Y"}},
        {"tray icon while it is hidden",
         {{"Beta", "TrayIcon"}},
         false,
         "The skin doesn't have any active windows.\nThe default windows are used instead.",
         {"Beta/Alarm", "Beta/Tooltip", "Beta/TrayIcon", "Beta/Today", "Beta/X", "Beta/Y"}},
        {"tray icon while it is shown", {{"Beta", "TrayIcon"}}, true, "", {}},
        {"a window", {{"Gone", "W"}, {"Beta", "Y"}}, true, "", {}},
        {"a window of a skin that is gone", {{"Beta", "Alarm"}, {"Gone", "W"}}, true, "", {}},
    };
    for (const Case& c : cases)
    {
        m_Services.m_Messages.clear();
        settings.Model().m_ShowTrayIcon.m_Value = c.m_TrayCounts;
        // Clears what the previous case saved, so that an empty list afterwards proves that
        // LoadSkin saved nothing.
        settings.Model().SaveActiveSkins({});
        CSkinConfigArray active;
        for (const auto& entry : c.m_Active)
        {
            m_Entries.push_back(std::make_unique<SkinConfig>(SkinConfig{entry.first, entry.second}));
            active.push_back(m_Entries.back().get());
        }
        CapturedLog log;
        std::unique_ptr<SkinData> set(m_Manager.LoadSkin(active));
        // An empty string begins with the terminating zero, which marks a case that must stay
        // silent.
        if (*c.m_Message)
        {
            ASSERT_EQ(m_Services.m_Messages.size(), 1u) << c.m_What;
            EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "message");
            EXPECT_EQ(m_Services.m_Messages[0].m_Message, wxString("Vantorelle\n") + c.m_Message) << c.m_What;
            EXPECT_EQ(m_Services.m_Messages[0].m_Style, wxOK | wxCENTRE);
            EXPECT_EQ(m_Services.m_Messages[0].m_Parent, nullptr);
        }
        else
            EXPECT_TRUE(m_Services.m_Messages.empty()) << c.m_What;
        EXPECT_EQ(Saved(settings.Model()), c.m_Saved) << c.m_What;
        // No window class is part of this library: nothing is shown.
        EXPECT_EQ(set, nullptr) << c.m_What;
        EXPECT_TRUE(log.Contains("ERROR: The skin doesn't contain any windows.")) << c.m_What;
        // A fallback works on its own list: the caller's entries may not be replaced by the chosen
        // windows.
        EXPECT_EQ(active.size(), c.m_Active.size()) << "the caller's list stays";
    }
}

TEST_F(SkinManager, EachSkinLoadsOnceAndAFailedSkinIsPassedOver)
{
    TestSettings settings(m_Services);
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Alpha", {{"skin.xml", SkinXml("<window id=\"Main\"/>")}}));
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Broken", {{"skin.xml", "<skin><window></skin>"}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    // Broken, Alpha and Gone appear twice each, with Broken's entries on both sides of Alpha.
    // Loading must remember both successes and failures per skin, even when the entries are not
    // adjacent.
    CSkinConfigArray active = Active({{"Broken", "A"},
                                      {"Alpha", "Main"},
                                      {"Broken", "B"},
                                      {"Alpha", "Main.2"},
                                      {"Gone", "C"},
                                      {"Gone", "D"}});
    CapturedLog log;
    std::unique_ptr<SkinData> set(m_Manager.LoadSkin(active));
    const wxString all = log.All();
    // Replace returns the number of replacements and changes its string, so it works on a
    // temporary copy and serves here as a counter.
    EXPECT_EQ(wxString(all).Replace("Reading skin", ""), 2u) << "Alpha and Broken are read once each\n"
                                                             << all;
    EXPECT_TRUE(log.Contains("ERROR: Loading of skin \"Broken\" failed."));
    EXPECT_TRUE(log.Contains("ERROR: Initialization of skin \"Broken\" failed."));
    EXPECT_TRUE(log.Contains("ERROR: Initialization of skin \"Gone\" failed."));
    EXPECT_TRUE(log.Contains("Skin \"Alpha\" read ok."));
    EXPECT_TRUE(log.Contains("Creating window \"Main\"."));
    EXPECT_TRUE(log.Contains("Creating window \"Main.2\"."));
    EXPECT_FALSE(log.Contains("Creating window \"B\".")) << "a failed skin's entries are skipped";
    // Two entries name Broken, yet the failure is reported once. The same holds for Gone, which is
    // not installed at all.
    EXPECT_EQ(wxString(all).Replace("Initialization of skin \"Broken\" failed.", ""), 1u);
    EXPECT_EQ(wxString(all).Replace("Initialization of skin \"Gone\" failed.", ""), 1u);
    EXPECT_TRUE(m_Services.m_Messages.empty());
}

TEST_F(SkinManager, NoSkinInstalled)
{
    TestSettings settings(m_Services);
    CapturedLog log;
    EXPECT_FALSE(m_Manager.RescanSkins());
    // With no skin to fall back on, LoadSkin gives null and must leave the saved list empty rather
    // than store windows of a skin that does not exist.
    EXPECT_EQ(m_Manager.LoadSkin(Active({{"Gone", "Main"}})), nullptr);
    EXPECT_TRUE(Saved(settings.Model()).empty());
}

TEST_F(SkinManager, CommonScripts)
{
    const wxString folder = m_Services.GetPath(PATH_SCRIPTS_SETTINGS);
    // Each script appends its letter to a global, so the result shows which ones ran and in what
    // order. The old backup, the hidden file and the upper-case extension must be left out, since
    // only visible names ending in lower-case ".lua" count.
    ASSERT_TRUE(WriteSkinFolder(folder, {
                                            {"a.lua", "order = 'a'"},
                                            {"b.lua", "order = order .. ',b'; error('stop')"},
                                            {"c.lua", "not lua at all"},
                                            {"d.lua", CompileChunk("order = order .. ',d'")},
                                            {"e.lua", "order = order .. ',e'"},
                                            {"backup.lua.old", "order = order .. ',old'"},
                                            {".hidden.lua", "order = order .. ',hidden'"},
                                            {"f.LUA", "order = order .. ',upper'"},
                                        }));
    // A folder whose name ends in ".lua" must not be taken for a script.
    wxFileName::Mkdir(folder + "dir.lua", 0700);
    LuaState lua;
    CapturedLog log;
    // Failing scripts do not make the whole call fail; false is expected for a missing folder.
    EXPECT_TRUE(m_Manager.ReadCommonScripts(lua.Get(), folder));
    // b appends its letter before it raises its error, and that change stays. c and d never run,
    // and e still does, which gives "a,b,e".
    EXPECT_EQ(lua.Global("order"), "a,b,e");
    // A script that loads but stops while running is logged as a parse failure with details. One
    // that cannot be loaded, by bad syntax or as a compiled chunk, gets the other message.
    EXPECT_TRUE(log.Contains("ERROR: Unable to parse script \"b.lua\": ")) << log.All();
    EXPECT_TRUE(log.Contains("ERROR: Unable to load script \"c.lua\"\n"));
    EXPECT_TRUE(log.Contains("ERROR: Unable to load script \"d.lua\"\n")) << "precompiled chunks are refused";
    // Error messages left on the Lua stack by the failing scripts must be popped, or the stack
    // would grow with each failure.
    EXPECT_EQ(lua_gettop(lua.Get()), 0);
    EXPECT_FALSE(m_Manager.ReadCommonScripts(lua.Get(), folder + "missing/"));
}

TEST_F(SkinManager, HotkeyFunctions)
{
    LuaState lua;
    // Selection goes by the name's prefix "Hotkey_" and not by the value, so the number Hotkey_c
    // is listed. The keys 7 and true check that non-string keys are skipped: converting a numeric
    // key to a string in place would disturb lua_next.
    ASSERT_EQ(luaL_dostring(lua.Get(), "function Hotkey_b() end function Hotkey_A() end Hotkey_c = 1 "
                                       "function hotkey_x() end function Hotkey() end _G[7] = 'Hotkey_n' "
                                       "_G[true] = 1 function Hotkey_() end"),
              LUA_OK);
    // A value already on the stack shows that the function neither needs an empty stack nor
    // disturbs what lies below.
    lua_pushinteger(lua.Get(), 42);
    const wxArrayString names = CSkinManager::GetHotkeyFunctions(lua.Get());
    // The sorting is case-sensitive: Hotkey_A comes before Hotkey_b although b is defined first.
    // The bare prefix "Hotkey_" counts as a name too.
    EXPECT_EQ(names, wxArrayString(
                         4, std::array<wxString, 4>{"Hotkey_", "Hotkey_A", "Hotkey_b", "Hotkey_c"}.data()));
    EXPECT_EQ(lua_gettop(lua.Get()), 1) << "the stack is left as it was";
}

namespace
{
// The application's two tray icons, seen only as addresses.
class FakeSkinServices : public ISkinServices
{
public:
    // Registers itself globally for its lifetime and deregisters on destruction. Only one may
    // exist at a time, since a second would displace the first and then leave nothing registered.
    FakeSkinServices() { SetSkinServices(this); }
    ~FakeSkinServices() override { SetSkinServices(nullptr); }
    // The index must be 0 or 1. The pointer is only an address into m_Icons and must never be
    // dereferenced as an icon.
    CTrayIcon* GetTrayIcon(int index) override { return reinterpret_cast<CTrayIcon*>(&m_Icons[index]); }
    void BindTrayIcon(CTrayIcon& icon, CSkin* skin, const wxString& elementId) override
    {
        // Subtracting the array start turns the address back into the icon's index. The element is
        // checked at once, while the skin is known to exist, and names are copied so that the
        // record can outlive it.
        m_Bound.push_back({reinterpret_cast<char*>(&icon) - m_Icons, skin->GetSkinName(), elementId,
                           skin->CheckElement(elementId)});
    }
    void DestroyWindow(CWindowTooltip*) override {}
    void DestroyWindow(CWindowAlarm*) override {}
    void DestroyWindow(CWindowContainer*) override {}

    struct Bound
    {
        long m_Icon;
        wxString m_Skin;
        wxString m_Element;
        bool m_ElementExists;
    };
    std::vector<Bound> m_Bound;
    char m_Icons[2] = {};
};
} // namespace

TEST_F(SkinManager, TrayIconsShowTheDefaultElementWithoutATrayIconEntry)
{
    TestSettings settings(m_Services);
    // Declared before the loaded set, so it is destroyed after it and is still registered while
    // the set ends.
    FakeSkinServices skinServices;
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Alpha", {{"skin.xml", SkinXml("<window id=\"Main\"/>")}}));
    ASSERT_TRUE(WriteSkinFolder(m_Program + "Beta", {{"skin.xml", SkinXml("<window id=\"Main\"/>")}}));
    ASSERT_TRUE(m_Manager.RescanSkins());

    // Gone comes first in the list but is not installed, so Beta must supply both icons even
    // though Alpha sorts before it.
    std::unique_ptr<SkinData> set(
        m_Manager.LoadSkin(Active({{"Gone", "Main"}, {"Beta", "Main"}, {"Alpha", "Main"}})));
    ASSERT_EQ(skinServices.m_Bound.size(), 2u);
    for (long i = 0; i < 2; ++i)
    {
        EXPECT_EQ(skinServices.m_Bound[i].m_Icon, i);
        EXPECT_EQ(skinServices.m_Bound[i].m_Skin, "Beta") << "the first loaded skin of the list";
        EXPECT_EQ(skinServices.m_Bound[i].m_Element, "default.trayicon.large");
        // The test skin defines no such element, so the default one has to be available by the
        // time the icon is bound.
        EXPECT_TRUE(skinServices.m_Bound[i].m_ElementExists);
    }

    // The earlier bindings must be dropped, or the check that nothing was bound would see them.
    skinServices.m_Bound.clear();
    set.reset(m_Manager.LoadSkin(Active({{"Alpha", "TrayIcon"}, {"Alpha", "Main"}})));
    EXPECT_TRUE(skinServices.m_Bound.empty()) << "the skin's own tray icon definition decides";
}

TEST_F(SkinManager, MalformedCacheIsRebuilt)
{
    // Breaks the format in several ways: an unclosed group header, a key without a value, a value
    // without a key, an empty group name and control characters.
    ASSERT_TRUE(WriteFile(CachePath(), "[Blue\nfilemodified\n=oops\n[]\n\x01\x02 binary\n"));
    ASSERT_TRUE(WriteSkinPackage(m_Settings + "Blue.vtskin", {{"skin.xml", SkinXml("<window id=\"A\"/>")}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    CapturedLog log;
    std::unique_ptr<SkinInfo> first(m_Manager.GetSkinInfo("Blue"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(log.Contains("expected")) << "no toolkit error box for the program's own file";
    log.Reset();
    std::unique_ptr<SkinInfo> second(m_Manager.GetSkinInfo("Blue"));
    ASSERT_NE(second, nullptr);
    // A hit on the second request proves that the first one replaced the damaged content with an
    // entry that can be read back.
    EXPECT_TRUE(log.Contains("match with the cached values.")) << log.All();
    EXPECT_EQ(second->windows, first->windows);
}

// Ends a set's windows and, at each ending, looks at what the set still
// holds, as the application's tooltip calls do while an item ends.
class CheckingDeleter : public ISkinWindowDeleter
{
public:
    // Keeps a reference to the set and looks into it during its destruction. This works only while
    // the set's members still exist, so the set must end its windows inside its destructor.
    explicit CheckingDeleter(SkinData& data) : m_Data(data) {}

    void DeleteWindow(CWindowTooltip* window) override { Ended(window); }
    void DeleteWindow(CWindowAlarm* window) override { Ended(window); }
    void DeleteWindow(CWindowContainer* window) override { Ended(window); }

    std::vector<const void*> m_Ended;
    // Windows the set still named after they had ended.
    int m_Stale = 0;
    // Windows that ended while the tooltip window was already gone.
    int m_AfterTooltip = 0;

private:
    // The checks run before the window is recorded. The window that is ending may therefore still
    // be named by the set, but at the next ending it counts as stale if its pointer was not
    // cleared.
    void Ended(const void* window)
    {
        // Cleared pointers are skipped, so a null slot is never taken for an ended window.
        auto ended = [this](const void* held)
        { return held && std::find(m_Ended.begin(), m_Ended.end(), held) != m_Ended.end(); };
        if (ended(m_Data.m_Tooltip) || ended(m_Data.m_Alarm) || ended(m_Data.m_Today))
            ++m_Stale;
        for (const CWindowContainer* held : m_Data.m_Windows)
            if (ended(held))
                ++m_Stale;
        // The tooltip's own ending is not counted, since it is recorded only afterwards. Each
        // later ending raises the count.
        if (std::find(m_Ended.begin(), m_Ended.end(), m_Tooltip) != m_Ended.end())
            ++m_AfterTooltip;
        m_Ended.push_back(window);
    }

public:
    // Has to be set before the set is deleted. While it is null it matches no recorded window, and
    // the order check would pass without testing anything.
    const void* m_Tooltip = nullptr;

private:
    SkinData& m_Data;
};

TEST(SkinDataEnd, NoWindowEndsAfterTheTooltipOrFindsAnEndedOneInTheSet)
{
    // Requires that no services are registered, for example left over from an earlier test, so
    // that they play no part in how the windows end.
    ASSERT_EQ(GetSkinServices(), nullptr);
    ISkinWindowDeleter* saved = GetSkinWindowDeleter();
    // Stand-ins: the deleter only compares them.
    char windows[5] = {};
    // Held by a plain pointer because the deletion has to happen at an exact point, between
    // installing the deleter and restoring the old one.
    auto* data = new SkinData;
    data->m_Tooltip = reinterpret_cast<CWindowTooltip*>(&windows[0]);
    data->m_Alarm = reinterpret_cast<CWindowAlarm*>(&windows[1]);
    data->m_Today = reinterpret_cast<CWindowContainer*>(&windows[2]);
    data->m_Windows = {reinterpret_cast<CWindowContainer*>(&windows[3]),
                       reinterpret_cast<CWindowContainer*>(&windows[4])};
    CheckingDeleter deleter(*data);
    deleter.m_Tooltip = &windows[0];
    SetSkinWindowDeleter(&deleter);
    delete data;
    // The deleter lives on this function's stack, so the saved one must be restored before it goes
    // out of scope, or a dangling pointer would stay registered.
    SetSkinWindowDeleter(saved);
    // Tooltip, alarm, today and the two listed windows make five endings. Fewer would mean a
    // window was left behind, more that one ended twice.
    EXPECT_EQ(deleter.m_Ended.size(), 5u);
    EXPECT_EQ(deleter.m_Stale, 0) << "a window that ends can reach the set's windows";
    EXPECT_EQ(deleter.m_AfterTooltip, 0) << "items hand their tooltips back to the tooltip window";
}
