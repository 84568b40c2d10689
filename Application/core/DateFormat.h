#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// Formats dates with the strftime codes skins and the user's date and time
// settings write. They also use the Windows "#" flag ("%#H", "%#d", "%#c"),
// which glibc reads as a case swap: those codes are formatted here by hand. A numeric code with "#"
// loses its leading zeros, "%#c" and "%#x" give the long date forms, and
// "#" on any other code is ignored. Everything else goes to the toolkit's
// formatter in the local zone.
class CDateFormat
{
public:
    CDateFormat() = delete;

    // Empty for an invalid date.
    static wxString Format(const wxDateTime& date, const wxString& format);
    // The format with every "#" flag resolved for the date, ready for the
    // toolkit's formatter (CUtil::EncodeDateString is applied by Format).
    static wxString ResolveFlags(const wxDateTime& date, const wxString& format);
};
