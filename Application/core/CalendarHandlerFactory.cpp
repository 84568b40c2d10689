/*
 * Keeps the registered handler factory in a plain pointer, null until one is set.
 */
#include "CalendarHandlerFactory.h"

namespace
{
ICalendarHandlerFactory* g_Factory = nullptr;
} // namespace

ICalendarHandlerFactory* GetCalendarHandlerFactory()
{
    return g_Factory;
}

void SetCalendarHandlerFactory(ICalendarHandlerFactory* factory)
{
    g_Factory = factory;
}
