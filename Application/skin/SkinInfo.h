#pragma once

#include "Variable.h"

#include <wx/arrstr.h>
#include <wx/string.h>

// The description of an installed skin, made without showing it. Whoever
// builds one with new hands it to the caller, which deletes it.
struct SkinInfo
{
    SkinInfo() = default;
    ~SkinInfo();
    SkinInfo(const SkinInfo&) = delete;
    SkinInfo& operator=(const SkinInfo&) = delete;

    wxString version;
    wxString author;
    wxString email;
    wxString homepage;
    // A virtual-file-system location.
    wxString screenshot;
    // HTML fragments.
    wxString comment;
    wxString history;
    // Ids of every window definition, sorted.
    wxArrayString windows;
    // Ids of the windows shown when the skin is first activated.
    wxArrayString defaultWindows;
    // Names of the add-on package files kept with the skin.
    wxArrayString installedAddons;
    // Element ids the skin offers for the tray icons.
    wxArrayString trayIconElements;
    // Copies of the declared variables, owned by the description.
    CVariableMapMap variables;
    // Bits of eSkinSupport.
    int support = 0;
};

// What a description says its reader found.
enum eSkinSupport
{
    SKIN_SUPPORT_XML = 1,
    SKIN_SUPPORT_INI = 2,
    SKIN_SUPPORT_TOOLTIP = 4,
    SKIN_SUPPORT_BOTH = 8,
    SKIN_SUPPORT_ALARM = 16,
    SKIN_SUPPORT_TODAY = 32,
};
