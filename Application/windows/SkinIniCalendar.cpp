// The sections of an INI skin that build the calendar window's month
// display: [Background], [Days], [Today], [Weekdays], [Month], [Year],
// [Event] and [WeekNumbers]. The whole month grid is one calendar item with
// the id "days"; the sections after [Days] only add appearance records to it.
#include "SkinIni.h"

#include "ElementBitmap.h"
#include "ElementSolid.h"
#include "ItemCalendar.h"
#include "ItemImage.h"
#include "ItemMonth.h"
#include "ItemYear.h"
#include "Log.h"

#include <wx/fileconf.h>

namespace
{
// Only the value 1 enables a section.
bool IsEnabled(wxFileConfig& config, const wxString& prefix)
{
    return CSkinIni::ReadInteger(config, prefix + "Enable", 0) == 1;
}

// The element that draws a section's text: a bitmap strip from
// <prefix>BitmapName when <prefix>Rasterizer is exactly "BITMAP", else a
// font from <prefix>Font.
void MakeTextElement(CSkinIni* skin, wxFileConfig& config, const wxString& prefix, int imageCount,
                     int separation, const wxString& id)
{
    if (CSkinIni::ReadString(config, prefix + "Rasterizer") == "BITMAP")
        skin->LoadImage(CSkinIni::ReadString(config, prefix + "BitmapName"), imageCount, separation, id);
    else
        skin->LoadFont(CSkinIni::ReadString(config, prefix + "Font"), id);
}

// A record of a calendar group with the INI align code and colour.
AppearanceItem* MakeRecord(int priority, const wxString& element, int alignCode, const wxString& color)
{
    AppearanceItem* record = new AppearanceItem();
    record->priority = priority;
    record->element = element;
    record->align = CSkinIni::ConvertAlign(alignCode);
    record->color = CSkinIni::ParseColorString(color);
    return record;
}

// The last month grid of the calendar window, or null.
CItemCalendar* FindDays(const std::vector<CItem*>& items)
{
    for (std::vector<CItem*>::const_reverse_iterator it = items.rbegin(); it != items.rend(); ++it)
    {
        if ((*it)->GetID() != "days")
            continue;
        // Another section may name an item "days" too; only a calendar can
        // take the records.
        if (CItemCalendar* calendar = dynamic_cast<CItemCalendar*>(*it))
            return calendar;
    }
    return nullptr;
}

// Element, colour and alignment of a month or year item.
void SetTextLook(CItem* item, const wxString& element, const wxString& color, int alignCode)
{
    item->Set("element", element);
    item->Set("color", CSkinIni::ParseColorString(color));
    item->Set("align", CUtil::CreateAlign(CSkinIni::ConvertAlign(alignCode)));
}
} // namespace

void CSkinIni::ParseBackground(wxFileConfig& config)
{
    const wxString bitmapName = ReadString(config, "BackgroundBitmapName");
    const int mode = ReadInteger(config, "BackgroundMode", 0);
    const wxString solidColor = ReadString(config, "BackgroundSolidColor");
    if (mode == 1)
        return;

    if (!bitmapName.empty())
        LoadImage(bitmapName, 1, 0, "ini.background");
    else if (mode == 3)
    {
        const wxColour colour = ParseColor(solidColor);
        CElementSolid* solid = new CElementSolid("ini.background");
        wxArrayInt channels;
        channels.push_back(colour.Red());
        channels.push_back(colour.Green());
        channels.push_back(colour.Blue());
        channels.push_back(255);
        solid->SetColor(channels);
        AddElement(solid, false);
    }
    else
        return;

    // The image covers the whole window and is drawn before every other
    // item, whatever the order of the sections.
    CItemImage* image = new CItemImage(this, nullptr);
    image->SetID("background");
    for (const char* coordinate : {"x1", "y1", "x2", "y2"})
        image->Set(coordinate, "0");
    image->SetOrigin1(ALIGN_TOP_LEFT);
    image->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    image->SetScaling(mode == 0 ? SCALING_TILE : SCALING_STRETCH);
    image->Set("element", "ini.background");
    m_CalendarItems.insert(m_CalendarItems.begin(), image);
}

void CSkinIni::ParseDays(wxFileConfig& config)
{
    if (!IsEnabled(config, "Days"))
        return;
    const wxString bitmapName = ReadString(config, "DaysBitmapName");
    const wxString weekendBitmapName = ReadString(config, "DaysWeekendBitmapName");
    const int x = ReadInteger(config, "DaysX", 0);
    const int y = ReadInteger(config, "DaysY", 0);
    const int width = ReadInteger(config, "DaysW", 0);
    const int height = ReadInteger(config, "DaysH", 0);
    const int align = ReadInteger(config, "DaysAlign", 0);
    const int imageCount = ReadInteger(config, "DaysNumOfComponents", 1);
    const bool bitmap = ReadString(config, "DaysRasterizer") == "BITMAP";
    const wxString font = ReadString(config, "DaysFont");
    const wxString fontColor = ReadString(config, "DaysFontColor");
    const wxString weekendFontColor = ReadString(config, "DaysWeekendFontColor");
    m_DaysIgnoreToday = ReadInteger(config, "DaysIgnoreToday", 0);
    m_DaysIgnoreEvent = ReadInteger(config, "DaysIgnoreEvent", 0);
    const int separation = ReadInteger(config, "DaysSeparation", 0);
    const int layout = ReadInteger(config, "DaysLayout", 0);

    CItemCalendar* calendar = new CItemCalendar(this, nullptr);
    calendar->SetID("days");
    calendar->Set("x1", CSkinIni::Decimal(x));
    calendar->Set("y1", CSkinIni::Decimal(y));
    calendar->Set("w", CSkinIni::Decimal(width));
    calendar->Set("h", CSkinIni::Decimal(height));
    calendar->SetOrigin1(ALIGN_TOP_LEFT);
    calendar->SetOrigin2(ALIGN_TOP_LEFT);
    m_DaysX = x;
    m_DaysY = y;
    m_DaysW = width;
    m_DaysH = height;

    // With a font the weekend numbers use the same font in their own colour.
    wxString weekendElement;
    if (bitmap)
    {
        LoadImage(bitmapName, imageCount, separation, "ini.days");
        LoadImage(weekendBitmapName, imageCount, separation, "ini.weekends");
        if (!weekendBitmapName.empty())
            weekendElement = "ini.weekends";
    }
    else
    {
        LoadFont(font, "ini.days");
        if (!weekendFontColor.empty())
            weekendElement = "ini.days";
    }

    CAppearanceContainer& groups = calendar->GetAppearances();
    groups.AddAppearanceItem(CALENDAR_DAYS, MakeRecord(-1, "ini.days", align, fontColor));
    if (!weekendElement.empty())
        groups.AddAppearanceItem(CALENDAR_WEEKENDS, MakeRecord(-1, weekendElement, align, weekendFontColor));

    calendar->Set("layout", layout == 1 ? "HORIZONTAL" : layout == 2 ? "VERTICAL" : "GRID");
    m_CalendarItems.push_back(calendar);
}

void CSkinIni::ParseToday(wxFileConfig& config)
{
    if (!IsEnabled(config, "Today"))
        return;
    const int align = ReadInteger(config, "TodayAlign", 0);
    const wxString fontColor = ReadString(config, "TodayFontColor");
    const int imageCount = ReadInteger(config, "TodayNumOfComponents", 1);
    const int separation = ReadInteger(config, "TodaySeparation", 0);

    CItemCalendar* calendar = FindDays(m_CalendarItems);
    if (!calendar)
    {
        CLog::Warning("Unable to create today because the days cannot be found.");
        return;
    }
    MakeTextElement(this, config, "Today", imageCount, separation, "ini.today");
    // Drawn over the day number, or in its place when the days ignore today.
    AppearanceItem* record = MakeRecord(0, "ini.today", align, fontColor);
    record->layer = m_DaysIgnoreToday ? 0 : 10;
    calendar->GetAppearances().AddAppearanceItem(CALENDAR_TODAY, record);
}

void CSkinIni::ParseWeekdays(wxFileConfig& config)
{
    if (!IsEnabled(config, "Weekdays"))
        return;
    const wxString names = ReadString(config, "WeekdayNames");
    const int align = ReadInteger(config, "WeekdaysAlign", 0);
    const wxString fontColor = ReadString(config, "WeekdaysFontColor");

    CItemCalendar* calendar = FindDays(m_CalendarItems);
    if (!calendar)
    {
        CLog::Warning("Unable to create weekdays because the days cannot be found.");
        return;
    }
    MakeTextElement(this, config, "Weekdays", 7, 0, "ini.weekdays");
    calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKDAYS,
                                                 MakeRecord(0, "ini.weekdays", align, fontColor));

    // The row of names takes one seventh of the grid's height above it.
    calendar->Set("y1", CSkinIni::Decimal(m_DaysY - m_DaysH / 7));
    calendar->Set("h", CSkinIni::Decimal(m_DaysH + m_DaysH / 7));

    // Only the length of the names tells the form: seven names of three
    // letters with separators are shorter than 28 characters, seven single
    // letters with separators are 13.
    if (!names.empty())
    {
        int form = 0;
        if (names.length() < 28)
            form |= 1;
        if (names.length() == 13)
            form |= 2;
        calendar->Set("weekdays.abbreviate", CSkinIni::Decimal(form));
    }
}

void CSkinIni::ParseMonth(wxFileConfig& config)
{
    if (!IsEnabled(config, "Month"))
        return;
    const wxString x = ReadString(config, "MonthX");
    const wxString y = ReadString(config, "MonthY");
    const int align = ReadInteger(config, "MonthAlign", 0);
    const bool bitmap = ReadString(config, "MonthRasterizer") == "BITMAP";
    const wxString fontColor = ReadString(config, "MonthFontColor");

    CItemMonth* month = new CItemMonth(this, nullptr);
    month->SetID("month");
    // Copied as written: the texts may hold anything a coordinate may.
    month->Set("x1", x);
    month->Set("y1", y);

    MakeTextElement(this, config, "Month", 12, 0, "ini.month");
    // A left-aligned strip of month names gets the size of one name, so the
    // item covers what it draws.
    if (bitmap && align == 0 && CheckElement("ini.month"))
    {
        CElementBitmap* element = dynamic_cast<CElementBitmap*>(GetElement("ini.month"));
        if (element && element->HasBitmap(1))
        {
            const wxBitmap* name = element->GetBitmap(1);
            month->Set("w", CSkinIni::Decimal(name->GetWidth()));
            month->Set("h", CSkinIni::Decimal(name->GetHeight()));
        }
    }

    SetTextLook(month, "ini.month", fontColor, align);
    m_CalendarItems.push_back(month);
}

void CSkinIni::ParseYear(wxFileConfig& config)
{
    if (!IsEnabled(config, "Year"))
        return;
    const wxString x = ReadString(config, "YearX");
    const wxString y = ReadString(config, "YearY");
    const int align = ReadInteger(config, "YearAlign", 0);
    const wxString fontColor = ReadString(config, "YearFontColor");
    const int separation = ReadInteger(config, "YearSeparation", 0);

    CItemYear* year = new CItemYear(this, nullptr);
    year->SetID("year");
    year->Set("x1", x);
    year->Set("y1", y);
    MakeTextElement(this, config, "Year", 10, separation, "ini.year");
    SetTextLook(year, "ini.year", fontColor, align);
    m_CalendarItems.push_back(year);
}

void CSkinIni::ParseEvent(wxFileConfig& config)
{
    if (!IsEnabled(config, "Event"))
        return;
    // The profiles draw their event days with the same strip layout.
    m_EventAlign = ReadInteger(config, "EventAlign", 0);
    const wxString fontColor = ReadString(config, "EventFontColor");
    m_EventImageCount = ReadInteger(config, "EventNumOfComponents", 1);
    m_EventSeparation = ReadInteger(config, "EventSeparation", 0);

    CItemCalendar* calendar = FindDays(m_CalendarItems);
    if (!calendar)
    {
        CLog::Warning("Unable to create Event because the days cannot be found.");
        return;
    }
    MakeTextElement(this, config, "Event", m_EventImageCount, m_EventSeparation, "ini.event");
    // Between the day number and today's look, or in the day number's place
    // when the days ignore events.
    AppearanceItem* record = MakeRecord(1, "ini.event", m_EventAlign, fontColor);
    record->layer = m_DaysIgnoreEvent ? 0 : 5;
    calendar->GetAppearances().AddAppearanceItem(CALENDAR_EVENTS, record);
}

void CSkinIni::ParseWeekNumbers(wxFileConfig& config)
{
    if (!IsEnabled(config, "WeekNumbers"))
        return;
    const int align = ReadInteger(config, "WeekNumbersAlign", 0);
    const wxString fontColor = ReadString(config, "WeekNumbersFontColor");
    const int imageCount = ReadInteger(config, "WeekNumbersNumOfComponents", 1);
    const int separation = ReadInteger(config, "WeekNumbersSeparation", 0);

    CItemCalendar* calendar = FindDays(m_CalendarItems);
    if (!calendar)
    {
        CLog::Warning("Unable to create week numbers because the days cannot be found.");
        return;
    }
    MakeTextElement(this, config, "WeekNumbers", imageCount, separation, "ini.weeknumbers");
    calendar->GetAppearances().AddAppearanceItem(CALENDAR_WEEKNUMS,
                                                 MakeRecord(0, "ini.weeknumbers", align, fontColor));

    // The column of numbers takes one seventh of the grid's width left of it.
    calendar->Set("x1", CSkinIni::Decimal(m_DaysX - m_DaysW / 7));
    calendar->Set("w", CSkinIni::Decimal(m_DaysW + m_DaysW / 7));
}
