/*
 * Expands a recurring item into local start times and finds where a series ends. Both public
 * methods first let ReadSeries collect the start, the rule and the excluded days, then walk
 * libical's iterator with a bounded number of steps. Expand gathers rule occurrences, adds RDATE
 * values, takes out excluded days, and sorts last. Local converts each iterator time to
 * milliseconds, with a negative value standing for no usable start.
 */
#include "OccurrenceExpander.h"

#include "StoreSupport.h"

#include <algorithm>
#include <set>

namespace
{
const long long c_DayMs = 86400000LL;

// Local day of a local time as a comparable key.
long DayKey(const wxDateTime& time)
{
    // Months count from 0, so month and day add at most 11 * 32 + 31 = 383, less than the 400
    // between two years: no two days share a key, and keys ascend with the date. 5 March 2024
    // gives 809600 + 64 + 5 = 809669.
    wxDateTime::Tm tm = time.GetTm();
    return static_cast<long>(tm.year) * 400 + tm.mon * 32 + tm.mday;
}

icalproperty* StartProperty(icalcomponent* comp)
{
    icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
    if (!prop && icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT)
        prop = icalcomponent_get_first_property(comp, ICAL_DUE_PROPERTY);
    return prop;
}

// A local instant as a time that the iterator can start from: the same kind
// of value as DTSTART, a day early so that no occurrence of the day is lost.
icaltimetype IteratorStart(const icaltimetype& dtstart, wxLongLong from)
{
    wxDateTime local(from - wxLongLong(c_DayMs));
    icaltimetype start = icaltime_null_time();
    // With a zone, the instant is converted into DTSTART's zone; otherwise the local wall clock
    // fields are copied as they are.
    if (dtstart.zone && !dtstart.is_date)
    {
        time_t seconds = static_cast<time_t>(local.GetValue().GetValue() / 1000);
        start = icaltime_from_timet_with_zone(seconds, 0, const_cast<icaltimezone*>(dtstart.zone));
        start.zone = dtstart.zone;
        return start;
    }
    wxDateTime::Tm tm = local.GetTm();
    start.year = tm.year;
    // wxDateTime counts months from 0, libical from 1.
    start.month = tm.mon + 1;
    start.day = tm.mday;
    start.is_date = dtstart.is_date;
    if (!dtstart.is_date)
    {
        start.hour = tm.hour;
        start.minute = tm.min;
        start.second = tm.sec;
    }
    return start;
}

struct Series
{
    icaltimetype m_Start;
    icalrecurrencetype m_Rule;
    std::set<long> m_ExcludedDays;
};

bool ReadSeries(icalcomponent* comp, const icaltimezone* zone, Series& series)
{
    if (!comp || !StoreProperty::HasRule(comp))
        return false;
    series.m_Start = StoreTime::GetPropertyTime(StartProperty(comp));
    if (icaltime_is_null_time(series.m_Start) || !icaltime_is_valid_time(series.m_Start))
        return false;
    // Only the first RRULE of the item is read.
    series.m_Rule = icalproperty_get_rrule(icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY));
    if (series.m_Rule.freq == ICAL_NO_RECURRENCE)
        return false;
    // Exclusions are kept as local days, not instants: an EXDATE takes out whatever starts on that
    // day, also when its time of day differs from the occurrence's.
    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_EXDATE_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_EXDATE_PROPERTY))
    {
        wxDateTime day = StoreTime::DateTimeFromIcalTime(StoreTime::GetPropertyTime(prop), zone);
        if (day.IsValid())
            series.m_ExcludedDays.insert(DayKey(day));
    }
    return true;
}

// Milliseconds of an occurrence, or -1 when it cannot be converted. Callers skip every negative
// value, so instants before 1970 count as no start too.
wxLongLong Local(const icaltimetype& occurrence, const icaltimetype& dtstart, const icaltimezone* zone)
{
    icaltimetype time = occurrence;
    if (!time.is_date)
        time.zone = dtstart.zone;
    wxDateTime local = StoreTime::DateTimeFromIcalTime(time, zone);
    return local.IsValid() ? local.GetValue() : wxLongLong(-1);
}
} // namespace

bool COccurrenceExpander::Expand(icalcomponent* comp, const icaltimezone* zone, wxLongLong from,
                                 wxLongLong to, std::vector<wxLongLong>& starts, bool& whole)
{
    starts.clear();
    whole = false;
    Series series;
    if (!ReadSeries(comp, zone, series))
        return false;

    icalrecur_iterator* iterator = icalrecur_iterator_new(series.m_Rule, series.m_Start);
    if (!iterator)
        return false;
    bool counted = series.m_Rule.count > 0;
    // The jump below needs a range beginning more than two days after the first start: the
    // iterator then starts one day before the range, which is still later than DTSTART.
    wxLongLong first = Local(series.m_Start, series.m_Start, zone);
    // Starting the iterator near the range halves the work, but libical does
    // not allow it for rules with COUNT.
    if (!counted && first >= 0 && from - wxLongLong(2 * c_DayMs) > first)
        icalrecur_iterator_set_start(iterator, IteratorStart(series.m_Start, from));

    int steps = 0;
    bool ended = false;
    for (;;)
    {
        icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
        {
            ended = true;
            break;
        }
        // Leaving here keeps ended false, so a series that was cut off is never reported as whole.
        if (++steps > c_MaxSteps)
            break;
        wxLongLong local = Local(next, series.m_Start, zone);
        if (local < 0)
            continue;
        // The iterator gives ascending times, so nothing after this one can lie in the range.
        if (local >= to && !counted)
            break;
        // A series with COUNT is walked on past the range in the hope of holding it whole. With
        // COUNT=10 and a range of one week all 10 starts are kept; with COUNT=6000 the walk stops
        // at step 5001 if the range is already passed.
        if (counted && local >= to && steps > c_MaxWhole)
            break;
        // Starts before the range are kept for a counted series, as the list may turn out whole;
        // otherwise the trimming below removes them.
        if (counted || local >= from)
            starts.push_back(local);
    }
    // No path returns between creating the iterator and this call, which must stay so or the
    // iterator leaks.
    icalrecur_iterator_free(iterator);
    whole = counted && ended && steps <= c_MaxWhole;
    if (!whole && counted)
    {
        starts.erase(std::remove_if(starts.begin(), starts.end(),
                                    [&](const wxLongLong& start) { return start < from || start >= to; }),
                     starts.end());
    }

    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_RDATE_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_RDATE_PROPERTY))
    {
        icaldatetimeperiodtype rdate = icalproperty_get_rdate(prop);
        // An RDATE holds either a time or a period; a null time means a period, of which the start
        // counts.
        icaltimetype time = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        icalparameter* tzid = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
        if (tzid && !time.is_date && !time.zone)
            time.zone = StoreTime::GetPropertyTime(prop).zone;
        wxDateTime local = StoreTime::DateTimeFromIcalTime(time, zone);
        // A whole list stands for every range, so it takes RDATE values outside the requested one
        // too.
        if (local.IsValid() && (whole || (local.GetValue() >= from && local.GetValue() < to)))
            starts.push_back(local.GetValue());
    }

    // Done after the RDATE values are added, so that an excluded day removes those as well.
    starts.erase(std::remove_if(starts.begin(), starts.end(),
                                [&](const wxLongLong& start)
                                { return series.m_ExcludedDays.count(DayKey(wxDateTime(start))) != 0; }),
                 starts.end());
    // std::unique drops only equal neighbours, so the sort must come first. An RDATE that repeats
    // an occurrence of the rule is then listed once.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return true;
}

wxDateTime COccurrenceExpander::LastStart(icalcomponent* comp, const icaltimezone* zone)
{
    Series series;
    if (!ReadSeries(comp, zone, series))
        return wxInvalidDateTime;
    // Without COUNT only UNTIL can end the series; with neither there is no last start.
    if (series.m_Rule.count <= 0)
    {
        if (icaltime_is_null_time(series.m_Rule.until))
            return wxInvalidDateTime;
        // No occurrence starts after UNTIL; walking there through the iterator
        // would cost as much as the whole series.
        icaltimetype until = series.m_Rule.until;
        // An UNTIL given as plain local time is read in DTSTART's zone, like the occurrences it
        // limits.
        if (!until.is_date && !until.zone && !icaltime_is_utc(until))
            until.zone = series.m_Start.zone;
        return StoreTime::DateTimeFromIcalTime(until, zone);
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(series.m_Rule, series.m_Start);
    if (!iterator)
        return wxInvalidDateTime;
    icaltimetype last = icaltime_null_time();
    int steps = 0;
    bool ended = false;
    for (;;)
    {
        icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
        {
            ended = true;
            break;
        }
        if (++steps > c_MaxSteps)
            break;
        last = next;
    }
    icalrecur_iterator_free(iterator);
    // When the step limit stopped the walk, last is merely the latest start reached, not the end
    // of the series.
    if (!ended || icaltime_is_null_time(last))
        return wxInvalidDateTime;
    wxLongLong local = Local(last, series.m_Start, zone);
    return local < 0 ? wxInvalidDateTime : wxDateTime(local);
}
