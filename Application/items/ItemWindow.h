#pragma once

#include "Util.h"
#include "WindowKey.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

class CItemEdit;
class CNativeEditControl;
class wxMenu;
struct Action;

// Script events a skin window sends to its script handlers. Program script
// events keep their own, overlapping numbers in an enumeration of their own.
enum LUA_EVENTS
{
    LUA_EVENT_WINDOW_INITIALIZED = 1000,
    LUA_EVENT_WINDOW_REDRAW = 1001,
    LUA_EVENT_CALENDAR_DAY_CLICKED = 1002,
    LUA_EVENT_CALENDAR_DAY_DOUBLE_CLICKED = 1003,
};

// What an item asks of the skin window that holds it. The item container
// window implements it; tests use a fake. The window outlives its items.
// Positions and rectangles are in the window's unscaled skin pixels unless
// a method says otherwise. Main thread only.
class IItemWindow : public IWindowKey
{
public:
    // ---- substitutes ----

    // Sets or replaces one entry of the window's substitute map; a key
    // holds the last value set. Keys written with "#" characters (such as
    // "#TEXT#" or "#ID#") replace whole action arguments.
    virtual void SetSubstitute(const wxString& key, const wxString& value) = 0;
    // Fills the action's substituted argument list: an argument that equals
    // a key of the map exactly becomes its value, the others are copied. A
    // null action is ignored.
    virtual void ReplaceSubstitutes(Action* action) const = 0;
    // Replaces, for each key of the map, the key written between two "#"
    // characters by its value ("#WIDTH#" for the key "WIDTH").
    virtual void ReplaceSubstitutes(wxString& text) const = 0;

    // ---- tooltips, cursor, menus ----

    // Registers a plain tooltip text (translated by the window) for a
    // rectangle in window coordinates.
    virtual void AddStandardTooltip(const wxString& text, const wxRect& rect) = 0;
    // Makes the stock cursor the window's pending cursor, applied after
    // every item has seen the mouse move. Without force a request for the
    // standard arrow is ignored, so that another item's request in the same
    // event wins.
    virtual void SetCursor(wxStockCursor cursor, bool force) = 0;
    // Hands the pending cursor to the native window at once and resets the
    // pending cursor to the standard arrow (the window does this itself
    // after each mouse move).
    virtual void ApplyCursor() = 0;
    // Pops the menu up at a point of the window in unscaled skin pixels
    // (the window applies its scale) and returns when it closes. The caller
    // keeps the menu.
    virtual void PopupMenu(wxMenu* menu, int x, int y) = 0;

    // ---- timers and mouse capture ----

    // Remembers the action (not owned) and starts the one-shot 500 ms
    // button-hold timer; when it fires while an action is remembered, the
    // application runs that action at once.
    virtual void StartMouseHoldTimer(Action* action) = 0;
    // Forgets the remembered action and stops the timer.
    virtual void StopMouseHoldTimer() = 0;
    // Real mouse capture of the window's native window, for drags that
    // must see the release outside the window.
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual bool HasCapture() const = 0;
    // Whether the window lays its items out again when asked to
    // (RequestLayout); an item that makes its content in steps between the
    // main loop's other work needs it to show what it made.
    virtual bool LaysOutOnRequest() const { return false; }
    // Lays the window's items out and draws them again soon.
    virtual void RequestLayout() {}

    // ---- schedule days ----

    // Whole days after today that the window's schedule, day bar and clocks
    // show (0 today).
    virtual int GetScheduleDateOffset() const = 0;
    // Days of the window's schedule (0 for a window without one); the
    // schedule sets its day count, the day bar 1.
    virtual int GetScheduleDayCount() const = 0;
    virtual void SetScheduleDayCount(int count) = 0;

    // ---- scripts ----

    // Calls the window's script handler registered for the event with the
    // parameters as a table; nothing when none is registered.
    virtual void SendLuaEvent(LUA_EVENTS id, const CStringMap& parameters) = 0;

    // ---- native text field of the edit box ----

    // The edit item last created in the window; while its field has the
    // keyboard focus the window leaves its own navigation keys alone.
    virtual void SetEditItem(CItemEdit* item) = 0;
    // A new borderless single-line native text field (Platform's
    // NativeEditControl.h) over the rectangle in the window's scaled pixels,
    // owned by the caller; it calls the item's onEditEnter on Enter and
    // onEditUpdate after each change the user makes. Null when the window
    // cannot make one.
    virtual CNativeEditControl* CreateEditControl(const wxRect& rect, CItemEdit* item) = 0;
    // True while the window's native window exists and is visible.
    virtual bool IsWindowShown() const = 0;

protected:
    ~IItemWindow() override = default;
};
