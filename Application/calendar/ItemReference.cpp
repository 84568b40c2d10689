/*
 * Converts between items and references in both directions: a constructor or Of reads the UID,
 * kind and calendar names from an item, and Find or FindAll looks the item up again in the store's
 * component map. A reference holds copies of these and no pointer into the store, so it stays
 * usable after the item is freed. FindAll counts the references that find nothing, and
 * DescribeGone turns that count into the user's message.
 */
#include "ItemReference.h"

#include "CalendarManager.h"
#include "Util.h"

#include <wx/intl.h>

CItemReference::CItemReference(const CalendarComponent* item)
{
    // The reference then keeps an empty UID, which Find answers with null before it searches.
    if (!item || !item->m_Component)
        return;
    // The key the store files the item under: a recurrence exception's UID
    // was given its RECURRENCE-ID when it was handed in.
    m_Uid = CUtil::GetGUID(item->m_Component);
    m_Kind = icalcomponent_isa(item->m_Component);
    for (const CCalendarHandler* calendar : item->m_Calendars)
        if (calendar)
            m_Calendars.Add(calendar->m_Name);
}

CalendarComponent* CItemReference::Find(CCalendarManager* store) const
{
    if (!store || m_Uid.empty())
        return nullptr;
    // Stored items only: a pending record is the store's until the next
    // flush, and a calendar's worker may merge into it meanwhile.
    CComponentMap::iterator found = store->m_Components.find(m_Uid);
    CalendarComponent* item = found != store->m_Components.end() ? found->second : nullptr;
    if (!item || !item->m_Component || icalcomponent_isa(item->m_Component) != m_Kind)
        return nullptr;
    // An item that was in no calendar has no names to compare, so key and kind decide alone.
    if (m_Calendars.empty())
        return item;
    // One calendar in common is enough; names are compared with their case.
    for (const CCalendarHandler* calendar : item->m_Calendars)
        if (calendar && m_Calendars.Index(calendar->m_Name, true) != wxNOT_FOUND)
            return item;
    return nullptr;
}

std::vector<CItemReference> CItemReference::Of(const std::vector<CalendarComponent*>& items)
{
    std::vector<CItemReference> references;
    references.reserve(items.size());
    for (const CalendarComponent* item : items)
        if (item && item->m_Component)
            references.emplace_back(item);
    return references;
}

std::vector<CalendarComponent*> CItemReference::FindAll(CCalendarManager* store,
                                                        const std::vector<CItemReference>& references, size_t& gone)
{
    std::vector<CalendarComponent*> items;
    items.reserve(references.size());
    // Set here, so a count left in the caller's variable is not added to.
    gone = 0;
    for (const CItemReference& reference : references)
    {
        if (CalendarComponent* item = reference.Find(store))
            items.push_back(item);
        else
            gone++;
    }
    return items;
}

wxString CItemReference::DescribeGone(size_t gone)
{
    const int count = static_cast<int>(gone);
    return wxString::Format(wxPLURAL("%i item was changed or removed by another program and was left out.",
                                     "%i items were changed or removed by another program and were left out.",
                                     count),
                            count);
}
