#include "Opener.h"

#include <wx/filename.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::mutex c_SinkMutex;
COpener::ProcessSink c_Sink;

// Starts argv[0] from the PATH without a shell. The child is reaped by a
// detached thread so that no zombie stays behind; xdg-open itself returns
// as soon as it has handed the target on.
bool SpawnProcess(const wxArrayString& argv)
{
    if (argv.empty())
        return false;
    std::vector<std::string> args;
    for (const wxString& arg : argv)
        args.emplace_back(arg.fn_str());
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    std::thread(
        [pid]()
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}

bool EndsWithNoCase(const wxString& text, const wxString& tail)
{
    return text.length() >= tail.length() && text.Right(tail.length()).CmpNoCase(tail) == 0;
}

// The path resolved through every link, or an empty text when it does not
// exist. A relative path is taken from the current folder.
wxString ResolvePath(const wxString& path)
{
    if (path.empty())
        return wxEmptyString;
    wxScopedCharBuffer narrow = path.fn_str();
    if (!narrow.data() || !*narrow.data())
        return wxEmptyString;
    char* resolved = realpath(narrow.data(), nullptr);
    if (!resolved)
        return wxEmptyString;
    wxString result(resolved, *wxConvFileName);
    free(resolved);
    return result;
}
} // namespace

bool COpener::IsAllowedURL(const wxString& url)
{
    // Control characters have no place in a link; a line break could make
    // a handler down the line read two requests.
    for (wxUniChar c : url)
    {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    size_t colon = url.find(':');
    if (colon == wxString::npos || colon == 0 || colon + 1 >= url.length())
        return false;
    wxString scheme = url.Left(colon);
    for (size_t i = 0; i < scheme.length(); ++i)
    {
        wxUniChar c = scheme[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    scheme.MakeLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

wxString COpener::GetOpenableFile(const wxString& path)
{
    if (EndsWithNoCase(path, ".desktop"))
        return wxEmptyString;
    wxString resolved = ResolvePath(path);
    if (resolved.empty() || EndsWithNoCase(resolved, ".desktop"))
        return wxEmptyString;
    struct stat st;
    if (stat(resolved.fn_str(), &st) != 0)
        return wxEmptyString;
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return wxEmptyString;
    return resolved;
}

COpener::eResult COpener::OpenURL(const wxString& url)
{
    if (!IsAllowedURL(url))
        return OPEN_REFUSED;
    return Run(url);
}

COpener::eResult COpener::OpenFile(const wxString& path)
{
    // The resolved path is absolute, so it never starts with "-" and cannot
    // be taken for an option of the opener.
    wxString file = GetOpenableFile(path);
    if (file.empty())
        return OPEN_REFUSED;
    return Run(file);
}

COpener::eResult COpener::ShowFolder(const wxString& path)
{
    wxString resolved = ResolvePath(path);
    if (resolved.empty())
        return OPEN_REFUSED;
    struct stat st;
    if (stat(resolved.fn_str(), &st) != 0)
        return OPEN_REFUSED;
    if (S_ISREG(st.st_mode))
        resolved = wxFileName(resolved).GetPath();
    else if (!S_ISDIR(st.st_mode))
        return OPEN_REFUSED;
    return Run(resolved);
}

void COpener::SetProcessSink(ProcessSink sink)
{
    std::lock_guard<std::mutex> lock(c_SinkMutex);
    c_Sink = std::move(sink);
}

bool COpener::StartProgram(const wxArrayString& argv)
{
    ProcessSink sink;
    {
        std::lock_guard<std::mutex> lock(c_SinkMutex);
        sink = c_Sink;
    }
    return sink ? sink(argv) : SpawnProcess(argv);
}

COpener::eResult COpener::Run(const wxString& target)
{
    wxArrayString argv;
    argv.push_back("xdg-open");
    argv.push_back(target);
    return StartProgram(argv) ? OPEN_STARTED : OPEN_FAILED;
}
