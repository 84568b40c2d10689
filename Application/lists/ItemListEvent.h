#pragma once

#include "ItemList.h"

#include <wx/datetime.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// How multi-day events are listed (the per-window EventListGroupMultidayEvents).
enum eGroupFormat
{
    GROUP_FORMAT_EVERY_DAY = 0, // under every day they cover
    GROUP_FORMAT_RANGE = 1,     // once, under "first day - last day"
    GROUP_FORMAT_DAYS = 2,      // once, under "first day (n days)"
};

// One listed event occurrence, or a shown empty day (no component).
struct SortableEventItem
{
    wxDateTime m_Start;    // the occurrence's start day (00:00)
    wxDateTime m_EndDay;   // its last day (00:00)
    wxString m_Text;       // the row text
    wxDateTime m_SortDate; // the day it is grouped under
    wxDateTime m_End;      // the exact end, for the past test
    bool m_AllDay = false;
    CalendarComponent* m_Component = nullptr; // not owned; null for an empty day
    wxString m_Uid;                           // the component's, to find it again
    int32_t m_StartSeconds = 0;               // seconds after midnight of the start
    wxDateTime m_Occurrence;                  // the occurrence's own start
    bool m_Past = false;                      // ended before the build
    bool m_Reversed = false;                  // EventListReverseSorting at the build
    wxString m_Url;                           // the component's link, empty for none
};

// The list of the events of a range of days around today, grouped under day
// headers: today's and the next days' events (and optionally past days),
// each row with the event's times, summary, location and calendars.
// Multi-day events appear under every day or once under a header for their
// range; events whose alarm still shows appear even before the range. The
// list asks for a full redraw when one of its events ends, opens the event
// editor on a double click and offers the event commands in its menu.
//
// The day queries of a build are kept with the store generation: a rebuild
// with the same generation, days, filter and today asks the store nothing.
// A rebuild that finds everything its rows are made of as the last build
// found it (the store's generation, today, the window's settings, the
// list's revision, the skin's elements, the events held by their alarms,
// the dismissals it looked at, and no listed event ended or begun to count
// as ended) keeps the rows of the last build and their layout. A build
// after a change of a large store runs in steps while the rows of the last
// build stay shown (see CItemList::c_StepMs).
// Main thread only.
class CItemListEvent : public CItemList
{
public:
    // Template groups.
    enum
    {
        GROUP_EMPTY = 0,
        GROUP_HEADER = 1,
        GROUP_ITEM = 2,
        GROUP_PAST_HEADER = 3,
        GROUP_PAST_ITEM = 4,
        GROUP_TODAY_HEADER = 5,
        GROUP_TODAY_ITEM = 6,
        GROUP_COUNT = 7,
    };

    CItemListEvent(CSkin* skin, IItemWindow* window);
    // Takes the today-only flag; no items, no timer redraw.
    explicit CItemListEvent(const CItemListEvent* other);
    ~CItemListEvent() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    // 6 (redraw all) when an event of the list has ended since the build,
    // at most once a minute; 0 otherwise.
    eEventResult OnTimer() override;
    // From the rows and days of the last build and the range of days the
    // changed items may occur in.
    bool ShowsChanged(const StoreChanges& changes) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;
    void ClearEvents(const wxString& calendarName) override;

    // Appends the entries of one day's occurrences.
    void AddEventsForDay(const CDayOccurrenceArray& occurrences, eGroupFormat format, const wxDateTime& day);
    // The header text of the entry's group.
    wxString CreateHeaderString(const SortableEventItem* item);
    // The order of the entries: negative, zero or positive.
    static int SortSortableEventItem(const SortableEventItem* a, const SortableEventItem* b);

    void SetTodayOnly(bool on)
    {
        Revise();
        m_TodayOnly = on;
    }
    bool IsTodayOnly() const { return m_TodayOnly; }
    const std::vector<SortableEventItem*>& GetItems() const { return m_Items; }
    const wxDateTime& GetLastTimerRedraw() const { return m_LastTimerRedraw; }

    // Day queries the event lists asked the store, since the program
    // started (benchmarks and tests read it).
    static unsigned long GetDayQueryCount() { return c_DayQueries; }

private:
    // An event held by its alarm before the first day, with the start of
    // that alarm's occurrence.
    struct AlarmedEvent
    {
        CalendarComponent* m_Component;
        wxDateTime m_Occurrence;
        bool operator==(const AlarmedEvent& other) const
        {
            return m_Component == other.m_Component && m_Occurrence == other.m_Occurrence;
        }
    };
    // What a build reads besides the store's items and the clock: the
    // common inputs and the events with alarms shown.
    struct BuildInputs : CommonBuildInputs
    {
        std::vector<AlarmedEvent> m_Alarmed;
        bool operator==(const BuildInputs& other) const;
    };

    void DeleteItems();
    // Where the making of the rows stands: the next entry, the one before
    // it, the day the rows are made for, the grouping and the shared looks.
    struct RowState
    {
        size_t m_Next = 0;
        const SortableEventItem* m_Previous = nullptr;
        wxDateTime m_Today;
        eGroupFormat m_Format = GROUP_FORMAT_DAYS;
        BuildLooks m_Looks;
    };
    // Makes the rows of the entries from where the state stands until the
    // clock passes the deadline (after some rows at least) or all are made;
    // true when all are.
    bool MakeRows(RowState& state, long long deadline);
    // A build's entries, gathered day by day, and in a build in steps its
    // rows; a build in steps keeps its own until they are complete (see
    // c_StepMs).
    struct StepBuild;
    // The complete build becomes the list's, rows and all.
    void TakeBuild(bool reExpand);
    // The complete build made the rows shown: its entries and items become
    // the list's, the rows stay.
    void AdoptBuild();
    // Forgets the kept header texts when today or the settings changed.
    void ResetHeaderTexts(const BuildInputs& inputs);
    bool RunSteps(long long deadline) override;
    void ForgetStepBuild() override;
    bool FreeLeftovers(long long deadline) override;
    // Exchanges the entries of the build with the list's.
    void SwapEntries(StepBuild& build);
    // Gathers days of the build until the clock passes the deadline (in
    // steady milliseconds, after one day at least) or all are gathered;
    // true when all are.
    bool GatherSteps(StepBuild& build, long long deadline);
    // Lays out the rows of the last build as they are.
    void KeepShownRows(bool reExpand);
    // Every window setting a build reads, as one text.
    wxString SettingsKey(const wxString& filterKey) const;
    // The last build's rows stand for a build now: its inputs are these, no
    // entry has changed sides of the past test since, and the dismissals it
    // looked at are as they were.
    bool BuildStands(const BuildInputs& inputs) const;
    // The occurrences of the day, from the kept results while they are
    // valid, else from the store.
    const CDayOccurrenceArray& GatherDay(size_t index, const wxDateTime& day, const ComponentFilter& filter);
    // The window reference of new events: skin name, "::", window id.
    wxString GetWindowReference() const;
    std::vector<AlarmedEvent> FindAlarmedEvents(const ComponentFilter& filter, const wxDateTime& firstDay);

    std::vector<SortableEventItem*> m_Items; // owned
    // The occurrence starts of the entries of each item (m_Occurrence of
    // the entries in m_Items), for the test whether one is listed already.
    std::unordered_map<const CalendarComponent*, std::vector<wxDateTime>> m_Listed;
    // The header texts of the builds since today or the window's settings
    // last changed, by the first day, last day and sort date of the entry
    // (in milliseconds), and what they were made for.
    std::map<std::tuple<int64_t, int64_t, int64_t>, wxString> m_HeaderTexts;
    wxDateTime m_HeadersToday;
    wxString m_HeadersSettings;
    // The header text of the entry through m_HeaderTexts.
    const wxString& HeaderText(const SortableEventItem* item);
    bool m_TodayOnly = false;
    wxDateTime m_LastTimerRedraw;

    // What the kept day results were gathered for.
    bool m_HasDays = false;
    unsigned m_DaysGeneration = 0;
    wxDateTime m_DaysFirst;
    wxString m_DaysFilter;
    // Each day's query result as it was when the build asked for it.
    std::vector<CDayOccurrenceArray> m_Days;

    // What the last build was made of (none before the first, or after
    // ClearEvents).
    bool m_HasBuilt = false;
    BuildInputs m_Built;
    // The latest end of the entries that counted as ended and the earliest
    // of those that did not (invalid: none).
    wxDateTime m_LatestPastEnd;
    wxDateTime m_EarliestCurrentEnd;
    // The dismissal times the last build looked at (EventListHideDismissed).
    std::vector<std::pair<CalendarComponent*, wxDateTime>> m_Dismissals;

    static unsigned long c_DayQueries;

    std::unique_ptr<StepBuild> m_Step;
    // Adopted builds with the entries they replaced and the rows they made,
    // freed in steps.
    std::vector<std::unique_ptr<StepBuild>> m_Leftovers;
};
