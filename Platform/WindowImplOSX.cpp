/*
 * Drives one borderless skin window through GTK and GDK, and answers what the current desktop can
 * show. Create makes the frame; before that most calls do nothing, though Move still records a
 * position that Create applies later. Stacking, focus and shape requests go to the GTK window,
 * while click-through, restacking and the X id need the GDK window, which exists only once GTK has
 * realized the widget. The static part asks the screen and window manager for their abilities,
 * unless an override of 0 or 1 pins the answer.
 */
#include "WindowImplOSX.h"

#include "WindowImplOSXHelpers.h"

#include <wx/rawbmp.h>
#include <wx/toplevel.h>
#include <wx/settings.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

int CWindowImplOSX::c_DarkModeOverride = -1;
int CWindowImplOSX::c_CompositedOverride = -1;
int CWindowImplOSX::c_WindowManagerOverride = -1;
CWindowImplOSX::DropHandler CWindowImplOSX::c_DropHandler;
CWindowImplOSX::LogFunction CWindowImplOSX::c_Log = nullptr;

namespace
{
GtkWindow* NativeOf(CSkinFrame* frame)
{
    return frame ? GTK_WINDOW(static_cast<GtkWidget*>(frame->GetHandle())) : nullptr;
}

// Null without a frame and also while the widget is not yet realized, so callers have to check the
// result.
GdkWindow* GdkWindowOf(CSkinFrame* frame)
{
    GtkWindow* window = NativeOf(frame);
    return window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
}

// Needs both a running compositor and an RGBA visual: without either one, per-pixel alpha could
// not be shown. A pinned value of 0 or 1 answers before the display is touched.
bool IsComposited(int pinned)
{
    if (pinned >= 0)
        return pinned != 0;
    // Null in programs that opened no display.
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
}

// Keep-below and sticky need a window manager that says it supports them;
// without one (plain Xvfb) the requests would be lost.
bool WindowManagerHonoursHints(int pinned)
{
    if (pinned >= 0)
        return pinned != 0;
    // Null in programs that opened no display.
    GdkScreen* screen = gdk_screen_get_default();
    // The hint query below is an X11 call and must not be given a screen of another GDK backend.
    if (!screen || !GDK_IS_X11_DISPLAY(gdk_screen_get_display(screen)))
        return false;
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_BELOW"));
}

// Asked separately from keep-below, since a window manager may support one hint and not the other.
bool WindowManagerSticks(int pinned)
{
    if (pinned >= 0)
        return pinned != 0;
    // Null in programs that opened no display.
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen || !GDK_IS_X11_DISPLAY(gdk_screen_get_display(screen)))
        return false;
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_STICKY"));
}
} // namespace

CWindowImplOSX::CWindowImplOSX(wxEvtHandler* owner) : m_Owner(owner) {}

CWindowImplOSX::~CWindowImplOSX()
{
    if (!m_Frame)
        return;
    // The frame was given a pointer to this object and lives on until its deferred destruction, so
    // it is detached before the steps that follow.
    m_Frame->Detach();
    // The toolkit expects a window to give up its mouse capture before it is destroyed.
    if (m_Frame->HasCapture())
        m_Frame->ReleaseMouse();
    m_Frame->Hide();
    // Deferred: the frame may be the one whose event is on the stack.
    m_Frame->Destroy();
    m_Frame = nullptr;
}

void CWindowImplOSX::Log(const wxString& text)
{
    if (c_Log)
        c_Log(text);
}

bool CWindowImplOSX::Create(ePosition position, const wxString& name)
{
    m_Name = name;
    Log("CWindowImplOSX::Create(): " + m_Name);
    // A repeated call changes only the name; the existing frame and its visual stay.
    if (m_Frame)
        return true;
    // The visual is chosen here, from the compositing state at this moment; a later change of
    // compositor does not rebuild the frame.
    m_Frame = new CSkinFrame(this, DoesDesktopSupportNativeTransparency());
    m_Frame->Move(m_Position);
    return true;
}

bool CWindowImplOSX::IsShown() const
{
    return m_Frame && m_Frame->IsShown();
}

bool CWindowImplOSX::Show(bool show)
{
    if (!m_Frame)
        return false;
    Log(wxString("CWindowImplOSX::Show(): ") + (show ? "Show " : "Hide ") + m_Name);
    m_Frame->Show(show);
    return true;
}

wxPoint CWindowImplOSX::Move(const wxPoint& position)
{
    // Stored even without a frame, for Create and for the coordinate conversions.
    m_Position = position;
    if (m_Frame)
        m_Frame->Move(position);
    return position;
}

void CWindowImplOSX::SetSize(const wxSize& size)
{
    if (!m_Frame)
        return;
    // A top-level window cannot be empty.
    m_Frame->SetSize(wxMax(size.x, 1), wxMax(size.y, 1));
}

void CWindowImplOSX::SetZPosition(int position)
{
    GtkWindow* window = NativeOf(m_Frame);
    if (!window || position < 0 || position > 3)
        return;
    const bool above = position == POSITION_ON_TOP;
    const bool below = position == POSITION_ON_BOTTOM || position == POSITION_ON_DESKTOP;
    // Both hints are set each time so that the former level is cleared. Going from On Top (0) to
    // On Bottom (2) turns above off and below on; Normal (1) turns both off.
    gtk_window_set_keep_above(window, above);
    gtk_window_set_keep_below(window, below);
}

void CWindowImplOSX::SetBitmap(const wxBitmap& bitmap)
{
    if (m_Frame)
        m_Frame->SetPixels(bitmap);
}

void CWindowImplOSX::SetTrueTransparency(bool native, int alpha)
{
    if (!m_Frame)
        return;
    alpha = wxMax(0, wxMin(255, alpha));
    // Compared after clamping: a request for 300 becomes 255, and if the window is already at 255
    // no repaint follows.
    if (m_Frame->GetAlpha() == alpha)
        return;
    m_Frame->SetAlpha(alpha);
    // Only an RGBA window shows a window alpha; the surface stays as it is.
    if (m_Frame->HasRgbaVisual())
        m_Frame->Refresh(false);
}

void CWindowImplOSX::SetClickThrough(bool clickThrough)
{
    GdkWindow* window = GdkWindowOf(m_Frame);
    if (!window)
        return;
    // Only the input shape changes, so what the window shows stays the same. Passing null in the
    // other branch removes the shape, and the whole window takes clicks again.
    if (clickThrough)
    {
        // An empty input shape: the server hands clicks to the window below.
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(window, empty, 0, 0);
        cairo_region_destroy(empty);
    }
    else
        gdk_window_input_shape_combine_region(window, nullptr, 0, 0);
    // The next click may come at once: the server must have the shape.
    gdk_display_flush(gdk_window_get_display(window));
}

void CWindowImplOSX::ShowAsTaskbarEntry(wxTopLevelWindow* window)
{
    if (!window || window->IsShown())
        return;
    // Far off every screen: without a window manager the minimised state
    // is only a hint and the window is mapped where it stands.
    const int offScreen = -32000;
    window->SetSize(offScreen, offScreen, 210, 210, wxSIZE_AUTO);
    // The toolkit takes a window's transparency before it is first shown;
    // the native window keeps it afterwards.
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget || !gtk_widget_get_realized(widget))
        window->SetTransparent(1);
    // Set before the window is shown, so that it is minimised from its first mapping.
    window->Iconize(true);
    window->ShowWithoutActivating();
    // Looked up only after showing, because the native window may not exist earlier. The empty
    // input shape makes clicks pass through.
    if (GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr)
    {
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(native, empty, 0, 0);
        cairo_region_destroy(empty);
        gdk_display_flush(gdk_window_get_display(native));
    }
}

void CWindowImplOSX::SetInAllDesktops()
{
    if (GtkWindow* window = NativeOf(m_Frame))
        gtk_window_stick(window);
}

void CWindowImplOSX::SetTitle(const wxString& title)
{
    if (m_Frame)
        m_Frame->SetTitle(title);
}

bool CWindowImplOSX::SetCursor(const wxCursor& cursor)
{
    if (m_Frame)
        m_Frame->SetCursor(cursor);
    return true;
}

wxPoint CWindowImplOSX::ClientToScreen(const wxPoint& point) const
{
    // The frame's actual position counts, as it may differ from the last one requested. With the
    // frame at (100, 50), client point (30, 20) becomes screen point (130, 70), and ScreenToClient
    // turns it back.
    const wxPoint origin = m_Frame ? m_Frame->GetPosition() : m_Position;
    return point + origin;
}

wxPoint CWindowImplOSX::ScreenToClient(const wxPoint& point) const
{
    const wxPoint origin = m_Frame ? m_Frame->GetPosition() : m_Position;
    return point - origin;
}

bool CWindowImplOSX::IsSameWindow(wxWindow* window) const
{
    if (!window || !m_Frame)
        return false;
    // Compares position and size, not the identity of the windows.
    return window->GetRect() == m_Frame->GetRect();
}

CNativeEditControl* CWindowImplOSX::CreateEditControl(const wxRect& rect, INativeEditClient* client)
{
    return COSXEditControl::CreateControl(rect, client, m_Frame);
}

void CWindowImplOSX::CaptureMouse()
{
    // The toolkit stacks captures, so a second one would need a second release; the check keeps it
    // at one.
    if (m_Frame && !m_Frame->HasCapture())
        m_Frame->CaptureMouse();
}

void CWindowImplOSX::ReleaseMouse()
{
    // Releasing without holding the capture is an error in the toolkit.
    if (m_Frame && m_Frame->HasCapture())
        m_Frame->ReleaseMouse();
}

bool CWindowImplOSX::HasCapture() const
{
    return m_Frame && m_Frame->HasCapture();
}

void CWindowImplOSX::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (m_Frame)
        m_Frame->Refresh(eraseBackground, rect);
}

void CWindowImplOSX::SetShape(const wxRegion& region)
{
    GtkWindow* window = NativeOf(m_Frame);
    if (!window)
        return;
    // Through GTK, which keeps the shape and applies it again whenever it
    // sets up the native window.
    gtk_widget_shape_combine_region(GTK_WIDGET(window), region.IsEmpty() ? nullptr : region.GetRegion());
}

void CWindowImplOSX::SetShapeFromAlpha(const wxBitmap& source, int threshold)
{
    GtkWindow* window = NativeOf(m_Frame);
    // The pixel iterator below reads an alpha channel, which calls for a 32-bit bitmap.
    if (!window || !source.IsOk() || source.GetDepth() != 32)
        return;
    // Runs of kept pixels, row by row; the region joins them into bands.
    std::vector<cairo_rectangle_int_t> runs;
    // The pixel accessor takes a non-const bitmap, hence this local one; the pixels are only read.
    wxBitmap bitmap = source;
    wxAlphaPixelData data(bitmap);
    if (!data)
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y)
    {
        // Walks along the row while `row` stays at its first pixel, ready for the step down.
        wxAlphaPixelData::Iterator pixel = row;
        int start = -1;
        // Goes one step past the last column, where `kept` is false, so that a run touching the
        // right edge is closed too. With threshold 128, a row of alphas 0, 200, 255, 10, 128 gives
        // a run at x 1 of width 2 and, closed at x 5, one at x 4 of width 1.
        for (int x = 0; x <= width; ++x)
        {
            const bool kept = x < width && pixel.Alpha() >= threshold;
            if (kept && start < 0)
                start = x;
            else if (!kept && start >= 0)
            {
                runs.push_back({start, y, x - start, 1});
                start = -1;
            }
            if (x < width)
                ++pixel;
        }
        row.OffsetY(data, 1);
    }
    // Without runs this is an empty region, which hides the whole window. It must not become null
    // as in SetShape, since null removes the shape and shows the full rectangle.
    cairo_region_t* region = cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
    gtk_widget_shape_combine_region(GTK_WIDGET(window), region);
    cairo_region_destroy(region);
}

void CWindowImplOSX::SetNoFocus()
{
    GtkWidget* widget = m_Frame ? static_cast<GtkWidget*>(m_Frame->GetHandle()) : nullptr;
    if (!widget)
        return;
    // Two settings are needed: the first refuses focus in general, the second keeps the window
    // from asking for it when it is mapped.
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE);
}

bool CWindowImplOSX::AcceptsFocus() const
{
    GtkWidget* widget = m_Frame ? static_cast<GtkWidget*>(m_Frame->GetHandle()) : nullptr;
    return widget && gtk_window_get_accept_focus(GTK_WINDOW(widget));
}

void CWindowImplOSX::KeepAbove(CWindowImplOSX* other)
{
    if (!m_Frame)
        return;
    GdkWindow* window = GdkWindowOf(m_Frame);
    GdkWindow* sibling = other ? GdkWindowOf(other->m_Frame) : nullptr;
    // Restacking needs both native windows. If `other` is given but has none yet, nothing happens;
    // the raise below is only for a null `other`.
    if (window && sibling)
        gdk_window_restack(window, sibling, TRUE);
    else if (!other)
        m_Frame->Raise();
}

wxWindow* CWindowImplOSX::GetNativeWindow() const
{
    return m_Frame;
}

unsigned long CWindowImplOSX::GetXWindow() const
{
    GdkWindow* window = GdkWindowOf(m_Frame);
    // An XID exists only under the X11 backend; elsewhere the answer is 0.
    if (!window || !GDK_IS_X11_WINDOW(window))
        return 0;
    return GDK_WINDOW_XID(window);
}

// ---- what this desktop offers ----

int CWindowImplOSX::GetSupportFlags(int asked)
{
    // These three do not depend on the desktop.
    int flags = SUPPORT_COPY_TRANSPARENCY | SUPPORT_REGION_TRANSPARENCY | SUPPORT_ALPHA_TEXT;
    const int composited = SUPPORT_NATIVE_TRANSPARENCY | SUPPORT_CLICK_THROUGH | SUPPORT_FADING;
    // Each group is queried only when one of its bits is asked for, which spares needless
    // questions to the server. Any one bit adds its whole group, and the final mask trims the
    // rest: asking for SUPPORT_FADING (0x80) on a composited screen builds 0x197 and returns 0x80.
    if ((asked & composited) && IsComposited(c_CompositedOverride))
        flags |= composited;
    if ((asked & SUPPORT_ALL_DESKTOPS) && WindowManagerSticks(c_WindowManagerOverride))
        flags |= SUPPORT_ALL_DESKTOPS;
    if ((asked & (SUPPORT_ON_DESKTOP | SUPPORT_ON_BOTTOM)) &&
        WindowManagerHonoursHints(c_WindowManagerOverride))
        flags |= SUPPORT_ON_DESKTOP | SUPPORT_ON_BOTTOM;
    return flags & asked;
}

bool CWindowImplOSX::DoesDesktopSupportNativeTransparency()
{
    return IsComposited(c_CompositedOverride);
}

bool CWindowImplOSX::IsDarkMode()
{
    if (c_DarkModeOverride >= 0)
        return c_DarkModeOverride != 0;
    // Under GTK this looks at the theme's window colours, which follow the
    // desktop's dark preference.
    return wxSystemSettings::GetAppearance().IsDark();
}
