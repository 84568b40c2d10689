#pragma once

// A window manager (openbox) or a compositor (picom) started on the test's
// display for the length of a test, as a person's desktop would run one:
// what the program shows must not depend on whether they run. Header only;
// the programs that include it link the platform layer (GTK and X11), and
// hold the display's resource lock as every GUI test does.

#include "XServerProbe.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xprobe
{
enum class Desktop
{
    Bare,    // plain Xvfb: no window manager, no compositor
    Openbox, // a window manager that decorates, places and stacks windows
    Picom,   // a compositor without a window manager
};

inline const char* DesktopName(Desktop desktop)
{
    switch (desktop)
    {
    case Desktop::Openbox:
        return "openbox";
    case Desktop::Picom:
        return "picom";
    default:
        return "bare";
    }
}

// True when a window manager has announced itself on the root window.
inline bool WindowManagerRuns()
{
    Display* display = XDisplay();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", 0);
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, 0,
                                          AnyPropertyType, &type, &format, &count, &after, &data);
    const bool found = status == 0 && data && count == 1;
    if (data)
        XFree(data);
    return found;
}

// True when a compositing manager owns the screen's selection.
inline bool CompositorRuns()
{
    Display* display = XDisplay();
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), 0)) != 0;
}

class DesktopSession
{
public:
    explicit DesktopSession(Desktop desktop) : m_Desktop(desktop)
    {
        std::vector<std::string> words;
        if (desktop == Desktop::Openbox)
            words = {"openbox", "--sm-disable"};
        else if (desktop == Desktop::Picom)
            // Xvfb has no OpenGL: the X Render backend; no fading, so that a
            // window's pixels are final as soon as it is mapped; no user's
            // configuration.
            words = {"picom", "--config", "/dev/null", "--backend", "xrender", "--no-fading-openclose"};
        if (words.empty())
            return;
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // It ends with the test program, however that ends: a window
            // manager or compositor left running would change the desktop
            // of the tests after it. Its chatter stays out of the output.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        m_Ready = m_Pid > 0 &&
                  WaitFor([desktop]
                          { return desktop == Desktop::Openbox ? WindowManagerRuns() : CompositorRuns(); },
                          15000);
    }

    ~DesktopSession()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
        // The next test starts on a desktop without it.
        WaitFor([this] { return m_Desktop == Desktop::Openbox ? !WindowManagerRuns() : !CompositorRuns(); },
                5000);
    }

    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Bare always is; the others once they announced themselves.
    bool IsReady() const { return m_Desktop == Desktop::Bare || m_Ready; }

private:
    Desktop m_Desktop;
    pid_t m_Pid = 0;
    bool m_Ready = false;
};
} // namespace xprobe
