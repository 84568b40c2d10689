/*
 * Shows the events and calendar tasks of one day as bars along a horizontal or vertical time axis,
 * with hour labels and a box that grows up to the current time. Initialize fixes the range of
 * hours and BuildBars turns the store's components into boxes, so both must run before there is
 * anything to draw or hit. The bars keep pointers to the store's components; drawing, tooltips and
 * double clicks therefore call EnsureCurrent first, which rebuilds them when the store or its
 * generation has changed. The list of bars is shared and sorted in place, by start or by length,
 * so a method that depends on an order sorts again before it uses the list.
 */
#include "ItemDayBar.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "DateFormat.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementTextable.h"
#include "ItemGeometry.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"
#include "TimeConverter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Takes the first number of a comma-separated list, so "1,5" gives 1; a text without numbers gives
// 0.
int ReadInt(const wxString& text)
{
    const wxArrayInt values = CUtil::ParseInts(text, ',');
    return values.empty() ? 0 : values[0];
}

// Compares without regard to case and hands back the rest of the name: "timearea.align" with the
// prefix "timearea." gives "align". On a mismatch attribute keeps its value.
bool Prefixed(const wxString& name, const char* prefix, wxString& attribute)
{
    const size_t length = strlen(prefix);
    if (name.length() < length || name.Left(length).CmpNoCase(prefix) != 0)
        return false;
    attribute = name.Mid(length);
    return true;
}

// The bars are sorted in place with the item's comparators.
void Sort(std::vector<BarPosition*>& bars, int (*compare)(BarPosition**, BarPosition**))
{
    // The comparators take pointers to list elements, hence the addresses of a and b. std::sort is
    // not stable: bars that compare equal may change places from one call to the next.
    std::sort(bars.begin(), bars.end(), [compare](BarPosition* a, BarPosition* b) { return compare(&a, &b) < 0; });
}
} // namespace

CItemDayBar::CItemDayBar(CSkin* skin, IItemWindow* window) : CItem(skin, window)
{
    // Margins are read by index: 0 left, 1 top, 2 right, 3 bottom. Four zeros make the areas fill
    // the whole item until the skin sets others.
    for (int i = 0; i < 4; i++)
    {
        m_TimeAreaMargins.Add(0);
        m_EventAreaMargins.Add(0);
        m_CurrentTimeMargins.Add(0);
    }
    m_UpdateRate = 60000;
}

CItemDayBar::CItemDayBar(const CItemDayBar* other)
    : CItem(other),
      m_Layout(other->m_Layout),
      m_AmPm(other->m_AmPm),
      m_ShowText(other->m_ShowText),
      m_TimeAreaMargins(other->m_TimeAreaMargins),
      m_EventAreaMargins(other->m_EventAreaMargins),
      m_CurrentTimeMargins(other->m_CurrentTimeMargins)
{
    // The bars are left out of the copy on purpose of ownership: each item deletes its own in the
    // destructor, and shared pointers would be deleted twice.
    m_Appearances = other->m_Appearances;
}

CItemDayBar::~CItemDayBar()
{
    DeleteBars();
}

CItem* CItemDayBar::Duplicate() const
{
    return new CItemDayBar(this);
}

void CItemDayBar::Create(bool reExpand)
{
    CItem::Create(reExpand);
    // A one-day schedule window: it gets the one-day stepping keys and menus.
    if (m_Window)
        m_Window->SetScheduleDayCount(1);
}

// Today moved by the window's date offset, so an offset of 1 shows tomorrow. The time is cut off,
// because GetMinutes and the range checks need the start of the day.
wxDateTime CItemDayBar::GetDay() const
{
    wxDateTime day = CClock::Today();
    const int offset = m_Window ? m_Window->GetScheduleDateOffset() : 0;
    if (offset != 0)
        CUtil::AddDays(day, offset);
    return CUtil::ResetTime(day);
}

// Minutes since the start of day, held within 0 to 1440, so that an event crossing midnight is
// split between its days. One from 23:00 to 01:00 gives 1380 to 1440 on the first day and 0 to 60
// on the second. An invalid time gives 0.
int CItemDayBar::GetMinutes(const wxDateTime& day, const wxDateTime& time)
{
    if (!time.IsValid() || time < day)
        return 0;
    wxDateTime next = day;
    CUtil::AddDays(next, 1);
    if (time >= next)
        return 1440;
    return time.GetHour() * 60 + time.GetMinute();
}

CCalendarManager* CItemDayBar::Store() const
{
    IItemServices* services = GetItemServices();
    return services ? services->GetCalendarManager() : nullptr;
}

wxString CItemDayBar::WindowKey() const
{
    return (m_Skin ? m_Skin->GetSkinName() : wxString()) + "::" + (m_Window ? m_Window->GetWindowID() : wxString());
}

void CItemDayBar::DeleteBars()
{
    for (BarPosition* bar : m_Bars)
        delete bar;
    m_Bars.clear();
}

// Tells whether a set of store changes can alter what the bars show. A different store or day, or
// bars not built yet, counts as a change whatever the records say.
bool CItemDayBar::ShowsChanged(const StoreChanges& changes)
{
    const wxDateTime day = GetDay();
    if (changes.m_Everything || !m_Built || Store() != m_BuiltStore || !m_BuiltDay.IsValid() || day != m_BuiltDay)
        return true;
    // The bars are checked before the dates: a record moved to another day no longer occurs on
    // this one, yet its old bar must go.
    for (const BarPosition* bar : m_Bars)
        if (changes.Touches(bar->m_Component))
            return true;
    wxDateTime next = day;
    CUtil::AddDays(next, 1);
    for (const auto& change : changes.m_Records)
    {
        // A record with this flag unset matters only if a bar shows it, and the loop above has
        // already settled that.
        if (!change.second)
            continue;
        CalendarComponent* record = const_cast<CalendarComponent*>(change.first);
        // Without a component the dates can't be tested, so the record counts as a change.
        if (!record->m_Component || CCalendarManager::MayOccurBetween(record, day, next))
            return true;
    }
    return false;
}

void CItemDayBar::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    // The start is held within 0 to 23 and the end within 1 to 24. An end not after the start is
    // moved to one hour past it: 18 and 9 become 18 to 19. The range is thus at least 60 minutes
    // long, and BuildBars can divide by it.
    int firstHour = std::min(23, std::max(0, WindowSetting(m_Window, &CConfig::m_ScheduleStartHour, 0)));
    int lastHour = std::min(24, std::max(1, WindowSetting(m_Window, &CConfig::m_ScheduleEndHour, 24)));
    if (lastHour <= firstHour)
        lastHour = firstHour + 1;
    m_FirstMinute = firstHour * 60;
    m_LastMinute = lastHour * 60;
    BuildBars();
}

void CItemDayBar::BuildBars()
{
    DeleteBars();
    CCalendarManager* store = Store();
    // The state is recorded even without a store. EnsureCurrent then finds the same null store
    // again and does not rebuild on each call.
    m_Built = true;
    m_BuiltStore = store;
    m_BuiltGeneration = store ? store->GetGeneration() : 0;
    if (!store)
        return;
    ComponentFilter filter;
    filter.m_IncludedCalendars =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_IncludedCalendars, wxString()), L";", false);
    filter.m_ExcludedCalendars =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_ExcludedCalendars, wxString()), L";", false);
    filter.m_IncludedCategories =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_IncludedCategories, wxString()), L";", false);
    filter.m_ExcludedCategories =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_ExcludedCategories, wxString()), L";", false);
    // Bars are placed inside the event margins; OnLeftDoubleClick uses the same margins to turn a
    // point back into a time.
    const wxRect area = InsetRect(m_Rect, m_EventAreaMargins);
    const wxDateTime day = GetDay();
    m_BuiltDay = day;
    CComponentArray components;
    store->GetComponent(components, day, CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS,
                        &filter);
    // A double, so that the divisions below keep their fractions; with integers nearly every bar
    // would start at position 0.
    const double span = m_LastMinute - m_FirstMinute;
    for (CalendarComponent* component : components)
    {
        wxDateTime ownStart, ownEnd;
        bool allDay = false;
        // Only allDay is used from this call. The times come from the occurrence below, so a
        // repeating event is placed where this occurrence lies and not at its own first start.
        CTimeConverter::GetStartAndEndTimes(component, ownStart, ownEnd, allDay, false);
        int start = 0;
        int end = 1440;
        if (!allDay)
        {
            // If the occurrence is invalid, start and end both become 0 and the range check below
            // drops the component.
            const wxDateTime occurrence = component->m_OccurrenceStart;
            start = GetMinutes(day, occurrence);
            end = GetMinutes(day, occurrence.IsValid() ? occurrence + wxTimeSpan::Milliseconds(component->m_Duration)
                                                       : occurrence);
        }
        // Touching the range is not enough: with 480 to 1080 shown, an event from 420 to 480 is
        // left out.
        if (!(m_FirstMinute < end && start < m_LastMinute))
            continue;
        // A bar is at least ten minutes long.
        if (end - start <= 9)
            end = start + 10;
        // Clipping comes after the lengthening, so a bar at the edge may end up shorter. With a
        // range up to 1080, an event from 1075 to 1078 is first extended to 1085 and then cut to
        // 1080.
        start = std::max(start, m_FirstMinute);
        end = std::min(end, m_LastMinute);
        BarPosition* bar = new BarPosition;
        bar->m_Start = start;
        bar->m_End = end;
        bar->m_X = area.x;
        bar->m_Y = area.y;
        bar->m_Width = area.width;
        bar->m_Height = area.height;
        bar->m_Component = component;
        // f is where the bar begins and g how long it is, both as fractions of the range. For a
        // range of 480 to 1080, an event from 540 to 600 gives 0.1 for both; in an area at x 10
        // and 300 wide the bar gets x 40 and width 30. The added 0.5 rounds to the nearest pixel.
        const double f = (start - m_FirstMinute) / span;
        const double g = (end - start) / span;
        if (m_Layout == LAYOUT_VERTICAL)
        {
            bar->m_Y = static_cast<int>(f * area.height + 0.5 + area.y);
            bar->m_Height = static_cast<int>(g * area.height + 0.5);
        }
        else
        {
            bar->m_X = static_cast<int>(f * area.width + 0.5 + area.x);
            bar->m_Width = static_cast<int>(g * area.width + 0.5);
        }
        m_Bars.push_back(bar);
    }
    AddGapsToEvents();
}

// Before the first build there is no range to place bars in, so nothing is done until Initialize
// has run. A change of day is not looked at here; ShowsChanged reports that. A rebuild deletes
// every BarPosition, so pointers to bars must not be kept across this call.
void CItemDayBar::EnsureCurrent()
{
    if (!m_Built)
        return;
    CCalendarManager* store = Store();
    if (store == m_BuiltStore && (!store || store->GetGeneration() == m_BuiltGeneration))
        return;
    BuildBars();
}

int CItemDayBar::SortStart(BarPosition** a, BarPosition** b)
{
    return (*a)->m_Start - (*b)->m_Start;
}

int CItemDayBar::SortLength(BarPosition** a, BarPosition** b)
{
    // The operands are swapped against SortStart, which puts the longest bar first.
    return ((*b)->m_End - (*b)->m_Start) - ((*a)->m_End - (*a)->m_Start);
}

void CItemDayBar::AddGapsToEvents()
{
    // The loop compares direct neighbours only, so the bars must be in order of start.
    Sort(m_Bars, SortStart);
    // Back-to-back events show a one-pixel gap.
    for (size_t i = 1; i < m_Bars.size(); i++)
    {
        const BarPosition* previous = m_Bars[i - 1];
        BarPosition* bar = m_Bars[i];
        // Compares the clipped minutes, not pixels, so rounding can't hide or invent a contact.
        if (previous->m_End != bar->m_Start)
            continue;
        if (m_Layout == LAYOUT_VERTICAL)
        {
            bar->m_Y = previous->m_Y + previous->m_Height + 1;
            bar->m_Height -= 1;
        }
        else
        {
            // The far end stays where it was: after a bar at x 40 with width 30, one at x 70 with
            // width 30 moves to x 71 and shrinks to 29.
            bar->m_X = previous->m_X + previous->m_Width + 1;
            bar->m_Width -= 1;
        }
    }
}

// Maps a minute to a pixel between the given margins. On an axis from x 0, 240 wide, for 0 to
// 1440, minute 720 lands at 120. Minutes outside the range are not clamped but give positions
// beyond the ends, which DrawNow relies on.
int CItemDayBar::TimeToPos(int minute, const wxArrayInt& margins) const
{
    const bool vertical = m_Layout == LAYOUT_VERTICAL;
    const double origin = vertical ? m_Rect.y + ValueAt(margins, 1) : m_Rect.x + ValueAt(margins, 0);
    const double extent = vertical ? m_Rect.height - ValueAt(margins, 1) - ValueAt(margins, 3)
                                   : m_Rect.width - ValueAt(margins, 0) - ValueAt(margins, 2);
    const int span = m_LastMinute - m_FirstMinute;
    // Guards the division while no range has been set.
    if (span <= 0)
        return static_cast<int>(origin);
    return static_cast<int>(origin + extent * (minute - m_FirstMinute) / span);
}

// The inverse of TimeToPos, in whole numbers. It multiplies before dividing to keep precision: on
// the same 240 pixel axis, position 121 gives 121 * 1440 / 240 = 726. Points outside the axis give
// minutes outside the range, so the caller has to clamp.
int CItemDayBar::PosToTime(int position, const wxArrayInt& margins) const
{
    const bool vertical = m_Layout == LAYOUT_VERTICAL;
    const int origin = vertical ? m_Rect.y + ValueAt(margins, 1) : m_Rect.x + ValueAt(margins, 0);
    const int extent = vertical ? m_Rect.height - ValueAt(margins, 1) - ValueAt(margins, 3)
                                : m_Rect.width - ValueAt(margins, 0) - ValueAt(margins, 2);
    if (extent <= 0)
        return m_FirstMinute;
    return (position - origin) * (m_LastMinute - m_FirstMinute) / extent + m_FirstMinute;
}

wxRect CItemDayBar::Draw(wxBitmap& target)
{
    // Must come before the bars are touched, as their component pointers may belong to an older
    // state of the store. After that the painting order matters: labels go over the bars, and the
    // current-time box over both.
    EnsureCurrent();
    DrawEvents(target);
    DrawTimes(target);
    if (!m_Window || m_Window->GetScheduleDateOffset() == 0)
        DrawNow(target);
    return m_Rect;
}

void CItemDayBar::DrawEvents(wxBitmap& target)
{
    // Longer bars first, so that shorter ones lie on top.
    Sort(m_Bars, SortLength);
    const CAppearanceItemArray area = m_Appearances.GetAppearances(DAYBAR_EVENTAREA);
    const wxString windowId = m_Window ? m_Window->GetWindowID() : wxString();
    for (BarPosition* bar : m_Bars)
    {
        // The skin can style a bar by its component's categories; these appearances are merged
        // with those of the event area for each bar.
        CAppearanceItemArray categories;
        if (m_Skin)
            categories = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(bar->m_Component,
                                                                                   TARGET_DAY_BAR, windowId);
        CAppearanceItemArray combined = CAppearanceContainer::CombineAppearances(&area, &categories, TARGET_ALL);
        DrawAppearance(target, combined, bar->GetRect(),
                       CUtil::GetBriefText(bar->m_Component->m_Component, false, false));
        // Both lists were made for this bar alone and are freed in each round. The area list comes
        // from m_Appearances and is not freed here.
        CAppearanceContainer::DeleteItems(combined);
        CAppearanceContainer::DeleteItems(categories);
    }
}

wxRect CItemDayBar::DrawAppearance(wxBitmap& target, const CAppearanceItemArray& list, const wxRect& rect,
                                   const wxString& text)
{
    // Works on a combined list of its own, freed below; the caller keeps ownership of the list
    // passed in.
    CAppearanceItemArray combined = CAppearanceContainer::CombineAppearances(&list, nullptr, TARGET_ALL);
    wxRect drawn;
    for (AppearanceItem* appearance : combined)
        JoinRect(drawn, DrawAppearance(target, appearance, rect, text));
    CAppearanceContainer::DeleteItems(combined);
    return drawn;
}

wxRect CItemDayBar::DrawAppearance(wxBitmap& target, AppearanceItem* appearance, const wxRect& rect,
                                   const wxString& text)
{
    CElement* element = m_Skin ? m_Skin->GetElement(appearance->element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs(L"CItemDayBar::DrawEvent(): Unable to find the element \"%s\"",
                          appearance->element.wc_str());
        return wxRect();
    }
    // Text is tried first and needs m_ShowText. With the setting off, a text element falls through
    // to the bitmap check and, if it is no bitmap either, to the log message.
    IElementTextable* textable = dynamic_cast<IElementTextable*>(element);
    if (textable && m_ShowText)
    {
        // Padding narrows the text at both sides: 4 on the left and 6 on the right leave 90 of 100
        // pixels, starting 4 in.
        const int left = ValueAt(appearance->padding, 0);
        const int width = rect.width - left - ValueAt(appearance->padding, 2);
        FittedText* fitted = nullptr;
        CLinkArray links;
        FitMultilineString(text, 1, textable, width, 0, appearance->indent, &fitted, links);
        const wxRect drawn = DrawMultilineText(m_Skin, fitted, target, textable,
                                               wxRect(rect.x + left, rect.y, width, rect.height), appearance, true);
        // The fitted text and its links are needed until the drawing is done, so they are released
        // only here.
        DeleteFittedText(fitted, links);
        return drawn;
    }
    if (CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        wxBitmap* frame = bitmapElement->GetBitmap(0);
        if (!frame || !frame->IsOk())
            return wxRect();
        // Without scaling the frame is drawn in its own size; otherwise the margins of the
        // appearance go into the scaling.
        if (appearance->scaling != SCALING_NONE)
            return DrawBitmap(frame, appearance->align, appearance->scaling, appearance->margins, target, rect, 0);
        return DrawBitmap(target, *frame, appearance->align, rect, frame->GetSize(), false);
    }
    CLog::MessageArgs(L"CItemDayBar::DrawEvent(): Unsupported element \"%s\"", appearance->element.wc_str());
    return wxRect();
}

wxString CItemDayBar::FormatHour(int hour, bool bitmapFont) const
{
    if (!m_AmPm)
        return wxString::Format("%i", hour);
    // Hour 24, the end of a full day, is treated as hour 0 and shown as "12 AM". Hour 12 gives "12
    // PM" and 13 gives "1 PM". The 24-hour form above keeps "24".
    const int h = hour == 24 ? 0 : hour;
    const int twelve = h % 12 == 0 ? 12 : h % 12;
    if (bitmapFont)
        return wxString::Format(h > 11 ? "%i PM" : "%i AM", twelve);
    wxDateTime time = CClock::Today();
    time += wxTimeSpan::Hours(h);
    return CDateFormat::Format(time, "%#I %p");
}

// Returns the rectangle the label took up, from which DrawTimes and FitTime work out the room for
// the next one. It is empty when the element can't be drawn.
wxRect CItemDayBar::DrawTime(int hour, const wxRect& rect, AppearanceItem* appearance, wxBitmap& target)
{
    CElement* element = m_Skin ? m_Skin->GetElement(appearance->element) : nullptr;
    if (!element)
    {
        CLog::Message("CItemDayBar::Draw(): Unable to find the appearance for time area");
        return wxRect();
    }
    IElementTextable* textable = dynamic_cast<IElementTextable*>(element);
    if (!textable)
    {
        CLog::MessageArgs(L"CItemDayBar::Draw(): Unsupported element \"%s\"", appearance->element.wc_str());
        return wxRect();
    }
    const bool bitmapFont = dynamic_cast<CElementBitmapFont*>(element) != nullptr;
    return textable->DrawText(m_Skin, FormatHour(hour, bitmapFont), target, rect, appearance, LINK_NONE, false);
}

void CItemDayBar::DrawTimes(wxBitmap& target)
{
    // Labels are placed from the start of the axis to its end, each one checked against the one
    // before, and DrawEvents has left the bars in order of length.
    Sort(m_Bars, SortStart);
    const bool vertical = m_Layout == LAYOUT_VERTICAL;
    const wxRect area = InsetRect(m_Rect, m_TimeAreaMargins);
    const CAppearanceItemArray records = m_Appearances.GetAppearances(DAYBAR_TIMEAREA);
    if (records.empty())
    {
        CLog::MessageArgs(L"CItemDayBar::Draw(): Unable to find the element \"%s\"", L"timearea");
        return;
    }
    AppearanceItem* record = records[0];
    // The first and the last hour stand at the ends of the axis, whatever
    // alignment the skin gave the labels.
    record->align = vertical ? ALIGN_TOP_CENTER : ALIGN_CENTER_LEFT;
    const wxRect firstLabel = DrawTime(m_FirstMinute / 60, area, record, target);
    // The alignment is set again before each label, since all of them share this one record and
    // FitTime leaves ALIGN_CENTER in it.
    record->align = vertical ? ALIGN_BOTTOM_CENTER : ALIGN_CENTER_RIGHT;
    const wxRect endLabel = DrawTime(m_LastMinute / 60, area, record, target);
    int lastLabelEnd;
    int limit;
    if (vertical)
    {
        lastLabelEnd = firstLabel.y + firstLabel.height - 1;
        limit = endLabel.y - endLabel.height / 2;
    }
    else
    {
        lastLabelEnd = firstLabel.x + firstLabel.width - 1;
        // A label centred on its position reaches half its size further, so that much is kept free
        // before the end label. With an end label at x 280 and 20 wide the limit is 270.
        limit = endLabel.x - endLabel.width / 2;
    }
    // An empty rectangle in the middle of the area. FitTime moves it along the axis only, so the
    // labels stay centred across it.
    wxRect label(area.x + area.width / 2, area.y + area.height / 2, 0, 0);

    std::vector<std::pair<int, int>> times;
    for (const BarPosition* bar : m_Bars)
        times.push_back(std::make_pair(bar->m_Start, bar->m_End));
    if (!m_Window || m_Window->GetScheduleDateOffset() == 0)
    {
        const wxDateTime now = CClock::Now();
        // The current time is cut to its full hour: 14:35 gives 840, the label for 14.
        const int hour = now.GetHour() * 60;
        if (times.empty())
            times.push_back(std::make_pair(hour, hour));
        else
        {
            for (size_t i = 0; i < times.size(); i++)
            {
                if (times[i].first > hour)
                {
                    // Inserting before the first bar that starts later keeps the list in order of
                    // start. The break is essential: the next round would meet the same later bar
                    // again, insert once more and never end.
                    times.insert(times.begin() + i, std::make_pair(hour, hour));
                    break;
                }
            }
        }
    }
    for (const std::pair<int, int>& time : times)
    {
        // lastLabelEnd is passed by reference and moves on with each label drawn, so an earlier
        // time wins the room over a later one.
        FitTime(time.first, label, lastLabelEnd, 0, endLabel, limit, record, target);
        FitTime(time.second, label, lastLabelEnd, 0, endLabel, limit, record, target);
    }
}

void CItemDayBar::FitTime(int minute, wxRect& label, int& lastLabelEnd, int gap, const wxRect& endLabel, int limit,
                          AppearanceItem* appearance, wxBitmap& target)
{
    const bool vertical = m_Layout == LAYOUT_VERTICAL;
    const int hour = minute / 60;
    // Labels name full hours, so minute 615 is placed at 600 and reads 10. A second time in the
    // same hour lands on the same spot and is normally dropped by the check below.
    const int position = TimeToPos(hour * 60, m_TimeAreaMargins);
    if (vertical)
        label.y = position;
    else
        label.x = position;
    // Half the end label's width stands in for half of the new label, whose size is unknown before
    // it is drawn. On a horizontal axis, with the last label ending at 50 and a width of 20,
    // position 60 is refused and 61 is accepted.
    if (lastLabelEnd + gap >= position - endLabel.width / 2)
        return;
    if (position >= limit - gap)
        return;
    appearance->align = ALIGN_CENTER;
    // The size really drawn, not the estimate, decides where the next label may begin.
    const wxRect drawn = DrawTime(hour, label, appearance, target);
    lastLabelEnd = vertical ? drawn.y + drawn.height - 1 : drawn.x + drawn.width - 1;
}

void CItemDayBar::DrawNow(wxBitmap& target)
{
    const wxDateTime time = CClock::Now();
    const int now = time.GetHour() * 60 + time.GetMinute();
    // Up to the first shown minute the box would have no length or a negative one.
    if (now <= m_FirstMinute)
        return;
    // The same margins serve the box and TimeToPos, so the difference below is the elapsed part of
    // the axis.
    wxRect area = InsetRect(m_Rect, m_CurrentTimeMargins);
    // No upper limit: after the last hour the box reaches past the axis.
    if (m_Layout == LAYOUT_VERTICAL)
        area.height = TimeToPos(now, m_CurrentTimeMargins) - area.y;
    else
        area.width = TimeToPos(now, m_CurrentTimeMargins) - area.x;
    DrawAppearance(target, m_Appearances.GetAppearances(DAYBAR_CURRENTTIME), area, wxString());
}

void CItemDayBar::AddTooltips()
{
    // The tooltips are given component pointers and rectangles from the bars, so both have to be
    // up to date first.
    EnsureCurrent();
    IItemServices* services = GetItemServices();
    if (!services || !services->HasTooltipWindow())
        return;
    const wxDateTime day = GetDay();
    for (const BarPosition* bar : m_Bars)
    {
        CComponentArray components(1, bar->m_Component);
        TooltipClient* record = services->CreateTooltip(components, m_Window, bar->GetRect(), day);
        if (record)
            m_Tooltips.push_back(record);
    }
}

BarPosition* CItemDayBar::BarAt(const wxPoint& point)
{
    // DrawEvents paints the longest bar first, so the search runs backwards through that order and
    // meets the shorter bars on top first: a half-hour meeting lying on an all-day bar is the one
    // found. Sorting again is needed because DrawTimes leaves the bars in order of start.
    Sort(m_Bars, SortLength);
    for (std::vector<BarPosition*>::reverse_iterator it = m_Bars.rbegin(); it != m_Bars.rend(); ++it)
    {
        if ((*it)->GetRect().Contains(point))
            return *it;
    }
    return nullptr;
}

eEventResult CItemDayBar::OnLeftDoubleClick(const wxMouseEvent& event)
{
    EnsureCurrent();
    IItemServices* services = GetItemServices();
    if (!services)
        return EVENT_NONE;
    const wxPoint point = event.GetPosition();
    const wxString key = WindowKey();
    // A double click on a bar opens its own dialog, chosen by whether the component is a task or
    // an event. A click beside the bars goes on to a new event at that time.
    if (BarPosition* bar = BarAt(point))
    {
        icalcomponent* comp = bar->m_Component->m_Component;
        const wxString uid = CUtil::GetGUID(comp);
        if (comp && icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT)
            services->OpenTodoDialog(uid, static_cast<eTodoListSorting>(0), nullptr, key, wxString());
        else
            services->OpenEventDialog(uid, nullptr, false, key, nullptr);
        return EVENT_NONE;
    }
    int minute = PosToTime(m_Layout == LAYOUT_VERTICAL ? point.y : point.x, m_EventAreaMargins);
    minute = std::min(1380, std::max(0, minute));
    // Rounds to the nearest half hour: 620 (10:20) becomes 630, and 614 becomes 600. As the minute
    // was held within 0 to 1380 before, the result is 23:00 at the latest and stays within the
    // day.
    minute = (minute + 15) / 30 * 30;
    wxDateTime date = GetDay();
    date += wxTimeSpan::Minutes(minute);
    services->OpenEventDialog(wxString(), &date, false, key, nullptr);
    return EVENT_NONE;
}

void CItemDayBar::Set(const wxString& name, const wxString& value)
{
    // The exact names are tested before the prefixes; otherwise "timearea.margins" would end up
    // among the appearance attributes. Names this item doesn't handle go to CItem.
    wxString attribute;
    if (name.CmpNoCase("layout") == 0)
    {
        // An unknown value only logs a warning and the layout stays as it was.
        if (value.CmpNoCase("HORIZONTAL") == 0)
            m_Layout = LAYOUT_HORIZONTAL;
        else if (value.CmpNoCase("VERTICAL") == 0)
            m_Layout = LAYOUT_VERTICAL;
        else
            CLog::WarningArgs(L"No such layout: \"%s\".", value.wc_str());
    }
    else if (name.CmpNoCase("timearea.ampm") == 0)
        m_AmPm = ReadInt(value) != 0;
    else if (name.CmpNoCase("timearea.margins") == 0)
        m_TimeAreaMargins = CUtil::ParseInts(value, ',');
    else if (name.CmpNoCase("eventarea.margins") == 0)
        m_EventAreaMargins = CUtil::ParseInts(value, ',');
    else if (name.CmpNoCase("eventarea.showtext") == 0)
        m_ShowText = ReadInt(value) != 0;
    else if (name.CmpNoCase("currenttime.margins") == 0)
        m_CurrentTimeMargins = CUtil::ParseInts(value, ',');
    else if (Prefixed(name, "timearea.", attribute))
        m_Appearances.Set(DAYBAR_TIMEAREA, attribute, value);
    else if (Prefixed(name, "eventarea.", attribute))
        m_Appearances.Set(DAYBAR_EVENTAREA, attribute, value);
    else
        CItem::Set(name, value);
}

wxString CItemDayBar::Get(const wxString& name)
{
    // Follows the same order as Set, for the same reason. Switches come back as "1" or "0", so one
    // set with "2" reads "1".
    wxString attribute;
    if (name.CmpNoCase("layout") == 0)
        return m_Layout == LAYOUT_VERTICAL ? "VERTICAL" : "HORIZONTAL";
    if (name.CmpNoCase("timearea.ampm") == 0)
        return m_AmPm ? "1" : "0";
    if (name.CmpNoCase("timearea.margins") == 0)
        return CUtil::CreateInts(m_TimeAreaMargins);
    if (name.CmpNoCase("eventarea.margins") == 0)
        return CUtil::CreateInts(m_EventAreaMargins);
    if (name.CmpNoCase("eventarea.showtext") == 0)
        return m_ShowText ? "1" : "0";
    if (name.CmpNoCase("currenttime.margins") == 0)
        return CUtil::CreateInts(m_CurrentTimeMargins);
    if (Prefixed(name, "timearea.", attribute))
        return m_Appearances.Get(DAYBAR_TIMEAREA, attribute);
    if (Prefixed(name, "eventarea.", attribute))
        return m_Appearances.Get(DAYBAR_EVENTAREA, attribute);
    return CItem::Get(name);
}
