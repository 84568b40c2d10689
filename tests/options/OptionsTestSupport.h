#pragma once

// What the options tests share: the desktop the program believes it runs on.
#include "WindowImplOSX.h"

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
