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
