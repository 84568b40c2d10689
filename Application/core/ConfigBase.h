#pragma once

#include <wx/string.h>

// Common base of the two kinds of setting, through which the settings model
// reads and writes all of them in one loop. Every operation works on the
// toolkit's global configuration object and leaves its current path where it
// found it.
class CConfigBase
{
public:
    // Reads a global value from the current group.
    virtual void Read() = 0;
    // Reads a per-window setting's entry from the current group, as the
    // default (empty section) or as the override for (section, name).
    virtual void Read(const wxString& section, const wxString& name) = 0;
    // Writes the object's whole state.
    virtual void Write() = 0;

    // A section or a window name becomes one group level of the settings
    // file, where "/" separates levels: it is stored with "_#FS#_" in place
    // of "/" (CUtil::EncodeForIni). False for an encoded name that the path syntax reads as this group,
    // the parent or the root ("", ".", ".."): such a level cannot be entered
    // by name, and entering it would write into another group.
    static bool IsUsableGroupName(const wxString& encodedName);

protected:
    // The model owns its settings as plain members and never deletes one
    // through this base.
    ~CConfigBase() = default;
};
