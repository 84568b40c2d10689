#pragma once

#include "CalendarComponent.h"
#include "WindowContainer.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/mousestate.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <libical/ical.h>

#include <array>

class CItemImage;

// The one skin window that shows tooltips: the details of the events and
// tasks under the mouse in any skin window, and the menu-bar icon's record of
// today's items. Items build records (TooltipClient) through CreateTooltip
// when they lay out and keep them; this window finds the record under the
// pointer, waits the show delay, places itself next to the pointer (one of
// four orientations, each with its own background frame) and lays out its
// tooltip list for the record.
//
// States: idle (no current record) -> pending (open timer 301 running) ->
// shown (check timer 302 running) -> idle. A negative disable count keeps it
// idle (context menus, drags, tooltip rebuilds).
//
// Texts from calendar data are plain text: the markup that list rows
// interpret (inline links, list and quote lines, written line breaks) is
// neutralised; web and mail addresses in them stay links, which open through
// the program's opener. Main thread only.
class CWindowTooltip : public CWindowContainer
{
public:
    enum
    {
        TIMER_OPEN = 301,
        TIMER_CHECK = 302,
    };

    explicit CWindowTooltip(CSkin* skin);
    ~CWindowTooltip() override;

    // ---- what the skin reader sets ----

    // The offset from the pointer, multiplied by the window scale.
    void SetOffset(const wxPoint& point);
    wxPoint GetOffset() const { return m_Offset; }
    // First call only (later images are deleted): the window's first item,
    // frame 1, its margins kept as the skin gave them.
    void SetTooltipBackground(CItemImage* image);
    CItemImage* GetTooltipBackground() const { return m_Background; }
    // First call only; the list stays owned by whoever placed it among the
    // items (or by this window when it never was placed).
    void SetTooltipList(CItem* list);
    CItem* GetTooltipList() const { return m_List; }
    // Left, top, right, bottom.
    void SetTextMargins(const std::array<int, 4>& margins) { m_TextMargins = margins; }
    const std::array<int, 4>& GetTextMargins() const { return m_TextMargins; }

    // ---- records ----

    // A new record (the caller owns it) with one entry per component for
    // the date; null when nothing would show.
    TooltipClient* CreateTooltip(const CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                 const wxDateTime& date);
    // The same with one entry per occurrence, an event's times those of its
    // occurrence where it has a start (a series may have several on one
    // day).
    TooltipClient* CreateTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window, const wxRect& rect,
                                 const wxDateTime& date);
    // The category line: "Category: a, b"; empty without categories.
    static wxString AddCategoriesText(icalcomponent* component);
    // "Recurrence: Daily" (Weekly, Monthly, Yearly); empty otherwise.
    static wxString AddRecurrencyText(icalcomponent* component);
    // One "Next alarm: date time" line per valid alarm time.
    static wxString AddNextAlarmText(const CalendarComponent* component);
    // Calendar data made plain for a list row: inline links, line-start
    // list and quote markers and written "\n" breaks are not interpreted.
    static wxString PlainText(const wxString& text);

    // ---- opening and closing ----

    // The mouse moved over a skin window (its event position in unscaled
    // skin coordinates) or, with a null window, over the menu-bar icon
    // (screen coordinates).
    void MouseMove(CWindowContainer* window, const wxMouseEvent& event);
    // Places and shows the window for the current record at the point
    // (window coordinates of the record's window, screen coordinates for the
    // tray record).
    void ShowTooltip(const wxPoint& point);
    // Opens the tray record near the screen point for duration ms.
    void ShowTrayTooltip(const wxPoint& point, int duration);
    // Takes the record (deleting the previous one).
    void SetTrayTooltip(TooltipClient* record);
    void DisableTooltip();
    void EnableTooltip(bool reset);
    // Only while the open timer runs: stops it and forgets the record.
    void StopTooltipTimer();
    // The pointer left a skin window: a tooltip waiting to open stops
    // (StopTooltipTimer); one shown for that window closes, unless the
    // pointer went onto the tooltip itself. A window that came up over the
    // skin window (an editor) takes the pointer from it this way.
    void PointerLeft(CWindowContainer* window);
    // A skin window leaves the screen: its tooltip, shown or waiting, goes
    // at once.
    void WindowHidden(const CWindowContainer* window);

    TooltipClient* GetCurrentTooltip() const { return m_Current; }
    TooltipClient* GetTrayTooltip() const { return m_TrayRecord; }
    int GetDisableCount() const { return m_DisableCount; }
    int GetDelay() const { return m_Delay; }
    wxPoint GetAnchor() const { return m_Anchor; }
    // The orientation of the last placement (1 to 4, 0 before the first).
    int GetOrientation() const { return m_Orientation; }
    bool IsOpenTimerRunning() const { return m_OpenTimer.IsRunning(); }
    bool IsCheckTimerRunning() const { return m_CheckTimer.IsRunning(); }

    void OnTimer(wxTimerEvent& event);

protected:
    // The pointer and the buttons and modifiers now (tests pin them).
    virtual wxMouseState GetMouseState() const;

private:
    // Stops both timers, hides (with fade unless atOnce) and forgets the
    // current record.
    void Close(bool atOnce);
    static bool ModifierOrButton(const wxMouseState& state);
    // The record's window, when it is a skin window.
    static CWindowContainer* RecordWindow(const TooltipClient* record);
    // max(1, TooltipShowDelay).
    static int ShowDelay();
    bool IsTrayRecord(const TooltipClient* record) const { return record && record == m_TrayRecord; }
    // Farther than 16 pixels from the anchor in x or y.
    bool AwayFromAnchor(const wxPoint& point) const;
    // The event's position moved into the record window's coordinates.
    wxPoint ToRecordWindow(const wxPoint& position, const CWindowContainer* window) const;

    // ---- the window's own event handlers ----

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void ForwardMouseEvent(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMoveEvent(wxMoveEvent& event);

    wxTimer m_OpenTimer;
    wxTimer m_CheckTimer;
    wxPoint m_Anchor;
    int m_Delay;
    int m_DisableCount = 0;
    std::array<int, 4> m_TextMargins{{0, 0, 0, 0}};
    wxArrayInt m_BackgroundMargins;
    wxPoint m_Offset{0, 0};
    CItemImage* m_Background = nullptr; // owned by the item list
    CItem* m_List = nullptr;            // see SetTooltipList
    TooltipClient* m_Current = nullptr; // not owned
    TooltipClient* m_TrayRecord = nullptr; // owned
    int m_Orientation = 0;
};
