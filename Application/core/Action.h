#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// A parsed action text such as 'Vantorelle_Refresh()': the global script
// function to call and its arguments. Owned by whoever parsed or copied it.
struct Action
{
    // Text before the "(", blanks on its right removed.
    wxString m_Name;
    // As written: unquoted and trimmed, empty ones dropped.
    wxArrayString m_Arguments;
    // Filled by the window that runs the action, just before it runs: each
    // argument that is one of the window's substitute keys becomes that
    // key's value. Every entry is handed to the script as one argument,
    // whatever it holds. Empty until then.
    wxArrayString m_SubstitutedArguments;
};
