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
    if (options.fixedSuffix.empty())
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

    // The mode first: key material is never readable by others, not even
    // for a moment. The data must be on disk before the rename makes it the
    // file.
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, static_cast<const char*>(data), size);
    ok = ok && fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    if (!ok)
    {
        // A working file cut short holds nothing worth keeping.
        unlink(working.c_str());
        error = "cannot write " + Quoted(working) + ": " + Reason(code);
        return false;
    }
    if (rename(working.c_str(), target.c_str()) != 0)
    {
        code = errno;
        if (options.fixedSuffix.empty())
            unlink(working.c_str());
        error = "cannot rename " + Quoted(working) + " to " + Quoted(target) + ": " + Reason(code);
        return false;
    }
    // Make the rename itself durable.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
