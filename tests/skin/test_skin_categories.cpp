// Per-category values in attribute values and the per-category settings
// that a skin's category templates declare.
#include "CapturedLog.h"
#include "CategorySettings.h"
#include "SkinTestSupport.h"
#include "SkinXML.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// The category store: declared settings per skin and stored values per
// skin, category and key.
class FakeCategories : public ICategorySettings
{
public:
    FakeCategories() { SetCategorySettings(this); }
    ~FakeCategories() override
    {
        SetCategorySettings(nullptr);
        for (auto& skin : m_Declared)
            ClearCategorySettings(skin.first);
    }

    void AddCategorySetting(const wxString& skin, CustomCategorySetting* setting) override
    {
        m_Declared[skin].push_back(setting);
    }
    void ClearCategorySettings(const wxString& skin) override
    {
        ++m_Clears;
        for (CustomCategorySetting* setting : m_Declared[skin])
            delete setting;
        m_Declared[skin].clear();
    }
    wxArrayString GetCustomCategories(const wxString& skin) override { return m_Categories; }
    wxString GetValue(const wxString& skin, const wxString& category, const wxString& key,
                      const wxString* defaultValue) override
    {
        const auto found = m_Values.find((skin + "/" + category + "/" + key).ToStdString());
        if (found != m_Values.end())
            return found->second;
        if (defaultValue)
            return *defaultValue;
        for (const CustomCategorySetting* setting : m_Declared[skin])
            if (setting->name == key)
                return setting->defaultValue;
        return wxString();
    }

    std::map<wxString, std::vector<CustomCategorySetting*>> m_Declared;
    std::map<std::string, wxString> m_Values;
    wxArrayString m_Categories;
    int m_Clears = 0;
};

class SkinCategories : public testing::Test
{
protected:
    FakeCoreServices m_Services;
    FakeCategories m_Store;
};
} // namespace

TEST_F(SkinCategories, CategoryTokensTakeTheCategorysValues)
{
    CSkinXML skin("/nowhere/skin.xml", "Blue", false);
    m_Store.m_Declared["Blue"].push_back(
        new CustomCategorySetting{"iconcolor", "color", "9,9,9", "", "", "/"});
    m_Store.m_Values["Blue/Birthday/iconcolor"] = "255,0,0";
    m_Store.m_Values["Blue/Birthday/size"] = "4";
    m_Store.m_Values["Blue/Birthday/icon"] = "cake.png";
    wxXmlNode node(wxXML_ELEMENT_NODE, "appearance");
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
        node.DeleteAttribute("v");
        node.AddAttribute("v", c.m_Value);
        EXPECT_EQ(skin.GetCategoryPropertyValue(&node, "v", "", c.m_Evaluate, c.m_Category), c.m_Expected)
            << c.m_Value << " for " << c.m_Category;
    }
    EXPECT_EQ(skin.GetCategoryPropertyValue(&node, "absent", "#size#", false, "Birthday"), "4");
}

TEST_F(SkinCategories, TemplatesDeclareSettingsAfterEveryDocument)
{
    const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue";
    ASSERT_TRUE(WriteSkinFolder(folder, {
                                            {"skin.xml", R"(<skin version="1"><categories>
  <template>
    <setting name="first"/>
  </template>
  <Template>
    <Setting name="iconcolor" default="1,2,3" values="a;b" description="Colour" path="icons"/>
    <setting name="plain" type="number"/>
    <setting default="nameless"/>
    <other name="ignored"/>
  </Template>
  <category id="Work"><appearance element="e"/></category>
</categories></skin>)"},
                                            {"z.addon.xml", R"(<skin version="1"><categories>
  <template><setting name="fromaddon" path="/abs/"/></template>
</categories></skin>)"},
                                        }));
    CSkinXML skin(folder + "/skin.xml", "Blue", false);
    ASSERT_TRUE(skin.LoadSkin(true));
    // skin.xml's two templates, then the add-on's after its file (with
    // skin.xml's again before it).
    EXPECT_EQ(m_Store.m_Clears, 2 + 3);
    const std::vector<CustomCategorySetting*>& declared = m_Store.m_Declared["Blue"];
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_EQ(declared[0]->name, "fromaddon");
    EXPECT_EQ(declared[0]->type, "text");
    EXPECT_EQ(declared[0]->path, "/abs/");
}

TEST_F(SkinCategories, SettingFieldsOfATemplate)
{
    const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue";
    ASSERT_TRUE(WriteSkinFolder(folder, {{"skin.xml", R"(<skin version="1"><categories><template>
    <Setting name="iconcolor" default="1,2,3" values="a;b" description="Colour" path="icons"/>
    <setting name="plain" type="number"/>
    <setting default="nameless"/>
    <other name="ignored"/>
</template></categories></skin>)"}}));
    CSkinXML skin(folder + "/skin.xml", "Blue", false);
    ASSERT_TRUE(skin.LoadSkin(false));
    const std::vector<CustomCategorySetting*>& declared = m_Store.m_Declared["Blue"];
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_EQ(declared[0]->name, "iconcolor");
    EXPECT_EQ(declared[0]->type, "text");
    EXPECT_EQ(declared[0]->defaultValue, "1,2,3");
    EXPECT_EQ(declared[0]->values, "a;b");
    EXPECT_EQ(declared[0]->description, "Colour");
    EXPECT_EQ(declared[0]->path, "icons/");
    EXPECT_EQ(declared[1]->type, "number");
    EXPECT_EQ(declared[1]->path, "/");
}
