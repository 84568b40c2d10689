#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// One per-category setting that a skin declares (a colour, an icon, a
// number the user sets for each of his own categories).
struct CustomCategorySetting
{
    wxString name;
    wxString type;
    wxString defaultValue;
    wxString values;
    wxString description;
    // Folder of the setting's files, ending in a separator.
    wxString path;
};

// What the skin readers need of the category store ("categories.ini"): the
// settings a skin declares and the values stored for each category. The
// category store implements it and registers itself when it is made; tests
// register a fake. Without one, skins declare nothing and read no values.
class ICategorySettings
{
public:
    virtual ~ICategorySettings() = default;

    // Appends the setting to the skin's declared settings and takes it over.
    virtual void AddCategorySetting(const wxString& skin, CustomCategorySetting* setting) = 0;
    // Deletes every setting declared for the skin.
    virtual void ClearCategorySettings(const wxString& skin) = 0;
    // The user's category names stored for the skin.
    virtual wxArrayString GetCustomCategories(const wxString& skin) = 0;
    // The value stored under /skin/category/key; else the given default, or
    // with a null default that of the skin's declared setting named key
    // (exact case; empty when none). Empty when no categories file is open.
    virtual wxString GetValue(const wxString& skin, const wxString& category, const wxString& key,
                              const wxString* defaultValue) = 0;
};

ICategorySettings* GetCategorySettings();
void SetCategorySettings(ICategorySettings* settings);
