#pragma once

#include "Config.h"
#include "CoreServices.h"
#include "WindowImplOSX.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

class CSkin;
struct Action;

// A skin window's visibility.
enum eWindowState
{
    WINDOW_STATE_SHOWN = 0,
    WINDOW_STATE_HIDDEN = 1,
    WINDOW_STATE_SMART_HIDDEN = 2, // the items asked to hide it (SmartWindows)
    WINDOW_STATE_TODAY = 4,        // shown as the Today window
};

// How a window shows its drawing (the TransparencyType setting).
enum eTransparencyType
{
    TRANSPARENCY_COPY = 0,   // blended onto a copy of the desktop under it; opaque window
    TRANSPARENCY_REGION = 1, // shape cut to the pixels above the alpha threshold
    TRANSPARENCY_NATIVE = 2, // per-pixel alpha (only where the desktop offers it)
};

// The two-step redraw of a Copy-mode window (integer 1: hide, 2: copy and
// show). Id 0.
wxDECLARE_EVENT(wxEVT_DELAYED_REDRAW, wxCommandEvent);

// The base of every skin window on the desktop. Not a toolkit window: an
// event handler that owns one native window (CWindowImplOSX), which hands it
// the native mouse, key, move and drop events. It keeps the window's
// identity, geometry and visibility, shows the bitmap its items drew in the
// transparency mode in force, fades between the normal and the mouse-over
// opacity, switches click-through while the pointer is inside, runs the
// button hold timer and keeps the cursor the items ask for.
//
// Settings are read for (skin name, window id); those that the Parts read
// once are read at construction. Main thread only.
class CWindowBase : public wxEvtHandler
{
public:
    CWindowBase(const wxString& windowId, CSkin* skin);
    ~CWindowBase() override;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // Makes the native window at the window's level, on every desktop when
    // ShowInAllDesktops is on, and starts the mouse-position timer.
    virtual bool Create();
    // rebuildTooltips: the items rebuild their tooltips; force: a full
    // redraw (a fresh desktop copy in Copy mode).
    virtual void RedrawWindow(bool rebuildTooltips, bool force) = 0;
    virtual void RedrawContents(bool rebuildTooltips) = 0;
    virtual void SetSize(const wxSize& size);

    // ---- identity ----

    wxString GetSkinName() const;
    const wxString& GetWindowID() const { return m_WindowID; }
    // Skin name, "::" and window id: the window's key in the layout store,
    // in scripts and in "#WINDOW#".
    wxString GetWindowKey() const;
    CSkin* GetSkin() const { return m_Skin; }

    // ---- geometry ----

    wxPoint GetPosition() const { return m_Position; }
    wxSize GetSize() const { return m_Size; }
    wxRect GetRect() const { return wxRect(m_Position, m_Size); }
    wxSize GetUnscaledSize() const { return m_UnscaledSize; }
    // Moves the native window; with storeAnswer the position the native
    // window reports is kept, else the requested one.
    void Move(const wxPoint& position, bool storeAnswer = false);
    // Centres on the screen: wxHORIZONTAL (4) and wxVERTICAL (8) bits.
    void Centre(int direction);

    // The largest side a window may have: a skin or a script that asks for
    // more gets this, with a warning (the drawing surfaces of larger
    // windows cannot be made).
    static constexpr int c_MaxSide = 16384;
    // The size with each side at most c_MaxSide; a warning names the window
    // when a side was cut.
    static wxSize LimitSize(const wxSize& size, const wxString& windowId);

    // What the skin reader sets (-1 = not given).
    void SetSkinSize(const wxSize& size) { m_SkinSize = size; }
    wxSize GetSkinSize() const { return m_SkinSize; }
    void SetMinimumSize(const wxSize& size) { m_MinSize = size; }
    wxSize GetMinimumSize() const { return m_MinSize; }
    void SetMaximumSize(const wxSize& size) { m_MaxSize = size; }
    wxSize GetMaximumSize() const { return m_MaxSize; }
    void SetSizeStep(const wxSize& step) { m_SizeStep = step; }
    wxSize GetSizeStep() const { return m_SizeStep; }
    void SetAlphaThreshold(int threshold) { m_AlphaThreshold = threshold; }
    int GetAlphaThreshold() const { return m_AlphaThreshold; }
    // The size dragged during a user resize (0 x 0 otherwise).
    void SetResizeSize(const wxSize& size) { m_ResizeSize = size; }
    wxSize GetResizeSize() const { return m_ResizeSize; }

    // ---- visibility, opacity and transparency ----

    // hold: keep the window above the others.
    void ShowWindow(bool hold);
    // atOnce: no fade.
    void HideWindow(bool atOnce);
    // Towards the normal alpha (true) or the mouse-over alpha (false).
    void StartFade(bool toNormal);
    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    int GetCurrentAlpha() const { return m_CurrentAlpha; }
    int GetNormalAlpha() const { return m_NormalAlpha; }
    int GetMouseOverAlpha() const { return m_MouseOverAlpha; }
    int GetFadeDuration() const { return m_FadeDuration; }
    int GetZPosition() const { return m_ZPosition; }
    bool IsClickThrough() const { return m_ClickThrough; }
    // The TransparencyType setting as it applies here: Native only where the
    // desktop offers native alpha, else Region.
    int GetTransparencyMode() const;
    bool IsNativeTransparency() const { return GetTransparencyMode() == TRANSPARENCY_NATIVE; }
    // Shows the drawing (unscaled size) in the transparency mode in force.
    void SetTransparency(wxBitmap& drawing);
    // The drawing at the window's size, blended onto the background when one
    // is given (the background is then the result).
    wxBitmap CreateScaledBitmap(wxBitmap& drawing, wxBitmap* background);

    // ---- cursor, menus, hold timer ----

    // The last non-arrow request in one mouse event wins; the arrow only
    // with force.
    void SetCursor(wxStockCursor cursor, bool force);
    void ApplyCursor();
    void KeepAbove(CWindowBase* other);
    // Pops the menu up on the control window at a window point.
    void PopupMenu(wxMenu* menu, int x, int y);
    void StartMouseHoldTimer(Action* action);
    void StopMouseHoldTimer();

    CWindowImplOSX& GetImpl() { return m_Impl; }
    const CWindowImplOSX& GetImpl() const { return m_Impl; }

    // ---- timer and event handlers ----

    void OnFadeTimer(wxTimerEvent& event);
    void OnFadeStartTimer(wxTimerEvent& event);
    void OnClickThroughTimer(wxTimerEvent& event);
    void OnMousePositionTimer(wxTimerEvent& event);
    void OnButtonHoldTimer(wxTimerEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnDelayedRedraw(wxCommandEvent& event);

    // Tests: is the timer running.
    bool IsFadeTimerRunning() const { return m_FadeTimer.IsRunning(); }
    bool IsFadeStartTimerRunning() const { return m_FadeStartTimer.IsRunning(); }
    bool IsClickThroughTimerRunning() const { return m_ClickThroughTimer.IsRunning(); }

protected:
    // The window is about to leave the screen (hidden, with or without a
    // fade); what shows for it goes with it.
    virtual void WillHide() {}
    // Reads a per-window setting of this window.
    template <class T>
    T Setting(CConfigSetting<T> CConfig::*setting, const T& fallback) const
    {
        CConfig* config = GetCoreConfig();
        return config ? (config->*setting).Get(GetSkinName(), m_WindowID) : fallback;
    }
    // The windows that TransparencyApplyToAll fades together: every window
    // of the skin set and the Today window whose native window is shown.
    void FadeAll(bool toNormal);
    // The window's pointer-inside test for the click-through check.
    bool IsPointerInside() const;

    wxString m_WindowID;
    CSkin* m_Skin;

    wxSize m_Size{0, 0};
    wxPoint m_Position{0, 0};
    wxSize m_UnscaledSize{0, 0};
    wxSize m_SkinSize{-1, -1};
    wxSize m_MinSize{-1, -1};
    wxSize m_MaxSize{-1, -1};
    wxSize m_SizeStep{1, 1};
    wxSize m_ResizeSize{0, 0};
    int m_AlphaThreshold = 64;

    int m_State = WINDOW_STATE_HIDDEN;
    int m_CurrentAlpha = 0;
    int m_FadeTargetAlpha = 0;
    int m_FadeStartAlpha = 0;
    int m_FadeDuration = 0;
    int m_NormalAlpha = 255;
    int m_MouseOverAlpha = 255;
    long long m_FadeStartTime = 0;
    bool m_ClickThrough = false;
    int m_ZPosition = POSITION_NORMAL;

    wxStockCursor m_Cursor = wxCURSOR_ARROW;
    wxBitmap m_DesktopCopy;
    Action* m_HeldAction = nullptr;
    CWindowImplOSX m_Impl;

    wxTimer m_ClickThroughTimer;
    wxTimer m_FadeTimer;
    wxTimer m_FadeStartTimer;
    wxTimer m_MousePositionTimer;
    wxTimer m_ButtonHoldTimer;

    wxDECLARE_EVENT_TABLE();
};
