#pragma once
// The order of day query results (SortByStartTime), as the store's queries
// sort them: what each item's entry reads from its kept times, and how two
// entries compare. Used by the store's query sources only.

#include "CalendarManager.h"
#include "Util.h"

#include <wx/string.h>

#include <cstdint>

namespace DayQueryOrder
{
// The process's time zone read again when it changed (the items' kept
// times are read again then), and a number that changes with it.
unsigned CheckedZone();

// While one lives, the items a query looks at share one reading of the
// zone and of the hidden mark's translation, as within a day query.
class CQueryScope
{
public:
    CQueryScope();
    ~CQueryScope();
    CQueryScope(const CQueryScope&) = delete;
    CQueryScope& operator=(const CQueryScope&) = delete;

private:
    bool m_OuterFixed;
    const wxString* m_OuterMark;
};

// The brief text in lower case, read when two items first tie.
inline const wxString& SortText(CalendarComponent* component)
{
    CalendarComponentTimes& times = CCalendarManager::GetTimes(component);
    if (!times.m_HasSortText)
    {
        times.m_HasSortText = true;
        if (component->m_Component)
            times.m_SortText = CUtil::GetBriefText(component->m_Component, false, true).Lower();
    }
    return times.m_SortText;
}

// What the result order reads of an item.
struct SortEntry
{
    explicit SortEntry(CalendarComponent* item) : m_Item(item)
    {
        const CalendarComponentTimes& times = CCalendarManager::GetTimes(item);
        m_HasKey = times.m_HasSortKey;
        m_Recurring = times.m_Recurring;
        m_Minutes = static_cast<int16_t>(times.m_SortMinutes);
        m_Prefix = times.m_SortPrefix;
        m_Key = times.m_SortKey.GetValue();
        if (times.m_HasSortText)
            m_Text = &static_cast<const wxString&>(times.m_SortText);
    }
    // The text for ties, read from the item the first time a tie needs it.
    const wxString& Text() const
    {
        if (!m_Text)
            m_Text = &SortText(m_Item);
        return *m_Text;
    }
    // In 32 bytes: the sort moves entries about as much as it compares them.
    CalendarComponent* m_Item;
    int64_t m_Key;
    mutable const wxString* m_Text = nullptr;
    uint32_t m_Prefix; // the first two characters of the text for ties
    int16_t m_Minutes; // of the day, below 1440
    bool m_HasKey;
    bool m_Recurring;
};

// The brief texts of two entries whose times and prefixes tie.
inline int CompareSortTexts(const SortEntry& first, const SortEntry& second)
{
    // Records with equal texts share one.
    const wxString& firstText = first.Text();
    const wxString& secondText = second.Text();
    if (&firstText == &secondText)
        return 0;
    return firstText.compare(secondText);
}

// The sort compares each entry many times: what it mostly reads stays in
// the sort's loop.
inline int CompareSortEntries(const SortEntry& first, const SortEntry& second)
{
    if (first.m_HasKey && second.m_HasKey)
    {
        if (first.m_Recurring || second.m_Recurring)
        {
            int difference = first.m_Minutes - second.m_Minutes;
            if (difference != 0)
                return difference;
        }
        else if (first.m_Key != second.m_Key)
            return first.m_Key < second.m_Key ? -1 : 1;
    }
    else if (first.m_HasKey)
        return 1;
    else if (second.m_HasKey)
        return -1;
    // The brief texts ignoring case, kept in lower case with the times; most
    // differ in their first two characters.
    if (first.m_Prefix != second.m_Prefix && first.m_Prefix != 0 && second.m_Prefix != 0)
        return first.m_Prefix < second.m_Prefix ? -1 : 1;
    return CompareSortTexts(first, second);
}
} // namespace DayQueryOrder
