#pragma once

// A private D-Bus daemon with no services to activate, started for the test
// program and stopped by its process id. Tests hand its address to the code
// under test as the session or the system bus (DBUS_SESSION_BUS_ADDRESS,
// DBUS_SYSTEM_BUS_ADDRESS).
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class PrivateBus
{
public:
    PrivateBus()
    {
        const std::string socket = std::string(m_Folder.File("bus").utf8_str());
        const std::string config = std::string(m_Folder.File("bus.conf").utf8_str());
        WriteFile(
            m_Folder.File("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=" +
                socket +
                "</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");
        m_Pid = fork();
        if (m_Pid == 0)
        {
            execlp("dbus-daemon", "dbus-daemon", "--nofork", ("--config-file=" + config).c_str(),
                   (char*)nullptr);
            _exit(127);
        }
        struct stat st;
        for (int i = 0; i < 100 && stat(socket.c_str(), &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_Ready = stat(socket.c_str(), &st) == 0;
        m_Address = "unix:path=" + socket;
    }
    ~PrivateBus()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    TempFolder m_Folder;
    pid_t m_Pid = -1;
    bool m_Ready = false;
    std::string m_Address;
};
