// The manager's rows: one per stored event or task, in the instance of a
// recurring item that the window's mode asks for, linked to parent tasks.
#include "DialogNewManager.h"

#include "RowBuilder.h"
#include "RowLinker.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ShellApplication.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/filename.h>

#include <memory>
#include <unordered_map>

namespace
{
wxString Text(icalcomponent* component, icalproperty_kind kind)
{
    wxString value;
    CUtil::GetProperty(component, kind, value);
    return value;
}

int Frequency(icalcomponent* component)
{
    icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rule || !icalproperty_get_value(rule))
        return ICAL_NO_RECURRENCE;
    const icalrecurrencetype value = icalproperty_get_rrule(rule);
    return value.freq;
}

wxString AttachmentName(icalcomponent* component)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY);
    icalattach* attach = property ? icalproperty_get_attach(property) : nullptr;
    if (!attach || !icalattach_get_is_url(attach))
        return wxString();
    const char* url = icalattach_get_url(attach);
    if (!url || !*url)
        return wxString();
    const wxString name = CUtil::GetFileNameFromURI(wxString::FromUTF8(url)).GetFullName();
    const wxArrayString pieces = wxSplit(name, '~', '\\');
    return pieces.IsEmpty() ? name : pieces[0];
}
} // namespace

namespace
{
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

// Texts that many rows share, translated or formatted once for all of them
// (main thread). Emptied whenever the rows are made again, so that a new
// language (or zone) shows with the next list.
struct SharedTexts
{
    std::unordered_map<wxString, wxString, wxStringHash, wxStringEqual> categories;
    std::unordered_map<int, wxString> alarms;
    // A calendar day back from a time (through the clock of the zone, as
    // wxDateSpan counts): many all-day items end on the same days, and the
    // count takes a conversion each way.
    std::unordered_map<wxLongLong_t, wxDateTime> daysBefore;

    const wxString& Category(const wxString& name)
    {
        auto found = categories.find(name);
        if (found == categories.end())
            found = categories.emplace(name, wxGetTranslation(name)).first;
        return found->second;
    }
    const wxString& Alarm(int minutes)
    {
        auto found = alarms.find(minutes);
        if (found == alarms.end())
            found = alarms.emplace(minutes, CUtil::FormatMinutesToString(minutes, false)).first;
        return found->second;
    }
    const wxDateTime& DayBefore(const wxDateTime& time)
    {
        auto found = daysBefore.find(time.GetValue().GetValue());
        if (found == daysBefore.end())
            found = daysBefore.emplace(time.GetValue().GetValue(), time - wxDateSpan::Day()).first;
        return found->second;
    }
};
SharedTexts g_Texts;

// What the list orders and links the row by; the instance moved as the
// mode asks. False when the row does not belong to an upcoming list.
bool ReadKeys(ListBoxComponent* row, CalendarComponent* item, bool task, bool current, bool upcoming,
              const wxDateTime& now)
{
    icalcomponent* ical = item->m_Component;
    // The times as the store read them for its day queries (in the
    // calendar's zone, as CTimeConverter::GetStartAndEndTimes gives them).
    const CalendarComponentTimes& times = CCalendarManager::GetTimes(item);
    if (times.m_HasStart)
        row->start = wxDateTime(times.m_Start);
    if (times.m_HasEnd)
        row->end = wxDateTime(times.m_End);
    row->allDay = times.m_AllDay;
    // Each property is looked for on its own: a walk over all of an item's
    // properties waits for memory at each, where the store is larger than
    // the processor's caches.
    CUtil::GetProperty(ical, ICAL_UID_PROPERTY, row->guid);
    CUtil::GetProperty(ical, ICAL_SUMMARY_PROPERTY, row->summary);
    // Items without a rule (the store knows which) need not be looked at.
    row->recurrence = times.m_Recurring ? Frequency(ical) : ICAL_NO_RECURRENCE;
    // Only tasks are linked to their parents.
    if (task)
        CUtil::GetProperty(ical, ICAL_RELATEDTO_PROPERTY, row->parentGuid);

    if (current && row->recurrence != ICAL_NO_RECURRENCE && (row->start.IsValid() || row->end.IsValid()))
    {
        // The series as the store keeps it for the item: its end is
        // worked out once, its occurrences from the kept rules.
        const wxDateTime& last = CCalendarManager::FinalEnd(item);
        const wxDateTime reference = row->start.IsValid() ? row->start : row->end;
        const wxDateTime nearest = CCalendarManager::CalculateOwnNearestDate(item, reference, now);
        wxDateTime chosen = nearest;
        if (upcoming && nearest.IsValid())
        {
            const wxDateTime next = CCalendarManager::CalculateOwnNextDateFromToday(item, nearest);
            if (next.IsValid())
                chosen = next;
        }
        if (last.IsValid() && chosen.IsValid() && chosen > last)
            chosen = last;
        if (chosen.IsValid())
        {
            if (row->start.IsValid())
            {
                if (chosen > row->start)
                {
                    if (row->end.IsValid())
                        row->end += chosen - row->start;
                    row->start = chosen;
                }
            }
            else if (chosen > row->end)
                row->end = chosen;
        }
    }
    if (upcoming && (row->start.IsValid() || row->end.IsValid()) &&
        !((row->start.IsValid() && row->start > now) || (row->end.IsValid() && row->end > now)))
        return false;
    if (!task && row->allDay && row->end.IsValid())
        row->end = g_Texts.DayBefore(row->end);
    return true;
}

// The rest of the row: what it draws and the filter reads.
void ReadRest(ListBoxComponent* row, CalendarComponent* item, bool task)
{
    icalcomponent* ical = item->m_Component;
    if (!task)
        row->parentGuid = Text(ical, ICAL_RELATEDTO_PROPERTY);
    row->location = Text(ical, ICAL_LOCATION_PROPERTY);
    row->description = Text(ical, ICAL_DESCRIPTION_PROPERTY);
    row->url = Text(ical, ICAL_URL_PROPERTY);
    row->categories.clear();
    CUtil::GetAllProperties(ical, ICAL_CATEGORIES_PROPERTY, row->categories);
    for (wxString& category : row->categories)
        category = g_Texts.Category(category);
    row->calendars.clear();
    for (CCalendarHandler* calendar : item->m_Calendars)
        if (calendar)
            row->calendars.Add(calendar->m_Name);
    if (task)
    {
        CUtil::GetProperty(ical, ICAL_PRIORITY_PROPERTY, row->priority);
        CUtil::GetProperty(ical, ICAL_PERCENTCOMPLETE_PROPERTY, row->percent);
        row->status = CCalendarManager::GetComponentStatus(item);
        CUtil::GetProperty(ical, ICAL_COMPLETED_PROPERTY, row->completed, CTimeConverter::FindTimeZone(item));
    }
    else
    {
        row->priority = 0;
        row->status = ICAL_STATUS_NONE;
    }
    CUtil::GetProperty(ical, ICAL_CLASS_PROPERTY, row->classification);
    CUtil::GetProperty(ical, ICAL_DTSTAMP_PROPERTY, row->created, nullptr);
    if (!CUtil::GetProperty(ical, ICAL_LASTMODIFIED_PROPERTY, row->modified, nullptr))
        row->modified = row->created;
    row->attachment = AttachmentName(ical);

    row->alarmTexts.clear();
    row->alarmTimes.clear();
    int texts = 0;
    for (icalcomponent* alarm = icalcomponent_get_first_component(ical, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(ical, ICAL_VALARM_COMPONENT))
    {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        const int minutes = icaldurationtype_as_int(value.duration) / -60;
        row->alarmTexts.Add(g_Texts.Alarm(minutes));
        texts++;
        std::unique_ptr<wxDateTime> time(new wxDateTime);
        if (item->m_Alarms.size() >= static_cast<size_t>(texts) && item->m_Alarms[texts - 1])
            *time = item->m_Alarms[texts - 1]->m_AlarmTime;
        row->alarmTimes.push_back(std::move(time));
    }
    IShellApplication* application = GetShellApplication();
    if (CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr)
    {
        row->dismissTime = alarms->GetAlarmDismissTime(item);
        row->snoozeTime = alarms->GetAlarmSnoozeTime(row->guid);
    }
}
} // namespace

void ListBoxComponent::ReadRest()
{
    CalendarComponent* item = m_Item;
    m_Item = nullptr;
    // Lower-cased copies made before are of an incomplete row.
    m_Folded.reset();
    CCalendarManager* store = Store();
    if (!store)
        return;
    if (store->GetGeneration() != m_Generation)
        item = store->GetComponent(guid);
    if (item && item->m_Component)
        ::ReadRest(this, item, m_Task);
}

bool ListBoxComponent::IsStale() const
{
    CCalendarManager* store = Store();
    return !store || store->GetGeneration() != m_Generation;
}

std::unique_ptr<ListBoxComponent> ListBoxComponent::ReadAgain() const
{
    CCalendarManager* store = Store();
    if (!store)
        return nullptr;
    CComponentMap::iterator found = store->m_Components.find(guid);
    CalendarComponent* item = found != store->m_Components.end() ? found->second : nullptr;
    const icalcomponent_kind kind = m_Task ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    if (!item || !item->m_Component || icalcomponent_isa(item->m_Component) != kind)
        return nullptr;
    std::unique_ptr<ListBoxComponent> row(new ListBoxComponent);
    if (!ReadKeys(row.get(), item, m_Task, m_Current, m_Upcoming, CClock::Now()))
        return nullptr;
    ::ReadRest(row.get(), item, m_Task);
    row->SetSource(store->GetGeneration(), m_Task, m_Current, m_Upcoming);
    return row;
}

// ---- CRowBuilder ----

CRowBuilder::CRowBuilder(icalcomponent_kind kind, bool current, bool upcoming, bool whole)
    : m_Kind(kind), m_Task(kind == ICAL_VTODO_COMPONENT), m_Current(current), m_Upcoming(upcoming), m_Whole(whole)
{
    g_Texts = SharedTexts();
    CCalendarManager* store = Store();
    if (!store)
        return;
    m_Generation = store->GetGeneration();
    m_Now = CClock::Now();
    m_Next = store->m_Components.begin();
    m_Count = store->m_Components.size();
}

CRowBuilder::~CRowBuilder()
{
    for (ListBoxComponent* row : m_Rows)
        delete row;
}

bool CRowBuilder::IsOutdated() const
{
    CCalendarManager* store = Store();
    return !IsDone() && (!store || store->GetGeneration() != m_Generation);
}

void CRowBuilder::MakeRow(CalendarComponent* item)
{
    if (!item || !item->m_Component || icalcomponent_isa(item->m_Component) != m_Kind)
        return;
    std::unique_ptr<ListBoxComponent> row(new ListBoxComponent);
    if (!ReadKeys(row.get(), item, m_Task, m_Current, m_Upcoming, m_Now))
        return;
    row->SetSource(m_Generation, m_Task, m_Current, m_Upcoming);
    if (m_Whole)
        ::ReadRest(row.get(), item, m_Task);
    else
        row->CompleteLater(item, m_Generation, m_Task);
    m_Rows.push_back(row.release());
}

bool CRowBuilder::Make(size_t count)
{
    for (; count > 0 && m_Done < m_Count; count--)
    {
        CalendarComponent* item = m_Next->second;
        ++m_Next;
        m_Done++;
        MakeRow(item);
    }
    return IsDone();
}

bool CRowBuilder::Step(CStepBudget& budget)
{
    // The clock is read every few items: a row takes a microsecond or two.
    while (!IsDone() && !budget.Over())
    {
        const size_t chunk = budget.Chunk(64);
        const size_t before = m_Done;
        Make(chunk);
        budget.Spend(m_Done - before);
    }
    return IsDone();
}

CListBoxComponentArray CRowBuilder::Take(bool link)
{
    CListBoxComponentArray rows;
    rows.swap(m_Rows);
    if (m_Task && link)
        CDialogNewManager::UpdateParentRelations(rows);
    return rows;
}

CListBoxComponentArray CDialogNewManager::CreateListItems(icalcomponent_kind kind, bool current, bool upcoming)
{
    CRowBuilder builder(kind, current, upcoming, true);
    builder.Make(builder.GetItemCount());
    return builder.Take();
}

void CDialogNewManager::UpdateParentRelations(CListBoxComponentArray& rows)
{
    CRowLinker linker(rows);
    CStepBudget whole;
    linker.Step(whole);
}
