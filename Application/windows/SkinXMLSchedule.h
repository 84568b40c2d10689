#pragma once

#include <wx/xml/xml.h>

class CItem;
class CSkinXML;
class CWindowContainer;

// Reads the "schedule" tag (the day or week time grid) and the "daybar" tag
// of a skin window: their attributes, and the area children that give the
// grid's or the bar's parts their template items, sizes and appearances.
class CSkinXMLSchedule
{
public:
    CSkinXMLSchedule() = delete;

    // A new schedule for the window; it is placed whatever it holds.
    static CItem* ReadSchedule(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    // A new day bar for the window.
    static CItem* ReadDayBar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};
