#pragma once

#include <wx/string.h>

struct SkinData;

// Every list of the skin set's windows (inside groups too) forgets its rows'
// items of the calendar, or all of them for an empty name. The store asks
// for it before it frees a calendar's records (cleared or reloaded), so no
// list draws or opens a freed item afterwards. Main thread only.
void ClearListEvents(const SkinData* skins, const wxString& calendarName);
