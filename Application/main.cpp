// Start-up of the program: folders, log file and settings file. The full
// application object grows here as the shell is built.
#include "CoreServices.h"
#include "Log.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/filename.h>

#include <cstdio>

namespace
{
class CVantorelleApp : public wxApp, public ICoreServices
{
public:
    CVantorelleApp() { CLog::Initialize(); }

    wxString GetPath(int type) const override { return m_Folders.GetPath(type); }
    long long GetStartTime() const override { return m_StartTime; }
    CConfig* GetConfig() const override { return nullptr; }
    wxEvtHandler* GetControlWindow() const override { return nullptr; }
    int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        wxMessageBox(message, title, wxOK | wxICON_WARNING, parent);
        return 5100;
    }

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
            m_Folders.m_Settings = m_Folders.m_Program;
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

        m_Config = new wxFileConfig(wxEmptyString, wxEmptyString, GetPath(PATH_SETTINGS) + "vantorelle2.ini",
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
        wxConfigBase::Set(m_Config);

        OpenLog();
        CLog::MessageArgs(L"Vantorelle %i.%i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR, VT_VERSION_PATCH);
        CLog::Debug("Debugging enabled");
        return true;
    }

    int OnRun() override
    {
        // Nothing to show yet: the start-up steps ran, now shut down.
        return 0;
    }

    int OnExit() override
    {
        wxConfigBase::Set(nullptr);
        delete m_Config; // writes the settings file
        m_Config = nullptr;
        SetCoreServices(nullptr);
        wxLog::Suspend();
        delete wxLog::SetActiveTarget(new CLogStream(nullptr));
        return wxApp::OnExit();
    }

private:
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
};
} // namespace

wxIMPLEMENT_APP(CVantorelleApp);
