#pragma once

// Runs the application object's real start-up (OnInit) and shut-down
// (OnExit) inside a test: a private settings folder, a private runtime
// folder (lock file and channel), the program data of the build tree, and
// message boxes answered by a script of answers instead of a user.
#include "DialogMessage.h"
#include "Log.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "Vantorelle.h"
#include "WindowAlarm.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <vector>

class AppHarness
{
public:
    // What a message box showed, and with which buttons.
    struct Shown
    {
        wxString title;   // window title (the kind word and the application title)
        wxString heading; // first row's bold title
        wxString text;    // first row's text
        std::vector<int> buttons;
    };

    explicit AppHarness(const wxString& dataFolder = VT_BIN_DIR) : m_Data(dataFolder)
    {
        m_Settings = m_Root.Path() + "settings/";
        m_ConfigFolder = m_Settings;
        m_Runtime = m_Root.Path() + "runtime";
        wxFileName::Mkdir(m_Settings, 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_Runtime, 0700, wxPATH_MKDIR_FULL);
        Remember("VANTORELLE_DATA");
        Remember("XDG_RUNTIME_DIR");
        setenv("VANTORELLE_DATA", m_Data.utf8_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_Runtime.utf8_str(), 1);
        m_SavedMask = CLog::c_Mask;
        CDialogMessage::SetAnswerHook([this](CDialogMessage& box) { return Answer(box); });
        CDialogMessage::SetToolkitAnswerHook([this](const wxString& text, const wxString& caption, long style) {
            m_Toolkit.push_back(text);
            return m_ToolkitAnswer;
        });
        CDialogMessage::SetChoiceAnswerHook(
            [this](const wxString& message, const wxString&, const wxArrayString&)
            {
                m_Toolkit.push_back(message);
                return m_ChoiceAnswer;
            });
        ICoreServices::SetFileDialogHook(
            [this](wxFileDialog& dialog, wxString& path)
            {
                m_FileDialogs.push_back(ReadFileDialog(dialog));
                if (m_FileAnswers.empty())
                    return false;
                path = m_FileAnswers.front();
                m_FileAnswers.pop_front();
                return true;
            });
    }

    ~AppHarness()
    {
        Stop();
        CDialogMessage::SetAnswerHook(nullptr);
        CDialogMessage::SetToolkitAnswerHook(nullptr);
        CDialogMessage::SetChoiceAnswerHook(nullptr);
        ICoreServices::SetFileDialogHook(nullptr);
        for (const auto& saved : m_Environment)
        {
            if (saved.second.first)
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            else
                unsetenv(saved.first.c_str());
        }
        CLog::c_Mask = m_SavedMask;
    }

    // The real start-up with the program's command line (after the
    // program name), plus --config for the private folder and --debug.
    bool Start(std::vector<wxString> arguments = {})
    {
        CVantorelle& app = wxGetApp();
        arguments.insert(arguments.begin(), {"vantorelle", "--config", m_ConfigFolder});
        if (m_Debug)
            arguments.push_back("--debug");
        m_Words.clear();
        for (const wxString& argument : arguments)
            m_Words.push_back(std::string(argument.utf8_str()));
        m_Argv.clear();
        for (std::string& word : m_Words)
            m_Argv.push_back(&word[0]);
        m_SavedArgc = app.argc;
        app.argc = static_cast<int>(m_Argv.size());
        app.argv.Init(app.argc, m_Argv.data());
        CLog::c_Mask = 0x8007;
        m_Running = app.OnInit();
        return m_Running;
    }

    // The real shut-down, when the start-up succeeded; else only what a
    // failed start leaves behind is cleared.
    void Stop()
    {
        CVantorelle& app = wxGetApp();
        if (m_Running)
            app.OnExit();
        else
            app.RegisterServices(false);
        // What the object's destructor does after a run: the script state
        // goes, so that the next start begins without one.
        if (app.m_LuaState)
        {
            lua_close(app.m_LuaState);
            app.m_LuaState = nullptr;
        }
        m_Running = false;
        app.m_ProgramPath.clear();
        app.m_DataPath.clear();
        app.m_CallerPath.clear();
        app.argc = m_SavedArgc;
        wxLog::Resume();
        wxLog::EnableLogging(true);
        delete wxLog::SetActiveTarget(new wxLogStderr);
        CLog::c_Mask = m_SavedMask;
    }

    // Lets the toolkit deliver what the program queued (posted events, idle
    // work).
    void Pump(int rounds = 5)
    {
        for (int i = 0; i < rounds; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

    wxString SettingsFile() const { return m_Settings + "vantorelle2.ini"; }
    wxString LogText() const { return wxString::FromUTF8(ReadFile(m_Settings + "vantorelle2.log").c_str()); }

    TempFolder m_Root;
    wxString m_Data;
    wxString m_Settings;
    // The folder handed to --config (the settings folder unless a test
    // changes it).
    wxString m_ConfigFolder;
    wxString m_Runtime;
    // Start with --debug (the log then holds every step).
    bool m_Debug = true;
    // Answers for the program's message boxes, in order; when none is left
    // a box is answered with its last button.
    std::deque<int> m_Answers;
    std::vector<Shown> m_Shown;
    // The toolkit's boxes: their texts, all answered with m_ToolkitAnswer.
    std::vector<wxString> m_Toolkit;
    int m_ToolkitAnswer = wxOK;
    // The index a single-choice list answers with (its message goes to
    // m_Toolkit); -1 is Cancel.
    int m_ChoiceAnswer = -1;
    // The program's file dialogs as the toolkit made them, and the paths
    // they answer with, in order; when none is left a dialog is cancelled.
    std::vector<MadeFileDialog> m_FileDialogs;
    std::deque<wxString> m_FileAnswers;

private:
    int Answer(CDialogMessage& box)
    {
        Shown shown;
        shown.title = box.GetTitle();
        shown.heading = box.GetMessageTitle(0);
        shown.text = box.GetMessageText(0);
        const wxArrayInt ids = box.GetButtonIds();
        shown.buttons.assign(ids.begin(), ids.end());
        m_Shown.push_back(shown);
        if (!m_Answers.empty())
        {
            const int answer = m_Answers.front();
            m_Answers.pop_front();
            return answer;
        }
        return ids.empty() ? wxID_OK : ids.back();
    }

    void Remember(const char* name)
    {
        const char* value = getenv(name);
        m_Environment.push_back({name, {value != nullptr, value ? value : ""}});
    }

    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_Environment;
    std::vector<std::string> m_Words;
    std::vector<char*> m_Argv;
    int m_SavedArgc = 0;
    int m_SavedMask = 0;
    bool m_Running = false;
};

// A tray and a sound device that take everything and show or play nothing.
class QuietTraySink : public ITrayIconSink
{
public:
    void SetIcon(bool, const wxBitmap&, const wxString&) override {}
    void RemoveIcon(bool) override {}
};

class QuietSoundSink : public IAlarmSoundSink
{
public:
    bool Play(const wxString&, bool) override { return true; }
    void Stop() override {}
};
