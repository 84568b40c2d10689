// The printed pages: HTML text made from the store's items, without any
// window, so that a page can be built (and checked) anywhere.
#include "DialogPrint.h"

#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "HtmlEscape.h"
#include "ShellApplication.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

#include <libical/ical.h>

namespace
{
// Null when no application is registered; the callers then build pages without items.
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

// The per-window settings as they hold for no skin and no window.
int FirstWeekday()
{
    CConfig* config = GetCoreConfig();
    // Weekdays count from Sunday as 0, so the fallback of 1 makes the week start on Monday.
    return config ? config->m_FirstWeekday.Get(wxString(), wxString()) : 1;
}

bool AddYears()
{
    CConfig* config = GetCoreConfig();
    return config && config->m_AddYears.Get(wxString(), wxString());
}

bool TextFormattingDisabled()
{
    // Without a configuration, formatting stays on.
    CConfig* config = GetCoreConfig();
    return config && config->m_DisableTextFormatting.Get(wxString(), wxString());
}

wxString Text(const char* utf8)
{
    return CUtil::ConvertString(utf8);
}

// One row of an item's table: the label in bold, then the value.
wxString Row(const wxString& label, const wxString& value)
{
    // The value goes in as it stands, so text from calendar data has to be escaped by the caller.
    return "<tr><td><b>" + label + ":</b></td><td>" + value + "</td></tr>";
}

wxString DateRow(const wxString& label, const wxDateTime& date, bool withTime)
{
    wxString value = CUtil::FormatDate(date, false);
    if (withTime)
        value += " " + CUtil::FormatTime(date);
    return Row(label, value);
}

// Start, end (a task's due time) and the all-day flag, as both item texts
// print them: in the zone of the item's calendar.
struct ItemTimes
{
    explicit ItemTimes(const CalendarComponent* component)
    {
        CTimeConverter::GetStartAndEndTimes(component, m_Start, m_End, m_AllDay, false);
    }
    wxDateTime m_Start;
    wxDateTime m_End;
    bool m_AllDay = false;
};

wxDateTime NextDay(const wxDateTime& day, int days)
{
    // AddDays changes the date it is given, hence the copy. A negative count goes back, as the
    // month heading uses it.
    wxDateTime next = day;
    return CUtil::AddDays(next, days);
}
} // namespace

wxString CDialogPrint::GetPrintTitle()
{
    return "Vantorelle " + wxString::Format(" %i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR) +
           wxString::Format(".%i", VT_VERSION_PATCH) + wxString::Format(" (b%i)", VT_VERSION_BUILD);
}

wxString CDialogPrint::EscapeHtml(const wxString& text)
{
    // The leading colons pick the global function; without them the method would call itself.
    return ::EscapeHtml(text);
}

void CDialogPrint::FinishText(wxString& text)
{
    // Runs after the escaping, since the tags made here would otherwise be escaped and print as
    // text. A backslash followed by the letter n becomes a line break only while formatting is on;
    // real line breaks are turned into tags in both cases.
    if (!TextFormattingDisabled())
    {
        CUtil::CleanText(text, false);
        text.Replace("\\n", "<br>");
    }
    text.Replace("\n", "<br>");
}

wxString CDialogPrint::CreateFullItem(CalendarComponent* component)
{
    icalcomponent* comp = component ? component->m_Component : nullptr;
    // A component without its libical part gives an empty text, as does a null one.
    if (!comp)
        return wxString();

    const ItemTimes times(component);
    const wxDateTime& start = times.m_Start;
    const wxDateTime& end = times.m_End;
    const bool allDay = times.m_AllDay;
    const wxDateTime due =
        CCalendarManager::CalculateDueTime(comp, CTimeConverter::FindTimeZone(component));
    // Each text is escaped on its own, before any markup is put around it; escaping the finished
    // page would destroy its tags.
    const wxString summary = EscapeHtml(Text(icalcomponent_get_summary(comp)));
    const wxString location = EscapeHtml(Text(icalcomponent_get_location(comp)));
    const wxString description = EscapeHtml(Text(icalcomponent_get_description(comp)));
    wxString url;
    CUtil::GetProperty(comp, ICAL_URL_PROPERTY, url);
    CUtil::CleanText(url, false);

    wxString text;
    if (!summary.empty())
        text += "<font size=+1><b>" + summary + "</b></font><p>";
    text += "<table>";
    if (start.IsValid())
        text += DateRow(_("Start"), start, !allDay);
    if (end.IsValid())
    {
        // An all-day event ends at the start of the day after its last day;
        // the page names the last day.
        wxDateTime lastDay = end;
        // An all-day event on 5 and 6 March is stored with the end 7 March, and the page shows 6
        // March. The test for an end after the start keeps an event whose end equals its start
        // from ending the day before it began. Tasks keep their date.
        if (allDay && icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT && start.IsValid() && end > start)
            lastDay -= wxDateSpan::Day();
        text += DateRow(_("End"), lastDay, !allDay);
    }
    if (due.IsValid())
        text += DateRow(_("Due"), due, true);
    if (!location.empty())
        text += Row(_("Location"), location);
    if (!url.empty())
        text += Row(_("Url"), EscapeHtml(url));
    text += "</table><p>" + description + "<p><p>";
    FinishText(text);
    return text;
}

wxString CDialogPrint::CreateBriefItem(CalendarComponent* component, const wxDateTime& day)
{
    icalcomponent* comp = component ? component->m_Component : nullptr;
    if (!comp)
        return wxString();

    const ItemTimes times(component);
    const wxDateTime& start = times.m_Start;
    const wxDateTime& end = times.m_End;
    const bool allDay = times.m_AllDay;
    const icalcomponent_kind kind = icalcomponent_isa(comp);

    wxString text;
    // A timed event starts with its time range, and the end is left out when it equals the start.
    // A timed task shows only its due time, which ItemTimes holds as the end. All-day items start
    // right with the summary.
    if (kind == ICAL_VEVENT_COMPONENT && !allDay)
    {
        text += CUtil::FormatTime(start);
        if (end.IsValid() && end != start)
            text += " - " + CUtil::FormatTime(end);
        text += " ";
    }
    else if (kind == ICAL_VTODO_COMPONENT && !allDay)
    {
        if (end.IsValid())
            text += CUtil::FormatTime(end);
        text += " ";
    }
    const wxString summary = EscapeHtml(Text(icalcomponent_get_summary(comp)));
    text += summary;
    // The years follow the summary, so an item without one does not get them either.
    if (!summary.empty() && AddYears())
        text += CUtil::GetYearsFromStart(component, day);
    // Keywords are replaced before the location is added, so the location prints as it was
    // entered.
    CUtil::ReplaceKeywords(text, day);
    const wxString location = EscapeHtml(Text(icalcomponent_get_location(comp)));
    if (!location.empty())
        text += " (" + location + ")";
    FinishText(text);
    return text;
}

wxString CDialogPrint::CreateItems(const wxArrayString& uids)
{
    CCalendarManager* store = Store();
    wxString text;
    bool first = true;
    for (const wxString& uid : uids)
    {
        // Items are looked up when the page is made, so a UID whose item is gone since the list
        // was taken is skipped.
        CalendarComponent* component = store ? store->GetComponent(uid) : nullptr;
        if (!component || !component->m_Component)
            continue;
        // The rule goes between printed items only. The flag changes once an item is really
        // printed, so three UIDs with the first one missing give a single rule.
        if (!first)
            text += "<hr>";
        first = false;
        text += CreateFullItem(component);
    }
    return text;
}

wxString CDialogPrint::CreateMonthGrid(const PrintRequest& request)
{
    const int first = FirstWeekday();
    wxDateTime start = request.m_Start;
    // A time of day left in the date would pass on to each week's start and could push the last
    // one past the end, losing that week.
    CUtil::ResetTime(start);
    const int weekday = static_cast<int>(start.GetWeekDay());
    wxDateTime weekStart = start;
    // Goes back to the first day of the week. With Monday (1) first, a start on Wednesday (3)
    // gives (3 - 1 + 7) % 7 = 2 days, and one on Sunday (0) gives 6. Adding 7 keeps the remainder
    // from being negative.
    CUtil::SubtractDays(weekStart, (weekday - first + 7) % 7);

    wxString text;
    if (request.m_Heading)
    {
        // The heading takes its months from a week inside each end, so a few days of a
        // neighbouring month don't count. For 26 February to 31 March 2024 that gives 4 March and
        // 24 March, and the heading names March alone.
        const wxDateTime a = NextDay(start, 7);
        const wxDateTime b = NextDay(request.m_End, -7);
        // wxDateTime counts months from 0, while GetMonthName is given them from 1.
        const wxString monthA = CUtil::GetMonthName(a.GetMonth() + 1, false);
        const wxString yearA = wxString::Format("%i", a.GetYear());
        const wxString monthB = CUtil::GetMonthName(b.GetMonth() + 1, false);
        const wxString yearB = wxString::Format("%i", b.GetYear());
        text += "<center><font size=+3><b>" + monthA + " " + yearA;
        if (monthA != monthB || yearA != yearB)
            text += " - " + monthB + " " + yearB;
        text += "</b></font></center><br>";
    }

    text += "<table border=\"0\" cellpadding=\"1\" width=\"100%\" bgcolor=\"#F0F0F0\" >";
    text += "<tr>";
    text += "<td width=\"9%\"></td>";
    // The names begin with the configured first weekday and wrap round: with 1 first the order is
    // 1 to 6, then 0. The empty cell before them stands over the week numbers.
    for (int i = 0; i < 7; i++)
        text += "<td width=\"14%\" bgcolor=\"#F0F0F0\"><center>" +
                CUtil::GetWeekdayName((first + i) % 7, false, false, true) + "</center></td>";
    text += "</tr>";

    CCalendarManager* store = Store();
    // Each pass prints one week as two rows, the day numbers and then the items. Whole weeks are
    // printed, so days outside the range can appear at both ends. For 1 to 31 March 2024 with
    // Monday first, the weeks start on 26 February and 4, 11, 18 and 25 March; 1 April is past the
    // end and stops the loop. The test comes last, so there is always at least one week.
    do
    {
        text += "<tr>";
        text += "<td width=\"2%\" bgcolor=\"#F0F0F0\"></td>";
        for (int i = 0; i < 7; i++)
        {
            const wxDateTime day = NextDay(weekStart, i);
            // The first of a month shows its full date, which marks where the month changes inside
            // the grid.
            const wxString number =
                day.GetDay() == 1 ? CUtil::FormatDate(day, false) : wxString::Format("%i", day.GetDay());
            text += "<td width=\"14%\" bgcolor=\"#F0F0F0\"><font size=-2>" + number + "</font></td>";
        }
        text += "</tr>";

        text += "<tr>";
        // The line breaks around the week number keep the row tall when its days have few items or
        // none.
        text += "<td width=\"2%\" bgcolor=\"#F0F0F0\"><font size=1><br><br><br><center>" +
                wxString::Format("%i", weekStart.GetWeekOfYear(wxDateTime::Monday_First)) +
                "</center><br><br></font></td>";
        for (int i = 0; i < 7; i++)
        {
            const wxDateTime day = NextDay(weekStart, i);
            text += "<td width=\"14%\" bgcolor=\"#FFFFFF\"><font size=1>";
            CComponentArray items;
            // Without a store the grid is still drawn, with empty day cells.
            if (store)
                store->GetComponent(items, day,
                                    CCalendarManager::QUERY_EVENTS | CCalendarManager::QUERY_CALENDAR_TASKS,
                                    nullptr);
            for (size_t index = 0; index < items.size(); index++)
            {
                if (!items[index]->m_Component)
                    continue;
                if (index > 0)
                    text += "<br>";
                text += CreateBriefItem(items[index], day);
            }
            text += "</font></td>";
        }
        text += "</tr>";
        // Moves weekStart itself on, and the loop's condition then tests the new week.
        CUtil::AddDays(weekStart, 7);
    } while (!weekStart.IsLaterThan(request.m_End));
    text += "</table>";
    return text;
}

wxString CDialogPrint::CreatePages(const PrintRequest& request)
{
    wxString text = "<html><body>";
    switch (request.m_Choice)
    {
    case PrintRequest::PRINT_LISTED:
        text += CreateItems(request.m_Listed);
        break;
    case PrintRequest::PRINT_SELECTED:
        text += CreateItems(request.m_Selected);
        break;
    // Every value other than the two item lists gives the grid, which matches the landscape
    // setting the dialog makes for the same values.
    default:
        text += CreateMonthGrid(request);
        break;
    }
    text += "</body></html>";
    return text;
}
