// The event editor on real calendar files: opened by the control window as
// the program opens it, filled and saved as a user would, the file read
// back by another program (python3-icalendar) and compared line by line.
#include "CapturedLog.h"
#include "EditorTestSupport.h"
#include "SaveQuestion.h"
#include "Vantorelle.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/prntbase.h>
#include <wx/stattext.h>

#include <sys/stat.h>

namespace
{
using C = CDialogComponent;

// The conversion goes through UTF-8 and not through the current locale, so the result compares
// byte for byte with text read from a calendar file and prints readably in a failure message.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The names of the lines an edit took out (-) and put in (+), sorted.
std::vector<std::string> SortedDiff(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // The names keep their sign, so a line whose value changed counts twice: a changed summary
    // gives both "-SUMMARY" and "+SUMMARY". A property the edit introduced gives the plus entry
    // alone.
    std::vector<std::string> names = DiffNames(LineDiff(before, after));
    // Sorting makes the comparison independent of where the store puts a rewritten line. In ASCII
    // "+" comes before "-", so an expected list has to name its added lines first and the removed
    // ones after them, both in alphabetical order.
    std::sort(names.begin(), names.end());
    return names;
}

// A new summary, and the stamps the store gives every write.
const std::vector<std::string> c_SummaryAndStamps = {"+DTSTAMP", "+LAST-MODIFIED", "+SUMMARY", "-DTSTAMP",
                                                      "-SUMMARY"};

// An event as another program writes it: its own time zone, a duration, a
// participant with parameters, properties of its own, and a long
// description folded over several lines.
const std::string c_ForeignZone = "BEGIN:VTIMEZONE\r\n"
                                  "TZID:Westeuropa Normalzeit\r\n"
                                  "BEGIN:STANDARD\r\n"
                                  "DTSTART:16011028T030000\r\n"
                                  "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
                                  "TZOFFSETFROM:+0200\r\n"
                                  "TZOFFSETTO:+0100\r\n"
                                  "END:STANDARD\r\n"
                                  "BEGIN:DAYLIGHT\r\n"
                                  "DTSTART:16010325T020000\r\n"
                                  "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
                                  "TZOFFSETFROM:+0100\r\n"
                                  "TZOFFSETTO:+0200\r\n"
                                  "END:DAYLIGHT\r\n"
                                  "END:VTIMEZONE\r\n";

// Returns the zone and the event without the surrounding VCALENDAR. The event has a DTSTAMP but no
// LAST-MODIFIED, which is why a first save shows up as "+LAST-MODIFIED" with no matching minus. It
// has a DURATION in place of a DTEND, so the editor must work out the end itself.
std::string ForeignEvent()
{
    // One sentence with a one-digit number is 43 characters long, so five rounds give 215, and the
    // cut below leaves exactly 200. The text holds no comma, semicolon or backslash: escaping one
    // would lengthen the line in the file and upset the count.
    std::string description;
    for (int i = 0; description.size() < 200; i++)
        description += "Item " + std::to_string(i) + " of the agenda and a few more words. ";
    // The exact length is what a test compares with the editor's text: 200 characters there mean
    // that the folded lines were joined without a lost or an extra character.
    description.resize(200);
    // Folded as RFC 5545 says: lines of at most 75 octets, each following
    // one starting with a space.
    const std::string line = "DESCRIPTION:" + description;
    // The whole line has 12 + 200 = 212 characters. The first piece takes 75, the second 74 and
    // the last 63. A continuation carries one character less because its leading space counts
    // towards the 75.
    std::string folded = line.substr(0, 75);
    for (size_t at = 75; at < line.size(); at += 74)
        folded += "\r\n " + line.substr(at, 74);
    // The ATTENDEE line is folded in the middle of a word: "mai" and "lto:" become "mailto:" again
    // once the line break and the one space after it are dropped. A reader that trims more or less
    // than that one space would damage the value, and the line comparison would show it.
    return c_ForeignZone + "BEGIN:VEVENT\r\n"
                           "UID:foreign-1@example.org\r\n"
                           "DTSTAMP:20260301T090000Z\r\n"
                           "CREATED:20260301T085959Z\r\n"
                           "DTSTART;TZID=Westeuropa Normalzeit:20260312T140000\r\n"
                           "DURATION:PT1H30M\r\n"
                           "SUMMARY;LANGUAGE=en:Planning\r\n"
                           "LOCATION;LANGUAGE=en:Room 4\r\n"
                           "ATTENDEE;CN=\"Anna Example\";ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mai\r\n"
                           " lto:anna@example.org\r\n"
                           "X-OTHER-APP-ID:12345\r\n"
                           "X-MS-OLK-CONFTYPE:0\r\n" +
           folded + "\r\nEND:VEVENT\r\n";
}

// Adds the three steps the tests repeat: open an editor through the control window, press OK and
// wait for the file, and wait for the window to go. An editor belongs to the toolkit, so a test
// holds a plain pointer that must not be used again once the editor has closed.
class EventEditor : public EditorFixture
{
protected:
    // An empty uid asks for a new item, and the date then gives its start; with dayOnly the clock
    // time of that date is not used. The last argument names the window the request comes from,
    // written as "Skin::Month".
    CDialogComponent* Open(const wxString& uid, const wxDateTime* date = nullptr, bool dayOnly = false,
                           const wxString& window = wxString())
    {
        wxTopLevelWindow* window_ = m_Control->OpenEventDialog(uid, date, dayOnly, window);
        // A null window stays null in the cast, and a window of another class becomes null, so one
        // check against nullptr in the test covers both cases.
        return dynamic_cast<CDialogComponent*>(window_);
    }
    // OK, then the write reaches the file.
    bool SaveAndWait(CDialogComponent* editor, const std::string& calendar)
    {
        // The content has to be taken before the button is pressed. Taken afterwards it could
        // already hold the new text, and the wait for a change would then run out although the
        // save had worked.
        const std::string before = File(calendar);
        Press(editor, C::ID_OK);
        return FileChanged(calendar, before);
    }
    // The pointer is looked up among the open editors and is not followed, because the window may
    // already be deleted when the condition runs. The toolkit destroys a closed top-level window
    // later, from its event loop, so the check has to be repeated while events are handled.
    bool Closed(CDialogComponent* editor)
    {
        return Pump([&] {
            const std::vector<CDialogComponent*> open = OpenEditors();
            return std::find(open.begin(), open.end(), editor) == open.end();
        });
    }
};

TEST_F(EventEditor, ANewEventFromADayIsWrittenWithWhatTheUserTyped)
{
    // A calendar with no items: whatever the file holds later comes from the editor. It is also
    // the one calendar there is, so the editor can choose it without a remembered selection.
    Install({{"Home", ""}});
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->GetName(), "EventDialog");
    // The day clicked, and the first time of the list after now (10:05).
    EXPECT_TRUE(Date(editor, C::ID_START_DATE).IsSameDate(day));
    // The end starts out equal to the start, in day and in time, because no default length is
    // configured here. With DefaultEventDuration=60 the end would be an hour later, as a test
    // further down shows.
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(day));
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "10:30");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "10:30");
    // The only calendar is chosen; nothing was typed yet.
    EXPECT_EQ(Narrow(editor->GetSelectedCalendars()), "Home");
    // The times and the calendar filled in at opening must not count as changes. If they did,
    // closing an untouched new event would ask whether to save it.
    EXPECT_EQ(editor->GetChangeFlags(), 0);
    EXPECT_FALSE(editor->IsDeleteAllowed());

    Type(editor, C::ID_SUMMARY, "Dentist");
    Type(editor, C::ID_LOCATION, "Main Street 5");
    Type(editor, C::ID_DESCRIPTION, "Bring the card.");
    // The start is picked before the end on purpose. Start and end are linked, so moving the start
    // would shift an end that had been picked already.
    PickTime(editor, C::ID_START_TIME, "14:00");
    PickTime(editor, C::ID_END_TIME, "15:30");
    EXPECT_NE(editor->GetChangeFlags(), 0);
    // The capture begins before the save and stays until the end of the test, so a warning raised
    // while the editor is closing is caught as well.
    CapturedLog log;
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    ASSERT_TRUE(Closed(editor));
    // The calendar's report also reaches the editor that closed without
    // waiting for it: nothing to warn about.
    EXPECT_FALSE(log.Contains("WARNING")) << log.All();

    // The uid of a new event is not known in advance. The facts are lines such as
    // "uid|KIND|VEVENT|", so the text before the first bar of that line is the uid, and the checks
    // below look up their facts with it.
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    std::string uid;
    for (const std::string& fact : facts)
        if (fact.find("|KIND|VEVENT|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
    EXPECT_EQ(FactsOf(facts, uid, "SUMMARY"), std::vector<std::string>{"Dentist|"});
    // No calendar zone: the times are written in UTC (Berlin is UTC+1).
    EXPECT_EQ(FactsOf(facts, uid, "DTSTART"), std::vector<std::string>{"UTC:20260312T130000|"});
    // 15:30 in Berlin less one hour is 14:30 UTC. Daylight saving time begins there on 29 March,
    // so on 12 March the offset is still one hour.
    EXPECT_EQ(FactsOf(facts, uid, "DTEND"), std::vector<std::string>{"UTC:20260312T143000|"});
    // The stamp follows the clock of the test and not that of the machine: 10:05 in Berlin is
    // 09:05 UTC, and the DTSTAMP looked for below has the same value.
    EXPECT_EQ(FactsOf(facts, uid, "LAST-MODIFIED"), std::vector<std::string>{"UTC:20260310T090500|"});
    const std::string text = File("Home");
    EXPECT_NE(text.find("DTSTAMP:20260310T090500Z"), std::string::npos) << text;
    EXPECT_NE(text.find("LOCATION:Main Street 5"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:Bring the card."), std::string::npos) << text;
    std::vector<std::string> names;
    // The cut at the first colon or semicolon leaves the bare property name, with or without
    // parameters. Comparing the full list also catches a property nobody asked for; TRANSP is the
    // one that is written here without having been entered.
    for (const std::string& line : ItemLines(text, uid))
        names.push_back(line.substr(0, line.find_first_of(":;")));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BEGIN", "DESCRIPTION", "DTEND", "DTSTAMP", "DTSTART", "END",
                                               "LAST-MODIFIED", "LOCATION", "SUMMARY", "TRANSP", "UID"}))
        << text;

    // A new item remembers its calendar and the location for the next one.
    EXPECT_EQ(Narrow(m_Model->m_SelectedCalendars.m_Value), "Home");
    EXPECT_EQ(Narrow(m_Model->m_PreviousLocationsWithCount.m_Value), "Main Street 5;0");
}

TEST_F(EventEditor, ChangingOnlyTheSummaryOfAForeignEventChangesOnlyThatAndTheStamps)
{
    // The event comes from another program, so its file has things the editor offers no field for:
    // a zone with its own rules, X- properties and a participant's parameters. They have to
    // survive an edit of the summary.
    Install({{"Work", ForeignEvent()}});
    const std::vector<std::string> before = ItemLines(File("Work"), "foreign-1@example.org");
    // Without this check a wrong uid would give two empty lists, and the failure would speak of
    // missing stamps instead of the item that was not found.
    ASSERT_FALSE(before.empty());
    CDialogComponent* editor = Open("foreign-1@example.org");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor, C::ID_SUMMARY), "Planning");
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "14:00");
    // The file has no DTEND: the end shown is the start plus the DURATION, 14:00 + 1:30 = 15:30.
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "15:30");
    EXPECT_EQ(Text(editor, C::ID_DESCRIPTION).length(), 200u);
    EXPECT_TRUE(editor->IsDeleteAllowed());

    // The comma is there for a reason. In an iCalendar text value it separates list entries, so it
    // must be written as a backslash and a comma, which the search for the whole line below
    // confirms.
    Type(editor, C::ID_SUMMARY, "Planning, second round");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));

    const std::vector<std::string> after = ItemLines(File("Work"), "foreign-1@example.org");
    // An exact list is compared, so a participant, a DURATION or a folded description that was
    // merely written in a different way would appear as an extra minus and plus.
    EXPECT_EQ(SortedDiff(before, after), c_SummaryAndStamps) << ::testing::PrintToString(LineDiff(before, after));
    // The new text keeps the language of the one it replaced.
    EXPECT_NE(std::find(after.begin(), after.end(), "SUMMARY;LANGUAGE=en:Planning\\, second round"), after.end())
        << ::testing::PrintToString(after);
    // The file's own zone stays, and the time in it.
    const std::vector<std::string> facts = IcsFacts(m_Paths["Work"]);
    EXPECT_EQ(FactsOf(facts, "foreign-1@example.org", "DTSTART"),
              std::vector<std::string>{"20260312T140000|Westeuropa Normalzeit"});
    // The editor shows a computed end, but that end was not changed. Writing it back as a DTEND
    // would alter a property the user did not touch.
    EXPECT_EQ(FactsOf(facts, "foreign-1@example.org", "DURATION"), std::vector<std::string>{"PT1H30M|"});
    EXPECT_NE(File("Work").find("TZID:Westeuropa Normalzeit"), std::string::npos);
}

TEST_F(EventEditor, MovingTheStartOfAnEventWithADurationKeepsItsLength)
{
    Install({{"Work", ForeignEvent()}});
    CDialogComponent* editor = Open("foreign-1@example.org");
    ASSERT_NE(editor, nullptr);
    // The start moves by two hours, from 14:00 to 16:00, and the end has to move by the same
    // amount, from 15:30 to 17:30.
    PickTime(editor, C::ID_START_TIME, "16:00");
    // Start and end are linked: the end follows.
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "17:30");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Work"]);
    EXPECT_EQ(FactsOf(facts, "foreign-1@example.org", "DTSTART"),
              std::vector<std::string>{"20260312T160000|Westeuropa Normalzeit"});
    // As the length stayed at an hour and a half, DTSTART is the one time property that needs a
    // new value. A DTEND beside the DURATION would make the event invalid, since RFC 5545 allows
    // just one of the two.
    EXPECT_EQ(FactsOf(facts, "foreign-1@example.org", "DURATION"), std::vector<std::string>{"PT1H30M|"});
    EXPECT_TRUE(FactsOf(facts, "foreign-1@example.org", "DTEND").empty());

    // A new end is written as DTEND, and DURATION goes.
    editor = Open("foreign-1@example.org");
    // The first editor closed with its save, so the event is opened afresh and the pointer
    // replaced. The second edit starts from the file's new state, 16:00 to 17:30.
    ASSERT_NE(editor, nullptr);
    // Changing the end alone leaves the start at 16:00 and makes the event two hours long. Here
    // the length does change, so the event goes over from DURATION to DTEND.
    PickTime(editor, C::ID_END_TIME, "18:00");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    const std::vector<std::string> later = IcsFacts(m_Paths["Work"]);
    EXPECT_EQ(FactsOf(later, "foreign-1@example.org", "DTEND"),
              std::vector<std::string>{"20260312T180000|Westeuropa Normalzeit"});
    EXPECT_TRUE(FactsOf(later, "foreign-1@example.org", "DURATION").empty());
}

TEST_F(EventEditor, AllDayEventsShowTheirLastDayAndAreWrittenWithTheDayAfter)
{
    // For an all-day event DTEND names the first day after it. A trip on 10 March alone therefore
    // has 11 March in the file, while the editor shows 10 March as the last day.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:trip\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260310\r\n"
                      "DTEND;VALUE=DATE:20260311\r\nSUMMARY:Trip\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("trip");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Field<wxCheckBox>(editor, C::ID_ALL_DAY)->IsChecked());
    EXPECT_TRUE(Date(editor, C::ID_START_DATE).IsSameDate(Local(2026, 3, 10)));
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 3, 10)));
    // An all-day event has no clock times, so the time boxes are hidden and not just disabled.
    EXPECT_FALSE(Field<wxComboBox>(editor, C::ID_START_TIME)->IsShown());

    // Only the title changes: the dates stay as they were.
    Type(editor, C::ID_SUMMARY, "Trip north");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    // This guards the conversion in both directions. If the day were taken off when reading but
    // not added again when writing, a new title would shorten the trip by a day, and DTEND would
    // turn up in the difference.
    EXPECT_EQ(SortedDiff(ItemLines(original, "trip"), ItemLines(File("Home"), "trip")), c_SummaryAndStamps);

    // A longer trip: the last day shown is 12 March, the file says 13 March.
    editor = Open("trip");
    ASSERT_NE(editor, nullptr);
    PickDate(editor, C::ID_END_DATE, Local(2026, 3, 12));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, "trip", "DTSTART"), std::vector<std::string>{"DATE:20260310|"});
    // The last day picked is 12 March, and one day is added for the file. The start was left alone
    // and stays at 10 March.
    EXPECT_EQ(FactsOf(facts, "trip", "DTEND"), std::vector<std::string>{"DATE:20260313|"});

    // Made a timed event: the calendar has no zone, so UTC.
    editor = Open("trip");
    ASSERT_NE(editor, nullptr);
    // Clearing the box brings the time fields into play. The two days stay as last saved, 10 and
    // 12 March, and the times picked next are joined to them.
    Tick(editor, C::ID_ALL_DAY, false);
    PickTime(editor, C::ID_START_TIME, "09:00");
    PickTime(editor, C::ID_END_TIME, "17:00");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> timed = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(timed, "trip", "DTSTART"), std::vector<std::string>{"UTC:20260310T080000|"});
    // The end is 17:00 on 12 March, the last day as shown, and so 16:00 UTC. Had the file's 13
    // March been carried over, the event would have become a day too long when it turned into a
    // timed one.
    EXPECT_EQ(FactsOf(timed, "trip", "DTEND"), std::vector<std::string>{"UTC:20260312T160000|"});
}

TEST_F(EventEditor, AnEventAcrossMidnightKeepsItsEndOnTheNextDayWhenItsDayMoves)
{
    // The party lasts four hours and ends at 02:00 on the following day, so its end day differs
    // from its start day although it is no longer than an evening.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:party\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260313T220000\r\nDTEND;TZID=Europe/Berlin:20260314T020000\r\n"
                      "SUMMARY:Party\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("party");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 3, 14)));
    // The start day moves by seven days and the end day must follow by the same seven, from 14 to
    // 21 March. An end set to the new start day would lie at 02:00, before the start at 22:00.
    PickDate(editor, C::ID_START_DATE, Local(2026, 3, 20));
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 3, 21)));
    // The information row may be empty or show the tip for customizing. Anything else would be a
    // complaint, for example about an end that comes before the start.
    EXPECT_TRUE(editor->GetInfoText().empty() || editor->GetInfoText().StartsWith("Tip"));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, "party", "DTSTART"), std::vector<std::string>{"20260320T220000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, "party", "DTEND"), std::vector<std::string>{"20260321T020000|Europe/Berlin"});
}

TEST_F(EventEditor, TimesOnTheDayOfADaylightSavingChangeAreWrittenAsTheirClockTimes)
{
    // 29 March 2026: in Berlin 02:00 becomes 03:00.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:night\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260329T013000\r\nDTEND;TZID=Europe/Berlin:20260329T033000\r\n"
                      "SUMMARY:Night shift\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("night");
    ASSERT_NE(editor, nullptr);
    // The night is unusual: from 1:30 to 3:30 the clock advances by two hours, but only one hour
    // passes, from 00:30 to 01:30 UTC. The editor has to show the clock times of the file and not
    // a length added to the start.
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "1:30");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "3:30");
    // The new end lies after the change. Counting four hours from midnight would arrive at 05:00
    // summer time, so an end computed that way would be an hour off in the file.
    PickTime(editor, C::ID_END_TIME, "4:00");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, "night", "DTSTART"), std::vector<std::string>{"20260329T013000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, "night", "DTEND"), std::vector<std::string>{"20260329T040000|Europe/Berlin"});
}

TEST_F(EventEditor, FloatingTimesStayFloating)
{
    // Neither time has a zone or a trailing Z. Such a floating time means the same clock time
    // wherever it is read, so a save must not attach the local zone or convert it to UTC.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:float\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000\r\n"
                      "DTEND:20260312T090000\r\nSUMMARY:Run\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("float");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "8:00");
    // There is no zone to name, so the note about it stays hidden.
    EXPECT_FALSE(editor->GetField(C::ID_TIMEZONE)->IsShown());
    PickTime(editor, C::ID_START_TIME, "7:00");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, "float", "DTSTART"), std::vector<std::string>{"FLOAT:20260312T070000|"});
    // Moving the start from 8:00 to 7:00 takes the end from 9:00 to 8:00. Both are written without
    // a zone: the end that merely followed must stay floating like the start that was picked.
    EXPECT_EQ(FactsOf(facts, "float", "DTEND"), std::vector<std::string>{"FLOAT:20260312T080000|"});
}

TEST_F(EventEditor, AnEventOfAnotherZoneShowsItsZoneAndKeepsIt)
{
    // 09:00 in New York is 14:00 in Berlin, the program's local time.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:call\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=America/New_York:20260312T090000\r\n"
                      "DTEND;TZID=America/New_York:20260312T100000\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("call");
    ASSERT_NE(editor, nullptr);
    // The editor shows the clock of the event's zone and not local time. On 12 March New York
    // already has daylight saving time and Berlin does not, so the two are five hours apart and
    // not the usual six; a conversion would show 14:00.
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "9:00");
    ASSERT_TRUE(editor->GetField(C::ID_TIMEZONE)->IsShown());
    EXPECT_EQ(Narrow(editor->GetField(C::ID_TIMEZONE)->GetLabel()), "America/New_York");
    EXPECT_TRUE(editor->GetField(C::ID_TIMEZONE_CAPTION)->IsShown());

    Type(editor, C::ID_SUMMARY, "Call with the office");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    // The times were shown in a zone other than the program's. A save that converted them, even to
    // the same moment, would bring DTSTART and DTEND into the difference.
    EXPECT_EQ(SortedDiff(ItemLines(original, "call"), ItemLines(File("Home"), "call")), c_SummaryAndStamps);

    editor = Open("call");
    ASSERT_NE(editor, nullptr);
    // The time picked is understood in the event's zone as well: 10:00 means New York, and the end
    // follows to 11:00 there. Read as Berlin time it would be written as 05:00.
    PickTime(editor, C::ID_START_TIME, "10:00");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, "call", "DTSTART"), std::vector<std::string>{"20260312T100000|America/New_York"});
    EXPECT_EQ(FactsOf(facts, "call", "DTEND"), std::vector<std::string>{"20260312T110000|America/New_York"});
}

TEST_F(EventEditor, SaveAsNewLeavesTheEventAndLaterSavesChangeTheCopy)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:lesson\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260312T170000\r\nDTEND;TZID=Europe/Berlin:20260312T180000\r\n"
                      "SUMMARY:Lesson\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("lesson");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Lesson two");
    // The editor is not closed by this command. From here on it edits the copy, which is why its
    // uid is read again after the write.
    Menu(editor, C::ID_MENU_SAVE_AS_NEW);
    ASSERT_TRUE(FileChanged("Home", original));
    const wxString copy = editor->GetComponentUid();
    EXPECT_NE(copy, "lesson");
    // The item's lines are compared in full, stamps included: saving a copy must not count as a
    // write of the original event.
    EXPECT_EQ(ItemLines(File("Home"), "lesson"), ItemLines(original, "lesson"));
    std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, Narrow(copy), "SUMMARY"), std::vector<std::string>{"Lesson two|"});
    EXPECT_EQ(FactsOf(facts, Narrow(copy), "DTSTART"), std::vector<std::string>{"20260312T170000|Europe/Berlin"});
    // The copy in the file now matches the editor, so nothing is left to save. Flags that stayed
    // set would bring up the save question on closing.
    EXPECT_EQ(editor->GetChangeFlags(), 0);

    // A new starting point is needed for the next wait. Measured against the first content, the
    // file already differs because of the copy, and the wait would end before the second save had
    // been written.
    const std::string withCopy = File("Home");
    Type(editor, C::ID_SUMMARY, "Lesson three");
    Menu(editor, C::ID_MENU_SAVE);
    ASSERT_TRUE(FileChanged("Home", withCopy));
    facts = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(facts, Narrow(copy), "SUMMARY"), std::vector<std::string>{"Lesson three|"});
    // The second save has to find the copy by its new uid. Had the editor kept the old one,
    // "lesson" would now carry the summary "Lesson three".
    EXPECT_EQ(FactsOf(facts, "lesson", "SUMMARY"), std::vector<std::string>{"Lesson|"});
}

TEST_F(EventEditor, SaveToFileWritesACopyAndLeavesTheCalendar)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:concert\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260314T200000\r\nSUMMARY:Concert/Opera\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("concert");
    ASSERT_NE(editor, nullptr);
    const wxString target = m_Services.m_Root.Path() + "copy.ics";
    // The file dialog's answer is laid down before the menu command runs, because the command
    // shows the dialog and takes its answer within the same call.
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = target;
    // The list of messages is emptied first, so that the count below covers this command alone.
    m_Services.m_Messages.clear();
    Menu(editor, C::ID_MENU_SAVE_TO_FILE);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    // A save dialog, in the user's home, proposing the item's name.
    const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
    EXPECT_TRUE(IsFileDialog(dialog, "Choose a file", true, wxGetHomeDir()));
    // A slash would split the name into a folder and a file, so "Concert/Opera" is proposed with
    // an underscore. The summary inside the copy keeps its slash.
    EXPECT_EQ(dialog.m_File, "Concert_Opera.ics");
    EXPECT_EQ(dialog.m_Message, "iCalendar files (*.ics)|*.ics");
    EXPECT_EQ(dialog.m_Parent, editor);
    const std::vector<std::string> facts = IcsFacts(target);
    EXPECT_EQ(FactsOf(facts, "concert", "SUMMARY"), std::vector<std::string>{"Concert/Opera|"});
    // The condition is never true, so the event loop runs until the time is up. This gives a write
    // that was wrongly queued the chance to happen before the calendar file is compared.
    Pump([] { return false; }, 300);
    EXPECT_EQ(File("Home"), original);
    EXPECT_TRUE(editor->IsShown());

    // Once more onto the same file: asked first, and No leaves the copy.
    const std::string copy = ReadFile(target);
    // The summary is changed first so that the editor and the copy differ. Otherwise an
    // overwritten copy would look the same as one that was left alone.
    Type(editor, C::ID_SUMMARY, "Concert changed");
    m_Services.m_Messages.clear();
    // 5104 is the toolkit's id for No and 5103 the one for Yes. The answer stays set until a test
    // replaces it.
    m_Services.m_QuestionAnswer = 5104;
    Menu(editor, C::ID_MENU_SAVE_TO_FILE);
    // Three messages: the file dialog, the question about the existing file, and after No the file
    // dialog again, now proposing the name picked before.
    ASSERT_EQ(m_Services.m_Messages.size(), 3u);
    EXPECT_EQ(m_Services.m_Messages[1].m_Kind, "question");
    EXPECT_EQ(m_Services.m_Messages[1].m_Parent, editor);
    EXPECT_EQ(m_Services.m_Messages[2].m_File, "copy.ics");
    EXPECT_EQ(ReadFile(target), copy);
    // Yes writes it.
    m_Services.m_QuestionAnswer = 5103;
    Menu(editor, C::ID_MENU_SAVE_TO_FILE);
    EXPECT_EQ(FactsOf(IcsFacts(target), "concert", "SUMMARY"), std::vector<std::string>{"Concert changed|"});
}

TEST_F(EventEditor, DeleteAsksFirstAndRemovesTheEvent)
{
    // The rule makes this a recurring event, and that is why the question carries the note about
    // the recurring instances.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:gone\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Gone\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("gone");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Field<wxButton>(editor, C::ID_DELETE)->IsEnabled());
    EXPECT_TRUE(MenuEnabled(editor, C::ID_MENU_DELETE));

    // No comes first, so that the same editor can be used to show both outcomes: it must still be
    // open and working after the refusal.
    m_Services.m_QuestionAnswer = 5104;
    Press(editor, C::ID_DELETE);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Are you sure you want to delete the event?");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message, "Note that all the recurring instances will be deleted.");
    // Time is allowed for a removal that should not come. Comparing the file at once would prove
    // little, as a write reaches it later.
    Pump([] { return false; }, 200);
    EXPECT_EQ(File("Home"), original);
    EXPECT_TRUE(editor->IsShown());

    m_Services.m_QuestionAnswer = 5103;
    Press(editor, C::ID_DELETE);
    ASSERT_TRUE(Closed(editor));
    // The editor does not wait for the calendar here, so the window can be gone before the removal
    // has reached the file. The two are therefore waited for one after the other.
    ASSERT_TRUE(FileChanged("Home", original));
    EXPECT_TRUE(IcsFacts(m_Paths["Home"]).empty());
    // The file and the store are checked separately: an event that is left in memory would still
    // be shown, and could be written again with the next save.
    EXPECT_EQ(m_Store.GetComponent("gone"), nullptr);
}

TEST_F(EventEditor, ClosingAChangedEditorAsksAndCancelGoesBackToEditing)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:talk\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Talk\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("talk");
    ASSERT_NE(editor, nullptr);

    // Nothing changed: closing asks nothing.
    Press(editor, C::ID_CANCEL);
    ASSERT_TRUE(Closed(editor));
    EXPECT_TRUE(m_Shown.empty());

    editor = Open("talk");
    Type(editor, C::ID_SUMMARY, "Talk about editors");
    // The answer is queued before the button is pressed, since the question is asked while the
    // press is being handled. 5101 is the toolkit's Cancel.
    m_Answers = {5101};
    Press(editor, C::ID_CANCEL);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Do you want to save the changes?");
    // The order of the buttons is Save, Discard, Cancel, given by the toolkit's ids for Yes, No
    // and Cancel. The empty list of disabled buttons below means that Save can be chosen for this
    // event.
    EXPECT_EQ(m_Shown[0].buttons, (std::vector<int>{5103, 5104, 5101}));
    EXPECT_TRUE(m_Shown[0].disabled.empty());
    EXPECT_FALSE(editor->IsBeingDeleted());
    // After Cancel the editor has to be usable again: it is not on its way to being destroyed, and
    // OK is enabled.
    EXPECT_TRUE(Field<wxButton>(editor, C::ID_OK)->IsEnabled());

    // Escape in the editor asks the same; Discard closes without writing.
    m_Answers = {5104};
    // The key event is built by hand and passed straight to the editor's handler, so the test
    // needs neither the keyboard focus nor a window manager.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    editor->GetEventHandler()->ProcessEvent(escape);
    // The list of shown questions keeps growing through the test, so the second question makes it
    // two.
    ASSERT_EQ(m_Shown.size(), 2u);
    ASSERT_TRUE(Closed(editor));
    Pump([] { return false; }, 300);
    EXPECT_EQ(File("Home"), original);

    // Save writes, then closes.
    editor = Open("talk");
    Type(editor, C::ID_SUMMARY, "Talk about saving");
    m_Answers = {5103};
    Menu(editor, C::ID_MENU_CLOSE);
    ASSERT_TRUE(Closed(editor));
    // Comparing with the very first content still works here, because neither Cancel nor Discard
    // wrote the file.
    ASSERT_TRUE(FileChanged("Home", original));
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), "talk", "SUMMARY"), std::vector<std::string>{"Talk about saving|"});
}

TEST_F(EventEditor, OkWithNothingChangedWritesNothingAndEscapeInAnOpenMenuClosesOnlyTheMenu)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:talk\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SEQUENCE:3\r\nSUMMARY:Talk\r\nEND:VEVENT\r\n"}});
    // The event has a SEQUENCE on purpose: a save made without need would raise it from 3 to 4,
    // and other programs would take that for a new revision of the event.
    const std::string original = File("Home");
    // OK on an event the user did not change: the editor closes, and the
    // file (SEQUENCE and stamps too) stays as it was.
    CDialogComponent* editor = Open("talk");
    ASSERT_NE(editor, nullptr);
    Press(editor, C::ID_OK);
    ASSERT_TRUE(Closed(editor));
    // OK closes the editor at once, and a write would come later, so the test gives it time before
    // it compares the file.
    Pump([] { return false; }, 500);
    EXPECT_EQ(File("Home"), original);
    EXPECT_TRUE(m_Shown.empty());

    // Escape while a menu of the editor is open is the menu's.
    editor = Open("talk");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Talk about menus");
    wxMenu* menu = editor->GetMenuBar()->GetMenu(0);
    // The toolkit's notice that a menu has opened is sent by hand, without a menu on the screen.
    // It shows that the editor goes by these open and close notices when it decides whose Escape
    // it is.
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, menu);
    editor->GetEventHandler()->ProcessEvent(opened);
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    editor->GetEventHandler()->ProcessEvent(escape);
    // No answer is queued for this Escape, as no question is expected: the summary has changed, so
    // just the open menu keeps the question away.
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_FALSE(editor->IsBeingDeleted());
    // Once the menu is closed, Escape asks about the changes again.
    wxMenuEvent closed(wxEVT_MENU_CLOSE, 0, menu);
    editor->GetEventHandler()->ProcessEvent(closed);
    m_Answers = {5101};
    // The same key event now leads to the question. The one thing that differs from the first time
    // is the notice that the menu has closed.
    editor->GetEventHandler()->ProcessEvent(escape);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Do you want to save the changes?");
    EXPECT_FALSE(editor->IsBeingDeleted());
}

TEST_F(EventEditor, TheZoneNoteShowsAnAmpersandOfTheZonesName)
{
    // The name has two awkward characters. The colon in "UTC-08:00" would end the parameter early,
    // so the TZID is quoted on the time lines below; the ampersand marks a shortcut letter in a
    // control's label.
    const std::string zone = "(UTC-08:00) Pacific Time (US & Canada)";
    Install({{"Home", "BEGIN:VTIMEZONE\r\nTZID:" + zone +
                          "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0700\r\n"
                          "TZOFFSETTO:-0800\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
                          "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0800\r\n"
                          "TZOFFSETTO:-0700\r\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n"
                          "END:VTIMEZONE\r\n"
                          "BEGIN:VEVENT\r\nUID:call\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;TZID=\"" + zone + "\":20260312T090000\r\n"
                          "DTEND;TZID=\"" + zone + "\":20260312T100000\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("call");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "9:00");
    wxStaticText* note = dynamic_cast<wxStaticText*>(editor->GetField(C::ID_TIMEZONE));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->IsShown());
    // GetLabelText() takes the shortcut marks out of the label. A lone "&" would vanish, leaving
    // "US  Canada"; a doubled one comes out as a single "&". The text thus matches the zone just
    // when the label was set with the ampersand doubled.
    EXPECT_EQ(Narrow(note->GetLabelText()), zone);
}

TEST_F(EventEditor, EscapeInTheSaveQuestionMeansCancel)
{
    // Both forms of the question are tried: Escape must mean Cancel also when the Save button is
    // disabled.
    for (bool canSave : {true, false})
    {
        CSaveQuestion question(nullptr, canSave);
        EXPECT_EQ(question.FindWindow(wxID_YES)->IsEnabled(), canSave);
        // The question is shown without a modal loop, so the test keeps control and can send the
        // key itself. The return code can still be read afterwards.
        question.Show();
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        question.GetEventHandler()->ProcessEvent(escape);
        EXPECT_EQ(question.GetReturnCode(), wxID_CANCEL);
        EXPECT_FALSE(question.IsShown());
    }
    // The key of a Save that is off does not save.
    CSaveQuestion question(nullptr, false);
    question.Show();
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    // The letter is sent to the dialog directly and so does not pass through the disabled button.
    // The dialog has to check for itself whether saving is possible; otherwise the key would get
    // round the button's state.
    key.m_keyCode = 'S';
    question.GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(question.IsShown());
    EXPECT_NE(question.GetReturnCode(), wxID_YES);
}

TEST_F(EventEditor, AReadOnlyEventIsShownLockedAndNeverWritten)
{
    // There are two ways to be read-only: "fixed" is marked so by its own property in a calendar
    // that can be written, and "shared" is an ordinary event in a calendar opened as read-only,
    // which the last argument names.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:fixed\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Fixed\r\nX-VANTORELLE-READONLY:1\r\nEND:VEVENT\r\n"},
             {"Shared", "BEGIN:VEVENT\r\nUID:shared\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                        "SUMMARY:Shared\r\nEND:VEVENT\r\n"}},
            "", {"Shared"});
    // The two reasons lead to different editors. A read-only item names its calendar and locks the
    // box. An item of a read-only calendar names none, but leaves the box open so that a target
    // for a copy can be picked.
    const struct
    {
        const char* uid;
        const char* calendar;
        const char* info;
        bool calendarShown;
        // A calendar for a copy can be chosen.
        bool pickable;
    } cases[] = {
        {"fixed", "Home", "The event is read-only and the modifications cannot be saved.", true, false},
        {"shared", "Shared", "The event is from a read-only calendar.", false, true},
    };
    for (const auto& c : cases)
    {
        const std::string original = File(c.calendar);
        // The Home file is remembered in both cases. For "shared" it is the calendar picked below,
        // so a write that went to the wrong place would show there.
        const std::string home = File("Home");
        CDialogComponent* editor = Open(c.uid);
        ASSERT_NE(editor, nullptr) << c.uid;
        EXPECT_EQ(Narrow(editor->GetInfoText()), c.info);
        EXPECT_FALSE(Field<wxTextCtrl>(editor, C::ID_SUMMARY)->IsEditable()) << c.uid;
        EXPECT_FALSE(editor->GetField(C::ID_START_DATE)->IsEnabled()) << c.uid;
        EXPECT_EQ(editor->GetField(C::ID_CALENDAR)->IsEnabled(), c.pickable) << c.uid;
        EXPECT_EQ(!editor->GetSelectedCalendars().empty(), c.calendarShown) << c.uid;
        if (c.pickable)
        {
            // A writable calendar chosen is where a copy would go: the item
            // itself is still not saved there.
            wxComboBox* calendar = Field<wxComboBox>(editor, C::ID_CALENDAR);
            // The index comes from a case-sensitive search for the whole name, so the test does
            // not depend on the order of the calendars in the list.
            Select(calendar, calendar->FindString("Home", true));
            EXPECT_EQ(editor->GetSelectedCalendars(), "Home");
            EXPECT_TRUE(MenuEnabled(editor, C::ID_MENU_SAVE_AS_NEW));
            // The choice of a target is no change to the event. If it were counted, closing would
            // ask to save something that cannot be saved.
            EXPECT_EQ(editor->GetChangeFlags(), 0);
        }
        EXPECT_FALSE(Field<wxButton>(editor, C::ID_OK)->IsEnabled()) << c.uid;
        EXPECT_FALSE(Field<wxButton>(editor, C::ID_DELETE)->IsEnabled()) << c.uid;
        EXPECT_FALSE(MenuEnabled(editor, C::ID_MENU_SAVE)) << c.uid;
        // Both commands are sent although their controls are disabled, since a shortcut could
        // deliver them too. The handlers themselves have to refuse the write.
        Menu(editor, C::ID_MENU_CLOSE_ACCEPT);
        Menu(editor, C::ID_MENU_SAVE);
        Pump([] { return false; }, 300);
        EXPECT_EQ(File(c.calendar), original) << c.uid;
        // For "fixed" the two remembered texts are the same file. For "shared" this is the second
        // file, which the line above does not cover.
        EXPECT_EQ(File("Home"), c.calendar == std::string("Home") ? original : home) << c.uid;
        // The window is destroyed directly, without going through Close, so no question can come
        // up and the next case starts without this editor.
        editor->Destroy();
    }
}

TEST_F(EventEditor, AnEditorThatWaitsStaysOpenWithTheReasonWhenTheCalendarRefuses)
{
    // The setting keeps the editor open until the calendar has reported on the write. Without it
    // OK closes the window at once, and a failure could no longer be shown there.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:locked\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Locked\r\nEND:VEVENT\r\n"}},
            "KeepEditorOpenDuringUpdate=1\n");
    const std::string original = File("Home");
    // The file's permissions make the write fail in earnest. This needs an ordinary user: for root
    // the system ignores the missing write bit, and the save would go through.
    ASSERT_EQ(chmod(m_Paths["Home"].fn_str(), 0444), 0);
    CDialogComponent* editor = Open("locked");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Locked out");
    Press(editor, C::ID_OK);
    // These checks run before further events are handled, so the calendar's report cannot have
    // arrived yet. OK is disabled meanwhile, which keeps a second write from being started.
    EXPECT_TRUE(editor->IsWaitingForWrite());
    EXPECT_EQ(editor->GetStatusText(), "Updating");
    EXPECT_FALSE(Field<wxButton>(editor, C::ID_OK)->IsEnabled());
    ASSERT_TRUE(Pump([&] { return !editor->IsWaitingForWrite(); }));
    EXPECT_FALSE(editor->IsBeingDeleted());
    EXPECT_TRUE(editor->GetInfoText().Contains("Unable to open file")) << Narrow(editor->GetInfoText());
    // The changes still count as unsaved after the failure. With the flags cleared, closing the
    // editor would throw the typed text away without a question.
    EXPECT_NE(editor->GetChangeFlags(), 0);
    EXPECT_TRUE(Field<wxButton>(editor, C::ID_OK)->IsEnabled());
    EXPECT_TRUE(editor->GetStatusText().empty());
    EXPECT_EQ(File("Home"), original);
    // The write permission is given back, so that the file can be changed again after this test.
    chmod(m_Paths["Home"].fn_str(), 0644);
}

TEST_F(EventEditor, OnlyTheEditorThatWaitsHearsTheCalendarsReport)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:first\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:First\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:second\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260313T080000Z\r\n"
                      "SUMMARY:Second\r\nEND:VEVENT\r\n"}});
    CapturedLog log;
    // A save that does not wait, with another editor open: the report is
    // nobody's business, and nothing is logged about a pending list.
    CDialogComponent* first = Open("first");
    // Both editors show events of the same calendar, so a report about "Home" could concern either
    // of them. The calendar's name alone does not decide who is meant.
    CDialogComponent* second = Open("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Type(first, C::ID_SUMMARY, "First, moved");
    std::string before = File("Home");
    // Save leaves the editor open, and the setting for waiting is off. The report that follows
    // thus finds two open editors and none that expects it.
    Menu(first, C::ID_MENU_SAVE);
    ASSERT_TRUE(FileChanged("Home", before));
    Pump([] { return false; }, 300);
    EXPECT_FALSE(log.Contains("pending list")) << Narrow(log.All());
    EXPECT_FALSE(log.Contains("WARNING")) << Narrow(log.All());

    // The editor that waits hears its report and closes; the other one
    // hears nothing and stays.
    m_Model->m_KeepEditorOpenDuringUpdate.m_Value = true;
    Type(second, C::ID_SUMMARY, "Second, moved");
    before = File("Home");
    Press(second, C::ID_OK);
    // Given a calendar's name, the question is whether the editor waits for a write of that
    // calendar. The first editor stays out of it although its event is in the same file.
    EXPECT_TRUE(second->IsWaitingForWrite("Home"));
    EXPECT_FALSE(first->IsWaitingForWrite("Home"));
    ASSERT_TRUE(Closed(second));
    EXPECT_FALSE(first->IsBeingDeleted());
    EXPECT_FALSE(log.Contains("pending list")) << Narrow(log.All());
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), "second", "SUMMARY"), std::vector<std::string>{"Second, moved|"});
}

TEST_F(EventEditor, AReportAboutAnotherItemOfTheCalendarDoesNotCloseTheEditor)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:mine\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Mine\r\nEND:VEVENT\r\n"}},
            "KeepEditorOpenDuringUpdate=1\n");
    CDialogComponent* editor = Open("mine");
    ASSERT_NE(editor, nullptr);
    // The editor waits (as after OK) before the store's write runs.
    editor->WaitForWrite();
    // The first report names the right calendar but another item, the second one another calendar
    // and no item at all. Neither may end the wait, as the editor's own write would still be
    // outstanding.
    wxArrayString other;
    other.Add("other");
    PostWriteReport(m_Control, "Home", true, other, wxString());
    PostWriteReport(m_Control, "Elsewhere", true, wxArrayString(), wxString());
    Pump([] { return false; }, 200);
    EXPECT_TRUE(editor->IsWaitingForWrite());
    EXPECT_FALSE(editor->IsBeingDeleted());
    wxArrayString mine;
    mine.Add("mine");
    // Calendar and uid both fit now. As nothing was written in this test, it is this report alone
    // that closes the editor.
    PostWriteReport(m_Control, "Home", true, mine, wxString());
    ASSERT_TRUE(Closed(editor));
}

TEST_F(EventEditor, OkWithoutACalendarExplainsWhatIsMissing)
{
    // Archive is read-only, so of the three calendars two can take a new event. The box offers
    // just those, and this is the count checked below.
    Install({{"Home", ""}, {"Work", ""}, {"Archive", ""}}, "", {"Archive"});
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    // Nothing chosen before: the first calendar that can take the event.
    EXPECT_EQ(Narrow(editor->GetSelectedCalendars()), "Home");
    wxComboBox* calendars = Field<wxComboBox>(editor, C::ID_CALENDAR);
    ASSERT_EQ(calendars->GetCount(), 2u);
    calendars->SetSelection(wxNOT_FOUND);
    // ChangeValue() sets the text without sending an event. The editor would not notice that its
    // calendar is gone, so the event a user's choice would cause is sent by hand afterwards.
    calendars->ChangeValue(wxString());
    wxCommandEvent changed(wxEVT_COMBOBOX, C::ID_CALENDAR);
    editor->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(Narrow(editor->GetInfoText()), "No target calendar has been selected.");
    EXPECT_FALSE(MenuEnabled(editor, C::ID_MENU_SAVE));
    EXPECT_FALSE(Field<wxButton>(editor, C::ID_OK)->IsEnabled());
    // Writing a copy to a file needs no calendar, so this entry stays enabled while Save and OK
    // are off.
    EXPECT_TRUE(MenuEnabled(editor, C::ID_MENU_SAVE_TO_FILE));
    // The command is sent past its disabled controls once more. In place of silently doing
    // nothing, the editor must say what is missing and stay open with the text already typed.
    Menu(editor, C::ID_MENU_CLOSE_ACCEPT);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "warning");
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Unable to save the item.");
    EXPECT_TRUE(m_Services.m_Messages[0].m_Message.StartsWith("There is no calendar selected for the item."));
    EXPECT_FALSE(editor->IsBeingDeleted());
}

TEST_F(EventEditor, WithoutACalendarThatTakesEventsTheUserIsToldToMakeOne)
{
    // The one calendar is read-only. This differs from having chosen none: picking from the list
    // would not help, so the texts tell the user something else.
    Install({{"Archive", ""}}, "", {"Archive"});
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetSelectedCalendars().empty());
    EXPECT_EQ(Narrow(editor->GetInfoText()), "There are no calendars available which can store events.");
    Menu(editor, C::ID_MENU_CLOSE_ACCEPT);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_TRUE(m_Services.m_Messages[0].m_Message.StartsWith("There are no valid calendars where the item can be "
                                                              "saved."));
}

// The customization tip stands in the information row in place of the
// note about the alarm; once the user closed the tip, the note is shown.
TEST_F(EventEditor, TheCustomizationTipTakesThePlaceOfTheAlarmNote)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:alarmed\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART:20260312T080000Z\r\nDTEND:20260312T090000Z\r\nSUMMARY:Alarmed\r\n"
                      "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("alarmed");
    ASSERT_NE(editor, nullptr);
    // The event's alarm has to be loaded for this test, since the note that the tip hides is about
    // that alarm.
    ASSERT_EQ(editor->GetAlarmRows().size(), 1u);
    EXPECT_EQ(Narrow(editor->GetInfoText()),
              "Tip: You can customize the editor from Options->Advanced->Customize event/task editor fields.");
    Press(editor, C::ID_INFO_CLOSE);
    EXPECT_EQ(Narrow(editor->GetInfoText()), "The alarm won't be shown since skin doesn't have an alarm window.");
    // Closing the tip also turns its setting off, so it does not come back with the next editor.
    EXPECT_FALSE(m_Model->m_ShowCustomizeTip.m_Value);
}

TEST_F(EventEditor, AWindowsCalendarFilterChoosesTheCalendarByExactName)
{
    // The names contain one another: "Work" and "shop" are both parts of "Workshop". A filter that
    // searched for parts of names would drop or choose the wrong calendar here.
    Install({{"Workshop", ""}, {"Work", ""}, {"Family", ""}, {"shop", ""}}, "SelectedCalendars=Work;Workshop\n");
    // Work is excluded for the window Month of Skin, which is the window the editor is opened
    // from. Of the remembered choice "Work;Workshop" just the second name may remain.
    m_Model->m_ExcludedCalendars.Set("Skin", "Month", "Work");
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true, "Skin::Month");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Narrow(editor->GetSelectedCalendars()), "Workshop");
    // The filter removes the whole name "Work" and keeps the order of the others. Workshop stays
    // although it starts with the excluded name.
    EXPECT_EQ(Narrow(editor->FilterCalendars("Work;Workshop;Family")), "Workshop;Family");
}

TEST_F(EventEditor, OneEditorPerEventAndTheTitleNamesTheDay)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:once\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Once\r\nEND:VEVENT\r\n"}});
    CDialogComponent* first = Open("once");
    CDialogComponent* second = Open("once");
    EXPECT_EQ(first, second);
    // The equal pointers alone would not be enough, since two failed openings would both give
    // null. One open editor shows that the second call found the first window.
    EXPECT_EQ(OpenEditors().size(), 1u);
    EXPECT_TRUE(first->GetTitle().StartsWith("Event .:. "));
    EXPECT_TRUE(first->GetTitle().EndsWith(" .:. " + CVantorelle::GetApplicationTitle()));
}

TEST_F(EventEditor, QuitAsksAnEditorWithChangesAndCancelKeepsTheProgram)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:draft\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Draft\r\nEND:VEVENT\r\n"}});
    const std::string original = File("Home");
    CDialogComponent* editor = Open("draft");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Draft two");
    m_Answers = {5101};
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    // The quit command is handed to the control window directly. It asks about the changed editor
    // before it goes on, and Cancel there stops the exit as a whole, so the count of exits stays
    // at zero.
    m_Control->OnCommand(quit);
    EXPECT_EQ(m_Application.m_Exits, 0);
    EXPECT_EQ(m_Shown.size(), 1u);

    m_Answers = {5103};
    m_Control->OnCommand(quit);
    // The program is told to exit with the save already under way. The wait that follows makes
    // sure that the change still reaches the file and is not lost with the program.
    EXPECT_EQ(m_Application.m_Exits, 1);
    ASSERT_TRUE(FileChanged("Home", original));
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), "draft", "SUMMARY"), std::vector<std::string>{"Draft two|"});
}

TEST_F(EventEditor, ARefreshWaitsForAnEditorTheUserGoesOnEditing)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:note\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Note\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("note");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Note two");
    // Cancel answers the question that the refresh brings up for the changed editor. The refresh
    // may then not run, because it would take the window and the typed text away.
    m_Answers = {5101};
    PostCustomEvent(m_Control, CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
    Pump([] { return false; }, 200);
    EXPECT_TRUE(m_Application.m_Refreshes.empty());
    // Closed without saving: the refresh runs then.
    m_Answers = {5104};
    Press(editor, C::ID_CANCEL);
    // The refresh was put off and not dropped: the test does not post the event a second time, so
    // it is the closing of the editor that sets it going.
    ASSERT_TRUE(Pump([&] { return !m_Application.m_Refreshes.empty(); }));
    EXPECT_EQ(m_Application.m_Refreshes, std::vector<bool>{true});
}

TEST_F(EventEditor, TheDefaultLengthIsKeptWhenTheStartMoves)
{
    Install({{"Home", ""}}, "DefaultEventDuration=60\n");
    // The date is given with its time, and dayOnly is false, so the editor starts at 10:00 and not
    // at the next step after the clock's 10:05.
    const wxDateTime time = Local(2026, 3, 12, 10, 0);
    CDialogComponent* editor = Open(wxString(), &time, false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor, C::ID_START_TIME), "10:00");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "11:00");
    PickTime(editor, C::ID_START_TIME, "11:00");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "12:00");

    // Never past midnight.
    const wxDateTime late = Local(2026, 3, 12, 23, 30);
    CDialogComponent* second = Open(wxString(), &late, false);
    ASSERT_NE(second, nullptr);
    // 23:30 and the 60 minutes would give 0:30 on the next day. The end is then left at the start,
    // and the new event has no length, rather than one that runs into another day.
    EXPECT_EQ(Text(second, C::ID_END_TIME), "23:30");
}

TEST_F(EventEditor, TheScheduleSetsTheEndOfADraggedRange)
{
    Install({{"Home", ""}});
    const wxDateTime start = Local(2026, 3, 12, 9, 0);
    CDialogComponent* editor = Open(wxString(), &start, false);
    ASSERT_NE(editor, nullptr);
    // The end is set from outside, as after a drag in the schedule. The length it gives, two and a
    // half hours, must become the one the editor keeps: a start at 10:00 then leads to 12:30.
    editor->SetEnd(Local(2026, 3, 12, 11, 30));
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "11:30");
    PickTime(editor, C::ID_START_TIME, "10:00");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "12:30");
}

TEST_F(EventEditor, ABirthdayWithoutRecurrenceIsOfferedAYearlyRepeat)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Anna");
    Tick(editor, C::ID_ALL_DAY, true);
    // The box takes several categories with a semicolon between them. Birthday is one of two here,
    // so the editor must look at the single names and not at the whole text.
    dynamic_cast<wxBitmapComboBox*>(editor->GetField(C::ID_CATEGORY))->SetValue("Birthday;Work");
    // Yes is laid down in advance, because the question comes up while OK is being handled, before
    // the press returns.
    m_Services.m_QuestionAnswer = 5103;
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Vantorelle");
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    std::string uid;
    for (const std::string& fact : facts)
        if (fact.find("|KIND|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    const std::vector<std::string> rule = FactsOf(facts, uid, "RRULE");
    // The count is checked before the rule is read, as an index into an empty list would end the
    // whole run and not just this test.
    ASSERT_EQ(rule.size(), 1u) << File("Home");
    // Every year on the start's own day.
    EXPECT_EQ(rule[0], "BYMONTH=3;BYMONTHDAY=12;FREQ=YEARLY|");
    EXPECT_EQ(FactsOf(facts, uid, "DTSTART"), std::vector<std::string>{"DATE:20260312|"});
}
} // namespace

TEST_F(EventEditor, SensitivityCategoriesAndTheSequenceAreWrittenAsTheUserSetThem)
{
    // PUBLIC is the default class in iCalendar, but the file states it. The editor therefore has
    // to tell a class that was written from one that is absent: the first is entry 2 of the
    // choice, the second entry 0.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:meet\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Meet\r\nCLASS:PUBLIC\r\nSEQUENCE:3\r\nCATEGORIES:Work,Birthday\r\nEND:VEVENT\r\n"}},
            "StoreEnglishCategories=1\n");
    std::string before = File("Home");
    CDialogComponent* editor = Open("meet");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Field<wxChoice>(editor, C::ID_SENSITIVITY)->GetSelection(), 2);
    EXPECT_EQ(Narrow(editor->GetSelectedCategories()), "Work;Birthday");
    // Entry 1 is the private class. The categories are left alone, so their one line with both
    // names must come back as it was and not be split or reordered.
    Choose(editor, C::ID_SENSITIVITY, 1);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    // The categories stay as the file had them; the sequence counts on.
    EXPECT_EQ(SortedDiff(ItemLines(before, "meet"), ItemLines(File("Home"), "meet")),
              (std::vector<std::string>{"+CLASS", "+DTSTAMP", "+LAST-MODIFIED", "+SEQUENCE", "-CLASS", "-DTSTAMP",
                                        "-SEQUENCE"}));
    EXPECT_NE(File("Home").find("CLASS:PRIVATE"), std::string::npos);
    // The file said 3, and one save raises it by one. Without a SEQUENCE in the file none is
    // added, as the summary tests show.
    EXPECT_NE(File("Home").find("SEQUENCE:4"), std::string::npos);

    before = File("Home");
    editor = Open("meet");
    ASSERT_NE(editor, nullptr);
    // Entry 0 means that no class is given, so the property has to leave the file. Writing a
    // default value in its place would not meet the search for "CLASS" below.
    Choose(editor, C::ID_SENSITIVITY, 0);
    wxBitmapComboBox* categories = Field<wxBitmapComboBox>(editor, C::ID_CATEGORY);
    categories->SetValue("Work;Holiday");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> after = ItemLines(File("Home"), "meet");
    // Once the categories are changed they are written one to a line, unlike the "Work,Birthday"
    // of the original file. The count of one also rules out an old line left beside the new ones.
    EXPECT_EQ(std::count(after.begin(), after.end(), "CATEGORIES:Work"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "CATEGORIES:Holiday"), 1);
    EXPECT_EQ(File("Home").find("CLASS"), std::string::npos);
}

// A category with "&" is listed and written as it is named: the list's
// entry is the category, never a text doubled for a mnemonic.
TEST_F(EventEditor, ACategoryWithAnAmpersandIsListedAndWrittenAsItIs)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:lab\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Lab\r\nCATEGORIES:R&D\r\nEND:VEVENT\r\n"}},
            "DefaultCategories=R&D;Work\n");
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    wxBitmapComboBox* box = Field<wxBitmapComboBox>(editor, C::ID_CATEGORY);
    ASSERT_NE(box, nullptr);
    const int entry = box->FindString("R&D", true);
    ASSERT_NE(entry, wxNOT_FOUND);
    // A doubled ampersand is right for a label but wrong for a list entry: the entry's text is the
    // category itself and would be written to the file with both characters.
    EXPECT_EQ(box->FindString("R&&D", true), wxNOT_FOUND);
    // Chosen from the list as the user does (the box's own selection, then
    // its event).
    box->SetSelection(entry);
    // Setting the selection from code sends no event, so the one a click would cause is built
    // here, with the box as its source and the entry as its number.
    wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetInt(entry);
    box->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(Narrow(editor->GetSelectedCategories()), "R&D");
    Type(editor, C::ID_SUMMARY, "Review");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "CATEGORIES");
    std::string uid;
    // Two events are in the file now, so the new one is found by its summary and not by its kind;
    // "lab" would fit the kind too.
    for (const std::string& fact : facts)
        if (fact.find("|SUMMARY|Review|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    EXPECT_EQ(FactsOf(facts, uid, "CATEGORIES"), std::vector<std::string>{"R&D|"}) << ::testing::PrintToString(facts);

    // A stored item's category is the list's entry.
    editor = Open("lab");
    ASSERT_NE(editor, nullptr);
    box = Field<wxBitmapComboBox>(editor, C::ID_CATEGORY);
    // The stored text and the list's entry have to be the same string. If either were changed for
    // display, the search would fail and no entry would be selected.
    EXPECT_EQ(box->GetSelection(), box->FindString("R&D", true));
    EXPECT_EQ(Narrow(editor->GetSelectedCategories()), "R&D");
}

// A changed summary, location or description keeps the language of the
// text it replaces; an alternative representation (ALTREP) of the old
// text goes with it. What was not changed keeps both.
TEST_F(EventEditor, AChangedTextKeepsItsLanguageAndDropsTheOldAlternative)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:talk\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY;LANGUAGE=de;ALTREP=\"cid:summary@example.org\":Vortrag\r\n"
                      "LOCATION;LANGUAGE=de;ALTREP=\"http://example.org/saal\":Saal 2\r\n"
                      "DESCRIPTION;LANGUAGE=de;ALTREP=\"cid:text@example.org\":Mit Fragen\r\n"
                      "END:VEVENT\r\n"}});
    const struct
    {
        int field;
        const char* name;
        const char* typed;
    } cases[] = {
        {C::ID_SUMMARY, "SUMMARY", "Vortrag (neu)"},
        {C::ID_LOCATION, "LOCATION", "Saal 3"},
        {C::ID_DESCRIPTION, "DESCRIPTION", "Ohne Fragen"},
    };
    // The rounds build on one another: each opens the event as the one before left it. After the
    // first round the summary has lost its ALTREP, and this is the state the second round has to
    // preserve.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The facts are read anew in each round for that reason. A comparison with the installed
        // text would fail from the second round on.
        const std::vector<std::string> before =
            IcsFacts(m_Paths["Home"], "'SUMMARY;PARAMS' 'LOCATION;PARAMS' 'DESCRIPTION;PARAMS' LOCATION DESCRIPTION");
        CDialogComponent* editor = Open("talk");
        ASSERT_NE(editor, nullptr);
        Type(editor, c.field, c.typed);
        ASSERT_TRUE(SaveAndWait(editor, "Home"));
        const std::vector<std::string> after =
            IcsFacts(m_Paths["Home"], "'SUMMARY;PARAMS' 'LOCATION;PARAMS' 'DESCRIPTION;PARAMS' LOCATION DESCRIPTION");
        EXPECT_EQ(FactsOf(after, "talk", c.name), std::vector<std::string>{std::string(c.typed) + "|"});
        // The language describes the new text as well, so it stays. The ALTREP points to another
        // form of the old words and would contradict the new ones.
        EXPECT_EQ(FactsOf(after, "talk", std::string(c.name) + ";PARAMS"), std::vector<std::string>{"LANGUAGE=de|"})
            << ::testing::PrintToString(after);
        // The two fields that were not typed into are compared with their state before this save,
        // so a save that cleaned the parameters of all three would be noticed.
        for (const char* other : {"SUMMARY", "LOCATION", "DESCRIPTION"})
            if (std::string(other) != c.name)
                EXPECT_EQ(FactsOf(after, "talk", std::string(other) + ";PARAMS"),
                          FactsOf(before, "talk", std::string(other) + ";PARAMS"))
                    << other;
    }
}

TEST_F(EventEditor, ChangingOnlyTheCategoryIsAskedAboutOnClosing)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:tag\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Tag\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("tag");
    ASSERT_NE(editor, nullptr);
    // The category is the one thing changed here. It has to count as a change by itself, or the
    // choice would be lost on closing without a question.
    Field<wxBitmapComboBox>(editor, C::ID_CATEGORY)->SetValue("Work");
    EXPECT_NE(editor->GetChangeFlags(), 0);
    m_Answers = {5101};
    Press(editor, C::ID_CANCEL);
    EXPECT_EQ(m_Shown.size(), 1u);
    EXPECT_FALSE(editor->IsBeingDeleted());
}

TEST_F(EventEditor, AnHtmlDescriptionIsShownButNotEdited)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:html\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Html\r\nDESCRIPTION:Plain words\r\nX-VANTORELLE-DISABLE-DESCRIPTION:1\r\nEND:VEVENT\r\n"}},
            "ShowCustomizeTip=0\n");
    const std::string before = File("Home");
    CDialogComponent* editor = Open("html");
    ASSERT_NE(editor, nullptr);
    // The description box is locked while the rest of the editor can be used. The event as a whole
    // is not read-only, so the save below has to work.
    EXPECT_FALSE(editor->GetField(C::ID_DESCRIPTION)->IsEnabled());
    EXPECT_EQ(Text(editor, C::ID_DESCRIPTION), "Plain words");
    EXPECT_EQ(Narrow(editor->GetInfoText()), "The original description is in HTML and cannot be edited.");
    Type(editor, C::ID_SUMMARY, "Html two");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    // The plain text in the box stands for an original in HTML. The difference must not contain
    // DESCRIPTION, as writing the shown words back would replace the original.
    EXPECT_EQ(SortedDiff(ItemLines(before, "html"), ItemLines(File("Home"), "html")), c_SummaryAndStamps);
}

TEST_F(EventEditor, TimesBetweenTheListsStepsAreShownAndReadAsTyped)
{
    Install({{"Home", ""}}, "TimeSpanInEditor=30\n");
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    wxComboBox* start = Field<wxComboBox>(editor, C::ID_START_TIME);
    // Steps of 30 minutes give 24 x 2 = 48 entries, from 0:00 at index 0 to 23:30 at index 47.
    ASSERT_EQ(start->GetCount(), 48u);
    EXPECT_EQ(start->GetString(47), "23:30");

    // 10:30 is entry 10 x 2 + 1 = 21. 10:40 lies between two steps and selects nothing, but the
    // box must still show it; rounding it to an entry would change the event's time on the next
    // save. Midnight is entry 0, which must not be mistaken for no selection.
    const struct
    {
        int hour, minute;
        int selection;
        const char* text;
    } cases[] = {{10, 30, 21, "10:30"}, {10, 40, wxNOT_FOUND, "10:40"}, {0, 0, 0, "0:00"}};
    for (const auto& c : cases)
    {
        editor->SetTimeToControl(start, Local(2026, 3, 12, c.hour, c.minute));
        EXPECT_EQ(start->GetSelection(), c.selection) << c.text;
        EXPECT_EQ(start->GetValue(), c.text);
        // The date starts at midnight, so hour and minute can come from nothing but the box.
        wxDateTime read = Local(2026, 3, 12);
        editor->GetTimeFromControl(start, read);
        EXPECT_EQ(read.GetHour(), c.hour) << c.text;
        EXPECT_EQ(read.GetMinute(), c.minute) << c.text;
    }
    // A time typed into the box is read through the time parser.
    start->SetValue("7:15 pm");
    wxDateTime typed = Local(2026, 3, 12);
    // "7:15 pm" is neither an entry of the list nor in its 24-hour form. It has to be understood
    // as 19:15 and not as a quarter past seven in the morning.
    editor->GetTimeFromControl(start, typed);
    EXPECT_EQ(typed.GetHour(), 19);
    EXPECT_EQ(typed.GetMinute(), 15);
}

TEST_F(EventEditor, TheFieldLayoutMovesFieldsBetweenThePagesWithoutGaps)
{
    // The setting is a list of field names and page numbers. Page 0 is the General page; the 2
    // given for the alarms is neither of the two pages and so hides them altogether.
    Install({{"Home", ""}}, "CustomizedEvent=Location;0;Url;0;Sensitivity;0;Attachment;0;Alarms;2\n");
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    // Nothing is left for the "Additional" page: its button goes.
    EXPECT_FALSE(editor->FindWindow(C::ID_PAGE_ADDITIONAL)->IsShown());
    // The fields are the General page's copies, and the Additional page's
    // are hidden.
    EXPECT_EQ(editor->GetField(C::ID_LOCATION)->GetId(), C::ID_LOCATION);
    // A field that can be moved exists twice. The copy on the Additional page has the id of the
    // first plus c_Additional, and just one of them may be shown, or the user could fill in the
    // copy that is not read.
    EXPECT_FALSE(editor->FindWindow(C::ID_LOCATION + C::c_Additional)->IsShown());
    // A page value other than 0 and 1 hides both copies.
    EXPECT_FALSE(editor->FindWindow(C::ID_ADD_ALARM)->GetParent()->IsShown());
    // The alarm button sits in a parent window of its own, and it is that parent which is hidden,
    // so the test looks there and not at the button.
    EXPECT_FALSE(editor->FindWindow(C::ID_ADD_ALARM + C::c_Additional)->GetParent()->IsShown());
    // The shown rows follow each other from the top: no row is left empty.
    wxGridBagSizer* grid = dynamic_cast<wxGridBagSizer*>(
        editor->FindWindow(C::ID_SUMMARY)->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    std::vector<int> rows;
    // One row is noted for each shown item in column 0, in the order of the sizer's children and
    // without sorting. Hidden items are left out, which is why the list can skip the zone's row 6
    // although the rows are numbered without a break.
    for (wxSizerItem* child : grid->GetChildren())
    {
        wxGBSizerItem* item = static_cast<wxGBSizerItem*>(child);
        if (item->IsShown() && item->GetPos().GetCol() == 0)
            rows.push_back(item->GetPos().GetRow());
    }
    // Summary, location, URL, sensitivity, start, end, (the time zone of an
    // event with a zone of its own, hidden for a new one), attachment,
    // description.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(grid->FindItem(editor->FindWindow(C::ID_LOCATION))->GetPos().GetRow(), 1);
}

TEST_F(EventEditor, PrintingANewEventGivesItTheUidItIsLaterSavedWith)
{
    Install({{"Home", ""}});
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day, true);
    ASSERT_NE(editor, nullptr);
    // A new event has no uid until something needs one. Printing does, and the test follows that
    // uid into the file.
    EXPECT_TRUE(editor->GetComponentUid().empty());
    Menu(editor, C::ID_MENU_PRINT);
    const wxString uid = editor->GetComponentUid();
    EXPECT_FALSE(uid.empty());
    // The print preview of the item opens; closed, the editor goes on.
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (wxPreviewFrame* frame = dynamic_cast<wxPreviewFrame*>(window))
            preview = frame;
    ASSERT_NE(preview, nullptr);
    // The forced close cannot be refused by the preview. The events handled afterwards let it be
    // destroyed before the editor is used again.
    preview->Close(true);
    Pump([] { return false; }, 100);
    Type(editor, C::ID_SUMMARY, "Printed");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    // The event is looked up by the uid from the printout. If saving made a new one, there would
    // be no fact under this uid.
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), Narrow(uid), "SUMMARY"), std::vector<std::string>{"Printed|"});
}

TEST_F(EventEditor, WhileItWaitsTheStatusCountsDotsAndADeleteClosesOnItsReport)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:wait\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Wait\r\nEND:VEVENT\r\n"}},
            "KeepEditorOpenDuringUpdate=1\nShowDeleteConfirmations=0\n");
    const std::string original = File("Home");
    CDialogComponent* editor = Open("wait");
    ASSERT_NE(editor, nullptr);
    // The wait is started without a write. No report can then arrive by itself and close the
    // editor while the dots are being counted.
    editor->WaitForWrite();
    std::vector<wxString> texts;
    for (int tick = 0; tick < 4; tick++)
    {
        // The timer's event is sent by hand, so the test does not depend on how fast the real
        // timer runs. The id tells the editor which timer it is.
        wxTimerEvent timer;
        timer.SetId(C::ID_TIMER);
        editor->GetEventHandler()->ProcessEvent(timer);
        texts.push_back(editor->GetStatusText());
    }
    // The dots go from one to three, and the fourth tick starts over with the bare word.
    EXPECT_EQ(texts, (std::vector<wxString>{"Updating.", "Updating..", "Updating...", "Updating"}));
    // A report of the calendar's write lets it go.
    wxArrayString uid;
    uid.Add("wait");
    PostWriteReport(m_Control, "Home", true, uid, wxString());
    ASSERT_TRUE(Closed(editor));

    // Delete without asking; the editor waits for the removal's report.
    editor = Open("wait");
    ASSERT_NE(editor, nullptr);
    Press(editor, C::ID_DELETE);
    // The confirmation is turned off in the settings, so the list of messages stays empty. The
    // editor still closes on the report of a real removal this time, not on one the test posted.
    EXPECT_TRUE(m_Services.m_Messages.empty());
    ASSERT_TRUE(Closed(editor));
    ASSERT_TRUE(FileChanged("Home", original));
    EXPECT_TRUE(IcsFacts(m_Paths["Home"]).empty());
}

namespace
{
// Shows the editor and waits until the X server shows it and it is drawn.
bool ShowOnScreen(CDialogComponent* editor)
{
    editor->Move(40, 40);
    editor->Raise();
    return xprobe::WaitFor([&] {
        // The X id is taken from the widget's GDK window, which exists from the moment the widget
        // is realized. The editor must therefore have been shown before this is called, as an
        // opened editor has been.
        const xprobe::WindowState state = xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(editor->GetHandle())));
        return state.mapped;
    });
}

// Adds nothing to its base. It gives the tests that work with a real X server a suite name of
// their own, by which they can be chosen or left out.
class EditorPictures : public EventEditor
{
};

// The shown controls of a page that do not lie wholly inside the editor's
// client area, named by their ids.
std::vector<std::string> OutsideTheEditor(CDialogComponent* editor, wxWindow* page)
{
    std::vector<std::string> outside;
    // The rectangle starts at 0,0, so the corners compared with it have to be relative to the
    // editor and not to the screen.
    const wxRect client(editor->GetClientSize());
    // A lambda cannot call itself by name through auto, so it is held in a std::function and
    // captured by reference.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            // A hidden control is skipped with everything inside it, as its children are not
            // visible either. A top-level child is a window of its own and may lie outside the
            // editor.
            if (!child->IsShown() || child->IsTopLevel())
                continue;
            // A control's position is relative to its parent, so the positions of the parents are
            // added on the way up to the editor. A button at 10,5 in a panel at 0,40 has its
            // corner at 10,45.
            wxPoint corner = child->GetPosition();
            for (wxWindow* parent = child->GetParent(); parent && parent != editor; parent = parent->GetParent())
                corner += parent->GetPosition();
            if (!client.Contains(wxRect(corner, child->GetSize())))
                outside.push_back(std::to_string(child->GetId()) + " " +
                                  std::string(wxString(child->GetClassInfo()->GetClassName()).utf8_str()));
            // The walk goes on into a control that was already reported, so the list shows both
            // the container that is too large and the controls it carries outside.
            walk(child);
        }
    };
    walk(page);
    return outside;
}

// Every page fits the editor: the additional page with an alarm row on
// it, at the window's opening and after the user added a row there.
TEST_F(EditorPictures, EveryPageFitsTheEditor)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:alarmed\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "DTEND:20260312T090000Z\r\nSUMMARY:Alarmed\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\n"
                      "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                      "BEGIN:VTODO\r\nUID:chore\r\nDTSTAMP:20260101T000000Z\r\nDUE:20260312T160000Z\r\n"
                      "SUMMARY:Chore\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                      "END:VTODO\r\n"}},
            "ShowCustomizeTip=0\n");
    const struct
    {
        const char* uid;
        bool task;
    } cases[] = {{"alarmed", false}, {"chore", true}};
    for (const auto& c : cases)
    {
        // A task is opened by another call of the control window, but the same editor class serves
        // it with other fields. Its pages therefore need measuring of their own.
        CDialogComponent* editor =
            c.task ? dynamic_cast<CDialogComponent*>(m_Control->OpenTodoDialog(c.uid, TODO_SORT_ALPHABETICAL, nullptr,
                                                                               wxString(), wxString()))
                   : Open(c.uid);
        ASSERT_NE(editor, nullptr) << c.uid;
        ASSERT_EQ(editor->GetAlarmRows().size(), 1u) << c.uid;
        ASSERT_TRUE(ShowOnScreen(editor)) << c.uid;
        const int pages[] = {C::ID_PAGE_GENERAL, C::ID_PAGE_ADDITIONAL, C::ID_PAGE_RECURRENCE};
        for (int button : pages)
        {
            Press(editor, button);
            xprobe::PumpFor(200);
            // The pages are panels directly below the editor, told from its other panels by a name
            // that ends in "Panel". It is the shown one that counts, so the button has to be
            // pressed and the layout done before the search.
            wxWindow* page = nullptr;
            for (wxWindow* child : editor->GetChildren())
                if (dynamic_cast<wxPanel*>(child) && child->IsShown() && child->GetName().EndsWith("Panel"))
                    page = child;
            ASSERT_NE(page, nullptr) << c.uid << " " << button;
            EXPECT_EQ(OutsideTheEditor(editor, page), std::vector<std::string>{}) << c.uid << " " << button;
        }
        // A row more, added on the page the alarms are on.
        Press(editor, C::ID_PAGE_ADDITIONAL);
        // The alarms are on the Additional page here, so the button meant is the copy with the
        // shifted id; the one with the plain id belongs to the other page.
        Press(editor, C::ID_ADD_ALARM + C::c_Additional);
        xprobe::PumpFor(200);
        ASSERT_EQ(editor->GetAlarmRows().size(), 2u) << c.uid;
        // The check starts from the window that holds the second row's amount box. It is the added
        // row that could be pushed out at the bottom, after the page was measured with one row.
        EXPECT_EQ(OutsideTheEditor(editor, editor->GetAlarmRows()[1]->m_Amount->GetParent()), std::vector<std::string>{})
            << c.uid;
        editor->Destroy();
        Pump([] { return false; }, 50);
    }
}

// Escape pressed on the X server while the editor's File menu is open:
// the menu closes and nothing is asked; the next Escape asks.
TEST_F(EditorPictures, EscapeInTheOpenFileMenuClosesOnlyTheMenu)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:talk\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Talk\r\nEND:VEVENT\r\n"}});
    CDialogComponent* editor = Open("talk");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Talk about menus");
    ASSERT_TRUE(ShowOnScreen(editor));
    xprobe::PumpFor(300);
    const wxRect bar = editor->GetMenuBar()->GetScreenRect();
    ASSERT_FALSE(bar.IsEmpty());
    bool opened = false;
    // The handler is added to the editor's own. Skip() passes the event on; without it the editor
    // would not learn that a menu is open and would take the Escape for itself.
    editor->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        opened = true;
        event.Skip();
    });
    // The click lands 15 pixels in from the left end of the bar and at half its height, on the
    // first menu. It is a real click on the screen, so the window has to be shown and in its final
    // place before.
    xprobe::XDoTool(wxString::Format("mousemove %i %i click 1", bar.x + 15, bar.y + bar.height / 2));
    ASSERT_TRUE(xprobe::WaitFor([&] { return opened; }, 3000));
    xprobe::PumpFor(200);
    // The answer is queued before the first Escape. Should the question come up too early, it is
    // answered and leaves its trace in m_Shown, and the check below fails instead of the test
    // hanging in a dialog.
    m_Answers = {5101};
    xprobe::XDoTool("key Escape");
    xprobe::PumpFor(500);
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_FALSE(editor->IsBeingDeleted());
    // The second Escape is a real key press too. The menu took the first one, so this one goes to
    // the editor and finds the changed summary.
    xprobe::XDoTool("key Escape");
    ASSERT_TRUE(xprobe::WaitFor([&] { return !m_Shown.empty(); }, 3000));
    EXPECT_EQ(m_Shown[0].heading, "Do you want to save the changes?");
}

TEST_F(EditorPictures, TheEditorOfANewAndOfAnExistingEventIsDrawn)
{
    // VT_EDITOR_SHOTS names a folder for the pictures; run once more with
    // GTK_THEME=Adwaita:dark for the dark ones.
    Install({{"Home", "BEGIN:VEVENT\r\nUID:seen\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=America/New_York:20260312T090000\r\nDTEND;TZID=America/New_York:20260312T100000\r\n"
                      "SUMMARY:Planning call\r\nLOCATION:Room 4\r\nCATEGORIES:Work\r\n"
                      "DESCRIPTION:Agenda: the editors\\, the manager and the options.\r\nEND:VEVENT\r\n"}});
    const bool dark = CWindowImplOSX::IsDarkMode();
    const wxDateTime day = Local(2026, 3, 12);
    const struct
    {
        const char* name;
        wxString uid;
    } cases[] = {{"new", wxString()}, {"existing", "seen"}};
    for (const auto& c : cases)
    {
        // Only the new event is given a day. The existing one takes its times from the file, so it
        // is opened without a date.
        CDialogComponent* editor = Open(c.uid, c.uid.empty() ? &day : nullptr, true);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ShowOnScreen(editor)) << c.name;
        xprobe::PumpFor(300);
        // The pixel two steps in from the window's corner serves as the background colour. A
        // control that shows nothing else has not been drawn, which works for a light and a dark
        // theme alike.
        const wxRect rect = editor->GetScreenRect();
        // Drawn: every control shows more than the background.
        EXPECT_EQ(xprobe::UndrawnControls(editor, xprobe::ScreenPixel(rect.x + 2, rect.y + 2)), std::vector<std::string>{})
            << c.name;
        xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS",
                                  (std::string("editor-") + c.name + (dark ? "-dark" : "-light") + ".png").c_str());
        // The other pages of the existing event.
        if (!c.uid.empty())
            for (int page : {C::ID_PAGE_ADDITIONAL, C::ID_PAGE_RECURRENCE})
            {
                Press(editor, page);
                xprobe::PumpFor(200);
                // The picture is worth keeping if the right page is up, so a field that stands on
                // that page is looked for first: the location's second copy, or the repeat choice.
                EXPECT_EQ(editor->FindWindow(page == C::ID_PAGE_ADDITIONAL ? C::ID_LOCATION + C::c_Additional
                                                                             : C::ID_REPEAT)
                              ->IsShownOnScreen(),
                          true);
                xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS",
                                          wxString::Format("editor-page%d-%s.png", page, dark ? "dark" : "light"));
            }
        editor->Destroy();
        Pump([] { return false; }, 100);
    }
}
} // namespace

// An event of a read-only calendar is shown, not edited: the calendar box
// never names another calendar (a writable one the item is not in). A
// read-only item names its own calendar, locked; an item that could be
// copied elsewhere names none until the user picks one (for Save As New).
TEST_F(EventEditor, AnEventOfAReadOnlyCalendarNamesNoOtherCalendar)
{
    std::string readOnly = ForeignEvent();
    // The 25 characters replaced are exactly the UID line without its line end. The new text
    // brings its own break in the middle, and the old one then ends the added property's line.
    readOnly.replace(readOnly.find("UID:foreign-1@example.org"), 25,
                     "UID:locked-1@example.org\r\nX-VANTORELLE-READONLY:1");
    // Both events are in the read-only calendar, and the second is marked read-only itself as
    // well. Home is empty and writable, so it is the name the box would show if the editor simply
    // took the first calendar that accepts events.
    Install({{"Home", ""}, {"Shared", ForeignEvent() + readOnly}}, "", {"Shared"});
    const struct
    {
        const char* uid;
        const char* shown;
        bool pickable;
    } cases[] = {{"foreign-1@example.org", "", true}, {"locked-1@example.org", "Shared", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid);
        CDialogComponent* editor = Open(c.uid);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->IsFromReadOnlyCalendar());
        wxComboBox* calendar = Field<wxComboBox>(editor, C::ID_CALENDAR);
        ASSERT_NE(calendar, nullptr);
        // The box and the editor's own answer are compared separately. A name shown but not
        // reported, or reported but not shown, would mislead the user or a later save.
        EXPECT_EQ(calendar->GetValue(), c.shown);
        EXPECT_EQ(editor->GetSelectedCalendars(), c.shown);
        EXPECT_EQ(calendar->IsEnabled(), c.pickable);
        // The same holds in both cases: even where a calendar can be picked, it is a target for a
        // copy, and the event itself cannot be saved.
        EXPECT_FALSE(MenuEnabled(editor, C::ID_MENU_SAVE));
        editor->Destroy();
        Pump([] { return false; }, 50);
    }
}
