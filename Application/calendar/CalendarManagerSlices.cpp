#include "CalendarManager.h"
#include "FiledPlaces.h"

#include "Log.h"
#include "StoreServices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <malloc.h>

namespace
{
// How much one slice walks at most: map entries, pending items, bucket
// entries. Each takes well under a millisecond on its own.
const size_t c_EntriesPerSlice = 1024;
const size_t c_ItemsPerSlice = 128;
const size_t c_BucketEntriesPerSlice = 16384;
// Slots of the next map cleared per slice: 128 KB, 32 pages faulted in.
const size_t c_SlotsPerSlice = 8192;
} // namespace

struct CCalendarManager::SlicedWork
{
    enum Phase
    {
        CLEAR_COLLECT,
        CLEAR_BUCKETS,
        CLEAR_TASKS,
        CLEAR_SWAP,
        FLUSH_CHECK,
        FLUSH_ROOM,
        FLUSH_COPY,
        FLUSH_FILE,
        FLUSH_ARRIVED,
        FLUSH_LINK,
        FLUSH_ALARMS,
        FLUSH_COUNT,
        FLUSH_PLACE,
        FLUSH_GROUP,
        FLUSH_BUCKETS,
        FLUSH_TASKS,
        FLUSH_ALARMED,
        FLUSH_SWAP,
    };
    Phase m_Phase = CLEAR_COLLECT;
    size_t m_Next = 0; // position within the phase
    CComponentMap::iterator m_Cursor;

    // The next state of the day buckets and of the task list, built beside
    // the present one; a bucket that is not rebuilt stays as it is.
    std::unique_ptr<CComponentArray> m_Buckets[c_DayBuckets];
    std::vector<BucketRange> m_Ranges[c_DayBuckets];
    // The same for the events of every day.
    bool m_EveryDayRebuilt = false;
    CComponentArray m_EveryDay;
    std::vector<BucketRange> m_EveryDayRanges;
    bool m_TasksRebuilt = false;
    CComponentArray m_Tasks;

    // A clear: the calendars, the entries of the records that go and the
    // records that stay in other calendars.
    wxArrayString m_Calendars;
    std::vector<CCalendarHandler*> m_Handlers;
    std::vector<CComponentMap::value_type*> m_Gone;
    std::vector<CalendarComponent*> m_GoneRecords;
    std::vector<CalendarComponent*> m_Shared;

    // A flush: the pending items taken over, the next state of the map
    // (the stored entries copied, the new ones moved in) and what filing
    // and linking the new items needs.
    CComponentMap m_Pending;
    std::vector<PendingEntry> m_Order;
    std::unique_ptr<CComponentMap> m_Map;
    // Into an empty store m_Map is the pending map itself, its entries in
    // place from the start.
    bool m_TakenOver = false;
    std::vector<Filing> m_Filings;
    FilingGroups m_Groups;
    CComponentArray m_NewTasks;
    std::vector<std::pair<wxString, wxString>> m_Arrived;
    std::set<std::pair<wxString, wxString>> m_Links;
    std::vector<wxString> m_Waiting;
    std::set<std::pair<wxString, wxString>>::const_iterator m_Link;
    // The stored record of each pending item, null for an item new to the
    // store. A stored item merged again gets a record of its own for the
    // next state (the stored one stays as readers see it until the end);
    // its old record leaves the day buckets and lists it is marked in.
    std::vector<CalendarComponent*> m_Stored;
    bool m_Leaves[c_DayBuckets] = {};
    bool m_EveryDayLeaves = false;
    bool m_TasksLeave = false;
    // Records freed once the work is done, whole or without the component
    // another record took over.
    std::vector<CalendarComponent*> m_FreeWhole;
    std::vector<CalendarComponent*> m_Shells;
    bool m_Done = false;
    ~SlicedWork()
    {
        if (!m_Done)
            return;
        for (CalendarComponent* shell : m_Shells)
        {
            shell->m_Component = nullptr;
            FreeRecord(shell);
        }
    }
    // Records whose alarms are worked out again once linked.
    std::set<CalendarComponent*> m_Linked;
    std::vector<CalendarComponent*> m_Relink;
    // Links that change a stored item wait for the end.
    std::vector<std::pair<wxString, wxString>> m_StoredLinks;
    // Exceptions that were not listed under their master before.
    std::set<std::pair<wxString, wxString>> m_NewLinks;

    // The records of the next state with a pending alarm, which the alarm
    // window's list is built from at the end.
    std::vector<CalendarComponent*> m_Alarmed;
};

bool CCalendarManager::StartClear(const wxString& calendarName)
{
    wxArrayString names;
    names.Add(calendarName);
    return StartClear(names);
}

bool CCalendarManager::StartClear(const wxArrayString& calendarNames)
{
    FinishWork();
    wxArrayString names;
    std::vector<CCalendarHandler*> handlers;
    for (const wxString& name : calendarNames)
    {
        CCalendarHandler* handler = name.empty() ? nullptr : FindHandler(name);
        if (handler && std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        {
            names.Add(name);
            handlers.push_back(handler);
        }
    }
    if (handlers.empty())
        return false;
    bool written = true;
    FlushComponents(written);
    FileWaiting();
    m_Work = new SlicedWork;
    m_Work->m_Phase = SlicedWork::CLEAR_COLLECT;
    m_Work->m_Calendars = names;
    m_Work->m_Handlers = handlers;
    m_Work->m_Cursor = m_Components.begin();
    return true;
}

bool CCalendarManager::StartFlush(bool& written)
{
    written = true;
    if (m_Work)
        return false;
    {
        wxMutexLocker lock(m_Mutex);
        if (!m_Flushing && m_PendingComponents.size() >= std::max<size_t>(m_SliceFrom, 1) &&
            m_PendingOrder.size() == m_PendingComponents.size())
        {
            m_Work = new SlicedWork;
            m_Work->m_Phase = SlicedWork::FLUSH_CHECK;
            m_Work->m_Pending.swap(m_PendingComponents);
            m_Work->m_Order.swap(m_PendingOrder);
            return false;
        }
    }
    return FlushComponents(written);
}

bool CCalendarManager::ContinueWork(double budgetMs, bool& changed, bool& written)
{
    changed = false;
    written = true;
    if (!m_Work || m_InWork)
        return m_Work != nullptr;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    do
    {
        if (!Slice(changed, written))
            return false;
    } while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() <
             budgetMs);
    return true;
}

void CCalendarManager::FinishWork()
{
    bool changed = false;
    bool written = true;
    while (m_Work && !m_InWork && Slice(changed, written))
    {
    }
    if (!written)
        CLog::Warning("A calendar refused to write the changed items.");
}

bool CCalendarManager::Slice(bool& changed, bool& written)
{
    m_InWork = true;
    const bool more = m_Work->m_Phase < SlicedWork::FLUSH_CHECK ? SliceClear(*m_Work, changed)
                                                                : SliceFlush(*m_Work, changed, written);
    m_InWork = false;
    if (!more)
    {
        // What the work leaves (the former contents of rebuilt buckets,
        // a map's copies) is freed with the dropped records.
        std::vector<CalendarComponent*> dropped;
        dropped.swap(m_Dropped);
        FreeLater(std::move(dropped), std::move(m_DroppedEntries), m_Work);
        m_Work = nullptr;
    }
    return more;
}

bool CCalendarManager::SliceClear(SlicedWork& work, bool& changed)
{
    switch (work.m_Phase)
    {
    case SlicedWork::CLEAR_COLLECT:
        for (size_t walked = 0; work.m_Cursor != m_Components.end() && walked < c_EntriesPerSlice;
             ++work.m_Cursor, ++walked)
        {
            CalendarComponent* component = work.m_Cursor->second;
            const CHandlerList& calendars = component->m_Calendars;
            size_t cleared = 0;
            for (CCalendarHandler* calendar : calendars)
                if (std::find(work.m_Handlers.begin(), work.m_Handlers.end(), calendar) != work.m_Handlers.end())
                    cleared++;
            if (cleared != 0 && cleared == calendars.size())
            {
                component->m_Leaving = true;
                work.m_Gone.push_back(&*work.m_Cursor);
                work.m_GoneRecords.push_back(component);
                continue;
            }
            if (cleared != 0)
                work.m_Shared.push_back(component);
            if (HasPendingAlarm(component))
                work.m_Alarmed.push_back(component);
        }
        if (work.m_Cursor == m_Components.end())
        {
            work.m_Phase = work.m_Gone.empty() ? SlicedWork::CLEAR_SWAP : SlicedWork::CLEAR_BUCKETS;
            work.m_Next = 0;
        }
        return true;

    case SlicedWork::CLEAR_BUCKETS:
    {
        size_t walked = 0;
        for (; work.m_Next < c_DayBuckets && walked < c_BucketEntriesPerSlice; work.m_Next++)
        {
            const CComponentArray* bucket = m_DayBuckets[work.m_Next];
            if (!bucket)
                continue;
            walked += bucket->size();
            const std::vector<BucketRange>& ranges = m_BucketRanges[work.m_Next];
            size_t first = 0;
            while (first < bucket->size() && !(*bucket)[first]->m_Leaving)
                first++;
            if (first == bucket->size())
                continue;
            CComponentArray* kept = new CComponentArray(bucket->begin(), bucket->begin() + first);
            std::vector<BucketRange>& keptRanges = work.m_Ranges[work.m_Next];
            keptRanges.assign(ranges.begin(), ranges.begin() + first);
            for (size_t i = first + 1; i < bucket->size(); i++)
            {
                if ((*bucket)[i]->m_Leaving)
                    continue;
                kept->push_back((*bucket)[i]);
                keptRanges.push_back(ranges[i]);
            }
            work.m_Buckets[work.m_Next].reset(kept);
        }
        if (work.m_Next == c_DayBuckets)
        {
            for (size_t i = 0; i < m_EveryDay.size(); i++)
            {
                if (m_EveryDay[i]->m_Leaving)
                    work.m_EveryDayRebuilt = true;
                else
                {
                    work.m_EveryDay.push_back(m_EveryDay[i]);
                    work.m_EveryDayRanges.push_back(m_EveryDayRanges[i]);
                }
            }
            work.m_Phase = SlicedWork::CLEAR_TASKS;
        }
        return true;
    }

    case SlicedWork::CLEAR_TASKS:
        for (CalendarComponent* task : m_Tasks)
        {
            if (task->m_Leaving)
                work.m_TasksRebuilt = true;
            else
                work.m_Tasks.push_back(task);
        }
        work.m_Phase = SlicedWork::CLEAR_SWAP;
        return true;

    default:
        break;
    }

    // The next state goes in at once; from here on readers see the calendar
    // without its items.
    Changed();
    changed = true;
    IStoreServices* services = GetStoreServices();
    if (services)
        for (const wxString& calendar : work.m_Calendars)
            services->NotifyLists(calendar);
    for (int index = 0; index < c_DayBuckets; index++)
    {
        if (!work.m_Buckets[index])
            continue;
        m_DayBuckets[index]->swap(*work.m_Buckets[index]);
        m_BucketRanges[index].swap(work.m_Ranges[index]);
    }
    if (work.m_EveryDayRebuilt)
    {
        m_EveryDay.swap(work.m_EveryDay);
        m_EveryDayRanges.swap(work.m_EveryDayRanges);
    }
    if (work.m_TasksRebuilt)
        m_Tasks.swap(work.m_Tasks);
    for (CalendarComponent* component : work.m_Shared)
    {
        CHandlerList& calendars = component->m_Calendars;
        calendars.erase(std::remove_if(calendars.begin(), calendars.end(),
                                       [&work](CCalendarHandler* calendar)
                                       {
                                           return std::find(work.m_Handlers.begin(), work.m_Handlers.end(),
                                                            calendar) != work.m_Handlers.end();
                                       }),
                        calendars.end());
    }
    m_Dropped.swap(work.m_GoneRecords);
    if (work.m_Gone.size() == m_Components.size())
    {
        // Every stored item goes: the map goes whole, and so does every
        // link between exceptions and their masters.
        m_DroppedEntries.reset(new CComponentMap);
        m_DroppedEntries->swap(m_Components);
        m_Exceptions.clear();
        std::fill(std::begin(m_MasterFilter), std::end(m_MasterFilter), 0);
    }
    else
    {
        for (CComponentMap::value_type* entry : work.m_Gone)
        {
            const wxString uid = entry->first;
            CalendarComponent* component = entry->second;
            m_Components.erase(m_Components.find(uid));
            if (!m_Exceptions.empty())
                ForgetException(uid, component->m_Component);
        }
    }
    if (services)
    {
        services->ExtractAlarmsFrom(work.m_Alarmed);
        services->NotifyManager();
    }
    return false;
}

CalendarComponent* CCalendarManager::FindMerging(const wxString& uid)
{
    if (!m_Work || m_Work->m_Phase < SlicedWork::FLUSH_CHECK)
        return nullptr;
    CComponentMap::iterator pending = m_Work->m_Pending.find(uid);
    if (pending != m_Work->m_Pending.end())
        return pending->second;
    if (m_Work->m_Map)
    {
        CComponentMap::iterator moved = m_Work->m_Map->find(uid);
        if (moved != m_Work->m_Map->end())
            return moved->second;
    }
    return nullptr;
}

bool CCalendarManager::SliceFlush(SlicedWork& work, bool& changed, bool& written)
{
    const AlarmMoment moment;
    switch (work.m_Phase)
    {
    case SlicedWork::FLUSH_CHECK:
    {
        // Only items that ask for nothing but being added (new to the store
        // or stored already, as a calendar read again hands them in) are
        // merged in slices; anything else is merged at once, in order.
        const size_t end = std::min(work.m_Order.size(), work.m_Next + c_EntriesPerSlice);
        bool plain = true;
        for (; plain && work.m_Next < end; work.m_Next++)
        {
            PrefetchPending(work.m_Order, work.m_Next, &m_Components);
            const PendingEntry& next = work.m_Order[work.m_Next];
            plain = next.m_Entry->second->m_AddFlags == 0;
            CComponentMap::iterator stored = m_Components.find(next.m_Entry->first, next.m_Hash);
            work.m_Stored.push_back(stored != m_Components.end() ? stored->second : nullptr);
        }
        if (!plain)
        {
            {
                wxMutexLocker lock(m_Mutex);
                m_Flushing = true;
                changed = MergePending(work.m_Pending, work.m_Order, written);
                m_Flushing = false;
            }
            IStoreServices* services = GetStoreServices();
            if (services)
            {
                services->ExtractAlarmsFromComponents();
                services->NotifyManager();
            }
            return false;
        }
        if (work.m_Next == work.m_Order.size())
        {
            work.m_Phase = SlicedWork::FLUSH_ROOM;
            work.m_Next = 0;
            work.m_Map.reset(new CComponentMap);
            work.m_Filings.reserve(work.m_Order.size());
            if (m_Components.empty())
            {
                // Into an empty store every item is new: the pending map,
                // entries, slots and all, becomes the next state of the map.
                work.m_Map->swap(work.m_Pending);
                work.m_TakenOver = true;
            }
            else
                work.m_Map->StartReserve(m_Components.size() + work.m_Order.size());
        }
        return true;
    }

    case SlicedWork::FLUSH_ROOM:
        if (work.m_Map->ContinueReserve(c_SlotsPerSlice))
        {
            work.m_Phase = SlicedWork::FLUSH_COPY;
            work.m_Cursor = m_Components.begin();
        }
        return true;

    case SlicedWork::FLUSH_COPY:
        for (size_t walked = 0; work.m_Cursor != m_Components.end() && walked < c_EntriesPerSlice;
             ++work.m_Cursor, ++walked)
            work.m_Map->insert(*work.m_Cursor);
        if (work.m_Cursor == m_Components.end())
            work.m_Phase = SlicedWork::FLUSH_FILE;
        return true;

    case SlicedWork::FLUSH_FILE:
    {
        // What FlushComponents does for a new item, with the filings and
        // tasks kept aside; the item's own record is not seen by readers
        // other than by its UID until the end.
        const size_t end = std::min(work.m_Order.size(), work.m_Next + c_ItemsPerSlice);
        for (; work.m_Next < end; work.m_Next++)
        {
            if (work.m_TakenOver)
                PrefetchPending(work.m_Order, work.m_Next);
            else
                PrefetchPending(work.m_Order, work.m_Next, work.m_Map.get(), &work.m_Pending);
            const PendingEntry& next = work.m_Order[work.m_Next];
            CComponentMap::value_type* entry = next.m_Entry;
            // The entry itself moves (its key with it).
            CUidKeyText uid(entry->first);
            CalendarComponent* component = entry->second;
            if (CalendarComponent* stored = work.m_Stored[work.m_Next])
            {
                // The pending entry stays where readers find it until the end.
                component = Remerge(work, stored, component);
                work.m_Map->find(entry->first, next.m_Hash)->second = component;
            }
            else if (!work.m_TakenOver)
                work.m_Pending.MoveEntry(entry, next.m_Hash, *work.m_Map);
            const CalendarComponentTimes& times = GetTimes(component);
            if (times.m_Kind == ICAL_VEVENT_COMPONENT)
            {
                int first = 0, last = 0;
                GetSortedPositions(component, first, last);
                component->m_FirstBucket = first;
                component->m_LastBucket = last;
                component->m_FilingOrder = ++m_FilingCount;
                work.m_Filings.push_back(Filing{component, GetBucketRange(component)});
            }
            else if (times.m_Kind == ICAL_VTODO_COMPONENT)
                work.m_NewTasks.push_back(component);
            component->m_AddFlags = 0;
            bool linked = false;
            if (component->m_Component && times.m_HasRecurrenceId)
            {
                wxString master = MasterUidOf(component->m_Component);
                if (!master.empty())
                {
                    work.m_Arrived.push_back(std::make_pair(master, uid()));
                    linked = true;
                }
            }
            if (MayBeMaster(next.m_Hash))
            {
                CExceptionMap::iterator exceptions = m_Exceptions.find(uid());
                if (exceptions != m_Exceptions.end())
                {
                    for (const wxString& exception : exceptions->second)
                        work.m_Links.insert(std::make_pair(uid(), exception));
                    linked = true;
                }
            }
            if (linked)
                work.m_Waiting.push_back(uid());
            else
                UpdateAlarm(component);
        }
        if (work.m_Next == work.m_Order.size())
        {
            work.m_Phase = SlicedWork::FLUSH_ARRIVED;
            work.m_Next = 0;
        }
        return true;
    }

    // The links of exceptions and masters, as LinkExceptions makes them;
    // those that change a stored item wait for the end.
    case SlicedWork::FLUSH_ARRIVED:
    {
        const size_t end = std::min(work.m_Arrived.size(), work.m_Next + c_ItemsPerSlice);
        for (; work.m_Next < end; work.m_Next++)
        {
            const std::pair<wxString, wxString>& exception = work.m_Arrived[work.m_Next];
            const wxString& master = exception.first;
            if (m_Exceptions[master].insert(exception.second).second)
                work.m_NewLinks.insert(exception);
            MarkMaster(master);
            if (work.m_Map->find(master) == work.m_Map->end())
                CLog::WarningArgs(L"Unable to find the original component \"%s\"", master.wc_str());
            else
                work.m_Links.insert(exception);
        }
        if (work.m_Next == work.m_Arrived.size())
        {
            work.m_Phase = SlicedWork::FLUSH_LINK;
            work.m_Link = work.m_Links.begin();
        }
        return true;
    }

    case SlicedWork::FLUSH_LINK:
        for (size_t done = 0; work.m_Link != work.m_Links.end() && done < c_ItemsPerSlice;
             ++work.m_Link, ++done)
        {
            const std::pair<wxString, wxString>& link = *work.m_Link;
            CComponentMap::iterator master = work.m_Map->find(link.first);
            CComponentMap::iterator exception = work.m_Map->find(link.second);
            // A record readers see now is linked at the end, and so is one
            // that shares its component with such a record, unless the two
            // were linked before (linking them again changes nothing).
            auto stored = [this](const wxString& uid)
            {
                CComponentMap::iterator found = m_Components.find(uid);
                return found != m_Components.end() ? found->second : nullptr;
            };
            CalendarComponent* storedMaster = stored(link.first);
            CalendarComponent* storedException = stored(link.second);
            auto shown = [&work](CalendarComponent* old, CComponentMap::iterator next)
            { return old && next != work.m_Map->end() && next->second == old; };
            auto shares = [&work](CalendarComponent* old, CComponentMap::iterator next)
            { return old && next != work.m_Map->end() && next->second->m_Component == old->m_Component; };
            const bool linkedBefore = storedMaster && storedException && !work.m_NewLinks.count(link);
            if (shown(storedMaster, master) || shown(storedException, exception) ||
                (!linkedBefore && (shares(storedMaster, master) || shares(storedException, exception))))
            {
                work.m_StoredLinks.push_back(link);
                continue;
            }
            if (master != work.m_Map->end() && exception != work.m_Map->end())
            {
                ApplyException(master->second, exception->second);
                work.m_Linked.insert(master->second);
                work.m_Linked.insert(exception->second);
            }
        }
        if (work.m_Link == work.m_Links.end())
        {
            for (const wxString& uid : work.m_Waiting)
            {
                CComponentMap::iterator found = work.m_Map->find(uid);
                if (found != work.m_Map->end())
                    work.m_Linked.insert(found->second);
            }
            work.m_Relink.assign(work.m_Linked.begin(), work.m_Linked.end());
            work.m_Phase = SlicedWork::FLUSH_ALARMS;
            work.m_Next = 0;
        }
        return true;

    case SlicedWork::FLUSH_ALARMS:
    {
        // A record of a link that waits gets its alarms then.
        const size_t end = std::min(work.m_Relink.size(), work.m_Next + c_ItemsPerSlice);
        for (; work.m_Next < end; work.m_Next++)
            UpdateAlarm(work.m_Relink[work.m_Next]);
        if (work.m_Next == work.m_Relink.size())
        {
            work.m_Phase = SlicedWork::FLUSH_COUNT;
            work.m_Next = 0;
        }
        return true;
    }

    case SlicedWork::FLUSH_COUNT:
    case SlicedWork::FLUSH_PLACE:
    {
        const size_t end = std::min(work.m_Filings.size(), work.m_Next + c_EntriesPerSlice);
        if (work.m_Phase == SlicedWork::FLUSH_COUNT)
            work.m_Groups.Count(work.m_Filings, work.m_Next, end);
        else
            work.m_Groups.Place(work.m_Filings, work.m_Next, end);
        work.m_Next = end;
        if (end == work.m_Filings.size())
        {
            work.m_Phase =
                work.m_Phase == SlicedWork::FLUSH_COUNT ? SlicedWork::FLUSH_PLACE : SlicedWork::FLUSH_GROUP;
            work.m_Next = 0;
        }
        return true;
    }

    case SlicedWork::FLUSH_GROUP:
        work.m_Groups.Finish(work.m_Filings);
        work.m_Phase = SlicedWork::FLUSH_BUCKETS;
        work.m_Next = 0;
        return true;

    case SlicedWork::FLUSH_BUCKETS:
    {
        size_t walked = 0;
        const FilingGroups& groups = work.m_Groups;
        for (; work.m_Next < c_DayBuckets && walked < c_BucketEntriesPerSlice; work.m_Next++)
        {
            const int index = static_cast<int>(work.m_Next);
            const size_t adding = groups.m_Offsets[index + 1] - groups.m_Offsets[index];
            if (adding == 0 && !work.m_Leaves[index])
                continue;
            CComponentArray* bucket = new CComponentArray;
            std::vector<BucketRange>& ranges = work.m_Ranges[index];
            if (m_DayBuckets[index])
                KeepStaying(*m_DayBuckets[index], m_BucketRanges[index], work.m_Leaves[index], adding, *bucket,
                            ranges);
            groups.Append(work.m_Filings, index, *bucket, ranges);
            work.m_Buckets[index].reset(bucket);
            walked += bucket->size();
        }
        if (work.m_Next == c_DayBuckets)
        {
            if (!groups.m_AllItems.empty() || work.m_EveryDayLeaves)
            {
                KeepStaying(m_EveryDay, m_EveryDayRanges, work.m_EveryDayLeaves, groups.m_AllItems.size(),
                            work.m_EveryDay, work.m_EveryDayRanges);
                groups.AppendEveryDay(work.m_EveryDay, work.m_EveryDayRanges);
                work.m_EveryDayRebuilt = true;
            }
            work.m_Phase = SlicedWork::FLUSH_TASKS;
        }
        return true;
    }

    case SlicedWork::FLUSH_TASKS:
        if (!work.m_NewTasks.empty() || work.m_TasksLeave)
        {
            work.m_Tasks.reserve(m_Tasks.size() + work.m_NewTasks.size());
            for (CalendarComponent* task : m_Tasks)
                if (!work.m_TasksLeave || !task->m_Leaving)
                    work.m_Tasks.push_back(task);
            work.m_Tasks.insert(work.m_Tasks.end(), work.m_NewTasks.begin(), work.m_NewTasks.end());
            work.m_TasksRebuilt = true;
        }
        work.m_Phase = SlicedWork::FLUSH_ALARMED;
        work.m_Cursor = work.m_Map->begin();
        return true;

    case SlicedWork::FLUSH_ALARMED:
        for (size_t walked = 0; work.m_Cursor != work.m_Map->end() && walked < c_EntriesPerSlice;
             ++work.m_Cursor, ++walked)
            if (HasPendingAlarm(work.m_Cursor->second))
                work.m_Alarmed.push_back(work.m_Cursor->second);
        if (work.m_Cursor == work.m_Map->end())
            work.m_Phase = SlicedWork::FLUSH_SWAP;
        return true;

    default:
        break;
    }

    // The new items go in at once.
    Changed();
    changed = true;
    m_Components.swap(*work.m_Map);
    for (int index = 0; index < c_DayBuckets; index++)
    {
        if (!work.m_Buckets[index])
            continue;
        if (!m_DayBuckets[index])
            m_DayBuckets[index] = new CComponentArray;
        m_DayBuckets[index]->swap(*work.m_Buckets[index]);
        m_BucketRanges[index].swap(work.m_Ranges[index]);
    }
    if (work.m_EveryDayRebuilt)
    {
        m_EveryDay.swap(work.m_EveryDay);
        m_EveryDayRanges.swap(work.m_EveryDayRanges);
    }
    if (work.m_TasksRebuilt)
        m_Tasks.swap(work.m_Tasks);
    std::set<CalendarComponent*> linked;
    for (const std::pair<wxString, wxString>& link : work.m_StoredLinks)
    {
        CComponentMap::iterator master = m_Components.find(link.first);
        CComponentMap::iterator exception = m_Components.find(link.second);
        if (master != m_Components.end() && exception != m_Components.end())
        {
            ApplyException(master->second, exception->second);
            linked.insert(master->second);
            linked.insert(exception->second);
        }
    }
    for (CalendarComponent* component : linked)
        UpdateAlarm(component);
    if (!linked.empty())
    {
        // Their alarms were worked out again just now.
        std::vector<CalendarComponent*>& alarmed = work.m_Alarmed;
        alarmed.erase(std::remove_if(alarmed.begin(), alarmed.end(),
                                     [&linked](CalendarComponent* component) { return linked.count(component); }),
                      alarmed.end());
        for (CalendarComponent* component : linked)
            if (HasPendingAlarm(component))
                alarmed.push_back(component);
    }
    // The map that was stored holds copies of the entries only.
    m_DroppedEntries = std::move(work.m_Map);
    m_Dropped.swap(work.m_FreeWhole);
    work.m_Done = true;
    IStoreServices* services = GetStoreServices();
    if (services)
    {
        services->ExtractAlarmsFrom(work.m_Alarmed);
        services->NotifyManager();
    }
    return false;
}

CalendarComponent* CCalendarManager::Remerge(SlicedWork& work, CalendarComponent* stored,
                                             CalendarComponent* incoming)
{
    // What MergeComponent leaves in the stored record, made in a new one:
    // the incoming copy when it wins, else the stored one; the stored
    // record's calendars with those of the incoming one that it lacks.
    const bool wins = IncomingWins(stored->m_Component, incoming->m_Component);
    CalendarComponent* from = wins ? incoming : stored;
    CalendarComponent* next = new CalendarComponent(from->m_Component, stored->m_Calendars, 0);
    for (CCalendarHandler* calendar : incoming->m_Calendars)
        if (std::find(next->m_Calendars.begin(), next->m_Calendars.end(), calendar) == next->m_Calendars.end())
            next->m_Calendars.push_back(calendar);
    next->m_Duration = from->m_Duration;
    for (CalendarComponentAlarm* alarm : from->m_Alarms)
        next->m_Alarms.push_back(new CalendarComponentAlarm(*alarm));
    next->m_OccurrenceStart = stored->m_OccurrenceStart;
    next->m_NextAlarmOccurrence = stored->m_NextAlarmOccurrence;
    // The times read of the same component for the same calendars are the
    // times filing reads again (the incoming item's were read by the thread
    // that handed it in, a counted series' end included); else they are
    // read anew, as a merge at once does.
    if (next->m_Calendars == from->m_Calendars)
        next->m_Times = from->m_Times;
    // The record whose component the new one took goes without it.
    work.m_Shells.push_back(from);
    work.m_FreeWhole.push_back(wins ? stored : incoming);

    // Readers see the stored record until the end; nothing but the clear
    // reads this mark.
    stored->m_Leaving = true;
    const icalcomponent_kind kind = icalcomponent_isa(stored->m_Component);
    if (kind == ICAL_VTODO_COMPONENT)
        work.m_TasksLeave = true;
    else if (kind == ICAL_VEVENT_COMPONENT)
        EachPlaceFiled(
            stored, [&work](int index) { work.m_Leaves[index] = true; }, [&work]() { work.m_EveryDayLeaves = true; });
    return next;
}

void CCalendarManager::KeepStaying(const CComponentArray& items, const std::vector<BucketRange>& ranges,
                                   bool leaving, size_t adding, CComponentArray& kept,
                                   std::vector<BucketRange>& keptRanges)
{
    kept.reserve(items.size() + adding);
    keptRanges.reserve(items.size() + adding);
    for (size_t i = 0; i < items.size(); i++)
    {
        if (leaving && items[i]->m_Leaving)
            continue;
        kept.push_back(items[i]);
        keptRanges.push_back(ranges[i]);
    }
}

struct CCalendarManager::FreeingState
{
    std::atomic<bool> m_Done{false};

    // Waits up to `ms` unless Hurry was called.
    void Pause(int ms)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Hurried; });
    }
    void Hurry()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Hurried = true;
        }
        m_Wake.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Hurried = false;
};

namespace
{
// How long the heaps wait to be given back after a merge: longer than the
// first view after a large merge takes.
const int c_GiveBackPauseMs = 300;
}

void CCalendarManager::FreeLater(std::vector<CalendarComponent*> records,
                                 std::unique_ptr<CComponentMap> entries, SlicedWork* work)
{
    if (entries && entries->empty())
        entries.reset();
    if (records.empty() && !entries && !work)
        return;
    // Threads that are done are joined; one still freeing is left alone.
    for (size_t i = 0; i < m_Freeing.size();)
    {
        if (m_Freeing[i].m_State->m_Done.load())
        {
            m_Freeing[i].m_Thread.join();
            m_Freeing.erase(m_Freeing.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            i++;
    }
    struct Dropped
    {
        std::vector<CalendarComponent*> m_Records;
        std::unique_ptr<CComponentMap> m_Entries;
        SlicedWork* m_Work;
        void Free()
        {
            for (CalendarComponent* component : m_Records)
                FreeRecord(component);
            m_Records.clear();
            m_Entries.reset();
            delete m_Work;
            m_Work = nullptr;
        }
    };
    // A merge's queue of pending items was filled by the worker that handed
    // them in, in that thread's heap, whose free pages stay with the process
    // until they are given back. Giving them back walks every heap under its
    // lock: it waits until the first view after the merge, which allocates
    // on the main thread, is likely drawn, unless the store waits for it.
    const bool giveBack = work && work->m_Phase >= SlicedWork::FLUSH_CHECK;
    Dropped* dropped = new Dropped{std::move(records), std::move(entries), work};
    std::shared_ptr<FreeingState> state = std::make_shared<FreeingState>();
    try
    {
        std::thread thread(
            [dropped, state, giveBack]()
            {
                dropped->Free();
                delete dropped;
                if (giveBack)
                {
                    state->Pause(c_GiveBackPauseMs);
                    malloc_trim(0);
                }
                state->m_Done.store(true);
            });
        m_Freeing.push_back(FreeingThread{std::move(thread), state});
    }
    catch (const std::system_error&)
    {
        CLog::Warning("No thread to free the dropped items: they are freed now.");
        dropped->Free();
        delete dropped;
    }
}

void CCalendarManager::WaitForFreeing()
{
    for (FreeingThread& freeing : m_Freeing)
        freeing.m_State->Hurry();
    for (FreeingThread& freeing : m_Freeing)
        freeing.m_Thread.join();
    m_Freeing.clear();
}
