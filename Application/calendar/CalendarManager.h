#pragma once

#include "CalendarComponent.h"
#include "CalendarHandler.h"
#include "StoreChanges.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <libical/ical.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

// The component store: every event and task loaded from every calendar, and
// the owner of the calendar handlers.
//
// Threads: any thread may hand items in (AddComponent), which only fills the
// pending map under m_Mutex. Everything else (the stored items, the day
// buckets, the task list, the handler map) belongs to the main thread, which
// reads it without the lock. A libical component is never shared between
// threads outside the lock: a worker's component is its own until it is
// pending, and the store hands clones to the calendars.
class CCalendarManager
{
public:
    enum
    {
        ADD_WRITE = 0x1,
        ADD_OVERWRITE = 0x2,
        ADD_DELETE = 0x4,
        ADD_MOVE = 0x8,
        ADD_KEEP_CALENDARS = 0x10,
        // With ADD_WRITE: a copy of the stored item into more calendars. Only
        // the calendars the item gains are written, and the item is not
        // stamped: the item itself did not change, and the files of the
        // calendars it was in already stay as they are.
        ADD_COPY = 0x20,
        ADD_DELETE_WITHOUT_REMOVE = 0x8000,
    };
    // Kinds of a day query.
    enum
    {
        QUERY_ALL_TASKS = 1,
        QUERY_EVENTS = 2,
        QUERY_CALENDAR_TASKS = 4,
    };
    static constexpr int c_DayBuckets = 366;

    CCalendarManager();
    ~CCalendarManager();
    CCalendarManager(const CCalendarManager&) = delete;
    CCalendarManager& operator=(const CCalendarManager&) = delete;

    // ---- store model (CalendarManager.cpp) ----

    // Drops the items of one calendar (all items for an empty name); with
    // deleteHandlers and an empty name the handlers go as well.
    void Clear(const wxString& calendarName, bool deleteHandlers);
    CCalendarHandler* CreateHandler(const wxString& calendarName, const wxString& pluginName);
    CCalendarHandler* FindHandler(const wxString& calendarName);
    void DeleteHandler(const wxString& calendarName);
    // A pending record wins over a stored one. The pointer is good on the
    // main thread until the next flush.
    CalendarComponent* GetComponent(const wxString& uid);
    // Unlinks a stored record from the day buckets or the task list.
    void RemoveComponentFromManager(CalendarComponent* component);
    // First and last day bucket of a stored event (wrapping from 365 to 0).
    static void GetSortedPositions(CalendarComponent* component, int& first, int& last);

    // Changes whenever stored items are dropped, replaced, added or change
    // calendars. Whoever keeps pointers to stored items (or results of day
    // queries) gathers again before using them when it has changed.
    unsigned GetGeneration() const { return m_Generation; }
    // What changed in the store since the windows last took it
    // (TakeChanges): the records added, changed or dropped, or everything
    // (a calendar cleared or dropped, a merge in slices). Whoever draws all
    // windows afresh takes it; a window that shows none of the records and
    // kept no pointer to them shows the store as it is now.
    const StoreChanges& GetChanges() const { return m_Changes; }
    StoreChanges TakeChanges();
    // Past this many records the windows would look through more than they
    // redraw: the changes count as a change of everything.
    static constexpr size_t c_NamedChanges = 512;

    // ---- adding, merging and flushing (CalendarManagerFlush.cpp) ----

    // Takes the component over, also when it returns false. Any thread.
    bool AddComponent(icalcomponent* component, const CHandlerArray& calendars, int flags);
    // Takes the components over and hands them in as AddComponent one after
    // another would, in their order; the work before the pending map is done
    // on `threads` threads (0: as many as suit the number of items). False
    // when any of them was not taken in. Any thread.
    bool AddComponents(const std::vector<icalcomponent*>& components, const CHandlerArray& calendars, int flags,
                       unsigned threads = 0);
    // Merges the pending items; true when the store changed. written is false
    // when a calendar refused a write. Main thread.
    bool FlushComponents(bool& written);
    bool HandleRecurrenceId(icalcomponent* component);
    // timesKept (when given) tells whether the stored record took the
    // incoming record's times with its component: they were read for the
    // calendars it has now. Otherwise its times are read again when asked.
    static bool MergeComponent(CalendarComponent* first, CalendarComponent* incoming, CHandlerArray& left,
                               bool* timesKept = nullptr);
    // Whether a merge without ADD_OVERWRITE takes the incoming copy of a
    // stored item: its stamp (LAST-MODIFIED, else DTSTAMP) is later, or the
    // same with other categories.
    static bool IncomingWins(icalcomponent* stored, icalcomponent* incoming);
    // False when the UID is not stored, or (unless withoutRemove) when a
    // calendar that would be asked to remove the item may not be written:
    // the item then stays as it was.
    bool DeleteComponent(const wxString& uid, CCalendarHandler* calendar, bool freeIfNoCalendar,
                         bool withoutRemove);
    bool DeleteComponent(icalcomponent* component, CCalendarHandler* calendar);
    // Deletes each item from the calendar beside it as DeleteComponent(uid,
    // calendar, true, false) for each in turn would, but asks each calendar
    // once to remove all of its items, after the store changed.
    void DeleteFromCalendars(const std::vector<std::pair<wxString, CCalendarHandler*>>& items);
    // Afterwards uids holds the UIDs that stayed.
    bool DeleteComponents(wxArrayString& uids);
    // The stored recurrence exceptions (overridden occurrences) of the
    // series with this UID, in no particular order.
    CComponentArray GetExceptions(const wxString& seriesUid) const;
    static bool IsMovable(icalcomponent* component);
    void MoveToNextDay(const wxString& uid);

    // A copy of the component as its calendar knows it: without what the
    // store added in memory (the marks and exclusions of recurrence
    // exceptions) and with an exception's own UID. The caller frees it.
    static icalcomponent* CloneForCalendar(icalcomponent* component);
    // Whether the component holds what the store added in memory, which
    // CloneForCalendar leaves out: without it a calendar may be handed the
    // component itself.
    static bool HasStoreAdditions(icalcomponent* component);
    // Whether the item is read only as its calendar has it: the mark the
    // store puts on a series with an overridden occurrence and on the
    // override (for the editors, which cannot show them) does not count.
    static bool IsReadOnlyInCalendar(icalcomponent* component);
    // The in-memory rule of a recurring item, read from its RRULE and
    // normalised for the stepping operations: INTERVAL at least 1, a weekly
    // rule without BYDAY gets the weekday of DTSTART, a yearly rule with
    // BYDAY becomes monthly with twelve times the interval. The component
    // itself keeps its rule as written. False without RRULE.
    static bool GetRule(CalendarComponent* component, icalrecurrencetype& rule);
    // The rule as the item states it (INTERVAL at least 1), which the
    // occurrence operations expand as RFC 5545 defines it, together with the
    // item's other RRULEs, RDATEs and EXDATEs. An item with RDATE and no
    // RRULE gets a rule without frequency. False for an item that does not
    // recur.
    static bool GetOwnRule(icalcomponent* component, icalrecurrencetype& rule);
    // Whether the item recurs: an RRULE or an RDATE property whose value is
    // not libical's no-value kind.
    static bool HasRecurrence(icalcomponent* component);
    // The first property of the kind as text; empty when there is none.
    static wxString PropertyText(icalcomponent* component, icalproperty_kind kind);
    // Whether a day query of a day in [from, to) may find the stored item:
    // false only when it starts after the range or its last occurrence
    // ended a day before it; never false for an item that a query finds.
    static bool MayOccurBetween(CalendarComponent* component, const wxDateTime& from, const wxDateTime& to);

    // What the store adds to a component in memory only (the exclusions and
    // read-only marks of recurrence exceptions) carries this parameter;
    // clones for the calendars leave such properties out.
    static const char* const c_StoreMark;
    // On the UID of a recurrence exception: the UID it has in its calendar.
    static const char* const c_OriginalUid;
    static icalparameter* FindXParameter(icalproperty* prop, const char* name);
    // The UID of the series a recurrence exception belongs to; empty for
    // anything else.
    static wxString MasterUidOf(icalcomponent* component);
    static void MarkAsStoreOwn(icalproperty* prop);
    // Asks for the memory an item's parts most likely lie in to be fetched
    // at once. libical allocates a component's properties, values and list
    // nodes one after the other as it parses or copies it, mostly within a
    // few kilobytes after the component itself; a walk over its property
    // list would otherwise wait for memory once for every node in turn.
    // Only a hint: nothing is read.
    static void PrefetchItem(const icalcomponent* component)
    {
        const char* memory = reinterpret_cast<const char*>(component);
        for (int offset = 0; component && offset < 4096; offset += 64)
            __builtin_prefetch(memory + offset);
    }
    // The same for the cache lines of a record.
    static void PrefetchRecord(const CalendarComponent* record)
    {
        const char* memory = reinterpret_cast<const char*>(record);
        for (size_t offset = 0; record && offset < sizeof(CalendarComponent); offset += 64)
            __builtin_prefetch(memory + offset);
    }

    // ---- work in slices (CalendarManagerSlices.cpp) ----
    // Dropping a large calendar and merging many new items take longer than
    // the main loop may be kept waiting; these run them in slices, and the
    // caller hands the main loop control between slices (ContinueWork).
    // Between slices readers see the store as it was: the next state is
    // built beside it and put in place in one short step at the end, after
    // which the dropped records are freed on a thread of their own. Anything
    // that changes the stored items first finishes the work at once
    // (FinishWork), and so does a second start.

    // Starts dropping the items of one calendar, as Clear(calendarName,
    // false) does (pending items are merged first). False, and nothing is
    // started or logged, when there is no such calendar.
    bool StartClear(const wxString& calendarName);
    // The same for several calendars at once, as Clear for each of them in
    // turn leaves the store. False when none of them exists.
    bool StartClear(const wxArrayString& calendarNames);
    // Merges the pending items. When there are at least m_SliceFrom of them
    // and none is stored yet or asks for more than being added, the merge
    // runs in slices and StartFlush returns false; otherwise it is done at
    // once and the result is that of FlushComponents. Also false while
    // other work runs: the pending items wait for a later call.
    bool StartFlush(bool& written);
    // Runs slices for about budgetMs milliseconds (at least one); true while
    // work is left. `changed` is set when the last slice changed the store;
    // `written` is false when a calendar refused a write.
    bool ContinueWork(double budgetMs, bool& changed, bool& written);
    bool IsWorking() const { return m_Work != nullptr; }
    // Runs what is left of the work at once.
    void FinishWork();
    // Waits until the dropped records are freed.
    void WaitForFreeing();
    size_t m_SliceFrom = 4096;

    // ---- day queries and window filters (CalendarManagerQuery.cpp) ----

    // Appends the items of the day (all tasks for an invalid day) that pass
    // the filter, then sorts the whole result.
    bool GetComponent(CComponentArray& result, const wxDateTime& day, int kinds,
                      const ComponentFilter* filter);
    // The same query with every occurrence of the day's items, where
    // GetComponent names each item once with its first: a series may have
    // several on one day. In GetComponent's order, each later occurrence
    // of an item placed by its start among the items after its first.
    // Replaces what the result held.
    bool GetOccurrences(CDayOccurrenceArray& result, const wxDateTime& day, int kinds,
                        const ComponentFilter* filter);
    static bool CheckComponent(const wxDateTime& dayStart, const wxDateTime& dayEnd,
                               CalendarComponent* component);
    // The first day a window shows (a month calendar's first cell), told
    // before it asks for its days one by one. Series that arrive later are
    // expanded for the days from there on the threads that hand them in, so
    // that the window's first queries after a load or a reload find them
    // ready. An invalid day forgets it. Answers do not change.
    void ExpectDays(const wxDateTime& firstDay);
    // Works out, for about budgetMs milliseconds (at least one day), what
    // the day queries of the expected days (see ExpectDays) will find among
    // the events; those queries then take it as it is, until the store
    // changes. True while days are left. Call it between the store's work
    // and the windows' reading, so that the reading is short. Answers do not
    // change.
    bool AnswerExpectedDays(double budgetMs);
    // Keeps the occurrences of a stored series that the day queries from
    // the day beginning at dayStart (local milliseconds) on would keep.
    static void ExpandForDays(CalendarComponent* component, int64_t dayStart);
    // Reads the text that orders a one-off item among others of its time
    // when the day queries from the day beginning at dayStart on can show
    // it: the first query's sort would otherwise read it when two items
    // first tie.
    static void ReadSortTextForDays(CalendarComponent* component, int64_t dayStart);
    // The item's start, end, sort key and kept occurrences, read once for the
    // process's time zone.
    static CalendarComponentTimes& GetTimes(CalendarComponent* component);
    // True when the filter hides the calendars.
    static bool CheckFilter(const ComponentFilter* filter, const CHandlerArray& calendars);
    // True when the filter lets the item through.
    static bool CheckFilter(const ComponentFilter* filter, CalendarComponent* component);

    // ---- alarms and task relations (CalendarManagerAlarms.cpp) ----

    static void UpdateAlarm(CalendarComponent* component);
    // Whether one of the item's alarms has a time still to come.
    static bool HasPendingAlarm(const CalendarComponent* component);
    // Appends every stored item with a pending alarm.
    void GetAlarmed(std::vector<CalendarComponent*>& alarmed) const;
    static wxDateTime GetNextAlarmTime(CalendarComponent* component, int offset);
    // The relative trigger of an alarm the program writes: `seconds` from an
    // event's start, or from a task's due time (RELATED=END: without it a
    // trigger counts from DTSTART, as other programs read it).
    static icalproperty* NewAlarmTrigger(int seconds, bool task);
    // While one is alive, the alarms worked out on its thread count from the
    // moment the outermost one was made: a merge reads the clock once, not
    // once for every alarm.
    class AlarmMoment
    {
    public:
        AlarmMoment();
        ~AlarmMoment();
        AlarmMoment(const AlarmMoment&) = delete;
        AlarmMoment& operator=(const AlarmMoment&) = delete;

    private:
        bool m_Outermost;
    };
    static icalproperty_status GetComponentStatus(CalendarComponent* component);
    static void SetComponentStatus(icalcomponent* component, icalproperty_status status, int percent,
                                   const wxDateTime& time, icaltimezone* zone);
    static wxDateTime CalculateTaskStartTime(CalendarComponent* component, const wxDateTime& unused);
    bool HasSubTasks(const wxString& uid);
    CComponentArray GetSubTasks(icalcomponent* component, bool recursive);
    wxArrayString GetSubTaskGuids(const wxString& uid, bool recursive);

    // ---- recurrence stepping (CalendarManagerRecurrence.cpp) ----
    // Occurrences are those of RFC 5545: the union of the RRULEs expanded by
    // libical's iterator (corrected where it departs from the RFC) or the
    // rule stepper, plus RDATE, minus EXDATE; with RDATE and no RRULE, DTSTART
    // and the RDATEs. An occurrence is named by its start; the series is anchored at
    // the "start" a caller hands in, so a task's occurrences can be counted by
    // their due times as well as by their starts. An item that shows a range
    // expands it once (CalculateOwnOccurrences) and keeps the result for that
    // range; its record keeps what its series reads of the item.

    // End of the item's last occurrence in the display zone (may be null);
    // invalid when the series never ends.
    static wxDateTime CalculateEndTime(icalcomponent* component, icaltimezone* zone);
    // CalculateEndTime of a stored item in its calendar's zone, worked out on
    // first use and kept on the record.
    static const wxDateTime& FinalEnd(CalendarComponent* component);
    // The first occurrence of the series anchored at start that is not over at
    // date: for an event one that ends after date (or starts exactly at it),
    // for a task one whose end is not before date. Invalid when none is left.
    static wxDateTime CalculateNearestDate(icalcomponent* component, const icalrecurrencetype& rule,
                                           const wxDateTime& start, const wxDateTime& date);
    // The occurrence after current (same anchoring as current); invalid when
    // there is none. The rule's own WKST and DTSTART's value type decide what
    // startWeekday and allDay stand for.
    static wxDateTime CalculateNextDate(icalcomponent* component, const icalrecurrencetype& rule,
                                        const wxDateTime& current, int startWeekday, bool allDay);
    // The first occurrence, from the given one on, that is not before now.
    static wxDateTime CalculateNextDateFromToday(icalcomponent* component, const icalrecurrencetype& rule,
                                                 const wxDateTime& occurrence, bool allDay);
    // Whether an EXDATE names this occurrence: the same instant for a
    // date-time EXDATE, the same local day for a date EXDATE or an all-day item.
    static bool IsExceptionDate(icalcomponent* component, const wxDateTime& date);
    // Whole calendar days from a to b (a day of 23 or 25 hours counts as one).
    static int DifferenceInDays(const wxDateTime& a, const wxDateTime& b);
    // Due time of a task; for a completed recurring task the due time of the
    // first occurrence at or after the end of the completion day.
    static wxDateTime CalculateDueTime(icalcomponent* component, icaltimezone* zone);
    // Every occurrence of the series anchored at start that touches
    // [rangeStart, rangeEnd), appended in ascending order. False when the
    // expansion was cut short by its step limit or a rule of the item cannot
    // be expanded. With own, the item's record (rule then being the item's
    // own), a counted series whose FinalEnd is known is not walked from its
    // first occurrence; with seriesEnd too, a series found to end within the
    // range gets there the FinalEnd of own; it is left alone otherwise.
    // goesOn, when given, tells whether an occurrence starts at or after
    // rangeEnd.
    static bool CalculateOccurrences(icalcomponent* component, const icalrecurrencetype& rule,
                                     const wxDateTime& start, const wxDateTime& rangeStart,
                                     const wxDateTime& rangeEnd, std::vector<wxDateTime>& result,
                                     const CalendarComponent* own = nullptr, wxDateTime* seriesEnd = nullptr,
                                     bool* goesOn = nullptr);
    // CalculateOccurrences of a stored item's own series (the rule being
    // GetOwnRule's, own the record), read from the item once and then kept
    // on the record. recurs is false, and nothing done, when GetOwnRule is.
    static bool CalculateOwnOccurrences(CalendarComponent* own, const wxDateTime& start,
                                        const wxDateTime& rangeStart, const wxDateTime& rangeEnd,
                                        std::vector<wxDateTime>& result, wxDateTime* seriesEnd, bool* goesOn,
                                        bool& recurs);
    // Reads a stored item's series into its record (rule: its GetOwnRule),
    // unless the record holds it already.
    static void KeepSeries(CalendarComponent* component, const icalrecurrencetype& rule);
    // The same when the store gives the item an EXDATE (already added).
    static void KeepExclusion(CalendarComponent* component, icalproperty* exdate);
    // CalculateNearestDate and CalculateNextDateFromToday of a stored item's
    // own series, read from the series kept on its record (read and kept on
    // first use), so that a list of many items does not read every item's
    // rules again. Invalid for an item that does not recur.
    static wxDateTime CalculateOwnNearestDate(CalendarComponent* own, const wxDateTime& start,
                                              const wxDateTime& date);
    static wxDateTime CalculateOwnNextDateFromToday(CalendarComponent* own, const wxDateTime& occurrence);

    wxMutex m_Mutex{wxMUTEX_RECURSIVE}; // guards m_PendingComponents and m_Flushing
    // Beside each bucket entry: the instants out of which the event cannot
    // touch a day, so that a day query passes over most events without
    // reading their records. In minutes since 1970, the start rounded down
    // and the end up, so that the buckets' arrays stay small: every series
    // has an entry in each of the 366 buckets.
    struct BucketRange
    {
        // INT32_MIN leaves the start open, INT32_MAX the end.
        int32_t m_From;
        int32_t m_To;
        // From milliseconds since 1970; INT64_MIN and INT64_MAX for open ends.
        static BucketRange FromMilliseconds(int64_t from, int64_t to);
        // Whether the event stays out of the day [from, to) (milliseconds),
        // given as CeilMinutes(from) and CeilMinutes(to).
        bool Misses(int64_t fromMinutes, int64_t toMinutes) const
        {
            return (m_From != INT32_MIN && m_From >= toMinutes) || (m_To != INT32_MAX && m_To < fromMinutes);
        }
        static int64_t CeilMinutes(int64_t milliseconds);
    };

    CComponentMap m_Components;
    CComponentMap m_PendingComponents;
    CComponentArray* m_DayBuckets[c_DayBuckets];
    CComponentArray m_Tasks;
    CHandlerMap m_Handlers;
    bool m_Flushing = false;
    // Stamped by the workers' hand-ins, read by the control window's tick:
    // the second of the monotonic clock the last item arrived in, INT64_MAX
    // while a batch is being handed in.
    std::atomic<int64_t> m_LastAddTime{0};
    // See ExpectDays: the day's start in local milliseconds, INT64_MIN for
    // none. Set on the main thread, read by the threads that hand items in.
    std::atomic<int64_t> m_ExpectedDay{INT64_MIN};
    // The events filed under every day of the year (a series that goes on
    // for a year or more, a long event) are listed once here, with their
    // bucket ranges beside them, instead of in each of the buckets: the
    // series of a large calendar would otherwise fill every bucket with the
    // same entries. In the order they were filed, as each bucket is.
    CComponentArray m_EveryDay;
    std::vector<BucketRange> m_EveryDayRanges;
    // The events a day query of the bucket walks, the bucket's own and those
    // of every day, in the order they were filed.
    CComponentArray BucketItems(int index) const;
    // Whether a was filed before b (m_FilingOrder).
    static bool FiledBefore(const CalendarComponent* a, const CalendarComponent* b)
    {
        return a->m_FilingOrder < b->m_FilingOrder;
    }
    // Whether the record is filed under every day (in m_EveryDay).
    static bool FiledEveryDay(const CalendarComponent* component)
    {
        return component->m_FirstBucket >= 0 &&
               (component->m_LastBucket + 1) % c_DayBuckets == component->m_FirstBucket;
    }

private:
    // AddComponent in its two steps: the record made and prepared for filing
    // (any thread, no lock; null and the component freed when it has no UID
    // and dropWithoutUid is set), then queued in the pending map (m_Mutex
    // held).
    CalendarComponent* MakeRecord(icalcomponent* component, const CHandlerArray& calendars, int flags,
                                  wxString& uid, bool dropWithoutUid = true);
    void QueueRecord(CalendarComponent* record, const wxString& uid);
    // The same for a record whose map entry (CComponentMap::MakeEntry) and
    // key hash were made ahead.
    void QueueEntry(CComponentMap::value_type* entry, size_t hash);
    void NoteAddTime();
    unsigned m_Generation = 1;
    StoreChanges m_Changes;
    // A change the store cannot name record by record.
    void Changed()
    {
        m_Generation++;
        m_Changes.m_Everything = true;
        m_Changes.m_Records.clear();
    }
    // A change of the one record, stored now or not (see c_NamedChanges).
    void ChangedRecord(const CalendarComponent* record, bool stored)
    {
        m_Generation++;
        if (m_Changes.m_Everything)
            return;
        if (!record || m_Changes.m_Records.size() >= c_NamedChanges)
            Changed();
        else
            m_Changes.m_Records[record] = stored;
    }

    // The events of one day as a day query finds them, without a filter:
    // in the order they were filed, each with the occurrence and length the
    // day test gave it, and the order the sort puts them in.
    struct DayAnswer
    {
        struct Found
        {
            CalendarComponent* m_Item;
            wxDateTime m_Start;
            int64_t m_Duration;
        };
        std::vector<Found> m_Filed;
        std::vector<uint32_t> m_Sorted; // positions in m_Filed
        // The occurrences after the first of the series in m_Filed that
        // have several on the day.
        std::vector<Found> m_More;
    };
    // By the day's start (local milliseconds); good for the store's and the
    // time zone's generation they were made in.
    std::unordered_map<int64_t, DayAnswer> m_DayAnswers;
    unsigned m_AnswersGeneration = 0;
    unsigned m_AnswersZone = 0;
    static constexpr int c_AnsweredDays = 42;
    // The answer of the day, null when there is none that holds now.
    const DayAnswer* FindDayAnswer(int64_t dayStart);
    // The events of the day in the order they were filed, each given its
    // occurrence by the day test.
    // With `more`, the occurrences after the first of the events found
    // are added there.
    void FindDayEvents(CComponentArray& result, const wxDateTime& dayStart, const wxDateTime& dayEnd,
                       int dayOfYear, const ComponentFilter* filter,
                       std::vector<DayAnswer::Found>* more = nullptr);
    // The series and long events of m_EveryDay that may touch each day of
    // some weeks in a row, read from their kept occurrences once for all
    // of the days: a day query then tests those alone, not every series of
    // the calendar (most of which have no occurrence on the day). Each day
    // lists a superset of the events the day test accepts, so the test
    // still decides; a list is good for the store's and the zone's
    // generation it was made in and the m_EveryDay it was read from, while
    // the store rests, as the answers are.
    struct EveryDayWindow
    {
        std::vector<int64_t> m_Bounds;     // the days' starts, then the last day's end
        std::vector<uint32_t> m_Offsets;   // each day's first entry in m_Positions, then the end
        std::vector<uint32_t> m_Positions; // places in m_EveryDay, ascending within a day
        uint64_t m_LastUse = 0;
    };
    std::vector<EveryDayWindow> m_EveryDayWindows;
    unsigned m_WindowsGeneration = 0;
    unsigned m_WindowsZone = 0;
    const void* m_WindowsEvents = nullptr; // m_EveryDay's array and size when read
    size_t m_WindowsEventCount = 0;
    uint64_t m_WindowUses = 0;
    static constexpr int c_WindowDays = 42;
    static constexpr size_t c_Windows = 4;
    // The places in m_EveryDay of the events that may touch the day from
    // dayStart to dayEnd, made when no kept window holds the day; false
    // when there is none to use (the day is walked whole then).
    bool EveryDayCandidates(int64_t dayStart, int64_t dayEnd, const uint32_t*& first, size_t& count);
    void ReadEveryDayWindow(EveryDayWindow& window, int64_t firstDay);

public:
    // Off, every day query walks all of m_EveryDay: the windows' answers
    // are compared with that walk.
    bool m_UseEveryDayWindows = true;

private:
    // GetComponent; with `more`, as FindDayEvents.
    bool QueryDay(CComponentArray& result, const wxDateTime& day, int kinds, const ComponentFilter* filter,
                  std::vector<DayAnswer::Found>* more);
    // After CheckComponent accepted the item for the day ending at dayEnd:
    // its occurrences on the day after the one CheckComponent gave it, in
    // their order.
    static void MoreOccurrences(CalendarComponent* component, const wxDateTime& dayEnd,
                                std::vector<DayAnswer::Found>& more);
public:
    // Whether every calendar of the item may be written (an item without
    // calendars may): the store refuses a change that a calendar may not
    // take.
    static bool CalendarsWritable(const CalendarComponent* component);

private:
    // The first calendar that may not take what a pending record asks of
    // the stored item (null when there is none): one it is to be written
    // into, taken out of or deleted from. Null when all may.
    static CCalendarHandler* RefusingCalendar(const CalendarComponent* incoming, const CalendarComponent* existing);
    // Frees a stored record whose entry is gone from every map and list.
    static void FreeRecord(CalendarComponent* component);
    // In the calendar list of every stored and pending item, a handler that
    // goes is replaced by the one that takes its place, or taken out when
    // none does.
    void ReplaceHandlerInItems(const CCalendarHandler* old, CCalendarHandler* replacement);
    // Unlinks, frees and forgets a stored record.
    void DropStored(const wxString& uid, CalendarComponent* component);
    // Drops a deleted item with its snooze time and alarm window entry.
    void DropDeleted(const wxString& uid, CalendarComponent* component);
    // Asks the calendar to remove the item; while DeleteFromCalendars runs,
    // the item waits in m_Removals for one request with the others.
    void RemoveFromCalendar(CCalendarHandler* calendar, icalcomponent* component);
    CHandlerComponentMap* m_Removals = nullptr;
    // Files a stored record; `fresh` for a new record whose kept times are
    // those of its component.
    void File(CalendarComponent* component, bool fresh);
    // Unlinks and frees many stored records in one pass over the buckets.
    void DropStoredMany(const std::vector<wxString>& uids);
    // A large merge takes the records it files again out of the day buckets
    // (events) and the task list all at once: each taken out on its own
    // would search its lists. UnlinkLater notes a record as
    // RemoveComponentFromManager would take it out; UnlinkLeaving takes the
    // noted ones out in one pass, and FileWaiting calls it before anything
    // is filed.
    void UnlinkLater(CalendarComponent* component);
    void UnlinkLeaving();
    std::vector<CalendarComponent*> m_LeavingEvents;
    std::vector<CalendarComponent*> m_LeavingTasks;
    // From this many pending items on, a merge unlinks them together.
    static constexpr size_t c_UnlinkTogetherFrom = 64;
    // Forgets a dropped UID among the recurrence exceptions.
    void ForgetException(const wxString& uid, icalcomponent* component);

    static BucketRange GetBucketRange(CalendarComponent* component);
    // True when the day queries from the day beginning at dayStart on, as
    // far as the kept occurrences reach, can find the item in the buckets.
    static bool ReachedFromDay(CalendarComponent* component, int64_t dayStart);
    // `rule` is the item's own rule (GetOwnRule), null when it has none.
    static BucketRange ReadBucketRange(CalendarComponent* component, const CalendarComponentTimes& times,
                                       const icalrecurrencetype* rule);
    // Reads what filing a new item needs while the thread that hands it in
    // has its properties in the cache; with expectedDay (see ExpectDays)
    // other than INT64_MIN, a series is also expanded from that day.
    static void PrepareFiling(CalendarComponent* component, int64_t expectedDay = INT64_MIN);
    // The item's kept times with its filing positions and bucket range read.
    static CalendarComponentTimes& KeepFiling(CalendarComponent* component);
    static void ReadSortedPositions(CalendarComponent* component, const CalendarComponentTimes& times,
                                    const icalrecurrencetype* rule, int& first, int& last);
    std::vector<BucketRange> m_BucketRanges[c_DayBuckets];
    // The events a flush has filed but not yet put into the buckets. They go
    // in bucket by bucket, in the order they were filed: appending a series
    // to all 366 buckets one event at a time costs a cache miss per bucket.
    // Whatever unlinks or drops stored events puts them in first.
    struct Filing
    {
        CalendarComponent* m_Item;
        BucketRange m_Range;
    };
    std::vector<Filing> m_Filings;
    // Counts the events filed; each gets the next number (m_FilingOrder).
    uint64_t m_FilingCount = 0;
    void FileWaiting();
    // The filings grouped by day bucket, so that each bucket gets all of its
    // new entries in one go.
    struct FilingGroups
    {
        std::vector<uint32_t> m_Everywhere; // filings in every bucket, ascending
        std::vector<uint32_t> m_Offsets;    // of each bucket's own filings in m_Some
        std::vector<uint32_t> m_Some;
        std::vector<CalendarComponent*> m_AllItems;
        std::vector<BucketRange> m_AllRanges;
        std::vector<uint32_t> m_Next; // while placing: the next free place of each bucket
        void Group(const std::vector<Filing>& filings);
        // Group in steps: every stretch of filings counted in order, then
        // placed in order, then Finish.
        void Count(const std::vector<Filing>& filings, size_t from, size_t to);
        void Place(const std::vector<Filing>& filings, size_t from, size_t to);
        void Finish(const std::vector<Filing>& filings);
        // Appends the filings of one bucket in the order they were filed
        // (those filed under every day go to AppendEveryDay instead).
        void Append(const std::vector<Filing>& filings, int index, CComponentArray& bucket,
                    std::vector<BucketRange>& ranges) const;
        // Appends the filings under every day in the order they were filed.
        void AppendEveryDay(CComponentArray& items, std::vector<BucketRange>& ranges) const;
    };

    // Recurrence exceptions: their masters get the marks and exclusions the
    // exceptions need once both are stored, in whichever order they arrive.
    // Links the exceptions that arrived and the pairs found while storing,
    // then works out the alarms of both sides and of the items `waiting`.
    void LinkExceptions(const std::vector<std::pair<wxString, wxString>>& arrived,
                        std::set<std::pair<wxString, wxString>>& links, const std::vector<wxString>& waiting);
    void ApplyException(CalendarComponent* master, CalendarComponent* exception);

    // Master UID -> UIDs of its stored exceptions.
    typedef std::unordered_map<wxString, std::set<wxString>, ComponentUidHash> CExceptionMap;
    CExceptionMap m_Exceptions;
    // The pending entries in the order they were handed in: a flush files
    // them in that order, which is also the order they lie in memory.
    struct PendingEntry
    {
        CComponentMap::value_type* m_Entry;
        size_t m_Hash; // of the UID (CComponentMap::HashOf)
    };
    std::vector<PendingEntry> m_PendingOrder;
    // A walk over pending entries asks, while it works on the one at
    // `position`, for those further on: an entry c_EntryAhead on, and a
    // record c_RecordAhead on with its slots in the maps given (null: none).
    static constexpr size_t c_EntryAhead = 16;
    static constexpr size_t c_RecordAhead = 8;
    static void PrefetchPending(const std::vector<PendingEntry>& order, size_t position,
                                const CComponentMap* first = nullptr, const CComponentMap* second = nullptr)
    {
        if (position + c_EntryAhead < order.size())
            __builtin_prefetch(order[position + c_EntryAhead].m_Entry);
        if (position + c_RecordAhead < order.size())
        {
            const PendingEntry& ahead = order[position + c_RecordAhead];
            PrefetchRecord(ahead.m_Entry->second);
            if (first)
                first->PrefetchSlot(ahead.m_Hash);
            if (second)
                second->PrefetchSlot(ahead.m_Hash);
        }
    }
    // A bit for the hash of every UID that has been a master of exceptions:
    // most items are none, and this tells so without a look-up.
    static constexpr size_t c_MasterFilterWords = 64;
    uint64_t m_MasterFilter[c_MasterFilterWords] = {};
    bool MayBeMaster(size_t hash) const
    {
        return (m_MasterFilter[(hash >> 6) % c_MasterFilterWords] >> (hash & 63)) & 1;
    }
    void MarkMaster(const wxString& uid)
    {
        const size_t hash = CComponentMap::HashOf(uid);
        m_MasterFilter[(hash >> 6) % c_MasterFilterWords] |= uint64_t(1) << (hash & 63);
    }

    // The clear or flush that runs in slices (CalendarManagerSlices.cpp).
    struct SlicedWork;
    SlicedWork* m_Work = nullptr; // owned
    bool m_InWork = false;
    // One short step of the work; false when the work is done.
    bool Slice(bool& changed, bool& written);
    bool SliceClear(SlicedWork& work, bool& changed);
    bool SliceFlush(SlicedWork& work, bool& changed, bool& written);
    // A record a sliced flush is merging, found by its UID; null for others.
    CalendarComponent* FindMerging(const wxString& uid);
    // The record of the next state for a stored item merged again in
    // slices, the stored record left as readers see it.
    CalendarComponent* Remerge(SlicedWork& work, CalendarComponent* stored, CalendarComponent* incoming);
    // Appends the entries of a bucket (with their ranges) that stay, room
    // left for `adding` more; with `leaving` the records marked m_Leaving
    // are left out.
    static void KeepStaying(const CComponentArray& items, const std::vector<BucketRange>& ranges, bool leaving,
                            size_t adding, CComponentArray& kept, std::vector<BucketRange>& keptRanges);
    // Merges pending items (taken out of the pending map) one by one.
    bool MergePending(CComponentMap& pending, std::vector<PendingEntry>& order, bool& written);
    // Frees records, a map's entries and finished work on a thread of
    // their own. The last slice of a work leaves what it dropped in
    // m_Dropped and m_DroppedEntries.
    void FreeLater(std::vector<CalendarComponent*> records, std::unique_ptr<CComponentMap> entries,
                   SlicedWork* work);
    std::vector<CalendarComponent*> m_Dropped;
    std::unique_ptr<CComponentMap> m_DroppedEntries;
    // What a freeing thread and the store share: whether it is done, and
    // whether the store waits for it (the thread then stops pausing).
    struct FreeingState;
    struct FreeingThread
    {
        std::thread m_Thread;
        std::shared_ptr<FreeingState> m_State;
    };
    std::vector<FreeingThread> m_Freeing;
};

// Ascending order of day query results.
int SortByStartTime(CalendarComponent** a, CalendarComponent** b);
