/*
 * Builds a dialog with an explanation, two calendars side by side and the OK and Cancel buttons,
 * without a layout file. The constructor makes both calendars in one loop and leaves them in the
 * members that the getters return, so a caller reads the chosen days from the calendars after
 * ShowModal. The dates are set only at construction.
 */
#include "DialogDayRange.h"

#include "Clock.h"
#include "Vantorelle.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CDialogDayRange::CDialogDayRange(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style)
{
    // Replaces the title handed to the constructor.
    SetTitle(_("Select the day range") + " .:. " + CVantorelle::GetApplicationTitle());
    const wxSizerFlags flags = wxSizerFlags(0).Border(wxALL, 5).Center();
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxStaticText* text =
        new wxStaticText(this, wxID_ANY,
                         _("This exporter is unable to save recurring events so they need to be converted to single "
                           "instances. Please define the day range which will be saved to the file."));
    text->Wrap(500);
    column->Add(text, flags);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // Read once, so both dates start from the same moment: 15 June 2024 gives 15 June 2023 and 15
    // June 2025.
    const wxDateTime now = CClock::Now();
    const struct
    {
        wxString m_Label;
        // A reference to the member pointer: the assignment in the loop sets m_From and m_To
        // themselves.
        wxGenericCalendarCtrl*& m_Calendar;
        wxDateTime m_Date;
    } calendars[] = {
        {_("From:"), m_From, now - wxDateSpan::Year()},
        {_("To:"), m_To, now + wxDateSpan::Year()},
    };
    for (const auto& calendar : calendars)
    {
        row->Add(new wxStaticText(this, wxID_ANY, calendar.m_Label), flags);
        calendar.m_Calendar = new wxGenericCalendarCtrl(this, 0, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                                        wxCAL_SHOW_HOLIDAYS, "CalendarCtrl");
        calendar.m_Calendar->SetMinSize(wxSize(220, 160));
        calendar.m_Calendar->SetDate(calendar.m_Date);
        row->Add(calendar.m_Calendar, flags);
    }
    column->Add(row, flags);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxString()));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString()));
    buttons->Realize();
    column->Add(buttons, flags);

    SetSizer(column);
    Layout();
    // Sizes the window to its content, whatever size was passed in.
    column->Fit(this);
}

int CDialogDayRange::ShowModal()
{
    CentreOnScreen(wxBOTH);
    return wxDialog::ShowModal();
}
