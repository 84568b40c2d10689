#include "CalendarManager.h"

#include "Config.h"
#include "CoreServices.h"
#include "DayQueryOrder.h"
#include "Log.h"
#include "PropertyIndex.h"
#include "RecordPlaces.h"
#include "TaskQuery.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

using DayQueryOrder::CompareSortEntries;
using DayQueryOrder::SortEntry;
using DayQueryOrder::SortText;

namespace
{
const long long c_DayMs = 86400000LL;
// Width of the range whose occurrences an item keeps: a month view asks
// about 42 days in a row, the first of them a little before the month.
const long long c_RangeBefore = 14 * c_DayMs;
const long long c_RangeAfter = 56 * c_DayMs;

// What the cached times are valid for: local times depend on the
// process's time zone.
// Read by the threads that hand items in as well.
std::atomic<unsigned> g_Generation{1};
std::string g_Zone;
bool g_ZoneRead = false;

// Set while a day query runs: it reads the zone once for all its items.
bool g_ZoneFixed = false;
// The translation of the hidden mark, while a day query runs and once an
// item of it needed the mark: the catalogue does not change during a query.
const wxString* g_QueryHiddenMark = nullptr;

const wxString& HiddenMarkTranslation(const wxString& mark)
{
    if (!g_ZoneFixed)
        return wxGetTranslation(mark);
    if (!g_QueryHiddenMark)
        g_QueryHiddenMark = &wxGetTranslation(mark);
    return *g_QueryHiddenMark;
}

void CheckZone()
{
    if (g_ZoneFixed)
        return;
    const char* tz = getenv("TZ");
    std::string zone = tz ? std::string("=") + tz : std::string();
    if (!g_ZoneRead || zone != g_Zone)
    {
        if (g_ZoneRead)
        {
            g_Generation++;
            CTimeConverter::LocalZoneChanged();
        }
        g_Zone = zone;
        g_ZoneRead = true;
    }
}

// The time keys of the result order: DTSTART in the zone of the item's
// calendars and, for recurring items, its local time of day. The start just
// read is that time whenever DTSTART holds one and the start was not taken
// from the end, so the keys mostly cost no conversion of their own.
void ReadSortKeys(CalendarComponent* component, CalendarComponentTimes& times, const wxDateTime& start,
                  const wxDateTime& end)
{
    times.m_HasSortKeys = true;
    icalproperty* dtstart = CPropertyIndex::First(component->m_Component, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return;
    const icaltimetype time = CTimeConverter::GetPropertyTime(dtstart);
    const bool ownStart = times.m_HasStart && !icaltime_is_null_time(time) && icaltime_is_valid_time(time) &&
                          (times.m_Task || !times.m_HasEnd || start != end);
    const wxDateTime sortStart =
        ownStart ? start
                 : CTimeConverter::DateTimeFromIcalTime(time, CTimeConverter::FindTimeZone(component));
    if (!sortStart.IsValid())
        return;
    times.m_HasSortKey = true;
    times.m_SortKey = sortStart.GetValue();
    int year, month, day, hour, minute, second;
    CTimeConverter::GetLocalFields(sortStart, year, month, day, hour, minute, second);
    times.m_SortMinutes = hour * 60 + minute;
}

// Whether the item has categories and whether one of them is the hidden
// mark itself, read once so that a day query need not convert every
// category text of every item it lists.
void ReadCategoryFacts(icalcomponent* comp, CalendarComponentTimes& times)
{
    if (!CPropertyIndex::First(comp, ICAL_CATEGORIES_PROPERTY))
        return;
    times.m_HasCategories = true;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_CATEGORIES_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_CATEGORIES_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(prop);
        const icalvalue_kind kind = value ? icalvalue_isa(value) : ICAL_NO_VALUE;
        const char* text = nullptr;
        if (kind == ICAL_TEXT_VALUE)
            text = icalvalue_get_text(value);
        else if (kind == ICAL_X_VALUE)
            text = icalvalue_get_x(value);
        else if (value)
        {
            // A value of another kind counts by its rendered text.
            wxArrayString categories;
            CUtil::GetAllProperties(comp, ICAL_CATEGORIES_PROPERTY, categories);
            times.m_HiddenMark = categories.Index("<Hidden>", true) != wxNOT_FOUND;
            return;
        }
        if (text && strcmp(text, "<Hidden>") == 0)
            times.m_HiddenMark = true;
    }
}

// The first two characters of a text for ties, each in 16 bits, one above
// its code and 0 past the end: two texts whose numbers differ compare as
// their numbers do. A first character that does not fit 16 bits leaves the
// second out (0), and a text that begins with codes no character has, or
// an empty one, gives 0: those are told apart by their whole texts.
// `start` is the text's beginning in lower case as the sort reads it.
uint32_t SortPrefix(const wxString& start)
{
    uint32_t lanes[2] = {0, 0};
    for (size_t i = 0; i < 2 && i < start.length(); i++)
    {
        const wxStringCharType c = start.wx_str()[i];
        if (c < 0 || static_cast<uint64_t>(c) > 0x1FFFFE)
            return 0;
        lanes[i] = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(c) + 1, 0xFFFF));
    }
    if (lanes[0] == 0xFFFF)
        lanes[1] = 0;
    return lanes[0] << 16 | lanes[1];
}

} // namespace

// The shared texts of all records, each with the number of records that
// hold it.
struct CSharedText::Entry
{
    const wxString* m_Text = nullptr; // the table's key
    size_t m_Holders = 0;
    unsigned m_Shard = 0; // the table that holds it
};

namespace
{
// The texts are spread over tables of their own, each under its own lock,
// by their hash: the threads that hand a large calendar in set a text for
// most records, and under one lock they would wait for each other.
struct SharedTexts
{
    static constexpr unsigned c_Shards = 64;
    struct alignas(64) Shard
    {
        std::mutex m_Mutex;
        std::unordered_map<wxString, CSharedText::Entry, wxStringHash, wxStringEqual> m_Entries;
    };
    Shard m_Shards[c_Shards];
};

// Never destroyed: records may be freed after static objects are.
SharedTexts& Texts()
{
    static SharedTexts* texts = new SharedTexts;
    return *texts;
}

// Drops one holder of an entry; its table's mutex is held.
void DropHolder(SharedTexts::Shard& shard, CSharedText::Entry* entry)
{
    if (--entry->m_Holders == 0)
        shard.m_Entries.erase(shard.m_Entries.find(*entry->m_Text));
}
} // namespace

CSharedText& CSharedText::operator=(const wxString& text)
{
    SharedTexts& texts = Texts();
    Entry* entry = nullptr;
    if (!text.empty())
    {
        const unsigned number = static_cast<unsigned>(wxStringHash()(text) % SharedTexts::c_Shards);
        SharedTexts::Shard& shard = texts.m_Shards[number];
        std::lock_guard<std::mutex> lock(shard.m_Mutex);
        auto found = shard.m_Entries.try_emplace(text).first;
        entry = &found->second;
        entry->m_Text = &found->first;
        entry->m_Shard = number;
        entry->m_Holders++;
    }
    if (m_Entry)
        Release(m_Entry);
    m_Entry = entry;
    return *this;
}

CSharedText::operator const wxString&() const
{
    static const wxString empty;
    return m_Entry ? *m_Entry->m_Text : empty;
}

CSharedText::Entry* CSharedText::Acquire(Entry* entry)
{
    if (entry)
    {
        SharedTexts::Shard& shard = Texts().m_Shards[entry->m_Shard];
        std::lock_guard<std::mutex> lock(shard.m_Mutex);
        entry->m_Holders++;
    }
    return entry;
}

void CSharedText::Release(Entry* entry)
{
    SharedTexts::Shard& shard = Texts().m_Shards[entry->m_Shard];
    std::lock_guard<std::mutex> lock(shard.m_Mutex);
    DropHolder(shard, entry);
}

namespace
{
CalendarComponentTimes& ReadNewTimes(CalendarComponent* component, unsigned generation);

// The record's times, read again when the process's zone changed since.
// Day queries ask this of every item several times: the check stays where
// it is asked.
inline CalendarComponentTimes& ReadTimes(CalendarComponent* component)
{
    CalendarComponentTimes& times = component->m_Times;
    const unsigned generation = g_Generation.load(std::memory_order_relaxed);
    if (times.m_Generation == generation)
        return times;
    return ReadNewTimes(component, generation);
}

CalendarComponentTimes& ReadNewTimes(CalendarComponent* component, unsigned generation)
{
    CalendarComponentTimes& times = component->m_Times;
    times = CalendarComponentTimes();
    times.m_Generation = generation;
    icalcomponent* comp = component->m_Component;
    if (!comp)
        return times;
    wxDateTime start, end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
    times.m_HasStart = start.IsValid();
    times.m_HasEnd = end.IsValid();
    if (times.m_HasStart)
        times.m_Start = start.GetValue();
    if (times.m_HasEnd)
        times.m_End = end.GetValue();
    times.m_AllDay = allDay;
    times.m_Kind = icalcomponent_isa(comp);
    times.m_Task = times.m_Kind == ICAL_VTODO_COMPONENT;
    times.m_Recurring = CCalendarManager::HasRecurrence(comp);
    times.m_HasRecurrenceId = CPropertyIndex::First(comp, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    times.m_HasAlarm = icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT) != nullptr;
    ReadSortKeys(component, times, start, end);
    ReadCategoryFacts(comp, times);
    // Recurring items sort by their time of day and all-day items all start
    // at midnight: they tie with others far more often than the rest, so
    // their text for ties is read with their times, mostly on the thread
    // that hands them in. The others keep the beginning of theirs only (a
    // text for every item would cost the store much memory), their whole
    // text is read when a tie first needs it.
    if (times.m_Recurring || times.m_AllDay)
    {
        times.m_HasSortText = true;
        times.m_SortText = CUtil::GetBriefText(comp, false, true).Lower();
        times.m_SortPrefix = SortPrefix(times.m_SortText);
    }
    else
        times.m_SortPrefix = SortPrefix(CUtil::GetBriefText(comp, false, true).Left(2).Lower());
    return times;
}

// Keeps the occurrences of the series in a new range around the days from
// needFrom (the earliest start that can still touch the first day) to
// `before` (the last day's end): some days before and many after, so that
// the days that follow, as a month view asks for them, find them kept.
void ExpandRange(CalendarComponent* component, wxLongLong needFrom, wxLongLong before)
{
    CalendarComponentTimes& times = component->m_Times;
    times.m_RangeStart = needFrom - wxLongLong(c_RangeBefore);
    times.m_RangeEnd = before + wxLongLong(c_RangeAfter);
    times.m_Occurrences.clear();
    times.m_GoesOnAfterRange = false;
    times.m_Cursor = 0;
    times.m_CursorBefore = 0;
    times.m_CursorAfter = -1;
    // A series known to be over before the range has nothing in it, nor
    // in any range after it: a counted series would otherwise be walked
    // from its first occurrence again for every month viewed after it.
    const bool over = times.m_FinalEndKnown && times.m_FinalEnd.IsValid() &&
                      times.m_FinalEnd.GetValue() < times.m_RangeStart;
    if (over)
    {
        times.m_RangeStart = times.m_FinalEnd.GetValue() + 1;
        times.m_RangeEnd = INT64_MAX;
    }
    if (!over)
    {
        if (!times.m_SeriesFacts)
            CCalendarManager::PrefetchItem(component->m_Component);
        // One list for every expansion of the thread: the view's first
        // queries expand thousands of series in a row.
        static thread_local std::vector<wxDateTime> starts;
        static thread_local std::vector<wxLongLong> kept;
        starts.clear();
        // A series that ends within the range tells its end on the way,
        // so the day test need not walk to it once more.
        wxDateTime seriesEnd;
        bool recurs = false;
        const bool complete = CCalendarManager::CalculateOwnOccurrences(
            component, wxDateTime(times.m_HasStart ? times.m_Start : times.m_End),
            wxDateTime(times.m_RangeStart), wxDateTime(times.m_RangeEnd), starts,
            times.m_FinalEndKnown ? nullptr : &seriesEnd, &times.m_GoesOnAfterRange, recurs);
        if (recurs)
        {
            if (seriesEnd.IsValid())
            {
                times.m_FinalEnd = seriesEnd;
                times.m_FinalEndKnown = true;
            }
            // A rule that cannot be expanded is told once, not dropped
            // without a trace.
            if (!complete && !times.m_InvalidLogged)
            {
                times.m_InvalidLogged = true;
                CLog::ErrorArgs(L"Invalid recurrence in component %s",
                                CUtil::GetGUID(component->m_Component).wc_str());
            }
            kept.clear();
            for (const wxDateTime& start : starts)
                kept.push_back(start.GetValue());
            // The day tests search the starts in order.
            if (!std::is_sorted(kept.begin(), kept.end()))
                std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            times.m_Occurrences.Assign(kept.data(), kept.size());
        }
    }
    times.m_HasRange = true;
}

// Expands a new range unless the kept one serves the day from dayStart to
// `before` for occurrences that last `duration` (not below 0).
inline void KeepRangeFor(CalendarComponent* component, wxLongLong dayStart, wxLongLong before, wxLongLong duration)
{
    const CalendarComponentTimes& times = component->m_Times;
    const wxLongLong needFrom = dayStart - duration - wxLongLong(c_DayMs);
    if (!times.m_HasRange || needFrom < times.m_RangeStart || before > times.m_RangeEnd)
        ExpandRange(component, needFrom, before);
}

// The whole calendar days an all-day item lasts, from its span counted to
// the nearest day: a span across a change of the clock is an hour (or half
// an hour) short of them or over them.
long WholeDays(int64_t span)
{
    return static_cast<long>(CUtil::FloorDiv(span + c_DayMs / 2, c_DayMs));
}

// The local midnight that begins the day of the civil date, as a DATE
// converts to it.
wxDateTime LocalMidnight(int year, int month, int day)
{
    icaltimetype date = icaltime_null_time();
    date.is_date = 1;
    date.year = year;
    date.month = month;
    date.day = day;
    return CTimeConverter::DateTimeFromIcalTime(date, nullptr);
}

// The first occurrence that starts before `before` (the day's end) and for
// which `touches` holds, from the item's kept range, expanding a new range
// around the asked day when needed; `more` tells whether the series goes on
// at or after `before`. When none touches, `occurrence` is the latest that
// starts before `before`. False when none starts before it.
template <typename Touches>
bool FirstOccurrence(CalendarComponent* component, wxLongLong dayStart, wxLongLong before, wxLongLong duration,
                     Touches touches, wxLongLong& occurrence, bool& more)
{
    CalendarComponentTimes& times = component->m_Times;
    KeepRangeFor(component, dayStart, before, duration);
    // The first kept start at or after `before`, looked for from where the
    // last query found it: a month view asks day after day, so it is mostly
    // the same place or a step or two away.
    const COccurrenceStarts& starts = times.m_Occurrences;
    const int64_t wanted = before.GetValue();
    if (!(times.m_CursorBefore < wanted && wanted <= times.m_CursorAfter))
    {
        const size_t count = starts.size();
        size_t after = std::min<size_t>(times.m_Cursor, count);
        if (after > 0 && starts[after - 1] >= before)
            after = std::lower_bound(starts.begin(), starts.begin() + after, before) - starts.begin();
        else
        {
            for (int step = 0; after < count && starts[after] < before; step++, after++)
            {
                if (step == 4)
                {
                    after = std::lower_bound(starts.begin() + after, starts.end(), before) - starts.begin();
                    break;
                }
            }
        }
        times.m_Cursor = static_cast<uint32_t>(after);
        times.m_CursorBefore = after > 0 ? starts[after - 1].GetValue() : INT64_MIN;
        times.m_CursorAfter = after < count ? starts[after].GetValue() : INT64_MAX;
    }
    if (times.m_CursorBefore == INT64_MIN)
        return false;
    // An occurrence after the kept range counts as well: the series has not
    // ended by the day then either.
    more = times.m_CursorAfter != INT64_MAX || times.m_GoesOnAfterRange;
    // A day may hold several occurrences of one series: the first of them
    // that touches it answers (ends grow with starts, so those that touch
    // the day stand together just before the cursor).
    // The start before the cursor is kept beside it: mostly it does not touch
    // the day and the kept starts are not read at all.
    if (times.m_Cursor > starts.size() || !touches(wxLongLong(times.m_CursorBefore)))
    {
        occurrence = times.m_CursorBefore;
        return true;
    }
    size_t first = times.m_Cursor - 1;
    while (first > 0 && first <= starts.size() && touches(starts[first - 1]))
        --first;
    occurrence = starts[first];
    return true;
}

// The order of a day's items. It mixes times of day (recurring items) with
// whole dates, so it is not a strict weak order: a merge sort stays within
// the array whatever the comparison says. The keys are gathered first: a
// sort reads each item's keys many times.
void SortDayItems(CComponentArray& items)
{
    // One list for every query of the thread.
    static thread_local std::vector<SortEntry> entries;
    entries.clear();
    for (CalendarComponent* item : items)
        entries.push_back(SortEntry(item));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return CompareSortEntries(a, b) < 0; });
    for (size_t i = 0; i < entries.size(); i++)
        items[i] = entries[i].m_Item;
}

// The local midnights that begin the (valid) day and the next, as the
// toolkit's ResetTime gives them, without its readings of the clock (a DATE
// converts to its local midnight), and the day's place in its year (1 for
// 1 January).
void DayBounds(const wxDateTime& day, wxDateTime& dayStart, wxDateTime& dayEnd, int& dayOfYear)
{
    int year, month, dayOfMonth, hour, minute, second;
    CTimeConverter::GetLocalFields(day, year, month, dayOfMonth, hour, minute, second);
    const long long number = CUtil::DaysFromCivil(year, month, dayOfMonth);
    dayOfYear = static_cast<int>(number - CUtil::DaysFromCivil(year, 1, 1)) + 1;
    const bool midnight = hour == 0 && minute == 0 && second == 0 && day.GetValue().GetValue() % 1000 == 0;
    dayStart = midnight ? day : LocalMidnight(year, month, dayOfMonth);
    int nextYear, nextMonth, nextDay;
    CUtil::CivilFromDays(number + 1, nextYear, nextMonth, nextDay);
    dayEnd = LocalMidnight(nextYear, nextMonth, nextDay);
}
} // namespace

unsigned DayQueryOrder::CheckedZone()
{
    CheckZone();
    return g_Generation.load(std::memory_order_relaxed);
}

DayQueryOrder::CQueryScope::CQueryScope() : m_OuterFixed(g_ZoneFixed), m_OuterMark(g_QueryHiddenMark)
{
    g_ZoneFixed = true;
}

DayQueryOrder::CQueryScope::~CQueryScope()
{
    g_ZoneFixed = m_OuterFixed;
    g_QueryHiddenMark = m_OuterMark;
}

CalendarComponentTimes& CCalendarManager::GetTimes(CalendarComponent* component)
{
    return ReadTimes(component);
}

void CCalendarManager::ExpandForDays(CalendarComponent* component, int64_t dayStart)
{
    if (!component || !component->m_Component)
        return;
    CalendarComponentTimes& times = ReadTimes(component);
    if (!times.m_Recurring || (!times.m_HasStart && !times.m_HasEnd))
        return;
    // A series that no query of the days can reach is left alone, as the
    // queries leave it.
    if (!ReachedFromDay(component, dayStart))
        return;
    // As the day test of the first day asks (see CheckComponent).
    const wxLongLong duration =
        times.m_HasStart && times.m_HasEnd ? times.m_End - times.m_Start : wxLongLong(0);
    KeepRangeFor(component, wxLongLong(dayStart), wxLongLong(dayStart) + wxLongLong(c_DayMs),
                 duration > 0 ? duration : wxLongLong(0));
}

void CCalendarManager::ReadSortTextForDays(CalendarComponent* component, int64_t dayStart)
{
    if (!component || !component->m_Component)
        return;
    const CalendarComponentTimes& times = ReadTimes(component);
    if (!times.m_Recurring && !times.m_HasSortText && ReachedFromDay(component, dayStart))
        SortText(component);
}

bool CCalendarManager::ReachedFromDay(CalendarComponent* component, int64_t dayStart)
{
    const BucketRange range = GetBucketRange(component);
    return !range.Misses(BucketRange::CeilMinutes(dayStart),
                         BucketRange::CeilMinutes(dayStart + c_RangeAfter));
}

void CCalendarManager::ExpectDays(const wxDateTime& firstDay)
{
    if (!firstDay.IsValid())
    {
        m_ExpectedDay.store(INT64_MIN, std::memory_order_relaxed);
        return;
    }
    // The local midnight that begins the day, as a day query reads it.
    int year, month, day, hour, minute, second;
    CTimeConverter::GetLocalFields(firstDay, year, month, day, hour, minute, second);
    const wxDateTime start = LocalMidnight(year, month, day);
    m_ExpectedDay.store(start.IsValid() ? start.GetValue().GetValue() : INT64_MIN, std::memory_order_relaxed);
}

CCalendarManager::BucketRange CCalendarManager::GetBucketRange(CalendarComponent* component)
{
    const CalendarComponentTimes& times = KeepFiling(component);
    return BucketRange{times.m_BucketFrom, times.m_BucketTo};
}

CCalendarManager::BucketRange CCalendarManager::ReadBucketRange(CalendarComponent* component,
                                                                const CalendarComponentTimes& times,
                                                                const icalrecurrencetype* rule)
{
    // Wide enough for the largest difference between two time zones, so that
    // a floating time read in another zone later still falls inside.
    const int64_t slack = 3 * c_DayMs;
    if (!times.m_HasStart && !times.m_HasEnd)
        return BucketRange::FromMilliseconds(INT64_MIN, INT64_MAX);
    const int64_t start = (times.m_HasStart ? times.m_Start : times.m_End).GetValue();
    const int64_t end = times.m_HasEnd ? times.m_End.GetValue() : start;
    const int64_t from = start - slack;
    if (!times.m_Recurring)
        return BucketRange::FromMilliseconds(from, std::max(start, end) + slack);
    // A series that ends by UNTIL ends with its last occurrence before it;
    // one that counts its occurrences ends where its end, when already
    // worked out, says; one that adds dates of its own is taken as open, the
    // day test finds its end.
    if (!rule || CPropertyIndex::First(component->m_Component, ICAL_RDATE_PROPERTY))
        return BucketRange::FromMilliseconds(from, INT64_MAX);
    if (rule->count > 0)
    {
        if (!times.m_FinalEndKnown || !times.m_FinalEnd.IsValid())
            return BucketRange::FromMilliseconds(from, INT64_MAX);
        const int64_t finalEnd = times.m_FinalEnd.GetValue().GetValue();
        return BucketRange::FromMilliseconds(from, std::max(finalEnd, end) + slack);
    }
    if (icaltime_is_null_time(rule->until))
        return BucketRange::FromMilliseconds(from, INT64_MAX);
    const wxDateTime until = CTimeConverter::DateTimeFromIcalTime(rule->until, nullptr);
    if (!until.IsValid())
        return BucketRange::FromMilliseconds(from, INT64_MAX);
    return BucketRange::FromMilliseconds(from, until.GetValue().GetValue() +
                                                   std::max<int64_t>(end - start, 0) + c_DayMs + slack);
}

CCalendarManager::BucketRange CCalendarManager::BucketRange::FromMilliseconds(int64_t from, int64_t to)
{
    // Values beyond what the minutes hold are widened to an open end.
    const int64_t fromMinutes = CUtil::FloorDiv(from, 60000);
    const int64_t toMinutes = CeilMinutes(to);
    BucketRange range;
    range.m_From = from == INT64_MIN || fromMinutes <= INT32_MIN
                       ? INT32_MIN
                       : static_cast<int32_t>(std::min<int64_t>(fromMinutes, INT32_MAX - 1));
    range.m_To = to == INT64_MAX || toMinutes >= INT32_MAX
                     ? INT32_MAX
                     : static_cast<int32_t>(std::max<int64_t>(toMinutes, INT32_MIN + 1));
    return range;
}

int64_t CCalendarManager::BucketRange::CeilMinutes(int64_t milliseconds)
{
    return milliseconds == INT64_MIN ? INT64_MIN / 60000 : -CUtil::FloorDiv(-milliseconds, 60000);
}

bool CCalendarManager::GetComponent(CComponentArray& result, const wxDateTime& day, int kinds,
                                    const ComponentFilter* filter)
{
    return QueryDay(result, day, kinds, filter, nullptr);
}

bool CCalendarManager::GetOccurrences(CDayOccurrenceArray& result, const wxDateTime& day, int kinds,
                                      const ComponentFilter* filter)
{
    result.clear();
    CComponentArray items;
    std::vector<DayAnswer::Found> more;
    QueryDay(items, day, kinds, filter, &more);
    result.reserve(items.size() + more.size());
    if (more.empty())
    {
        for (CalendarComponent* item : items)
            result.push_back(DayOccurrence{item, item->m_OccurrenceStart, item->m_Duration});
        return !result.empty();
    }
    // A later occurrence goes before the first item shown after its start,
    // once its own item's first occurrence stands in the list.
    wxDateTime dayStart, dayEnd;
    int dayOfYear = 0;
    DayBounds(day, dayStart, dayEnd, dayOfYear);
    std::stable_sort(more.begin(), more.end(), [](const DayAnswer::Found& a, const DayAnswer::Found& b)
                     { return a.m_Start < b.m_Start; });
    // Only the items with later occurrences are looked for among those
    // placed: a busy day lists thousands of others.
    std::unordered_set<const CalendarComponent*> repeating;
    for (const DayAnswer::Found& found : more)
        repeating.insert(found.m_Item);
    std::unordered_set<const CalendarComponent*> placed;
    size_t next = 0;
    for (CalendarComponent* item : items)
    {
        const wxDateTime& start = item->m_OccurrenceStart;
        const wxDateTime shown = start.IsValid() && start > dayStart ? start : dayStart;
        for (; next < more.size() && more[next].m_Start < shown && placed.count(more[next].m_Item); next++)
            result.push_back(DayOccurrence{more[next].m_Item, more[next].m_Start, more[next].m_Duration});
        result.push_back(DayOccurrence{item, start, item->m_Duration});
        if (repeating.count(item))
            placed.insert(item);
    }
    for (; next < more.size(); next++)
        result.push_back(DayOccurrence{more[next].m_Item, more[next].m_Start, more[next].m_Duration});
    return true;
}

void CCalendarManager::MoreOccurrences(CalendarComponent* component, const wxDateTime& dayEnd,
                                       std::vector<DayAnswer::Found>& more)
{
    const CalendarComponentTimes& times = component->m_Times;
    // Mostly the occurrence the day test gave is the last one that starts
    // before the day's end, which the test found beside it.
    if (!times.m_Recurring || !component->m_OccurrenceStart.IsValid() ||
        component->m_OccurrenceStart.GetValue().GetValue() == times.m_CursorBefore)
        return;
    // The kept starts reach past the day's end (the test made them do so),
    // and every one after an occurrence that touches the day touches it too:
    // ends grow with starts.
    const COccurrenceStarts& starts = times.m_Occurrences;
    const wxLongLong end = dayEnd.GetValue();
    const int64_t span =
        times.m_HasStart && times.m_HasEnd ? (times.m_End - times.m_Start).GetValue() : int64_t(0);
    for (const wxLongLong* at = std::upper_bound(starts.begin(), starts.end(), component->m_OccurrenceStart.GetValue());
         at != starts.end() && *at < end; ++at)
    {
        const int64_t length =
            times.m_AllDay && span != 0
                ? (CTimeConverter::AddLocalDays(wxDateTime(*at), static_cast<int>(WholeDays(span))).GetValue() - *at)
                      .GetValue()
                : span;
        more.push_back(DayAnswer::Found{component, wxDateTime(*at), length});
    }
}

bool CCalendarManager::QueryDay(CComponentArray& result, const wxDateTime& day, int kinds,
                                const ComponentFilter* filter, std::vector<DayAnswer::Found>* more)
{
    CheckZone();
    DayQueryOrder::CQueryScope zoneFixed;
    wxDateTime dayStart, dayEnd;
    int dayOfYear = 0;
    if (day.IsValid())
        DayBounds(day, dayStart, dayEnd, dayOfYear);

    // Every task: the same query the task list makes in steps, at once, so
    // that both give the same order whatever ties the sort meets.
    if (!day.IsValid() && (kinds & QUERY_ALL_TASKS) && result.empty())
    {
        CTaskQuery query(this, filter);
        query.Continue(LLONG_MAX);
        result.swap(query.GetResult());
        return !result.empty();
    }
    if (kinds & (QUERY_ALL_TASKS | QUERY_CALENDAR_TASKS))
    {
        CConfig* config = GetCoreConfig();
        bool showTasks = config && config->m_ShowTasksInCalendar.Get(wxString(), wxString());
        bool hideCompleted = config && config->m_TodoListHideCompleted.Get(wxString(), wxString());
        bool hideCanceled = config && config->m_TodoListHideCanceled.Get(wxString(), wxString());
        for (CalendarComponent* task : m_Tasks)
        {
            if (!(kinds & QUERY_ALL_TASKS) && !showTasks &&
                CUtil::GetXProperty(task->m_Component, "X-VANTORELLE-SHOWINCALENDAR").CmpNoCase("1") != 0)
                continue;
            if (!day.IsValid())
            {
                if (CheckFilter(filter, task))
                    result.push_back(task);
                continue;
            }
            if (!CheckComponent(dayStart, dayEnd, task))
                continue;
            if (!(kinds & QUERY_ALL_TASKS))
            {
                icalproperty_status status = GetComponentStatus(task);
                if ((hideCompleted && status == ICAL_STATUS_COMPLETED) ||
                    (hideCanceled && status == ICAL_STATUS_CANCELLED))
                    continue;
            }
            if ((kinds & QUERY_ALL_TASKS) || hideCompleted)
            {
                if (CCalendarManager::HasRecurrence(task->m_Component))
                {
                    icalproperty* prop =
                        icalcomponent_get_first_property(task->m_Component, ICAL_COMPLETED_PROPERTY);
                    wxDateTime completed = CTimeConverter::DateTimeFromIcalTime(
                        CTimeConverter::GetPropertyTime(prop), CTimeConverter::FindTimeZone(task));
                    if (completed.IsValid() && completed > day)
                        continue;
                }
            }
            if (CheckFilter(filter, task))
            {
                result.push_back(task);
                if (more)
                    MoreOccurrences(task, dayEnd, *more);
            }
        }
    }

    bool presorted = false;
    if ((kinds & QUERY_EVENTS) && day.IsValid())
    {
        const size_t firstEvent = result.size();
        if (const DayAnswer* answer = FindDayAnswer(dayStart.GetValue().GetValue()))
        {
            // The day was worked out ahead: the filter is all that is left.
            for (const DayAnswer::Found& found : answer->m_Filed)
            {
                if (!CheckFilter(filter, found.m_Item))
                    continue;
                found.m_Item->m_OccurrenceStart = found.m_Start;
                found.m_Item->m_Duration = found.m_Duration;
                result.push_back(found.m_Item);
            }
            if (more)
            {
                for (const DayAnswer::Found& found : answer->m_More)
                    if (CheckFilter(filter, found.m_Item))
                        more->push_back(found);
            }
            // Alone and all there, the events come in the order the sort
            // gave them; else the sort below sees what it always saw.
            if (firstEvent == 0 && result.size() == answer->m_Filed.size())
            {
                for (size_t i = 0; i < answer->m_Sorted.size(); i++)
                    result[i] = answer->m_Filed[answer->m_Sorted[i]].m_Item;
                presorted = true;
            }
        }
        else
            FindDayEvents(result, dayStart, dayEnd, dayOfYear, filter, more);
    }

    if (!presorted)
        SortDayItems(result);
    return !result.empty();
}


void CCalendarManager::FindDayEvents(CComponentArray& result, const wxDateTime& dayStart,
                                     const wxDateTime& dayEnd, int dayOfYear, const ComponentFilter* filter,
                                     std::vector<DayAnswer::Found>* more)
{
    const int index = dayOfYear - 1;
    const int64_t from = BucketRange::CeilMinutes(dayStart.GetValue().GetValue());
    const int64_t to = BucketRange::CeilMinutes(dayEnd.GetValue().GetValue());
    const int64_t dayFrom = dayStart.GetValue().GetValue();
    const int64_t dayTo = dayEnd.GetValue().GetValue();
    // With `chosen`, only the events at `positions` (ascending) are looked
    // at.
    auto walk = [&](const CComponentArray& events, const std::vector<BucketRange>& ranges, bool chosen = false,
                    const uint32_t* positions = nullptr, size_t positionCount = 0)
    {
        // The events whose ranges let them touch the day, in their order,
        // gathered first: most of a bucket is passed over on its ranges
        // alone, without a look at the records.
        static thread_local CComponentArray candidates;
        size_t count = 0;
        if (chosen)
        {
            if (candidates.size() < positionCount)
                candidates.resize(positionCount);
            for (size_t i = 0; i < positionCount; i++)
            {
                const uint32_t at = positions[i];
                candidates[count] = events[at];
                count += ranges[at].Misses(from, to) ? 0 : 1;
            }
        }
        else if (ranges.size() == events.size())
        {
            // Only ever grown: what lies after count is never read.
            if (candidates.size() < events.size())
                candidates.resize(events.size());
            for (size_t i = 0; i < events.size(); i++)
            {
                candidates[count] = events[i];
                count += ranges[i].Misses(from, to) ? 0 : 1;
            }
        }
        else
        {
            candidates.assign(events.begin(), events.end());
            count = candidates.size();
        }
        // The day test waits for memory on every record it reads and,
        // where it expands a series, on the item's properties: both are
        // asked for some events ahead, so that the waits overlap. Only
        // hints: what is read below does not depend on them.
        const size_t recordAhead = 8;
        const size_t itemAhead = 4;
        for (size_t i = 0; i < count; i++)
        {
            if (i + recordAhead < count)
            {
                const char* record = reinterpret_cast<const char*>(candidates[i + recordAhead]);
                for (size_t line = 0; line < 3; line++)
                    __builtin_prefetch(record + 64 * line);
            }
            if (i + itemAhead < count)
            {
                const CalendarComponent* ahead = candidates[i + itemAhead];
                const CalendarComponentTimes& times = ahead->m_Times;
                if (times.m_Recurring && (!times.m_HasRange || times.m_RangeStart.GetValue() > dayFrom ||
                                          times.m_RangeEnd.GetValue() < dayTo))
                {
                    if (times.m_SeriesFacts)
                    {
                        const char* facts = reinterpret_cast<const char*>(times.m_SeriesFacts.get());
                        for (size_t line = 0; line < 4; line++)
                            __builtin_prefetch(facts + 64 * line);
                    }
                    else
                        PrefetchItem(ahead->m_Component);
                }
            }
            CalendarComponent* event = candidates[i];
            if (CheckComponent(dayStart, dayEnd, event) && CheckFilter(filter, event))
            {
                result.push_back(event);
                if (more)
                    MoreOccurrences(event, dayEnd, *more);
            }
        }
    };
    const size_t firstEvent = result.size();
    if (m_DayBuckets[index])
        walk(*m_DayBuckets[index], m_BucketRanges[index]);
    const size_t ownEnd = result.size();
    const uint32_t* positions = nullptr;
    size_t positionCount = 0;
    if (EveryDayCandidates(dayFrom, dayTo, positions, positionCount))
        walk(m_EveryDay, m_EveryDayRanges, true, positions, positionCount);
    else
        walk(m_EveryDay, m_EveryDayRanges);
    // The bucket's events and those of every day in the order they were
    // filed, as the sort below has always been handed them: items it
    // finds equal keep that order.
    if (ownEnd != firstEvent && ownEnd != result.size())
        std::inplace_merge(result.begin() + firstEvent, result.begin() + ownEnd, result.end(), FiledBefore);
}

bool CCalendarManager::EveryDayCandidates(int64_t dayStart, int64_t dayEnd, const uint32_t*& first, size_t& count)
{
    first = nullptr;
    count = 0;
    // Only while the store rests: its work changes m_EveryDay before it
    // tells of the change.
    if (!m_UseEveryDayWindows || IsWorking() || m_EveryDayRanges.size() != m_EveryDay.size())
        return false;
    const unsigned zone = g_Generation.load(std::memory_order_relaxed);
    if (m_WindowsGeneration != m_Generation || m_WindowsZone != zone || m_WindowsEvents != m_EveryDay.data() ||
        m_WindowsEventCount != m_EveryDay.size())
    {
        m_EveryDayWindows.clear();
        m_WindowsGeneration = m_Generation;
        m_WindowsZone = zone;
        m_WindowsEvents = m_EveryDay.data();
        m_WindowsEventCount = m_EveryDay.size();
    }
    EveryDayWindow* found = nullptr;
    size_t day = 0;
    for (EveryDayWindow& window : m_EveryDayWindows)
    {
        const std::vector<int64_t>& bounds = window.m_Bounds;
        if (bounds.size() < 2 || dayStart < bounds.front() || dayStart >= bounds.back())
            continue;
        const size_t at = std::lower_bound(bounds.begin(), bounds.end() - 1, dayStart) - bounds.begin();
        if (at + 1 < bounds.size() && bounds[at] == dayStart && bounds[at + 1] == dayEnd)
        {
            found = &window;
            day = at;
            break;
        }
    }
    if (!found)
    {
        // A window from the day on: views ask for the days that follow.
        if (m_EveryDayWindows.size() < c_Windows)
            m_EveryDayWindows.emplace_back();
        else
            std::sort(m_EveryDayWindows.begin(), m_EveryDayWindows.end(),
                      [](const EveryDayWindow& a, const EveryDayWindow& b) { return a.m_LastUse > b.m_LastUse; });
        found = &m_EveryDayWindows.back();
        ReadEveryDayWindow(*found, dayStart);
        if (found->m_Bounds.size() < 2 || found->m_Bounds[1] != dayEnd)
        {
            m_EveryDayWindows.pop_back();
            return false;
        }
    }
    found->m_LastUse = ++m_WindowUses;
    first = found->m_Positions.data() + found->m_Offsets[day];
    count = found->m_Offsets[day + 1] - found->m_Offsets[day];
    return true;
}

void CCalendarManager::ReadEveryDayWindow(EveryDayWindow& window, int64_t firstDay)
{
    // The days one after the other, each beginning where the one before
    // ends, as the queries of a view find them.
    std::vector<int64_t>& bounds = window.m_Bounds;
    bounds.assign(1, firstDay);
    for (int n = 0; n < c_WindowDays; n++)
    {
        wxDateTime dayStart, dayEnd;
        int dayOfYear = 0;
        DayBounds(wxDateTime(wxLongLong(bounds.back())), dayStart, dayEnd, dayOfYear);
        if (!dayStart.IsValid() || !dayEnd.IsValid() || dayStart.GetValue().GetValue() != bounds.back() ||
            dayEnd.GetValue().GetValue() <= bounds.back())
            break;
        bounds.push_back(dayEnd.GetValue().GetValue());
    }
    const size_t days = bounds.size() - 1;
    std::vector<std::vector<uint32_t>> lists(days);
    // Lists event `i` on the days that the span from `from` to `to`, both
    // included, reaches.
    auto mark = [&bounds, &lists, days](int64_t from, int64_t to, uint32_t i)
    {
        size_t k = std::upper_bound(bounds.begin() + 1, bounds.end(), from) - (bounds.begin() + 1);
        for (; k < days && bounds[k] <= to; k++)
        {
            if (lists[k].empty() || lists[k].back() != i)
                lists[k].push_back(i);
        }
    };
    auto plus = [](int64_t at, int64_t length)
    { return at > INT64_MAX - length ? INT64_MAX : at + length; };
    const int64_t windowStart = bounds.front();
    const int64_t windowEnd = bounds.back();
    const int64_t fromMinutes = BucketRange::CeilMinutes(windowStart);
    const int64_t toMinutes = BucketRange::CeilMinutes(windowEnd);
    for (size_t i = 0; days > 0 && i < m_EveryDay.size(); i++)
    {
        // As the day test (CheckComponent) reads the event: an event that
        // it accepts for a day is listed on that day, and what it cannot
        // accept on any day of the window (a bucket range that misses it,
        // no time, a start after it) is not looked at further.
        if (m_EveryDayRanges[i].Misses(fromMinutes, toMinutes))
            continue;
        CalendarComponent* event = m_EveryDay[i];
        if (!event)
            continue;
        CalendarComponentTimes& times = ReadTimes(event);
        if (!times.m_HasStart && !times.m_HasEnd)
            continue;
        const int64_t start = (times.m_HasStart ? times.m_Start : times.m_End).GetValue();
        if (start >= windowEnd)
            continue;
        const uint32_t at = static_cast<uint32_t>(i);
        const int64_t duration = times.m_HasStart && times.m_HasEnd ? (times.m_End - times.m_Start).GetValue() : 0;
        if (!times.m_Recurring)
        {
            const int64_t end = times.m_HasEnd ? times.m_End.GetValue() : start;
            mark(start, std::max(start, end), at);
            continue;
        }
        // The series' occurrences kept for every day of the window at once,
        // as the day test keeps them for each day (so it finds them kept).
        const int64_t span = std::max<int64_t>(duration, 0);
        KeepRangeFor(event, wxLongLong(windowStart), wxLongLong(windowEnd), wxLongLong(span));
        // How far after its start an occurrence may end: a timed one lasts
        // the span; an all-day one whole local days, which the clock's
        // changes make longer or shorter by hours. A series whose expansion
        // stopped short, or of all-day spans the local days are not counted
        // for, may be on any day after its start.
        const long wholeDays = times.m_AllDay ? WholeDays(duration) : 0;
        if (times.m_InvalidLogged || (times.m_AllDay && (wholeDays <= -100000 || wholeDays >= 100000)))
        {
            mark(start, INT64_MAX, at);
            continue;
        }
        const int64_t reach = times.m_AllDay ? std::max<int64_t>(wholeDays, 0) * c_DayMs + 2 * c_DayMs : span;
        const COccurrenceStarts& starts = times.m_Occurrences;
        const int64_t earliest = windowStart < INT64_MIN + reach ? INT64_MIN : windowStart - reach;
        for (const wxLongLong* occurrence = std::lower_bound(starts.begin(), starts.end(), wxLongLong(earliest));
             occurrence != starts.end() && occurrence->GetValue() < windowEnd; ++occurrence)
            mark(occurrence->GetValue(), plus(occurrence->GetValue(), reach), at);
    }
    window.m_Offsets.assign(1, 0);
    window.m_Positions.clear();
    for (const std::vector<uint32_t>& list : lists)
    {
        window.m_Positions.insert(window.m_Positions.end(), list.begin(), list.end());
        window.m_Offsets.push_back(static_cast<uint32_t>(window.m_Positions.size()));
    }
}

const CCalendarManager::DayAnswer* CCalendarManager::FindDayAnswer(int64_t dayStart)
{
    // Only while the store rests: its work changes the buckets before it
    // tells of the change.
    if (IsWorking() || m_AnswersGeneration != m_Generation ||
        m_AnswersZone != g_Generation.load(std::memory_order_relaxed))
        return nullptr;
    auto found = m_DayAnswers.find(dayStart);
    return found != m_DayAnswers.end() ? &found->second : nullptr;
}

bool CCalendarManager::AnswerExpectedDays(double budgetMs)
{
    CheckZone();
    const unsigned zone = g_Generation.load(std::memory_order_relaxed);
    if (m_AnswersGeneration != m_Generation || m_AnswersZone != zone)
    {
        m_DayAnswers.clear();
        m_AnswersGeneration = m_Generation;
        m_AnswersZone = zone;
    }
    const int64_t expected = m_ExpectedDay.load(std::memory_order_relaxed);
    if (expected == INT64_MIN || IsWorking())
        return false;
    // Windows that expect other days leave theirs behind until the store
    // changes; a few months of them are kept.
    if (m_DayAnswers.size() > 4 * c_AnsweredDays)
        m_DayAnswers.clear();
    DayQueryOrder::CQueryScope zoneFixed;
    const auto started = std::chrono::steady_clock::now();
    double before = 0;
    double longest = 0;
    // Each day begins where the one before ends, as a query of it finds.
    wxDateTime day = wxDateTime(wxLongLong(expected));
    for (int n = 0; n < c_AnsweredDays && day.IsValid(); n++)
    {
        wxDateTime dayStart, dayEnd;
        int dayOfYear = 0;
        DayBounds(day, dayStart, dayEnd, dayOfYear);
        day = dayEnd;
        if (!dayStart.IsValid() || m_DayAnswers.count(dayStart.GetValue().GetValue()))
            continue;
        // One list for every day: a day of a large calendar holds thousands.
        static thread_local CComponentArray items;
        items.clear();
        std::vector<DayAnswer::Found> more;
        FindDayEvents(items, dayStart, dayEnd, dayOfYear, nullptr, &more);
        DayAnswer& answer = m_DayAnswers[dayStart.GetValue().GetValue()];
        answer.m_More = std::move(more);
        answer.m_Filed.reserve(items.size());
        for (CalendarComponent* item : items)
            answer.m_Filed.push_back(DayAnswer::Found{item, item->m_OccurrenceStart, item->m_Duration});
        // The sort is the one a query of the day runs; each item's place
        // among the filed ones is found again by its record (a day lists an
        // item once).
        static thread_local CRecordPlaces places;
        places.Reset(items.size());
        for (size_t i = 0; i < items.size(); i++)
            places.Add(items[i], static_cast<uint32_t>(i));
        SortDayItems(items);
        answer.m_Sorted.reserve(items.size());
        for (CalendarComponent* item : items)
            answer.m_Sorted.push_back(places.Find(item));
        // A step ends before a day as long as the longest so far would take
        // it past the budget.
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        longest = std::max(longest, spent - before);
        before = spent;
        if (spent + longest > budgetMs)
            return n + 1 < c_AnsweredDays;
    }
    return false;
}

bool CCalendarManager::CheckComponent(const wxDateTime& dayStart, const wxDateTime& dayEnd,
                                      CalendarComponent* component)
{
    if (!component)
        return false;
    component->m_OccurrenceStart = wxInvalidDateTime;
    component->m_Duration = 0;
    if (!dayStart.IsValid() || !dayEnd.IsValid())
        return false;
    CheckZone();
    CalendarComponentTimes& times = ReadTimes(component);
    if (!times.m_HasStart && !times.m_HasEnd)
        return false;
    wxLongLong start = times.m_HasStart ? times.m_Start : times.m_End;
    wxLongLong rangeStart = dayStart.GetValue();
    wxLongLong rangeEnd = dayEnd.GetValue();
    if (start >= rangeEnd)
        return false;
    component->m_OccurrenceStart = wxDateTime(start);
    wxLongLong duration = 0;
    if (times.m_HasStart && times.m_HasEnd)
    {
        duration = times.m_End - times.m_Start;
        component->m_Duration = duration.GetValue();
    }

    wxLongLong occurrence = start;
    bool goesOn = false;
    bool touched = false;
    if (!times.m_Recurring)
    {
        // A one-off item: its own start and end.
        const wxLongLong occurrenceEnd = times.m_HasEnd ? times.m_End : start;
        touched = (times.m_Task ? occurrenceEnd >= rangeStart : rangeStart < occurrenceEnd) ||
                  occurrence == rangeStart;
    }
    else
    {
        wxLongLong span = duration > 0 ? duration : wxLongLong(0);
        const long allDayDays = times.m_AllDay ? WholeDays(duration.GetValue()) : 0;
        auto endOf = [&](wxLongLong at)
        {
            if (times.m_AllDay)
                return CTimeConverter::AddLocalDays(wxDateTime(at), static_cast<int>(allDayDays)).GetValue();
            return at + duration;
        };
        // An occurrence at the day's start touches it whatever its end. An
        // all-day one's end takes a reading of the local clock: where it lies
        // days away from the day's start (the clock's changes move it by
        // hours), it is known without one.
        const bool roughEnds = times.m_AllDay && allDayDays > -100000 && allDayDays < 100000;
        auto touches = [&](wxLongLong at)
        {
            if (at == rangeStart)
                return true;
            if (roughEnds)
            {
                const int64_t rough = at.GetValue() + allDayDays * c_DayMs;
                if (rough - 2 * c_DayMs > rangeStart.GetValue())
                    return true;
                if (rough + 2 * c_DayMs < rangeStart.GetValue())
                    return false;
            }
            const wxLongLong end = endOf(at);
            return times.m_Task ? end >= rangeStart : rangeStart < end;
        };
        if (!FirstOccurrence(component, rangeStart, rangeEnd, span, touches, occurrence, goesOn))
            return false;
        component->m_OccurrenceStart = wxDateTime(occurrence);
        touched = touches(occurrence);
        // The occurrence's own length: whole days from its own start.
        if (times.m_AllDay && times.m_HasStart && times.m_HasEnd && touched)
            component->m_Duration = (endOf(occurrence) - occurrence).GetValue();
    }

    if (occurrence >= rangeEnd || !touched)
        return false;

    // The end of the whole series is asked last: it is costly the first time,
    // and only an item that would otherwise show on the day needs it. A
    // series with an occurrence after the day cannot have ended before it,
    // nor one whose occurrence begins the day (it may be the last, lasting
    // no time).
    if (start != rangeStart && occurrence != rangeStart && !goesOn)
    {
        const wxDateTime& finalEnd = FinalEnd(component);
        if (finalEnd.IsValid() &&
            (times.m_Task ? finalEnd.GetValue() < rangeStart : !(rangeStart < finalEnd.GetValue())))
        {
            component->m_OccurrenceStart = wxDateTime(start);
            return false;
        }
    }
    return true;
}

namespace
{
// CheckFilter of the calendars from `first` to `last`: a record's own list
// is read in place, without a copy for every item a day query looks at.
inline bool ExcludedByCalendars(const ComponentFilter* filter, CCalendarHandler* const* first,
                                CCalendarHandler* const* last)
{
    if (!filter)
        return false;
    const wxArrayString& included = filter->m_IncludedCalendars;
    const wxArrayString& excluded = filter->m_ExcludedCalendars;
    // Most windows name no calendar: then only a list of calendars that are
    // all gone leaves an item out.
    if (included.empty() && excluded.empty())
    {
        if (first == last)
            return false;
        return std::find_if(first, last, [](CCalendarHandler* calendar) { return calendar != nullptr; }) ==
               last;
    }
    if (first != last)
    {
        bool found = false;
        for (; first != last; ++first)
        {
            CCalendarHandler* calendar = *first;
            if (!calendar)
                continue;
            if (!excluded.empty() && CUtil::FindFromList(calendar->m_Name, excluded))
                return true;
            if (included.empty() || CUtil::FindFromList(calendar->m_Name, included))
                found = true;
        }
        return !found;
    }
    wxString none = wxGetTranslation("[None]");
    if (!excluded.empty() && CUtil::FindFromList(none, excluded))
        return true;
    if (included.empty())
        return false;
    return !CUtil::FindFromList(none, included);
}
} // namespace

bool CCalendarManager::CheckFilter(const ComponentFilter* filter, const CHandlerArray& calendars)
{
    return ExcludedByCalendars(filter, calendars.data(), calendars.data() + calendars.size());
}

bool CCalendarManager::CheckFilter(const ComponentFilter* filter, CalendarComponent* component)
{
    if (!component)
        return false;
    if (!filter)
        return true;
    const CHandlerList& calendars = component->m_Calendars;
    if (ExcludedByCalendars(filter, calendars.begin(), calendars.end()))
        return false;
    // Most items have no categories: they are neither hidden nor named by a
    // category filter, and cost no list or translation here. Whether one is
    // the hidden mark itself was read with the item's times; its texts are
    // read only for a translated mark or a filter that names categories.
    const CalendarComponentTimes& times = ReadTimes(component);
    const bool categoryLists = !filter->m_IncludedCategories.empty() || !filter->m_ExcludedCategories.empty();
    wxArrayString categories;
    if (times.m_HasCategories)
    {
        if (times.m_HiddenMark)
            return false;
        static const wxString mark("<Hidden>");
        const wxString& hidden = HiddenMarkTranslation(mark);
        if (categoryLists || hidden != mark)
        {
            CUtil::GetAllProperties(component->m_Component, ICAL_CATEGORIES_PROPERTY, categories);
            for (const wxString& category : categories)
            {
                if (category == mark || category == hidden)
                    return false;
            }
        }
    }
    if (!categoryLists)
        return true;

    IStoreServices* services = GetStoreServices();
    CStringMap all = services ? services->GetAllCategories() : CStringMap();
    wxArrayString names;
    for (CCalendarHandler* calendar : component->m_Calendars)
        names.Add(calendar ? calendar->m_VisualCategory : wxString());
    for (const wxString& category : categories)
        names.Add(category);
    for (const wxString& name : names)
    {
        if (!name.empty())
        {
            if (CUtil::FindFromList(name, filter->m_ExcludedCategories))
                return false;
            if (CUtil::FindFromList(name, filter->m_IncludedCategories))
                return true;
        }
        CStringMap::iterator mapped = all.find(name);
        wxString stored = mapped != all.end() ? mapped->second : wxString();
        if (!stored.empty())
        {
            if (CUtil::FindFromList(stored, filter->m_ExcludedCategories))
                return false;
            if (CUtil::FindFromList(stored, filter->m_IncludedCategories))
                return true;
        }
    }
    return filter->m_IncludedCategories.empty();
}

int SortByStartTime(CalendarComponent** a, CalendarComponent** b)
{
    return CompareSortEntries(SortEntry(*a), SortEntry(*b));
}
