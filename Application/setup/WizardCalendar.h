#pragma once

#include "CalendarItem.h"

#include <wx/wizard.h>

class CCalendarHandler;
class CWizardPageCalendarCustom;
class CWizardPageCalendarName;
class CWizardPageCalendarPlugin;

// The "Create a new calendar" wizard: the calendar type, the new handler's
// own settings, then the calendar's name. Its result is the handler that
// the settings page made and the name page named; the options dialog takes
// it when the wizard ends with OK and deletes it otherwise.
class CWizardCalendar : public wxWizard
{
public:
    // Window id 1208: the options dialog knows the wizard's end by it.
    static constexpr int c_WindowId = 1208;

    explicit CWizardCalendar(wxWindow* parent);
    ~CWizardCalendar() override;

    // The calendars there are, for the name page's unique-name check.
    void SetCalendars(const CCalendarArray& rows);
    CWizardPageCalendarPlugin* GetTypePage() const { return m_TypePage; }
    CWizardPageCalendarCustom* GetSettingsPage() const { return m_SettingsPage; }
    CWizardPageCalendarName* GetNamePage() const { return m_NamePage; }
    // The settings page's handler, which the caller owns from now on.
    CCalendarHandler* TakeHandler();
    // The wizard has ended (finished true with Finish): the calendar files
    // it made and that the new calendar does not use are removed.
    void Ended(bool finished);

private:
    CWizardPageCalendarPlugin* m_TypePage = nullptr;
    CWizardPageCalendarCustom* m_SettingsPage = nullptr;
    CWizardPageCalendarName* m_NamePage = nullptr;
};
