#pragma once

#include <wx/string.h>

// Calendar names the program keeps for itself. The new-calendar wizard's
// handler carries the placeholder name until the user names it, and a
// handler of that name never stores its settings: a calendar named so would
// lose its file name at the next start, so no calendar may carry it.
class CReservedNames
{
public:
    CReservedNames() = delete;

    static const wchar_t* const c_Placeholder;

    static bool IsReserved(const wxString& calendarName);
    // The refusal the user reads for such a name: a title and a text.
    static wxString RefusalTitle();
    static wxString RefusalText(const wxString& calendarName);
};
