#pragma once

#include <wx/xml/xml.h>

class CItem;
class CSkinXML;
class CWindowContainer;

// Reads the "calendar" tag of a skin window into a month calendar: its
// attributes, and its children, each of which gives one group of the
// calendar its template items and appearance records.
class CSkinXMLCalendar
{
public:
    CSkinXMLCalendar() = delete;

    // A new calendar for the window; a calendar is placed whatever its
    // attributes hold.
    static CItem* ReadCalendar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};
