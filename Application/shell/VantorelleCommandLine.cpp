// The command line: folders, log level, single-instance switches and the
// four commands, which a second start hands to the running program.
#include "Vantorelle.h"

#include "Action.h"
#include "CustomEvent.h"
#include "IPCClient.h"
#include "IPCConnection.h"
#include "IPCServer.h"
#include "Log.h"
#include "Util.h"

#include <wx/cmdline.h>
#include <wx/filename.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The commands in the order they are handed over; the first one given is
// the one a lone start keeps.
const char* const c_CommandLetters[] = {"i", "I", "e", "a"};

// A file argument as an absolute, normalised path; relative paths belong to
// the folder the program was started in.
wxString AbsolutePath(const wxString& path, const wxString& callerFolder)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, callerFolder);
    return name.GetFullPath();
}
} // namespace

void CVantorelle::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.SetSwitchChars("-");
    parser.AddSwitch("m", "multiple", _("allow multiple instances"));
    parser.AddOption("i", "install", _("install a skin or a language"));
    parser.AddOption("I", "import", _("import the given file"));
    parser.AddOption("c", "config", _("path where the configuration file will be stored"));
    parser.AddOption("e", "execute", _("execute the given function in a script"));
    parser.AddOption("l", "log", _("path where the log file will be stored"));
    parser.AddOption("b", "backup", _("path where the backups will be stored"));
    parser.AddOption("a", "add", _("add event or task to the calendar"));
    parser.AddLongSwitch("verbose", _("enable verbose logging"));
    parser.AddLongSwitch("debug", _("enable debug logging"));
    parser.AddLongSwitch("nolog", _("disable all logging"));
    parser.AddSwitch("q", "quiet", _("don't show the messagebox after importing and installing files"));
    // A file after the options is imported, as a lone file is.
    parser.AddParam(_("file to import"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);

    // A lone argument that is no option is a file to import: opening a
    // calendar file with the program imports it. The argument is handed on
    // as one word, whatever characters it holds.
    if (argc == 2)
    {
        const wxString lone = argv[1];
        if (!lone.StartsWith("-"))
        {
            std::wstring words[3] = {argv[0].ToStdWstring(), L"--import", lone.ToStdWstring()};
            wxChar* line[3] = {&words[0][0], &words[1][0], &words[2][0]};
            parser.SetCmdLine(3, line);
        }
    }
}

bool CVantorelle::OnCmdLineParsed(wxCmdLineParser& parser)
{
    const bool result = wxApp::OnCmdLineParsed(parser);
    CLog::DebugArgs(L"Command line args: %i", static_cast<int>(parser.GetParamCount()));

    m_Multiple = parser.Found("m");
    m_Quiet = parser.Found("q");

    if (m_ProgramPath.empty())
        m_ProgramPath = CoreFolders::ExecutableFolder();
    if (m_DataPath.empty())
        m_DataPath = FindDataFolder(m_ProgramPath);
    if (m_CallerPath.empty())
        m_CallerPath = wxGetCwd();

    wxString value;
    m_Portable = false;
    if (parser.Found("c", &value) && !value.empty())
        m_ConfigPath = AbsolutePath(value, m_CallerPath);
    else if (wxFileName::FileExists(GetPath(PATH_PROGRAM) + "vantorelle2.ini"))
    {
        m_ConfigPath = GetPath(PATH_PROGRAM);
        m_Portable = true;
    }
    else
        m_ConfigPath = CoreFolders::DefaultSettingsFolder();

    m_LogPath = m_ConfigPath;
    CUtil::AddPathSeparator(m_LogPath);
    m_BackupPath = m_LogPath + "backups";
    if (parser.Found("l", &value) && !value.empty())
        m_LogPath = AbsolutePath(value, m_CallerPath);
    if (parser.Found("b", &value) && !value.empty())
        m_BackupPath = AbsolutePath(value, m_CallerPath);
    CUtil::AddPathSeparator(m_ConfigPath);
    CUtil::AddPathSeparator(m_LogPath);
    CUtil::AddPathSeparator(m_BackupPath);

    if (parser.Found("verbose"))
        CLog::c_Mask |= LOG_VERBOSE;
    if (parser.Found("debug"))
        CLog::c_Mask |= LOG_VERBOSE | LOG_DEBUG;
    if (parser.Found("nolog"))
    {
        CLog::c_Mask = 0;
        delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    }

    // The commands in the order they are handed over.
    const wxString prefix = m_Quiet ? "q" : "";
    std::vector<wxString> commands;
    for (const char* letter : c_CommandLetters)
    {
        const wxString name = letter;
        if (parser.Found(name, &value))
            commands.push_back(prefix + name + (name.CmpNoCase("i") == 0 ? AbsolutePath(value, m_CallerPath) : value));
        // A file after the options is one more import, after --import.
        if (name == "I" && parser.GetParamCount() > 0)
            commands.push_back(prefix + "I" + AbsolutePath(parser.GetParam(0), m_CallerPath));
    }

    if (!commands.empty())
    {
        CIPCClient client;
        if (client.Connect("localhost", CIPCServer::GetServiceName(), CIPCServer::c_Topic))
        {
            bool sent = true;
            for (const wxString& command : commands)
                sent = client.GetConnection()->Execute(command) && sent;
            sent = client.Disconnect() && sent;
            m_HandOver = sent ? HANDOVER_DONE : HANDOVER_FAILED;
            if (!sent)
                ReportToCaller(_("The running Vantorelle did not take the command."));
            return false;
        }
    }

    // No running program took the commands: the first one waits for the
    // end of start-up.
    delete m_KeptCommand;
    m_KeptCommand = nullptr;
    if (!commands.empty())
    {
        wxCommandEvent request;
        if (CIPCConnection::MakeRequest(commands.front(), request))
            m_KeptCommand = new wxCommandEvent(request);
    }
    return result;
}

void CVantorelle::ReportToCaller(const wxString& text)
{
    // The caller of a second start is often a script or a file manager:
    // the reason goes to the standard error stream, as a command-line
    // tool's would.
    fprintf(stderr, "vantorelle: %s\n", static_cast<const char*>(text.utf8_str()));
    fflush(stderr);
}
