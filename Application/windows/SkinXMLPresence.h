#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

class CItem;
class CItemList;
class CSkinXML;
class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;

// Reads the definitions of an XML skin that reach the user unasked: the
// tooltip window, the alarm window with its list, the images offered to the
// tray icon, and the "alarmlist" item tag. Main thread only, while the skin
// set loads.
class CSkinXMLPresence
{
public:
    CSkinXMLPresence() = delete;

    // The tooltip window (id "Tooltip") with its background, list, offset
    // and text margins; null, without a message, when the skin defines
    // none. Read with global variables only.
    static CWindowTooltip* CreateTooltip(CSkinXML* reader);
    // The alarm window (id "Alarm"); a definition without an "alarmlist"
    // child gets a list of its own, placed by the textmargins. Null, with
    // an error, when the skin defines none.
    static CWindowAlarm* CreateAlarm(CSkinXML* reader);
    // Binds the icon to the skin and picks the element it shows: the
    // user's choice when a definition offers it, else the first definition
    // meant for this platform ("mac"), else the first one; the built-in
    // tray picture without definitions.
    static void InitializeTrayIcon(CSkinXML* reader, CTrayIcon& trayIcon);

    // The "alarmlist" item tag: the common attributes, then its header, item
    // and separator children.
    static CItem* ReadAlarmList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);

    // The header, item and separator children of a list definition:
    // template rows of the given groups with their appearance records, and
    // the separator image with its padding. Other children are left alone.
    static void ReadListRows(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list,
                             int headerGroup, int itemGroup);
    // A template row of the list's group from a row element: its id and
    // its children as items of the row.
    static void ReadTemplateRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list,
                                int group);
    // The list fills its window less the four margins of the attribute
    // "textmargins" (cut or padded to four); returns them.
    static std::vector<int> PlaceByMargins(CSkinXML* reader, wxXmlNode* node, CItem* list);
};
