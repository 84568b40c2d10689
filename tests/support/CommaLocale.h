#pragma once

// A locale whose decimal separator is ",", for tests of numbers that must
// read and write the same under every locale.

#include "TestSupport.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Runs a program with an argument array, its output discarded; true when it
// ran and exited with 0.
inline bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Switches LC_NUMERIC to a locale whose decimal separator is "," for the life
// of the object. The locale is compiled into a temporary folder because test
// machines rarely carry one.
class CommaLocale
{
public:
    CommaLocale()
    {
        const wxString source = m_Folder.File("comma.src");
        WriteFile(source,
                  "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
        const std::string folder(m_Folder.Path().utf8_str());
        // localedef exits with 1 for the categories left undefined
        Run({"localedef", "-c", "-i", std::string(source.utf8_str()), "-f", "UTF-8", folder + "comma.UTF-8"});
        const char* previous = getenv("LOCPATH");
        m_HadLocPath = previous != nullptr;
        if (previous)
            m_LocPath = previous;
        setenv("LOCPATH", folder.c_str(), 1);
        m_Previous = setlocale(LC_NUMERIC, nullptr);
        m_Ok = setlocale(LC_NUMERIC, "comma.UTF-8") != nullptr && atof("0,5") == 0.5;
    }
    ~CommaLocale()
    {
        setlocale(LC_NUMERIC, m_Previous.c_str());
        if (m_HadLocPath)
            setenv("LOCPATH", m_LocPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    bool Ok() const { return m_Ok; }
    // Why Ok() fails on a machine the project's install script set up: a
    // failure, never a skip, as the data is the project's own to provide.
    static const char* Missing()
    {
        return "no locale with a decimal comma could be made: localedef needs the locale data of "
               "the Debian package \"locales\" (scripts/install-deps.sh installs it)";
    }

private:
    TempFolder m_Folder;
    std::string m_Previous;
    std::string m_LocPath;
    bool m_HadLocPath = false;
    bool m_Ok = false;
};

