/*
 * Builds the tooltip and alarm windows from their skin definitions, reads the alarm list tag and
 * picks the element that the tray icon shows. Each window is created first and then filled: a list
 * is placed by margins, its template rows are read, and the definition's children are parsed as
 * items with that list handed along. An alarm definition with an alarm list tag skips this and
 * leaves the list to the item reader. While a window is being read, the reader's variable section
 * decides which variables its attributes see.
 */
#include "SkinXMLPresence.h"

#include "Config.h"
#include "CoreServices.h"
#include "ItemGroupItem.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"
#include "ItemListTooltip.h"
#include "Log.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "SkinXMLLists.h"
#include "SkinXMLWindows.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowTooltip.h"

#include <array>

namespace
{
// The pointer is good only as long as the string is, so pass a string that outlives the use.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The pointer to member lets the tooltip and the alarm share this lookup. Without a configuration
// the width is 400.
int GlobalWidth(CConfigValue<int> CConfig::*value)
{
    CConfig* config = GetCoreConfig();
    return config ? (config->*value).m_Value : 400;
}

// The built-in tray elements of the skin. Both tray icons (menu bar and
// Dock) are initialised from the same skin; the elements are added by the
// first, so the second does not log at every start that they exist.
wxString DefaultTray(CSkinXML* reader)
{
    static const wxString c_Small = "default.trayicon";
    static const wxString c_Large = "default.trayicon.large";
    // Both names must exist; if one is missing, the pair is requested from the reader again.
    if (reader->CheckElement(c_Small) && reader->CheckElement(c_Large))
        return c_Large;
    return reader->CreateDefaultTray();
}

bool Named(wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName().CmpNoCase(name) == 0;
}

// Keeps the reader's variable section for the reading and empties it after.
class SectionScope
{
public:
    SectionScope(CSkinXML* reader, const wxString& section) : m_Reader(reader)
    {
        m_Reader->SetVariableSection(section);
    }
    // The section is emptied, not set back to what it was before. Scopes must therefore not be
    // nested: the end of an inner one would also wipe the section of the outer one.
    ~SectionScope() { m_Reader->SetVariableSection(wxEmptyString); }
    // A copy would empty the section a second time, at a moment of its own.
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    CSkinXML* m_Reader;
};
} // namespace

// ---- shared by the tooltip list, the built-in alarm list and the tag ----

std::vector<int> CSkinXMLPresence::PlaceByMargins(CSkinXML* reader, wxXmlNode* node, CItem* list)
{
    std::vector<int> margins = reader->GetPropertyValueArray(node, "textmargins", "0,0,0,0");
    // Callers index the result from 0 to 3 without checking, which this makes possible: "5,5"
    // becomes 5, 5, 0, 0.
    margins.resize(4, 0);
    // The first corner counts from the top left of the window and the second from the bottom
    // right, so the last two margins are negated to point inwards. Margins of 10,5,20,8 give the
    // corners 10,5 and -20,-8. The offsets 1 to 3 rely on the four coordinate constants following
    // one another.
    list->SetCoordinate(CItem::COORD_X1, wxString::Format("%i", margins[0]), wxEmptyString);
    list->SetCoordinate(CItem::COORD_X1 + 1, wxString::Format("%i", margins[1]), wxEmptyString);
    list->SetCoordinate(CItem::COORD_X1 + 2, wxString::Format("%i", -margins[2]), wxEmptyString);
    list->SetCoordinate(CItem::COORD_X1 + 3, wxString::Format("%i", -margins[3]), wxEmptyString);
    list->SetOrigin1(ALIGN_TOP_LEFT);
    list->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    return margins;
}

void CSkinXMLPresence::ReadTemplateRow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node,
                                       CItemList* list, int group)
{
    CItemGroupItem* row = new CItemGroupItem(reader, window, static_cast<uint64_t>(group));
    row->SetID(reader->GetPropertyValue(node, "id", wxEmptyString, false));
    CSkinXMLItems::ParseItems(reader, window, row, node->GetChildren(), nullptr);
    // The list gets the row once its items are complete; the appearances follow under the same
    // group number.
    list->SetGroupItem(static_cast<unsigned>(group), row);
    CSkinXMLItems::ReadGroupAppearances(reader, node, list->GetGroupAppearances(), group);
}

void CSkinXMLPresence::ReadListRows(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node, CItemList* list,
                                    int headerGroup, int itemGroup)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (Named(child, "header"))
            ReadTemplateRow(reader, window, child, list, headerGroup);
        else if (Named(child, "item"))
            ReadTemplateRow(reader, window, child, list, itemGroup);
        else if (Named(child, "separator"))
            CSkinXMLLists::ReadSeparator(reader, window, child, list);
    }
}

// ---- the tooltip window ----

CWindowTooltip* CSkinXMLPresence::CreateTooltip(CSkinXML* reader)
{
    // The definition is checked before anything is created, so a skin without a tooltip leaves
    // nothing to clean up.
    wxXmlNode* definition = reader->GetTooltipNode();
    if (!definition)
        return nullptr;
    // Global variables only.
    SectionScope section(reader, wxEmptyString);

    CWindowTooltip* window = new CWindowTooltip(reader);
    window->Create();
    window->SetSkinSize(wxSize(-1, -1));
    window->SetAlphaThreshold(
        static_cast<int>(CItem::ToNumber(reader->GetPropertyValue(definition, "threshold", "64", true), 64)));

    CItemListTooltip* list = new CItemListTooltip(reader, window);
    const std::vector<int> offset = reader->GetPropertyValueArray(definition, "offset", "0,0");
    if (offset.size() == 2)
        window->SetOffset(wxPoint(offset[0], offset[1]));
    else
        CLog::Warning("Unable to parse the offset for the tooltip.");
    // These margins are used twice: the call places the list inside the window, and the window
    // itself is told the same four numbers next.
    const std::vector<int> margins = PlaceByMargins(reader, definition, list);
    window->SetTextMargins({{margins[0], margins[1], margins[2], margins[3]}});
    list->SetFitWidth(GlobalWidth(&CConfig::m_MaxTooltipWidth));
    window->SetTooltipList(list);

    for (wxXmlNode* child = definition->GetChildren(); child; child = child->GetNext())
    {
        if (Named(child, "background"))
        {
            // The window receives the image even if the reader reports a failure, since its result
            // is not looked at.
            CItemImage* image = new CItemImage(reader, window);
            CSkinXMLItems::ParseImage(reader, window, child, image);
            window->SetTooltipBackground(image);
        }
        else if (Named(child, "category"))
            CSkinXMLItems::ReadItemCategory(reader, window, child);
    }
    ReadListRows(reader, window, definition, list, CItemListTooltip::GROUP_HEADER, CItemListTooltip::GROUP_ITEM);
    // The list goes where the first header or item child stands; without
    // one it stays the window's own (see SetTooltipList).
    CSkinXMLItems::ParseItems(reader, window, nullptr, definition->GetChildren(), list);
    return window;
}

// ---- the alarm window ----

CWindowAlarm* CSkinXMLPresence::CreateAlarm(CSkinXML* reader)
{
    wxXmlNode* definition = reader->GetAlarmNode();
    if (!definition)
    {
        CLog::Error("Unable to create the alarm window. The skin doesn't contain such.");
        return nullptr;
    }
    CWindowAlarm* window = new CWindowAlarm(reader);
    window->Create();
    {
        // The window's own attributes see global variables only.
        SectionScope global(reader, wxEmptyString);
        // This has to run before the next scope is opened, because that scope asks the window for
        // its id. The inner block ends the global scope first, so its destructor cannot empty the
        // window's own section.
        CSkinXMLWindows::ParseCommonWindow(reader, window, definition);
    }
    SectionScope section(reader, window->GetWindowID());

    bool hasList = false;
    // Only direct children count, and the walk stops at the first match.
    for (wxXmlNode* child = definition->GetChildren(); child && !hasList; child = child->GetNext())
        hasList = Named(child, "alarmlist");
    if (hasList)
    {
        // The alarm list is an item tag like the others here, so the item reader builds it and no
        // list is passed along.
        CSkinXMLItems::ParseItems(reader, window, nullptr, definition->GetChildren(), nullptr);
        return window;
    }

    CItemListAlarm* list = new CItemListAlarm(reader, window);
    PlaceByMargins(reader, definition, list);
    list->SetFitWidth(GlobalWidth(&CConfig::m_MaxAlarmWidth));
    // The alarm list's own group numbers: items 0, headers 1.
    ReadListRows(reader, window, definition, list, CItemListAlarm::GROUP_HEADER, CItemListAlarm::GROUP_ITEM);
    // This looks for the same children at which the item reader places the list. It tells
    // afterwards whether the list found a holder or is still owned here.
    bool placed = false;
    for (wxXmlNode* child = definition->GetChildren(); child && !placed; child = child->GetNext())
        placed = Named(child, "header") || Named(child, "item");
    CSkinXMLItems::ParseItems(reader, window, nullptr, definition->GetChildren(), list);
    // A definition without rows has nowhere to place the list: nothing
    // holds it, so it goes.
    if (!placed)
        delete list;
    return window;
}

CItem* CSkinXMLPresence::ReadAlarmList(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemListAlarm* list = new CItemListAlarm(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, list);
    list->SetFitWidth(GlobalWidth(&CConfig::m_MaxAlarmWidth));
    ReadListRows(reader, window, node, list, CItemListAlarm::GROUP_HEADER, CItemListAlarm::GROUP_ITEM);
    return list;
}

// ---- the tray icon ----

void CSkinXMLPresence::InitializeTrayIcon(CSkinXML* reader, CTrayIcon& trayIcon)
{
    trayIcon.Initialize(reader);
    const CXmlNodeList& definitions = reader->GetTrayIconNodes();
    if (definitions.empty())
    {
        trayIcon.SetElementName(DefaultTray(reader));
        return;
    }
    CConfig* config = GetCoreConfig();
    // Without a configuration the wish is empty and the definitions decide.
    const wxString wanted = config ? config->m_TrayIconElement.Get(reader->GetSkinName(), wxString()) : wxString();

    wxString choice;
    bool matched = false;
    for (wxXmlNode* node : definitions)
    {
        const wxString element = reader->GetPropertyValue(node, "element", wxEmptyString, false);
        const wxString platform = reader->GetPropertyValue(node, "defaultforos", wxEmptyString, false);
        // The user's wish beats the platform, wherever it stands. Take the elements A, B for "mac"
        // and C: with no wish, A is taken first and then gives way to B. With the wish C, matched
        // is set at the end and C is the result; with the wish A, B can no longer replace it.
        if (element == wanted)
        {
            choice = element;
            matched = true;
        }
        else if (!matched && (choice.empty() || platform.CmpNoCase("mac") == 0))
            choice = element;
    }
    trayIcon.SetElementName(choice);
    CLog::DebugArgs(L"TrayIcon element: %s", W(choice));
    // Called for its effect, not its result: the built-in elements are then present even when the
    // skin brings its own definitions.
    DefaultTray(reader);
}
