// The free sections of an INI skin: any number of clocks ([Time*]), buttons
// ([Button*]) and images ([Image*]) placed in one of the skin's windows, and
// category profiles ([Profile*]) that add records to the skin's category
// appearances.

#include "SkinIni.h"

#include "Action.h"
#include "Appearance.h"
#include "ElementBitmap.h"
#include "ItemButton.h"
#include "ItemImage.h"
#include "ItemTime.h"

#include <wx/fileconf.h>

namespace
{
// Clock elements are numbered by one counter for the whole run, never
// reset, so a skin loaded again later gets fresh element ids.
int g_NextClockElement = 0;

// The font element that the event list makes; profiles draw their list and
// tooltip rows with it.
const char* const LIST_FONT_ELEMENT = "ini.eventlist.item.font";

// The value of the `Window` key that shows a clock nowhere.
const int NO_CLOCK_WINDOW = 5;

// The keys that clocks, buttons and images share: the section is built only
// when `Enable` is 1 (the default); then its window number and position.
struct FreePlacement
{
    int m_Window = 0;
    int m_X = 0;
    int m_Y = 0;
};

bool ReadPlacement(wxFileConfig& config, FreePlacement& placement)
{
    if (CSkinIni::ReadInteger(config, "Enable", 1) != 1)
        return false;
    placement.m_Window = CSkinIni::ReadInteger(config, "Window", 0);
    placement.m_X = CSkinIni::ReadInteger(config, "X", 0);
    placement.m_Y = CSkinIni::ReadInteger(config, "Y", 0);
    return true;
}

// The section's path as the configuration reports it ("/Time1"): the id of
// clocks and buttons.
wxString SectionId(wxFileConfig& config)
{
    return config.GetPath();
}

// Places an item by its corner: a negative coordinate counts from the
// right or bottom edge of the window.
void PlaceAtCorner(CItem* item, int x, int y)
{
    const wxString textX = CSkinIni::Decimal(x);
    const wxString textY = CSkinIni::Decimal(y);
    item->SetCoordinate(CItem::COORD_X1, textX, textX);
    item->SetCoordinate(CItem::COORD_Y1, textY, textY);
    if (x >= 0)
        item->SetOrigin1(y >= 0 ? ALIGN_TOP_LEFT : ALIGN_BOTTOM_LEFT);
    else
        item->SetOrigin1(y >= 0 ? ALIGN_TOP_RIGHT : ALIGN_BOTTOM_RIGHT);
}

// The template list of a window number: 1 the task list, 2 the alarm
// window, 3 the event list, anything else the calendar.
std::vector<CItem*>& TemplateList(int window, std::vector<CItem*>& calendar, std::vector<CItem*>& todo,
                                  std::vector<CItem*>& alarm, std::vector<CItem*>& eventList)
{
    switch (window)
    {
    case 1:
        return todo;
    case 2:
        return alarm;
    case 3:
        return eventList;
    default:
        return calendar;
    }
}

// The size of the element's first image; false when the element is no
// bitmap or has no image. A single image is frame 0; a strip keeps its
// first cell in frame 1.
bool FirstImageSize(CElement* element, wxSize& size)
{
    CElementBitmap* bitmap = dynamic_cast<CElementBitmap*>(element);
    if (!bitmap)
        return false;
    for (int frame = 0; frame < 2; frame++)
    {
        if (bitmap->HasBitmap(frame))
        {
            const wxBitmap* image = bitmap->GetBitmap(frame);
            size = wxSize(image->GetWidth(), image->GetHeight());
            return true;
        }
    }
    return false;
}

wxArrayInt Padding(const int (&values)[4])
{
    wxArrayInt padding;
    for (int value : values)
        padding.push_back(value);
    return padding;
}
} // namespace

void CSkinIni::ParseTime(wxFileConfig& config)
{
    FreePlacement placement;
    if (!ReadPlacement(config, placement))
        return;
    const wxString rasterizer = ReadString(config, "Rasterizer");
    const wxString bitmapName = ReadString(config, "BitmapName");
    const int align = ReadInteger(config, "Align", 0);
    const int imageCount = ReadInteger(config, "NumOfComponents", 10);
    const wxString font = ReadString(config, "Font");
    const wxString fontColor = ReadString(config, "FontColor");
    const wxString format = ReadString(config, "Format");

    CItemTime* item = new CItemTime(this, nullptr);
    item->SetID(SectionId(config));
    PlaceAtCorner(item, placement.m_X, placement.m_Y);

    const wxString element = wxString::Format("ini.time.%i", g_NextClockElement++);
    if (rasterizer == "BITMAP")
        LoadImage(bitmapName, imageCount, 0, element);
    else
        LoadFont(font, element);

    AppearanceItem& appearance = item->GetAppearance();
    appearance.element = element;
    appearance.color = ParseColorString(fontColor);
    appearance.align = ConvertAlign(align);
    item->SetFormat(format);

    if (placement.m_Window == NO_CLOCK_WINDOW)
    {
        delete item;
        return;
    }
    TemplateList(placement.m_Window, m_CalendarItems, m_TodoItems, m_AlarmItems, m_EventListItems)
        .push_back(item);
}

void CSkinIni::ParseButton(wxFileConfig& config)
{
    FreePlacement placement;
    if (!ReadPlacement(config, placement))
        return;
    const wxString bitmapName = ReadString(config, "BitmapName");
    const wxString command = ReadString(config, "Command");

    CItemButton* item = new CItemButton(this, nullptr);
    item->SetID(SectionId(config));
    // A command that is no bang command was reported there and leaves the
    // button without a click action.
    if (Action* action = CreateAction(command))
        item->SetLeftAction(action);
    PlaceAtCorner(item, placement.m_X, placement.m_Y);

    LoadImage(bitmapName, 3, 0, bitmapName);
    item->SetElement(bitmapName);

    TemplateList(placement.m_Window, m_CalendarItems, m_TodoItems, m_AlarmItems, m_EventListItems)
        .push_back(item);
}

void CSkinIni::ParseImage(wxFileConfig& config)
{
    FreePlacement placement;
    if (!ReadPlacement(config, placement))
        return;
    int x = placement.m_X;
    int y = placement.m_Y;
    const wxString bitmapName = ReadString(config, "BitmapName");

    CItemImage* item = new CItemImage(this, nullptr);
    LoadImage(bitmapName, 1, 0, bitmapName);
    item->SetElement(bitmapName);

    // Images are placed by their centre. The corner then follows the signs
    // after centring, so an image wider than twice its X is anchored at the
    // right edge rather than reaching out of the left one. An element that
    // was not made has been reported by LoadImage already.
    wxSize size;
    if (CheckElement(bitmapName) && FirstImageSize(GetElement(bitmapName), size))
    {
        x -= size.GetWidth() / 2;
        y -= size.GetHeight() / 2;
    }
    PlaceAtCorner(item, x, y);

    TemplateList(placement.m_Window, m_CalendarItems, m_TodoItems, m_AlarmItems, m_EventListItems)
        .push_back(item);
}

void CSkinIni::ParseProfile(wxFileConfig& config)
{
    const wxString name = ReadString(config, "Name");
    const wxString tooltipColor = ReadString(config, "ToolTipFontColor");
    const wxString eventBitmap = ReadString(config, "EventBitmapName");
    const wxString eventIcon = ReadString(config, "EventIconName");
    const int drawAlways = ReadInteger(config, "EventDrawAlways", 0);
    const wxString listColor = ReadString(config, "EventListFontColor");
    const int priority = ReadInteger(config, "Priority", 0);

    LoadImage(eventBitmap, m_EventImageCount, m_EventSeparation, eventBitmap);
    LoadImage(eventIcon, 1, 0, eventIcon);

    CAppearanceContainer& categories = GetCategoryAppearances();
    auto add = [&](AppearanceItem* record)
    {
        record->priority = priority;
        categories.AddAppearanceItem(name, record);
    };

    if (!eventIcon.empty())
    {
        // Each icon takes a layer of its own, so the icons of different
        // categories are all shown and never replace each other.
        AppearanceItem* record = new AppearanceItem;
        record->target = -1;
        record->showalways = 1;
        record->element = eventIcon;
        record->layer = m_NextProfileLayer++;
        add(record);
    }
    if (!tooltipColor.empty())
    {
        AppearanceItem* record = new AppearanceItem;
        record->target = 16;
        record->element = LIST_FONT_ELEMENT;
        record->color = ParseColorString(tooltipColor);
        record->align = ALIGN_TOP_LEFT;
        add(record);
    }
    if (!eventBitmap.empty())
    {
        // Layer 5 lies above the day number (0) and below today's look (10);
        // layer 0 competes with the day number; 6 lies above the [Event]
        // look whatever the days say.
        AppearanceItem* record = new AppearanceItem;
        record->target = 1;
        record->element = eventBitmap;
        record->align = ConvertAlign(m_EventAlign);
        record->layer = drawAlways != 0 ? 6 : (m_DaysIgnoreEvent != 0 ? 0 : 5);
        add(record);
    }
    if (!listColor.empty())
    {
        const int targets[] = {2, 4};
        for (int target : targets)
        {
            AppearanceItem* record = new AppearanceItem;
            record->target = target;
            record->padding = Padding(target == 2 ? m_EventListPadding : m_TodoListPadding);
            record->element = LIST_FONT_ELEMENT;
            record->color = ParseColorString(listColor);
            record->align = m_ListTextAlign;
            add(record);
        }
    }
}
