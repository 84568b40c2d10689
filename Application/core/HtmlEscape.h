#pragma once

#include <wx/string.h>

// The text with the characters HTML reads as markup written as entities, so
// that a text from a calendar or a skin shows as it is written and cannot add
// tags, pictures or links to a page.
inline wxString EscapeHtml(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
