#include "CalendarManager.h"

#include "Clock.h"
#include "Log.h"
#include "ParallelWork.h"
#include "PluginManager.h"
#include "PropertyIndex.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "Util.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
bool Contains(const CHandlerList& calendars, CCalendarHandler* calendar)
{
    return std::find(calendars.begin(), calendars.end(), calendar) != calendars.end();
}

bool IsTask(icalcomponent* comp)
{
    return comp && icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
}

// The UID a recurrence exception has in its calendar; empty for other items.

// The stamp that decides which copy of an item is newer.
icaltimetype Stamp(icalcomponent* comp)
{
    icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_LASTMODIFIED_PROPERTY);
    if (!prop)
        prop = icalcomponent_get_first_property(comp, ICAL_DTSTAMP_PROPERTY);
    if (!prop)
        return icaltime_null_time();
    icaltimetype time = CTimeConverter::GetPropertyTime(prop);
    // Both stamps are UTC by the format; compare them as instants anyway.
    if (!time.is_date && time.zone && !icaltime_is_utc(time))
        time = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    return time;
}

// The moment of a change, in UTC as the format asks for the stamps.
icaltimetype ChangeMoment()
{
    const time_t now = CClock::Now().GetTicks();
    return icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());
}

// Every change the program writes is stamped with the moment of the
// change (utc, see ChangeMoment). A property already there keeps its place.
void StampChange(icalcomponent* comp, const icaltimetype& utc)
{
    for (icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY})
    {
        icalproperty* prop = icalcomponent_get_first_property(comp, kind);
        if (!prop)
        {
            icalcomponent_add_property(comp, kind == ICAL_DTSTAMP_PROPERTY ? icalproperty_new_dtstamp(utc)
                                                                             : icalproperty_new_lastmodified(utc));
            continue;
        }
        icalproperty_remove_parameter_by_kind(prop, ICAL_TZID_PARAMETER);
        icalproperty_remove_parameter_by_kind(prop, ICAL_VALUE_PARAMETER);
        if (kind == ICAL_DTSTAMP_PROPERTY)
            icalproperty_set_dtstamp(prop, utc);
        else
            icalproperty_set_lastmodified(prop, utc);
    }
}

// A calendar that may not be written (for the kind of the item).
bool Refuses(const CCalendarHandler* calendar, bool task)
{
    return calendar && (calendar->RefusesWrites() || !(CUtil::GetHandlerFlags(calendar, task) & CAPABILITY_WRITE));
}

void CallRemove(CCalendarHandler* calendar, icalcomponent* comp)
{
    CIcalComponentArray batch;
    batch.push_back(CCalendarManager::CloneForCalendar(comp));
    calendar->Remove(batch);
    for (icalcomponent* clone : batch)
        icalcomponent_free(clone);
}

} // namespace

bool CCalendarManager::CalendarsWritable(const CalendarComponent* component)
{
    const bool task = IsTask(component->m_Component);
    return std::none_of(component->m_Calendars.begin(), component->m_Calendars.end(),
                        [task](const CCalendarHandler* calendar) { return Refuses(calendar, task); });
}

CCalendarHandler* CCalendarManager::RefusingCalendar(const CalendarComponent* incoming,
                                                    const CalendarComponent* existing)
{
    const int flags = incoming->m_AddFlags;
    const bool task = IsTask((existing ? existing : incoming)->m_Component);
    if (flags & ADD_DELETE)
    {
        // Without a calendar named, the item goes from all of its own.
        if ((flags & ADD_DELETE_WITHOUT_REMOVE) || !existing)
            return nullptr;
        const CHandlerList& named = incoming->m_Calendars.empty() ? existing->m_Calendars : incoming->m_Calendars;
        for (CCalendarHandler* calendar : named)
            if (Contains(existing->m_Calendars, calendar) && Refuses(calendar, task))
                return calendar;
        return nullptr;
    }
    if (flags & (ADD_WRITE | ADD_MOVE))
        for (CCalendarHandler* calendar : incoming->m_Calendars)
            if (Refuses(calendar, task))
                return calendar;
    // The calendars the item leaves.
    const bool replacesCalendars =
        (flags & ADD_MOVE) || ((flags & ADD_OVERWRITE) && !(flags & ADD_KEEP_CALENDARS));
    if (existing && replacesCalendars)
        for (CCalendarHandler* calendar : existing->m_Calendars)
            if (!Contains(incoming->m_Calendars, calendar) && Refuses(calendar, task))
                return calendar;
    return nullptr;
}

wxString CCalendarManager::MasterUidOf(icalcomponent* comp)
{
    icalproperty* uid = comp ? icalcomponent_get_first_property(comp, ICAL_UID_PROPERTY) : nullptr;
    icalparameter* original = CCalendarManager::FindXParameter(uid, CCalendarManager::c_OriginalUid);
    return original ? CUtil::ConvertString(icalparameter_get_xvalue(original)) : wxString();
}

// The control window's tick merges the items once a later second has
// begun, counted on the same monotonic clock: wall-clock seconds would hold
// the merge back for as long as the system clock was set back.
void CCalendarManager::NoteAddTime()
{
    m_LastAddTime = CClock::Millis() / 1000;
}

bool CCalendarManager::AddComponent(icalcomponent* component, const CHandlerArray& calendars, int flags)
{
    NoteAddTime();
    if (!component)
        return false;
    wxString uid;
    CalendarComponent* record = MakeRecord(component, calendars, flags, uid);
    if (!record)
        return false;
    wxMutexLocker lock(m_Mutex);
    QueueRecord(record, uid);
    return true;
}

bool CCalendarManager::AddComponents(const std::vector<icalcomponent*>& components, const CHandlerArray& calendars,
                                     int flags, unsigned threads)
{
    // The batch counts as arriving until all of it is queued: a tick
    // meanwhile would merge part of it, and the rest into a store that
    // already holds that part.
    m_LastAddTime = INT64_MAX;
    // The records are made on several threads, each item by one of them;
    // what the debug log says of each item then comes in file order only
    // when one thread makes them all. This thread queues them in their order
    // while the others go on making them. While the block it is to queue
    // next is not made yet, it makes the next block nobody took; when every
    // one is taken, it sleeps until the one it waits for is made.
    //
    // The items are taken in blocks: a thread then writes runs of the arrays
    // below that no other thread writes, and takes its next block in one
    // step, where items taken one by one had every thread write into the
    // cache lines of the others and contend for the counter of every item.
    const size_t count = components.size();
    const size_t blockSize = 16;
    const size_t blocks = (count + blockSize - 1) / blockSize;
    std::vector<CalendarComponent*> records(count, nullptr);
    // Each record's entry in the pending map and its key's hash are made
    // with the record, so that this thread, which queues every record
    // alone, only files them. An entry is the map's own block, no copy that
    // is freed later, and it is null when the item has no UID.
    std::vector<CComponentMap::value_type*> entries(count, nullptr);
    std::vector<size_t> hashes(count, 0);
    std::unique_ptr<std::atomic<bool>[]> made(new std::atomic<bool>[blocks]);
    for (size_t i = 0; i < blocks; i++)
        made[i].store(false, std::memory_order_relaxed);
    std::atomic<size_t> next{0};
    // The block the queueing thread sleeps for (none: blocks), and what it
    // sleeps on. A thread that made that block wakes it: either the maker
    // sees the number or the sleeper sees the block made.
    std::atomic<size_t> awaited{blocks};
    std::mutex sleeping;
    std::condition_variable madeOne;
    // Makes the records of the next block nobody took yet; false when none
    // is left.
    auto makeNext = [&](wxString& uid)
    {
        const size_t block = next++;
        if (block >= blocks)
            return false;
        const size_t end = std::min(count, (block + 1) * blockSize);
        for (size_t i = block * blockSize; i < end; i++)
        {
            if (components[i])
                records[i] = MakeRecord(components[i], calendars, flags, uid, false);
            if (records[i] && !uid.empty())
            {
                entries[i] = CComponentMap::MakeEntry(uid, records[i]);
                hashes[i] = CComponentMap::HashOf(entries[i]->first);
            }
        }
        made[block].store(true);
        if (awaited.load() == block)
        {
            std::lock_guard<std::mutex> lock(sleeping);
            madeOne.notify_one();
        }
        return true;
    };
    bool all = true;
    auto queue = [&]
    {
        wxString uid;
        bool reserved = false;
        for (size_t block = 0; block < blocks;)
        {
            if (!made[block].load(std::memory_order_acquire))
            {
                // Nobody took it yet (this thread then makes it), or another
                // thread makes it.
                if (makeNext(uid))
                    continue;
                std::unique_lock<std::mutex> lock(sleeping);
                awaited.store(block);
                madeOne.wait(lock, [&] { return made[block].load(); });
                awaited.store(blocks);
                continue;
            }
            // The lock is held for what is made, up to 1024 items at a time,
            // not while records are made: the main thread's merge may want
            // the queue meanwhile.
            wxMutexLocker lock(m_Mutex);
            if (!reserved)
            {
                // Room for the whole batch at once: a queue grown item by
                // item leaves every smaller copy it outgrew behind.
                m_PendingComponents.reserve(m_PendingComponents.size() + count);
                if (m_PendingOrder.capacity() < m_PendingOrder.size() + count)
                    m_PendingOrder.reserve(std::max(m_PendingOrder.size() + count, 2 * m_PendingOrder.capacity()));
                reserved = true;
            }
            const size_t lastBlock = std::min(blocks, block + 1024 / blockSize);
            for (; block < lastBlock && made[block].load(std::memory_order_acquire); block++)
            {
                const size_t end = std::min(count, (block + 1) * blockSize);
                for (size_t i = block * blockSize; i < end; i++)
                {
                    if (!records[i])
                    {
                        all = false;
                        continue;
                    }
                    if (!entries[i])
                    {
                        CLog::Warning("The item doesn't have any UID.");
                        FreeRecord(records[i]);
                        all = false;
                        continue;
                    }
                    QueueEntry(entries[i], hashes[i]);
                }
            }
        }
    };
    RunOnThreads((CLog::c_Mask & LOG_DEBUG) ? 1 : ThreadsForFreeCores(count, 512, threads),
                 [&](unsigned thread)
                 {
                     if (thread == 0)
                     {
                         queue();
                         return;
                     }
                     wxString uid;
                     while (makeNext(uid))
                         continue;
                 });
    NoteAddTime();
    return all;
}

CalendarComponent* CCalendarManager::MakeRecord(icalcomponent* component, const CHandlerArray& calendars, int flags,
                                                wxString& uid, bool dropWithoutUid)
{
    if (CLog::c_Mask & LOG_DEBUG)
    {
        CLog::DebugArgs(L"AddComponent: \"%s\"",
                        CUtil::GetBriefText(component, false, true).Left(10).wc_str());
        CLog::DateTime(LOG_DEBUG, "AddComponent: Start:", icalcomponent_get_dtstart(component));
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT)
            CLog::DateTime(LOG_DEBUG, "AddComponent: End:", icalcomponent_get_dtend(component));
        else
            CLog::DateTime(LOG_DEBUG, "AddComponent: Due:", icalcomponent_get_due(component));
    }

    // One pass over the properties gathers the first of each kind, for the
    // readings below, and asks for every value to be fetched: reading the
    // times then waits for memory once instead of once for each value.
    // The rule is normalised for the stepping operations in memory only
    // (GetRule): the component a worker hands in stays as written. What
    // filing the item needs is read here, while its properties are in the
    // cache; the flush would have to fetch each of them from memory again.
    PrefetchItem(component);
    CalendarComponent* record = new CalendarComponent(component, calendars, flags);
    {
        CPropertyIndex index(component, true);
        if (CPropertyIndex::First(component, ICAL_RECURRENCEID_PROPERTY))
            HandleRecurrenceId(component);
        if (!(flags & (ADD_DELETE | ADD_MOVE)))
            PrepareFiling(record, m_ExpectedDay.load(std::memory_order_relaxed));
        uid = CUtil::GetGUID(component);
    }
    if (uid.empty() && dropWithoutUid)
    {
        CLog::Warning("The item doesn't have any UID.");
        FreeRecord(record);
        return nullptr;
    }
    return record;
}

void CCalendarManager::QueueRecord(CalendarComponent* record, const wxString& uid)
{
    CComponentMap::value_type* entry = CComponentMap::MakeEntry(uid, record);
    QueueEntry(entry, CComponentMap::HashOf(entry->first));
}

void CCalendarManager::QueueEntry(CComponentMap::value_type* entry, size_t hash)
{
    CComponentMap::Insert_Result waiting = m_PendingComponents.insert(entry, hash);
    if (waiting.second)
    {
        m_PendingOrder.push_back(PendingEntry{entry, hash});
        return;
    }
    CalendarComponent* record = entry->second;
    CComponentMap::FreeEntry(entry);
    CHandlerArray left;
    MergeComponent(waiting.first->second, record, left);
}

bool CCalendarManager::HandleRecurrenceId(icalcomponent* component)
{
    icalproperty* uidProp = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
    icalproperty* recurrence = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!uidProp || !recurrence || CCalendarManager::FindXParameter(uidProp, CCalendarManager::c_OriginalUid))
        return true;
    std::string oldUid = icalproperty_get_uid(uidProp) ? icalproperty_get_uid(uidProp) : "";
    icaltimetype time = icalproperty_get_recurrenceid(recurrence);
    char* text = icaltime_as_ical_string_r(time);
    std::string timeText = text ? text : "";
    free(text);
    CLog::DebugArgs(L"Created an exception for event \"%s\" on %S",
                    wxString::FromUTF8(oldUid.c_str()).wc_str(), timeText.c_str());
    // The master is looked up and marked when the flush has stored both, on
    // the main thread: here, on a worker, it may be in use or not yet read.
    icalproperty_set_uid(uidProp, (oldUid + timeText).c_str());
    icalparameter* original = icalparameter_new_x(oldUid.c_str());
    icalparameter_set_xname(original, CCalendarManager::c_OriginalUid);
    icalproperty_add_parameter(uidProp, original);
    return true;
}

bool CCalendarManager::IncomingWins(icalcomponent* stored, icalcomponent* incoming)
{
    const int order = icaltime_compare(Stamp(stored), Stamp(incoming));
    return order < 0 || (order == 0 && CCalendarManager::PropertyText(stored, ICAL_CATEGORIES_PROPERTY) !=
                                           CCalendarManager::PropertyText(incoming, ICAL_CATEGORIES_PROPERTY));
}

bool CCalendarManager::MergeComponent(CalendarComponent* first, CalendarComponent* incoming,
                                      CHandlerArray& left, bool* timesKept)
{
    if (timesKept)
        *timesKept = false;
    // The debug lines are made only when they are logged: a bulk change
    // merges thousands of items at once.
    if (CLog::c_Mask & LOG_DEBUG)
        CLog::DebugArgs(
            L"Merging component %s \"%s\"", CUtil::GetGUID(first->m_Component).wc_str(),
            CCalendarManager::PropertyText(incoming->m_Component, ICAL_SUMMARY_PROPERTY).Left(10).wc_str());

    auto replace = [first, incoming]()
    {
        if (first->m_Component)
            icalcomponent_free(first->m_Component);
        first->m_Component = incoming->m_Component;
        incoming->m_Component = nullptr;
        first->m_AddFlags = incoming->m_AddFlags;
        first->m_Duration = incoming->m_Duration;
        for (CalendarComponentAlarm* alarm : first->m_Alarms)
            delete alarm;
        first->m_Alarms.clear();
        for (CalendarComponentAlarm* alarm : incoming->m_Alarms)
            first->m_Alarms.push_back(new CalendarComponentAlarm(*alarm));
        first->m_Times = CalendarComponentTimes();
    };

    bool changed = false;
    if (incoming->m_AddFlags & ADD_OVERWRITE)
    {
        replace();
        if (CLog::c_Mask & LOG_DEBUG)
            CLog::Debug("The existing component was overwritten with the new component.");
        if (!(incoming->m_AddFlags & ADD_KEEP_CALENDARS))
        {
            for (CCalendarHandler* calendar : first->m_Calendars)
            {
                if (!Contains(incoming->m_Calendars, calendar))
                    left.push_back(calendar);
            }
            first->m_Calendars = incoming->m_Calendars;
        }
        // The times the thread that handed the copy in read of it hold for
        // the same calendars: filing need not read them again.
        if (timesKept && first->m_Calendars == incoming->m_Calendars)
        {
            first->m_Times = std::move(incoming->m_Times);
            *timesKept = true;
        }
        delete incoming;
        return true;
    }

    if (IncomingWins(first->m_Component, incoming->m_Component))
    {
        replace();
        if (CLog::c_Mask & LOG_DEBUG)
            CLog::Debug("The existing component was replaced with the new one.");
        changed = true;
    }
    else
    {
        icalcomponent_free(incoming->m_Component);
        incoming->m_Component = nullptr;
        if (CLog::c_Mask & LOG_DEBUG)
            CLog::Debug("The new component is older -> do nothing.");
    }
    bool joined = false;
    for (CCalendarHandler* calendar : incoming->m_Calendars)
    {
        if (!Contains(first->m_Calendars, calendar))
        {
            first->m_Calendars.push_back(calendar);
            joined = true;
        }
    }
    // The times were read in the zone of the calendars the item had.
    if (joined)
        first->m_Times = CalendarComponentTimes();
    delete incoming;
    return changed || joined;
}

void CCalendarManager::File(CalendarComponent* component, bool fresh)
{
    if (!fresh)
        component->m_Times = CalendarComponentTimes();
    icalcomponent_kind kind = GetTimes(component).m_Kind;
    if (kind == ICAL_VEVENT_COMPONENT)
    {
        int first = 0, last = 0;
        GetSortedPositions(component, first, last);
        component->m_FirstBucket = first;
        component->m_LastBucket = last;
        component->m_FilingOrder = ++m_FilingCount;
        m_Filings.push_back(Filing{component, GetBucketRange(component)});
    }
    else if (kind == ICAL_VTODO_COMPONENT)
        m_Tasks.push_back(component);
}

void CCalendarManager::FileWaiting()
{
    UnlinkLeaving();
    if (m_Filings.empty())
        return;
    FilingGroups groups;
    groups.Group(m_Filings);
    for (int index = 0; index < c_DayBuckets; index++)
    {
        if (groups.m_Offsets[index + 1] == groups.m_Offsets[index])
            continue;
        if (!m_DayBuckets[index])
            m_DayBuckets[index] = new CComponentArray;
        groups.Append(m_Filings, index, *m_DayBuckets[index], m_BucketRanges[index]);
    }
    groups.AppendEveryDay(m_EveryDay, m_EveryDayRanges);
    // Its room goes too: a whole calendar's filings are not needed again.
    std::vector<Filing>().swap(m_Filings);
}

namespace
{
bool SpansAll(const CalendarComponent* item)
{
    return CCalendarManager::FiledEveryDay(item);
}

template <typename Visit>
void EachBucket(const CalendarComponent* item, Visit&& visit)
{
    for (int index = item->m_FirstBucket;; index = (index + 1) % CCalendarManager::c_DayBuckets)
    {
        visit(index);
        if (index == item->m_LastBucket)
            break;
    }
}
} // namespace

// The filings of every bucket, by their position among the waiting ones:
// those in all buckets once, the others in one array grouped by bucket.
// Counted and placed a stretch of filings at a time.
void CCalendarManager::FilingGroups::Count(const std::vector<Filing>& filings, size_t from, size_t to)
{
    if (from == 0)
    {
        m_Everywhere.clear();
        m_Offsets.assign(c_DayBuckets + 1, 0);
    }
    for (size_t i = from; i < to; i++)
    {
        const CalendarComponent* item = filings[i].m_Item;
        if (SpansAll(item))
            m_Everywhere.push_back(static_cast<uint32_t>(i));
        else
            EachBucket(item, [this](int index) { m_Offsets[index + 1]++; });
    }
}

void CCalendarManager::FilingGroups::Place(const std::vector<Filing>& filings, size_t from, size_t to)
{
    if (from == 0)
    {
        for (int index = 0; index < c_DayBuckets; index++)
            m_Offsets[index + 1] += m_Offsets[index];
        m_Some.assign(m_Offsets[c_DayBuckets], 0);
        m_Next.assign(m_Offsets.begin(), m_Offsets.end() - 1);
    }
    for (size_t i = from; i < to; i++)
    {
        const CalendarComponent* item = filings[i].m_Item;
        if (!SpansAll(item))
            EachBucket(item, [&](int index) { m_Some[m_Next[index]++] = static_cast<uint32_t>(i); });
    }
}

void CCalendarManager::FilingGroups::Finish(const std::vector<Filing>& filings)
{
    // The filings in all buckets go to the list of every day.
    m_Next.clear();
    m_AllItems.clear();
    m_AllRanges.clear();
    m_AllItems.reserve(m_Everywhere.size());
    m_AllRanges.reserve(m_Everywhere.size());
    for (uint32_t i : m_Everywhere)
    {
        m_AllItems.push_back(filings[i].m_Item);
        m_AllRanges.push_back(filings[i].m_Range);
    }
}

void CCalendarManager::FilingGroups::Group(const std::vector<Filing>& filings)
{
    Count(filings, 0, filings.size());
    Place(filings, 0, filings.size());
    Finish(filings);
}

void CCalendarManager::FilingGroups::Append(const std::vector<Filing>& filings, int index,
                                            CComponentArray& bucket, std::vector<BucketRange>& ranges) const
{
    const uint32_t* own = m_Some.data() + m_Offsets[index];
    const uint32_t* ownEnd = m_Some.data() + m_Offsets[index + 1];
    const size_t adding = static_cast<size_t>(ownEnd - own);
    if (adding == 0)
        return;
    if (bucket.capacity() < bucket.size() + adding)
        bucket.reserve(std::max(bucket.size() + adding, 2 * bucket.capacity()));
    if (ranges.capacity() < ranges.size() + adding)
        ranges.reserve(std::max(ranges.size() + adding, 2 * ranges.capacity()));
    for (; own != ownEnd; ++own)
    {
        bucket.push_back(filings[*own].m_Item);
        ranges.push_back(filings[*own].m_Range);
    }
}

void CCalendarManager::FilingGroups::AppendEveryDay(CComponentArray& items, std::vector<BucketRange>& ranges) const
{
    if (m_AllItems.empty())
        return;
    if (items.capacity() < items.size() + m_AllItems.size())
        items.reserve(std::max(items.size() + m_AllItems.size(), 2 * items.capacity()));
    if (ranges.capacity() < ranges.size() + m_AllRanges.size())
        ranges.reserve(std::max(ranges.size() + m_AllRanges.size(), 2 * ranges.capacity()));
    items.insert(items.end(), m_AllItems.begin(), m_AllItems.end());
    ranges.insert(ranges.end(), m_AllRanges.begin(), m_AllRanges.end());
}

bool CCalendarManager::FlushComponents(bool& written)
{
    written = true;
    FinishWork();
    wxMutexLocker lock(m_Mutex);
    if (m_Flushing)
        return false;
    m_Flushing = true;
    if (m_PendingComponents.empty())
    {
        m_Flushing = false;
        return false;
    }

    // Taken out of the map first: a calendar's Write may hand items in again,
    // and those wait for the next flush.
    CComponentMap pending;
    pending.swap(m_PendingComponents);
    std::vector<PendingEntry> order;
    order.swap(m_PendingOrder);
    const bool changed = MergePending(pending, order, written);
    m_Flushing = false;
    IStoreServices* services = GetStoreServices();
    if (services)
    {
        services->ExtractAlarmsFromComponents();
        services->NotifyManager();
    }
    return changed;
}

bool CCalendarManager::MergePending(CComponentMap& pending, std::vector<PendingEntry>& order, bool& written)
{
    // Every pending item is merged, filed or dropped below; each record the
    // merge stores is named in the store's changes.
    m_Generation++;
    const AlarmMoment moment;
    CHandlerComponentMap batches;
    // Copies made for the calendars, freed after the writes; the others
    // handed to them are the stored components themselves, which the
    // calendars copy.
    std::vector<icalcomponent*> copies;
    // Shells of the components that overwrites replaced, freed later.
    std::vector<CalendarComponent*> replaced;
    // Every change of the merge is stamped with the same moment.
    bool stamped = false;
    icaltimetype stamp = icaltime_null_time();
    bool changed = false;
    // The recurrence exceptions stored now (master's UID, exception's UID),
    // and the pairs of master and exception to link once all are stored.
    std::vector<std::pair<wxString, wxString>> arrived;
    std::set<std::pair<wxString, wxString>> links;
    std::vector<wxString> waiting; // stored items whose alarms wait for the links

    if (order.size() != pending.size())
    {
        // Entries put in the map past AddComponent: the map's own order.
        order.clear();
        for (CComponentMap::value_type& entry : pending)
            order.push_back(PendingEntry{&entry, CComponentMap::HashOf(entry.first)});
    }
    // Into an empty store, items that are only added all go in as new ones:
    // the store takes the pending map over whole, entries, slots and all,
    // instead of making a map of the same size and moving each entry.
    const bool takeOver =
        m_Components.empty() &&
        std::none_of(order.begin(), order.end(), [](const PendingEntry& next)
                     { return (next.m_Entry->second->m_AddFlags & (ADD_DELETE | ADD_MOVE | ADD_WRITE)) != 0; });
    // The calendars copy what they are handed: a merge that drops no record
    // may hand them the stored components themselves.
    const bool handStored = std::none_of(order.begin(), order.end(), [](const PendingEntry& next)
                                         { return (next.m_Entry->second->m_AddFlags & (ADD_DELETE | ADD_MOVE)) != 0; });
    if (takeOver)
    {
        m_Components.swap(pending);
        Changed();
    }
    else
        m_Components.reserve(m_Components.size() + order.size());
    // Each item is waited for once: its entry, its record and its place in
    // the store are asked for a few items ahead.
    const size_t count = order.size();
    const size_t itemAhead = 4;
    for (size_t i = 0; i < std::min(count, c_EntryAhead); i++)
        __builtin_prefetch(order[i].m_Entry);
    for (size_t i = 0; i < std::min(count, c_RecordAhead); i++)
        PrefetchRecord(order[i].m_Entry->second);
    m_Filings.reserve(m_Filings.size() + count);
    // Many stored items filed again leave their lists together.
    const bool unlinkTogether = count >= c_UnlinkTogetherFrom;
    if (unlinkTogether)
        FileWaiting();
    for (size_t position = 0; position < count; position++)
    {
        if (takeOver)
            PrefetchPending(order, position);
        else
            PrefetchPending(order, position, &m_Components, &pending);
        if (position + itemAhead < count)
        {
            // The few items whose properties are read below: those with
            // alarms and the recurrence exceptions. What the record says is
            // only a hint here; it is read again when it counts.
            const CalendarComponent* ahead = order[position + itemAhead].m_Entry->second;
            if (ahead->m_Times.m_HasAlarm || ahead->m_Times.m_HasRecurrenceId)
                PrefetchItem(ahead->m_Component);
        }
        const PendingEntry& next = order[position];
        CComponentMap::value_type* entry = next.m_Entry;
        const size_t hash = next.m_Hash;
        // Most items are found by the key's bytes alone.
        CUidKeyText uid(entry->first);
        CalendarComponent* incoming = entry->second;
        int flags = incoming->m_AddFlags;
        CalendarComponent* result = nullptr;
        // The calendars a copied item was in before (see ADD_COPY).
        CHandlerList copiedFrom;

        CalendarComponent* existing = nullptr;
        if (!takeOver)
        {
            CComponentMap::iterator found = m_Components.find(entry->first, hash);
            existing = found != m_Components.end() ? found->second : nullptr;
        }
        // A change that a calendar may not take (an item written into it,
        // taken out of it or deleted from it) is refused whole: neither the
        // store nor any calendar takes it, and the caller hears of it as of a
        // refused write, so that what it shows goes back.
        if (CCalendarHandler* refusing = RefusingCalendar(incoming, existing))
        {
            CLog::WarningArgs(L"The calendar \"%s\" is read only: the item %s was not changed.",
                              refusing->m_Name.wc_str(), uid().wc_str());
            FreeRecord(incoming);
            written = false;
            continue;
        }

        if (flags & ADD_DELETE)
        {
            if (!incoming->m_Calendars.empty())
            {
                CHandlerArray calendars = incoming->m_Calendars;
                for (CCalendarHandler* calendar : calendars)
                    DeleteComponent(uid(), calendar, true, (flags & ADD_DELETE_WITHOUT_REMOVE) != 0);
            }
            else
                DeleteComponent(uid(), nullptr, true, false);
            FreeRecord(incoming);
            changed = true;
            continue;
        }

        const bool fresh = !existing;
        if (flags & ADD_MOVE)
        {
            if (!existing)
            {
                CLog::WarningArgs(L"Unable to move the component %s since it's cannot be found",
                                  uid().wc_str());
                FreeRecord(incoming);
                continue;
            }
            CHandlerArray leaving;
            for (CCalendarHandler* calendar : existing->m_Calendars)
            {
                if (!Contains(incoming->m_Calendars, calendar))
                    leaving.push_back(calendar);
            }
            for (CCalendarHandler* calendar : leaving)
                DeleteComponent(uid(), calendar, false, false);
            existing->m_Calendars = incoming->m_Calendars;
            FreeRecord(incoming);
            existing->m_AddFlags = ADD_WRITE;
            changed = true;
            result = existing;
        }
        else
        {
            bool timesKept = false;
            if (existing && (flags & ADD_COPY))
                copiedFrom = existing->m_Calendars;
            if (existing)
            {
                if (unlinkTogether)
                {
                    UnlinkLater(existing);
                    // The copy an overwrite replaces is freed on a thread of
                    // its own, with the others of the merge.
                    if ((flags & ADD_OVERWRITE) && existing->m_Component)
                    {
                        replaced.push_back(new CalendarComponent(existing->m_Component, CHandlerArray(), 0));
                        existing->m_Component = nullptr;
                    }
                }
                else
                {
                    if (IsTask(existing->m_Component) &&
                        std::find(m_Tasks.begin(), m_Tasks.end(), existing) == m_Tasks.end())
                        CLog::WarningArgs(L"Todo item %s was not found from the sorted array!", uid().wc_str());
                    RemoveComponentFromManager(existing);
                }
                CHandlerArray left;
                if (MergeComponent(existing, incoming, left, &timesKept))
                    changed = true;
                bool task = IsTask(existing->m_Component);
                for (CCalendarHandler* calendar : left)
                {
                    if (CUtil::GetHandlerFlags(calendar, task) & CAPABILITY_WRITE)
                        CallRemove(calendar, existing->m_Component);
                }
            }
            else
            {
                // The pending entry itself moves over, UID text and all.
                if (!takeOver)
                    pending.MoveEntry(entry, hash, m_Components);
                existing = incoming;
                changed = true;
                if (CLog::c_Mask & LOG_DEBUG)
                    CLog::DebugArgs(IsTask(incoming->m_Component) ? L"New task \"%s\": %s"
                                                                  : L"New event \"%s\": %s",
                                    CUtil::GetBriefText(incoming->m_Component, false, true).Left(10).wc_str(),
                                    uid().wc_str());
            }
            result = existing;
            result->m_AddFlags = flags;
            File(result, fresh || timesKept);
        }

        // Everything that reads the item's properties is done here, while
        // they are still in the cache: a flush of a whole calendar would
        // otherwise fetch every item from memory once for each step.
        // The alarms of exceptions and of masters with exceptions wait until
        // they are linked.
        icalcomponent* comp = result->m_Component;
        bool linked = false;
        if (comp && GetTimes(result).m_HasRecurrenceId)
        {
            wxString master = CCalendarManager::MasterUidOf(comp);
            if (!master.empty())
            {
                arrived.push_back(std::make_pair(master, uid()));
                linked = true;
            }
        }
        if (MayBeMaster(hash))
        {
            CExceptionMap::iterator exceptions = m_Exceptions.find(uid());
            if (exceptions != m_Exceptions.end())
            {
                for (const wxString& exception : exceptions->second)
                    links.insert(std::make_pair(uid(), exception));
                linked = true;
            }
        }
        if (linked)
            waiting.push_back(uid());
        else
            UpdateAlarm(result);
        if (result->m_AddFlags & ADD_WRITE)
        {
            const bool copying = (result->m_AddFlags & ADD_COPY) != 0;
            if (!copying)
            {
                if (!stamped)
                {
                    stamp = ChangeMoment();
                    stamped = true;
                }
                StampChange(result->m_Component, stamp);
            }
            bool task = IsTask(result->m_Component);
            // A copy for the calendars is made only of what they must see
            // otherwise than it is stored.
            const bool copy = !handStored || HasStoreAdditions(result->m_Component);
            for (CCalendarHandler* calendar : result->m_Calendars)
            {
                if (!(CUtil::GetHandlerFlags(calendar, task) & CAPABILITY_WRITE))
                    continue;
                if (copying && Contains(copiedFrom, calendar))
                    continue;
                icalcomponent* handed = result->m_Component;
                if (copy || calendar->m_TimeOffset != 0)
                {
                    handed = CloneForCalendar(result->m_Component);
                    if (calendar->m_TimeOffset != 0)
                        CUtil::AddTimeOffset(handed, -calendar->m_TimeOffset);
                    copies.push_back(handed);
                }
                CIcalComponentArray*& batch = batches[calendar];
                if (!batch)
                    batch = new CIcalComponentArray;
                batch->push_back(handed);
            }
        }
        result->m_AddFlags = 0;
        ChangedRecord(result, true);
    }

    // The calendars get the changes before the exceptions are linked below:
    // linking marks stored components, and those handed as they are stored
    // must reach the calendars as the merge left them.
    for (CHandlerComponentMap::iterator it = batches.begin(); it != batches.end(); ++it)
    {
        CCalendarHandler* calendar = it->first;
        if (!calendar->RefusesWrites())
            written = calendar->Write(*it->second) && written;
        delete it->second;
    }
    for (icalcomponent* copy : copies)
        icalcomponent_free(copy);

    FileWaiting();

    // Exceptions and their masters, now that both may be stored; the alarms
    // of both are worked out again, as an exception takes an occurrence away.
    LinkExceptions(arrived, links, waiting);
    FreeLater(std::move(replaced), nullptr, nullptr);
    return changed;
}

void CCalendarManager::LinkExceptions(const std::vector<std::pair<wxString, wxString>>& arrived,
                                      std::set<std::pair<wxString, wxString>>& links,
                                      const std::vector<wxString>& waiting)
{
    for (const std::pair<wxString, wxString>& exception : arrived)
    {
        const wxString& master = exception.first;
        m_Exceptions[master].insert(exception.second);
        MarkMaster(master);
        if (m_Components.find(master) == m_Components.end())
            CLog::WarningArgs(L"Unable to find the original component \"%s\"", master.wc_str());
        else
            links.insert(exception);
    }
    std::set<CalendarComponent*> changed;
    for (const std::pair<wxString, wxString>& link : links)
    {
        CComponentMap::iterator master = m_Components.find(link.first);
        CComponentMap::iterator exception = m_Components.find(link.second);
        if (master != m_Components.end() && exception != m_Components.end())
        {
            ApplyException(master->second, exception->second);
            changed.insert(master->second);
            changed.insert(exception->second);
        }
    }
    for (const wxString& uid : waiting)
    {
        CComponentMap::iterator found = m_Components.find(uid);
        if (found != m_Components.end())
            changed.insert(found->second);
    }
    for (CalendarComponent* component : changed)
    {
        UpdateAlarm(component);
        ChangedRecord(component, true);
    }
}

void CCalendarManager::ApplyException(CalendarComponent* master, CalendarComponent* exception)
{
    icalcomponent* exceptionComp = exception->m_Component;
    icalcomponent* masterComp = master->m_Component;
    PrefetchItem(masterComp);
    PrefetchItem(exceptionComp);
    icalproperty* recurrence = icalcomponent_get_first_property(exceptionComp, ICAL_RECURRENCEID_PROPERTY);
    if (!recurrence || master == exception)
        return;

    for (icalcomponent* comp : {masterComp, exceptionComp})
    {
        if (!CUtil::IsReadOnly(comp, nullptr, true))
        {
            CUtil::SetXProperty(comp, "X-VANTORELLE-READONLY", "1");
            CCalendarManager::MarkAsStoreOwn(CUtil::GetFirstXProperty(comp, "X-VANTORELLE-READONLY"));
        }
    }
    while (icalproperty* rule = icalcomponent_get_first_property(exceptionComp, ICAL_RRULE_PROPERTY))
    {
        icalcomponent_remove_property(exceptionComp, rule);
        icalproperty_free(rule);
        exception->m_Times = CalendarComponentTimes();
    }

    // The exclusion compares as the instant it names, its TZID resolved.
    icaltimezone* zone = CTimeConverter::FindTimeZone(master);
    wxDateTime when = CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(recurrence), zone);
    for (icalproperty* exdate = icalcomponent_get_first_property(masterComp, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(masterComp, ICAL_EXDATE_PROPERTY))
    {
        if (CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(exdate), zone) == when)
            return;
    }
    icalproperty* exdate = icalproperty_new_exdate(icalproperty_get_recurrenceid(recurrence));
    icalparameter* tzid = icalproperty_get_first_parameter(recurrence, ICAL_TZID_PARAMETER);
    if (tzid)
        icalproperty_add_parameter(exdate, icalparameter_new_clone(tzid));
    icalparameter* valueType = icalproperty_get_first_parameter(recurrence, ICAL_VALUE_PARAMETER);
    if (valueType)
        icalproperty_add_parameter(exdate, icalparameter_new_clone(valueType));
    CCalendarManager::MarkAsStoreOwn(exdate);
    icalcomponent_add_property(masterComp, exdate);
    // The exclusion takes one occurrence away and may end the series
    // earlier; its times, filing and sort keys stay.
    KeepExclusion(master, exdate);
    master->m_Times.m_Occurrences.clear();
    master->m_Times.m_HasRange = false;
    master->m_Times.m_FinalEndKnown = false;
    // Expanded again here, with the merge, for the days a window expects
    // to ask for, as the series that arrive are.
    const int64_t expected = m_ExpectedDay.load(std::memory_order_relaxed);
    if (expected != INT64_MIN && master->m_Times.m_Kind == ICAL_VEVENT_COMPONENT)
        ExpandForDays(master, expected);
}

bool CCalendarManager::DeleteComponent(const wxString& uid, CCalendarHandler* calendar, bool freeIfNoCalendar,
                                       bool withoutRemove)
{
    FinishWork();
    CComponentMap::iterator found = m_Components.find(uid);
    if (found == m_Components.end())
        return false;
    CalendarComponent* component = found->second;
    // An item is not taken from a calendar that may not be written: it would
    // only be hidden until the calendar is read again.
    if (!withoutRemove)
    {
        const bool task = IsTask(component->m_Component);
        for (CCalendarHandler* handler : component->m_Calendars)
        {
            if ((!calendar || handler == calendar) && Refuses(handler, task))
            {
                CLog::WarningArgs(L"The calendar \"%s\" is read only: the item %s was not deleted.",
                                  handler->m_Name.wc_str(), uid.wc_str());
                return false;
            }
        }
    }
    // A calendar removes a series whole, its exceptions with it: the store
    // lets them go together.
    CExceptionMap::iterator series = m_Exceptions.find(uid);
    if (series != m_Exceptions.end())
    {
        const std::set<wxString> exceptions = series->second;
        for (const wxString& exception : exceptions)
            if (exception != uid)
                DeleteComponent(exception, calendar, freeIfNoCalendar, true);
    }
    ChangedRecord(component, true);
    bool task = IsTask(component->m_Component);
    CHandlerArray calendars = component->m_Calendars;
    for (CCalendarHandler* handler : calendars)
    {
        if (calendar && handler != calendar)
            continue;
        if (!withoutRemove && handler && !handler->RefusesWrites() &&
            (CUtil::GetHandlerFlags(handler, task) & CAPABILITY_WRITE))
        {
            CLog::Debug("Deleting component: " + uid);
            RemoveFromCalendar(handler, component->m_Component);
        }
        if (calendar)
        {
            CHandlerList::iterator own =
                std::find(component->m_Calendars.begin(), component->m_Calendars.end(), calendar);
            if (own != component->m_Calendars.end())
                component->m_Calendars.erase(own);
            if (freeIfNoCalendar && component->m_Calendars.empty())
                DropDeleted(uid, component);
            return true;
        }
    }
    if (freeIfNoCalendar && (!calendar || component->m_Calendars.empty()))
        DropDeleted(uid, component);
    return true;
}

void CCalendarManager::RemoveFromCalendar(CCalendarHandler* calendar, icalcomponent* component)
{
    if (!m_Removals)
    {
        CallRemove(calendar, component);
        return;
    }
    CIcalComponentArray*& batch = (*m_Removals)[calendar];
    if (!batch)
        batch = new CIcalComponentArray;
    batch->push_back(CloneForCalendar(component));
}

void CCalendarManager::DeleteFromCalendars(const std::vector<std::pair<wxString, CCalendarHandler*>>& items)
{
    CHandlerComponentMap removals;
    CHandlerComponentMap* outer = m_Removals;
    m_Removals = &removals;
    for (const std::pair<wxString, CCalendarHandler*>& item : items)
        DeleteComponent(item.first, item.second, true, false);
    m_Removals = outer;
    for (CHandlerComponentMap::iterator it = removals.begin(); it != removals.end(); ++it)
    {
        it->first->Remove(*it->second);
        for (icalcomponent* clone : *it->second)
            icalcomponent_free(clone);
        delete it->second;
    }
}

void CCalendarManager::DropDeleted(const wxString& uid, CalendarComponent* component)
{
    DropStored(uid, component);
    IStoreServices* services = GetStoreServices();
    if (services)
    {
        services->SetAlarmSnoozeTime(wxInvalidDateTime, uid);
        services->RemoveAlarm(uid);
    }
}

bool CCalendarManager::DeleteComponent(icalcomponent* component, CCalendarHandler* calendar)
{
    return DeleteComponent(CUtil::GetGUID(component), calendar, true, false);
}

bool CCalendarManager::DeleteComponents(wxArrayString& uids)
{
    FinishWork();
    CHandlerComponentMap batches;
    for (const wxString& uid : uids)
    {
        CComponentMap::iterator found = m_Components.find(uid);
        if (found == m_Components.end() || CUtil::IsReadOnly(found->second->m_Component, nullptr, true))
            continue;
        for (CCalendarHandler* calendar : found->second->m_Calendars)
        {
            CIcalComponentArray*& batch = batches[calendar];
            if (!batch)
                batch = new CIcalComponentArray;
            batch->push_back(found->second->m_Component);
        }
    }

    wxArrayString kept;
    for (CHandlerComponentMap::iterator it = batches.begin(); it != batches.end(); ++it)
    {
        CCalendarHandler* calendar = it->first;
        if ((CUtil::GetHandlerFlags(calendar, false) | CUtil::GetHandlerFlags(calendar, true)) &
            CAPABILITY_WRITE)
        {
            CLog::DebugArgs(L"Deleting %i components", static_cast<int>(it->second->size()));
            CIcalComponentArray clones;
            for (icalcomponent* comp : *it->second)
                clones.push_back(CloneForCalendar(comp));
            calendar->Remove(clones);
            for (icalcomponent* clone : clones)
                icalcomponent_free(clone);
        }
        else
        {
            for (icalcomponent* comp : *it->second)
                kept.Add(CUtil::GetGUID(comp));
        }
        delete it->second;
    }

    bool result = false;
    IStoreServices* services = GetStoreServices();
    for (const wxString& uid : uids)
    {
        if (kept.Index(uid, true) != wxNOT_FOUND)
            continue;
        CComponentMap::iterator found = m_Components.find(uid);
        if (found != m_Components.end() && CUtil::IsReadOnly(found->second->m_Component, nullptr, true))
            kept.Add(uid);
        else if (found != m_Components.end())
        {
            DropStored(uid, found->second);
            if (services)
                services->SetAlarmSnoozeTime(wxInvalidDateTime, uid);
            result = true;
        }
        else if (services)
            services->SetAlarmSnoozeTime(wxInvalidDateTime, uid);
        if (services)
            services->RemoveAlarm(uid);
    }
    uids = kept;
    return result;
}

CComponentArray CCalendarManager::GetExceptions(const wxString& seriesUid) const
{
    CComponentArray exceptions;
    CExceptionMap::const_iterator series = m_Exceptions.find(seriesUid);
    if (series == m_Exceptions.end())
        return exceptions;
    for (const wxString& uid : series->second)
    {
        CComponentMap::const_iterator found = m_Components.find(uid);
        if (uid != seriesUid && found != m_Components.end() && found->second && found->second->m_Component)
            exceptions.push_back(found->second);
    }
    return exceptions;
}

bool CCalendarManager::IsMovable(icalcomponent* component)
{
    if (!component || HasRecurrence(component))
        return false;
    if (IsTask(component))
        return !icaltime_is_null_time(icalcomponent_get_due(component));
    return true;
}

void CCalendarManager::MoveToNextDay(const wxString& uid)
{
    CalendarComponent* component = GetComponent(uid);
    if (!component)
    {
        CLog::WarningArgs(L"Unable to find the original component \"%s\"", uid.wc_str());
        return;
    }
    icalcomponent* clone = CUtil::CloneComponent(component->m_Component);
    // One calendar day, so that a date stays a date and a zoned time keeps
    // its clock time across a daylight-saving change.
    icaldurationtype day = icaldurationtype_null_duration();
    day.days = 1;
    auto move = [clone, &day](icalproperty_kind kind)
    {
        icalproperty* prop = icalcomponent_get_first_property(clone, kind);
        if (!prop)
            return;
        icaltimetype time = icalproperty_get_datetime_with_component(prop, clone);
        if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
            return;
        icaltimetype moved = icaltime_add(time, day);
        if (kind == ICAL_DUE_PROPERTY)
            icalproperty_set_due(prop, moved);
        else if (kind == ICAL_DTSTART_PROPERTY)
            icalproperty_set_dtstart(prop, moved);
        else
            icalproperty_set_dtend(prop, moved);
    };
    if (IsTask(clone))
        move(ICAL_DUE_PROPERTY);
    else
    {
        move(ICAL_DTSTART_PROPERTY);
        move(ICAL_DTEND_PROPERTY);
    }
    AddComponent(clone, component->m_Calendars, ADD_WRITE | ADD_OVERWRITE);
}
