#pragma once

#include "Util.h"

#include <wx/string.h>

class wxFileConfig;

// Whether a task's sub-tasks are shown collapsed, kept per task UID in
// "taskstates.ini" in the settings folder. Main thread only.
class CTaskManager
{
public:
    CTaskManager();
    virtual ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // Closes the file without writing it; the flags in memory stay.
    void Clear();
    // Opens the file again and reads it over the flags in memory.
    void ReloadTaskStates();

    bool AreSubtasksCollapsed(const wxString& uid) const;
    void CollapseSubtasks(const wxString& uid);
    void ExpandSubtasks(const wxString& uid);
    // Stores the flag in memory and in the file, and writes the file at once.
    void WriteTaskStatus(const wxString& uid, bool collapsed);
    // Changes whenever a flag may have changed.
    unsigned GetRevision() const { return m_Revision; }

private:
    unsigned m_Revision = 0;
    CBooleanMap m_Collapsed;
    wxFileConfig* m_File = nullptr;
    wxString m_Path;
};
