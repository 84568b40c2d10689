#pragma once

// What names a stored item while the event loop runs (a modal dialog, a
// menu, a message box, a download): a pointer into the store may be freed
// meanwhile, when another program changed a calendar file and the store
// merged it. The reference keeps the item's key in the store (a recurrence
// exception's key holds its RECURRENCE-ID), its kind and the names of its
// calendars, and finds the item again when it is used.

#include "CalendarComponent.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <vector>

class CCalendarManager;

class CItemReference
{
public:
    CItemReference() = default;
    // Reads what names the item; an empty reference for null.
    explicit CItemReference(const CalendarComponent* item);

    // The stored item as it is now; null when the store no longer holds it
    // under the key, when it became the other kind, or when none of the
    // calendars it was in holds it any more: then it was removed (or
    // replaced) by another program. Main thread.
    CalendarComponent* Find(CCalendarManager* store) const;

    bool IsEmpty() const { return m_Uid.empty(); }
    const wxString& GetUid() const { return m_Uid; }
    const wxArrayString& GetCalendars() const { return m_Calendars; }

    // References to the items, in their order (null entries left out).
    static std::vector<CItemReference> Of(const std::vector<CalendarComponent*>& items);
    // The items the references find, in their order; gone counts those
    // that were not found.
    static std::vector<CalendarComponent*> FindAll(CCalendarManager* store,
                                                   const std::vector<CItemReference>& references, size_t& gone);
    // What the user is told of items that were left out because they were
    // gone: "N items were changed or removed by another program and were
    // left out." (translated, with the number).
    static wxString DescribeGone(size_t gone);

private:
    wxString m_Uid;
    wxArrayString m_Calendars;
    icalcomponent_kind m_Kind = ICAL_NO_COMPONENT;
};
