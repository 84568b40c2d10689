/*
 * Sends each box to the application services through one helper, which takes the call as a lambda
 * together with the answer to give when there are no services. That answer fits the kind of box:
 * No for a question, Cancel for a choice, -1 for a list.
 */
#include "SetupMessages.h"

#include "CoreServices.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/defs.h>
#include <wx/utils.h>

namespace
{
bool HasDisplay()
{
    // A console application, or none at all, counts as no display, and the cursor is then left
    // alone.
    const wxAppConsole* application = wxAppConsole::GetInstance();
    return application && application->IsGUI();
}

// Runs a box with the busy cursor put aside.
template <typename Show>
int Shown(Show show, int otherwise)
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return otherwise;
    if (HasDisplay() && wxIsBusy())
    {
        // The suspender lives until show has returned, so the busy cursor comes back only after
        // the box is closed.
        wxBusyCursorSuspender normal;
        return show(services);
    }
    return show(services);
}
} // namespace

void CSetupMessages::Error(wxWindow* parent, const wxString& title, const wxString& message)
{
    Shown([&](ICoreServices* services) { return services->ShowError(parent, title, message); }, wxID_OK);
}

void CSetupMessages::Warning(wxWindow* parent, const wxString& title, const wxString& message)
{
    Shown([&](ICoreServices* services) { return services->ShowWarning(parent, title, message); }, wxID_OK);
}

void CSetupMessages::Information(wxWindow* parent, const wxString& title, const wxString& message)
{
    // ShowMessage is given a single text, so the title becomes its first line.
    Shown([&](ICoreServices* services)
          { return services->ShowMessage(parent, wxOK | wxICON_INFORMATION, title + "\n" + message); },
          wxID_OK);
}

int CSetupMessages::Question(wxWindow* parent, const wxString& title, const wxString& message)
{
    return Shown([&](ICoreServices* services) { return services->ShowQuestion(parent, title, message); },
                 wxID_NO);
}

int CSetupMessages::Choice(wxWindow* parent, long iconStyle, const wxString& title, const wxString& message,
                           const std::vector<std::pair<int, wxString>>& buttons)
{
    return Shown([&](ICoreServices* services)
                 { return services->ShowChoice(parent, iconStyle, title, message, buttons); },
                 wxID_CANCEL);
}

int CSetupMessages::SingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                 const wxArrayString& choices, int selection)
{
    return Shown([&](ICoreServices* services)
                 { return services->ShowSingleChoice(parent, message, caption, choices, selection); },
                 -1);
}

CSetupMessages::Busy::Busy()
{
    // Without a display m_Cursor stays null and the destructor has nothing to undo.
    if (HasDisplay())
        m_Cursor.reset(new wxBusyCursor);
}

// Defined here because unique_ptr needs the complete wxBusyCursor to delete it, and the header
// only declares that class.
CSetupMessages::Busy::~Busy() = default;
