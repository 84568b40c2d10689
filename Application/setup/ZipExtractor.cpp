/*
 * Reads a checked zip archive entry by entry and writes files and folders that stay below a given
 * folder. Open must succeed first; then each Next selects an entry, whose data WriteTo or ReadData
 * can take once, both through CopyCurrent. Rewind starts over and leaves no entry selected until
 * Next is called again. The path helpers are static and look at the disk as it is at that moment:
 * ResolveInside builds on IsInside, and MakeFolders asks it again for links it meets.
 */
#include "ZipExtractor.h"

#include "SafeFile.h"
#include "Util.h"

#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const size_t c_Block = 256 * 1024;

// The path with every link resolved, or an empty text when it does not
// exist (or a link on it dangles).
wxString RealPath(const wxString& path)
{
    const wxScopedCharBuffer narrow = path.fn_str();
    if (!narrow.data() || !*narrow.data())
        return wxString();
    // With a null buffer realpath allocates the result itself, so it has to be freed here.
    char* resolved = realpath(narrow.data(), nullptr);
    if (!resolved)
        return wxString();
    const wxString result(resolved, *wxConvFileName);
    free(resolved);
    return result;
}

bool Exists(const wxString& path)
{
    // lstat does not follow links, so a dangling link counts as existing. IsInside then stops at
    // the link and refuses it, instead of passing over it and judging its parent.
    struct stat info;
    return lstat(path.fn_str(), &info) == 0;
}

wxString ParentOf(const wxString& path)
{
    wxString parent = path;
    // Trailing slashes go first: "/a/b/" gives "/a". Both "/a" and "/" give "/", and that fixed
    // point ends the climb in IsInside.
    while (parent.length() > 1 && parent.Last() == '/')
        parent.RemoveLast();
    const size_t slash = parent.rfind('/');
    return slash == wxString::npos || slash == 0 ? wxString("/") : parent.Left(slash);
}

wxString WithSlash(wxString folder)
{
    CUtil::AddPathSeparator(folder);
    return folder;
}
} // namespace

CZipExtractor::CZipExtractor() = default;

CZipExtractor::~CZipExtractor() = default;

bool CZipExtractor::Open(const wxString& archive, wxString& problem, const CZipCheck::Limits& limits)
{
    m_Archive = archive;
    m_Entries.clear();
    // The entry goes first, then the zip reader, then the file, because the reader holds a
    // reference to the file stream. After a failed check all three are null, so Next returns
    // false.
    m_Current.reset();
    m_Zip.reset();
    m_File.reset();
    if (!CZipCheck::CheckArchive(archive, &problem, limits))
        return false;

    // The list comes from the directory (the reader takes it from there on
    // a file it can seek in), which alone holds the comments.
    if (!OpenStream())
    {
        problem = "the file cannot be read";
        return false;
    }
    {
        wxLogNull quiet;
        while (wxZipEntry* raw = m_Zip->GetNextEntry())
        {
            std::unique_ptr<wxZipEntry> entry(raw);
            Entry listed;
            listed.m_Name = entry->GetInternalName();
            listed.m_Comment = entry->GetComment();
            listed.m_Folder = entry->IsDir();
            listed.m_Size = static_cast<uint64_t>(entry->GetSize());
            m_Entries.push_back(listed);
        }
    }
    // Listing has used up the stream, so it is opened anew for Next to begin at the first entry.
    if (!OpenStream())
    {
        problem = "the file cannot be read";
        return false;
    }
    return true;
}

bool CZipExtractor::OpenStream()
{
    m_Current.reset();
    m_Zip.reset();
    m_File.reset(new wxFFileInputStream(m_Archive));
    if (!m_File->IsOk())
        return false;
    m_Zip.reset(new wxZipInputStream(*m_File, wxConvUTF8));
    return m_Zip->IsOk();
}

bool CZipExtractor::CheckTargets(const wxString& folder, wxString& problem) const
{
    for (const Entry& entry : m_Entries)
        if (ResolveInside(folder, entry.m_Name).empty())
        {
            problem = wxString::Format("the entry \"%s\" leads out of \"%s\"", entry.m_Name, folder);
            return false;
        }
    return true;
}

bool CZipExtractor::Next(Entry& entry)
{
    if (!m_Zip)
        return false;
    wxLogNull quiet;
    m_Current.reset(m_Zip->GetNextEntry());
    if (!m_Current)
        return false;
    entry.m_Name = m_Current->GetInternalName();
    entry.m_Comment = m_Current->GetComment();
    entry.m_Folder = m_Current->IsDir();
    entry.m_Size = static_cast<uint64_t>(m_Current->GetSize());
    return true;
}

bool CZipExtractor::CopyCurrent(const std::function<bool(const char*, size_t)>& sink, uint64_t limit,
                                wxString& error)
{
    if (!m_Current || !m_Zip)
    {
        error = "no entry is open";
        return false;
    }
    wxLogNull quiet;
    const uint64_t declared = static_cast<uint64_t>(m_Current->GetSize());
    std::vector<char> block(c_Block);
    uint64_t read = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;)
    {
        m_Zip->Read(block.data(), block.size());
        const size_t got = m_Zip->LastRead();
        if (got == 0)
            break;
        read += got;
        // Tested before the block reaches the sink: with a limit of 1000 and an entry of 1500
        // bytes, the bytes that cross 1000 are never passed on.
        if (read > declared || read > limit)
        {
            error = wxString::Format("the entry \"%s\" holds more than it declares", m_Current->GetInternalName());
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(got));
        if (!sink(block.data(), got))
        {
            error = wxString::Format("the entry \"%s\" cannot be written", m_Current->GetInternalName());
            return false;
        }
    }
    // Length and checksum are known only at the end, when the sink already has the data. Callers
    // must therefore discard what they received when this returns false.
    if (m_Zip->GetLastError() == wxSTREAM_READ_ERROR || read != declared ||
        static_cast<uint32_t>(crc) != m_Current->GetCrc())
    {
        error = wxString::Format("the entry \"%s\" is damaged", m_Current->GetInternalName());
        return false;
    }
    return true;
}

bool CZipExtractor::WriteTo(const wxString& path, mode_t newMode, wxString& error)
{
    CSafeFile::Options options;
    options.newMode = newMode;
    CSafeFile::Writer writer;
    if (!writer.Open(path, options, error))
        return false;
    bool writeFailed = false;
    // No limit beyond the declared size applies here. Commit puts the file in place only after the
    // whole entry has matched.
    if (CopyCurrent(
            [&writer, &writeFailed](const char* data, size_t size)
            {
                writeFailed = !writer.Write(data, size);
                return !writeFailed;
            },
            UINT64_MAX, error))
        return writer.Commit(error);
    // The write's own failure (a full disk) is told in the system's words;
    // either way the writer removes its working file.
    if (writeFailed)
        writer.Commit(error);
    return false;
}

bool CZipExtractor::ReadData(std::string& data, size_t limit)
{
    data.clear();
    wxString error;
    // On failure data may hold the part read so far, and the reason is dropped.
    return CopyCurrent(
        [&data](const char* bytes, size_t size)
        {
            data.append(bytes, size);
            return true;
        },
        limit, error);
}

wxString CZipExtractor::ResolveInside(const wxString& folder, const wxString& name)
{
    if (!CZipCheck::IsSafeEntryName(name))
        return wxString();
    wxString path = WithSlash(folder);
    wxStringTokenizer parts(name, "/", wxTOKEN_STRTOK);
    bool first = true;
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        // Empty and "." parts add nothing to the path, and a name made only of them is refused
        // below, as it would mean the folder itself.
        if (part == ".")
            continue;
        if (!first)
            path += "/";
        path += part;
        first = false;
    }
    if (first || !IsInside(folder, path))
        return wxString();
    return path;
}

bool CZipExtractor::IsInside(const wxString& folder, const wxString& path)
{
    const wxString root = RealPath(folder);
    if (root.empty() || path.empty() || path[0] != '/')
        return false;
    // No step back may be taken anywhere on the way.
    wxStringTokenizer parts(path, "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
        if (parts.GetNextToken() == "..")
            return false;
    // Climbs to the deepest place that exists: for "/x/a/b" with no "a" in "/x", that is "/x". The
    // missing rest can hold no links yet, so judging this place is enough.
    wxString existing = path;
    while (!Exists(existing))
    {
        const wxString parent = ParentOf(existing);
        if (parent == existing)
            return false;
        existing = parent;
    }
    // A link that dangles has no place: it is refused.
    const wxString real = RealPath(existing);
    if (real.empty())
        return false;
    // The slash after the root matters: without it "/data/skins2" would pass as lying inside
    // "/data/skins".
    return real == root || real.StartsWith(WithSlash(root));
}

bool CZipExtractor::MakeFolders(const wxString& root, const wxString& folder, wxString& error)
{
    const wxString base = WithSlash(root);
    wxString target = WithSlash(folder);
    // Both sides end in a slash, so folder may equal root, in which case the loop has nothing to
    // make. The prefix test compares text, so both must spell the root alike.
    if (!target.StartsWith(base) || !IsInside(root, folder))
    {
        error = wxString::Format("\"%s\" lies outside \"%s\"", folder, root);
        return false;
    }
    wxString path = base;
    wxStringTokenizer parts(target.Mid(base.length()), "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
    {
        path += parts.GetNextToken();
        struct stat info;
        if (lstat(path.fn_str(), &info) != 0)
        {
            // EEXIST is no failure, as the folder may have appeared since the lstat. The second
            // lstat fetches what is there now, for the tests below.
            if (mkdir(path.fn_str(), 0777) != 0 && errno != EEXIST)
            {
                error = wxString::Format("cannot make the folder \"%s\": %s", path, wxString(strerror(errno)));
                return false;
            }
            if (lstat(path.fn_str(), &info) != 0)
            {
                error = wxString::Format("cannot make the folder \"%s\"", path);
                return false;
            }
        }
        // A link on the way must stay inside; anything but a folder stops.
        if (S_ISLNK(info.st_mode) && (!IsInside(root, path) || stat(path.fn_str(), &info) != 0))
        {
            error = wxString::Format("the folder \"%s\" is a link that leads outside", path);
            return false;
        }
        // For a link, info now describes its target, because stat has overwritten it; a link to a
        // folder inside root therefore passes.
        if (!S_ISDIR(info.st_mode))
        {
            error = wxString::Format("\"%s\" is no folder", path);
            return false;
        }
        // Added only after the tests, because lstat on a path ending in a slash would follow a
        // link instead of showing it.
        path += "/";
    }
    return true;
}
