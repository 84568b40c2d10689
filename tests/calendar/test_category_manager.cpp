// The category store: skin-declared settings, the user's values and removed
// categories in "categories.ini", and the merged category list.

#include "CalendarManager.h"
#include "CapturedLog.h"
#include "CategoryManager.h"
#include "Config.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dir.h>

#include <algorithm>

namespace
{
// Returns a heap object that the tests hand to AddCategorySetting and never delete themselves. The
// type is fixed to "color"; the lookups below go by name.
CustomCategorySetting* Setting(const wxString& name, const wxString& defaultValue,
                               const wxString& values = "")
{
    CustomCategorySetting* setting = new CustomCategorySetting;
    setting->name = name;
    setting->type = "color";
    setting->defaultValue = defaultValue;
    setting->values = values;
    return setting;
}

// Flattens a map to "key=value" strings and sorts them, so that comparisons do not depend on the
// map's iteration order.
wxArrayString Sorted(const CStringMap& map)
{
    wxArrayString names;
    for (CStringMap::const_iterator it = map.begin(); it != map.end(); ++it)
        names.Add(it->first + "=" + it->second);
    names.Sort();
    return names;
}

// The loaded skin set as the merged list sees it.
class FakeCategoryServices : public ICategoryServices
{
public:
    // Registers itself as the global category services on construction, and the destructor resets
    // them to null. The merged list therefore sees skins only while an instance is in scope, and
    // two instances must not overlap.
    explicit FakeCategoryServices(CCategoryManager* manager) : m_Manager(manager)
    {
        SetCategoryServices(this);
    }
    ~FakeCategoryServices() override { SetCategoryServices(nullptr); }
    CCategoryManager* GetCategoryManager() const override { return m_Manager; }
    // The names are filled in even when the result is false, so a test can check that the caller
    // obeys the return value and not the contents of the array.
    bool GetLoadedSkins(wxArrayString& names) const override
    {
        names = m_Skins;
        return m_Loaded;
    }
    wxArrayString GetAppearanceCategories(const wxString& skin) const override
    {
        return skin == "Dusk" ? m_DuskAppearances : wxArrayString();
    }

    // Not owned. The manager must outlive this object, which holds in the tests because the
    // manager is a fixture member and this is a local.
    CCategoryManager* m_Manager;
    bool m_Loaded = true;
    wxArrayString m_Skins;
    wxArrayString m_DuskAppearances;
};

class CategoryManagerTest : public ::testing::Test
{
protected:
    // The services get the config's address in the constructor body, once all members exist. The
    // destructor clears it before any member is destroyed, and as m_Services is declared first, it
    // is destroyed last.
    CategoryManagerTest() : m_Config(false) { m_Services.m_Config = &m_Config; }
    ~CategoryManagerTest() override { m_Services.m_Config = nullptr; }

    wxString FilePath() const { return m_Services.GetPath(PATH_SETTINGS) + "categories.ini"; }
    // ASSERT_TRUE returns from this helper only, so a failed write is reported but the calling
    // test carries on. The macro also requires a void return type.
    void WriteCategories(const std::string& text) { ASSERT_TRUE(WriteFile(FilePath(), text)); }

    FakeCoreServices m_Services;
    CConfig m_Config;
    CCategoryManager m_Manager;
};
} // namespace

TEST_F(CategoryManagerTest, ReloadListsEachSkinsCategoryGroups)
{
    // The Gym group has no keys and is still expected as a category, whereas RemovedCategories
    // must not be listed as one.
    WriteCategories("[Dusk/Work]\ncolor=1,2,3\n[Dusk/RemovedCategories]\nBirthday=1\n[Dusk/Holiday]\n"
                    "icon=sun.png\n[Other/Gym]\n");
    // The capture has to exist before the reload, since the path is logged during that call.
    CapturedLog log;
    m_Manager.ReloadCustomCategories();
    EXPECT_TRUE(log.Contains("Category file: " + FilePath()));
    // The toolkit hands groups out sorted by name, not in file order.
    EXPECT_EQ(wxJoin(m_Manager.GetCustomCategories("Dusk"), ','), "Holiday,Work");
    EXPECT_EQ(wxJoin(m_Manager.GetCustomCategories("Other"), ','), "Gym");
    // Skin names are matched by case, so "dusk" finds nothing. An unknown skin gives an empty list
    // and not an error.
    EXPECT_TRUE(m_Manager.GetCustomCategories("dusk").empty());
    EXPECT_TRUE(m_Manager.GetCustomCategories("None").empty());
}

TEST_F(CategoryManagerTest, ValuesFallBackToDefaults)
{
    WriteCategories("[Dusk/Work]\ncolor=1,2,3\n");
    // Before the file is open nothing is read.
    EXPECT_EQ(m_Manager.GetValue("Dusk", "Work", "color", nullptr), "");
    m_Manager.ReloadCustomCategories();
    m_Manager.AddCategorySetting("Dusk", Setting("color", "255,255,255", "a;b"));
    // A second setting with the same name is kept, which is why the count below is 2, but the
    // first one answers lookups: neither "shadowed" nor "c" is ever returned.
    m_Manager.AddCategorySetting("Dusk", Setting("color", "shadowed", "c"));
    const wxString given = "9,9,9";
    struct Case
    {
        const char* category;
        const char* key;
        const wxString* defaultValue;
        const char* expected;
    } cases[] = {
        {"Work", "color", nullptr, "1,2,3"},
        {"Work", "color", &given, "1,2,3"},
        {"Home", "color", nullptr, "255,255,255"},
        {"Home", "color", &given, "9,9,9"},
        {"Home", "size", nullptr, ""},
        {"Home", "Color", nullptr, ""},
    };
    // The order is stored value, then the caller's default, then the setting's default, then
    // empty. Home has no stored color, so it gives "9,9,9" with a caller's default and
    // "255,255,255" without. "Color" differs in case from the declared name and gives an empty
    // string.
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager.GetValue("Dusk", c.category, c.key, c.defaultValue), c.expected)
            << c.category << " " << c.key;
    EXPECT_EQ(m_Manager.GetSettingValues("Dusk", "color"), "a;b");
    EXPECT_EQ(m_Manager.GetAllCategorySettings("Dusk").size(), 2u);

    m_Manager.ClearCategorySettings("Dusk");
    EXPECT_TRUE(m_Manager.GetAllCategorySettings("Dusk").empty());
    EXPECT_TRUE(m_Manager.GetAllCategorySettings("Nobody").empty());
    // With the settings cleared, the default that Home used above is gone as well.
    EXPECT_EQ(m_Manager.GetValue("Dusk", "Home", "color", nullptr), "");
}

TEST_F(CategoryManagerTest, ValuesPersistPerSkin)
{
    // No file has been written yet, but the reload is still needed: it opens the store, and the
    // setters write nothing before that.
    m_Manager.ReloadCustomCategories();
    CStringMapMap values;
    values["Work"]["color"] = "10,20,30";
    values["Work"]["icon"] = "briefcase.png";
    values["Sport"]["color"] = "0,255,0";
    m_Manager.SetAllCategoryValues("Dusk", values);
    CStringSet removed;
    removed.insert("Birthday");
    // This must come after SetAllCategoryValues, which drops the skin's removed set, as the end of
    // this test shows.
    m_Manager.SetRemovedCategories("Dusk", removed);
    m_Manager.SetRemovedCategories("Prism", CStringSet());

    // A fresh reload reads what was written.
    CCategoryManager other;
    other.ReloadCustomCategories();
    wxArrayString categories = other.GetCustomCategories("Dusk");
    categories.Sort();
    const wxString both[] = {"Sport", "Work"};
    EXPECT_EQ(categories, wxArrayString(2, both));
    const CStringMapMap read = other.GetAllCategoryValues("Dusk");
    // The removed set is also stored under Dusk but is not counted as a category here. The
    // assertion stops the test on a wrong count, before the result of find is dereferenced.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Sorted(read.find("Work")->second).size(), 2u);
    EXPECT_EQ(other.GetValue("Dusk", "Work", "icon", nullptr), "briefcase.png");
    EXPECT_EQ(other.GetRemovedCategories("Dusk").count("Birthday"), 1u);
    EXPECT_TRUE(other.GetRemovedCategories("Prism").empty());
    EXPECT_TRUE(other.GetCategoryValues("Dusk", "Nothing").empty());

    // Writing all values again drops the removed set written before.
    values.erase("Sport");
    // The call replaces the skin's whole content and does not merge into it: Sport disappears from
    // the file because it is missing from the map.
    m_Manager.SetAllCategoryValues("Dusk", values);
    CCategoryManager third;
    third.ReloadCustomCategories();
    EXPECT_TRUE(third.GetRemovedCategories("Dusk").empty());
    EXPECT_EQ(third.GetCustomCategories("Dusk").size(), 1u);
}

TEST_F(CategoryManagerTest, NamesTheFileReadsAsPathsStoreNoValuesElsewhere)
{
    // "." and ".." are steps of a path, "RemovedCategories" is the removed
    // set's group: values under such names would land in the skin's group,
    // the root or the removed set, or be erased with it.
    WriteCategories("[Dusk]\ncolor=root-of-skin\n[Dusk/Work]\ncolor=1,2,3\n[Dusk/RemovedCategories]\nOld=1\n"
                    "[Dusk/50% off]\ncolor=4,5,6\n");
    m_Manager.ReloadCustomCategories();
    for (const char* name : {".", "..", "RemovedCategories", "", "a/b"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CCategoryManager::IsStorableCategory(name));
        EXPECT_TRUE(m_Manager.GetCategoryValues("Dusk", name).empty());
        // A distinct fallback shows that the lookup was refused. If "." were followed as a path,
        // it would reach the [Dusk] group and return "root-of-skin".
        const wxString fallback = "fallback";
        EXPECT_EQ(m_Manager.GetValue("Dusk", name, "color", &fallback), "fallback");
    }
    // Names a user could always store still read back.
    for (const char* name : {"Work", "50% off", "...", "Dinner.", "!Important"})
        EXPECT_TRUE(CCategoryManager::IsStorableCategory(name)) << name;
    // The percent sign in a group name is read back literally from a file written by hand.
    EXPECT_EQ(m_Manager.GetValue("Dusk", "50% off", "color", nullptr), "4,5,6");

    // One good name is mixed with three unusable ones, to show that those are skipped singly while
    // Work is still written.
    CStringMapMap values;
    values["Work"]["color"] = "7,8,9";
    for (const char* name : {".", "..", "RemovedCategories"})
        values[name]["color"] = "0,0,0";
    m_Manager.SetAllCategoryValues("Dusk", values);
    CStringSet removed;
    for (const char* name : {"Old", "..", ".", "RemovedCategories"})
        removed.insert(name);
    m_Manager.SetRemovedCategories("Dusk", removed);

    CCategoryManager other;
    other.ReloadCustomCategories();
    // "50% off" is gone because it was not in the map passed to SetAllCategoryValues. The
    // temporary vector lives until the end of the full expression, so its data pointer stays valid
    // while the array copies from it.
    EXPECT_EQ(other.GetCustomCategories("Dusk"), wxArrayString(1, std::vector<wxString>{"Work"}.data()));
    EXPECT_EQ(other.GetValue("Dusk", "Work", "color", nullptr), "7,8,9");
    // Nothing reached the skin's own group or the root.
    const std::string file = ReadFile(FilePath());
    // The raw text is searched because the manager refuses to look under these names and so could
    // not reveal a value stored in the wrong group.
    EXPECT_EQ(file.find("0,0,0"), std::string::npos) << file;
    // As entries of the removed set these names are plain names.
    const CStringSet read = other.GetRemovedCategories("Dusk");
    EXPECT_EQ(read.size(), 4u);
    for (const char* name : {"Old", "..", ".", "RemovedCategories"})
        EXPECT_EQ(read.count(name), 1u) << name;
}

TEST_F(CategoryManagerTest, FileIsReplacedWholeAndOnlyWhenOpen)
{
    // Nothing is written while no file is open.
    CStringMapMap values;
    values["Work"]["color"] = "1";
    // The fixture does not open the file, so without a reload this call and the next are silently
    // ignored.
    m_Manager.SetAllCategoryValues("Dusk", values);
    m_Manager.SetRemovedCategories("Dusk", CStringSet());
    EXPECT_FALSE(wxFileExists(FilePath()));
    EXPECT_TRUE(m_Manager.GetAllCategoryValues("Dusk").empty());

    WriteCategories("[Keep/Home]\ncolor=5\n");
    m_Manager.ReloadCustomCategories();
    m_Manager.SetAllCategoryValues("Dusk", values);
    const std::string text = ReadFile(FilePath());
    // Replacing Dusk's values rewrites the file but must carry over the groups of other skins.
    EXPECT_NE(text.find("[Keep/Home]"), std::string::npos);
    EXPECT_NE(text.find("[Dusk/Work]"), std::string::npos);
    // No temporary file is left beside it.
    wxArrayString files;
    // Without wxDIR_DIRS the search stays in this one directory. The single file expected is
    // categories.ini itself.
    wxDir::GetAllFiles(m_Services.GetPath(PATH_SETTINGS), &files, wxEmptyString, wxDIR_FILES);
    EXPECT_EQ(files.size(), 1u) << wxJoin(files, ' ');

    // A value written without a flush is not lost when the store reloads.
    CStringMap single;
    single["color"] = "7";
    // Unlike SetAllCategoryValues, this leaves the change pending in memory, so the reload has to
    // save it before it reads the file again.
    m_Manager.SetCategoryValues("Dusk", "Late", single);
    m_Manager.ReloadCustomCategories();
    EXPECT_EQ(m_Manager.GetValue("Dusk", "Late", "color", nullptr), "7");
}

TEST_F(CategoryManagerTest, MergedListJoinsUserSkinsAndFile)
{
    // Personal is in the user's list and also in Dusk's removed set. Gone is never added to the
    // loaded skins, so its category must not reach the merged list.
    WriteCategories("[Dusk/Stored]\ncolor=1\n[Dusk/RemovedCategories]\nPersonal=1\n[Gone/Ignored]\n");
    m_Manager.ReloadCustomCategories();
    m_Config.m_Categories.insert("Business");
    m_Config.m_Categories.insert("Personal");

    // No skin set loaded: the user's list alone.
    EXPECT_EQ(wxJoin(Sorted(CCategoryManager::GetAllCategories()), ' '),
              "Business=Business Personal=Personal");

    // From here on three sources are joined: Business from the user's list, Holiday from the
    // skin's appearances and Stored from the file. Dusk's removed set takes Personal out.
    FakeCategoryServices services(&m_Manager);
    services.m_Skins.Add("Dusk");
    services.m_DuskAppearances.Add("Holiday");
    EXPECT_EQ(wxJoin(Sorted(CCategoryManager::GetAllCategories()), ' '),
              "Business=Business Holiday=Holiday Stored=Stored");

    // Switching this off drops only the categories taken from skin appearances. Stored still comes
    // from the file, and Personal stays removed.
    m_Config.m_ReadSkinCategories.m_Value = false;
    EXPECT_EQ(wxJoin(Sorted(CCategoryManager::GetAllCategories()), ' '), "Business=Business Stored=Stored");

    // m_Skins still names Dusk, but the false result makes the list fall back to the user's own
    // categories, so Personal returns.
    services.m_Loaded = false;
    EXPECT_EQ(wxJoin(Sorted(CCategoryManager::GetAllCategories()), ' '),
              "Business=Business Personal=Personal");
}

TEST_F(CategoryManagerTest, MergedListServesTheWindowFilters)
{
    m_Manager.ReloadCustomCategories();
    m_Config.m_Categories.insert("Business");
    FakeCategoryServices services(&m_Manager);
    services.m_Skins.Add("Dusk");
    // Holiday is known only through the skin, not through the user's list, so the filter checks
    // below depend on the merged list.
    services.m_DuskAppearances.Add("Holiday");
    // The store's services answer with the merged list, as the program's do.
    FakeStoreServices store;

    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:f\r\nDTSTART:20250310T090000Z\r\nCATEGORIES:Holiday\r\nEND:VEVENT\r\n");
    CalendarComponent record(event, CHandlerArray(), 0);
    // One filter is used in three steps. Excluding Holiday rejects the event; including only
    // Business rejects it too, as the event has no such category; adding Holiday accepts it, so
    // one matching included category is enough.
    ComponentFilter filter;
    filter.m_ExcludedCategories.Add("Holiday");
    EXPECT_FALSE(CCalendarManager::CheckFilter(&filter, &record));
    // The exclusion must be emptied first, or it could still reject the event and hide the effect
    // of the included list.
    filter.m_ExcludedCategories.clear();
    filter.m_IncludedCategories.Add("Business");
    EXPECT_FALSE(CCalendarManager::CheckFilter(&filter, &record));
    filter.m_IncludedCategories.Add("Holiday");
    EXPECT_TRUE(CCalendarManager::CheckFilter(&filter, &record));
    icalcomponent_free(event);
}
