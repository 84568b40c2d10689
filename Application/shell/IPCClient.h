#pragma once

#include <wx/sckipc.h>

// The second start's end of the single-instance channel: the toolkit's
// client, which the running program's server (CIPCServer) answers.
class CIPCClient : public wxTCPClient
{
public:
    CIPCClient() = default;
    ~CIPCClient() override;

    // Connects without logging a failure (no instance running is normal).
    bool Connect(const wxString& host, const wxString& service, const wxString& topic);
    wxConnectionBase* OnMakeConnection() override;
    // Ends the connection once the running program has read everything
    // sent; false when it did not answer (it refused a message or went).
    bool Disconnect();

    wxConnectionBase* GetConnection() const { return m_Connection; }

private:
    wxConnectionBase* m_Connection = nullptr;
};
