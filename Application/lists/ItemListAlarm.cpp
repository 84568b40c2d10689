/*
 * Builds and serves a list of the alarms now visible, each shown as a header row with its due text
 * and an item row with its details. Create takes the UIDs from the list services, looks each up in
 * the store, sorts the records by alarm occurrence and turns them into rows. ResetGroups has to
 * run before the first row is requested and the base Create after the last one is added. Clicks go
 * the other way, from a point to a row and from there to the component. Component pointers taken
 * from the store are used within one call only, and the rows carry the UID for later look-ups.
 */
#include "ItemListAlarm.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "Config.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "ItemListTodo.h"
#include "ItemServices.h"
#include "ListServices.h"
#include "Skin.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

#include <algorithm>
#include <vector>

namespace
{
const ListGroupPrefix c_GroupPrefixes[] = {{"header.", CItemListAlarm::GROUP_HEADER}, {"item.", CItemListAlarm::GROUP_ITEM}};

// A per-window setting of the list's window.
template <class T>
T WindowSetting(const IItemWindow* window, CConfigSetting<T> CConfig::*setting, const T& fallback)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return fallback;
    // Without a window the setting is read with an empty skin name and window ID; the fallback
    // serves only while there is no configuration at all.
    return window ? (config->*setting).Get(window->GetSkinName(), window->GetWindowID())
                  : (config->*setting).Get(wxString(), wxString());
}

// " %i " with the number, then the unit word.
wxString Part(int number, const wxString& one, const wxString& many, bool singular)
{
    // The leading space separates consecutive parts, so " 1 day" and " 2 hours" join without
    // further glue. CreateDueText trims the one at the front.
    return wxString::Format(" %i ", number) + (singular ? one : many);
}
} // namespace

CItemListAlarm::CItemListAlarm(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    // One template slot each for the header and item groups; SetGroupItem rejects an index at or
    // above this count.
    SetGroupCount(2);
}

// The group count needs no setting here, because the base duplicates the templates along with
// their slots.
CItemListAlarm::CItemListAlarm(const CItemListAlarm* other) : CItemList(other) {}

CItem* CItemListAlarm::Duplicate() const
{
    return new CItemListAlarm(this);
}

// Orders by time with invalid times last. Two invalid times compare false both ways, which makes
// them equal and keeps the ordering valid for the sort; testing a before b is what ensures this.
bool CItemListAlarm::SortSortableAlarmItem(const SortableAlarmItem& a, const SortableAlarmItem& b)
{
    if (!a.m_Time.IsValid())
        return false;
    if (!b.m_Time.IsValid())
        return true;
    return a.m_Time.IsEarlierThan(b.m_Time);
}

wxString CItemListAlarm::CreateDueText(const wxDateTime& date, const wxDateTime& now, bool allDay)
{
    if (!date.IsValid() || !now.IsValid())
        return wxString();
    const long long diff = (date - now).GetMilliseconds().GetValue();
    // Division drops the seconds towards zero, so 59 seconds before or after the date both count
    // as 0 minutes.
    long long minutes = diff / 60000;
    wxString format = _(" (Due in %s)");
    if (diff < 0)
    {
        format = _(" (Overdue %s)");
        minutes = -minutes;
    }

    wxString parts;
    if (allDay)
    {
        // A coming all-day date rounds up to whole days: 600 minutes ahead gives 2039, which is 1
        // day. A past one rounds down, so 600 minutes after the date is still under 1440 and gives
        // no text, as the day is not over.
        const long long rounded = diff > 0 ? minutes + 1439 : minutes;
        if (rounded < 1440)
            return wxString();
        const int days = static_cast<int>(rounded / 1440);
        parts = Part(days, _("day"), _("days"), rounded < 2880);
    }
    else
    {
        if (minutes >= 1440)
            parts += Part(static_cast<int>(minutes / 1440), _("day"), _("days"), minutes < 2880);
        // The remainder by 24 leaves out the days already written: 1501 minutes are 25 hours,
        // which gives "1 day 1 hour 1 minute".
        const int hours = static_cast<int>((minutes / 60) % 24);
        if (hours != 0)
            parts += Part(hours, _("hour"), _("hours"), hours == 1);
        const int rest = static_cast<int>(minutes % 60);
        if (rest != 0)
            parts += Part(rest, _("minute"), _("minutes"), rest == 1);
        // Reached only within a minute of the date on either side, so neither the "Due in" nor the
        // "Overdue" format applies.
        if (parts.empty())
            return _(" (Due now)");
    }
    parts.Trim(false);
    return wxString::Format(format, parts);
}

// Joins time, summary, years, location and calendars as the window's settings allow. An invalid
// occurrence leaves the component's own times in place. An empty result tells Create to leave the
// item out.
wxString CItemListAlarm::CreateItemText(CalendarComponent* component, const wxDateTime& occurrence)
{
    icalcomponent* ical = component->m_Component;
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
    // An event shows the alarmed occurrence's own times: in a zone with
    // daylight saving a later occurrence's clock time is not DTSTART's.
    if (icalcomponent_isa(ical) == ICAL_VEVENT_COMPONENT && occurrence.IsValid() && start.IsValid())
    {
        // The end moves first, since its distance from the start needs the old start. An event
        // from 9:00 to 10:30 with an occurrence at 14:00 becomes 14:00 to 15:30.
        if (end.IsValid())
            end = occurrence + (end - start);
        start = occurrence;
    }
    // An item with only an end shows that as its single time; the end then equals the start, which
    // suppresses the range below.
    if (!start.IsValid())
        start = end;

    wxString text;
    if (WindowSetting(m_Window, &CConfig::m_AlarmShowStartTime, true) && start.IsValid() && !allDay)
    {
        text = CUtil::FormatTime(start);
        if (WindowSetting(m_Window, &CConfig::m_AlarmShowEndTime, true) && end.IsValid() && end != start)
            text += " - " + CUtil::FormatTime(end);
        text += " ";
    }
    const wxString summary = CUtil::GetBriefText(ical, false, false);
    text += summary;
    if (!summary.empty() && WindowSetting(m_Window, &CConfig::m_AddYears, true))
        text += CUtil::GetYearsFromStart(component, occurrence);
    // Keywords are replaced before the location and calendar names are appended, so those two
    // appear as stored.
    CUtil::ReplaceKeywords(text, occurrence);
    wxString location;
    if (WindowSetting(m_Window, &CConfig::m_AlarmShowLocation, true) &&
        CUtil::GetProperty(ical, ICAL_LOCATION_PROPERTY, location) && !location.empty())
        text += " (" + location + ")";
    if (WindowSetting(m_Window, &CConfig::m_AlarmShowCalendar, false))
        text += " [" + CalendarNames(component) + "]";
    return text;
}

void CItemListAlarm::Create(bool reExpand)
{
    ResetGroups();

    IListServices* lists = GetListServices();
    CCalendarManager* store = GetStore();
    std::vector<SortableAlarmItem> records;
    if (lists && store)
    {
        for (const wxString& uid : lists->GetVisibleAlarmGUIDs())
        {
            // A UID the store no longer resolves is passed over, so the records hold only usable
            // components.
            CalendarComponent* component = store->GetComponent(uid);
            if (!component || !component->m_Component)
                continue;
            records.push_back(SortableAlarmItem{component->m_NextAlarmOccurrence, component});
        }
    }
    // A stable sort keeps alarms with equal or invalid times in the order the services gave them.
    std::stable_sort(records.begin(), records.end(), &CItemListAlarm::SortSortableAlarmItem);

    const wxDateTime now = CClock::Now();
    const bool dueText = WindowSetting(m_Window, &CConfig::m_AlarmShowDueToEvent, true) &&
                         !(lists && lists->HidesAlarmDueText(m_Window));
    const wxString headerFormat = WindowSetting(m_Window, &CConfig::m_EventListHeaderFormat, wxString());
    const bool fullSummary = WindowSetting(m_Window, &CConfig::m_ShowFullEventSummary, true);
    const CAppearanceItemArray itemRecords = m_GroupAppearances.GetAppearances(GROUP_ITEM);

    bool first = true;
    for (const SortableAlarmItem& record : records)
    {
        CalendarComponent* component = record.m_Component;
        icalcomponent* ical = component->m_Component;
        const wxString text = CreateItemText(component, record.m_Time);
        // An item with nothing to show adds no rows (and no separator).
        if (text.empty())
            continue;
        // The separator goes before every alarm but the first one shown. As skipped items never
        // reach this point, they leave no doubled or trailing separator.
        if (!first)
            AddGroupItem(CreateGroupSeparator(), nullptr);
        first = false;
        const wxString uid = CUtil::GetGUID(ical);

        wxDateTime start;
        wxDateTime end;
        bool allDay = false;
        CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
        wxDateTime date = record.m_Time;
        // Without an alarm time a task is dated by its end and anything else by its start.
        if (!date.IsValid())
            date = icalcomponent_isa(ical) == ICAL_VTODO_COMPONENT ? end : start;

        if (CItemGroupItem* header = CreateGroupItem(GROUP_HEADER, wxEmptyString))
        {
            // Twelve hours turn an all-day midnight into noon of the same day, so an hour's shift
            // cannot move the header to another day. The due text below still counts from the
            // unshifted date.
            const wxDateTime shown = allDay && date.IsValid() ? date + wxTimeSpan::Hours(12) : date;
            wxString headerText = CreateStringFromDate(shown, m_Window, headerFormat);
            if (dueText)
                headerText += CreateDueText(date, now, allDay);
            header->SetText(headerText);
            // With the UID as its key, a double click on the header opens the same item as one on
            // the row below it.
            header->SetKey(uid);
            header->SetDate(now);
            // The header stands for no component, so the context menu, which needs one, does not
            // open on it.
            AddGroupItem(header, nullptr);
        }

        // The UID as key lets a rebuild take over the row of the previous build. Without an item
        // template the alarm keeps just its header.
        if (CItemGroupItem* row = CreateGroupItem(GROUP_ITEM, uid))
        {
            CAppearanceItemArray category;
            if (m_Skin)
                category = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(
                    component, TARGET_ALARM_LIST, m_Window ? m_Window->GetWindowID() : wxString());
            row->SetAppearance(CAppearanceContainer::CombineAppearances(&itemRecords, &category, TARGET_ALL));
            // The category records belong to this loop pass and are freed once combined; the
            // group's records serve every row and are left alone.
            CAppearanceContainer::DeleteItems(category);
            wxString url;
            CUtil::GetProperty(ical, ICAL_URL_PROPERTY, url);
            row->AddLinkButton(url);
            row->SetFullText(fullSummary);
            row->SetText(text);
            row->SetKey(uid);
            // The row's date is the time of the build, not of the alarm; HitTest hands it to
            // GetContextMenu as the group value.
            row->SetDate(now);
            // Its tooltip shows the alarmed occurrence.
            AddGroupItem(row, component, record.m_Time);
        }
    }

    CItemList::Create(reExpand);
}

eEventResult CItemListAlarm::OnLeftDoubleClick(const wxMouseEvent& event)
{
    CItemGroupItem* row = HitTest(event.GetPosition());
    CCalendarManager* store = GetStore();
    IItemServices* services = GetItemServices();
    if (!row || !store || !services)
        return EVENT_NONE;
    // The component is looked up afresh by UID, so an item deleted since the build ends here.
    CalendarComponent* component = store->GetComponent(row->GetKey());
    if (!component || !component->m_Component)
        return EVENT_NONE;
    if (icalcomponent_isa(component->m_Component) == ICAL_VTODO_COMPONENT)
        services->OpenTodoDialog(row->GetKey(), static_cast<eTodoListSorting>(0), nullptr, wxEmptyString,
                                 wxEmptyString);
    else
        services->OpenEventDialog(row->GetKey(), nullptr, false, wxEmptyString, nullptr);
    return EVENT_NONE;
}

// Records the clicked item in the shared menu context, which the menu commands' handling can read,
// and returns a new menu that the caller owns. Where no item is hit the result is null and text
// stays untouched.
CContextMenu* CItemListAlarm::GetContextMenu(const wxPoint& point, wxString& text)
{
    IItemServices* services = GetItemServices();
    ItemMenuContext* context = services ? services->GetMenuContext() : nullptr;
    if (context)
        context->m_MenuText =
            (m_Skin ? m_Skin->GetSkinName() : wxString()) + "::" + (m_Window ? m_Window->GetWindowID() : wxString());
    wxDateTime rowDate;
    CalendarComponent* component = HitTest(point, rowDate);
    if (!component)
        return nullptr;
    if (context)
    {
        // Cleared first, so the context names exactly the one item clicked.
        context->m_MenuGUIDs.Clear();
        context->m_MenuGUIDs.Add(CUtil::GetGUID(component->m_Component));
        services->SetMenuDate(component->m_NextAlarmOccurrence);
        context->m_MenuGrouping = static_cast<eTodoListSorting>(9);
        context->m_MenuGroupValue = wxVariant(rowDate);
        context->m_MenuSkin = m_Skin ? m_Skin->GetSkinName() : wxString();
        context->m_MenuWindow = m_Window ? m_Window->GetWindowID() : wxString();
    }
    if (!component->m_Component)
        return nullptr;

    CContextMenu* menu = new CContextMenu;
    CConfig* config = GetCoreConfig();
    if (config)
    {
        // The second bound keeps the command IDs within the snooze range, however long the
        // configured list is.
        for (size_t n = 0; n < config->m_SnoozeTimeList.size() && n <= ID_SNOOZE_LAST - ID_SNOOZE_FIRST; ++n)
        {
            const SnoozeTime* snooze = config->m_SnoozeTimeList[n];
            if (!snooze || snooze->minutes < 0)
                continue;
            const wxString time = CUtil::FormatMinutesToString(snooze->minutes, !snooze->relative);
            if (time.empty())
                continue;
            wxString label = _("Snooze") + " " + time;
            if (snooze->relative)
                label += " " + _("before target");
            // The ID comes from the position in the configured list, not in the menu: if entry 0
            // is skipped, entry 1 still gets ID_SNOOZE_FIRST + 1.
            CContextMenu::AppendMenuItem(menu, ID_SNOOZE_FIRST + static_cast<int>(n), label, "time.png",
                                         wxEmptyString, false, m_Window);
        }
    }
    menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_DISMISS_ALARM, _("Dismiss"), "accept.png", wxEmptyString, false, m_Window);
    menu->AppendSeparator();

    // Tasks and events share the menu layout but have their own edit and delete commands; only
    // tasks get the status entries.
    const bool task = icalcomponent_isa(component->m_Component) == ICAL_VTODO_COMPONENT;
    if (task)
    {
        CItemListTodo::AddTaskStatusMenu(menu, component);
        menu->AppendSeparator();
    }
    CContextMenu::AppendMenuItem(menu, task ? ID_EDIT_TODO : ID_EDIT_EVENT, _("Edit..."), "pencil.png",
                                 wxEmptyString, false, m_Window);
    if (CCalendarManager::IsMovable(component->m_Component))
        CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png", wxEmptyString,
                                     false, m_Window);
    menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, task ? ID_DELETE_TODO : ID_DELETE_EVENT, _("Delete"), "delete.png",
                                 wxEmptyString, false, m_Window);
    text = _("Alarm");
    return menu;
}

void CItemListAlarm::Set(const wxString& name, const wxString& value)
{
    // "item." and "header." names go to their group with the prefix removed; other names, such as
    // "separator.padding", fall through to the base.
    if (!SetGroupValue(c_GroupPrefixes, name, value))
        CItemList::Set(name, value);
}

wxString CItemListAlarm::Get(const wxString& name)
{
    wxString value;
    if (GetGroupValue(c_GroupPrefixes, name, value))
        return value;
    return CItemList::Get(name);
}
