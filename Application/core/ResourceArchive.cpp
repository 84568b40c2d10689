/*
 * Opens single entries of zip archives without rereading the directory each time. Open compares
 * the file's current stat data with the index kept for that path, rebuilds the index if they
 * differ, and copies out the entry it needs. The lock covers only this look-up; unpacking runs on
 * a stream of the call's own.
 */
#include "ResourceArchive.h"

#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace
{
// The entries of one archive file as it was when they were read.
struct Index
{
    // No file has this size, so a fresh index describes none and is read at first use.
    off_t size = -1;
    struct timespec modified = {0, 0};
    ino_t inode = 0;
    std::map<wxString, std::unique_ptr<wxZipEntry>> entries;

    bool Describes(const struct stat& file) const
    {
        return size == file.st_size && inode == file.st_ino && modified.tv_sec == file.st_mtim.tv_sec &&
               modified.tv_nsec == file.st_mtim.tv_nsec;
    }
};

std::mutex g_Mutex;
std::map<wxString, Index> g_Indexes;

bool ReadIndex(const wxString& archive, const struct stat& file, Index& index)
{
    // Emptied first, so after a failed read the next Open tries again.
    index = Index();
    wxFFileInputStream in(archive);
    if (!in.IsOk())
        return false;
    wxZipInputStream zip(in);
    while (wxZipEntry* entry = zip.GetNextEntry())
    {
        // Folders are no files to open.
        std::unique_ptr<wxZipEntry> kept(entry);
        if (!kept->IsDir())
            index.entries[kept->GetName(wxPATH_UNIX)] = std::move(kept);
    }
    // These come from the stat made before reading: if the file changed meanwhile, the next Open
    // sees a difference and reads again.
    index.size = file.st_size;
    index.inode = file.st_ino;
    index.modified = file.st_mtim;
    return true;
}
} // namespace

std::unique_ptr<wxInputStream> ResourceArchive::Open(const wxString& archive, const wxString& entry)
{
    struct stat file;
    if (stat(archive.fn_str(), &file) != 0)
        return nullptr;
    std::unique_ptr<wxZipEntry> found;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        Index& index = g_Indexes[archive];
        if (!index.Describes(file) && !ReadIndex(archive, file, index))
            return nullptr;
        auto it = index.entries.find(entry);
        if (it == index.entries.end())
            return nullptr;
        // A copy, since another thread may rebuild the index and free the original once the lock
        // is released.
        found.reset(new wxZipEntry(*it->second));
    }
    wxFFileInputStream in(archive);
    if (!in.IsOk())
        return nullptr;
    wxZipInputStream zip(in);
    if (!zip.OpenEntry(*found))
        return nullptr;
    // Read whole: picture handlers seek while they find out the format.
    return std::unique_ptr<wxInputStream>(new wxMemoryInputStream(zip));
}

wxString ResourceArchive::Version(const wxString& archive)
{
    struct stat file;
    if (stat(archive.fn_str(), &file) != 0)
        return wxString();
    return wxString::Format("%lld:%llu:%lld.%09ld", static_cast<long long>(file.st_size),
                            static_cast<unsigned long long>(file.st_ino), static_cast<long long>(file.st_mtim.tv_sec),
                            static_cast<long>(file.st_mtim.tv_nsec));
}
