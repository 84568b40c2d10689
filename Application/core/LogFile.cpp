/*
 * Creates the log through a descriptor, so access is restricted before a stream wraps it.
 */
#include "LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* CLogFile::Open(const wxString& path)
{
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // The mode passed to open does not change an existing file.
    FILE* file = fchmod(fd, 0600) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file)
        close(fd);
    return file;
}
