/*
 * Builds tooltip records from calendar items and runs one tooltip window that shows them.
 * CreateTooltip turns items into a record; MouseMove stores the record under the pointer in
 * m_Current and the pointer in m_Anchor and starts the open timer. When it fires, OnTimer calls
 * ShowTooltip, which places the window and starts the check timer that closes it once the pointer
 * has gone. The tray record is owned and deleted here, while a window's record is only borrowed,
 * so m_Current must be cleared before its record goes. Mouse events that land on the tooltip are
 * passed on to the record's window.
 */
#include "WindowTooltip.h"

#include "Appearance.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "Displays.h"
#include "ItemImage.h"
#include "ItemListTodo.h"
#include "Log.h"
#include "Skin.h"
#include "TimeConverter.h"
#include "Util.h"
#include "base64.h"

#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// A setting's general value (empty skin and window name).
template <class T>
T General(CConfigSetting<T> CConfig::*setting, const T& fallback)
{
    // Without a core configuration the caller's fallback is the result, so these helpers also work
    // when no configuration object exists.
    CConfig* config = GetCoreConfig();
    return config ? (config->*setting).Get(wxString(), wxString()) : fallback;
}

// The counterpart of General for settings that hold one plain value, with no lookup by skin or
// window name.
template <class T>
T Value(CConfigValue<T> CConfig::*value, const T& fallback)
{
    CConfig* config = GetCoreConfig();
    return config ? (config->*value).m_Value : fallback;
}

// The start of a stored series' first occurrence that touches the day of
// `date`, anchored at the series' start; invalid for an item that does not
// recur or has none that day.
wxDateTime OccurrenceOfDay(CalendarComponent* component, const wxDateTime& start, const wxDateTime& date)
{
    // The invalid result makes CreateTooltip keep the item's own start and end.
    if (!date.IsValid() || !CCalendarManager::HasRecurrence(component->m_Component))
        return wxInvalidDateTime;
    // The time of day is dropped so that the searched span runs from midnight to the next
    // midnight, whatever time `date` carries.
    const wxDateTime day = date.GetDateOnly();
    std::vector<wxDateTime> occurrences;
    bool recurs = false;
    CCalendarManager::CalculateOwnOccurrences(component, start, day, day + wxDateSpan::Day(), occurrences, nullptr,
                                              nullptr, recurs);
    // Only the first hit counts: a series that touches the day at 09:00 and again at 15:00 yields
    // the first entry of the list.
    return occurrences.empty() ? wxInvalidDateTime : occurrences.front();
}

// Appends a part that starts a line of its own.
void AddLine(wxString& text, const wxString& line)
{
    // The break goes before a line, not after it, so the text neither begins nor ends with an
    // empty line because of it.
    if (!text.empty())
        text += "\n";
    text += line;
}

// A date with its time unless the item lasts whole days.
wxString DateAndTime(const wxDateTime& date, bool allDay)
{
    wxString text = CUtil::FormatDate(date, true);
    if (!allDay)
        text += " " + CUtil::FormatTime(date);
    return text;
}

// The thumbnail of an entry: standard Base64 of a PNG; empty when it does
// not decode.
wxImage DecodeThumbnail(const wxString& text)
{
    // The buffer has to stay alive until the decoder has read it, so it is held in a variable and
    // not taken from a temporary.
    const wxScopedCharBuffer bytes = text.utf8_str();
    unsigned char* data = nullptr;
    // The decoder allocates the output and hands it over through `data`; a length of 0 means that
    // nothing was decoded.
    const size_t length = Curl_base64_decode(bytes.data(), &data);
    wxImage image;
    if (length > 0 && data)
    {
        // The stream reads straight from `data` without copying it. The block ends the stream's
        // life before the memory is freed below.
        wxMemoryInputStream stream(data, length);
        // Keeps wxWidgets from reporting a damaged PNG to the user; a bad thumbnail just leaves
        // the entry without an image.
        wxLogNull quiet;
        // An image without an alpha channel gets one, so an image returned from here that loaded
        // correctly has alpha data.
        if (image.LoadFile(stream, wxBITMAP_TYPE_PNG) && image.IsOk() && !image.HasAlpha())
            image.InitAlpha();
    }
    free(data);
    return image.IsOk() ? image : wxImage();
}

// One attendee line: the label of the role or participation state, then
// the name and address.
wxString AttendeeText(icalproperty* attendee)
{
    const char* value = icalproperty_get_attendee(attendee);
    wxString address = value ? wxString::FromUTF8(value) : wxString();
    address.Replace("mailto:", wxEmptyString);
    if (address.empty())
        return wxString();

    // Reads a parameter as plain text, whichever way libical stores it. A missing parameter gives
    // an empty string, which matches none of the comparisons below.
    auto parameter = [attendee](icalparameter_kind kind) {
        icalparameter* found = icalproperty_get_first_parameter(attendee, kind);
        const char* text = found ? icalparameter_get_xvalue(found) : nullptr;
        // libical keeps this string in temporary memory of its own, so it is not freed here and is
        // copied into a wxString straight away.
        if (!text && found)
            text = icalparameter_as_ical_string(found);
        wxString result = text ? wxString::FromUTF8(text) : wxString();
        // The whole parameter text ("ROLE=CHAIR") when libical gives no value.
        const int equals = result.Find('=');
        // Cuts after the first equals sign: "PARTSTAT=ACCEPTED" becomes "ACCEPTED", while a bare
        // "ACCEPTED" stays as it is.
        if (equals != wxNOT_FOUND)
            result = result.Mid(equals + 1);
        return result;
    };

    wxString label;
    // The role wins over the participation state: a chair who has also accepted is labelled as the
    // organizer, not as accepted.
    if (parameter(ICAL_ROLE_PARAMETER).CmpNoCase("CHAIR") == 0)
        label = _("Organizer");
    else
    {
        const wxString state = parameter(ICAL_PARTSTAT_PARAMETER);
        if (state.CmpNoCase("ACCEPTED") == 0)
            label = _("Accepted");
        else if (state.CmpNoCase("DECLINED") == 0)
            label = _("Declined");
        else if (state.CmpNoCase("TENTATIVE") == 0)
            label = _("Tentative");
        else if (state.CmpNoCase("NEEDS-ACTION") == 0)
            label = _("Needs action");
    }
    wxString name;
    if (icalparameter* cn = icalproperty_get_first_parameter(attendee, ICAL_CN_PARAMETER))
        if (const char* text = icalparameter_get_cn(cn))
            name = wxString::FromUTF8(text);
    const wxString who = name.empty() ? address : name + " (" + address + ")";
    return label + " - " + CWindowTooltip::PlainText(who);
}
} // namespace

CWindowTooltip::CWindowTooltip(CSkin* skin) : CWindowContainer("Tooltip", skin)
{
    // Where the platform cannot fade, a duration of 0 is used and the setting is not read at all.
    const bool canFade = CWindowImplOSX::GetSupportFlags(SUPPORT_FADING) != 0;
    m_FadeDuration = canFade ? Setting(&CConfig::m_TooltipFadeDuration, 250) : 0;
    m_NormalAlpha = 255;
    m_MouseOverAlpha = 255;
    m_ZPosition = POSITION_ON_TOP;
    m_Delay = ShowDelay();

    // Both timers report to the same handler, which tells them apart by their id: the first is a
    // single shot that opens, the second repeats while the tooltip is up.
    m_OpenTimer.SetOwner(this, TIMER_OPEN);
    m_CheckTimer.SetOwner(this, TIMER_CHECK);
    Bind(wxEVT_TIMER, &CWindowTooltip::OnTimer, this, TIMER_OPEN);
    Bind(wxEVT_TIMER, &CWindowTooltip::OnTimer, this, TIMER_CHECK);

    // Bound handlers run before the container's own tables and replace them
    // unless they skip the event.
    Bind(wxEVT_LEFT_DOWN, &CWindowTooltip::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CWindowTooltip::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CWindowTooltip::ForwardMouseEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &CWindowTooltip::ForwardMouseEvent, this);
    Bind(wxEVT_MOTION, &CWindowTooltip::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CWindowTooltip::OnLeave, this);
    Bind(wxEVT_CONTEXT_MENU, &CWindowTooltip::OnContextMenu, this);
    // The tooltip's position never reaches the layout store.
    Bind(wxEVT_MOVE, &CWindowTooltip::OnMoveEvent, this);
    Bind(wxEVT_MOVING, &CWindowTooltip::OnMoveEvent, this);
}

// Only the tray record is deleted; m_Current may point to a record that belongs to a window, so it
// is just cleared.
CWindowTooltip::~CWindowTooltip()
{
    m_OpenTimer.Stop();
    m_CheckTimer.Stop();
    m_Current = nullptr;
    delete m_TrayRecord;
    // A list that no placeholder of the definition placed is not among the
    // items, which the container deletes.
    if (m_List && std::find(m_Items.begin(), m_Items.end(), m_List) == m_Items.end())
        delete m_List;
}

// ---- what the skin reader sets ----

void CWindowTooltip::SetOffset(const wxPoint& point)
{
    // The scale is a percentage, and the integer division drops the fraction: at 150 an offset of
    // 10 becomes 15 and one of 5 becomes 7. It is looked up by skin name and window id, so both
    // must be set before this call.
    const int scale = CUtil::GetWindowScale(GetSkinName(), m_WindowID);
    m_Offset = wxPoint(point.x * scale / 100, point.y * scale / 100);
}

// Takes ownership of the image. The first one is kept and joins m_Items, through which the
// container deletes it; a further one is deleted at once, so the caller must not use its pointer
// afterwards.
void CWindowTooltip::SetTooltipBackground(CItemImage* image)
{
    if (!image)
        return;
    if (m_Background)
    {
        delete image;
        return;
    }
    m_Background = image;
    image->SetFrame(1);
    m_Items.insert(m_Items.begin(), image);
    // The margins as defined are kept apart from the image, because ShowTooltip gives the image
    // swapped ones that depend on where the tooltip opens.
    m_BackgroundMargins = image->GetMargins();
}

void CWindowTooltip::SetTooltipList(CItem* list)
{
    // The first list stays; a later call changes nothing and leaves its argument with the caller.
    if (!m_List)
        m_List = list;
}

// ---- records ----

wxString CWindowTooltip::PlainText(const wxString& text)
{
    // A zero width space is put before or inside sequences that would count as formatting, so they
    // show as typed. "# a" at the start of a line becomes the space followed by "# a", and "[[b"
    // gets the space between its two brackets.
    static const wxUniChar zeroWidth(0x200B);
    wxString result;
    result.reserve(text.length());
    bool lineStart = true;
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        const wxUniChar c = text[i];
        // These characters matter only at the start of a line, so "a # b" stays unchanged.
        if (lineStart && (c == '#' || c == '*' || c == '>'))
            result += zeroWidth;
        result += c;
        // The bound check comes first because the pair test looks one character ahead. Each
        // bracket of a run is tested with its successor, so "[[[" is split in two places.
        const bool pairFollows = i + 1 < length && ((c == '[' && text[i + 1] == '[') || (c == '\\' && text[i + 1] == 'n'));
        if (pairFollows)
            result += zeroWidth;
        // A carriage return leaves the flag as it was, so one before the line feed or right after
        // it does not hide the start of a line.
        if (c == '\n')
            lineStart = true;
        else if (c != '\r')
            lineStart = false;
    }
    return result;
}

wxString CWindowTooltip::AddCategoriesText(icalcomponent* component)
{
    wxArrayString categories;
    CUtil::GetAllProperties(component, ICAL_CATEGORIES_PROPERTY, categories);
    wxString text;
    for (const wxString& category : categories)
    {
        if (!text.empty())
            text += ", ";
        // Each name is translated on its own before joining; the joined text as a whole would not
        // be found in a message catalog.
        text += wxGetTranslation(category);
    }
    if (text.empty())
        return text;
    // The names are made plain only after translation, since an inserted zero width space would
    // keep a name from matching its catalog entry.
    return _("Category") + ": " + PlainText(text);
}

wxString CWindowTooltip::AddRecurrencyText(icalcomponent* component)
{
    // Only the first rule of the component is looked at, and a null component counts as one that
    // does not recur.
    icalproperty* rule = component ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr;
    if (!rule)
        return wxString();
    wxString word;
    switch (icalproperty_get_rrule(rule).freq)
    {
    case ICAL_DAILY_RECURRENCE:
        word = _("Daily");
        break;
    case ICAL_WEEKLY_RECURRENCE:
        word = _("Weekly");
        break;
    case ICAL_MONTHLY_RECURRENCE:
        word = _("Monthly");
        break;
    case ICAL_YEARLY_RECURRENCE:
        word = _("Yearly");
        break;
    // Other frequencies, such as hourly, have no word here. The result is then empty and
    // CreateTooltip adds no line for it.
    default:
        break;
    }
    return word.empty() ? word : _("Recurrence") + ": " + word;
}

wxString CWindowTooltip::AddNextAlarmText(const CalendarComponent* component)
{
    wxString text;
    if (!component)
        return text;
    for (const CalendarComponentAlarm* alarm : component->m_Alarms)
    {
        if (!text.empty())
            text += "\n";
        if (alarm && alarm->m_AlarmTime.IsValid())
            text += _("Next alarm:") + " " + CUtil::FormatDate(alarm->m_AlarmTime, false) + " " +
                    CUtil::FormatTime(alarm->m_AlarmTime);
    }
    return text;
}

TooltipClient* CWindowTooltip::CreateTooltip(const CComponentArray& components, IItemWindow* window,
                                             const wxRect& rect, const wxDateTime& date)
{
    CDayOccurrenceArray occurrences;
    // An invalid start tells the other overload that no occurrence was named, so it looks for the
    // one on the day of `date` itself.
    for (CalendarComponent* component : components)
        occurrences.push_back(DayOccurrence{component, wxDateTime(), 0});
    return CreateTooltip(occurrences, window, rect, date);
}

// Returns a new record that the caller owns, or nullptr when there is nothing to show. Each usable
// item becomes one entry with a header line and a longer text, in the order of the input.
TooltipClient* CWindowTooltip::CreateTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window,
                                             const wxRect& rect, const wxDateTime& date)
{
    if (occurrences.empty())
        return nullptr;
    TooltipClient* record = new TooltipClient();
    record->m_Rect = rect;
    record->m_Window = window;

    const bool showDescription = Setting(&CConfig::m_TooltipShowDescription, true);
    const bool noFormatting = Setting(&CConfig::m_DisableTextFormatting, false);
    const bool addYears = General(&CConfig::m_AddYears, true);
    // The values are bit masks that pick the extra lines. The fallback of -1 has every bit set, so
    // a task shows all of them; 0 shows none for an event. A task mask of 5, for example, gives
    // start (1) and priority (4).
    const int todoItems = Value(&CConfig::m_TooltipTodoItems, -1);
    const int eventItems = Value(&CConfig::m_TooltipEventItems, 0);

    for (const DayOccurrence& occurrence : occurrences)
    {
        CalendarComponent* component = occurrence.m_Item;
        icalcomponent* ical = component ? component->m_Component : nullptr;
        // An item without calendar data is skipped and does not spoil the other entries.
        if (!ical)
            continue;
        // A component that is neither of the two still gets a header, description, URL and
        // attendees, but no times and none of the lines chosen by the masks.
        const bool isEvent = icalcomponent_isa(ical) == ICAL_VEVENT_COMPONENT;
        const bool isTask = icalcomponent_isa(ical) == ICAL_VTODO_COMPONENT;

        wxDateTime start;
        wxDateTime end;
        bool allDay = false;
        CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
        // An event's occurrence shows its own times; without one named, a
        // series shows its occurrence of the day, as the lists do: in a zone
        // with daylight saving its clock time is not DTSTART's moved by days.
        wxDateTime own = occurrence.m_Start;
        if (isEvent && !own.IsValid() && start.IsValid())
            own = OccurrenceOfDay(component, start, date);
        const bool ownOccurrence = isEvent && own.IsValid() && start.IsValid();
        if (ownOccurrence)
        {
            // The end is moved while `start` still holds the old value, as the difference is the
            // length of the item. A series that began on 1 March from 09:00 to 10:30 and occurs on
            // 8 March at 09:00 ends on 8 March at 10:30.
            if (end.IsValid())
                end = own + (end - start);
            start = own;
        }
        wxString summary;
        wxString description;
        wxString location;
        CUtil::GetProperty(ical, ICAL_SUMMARY_PROPERTY, summary);
        CUtil::GetProperty(ical, ICAL_DESCRIPTION_PROPERTY, description);
        CUtil::GetProperty(ical, ICAL_LOCATION_PROPERTY, location);

        // ---- header ----
        wxString header;
        if (isEvent && !allDay && start.IsValid())
        {
            wxString times = CUtil::FormatTime(start);
            // An event without a valid end, or one that ends when it starts, shows a single time
            // and not a range.
            if (end.IsValid() && end != start)
            {
                times += " - " + CUtil::FormatTime(end);
                // An event that reaches into a later day needs dates as well: 22:00 to 02:00 alone
                // would not tell on which days it starts and ends.
                if (CCalendarManager::DifferenceInDays(start, end) > 0)
                {
                    icalrecurrencetype rule;
                    // Reached only when no occurrence was found above, so `start` is still that of
                    // the whole series and has to be moved near `date`.
                    if (!ownOccurrence && icalcomponent_get_first_property(ical, ICAL_RRULE_PROPERTY) &&
                        CCalendarManager::GetOwnRule(ical, rule))
                    {
                        const wxDateTime nearest = CCalendarManager::CalculateNearestDate(ical, rule, start, date);
                        if (nearest.IsValid())
                        {
                            // The length is taken before `start` changes, so the moved event keeps
                            // its duration.
                            const wxTimeSpan length = end - start;
                            start = nearest;
                            end = start + length;
                        }
                    }
                    times = CUtil::FormatDate(start, true) + " " + CUtil::FormatTime(start) + " - " +
                            CUtil::FormatDate(end, true) + " " + CUtil::FormatTime(end);
                }
            }
            header = times + " ";
        }
        header += PlainText(summary);
        if (!summary.empty() && addYears)
            header += CUtil::GetYearsFromStart(component, date);
        // Keywords are replaced before the location and calendar names are added, so a keyword
        // inside one of those stays as written.
        CUtil::ReplaceKeywords(header, date);
        const bool showLocation = isTask ? General(&CConfig::m_TodoListShowLocation, true)
                                         : General(&CConfig::m_EventListShowLocation, true);
        const bool showCalendar = isTask ? General(&CConfig::m_TodoListShowCalendar, false)
                                         : General(&CConfig::m_EventListShowCalendar, false);
        if (showLocation && !location.empty())
            header += " (" + PlainText(location) + ")";
        if (showCalendar)
            header += " [" + PlainText(CItemList::CalendarNames(component)) + "]";
        // Neither time, summary, location nor calendar gave any text, so a placeholder keeps the
        // entry visible.
        if (header.empty())
            header = _("*Empty*");

        // ---- text ----
        wxString text;
        if (showDescription)
        {
            // Line ends of the form CR LF become plain LF, the only break the rest of the text
            // uses.
            description.Replace("\r", wxEmptyString);
            // The description is made plain before the URL line is added; doing it afterwards
            // would also break up the link brackets written below.
            text = PlainText(description);
            CUtil::ReplaceKeywords(text, date);

            wxString url;
            CUtil::GetProperty(ical, ICAL_URL_PROPERTY, url);
            if (!url.empty())
            {
                // A URL that carries link brackets itself is shown as it is
                // written, not as a link whose text hides its target.
                const bool bracketed = url.Find("][") != wxNOT_FOUND || url.Find("]]") != wxNOT_FOUND;
                // A normal address u becomes "[[u][u]]", a link whose text is its own target. With
                // formatting disabled it is added untouched, since brackets would then show up as
                // text.
                const wxString shown =
                    noFormatting ? url : bracketed ? PlainText(url) : "[[" + url + "][" + url + "]]";
                AddLine(text, _("URL") + ": " + shown);
            }

            if (isTask)
            {
                if (todoItems & 1)
                {
                    // The start is worked out from the current time, not from the `date` the
                    // tooltip was asked for.
                    const wxDateTime taskStart = CCalendarManager::CalculateTaskStartTime(component, CClock::Now());
                    if (taskStart.IsValid())
                        AddLine(text, _("Start") + ": " + DateAndTime(taskStart, allDay));
                }
                if (todoItems & 2)
                {
                    const wxDateTime due =
                        CCalendarManager::CalculateDueTime(ical, CTimeConverter::FindTimeZone(component));
                    if (due.IsValid())
                        AddLine(text, _("Due") + ": " + DateAndTime(due, allDay));
                }
                int priority = 0;
                // The presence test comes first, so a task that has no priority property gets no
                // priority line.
                if ((todoItems & 4) && icalcomponent_get_first_property(ical, ICAL_PRIORITY_PROPERTY) &&
                    CUtil::GetProperty(ical, ICAL_PRIORITY_PROPERTY, priority))
                    AddLine(text, _("Priority") + ": " + CItemListTodo::GetPriorityText(priority));
                if (todoItems & 8)
                {
                    const icalproperty_status status = CCalendarManager::GetComponentStatus(component);
                    const wxString statusText = CItemListTodo::GetStatusText(status);
                    if (!statusText.empty())
                        AddLine(text, _("Status") + ": " + statusText);
                    int percent = 0;
                    wxDateTime completed;
                    // The percentage or the completion date continues the status line, which is
                    // why it is appended without AddLine. At 40 percent the line ends in "(40 %)".
                    if (status == ICAL_STATUS_INPROCESS &&
                        icalcomponent_get_first_property(ical, ICAL_PERCENTCOMPLETE_PROPERTY) &&
                        CUtil::GetProperty(ical, ICAL_PERCENTCOMPLETE_PROPERTY, percent))
                        text += wxString::Format(" (%i %%)", percent);
                    else if (status == ICAL_STATUS_COMPLETED &&
                             CUtil::GetProperty(ical, ICAL_COMPLETED_PROPERTY, completed, nullptr) &&
                             completed.IsValid())
                        text += " (" + CUtil::FormatDate(completed, true) + ")";
                }
                const struct
                {
                    int bit;
                    wxString line;
                } lines[] = {
                    {16, (todoItems & 16) ? AddCategoriesText(ical) : wxString()},
                    {32, (todoItems & 32) ? AddRecurrencyText(ical) : wxString()},
                    {64, (todoItems & 64) ? AddNextAlarmText(component) : wxString()},
                };
                // The helpers return an empty string when they have nothing to tell, and such a
                // line is left out.
                for (const auto& line : lines)
                    if (!line.line.empty())
                        AddLine(text, line.line);
            }
            else if (isEvent)
            {
                const wxString lines[] = {
                    (eventItems & 1) ? AddCategoriesText(ical) : wxString(),
                    (eventItems & 2) ? AddRecurrencyText(ical) : wxString(),
                    (eventItems & 4) ? AddNextAlarmText(component) : wxString(),
                };
                for (const wxString& line : lines)
                    if (!line.empty())
                        AddLine(text, line);
            }

            // libical keeps the position of this walk inside the component. Code in the loop must
            // not start another property walk on the same component, or attendees would be skipped
            // or repeated; AttendeeText reads only the attendee's parameters.
            for (icalproperty* attendee = icalcomponent_get_first_property(ical, ICAL_ATTENDEE_PROPERTY); attendee;
                 attendee = icalcomponent_get_next_property(ical, ICAL_ATTENDEE_PROPERTY))
            {
                if (!text.empty())
                    text += "\n";
                text += AttendeeText(attendee);
            }
        }

        TooltipText* entry = new TooltipText();
        entry->m_Header = header;
        entry->m_Text = text;
        const wxString thumbnail = CUtil::GetXProperty(ical, "X-VANTORELLE-THUMBNAIL");
        if (!thumbnail.empty())
            entry->m_Image = DecodeThumbnail(thumbnail);
        if (m_Skin)
        {
            entry->m_Appearances =
                m_Skin->GetCategoryAppearances().CreateCategoryAppearance(component, TARGET_TOOLTIP, wxString());
            for (AppearanceItem* appearance : entry->m_Appearances)
                appearance->showalways = 1;
        }
        if (entry->m_Header.empty() && entry->m_Text.empty())
            delete entry;
        else
            record->m_Texts.push_back(entry);
    }

    // Every item was unusable. Returning nullptr lets MouseMove treat this like a place without a
    // tooltip when a window passes the result on.
    if (record->m_Texts.empty())
    {
        delete record;
        return nullptr;
    }
    return record;
}

// ---- opening and closing ----

wxMouseState CWindowTooltip::GetMouseState() const
{
    // Timer events carry no pointer data, so OnTimer asks here for the position and the pressed
    // keys; PointerLeft uses it for the position.
    return wxGetMouseState();
}

bool CWindowTooltip::ModifierOrButton(const wxMouseState& state)
{
    // Only the left button counts. A wxMouseEvent is itself a wxMouseState, which lets MouseMove
    // pass its event directly.
    return state.ShiftDown() || state.ControlDown() || state.AltDown() || state.LeftIsDown();
}

CWindowContainer* CWindowTooltip::RecordWindow(const TooltipClient* record)
{
    // The result is null for no record, for a record without a window and for a window that is not
    // a container. Callers must handle that case, which also covers a tray record that has no
    // window.
    return record ? dynamic_cast<CWindowContainer*>(record->m_Window) : nullptr;
}

int CWindowTooltip::ShowDelay()
{
    // At least 1 ms, because a timer given 0 or a negative delay would not wait as asked; a
    // setting of 0 therefore opens almost at once.
    return std::max(1, Value(&CConfig::m_TooltipShowDelay, 1000));
}

bool CWindowTooltip::AwayFromAnchor(const wxPoint& point) const
{
    // The allowed area is a square around the anchor: 16 pixels off on either axis is still near,
    // 17 is away.
    return std::abs(point.x - m_Anchor.x) > 16 || std::abs(point.y - m_Anchor.y) > 16;
}

wxPoint CWindowTooltip::ToRecordWindow(const wxPoint& position, const CWindowContainer* window) const
{
    // Adding the tooltip's position gives a screen point, and subtracting the window's makes it
    // relative to that window. Point (5, 5) in a tooltip at (300, 200) is (55, 25) in a window at
    // (250, 180).
    return position + GetPosition() - window->GetPosition();
}

// Ends both a waiting and a visible tooltip. With m_Current cleared, the next MouseMove over a
// record starts again with the full delay.
void CWindowTooltip::Close(bool atOnce)
{
    m_OpenTimer.Stop();
    m_CheckTimer.Stop();
    HideWindow(atOnce);
    m_Current = nullptr;
}

void CWindowTooltip::MouseMove(CWindowContainer* window, const wxMouseEvent& event)
{
    // With a key or the left button held the move is ignored completely, so a tooltip that is
    // already up stays as it is.
    if (m_DisableCount < 0 || ModifierOrButton(event))
        return;

    TooltipClient* record = nullptr;
    if (window)
    {
        record = window->GetToolTip(event.GetPosition());
        // For a window the anchor is relative to that window, and ShowTooltip adds the window's
        // position later. For the tray, below, it is used as a screen point.
        m_Anchor = CUtil::GetScaledPosition(event.GetPosition(), window, false);
    }
    else
    {
        if (Value(&CConfig::m_EventsInTray, true) && Value(&CConfig::m_ShowTrayTip, 0) != 2)
            record = m_TrayRecord;
        m_Anchor = event.GetPosition();
    }
    m_Delay = ShowDelay();

    if (record)
    {
        // The anchor has already been updated, so a tooltip that is still waiting opens at the
        // latest pointer position, while a visible one does not move.
        if (record == m_Current)
            return;
        if (IsTrayRecord(m_Current))
        {
            // Moving off the icon closes its tooltip; nothing new opens.
            Close(false);
        }
        else if (m_Current)
        {
            m_Current = record;
            // A tooltip still waiting starts its delay anew for the new record. One that is
            // already visible changes to the new record without a delay, so moving along a list
            // reads smoothly.
            if (m_OpenTimer.IsRunning())
                m_OpenTimer.StartOnce(m_Delay);
            else
                ShowTooltip(m_Anchor);
        }
        else
        {
            m_Current = record;
            m_OpenTimer.StartOnce(m_Delay);
        }
        return;
    }
    // Only a tooltip that belongs to a window closes here; one without a window is left to the
    // check timer.
    if (m_Current && RecordWindow(m_Current))
    {
        Close(false);
        CLog::DebugArgs(L"Tooltip closed because mouse (%i, %i) is not inside the rect anymore.",
                        event.GetPosition().x, event.GetPosition().y);
    }
}

void CWindowTooltip::ShowTooltip(const wxPoint& point)
{
    if (!m_Current || m_DisableCount < 0)
    {
        CLog::DebugArgs(L"Tooltip not shown because current tip = %p and count = %i",
                        static_cast<void*>(m_Current), m_DisableCount);
        return;
    }
    if (IsTrayRecord(m_Current) && AwayFromAnchor(point))
    {
        Close(false);
        CLog::DebugArgs(L"Tooltip was not opened because mouse is not inside the tray (%i,%i %i,%i).", point.x,
                        point.y, m_Anchor.x, m_Anchor.y);
        return;
    }

    Initialize(false);

    CWindowContainer* recordWindow = RecordWindow(m_Current);
    wxPoint p = point;
    if (recordWindow)
        p += recordWindow->GetPosition();

    // If the point lies on no display, the tooltip opens right at the point with orientation 1.
    wxPoint position = p;
    int orientation = 1;
    const int display = CDisplays::GetFromPoint(p);
    if (display >= 0)
    {
        const wxRect area = CDisplays::GetGeometries()[display];
        const int w = m_Size.x;
        const int h = m_Size.y;
        // Above is preferred when the height fits; otherwise the side with more room wins. On an
        // area from 0 to 1079 with the pointer at 100 and a height of 200, above does not fit and
        // 100 is less than the 979 below, so it opens below.
        const bool above = p.y - h >= area.y || p.y - area.y > area.y + area.height - 1 - p.y;
        // The tooltip extends to the right if its width fits there, otherwise to the left. At x
        // 1700 with a width of 300 on an area ending at 1919, 2000 is too far and the left side is
        // used. Orientations 1 and 3 extend right, 2 and 4 left; 1 and 2 lie above, 3 and 4 below.
        if (p.x + w <= area.x + area.width - 1)
        {
            position.x = p.x - m_Offset.x;
            position.y = above ? p.y - h + m_Offset.y : p.y + m_Offset.y;
            orientation = above ? 1 : 3;
        }
        else
        {
            position.x = p.x + m_Offset.x - w;
            position.y = above ? p.y + m_Offset.y - h : p.y + m_Offset.y;
            orientation = above ? 2 : 4;
        }
        // Keeps the left and top edges on the display, so the beginning of the text stays visible
        // when the tooltip is larger than the room it has.
        position.x = std::max(position.x, area.x);
        position.y = std::max(position.y, area.y);
    }
    m_Orientation = orientation;

    const bool left = orientation == 2 || orientation == 4;
    const bool below = orientation == 3 || orientation == 4;
    // The text moves along with the mirrored background. With margins of 10 at index 0 and 30 at
    // index 2, opening to the left shifts the list by 20 to the right.
    if (m_List)
        m_List->Translate(wxPoint(left ? m_TextMargins[2] - m_TextMargins[0] : 0,
                                  below ? m_TextMargins[3] - m_TextMargins[1] : 0));
    if (m_Background)
    {
        // A copy is swapped, so the margins as defined are there again for the next opening, which
        // may need another orientation.
        wxArrayInt margins = m_BackgroundMargins;
        if (margins.size() == 4)
        {
            if (left)
                std::swap(margins[0], margins[2]);
            if (below)
                std::swap(margins[1], margins[3]);
            m_Background->SetMargins(margins);
        }
        // The background holds one frame for each orientation, numbered the same way.
        m_Background->SetFrame(orientation);
    }

    // Shown over a window the user works in, the tooltip never takes the
    // keyboard from it.
    m_Impl.SetNoFocus();
    if (GetTransparencyMode() == TRANSPARENCY_COPY)
    {
        // No fading in this mode: the window shows again once the desktop
        // under its new place has been copied.
        HideWindow(true);
        Move(position);
        m_State = WINDOW_STATE_SHOWN;
        RedrawWindow(true, true);
        m_Impl.SetZPosition(POSITION_ON_TOP);
        KeepAbove(recordWindow);
    }
    else
    {
        Move(position);
        m_Impl.SetZPosition(POSITION_ON_TOP);
        ShowWindow(true);
        if (recordWindow)
            KeepAbove(recordWindow);
    }
    // This timer repeats until the tooltip closes, and m_Delay is its period: the show delay after
    // a move over a window, or the duration given to ShowTrayTooltip.
    m_CheckTimer.Start(m_Delay);
}

void CWindowTooltip::ShowTrayTooltip(const wxPoint& point, int duration)
{
    const int trayTip = Value(&CConfig::m_ShowTrayTip, 0);
    if (m_DisableCount < 0 || trayTip == 2)
        return;
    m_Anchor = point;
    // The duration is stored even if the tray tooltip is already up. OnTimer compares it with the
    // show delay, and ShowTooltip uses it as the check period.
    m_Delay = duration;
    if (IsTrayRecord(m_Current))
        return;
    if (trayTip != 0 && (!m_TrayRecord || m_TrayRecord->m_Texts.empty()))
        return;
    if (m_Current)
    {
        // A window's tooltip that is still waiting keeps its turn; one that is already visible is
        // replaced by the tray's at once.
        if (m_OpenTimer.IsRunning())
            return;
        m_Current = m_TrayRecord;
        ShowTooltip(m_Anchor);
        return;
    }
    m_Current = m_TrayRecord;
    m_OpenTimer.StartOnce(ShowDelay());
}

// Takes ownership of the record and deletes the previous one. Passing the stored record again does
// nothing, as deleting it would leave the new pointer dangling.
void CWindowTooltip::SetTrayTooltip(TooltipClient* record)
{
    if (record == m_TrayRecord)
        return;
    // The tooltip has to close before the record is deleted, because m_Current still points to it.
    if (m_Current == m_TrayRecord && m_TrayRecord)
        Close(true);
    delete m_TrayRecord;
    m_TrayRecord = record;
}

void CWindowTooltip::DisableTooltip()
{
    m_OpenTimer.Stop();
    m_CheckTimer.Stop();
    HideWindow(true);
    m_Current = nullptr;
    // The count lets calls nest: after two of them it is -2, and tooltips open again only after
    // two calls of EnableTooltip or one with `reset`.
    m_DisableCount--;
}

void CWindowTooltip::EnableTooltip(bool reset)
{
    // Lifts the block whatever its depth. Nothing reopens here; the next mouse move does that.
    if (reset)
        m_DisableCount = 0;
    else
        m_DisableCount++;
}

void CWindowTooltip::StopTooltipTimer()
{
    // Acts only on a tooltip that still waits to open; a visible one stays.
    if (!m_OpenTimer.IsRunning())
        return;
    m_OpenTimer.Stop();
    HideWindow(true);
    m_Current = nullptr;
}

void CWindowTooltip::PointerLeft(CWindowContainer* window)
{
    // A waiting tooltip is dropped whichever window reports, since the pointer no longer rests
    // where it was to open.
    if (m_OpenTimer.IsRunning())
    {
        StopTooltipTimer();
        return;
    }
    // The pointer often leaves the window by moving onto the tooltip itself, and that must not
    // close it.
    if (!m_Current || RecordWindow(m_Current) != window || GetRect().Contains(GetMouseState().GetPosition()))
        return;
    Close(false);
    CLog::Debug("Tooltip closed because the mouse left the window.");
}

void CWindowTooltip::WindowHidden(const CWindowContainer* window)
{
    if (!m_Current || RecordWindow(m_Current) != window)
        return;
    // Closes at once, since the record belongs to a window that is no longer on screen.
    Close(true);
    CLog::Debug("Tooltip closed with its window.");
}

void CWindowTooltip::OnTimer(wxTimerEvent& event)
{
    const wxMouseState state = GetMouseState();
    const wxPoint pointer = state.GetPosition();
    if (event.GetId() == TIMER_OPEN)
    {
        CLog::DebugArgs(L"Opening tooltip on pos: %i %i (mouse on %i %i)", m_Anchor.x, m_Anchor.y, pointer.x,
                        pointer.y);
        // A window's tooltip opens wherever the pointer is now. One without a window needs the
        // pointer exactly on the anchor, unless it was requested with a duration above the show
        // delay, such as 5000 against 1000.
        const bool open = m_Current && !ModifierOrButton(state) &&
                          (RecordWindow(m_Current) || pointer == m_Anchor || m_Delay > ShowDelay());
        if (open)
            ShowTooltip(m_Anchor);
        else
        {
            CLog::Debug("Tooltip not opened.");
            Close(false);
        }
        return;
    }

    // A held key or button only puts the decision off: the timer keeps running and the next tick
    // checks again.
    if (!m_Current || ModifierOrButton(state))
        return;
    if (IsTrayRecord(m_Current))
    {
        // There is no window rectangle to test for the tray, so the distance from the anchor
        // decides.
        if (AwayFromAnchor(pointer))
        {
            Close(false);
            CLog::DebugArgs(L"Tooltip closed because mouse is not inside the tray (%i,%i %i,%i).", pointer.x,
                            pointer.y, m_Anchor.x, m_Anchor.y);
        }
        return;
    }
    CWindowContainer* window = RecordWindow(m_Current);
    // A window that left the screen is not under the pointer, whatever its
    // rectangle.
    const bool overRecordWindow = window && window->GetImpl().IsShown() && window->GetRect().Contains(pointer);
    // The pointer may rest on the window or on the tooltip; it closes only when it is over
    // neither.
    if (!overRecordWindow && !GetRect().Contains(pointer))
    {
        Close(false);
        CLog::Debug("Tooltip closed because mouse is outside the window.");
    }
}

// ---- the window's own event handlers ----

void CWindowTooltip::OnLeftDown(wxMouseEvent& event)
{
    if (!m_Current)
        return;
    // With a modifier held, or for the tray, the event is skipped so that the container's own
    // handling runs; otherwise the click goes to the record's window.
    if (event.ShiftDown() || event.ControlDown() || event.AltDown() || IsTrayRecord(m_Current))
    {
        event.Skip();
        return;
    }
    ForwardMouseEvent(event);
}

void CWindowTooltip::OnLeftUp(wxMouseEvent& event)
{
    if (!m_Current)
        return;
    if (event.ShiftDown() || event.ControlDown() || event.AltDown() || IsTrayRecord(m_Current))
    {
        // The container's own handling follows this handler; the tray
        // tooltip closes.
        if (IsTrayRecord(m_Current))
            Close(false);
        event.Skip();
        return;
    }
    ForwardMouseEvent(event);
}

// Sends a copy to the record's window with the position converted, so a click on the tooltip acts
// as if made on what lies beneath it. Events for the tray tooltip are not passed on.
void CWindowTooltip::ForwardMouseEvent(wxMouseEvent& event)
{
    if (!m_Current)
        return;
    if (IsTrayRecord(m_Current))
    {
        if (event.GetEventType() == wxEVT_LEFT_DOWN)
        {
            Close(false);
            CLog::Debug("Tooltip closed because of a mouse click.");
        }
        return;
    }
    CWindowContainer* window = RecordWindow(m_Current);
    // Wheel events end here, so turning the wheel over the tooltip does not reach the window.
    if (!window || event.GetEventType() == wxEVT_MOUSEWHEEL)
        return;
    wxMouseEvent copy(event);
    copy.SetPosition(ToRecordWindow(event.GetPosition(), window));
    window->ProcessEvent(copy);
}

void CWindowTooltip::OnMotion(wxMouseEvent& event)
{
    if (!m_Current)
        return;
    if (event.ShiftDown() || event.ControlDown() || event.AltDown() || IsTrayRecord(m_Current))
    {
        event.Skip();
        return;
    }
    // The window keeps receiving moves while the tooltip covers it, with positions in its own
    // coordinates.
    if (CWindowContainer* window = RecordWindow(m_Current))
    {
        wxMouseEvent copy(event);
        copy.SetPosition(ToRecordWindow(event.GetPosition(), window));
        window->ProcessEvent(copy);
    }
}

// Empty on purpose: as the event is not skipped, the container's own leave handling does not run
// for the tooltip.
void CWindowTooltip::OnLeave(wxMouseEvent&) {}

void CWindowTooltip::OnContextMenu(wxContextMenuEvent& event)
{
    // The platform layer reports a context menu at its screen point, which
    // needs no conversion for the record's window.
    if (CWindowContainer* window = RecordWindow(m_Current))
    {
        wxContextMenuEvent copy(event);
        window->ProcessEvent(copy);
    }
}

// Not skipping the event is what keeps the container's handling of moves from running when
// ShowTooltip places the window.
void CWindowTooltip::OnMoveEvent(wxMoveEvent&) {}
