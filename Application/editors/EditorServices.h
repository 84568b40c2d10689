#pragma once

// The services the editors use, reached through the program's service
// interfaces: each is null while the program has none (during start-up and
// shut-down, and in tests that leave it out).

#include "CoreServices.h"
#include "ShellApplication.h"

class CCalendarManager;
class CConfig;

inline CConfig* EditorConfig()
{
    return GetCoreConfig();
}

inline CCalendarManager* EditorStore()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}
