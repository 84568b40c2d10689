/*
 * Builds the wizard window and its three pages, then passes the owner's calls on to the page
 * concerned. The settings page holds the handler and the list of files made, so both ways of
 * ending the wizard lead to it.
 */
#include "WizardCalendar.h"

#include "CalendarHandler.h"
#include "ImageTools.h"
#include "Log.h"
#include "WizardPageCalendarCustom.h"
#include "WizardPageCalendarName.h"
#include "WizardPageCalendarPlugin.h"

#include <wx/intl.h>
#include <wx/sizer.h>

CWizardCalendar::CWizardCalendar(wxWindow* parent)
{
    wxBitmap bitmap;
    const wxImage picture = CImageTools::LoadImageFromResources("wizard.png", false);
    if (picture.IsOk())
        bitmap = wxBitmap(picture);
    Create(parent, c_WindowId, _("Create a new calendar"), bitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    m_TypePage = new CWizardPageCalendarPlugin(this);
    m_SettingsPage = new CWizardPageCalendarCustom(this);
    m_NamePage = new CWizardPageCalendarName(this);
    wxWizardPageSimple::Chain(m_TypePage, m_SettingsPage);
    wxWizardPageSimple::Chain(m_SettingsPage, m_NamePage);
    // The wizard sizes itself from the pages in this sizer and those chained after them, so the
    // chain is made first.
    GetPageAreaSizer()->Add(m_TypePage);
}

CWizardCalendar::~CWizardCalendar()
{
    CLog::Debug("Wizard deleted");
}

void CWizardCalendar::SetCalendars(const CCalendarArray& rows)
{
    m_NamePage->SetCalendars(rows);
}

void CWizardCalendar::Ended(bool finished)
{
    if (m_SettingsPage)
        m_SettingsPage->RemoveMadeFiles(finished);
}

CCalendarHandler* CWizardCalendar::TakeHandler()
{
    return m_SettingsPage ? m_SettingsPage->TakeHandler() : nullptr;
}
