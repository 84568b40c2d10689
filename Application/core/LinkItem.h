#pragma once

#include <wx/string.h>

// A link found in an item's text: a web address, a mail link or a file
// path. What opening it needs is its target.
struct LinkItem
{
    wxString m_Target;
};
