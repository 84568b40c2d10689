/*
 * Offers the calendar types as radio buttons and translates the chosen button back into a plug-in
 * name. The constructor asks the plug-in manager once and fills two lists in step: translated
 * labels for the user and untranslated names for the program. GetPlugin uses the selected index to
 * look into the second list, so both must keep the same order. Without a store or plug-in manager
 * the box stays empty and the page cannot be left forwards.
 */
#include "WizardPageCalendarPlugin.h"

#include "CoreServices.h"
#include "PluginManager.h"
#include "StoreServices.h"

#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
const int c_OfferedAsType = 0x1;
const int c_Deprecated = 0x20000000;
} // namespace

wxBEGIN_EVENT_TABLE(CWizardPageCalendarPlugin, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CWizardPageCalendarPlugin::OnWizardPageChanging)
wxEND_EVENT_TABLE()

CWizardPageCalendarPlugin::CWizardPageCalendarPlugin(wxWizard* parent) : wxWizardPageSimple(parent)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Please select the type of the calendar.")), 0, wxALL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                _("The calendar type defines the format of the events and where they are stored.")),
               0, wxALL, 5);

    wxArrayString labels;
    IStoreServices* store = GetStoreServices();
    CPluginManager* plugins = store ? store->GetPluginManager() : nullptr;
    if (plugins)
        for (const wxString& name : plugins->GetPluginNames())
        {
            // The event and task flags are joined, so a plug-in that offers itself for only one of
            // the two is still listed.
            const int flags = plugins->GetPluginEventSupportFlags(name) | plugins->GetPluginTaskSupportFlags(name);
            if (!(flags & c_OfferedAsType))
                continue;
            if (name == "iCalendar Format")
            {
                // Label and name both go in at index 0; changing only one of them would make every
                // later index point to the wrong plug-in.
                labels.Insert(wxGetTranslation(name) + " (" + _("local") + ")", 0);
                m_PluginNames.Insert(name, 0);
                continue;
            }
            wxString label = wxGetTranslation(name);
            if (flags & c_Deprecated)
                label += " (" + _("deprecated") + ")";
            labels.Add(label);
            m_PluginNames.Add(name);
        }
    m_RadioBox = new wxRadioBox(this, wxID_ANY, _("Type"), wxDefaultPosition, wxDefaultSize, labels, 0,
                                wxRA_SPECIFY_ROWS);
    sizer->Add(m_RadioBox, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
}

wxString CWizardPageCalendarPlugin::GetPlugin() const
{
    if (!m_RadioBox || m_RadioBox->GetCount() == 0)
        return wxString();
    const int selection = m_RadioBox->GetSelection();
    // The index is checked against the name list because "no selection" is a negative number.
    if (selection < 0 || selection >= static_cast<int>(m_PluginNames.size()))
        return wxString();
    return m_PluginNames[selection];
}

void CWizardPageCalendarPlugin::OnWizardPageChanging(wxWizardEvent& event)
{
    if (!event.GetDirection())
        return;
    // Only the way forward needs a choice; an empty box counts as none.
    if (!m_RadioBox || m_RadioBox->GetCount() == 0 || m_RadioBox->GetSelection() == wxNOT_FOUND)
    {
        if (ICoreServices* services = GetCoreServices())
            services->ShowError(this, _("No calendar selected!"), _("You need to select a calendar type."));
        event.Veto();
    }
}
