#pragma once

#include "SkinXML.h"
#include "Util.h"

#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <vector>

// The value forms of an item tag's attributes, read through the skin reader
// (which evaluates variables and arithmetic where a form asks for it).
class CSkinXMLAttributes
{
public:
    CSkinXMLAttributes(CSkinXML* reader, wxXmlNode* node) : m_Reader(reader), m_Node(node) {}

    wxString Text(const char* name, const wxString& preset) const
    {
        return m_Reader->GetPropertyValue(m_Node, name, preset, false);
    }
    // Evaluated, then the whole number at its start; the fallback when it
    // does not start with one.
    long Number(const char* name, const wxString& preset, long fallback) const
    {
        const wxString text = wxString(m_Reader->GetPropertyValue(m_Node, name, preset, true)).Trim(false);
        const bool number = !text.empty() && ((text[0] >= '0' && text[0] <= '9') ||
                                              ((text[0] == '-' || text[0] == '+') && text.length() > 1 &&
                                               text[1] >= '0' && text[1] <= '9'));
        return number ? CUtil::ParseInts(text, ',')[0] : fallback;
    }
    // Comma-separated integers, converted one by one without arithmetic.
    wxArrayInt NumberList(const char* name) const { return CUtil::ParseInts(Text(name, wxString()), ','); }
    // A list of evaluated numbers brought to exactly four.
    wxArrayInt CutList(const char* name, const wxString& preset) const
    {
        const std::vector<int> values = m_Reader->GetPropertyValueArray(m_Node, name, preset);
        wxArrayInt four;
        for (size_t i = 0; i < 4; i++)
            four.Add(i < values.size() ? values[i] : 0);
        return four;
    }
    // A list of evaluated numbers as it stands.
    wxArrayInt List(const char* name, const wxString& preset) const
    {
        const std::vector<int> values = m_Reader->GetPropertyValueArray(m_Node, name, preset);
        wxArrayInt list;
        for (int value : values)
            list.Add(value);
        return list;
    }

private:
    CSkinXML* m_Reader;
    wxXmlNode* m_Node;
};
