// How a row of the manager list is measured and drawn: a card with the
// summary, a date line, icon columns and category capsules.
#include "ComponentListBox.h"

#include "Clock.h"
#include "ImageTools.h"
#include "Util.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/dcmemory.h>

#include <libical/ical.h>

#include <map>
#include <unordered_map>

namespace
{
bool Dark()
{
    return CWindowImplOSX::IsDarkMode();
}

// A picture that did not load counts as 0 wide, so its column shrinks to its padding and no
// invalid bitmap is asked for its size.
int Width(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetWidth() : 0;
}

int Height(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetHeight() : 0;
}

// A snooze time that has passed counts as no snooze, so the row goes back to the plain or the
// dismissed alarm icon at its next drawing.
bool SnoozedNow(const ListBoxComponent* row)
{
    return row->snoozeTime.IsValid() && row->snoozeTime > CClock::Now();
}

// A picture of the rows, read from the resources once for the process (for
// each appearance): every manager window draws the same ones.
wxBitmap LoadBitmapFromResources(const char* name)
{
    return CImageTools::LoadKeptBitmap(name, true);
}
} // namespace

wxDC& CComponentListBox::MeasuringDC() const
{
    // Text is measured on a memory context of its own (main thread only),
    // never on a window's.
    static wxBitmap bitmap(1, 1);
    // The context draws on the bitmap, so the bitmap is made first. The context keeps the font its
    // last user set: set the font before each measurement.
    static wxMemoryDC dc(bitmap);
    return dc;
}

// Also measures the line heights, so titleFont and smallFont must be set before this is called, as
// Construct does. Without them the heights stay 0 and OnMeasureItem falls back to its fixed
// answer.
void CComponentListBox::LoadImages()
{
    categoryLeft = LoadBitmapFromResources("manager-category-left.png");
    categoryRight = LoadBitmapFromResources("manager-category-right.png");
    alarmIcon = LoadBitmapFromResources("manager-icon-alarm.png");
    dismissedIcon = LoadBitmapFromResources("manager-icon-dismissed-alarm.png");
    snoozedIcon = LoadBitmapFromResources("manager-icon-snoozed.png");
    recurringIcon = LoadBitmapFromResources("manager-icon-recurring.png");
    urlIcon = LoadBitmapFromResources("manager-icon-url.png");
    cancelledIcon = LoadBitmapFromResources("icon-status-cancelled.png");
    completedIcon = LoadBitmapFromResources("icon-status-completed.png");
    inProgressIcon = LoadBitmapFromResources("icon-status-inprogress.png");
    notStartedIcon = LoadBitmapFromResources("icon-status-notstarted.png");
    highIcon = LoadBitmapFromResources("icon-priority-high.png");
    mediumIcon = LoadBitmapFromResources("icon-priority-medium.png");
    lowIcon = LoadBitmapFromResources("icon-priority-low.png");
    attachmentIcon = LoadBitmapFromResources("icon-attachment.png");
    descriptionArrow = LoadBitmapFromResources("arrow-down-small.png");

    wxDC& dc = MeasuringDC();
    if (titleFont.IsOk())
    {
        dc.SetFont(titleFont);
        titleHeight = dc.GetCharHeight();
    }
    if (smallFont.IsOk())
    {
        dc.SetFont(smallFont);
        smallHeight = dc.GetCharHeight();
    }
}

// A row's height depends on its selection. With lines of 20 and 12 pixels a row is 20 + 12 + 15 =
// 47 high; selected, with a description 36 high, it is 47 + 36 + 5 = 88.
wxCoord CComponentListBox::OnMeasureItem(size_t n) const
{
    if (!titleHeight || !smallHeight)
        return 10;
    wxCoord height = titleHeight + smallHeight + 15;
    // Shown completes the row, so it is asked last: measuring an unselected row does not read the
    // rest of its item.
    if (showDescriptions && n < shownRows.size() && IsSelected(n) && !Shown(n)->description.empty())
    {
        wxDC& dc = MeasuringDC();
        dc.SetFont(smallFont);
        wxCoord width = 0, textHeight = 0;
        dc.GetMultiLineTextExtent(Shown(n)->description, &width, &textHeight);
        height += textHeight + 5;
    }
    return height;
}

// The widths are kept in one map for each font, as a text differs in width between them. A change
// of normalFont or smallFont after rows were measured would have to empty its map.
int CComponentListBox::TextWidth(const wxString& text, bool small) const
{
    // Rows show few different recurrence texts and categories.
    std::unordered_map<wxString, int, wxStringHash, wxStringEqual>& widths = small ? smallWidths : normalWidths;
    auto found = widths.find(text);
    if (found == widths.end())
    {
        wxDC& dc = MeasuringDC();
        dc.SetFont(small ? smallFont : normalFont);
        found = widths.emplace(text, dc.GetTextExtent(text).GetWidth()).first;
    }
    return found->second;
}

// The icon, recurrence and category columns take what they need and the text column gets the rest.
// In a list 400 wide, a row with only a 21 wide status and a 21 wide priority column has 21 + 21 +
// 5 = 47 taken, so the text gets 400 - 47 - 10 = 343. As edges that gives 343, 364, 385 four more
// times, and 390.
std::vector<int> CComponentListBox::CalculateItemWidths(size_t index, bool asEdges, wxArrayInt* categoryEnds) const
{
    std::vector<int> widths(8, 0);
    if (index >= shownRows.size())
        return widths;
    const ListBoxComponent* row = Shown(index);
    widths[1] = row->status != ICAL_STATUS_NONE ? Width(notStartedIcon) + 5 : 0;
    widths[2] = row->priority != 0 ? Width(mediumIcon) + 5 : 0;
    widths[3] = !row->alarmTexts.IsEmpty() ? Width(alarmIcon) + 5 : 0;
    widths[4] = !row->url.empty() ? Width(urlIcon) + 5 : 0;
    widths[5] = !row->attachment.empty() ? Width(attachmentIcon) + 5 : 0;
    // The 10 is a gap of 5 between icon and text, where OnDrawItem starts the text, and 5 after
    // the text.
    if (row->recurrence != ICAL_NO_RECURRENCE)
        widths[6] = TextWidth(GetRecurrenceText(row), false) + Width(recurringIcon) + 10;
    int categories = 0;
    for (const wxString& category : row->categories)
    {
        // This must stay the same sum as DrawCategory returns, or the ends given for clicks no
        // longer match the capsules drawn. With caps 6 wide, texts of 30 and 40 end at 47 and 104,
        // each end including the gap of 5.
        categories += TextWidth(category, true) + Width(categoryLeft) + Width(categoryRight) + 5;
        if (categoryEnds)
            categoryEnds->Add(categories);
    }
    widths[7] = categories + 5;
    int others = 0;
    for (size_t i = 1; i < 8; i++)
        others += widths[i];
    // In a narrow list this can fall below 0; DrawEllipsedText then cuts the text down to its
    // dots.
    widths[0] = GetSize().GetWidth() - others - 10;
    // Runs from left to right, because each edge builds on the finished edge before it.
    if (asEdges)
        for (size_t i = 1; i < 8; i++)
            widths[i] += widths[i - 1];
    return widths;
}

void CComponentListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    const bool dark = Dark();
    const wxColour fill = IsSelected(n) ? (dark ? wxColour(60, 60, 60) : wxColour(211, 211, 222))
                                        : (dark ? wxColour(40, 40, 40) : wxColour(233, 233, 233));
    // The pen has the colour of the fill, so the rectangle shows no outline.
    dc.SetPen(wxPen(fill));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect);
    dc.SetPen(wxPen(dark ? wxColour(50, 50, 50) : wxColour(200, 200, 200)));
    // A line leaves out its end point, so the 1 added makes it reach the last pixel of the row.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}

// Draws from left to right with the widths of CalculateItemWidths. Each column moves x on by its
// full width, whether or not a picture was drawn, so what is on the screen agrees with the edges
// used to find the column under the pointer.
void CComponentListBox::OnDrawItem(wxDC& dc, const wxRect& rowRect, size_t n) const
{
    if (n >= shownRows.size())
        return;
    const ListBoxComponent* row = Shown(n);
    const bool dark = Dark();
    const wxColour relief = dark ? wxColour(20, 20, 20) : wxColour(244, 244, 244);
    const wxColour past = dark ? wxColour(180, 180, 180) : wxColour(110, 110, 110);
    const wxColour future = dark ? wxColour(120, 120, 120) : wxColour(64, 64, 64);
    const wxColour descriptionColour = dark ? wxColour(200, 200, 200) : wxColour(80, 80, 80);

    const std::vector<int> widths = CalculateItemWidths(n, false, nullptr);
    const int base = titleHeight + smallHeight + 15;
    wxRect rect = rowRect;
    // Icons and capsules are centred in this fixed part of the card, so they stay in place when a
    // selected row grows for its description.
    rect.height = base;
    // A row at depth 2 starts its texts at 25. The indent is also taken off the width allowed, so
    // the right end of the text column stays put.
    const int indent = row->depth * 10 + 5;

    wxString title = row->summary;
    if (!row->location.empty())
        title += " (" + row->location + ")";
    dc.SetFont(titleFont);
    const bool cancelled = row->status == ICAL_STATUS_CANCELLED;
    // A cancelled row is never later, whatever its dates: it gets the past colour, and the strike
    // falls on cancelled rows alone.
    const bool later = IsLaterThanToday(row) && !cancelled;
    DrawEllipsedText(dc, title, wxPoint(rect.x + indent, rect.y + 5), widths[0] - indent, relief,
                     later ? future : past, !later && cancelled);

    dc.SetFont(smallFont);
    // The same colour twice makes DrawEllipsedText draw the line once, without the relief of the
    // title.
    DrawEllipsedText(dc, FormatDateString(row), wxPoint(rect.x + indent, rect.y + titleHeight + 7),
                     widths[0] - indent, past, past, false);

    int x = rect.x + widths[0];
    // x is captured by reference and moves on even when the picture is missing, which keeps the
    // columns to the right in their places.
    const auto icon = [&](const wxBitmap& bitmap, int width)
    {
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, x, rect.y + base / 2 - bitmap.GetHeight() / 2, true);
        x += width;
    };
    switch (row->status)
    {
    case ICAL_STATUS_COMPLETED:
        icon(completedIcon, widths[1]);
        break;
    case ICAL_STATUS_NEEDSACTION:
        icon(notStartedIcon, widths[1]);
        break;
    case ICAL_STATUS_CANCELLED:
        icon(cancelledIcon, widths[1]);
        break;
    case ICAL_STATUS_INPROCESS:
        icon(inProgressIcon, widths[1]);
        break;
    // With ICAL_STATUS_NONE the width is 0 and nothing moves; a status without a case above leaves
    // its column blank.
    default:
        x += widths[1];
    }
    // 5 draws the medium icon, a smaller number such as 1 the high one and a larger one such as 9
    // the low one. 0 stands for no priority and has a column of width 0.
    if (row->priority == 0)
        x += widths[2];
    else
        icon(row->priority == 5 ? mediumIcon : row->priority < 5 ? highIcon : lowIcon, widths[2]);
    // A snooze still running wins over a dismissal, so a row that has both times shows the snoozed
    // icon until the snooze is over.
    if (!row->alarmTexts.IsEmpty())
        icon(SnoozedNow(row) ? snoozedIcon : !row->dismissTime.IsValid() ? alarmIcon : dismissedIcon, widths[3]);
    else
        x += widths[3];
    if (!row->url.empty())
        icon(urlIcon, widths[4]);
    else
        x += widths[4];
    if (!row->attachment.empty())
        icon(attachmentIcon, widths[5]);
    else
        x += widths[5];
    if (row->recurrence != ICAL_NO_RECURRENCE)
    {
        // What DrawIcon and DrawText return is not used here: x goes on by the measured column
        // width, as for the other columns.
        const int columnStart = x;
        dc.SetTextForeground(dark ? wxColour(240, 240, 240) : *wxBLACK);
        DrawIcon(dc, recurringIcon, wxRect(x, rect.y, widths[6], base));
        DrawText(dc, GetRecurrenceText(row), wxRect(x + Width(recurringIcon) + 5, rect.y, widths[6], base));
        x = columnStart + widths[6];
    }
    // Each capsule is given the whole column's width but takes only its own, which DrawCategory
    // returns as the step to the next one.
    for (const wxString& category : row->categories)
        x += DrawCategory(dc, category, wxRect(x, rect.y, widths[7], base));

    // These conditions and those in OnMeasureItem belong together: only a selected row has room
    // made for its description, so the others show just the arrow at the bottom of the card.
    if (showDescriptions && !row->description.empty())
    {
        if (IsSelected(n))
        {
            // Set again because the recurrence text leaves normalFont in the context, while
            // OnMeasureItem measured the description in smallFont.
            dc.SetFont(smallFont);
            dc.SetTextForeground(descriptionColour);
            dc.DrawText(row->description, rect.x + indent, rect.y + titleHeight + 7 + titleHeight + 2);
        }
        else if (descriptionArrow.IsOk())
            dc.DrawBitmap(descriptionArrow, rowRect.width / 2 - descriptionArrow.GetWidth() / 2,
                          rect.y + base - descriptionArrow.GetHeight() - 2, true);
    }
}

// Measures with the font already in the context, so the caller sets it first. The first colour is
// drawn at the point and the second one pixel higher on top of it, which leaves the first showing
// as a lower edge.
void CComponentListBox::DrawEllipsedText(wxDC& dc, wxString text, const wxPoint& point, int maxWidth,
                                         const wxColour& first, const wxColour& second, bool strike) const
{
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    bool cut = false;
    // Drops one character a round until text and dots fit. At 10 pixels a character, "Meeting" in
    // a width of 60 passes through 90, 80 and 70 and ends as "Mee..." at 60. The test for empty
    // text ends the loop where even the dots are too wide.
    while (!text.empty() && w > maxWidth)
    {
        text.Trim(true);
        if (!text.empty())
            text.RemoveLast();
        dc.GetTextExtent(text + "...", &w, &h);
        cut = true;
    }
    if (cut)
        text += "...";
    dc.SetTextForeground(first);
    dc.DrawText(text, point);
    if (strike)
    {
        dc.SetPen(wxPen(first));
        // w was measured last with the dots included, so the strike covers the whole text as
        // drawn.
        dc.DrawLine(point.x, point.y + h / 2 + 1, point.x + w, point.y + h / 2 + 1);
    }
    if (second != first)
    {
        dc.SetTextForeground(second);
        dc.DrawText(text, point.x, point.y - 1);
        if (strike)
        {
            dc.SetPen(wxPen(second));
            dc.DrawLine(point.x, point.y + h / 2, point.x + w, point.y + h / 2);
        }
    }
}

// Leaves smallFont in the context. Only the left edge, top and height of rect are used; a long
// name is not cut to its width.
int CComponentListBox::DrawCategory(wxDC& dc, const wxString& name, const wxRect& rect) const
{
    dc.SetFont(smallFont);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(name, &w, &h);
    const int leftWidth = Width(categoryLeft);
    const int y = rect.y + rect.height / 2 - Height(categoryLeft) / 2;
    if (categoryLeft.IsOk())
        dc.DrawBitmap(categoryLeft, rect.x, y, true);
    const wxColour body = Dark() ? wxColour(124, 111, 97) : wxColour(131, 144, 158);
    dc.SetPen(wxPen(body));
    dc.SetBrush(wxBrush(body));
    // The body reaches one pixel into the place of the right cap, which is drawn after it, so no
    // gap shows between them.
    dc.DrawRectangle(rect.x + leftWidth, y, w + 1, Height(categoryRight) + 1);
    if (categoryRight.IsOk())
        dc.DrawBitmap(categoryRight, rect.x + leftWidth + w, y, true);
    const int textY = y + Height(categoryLeft) / 2 - h / 2 + 1;
    // The darker text goes first and the light one over it a pixel higher, the same relief as in
    // DrawEllipsedText.
    dc.SetTextForeground(wxColour(111, 124, 138));
    dc.DrawText(name, rect.x + leftWidth, textY);
    dc.SetTextForeground(wxColour(222, 222, 222));
    dc.DrawText(name, rect.x + leftWidth, textY - 1);
    return Width(categoryRight) + leftWidth + w + 5;
}

// Centres the text in the height of rect and leaves normalFont in the context; the width of rect
// does not limit it.
int CComponentListBox::DrawText(wxDC& dc, const wxString& text, const wxRect& rect) const
{
    dc.SetFont(normalFont);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    dc.DrawText(text, rect.x, rect.y + rect.height / 2 - h / 2);
    return w + 5;
}

int CComponentListBox::DrawIcon(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) const
{
    if (!bitmap.IsOk())
        return 5;
    dc.DrawBitmap(bitmap, rect.x, rect.y + rect.height / 2 - bitmap.GetHeight() / 2, true);
    return bitmap.GetWidth() + 5;
}

// Builds the line from the dates, the calendars in brackets and, when sorted by it, the created or
// modified time. A timed row within one day names its date once, after both times; otherwise start
// and end each carry their own date.
wxString CComponentListBox::FormatDateString(const ListBoxComponent* row)
{
    wxString text;
    bool endHandled = false;
    if (row->start.IsValid())
    {
        if (row->allDay)
            text += CUtil::FormatDate(row->start, false);
        else
        {
            text += CUtil::FormatTime(row->start);
            if (row->end.IsValid() && row->end.IsSameDate(row->start))
            {
                // Only hour and minute are compared, so a row from 9:00:10 to 9:00:50 shows a
                // single time.
                if (row->end.GetHour() == row->start.GetHour() && row->end.GetMinute() == row->start.GetMinute())
                    text += " " + CUtil::FormatDate(row->start, false);
                else
                    text += " - " + CUtil::FormatTime(row->end) + "  " + " " + CUtil::FormatDate(row->start, false);
                endHandled = true;
            }
            else
                text += " " + CUtil::FormatDate(row->start, false);
        }
    }
    // Adds an end not yet written. For an all-day row an end equal to the start is left out, so
    // one day shows one date; a row without a start shows its end alone.
    if (!endHandled && row->end.IsValid() && (!row->start.IsValid() || row->end > row->start))
    {
        if (!text.empty())
            text += " - ";
        if (!row->allDay)
            text += CUtil::FormatTime(row->end) + " ";
        text += CUtil::FormatDate(row->end, false);
    }
    if (!text.empty())
        text += "  -  ";
    for (const wxString& calendar : row->calendars)
        text += "[" + calendar + "] ";
    // A negative column means the reversed order, so -11 and 11 both add the created time.
    const int column = c_SortColumn < 0 ? -c_SortColumn : c_SortColumn;
    if (column == 11 || column == 12)
    {
        const wxDateTime& when = column == 11 ? row->created : row->modified;
        if (!text.empty())
            text += "  -  ";
        text += column == 11 ? _("Created: ") : _("Modified: ");
        text += when.IsValid() ? CUtil::FormatDate(when, false) + " " + CUtil::FormatTime(when) : _("Unknown");
    }
    return text;
}

// True while the start or the end is still ahead, so a row that has begun but not ended counts,
// and so does a row with no dates at all.
bool CComponentListBox::IsLaterThanToday(const ListBoxComponent* row)
{
    wxDateTime now = CClock::Now();
    // All-day rows are compared with this time yesterday. At 15:00 on the 10th, one starting at
    // 0:00 on the 10th still counts as later, while one that started at 0:00 on the 9th and has no
    // end does not.
    if (row->allDay)
        now -= wxDateSpan::Day();
    if (!row->start.IsValid())
        return !row->end.IsValid() || row->end > now;
    return row->start > now || (row->end.IsValid() && row->end > now);
}

// Adds up row heights from the first visible row until they pass the point. With heights of 47, 88
// and 47, y = 100 lies in the second row, as 47 + 88 = 135 is the first sum above it; y = 47
// belongs to that row too. Below the last row the answer is -1.
int CComponentListBox::GetIndexFromPos(const wxPoint& point) const
{
    const int height = GetClientSize().GetHeight();
    int sum = 0;
    for (size_t row = GetVisibleRowsBegin(); row < shownRows.size(); row++)
    {
        sum += OnMeasureItem(row);
        if (sum > point.y)
            return static_cast<int>(row);
        // Rows past the bottom of the window cannot be under the point, so a long list is not
        // measured to its end.
        if (sum > height)
            break;
    }
    return -1;
}

// The same walk as GetIndexFromPos, and to be kept in step with it, but it returns the sum before
// the row was added: 47 for y = 100 in the example there, and 0 in the first visible row.
int CComponentListBox::GetTopCoordinateFromPos(const wxPoint& point) const
{
    const int height = GetClientSize().GetHeight();
    int sum = 0;
    for (size_t row = GetVisibleRowsBegin(); row < shownRows.size(); row++)
    {
        const int top = sum;
        sum += OnMeasureItem(row);
        if (sum > point.y)
            return top;
        if (sum > height)
            break;
    }
    return -1;
}
