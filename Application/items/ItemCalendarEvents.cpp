// The events of the month calendar's shown days: one store query per day
// and layout into the day cache, and the event boxes laid out like the bars
// of a schedule.

#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ItemGeometry.h"
#include "ItemScheduleEvent.h"
#include "ItemSettings.h"
#include "Skin.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
} // namespace

int CItemCalendar::DayKey(const wxDateTime& date)
{
    return date.GetYear() * 10000 + static_cast<int>(date.GetMonth()) * 100 + date.GetDay();
}

void CItemCalendar::DeleteEventBoxes()
{
    for (CItem* box : m_EventBoxes)
        delete box;
    m_EventBoxes.clear();
    m_DraggedBox = nullptr;
}

void CItemCalendar::DeleteDayCache()
{
    for (auto& entry : m_DayCache)
        delete entry.second;
    m_DayCache.clear();
    m_DayOccurrences.clear();
}

bool CItemCalendar::DayCacheHolds(const StoreChanges& changes) const
{
    // Only the addresses are compared: a record the cache names may be
    // gone.
    for (const auto& day : m_DayCache)
        if (day.second)
            for (const CalendarComponent* record : *day.second)
                if (changes.Touches(record))
                    return true;
    for (const auto& day : m_DayOccurrences)
        for (const DayOccurrence& occurrence : day.second)
            if (changes.Touches(occurrence.m_Item))
                return true;
    return false;
}

bool CItemCalendar::ShowsChanged(const StoreChanges& changes)
{
    // Without a gather for what it shows now (first layout, another month,
    // day, size or setting) it cannot tell.
    if (changes.m_Everything || m_GatherRunning || !m_GatherKey.m_Valid || Store() != m_GatherStore ||
        !(GatherKey() == m_GatherKey))
        return true;
    if (DayCacheHolds(changes))
        return true;
    EnsureCurrent();
    return DayCacheHolds(changes);
}

CItemCalendar::GatherInputs CItemCalendar::GatherKey()
{
    GatherInputs key;
    key.m_Valid = true;
    const wxDateTime display = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    key.m_Display = display.GetValue().GetValue();
    key.m_First = m_Layout == LAYOUT_GRID ? GetFirstDrawnDate().GetValue().GetValue() : key.m_Display;
    key.m_Today = CClock::Today().GetValue().GetValue();
    // Only the size: the boxes follow the rectangle's position by
    // themselves (AlignEventBoxes).
    key.m_Rect = wxRect(wxPoint(0, 0), m_Rect.GetSize());
    key.m_FirstWeekday = WindowInt(&CConfig::m_FirstWeekday, 1);
    // What the boxes' texts show.
    key.m_TextSettings = (WindowBool(&CConfig::m_ScheduleShowDescriptions, true) ? 1 : 0) |
                         (WindowBool(&CConfig::m_ScheduleShowStartTime, false) ? 2 : 0) |
                         (WindowBool(&CConfig::m_ScheduleShowEndTime, false) ? 4 : 0) |
                         (WindowBool(&CConfig::m_ScheduleShowLocation, false) ? 8 : 0) |
                         (WindowBool(&CConfig::m_ScheduleShowCalendar, false) ? 16 : 0) |
                         (GeneralSetting(&CConfig::m_AddYears, false) ? 32 : 0) |
                         // Which tasks the day queries find.
                         (GeneralSetting(&CConfig::m_ShowTasksInCalendar, false) ? 64 : 0) |
                         (GeneralSetting(&CConfig::m_TodoListHideCompleted, false) ? 128 : 0) |
                         (GeneralSetting(&CConfig::m_TodoListHideCanceled, false) ? 256 : 0);
    const CConfig* config = GetCoreConfig();
    key.m_Filter << WindowText(&CConfig::m_IncludedCalendars) << "|" << WindowText(&CConfig::m_ExcludedCalendars)
                 << "|" << WindowText(&CConfig::m_IncludedCategories) << "|"
                 << WindowText(&CConfig::m_ExcludedCategories) << "|"
                 << (config ? config->m_TimeFormat.m_Value : wxString());
    return key;
}

void CItemCalendar::StartGather()
{
    m_GatherRunning = false;
    // Looks are kept by record: the records may go with the cache.
    ForgetLooks();
    if (m_DragImage)
        DeleteDragItems();
    DeleteEventBoxes();
    DeleteDayCache();
    m_BoxOrigin = m_Rect.GetPosition();
    CCalendarManager* store = Store();
    m_GatherStore = store;
    m_GatherGeneration = store ? store->GetGeneration() : 0;
    // Series that arrive later are then expanded for these days before
    // the next gathering asks for them.
    if (store)
        store->ExpectDays(m_Layout == LAYOUT_GRID ? GetFirstDrawnDate()
                                                  : GetDisplayDate(m_MonthOffset, m_AbsoluteMonth));
}

void CItemCalendar::BeginGatherStep(const ComponentFilter& filter)
{
    m_GatherFilter = &filter;
    if (CItemArray* templates = GetItems(CALENDAR_EVENTBAR))
        for (const CItem* item : *templates)
            if (const CItemScheduleEvent* box = dynamic_cast<const CItemScheduleEvent*>(item))
                if (CItemScheduleEvent* prepared = box->PrepareBox())
                    m_PreparedBoxes[item] = prepared;
}

void CItemCalendar::EndGatherStep()
{
    m_GatherFilter = nullptr;
    for (auto& prepared : m_PreparedBoxes)
        delete prepared.second;
    m_PreparedBoxes.clear();
}

void CItemCalendar::Gather()
{
    StartGather();
    // One filter serves every day of the pass.
    const ComponentFilter filter = MakeFilter();
    BeginGatherStep(filter);
    EnumResult result;
    EnumDays(ITEM_ACTION_GATHER, nullptr, nullptr, result);
    EndGatherStep();
}

bool CItemCalendar::GatheredAtStore() const
{
    CCalendarManager* store = Store();
    return store == m_GatherStore && (!store || store->GetGeneration() == m_GatherGeneration);
}

bool CItemCalendar::GatherDataUntil(std::chrono::steady_clock::time_point until)
{
    const bool running = m_GatherRunning || m_LooksRunning;
    // A gather in steps that the store's change overtook starts again.
    if (!running || !GatheredAtStore())
    {
        if (!running)
        {
            AlignEventBoxes();
            if (!m_GatherKey.m_Valid || GatheredAtStore())
                return true;
        }
        if (m_Layout != LAYOUT_GRID)
        {
            Gather();
            m_GatherKey = GatherKey();
            return true;
        }
        m_RunningKey = GatherKey();
        StartGather();
        m_GatherRunning = true;
        m_GatherNextRow = 0;
    }
    if (m_GatherRunning)
    {
        GatherRows(until);
        if (m_GatherRunning)
            return false;
        // Then the looks of the days' items, for the drawing to come.
        m_LooksRunning = true;
        m_LooksNextDay = 0;
        m_LooksCategories = CategoriesChangeCount();
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
    if (m_LooksRunning)
        PrepareLooks(until);
    return !m_LooksRunning;
}

void CItemCalendar::GatherRows(std::chrono::steady_clock::time_point until)
{
    // The rows gathered so far stand where the calendar stood then.
    AlignEventBoxes();
    const ComponentFilter filter = MakeFilter();
    BeginGatherStep(filter);
    const int rows = GridRows();
    EnumResult result;
    // A step ends before a row as long as the longest row so far would take
    // it past the time.
    auto longest = std::chrono::steady_clock::duration::zero();
    auto now = std::chrono::steady_clock::now();
    do
    {
        EnumDaysGrid(ITEM_ACTION_GATHER, nullptr, nullptr, result, m_GatherNextRow, m_GatherNextRow + 1);
        m_GatherNextRow++;
        const auto before = now;
        now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - before);
    } while (m_GatherNextRow < rows && now < until && until - now > longest);
    EndGatherStep();
    if (m_GatherNextRow >= rows)
    {
        m_GatherRunning = false;
        m_GatherKey = m_RunningKey;
    }
}

bool CItemCalendar::EnsureCurrent()
{
    AlignEventBoxes();
    if (m_GatherRunning)
    {
        // What is asked for now needs every day: the gather in steps ends
        // at once.
        if (GatheredAtStore())
            GatherRows(std::chrono::steady_clock::time_point::max());
        else
        {
            Gather();
            m_GatherKey = GatherKey();
        }
        return false;
    }
    if (!m_GatherKey.m_Valid)
        return true;
    if (GatheredAtStore())
        return true;
    Gather();
    m_GatherKey = GatherKey();
    return false;
}

void CItemCalendar::AlignEventBoxes()
{
    const wxPoint shift = m_Rect.GetPosition() - m_BoxOrigin;
    if (shift == wxPoint(0, 0))
        return;
    for (CItem* box : m_EventBoxes)
        box->Translate(shift);
    if (m_DragImage)
        m_DragImage->Translate(shift);
    m_BoxOrigin = m_Rect.GetPosition();
}

void CItemCalendar::GatherEvents(const wxDateTime& date, CEventPositionArray* positions)
{
    CComponentArray* day = new CComponentArray;
    CCalendarManager* store = Store();
    CDayOccurrenceArray occurrences;
    if (store)
    {
        ComponentFilter own;
        if (!m_GatherFilter)
            own = MakeFilter();
        m_StoreQueries++;
        store->GetOccurrences(occurrences, date,
                              CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS,
                              m_GatherFilter ? m_GatherFilter : &own);
    }
    // Each item once, at its first occurrence, which comes before its
    // others; every occurrence is kept for the day's tooltip where an item
    // has several.
    day->reserve(occurrences.size());
    for (const DayOccurrence& occurrence : occurrences)
        if (occurrence.m_Start.GetValue() == occurrence.m_Item->m_OccurrenceStart.GetValue())
            day->push_back(occurrence.m_Item);
    const int key = DayKey(date);
    CComponentArray*& slot = m_DayCache[key];
    delete slot;
    slot = day;
    if (day->size() != occurrences.size())
        m_DayOccurrences[key] = std::move(occurrences);
    else
        m_DayOccurrences.erase(key);
    if (!positions)
        return;
    // An event that covers several days of one row is listed once: the
    // positions of the array so far are kept in a set while it fills.
    if (positions->empty())
        m_Listed.Clear();
    for (CalendarComponent* component : *day)
    {
        // The occurrence's start is read now: the next day query overwrites it.
        const wxDateTime start = component->m_OccurrenceStart;
        const long long startKey = start.IsValid() ? start.GetValue().GetValue() : LLONG_MIN;
        if (!m_Listed.Insert(component, startKey))
            continue;
        EventPosition* position = new EventPosition;
        position->m_Component = component;
        position->m_Start = start;
        position->m_End = start.IsValid() ? start + wxTimeSpan::Milliseconds(component->m_Duration) : start;
        positions->push_back(position);
    }
}

void CItemCalendar::ListedSet::Clear()
{
    for (size_t slot : m_Used)
        m_Slots[slot] = Slot();
    m_Used.clear();
}

size_t CItemCalendar::ListedSet::SlotOf(const CalendarComponent* item, long long start) const
{
    uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)) * 0x9E3779B97F4A7C15ULL ^
                    static_cast<uint64_t>(start) * 0xC2B2AE3D27D4EB4FULL;
    hash ^= hash >> 29;
    const size_t mask = m_Slots.size() - 1;
    size_t slot = static_cast<size_t>(hash) & mask;
    while (m_Slots[slot].m_Item && !(m_Slots[slot].m_Item == item && m_Slots[slot].m_Start == start))
        slot = (slot + 1) & mask;
    return slot;
}

bool CItemCalendar::ListedSet::Insert(const CalendarComponent* item, long long start)
{
    if (2 * (m_Used.size() + 1) > m_Slots.size())
    {
        // Twice as many slots, the pairs placed again.
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(std::max<size_t>(64, 2 * old.size()), Slot());
        m_Used.clear();
        for (const Slot& entry : old)
            if (entry.m_Item)
            {
                const size_t slot = SlotOf(entry.m_Item, entry.m_Start);
                m_Slots[slot] = entry;
                m_Used.push_back(slot);
            }
    }
    const size_t slot = SlotOf(item, start);
    if (m_Slots[slot].m_Item)
        return false;
    m_Slots[slot].m_Item = item;
    m_Slots[slot].m_Start = start;
    m_Used.push_back(slot);
    return true;
}

CComponentArray CItemCalendar::GetComponentsForDay(const wxDateTime& date)
{
    CComponentArrayMap::const_iterator found = m_DayCache.find(DayKey(date));
    return found != m_DayCache.end() && found->second ? *found->second : CComponentArray();
}

bool CItemCalendar::RowBoxesHaveNoHeight(const wxRect& cell, int rows) const
{
    if (rows <= 0)
        return false;
    // A box's height is its span (at least one row) times the row height,
    // or times the largest height where that is less; with more rows than
    // the area has pixels the row height is 0, and more rows keep it there.
    const int areaHeight = cell.height - ValueAt(m_EventAreaMargins, 1) - ValueAt(m_EventAreaMargins, 3);
    return areaHeight / rows <= 0;
}

void CItemCalendar::CreateScheduleEvents(const wxDateTime& firstDate, CEventPositionArray& positions,
                                         const wxRect& cell, int eventRows, int lastDay, bool vertical)
{
    if (positions.empty() || eventRows <= 0)
        return;
    const int left = ValueAt(m_EventAreaMargins, 0);
    const int top = ValueAt(m_EventAreaMargins, 1);
    const int right = ValueAt(m_EventAreaMargins, 2);
    const int bottom = ValueAt(m_EventAreaMargins, 3);
    const int areaX = cell.x + left;
    const int areaY = cell.y + top;
    const int areaWidth = cell.width - left - right;
    const int areaHeight = cell.height - top - bottom;
    const int rowHeight = areaHeight / eventRows;
    const int rowWidth = areaWidth / eventRows;
    const bool limited = m_EventMaxHeight > 0;
    const int boxHeight = limited && m_EventMaxHeight <= rowHeight ? m_EventMaxHeight : rowHeight;

    for (const EventPosition* position : positions)
    {
        const int span = limited ? 1 : position->m_Span;
        // A box without height (more rows than the cell has pixels) would
        // never be seen, hit or given a tooltip.
        if ((vertical ? span * rowWidth : span * boxHeight) <= 0)
            continue;
        // Read with the item's times when the store first filed it.
        const bool allDay = CCalendarManager::GetTimes(position->m_Component).m_AllDay;
        wxDateTime start = position->m_Start;
        if (!start.IsValid() || start < firstDate)
            start = firstDate;
        const int first = CCalendarManager::DifferenceInDays(firstDate, start);
        int last = CCalendarManager::DifferenceInDays(firstDate, position->m_End.IsValid() ? position->m_End : start);
        if (allDay)
            last--;
        last = std::min(last, lastDay);
        const int days = std::max(1, last - first + 1);
        wxRect box;
        if (vertical)
            box = wxRect(areaX + (position->m_Column - 1) * rowWidth, areaY + first * cell.height, span * rowWidth,
                         days * areaHeight);
        else
            box = wxRect(areaX + first * cell.width, areaY + (position->m_Column - 1) * boxHeight, days * areaWidth,
                         span * boxHeight);
        CreateEvent(position->m_Component, box, position->m_Start);
    }
}

void CItemCalendar::CreateEvent(CalendarComponent* component, const wxRect& box, const wxDateTime& occurrence)
{
    CItemArray* templates = GetItems(CALENDAR_EVENTBAR);
    if (!templates)
        return;
    const CAppearanceItemArray own = m_Appearances.GetAppearances(CALENDAR_EVENTBAR);
    for (CItem* item : *templates)
    {
        CItemScheduleEvent* event = dynamic_cast<CItemScheduleEvent*>(item);
        if (!event)
            continue;
        const auto prepared = m_PreparedBoxes.find(item);
        event = event->MakeBox(component, box, occurrence, own, m_EventTextMargins,
                               prepared != m_PreparedBoxes.end() ? prepared->second : nullptr);
        event->SetOccurrence(occurrence);
        event->SetParent(this);
        m_EventBoxes.push_back(event);
    }
}
