#include "SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

wxString Reason(int code)
{
    return wxString::FromUTF8(strerror(code ? code : EIO));
}

wxString Quoted(const std::string& path)
{
    return "\"" + wxString(path.c_str(), wxConvFile) + "\"";
}
} // namespace

bool CSafeFile::Replace(const wxString& path, const void* data, size_t size, const Options& options,
                        wxString& error)
{
    Writer writer;
    if (!writer.Open(path, options, error))
        return false;
    writer.Write(data, size);
    return writer.Commit(error);
}

CSafeFile::Writer::~Writer()
{
    Abort();
}

void CSafeFile::Writer::Abort()
{
    if (m_Fd < 0)
        return;
    close(m_Fd);
    m_Fd = -1;
    // A working file cut short holds nothing worth keeping.
    unlink(m_Working.c_str());
}

bool CSafeFile::Writer::Open(const wxString& path, const Options& options, wxString& error)
{
    Abort();
    m_WriteError = 0;
    std::string target(path.fn_str());
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        // Replace the file the link points to; the link stays. A dangling
        // link is replaced by the file itself.
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved))
            target = resolved;
    }
    mode_t mode = options.newMode;
    if (options.keepMode && stat(target.c_str(), &info) == 0)
        mode = info.st_mode & 07777;

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string working;
    int fd;
    m_FixedName = !options.fixedSuffix.empty();
    if (!m_FixedName)
    {
        working = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
        fd = mkostemp(working.data(), O_CLOEXEC);
        if (fd < 0)
        {
            error = "cannot create a temporary file in " + Quoted(folder) + ": " + Reason(errno);
            return false;
        }
    }
    else
    {
        working = target + std::string(options.fixedSuffix.fn_str());
        // A link left at the working name would send the data elsewhere:
        // remove the link itself and never follow one.
        struct stat linkInfo;
        if (lstat(working.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
            unlink(working.c_str());
        fd = open(working.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
        {
            error = "cannot create " + Quoted(working) + ": " + Reason(errno);
            return false;
        }
    }
    m_Fd = fd;
    m_Target = target;
    m_Folder = folder;
    m_Working = working;
    // The mode first: key material is never readable by others, not even
    // for a moment.
    if (fchmod(fd, mode) != 0)
        m_WriteError = errno ? errno : EIO;
    return true;
}

bool CSafeFile::Writer::Write(const void* data, size_t size)
{
    if (m_Fd < 0)
        return false;
    if (m_WriteError == 0 && !WriteAll(m_Fd, static_cast<const char*>(data), size))
        m_WriteError = errno ? errno : EIO;
    return m_WriteError == 0;
}

bool CSafeFile::Writer::Commit(wxString& error)
{
    if (m_Fd < 0)
    {
        error = "nothing to write";
        return false;
    }
    // The data must be on disk before the rename makes it the file.
    int code = m_WriteError;
    if (code == 0 && fsync(m_Fd) != 0)
        code = errno ? errno : EIO;
    if (close(m_Fd) != 0 && code == 0)
        code = errno ? errno : EIO;
    m_Fd = -1;
    if (code != 0)
    {
        unlink(m_Working.c_str());
        error = "cannot write " + Quoted(m_Working) + ": " + Reason(code);
        return false;
    }
    if (rename(m_Working.c_str(), m_Target.c_str()) != 0)
    {
        code = errno;
        // A fixed working name is one the user can find: its contents are
        // whole, so it stays.
        if (!m_FixedName)
            unlink(m_Working.c_str());
        error = "cannot rename " + Quoted(m_Working) + " to " + Quoted(m_Target) + ": " + Reason(code);
        return false;
    }
    // Make the rename itself durable.
    const int folderFd = open(m_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
