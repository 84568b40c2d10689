/*
 * Compares a calendar name with the one placeholder name, whole and with case counting, and builds
 * the translated title and text of the refusal, the name inserted.
 */
#include "ReservedNames.h"

#include <wx/intl.h>

const wchar_t* const CReservedNames::c_Placeholder = L"Dummy";

bool CReservedNames::IsReserved(const wxString& calendarName)
{
    return calendarName == c_Placeholder;
}

wxString CReservedNames::RefusalTitle()
{
    return _("The calendar name is reserved!");
}

wxString CReservedNames::RefusalText(const wxString& calendarName)
{
    return wxString::Format(_("Vantorelle uses the name \"%s\" itself. Please choose some other name for the calendar."),
                            calendarName);
}
