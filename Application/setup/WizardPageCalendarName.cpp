/*
 * Fills in and checks the name of the calendar the wizard is making. When the page is shown, the
 * handler is fetched from the page before it, and its suggestion is turned into a free name for
 * the field. On the way forward the typed name is tested, and a name that passes is written into
 * that same handler, which stays with the other page. SetCalendars must run before the page is
 * shown, since both the proposal and the test compare against those rows.
 */
#include "WizardPageCalendarName.h"

#include "CalendarHandler.h"
#include "CoreServices.h"
#include "ReservedNames.h"
#include "WizardPageCalendarCustom.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(CWizardPageCalendarName, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, CWizardPageCalendarName::OnWizardPageChanged)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CWizardPageCalendarName::OnWizardPageChanging)
wxEND_EVENT_TABLE()

CWizardPageCalendarName::CWizardPageCalendarName(wxWizard* parent) : wxWizardPageSimple(parent)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Please enter a name for the calendar.")), 0, wxALL, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("Name") + ":"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_Name = new wxTextCtrl(this, wxID_ANY);
    row->Add(m_Name, 1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
}

bool CWizardPageCalendarName::NameExists(const wxString& name, const CCalendarArray& rows)
{
    // Null rows are skipped. The comparison ignores case, so "work" collides with "Work".
    for (const CalendarItem* row : rows)
        if (row && row->m_Name.CmpNoCase(name) == 0)
            return true;
    return false;
}

wxString CWizardPageCalendarName::PrepareName(const wxString& suggestion, const CCalendarArray& rows)
{
    if (suggestion.empty())
        return suggestion;
    wxString prepared = wxString(suggestion[0]).Upper() + suggestion.Mid(1);
    for (const char* separator : {"/", "\\", ";"})
        prepared.Replace(separator, "_");
    wxString candidate = prepared;
    // The number goes on the prepared text, not on the last candidate: with "Work" and "Work2"
    // taken, "work" becomes "Work3", not "Work23".
    for (int counter = 2; NameExists(candidate, rows); ++counter)
        candidate = prepared + wxString::Format("%i", counter);
    return candidate;
}

void CWizardPageCalendarName::OnWizardPageChanged(wxWizardEvent&)
{
    // Text already in the field stays, so a typed name survives going back a page and returning.
    if (!m_Name->GetValue().empty())
        return;
    CWizardPageCalendarCustom* settings = dynamic_cast<CWizardPageCalendarCustom*>(GetPrev());
    CCalendarHandler* handler = settings ? settings->GetHandler() : nullptr;
    if (!handler)
        return;
    m_Name->SetValue(PrepareName(handler->GetSuggestedName(), m_Calendars));
    m_Name->SelectAll();
}

void CWizardPageCalendarName::OnWizardPageChanging(wxWizardEvent& event)
{
    // Going back is let through unchecked, so a bad name cannot trap the user here. Finish counts
    // as forward and is checked as well.
    if (!event.GetDirection())
        return;
    const wxString name = m_Name->GetValue();
    wxString title;
    wxString text;
    if (NameExists(name, m_Calendars))
    {
        title = _("The calendar already exists!");
        text = _("Please choose some other name for the calendar.");
    }
    else if (name.empty())
    {
        title = _("The calendar name is empty!");
        text = _("You must give a name for the calendar.");
    }
    else if (name.find_first_of("/;") != wxString::npos)
    {
        title = _("Illegal character!");
        text = _("It's not allowed to use the '/' or ';' characters in the name.");
    }
    else if (CReservedNames::IsReserved(name))
    {
        title = CReservedNames::RefusalTitle();
        text = CReservedNames::RefusalText(name);
    }
    // A title is set only by a refusal above, so it doubles as the failure flag. The veto comes
    // even when there is no service to show the message.
    if (!title.empty())
    {
        if (ICoreServices* services = GetCoreServices())
            services->ShowError(this, title, text);
        event.Veto();
        return;
    }
    CWizardPageCalendarCustom* settings = dynamic_cast<CWizardPageCalendarCustom*>(GetPrev());
    if (CCalendarHandler* handler = settings ? settings->GetHandler() : nullptr)
        handler->m_Name = name;
}
