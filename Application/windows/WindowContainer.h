#pragma once

#include "Item.h"
#include "ItemWindow.h"
#include "Util.h"
#include "WindowBase.h"

#include <wx/event.h>
#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <vector>

class CItem;
class CItemEdit;
class CWindowContainer;
struct TooltipClient;
struct lua_State;

typedef std::vector<CWindowContainer*> CWindowArray;

// A window script handler: the event key it answers, the Lua registry
// reference of the function (valid in the script state it was made in) and
// the context text handed back on every call.
struct WindowLuaHandler
{
    int m_Event = 0;
    int m_Reference = 0;
    wxString m_Context;
    lua_State* m_State = nullptr;
};
// Handlers by event key (a mouse event type or a window script event id).
WX_DECLARE_HASH_MAP(int, WindowLuaHandler, wxIntegerHash, wxIntegerEqual, CLuaHandlerMap);

// A plain tooltip text an item registered for a rectangle of its window.
struct StandardTooltip
{
    wxString m_Text; // translated
    wxRect m_Rect;
};

// The skin window that holds items: every window a skin describes, and the
// base of the tooltip and alarm windows. It owns its items in drawing and
// hit order, lays them out (Initialize), draws them into one bitmap that the
// base shows, hides and shows itself when the items ask (SmartWindows),
// redraws at the rate the skin or the items ask for, and keeps the window's
// text substitutes, start-up actions and standard tooltips.
//
// Input (mouse, keys, moving, resizing, snapping, the script handlers) is
// handled in WindowContainerInput.cpp; the members it uses are declared
// here. Main thread only.
class CWindowContainer : public CWindowBase, public IItemWindow
{
public:
    CWindowContainer(const wxString& windowId, CSkin* skin);
    ~CWindowContainer() override;

    // Lays the window out; reExpand is handed to every item's Create and is
    // true only when a user resize ended. True when the window got a width
    // or a height above 0.
    virtual bool Initialize(bool reExpand);
    // Has the items read again what they show from the calendars that
    // changed, ahead of the next redraw (see CItem::GatherData).
    void GatherData();
    // The same in steps until the time `until` (see CItem::GatherDataUntil);
    // true when every item is done.
    bool GatherDataUntil(std::chrono::steady_clock::time_point until);
    // Whether the store's changes may alter what the window shows (see
    // CItem::ShowsChanged); true for a window not laid out yet.
    bool ShowsChanged(const StoreChanges& changes);
    // How often the contents were drawn so far.
    long long GetDrawCount() const { return m_DrawCount; }
    void RedrawWindow(bool rebuildTooltips, bool force) override;
    void RedrawContents(bool rebuildTooltips) override;
    // Resizes the native window, stores the size and hands a size event (id
    // 0) to OnSize.
    void SetSize(const wxSize& size) override;

    // Takes ownership; the list order is the drawing and event order.
    void AddItem(CItem* item);
    const std::vector<CItem*>& GetItems() const { return m_Items; }
    CItem* FindItem(const wxString& id);
    // The first visible item whose tooltip answers for the point (unscaled).
    TooltipClient* GetToolTip(const wxPoint& point);
    wxString GetStandardTooltipText(const wxPoint& point) const;
    const std::vector<StandardTooltip*>& GetStandardTooltips() const { return m_StandardTooltips; }

    void ResetSubstitutes();
    const CStringMap& GetSubstitutes() const { return m_Substitutes; }
    // The window owns the actions; "#WINDOW#", "#ID#" and "#SKIN#" arguments
    // are resolved at once.
    void SetCreateAction(Action* action);
    void SetInitalizeAction(Action* action);
    Action* GetCreateAction() const { return m_CreateAction; }
    Action* GetInitializeAction() const { return m_InitializeAction; }
    // True when any item shows the displayed month.
    bool RedrawOnMonthChange();
    // Holds every shown window of the skin set above the others (then the
    // Today and, unless kept on top anyway, the alarm window).
    static void BringAllWindowsOnTop();

    // ---- what the skin reader sets ----

    void SetUpdateRate(int rate) { m_UpdateRate = rate; }
    int GetUpdateRate() const { return m_UpdateRate; }
    int GetEffectiveRate() const { return m_EffectiveRate; }
    long long GetNextRedrawTime() const { return m_NextRedrawTime; }
    void SetResizeMargin(int margin) { m_ResizeMargin = margin; }
    int GetResizeMargin() const { return m_ResizeMargin; }
    // Values of CUtil::ParseResize: 0 VERTICAL, 1 HORIZONTAL, 2 BOTH, 3 NONE.
    void SetResizeMode(int mode) { m_ResizeMode = mode; }
    int GetResizeMode() const { return m_ResizeMode; }

    CItemEdit* GetEditItem() const { return m_EditItem; }
    void SetScheduleDateOffset(int offset) { m_ScheduleDayOffset = offset; }

    // ---- IItemWindow ----

    wxString GetSkinName() const override { return CWindowBase::GetSkinName(); }
    wxString GetWindowID() const override { return m_WindowID; }
    void SetSubstitute(const wxString& key, const wxString& value) override;
    void ReplaceSubstitutes(Action* action) const override;
    void ReplaceSubstitutes(wxString& text) const override;
    void AddStandardTooltip(const wxString& text, const wxRect& rect) override;
    void SetCursor(wxStockCursor cursor, bool force) override { CWindowBase::SetCursor(cursor, force); }
    void ApplyCursor() override { CWindowBase::ApplyCursor(); }
    void PopupMenu(wxMenu* menu, int x, int y) override;
    void StartMouseHoldTimer(Action* action) override { CWindowBase::StartMouseHoldTimer(action); }
    void StopMouseHoldTimer() override { CWindowBase::StopMouseHoldTimer(); }
    void CaptureMouse() override { m_Impl.CaptureMouse(); }
    void ReleaseMouse() override { m_Impl.ReleaseMouse(); }
    bool HasCapture() const override { return m_Impl.HasCapture(); }
    int GetScheduleDateOffset() const override { return m_ScheduleDayOffset; }
    int GetScheduleDayCount() const override { return m_ScheduleDayStep; }
    void SetScheduleDayCount(int count) override { m_ScheduleDayStep = count; }
    // Runs the script handler of the event (WindowContainerScripts.cpp).
    void SendLuaEvent(LUA_EVENTS id, const CStringMap& parameters) override;
    void SetEditItem(CItemEdit* item) override { m_EditItem = item; }
    CNativeEditControl* CreateEditControl(const wxRect& rect, CItemEdit* item) override;
    bool IsWindowShown() const override { return m_Impl.IsShown(); }
    bool LaysOutOnRequest() const override { return true; }
    // Through the application's redraw of every window, which lays each
    // out, sizes and places it.
    void RequestLayout() override;

    // ---- timers ----

    void OnPaintTimer(wxTimerEvent& event);
    void OnRedrawTimer(wxTimerEvent& event);
    // Starts the 50 ms one-shot redraw unless it runs already.
    void RequestRedraw();
    bool IsPaintTimerRunning() const { return m_PaintTimer.IsRunning(); }

    // The picture drawn while a user resize is under way; shared.
    static wxBitmap c_ResizeImage;

    // ---- script handlers (WindowContainerScripts.cpp) ----

    // Registers the script function (a registry reference of the current
    // script state) for a handler slot 0..16 (the mouse events, then the
    // window script events 1000-1003); the context is handed back on every
    // call. Other slots are refused with a warning.
    void SetLuaEventHandler(int reference, int slot, const wxString& context);
    // Runs the handler of the event's type; false when the script consumed
    // the event (it returned false), true otherwise.
    bool HandleLuaEvent(const wxEvent* event);
    // The same for a window script event with its parameters.
    bool CallLuaEvent(LUA_EVENTS id, const CStringMap& parameters);
    // A new table on the script stack: x, y (window points), wheel and
    // button of a mouse event; empty, with a warning, for other events.
    static void EncodeEvent(lua_State* state, const wxEvent* event);

    // ---- input (WindowContainerInput.cpp) ----

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnMiddleDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnRightDoubleClick(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    // Where a window moved to the rectangle's position goes: snapped to
    // the other shown windows of the skin set, then to the work area.
    wxPoint SnapWindow(wxRect rect);
    // The rectangle's position snapped to the target's edges.
    wxPoint SnapWindow(const wxRect& rect, const wxRect& target);
    // The size a user resize goes to: the skin's size when near it, else
    // the snapped edges.
    wxSize SnapResize(wxSize size);

    bool IsDragging() const { return m_Dragging; }
    bool IsResizing() const { return m_Resizing; }
    int GetResizeEdge() const { return m_ResizeEdge; }
    bool IsRightReleaseHandled() const { return m_RightReleaseHandled; }
    // Tests: the modifier keys (wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT bits)
    // taken as held instead of asking the keyboard; -1 asks it again.
    static void SetHeldModifiers(int modifiers) { c_HeldModifiers = modifiers; }

protected:
    // The tooltip shown for this window goes with it.
    void WillHide() override;
    // Size events from SetSize (id 0) and from scripts (id 1).
    void OnSize(wxSizeEvent& event);
    // Resolves "#WINDOW#", "#ID#" and "#SKIN#" arguments of a start-up action.
    void ResolveStartupArguments(Action* action) const;

    std::vector<CItem*> m_Items;
    std::vector<StandardTooltip*> m_StandardTooltips;
    Action* m_CreateAction = nullptr;
    Action* m_InitializeAction = nullptr;
    CStringMap m_Substitutes;
    int m_UpdateRate = -1;
    long long m_NextRedrawTime = 0;
    int m_EffectiveRate = 0;
    int m_ResizeMargin = 16;
    int m_ResizeMode = 3;
    int m_ScheduleDayStep = 0;
    int m_ScheduleDayOffset = 0;
    CItemEdit* m_EditItem = nullptr;
    wxTimer m_PaintTimer;
    long long m_DrawCount = 0;
    wxTimer m_RedrawTimer;

    // ---- input state (WindowContainerInput.cpp) ----

    bool m_Dragging = false;
    wxPoint m_DragOffset;
    wxPoint m_StartPosition;
    bool m_Resizing = false;
    int m_ResizeEdge = 3;
    wxSize m_StartSize;
    bool m_RightReleaseHandled = false;
    bool m_PointerLeft = false;
    CLuaHandlerMap m_LuaHandlers;

private:
    // Removes the handler of the event key when the call just made ran out
    // of its time.
    void DropHandlerOutOfTime(int key);
    // The items' combined answer to a mouse event (unscaled position):
    // every visible item, or those whose rectangle holds the point.
    eEventResult AskItems(const wxMouseEvent& event, eEventResult (CItem::*handler)(const wxMouseEvent&),
                          bool underPointer);
    eEventResult AskItems(const wxKeyEvent& event, eEventResult (CItem::*handler)(const wxKeyEvent&));
    // Redraws as the answer asks: 3/4 this window (through the redraw timer
    // when delayed), 5 the windows of the month, 6 all. True for 5 and 6.
    bool ActOnResult(eEventResult result, bool delayed);
    // A modifier key held now (see SetHeldModifiers).
    static bool IsHeld(wxKeyCode key);
    // The shortcut command of a released key; 0 when none.
    int ShortcutCommand(const wxKeyEvent& event);

    static int c_HeldModifiers;

    wxDECLARE_EVENT_TABLE();
};
