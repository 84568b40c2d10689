// The INI sections of the tooltip, the message box (the alarm window), the
// task list and the event list. Each reader makes template items into the
// reader's item lists; the window operations duplicate them into windows.

#include "SkinIni.h"

#include "Action.h"
#include "Appearance.h"
#include "Config.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ItemButton.h"
#include "ItemGroupItem.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"
#include "ItemListEvent.h"
#include "ItemListTodo.h"
#include "ItemListTooltip.h"

#include <wx/bitmap.h>
#include <wx/fileconf.h>

#include <algorithm>
#include <vector>

namespace
{
// The four corners as decimal texts, anchored at the top-left and
// bottom-right of the window unless told otherwise.
void Place(CItem* item, const wxString& id, int x1, int y1, int x2, int y2,
           eAlign origin2 = ALIGN_BOTTOM_RIGHT)
{
    item->SetID(id);
    const int values[] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; i++)
    {
        const wxString text = CSkinIni::Decimal(values[i]);
        item->SetCoordinate(CItem::COORD_X1 + i, text, text);
    }
    item->SetOrigin1(ALIGN_TOP_LEFT);
    item->SetOrigin2(origin2);
}

wxArrayInt ToArray(const std::vector<int>& values)
{
    wxArrayInt result;
    for (int value : values)
        result.Add(value);
    return result;
}

// An image over the whole window whose borders keep their size when it is
// stretched.
CItemImage* MakeBackground(CSkin* skin, const wxString& element, const std::vector<int>& margins)
{
    CItemImage* image = new CItemImage(skin, nullptr);
    Place(image, "background", 0, 0, 0, 0);
    image->SetScaling(SCALING_STRETCH);
    image->SetMargins(ToArray(margins));
    image->SetElement(element);
    return image;
}

// A record of a list row's text.
AppearanceItem* MakeRecord(const wxString& element, const wxString& color, int left, int top, int right,
                           int bottom)
{
    AppearanceItem* record = new AppearanceItem();
    record->priority = 0;
    record->element = element;
    record->align = ALIGN_TOP_LEFT;
    record->color = color;
    record->padding = ToArray({left, top, right, bottom});
    return record;
}

Action* NamedAction(const wxString& name)
{
    Action* action = new Action();
    action->m_Name = name;
    return action;
}

// An invisible button: no element, so it draws nothing and only takes the
// mouse.
CItemButton* MakeHiddenButton(CSkin* skin, const wxString& id, int y2, eAlign origin2)
{
    CItemButton* button = new CItemButton(skin, nullptr);
    Place(button, id, 0, 0, 0, y2, origin2);
    return button;
}

int MaxAlarmWidth()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_MaxAlarmWidth.m_Value : 400;
}

// The row image offset: a negative x is the text indent and the image
// then starts at 0.
struct RowOffset
{
    int x = 0;
    int y = 0;
    int indent = 0;
};

RowOffset ReadOffset(const wxString& text)
{
    const std::vector<int> values = CSkinIni::ParseNumberList(text, 2);
    RowOffset offset;
    offset.x = values[0];
    offset.y = values[1];
    if (offset.x < 0)
    {
        offset.indent = -offset.x;
        offset.x = 0;
    }
    return offset;
}

// The image drawn in every row of a group, placed by the offset.
CItemImage* MakeRowImage(CSkin* skin, const wxString& id, const RowOffset& offset, int alignCode,
                         const wxString& element)
{
    CItemImage* image = new CItemImage(skin, nullptr);
    Place(image, id, std::max(offset.x, 0), std::max(offset.y, 0), 0, 0);
    image->SetAlign(CSkinIni::ConvertAlign(alignCode));
    image->SetScaling(SCALING_NONE);
    image->SetElement(element);
    return image;
}

// ---- the lists' shared parts ----

// The keys that differ between [Todo] and [EventList].
struct ListKeys
{
    const char* m_BitmapName;
    const char* m_BitmapMargins;
    const char* m_Width;
    const char* m_Offset;
    const char* m_TextMargins;
    const char* m_Font;
    const char* m_FontColor;
    const char* m_Separation;
    const char* m_BackgroundElement;
    const char* m_ItemFontElement;
};

const ListKeys c_TodoKeys = {"TodoBitmapName",      "TodoBitmapMargins", "TodoW",         "TodoItemOffset",
                             "TodoTextMargins",     "TodoFont",          "TodoFontColor", "TodoSeparation",
                             "ini.todo.background", "ini.todo.item.font"};
const ListKeys c_EventListKeys = {
    "EventListBitmapName",      "EventListBitmapMargins", "EventListW",         "EventListHeaderItemOffset",
    "EventListTextMargins",     "EventListFont",          "EventListFontColor", "EventListSeparation",
    "ini.eventlist.background", "ini.eventlist.item.font"};

// What [Todo] and [EventList] share: the background and the window's
// width, the row offset and text margins that place the list, the item
// rows and the top strip.
class CListSection
{
public:
    CListSection(CSkinIni& reader, wxFileConfig& config, const ListKeys& keys)
        : m_Reader(reader), m_Config(config), m_Keys(keys)
    {
    }

    // The background (at the front of items) and the window's width.
    void ReadBackground(std::vector<CItem*>& items, int& width)
    {
        const wxString name = CSkinIni::ReadString(m_Config, m_Keys.m_BitmapName);
        m_Reader.LoadImage(name, 1, 0, m_Keys.m_BackgroundElement);
        if (!name.empty())
        {
            const std::vector<int> margins =
                CSkinIni::ParseNumberList(CSkinIni::ReadString(m_Config, m_Keys.m_BitmapMargins), 4);
            items.insert(items.begin(), MakeBackground(&m_Reader, m_Keys.m_BackgroundElement, margins));
            width = margins[0] + margins[2];
            CElementBitmap* element =
                dynamic_cast<CElementBitmap*>(m_Reader.GetElement(m_Keys.m_BackgroundElement));
            if (wxBitmap* bitmap = element ? element->GetBitmap(0) : nullptr)
                width = std::max(width, bitmap->GetWidth());
        }
        width = std::max(CSkinIni::ReadInteger(m_Config, m_Keys.m_Width, -1), width);
    }

    // The offset and the text margins, then the list placed inside them
    // (moved left by the indent).
    void PlaceList(CItemList* list)
    {
        m_Offset = ReadOffset(CSkinIni::ReadString(m_Config, m_Keys.m_Offset));
        m_Margins = CSkinIni::ParseNumberList(CSkinIni::ReadString(m_Config, m_Keys.m_TextMargins), 4);
        ::Place(list, "list", m_Margins[0] - m_Offset.indent, m_Margins[1], -m_Margins[2], -m_Margins[3]);
    }

    // The rows of the tasks or events: their font, colour and the space
    // below each (-1 when absent), indented like the whole list.
    CItemGroupItem* ReadItemRows(CItemList* list, unsigned group, int (&padding)[4])
    {
        const wxString font = CSkinIni::ReadString(m_Config, m_Keys.m_Font);
        const wxString color = CSkinIni::ReadString(m_Config, m_Keys.m_FontColor);
        const int separation = CSkinIni::ReadInteger(m_Config, m_Keys.m_Separation, -1);
        m_Reader.LoadFont(font, m_Keys.m_ItemFontElement);
        AppearanceItem* record = MakeRecord(m_Keys.m_ItemFontElement, CSkinIni::ParseColorString(color),
                                            m_Offset.indent, 0, 0, separation);
        for (int i = 0; i < 4; i++)
            padding[i] = record->padding[i];
        list->GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), record);
        return new CItemGroupItem(&m_Reader, nullptr, group);
    }

    // A strip over the full width, as high as the top text margin, whose
    // double click runs the script function.
    CItemButton* MakeTopStrip(const wxString& function) const
    {
        CItemButton* button = MakeHiddenButton(&m_Reader, "top.button", m_Margins[1], ALIGN_TOP_RIGHT);
        button->SetLeftDblClkAction(NamedAction(function));
        return button;
    }

    const RowOffset& GetOffset() const { return m_Offset; }

private:
    CSkinIni& m_Reader;
    wxFileConfig& m_Config;
    const ListKeys& m_Keys;
    RowOffset m_Offset;
    std::vector<int> m_Margins = std::vector<int>(4, 0);
};
} // namespace

// ---- [ToolTip] ----

void CSkinIni::ParseTooltip(wxFileConfig& config)
{
    const wxString font = ReadString(config, "ToolTipFont");
    const wxString color = ParseColorString(ReadString(config, "ToolTipFontColor"));
    const wxString background = ReadString(config, "ToolTipBGColor");

    CreateTooltipBackground("ini.tooltip", ParseColor(background));
    // The speech bubble's tail and rounded corners keep their size.
    m_TooltipItems.push_back(MakeBackground(this, "ini.tooltip", {25, 10, 10, 20}));

    // Without a font of its own the tooltip writes with the event list's.
    wxString element = "ini.eventlist.item.font";
    if (!font.empty())
    {
        element = "ini.tooltip.font";
        LoadFont(font, element);
    }

    CItemListTooltip* list = new CItemListTooltip(this, nullptr);
    Place(list, "list", 5, 5, -5, -15);
    CAppearanceContainer& groups = list->GetGroupAppearances();
    groups.AddAppearanceItem(CItemListTooltip::GROUP_ITEM, MakeRecord(element, color, 0, 0, 0, 5));
    list->SetGroupItem(CItemListTooltip::GROUP_ITEM,
                       new CItemGroupItem(this, nullptr, CItemListTooltip::GROUP_ITEM));
    groups.AddAppearanceItem(CItemListTooltip::GROUP_HEADER, MakeRecord(element, color, 0, 0, 0, 0));
    list->SetGroupItem(CItemListTooltip::GROUP_HEADER,
                       new CItemGroupItem(this, nullptr, CItemListTooltip::GROUP_HEADER));
    m_TooltipItems.push_back(list);
}

// ---- [MessageBox] ----

void CSkinIni::ParseMessageBox(wxFileConfig& config)
{
    const wxString bitmapName = ReadString(config, "MessageBoxBitmapName");
    const wxString bitmapMargins = ReadString(config, "MessageBoxBitmapMargins");
    const wxString font = ReadString(config, "MessageBoxFont");
    const wxString color = ReadString(config, "MessageBoxFontColor");
    const wxString textMargins = ReadString(config, "MessageBoxTextMargins");
    const int separation = ReadInteger(config, "MessageBoxSeparation", 0);

    // The background names its element even when there is none to make.
    LoadImage(bitmapName, 1, 0, "ini.alarm");
    m_AlarmItems.insert(m_AlarmItems.begin(),
                        MakeBackground(this, "ini.alarm", ParseNumberList(bitmapMargins, 4)));

    LoadFont(font, "ini.alarm.font");
    CItemListAlarm* list = new CItemListAlarm(this, nullptr);
    list->SetFitWidth(MaxAlarmWidth());
    const std::vector<int> margins = ParseNumberList(textMargins, 4);
    Place(list, "list", margins[0], margins[1], -margins[2], -margins[3]);
    list->GetGroupAppearances().AddAppearanceItem(
        CItemListAlarm::GROUP_ITEM,
        MakeRecord("ini.alarm.font", ParseColorString(color), 0, 0, 0, separation));
    list->SetGroupItem(CItemListAlarm::GROUP_ITEM,
                       new CItemGroupItem(this, nullptr, CItemListAlarm::GROUP_ITEM));
    m_AlarmItems.push_back(list);

    CElementBitmap* transparent = new CElementBitmap("ini.alarm.button");
    transparent->Set("file", GetArchiveLocation("res/transparent.png"));
    AddElement(transparent, false);

    // Covers the whole window and draws nothing: a click anywhere dismisses.
    CItemButton* dismiss = MakeHiddenButton(this, "dismiss", 0, ALIGN_BOTTOM_RIGHT);
    dismiss->SetScaling(SCALING_TILE);
    dismiss->SetLeftAction(NamedAction("Global_DismissAll"));
    m_AlarmItems.push_back(dismiss);
}

// ---- [Todo] ----

void CSkinIni::ParseTodo(wxFileConfig& config)
{
    CListSection section(*this, config, c_TodoKeys);
    section.ReadBackground(m_TodoItems, m_TodoListWidth);

    CItemListTodo* list = new CItemListTodo(this, nullptr);
    section.PlaceList(list);
    m_TodoList = list;
    CItemGroupItem* row = section.ReadItemRows(list, CItemListTodo::GROUP_ITEM, m_TodoListPadding);

    const int align = ReadInteger(config, "TodoItemAlign", 0);
    const wxString image = ReadString(config, "TodoItemBitmapName");
    LoadImage(image, 1, 0, "ini.todo.image");
    if (!image.empty())
        row->AddItem(MakeRowImage(this, "item.image", section.GetOffset(), align, "ini.todo.image"));
    list->SetGroupItem(CItemListTodo::GROUP_ITEM, row);

    // [EventList] came first: its header look is waiting.
    if (m_ListHeader)
        SetTodoHeader(list);
    m_TodoItems.push_back(list);
    m_TodoItems.push_back(section.MakeTopStrip("Global_ShowTodoDialog"));
}

// ---- [EventList] ----

void CSkinIni::ParseEventList(wxFileConfig& config)
{
    CListSection section(*this, config, c_EventListKeys);
    section.ReadBackground(m_EventListItems, m_EventListWidth);

    CItemListEvent* list = new CItemListEvent(this, nullptr);
    section.PlaceList(list);
    m_ListTextAlign = ALIGN_TOP_LEFT;
    list->SetGroupItem(CItemListEvent::GROUP_ITEM,
                       section.ReadItemRows(list, CItemListEvent::GROUP_ITEM, m_EventListPadding));

    // The day titles: the separation stands above each title, and the
    // header image's negative x indents the titles like the events.
    const wxString font = ReadString(config, "EventListHeaderFont");
    const wxString color = ReadString(config, "EventListHeaderFontColor");
    const int separation = ReadInteger(config, "EventListHeaderSeparation", -1);
    LoadFont(font, "ini.eventlist.header.font");
    AppearanceItem* header = MakeRecord("ini.eventlist.header.font", ParseColorString(color),
                                        section.GetOffset().indent, separation, 0, 0);
    CItemGroupItem* headerRow = new CItemGroupItem(this, nullptr, CItemListEvent::GROUP_HEADER);

    const int align = ReadInteger(config, "EventListHeaderItemAlign", 0);
    const wxString image = ReadString(config, "EventListHeaderItemBitmapName");
    LoadImage(image, 1, 0, "ini.eventlist.header.image");
    if (!image.empty())
        headerRow->AddItem(
            MakeRowImage(this, "header.image", section.GetOffset(), align, "ini.eventlist.header.image"));

    // The reader keeps its own copies for the task list; the event list
    // owns the originals.
    delete m_ListHeader;
    m_ListHeader = new AppearanceItem(*header);
    delete m_ListHeaderRow;
    m_ListHeaderRow = static_cast<CItemGroupItem*>(headerRow->Duplicate());
    // [Todo] came first: give its list the header look now.
    if (m_TodoList)
        SetTodoHeader(m_TodoList);

    list->GetGroupAppearances().AddAppearanceItem(CItemListEvent::GROUP_HEADER, header);
    list->SetGroupItem(CItemListEvent::GROUP_HEADER, headerRow);
    m_EventListItems.push_back(list);
    m_EventListItems.push_back(section.MakeTopStrip("Global_ShowEventDialog"));
}
