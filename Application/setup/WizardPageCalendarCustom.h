#pragma once

#include <wx/wizard.h>

#include <vector>

#include <sys/stat.h>

class CActionThread;
class CCalendarHandler;
class wxAnimationCtrl;
class wxButton;
class wxFlexGridSizer;
class wxStaticText;
struct CalendarHandlerSetting;

// The wizard's middle page: makes a handler for the chosen type and shows a
// control for each of its settings meant for the wizard, and the handler's
// action button when it has one (a sign-in and download on a thread of its
// own). Next checks the entries and hands them to the handler.
//
// The handler stays with the page until the wizard ends; the page never
// deletes it except when the type changes. A running action thread is
// cancelled and waited for before the handler it works on is deleted and
// before the page goes.
class CWizardPageCalendarCustom : public wxWizardPageSimple
{
public:
    explicit CWizardPageCalendarCustom(wxWizard* parent);
    ~CWizardPageCalendarCustom() override;

    CCalendarHandler* GetHandler() const { return m_Handler; }
    // Empties the page and builds it for the handler, which the page keeps
    // (its calendar name is "Dummy" until the name page names it).
    void Build(CCalendarHandler* handler);
    // Hands the handler over (the page forgets it).
    CCalendarHandler* TakeHandler();
    // Removes the calendar files that the page made for the wizard (a file
    // name that did not exist yet) and that are unchanged since: all of
    // them when the wizard was cancelled, the ones the new calendar does
    // not use when it finished. A file that was there before is never
    // touched.
    void RemoveMadeFiles(bool finished);
    const std::vector<wxWindow*>& GetControls() const { return m_Controls; }
    wxButton* GetActionButton() const { return m_ActionButton; }
    wxStaticText* GetStatusText() const { return m_StatusText; }
    wxStaticText* GetSignInHint() const { return m_SignInHint; }
    wxAnimationCtrl* GetThrobber() const { return m_Throbber; }
    CActionThread* GetActionThread() const { return m_ActionThread; }

    void CreateControl(wxFlexGridSizer* grid, int index);
    wxWindow* FindControl(int id) const;
    // Checks the entries and hands them to the handler; false (after
    // telling the user why) when the page may not be left.
    bool ValidateAndSetSettings(bool fromAction);

    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardPageChanging(wxWizardEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnComboSelect(wxCommandEvent& event);
    void OnActionButtonClicked(wxCommandEvent& event);
    void OnThreadQuit(wxCommandEvent& event);
    void OnOAuthCode(wxCommandEvent& event);

private:
    // Empties the page: the handler (after its thread), the controls and
    // the action area.
    void Clear();
    void StartActionThread();
    // Cancels a running action thread, waits for it and deletes it.
    void StopActionThread();
    // The action area back at rest: button enabled, throbber stopped and
    // hidden.
    void EndAction();

    CCalendarHandler* m_Handler = nullptr;
    CalendarHandlerSetting** m_Settings = nullptr; // owned by the handler
    std::vector<wxWindow*> m_Controls;
    wxFlexGridSizer* m_Grid = nullptr;
    wxButton* m_ActionButton = nullptr;
    wxAnimationCtrl* m_Throbber = nullptr;
    CActionThread* m_ActionThread = nullptr;
    wxStaticText* m_StatusText = nullptr;
    wxStaticText* m_SignInHint = nullptr;
    std::vector<wxStaticText*> m_Fillers;

    // A calendar file the page made, as it was just after.
    struct MadeFile
    {
        wxString m_Path;
        dev_t m_Device = 0;
        ino_t m_Inode = 0;
        off_t m_Size = 0;
        struct timespec m_Modified = {};
    };
    std::vector<MadeFile> m_MadeFiles;
    // The file of the last entries that passed, absolute.
    wxString m_ChosenFile;

    wxDECLARE_EVENT_TABLE();
};
