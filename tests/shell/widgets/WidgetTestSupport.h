#pragma once

// Helpers of the widget tests: the built resource archive, real mouse
// clicks through the X server, and the opener's record of what it started.

#include "CoreServices.h"
#include "Opener.h"
#include "TestSupport.h"
#include "XServerProbe.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <vector>

// Services whose resource folder is the built program's (the real pictures
// of the resource archive).
class BuiltResources : public FakeCoreServices
{
public:
    BuiltResources()
    {
        static bool registered = false;
        if (!registered)
        {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            registered = true;
        }
        m_Folders.m_Data = VT_BIN_DIR;
    }
};

// Records every program the opener would start, instead of starting it.
class OpenerRecord
{
public:
    OpenerRecord()
    {
        COpener::SetProcessSink([this](const wxArrayString& argv) {
            m_Started.push_back(argv);
            return m_Starts;
        });
    }
    ~OpenerRecord() { COpener::SetProcessSink(nullptr); }

    std::vector<wxArrayString> m_Started;
    // What the start answers (false: the opener could not be started).
    bool m_Starts = true;
};

// Shows the top-level window and waits until the X server has mapped it and
// the toolkit has laid it out.
inline bool ShowAndWait(wxTopLevelWindow* window)
{
    window->Show();
    const bool shown = xprobe::WaitFor([window] { return window->IsShownOnScreen(); });
    xprobe::PumpFor(100);
    return shown;
}

// Moves the pointer to a point of the window (client coordinates) through
// the X server, as a person's mouse would.
inline bool MoveMouseTo(wxWindow* window, const wxPoint& point)
{
    const wxPoint screen = window->ClientToScreen(point);
    if (!xprobe::XDoTool(wxString::Format("mousemove %d %d", screen.x, screen.y)))
        return false;
    // Waits for the server to have the pointer there and the toolkit to
    // have seen it (xdotool's own wait never ends when the pointer was
    // there already).
    const bool arrived = xprobe::WaitFor([screen] {
        Window root;
        Window child;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        Display* display = xprobe::XDisplay();
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
        return x == screen.x && y == screen.y;
    });
    xprobe::PumpFor(50);
    return arrived;
}

// A click (or several) of a mouse button at a point of the window.
inline bool ClickAt(wxWindow* window, const wxPoint& point, int button = 1, int repeat = 1)
{
    if (!MoveMouseTo(window, point))
        return false;
    const bool clicked = xprobe::XDoTool(wxString::Format("click --repeat %d --delay 60 %d", repeat, button));
    xprobe::PumpFor(100);
    return clicked;
}

// Gives the window's top-level window the X server's input focus and the
// window the toolkit's focus, so that keys typed through the server reach it.
inline bool FocusForTyping(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    GdkWindow* gdk = top && top->GetHandle() ? gtk_widget_get_window(top->GetHandle()) : nullptr;
    if (!gdk)
        return false;
    const unsigned long xid = GDK_WINDOW_XID(gdk);
    if (!xprobe::XDoTool(wxString::Format("windowfocus --sync %lu", xid)))
        return false;
    xprobe::PumpFor(50);
    window->SetFocus();
    return xprobe::WaitFor([window] { return wxWindow::FindFocus() == window; }, 2000);
}

// Types text or presses keys (xdotool key names) at the X server.
inline void TypeText(const wxString& text)
{
    xprobe::XDoTool("type --delay 40 '" + text + "'");
    xprobe::PumpFor(80);
}
inline void PressKeys(const wxString& keys)
{
    xprobe::XDoTool("key --delay 40 " + keys);
    xprobe::PumpFor(80);
}
