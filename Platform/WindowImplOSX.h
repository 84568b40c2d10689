#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/gdicmn.h>
#include <wx/region.h>
#include <wx/string.h>

#include <functional>

class CNativeEditControl;
class CSkinFrame;
class INativeEditClient;
class wxEvtHandler;
class wxTopLevelWindow;
class wxWindow;

// A skin window's level on the desktop (the WindowPosition setting).
enum ePosition
{
    POSITION_ON_TOP = 0,
    POSITION_NORMAL = 1,
    POSITION_ON_BOTTOM = 2,
    POSITION_ON_DESKTOP = 3,
};

// Bits of CWindowImplOSX::GetSupportFlags.
enum eSupportFlags
{
    SUPPORT_NATIVE_TRANSPARENCY = 0x1, // per-pixel alpha and window alpha
    SUPPORT_COPY_TRANSPARENCY = 0x2,
    SUPPORT_REGION_TRANSPARENCY = 0x4,
    SUPPORT_ALL_DESKTOPS = 0x8,
    SUPPORT_CLICK_THROUGH = 0x10, // with native transparency
    SUPPORT_ON_DESKTOP = 0x20,
    SUPPORT_ON_BOTTOM = 0x40,
    SUPPORT_FADING = 0x80,
    SUPPORT_ALPHA_TEXT = 0x100, // fonts draw text through an alpha bitmap
};

// The native side of one skin window: a borderless top-level GTK window
// that shows the bitmap the window's items drew, and hands the mouse, key,
// move and drop events it receives to its owner as toolkit events (with no
// event object and id 0), as if the owner were the window.
//
// When the screen is composited the window has an RGBA visual and shows the
// bitmap with per-pixel alpha and a window alpha; otherwise it is opaque and
// the owner cuts its shape (Region) or paints the desktop under it (Copy).
// The bitmap is copied into the window's own surface once per SetBitmap;
// paints and fades reuse that copy.
//
// Main thread only. The object lives inside its owner; the native window
// exists from Create until the object is destroyed.
class CWindowImplOSX
{
public:
    // The owner receives the events; it must outlive this object.
    explicit CWindowImplOSX(wxEvtHandler* owner);
    ~CWindowImplOSX();
    CWindowImplOSX(const CWindowImplOSX&) = delete;
    CWindowImplOSX& operator=(const CWindowImplOSX&) = delete;

    // Makes the native window (hidden, 0 x 0 until sized). The level is
    // applied by SetZPosition. The name only labels log lines.
    bool Create(ePosition position, const wxString& name = wxEmptyString);
    bool IsShown() const;
    // False when there is no native window yet.
    bool Show(bool show);
    // Stores the position and moves the native window there; returns it.
    wxPoint Move(const wxPoint& position);
    void SetSize(const wxSize& size);
    // Keep-above for On Top, keep-below for On Bottom and On Desktop; values
    // above 3 do nothing.
    void SetZPosition(int position);
    // Copies the bitmap (premultiplied 32-bit) into the window's surface;
    // shown at the next paint (Refresh).
    void SetBitmap(const wxBitmap& bitmap);
    // The window alpha (0..255). It takes effect where the window has an RGBA
    // visual; the flag says whether the owner shows native transparency.
    void SetTrueTransparency(bool native, int alpha);
    // Lets clicks pass through the window to what lies below it.
    void SetClickThrough(bool clickThrough);
    void SetInAllDesktops();
    void SetTitle(const wxString& title);
    bool SetCursor(const wxCursor& cursor);
    wxPoint ClientToScreen(const wxPoint& point) const;
    wxPoint ScreenToClient(const wxPoint& point) const;
    // True when the toolkit window has this window's rectangle.
    bool IsSameWindow(wxWindow* window) const;
    // A field over the rectangle (window points), hidden until shown; null
    // without a native window. The caller owns it.
    CNativeEditControl* CreateEditControl(const wxRect& rect, INativeEditClient* client);
    // Real pointer grab; the owner gets wxEVT_MOUSE_CAPTURE_LOST when the
    // grab is taken away.
    void CaptureMouse();
    void ReleaseMouse();
    bool HasCapture() const;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr);
    // The window's shape (Region transparency); an empty region shows the
    // whole rectangle again.
    void SetShape(const wxRegion& region);
    // The window's shape made of the bitmap's pixels whose alpha reaches
    // the threshold, read straight from its raw pixels (Region
    // transparency). A bitmap with no such pixel leaves nothing of the
    // window.
    void SetShapeFromAlpha(const wxBitmap& bitmap, int threshold);
    // Restacks this window directly above the other one, or raises it above
    // all windows when other is null.
    void KeepAbove(CWindowImplOSX* other);
    void SetMouseOutside() {}
    // The window never takes the keyboard focus: not when it is shown,
    // raised or clicked (a tooltip over a window the user types in).
    void SetNoFocus();
    // Whether the window may take the keyboard focus (false after
    // SetNoFocus, and without a native window).
    bool AcceptsFocus() const;

    // The native toolkit window, null before Create. For tests and the few
    // callers that need a parent.
    wxWindow* GetNativeWindow() const;
    // The X window id, 0 when none (tests read the server's view of it).
    unsigned long GetXWindow() const;

    // ---- what this desktop offers ----

    // The bits of eSupportFlags this desktop offers, of those asked for.
    // The window manager's bits cost a question to the X server each time
    // no window manager runs: callers that ask often ask only for theirs.
    static int GetSupportFlags(int asked = ~0);
    // True when the screen is composited and offers an RGBA visual.
    static bool DoesDesktopSupportNativeTransparency();
    // True when the desktop's appearance is dark. Asked on every paint and
    // every built-in image load, so it must stay cheap.
    static bool IsDarkMode();
    // Shows a top-level window as nothing but the program's entry in the
    // desktop's taskbar: minimised, placed off every screen, almost fully
    // transparent and passing every click to what lies below, so that it
    // is never seen on the desktop (with or without a window manager).
    static void ShowAsTaskbarEntry(wxTopLevelWindow* window);
    static wxString GetPluginExtension() { return ".so"; }
    static wxString GetPathSeparator() { return "/"; }

    // Tests pin the answers: 1 yes, 0 no, -1 ask the desktop again.
    static void SetDarkModeOverride(int dark) { c_DarkModeOverride = dark; }
    static void SetCompositedOverride(int composited) { c_CompositedOverride = composited; }
    // Whether the window manager keeps windows below others and on every
    // desktop (both are asked together).
    static void SetWindowManagerOverride(int honoursHints) { c_WindowManagerOverride = honoursHints; }

    // ---- calls into the program ----

    // Installs or imports a file dropped on a skin window; true when taken.
    // Without a handler drops are refused.
    typedef std::function<bool(const wxString& file)> DropHandler;
    static void SetDropHandler(const DropHandler& handler) { c_DropHandler = handler; }
    static const DropHandler& GetDropHandler() { return c_DropHandler; }
    // Where the layer's debug lines go (the program's logger); null drops
    // them.
    typedef void (*LogFunction)(const wxString& text);
    static void SetLogFunction(LogFunction function) { c_Log = function; }
    static void Log(const wxString& text);

private:
    friend class CSkinFrame;

    wxEvtHandler* m_Owner;
    CSkinFrame* m_Frame = nullptr;
    wxPoint m_Position;
    wxString m_Name;

    static int c_DarkModeOverride;
    static int c_CompositedOverride;
    static int c_WindowManagerOverride;
    static DropHandler c_DropHandler;
    static LogFunction c_Log;
};
