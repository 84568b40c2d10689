#include "IPCClient.h"

#include "IPCConnection.h"

#include <wx/log.h>

CIPCClient::~CIPCClient()
{
    Disconnect();
}

bool CIPCClient::Connect(const wxString& host, const wxString& service, const wxString& topic)
{
    wxLogNull quiet;
    m_Connection = static_cast<CIPCConnection*>(MakeConnection(host, service, topic));
    return m_Connection != nullptr;
}

wxConnectionBase* CIPCClient::OnMakeConnection()
{
    return new CIPCConnection;
}

void CIPCClient::Disconnect()
{
    if (!m_Connection)
        return;
    // The toolkit's execute message is not answered, and the server drops
    // what it has not read yet when the client goes: one request, which is
    // answered only after everything before it was read, lets the commands
    // arrive whole.
    {
        wxLogNull quiet;
        m_Connection->Request("done");
    }
    m_Connection->Disconnect();
    delete m_Connection;
    m_Connection = nullptr;
}
