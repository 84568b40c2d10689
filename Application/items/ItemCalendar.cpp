/*
 * Holds the month calendar's settings, template items and lifetime, and decides when its days must
 * be gathered again. Set and Get translate property names into fields or, by prefix, into the
 * appearance list of a group. Whatever changes the gathered days marks the gather key invalid;
 * Initialize then compares the key and the store's generation with those of the last gather and
 * calls Gather only on a difference. The small helpers at the end read the window's settings and
 * fetch the store for the rest of the class.
 */
#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "CoreServices.h"
#include "ItemImage.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"

CItemCalendar* CItemCalendar::c_CalendarItem = nullptr;

namespace
{
// The number at the start of the text (sign allowed); 0 when there is none.
int ReadInt(const wxString& text)
{
    // Only the first value counts: "7,3" gives 7.
    const wxArrayInt values = CUtil::ParseInts(text, ',');
    return values.empty() ? 0 : values[0];
}

// Exactly `count` values: cut, or padded with 0.
wxArrayInt Fit(const wxArrayInt& values, size_t count)
{
    wxArrayInt result;
    for (size_t i = 0; i < count; i++)
        result.Add(i < values.size() ? values[i] : 0);
    return result;
}

// Four zeros, so that the margin arrays can be indexed from 0 to 3 from construction on.
const wxArrayInt c_NoMargins = Fit(wxArrayInt(), 4);

wxString Flag(bool on)
{
    // The form that Set reads back with ReadInt(value) != 0.
    return on ? wxString("1") : wxString("0");
}

// The rest of the name after the prefix, when the name starts with it (any
// case).
bool Prefixed(const wxString& name, const char* prefix, wxString& attribute)
{
    // The prefixes include their dot, which keeps "today." from taking "todayevents." names.
    // "Days.W" with the prefix "days." leaves "W". Without a match the attribute keeps its old
    // content.
    const size_t length = strlen(prefix);
    if (name.length() < length || name.Left(length).CmpNoCase(prefix) != 0)
        return false;
    attribute = name.Mid(length);
    return true;
}

// The order must follow LAYOUT_GRID to LAYOUT_FREE, because Set stores the index found here as
// m_Layout and Get uses m_Layout as the index.
const char* const c_LayoutNames[] = {"GRID", "HORIZONTAL", "VERTICAL", "FREE"};
} // namespace

CItemCalendar::CItemCalendar(CSkin* skin, IItemWindow* window)
    : CItem(skin, window),
      m_EventTextMargins(c_NoMargins),
      m_EventAreaMargins(c_NoMargins),
      m_EventsMargins(c_NoMargins)
{
    m_SmartHideStatus = 2;
}

// Copies the settings and the templates but none of the gathered state: day cache, event boxes,
// queued drawings and drag image start empty. The gather key starts invalid too, so the copy's
// first Initialize gathers for itself. A new setting must be added to this list, or duplicates
// fall back to its default.
CItemCalendar::CItemCalendar(const CItemCalendar* other)
    : CItem(other),
      m_Layout(other->m_Layout),
      m_DayCoordinates(other->m_DayCoordinates),
      m_WeekdayCoordinates(other->m_WeekdayCoordinates),
      m_Abbreviate(other->m_Abbreviate),
      m_InitialOnly(other->m_InitialOnly),
      m_ShowMonth(other->m_ShowMonth),
      m_MonthOffset(other->m_MonthOffset),
      m_AbsoluteMonth(other->m_AbsoluteMonth),
      m_PreShowCount(other->m_PreShowCount),
      m_PostShowCount(other->m_PostShowCount),
      m_KeepTodayInPlace(other->m_KeepTodayInPlace),
      m_ShowPreExDays(other->m_ShowPreExDays),
      m_ShowPostExDays(other->m_ShowPostExDays),
      m_Separate(other->m_Separate),
      m_FirstDayOnly(other->m_FirstDayOnly),
      m_IgnoreFirstDay(other->m_IgnoreFirstDay),
      m_IgnoreLastDay(other->m_IgnoreLastDay),
      m_WeekNumberWidth(other->m_WeekNumberWidth),
      m_WeekdayHeaderHeight(other->m_WeekdayHeaderHeight),
      m_WeekdayHeaderWidth(other->m_WeekdayHeaderWidth),
      m_DayHeight(other->m_DayHeight),
      m_DayWidth(other->m_DayWidth),
      m_EventTextMargins(other->m_EventTextMargins),
      m_EventAreaMargins(other->m_EventAreaMargins),
      m_EventMaxHeight(other->m_EventMaxHeight),
      m_IgnoreCategories(other->m_IgnoreCategories),
      m_EventsMargins(other->m_EventsMargins)
{
    m_Appearances = other->m_Appearances;
    for (const auto& group : other->m_Items)
    {
        // Both calendars delete their templates, so the copy needs items of its own. SetItems
        // takes them over.
        CItemArray copies;
        for (CItem* item : group.second)
            copies.push_back(item->Duplicate());
        SetItems(static_cast<eCalendarItems>(group.first), copies);
    }
}

CItemCalendar::~CItemCalendar()
{
    // Another calendar may have been created since and taken the pointer, so it is cleared only
    // when it still names this one.
    if (c_CalendarItem == this)
        c_CalendarItem = nullptr;
    ForgetDayCategories();
    // Entries queued by DrawDay that no DrawAllDays has consumed are still owned here.
    for (DrawableCalendarItem* drawable : m_Drawables)
        delete drawable;
    m_Drawables.clear();
    DeleteEventBoxes();
    for (auto& group : m_Items)
    {
        for (CItem* item : group.second)
            delete item;
    }
    m_Items.clear();
    // Frees the arrays of each day only; the components in them belong to the store.
    DeleteDayCache();
    delete m_DragImage;
    m_DragImage = nullptr;
}

CItem* CItemCalendar::Duplicate() const
{
    return new CItemCalendar(this);
}

void CItemCalendar::Create(bool reExpand)
{
    CItem::Create(reExpand);
    // Set keeps showmonth as text only. The month offset and the absolute flag are worked out from
    // it here, so a new text needs a Create to change the month through this path.
    CUtil::ParseShowMonth(m_ShowMonth, m_MonthOffset, m_AbsoluteMonth);
    c_CalendarItem = this;
}

void CItemCalendar::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    DeleteDragItems();
    CCalendarManager* store = Store();
    // Taken after the base class has laid the item out, because the calendar's rectangle is part
    // of the key. An invalid key equals nothing, not even itself, so Invalidate is enough to force
    // the gather below. Without a store the calendar gathers at each layout.
    const GatherInputs key = GatherKey();
    // A gather in steps still running is done again whole.
    if (!m_GatherRunning && key == m_GatherKey && store == m_GatherStore && store &&
        store->GetGeneration() == m_GatherGeneration)
        return;
    Gather();
    // Stored once the gather is done, so that the next layout with the same inputs and store
    // generation returns early.
    m_GatherKey = key;
}

void CItemCalendar::SetItems(eCalendarItems group, CItemArray items)
{
    // An empty set is no way to clear a group: its old templates stay.
    if (items.empty())
        return;
    CItemArray& slot = m_Items[group];
    // The old templates are deleted before the new ones are stored, so the new set must not
    // contain any of them.
    for (CItem* item : slot)
        delete item;
    slot = items;
    Invalidate();
}

CItemArray* CItemCalendar::GetItems(eCalendarItems group)
{
    // Looks up with find, since operator[] would add an empty group for each one asked about. The
    // result points at the calendar's own array, so changes through it change the calendar.
    CCalendarItems::iterator found = m_Items.find(group);
    return found != m_Items.end() && !found->second.empty() ? &found->second : nullptr;
}

void CItemCalendar::SetDayCoordinates(const wxArrayInt& coordinates)
{
    m_DayCoordinates = Fit(coordinates, 62);
    Invalidate();
}

void CItemCalendar::SetWeekdayCoordinates(const wxArrayInt& coordinates)
{
    m_WeekdayCoordinates = Fit(coordinates, 62);
}

int CItemCalendar::CalcX(int index, int first, int cell)
{
    // Index 0 is the leading column at offset 0, and the equal cells start behind it. With first
    // 20 and cell 30, the indexes 0, 1, 2 and 3 give 0, 20, 50 and 80.
    return index <= 0 ? 0 : (index - 1) * cell + first;
}

int CItemCalendar::CalcY(int index, int first, int cell)
{
    // The same rule for rows: index 0 is the leading row, `first` high.
    return index <= 0 ? 0 : (index - 1) * cell + first;
}

void CItemCalendar::SetEventTextMargins(const wxArrayInt& margins)
{
    // Padding to four values keeps later reads by index in range, however short the list given:
    // "5,2" becomes 5, 2, 0, 0.
    m_EventTextMargins = Fit(margins, 4);
    Invalidate();
}

void CItemCalendar::SetEventAreaMargins(const wxArrayInt& margins)
{
    m_EventAreaMargins = Fit(margins, 4);
    Invalidate();
}

void CItemCalendar::SetEventMaxHeight(int height)
{
    m_EventMaxHeight = height;
    Invalidate();
}

void CItemCalendar::SetIgnoreFirstDay(bool ignore)
{
    m_IgnoreFirstDay = ignore;
}

void CItemCalendar::SetIgnoreLastDay(bool ignore)
{
    m_IgnoreLastDay = ignore;
}

void CItemCalendar::Set(const wxString& name, const wxString& value)
{
    // Every property of the calendar's own may change what a layout
    // gathers; the rectangle is compared anyway.
    const GatherInputs key = m_GatherKey;
    // Has to come after the key was copied, since it clears the key's valid flag. Doing it before
    // the name is known covers each branch below, so a new property needs no call of its own.
    Invalidate();
    wxString attribute;
    // Both counts are added to the six rows of the month in GridRows: 1 before and 1 after give 8
    // rows.
    if (name.CmpNoCase("preshowcount") == 0)
        m_PreShowCount = BoundCount(ReadInt(value), -c_MaxShowWeeks, c_MaxShowWeeks, "preshowcount");
    else if (name.CmpNoCase("postshowcount") == 0)
        m_PostShowCount = BoundCount(ReadInt(value), -c_MaxShowWeeks, c_MaxShowWeeks, "postshowcount");
    else if (name.CmpNoCase("keeptodayinplace") == 0)
        m_KeepTodayInPlace = ReadInt(value) != 0;
    else if (name.CmpNoCase("ignorecategories") == 0)
        m_IgnoreCategories = ReadInt(value) != 0;
    else if (name.CmpNoCase("coords") == 0)
        SetDayCoordinates(CUtil::ParseInts(value, ','));
    else if (name.CmpNoCase("showmonth") == 0)
        m_ShowMonth = value;
    else if (name.CmpNoCase("layout") == 0)
    {
        // An unknown name keeps the layout set before and only logs a warning.
        bool known = false;
        for (unsigned layout = 0; layout < 4; layout++)
        {
            if (value.CmpNoCase(c_LayoutNames[layout]) == 0)
            {
                m_Layout = layout;
                known = true;
            }
        }
        if (!known)
            CLog::WarningArgs(L"No such layout: \"%s\".", value.wc_str());
    }
    else if (Prefixed(name, "days.", attribute))
    {
        // The calendar's own attributes are tested first; what is left goes to the appearance list
        // of the group. The other prefixes with attributes of their own work the same way.
        if (attribute.CmpNoCase("h") == 0)
            m_DayHeight = ReadInt(value);
        else if (attribute.CmpNoCase("w") == 0)
            m_DayWidth = ReadInt(value);
        else
            m_Appearances.Set(CALENDAR_DAYS, attribute, value);
    }
    else if (Prefixed(name, "exdays.", attribute))
    {
        if (attribute.CmpNoCase("showpreexdays") == 0)
            m_ShowPreExDays = ReadInt(value) != 0;
        else if (attribute.CmpNoCase("showpostexdays") == 0)
            m_ShowPostExDays = ReadInt(value) != 0;
        else
            m_Appearances.Set(CALENDAR_EXDAYS, attribute, value);
    }
    else if (Prefixed(name, "weekends.", attribute))
        m_Appearances.Set(CALENDAR_WEEKENDS, attribute, value);
    else if (Prefixed(name, "exweekends.", attribute))
        m_Appearances.Set(CALENDAR_EXWEEKENDS, attribute, value);
    else if (Prefixed(name, "events.", attribute))
    {
        // There is one separate flag for "events.", "exevents." and "todayevents.", so the last
        // one set holds for all three.
        if (attribute.CmpNoCase("separate") == 0)
            m_Separate = ReadInt(value) != 0;
        else if (attribute.CmpNoCase("margins") == 0)
            m_EventsMargins = Fit(CUtil::ParseInts(value, ','), 4);
        else
            m_Appearances.Set(CALENDAR_EVENTS, attribute, value);
    }
    else if (Prefixed(name, "exevents.", attribute))
    {
        if (attribute.CmpNoCase("separate") == 0)
            m_Separate = ReadInt(value) != 0;
        else
            m_Appearances.Set(CALENDAR_EXEVENTS, attribute, value);
    }
    else if (Prefixed(name, "todayevents.", attribute))
    {
        if (attribute.CmpNoCase("separate") == 0)
            m_Separate = ReadInt(value) != 0;
        else
            m_Appearances.Set(CALENDAR_TODAYEVENTS, attribute, value);
    }
    else if (Prefixed(name, "today.", attribute))
        m_Appearances.Set(CALENDAR_TODAY, attribute, value);
    else if (Prefixed(name, "weeknums.", attribute))
    {
        if (attribute.CmpNoCase("firstdayonly") == 0)
            m_FirstDayOnly = ReadInt(value) != 0;
        else if (attribute.CmpNoCase("width") == 0)
            m_WeekNumberWidth = ReadInt(value);
        else
            m_Appearances.Set(CALENDAR_WEEKNUMS, attribute, value);
    }
    else if (Prefixed(name, "weekdays.", attribute))
    {
        if (attribute.CmpNoCase("abbreviate") == 0)
        {
            // A bit mask: 1 asks for abbreviated names, 2 for initials only, 0 for neither.
            const int bits = ReadInt(value);
            m_Abbreviate = (bits & 1) != 0;
            m_InitialOnly = (bits & 2) != 0;
        }
        else if (attribute.CmpNoCase("height") == 0)
            m_WeekdayHeaderHeight = ReadInt(value);
        else if (attribute.CmpNoCase("width") == 0)
            m_WeekdayHeaderWidth = ReadInt(value);
        else if (attribute.CmpNoCase("coords") == 0)
            SetWeekdayCoordinates(CUtil::ParseInts(value, ','));
        else
            m_Appearances.Set(CALENDAR_WEEKDAYS, attribute, value);
    }
    else
    {
        // Properties of the base class bring the old key back, so that setting one does not force
        // a gather by itself; a moved or resized rectangle still shows up in the comparison. Only
        // the key returns: a gather in steps and the looks worked out ahead stay dropped.
        m_GatherKey = key;
        CItem::Set(name, value);
    }
}

wxString CItemCalendar::Get(const wxString& name)
{
    // The names and prefixes mirror those in Set, and a property added to one needs its branch in
    // the other, or it ends up in the appearance list or the base class.
    wxString attribute;
    if (name.CmpNoCase("preshowcount") == 0)
        return wxString::Format("%i", m_PreShowCount);
    if (name.CmpNoCase("postshowcount") == 0)
        return wxString::Format("%i", m_PostShowCount);
    if (name.CmpNoCase("keeptodayinplace") == 0)
        return Flag(m_KeepTodayInPlace);
    if (name.CmpNoCase("ignorecategories") == 0)
        return Flag(m_IgnoreCategories);
    if (name.CmpNoCase("coords") == 0)
        return CUtil::CreateInts(m_DayCoordinates);
    if (name.CmpNoCase("showmonth") == 0)
        return m_ShowMonth;
    // The range check keeps the index inside the four names.
    if (name.CmpNoCase("layout") == 0)
        return m_Layout < 4 ? wxString(c_LayoutNames[m_Layout]) : wxString();
    if (Prefixed(name, "days.", attribute))
    {
        if (attribute.CmpNoCase("h") == 0)
            return wxString::Format("%i", m_DayHeight);
        if (attribute.CmpNoCase("w") == 0)
            return wxString::Format("%i", m_DayWidth);
        return m_Appearances.Get(CALENDAR_DAYS, attribute);
    }
    if (Prefixed(name, "exdays.", attribute))
    {
        if (attribute.CmpNoCase("showpreexdays") == 0)
            return Flag(m_ShowPreExDays);
        if (attribute.CmpNoCase("showpostexdays") == 0)
            return Flag(m_ShowPostExDays);
        return m_Appearances.Get(CALENDAR_EXDAYS, attribute);
    }
    if (Prefixed(name, "weekends.", attribute))
        return m_Appearances.Get(CALENDAR_WEEKENDS, attribute);
    if (Prefixed(name, "exweekends.", attribute))
        return m_Appearances.Get(CALENDAR_EXWEEKENDS, attribute);
    if (Prefixed(name, "events.", attribute))
    {
        if (attribute.CmpNoCase("separate") == 0)
            return Flag(m_Separate);
        if (attribute.CmpNoCase("margins") == 0)
            return CUtil::CreateInts(m_EventsMargins);
        return m_Appearances.Get(CALENDAR_EVENTS, attribute);
    }
    if (Prefixed(name, "exevents.", attribute))
    {
        if (attribute.CmpNoCase("separate") == 0)
            return Flag(m_Separate);
        return m_Appearances.Get(CALENDAR_EXEVENTS, attribute);
    }
    if (Prefixed(name, "todayevents.", attribute))
    {
        if (attribute.CmpNoCase("separate") == 0)
            return Flag(m_Separate);
        return m_Appearances.Get(CALENDAR_TODAYEVENTS, attribute);
    }
    if (Prefixed(name, "today.", attribute))
        return m_Appearances.Get(CALENDAR_TODAY, attribute);
    if (Prefixed(name, "weeknums.", attribute))
    {
        if (attribute.CmpNoCase("firstdayonly") == 0)
            return Flag(m_FirstDayOnly);
        if (attribute.CmpNoCase("width") == 0)
            return wxString::Format("%i", m_WeekNumberWidth);
        return m_Appearances.Get(CALENDAR_WEEKNUMS, attribute);
    }
    if (Prefixed(name, "weekdays.", attribute))
    {
        if (attribute.CmpNoCase("abbreviate") == 0)
            return m_Abbreviate ? wxString("1") : m_InitialOnly ? wxString("2") : wxString("0");
        if (attribute.CmpNoCase("height") == 0)
            return wxString::Format("%i", m_WeekdayHeaderHeight);
        if (attribute.CmpNoCase("width") == 0)
            return wxString::Format("%i", m_WeekdayHeaderWidth);
        if (attribute.CmpNoCase("coords") == 0)
            return CUtil::CreateInts(m_WeekdayCoordinates);
        return m_Appearances.Get(CALENDAR_WEEKDAYS, attribute);
    }
    return CItem::Get(name);
}

// ---- settings and services ----

int CItemCalendar::WindowInt(CConfigSetting<int> CConfig::*setting, int fallback) const
{
    // The setting is passed as a pointer to a member of CConfig, so one helper per value type
    // serves all settings of that type.
    return WindowSetting(m_Window, setting, fallback);
}

bool CItemCalendar::WindowBool(CConfigSetting<bool> CConfig::*setting, bool fallback) const
{
    return WindowSetting(m_Window, setting, fallback);
}

wxString CItemCalendar::WindowText(CConfigSetting<wxString> CConfig::*setting) const
{
    return WindowSetting(m_Window, setting, wxString());
}

wxString CItemCalendar::WindowId() const
{
    return m_Window ? m_Window->GetWindowID() : wxString();
}

wxString CItemCalendar::WindowKey() const
{
    // A calendar without a skin gives a key that starts with "::".
    const wxString skin = m_Skin ? m_Skin->GetSkinName() : wxString();
    return skin + "::" + WindowId();
}

ComponentFilter CItemCalendar::MakeFilter() const
{
    // Built anew from the window's settings at each call, so a changed setting takes effect with
    // the next filter. Each setting is one text with its names parted by semicolons: "Home;Work"
    // stands for two.
    ComponentFilter filter;
    filter.m_IncludedCalendars = CUtil::ParseStrings(WindowText(&CConfig::m_IncludedCalendars), L";", false);
    filter.m_ExcludedCalendars = CUtil::ParseStrings(WindowText(&CConfig::m_ExcludedCalendars), L";", false);
    filter.m_IncludedCategories = CUtil::ParseStrings(WindowText(&CConfig::m_IncludedCategories), L";", false);
    filter.m_ExcludedCategories = CUtil::ParseStrings(WindowText(&CConfig::m_ExcludedCategories), L";", false);
    return filter;
}

bool CItemCalendar::HasEventBar() const
{
    // Does not go through GetItems, which is not const. A group present with an empty array counts
    // as no event bar.
    CCalendarItems::const_iterator found = m_Items.find(CALENDAR_EVENTBAR);
    return found != m_Items.end() && !found->second.empty();
}

CCalendarManager* CItemCalendar::Store() const
{
    // Fetched at each call instead of being kept, as the services may be absent. Callers must
    // expect null, as Initialize does.
    IItemServices* services = GetItemServices();
    return services ? services->GetCalendarManager() : nullptr;
}
