// Day numbers (days since 1970-01-01) and the Gregorian calendar's fields, in
// arithmetic the compiler can inline: recurrence expansion and time
// conversion go through them for every occurrence. CUtil's date helpers are
// these.

#pragma once

namespace DayNumbers
{

// Division that rounds towards minus infinity.
constexpr long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a date (month 1-12).
constexpr long long FromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The date of a day number (month 1-12).
inline void ToCivil(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Julian Day Number of a date minus one (month 0-11); days since 1970 are
// this less 2440587.
constexpr int TruncatedJdn(int day, int month, int year)
{
    int y = year + 4799;
    int m = month + 10;
    if (month >= 2)
    {
        y = year + 4800;
        m = month - 2;
    }
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (m * 153 + 2) / 5 + day - 32046;
}

constexpr bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of a month (1-12).
constexpr int MonthLength(int year, int month)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// 0 = Sunday.
constexpr int Weekday(long long days)
{
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

} // namespace DayNumbers
