#include "IPCClient.h"

#include <wx/log.h>

CIPCClient::~CIPCClient()
{
    Disconnect();
}

bool CIPCClient::Connect(const wxString& host, const wxString& service, const wxString& topic)
{
    wxLogNull quiet;
    m_Connection = MakeConnection(host, service, topic);
    return m_Connection != nullptr;
}

wxConnectionBase* CIPCClient::OnMakeConnection()
{
    return new wxTCPConnection;
}

bool CIPCClient::Disconnect()
{
    if (!m_Connection)
        return true;
    // The toolkit's execute message is not answered: one request, which the
    // running program answers only after it has read everything sent
    // before, tells that the commands arrived (and lets them arrive whole
    // before the client goes).
    bool answered = false;
    {
        wxLogNull quiet;
        answered = m_Connection->Request("done") != nullptr;
    }
    m_Connection->Disconnect();
    delete m_Connection;
    m_Connection = nullptr;
    return answered;
}
