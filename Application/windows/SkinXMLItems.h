#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

class CItem;
class CItemImage;
class CItemText;
class CItemTime;
class CSkinXML;
class CWindowContainer;

// Reads item tags of an XML skin window into items. Every reader takes the
// skin's XML reader first: attribute values resolve against its current
// variable section (the window being read). The reader never stops on a
// faulty item: it logs a warning and the caller leaves the item out or keeps
// it with its built-in values. Main thread only.
//
// The common attributes and the image, text and clock attributes live in
// SkinXMLItemAttributes.cpp; the reading frame and the simple tags in
// SkinXMLItems.cpp.
class CSkinXMLItems
{
public:
    CSkinXMLItems() = delete;

    // ---- common, image, text and clock attributes ----

    // id, the corner form (x1, y1, x2, y2, origin1, origin2) when x1 is not
    // empty, else the position-and-size form (x, y, w, h, origin); then
    // visible, zorder and extraarea.
    static void ParseCommonProperties(CSkinXML* reader, wxXmlNode* node, CItem* item);
    // The common attributes, then element, scaling, frame, margins, tooltip,
    // minsizefromimage, maxsizefromimage, align and alphathreshold. True
    // when the item has an element or is a button. The window is not used.
    static bool ParseImage(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemImage* item);
    // The common attributes, then element, color, linkcolor, align, text,
    // lines and the font effect. True when the item has an element;
    // otherwise a warning names the item.
    static bool ParseText(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemText* item);
    // The common attributes, then the clock's element, color, align,
    // format, time zone with dst, remainder, cx, cy, antialias, showmonth
    // and the font effect. True when the item has an element; otherwise a
    // warning names the item.
    static bool ParseTime(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemTime* item);
};
