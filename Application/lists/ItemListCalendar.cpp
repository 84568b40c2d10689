#include "ItemListCalendar.h"

#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "ItemSettings.h"

namespace
{
// The group of an "active." or "inactive." name, or -1; rest receives the
// rest of the name.
int GroupOfName(const wxString& name, wxString& rest)
{
    static const char* const prefixes[] = {"active.", "inactive."};
    for (int i = 0; i < 2; i++)
    {
        const wxString prefix = prefixes[i];
        if (name.Left(prefix.length()).CmpNoCase(prefix) == 0)
        {
            rest = name.Mid(prefix.length());
            return i;
        }
    }
    return -1;
}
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

    ICoreServices* core = GetCoreServices();
    CConfig* config = core ? core->GetConfig() : nullptr;
    CCalendarManager* store = GetStore();
    if (config && store)
        for (const wxString& name : config->m_CalendarNames)
        {
            if (!included.empty() && !CUtil::FindFromList(name, included))
                continue;
            if (!excluded.empty() && CUtil::FindFromList(name, excluded))
                continue;
            CCalendarHandler* calendar = store->FindHandler(name);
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
    wxString rest;
    const int group = GroupOfName(name, rest);
    if (group >= 0)
        m_GroupAppearances.Set(group, rest, value);
    else
        CItemList::Set(name, value);
}

wxString CItemListCalendar::Get(const wxString& name)
{
    wxString rest;
    const int group = GroupOfName(name, rest);
    if (group >= 0)
        return m_GroupAppearances.Get(group, rest);
    return CItemList::Get(name);
}
