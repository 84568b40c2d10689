#pragma once

#include "Appearance.h"
#include "Item.h"

#include <wx/datetime.h>

#include <vector>

class CCalendarManager;
struct CalendarComponent;

// One event box of the day bar: its minutes of the day and its rectangle in
// window coordinates.
struct BarPosition
{
    int m_Start = 0;
    int m_End = 0;
    int m_X = 0;
    int m_Y = 0;
    int m_Width = 0;
    int m_Height = 0;
    CalendarComponent* m_Component = nullptr; // not owned

    wxRect GetRect() const { return wxRect(m_X, m_Y, m_Width, m_Height); }
};

// One day as a bar along a time axis from ScheduleStartHour to
// ScheduleEndHour: the day's events as boxes placed by their times, hour
// labels fitted between them and, on today's bar, a box that grows from the
// first hour up to now. The day is today moved by the window's schedule
// date offset. Times are minutes of the day (0 to 1440).
class CItemDayBar : public CItem
{
public:
    enum
    {
        LAYOUT_HORIZONTAL = 1,
        LAYOUT_VERTICAL = 2,
    };
    // Appearance groups.
    enum
    {
        DAYBAR_TIMEAREA = 0,
        DAYBAR_EVENTAREA = 1,
        DAYBAR_CURRENTTIME = 2,
    };

    CItemDayBar(CSkin* skin, IItemWindow* window);
    explicit CItemDayBar(const CItemDayBar* other);
    ~CItemDayBar() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void Initialize(const wxSize& windowSize) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    bool RedrawOnMonthChange() override { return false; }
    // From the bars of the last build and the day the changed items may
    // occur on.
    bool ShowsChanged(const StoreChanges& changes) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The day the bar shows: today plus the window's schedule date offset,
    // at midnight.
    wxDateTime GetDay() const;
    // The minute of the day of the time: 0 before the day, 1440 from the
    // next midnight on, 0 for an invalid time.
    static int GetMinutes(const wxDateTime& day, const wxDateTime& time);
    void AddGapsToEvents();
    int PosToTime(int position, const wxArrayInt& margins) const;
    int TimeToPos(int minute, const wxArrayInt& margins) const;
    void DrawEvents(wxBitmap& target);
    void DrawTimes(wxBitmap& target);
    void DrawNow(wxBitmap& target);
    wxRect DrawAppearance(wxBitmap& target, const CAppearanceItemArray& list, const wxRect& rect,
                          const wxString& text);
    wxRect DrawAppearance(wxBitmap& target, AppearanceItem* appearance, const wxRect& rect, const wxString& text);
    wxRect DrawTime(int hour, const wxRect& rect, AppearanceItem* appearance, wxBitmap& target);
    void FitTime(int minute, wxRect& label, int& lastLabelEnd, int gap, const wxRect& endLabel, int limit,
                 AppearanceItem* appearance, wxBitmap& target);
    // The hour label of the clock form the skin asks for: "%i", or in
    // 12-hour form "12 AM" ... "11 PM".
    wxString FormatHour(int hour, bool bitmapFont) const;
    static int SortStart(BarPosition** a, BarPosition** b);
    static int SortLength(BarPosition** a, BarPosition** b);

    CAppearanceContainer& GetAppearances() { return m_Appearances; }
    const std::vector<BarPosition*>& GetBars() const { return m_Bars; }
    int GetFirstMinute() const { return m_FirstMinute; }
    int GetLastMinute() const { return m_LastMinute; }
    unsigned GetLayout() const { return m_Layout; }

private:
    void DeleteBars();
    // The day's events as bars, from one store query.
    void BuildBars();
    // Builds the bars again when the store dropped or replaced items since
    // they were built.
    void EnsureCurrent();
    CCalendarManager* Store() const;
    wxString WindowKey() const;
    // The bar under the point, shortest first; null when none.
    BarPosition* BarAt(const wxPoint& point);

    int m_FirstMinute = 0;
    int m_LastMinute = 0;
    unsigned m_Layout = LAYOUT_HORIZONTAL;
    bool m_AmPm = false;
    bool m_ShowText = true;
    wxArrayInt m_TimeAreaMargins;
    wxArrayInt m_EventAreaMargins;
    wxArrayInt m_CurrentTimeMargins;
    std::vector<BarPosition*> m_Bars; // owned
    CAppearanceContainer m_Appearances;

    bool m_Built = false;
    CCalendarManager* m_BuiltStore = nullptr;
    unsigned m_BuiltGeneration = 0;
    wxDateTime m_BuiltDay;
};
