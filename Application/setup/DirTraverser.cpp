/*
 * Both callbacks return wxDIR_CONTINUE, even for entries they do not collect, so one walk covers
 * the whole tree; with m_Cut 5, "/tmp/a/b" is stored as "a/b".
 */
#include "DirTraverser.h"

CDirTraverser::CDirTraverser(wxArrayString* list, int cut, bool folders)
    : m_List(list), m_Cut(cut), m_Folders(folders)
{
}

CDirTraverser::~CDirTraverser() = default;

wxDirTraverseResult CDirTraverser::OnFile(const wxString& filename)
{
    if (!m_Folders)
        m_List->Insert(filename.Mid(static_cast<size_t>(m_Cut)), 0);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult CDirTraverser::OnDir(const wxString& dirname)
{
    if (m_Folders)
        m_List->Add(dirname.Mid(static_cast<size_t>(m_Cut)));
    return wxDIR_CONTINUE;
}
