#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

class CItem;
class CItemGroupItem;
class CItemImage;
class CItemList;
class CItemListTodo;
class CSkinXML;
class CWindowContainer;

// Reads the list tags of an XML skin window ("list", "eventlist",
// "todolist", "calendarlist") and the scroll group tag into items. A list's row
// elements become template rows at their group index, with their
// appearance children in the list's own registry; separator, progress-bar,
// empty and category children are read as the tag allows; other children
// are skipped quietly. The row, separator and progress-bar readers are
// public so that the other list tags read their children the same way.
// Main thread only.
class CSkinXMLLists
{
public:
    CSkinXMLLists() = delete;

    // ---- tag readers (CSkinXMLItems::TagReader) ----

    static CItem* ReadList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadEventList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadTodoList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadCalendarList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
    static CItem* ReadScrollGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);

    // ---- the children of list tags ----

    // A new template row of the group: the element's "id", its children as
    // the row's items.
    static CItemGroupItem* ParseItemGroupItem(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                              int index);
    // Reads the row element as the list's template of the group (replacing
    // an earlier one) and adds its appearance children at the same index.
    // Returns the row, which the list owns.
    static CItemGroupItem* ReadListRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list,
                                       unsigned index);
    // The "empty" row: its "text" (the translated fallback when absent)
    // becomes the list's empty text, then it is read as a row.
    static CItemGroupItem* ReadEmptyRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                        CItemList* list, unsigned index, const wxString& fallback);
    // The separator's "padding" and image, handed to the list whatever the
    // image reader says (the list keeps only its first image).
    static void ReadSeparator(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list);
    // One task-row kind of a task list: the element as the template of the
    // base group and its "nosubtasks", "collapsed" and "expanded" children
    // as the templates of base + 1, + 2 and + 3, each with its appearances.
    static void CreateTaskItemGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                    CItemListTodo* list, unsigned long base);
    // The progress-bar image; null (nothing kept) when it has no element.
    static CItemImage* ReadProgressBar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node);
};
