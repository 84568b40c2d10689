#pragma once

#include "CalendarItem.h"

#include <wx/wizard.h>

class wxTextCtrl;

// The wizard's last page: the new calendar's name, proposed from the
// handler's suggestion and unique among the calendars there are (case
// ignored).
class CWizardPageCalendarName : public wxWizardPageSimple
{
public:
    explicit CWizardPageCalendarName(wxWizard* parent);

    // Rows of the options dialog; only their names are read.
    void SetCalendars(const CCalendarArray& rows) { m_Calendars = rows; }
    wxTextCtrl* GetNameField() const { return m_Name; }

    // The suggestion as the field offers it: first letter upper case, "/",
    // "\" and ";" replaced by "_", and a number from 2 on appended while a
    // calendar of that name (case ignored) exists.
    static wxString PrepareName(const wxString& suggestion, const CCalendarArray& rows);
    static bool NameExists(const wxString& name, const CCalendarArray& rows);

    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardPageChanging(wxWizardEvent& event);

private:
    wxTextCtrl* m_Name = nullptr;
    CCalendarArray m_Calendars; // not owned

    wxDECLARE_EVENT_TABLE();
};
