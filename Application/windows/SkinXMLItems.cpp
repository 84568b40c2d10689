// The reading frame of item tags and the simple tags. Tag families that
// live in their own files (calendar, lists, schedule and day bar, scroll
// group, month and year) hand their readers to the table below.

#include "SkinXMLItems.h"

#include "Action.h"
#include "Item.h"
#include "ItemButton.h"
#include "ItemEdit.h"
#include "ItemGroup.h"
#include "ItemGroupCopy.h"
#include "ItemImage.h"
#include "ItemText.h"
#include "ItemTime.h"
#include "Log.h"
#include "SkinXML.h"
#include "SkinXMLCalendar.h"
#include "SkinXMLLists.h"
#include "SkinXMLMonth.h"
#include "SkinXMLPresence.h"
#include "SkinXMLSchedule.h"
#include "WindowContainer.h"

#include <memory>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Pairs a tag name with the function that builds its item. Any static method with the TagReader
// signature fits, so a new tag needs only a row in the table below and no change to ParseItems.
struct TagEntry
{
    const char* tag;
    CSkinXMLItems::TagReader reader;
};

// The tags in the order they are compared (the first match is taken).
const TagEntry c_Tags[] = {
    {"image", &CSkinXMLItems::ReadImage},
    {"month", &CSkinXMLMonth::ReadMonth},
    {"year", &CSkinXMLMonth::ReadYear},
    {"calendar", &CSkinXMLCalendar::ReadCalendar},
    {"schedule", &CSkinXMLSchedule::ReadSchedule},
    {"daybar", &CSkinXMLSchedule::ReadDayBar},
    {"list", &CSkinXMLLists::ReadList},
    {"eventlist", &CSkinXMLLists::ReadEventList},
    {"todolist", &CSkinXMLLists::ReadTodoList},
    {"calendarlist", &CSkinXMLLists::ReadCalendarList},
    {"alarmlist", &CSkinXMLPresence::ReadAlarmList},
    {"button", &CSkinXMLItems::ReadButton},
    {"group", &CSkinXMLItems::ReadGroup},
    {"scrollgroup", &CSkinXMLLists::ReadScrollGroup},
    {"copygroup", &CSkinXMLItems::ReadCopyGroup},
    {"time", &CSkinXMLItems::ReadTime},
    {"text", &CSkinXMLItems::ReadText},
    {"edit", &CSkinXMLItems::ReadEdit},
};

// Names read elsewhere (appearance records, task-row variants, the tooltip
// window's separator, background and categories) and comments: skipped
// quietly.
const char* const c_Skipped[] = {"appearance", "separator", "comment",    "nosubtasks",
                                 "collapsed",  "expanded",  "background", "category"};

// An action attribute; null for an empty one.
Action* ReadAction(CSkinXML* reader, wxXmlNode* node, const char* name)
{
    // ReadEdit passes the result straight to its setters, which therefore receive null when the
    // attribute is absent or resolves to empty text.
    const wxString text = reader->GetPropertyValue(node, name, wxEmptyString, false);
    return text.empty() ? nullptr : CUtil::ParseAction(text);
}

// Makes the item and keeps it when the parser accepts its tag.
template <typename TItem>
CItem* ReadAccepted(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                    bool (*parse)(CSkinXML*, CWindowContainer*, wxXmlNode*, TItem*))
{
    // The smart pointer owns the item while the parser runs, so a refused item is deleted here and
    // the caller sees null. On acceptance release() hands it over, and from then on the caller
    // must place or delete it.
    std::unique_ptr<TItem> item(new TItem(reader, window));
    return parse(reader, window, node, item.get()) ? item.release() : nullptr;
}
} // namespace

// The method recurses through the table: a group's reader calls it again with the group's children
// and the new group as target, so nesting in the skin becomes nesting of items.
bool CSkinXMLItems::ParseItems(CSkinXML* reader, CWindowContainer* window, CItemGroup* group, wxXmlNode* node,
                               CItem* reserved)
{
    for (; node; node = node->GetNext())
    {
        // Text, comment and other non-element nodes of the document.
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = node->GetName();

        // Stays null when no row matches, which sends the node on to the placeholder and
        // quiet-name checks below.
        const TagEntry* entry = nullptr;
        for (const TagEntry& candidate : c_Tags)
            if (name.CmpNoCase(candidate.tag) == 0)
            {
                entry = &candidate;
                break;
            }
        if (entry)
        {
            CItem* item = entry->reader(reader, window, node);
            // Null means the tag gave no usable item. For image, time and text it has already been
            // freed by ReadAccepted, so skipping the node is enough.
            if (!item)
                continue;
            // The group is tested first because a window is also passed along while a group is
            // being filled; the other order would put nested items into the window directly. With
            // neither target nobody would own the item, so it is deleted.
            if (group)
                group->AddItem(item);
            else if (window)
                window->AddItem(item);
            else
                delete item;
            continue;
        }

        // These names are consumed even when nothing is placed, such as inside a group or after
        // the first placeholder, so they do not reach the unknown-name warning.
        if (name.CmpNoCase("item") == 0 || name.CmpNoCase("header") == 0)
        {
            // Only a window's own run places the reserved list, at its first
            // placeholder.
            if (reserved && window && !group)
            {
                // Clearing the pointer after the hand-over keeps a second placeholder from adding
                // the same item to the window twice.
                window->AddItem(reserved);
                reserved = nullptr;
            }
            continue;
        }

        bool skipped = false;
        for (const char* quiet : c_Skipped)
            skipped = skipped || name.CmpNoCase(quiet) == 0;
        if (!skipped)
            CLog::WarningArgs(L"Unknown item \"%s\".", W(name));
    }
    return true;
}

// The walk starts at node itself and goes on through its later siblings. With two "days" tags,
// starting at the first gathers the items of both, starting at the second only its own.
CItemArray CSkinXMLItems::ReadChildItems(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                         const wxString& name)
{
    CItemArray items;
    for (; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName().CmpNoCase(name) != 0)
            continue;
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const wxString tag = child->GetName();
            // Only three tags are tried here, not the whole table, so a button or group in a
            // template set is passed over without a warning. The item then stays null, as it does
            // for a refused tag, and the check below keeps nulls out of the set.
            CItem* item = nullptr;
            if (tag.CmpNoCase("image") == 0)
                item = ReadImage(reader, window, child);
            else if (tag.CmpNoCase("time") == 0)
                item = ReadTime(reader, window, child);
            else if (tag.CmpNoCase("text") == 0)
                item = ReadText(reader, window, child);
            if (item)
                items.push_back(item);
        }
    }
    return items;
}

// The index is a plain int, so each kind of item can pass its own group constants; the calendar
// passes its eCalendarItems value.
void CSkinXMLItems::ReadGroupAppearances(CSkinXML* reader, wxXmlNode* node, CAppearanceContainer& registry,
                                         int index)
{
    const CAppearanceItemArray records = reader->ParseAppearance(node, wxEmptyString, wxEmptyString, false);
    registry.AddAppearanceItems(index, records);
}

void CSkinXMLItems::ReadItemCategory(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    const wxString id = reader->GetPropertyValue(node, "id", wxEmptyString, false);
    // Without a window the records get an empty window id.
    const wxString windowId = window ? window->GetWindowID() : wxString();
    const CAppearanceItemArray records = reader->ParseAppearance(node, wxEmptyString, windowId, false);
    // These records go into a collection that belongs to the reader, so they are not tied to the
    // item whose tag contained the category.
    reader->GetCategoryAppearances().AddAppearanceItems(id, records);
}

// ---- simple tags ----

CItem* CSkinXMLItems::ReadImage(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    // A plain image is not a button, so ParseImage accepts it only with an element; an image
    // without one is dropped here and yields null.
    return ReadAccepted<CItemImage>(reader, window, node, &ParseImage);
}

CItem* CSkinXMLItems::ReadTime(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    return ReadAccepted<CItemTime>(reader, window, node, &ParseTime);
}

CItem* CSkinXMLItems::ReadText(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    return ReadAccepted<CItemText>(reader, window, node, &ParseText);
}

CItem* CSkinXMLItems::ReadButton(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    // No owning pointer is needed, because no path below discards the button: it is returned
    // whatever its attributes hold.
    CItemButton* item = new CItemButton(reader, window);
    // A button is accepted without an element.
    ParseImage(reader, window, node, item);

    // In this order, so that "leftaction" wins over "action" and so on; the
    // XML names are spelled "dblckl".
    typedef void (CItemButton::*Setter)(Action*);
    // Each row ties an attribute to a member function pointer, and several attributes share one
    // setter. With both action="A" and leftaction="B", SetLeftAction is called with A and then
    // with B. Reordering the rows would change which one is in force.
    const struct
    {
        const char* attribute;
        Setter setter;
    } actions[] = {
        {"action", &CItemButton::SetLeftAction},
        {"dblcklaction", &CItemButton::SetLeftDblClkAction},
        {"holdaction", &CItemButton::SetLeftHoldAction},
        {"leftaction", &CItemButton::SetLeftAction},
        {"leftdblcklaction", &CItemButton::SetLeftDblClkAction},
        {"leftholdaction", &CItemButton::SetLeftHoldAction},
        {"rightaction", &CItemButton::SetRightAction},
        {"rightdblcklaction", &CItemButton::SetRightDblClkAction},
        {"rightholdaction", &CItemButton::SetRightHoldAction},
        {"middleaction", &CItemButton::SetMiddleAction},
        {"middledblcklaction", &CItemButton::SetMiddleDblClkAction},
        {"middleholdaction", &CItemButton::SetMiddleHoldAction},
    };
    for (const auto& action : actions)
    {
        // Empty values are skipped instead of being set as null, so an empty leftaction does not
        // undo what action has set.
        const wxString text = reader->GetPropertyValue(node, action.attribute, wxEmptyString, false);
        if (!text.empty())
            (item->*action.setter)(CUtil::ParseAction(text));
    }
    return item;
}

CItem* CSkinXMLItems::ReadGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemGroup* item = new CItemGroup(reader, window);
    ParseCommonProperties(reader, node, item);
    // The new group is the target for its children while the window is still passed on for their
    // construction. The reserved item is null, since a placeholder inside a group places nothing.
    ParseItems(reader, window, item, node->GetChildren(), nullptr);
    return item;
}

CItem* CSkinXMLItems::ReadCopyGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemGroupCopy* item = new CItemGroupCopy(reader, window);
    ParseCommonProperties(reader, node, item);
    // Children are read once, in the same way as for a plain group; the two counts are separate
    // properties set afterwards.
    ParseItems(reader, window, item, node->GetChildren(), nullptr);
    // The group keeps the counts as the skin wrote them and evaluates them
    // again at every creation (they may name XCOUNT or a variable).
    item->Set("xcount", node->GetAttribute("xcount", "1"));
    item->Set("ycount", node->GetAttribute("ycount", "1"));
    return item;
}

CItem* CSkinXMLItems::ReadEdit(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemEdit* item = new CItemEdit(reader, window);
    ParseCommonProperties(reader, node, item);
    // The text is resolved but not evaluated, so "1+2" appears as those three characters and not
    // as 3.
    item->SetText(reader->GetPropertyValue(node, "text", wxEmptyString, false));
    item->SetInfoText(reader->GetPropertyValue(node, "infotext", wxEmptyString, false));
    item->SetAction(ReadAction(reader, node, "action"));
    // Scripts call this action "updateaction".
    item->SetUpdateAction(ReadAction(reader, node, "changeaction"));
    // Colors are passed on as text without any check here; an absent attribute gives black for
    // both texts on a white background.
    item->SetTextColor(reader->GetPropertyValue(node, "textcolor", "0,0,0", false));
    item->SetInfoColor(reader->GetPropertyValue(node, "infocolor", "0,0,0", false));
    item->SetBgColor(reader->GetPropertyValue(node, "bgcolor", "255,255,255", false));
    // Unlike a text or a clock, an edit field is kept when its element is empty.
    item->SetElement(reader->GetPropertyValue(node, "element", wxEmptyString, false));
    return item;
}
