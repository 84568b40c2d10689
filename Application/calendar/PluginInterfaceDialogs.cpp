// The exports that show something to the user: message boxes, the file
// dialog and the browser sign-in. Windows belong to the main thread; a call
// from any other thread is handed to the main thread and waits there for
// the answer.
#include "PluginInterface.h"

#include "Authenticate.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "MainThreadCall.h"
#include "Opener.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

namespace
{
// The sign-in URL with our own `state` as its only state parameter: the
// listener accepts only the redirect that brings this value back.
wxString WithState(const wxString& url, const wxString& state)
{
    wxString fragment;
    wxString rest = url;
    const size_t hash = rest.find('#');
    if (hash != wxString::npos)
    {
        fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    wxString query;
    const size_t mark = rest.find('?');
    if (mark != wxString::npos)
    {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    wxString kept;
    wxStringTokenizer parts(query, "&", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        if (part == "state" || part.StartsWith("state="))
            continue;
        kept += part + "&";
    }
    return rest + "?" + kept + "state=" + state + fragment;
}

void StartSignIn(const wxString& url, wxWindow* parent)
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = GetCoreConfig();
    if (!config)
    {
        CLog::Error("The sign-in cannot start without the settings");
        return;
    }
    const int port = config->m_HTTPServerPort.m_Value;
    // A listener still running from an earlier sign-in waits for that
    // sign-in's state, or has taken its answer already: each sign-in gets a
    // listener of its own.
    if (CAuthenticate::GetPort() != 0)
        CAuthenticate::ShutdownHTTPServer();
    const wxString state = CAuthenticate::CreateState();
    if (!CAuthenticate::LaunchHTTPServer(parent, state, port))
    {
        services->ShowError(parent, _("Failed to start HTTP server"),
                            _("Vantorelle is unable to start the HTTP server to receive the OAuth response. "
                              "Verify that you don't have any any security software which prevents "
                              "application's from starting servers and that there are no other services "
                              "running in the same port.") +
                                "\n\n" + _("Server Port: ") + wxString::Format("%i", port));
        return;
    }
    // The address carries the state; it is never logged.
    if (COpener::OpenURL(WithState(url, state)) != COpener::OPEN_STARTED)
        CLog::Error("Unable to open the sign-in page in the browser");
}
} // namespace

extern "C" int Vantorelle_Message(const wxString& text, long style, bool asynchronous)
{
    if (asynchronous)
    {
        ICoreServices* services = GetCoreServices();
        PostCustomEvent(services ? services->GetControlWindow() : nullptr, CUSTOM_EVENT_SHOW_MESSAGE, text, 0,
                        style);
        return 0;
    }
    int answer = 0;
    bool shown = false;
    const bool ran = RunOnMainThread(
        [&]
        {
            ICoreServices* services = GetCoreServices();
            if (!services)
                return;
            answer = services->ShowMessage(nullptr, style, text);
            shown = true;
        });
    if (!ran || !shown)
        CLog::WarningArgs(L"A message could not be shown: %s",
                          static_cast<const wchar_t*>(text.BeforeFirst('\n').wc_str()));
    return answer;
}

extern "C" wxString* Vantorelle_ShowFileDialog(wxWindow* parent, long style, const wchar_t* wildcard)
{
    const wxString pattern(wildcard ? wildcard : L"");
    wxString* chosen = nullptr;
    const bool ran = RunOnMainThread(
        [&]
        {
            ICoreServices* services = GetCoreServices();
            wxString path;
            // The toolkit's own prompt, no folder or file: the style decides
            // whether it opens or saves.
            if (services && services->ShowFileDialog(parent, {wxString(), style, wxString(), wxString(), pattern}, path))
                chosen = new wxString((style & wxFD_MULTIPLE) ? wxString() : path);
        });
    if (!ran)
        CLog::Warning("The file dialog could not be shown");
    return chosen;
}

extern "C" void Vantorelle_Authenticate(const wxString& url, wxWindow* parent)
{
    if (!RunOnMainThread([&] { StartSignIn(url, parent); }))
        CLog::Error("The sign-in could not start: no window to run it");
}
