/*
 * Turns a calendar tag into a CItemCalendar: the common item attributes first, then the tag's own,
 * then its child elements in document order. A child's name is looked up in a table that yields
 * its group, and that group decides which attributes are read and where its appearance records and
 * template items are filed. A category child goes another way, into appearances held by the reader
 * instead of the calendar. No value makes the reading fail, so the result is a calendar item even
 * for a bare tag.
 */
#include "SkinXMLCalendar.h"

#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"
#include "SkinXML.h"
#include "SkinXMLAttributes.h"
#include "SkinXMLItems.h"
#include "WindowContainer.h"

namespace
{
typedef CSkinXMLAttributes CAttributes;

wxString Format(long value)
{
    return wxString::Format("%li", value);
}

// The children of the tag and the group each one fills.
struct ChildGroup
{
    const char* m_Name;
    eCalendarItems m_Group;
};
// A child name needs a row here to be read at all. Groups without a case in ReadChildAttributes,
// such as "weekends" and "today", get only appearance records and template items.
const ChildGroup c_Children[] = {
    {"days", CALENDAR_DAYS},         {"exdays", CALENDAR_EXDAYS},           {"weekends", CALENDAR_WEEKENDS},
    {"exweekends", CALENDAR_EXWEEKENDS}, {"events", CALENDAR_EVENTS},     {"exevents", CALENDAR_EXEVENTS},
    {"eventtext", CALENDAR_EVENTBAR}, {"today", CALENDAR_TODAY},           {"todayevents", CALENDAR_TODAYEVENTS},
    {"weeknums", CALENDAR_WEEKNUMS}, {"weekdays", CALENDAR_WEEKDAYS},
};

// The attributes of one child into the calendar.
void ReadChildAttributes(CSkinXML* reader, CWindowContainer* window, wxXmlNode* child, eCalendarItems group,
                         CItemCalendar* calendar)
{
    const CAttributes a(reader, child);
    switch (group)
    {
    case CALENDAR_DAYS:
        calendar->Set("days.w", Format(a.Number("w", "0", 0)));
        calendar->Set("days.h", Format(a.Number("h", "0", 0)));
        break;
    case CALENDAR_EXDAYS:
    {
        // The first result doubles as the fallback of the second. With showpreexdays="0", a
        // showpostexdays that does not start with a number becomes 0 as well, while an absent one
        // takes its preset and becomes 1.
        const long pre = a.Number("showpreexdays", "1", 1);
        calendar->Set("exdays.showpreexdays", Format(pre));
        calendar->Set("exdays.showpostexdays", Format(a.Number("showpostexdays", "1", pre)));
        break;
    }
    case CALENDAR_EVENTS:
        calendar->Set("events.separate", Format(a.Number("separate", "0", 0)));
        calendar->Set("ignorecategories", Format(a.Number("ignorecategories", "0", 0)));
        // CutList pads or cuts to four before the numbers are joined to text again, so "5,6" is
        // stored as 5, 6, 0, 0 and a fifth number is dropped.
        calendar->Set("events.margins", CUtil::CreateInts(a.CutList("margins", "0,0,0,0")));
        break;
    case CALENDAR_EVENTBAR:
    {
        // The box is this group's whole template set, built from the child tag itself and not from
        // nested tags. It passes to the calendar through SetItems below.
        CItemScheduleEvent* box = new CItemScheduleEvent(reader, window);
        // The template serves whatever the image reader reports.
        CSkinXMLItems::ParseImage(reader, window, child, box);
        calendar->SetEventTextMargins(a.CutList("textmargins", "0,0,0,0"));
        calendar->SetEventAreaMargins(a.CutList("areamargins", "0,0,0,0"));
        calendar->SetEventMaxHeight(static_cast<int>(a.Number("maxheight", "-1", -1)));
        calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        break;
    }
    case CALENDAR_WEEKNUMS:
        // Preset and fallback differ on purpose of use: an absent attribute evaluates "1" and
        // gives 1, while text that does not start with a number gives 0. The abbreviate attribute
        // of the weekdays behaves the same way.
        calendar->Set("weeknums.firstdayonly", Format(a.Number("firstdayonly", "1", 0)));
        calendar->SetIgnoreFirstDay(a.Number("ignorefirstday", "0", 0) != 0);
        calendar->SetIgnoreLastDay(a.Number("ignorelastday", "0", 0) != 0);
        calendar->Set("weeknums.width", Format(a.Number("width", "0", 0)));
        break;
    case CALENDAR_WEEKDAYS:
        calendar->Set("weekdays.abbreviate", Format(a.Number("abbreviate", "1", 0)));
        calendar->Set("weekdays.height", Format(a.Number("height", "0", 0)));
        calendar->Set("weekdays.width", Format(a.Number("width", "0", 0)));
        // Without coordinates FREE draws no weekday names.
        if (!a.Text("coords", wxString()).empty())
            calendar->SetWeekdayCoordinates(a.NumberList("coords"));
        break;
    default:
        break;
    }
}
} // namespace

CItem* CSkinXMLCalendar::ReadCalendar(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemCalendar* calendar = new CItemCalendar(reader, window);
    CSkinXMLItems::ParseCommonProperties(reader, node, calendar);
    const CAttributes a(reader, node);
    // An unknown word is warned about by the property and leaves GRID.
    calendar->Set("layout", a.Text("layout", "GRID"));
    calendar->SetDayCoordinates(a.NumberList("coords"));
    calendar->Set("showmonth", a.Text("showmonth", "0"));
    // Only an exact 1 turns this on; 2 or a negative number is stored as "0".
    calendar->Set("keeptodayinplace", a.Number("keeptodayinplace", "0", 0) == 1 ? "1" : "0");
    calendar->Set("postshowcount", Format(a.Number("postshowcount", "0", 0)));
    calendar->Set("preshowcount", Format(a.Number("preshowcount", "0", 0)));

    // A repeated child name writes its attributes again, defaults included: after a days child
    // with w="5", a second one without w sets days.w back to "0".
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        if (name.CmpNoCase("category") == 0)
        {
            CSkinXMLItems::ReadItemCategory(reader, window, child);
            continue;
        }
        // A name that matches no row falls out of this loop without a warning.
        for (const ChildGroup& entry : c_Children)
        {
            if (name.CmpNoCase(entry.m_Name) != 0)
                continue;
            // The attributes step already installs the item set for the event bar, which is why
            // the template reading below leaves that group out.
            ReadChildAttributes(reader, window, child, entry.m_Group, calendar);
            CSkinXMLItems::ReadGroupAppearances(reader, child, calendar->GetAppearances(), entry.m_Group);
            // The template set of this child and of every later one of the
            // same name: the last that yields items supplies the set.
            if (entry.m_Group != CALENDAR_EVENTBAR)
                calendar->SetItems(entry.m_Group, CSkinXMLItems::ReadChildItems(reader, window, child, name));
            break;
        }
    }
    return calendar;
}
