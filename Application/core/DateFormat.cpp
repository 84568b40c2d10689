/*
 * Formats a date in two steps: the "#" flags are resolved against the date first, then the
 * remaining codes go to the toolkit.
 */
#include "DateFormat.h"

#include "Util.h"

#include <wx/intl.h>

namespace
{
// Codes that give a number; with "#" their leading zeros go.
bool IsNumericCode(wxUniChar code)
{
    static const wxString codes = "dHIjmMSUwWyY";
    return codes.Find(code) != wxNOT_FOUND;
}

wxString LongDateFormat()
{
    // The system may know no long format; the English order then stands in.
    wxString format = wxLocale::GetInfo(wxLOCALE_LONG_DATE_FMT, wxLOCALE_CAT_DATE);
    return format.empty() ? wxString("%A, %B %d, %Y") : format;
}
} // namespace

wxString CDateFormat::ResolveFlags(const wxDateTime& date, const wxString& format)
{
    if (format.Find("%#") == wxNOT_FOUND)
        return format;
    wxString result;
    for (size_t i = 0; i < format.length(); i++)
    {
        // Plain text passes through, and so does a "%" that ends the format.
        if (format[i] != '%' || i + 1 >= format.length())
        {
            result += format[i];
            continue;
        }
        if (format[i + 1] == '%')
        {
            // The pair is copied whole, so the "#" in "%%#d" is not taken for a flag.
            result += "%%";
            i++;
            continue;
        }
        if (format[i + 1] != '#')
        {
            // Only the "%" is copied; its code follows on the next round.
            result += format[i];
            continue;
        }
        if (i + 2 >= format.length())
        {
            // A flag without a code stays text.
            result += "%%#";
            break;
        }
        const wxUniChar code = format[i + 2];
        i += 2;
        if (IsNumericCode(code))
        {
            // "09" becomes "9", while "00" stops at "0" because the last digit is kept.
            wxString number = date.Format(wxString("%") + code);
            while (number.length() > 1 && number[0] == '0')
                number.erase(0, 1);
            result += number;
        }
        else if (code == 'c')
            result += LongDateFormat() + " %X";
        else if (code == 'x')
            result += LongDateFormat();
        else
        {
            result += '%';
            result += code;
        }
    }
    return result;
}

wxString CDateFormat::Format(const wxDateTime& date, const wxString& format)
{
    if (!date.IsValid())
        return wxString();
    return date.Format(CUtil::EncodeDateString(ResolveFlags(date, format)));
}
