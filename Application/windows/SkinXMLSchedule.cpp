/*
 * Builds the schedule and the day bar of a skin from their tags. Each reader creates its item,
 * sets the attributes of the tag itself and then walks the child elements, where the name of a
 * child decides which area it describes. Plain values go into the item as text properties, with an
 * area's name as prefix for those of a child. Template items go to the schedule by part, through
 * tables that pair a child name with its part. Unknown children are passed over, and both readers
 * return their item in every case.
 */
#include "SkinXMLSchedule.h"

#include "ItemDayBar.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "Log.h"
#include "SkinXML.h"
#include "SkinXMLAttributes.h"
#include "SkinXMLItems.h"
#include "WindowContainer.h"

namespace
{
// Also takes the result of a comparison, which converts to 1 or 0 and so becomes the text "1" or
// "0".
wxString Format(long value)
{
    return wxString::Format("%li", value);
}

// Raises zero and negative values to 1, so a day count of 0 or -3 becomes 1.
long AtLeastOne(long value)
{
    return value < 1 ? 1 : value;
}

// The first element child of the node with the name (any case), or null.
wxXmlNode* FirstChild(wxXmlNode* node, const wxString& name)
{
    // Looks at direct children only, so an element of the same name deeper down is not found.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().CmpNoCase(name) == 0)
            return child;
    return nullptr;
}

// A template set of the area: the items of every child of the area with
// the name. An area without such a child leaves the part as it was.
void ReadAreaItems(CSkinXML* reader, CWindowContainer* window, wxXmlNode* area, const char* name,
                   CItemSchedule* schedule, eSchedule part)
{
    // The search serves two purposes: it tells whether the area has such a child at all, and it
    // gives ReadChildItems the place to start from. Without the check, an area that leaves out a
    // part would replace it.
    wxXmlNode* first = FirstChild(area, name);
    if (first)
        schedule->SetItems(part, CSkinXMLItems::ReadChildItems(reader, window, first, name));
}

// Pairs the name of a child element with the schedule part that its items fill.
struct AreaPart
{
    const char* m_Child;
    eSchedule m_Part;
};

// The tables are kept apart by area because the names repeat: "normalitems" means another part in
// the weekday, all-day and time areas.
const AreaPart c_WeekdayParts[] = {{"normalitems", SCHEDULE_WEEKDAY_NORMAL},
                                   {"todayitems", SCHEDULE_WEEKDAY_TODAY},
                                   {"weekenditems", SCHEDULE_WEEKDAY_WEEKEND}};
const AreaPart c_AllDayParts[] = {{"titleitems", SCHEDULE_ALLDAY_TITLE},
                                  {"normalitems", SCHEDULE_ALLDAY_NORMAL},
                                  {"weekenditems", SCHEDULE_ALLDAY_WEEKEND},
                                  {"todayitems", SCHEDULE_ALLDAY_TODAY}};
const AreaPart c_TimeParts[] = {{"normalitems", SCHEDULE_TIME_NORMAL}, {"nowitems", SCHEDULE_TIME_NOW}};
// The grid tells odd from even and has a separate pair for today and for the weekend, which makes
// six independent sets.
const AreaPart c_GridParts[] = {{"odditems", SCHEDULE_GRID_ODD},
                                {"evenitems", SCHEDULE_GRID_EVEN},
                                {"oddtodayitems", SCHEDULE_GRID_ODD_TODAY},
                                {"eventodayitems", SCHEDULE_GRID_EVEN_TODAY},
                                {"oddweekenditems", SCHEDULE_GRID_ODD_WEEKEND},
                                {"evenweekenditems", SCHEDULE_GRID_EVEN_WEEKEND}};

// The array is taken by reference so that its length is deduced; a table can grow without a count
// to keep in step.
template <size_t N>
void ReadAreaParts(CSkinXML* reader, CWindowContainer* window, wxXmlNode* area, const AreaPart (&parts)[N],
                   CItemSchedule* schedule)
{
    for (const AreaPart& part : parts)
        ReadAreaItems(reader, window, area, part.m_Child, schedule, part.m_Part);
}

// A margin list of exactly four values into the property, else the
// warning with the item's id and the item keeps its margins.
void SetMargins(CItem* item, const CSkinXMLAttributes& a, const char* attribute, const char* property,
                const wchar_t* warning)
{
    // The attribute and the property are named separately because the day bar reads "margins" from
    // several children and stores each under the name of its area.
    const wxArrayInt margins = a.List(attribute, "0,0,0,0");
    if (margins.size() == 4)
        item->Set(property, CUtil::CreateInts(margins));
    else
        CLog::WarningArgs(warning, item->GetID().wc_str());
}
} // namespace

CItem* CSkinXMLSchedule::ReadSchedule(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemSchedule* schedule = new CItemSchedule(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, schedule);
    const CSkinXMLAttributes a(reader, node);
    // The older spelling is read as text first because it serves as the default below:
    // showscrollbaraways="1" alone turns on both properties, while a written showscrollbaralways
    // decides for itself.
    const wxString aways = a.Text("showscrollbaraways", "0");
    schedule->Set("showscrollbaraways", Format(a.Number("showscrollbaraways", "0", 0) != 0));
    schedule->Set("showscrollbaralways", Format(a.Number("showscrollbaralways", aways, 0) != 0));
    // Scrolling is on unless the skin turns it off with a 0.
    schedule->Set("autoscroll", Format(a.Number("autoscroll", "1", 1) != 0));
    schedule->Set("barelement", a.Text("barelement", ""));
    schedule->Set("barscaling", a.Text("barscaling", "STRETCH"));
    SetMargins(schedule, a, "barmargins", "barmargins", L"Unable to parse the margins for the bar \"%s\".");
    schedule->Set("thumbelement", a.Text("thumbelement", ""));
    schedule->Set("thumbscaling", a.Text("thumbscaling", "STRETCH"));
    SetMargins(schedule, a, "thumbmargins", "thumbmargins", L"Unable to parse the margins for the thumb \"%s\".");
    schedule->Set("scrollbarwidth", Format(a.Number("scrollbarwidth", "0", 0)));
    // The default of "0" is lifted to 1, so a schedule shows at least one day.
    schedule->Set("daycount", Format(AtLeastOne(a.Number("daycount", "0", 0))));
    schedule->Set("todayposition", Format(a.Number("todayposition", "0", 0)));

    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        // These are the attributes of the child; the ones of the schedule tag stay in a.
        const CSkinXMLAttributes c(reader, child);
        if (name.CmpNoCase("weekdayarea") == 0)
        {
            schedule->Set("weekdayarea.h", Format(c.Number("h", "30", 0)));
            ReadAreaParts(reader, window, child, c_WeekdayParts, schedule);
        }
        else if (name.CmpNoCase("alldayarea") == 0)
        {
            // Each height falls back on the one read before it.
            const long minimum = c.Number("eventminheight", "10", 0);
            // The preset text and the fallback are different things here. With
            // eventminheight="15", an eventmaxheight that is no number becomes 15, while a missing
            // one takes the preset 10. Nothing sorts the four heights, so a skin may set a maximum
            // below the minimum.
            const long maximum = c.Number("eventmaxheight", "10", minimum);
            const long strip = c.Number("maxheight", "50", maximum);
            const long preferred = c.Number("preferredheight", "20", strip);
            schedule->Set("alldayarea.eventminheight", Format(minimum));
            schedule->Set("alldayarea.eventmaxheight", Format(maximum));
            schedule->Set("alldayarea.maxheight", Format(strip));
            schedule->Set("alldayarea.preferredheight", Format(preferred));
            ReadAreaParts(reader, window, child, c_AllDayParts, schedule);
        }
        else if (name.CmpNoCase("timearea") == 0)
        {
            // Height, width and duration are kept at 1 or more, while the height of the weekday
            // area and the margins below are stored as read.
            schedule->Set("timearea.h", Format(AtLeastOne(c.Number("h", "30", 0))));
            schedule->Set("timearea.w", Format(AtLeastOne(c.Number("w", "30", 0))));
            schedule->Set("timearea.duration", Format(AtLeastOne(c.Number("duration", "60", 0))));
            schedule->SetGridMargins(static_cast<int>(c.Number("topmargin", "0", 0)),
                                     static_cast<int>(c.Number("bottommargin", "0", 0)));
            ReadAreaParts(reader, window, child, c_TimeParts, schedule);
        }
        else if (name.CmpNoCase("currenttime") == 0)
            schedule->SetItems(SCHEDULE_CURRENT_TIME, CSkinXMLItems::ReadChildItems(reader, window, child, name));
        else if (name.CmpNoCase("gridarea") == 0)
            ReadAreaParts(reader, window, child, c_GridParts, schedule);
        else if (name.CmpNoCase("eventarea") == 0)
        {
            // One box acts as the template for events, and the schedule gets it as a list with a
            // single item. It is created for each event area, so a second such child sets the part
            // again.
            CItemScheduleEvent* box = new CItemScheduleEvent(reader, window);
            // The template serves whatever the image reader reports.
            CSkinXMLItems::ParseImage(reader, window, child, box);
            // No count is checked and no warning is given here, unlike for the scroll bar margins.
            schedule->Set("eventarea.textmargins", CUtil::CreateInts(c.CutList("textmargins", "0,0,0,0")));
            schedule->Set("eventarea.eventminheight", Format(c.Number("eventminheight", "10", 0)));
            schedule->SetItems(SCHEDULE_EVENT, CItemArray{box});
            // The index is 0 because the event appearances have a registry of their own with a
            // single group.
            CSkinXMLItems::ReadGroupAppearances(reader, child, schedule->GetEventAppearances(), 0);
        }
        else if (name.CmpNoCase("category") == 0)
            CSkinXMLItems::ReadItemCategory(reader, window, child);
    }
    return schedule;
}

CItem* CSkinXMLSchedule::ReadDayBar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    // The day bar has no template items: its areas consist of appearances and a few properties.
    CItemDayBar* bar = new CItemDayBar(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, bar);
    const CSkinXMLAttributes a(reader, node);
    // An unknown word is warned about by the property and leaves HORIZONTAL.
    bar->Set("layout", a.Text("layout", "HORIZONTAL"));

    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        const CSkinXMLAttributes c(reader, child);
        if (name.CmpNoCase("timearea") == 0)
        {
            // The areas share one registry in the bar, and the constant keeps the appearances of
            // this area apart from those of the other two.
            CSkinXMLItems::ReadGroupAppearances(reader, child, bar->GetAppearances(), CItemDayBar::DAYBAR_TIMEAREA);
            // Only the exact text "1" switches this on; any other text is stored as "0".
            bar->Set("timearea.ampm", c.Text("ampm", "0") == "1" ? "1" : "0");
            // A wrong number of margins is reported with the id of the bar, since the area has no
            // item of its own.
            SetMargins(bar, c, "margins", "timearea.margins",
                       L"Unable to parse the margins for the time area \"%s\".");
        }
        else if (name.CmpNoCase("currenttime") == 0)
        {
            CSkinXMLItems::ReadGroupAppearances(reader, child, bar->GetAppearances(),
                                                CItemDayBar::DAYBAR_CURRENTTIME);
            SetMargins(bar, c, "margins", "currenttime.margins",
                       L"Unable to parse the margins for the current time \"%s\".");
        }
        else if (name.CmpNoCase("eventarea") == 0)
        {
            CSkinXMLItems::ReadGroupAppearances(reader, child, bar->GetAppearances(),
                                                CItemDayBar::DAYBAR_EVENTAREA);
            SetMargins(bar, c, "margins", "eventarea.margins",
                       L"Unable to parse the margins for the event area \"%s\".");
            // Text is shown unless the skin says 0, the opposite default to "ampm" above.
            bar->Set("eventarea.showtext", Format(c.Number("showtext", "1", 0) != 0));
        }
        else if (name.CmpNoCase("category") == 0)
            CSkinXMLItems::ReadItemCategory(reader, window, child);
    }
    return bar;
}
