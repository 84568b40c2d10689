#include "RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// True when path is a folder owned by this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}
} // namespace

wxString CRuntimeFolder::Get()
{
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && IsPrivateFolder(xdg))
    {
        std::string path = std::string(xdg) + "/vantorelle";
        if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        {
            if (IsPrivateFolder(path))
                return wxString::FromUTF8(path + "/");
        }
    }

    const char* tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string path = base + "/vantorelle-" + std::to_string(getuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return wxEmptyString;
    // A folder of that name made by someone else, or opened to others, is not
    // used: another user could read or replace what we put there.
    if (!IsPrivateFolder(path))
        return wxEmptyString;
    return wxString::FromUTF8(path + "/");
}
