/*
 * Drives one borderless skin window: it places and sizes it, puts its finished drawing on screen
 * in one of three transparency modes, and fades it as it shows, hides or meets the pointer.
 * Requests go down to m_Impl, the platform window, while timers bring control back here for fade
 * steps, pointer checks and held buttons. The show, hide and hover fades share m_FadeTimer,
 * m_CurrentAlpha and the start and target alphas, so a new fade stops the running one and takes
 * over these fields. Create comes before showing, as it makes the platform window.
 */
#include "WindowBase.h"

#include "Action.h"
#include "Clock.h"
#include "CoreServices.h"
#include "ImageTools.h"
#include "ItemServices.h"
#include "Log.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowServices.h"

#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>

// Sent with command id 0, which is the id the event table below listens for; its int tells
// OnDelayedRedraw which of the two steps to run.
wxDEFINE_EVENT(wxEVT_DELAYED_REDRAW, wxCommandEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(CWindowBase, wxEvtHandler)
    EVT_LEAVE_WINDOW(CWindowBase::OnMouseLeave)
    EVT_ENTER_WINDOW(CWindowBase::OnMouseEnter)
    EVT_MOTION(CWindowBase::OnMouseMove)
    EVT_COMMAND(0, wxEVT_DELAYED_REDRAW, CWindowBase::OnDelayedRedraw)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
void LogPlatformLine(const wxString& text)
{
    CLog::Debug(text);
}

// The part of a bitmap at the rectangle, as a new bitmap of its own.
wxBitmap CopyPart(const wxBitmap& source, const wxRect& rect)
{
    // The target keeps the full size of the rectangle even where the source is smaller; pixels
    // that are not covered stay as CreateBitmap made them.
    wxBitmap target = CImageTools::CreateBitmap(rect.width, rect.height, 0);
    if (!target.IsOk() || !source.IsOk())
        return target;
    // Raw pixel access needs a non-const bitmap. This copy shares the source's pixels, which is
    // harmless because they are only read.
    wxBitmap from = source;
    wxAlphaPixelData in(from);
    wxAlphaPixelData out(target);
    if (!in || !out)
        return target;
    // Clips the loop to the pixels the source has from rect.x and rect.y on. With a source 100
    // wide, rect.x 80 and a width of 50, min(50, 20) copies 20 columns.
    const int width = std::min(rect.width, source.GetWidth() - rect.x);
    const int height = std::min(rect.height, source.GetHeight() - rect.y);
    wxAlphaPixelData::Iterator inRow(in);
    inRow.Offset(in, rect.x, rect.y);
    wxAlphaPixelData::Iterator outRow(out);
    for (int y = 0; y < height; ++y)
    {
        // The row iterators stay at the row's start and copies of them walk along it, so that
        // OffsetY always steps down from the first column.
        wxAlphaPixelData::Iterator a = inRow;
        wxAlphaPixelData::Iterator b = outRow;
        for (int x = 0; x < width; ++x, ++a, ++b)
        {
            b.Red() = a.Red();
            b.Green() = a.Green();
            b.Blue() = a.Blue();
            b.Alpha() = a.Alpha();
        }
        inRow.OffsetY(in, 1);
        outRow.OffsetY(out, 1);
    }
    return target;
}

} // namespace

CWindowBase::CWindowBase(const wxString& windowId, CSkin* skin)
    : m_WindowID(windowId), m_Skin(skin), m_Impl(this)
{
    // The function is static and shared, so every window sets the same one again; the platform
    // code's lines then end up in the debug log.
    CWindowImplOSX::SetLogFunction(&LogPlatformLine);

    // Without fading support the duration is 0 and both alphas are 255. ShowWindow and HideWindow
    // then switch at once, and StartFade returns early because the two alphas are equal.
    const bool canFade = CWindowImplOSX::GetSupportFlags(SUPPORT_FADING) != 0;
    m_FadeDuration = canFade ? Setting(&CConfig::m_FadeDuration, 500) : 0;
    m_NormalAlpha = canFade ? Setting(&CConfig::m_TransparencyNormal, 255) : 255;
    m_MouseOverAlpha = canFade ? Setting(&CConfig::m_TransparencyMouseOver, 255) : 255;
    m_ClickThrough = Setting(&CConfig::m_ClickThrough, false);
    m_ZPosition = Setting(&CConfig::m_WindowPosition, static_cast<int>(POSITION_NORMAL));

    // SetOwner gives each timer an id of its own, so it must come before the Bind calls, which use
    // that id to lead each timer to its handler.
    m_ClickThroughTimer.SetOwner(this);
    m_FadeTimer.SetOwner(this);
    m_FadeStartTimer.SetOwner(this);
    m_MousePositionTimer.SetOwner(this);
    m_ButtonHoldTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CWindowBase::OnClickThroughTimer, this, m_ClickThroughTimer.GetId());
    Bind(wxEVT_TIMER, &CWindowBase::OnFadeTimer, this, m_FadeTimer.GetId());
    Bind(wxEVT_TIMER, &CWindowBase::OnFadeStartTimer, this, m_FadeStartTimer.GetId());
    Bind(wxEVT_TIMER, &CWindowBase::OnMousePositionTimer, this, m_MousePositionTimer.GetId());
    Bind(wxEVT_TIMER, &CWindowBase::OnButtonHoldTimer, this, m_ButtonHoldTimer.GetId());
}

CWindowBase::~CWindowBase()
{
    // No timer may fire into a window that is being torn down, so all are stopped before their
    // handlers are unbound.
    for (wxTimer* timer :
         {&m_ClickThroughTimer, &m_FadeTimer, &m_FadeStartTimer, &m_MousePositionTimer, &m_ButtonHoldTimer})
        timer->Stop();
    Unbind(wxEVT_TIMER, &CWindowBase::OnClickThroughTimer, this, m_ClickThroughTimer.GetId());
    Unbind(wxEVT_TIMER, &CWindowBase::OnFadeTimer, this, m_FadeTimer.GetId());
    Unbind(wxEVT_TIMER, &CWindowBase::OnFadeStartTimer, this, m_FadeStartTimer.GetId());
    Unbind(wxEVT_TIMER, &CWindowBase::OnMousePositionTimer, this, m_MousePositionTimer.GetId());
    Unbind(wxEVT_TIMER, &CWindowBase::OnButtonHoldTimer, this, m_ButtonHoldTimer.GetId());
}

bool CWindowBase::Create()
{
    m_Impl.Create(static_cast<ePosition>(m_ZPosition), m_WindowID);
    // The level is a hint the window manager reads when the window is
    // mapped, so it is given before the first show.
    m_Impl.SetZPosition(m_ZPosition);
    if (Setting(&CConfig::m_ShowInAllDesktops, true))
        m_Impl.SetInAllDesktops();
    m_MousePositionTimer.Start(1000);
    return true;
}

wxString CWindowBase::GetSkinName() const
{
    return m_Skin ? m_Skin->GetSkinName() : wxString();
}

wxString CWindowBase::GetWindowKey() const
{
    // Joins skin and window into one key, such as "Default::Calendar" for the window "Calendar" of
    // the skin "Default"; without a skin the key starts with "::".
    return GetSkinName() + "::" + m_WindowID;
}

void CWindowBase::Move(const wxPoint& position, bool storeAnswer)
{
    // The platform may put the window elsewhere than asked. With storeAnswer m_Position keeps
    // where it really went, otherwise the position that was wanted.
    const wxPoint answer = m_Impl.Move(position);
    m_Position = storeAnswer ? answer : position;
}

// Each side is cut on its own, so a size that is too long in one direction loses its proportions
// but keeps the other side unchanged.
wxSize CWindowBase::LimitSize(const wxSize& size, const wxString& windowId)
{
    if (size.x <= c_MaxSide && size.y <= c_MaxSide)
        return size;
    CLog::WarningArgs(L"The window \"%s\" asks for the size %i x %i; no side may be longer than %i pixels.",
                      windowId.wc_str(), size.x, size.y, c_MaxSide);
    return wxSize(std::min(size.x, c_MaxSide), std::min(size.y, c_MaxSide));
}

void CWindowBase::SetSize(const wxSize& asked)
{
    // m_Size holds the limited size, and the centring and the bitmaps are worked out from it, so
    // it must agree with what the platform window was given.
    const wxSize size = LimitSize(asked, m_WindowID);
    m_Impl.SetSize(size);
    m_Size = size;
}

void CWindowBase::Centre(int direction)
{
    // The direction is a set of bits, and an axis that isn't named keeps its position. A window
    // 300 wide on a screen of 1920 lands at x = 810; one wider than the screen gets a negative x,
    // so it sticks out equally on both sides.
    const wxSize screen = wxScreenDC().GetSize();
    wxPoint position = m_Position;
    if (direction & wxHORIZONTAL)
        position.x = (screen.x - m_Size.x) / 2;
    if (direction & wxVERTICAL)
        position.y = (screen.y - m_Size.y) / 2;
    Move(position);
}

int CWindowBase::GetTransparencyMode() const
{
    // The configured mode is a wish: native becomes region where the platform lacks it, and so
    // does any value that is none of the known modes.
    const int mode = Setting(&CConfig::m_TransparencyType, static_cast<int>(TRANSPARENCY_NATIVE));
    if (mode == TRANSPARENCY_NATIVE && CWindowImplOSX::GetSupportFlags(SUPPORT_NATIVE_TRANSPARENCY) == 0)
        return TRANSPARENCY_REGION;
    if (mode == TRANSPARENCY_COPY)
        return TRANSPARENCY_COPY;
    return mode == TRANSPARENCY_NATIVE ? TRANSPARENCY_NATIVE : TRANSPARENCY_REGION;
}

// ---- showing the drawing ----

void CWindowBase::SetTransparency(wxBitmap& drawing)
{
    const int mode = GetTransparencyMode();
    if (mode == TRANSPARENCY_COPY)
    {
        // Each branch also undoes what another mode may have left behind, the true transparency or
        // the shape, since the mode can change between two drawings.
        m_Impl.SetTrueTransparency(false, m_CurrentAlpha);
        m_Impl.SetShape(wxRegion());
        // The desktop is captured just once and reused while the copy is valid, because a later
        // capture would contain this window itself.
        if (!m_DesktopCopy.IsOk())
        {
            m_DesktopCopy = CImageTools::CopyDesktop(GetRect());
            CLog::DebugArgs(L"CWindowBase::SetTransparency() Background copied (%i, %i, %i, %i)", m_Position.x,
                            m_Position.y, m_Size.x, m_Size.y);
        }
        // The drawing is blended into the background bitmap, so it gets a fresh copy each time. A
        // plain wxBitmap copy shares its pixels, and earlier drawings would pile up in
        // m_DesktopCopy.
        wxBitmap background = CopyPart(m_DesktopCopy, wxRect(0, 0, m_Size.x, m_Size.y));
        m_Impl.SetBitmap(CreateScaledBitmap(drawing, &background));
    }
    else if (mode == TRANSPARENCY_NATIVE)
    {
        m_Impl.SetShape(wxRegion());
        m_Impl.SetBitmap(CreateScaledBitmap(drawing, nullptr));
        m_Impl.SetTrueTransparency(true, m_CurrentAlpha);
    }
    else
    {
        m_Impl.SetTrueTransparency(false, m_CurrentAlpha);
        // The shape has to match the pixels on screen, so it is taken from the scaled bitmap and
        // not from the drawing.
        const wxBitmap scaled = CreateScaledBitmap(drawing, nullptr);
        m_Impl.SetBitmap(scaled);
        // The shape is made from the pixels' alpha as they are, in one pass.
        m_Impl.SetShapeFromAlpha(scaled, m_AlphaThreshold);
    }
    m_Impl.Refresh();
}

wxBitmap CWindowBase::CreateScaledBitmap(wxBitmap& drawing, wxBitmap* background)
{
    CConfig* config = GetCoreConfig();
    // Used as a shift: 1 doubles both sides, so a window of 300 x 200 gets a bitmap of 600 x 400,
    // and 0 leaves them as they are.
    const int retina = config && config->m_UseRetinaResolution.m_Value ? 1 : 0;
    const wxSize target(m_Size.x << retina, m_Size.y << retina);
    // At 100 percent nothing is stretched: without a background the drawing itself is returned,
    // sharing its pixels with the caller's bitmap, and with one it is blended on top pixel by
    // pixel.
    if (Setting(&CConfig::m_WindowScale, 100) == 100)
    {
        if (!background)
            return drawing;
        CImageTools::AlphaBlit(drawing, wxRect(wxPoint(0, 0), target), *background, wxRect(wxPoint(0, 0), target),
                               0);
        return *background;
    }
    // At other scales the blit stretches the unscaled drawing over the target. With m_UnscaledSize
    // 200 x 100, m_Size 300 x 150 and retina off, the 200 x 100 pixels fill 300 x 150.
    wxBitmap result = background ? *background : CImageTools::CreateBitmap(target.x, target.y, 0);
    if (result.IsOk())
        CImageTools::AlphaBlit(drawing, wxRect(wxPoint(0, 0), m_UnscaledSize), result,
                               wxRect(wxPoint(0, 0), target), 0);
    return result;
}

// ---- visibility and fading ----

void CWindowBase::ShowWindow(bool hold)
{
    const bool native = IsNativeTransparency();
    // A window already at its normal alpha is just raised and redrawn; fading it in again from 0
    // would make it flicker.
    if (m_State == WINDOW_STATE_SHOWN && m_CurrentAlpha == m_NormalAlpha)
    {
        m_Impl.Show(true);
        if (hold)
            KeepAbove(nullptr);
        RedrawWindow(true, true);
        return;
    }
    if (native && m_FadeDuration > 0)
    {
        m_FadeStartTimer.Stop();
        m_FadeTimer.Stop();
        m_FadeStartAlpha = 0;
        m_CurrentAlpha = 0;
        m_FadeTargetAlpha = m_NormalAlpha;
        // The alpha must be 0 before the platform window is shown, or it would flash up at its old
        // opacity before the fade begins.
        m_Impl.SetTrueTransparency(true, 0);
        m_Impl.Show(true);
        if (hold)
            KeepAbove(nullptr);
        m_State = WINDOW_STATE_SHOWN;
        RedrawWindow(true, true);
        // The clock is read after the redraw, so a slow first drawing doesn't eat into the fade's
        // duration.
        m_FadeStartTime = CClock::Millis();
        m_FadeTimer.Start(10);
        return;
    }
    m_CurrentAlpha = m_NormalAlpha;
    m_Impl.Show(true);
    if (hold)
        KeepAbove(nullptr);
    m_State = WINDOW_STATE_SHOWN;
    RedrawWindow(true, true);
    CLog::DebugArgs(L"Window %s shown (%i, %i, %i, %i)", static_cast<const wchar_t*>(m_WindowID.wc_str()),
                    m_Position.x, m_Position.y, m_Size.x, m_Size.y);
}

void CWindowBase::HideWindow(bool atOnce)
{
    const wchar_t* id = m_WindowID.wc_str();
    // Both must agree that the window is gone. If the state says hidden but the platform window
    // still shows, the hide goes on.
    if (m_State == WINDOW_STATE_HIDDEN && !m_Impl.IsShown())
        return;
    WillHide();
    if (atOnce)
    {
        m_State = WINDOW_STATE_HIDDEN;
        m_Impl.Show(false);
        return;
    }
    // A smart-hidden window has nothing to fade out, so any pending fade is dropped and just the
    // state changes to fully hidden.
    if (m_State == WINDOW_STATE_SMART_HIDDEN)
    {
        m_FadeStartTimer.Stop();
        m_FadeTimer.Stop();
        m_State = WINDOW_STATE_HIDDEN;
        m_Impl.Show(false);
        CLog::DebugArgs(L"Window %s hidden (was already though...)", id);
        return;
    }
    if (IsNativeTransparency() && m_FadeDuration > 0)
    {
        m_FadeTimer.Stop();
        // The fade starts from the present alpha, so hiding in the middle of another fade makes no
        // jump. m_State stays as it is until OnFadeTimer reaches 0 and hides the window.
        m_FadeStartAlpha = m_CurrentAlpha;
        m_FadeTargetAlpha = 0;
        m_FadeStartTime = CClock::Millis();
        m_FadeTimer.Start(10);
        CLog::DebugArgs(L"Window %s will be hidden after the fade", id);
        return;
    }
    m_State = WINDOW_STATE_HIDDEN;
    m_Impl.Show(false);
    CLog::DebugArgs(L"Window %s hidden", id);
}

void CWindowBase::StartFade(bool toNormal)
{
    if (m_NormalAlpha == m_MouseOverAlpha)
        return;
    m_FadeStartTimer.Stop();
    m_FadeTimer.Stop();
    m_FadeStartAlpha = m_CurrentAlpha;
    // An opacity fade never reaches 0 and so never hides the window.
    m_FadeTargetAlpha = std::max(1, toNormal ? m_NormalAlpha : m_MouseOverAlpha);
    // The fade waits for the configured delay, at least 1 ms, so a delay of 0 still passes through
    // OnFadeStartTimer. A call in the other direction during the wait replaces the pending fade.
    m_FadeStartTimer.StartOnce(std::max(1, Setting(&CConfig::m_FadeDelay, 0)));
}

void CWindowBase::OnFadeStartTimer(wxTimerEvent&)
{
    // The window may have been hidden during the delay; a fade now would work on a window that
    // isn't showing.
    if (m_State != WINDOW_STATE_SHOWN)
        return;
    // Taken here and not in StartFade, so that the delay doesn't count as part of the fade.
    m_FadeStartTime = CClock::Millis();
    m_FadeTimer.Start(10);
}

void CWindowBase::OnFadeTimer(wxTimerEvent&)
{
    // Progress follows the clock and not the number of ticks, so late ticks don't lengthen the
    // fade. A duration of 0 ends here on the first tick, which also keeps the division below from
    // meeting a zero.
    const long long remaining = m_FadeDuration - (CClock::Millis() - m_FadeStartTime);
    if (remaining <= 0)
    {
        m_FadeTimer.Stop();
        m_CurrentAlpha = m_FadeTargetAlpha;
        // An alpha of 0 is the target of HideWindow's fade, so reaching it completes the hiding.
        if (m_CurrentAlpha == 0)
        {
            m_State = WINDOW_STATE_HIDDEN;
            m_Impl.Show(false);
        }
    }
    else
    {
        // With a duration of 500, a fade from 0 to 255 and 250 ms left, done is 0.5 and the alpha
        // 127.5, cut to 127.
        const double done = 1.0 - static_cast<double>(remaining) / m_FadeDuration;
        const double alpha = m_FadeStartAlpha + (m_FadeTargetAlpha - m_FadeStartAlpha) * done;
        m_CurrentAlpha = static_cast<int>(std::max(0.0, std::min(255.0, alpha)));
    }
    m_Impl.SetTrueTransparency(true, m_CurrentAlpha);
}

// Fades every shown window of the skin together, the Today window being held apart from the list.
// When there is no skin data, this window fades alone.
void CWindowBase::FadeAll(bool toNormal)
{
    IWindowServices* services = GetWindowServices();
    SkinData* data = services ? services->GetSkinData() : nullptr;
    if (!data)
    {
        StartFade(toNormal);
        return;
    }
    for (CWindowContainer* window : data->m_Windows)
        if (window->GetImpl().IsShown())
            window->StartFade(toNormal);
    if (data->m_Today && data->m_Today->GetImpl().IsShown())
        data->m_Today->StartFade(toNormal);
}

// ---- pointer over the window ----

bool CWindowBase::IsPointerInside() const
{
    return GetRect().Contains(wxGetMousePosition());
}

void CWindowBase::OnMouseEnter(wxMouseEvent& event)
{
    const bool modifier = event.ControlDown() || event.ShiftDown() || event.AltDown();
    if (!modifier)
    {
        if (Setting(&CConfig::m_TransparencyApplyToAll, false))
            FadeAll(false);
        else
            StartFade(false);
    }
    // The timer takes over from the leave event, as a window that lets clicks through may no
    // longer get pointer events. With a modifier held on entry the window stays clickable, but the
    // timer starts all the same to notice the pointer leaving.
    if (IsNativeTransparency() && m_ClickThrough && !m_ClickThroughTimer.IsRunning())
    {
        if (!modifier)
            m_Impl.SetClickThrough(true);
        m_ClickThroughTimer.Start(100);
        CLog::Debug("Mouse inside -> Enable click through & start timer");
    }
}

void CWindowBase::OnMouseLeave(wxMouseEvent&)
{
    // While click-through is on the check timer sees the pointer leave.
    if (m_ClickThroughTimer.IsRunning())
        return;
    if (Setting(&CConfig::m_TransparencyApplyToAll, false))
        FadeAll(true);
    else
        StartFade(true);
}

// Catches a pointer that is already inside while the check timer isn't running, for example after
// click-through was turned on. Once the timer runs, further moves do nothing here.
void CWindowBase::OnMouseMove(wxMouseEvent& event)
{
    if (IsNativeTransparency() && m_ClickThrough && !m_ClickThroughTimer.IsRunning())
        OnMouseEnter(event);
}

void CWindowBase::OnClickThroughTimer(wxTimerEvent&)
{
    if (!IsPointerInside())
    {
        // Must be stopped before OnMouseLeave is called below, which returns at once while this
        // timer runs and would leave the window in its hover alpha.
        m_ClickThroughTimer.Stop();
        m_Impl.SetClickThrough(false);
        CLog::Debug("Mouse outside -> disable click through");
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        OnMouseLeave(leave);
        return;
    }
    // A held modifier makes the window clickable until the pointer leaves.
    if (wxGetKeyState(WXK_ALT) || wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL))
        m_Impl.SetClickThrough(false);
}

void CWindowBase::OnMousePositionTimer(wxTimerEvent&)
{
    // Polled once a second from Create on, so that a leave event that never arrived is still made
    // good.
    if (!IsPointerInside())
        m_Impl.SetMouseOutside();
}

// ---- cursor, menus, hold timer ----

void CWindowBase::SetCursor(wxStockCursor cursor, bool force)
{
    // A plain arrow is ignored unless forced, so an arrow asked for later doesn't undo a special
    // cursor chosen earlier.
    if (cursor == wxCURSOR_ARROW && !force)
        return;
    m_Cursor = cursor;
}

void CWindowBase::ApplyCursor()
{
    // Uses the cursor collected by SetCursor and falls back to the arrow, so each round of
    // choosing starts afresh.
    m_Impl.SetCursor(wxCursor(m_Cursor));
    m_Cursor = wxCURSOR_ARROW;
}

void CWindowBase::KeepAbove(CWindowBase* other)
{
    m_Impl.KeepAbove(other ? &other->m_Impl : nullptr);
}

void CWindowBase::PopupMenu(wxMenu* menu, int x, int y)
{
    ICoreServices* core = GetCoreServices();
    wxWindow* control = core ? dynamic_cast<wxWindow*>(core->GetControlWindow()) : nullptr;
    if (!menu || !control)
    {
        CLog::Warning("CWindowBase::PopupMenu(): there is no control window to show the menu on.");
        return;
    }
    // The control window owns the menu commands; it is hidden, so the point
    // is made relative to where it stands. A menu at the pointer (that of a
    // click) is left to the toolkit's own placement at the pointer: a
    // window that was never shown cannot turn its points into the
    // screen's, and says so at every menu.
    const wxPoint screen = m_Impl.ClientToScreen(wxPoint(x, y));
    // Two pixels of slack allow for small pointer movement since the click. Otherwise the point is
    // converted: screen (500, 400) with the control window at (100, 50) gives (400, 350).
    const wxPoint pointer = wxGetMousePosition();
    if (!control->IsShown() && std::abs(screen.x - pointer.x) <= 2 && std::abs(screen.y - pointer.y) <= 2)
        control->PopupMenu(menu);
    else
        control->PopupMenu(menu, screen - control->GetPosition());
}

// Runs the action if the button is still held after half a second. Only the pointer is kept, so
// the action must live until the timer has fired or StopMouseHoldTimer has cleared it.
void CWindowBase::StartMouseHoldTimer(Action* action)
{
    m_HeldAction = action;
    m_ButtonHoldTimer.StartOnce(500);
}

void CWindowBase::StopMouseHoldTimer()
{
    m_HeldAction = nullptr;
    m_ButtonHoldTimer.Stop();
}

void CWindowBase::OnButtonHoldTimer(wxTimerEvent&)
{
    IItemServices* services = GetItemServices();
    if (m_HeldAction && services)
        services->ExecuteAction(m_HeldAction);
}

// ---- Copy mode's two-step redraw ----

void CWindowBase::OnDelayedRedraw(wxCommandEvent& event)
{
    const wchar_t* id = m_WindowID.wc_str();
    CLog::DebugArgs(L"OnDelayedRedraw(%i) : %s", event.GetInt(), id);
    if (event.GetInt() != 2)
    {
        // The window covers the desktop it must copy: hide it and let the
        // desktop repaint first.
        CLog::DebugArgs(L"Window %s hidden for delayed redraw.", id);
        m_Impl.Show(false);
        // Queued and not called directly, so control returns to the event loop between the steps
        // and the hiding can take effect.
        wxCommandEvent next(wxEVT_DELAYED_REDRAW, 0);
        next.SetInt(2);
        AddPendingEvent(next);
        return;
    }
    CConfig* config = GetCoreConfig();
    // Blocks the main thread to give the desktop time to repaint where the window stood; too short
    // a wait would copy remains of the window.
    wxMilliSleep(config ? config->m_CopyTransparencySleepTime.m_Value : 100);
    RedrawContents(true);
    // The window was hidden just for the copy, so it comes back only if the settings want it
    // visible and it isn't smart-hidden. Position and level are then given to the platform window
    // again, leaving m_Position as it was.
    if (Setting(&CConfig::m_WindowVisible, true) && m_State != WINDOW_STATE_SMART_HIDDEN)
    {
        m_Impl.Show(true);
        m_Impl.Move(m_Position);
        m_Impl.SetZPosition(m_ZPosition);
    }
}
