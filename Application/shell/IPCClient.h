#pragma once

#include <wx/sckipc.h>

class CIPCConnection;

// The second start's end of the single-instance channel.
class CIPCClient : public wxTCPClient
{
public:
    CIPCClient() = default;
    ~CIPCClient() override;

    // Connects without logging a failure (no instance running is normal).
    bool Connect(const wxString& host, const wxString& service, const wxString& topic);
    wxConnectionBase* OnMakeConnection() override;
    void Disconnect();

    CIPCConnection* GetConnection() const { return m_Connection; }

private:
    CIPCConnection* m_Connection = nullptr;
};
