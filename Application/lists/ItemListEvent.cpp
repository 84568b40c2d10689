/*
 * Builds the rows of an event list from the store's occurrences over a span of days, and handles
 * its clicks, menu and timer. Create compares the wanted build's inputs with those of the last one
 * and either keeps the rows or fills a StepBuild, at once or in timed steps. Gathering turns
 * occurrences into sorted entries, and MakeRows turns entries into header and item rows. Both work
 * on the list's own members, so a build's data is swapped in before such work and out after it.
 * TakeBuild then replaces the shown rows, or AdoptBuild keeps them.
 */
#include "ItemListEvent.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "ListServices.h"
#include "Log.h"
#include "Skin.h"
#include "StoreServices.h"
#include "TimeConverter.h"

#include <wx/intl.h>
#include <wx/timer.h>

#include <algorithm>
#include <climits>

// Counts the store queries GatherDay makes, over all lists together; a day answered from m_Days
// does not count.
unsigned long CItemListEvent::c_DayQueries = 0;

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

const wxTimeSpan c_OneDay = wxTimeSpan::Days(1);

// The groups' "prefix." names of Set and Get.
const ListGroupPrefix c_GroupPrefixes[] = {
    {"empty.", CItemListEvent::GROUP_EMPTY},
    {"header.", CItemListEvent::GROUP_HEADER},
    {"item.", CItemListEvent::GROUP_ITEM},
    {"pastheader.", CItemListEvent::GROUP_PAST_HEADER},
    {"pastitem.", CItemListEvent::GROUP_PAST_ITEM},
    {"todayheader.", CItemListEvent::GROUP_TODAY_HEADER},
    {"todayitem.", CItemListEvent::GROUP_TODAY_ITEM},
};

wxDateTime Midnight(wxDateTime date)
{
    // The date came in by value, so the caller's keeps its time of day.
    CUtil::ResetTime(date);
    return date;
}

bool SameDay(const wxDateTime& a, const wxDateTime& b)
{
    // The validity tests come first because the date parts of an invalid wxDateTime must not be
    // read; two invalid dates are not the same day.
    return a.IsValid() && b.IsValid() && a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() &&
           a.GetDay() == b.GetDay();
}

wxString PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    wxString value;
    if (component)
        CUtil::GetProperty(component, kind, value);
    return value;
}

ComponentFilter ReadFilter(const IItemWindow* window, wxString& key)
{
    ComponentFilter filter;
    const wxString included = WindowSetting(window, &CConfig::m_IncludedCalendars, wxString());
    const wxString excluded = WindowSetting(window, &CConfig::m_ExcludedCalendars, wxString());
    const wxString includedCategories = WindowSetting(window, &CConfig::m_IncludedCategories, wxString());
    const wxString excludedCategories = WindowSetting(window, &CConfig::m_ExcludedCategories, wxString());
    filter.m_IncludedCalendars = CUtil::ParseStrings(included, L";", false);
    filter.m_ExcludedCalendars = CUtil::ParseStrings(excluded, L";", false);
    filter.m_IncludedCategories = CUtil::ParseStrings(includedCategories, L";", false);
    filter.m_ExcludedCategories = CUtil::ParseStrings(excludedCategories, L";", false);
    // The raw settings joined by line breaks. Two filters are compared by this one text instead of
    // list by list.
    key = included + "\n" + excluded + "\n" + includedCategories + "\n" + excludedCategories;
    return filter;
}
} // namespace

// One build kept apart from the shown list, so that it can be interrupted, resumed or dropped
// while the old rows stay up. It owns its entries; after SwapEntries those can be the list's
// former ones, which then die with it.
struct CItemListEvent::StepBuild
{
    StepBuild() = default;
    ~StepBuild()
    {
        for (SortableEventItem* item : m_Items)
            delete item;
    }

    // What the build is for.
    BuildInputs m_Inputs;
    ComponentFilter m_Filter;
    wxString m_FilterKey;
    eGroupFormat m_Format = GROUP_FORMAT_DAYS;
    wxDateTime m_FirstDay;
    size_t m_DayCount = 0;
    bool m_ShowEmptyDays = false;
    bool m_Reversed = false;
    // The next day to gather and its index.
    wxDateTime m_Day;
    size_t m_NextDay = 0;
    // The entries so far, as the list keeps them.
    std::vector<SortableEventItem*> m_Items;
    // The occurrence starts already listed for each item, by which AddEventsForDay recognizes an
    // occurrence it meets again on a later day.
    std::unordered_map<const CalendarComponent*, std::vector<wxDateTime>> m_Listed;
    // The latest end among the past entries and the earliest among the others: the two moments
    // between which BuildStands can rely on each entry's past flag.
    wxDateTime m_LatestPastEnd;
    wxDateTime m_EarliestCurrentEnd;
    std::vector<std::pair<CalendarComponent*, wxDateTime>> m_Dismissals;
    // A build in steps makes its rows too, apart from the shown ones: the
    // rows so far and where their making stands.
    bool m_Stepped = false;
    RowSet m_Rows;
    RowState m_RowState;
    // Set once MakeRows has gone through all entries, so that a later step goes straight on to
    // FinishRowsApart. m_Complete follows when that is ready too.
    bool m_RowsDone = false;
    bool m_Complete = false;
};

CItemListEvent::CItemListEvent(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    SetGroupCount(GROUP_COUNT);
}

CItemListEvent::CItemListEvent(const CItemListEvent* other) : CItemList(other), m_TodayOnly(other->m_TodayOnly) {}

CItemListEvent::~CItemListEvent()
{
    DropStepBuild();
    DeleteItems();
}

CItem* CItemListEvent::Duplicate() const
{
    return new CItemListEvent(this);
}

void CItemListEvent::DeleteItems()
{
    for (SortableEventItem* item : m_Items)
        delete item;
    m_Items.clear();
    // The map describes the entries just deleted; if it stayed, the next gathering would take
    // their occurrences for listed ones.
    m_Listed.clear();
}

wxString CItemListEvent::GetWindowReference() const
{
    // Skin name and window ID as "skin::window"; a missing skin or window leaves its side empty.
    return (m_Skin ? m_Skin->GetSkinName() : wxString()) + "::" + (m_Window ? m_Window->GetWindowID() : wxString());
}

// ---- building ----

bool CItemListEvent::ShowsChanged(const StoreChanges& changes)
{
    // Without kept days there is nothing to compare the changes with, and a build under way may
    // have gathered the old state already, so both count as changed.
    if (changes.m_Everything || !m_HasDays || IsBuilding() || RowsHold(changes))
        return true;
    for (const CDayOccurrenceArray& day : m_Days)
        for (const DayOccurrence& occurrence : day)
            if (changes.Touches(occurrence.m_Item))
                return true;
    // A record it did not show shows now when it is an event that may
    // occur on one of the list's days or that has an alarm (an event whose
    // alarm is up shows before the first day).
    const wxDateTime end = m_DaysFirst.IsValid() ? m_DaysFirst + wxDateSpan::Days(static_cast<int>(m_Days.size()))
                                                 : wxDateTime();
    for (const auto& change : changes.m_Records)
    {
        if (!change.second)
            continue;
        CalendarComponent* record = const_cast<CalendarComponent*>(change.first);
        // A record without a component cannot be tested further and counts as a change. So does
        // one whose alarm occurrence lies before the first day, since FindAlarmedEvents may list
        // it although no listed day holds it.
        if (!record->m_Component ||
            (record->m_NextAlarmOccurrence.IsValid() &&
             (!m_DaysFirst.IsValid() || record->m_NextAlarmOccurrence.IsEarlierThan(m_DaysFirst))))
            return true;
        // The end is exclusive: seven days from 1 May give 8 May.
        if (icalcomponent_isa(record->m_Component) == ICAL_VEVENT_COMPONENT &&
            CCalendarManager::MayOccurBetween(record, m_DaysFirst, end))
            return true;
    }
    return false;
}

// Returns the occurrences of one listed day as a reference into m_Days, which holds until m_Days
// is assigned or cleared. The index must be below the day count Create sized m_Days for. While
// m_HasDays is false the day is queried and its result kept; TakeBuild or AdoptBuild sets the flag
// once all days are in.
const CDayOccurrenceArray& CItemListEvent::GatherDay(size_t index, const wxDateTime& day,
                                                     const ComponentFilter& filter)
{
    CDayOccurrenceArray& kept = m_Days[index];
    // While the store has not changed since, the day's occurrences are
    // those of the last query.
    if (m_HasDays)
        return kept;
    CCalendarManager* store = GetStore();
    kept.clear();
    if (!store)
        return kept;
    c_DayQueries++;
    store->GetOccurrences(kept, day, 2, &filter);
    return kept;
}

// Finds the events that started before the first day but whose alarm is visible or snoozed.
// Without an alarm window there are none. The result is part of the build's inputs, so an alarm
// that comes or goes makes the list build again.
std::vector<CItemListEvent::AlarmedEvent> CItemListEvent::FindAlarmedEvents(const ComponentFilter& filter,
                                                                            const wxDateTime& firstDay)
{
    std::vector<AlarmedEvent> found;
    IListServices* alarms = GetListServices();
    CCalendarManager* store = GetStore();
    if (!alarms || !store || !alarms->HasAlarmWindow())
        return found;
    const wxArrayString visible = alarms->GetVisibleAlarmGUIDs();
    const wxArrayString uids = alarms->GetAlarmGUIDs();
    for (const wxString& uid : uids)
    {
        // An alarm that is neither visible nor snoozed does not bring its event back into the
        // list.
        if (visible.Index(uid) == wxNOT_FOUND && !alarms->GetAlarmSnoozeTime(uid).IsValid())
            continue;
        CalendarComponent* component = store->GetComponent(uid);
        if (!component || !component->m_Component)
            continue;
        const wxDateTime occurrence = component->m_NextAlarmOccurrence;
        // Occurrences from the first day on are left out here, as gathering the days finds them
        // anyway.
        if (!occurrence.IsValid() || !occurrence.IsEarlierThan(firstDay))
            continue;
        if (!CCalendarManager::CheckFilter(&filter, component) ||
            icalcomponent_isa(component->m_Component) != ICAL_VEVENT_COMPONENT)
            continue;
        CLog::DebugArgs(L"Event %s has active alarm and is before start day so it will be shown.", W(uid));
        found.push_back(AlarmedEvent{component, occurrence});
    }
    return found;
}

// Looks the text up by the three dates CreateHeaderString reads and makes it on the first request.
// ResetHeaderTexts must have run for the build before, since it throws out texts made for another
// day or other settings. The reference lasts until then.
const wxString& CItemListEvent::HeaderText(const SortableEventItem* item)
{
    const auto key = std::make_tuple(item->m_Start.GetValue().GetValue(), item->m_EndDay.GetValue().GetValue(),
                                     item->m_SortDate.GetValue().GetValue());
    const auto found = m_HeaderTexts.find(key);
    if (found != m_HeaderTexts.end())
        return found->second;
    return m_HeaderTexts.emplace(key, CreateHeaderString(item)).first->second;
}

bool CItemListEvent::BuildInputs::operator==(const BuildInputs& other) const
{
    // The alarmed events are compared apart from the common inputs, because an alarm can come up
    // or be snoozed with the store and settings unchanged.
    return CommonBuildInputs::operator==(other) && m_Alarmed == other.m_Alarmed;
}

// Puts the settings the rows depend on into one text, which BuildInputs compares. A setting newly
// read while building must be added here too, or changing it would leave the old rows standing.
// The fallbacks need not match those used in the build, since the text is only compared with
// others made here.
wxString CItemListEvent::SettingsKey(const wxString& filterKey) const
{
    wxString key = filterKey;
    for (CConfigSetting<int> CConfig::*setting :
         {&CConfig::m_EventListGroupMultidayEvents, &CConfig::m_EventListShowPastEvents,
          &CConfig::m_EventListShowFutureEvents, &CConfig::m_FirstWeekday})
        key << '\n' << WindowSetting(m_Window, setting, 0);
    key << '\n';
    for (CConfigSetting<bool> CConfig::*setting :
         {&CConfig::m_EventListHidePastEvents, &CConfig::m_EventListReverseSorting, &CConfig::m_EventListShowEmptyDays,
          &CConfig::m_EventListShowStartTime, &CConfig::m_EventListShowEndTime, &CConfig::m_EventListShowLocation,
          &CConfig::m_EventListShowCalendar, &CConfig::m_EventListHideDismissed, &CConfig::m_AddYears,
          &CConfig::m_ShowEmptyListText, &CConfig::m_ShowFullEventSummary, &CConfig::m_EventListAgeFromStartOfWeek,
          &CConfig::m_ShowUrlIcons})
        key << (WindowSetting(m_Window, setting, false) ? '1' : '0');
    key << '\n' << WindowSetting(m_Window, &CConfig::m_EventListHeaderFormat, wxString());
    key << '\n' << FormatSettingsKey();
    return key;
}

// Tells whether a build now would give the rows of the last one. Equal inputs are not enough,
// because time passes: with entries ending at 9:00, 11:00 and 15:00, built at 12:00, the rows
// stand while it is later than 11:00 and not later than 15:00.
bool CItemListEvent::BuildStands(const BuildInputs& inputs) const
{
    if (!m_HasBuilt || !(inputs == m_Built))
        return false;
    // Each entry's past test (its end before now) still answers as it did.
    const wxDateTime now = CClock::Now();
    // Can only fail when the clock was set back to or before the end of an entry taken as past.
    if (m_LatestPastEnd.IsValid() && !m_LatestPastEnd.IsEarlierThan(now))
        return false;
    if (m_EarliestCurrentEnd.IsValid() && m_EarliestCurrentEnd.IsEarlierThan(now))
        return false;
    IStoreServices* storeServices = GetStoreServices();
    // Dismissals were recorded only with "hide dismissed" on. Two invalid times mean still not
    // dismissed; a time that appeared, vanished or moved calls for a new build.
    for (const auto& dismissal : m_Dismissals)
    {
        const wxDateTime dismissed = storeServices ? storeServices->GetAlarmDismissTime(dismissal.first) : wxDateTime();
        if (dismissed.IsValid() != dismissal.second.IsValid() ||
            (dismissed.IsValid() && !(dismissed == dismissal.second)))
            return false;
    }
    return true;
}

// Brings the list up to date by the cheapest way that works: keep the rows when the last build
// still stands, go on with a fitting build under way, or start a new one. A new build runs in
// steps if MayStep allows it, and the old rows stay up until it is done; otherwise everything is
// gathered and made before the return.
void CItemListEvent::Create(bool reExpand)
{
    wxString filterKey;
    const ComponentFilter filter = ReadFilter(m_Window, filterKey);
    int grouping = WindowSetting(m_Window, &CConfig::m_EventListGroupMultidayEvents, 2);
    // A value outside the known range falls back to grouping with a day count, which is also where
    // CreateHeaderString ends for such a value.
    if (grouping < GROUP_FORMAT_EVERY_DAY || grouping > GROUP_FORMAT_DAYS)
        grouping = GROUP_FORMAT_DAYS;
    const eGroupFormat format = static_cast<eGroupFormat>(grouping);
    int pastDays = m_TodayOnly ? 0 : WindowSetting(m_Window, &CConfig::m_EventListShowPastEvents, 0);
    int futureDays = m_TodayOnly ? 0 : WindowSetting(m_Window, &CConfig::m_EventListShowFutureEvents, 6);
    // Negative spans become 0, so the list covers today at least.
    pastDays = std::max(pastDays, 0);
    futureDays = std::max(futureDays, 0);
    const bool hidePast = WindowSetting(m_Window, &CConfig::m_EventListHidePastEvents, false);
    const bool reversed = WindowSetting(m_Window, &CConfig::m_EventListReverseSorting, false);

    wxDateTime day = CClock::Today();
    day.Subtract(wxDateSpan::Days(pastDays));

    CCalendarManager* store = GetStore();
    const unsigned generation = store ? store->GetGeneration() : 0;
    BuildInputs inputs;
    RecordBuildInputs(inputs, SettingsKey(filterKey));
    // These events begin before the first day, so they are neither sought when past events are
    // hidden nor in the list of today alone.
    if (!hidePast && !m_TodayOnly)
        inputs.m_Alarmed = FindAlarmedEvents(filter, day);

    if (BuildStands(inputs) && CanKeepRows(reExpand))
    {
        // Whatever a build under way was for, the rows shown stand.
        DropStepBuild();
        KeepShownRows(reExpand);
        return;
    }

    // Today counts once: 1 past and 6 future days make 8, starting yesterday.
    const size_t dayCount = static_cast<size_t>(pastDays) + static_cast<size_t>(futureDays) + 1;
    // A build for other inputs, another span or another grouping cannot be continued. One that
    // fits survives, with the days it has gathered.
    if (m_Step && !(m_Step->m_Inputs == inputs && m_Step->m_FilterKey == filterKey && m_Step->m_FirstDay == day &&
                    m_Step->m_DayCount == dayCount && m_Step->m_Format == format))
        DropStepBuild();
    if (!m_Step)
    {
        m_Step.reset(new StepBuild);
        StepBuild& build = *m_Step;
        build.m_Inputs = inputs;
        build.m_Filter = filter;
        build.m_FilterKey = filterKey;
        build.m_Format = format;
        build.m_FirstDay = day;
        build.m_Day = day;
        build.m_DayCount = dayCount;
        build.m_ShowEmptyDays = WindowSetting(m_Window, &CConfig::m_EventListShowEmptyDays, false);
        build.m_Reversed = reversed;
        // The kept days are good only for the same store generation, span and filter. Otherwise
        // m_Days is emptied and sized anew, and GatherDay queries each day.
        m_HasDays = m_HasDays && store && generation == m_DaysGeneration && m_Days.size() == dayCount &&
                    m_DaysFirst == day && m_DaysFilter == filterKey;
        if (!m_HasDays)
            m_Days.assign(dayCount, CDayOccurrenceArray());
        // Grouped under the day of the occurrence their alarm is for.
        SwapEntries(build);
        // They go in before the first day is gathered. An alarmed event that runs on into the
        // listed days is then already in m_Listed and, unless grouping is by every day, is not
        // listed a second time.
        for (const AlarmedEvent& alarmed : inputs.m_Alarmed)
            AddEventsForDay(CDayOccurrenceArray{DayOccurrence{alarmed.m_Component, alarmed.m_Occurrence,
                                                              alarmed.m_Component->m_Duration}},
                            format, Midnight(alarmed.m_Occurrence));
        SwapEntries(build);
        build.m_Stepped = MayStep(reExpand);
        if (build.m_Stepped)
        {
            // Small lists may finish within this first deadline and need no further steps.
            if (!RunSteps(StepDeadline(true)))
            {
                BeginSteps();
                KeepShownRows(reExpand);
                return;
            }
            // Done at once, with the rows shown.
            if (!m_Step)
            {
                KeepShownRows(reExpand);
                return;
            }
        }
        else
            GatherSteps(build, LLONG_MAX);
    }
    else if (m_Step->m_Stepped && !m_Step->m_Complete)
    {
        // Laid out again while the build is under way: the rows shown stay
        // when they can; else the build ends at once.
        if (CanKeepRows(reExpand))
        {
            KeepShownRows(reExpand);
            return;
        }
        // The rest is gathered without a deadline. The half-made rows are thrown away and
        // m_Stepped is cleared, which makes TakeBuild create the rows itself from the full
        // entries.
        GatherSteps(*m_Step, LLONG_MAX);
        m_Step->m_Stepped = false;
        m_Step->m_Rows.Clear();
    }
    // Reached with a build whose entries are complete, be it gathered just now or finished by
    // earlier steps.
    TakeBuild(reExpand);
}

// Replaces the shown entries and rows with those of the build and ends it. The build is moved out
// of m_Step first, so that dropping the step build cannot delete it before its entries are taken.
void CItemListEvent::TakeBuild(bool reExpand)
{
    std::unique_ptr<StepBuild> build(std::move(m_Step));
    DropStepBuild();
    DeleteItems();
    SwapEntries(*build);
    // Days gathered without a store are empty and must not pass for kept results.
    m_HasDays = build->m_Inputs.m_Store != nullptr;
    m_DaysGeneration = build->m_Inputs.m_Generation;
    m_DaysFirst = build->m_FirstDay;
    m_DaysFilter = build->m_FilterKey;
    // Stays false while entries and rows are exchanged, as neither the old nor the new inputs
    // describe the list until both are in place.
    m_HasBuilt = false;
    if (build->m_Stepped)
    {
        // The rows made in steps; the shown ones go with the build.
        TakeRows(build->m_Rows);
        build->m_Rows.Clear();
    }
    else
    {
        ResetGroups();
        RowState state;
        state.m_Today = build->m_Inputs.m_Today;
        state.m_Format = build->m_Format;
        ResetHeaderTexts(build->m_Inputs);
        // LLONG_MAX stands for no deadline, so this call goes through all entries.
        MakeRows(state, LLONG_MAX);
    }
    m_SmartHideStatus = m_Items.empty() || !m_Visible ? 1 : 2;

    LogRows("CItemListEvent", "event", m_Items.size());

    m_Built = build->m_Inputs;
    m_HasBuilt = true;
    CItemList::Create(reExpand);
}

// Ends a build whose rows turned out the same as the shown ones. Entries, days and inputs are
// taken over as in TakeBuild, but the shown rows stay and CItemList::Create is not called.
void CItemListEvent::AdoptBuild()
{
    std::unique_ptr<StepBuild> build(std::move(m_Step));
    DropStepBuild();
    // The build takes the entries shown, to be freed in steps with the
    // rows it made.
    SwapEntries(*build);
    m_HasDays = build->m_Inputs.m_Store != nullptr;
    m_DaysGeneration = build->m_Inputs.m_Generation;
    m_DaysFirst = build->m_FirstDay;
    m_DaysFilter = build->m_FilterKey;
    // The rows shown stand for the build's items as gathered now.
    std::swap(m_Components, build->m_Rows.m_Components);
    // Swapped together with the components, so that both tables match the newly gathered entries
    // while the build carries the old ones away.
    std::swap(m_Occurrences, build->m_Rows.m_Occurrences);
    m_Generation = build->m_Inputs.m_Generation;
    m_SmartHideStatus = m_Items.empty() || !m_Visible ? 1 : 2;
    m_Built = build->m_Inputs;
    m_HasBuilt = true;
    // The former entries and the unused rows now belong to m_Leftovers, which FreeLeftovers
    // empties bit by bit.
    m_Leftovers.push_back(std::move(build));
    FreeInSteps();
}

// Frees what AdoptBuild put aside and returns true once nothing is left. When the deadline stops
// it, the same leftover stays at the back and the next call goes on with it: entries first, then
// rows.
bool CItemListEvent::FreeLeftovers(long long deadline)
{
    while (!m_Leftovers.empty())
    {
        StepBuild& build = *m_Leftovers.back();
        if (!DeleteSome(build.m_Items, deadline) || !build.m_Rows.FreeSome(deadline))
            return false;
        m_Leftovers.pop_back();
    }
    return true;
}

// Must run before the rows of a build are made. Header texts are relative ("Today", "Tomorrow"),
// so a new day makes them wrong even if no setting changed.
void CItemListEvent::ResetHeaderTexts(const BuildInputs& inputs)
{
    // A header's text depends on its days, today and the window's settings.
    if (!m_HeadersToday.IsValid() || !(m_HeadersToday == inputs.m_Today) || m_HeadersSettings != inputs.m_Settings)
    {
        m_HeaderTexts.clear();
        m_HeadersToday = inputs.m_Today;
        m_HeadersSettings = inputs.m_Settings;
    }
}

// Turns the sorted entries into rows, from state.m_Next on, and returns false when the deadline
// stops it. The state carries the previous entry from step to step, so the entries must be neither
// freed nor reordered in between; a header would otherwise be missing or doubled.
bool CItemListEvent::MakeRows(RowState& state, long long deadline)
{
    if (m_Items.empty())
    {
        // The text row for a list without entries. With empty days shown there is an entry for
        // each day, so this is not reached.
        if (WindowSetting(m_Window, &CConfig::m_ShowEmptyListText, true) && !m_EmptyText.empty())
            if (CItemGroupItem* row = CreateGroupItem(GROUP_EMPTY, wxEmptyString))
            {
                row->SetText(wxGetTranslation(m_EmptyText));
                AddGroupItem(row, nullptr);
            }
        return true;
    }

    const wxDateTime& today = state.m_Today;
    const eGroupFormat format = state.m_Format;
    const bool fullSummary = WindowSetting(m_Window, &CConfig::m_ShowFullEventSummary, true);
    const wxString windowId = m_Window ? m_Window->GetWindowID() : wxString();
    size_t made = 0;
    while (state.m_Next < m_Items.size())
    {
        // Some rows at least per step.
        if (StepUsedUp(made, 16, deadline))
            return false;
        made++;
        const SortableEventItem* item = m_Items[state.m_Next++];
        // By every day, a new sort date starts a header. Otherwise start and end day must both
        // match: 3 May alone, 3 to 5 May and 4 May alone get three headers. The list of today
        // alone has none.
        bool header = false;
        if (!m_TodayOnly)
        {
            const SortableEventItem* previous = state.m_Previous;
            if (!previous)
                header = true;
            else if (format == GROUP_FORMAT_EVERY_DAY)
                header = !(item->m_SortDate == previous->m_SortDate);
            else
                header = !(item->m_Start == previous->m_Start) || !(item->m_EndDay == previous->m_EndDay);
        }
        state.m_Previous = item;
        if (header)
        {
            if (!m_Rows.empty())
                if (CItemGroupItem* separator = CreateGroupSeparator())
                    AddGroupItem(separator, nullptr);
            // A header over several days is judged by its last one: 3 to 5 May is not past on 4
            // May. The past and today looks are used only when the skin defines them.
            const wxDateTime headerDay = format == GROUP_FORMAT_EVERY_DAY ? item->m_SortDate : item->m_EndDay;
            unsigned group = GROUP_HEADER;
            if (headerDay.IsEarlierThan(today) && m_GroupAppearances.HasAppearance(GROUP_PAST_HEADER))
                group = GROUP_PAST_HEADER;
            else if (SameDay(headerDay, today) && m_GroupAppearances.HasAppearance(GROUP_TODAY_HEADER))
                group = GROUP_TODAY_HEADER;
            if (CItemGroupItem* row = CreateGroupItem(group, wxEmptyString))
            {
                row->SetKey(wxEmptyString);
                row->SetText(HeaderText(item));
                // The date stored as data marks the row as a header for OnLeftDoubleClick, which
                // offers a new event on that day.
                row->SetData(wxVariant(item->m_SortDate));
                row->SetDate(item->m_SortDate);
                AddGroupItem(row, nullptr);
            }
        }
        // An entry without a component stands for an empty day and has done its work with the
        // header.
        if (!item->m_Component)
            continue;

        unsigned group = GROUP_ITEM;
        if (item->m_Past && m_GroupAppearances.HasAppearance(GROUP_PAST_ITEM))
            group = GROUP_PAST_ITEM;
        else if (SameDay(item->m_EndDay, today) && m_GroupAppearances.HasAppearance(GROUP_TODAY_ITEM))
            group = GROUP_TODAY_ITEM;
        // The entry's UID is its item's.
        const wxString& uid = item->m_Uid;
        CItemGroupItem* row = CreateGroupItem(group, uid, false);
        if (!row)
            continue;
        const CAppearanceItemArray records = m_GroupAppearances.GetAppearances(static_cast<int>(group));
        CAppearanceItemArray categories;
        if (m_Skin)
            categories = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(item->m_Component,
                                                                                   TARGET_EVENT_LIST, windowId);
        const wxString& url = item->m_Url;
        // Without category looks every row of a group looks alike, so the combined look is made
        // once per group and kept in the state. A row with categories needs a combination of its
        // own.
        if (categories.empty())
        {
            // The look of the group alone, the same for every such row.
            const CAppearanceItemArray& look = state.m_Looks.Get(group, 0, [&records] {
                return CAppearanceContainer::CombineAppearances(&records, nullptr, TARGET_EVENT_LIST);
            });
            FillRowCopy(row, look, url, fullSummary, item->m_Text);
        }
        else
            FillRow(row, CAppearanceContainer::CombineAppearances(&records, &categories, TARGET_EVENT_LIST), url,
                    fullSummary, item->m_Text);
        // The category records were made for this row and are freed once the row is filled.
        CAppearanceContainer::DeleteItems(categories);
        row->SetKey(uid);
        row->SetDate(item->m_SortDate);
        AddGroupItem(row, item->m_Component, item->m_Occurrence);
    }
    return true;
}

// Leaves the rows as they are but works the hide status out anew, since m_Visible may have changed
// without a new build.
void CItemListEvent::KeepShownRows(bool reExpand)
{
    m_SmartHideStatus = m_Items.empty() || !m_Visible ? 1 : 2;
    LogRows("CItemListEvent", "event", m_Items.size());
    KeepRows();
    CItemList::Create(reExpand);
}

// Exchanges the entries and all that is derived from them, which must move together. Around
// gathering and row making the calls come in pairs, the second putting the shown entries back;
// TakeBuild and AdoptBuild call it once, to hand over for good.
void CItemListEvent::SwapEntries(StepBuild& build)
{
    std::swap(m_Items, build.m_Items);
    std::swap(m_Listed, build.m_Listed);
    std::swap(m_LatestPastEnd, build.m_LatestPastEnd);
    std::swap(m_EarliestCurrentEnd, build.m_EarliestCurrentEnd);
    std::swap(m_Dismissals, build.m_Dismissals);
}

// Gathers day after day into the build and returns true when all are in. The deadline is looked at
// after a day, not before, so each call moves on by one day at least.
bool CItemListEvent::GatherSteps(StepBuild& build, long long deadline)
{
    SwapEntries(build);
    while (build.m_NextDay < build.m_DayCount)
    {
        if (build.m_ShowEmptyDays)
        {
            SortableEventItem* empty = new SortableEventItem;
            empty->m_Start = empty->m_EndDay = empty->m_End = empty->m_SortDate = build.m_Day;
            // All-day with an empty text, it sorts ahead of its day's other entries, or behind
            // them in a reversed list. Being marked past, it never makes OnTimer ask for a redraw.
            empty->m_AllDay = true;
            empty->m_Past = true;
            empty->m_Reversed = build.m_Reversed;
            m_Items.push_back(empty);
        }
        AddEventsForDay(GatherDay(build.m_NextDay, build.m_Day, build.m_Filter), build.m_Format, build.m_Day);
        // A calendar day rather than 24 hours, so the next day starts at midnight also when the
        // clocks change.
        build.m_Day.Add(wxDateSpan::Days(1));
        build.m_NextDay++;
        // The entries of the last day are in: they are put in their order.
        if (build.m_NextDay == build.m_DayCount)
            std::stable_sort(m_Items.begin(), m_Items.end(),
                             [](const SortableEventItem* a, const SortableEventItem* b) {
                                 // Entries that compare equal keep the order they were gathered
                                 // in. There is at least one day, so the sort runs once for each
                                 // build.
                                 return SortSortableEventItem(a, b) < 0;
                             });
        else if (deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline)
            break;
    }
    SwapEntries(build);
    return build.m_NextDay >= build.m_DayCount;
}

// Deletes the build with its entries and the rows made so far. The shown ones are untouched, as
// they are swapped out of the build between steps.
void CItemListEvent::ForgetStepBuild()
{
    m_Step.reset();
}

// Does as much of the build as the deadline allows: gather the days, make the rows, then finish
// them apart. Returns false while work is left and true when there is none, which includes having
// no build. After true, m_Step is null if the build was adopted.
bool CItemListEvent::RunSteps(long long deadline)
{
    if (!m_Step)
        return true;
    StepBuild& build = *m_Step;
    if (build.m_NextDay < build.m_DayCount)
    {
        if (!GatherSteps(build, deadline))
            return false;
        // The rows are made in the next step once this one is used up.
        if (build.m_Stepped && deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline)
            return false;
    }
    if (!build.m_Stepped || build.m_Complete)
        return true;
    if (!build.m_RowsDone)
    {
        // Set up once, before the first entry. Later steps keep the same today, so a build that
        // runs across midnight does not mix two days.
        if (build.m_RowState.m_Next == 0)
        {
            build.m_RowState.m_Today = build.m_Inputs.m_Today;
            build.m_RowState.m_Format = build.m_Format;
            ResetHeaderTexts(build.m_Inputs);
        }
        // The rows are made apart from the shown ones (nothing is reused).
        SwapEntries(build);
        // Entries and rows are both swapped in, since MakeRows reads and writes the list's own.
        // They are swapped back before the result is looked at, so the shown list is whole again
        // even if the step ends early.
        SwapRows(build.m_Rows);
        const bool done = MakeRows(build.m_RowState, deadline);
        SwapRows(build.m_Rows);
        SwapEntries(build);
        if (!done)
            return false;
        build.m_RowsDone = true;
    }
    switch (FinishRowsApart(build.m_Rows, deadline))
    {
    case ROWS_APART_WORKING:
        return false;
    case ROWS_APART_SHOWN:
        // The same rows as shown: they stand, and the window is not laid out
        // again for the build.
        AdoptBuild();
        // AdoptBuild has moved the build out of m_Step, so it must not be touched any more.
        return true;
    case ROWS_APART_READY:
        break;
    }
    build.m_Complete = true;
    return true;
}

// Appends an entry for each occurrence that passes the settings, with its text, sort values and
// past flag. The day matters for keywords, years and, when grouping by every day, for the shown
// times and the sort date. It writes to the list's members, so the caller swaps the build's in
// first.
void CItemListEvent::AddEventsForDay(const CDayOccurrenceArray& occurrences, eGroupFormat format,
                                     const wxDateTime& day)
{
    const bool showStart = WindowSetting(m_Window, &CConfig::m_EventListShowStartTime, true);
    const bool showEnd = WindowSetting(m_Window, &CConfig::m_EventListShowEndTime, true);
    const bool showLocation = WindowSetting(m_Window, &CConfig::m_EventListShowLocation, true);
    const bool showCalendar = WindowSetting(m_Window, &CConfig::m_EventListShowCalendar, false);
    const bool hideDismissed = WindowSetting(m_Window, &CConfig::m_EventListHideDismissed, false);
    const bool hidePast = WindowSetting(m_Window, &CConfig::m_EventListHidePastEvents, false);
    const bool reversed = WindowSetting(m_Window, &CConfig::m_EventListReverseSorting, false);
    const bool addYears = WindowSetting(m_Window, &CConfig::m_AddYears, true);
    const wxDateTime now = CClock::Now();
    IStoreServices* storeServices = GetStoreServices();

    for (const DayOccurrence& found : occurrences)
    {
        CalendarComponent* component = found.m_Item;
        if (!component || !component->m_Component)
            continue;
        const wxDateTime& occurrence = found.m_Start;

        if (format != GROUP_FORMAT_EVERY_DAY)
        {
            // An occurrence is listed once, under its first day; a series
            // may have several on one day.
            bool listed = false;
            // A three-day occurrence found on each of its days matches its own start and is left
            // out after the first, while a series at 9:00 and 14:00 gives two entries. If either
            // start is invalid the item counts as listed.
            const auto entries = m_Listed.find(component);
            if (entries != m_Listed.end())
                for (const wxDateTime& start : entries->second)
                    if (!occurrence.IsValid() || !start.IsValid() || start == occurrence)
                    {
                        listed = true;
                        break;
                    }
            if (listed)
                continue;
        }

        wxDateTime start;
        wxDateTime end;
        bool allDay = false;
        CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
        // The item's times are moved to this occurrence with their length kept: 1 May 10:00 to
        // 11:30, occurring on 8 May, becomes 8 May 10:00 to 11:30. Without both times the
        // occurrence has no length.
        if (occurrence.IsValid())
        {
            end = start.IsValid() && end.IsValid() ? occurrence + (end - start) : occurrence;
            start = occurrence;
        }
        if (!start.IsValid())
            continue;

        if (hideDismissed && storeServices)
        {
            const wxDateTime dismissed = storeServices->GetAlarmDismissTime(component);
            // Recorded even when invalid, so that BuildStands notices the first dismissal as well.
            m_Dismissals.emplace_back(component, dismissed);
            if (dismissed.IsValid())
            {
                // Finds the item's last alarm. With offsets of -900 and -300 seconds and a start
                // at 10:00 it is due at 9:55: dismissed at 9:50 the event stays, as one alarm is
                // still to come; dismissed at 9:56 it goes. The first offset is taken as it is,
                // since 0 would win over negative ones.
                int offset = 0;
                for (size_t i = 0; i < component->m_Alarms.size(); i++)
                    if (i == 0 || component->m_Alarms[i]->m_Offset > offset)
                        offset = component->m_Alarms[i]->m_Offset;
                if (dismissed.IsLaterThan(start + wxTimeSpan::Seconds(offset)))
                    continue;
            }
        }

        wxString text;
        if (showStart && !allDay)
        {
            // When grouping by every day, a later day of the event shows the day's own beginning
            // instead of the start.
            if (format != GROUP_FORMAT_EVERY_DAY || !start.IsEarlierThan(day))
                text += TimeText(start);
            else
                text += TimeText(day);
            if (showEnd && end.IsValid() && !(start == end))
            {
                text += " - ";
                // An event from 3 May 22:00 to 5 May 2:00 ends at 23:59 on the 3rd and the 4th,
                // and at 2:00 on the 5th. An end exactly at the next midnight is not later than
                // that and shows its own time.
                if (format == GROUP_FORMAT_EVERY_DAY && (end - c_OneDay).IsLaterThan(day))
                {
                    // Ends on a later day: shown as running to the end of
                    // this one.
                    wxDateTime lastMinute = day;
                    lastMinute.SetHour(23);
                    lastMinute.SetMinute(59);
                    text += TimeText(lastMinute);
                }
                else
                    text += TimeText(end);
            }
            text += " ";
        }
        const wxString summary = CUtil::GetBriefText(component->m_Component, false, false);
        text += summary;
        if (!summary.empty() && addYears)
            text += CUtil::GetYearsFromStart(component, day);
        // Done before location and calendars are appended, so keywords are replaced only in the
        // times, summary and years.
        CUtil::ReplaceKeywords(text, day);
        if (showLocation)
        {
            const wxString location = PropertyText(component->m_Component, ICAL_LOCATION_PROPERTY);
            if (!location.empty())
                text += " (" + location + ")";
        }
        if (showCalendar)
            text += " [" + CalendarNames(component) + "]";
        // Nothing to show, as for an all-day event without summary when location and calendars add
        // nothing.
        if (text.empty())
            continue;

        SortableEventItem* item = new SortableEventItem;
        item->m_Start = start;
        if (!end.IsValid())
        {
            // Without an end the entry is filed under its start day and turns past 24 hours after
            // its start.
            item->m_EndDay = start;
            item->m_End = start + c_OneDay;
        }
        else
        {
            item->m_End = end;
            if (allDay)
            {
                // The end of an all-day event is exclusive: 3 May to 5 May has 4 May as its last
                // day. If end and start are equal, the step back would land before the start, so
                // the start day is used.
                item->m_EndDay = end - c_OneDay;
                if (item->m_EndDay.IsEarlierThan(start))
                    item->m_EndDay = start;
            }
            else
                item->m_EndDay = end;
        }
        // The time of day is kept for sorting, as m_Start is cut to its day below: 9:30 gives 9 *
        // 3600 + 30 * 60 = 34200.
        item->m_StartSeconds = start.GetHour() * 3600 + start.GetMinute() * 60 + start.GetSecond();
        item->m_Occurrence = occurrence;
        CUtil::ResetTime(item->m_Start);
        CUtil::ResetTime(item->m_EndDay);
        if (format == GROUP_FORMAT_EVERY_DAY)
        {
            item->m_SortDate = Midnight(day);
            const wxDateTime dayEnd = item->m_SortDate + c_OneDay;
            // Each day's entry turns past with its own day: one that runs on beyond midnight ends
            // at 23:59:59 here.
            if (item->m_End.IsLaterThan(dayEnd))
                item->m_End = dayEnd - wxTimeSpan::Milliseconds(1000);
        }
        else
            item->m_SortDate = item->m_Start;
        item->m_Text = text;
        item->m_AllDay = allDay;
        item->m_Component = component;
        // Kept beside the pointer, because ClearEvents must find the item again after the store
        // may have replaced it.
        item->m_Uid = CUtil::GetGUID(component->m_Component);
        item->m_Past = item->m_End.IsEarlierThan(now);
        item->m_Reversed = reversed;
        // Past entries raise the one bound, the others lower the other. This comes before past
        // entries are dropped, so hidden ones count too and setting the clock back over their end
        // is noticed.
        wxDateTime& bound = item->m_Past ? m_LatestPastEnd : m_EarliestCurrentEnd;
        if (!bound.IsValid() || (item->m_Past ? item->m_End.IsLaterThan(bound) : item->m_End.IsEarlierThan(bound)))
            bound = item->m_End;
        if (item->m_Past && hidePast)
        {
            delete item;
            continue;
        }
        item->m_Url = PropertyText(component->m_Component, ICAL_URL_PROPERTY);
        m_Items.push_back(item);
        m_Listed[component].push_back(occurrence);
    }
}

// Makes the header for an entry's days: a single date when grouping by every day or when the event
// ends on its first day, else both dates or the first date with the number of days.
wxString CItemListEvent::CreateHeaderString(const SortableEventItem* item)
{
    const wxString format = WindowSetting(m_Window, &CConfig::m_EventListHeaderFormat, wxString());
    int grouping = WindowSetting(m_Window, &CConfig::m_EventListGroupMultidayEvents, 2);
    if (grouping == GROUP_FORMAT_EVERY_DAY || item->m_Start == item->m_EndDay)
        return CreateStringFromDate(item->m_SortDate, m_Window, format);
    if (grouping == GROUP_FORMAT_RANGE)
        return CreateStringFromDate(item->m_Start, m_Window, format) + " - " +
               CreateStringFromDate(item->m_EndDay, m_Window, format);
    // Both ends count: 3 May to 5 May differ by 2 and give " (3 days)".
    return CreateStringFromDate(item->m_Start, m_Window, format) +
           wxString::Format(_(" (%i days)"), CCalendarManager::DifferenceInDays(item->m_Start, item->m_EndDay) + 1);
}

// Returns below 0, 0 or above 0. Entries go by sort date, then all-day before timed ones, then by
// start time, and last by text without regard to case. All-day entries skip the time.
int CItemListEvent::SortSortableEventItem(const SortableEventItem* a, const SortableEventItem* b)
{
    int result = 0;
    const bool aValid = a->m_SortDate.IsValid();
    const bool bValid = b->m_SortDate.IsValid();
    if (aValid != bValid)
        result = aValid ? -1 : 1;
    else if (aValid && !(a->m_SortDate == b->m_SortDate))
        result = a->m_SortDate.IsEarlierThan(b->m_SortDate) ? -1 : 1;
    else if (a->m_AllDay != b->m_AllDay)
        result = a->m_AllDay ? -1 : 1;
    else if (a->m_AllDay)
        result = a->m_Text.CmpNoCase(b->m_Text);
    else if (a->m_StartSeconds != b->m_StartSeconds)
        result = a->m_StartSeconds < b->m_StartSeconds ? -1 : 1;
    else
        result = a->m_Text.CmpNoCase(b->m_Text);
    // Reversing turns the whole order round, all-day entries and invalid dates included. The flag
    // of the first entry is enough, as entries of one build get it from the same setting.
    return a->m_Reversed ? -result : result;
}

// ---- timer, mouse and menu ----

eEventResult CItemListEvent::OnTimer()
{
    const wxDateTime now = CClock::Now();
    // For 5 minutes after m_LastClearTime no redraw is asked for.
    if (m_LastClearTime.IsValid() && (now - m_LastClearTime).GetMilliseconds() < 300000)
        return EVENT_NONE;
    for (const SortableEventItem* item : m_Items)
    {
        // Looks for an entry that was still running when the list was built and has ended since;
        // its past look, or its hiding, needs a new build.
        if (item->m_Past || !item->m_End.IsEarlierThan(now))
            continue;
        // Until a new build replaces the entries, the same one would ask again on every timer
        // call. So redraws are more than 60 seconds apart.
        if (m_LastTimerRedraw.IsValid() && (now - m_LastTimerRedraw).GetMilliseconds() <= 60000)
        {
            CLog::DateTime(LOG_DEBUG, "Redraw loop detected. Last redraw time is less than minute old.",
                           m_LastTimerRedraw, false);
            return EVENT_NONE;
        }
        m_LastTimerRedraw = now;
        return EVENT_REDRAW_ALL;
    }
    return EVENT_NONE;
}

eEventResult CItemListEvent::OnLeftDoubleClick(const wxMouseEvent& event)
{
    IItemServices* services = GetItemServices();
    if (!services)
        return EVENT_NONE;
    const wxString reference = GetWindowReference();
    CCalendarManager* store = GetStore();
    for (CItemGroupItem* row : m_Rows)
    {
        // Row rectangles are relative to the list, the mouse position to the window, hence the
        // shift by the list's position.
        const wxRect text(row->GetTextRect().GetPosition() + m_Rect.GetPosition(), row->GetTextRect().GetSize());
        if (!text.Contains(event.GetPosition()))
            continue;
        CalendarComponent* component =
            store && !row->GetKey().empty() ? store->GetComponent(row->GetKey()) : nullptr;
        // The item is looked up by its UID at the click, not taken from the build. The row's date
        // tells the editor which occurrence of a series is meant.
        if (component)
        {
            const wxDateTime date = row->GetDate();
            services->OpenEventDialog(row->GetKey(), date.IsValid() ? &date : nullptr, false, wxEmptyString,
                                      nullptr);
        }
        else if (row->GetData().GetType() == "datetime")
        {
            // A header (or the empty row, whose date is none).
            const wxDateTime date = row->GetData().GetDateTime();
            services->OpenEventDialog(wxEmptyString, date.IsValid() ? &date : nullptr, true, reference, nullptr);
        }
        return EVENT_NONE;
    }
    // No row was hit, so the click offers a new event starting from the present moment.
    const wxDateTime now = CClock::Now();
    services->OpenEventDialog(wxEmptyString, &now, true, reference, nullptr);
    return EVENT_NONE;
}

CContextMenu* CItemListEvent::GetContextMenu(const wxPoint& point, wxString& text)
{
    IItemServices* services = GetItemServices();
    ItemMenuContext* context = services ? services->GetMenuContext() : nullptr;
    if (context)
        context->m_MenuText = GetWindowReference();
    wxDateTime date;
    CalendarComponent* component = HitTest(point, date);
    // UID and date are stored only when an item was hit. The edit and delete entries are disabled
    // otherwise, so they do not act on the item of an earlier menu.
    if (component && context)
    {
        context->m_MenuGUIDs.Clear();
        context->m_MenuGUIDs.Add(CUtil::GetGUID(component->m_Component));
        services->SetMenuDate(date);
    }
    if (context)
    {
        context->m_MenuSkin = m_Skin ? m_Skin->GetSkinName() : wxString();
        context->m_MenuWindow = m_Window ? m_Window->GetWindowID() : wxString();
    }

    CContextMenu* menu = new CContextMenu;
    CContextMenu::AppendMenuItem(menu, ID_NEW_EVENT, _("New event"), "add.png", wxEmptyString, false, m_Window);
    CContextMenu::AppendMenuItem(menu, ID_EDIT_EVENT, _("Edit event"), "pencil.png", wxEmptyString, false, m_Window)
        ->Enable(component != nullptr);
    if (component && CCalendarManager::IsMovable(component->m_Component))
        CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png", wxEmptyString,
                                     false, m_Window);
    CContextMenu::AppendMenuItem(menu, ID_DELETE_EVENT, _("Delete event"), "delete.png", wxEmptyString, false,
                                 m_Window)
        ->Enable(component != nullptr);
    if (component && component->m_NextAlarmOccurrence.IsValid())
    {
        IStoreServices* storeServices = GetStoreServices();
        const wxDateTime dismissed = storeServices ? storeServices->GetAlarmDismissTime(component) : wxDateTime();
        // Dismissing is offered only while the alarm's occurrence is later than the last
        // dismissal: for an occurrence on 10 May, a dismissal on 3 May leaves the entry in and one
        // on 11 May takes it out.
        if (!dismissed.IsValid() || component->m_NextAlarmOccurrence.IsLaterThan(dismissed))
        {
            menu->AppendSeparator();
            CContextMenu::AppendMenuItem(menu, ID_DISMISS_ALARM, _("Dismiss alarm"), "accept.png", wxEmptyString,
                                         false, m_Window);
        }
    }
    menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_EVENTLIST_HIDE_DISMISSED, _("Hide dismissed events"), wxEmptyString,
                                 wxEmptyString, true, m_Window)
        ->Check(WindowSetting(m_Window, &CConfig::m_EventListHideDismissed, false));
    CContextMenu::AppendMenuItem(menu, ID_EVENTLIST_HIDE_PAST, _("Hide past events"), wxEmptyString, wxEmptyString,
                                 true, m_Window)
        ->Check(WindowSetting(m_Window, &CConfig::m_EventListHidePastEvents, false));
    menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_EVENTLIST_REVERSE_SORTING, _("Reverse sorting"), wxEmptyString,
                                 wxEmptyString, true, m_Window)
        ->Check(WindowSetting(m_Window, &CConfig::m_EventListReverseSorting, false));
    CContextMenu::AppendMenuItem(menu, ID_EVENTLIST_SHOW_EMPTY_DAYS, _("Show empty days"), wxEmptyString,
                                 wxEmptyString, true, m_Window)
        ->Check(WindowSetting(m_Window, &CConfig::m_EventListShowEmptyDays, false));
    text = _("Event list");
    return menu;
}

// ---- properties and clearing ----

void CItemListEvent::Set(const wxString& name, const wxString& value)
{
    Revise();
    // Tested before the group prefixes, as "empty." is one of them and would claim this name for
    // the appearance of the empty row.
    if (name.CmpNoCase("empty.text") == 0)
    {
        m_EmptyText = value;
        return;
    }
    if (!SetGroupValue(c_GroupPrefixes, name, value))
        CItemList::Set(name, value);
}

wxString CItemListEvent::Get(const wxString& name)
{
    if (name.CmpNoCase("empty.text") == 0)
        return m_EmptyText;
    // Counts entries, not rows: headers are left out, while empty days shown as entries are
    // included.
    if (name.CmpNoCase("count") == 0)
        return wxString::Format("%i", static_cast<int>(m_Items.size()));
    wxString value;
    if (GetGroupValue(c_GroupPrefixes, name, value))
        return value;
    return CItemList::Get(name);
}

void CItemListEvent::ClearEvents(const wxString& calendarName)
{
    CLog::DebugArgs(L"Clearing events for calendar %s in list %s", W(calendarName), W(m_ID));
    CItemList::ClearEvents(calendarName);
    // A build under way may hold the calendar's items.
    DropStepBuild();
    // The entries' pointers are from the last build; the store may have
    // replaced items since, so each is looked up again by its UID (the
    // store still holds the calendar's items while it tells the lists).
    CCalendarManager* store = GetStore();
    // Backwards, so that erasing an entry does not move those still to be visited.
    for (size_t i = m_Items.size(); i-- > 0;)
    {
        SortableEventItem* item = m_Items[i];
        if (!item->m_Component)
            continue;
        CalendarComponent* component = store ? store->GetComponent(item->m_Uid) : nullptr;
        item->m_Component = component;
        // An empty name clears every entry that has an item. Otherwise an entry goes when its item
        // is gone or is in this calendar alone; an item that is also in another calendar stays.
        if (calendarName.empty() || !component || OnlyInCalendar(component, calendarName))
        {
            delete item;
            m_Items.erase(m_Items.begin() + static_cast<long>(i));
        }
    }
    // Built anew from the entries left, because its keys are item pointers and these may just have
    // changed.
    m_Listed.clear();
    for (const SortableEventItem* item : m_Items)
        if (item->m_Component)
            m_Listed[item->m_Component].push_back(item->m_Occurrence);
    // The kept day results may point to those items too.
    m_HasDays = false;
    m_Days.clear();
    // The next Create cannot keep the rows now. It also keeps BuildStands from reading the item
    // pointers in m_Dismissals, which the lookup above did not renew.
    m_HasBuilt = false;
    CLog::DebugArgs(L"Number of events still left in the array: %i", static_cast<int>(m_Items.size()));
}
