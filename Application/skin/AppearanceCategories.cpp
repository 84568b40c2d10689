// The category side of CAppearanceContainer: how a skin's records by
// category name become the look of one event or task.

#include "Appearance.h"

#include "CalendarComponent.h"
#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <libical/ical.h>

#include <algorithm>
#include <cmath>

namespace
{
// Without a configuration the mode is 0, which CreateCategoryAppearance treats like any value
// other than 1 and 2.
int GetVisualCategoryMode()
{
    const CConfig* config = GetCoreConfig();
    return config ? config->m_VisualCategoryMode.m_Value : 0;
}

// Records equal in layer and priority compare as neither before the other, so the stable sort in
// CombineAppearances leaves them in the order they were added.
bool ByLayer(const AppearanceItem* a, const AppearanceItem* b)
{
    if (a->layer != b->layer)
        return a->layer < b->layer;
    return a->priority < b->priority;
}

// A target of -1 has all bits set and matches any mask but 0; a target of 5 (days and tasks)
// matches mask 4 but not mask 2.
bool Matches(const AppearanceItem* item, int mask)
{
    return (item->target & mask) != 0;
}
} // namespace

// Mode 2 takes the calendars' category first, mode 1 adds the item's own always-shown records to
// it, and other modes try the item's own categories first. A query that returns false has added
// nothing, so its fallback starts from an empty list. The result holds copies only, so the
// weighting at the end does not touch the container's records.
CAppearanceItemArray CAppearanceContainer::CreateCategoryAppearance(const CalendarComponent* component,
                                                                    int mask, const wxString& windowId) const
{
    CAppearanceItemArray result;
    if (!component || !component->m_Component)
        return result;
    switch (GetVisualCategoryMode())
    {
    case 2:
        // A calendar that names a category is enough for true: when the skin has no records for
        // it, the result stays empty and the item's own categories are not tried.
        if (!GetVisualCategory(component, result, mask, windowId))
            GetCategory(component, result, mask, windowId);
        break;
    case 1:
        if (GetVisualCategory(component, result, mask, windowId))
        {
            // The calendar's look, with the always-shown records (icons,
            // badges) of the item's own categories.
            CAppearanceItemArray kept;
            for (AppearanceItem* item : result)
            {
                if (item->showalways == 1)
                    delete item;
                else
                    kept.push_back(item);
            }
            result.swap(kept);
            CAppearanceItemArray own;
            if (GetCategory(component, own, mask, windowId))
            {
                for (size_t i = own.size(); i-- > 0;)
                {
                    if (own[i]->showalways == 1)
                    {
                        result.push_back(own[i]);
                        // The record now belongs to result; the emptied slot keeps DeleteItems
                        // below from deleting it as well.
                        own[i] = nullptr;
                    }
                }
            }
            DeleteItems(own);
        }
        else
            GetCategory(component, result, mask, windowId);
        break;
    default:
        if (!GetCategory(component, result, mask, windowId))
            GetVisualCategory(component, result, mask, windowId);
        break;
    }
    AdjustPriorities(component, result);
    return result;
}

bool CAppearanceContainer::GetVisualCategory(const CalendarComponent* component, CAppearanceItemArray& result,
                                             int mask, const wxString& windowId) const
{
    if (!component || component->m_Calendars.empty())
        return false;
    bool found = false;
    for (const CCalendarHandler* calendar : component->m_Calendars)
    {
        if (!calendar || calendar->m_VisualCategory.empty())
            continue;
        found = true;
        CAppearanceItemArray list = FindCategory(calendar->m_VisualCategory);
        if (list.empty())
            continue;
        const CAppearanceItemArray filtered = FilterForWindow(list, windowId, mask);
        // The merge copies from the old result too, so the old copies may be deleted only after
        // it. The filtered records belong to the container and must not be deleted here.
        CAppearanceItemArray combined = CombineAppearances(&result, &filtered, mask);
        DeleteItems(result);
        result.swap(combined);
    }
    return found;
}

// Unlike GetVisualCategory, this returns true only when the skin has records for at least one of
// the categories, though the window and mask may still filter all of them out.
bool CAppearanceContainer::GetCategory(const CalendarComponent* component, CAppearanceItemArray& result,
                                       int mask, const wxString& windowId) const
{
    // A skin without category looks has none for any item.
    if (!component || !component->m_Component || m_Names.empty())
        return false;
    // What the store read of the item tells whether it has categories at
    // all, without a walk over its properties.
    if (!CCalendarManager::GetTimes(const_cast<CalendarComponent*>(component)).m_HasCategories)
        return false;
    bool found = false;
    // libical keeps the position of this walk inside the component, so nothing in the loop may
    // start another property walk on the same component.
    for (icalproperty* prop =
             icalcomponent_get_first_property(component->m_Component, ICAL_CATEGORIES_PROPERTY);
         prop; prop = icalcomponent_get_next_property(component->m_Component, ICAL_CATEGORIES_PROPERTY))
    {
        CAppearanceItemArray list = FindCategory(CUtil::ConvertString(icalproperty_get_categories(prop)));
        if (list.empty())
            continue;
        found = true;
        const CAppearanceItemArray filtered = FilterForWindow(list, windowId, mask);
        CAppearanceItemArray combined = CombineAppearances(&result, &filtered, mask);
        DeleteItems(result);
        result.swap(combined);
    }
    return found;
}

void CAppearanceContainer::ForgetMatches() const
{
    m_Matches.clear();
    m_MatchedTranslations = nullptr;
    m_MatchedLanguage = -1;
}

// An exact name wins over a translated one. The returned list is a copy of the pointers, so
// FilterForWindow may erase from it while the container keeps its own list.
CAppearanceItemArray CAppearanceContainer::FindCategory(const wxString& name) const
{
    int index = -1;
    CAppearanceIndexMap::const_iterator it = m_Names.find(name);
    if (it != m_Names.end())
        index = it->second;
    else
    {
        // A skin that names "Birthday" also serves the translated word and
        // any spelling that differs only in case. What a name matched holds
        // until the names or the language change.
        const wxLocale* locale = wxGetLocale();
        const void* translations = wxTranslations::Get();
        const int language = locale ? locale->GetLanguage() : -1;
        if (translations != m_MatchedTranslations || language != m_MatchedLanguage)
        {
            ForgetMatches();
            m_MatchedTranslations = translations;
            m_MatchedLanguage = language;
        }
        CAppearanceIndexMap::const_iterator matched = m_Matches.find(name);
        if (matched != m_Matches.end())
            index = matched->second;
        else
        {
            for (it = m_Names.begin(); it != m_Names.end(); ++it)
            {
                if (wxGetTranslation(it->first).CmpNoCase(name) == 0)
                {
                    index = it->second;
                    break;
                }
            }
            // Names come from the items: a calendar with endless different
            // ones does not make the list grow without end.
            if (m_Matches.size() >= 4096)
                m_Matches.clear();
            // A miss is stored as -1 too, so an unknown category does not cost a walk over the
            // names on each redraw.
            m_Matches[name] = index;
        }
    }
    if (index < 0 || index >= static_cast<int>(m_Lists.size()))
        return CAppearanceItemArray();
    return *m_Lists[index];
}

// The first tier with a match ends the search. Visibility is not checked here, so a hidden record
// for the exact window still shuts out the more general ones, and CombineAppearance then drops it.
CAppearanceItemArray CAppearanceContainer::FilterForWindow(CAppearanceItemArray& list,
                                                           const wxString& windowId, int mask)
{
    wxString baseName;
    CUtil::SplitWindowID(windowId, baseName, nullptr);
    const wxString tiers[] = {windowId, baseName, wxString()};
    CAppearanceItemArray result;
    for (const wxString& window : tiers)
    {
        // Walking backwards keeps the indexes still to visit valid after an erase. It also decides
        // ties: of two records with the same layer and priority, the later one in the list comes
        // first and is the one CombineAppearance keeps.
        for (size_t i = list.size(); i-- > 0;)
        {
            if (list[i]->window == window && Matches(list[i], mask))
            {
                result.push_back(list[i]);
                list.erase(list.begin() + i);
            }
        }
        if (!result.empty())
            break;
    }
    return result;
}

// Either list may be null. The records of list1 go in first and so win ties against those of
// list2.
CAppearanceItemArray CAppearanceContainer::CombineAppearances(const CAppearanceItemArray* list1,
                                                              const CAppearanceItemArray* list2, int mask)
{
    CAppearanceItemArray result;
    if (list1)
        for (const AppearanceItem* item : *list1)
            CombineAppearance(result, item, mask);
    if (list2)
        for (const AppearanceItem* item : *list2)
            CombineAppearance(result, item, mask);
    std::stable_sort(result.begin(), result.end(), ByLayer);
    return result;
}

void CAppearanceContainer::CombineAppearance(CAppearanceItemArray& result, const AppearanceItem* item,
                                             int mask)
{
    if (!item || !Matches(item, mask) || !item->visible)
        return;
    if (item->showalways)
    {
        result.push_back(new AppearanceItem(*item));
        return;
    }
    // A layer has at most one ordinary record in result, so the first one found settles the
    // matter. With priority 5 present, a 7 replaces it, while a 5 or a 3 is dropped.
    for (AppearanceItem*& present : result)
    {
        if (present->layer != item->layer || present->showalways)
            continue;
        if (present->priority < item->priority)
        {
            delete present;
            present = new AppearanceItem(*item);
        }
        return;
    }
    result.push_back(new AppearanceItem(*item));
}

// The whole list gets the same weight, so its inner order stays; the weight counts once lists of
// different items are compared. It is added to the present priority, so a list must pass here only
// once. A weekly item with a difference of 3 days gets 20 - 3 = 17, and a single one with 60 days
// gets 50 - 60 = -10.
void CAppearanceContainer::AdjustPriorities(const CalendarComponent* component, CAppearanceItemArray& list)
{
    // Most items have no record of their own to weigh.
    if (list.empty() || !component || !component->m_Component)
        return;
    int weight = 50;
    icalproperty* rule = icalcomponent_get_first_property(component->m_Component, ICAL_RRULE_PROPERTY);
    // A rule without a value, like a frequency not listed below, leaves the weight at 50.
    if (rule && icalproperty_get_value(rule))
    {
        switch (icalproperty_get_rrule(rule).freq)
        {
        case ICAL_DAILY_RECURRENCE:
            weight = 10;
            break;
        case ICAL_WEEKLY_RECURRENCE:
            weight = 20;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            weight = 30;
            break;
        case ICAL_YEARLY_RECURRENCE:
            weight = 40;
            break;
        default:
            break;
        }
    }
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false) && start.IsValid() &&
        end.IsValid())
    {
        const int days = CUtil::DifferenceInDays(start, end);
        if (days >= 2)
            weight -= days;
    }
    for (AppearanceItem* item : list)
        item->priority += weight;
}
