/*
 * Keeps the registered services in one atomic pointer, null until something is set.
 */
#include "StoreServices.h"

#include <atomic>

namespace
{
std::atomic<IStoreServices*> g_StoreServices{nullptr};
}

IStoreServices* GetStoreServices()
{
    return g_StoreServices.load();
}

void SetStoreServices(IStoreServices* services)
{
    g_StoreServices.store(services);
}
