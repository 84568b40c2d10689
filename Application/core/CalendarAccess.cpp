/*
 * Keeps the registered calendar access in one atomic pointer, null until one is set.
 */
#include "CalendarAccess.h"

#include <atomic>

namespace
{
std::atomic<ICalendarAccess*> g_CalendarAccess{nullptr};
}

ICalendarAccess* GetCalendarAccess()
{
    return g_CalendarAccess.load();
}

void SetCalendarAccess(ICalendarAccess* access)
{
    g_CalendarAccess.store(access);
}
