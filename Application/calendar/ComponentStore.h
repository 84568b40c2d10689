#pragma once

#include "Registered.h"

#include <cstddef>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
class CCalendarHandler;

// What the plug-in interface hands to the component store: the store's
// pending queue, filled from calendar worker threads under the store's own
// lock. The store registers itself when it is made; tests register a sink.
class IComponentStore
{
public:
    virtual ~IComponentStore() = default;
    // Takes the component over. flags: the store's add flags.
    virtual void AddComponent(icalcomponent* component, CCalendarHandler* calendar, int flags) = 0;
    // Takes the components over as AddComponent one after another would, in
    // their order; a store may prepare them on several threads.
    virtual void AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* calendar, int flags)
    {
        for (size_t i = 0; i < count; i++)
            AddComponent(components[i], calendar, flags);
    }
};

inline IComponentStore* GetComponentStore()
{
    return CRegistered<IComponentStore>::Get();
}

inline void SetComponentStore(IComponentStore* store)
{
    CRegistered<IComponentStore>::Set(store);
}
