#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>

// Collects the paths below one folder, relative to it: its files or its
// folders. The walk goes into every folder. Files are put at the front of
// the list (it ends up in the reverse of the walk's order), folders at the
// end (outer folders before the folders they hold).
class CDirTraverser : public wxDirTraverser
{
public:
    // cut: the number of leading characters to take off every path (the
    // folder's path and its separator); folders: collect folders, else files.
    CDirTraverser(wxArrayString* list, int cut, bool folders);
    ~CDirTraverser() override;

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString* m_List; // not owned
    int m_Cut;
    bool m_Folders;
};
