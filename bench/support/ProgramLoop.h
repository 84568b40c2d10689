#pragma once
// Turning the program's event loop in a benchmark that runs the program
// itself: handled until the X server has nothing more for it, until a
// condition holds, or until a window is shown and drawn.
#include <wx/app.h>
#include <wx/window.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace bench
{
inline void Pump()
{
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    wxTheApp->ProcessPendingEvents();
}

// Runs the program's loop until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        Pump();
        wxTheApp->ProcessIdle();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Shown on the X server and drawn: the window is viewable and no paint or
// other event waits for it any more.
inline bool ShownAndDrawn(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_viewable(gdk))
        return false;
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    return !gtk_events_pending();
}
} // namespace bench
