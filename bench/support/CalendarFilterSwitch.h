#pragma once
// The list window's calendar filter switched between none and one that
// excludes no calendar of the store: nothing shown changes, but after each
// switch the list asks the store again.
#include "Config.h"

#include <wx/string.h>

namespace bench
{
inline void SwitchCalendarFilter(CConfig& config, bool& other)
{
    other = !other;
    config.m_ExcludedCalendars.Set("Test", "List", other ? wxString("Elsewhere") : wxString());
}
} // namespace bench
