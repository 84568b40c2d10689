/*
 * Passes components on to the store, wrapping the single calendar in a handler array. The
 * components are handed over for good: without a store they are freed here, so the caller must not
 * use or free them afterwards.
 */
#include "StoreComponentIntake.h"

#include "CalendarManager.h"

void CStoreComponentIntake::AddComponent(icalcomponent* component, CCalendarHandler* calendar, int flags)
{
    if (!m_Store)
    {
        icalcomponent_free(component);
        return;
    }
    m_Store->AddComponent(component, CHandlerArray{calendar}, flags);
}

void CStoreComponentIntake::AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* calendar,
                                          int flags)
{
    if (!m_Store)
    {
        for (size_t i = 0; i < count; i++)
            icalcomponent_free(components[i]);
        return;
    }
    m_Store->AddComponents(std::vector<icalcomponent*>(components, components + count), CHandlerArray{calendar},
                           flags);
}
