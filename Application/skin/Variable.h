#pragma once

#include <wx/hashmap.h>
#include <wx/string.h>

// One variable a skin declares: a knob the skin's author offers, whose
// value the user may change (stored in the settings file). The field names
// are also the keys under which the skin description cache stores them.
struct Variable
{
    bool hidden = false; // not offered in the options dialog
    wxString skin;       // empty as declared; filled in the options dialog's copies
    wxString window;     // likewise
    wxString name;       // the key inside its section
    wxString defaultValue;
    wxString value;  // starts as defaultValue
    wxString values; // the choices offered, as the skin wrote them
    wxString description;
    // Free text; "boolean", "timeformat" and "dateformat" change how the
    // value reads.
    wxString type;
};

// Variable name -> variable (owned by the map's owner).
WX_DECLARE_STRING_HASH_MAP(Variable*, CVariableMap);
// Section ("" for the skin's global variables, else a window's base name)
// -> its variables.
WX_DECLARE_STRING_HASH_MAP(CVariableMap, CVariableMapMap);
