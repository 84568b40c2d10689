// The four layouts of the month calendar: each enumerator walks the shown
// cells in order and hit-tests, adds tooltips, draws or gathers each one.

#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ItemGeometry.h"
#include "ItemImage.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "Log.h"
#include "TimeConverter.h"

namespace
{
// The % of C++ keeps the sign of a negative value: -1 % 7 is -1, which becomes 6 here. Weekday
// differences can be negative, so plain % would not do.
int Mod7(int value)
{
    return ((value % 7) + 7) % 7;
}

bool SameMonth(const wxDateTime& a, const wxDateTime& b)
{
    // The year counts too, or the same month of another year would pass as shown.
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}
} // namespace

// Runs one action over the shown days of the current layout and collects the outcome in result.
// False means an unknown layout, for which nothing was walked.
bool CItemCalendar::EnumDays(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result)
{
    switch (m_Layout)
    {
    case LAYOUT_GRID:
        EnumDaysGrid(action, bitmap, point, result);
        return true;
    case LAYOUT_HORIZONTAL:
        EnumDaysHorizontal(action, bitmap, point, result);
        return true;
    case LAYOUT_VERTICAL:
        EnumDaysVertical(action, bitmap, point, result);
        return true;
    case LAYOUT_FREE:
        EnumDaysFree(action, bitmap, point, result);
        return true;
    default:
        return false;
    }
}

// The date stays invalid when no cell contains the point. Days left out of the grid are not
// tested, so a click on their empty cells also gives an invalid date.
wxDateTime CItemCalendar::HitTest(const wxPoint& point)
{
    EnumResult result;
    EnumDays(ITEM_ACTION_HITTEST, nullptr, &point, result);
    return result.m_Date;
}

wxRect CItemCalendar::Draw(wxBitmap& target)
{
    const wxDateTime display = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    if (CLog::c_Mask & LOG_DEBUG)
        CLog::DebugArgs(L"CItemCalendar::Draw(%s):  %s", m_ID.wc_str(),
                        CUtil::FormatDate(display, false).wc_str());
    // The day cache and boxes have to match the store before the cells are walked.
    EnsureCurrent();
    EnumResult result;
    // The items' looks hold for this drawing only: the items, the skin and
    // the settings may change before the next. Those a gather in steps
    // worked out just before serve it.
    const bool ahead = (m_LooksReady || m_LooksRunning) && m_LooksCategories == CategoriesChangeCount();
    // Clearing both flags also stops looks still being prepared in steps: GatherDataUntil then
    // sees nothing running.
    m_LooksReady = false;
    m_LooksRunning = false;
    // Looks prepared ahead serve only while the category count is the one they were made with;
    // otherwise they are dropped and worked out during the drawing.
    if (!ahead)
        ForgetDayCategories();
    const bool drawn = EnumDays(ITEM_ACTION_DRAW, &target, nullptr, result);
    ForgetDayCategories();
    if (!drawn)
        return wxRect();
    // Drawn last so that the dragged image lies over the days and boxes.
    if (m_DragImage)
        JoinRect(result.m_Drawn, m_DragImage->Draw(target));
    return result.m_Drawn;
}

// With event boxes each box gets its own tooltip; without them each day cell gets one that lists
// the day's items. Both go into m_Tooltips.
void CItemCalendar::AddTooltips()
{
    // Gathers first where needed, since a rebuild would delete the boxes walked below.
    EnsureCurrent();
    if (!HasEventBar())
    {
        EnumResult result;
        EnumDays(ITEM_ACTION_TOOLTIPS, nullptr, nullptr, result);
        return;
    }
    IItemServices* services = GetItemServices();
    if (!services || !services->HasTooltipWindow())
        return;
    for (CItem* item : m_EventBoxes)
    {
        CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(item);
        if (!box || !box->GetComponent())
            continue;
        // The occurrence the box stands for, with its own times.
        TooltipClient* record = services->CreateOccurrenceTooltip(
            CDayOccurrenceArray{DayOccurrence{box->GetComponent(), box->GetOccurrence(), 0}}, m_Window,
            box->GetRect(), box->GetDate());
        if (record)
            m_Tooltips.push_back(record);
    }
}

// Carries out one action for one day. True means a hit and ends the caller's walk; every other
// case returns false so that the walk goes on. Only gathering uses positions, and only drawing
// uses joinDrawn.
bool CItemCalendar::DoCell(eItemAction action, const wxDateTime& date, const wxRect& cell, wxBitmap* bitmap,
                           const wxPoint* point, const wxDateTime& displayDate, EnumResult& result,
                           CEventPositionArray* positions, bool joinDrawn)
{
    switch (action)
    {
    case ITEM_ACTION_HITTEST:
        // The first cell containing the point wins, which matters where cells can overlap, as with
        // freely placed days.
        if (point && cell.Contains(*point))
        {
            if (m_Layout == LAYOUT_GRID && (CLog::c_Mask & LOG_DEBUG))
                CLog::DateTime(LOG_DEBUG, "Hit Date:", date, false);
            result.m_Date = date;
            return true;
        }
        return false;
    case ITEM_ACTION_TOOLTIPS:
    {
        IItemServices* services = GetItemServices();
        if (!services || !services->HasTooltipWindow())
            return false;
        // Every occurrence of the day has its entry.
        CDayOccurrenceArray occurrences;
        if (m_Layout == LAYOUT_FREE)
        {
            // FREE asks the store afresh for every day.
            CCalendarManager* store = Store();
            if (store)
            {
                const ComponentFilter filter = MakeFilter();
                m_StoreQueries++;
                store->GetOccurrences(occurrences, date,
                                      CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS,
                                      &filter);
            }
        }
        else
        {
            // GatherEvents keeps this list only for days on which an item occurs more than once.
            // For all other days the cached items are enough.
            auto several = m_DayOccurrences.find(DayKey(date));
            if (several != m_DayOccurrences.end())
                occurrences = several->second;
            else
            {
                // The records' occurrences are those of the last day asked:
                // each item shows its own times.
                for (CalendarComponent* component : GetComponentsForDay(date))
                    occurrences.push_back(DayOccurrence{component, wxDateTime(), 0});
            }
        }
        TooltipClient* record = services->CreateOccurrenceTooltip(occurrences, m_Window, cell, date);
        // No record means no tooltip was made for the day, and nothing is kept.
        if (record)
            m_Tooltips.push_back(record);
        return false;
    }
    case ITEM_ACTION_DRAW:
        if (bitmap)
        {
            DrawDay(date, displayDate, *bitmap, cell);
            // The free layout passes false, so its day cells are not counted in the drawn area.
            if (joinDrawn)
                JoinRect(result.m_Drawn, cell);
        }
        return false;
    case ITEM_ACTION_GATHER:
        // Without positions the day's items are still cached; just the list for the boxes is
        // skipped.
        GatherEvents(date, positions);
        return false;
    }
    return false;
}

// ---- GRID ----

wxDateTime CItemCalendar::GetFirstDrawnDate()
{
    wxDateTime date = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    const int firstWeekday = WindowInt(&CConfig::m_FirstWeekday, 1);
    // Steps back to the start of the week. With weeks from Monday (1), a display date on Friday
    // (5) goes back 4 days, and one on Sunday (0) goes back Mod7(-1), which is 6.
    CUtil::SubtractDays(date, Mod7(static_cast<int>(date.GetWeekDay()) - firstWeekday));
    // Each extra week shown before the month adds one row above it.
    if (m_PreShowCount != 0)
        CUtil::SubtractDays(date, 7 * m_PreShowCount);
    // Shifts the grid by whole weeks so that today stays in the same row. With one extra week
    // before and today 17 days after the first date, 17 days hold 2 full weeks, less 1 gives a
    // shift of 1. Today then stands 10 days in, in the second row.
    if (m_KeepTodayInPlace)
    {
        // Truncated toward zero at both steps: with today before the first
        // date the grid starts a week later than a floor would give.
        const long long minutes = (CClock::Now() - date).GetMilliseconds().GetValue() / 60000;
        const long long weeks = minutes / 10080 - m_PreShowCount;
        date += wxDateSpan::Weeks(static_cast<int>(weeks));
    }
    return date;
}

namespace
{
// The cell geometry of the GRID layout.
struct GridGeometry
{
    bool m_WeekNumbers;
    bool m_Weekdays;
    // Includes the week number column, so this is 7 or 8.
    int m_Columns;
    // Includes the row of weekday names where there is one.
    int m_Rows;
    int m_CellWidth;
    int m_CellHeight;
    // The week number column and the weekday row may have sizes of their own; otherwise these two
    // equal the cell size.
    int m_FirstWidth;
    int m_FirstHeight;
};

// Divides the rectangle into equal cells. Integer division leaves spare pixels at the right and
// bottom. A width of 300 with a week number column of 20 gives cells of 40; without a set width,
// 300 / 8 gives 37 for every column.
GridGeometry MakeGrid(const wxRect& rect, bool weekNumbers, bool weekdays, int rows, int weekNumberWidth,
                      int headerHeight)
{
    GridGeometry g;
    g.m_WeekNumbers = weekNumbers;
    g.m_Weekdays = weekdays;
    g.m_Columns = 7 + (weekNumbers ? 1 : 0);
    g.m_Rows = rows + (weekdays ? 1 : 0);
    // Keeps the divisions by the row count below from dividing by zero.
    if (g.m_Rows < 1)
        g.m_Rows = 1;
    if (weekNumbers && weekNumberWidth > 0)
    {
        g.m_CellWidth = (rect.width - weekNumberWidth) / 7;
        g.m_FirstWidth = weekNumberWidth;
    }
    else
    {
        g.m_CellWidth = rect.width / g.m_Columns;
        g.m_FirstWidth = g.m_CellWidth;
    }
    if (weekdays && headerHeight > 0)
    {
        // The header is taken off the height and off the row count: a height of 260 with a header
        // of 20 and six rows of days gives 240 / 6 = 40. The lower bound of 1 covers a grid with
        // no row of days.
        g.m_CellHeight = (rect.height - headerHeight) / std::max(1, g.m_Rows - 1);
        g.m_FirstHeight = headerHeight;
    }
    else
    {
        g.m_CellHeight = rect.height / g.m_Rows;
        g.m_FirstHeight = g.m_CellHeight;
    }
    return g;
}
} // namespace

// The cell of the first drawn date, right of the week numbers and below the weekday names.
// CellDate and RepositionDragItem measure the mouse from it. It is worked out anew on every call
// and so follows m_Rect.
wxRect CItemCalendar::GetFirstDayRect()
{
    const GridGeometry g = MakeGrid(m_Rect, m_Appearances.HasAppearance(CALENDAR_WEEKNUMS),
                                    m_Appearances.HasAppearance(CALENDAR_WEEKDAYS),
                                    6 + m_PreShowCount + m_PostShowCount, m_WeekNumberWidth, m_WeekdayHeaderHeight);
    return wxRect(m_Rect.x + (g.m_WeekNumbers ? g.m_FirstWidth : 0), m_Rect.y + (g.m_Weekdays ? g.m_FirstHeight : 0),
                  g.m_CellWidth, g.m_CellHeight);
}

// The delta moves the date by whole weeks before the number is read, instead of being added to the
// number. At the end of the year the result therefore runs on into the next year's weeks rather
// than past the last one.
int CItemCalendar::WeekNumber(const wxDateTime& date, int weekNumberDelta) const
{
    wxDateTime shown = date;
    if (weekNumberDelta != 0)
        CUtil::AddDays(shown, 7 * weekNumberDelta);
    // Day 366 is 31 December of a leap year; it takes the number of the following 1 January.
    if (shown.GetDayOfYear() == 366)
        CUtil::AddDays(shown, 1);
    return shown.GetWeekOfYear(wxDateTime::Monday_First);
}

// Walks the grid row by row. The range from fromRow up to but not including toRow picks the rows
// of days, so that GatherRows can take one row per call. The weekday names and week numbers do not
// depend on that range and belong to drawing alone.
void CItemCalendar::EnumDaysGrid(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result,
                                 int fromRow, int toRow)
{
    // Days outside the month need this appearance as well as their own setting to be shown.
    const bool hasExDays = m_Appearances.HasAppearance(CALENDAR_EXDAYS);
    const int dayRows = GridRows();
    const GridGeometry g = MakeGrid(m_Rect, m_Appearances.HasAppearance(CALENDAR_WEEKNUMS),
                                    m_Appearances.HasAppearance(CALENDAR_WEEKDAYS), dayRows, m_WeekNumberWidth,
                                    m_WeekdayHeaderHeight);
    const int firstWeekday = WindowInt(&CConfig::m_FirstWeekday, 1);
    const wxDateTime display = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    const wxDateTime first = GetFirstDrawnDate();
    const int firstColumn = g.m_WeekNumbers ? 1 : 0;
    const int firstRow = g.m_Weekdays ? 1 : 0;
    // Columns and rows count from the grid's corner, headers included, so callers add firstColumn
    // and firstRow for a day.
    auto cellRect = [&](int column, int row)
    {
        return wxRect(m_Rect.x + CalcX(column, g.m_FirstWidth, g.m_CellWidth),
                      m_Rect.y + CalcY(row, g.m_FirstHeight, g.m_CellHeight), g.m_CellWidth, g.m_CellHeight);
    };

    if (action == ITEM_ACTION_DRAW && bitmap)
    {
        if (g.m_Weekdays)
        {
            const CAppearanceItemArray names = m_Appearances.GetAppearances(CALENDAR_WEEKDAYS);
            for (int c = 0; c < 7; c++)
            {
                // Starts at the configured weekday and wraps: with Monday (1) first, the last
                // column is (1 + 6) mod 7 = 0, Sunday.
                const int weekday = Mod7(firstWeekday + c);
                const wxRect rect(m_Rect.x + CalcX(c + firstColumn, g.m_FirstWidth, g.m_CellWidth), m_Rect.y,
                                  g.m_CellWidth, g.m_FirstHeight);
                JoinRect(result.m_Drawn,
                     DrawItems(CUtil::GetWeekdayName(weekday, m_Abbreviate, m_InitialOnly, true), weekday + 1,
                               *bitmap, names, rect));
            }
        }
        if (g.m_WeekNumbers)
        {
            const CAppearanceItemArray numbers = m_Appearances.GetAppearances(CALENDAR_WEEKNUMS);
            const int delta = WindowInt(&CConfig::m_WeekNumberDelta, 0);
            wxDateTime monday = first;
            // Each row is numbered by the Monday inside it. Weeks from Monday need no step, weeks
            // from Sunday (0) need 1 day, and weeks from Saturday (6) need 2.
            CUtil::AddDays(monday, Mod7(8 - firstWeekday));
            for (int r = 0; r < dayRows; r++)
            {
                const int number = WeekNumber(monday, delta);
                const wxRect rect(m_Rect.x, m_Rect.y + CalcY(r + firstRow, g.m_FirstHeight, g.m_CellHeight),
                                  g.m_FirstWidth, g.m_CellHeight);
                JoinRect(result.m_Drawn, DrawItems(wxString::Format("%i", number), number, *bitmap, numbers, rect));
                CUtil::AddDays(monday, 7);
                // The date already stands at the next row's Monday. Unless later days are shown,
                // numbering ends when that Monday lies outside the displayed month.
                if (!(hasExDays && m_ShowPostExDays) && monday.GetMonth() != display.GetMonth())
                    break;
            }
        }
    }

    // Without an event bar, gathering fills the day cache only and lays out no boxes.
    const bool boxes = action == ITEM_ACTION_GATHER && HasEventBar();
    CEventPositionArray positions;
    wxDateTime date = first;
    for (int r = 0; r < dayRows; r++)
    {
        if (r < fromRow || r >= toRow)
        {
            // Skipped rows still advance the date, or the first row of the range would get the
            // wrong days.
            for (int c = 0; c < 7; c++)
                CUtil::AddDays(date, 1);
            continue;
        }
        // Boxes are placed by their distance in days from the row's first day, whether or not that
        // day is shown.
        const wxDateTime rowFirst = date;
        for (int c = 0; c < 7; c++)
        {
            bool shown = SameMonth(date, display);
            // Days after the month and days before it have separate settings.
            if (!shown && hasExDays)
                shown = date > display ? m_ShowPostExDays : m_ShowPreExDays;
            // Only a hit test leaves here, and it fills no positions, so none are left undeleted.
            if (shown && DoCell(action, date, cellRect(c + firstColumn, r + firstRow), bitmap, point, display, result,
                                boxes ? &positions : nullptr, true))
                return;
            CUtil::AddDays(date, 1);
        }
        if (boxes)
        {
            // A row of more events than its cells have pixels gets no box:
            // the columns are not worked out for nothing.
            const wxRect cell = cellRect(firstColumn, r + firstRow);
            if (!RowBoxesHaveNoHeight(cell, LeastDateColumns(positions)))
            {
                // Works out how events that overlap share the height of the row. The count
                // returned is the number of lines the cell is divided into; 0 means nothing to
                // place.
                const int rows = CheckEventOverlap(positions, true);
                // The limit of 6 ends boxes at the row's last day. In weeks from Monday, a timed
                // event from Friday to Tuesday gets a box of three days here and, listed again for
                // the next row, one of two days there.
                if (rows > 0)
                    CreateScheduleEvents(rowFirst, positions, cell, rows, 6, false);
            }
            // Emptying the list per row also makes GatherEvents forget what it has listed, which
            // lets an event that continues get a box in the next row.
            DeleteEventPositions(positions);
        }
    }
    // Comes after the cells, so what it paints lies over them.
    if (action == ITEM_ACTION_DRAW && bitmap)
        JoinRect(result.m_Drawn, DrawAllDays(*bitmap, false));
}

// ---- HORIZONTAL and VERTICAL ----

void CItemCalendar::DrawWeekNumberInCell(const wxDateTime& date, wxBitmap& target, const wxRect& cell,
                                         int weekNumberDelta, int firstWeekday, EnumResult& result)
{
    if (!m_Appearances.HasAppearance(CALENDAR_WEEKNUMS))
        return;
    // This and the next two tests thin out the numbers: only on the first day of each week, not on
    // the 1st, not on the month's last day. They combine, so a day has to pass every one that is
    // switched on.
    if (m_FirstDayOnly && static_cast<int>(date.GetWeekDay()) != firstWeekday)
        return;
    if (m_IgnoreFirstDay && date.GetDay() == 1)
        return;
    if (m_IgnoreLastDay && date.GetDay() == wxDateTime::GetNumberOfDays(date.GetMonth(), date.GetYear()))
        return;
    const CAppearanceItemArray numbers = m_Appearances.GetAppearances(CALENDAR_WEEKNUMS);
    wxRect rect = cell;
    // The first appearance's offset moves the rectangle for all of them.
    if (!numbers.empty() && numbers[0]->offset.size() >= 2)
        rect.Offset(numbers[0]->offset[0], numbers[0]->offset[1]);
    const int number = WeekNumber(date, weekNumberDelta);
    JoinRect(result.m_Drawn, DrawItems(wxString::Format("%i", number), number, target, numbers, rect));
}

// Serves both one-line layouts: the days run along one side of the rectangle, and the weekday
// names take a strip across the other. Swapping the two directions at the start keeps the rest the
// same for both.
void CItemCalendar::EnumDaysLine(bool vertical, eItemAction action, wxBitmap* bitmap, const wxPoint* point,
                                 EnumResult& result)
{
    const bool weekdays = m_Appearances.HasAppearance(CALENDAR_WEEKDAYS);
    const int along = vertical ? m_Rect.height : m_Rect.width;
    const int across = vertical ? m_Rect.width : m_Rect.height;
    const int headerSetting = vertical ? m_WeekdayHeaderWidth : m_WeekdayHeaderHeight;
    // The divisor is 31 for every month, so the cells keep their size from month to month and a
    // shorter month leaves the end empty. 620 pixels give cells of 20, and February with 28 days
    // fills 560.
    const int cell = along / 31;
    int header = 0;
    int days = across;
    if (weekdays)
    {
        // A set size goes to the names and the rest to the days; without one, each gets half.
        if (headerSetting > 0)
        {
            header = headerSetting;
            days = across - header;
        }
        else
        {
            header = across / 2;
            days = across / 2;
        }
    }
    auto cellRect = [&](int i)
    {
        return vertical ? wxRect(m_Rect.x + header, m_Rect.y + i * cell, days, cell)
                        : wxRect(m_Rect.x + i * cell, m_Rect.y + header, cell, days);
    };
    auto headerRect = [&](int i)
    {
        return vertical ? wxRect(m_Rect.x, m_Rect.y + i * cell, header, cell)
                        : wxRect(m_Rect.x + i * cell, m_Rect.y, cell, header);
    };

    const wxDateTime display = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    const int firstWeekday = WindowInt(&CConfig::m_FirstWeekday, 1);
    // These lookups serve drawing alone and are spared for the other actions.
    const int delta = action == ITEM_ACTION_DRAW ? WindowInt(&CConfig::m_WeekNumberDelta, 0) : 0;
    const CAppearanceItemArray names =
        action == ITEM_ACTION_DRAW ? m_Appearances.GetAppearances(CALENDAR_WEEKDAYS) : CAppearanceItemArray();
    const bool boxes = action == ITEM_ACTION_GATHER && HasEventBar();
    CEventPositionArray positions;
    wxDateTime date = display;
    // The month's end stops the walk; 31 is just an upper bound.
    for (int i = 0; i < 31 && SameMonth(date, display); i++)
    {
        const wxRect rect = cellRect(i);
        if (action == ITEM_ACTION_DRAW && bitmap)
        {
            const int weekday = static_cast<int>(date.GetWeekDay());
            if (weekdays)
                JoinRect(result.m_Drawn,
                     DrawItems(CUtil::GetWeekdayName(weekday, m_Abbreviate, m_InitialOnly, true), weekday + 1,
                               *bitmap, names, headerRect(i)));
            DrawWeekNumberInCell(date, *bitmap, rect, delta, firstWeekday, result);
        }
        if (DoCell(action, date, rect, bitmap, point, display, result, boxes ? &positions : nullptr, true))
            return;
        if (boxes)
        {
            // Overlaps are worked out day by day here, so the number of lines can differ from one
            // day to the next.
            const int rows = CheckEventOverlap(positions, true);
            // Distances are counted from the display date, so the first cell is handed over and
            // not the current one. An event nine days after it is placed nine cells along, and i
            // keeps boxes from reaching past the current day.
            if (rows > 0)
                CreateScheduleEvents(display, positions, cellRect(0), rows, i, vertical);
            DeleteEventPositions(positions);
        }
        CUtil::AddDays(date, 1);
    }
    if (action == ITEM_ACTION_DRAW && bitmap)
        JoinRect(result.m_Drawn, DrawAllDays(*bitmap, false));
}

void CItemCalendar::EnumDaysHorizontal(eItemAction action, wxBitmap* bitmap, const wxPoint* point,
                                       EnumResult& result)
{
    EnumDaysLine(false, action, bitmap, point, result);
}

void CItemCalendar::EnumDaysVertical(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result)
{
    EnumDaysLine(true, action, bitmap, point, result);
}

// ---- FREE ----

void CItemCalendar::EnumDaysFree(eItemAction action, wxBitmap* bitmap, const wxPoint* point, EnumResult& result)
{
    int width = m_DayWidth;
    int height = m_DayHeight;
    // A width or height of 0 means the size of the day's own element, measured for "00" with the
    // first day appearance. Each is replaced separately, so a set width can go with a measured
    // height.
    if ((width == 0 || height == 0) && m_Appearances.HasAppearance(CALENDAR_DAYS))
    {
        const CAppearanceItemArray days = m_Appearances.GetAppearances(CALENDAR_DAYS);
        const wxSize size = GetElementSize(m_Skin, days[0], "00");
        if (width == 0)
            width = size.GetWidth();
        if (height == 0)
            height = size.GetHeight();
    }
    const wxDateTime display = GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
    const CAppearanceItemArray names =
        action == ITEM_ACTION_DRAW ? m_Appearances.GetAppearances(CALENDAR_WEEKDAYS) : CAppearanceItemArray();
    CEventPositionArray positions;
    wxDateTime date = display;
    for (int i = 0; i < 31 && SameMonth(date, display); i++)
    {
        // The coordinates are pairs of x and y, one per day, relative to the calendar's corner:
        // the third day (i = 2) reads entries 4 and 5.
        const wxRect rect(m_Rect.x + ValueAt(m_DayCoordinates, 2 * i),
                          m_Rect.y + ValueAt(m_DayCoordinates, 2 * i + 1), width, height);
        // The names have a place per day of the month, not per weekday, and are left out when no
        // places are given.
        if (action == ITEM_ACTION_DRAW && bitmap && !m_WeekdayCoordinates.empty())
        {
            const int weekday = static_cast<int>(date.GetWeekDay());
            const wxRect nameRect(m_Rect.x + ValueAt(m_WeekdayCoordinates, 2 * i),
                                  m_Rect.y + ValueAt(m_WeekdayCoordinates, 2 * i + 1), width, height);
            JoinRect(result.m_Drawn, DrawItems(CUtil::GetWeekdayName(weekday, m_Abbreviate, m_InitialOnly, true),
                                           weekday + 1, *bitmap, names, nameRect));
        }
        if (DoCell(action, date, rect, bitmap, point, display, result,
                   action == ITEM_ACTION_GATHER ? &positions : nullptr, false))
            return;
        if (action == ITEM_ACTION_GATHER)
        {
            // Days may stand anywhere, so no box can run through a row of cells: each day lays out
            // its own events from its own rectangle and date.
            const int rows = CheckEventOverlap(positions, true);
            if (rows > 0)
                CreateScheduleEvents(date, positions, rect, rows, 1, true);
            // The next day starts with an empty list, so an event that covers both is listed again
            // there.
            DeleteEventPositions(positions);
        }
        CUtil::AddDays(date, 1);
    }
    if (action == ITEM_ACTION_DRAW && bitmap)
        JoinRect(result.m_Drawn, DrawAllDays(*bitmap, false));
}
