#pragma once

#include "Item.h"

#include <wx/string.h>
#include <wx/xml/xml.h>

class CItem;
class CItemGroup;
class CItemImage;
class CItemText;
class CItemTime;
class CAppearanceContainer;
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

    // ---- the reading frame (SkinXMLItems.cpp) ----

    // Reads node and its following siblings as item tags, in document order:
    // each known tag makes its item, which goes to the group when one is
    // given, else to the window. The first "item" or "header" node of a
    // window's own run places the reserved item (a list made by the caller)
    // there. Unknown names are warned about; nothing stops the reading.
    // Always true.
    static bool ParseItems(CSkinXML* reader, CWindowContainer* window, CItemGroup* group, wxXmlNode* node,
                           CItem* reserved);
    // The "image", "time" and "text" children of node and of its following
    // siblings named name (any case), as a template item set that the
    // caller owns; other children are skipped.
    static CItemArray ReadChildItems(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                     const wxString& name);
    // The "appearance" children of node, added to the registry at the group
    // index (records accumulate).
    static void ReadGroupAppearances(CSkinXML* reader, wxXmlNode* node, CAppearanceContainer& registry, int index);
    // A "category" child of an item: its appearance records, with the
    // window's id as each record's default window, join the skin's category
    // appearances under the category's id.
    static void ReadItemCategory(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);

    // Reads one item tag into a new item: the item to place, or null when
    // the tag's reader discarded it. Each tag family provides its readers
    // through the table in SkinXMLItems.cpp.
    typedef CItem* (*TagReader)(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);

    // ---- simple tags ----

    static CItem* ReadImage(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadTime(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadText(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadButton(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadCopyGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadEdit(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};
