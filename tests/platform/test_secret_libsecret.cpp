// The desktop backend on a session bus where nobody provides the Secret
// Service: both calls must say "no service" at once, so that the caller
// can fall back, instead of failing in some other way or waiting.
#include "SecretStore.h"
#include "SecretStoreLibsecret.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifdef VT_HAVE_LIBSECRET

namespace
{
// A private session bus daemon with no services to activate, started for
// this program and stopped by its process id.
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

    TempFolder m_Folder;
    pid_t m_Pid = -1;
    bool m_Ready = false;
    std::string m_Address;
};
} // namespace

TEST(LibsecretBackend, BusWithoutSecretServiceReportsNoService)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.m_Ready) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.m_Address.c_str(), 1);

    CSecretStoreLibsecret store;
    wxMemoryBuffer data;
    data.AppendData("secret", 7);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.Add("Vantorelle", "alice", data), SECRET_NO_SERVICE);
    wxMemoryBuffer found;
    EXPECT_EQ(store.Find("Vantorelle", "alice", found), SECRET_NO_SERVICE);
    EXPECT_EQ(found.GetDataLen(), 0u);
    // D-Bus's own reply time-out is 25 s; an answer within a few seconds
    // shows the error came back instead of a wait running out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

#endif
