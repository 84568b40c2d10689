#pragma once

#include "Registered.h"

#include <wx/hashmap.h>
#include <wx/string.h>

#include <vector>

class CSkin;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// Ends a skin set's windows while no ISkinServices is registered (tests and
// tools that load skins without the application). Only the windows library
// sees the window classes: it installs its plain deletion when it makes its
// first window, so a set that holds windows can always end them.
class ISkinWindowDeleter
{
public:
    virtual ~ISkinWindowDeleter() = default;
    virtual void DeleteWindow(CWindowTooltip* window) = 0;
    virtual void DeleteWindow(CWindowAlarm* window) = 0;
    virtual void DeleteWindow(CWindowContainer* window) = 0;
};

inline ISkinWindowDeleter* GetSkinWindowDeleter()
{
    return CRegistered<ISkinWindowDeleter>::Get();
}

inline void SetSkinWindowDeleter(ISkinWindowDeleter* deleter)
{
    CRegistered<ISkinWindowDeleter>::Set(deleter);
}

// Skin name (exact case) -> its reader; null for a skin that failed.
WX_DECLARE_STRING_HASH_MAP(CSkin*, CSkinMap);

// The loaded skin set: the windows of the active skins and the skins they
// draw with. Made by CSkinManager::LoadSkin and owned by the application.
struct SkinData
{
    SkinData() = default;
    // Windows first (through the registered ISkinServices, else the
    // windows library's deleter), then the skins they draw with.
    ~SkinData();
    SkinData(const SkinData&) = delete;
    SkinData& operator=(const SkinData&) = delete;

    CWindowTooltip* m_Tooltip = nullptr;
    CWindowAlarm* m_Alarm = nullptr;
    CWindowContainer* m_Today = nullptr;
    // In creation order, the order in which the application walks them.
    std::vector<CWindowContainer*> m_Windows;
    CSkinMap m_Skins;
};
