#include "Clock.h"

#include <chrono>

wxDateTime CClock::c_Now;
long long CClock::c_Millis = -1;

wxDateTime CClock::Now()
{
    return c_Now.IsValid() ? c_Now : wxDateTime::Now();
}

wxDateTime CClock::Today()
{
    return c_Now.IsValid() ? wxDateTime(c_Now).ResetTime() : wxDateTime::Today();
}

long long CClock::Millis()
{
    if (c_Millis >= 0)
        return c_Millis;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CClock::SetNow(const wxDateTime& now)
{
    c_Now = now;
}

void CClock::SetMillis(long long millis)
{
    c_Millis = millis < 0 ? -1 : millis;
}

void CClock::Advance(long long millis)
{
    if (c_Now.IsValid())
        c_Now += wxTimeSpan::Milliseconds(millis);
    if (c_Millis >= 0)
        c_Millis += millis;
}

bool CClock::IsPinned()
{
    return c_Now.IsValid() || c_Millis >= 0;
}
