#pragma once

#include "Appearance.h"
#include "CalendarComponent.h"
#include "Config.h"
#include "EventPosition.h"
#include "Item.h"
#include "ScrollBarLook.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <unordered_map>
#include <vector>

class CCalendarManager;
class CItemGroupScroll;
class CItemImage;
class CItemScheduleEvent;
class CItemText;

// The template item sets of the schedule; the XML "schedule" tag fills each
// from the area child named beside it.
enum eSchedule
{
    SCHEDULE_WEEKDAY_NORMAL = 0,        // weekdayarea / normalitems
    SCHEDULE_WEEKDAY_TODAY = 1,         // weekdayarea / todayitems
    SCHEDULE_WEEKDAY_WEEKEND = 2,       // weekdayarea / weekenditems
    SCHEDULE_TIME_NORMAL = 3,           // timearea / normalitems
    SCHEDULE_TIME_NOW = 4,              // timearea / nowitems
    SCHEDULE_ALLDAY_TITLE = 5,          // alldayarea / titleitems
    SCHEDULE_ALLDAY_NORMAL = 6,         // alldayarea / normalitems
    SCHEDULE_ALLDAY_TODAY = 7,          // alldayarea / todayitems
    SCHEDULE_ALLDAY_WEEKEND = 8,        // alldayarea / weekenditems
    SCHEDULE_GRID_ODD = 9,              // gridarea / odditems
    SCHEDULE_GRID_ODD_TODAY = 10,       // gridarea / oddtodayitems
    SCHEDULE_GRID_ODD_WEEKEND = 11,     // gridarea / oddweekenditems
    SCHEDULE_GRID_EVEN = 12,            // gridarea / evenitems
    SCHEDULE_GRID_EVEN_TODAY = 13,      // gridarea / eventodayitems
    SCHEDULE_GRID_EVEN_WEEKEND = 14,    // gridarea / evenweekenditems
    SCHEDULE_CURRENT_TIME = 15,         // currenttime
    SCHEDULE_EVENT = 16,                // eventarea: the event box template
};

// Template item sets by part; the schedule owns the items.
typedef std::unordered_map<int, CItemArray> CScheduleItems;

// A day or week schedule: weekday headers, a strip of all-day events and a
// vertically scrolling time grid with a column per day, in which each timed
// event is a box placed by its start and end. Overlapping events share
// their day's width in columns. A layout builds the content (cells, labels,
// boxes) from the store; a layout whose inputs are all unchanged (store
// generation, days shown, today and the hour's labels, window settings,
// size, properties) keeps it, so a repaint makes no store query. Redraws
// between layouts only move the current-time line (once a minute). A draw
// onto the same picture as the last one, with nothing it shows changed
// (no input, property, layout, scroll, clock minute or skin look since),
// puts the picture that draw made in place instead of drawing the boxes
// again. Boxes are dragged by their top strip, stretched by their bottom
// strip, and new ranges are drawn with a modifier key held. Main thread
// only.
class CItemSchedule : public CItem
{
public:
    // Day columns (daycount): a year, more than a screen shows.
    static constexpr int c_MaxDayCount = 366;
    CItemSchedule(CSkin* skin, IItemWindow* window);
    // Copies the settings, the appearances and every template item; the
    // groups start empty and no drag runs.
    explicit CItemSchedule(const CItemSchedule* other);
    ~CItemSchedule() override;

    CItem* Duplicate() const override;
    // From the items of the last build and the days the changed items may
    // occur on.
    bool ShowsChanged(const StoreChanges& changes) override;
    void Create(bool reExpand) override;
    void Initialize(const wxSize& windowSize) override;
    void AddTooltips() override;
    void ClearTooltips() override;
    TooltipClient* GetToolTip(const wxPoint& point) override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnMouseWheel(const wxMouseEvent& event) override;
    eEventResult OnKeyUp(const wxKeyEvent& event) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The part's templates; an empty array leaves the part as it was.
    void SetItems(eSchedule part, CItemArray items);
    // The part's templates, null when it has none.
    CItemArray* GetItems(eSchedule part);
    // The appearances that "eventarea." properties address (index 0); the
    // next layout builds the content afresh.
    CAppearanceContainer& GetEventAppearances()
    {
        Invalidate();
        return m_EventAppearances;
    }
    // Margins above the first and below the last row (XML only).
    void SetGridMargins(int top, int bottom);

    // The first day column's date at 00:00.
    wxDateTime GetFirstDay() const;
    // The day's timed events into `timed`, all-day events (each once) into
    // `allDay`.
    void GatherEvents(const wxDateTime& date, CEventPositionArray& timed, CEventPositionArray& allDay);
    static int CheckEventOverlap(CEventPositionArray& positions, bool compareDates);
    void CreateAllDayEvents(CEventPositionArray& positions, int rowHeight, int dayWidth);
    void CreateTimedEvents(CEventPositionArray& positions, int x, int columnWidth);
    // A box dated `date` (its start on the day) for the occurrence that
    // starts at `occurrence`.
    void CreateEvent(CItemGroupScroll* group, CalendarComponent* component, const wxRect& rect,
                     const wxDateTime& date, const wxDateTime& occurrence);
    // Lays a template out in the cell and draws it there (no copy).
    void DrawItem(CItem* item, const wxRect& cell, wxBitmap& target);

    int MinsToHeight(int minutes) const;
    int HeightToMins(int height) const;
    wxPoint MapToGrid(const wxPoint& point) const;
    wxPoint MapFromGrid(const wxPoint& point) const;

    // ---- interaction ----
    // The day (and in the grid the row's start) under a window point;
    // invalid outside both strips.
    wxDateTime GetHitDate(const wxPoint& point) const;
    // 0 no box, 1 top strip (move), 2 bottom strip (resize), 3 inside.
    int IsOverEvent(const wxPoint& point, CItemScheduleEvent*& box) const;
    bool RectToStartAndEndTimes(const wxRect& rect, wxDateTime& start, wxDateTime& end) const;
    wxRect StartAndEndTimesToRect(const wxDateTime& start, const wxDateTime& end) const;
    void CreateDragItems(bool inGrid);
    void RepositionDragItems();
    void DeleteDragItems();

    // ---- state for the window and tests ----
    CItemGroupScroll* GetGridGroup() const { return m_GridGroup; }
    CItemGroupScroll* GetAllDayGroup() const { return m_AllDayGroup; }
    int GetDayWidth() const { return m_DayWidth; }
    double GetSnapStep() const { return m_SnapStep; }
    int GetDragMode() const { return m_DragMode; }
    const wxDateTime& GetDragStart() const { return m_DragStart; }
    const wxDateTime& GetDragEnd() const { return m_DragEnd; }
    CItemImage* GetDragBox() const { return m_DragBox; }
    // Store queries made by layouts so far.
    int GetStoreQueries() const { return m_StoreQueries; }
    // Draws that put the last draw's picture in place, so far.
    long long GetReusedDraws() const { return m_ReusedDraws; }
    // The visible start and end hours from the window's settings.
    void GetHours(int& startHour, int& endHour) const;

private:
    // Everything the content depends on besides the store and its
    // generation.
    struct LayoutInputs
    {
        bool m_Valid = false;
        long long m_FirstDay = 0;
        long long m_Today = 0;
        // The rows whose labels take the "now" look (-1: none).
        int m_NowFirst = -1;
        int m_NowLast = -1;
        wxSize m_Size;
        int m_StartHour = 0;
        int m_EndHour = 0;
        int m_Flags = 0;
        wxString m_Texts;
        bool operator==(const LayoutInputs& other) const
        {
            return m_Valid && other.m_Valid && m_FirstDay == other.m_FirstDay && m_Today == other.m_Today &&
                   m_NowFirst == other.m_NowFirst && m_NowLast == other.m_NowLast && m_Size == other.m_Size &&
                   m_StartHour == other.m_StartHour && m_EndHour == other.m_EndHour && m_Flags == other.m_Flags &&
                   m_Texts == other.m_Texts;
        }
    };
    LayoutInputs LayoutKey() const;
    void Invalidate()
    {
        m_LayoutKey.m_Valid = false;
        Changed();
    }
    // What the groups hold or show may have changed: the next draw draws.
    void Changed() { m_DrawSerial++; }
    // Everything a draw's picture depends on besides the picture it is
    // drawn onto, as far as the content is made only of items whose
    // drawing depends on nothing else (StaticContent).
    struct DrawInputs
    {
        bool m_Valid = false;
        unsigned m_Serial = 0;
        unsigned m_Look = 0;
        wxSize m_Target;
        wxRect m_Rect;
        long long m_FirstDay = 0;
        long long m_Today = 0;
        long long m_Clock = 0;
        int m_StartHour = 0;
        int m_EndHour = 0;
        int m_Flags = 0;
        wxRect m_GroupRects[2];
        wxSize m_Contents[2];
        int m_Scroll[2] = {0, 0};
        int m_Thumb[2] = {0, 0};
        bool operator==(const DrawInputs& other) const;
    };
    DrawInputs DrawKey(const wxBitmap& target) const;
    // Whether every item the schedule draws is of a kind whose picture
    // follows from what DrawInputs holds.
    bool StaticContent();
    // The once-a-minute part of a draw: the current-time line and, with
    // autoscroll, the scroll position follow the clock.
    void FollowClock();
    void DrawContents(wxBitmap& target);
    // Fills the groups afresh: labels, cells, boxes and the current-time
    // line.
    void BuildContents();
    // Places the groups in the item's rectangle.
    void PlaceGroups();
    // Whole rows of the grid.
    int RowCount(int startHour, int endHour) const;
    // Lays an item out in w x h (no translation).
    static void LayOutItem(CItem* item, int width, int height);
    // Copies of a part's templates laid out in the cell, into the group.
    void AddCopies(eSchedule part, CItemGroupScroll* group, const wxRect& cell, const wxDateTime* clockTime,
                   const wxString& idPrefix = wxString());
    bool HasPart(eSchedule part) const;
    void DeleteTemplates();
    CCalendarManager* Store() const;
    wxString WindowKey() const;
    bool MouseInteraction() const;
    // The grid content y a whole number of snap steps below the top margin
    // nearest to a window y.
    int SnappedGridY(int y) const;
    // The day column of a window x; false when outside the days.
    bool ColumnOf(int x, int& column) const;
    // Writes the dragged item's new range; false when nothing was written.
    bool WriteDrop(bool allDayDrop);

    int m_WeekdayHeight = 20;
    int m_TimeWidth = 30;
    int m_RowHeight = 30;
    int m_RowDuration = 60;
    int m_TopMargin = 0;
    int m_BottomMargin = 0;
    int m_DayCount = 1;
    int m_TodayPosition = 1;
    int m_AllDayMinHeight = 10;
    int m_AllDayMaxHeight = 20;
    int m_AllDayStripMaxHeight = 50;
    int m_AllDayPreferredHeight = 20;
    int m_EventMinLength = 10;
    int m_DayWidth = 0;
    CScheduleItems m_Items;
    ScrollBarLook m_Look;
    bool m_AutoScroll = true;
    wxArrayInt m_EventTextMargins;
    wxDateTime m_LastRefresh;
    CItemGroupScroll* m_GridGroup = nullptr;   // owned
    CItemGroupScroll* m_AllDayGroup = nullptr; // owned
    CAppearanceContainer m_EventAppearances;

    // Drag state.
    bool m_Moved = false;
    int m_DragMode = 0;
    wxPoint m_DragOrigin;
    CItemImage* m_DragBox = nullptr;    // owned by the group that holds it
    CItemText* m_StartLabel = nullptr;  // the same
    CItemText* m_EndLabel = nullptr;    // the same
    double m_SnapStep = 15.0;
    wxDateTime m_OccurrenceStart;
    wxDateTime m_DragStart;
    wxDateTime m_DragEnd;
    wxDateTime m_PressDate;
    CItemScheduleEvent* m_DraggedBox = nullptr; // not owned

    int m_StoreQueries = 0;
    // The layout cache: the store and generation the content was built
    // at, what else it depended on, and the heights it gave the parts.
    CCalendarManager* m_LayoutStore = nullptr;
    unsigned m_LayoutGeneration = 0;
    LayoutInputs m_LayoutKey;
    // The items the build gathered for its days, not owned: their addresses
    // are only compared.
    std::vector<const CalendarComponent*> m_Gathered;
    int m_Rows = 0;
    int m_AllDayHeight = 0;
    int m_AllDayVisible = 0;
    // While BuildContents runs: each box template prepared once for the
    // pass (CItemScheduleEvent::PrepareBox); owned.
    std::unordered_map<const CItem*, CItemScheduleEvent*> m_PreparedBoxes;
    // The grid's children that make the current-time line (not owned), and
    // whether a clock is among them; found by BuildContents.
    std::vector<CItem*> m_ClockLine;
    bool m_ClockLineHasClock = false;
    // The last draw: its inputs, the picture it was drawn onto and the
    // picture it left (rows of 4-byte pixels).
    unsigned m_DrawSerial = 0;
    DrawInputs m_DrawKey;
    std::vector<unsigned char> m_DrawnOnto;
    std::vector<unsigned char> m_DrawnPicture;
    long long m_ReusedDraws = 0;
    // StaticContent's answer and the serial it was given at.
    bool m_Static = false;
    unsigned m_StaticSerial = 0;
    bool m_StaticKnown = false;
};
