// CUtil: date and time texts.
#include "Util.h"

#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "DateFormat.h"
#include "DayNumbers.h"
#include "Log.h"
#include "TimeConverter.h"

#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <cstdlib>

namespace
{
wxString TimeFormatSetting()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_TimeFormat.m_Value : wxString();
}

wxString DateFormatSetting()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_DateFormat.m_Value : wxString();
}

bool UseRelativeNames()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_UseTodayAndTomorrow.m_Value : true;
}

int WeekendMask()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_WeekendDays.Get(wxEmptyString, wxEmptyString) : 65;
}

bool IsDefaultFormat(const wxString& format)
{
    return format.empty() || format == _("Default") || format == "Default";
}

// Formats with the user's format text, its "#" flags resolved as the skins'
// time items resolve them ("%#H" is the hour without its leading zero); an
// invalid date is the one way the toolkit's formatter fails.
wxString FormatWith(const wxDateTime& date, const wxString& format)
{
    if (!date.IsValid())
    {
        wxString shown = format;
        shown.Replace("#", "");
        CLog::ErrorArgs(L"wxDateTime::Format() crashed. Format: %s", shown.wc_str());
        return wxEmptyString;
    }
    return CDateFormat::Format(date, format);
}

bool ParseNumber(const wxString& text, long& number)
{
    return !text.empty() && text.ToLong(&number);
}

const char* const c_Months[] = {wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),
                                wxTRANSLATE("April"),   wxTRANSLATE("May"),      wxTRANSLATE("June"),
                                wxTRANSLATE("July"),    wxTRANSLATE("August"),   wxTRANSLATE("September"),
                                wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December")};
const char* const c_ShortMonths[] = {wxTRANSLATE("Jan"), wxTRANSLATE("Feb"), wxTRANSLATE("Mar"),
                                     wxTRANSLATE("Apr"), wxTRANSLATE("May"), wxTRANSLATE("Jun"),
                                     wxTRANSLATE("Jul"), wxTRANSLATE("Aug"), wxTRANSLATE("Sep"),
                                     wxTRANSLATE("Oct"), wxTRANSLATE("Nov"), wxTRANSLATE("Dec")};
const char* const c_Weekdays[] = {wxTRANSLATE("Sunday"),    wxTRANSLATE("Monday"),   wxTRANSLATE("Tuesday"),
                                  wxTRANSLATE("Wednesday"), wxTRANSLATE("Thursday"), wxTRANSLATE("Friday"),
                                  wxTRANSLATE("Saturday")};
const char* const c_ShortWeekdays[] = {wxTRANSLATE("Sun"), wxTRANSLATE("Mon"), wxTRANSLATE("Tue"),
                                       wxTRANSLATE("Wed"), wxTRANSLATE("Thu"), wxTRANSLATE("Fri"),
                                       wxTRANSLATE("Sat")};
} // namespace

wxString CUtil::FormatTime(const wxDateTime& date)
{
    wxString format = TimeFormatSetting();
    if (IsDefaultFormat(format))
        format = "%#H:%M";
    return FormatWith(date, format);
}

wxString CUtil::FormatDate(const wxDateTime& date, bool relative)
{
    if (relative && date.IsValid() && UseRelativeNames())
    {
        wxDateTime today = CClock::Today();
        if (date.IsSameDate(today))
            return _("today");
        if (date.IsSameDate(today + wxDateSpan::Day()))
            return _("tomorrow");
        if (date.IsSameDate(today - wxDateSpan::Day()))
            return _("yesterday");
    }
    wxString format = DateFormatSetting();
    if (IsDefaultFormat(format))
        format = "%x";
    return FormatWith(date, format);
}

wxString CUtil::EncodeDateString(const wxString& format)
{
    static const wxString allowed = "aAbBcdHIjmMpPSUwWxXyYzZ%#";
    wxString result;
    for (size_t i = 0; i < format.length(); i++)
    {
        if (format[i] != '%')
            result += format[i];
        else if (i + 1 < format.length() && allowed.Find(format[i + 1]) != wxNOT_FOUND)
        {
            result += format[i];
            result += format[++i];
        }
        else
            result += "%%";
    }
    // The list windows' own codes, which they replace before formatting.
    for (const char* code : {"%%D", "%%HS", "%%HE", "%%HF"})
        result.Replace(code, "");
    if (result.empty())
        result = " ";
    return result;
}

wxString CUtil::GetMonthName(int month, bool abbreviated)
{
    if (month < 1 || month > 12)
        return wxEmptyString;
    return wxGetTranslation(abbreviated ? c_ShortMonths[month - 1] : c_Months[month - 1]);
}

wxString CUtil::GetWeekdayName(int weekday, bool abbreviated, bool firstLetter, bool translate)
{
    if (weekday < 0 || weekday > 6)
        return wxEmptyString;
    wxString name = abbreviated ? c_ShortWeekdays[weekday] : c_Weekdays[weekday];
    if (translate)
        name = wxGetTranslation(name);
    if (firstLetter)
        name = name.Left(1);
    return name;
}

bool CUtil::IsWeekend(int weekday)
{
    if (weekday < 0 || weekday > 6)
        return false;
    return (WeekendMask() & (1 << weekday)) != 0;
}

bool CUtil::IsWeekend(const wxDateTime& date)
{
    if (!date.IsValid())
        return false;
    int weekday = date.GetWeekDay();
    if (IsWeekend(weekday))
        return true;
    int day = date.GetDay();
    return weekday == wxDateTime::Sat && (WeekendMask() & 0x80) && day >= 8 && day <= 14;
}

wxString CUtil::GetOrdinalNumber(int number)
{
    const wxString pattern = _("%ith");
    const wxString exceptions = _("11th;12th;13th;1st;2nd;3rd");
    const wxString text = wxString::Format("%i", number);

    wxStringTokenizer tokens(exceptions, ";", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
    {
        wxString exception = tokens.GetNextToken();
        wxString digits;
        for (wxUniChar c : exception)
            if (c >= '0' && c <= '9')
                digits += c;
        if (digits.empty() || !text.EndsWith(digits))
            continue;
        // The digits stand together in every sensible ordinal; otherwise the
        // number goes where the first digit stood.
        int at = exception.Find(digits);
        if (at != wxNOT_FOUND)
            return exception.Left(at) + text + exception.Mid(at + digits.length());
        wxString result;
        bool placed = false;
        for (wxUniChar c : exception)
        {
            if (c >= '0' && c <= '9')
            {
                if (!placed)
                    result += text;
                placed = true;
            }
            else
                result += c;
        }
        return result;
    }
    return wxString::Format(pattern, number);
}

wxString& CUtil::ReplaceKeywords(wxString& text, const wxDateTime& date)
{
    const wxDateTime given = date.IsValid() ? date : CClock::Now();
    bool open = false;
    size_t start = 0;
    size_t pos = 0;
    while (pos < text.length())
    {
        if (text[pos] == '[')
        {
            open = true;
            start = pos++;
            continue;
        }
        if (text[pos] != ']' || !open)
        {
            pos++;
            continue;
        }
        open = false;

        const wxString keyword = text.Mid(start + 1, pos - start - 1);
        wxDateTime reference = CClock::Now();
        int equals = keyword.Find('=');
        if (equals != wxNOT_FOUND)
            reference = ExtractDate(keyword.Mid(equals + 1), given);
        const wxString lower = keyword.Lower();
        long count = 0;
        bool known = true;
        if (!reference.IsValid())
            known = false;
        else if (lower.StartsWith("days"))
            count = CUtil::DifferenceInDays(given, reference);
        else if (lower.StartsWith("weeks"))
            count = DifferenceInDays(given, reference) / 7;
        else if (lower.StartsWith("months"))
            count = (given.GetYear() * 12L + given.GetMonth()) -
                    (reference.GetYear() * 12L + reference.GetMonth());
        else if (lower.StartsWith("years"))
            count = given.GetYear() - reference.GetYear();
        else
            known = false;
        if (!known)
        {
            pos++;
            continue;
        }
        const wxString number = wxString::Format("%i", static_cast<int>(std::labs(count)));
        text.replace(start, pos - start + 1, number);
        pos = start + number.length();
    }
    return text;
}

wxDateTime CUtil::ExtractDate(const wxString& text, const wxDateTime& defaultDate)
{
    wxString value = text;
    if (value.length() >= 2 && value[0] == '=')
        value = value.Mid(1);
    const wxDateTime now = CClock::Now();
    wxDateTime result = defaultDate;

    if (value.length() == 4)
    {
        long year = now.GetYear();
        if (value != "YYYY" && !ParseNumber(value, year))
            return result;
        if (!result.IsValid())
            return result;
        wxDateTime::Month month = result.GetMonth();
        int day = result.GetDay();
        if (day > wxDateTime::GetNumberOfDays(month, static_cast<int>(year)))
            return wxInvalidDateTime; // 29 February in a year that has none
        result.SetYear(static_cast<int>(year));
        return result;
    }
    if (value.length() != 8)
        return result;

    const bool yearLetters = value.Mid(0, 4) == "YYYY";
    const bool monthLetters = value.Mid(4, 2) == "MM";
    const bool dayLetters = value.Mid(6, 2) == "DD";
    long year = now.GetYear();
    long month = now.GetMonth() + 1;
    long day = now.GetDay();
    bool numbers = (yearLetters || ParseNumber(value.Mid(0, 4), year)) &&
                   (monthLetters || ParseNumber(value.Mid(4, 2), month)) &&
                   (dayLetters || ParseNumber(value.Mid(6, 2), day));
    if (!numbers || day < 1 || day > 31 || month < 1 || month > 12 || year < 1)
    {
        CLog::Warning("Incorrect date format (YYYYMMDD): " + value);
        return result;
    }
    if (day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year)))
        return wxInvalidDateTime;
    result = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                        static_cast<int>(year), 12, 0, 0);
    // The coming date: the next month's when the month is letters too
    // ("YYYYMM01" on 24 December is 1 January), else the next year's.
    if ((yearLetters || monthLetters) && result < now)
        result.Add(monthLetters ? wxDateSpan::Month() : wxDateSpan::Year());
    return result;
}

wxString CUtil::FormatMinutesToString(int minutes, bool withDate)
{
    const int days = minutes / 1440;
    const int hours = (minutes / 60) % 24;
    const int rest = minutes % 60;
    wxArrayString parts;
    if (minutes >= 1440)
        parts.Add(wxString::Format("%i %s", days, days == 1 ? _("day") : _("days")));
    if (hours > 0)
        parts.Add(wxString::Format("%i %s", hours, hours == 1 ? _("hour") : _("hours")));
    if (rest > 0 || minutes == 0)
        parts.Add(wxString::Format("%i %s", rest, rest == 1 ? _("minute") : _("minutes")));
    wxString text = wxJoin(parts, ' ', 0);

    if (withDate)
    {
        wxDateTime end = CClock::Now() + wxTimeSpan::Minutes(minutes);
        if (end.IsSameDate(CClock::Today()))
            text += " (" + FormatTime(end) + ")";
        else
            text += " (" + FormatDate(end, false) + " " + FormatTime(end) + ")";
    }
    return text;
}

void CUtil::ParseTime(wxDateTime& date, const wxString& text)
{
    if (!date.IsValid())
        return;
    const wxDateTime today = CClock::Today();
    const wxString localAm = today.Format("%p");
    const wxString localPm = wxDateTime(today).SetHour(13).Format("%p");

    long number = 0;
    int digits = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            continue;
        if (digits == 4)
            break;
        number = number * 10 + (c.GetValue() - '0');
        digits++;
    }
    long hour = number;
    long minute = 0;
    if (digits >= 3 || number > 23)
    {
        hour = number / 100;
        minute = number % 100;
    }

    // First mark found decides; the locale's own texts come first.
    struct Mark
    {
        wxString text;
        bool afternoon;
    };
    const Mark marks[] = {{localAm, false}, {localPm, true}, {"am", false},  {"AM", false}, {"pm", true},
                          {"PM", true},     {"a.m", false},  {"A.M", false}, {"p.m", true}, {"P.M", true}};
    for (const Mark& mark : marks)
    {
        if (mark.text.empty() || !text.Contains(mark.text))
            continue;
        if (!mark.afternoon && hour == 12)
            hour = 0;
        else if (mark.afternoon && hour < 12)
            hour += 12;
        break;
    }
    if (hour > 23)
        hour = 23;
    if (minute > 59)
        minute = 59;
    date.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour));
    date.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minute));
}

void CUtil::ParseDate(wxDateTime& date, const wxString& text)
{
    static const wxString expression =
        "((\\d?\\d)[/\\.\\-](\\d?\\d)[/\\.\\-]?(\\d{0,4})|(?:[\\., ]|^)today(?: |$)|(?: |^)tomorrow(?:[\\., "
        "]|$)|"
        "(?: |^)mon(?:day)?(?:[\\., ]|$)|(?: |^)tue(?:sday)?(?:[\\., ]|$)|(?: |^)wed(?:nesday)?(?:[\\., ]|$)|"
        "(?: |^)thu(?:rsday)?(?:[\\., ]|$)|(?: |^)fri(?:day)?(?:[\\., ]|$)|(?: |^)sat(?:urday)?(?:[\\., ]|$)|"
        "(?: |^)sun(?:day)?(?: |$))";
    wxRegEx regex(expression, wxRE_ADVANCED | wxRE_ICASE);
    if (!regex.IsValid() || !regex.Matches(text))
        return;

    wxString match = regex.GetMatch(text, 0);
    match.Trim(true).Trim(false);
    if (!match.empty() && (match[0] == '.' || match[0] == ','))
        match.Remove(0, 1);
    if (!match.empty() && (match.Last() == '.' || match.Last() == ','))
        match.RemoveLast();
    match.Trim(true).Trim(false);
    const wxString lower = match.Lower();

    const wxDateTime today = CClock::Today();
    date = today;
    if (lower == "today")
        return;
    if (lower == "tomorrow")
    {
        date.Add(wxDateSpan::Day());
        return;
    }
    static const char* const names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    static const char* const longNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                            "thursday", "friday", "saturday"};
    for (int weekday = 0; weekday < 7; weekday++)
    {
        if (lower == names[weekday] || lower == longNames[weekday])
        {
            date.Add(wxDateSpan::Days((weekday - today.GetWeekDay() + 7) % 7));
            return;
        }
    }

    long first = 0, second = 0, year = today.GetYear();
    ParseNumber(regex.GetMatch(text, 2), first);
    ParseNumber(regex.GetMatch(text, 3), second);
    const wxString yearText = regex.GetMatch(text, 4);
    const bool hasYear = ParseNumber(yearText, year);
    const long day = match.Contains("/") ? second : first;
    const long month = match.Contains("/") ? first : second;
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year)))
    {
        date = wxInvalidDateTime;
        return;
    }
    date.Set(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
             static_cast<int>(year));
    if (!hasYear && date < today)
        date.Add(wxDateSpan::Year());
}

wxDateTime& CUtil::ResetTime(wxDateTime& date)
{
    if (date.IsValid())
        date.ResetTime();
    return date;
}

wxDateTime& CUtil::AddDays(wxDateTime& date, int days)
{
    if (!date.IsValid())
        return date;
    const int hour = date.GetHour();
    date.Add(wxDateSpan::Days(days));
    const int after = date.GetHour();
    if (after != hour)
    {
        CLog::DateTime(LOG_DEBUG, "CUtil::AddDays: DST problem. ", date, false);
        // The clock time fell into a skipped hour. The toolkit here already
        // moves forward past the gap; a result that fell back before the gap
        // is moved past it.
        if (after < hour)
            date.Add(wxTimeSpan::Milliseconds(7200000));
    }
    return date;
}

wxDateTime& CUtil::SubtractDays(wxDateTime& date, int days)
{
    return AddDays(date, -days);
}

int CUtil::GetTruncatedJDN(int day, int month, int year)
{
    return DayNumbers::TruncatedJdn(day, month, year);
}

int CUtil::CaseInsensitiveCompare(const wxString& first, const wxString& second)
{
    return first.CmpNoCase(second);
}

long long CUtil::DaysFromCivil(int year, int month, int day)
{
    return DayNumbers::FromCivil(year, month, day);
}

void CUtil::CivilFromDays(long long days, int& year, int& month, int& day)
{
    DayNumbers::ToCivil(days, year, month, day);
}

long long CUtil::FloorDiv(long long a, long long b)
{
    return DayNumbers::FloorDiv(a, b);
}

int CUtil::DifferenceInDays(const wxDateTime& a, const wxDateTime& b)
{
    if (!a.IsValid() || !b.IsValid())
        return 0;
    // Whole calendar days between the two local dates: a day of 23 or 25
    // hours counts as one.
    int year, month, day, hour, minute, second;
    CTimeConverter::GetLocalFields(a, year, month, day, hour, minute, second);
    const long long from = static_cast<long long>(GetTruncatedJDN(day, month - 1, year));
    CTimeConverter::GetLocalFields(b, year, month, day, hour, minute, second);
    const long long to = static_cast<long long>(GetTruncatedJDN(day, month - 1, year));
    return static_cast<int>(to - from);
}
