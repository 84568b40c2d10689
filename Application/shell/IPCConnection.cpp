/*
 * Serves one client of the single-instance channel: bytes read from the socket collect in m_Input,
 * are cut into messages, and the text of an execute message becomes a command event for the
 * control window. Service drives this, calling HandleMessage until no whole message is left; a
 * connection has to name an accepted topic before anything else is handled. The gate for commands
 * is shared by all connections: until OpenRequests is called commands wait in one list, and
 * CloseRequests discards those still waiting and shuts the gate again. Answers go back through
 * Send, which may wait briefly for a slow client.
 */
#include "IPCConnection.h"

#include "Action.h"
#include "Clock.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "IPCServer.h"
#include "Log.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/strconv.h>

#include <glib.h>

#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
// The toolkit's IPC message kinds (the first byte of every message).
enum
{
    IPC_EXECUTE = 1,
    IPC_REQUEST = 2,
    IPC_REQUEST_REPLY = 8,
    IPC_FAIL = 9,
    IPC_CONNECT = 10,
    IPC_DISCONNECT = 11,
};

// Sizes travel as 32-bit little-endian numbers.
size_t ReadSize(const std::string& bytes, size_t offset)
{
    // Goes from the highest byte down, so 2C 01 00 00 gives 0x012C = 300. The caller has to make
    // sure that four bytes are present at the offset.
    size_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    return size;
}

void AppendSize(std::string& bytes, size_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
}

// Closed at the start, so commands that arrive before OpenRequests are kept rather than lost.
bool c_RequestsOpen = false;
// Owns its events and, through their client data, the Action of an 'e' command: an event does not
// free its client data, so both must be deleted by hand.
std::vector<wxCommandEvent*> c_WaitingRequests;

// AddPendingEvent queues a clone, so the caller keeps its own event while the Action pointer goes
// along with the clone. With no control window nobody would take the Action, so it is freed here;
// for the other commands the pointer is null and the delete does nothing.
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
    // With unit 2, seven bytes count as six. Zeros are looked for unit by unit, as a UTF-16 "A"
    // (41 00) holds a zero byte that does not end the text: 41 00 00 00 gives length 2.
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
    // Null data is treated as an empty text, whatever size came with it.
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

// The text is an optional "q", one command letter and the argument: "qeGlobal_X" gives a quiet
// event (int 1) with id 2000 and an Action parsed from "Global_X". False means that the event must
// not be posted.
bool CIPCConnection::MakeRequest(const wxString& text, wxCommandEvent& request)
{
    wxString rest = text;
    bool quiet = false;
    if (rest.StartsWith("q"))
    {
        quiet = true;
        rest.erase(0, 1);
    }
    // An empty text, or a lone "q", gives letter 0 and so ends in the default case as unknown
    // data.
    const wxChar letter = rest.empty() ? wxChar(0) : static_cast<wxChar>(rest[0]);
    const wxString argument = rest.empty() ? wxString() : rest.Mid(1);
    // The command as the user wrote it, without the channel's letters.
    CLog::Message("Executing: " + argument);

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
        // Checked while the unique_ptr still owns the action, so a refusal frees it.
        if (!CVantorelle::IsExecutableFunction(action->m_Name))
        {
            CLog::WarningArgs(L"Refused to execute \"%s\": only functions whose names begin with "
                              L"\"Global_\", \"Hotkey_\" or \"Vantorelle_\" may be run from outside.",
                              static_cast<const wchar_t*>(action->m_Name.wc_str()));
            return false;
        }
        request.SetId(2000);
        request.SetString(wxString());
        // From here the event carries the only pointer to the action; whoever drops the event
        // without handing it on must delete the action too.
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

// Takes over the socket, which the destructor closes. The server is only referred to and may be
// null, in which case no topic is accepted.
CIPCConnection::CIPCConnection(CIPCServer* server, int socket) : m_Server(server), m_Socket(socket)
{
    m_LastActivity = CClock::SteadyMillis();
}

CIPCConnection::~CIPCConnection()
{
    // The watch goes before the socket is closed, else the main loop could poll a descriptor that
    // is closed or already reused.
    if (m_Source)
        g_source_remove(m_Source);
    if (m_Socket >= 0)
        close(m_Socket);
}

// False tells the caller that the connection is over. The read loop ends when recv reports EAGAIN,
// so the socket has to be non-blocking; a blocking one would hold up the program here.
bool CIPCConnection::Service()
{
    // Reads what the socket holds, but never much more than one message
    // ahead: a client that floods the channel fills the socket, not memory.
    bool gone = false;
    char buffer[16 * 1024];
    // The extra buffer size leaves room for the six header bytes, so an execute message of the
    // greatest size still fits whole and cannot get stuck half read.
    while (m_Input.size() < c_MaxMessageSize + sizeof(buffer))
    {
        const ssize_t count = recv(m_Socket, buffer, sizeof(buffer), 0);
        if (count > 0)
        {
            m_Input.append(buffer, static_cast<size_t>(count));
            m_LastActivity = CClock::SteadyMillis();
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means the client closed its end, and errno says nothing then. What it sent before
        // is still handled below, so a client may send a command and go at once.
        gone = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    for (;;)
    {
        const eStep step = HandleMessage();
        if (step == STEP_CLOSE)
            return false;
        if (step == STEP_MORE)
            break;
    }
    if (gone && !m_Input.empty())
        CLog::WarningArgs(L"An IPC message was cut short: the client went after %i bytes of it.",
                          static_cast<int>(m_Input.size()));
    return !gone;
}

// Reads a four-byte length and that many bytes of name. The offset moves only on STEP_DONE, so
// after STEP_MORE the same bytes can be read again once more have come.
CIPCConnection::eStep CIPCConnection::ReadName(size_t& offset, wxString& name)
{
    if (m_Input.size() < offset + 4)
        return STEP_MORE;
    const size_t length = ReadSize(m_Input, offset);
    // Tested before waiting for the name itself, so a huge declared length ends the connection
    // instead of making it collect bytes.
    if (length > c_MaxNameSize)
    {
        CLog::WarningArgs(L"An IPC message with a name of %u bytes was refused.", static_cast<unsigned>(length));
        return STEP_CLOSE;
    }
    if (m_Input.size() < offset + 4 + length)
        return STEP_MORE;
    name = wxString::FromUTF8(m_Input.data() + offset + 4, length);
    offset += 4 + length;
    return STEP_DONE;
}

// Handles at most one message from the front of m_Input. Nothing is erased until the message is
// whole, so after STEP_MORE the next call starts again at its first byte.
CIPCConnection::eStep CIPCConnection::HandleMessage()
{
    if (m_Input.empty())
        return STEP_MORE;
    const unsigned char code = static_cast<unsigned char>(m_Input[0]);
    size_t offset = 1;
    wxString name;
    if (!m_Accepted)
    {
        // The client names its topic first.
        if (code != IPC_CONNECT)
        {
            CLog::Warning("An IPC connection was refused: it did not begin by naming a topic.");
            return STEP_CLOSE;
        }
        const eStep step = ReadName(offset, name);
        if (step != STEP_DONE)
            return step;
        m_Input.erase(0, offset);
        m_Accepted = m_Server && m_Server->OnAcceptConnection(name);
        Send(std::string(1, static_cast<char>(m_Accepted ? IPC_CONNECT : IPC_FAIL)));
        if (!m_Accepted)
            return STEP_CLOSE;
        m_Topic = name;
        return STEP_DONE;
    }
    switch (code)
    {
    case IPC_EXECUTE:
    {
        // The header is kind (1 byte), format (1) and size (4); a command of 5 bytes is complete
        // at 11.
        if (m_Input.size() < 6)
            return STEP_MORE;
        const wxIPCFormat format = static_cast<wxIPCFormat>(static_cast<unsigned char>(m_Input[1]));
        const size_t size = ReadSize(m_Input, 2);
        // Refused on the declared size, before any of the message is kept:
        // what follows is not read, and the connection ends.
        if (size > c_MaxMessageSize)
        {
            CLog::WarningArgs(L"An IPC message of %llu bytes was refused (longer than %i bytes).",
                              static_cast<unsigned long long>(size), static_cast<int>(c_MaxMessageSize));
            return STEP_CLOSE;
        }
        if (m_Input.size() < 6 + size)
            return STEP_MORE;
        // A command that arrives while the program quits is not carried
        // out: the connection ends unanswered, so its sender reports it.
        if (m_Server && m_Server->IsClosing())
        {
            CLog::Warning("An IPC command arrived while the program quits; it was not carried out.");
            return STEP_CLOSE;
        }
        // Copied out first, because the erase moves the bytes that OnExecute is to read.
        const std::string data = m_Input.substr(6, size);
        m_Input.erase(0, 6 + size);
        OnExecute(m_Topic, data.data(), data.size(), format);
        m_AwaitsAnswer = true;
        return STEP_DONE;
    }
    case IPC_REQUEST:
    {
        const eStep step = ReadName(offset, name);
        if (step != STEP_DONE)
            return step;
        // The item's format follows its name.
        if (m_Input.size() < offset + 1)
            return STEP_MORE;
        m_Input.erase(0, offset + 1);
        // The answer's bytes are copied before the answer itself goes: the
        // toolkit's UTF-8 buffer of a string lives only as long as it.
        const std::string answer(OnRequest(m_Topic, name).utf8_str());
        std::string reply(1, static_cast<char>(IPC_REQUEST_REPLY));
        // The size counts the closing NUL: "done" is sent as size 5, and the whole reply takes 1 +
        // 4 + 5 = 10 bytes.
        AppendSize(reply, answer.size() + 1);
        reply.append(answer.c_str(), answer.size() + 1);
        m_AwaitsAnswer = false;
        return Send(reply) ? STEP_DONE : STEP_CLOSE;
    }
    case IPC_DISCONNECT:
        m_Input.clear();
        return STEP_CLOSE;
    default:
        // The length of an unknown kind is unknown too, so the start of the next message could not
        // be found; the connection has to end.
        CLog::WarningArgs(L"An IPC message of the kind %i was refused.", static_cast<int>(code));
        return STEP_CLOSE;
    }
}

bool CIPCConnection::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error return instead of a SIGPIPE, which by default ends the process.
        const ssize_t count = send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count > 0)
        {
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // A client that does not read its answers is not waited for long.
        struct pollfd ready = {m_Socket, POLLOUT, 0};
        // The 1000 ms apply to each wait, not to the whole answer: a client that keeps reading
        // slowly gets a new second every time.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && poll(&ready, 1, 1000) > 0)
            continue;
        return false;
    }
    return true;
}

// False means the message was too long or its format unknown. A command that MakeRequest turns
// down still counts as received and gives true.
bool CIPCConnection::OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format)
{
    if (size > c_MaxMessageSize)
    {
        CLog::WarningArgs(L"An IPC message of %llu bytes was refused (longer than %i bytes).",
                          static_cast<unsigned long long>(size), static_cast<int>(c_MaxMessageSize));
        return false;
    }
    wxString text;
    if (!DecodeText(data, size, format, text))
    {
        CLog::WarningArgs(L"The IPC format is unknown: %i", static_cast<int>(format));
        return false;
    }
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

wxString CIPCConnection::OnRequest(const wxString&, const wxString&)
{
    return "done";
}

// Posts the waiting commands in the order they came. The swap empties the shared list first, so a
// second call posts nothing twice.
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

// Waiting commands are dropped without being carried out; later ones collect again until the next
// OpenRequests.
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
