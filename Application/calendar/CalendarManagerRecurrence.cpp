// Recurrence of events and tasks: the occurrence set of RFC 5545, computed with
// libical's rule iterator (or, for the common rule shapes, the rule stepper
// that gives the same sequence much faster), and the stepping operations built
// on it.

#include "CalendarManager.h"

#include "Clock.h"
#include "Log.h"
#include "RuleStepper.h"
#include "TimeConverter.h"
#include "Util.h"

#include <libical/ical.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// Upper bound of iterator steps for one expansion. libical's iterator may walk
// a very long way for a rule that matches rarely; whatever needs more steps is
// treated as cut off.
const int c_MaxSteps = 100000;

// Years searched for a day that satisfies the day-level parts of a rule; the
// Gregorian calendar repeats after 400 years.
const int c_FeasibilityYears = 400;

// Seconds since 1970 of a time's clock fields read as UTC.
long long ClockSeconds(const icaltimetype& time)
{
    return CUtil::DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 +
           time.minute * 60 + time.second;
}

// The date-time as a libical time of the same kind as reference: a DATE, a
// floating clock time, or a time in reference's zone.
icaltimetype DateTimeToIcalLike(const wxDateTime& time, const icaltimetype& reference)
{
    icaltimetype result = icaltime_null_time();
    if (reference.is_date || !reference.zone)
    {
        CTimeConverter::GetLocalFields(time, result.year, result.month, result.day, result.hour,
                                       result.minute, result.second);
        if (reference.is_date)
        {
            result.is_date = 1;
            result.hour = result.minute = result.second = 0;
        }
        return result;
    }
    CTimeConverter::GetZoneFields(time, reference.zone, result.year, result.month, result.day, result.hour,
                                  result.minute, result.second);
    result.zone = reference.zone;
    return result;
}

icaltimetype PropertyTime(icalcomponent* component, icalproperty_kind kind)
{
    return CTimeConverter::GetPropertyTime(icalcomponent_get_first_property(component, kind));
}

// The item's end: DUE of a task, DTEND of anything else, else start plus
// DURATION; null when there is none.
icaltimetype EndTime(icalcomponent* component, const icaltimetype& start)
{
    const bool task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    icaltimetype end = PropertyTime(component, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
    if (!icaltime_is_null_time(end))
        return end;
    icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY);
    if (duration && icalproperty_get_value(duration) && !icaltime_is_null_time(start))
        return icaltime_add(start, icalproperty_get_duration(duration));
    return icaltime_null_time();
}

// A recurrence rule in the room its values take: libical's takes 2.7 KB,
// nearly all of it lists left empty. Gives back the very rule it was made
// of.
class CStoredRule
{
public:
    explicit CStoredRule(const icalrecurrencetype& rule)
        : m_Until(rule.until), m_Rscale(rule.rscale), m_Freq(rule.freq), m_Count(rule.count),
          m_WeekStart(rule.week_start), m_Skip(rule.skip), m_Interval(rule.interval)
    {
        size_t total = 0;
        for (size_t i = 0; i < c_Lists; ++i)
        {
            const short* values = List(rule, i);
            int length = c_ListSizes[i];
            while (length > 0 && values[length - 1] == ICAL_RECURRENCE_ARRAY_MAX)
                --length;
            m_Lengths[i] = static_cast<uint16_t>(length);
            total += length;
        }
        if (total == 0)
            return;
        m_Values.reset(new short[total]);
        short* next = m_Values.get();
        for (size_t i = 0; i < c_Lists; ++i)
            next = std::copy(List(rule, i), List(rule, i) + m_Lengths[i], next);
    }

    // Whether the rule holds nothing that points into the item: RSCALE is
    // libical's text of the property's value.
    bool StandsAlone() const { return m_Rscale == nullptr; }

    void Restore(icalrecurrencetype& rule) const
    {
        // Every list ends with ICAL_RECURRENCE_ARRAY_MAX (0x7f7f) where it
        // is not full: that is a byte pattern.
        static_assert(ICAL_RECURRENCE_ARRAY_MAX == 0x7f7f, "the lists' end mark is two equal bytes");
        memset(static_cast<void*>(&rule), 0x7f, sizeof(rule));
        rule.freq = m_Freq;
        rule.until = m_Until;
        rule.count = m_Count;
        rule.interval = m_Interval;
        rule.week_start = m_WeekStart;
        rule.rscale = m_Rscale;
        rule.skip = m_Skip;
        const short* next = m_Values.get();
        for (size_t i = 0; i < c_Lists; ++i)
        {
            std::copy(next, next + m_Lengths[i], List(rule, i));
            next += m_Lengths[i];
        }
    }

private:
    static constexpr size_t c_Lists = 9;
    static const size_t c_ListOffsets[c_Lists];
    static const int c_ListSizes[c_Lists];

    static short* List(icalrecurrencetype& rule, size_t i)
    {
        return reinterpret_cast<short*>(reinterpret_cast<char*>(&rule) + c_ListOffsets[i]);
    }
    static const short* List(const icalrecurrencetype& rule, size_t i)
    {
        return reinterpret_cast<const short*>(reinterpret_cast<const char*>(&rule) + c_ListOffsets[i]);
    }

    icaltimetype m_Until;
    char* m_Rscale;
    std::unique_ptr<short[]> m_Values; // the lists one after another
    icalrecurrencetype_frequency m_Freq;
    int m_Count;
    icalrecurrencetype_weekday m_WeekStart;
    icalrecurrencetype_skip m_Skip;
    short m_Interval;
    uint16_t m_Lengths[c_Lists]; // of each list, up to its last value
};

const size_t CStoredRule::c_ListOffsets[c_Lists] = {
    offsetof(icalrecurrencetype, by_second),    offsetof(icalrecurrencetype, by_minute),
    offsetof(icalrecurrencetype, by_hour),      offsetof(icalrecurrencetype, by_day),
    offsetof(icalrecurrencetype, by_month_day), offsetof(icalrecurrencetype, by_year_day),
    offsetof(icalrecurrencetype, by_week_no),   offsetof(icalrecurrencetype, by_month),
    offsetof(icalrecurrencetype, by_set_pos)};
const int CStoredRule::c_ListSizes[c_Lists] = {
    ICAL_BY_SECOND_SIZE,  ICAL_BY_MINUTE_SIZE, ICAL_BY_HOUR_SIZE,  ICAL_BY_DAY_SIZE,   ICAL_BY_MONTHDAY_SIZE,
    ICAL_BY_YEARDAY_SIZE, ICAL_BY_WEEKNO_SIZE, ICAL_BY_MONTH_SIZE, ICAL_BY_SETPOS_SIZE};

} // namespace

// What a series reads of its item: its start and end, the dates it leaves
// out and adds, and its rules. CSeries works everything else out from these.
// Kept with a record's times, they spare later expansions the item's
// properties, which lie scattered over the heap.
struct SeriesFacts
{
    // An EXDATE; its time as a date-time without display zone when it is one.
    struct Excluded
    {
        icaltimetype m_Ical;
        wxDateTime m_Time;
    };

    icaltimetype m_Start;   // DTSTART; null when none
    icaltimetype m_End;     // see EndTime
    wxDateTime m_StartTime; // both without display zone
    wxDateTime m_EndTime;
    std::vector<Excluded> m_Excluded;
    std::vector<icaltimetype> m_Added; // RDATEs, a period by its start
    // The rule the caller gave for the first RRULE (when it recurs), then the
    // item's other RRULEs.
    std::vector<CStoredRule> m_Rules;
    bool m_Task = false;
    bool m_HasRuleProperty = false; // the set is the rules', DTSTART is no date of its own
};

void SeriesFactsDeleter::operator()(SeriesFacts* facts) const
{
    delete facts;
}

namespace
{
// An EXDATE as the series reads it; false when it names no time.
bool ReadExcluded(icalproperty* exdate, SeriesFacts::Excluded& excluded)
{
    if (!icalproperty_get_value(exdate))
        return false;
    const icaltimetype time = CTimeConverter::GetPropertyTime(exdate);
    if (icaltime_is_null_time(time))
        return false;
    excluded = {time, time.is_date ? wxInvalidDateTime : CTimeConverter::DateTimeFromIcalTime(time, nullptr)};
    return true;
}

SeriesFacts ReadSeriesFacts(icalcomponent* component, const icalrecurrencetype& rule)
{
    SeriesFacts facts;
    facts.m_Task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    facts.m_Start = PropertyTime(component, ICAL_DTSTART_PROPERTY);
    facts.m_End = EndTime(component, facts.m_Start);
    facts.m_StartTime = CTimeConverter::DateTimeFromIcalTime(facts.m_Start, nullptr);
    facts.m_EndTime = CTimeConverter::DateTimeFromIcalTime(facts.m_End, nullptr);
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        SeriesFacts::Excluded excluded;
        if (ReadExcluded(p, excluded))
            facts.m_Excluded.push_back(excluded);
    }
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY))
    {
        if (!icalproperty_get_value(p))
            continue;
        // A period counts by its start, in the zone of the property's TZID.
        icaltimetype time = CTimeConverter::GetPropertyTime(p);
        if (icaltime_is_null_time(time))
        {
            time = icalproperty_get_rdate(p).period.start;
            icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            if (tzid && !time.is_date && !time.zone)
                time.zone =
                    CTimeConverter::FindTimeZone(wxString::FromUTF8(icalparameter_get_tzid(tzid)), false);
        }
        if (!icaltime_is_null_time(time))
            facts.m_Added.push_back(time);
    }
    // The caller's rule stands for the first RRULE; the others join it.
    icalproperty* first = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    facts.m_HasRuleProperty = first != nullptr;
    if (rule.freq != ICAL_NO_RECURRENCE)
        facts.m_Rules.emplace_back(rule);
    for (icalproperty* p = first ? icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY) : nullptr;
         p; p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(p);
        if (value && icalvalue_isa(value) != ICAL_NO_VALUE)
            facts.m_Rules.emplace_back(icalproperty_get_rrule(p));
    }
    return facts;
}

// ---- the occurrence set ----

// One occurrence: its start as libical time (in DTSTART's zone for rule
// occurrences) and as date-time without display zone.
struct Occurrence
{
    icaltimetype m_Ical;
    wxDateTime m_Time;
};

// A shift that moves a series from its DTSTART to a caller's anchor: whole
// days for all-day items (so local midnight stays local midnight), else
// milliseconds.
struct Shift
{
    bool m_Days = false;
    long long m_Amount = 0;

    wxDateTime Apply(const wxDateTime& time, int sign = 1) const
    {
        if (!time.IsValid() || m_Amount == 0)
            return time;
        if (m_Days)
            return CTimeConverter::AddLocalDays(time, static_cast<int>(sign * m_Amount));
        return time + wxTimeSpan::Milliseconds(sign * m_Amount);
    }
};

bool IsBy(const short* values, int size)
{
    return size > 0 && values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

bool Holds(const short* values, int size, int value)
{
    for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        if (values[i] == value)
            return true;
    }
    return false;
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Whether some day satisfies BYMONTH, BYMONTHDAY, BYYEARDAY and the weekdays of
// BYDAY at once. libical's iterator does not notice an impossible combination
// (such as the 30th of February) and then steps for centuries.
bool DayPartsCanMatch(const icalrecurrencetype& rule, int fromYear)
{
    const bool byMonth = IsBy(rule.by_month, ICAL_BY_MONTH_SIZE);
    const bool byMonthDay = IsBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const bool byYearDay = IsBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
    const bool byDay = IsBy(rule.by_day, ICAL_BY_DAY_SIZE);
    if (!byMonth && !byMonthDay && !byYearDay && !byDay)
        return true;
    bool weekdays[8] = {false};
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        weekdays[icalrecurrencetype_day_day_of_week(rule.by_day[i]) % 8] = true;
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Weekday of 1 January of fromYear, 0 = Sunday.
    int weekday = static_cast<int>(((CUtil::DaysFromCivil(fromYear, 1, 1) % 7) + 7 + 4) % 7);
    for (int year = fromYear; year < fromYear + c_FeasibilityYears; ++year)
    {
        const int yearLength = IsLeap(year) ? 366 : 365;
        int yearDay = 0;
        for (int month = 1; month <= 12; ++month)
        {
            const int length = daysInMonth[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
            bool monthOk = true;
            if (byMonth)
            {
                monthOk = false;
                for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
                    monthOk = monthOk || icalrecurrencetype_month_month(rule.by_month[i]) == month;
            }
            for (int day = 1; day <= length; ++day, ++yearDay, weekday = (weekday + 1) % 7)
            {
                if (!monthOk)
                    continue;
                if (byMonthDay && !Holds(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, day) &&
                    !Holds(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, day - length - 1))
                    continue;
                if (byYearDay && !Holds(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, yearDay + 1) &&
                    !Holds(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, yearDay - yearLength))
                    continue;
                if (byDay && !weekdays[weekday + 1])
                    continue;
                return true;
            }
        }
    }
    return false;
}

// Rules that libical can only walk second by second (or minute by minute)
// through the days that the rule skips; a single step may then take minutes.
// A minutely rule limited to weekdays skips at most six days, which is fine.
bool IsTooSlow(const icalrecurrencetype& rule)
{
    const bool longGaps =
        IsBy(rule.by_month, ICAL_BY_MONTH_SIZE) || IsBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) ||
        IsBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) || IsBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    if (rule.freq == ICAL_SECONDLY_RECURRENCE)
        return longGaps || IsBy(rule.by_day, ICAL_BY_DAY_SIZE);
    return rule.freq == ICAL_MINUTELY_RECURRENCE && longGaps;
}

int DayKey(const icaltimetype& time)
{
    return time.year * 10000 + time.month * 100 + time.day;
}

std::vector<int> Values(const short* values, int size)
{
    std::vector<int> result;
    for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        result.push_back(values[i]);
    return result;
}

void ClearBy(short* values, int size)
{
    for (int i = 0; i < size; ++i)
        values[i] = ICAL_RECURRENCE_ARRAY_MAX;
}

// One recurrence rule of a series, prepared for expansion. Of the rule as the
// item states it, only what the expansion reads is kept beside the rule
// handed to the iterator: libical's rule takes 2.7 KB, and a series is
// prepared for every expansion (StatedRule gives the whole of it back).
struct RulePlan
{
    icalrecurrencetype m_IteratorRule; // what libical's iterator or the stepper expand
    int m_RuleCount = 0;               // COUNT as the item states it
    icaltimetype m_Until;              // UNTIL as the item states it
    bool m_MonthsAdded = false;        // BYMONTH given to the iterator, not stated
    std::vector<int> m_SetPositions;   // applied here, see CSeries
    std::vector<int> m_MonthDays;
    int m_Count = 0; // applied here when one of the two above is
    bool m_Usable = false;
    // Where the walk from the series' beginning starts: DTSTART, or the
    // beginning of DTSTART's period when BYSETPOS counts the members of that
    // period that come before DTSTART.
    icaltimetype m_PeriodStart;
};

// The rules of a series. Nearly every series has one: it is kept in place,
// so that preparing a series for an expansion allocates nothing for it.
class CRulePlans
{
public:
    CRulePlans() = default;
    CRulePlans(const CRulePlans&) = delete;
    CRulePlans& operator=(const CRulePlans&) = delete;

    RulePlan& Add()
    {
        if (m_Count++ == 0)
            return m_First;
        m_More.emplace_back();
        return m_More.back();
    }
    size_t size() const { return m_Count; }
    const RulePlan& operator[](size_t i) const { return i == 0 ? m_First : m_More[i - 1]; }

    class const_iterator
    {
    public:
        const_iterator(const CRulePlans& plans, size_t i) : m_Plans(plans), m_Index(i) {}
        const RulePlan& operator*() const { return m_Plans[m_Index]; }
        const_iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_Index != other.m_Index; }

    private:
        const CRulePlans& m_Plans;
        size_t m_Index;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_Count); }

private:
    RulePlan m_First;
    std::vector<RulePlan> m_More;
    size_t m_Count = 0;
};

// The rule as the item states it, INTERVAL at least 1 (for messages).
icalrecurrencetype StatedRule(const RulePlan& plan)
{
    icalrecurrencetype rule = plan.m_IteratorRule;
    rule.until = plan.m_Until;
    rule.count = plan.m_RuleCount;
    for (size_t i = 0; i < plan.m_SetPositions.size(); ++i)
        rule.by_set_pos[i] = static_cast<short>(plan.m_SetPositions[i]);
    for (size_t i = 0; i < plan.m_MonthDays.size(); ++i)
        rule.by_month_day[i] = static_cast<short>(plan.m_MonthDays[i]);
    if (plan.m_MonthsAdded)
        ClearBy(rule.by_month, ICAL_BY_MONTH_SIZE);
    return rule;
}

// Its text, for messages.
const char* StatedRuleText(const RulePlan& plan)
{
    icalrecurrencetype rule = StatedRule(plan);
    return icalrecurrencetype_as_string(&rule);
}

// The recurrence set of one item.
//
// libical 3.0's iterator departs from RFC 5545 in ways that the set corrects
// around it:
// - after a time that falls into a daylight-saving gap it keeps the shifted
//   clock time for every later occurrence: the rule is expanded on floating
//   clock times and each occurrence is placed in DTSTART's zone afterwards
//   (so UNTIL is applied here, against the placed times);
// - it ignores BYSETPOS for DAILY, WEEKLY and shorter frequencies, and
//   negative BYMONTHDAY for DAILY and shorter ones: both are applied here,
//   and then COUNT too, since it counts what they leave; BYSETPOS counts in
//   each period's whole set, so the first period is gathered from its
//   beginning, also when DTSTART is not its first member;
// - a YEARLY rule with BYMONTHDAY and no BYMONTH stays in DTSTART's month:
//   it is given all twelve months, which the RFC implies;
// - it gets BYWEEKNO wrong: the rule stepper expands those rules.
// An item may have several RRULEs (older servers write them): the set is
// their union. With RDATE and no RRULE, the set is DTSTART and the RDATEs.
class CSeries
{
public:
    CSeries(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& fallbackStart)
        : CSeries(ReadSeriesFacts(component, rule), fallbackStart)
    {
    }

    CSeries(const SeriesFacts& facts, const wxDateTime& fallbackStart)
    {
        m_Task = facts.m_Task;
        m_Start = facts.m_Start;
        m_End = facts.m_End;
        m_EndTime = facts.m_EndTime;
        // A task without DTSTART recurs from its due time.
        const bool startless = icaltime_is_null_time(m_Start);
        m_Base = startless ? m_End : m_Start;
        m_OwnBase = !icaltime_is_null_time(m_Base);
        if (m_OwnBase)
            m_BaseTime = startless ? facts.m_EndTime : facts.m_StartTime;
        else if (fallbackStart.IsValid())
        {
            m_Base = DateTimeToIcalLike(fallbackStart, icaltime_null_time());
            m_BaseTime = CTimeConverter::DateTimeFromIcalTime(m_Base, nullptr);
        }
        m_AllDay = m_Base.is_date != 0;
        m_Zone = const_cast<icaltimezone*>(m_Base.zone);
        m_Clock = m_Base;
        m_Clock.zone = nullptr;

        for (const SeriesFacts::Excluded& excluded : facts.m_Excluded)
        {
            if (excluded.m_Ical.is_date || m_AllDay)
                m_ExcludedDays.push_back(DayKey(excluded.m_Ical));
            else
                m_ExcludedTimes.push_back(excluded.m_Time);
        }
        for (icaltimetype time : facts.m_Added)
        {
            if (m_AllDay && !time.is_date)
                time.is_date = 1;
            m_Added.push_back({time, CTimeConverter::DateTimeFromIcalTime(time, nullptr)});
        }

        for (const CStoredRule& stored : facts.m_Rules)
            AddPlan(stored);
        // Without a rule DTSTART is an occurrence of its own (with a rule,
        // the set is the one the rule gives).
        if (!facts.m_HasRuleProperty && !m_Added.empty() && !icaltime_is_null_time(m_Base))
            m_Added.push_back({m_Base, m_BaseTime});
        std::sort(m_Added.begin(), m_Added.end(),
                  [](const Occurrence& a, const Occurrence& b) { return a.m_Time < b.m_Time; });
    }

    bool IsValid() const { return m_BaseTime.IsValid(); }
    // Whether the series starts at a time of the item's own, not the caller's.
    bool HasOwnBase() const { return m_OwnBase; }
    bool IsAllDay() const { return m_AllDay; }
    bool IsTask() const { return m_Task; }
    const wxDateTime& BaseTime() const { return m_BaseTime; }
    const icaltimetype& StartIcal() const { return m_Start; }
    // False when a rule of the item cannot be expanded.
    bool IsExpandable() const { return m_Expandable; }
    // True when a rule has neither COUNT nor UNTIL.
    bool IsEndless() const
    {
        for (const RulePlan& plan : m_Plans)
        {
            if (plan.m_RuleCount == 0 && icaltime_is_null_time(plan.m_Until))
                return true;
        }
        return false;
    }
    // UNTIL of the series' one rule when that ends by UNTIL; null otherwise.
    icaltimetype OnlyUntil() const
    {
        if (m_Plans.size() != 1 || m_Plans[0].m_RuleCount != 0)
            return icaltime_null_time();
        return m_Plans[0].m_Until;
    }

    // Moves a series from DTSTART to the anchor.
    Shift ShiftTo(const wxDateTime& anchor) const
    {
        Shift shift;
        shift.m_Days = m_AllDay;
        if (!anchor.IsValid() || !m_BaseTime.IsValid())
            return shift;
        if (m_AllDay)
            shift.m_Amount = CCalendarManager::DifferenceInDays(m_BaseTime, anchor);
        else
            shift.m_Amount = (anchor - m_BaseTime).GetMilliseconds().GetValue();
        return shift;
    }

    // Distance from an occurrence's anchored time to its end: the item's
    // length less the anchor's shift, never negative (days for all-day items).
    Shift Length(const Shift& anchor) const
    {
        Shift length;
        length.m_Days = m_AllDay;
        // DTSTART, when the item has one, is the series' base.
        const wxDateTime start = icaltime_is_null_time(m_Start) ? wxInvalidDateTime : m_BaseTime;
        const wxDateTime& end = m_EndTime;
        long long amount = 0;
        if (start.IsValid() && end.IsValid())
            amount = m_AllDay ? CCalendarManager::DifferenceInDays(start, end)
                              : (end - start).GetMilliseconds().GetValue();
        else if (!m_Task && m_AllDay)
            amount = 1;
        length.m_Amount = std::max(0LL, amount - anchor.m_Amount);
        return length;
    }

    bool IsExcluded(const Occurrence& occurrence) const
    {
        if (!m_ExcludedDays.empty() && std::find(m_ExcludedDays.begin(), m_ExcludedDays.end(),
                                                 DayKey(occurrence.m_Ical)) != m_ExcludedDays.end())
            return true;
        return !m_ExcludedTimes.empty() && std::find(m_ExcludedTimes.begin(), m_ExcludedTimes.end(),
                                                     occurrence.m_Time) != m_ExcludedTimes.end();
    }

    // How an expansion ended, for a caller that learns the series' end from it.
    struct ExpandEnd
    {
        // Every source ran out: visit saw the series' last occurrence.
        bool m_RanOut = false;
        // Every rule was stepped by the rule stepper and a walk from the
        // series' beginning would have stayed within the step limit too.
        bool m_WholeWalkFits = true;
    };

    // Calls visit with every occurrence that starts at or after from (no
    // display zone), in ascending order, until visit returns false. Returns
    // false when the step limit cut the expansion short.
    // A series of one counted rule whose last occurrence starts at the clock
    // time lastClock (seconds read as UTC) steps from near from, not from its
    // first occurrence, when lastClock is given.
    template <class Visit>
    bool Expand(const wxDateTime& from, Visit visit, bool needTimes = true, ExpandEnd* end = nullptr,
                long long lastClock = LLONG_MIN) const
    {
        if (m_Plans.size() != 1 || !m_Added.empty())
            lastClock = LLONG_MIN;
        // Several rules are merged by their times.
        needTimes = needTimes || !m_Added.empty() || !m_ExcludedTimes.empty() || m_Plans.size() > 1;
        // Nearly every series has one rule: its stream (a few kilobytes with
        // the stepper) stays on the stack.
        size_t usable = 0;
        for (const RulePlan& plan : m_Plans)
            usable += plan.m_Usable ? 1 : 0;
        std::optional<CRuleStream> single;
        std::vector<std::unique_ptr<CRuleStream>> several;
        for (const RulePlan& plan : m_Plans)
        {
            if (!plan.m_Usable)
                continue;
            if (usable == 1)
                single.emplace(*this, plan, from, needTimes, lastClock);
            else
                several.emplace_back(new CRuleStream(*this, plan, from, needTimes));
        }
        const size_t count = single ? 1 : several.size();
        auto stream = [&](size_t i) -> CRuleStream& { return single ? *single : *several[i]; };
        Occurrence oneHead;
        bool oneLive = false;
        std::vector<Occurrence> manyHeads(single ? 0 : count);
        std::unique_ptr<bool[]> manyLive(single ? nullptr : new bool[count]());
        Occurrence* heads = single ? &oneHead : manyHeads.data();
        auto live = [&](size_t i) -> bool& { return single ? oneLive : manyLive[i]; };
        for (size_t i = 0; i < count; ++i)
            live(i) = stream(i).Next(heads[i]);
        size_t added = 0;
        while (added < m_Added.size() && from.IsValid() && m_Added[added].m_Time < from)
            ++added;

        wxDateTime last = wxInvalidDateTime;
        bool complete = true;
        bool ranOut = false;
        // The same occurrence from several sources counts once; one out of
        // order (an iterator's fault) is dropped, never handed to searches
        // that rely on the order.
        auto inOrder = [&last](const Occurrence& current)
        {
            if (last.IsValid() && current.m_Time.IsValid())
            {
                if (current.m_Time == last)
                    return false;
                if (current.m_Time < last)
                {
                    CLog::Debug("A recurrence rule gave an occurrence out of order; it is left out.");
                    return false;
                }
            }
            last = current.m_Time;
            return true;
        };
        if (single && m_Added.empty())
        {
            // One rule alone, as nearly every series has: its occurrences in
            // the order the loop below would take them.
            for (;;)
            {
                if (!oneLive)
                {
                    ranOut = true;
                    break;
                }
                const Occurrence current = oneHead;
                oneLive = single->Next(oneHead);
                if (!inOrder(current) || IsExcluded(current))
                    continue;
                if (!visit(current))
                    break;
            }
        }
        else
        {
            for (;;)
            {
                // The earliest of the rules' next occurrences.
                size_t earliest = count;
                for (size_t i = 0; i < count; ++i)
                {
                    if (live(i) && (earliest == count || heads[i].m_Time < heads[earliest].m_Time))
                        earliest = i;
                }
                Occurrence current;
                if (earliest < count &&
                    (added >= m_Added.size() || heads[earliest].m_Time <= m_Added[added].m_Time))
                {
                    current = heads[earliest];
                    live(earliest) = stream(earliest).Next(heads[earliest]);
                }
                else if (added < m_Added.size())
                    current = m_Added[added++];
                else
                {
                    ranOut = true;
                    break;
                }
                if (!inOrder(current) || IsExcluded(current))
                    continue;
                if (!visit(current))
                    break;
            }
        }
        for (size_t i = 0; i < count; ++i)
            complete = complete && stream(i).IsComplete();
        if (end)
        {
            end->m_RanOut = ranOut;
            end->m_WholeWalkFits = true;
            for (size_t i = 0; i < count; ++i)
                end->m_WholeWalkFits = end->m_WholeWalkFits && stream(i).WholeWalkFits();
        }
        return complete;
    }

    // First occurrence, moved by shift, at or after bound (after it when
    // strict); invalid when none.
    wxDateTime First(const Shift& shift, const wxDateTime& bound, bool strict) const
    {
        wxDateTime result = wxInvalidDateTime;
        // Start a day early: the shift and daylight-saving changes move
        // occurrences against the bound.
        const wxDateTime from = CTimeConverter::AddLocalDays(shift.Apply(bound, -1), -1);
        Expand(from,
               [&](const Occurrence& occurrence)
               {
                   const wxDateTime time = shift.Apply(occurrence.m_Time);
                   if (time < bound || (strict && time == bound))
                       return true;
                   result = time;
                   return false;
               });
        return result;
    }

    // The shift under which current is an occurrence: DTSTART's, or for a task
    // with DTSTART and DUE also DUE's. DTSTART's when neither fits.
    Shift MatchShift(const wxDateTime& current) const
    {
        const Shift startShift = ShiftTo(m_BaseTime);
        std::vector<Shift> shifts{startShift};
        if (m_Task && !icaltime_is_null_time(m_Start) && !icaltime_is_null_time(m_End))
            shifts.push_back(ShiftTo(CTimeConverter::DateTimeFromIcalTime(m_End, nullptr)));
        for (const Shift& shift : shifts)
        {
            const wxDateTime first = First(shift, current, false);
            if (first.IsValid() && (first == current || (m_AllDay && first.IsSameDate(current))))
                return shift;
        }
        return startShift;
    }

private:
    void AddPlan(const CStoredRule& stored)
    {
        RulePlan& plan = m_Plans.Add();
        // The rule is read where the plan keeps it (libical's rule takes a
        // few kilobytes, and every expansion prepares its series anew): what
        // the checks read of the stated rule, before the plan changes it.
        icalrecurrencetype& rule = plan.m_IteratorRule;
        stored.Restore(rule);
        const bool recurs = rule.freq != ICAL_NO_RECURRENCE;
        plan.m_Usable = recurs && !icaltime_is_null_time(m_Base);
        // BYWEEKNO belongs to yearly rules only (RFC 5545).
        const bool misplacedWeeks =
            IsBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) && rule.freq != ICAL_YEARLY_RECURRENCE;
        const bool refused =
            plan.m_Usable && (misplacedWeeks || IsTooSlow(rule) || !DayPartsCanMatch(rule, m_Base.year));
        PrepareIteratorRule(plan);
        if (refused)
        {
            CLog::DebugArgs(L"Recurrence rule not expanded: %S", StatedRuleText(plan));
            plan.m_Usable = false;
        }
        if (!plan.m_Usable && recurs)
            m_Expandable = false;
    }

    // Turns the plan's rule, as stated, into the rule handed to libical and
    // the parts applied here instead. Each stated part is read before the
    // plan's rule changes it.
    void PrepareIteratorRule(RulePlan& plan) const
    {
        const icalrecurrencetype& rule = plan.m_IteratorRule;
        if (plan.m_IteratorRule.interval < 1)
            plan.m_IteratorRule.interval = 1;
        plan.m_RuleCount = rule.count;
        plan.m_Until = rule.until;
        plan.m_IteratorRule.until = icaltime_null_time();
        const bool shortFrequency = rule.freq <= ICAL_WEEKLY_RECURRENCE;
        if (shortFrequency && IsBy(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
        {
            plan.m_SetPositions = Values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
            ClearBy(plan.m_IteratorRule.by_set_pos, ICAL_BY_SETPOS_SIZE);
        }
        if (rule.freq <= ICAL_DAILY_RECURRENCE && IsBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE))
        {
            plan.m_MonthDays = Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
            ClearBy(plan.m_IteratorRule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        }
        if (!plan.m_SetPositions.empty() || !plan.m_MonthDays.empty())
        {
            plan.m_Count = rule.count;
            plan.m_IteratorRule.count = 0;
        }
        if (rule.freq == ICAL_YEARLY_RECURRENCE && IsBy(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) &&
            !IsBy(rule.by_month, ICAL_BY_MONTH_SIZE) && !IsBy(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) &&
            !IsBy(rule.by_year_day, ICAL_BY_YEARDAY_SIZE))
        {
            for (int month = 1; month <= 12; ++month)
                plan.m_IteratorRule.by_month[month - 1] = static_cast<short>(month);
            plan.m_MonthsAdded = true;
        }

        // The members of DTSTART's period that come before it count for
        // BYSETPOS: the walk starts where the period starts, in the parts
        // that the rule expands (the others DTSTART gives).
        plan.m_PeriodStart = m_Clock;
        if (plan.m_SetPositions.empty() || m_Clock.is_date)
            return;
        icaltimetype& start = plan.m_PeriodStart;
        const bool hours = IsBy(rule.by_hour, ICAL_BY_HOUR_SIZE);
        const bool minutes = IsBy(rule.by_minute, ICAL_BY_MINUTE_SIZE);
        const bool seconds = IsBy(rule.by_second, ICAL_BY_SECOND_SIZE);
        switch (rule.freq)
        {
        case ICAL_WEEKLY_RECURRENCE:
            if (IsBy(rule.by_day, ICAL_BY_DAY_SIZE))
            {
                const long long day = CUtil::DaysFromCivil(start.year, start.month, start.day);
                const int weekday = static_cast<int>(((day % 7) + 7 + 4) % 7) + 1; // 1 = Sunday
                const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
                CUtil::CivilFromDays(day - (weekday - weekStart + 7) % 7, start.year, start.month, start.day);
            }
            // The hours, minutes and seconds of each day as well.
            [[fallthrough]];
        case ICAL_DAILY_RECURRENCE:
            if (hours)
                start.hour = 0;
            [[fallthrough]];
        case ICAL_HOURLY_RECURRENCE:
            if (minutes)
                start.minute = 0;
            [[fallthrough]];
        case ICAL_MINUTELY_RECURRENCE:
            if (seconds)
                start.second = 0;
            break;
        default:
            break;
        }
    }

    // The period a BYSETPOS position counts in, for the short frequencies.
    static long long PeriodKey(const icalrecurrencetype& rule, const icaltimetype& time)
    {
        const long long day = CUtil::DaysFromCivil(time.year, time.month, time.day);
        switch (rule.freq)
        {
        case ICAL_WEEKLY_RECURRENCE:
        {
            const int weekday = static_cast<int>(((day % 7) + 7 + 4) % 7) + 1; // 1 = Sunday
            const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
            return day - (weekday - weekStart + 7) % 7;
        }
        case ICAL_DAILY_RECURRENCE:
            return day;
        case ICAL_HOURLY_RECURRENCE:
            return day * 24 + time.hour;
        case ICAL_MINUTELY_RECURRENCE:
            return (day * 24 + time.hour) * 60 + time.minute;
        default:
            return ((day * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
        }
    }

    // One rule's occurrences in order, with the corrections applied.
    class CRuleStream
    {
    public:
        // Without needTimes (and without from or UNTIL) occurrences carry
        // their libical time only.
        CRuleStream(const CSeries& series, const RulePlan& plan, const wxDateTime& from, bool needTimes,
                    long long lastClock = LLONG_MIN)
            : m_Series(series), m_Plan(plan), m_From(from), m_HasUntil(!icaltime_is_null_time(plan.m_Until)),
              m_NeedTimes(needTimes || from.IsValid() || m_HasUntil),
              m_Converter(series.m_AllDay ? nullptr : series.m_Zone)
        {
            // Clock times (fields read as UTC) this far before from lie before
            // it in any zone; those before UNTIL's clock by as much cannot be
            // after it.
            const long long margin = 2 * 86400;
            if (from.IsValid())
                m_SkipBefore = (from.GetValue() / 1000).GetValue() - margin;
            const icaltimetype& until = plan.m_Until;
            m_UntilClear = m_HasUntil ? ClockSeconds(until) - margin : LLONG_MAX;
            if (m_HasUntil && !until.is_date && until.zone)
                m_UntilTime = CTimeConverter::DateTimeFromIcalTime(until, nullptr);
            if (!plan.m_Usable)
                return;
            // Starting near the wanted range saves most of the walk, but a
            // count needs the whole walk (libical refuses it then), unless the
            // last occurrence is known: the stepper then goes without the
            // count and stops after that one. A week before, so that the
            // BYSETPOS period around from is complete.
            const bool supported = CRuleStepper::Supports(plan.m_IteratorRule);
            const bool bounded =
                supported && lastClock != LLONG_MIN && plan.m_RuleCount > 0 && plan.m_Count == 0;
            const bool jump =
                (plan.m_RuleCount == 0 || bounded) && from.IsValid() && from > series.m_BaseTime;
            icaltimetype start = icaltime_null_time();
            if (jump)
            {
                start = DateTimeToIcalLike(CTimeConverter::AddLocalDays(from, -8), series.m_Base);
                start.zone = nullptr;
            }
            if (supported)
            {
                m_Stepper.emplace(plan.m_IteratorRule, plan.m_PeriodStart);
                // The stepper's days serve as they are unless BYSETPOS or
                // BYMONTHDAY are applied here; its occurrences all have the
                // time of day of the walk's start.
                m_DaySteps = plan.m_SetPositions.empty() && plan.m_MonthDays.empty();
                const icaltimetype& first = plan.m_PeriodStart;
                m_TimeOfDay = first.is_date ? 0 : first.hour * 3600 + first.minute * 60 + first.second;
                if (bounded)
                {
                    m_Stepper->ForgetCount();
                    m_LastClock = lastClock;
                }
                if (jump && m_Stepper->SetStart(start))
                {
                    const icaltimetype& first = plan.m_PeriodStart;
                    m_SkippedDays = CUtil::DaysFromCivil(start.year, start.month, start.day) -
                                    CUtil::DaysFromCivil(first.year, first.month, first.day);
                }
                return;
            }
            m_Iterator = icalrecur_iterator_new(plan.m_IteratorRule, plan.m_PeriodStart);
            if (!m_Iterator)
            {
                CLog::DebugArgs(
                    L"Recurrence rule not expanded: %S",
                    StatedRuleText(plan));
                m_Complete = false;
                return;
            }
            if (jump)
                icalrecur_iterator_set_start(m_Iterator, start);
        }
        ~CRuleStream()
        {
            if (m_Iterator)
                icalrecur_iterator_free(m_Iterator);
        }
        CRuleStream(const CRuleStream&) = delete;
        CRuleStream& operator=(const CRuleStream&) = delete;

        bool IsComplete() const { return m_Complete; }
        // Whether a walk of this rule from the series' beginning would have
        // stayed within the step limit: the stepper steps at most once a day,
        // so the days passed over by the jump bound the steps saved.
        bool WholeWalkFits() const
        {
            return m_Stepper && m_Complete && m_SkippedDays >= 0 && m_SkippedDays + m_Steps + 16 < c_MaxSteps;
        }

        bool Next(Occurrence& result)
        {
            for (;;)
            {
                // The stepper's days need no fields until one is kept.
                long long day = 0;
                icaltimetype clock;
                if (m_DaySteps ? !RawDay(day) : !Selected(clock))
                    return false;
                // Members of DTSTART's period before it only counted for
                // BYSETPOS. The stepper's days ascend at one time of day:
                // once one reaches DTSTART, every later one does.
                if (!m_PastStart)
                {
                    if (m_DaySteps)
                        m_Stepper->OccurrenceOn(day, clock);
                    if (icaltime_compare(clock, m_Series.m_Clock) < 0)
                        continue;
                    m_PastStart = m_DaySteps;
                }
                if (m_Plan.m_Count > 0 && ++m_Counted > m_Plan.m_Count)
                    return Finish();
                // Walking up to from (a count cannot jump there): the many
                // occurrences clearly before it need no conversion.
                const long long clockSeconds = m_DaySteps ? day * 86400 + m_TimeOfDay : ClockSeconds(clock);
                if (clockSeconds > m_LastClock)
                    return Finish();
                if (clockSeconds < m_SkipBefore && clockSeconds < m_UntilClear)
                    continue;
                if (m_DaySteps)
                    m_Stepper->OccurrenceOn(day, clock);
                icaltimetype placed = clock;
                placed.zone = m_Series.m_Zone;
                if (!m_NeedTimes)
                {
                    result = {placed, wxInvalidDateTime};
                    return true;
                }
                result = {placed, m_DaySteps ? m_Converter.FromClock(placed, clockSeconds)
                                             : m_Converter.FromIcalTime(placed)};
                if (AfterUntil(clock, result.m_Time))
                    return Finish();
                if (!m_From.IsValid() || result.m_Time >= m_From)
                    return true;
            }
        }

    private:
        bool Finish()
        {
            m_Done = true;
            m_Ready.clear();
            return false;
        }

        bool AfterUntil(const icaltimetype& clock, const wxDateTime& time) const
        {
            if (!m_HasUntil)
                return false;
            const icaltimetype& until = m_Plan.m_Until;
            if (until.is_date)
                return DayKey(clock) > DayKey(until);
            if (until.zone)
                return time > m_UntilTime;
            icaltimetype floating = clock;
            floating.is_date = 0;
            return icaltime_compare(floating, until) > 0;
        }

        // Counts a step; false when the step limit is passed.
        bool Step()
        {
            if (++m_Steps <= c_MaxSteps)
                return true;
            m_Complete = false;
            CLog::DebugArgs(L"Recurrence expansion stopped after %i steps: %S", c_MaxSteps,
                            StatedRuleText(m_Plan));
            return Finish();
        }

        // The stepper's next day, when no month days are applied here.
        bool RawDay(long long& day)
        {
            if (m_Done || !Step())
                return false;
            return m_Stepper->NextDay(day) || Finish();
        }

        // The next raw occurrence that passes the month days.
        bool Raw(icaltimetype& result)
        {
            while (!m_Done && (m_Iterator || m_Stepper))
            {
                if (!Step())
                    return false;
                if (m_Stepper)
                {
                    if (!m_Stepper->Next(result))
                        return Finish();
                }
                else
                {
                    result = icalrecur_iterator_next(m_Iterator);
                    if (icaltime_is_null_time(result))
                        return Finish();
                }
                if (MonthDayMatches(result))
                    return true;
            }
            return false;
        }

        bool MonthDayMatches(const icaltimetype& time) const
        {
            if (m_Plan.m_MonthDays.empty())
                return true;
            const int length = icaltime_days_in_month(time.month, time.year);
            for (int day : m_Plan.m_MonthDays)
            {
                if (day == time.day || day == time.day - length - 1)
                    return true;
            }
            return false;
        }

        // The next occurrence after BYSETPOS: whole periods are gathered and
        // the positions picked from each.
        bool Selected(icaltimetype& result)
        {
            if (m_Plan.m_SetPositions.empty())
                return Raw(result);
            while (m_Ready.empty())
            {
                std::vector<icaltimetype> period;
                if (m_HaveLookahead)
                {
                    period.push_back(m_Lookahead);
                    m_HaveLookahead = false;
                }
                else
                {
                    icaltimetype first;
                    if (!Raw(first))
                        return false;
                    period.push_back(first);
                }
                const long long key = PeriodKey(m_Plan.m_IteratorRule, period.front());
                icaltimetype next;
                while (Raw(next))
                {
                    if (PeriodKey(m_Plan.m_IteratorRule, next) != key)
                    {
                        m_Lookahead = next;
                        m_HaveLookahead = true;
                        break;
                    }
                    period.push_back(next);
                }
                std::vector<int> picked;
                const int size = static_cast<int>(period.size());
                for (int position : m_Plan.m_SetPositions)
                {
                    const int index = position > 0 ? position - 1 : size + position;
                    if (index >= 0 && index < size)
                        picked.push_back(index);
                }
                std::sort(picked.begin(), picked.end());
                picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
                for (int index : picked)
                    m_Ready.push_back(period[index]);
                if (m_Ready.empty() && !m_HaveLookahead)
                    return false;
            }
            result = m_Ready.front();
            m_Ready.erase(m_Ready.begin());
            return true;
        }

        const CSeries& m_Series;
        const RulePlan& m_Plan;
        wxDateTime m_From;
        bool m_HasUntil;
        bool m_NeedTimes;
        wxDateTime m_UntilTime; // UNTIL of a zone, converted once
        CClockConverter m_Converter;
        long long m_SkipBefore = LLONG_MIN;
        long long m_UntilClear = LLONG_MAX;
        long long m_LastClock = LLONG_MAX; // the series' last occurrence, when it stands for the count
        icalrecur_iterator* m_Iterator = nullptr;
        // Takes the iterator's place for the rule shapes it expands.
        std::optional<CRuleStepper> m_Stepper;
        bool m_DaySteps = false;  // the stepper's days serve as they are
        int m_TimeOfDay = 0;      // seconds, of the stepper's occurrences
        bool m_PastStart = false; // a stepper's occurrence reached DTSTART
        bool m_Done = false;
        bool m_Complete = true;
        int m_Steps = 0;
        long long m_SkippedDays = 0; // days the walk jumped over
        int m_Counted = 0;
        std::vector<icaltimetype> m_Ready;
        icaltimetype m_Lookahead = icaltime_null_time();
        bool m_HaveLookahead = false;
    };

    CRulePlans m_Plans;
    bool m_Expandable = true;
    bool m_OwnBase = false;
    bool m_Task = false;
    bool m_AllDay = false;
    icaltimetype m_Start;
    icaltimetype m_End;
    icaltimetype m_Base;
    icaltimetype m_Clock;
    icaltimezone* m_Zone = nullptr;
    wxDateTime m_BaseTime;
    wxDateTime m_EndTime; // m_End without display zone
    std::vector<int> m_ExcludedDays;
    std::vector<wxDateTime> m_ExcludedTimes;
    std::vector<Occurrence> m_Added;
};

// The item's first RRULE; a rule without frequency when it recurs by RDATE
// alone.
icalrecurrencetype ComponentRule(icalcomponent* component)
{
    icalrecurrencetype rule;
    if (!CCalendarManager::GetOwnRule(component, rule))
        icalrecurrencetype_clear(&rule);
    return rule;
}

// Whether one of the rules the series unites has neither COUNT nor UNTIL, as
// CSeries::IsEndless tells, without preparing the series: most series never
// end, and their end is asked for every item handed in.
bool HasEndlessRule(icalcomponent* component)
{
    bool first = true;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(p);
        if (!value || icalvalue_isa(value) == ICAL_NO_VALUE)
        {
            // The series takes its first rule from the first RRULE only.
            first = false;
            continue;
        }
        const icalrecurrencetype rule = icalvalue_get_recur(value);
        const bool counted = first ? rule.freq != ICAL_NO_RECURRENCE : true;
        first = false;
        if (counted && rule.count == 0 && icaltime_is_null_time(rule.until))
            return true;
    }
    return false;
}

// The item's own start and end as CalculateEndTime reads them: in the
// display zone, either standing in for the other when one is missing, and an
// all-day event at least a day long.
struct ItemSpan
{
    wxDateTime m_Start;
    wxDateTime m_End;
    bool m_AllDay = false;
};

bool ReadItemSpan(icalcomponent* component, icaltimezone* zone, ItemSpan& span)
{
    const bool event = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
    const icaltimetype startIcal = PropertyTime(component, ICAL_DTSTART_PROPERTY);
    const icaltimetype endIcal = EndTime(component, startIcal);
    wxDateTime start = CTimeConverter::DateTimeFromIcalTime(startIcal, zone);
    wxDateTime end = CTimeConverter::DateTimeFromIcalTime(endIcal, zone);
    const bool allDay = (!icaltime_is_null_time(startIcal) ? startIcal : endIcal).is_date != 0;
    const bool missing = !start.IsValid() || !end.IsValid();
    if (!start.IsValid())
        start = end;
    if (!end.IsValid())
        end = start;
    if (!start.IsValid())
        return false;
    if ((missing || start == end) && allDay && event)
        end += wxDateSpan::Day();
    span.m_Start = start;
    span.m_End = end;
    span.m_AllDay = allDay;
    return true;
}

// The end of the occurrence that starts at last (a time of the expansion).
wxDateTime EndOfOccurrence(const ItemSpan& span, const icaltimetype& last, icaltimezone* zone)
{
    const wxDateTime lastStart = CTimeConverter::DateTimeFromIcalTime(last, zone);
    if (span.m_AllDay)
        return lastStart + wxDateSpan::Days(CCalendarManager::DifferenceInDays(span.m_Start, span.m_End));
    return lastStart + (span.m_End - span.m_Start);
}

} // namespace

int CCalendarManager::DifferenceInDays(const wxDateTime& a, const wxDateTime& b)
{
    return CUtil::DifferenceInDays(a, b);
}

bool CCalendarManager::IsExceptionDate(icalcomponent* component, const wxDateTime& date)
{
    if (!component || !date.IsValid())
        return false;
    const icaltimetype start = PropertyTime(component, ICAL_DTSTART_PROPERTY);
    const bool allDay = start.is_date != 0;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        if (!icalproperty_get_value(p))
            continue;
        const icaltimetype time = CTimeConverter::GetPropertyTime(p);
        const wxDateTime excluded = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        if (!excluded.IsValid())
            continue;
        if (time.is_date || allDay)
        {
            if (time.year == date.GetYear() && time.month == date.GetMonth() + 1 && time.day == date.GetDay())
                return true;
        }
        else if (excluded == date)
            return true;
    }
    return false;
}

namespace
{
wxDateTime NearestOfSeries(const CSeries& series, const wxDateTime& start, const wxDateTime& date)
{
    if (!series.IsValid())
        return wxInvalidDateTime;
    const Shift shift = series.ShiftTo(start.IsValid() ? start : series.BaseTime());
    const Shift length = series.Length(shift);
    wxDateTime result = wxInvalidDateTime;
    const wxDateTime from = CTimeConverter::AddLocalDays(length.Apply(shift.Apply(date, -1), -1), -1);
    series.Expand(from,
                  [&](const Occurrence& occurrence)
                  {
                      const wxDateTime time = shift.Apply(occurrence.m_Time);
                      const wxDateTime end = length.Apply(time);
                      const bool touches = series.IsTask() ? end >= date : (end > date || time == date);
                      if (!touches)
                          return true;
                      result = time;
                      return false;
                  });
    return result;
}

wxDateTime NextFromTodayOfSeries(const CSeries& series, const wxDateTime& occurrence)
{
    if (!series.IsValid())
        return wxInvalidDateTime;
    const wxDateTime now = CClock::Now();
    return series.First(series.MatchShift(occurrence), occurrence < now ? now : occurrence, false);
}
} // namespace

wxDateTime CCalendarManager::CalculateNearestDate(icalcomponent* component, const icalrecurrencetype& rule,
                                                  const wxDateTime& start, const wxDateTime& date)
{
    if (!component || !date.IsValid())
        return wxInvalidDateTime;
    return NearestOfSeries(CSeries(component, rule, start), start, date);
}

wxDateTime CCalendarManager::CalculateNextDate(icalcomponent* component, const icalrecurrencetype& rule,
                                               const wxDateTime& current, int startWeekday, bool allDay)
{
    if (!component || !current.IsValid())
        return wxInvalidDateTime;
    const CSeries series(component, rule, current);
    if (!series.IsValid())
        return wxInvalidDateTime;
    return series.First(series.MatchShift(current), current, true);
}

wxDateTime CCalendarManager::CalculateNextDateFromToday(icalcomponent* component,
                                                        const icalrecurrencetype& rule,
                                                        const wxDateTime& occurrence, bool allDay)
{
    if (!component || !occurrence.IsValid())
        return wxInvalidDateTime;
    return NextFromTodayOfSeries(CSeries(component, rule, occurrence), occurrence);
}

namespace
{
// CalculateEndTime; lastClock, when given, gets the clock time (seconds read
// as UTC) of the last occurrence's start when the end is that occurrence's.
wxDateTime WorkOutEndTime(icalcomponent* component, icaltimezone* zone, long long* lastClock)
{
    if (!component)
        return wxInvalidDateTime;
    ItemSpan span;
    if (!ReadItemSpan(component, zone, span))
        return wxInvalidDateTime;
    if (!CCalendarManager::HasRecurrence(component))
        return span.m_End;
    if (HasEndlessRule(component))
        return wxInvalidDateTime;

    const CSeries series(component, ComponentRule(component), wxInvalidDateTime);
    if (series.IsEndless())
        return wxInvalidDateTime;
    bool found = false;
    icaltimetype last = icaltime_null_time();
    const auto keepLast = [&](const Occurrence& occurrence)
    {
        found = true;
        last = occurrence.m_Ical;
        return true;
    };
    bool complete = false;
    // A series that ends by UNTIL has its last occurrence shortly before
    // UNTIL: the walk starts there (libical allows that without COUNT) and
    // goes back further only when that stretch holds no occurrence.
    const wxDateTime until = CTimeConverter::DateTimeFromIcalTime(series.OnlyUntil(), nullptr);
    if (until.IsValid())
    {
        for (int days : {40, 800, 8000})
        {
            const wxDateTime from = until - wxDateSpan::Days(days);
            if (from <= series.BaseTime())
                break;
            complete = series.Expand(from, keepLast);
            if (found || !complete)
                break;
        }
    }
    if (!found)
        complete = series.Expand(wxInvalidDateTime, keepLast, false);
    if (!complete)
        return wxInvalidDateTime;
    if (!found)
        return span.m_End;
    if (lastClock)
        *lastClock = ClockSeconds(last);
    return EndOfOccurrence(span, last, zone);
}
} // namespace

wxDateTime CCalendarManager::CalculateEndTime(icalcomponent* component, icaltimezone* zone)
{
    return WorkOutEndTime(component, zone, nullptr);
}

const wxDateTime& CCalendarManager::FinalEnd(CalendarComponent* component)
{
    CalendarComponentTimes& times = GetTimes(component);
    if (!times.m_FinalEndKnown)
    {
        long long lastClock = LLONG_MIN;
        times.m_FinalEnd =
            WorkOutEndTime(component->m_Component, CTimeConverter::FindTimeZone(component), &lastClock);
        times.m_FinalClock = times.m_FinalEnd.IsValid() ? lastClock : INT64_MIN;
        times.m_FinalEndKnown = true;
    }
    return times.m_FinalEnd;
}

wxDateTime CCalendarManager::CalculateDueTime(icalcomponent* component, icaltimezone* zone)
{
    if (!component)
        return wxInvalidDateTime;
    const icaltimetype dueIcal = PropertyTime(component, ICAL_DUE_PROPERTY);
    if (icaltime_is_null_time(dueIcal))
        return wxInvalidDateTime;
    const wxDateTime due = CTimeConverter::DateTimeFromIcalTime(dueIcal, zone);
    const wxDateTime completed =
        CTimeConverter::DateTimeFromIcalTime(PropertyTime(component, ICAL_COMPLETED_PROPERTY), zone);
    if (!HasRecurrence(component) || !completed.IsValid() || !due.IsValid())
        return due;

    // Occurrences are counted by their due times: the rule's instances moved by
    // DUE minus DTSTART, all in the display zone.
    const CSeries series(component, ComponentRule(component), wxInvalidDateTime);
    const wxDateTime start = CTimeConverter::DateTimeFromIcalTime(series.StartIcal(), zone);
    const bool allDay = dueIcal.is_date != 0;
    const auto toDue = [&](const Occurrence& occurrence)
    {
        const wxDateTime time = CTimeConverter::DateTimeFromIcalTime(occurrence.m_Ical, zone);
        if (!start.IsValid())
            return time;
        if (allDay)
            return time + wxDateSpan::Days(DifferenceInDays(start, due));
        return time + (due - start);
    };
    const wxDateTime limit = completed + wxTimeSpan::Milliseconds(86399000);

    wxDateTime result = wxInvalidDateTime;
    wxDateTime last = wxInvalidDateTime;
    // The display zone and the distance from DTSTART to DUE move due times
    // against the expansion's own times: start the walk well before.
    wxDateTime from = limit - wxDateSpan::Days(2);
    if (start.IsValid())
        from -= due - start;
    series.Expand(from,
                  [&](const Occurrence& occurrence)
                  {
                      const wxDateTime time = toDue(occurrence);
                      if (time < limit)
                      {
                          last = time;
                          return true;
                      }
                      result = time;
                      return false;
                  });
    if (result.IsValid())
        return result;
    if (!last.IsValid())
    {
        // The series ended before the walk's start: its last occurrence.
        series.Expand(wxInvalidDateTime,
                      [&](const Occurrence& occurrence)
                      {
                          last = toDue(occurrence);
                          return true;
                      });
    }
    return last.IsValid() ? last : due;
}

namespace
{
// CalculateOccurrences of a series read from component.
bool OccurrencesOfSeries(const CSeries& series, icalcomponent* component, const wxDateTime& start,
                         const wxDateTime& rangeStart, const wxDateTime& rangeEnd,
                         std::vector<wxDateTime>& result, const CalendarComponent* own, wxDateTime* seriesEnd,
                         bool* goesOn)
{
    if (!series.IsValid())
        return true;
    const Shift shift = series.ShiftTo(start.IsValid() ? start : series.BaseTime());
    const Shift length = series.Length(shift);
    const wxDateTime from = CTimeConverter::AddLocalDays(length.Apply(shift.Apply(rangeStart, -1), -1), -1);
    bool visited = false;
    icaltimetype last = icaltime_null_time();
    CSeries::ExpandEnd how;
    // The rule is own's: its last occurrence, when known, bounds a count.
    const long long lastClock =
        own && own->m_Times.m_FinalEndKnown ? static_cast<long long>(own->m_Times.m_FinalClock) : LLONG_MIN;
    const bool complete = series.Expand(
        from,
        [&](const Occurrence& occurrence)
        {
            const wxDateTime time = shift.Apply(occurrence.m_Time);
            if (time >= rangeEnd)
            {
                if (goesOn)
                    *goesOn = true;
                return false;
            }
            visited = true;
            last = occurrence.m_Ical;
            // An occurrence from the range's start on touches it whatever its
            // length: only those before it need their end.
            if (time >= rangeStart)
            {
                result.push_back(time);
                return true;
            }
            const wxDateTime end = length.Apply(time);
            if (series.IsTask() ? end >= rangeStart : end > rangeStart)
                result.push_back(time);
            return true;
        },
        true, seriesEnd ? &how : nullptr, lastClock);
    // A series that ran out within the range ends with the last occurrence
    // seen: its end is the one CalculateEndTime would walk to find, when its
    // walk could not have been cut short where this one was not.
    if (seriesEnd && complete && series.IsExpandable() && how.m_RanOut && how.m_WholeWalkFits && visited &&
        series.HasOwnBase() && !series.IsEndless() && CCalendarManager::HasRecurrence(component) &&
        !HasEndlessRule(component))
    {
        icaltimezone* zone = CTimeConverter::FindTimeZone(own);
        ItemSpan span;
        if (ReadItemSpan(component, zone, span))
            *seriesEnd = EndOfOccurrence(span, last, zone);
    }
    return complete && series.IsExpandable();
}
} // namespace

bool CCalendarManager::CalculateOccurrences(icalcomponent* component, const icalrecurrencetype& rule,
                                            const wxDateTime& start, const wxDateTime& rangeStart,
                                            const wxDateTime& rangeEnd, std::vector<wxDateTime>& result,
                                            const CalendarComponent* own, wxDateTime* seriesEnd, bool* goesOn)
{
    if (goesOn)
        *goesOn = false;
    if (!component || !rangeStart.IsValid() || !rangeEnd.IsValid())
        return true;
    return OccurrencesOfSeries(CSeries(component, rule, start), component, start, rangeStart, rangeEnd,
                               result, own, seriesEnd, goesOn);
}

namespace
{
// Keeps the facts read of a record's item with its times and gives the kept
// ones, unless a rule points into the item (RSCALE is libical's text of the
// property's value): those are read from the item every time.
const SeriesFacts* Keep(CalendarComponentTimes& times, SeriesFacts& facts)
{
    for (const CStoredRule& stored : facts.m_Rules)
    {
        if (!stored.StandsAlone())
            return &facts;
    }
    times.m_SeriesFacts.reset(new SeriesFacts(std::move(facts)));
    return times.m_SeriesFacts.get();
}
} // namespace

void CCalendarManager::KeepSeries(CalendarComponent* component, const icalrecurrencetype& rule)
{
    CalendarComponentTimes& times = GetTimes(component);
    if (times.m_SeriesFacts || !component->m_Component)
        return;
    SeriesFacts facts = ReadSeriesFacts(component->m_Component, rule);
    Keep(times, facts);
}

void CCalendarManager::KeepExclusion(CalendarComponent* component, icalproperty* exdate)
{
    CalendarComponentTimes& times = GetTimes(component);
    SeriesFacts* facts = times.m_SeriesFacts.get();
    SeriesFacts::Excluded excluded;
    if (facts && ReadExcluded(exdate, excluded))
        facts->m_Excluded.push_back(excluded);
}

bool CCalendarManager::CalculateOwnOccurrences(CalendarComponent* own, const wxDateTime& start,
                                               const wxDateTime& rangeStart, const wxDateTime& rangeEnd,
                                               std::vector<wxDateTime>& result, wxDateTime* seriesEnd,
                                               bool* goesOn, bool& recurs)
{
    recurs = false;
    if (goesOn)
        *goesOn = false;
    if (!own || !own->m_Component)
        return true;
    CalendarComponentTimes& times = GetTimes(own);
    const SeriesFacts* facts = times.m_SeriesFacts.get();
    SeriesFacts read;
    if (!facts)
    {
        icalrecurrencetype rule;
        if (!GetOwnRule(own->m_Component, rule))
            return true;
        read = ReadSeriesFacts(own->m_Component, rule);
        facts = Keep(times, read);
    }
    recurs = true;
    if (!rangeStart.IsValid() || !rangeEnd.IsValid())
        return true;
    return OccurrencesOfSeries(CSeries(*facts, start), own->m_Component, start, rangeStart, rangeEnd, result,
                               own, seriesEnd, goesOn);
}

namespace
{
// The kept series of a stored item (read from the item on first use); null
// for an item that does not recur. read holds facts that cannot be kept.
const SeriesFacts* OwnSeriesFacts(CalendarComponent* own, SeriesFacts& read)
{
    if (!own || !own->m_Component)
        return nullptr;
    CalendarComponentTimes& times = CCalendarManager::GetTimes(own);
    if (const SeriesFacts* kept = times.m_SeriesFacts.get())
        return kept;
    icalrecurrencetype rule;
    if (!CCalendarManager::GetOwnRule(own->m_Component, rule))
        return nullptr;
    read = ReadSeriesFacts(own->m_Component, rule);
    return Keep(times, read);
}
} // namespace

wxDateTime CCalendarManager::CalculateOwnNearestDate(CalendarComponent* own, const wxDateTime& start,
                                                     const wxDateTime& date)
{
    SeriesFacts read;
    const SeriesFacts* facts = date.IsValid() ? OwnSeriesFacts(own, read) : nullptr;
    return facts ? NearestOfSeries(CSeries(*facts, start), start, date) : wxDateTime(wxInvalidDateTime);
}

wxDateTime CCalendarManager::CalculateOwnNextDateFromToday(CalendarComponent* own, const wxDateTime& occurrence)
{
    SeriesFacts read;
    const SeriesFacts* facts = occurrence.IsValid() ? OwnSeriesFacts(own, read) : nullptr;
    return facts ? NextFromTodayOfSeries(CSeries(*facts, occurrence), occurrence) : wxDateTime(wxInvalidDateTime);
}
