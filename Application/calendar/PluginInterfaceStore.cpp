// The exports that hand items to the component store. Kept apart from the
// other exports: a program may bring its own store intake (tests do).
#include "PluginInterface.h"

#include "CalendarHandler.h"
#include "ComponentStore.h"
#include "Log.h"
#include "Util.h"

#include <vector>

namespace
{
// The one place where items leave for the component store.
void HandToStore(icalcomponent* component, CCalendarHandler* handler, int flags)
{
    IComponentStore* store = GetComponentStore();
    if (!store)
    {
        CLog::Warning("No component store takes items; an item was dropped.");
        icalcomponent_free(component);
        return;
    }
    store->AddComponent(component, handler, flags);
}
} // namespace

extern "C" void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags)
{
    if (!component || !handler)
        return;
    if (handler->m_TimeOffset != 0)
        CUtil::AddTimeOffset(component, handler->m_TimeOffset);
    HandToStore(component, handler, flags);
}

extern "C" void Vantorelle_AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* handler,
                                         int flags)
{
    if (!handler)
        return;
    std::vector<icalcomponent*> taken;
    taken.reserve(count);
    for (size_t i = 0; i < count; i++)
    {
        if (!components[i])
            continue;
        if (handler->m_TimeOffset != 0)
            CUtil::AddTimeOffset(components[i], handler->m_TimeOffset);
        taken.push_back(components[i]);
    }
    IComponentStore* store = GetComponentStore();
    if (!store)
    {
        if (!taken.empty())
            CLog::Warning("No component store takes items; items were dropped.");
        for (icalcomponent* component : taken)
            icalcomponent_free(component);
        return;
    }
    store->AddComponents(taken.data(), taken.size(), handler, flags);
}

extern "C" void Vantorelle_RemoveComponent(icalcomponent* component, CCalendarHandler* handler)
{
    if (!component || !handler)
        return;
    // 2 overwrite, 4 delete.
    HandToStore(component, handler, 6);
}
