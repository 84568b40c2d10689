// The manager list's filter language: keyed terms (category:work,
// status:!completed, location:"") and plain words, evaluated over every row.
#include "ComponentListBox.h"

#include "RowFilter.h"

#include <wx/regex.h>

#include <map>
#include <memory>

namespace
{
// The key patterns, each compiled once for the process (on the main
// thread): the filter runs on every keystroke. Text the user types is
// never compiled; it is only searched for as it stands.
int g_Compilations = 0;
wxRegEx& Compiled(const wxString& pattern)
{
    static std::map<wxString, std::unique_ptr<wxRegEx>> compiled;
    std::unique_ptr<wxRegEx>& entry = compiled[pattern];
    if (!entry)
    {
        entry.reset(new wxRegEx(pattern, wxRE_ADVANCED | wxRE_ICASE));
        g_Compilations++;
    }
    return *entry;
}

const wxString c_EmptyMark = "\"\"";

// The text tests on fields that are lower case already.
bool Matches(const wxString& folded, const wxString& value)
{
    if (value == c_EmptyMark)
        return folded.empty();
    return value.empty() || folded.find(value) != wxString::npos;
}

} // namespace

wxString CComponentListBox::CheckForFilter(const wxString& pattern, wxString& text, int bit, int& mask, int& inverse)
{
    wxRegEx& expression = Compiled(pattern);
    if (!expression.IsValid() || !expression.Matches(text))
        return text;
    wxString value = expression.GetMatch(text, 1);
    expression.ReplaceAll(&text, wxString());
    if (value.StartsWith("!"))
    {
        inverse |= bit;
        value.Remove(0, 1);
    }
    mask |= bit;
    return value;
}

bool CComponentListBox::CheckFilter(const wxString& field, const wxString& value)
{
    return Matches(field.Lower(), value);
}

bool CComponentListBox::CheckFilter(const wxArrayString& fields, const wxString& value)
{
    if (value == c_EmptyMark)
        return fields.IsEmpty();
    for (const wxString& field : fields)
        if (CheckFilter(field, value))
            return true;
    return false;
}

int CComponentListBox::CountPatternCompilations()
{
    return g_Compilations;
}

void CComponentListBox::SetFilter(wxString text)
{
    filterText = text.Lower();
    FilterRows(allRows, filterText, shownRows);
    SetItemCount(shownRows.size());
    RefreshAll();
}

void CComponentListBox::FilterRows(const CListBoxComponentArray& all, const wxString& text,
                                   CListBoxComponentArray& shown)
{
    shown.clear();
    shown.reserve(all.size());
    CRowFilter filter(text);
    size_t next = 0;
    CStepBudget whole;
    filter.Step(all, next, shown, whole);
}
