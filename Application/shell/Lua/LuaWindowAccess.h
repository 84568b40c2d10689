#pragma once

#include <wx/string.h>

// How the script functions of other families reach skin windows; the
// window family (LuaWindows.cpp) keeps the window code in one place.

// Registers a window-level script handler on the one window the reference
// names (Vantorelle_SetEventHandler with a window); warns, naming the
// function, when none or several match.
void SetWindowEventHandler(const wxString& reference, int function, int slot, const wxString& context);
