/*
 * Builds a form from the settings of a newly made calendar handler, checks what the user enters
 * and gives it back to the handler. Entering the page creates a handler for the chosen plugin, and
 * Build makes one row for each setting shown in the wizard. A handler with a button text also gets
 * an action button, which can lead through a browser sign-in to a background thread whose result
 * adds more rows. Leaving forwards runs the checks. The page keeps the handler until TakeHandler,
 * and the thread must be stopped before the handler is deleted or given away.
 */
#include "WizardPageCalendarCustom.h"

#include "ActionThread.h"
#include "Authenticate.h"
#include "CalendarHandler.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "HandlerSettingText.h"
#include "Log.h"
#include "PluginManager.h"
#include "ReservedNames.h"
#include "StoreServices.h"
#include "Util.h"
#include "iCalendarHandler.h"
#include "WizardPageCalendarPlugin.h"

#include <algorithm>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each browse button has this same id, so OnBrowse cannot tell which row was clicked.
const int c_BrowseId = 5999;
const int c_ActionButtonId = 124;

ICoreServices* Services()
{
    return GetCoreServices();
}

void ShowError(wxWindow* parent, const wxString& title, const wxString& text)
{
    if (ICoreServices* services = Services())
        services->ShowError(parent, title, text);
}

// Without services the answer counts as No, so the checks that ask a question then refuse to go
// on.
bool AskYes(wxWindow* parent, const wxString& title, const wxString& text)
{
    ICoreServices* services = Services();
    return services && services->ShowQuestion(parent, title, text) == wxID_YES;
}

// Entries are added in the order of setting->choices, so an index in the box is also an index in
// that list. intValue relies on this.
void FillChoices(wxComboBox* box, const CalendarHandlerSetting* setting)
{
    box->Clear();
    for (const wxString& choice : setting->choices)
        box->Append(ShownChoiceText(*setting, choice));
}
} // namespace

// Combo boxes are caught with wxID_ANY because their ids are setting indexes, known only once a
// handler is there. The action button is bound in Build instead. The two custom events bring back
// the end of the thread and the result of the sign-in.
wxBEGIN_EVENT_TABLE(CWizardPageCalendarCustom, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, CWizardPageCalendarCustom::OnWizardPageChanged)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CWizardPageCalendarCustom::OnWizardPageChanging)
    EVT_BUTTON(c_BrowseId, CWizardPageCalendarCustom::OnBrowse)
    EVT_COMBOBOX(wxID_ANY, CWizardPageCalendarCustom::OnComboSelect)
    EVT_COMMAND(CUSTOM_EVENT_THREAD_QUIT, wxEVT_CUSTOM_EVENT, CWizardPageCalendarCustom::OnThreadQuit)
    EVT_COMMAND(CUSTOM_EVENT_AUTH_CODE, wxEVT_CUSTOM_EVENT, CWizardPageCalendarCustom::OnOAuthCode)
wxEND_EVENT_TABLE()

CWizardPageCalendarCustom::CWizardPageCalendarCustom(wxWizard* parent) : wxWizardPageSimple(parent)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    sizer->Fit(this);
}

CWizardPageCalendarCustom::~CWizardPageCalendarCustom()
{
    CAuthenticate::ShutdownHTTPServer();
    // The thread was given this page's event handler and the calendar handler, so it must have
    // ended before the page goes.
    StopActionThread();
    m_Controls.clear();
}

CCalendarHandler* CWizardPageCalendarCustom::TakeHandler()
{
    // The handler must not go on working for a page that no longer has it.
    StopActionThread();
    CCalendarHandler* handler = m_Handler;
    // From here the caller owns the handler. m_Settings came from it, so that pointer is given up
    // too, and the page then accepts a forward move without checking anything.
    m_Handler = nullptr;
    m_Settings = nullptr;
    return handler;
}

// Deletes the calendar files that came into being while this page checked file names. If the user
// accepts a.ics, goes back, accepts b.ics and finishes, a.ics is removed and b.ics stays; after a
// cancel both are removed. The list outlives Clear, so files made for an earlier handler are still
// dealt with here.
void CWizardPageCalendarCustom::RemoveMadeFiles(bool finished)
{
    for (const MadeFile& made : m_MadeFiles)
    {
        if (finished && made.m_Path == m_ChosenFile)
            continue;
        struct stat info;
        // Only the very file recorded earlier is removed: same device, inode, size and
        // modification time. One recorded at 120 bytes that has 480 by now has been written to
        // since, and is kept. lstat looks at a symbolic link itself and not at its target.
        if (lstat(made.m_Path.fn_str(), &info) != 0 || info.st_dev != made.m_Device ||
            info.st_ino != made.m_Inode || info.st_size != made.m_Size ||
            info.st_mtim.tv_sec != made.m_Modified.tv_sec || info.st_mtim.tv_nsec != made.m_Modified.tv_nsec)
            continue;
        if (unlink(made.m_Path.fn_str()) == 0)
            CLog::Debug("Removed the calendar file the wizard had made: " + made.m_Path);
    }
    m_MadeFiles.clear();
}

void CWizardPageCalendarCustom::StopActionThread()
{
    if (!m_ActionThread)
        return;
    // Cancel only asks the thread to end; Wait blocks until it has. Deleting the object before
    // that would take it away from under the running thread.
    m_ActionThread->Cancel();
    m_ActionThread->Wait();
    delete m_ActionThread;
    m_ActionThread = nullptr;
}

// Returns the page to its empty state before another handler is built. The order counts: the
// thread works with m_Handler, so it is stopped before the handler is deleted.
void CWizardPageCalendarCustom::Clear()
{
    StopActionThread();
    delete m_Handler;
    m_Handler = nullptr;
    m_Settings = nullptr;
    // Passing true destroys the windows in the sizer and in the sizers nested in it. The members
    // reset below pointed to those windows and would dangle otherwise.
    GetSizer()->Clear(true);
    m_Controls.clear();
    m_Grid = nullptr;
    m_ActionButton = nullptr;
    m_Throbber = nullptr;
    m_StatusText = nullptr;
    m_SignInHint = nullptr;
    m_Fillers.clear();
}

void CWizardPageCalendarCustom::OnWizardPageChanged(wxWizardEvent&)
{
    CWizardPageCalendarPlugin* typePage = dynamic_cast<CWizardPageCalendarPlugin*>(GetPrev());
    if (!typePage)
    {
        CLog::Debug("No previous wizard page.");
        return;
    }
    const wxString plugin = typePage->GetPlugin();
    // Coming back with the type unchanged keeps the handler and what was typed. Another type goes
    // on to Build, which throws both away.
    if (m_Handler && m_Handler->m_PluginName == plugin)
        return;
    IStoreServices* store = GetStoreServices();
    CPluginManager* plugins = store ? store->GetPluginManager() : nullptr;
    // The handler starts under a reserved name, as the user gives the calendar its name only on
    // the next page.
    CCalendarHandler* handler = plugins ? plugins->CreateCalendarHandler(plugin, CReservedNames::c_Placeholder) : nullptr;
    if (!handler)
        CLog::WarningArgs(L"Unable to create calendar handler: %s.", static_cast<const wchar_t*>(plugin.wc_str()));
    Build(handler);
}

void CWizardPageCalendarCustom::Build(CCalendarHandler* handler)
{
    Clear();
    m_Handler = handler;
    // A handler that could not be created leaves an empty page with m_Handler null, and the other
    // methods test for that.
    if (!m_Handler)
    {
        Layout();
        return;
    }
    m_Handler->Initialize(GetHandle());

    // The wizard has its size by now: the description wraps to the page's
    // width, and the rows below take that width, rather than the page
    // taking the width of its longest line.
    wxSizer* sizer = GetSizer();
    // A width of 200 or less is taken as a page not yet sized, and 450 is used instead. The 10
    // taken off below is the 5 pixel border on both sides: a page 520 wide wraps the text at 510.
    const int width = GetClientSize().GetWidth() > 200 ? GetClientSize().GetWidth() : 450;
    wxStaticText* description = new wxStaticText(this, wxID_ANY, wxGetTranslation(m_Handler->GetWizardDescription()));
    description->Wrap(width - 10);
    sizer->Add(description, 0, wxEXPAND | wxALL, 5);
    // Two columns, label and field. The sizer places items purely by their order, so each row has
    // to add exactly two, or all later rows shift by one cell.
    m_Grid = new wxFlexGridSizer(2, 0, 0);
    m_Grid->AddGrowableCol(1);

    m_Settings = m_Handler->GetSettings(false);
    // The settings are initialised before the loop, because CreateControl copies their values into
    // the controls as it makes them.
    m_Handler->InitSettings(m_Settings);
    for (int i = 0; m_Settings && m_Settings[i]; ++i)
        if (m_Settings[i]->showInWizard)
            CreateControl(m_Grid, i);

    const wxString buttonText = m_Handler->GetWizardButtonText();
    if (!buttonText.empty())
    {
        // Fills the label column with a hidden text, so that the item added next lands in the
        // field column. A hidden item still keeps its cell in the grid.
        auto filler = [this]()
        {
            wxStaticText* label = new wxStaticText(this, wxID_ANY, wxEmptyString);
            label->Hide();
            m_Fillers.push_back(label);
            m_Grid->Add(label, 0, wxEXPAND | wxALL, 5);
        };
        filler();
        m_ActionButton = new wxButton(this, c_ActionButtonId, buttonText);
        m_ActionButton->Bind(wxEVT_BUTTON, &CWizardPageCalendarCustom::OnActionButtonClicked, this);
        m_Grid->Add(m_ActionButton, 0, wxEXPAND | wxALL, 5);

        filler();
        ICoreServices* services = Services();
        const wxString throbberPath = services ? services->GetPath(PATH_RESOURCES) + "throbber.gif" : wxString();
        // Without the picture m_Throbber stays null and a spacer takes its cell. Code that uses
        // the throbber therefore tests the pointer first.
        if (!throbberPath.empty() && wxFileName::FileExists(throbberPath))
        {
            m_Throbber = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                             wxAC_DEFAULT_STYLE | wxBORDER_NONE);
            wxAnimation animation;
            if (animation.LoadFile(throbberPath) && animation.IsOk() && animation.GetFrameCount() > 0)
                m_Throbber->SetAnimation(animation);
            m_Throbber->Hide();
            m_Grid->Add(m_Throbber, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        }
        else
            m_Grid->AddSpacer(0);

        filler();
        m_StatusText = new wxStaticText(this, wxID_ANY, wxEmptyString);
        m_Grid->Add(m_StatusText, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

        filler();
        m_SignInHint = new wxStaticText(this, wxID_ANY, _("Finish the authentication in your browser"));
        m_SignInHint->Hide();
        m_Grid->Add(m_SignInHint, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    }
    sizer->Add(m_Grid, 0, wxEXPAND, 0);
    // A page the wizard has sized keeps that size: fitting it to its
    // content would leave the file field a few characters wide.
    if (GetClientSize().GetWidth() <= 200)
        sizer->Fit(this);
    Layout();
}

// Adds one row, a label and a field, for the setting at index. The index becomes the window id, by
// which FindControl gets from a setting to its control, and the client data leads back from the
// control to the setting. Build calls this for the first rows, and OnThreadQuit for those that
// depend on what the thread found.
void CWizardPageCalendarCustom::CreateControl(wxFlexGridSizer* grid, int index)
{
    CalendarHandlerSetting* setting = m_Settings ? m_Settings[index] : nullptr;
    if (!grid || !setting)
        return;
    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(setting->label) + ":"), 0,
              wxALL | wxALIGN_CENTER_VERTICAL, 5);
    wxWindow* control = nullptr;
    switch (setting->type)
    {
    case SETTING_TEXT:
    case SETTING_EMAIL:
    case SETTING_FILE_URL:
    case SETTING_URL:
        control = new wxTextCtrl(this, index, setting->textValue);
        grid->Add(control, 0, wxEXPAND | wxALL, 5);
        break;
    case SETTING_FILE:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        // Unlike the text fields, this one starts empty whatever textValue holds.
        control = new wxTextCtrl(this, index, wxEmptyString);
        // The field takes the column's width; the button is as wide as its
        // text needs (a fixed 30 pixels leaves the toolkit no room for the
        // label itself).
        row->Add(control, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        wxButton* browse = new wxButton(this, c_BrowseId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        browse->SetMinSize(wxSize(std::max(30, browse->GetBestSize().GetWidth()), -1));
        row->Add(browse, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        // Field and button share one nested sizer, which counts as a single cell of the grid.
        grid->Add(row, 1, wxEXPAND, 0);
        break;
    }
    case SETTING_PASSWORD:
        control = new wxTextCtrl(this, index, setting->textValue, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        grid->Add(control, 0, wxEXPAND | wxALL, 5);
        break;
    case SETTING_CHOICE:
    case SETTING_VALUE_CHOICE:
    {
        wxComboBox* box = new wxComboBox(this, index, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                         wxCB_READONLY);
        FillChoices(box, setting);
        if (!setting->choices.empty())
        {
            // A value choice starts on its first entry, a plain choice on its stored index. With
            // three entries an intValue of 2 selects the last one, while 3 is out of range and
            // leaves the box without a selection.
            const int selected = setting->type == SETTING_VALUE_CHOICE ? 0 : setting->intValue;
            if (selected >= 0 && selected < static_cast<int>(box->GetCount()))
                box->SetSelection(selected);
        }
        control = box;
        grid->Add(control, 0, wxEXPAND | wxALL, 5);
        break;
    }
    default:
        CLog::Debug("Not implemented.");
        // The label's row gets an empty second cell.
        grid->AddSpacer(0);
        return;
    }
    // The setting is only borrowed: the control must not be used after the handler's settings are
    // gone, which is why Clear drops both together.
    control->SetClientData(setting);
    m_Controls.push_back(control);
}

wxWindow* CWizardPageCalendarCustom::FindControl(int id) const
{
    for (wxWindow* control : m_Controls)
        if (control->GetId() == id)
            return control;
    return nullptr;
}

void CWizardPageCalendarCustom::OnBrowse(wxCommandEvent&)
{
    ICoreServices* services = Services();
    CConfig* config = services ? services->GetConfig() : nullptr;
    if (!services)
        return;
    // The toolkit's own prompt and wildcard.
    wxString path;
    if (!services->ShowFileDialog(this,
                                  {wxString(), wxFD_OPEN, config ? config->GetDefaultPath("CalendarFile") : wxString(),
                                   wxString(), wxFileSelectorDefaultWildcardStr},
                                  path))
        return;
    // The chosen path goes into each file field on the page, since the event does not say which
    // row it came from.
    for (wxWindow* control : m_Controls)
    {
        const CalendarHandlerSetting* setting = static_cast<CalendarHandlerSetting*>(control->GetClientData());
        if (setting && setting->type == SETTING_FILE && setting->showInWizard)
            if (wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(control))
                field->SetValue(path);
    }
    if (config)
        config->SetDefaultPath("CalendarFile", wxFileName(path).GetPath());
}

void CWizardPageCalendarCustom::OnComboSelect(wxCommandEvent& event)
{
    wxComboBox* box = dynamic_cast<wxComboBox*>(event.GetEventObject());
    CalendarHandlerSetting* setting = box ? static_cast<CalendarHandlerSetting*>(box->GetClientData()) : nullptr;
    if (!setting || !m_Handler)
        return;
    // Stored before SettingsChanged is called, so that the handler finds the new index in the
    // settings.
    setting->intValue = box->GetSelection();
    // A false result means the lists can stay as they are. Otherwise the new index may have
    // changed the other choices, and all the boxes are filled again below.
    if (!m_Handler->SettingsChanged(m_Settings, setting->label))
        return;
    for (wxWindow* control : m_Controls)
    {
        wxComboBox* other = dynamic_cast<wxComboBox*>(control);
        const CalendarHandlerSetting* own =
            other ? static_cast<CalendarHandlerSetting*>(other->GetClientData()) : nullptr;
        if (!own)
            continue;
        FillChoices(other, own);
        // Refilling cleared the selection, so it is set again from intValue, unless that index no
        // longer fits the list. SetSelection sends no event, so this does not call the method
        // again.
        if (own->intValue >= 0 && own->intValue < static_cast<int>(other->GetCount()))
            other->SetSelection(own->intValue);
    }
}

void CWizardPageCalendarCustom::OnActionButtonClicked(wxCommandEvent&)
{
    CLog::Debug("Action button click started.");
    if (m_Throbber && m_Throbber->IsShown())
    {
        m_ActionButton->Enable();
        m_Throbber->Stop();
        m_Throbber->Hide();
        if (m_StatusText)
            m_StatusText->Hide();
        if (m_SignInHint)
            m_SignInHint->Hide();
        StopActionThread();
    }
    else if (m_Handler && ValidateAndSetSettings(true))
    {
        if (m_ActionButton)
            m_ActionButton->Disable();
        if (m_StatusText)
        {
            m_StatusText->SetLabel(_("Authenticating..."));
            m_StatusText->Show();
        }
        if (m_SignInHint)
            m_SignInHint->Show();
        if (m_Throbber)
        {
            m_Throbber->Play();
            m_Throbber->Show();
        }
        Layout();
        // A true result means the download can start at once. With false the page stays in its
        // waiting state, and OnOAuthCode carries on when the sign-in event arrives.
        if (m_Handler->RunPreSettingsAction(false, this))
        {
            if (m_StatusText)
                m_StatusText->SetLabel(_("Downloading..."));
            if (m_SignInHint)
                m_SignInHint->Hide();
            StartActionThread();
        }
    }
    CLog::Debug("Action button click finished.");
}

void CWizardPageCalendarCustom::StartActionThread()
{
    // A thread still running from an earlier start must not be lost.
    StopActionThread();
    // The event handler is the way back to this page: the quit event arrives at OnThreadQuit,
    // which collects the result.
    m_ActionThread = new CActionThread(GetEventHandler(), m_Handler);
    const wxThreadError error = m_ActionThread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        CLog::ErrorArgs(L"Unable to start the action thread (%i)", static_cast<int>(error));
        // A thread that never ran needs no Wait and is deleted directly.
        delete m_ActionThread;
        m_ActionThread = nullptr;
    }
}

void CWizardPageCalendarCustom::EndAction()
{
    if (m_Throbber)
    {
        m_Throbber->Stop();
        m_Throbber->Hide();
    }
    Layout();
}

// Takes over the thread's result. An empty message means success: the button goes and rows are
// added for the settings the thread named. Any other message is shown as the status, and the
// button stays so that the user can try again.
void CWizardPageCalendarCustom::OnThreadQuit(wxCommandEvent&)
{
    CLog::Debug("Action thread finished properly.");
    if (m_ActionButton)
        m_ActionButton->Enable();
    // The pointer is null when StopActionThread has already dealt with the thread; a quit event
    // that comes in late then has no result to read.
    if (m_ActionThread)
    {
        // The event may arrive while the thread is still finishing. After Wait nothing else
        // touches its members, so they can be copied before it is deleted.
        m_ActionThread->Wait();
        const wxArrayInt result = m_ActionThread->m_Result;
        const wxString message = m_ActionThread->m_Message;
        delete m_ActionThread;
        m_ActionThread = nullptr;
        if (!message.empty())
        {
            if (m_StatusText)
            {
                m_StatusText->SetLabel(message);
                m_StatusText->Show();
            }
        }
        else
        {
            if (m_StatusText)
                m_StatusText->Hide();
            // Hiding the button also tells ValidateAndSetSettings that the action succeeded, and
            // it then no longer asks about a missing calendar.
            if (m_ActionButton)
                m_ActionButton->Hide();
            // The settings array ends with a null pointer, so its length has to be counted. With 5
            // settings, a result of 2 and 9 adds a row for 2 and ignores 9.
            int count = 0;
            while (m_Settings && m_Settings[count])
                ++count;
            for (int index : result)
                if (index >= 0 && index < count)
                    CreateControl(m_Grid, index);
        }
        if (m_SignInHint)
            m_SignInHint->Hide();
    }
    EndAction();
}

void CWizardPageCalendarCustom::OnOAuthCode(wxCommandEvent& event)
{
    if (!m_Handler)
        return;
    const wxString code = event.GetString();
    // An empty code stands for a failed sign-in. That path puts the button back for another try.
    if (!code.empty())
    {
        CLog::Debug("OAuth Code received");
        if (m_StatusText)
            m_StatusText->SetLabel(_("Downloading..."));
        if (m_SignInHint)
            m_SignInHint->Hide();
        // The code has to be in the handler before the thread starts to work with it.
        m_Handler->SetAuthCode(code);
        StartActionThread();
        return;
    }
    ShowError(this, _("Authentication failure"),
              _("The OAuth process failed. Vantorelle is unable to access your calendar data."));
    if (m_ActionButton)
        m_ActionButton->Enable();
    if (m_StatusText)
        m_StatusText->Hide();
    if (m_SignInHint)
        m_SignInHint->Hide();
    EndAction();
}

// Copies the controls into the settings, checking each on the way, and stops at the first one
// refused after telling the user why. Settings before that one have their new values by then, but
// the handler is given the array only when everything has passed. fromAction is true when the
// action button asks, and false when the user goes forward.
bool CWizardPageCalendarCustom::ValidateAndSetSettings(bool fromAction)
{
    for (int i = 0; m_Settings && m_Settings[i]; ++i)
    {
        CalendarHandlerSetting* setting = m_Settings[i];
        // A setting that is hidden or has no control is passed over and keeps its value.
        wxWindow* control = setting->showInWizard ? FindControl(i) : nullptr;
        if (!control)
            continue;
        const int type = setting->type;
        // The first test relies on the order of the setting types: one added after
        // SETTING_VALUE_CHOICE is skipped until it is handled here and in CreateControl.
        if (type > SETTING_VALUE_CHOICE || type == SETTING_INTEGER || type == SETTING_CHECKBOX)
        {
            CLog::Debug("Not implemented.");
            continue;
        }
        if (type == SETTING_CHOICE || type == SETTING_VALUE_CHOICE)
        {
            if (wxComboBox* box = dynamic_cast<wxComboBox*>(control))
            {
                setting->intValue = box->GetSelection();
                setting->textValue = box->GetStringSelection();
            }
            continue;
        }
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(control);
        if (!field)
            continue;
        wxString text = field->GetValue();
        setting->textValue = text;
        if (type == SETTING_EMAIL && !text.Contains("@"))
        {
            ShowError(this, _("Incorrect email!"), _("You need to enter a full email address."));
            return false;
        }
        if (type == SETTING_FILE)
        {
            if (text.Contains("://"))
            {
                ShowError(this, _("No urls allowed!"), _("Only local files can be defined as the file name."));
                return false;
            }
            if (text.StartsWith("\\\\"))
            {
                ShowError(this, _("No UNC paths allowed!"),
                          _("It's not possible to use UNC paths as the file name. You need to map the network "
                            "drive to be able to access the files on a server."));
                return false;
            }
            if (text.empty())
            {
                ShowError(this, _("No filename defined!"),
                          _("You cannot leave the filename field empty. You need to define a file where the "
                            "events and tasks will be stored."));
                return false;
            }
            if (text.EndsWith("/") || text.EndsWith("\\"))
            {
                ShowError(this, _("The file name is missing."),
                          _("If you are creating a new calendar you can enter anything as the name. Otherwise "
                            "select an existing iCalendar (*.ics) file."));
                return false;
            }
            wxFileName file(text);
            if (!file.HasExt())
            {
                file.SetExt("ics");
                text = file.GetFullPath();
                // Only the extension is added to the stored text. For "work" the setting gets
                // "work.ics", while the full path worked out below serves just for the checks and
                // the record of made files.
                setting->textValue = text;
                CLog::Warning("The extension is missing from the file name. Adding \".ics\" to the name.");
            }
            // A relative name belongs to the settings folder, as the
            // calendar reads it.
            wxFileName absolute(text);
            ICoreServices* services = Services();
            if (services && absolute.IsRelative())
                absolute.MakeAbsolute(services->GetPath(PATH_SETTINGS));
            wxString reason;
            const wxString chosen = absolute.GetFullPath();
            struct stat info;
            // Has to be asked before PrepareCalendarFile, since afterwards a file made by that
            // call looks the same as one that was there before.
            const bool existed = lstat(chosen.fn_str(), &info) == 0;
            if (!m_Handler->PrepareCalendarFile(chosen, reason))
            {
                ShowError(this, _("The file is not an iCalendar file!"), reason);
                return false;
            }
            // Only a file that appeared during the call is recorded, with the identity
            // RemoveMadeFiles compares later. Checking the same name again finds the file present
            // and adds no second entry.
            if (!existed && lstat(chosen.fn_str(), &info) == 0)
                m_MadeFiles.push_back({chosen, info.st_dev, info.st_ino, info.st_size, info.st_mtim});
            m_ChosenFile = chosen;
        }
        if (type == SETTING_FILE_URL || type == SETTING_URL)
        {
            if (text.empty())
            {
                ShowError(this, _("The url is empty!"),
                          _("You cannot leave the url field empty. You need to define a file where the events "
                            "and tasks will be stored."));
                return false;
            }
            if (!text.Contains("://"))
            {
                ShowError(this, _("The protocol is missing!"),
                          _("Please give also the protocol for the url (e.g. \"http://\")."));
                return false;
            }
            // The question comes up only for a file url ending in a slash, as the conditions are
            // tested from left to right; a No keeps the user on the page.
            if (type == SETTING_FILE_URL && text.EndsWith("/") &&
                !AskYes(this, _("The file name is missing from the url!"),
                        _("If you are creating a new calendar you can enter anything as the name. Otherwise you "
                          "should verify that the server really doesn't define any file for the url.\n\nDo you "
                          "want to continue?")))
                return false;
            if (type == SETTING_FILE_URL && !text.Contains("."))
            {
                setting->textValue = text + ".ics";
                CLog::Warning("The extension is missing from the file name. Adding \".ics\" to the name.");
            }
        }
    }
    // A button still visible means the action has not succeeded so far. The user may go on after
    // confirming, but a click on the button itself must not raise this question.
    if (!fromAction && m_ActionButton && m_ActionButton->IsShown() &&
        !AskYes(this, _("Please select the calendar."),
                _("You have not selected any calendar. Are you sure you want to continue?")))
        return false;
    if (m_Handler)
        m_Handler->SetSettings(m_Settings);
    return true;
}

void CWizardPageCalendarCustom::OnWizardPageChanging(wxWizardEvent& event)
{
    // Going back is never checked, so a half-filled form cannot hold the user here. Forwards, a
    // failed check vetoes the change and the page stays open.
    if (!event.GetDirection() || !m_Handler || !m_Settings)
        return;
    if (!ValidateAndSetSettings(false))
        event.Veto();
}
