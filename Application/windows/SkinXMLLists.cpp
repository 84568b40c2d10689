// The list tags and the scroll group tag of XML skins.

#include "SkinXMLLists.h"

#include "ItemGroupItem.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemListCalendar.h"
#include "ItemListEvent.h"
#include "ItemListGeneral.h"
#include "ItemListTodo.h"
#include "Log.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "WindowContainer.h"

#include <wx/translation.h>
#include <wx/variant.h>

#include <cwchar>
#include <vector>

namespace
{
// The whole number at the start of the text; the fallback when it does
// not start with one.
long LeadingNumber(const wxString& text, long fallback)
{
    // The copy is needed because Trim changes the string in place. It must also stay alive until
    // the parse is over, since start and end both point into its text.
    const wxString trimmed = wxString(text).Trim(false);
    const wchar_t* start = trimmed.wc_str();
    wchar_t* end = nullptr;
    // Parsing stops at the first character that is no digit, so "12px" gives 12 and "-3" gives -3.
    // A number too large for a long comes back as the nearest limit of the type, not as the
    // fallback.
    const long value = std::wcstol(start, &end, 10);
    // An end that has not moved means no digits were read, as for "" or "abc". Comparing the
    // pointers and not the value keeps a written "0" apart from a missing number.
    return end == start ? fallback : value;
}

// Evaluated first, as number attributes are.
long Number(CSkinXML* reader, wxXmlNode* node, const char* name, const wxString& preset, long fallback)
{
    // There are two defaults here. The preset is the text used when the attribute is absent, and
    // the fallback is the number used when the text does not start with one. With preset "0" and
    // fallback 1, a missing attribute gives 0 and "yes" gives 1.
    return LeadingNumber(reader->GetPropertyValue(node, name, preset, true), fallback);
}

// Fetches the attribute without evaluating it, so the text of element names, ids and scaling words
// arrives as it was written.
wxString Text(CSkinXML* reader, wxXmlNode* node, const char* name, const wxString& preset)
{
    return reader->GetPropertyValue(node, name, preset, false);
}

// Items take their switches as text through Set, so any non-zero number is brought down to "1"
// here before it is stored.
wxString Flag(bool on)
{
    return on ? "1" : "0";
}

// Letter case does not matter, so "Header" and "header" name the same tag.
bool Is(wxXmlNode* node, const char* name)
{
    return node->GetName().CmpNoCase(name) == 0;
}

// The row elements of a tag and their group indexes.
struct RowElement
{
    // A bare pointer that is not copied, so the name has to outlive the table; the tables here use
    // string literals.
    const char* m_Name;
    unsigned m_Index;
};

// Reads the element children named in the table as template rows; hands
// every other element child to the tag's own reader, which skips what it
// does not know.
template <class OtherChild>
void ReadChildren(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list,
                  const std::vector<RowElement>& rows, OtherChild other)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        // The blanks between tags and the comments of the skin are nodes too and would otherwise
        // be handed on as unknown children.
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        bool row = false;
        for (const RowElement& element : rows)
            if (Is(child, element.m_Name))
            {
                // Each matching child is read, not just the first. When a skin has two "item"
                // elements, the second goes to the same group index and replaces the template of
                // the first.
                CSkinXMLLists::ReadListRow(reader, window, child, list, element.m_Index);
                row = true;
                break;
            }
        if (!row)
            other(child);
    }
}

// A list of four numbers, or the warning when it has another length.
void ReadMargins(CSkinXML* reader, wxXmlNode* node, CItem* item, const char* name, const wchar_t* warning)
{
    // A missing attribute yields four zeros and passes the check below, so the warning is kept for
    // lists such as "1,2,3" that were written with the wrong length.
    const std::vector<int> values = reader->GetPropertyValueArray(node, name, "0,0,0,0");
    if (values.size() != 4)
    {
        CLog::WarningArgs(warning, item->GetID().wc_str());
        // Leaving before Set means the item keeps the margins it already had.
        return;
    }
    item->Set(name, wxString::Format("%i,%i,%i,%i", values[0], values[1], values[2], values[3]));
}
} // namespace

// ---- children of list tags ----

CItemGroupItem* CSkinXMLLists::ParseItemGroupItem(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                                  int index)
{
    // The row belongs to the caller until it is given away; ReadListRow passes it to the list at
    // once.
    CItemGroupItem* row = new CItemGroupItem(reader, window, static_cast<uint64_t>(index));
    row->SetID(Text(reader, node, "id", wxEmptyString));
    CSkinXMLItems::ParseItems(reader, window, row, node->GetChildren(), nullptr);
    return row;
}

CItemGroupItem* CSkinXMLLists::ReadListRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                           CItemList* list, unsigned index)
{
    // The row is filled with its items before the list gets it, so the list does not hold a
    // half-read template. The appearances are added separately because they live in the list and
    // are told apart by the group index.
    CItemGroupItem* row = ParseItemGroupItem(reader, window, node, static_cast<int>(index));
    list->SetGroupItem(index, row);
    CSkinXMLItems::ReadGroupAppearances(reader, node, list->GetGroupAppearances(), static_cast<int>(index));
    // The answer is fetched from the list and not taken from the local pointer, so callers work
    // with the row that the list really holds. ReadEventList checks it for null before using it.
    return list->GetGroupItem(index);
}

CItemGroupItem* CSkinXMLLists::ReadEmptyRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                            CItemList* list, unsigned index, const wxString& fallback)
{
    // The fallback is the English message, which is also the key for the translation. It is looked
    // up while the skin is read, so a later change of language does not alter a list that was
    // already built.
    list->SetEmptyText(Text(reader, node, "text", wxGetTranslation(fallback)));
    return ReadListRow(reader, window, node, list, index);
}

void CSkinXMLLists::ReadSeparator(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list)
{
    // Unlike in ReadMargins, the number of values is not checked; the list receives as many as the
    // attribute holds.
    const std::vector<int> values = reader->GetPropertyValueArray(node, "padding", "0,0,0,0");
    wxArrayInt padding;
    for (int value : values)
        padding.Add(value);
    CItemImage* image = new CItemImage(reader, window);
    // The result is ignored on purpose here, whereas ReadProgressBar drops its image when the same
    // reader fails.
    CSkinXMLItems::ParseImage(reader, window, node, image);
    list->SetSeparator(image, padding);
}

void CSkinXMLLists::CreateTaskItemGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                        CItemListTodo* list, unsigned long base)
{
    // The four templates of a task kind lie at consecutive indexes, so the group constants must
    // leave three free places after each base. A base of 4, for example, fills 4, 5, 6 and 7, and
    // a kind starting at 6 would overwrite two of them.
    const unsigned index = static_cast<unsigned>(base);
    ReadListRow(reader, window, node, list, index);
    // The row's own reading skips the variants.
    const std::vector<RowElement> variants = {{"nosubtasks", index + 1}, {"collapsed", index + 2},
                                              {"expanded", index + 3}};
    // Walks the same children a second time, now looking for the variants alone. The empty reader
    // is right because ReadListRow has already dealt with the remaining children as items and
    // appearances.
    ReadChildren(reader, window, node, list, variants, [](wxXmlNode*) {});
}

CItemImage* CSkinXMLLists::ReadProgressBar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemImage* image = new CItemImage(reader, window);
    if (CSkinXMLItems::ParseImage(reader, window, node, image))
        return image;
    // Nobody else holds the image yet, so it has to be deleted here. On success the caller takes
    // it over and must pass it on.
    delete image;
    return nullptr;
}

// ---- tags ----

CItem* CSkinXMLLists::ReadList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemListGeneral* list = new CItemListGeneral(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, list);
    // A missing attribute leaves the list on single lines, but text that is no number, such as
    // "yes", switches multiline on.
    list->SetMultiline(Number(reader, node, "multiline", "0", 1) != 0);
    const std::vector<RowElement> rows = {{"header", CItemListGeneral::GROUP_HEADER},
                                          {"item", CItemListGeneral::GROUP_ITEM}};
    // The lambda may capture by reference because ReadChildren calls it during the walk and does
    // not keep it.
    ReadChildren(reader, window, node, list, rows, [&](wxXmlNode* child) {
        if (Is(child, "empty"))
            ReadEmptyRow(reader, window, child, list, CItemListGeneral::GROUP_EMPTY, "No items");
        else if (Is(child, "separator"))
            ReadSeparator(reader, window, child, list);
        else if (Is(child, "progressbar"))
        {
            // A null image leaves the list's progress image as it was.
            if (CItemImage* image = ReadProgressBar(reader, window, child))
                list->SetProgressImage(image);
        }
    });
    return list;
}

CItem* CSkinXMLLists::ReadEventList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemListEvent* list = new CItemListEvent(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, list);
    // This compares the text itself, so "1" switches it on while "2" or "01" does not, unlike the
    // switches read through Number.
    list->SetTodayOnly(Text(reader, node, "todayonly", "0") == "1");
    const std::vector<RowElement> rows = {
        {"header", CItemListEvent::GROUP_HEADER},         {"pastheader", CItemListEvent::GROUP_PAST_HEADER},
        {"todayheader", CItemListEvent::GROUP_TODAY_HEADER}, {"item", CItemListEvent::GROUP_ITEM},
        {"pastitem", CItemListEvent::GROUP_PAST_ITEM},     {"todayitem", CItemListEvent::GROUP_TODAY_ITEM}};
    ReadChildren(reader, window, node, list, rows, [&](wxXmlNode* child) {
        if (Is(child, "empty"))
        {
            // The empty row stands for no day.
            if (CItemGroupItem* row = ReadEmptyRow(reader, window, child, list, CItemListEvent::GROUP_EMPTY,
                                                   "No events"))
                row->SetData(wxVariant(wxDateTime()));
        }
        else if (Is(child, "separator"))
            ReadSeparator(reader, window, child, list);
        else if (Is(child, "category"))
            CSkinXMLItems::ReadItemCategory(reader, window, child);
    });
    return list;
}

CItem* CSkinXMLLists::ReadTodoList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemListTodo* list = new CItemListTodo(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, list);
    // A plain number: "5+5" gives 5.
    list->Set("subtaskindent", wxString::Format("%li", LeadingNumber(Text(reader, node, "subtaskindent", "10"), 10)));
    // There is no call for the other case, so a list starts with its own default and is narrowed
    // on request.
    if (Text(reader, node, "todayonly", "0") == "1")
        list->ShowTodayOnly();
    // These kinds are kept out of the plain row table because each also has variants and must go
    // through CreateTaskItemGroup. In the plain table only the base template would be read.
    const std::vector<RowElement> taskRows = {
        {"item", CItemListTodo::GROUP_ITEM},
        {"duetodayitem", CItemListTodo::GROUP_DUE_TODAY},
        {"overdueitem", CItemListTodo::GROUP_OVERDUE},
        {"completeditem", CItemListTodo::GROUP_COMPLETED},
        {"cancelleditem", CItemListTodo::GROUP_CANCELLED},
        {"lowpriorityitem", CItemListTodo::GROUP_LOW_PRIORITY},
        {"mediumpriorityitem", CItemListTodo::GROUP_MEDIUM_PRIORITY},
        {"highpriorityitem", CItemListTodo::GROUP_HIGH_PRIORITY}};
    const std::vector<RowElement> rows = {{"header", CItemListTodo::GROUP_HEADER}};
    ReadChildren(reader, window, node, list, rows, [&](wxXmlNode* child) {
        for (const RowElement& element : taskRows)
            if (Is(child, element.m_Name))
            {
                CreateTaskItemGroup(reader, window, child, list, element.m_Index);
                // Ends the handling of this child, not the walk; ReadChildren goes on with the
                // next one.
                return;
            }
        if (Is(child, "empty"))
            ReadEmptyRow(reader, window, child, list, CItemListTodo::GROUP_EMPTY, "No tasks");
        else if (Is(child, "separator"))
            ReadSeparator(reader, window, child, list);
        else if (Is(child, "progressbar"))
        {
            if (CItemImage* image = ReadProgressBar(reader, window, child))
                list->SetProgressImage(image);
        }
        else if (Is(child, "category"))
            CSkinXMLItems::ReadItemCategory(reader, window, child);
    });
    return list;
}

CItem* CSkinXMLLists::ReadCalendarList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemListCalendar* list = new CItemListCalendar(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, list);
    const std::vector<RowElement> rows = {{"active", CItemListCalendar::GROUP_ACTIVE},
                                          {"inactive", CItemListCalendar::GROUP_INACTIVE}};
    // Children other than the two row kinds have no meaning here, so a separator or an empty row
    // in a calendar list is passed over.
    ReadChildren(reader, window, node, list, rows, [](wxXmlNode*) {});
    return list;
}

CItem* CSkinXMLLists::ReadScrollGroup(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemGroupScroll* group = new CItemGroupScroll(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, group);
    // The children of a scroll group are ordinary items of the group, not template rows, so they
    // go straight to the item reader.
    CSkinXMLItems::ParseItems(reader, window, group, node->GetChildren(), nullptr);

    // The misspelt name came first; its text is the default of the other.
    const wxString aways = Text(reader, node, "showscrollbaraways", "0");
    // With showscrollbaraways="1" and no showscrollbaralways, both properties become "1". If
    // showscrollbaralways="0" is written as well, its own value wins and the second property is
    // "0".
    group->Set("showscrollbaraways", Flag(Number(reader, node, "showscrollbaraways", "0", 0) != 0));
    group->Set("showscrollbaralways", Flag(Number(reader, node, "showscrollbaralways", aways, 0) != 0));
    group->Set("shrinktofit", Flag(Number(reader, node, "shrinktofit", "0", 0) != 0));
    group->Set("barelement", Text(reader, node, "barelement", wxEmptyString));
    group->Set("barscaling", Text(reader, node, "barscaling", "STRETCH"));
    ReadMargins(reader, node, group, "barmargins", L"Unable to parse the margins for the bar \"%s\".");
    group->Set("thumbelement", Text(reader, node, "thumbelement", wxEmptyString));
    group->Set("thumbscaling", Text(reader, node, "thumbscaling", "STRETCH"));
    ReadMargins(reader, node, group, "thumbmargins", L"Unable to parse the margins for the thumb \"%s\".");
    group->Set("scrollbarwidth", wxString::Format("%li", Number(reader, node, "scrollbarwidth", "0", 0)));
    return group;
}
