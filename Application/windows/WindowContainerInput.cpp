// The input side of the item window: mouse, wheel, key, context-menu, move
// and size events reach the window's script handlers and then its items;
// what the items answer decides whether the window redraws, drags, resizes
// or shows its menu. Dragged and resized windows snap to the other windows
// of the skin set and to the work area of their display.

#include "WindowContainer.h"

#include "CommandIds.h"
#include "Config.h"
#include "CoreServices.h"
#include "Displays.h"
#include "ItemEdit.h"
#include "Log.h"
#include "NativeEditControl.h"
#include "SkinData.h"
#include "WindowManager.h"
#include "WindowServices.h"
#include "WindowTooltip.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <cmath>

// Button, wheel and motion events go first to the window's script handler, which can consume them,
// then as an unscaled copy to the visible items, whose answers are merged into one result. A left
// press starts a drag or a resize only when no item answered; motion carries it on and the release
// finishes it. m_ResizeEdge, chosen while the pointer hovers, decides which of the two a press
// starts, and motion measures against the values recorded at the press. Key events go straight to
// the items, and a released key may also become a menu command for the control window.
int CWindowContainer::c_HeldModifiers = -1;

// An entry here hides the base class's entry for the same event unless its handler calls Skip(),
// which is why the enter, leave and move handlers call their CWindowBase counterparts themselves.
wxBEGIN_EVENT_TABLE(CWindowContainer, CWindowBase)
    EVT_LEFT_DOWN(CWindowContainer::OnLeftDown)
    EVT_LEFT_UP(CWindowContainer::OnLeftUp)
    EVT_LEFT_DCLICK(CWindowContainer::OnLeftDoubleClick)
    EVT_MIDDLE_DOWN(CWindowContainer::OnMiddleDown)
    EVT_MIDDLE_UP(CWindowContainer::OnMiddleUp)
    EVT_MIDDLE_DCLICK(CWindowContainer::OnMiddleDoubleClick)
    EVT_RIGHT_DOWN(CWindowContainer::OnRightDown)
    EVT_RIGHT_UP(CWindowContainer::OnRightUp)
    EVT_RIGHT_DCLICK(CWindowContainer::OnRightDoubleClick)
    EVT_MOTION(CWindowContainer::OnMouseMove)
    EVT_LEAVE_WINDOW(CWindowContainer::OnMouseLeave)
    EVT_ENTER_WINDOW(CWindowContainer::OnMouseEnter)
    EVT_MOUSEWHEEL(CWindowContainer::OnMouseWheel)
    EVT_CONTEXT_MENU(CWindowContainer::OnContextMenu)
    EVT_MOVE(CWindowContainer::OnMove)
    EVT_SIZE(CWindowContainer::OnSize)
    EVT_KEY_UP(CWindowContainer::OnKeyUp)
    EVT_KEY_DOWN(CWindowContainer::OnKeyDown)
    EVT_MOUSE_CAPTURE_LOST(CWindowContainer::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace
{
// The pointer belongs to the string, so it must not outlive it; the log calls here use it within
// one statement.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Null while no window services are set, so callers test the result before they use it.
SkinData* Skins()
{
    IWindowServices* services = GetWindowServices();
    return services ? services->GetSkinData() : nullptr;
}

bool RedrawingAll()
{
    IWindowServices* services = GetWindowServices();
    return services && services->IsRedrawingAll();
}

// The event with its position in unscaled skin coordinates.
wxMouseEvent Unscaled(const wxMouseEvent& event, const IWindowKey* window)
{
    // Works on a copy because the handlers still need the original window position for
    // ClientToScreen, while the items' rectangles are in unscaled coordinates.
    wxMouseEvent unscaled(event);
    unscaled.SetPosition(CUtil::GetScaledPosition(event.GetPosition(), window, true));
    return unscaled;
}
} // namespace

// ---- common course ----

bool CWindowContainer::IsHeld(wxKeyCode key)
{
    // Any value from 0 up replaces the keyboard completely: 0 means no modifier is held, and a key
    // other than Shift, Control or Alt then counts as released.
    if (c_HeldModifiers >= 0)
    {
        switch (key)
        {
        case WXK_SHIFT:
            return (c_HeldModifiers & wxMOD_SHIFT) != 0;
        case WXK_CONTROL:
            return (c_HeldModifiers & wxMOD_CONTROL) != 0;
        case WXK_ALT:
            return (c_HeldModifiers & wxMOD_ALT) != 0;
        default:
            return false;
        }
    }
    return wxGetKeyState(key);
}

// The loop does not stop at the first item that answers: later items still get the event, and
// CombineEventResult folds their answers into one. With underPointer false an item is called
// wherever the pointer is, so it has to test the position itself.
eEventResult CWindowContainer::AskItems(const wxMouseEvent& event,
                                        eEventResult (CItem::*handler)(const wxMouseEvent&), bool underPointer)
{
    eEventResult result = EVENT_NONE;
    for (CItem* item : m_Items)
    {
        if (!item->IsVisible())
            continue;
        // Item rectangles are unscaled, so the event must have been through Unscaled first; a raw
        // position would pick the wrong item at any scale but 100 percent.
        if (underPointer && !item->GetRect().Contains(event.GetPosition()))
            continue;
        result = CItem::CombineEventResult(result, (item->*handler)(event));
    }
    return result;
}

eEventResult CWindowContainer::AskItems(const wxKeyEvent& event, eEventResult (CItem::*handler)(const wxKeyEvent&))
{
    eEventResult result = EVENT_NONE;
    for (CItem* item : m_Items)
        if (item->IsVisible())
            result = CItem::CombineEventResult(result, (item->*handler)(event));
    return result;
}

// True tells the caller that a redraw of several windows was asked for, and the left-release and
// move handlers then drop the rest of their work. A redraw of this window alone gives false, so a
// drag in progress goes on.
bool CWindowContainer::ActOnResult(eEventResult result, bool delayed)
{
    IWindowServices* services = GetWindowServices();
    switch (result)
    {
    case EVENT_REDRAW_3:
    case EVENT_REDRAW:
        // The delayed way suits events that come in bursts: RequestRedraw leaves a running timer
        // alone, so several moves or wheel turns within its time share one redraw.
        if (delayed)
            RequestRedraw();
        else
            RedrawWindow(false, false);
        return false;
    case EVENT_REDRAW_MONTH:
        if (services)
            services->RedrawAll(false, true);
        return true;
    case EVENT_REDRAW_ALL:
        if (services)
            services->RedrawAll(false, false);
        return true;
    default:
        return false;
    }
}

// ---- left button ----

void CWindowContainer::OnLeftDown(wxMouseEvent& event)
{
    CConfig* config = GetCoreConfig();
    // Done before the script handler is asked, so the windows come to the front even when the
    // script consumes the press.
    if (config && config->m_BringFrontOnClick.m_Value)
        BringAllWindowsOnTop();
    if (!HandleLuaEvent(&event))
        return;

    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnLeftDown, false);
    CLog::DebugArgs(L"CWindowContainer::OnLeftDown(): result: %i", static_cast<int>(result));
    // Any answer from an item, even one that needs no redraw, keeps the press from starting a drag
    // or a resize.
    if (result != EVENT_NONE)
    {
        ActOnResult(result, false);
        return;
    }
    if (Setting(&CConfig::m_LockWindows, false))
        return;

    // The offset from the window's corner to the pointer stays fixed for the whole drag. With the
    // window at (100,50) and the press at screen point (130,70) it is (30,20); a pointer at
    // (200,90) then puts the window at (170,70) before snapping.
    m_StartPosition = m_Position;
    const wxPoint pointer = m_Impl.ClientToScreen(event.GetPosition());
    m_DragOffset = pointer - m_StartPosition;
    // 3 means that the pointer was over no resize edge, so the press moves the window; 0 is the
    // bottom edge, 1 the right edge and 2 the corner.
    if (m_ResizeEdge == 3)
    {
        SkinData* skins = Skins();
        // With Shift every other shown window of the skin set joins the drag. Each gets its own
        // offset to the same pointer position, which keeps the arrangement, and its m_Dragging
        // flag is what lets OnMove store its new position.
        if (IsHeld(WXK_SHIFT) && skins)
            for (CWindowContainer* window : skins->m_Windows)
            {
                if (!window || window == this || !window->GetImpl().IsShown())
                    continue;
                window->m_Dragging = true;
                window->m_StartPosition = window->GetPosition();
                window->m_DragOffset = pointer - window->GetPosition();
            }
        m_Dragging = true;
    }
    else
    {
        m_StartSize = m_Size;
        const double scale = CUtil::GetWindowScale(GetSkinName(), m_WindowID) / 100.0;
        m_ResizeSize = wxSize(static_cast<int>(std::lround(m_Size.x / scale)),
                              static_cast<int>(std::lround(m_Size.y / scale)));
        m_Resizing = true;
        // In copy mode nothing is redrawn here or during the resize; the forced redraw in OnLeftUp
        // brings the picture up to date.
        if (GetTransparencyMode() != TRANSPARENCY_COPY)
            RedrawWindow(false, false);
    }
    // With the mouse captured, moves and the release still arrive here when the pointer is outside
    // the window, as it often is when a window grows or moves quickly.
    m_Impl.CaptureMouse();
}

void CWindowContainer::OnLeftUp(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnLeftUp, false);
    CLog::DebugArgs(L"CWindowContainer::OnLeftUp(): result: %i", static_cast<int>(result));
    // The capture goes in every case, so that a redraw of everything that
    // follows never leaves the pointer grabbed.
    if (m_Impl.HasCapture())
        m_Impl.ReleaseMouse();
    // A redraw of the month's windows or of all windows ends the drag or resize here, without the
    // final size step or redraw below.
    if (ActOnResult(result, false))
    {
        m_Dragging = false;
        m_Resizing = false;
        return;
    }

    if (m_Dragging)
    {
        const bool copyMode = GetTransparencyMode() == TRANSPARENCY_COPY;
        // Comparing with the position at the press means that a plain click, which moves nothing,
        // costs no forced redraw.
        if (copyMode && m_Position != m_StartPosition)
            RedrawWindow(false, true);
        SkinData* skins = Skins();
        const bool shift = IsHeld(WXK_SHIFT);
        if (skins)
            for (CWindowContainer* window : skins->m_Windows)
            {
                if (!window || window == this)
                    continue;
                // Must be read before the flag is cleared on the next line. The flag is tested as
                // well because a window that did not join the drag may hold a start position from
                // an earlier one.
                const bool moved = window->m_Dragging && window->m_Position != window->m_StartPosition;
                // Cleared even when Shift was let go before the button, since a flag left set
                // would make OnMove store later moves as if the user had made them.
                window->m_Dragging = false;
                if (shift && moved && window->GetImpl().IsShown() &&
                    window->GetTransparencyMode() == TRANSPARENCY_COPY)
                    window->RedrawWindow(false, true);
            }
        m_Dragging = false;
    }
    else if (m_Resizing)
    {
        if (m_ResizeSize != m_StartSize)
        {
            // m_Resizing is still set at this point on purpose: SetSize sends its size event with
            // id 0, and OnSize stores such a size only during a user resize. The layout follows
            // because it has to work with the final size.
            SetSize(m_ResizeSize);
            Initialize(true);
        }
        // Cleared before the last redraw, so that this redraw no longer counts as part of the
        // resize.
        m_Resizing = false;
        RedrawWindow(true, true);
    }
}

void CWindowContainer::OnLeftDoubleClick(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    // The combined answer is only logged; no redraw follows from it here.
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnLeftDoubleClick, true);
    CLog::DebugArgs(L"CWindowContainer::OnLeftDoubleClick(): result: %i", static_cast<int>(result));
}

// ---- middle and right buttons ----

void CWindowContainer::OnMiddleDown(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnMiddleDown, false);
    CLog::DebugArgs(L"CWindowContainer::OnMiddleDown(): result: %i", static_cast<int>(result));
    // Skip() hands an event that no item wanted on to further handlers and the default processing;
    // an answered one stops here.
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}

void CWindowContainer::OnMiddleUp(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnMiddleUp, false);
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}

void CWindowContainer::OnMiddleDoubleClick(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const wxMouseEvent unscaled = Unscaled(event, this);
    // Every visible item under the pointer gets the call, overlapping ones included, and what they
    // return is not used.
    for (CItem* item : m_Items)
        if (item->IsVisible() && item->GetRect().Contains(unscaled.GetPosition()))
            item->OnMiddleDoubleClick(unscaled);
}

void CWindowContainer::OnRightDown(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnRightDown, false);
    CLog::DebugArgs(L"CWindowContainer::OnRightDown(): result: %i", static_cast<int>(result));
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}

void CWindowContainer::OnRightUp(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const eEventResult result = AskItems(Unscaled(event, this), &CItem::OnRightUp, false);
    // Remembered for OnContextMenu, which comes after the release and must not open the window's
    // menu over something an item has already done.
    m_RightReleaseHandled = result != EVENT_NONE;
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}

void CWindowContainer::OnRightDoubleClick(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const wxMouseEvent unscaled = Unscaled(event, this);
    for (CItem* item : m_Items)
        if (item->IsVisible() && item->GetRect().Contains(unscaled.GetPosition()))
            item->OnRightDoubleClick(unscaled);
}

void CWindowContainer::OnMouseWheel(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    // Only items under the pointer are asked, and their redraw goes through the timer so that a
    // fast turn of the wheel does not draw once per notch.
    ActOnResult(AskItems(Unscaled(event, this), &CItem::OnMouseWheel, true), true);
}

// wxWidgets expects a window that captures the mouse to handle the loss of the capture, and on
// Windows it asserts when none does, so the entry has to stay although it does nothing.
void CWindowContainer::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {}

// ---- pointer movement ----

void CWindowContainer::OnMouseEnter(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    CWindowBase::OnMouseEnter(event);
}

void CWindowContainer::OnMouseLeave(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    m_PointerLeft = true;
    SkinData* skins = Skins();
    if (skins && skins->m_Tooltip)
        skins->m_Tooltip->PointerLeft(this);
    // Resets whatever cursor an item or a resize edge had asked for, so that it does not linger
    // after the pointer has gone.
    SetCursor(wxCURSOR_ARROW, true);
    ApplyCursor();
    CWindowBase::OnMouseLeave(event);
}

void CWindowContainer::WillHide()
{
    SkinData* skins = Skins();
    // The tooltip window is a container too and comes through here when it hides; the last test
    // keeps it from reporting its own hiding to itself.
    if (skins && skins->m_Tooltip && skins->m_Tooltip != this)
        skins->m_Tooltip->WindowHidden(this);
}

void CWindowContainer::OnMouseMove(wxMouseEvent& event)
{
    if (!HandleLuaEvent(&event))
        return;
    const wxMouseEvent unscaled = Unscaled(event, this);
    const eEventResult result = AskItems(unscaled, &CItem::OnMouseMove, false);
    // Comes after the items because they may ask for a cursor through SetCursor while they handle
    // the move.
    ApplyCursor();
    if (ActOnResult(result, true))
        return;

    SkinData* skins = Skins();
    const wxPoint pointer = m_Impl.ClientToScreen(event.GetPosition());
    if (!(event.Dragging() && event.LeftIsDown()))
    {
        if (skins && skins->m_Tooltip && !(m_PointerLeft && GetRect().Contains(pointer)))
            skins->m_Tooltip->MouseMove(this, unscaled);
        // Resize edges are looked for only when the skin allows resizing, no item answered the
        // move, the windows are not locked and positions are saved; OnSize likewise stores nothing
        // when saving is off.
        if (!m_Resizing && m_ResizeMode != 3 && result == EVENT_NONE && !Setting(&CConfig::m_LockWindows, false) &&
            Setting(&CConfig::m_SaveWindowPosition, 1) != 0)
        {
            // Both strips lie inside the window and are in screen coordinates, like the pointer. A
            // window at x 100 with width 300 and a margin of 16 has its right strip from 384 to
            // 399.
            const wxRect right(m_Position.x + m_Size.x - m_ResizeMargin, m_Position.y, m_ResizeMargin, m_Size.y);
            const wxRect bottom(m_Position.x, m_Position.y + m_Size.y - m_ResizeMargin, m_Size.x, m_ResizeMargin);
            const bool inRight = right.Contains(pointer);
            const bool inBottom = bottom.Contains(pointer);
            const bool horizontal = m_ResizeMode == 1 || m_ResizeMode == 2;
            const bool vertical = m_ResizeMode == 0 || m_ResizeMode == 2;
            // The corner lies in both strips, so it is tested before the single edges. In a mode
            // with one direction the corner simply counts as that direction's edge.
            if (inRight && inBottom && m_ResizeMode == 2)
            {
                m_ResizeEdge = 2;
                SetCursor(wxCURSOR_SIZING, false);
            }
            else if (inRight && horizontal)
            {
                m_ResizeEdge = 1;
                SetCursor(wxCURSOR_SIZEWE, false);
            }
            else if (inBottom && vertical)
            {
                m_ResizeEdge = 0;
                SetCursor(wxCURSOR_SIZENS, false);
            }
            else
            {
                m_ResizeEdge = 3;
                SetCursor(wxCURSOR_ARROW, false);
            }
        }
    }
    else if (m_Dragging)
    {
        // Works from the pointer and the fixed offset, not from the last position, so a snapped
        // window comes free as soon as the pointer has gone far enough.
        Move(SnapWindow(wxRect(pointer - m_DragOffset, m_Size)));
        // These two windows move alone even while Shift is held.
        const bool special = skins && (this == skins->m_Today || this == reinterpret_cast<CWindowContainer*>(skins->m_Alarm));
        // The followers are placed without snapping. They still keep their distance to this
        // window, because SnapWindow does not snap either while Shift is held.
        if (IsHeld(WXK_SHIFT) && skins && !special)
            for (CWindowContainer* window : skins->m_Windows)
                if (window && window != this && window->GetImpl().IsShown())
                    window->Move(pointer - window->m_DragOffset);
    }
    else if (m_Resizing)
    {
        SetCursor(m_ResizeEdge == 0 ? wxCURSOR_SIZENS : m_ResizeEdge == 1 ? wxCURSOR_SIZEWE : wxCURSOR_SIZING, false);
        const double scale = CUtil::GetWindowScale(GetSkinName(), m_WindowID) / 100.0;
        // An axis that is not being dragged starts from the unscaled size times the scale: 200 at
        // 150 percent gives 300.
        int width = static_cast<int>(std::lround(m_UnscaledSize.x * scale));
        int height = static_cast<int>(std::lround(m_UnscaledSize.y * scale));
        // The sum in brackets is the pointer's x at the press. A width of 300, pressed at 395 and
        // now at 425, becomes 330.
        if (m_ResizeEdge == 1 || m_ResizeEdge == 2)
            width = m_StartSize.x + pointer.x - (m_StartPosition.x + m_DragOffset.x);
        if (m_ResizeEdge == 0 || m_ResizeEdge == 2)
            height = m_StartSize.y + pointer.y - (m_StartPosition.y + m_DragOffset.y);
        // -1 means no limit. The limits are unscaled, so they are multiplied first: a minimum of
        // 200 at 150 percent holds the width at 300 or more. The maximum is applied afterwards and
        // wins if the two conflict.
        if (m_MinSize.x != -1)
            width = static_cast<int>(std::max<double>(width, m_MinSize.x * scale));
        if (m_MinSize.y != -1)
            height = static_cast<int>(std::max<double>(height, m_MinSize.y * scale));
        if (m_MaxSize.x != -1)
            width = static_cast<int>(std::min<double>(width, m_MaxSize.x * scale));
        if (m_MaxSize.y != -1)
            height = static_cast<int>(std::min<double>(height, m_MaxSize.y * scale));
        const wxSize snapped = SnapResize(wxSize(width, height));
        width = snapped.x;
        height = snapped.y;
        if (m_SizeStep.x > 1)
        {
            // Rounds to the nearest multiple of the step and adds the remainder of the skin's own
            // size. With step 10, skin width 205 and width 123, grown is 128, which is cut to 120
            // and gives 125.
            const int grown = width + m_SizeStep.x / 2;
            width = (m_SkinSize.x % m_SizeStep.x) + grown - (grown % m_SizeStep.x);
        }
        if (m_SizeStep.y > 1)
        {
            const int grown = height + m_SizeStep.y / 2;
            height = (m_SkinSize.y % m_SizeStep.y) + grown - (grown % m_SizeStep.y);
        }
        // Many moves end at the same snapped or stepped size; only a real change resizes the
        // window and redraws it.
        if (wxSize(width, height) != m_ResizeSize)
        {
            m_ResizeSize = wxSize(width, height);
            SetSize(wxSize(std::max(m_UnscaledSize.x, width), std::max(m_UnscaledSize.y, height)));
            if (GetTransparencyMode() != TRANSPARENCY_COPY)
                RedrawWindow(false, false);
        }
    }
    CWindowBase::OnMouseMove(event);
}

// ---- context menu ----

void CWindowContainer::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint point = m_Impl.ScreenToClient(event.GetPosition());
    CLog::DebugArgs(L"CWindowContainer::OnContextMenu: %p %ix%i", static_cast<void*>(event.GetEventObject()),
                    point.x, point.y);
    // An event that carries an object, or one after a right release that an item answered, is
    // passed on instead of opening the window's menu.
    if (event.GetEventObject() || m_RightReleaseHandled)
    {
        event.Skip();
        return;
    }
    IWindowServices* services = GetWindowServices();
    wxMenu* menu = services ? services->CreateWindowMenu(this, point) : nullptr;
    if (!menu)
        return;
    CWindowBase::PopupMenu(menu, point.x, point.y);
    // The menu goes back to the services that made it once PopupMenu has returned, so nothing may
    // keep the pointer. A menu can only exist when services is set, hence no second test.
    services->DeleteWindowMenu(menu);
}

// ---- moving and sizing ----

void CWindowContainer::OnMove(wxMoveEvent& event)
{
    IWindowServices* services = GetWindowServices();
    CWindowManager* store = services ? services->GetWindowManager() : nullptr;
    // Only a drag or an event with id 1 updates m_Position and the store here; other moves leave
    // the saved place untouched.
    if (Setting(&CConfig::m_SaveWindowPosition, 1) != 0 && (m_Dragging || event.GetId() == 1))
    {
        m_Position = event.GetPosition();
        // m_Position stays the top-left corner and only the stored copy is shifted: with a top of
        // 100 and a height of 250, growing upwards stores 350.
        wxPoint stored = m_Position;
        // Growing upwards, the bottom-left corner stays where it is.
        if (Setting(&CConfig::m_GrowUpwards, false))
            stored.y += m_Size.y;
        if (store)
            store->SetPosition(GetSkinName(), m_WindowID, stored);
    }
    // The links are updated after any move, stored or not, but not for each single window while
    // all are being redrawn.
    if (store && !RedrawingAll())
        store->UpdateWindowLinks();
}

void CWindowContainer::OnSize(wxSizeEvent& event)
{
    if (Setting(&CConfig::m_SaveWindowPosition, 1) == 0)
        return;
    // Only a user resize or a script (id 1) stores the size; the window's
    // own SetSize sends id 0.
    if (!m_Resizing && event.GetId() != 1)
        return;
    m_Size = event.GetSize();
    CLog::DebugArgs(L"Saved size to settings (%s): %i, %i", W(m_WindowID), m_Size.x, m_Size.y);
    IWindowServices* services = GetWindowServices();
    CWindowManager* store = services ? services->GetWindowManager() : nullptr;
    if (!store)
        return;
    store->SetSize(GetSkinName(), m_WindowID, m_Size);
    if (!services->IsRedrawingAll())
        store->UpdateWindowLinks();
}

// ---- snapping ----

wxPoint CWindowContainer::SnapWindow(wxRect rect)
{
    // Holding any of these keys gives free placement; the group drag with Shift relies on it to
    // keep the windows' spacing.
    if (IsHeld(WXK_SHIFT) || IsHeld(WXK_CONTROL) || IsHeld(WXK_ALT))
        return rect.GetPosition();
    if (Setting(&CConfig::m_SnapDistance, 10) < 1 || RedrawingAll() || rect.width <= 0 || rect.height <= 0)
        return rect.GetPosition();

    SkinData* skins = Skins();
    // Each snap moves the rectangle before the next window is tried, so a window later in the list
    // can override an earlier one. Hidden windows are left out, as is this one, which would
    // otherwise snap to itself.
    if (skins)
        for (CWindowContainer* window : skins->m_Windows)
            if (window && window != this && window->GetImpl().IsShown())
                rect.SetPosition(SnapWindow(rect, window->GetRect()));

    // Screen edges are tried last, so they win over window edges.
    const int display = CDisplays::GetFromPoint(rect.GetPosition());
    const std::vector<wxRect> areas = CDisplays::GetClientAreas();
    // The display is the one that holds the top-left corner after the window snaps; when its index
    // is outside the list, the edge step is left out.
    if (display >= 0 && display < static_cast<int>(areas.size()))
        rect.SetPosition(SnapWindow(rect, areas[display]));
    return rect.GetPosition();
}

// The two axes are judged separately, both from the original position. An edge attracts only from
// less than the snap distance away, and only when the rectangles overlap on the other axis or lie
// within that distance of doing so.
wxPoint CWindowContainer::SnapWindow(const wxRect& rect, const wxRect& target)
{
    const int d = Setting(&CConfig::m_SnapDistance, 10);
    const bool centre = Setting(&CConfig::m_SnapCenter, false);
    const int x = rect.x;
    const int y = rect.y;
    const int w = rect.width;
    const int h = rect.height;
    const int tx = target.x;
    const int ty = target.y;
    const int tw = target.width;
    const int th = target.height;
    wxPoint result(x, y);

    // Each candidate that holds replaces the ones before it.
    if (ty <= y + h - 1 + d && y - d <= ty + th - 1)
    {
        // Right edges are the last pixel inside, hence the -1: x 100 with width 50 ends at 149.
        const int right = x + w - 1;
        const int targetRight = tx + tw - 1;
        if (std::abs(tx - x) < d)
            result.x = tx;
        if (std::abs(tx - right) < d)
            result.x = tx - w;
        // Places the window beside the target's right side. For a target at 100 with width 200 the
        // last pixel is 299; at distance 10 a window at 305 is 6 away and goes to 300.
        if (std::abs(targetRight - x) < d)
            result.x = tx + tw;
        // Lines up the two right edges from inside: against the same target, a window of width 50
        // at 245 ends at 294 and moves to 250, so that it ends at 299.
        if (std::abs(targetRight - right) < d)
            result.x = targetRight - w + 1;
        // Tried last, so centring wins over the edges. In a target from 0 with width 1000, a
        // window of width 200 at 394 is 6 off the centre and goes to 400.
        if (centre && std::abs(tx + tw / 2 - x - w / 2) < d)
            result.x = tx + tw / 2 - w / 2;
    }
    if (tx <= x + w - 1 + d && x - d <= tx + tw - 1)
    {
        const int bottom = y + h - 1;
        const int targetBottom = ty + th - 1;
        if (std::abs(ty - y) < d)
            result.y = ty;
        if (std::abs(ty - bottom) < d)
            result.y = ty - h;
        if (std::abs(targetBottom - y) < d)
            result.y = ty + th;
        if (std::abs(targetBottom - bottom) < d)
            result.y = targetBottom - h + 1;
        if (centre && std::abs(ty + th / 2 - y - h / 2) < d)
            result.y = ty + th / 2 - h / 2;
    }
    return result;
}

wxSize CWindowContainer::SnapResize(wxSize size)
{
    const int d = Setting(&CConfig::m_SnapDistance, 10);
    if (IsHeld(WXK_SHIFT) || IsHeld(WXK_CONTROL) || IsHeld(WXK_ALT) || d < 1 || RedrawingAll())
        return size;
    bool widthSnapped = false;
    // With a skin width of 300 and a distance of 10, widths from 291 to 309 become 300; -1 means
    // the skin sets no width.
    if (m_SkinSize.x != -1 && m_SkinSize.x - d < size.x && size.x < m_SkinSize.x + d)
    {
        size.x = m_SkinSize.x;
        widthSnapped = true;
    }
    if (m_SkinSize.y != -1 && m_SkinSize.y - d < size.y && size.y < m_SkinSize.y + d)
    {
        size.y = m_SkinSize.y;
        // Once either dimension has taken the skin's size, the window edges are not tried any
        // more.
        return size;
    }
    if (!widthSnapped)
    {
        // Lets SnapWindow shift the rectangle and adds the shift to the size, since the corner has
        // to stay. At x 100 with width 195 and a neighbour at 300, the shift is 5 and the width
        // becomes 200, ending right beside it.
        const wxPoint moved = SnapWindow(wxRect(m_Position, size));
        size.x += moved.x - m_Position.x;
        size.y += moved.y - m_Position.y;
    }
    return size;
}

// ---- keys ----

int CWindowContainer::ShortcutCommand(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    const bool command = (modifiers & wxMOD_CONTROL) != 0;
    const bool option = (modifiers & wxMOD_ALT) != 0;
    const bool shift = (modifiers & wxMOD_SHIFT) != 0;

    if (modifiers == wxMOD_NONE)
    {
        // Without a day step the arrow keys change the displayed month or year; with one, Left,
        // Right and Home page this window's own schedule instead.
        if (m_ScheduleDayStep < 1)
        {
            switch (key)
            {
            case WXK_HOME:
                return ID_CURRENT_MONTH;
            case WXK_RIGHT:
                return ID_NEXT_MONTH;
            case WXK_LEFT:
                return ID_PREVIOUS_MONTH;
            case WXK_UP:
                return ID_NEXT_YEAR;
            case WXK_DOWN:
                return ID_PREVIOUS_YEAR;
            default:
                break;
            }
        }
        else if (key == WXK_HOME || key == WXK_LEFT || key == WXK_RIGHT)
        {
            // With a step of 7, Right twice gives an offset of 14, Left then 7, and Home 0. The
            // redraw is done here, so the result is 0 and the caller sends no command.
            if (key == WXK_HOME)
                m_ScheduleDayOffset = 0;
            else if (key == WXK_LEFT)
                m_ScheduleDayOffset -= m_ScheduleDayStep;
            else
                m_ScheduleDayOffset += m_ScheduleDayStep;
            IWindowServices* services = GetWindowServices();
            wxPoint next = wxDefaultPosition;
            if (services)
                services->RedrawOne(this, false, next);
            return 0;
        }
    }
    if (key == WXK_F1 && !command && !shift && !option)
        return ID_HELP;
    // Control is tested first, so Control and Alt with a digit picks a calendar, not a window.
    if (command)
    {
        // Counts on the twelve month ids being consecutive and in order: Control+F3 gives
        // ID_JANUARY + 2. The calendar and window ids below need the same for their nine digits.
        if (key >= WXK_F1 && key <= WXK_F12)
            return ID_JANUARY + (key - WXK_F1);
        if (key >= '1' && key <= '9')
            return ID_CALENDAR_FIRST + (key - '1');
    }
    else if (option && key >= '1' && key <= '9')
        return ID_WINDOW_VISIBLE_FIRST + (key - '1');
    return 0;
}

void CWindowContainer::OnKeyUp(wxKeyEvent& event)
{
    CLog::DebugArgs(L"CWindowContainer::OnKeyUp(%i) %s", event.GetKeyCode(), W(m_WindowID));
    CConfig* config = GetCoreConfig();
    // Keys typed into the edit box belong to it, never to the shortcuts.
    const bool editing = m_EditItem && m_EditItem->GetField() && m_EditItem->GetField()->HasFocus();
    if (!editing && !(config && config->m_DisableShortcuts.m_Value))
    {
        // This call can itself shift the schedule and redraw, so it must come after the checks
        // above and run once per key.
        const int id = ShortcutCommand(event);
        ICoreServices* core = GetCoreServices();
        wxEvtHandler* control = core ? core->GetControlWindow() : nullptr;
        if (id != 0 && control)
        {
            // ProcessEvent handles the command at once, as if it had been chosen from a menu, so
            // its effect is in place before the items get the key below.
            wxCommandEvent command(wxEVT_MENU, id);
            control->ProcessEvent(command);
        }
    }
    const eEventResult result = AskItems(event, &CItem::OnKeyUp);
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}

void CWindowContainer::OnKeyDown(wxKeyEvent& event)
{
    // Shortcuts are left to the release, so a key held down does not repeat its command.
    const eEventResult result = AskItems(event, &CItem::OnKeyDown);
    if (result == EVENT_NONE)
        event.Skip();
    else
        ActOnResult(result, false);
}
