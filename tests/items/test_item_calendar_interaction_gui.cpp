// Dragging event boxes of the month calendar on a real calendar file: what
// reaches the file is read back by another program (python3-icalendar with
// python3-dateutil) and by the store from the file again.
#include "CalendarFileFixture.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "ConfigFile.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"

#include <gtest/gtest.h>

#include <wx/config.h>

#include <cstdio>
#include <memory>

namespace
{
class CalendarDrag : public CalendarFileFixture
{
protected:
    void MakeItem() override
    {
        m_Calendar = std::make_unique<CItemCalendar>(&m_Skin, &m_Window);
        CItemScheduleEvent* box = new CItemScheduleEvent(&m_Skin, &m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        LayOut(m_Calendar.get(), 0, 0, 700, 600); // cells 100 x 100 from 26 February
    }
    void DropItem() override { m_Calendar.reset(); }
    // Presses at one point, moves through the others and releases at the
    // last; gives the release's answer.
    eEventResult Drag(const std::vector<wxPoint>& points)
    {
        m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, points.front().x, points.front().y));
        for (const wxPoint& point : points)
            m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, point.x, point.y));
        return m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, points.back().x, points.back().y));
    }

    std::unique_ptr<CItemCalendar> m_Calendar;
};

TEST_F(CalendarDrag, ATimedEventMovesToTheDropDay)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nDTSTAMP:20240101T000000Z\r\n"));
    // Tuesday 5 March, grabbed by its top strip, dropped on Thursday 7 March.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(250, 150), wxPoint(350, 150)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string text = ReadFile(m_Path);
    EXPECT_NE(text.find("DTSTART:20240307T100000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND:20240307T110000"), std::string::npos) << text;
    EXPECT_NE(text.find("LAST-MODIFIED:20240301T070000Z"), std::string::npos) << text;
    EXPECT_EQ(Python(), "2024-03-07 10:00 Talk\n");
    EXPECT_EQ(DayFromFile(7), std::vector<std::string>{"10:00 Talk"});
}

TEST_F(CalendarDrag, AnOccurrenceOfASeriesIsTakenOutOnItsOwn)
{
    // 10:00 in New York is 16:00 here, 15:00 once New York keeps summer time
    // (from 10 March) and before this zone does.
    Start(Vevent("w", "Weekly",
                 "DTSTART;TZID=America/New_York:20240305T100000\r\n"
                 "DTEND;TZID=America/New_York:20240305T110000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                 "X-VANTORELLE-CALDAV-HREF:/dav/w.ics\r\nX-OTHER:kept\r\n"));
    // The box of 12 March, dropped on 14 March.
    EXPECT_EQ(Drag({wxPoint(150, 205), wxPoint(350, 250)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string text = ReadFile(m_Path);
    // The series names the occurrence's own start in its own zone.
    EXPECT_NE(text.find("EXDATE;TZID=America/New_York:20240312T100000"), std::string::npos) << text;
    EXPECT_EQ(Python(), "2024-03-05 16:00 Weekly\n"
                        "2024-03-14 15:00 Weekly\n"
                        "2024-03-19 15:00 Weekly\n"
                        "2024-03-26 15:00 Weekly\n");
    // The copy: a new UID, no recurrence, no synchronisation property, the
    // event's zone kept.
    EXPECT_NE(text.find("DTSTART;TZID=America/New_York:20240314T100000"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "X-VANTORELLE-CALDAV-HREF"), 1u) << text;
    EXPECT_EQ(Count(text, "RRULE:FREQ=WEEKLY"), 1u) << text;
    EXPECT_EQ(Count(text, "EXDATE"), 1u) << text;
    EXPECT_EQ(Count(text, "X-OTHER:kept"), 2u) << text;
    EXPECT_TRUE(DayFromFile(12).empty());
    EXPECT_EQ(DayFromFile(14), std::vector<std::string>{"15:00 Weekly"});
    EXPECT_EQ(DayFromFile(19), std::vector<std::string>{"15:00 Weekly"});
}

// The three kinds of series: dates alone, a rule with a date, a rule with
// an overridden occurrence. Dragging any kind of occurrence takes out exactly
// that one, as python3-dateutil expands the written file.
TEST_F(CalendarDrag, EachKindOfOccurrenceIsTakenOutOnItsOwn)
{
    const char* const datesAlone =
        "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nRDATE:20240306T140000,20240308T110000\r\n";
    const char* const ruleAndDate = "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"
                                    "RRULE:FREQ=DAILY;COUNT=3\r\nRDATE:20240308T140000\r\n";
    const char* const overridden =
        "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n";
    const std::string override = "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:S\r\nRECURRENCE-ID:20240306T090000\r\n"
                                 "DTSTART:20240306T150000\r\nDTEND:20240306T160000\r\nEND:VEVENT\r\n";
    // Cells 100 x 100 from Monday 26 February: 4 March begins the second
    // row; a box is pressed by its top strip.
    auto press = [](int day) { return wxPoint((day - 4) % 7 * 100 + 50, 105 + (day - 4) / 7 * 100); };
    auto drop = [](int day) { return wxPoint((day - 4) % 7 * 100 + 50, 150 + (day - 4) / 7 * 100); };
    const struct
    {
        const char* name;
        const char* series;
        bool overridden;
        int from, to;
        size_t exdates;
        const char* expected;
    } cases[] = {
        {"date alone", datesAlone, false, 6, 7, 1,
         "2024-03-04 09:00 S\n2024-03-07 14:00 S\n2024-03-08 11:00 S\n"},
        {"start of dates", datesAlone, false, 4, 5, 1,
         "2024-03-05 09:00 S\n2024-03-06 14:00 S\n2024-03-08 11:00 S\n"},
        {"date after the rule", ruleAndDate, false, 8, 9, 1,
         "2024-03-04 09:00 S\n2024-03-05 09:00 S\n2024-03-06 09:00 S\n2024-03-09 14:00 S\n"},
        {"rule", ruleAndDate, false, 5, 7, 1,
         "2024-03-04 09:00 S\n2024-03-06 09:00 S\n2024-03-07 09:00 S\n2024-03-08 14:00 S\n"},
        {"occurrence of an overridden series", overridden, true, 5, 9, 1,
         "2024-03-04 09:00 S\n2024-03-06 15:00 S\n2024-03-07 09:00 S\n2024-03-09 09:00 S\n"},
        {"the override", overridden, true, 6, 8, 0,
         "2024-03-04 09:00 S\n2024-03-05 09:00 S\n2024-03-07 09:00 S\n2024-03-08 15:00 S\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(Vevent("s", "S", c.series) + (c.overridden ? override : std::string()));
        EXPECT_EQ(Drag({press(c.from), drop(c.to)}), EVENT_REDRAW_ALL);
        ExpectWrittenSeries(c.exdates, c.expected);
    }
}

// An all-day task dropped on another day stays all-day: DTSTART and DUE
// keep their dates, as another program reads them.
TEST_F(CalendarDrag, AnAllDayTaskKeepsItsDates)
{
    Start("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\nDTSTART;VALUE=DATE:20240305\r\nDUE;VALUE=DATE:20240306\r\n"
          "X-VANTORELLE-SHOWINCALENDAR:1\r\nEND:VTODO\r\n");
    // Tuesday 5 March to Thursday 7 March.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(350, 150)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string facts = RunCommand("/usr/bin/python3 '" VT_TEST_DATA "/lists/todo_facts.py' '" +
                                         std::string(m_Path.utf8_str()) + "'");
    EXPECT_NE(facts.find("t|DTSTART|DATE:20240307\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("t|DUE|DATE:20240308\n"), std::string::npos) << facts;
}

TEST_F(CalendarDrag, DropsThatChangeNothing)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    // Back on the day of the press.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(350, 150), wxPoint(160, 150)}), EVENT_REDRAW);
    // Pressed below the top strip: no drag at all.
    EXPECT_EQ(m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 110)), EVENT_NONE);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);
    // Escape during the drag: the release does nothing.
    EXPECT_EQ(m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 109)), EVENT_REDRAW);
    EXPECT_EQ(m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 350, 150)), EVENT_REDRAW);
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(m_Calendar->OnKeyUp(escape), EVENT_REDRAW);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);
    // Leaving the calendar cancels the drag too.
    m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 105));
    EXPECT_EQ(m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 750, 150)), EVENT_REDRAW);
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);

    wxMilliSleep(300);
    m_Receiver.Process();
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty());
    EXPECT_EQ(ReadFile(m_Path), m_Original);
}

TEST_F(CalendarDrag, AReadOnlyCalendarRefusesTheDrop)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"), true);
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(350, 150)}), EVENT_REDRAW);
    ASSERT_EQ(m_Core.m_Messages.size(), 1u);
    EXPECT_TRUE(m_Core.m_Messages[0].m_Message.Contains("Unable to move the item."));
    EXPECT_EQ(ReadFile(m_Path), m_Original);
    CComponentArray items;
    m_Store.GetComponent(items, Date(2024, 3, 5, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    EXPECT_EQ(items.size(), 1u);
}

// Another program saved the file without the event (the program has not
// read it again yet) and the user drags the event's box: the drop does not
// bring the event back; the user is told, and the store lets it go.
TEST_F(CalendarDrag, AnEventAnotherProgramDeletedIsNotBroughtBackByADrop)
{
    const std::string kept =
        Vevent("k", "Kept", "DTSTART:20240306T100000\r\nDTEND:20240306T110000\r\nDTSTAMP:20240101T000000Z\r\n");
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nDTSTAMP:20240101T000000Z\r\n") +
          kept);
    ASSERT_TRUE(WriteFile(m_Path, c_Header + kept + c_Footer));
    const std::string theirs = ReadFile(m_Path);
    // Tuesday 5 March, grabbed by its top strip, dropped on Thursday 7 March.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(250, 150), wxPoint(350, 150)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::vector<TestReceiver::Request> reports = m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].extraLong, 0);
    EXPECT_EQ(reports[0].uids, wxArrayString(1, "t"));
    ASSERT_TRUE(WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE).empty(); }));
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_SHOW_MESSAGE)[0].text.Contains("\nTalk"));
    EXPECT_EQ(Count(ReadFile(m_Path), "UID:t\r\n"), 0u);
    EXPECT_EQ(Python(), "2024-03-06 10:00 Kept\n");
    bool written = true;
    m_Store.FlushComponents(written);
    EXPECT_EQ(m_Store.GetComponent("t"), nullptr);
    EXPECT_NE(m_Store.GetComponent("k"), nullptr);
}
} // namespace
