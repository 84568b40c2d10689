#pragma once

#include "ComponentStore.h"

class CCalendarManager;

// Items that the plug-in interface hands over go to the component store's
// pending map with the one calendar they came from. Any thread.
class CStoreComponentIntake : public IComponentStore
{
public:
    explicit CStoreComponentIntake(CCalendarManager* store) : m_Store(store) {}

    void AddComponent(icalcomponent* component, CCalendarHandler* calendar, int flags) override;
    void AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* calendar,
                       int flags) override;

private:
    CCalendarManager* m_Store; // not owned
};
