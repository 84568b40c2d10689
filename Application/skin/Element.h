#pragma once

#include <wx/string.h>

// A named skin element. The skin owns its elements and deletes them through
// this base. Attributes are read and written by key, keys compared without
// regard to case; each class handles its own keys and passes the rest on.
class CElement
{
public:
    explicit CElement(const wxString& id);
    virtual ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    virtual void Set(const wxString& key, const wxString& value);
    virtual wxString Get(const wxString& key);

    const wxString& GetID() const { return m_ID; }

protected:
    // Whole numbers of attribute texts: the number at the start of the text
    // (base 10, sign allowed), 0 when the text does not start with one.
    static int ToWhole(const wxString& text);

    const wxString m_ID;
};
