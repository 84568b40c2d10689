/*
 * Answers questions about calendar items from plain records. A test turns a record into an opaque
 * handle with Item() or Calendar(), and the overrides cast the handle back and read the record's
 * fields at the time of the call. A record must therefore stay at its address while the code under
 * test holds its handle, and a field changed between two calls shows in the second answer.
 */
#pragma once

#include "CalendarAccess.h"

#include <wx/string.h>

#include <map>
#include <utility>
#include <vector>

// A calendar layer for tests of the core: items and calendars are plain
// records owned by the test and handed to the code under test as opaque
// pointers. Installs itself for its lifetime.
struct FakeCalendar
{
    wxString m_TimeZone;
    wxString m_VisualCategory;
    wxString m_PluginName = "iCalendar";
    bool m_Enabled = true;
    bool m_ReadOnly = false;
};

struct FakeItem
{
    icalcomponent* m_Component = nullptr;
    std::vector<FakeCalendar*> m_Calendars;
};

class FakeCalendarAccess : public ICalendarAccess
{
public:
    // The old layer is read before this one replaces it. Fakes that overlap must end in reverse
    // order of creation, or the restored pointer names one that is already gone.
    FakeCalendarAccess() : m_Previous(GetCalendarAccess()) { SetCalendarAccess(this); }
    ~FakeCalendarAccess() override { SetCalendarAccess(m_Previous); }

    // The handle is the record's address under another type; only ToItem() may turn it back, as no
    // real component lies behind it.
    static const CalendarComponent* Item(const FakeItem& item)
    {
        return reinterpret_cast<const CalendarComponent*>(&item);
    }
    static const CCalendarHandler* Calendar(const FakeCalendar& calendar)
    {
        return reinterpret_cast<const CCalendarHandler*>(&calendar);
    }

    icalcomponent* GetIcalComponent(const CalendarComponent* item) const override
    {
        return item ? ToItem(item)->m_Component : nullptr;
    }
    // Keeps the order and any duplicates of m_Calendars; a null item gives an empty list.
    std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const override
    {
        std::vector<CCalendarHandler*> calendars;
        if (item)
            for (FakeCalendar* calendar : ToItem(item)->m_Calendars)
                calendars.push_back(reinterpret_cast<CCalendarHandler*>(calendar));
        return calendars;
    }
    // Unlike the item queries, those on a calendar need a non-null handle.
    wxString GetTimeZone(const CCalendarHandler* calendar) const override
    {
        return ToCalendar(calendar)->m_TimeZone;
    }
    wxString GetVisualCategory(const CCalendarHandler* calendar) const override
    {
        return ToCalendar(calendar)->m_VisualCategory;
    }
    bool IsEnabled(const CCalendarHandler* calendar) const override
    {
        return ToCalendar(calendar)->m_Enabled;
    }
    bool IsReadOnly(const CCalendarHandler* calendar) const override
    {
        return ToCalendar(calendar)->m_ReadOnly;
    }
    // A plug-in name not in the map returns false and leaves both masks untouched; the default
    // "iCalendar" yields 0x900042F for events and 0x900244F for tasks.
    bool GetPluginFlags(const CCalendarHandler* calendar, int& eventFlags, int& taskFlags) const override
    {
        auto found = m_PluginFlags.find(ToCalendar(calendar)->m_PluginName);
        if (found == m_PluginFlags.end())
            return false;
        eventFlags = found->second.first;
        taskFlags = found->second.second;
        return true;
    }

    // Plug-in name -> (event mask, task mask).
    std::map<wxString, std::pair<int, int>> m_PluginFlags{{"iCalendar", {0x900042F, 0x900244F}}};

private:
    static const FakeItem* ToItem(const CalendarComponent* item)
    {
        return reinterpret_cast<const FakeItem*>(item);
    }
    static const FakeCalendar* ToCalendar(const CCalendarHandler* calendar)
    {
        return reinterpret_cast<const FakeCalendar*>(calendar);
    }

    ICalendarAccess* m_Previous;
};
