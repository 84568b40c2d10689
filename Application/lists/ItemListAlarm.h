#pragma once

#include "ItemList.h"

#include <wx/datetime.h>

// One listed alarm while the list is built.
struct SortableAlarmItem
{
    wxDateTime m_Time; // start of the occurrence the item's next alarm belongs to
    CalendarComponent* m_Component = nullptr; // not owned
};

// The list of the alarm window: for every item whose alarm the window shows
// now, a header row with the alarmed occurrence's date and the time until
// or since it ("Due in", "Overdue", "Due now"), then a row with the item's
// times, summary, location and calendars. A double click opens the item's
// editor; the menu offers the snooze times, dismissal, editing, moving and
// deleting. Group 0 is the item template, group 1 the header template.
// Main thread only.
class CItemListAlarm : public CItemList
{
public:
    enum
    {
        GROUP_ITEM = 0,
        GROUP_HEADER = 1,
    };

    CItemListAlarm(CSkin* skin, IItemWindow* window);
    explicit CItemListAlarm(const CItemListAlarm* other);

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    // "header." and "item." address the appearance records of groups 1 and 0.
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Ascending by time; an invalid time after every valid one.
    static bool SortSortableAlarmItem(const SortableAlarmItem& a, const SortableAlarmItem& b);
    // " (Due in 1 hour 30 minutes)", " (Overdue 1 day)", " (Due now)"; for
    // all-day items whole days only (a future day rounded up), nothing for
    // less than a day.
    static wxString CreateDueText(const wxDateTime& date, const wxDateTime& now, bool allDay);
    // The row text of an item: times, summary, years, location, calendars.
    wxString CreateItemText(CalendarComponent* component, const wxDateTime& occurrence);
};
