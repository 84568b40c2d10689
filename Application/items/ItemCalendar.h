#pragma once

#include "Appearance.h"
#include "CalendarComponent.h"
#include "Config.h"
#include "EventPosition.h"
#include "Item.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CCalendarManager;
class CItemImage;
class CItemScheduleEvent;

// The groups of the month calendar: one appearance list, one template item
// set and one property prefix each; the XML "calendar" tag names them by
// its children.
enum eCalendarItems
{
    CALENDAR_DAYS = 0,        // "days."
    CALENDAR_EXDAYS = 1,      // "exdays.": days outside the displayed month
    CALENDAR_WEEKENDS = 2,    // "weekends."
    CALENDAR_EXWEEKENDS = 3,  // "exweekends."
    CALENDAR_TODAY = 4,       // "today."
    CALENDAR_TODAYEVENTS = 5, // "todayevents."
    CALENDAR_EVENTS = 6,      // "events."
    CALENDAR_EXEVENTS = 7,    // "exevents."
    CALENDAR_WEEKDAYS = 8,    // "weekdays."
    CALENDAR_WEEKNUMS = 9,    // "weeknums."
    CALENDAR_EVENTBAR = 10,   // the event boxes (XML only)
};

// What a layout enumerator does with each cell.
enum eItemAction
{
    ITEM_ACTION_HITTEST = 0,
    ITEM_ACTION_TOOLTIPS = 1,
    ITEM_ACTION_DRAW = 2,
    ITEM_ACTION_GATHER = 4,
};

// Template item sets by group; the calendar owns the items.
typedef std::unordered_map<int, CItemArray> CCalendarItems;
// The events of each shown day by day key (year * 10000 + month from 0 *
// 100 + day); the calendar owns the arrays, the store the components.
typedef std::unordered_map<int, CComponentArray*> CComponentArrayMap;
// Flow blocks of one DrawAllDays by flow key: x, y, width, height.
typedef std::unordered_map<int, std::array<int, 4>> CCalendarIconRectMap;

// One deferred drawing entry of a day cell.
struct DrawableCalendarItem
{
    DrawableCalendarItem(const wxString& text, int frame, AppearanceItem* appearance, const wxRect& cell,
                         int flowKey)
        : m_Text(text), m_Frame(frame), m_Appearance(appearance), m_Cell(cell), m_FlowKey(flowKey)
    {
    }
    DrawableCalendarItem(const DrawableCalendarItem&) = delete;
    DrawableCalendarItem& operator=(const DrawableCalendarItem&) = delete;
    ~DrawableCalendarItem() { delete m_Appearance; }

    wxString m_Text;
    int m_Frame;                   // the day of the month
    AppearanceItem* m_Appearance;  // owned copy; null once thinned out
    wxRect m_Cell;
    int m_FlowKey;                 // day of the year + (layer << 16)
    int m_FlowX = 0;
    int m_FlowY = 0;
};
typedef std::vector<DrawableCalendarItem*> CDrawableCalendarItemArray;

// The month calendar: the cells of the shown days with weekday names, week
// numbers, per-day appearances, per-day template items and, when the skin
// gives an event-box template, event boxes spanning the days of each event.
//
// The events of the shown days are gathered once per layout (Initialize)
// into the day cache; drawing, tooltips and the day menu read the cache. A
// layout whose inputs are all unchanged (store generation, shown days,
// window settings, rectangle, properties) keeps the cache and the boxes, so
// a repaint makes no store query. Cached component pointers are used only
// while the store's generation is the one they were gathered at.
//
// The class is one; its code is split by theme: ItemCalendar.cpp (model,
// properties), ItemCalendarLayouts.cpp, ItemCalendarDrawing.cpp,
// ItemCalendarEvents.cpp, ItemCalendarInteraction.cpp, ItemCalendarMenu.cpp.
class CItemCalendar : public CItem
{
public:
    // Week rows before and after the month's own (preshowcount,
    // postshowcount): a year either way, more than a screen shows.
    static constexpr int c_MaxShowWeeks = 52;
    enum
    {
        LAYOUT_GRID = 0,
        LAYOUT_HORIZONTAL = 1,
        LAYOUT_VERTICAL = 2,
        LAYOUT_FREE = 3,
    };

    CItemCalendar(CSkin* skin, IItemWindow* window);
    explicit CItemCalendar(const CItemCalendar* other);
    ~CItemCalendar() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void Initialize(const wxSize& windowSize) override;
    void GatherData() override { EnsureCurrent(); }
    // A grid gathers a row of weeks per step.
    bool GatherDataUntil(std::chrono::steady_clock::time_point until) override;
    // From the days gathered before and, gathered again, after the change.
    bool ShowsChanged(const StoreChanges& changes) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnMouseWheel(const wxMouseEvent& event) override;
    eEventResult OnKeyUp(const wxKeyEvent& event) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    void AddStandardTooltip() override {}
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The editor's category previews are drawn by the calendar whose Create
    // ran last. The editor clears it when it drops its previews; a calendar
    // clears it when it is the one destroyed.
    static CItemCalendar* c_CalendarItem;

    // ---- model (ItemCalendar.cpp) ----

    // A non-empty set replaces (and deletes) the group's templates; an
    // empty one changes nothing.
    void SetItems(eCalendarItems group, CItemArray items);
    // The group's templates, or null when it has none.
    CItemArray* GetItems(eCalendarItems group);
    // Exactly 62 values (31 x, y pairs): cut or padded with 0.
    void SetDayCoordinates(const wxArrayInt& coordinates);
    void SetWeekdayCoordinates(const wxArrayInt& coordinates);
    // Offset of column or row i when the first one is `first` wide.
    static int CalcX(int index, int first, int cell);
    static int CalcY(int index, int first, int cell);
    CAppearanceContainer& GetAppearances() { return m_Appearances; }
    // Settings that only the XML reader fills.
    void SetEventTextMargins(const wxArrayInt& margins);
    void SetEventAreaMargins(const wxArrayInt& margins);
    void SetEventMaxHeight(int height);
    void SetIgnoreFirstDay(bool ignore);
    void SetIgnoreLastDay(bool ignore);
    const wxArrayInt& GetEventTextMargins() const { return m_EventTextMargins; }
    const wxArrayInt& GetEventAreaMargins() const { return m_EventAreaMargins; }
    int GetEventMaxHeight() const { return m_EventMaxHeight; }
    unsigned GetLayout() const { return m_Layout; }
    int GetMonthOffset() const { return m_MonthOffset; }
    bool IsAbsoluteMonth() const { return m_AbsoluteMonth; }
    const std::vector<CItem*>& GetEventBoxes() const { return m_EventBoxes; }

    // ---- layouts (ItemCalendarLayouts.cpp) ----

    // What an enumerator hands back: the day hit (invalid for none) and the
    // area drawn (empty when nothing was drawn).
    struct EnumResult
    {
        wxDateTime m_Date;
        wxRect m_Drawn;
    };
    // Only the rows from fromRow up to (not including) toRow.
    void EnumDaysGrid(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result,
                      int fromRow = 0, int toRow = INT_MAX);
    void EnumDaysHorizontal(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result);
    void EnumDaysVertical(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result);
    void EnumDaysFree(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result);
    // The enumerator of the current layout; false for a layout outside 0-3.
    bool EnumDays(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result);
    // The day of the first shown cell that contains the point; invalid
    // when none does.
    wxDateTime HitTest(const wxPoint& point);
    // The first cell of the GRID layout and its date.
    wxRect GetFirstDayRect();
    wxDateTime GetFirstDrawnDate();

    // ---- drawing (ItemCalendarDrawing.cpp) ----

    wxRect DrawItem(const wxString& text, int frame, wxBitmap& target, AppearanceItem* appearance,
                    const wxRect& textRect, const wxRect& cellRect);
    wxRect DrawItems(const wxString& text, int frame, wxBitmap& target, const CAppearanceItemArray& list,
                     const wxRect& rect);
    // Draws the day's template items now and queues its appearance records.
    void DrawDay(const wxDateTime& date, const wxDateTime& displayDate, wxBitmap& target, const wxRect& cell);
    // Draws and deletes the queued records, then the event boxes.
    wxRect DrawAllDays(wxBitmap& target, bool sample);
    // The category records of the day's items for the day cells, in the
    // order of the items. Each item's are worked out once in a Draw (a
    // series shows on many days of the month) and kept until
    // ForgetDayCategories. A gather in steps works them out ahead, for the
    // drawing that follows it (PrepareLooks).
    void DayCategories(const CComponentArray& components, const wxString& windowId,
                       std::vector<const CAppearanceItemArray*>& looks);
    void ForgetDayCategories();
    // After a gather in steps: the category records of the next days, until
    // the time has come (at least one day).
    void PrepareLooks(std::chrono::steady_clock::time_point until);
    // Ends the records worked out ahead: forgotten, and none to come.
    void ForgetLooks()
    {
        m_LooksRunning = false;
        m_LooksReady = false;
        ForgetDayCategories();
    }
    static int SortByLayer(DrawableCalendarItem** a, DrawableCalendarItem** b);
    // The editor's preview of a category: day number n in a cell of the
    // size (an empty category name: the plain events look).
    void DrawSampleDay(wxBitmap* target, int dayNumber, const wxSize& size, const wxString& category);

    // ---- events (ItemCalendarEvents.cpp) ----

    // Queries the day, stores the result in the day cache and adds the new
    // events to the positions when given.
    void GatherEvents(const wxDateTime& date, CEventPositionArray* positions);
    // The cached events of the day (empty when it was not gathered).
    CComponentArray GetComponentsForDay(const wxDateTime& date);
    // Whether CreateScheduleEvents would give no box of a row of the cell a
    // height (laid out across) when the boxes take at least `rows` rows.
    bool RowBoxesHaveNoHeight(const wxRect& cell, int rows) const;
    void CreateScheduleEvents(const wxDateTime& firstDate, CEventPositionArray& positions, const wxRect& cell,
                              int eventRows, int lastDay, bool vertical);
    void CreateEvent(CalendarComponent* component, const wxRect& box, const wxDateTime& occurrence);
    static int DayKey(const wxDateTime& date);
    // Store queries made by gathering since the calendar was made.
    long long GetStoreQueryCount() const { return m_StoreQueries; }
    // Gathers again when the store dropped or replaced items since the
    // cache was filled, so that no dropped component is used; true when
    // the cache was current. The event boxes then stand in the calendar's
    // present frame (AlignEventBoxes).
    bool EnsureCurrent();
    // Moves the event boxes (and the drag image) by as much as the
    // calendar's rectangle moved since they were placed. A group moves its
    // children into the window's frame while it hands them an event or a
    // drawing and back afterwards; boxes and cells must share one frame.
    void AlignEventBoxes();

    // ---- interaction (ItemCalendarInteraction.cpp) ----

    void CreateDragItem();
    // Lays the drag image out into the cell under the point; true when it
    // moved to another cell.
    bool RepositionDragItem(const wxPoint& point);
    void DeleteDragItems();
    bool IsDragging() const { return m_DragImage != nullptr; }

    // ---- day menu (ItemCalendarMenu.cpp) ----

    // With always a day without items gets a menu too.
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text, bool always);
    // A day menu lists at most this many entries of each kind, so that the
    // edit ids (200 + i) never reach the delete ids (300 + i).
    static constexpr int c_MaxMenuItems = 100;

private:
    // The window's per-window settings; the built-in value without a window
    // or a settings model.
    int WindowInt(CConfigSetting<int> CConfig::*setting, int fallback) const;
    bool WindowBool(CConfigSetting<bool> CConfig::*setting, bool fallback) const;
    wxString WindowText(CConfigSetting<wxString> CConfig::*setting) const;
    wxString WindowId() const;
    // Skin name, "::", window id: the editors' window reference.
    wxString WindowKey() const;
    ComponentFilter MakeFilter() const;
    bool HasEventBar() const;
    CCalendarManager* Store() const;

    void DeleteEventBoxes();
    void DeleteDayCache();
    // Whether the day cache holds one of the changed records.
    bool DayCacheHolds(const StoreChanges& changes) const;
    // Fills the day cache and the boxes afresh.
    void Gather();
    // A gather's first part: the caches emptied, the store and generation
    // noted. Ends a gather in steps that runs.
    void StartGather();
    // What every step of a gather prepares, for the filter that serves its
    // days, and frees at its end.
    void BeginGatherStep(const ComponentFilter& filter);
    void EndGatherStep();
    // The next rows of a grid's gather in steps, until the time has come
    // (at least one row).
    void GatherRows(std::chrono::steady_clock::time_point until);
    // Whether the store is the one, at the generation, the caches were
    // filled at.
    bool GatheredAtStore() const;
    int GridRows() const { return 6 + m_PreShowCount + m_PostShowCount; }
    // Everything a gather depends on besides the store's generation.
    struct GatherInputs
    {
        bool m_Valid = false;
        long long m_Display = 0;
        long long m_First = 0;
        long long m_Today = 0;
        wxRect m_Rect;
        int m_FirstWeekday = 0;
        // What the boxes' texts show and which tasks the day queries find.
        int m_TextSettings = 0;
        // The window's filters and the time format.
        wxString m_Filter;
        bool operator==(const GatherInputs& other) const
        {
            return m_Valid && other.m_Valid && m_Display == other.m_Display && m_First == other.m_First &&
                   m_Today == other.m_Today && m_Rect == other.m_Rect && m_FirstWeekday == other.m_FirstWeekday &&
                   m_TextSettings == other.m_TextSettings && m_Filter == other.m_Filter;
        }
    };
    GatherInputs GatherKey();
    void Invalidate()
    {
        m_GatherKey.m_Valid = false;
        m_GatherRunning = false;
        ForgetLooks();
    }

    // One cell of an enumerator; true when a hit test found it.
    bool DoCell(eItemAction action, const wxDateTime& date, const wxRect& cell, wxBitmap* bitmap,
                const wxPoint* point, const wxDateTime& displayDate, EnumResult& result,
                CEventPositionArray* positions, bool joinDrawn);
    // Week number of the date after WeekNumberDelta (Monday-first weeks).
    int WeekNumber(const wxDateTime& date, int weekNumberDelta) const;
    void DrawWeekNumberInCell(const wxDateTime& date, wxBitmap& target, const wxRect& cell, int weekNumberDelta,
                              int firstWeekday, EnumResult& result);
    void EnumDaysLine(bool vertical, eItemAction action, wxBitmap* bitmap, const wxPoint* point,
                      EnumResult& result);
    // The cell under a point of the GRID layout.
    wxDateTime CellDate(const wxPoint& point);
    // Writes the drop of the occurrence that starts at `grabbed` into the
    // calendars; false when nothing was written.
    bool MoveEvent(CalendarComponent* component, const wxDateTime& grabbed, const wxPoint& drop);
    CItemScheduleEvent* BoxAt(const wxPoint& point) const;
    void SendDayEvent(LUA_EVENTS id, const wxDateTime& day);

    unsigned m_Layout = LAYOUT_GRID;
    wxArrayInt m_DayCoordinates;
    wxArrayInt m_WeekdayCoordinates;
    bool m_Abbreviate = true;
    bool m_InitialOnly = false;
    wxString m_ShowMonth;
    int m_MonthOffset = 0;
    bool m_AbsoluteMonth = false;
    int m_PreShowCount = 0;
    int m_PostShowCount = 0;
    bool m_KeepTodayInPlace = false;
    bool m_ShowPreExDays = true;
    bool m_ShowPostExDays = true;
    bool m_Separate = false;
    bool m_FirstDayOnly = false;
    bool m_IgnoreFirstDay = false;
    bool m_IgnoreLastDay = false;
    int m_WeekNumberWidth = 0;
    int m_WeekdayHeaderHeight = 0;
    int m_WeekdayHeaderWidth = 0;
    int m_DayHeight = 0;
    int m_DayWidth = 0;
    wxArrayInt m_EventTextMargins;
    wxArrayInt m_EventAreaMargins;
    int m_EventMaxHeight = -1;
    bool m_IgnoreCategories = false;
    wxArrayInt m_EventsMargins;
    CDrawableCalendarItemArray m_Drawables;
    CAppearanceContainer m_Appearances;
    CCalendarItems m_Items;
    std::vector<CItem*> m_EventBoxes; // owned
    // Where the calendar's rectangle stood when the boxes were placed.
    wxPoint m_BoxOrigin;
    CComponentArrayMap m_DayCache;
    // Every occurrence of the days of m_DayCache on which a series has
    // several (the cells show each item once); their tooltips list each.
    std::unordered_map<int, CDayOccurrenceArray> m_DayOccurrences;
    // What DayCategories worked out in the running Draw, or ahead of the
    // next one (m_LooksRunning: days still to do from m_LooksNextDay on;
    // m_LooksReady: every day done); owned.
    std::unordered_map<const CalendarComponent*, CAppearanceItemArray> m_DayCategories;
    bool m_LooksRunning = false;
    bool m_LooksReady = false;
    int m_LooksNextDay = 0;
    // The skin categories' change count the looks were worked out at.
    unsigned long long m_LooksCategories = 0;
    // The categories' change count; 0 without a skin.
    unsigned long long CategoriesChangeCount() const;
    CItemImage* m_DragImage = nullptr;
    CItemScheduleEvent* m_DraggedBox = nullptr; // not owned
    bool m_DragMoved = false;
    wxDateTime m_PressDate;
    wxPoint m_PressPoint;
    long long m_LastWheelTime = 0;

    // The gather cache: the store and generation the day cache was filled
    // at, and what else it depended on (empty: not filled).
    CCalendarManager* m_GatherStore = nullptr;
    unsigned m_GatherGeneration = 0;
    GatherInputs m_GatherKey;
    const ComponentFilter* m_GatherFilter = nullptr; // set while a gather runs
    // A grid's gather in steps (GatherDataUntil): the next row and what the
    // gather depends on, taken at its start.
    bool m_GatherRunning = false;
    int m_GatherNextRow = 0;
    GatherInputs m_RunningKey;
    // While a gather runs: each box template prepared once for it
    // (CItemScheduleEvent::PrepareBox); owned.
    std::unordered_map<const CItem*, CItemScheduleEvent*> m_PreparedBoxes;
    // The events already among the positions of the current row or day, as
    // pairs of item and occurrence start: a table of open slots, at most
    // half full, emptied by clearing the slots it used. A row of a dense
    // month lists thousands of pairs, and a node set would allocate each.
    class ListedSet
    {
    public:
        void Clear();
        // False when the pair is in the set already.
        bool Insert(const CalendarComponent* item, long long start);

    private:
        struct Slot
        {
            const CalendarComponent* m_Item = nullptr; // null: free
            long long m_Start = 0;
        };
        size_t SlotOf(const CalendarComponent* item, long long start) const;
        std::vector<Slot> m_Slots; // a power of two long
        std::vector<size_t> m_Used;
    };
    ListedSet m_Listed;
    long long m_StoreQueries = 0;
};
