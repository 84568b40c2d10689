// The task editor on real calendar files: opened by the control window as
// the task list, the menus and the scripts open it, filled and saved as a
// user would, the file read back by another program (python3-icalendar).
#include "ComponentTemplate.h"
#include "DialogTodo.h"
#include "EditorTestSupport.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/stattext.h>
#include <wx/variant.h>

namespace
{
using C = CDialogComponent;

// Turns a wxString into UTF-8 bytes so that results can be compared with plain literals and
// streamed into failure messages. utf8_str() may hand back a temporary buffer, so the text is
// copied into the std::string before that buffer goes.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Names, separated by spaces, of properties to be reported on top of those IcsFacts gives anyway.
// The tests that look at PRIORITY pass this list, while SUMMARY, DUE and RELATED-TO are also found
// without it.
const std::string c_Extra = "PRIORITY X-VANTORELLE-SHOWINCALENDAR";

// A task as another program writes it: its own properties, a zoned due, a
// completion, a priority the editor's three steps do not name, and an alarm.
const std::string c_ForeignTask = "BEGIN:VTODO\r\n"
                                  "UID:foreign-task@example.org\r\n"
                                  "DTSTAMP:20260301T090000Z\r\n"
                                  "CREATED:20260301T085959Z\r\n"
                                  "DUE;TZID=Europe/Berlin:20260312T170000\r\n"
                                  "SUMMARY:File the taxes\r\n"
                                  "STATUS:COMPLETED\r\n"
                                  "COMPLETED:20260305T101500Z\r\n"
                                  "PERCENT-COMPLETE:100\r\n"
                                  "PRIORITY:3\r\n"
                                  "X-OTHER-APP-ID:77\r\n"
                                  "BEGIN:VALARM\r\n"
                                  "ACTION:DISPLAY\r\n"
                                  "DESCRIPTION:Reminder\r\n"
                                  "TRIGGER:-PT30M\r\n"
                                  "END:VALARM\r\n"
                                  "END:VTODO\r\n";

// Fixture for the tests below. The usual path is Install() with the calendar text, Open(), edits
// through the fixture's helpers, SaveAndWait(), then IcsFacts() on the file. A fact is one string,
// the UID first and its parts divided by '|'. FactsOf() gives what follows the UID and property
// name, for example "5|" for a priority. A test that opens the same task again first waits until
// OpenEditors() is empty, so that it doesn't meet the editor that is still closing.
class TodoEditor : public EditorFixture
{
protected:
    // An empty uid asks for a new task. key and value describe the task list group it is created
    // from, and parent is the UID of the task above it. The cast gives null if no window came back
    // or if it is of another class, so callers check the result before they use it.
    CDialogComponent* Open(const wxString& uid, eTodoListSorting key = TODO_SORT_ALPHABETICAL,
                           const wxVariant* value = nullptr, const wxString& parent = wxString())
    {
        return dynamic_cast<CDialogComponent*>(m_Control->OpenTodoDialog(uid, key, value, wxString(), parent));
    }
    // The file is read before OK is pressed. If it were read afterwards, a save that had already
    // finished would become the baseline and no change would be seen. The edit must alter the file
    // for this to return true.
    bool SaveAndWait(CDialogComponent* editor, const std::string& calendar)
    {
        const std::string before = File(calendar);
        Press(editor, C::ID_OK);
        return FileChanged(calendar, before);
    }
    // Returns -2 when the editor has no such combo box. That keeps a missing field apart from
    // wxNOT_FOUND (-1), which GetSelection() gives for a box with nothing selected, and neither
    // can equal an expected entry from 0 to 3.
    static int Selected(CDialogComponent* editor, int id)
    {
        wxComboBox* box = Field<wxComboBox>(editor, id);
        return box ? box->GetSelection() : -2;
    }
    // The settings as a new model reads them from the file on disk.
    std::unique_ptr<CConfig> ReadBack()
    {
        // Settings still held in memory must be on disk first, since the second config object
        // below reads the file itself.
        m_File->Flush();
        CConfigFile fresh(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        // wxConfigBase has one global current object, and the new model loads while it points to
        // the fresh file. The fixture's own object has to be put back before this function
        // returns: fresh is a local variable, and the global pointer would otherwise outlive it.
        wxConfigBase::Set(&fresh);
        std::unique_ptr<CConfig> model = std::make_unique<CConfig>(false);
        model->Load(true);
        wxConfigBase::Set(m_File.get());
        return model;
    }
    void TearDown() override
    {
        // The hooks set by the tests are lambdas that refer to the fixture and, in one case, to a
        // local variable. A failed ASSERT leaves a test before its own reset, so the hook is
        // removed here too, ahead of the base class's teardown.
        CDialogMessage::SetTextAnswerHook(nullptr);
        EditorFixture::TearDown();
    }
    // Reply for the text prompt. The hooks read it at the moment the prompt asks, so a test can
    // change the answer between two menu commands without setting a new hook.
    wxString m_TextAnswer;
    // A missing check box counts as not ticked, so the result is false in that case as well.
    static bool Ticked(CDialogComponent* editor, int id)
    {
        wxCheckBox* box = Field<wxCheckBox>(editor, id);
        return box && box->IsChecked();
    }
    // The UID of the only task of the calendar other than those named.
    std::string NewUid(const std::vector<std::string>& facts, const std::vector<std::string>& known = {})
    {
        // The KIND fact marks a component as a task, so events in the same calendar are passed
        // over. The first task whose UID is not in known wins. With none left the result is an
        // empty string, which the callers treat as a failure.
        for (const std::string& fact : facts)
            if (fact.find("|KIND|VTODO|") != std::string::npos)
            {
                const std::string uid = fact.substr(0, fact.find('|'));
                if (std::find(known.begin(), known.end(), uid) == known.end())
                    return uid;
            }
        return std::string();
    }
};

TEST_F(TodoEditor, ANewTaskFromATaskListGroupStartsWithTheGroupsValue)
{
    Install({{"Home", ""}});
    // The values of the list's groups are one lower than the entries of the editor's combo boxes,
    // where entry 0 is what a task without the property shows. Status value 2 therefore selects
    // entry 3 (completed), and priority value 1 selects entry 2 (medium).
    const wxVariant completed(2L);
    const wxVariant medium(1L);
    const wxVariant due(Local(2026, 3, 14));
    const struct
    {
        // status and priority are the expected combo box entries, not the values handed over. The
        // pointers refer to the variants above, which live as long as the table does.
        eTodoListSorting key;
        const wxVariant* value;
        int status;
        int priority;
        bool dueDefined;
    } cases[] = {
        {TODO_SORT_STATUS, &completed, 3, 0, false},
        {TODO_SORT_PRIORITY, &medium, 0, 2, false},
        {TODO_SORT_DUE_DATE, &due, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Open(wxString(), c.key, c.value);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetName(), "TodoDialog");
        EXPECT_TRUE(editor->IsTodoEditor());
        EXPECT_EQ(Selected(editor, C::ID_STATUS), c.status) << c.key;
        EXPECT_EQ(Selected(editor, C::ID_PRIORITY), c.priority) << c.key;
        EXPECT_EQ(Ticked(editor, C::ID_TODO_DUE), c.dueDefined) << c.key;
        // Values taken over from the group are a starting point and must not count as an edit by
        // the user.
        EXPECT_EQ(editor->GetChangeFlags(), 0) << c.key;
        if (c.dueDefined)
        {
            EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 3, 14)));
            // The expected text comes from the program's own formatter, so the check holds
            // whatever time format is in use. The time is the one the group's value carries.
            EXPECT_EQ(Text(editor, C::ID_END_TIME), CUtil::FormatTime(Local(2026, 3, 14)));
        }
        editor->Destroy();
        // The condition never holds, so the event loop runs for the whole limit. Destroy() on a
        // top-level window deletes it later, from the event loop, and the next case should not
        // start beside the old editor.
        Pump([] { return false; }, 50);
    }

    // Saved: the group's values reach the file.
    CDialogComponent* editor = Open(wxString(), TODO_SORT_PRIORITY, &medium);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Buy paint");
    Tick(editor, C::ID_TODO_DUE, true);
    PickDate(editor, C::ID_END_DATE, Local(2026, 3, 20));
    PickTime(editor, C::ID_END_TIME, "18:00");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], c_Extra);
    const std::string uid = NewUid(facts);
    ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
    EXPECT_EQ(FactsOf(facts, uid, "SUMMARY"), std::vector<std::string>{"Buy paint|"});
    // The group's value 1 became entry 2 in the box, and entry 2 is written as 5.
    EXPECT_EQ(FactsOf(facts, uid, "PRIORITY"), std::vector<std::string>{"5|"});
    // On 20 March Berlin is still on winter time, one hour ahead of UTC, so the 18:00 that was
    // picked is written as 17:00 UTC.
    EXPECT_EQ(FactsOf(facts, uid, "DUE"), std::vector<std::string>{"UTC:20260320T170000|"});
    EXPECT_TRUE(FactsOf(facts, uid, "DTSTART").empty());
    EXPECT_TRUE(FactsOf(facts, uid, "COMPLETED").empty());
}

TEST_F(TodoEditor, ASubtaskIsWrittenWithItsParentAndKeepsItLater)
{
    Install({{"Home", "BEGIN:VTODO\r\nUID:parent\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Move house\r\nEND:VTODO\r\n"}});
    // The parent is given by the caller and is not chosen in the editor. It has to travel from
    // this call through the dialog into the RELATED-TO property of the new task.
    CDialogComponent* editor = Open(wxString(), TODO_SORT_ALPHABETICAL, nullptr, "parent");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Narrow(static_cast<CDialogTodo*>(editor)->GetParentUid()), "parent");
    Type(editor, C::ID_SUMMARY, "Pack the books");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    // The calendar now holds two tasks. The parent's UID is passed as known so that the search
    // returns the subtask.
    const std::string uid = NewUid(facts, {"parent"});
    ASSERT_FALSE(uid.empty());
    EXPECT_EQ(FactsOf(facts, uid, "RELATED-TO"), std::vector<std::string>{"parent|"});

    // Opened again, the subtask keeps its parent when it is saved.
    ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));
    CDialogComponent* again = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Narrow(static_cast<CDialogTodo*>(again)->GetParentUid()), "parent");
    Type(again, C::ID_SUMMARY, "Pack the books and the records");
    ASSERT_TRUE(SaveAndWait(again, "Home"));
    // The whole list is compared, so a second RELATED-TO added by the later save would fail here
    // just as a lost one would.
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), uid, "RELATED-TO"), std::vector<std::string>{"parent|"});
}

TEST_F(TodoEditor, PrioritiesAreReadAndWrittenInTheEditorsThreeSteps)
{
    // Read: 0 none, 1-4 high, 5 medium, 6-9 low.
    std::string items;
    const int stored[] = {0, 1, 4, 5, 6, 9};
    for (int priority : stored)
        items += "BEGIN:VTODO\r\nUID:p" + std::to_string(priority) +
                 "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Task\r\nPRIORITY:" + std::to_string(priority) +
                 "\r\nEND:VTODO\r\n";
    Install({{"Home", items}});
    // Runs in parallel with stored: index 2 is PRIORITY 4, which still shows entry 3 (high), and
    // index 4 is PRIORITY 6, which already shows entry 1 (low). The values 1, 4, 6 and 9 are the
    // edges of the two wide ranges.
    const int entries[] = {0, 3, 3, 2, 1, 1};
    for (size_t i = 0; i < std::size(stored); i++)
    {
        CDialogComponent* editor = Open(wxString::Format("p%d", stored[i]));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Selected(editor, C::ID_PRIORITY), entries[i]) << stored[i];
        editor->Destroy();
        Pump([] { return false; }, 30);
    }
    // Written: none 0, low 9, medium 5, high 1.
    const int written[] = {0, 9, 5, 1};
    // The index is the combo box entry that is selected, and written[entry] is the number expected
    // in the file. The same task is used throughout, so its priority goes from 5 to 0, 9, 5 and 1.
    // Each turn differs from the one before, and each save has something to write.
    for (int entry = 0; entry < 4; entry++)
    {
        CDialogComponent* editor = Open("p5");
        ASSERT_NE(editor, nullptr);
        Select(editor, C::ID_PRIORITY, entry);
        if (entry == 2)
            Type(editor, C::ID_SUMMARY, "Task again");
        ASSERT_TRUE(SaveAndWait(editor, "Home"));
        EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"], c_Extra), "p5", "PRIORITY"),
                  std::vector<std::string>{std::to_string(written[entry]) + "|"})
            << entry;
        // The same UID is opened again in the next turn, so the editor that was just saved must be
        // gone first.
        ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));
    }
}

TEST_F(TodoEditor, TheCompletionDateChangesOnlyWithTheStatus)
{
    Install({{"Home", c_ForeignTask}});
    const std::string uid = "foreign-task@example.org";
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Selected(editor, C::ID_STATUS), 3);

    // Other fields, the due day among them: the day it was completed stays.
    Type(editor, C::ID_SUMMARY, "File the taxes for 2025");
    // Only the day is picked. The time of 17:00 and the Europe/Berlin zone come from the stored
    // due and must survive, which gives 20260313T170000 with the zone still named in the check
    // below.
    PickDate(editor, C::ID_END_DATE, Local(2026, 3, 13));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    std::vector<std::string> facts = IcsFacts(m_Paths["Home"], c_Extra);
    // 5 March is the day in the original file. A save that stamped the completion anew, just
    // because the status is still completed, would show the time of the save here.
    EXPECT_EQ(FactsOf(facts, uid, "COMPLETED"), std::vector<std::string>{"UTC:20260305T101500|"});
    EXPECT_EQ(FactsOf(facts, uid, "STATUS"), std::vector<std::string>{"COMPLETED|"});
    EXPECT_EQ(FactsOf(facts, uid, "DUE"), std::vector<std::string>{"20260313T170000|Europe/Berlin"});
    ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));

    // Back to Needs Action: the completion goes.
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    // Entry 1 is written as NEEDS-ACTION. Leaving the completed state must also remove COMPLETED,
    // or the file would contradict itself for other programs.
    Select(editor, C::ID_STATUS, 1);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    facts = IcsFacts(m_Paths["Home"], c_Extra);
    EXPECT_TRUE(FactsOf(facts, uid, "COMPLETED").empty()) << ::testing::PrintToString(facts);
    EXPECT_EQ(FactsOf(facts, uid, "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});
    ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));

    // Completed again: the time of this save (10:05 in Berlin).
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Selected(editor, C::ID_STATUS), 1);
    Select(editor, C::ID_STATUS, 3);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    facts = IcsFacts(m_Paths["Home"], c_Extra);
    // The stamp is compared to the second, which works because the tests run at a set time, 10
    // March 2026, 10:05 in Berlin. That is 09:05 UTC, and the old completion of 5 March must not
    // come back.
    EXPECT_EQ(FactsOf(facts, uid, "COMPLETED"), std::vector<std::string>{"UTC:20260310T090500|"});
    ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));

    // In process with a typed progress.
    editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    Select(editor, C::ID_STATUS, 2);
    EXPECT_TRUE(editor->GetField(C::ID_PROGRESS)->IsShown());
    // The field takes text, and the percent sign and the space are typed on purpose: the file must
    // hold the bare number 75.
    Type(editor, C::ID_PROGRESS, "75 %");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    facts = IcsFacts(m_Paths["Home"], c_Extra);
    EXPECT_EQ(FactsOf(facts, uid, "PERCENT-COMPLETE"), std::vector<std::string>{"75|"});
    EXPECT_TRUE(FactsOf(facts, uid, "COMPLETED").empty());
}

TEST_F(TodoEditor, ATaskFromAnotherProgramKeepsEverythingButTheSummary)
{
    Install({{"Work", c_ForeignTask}});
    const std::string uid = "foreign-task@example.org";
    // The item's lines are kept as they stand in the file, not as parsed facts, so that reordered
    // parameters or rewritten values would also show up in the comparison after the save.
    const std::vector<std::string> before = ItemLines(File("Work"), uid);
    ASSERT_FALSE(before.empty());
    CDialogComponent* editor = Open(wxString::FromUTF8(uid.c_str()));
    ASSERT_NE(editor, nullptr);
    // PRIORITY 3 falls into the range 1 to 4 and shows as high. Choosing high writes 1, so a save
    // that wrote back what the box shows would turn 3 into 1. The comparison below proves that an
    // untouched priority keeps its number.
    EXPECT_EQ(Selected(editor, C::ID_PRIORITY), 3);
    EXPECT_TRUE(Ticked(editor, C::ID_TODO_DUE));
    EXPECT_FALSE(Ticked(editor, C::ID_TODO_START));
    Type(editor, C::ID_SUMMARY, "File the taxes, again");
    ASSERT_TRUE(SaveAndWait(editor, "Work"));
    const std::vector<std::string> after = ItemLines(File("Work"), uid);
    std::vector<std::string> names = DiffNames(LineDiff(before, after));
    std::sort(names.begin(), names.end());
    // DiffNames marks added lines with '+' and removed ones with '-', and '+' sorts first. A
    // changed property therefore appears twice, as SUMMARY and DTSTAMP do. LAST-MODIFIED appears
    // once because the stored task had none. Anything else in the list, such as a part of the
    // alarm, would be damage to foreign data.
    EXPECT_EQ(names, (std::vector<std::string>{"+DTSTAMP", "+LAST-MODIFIED", "+SUMMARY", "-DTSTAMP", "-SUMMARY"}))
        << ::testing::PrintToString(LineDiff(before, after));
}

TEST_F(TodoEditor, AlarmsOfATaskWithoutADueDateAreKept)
{
    // The alarm has a fixed date and time as its trigger, so it doesn't depend on the start or on
    // a due date. The task has a start but no due date, which leaves the due box unticked.
    Install({{"Home", "BEGIN:VTODO\r\nUID:alarmed\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Call back\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call\r\n"
                      "TRIGGER;VALUE=DATE-TIME:20260312T073000Z\r\nEND:VALARM\r\nEND:VTODO\r\n"}});
    CDialogComponent* editor = Open("alarmed");
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Ticked(editor, C::ID_TODO_DUE));
    // The page says that the task has alarms it keeps.
    EXPECT_TRUE(editor->GetInfoText().Contains("alarms")) << Narrow(editor->GetInfoText());
    Type(editor, C::ID_SUMMARY, "Call back today");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> lines = ItemLines(File("Home"), "alarmed");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BEGIN:VALARM"), lines.end()) << ::testing::PrintToString(lines);
    // The trigger must come back with the same text. Turning it into an offset would tie it to a
    // date of the task and change when it rings.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TRIGGER;VALUE=DATE-TIME:20260312T073000Z"), lines.end());
}

// A task the task list's box completed (its first alarm dismissed with it)
// and that the editor takes back: the dismissal goes with the completion,
// so that its alarm, still ahead at 10:15, rings.
TEST_F(TodoEditor, ATaskTakenBackRingsAgain)
{
    // The due time is 10:30 in Berlin and the alarm comes 15 minutes before it, at 10:15, which is
    // 09:15 UTC. Both acknowledgement stamps read 09:15:01 UTC, one second later, so they cover
    // this alarm although the time of the test is only 10:05.
    Install({{"Home", "BEGIN:VTODO\r\nUID:call\r\nDTSTAMP:20260301T000000Z\r\nSUMMARY:Call the garage\r\n"
                      "STATUS:COMPLETED\r\nCOMPLETED:20260310T090000Z\r\nDUE;TZID=Europe/Berlin:20260310T103000\r\n"
                      "X-VANTORELLE-LASTALARMACK:20260310T091501Z\r\nX-MOZ-LASTACK:20260310T091501Z\r\n"
                      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call\r\nTRIGGER;RELATED=END:-PT15M\r\n"
                      "END:VALARM\r\nEND:VTODO\r\n"}});
    // Proves the starting point: while the dismissal stands, the store has no next time for the
    // alarm.
    ASSERT_FALSE(m_Store.GetComponent("call")->m_Alarms[0]->m_AlarmTime.IsValid());
    CDialogComponent* editor = Open("call");
    ASSERT_NE(editor, nullptr);
    // The row shows the alarm the file has, counted from the due time.
    ASSERT_EQ(editor->GetAlarmRows().size(), 1u);
    // m_Fixed is the label of a row that is shown as plain text. Null means that the row has its
    // normal fields for amount and unit.
    EXPECT_EQ(editor->GetAlarmRows()[0]->m_Fixed, nullptr);
    Select(editor, C::ID_STATUS, 1);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "X-MOZ-LASTACK VALARM");
    EXPECT_EQ(FactsOf(facts, "call", "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"});
    EXPECT_TRUE(FactsOf(facts, "call", "X-VANTORELLE-LASTALARMACK").empty()) << ::testing::PrintToString(facts);
    EXPECT_TRUE(FactsOf(facts, "call", "X-MOZ-LASTACK").empty());
    EXPECT_EQ(FactsOf(facts, "call", "VALARM"), std::vector<std::string>{"DISPLAY -PT15M RELATED=END|"});
    // The store is asked as well as the file, because the alarm has to be scheduled again: 10:30
    // less 15 minutes gives 10:15, ten minutes after the time of the test.
    EXPECT_EQ(m_Store.GetComponent("call")->m_Alarms[0]->m_AlarmTime, Local(2026, 3, 10, 10, 15));
}

// A task's alarm from before the program wrote RELATED (15 minutes before
// the due time, without it): it shows as a row before the due time, stays
// as it was while the task has no start, and keeps counting from the due
// time when the task gets one. In a task with a start the same trigger
// counts from the start and is told so.
TEST_F(TodoEditor, ATaskAlarmKeepsItsMeaningWhenTheTaskGetsAStart)
{
    // Both tasks get this same text. The trigger has no RELATED parameter, and by the iCalendar
    // rules it then counts from the start. The task "due" has no start, so there it can only mean
    // the due time.
    const std::string alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
    Install({{"Home", "BEGIN:VTODO\r\nUID:due\r\nDTSTAMP:20260301T000000Z\r\nSUMMARY:Due only\r\n"
                      "DUE;TZID=Europe/Berlin:20260312T170000\r\n" + alarm + "END:VTODO\r\n"
                      "BEGIN:VTODO\r\nUID:both\r\nDTSTAMP:20260301T000000Z\r\nSUMMARY:Both\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260312T090000\r\nDUE;TZID=Europe/Berlin:20260312T170000\r\n" +
                      alarm + "END:VTODO\r\n"}});
    CDialogComponent* editor = Open("both");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarmRows().size(), 1u);
    // Here the alarm belongs to the start, which the editor's rows for a task, counted from the
    // due time, cannot express. The row is therefore a sentence and not a set of fields.
    ASSERT_NE(editor->GetAlarmRows()[0]->m_Fixed, nullptr);
    EXPECT_EQ(Narrow(editor->GetAlarmRows()[0]->m_Fixed->GetLabel()), "15 minutes before the task starts.");
    editor->Destroy();

    editor = Open("due");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarmRows().size(), 1u);
    EXPECT_EQ(editor->GetAlarmRows()[0]->m_Fixed, nullptr);
    Type(editor, C::ID_SUMMARY, "Due, renamed");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
    // A save that changes only the summary must not add RELATED=END to the stored trigger. The
    // parameter becomes necessary once a start exists, as in the next step.
    EXPECT_EQ(FactsOf(facts, "due", "VALARM"), std::vector<std::string>{"DISPLAY -PT15M|"});
    ASSERT_TRUE(Pump([&] { return OpenEditors().size() == 0; }));

    editor = Open("due");
    ASSERT_NE(editor, nullptr);
    Tick(editor, C::ID_TODO_START, true);
    PickDate(editor, C::ID_START_DATE, Local(2026, 3, 11));
    Type(editor, C::ID_START_TIME, "09:00");
    // The due date moved with the start; it goes back.
    PickDate(editor, C::ID_END_DATE, Local(2026, 3, 12));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    facts = IcsFacts(m_Paths["Home"], "VALARM");
    EXPECT_EQ(FactsOf(facts, "due", "DUE"), std::vector<std::string>{"20260312T170000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, "due", "DTSTART"), std::vector<std::string>{"20260311T090000|Europe/Berlin"})
        << ::testing::PrintToString(facts);
    // Without RELATED=END the unchanged offset would now count from the new start and ring at
    // 08:45 on 11 March. With it the alarm stays at 16:45 on 12 March, 15 minutes before the due
    // time, as the store confirms.
    EXPECT_EQ(FactsOf(facts, "due", "VALARM"), std::vector<std::string>{"DISPLAY -PT15M RELATED=END|"});
    EXPECT_EQ(m_Store.GetComponent("due")->m_Alarms[0]->m_AlarmTime, Local(2026, 3, 12, 16, 45));
}

TEST_F(TodoEditor, TheControlsFollowTheDefinedDatesAndTheStatus)
{
    Install({{"Home", ""}});
    CDialogComponent* editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    // Nothing defined: dates, link and "Date only" are off; recurrence
    // waits for a due date.
    EXPECT_FALSE(editor->GetField(C::ID_START_DATE)->IsEnabled());
    EXPECT_FALSE(editor->GetField(C::ID_END_DATE)->IsEnabled());
    EXPECT_FALSE(editor->GetField(C::ID_ALL_DAY)->IsEnabled());
    // The control with the id for all-day items carries a different label in the task editor.
    EXPECT_EQ(dynamic_cast<wxCheckBox*>(editor->GetField(C::ID_ALL_DAY))->GetLabel(), "Date only");
    EXPECT_FALSE(editor->GetField(C::ID_PROGRESS)->IsShown());
    Tick(editor, C::ID_TODO_START, true);
    Tick(editor, C::ID_TODO_DUE, true);
    EXPECT_TRUE(editor->GetField(C::ID_START_DATE)->IsEnabled());
    EXPECT_TRUE(editor->GetField(C::ID_END_DATE)->IsEnabled());
    EXPECT_TRUE(editor->GetField(C::ID_LINK)->IsEnabled());
    // A due before the start is explained and not saved.
    PickTime(editor, C::ID_START_TIME, "12:00");
    // The due is set directly on the editor and not through the date and time fields. No field
    // event follows from that, so UpdateControls() is called by hand to bring the message and the
    // OK button up to date.
    editor->SetEnd(Local(2026, 3, 9, 8));
    editor->UpdateControls();
    EXPECT_EQ(Narrow(editor->GetInfoText()), "The due time cannot be earlier than the start time.");
    EXPECT_FALSE(editor->GetField(C::ID_OK)->IsEnabled());
    // Without a start there is nothing the due could be earlier than, so the task can be saved
    // again although the due itself was not changed.
    Tick(editor, C::ID_TODO_START, false);
    EXPECT_TRUE(editor->GetField(C::ID_OK)->IsEnabled());
}

TEST_F(TodoEditor, TemplatesAreSavedAppliedMadeDefaultAndDeleted)
{
    Install({{"Home", ""}});
    CDialogComponent* editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    wxMenuBar* bar = editor->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_FALSE(MenuEnabled(editor, C::ID_MENU_DELETE_TEMPLATE));

    // The name prompt answers with m_TextAnswer.
    wxString asked;
    // The hook stands in for the prompt: it records the question, fills in the reply and returns
    // true. It refers to the local variable asked, so it has to be removed before this test ends.
    CDialogMessage::SetTextAnswerHook(
        [&](const wxString& message, const wxString&, wxString& value)
        {
            asked = message;
            value = m_TextAnswer;
            return true;
        });
    // Names that cannot be a template's are refused with the reason.
    const char* refused[] = {"", "a/b", ".", "..", " Weekly", "Weekly "};
    for (const char* name : refused)
    {
        // Cleared for each name, so that exactly one message below belongs to the name just tried.
        m_Services.m_Messages.clear();
        m_TextAnswer = name;
        Menu(editor, C::ID_MENU_SAVE_TEMPLATE);
        EXPECT_EQ(asked, "Please give a name for the template");
        ASSERT_EQ(m_Services.m_Messages.size(), 1u) << name;
        EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "error") << name;
        EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Unable to create the template!") << name;
        EXPECT_TRUE(m_Model->GetTemplateArray(true).empty()) << name;
    }

    // Saved: the task's own fields go into the record.
    Type(editor, C::ID_SUMMARY, "Water the plants");
    Tick(editor, C::ID_TODO_DUE, true);
    Select(editor, C::ID_PRIORITY, 3);
    Select(editor, C::ID_STATUS, 1);
    m_TextAnswer = "Plants";
    Menu(editor, C::ID_MENU_SAVE_TEMPLATE);
    // The argument true asks for the task templates and false for the event templates. A template
    // saved in the task editor must not appear among those for events.
    ASSERT_EQ(m_Model->GetTemplateArray(true), wxArrayString(1, "Plants"));
    EXPECT_TRUE(m_Model->GetTemplateArray(false).empty());
    EXPECT_TRUE(MenuEnabled(editor, C::ID_MENU_DELETE_TEMPLATE));
    EXPECT_NE(bar->FindItem(C::c_FirstTemplateId), nullptr);

    // Round trip through the settings file.
    {
        // There is no call of Save() here, so the menu command itself must have put the template
        // into the settings; ReadBack() merely flushes them. The block also limits stored to the
        // lifetime of the model it came from.
        std::unique_ptr<CConfig> reread = ReadBack();
        // The map's key is the name in lower case, while the name shown to the user keeps its
        // capitals, as "Plants" does.
        ASSERT_EQ(reread->m_TodoTemplates.count("plants"), 1u);
        const ComponentTemplate* stored = reread->m_TodoTemplates["plants"];
        EXPECT_EQ(Narrow(stored->Summary), "Water the plants");
        EXPECT_TRUE(stored->DueDefined);
        EXPECT_FALSE(stored->StartDefined);
        EXPECT_EQ(stored->Priority, 3);
        EXPECT_EQ(stored->Status, 1);
        // The start was never ticked, and a template without a start time has -1 here. Zero would
        // not do, since times are minutes after midnight.
        EXPECT_EQ(stored->StartTime, -1);
    }
    editor->Destroy();
    Pump([] { return false; }, 50);

    // Made the default: a new task opens with it, without a save question.
    m_Services.m_SingleChoiceAnswer = 1;
    editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    // The prepared choice is 1 because the list begins with "<None>" at index 0, which makes
    // "Plants" the second entry.
    Menu(editor, C::ID_MENU_SET_TEMPLATE);
    EXPECT_EQ(Narrow(m_Model->m_DefaultTodoTemplate.m_Value), "Plants");
    EXPECT_EQ(m_Services.m_Messages.back().m_Choices[0], "<None>");
    editor->Destroy();
    Pump([] { return false; }, 50);
    // Emptied just before the editor opens, so that the check below sees only what the opening
    // itself brings up.
    m_Shown.clear();
    editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_EQ(Text(editor, C::ID_SUMMARY), "Water the plants");
    EXPECT_TRUE(Ticked(editor, C::ID_TODO_DUE));
    EXPECT_EQ(Selected(editor, C::ID_PRIORITY), 3);
    // Fields filled from the default template are the new task's starting state and do not count
    // as an edit.
    EXPECT_EQ(editor->GetChangeFlags(), 0);

    // "<None>" clears the default; deleting removes the template.
    m_Services.m_SingleChoiceAnswer = 0;
    Menu(editor, C::ID_MENU_SET_TEMPLATE);
    EXPECT_TRUE(m_Model->m_DefaultTodoTemplate.m_Value.empty());
    Menu(editor, C::ID_MENU_DELETE_TEMPLATE);
    EXPECT_TRUE(m_Model->GetTemplateArray(true).empty());
    EXPECT_FALSE(MenuEnabled(editor, C::ID_MENU_DELETE_TEMPLATE));
    editor->Destroy();
    Pump([] { return false; }, 50);
    // The default and the list of templates were changed in the model, so they are written out
    // before the settings are read back from disk.
    m_Model->Save(true);
    std::unique_ptr<CConfig> after = ReadBack();
    EXPECT_TRUE(after->m_TodoTemplates.empty());
    EXPECT_TRUE(after->m_DefaultTodoTemplate.m_Value.empty());
    CDialogMessage::SetTextAnswerHook(nullptr);
}

TEST_F(TodoEditor, AppliedTemplatesAskFirstAfterAnEdit)
{
    Install({{"Home", ""}});
    ComponentTemplate* record = new ComponentTemplate;
    record->Name = "Errand";
    record->Summary = "Errand";
    // Minutes after midnight: 17 * 60 is 1020, shown in the editor as 17:00.
    record->EndTime = 17 * 60;
    record->StartTime = -1;
    record->DueDefined = true;
    record->AllDayEvent = false;
    record->DatesLinked = true;
    // The model gets the raw pointer, and the test does not delete the record. It is added before
    // the editor opens, so that the menu already offers it under the first template id.
    m_Model->AddTemplate(record, true);
    CDialogComponent* editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Something else");
    // With this answer the typed summary must stay as it is. The second try gives another answer
    // and lets the template replace it, so the question really decides the outcome.
    m_Answers = {5101};
    Menu(editor, C::c_FirstTemplateId);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(Text(editor, C::ID_SUMMARY), "Something else");
    m_Answers = {5104};
    Menu(editor, C::c_FirstTemplateId);
    EXPECT_EQ(Text(editor, C::ID_SUMMARY), "Errand");
    EXPECT_EQ(Text(editor, C::ID_END_TIME), "17:00");
    EXPECT_TRUE(Ticked(editor, C::ID_TODO_DUE));
}

// A task's alarms fire relative to its due date: without one no row can
// be added (the command says why), and unticking the due date takes the
// rows away; a stored task keeps the alarms it had.
TEST_F(TodoEditor, AlarmRowsNeedADueDate)
{
    Install({{"Home", "BEGIN:VTODO\r\nUID:dated\r\nDTSTAMP:20260101T000000Z\r\nDUE:20260312T160000Z\r\n"
                      "SUMMARY:Dated\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Dated\r\n"
                      "TRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VTODO\r\n"}});
    CDialogComponent* editor = Open(wxString());
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(Ticked(editor, C::ID_TODO_DUE));
    EXPECT_FALSE(editor->GetField(C::ID_ADD_ALARM)->IsEnabled());
    // The command (Ctrl+N sends it too) adds nothing and says why.
    m_Services.m_Messages.clear();
    // The button is disabled, yet the command can still reach the editor, so the handler has to
    // check for the due date itself.
    Press(editor, C::ID_ADD_ALARM);
    EXPECT_TRUE(editor->GetAlarmRows().empty());
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Unable to add new alarm!");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              "The due date needs to be specified for the task before it can have alarms.");

    Tick(editor, C::ID_TODO_DUE, true);
    EXPECT_TRUE(editor->GetField(C::ID_ADD_ALARM)->IsEnabled());
    Press(editor, C::ID_ADD_ALARM);
    EXPECT_EQ(editor->GetAlarmRows().size(), 1u);
    Tick(editor, C::ID_TODO_DUE, false);
    EXPECT_TRUE(editor->GetAlarmRows().empty());
    EXPECT_FALSE(editor->GetField(C::ID_ADD_ALARM)->IsEnabled());
    // Gives the new task something to save. The row that was added and then taken away with the
    // due date must leave no trace in the file.
    Type(editor, C::ID_SUMMARY, "Undated");
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
    const std::string uid = NewUid(facts, {"dated"});
    ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
    EXPECT_TRUE(FactsOf(facts, uid, "DUE").empty());
    EXPECT_TRUE(FactsOf(facts, uid, "VALARM").empty()) << ::testing::PrintToString(facts);

    // A stored task whose due date is taken away keeps its alarm.
    editor = Open("dated");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetAlarmRows().size(), 1u);
    // Same step as for the new task, but with a different result: the row leaves the window while
    // the stored alarm stays in the file with its original trigger of 30 minutes.
    Tick(editor, C::ID_TODO_DUE, false);
    EXPECT_TRUE(editor->GetAlarmRows().empty());
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    facts = IcsFacts(m_Paths["Home"], "VALARM");
    EXPECT_TRUE(FactsOf(facts, "dated", "DUE").empty());
    EXPECT_EQ(FactsOf(facts, "dated", "VALARM"), std::vector<std::string>{"DISPLAY -PT30M|"});
}

// Save as template keeps the alarm rows, and applying the template makes
// them again: on a new task (with its due date) and in the event editor;
// the saved items have those alarms, a task's counted from its due time.
TEST_F(TodoEditor, TemplatesKeepTheirAlarms)
{
    Install({{"Home", ""}});
    CDialogMessage::SetTextAnswerHook(
        [&](const wxString&, const wxString&, wxString& value)
        {
            value = m_TextAnswer;
            return true;
        });
    const struct
    {
        const char* name;
        bool task;
    } cases[] = {{"task", true}, {"event", false}};
    // The same steps run for a task and for an event. Both passes use the template name
    // "Reminded", which works because each kind has its own map, and the template is the first of
    // its kind in either menu.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxDateTime day = Local(2026, 3, 12);
        CDialogComponent* editor =
            c.task ? Open(wxString())
                   : dynamic_cast<CDialogComponent*>(m_Control->OpenEventDialog(wxString(), &day, true, wxString()));
        ASSERT_NE(editor, nullptr);
        if (c.task)
            Tick(editor, C::ID_TODO_DUE, true);
        Press(editor, C::ID_ADD_ALARM);
        Press(editor, C::ID_ADD_ALARM);
        ASSERT_EQ(editor->GetAlarmRows().size(), 2u);
        // The first row keeps its defaults, 15 with unit entry 0 (minutes). The second is set to 2
        // with unit entry 1 (hours), so that a mix-up of rows or units would show in the template
        // and again in the file as PT2H.
        Spin(editor->GetAlarmRows()[1]->m_Amount, 2);
        Select(editor->GetAlarmRows()[1]->m_Unit, 1);
        m_TextAnswer = "Reminded";
        Menu(editor, C::ID_MENU_SAVE_TEMPLATE);
        const ComponentTemplate* stored =
            (c.task ? m_Model->m_TodoTemplates : m_Model->m_EventTemplates)["reminded"];
        ASSERT_NE(stored, nullptr);
        // The three arrays describe the alarms by shared index, so they must have the same length.
        ASSERT_EQ(stored->AlarmTime.size(), 2u);
        ASSERT_EQ(stored->AlarmChoise.size(), 2u);
        ASSERT_EQ(stored->AlarmFile.size(), 2u);
        EXPECT_EQ(stored->AlarmTime[0], 15);
        EXPECT_EQ(stored->AlarmChoise[0], 0);
        EXPECT_EQ(stored->AlarmTime[1], 2);
        EXPECT_EQ(stored->AlarmChoise[1], 1);
        editor->Destroy();
        Pump([] { return false; }, 50);

        // A new item with the template: its alarm rows, written.
        editor = c.task ? Open(wxString())
                        : dynamic_cast<CDialogComponent*>(
                              m_Control->OpenEventDialog(wxString(), &day, true, wxString()));
        ASSERT_NE(editor, nullptr);
        // A new item has no rows of its own, so the two found after the menu command come from the
        // template.
        EXPECT_TRUE(editor->GetAlarmRows().empty());
        Menu(editor, C::c_FirstTemplateId);
        ASSERT_EQ(editor->GetAlarmRows().size(), 2u);
        EXPECT_EQ(editor->GetAlarmRows()[1]->m_Amount->GetValue(), 2);
        EXPECT_EQ(editor->GetAlarmRows()[1]->m_Unit->GetSelection(), 1);
        Type(editor, C::ID_SUMMARY, std::string("With alarms ") + c.name);
        ASSERT_TRUE(SaveAndWait(editor, "Home"));
        const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
        std::string uid;
        // Both passes write to the same calendar, so the item is found by its summary, which names
        // the case. NewUid() would not do, since it looks at tasks only and the second item is an
        // event.
        for (const std::string& fact : facts)
            if (fact.find("|SUMMARY|With alarms " + std::string(c.name) + "|") != std::string::npos)
                uid = fact.substr(0, fact.find('|'));
        ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
        // A task's alarms count from its due time, and say so.
        const std::string related = c.task ? " RELATED=END" : "";
        // An event's alarms count from its start, which is the default and needs no parameter. A
        // task's alarms must name the end, or they would count from a start that it doesn't have.
        EXPECT_EQ(FactsOf(facts, uid, "VALARM"),
                  (std::vector<std::string>{"AUDIO -PT15M" + related + "|", "AUDIO -PT2H" + related + "|"}));
        if (c.task)
            EXPECT_EQ(FactsOf(facts, uid, "DUE").size(), 1u);
    }
    CDialogMessage::SetTextAnswerHook(nullptr);
}

// ---- pictures ----

bool ShowOnScreen(wxTopLevelWindow* window)
{
    window->Move(40, 40);
    window->Raise();
    // Moving and raising are requests to the window manager and take effect later. The X server is
    // asked again and again until it reports the window as mapped, because before that neither its
    // pixels nor clicks on it mean anything. The XID macro needs the X11 backend of GTK and a
    // window that is already realized.
    return xprobe::WaitFor(
        [&]
        {
            const xprobe::WindowState state =
                xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(window->GetHandle())));
            return state.mapped;
        });
}

TEST_F(TodoEditor, TheEditorOfATaskIsDrawn)
{
    // VT_EDITOR_SHOTS names a folder for the pictures; run once more with
    // GTK_THEME=Adwaita:dark for the dark ones.
    Install({{"Home", "BEGIN:VTODO\r\nUID:seen\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260311T080000Z\r\n"
                      "DUE:20260312T160000Z\r\nSUMMARY:Write the report\r\nSTATUS:IN-PROCESS\r\n"
                      "PERCENT-COMPLETE:40\r\nPRIORITY:1\r\nEND:VTODO\r\n"}});
    CDialogComponent* editor = Open("seen");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ShowOnScreen(editor));
    // Being mapped does not mean being painted. The event loop gets time to draw before pixels are
    // read.
    xprobe::PumpFor(300);
    const wxRect rect = editor->GetScreenRect();
    // The pixel two points inside the window's corner serves as the background colour for the
    // search. An empty list means that no control was reported as undrawn.
    EXPECT_EQ(xprobe::UndrawnControls(editor, xprobe::ScreenPixel(rect.x + 2, rect.y + 2)), std::vector<std::string>{});
    const bool dark = CWindowImplOSX::IsDarkMode();
    xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS", dark ? "task-editor-dark.png" : "task-editor-light.png");
    Press(editor, C::ID_PAGE_ADDITIONAL);
    xprobe::PumpFor(200);
    xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS",
                              dark ? "task-editor-additional-dark.png" : "task-editor-additional-light.png");
}
// ---- the due date ----

// Without a due date a task cannot repeat: the repeat box stays off through
// every update of the window, and a click on it changes nothing.
TEST_F(TodoEditor, WithoutADueDateTheRepeatBoxStaysOff)
{
    Install({{"Home", "BEGIN:VTODO\r\nUID:undated\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                      "SUMMARY:Undated\r\nEND:VTODO\r\n"}},
            "ShowCustomizeTip=0\n");
    CDialogComponent* editor = Open("undated");
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(Ticked(editor, C::ID_TODO_DUE));
    wxCheckBox* repeat = Field<wxCheckBox>(editor, C::ID_REPEAT);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FALSE(repeat->IsEnabled());

    // A click on the box, on the recurrence page.
    ASSERT_TRUE(ShowOnScreen(editor));
    Press(editor, C::ID_PAGE_RECURRENCE);
    xprobe::PumpFor(300);
    // Opening the page must not count as an edit. With the flags at zero here, the check after the
    // click speaks for the click alone.
    ASSERT_EQ(editor->GetChangeFlags(), 0);
    const wxRect box = repeat->GetScreenRect();
    // A real mouse click through the X server, 8 pixels in from the left edge and halfway down,
    // where the box itself is drawn. A command event sent by code would bypass the toolkit's own
    // handling of a disabled control.
    ASSERT_TRUE(xprobe::XDoTool(wxString::Format("mousemove %d %d click 1", box.x + 8, box.y + box.height / 2)));
    xprobe::PumpFor(300);
    EXPECT_FALSE(repeat->IsChecked());
    EXPECT_EQ(editor->GetChangeFlags(), 0);

    // Updates the window makes for other fields.
    Select(editor, C::ID_STATUS, 2);
    EXPECT_FALSE(repeat->IsEnabled());
    // Sends the event for a chosen calendar without choosing another one. This runs the editor's
    // handler, which must not switch the repeat box on again.
    wxCommandEvent calendar(wxEVT_COMBOBOX, C::ID_CALENDAR);
    calendar.SetEventObject(editor->GetField(C::ID_CALENDAR));
    editor->GetEventHandler()->ProcessEvent(calendar);
    EXPECT_FALSE(repeat->IsEnabled());

    // With a due date it can be ticked; without one again it is off.
    Tick(editor, C::ID_TODO_DUE, true);
    EXPECT_TRUE(repeat->IsEnabled());
    Tick(editor, C::ID_REPEAT, true);
    // Turning the box off is not enough: a tick left behind would keep a recurrence on a task
    // without a due date, so the tick must go as well.
    Tick(editor, C::ID_TODO_DUE, false);
    EXPECT_FALSE(repeat->IsEnabled());
    EXPECT_FALSE(repeat->IsChecked());
}

// A task that is not completed loses a completion date it carries once its
// due date or time was changed; choosing the due time it had, or changing
// another field, keeps it.
TEST_F(TodoEditor, AChangedDueTakesTheCompletionDateOfATaskThatIsNotCompleted)
{
    const struct
    {
        const char* uid;
        // The edit made in the opened editor before it is saved. kept tells whether the completion
        // date must still be in the file afterwards.
        std::function<void(CDialogComponent*)> edit;
        bool kept;
    } cases[] = {
        {"due-date", [](CDialogComponent* e) { PickDate(e, C::ID_END_DATE, Local(2026, 3, 13)); }, false},
        {"due-time", [](CDialogComponent* e) { PickTime(e, C::ID_END_TIME, "18:00"); }, false},
        {"summary", [](CDialogComponent* e) { Type(e, C::ID_SUMMARY, "Water the garden"); }, true},
        {"same-due-time",
         [](CDialogComponent* e)
         {
             // Picks the time the task already has, so the due counts as unchanged. The new
             // summary is there to give the save something to write, because SaveAndWait() waits
             // for a changed file.
             PickTime(e, C::ID_END_TIME, "17:00");
             Type(e, C::ID_SUMMARY, "Water the garden");
         },
         true},
    };
    std::string tasks;
    // Each case gets its own task, with the case's name as its UID, and all of them sit in one
    // calendar. An edit in one case cannot affect the starting point of the next.
    for (const auto& c : cases)
        tasks += std::string("BEGIN:VTODO\r\nUID:") + c.uid +
                 "\r\nDTSTAMP:20260101T000000Z\r\nDUE;TZID=Europe/Berlin:20260312T170000\r\n"
                 "SUMMARY:Water the plants\r\nSTATUS:NEEDS-ACTION\r\nCOMPLETED:20260305T101500Z\r\nEND:VTODO\r\n";
    Install({{"Home", tasks}});
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Open(c.uid);
        ASSERT_NE(editor, nullptr) << c.uid;
        EXPECT_EQ(Selected(editor, C::ID_STATUS), 1) << c.uid;
        c.edit(editor);
        ASSERT_TRUE(SaveAndWait(editor, "Home")) << c.uid;
        const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], c_Extra);
        // An empty list means that the property is gone. Otherwise it must be the stored stamp,
        // 10:15 UTC on 5 March, and not the time of this save.
        EXPECT_EQ(FactsOf(facts, c.uid, "COMPLETED"),
                  c.kept ? std::vector<std::string>{"UTC:20260305T101500|"} : std::vector<std::string>{})
            << c.uid;
        EXPECT_EQ(FactsOf(facts, c.uid, "STATUS"), std::vector<std::string>{"NEEDS-ACTION|"}) << c.uid;
        ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); })) << c.uid;
    }
}
} // namespace
