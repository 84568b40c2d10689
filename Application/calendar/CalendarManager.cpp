#include "CalendarManager.h"
#include "FiledPlaces.h"

#include "Log.h"
#include "PluginManager.h"
#include "PropertyIndex.h"
#include "iCalendarHandler.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "Util.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <cstring>

namespace
{
int DayOfYear(int year, int month, int day)
{
    return static_cast<int>(CUtil::DaysFromCivil(year, month, day) - CUtil::DaysFromCivil(year, 1, 1)) + 1;
}

void RemoveFirst(CComponentArray& array, CalendarComponent* component)
{
    CComponentArray::iterator found = std::find(array.begin(), array.end(), component);
    if (found != array.end())
        array.erase(found);
}

// Takes the entries of the records in `gone` out of a day bucket (or the
// list of every day) and its ranges, in one pass.
void KeepOthers(CComponentArray& items, std::vector<CCalendarManager::BucketRange>& ranges,
                const std::unordered_set<const CalendarComponent*>& gone)
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); i++)
    {
        if (gone.count(items[i]))
            continue;
        items[kept] = items[i];
        ranges[kept] = ranges[i];
        kept++;
    }
    items.resize(kept);
    ranges.resize(kept);
}
} // namespace

CalendarComponent::CalendarComponent(icalcomponent* component, const CHandlerArray& calendars,
                                     int32_t addFlags)
    : m_Component(component), m_Calendars(calendars), m_AddFlags(addFlags)
{
}

CalendarComponent::~CalendarComponent()
{
    for (CalendarComponentAlarm* alarm : m_Alarms)
        delete alarm;
    m_Alarms.clear();
    m_Calendars.clear();
}

CCalendarManager::CCalendarManager()
{
    for (CComponentArray*& bucket : m_DayBuckets)
        bucket = nullptr;
}

CComponentArray CCalendarManager::BucketItems(int index) const
{
    CComponentArray items;
    if (m_DayBuckets[index])
        items = *m_DayBuckets[index];
    const size_t own = items.size();
    items.insert(items.end(), m_EveryDay.begin(), m_EveryDay.end());
    std::inplace_merge(items.begin(), items.begin() + own, items.end(), FiledBefore);
    return items;
}

CCalendarManager::~CCalendarManager()
{
    Clear(wxString(), true);
    WaitForFreeing();
}

void CCalendarManager::FreeRecord(CalendarComponent* component)
{
    if (!component)
        return;
    if (component->m_Component)
        icalcomponent_free(component->m_Component);
    delete component;
}

void CCalendarManager::Clear(const wxString& calendarName, bool deleteHandlers)
{
    FinishWork();
    Changed();
    FileWaiting();
    IStoreServices* services = GetStoreServices();
    if (services)
        services->NotifyLists(calendarName);

    if (!calendarName.empty())
    {
        bool written = true;
        FlushComponents(written);
        CHandlerMap::iterator found = m_Handlers.find(calendarName);
        CCalendarHandler* handler = found != m_Handlers.end() ? found->second : nullptr;
        if (!handler)
            CLog::WarningArgs(L"The handler for calendar \"%s\" was not found", calendarName.wc_str());
        else
        {
            std::vector<wxString> gone;
            for (CComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
            {
                CalendarComponent* component = it->second;
                CHandlerList& calendars = component->m_Calendars;
                CHandlerList::iterator own = std::find(calendars.begin(), calendars.end(), handler);
                if (own == calendars.end())
                    continue;
                if (calendars.size() == 1)
                    gone.push_back(it->first);
                else
                    calendars.erase(own);
            }
            DropStoredMany(gone);
        }
    }
    else
    {
        // The records and the map's entries are freed on a thread of their
        // own: for a large calendar that takes longer than the main loop
        // may be kept waiting.
        std::vector<CalendarComponent*> records;
        records.reserve(m_Components.size());
        for (CComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
            records.push_back(it->second);
        std::unique_ptr<CComponentMap> entries(new CComponentMap);
        entries->swap(m_Components);
        FreeLater(std::move(records), std::move(entries), nullptr);
        for (CComponentArray*& bucket : m_DayBuckets)
        {
            delete bucket;
            bucket = nullptr;
        }
        for (std::vector<BucketRange>& ranges : m_BucketRanges)
            ranges.clear();
        CComponentArray().swap(m_EveryDay);
        std::vector<BucketRange>().swap(m_EveryDayRanges);
        m_Tasks.clear();
        m_Exceptions.clear();
        std::fill(std::begin(m_MasterFilter), std::end(m_MasterFilter), 0);
        // A handler's workers stop when it is deleted, and one may hand in
        // what it has just read as it stops: the pending items are dropped
        // after the handlers are gone, so none of them names a deleted one.
        if (deleteHandlers)
        {
            for (CHandlerMap::iterator it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
                delete it->second;
            m_Handlers.clear();
        }
        {
            wxMutexLocker lock(m_Mutex);
            for (CComponentMap::iterator it = m_PendingComponents.begin(); it != m_PendingComponents.end();
                 ++it)
                FreeRecord(it->second);
            m_PendingComponents.clear();
            m_PendingOrder.clear();
        }
    }

    if (services)
    {
        services->ExtractAlarmsFromComponents();
        services->NotifyManager();
    }
}

CCalendarHandler* CCalendarManager::CreateHandler(const wxString& calendarName, const wxString& pluginName)
{
    IStoreServices* services = GetStoreServices();
    CPluginManager* plugins = services ? services->GetPluginManager() : nullptr;
    CCalendarHandler* handler = plugins ? plugins->CreateCalendarHandler(pluginName, calendarName) : nullptr;
    if (!handler)
        return nullptr;
    CHandlerMap::iterator previous = m_Handlers.find(calendarName);
    if (previous != m_Handlers.end() && previous->second != handler)
    {
        FinishWork();
        // Items may still point at the old handler: the new one takes its
        // place in their lists, once the old one's workers have stopped.
        Changed();
        CCalendarHandler* old = previous->second;
        delete old;
        ReplaceHandlerInItems(old, handler);
    }
    m_Handlers[calendarName] = handler;
    return handler;
}

CCalendarHandler* CCalendarManager::FindHandler(const wxString& calendarName)
{
    CHandlerMap::iterator found = m_Handlers.find(calendarName);
    return found != m_Handlers.end() ? found->second : nullptr;
}

void CCalendarManager::DeleteHandler(const wxString& calendarName)
{
    CHandlerMap::iterator found = m_Handlers.find(calendarName);
    if (found == m_Handlers.end())
        return;
    FinishWork();
    CCalendarHandler* handler = found->second;
    m_Handlers.erase(found);
    Changed();
    // No item, stored or still pending, may keep pointing at a deleted
    // handler; it is taken out of their lists once its workers have stopped,
    // so what they hand in as they stop is covered too.
    delete handler;
    ReplaceHandlerInItems(handler, nullptr);
}

void CCalendarManager::ReplaceHandlerInItems(const CCalendarHandler* old, CCalendarHandler* replacement)
{
    auto replace = [old, replacement](CalendarComponent* record)
    {
        CHandlerList& calendars = record->m_Calendars;
        if (replacement)
            std::replace(calendars.begin(), calendars.end(), const_cast<CCalendarHandler*>(old), replacement);
        else
            calendars.erase(std::remove(calendars.begin(), calendars.end(), old), calendars.end());
    };
    for (CComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
        replace(it->second);
    wxMutexLocker lock(m_Mutex);
    for (CComponentMap::iterator it = m_PendingComponents.begin(); it != m_PendingComponents.end(); ++it)
        replace(it->second);
}

CalendarComponent* CCalendarManager::GetComponent(const wxString& uid)
{
    {
        wxMutexLocker lock(m_Mutex);
        CComponentMap::iterator pending = m_PendingComponents.find(uid);
        if (pending != m_PendingComponents.end())
            return pending->second;
    }
    if (CalendarComponent* merging = FindMerging(uid))
        return merging;
    CComponentMap::iterator stored = m_Components.find(uid);
    return stored != m_Components.end() ? stored->second : nullptr;
}

void CCalendarManager::RemoveComponentFromManager(CalendarComponent* component)
{
    FinishWork();
    FileWaiting();
    if (!component || !component->m_Component)
        return;
    icalcomponent_kind kind = icalcomponent_isa(component->m_Component);
    if (kind == ICAL_VEVENT_COMPONENT)
    {
        auto unlinkFrom = [component](CComponentArray& items, std::vector<BucketRange>& ranges)
        {
            CComponentArray::iterator found = std::find(items.begin(), items.end(), component);
            if (found == items.end())
                return;
            ranges.erase(ranges.begin() + (found - items.begin()));
            items.erase(found);
        };
        auto unlink = [this, &unlinkFrom](int index)
        {
            if (m_DayBuckets[index])
                unlinkFrom(*m_DayBuckets[index], m_BucketRanges[index]);
        };
        EachPlaceFiled(component, unlink, [&]() { unlinkFrom(m_EveryDay, m_EveryDayRanges); });
        component->m_FirstBucket = component->m_LastBucket = -1;
    }
    else if (kind == ICAL_VTODO_COMPONENT)
        RemoveFirst(m_Tasks, component);
}

void CCalendarManager::ForgetException(const wxString& uid, icalcomponent* component)
{
    // An exception is listed under its master only; a master's own entry goes
    // when it has no exception left and is not stored.
    auto forget = [this](const wxString& master, const wxString& exception)
    {
        CExceptionMap::iterator it = m_Exceptions.find(master);
        if (it == m_Exceptions.end())
            return;
        if (!exception.empty())
            it->second.erase(exception);
        if (it->second.empty() && m_Components.find(master) == m_Components.end())
            m_Exceptions.erase(it);
    };
    wxString master = MasterUidOf(component);
    if (!master.empty())
        forget(master, uid);
    forget(uid, wxString());
}

bool CCalendarManager::MayOccurBetween(CalendarComponent* component, const wxDateTime& from, const wxDateTime& to)
{
    if (!component || !component->m_Component || !from.IsValid() || !to.IsValid())
        return true;
    // A day either way for what the zones and all-day items may shift.
    const wxLongLong day = 24LL * 60 * 60 * 1000;
    const CalendarComponentTimes& times = GetTimes(component);
    if (!times.m_HasStart && !times.m_HasEnd)
        return false;
    const wxLongLong first = times.m_HasStart ? times.m_Start : times.m_End;
    if (first >= to.GetValue() + day)
        return false;
    const wxDateTime& last = FinalEnd(component);
    return !last.IsValid() || last.GetValue() + day >= from.GetValue();
}

StoreChanges CCalendarManager::TakeChanges()
{
    StoreChanges taken;
    std::swap(taken, m_Changes);
    return taken;
}

void CCalendarManager::DropStored(const wxString& uid, CalendarComponent* component)
{
    FinishWork();
    ChangedRecord(component, false);
    RemoveComponentFromManager(component);
    m_Components.erase(uid);
    ForgetException(uid, component ? component->m_Component : nullptr);
    FreeRecord(component);
}

void CCalendarManager::DropStoredMany(const std::vector<wxString>& uids)
{
    FinishWork();
    FileWaiting();
    std::unordered_set<const CalendarComponent*> dropped;
    for (const wxString& uid : uids)
    {
        CComponentMap::iterator found = m_Components.find(uid);
        if (found != m_Components.end() && found->second)
            dropped.insert(found->second);
    }
    if (dropped.empty())
        return;
    for (const CalendarComponent* record : dropped)
        ChangedRecord(record, false);
    // One pass over every bucket: unlinking the items one by one would
    // search each bucket once per item.
    for (int index = 0; index < c_DayBuckets; index++)
    {
        if (m_DayBuckets[index])
            KeepOthers(*m_DayBuckets[index], m_BucketRanges[index], dropped);
    }
    KeepOthers(m_EveryDay, m_EveryDayRanges, dropped);
    m_Tasks.erase(std::remove_if(m_Tasks.begin(), m_Tasks.end(),
                                 [&dropped](CalendarComponent* task) { return dropped.count(task) != 0; }),
                  m_Tasks.end());
    for (const wxString& uid : uids)
    {
        CComponentMap::iterator found = m_Components.find(uid);
        if (found == m_Components.end())
            continue;
        CalendarComponent* component = found->second;
        m_Components.erase(found);
        ForgetException(uid, component ? component->m_Component : nullptr);
        FreeRecord(component);
    }
}

void CCalendarManager::UnlinkLater(CalendarComponent* component)
{
    FinishWork();
    if (!component || !component->m_Component)
        return;
    const icalcomponent_kind kind = icalcomponent_isa(component->m_Component);
    if (kind == ICAL_VEVENT_COMPONENT)
    {
        m_LeavingEvents.push_back(component);
        component->m_FirstBucket = component->m_LastBucket = -1;
    }
    else if (kind == ICAL_VTODO_COMPONENT)
        m_LeavingTasks.push_back(component);
}

void CCalendarManager::UnlinkLeaving()
{
    if (!m_LeavingEvents.empty())
    {
        const std::unordered_set<const CalendarComponent*> leaving(m_LeavingEvents.begin(), m_LeavingEvents.end());
        std::vector<CalendarComponent*>().swap(m_LeavingEvents);
        for (int index = 0; index < c_DayBuckets; index++)
        {
            if (m_DayBuckets[index])
                KeepOthers(*m_DayBuckets[index], m_BucketRanges[index], leaving);
        }
        KeepOthers(m_EveryDay, m_EveryDayRanges, leaving);
    }
    if (!m_LeavingTasks.empty())
    {
        // The first entry of each record goes, as taking them out one by one
        // would take it: a record filed again since is listed after it.
        std::unordered_set<const CalendarComponent*> leaving(m_LeavingTasks.begin(), m_LeavingTasks.end());
        std::vector<CalendarComponent*> tasks;
        tasks.swap(m_LeavingTasks);
        size_t kept = 0;
        for (size_t i = 0; i < m_Tasks.size(); i++)
        {
            if (leaving.erase(m_Tasks[i]))
                continue;
            m_Tasks[kept++] = m_Tasks[i];
        }
        m_Tasks.resize(kept);
        for (CalendarComponent* task : tasks)
        {
            if (leaving.count(task))
                CLog::WarningArgs(L"Todo item %s was not found from the sorted array!",
                                  CUtil::GetGUID(task->m_Component).wc_str());
        }
    }
}

void CCalendarManager::GetSortedPositions(CalendarComponent* component, int& first, int& last)
{
    const CalendarComponentTimes& times = KeepFiling(component);
    first = times.m_FirstDay;
    last = times.m_LastDay;
}

CalendarComponentTimes& CCalendarManager::KeepFiling(CalendarComponent* component)
{
    CalendarComponentTimes& times = GetTimes(component);
    if (times.m_HasPositions && times.m_HasBucketRange)
        return times;
    // The rule is read once for both (a copy of libical's rule is 2.7 KB).
    icalrecurrencetype rule;
    const icalrecurrencetype* own =
        times.m_Recurring && GetOwnRule(component->m_Component, rule) ? &rule : nullptr;
    if (!times.m_HasPositions)
    {
        ReadSortedPositions(component, times, own, times.m_FirstDay, times.m_LastDay);
        times.m_HasPositions = true;
    }
    if (!times.m_HasBucketRange)
    {
        const BucketRange range = ReadBucketRange(component, times, own);
        times.m_HasBucketRange = true;
        times.m_BucketFrom = range.m_From;
        times.m_BucketTo = range.m_To;
    }
    return times;
}

void CCalendarManager::PrepareFiling(CalendarComponent* component, int64_t expectedDay)
{
    if (!component || !component->m_Component)
        return;
    const CalendarComponentTimes& times = GetTimes(component);
    // The end of a counted series takes a walk from its first occurrence:
    // it is worked out here, on the thread that hands the item in, rather
    // than by the first view or the alarms of the flush, and filing then
    // knows where the series stops. Other series find their end without
    // that walk (UNTIL, or none), when a query or an alarm first asks.
    // A one-off item's end is its own: read here too, while its properties
    // are in the cache, the first view would ask it of nearly every item it
    // shows.
    // A series is read for its expansions here too.
    icalrecurrencetype rule;
    const bool ownRule = times.m_Recurring && GetOwnRule(component->m_Component, rule);
    if (ownRule)
        KeepSeries(component, rule);
    if (!times.m_Recurring || (ownRule && rule.count > 0))
        FinalEnd(component);
    if (times.m_Kind == ICAL_VEVENT_COMPONENT)
    {
        KeepFiling(component);
        // The window's first queries would expand the series one after the
        // other on the main thread, and read the texts of the items whose
        // times tie.
        if (times.m_Recurring && expectedDay != INT64_MIN)
            ExpandForDays(component, expectedDay);
        else if (expectedDay != INT64_MIN)
            ReadSortTextForDays(component, expectedDay);
    }
}

void CCalendarManager::ReadSortedPositions(CalendarComponent* component, const CalendarComponentTimes& times,
                                           const icalrecurrencetype* rule, int& first, int& last)
{
    first = 0;
    last = 0;
    if (!times.m_HasStart && !times.m_HasEnd)
        return;
    wxDateTime start(times.m_HasStart ? times.m_Start : times.m_End);
    wxDateTime end(times.m_HasEnd ? times.m_End : times.m_Start);
    // An end is exclusive: an item that ends at midnight does not touch the
    // day that begins then.
    if (end > start)
        end -= wxTimeSpan::Milliseconds(1);
    // One reading of the local clock for each of the two.
    int startYear, startMonth, startDay, endYear, endMonth, endDay, hour, minute, second;
    CTimeConverter::GetLocalFields(start, startYear, startMonth, startDay, hour, minute, second);
    CTimeConverter::GetLocalFields(end, endYear, endMonth, endDay, hour, minute, second);
    first = DayOfYear(startYear, startMonth, startDay) - 1;
    last = DayOfYear(endYear, endMonth, endDay) - 1;
    if (endYear > startYear && (last >= first || endYear - startYear >= 2))
        last = (first + 365) % c_DayBuckets;

    if (rule)
    {
        const icalrecurrencetype& recurrence = *rule;
        // Only a plain yearly rule stays on DTSTART's day: any BY part other
        // than DTSTART's own month may move it to other days of the year.
        bool plainYearly =
            recurrence.freq == ICAL_YEARLY_RECURRENCE && recurrence.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
            recurrence.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
            recurrence.by_year_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
            recurrence.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX &&
            recurrence.by_set_pos[0] == ICAL_RECURRENCE_ARRAY_MAX &&
            (recurrence.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX ||
             (recurrence.by_month[0] == startMonth && recurrence.by_month[1] == ICAL_RECURRENCE_ARRAY_MAX));
        if (plainYearly)
        {
            if (first > 0)
                first--;
            if (last <= 364)
                last++;
        }
        else
            last = (first + 365) % c_DayBuckets;
    }
}

bool CCalendarManager::HasStoreAdditions(icalcomponent* component)
{
    for (icalproperty* prop = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); prop;
         prop = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        if (FindXParameter(prop, c_StoreMark))
            return true;
        if (icalproperty_isa(prop) == ICAL_UID_PROPERTY && FindXParameter(prop, c_OriginalUid))
            return true;
    }
    return false;
}

icalcomponent* CCalendarManager::CloneForCalendar(icalcomponent* component)
{
    if (!component)
        return nullptr;
    icalcomponent* clone = CUtil::CloneComponent(component);
    std::vector<icalproperty*> added;
    for (icalproperty* prop = icalcomponent_get_first_property(clone, ICAL_ANY_PROPERTY); prop;
         prop = icalcomponent_get_next_property(clone, ICAL_ANY_PROPERTY))
    {
        if (CCalendarManager::FindXParameter(prop, CCalendarManager::c_StoreMark))
            added.push_back(prop);
    }
    for (icalproperty* prop : added)
    {
        icalcomponent_remove_property(clone, prop);
        icalproperty_free(prop);
    }
    icalproperty* uid = icalcomponent_get_first_property(clone, ICAL_UID_PROPERTY);
    icalparameter* original =
        uid ? CCalendarManager::FindXParameter(uid, CCalendarManager::c_OriginalUid) : nullptr;
    if (original)
    {
        std::string value = icalparameter_get_xvalue(original) ? icalparameter_get_xvalue(original) : "";
        icalproperty_remove_parameter_by_ref(uid, original);
        icalproperty_set_uid(uid, value.c_str());
    }
    return clone;
}

bool CCalendarManager::IsReadOnlyInCalendar(icalcomponent* component)
{
    icalproperty* mark = component ? CUtil::GetFirstXProperty(component, "X-VANTORELLE-READONLY") : nullptr;
    return mark && !FindXParameter(mark, c_StoreMark) && CUtil::IsReadOnly(component, nullptr, true);
}

bool CCalendarManager::GetRule(CalendarComponent* component, icalrecurrencetype& rule)
{
    if (!component || !GetOwnRule(component->m_Component, rule))
        return false;
    icalcomponent* comp = component->m_Component;
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        icaltimetype dtstart =
            CTimeConverter::GetPropertyTime(icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY));
        if (!icaltime_is_null_time(dtstart))
        {
            wxDateTime start =
                CTimeConverter::DateTimeFromIcalTime(dtstart, CTimeConverter::FindTimeZone(component));
            if (start.IsValid())
            {
                wxDateTime::WeekDay weekDay =
                    icaltime_is_utc(dtstart) ? start.GetWeekDay(wxDateTime::UTC) : start.GetWeekDay();
                rule.by_day[0] = static_cast<short>(weekDay + 1);
                rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            }
        }
    }
    else if (rule.freq == ICAL_YEARLY_RECURRENCE && rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
    {
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        rule.interval = static_cast<short>(rule.interval * 12);
    }
    return true;
}

bool CCalendarManager::GetOwnRule(icalcomponent* component, icalrecurrencetype& rule)
{
    if (!component)
        return false;
    icalproperty* prop = CPropertyIndex::First(component, ICAL_RRULE_PROPERTY);
    icalvalue* value = prop ? icalproperty_get_value(prop) : nullptr;
    if (value && icalvalue_isa(value) != ICAL_NO_VALUE)
    {
        // Built in place: an assignment would copy libical's 2.7 KB rule twice.
        new (&rule) icalrecurrencetype(icalproperty_get_rrule(prop));
        if (rule.interval < 1)
            rule.interval = 1;
        return true;
    }
    if (!HasRecurrence(component))
        return false;
    // Dates alone (RDATE) make the series: a rule that expands to nothing.
    icalrecurrencetype_clear(&rule);
    return true;
}

bool CCalendarManager::HasRecurrence(icalcomponent* component)
{
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY})
    {
        icalproperty* prop = CPropertyIndex::First(component, kind);
        icalvalue* value = prop ? icalproperty_get_value(prop) : nullptr;
        if (value && icalvalue_isa(value) != ICAL_NO_VALUE)
            return true;
    }
    return false;
}

wxString CCalendarManager::PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    wxString text;
    CUtil::GetProperty(component, kind, text);
    return text;
}

const char* const CCalendarManager::c_StoreMark = "X-VANTORELLE-STORE";
const char* const CCalendarManager::c_OriginalUid = "X-VANTORELLE-UID";

icalparameter* CCalendarManager::FindXParameter(icalproperty* prop, const char* name)
{
    for (icalparameter* param = prop ? icalproperty_get_first_parameter(prop, ICAL_X_PARAMETER) : nullptr;
         param; param = icalproperty_get_next_parameter(prop, ICAL_X_PARAMETER))
    {
        const char* xName = icalparameter_get_xname(param);
        if (xName && strcmp(xName, name) == 0)
            return param;
    }
    return nullptr;
}

void CCalendarManager::MarkAsStoreOwn(icalproperty* prop)
{
    if (!prop)
        return;
    icalparameter* param = icalparameter_new_x("1");
    icalparameter_set_xname(param, c_StoreMark);
    icalproperty_add_parameter(prop, param);
}
