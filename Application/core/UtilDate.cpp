// CUtil: date and time texts.
#include "Util.h"

int CUtil::GetTruncatedJDN(int day, int month, int year)
{
    int y, m;
    if (month >= 2)
    {
        y = year + 4800;
        m = month - 2;
    }
    else
    {
        y = year + 4799;
        m = month + 10;
    }
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (m * 153 + 2) / 5 + day - 32046;
}
