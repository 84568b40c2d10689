#pragma once

#include <wx/string.h>

#include <vector>

class CCalendarHandler;
struct CalendarHandlerSetting;

// One calendar row of the options dialog's calendar list, as the settings
// model writes it to the "Calendars" group. The handler belongs to the
// calendar layer unless the row owns it; the settings model only asks for
// its plug-in name.
struct CalendarItem
{
    wxString m_Name;
    bool m_Enabled = true;
    bool m_ReadOnly = false;
    bool m_SuppressAlarms = false;
    wxString m_DefaultAlarm;
    wxString m_VisualCategory;
    CCalendarHandler* m_Handler = nullptr;
    // Set when the row made its handler (a new or duplicated calendar) and
    // whoever deletes the row deletes the handler too.
    bool m_OwnsHandler = false;
    int m_TimeOffset = 0;
    wxString m_TimeZone;
    // The handler's own settings (null-terminated, owned by the handler).
    CalendarHandlerSetting** m_Settings = nullptr;
    // The plug-in name as stored; written for a row without a handler (a
    // calendar whose plug-in this program does not serve), so that the row
    // is saved as it was read.
    wxString m_PluginName;
};

// The rows in the dialog's order; the caller owns them.
typedef std::vector<CalendarItem*> CCalendarArray;
