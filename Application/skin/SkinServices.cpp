/*
 * Keeps one services pointer without owning it, null until set.
 */
#include "SkinServices.h"

namespace
{
ISkinServices* g_SkinServices = nullptr;
}

ISkinServices* GetSkinServices()
{
    return g_SkinServices;
}

void SetSkinServices(ISkinServices* services)
{
    g_SkinServices = services;
}
