// Skin documents: "skin.xml" with its include files and add-on documents
// merged into one document, from a folder and from a package read in place;
// the sorting of the top-level definitions, the faults that stop a load,
// attribute values, variables, scripts and the skin's description.
#include "CapturedLog.h"
#include "SkinInfo.h"
#include "SkinTestSupport.h"
#include "SkinXML.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A skin in the shape most skins take: a grouping element around its
// definitions, an include that includes again, an add-on document and a
// script.
const SkinFiles c_Skin = {
    {"skin.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info><version>2.1</version><author>Ann</author></info>
  <variables>
    <variable name="parts" default="parts"/>
    <variable name="size" default="12"/>
  </variables>
  <group>
    <elements>
      <bitmap id="bg" file="bg.png"/>
      <!-- a comment counts as a child -->
    </elements>
  </group>
  <include file="%parts%/windows.xml"/>
  <languages><language name="Suomi"/><language/><language name="Deutsch"/></languages>
  <scripts><script file="main.lua"/><script/></scripts>
  <tooltip id="first"/>
</skin>)"},
    {"parts/windows.xml", R"(<windows>
  <window id="Main" default="1"><window id="Inner"/></window>
  <include file="parts/colors.xml"/>
</windows>)"},
    {"parts/colors.xml", R"(<colors><color id="text" rgba="1,2,3"/></colors>)"},
    {"Blue.addon.xml", R"(<skin version="1.0">
  <window id="Extra"/>
  <elements><font id="small"/></elements>
  <tooltip id="second"/>
  <trayicon element="tray.a"/><trayicon/>
</skin>)"},
    {"main.lua", "loaded = (loaded or '') .. 'main'"},
};

// Writes a skin named "Blue" into the settings folder, either as loose files or as a package, and
// returns a reader that has not loaded anything yet. The test calls LoadSkin itself, so it can set
// up a CapturedLog or user settings first. The third constructor argument says whether the path is
// a package. ExpectMerged holds the result that c_Skin must give however it is stored, so the
// folder and package tests share one set of expectations.
class SkinXML : public testing::Test
{
protected:
    // Files inside a package are opened through the wxWidgets file system, which needs a handler
    // for archive paths before the first load.
    void SetUp() override { RegisterArchiveHandler(); }

    // A folder skin "Blue" with these files.
    std::unique_ptr<CSkinXML> Folder(const SkinFiles& files)
    {
        // Each call writes to the same folder, so a test with several skins has to load one before
        // it asks for the next.
        const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue";
        EXPECT_TRUE(WriteSkinFolder(folder, files));
        return std::make_unique<CSkinXML>(folder + "/skin.xml", "Blue", false);
    }
    // A package "Blue.vtskin" with these files below the folder.
    std::unique_ptr<CSkinXML> Package(const SkinFiles& files, const wxString& folder = "Blue",
                                      bool folderEntry = true, const wxString& fileName = "Blue.vtskin")
    {
        // The file name can be chosen because its extension affects how the package is searched.
        // The skin's name stays "Blue" regardless.
        const wxString path = m_Services.GetPath(PATH_SKINS_SETTINGS) + fileName;
        EXPECT_TRUE(WriteSkinPackage(path, files, folder, folderEntry));
        return std::make_unique<CSkinXML>(path, "Blue", true);
    }

    // The merged document's children of "Root", by their "id"s of windows.
    static void ExpectMerged(CSkinXML& skin)
    {
        wxXmlNode* root = skin.GetDocument().GetRoot();
        ASSERT_NE(root, nullptr);
        // A document can have only one root, so an artificial one is put above skin.xml and the
        // add-ons, which become its children.
        EXPECT_EQ(root->GetName(), "Root");
        int documents = 0;
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
            ++documents;
        EXPECT_EQ(documents, 2) << "skin.xml and one add-on";

        std::vector<wxString> windows;
        // The windows come out in the order of their ids and not of the documents. "Inner" is
        // absent because the content of a window is not searched for further windows.
        for (const auto& window : skin.GetWindowNodes())
            windows.push_back(window.first);
        EXPECT_EQ(windows, (std::vector<wxString>{"Extra", "Main"}));
        // Nodes keep their order: those of skin.xml come first and those of the add-on after them.
        // The comment counts too, so code that walks this list has to expect nodes that are not
        // elements.
        ASSERT_EQ(skin.GetElementNodes().size(), 3u) << "bitmap, comment, font";
        EXPECT_EQ(skin.GetElementNodes()[0]->GetAttribute("id"), "bg");
        EXPECT_EQ(skin.GetElementNodes()[1]->GetType(), wxXML_COMMENT_NODE);
        EXPECT_EQ(skin.GetElementNodes()[2]->GetAttribute("id"), "small");
        ASSERT_EQ(skin.GetColorNodes().size(), 1u);
        EXPECT_EQ(skin.GetColorNodes()[0]->GetAttribute("id"), "text");
        ASSERT_NE(skin.GetTooltipNode(), nullptr);
        EXPECT_EQ(skin.GetTooltipNode()->GetAttribute("id"), "second") << "the later one is used";
        // The icon without an element attribute is kept, just as the script without a file is in
        // the next check.
        EXPECT_EQ(skin.GetTrayIconNodes().size(), 2u);
        EXPECT_EQ(skin.GetScriptNodes().size(), 2u);
        // Three language nodes give two names, as the one without a name is left out.
        ASSERT_EQ(skin.GetLanguages()->size(), 2u);
        EXPECT_EQ((*skin.GetLanguages())[0], "Suomi");
        EXPECT_EQ((*skin.GetLanguages())[1], "Deutsch");
    }

    FakeCoreServices m_Services;
};
} // namespace

TEST_F(SkinXML, FolderSkinMergesIncludesAndAddons)
{
    // Include paths start at the skin's folder and not at the including file: parts/windows.xml
    // has to write "parts/colors.xml" to reach its neighbour.
    std::unique_ptr<CSkinXML> skin = Folder(c_Skin);
    CapturedLog log;
    ASSERT_TRUE(skin->LoadSkin(false)) << log.All();
    ExpectMerged(*skin);
    EXPECT_TRUE(log.Contains("Reading skin " + skin->GetSkinFile()));
    EXPECT_FALSE(log.Contains("ERROR")) << log.All();

    // The include's root became the include node's only child.
    wxXmlNode* include =
        CSkinXML::GetNode(CSkinXML::GetNode(skin->GetDocument().GetRoot(), "skin"), "INCLUDE");
    // The node is written "include" and asked for as "INCLUDE", so node names are matched without
    // regard to case.
    ASSERT_NE(include, nullptr);
    ASSERT_NE(include->GetChildren(), nullptr);
    EXPECT_EQ(include->GetChildren()->GetName(), "windows");
    EXPECT_EQ(include->GetChildren()->GetNext(), nullptr);
}

// The skin's files may lie at the top of the archive or below one folder, and the reader has to
// find that folder by itself. Everything it opens later is addressed relative to it.
TEST_F(SkinXML, PackagesLoadInPlaceInEveryLayout)
{
    struct Case
    {
        const char* m_What;
        const char* m_Folder;
        // Whether the archive has an entry for the folder itself. Without one, the folder shows
        // only in the paths of the files.
        bool m_FolderEntry;
        // The prefix the reader should find: empty for files at the top, otherwise the folder with
        // a closing slash.
        const char* m_PackageFolder;
    } const cases[] = {
        {"files at the top", "", false, ""},
        {"below a folder entry", "Blue", true, "Blue/"},
        {"below a folder without its entry", "Blue", false, "Blue/"},
        // The toolkit cannot address a "#" inside an archive at all.
        {"below a folder with a space", "Blue Sky", true, "Blue Sky/"},
    };
    for (const Case& c : cases)
    {
        // Each round overwrites the same package file, after the reader of the round before has
        // been destroyed.
        std::unique_ptr<CSkinXML> skin = Package(c_Skin, c.m_Folder, c.m_FolderEntry);
        CapturedLog log;
        ASSERT_TRUE(skin->LoadSkin(false)) << c.m_What << "\n" << log.All();
        ExpectMerged(*skin);
        EXPECT_EQ(skin->GetPackageFolder(), c.m_PackageFolder) << c.m_What;
    }
}

TEST_F(SkinXML, PackagePathsWithSpacesAndHashesOpen)
{
    // In wxWidgets file system locations "#" separates an archive from the path inside it, and "%"
    // starts an escape. A path passed on without encoding would be cut or misread, for a package
    // as well as for a plain folder.
    const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "odd #dir 50%/";
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteSkinPackage(folder + "Blue.vtskin", c_Skin, "Blue"));
    CSkinXML packaged(folder + "Blue.vtskin", "Blue", true);
    EXPECT_TRUE(packaged.LoadSkin(false));
    ASSERT_TRUE(WriteSkinFolder(folder + "Plain", c_Skin));
    CSkinXML plain(folder + "Plain/skin.xml", "Plain", false);
    EXPECT_TRUE(plain.LoadSkin(false));
    // "Main" comes from an include and "Extra" from the add-on, so both kinds of further documents
    // were found below the odd path too.
    EXPECT_EQ(plain.GetWindowNodes().size(), 2u);
}

// Files below a folder are found only in a package whose extension is in lower case. With
// capitals, skin.xml has to be at the top of the archive.
TEST_F(SkinXML, CapitalPackageExtensionReadsOnlyTheTopLevel)
{
    std::unique_ptr<CSkinXML> nested = Package(c_Skin, "Blue", true, "Blue.VTSKIN");
    CapturedLog log;
    EXPECT_FALSE(nested->LoadSkin(false));
    EXPECT_TRUE(log.Contains("Unable to open skin.xml from file:"));

    std::unique_ptr<CSkinXML> top = Package(c_Skin, "", false, "Top.VTSKIN");
    EXPECT_TRUE(top->LoadSkin(false));
}

TEST_F(SkinXML, HostilePackageIsRefusedBeforeAnythingIsRead)
{
    SkinFiles files = c_Skin;
    // The name of this entry leads out of the package's folder. One such entry is enough to refuse
    // the whole package, although skin.xml itself is in order.
    files.push_back({"../../outside.lua", "x = 1"});
    std::unique_ptr<CSkinXML> skin = Package(files, "");
    CapturedLog log;
    EXPECT_FALSE(skin->LoadSkin(false));
    EXPECT_TRUE(log.Contains("is refused")) << log.All();
    // No windows were collected, so the check of the entry names comes before skin.xml is parsed.
    EXPECT_TRUE(skin->GetWindowNodes().empty());
    // The refusal outlasts the load: a single file cannot be opened afterwards either. The caller
    // owns what OpenFile returns, hence the smart pointer.
    std::unique_ptr<wxFSFile> file(skin->OpenFile("skin.xml"));
    EXPECT_EQ(file, nullptr);
}

TEST_F(SkinXML, FaultsThatFailTheLoad)
{
    struct Case
    {
        const char* m_What;
        SkinFiles m_Files;
        // A part of the log that has to appear, so that a case cannot pass by failing for some
        // other reason.
        const char* m_Logged;
    };
    // A file counts as including itself when it is met again while it is still being included,
    // directly or through others. For a.xml and b.xml in a ring the message names "a.xml", the
    // file that closes the ring, and skin.xml itself is part of that chain. Window ids have to be
    // present, free of slashes and unique over all documents, so an add-on cannot redefine a
    // window of the skin.
    const std::vector<Case> cases = {
        {"no skin.xml", {{"other.xml", "<skin/>"}}, "ERROR: Unable to open skin.xml from file: "},
        {"not well-formed",
         {{"skin.xml", "<skin version=\"1.0\"><window id=\"A\"></skin>"}},
         "ERROR: Unable to read the file: skin.xml"},
        {"empty file", {{"skin.xml", ""}}, "ERROR: Unable to read the file: skin.xml"},
        {"root is no skin",
         {{"skin.xml", "<theme version=\"1.0\"><window id=\"A\"/></theme>"}},
         "WARNING: Unable to find \"skin\"-node from the xml-file."},
        {"include missing",
         {{"skin.xml", "<skin version=\"1\"><include file=\"gone.xml\"/></skin>"}},
         "ERROR: Failed to load the file \"gone.xml\"."},
        {"include broken",
         {{"skin.xml", "<skin version=\"1\"><include file=\"bad.xml\"/></skin>"}, {"bad.xml", "<a><b></a>"}},
         "ERROR: Failed to parse the file \"bad.xml\"."},
        {"include of itself",
         {{"skin.xml", "<skin version=\"1\"><include file=\"a.xml\"/></skin>"},
          {"a.xml", "<part><include file=\"a.xml\"/></part>"}},
         "ERROR: The file \"a.xml\" includes itself."},
        {"includes in a ring",
         {{"skin.xml", "<skin version=\"1\"><include file=\"a.xml\"/></skin>"},
          {"a.xml", "<part><include file=\"b.xml\"/></part>"},
          {"b.xml", "<part><include file=\"a.xml\"/></part>"}},
         "ERROR: The file \"a.xml\" includes itself."},
        {"skin.xml including itself",
         {{"skin.xml", "<skin version=\"1\"><include file=\"skin.xml\"/></skin>"}},
         "ERROR: The file \"skin.xml\" includes itself."},
        {"window id with a slash",
         {{"skin.xml", "<skin version=\"1\"><window id=\"a/b\"/></skin>"}},
         "ERROR: Window \"a/b\" contains an illegal character."},
        {"window without id",
         {{"skin.xml", "<skin version=\"1\"><window/></skin>"}},
         "ERROR: Window doesn't have any id."},
        {"window id repeated",
         {{"skin.xml", "<skin version=\"1\"><window id=\"A\"/><window id=\"A\"/></skin>"}},
         "ERROR: Window with id \"A\" already exists."},
        {"add-on repeats a window",
         {{"skin.xml", "<skin version=\"1\"><window id=\"A\"/></skin>"},
          {"x.addon.xml", "<skin version=\"1\"><window id=\"A\"/></skin>"}},
         "ERROR: Window with id \"A\" already exists."},
        {"add-on not well-formed",
         {{"skin.xml", "<skin version=\"1\"><window id=\"A\"/></skin>"}, {"x.addon.xml", "<skin"}},
         "ERROR: Unable to read the file: x.addon.xml"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case has its own folder, because an add-on left over from one case would be merged
        // into the next.
        const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + wxString::Format("case%i", n++);
        ASSERT_TRUE(WriteSkinFolder(folder, c.m_Files));
        CSkinXML skin(folder + "/skin.xml", "Case", false);
        CapturedLog log;
        EXPECT_FALSE(skin.LoadSkin(false)) << c.m_What;
        EXPECT_TRUE(log.Contains(c.m_Logged)) << c.m_What << "\n" << log.All();
    }
}

namespace
{
// Wraps the inner text in the given number of "g" elements. With closed set to false the end tags
// are left out, which gives a document whose depth shows before its missing end does.
std::string Nested(int levels, const std::string& inner = "", bool closed = true)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<g>";
    text += inner;
    if (closed)
        for (int i = 0; i < levels; ++i)
            text += "</g>";
    return text;
}

// Adds a version and a valid window around the body, so that only the body can make the load fail.
std::string Skin(const std::string& body)
{
    return "<skin version=\"1.0\">" + body + "<window id=\"A\"/></skin>";
}
} // namespace

// Limits on depth, number of includes and total size stop such skins with an ordinary error.
// Without the depth limit, code that walks the tree recursively could run out of stack.
TEST_F(SkinXML, DocumentsThatWouldExhaustTheReaderAreRefused)
{
    // Twenty files, each including the next one twice: a million includes
    // without a cycle.
    SkinFiles multiplying = {{"skin.xml", Skin("<include file=\"f0.xml\"/>")}};
    // The file f0.xml is included once, f1.xml twice and f2.xml four times, so f20.xml would be
    // read 2^20 = 1,048,576 times. Including a file twice side by side is no cycle, so only the
    // count of includes can stop this.
    for (int i = 0; i < 20; ++i)
    {
        const std::string next = "f" + std::to_string(i + 1) + ".xml";
        multiplying.push_back({"f" + std::to_string(i) + ".xml",
                               "<p><include file=\"" + next + "\"/><include file=\"" + next + "\"/></p>"});
    }
    // The last file of the chain exists, so that the load cannot fail merely because a file is
    // missing.
    multiplying.push_back({"f20.xml", "<p/>"});

    const std::string deepMessage = "nested more than " + std::to_string(CSkinXML::c_MaxDepth) + " levels deep";
    const int limit = CSkinXML::c_MaxDepth;
    struct Case
    {
        const char* m_What;
        SkinFiles m_Files;
        // All of these have to appear: usually one line that names the file and a text that gives
        // the reason.
        std::vector<std::string> m_Logged;
    };
    // For the case that passes the limit through an include, each file alone is shallow enough.
    // Together they reach 1 for the skin node, limit - 40 groups, 1 for the include node and 40
    // more groups, which is limit + 2. The large document exceeds the byte limit by its tags,
    // since its comment alone fills the limit.
    const std::vector<Case> cases = {
        {"skin.xml nested fifty thousand levels deep",
         {{"skin.xml", Skin(Nested(50000))}},
         {"ERROR: Unable to read the file: skin.xml", deepMessage}},
        {"a deep document that never closes",
         {{"skin.xml", "<skin version=\"1.0\">" + Nested(50000, "", false)}},
         {"ERROR: Unable to read the file: skin.xml", deepMessage}},
        {"a deep include",
         {{"skin.xml", Skin("<include file=\"deep.xml\"/>")}, {"deep.xml", Nested(50000)}},
         {"ERROR: Failed to parse the file \"deep.xml\".", deepMessage}},
        {"nesting that passes the limit only through an include",
         {{"skin.xml", Skin(Nested(limit - 40, "<include file=\"part.xml\"/>"))},
          {"part.xml", Nested(40)}},
         {"ERROR: Failed to parse the file \"part.xml\".", deepMessage}},
        {"a deep add-on", {{"skin.xml", Skin("")}, {"x.addon.xml", Skin(Nested(5000))}},
         {"ERROR: Unable to read the file: x.addon.xml", deepMessage}},
        {"includes that multiply", multiplying,
         {"ERROR: The skin includes more than " + std::to_string(CSkinXML::c_MaxIncludes) + " files."}},
        {"documents larger than the skin may hold",
         {{"skin.xml", Skin("<include file=\"big.xml\"/>")},
          {"big.xml", "<p><!--" + std::string(CSkinXML::c_MaxDocumentBytes, ' ') + "--></p>"}},
         {"ERROR: Failed to parse the file \"big.xml\".", "hold more than 16 MiB in all"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + wxString::Format("deep%i", n++);
        ASSERT_TRUE(WriteSkinFolder(folder, c.m_Files));
        CSkinXML skin(folder + "/skin.xml", "Case", false);
        CapturedLog log;
        EXPECT_FALSE(skin.LoadSkin(false)) << c.m_What;
        // The log is shortened in the failure text, as it can become very long for these skins.
        for (const std::string& line : c.m_Logged)
            EXPECT_TRUE(log.Contains(line)) << c.m_What << "\n" << log.All().substr(0, 2000);
    }

    // Up to the limit, through includes too, a skin loads.
    std::unique_ptr<CSkinXML> skin =
        Folder({{"skin.xml", Skin(Nested(limit - 41, "<include file=\"part.xml\"/>"))},
                {"part.xml", Nested(38, "<window id=\"Deep\"/>")}});
    CapturedLog log;
    // The window sits exactly at the limit: 1 for the skin node, limit - 41 groups, 1 for the
    // include node, 38 groups and the window itself add up to limit.
    EXPECT_TRUE(skin->LoadSkin(false)) << log.All();
    EXPECT_EQ(skin->GetWindowNodes().count("Deep"), 1u);
}

// A failed load does not clear what was collected. Callers have to go by the result of LoadSkin
// and not by whether there are windows.
TEST_F(SkinXML, WalkStopsAtTheFaultAndKeepsWhatCameBefore)
{
    std::unique_ptr<CSkinXML> skin = Folder({{"skin.xml", R"(<theme version="1">
  <window id="Before"/>
  <window/>
  <window id="After"/>
</theme>)"}});
    EXPECT_FALSE(skin->LoadSkin(false));
    // The window without an id ends the walk, so "After" is never reached.
    ASSERT_EQ(skin->GetWindowNodes().size(), 1u);
    EXPECT_EQ(skin->GetWindowNodes().begin()->first, "Before");

    // Without the fault the root's name alone fails, after the windows went in.
    std::unique_ptr<CSkinXML> theme =
        Folder({{"skin.xml", "<theme version=\"1\"><window id=\"A\"/><window id=\"B\"/></theme>"}});
    EXPECT_FALSE(theme->LoadSkin(false));
    // The name of the root is judged only after its children were sorted, so both windows are
    // present although the load failed.
    EXPECT_EQ(theme->GetWindowNodes().size(), 2u);
}

TEST_F(SkinXML, AddonsAllLoadEvenAfterOneFails)
{
    std::unique_ptr<CSkinXML> skin = Folder({
        {"skin.xml", "<skin version=\"1\"><window id=\"A\"/></skin>"},
        {"a.addon.xml", "<skin version=\"1\"><window id=\"A\"/></skin>"},
        {"b.addon.xml", "<skin version=\"1\"><window id=\"B\"/></skin>"},
        {"c.addon.xml.bak", "<skin version=\"1\"><window id=\"C\"/></skin>"},
        {"Addon.XML", "<skin version=\"1\"><window id=\"D\"/></skin>"},
    });
    // The first add-on repeats window "A", which fails the load as a whole, but the next add-on is
    // still read and brings in "B".
    EXPECT_FALSE(skin->LoadSkin(false));
    EXPECT_EQ(skin->GetWindowNodes().count("B"), 1u);
    EXPECT_EQ(skin->GetWindowNodes().count("C"), 0u);
    EXPECT_EQ(skin->GetWindowNodes().count("D"), 0u) << "the ending is compared with case";
}

TEST_F(SkinXML, VersionWarningDoesNotFail)
{
    // A missing version, one below 1 and one that is no number are treated alike: a warning is
    // logged and the load goes on.
    const char* const versions[] = {"<skin>", "<skin version=\"0.9\">", "<skin version=\"new\">"};
    for (const char* open : versions)
    {
        std::unique_ptr<CSkinXML> skin =
            Folder({{"skin.xml", std::string(open) + "<window id=\"A\"/></skin>"}});
        CapturedLog log;
        EXPECT_TRUE(skin->LoadSkin(false)) << open;
        EXPECT_TRUE(log.Contains("The skin-node doesn't have the version (or it's incorrect).")) << open;
    }
    // The name of the root may be in capitals, and 1.5 is accepted as a version without any
    // message.
    std::unique_ptr<CSkinXML> skin =
        Folder({{"skin.xml", "<SKIN version=\"1.5\"><window id=\"A\"/></SKIN>"}});
    CapturedLog log;
    EXPECT_TRUE(skin->LoadSkin(false));
    EXPECT_FALSE(log.Contains("version")) << log.All();
}

// Once a definition is recognised, its content belongs to it and is not sorted any further. Nodes
// with unknown names, such as "box", are only passed through.
TEST_F(SkinXML, RecognisedDefinitionsAreNotWalkedInto)
{
    std::unique_ptr<CSkinXML> skin = Folder({{"skin.xml", R"(<skin version="1">
  <Window id="Outer"><window id="Inner"/><elements><bitmap id="hidden"/></elements></Window>
  <elements><window id="NotAWindow"/></elements>
  <box><box><Elements><solid id="deep"/></Elements></box></box>
  <TodayWindow id="t1"/><today id="t2"/>
  <alarm id="a1"/><ALARM id="a2"/>
</skin>)"}});
    ASSERT_TRUE(skin->LoadSkin(false));
    // "Inner" is part of "Outer" and is not listed as a window of its own. The bitmap inside it is
    // not listed among the elements either.
    ASSERT_EQ(skin->GetWindowNodes().size(), 1u);
    EXPECT_EQ(skin->GetWindowNodes().begin()->first, "Outer");
    ASSERT_EQ(skin->GetElementNodes().size(), 2u);
    // Whatever stands below an elements node is taken as an element, even a node called "window".
    EXPECT_EQ(skin->GetElementNodes()[0]->GetName(), "window");
    EXPECT_EQ(skin->GetElementNodes()[1]->GetAttribute("id"), "deep");
    // "TodayWindow" and "today" share one place, and the last in the document is kept. The two
    // alarms behave the same way.
    EXPECT_EQ(skin->GetTodayNode()->GetAttribute("id"), "t2");
    EXPECT_EQ(skin->GetAlarmNode()->GetAttribute("id"), "a2");
}

// A value passes through variables, the conditional and, if asked for, arithmetic. The default for
// an absent attribute takes the same path, so "2*3" gives 6. An attribute that is present but
// empty stays empty and does not fall back to the default.
TEST_F(SkinXML, AttributeValues)
{
    TestSettings settings(m_Services);
    // The path does not have to exist: nothing is loaded, and the variables are declared directly
    // on the skin.
    CSkinXML skin("/nowhere/skin.xml", "Blue", false);
    skin.CreateVariableValue("", "size", "12", "", "", "", false);
    skin.CreateVariableValue("", "flag", "true", "", "", "boolean", false);
    skin.CreateVariableValue("", "a", "1+1", "", "", "", false);
    skin.CreateVariableValue("", "b", "3", "", "", "", false);
    skin.CreateVariableValue("", "list", "4,5", "", "", "", false);
    skin.CreateVariableValue("Main", "size", "30", "", "", "", false);

    wxXmlNode node(wxXML_ELEMENT_NODE, "item");
    struct Case
    {
        const char* m_Value; // null: the attribute is absent
        const char* m_Default;
        // Whether the result is calculated as an integer. With it, "ab" becomes 0 and 7/2 becomes
        // 3, but a single character is returned as it is.
        bool m_Evaluate;
        // The window whose variables come first. "Main.2" finds the size declared for "Main", so
        // 30*2 gives 60, while the global section gives 12*2 = 24.
        const char* m_Section;
        const char* m_Expected;
    } const cases[] = {
        {"%size%*2", "", true, "", "24"},
        {"%size%*2", "", false, "", "12*2"},
        {"%size%*2", "", true, "Main.2", "60"},
        {"%flag% ? 5 : 10", "", true, "", "5"},
        {"0 ? a : b:c", "", false, "", "b:c"},
        {"1 ? a : b:c", "", false, "", "a"},
        // The model restores the opening "%" of a name it does not know; the
        // closing one, last in the text, is not put back.
        {"%missing%", "", false, "", "%missing"},
        {"%missing%px", "", false, "", "%missing%px"},
        {"7", "", true, "", "7"},
        {"-", "", true, "", "-"},
        {"x", "", true, "", "x"},
        {"ab", "", true, "", "0"},
        {"7/2", "", true, "", "3"},
        {"", "5", true, "", ""},
        {nullptr, "2*3", true, "", "6"},
        {nullptr, "%size%", false, "", "12"},
        {"#SCALE#", "", false, "", "1"},
    };
    for (const Case& c : cases)
    {
        // Removed first, because adding an attribute does not replace an existing one: the node
        // would keep the old value in front of the new.
        node.DeleteAttribute("v");
        if (c.m_Value)
            node.AddAttribute("v", c.m_Value);
        skin.SetVariableSection(c.m_Section);
        EXPECT_EQ(skin.GetPropertyValue(&node, "v", c.m_Default, c.m_Evaluate), c.m_Expected)
            << (c.m_Value ? c.m_Value : "(absent)");
        EXPECT_EQ(skin.GetPropertyValue(&node, "V", "d", false), "d") << "attribute names are exact";
    }
    // The section stays set on the skin until it is changed, so the lists below start again from
    // the global one.
    skin.SetVariableSection("");

    struct ListCase
    {
        const char* m_Value;
        // The text is split at its commas before variables are replaced. "%a%,%b%" gives 1+1 = 2
        // and 3, but "%list%" stays one part, whose value "4,5" evaluates to 0. Empty parts are
        // skipped, and each part may have its own conditional.
        std::vector<int> m_Expected;
    } const lists[] = {
        {"10, 20,,30", {10, 20, 30}},     {"%a%,%b%", {2, 3}}, {"%list%", {0}}, {"7", {7}}, {"", {}},
        {"1 ? 4 : 5, 0 ? 4 : 5", {4, 5}},
    };
    for (const ListCase& c : lists)
    {
        node.DeleteAttribute("v");
        node.AddAttribute("v", c.m_Value);
        EXPECT_EQ(skin.GetPropertyValueArray(&node, "v", ""), c.m_Expected) << c.m_Value;
    }
    EXPECT_EQ(skin.GetPropertyValueArray(&node, "absent", "1,2"), (std::vector<int>{1, 2}));
}

TEST_F(SkinXML, VariablesAndThemes)
{
    TestSettings settings(m_Services);
    // Stored before the load, so that reading the declaration already finds the user's value.
    settings.Model().WriteVariable("Blue", "", "stored", "from user");
    std::unique_ptr<CSkinXML> skin = Folder({
        {"skin.xml", R"(<skin version="1">
  <variables>
    <!-- comments are no variables -->
    <var name="stored" default="declared" type="text"/>
    <var name="width" default="100" window="Main" values="100;200" description="Width"/>
    <var name="yes" default="true" type="boolean"/>
    <any name="h1" default="x" hidden="1"/>
    <any name="h2" default="x" hidden="true"/>
    <any name="h3" default="x" hidden="%yes%"/>
    <any name="bad/name" default="x"/>
    <any default="nameless"/>
    <var name="derived" default="%width%"/>
    <var name="file" default="part.xml"/>
  </variables>
  <themes><theme name="dark" default="1" window="Main"/></themes>
  <include file="%file%"/>
</skin>)"},
        {"part.xml", "<part><window id=\"FromInclude\"/></part>"},
    });
    CapturedLog log;
    ASSERT_TRUE(skin->LoadSkin(false)) << log.All();
    const CVariableMapMap& variables = skin->GetVariables();
    // Stops the test here if the global section is missing, as the next line would otherwise use
    // the end of the map.
    ASSERT_TRUE(variables.find("") != variables.end());
    const CVariableMap& global = variables.find("")->second;
    // The variable with a slash in its name is logged and left out, but the load still succeeds.
    EXPECT_TRUE(global.find("bad/name") == global.end());
    EXPECT_TRUE(log.Contains(
        "ERROR: Variable \"bad/name\" cannot be created because its name contains an illegal character."));
    EXPECT_TRUE(log.Contains("Variable: stored: declared (Set to from user)")) << log.All();
    EXPECT_TRUE(log.Contains("Variable: : nameless (Set to N/A)"));
    // The variable without a name appears in the log, yet no entry is made under the empty name.
    EXPECT_TRUE(global.find("") == global.end());
    // Only the value "1" hides a variable, so "true" does not. A reference to a boolean works,
    // because its "true" reads as "1".
    EXPECT_TRUE(global.find("h1")->second->hidden);
    EXPECT_FALSE(global.find("h2")->second->hidden);
    EXPECT_TRUE(global.find("h3")->second->hidden);
    // The window attribute puts a variable into the section of that window instead of the global
    // one.
    const Variable* width = variables.find("Main")->second.find("width")->second;
    EXPECT_EQ(width->defaultValue, "100");
    EXPECT_EQ(width->values, "100;200");
    EXPECT_EQ(width->description, "Width");
    EXPECT_EQ(global.find("stored")->second->type, "text");
    // "%width%" is a window variable: the global section does not know it.
    EXPECT_EQ(global.find("derived")->second->defaultValue, "%width");
    EXPECT_EQ(skin->GetWindowNodes().count("FromInclude"), 1u) << "a variable names the include";
}

TEST_F(SkinXML, ScriptsRunAsTextOnly)
{
    std::unique_ptr<CSkinXML> skin = Folder({
        {"skin.xml", R"(<skin version="1"><scripts>
  <script file="first.lua"/>
  <script file="missing.lua"/>
  <script file="broken.lua"/>
  <script file="raises.lua"/>
  <script file="compiled.lua"/>
  <script file="last.lua"/>
</scripts></skin>)"},
        {"first.lua", "order = 'first'"},
        {"broken.lua", "this is not lua"},
        {"raises.lua", "order = order .. ',raises'; error('boom')"},
        {"compiled.lua", CompileChunk("order = order .. ',compiled'")},
        {"last.lua", "order = order .. ',last'"},
    });
    // Scripts are not opened while the skin loads, so a missing or broken one does not fail this
    // step.
    ASSERT_TRUE(skin->LoadSkin(false));
    LuaState lua;
    CapturedLog log;
    // All scripts run one after another in the same Lua state, so later ones see the globals of
    // earlier ones.
    skin->LoadScripts(lua.Get());
    // A script that fails does not stop those after it. What "raises.lua" did before its error
    // remains, while the precompiled chunk is refused and leaves no trace in the list.
    EXPECT_EQ(lua.Global("order"), "first,raises,last");
    EXPECT_TRUE(log.Contains("ERROR: Unable to open file \"missing.lua\""));
    EXPECT_TRUE(log.Contains("ERROR: Unable to load script \"broken.lua\"\n"));
    EXPECT_TRUE(log.Contains("ERROR: Unable to parse script \"raises.lua\": ")) << log.All();
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(log.Contains("ERROR: Unable to load script \"compiled.lua\"\n")) << log.All();
    // An error message left on the stack would pile up with every failing script and shift the
    // positions the caller relies on.
    EXPECT_EQ(lua_gettop(lua.Get()), 0) << "messages are popped";
}

TEST_F(SkinXML, ScriptsRunFromPackages)
{
    std::unique_ptr<CSkinXML> skin = Package(c_Skin);
    ASSERT_TRUE(skin->LoadSkin(false));
    LuaState lua;
    skin->LoadScripts(lua.Get());
    // The script appends to "loaded", so a second run would give "mainmain". This shows that it
    // ran exactly once.
    EXPECT_EQ(lua.Global("loaded"), "main");
}

// Collects what a skin says about itself. Node names such as "INFO" are found in any case,
// variables are filled into the default attribute of windows, and further documents add
// definitions but no description texts.
TEST_F(SkinXML, Description)
{
    TestSettings settings(m_Services);
    SkinFiles files = {
        {"skin.xml", R"(<skin version="1">
  <variables><v name="def" default="1"/><v name="two" window="Main" default="2"/></variables>
  <INFO>
    <Version>3.0</Version><author>Ann &amp; Bob</author><email>ann@example.org</email>
    <homepage>https://example.org</homepage><screenshot>shots\big.png</screenshot>
    <comment>one\ntwo
three</comment>
    <history>
      <version value="1.0">first\nline</version>
      <Version value="0.9">capital</Version>
      <version value="0.8"></version>
      <version>no value</version>
    </history>
  </INFO>
  <window id="Main" default="1"/>
  <window id="Alpha" default="%def%"/>
  <window id="Beta" default="true"/>
  <window id="Gamma" default="2-1"/>
  <window id="Zeta"/>
  <tooltip/><today/>
  <trayicon element="tray.one"/><trayicon/>
</skin>)"},
        {"x.addon.xml", "<skin version=\"1\"><info><author>Mallory</author></info><alarm/></skin>"},
        {"Blue.vtskin-addon", "zip"},
    };
    std::unique_ptr<CSkinXML> skin = Folder(files);
    ASSERT_TRUE(skin->LoadSkin(true));
    // The caller owns the description and has to delete it.
    std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->version, "3.0");
    EXPECT_EQ(info->author, "Ann & Bob") << "only skin.xml's info counts";
    EXPECT_EQ(info->email, "ann@example.org");
    EXPECT_EQ(info->homepage, "https://example.org");
    // The written characters "\n" become a line break tag, whereas the real line break in the
    // document is kept as it is.
    EXPECT_EQ(info->comment, "one<br>two\nthree");
    // An entry needs a lower-case node name and some text, so "0.9" and "0.8" are left out. One
    // without a value attribute is kept with an empty label.
    EXPECT_EQ(info->history, "<li><b>1.0</b> - first<br>line</li><li><b></b> - no value</li>");
    // Encoded as a file path, so the backslash is no separator here.
    EXPECT_EQ(info->screenshot, skin->GetFullPath("shots\\big.png"));
    EXPECT_FALSE(info->screenshot.Contains("\\"));
    EXPECT_EQ(info->windows,
              wxArrayString(5, std::array<wxString, 5>{"Alpha", "Beta", "Gamma", "Main", "Zeta"}.data()));
    // Sorted in a copy, so that the comparison does not depend on the order in which default
    // windows are listed.
    wxArrayString defaults = info->defaultWindows;
    defaults.Sort();
    // The default attribute is evaluated and has to come to 1: "%def%" and "2-1" do, while "true"
    // does not.
    EXPECT_EQ(defaults, wxArrayString(3, std::array<wxString, 3>{"Alpha", "Gamma", "Main"}.data()));
    // The bits add up over all documents. The bare skin in the next test gives only 1 | 8, so 4,
    // 16 and 32 come from what this skin and its add-on define beyond a window.
    EXPECT_EQ(info->support, 1 | 4 | 8 | 16 | 32);
    // An add-on package is listed by its file name alone. The content of this one is no archive,
    // and the load still succeeds.
    EXPECT_EQ(info->installedAddons, wxArrayString(1, std::array<wxString, 1>{"Blue.vtskin-addon"}.data()));
    // The icon without an element attribute is listed as an empty string, so the list has one
    // entry for each icon node.
    EXPECT_EQ(info->trayIconElements, wxArrayString(2, std::array<wxString, 2>{"tray.one", ""}.data()));
    ASSERT_EQ(info->variables.count("Main"), 1u);
    EXPECT_EQ(info->variables.find("Main")->second.find("two")->second->value, "2");
    EXPECT_EQ(info->variables.find("")->second.count("def"), 1u);
}

// Everything but the skin node and one window is optional. Parts that are missing leave their
// fields empty and do not count as errors.
TEST_F(SkinXML, DescriptionOfABareSkin)
{
    std::unique_ptr<CSkinXML> skin =
        Folder({{"skin.xml", "<skin version=\"1\"><window id=\"Only\"/></skin>"}});
    ASSERT_TRUE(skin->LoadSkin(true));
    std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
    EXPECT_EQ(info->support, 1 | 8);
    EXPECT_TRUE(info->version.empty());
    EXPECT_TRUE(info->screenshot.empty());
    // A window without a default attribute is listed among the windows but is not opened by
    // default.
    EXPECT_TRUE(info->defaultWindows.empty());
    EXPECT_EQ(info->windows.size(), 1u);
}
