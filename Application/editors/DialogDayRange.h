#pragma once

#include <wx/dialog.h>

class wxGenericCalendarCtrl;

// Asks for the first and the last day of the range over which recurring
// items are written as single occurrences, for an exporter that cannot
// store recurring items. Made in code; every opening starts one year back
// and one year ahead. The order of the two days is not checked.
class CDialogDayRange : public wxDialog
{
public:
    CDialogDayRange(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // Centred on the screen; 5100 for OK, 5101 for Cancel or closing.
    int ShowModal() override;

    wxGenericCalendarCtrl* GetFromCalendar() const { return m_From; }
    wxGenericCalendarCtrl* GetToCalendar() const { return m_To; }

private:
    wxGenericCalendarCtrl* m_From = nullptr;
    wxGenericCalendarCtrl* m_To = nullptr;
};
