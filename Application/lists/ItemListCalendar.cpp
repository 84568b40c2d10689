/*
 * Fills a list with one row per configured calendar and routes its properties to the two row
 * looks. Create walks the configured names in order, drops those the window's filter or the store
 * rules out, picks the group from the calendar's enabled state and then lets the base class finish
 * the build. Set and Get share one prefix table, so both address the same groups.
 */
#include "ItemListCalendar.h"

#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "ItemSettings.h"

namespace
{
const ListGroupPrefix c_GroupPrefixes[] = {{"active.", CItemListCalendar::GROUP_ACTIVE},
                                           {"inactive.", CItemListCalendar::GROUP_INACTIVE}};
} // namespace

CItemListCalendar::CItemListCalendar(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    SetGroupCount(GROUP_COUNT);
}

CItemListCalendar::CItemListCalendar(const CItemListCalendar* other) : CItemList(other) {}

CItem* CItemListCalendar::Duplicate() const
{
    return new CItemListCalendar(this);
}

void CItemListCalendar::Create(bool reExpand)
{
    ResetGroups();
    const wxArrayString included =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_IncludedCalendars, wxString()), L";", false);
    const wxArrayString excluded =
        CUtil::ParseStrings(WindowSetting(m_Window, &CConfig::m_ExcludedCalendars, wxString()), L";", false);

    CConfig* config = GetCoreConfig();
    CCalendarManager* store = GetStore();
    if (config && store)
        for (const wxString& name : config->m_CalendarNames)
        {
            // An empty include list lets every name pass. The exclude list is tested afterwards
            // and wins: with "Home;Work" included and "Work" excluded, only Home is left.
            if (!included.empty() && !CUtil::FindFromList(name, included))
                continue;
            if (!excluded.empty() && CUtil::FindFromList(name, excluded))
                continue;
            CCalendarHandler* calendar = store->FindHandler(name);
            // A configured name without a handler in the store has no enabled state to read, so it
            // gets no row.
            if (!calendar)
                continue;
            const unsigned group = calendar->m_Enabled ? GROUP_ACTIVE : GROUP_INACTIVE;
            // No key: calendar rows are never reused across builds.
            CItemGroupItem* row = CreateGroupItem(group, wxEmptyString);
            if (!row)
                continue;
            row->SetFullText(false);
            row->SetText(name);
            AddGroupItem(row, nullptr);
        }
    CItemList::Create(reExpand);
}

void CItemListCalendar::Set(const wxString& name, const wxString& value)
{
    if (!SetGroupValue(c_GroupPrefixes, name, value))
        CItemList::Set(name, value);
}

wxString CItemListCalendar::Get(const wxString& name)
{
    wxString value;
    if (GetGroupValue(c_GroupPrefixes, name, value))
        return value;
    return CItemList::Get(name);
}
