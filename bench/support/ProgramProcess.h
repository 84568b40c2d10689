#pragma once
// Running the built program as a process of its own in a benchmark: started
// with its own settings folder and runtime folder, stopped, and the
// benchmark itself started again under a private X server when there is no
// display.
#include "Generator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench
{
// Starts the program with the settings folder, single-instance checks off,
// and XDG_RUNTIME_DIR set to `runtime` (its single-instance channel lives
// there); -1 when it could not be started.
inline pid_t StartProgram(const std::string& program, const std::string& settings, const std::string& runtime,
                          bool debug)
{
    std::vector<std::string> words = {program, "--config", settings, "--multiple"};
    if (debug)
        words.push_back("--debug");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(*entry);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    return pid;
}

inline void StopProgram(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The generated calendar of n events in the folder (an empty calendar for
// 0), made once per n.
inline std::string CalendarFile(const std::string& folder, int n)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[n];
    if (!path.empty())
        return path;
    path = folder + "/calendar-" + std::to_string(n) + ".ics";
    if (n == 0)
    {
        std::ofstream(path) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nEND:VCALENDAR\r\n";
        return path;
    }
    if (WriteGeneratedCalendar(path, n))
        return path;
    fprintf(stderr, "gen-calendar.py not found\n");
    abort();
}

// The program needs an X server: without a display the benchmark starts
// again under a private Xvfb. False only when that could not be started.
inline bool HaveDisplay(int argc, char** argv)
{
    if (getenv("DISPLAY"))
        return true;
    std::vector<std::string> words = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", argv[0]};
    for (int i = 1; i < argc; ++i)
        words.push_back(argv[i]);
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(&word[0]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    return false;
}

// A folder of the run's own under /tmp (the pattern ends in XXXXXX),
// removed whole at the end; without one the run stops.
inline std::string MakeRunFolder(const std::string& pattern)
{
    std::string name = pattern;
    if (!mkdtemp(&name[0]))
    {
        fprintf(stderr, "no folder for the benchmark's files\n");
        exit(2);
    }
    return name;
}
} // namespace bench
