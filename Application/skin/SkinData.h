#pragma once

#include <wx/hashmap.h>
#include <wx/string.h>

#include <vector>

class CSkin;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// Skin name (exact case) -> its reader; null for a skin that failed.
WX_DECLARE_STRING_HASH_MAP(CSkin*, CSkinMap);

// The loaded skin set: the windows of the active skins and the skins they
// draw with. Made by CSkinManager::LoadSkin and owned by the application.
struct SkinData
{
    SkinData() = default;
    // Windows first, then the skins they draw with.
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
