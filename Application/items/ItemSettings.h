#pragma once

#include "Config.h"
#include "CoreServices.h"
#include "ItemWindow.h"

// A per-window setting of the item's window: the value for the window's
// skin and id, the given fallback without a window or a settings model.
template <class T>
T WindowSetting(const IItemWindow* window, CConfigSetting<T> CConfig::*setting, const T& fallback)
{
    CConfig* config = GetCoreConfig();
    if (!config || !window)
        return fallback;
    return (config->*setting).Get(window->GetSkinName(), window->GetWindowID());
}

// A setting read for no window in particular: its general value.
template <class T>
T GeneralSetting(CConfigSetting<T> CConfig::*setting, const T& fallback)
{
    CConfig* config = GetCoreConfig();
    return config ? (config->*setting).Get(wxString(), wxString()) : fallback;
}
