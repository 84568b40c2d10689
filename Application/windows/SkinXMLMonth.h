#pragma once

#include <wx/xml/xml.h>

class CItem;
class CSkinXML;
class CWindowContainer;

// Reads the "month" and "year" tags of a skin window into month and year
// items.
class CSkinXMLMonth
{
public:
    CSkinXMLMonth() = delete;

    // Null, with a warning, for a tag without an element.
    static CItem* ReadMonth(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadYear(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};
