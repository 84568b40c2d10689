// Per-category values in attribute values, the per-category settings that
// a skin's category templates declare, and the category appearances and
// icon elements built from them.
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "SkinTestSupport.h"
#include "SkinXML.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SkinCategories : public testing::Test
{
protected:
    SkinCategories() : m_Settings(m_Services) {}

    // The files are written before the skin object is created. The folder name matches the skin
    // name "Blue", under which the tests store category values and read declared settings.
    std::unique_ptr<CSkinXML> Folder(const SkinFiles& files)
    {
        const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue";
        EXPECT_TRUE(WriteSkinFolder(folder, files));
        return std::make_unique<CSkinXML>(folder + "/skin.xml", "Blue", false);
    }
    // Asks the manager anew on each call, so it shows the settings as they are after the latest
    // load.
    const CCustomCategorySettingArray& Declared()
    {
        return m_Categories.m_Manager.GetAllCategorySettings("Blue");
    }

    // m_Settings is constructed from this member, and members are initialised in the order of
    // declaration, so this one has to come first.
    FakeCoreServices m_Services;
    TestSettings m_Settings;
    TestCategories m_Categories;
};
} // namespace

TEST_F(SkinCategories, CategoryTokensTakeTheCategorysValues)
{
    // The file does not exist and is not loaded: token replacement needs just the node and the
    // values held by the category manager.
    CSkinXML skin("/nowhere/skin.xml", "Blue", false);
    m_Categories.Store("Blue", "Birthday", "iconcolor", "255,0,0");
    m_Categories.Store("Blue", "Birthday", "size", "4");
    m_Categories.Store("Blue", "Birthday", "icon", "cake.png");
    // The setting declares a default of "9,9,9", which a category without a stored value, such as
    // "Work", falls back to.
    m_Categories.m_Manager.AddCategorySetting(
        "Blue", new CustomCategorySetting{"iconcolor", "color", "9,9,9", "", "", "/"});
    wxXmlNode node(wxXML_ELEMENT_NODE, "appearance");
    // A token takes the category's stored value, then the setting's default, then nothing. Without
    // a category the text stays as written, and so does a lone "#" as in "a#b". Evaluation follows
    // the replacement: "#size#*3" becomes "4*3" and then 12.
    struct Case
    {
        const char* m_Value;
        const char* m_Category;
        bool m_Evaluate;
        const char* m_Expected;
    } const cases[] = {
        {"#iconcolor#", "Birthday", false, "255,0,0"},
        {"#iconcolor#", "Work", false, "9,9,9"},
        {"#unknown#", "Work", false, ""},
        {"#iconcolor#", "", false, "#iconcolor#"},
        {"plain text", "Birthday", false, "plain text"},
        {"#size#*3", "Birthday", true, "12"},
        {"#size#", "Birthday", true, "4"},
        {"#icon# and #size#", "Birthday", false, "cake.png and 4"},
        {"a#b", "Birthday", false, "a#b"},
    };
    for (const Case& c : cases)
    {
        // AddAttribute appends, so the attribute of the previous case would otherwise remain in
        // front and be the one found.
        node.DeleteAttribute("v");
        node.AddAttribute("v", c.m_Value);
        EXPECT_EQ(skin.GetCategoryPropertyValue(&node, "v", "", c.m_Evaluate, c.m_Category), c.m_Expected)
            << c.m_Value << " for " << c.m_Category;
    }
    // The fallback for an absent attribute goes through the same token replacement.
    EXPECT_EQ(skin.GetCategoryPropertyValue(&node, "absent", "#size#", false, "Birthday"), "4");
}

TEST_F(SkinCategories, TemplatesDeclareSettingsAfterEveryDocument)
{
    std::unique_ptr<CSkinXML> skin = Folder({
        {"skin.xml", R"(<skin version="1"><categories>
  <template><setting name="first"/></template>
  <Template>
    <Setting name="iconcolor" default="1,2,3" values="a;b" description="Colour" path="icons"/>
    <setting name="plain" type="number"/>
    <setting default="nameless"/>
    <other name="ignored"/>
  </Template>
</categories></skin>)"},
        {"z.addon.xml", R"(<skin version="1"><categories>
  <template><setting name="fromaddon" path="/abs/"/></template>
</categories></skin>)"},
    });
    // After skin.xml alone: the second template's settings.
    ASSERT_TRUE(skin->LoadSkin(true, "skin.xml"));
    // The later template replaces the earlier one instead of adding to it, so "first" is gone. The
    // entry without a name and the element with another tag are left out, and tags match in any
    // case.
    ASSERT_EQ(Declared().size(), 2u);
    EXPECT_EQ(Declared()[0]->name, "iconcolor");
    EXPECT_EQ(Declared()[0]->type, "text");
    EXPECT_EQ(Declared()[0]->defaultValue, "1,2,3");
    EXPECT_EQ(Declared()[0]->values, "a;b");
    EXPECT_EQ(Declared()[0]->description, "Colour");
    // A path is completed with a slash when it lacks one, so a missing path becomes "/", while
    // "/abs/" stays as it is.
    EXPECT_EQ(Declared()[0]->path, "icons/");
    EXPECT_EQ(Declared()[1]->type, "number");
    EXPECT_EQ(Declared()[1]->path, "/");
    // After the add-on: the last template in load order.
    ASSERT_TRUE(skin->LoadSkin(true, "z.addon.xml"));
    // Loading the add-on leaves one setting, not three: its template takes the place of the skin's
    // own, as a later template within a document does.
    ASSERT_EQ(Declared().size(), 1u);
    EXPECT_EQ(Declared()[0]->name, "fromaddon");
    EXPECT_EQ(Declared()[0]->path, "/abs/");
}

TEST_F(SkinCategories, AppearancesAndIconsAreBuiltAtTheRefresh)
{
    m_Settings.Model().m_CustomCategoryIconPath.m_Value = "/user/icons";
    // The stored icons cover the sources in turn: a file beside the skin, one inside the package,
    // an element the skin already defines, and an empty value.
    m_Categories.Store("Blue", "Birthday", "icon", "cake.png");
    m_Categories.Store("Blue", "Holiday", "icon", "#zip:/sun.png");
    m_Categories.Store("Blue", "Work", "icon", "own.png");
    m_Categories.Store("Blue", "Empty", "icon", "");
    std::unique_ptr<CSkinXML> skin = Folder({
        {"skin.xml", R"(<skin version="1">
<elements><bitmap id="own.png" file="mine.png"/></elements>
<categories>
  <category id="Meeting"><appearance element="m" priority="3"/><appearance color="1,1,1"/></category>
  <category id="Nothing"><appearance/></category>
  <template>
    <setting name="icon" type="image"/>
    <appearance element="#icon#" target="64" color="#missing#"/>
  </template>
</categories></skin>)"},
        {"cake.png", "not really a png"},
    });
    ASSERT_TRUE(skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    // Loading and reading the elements does not build category appearances or icon elements;
    // ReadCategories does, so it must run before either is used.
    EXPECT_TRUE(skin->GetCategoryAppearances().FindCategory("Meeting").empty())
        << "nothing but settings before the refresh";
    EXPECT_FALSE(skin->CheckElement("cake.png"));

    // The log starts after the load, so the message checked below comes from ReadCategories.
    CapturedLog log;
    skin->ReadCategories(false);
    const CAppearanceItemArray meeting = skin->GetCategoryAppearances().FindCategory("Meeting");
    // Of the two appearances of "Meeting" the one without an element is logged and dropped.
    ASSERT_EQ(meeting.size(), 1u);
    EXPECT_EQ(meeting[0]->priority, 3);
    EXPECT_TRUE(log.Contains("The appearance node for \"category\" () doesn't have any element."));
    EXPECT_TRUE(skin->GetCategoryAppearances().FindCategory("Nothing").empty());

    const CAppearanceItemArray birthday = skin->GetCategoryAppearances().FindCategory("Birthday");
    // The template is filled in once for each category with stored values. "#icon#" becomes the
    // stored name, and "#missing#", which has no value or default, becomes empty.
    ASSERT_EQ(birthday.size(), 1u);
    EXPECT_EQ(birthday[0]->element, "cake.png");
    EXPECT_EQ(birthday[0]->target, 64);
    EXPECT_EQ(birthday[0]->color, "");
    const CAppearanceItemArray empty = skin->GetCategoryAppearances().FindCategory("Empty");
    // An element that is empty after the replacement does not drop the appearance, unlike an
    // element attribute that is absent.
    ASSERT_EQ(empty.size(), 1u) << "kept without an element";
    EXPECT_EQ(empty[0]->element, "");

    // Icons: next to the skin, else in the user's folder; inside the package
    // with "#zip:"; an element the skin has is not replaced.
    EXPECT_EQ(skin->GetElement("cake.png")->Get("file"),
              m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue/cake.png");
    EXPECT_EQ(skin->GetElement("#zip:/sun.png")->Get("file"),
              "file:" + CUtil::EncodePath(skin->GetSkinFile()) + "#zip:/sun.png");
    // The id "own.png" is defined in the skin with another file, and that definition has to
    // survive the refresh.
    EXPECT_EQ(skin->GetElement("own.png")->Get("file"), skin->GetFullPath("mine.png"));

    // A second refresh picks up values stored since the first. This icon is not in the skin's
    // folder, so its path is built from the user's icon folder with a slash in between.
    m_Categories.Store("Blue", "Travel", "icon", "plane.png");
    skin->ReadCategories(false);
    EXPECT_EQ(skin->GetElement("plane.png")->Get("file"), "/user/icons/plane.png");
}
