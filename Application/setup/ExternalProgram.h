#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Runs an external program to its end and collects what it prints: started
// from its full path with an argument array (never through a shell), input
// from /dev/null, output and errors read together line by line. The caller
// waits; the user interface is not disabled meanwhile.
class CExternalProgram
{
public:
    // The program's exit code, or -1 when it could not be started or ended
    // by a signal. folder: the working folder (empty: the current one).
    static int Run(const wxArrayString& argv, const wxString& folder, wxArrayString& output);
};
