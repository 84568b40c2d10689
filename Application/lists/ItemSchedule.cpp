// The schedule's model and properties, its layout from the store, and its
// drawing.

#include "ItemSchedule.h"

#include "Action.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ItemButton.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "ItemText.h"
#include "ItemTime.h"
#include "Log.h"
#include "Skin.h"

#include <wx/rawbmp.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <typeinfo>

namespace
{
const long long c_DayMillis = 86400000LL;
const int c_DefaultMinutes = 10;

wxArrayInt Zeros()
{
    // Four zeros, the event text margins until a skin sets its own.
    wxArrayInt values;
    for (int i = 0; i < 4; i++)
        values.Add(0);
    return values;
}

// A divisor from a skin or a script: below 1 counts as 1.
int AtLeastOne(long value)
{
    return value < 1 ? 1 : static_cast<int>(value);
}

bool IsWeekend(const wxDateTime& date)
{
    const wxDateTime::WeekDay day = date.GetWeekDay();
    return day == wxDateTime::Sat || day == wxDateTime::Sun;
}

// The date moved by whole days, at the same clock time.
wxDateTime PlusDays(const wxDateTime& date, int days)
{
    wxDateTime result = date;
    CUtil::AddDays(result, days);
    return result;
}

// What a walk over a bitmap's pixels does with each row of 4-byte pixels.
enum ePixelWalk
{
    PIXELS_READ,    // into the bytes
    PIXELS_COMPARE, // with the bytes
    PIXELS_WRITE,   // from the bytes
};

// Reads, compares or writes the bitmap's pixels, row after row; false when
// they cannot be reached, or differ, or the bytes are of another size.
bool WalkPixels(wxBitmap& bitmap, std::vector<unsigned char>& bytes, ePixelWalk walk)
{
    // Rows are handled as 4 bytes per pixel, so a bitmap without an alpha channel is refused.
    if (!bitmap.IsOk() || !bitmap.HasAlpha())
        return false;
    wxAlphaPixelData data(bitmap);
    if (!data)
        return false;
    const size_t rowBytes = static_cast<size_t>(data.GetWidth()) * 4;
    const size_t size = rowBytes * static_cast<size_t>(data.GetHeight());
    // Reading sizes the buffer to the bitmap. Comparing and writing need a buffer of exactly that
    // size, so a picture kept from a target with another number of bytes is turned down before any
    // pixel is touched.
    if (walk == PIXELS_READ)
        bytes.resize(size);
    else if (bytes.size() != size)
        return false;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < data.GetHeight(); y++)
    {
        // The iterator is placed anew for each row, because rows need not follow each other
        // directly in memory. Only the pixels of one row are taken as a single run of bytes.
        row.MoveTo(data, 0, y);
        unsigned char* pixels = reinterpret_cast<unsigned char*>(&row.Data());
        unsigned char* kept = bytes.data() + rowBytes * static_cast<size_t>(y);
        if (walk == PIXELS_READ)
            memcpy(kept, pixels, rowBytes);
        else if (walk == PIXELS_WRITE)
            memcpy(pixels, kept, rowBytes);
        else if (memcmp(kept, pixels, rowBytes) != 0)
            return false;
    }
    return true;
}

// An item whose picture follows from its own state and the skin's look;
// a clock only when it shows a fixed date (or is given one before each
// draw).
bool DrawsFromItsState(const CItem* item, bool dated)
{
    // The exact type is compared, so a class derived from one of these does not pass: it might
    // draw from something beyond its own state.
    const std::type_info& type = typeid(*item);
    if (type == typeid(CItemImage) || type == typeid(CItemScheduleEvent) || type == typeid(CItemButton) ||
        type == typeid(CItemText))
        return true;
    if (type == typeid(CItemTime))
        return dated || static_cast<const CItemTime*>(item)->GetDate().IsValid();
    return false;
}
} // namespace

CItemSchedule::CItemSchedule(CSkin* skin, IItemWindow* window)
    : CItem(skin, window), m_EventTextMargins(Zeros())
{
    m_GridGroup = new CItemGroupScroll(skin, window);
    m_GridGroup->SetID("Grid");
    m_AllDayGroup = new CItemGroupScroll(skin, window);
    m_AllDayGroup->SetID("AllDay");
    // The same 60000 milliseconds that FollowClock lets pass before it moves the current-time
    // line.
    m_UpdateRate = 60000;
}

CItemSchedule::CItemSchedule(const CItemSchedule* other)
    : CItem(other),
      m_WeekdayHeight(other->m_WeekdayHeight),
      m_TimeWidth(other->m_TimeWidth),
      m_RowHeight(other->m_RowHeight),
      m_RowDuration(other->m_RowDuration),
      m_TopMargin(other->m_TopMargin),
      m_BottomMargin(other->m_BottomMargin),
      m_DayCount(other->m_DayCount),
      m_TodayPosition(other->m_TodayPosition),
      m_AllDayMinHeight(other->m_AllDayMinHeight),
      m_AllDayMaxHeight(other->m_AllDayMaxHeight),
      m_AllDayStripMaxHeight(other->m_AllDayStripMaxHeight),
      m_AllDayPreferredHeight(other->m_AllDayPreferredHeight),
      m_EventMinLength(other->m_EventMinLength),
      m_DayWidth(other->m_DayWidth),
      m_Look(other->m_Look),
      m_AutoScroll(other->m_AutoScroll),
      m_EventTextMargins(other->m_EventTextMargins),
      m_SnapStep(other->m_SnapStep)
{
    m_EventAppearances = other->m_EventAppearances;
    // The copy gets duplicates of the templates, so that both schedules can delete their own. The
    // two groups below start empty: their contents belong to a layout, which the copy has to make
    // for itself.
    for (const auto& part : other->m_Items)
    {
        CItemArray copies;
        for (const CItem* item : part.second)
            copies.push_back(item->Duplicate());
        SetItems(static_cast<eSchedule>(part.first), copies);
    }
    m_GridGroup = new CItemGroupScroll(m_Skin, m_Window);
    m_GridGroup->SetID("Grid");
    m_AllDayGroup = new CItemGroupScroll(m_Skin, m_Window);
    m_AllDayGroup->SetID("AllDay");
}

CItemSchedule::~CItemSchedule()
{
    DeleteTemplates();
    delete m_GridGroup;
    delete m_AllDayGroup;
}

CItem* CItemSchedule::Duplicate() const
{
    return new CItemSchedule(this);
}

void CItemSchedule::DeleteTemplates()
{
    for (auto& part : m_Items)
        for (CItem* item : part.second)
            delete item;
    // The lists go as well, so that no part is left with pointers to deleted templates.
    m_Items.clear();
}

void CItemSchedule::SetItems(eSchedule part, CItemArray items)
{
    // An empty list changes nothing, so a part cannot be cleared this way. Otherwise the schedule
    // takes over the items and deletes the part's old ones, so the new list must not hold an item
    // that is already there.
    if (items.empty())
        return;
    CItemArray& slot = m_Items[part];
    for (CItem* item : slot)
        delete item;
    slot = items;
    Invalidate();
}

CItemArray* CItemSchedule::GetItems(eSchedule part)
{
    // A part that is missing and a part with an empty list both give null; HasPart draws the same
    // line.
    CScheduleItems::iterator found = m_Items.find(part);
    return found != m_Items.end() && !found->second.empty() ? &found->second : nullptr;
}

bool CItemSchedule::HasPart(eSchedule part) const
{
    CScheduleItems::const_iterator found = m_Items.find(part);
    return found != m_Items.end() && !found->second.empty();
}

void CItemSchedule::SetGridMargins(int top, int bottom)
{
    m_TopMargin = top;
    m_BottomMargin = bottom;
    Invalidate();
}

// ---- properties ----

void CItemSchedule::Set(const wxString& name, const wxString& value)
{
    Invalidate();
    // The order of the cases counts: eventarea.textmargins and eventarea.eventminheight must come
    // before the general "eventarea." case, which would otherwise take them as appearance values.
    // That case cuts off the 10-character prefix and passes on the rest. Names that match nothing
    // are offered to the shared scroll look and then to the base item.
    const long number = ToNumber(value, 0);
    if (name.CmpNoCase("weekdayarea.h") == 0)
        m_WeekdayHeight = static_cast<int>(number);
    else if (name.CmpNoCase("timearea.w") == 0)
        m_TimeWidth = static_cast<int>(number);
    else if (name.CmpNoCase("timearea.h") == 0)
        m_RowHeight = AtLeastOne(number);
    else if (name.CmpNoCase("timearea.duration") == 0)
        m_RowDuration = AtLeastOne(number);
    else if (name.CmpNoCase("daycount") == 0)
        m_DayCount = BoundCount(static_cast<int>(std::max(1L, std::min<long>(number, INT_MAX))), 1, c_MaxDayCount,
                                "daycount");
    else if (name.CmpNoCase("todayposition") == 0)
        m_TodayPosition = static_cast<int>(number);
    else if (name.CmpNoCase("alldayarea.eventminheight") == 0)
        m_AllDayMinHeight = static_cast<int>(number);
    else if (name.CmpNoCase("alldayarea.eventmaxheight") == 0)
        m_AllDayMaxHeight = static_cast<int>(number);
    else if (name.CmpNoCase("alldayarea.maxheight") == 0)
        m_AllDayStripMaxHeight = static_cast<int>(number);
    else if (name.CmpNoCase("alldayarea.preferredheight") == 0)
        m_AllDayPreferredHeight = static_cast<int>(number);
    else if (name.CmpNoCase("autoscroll") == 0)
        m_AutoScroll = number != 0;
    // Margins of any length are kept here; the inner groups take only four.
    else if (name.CmpNoCase("barmargins") == 0)
        m_Look.m_BarMargins = CUtil::ParseInts(value, ',');
    else if (name.CmpNoCase("thumbmargins") == 0)
        m_Look.m_ThumbMargins = CUtil::ParseInts(value, ',');
    else if (name.CmpNoCase("eventarea.textmargins") == 0)
        m_EventTextMargins = CUtil::ParseInts(value, ',');
    else if (name.CmpNoCase("eventarea.eventminheight") == 0)
        m_EventMinLength = static_cast<int>(number);
    else if (name.Length() > 10 && name.Left(10).CmpNoCase("eventarea.") == 0)
        m_EventAppearances.Set(0, name.Mid(10), value);
    else if (!m_Look.Set(name, value))
        CItem::Set(name, value);
}

wxString CItemSchedule::Get(const wxString& name)
{
    struct Number
    {
        const char* m_Name;
        int CItemSchedule::*m_Member;
    };
    // Pairs each plain number property with its member, so one loop serves them all. A new int
    // property needs a line here and a case in Set.
    static const Number numbers[] = {
        {"weekdayarea.h", &CItemSchedule::m_WeekdayHeight},
        {"timearea.w", &CItemSchedule::m_TimeWidth},
        {"timearea.h", &CItemSchedule::m_RowHeight},
        {"timearea.duration", &CItemSchedule::m_RowDuration},
        {"daycount", &CItemSchedule::m_DayCount},
        {"todayposition", &CItemSchedule::m_TodayPosition},
        {"alldayarea.eventminheight", &CItemSchedule::m_AllDayMinHeight},
        {"alldayarea.eventmaxheight", &CItemSchedule::m_AllDayMaxHeight},
        {"alldayarea.maxheight", &CItemSchedule::m_AllDayStripMaxHeight},
        {"alldayarea.preferredheight", &CItemSchedule::m_AllDayPreferredHeight},
        {"eventarea.eventminheight", &CItemSchedule::m_EventMinLength},
    };
    for (const Number& entry : numbers)
        if (name.CmpNoCase(entry.m_Name) == 0)
            return wxString::Format("%i", this->*entry.m_Member);
    if (name.CmpNoCase("autoscroll") == 0)
        return wxString::Format("%i", m_AutoScroll ? 1 : 0);
    wxString value;
    if (m_Look.Get(name, value))
        return value;
    // Has to stand before the prefix case below, as in Set, or the margins would be looked up
    // among the appearance values.
    if (name.CmpNoCase("eventarea.textmargins") == 0)
        return CUtil::CreateInts(m_EventTextMargins);
    if (name.Length() > 10 && name.Left(10).CmpNoCase("eventarea.") == 0)
        return m_EventAppearances.Get(0, name.Mid(10));
    return CItem::Get(name);
}

// ---- helpers ----

CCalendarManager* CItemSchedule::Store() const
{
    IItemServices* services = GetItemServices();
    return services ? services->GetCalendarManager() : nullptr;
}

wxString CItemSchedule::WindowKey() const
{
    // Skin name and window id joined by "::"; a missing skin or window leaves its half empty.
    const wxString skin = m_Skin ? m_Skin->GetSkinName() : wxString();
    return skin + "::" + (m_Window ? m_Window->GetWindowID() : wxString());
}

bool CItemSchedule::MouseInteraction() const
{
    return WindowSetting(m_Window, &CConfig::m_ScheduleMouseInteraction, true);
}

void CItemSchedule::GetHours(int& startHour, int& endHour) const
{
    // The start is kept within 0 to 23 and the end within 1 to 24, and the end is after the start:
    // 22 and 6 become 22 and 23. FollowClock divides by the difference, so it must not be 0.
    startHour = std::max(0, std::min(23, WindowSetting(m_Window, &CConfig::m_ScheduleStartHour, 0)));
    endHour = std::max(1, std::min(24, WindowSetting(m_Window, &CConfig::m_ScheduleEndHour, 24)));
    if (startHour >= endHour)
        endHour = startHour + 1;
}

int CItemSchedule::RowCount(int startHour, int endHour) const
{
    // Only whole rows count: 8 to 18 o'clock gives 20 rows of 30 minutes, but 13 rows of 45
    // minutes with the last 15 minutes left over.
    return (endHour - startHour) * 60 / m_RowDuration;
}

int CItemSchedule::MinsToHeight(int minutes) const
{
    // Multiplies before dividing, so that less is lost to rounding: with rows of 20 pixels for 30
    // minutes, 90 minutes give 60 pixels. HeightToMins is the reverse, and both rely on the row
    // height and duration being at least 1.
    return minutes * m_RowHeight / m_RowDuration;
}

int CItemSchedule::HeightToMins(int height) const
{
    return height * m_RowDuration / m_RowHeight;
}

wxPoint CItemSchedule::MapToGrid(const wxPoint& point) const
{
    const wxRect grid = m_GridGroup->GetRect();
    // Turns a window point into one of the scrolled contents, counted from below the top margin.
    // With the grid at y 100, a margin of 5 and an offset of 40, y 165 becomes 100. MapFromGrid
    // undoes exactly this, so the two must be changed together.
    return wxPoint(point.x - grid.x, point.y - grid.y - m_TopMargin + m_GridGroup->GetContentsOffset());
}

wxPoint CItemSchedule::MapFromGrid(const wxPoint& point) const
{
    const wxRect grid = m_GridGroup->GetRect();
    return wxPoint(point.x + grid.x, point.y + m_TopMargin + grid.y - m_GridGroup->GetContentsOffset());
}

void CItemSchedule::LayOutItem(CItem* item, int width, int height)
{
    // The item is laid out as if its cell began at 0,0, with sizes worked out before positions.
    // Callers that place it in a cell shift it afterwards.
    item->Create(false);
    item->CalculateWidth();
    item->CalculateHeight();
    item->CalculateX(width, nullptr);
    item->CalculateY(height, nullptr);
    item->Initialize(wxSize(width, height));
}

void CItemSchedule::AddCopies(eSchedule part, CItemGroupScroll* group, const wxRect& cell,
                              const wxDateTime* clockTime, const wxString& idPrefix)
{
    CScheduleItems::iterator found = m_Items.find(part);
    if (found == m_Items.end())
        return;
    for (CItem* item : found->second)
    {
        CItem* copy = item->Duplicate();
        // The clock gets its time before the layout, so that the layout already sees the text to
        // be shown.
        if (clockTime)
            if (CItemTime* clock = dynamic_cast<CItemTime*>(copy))
                clock->SetDate(*clockTime);
        // The prefix lets BuildContents pick these copies out again among all the children of the
        // group.
        if (!idPrefix.empty())
            copy->SetID(idPrefix + copy->GetID());
        LayOutItem(copy, cell.width, cell.height);
        copy->Translate(cell.GetPosition());
        group->AddItem(copy);
    }
}

// ---- days ----

wxDateTime CItemSchedule::GetFirstDay() const
{
    wxDateTime first = CClock::Now();
    // Position 1 puts today first, and 3 puts it third by starting two days earlier. Position 0
    // starts at the configured first day of the week instead.
    if (m_TodayPosition != 0)
        CUtil::AddDays(first, 1 - m_TodayPosition);
    else
    {
        const int firstWeekday = WindowSetting(m_Window, &CConfig::m_FirstWeekday, 1);
        const int weekday = static_cast<int>(first.GetWeekDay());
        // The remainder can be negative, so 7 is added and the remainder taken again. With Monday
        // (1) as first weekday and a Sunday (0), -1 becomes 6, and the view starts six days
        // earlier.
        CUtil::AddDays(first, -(((weekday - firstWeekday) % 7 + 7) % 7));
    }
    // The window's offset in days, which shifts the view in either of the two modes.
    if (m_Window)
        CUtil::AddDays(first, m_Window->GetScheduleDateOffset());
    return CUtil::ResetTime(first);
}

void CItemSchedule::GatherEvents(const wxDateTime& date, CEventPositionArray& timed, CEventPositionArray& allDay)
{
    // Adds the day's occurrences to the two lists. The positions are newly allocated and the
    // caller has to free them, as BuildContents does at its end. The all-day list is shared by the
    // days of one build and the timed list belongs to a single day, so a timed event across
    // midnight gets a box on each day the store reports it for.
    CCalendarManager* store = Store();
    if (!store)
        return;
    ComponentFilter filter;
    filter.m_IncludedCalendars = CUtil::ParseStrings(
        WindowSetting(m_Window, &CConfig::m_IncludedCalendars, wxString()), L";", false);
    filter.m_ExcludedCalendars = CUtil::ParseStrings(
        WindowSetting(m_Window, &CConfig::m_ExcludedCalendars, wxString()), L";", false);
    filter.m_IncludedCategories = CUtil::ParseStrings(
        WindowSetting(m_Window, &CConfig::m_IncludedCategories, wxString()), L";", false);
    filter.m_ExcludedCategories = CUtil::ParseStrings(
        WindowSetting(m_Window, &CConfig::m_ExcludedCategories, wxString()), L";", false);
    // Every occurrence of the day has a box: a series may have several.
    CDayOccurrenceArray occurrences;
    m_StoreQueries++;
    store->GetOccurrences(occurrences, date,
                          CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS, &filter);

    wxDateTime dayStart = date;
    CUtil::ResetTime(dayStart);
    // The last second of the day, not the next midnight: CreateTimedEvents reads only hour and
    // minute, and midnight would count as minute 0 and give a negative length.
    const wxDateTime dayEnd = dayStart + wxTimeSpan::Milliseconds(c_DayMillis - 1000);
    for (const DayOccurrence& occurrence : occurrences)
    {
        CalendarComponent* component = occurrence.m_Item;
        const wxDateTime start = occurrence.m_Start;
        const wxDateTime end = start.IsValid() ? start + wxTimeSpan::Milliseconds(occurrence.m_Duration) : start;
        // Read with the item's times when the store first filed it.
        const bool isAllDay = CCalendarManager::GetTimes(component).m_AllDay;
        EventPosition* position = nullptr;
        if (isAllDay)
        {
            bool listed = false;
            // An all-day event over several days can turn up in the query of each of them, but
            // gets one box across the strip. The start is compared too, so another occurrence of
            // the same series keeps its own box.
            for (const EventPosition* existing : allDay)
                if (existing->m_Component == component && existing->m_Start.IsEqualTo(start))
                {
                    listed = true;
                    break;
                }
            if (listed)
                continue;
            position = new EventPosition;
            position->m_Component = component;
            position->m_Start = start;
            position->m_End = end;
            position->m_Occurrence = start;
            // CreateAllDayEvents does not cover the day on which a box ends. A task's end is
            // therefore moved on by one day: from the 3rd to the 5th it then covers three days.
            if (component->m_Component && icalcomponent_isa(component->m_Component) == ICAL_VTODO_COMPONENT &&
                position->m_End.IsValid())
                position->m_End += wxTimeSpan::Milliseconds(c_DayMillis);
            // An end that is missing or not after the start becomes ten minutes past the start.
            // That is still the same day as a rule, and the box is widened to one full day later.
            if (!position->m_End.IsValid() || !start.IsValid() || position->m_End <= start)
                position->m_End = start + wxTimeSpan::Minutes(c_DefaultMinutes);
            allDay.push_back(position);
            continue;
        }
        position = new EventPosition;
        position->m_Component = component;
        position->m_Start = start;
        position->m_End = end;
        // Keeps the true start of the occurrence, while m_Start may be cut to the beginning of the
        // day below.
        position->m_Occurrence = start;
        // Without a length the box would have no height of its own and could not be compared with
        // its neighbours.
        if (start.IsValid() && end.IsEqualTo(start))
            position->m_End = start + wxTimeSpan::Minutes(c_DefaultMinutes);
        if (position->m_Start.IsValid() && position->m_Start < dayStart)
            position->m_Start = dayStart;
        if (position->m_End.IsValid() && position->m_End > dayEnd)
            position->m_End = dayEnd;
        timed.push_back(position);
    }
}

int CItemSchedule::CheckEventOverlap(CEventPositionArray& positions, bool compareDates)
{
    // The leading :: calls the free function; without it the method would call itself.
    return ::CheckEventOverlap(positions, compareDates);
}

// ---- layout ----

void CItemSchedule::Create(bool reExpand)
{
    CItem::Create(reExpand);
    for (CItemGroupScroll* group : {m_GridGroup, m_AllDayGroup})
    {
        // The scroll look is kept in one place and copied to both groups before they are created,
        // so that they look alike.
        m_Look.CopyTo(*group);
        group->Create(false);
    }
    if (m_Window)
        m_Window->SetScheduleDayCount(m_DayCount);
}

CItemSchedule::LayoutInputs CItemSchedule::LayoutKey() const
{
    // Collects what the built contents depend on apart from the store's records: dates, hours,
    // size and settings. Initialize and ShowsChanged compare it with the key of the last build. A
    // setting that BuildContents or the boxes newly depend on has to be added here, or a change to
    // it would leave the old contents standing.
    LayoutInputs key;
    key.m_Valid = true;
    const wxDateTime now = CClock::Now();
    key.m_FirstDay = GetFirstDay().GetValue().GetValue();
    key.m_Today = CClock::Today().GetValue().GetValue();
    GetHours(key.m_StartHour, key.m_EndHour);
    if (HasPart(SCHEDULE_TIME_NOW))
    {
        const int nowMinutes = now.GetHour() * 60 + now.GetMinute();
        const int rows = RowCount(key.m_StartHour, key.m_EndHour);
        // Finds the rows whose labels show the current hour, by the same test as the label loop in
        // BuildContents; the two must stay in step. From 8 o'clock with 30-minute rows, 10:10
        // marks rows 3 (9:30) and 4 (10:00). The key so changes when other labels are due, not
        // with each minute.
        for (int row = 0; row <= rows; row++)
        {
            if (key.m_StartHour + row * m_RowDuration / 60 > 23)
                break;
            const int start = key.m_StartHour * 60 + row * m_RowDuration;
            if (start <= nowMinutes && nowMinutes < start + 60)
            {
                if (key.m_NowFirst < 0)
                    key.m_NowFirst = row;
                key.m_NowLast = row;
            }
        }
    }
    key.m_Size = m_Rect.GetSize();
    // What the day queries find and what the boxes show.
    const bool flags[] = {
        WindowSetting(m_Window, &CConfig::m_ScheduleShowDescriptions, true),
        WindowSetting(m_Window, &CConfig::m_ScheduleShowStartTime, false),
        WindowSetting(m_Window, &CConfig::m_ScheduleShowEndTime, false),
        WindowSetting(m_Window, &CConfig::m_ScheduleShowLocation, false),
        WindowSetting(m_Window, &CConfig::m_ScheduleShowCalendar, false),
        WindowSetting(m_Window, &CConfig::m_ShowUrlIcons, true),
        GeneralSetting(&CConfig::m_AddYears, false),
        GeneralSetting(&CConfig::m_ShowTasksInCalendar, false),
        GeneralSetting(&CConfig::m_TodoListHideCompleted, false),
        GeneralSetting(&CConfig::m_TodoListHideCanceled, false),
    };
    // One bit per setting. The bits are only compared with those of another key, so their order
    // has no meaning.
    for (size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); i++)
        key.m_Flags |= flags[i] ? 1 << i : 0;
    const CConfig* config = GetCoreConfig();
    // The separators keep a value in one field from looking like the same value in the next one.
    key.m_Texts << WindowSetting(m_Window, &CConfig::m_IncludedCalendars, wxString()) << "|"
                << WindowSetting(m_Window, &CConfig::m_ExcludedCalendars, wxString()) << "|"
                << WindowSetting(m_Window, &CConfig::m_IncludedCategories, wxString()) << "|"
                << WindowSetting(m_Window, &CConfig::m_ExcludedCategories, wxString()) << "|"
                << (config ? config->m_TimeFormat.m_Value : wxString());
    return key;
}

void CItemSchedule::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    DeleteDragItems();
    // Makes FollowClock act at the next draw instead of waiting for the minute to pass, because
    // the scroll position and the line may need setting anew.
    m_LastRefresh = wxDateTime();
    CCalendarManager* store = Store();
    const LayoutInputs key = LayoutKey();
    // The contents are rebuilt only when the inputs, the store or its generation differ from those
    // of the last build; otherwise the existing children stay.
    if (!(key == m_LayoutKey && store == m_LayoutStore && (!store || store->GetGeneration() == m_LayoutGeneration)))
    {
        m_LayoutStore = store;
        m_LayoutGeneration = store ? store->GetGeneration() : 0;
        BuildContents();
        m_LayoutKey = key;
    }
    // Done even without a rebuild: the key holds the schedule's size but not its place, so the
    // item may have moved.
    PlaceGroups();
}

bool CItemSchedule::ShowsChanged(const StoreChanges& changes)
{
    // Tells whether a change in the store can alter what is shown, and says yes when in doubt.
    // With other inputs or another store than at the last build, the records it gathered are no
    // basis for an answer.
    if (changes.m_Everything || !m_LayoutKey.m_Valid || Store() != m_LayoutStore || !(LayoutKey() == m_LayoutKey))
        return true;
    // Records on show come first: one that has moved out of the visible days must still lead to a
    // new layout, though the range test below would not find it.
    for (const CalendarComponent* record : m_Gathered)
        if (changes.Touches(record))
            return true;
    const wxDateTime first = GetFirstDay();
    const wxDateTime end = PlusDays(first, std::max(1, m_DayCount));
    for (const auto& change : changes.m_Records)
    {
        // Such an entry is skipped before its record pointer is used.
        if (!change.second)
            continue;
        CalendarComponent* record = const_cast<CalendarComponent*>(change.first);
        // A record not shown so far matters only if it may fall between the first visible day and
        // the day after the last. One without a component cannot be asked and counts as a change.
        if (!record->m_Component || CCalendarManager::MayOccurBetween(record, first, end))
            return true;
    }
    return false;
}

void CItemSchedule::BuildContents()
{
    // Makes the children of both groups anew: time labels, grid cells, all-day strip, timed boxes
    // and the current-time line. Events are gathered for all days before any box is made, because
    // the height of the strip depends on how many all-day rows there are. The results that
    // PlaceGroups needs are left in members.
    Changed();
    m_GridGroup->DeleteAllItems();
    m_AllDayGroup->DeleteAllItems();
    // The preparation is done once per event template and shared by the boxes made from it in
    // CreateEvent; the prepared items are deleted at the end of the build.
    CScheduleItems::iterator templates = m_Items.find(SCHEDULE_EVENT);
    if (templates != m_Items.end())
        for (const CItem* item : templates->second)
            if (const CItemScheduleEvent* box = dynamic_cast<const CItemScheduleEvent*>(item))
                if (CItemScheduleEvent* prepared = box->PrepareBox())
                    m_PreparedBoxes[item] = prepared;

    const wxDateTime now = CClock::Now();
    const wxDateTime firstDay = GetFirstDay();
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    const int rows = RowCount(startHour, endHour);
    const int nowMinutes = now.GetHour() * 60 + now.GetMinute();
    const int dayCount = std::max(1, m_DayCount);
    // What the time column and the scroll bar leave is split evenly, and the remainder stays
    // unused: 700 pixels less 50 for both give seven days of 92, with 6 left over.
    m_DayWidth = (m_Rect.width - (m_Look.m_ScrollBarWidth + m_TimeWidth)) / dayCount;
    const int dayWidth = m_DayWidth;

    // Time labels; a grid that ends before midnight is labelled on its
    // bottom edge too.
    for (int row = 0; row <= rows; row++)
    {
        // Hour 24 cannot be set on a label, so a grid that runs to midnight gets none on its
        // bottom edge.
        if (startHour + row * m_RowDuration / 60 > 23)
            break;
        const int start = startHour * 60 + row * m_RowDuration;
        eSchedule part = SCHEDULE_TIME_NORMAL;
        // A label counts as current for a full hour from its start, whatever the row duration, so
        // with short rows several labels can be marked at once.
        if (start <= nowMinutes && nowMinutes < start + 60 && HasPart(SCHEDULE_TIME_NOW))
            part = SCHEDULE_TIME_NOW;
        wxDateTime label = firstDay;
        label.SetHour(static_cast<wxDateTime::wxDateTime_t>(start / 60));
        label.SetMinute(static_cast<wxDateTime::wxDateTime_t>(start % 60));
        AddCopies(part, m_GridGroup, wxRect(0, row * m_RowHeight + m_TopMargin, m_TimeWidth, m_RowHeight), &label);
    }

    // Grid cells and each day's events.
    std::vector<CEventPositionArray> days(static_cast<size_t>(dayCount));
    CEventPositionArray allDay;
    for (int d = 0; d < dayCount; d++)
    {
        const wxDateTime date = PlusDays(firstDay, d);
        const bool today = date.IsSameDate(now);
        const bool weekend = IsWeekend(date);
        for (int row = 0; row < rows; row++)
        {
            const bool odd = row % 2 != 0;
            eSchedule part = odd ? SCHEDULE_GRID_ODD : SCHEDULE_GRID_EVEN;
            const eSchedule todayPart = odd ? SCHEDULE_GRID_ODD_TODAY : SCHEDULE_GRID_EVEN_TODAY;
            const eSchedule weekendPart = odd ? SCHEDULE_GRID_ODD_WEEKEND : SCHEDULE_GRID_EVEN_WEEKEND;
            // Today goes before the weekend. Each special part is used only if the skin has it, so
            // a Saturday that is today falls back to the weekend part, then to the plain one.
            if (today && HasPart(todayPart))
                part = todayPart;
            else if (weekend && HasPart(weekendPart))
                part = weekendPart;
            AddCopies(part, m_GridGroup,
                      wxRect(m_TimeWidth + d * dayWidth, row * m_RowHeight + m_TopMargin, dayWidth, m_RowHeight),
                      nullptr);
        }
        GatherEvents(date, days[static_cast<size_t>(d)], allDay);
    }
    // Notes the records behind the boxes while the positions still exist; ShowsChanged asks about
    // them later.
    m_Gathered.clear();
    for (const CEventPositionArray& day : days)
        for (const EventPosition* position : day)
            m_Gathered.push_back(position->m_Component);
    for (const EventPosition* position : allDay)
        m_Gathered.push_back(position->m_Component);

    // The all-day strip: its rows shrink towards the minimum height when
    // there are more than the preferred height holds.
    const int allDayRows = CheckEventOverlap(allDay, false);
    int rowHeight = m_AllDayMaxHeight;
    // With a maximum of 20, a preferred height of 60 and a minimum of 10, five rows shrink to 12
    // each. Eight rows would get 7, so they take the minimum of 10 and need 80 in all.
    if (m_AllDayPreferredHeight < allDayRows * rowHeight)
        rowHeight = std::max(m_AllDayPreferredHeight / allDayRows, m_AllDayMinHeight);
    const int allDayHeight = allDayRows * rowHeight;
    m_Rows = rows;
    m_AllDayHeight = allDayHeight;
    // The strip shows no more than its maximum height; the full height goes to the group as its
    // contents size, so the rest can be scrolled to.
    m_AllDayVisible = std::min(allDayHeight, m_AllDayStripMaxHeight);
    for (int d = 0; d < dayCount; d++)
    {
        const wxDateTime date = PlusDays(firstDay, d);
        eSchedule part = SCHEDULE_ALLDAY_NORMAL;
        if (date.IsSameDate(now) && HasPart(SCHEDULE_ALLDAY_TODAY))
            part = SCHEDULE_ALLDAY_TODAY;
        else if (IsWeekend(date) && HasPart(SCHEDULE_ALLDAY_WEEKEND))
            part = SCHEDULE_ALLDAY_WEEKEND;
        // No time column is added to x here: PlaceGroups puts this group to the right of that
        // column, while the grid group includes it.
        AddCopies(part, m_AllDayGroup, wxRect(d * dayWidth, 0, dayWidth, allDayHeight), nullptr);
    }
    CreateAllDayEvents(allDay, rowHeight, dayWidth);

    for (int d = 0; d < dayCount; d++)
    {
        CEventPositionArray& timed = days[static_cast<size_t>(d)];
        // The number of side-by-side columns the day needs; each box gets its share of the day's
        // width.
        const int columns = CheckEventOverlap(timed, false);
        CreateTimedEvents(timed, m_TimeWidth + d * dayWidth, dayWidth / columns);
    }

    // The current-time line, moved once a minute by Draw.
    if (HasPart(SCHEDULE_CURRENT_TIME))
    {
        // From 8 o'clock with 20 pixels per 30 minutes, 10:15 is 135 minutes in and lies 90 pixels
        // below the top margin. FollowClock uses the same formula, so change both.
        const int y = m_RowHeight * (nowMinutes - startHour * 60) / m_RowDuration + m_TopMargin;
        AddCopies(SCHEDULE_CURRENT_TIME, m_GridGroup, wxRect(0, y, m_Rect.width, 1), &now, "schedule.currenttime.");
    }

    // The positions were needed for the layout only. m_Gathered holds the records themselves and
    // is not affected.
    for (CEventPositionArray& timed : days)
        DeleteEventPositions(timed);
    DeleteEventPositions(allDay);
    for (auto& prepared : m_PreparedBoxes)
        delete prepared.second;
    m_PreparedBoxes.clear();

    // These pointers belong to the grid group and hold until its items are next deleted, so they
    // are collected again in every build.
    m_ClockLine.clear();
    m_ClockLineHasClock = false;
    for (CItem* child : m_GridGroup->GetItems())
        if (child->GetID().StartsWith("schedule.currenttime."))
        {
            m_ClockLine.push_back(child);
            m_ClockLineHasClock = m_ClockLineHasClock || typeid(*child) == typeid(CItemTime);
        }
}

void CItemSchedule::PlaceGroups()
{
    // The groups: the grid below the headers and the all-day strip.
    const int dayCount = std::max(1, m_DayCount);
    // Width, rows and strip heights come from the last BuildContents, which Initialize may have
    // skipped this time.
    const int dayWidth = m_DayWidth;
    const int rows = m_Rows;
    const int allDayHeight = m_AllDayHeight;
    const int allDayVisible = m_AllDayVisible;
    // The grid starts below the headers and the visible part of the strip, so its height shrinks
    // as the strip grows.
    const int gridTop = m_Rect.y + m_WeekdayHeight + allDayVisible;
    const int gridHeight = m_Rect.height - m_WeekdayHeight - allDayVisible;
    m_GridGroup->Set("x1", wxString::Format("%i", m_Rect.x));
    m_GridGroup->Set("y1", wxString::Format("%i", gridTop));
    m_GridGroup->Set("x2", wxString::Format("%i", m_Rect.x + m_Rect.width));
    m_GridGroup->Set("y2", wxString::Format("%i", m_Rect.y + m_Rect.height));
    m_GridGroup->SetRect(wxRect(m_Rect.x, gridTop, m_Rect.width, gridHeight));
    m_GridGroup->SetContentsSize(
        wxSize(dayWidth * dayCount + m_TimeWidth, rows * m_RowHeight + m_TopMargin + m_BottomMargin));
    // Without autoscroll the stored scroll position is put back; with it, FollowClock sets the
    // position at the next draw.
    if (!m_AutoScroll)
        m_GridGroup->SetScrollOffset(WindowSetting(m_Window, &CConfig::m_ScrollGroupPosition, 0), true);

    const int allDayTop = m_Rect.y + m_WeekdayHeight;
    m_AllDayGroup->Set("x1", wxString::Format("%i", m_Rect.x + m_TimeWidth));
    m_AllDayGroup->Set("y1", wxString::Format("%i", allDayTop));
    m_AllDayGroup->Set("x2", wxString::Format("%i", m_Rect.x + m_Rect.width));
    m_AllDayGroup->Set("y2", wxString::Format("%i", allDayTop + allDayVisible));
    m_AllDayGroup->SetRect(wxRect(m_Rect.x + m_TimeWidth, allDayTop, m_Rect.width - m_TimeWidth, allDayVisible));
    m_AllDayGroup->SetContentsSize(wxSize(dayWidth * dayCount, allDayHeight));

    // Half a row, or a whole one when half would be under 10 pixels.
    m_SnapStep = m_RowHeight / 2.0;
    if (m_SnapStep < 10)
        m_SnapStep = m_RowHeight;
}

void CItemSchedule::CreateAllDayEvents(CEventPositionArray& positions, int rowHeight, int dayWidth)
{
    if (positions.empty())
        return;
    const wxDateTime firstDay = GetFirstDay();
    for (const EventPosition* position : positions)
    {
        const int first = CCalendarManager::DifferenceInDays(firstDay, position->m_Start);
        const int last = CCalendarManager::DifferenceInDays(firstDay, position->m_End);
        // The box is cut to the visible days, and the day it ends on is left out. An event from
        // the day before the first one up to the third day has first -1 and last 2, so it covers
        // columns 0 and 1. One that starts and ends on the same day still gets one column.
        const int left = std::max(first, 0);
        const int right = std::min(std::max(last, first + 1), m_DayCount);
        const wxRect rect(left * dayWidth, (position->m_Column - 1) * rowHeight, (right - left) * dayWidth,
                          position->m_Span * rowHeight);
        CreateEvent(m_AllDayGroup, position->m_Component, rect, position->m_Start, position->m_Occurrence);
    }
}

void CItemSchedule::CreateTimedEvents(CEventPositionArray& positions, int x, int columnWidth)
{
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    // Pixels per hour: rows of 20 pixels for 30 minutes give 40.
    const int perHour = m_RowHeight * 60 / m_RowDuration;
    for (const EventPosition* position : positions)
    {
        if (!position->m_Start.IsValid() || !position->m_End.IsValid())
            continue;
        const int startMinutes = position->m_Start.GetHour() * 60 + position->m_Start.GetMinute();
        const int endMinutes = position->m_End.GetHour() * 60 + position->m_End.GetMinute();
        // Short events are stretched to the minimum length, and without a minimum to at least one
        // minute.
        int length = std::max(endMinutes - startMinutes, m_EventMinLength);
        if (length <= 0)
            length = 1;
        // Columns count from 1. With the grid from 8 o'clock and 40 pixels per hour, an event at
        // 9:15 starts 75 * 40 / 60 = 50 pixels below the top margin.
        const wxRect rect(x + (position->m_Column - 1) * columnWidth,
                          (startMinutes - startHour * 60) * perHour / 60 + m_TopMargin, position->m_Span * columnWidth,
                          length * perHour / 60);
        CreateEvent(m_GridGroup, position->m_Component, rect, position->m_Start, position->m_Occurrence);
    }
}

void CItemSchedule::CreateEvent(CItemGroupScroll* group, CalendarComponent* component, const wxRect& rect,
                                const wxDateTime& date, const wxDateTime& occurrence)
{
    CScheduleItems::iterator found = m_Items.find(SCHEDULE_EVENT);
    if (found == m_Items.end())
        return;
    const CAppearanceItemArray own = m_EventAppearances.GetAppearances(0);
    // Makes one box for each template item of the event part that is an event item; others are
    // passed over.
    for (CItem* item : found->second)
    {
        const CItemScheduleEvent* box = dynamic_cast<const CItemScheduleEvent*>(item);
        if (!box)
            continue;
        const auto prepared = m_PreparedBoxes.find(item);
        CItemScheduleEvent* event = box->MakeBox(component, rect, date, own, m_EventTextMargins,
                                                 prepared != m_PreparedBoxes.end() ? prepared->second : nullptr);
        // The date given to MakeBox may be cut to the day's start, so the true start of the
        // occurrence is handed over separately.
        event->SetOccurrence(occurrence);
        group->AddItem(event);

        // A link button in the bottom-right corner of a box tall enough.
        const bool showLinks = WindowSetting(m_Window, &CConfig::m_ShowUrlIcons, true);
        wxString url;
        if (component && component->m_Component)
            CUtil::GetProperty(component->m_Component, ICAL_URL_PROPERTY, url);
        // The button is 12 pixels high and set 13 from the lower and right edges, so a lower box
        // has no room for it.
        if (!showLinks || rect.height <= 12 || url.empty())
            continue;
        wxString target = url;
        CUtil::CleanText(target, true);
        CItemButton* button = new CItemButton(m_Skin, m_Window);
        button->SetID("linkbutton");
        button->SetElement("internal.button.globe");
        button->Set("x1", wxString::Format("%i", rect.x + rect.width - 13));
        button->Set("y1", wxString::Format("%i", rect.y + rect.height - 13));
        button->Set("w", "12");
        button->Set("h", "12");
        button->CopyToRaw();
        button->SetTooltip(target);
        Action* action = new Action;
        action->m_Name = "Global_LaunchUrl";
        action->m_Arguments.Add(target);
        button->SetLeftAction(action);
        // Its x1 and y1 are already in the group's coordinates, so unlike the copies in AddCopies
        // it is not shifted afterwards.
        LayOutItem(button, rect.width, rect.height);
        group->AddItem(button);
    }
}

// ---- tooltips ----

void CItemSchedule::AddTooltips()
{
    m_AllDayGroup->AddTooltips();
    m_GridGroup->AddTooltips();
}

void CItemSchedule::ClearTooltips()
{
    m_AllDayGroup->ClearTooltips();
    m_GridGroup->ClearTooltips();
}

TooltipClient* CItemSchedule::GetToolTip(const wxPoint& point)
{
    // The two groups cover different areas of the schedule; a point over the weekday headers or
    // the all-day title gives null.
    if (m_AllDayGroup->GetRect().Contains(point))
        return m_AllDayGroup->GetToolTip(point);
    if (m_GridGroup->GetRect().Contains(point))
        return m_GridGroup->GetToolTip(point);
    return nullptr;
}

// ---- drawing ----

void CItemSchedule::DrawItem(CItem* item, const wxRect& cell, wxBitmap& target)
{
    // Draws the template itself instead of a copy. It is laid out anew for each cell, so one item
    // can serve several days in turn and keeps the rectangle of the last.
    LayOutItem(item, cell.width, cell.height);
    wxRect rect = item->GetRect();
    rect.Offset(cell.GetPosition());
    item->SetRect(rect);
    item->Draw(target);
}

bool CItemSchedule::DrawInputs::operator==(const DrawInputs& other) const
{
    // An invalid key equals nothing, not even another invalid one. Draw relies on this: it uses an
    // empty key whenever the picture may not be reused.
    if (!m_Valid || !other.m_Valid)
        return false;
    for (int i = 0; i < 2; i++)
        if (m_GroupRects[i] != other.m_GroupRects[i] || m_Contents[i] != other.m_Contents[i] ||
            m_Scroll[i] != other.m_Scroll[i] || m_Thumb[i] != other.m_Thumb[i])
            return false;
    return m_Serial == other.m_Serial && m_Look == other.m_Look && m_Target == other.m_Target &&
           m_Rect == other.m_Rect && m_FirstDay == other.m_FirstDay && m_Today == other.m_Today &&
           m_Clock == other.m_Clock && m_StartHour == other.m_StartHour && m_EndHour == other.m_EndHour &&
           m_Flags == other.m_Flags;
}

CItemSchedule::DrawInputs CItemSchedule::DrawKey(const wxBitmap& target) const
{
    // Collects what the finished picture depends on besides the pixels below it. Whatever newly
    // affects drawing has to be added here or raise the draw serial, or Draw would show an old
    // picture.
    DrawInputs key;
    key.m_Valid = true;
    key.m_Serial = m_DrawSerial;
    key.m_Look = m_Skin ? m_Skin->GetLookGeneration() : 0;
    key.m_Target = target.GetSize();
    key.m_Rect = m_Rect;
    key.m_FirstDay = GetFirstDay().GetValue().GetValue();
    key.m_Today = CClock::Today().GetValue().GetValue();
    // The current-time line stands at the minute its clock was last read;
    // a clock on it shows the very moment.
    if (!m_ClockLine.empty() && m_LastRefresh.IsValid())
    {
        key.m_Clock = m_LastRefresh.GetValue().GetValue();
        // Rounded down to the minute when the line has no clock, as the line itself moves by whole
        // minutes at most.
        if (!m_ClockLineHasClock)
            key.m_Clock = CUtil::FloorDiv(key.m_Clock, 60000LL);
    }
    GetHours(key.m_StartHour, key.m_EndHour);
    key.m_Flags = (WindowSetting(m_Window, &CConfig::m_ScheduleShowDescriptions, true) ? 1 : 0) |
                  (WindowSetting(m_Window, &CConfig::m_AddSkinRectangles, false) ? 2 : 0);
    // Scrolling, hovering or dragging changes the picture without a new layout, so the state of
    // both groups is part of the key.
    const CItemGroupScroll* groups[] = {m_GridGroup, m_AllDayGroup};
    for (int i = 0; i < 2; i++)
    {
        key.m_GroupRects[i] = groups[i]->GetRect();
        key.m_Contents[i] = groups[i]->GetContentsSize();
        key.m_Scroll[i] = groups[i]->GetScrollPosition();
        key.m_Thumb[i] = groups[i]->GetThumbState() | (groups[i]->IsDragging() ? 4 : 0);
    }
    return key;
}

bool CItemSchedule::StaticContent()
{
    // The answer holds as long as the draw serial does, so the children are not walked at each
    // draw.
    if (m_StaticKnown && m_StaticSerial == m_DrawSerial)
        return m_Static;
    // A single child or directly drawn template that may change by itself, such as a clock without
    // a fixed date, rules out reuse for the whole schedule.
    m_Static = true;
    for (const CItemGroupScroll* group : {m_GridGroup, m_AllDayGroup})
        for (const CItem* child : group->GetItems())
            m_Static = m_Static && DrawsFromItsState(child, false);
    // The weekday headers' clocks are given their day before each draw.
    for (const auto& part : m_Items)
    {
        const bool header = part.first == SCHEDULE_WEEKDAY_NORMAL || part.first == SCHEDULE_WEEKDAY_TODAY ||
                            part.first == SCHEDULE_WEEKDAY_WEEKEND;
        if (header || part.first == SCHEDULE_ALLDAY_TITLE)
            for (const CItem* item : part.second)
                m_Static = m_Static && DrawsFromItsState(item, header);
    }
    m_StaticKnown = true;
    m_StaticSerial = m_DrawSerial;
    return m_Static;
}

void CItemSchedule::FollowClock()
{
    const wxDateTime now = CClock::Now();
    // Runs at once after Initialize, which clears m_LastRefresh, and after that only when more
    // than a minute has passed.
    if (m_LastRefresh.IsValid() && (now - m_LastRefresh).GetMilliseconds() <= 60000)
        return;
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    m_LastRefresh = now;
    const int minutes = (now.GetHour() - startHour) * 60 + now.GetMinute();
    if (m_AutoScroll)
    {
        const long long contents = m_GridGroup->GetContentsSize().y;
        // Computed in long long so that the product cannot overflow an int. At 135 minutes into a
        // day of 600, contents of 960 pixels give an offset of 216.
        const int offset = static_cast<int>(minutes * contents / ((endHour - startHour) * 60));
        // Puts the current time about 30 percent below the top of the view: offset 216 in a grid
        // 400 high gives 96, and rows of 40 pixels bring it back to 80.
        int top = static_cast<int>(offset - 0.3 * m_GridGroup->GetRect().height);
        // The view starts at an hour's line: the first label is not cut
        // in half by the top of the grid.
        if (m_RowHeight > 0 && top > 0)
            top -= top % m_RowHeight;
        m_GridGroup->SetScrollOffset(top, false);
    }
    const int y = m_RowHeight * minutes / m_RowDuration + m_TopMargin;
    for (CItem* child : m_ClockLine)
    {
        if (CItemTime* clock = dynamic_cast<CItemTime*>(child))
            clock->SetDate(now);
        // Laid out afresh before the shift, so that y counts from 0 and not from where the line
        // stood a minute ago.
        LayOutItem(child, m_Rect.width, 1);
        child->Translate(wxPoint(0, y));
    }
}

wxRect CItemSchedule::Draw(wxBitmap& target)
{
    // Once a minute: the current-time line and, with autoscroll, the scroll
    // position follow the clock.
    FollowClock();
    const bool reusable = StaticContent();
    // Taken after FollowClock, which can change the scroll position and the refresh time that go
    // into the key.
    const DrawInputs key = reusable ? DrawKey(target) : DrawInputs();
    // The kept picture is reused only if the inputs are the same and the target holds the same
    // pixels as before the last drawing. The items are drawn over what is already there, so
    // another background would give another result.
    if (key == m_DrawKey && WalkPixels(target, m_DrawnOnto, PIXELS_COMPARE) &&
        WalkPixels(target, m_DrawnPicture, PIXELS_WRITE))
    {
        m_ReusedDraws++;
        return m_Rect;
    }
    // Cleared before drawing, so that an old key cannot match if the new picture is not kept.
    m_DrawKey = DrawInputs();
    // The background has to be read before DrawContents paints over it.
    const bool kept = reusable && WalkPixels(target, m_DrawnOnto, PIXELS_READ);
    DrawContents(target);
    if (kept && WalkPixels(target, m_DrawnPicture, PIXELS_READ))
        m_DrawKey = key;
    else
    {
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<unsigned char>().swap(m_DrawnOnto);
        std::vector<unsigned char>().swap(m_DrawnPicture);
    }
    return m_Rect;
}

void CItemSchedule::DrawContents(wxBitmap& target)
{
    const int x0 = m_Rect.x + m_TimeWidth;
    const wxDateTime now = CClock::Now();
    const wxDateTime firstDay = GetFirstDay();

    for (int d = 0; d < m_DayCount; d++)
    {
        const wxDateTime date = PlusDays(firstDay, d);
        eSchedule part = SCHEDULE_WEEKDAY_NORMAL;
        if (date.IsSameDate(now) && HasPart(SCHEDULE_WEEKDAY_TODAY))
            part = SCHEDULE_WEEKDAY_TODAY;
        else if (IsWeekend(date) && HasPart(SCHEDULE_WEEKDAY_WEEKEND))
            part = SCHEDULE_WEEKDAY_WEEKEND;
        CItemArray* items = GetItems(part);
        if (!items)
            continue;
        for (CItem* item : *items)
        {
            // The same header items serve all days of their kind, so the date has to be set right
            // before each drawing.
            if (CItemTime* clock = dynamic_cast<CItemTime*>(item))
                clock->SetDate(date);
            DrawItem(item, wxRect(x0 + d * m_DayWidth, m_Rect.y, m_DayWidth, m_WeekdayHeight), target);
        }
    }
    // The title stands left of the strip in the time column and always has the preferred height,
    // however many rows the strip has.
    if (CItemArray* title = GetItems(SCHEDULE_ALLDAY_TITLE))
        for (CItem* item : *title)
            DrawItem(item, wxRect(m_Rect.x, m_Rect.y + m_WeekdayHeight, m_TimeWidth, m_AllDayPreferredHeight),
                     target);

    m_AllDayGroup->Draw(target);
    m_GridGroup->Draw(target);
}
