/*
 * Runs the listening end of a local socket and owns the connections accepted from it. Create binds
 * the socket file and hands the descriptor to GLib, whose callbacks lead into AcceptPending for
 * new clients and ServiceConnection for bytes that arrived. Each connection sits in m_Connections
 * and is deleted by being erased from it, so a raw pointer to one is dead after Drop. On
 * destruction the clients still owed an answer are served first, then the connections go, and the
 * listening source and socket file last.
 */
#include "IPCServer.h"

#include "Clock.h"
#include "IPCConnection.h"
#include "Log.h"
#include "RuntimeFolder.h"

#include <glib-unix.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// The pointer is for use as a format argument; the string passed in must outlive that use.
const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

// Fails for an empty path and for one that leaves no room for the closing NUL, which the memset
// supplies. The length counts bytes in the file system's encoding, not characters: with Linux's
// 108-byte sun_path, 107 bytes is the longest name.
bool MakeAddress(const wxString& path, sockaddr_un& address)
{
    const wxScopedCharBuffer name = path.fn_str();
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (!name.data() || name.length() == 0 || name.length() >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, name.data(), name.length());
    return true;
}

// True when a program answers at the socket file.
bool IsListening(const sockaddr_un& address)
{
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // A file left behind by a program that ended refuses the connection and a missing file fails
    // as well, so both count as not listening.
    const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(probe);
    return answered;
}

// True when the peer runs as this process's user. Only the user's own
// processes can reach the socket's folder; the peer is checked as well,
// should the folder be shared.
bool IsPeerTrusted(int socket)
{
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    // The kernel reports the user the peer had when it connected; if it can't be asked, the peer
    // is treated as another user.
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

gboolean OnListenReady(gint, GIOCondition, gpointer data)
{
    static_cast<CIPCServer*>(data)->AcceptPending();
    return G_SOURCE_CONTINUE;
}

// When ServiceConnection returns false the connection is already deleted, so nothing may touch it
// here; G_SOURCE_REMOVE then ends the source that held the pointer.
gboolean OnConnectionReady(gint, GIOCondition, gpointer data)
{
    CIPCConnection* connection = static_cast<CIPCConnection*>(data);
    return connection->GetServer()->ServiceConnection(connection) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
} // namespace

const char* const CIPCServer::c_Topic = "Vantorelle2";

CIPCServer::CIPCServer() = default;

CIPCServer::~CIPCServer()
{
    FinishAnswers(c_FinishMs);
    Disconnect();
    // The source goes before the descriptor is closed, so that GLib never polls a closed or reused
    // number.
    if (m_Source)
        g_source_remove(m_Source);
    // m_Socket is set only by a Create that succeeded, so a server that found another program
    // listening leaves that program's socket file alone.
    if (m_Socket >= 0)
    {
        close(m_Socket);
        unlink(m_Path.fn_str());
    }
}

wxString CIPCServer::GetServiceName()
{
    // The private runtime folder: no other user can reach the socket.
    return CRuntimeFolder::Get() + "vt-ipc";
}

bool CIPCServer::Create(const wxString& service)
{
    if (m_Socket >= 0)
        return false;
    sockaddr_un address;
    if (!MakeAddress(service, address))
        return false;
    // This has to come before the unlink, which would otherwise take the file from a program still
    // listening there.
    if (IsListening(address))
        return false;
    // bind fails when the file exists, even if nobody listens at it any more.
    unlink(address.sun_path);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return false;
    // The socket file is the user's alone whatever the process's mask.
    const mode_t mask = umask(077);
    const bool bound = bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The mask belongs to the whole process, so it is put back right after bind has made the file.
    umask(mask);
    if (!bound || listen(listening, 16) != 0)
    {
        close(listening);
        return false;
    }
    // The members are filled in only after every step worked; a failed Create leaves m_Socket at
    // -1 and can be tried again.
    m_Socket = listening;
    m_Path = service;
    m_Source = g_unix_fd_add(m_Socket, G_IO_IN, &OnListenReady, this);
    return true;
}

bool CIPCServer::OnAcceptConnection(const wxString& topic)
{
    CLog::DebugArgs(L"CIPCServer::OnAcceptConnection(\"%s\")", W(topic));
    return topic == c_Topic;
}

void CIPCServer::Disconnect()
{
    if (m_Connections.empty())
        return;
    m_Connections.clear();
    CLog::Debug("CIPCServer::Disconnect()");
}

void CIPCServer::FinishAnswers(int milliseconds)
{
    m_Closing = true;
    // One deadline covers all connections together: with 1000 ms, a client that takes 700 leaves
    // 300 for those after it.
    const long long deadline = CClock::SteadyMillis() + milliseconds;
    for (size_t i = 0; i < m_Connections.size();)
    {
        CIPCConnection* connection = m_Connections[i].get();
        bool open = true;
        while (open && connection->AwaitsAnswer())
        {
            const long long left = deadline - CClock::SteadyMillis();
            if (left <= 0)
                break;
            struct pollfd ready = {connection->GetSocket(), POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(left));
            // A signal cut the wait short; the next round works out the time left anew.
            if (polled < 0 && errno == EINTR)
                continue;
            // After a timeout or an error the connection still counts as open and stays in the
            // list.
            if (polled <= 0)
                break;
            open = connection->Service();
        }
        // Drop closes the gap in the vector, so the index moves on only when the connection stays.
        if (open)
            ++i;
        else
            Drop(connection);
    }
}

bool CIPCServer::ServiceConnection(CIPCConnection* connection)
{
    if (connection->Service())
        return true;
    // The connection's own source is being dispatched: GLib ends it when
    // the answer goes back, so the connection must not remove it itself.
    connection->m_Source = 0;
    Drop(connection);
    return false;
}

void CIPCServer::AcceptPending()
{
    for (;;)
    {
        // Loops until no client is waiting, which the non-blocking listening socket reports as an
        // error. Linux doesn't pass that mode on to accepted sockets, so it is asked for again
        // here.
        const int socket = accept4(m_Socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!IsPeerTrusted(socket))
        {
            CLog::Warning("An IPC connection from another user was refused.");
            close(socket);
            continue;
        }
        if (m_Connections.size() >= c_MaxConnections && !MakeRoom())
        {
            CLog::Warning("An IPC connection was refused: too many clients are connected.");
            close(socket);
            continue;
        }
        std::unique_ptr<CIPCConnection> connection(new CIPCConnection(this, socket));
        // The source keeps a raw pointer; it stays valid when the vector grows because only the
        // unique_ptr moves, not the connection.
        connection->m_Source = g_unix_fd_add(socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                             &OnConnectionReady, connection.get());
        m_Connections.push_back(std::move(connection));
    }
}

bool CIPCServer::MakeRoom()
{
    // A client that has been silent for long gives its place up.
    const long long now = CClock::SteadyMillis();
    auto oldest = std::min_element(m_Connections.begin(), m_Connections.end(),
                                   [](const std::unique_ptr<CIPCConnection>& a,
                                      const std::unique_ptr<CIPCConnection>& b)
                                   { return a->m_LastActivity < b->m_LastActivity; });
    // Only the longest silent client is considered: last heard at 5000, it keeps its place at
    // 14999 and loses it at 15000.
    if (oldest == m_Connections.end() || now - (*oldest)->m_LastActivity < c_IdleMs)
        return false;
    CLog::Warning("An IPC client that sent nothing for a while was disconnected.");
    Drop(oldest->get());
    return true;
}

// Finds the owner by address, and does nothing for a pointer that isn't in the list.
void CIPCServer::Drop(CIPCConnection* connection)
{
    auto found = std::find_if(m_Connections.begin(), m_Connections.end(),
                              [connection](const std::unique_ptr<CIPCConnection>& owned)
                              { return owned.get() == connection; });
    if (found != m_Connections.end())
        m_Connections.erase(found);
}
