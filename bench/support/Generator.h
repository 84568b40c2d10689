#pragma once
// Writes a calendar of `events` generated events to `path` with the shared
// generator (found beside the checkout, or named by VT_GEN_CALENDAR).
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace bench
{
inline bool WriteGeneratedCalendar(const std::string& path, int events)
{
    const char* named = getenv("VT_GEN_CALENDAR");
    for (const char* generator : {named ? named : "", VT_SOURCE_DIR "/../shared/tools/gen-calendar.py",
                                  VT_SOURCE_DIR "/../../shared/tools/gen-calendar.py"})
    {
        if (*generator == '\0' || access(generator, R_OK) != 0)
            continue;
        const std::string command = std::string("/usr/bin/python3 '") + generator + "' '" + path + "' " +
                                    std::to_string(events) + " >/dev/null 2>&1";
        return system(command.c_str()) == 0;
    }
    return false;
}
} // namespace bench
