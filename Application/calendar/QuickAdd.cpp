#include "QuickAdd.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "TimeConverter.h"
#include "Util.h"

#include "ComponentTemplate.h"

#include <wx/regex.h>

#include <algorithm>
#include <climits>

namespace
{
// Advanced syntax, ignoring case. The toolkit's regular expressions fold
// case by Unicode tables, not by the C locale, so the English words match
// under every user-interface language.
const int c_PatternFlags = wxRE_ADVANCED | wxRE_ICASE;

// Amounts beyond these end past any year libical can write; refusing them
// early keeps the arithmetic below from overflowing.
const long c_MaxDays = 3660000L;
const long c_MaxHours = c_MaxDays * 24;
const long c_MaxMinutes = 2000000000L;

// One pattern applied to what is left of the text; a rule uses the first
// match only.
class Rule
{
public:
    explicit Rule(const char* pattern)
    {
        if (!m_Expression.Compile(pattern, c_PatternFlags))
            CLog::ErrorArgs(L"Quick add: the pattern \"%S\" does not compile", pattern);
    }

    // True when the text matches and the match holds `count` groups, the
    // whole match included.
    bool Match(const wxString& text, size_t count)
    {
        m_Text = text;
        m_Matched =
            m_Expression.IsValid() && m_Expression.Matches(text) && m_Expression.GetMatchCount() == count;
        return m_Matched;
    }

    // The group's text; empty for a group that took no part in the match.
    wxString Group(size_t index) const
    {
        size_t start = 0;
        size_t length = 0;
        if (!Locate(index, start, length))
            return wxString();
        return m_Text.Mid(start, length);
    }

    // Puts one space in place of the whole match.
    void Replace(wxString& text) const
    {
        size_t start = 0;
        size_t length = 0;
        if (Locate(0, start, length))
            text.replace(start, length, " ");
    }

    void Erase(wxString& text) const
    {
        size_t start = 0;
        size_t length = 0;
        if (Locate(0, start, length))
            text.erase(start, length);
    }

    // Deletes the group with the sign before it ("@", "#", "!", "[") and,
    // with `closing`, the character after it ("]").
    void EraseWithSign(wxString& text, size_t index, bool closing) const
    {
        size_t start = 0;
        size_t length = 0;
        if (!Locate(index, start, length) || start == 0)
            return;
        length += closing ? 2 : 1;
        text.erase(start - 1, std::min(length, text.length() - (start - 1)));
    }

private:
    bool Locate(size_t index, size_t& start, size_t& length) const
    {
        if (!m_Matched || index >= m_Expression.GetMatchCount())
            return false;
        // An unset group reports a start beyond the text.
        if (!m_Expression.GetMatch(&start, &length, index) || start > m_Text.length() ||
            length > m_Text.length() - start)
            return false;
        return true;
    }

    wxRegEx m_Expression;
    wxString m_Text;
    bool m_Matched = false;
};

// Lower case for the English words only: the C library's case mapping
// depends on the locale (a Turkish one maps "I" to a dotless i).
wxString AsciiLower(const wxString& text)
{
    wxString lower;
    lower.reserve(text.length());
    for (wxUniChar c : text)
    {
        const wxUniChar::value_type value = c.GetValue();
        lower += (value >= 'A' && value <= 'Z') ? wxUniChar(value + ('a' - 'A')) : c;
    }
    return lower;
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// Control characters become spaces (the text is one line); values that are
// no Unicode scalar value (lone surrogates, beyond U+10FFFF) are dropped, as
// they have no UTF-8 form that libical could write.
wxString CleanInput(const wxString& text)
{
    wxString clean;
    clean.reserve(text.length());
    for (wxUniChar c : text)
    {
        const wxUniChar::value_type value = c.GetValue();
        if (value < 0x20 || value == 0x7F || (value >= 0x80 && value < 0xA0))
            clean += ' ';
        else if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            continue;
        else
            clean += c;
    }
    return clean;
}

// True when the text holds something other than white space and ASCII
// punctuation: only then can it name an item.
bool HasContent(const wxString& text)
{
    for (wxUniChar c : text)
    {
        const wxUniChar::value_type value = c.GetValue();
        if (value > 0x7F || (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
            (value >= 'A' && value <= 'Z'))
            return true;
    }
    return false;
}

long Number(const wxString& text)
{
    return CUtil::ToLong(text, 0);
}

icaltimetype EmptyDate()
{
    icaltimetype time = icaltime_null_time();
    time.is_date = 1;
    time.zone = nullptr;
    return time;
}

int DaysInMonth(int month, int year)
{
    return wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year);
}

// libical writes a year it does not accept (after 3000) as zeros, so the
// item would lose its start or end on the way to the file: only years that
// libical itself accepts are taken.
bool IsWritableYear(long year)
{
    if (year < 1 || year > 9999)
        return false;
    icaltimetype date = EmptyDate();
    date.year = static_cast<int>(year);
    date.month = 1;
    date.day = 1;
    return icaltime_is_valid_time(date) != 0;
}

bool IsValidDate(long year, long month, long day)
{
    return IsWritableYear(year) && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(static_cast<int>(month), static_cast<int>(year));
}

bool IsValidClock(const icaltimetype& time)
{
    return time.is_date ||
           (time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second == 0);
}

// One year later; the 29th of February becomes the 28th, as the toolkit's
// date arithmetic does.
void AddYear(int& year, int month, int& day)
{
    ++year;
    day = std::min(day, DaysInMonth(month, year));
}

void SetDate(icaltimetype& time, int year, int month, int day)
{
    time.year = year;
    time.month = month;
    time.day = day;
}

void SetDate(icaltimetype& time, const wxDateTime& date)
{
    SetDate(time, date.GetYear(), date.GetMonth() + 1, date.GetDay());
}

// Weekdays by their English names, Sunday first as the toolkit counts.
int FindWeekday(const wxString& word)
{
    static const char* const c_Names[7][2] = {{"sun", "sunday"},    {"mon", "monday"},   {"tue", "tuesday"},
                                              {"wed", "wednesday"}, {"thu", "thursday"}, {"fri", "friday"},
                                              {"sat", "saturday"}};
    for (int i = 0; i < 7; ++i)
    {
        if (word == c_Names[i][0] || word == c_Names[i][1])
            return i;
    }
    return -1;
}

int FindMonth(const wxString& word)
{
    static const char* const c_Names[12][2] = {{"jan", "january"}, {"feb", "february"}, {"mar", "march"},
                                               {"apr", "april"},   {"may", "may"},      {"jun", "june"},
                                               {"jul", "july"},    {"aug", "august"},   {"sep", "september"},
                                               {"oct", "october"}, {"nov", "november"}, {"dec", "december"}};
    for (int i = 0; i < 12; ++i)
    {
        if (word == c_Names[i][0] || word == c_Names[i][1])
            return i + 1;
    }
    return 0;
}

// The end of an item has to lie after its start, or the item is not valid
// iCalendar. An all-day item lasts at least its day; a clock range that
// ends before it starts ("22:00-1:00") runs past midnight. Returns false
// when the end equals a timed start and is better left out.
bool MendEnd(const icaltimetype& start, icaltimetype& end)
{
    if (start.is_date)
    {
        if (!end.is_date || icaltime_compare_date_only(end, start) <= 0)
        {
            end = start;
            icaltime_adjust(&end, 1, 0, 0, 0);
        }
        return true;
    }
    if (end.is_date)
        return false;
    const int order = icaltime_compare(end, start);
    if (order < 0)
        icaltime_adjust(&end, 1, 0, 0, 0);
    return order != 0;
}

icalcomponent* Refuse(const wxString& phrase)
{
    CLog::WarningArgs(L"Quick add: \"%s\" names no possible date or time; no item was made",
                      static_cast<const wchar_t*>(Trimmed(phrase).wc_str()));
    return nullptr;
}
} // namespace

void CQuickAdd::CreateTime(wxString hour, wxString minute, wxString ampm, icaltimetype& time)
{
    hour.Trim(true).Trim(false);
    minute.Trim(true).Trim(false);
    ampm.Trim(true).Trim(false);
    long hours = Number(hour);
    const long minutes = Number(minute);
    const wxString marker = AsciiLower(ampm);
    if (marker == "am" && hours == 12)
        hours = 0;
    else if (marker == "pm" && hours != 12)
        hours += 12;
    time.hour = static_cast<int>(std::min(hours, 1000L));
    time.minute = static_cast<int>(std::min(minutes, 1000L));
    time.second = 0;
    time.is_date = 0;
    time.zone = nullptr;
}

icalcomponent* CQuickAdd::ParseString(wxString text, wxArrayString& calendars)
{
    calendars.clear();
    text = CleanInput(text);
    if (text.length() > MaxTextLength)
    {
        CLog::WarningArgs(L"Quick add: the text is longer than %i characters; no item was made",
                          static_cast<int>(MaxTextLength));
        return nullptr;
    }
    if (!HasContent(text))
    {
        CLog::Debug("Quick add: nothing to add");
        return nullptr;
    }

    bool isEvent = true;
    const wxString head = AsciiLower(text.Left(6));
    if (head == "event ")
        text.erase(0, 6);
    else if (head.Left(5) == "todo " || head.Left(5) == "task ")
    {
        isEvent = false;
        text.erase(0, 5);
    }

    icaltimetype start = EmptyDate();
    icaltimetype end = EmptyDate();
    bool hasStartTime = false;
    bool hasEnd = false;
    bool noTime = true;
    bool noDate = true;
    icalrecurrencetype recurrence;
    icalrecurrencetype_clear(&recurrence);
    wxString location;
    wxString link;
    wxArrayString categories;
    int priority = 0;
    const wxDateTime now = CClock::Now();

    // A time range; a hyphen right after the second time makes it a date
    // such as 10-12-2024 instead.
    Rule range(
        "(?: from)? ?(\\d?\\d):?(\\d\\d)? ?([ap]m)? ?(?:-|to) ?(\\d?\\d):?(\\d\\d)? ?([ap]m(?: |$))?(-)?");
    if (range.Match(text, 8) && range.Group(7).empty())
    {
        CreateTime(range.Group(1), range.Group(2), range.Group(3), start);
        CreateTime(range.Group(4), range.Group(5), range.Group(6), end);
        if (!IsValidClock(start) || !IsValidClock(end))
            return Refuse(range.Group(0));
        range.Replace(text);
        hasEnd = true;
        hasStartTime = true;
        noTime = false;
    }
    else
    {
        Rule single("(?: at)? ?(\\d?\\d):(\\d\\d) ?([ap]m(?: |$))?| at (\\d?\\d) ?([ap]m(?: |$))?|(\\d?\\d) "
                    "?([ap]m(?: |$))");
        if (single.Match(text, 8))
        {
            if (!single.Group(1).empty())
                CreateTime(single.Group(1), single.Group(2), single.Group(3), start);
            else if (!single.Group(4).empty())
                CreateTime(single.Group(4), wxString(), single.Group(5), start);
            else
                CreateTime(single.Group(6), wxString(), single.Group(7), start);
            if (!IsValidClock(start))
                return Refuse(single.Group(0));
            single.Replace(text);
            hasStartTime = true;
            hasEnd = false;
            noTime = false;
        }
    }

    Rule day("(?: on)?((\\d?\\d)[/\\.\\-](\\d?\\d)[/\\.\\-]?(\\d{0,4})|(?:[\\., ]|^)today(?: |$)|(?: "
             "|^)tomorrow(?:[\\., ]|$)|(?: |^)mon(?:day)?(?:[\\., ]|$)|(?: |^)tue(?:sday)?(?:[\\., ]|$)|(?: "
             "|^)wed(?:nesday)?(?:[\\., ]|$)|(?: |^)thu(?:rsday)?(?:[\\., ]|$)|(?: |^)fri(?:day)?(?:[\\., "
             "]|$)|(?: |^)sat(?:urday)?(?:[\\., ]|$)|(?: |^)sun(?:day)?(?: |$))");
    bool dayFound = false;
    if (day.Match(text, 5))
    {
        wxString word = Trimmed(day.Group(1));
        // Punctuation that the word patterns take in on either side: "today,"
        // and ".today" both name today.
        if (!word.empty() && (word.Last() == '.' || word.Last() == ','))
            word.RemoveLast();
        if (!word.empty() && (word[0] == '.' || word[0] == ','))
            word.erase(0, 1);
        const wxString lower = AsciiLower(word);

        wxDateTime date = now;
        const int weekday = FindWeekday(lower);
        if (lower == "today")
            ;
        else if (lower == "tomorrow")
            date += wxDateSpan::Day();
        else if (weekday >= 0)
            date += wxDateSpan::Days((weekday - date.GetWeekDay() + 7) % 7);
        else
        {
            const long first = Number(day.Group(2));
            const long second = Number(day.Group(3));
            const bool monthFirst = word.Find('/') != wxNOT_FOUND;
            const long dayNumber = monthFirst ? second : first;
            const long month = monthFirst ? first : second;
            const bool yearGiven = !day.Group(4).empty();
            const long year = yearGiven ? Number(day.Group(4)) : now.GetYear();
            if (!IsValidDate(year, month, dayNumber))
                return Refuse(word);
            int y = static_cast<int>(year);
            int d = static_cast<int>(dayNumber);
            const int m = static_cast<int>(month);
            const int today = now.GetYear() * 10000 + (now.GetMonth() + 1) * 100 + now.GetDay();
            if (!yearGiven && y * 10000 + m * 100 + d < today)
                AddYear(y, m, d);
            date = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(m - 1),
                              y);
        }
        SetDate(start, date);
        start.zone = nullptr;
        day.Replace(text);
        noDate = false;
        dayFound = true;
    }

    if (!dayFound)
    {
        Rule month(
            "(\\d?\\d)?((?: |^)jan(?:uary)?(?: |$)|(?: |^)feb(?:ruary)?(?: |$)|(?: |^)mar(?:ch)?(?: "
            "|$)|(?: |^)apr(?:il)?(?: |$)|(?: |^)may(?: |$)|(?: |^)jun(?:e)?(?: |$)|(?: |^)jul(?:y)?(?: "
            "|$)|(?: |^)aug(?:ust)?(?: |$)|(?: |^)sep(?:tember)?(?: |$)|(?: |^)oct(?:ober)?(?: |$)|(?: "
            "|^)nov(?:ember)?(?: |$)|(?: |^)dec(?:ember)?(?: |$))(\\d{1,4})?");
        if (month.Match(text, 4))
        {
            const int monthNumber = FindMonth(AsciiLower(Trimmed(month.Group(2))));
            long dayNumber = month.Group(1).empty() ? 0 : Number(month.Group(1));
            const long after = month.Group(3).empty() ? 0 : Number(month.Group(3));
            long year = now.GetYear();
            bool yearGiven = false;
            if (month.Group(1).empty() && after <= 31)
                dayNumber = after;
            else if (after != 0)
            {
                year = after;
                yearGiven = true;
            }
            // A month name alone gives day 0, which no month has.
            if (!IsValidDate(year, monthNumber, dayNumber))
                return Refuse(Trimmed(month.Group(0)));
            int y = static_cast<int>(year);
            int d = static_cast<int>(dayNumber);
            if (!yearGiven && y * 100 + monthNumber < now.GetYear() * 100 + now.GetMonth() + 1)
                AddYear(y, monthNumber, d);
            SetDate(start, y, monthNumber, d);
            month.Erase(text);
            noDate = false;
        }
    }

    if (start.year == 0)
    {
        if (noTime)
        {
            start = EmptyDate();
            SetDate(start, now);
            if (isEvent)
                hasStartTime = true;
        }
        else
            SetDate(start, now);
    }

    if (end.year == 0)
        SetDate(end, start.year, start.month, start.day);

    if (hasStartTime && !hasEnd)
    {
        start.zone = nullptr;
        int minutes = 0;
        if (CConfig* config = GetCoreConfig())
            minutes = std::max(0, config->m_DefaultEventDuration.m_Value);
        minutes = static_cast<int>(std::min(static_cast<long>(minutes), c_MaxMinutes));
        end = start;
        icaltime_adjust(&end, 0, 0, minutes, 0);
        hasEnd = minutes >= 1;
    }

    Rule duration("for (\\d+) (minute|hour|day)s?");
    if (duration.Match(text, 3))
    {
        const long amount = Number(duration.Group(1));
        const wxString unit = AsciiLower(duration.Group(2));
        const long limit = unit == "hour" ? c_MaxHours : unit == "day" ? c_MaxDays : c_MaxMinutes;
        if (amount > limit)
            return Refuse(duration.Group(0));
        const int value = static_cast<int>(amount);
        if (unit == "hour")
            icaltime_adjust(&end, 0, value, 0, 0);
        else if (unit == "day")
            icaltime_adjust(&end, value, 0, 0, 0);
        else
            icaltime_adjust(&end, 0, 0, value, 0);
        duration.Erase(text);
        hasEnd = true;
        hasStartTime = true;
    }

    Rule repeat("every (\\d+ )?(day|week|month|year)s?");
    if (repeat.Match(text, 3))
    {
        const long interval = Number(repeat.Group(1));
        // The rule's interval is a 16-bit number in libical.
        if (interval > SHRT_MAX)
            return Refuse(repeat.Group(0));
        recurrence.interval = static_cast<short>(interval >= 2 ? interval : 1);
        const wxString unit = AsciiLower(repeat.Group(2));
        recurrence.freq = unit == "day"     ? ICAL_DAILY_RECURRENCE
                          : unit == "week"  ? ICAL_WEEKLY_RECURRENCE
                          : unit == "month" ? ICAL_MONTHLY_RECURRENCE
                                            : ICAL_YEARLY_RECURRENCE;
        repeat.Erase(text);

        Rule count("for (\\d+) times?");
        if (count.Match(text, 2))
        {
            const long times = Number(count.Group(1));
            if (times > INT_MAX)
                return Refuse(count.Group(0));
            recurrence.count = static_cast<int>(times >= 1 ? times : 1);
            count.Erase(text);
        }
    }

    Rule place("(?:^|\\s)@([^\\s]+)(?:\\s|$)");
    if (place.Match(text, 2))
    {
        location = place.Group(1);
        place.EraseWithSign(text, 1, false);
    }

    Rule url("(\\w+://[\\w#!:\\.\\?+=&%@!-/]+)");
    if (url.Match(text, 2))
    {
        link = url.Group(1);
        url.Erase(text);
    }

    Rule category("(?:^|\\s)#([\\w\\]\\[\\<\\>]+)(?:\\s|$)");
    while (category.Match(text, 2))
    {
        categories.Add(category.Group(1));
        category.EraseWithSign(text, 1, false);
    }

    if (!isEvent)
    {
        Rule importance("(?:^|\\s)!([123])(?:\\s|$)");
        if (importance.Match(text, 2))
        {
            const wxString level = importance.Group(1);
            priority = level == "1" ? 1 : level == "2" ? 5 : 9;
            importance.EraseWithSign(text, 1, false);
        }
    }

    // Quick-add times are floating clock times or dates: no zone. The end
    // is settled here, so that the guard below sees the times as written.
    start.zone = nullptr;
    end.zone = nullptr;
    bool writeEnd = false;
    if (isEvent)
    {
        if (hasEnd)
            writeEnd = MendEnd(start, end);
        else if (start.is_date)
        {
            end = start;
            icaltime_adjust(&end, 1, 0, 0, 0);
            writeEnd = true;
        }
    }
    else if (!(noDate && noTime) && hasEnd)
        writeEnd = MendEnd(start, end);

    // The last guard before writing: a date that does not exist, or one a
    // day past the last year libical writes, gives no item.
    if (!IsValidDate(start.year, start.month, start.day) || !IsValidClock(start) ||
        !IsValidDate(end.year, end.month, end.day) || !IsValidClock(end))
        return Refuse(wxString(icaltime_as_ical_string(end)));

    const wxDateTime startDate = CTimeConverter::DateTimeFromIcalTime(start, nullptr);
    icalcomponent* comp = CreateComponentFromTemplate(isEvent, startDate, start.is_date != 0, calendars);

    Rule calendar("(?:^|\\s)\\[([\\w\\s]+)\\]");
    wxArrayString named;
    while (calendar.Match(text, 2))
    {
        named.Add(calendar.Group(1));
        calendar.EraseWithSign(text, 1, true);
    }
    if (!named.empty())
        calendars = named;

    wxString summary;
    summary.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == ' ' && !summary.empty() && summary.Last() == ' ')
            continue;
        summary += c;
    }
    summary.Trim(true).Trim(false);
    if (!summary.empty())
        CUtil::SetProperty(comp, ICAL_SUMMARY_PROPERTY, summary);
    if (!location.empty())
        CUtil::SetProperty(comp, ICAL_LOCATION_PROPERTY, location);
    if (!link.empty())
        CUtil::SetProperty(comp, ICAL_URL_PROPERTY, link);
    if (!categories.empty())
        CUtil::SetProperty(comp, ICAL_CATEGORIES_PROPERTY, categories);

    if (isEvent)
    {
        icalcomponent_set_dtstart(comp, start);
        if (writeEnd)
            icalcomponent_set_dtend(comp, end);
    }
    else
    {
        if (!(noDate && noTime))
        {
            if (writeEnd)
            {
                icalcomponent_set_dtstart(comp, start);
                icalcomponent_set_due(comp, end);
            }
            else
                icalcomponent_set_due(comp, start);
        }
        if (priority != 0)
            CUtil::SetProperty(comp, ICAL_PRIORITY_PROPERTY, &priority);
    }

    if (recurrence.freq != ICAL_NO_RECURRENCE)
    {
        CUtil::RemoveProperty(comp, ICAL_RRULE_PROPERTY);
        icalcomponent_add_property(comp, icalproperty_new_rrule(recurrence));
    }
    return comp;
}

icalcomponent* CQuickAdd::CreateComponentFromTemplate(bool isEvent, const wxDateTime& start, bool allDay,
                                                      wxArrayString& calendars)
{
    icalcomponent* comp = isEvent ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();
    CUtil::SetProperty(comp, ICAL_UID_PROPERTY, CUtil::CreateGUID());
    if (const ComponentTemplate* preset = FindTemplate(isEvent))
        ApplyTemplate(comp, *preset, isEvent, start, allDay, calendars);
    // Without a zone the converter gives UTC, the form both stamps require.
    const wxDateTime now = CClock::Now();
    CUtil::SetProperty(comp, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
    CUtil::SetProperty(comp, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    return comp;
}

const ComponentTemplate* CQuickAdd::FindTemplate(bool isEvent)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return nullptr;
    const CTemplateMap& templates = isEvent ? config->m_EventTemplates : config->m_TodoTemplates;
    // The maps are keyed by the lower-cased template name.
    CTemplateMap::const_iterator found = templates.find("quickadd");
    return found != templates.end() ? found->second : nullptr;
}

namespace
{
// A relative trigger before an event's start or a task's due time; null
// when the offset does not fit the trigger's seconds.
icalcomponent* MakeAlarm(const ComponentTemplate& preset, size_t index, bool isEvent)
{
    const int choice = preset.AlarmChoise[index];
    const long long unit = choice == 1 ? 3600 : choice == 2 ? 86400 : 60;
    const long long seconds = -static_cast<long long>(preset.AlarmTime[index]) * unit;
    if (seconds < INT_MIN || seconds > INT_MAX)
    {
        CLog::WarningArgs(L"Quick add: the template's alarm %i lies too far from the start",
                          static_cast<int>(index + 1));
        return nullptr;
    }
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
    icalcomponent_add_property(alarm, CCalendarManager::NewAlarmTrigger(static_cast<int>(seconds), !isEvent));
    if (!preset.AlarmFile[index].empty())
        CUtil::SetProperty(alarm, ICAL_ATTACH_PROPERTY, preset.AlarmFile[index]);
    if (index < preset.AlarmNoSound.size() && preset.AlarmNoSound[index] != 0)
        CUtil::SetXProperty(alarm, "X-VANTORELLE-ALARM-NOSOUND", "1");
    if (index < preset.AlarmMethod.size())
    {
        const int method = preset.AlarmMethod[index];
        CUtil::SetXProperty(alarm, "X-VANTORELLE-ALARM-TYPE",
                            method == 1   ? "email"
                            : method == 2 ? "sms"
                            : method == 3 ? "none"
                                          : "alert");
    }
    return alarm;
}

// libical's encoding of a weekday at a position in the month: 8 times the
// position plus the weekday (1 Sunday ... 7 Saturday), negative from the end.
short EncodeWeekday(int weekday, int position)
{
    const int magnitude = weekday + 8 * (position < 0 ? -position : position);
    return static_cast<short>(position < 0 ? -magnitude : magnitude);
}

icalrecurrencetype MakeRule(const ComponentTemplate& preset, const wxDateTime& start)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    // INTERVAL has to be a positive number, and libical keeps it in 16 bits.
    rule.interval = static_cast<short>(std::clamp(preset.RepeatCount, 1, static_cast<int>(SHRT_MAX)));
    if (preset.RepeatEnd == 1)
        rule.count = preset.RepeatTimes;
    // Quick-add times are written as floating clock times, so the weekdays
    // and dates of the rule are those of the local clock, the one DTSTART
    // shows.
    const bool valid = start.IsValid();
    const int weekday = valid ? static_cast<int>(start.GetWeekDay()) + 1 : 1;
    const int monthDay = valid ? start.GetDay() : 1;
    switch (preset.RepeatType)
    {
    case 0:
        rule.freq = ICAL_DAILY_RECURRENCE;
        break;
    case 1:
    {
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        int used = 0;
        for (int i = 0; i < 7; ++i)
        {
            if (preset.WeeklyDays & (1 << i))
                rule.by_day[used++] = static_cast<short>(i + 1);
        }
        rule.by_day[used] = ICAL_RECURRENCE_ARRAY_MAX;
        break;
    }
    case 2:
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        switch (preset.MonthlySelection)
        {
        case 1:
            rule.by_day[0] = EncodeWeekday(weekday, (monthDay - 1) / 7 + 1);
            rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            break;
        case 2:
            rule.by_day[0] = EncodeWeekday(weekday, -1);
            rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            break;
        case 3:
        case 4:
            for (int i = 0; i < 5; ++i)
                rule.by_day[i] = static_cast<short>(ICAL_MONDAY_WEEKDAY + i);
            rule.by_day[5] = ICAL_RECURRENCE_ARRAY_MAX;
            rule.by_set_pos[0] = static_cast<short>(preset.MonthlySelection == 3 ? 1 : -1);
            rule.by_set_pos[1] = ICAL_RECURRENCE_ARRAY_MAX;
            break;
        case 5:
            rule.by_month_day[0] = -1;
            rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            break;
        default:
            break;
        }
        break;
    case 3:
        rule.freq = ICAL_YEARLY_RECURRENCE;
        rule.by_month_day[0] = static_cast<short>(monthDay);
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month[0] = static_cast<short>(valid ? start.GetMonth() + 1 : 1);
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        break;
    default:
        break;
    }
    return rule;
}

wxArrayString SplitList(const wxString& text)
{
    wxArrayString pieces;
    for (const wxString& piece : CUtil::ParseStrings(text, wxT(";"), false))
    {
        if (!piece.empty())
            pieces.Add(piece);
    }
    return pieces;
}
} // namespace

void CQuickAdd::ApplyTemplate(icalcomponent* comp, const ComponentTemplate& preset, bool isEvent,
                              const wxDateTime& start, bool allDay, wxArrayString& calendars)
{
    // Quick-add times are floating, so all-day and timed starts give their
    // rule the same local weekdays and dates.
    (void)allDay;
    CUtil::SetProperty(comp, ICAL_SUMMARY_PROPERTY, preset.Summary);
    CUtil::SetProperty(comp, ICAL_LOCATION_PROPERTY, preset.Location);
    CUtil::SetProperty(comp, ICAL_DESCRIPTION_PROPERTY, preset.Description);
    icalcomponent_add_property(
        comp, icalproperty_new_transp(preset.Busy ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT));
    if (preset.Sensitivity > 0)
        icalcomponent_add_property(
            comp, icalproperty_new_class(preset.Sensitivity == 1 ? ICAL_CLASS_PRIVATE : ICAL_CLASS_PUBLIC));

    const size_t alarms = preset.AlarmTime.size();
    if (alarms != 0 && preset.AlarmChoise.size() == alarms && preset.AlarmFile.size() == alarms)
    {
        for (size_t i = 0; i < alarms; ++i)
        {
            if (icalcomponent* alarm = MakeAlarm(preset, i, isEvent))
                icalcomponent_add_component(comp, alarm);
        }
    }

    if (!isEvent)
    {
        int priority = preset.Priority == 3 ? 1 : preset.Priority == 2 ? 5 : preset.Priority == 1 ? 9 : 0;
        CUtil::SetProperty(comp, ICAL_PRIORITY_PROPERTY, &priority);
        switch (preset.Status)
        {
        case 1:
        {
            icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_INPROCESS));
            // PERCENT-COMPLETE is a number from 0 to 100.
            int progress = std::clamp(preset.Progress, 0, 100);
            CUtil::SetProperty(comp, ICAL_PERCENTCOMPLETE_PROPERTY, &progress);
            break;
        }
        case 2:
            icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_COMPLETED));
            break;
        case 3:
            icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_CANCELLED));
            break;
        default:
            icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
            break;
        }
        if (preset.ShowInCalendar)
            CUtil::SetXProperty(comp, "X-VANTORELLE-SHOWINCALENDAR", "1");
    }

    CUtil::SetProperty(comp, ICAL_CATEGORIES_PROPERTY, SplitList(preset.Categories));
    if (preset.Repeat)
        icalcomponent_add_property(comp, icalproperty_new_rrule(MakeRule(preset, start)));
    calendars = SplitList(preset.Calendars);
}
