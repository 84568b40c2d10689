#include "TimeConverter.h"

#include "PropertyIndex.h"

#include "CalendarAccess.h"
#include "DayNumbers.h"
#include "Log.h"
#include "Util.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

CTimeZoneHashMap CTimeConverter::c_Timezones(100);
CStringMap CTimeConverter::c_TimezoneLocations(100);

namespace
{
// Guards both maps. Only look-ups and additions run under it; conversions
// in a zone do not, libical locks its own lazily grown transition tables.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

const long long c_SecondsPerDay = 86400;
const int c_Epoch = 2440587; // truncated Julian day of 1970-01-01

// Seconds since 1970 of the clock fields read as if they were UTC.
long long FieldSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return (static_cast<long long>(DayNumbers::TruncatedJdn(day, month - 1, year)) - c_Epoch) *
               c_SecondsPerDay +
           hour * 3600 + minute * 60 + second;
}

// Clock fields of seconds read as UTC.
void FieldsFromSeconds(long long seconds, int& year, int& month, int& day, int& hour, int& minute,
                       int& second)
{
    long long days = DayNumbers::FloorDiv(seconds, c_SecondsPerDay);
    long long rest = seconds - days * c_SecondsPerDay;
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>(rest / 60 % 60);
    second = static_cast<int>(rest % 60);
    DayNumbers::ToCivil(days, year, month, day);
}

// The seconds of the years 1 to 3000.
const long long c_FirstYearSeconds = DayNumbers::FromCivil(1, 1, 1) * c_SecondsPerDay;
const long long c_AfterLastYearSeconds = DayNumbers::FromCivil(3001, 1, 1) * c_SecondsPerDay;

// The UTC time of seconds since 1970 as icaltime_from_timet_with_zone gives
// it, made here within the years 1 to 3000: every look-up of an offset in a
// zone asks for one, and the library's conversion costs more than the
// look-up.
icaltimetype UtcFromSeconds(long long seconds)
{
    if (seconds < c_FirstYearSeconds || seconds >= c_AfterLastYearSeconds)
        return icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0,
                                             icaltimezone_get_utc_timezone());
    icaltimetype time = icaltime_null_time();
    FieldsFromSeconds(seconds, time.year, time.month, time.day, time.hour, time.minute, time.second);
    time.zone = icaltimezone_get_utc_timezone();
    return time;
}

// libical works a zone's changes out a few years ahead (never beyond 2037),
// and a question about a later year makes it work them all out again from
// the zone's first rule. From 1901 to 2099 the calendar repeats every 28
// years (weekdays and leap years alike), so the rules of a zone put its
// changes on the same dates 28 years earlier: later instants are asked there.
const long long c_CoveredUntil = 1924992000LL; // 2031-01-01T00:00:00Z, within what libical keeps
const long long c_RepeatSeconds = (28LL * 365 + 7) * 86400;

// The zone's UTC offset in seconds at a UTC instant.
int OffsetAt(icaltimezone* zone, long long utcSeconds)
{
    if (!zone)
    {
        // The process's own zone, as the C library and the toolkit read it.
        time_t t = static_cast<time_t>(utcSeconds);
        struct tm local = {};
        localtime_r(&t, &local);
        return static_cast<int>(local.tm_gmtoff);
    }
    if (utcSeconds >= c_CoveredUntil)
        utcSeconds -= ((utcSeconds - c_CoveredUntil) / c_RepeatSeconds + 1) * c_RepeatSeconds;
    icaltimetype utc = UtcFromSeconds(utcSeconds);
    int isDaylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &utc, &isDaylight);
}

// Bumped when the registry is emptied: a zone pointer cached before may
// then name a freed zone, or a new zone at the same address.
std::atomic<unsigned> g_ZoneGeneration{1};

// Offsets of a zone around a week, per thread. Zones change their offset a
// few times a year: when the offset two days before a week equals the one
// two days after it, it holds throughout that week, and a conversion is a
// subtraction. A week around a change keeps the instant of the change, when
// it finds exactly one: an instant then has the offset before or after it,
// and so has every clock time but the ones the change skips or repeats.
struct BlockOffset
{
    const icaltimezone* m_Zone = nullptr;
    long long m_Block = 0;
    unsigned m_Generation = 0;
    int m_Before = 0; // the offset two days before the week
    int m_After = 0;  // the offset two days after it; m_Before throughout when they are equal
    int m_Change = 0; // seconds from the week's start to the change, or c_ChangeUnknown
};
// Every thread that converts times keeps its own (the read of a large
// calendar runs several): 1024 weekly blocks, a few zones over the years a
// calendar spans, in 32 KB each way.
const int c_OffsetCacheSize = 1024;
const long long c_BlockSeconds = 7 * c_SecondsPerDay;
// A week whose offsets do not turn from one to the other exactly once:
// every conversion in it takes the general path.
const int c_ChangeUnknown = INT_MIN;

// The instant within the span from two days before the block to two days
// after it where the offset turns from `before` to `after`, in seconds from
// the block's start. Sampled once a day, the span must show `before` up to
// one day and `after` from the next on; the change is then searched to the
// second within that day. About 30 look-ups, once per block and thread.
int FindChange(icaltimezone* zone, long long block, int before, int after)
{
    const long long start = block * c_BlockSeconds;
    const long long first = start - 2 * c_SecondsPerDay;
    const int days = 11; // first + days is two days after the block
    int day = 1;
    while (day < days && OffsetAt(zone, first + day * c_SecondsPerDay) == before)
        day++;
    for (int later = day; later < days; later++)
    {
        if (OffsetAt(zone, first + later * c_SecondsPerDay) != after)
            return c_ChangeUnknown;
    }
    long long low = first + (day - 1) * c_SecondsPerDay; // has `before`
    long long high = first + day * c_SecondsPerDay;      // has `after`
    const long long dayEnd = high;
    while (high - low > 1)
    {
        const long long middle = low + (high - low) / 2;
        if (OffsetAt(zone, middle) == before)
            low = middle;
        else
            high = middle;
    }
    // A third offset within the day shows at the first instant that differs.
    if (high != dayEnd && OffsetAt(zone, high) != after)
        return c_ChangeUnknown;
    return static_cast<int>(high - start);
}

// Keyed by the zone's clock time (0) or by the UTC instant (1); a null zone
// stands for the process's own zone. On the heap: threads with small stacks
// (the listener's) hold their thread-local storage on the stack.
BlockOffset* OffsetCache(int which)
{
    thread_local std::unique_ptr<BlockOffset[]> caches;
    if (!caches)
        caches.reset(new BlockOffset[2 * c_OffsetCacheSize]);
    return caches.get() + which * c_OffsetCacheSize;
}

// The blocks any thread worked out, laid out as each thread's own caches and
// asked when a thread's own does not know a block: the threads that read a
// large calendar at once would otherwise each work out every block again,
// and the look-ups in a zone wait for each other on the library's lock. A
// lock for each stretch of slots; only a thread's misses take one.
struct SharedOffsets
{
    static constexpr size_t c_Locks = 64;
    std::mutex m_Locks[c_Locks];
    BlockOffset m_Entries[2 * c_OffsetCacheSize];
};

// Never destroyed: conversions may run while static objects are destroyed.
SharedOffsets& SharedOffsetCache()
{
    static SharedOffsets* shared = new SharedOffsets;
    return *shared;
}

// The cached offsets of the block that holds `seconds` (clock or UTC
// seconds, as the cache `which` is keyed: see OffsetCache).
const BlockOffset& BlockOffsets(int which, icaltimezone* zone, long long seconds)
{
    const long long block = DayNumbers::FloorDiv(seconds, c_BlockSeconds);
    const unsigned generation = g_ZoneGeneration.load(std::memory_order_relaxed);
    const uint64_t key = static_cast<uint64_t>(block) * 0x9E3779B97F4A7C15ull ^
                         static_cast<uint64_t>(reinterpret_cast<uintptr_t>(zone)) * 0xC2B2AE3D27D4EB4Full;
    const size_t slot = static_cast<size_t>(key >> 52) % c_OffsetCacheSize;
    BlockOffset& entry = OffsetCache(which)[slot];
    if (entry.m_Zone == zone && entry.m_Block == block && entry.m_Generation == generation)
        return entry;
    SharedOffsets& shared = SharedOffsetCache();
    const size_t index = static_cast<size_t>(which) * c_OffsetCacheSize + slot;
    std::mutex& lock = shared.m_Locks[index % SharedOffsets::c_Locks];
    {
        std::lock_guard<std::mutex> guard(lock);
        const BlockOffset& known = shared.m_Entries[index];
        if (known.m_Zone == zone && known.m_Block == block && known.m_Generation == generation)
        {
            entry = known;
            return entry;
        }
    }
    const int before = OffsetAt(zone, block * c_BlockSeconds - 2 * c_SecondsPerDay);
    const int after = OffsetAt(zone, (block + 1) * c_BlockSeconds + 2 * c_SecondsPerDay);
    entry.m_Zone = zone;
    entry.m_Block = block;
    entry.m_Generation = generation;
    entry.m_Before = before;
    entry.m_After = after;
    entry.m_Change = before == after ? 0 : FindChange(zone, block, before, after);
    std::lock_guard<std::mutex> guard(lock);
    shared.m_Entries[index] = entry;
    return entry;
}

// The zone's offset at a UTC instant, when the cache knows it.
bool OffsetOfUtc(icaltimezone* zone, long long utc, int& offset)
{
    const BlockOffset& entry = BlockOffsets(1, zone, utc);
    if (entry.m_Change == c_ChangeUnknown)
        return false;
    offset = utc - entry.m_Block * c_BlockSeconds < entry.m_Change ? entry.m_Before : entry.m_After;
    return true;
}

// The clock times of a block that have one offset: those before m_Low have
// m_Before, those from m_High on have m_After. A change from `before` to
// `after` at the instant T skips (or repeats) the clock times from
// T + min(before, after) up to T + max(before, after); there, and in a block
// whose change is not known, conversions take the general path.
struct ClockOffsets
{
    int m_Before;
    int m_After;
    long long m_Low;
    long long m_High;
};

ClockOffsets ClockOffsetsAt(icaltimezone* zone, long long clock)
{
    const BlockOffset& entry = BlockOffsets(0, zone, clock);
    if (entry.m_Change == c_ChangeUnknown)
        return {entry.m_Before, entry.m_After, LLONG_MIN, LLONG_MAX};
    const long long change = entry.m_Block * c_BlockSeconds + entry.m_Change;
    return {entry.m_Before, entry.m_After, change + std::min(entry.m_Before, entry.m_After),
            change + std::max(entry.m_Before, entry.m_After)};
}

// The zone's offset for a clock time (seconds read as UTC), when the clock
// time has exactly one and the cache knows it.
bool OffsetOfClock(icaltimezone* zone, long long clock, int& offset)
{
    const ClockOffsets offsets = ClockOffsetsAt(zone, clock);
    if (clock < offsets.m_Low)
        offset = offsets.m_Before;
    else if (clock >= offsets.m_High)
        offset = offsets.m_After;
    else
        return false;
    return true;
}

// Years in which a local conversion takes the cached offsets. The toolkit
// asks the C library only from 1970 to 2037 and uses the zone's standard
// offset outside them; its own conversion covers those years.
bool CachedLocalYear(int year)
{
    return year >= 1971 && year <= 2036;
}

// The same years as local clock times (seconds read as UTC): from the start
// of 1971 to the end of 2036.
const long long c_CachedLocalFrom = DayNumbers::FromCivil(1971, 1, 1) * c_SecondsPerDay;
const long long c_CachedLocalUntil = DayNumbers::FromCivil(2037, 1, 1) * c_SecondsPerDay;

bool CachedLocalClock(long long clock)
{
    return clock >= c_CachedLocalFrom && clock < c_CachedLocalUntil;
}

// Seconds since 1970 of a zoned clock time (see CTimeConverter::ToUtc).
long long ClockToUtcSeconds(icaltimezone* zone, long long clock)
{
    int offset = 0;
    if (OffsetOfClock(zone, clock, offset))
        return clock - offset;
    // Zones change their offset at most once within a day either side.
    int before = OffsetAt(zone, clock - c_SecondsPerDay);
    int after = OffsetAt(zone, clock + c_SecondsPerDay);
    bool beforeHolds = OffsetAt(zone, clock - before) == before;
    bool afterHolds = OffsetAt(zone, clock - after) == after;
    if (beforeHolds && afterHolds)
        return std::min(clock - before, clock - after); // repeated: the first
    if (afterHolds)
        return clock - after;
    return clock - before; // also a skipped clock time: the offset before the gap
}

// The clock time of a UTC instant in a zone, as seconds read as UTC.
long long UtcToClockSeconds(icaltimezone* zone, long long utc)
{
    int offset = 0;
    if (OffsetOfUtc(zone, utc, offset))
        return utc + offset;
    return utc + OffsetAt(zone, utc);
}

// A local date-time with the given clock fields; the toolkit resolves a
// clock time that the machine's zone skips or repeats.
wxDateTime LocalFromFields(int year, int month, int day, int hour, int minute, int second)
{
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return wxInvalidDateTime;
    if (second > 59)
        second = 59;
    if (CachedLocalYear(year))
    {
        const long long clock = FieldSeconds(year, month, day, hour, minute, second);
        int offset = 0;
        if (OffsetOfClock(nullptr, clock, offset))
            return wxDateTime(wxLongLong((clock - offset) * 1000));
    }
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      year, static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second > 59 ? 59 : second));
}

bool IsTimeValue(icalvalue* value)
{
    if (!value)
        return false;
    icalvalue_kind kind = icalvalue_isa(value);
    return kind == ICAL_DATETIME_VALUE || kind == ICAL_DATE_VALUE;
}

// Our own copy of a built-in zone under its plain location name: libical
// names built-in zones "/freeassociation.sourceforge.net/<location>", and
// that prefix cannot be switched off. Files we write then carry
// TZID=Europe/Berlin with a VTIMEZONE of the same TZID, which other
// calendar programs map back to the same zone.
icaltimezone* CopyBuiltinZone(icaltimezone* builtin, const char* location)
{
    icalcomponent* vtimezone = icaltimezone_get_component(builtin);
    if (vtimezone && location && *location)
    {
        icalcomponent* clone = icalcomponent_new_clone(vtimezone);
        icalproperty* tzidProp = icalcomponent_get_first_property(clone, ICAL_TZID_PROPERTY);
        if (tzidProp)
        {
            icalproperty_set_tzid(tzidProp, location);
            icaltimezone* zone = icaltimezone_new();
            if (icaltimezone_set_component(zone, clone))
                return zone;
            icaltimezone_free(zone, 1);
        }
        else
            icalcomponent_free(clone);
    }
    return icaltimezone_copy(builtin);
}
} // namespace

// Built-in zones not made yet, by the tzid their copy is registered under
// (their location). Guarded by the registry lock.
static CTimeZoneHashMap& UnmadeZones()
{
    static CTimeZoneHashMap zones(500);
    return zones;
}

// The built-in zones with a location, in libical's order. Guarded by the
// registry lock.
static std::vector<CTimeConverter::BuiltinZone>& BuiltinZoneList()
{
    static std::vector<CTimeConverter::BuiltinZone> zones;
    return zones;
}

void CTimeConverter::Initialize()
{
    Clear();

    icalarray* zones = icaltimezone_get_builtin_timezones();
    if (!zones || zones->num_elements == 0)
        return;

    // Only the names are noted here: each zone is made when it is first
    // asked for (under the registry lock), as most calendars name a handful.
    std::lock_guard<std::mutex> lock(RegistryLock());
    CTimeZoneHashMap& unmade = UnmadeZones();
    for (size_t i = 0; i < zones->num_elements; i++)
    {
        icaltimezone* builtin = static_cast<icaltimezone*>(icalarray_element_at(zones, i));
        // Copied at once: loading the zone later replaces its location text.
        const char* locationText = icaltimezone_get_location(builtin);
        const wxString location = wxString::FromUTF8(locationText ? locationText : "");
        if (location.empty())
        {
            MakeBuiltinZone(builtin);
            continue;
        }
        CTimeConverter::BuiltinZone listed;
        listed.m_Location = location;
        listed.m_Latitude = icaltimezone_get_latitude(builtin);
        listed.m_Longitude = icaltimezone_get_longitude(builtin);
        listed.m_Zone = builtin;
        BuiltinZoneList().push_back(listed);
        if (c_Timezones.count(location) || unmade.count(location))
            continue;
        unmade[location] = builtin;
        c_TimezoneLocations[location] = location;
    }
}

icaltimezone* CTimeConverter::MakeBuiltinZone(icaltimezone* builtin)
{
    // The tzid first: reading it loads the zone, and loading replaces the
    // zone's location text, so a location fetched earlier would dangle.
    const char* builtinTzid = icaltimezone_get_tzid(builtin);
    const char* location = icaltimezone_get_location(builtin);
    if (!builtinTzid || !*builtinTzid)
        return nullptr;

    icaltimezone* zone = CopyBuiltinZone(builtin, location);
    const char* tzidText = icaltimezone_get_tzid(zone);
    const wxString tzid = wxString::FromUTF8(tzidText ? tzidText : builtinTzid);
    if (tzid.empty() || c_Timezones.count(tzid))
    {
        icaltimezone_free(zone, 1);
        return tzid.empty() ? nullptr : c_Timezones[tzid];
    }
    c_Timezones[tzid] = zone;
    if (location && *location)
        c_TimezoneLocations[wxString::FromUTF8(location)] = tzid;
    return zone;
}

icaltimezone* CTimeConverter::RegisteredUnlocked(const wxString& tzid)
{
    CTimeZoneHashMap::const_iterator zone = c_Timezones.find(tzid);
    if (zone != c_Timezones.end())
        return zone->second;
    CTimeZoneHashMap& unmade = UnmadeZones();
    CTimeZoneHashMap::iterator builtin = unmade.find(tzid);
    if (builtin == unmade.end())
        return nullptr;
    icaltimezone* made = builtin->second;
    unmade.erase(builtin);
    // Registered under the location, or (when the zone's data could not be
    // renamed) under libical's own tzid with the location pointing there.
    return MakeBuiltinZone(made);
}

void CTimeConverter::Clear()
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    g_ZoneGeneration++;
    for (CTimeZoneHashMap::iterator it = c_Timezones.begin(); it != c_Timezones.end(); ++it)
        icaltimezone_free(it->second, 1);
    c_Timezones.clear();
    c_TimezoneLocations.clear();
    UnmadeZones().clear();
    BuiltinZoneList().clear();
}

std::vector<CTimeConverter::BuiltinZone> CTimeConverter::GetBuiltinZones()
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    return BuiltinZoneList();
}

void CTimeConverter::AddTimeZone(const wxString& tzid, icaltimezone* zone)
{
    if (tzid.empty() || !zone)
        return;

    icaltimezone* copy = icaltimezone_copy(zone);
    icalcomponent* vtimezone = icaltimezone_get_component(zone);
    if (vtimezone && !icaltimezone_get_component(copy))
        icaltimezone_set_component(copy, icalcomponent_new_clone(vtimezone));

    std::lock_guard<std::mutex> lock(RegistryLock());
    if (c_Timezones.count(tzid) || UnmadeZones().count(tzid))
    {
        // Callers look the tzid up first, but two calendars may race to add
        // the same zone: the first one stays, pointers to it stay valid. A
        // built-in zone of the same name wins, made or not.
        icaltimezone_free(copy, 1);
        return;
    }
    c_Timezones[tzid] = copy;
}

icaltimezone* CTimeConverter::FindTimeZone(const wxString& name, bool exact)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    return FindUnlocked(name, exact);
}

icaltimezone* CTimeConverter::FindUnlocked(const wxString& name, bool exact)
{
    if (!exact)
    {
        CStringMap::const_iterator location = c_TimezoneLocations.find(name);
        if (location != c_TimezoneLocations.end())
            return RegisteredUnlocked(location->second);
    }
    return RegisteredUnlocked(name);
}

icaltimezone* CTimeConverter::FindTimeZone(const CalendarComponent* component)
{
    ICalendarAccess* access = GetCalendarAccess();
    if (!component || !access)
        return nullptr;
    const wxString setting = access->GetItemTimeZone(component);
    return setting.empty() ? nullptr : FindTimeZone(setting, false);
}

icaltimezone* CTimeConverter::ZoneOfProperty(icalproperty* prop)
{
    icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (!param)
    {
        icalvalue* value = icalproperty_get_value(prop);
        if (!IsTimeValue(value))
            return nullptr;
        icaltimetype time = icalvalue_get_datetime(value);
        return icaltime_is_utc(time) ? icaltimezone_get_utc_timezone() : nullptr;
    }

    const char* tzidText = icalparameter_get_tzid(param);
    wxString tzid = wxString::FromUTF8(tzidText ? tzidText : "");

    std::lock_guard<std::mutex> lock(RegistryLock());
    icaltimezone* zone = FindUnlocked(tzid, true);
    if (zone)
        return zone;

    // A producer may put its own prefix before the location, as in
    // /vendor/id/Europe/Helsinki: the last two parts name the location.
    wxArrayString parts;
    wxStringTokenizer tokens(tzid, "/", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        parts.Add(tokens.GetNextToken());
    if (parts.size() < 2)
    {
        CLog::DebugArgs(L"Unable to find timezone: %s (not enough parts)", tzid.wc_str());
        return nullptr;
    }
    wxString location = parts[parts.size() - 2] + "/" + parts[parts.size() - 1];
    CStringMap::const_iterator found = c_TimezoneLocations.find(location);
    if (found != c_TimezoneLocations.end())
    {
        if (icaltimezone* registered = RegisteredUnlocked(found->second))
            return registered;
    }
    CLog::DebugArgs(L"Unable to find timezone: %s", tzid.wc_str());
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromDateTime(icalcomponent* comp, icalproperty_kind kind)
{
    if (!comp)
        return nullptr;
    icalproperty* prop = CPropertyIndex::First(comp, kind);
    return prop ? ZoneOfProperty(prop) : nullptr;
}

icaltimezone* CTimeConverter::CheckForTimeZone(icalcomponent* comp)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icaltimezone* zone = GetTimeZoneFromDateTime(comp, kind);
        if (zone)
            return zone;
    }
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromTime(const CalendarComponent* component)
{
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp)
        return nullptr;
    for (icaltimetype time :
         {icalcomponent_get_dtstart(comp), icalcomponent_get_dtend(comp), icalcomponent_get_due(comp)})
    {
        if (time.zone)
            return const_cast<icaltimezone*>(time.zone);
    }
    return nullptr;
}

icaltimezone* CTimeConverter::RegisteredZoneOfTzid(const char* tzid)
{
    // Items name a handful of zones over and over: each thread keeps the last
    // few look-ups.
    struct Entry
    {
        std::string m_Tzid;
        icaltimezone* m_Zone = nullptr;
        unsigned m_Generation = 0;
    };
    static const int c_Entries = 8;
    thread_local Entry entries[c_Entries];
    thread_local int next = 0;
    const unsigned generation = g_ZoneGeneration.load(std::memory_order_relaxed);
    for (Entry& entry : entries)
    {
        if (entry.m_Generation == generation && entry.m_Tzid == tzid)
            return entry.m_Zone;
    }
    icaltimezone* zone = FindTimeZone(wxString::FromUTF8(tzid), true);
    Entry& entry = entries[next];
    next = (next + 1) % c_Entries;
    entry.m_Tzid = tzid;
    entry.m_Zone = zone;
    entry.m_Generation = generation;
    return zone;
}

icaltimetype CTimeConverter::GetPropertyTime(icalproperty* prop)
{
    if (!prop)
        return icaltime_null_time();
    icalvalue* value = icalproperty_get_value(prop);
    if (!IsTimeValue(value))
        return icaltime_null_time();
    icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    icalcomponent* parent = icalproperty_get_parent(prop);
    if (param && !(parent && icalcomponent_get_parent(parent)))
    {
        // An item on its own (as the store keeps them) has no VTIMEZONE to
        // look in: the registry holds every zone it can name. libical would
        // search its built-in list name by name for every read.
        const char* tzid = icalparameter_get_tzid(param);
        icaltimetype time = icalvalue_get_datetime(value);
        if (time.is_date || icaltime_is_utc(time))
            return time;
        time.zone = tzid ? RegisteredZoneOfTzid(tzid) : nullptr;
        if (time.zone)
            return time;
    }
    // libical looks the TZID up in the enclosing calendar's VTIMEZONEs and
    // its built-in zones; what it cannot place, the registry may know.
    icaltimetype time = icalproperty_get_datetime_with_component(prop, parent);
    if (!time.is_date && !time.zone)
        time.zone = ZoneOfProperty(prop);
    return time;
}

icaltimetype CTimeConverter::GetEndProperty(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* end = CPropertyIndex::First(comp, kind);
    if (end)
        return GetPropertyTime(end);
    // Without an end of its own an item lasts its DURATION from DTSTART.
    icalproperty* duration = CPropertyIndex::First(comp, ICAL_DURATION_PROPERTY);
    if (!duration)
        return icaltime_null_time();
    icaltimetype start = GetPropertyTime(CPropertyIndex::First(comp, ICAL_DTSTART_PROPERTY));
    return icaltime_add(start, icalproperty_get_value(duration) ? icalproperty_get_duration(duration)
                                                                : icaldurationtype_null_duration());
}

wxDateTime CTimeConverter::GetStartTime(icalcomponent* comp, icaltimezone* zone, bool& allDay)
{
    if (!comp)
        return wxInvalidDateTime;
    icaltimetype time = GetPropertyTime(CPropertyIndex::First(comp, ICAL_DTSTART_PROPERTY));
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    return DateTimeFromIcalTime(time, zone);
}

wxDateTime CTimeConverter::GetEndTime(icalcomponent* comp, icaltimezone* zone, bool& allDay)
{
    if (!comp)
        return wxInvalidDateTime;
    bool task = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
    icaltimetype time = GetEndProperty(comp, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    allDay = time.is_date != 0;
    if (!time.is_date && !time.zone)
    {
        // An end computed from DURATION carries the zone of DTSTART.
        time.zone = GetTimeZoneFromDateTime(comp, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
        if (!time.zone)
            time.zone = GetTimeZoneFromDateTime(comp, ICAL_DTSTART_PROPERTY);
    }
    return DateTimeFromIcalTime(time, zone);
}

bool CTimeConverter::GetStartAndEndTimes(const CalendarComponent* component, wxDateTime& start,
                                         wxDateTime& end, bool& allDay, bool useOwnZone)
{
    start = wxInvalidDateTime;
    end = wxInvalidDateTime;
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp)
        return false;

    icaltimezone* zone = useOwnZone ? CheckForTimeZone(comp) : nullptr;
    if (!zone)
        zone = FindTimeZone(component);

    start = GetStartTime(comp, zone, allDay);
    end = GetEndTime(comp, zone, allDay);

    if (icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT)
    {
        if (!start.IsValid())
            start = end;
        if (!end.IsValid() && start.IsValid())
        {
            end = start;
            if (allDay)
                end.Add(wxDateSpan::Day());
        }
    }
    return start.IsValid() || end.IsValid();
}

void CTimeConverter::LocalZoneChanged()
{
    g_ZoneGeneration++;
}

void CTimeConverter::GetLocalFields(const wxDateTime& time, int& year, int& month, int& day, int& hour,
                                    int& minute, int& second)
{
    const long long utc = DayNumbers::FloorDiv(time.GetValue().GetValue(), 1000);
    int offset = 0;
    if (OffsetOfUtc(nullptr, utc, offset))
    {
        FieldsFromSeconds(utc + offset, year, month, day, hour, minute, second);
        if (CachedLocalYear(year))
            return;
    }
    const wxDateTime::Tm tm = time.GetTm();
    year = tm.year;
    month = tm.mon + 1;
    day = tm.mday;
    hour = tm.hour;
    minute = tm.min;
    second = tm.sec;
}

void CTimeConverter::GetZoneFields(const wxDateTime& time, const icaltimezone* zone, int& year, int& month,
                                   int& day, int& hour, int& minute, int& second)
{
    const long long utc = DayNumbers::FloorDiv(time.GetValue().GetValue(), 1000);
    FieldsFromSeconds(UtcToClockSeconds(const_cast<icaltimezone*>(zone), utc), year, month, day, hour, minute,
                      second);
}

wxDateTime CTimeConverter::AddLocalDays(const wxDateTime& time, int days)
{
    if (!time.IsValid())
        return time;
    // Where the instant's offset and that of the moved clock time are known
    // the fields need not be read: the local clock time moves by whole days
    // of seconds. This is what the steps below give then.
    const long long ms = time.GetValue().GetValue();
    const long long utc = DayNumbers::FloorDiv(ms, 1000);
    int offset = 0;
    if (OffsetOfUtc(nullptr, utc, offset) && CachedLocalClock(utc + offset))
    {
        const long long moved = utc + offset + days * c_SecondsPerDay;
        int movedOffset = 0;
        if (CachedLocalClock(moved) && OffsetOfClock(nullptr, moved, movedOffset))
            return wxDateTime(wxLongLong((moved - movedOffset) * 1000 + (ms - utc * 1000)));
    }
    int year, month, day, hour, minute, second;
    GetLocalFields(time, year, month, day, hour, minute, second);
    const long long moved =
        DayNumbers::FloorDiv(FieldSeconds(year, month, day, hour, minute, second), c_SecondsPerDay) + days;
    int newYear, newMonth, newDay, h, m, sec;
    FieldsFromSeconds(moved * c_SecondsPerDay, newYear, newMonth, newDay, h, m, sec);
    if (!CachedLocalYear(year) || !CachedLocalYear(newYear))
        return time + wxDateSpan::Days(days);
    const wxDateTime result = LocalFromFields(newYear, newMonth, newDay, hour, minute, second);
    if (!result.IsValid())
        return time + wxDateSpan::Days(days);
    return result + wxTimeSpan::Milliseconds(ms - utc * 1000);
}

icaltimetype CTimeConverter::ToUtc(const icaltimetype& time)
{
    if (time.is_date || !time.zone || icaltime_is_utc(time) || icaltime_is_null_time(time))
        return time;
    long long clock = FieldSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
    return UtcFromSeconds(ClockToUtcSeconds(const_cast<icaltimezone*>(time.zone), clock));
}

wxDateTime CTimeConverter::DateTimeFromIcalTime(const icaltimetype& time, const icaltimezone* zone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxInvalidDateTime;
    if (time.is_date)
        return LocalFromFields(time.year, time.month, time.day, 0, 0, 0);

    bool floating = !time.zone;
    if (floating)
        return LocalFromFields(time.year, time.month, time.day, time.hour, time.minute, time.second);
    long long utc = FieldSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
    if (!icaltime_is_utc(time))
        utc = ClockToUtcSeconds(const_cast<icaltimezone*>(time.zone), utc);
    if (!zone)
        return wxDateTime(wxLongLong(utc * 1000));
    int year, month, day, hour, minute, second;
    FieldsFromSeconds(UtcToClockSeconds(const_cast<icaltimezone*>(zone), utc), year, month, day, hour, minute,
                      second);
    return LocalFromFields(year, month, day, hour, minute, second);
}

CClockConverter::CClockConverter(const icaltimezone* zone)
    : m_Zone(zone), m_Utc(zone && zone == icaltimezone_get_utc_timezone())
{
}

wxDateTime CClockConverter::FromIcalTime(const icaltimetype& time)
{
    if (time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > DayNumbers::MonthLength(time.year, time.month))
        return CTimeConverter::DateTimeFromIcalTime(time, nullptr);
    const long long clock = time.is_date ? FieldSeconds(time.year, time.month, time.day, 0, 0, 0)
                                         : FieldSeconds(time.year, time.month, time.day, time.hour, time.minute,
                                                        time.second);
    return FromClock(time, clock);
}

wxDateTime CClockConverter::FromClock(const icaltimetype& time, long long clock)
{
    // Times of the converter's kind, with a clock time of day in its range,
    // in the years the offsets serve; anything else takes the general
    // conversion.
    const bool local = time.is_date || !time.zone;
    if ((local ? m_Zone != nullptr : time.zone != m_Zone) || time.is_date < 0 || time.is_date > 1 ||
        time.year < (local ? 1971 : 1) || time.year > (local ? 2036 : 3000) || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59)
        return CTimeConverter::DateTimeFromIcalTime(time, nullptr);
    if (m_Utc)
        return wxDateTime(wxLongLong(clock * 1000));
    // The offsets of the week are what the registry's conversion finds for
    // every clock time that has one offset; the skipped and repeated ones go
    // the general way.
    const long long block = DayNumbers::FloorDiv(clock, c_BlockSeconds);
    if (block != m_Block)
    {
        m_Block = block;
        const ClockOffsets offsets = ClockOffsetsAt(const_cast<icaltimezone*>(m_Zone), clock);
        m_Before = offsets.m_Before;
        m_After = offsets.m_After;
        m_Low = offsets.m_Low;
        m_High = offsets.m_High;
    }
    if (clock < m_Low)
        return wxDateTime(wxLongLong((clock - m_Before) * 1000));
    if (clock >= m_High)
        return wxDateTime(wxLongLong((clock - m_After) * 1000));
    return CTimeConverter::DateTimeFromIcalTime(time, nullptr);
}

icaltimetype CTimeConverter::IcalTimeFromDateTime(const wxDateTime& time, bool allDay,
                                                  const icaltimezone* zone)
{
    if (!time.IsValid())
        return icaltime_null_time();

    if (allDay)
    {
        icaltimetype date = icaltime_from_day_of_year(time.GetDayOfYear(), time.GetYear());
        date.is_date = 1;
        date.hour = date.minute = date.second = 0;
        date.zone = nullptr;
        return date;
    }

    if (zone)
    {
        const wxDateTime::Tm tm = time.GetTm();
        return IcalTimeFromFields(tm.year, tm.mon + 1, tm.mday, tm.hour, tm.min, tm.sec, zone);
    }

    wxLongLong milliseconds = time.GetValue();
    long long seconds = milliseconds.GetValue() / 1000;
    if (milliseconds.GetValue() < 0 && milliseconds.GetValue() % 1000 != 0)
        seconds--;
    if (seconds >= 0 && seconds <= 2147483646)
        return UtcFromSeconds(seconds);

    const wxDateTime::Tm tm = time.GetTm(wxDateTime::UTC);
    return IcalTimeFromFields(tm.year, tm.mon + 1, tm.mday, tm.hour, tm.min, tm.sec,
                              icaltimezone_get_utc_timezone());
}

icaltimetype CTimeConverter::IcalTimeFromFields(int year, int month, int day, int hour, int minute,
                                                int second, const icaltimezone* zone)
{
    icaltimetype clock = icaltime_null_time();
    clock.year = year;
    clock.month = month;
    clock.day = day;
    clock.hour = hour;
    clock.minute = minute;
    clock.second = second;
    clock.is_date = 0;
    clock.is_daylight = 0;
    clock.zone = zone;
    return clock;
}
