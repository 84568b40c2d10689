#pragma once

#include "Config.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class CSkin;
struct SkinData;
struct SkinInfo;
struct lua_State;

// Knows the installed skins and turns the list of active windows into a
// loaded skin set. One instance, owned by the application; main thread only.
//
// Skins are found in the program's and then the settings' skins folder:
// zipped packages ("*.vtskin", any case), folders holding "skin.xml", and
// folders of "*.ini" files (older skins). A skin's name keys everything
// stored about it and is compared with exact case. Descriptions of packages
// are kept in "skincache.ini" in the settings folder while the package's
// size and modification time stay the same.
class CSkinManager
{
public:
    CSkinManager() = default;
    virtual ~CSkinManager() = default;
    CSkinManager(const CSkinManager&) = delete;
    CSkinManager& operator=(const CSkinManager&) = delete;

    // Rebuilds the lists from both skins folders; true when any skin was
    // found.
    bool RescanSkins();
    // Adds the skins of one folder (and of folders nested in it that are no
    // skins themselves); true when it gave a skin.
    bool RescanSkins(const wxString& folder);
    // The file of an installed skin; empty when the name is not listed.
    wxString GetSkinPath(const wxString& name) const;
    // A new, unloaded reader chosen by the file's ending, or null; the
    // caller owns it.
    static CSkin* CreateSkin(const wxString& path, const wxString& name);
    // The loaded skin set for the active windows (with the fallbacks to a
    // skin's default windows), or null; the caller owns it.
    SkinData* LoadSkin(const CSkinConfigArray& active);
    // The description of an installed skin, or null; the caller owns it.
    SkinInfo* GetSkinInfo(const wxString& name);
    // The cached description of a package while it is unchanged, else null.
    SkinInfo* CheckSkinInfo(const wxString& path, const wxString& name);
    // Stores a package's description in the cache file.
    void CacheSkinInfo(const wxString& path, const wxString& name, SkinInfo* info);
    // Removes the skin's file (for a folder skin its "skin.xml"); the lists
    // stay as they are until the next rescan.
    bool DeleteSkin(const wxString& name);
    // Runs every plain file of the folder whose name ends in ".lua", as text
    // chunks only; false when the folder cannot be opened.
    bool ReadCommonScripts(lua_State* state, const wxString& folder);
    // The global script functions whose names begin with "Hotkey_", sorted.
    static wxArrayString GetHotkeyFunctions(lua_State* state);

    // The installed skins and, at the same index, their files.
    wxArrayString m_Names;
    wxArrayString m_Paths;

private:
    // The scan of one folder; folders already being scanned (reached again
    // through a link) are passed over.
    bool ScanFolder(const wxString& folder, wxArrayString& visiting);
    // Lists or updates one skin found by a scan.
    void AddSkin(const wxString& name, const wxString& path, const wxString& foundText, bool onlyWhenNewer);
    static wxString GetCachePath();
};
