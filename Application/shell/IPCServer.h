#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

class CIPCConnection;

// The running program's end of the single-instance channel: a local socket
// in the user's private runtime folder that takes the topic "Vantorelle2"
// only. Owned by the application object.
//
// It speaks the toolkit's IPC framing (the second start is the toolkit's
// client), but reads every connection without blocking, as bytes arrive:
// connections are independent of each other, a connection whose client
// sends half a message holds up nobody, and a message's declared size is
// checked before anything of it is kept. The main loop (GLib) calls it.
class CIPCServer
{
public:
    CIPCServer();
    virtual ~CIPCServer();
    CIPCServer(const CIPCServer&) = delete;
    CIPCServer& operator=(const CIPCServer&) = delete;

    // Starts listening at the service (a socket file). A stale file of that
    // name goes first; a program that still listens there keeps it, and the
    // answer is false.
    bool Create(const wxString& service);
    // A client asks for the topic: true takes the connection.
    virtual bool OnAcceptConnection(const wxString& topic);
    // Disconnects and deletes every connection.
    void Disconnect();
    // The program quits: a command it took may have made it quit before
    // the sender's closing request arrived. Waits up to the time given for
    // those requests and answers them; commands that still arrive are
    // refused. The destructor calls it.
    void FinishAnswers(int milliseconds);
    bool IsClosing() const { return m_Closing; }
    size_t GetConnectionCount() const { return m_Connections.size(); }

    // The service name (socket file) and the topic both ends use.
    static wxString GetServiceName();
    static const char* const c_Topic;
    // Connections served at once; one more takes the place of one that has
    // been silent for c_IdleMs, else it is refused.
    static constexpr size_t c_MaxConnections = 16;
    static constexpr long long c_IdleMs = 10000;
    // How long a quitting program waits for the closing requests of
    // clients whose commands it took.
    static constexpr int c_FinishMs = 1000;

    // Called by the main loop: clients wait at the socket; bytes arrived
    // at a connection (false once it is over and deleted).
    void AcceptPending();
    bool ServiceConnection(CIPCConnection* connection);

private:
    // Ends the connection and deletes it.
    void Drop(CIPCConnection* connection);
    bool MakeRoom();

    int m_Socket = -1;
    unsigned int m_Source = 0;
    bool m_Closing = false;
    wxString m_Path;
    std::vector<std::unique_ptr<CIPCConnection>> m_Connections;
};
