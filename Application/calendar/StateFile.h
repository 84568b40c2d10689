#pragma once

#include <wx/string.h>

class wxFileConfig;

// Opening and writing the small INI state files ("alarms.ini",
// "taskstates.ini"). The toolkit's own flush rewrites the file in place, so
// a crash or a full disk in the middle would lose it: a file is written
// whole into a temporary file beside it, synced, and renamed over it.
class CStateFile
{
public:
    // The file as a toolkit INI configuration (local file only, text
    // encoding detected). A missing or damaged file gives an empty or
    // partial configuration; the toolkit's complaints are not shown.
    static wxFileConfig* Open(const wxString& path);

    // Writes the whole configuration to path; false (logged) on failure,
    // in which case the old file is untouched.
    static bool Save(wxFileConfig& config, const wxString& path);
};
