#pragma once

#include "ZipCheck.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class wxFFileInputStream;
class wxZipEntry;
class wxZipInputStream;

// Unpacks zip archives that come from outside (skin add-ons, language
// packages, backups) so that an archive can never reach beyond the folders
// the program chose for it:
// - the whole archive is checked before anything is written (CZipCheck): an
//   entry that is absolute, starts with "~", climbs out with "..", is a link,
//   has a name that is no UTF-8 text or unpacks to more than it declares
//   fails the archive;
// - a target is resolved below its folder and refused when it leaves it,
//   lexically or through a link that exists on the disk;
// - folders are made one level after another, inside the folder only;
// - a file goes to a temporary name beside its target and is renamed over it
//   only once its entry was read whole and its checksum matched, so a
//   failure (a full disk, a damaged entry) leaves the old file as it was.
//
// Entry names are taken as UTF-8, as the check reads them.
class CZipExtractor
{
public:
    struct Entry
    {
        wxString m_Name;    // as stored, "/" between folders
        wxString m_Comment; // the entry's comment in the directory
        bool m_Folder = false;
        uint64_t m_Size = 0;
    };

    CZipExtractor();
    ~CZipExtractor();
    CZipExtractor(const CZipExtractor&) = delete;
    CZipExtractor& operator=(const CZipExtractor&) = delete;

    // Checks the archive, lists its entries and opens it for reading them
    // in order. False, with the reason in problem, when the archive cannot
    // be read or any entry fails the check.
    bool Open(const wxString& archive, wxString& problem,
              const CZipCheck::Limits& limits = CZipCheck::Limits());
    // Every entry, in archive order (filled by Open).
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // Resolves every entry's name below the folder (see ResolveInside);
    // false, naming the first entry that would leave it, when one does.
    bool CheckTargets(const wxString& folder, wxString& problem) const;

    // Starts reading the entries from the first again.
    bool Rewind() { return OpenStream(); }
    // Moves on to the next entry in archive order; false at the end or
    // when the archive cannot be read on.
    bool Next(Entry& entry);
    // Writes the data of the entry Next gave last to the file at path (its
    // folder must exist): working file, checksum, rename. newMode is the
    // mode of a file that did not exist; an existing file keeps its own.
    bool WriteTo(const wxString& path, mode_t newMode, wxString& error);
    // Reads the data of the entry Next gave last, at most limit bytes.
    bool ReadData(std::string& data, size_t limit);

    // The absolute path of a relative entry name below the folder (which
    // must exist), or an empty text when the name is unsafe or the path
    // would leave the folder, lexically or through a link on the way.
    static wxString ResolveInside(const wxString& folder, const wxString& name);
    // Whether an absolute path lies in or below the folder once the links
    // that exist on its way are followed. A path that does not exist yet is
    // judged by the deepest folder on its way that does.
    static bool IsInside(const wxString& folder, const wxString& path);
    // Makes every missing folder from root (which must exist) down to
    // folder, one level at a time; a folder on the way that is a link must
    // lead to a place inside root. False, with the reason, when one cannot
    // be made or folder does not lie below root.
    static bool MakeFolders(const wxString& root, const wxString& folder, wxString& error);

private:
    bool OpenStream();
    bool CopyCurrent(const std::function<bool(const char*, size_t)>& sink, uint64_t limit, wxString& error);

    wxString m_Archive;
    std::vector<Entry> m_Entries;
    std::unique_ptr<wxFFileInputStream> m_File;
    std::unique_ptr<wxZipInputStream> m_Zip;
    std::unique_ptr<wxZipEntry> m_Current;
};
