#include "IPCConnection.h"

#include "Action.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/socket.h>
#include <wx/strconv.h>

#include <memory>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
bool c_RequestsOpen = false;
std::vector<wxCommandEvent*> c_WaitingRequests;

void Post(const wxCommandEvent& request)
{
    ICoreServices* services = GetCoreServices();
    wxEvtHandler* control = services ? services->GetControlWindow() : nullptr;
    if (control)
        control->AddPendingEvent(request);
    else
        delete static_cast<Action*>(request.GetClientData());
}

// Length in bytes up to the first NUL unit of the given width, whole units
// only (a trailing odd byte is not part of the text).
size_t TextLength(const unsigned char* bytes, size_t size, size_t unit)
{
    size -= size % unit;
    for (size_t i = 0; i < size; i += unit)
    {
        bool zero = true;
        for (size_t k = 0; k < unit; ++k)
            zero = zero && bytes[i + k] == 0;
        if (zero)
            return i;
    }
    return size;
}
} // namespace

bool CIPCConnection::DecodeText(const void* data, size_t size, wxIPCFormat format, wxString& text)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes)
        size = 0;
    switch (format)
    {
    case wxIPC_UTF8TEXT:
        text = wxString::FromUTF8(reinterpret_cast<const char*>(bytes), TextLength(bytes, size, 1));
        return true;
    case wxIPC_UTF16TEXT:
    {
        const size_t length = TextLength(bytes, size, 2);
        text = wxString(reinterpret_cast<const char*>(bytes), wxMBConvUTF16LE(), length);
        return true;
    }
    case wxIPC_UTF32TEXT:
    {
        const size_t length = TextLength(bytes, size, 4);
        text = wxString(reinterpret_cast<const char*>(bytes), wxMBConvUTF32LE(), length);
        return true;
    }
    default:
        return false;
    }
}

bool CIPCConnection::MakeRequest(const wxString& text, wxCommandEvent& request)
{
    wxString rest = text;
    bool quiet = false;
    if (rest.StartsWith("q"))
    {
        quiet = true;
        rest.erase(0, 1);
    }
    const wxChar letter = rest.empty() ? wxChar(0) : static_cast<wxChar>(rest[0]);
    const wxString argument = rest.empty() ? wxString() : rest.Mid(1);

    // A command event propagates as far as it can by default.
    request.SetEventType(wxEVT_CUSTOM_EVENT);
    request.SetInt(quiet ? 1 : 0);
    switch (letter)
    {
    case 'I':
    case 'i':
        request.SetId(2003);
        request.SetString(argument);
        return true;
    case 'e':
    {
        std::unique_ptr<Action> action(CUtil::ParseAction(argument));
        if (!action)
            return false;
        if (!CVantorelle::IsExecutableFunction(action->m_Name))
        {
            CLog::WarningArgs(L"Refused to execute \"%s\": only functions whose names begin with "
                              L"\"Global_\", \"Hotkey_\" or \"Vantorelle_\" may be run from outside.",
                              static_cast<const wchar_t*>(action->m_Name.wc_str()));
            return false;
        }
        request.SetId(2000);
        request.SetString(wxString());
        request.SetClientData(action.release());
        return true;
    }
    case 'a':
        request.SetId(2006);
        request.SetString(argument);
        return true;
    default:
        CLog::Error("Unknown data from the client: " + text);
        return false;
    }
}

bool CIPCConnection::IsPeerTrusted() const
{
    // Only the user's own processes can reach the socket's folder; the
    // peer's credentials are checked as well, should the folder be shared.
    if (!m_sock)
        return false;
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    const int fd = static_cast<int>(m_sock->GetSocket());
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

bool CIPCConnection::OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format)
{
    if (!IsPeerTrusted())
    {
        CLog::Warning("An IPC message from another user was refused.");
        return false;
    }
    if (size > c_MaxMessageSize)
    {
        CLog::WarningArgs(L"An IPC message of %i bytes was refused (longer than %i bytes).", static_cast<int>(size),
                          static_cast<int>(c_MaxMessageSize));
        return false;
    }
    wxString text;
    if (!DecodeText(data, size, format, text))
    {
        CLog::WarningArgs(L"The IPC format is unknown: %i", static_cast<int>(format));
        return false;
    }
    CLog::Message("Executing: " + text);
    if (text.empty())
        return true;

    wxCommandEvent request;
    if (!MakeRequest(text, request))
        return true;
    if (c_RequestsOpen)
        Post(request);
    else
        c_WaitingRequests.push_back(new wxCommandEvent(request));
    return true;
}

const void* CIPCConnection::OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat format)
{
    static const char c_Done[] = "done";
    if (size)
        *size = sizeof(c_Done);
    return c_Done;
}

void CIPCConnection::OpenRequests()
{
    c_RequestsOpen = true;
    std::vector<wxCommandEvent*> waiting;
    waiting.swap(c_WaitingRequests);
    for (wxCommandEvent* request : waiting)
    {
        Post(*request);
        delete request;
    }
}

void CIPCConnection::CloseRequests()
{
    c_RequestsOpen = false;
    for (wxCommandEvent* request : c_WaitingRequests)
    {
        delete static_cast<Action*>(request->GetClientData());
        delete request;
    }
    c_WaitingRequests.clear();
}

bool CIPCConnection::AreRequestsOpen()
{
    return c_RequestsOpen;
}
