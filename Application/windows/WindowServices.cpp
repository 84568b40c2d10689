/*
 * Holds the registered services pointer; setting it deletes no earlier object.
 */
#include "WindowServices.h"

namespace
{
IWindowServices* c_Services = nullptr;
}

IWindowServices* GetWindowServices()
{
    return c_Services;
}

void SetWindowServices(IWindowServices* services)
{
    c_Services = services;
}
