#pragma once

#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/tokenzr.h>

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

// Whether a boolean variable's text means "on": "1" or "true", as the skin
// reads it.
inline bool IsVariableOn(const wxString& value)
{
    return value == "1" || value == "true";
}

// How a boolean variable spells its two states: as numbers ("0"/"1") when
// its choice list or, lacking one, its declared default is written so,
// else as words ("false"/"true"). Writing a state in the skin's own form
// keeps the choice list of the settings dialog able to show it.
inline bool BooleanVariableUsesNumbers(const Variable& variable)
{
    bool numbers = false, words = false;
    wxStringTokenizer entries(variable.values, ";", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens())
    {
        const wxString entry = entries.GetNextToken();
        const wxString value = entry.Find(':') != wxNOT_FOUND ? entry.AfterFirst(':') : entry;
        if (value == "0" || value == "1")
            numbers = true;
        else if (value.CmpNoCase("false") == 0 || value.CmpNoCase("true") == 0)
            words = true;
    }
    if (!numbers && !words)
        numbers = variable.defaultValue == "0" || variable.defaultValue == "1";
    return numbers;
}

// The text of a boolean variable's state in the skin's own form.
inline wxString BooleanVariableText(const Variable& variable, bool on)
{
    if (BooleanVariableUsesNumbers(variable))
        return on ? "1" : "0";
    return on ? "true" : "false";
}

// A boolean variable whose choice list only names its two states (such as
// "0;1" or "Off:false;On:true"): a check box shows it better than a list.
inline bool IsPlainBooleanVariable(const Variable& variable)
{
    if (variable.type.CmpNoCase("boolean") != 0 || variable.defaultValue.Find(';') != wxNOT_FOUND)
        return false;
    int count = 0;
    wxStringTokenizer entries(variable.values, ";", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens())
    {
        const wxString entry = entries.GetNextToken();
        const wxString value = entry.Find(':') != wxNOT_FOUND ? entry.AfterFirst(':') : entry;
        if (value != "0" && value != "1" && value.CmpNoCase("false") != 0 && value.CmpNoCase("true") != 0)
            return false;
        ++count;
    }
    return count <= 2;
}
