/*
 * Starts the child with posix_spawn, ties both of its output streams to one pipe, drains that pipe
 * to its end and only then waits for the child and splits the text into lines. Waiting first could
 * hang: a child that fills the pipe blocks until somebody reads it.
 */
#include "ExternalProgram.h"

#include <wx/tokenzr.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int CExternalProgram::Run(const wxArrayString& argv, const wxString& folder, wxArrayString& output)
{
    if (argv.empty())
        return -1;
    // pointers refers into these strings, so words must be complete before its addresses are taken
    // and must live past posix_spawn.
    std::vector<std::string> words;
    for (const wxString& word : argv)
        words.emplace_back(word.fn_str());
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const std::string workingFolder(folder.fn_str());
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int started = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds this write end, read never reports the end of the output.
    close(pipeEnds[1]);
    if (started != 0)
    {
        close(pipeEnds[0]);
        return -1;
    }

    std::string text;
    char block[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], block, sizeof(block));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(block, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    wxString decoded = wxString::FromUTF8(text.c_str(), text.size());
    // FromUTF8 returns an empty string for invalid UTF-8; Latin-1 has a character for each byte.
    if (decoded.empty() && !text.empty())
        decoded = wxString(text.c_str(), wxConvISO8859_1, text.size());
    // wxTOKEN_STRTOK drops empty lines: "a\n\nb" gives two entries.
    wxStringTokenizer lines(decoded, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
        output.Add(lines.GetNextToken());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
