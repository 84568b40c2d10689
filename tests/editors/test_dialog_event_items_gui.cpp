// The event editor's alarm rows, recurrence page and attachment row on real
// calendar files: items as other programs write them (rules, exceptions and
// alarms the page cannot show) saved after small edits, the file read back
// by python3-icalendar and the occurrences expanded by python3-dateutil.
#include "EditorTestSupport.h"
#include "DialogAlarm.h"
#include "Opener.h"
#include "RuntimeFolder.h"
#include "WindowAlarm.h"
#include "XServerProbe.h"
#include "base64.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace
{
using C = CDialogComponent;

// Goes through UTF-8, so that texts of the toolkit can be compared with the bytes read from the
// calendar files and printed in failure messages.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The VALARM blocks of an item's lines, each joined with "\n".
std::vector<std::string> Alarms(const std::vector<std::string>& item)
{
    // A block counts from its BEGIN to its END line, both included: the flag is set before the
    // line is appended and cleared after it. Lines outside a block are skipped, and a block
    // without its END line is not returned, so the size of the result is the number of complete
    // alarms. They come in file order, which the tests use as an index.
    std::vector<std::string> alarms;
    std::string current;
    bool inside = false;
    for (const std::string& line : item)
    {
        if (line == "BEGIN:VALARM")
            inside = true;
        if (inside)
            current += line + "\n";
        if (line == "END:VALARM")
        {
            alarms.push_back(current);
            current.clear();
            inside = false;
        }
    }
    return alarms;
}

// The differences expected when a save touches the summary alone, in sorted order ("+" sorts
// before "-"), so the names found must be sorted before they are compared. LAST-MODIFIED has only
// its "+" entry because the series below is written without that property: the save adds it and
// takes nothing away.
const std::vector<std::string> c_SummaryAndStamps = {"+DTSTAMP", "+LAST-MODIFIED", "+SUMMARY", "-DTSTAMP",
                                                      "-SUMMARY"};

// A series as another program writes it: two rules, one with parts the
// page cannot show, an RDATE, exceptions in two forms, and six alarms of
// kinds the rows cannot show whole.
const std::string c_ForeignSeries =
    "BEGIN:VEVENT\r\n"
    "UID:series-1@other.example\r\n"
    "DTSTAMP:20260301T090000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20260312T100000\r\n"
    "DTEND;TZID=Europe/Berlin:20260312T110000\r\n"
    "RRULE:FREQ=MONTHLY;BYMONTH=3,5,7;BYDAY=2TH\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=24\r\n"
    "RDATE;TZID=Europe/Berlin:20260401T100000\r\n"
    "EXDATE;TZID=Europe/Berlin:20260514T100000\r\n"
    "EXDATE:20270311T090000Z\r\n"
    "SUMMARY:Board\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Prepare the slides\r\n"
    "TRIGGER;VALUE=DATE-TIME:20260312T070000Z\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:-PT5M\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:Board reminder\r\nDESCRIPTION:Board meeting\r\n"
    "ATTENDEE:mailto:a@example.org\r\nTRIGGER:-P1D\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT1000H\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Sixth\r\nTRIGGER:-PT2H\r\nEND:VALARM\r\n"
    "END:VEVENT\r\n";

// Every Thursday at 10:00 in Berlin, six times, the second left out.
const std::string c_Weekly = "BEGIN:VEVENT\r\n"
                             "UID:weekly-1@other.example\r\n"
                             "DTSTAMP:20260301T090000Z\r\n"
                             "DTSTART;TZID=Europe/Berlin:20260312T100000\r\n"
                             "DTEND;TZID=Europe/Berlin:20260312T110000\r\n"
                             "RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=TH\r\n"
                             "EXDATE;TZID=Europe/Berlin:20260319T100000\r\n"
                             "SUMMARY:Jour fixe\r\n"
                             "END:VEVENT\r\n";

// Takes the place of the real sound output and keeps the paths in the order they were played. The
// fixture owns it and hands out its address, so it must be taken out of CWindowAlarm before the
// fixture is destroyed.
class RecordedSound : public IAlarmSoundSink
{
public:
    bool Play(const wxString& path, bool) override
    {
        m_Played.push_back(path);
        // Reports success, so the caller takes the sound for played.
        return true;
    }
    void Stop() override { m_Stops++; }
    std::vector<wxString> m_Played;
    int m_Stops = 0;
};

// Answers the next modal dialog with a function of the dialog.
class ModalAnswer : public wxModalDialogHook
{
public:
    // Registers itself at once, so the object must exist before the click that opens the dialog.
    // The answer function runs with the dialog already constructed and can set its controls as the
    // user would.
    explicit ModalAnswer(std::function<int(wxDialog*)> answer) : m_Answer(std::move(answer)) { Register(); }
    // The hook ends with the object's scope. Tests that answer two dialogs differently put each
    // answer into its own block, so that the first is gone when the second is registered.
    ~ModalAnswer() override { Unregister(); }

protected:
    // The value returned here becomes the result of ShowModal without the dialog being shown,
    // unless it is wxID_NONE, which lets the dialog run. An answer must therefore return a real
    // button ID, or the test would wait for a user.
    int Enter(wxDialog* dialog) override
    {
        m_Seen++;
        return m_Answer(dialog);
    }
    void Exit(wxDialog*) override {}

public:
    int m_Seen = 0;

private:
    std::function<int(wxDialog*)> m_Answer;
};

// The fixture of the tests below. It replaces sound output for the whole test and puts back
// whatever hooks a test sets itself, so that a test can set the popup hook or the process sink
// without clearing it.
class ItemPages : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The XML resources belong to the process and not to a test, so the layout is loaded once
        // and the flag outlives the fixture objects. After a failed load the flag stays false, and
        // the next test tries again.
        static bool layout = false;
        if (!layout)
            layout = wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/alarm.xrs");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the alarm layout.
        ASSERT_TRUE(layout);
        CWindowAlarm::SetSoundSink(&m_Sound);
    }
    void TearDown() override
    {
        // All three hooks can point to things that end with the test: the sound sink to a member
        // of this fixture, the process sink to a lambda holding a reference to a local vector of
        // the test body. They are released before the base class takes down the rest.
        CWindowAlarm::SetSoundSink(nullptr);
        C::c_PopupHook = m_RealPopup;
        COpener::SetProcessSink(nullptr);
        EditorFixture::TearDown();
    }
    // Without a date it opens the stored item with the UID; an empty UID with a date opens a new
    // event on that day. The result is null when no editor of this class came back, so callers
    // assert on it before using it.
    CDialogComponent* Open(const wxString& uid, const wxDateTime* date = nullptr)
    {
        return dynamic_cast<CDialogComponent*>(m_Control->OpenEventDialog(uid, date, date != nullptr, wxString()));
    }
    bool SaveAndWait(CDialogComponent* editor, const std::string& calendar)
    {
        // The content must be read before OK is pressed: read afterwards, it could already be the
        // saved text, and the wait for a change would then miss the save.
        const std::string before = File(calendar);
        Press(editor, C::ID_OK);
        return FileChanged(calendar, before);
    }
    static void Click(wxWindow* button)
    {
        // Sends the button event straight to the window and returns when its handlers have run. It
        // works for anything that handles wxEVT_BUTTON, the attachment link too, and does not look
        // at whether the control is enabled; tests check that separately. The event object is set
        // so that handlers shared by several rows can tell them apart.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    wxString Info(CDialogComponent* editor, int id)
    {
        wxStaticText* text = dynamic_cast<wxStaticText*>(editor->FindWindow(id));
        // An ID that is missing or no static text gives an empty string. A search in it finds
        // nothing, so the expectation fails instead of crashing.
        return text ? text->GetLabel() : wxString();
    }

    RecordedSound m_Sound;
    // Initialised when the fixture object is built, before the test body can replace the hook.
    // GoogleTest builds a new object for each test, so this holds the value that TearDown has to
    // put back.
    int (*m_RealPopup)(wxWindow*, wxMenu&) = C::c_PopupHook;
};

// Changes one field that has nothing to do with recurrence or alarms and compares the file twice:
// line by line, and as the facts another iCalendar reader gets from it. The second check would
// also notice a rewrite that keeps the lines but changes what they mean.
TEST_F(ItemPages, AForeignSeriesSavedAfterOnlyTheSummaryKeepsItsRulesExceptionsAndAlarms)
{
    Install({{"Work", c_ForeignSeries}});
    const std::string uid = "series-1@other.example";
    const std::vector<std::string> before = ItemLines(File("Work"), uid);
    const std::vector<std::string> factsBefore = SeriesFacts(m_Paths["Work"], uid);
    // Without occurrences in the first reading, the comparison at the end could succeed on two
    // lists that are both empty of what matters.
    ASSERT_FALSE(Only(factsBefore, "OCC").empty()) << ::testing::PrintToString(factsBefore);

    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    // Five rows, the first ones in file order; the page shows the monthly
    // rule as far as it can and says that there is more.
    ASSERT_EQ(editor->GetAlarmRows().size(), 5u);
    EXPECT_EQ(editor->GetAlarmRows()[0]->m_Amount->GetValue(), 15);
    // The fourth alarm is an e-mail one with the trigger -P1D, shown as amount 1 and unit entry 2,
    // days. The entries before it are minutes (0) and hours (1).
    EXPECT_EQ(editor->GetAlarmRows()[3]->m_Amount->GetValue(), 1);
    EXPECT_EQ(editor->GetAlarmRows()[3]->m_Unit->GetSelection(), 2);
    EXPECT_EQ(editor->GetMaxAlarmCount(), 5);
    // The item has six alarms and the page holds five rows, so there is no room for another one.
    // The sixth alarm has no row but must survive the save, which the comparison of the alarm
    // blocks below covers.
    EXPECT_FALSE(editor->GetField(C::ID_ADD_ALARM)->IsEnabled()) << Narrow(editor->GetSelectedCalendars());
    EXPECT_TRUE(Field<wxCheckBox>(editor, C::ID_REPEAT)->IsChecked());
    // Entry 2 of the frequency list is monthly; the first of the two RRULE lines is the one the
    // page shows.
    EXPECT_EQ(Field<wxComboBox>(editor, C::ID_FREQUENCY)->GetSelection(), 2);
    EXPECT_FALSE(editor->IsRuleShown());
    EXPECT_NE(Info(editor, C::ID_RECURRENCE_INFO_TEXT).Find("cannot"), wxNOT_FOUND);
    // One exception is written with a time zone and the other in UTC; both must be read.
    // 20270311T090000Z is 10:00 in Berlin in winter time, the start time of the series.
    EXPECT_EQ(editor->GetExceptionDates().size(), 2u);

    Type(editor, C::ID_SUMMARY, "Board, spring");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    const std::vector<std::string> after = ItemLines(File("Work"), uid);
    std::vector<std::string> names = DiffNames(LineDiff(before, after));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c_SummaryAndStamps) << ::testing::PrintToString(LineDiff(before, after));
    // Compared as whole blocks: all six alarms, with their order and their text, including the one
    // beyond the last row.
    EXPECT_EQ(Alarms(after), Alarms(before));
    const std::vector<std::string> factsAfter = SeriesFacts(m_Paths["Work"], uid);
    EXPECT_EQ(factsAfter, factsBefore);
}

// Goes through the same six alarms row by row, then edits one row and later removes another, to
// show that each edit reaches its own alarm and leaves the others' text alone.
TEST_F(ItemPages, AlarmsTheRowsCannotShowAreReadOnlyTextsAndStayAsWritten)
{
    Install({{"Work", c_ForeignSeries}});
    const std::string uid = "series-1@other.example";
    const std::vector<std::string> before = Alarms(ItemLines(File("Work"), uid));
    ASSERT_EQ(before.size(), 6u);
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    // A reference to the editor's own array, so it is used for this first editor and not after the
    // save; the editor opened later is asked for its rows again.
    const CAlarmControlArray& rows = editor->GetAlarmRows();
    ASSERT_EQ(rows.size(), 5u);
    // 07:00 UTC is 08:00 in Berlin, the program's local time.
    const wxDateTime absolute = Local(2026, 3, 12, 8, 0);
    // One entry per row, in file order. An empty text marks a row with ordinary controls: -PT15M
    // at index 0 and -P1D at index 3. The others are alarms at a fixed time, relative to the end,
    // or 1000 hours ahead, and are expected as a sentence.
    const std::string texts[] = {
        "", "At " + Narrow(CUtil::FormatDate(absolute, false)) + " " + Narrow(CUtil::FormatTime(absolute)) + ".",
        "5 minutes before the event ends.", "", "1000 hours before the event starts."};
    for (size_t i = 0; i < rows.size(); i++)
    {
        AlarmControl* row = rows[i];
        if (texts[i].empty())
        {
            EXPECT_EQ(row->m_Fixed, nullptr) << i;
            EXPECT_TRUE(row->m_Amount->IsShown()) << i;
            continue;
        }
        // Fatal, because the next lines use the pointer.
        ASSERT_NE(row->m_Fixed, nullptr) << i;
        EXPECT_EQ(Narrow(row->m_Fixed->GetLabel()), texts[i]) << i;
        EXPECT_TRUE(row->m_Fixed->IsShown()) << i;
        // Nothing of it to change but its removal.
        for (wxWindow* control : {static_cast<wxWindow*>(row->m_Amount), static_cast<wxWindow*>(row->m_Unit),
                                  static_cast<wxWindow*>(row->m_SoundButton), static_cast<wxWindow*>(row->m_Type)})
            EXPECT_FALSE(control->IsShown()) << i;
        EXPECT_TRUE(row->m_RemoveButton->IsShown()) << i;
    }

    // Another row changed: the alarms of the fixed rows stay as written.
    Spin(rows[0]->m_Amount, 20);
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    std::vector<std::string> after = Alarms(ItemLines(File("Work"), uid));
    // Still six: the alarm beyond the fifth row is written back although no row stands for it.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_NE(after[0], before[0]);
    for (size_t i = 1; i < before.size(); i++)
        EXPECT_EQ(after[i], before[i]) << i;

    // A fixed row removed takes its alarm along, and only that one.
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarmRows().size(), 5u);
    // Row 4 is the alarm with -PT1000H. From here on its trigger text is what the check looks for.
    Click(editor->GetAlarmRows()[4]->m_RemoveButton);
    // Runs the event loop until the row is gone from the array, rather than expecting it to be
    // gone when the click returns. Saving before that could write the alarm once more.
    ASSERT_TRUE(Pump([&] { return editor->GetAlarmRows().size() == 4; }));
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    after = Alarms(ItemLines(File("Work"), uid));
    ASSERT_EQ(after.size(), 5u);
    for (const std::string& alarm : after)
        EXPECT_EQ(alarm.find("PT1000H"), std::string::npos) << alarm;
    // Searched for by content, since the indexes have no part in this check. The two remaining
    // fixed alarms must still read exactly as they did before both saves.
    EXPECT_NE(std::find(after.begin(), after.end(), before[1]), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), before[2]), after.end());
}

// Starts from a rule the page can show whole, so after the edit the page's own rule is written.
// The result is checked as rule parts and also as the dates another program derives from them.
TEST_F(ItemPages, ChangingTheIntervalWritesThePagesRuleAndTheOccurrencesItShows)
{
    Install({{"Work", c_Weekly}});
    const std::string uid = "weekly-1@other.example";
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsRuleShown());
    EXPECT_EQ(Field<wxComboBox>(editor, C::ID_FREQUENCY)->GetSelection(), 1);
    // Thursday is the start's own day: ticked and locked.
    wxCheckBox* thursday = Field<wxCheckBox>(editor, C::ID_MONDAY + 3);
    // The weekday boxes have consecutive IDs from Monday, so Monday + 3 is Thursday, the weekday
    // of 12 March 2026.
    EXPECT_TRUE(thursday->IsChecked());
    EXPECT_FALSE(thursday->IsEnabled());
    EXPECT_TRUE(Field<wxRadioButton>(editor, C::ID_END_AFTER)->GetValue());
    EXPECT_EQ(Field<wxSpinCtrl>(editor, C::ID_COUNT)->GetValue(), 6);

    Spin(Field<wxSpinCtrl>(editor, C::ID_INTERVAL), 2);
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    // The new interval gives 12 and 26 March, 9 and 23 April, 7 and 21 May. The exception on 19
    // March now falls into a skipped week and removes nothing, so all six of COUNT=6 appear.
    // Summer time starts on 29 March, which is why 10:00 in Berlin is 09:00Z for the first two and
    // 08:00Z for the rest.
    const std::vector<std::string> facts = SeriesFacts(m_Paths["Work"], uid);
    // The facts list the parts of a rule sorted by name, so the order in which the program writes
    // them does not matter here.
    EXPECT_EQ(Only(facts, "RRULE"), std::vector<std::string>{"BYDAY=TH;COUNT=6;FREQ=WEEKLY;INTERVAL=2"});
    // The exception the user did not remove stays as it was written.
    EXPECT_EQ(Named(ItemLines(File("Work"), uid), "EXDATE"),
              std::vector<std::string>{"EXDATE;TZID=Europe/Berlin:20260319T100000"});
    // Every other Thursday from 12 March, six of them (10:00 in Berlin).
    EXPECT_EQ(Only(facts, "OCC"), (std::vector<std::string>{"20260312T090000Z", "20260326T090000Z",
                                                             "20260409T080000Z", "20260423T080000Z",
                                                             "20260507T080000Z", "20260521T080000Z"}));
}

// Two edits one after the other. The first touches only the start time and must leave both rules
// alone; the second changes the recurrence itself, and only then may the page's simpler rule take
// their place.
TEST_F(ItemPages, ARuleThePageCannotShowIsReplacedOnlyWhenTheUserChangesTheRecurrence)
{
    Install({{"Work", c_ForeignSeries}});
    const std::string uid = "series-1@other.example";
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    // Moving the start keeps the rule the page does not show whole.
    PickTime(editor, C::ID_START_TIME, "11:00");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    // The start moves from 10:00 to 11:00, and the exceptions must move too, or they would no
    // longer match an occurrence. The one written as 20270311T090000Z was 10:00 in Berlin, so it
    // becomes 11:00 there and is now written with the zone.
    std::vector<std::string> facts = SeriesFacts(m_Paths["Work"], uid);
    EXPECT_EQ(Only(facts, "RRULE"), (std::vector<std::string>{"BYDAY=2TH;BYMONTH=3,5,7;FREQ=MONTHLY",
                                                               "BYMONTH=12;BYMONTHDAY=24;FREQ=YEARLY"}));
    // The exceptions follow the start to its new time.
    EXPECT_EQ(Named(ItemLines(File("Work"), uid), "EXDATE"),
              (std::vector<std::string>{"EXDATE;TZID=Europe/Berlin:20260514T110000",
                                        "EXDATE;TZID=Europe/Berlin:20270311T110000"}));

    // A changed interval writes the page's rule in place of both.
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    Spin(Field<wxSpinCtrl>(editor, C::ID_INTERVAL), 2);
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    // The last argument limits the expansion to three occurrences; the new rule has neither COUNT
    // nor UNTIL and would go on without end.
    facts = SeriesFacts(m_Paths["Work"], uid, 3);
    // The list of months is a part the page cannot show, so it is missing from the new rule, and
    // the yearly rule is gone as well. The second Thursday is kept, with the interval added.
    EXPECT_EQ(Only(facts, "RRULE"), std::vector<std::string>{"BYDAY=2TH;FREQ=MONTHLY;INTERVAL=2"});
    // The RDATE is no part of the page's rule: it stays.
    EXPECT_EQ(Only(facts, "RDATE"), std::vector<std::string>{"20260401T080000Z"});
    // Every second month from March gives March, May and July. The second Thursday of May, the
    // 14th, is an exception, so July 9 follows. The rule's times are 11:00 in Berlin, that is
    // 10:00Z in March and 09:00Z in July. The RDATE stays at 10:00, that is 08:00Z in April, since
    // moving the start did not move it.
    EXPECT_EQ(Only(facts, "OCC"),
              (std::vector<std::string>{"20260312T100000Z", "20260401T080000Z", "20260709T090000Z"}));
}

// Two alarms, one with a description of its own, which a row does not have to show. The edit goes
// to the second row so that the first can prove that an untouched alarm is not written anew.
TEST_F(ItemPages, AnAlarmRowTheUserChangedIsWrittenAndTheOthersStayAsTheyWere)
{
    const std::string item = "BEGIN:VEVENT\r\nUID:alarms-1\r\nDTSTAMP:20260301T090000Z\r\n"
                             "DTSTART:20260312T130000Z\r\nDTEND:20260312T140000Z\r\nSUMMARY:Dentist\r\n"
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Leave now\r\nTRIGGER:-PT30M\r\n"
                             "END:VALARM\r\n"
                             "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                             "END:VEVENT\r\n";
    Install({{"Home", item}});
    CDialogComponent* editor = Open("alarms-1");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarmRows().size(), 2u);
    const std::vector<std::string> before = Alarms(ItemLines(File("Home"), "alarms-1"));
    // Changing only the unit is an alarm change.
    Select(editor->GetAlarmRows()[1]->m_Unit, 1);
    // Tested as a bit, because the flags can hold other changes at the same time.
    EXPECT_NE(editor->GetChangeFlags() & C::CHANGE_ALARMS, 0);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    std::vector<std::string> alarms = Alarms(ItemLines(File("Home"), "alarms-1"));
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0], before[0]);
    // The amount stays 15 and the unit goes from minutes to hours, so PT15M becomes PT15H. A
    // rewritten alarm also carries the program's own type property; the untouched one above does
    // not.
    EXPECT_EQ(alarms[1], "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT15H\nX-VANTORELLE-ALARM-TYPE:alert\nEND:VALARM\n");

    // Removing the first row removes that alarm only.
    editor = Open("alarms-1");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarmRows().size(), 2u);
    Click(editor->GetAlarmRows()[0]->m_RemoveButton);
    // Waits for the row to leave the array before saving, as the removal need not be finished when
    // the click returns.
    ASSERT_TRUE(Pump([&] { return editor->GetAlarmRows().size() == 1; }));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    alarms = Alarms(ItemLines(File("Home"), "alarms-1"));
    ASSERT_EQ(alarms.size(), 1u);
    // The alarm left over is the one changed in the first half, so the removal took the alarm of
    // the row that was clicked and not simply the last one.
    EXPECT_NE(alarms[0].find("TRIGGER:-PT15H"), std::string::npos) << alarms[0];
}

// Here the rows start from nothing, so the test shows what a new row contains by default, that
// each row keeps its own sound, and how the choices appear in the file.
TEST_F(ItemPages, ANewAlarmRowAndItsSoundAreWrittenAsTheUserChoseThem)
{
    Install({{"Home", ""}});
    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Call");
    Press(editor, C::ID_ADD_ALARM);
    Press(editor, C::ID_ADD_ALARM);
    ASSERT_EQ(editor->GetAlarmRows().size(), 2u);
    // A new row starts with 15; saved unchanged, it gives the trigger -PT15M further down.
    EXPECT_EQ(editor->GetAlarmRows()[0]->m_Amount->GetValue(), 15);
    // The first row plays a file of the user's, the second nothing.
    {
        // Answers any other dialog with Cancel. The sound then stays as it was, and the comparison
        // of the written alarms fails instead of the test stopping at an unexpected dialog.
        ModalAnswer answer([](wxDialog* dialog) {
            CDialogAlarm* chooser = dynamic_cast<CDialogAlarm*>(dialog);
            if (!chooser)
                return static_cast<int>(wxID_CANCEL);
            chooser->SetChoice(ALARMCHOICE_CUSTOM);
            chooser->SetCustomFile("/home/user/bell.wav");
            return static_cast<int>(wxID_OK);
        });
        Click(editor->GetAlarmRows()[0]->m_SoundButton);
        // Exactly one dialog must have come up. Zero would mean that the click never reached the
        // chooser.
        EXPECT_EQ(answer.m_Seen, 1);
    }
    {
        ModalAnswer answer([](wxDialog* dialog) {
            CDialogAlarm* chooser = dynamic_cast<CDialogAlarm*>(dialog);
            if (!chooser)
                return static_cast<int>(wxID_CANCEL);
            // The first row has a custom file by now. The second row's chooser still starts at the
            // default, so the choice belongs to the row and is not shared.
            EXPECT_EQ(chooser->GetChoice(), ALARMCHOICE_DEFAULT);
            chooser->SetChoice(ALARMCHOICE_NONE);
            return static_cast<int>(wxID_OK);
        });
        Click(editor->GetAlarmRows()[1]->m_SoundButton);
    }
    // Amount 2 with unit entry 2, days, is written as -P2D.
    Spin(editor->GetAlarmRows()[1]->m_Amount, 2);
    Select(editor->GetAlarmRows()[1]->m_Unit, 2);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::string text = File("Home");
    std::string uid;
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    // The program makes the UID of a new event itself, so the test has to find it in the file. A
    // fact line begins with the UID, up to the first "|", and the KIND fact tells that the item is
    // an event.
    for (const std::string& fact : facts)
        if (fact.find("|KIND|VEVENT|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    const std::vector<std::string> alarms = Alarms(ItemLines(text, uid));
    // Both alarms stay ACTION:AUDIO. The custom sound appears as an ATTACH line; the silent row
    // has no ATTACH but a property saying that there is no sound.
    EXPECT_EQ(alarms, (std::vector<std::string>{
                          "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT15M\nATTACH:/home/user/bell.wav\n"
                          "X-VANTORELLE-ALARM-TYPE:alert\nEND:VALARM\n",
                          "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-P2D\nX-VANTORELLE-ALARM-NOSOUND:1\n"
                          "X-VANTORELLE-ALARM-TYPE:alert\nEND:VALARM\n"}))
        << text;
}

// The user picks only a day, but an EXDATE has to match the start's time and zone to remove an
// occurrence. The first half checks how a picked day is written, the second that deleting one
// entry leaves the other.
TEST_F(ItemPages, ExceptionsAreAddedAtTheStartsTimeAndZoneAndRemovedOneByOne)
{
    Install({{"Work", c_Weekly}});
    const std::string uid = "weekly-1@other.example";
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    PickDate(editor, C::ID_EXCEPTION_DATE, Local(2026, 4, 2));
    Press(editor, C::ID_EXCEPTION_ADD);
    // The picker moves on to the next occurrence.
    EXPECT_TRUE(Date(editor, C::ID_EXCEPTION_DATE).IsSameDate(Local(2026, 4, 9)));
    // The exception from the file and the one just added.
    EXPECT_EQ(Field<wxListBox>(editor, C::ID_EXCEPTIONS)->GetCount(), 2u);
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    EXPECT_EQ(Named(ItemLines(File("Work"), uid), "EXDATE"),
              (std::vector<std::string>{"EXDATE;TZID=Europe/Berlin:20260319T100000",
                                        "EXDATE;TZID=Europe/Berlin:20260402T100000"}));
    std::vector<std::string> occurrences = Only(SeriesFacts(m_Paths["Work"], uid), "OCC");
    // COUNT=6 gives six Thursdays from 12 March to 16 April, and exceptions do not extend it.
    // Without 19 March and 2 April four are left, in UTC an hour earlier from April on because of
    // summer time.
    EXPECT_EQ(occurrences, (std::vector<std::string>{"20260312T090000Z", "20260326T090000Z", "20260409T080000Z",
                                                      "20260416T080000Z"}));

    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    wxListBox* list = Field<wxListBox>(editor, C::ID_EXCEPTIONS);
    ASSERT_EQ(list->GetCount(), 2u);
    // SetSelection does not send an event, so the test sends the list's own event, as a click of
    // the user would. The delete button is expected to be enabled after it.
    list->SetSelection(0);
    wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
    EXPECT_TRUE(editor->FindWindow(C::ID_EXCEPTION_DELETE)->IsEnabled());
    Press(editor, C::ID_EXCEPTION_DELETE);
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    // Entry 0 was the exception of 19 March; the one added in the first half remains, text
    // unchanged.
    EXPECT_EQ(Named(ItemLines(File("Work"), uid), "EXDATE"),
              std::vector<std::string>{"EXDATE;TZID=Europe/Berlin:20260402T100000"});
}

// Drives the chooser directly, without an editor or a modal loop. The controls are checked after
// each change of state, and what is played goes to the recorded sink.
TEST_F(ItemPages, TheSoundChooserPlaysWavFilesRefusesOthersAndBrowsesThroughTheFileDialog)
{
    Install({{"Home", ""}});
    CDialogAlarm chooser(nullptr);
    EXPECT_EQ(chooser.GetName(), "AlarmSound");
    EXPECT_TRUE(chooser.GetTitle().StartsWith("Choose Alarm .:. "));
    wxWindow* browse = chooser.FindWindow(CDialogAlarm::ID_BROWSE);
    wxWindow* preview = chooser.FindWindow(CDialogAlarm::ID_CUSTOM_PREVIEW);
    ASSERT_NE(browse, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(chooser.GetChoice(), ALARMCHOICE_DEFAULT);
    EXPECT_FALSE(browse->IsEnabled());

    chooser.SetChoice(ALARMCHOICE_CUSTOM);
    EXPECT_TRUE(browse->IsEnabled());
    // Custom is chosen but there is no file yet, so there is nothing to preview.
    EXPECT_FALSE(preview->IsEnabled());
    // An open dialog with the toolkit's prompt, in the folder last used for
    // sounds.
    const wxString sounds = m_Services.m_Root.Path() + "sounds";
    ASSERT_TRUE(wxFileName::Mkdir(sounds, 0700));
    m_Model->SetDefaultPath("AlarmFile", sounds);
    // The file dialog is a fake too: these two values are its result, confirmed with this path.
    // The extension is in capitals, so the preview below also shows that the check for WAV files
    // ignores case.
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = "/music/Bell.WAV";
    m_Services.m_Messages.clear();
    Click(browse);
    EXPECT_EQ(Narrow(chooser.GetCustomFile()), "/music/Bell.WAV");
    // The fake records file dialogs in the same list as message boxes, so exactly one entry means
    // that the dialog came without any warning.
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
    EXPECT_TRUE(IsFileDialog(dialog, wxFileSelectorPromptStr, false, sounds));
    EXPECT_EQ(dialog.m_Message, "All files (*.*)|*.*");
    EXPECT_EQ(dialog.m_Parent, &chooser);
    // The folder of the chosen file replaces the one set above and is where the next dialog for
    // sounds opens.
    EXPECT_EQ(Narrow(m_Model->GetDefaultPath("AlarmFile")), "/music");
    EXPECT_TRUE(preview->IsEnabled());
    Click(preview);
    EXPECT_EQ(m_Sound.m_Played, std::vector<wxString>{"/music/Bell.WAV"});

    // Not a sound the program plays: refused, never started.
    std::vector<wxArrayString> started;
    COpener::SetProcessSink([&](const wxArrayString& argv) {
        started.push_back(argv);
        return true;
    });
    // Taken before the loop, because the list already holds the file dialog from above.
    const size_t messages = m_Services.m_Messages.size();
    for (const char* path : {"/music/tune.mp3", "/home/user/run.sh", "/music/a.wma"})
    {
        chooser.SetCustomFile(path);
        Click(preview);
    }
    // The one sound is still the WAV file from before. The refused files were neither played nor
    // handed to another program, and each of the three brought one more message.
    EXPECT_EQ(m_Sound.m_Played.size(), 1u);
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(m_Services.m_Messages.size(), messages + 3);
    EXPECT_EQ(m_Services.m_Messages.back().m_Kind, "warning");

    // Cancelling the file dialog changes nothing.
    m_Services.m_FileConfirmed = false;
    Click(browse);
    EXPECT_EQ(Narrow(chooser.GetCustomFile()), "/music/a.wma");

    // Without custom sounds only the default can be chosen.
    chooser.EnableCustom(false);
    // Switching custom sounds off while Custom is selected must move the selection to the default,
    // or the chooser would keep a choice that is no longer offered.
    EXPECT_EQ(chooser.GetChoice(), ALARMCHOICE_DEFAULT);
    EXPECT_FALSE(chooser.FindWindow(CDialogAlarm::ID_CUSTOM)->IsEnabled());
    EXPECT_FALSE(chooser.FindWindow(CDialogAlarm::ID_NONE)->IsEnabled());
    wxWindow* defaultPreview = chooser.FindWindow(CDialogAlarm::ID_DEFAULT_PREVIEW);
    EXPECT_TRUE(defaultPreview->IsEnabled());
    Click(defaultPreview);
    ASSERT_EQ(m_Sound.m_Played.size(), 2u);
    // The default preview plays the program's own sound from its resources folder. It is entry 1
    // because the WAV file was entry 0.
    EXPECT_TRUE(m_Sound.m_Played[1].EndsWith("resources/alarm.wav")) << m_Sound.m_Played[1];
    // The default sound comes from the model. Once it is empty and the controls are updated, there
    // is nothing left to preview.
    m_Model->m_DefaultAlarmFile.m_Value.clear();
    chooser.UpdateControls();
    EXPECT_FALSE(defaultPreview->IsEnabled());
}

// Follows one attachment through its life: chosen in the file dialog, written with a thumbnail,
// opened as a copy, removed, and the removal saved after an attempt to close the editor. Each part
// relies on the state the one before it left.
TEST_F(ItemPages, AnAttachedPictureGetsItsThumbnailOpensFromTheRuntimeFolderAndCanBeRemoved)
{
    Install({{"Home", ""}});
    // Twice as wide as high, so that the thumbnail shows whether the proportions are kept. The
    // file name has a space and an extension in capitals, which the URI, the copy and the picture
    // check all have to cope with.
    wxImage picture(1000, 500);
    picture.SetRGB(wxRect(0, 0, 1000, 500), 40, 120, 200);
    const wxString path = m_Services.m_Root.Path() + "holiday photo.PNG";
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));

    const wxDateTime day = Local(2026, 3, 12);
    CDialogComponent* editor = Open(wxString(), &day);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Holiday");
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = path;
    const wxString pictures = m_Services.m_Root.Path() + "pictures";
    ASSERT_TRUE(wxFileName::Mkdir(pictures, 0700));
    m_Model->SetDefaultPath("Attachment", pictures);
    m_Services.m_Messages.clear();
    wxWindow* link = editor->GetField(C::ID_ADD_ATTACHMENT);
    ASSERT_NE(link, nullptr);
    Click(link);
    // An open dialog in the folder last used for attachments.
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_TRUE(IsFileDialog(m_Services.m_Messages[0], "Choose a file", false, pictures));
    EXPECT_EQ(m_Services.m_Messages[0].m_Message, "All files (*.*)|*.*");
    // The root path ends in a slash, as its use as a prefix shows. BeforeLast removes that slash,
    // so this compares with the folder itself.
    EXPECT_EQ(Narrow(m_Model->GetDefaultPath("Attachment")), Narrow(m_Services.m_Root.Path().BeforeLast('/')));
    EXPECT_EQ(Narrow(editor->GetAttachmentFile().GetFullPath()), Narrow(path));
    EXPECT_TRUE(editor->GetField(C::ID_REMOVE_ATTACHMENT)->IsShown());
    ASSERT_TRUE(SaveAndWait(editor, "Home"));

    std::string uid;
    for (const std::string& fact : IcsFacts(m_Paths["Home"]))
        if (fact.find("|KIND|VEVENT|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    const std::vector<std::string> lines = ItemLines(File("Home"), uid);
    const std::vector<std::string> attach = Named(lines, "ATTACH");
    ASSERT_EQ(attach.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(attach[0], "ATTACH:" + Narrow(CUtil::MakeFileURI(path)));
    const std::vector<std::string> thumbnail = Named(lines, "X-VANTORELLE-THUMBNAIL");
    ASSERT_EQ(thumbnail.size(), 1u);
    unsigned char* bytes = nullptr;
    // The property's value begins after the first colon of the line. The decoder allocates the
    // buffer it returns, and the caller has to free it.
    const size_t size = Curl_base64_decode(thumbnail[0].substr(thumbnail[0].find(':') + 1).c_str(), &bytes);
    ASSERT_GT(size, 0u);
    wxMemoryInputStream stream(bytes, size);
    wxImage small(stream, wxBITMAP_TYPE_PNG);
    // The stream reads from this buffer without copying it, so it can be freed only after the
    // image has been decoded. Freeing it before the assertion keeps a failure from leaking it.
    free(bytes);
    ASSERT_TRUE(small.IsOk());
    // The longer side is reduced to 64: 1000 x 500 becomes 64 x 32.
    EXPECT_EQ(small.GetSize(), wxSize(64, 32));

    // Opened: a copy in the user's own runtime folder, handed to xdg-open.
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    std::vector<wxArrayString> started;
    COpener::SetProcessSink([&](const wxArrayString& argv) {
        started.push_back(argv);
        return true;
    });
    // Stands for the user picking entry 1 of the attachment's menu, which opens it; no menu comes
    // up. Entry 2, used in other tests, saves a copy.
    C::c_PopupHook = [](wxWindow*, wxMenu&) { return 1; };
    link = editor->GetField(C::ID_ADD_ATTACHMENT);
    Click(link);
    ASSERT_EQ(started.size(), 1u);
    // The program and the path are two separate arguments. The space in the file name therefore
    // needs no quoting and does not split the path.
    ASSERT_EQ(started[0].size(), 2u);
    EXPECT_EQ(started[0][0], "xdg-open");
    const wxString copy = CRuntimeFolder::Get() + "attachments/holiday photo.PNG";
    EXPECT_EQ(Narrow(started[0][1]), Narrow(copy));
    // The copy has to exist by the time the program is started, since the recorded sink starts
    // nothing that could create it.
    EXPECT_TRUE(wxFileExists(copy));
    wxRemoveFile(copy);

    // Removed and closed with the window's close button: the user is asked
    // first, and Cancel keeps the editor with the removal.
    Click(editor->GetField(C::ID_REMOVE_ATTACHMENT));
    EXPECT_TRUE(editor->GetAttachmentFile().GetFullName().empty());
    EXPECT_NE(editor->GetChangeFlags(), 0);
    // The answer queued for the question on closing. It has to be there before Close, which asks
    // at once.
    m_Answers = {5101};
    editor->Close();
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Do you want to save the changes?");
    EXPECT_FALSE(editor->IsBeingDeleted());
    // Saved: both properties go.
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> removed = ItemLines(File("Home"), uid);
    // The thumbnail belongs to the attachment. If only ATTACH went, the item would keep a picture
    // of a file it no longer has.
    EXPECT_TRUE(Named(removed, "ATTACH").empty()) << ::testing::PrintToString(removed);
    EXPECT_TRUE(Named(removed, "X-VANTORELLE-THUMBNAIL").empty());
}

// The first event's file is never created. The second has a thumbnail property in the file
// already, so that the test can see whether replacing the attachment takes it away.
TEST_F(ItemPages, AnAttachmentWhoseFileIsGoneIsReportedAndAReplacedPictureLeavesNoThumbnail)
{
    const wxString gone = m_Services.m_Root.Path() + "gone.pdf";
    const wxString picture = m_Services.m_Root.Path() + "old.png";
    Install({{"Home", "BEGIN:VEVENT\r\nUID:gone\r\nDTSTAMP:20260301T090000Z\r\n"
                      "DTSTART:20260312T130000Z\r\nDTEND:20260312T140000Z\r\nSUMMARY:Trip\r\n"
                      "ATTACH:" + Narrow(CUtil::MakeFileURI(gone)) + "\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:pictured\r\nDTSTAMP:20260301T090000Z\r\n"
                      "DTSTART:20260313T130000Z\r\nDTEND:20260313T140000Z\r\nSUMMARY:Beach\r\n"
                      "ATTACH:" + Narrow(CUtil::MakeFileURI(picture)) + "\r\n"
                      "X-VANTORELLE-THUMBNAIL:iVBORw0KGgo=\r\nEND:VEVENT\r\n"}});

    // Opening and saving a copy of a file that is no longer there: the user
    // is told each time, and nothing is started or written.
    CDialogComponent* editor = Open("gone");
    ASSERT_NE(editor, nullptr);
    std::vector<wxArrayString> started;
    COpener::SetProcessSink([&](const wxArrayString& argv) {
        started.push_back(argv);
        return true;
    });
    const struct
    {
        int choice;
        const char* warning;
    } actions[] = {{1, "Failed to read the attachment."}, {2, "Failed to save the attachment."}};
    const wxString copy = m_Services.m_Root.Path() + "copy.pdf";
    for (const auto& action : actions)
    {
        // The popup hook is a plain function pointer, so the lambda cannot capture anything. A
        // static variable can be used without a capture and carries the menu entry of the current
        // round.
        static int chosen;
        chosen = action.choice;
        C::c_PopupHook = [](wxWindow*, wxMenu&) { return chosen; };
        // Used by the round that saves a copy: even with a confirmed target, the missing source
        // must end in the warning and leave no file at the target.
        m_Services.m_FileConfirmed = true;
        m_Services.m_FilePath = copy;
        const size_t messages = m_Services.m_Messages.size();
        Click(editor->GetField(C::ID_ADD_ATTACHMENT));
        // At least one message more, not exactly one, as a file dialog would be recorded in the
        // same list. The warning is then looked for as the last entry.
        ASSERT_GT(m_Services.m_Messages.size(), messages) << action.warning;
        EXPECT_EQ(m_Services.m_Messages.back().m_Kind, "warning");
        EXPECT_EQ(Narrow(m_Services.m_Messages.back().m_Title), "Operation failed.");
        EXPECT_EQ(Narrow(m_Services.m_Messages.back().m_Message), action.warning);
    }
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(wxFileExists(copy));
    EXPECT_EQ(editor->GetChangeFlags(), 0);
    // Destroy only schedules the deletion of a top-level window; it happens in the event loop. The
    // condition never becomes true, so Pump runs for its full time and gives the loop the chance
    // before the next editor opens.
    editor->Destroy();
    Pump([] { return false; }, 50);

    // A picture replaced by a document: the old picture's thumbnail goes
    // with it.
    const wxString document = m_Services.m_Root.Path() + "notes.txt";
    ASSERT_TRUE(WriteFile(document, "notes"));
    editor = Open("pictured");
    ASSERT_NE(editor, nullptr);
    // The attachment has to be removed first: with one present, a click on the link leads to the
    // popup menu, and without one to the file dialog that adds a file.
    Click(editor->GetField(C::ID_REMOVE_ATTACHMENT));
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = document;
    Click(editor->GetField(C::ID_ADD_ATTACHMENT));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> lines = ItemLines(File("Home"), "pictured");
    // The new file is a text document and gets no thumbnail of its own. A thumbnail still found
    // here could only be the old picture's.
    EXPECT_EQ(Named(lines, "ATTACH"), std::vector<std::string>{"ATTACH:" + Narrow(CUtil::MakeFileURI(document))});
    EXPECT_TRUE(Named(lines, "X-VANTORELLE-THUMBNAIL").empty()) << ::testing::PrintToString(lines);
}

// Saving a copy of a stored attachment: a save dialog titled "Save to a
// file" in the folder last used for attachments, proposing the file's shown
// name; onto a file that is there already it asks, and No leaves that file
// as it was.
TEST_F(ItemPages, SavingAnAttachmentAsksBeforeItReplacesAFile)
{
    // The stored name ends in "~2". The name shown and proposed to the user leaves that off, which
    // the check for "report.pdf" below relies on.
    const wxString stored = m_Services.m_Root.Path() + "report.pdf~2";
    ASSERT_TRUE(WriteFile(stored, "the report"));
    Install({{"Home", "BEGIN:VEVENT\r\nUID:report\r\nDTSTAMP:20260301T090000Z\r\n"
                      "DTSTART:20260312T130000Z\r\nDTEND:20260312T140000Z\r\nSUMMARY:Report\r\n"
                      "ATTACH:" + Narrow(CUtil::MakeFileURI(stored)) + "\r\nEND:VEVENT\r\n"}});
    const wxString folder = m_Services.m_Root.Path() + "saved";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    m_Model->SetDefaultPath("Attachment", folder);
    const wxString target = folder + "/report.pdf";
    // The target exists before the save and has a different content from the stored file, so that
    // reading it back tells whether it was replaced.
    ASSERT_TRUE(WriteFile(target, "a file of the user's own"));
    CDialogComponent* editor = Open("report");
    ASSERT_NE(editor, nullptr);
    C::c_PopupHook = [](wxWindow*, wxMenu&) { return 2; };
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = target;
    m_Services.m_QuestionAnswer = 5104;
    m_Services.m_Messages.clear();
    Click(editor->GetField(C::ID_ADD_ATTACHMENT));
    // The file dialog, the question about replacing the file, and a further message of kind "file"
    // after the No.
    ASSERT_EQ(m_Services.m_Messages.size(), 3u);
    const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
    EXPECT_TRUE(IsFileDialog(dialog, "Save to a file", true, folder));
    EXPECT_EQ(dialog.m_File, "report.pdf");
    EXPECT_EQ(dialog.m_Message, "All files (*.*)|*.*");
    EXPECT_EQ(m_Services.m_Messages[1].m_Kind, "question");
    EXPECT_EQ(m_Services.m_Messages[2].m_Kind, "file");
    EXPECT_EQ(ReadFile(target), "a file of the user's own");

    // Now the question is answered with Yes and the same target is replaced by the stored file's
    // content. Saving a copy is no change to the event, so the change flags stay 0.
    m_Services.m_QuestionAnswer = 5103;
    Click(editor->GetField(C::ID_ADD_ATTACHMENT));
    EXPECT_EQ(ReadFile(target), "the report");
    EXPECT_EQ(editor->GetChangeFlags(), 0);
}

// Shows the editor and waits until the X server shows it and it is drawn.
bool ShowOnScreen(wxTopLevelWindow* window)
{
    window->Move(40, 40);
    window->Raise();
    // Asks the X server itself and not the toolkit, whose own state can be ahead of the screen.
    // The window must already have been shown, since its X ID exists only once it is realised. The
    // wait ends when it is mapped; the callers then pump events for another 300 ms to let it draw.
    return xprobe::WaitFor([&] {
        const xprobe::WindowState state =
            xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(window->GetHandle())));
        return state.mapped;
    });
}

// Opens one editor per case, turns to the page in question and looks at the pixels on the screen.
// The series appears twice, once for its alarm rows and once for the note on its recurrence page.
TEST_F(ItemPages, TheAlarmRowsTheRecurrencePageAndTheAttachmentAreDrawn)
{
    // VT_EDITOR_SHOTS names a folder for the pictures.
    Install({{"Work", c_ForeignSeries + c_Weekly +
                          "BEGIN:VEVENT\r\nUID:attached\r\nDTSTAMP:20260301T090000Z\r\n"
                          "DTSTART:20260312T130000Z\r\nDTEND:20260312T140000Z\r\nSUMMARY:Trip\r\n"
                          "ATTACH:file:///home/user/tickets.pdf~2\r\nEND:VEVENT\r\n"}});
    const struct
    {
        const char* uid;
        int page;
        const char* name;
    } cases[] = {
        {"series-1@other.example", C::ID_PAGE_ADDITIONAL, "alarm-rows"},
        {"series-1@other.example", C::ID_PAGE_RECURRENCE, "recurrence-kept"},
        {"weekly-1@other.example", C::ID_PAGE_RECURRENCE, "recurrence-weekly"},
        {"attached", C::ID_PAGE_ADDITIONAL, "attachment"},
    };
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Open(c.uid);
        ASSERT_NE(editor, nullptr) << c.name;
        Press(editor, c.page);
        ASSERT_TRUE(ShowOnScreen(editor)) << c.name;
        xprobe::PumpFor(300);
        const wxRect rect = editor->GetScreenRect();
        // The pixel just inside the window's corner serves as the background colour. The list
        // names controls that seem not to have been drawn on it and must be empty.
        EXPECT_EQ(xprobe::UndrawnControls(editor, xprobe::ScreenPixel(rect.x + 2, rect.y + 2)), std::vector<std::string>{})
            << c.name;
        if (std::string(c.name) == "alarm-rows")
            for (AlarmControl* row : editor->GetAlarmRows())
                // A row of an alarm it cannot hold shows its text instead.
                EXPECT_TRUE(row->m_Fixed ? row->m_Fixed->IsShownOnScreen() : row->m_Amount->IsShownOnScreen())
                    << c.name;
        if (std::string(c.name) == "attachment")
        {
            EXPECT_TRUE(editor->GetField(C::ID_ADD_ATTACHMENT)->IsShownOnScreen());
            // The label is the file's name alone, without the folder and without the "~2" at its
            // end.
            EXPECT_EQ(Narrow(editor->GetField(C::ID_ADD_ATTACHMENT)->GetLabel()), "tickets.pdf");
        }
        xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS", (std::string("items-") + c.name + ".png").c_str());
        // The editor must be gone from the screen before the next one is shown at the same
        // position, so the loop runs for 100 ms after the deletion has been scheduled.
        editor->Destroy();
        Pump([] { return false; }, 100);
    }
    CDialogAlarm chooser(nullptr);
    chooser.SetChoice(ALARMCHOICE_CUSTOM);
    chooser.SetCustomFile("/home/user/bell.wav");
    chooser.Show();
    ASSERT_TRUE(ShowOnScreen(&chooser));
    xprobe::PumpFor(300);
    xprobe::SaveScreenIfAsked(chooser.GetScreenRect(), "VT_EDITOR_SHOTS", "items-sound-chooser.png");
    // The chooser lives on the stack and was shown without a modal loop, so it is hidden here and
    // destroyed at the end of the scope.
    chooser.Hide();
}
} // namespace

// An attachment kept in the item itself (base64 data, no file) is labelled
// by its media type, or "attachment" without one, never by a piece of its
// data; saving another field leaves it as it was.
TEST_F(ItemPages, AnInlineAttachmentIsLabelledByItsMediaType)
{
    const std::string data = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    const struct
    {
        const char* uid;
        const char* parameters;
        const char* label;
    } cases[] = {{"inline-png", ";FMTTYPE=image/png", "image/png"}, {"inline-plain", "", "attachment"}};
    // Both events go into one file. They differ in the UID and in the media type parameter, which
    // comes before the others in the first and is left out in the second.
    std::string items;
    for (const auto& c : cases)
        items += std::string("BEGIN:VEVENT\r\nUID:") + c.uid +
                 "\r\nDTSTAMP:20260301T090000Z\r\nDTSTART:20260312T100000Z\r\nDTEND:20260312T110000Z\r\n"
                 "SUMMARY:Scan\r\nATTACH" +
                 c.parameters + ";ENCODING=BASE64;VALUE=BINARY:" + data + "\r\nEND:VEVENT\r\n";
    Install({{"Home", items}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid);
        // Read again in each round, because the round before has saved the same file.
        const std::vector<std::string> before = Named(ItemLines(File("Home"), c.uid), "ATTACH");
        ASSERT_EQ(before.size(), 1u);
        CDialogComponent* editor = Open(c.uid);
        ASSERT_NE(editor, nullptr);
        wxWindow* link = editor->GetField(C::ID_ADD_ATTACHMENT);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(Narrow(link->GetLabel()), c.label);
        Type(editor, C::ID_SUMMARY, "Scan, signed");
        ASSERT_TRUE(SaveAndWait(editor, "Home"));
        // Compares the whole line, parameters and data, so a re-encoded or reordered attachment
        // would fail as well.
        EXPECT_EQ(Named(ItemLines(File("Home"), c.uid), "ATTACH"), before);
        // Waits until the editor has closed after its save, so that the next round starts without
        // an open one.
        ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));
    }
}

namespace
{
// A Google series the user was invited to: participants, its organiser,
// properties of its own, alarms the rows show and one they cannot, two
// exceptions, a revision number and the stamps of its last change.
const std::string c_Invited =
    "BEGIN:VEVENT\r\n"
    "DTSTART;TZID=Europe/Berlin:20260312T083000\r\n"
    "DTEND;TZID=Europe/Berlin:20260312T091500\r\n"
    "RRULE:FREQ=WEEKLY;UNTIL=20260528T063000Z;BYDAY=TH\r\n"
    "EXDATE;TZID=Europe/Berlin:20260326T083000\r\n"
    "EXDATE;TZID=Europe/Berlin:20260416T083000\r\n"
    "DTSTAMP:20260301T120000Z\r\n"
    "UID:7hq2c9v1k3m5@google.com\r\n"
    "CREATED:20260220T091500Z\r\n"
    "LAST-MODIFIED:20260221T101500Z\r\n"
    "SEQUENCE:3\r\n"
    "ORGANIZER;CN=Olga Lead:mailto:olga@example.org\r\n"
    "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Anna:mailto:anna@example.org\r\n"
    "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=OPT-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE;CN=Ben:mailto:ben@example.org\r\n"
    "SUMMARY:Stand-up\r\n"
    "LOCATION:Room 4.12\r\n"
    "STATUS:CONFIRMED\r\n"
    "TRANSP:OPAQUE\r\n"
    "X-GOOGLE-CONFERENCE:https://meet.example.org/abc-defg-hij\r\n"
    "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Stand-up\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:Stand-up\r\nDESCRIPTION:Stand-up\r\n"
    "ATTENDEE:mailto:anna@example.org\r\nTRIGGER;RELATED=END:PT5M\r\nEND:VALARM\r\n"
    "END:VEVENT\r\n";
// The same UID as in the item above; the tests look the item up by it, so the two must be changed
// together.
const std::string c_InvitedUid = "7hq2c9v1k3m5@google.com";

// Only the identity and the stamps of a copy differ from its original.
const std::vector<std::string> c_IdentityAndStamps = {"+CREATED", "+DTSTAMP", "+LAST-MODIFIED", "+UID",
                                                       "-CREATED", "-DTSTAMP", "-LAST-MODIFIED", "-UID"};

// Gives the position of a calendar in the editor's list, matching upper and lower case exactly.
// Without such a list or entry it is wxNOT_FOUND, which must be ruled out before the value is used
// as a selection.
int EntryOf(CDialogComponent* editor, const wxString& calendar)
{
    wxComboBox* box = dynamic_cast<wxComboBox*>(editor->GetField(C::ID_CALENDAR));
    return box ? box->FindString(calendar, true) : wxNOT_FOUND;
}
} // namespace

// Save As New into another calendar writes the whole item, with its rule,
// exceptions, alarms, participants and other programs' properties, under
// a new UID with new stamps; the original stays as it was, and the editor
// goes on with the copy. From the event's own (writable) calendar, and
// from a read-only one: that item stays locked (nothing but the copy can
// be saved), and the copy can then be edited.
class SaveAsNew : public ItemPages
{
protected:
    // Holds the whole check for both kinds of source calendar. It returns void because the fatal
    // assertions need that; a failing one leaves only this method, so the tests that call it do
    // nothing afterwards.
    void CopyIntoHome(bool readOnly)
    {
        Install({{"Work", c_Invited}, {"Home", ""}}, "",
                readOnly ? std::vector<std::string>{"Work"} : std::vector<std::string>{});
        // Both files are kept as text. Work must stay the same to the last byte through both
        // saves, and Home is what the wait for the copy compares with.
        const std::string work = File("Work");
        const std::string home = File("Home");
        const std::vector<std::string> original = ItemLines(work, c_InvitedUid);
        ASSERT_FALSE(original.empty());
        // These facts are compared later with those of the copy and must be equal although its UID
        // and stamps differ, so they hold neither. The limit of 12 is above the number of
        // occurrences expected, so it cuts nothing off.
        const std::vector<std::string> factsBefore = SeriesFacts(m_Paths["Work"], c_InvitedUid, 12, "Europe/Berlin");
        // The Thursdays from 12 March to 28 May are twelve. UNTIL is 06:30Z on 28 May, which is
        // 08:30 in Berlin and exactly the last start, so that day counts. Two exceptions leave
        // ten.
        ASSERT_EQ(Only(factsBefore, "OCC").size(), 10u) << ::testing::PrintToString(factsBefore);

        CDialogComponent* editor = Open(wxString::FromUTF8(c_InvitedUid.c_str()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->IsFromReadOnlyCalendar(), readOnly);
        wxComboBox* calendar = Field<wxComboBox>(editor, C::ID_CALENDAR);
        ASSERT_NE(calendar, nullptr);
        EXPECT_TRUE(calendar->IsEnabled());
        ASSERT_NE(EntryOf(editor, "Home"), wxNOT_FOUND);
        Select(calendar, EntryOf(editor, "Home"));
        EXPECT_EQ(editor->GetSelectedCalendars(), "Home");
        EXPECT_TRUE(MenuEnabled(editor, C::ID_MENU_SAVE_AS_NEW));
        // The item itself stays where it is, as it is.
        EXPECT_EQ(MenuEnabled(editor, C::ID_MENU_SAVE), !readOnly);
        // With a read-only source, OK and Save are disabled even though Home, a writable calendar,
        // is selected. With a writable source both stay available.
        EXPECT_EQ(editor->GetField(C::ID_OK)->IsEnabled(), !readOnly);

        Menu(editor, C::ID_MENU_SAVE_AS_NEW);
        ASSERT_TRUE(FileChanged("Home", home));
        // Asked for after the file has changed: the editor now reports the copy's UID and no
        // longer that of the item it was opened with.
        const std::string copy = Narrow(editor->GetComponentUid());
        EXPECT_NE(copy, c_InvitedUid);
        EXPECT_EQ(File("Work"), work);
        const std::vector<std::string> copied = ItemLines(File("Home"), copy);
        ASSERT_FALSE(copied.empty()) << File("Home");
        std::vector<std::string> names = DiffNames(LineDiff(original, copied));
        std::sort(names.begin(), names.end());
        // Since nothing but the identity and the stamps may differ, this also covers the
        // organiser, the participants, SEQUENCE:3 and the properties of other programs.
        // LAST-MODIFIED appears on both sides here, because the original has one too.
        EXPECT_EQ(names, c_IdentityAndStamps) << ::testing::PrintToString(LineDiff(original, copied));
        EXPECT_EQ(Alarms(copied), Alarms(original));
        // The stamps are the time of the copy.
        EXPECT_EQ(Named(copied, "DTSTAMP"), std::vector<std::string>{"DTSTAMP:20260310T090500Z"});
        // An exact time can be expected because the tests run with a fixed clock. The original was
        // created in February, so its stamp cannot have been carried over.
        EXPECT_EQ(Named(copied, "CREATED"), std::vector<std::string>{"CREATED:20260310T090500Z"});
        // Another program expands the copy to the original's occurrences.
        EXPECT_EQ(SeriesFacts(m_Paths["Home"], copy, 12, "Europe/Berlin"), factsBefore);

        // Later saves change the copy, which can be edited.
        EXPECT_FALSE(editor->IsFromReadOnlyCalendar());
        ASSERT_TRUE(Field<wxTextCtrl>(editor, C::ID_SUMMARY)->IsEditable());
        // Taken after the copy was written. Compared with the earlier text, the wait would be
        // satisfied at once by the copy itself.
        const std::string withCopy = File("Home");
        Type(editor, C::ID_SUMMARY, "Stand-up (copy)");
        Menu(editor, C::ID_MENU_SAVE);
        ASSERT_TRUE(FileChanged("Home", withCopy));
        // The fact holds the value, a "|", and a field that is empty for a summary. Found under
        // the copy's UID, it shows that the second save went to the copy.
        EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), copy, "SUMMARY"), std::vector<std::string>{"Stand-up (copy)|"});
        EXPECT_EQ(File("Work"), work);
    }
};

TEST_F(SaveAsNew, AnEventOfAWritableCalendarIsCopiedWhole)
{
    CopyIntoHome(false);
}

TEST_F(SaveAsNew, AnEventOfAReadOnlyCalendarIsCopiedWholeIntoAWritableOne)
{
    CopyIntoHome(true);
}

namespace
{
// A weekly review whose second occurrence was moved to the next day, 14:00,
// and renamed.
const std::string c_MovedSeries =
    "BEGIN:VEVENT\r\nUID:moved-series\r\nDTSTAMP:20260301T120000Z\r\nSUMMARY:Review\r\n"
    "DTSTART;TZID=Europe/Berlin:20260309T100000\r\nDTEND;TZID=Europe/Berlin:20260309T110000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=6\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:moved-series\r\nDTSTAMP:20260301T120000Z\r\nSUMMARY:Review (moved)\r\n"
    "RECURRENCE-ID;TZID=Europe/Berlin:20260316T100000\r\n"
    "DTSTART;TZID=Europe/Berlin:20260317T140000\r\nDTEND;TZID=Europe/Berlin:20260317T150000\r\nEND:VEVENT\r\n";

// The summaries of a day's items that belong to the series with the UID.
std::vector<std::string> DayOfSeries(CCalendarManager& store, const wxDateTime& day, const std::string& uid)
{
    CComponentArray items;
    store.GetComponent(items, day, CCalendarManager::QUERY_EVENTS, nullptr);
    std::vector<std::string> found;
    for (CalendarComponent* item : items)
    {
        const wxString own = CUtil::GetGUID(item->m_Component);
        const wxString series = CCalendarManager::MasterUidOf(item->m_Component);
        // A changed occurrence names its series through the master UID, while for other items that
        // is empty and their own UID counts. Both the regular occurrences and the moved one are
        // therefore found under the UID of the series.
        if ((series.empty() ? own : series) == wxString::FromUTF8(uid.c_str()))
            found.push_back(icalcomponent_get_summary(item->m_Component));
    }
    return found;
}
} // namespace

// Save As New of a series with a changed occurrence: the copy takes the
// change with it, under the copy's UID, so that the copy shows that
// occurrence where the original does, in this program and in others.
TEST_F(SaveAsNew, ASeriesTakesItsChangedOccurrencesWithIt)
{
    // The series and its moved occurrence are two VEVENT blocks with the same UID, told apart by
    // RECURRENCE-ID. The copy has to give both the same new UID, or the moved one would no longer
    // belong to it.
    Install({{"Work", c_MovedSeries}, {"Home", ""}});
    const std::string work = File("Work");
    CDialogComponent* editor = Open("moved-series");
    ASSERT_NE(editor, nullptr);
    Select(Field<wxComboBox>(editor, C::ID_CALENDAR), EntryOf(editor, "Home"));
    ASSERT_TRUE(MenuEnabled(editor, C::ID_MENU_SAVE_AS_NEW));
    Menu(editor, C::ID_MENU_SAVE_AS_NEW);
    const std::string copy = Narrow(editor->GetComponentUid());
    ASSERT_NE(copy, "moved-series");
    // The facts list a changed occurrence apart from its series, under the UID with this ending.
    const std::string changed = copy + "+RECURRENCE-ID";
    std::vector<std::string> facts;
    // Waits until both the series and its changed occurrence can be read from the file, since a
    // first change of the file might show just one of them. The facts are read again in each round
    // and used below.
    ASSERT_TRUE(Pump(
        [&]
        {
            facts = IcsFacts(m_Paths["Home"], "RECURRENCE-ID");
            return !FactsOf(facts, changed, "DTSTART").empty() && !FactsOf(facts, copy, "DTSTART").empty();
        }))
        << ::testing::PrintToString(facts);
    // The value is followed by its zone. RECURRENCE-ID keeps the original place, 16 March at
    // 10:00, while DTSTART holds the new one, 17 March at 14:00.
    EXPECT_EQ(FactsOf(facts, changed, "RECURRENCE-ID"), std::vector<std::string>{"20260316T100000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, changed, "DTSTART"), std::vector<std::string>{"20260317T140000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, changed, "SUMMARY"), std::vector<std::string>{"Review (moved)|"});
    EXPECT_EQ(FactsOf(facts, copy, "RRULE"), std::vector<std::string>{"COUNT=6;FREQ=WEEKLY|"});
    EXPECT_EQ(File("Work"), work);

    // Read again, the copy shows the moved occurrence as the original does.
    Reload();
    // The same three days for the original and the copy, so the two must behave alike. The UID in
    // the trace tells which one failed.
    for (const std::string& uid : {std::string("moved-series"), copy})
    {
        SCOPED_TRACE(uid);
        // Monday 16 March is empty because its occurrence was moved, the 17th shows it under its
        // new name, and the 23rd is an ordinary one with the series' name. Without the link to the
        // changed occurrence, the copy would show "Review" on the 16th.
        EXPECT_TRUE(DayOfSeries(m_Store, Local(2026, 3, 16, 12), uid).empty());
        EXPECT_EQ(DayOfSeries(m_Store, Local(2026, 3, 17, 12), uid), std::vector<std::string>{"Review (moved)"});
        EXPECT_EQ(DayOfSeries(m_Store, Local(2026, 3, 23, 12), uid), std::vector<std::string>{"Review"});
    }
}
