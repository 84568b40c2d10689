#pragma once

#include <wx/sckipc.h>

class CIPCConnection;

// The running program's end of the single-instance channel: a local socket
// in the user's private runtime folder that takes the topic "Vantorelle2"
// only. Owned by the application object.
class CIPCServer : public wxTCPServer
{
public:
    CIPCServer() = default;
    ~CIPCServer() override;

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;
    // Disconnects and deletes the connection accepted last.
    void Disconnect();

    // The service name (socket file) and the topic both ends use.
    static wxString GetServiceName();
    static const char* const c_Topic;

private:
    CIPCConnection* m_Connection = nullptr;
};
