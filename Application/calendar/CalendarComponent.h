#pragma once

// The records and containers of the component store.

#include "CalendarHandler.h"
#include "ComponentMap.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct CalendarComponent;

// Arrays that do not own what they point to.
typedef std::vector<CalendarComponent*> CComponentArray;
typedef std::vector<CCalendarHandler*> CHandlerArray;

// One occurrence of an item that a day query found: its start and length.
// A series may have several on one day.
struct DayOccurrence
{
    CalendarComponent* m_Item;
    wxDateTime m_Start;
    int64_t m_Duration; // milliseconds
};
typedef std::vector<DayOccurrence> CDayOccurrenceArray;

// Calendar name to handler; the store's map owns its handlers.
WX_DECLARE_STRING_HASH_MAP(CCalendarHandler*, CHandlerMap);
// The per-calendar batches of one flush or one bulk delete.
WX_DECLARE_HASH_MAP(CCalendarHandler*, CIcalComponentArray*, wxPointerHash, wxPointerEqual,
                    CHandlerComponentMap);

// One alarm of an item.
struct CalendarComponentAlarm
{
    wxDateTime m_AlarmTime; // next due time; invalid when no later alarm exists
    int32_t m_Offset = 0;   // seconds from the occurrence's start (a task's due time)
    wxString m_SoundFile;   // empty for the default sound
    bool m_NoSound = false;
};

// A text that many records share, in the room of one pointer: records whose
// texts are equal hold the same one (kept once for the process while any
// record holds it), so that equal texts are known equal by their address.
// Empty until set; any thread.
class CSharedText
{
public:
    CSharedText() = default;
    CSharedText(const CSharedText& other) : m_Entry(Acquire(other.m_Entry)) {}
    CSharedText(CSharedText&& other) noexcept : m_Entry(other.m_Entry) { other.m_Entry = nullptr; }
    CSharedText& operator=(const CSharedText& other)
    {
        if (this != &other)
        {
            Entry* entry = Acquire(other.m_Entry);
            if (m_Entry)
                Release(m_Entry);
            m_Entry = entry;
        }
        return *this;
    }
    CSharedText& operator=(CSharedText&& other) noexcept
    {
        if (this != &other)
        {
            if (m_Entry)
                Release(m_Entry);
            m_Entry = other.m_Entry;
            other.m_Entry = nullptr;
        }
        return *this;
    }
    CSharedText& operator=(const wxString& text);
    ~CSharedText()
    {
        if (m_Entry)
            Release(m_Entry);
    }
    // The same string for every record that holds an equal text.
    operator const wxString&() const;

    struct Entry;

private:
    static Entry* Acquire(Entry* entry);
    static void Release(Entry* entry); // not null

    Entry* m_Entry = nullptr;
};

// The occurrence starts a recurring item keeps (local milliseconds since
// 1970), in a word less than a vector: a record's every byte is counted.
class COccurrenceStarts
{
public:
    COccurrenceStarts() = default;
    COccurrenceStarts(const COccurrenceStarts& other) { Assign(other.begin(), other.size()); }
    COccurrenceStarts& operator=(const COccurrenceStarts& other)
    {
        if (this != &other)
            Assign(other.begin(), other.size());
        return *this;
    }
    COccurrenceStarts(COccurrenceStarts&& other) noexcept
        : m_Starts(other.m_Starts), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Starts = nullptr;
        other.m_Size = other.m_Capacity = 0;
    }
    COccurrenceStarts& operator=(COccurrenceStarts&& other) noexcept
    {
        if (this != &other)
        {
            delete[] m_Starts;
            m_Starts = other.m_Starts;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Starts = nullptr;
            other.m_Size = other.m_Capacity = 0;
        }
        return *this;
    }
    ~COccurrenceStarts() { delete[] m_Starts; }

    // Takes the starts over (a copy); the room is kept for the next ones.
    void Assign(const wxLongLong* first, size_t count)
    {
        if (count > m_Capacity)
        {
            wxLongLong* room = new wxLongLong[count];
            delete[] m_Starts;
            m_Starts = room;
            m_Capacity = static_cast<uint32_t>(count);
        }
        std::copy(first, first + count, m_Starts);
        m_Size = static_cast<uint32_t>(count);
    }
    void clear() { m_Size = 0; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const wxLongLong& operator[](size_t index) const { return m_Starts[index]; }
    const wxLongLong* begin() const { return m_Starts; }
    const wxLongLong* end() const { return m_Starts + m_Size; }

private:
    wxLongLong* m_Starts = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
};

// What a recurring item's series reads of the item's properties (defined
// with the recurrence code).
struct SeriesFacts;
struct SeriesFactsDeleter
{
    void operator()(SeriesFacts* facts) const;
};
// SeriesFacts kept with an item's times. They are read again from the item
// whenever they are missing: a copy of the times starts without them.
class CKeptSeries
{
public:
    CKeptSeries() = default;
    CKeptSeries(const CKeptSeries&) {}
    CKeptSeries& operator=(const CKeptSeries& other)
    {
        if (this != &other)
            m_Facts.reset();
        return *this;
    }
    CKeptSeries(CKeptSeries&&) noexcept = default;
    CKeptSeries& operator=(CKeptSeries&&) noexcept = default;

    SeriesFacts* get() const { return m_Facts.get(); }
    explicit operator bool() const { return m_Facts != nullptr; }
    void reset(SeriesFacts* facts = nullptr) { m_Facts.reset(facts); }

private:
    std::unique_ptr<SeriesFacts, SeriesFactsDeleter> m_Facts;
};

// What the store read of an item's times, kept so that day queries do not
// convert times or expand recurrences again for every day. Valid while
// m_Generation equals the store's generation; any change of the component
// resets it.
struct CalendarComponentTimes
{
    // What every day query reads comes first, so that it shares as few
    // cache lines as possible.
    unsigned m_Generation = 0;
    bool m_HasStart = false;
    bool m_HasEnd = false;
    bool m_AllDay = false;
    bool m_Recurring = false;
    bool m_Task = false;
    bool m_HasRange = false;    // m_Occurrences is read for the range below
    bool m_HasSortKey = false;  // see m_SortKey
    bool m_HasSortKeys = false; // the sort key and minutes are read
    bool m_InvalidLogged = false; // a rule that cannot be expanded was logged
    bool m_HasCategories = false; // has a CATEGORIES property
    bool m_HiddenMark = false;    // one of its categories is "<Hidden>" itself
    bool m_FinalEndKnown = false; // see m_FinalEnd
    // Where the last query found its place in m_Occurrences: the index of
    // the first start at or after the time it asked for, and the starts on
    // either side of that place (the extremes where there is none), so that
    // the next query of a nearby day mostly need not read the array.
    uint32_t m_Cursor = 0;
    int m_SortMinutes = 0;      // DTSTART's local time of day, for recurring items
    wxLongLong m_Start; // local milliseconds since 1970
    wxLongLong m_End;
    // Occurrence starts of a recurring item within [m_RangeStart, m_RangeEnd),
    // ascending, exceptions removed.
    wxLongLong m_RangeStart;
    wxLongLong m_RangeEnd;
    COccurrenceStarts m_Occurrences;
    // The series as read from the item, for its expansions: read on the
    // thread that hands the item in, or by the first expansion. Null until
    // then, for items that do not recur, and for the rare series that are
    // read from the item for every expansion (see CCalendarManager::KeepSeries).
    CKeptSeries m_SeriesFacts;
    int64_t m_CursorBefore = 0;
    int64_t m_CursorAfter = -1; // below m_CursorBefore: nothing known
    wxLongLong m_SortKey;       // DTSTART as the sort reads it

    // End of the last occurrence; invalid when there is none or the series
    // never ends. Working it out walks a whole COUNT series, so it is left
    // until a query or an alarm needs it (CCalendarManager::FinalEnd);
    // m_FinalEndKnown tells whether it was.
    wxDateTime m_FinalEnd;
    // With m_FinalEnd, when that was worked out by walking to the last
    // occurrence: its start as a clock time (seconds read as UTC), which a
    // counted series then need not be walked from its first to be counted.
    int64_t m_FinalClock = INT64_MIN;

    icalcomponent_kind m_Kind = ICAL_NO_COMPONENT;
    bool m_HasRecurrenceId = false; // a recurrence exception
    bool m_HasAlarm = false;        // has a VALARM of its own
    bool m_HasSortText = false;     // read when a tie first needs it
    // Where the store files an event: its first and last day bucket, and
    // the instants out of which it cannot touch a day.
    bool m_HasPositions = false;
    bool m_HasBucketRange = false;
    // The series has an occurrence after the range of m_Occurrences.
    bool m_GoesOnAfterRange = false;
    int m_FirstDay = 0;
    int m_LastDay = 0;
    int32_t m_BucketFrom = 0; // see CCalendarManager::BucketRange
    int32_t m_BucketTo = 0;
    // The first two characters of the text for ties, read with the times so
    // that most ties are told apart without the text (see the sort).
    uint32_t m_SortPrefix = 0;
    CSharedText m_SortText; // the brief text in lower case, for ties
};

// The calendars a record belongs to, read like a CHandlerArray. Most items
// belong to one calendar: that one is kept in place, and only a list of
// several takes a block of its own (a vector takes one for every record).
class CHandlerList
{
public:
    typedef CCalendarHandler* value_type;
    typedef CCalendarHandler** iterator;
    typedef CCalendarHandler* const* const_iterator;
    typedef size_t size_type;
    typedef CCalendarHandler*& reference;
    typedef CCalendarHandler* const& const_reference;

    CHandlerList() = default;
    explicit CHandlerList(const CHandlerArray& calendars) { Assign(calendars.data(), calendars.size()); }
    CHandlerList(const CHandlerList& other) { Assign(other.begin(), other.size()); }
    CHandlerList& operator=(const CHandlerList& other)
    {
        if (this != &other)
            Assign(other.begin(), other.size());
        return *this;
    }
    CHandlerList& operator=(const CHandlerArray& calendars)
    {
        Assign(calendars.data(), calendars.size());
        return *this;
    }
    ~CHandlerList() { Release(); }
    operator CHandlerArray() const { return CHandlerArray(begin(), end()); }

    iterator begin() { return m_Capacity > 1 ? m_Many : &m_One; }
    iterator end() { return begin() + m_Size; }
    const_iterator begin() const { return m_Capacity > 1 ? m_Many : &m_One; }
    const_iterator end() const { return begin() + m_Size; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    CCalendarHandler*& operator[](size_t index) { return begin()[index]; }
    CCalendarHandler* operator[](size_t index) const { return begin()[index]; }
    CCalendarHandler*& front() { return *begin(); }
    CCalendarHandler* front() const { return *begin(); }
    CCalendarHandler*& back() { return end()[-1]; }
    CCalendarHandler* back() const { return end()[-1]; }

    void push_back(CCalendarHandler* calendar);
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last);
    void clear() { Assign(nullptr, 0); }

private:
    // Gives the list a copy of `count` calendars (which may be its own).
    void Assign(CCalendarHandler* const* calendars, size_t count);
    void Release()
    {
        if (m_Capacity > 1)
            delete[] m_Many;
        m_Capacity = 1;
    }

    union
    {
        CCalendarHandler* m_One = nullptr; // while m_Capacity is 1
        CCalendarHandler** m_Many;
    };
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 1;
};

inline void CHandlerList::Assign(CCalendarHandler* const* calendars, size_t count)
{
    if (count <= 1)
    {
        CCalendarHandler* one = count ? calendars[0] : nullptr;
        Release();
        m_One = one;
    }
    else
    {
        CCalendarHandler** many = new CCalendarHandler*[count];
        std::copy(calendars, calendars + count, many);
        Release();
        m_Many = many;
        m_Capacity = static_cast<uint32_t>(count);
    }
    m_Size = static_cast<uint32_t>(count);
}

inline void CHandlerList::push_back(CCalendarHandler* calendar)
{
    if (m_Size == m_Capacity)
    {
        const uint32_t capacity = m_Capacity * 2;
        CCalendarHandler** many = new CCalendarHandler*[capacity];
        std::copy(begin(), end(), many);
        Release();
        m_Many = many;
        m_Capacity = capacity;
    }
    begin()[m_Size++] = calendar;
}

inline CHandlerList::iterator CHandlerList::erase(const_iterator first, const_iterator last)
{
    iterator at = begin() + (first - begin());
    std::copy(begin() + (last - begin()), end(), at);
    m_Size -= static_cast<uint32_t>(last - first);
    return at;
}

inline bool operator==(const CHandlerList& list, const CHandlerArray& array)
{
    return std::equal(list.begin(), list.end(), array.begin(), array.end());
}
inline bool operator==(const CHandlerArray& array, const CHandlerList& list)
{
    return list == array;
}
inline bool operator==(const CHandlerList& first, const CHandlerList& second)
{
    return std::equal(first.begin(), first.end(), second.begin(), second.end());
}
inline bool operator!=(const CHandlerList& first, const CHandlerList& second)
{
    return !(first == second);
}

// One loaded event or task. The record takes over the libical component;
// whoever deletes the record frees the component first.
// Aligned to a cache line: a day query reads the fields from
// m_OccurrenceStart into m_Times, two lines, of every event it looks at.
struct alignas(64) CalendarComponent
{
    CalendarComponent(icalcomponent* component, const CHandlerArray& calendars, int32_t addFlags);
    CalendarComponent(icalcomponent* component, const CHandlerList& calendars, int32_t addFlags)
        : m_Component(component), m_Calendars(calendars), m_AddFlags(addFlags)
    {
    }
    ~CalendarComponent();
    CalendarComponent(const CalendarComponent&) = delete;
    CalendarComponent& operator=(const CalendarComponent&) = delete;

    // Set by the last day test, for the callers that place the item.
    wxDateTime m_OccurrenceStart;
    int64_t m_Duration = 0; // milliseconds
    CalendarComponentTimes m_Times;

    icalcomponent* m_Component;
    CHandlerList m_Calendars;
    std::vector<CalendarComponentAlarm*> m_Alarms; // owned
    // Start (a task's due time) of the occurrence the earliest alarm belongs to.
    wxDateTime m_NextAlarmOccurrence;
    // When the event was last filed, counted by the store: a day bucket and
    // the list of events filed under every day both hold their events in
    // this order.
    uint64_t m_FilingOrder = 0;
    int32_t m_AddFlags;
    // The day buckets an event was filed in, so that unlinking it need not
    // search all of them; -1 when it is not filed.
    int m_FirstBucket = -1;
    int m_LastBucket = -1;
    // Set by a clear in slices on the records it drops at its end.
    bool m_Leaving = false;
};
// A calendar of many items keeps one record for each: four cache lines.
static_assert(sizeof(CalendarComponent) == 256, "a record takes four cache lines");

// A window's item filter; an empty list imposes nothing.
struct ComponentFilter
{
    wxArrayString m_IncludedCalendars;
    wxArrayString m_ExcludedCalendars;
    wxArrayString m_IncludedCategories;
    wxArrayString m_ExcludedCategories;
};
