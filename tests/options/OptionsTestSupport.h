#pragma once

// What the options tests share: the desktop the program believes it runs
// on, a settings model of their own, the built layouts, and a category
// store made current.
#include "CategoryManager.h"
#include "Config.h"
#include "ConfigFile.h"
#include "TestSupport.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/xrc/xmlres.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>

// A composited or plain desktop, with or without a window manager that
// keeps windows below others and on every desktop, for the life of the
// object.
struct Desktop
{
    explicit Desktop(bool composited, bool windowManager = true)
    {
        CWindowImplOSX::SetCompositedOverride(composited ? 1 : 0);
        CWindowImplOSX::SetWindowManagerOverride(windowManager ? 1 : 0);
    }
    ~Desktop()
    {
        CWindowImplOSX::SetCompositedOverride(-1);
        CWindowImplOSX::SetWindowManagerOverride(-1);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
};

// Services whose settings model reads and writes a settings file of its
// own, made current for the life of the object.
struct SettingsModel
{
    SettingsModel()
    {
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
    }
    ~SettingsModel()
    {
        m_Services.m_Config = nullptr;
        m_Services.m_ControlWindow = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    FakeCoreServices m_Services;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
};

// Runs what the event loop has queued, and the idle work (deferred
// destruction among it), a few times.
inline void PumpEvents()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Loads each built layout file of the folder (".xrs") once per process.
inline void LoadLayouts(const wxString& folder, std::initializer_list<const char*> names)
{
    static std::set<std::string> loaded;
    if (loaded.empty())
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxXmlResource::Get()->InitAllHandlers();
    }
    for (const char* name : names)
        if (loaded.insert(name).second)
            ASSERT_TRUE(wxXmlResource::Get()->Load(folder + "/resources/" + name)) << name;
}

// The category store the program's code finds, for the life of the object.
class CategoryServices : public ICategoryServices
{
public:
    explicit CategoryServices(CCategoryManager* manager) : m_Manager(manager) { SetCategoryServices(this); }
    ~CategoryServices() override { SetCategoryServices(nullptr); }
    CCategoryManager* GetCategoryManager() const override { return m_Manager; }
    // No skin set is loaded.
    bool GetLoadedSkins(wxArrayString& names) const override
    {
        names.clear();
        return false;
    }
    wxArrayString GetAppearanceCategories(const wxString&) const override { return wxArrayString(); }

private:
    CCategoryManager* m_Manager;
};
