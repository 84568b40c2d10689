/*
 * Ends the chain of attribute keys: one that no derived class handled is logged here, and reading
 * it gives an empty string.
 */
#include "Element.h"

#include "Log.h"

#include <cstdlib>

CElement::CElement(const wxString& id) : m_ID(id) {}

CElement::~CElement() = default;

void CElement::Set(const wxString& key, const wxString& value)
{
    CLog::WarningArgs(L"CElement::Set(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
}

wxString CElement::Get(const wxString& key)
{
    CLog::WarningArgs(L"CElement::Get(): Unknown field: %s", static_cast<const wchar_t*>(key.wc_str()));
    return wxEmptyString;
}

int CElement::ToWhole(const wxString& text)
{
    // "12px" gives 12 and "-5.9" gives -5.
    return static_cast<int>(std::strtol(text.utf8_str(), nullptr, 10));
}
