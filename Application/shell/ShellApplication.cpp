/*
 * Holds one unowned application pointer: the setter replaces it, the getter returns it.
 */
#include "ShellApplication.h"

namespace
{
IShellApplication* g_Application = nullptr;
}

IShellApplication* GetShellApplication()
{
    return g_Application;
}

void SetShellApplication(IShellApplication* application)
{
    g_Application = application;
}
