// The tooltip records the tooltip window builds for items: header and body
// texts of events and tasks, the lines the settings switch on, attendees,
// thumbnails, and calendar texts kept plain. The clock is pinned to
// Wednesday 10 June 2026, 09:00 (Europe/Berlin).

#include "../lists/ListTestSupport.h"

#include "WindowTestSupport.h"
#include "WindowTooltip.h"

#include <wx/base64.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds tooltip records from small iCalendar texts and compares their headers, body lines and
// images with the expected wording. A test adds its text to the store through Event() or Task(),
// then has the tooltip window turn stored components, or the occurrences of one day, into a
// TooltipClient. Entry() builds a new record at each call, so a setting changed between two calls
// shows in the second. The window services are set for the life of each test, and the zone and
// clock are pinned, because header times and the next alarm depend on them.
class TooltipRecords : public ::testing::Test, public ListFixture
{
protected:
    // The expected headers, such as "10:00 - 11:00 Meeting (Room 4)", are written for this 24-hour
    // format.
    TooltipRecords()
    {
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        SetWindowServices(&m_Windows);
    }
    // A destructor's body runs before the members are destroyed, so the services pointer is
    // cleared while m_Windows still exists.
    ~TooltipRecords() override { SetWindowServices(nullptr); }

    // The one entry made for the stored item.
    std::unique_ptr<TooltipClient> Record(const std::vector<wxString>& uids, const wxDateTime& date)
    {
        CComponentArray components;
        // The components keep the order of the uids, and the record's texts follow it: {"b", "a"}
        // gives b's text first.
        for (const wxString& uid : uids)
            components.push_back(m_Store.GetComponent(uid));
        // The caller owns the record. It is null when no component was passed, so a test that may
        // get null has to check first.
        return std::unique_ptr<TooltipClient>(
            m_Tooltip.CreateTooltip(components, &m_Window, wxRect(1, 2, 30, 40), date));
    }
    // The reference points into m_Last, which the next call replaces. Finish with one entry, or
    // copy the string out of it, before asking for another.
    const TooltipText& Entry(const wxString& uid)
    {
        m_Last = Record({uid}, Day(2026, 6, 10));
        EXPECT_NE(m_Last, nullptr);
        EXPECT_EQ(m_Last->m_Texts.size(), 1u);
        return *m_Last->m_Texts[0];
    }
    void Event(const std::string& uid, const std::string& body) { AddCalendarText(Wrap("VEVENT", uid, body)); }
    void Task(const std::string& uid, const std::string& body) { AddCalendarText(Wrap("VTODO", uid, body)); }
    // The body is put straight before the END line, so each of its lines, the last included, must
    // bring its own CRLF. Without it END would run into the last property.
    static std::string Wrap(const std::string& kind, const std::string& uid, const std::string& body)
    {
        return "BEGIN:" + kind + "\r\nUID:" + uid + "\r\n" + body + "END:" + kind + "\r\n";
    }

    // Members are built in the order they are declared: the zone has to be in force before Day()
    // works out 09:00 for the clock below it.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    FakeWindowServices m_Windows;
    // Declared after m_Windows and therefore destroyed before it. The skin comes from the
    // ListFixture base, which is complete before any member here is built.
    CWindowTooltip m_Tooltip{&m_Skin};
    std::unique_ptr<TooltipClient> m_Last;
};

TEST_F(TooltipRecords, HeadersOfEventsAndTasks)
{
    Event("timed", "SUMMARY:Meeting\r\nLOCATION:Room 4\r\nDTSTART;TZID=Europe/Berlin:20260610T100000\r\n"
                   "DTEND;TZID=Europe/Berlin:20260610T110000\r\n");
    Event("allday", "SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260610\r\nDTEND;VALUE=DATE:20260611\r\n");
    // Neither a summary nor a location: the header falls back to a placeholder instead of staying
    // empty.
    Event("blank", "DTSTART;VALUE=DATE:20260610\r\n");
    // A task's due time stays out of its header, unlike the start and end of a timed event.
    Task("task", "SUMMARY:Report\r\nLOCATION:Desk\r\nDUE;TZID=Europe/Berlin:20260610T170000\r\n");
    // Without DTEND the header shows the start alone, with no dash.
    Event("point", "SUMMARY:Reminder\r\nDTSTART;TZID=Europe/Berlin:20260610T120000\r\n");
    struct Case
    {
        const char* uid;
        const char* header;
    };
    const Case cases[] = {
        {"timed", "10:00 - 11:00 Meeting (Room 4)"},
        {"allday", "Holiday"},
        {"blank", "*Empty*"},
        {"task", "Report (Desk)"},
        {"point", "12:00 Reminder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entry(c.uid).m_Header, c.header) << c.uid;
}

// The tooltip of a day lists every occurrence of it, each with its own
// times: a series with several on the day shows each.
TEST_F(TooltipRecords, EveryOccurrenceOfTheDayWithItsOwnTimes)
{
    // COUNT=4 with two hours a day is used up in two days: 09:00 and 17:00 on the 10th, then 09:00
    // and 17:00 on the 11th, the day asked for below.
    Event("twice", "SUMMARY:Twice\r\nDTSTART:20260610T090000\r\nDTEND:20260610T093000\r\n"
                   "RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=4\r\n");
    // The extra date takes over the length of the first occurrence: 12:00 to 13:00 is one hour, so
    // 20:00 ends at 21:00. The first occurrence, on 1 June, must not show.
    Event("dated", "SUMMARY:Dated\r\nDTSTART:20260601T120000\r\nDTEND:20260601T130000\r\n"
                   "RDATE:20260611T200000\r\n");
    CDayOccurrenceArray occurrences;
    m_Store.GetOccurrences(occurrences, Day(2026, 6, 11, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    std::unique_ptr<TooltipClient> record(
        m_Tooltip.CreateTooltip(occurrences, &m_Window, wxRect(1, 2, 30, 40), Day(2026, 6, 11)));
    ASSERT_NE(record, nullptr);
    std::vector<wxString> headers;
    for (const TooltipText* entry : record->m_Texts)
        headers.push_back(entry->m_Header);
    EXPECT_EQ(headers, (std::vector<wxString>{"09:00 - 09:30 Twice", "17:00 - 17:30 Twice", "20:00 - 21:00 Dated"}));
}

// A weekly series kept in Berlin, seen on a machine in UTC: a day's entry
// shows that day's occurrence at its own clock time (an hour later in UTC
// once Berlin's summer time is over), whether the item names its
// occurrence (the lists, a free month) or only the day (a month's cell, a
// day bar).
TEST_F(TooltipRecords, EachOccurrenceOfASeriesInAZoneWithDaylightSavingAtItsOwnTime)
{
    // Replaces the fixture's Berlin zone until this test ends.
    ScopedTimeZone utc("UTC");
    Event("weekly", "SUMMARY:Weekly\r\nDTSTART;TZID=Europe/Berlin:20261001T100000\r\n"
                    "DTEND;TZID=Europe/Berlin:20261001T110000\r\nRRULE:FREQ=WEEKLY\r\n");
    // All four dates are Thursdays, as 1 October is. Berlin leaves summer time on 25 October 2026,
    // so 10:00 there is 08:00 UTC on the 22nd and 09:00 UTC on the 29th.
    const struct
    {
        int month;
        int day;
        const char* header;
    } cases[] = {
        {10, 1, "08:00 - 09:00 Weekly"},
        {10, 22, "08:00 - 09:00 Weekly"},
        {10, 29, "09:00 - 10:00 Weekly"},
        {12, 24, "09:00 - 10:00 Weekly"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%i.%i.", c.day, c.month));
        // The hour of the date passed in must not matter: the first minute, noon and the last hour
        // all stand for the same day.
        for (int hour : {0, 12, 23})
            EXPECT_EQ(Record({"weekly"}, Day(2026, c.month, c.day, hour))->m_Texts[0]->m_Header, c.header) << hour;
        // The second way in: the occurrence found by the store carries its own times, and the
        // header must come out the same.
        CDayOccurrenceArray occurrences;
        m_Store.GetOccurrences(occurrences, Day(2026, c.month, c.day, 12), CCalendarManager::QUERY_EVENTS, nullptr);
        std::unique_ptr<TooltipClient> named(
            m_Tooltip.CreateTooltip(occurrences, &m_Window, wxRect(), Day(2026, c.month, c.day)));
        ASSERT_NE(named, nullptr);
        ASSERT_EQ(named->m_Texts.size(), 1u);
        EXPECT_EQ(named->m_Texts[0]->m_Header, c.header);
    }
}

TEST_F(TooltipRecords, LocationAndCalendarFollowTheListSettings)
{
    Event("e", "SUMMARY:Meeting\r\nLOCATION:Room 4\r\nDTSTART;VALUE=DATE:20260610\r\n");
    // The tooltip header obeys the event list's settings. With the location off "(Room 4)" goes,
    // and with the calendar on its name follows in square brackets.
    m_Config.m_EventListShowLocation.Set(wxString(), wxString(), false);
    m_Config.m_EventListShowCalendar.Set(wxString(), wxString(), true);
    EXPECT_EQ(Entry("e").m_Header, "Meeting [Home]");
}

TEST_F(TooltipRecords, RecordKeepsRectangleWindowAndOrderOfItems)
{
    Event("a", "SUMMARY:First\r\nDTSTART;VALUE=DATE:20260610\r\n");
    Event("b", "SUMMARY:Second\r\nDTSTART;VALUE=DATE:20260610\r\n");
    // Asked for in the reverse of the order they were added, so neither store order nor name order
    // could pass.
    std::unique_ptr<TooltipClient> record = Record({"b", "a"}, Day(2026, 6, 10));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Rect, wxRect(1, 2, 30, 40));
    EXPECT_EQ(record->m_Window, &m_Window);
    ASSERT_EQ(record->m_Texts.size(), 2u);
    EXPECT_EQ(record->m_Texts[0]->m_Header, "Second");
    EXPECT_EQ(record->m_Texts[1]->m_Header, "First");

    EXPECT_EQ(m_Tooltip.CreateTooltip(CComponentArray(), &m_Window, wxRect(), Day(2026, 6, 10)), nullptr);
}

TEST_F(TooltipRecords, DescriptionAndUrlLines)
{
    // The doubled backslash leaves iCalendar's own escape for a line break in the text; the body
    // must hold a real break there. The bare URL becomes a link with the address as both target
    // and text.
    Event("plain", "SUMMARY:S\r\nDESCRIPTION:Line one\\nLine two\r\nURL:https://example.org/a\r\n"
                   "DTSTART;VALUE=DATE:20260610\r\n");
    Event("bracketed", "SUMMARY:S\r\nURL:[[https://example.org/b][Site]]\r\nDTSTART;VALUE=DATE:20260610\r\n");
    EXPECT_EQ(Entry("plain").m_Text, "Line one\nLine two\nURL: [[https://example.org/a][https://example.org/a]]");
    // A URL that already carries link brackets is not wrapped in another
    // link, and its own brackets do not become a link whose text hides the
    // target.
    const wxString bracketed = Entry("bracketed").m_Text;
    EXPECT_TRUE(bracketed.StartsWith("URL: ")) << bracketed;
    EXPECT_EQ(bracketed.Find("[[["), wxNOT_FOUND);
    EXPECT_EQ(bracketed.Find("[[https"), wxNOT_FOUND) << bracketed;
    EXPECT_NE(bracketed.Find("https://example.org/b"), wxNOT_FOUND);

    // Without text formatting the link brackets would show as they are, so the address is written
    // bare.
    m_Config.m_DisableTextFormatting.Set(m_Tooltip.GetSkinName(), "Tooltip", true);
    EXPECT_EQ(Entry("plain").m_Text, "Line one\nLine two\nURL: https://example.org/a");

    // The URL line belongs to the description: switching that off empties the whole body.
    m_Config.m_TooltipShowDescription.Set(m_Tooltip.GetSkinName(), "Tooltip", false);
    EXPECT_EQ(Entry("plain").m_Text, "");
}

TEST_F(TooltipRecords, MarkupInCalendarTextsIsNotInterpreted)
{
    Event("m", "SUMMARY:[[file:///etc/passwd][Agenda]]\r\nDESCRIPTION:* not a list\\n> not a quote\r\n"
               "DTSTART;VALUE=DATE:20260610\r\n");
    const TooltipText& entry = Entry("m");
    // The brackets must no longer open a link, yet the target has to stay readable in the header.
    EXPECT_EQ(entry.m_Header.Find("[["), wxNOT_FOUND) << entry.m_Header;
    EXPECT_NE(entry.m_Header.Find("file:///etc/passwd"), wxNOT_FOUND);
    // The null escape character turns off wxSplit's handling of backslashes, so the text is split
    // at line breaks and nothing else.
    const wxArrayString lines = wxSplit(entry.m_Text, '\n', '\0');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0][0], '*');
    EXPECT_NE(lines[1][0], '>');
    // The neutralised texts still read the same once the invisible marks
    // are taken out.
    wxString visible = entry.m_Text;
    visible.Replace(wxString(wxUniChar(0x200B)), wxEmptyString);
    EXPECT_EQ(visible, "* not a list\n> not a quote");
}

TEST_F(TooltipRecords, TaskLinesByTheirBits)
{
    Task("t", "SUMMARY:Report\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nPRIORITY:1\r\n"
              "CATEGORIES:Work,Home\r\nRRULE:FREQ=WEEKLY\r\n"
              "DTSTART;TZID=Europe/Berlin:20260610T080000\r\nDUE;TZID=Europe/Berlin:20260610T170000\r\n");
    struct Case
    {
        // Each bit switches on one line: 1 start, 2 due, 4 priority, 8 status, 16 category, 32
        // recurrence. The lines come in rising order of their bits, and 0 leaves the body empty.
        int bits;
        const char* text;
    };
    const Case cases[] = {
        {8, "Status: In Progress (40 %)"},
        {4, "Priority: High"},
        {16, "Category: Work, Home"},
        {32, "Recurrence: Weekly"},
        {4 | 8 | 16 | 32, "Priority: High\nStatus: In Progress (40 %)\nCategory: Work, Home\nRecurrence: Weekly"},
        {0, ""},
    };
    for (const Case& c : cases)
    {
        m_Config.m_TooltipTodoItems.m_Value = c.bits;
        EXPECT_EQ(Entry("t").m_Text, c.text) << c.bits;
    }
    // Start and due lines carry the date and the time.
    m_Config.m_TooltipTodoItems.m_Value = 1 | 2;
    const wxArrayString lines = wxSplit(Entry("t").m_Text, '\n', '\0');
    ASSERT_EQ(lines.size(), 2u);
    // The fixture fixes the time format but no date format, so the label and the time are checked
    // and the date between them is left open.
    EXPECT_TRUE(lines[0].StartsWith("Start: ") && lines[0].EndsWith(" 08:00")) << lines[0];
    EXPECT_TRUE(lines[1].StartsWith("Due: ") && lines[1].EndsWith(" 17:00")) << lines[1];
}

TEST_F(TooltipRecords, EventLinesOnlyWhenSwitchedOn)
{
    Event("e", "SUMMARY:Gym\r\nCATEGORIES:Sport\r\nRRULE:FREQ=DAILY\r\n"
               "DTSTART;TZID=Europe/Berlin:20260610T180000\r\nDTEND;TZID=Europe/Berlin:20260610T190000\r\n"
               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n");
    m_Config.m_TooltipEventItems.m_Value = 0;
    EXPECT_EQ(Entry("e").m_Text, "");
    // Events number their bits differently from tasks: 1 is the category, 2 the recurrence and 4
    // the next alarm.
    m_Config.m_TooltipEventItems.m_Value = 1 | 2;
    EXPECT_EQ(Entry("e").m_Text, "Category: Sport\nRecurrence: Daily");
    m_Config.m_TooltipEventItems.m_Value = 4;
    const wxString alarm = Entry("e").m_Text;
    // The trigger lies 30 minutes before the 18:00 start. At the pinned 09:00 that alarm, at
    // 17:30, is still to come.
    EXPECT_TRUE(alarm.StartsWith("Next alarm: ") && alarm.EndsWith(" 17:30")) << alarm;
}

TEST_F(TooltipRecords, AttendeeLines)
{
    // PARTSTAT is matched in either case. ROLE=CHAIR wins over the answer, so Cy is "Organizer"
    // though declined. With a CN the address follows in brackets; without one it stands alone, and
    // "mailto:" is dropped in both forms.
    Event("a", "SUMMARY:Talk\r\nDTSTART;VALUE=DATE:20260610\r\n"
               "ATTENDEE;CN=Ann;PARTSTAT=accepted:mailto:ann@example.org\r\n"
               "ATTENDEE;PARTSTAT=ACCEPTED:mailto:bob@example.org\r\n"
               "ATTENDEE;ROLE=CHAIR;PARTSTAT=DECLINED;CN=Cy:mailto:cy@example.org\r\n"
               "ATTENDEE;PARTSTAT=TENTATIVE:mailto:dee@example.org\r\n"
               "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:eve@example.org\r\n"
               "ATTENDEE;PARTSTAT=DECLINED:mailto:fay@example.org\r\n");
    EXPECT_EQ(Entry("a").m_Text, "Accepted - Ann (ann@example.org)\nAccepted - bob@example.org\n"
                                 "Organizer - Cy (cy@example.org)\nTentative - dee@example.org\n"
                                 "Needs action - eve@example.org\nDeclined - fay@example.org");
}

TEST_F(TooltipRecords, ThumbnailFromBase64Png)
{
    wxImage picture(3, 2);
    // One red pixel is enough to tell that the picture itself came through, since PNG keeps
    // colours exactly. The image has no alpha channel here, but the record's copy must have one.
    picture.SetRGB(0, 0, 255, 0, 0);
    wxMemoryOutputStream out;
    ASSERT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    const wxString encoded = wxBase64Encode(bytes.data(), bytes.size());

    Event("pic", "SUMMARY:Pic\r\nDTSTART;VALUE=DATE:20260610\r\nX-VANTORELLE-THUMBNAIL:" +
                     std::string(encoded.utf8_str()) + "\r\n");
    Event("broken", "SUMMARY:Broken\r\nDTSTART;VALUE=DATE:20260610\r\nX-VANTORELLE-THUMBNAIL:bm90IGEgcGljdHVyZQ==\r\n");
    // This reference ends with the Entry("broken") call below, so that check has to come last. A
    // value that yields no picture still makes an entry, with an image that is not Ok.
    const TooltipText& pic = Entry("pic");
    ASSERT_TRUE(pic.m_Image.IsOk());
    EXPECT_EQ(pic.m_Image.GetSize(), wxSize(3, 2));
    EXPECT_TRUE(pic.m_Image.HasAlpha());
    EXPECT_EQ(pic.m_Image.GetRed(0, 0), 255);
    EXPECT_FALSE(Entry("broken").m_Image.IsOk());
}

// AddRecurrencyText is static and reads the component alone, so no fixture, store or services are
// needed. A frequency without a word of its own, such as HOURLY, gives an empty text, just as a
// missing rule does; BYDAY adds nothing to "Weekly".
TEST(TooltipLines, RecurrenceWords)
{
    struct Case
    {
        const char* rule;
        const char* text;
    };
    const Case cases[] = {
        {"FREQ=DAILY", "Recurrence: Daily"},     {"FREQ=WEEKLY;BYDAY=MO", "Recurrence: Weekly"},
        {"FREQ=MONTHLY", "Recurrence: Monthly"}, {"FREQ=YEARLY", "Recurrence: Yearly"},
        {"FREQ=HOURLY", ""},                     {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        icalcomponent* event = icalcomponent_new_vevent();
        // The component takes over the property, so the single free at the end of the loop
        // releases both.
        if (c.rule)
            icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(c.rule)));
        EXPECT_EQ(CWindowTooltip::AddRecurrencyText(event), c.text) << (c.rule ? c.rule : "none");
        icalcomponent_free(event);
    }
}
} // namespace
