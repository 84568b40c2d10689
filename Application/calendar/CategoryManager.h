#pragma once

#include "Registered.h"
#include "Util.h"

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <vector>

class CConfigFile;
class CCategoryManager;

// One appearance setting that a skin declares for its categories.
struct CustomCategorySetting
{
    wxString name;         // key under which the value is stored
    wxString type;         // "color", "integer", "image", "list" (or "text")
    wxString defaultValue; // used when the user stored no value
    wxString values;       // choices of a list, separated by ";"
    wxString description;
    wxString path; // folder of image values, ending with a separator
};

typedef std::vector<CustomCategorySetting*> CCustomCategorySettingArray;
WX_DECLARE_STRING_HASH_MAP(CCustomCategorySettingArray*, CCustomCategorySettingArrayMap);

// What the merged category list reads of the program above this library:
// the category store and the loaded skin set. The application implements
// it; tests register a fake. Without one the list is the user's own.
class ICategoryServices
{
public:
    virtual ~ICategoryServices() = default;

    virtual CCategoryManager* GetCategoryManager() const = 0;
    // False while no skin set is loaded; otherwise the names of the loaded
    // skins in the skin map's order.
    virtual bool GetLoadedSkins(wxArrayString& skinNames) const = 0;
    // The category names for which the loaded skin defines appearances.
    virtual wxArrayString GetAppearanceCategories(const wxString& skinName) const = 0;
};

inline ICategoryServices* GetCategoryServices()
{
    return CRegistered<ICategoryServices>::Get();
}

inline void SetCategoryServices(ICategoryServices* services)
{
    CRegistered<ICategoryServices>::Set(services);
}

// The category settings that loaded skins declare, the user's per-skin
// category values and removed categories (the state file "categories.ini"
// in the settings folder), and the merged list of every category name.
// Main thread only.
//
// "categories.ini": one group per skin; in it one sub-group per category
// holding setting name = value, and the sub-group "RemovedCategories"
// holding category name = "1" for each category removed for that skin.
class CCategoryManager
{
public:
    CCategoryManager();
    virtual ~CCategoryManager();
    CCategoryManager(const CCategoryManager&) = delete;
    CCategoryManager& operator=(const CCategoryManager&) = delete;

    // Drops the declared settings, the categories read from the file and
    // the file object.
    void Clear();
    // Opens "categories.ini" anew and reads the categories of every skin.
    // Runs in every settings refresh, before the skins load.
    void ReloadCustomCategories();

    // The manager takes the record.
    void AddCategorySetting(const wxString& skinName, CustomCategorySetting* setting);
    void ClearCategorySettings(const wxString& skinName);
    const CCustomCategorySettingArray& GetAllCategorySettings(const wxString& skinName) const;
    wxString GetSettingValues(const wxString& skinName, const wxString& settingName) const;
    // The skin's categories as the file held them at the last reload.
    wxArrayString GetCustomCategories(const wxString& skinName);

    // The stored value, else the given default, else (null default) the
    // default of the skin's declared setting of that name.
    wxString GetValue(const wxString& skinName, const wxString& category, const wxString& settingName,
                      const wxString* defaultValue);
    CStringMap GetCategoryValues(const wxString& skinName, const wxString& category) const;
    CStringMapMap GetAllCategoryValues(const wxString& skinName);
    // Replaces the skin's whole group (its removed categories included) and
    // writes the file; callers that change both write the removed set after.
    void SetAllCategoryValues(const wxString& skinName, const CStringMapMap& values);
    // Writes the pairs into the category's group without writing the file.
    void SetCategoryValues(const wxString& skinName, const wxString& category, const CStringMap& values);
    CStringSet GetRemovedCategories(const wxString& skinName) const;
    void SetRemovedCategories(const wxString& skinName, const CStringSet& categories);

    // Whether a category's values can have a group of their own in the
    // file: the file reads "/" as a separator, "." and ".." as steps of a
    // path and an empty name as the skin's own group, and
    // "RemovedCategories" is the removed set's group. The store neither
    // reads nor writes values under any other name.
    static bool IsStorableCategory(const wxString& category);

    // Every category the program offers: the user's list, the categories
    // of the loaded skins' appearances (when ReadSkinCategories is on) and
    // the categories stored for the loaded skins, less every category that
    // a loaded skin removed; translated display name to stored name.
    static CStringMap GetAllCategories();

private:
    CCustomCategorySettingArrayMap m_Settings;
    CStringListMap m_SkinCategories;
    CConfigFile* m_File = nullptr;
};
