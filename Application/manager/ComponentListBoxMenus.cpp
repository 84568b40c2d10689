// The live icon columns of a manager row: a hand cursor over them, a
// details tooltip after a pause, category capsules that filter the list,
// and the status, priority and alarm menus that filter it or ask the
// manager for a reset.
#include "ComponentListBox.h"

#include "Clock.h"
#include "ContextMenu.h"
#include "CustomEvent.h"
#include "Util.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <libical/ical.h>

namespace
{
enum
{
    ID_HOVER_TIMER = 306,
    ID_FILTER = 2014,
    ID_RESET_ALARM = 2017,
    ID_RESET_STATUS = 2018,
    ID_SHOW_ALARMS = 1131,
    ID_SHOW_SNOOZED = 1132,
    ID_SHOW_DISMISSED = 1133,
    ID_HIDE_ALARMS = 1134,
    ID_HIDE_SNOOZED = 1135,
    ID_HIDE_DISMISSED = 1136,
    ID_RESET_SNOOZE = 1137,
    ID_RESET_DISMISS = 1138,
    ID_SHOW_ACTIVE = 1139,
    ID_HIDE_ACTIVE = 1140,
    ID_SHOW_IN_PROGRESS = 1241,
    ID_SHOW_COMPLETED = 1242,
    ID_SHOW_NEEDS_ACTION = 1243,
    ID_SHOW_CANCELLED = 1244,
    ID_HIDE_IN_PROGRESS = 1245,
    ID_HIDE_COMPLETED = 1246,
    ID_HIDE_NEEDS_ACTION = 1247,
    ID_HIDE_CANCELLED = 1248,
    ID_RESET_COMPLETED = 1249,
    ID_SHOW_NO_PRIORITY = 1350,
    ID_SHOW_HIGH = 1351,
    ID_SHOW_NORMAL = 1352,
    ID_SHOW_LOW = 1353,
    ID_HIDE_NO_PRIORITY = 1354,
    ID_HIDE_HIGH = 1355,
    ID_HIDE_NORMAL = 1356,
    ID_HIDE_LOW = 1357,
    ID_DISMISS_NEXT = 1458,
};

// Milliseconds the pointer has to rest: OnMouseOver starts the timer again with each real move, so
// OnTimer runs one second after the last one.
const int c_HoverDelayMs = 1000;
const int c_MenuBelowTop = 30;

// A menu entry that filters: its id, label, and the key and value of the
// token it sends ("!" before the value hides what matches).
struct FilterEntry
{
    int id;
    const char* label;
    const char* key;
    bool hide;
    const char* value;
};

// The rows stand in menu order. Label and value are kept untranslated here: AppendFilters
// translates the label when the menu is made, TokenOf the value when the token is made.
const FilterEntry c_StatusEntries[] = {
    {ID_SHOW_NEEDS_ACTION, "Show only needs action", "status:", false, "Needs Action"},
    {ID_SHOW_IN_PROGRESS, "Show only in progress", "status:", false, "In Progress"},
    {ID_SHOW_COMPLETED, "Show only completed", "status:", false, "Completed"},
    {ID_SHOW_CANCELLED, "Show only cancelled", "status:", false, "Cancelled"},
    {ID_HIDE_NEEDS_ACTION, "Hide needs action", "status:", true, "Needs Action"},
    {ID_HIDE_IN_PROGRESS, "Hide in progress", "status:", true, "In Progress"},
    {ID_HIDE_COMPLETED, "Hide completed", "status:", true, "Completed"},
    {ID_HIDE_CANCELLED, "Hide cancelled", "status:", true, "Cancelled"},
};

const FilterEntry c_PriorityEntries[] = {
    {ID_SHOW_NO_PRIORITY, "Show only no priority", "priority:", false, "None"},
    {ID_SHOW_HIGH, "Show only high priority", "priority:", false, "High"},
    {ID_SHOW_NORMAL, "Show only normal priority", "priority:", false, "Normal"},
    {ID_SHOW_LOW, "Show only low priority", "priority:", false, "Low"},
    {ID_HIDE_NO_PRIORITY, "Hide no priority", "priority:", true, "None"},
    {ID_HIDE_HIGH, "Hide high priority", "priority:", true, "High"},
    {ID_HIDE_NORMAL, "Hide normal priority", "priority:", true, "Normal"},
    {ID_HIDE_LOW, "Hide low priority", "priority:", true, "Low"},
};

const FilterEntry c_AlarmEntries[] = {
    {ID_SHOW_ALARMS, "Show only alarms", "alarm:", false, "All"},
    {ID_SHOW_ACTIVE, "Show only active", "alarm:", false, "Active"},
    {ID_SHOW_SNOOZED, "Show only snoozed", "alarm:", false, "Snoozed"},
    {ID_SHOW_DISMISSED, "Show only dismissed", "alarm:", false, "Dismissed"},
    {ID_HIDE_ALARMS, "Hide alarms", "alarm:", true, "All"},
    {ID_HIDE_ACTIVE, "Hide active", "alarm:", true, "Active"},
    {ID_HIDE_SNOOZED, "Hide snoozed", "alarm:", true, "Snoozed"},
    {ID_HIDE_DISMISSED, "Hide dismissed", "alarm:", true, "Dismissed"},
};

// The token of a filtering menu id; empty for any other id.
wxString TokenOf(int id)
{
    // The braced list holds pointers to whole arrays, so it compiles only while the three tables
    // have the same number of entries (eight). An entry added to one table alone breaks this loop.
    for (const auto* table : {&c_StatusEntries, &c_PriorityEntries, &c_AlarmEntries})
        for (const FilterEntry& entry : *table)
            if (entry.id == id)
            {
                // In an untranslated program ID_HIDE_IN_PROGRESS gives "status:" + "!" + "In
                // Progress", which becomes "status:!In_Progress" below.
                wxString token = wxString(entry.key) + (entry.hide ? "!" : "") + wxGetTranslation(entry.value);
                // The filter reads a blank as the end of a word; it turns
                // "_" back into blanks in these values.
                token.Replace(" ", "_");
                return token;
            }
    return wxString();
}

// N is deduced from the table, so an entry added to a table appears in its menu without a count to
// adjust.
template <size_t N>
void AppendFilters(wxMenu* menu, const FilterEntry (&entries)[N])
{
    for (const FilterEntry& entry : entries)
        CContextMenu::AppendMenuItem(menu, entry.id, wxGetTranslation(entry.label), "zoom.png", wxString(), false,
                                     nullptr);
}

// A snooze time that has been reached counts as no snooze. The cursor, the reset entry and the
// details text all ask here, so they agree on whether a row is snoozed.
bool SnoozedNow(const ListBoxComponent* row)
{
    return row->snoozeTime.IsValid() && row->snoozeTime > CClock::Now();
}

wxString DateAndTime(const wxDateTime& time)
{
    return CUtil::FormatDate(time, false) + " " + CUtil::FormatTime(time);
}

// Returns the chosen id, or wxID_NONE when the menu is closed without a choice. No menu event is
// sent for the choice, so ClickAt has to pass it on itself.
int ShowPopup(wxWindow* window, wxMenu& menu, const wxPoint& point)
{
    return window->GetPopupMenuSelectionFromUser(menu, point);
}
} // namespace

// ClickAt opens its menus through this pointer, so another function can stand in for the real
// pop-up, which waits for the user.
int (*CComponentListBox::c_PopupHook)(wxWindow* window, wxMenu& menu, const wxPoint& point) = ShowPopup;

// The edges are the right ends of the columns, so a column reaches from the edge before it to its
// own, both excluded. With edges 20, 20, 50 an x of 30 is in column 2, an x of 20 is in none, and
// column 1, having no width, is never found.
int CComponentListBox::GetColumnAt(size_t index, int x) const
{
    if (index >= shownRows.size())
        return COLUMN_NONE;
    const std::vector<int> edges = CalculateItemWidths(index, true, nullptr);
    int left = 0;
    for (size_t column = 0; column < edges.size(); column++)
    {
        if (x > left && x < edges[column])
            return static_cast<int>(column);
        left = edges[column];
    }
    return COLUMN_NONE;
}

// Reads where the pointer is now, not where an event saw it, because OnTimer has no mouse event to
// ask. The point is filled in list coordinates even when the result is -1.
int CComponentListBox::RowUnderMouse(wxPoint& point) const
{
    point = ScreenToClient(wxGetMousePosition());
    if (point.y < 0)
        return -1;
    const int row = GetIndexFromPos(point);
    if (row < 0 || static_cast<size_t>(row) >= shownRows.size())
        return -1;
    return row;
}

void CComponentListBox::OnMouseOver(wxMouseEvent& event)
{
    // A motion event at an unchanged position leaves the timer running; otherwise such events
    // could put the details off again and again.
    if (event.GetPosition() != hoverPoint)
        hoverTimer.StartOnce(c_HoverDelayMs);
    hoverPoint = event.GetPosition();
    event.Skip();

    wxPoint point;
    const int row = RowUnderMouse(point);
    const int column = row < 0 ? COLUMN_NONE : GetColumnAt(static_cast<size_t>(row), point.x);
    // The details shown are those of the place the pointer left: they go,
    // and the timer brings those of the new place.
    if ((row != tooltipRow || column != tooltipColumn) && tooltipRow >= 0)
        ClearTooltip();
    if (row < 0)
    {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        return;
    }
    switch (column)
    {
    case COLUMN_CATEGORIES:
    case COLUMN_STATUS:
    case COLUMN_PRIORITY:
        SetCursor(wxCursor(wxCURSOR_HAND));
        break;
    case COLUMN_ALARM:
    {
        // Only a row with something to reset shows that it can be clicked.
        const ListBoxComponent* shown = Shown(static_cast<size_t>(row));
        if (shown->dismissTime.IsValid() || SnoozedNow(shown))
            SetCursor(wxCursor(wxCURSOR_HAND));
        break;
    }
    default:
        SetCursor(wxCursor(wxCURSOR_ARROW));
    }
}

void CComponentListBox::OnMouseLeave(wxMouseEvent& event)
{
    // Gone to another window, or one came up over the list (an editor, a
    // message): no details are shown for a place the pointer is not at.
    hoverTimer.Stop();
    ClearTooltip();
    event.Skip();
}

void CComponentListBox::ClearTooltip()
{
    // A row of -1 means that no details are shown; OnMouseOver tests for it before it clears
    // anything.
    tooltipRow = -1;
    tooltipColumn = -1;
    if (GetToolTip())
        UnsetToolTip();
}

void CComponentListBox::OnMouseDown(wxMouseEvent& event)
{
    // The click on an icon is dealt with before the row is selected: ClickAt returns only when its
    // menu is closed, and the selection follows.
    wxPoint point;
    const int row = RowUnderMouse(point);
    if (row >= 0)
        ClickAt(static_cast<size_t>(row), point.x, GetTopCoordinateFromPos(point));
    // The list selects as for a left click, also for the right button.
    if (event.RightDown())
        wxVListBox::OnLeftDown(event);
    else
        event.Skip();
}

// The caller owns the menu and deletes it. Null means that a click there opens nothing, which is
// so for the category column too: ClickAt handles that one before it asks for a menu.
wxMenu* CComponentListBox::CreateIconMenu(size_t index, int column) const
{
    if (index >= shownRows.size())
        return nullptr;
    const ListBoxComponent* row = Shown(index);
    CContextMenu* menu = nullptr;
    switch (column)
    {
    case COLUMN_STATUS:
        menu = new CContextMenu;
        AppendFilters(menu, c_StatusEntries);
        if (row->completed.IsValid())
        {
            menu->AppendSeparator();
            CContextMenu::AppendMenuItem(menu, ID_RESET_COMPLETED, _("Reset completed time"), "cross.png",
                                         wxString(), false, nullptr);
        }
        break;
    case COLUMN_PRIORITY:
        menu = new CContextMenu;
        AppendFilters(menu, c_PriorityEntries);
        break;
    case COLUMN_ALARM:
    {
        menu = new CContextMenu;
        AppendFilters(menu, c_AlarmEntries);
        const bool dismissed = row->dismissTime.IsValid();
        const bool snoozed = SnoozedNow(row);
        // Only the first alarm time counts, and the tests run from left to right so that an empty
        // list or a null entry is never followed. With a dismiss time of 10:00 an alarm at 10:15
        // can still be dismissed, one at 10:00 or earlier cannot.
        const bool dismissNext = !row->alarmTimes.empty() && row->alarmTimes[0] && row->alarmTimes[0]->IsValid() &&
                                 (!dismissed || row->dismissTime < *row->alarmTimes[0]);
        if (dismissed || snoozed || dismissNext)
            menu->AppendSeparator();
        if (dismissed)
            CContextMenu::AppendMenuItem(menu, ID_RESET_DISMISS, _("Reset dismiss time"), "cross.png", wxString(),
                                         false, nullptr);
        if (snoozed)
            CContextMenu::AppendMenuItem(menu, ID_RESET_SNOOZE, _("Reset snooze time"), "cross.png", wxString(),
                                         false, nullptr);
        if (dismissNext)
            CContextMenu::AppendMenuItem(menu, ID_DISMISS_NEXT, _("Dismiss next alarm"), "accept.png", wxString(),
                                         false, nullptr);
        break;
    }
    default:
        break;
    }
    return menu;
}

void CComponentListBox::ClickAt(size_t index, int x, int top)
{
    if (index >= shownRows.size())
        return;
    // OnMenu finds the item through this index, so it is set before a menu can open.
    menuRow = static_cast<int>(index);
    const ListBoxComponent* row = Shown(index);
    wxArrayInt categoryEnds;
    const std::vector<int> edges = CalculateItemWidths(index, true, &categoryEnds);
    const int column = GetColumnAt(index, x);
    if (column == COLUMN_CATEGORIES)
    {
        // The capsule ends count from the right edge of the recurrence column, and the first one
        // beyond x is the capsule hit. With that edge at 100 and ends of 40 and 90, an x of 150
        // fails 140 > 150 and passes 190 > 150: the second category. A click behind the last
        // capsule sends nothing.
        for (size_t i = 0; i < categoryEnds.size() && i < row->categories.size(); i++)
            if (edges[COLUMN_RECURRENCE] + categoryEnds[i] > x)
            {
                SendToWindow(ID_FILTER, "category:" + row->categories[i], 0);
                break;
            }
        return;
    }
    wxMenu* menu = CreateIconMenu(index, column);
    if (!menu)
        return;
    // The edge of the column before is the left side of the clicked one, so a column with a menu
    // must not be the first. COLUMN_NONE never gets here, as it has no menu.
    const int chosen = c_PopupHook(this, *menu, wxPoint(edges[static_cast<size_t>(column) - 1], top + c_MenuBelowTop));
    delete menu;
    if (chosen == wxID_NONE)
        return;
    // OnMenu is called directly with an event made by hand, since the pop-up only returned the id.
    wxCommandEvent command(wxEVT_MENU, chosen);
    OnMenu(command);
}

void CComponentListBox::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The index is checked again because the list may have become shorter while the menu was open;
    // the uid is then empty.
    const wxString uid = menuRow >= 0 && static_cast<size_t>(menuRow) < shownRows.size()
                             ? shownRows[static_cast<size_t>(menuRow)]->guid
                             : wxString();
    if (id == ID_RESET_SNOOZE || id == ID_RESET_DISMISS || id == ID_DISMISS_NEXT)
    {
        // The menu id goes along, as it alone tells the receiver which of the three alarm commands
        // was chosen.
        SendToWindow(ID_RESET_ALARM, uid, id);
        return;
    }
    if (id == ID_RESET_COMPLETED)
    {
        SendToWindow(ID_RESET_STATUS, uid, id);
        return;
    }
    SendToWindow(ID_FILTER, TokenOf(id), 0);
}

// An empty text means that there is nothing to show, and OnTimer then removes the tooltip. The
// column is looked up in the row as it is laid out, even if the texts come from a newer reading of
// the item.
wxString CComponentListBox::GetDetailsText(size_t index, int x) const
{
    if (index >= shownRows.size())
        return wxString();
    const ListBoxComponent* row = Shown(index);
    // The details are of the item as it is now: the rows are made again a
    // moment after the store changed, and the row may be older than that.
    std::unique_ptr<ListBoxComponent> current;
    if (row->IsStale())
    {
        // The variable declared outside this block owns the new reading, and row points into it
        // until the text is complete. Without a new reading there are no details, rather than
        // outdated ones.
        current = row->ReadAgain();
        if (!current)
            return wxString();
        row = current.get();
    }
    wxString text;
    switch (GetColumnAt(index, x))
    {
    case COLUMN_TEXT:
        text = row->summary;
        if (!row->location.empty())
            text += " (" + row->location + ")";
        text += "\n" + FormatDateString(row);
        break;
    case COLUMN_ALARM:
        // Texts and times belong together by index, but the times may be fewer, null or invalid;
        // such an alarm gets its duration line only.
        for (size_t i = 0; i < row->alarmTexts.size(); i++)
        {
            if (!text.empty())
                text += "\n";
            text += _("Duration:") + " " + row->alarmTexts[i];
            if (i < row->alarmTimes.size() && row->alarmTimes[i] && row->alarmTimes[i]->IsValid())
                text += "\n" + _("Next alarm:") + " " + DateAndTime(*row->alarmTimes[i]);
        }
        if (row->dismissTime.IsValid())
            text += "\n" + _("Dismissed:") + " " + DateAndTime(row->dismissTime);
        if (SnoozedNow(row))
            text += "\n" + _("Snoozed until:") + " " + DateAndTime(row->snoozeTime);
        break;
    case COLUMN_URL:
        text = row->url;
        break;
    case COLUMN_ATTACHMENT:
        text = row->attachment;
        break;
    case COLUMN_STATUS:
        text = GetStatusText(row, false);
        break;
    case COLUMN_PRIORITY:
        text = GetPriorityText(row, false);
        break;
    default:
        break;
    }
    return text;
}

void CComponentListBox::OnTimer(wxTimerEvent&)
{
    // The pointer may have moved on since the timer was started, so its place is read afresh.
    wxPoint point;
    const int row = RowUnderMouse(point);
    const wxString text = row < 0 ? wxString() : GetDetailsText(static_cast<size_t>(row), point.x);
    if (text.empty())
    {
        ClearTooltip();
        return;
    }
    SetToolTip(text);
    // Remembered so that OnMouseOver can tell when the pointer has left the place these details
    // belong to.
    tooltipRow = row;
    tooltipColumn = GetColumnAt(static_cast<size_t>(row), point.x);
}
