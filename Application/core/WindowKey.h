#pragma once

#include <wx/string.h>

// The two texts that key a skin window's per-window settings: the name of
// its skin and its window id (name, or name "." instance number). The skin
// windows implement it, so that the shared helpers can read a window's
// settings without knowing the windows.
class IWindowKey
{
public:
    virtual ~IWindowKey() = default;

    virtual wxString GetSkinName() const = 0;
    virtual wxString GetWindowID() const = 0;
};
