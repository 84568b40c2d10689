#pragma once

// What the X server itself says about windows and pixels, for GUI tests that
// must not trust the program's own idea of what it showed. Header only: the
// programs that include it link the platform layer (GTK and X11).

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/window.h>
#include <wx/string.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace xprobe
{
inline Display* XDisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Runs the toolkit's pending work (events, paints, idle deletions) once.
inline void Pump()
{
    XSync(XDisplay(), False);
    for (int i = 0; i < 50 && gtk_events_pending(); ++i)
        gtk_main_iteration_do(FALSE);
    if (wxTheApp)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Pumps until the condition holds or the time runs out; returns the
// condition's last answer. Waits on the X server, not on the program.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true)
    {
        Pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Keeps the loop turning for a while (for events that the server sends
// after an outside tool acted).
inline void PumpFor(int milliseconds)
{
    WaitFor([] { return false; }, milliseconds);
}

struct WindowState
{
    bool mapped = false;
    wxRect rect; // on the root window
};

// Lets GoogleTest print colours in failure messages.
inline std::string Describe(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

inline WindowState QueryWindow(unsigned long xid)
{
    WindowState state;
    if (!xid)
        return state;
    Display* display = XDisplay();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xid, &attributes))
        return state;
    state.mapped = attributes.map_state == IsViewable;
    int x = 0;
    int y = 0;
    Window child;
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    state.rect = wxRect(x, y, attributes.width, attributes.height);
    return state;
}

// The screen: the root window's rectangle.
inline wxRect ScreenArea()
{
    Display* display = XDisplay();
    const int screen = DefaultScreen(display);
    return wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
}

// What the screen shows of the rectangle: X refuses to read past the root
// window's edges (BadMatch), so only the part on the screen is read, and a
// window partly off a small display is read where a person sees it. `rect`
// becomes that part; null when no part of it is on the screen.
inline XImage* GrabScreen(wxRect& rect)
{
    rect.Intersect(ScreenArea());
    if (rect.IsEmpty())
        return nullptr;
    Display* display = XDisplay();
    return XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height, AllPlanes,
                     ZPixmap);
}

// The pixel the screen shows at a root position (what a person sees); an
// invalid colour off the screen.
inline wxColour ScreenPixel(int x, int y)
{
    wxRect rect(x, y, 1, 1);
    XImage* image = GrabScreen(rect);
    if (!image)
        return wxColour();
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const auto channel = [](unsigned long value, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
        {
            mask >>= 1;
            ++shift;
        }
        return static_cast<unsigned char>(((value >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    const wxColour colour(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                          channel(pixel, image->blue_mask));
    XDestroyImage(image);
    return colour;
}

// Writes what the screen shows of the rectangle (its part on the screen)
// to a PNG file (for a person to look at).
inline bool SaveScreen(wxRect rect, const wxString& path)
{
    XImage* image = GrabScreen(rect);
    if (!image)
        return false;
    wxImage picture(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.SetRGB(x, y, (pixel & image->red_mask) >> 16, (pixel & image->green_mask) >> 8,
                           pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// How many pixels of the rectangle's part on the screen (every second one
// in each direction) differ clearly from the colour on the screen.
inline int CountDiffering(wxRect rect, const wxColour& colour)
{
    rect.Intersect(ScreenArea());
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom(); y += 2)
        for (int x = rect.x; x < rect.GetRight(); x += 2)
        {
            const wxColour pixel = ScreenPixel(x, y);
            if (std::abs(pixel.Red() - colour.Red()) + std::abs(pixel.Green() - colour.Green()) +
                    std::abs(pixel.Blue() - colour.Blue()) >
                90)
                ++count;
        }
    return count;
}

// The controls of a window that the screen shows undrawn: each leaf control
// on the screen (a label with text, a field, a button, a list) must hold
// more than the window's background at its place. Counted per control, a
// drawn window passes whatever the fonts and the theme make of its size,
// and one left undrawn fails whole. Names each undrawn control by its class
// and label.
inline std::vector<std::string> UndrawnControls(wxWindow* window, const wxColour& background)
{
    std::vector<std::string> undrawn;
    for (wxWindow* child : window->GetChildren())
    {
        if (!child->IsShownOnScreen())
            continue;
        if (!child->GetChildren().empty())
        {
            const std::vector<std::string> inner = UndrawnControls(child, background);
            undrawn.insert(undrawn.end(), inner.begin(), inner.end());
            continue;
        }
        if (child->IsKindOf(wxCLASSINFO(wxPanel)))
            continue;
        // An empty label, and the side bar's filler below its buttons, which
        // draws the bar's own background only.
        const bool filler = wxString(child->GetClassInfo()->GetClassName()) == "CHoverButton";
        if ((filler || child->IsKindOf(wxCLASSINFO(wxStaticText))) && child->GetLabel().Strip(wxString::both).empty())
            continue;
        // What a person can see of it.
        const wxRect rect = child->GetScreenRect().Intersect(ScreenArea());
        if (rect.width < 4 || rect.height < 4)
            continue;
        if (xprobe::CountDiffering(rect, background) == 0)
            undrawn.push_back(std::string(wxString(child->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
                              std::string(child->GetLabel().utf8_str()) + "\"");
    }
    return undrawn;
}

// How many pixels of the rectangle's part on the screen the test accepts,
// read from the server at once.
inline int CountScreenPixels(wxRect rect, const std::function<bool(int red, int green, int blue)>& accept)
{
    XImage* image = GrabScreen(rect);
    if (!image)
        return 0;
    int count = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            count += accept(static_cast<int>((pixel & image->red_mask) >> 16),
                            static_cast<int>((pixel & image->green_mask) >> 8),
                            static_cast<int>(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return count;
}

// How much of a window's own drawing the screen shows at the rectangle
// (the window's place on the root window): the pixels the drawing paints
// opaquely, other than pure black (what a shape cuts away is stored black),
// compared one by one with the screen.
struct OwnPixels
{
    int compared = 0;
    int different = 0; // another window's, or black where the drawing is not
};

inline OwnPixels CompareWithScreen(const wxImage& drawn, const wxRect& rect)
{
    OwnPixels result;
    if (!drawn.IsOk() || rect.IsEmpty())
        return result;
    // Only the part on the screen; (dx, dy) is where it starts in the
    // drawing.
    wxRect shown = rect;
    XImage* image = GrabScreen(shown);
    if (!image)
        return result;
    const int dx = shown.x - rect.x;
    const int dy = shown.y - rect.y;
    const int width = std::min(shown.width, drawn.GetWidth() - dx);
    const int height = std::min(shown.height, drawn.GetHeight() - dy);
    for (int sy = 0; sy < height; ++sy)
        for (int sx = 0; sx < width; ++sx)
        {
            const int x = sx + dx;
            const int y = sy + dy;
            if (drawn.HasAlpha() && drawn.GetAlpha(x, y) != 255)
                continue;
            const int r = drawn.GetRed(x, y);
            const int g = drawn.GetGreen(x, y);
            const int b = drawn.GetBlue(x, y);
            if (r == 0 && g == 0 && b == 0)
                continue;
            const unsigned long pixel = XGetPixel(image, sx, sy);
            const int sr = static_cast<int>((pixel & image->red_mask) >> 16);
            const int sg = static_cast<int>((pixel & image->green_mask) >> 8);
            const int sb = static_cast<int>(pixel & image->blue_mask);
            result.compared++;
            if (std::abs(sr - r) + std::abs(sg - g) + std::abs(sb - b) > 24)
                result.different++;
        }
    XDestroyImage(image);
    return result;
}

// Saves the rectangle of the screen as name in the folder that the
// environment variable names; nothing when it is not set.
inline void SaveScreenIfAsked(const wxRect& rect, const char* variable, const char* name)
{
    const char* folder = std::getenv(variable);
    if (folder && *folder)
        SaveScreen(rect, wxString(folder) + "/" + name);
}

// The names of the atoms in a window's _NET_WM_STATE property.
inline std::vector<wxString> NetWmState(unsigned long xid)
{
    std::vector<wxString> names;
    Display* display = XDisplay();
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    if (XGetWindowProperty(display, xid, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data)
    {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
        {
            char* name = XGetAtomName(display, atoms[i]);
            names.push_back(wxString::FromUTF8(name));
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

inline bool HasState(unsigned long xid, const char* name)
{
    for (const wxString& state : NetWmState(xid))
        if (state == name)
            return true;
    return false;
}

// Runs xdotool against the test's display; true when it succeeded.
inline bool XDoTool(const wxString& arguments)
{
    const wxString command = "xdotool " + arguments;
    const int result = std::system(command.utf8_str());
    return result == 0;
}
} // namespace xprobe

// Xlib's short macro names clash with GoogleTest and the toolkit; the code
// above has used them, nothing after this header needs them.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always

inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << xprobe::Describe(colour);
}
