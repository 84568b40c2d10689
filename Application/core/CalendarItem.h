#pragma once

#include <wx/string.h>

#include <vector>

class CCalendarHandler;

// One calendar row of the options dialog's calendar list, as the settings
// model writes it to the "Calendars" group. The handler belongs to the
// calendar layer; the settings model only asks for its plug-in name.
struct CalendarItem
{
    wxString m_Name;
    bool m_Enabled = true;
    bool m_ReadOnly = false;
    bool m_SuppressAlarms = false;
    wxString m_DefaultAlarm;
    wxString m_VisualCategory;
    CCalendarHandler* m_Handler = nullptr; // not owned
    int m_TimeOffset = 0;
    wxString m_TimeZone;
};

// The rows in the dialog's order; the caller owns them.
typedef std::vector<CalendarItem*> CCalendarArray;
