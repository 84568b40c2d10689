#pragma once

#include <wx/string.h>

#include <cstdio>

// The log file of a run.
class CLogFile
{
public:
    CLogFile() = delete;

    // Creates or empties the file at path for writing, readable by the user
    // alone (the log names calendars, files and items), also when the log of
    // an earlier run was readable by others. Null when it cannot be opened.
    static FILE* Open(const wxString& path);
};
