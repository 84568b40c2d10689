/*
 * Keeps per-skin category values in one config file and, beside it, two in-memory maps: the
 * settings that skins declare and the category names found at the last reload.
 * ReloadCustomCategories has to run first, because until then m_File is null and the value methods
 * return empty results or do nothing. Methods that work in the file move its current path and
 * leave it at the root again. SetAllCategoryValues and SetRemovedCategories flush their changes,
 * while SetCategoryValues alone leaves them in memory. GetAllCategories merges the names from the
 * configuration, the loaded skins and the store, then subtracts the removed ones.
 */
#include "CategoryManager.h"

#include "Config.h"
#include "ConfigFile.h"
#include "CoreServices.h"
#include "Log.h"

#include <wx/intl.h>

namespace
{
const wxString c_Removed = "RemovedCategories";

// Group paths from the root; every operation ends back at the root.
wxString SkinPath(const wxString& skinName)
{
    return "/" + skinName;
}

wxString CategoryPath(const wxString& skinName, const wxString& category)
{
    return "/" + skinName + "/" + category;
}

// Puts the path back on each way out of a scope, early returns included, so that the next
// operation does not start inside some skin's group.
class RootOnExit
{
public:
    explicit RootOnExit(wxFileConfig* file) : m_File(file) {}
    ~RootOnExit()
    {
        if (m_File)
            m_File->SetPath("/");
    }

private:
    wxFileConfig* m_File;
};
} // namespace

// The 100 is a starting size for the hash tables, not a limit.
CCategoryManager::CCategoryManager() : m_Settings(100), m_SkinCategories(100) {}

bool CCategoryManager::IsStorableCategory(const wxString& category)
{
    // "Work/Home" would open the group Home inside Work, and ".." would climb from the skin's
    // group to the root.
    return !category.empty() && category != "." && category != ".." && category != c_Removed &&
           category.Find('/') == wxNOT_FOUND;
}

CCategoryManager::~CCategoryManager()
{
    Clear();
}

void CCategoryManager::Clear()
{
    // The map holds bare pointers to arrays of bare pointers, so the records go first, then their
    // array, and only then the map's entries.
    for (CCustomCategorySettingArrayMap::iterator it = m_Settings.begin(); it != m_Settings.end(); ++it)
    {
        for (CustomCategorySetting* setting : *it->second)
            delete setting;
        delete it->second;
    }
    m_Settings.clear();
    m_SkinCategories.clear();
    // Every change has been written when it was made; a value written
    // without a flush still reaches the disk here rather than being lost.
    delete m_File;
    // Null marks the store as closed: the value methods test for it, and a second Clear has
    // nothing left to delete.
    m_File = nullptr;
}

void CCategoryManager::ReloadCustomCategories()
{
    // This drops the declared settings too, so skins have to declare theirs again after a reload.
    // The old file object also goes before the new one reads the disk, so its pending values are
    // part of what is read.
    Clear();
    const ICoreServices* services = GetCoreServices();
    const wxString path = (services ? services->GetPath(PATH_SETTINGS) : wxString()) + "categories.ini";
    CLog::MessageArgs(L"Category file: %s", static_cast<const wchar_t*>(path.wc_str()));
    m_File = new CConfigFile(path);

    RootOnExit root(m_File);
    m_File->SetPath("/");
    // The skin names are collected before any group is entered: the cookie counts within the
    // current group, and SetPath during the enumeration would change that group.
    wxArrayString skins;
    wxString name;
    long cookie = 0;
    for (bool more = m_File->GetFirstGroup(name, cookie); more; more = m_File->GetNextGroup(name, cookie))
        skins.Add(name);
    for (const wxString& skin : skins)
    {
        m_File->SetPath(SkinPath(skin));
        wxArrayString categories;
        long inner = 0;
        // The removed set is a sibling of the category groups and would otherwise be listed as a
        // category.
        for (bool more = m_File->GetFirstGroup(name, inner); more; more = m_File->GetNextGroup(name, inner))
            if (name != c_Removed)
                categories.Add(name);
        m_SkinCategories[skin] = categories;
    }
}

void CCategoryManager::AddCategorySetting(const wxString& skinName, CustomCategorySetting* setting)
{
    if (!setting)
        return;
    // For a new skin, operator[] inserts a null pointer, and the reference lets the new array be
    // stored in that same map entry.
    CCustomCategorySettingArray*& list = m_Settings[skinName];
    if (!list)
        list = new CCustomCategorySettingArray;
    // Names are not checked for duplicates; lookups by name stop at the first record added.
    list->push_back(setting);
}

void CCategoryManager::ClearCategorySettings(const wxString& skinName)
{
    CCustomCategorySettingArrayMap::iterator it = m_Settings.find(skinName);
    if (it == m_Settings.end())
        return;
    for (CustomCategorySetting* setting : *it->second)
        delete setting;
    // The emptied array stays in the map, so a reference obtained from GetAllCategorySettings
    // still refers to a live array, though the records it listed are gone.
    it->second->clear();
}

const CCustomCategorySettingArray& CCategoryManager::GetAllCategorySettings(const wxString& skinName) const
{
    // The result is a reference, so an unknown skin needs an empty array that outlives the call.
    static const CCustomCategorySettingArray c_Empty;
    CCustomCategorySettingArrayMap::const_iterator it = m_Settings.find(skinName);
    return it == m_Settings.end() ? c_Empty : *it->second;
}

wxString CCategoryManager::GetSettingValues(const wxString& skinName, const wxString& settingName) const
{
    for (const CustomCategorySetting* setting : GetAllCategorySettings(skinName))
        if (setting->name == settingName)
            return setting->values;
    return wxEmptyString;
}

wxArrayString CCategoryManager::GetCustomCategories(const wxString& skinName)
{
    CStringListMap::const_iterator it = m_SkinCategories.find(skinName);
    return it == m_SkinCategories.end() ? wxArrayString() : it->second;
}

wxString CCategoryManager::GetValue(const wxString& skinName, const wxString& category,
                                    const wxString& settingName, const wxString* defaultValue)
{
    if (!m_File)
        return wxEmptyString;
    wxString fallback;
    // A pointer to an empty string counts as a given default; only a null pointer leads to the
    // skin's declared one.
    if (defaultValue)
        fallback = *defaultValue;
    else
    {
        for (const CustomCategorySetting* setting : GetAllCategorySettings(skinName))
        {
            if (setting->name == settingName)
            {
                fallback = setting->defaultValue;
                break;
            }
        }
    }
    // A name that cannot have a group still gets the fallback, without the file being touched.
    if (!IsStorableCategory(category))
        return fallback;
    RootOnExit root(m_File);
    m_File->SetPath(CategoryPath(skinName, category));
    wxString value;
    // A stored empty value counts as found and wins over the fallback.
    return m_File->Read(settingName, &value) ? value : fallback;
}

CStringMap CCategoryManager::GetCategoryValues(const wxString& skinName, const wxString& category) const
{
    CStringMap values;
    if (!m_File || !IsStorableCategory(category))
        return values;
    RootOnExit root(m_File);
    // SetPath creates a group that does not exist, so the test keeps this read from adding an
    // empty category.
    if (!m_File->HasGroup(CategoryPath(skinName, category)))
        return values;
    m_File->SetPath(CategoryPath(skinName, category));
    wxString key;
    long cookie = 0;
    for (bool more = m_File->GetFirstEntry(key, cookie); more; more = m_File->GetNextEntry(key, cookie))
        values[key] = m_File->Read(key, wxString());
    return values;
}

CStringMapMap CCategoryManager::GetAllCategoryValues(const wxString& skinName)
{
    CStringMapMap all;
    // The names date from the last reload but the values come from the open file, so a category
    // first written since then is not included.
    for (const wxString& category : GetCustomCategories(skinName))
        all[category] = GetCategoryValues(skinName, category);
    return all;
}

void CCategoryManager::SetAllCategoryValues(const wxString& skinName, const CStringMapMap& values)
{
    if (!m_File)
        return;
    {
        RootOnExit root(m_File);
        // Deleting the group first makes this a replacement: categories absent from the new map
        // disappear instead of keeping their old values. The list that GetCustomCategories returns
        // changes only at the next reload.
        m_File->SetPath("/");
        m_File->DeleteGroup(SkinPath(skinName));
    }
    for (CStringMapMap::const_iterator it = values.begin(); it != values.end(); ++it)
        SetCategoryValues(skinName, it->first, it->second);
    // A single flush after the loop writes the file once, however many categories there are.
    m_File->Flush();
}

void CCategoryManager::SetCategoryValues(const wxString& skinName, const wxString& category,
                                         const CStringMap& values)
{
    if (!m_File)
        return;
    if (!IsStorableCategory(category))
    {
        // Such a path would land in another group, or empty the skin's.
        CLog::WarningArgs(L"The category \"%s\" cannot be stored.", static_cast<const wchar_t*>(category.wc_str()));
        return;
    }
    RootOnExit root(m_File);
    m_File->SetPath(CategoryPath(skinName, category));
    // Pairs are merged into the group: a key that is not in the map keeps its stored value.
    for (CStringMap::const_iterator it = values.begin(); it != values.end(); ++it)
        m_File->Write(it->first, it->second);
}

CStringSet CCategoryManager::GetRemovedCategories(const wxString& skinName) const
{
    CStringSet removed;
    if (!m_File)
        return removed;
    RootOnExit root(m_File);
    const wxString path = CategoryPath(skinName, c_Removed);
    if (!m_File->HasGroup(path))
        return removed;
    m_File->SetPath(path);
    wxString key;
    long cookie = 0;
    // Only the entry names matter; the stored "1" is not looked at.
    for (bool more = m_File->GetFirstEntry(key, cookie); more; more = m_File->GetNextEntry(key, cookie))
        removed.insert(key);
    return removed;
}

void CCategoryManager::SetRemovedCategories(const wxString& skinName, const CStringSet& categories)
{
    if (!m_File)
        return;
    {
        RootOnExit root(m_File);
        // The old group is deleted so that a category no longer in the set stops being removed;
        // the second SetPath then opens a fresh group for the new names.
        m_File->SetPath("/");
        m_File->DeleteGroup(CategoryPath(skinName, c_Removed));
        m_File->SetPath(CategoryPath(skinName, c_Removed));
        // Each name is an entry of the group: a "/" would make it a path,
        // and the file takes no entry name that starts with "!".
        for (CStringSet::const_iterator it = categories.begin(); it != categories.end(); ++it)
        {
            if (it->empty() || it->Find('/') != wxNOT_FOUND || it->StartsWith("!"))
                CLog::WarningArgs(L"The category \"%s\" cannot be stored.", static_cast<const wchar_t*>(it->wc_str()));
            else
                m_File->Write(*it, wxString("1"));
        }
    }
    m_File->Flush();
}

CStringMap CCategoryManager::GetAllCategories()
{
    const CConfig* config = GetCoreConfig();
    CStringSet names;
    if (config)
        names = config->m_Categories;

    // Removals are gathered over all loaded skins and applied at the end. If skins A and B both
    // store "Work" and only A removed it, "Work" is missing from the result, even when the user's
    // own list has it.
    CStringSet removed;
    const ICategoryServices* services = GetCategoryServices();
    wxArrayString skins;
    if (services && services->GetLoadedSkins(skins))
    {
        CCategoryManager* manager = services->GetCategoryManager();
        // Without a configuration the skins' appearance categories are included.
        const bool readSkinCategories = !config || config->m_ReadSkinCategories.m_Value;
        for (const wxString& skin : skins)
        {
            if (readSkinCategories)
                for (const wxString& name : services->GetAppearanceCategories(skin))
                    names.insert(name);
            if (!manager)
                continue;
            const CStringSet skinRemoved = manager->GetRemovedCategories(skin);
            for (CStringSet::const_iterator it = skinRemoved.begin(); it != skinRemoved.end(); ++it)
                removed.insert(*it);
            for (const wxString& name : manager->GetCustomCategories(skin))
                names.insert(name);
        }
    }

    CStringMap all;
    for (CStringSet::const_iterator it = names.begin(); it != names.end(); ++it)
        if (removed.find(*it) == removed.end())
            all[wxGetTranslation(*it)] = *it;
    return all;
}
