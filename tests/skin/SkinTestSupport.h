#pragma once

#include "CategoryManager.h"
#include "Config.h"
#include "ConfigFile.h"
#include "TestSupport.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Files of a skin fixture: name (with "/" for sub-folders) and content.
typedef std::vector<std::pair<std::string, std::string>> SkinFiles;

// Writes the files below a folder, making sub-folders as needed.
inline bool WriteSkinFolder(const wxString& folder, const SkinFiles& files)
{
    for (const auto& file : files)
    {
        const wxString path = folder + "/" + wxString::FromUTF8(file.first);
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        if (!WriteFile(path, file.second))
            return false;
    }
    return true;
}

// Writes a zip of the files; with folder not empty, every file lies below
// that folder and, when folderEntry is true, the folder's own entry comes
// first.
inline bool WriteSkinPackage(const wxString& path, const SkinFiles& files, const wxString& folder = "",
                             bool folderEntry = true)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    wxFFileOutputStream file(path, "wb");
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file);
    if (!folder.empty() && folderEntry)
        zip.PutNextDirEntry(folder + "/");
    for (const auto& entry : files)
    {
        const wxString name = (folder.empty() ? wxString() : folder + "/") + wxString::FromUTF8(entry.first);
        zip.PutNextEntry(name);
        zip.Write(entry.second.data(), entry.second.size());
    }
    return zip.Close() && file.Close();
}

// The archive handler is registered once per program, as the application
// does at start-up.
inline void RegisterArchiveHandler()
{
    static bool registered = false;
    if (!registered)
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }
}

// A settings model over a settings file in the fake services' folder.
class TestSettings
{
public:
    explicit TestSettings(FakeCoreServices& services)
        : m_Services(services),
          m_File(std::make_unique<CConfigFile>(services.GetPath(PATH_SETTINGS) + "vantorelle2.ini")),
          m_Model(false)
    {
        wxConfigBase::Set(m_File.get());
        m_Services.m_Config = &m_Model;
    }
    ~TestSettings()
    {
        m_Services.m_Config = nullptr;
        wxConfigBase::Set(nullptr);
    }
    CConfig& Model() { return m_Model; }
    CConfigFile& File() { return *m_File; }

private:
    FakeCoreServices& m_Services;
    std::unique_ptr<CConfigFile> m_File;
    CConfig m_Model;
};

// The category store over "categories.ini" in the fake services' settings
// folder, registered as the application registers it.
class TestCategories : public ICategoryServices
{
public:
    TestCategories()
    {
        SetCategoryServices(this);
        m_Manager.ReloadCustomCategories();
    }
    ~TestCategories() override { SetCategoryServices(nullptr); }
    CCategoryManager* GetCategoryManager() const override
    {
        return const_cast<CCategoryManager*>(&m_Manager);
    }
    bool GetLoadedSkins(wxArrayString&) const override { return false; }
    wxArrayString GetAppearanceCategories(const wxString&) const override { return wxArrayString(); }

    // Stores one value in "categories.ini" and reads the file again, so
    // that the category becomes one of the user's own. Reading drops the
    // settings that skins declared.
    void Store(const wxString& skin, const wxString& category, const wxString& key, const wxString& value)
    {
        m_Values[(skin + "/" + category).ToStdString()][key.ToStdString()] = value.ToStdString();
        std::string text;
        for (const auto& group : m_Values)
        {
            text += "[" + group.first + "]\n";
            for (const auto& entry : group.second)
                text += entry.first + "=" + entry.second + "\n";
        }
        const ICoreServices* services = GetCoreServices();
        WriteFile(services->GetPath(PATH_SETTINGS) + "categories.ini", text);
        m_Manager.ReloadCustomCategories();
    }

    CCategoryManager m_Manager;
    std::map<std::string, std::map<std::string, std::string>> m_Values;
};

// A Lua state with the standard libraries.
class LuaState
{
public:
    LuaState() : m_State(luaL_newstate()) { luaL_openlibs(m_State); }
    ~LuaState() { lua_close(m_State); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    lua_State* Get() const { return m_State; }

    // A global as text; "" when it is nil.
    std::string Global(const char* name) const
    {
        lua_getglobal(m_State, name);
        const char* text = lua_tostring(m_State, -1);
        std::string value = text ? text : "";
        lua_pop(m_State, 1);
        return value;
    }

private:
    lua_State* m_State;
};

// The precompiled form of a chunk, as luac would write it.
inline std::string CompileChunk(const char* source)
{
    LuaState lua;
    std::string bytes;
    if (luaL_loadstring(lua.Get(), source) != LUA_OK)
        return bytes;
    lua_dump(
        lua.Get(),
        [](lua_State*, const void* data, size_t size, void* out)
        {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
            return 0;
        },
        &bytes, 0);
    return bytes;
}
