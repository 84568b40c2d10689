/*
 * Holds the one registered pointer, null until set; replacing it deletes nothing.
 */
#include "ListServices.h"

namespace
{
IListServices* c_ListServices = nullptr;
} // namespace

IListServices* GetListServices()
{
    return c_ListServices;
}

void SetListServices(IListServices* services)
{
    c_ListServices = services;
}
