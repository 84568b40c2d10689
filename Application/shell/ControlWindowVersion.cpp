// The version check: once per start (when the user turned it on) and from
// the About dialog, the version text of the update server is downloaded and
// compared with this program's version.
#include "ControlWindow.h"

#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DownloadThread.h"
#include "Log.h"
#include "Opener.h"
#include "Util.h"

#include <wx/intl.h>

namespace
{
// This program's version. A version major.minor.patch compares as
// major * 2^28 + minor * 2^16 + patch.
const long long c_RunningVersion =
    (static_cast<long long>(VT_VERSION_MAJOR) << 28) + (VT_VERSION_MINOR << 16) + VT_VERSION_PATCH;
const long c_RunningBuild = VT_VERSION_BUILD;
// Longer version texts are cut before they are read.
const size_t c_MaxVersionLength = 37;
const char* const c_WebSite = "https://www.vantorelle.org/";

// A number read from the start of the text as strtol reads it: blanks and a
// sign first, digits up to the first other character; 0 without digits.
long LeadingNumber(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return strtol(utf8.data(), nullptr, 10);
}
} // namespace

void CControlWindow::CheckForUpdates()
{
    m_VersionThread = StartUpdateCheckThread(this, false);
}

CDownloadThread* CControlWindow::StartUpdateCheckThread(wxEvtHandler* target, bool forced)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return nullptr;
    wxString path;
    if (config->m_CheckForUpdates.m_Value == 1 || forced)
        path = "/download/version";
    else if (config->m_CheckForUpdates.m_Value == 2)
        path = "/download/beta";
    else
        return nullptr;

    wxString server = config->m_UpdateServer.m_Value;
    while (server.EndsWith("/"))
        server.RemoveLast();

    // The version file is a few bytes: a server that has not sent them
    // within these limits is given up, and the user gets an answer.
    DownloadSettings settings = DownloadSettings::FromConfig(config);
    settings.m_ConnectTimeoutSecs = c_CheckConnectTimeoutSecs;
    settings.m_StallTimeoutSecs = c_CheckTotalTimeoutSecs;
    settings.m_TotalTimeoutSecs = c_CheckTotalTimeoutSecs;
    CDownloadThread* thread = new CDownloadThread(target, server + path, 0, wxString(), wxString(), wxString(),
                                                  CUSTOM_EVENT_VERSION_DOWNLOADED, settings);
    const wxThreadError error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        CLog::ErrorArgs(L"Unable to start the download thread (%i)", static_cast<int>(error));
        delete thread;
        return nullptr;
    }
    return thread;
}

bool CControlWindow::IsNewerVersion(const wxString& version, wxString* trimmed)
{
    wxString text = version;
    text.Trim(false);
    text.Trim(true);
    text.Truncate(c_MaxVersionLength);
    if (trimmed)
        *trimmed = text;

    const wxArrayString parts = CUtil::ParseStrings(text, L".", false);
    long long major = 0;
    long long minor = 0;
    long long patch = 0;
    long build = 0;
    if (parts.size() >= 2)
    {
        major = LeadingNumber(parts[0]);
        minor = LeadingNumber(parts[1]);
    }
    if (parts.size() >= 3)
    {
        if (parts[2].StartsWith("b"))
            build = LeadingNumber(parts[2].Mid(1));
        else
            patch = LeadingNumber(parts[2]);
    }
    if (parts.size() == 4 && parts[3].StartsWith("b"))
        build = LeadingNumber(parts[3].Mid(1));

    // Wide arithmetic: a text with absurd numbers must neither overflow nor
    // wrap round into an older version.
    const __int128 encoded = static_cast<__int128>(major) * (1 << 28) + static_cast<__int128>(minor) * (1 << 16) +
                             static_cast<__int128>(patch);
    return build > c_RunningBuild || encoded > c_RunningVersion;
}

void CControlWindow::CompareVantorelleVersion(const wxString& version, wxWindow* parent, bool verbose)
{
    wxString text;
    ICoreServices* services = GetCoreServices();
    if (IsNewerVersion(version, &text))
    {
        CLog::DebugArgs(L"Version %s available.", static_cast<const wchar_t*>(text.wc_str()));
        if (!services)
            return;
        const int answer = services->ShowQuestion(
            parent, _("New version found!"),
            wxString::Format(_("Version %s is available.\nDo you want to go to the website now?"), text));
        if (answer == 5103)
            COpener::OpenURL(c_WebSite);
        return;
    }
    if (!verbose)
    {
        CLog::Debug("No new version available.");
        return;
    }
    if (services)
        services->ShowMessage(parent, wxOK | wxICON_INFORMATION,
                              _("No updates available.") + "\n" + _("You have the most recent version of Vantorelle."));
}

void CControlWindow::OnVersionDownloaded(wxCommandEvent&)
{
    if (!m_VersionThread)
        return;
    const wxMemoryBuffer& bytes = m_VersionThread->GetBuffer();
    // The thread ends a body with a zero byte; a failed download may not.
    const std::string text(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
    CompareVantorelleVersion(wxString::FromUTF8(text.c_str()), this, false);
    m_VersionThread->Delete();
    m_VersionThread = nullptr;
}
