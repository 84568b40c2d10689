#include "TaskManager.h"

#include "CoreServices.h"
#include "Log.h"
#include "StateFile.h"

#include <wx/fileconf.h>

namespace
{
const char* const c_Group = "TaskStates";
}

CTaskManager::CTaskManager() : m_Collapsed(100) {}

CTaskManager::~CTaskManager()
{
    Clear();
}

void CTaskManager::Clear()
{
    delete m_File;
    m_File = nullptr;
}

void CTaskManager::ReloadTaskStates()
{
    m_Revision++;
    Clear();
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    m_Path = services->GetPath(PATH_SETTINGS) + "taskstates.ini";
    CLog::MessageArgs(L"Task state file: %s", m_Path.wc_str());
    m_File = CStateFile::Open(m_Path);
    if (!m_File->HasGroup(c_Group))
        return;
    m_File->SetPath(wxString("/") + c_Group);
    wxString key;
    long index = 0;
    for (bool more = m_File->GetFirstEntry(key, index); more; more = m_File->GetNextEntry(key, index))
    {
        bool collapsed = false;
        if (!m_File->Read(key, &collapsed))
            collapsed = false;
        m_Collapsed[CUtil::DecodeForIni(key)] = collapsed;
    }
    m_File->SetPath("/");
}

bool CTaskManager::AreSubtasksCollapsed(const wxString& uid) const
{
    // A task list asks this of most of its tasks at every build, while few
    // (mostly none) are collapsed.
    if (m_Collapsed.empty())
        return false;
    CBooleanMap::const_iterator it = m_Collapsed.find(uid);
    return it != m_Collapsed.end() && it->second;
}

void CTaskManager::CollapseSubtasks(const wxString& uid)
{
    WriteTaskStatus(uid, true);
}

void CTaskManager::ExpandSubtasks(const wxString& uid)
{
    WriteTaskStatus(uid, false);
}

void CTaskManager::WriteTaskStatus(const wxString& uid, bool collapsed)
{
    m_Revision++;
    m_Collapsed[uid] = collapsed;
    // Before the first reload there is no file yet: memory only. The
    // configuration cannot hold an entry without a name.
    if (!m_File || uid.empty())
        return;
    m_File->SetPath(wxString("/") + c_Group);
    m_File->Write(CUtil::EncodeForIni(uid), collapsed);
    m_File->SetPath("/");
    CStateFile::Save(*m_File, m_Path);
}
