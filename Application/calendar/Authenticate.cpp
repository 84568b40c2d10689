#include "Authenticate.h"

#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <civetweb.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>

mg_context* CAuthenticate::c_ServerContext = nullptr;

namespace
{
const int ID_AUTHENTICATION_CODE = 2020;

// What the request threads share; made before the listener starts and
// deleted after mg_stop has joined them.
struct Listener
{
    wxEvtHandler* m_Window = nullptr;
    std::string m_State;
    std::atomic<bool> m_Answered{false};
    // Tells this listener from a later one started after it stopped.
    unsigned m_Generation = 0;
};

// Main thread only.
std::unique_ptr<Listener> c_Listener;
unsigned c_Generation = 0;

// civetweb's options: loopback only; a few request threads, a short queue
// and a short time for a request to arrive, so that idle connections (a
// browser's spare ones, or another local program's) are dropped quickly
// instead of holding every thread while the real redirect waits.
const char* const c_Threads = "16";
const char* const c_Queue = "16";
const char* const c_Backlog = "32";
const char* const c_RequestTimeoutMs = "1000";

// The listener takes one answer: once it has, the main thread stops it.
// mg_stop cannot run on a request thread (it waits for them), and a later
// listener must not be stopped by an earlier one's request.
void StopAfterAnswer(unsigned generation)
{
    // Any application object will do, a console one too: only its event
    // queue is used.
    wxAppConsole* application = wxAppConsole::GetInstance();
    if (!application)
        return;
    application->CallAfter(
        [generation]
        {
            if (c_Listener && c_Listener->m_Generation == generation)
                CAuthenticate::ShutdownHTTPServer();
        });
}

// Compares without stopping at the first difference, so that the time an
// answer takes says nothing about how much of a guessed state was right.
bool SameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Query strings carry the authorisation code and the state: civetweb's
// access-log lines and error messages hold the request line, so everything
// from a "?" up to the next space is masked.
wxString MaskQueries(const wxString& text)
{
    wxString result;
    size_t pos = 0;
    while (pos < text.length())
    {
        const size_t mark = text.find('?', pos);
        if (mark == wxString::npos)
        {
            result += text.substr(pos);
            break;
        }
        result += text.substr(pos, mark + 1 - pos) + "<REMOVED FROM LOG>";
        pos = text.find(' ', mark);
        if (pos == wxString::npos)
            break;
    }
    return result;
}

// Reads one entry of the resource archive with a stream of its own: the
// toolkit's archive file-system handler keeps a cache that is not safe to
// use from the listener's threads.
bool ReadResource(const wxString& name, std::string& bytes)
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return false;
    wxFFileInputStream file(services->GetPath(PATH_RESOURCES) + "resources.zrc");
    if (!file.IsOk())
        return false;
    wxZipInputStream zip(file);
    while (wxZipEntry* entry = zip.GetNextEntry())
    {
        std::unique_ptr<wxZipEntry> owned(entry);
        if (entry->GetName(wxPATH_UNIX) != name)
            continue;
        char buffer[4096];
        while (zip.Read(buffer, sizeof(buffer)).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        return true;
    }
    return false;
}
} // namespace

bool CAuthenticate::LaunchHTTPServer(wxEvtHandler* window, const wxString& state, int port)
{
    if (c_ServerContext)
    {
        CLog::Warning("HTTP server is already running");
        return true;
    }
    const wxString address = wxString::Format("127.0.0.1:%i", port);
    CLog::DebugArgs(L"Started the HTTP server on %s", static_cast<const wchar_t*>(address.wc_str()));

    auto listener = std::make_unique<Listener>();
    listener->m_Window = window;
    listener->m_State = std::string(state.utf8_str());
    listener->m_Generation = ++c_Generation;

    mg_init_library(0);
    mg_callbacks callbacks;
    memset(&callbacks, 0, sizeof(callbacks));
    callbacks.log_message = &CAuthenticate::logHandler;
    callbacks.log_access = &CAuthenticate::logHandler;
    const std::string ports(address.utf8_str());
    const char* options[] = {"listening_ports",
                             ports.c_str(),
                             "num_threads",
                             c_Threads,
                             "connection_queue",
                             c_Queue,
                             "listen_backlog",
                             c_Backlog,
                             "request_timeout_ms",
                             c_RequestTimeoutMs,
                             "enable_keep_alive",
                             "no",
                             nullptr};
    mg_context* context = mg_start(&callbacks, nullptr, options);
    if (!context)
    {
        CLog::Error("Failed to start the HTTP server");
        mg_exit_library();
        return false;
    }
    c_ServerContext = context;
    c_Listener = std::move(listener);
    mg_set_request_handler(context, "/", &CAuthenticate::requestHandler, c_Listener.get());
    return true;
}

void CAuthenticate::ShutdownHTTPServer()
{
    if (!c_ServerContext)
        return;
    CLog::Debug("Stopped the HTTP server");
    mg_stop(c_ServerContext);
    c_ServerContext = nullptr;
    c_Listener.reset();
    mg_exit_library();
}

int CAuthenticate::GetPort()
{
    if (!c_ServerContext)
        return 0;
    mg_server_port ports[1];
    if (mg_get_server_ports(c_ServerContext, 1, ports) < 1)
        return 0;
    return ports[0].port;
}

wxString CAuthenticate::CreateState()
{
    std::random_device random;
    wxString state;
    for (int i = 0; i < 4; ++i)
        state += wxString::Format("%08x", static_cast<unsigned>(random()));
    return state;
}

int CAuthenticate::requestHandler(mg_connection* connection, void* data)
{
    CLog::Debug("Received request");
    Listener* listener = static_cast<Listener*>(data);
    wxString page = "res/auth-failed.html";
    wxString code;

    const mg_request_info* info = mg_get_request_info(connection);
    if (!info || !info->local_uri_raw || wxString::FromUTF8(info->local_uri_raw) != "/")
        return 404;

    bool hasCode = false;
    wxString state;
    bool hasState = false;
    if (info->query_string && *info->query_string)
    {
        wxStringTokenizer parts(wxString::FromUTF8(info->query_string), "&");
        while (parts.HasMoreTokens())
        {
            const wxString part = parts.GetNextToken();
            // The code is handed on as it stands in the query, not decoded.
            if (part.StartsWith("code=", &code))
                hasCode = true;
            else if (part.StartsWith("state=", &state))
                hasState = true;
        }
    }

    // Only the first answer that carries the sign-in's own state counts.
    const bool accepted = listener && hasState &&
                          SameSecret(std::string(state.utf8_str()), listener->m_State) &&
                          !listener->m_Answered.exchange(true);
    if (!accepted)
    {
        CLog::Warning("Refused a sign-in redirect: wrong state, or the sign-in was already answered");
        hasCode = false;
        code.clear();
    }
    else
    {
        // Queued before the reply is written: mg_stop lets this request
        // finish its reply.
        StopAfterAnswer(listener->m_Generation);
        if (hasCode)
            page = "res/auth-success.html";
        if (listener->m_Window)
        {
            auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, ID_AUTHENTICATION_CODE);
            event->SetString(code);
            wxQueueEvent(listener->m_Window, event);
        }
    }

    std::string bytes;
    if (!ReadResource(page, bytes))
        return 500;
    wxString text = wxString::FromUTF8(bytes);
    const bool success = !code.empty();
    text.Replace("%TITLE%", success ? _("Authentication succeeded!") : _("Authentication failed!"));
    text.Replace("%SUBTITLE1%", success ? _("You may close the browser window now.")
                                        : _("Make sure that you finish the authentication process"));
    text.Replace("%SUBTITLE2%",
                 success ? wxString() : _("and give Vantorelle permission to access your calendar."));

    const wxScopedCharBuffer body = text.utf8_str();
    mg_printf(
        connection,
        "HTTP/1.1 200 OK\r\nContent-Length: %lu\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n",
        static_cast<unsigned long>(body.length()));
    mg_write(connection, body.data(), body.length());
    return 200;
}

int CAuthenticate::logHandler(const mg_connection* connection, const char* message)
{
    CLog::Debug(MaskQueries(wxString::FromUTF8(message ? message : "")));
    return 1;
}
