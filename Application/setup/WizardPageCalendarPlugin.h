#pragma once

#include <wx/arrstr.h>
#include <wx/wizard.h>

class wxRadioBox;

// The wizard's type page: one radio entry per plug-in that offers itself as
// a calendar type, the built-in local file format first.
class CWizardPageCalendarPlugin : public wxWizardPageSimple
{
public:
    explicit CWizardPageCalendarPlugin(wxWizard* parent);

    // The plug-in name of the chosen entry; empty when there is none.
    wxString GetPlugin() const;
    wxRadioBox* GetRadioBox() const { return m_RadioBox; }

    void OnWizardPageChanging(wxWizardEvent& event);

private:
    wxRadioBox* m_RadioBox = nullptr;
    // Parallel to the radio box's entries.
    wxArrayString m_PluginNames;

    wxDECLARE_EVENT_TABLE();
};
