// Start-up of the program: folders, log file and settings file. The full
// application object grows here as the shell is built.
#include "AlarmManager.h"
#include "CalendarManager.h"
#include "CategoryManager.h"
#include "Config.h"
#include "ConfigFile.h"
#include "CoreServices.h"
#include "Log.h"
#include "PasswordManager.h"
#include "PluginManager.h"
#include "StoreCalendarAccess.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "StoreServicesAdapter.h"
#include "TaskManager.h"
#include "TimeConverter.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>

namespace
{
class CVantorelleApp : public wxApp, public ICoreServices, public ICategoryServices
{
public:
    CVantorelleApp() { CLog::Initialize(); }

    wxString GetPath(int type) const override { return m_Folders.GetPath(type); }
    long long GetStartTime() const override { return m_StartTime; }
    CConfig* GetConfig() const override { return m_Model; }
    wxEvtHandler* GetControlWindow() const override { return nullptr; }
    void OnInitCmdLine(wxCmdLineParser& parser) override
    {
        parser.SetSwitchChars("-");
        parser.AddOption("c", "config", _("path where the configuration file will be stored"));
        parser.AddOption("l", "log", _("path where the log file will be stored"));
        parser.AddOption("b", "backup", _("path where the backups will be stored"));
        parser.AddSwitch("v", "verbose", _("verbose logging"));
        parser.AddSwitch("d", "debug", _("debug logging"));
        parser.AddSwitch("n", "nolog", _("disable logging"));
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override
    {
        if (parser.Found("verbose"))
            CLog::c_Mask |= LOG_VERBOSE;
        if (parser.Found("debug"))
            CLog::c_Mask |= LOG_VERBOSE | LOG_DEBUG;
        if (parser.Found("nolog"))
        {
            CLog::c_Mask = 0;
            delete wxLog::SetActiveTarget(new CLogStream(nullptr));
        }

        m_Folders.m_Program = CoreFolders::ExecutableFolder();
        wxString value;
        if (parser.Found("config", &value) && !value.empty())
            m_Folders.m_Settings = value;
        else if (wxFileName::FileExists(m_Folders.m_Program + "vantorelle2.ini"))
        {
            m_Folders.m_Settings = m_Folders.m_Program;
            m_Portable = true;
        }
        else
            m_Folders.m_Settings = CoreFolders::DefaultSettingsFolder();
        m_Folders.m_Settings = m_Folders.GetPath(PATH_SETTINGS);
        m_Folders.m_Log = m_Folders.m_Settings;
        m_Folders.m_Backups = m_Folders.m_Settings + "backups";
        if (parser.Found("log", &value) && !value.empty())
            m_Folders.m_Log = value;
        if (parser.Found("backup", &value) && !value.empty())
            m_Folders.m_Backups = value;
        return true;
    }

    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new CLogStream(nullptr));
        if (!wxApp::OnInit())
            return false;
        SetCoreServices(this);

        const wxString settingsFile = GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        if (!CreateSettingsFile(settingsFile))
            return false;
        m_Config = new CConfigFile(settingsFile);
        wxConfigBase::Set(m_Config);
        m_Model = new CConfig(m_Portable);

        OpenLog();
        CLog::MessageArgs(L"Vantorelle %i.%i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR, VT_VERSION_PATCH);
        CLog::Debug("Debugging enabled");

        // Time zones come from the system's tzdata through libical. Loaded
        // here, on the main thread, before any calendar worker can start.
        CTimeConverter::Initialize();
        CreateServices();

        // Loading the settings creates and starts the calendars' handlers.
        m_Plugins->RescanPlugins();
        m_Model->Load(false);
        // Worker threads decode stored passwords; they get the key from here,
        // never from the settings model itself.
        CPasswordManager::SetMachineID(m_Model->m_MachineID.m_Value);
        // The state files, in the order the skins rely on.
        m_Categories->ReloadCustomCategories();
        m_Alarms->ReloadAlarms();
        m_Tasks->ReloadTaskStates();
        return true;
    }

    // No skin set is loaded yet: the category list is the user's own plus
    // what the category store holds.
    CCategoryManager* GetCategoryManager() const override { return m_Categories; }
    bool GetLoadedSkins(wxArrayString&) const override { return false; }
    wxArrayString GetAppearanceCategories(const wxString&) const override { return wxArrayString(); }

    int OnRun() override
    {
        // Nothing to show yet: the start-up steps ran, now shut down.
        return 0;
    }

    int OnExit() override
    {
        if (m_Model)
            m_Model->SetExiting(true);
        DeleteServices();
        CTimeConverter::Clear();
        wxConfigBase::Set(nullptr);
        delete m_Config; // writes the settings file
        m_Config = nullptr;
        delete m_Model;
        m_Model = nullptr;
        SetCoreServices(nullptr);
        wxLog::Suspend();
        delete wxLog::SetActiveTarget(new CLogStream(nullptr));
        return wxApp::OnExit();
    }

    // The toolkit's own boxes until the program's message box exists; the
    // answers keep the program's button ids.
    int ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        wxMessageDialog box(parent, message, title, wxYES_NO | wxICON_QUESTION);
        return box.ShowModal() == wxID_YES ? 5103 : 5104;
    }
    int ShowError(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        wxMessageDialog box(parent, message, title, wxOK | wxICON_ERROR);
        box.ShowModal();
        return 5100;
    }
    int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        wxMessageDialog box(parent, message, title, wxOK | wxICON_WARNING);
        box.ShowModal();
        return 5100;
    }

    int ShowMessage(wxWindow* parent, long style, const wxString& text) override
    {
        const wxString title = text.BeforeFirst('\n');
        const wxString message = text.AfterFirst('\n');
        long buttons = style & (wxOK | wxYES_NO | wxCANCEL);
        // The toolkit's box takes either OK or Yes and No, and needs one.
        if ((buttons & wxYES_NO) != wxYES_NO)
            buttons = (buttons & wxCANCEL) | wxOK;
        else
            buttons &= ~wxOK;
        wxMessageDialog box(parent, message, title, buttons | (style & wxICON_MASK));
        switch (box.ShowModal())
        {
        case wxID_YES:
            return 5103;
        case wxID_NO:
            return 5104;
        case wxID_CANCEL:
            return 5101;
        default:
            return 5100;
        }
    }
    int ShowChoice(wxWindow* parent, long, const wxString& heading, const wxString& message,
                   const std::vector<std::pair<int, wxString>>& buttons) override
    {
        wxDialog box(parent, wxID_ANY, heading);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(&box, wxID_ANY, message), 0, wxALL, 10);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        for (const std::pair<int, wxString>& button : buttons)
            row->Add(new wxButton(&box, button.first, button.second), 0, wxALL, 5);
        column->Add(row, 0, wxALIGN_RIGHT);
        box.SetSizerAndFit(column);
        box.Bind(wxEVT_BUTTON, [&box](wxCommandEvent& event) { box.EndModal(event.GetId()); });
        // Escape and the close box answer Cancel (wxID_CANCEL is 5101).
        return box.ShowModal();
    }
    bool ShowFileDialog(wxWindow* parent, long style, const wxString& wildcard, wxString& path) override
    {
        wxFileDialog dialog(parent);
        dialog.SetWindowStyle(style);
        dialog.SetWildcard(wildcard);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        // With several files the toolkit has no single path to give.
        if (!(style & wxFD_MULTIPLE))
            path = dialog.GetPath();
        return true;
    }

private:
    // The calendar data layer in the order the layers above rely on: the
    // plug-in registry, the component store, the alarm and task state; then
    // the narrow interfaces through which the core and the plug-in exports
    // reach them.
    void CreateServices()
    {
        m_Plugins = new CPluginManager;
        m_Store = new CCalendarManager;
        m_Categories = new CCategoryManager;
        m_Alarms = new CAlarmManager;
        m_Tasks = new CTaskManager;
        m_Access = new CStoreCalendarAccess(m_Plugins);
        m_Factory = new CStoreHandlerFactory(m_Store, m_Plugins);
        m_Intake = new CStoreComponentIntake(m_Store);
        m_StoreServices = new CStoreServicesAdapter(m_Plugins, m_Alarms);
        SetCalendarAccess(m_Access);
        SetCalendarHandlerFactory(m_Factory);
        SetComponentStore(m_Intake);
        SetStoreServices(m_StoreServices);
        SetCategoryServices(this);
    }

    void DeleteServices()
    {
        if (m_Store)
        {
            // Writes still waiting in the store go to their calendars first.
            bool written = true;
            m_Store->FlushComponents(written);
            // Every worker is asked to stop before any is waited for, so that
            // the calendars finish their queued writes side by side; deleting
            // the handlers then waits for each (bounded).
            for (CHandlerMap::iterator it = m_Store->m_Handlers.begin(); it != m_Store->m_Handlers.end();
                 ++it)
                if (it->second)
                    it->second->RequestStop();
        }
        // No worker hands in items once its handler is gone; the store stops
        // taking them before it goes.
        SetComponentStore(nullptr);
        delete m_Store;
        m_Store = nullptr;
        SetCalendarHandlerFactory(nullptr);
        SetStoreServices(nullptr);
        SetCalendarAccess(nullptr);
        delete m_Plugins;
        m_Plugins = nullptr;
        SetCategoryServices(nullptr);
        delete m_Categories;
        m_Categories = nullptr;
        delete m_Alarms;
        m_Alarms = nullptr;
        delete m_Tasks;
        m_Tasks = nullptr;
        delete m_StoreServices;
        m_StoreServices = nullptr;
        delete m_Intake;
        m_Intake = nullptr;
        delete m_Factory;
        m_Factory = nullptr;
        delete m_Access;
        m_Access = nullptr;
    }

    // The settings file must exist before the program goes on; a missing one
    // is created empty (never truncating one that is there).
    static bool CreateSettingsFile(const wxString& path)
    {
        if (wxFileName::FileExists(path))
            return true;
        const wxFileName name(path);
        if (!name.DirExists())
            wxFileName::Mkdir(name.GetPath(), 0700, wxPATH_MKDIR_FULL);
        FILE* file = fopen(path.fn_str(), "ab");
        if (file)
            fclose(file);
        if (wxFileName::FileExists(path))
            return true;
        fprintf(stderr, "Unable to create configuration file: %s\n",
                static_cast<const char*>(path.utf8_str()));
        return false;
    }

    void OpenLog()
    {
        if (CLog::c_Mask == 0)
        {
            wxLog::EnableLogging(false);
            return;
        }
        const wxString path = GetPath(PATH_LOG) + "vantorelle2.log";
        wxLog::EnableLogging(false);
        FILE* file = fopen(path.utf8_str(), "wb");
        wxLog::EnableLogging(true);
        if (file)
            delete wxLog::SetActiveTarget(new CLogStream(file));
        else
            wxLog::EnableLogging(false);
    }

    CoreFolders m_Folders;
    long long m_StartTime = static_cast<long long>(time(nullptr));
    wxFileConfig* m_Config = nullptr;
    CConfig* m_Model = nullptr;
    CPluginManager* m_Plugins = nullptr;
    CCalendarManager* m_Store = nullptr;
    CAlarmManager* m_Alarms = nullptr;
    CCategoryManager* m_Categories = nullptr;
    CTaskManager* m_Tasks = nullptr;
    CStoreCalendarAccess* m_Access = nullptr;
    CStoreHandlerFactory* m_Factory = nullptr;
    CStoreComponentIntake* m_Intake = nullptr;
    CStoreServicesAdapter* m_StoreServices = nullptr;
    // The settings file is the one beside the program.
    bool m_Portable = false;
};
} // namespace

wxIMPLEMENT_APP(CVantorelleApp);
