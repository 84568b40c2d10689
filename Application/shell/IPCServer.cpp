#include "IPCServer.h"

#include "IPCConnection.h"
#include "Log.h"
#include "RuntimeFolder.h"

const char* const CIPCServer::c_Topic = "Vantorelle2";

CIPCServer::~CIPCServer()
{
    Disconnect();
}

wxString CIPCServer::GetServiceName()
{
    // The private runtime folder: no other user can reach the socket.
    return CRuntimeFolder::Get() + "vt-ipc";
}

wxConnectionBase* CIPCServer::OnAcceptConnection(const wxString& topic)
{
    CLog::DebugArgs(L"CIPCServer::OnAcceptConnection(\"%s\")", static_cast<const wchar_t*>(topic.wc_str()));
    if (topic != c_Topic)
        return nullptr;
    // The connection accepted before is done with (a second start sends its
    // commands and goes); it is dropped before its place is taken.
    Disconnect();
    m_Connection = new CIPCConnection;
    return m_Connection;
}

void CIPCServer::Disconnect()
{
    if (!m_Connection)
        return;
    m_Connection->Disconnect();
    delete m_Connection;
    m_Connection = nullptr;
    CLog::Debug("CIPCServer::Disconnect()");
}
