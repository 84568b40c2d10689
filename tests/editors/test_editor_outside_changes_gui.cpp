// Editors open while another program rewrites the calendar file: the store
// reads the file again and merges it, then the user acts in the editor.
// What another program changed is never lost without a word, an item it
// deleted comes back only when the user says so, and the editor never
// touches a record the store has let go.
#include "DialogTodo.h"
#include "EditorTestSupport.h"

namespace
{
using C = CDialogComponent;

std::string Item(const std::string& kind, const std::string& uid, const std::string& body)
{
    return "BEGIN:" + kind + "\r\nUID:" + uid + "\r\n" + body + "END:" + kind + "\r\n";
}

const std::string c_Alpha = "DTSTAMP:20260301T090000Z\r\n"
                            "LAST-MODIFIED:20260301T090000Z\r\n"
                            "SEQUENCE:2\r\n"
                            "DTSTART;TZID=Europe/Berlin:20260312T140000\r\n"
                            "DTEND;TZID=Europe/Berlin:20260312T150000\r\n"
                            "SUMMARY:Alpha\r\n"
                            "LOCATION:Room 1\r\n"
                            "X-OTHER-APP-ID:7\r\n";

// Alpha as the other program leaves it: its own summary, location, or
// both, with the stamps it renews.
std::string TheirAlpha(const std::string& summary, const std::string& location)
{
    return "DTSTAMP:20260301T090000Z\r\n"
           "LAST-MODIFIED:20260309T120000Z\r\n"
           "SEQUENCE:3\r\n"
           "DTSTART;TZID=Europe/Berlin:20260312T140000\r\n"
           "DTEND;TZID=Europe/Berlin:20260312T150000\r\n"
           "SUMMARY:" +
           summary + "\r\nLOCATION:" + location + "\r\nX-OTHER-APP-ID:7\r\n";
}

const std::string c_Task = "DTSTAMP:20260301T090000Z\r\n"
                           "LAST-MODIFIED:20260301T090000Z\r\n"
                           "DUE;TZID=Europe/Berlin:20260312T170000\r\n"
                           "SUMMARY:Water the plants\r\n"
                           "STATUS:NEEDS-ACTION\r\n"
                           "RELATED-TO:garden\r\n"
                           "X-KDE-Ktimetracker-totalTaskTime:0\r\n";

// The value of the first property of that name among an item's lines;
// "(none)" without one, "(gone)" without the item.
std::string Value(const std::vector<std::string>& lines, const std::string& name)
{
    if (lines.empty())
        return "(gone)";
    for (const std::string& line : lines)
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            (line[name.size()] == ':' || line[name.size()] == ';'))
            return line.substr(line.find(':') + 1);
    return "(none)";
}

class OutsideChanges : public EditorFixture
{
protected:
    CDialogComponent* OpenEvent(const wxString& uid)
    {
        return dynamic_cast<CDialogComponent*>(m_Control->OpenEventDialog(uid, nullptr, false, wxString()));
    }
    CDialogComponent* OpenTask(const wxString& uid)
    {
        return dynamic_cast<CDialogComponent*>(
            m_Control->OpenTodoDialog(uid, TODO_SORT_ALPHABETICAL, nullptr, wxString(), wxString()));
    }
    // Another program writes the calendar file; the program notices it and
    // reads the file again, as its file monitor has it do, until the store
    // holds what the file says.
    void Rewrite(const std::string& calendar, const std::string& items, const std::function<bool()>& merged)
    {
        ASSERT_TRUE(WriteFile(m_Paths[calendar], c_Header + items + c_Footer));
        m_Control->ReloadComponents(wxString::FromUTF8(calendar.c_str()), true);
        ASSERT_TRUE(Pump(merged));
    }
    wxString StoredSummary(const wxString& uid)
    {
        CalendarComponent* stored = m_Store.GetComponent(uid);
        wxString summary;
        if (stored)
            CUtil::GetProperty(stored->m_Component, ICAL_SUMMARY_PROPERTY, summary);
        return stored ? summary : wxString("(gone)");
    }
    bool Open(CDialogComponent* editor)
    {
        const std::vector<CDialogComponent*> open = OpenEditors();
        return std::find(open.begin(), open.end(), editor) != open.end();
    }
    // Waits a moment for a write that should not come.
    bool Unchanged(const std::string& calendar, const std::string& before)
    {
        Pump([] { return false; }, 700);
        return File(calendar) == before;
    }
};
} // namespace

// The user and the other program both changed the summary; the other
// program changed the location too. The user is asked, and each answer
// does what it says; the location the user did not touch is the other
// program's in every case.
TEST_F(OutsideChanges, AFieldBothChangedIsAskedAbout)
{
    const struct
    {
        const char* name;
        int answer;
        const char* summary; // in the file after OK
        bool written;
    } cases[] = {
        {"keep mine", 5103, "Alpha (mine)", true},
        {"take theirs", 5104, "Alpha (theirs)", true},
        {"go on editing", 5101, "Alpha (theirs)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Paths.clear();
        m_Shown.clear();
        Install({{"Home", Item("VEVENT", "alpha", c_Alpha)}});
        CDialogComponent* editor = OpenEvent("alpha");
        ASSERT_NE(editor, nullptr);
        Rewrite("Home", Item("VEVENT", "alpha", TheirAlpha("Alpha (theirs)", "Room 9")),
                [&] { return StoredSummary("alpha") == "Alpha (theirs)"; });
        Type(editor, C::ID_SUMMARY, "Alpha (mine)");
        const std::string before = File("Home");
        m_Answers = {c.answer};
        Press(editor, C::ID_OK);
        ASSERT_EQ(m_Shown.size(), 1u);
        EXPECT_EQ(m_Shown[0].heading, "Another program changed the item while you edited it.");
        EXPECT_NE(m_Shown[0].text.Find("Summary"), wxNOT_FOUND) << m_Shown[0].text;
        EXPECT_EQ(m_Shown[0].text.Find("Location"), wxNOT_FOUND) << m_Shown[0].text;
        EXPECT_EQ(m_Shown[0].buttons, (std::vector<int>{5103, 5104, 5101}));
        if (c.written)
            ASSERT_TRUE(FileChanged("Home", before));
        else
            EXPECT_TRUE(Unchanged("Home", before));
        const std::vector<std::string> lines = ItemLines(File("Home"), "alpha");
        EXPECT_EQ(Value(lines, "SUMMARY"), c.summary);
        EXPECT_EQ(Value(lines, "LOCATION"), "Room 9");
        EXPECT_EQ(Value(lines, "X-OTHER-APP-ID"), "7");
        EXPECT_EQ(Value(lines, "SEQUENCE"), c.written ? "4" : "3");
        EXPECT_EQ(Open(editor), !c.written);
        if (!c.written)
        {
            // Told once: OK now writes the user's summary over theirs.
            m_Shown.clear();
            ASSERT_TRUE(Open(editor));
            Press(editor, C::ID_OK);
            ASSERT_TRUE(FileChanged("Home", before));
            EXPECT_TRUE(m_Shown.empty());
            EXPECT_EQ(Value(ItemLines(File("Home"), "alpha"), "SUMMARY"), "Alpha (mine)");
            EXPECT_EQ(Value(ItemLines(File("Home"), "alpha"), "LOCATION"), "Room 9");
        }
        ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));
        RemoveCalendars(m_Services);
        m_Installed = false;
    }
}

// Fields only one side changed merge without a question: the user's
// summary and the other program's location (and its properties) both reach
// the file. The same change made on both sides asks nothing either.
TEST_F(OutsideChanges, FieldsOnlyOneSideChangedMergeWithoutAQuestion)
{
    Install({{"Home", Item("VEVENT", "alpha", c_Alpha)}});
    CDialogComponent* editor = OpenEvent("alpha");
    ASSERT_NE(editor, nullptr);
    Rewrite("Home", Item("VEVENT", "alpha", TheirAlpha("Alpha", "Room 9")),
            [&]
            {
                CalendarComponent* stored = m_Store.GetComponent("alpha");
                wxString location;
                return stored && CUtil::GetProperty(stored->m_Component, ICAL_LOCATION_PROPERTY, location) &&
                       location == "Room 9";
            });
    Type(editor, C::ID_SUMMARY, "Alpha moved");
    std::string before = File("Home");
    Press(editor, C::ID_OK);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_TRUE(m_Shown.empty());
    std::vector<std::string> lines = ItemLines(File("Home"), "alpha");
    EXPECT_EQ(Value(lines, "SUMMARY"), "Alpha moved");
    EXPECT_EQ(Value(lines, "LOCATION"), "Room 9");
    EXPECT_EQ(Value(lines, "X-OTHER-APP-ID"), "7");
    ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));

    // Both typed the same summary: nothing to choose between.
    editor = OpenEvent("alpha");
    ASSERT_NE(editor, nullptr);
    Rewrite("Home", Item("VEVENT", "alpha", TheirAlpha("Same words", "Room 9")),
            [&] { return StoredSummary("alpha") == "Same words"; });
    Type(editor, C::ID_SUMMARY, "Same words");
    before = File("Home");
    Press(editor, C::ID_OK);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_EQ(Value(ItemLines(File("Home"), "alpha"), "SUMMARY"), "Same words");
}

// The item was deleted by another program while the editor was open: OK
// asks; "Save again" writes it back under its old UID with everything it
// had; "Drop changes" closes the editor and leaves the file as the other
// program wrote it; Escape goes back to editing.
TEST_F(OutsideChanges, AnItemDeletedElsewhereComesBackOnlyWhenTheUserSaysSo)
{
    const struct
    {
        const char* name;
        int answer;
        bool back;       // the item is in the file again
        bool editorOpen; // afterwards
    } cases[] = {
        {"save again", 5103, true, false},
        {"drop the edit", 5104, false, false},
        {"go on editing", 5101, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Paths.clear();
        m_Shown.clear();
        Install({{"Home", Item("VEVENT", "alpha", c_Alpha) + Item("VEVENT", "beta", c_Alpha)}});
        CDialogComponent* editor = OpenEvent("alpha");
        ASSERT_NE(editor, nullptr);
        Type(editor, C::ID_SUMMARY, "Alpha (mine)");
        Rewrite("Home", Item("VEVENT", "beta", c_Alpha), [&] { return !m_Store.GetComponent("alpha"); });
        const std::string before = File("Home");
        m_Answers = {c.answer};
        Press(editor, C::ID_OK);
        ASSERT_EQ(m_Shown.size(), 1u);
        EXPECT_EQ(m_Shown[0].heading, "The event was deleted by another program.");
        EXPECT_EQ(m_Shown[0].buttons, (std::vector<int>{5103, 5104}));
        if (c.back)
            ASSERT_TRUE(FileChanged("Home", before));
        else
            EXPECT_TRUE(Unchanged("Home", before));
        const std::vector<std::string> lines = ItemLines(File("Home"), "alpha");
        EXPECT_EQ(Value(lines, "SUMMARY"), c.back ? "Alpha (mine)" : "(gone)");
        if (c.back)
        {
            EXPECT_EQ(Value(lines, "LOCATION"), "Room 1");
            EXPECT_EQ(Value(lines, "X-OTHER-APP-ID"), "7");
            EXPECT_EQ(Value(lines, "DTSTART"), "20260312T140000");
        }
        EXPECT_EQ(Value(ItemLines(File("Home"), "beta"), "SUMMARY"), "Alpha");
        EXPECT_TRUE(Pump([&] { return Open(editor) == c.editorOpen; }));
        if (c.editorOpen)
            EXPECT_NE(editor->GetChangeFlags(), 0);
        for (CDialogComponent* open : OpenEditors())
            open->Destroy();
        ASSERT_TRUE(Pump([&] { return OpenEditors().empty(); }));
        RemoveCalendars(m_Services);
        m_Installed = false;
    }
}

// The task editor: the task is changed elsewhere in a field the user did
// not touch (merged), then deleted elsewhere and saved again with the Save
// command, which keeps the editor open on the item.
TEST_F(OutsideChanges, TheTaskEditorMergesAndRestoresTheSameWay)
{
    Install({{"Home", Item("VTODO", "task-1", c_Task)}});
    CDialogComponent* editor = OpenTask("task-1");
    ASSERT_NE(editor, nullptr);
    std::string other = c_Task;
    other.replace(other.find("STATUS:NEEDS-ACTION"), 19, "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40");
    other.replace(other.find("LAST-MODIFIED:20260301"), 22, "LAST-MODIFIED:20260309");
    Rewrite("Home", Item("VTODO", "task-1", other),
            [&] { return m_Store.GetComponent("task-1") &&
                         CCalendarManager::GetComponentStatus(m_Store.GetComponent("task-1")) ==
                             ICAL_STATUS_INPROCESS; });
    Type(editor, C::ID_SUMMARY, "Water the plants twice");
    std::string before = File("Home");
    Menu(editor, C::ID_MENU_SAVE);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_TRUE(m_Shown.empty());
    std::vector<std::string> lines = ItemLines(File("Home"), "task-1");
    EXPECT_EQ(Value(lines, "SUMMARY"), "Water the plants twice");
    EXPECT_EQ(Value(lines, "STATUS"), "IN-PROCESS");
    EXPECT_EQ(Value(lines, "PERCENT-COMPLETE"), "40");
    EXPECT_EQ(Value(lines, "RELATED-TO"), "garden");
    ASSERT_TRUE(Open(editor));

    Rewrite("Home", "", [&] { return !m_Store.GetComponent("task-1"); });
    Type(editor, C::ID_SUMMARY, "Water the plants at last");
    before = File("Home");
    m_Answers = {5103};
    Menu(editor, C::ID_MENU_SAVE);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "The task was deleted by another program.");
    ASSERT_TRUE(FileChanged("Home", before));
    lines = ItemLines(File("Home"), "task-1");
    EXPECT_EQ(Value(lines, "SUMMARY"), "Water the plants at last");
    EXPECT_EQ(Value(lines, "X-KDE-Ktimetracker-totalTaskTime"), "0");
    EXPECT_EQ(Value(lines, "RELATED-TO"), "garden");
    EXPECT_TRUE(Open(editor));
    EXPECT_NE(m_Store.GetComponent("task-1"), nullptr);
}

// While one of the editor's own questions is open the store may let the
// item go: the editor acts on what it looks up afterwards. Deleting an
// item that went meanwhile, and a conflict question during which the item
// is deleted (then asked about as deleted).
TEST_F(OutsideChanges, TheItemGoesWhileAQuestionIsOpen)
{
    Install({{"Home", Item("VEVENT", "alpha", c_Alpha) + Item("VEVENT", "beta", c_Alpha)}});
    CDialogComponent* editor = OpenEvent("alpha");
    ASSERT_NE(editor, nullptr);
    m_Services.m_WhileShown = [&]
    {
        Rewrite("Home", Item("VEVENT", "beta", c_Alpha), [&] { return !m_Store.GetComponent("alpha"); });
    };
    m_Services.m_QuestionAnswer = 5103;
    Press(editor, C::ID_DELETE);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Are you sure you want to delete the event?");
    EXPECT_TRUE(Pump([&] { return !Open(editor); }));
    EXPECT_EQ(Value(ItemLines(File("Home"), "alpha"), "SUMMARY"), "(gone)");
    EXPECT_EQ(Value(ItemLines(File("Home"), "beta"), "SUMMARY"), "Alpha");

    m_Shown.clear();
    editor = OpenEvent("beta");
    ASSERT_NE(editor, nullptr);
    Rewrite("Home", Item("VEVENT", "beta", TheirAlpha("Beta (theirs)", "Room 1")),
            [&] { return StoredSummary("beta") == "Beta (theirs)"; });
    Type(editor, C::ID_SUMMARY, "Beta (mine)");
    m_WhileShown = [&](const Shown& shown)
    {
        if (shown.heading == "Another program changed the item while you edited it.")
            Rewrite("Home", "", [&] { return !m_Store.GetComponent("beta"); });
    };
    m_Answers = {5103, 5104};
    Press(editor, C::ID_OK);
    ASSERT_EQ(m_Shown.size(), 2u);
    EXPECT_EQ(m_Shown[1].heading, "The event was deleted by another program.");
    EXPECT_TRUE(Pump([&] { return !Open(editor); }));
    // The file as the other program left it.
    EXPECT_TRUE(Unchanged("Home", c_Header + c_Footer));
    EXPECT_EQ(Value(ItemLines(File("Home"), "beta"), "SUMMARY"), "(gone)");
}

// Another program deleted the item and the program has not read the file
// again (as while a dialog keeps it busy): OK writes nothing back, the
// editor that waits for the write stays open with the reason, and the store
// lets the item go. OK again asks as for any deleted item; "Save again"
// writes it.
TEST_F(OutsideChanges, AnItemDeletedBeforeTheProgramNoticedComesBackOnlyWhenSavedAgain)
{
    Install({{"Home", Item("VEVENT", "alpha", c_Alpha) + Item("VEVENT", "beta", c_Alpha)}},
            "KeepEditorOpenDuringUpdate=1\n");
    CDialogComponent* editor = OpenEvent("alpha");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Alpha (mine)");
    ASSERT_TRUE(WriteFile(m_Paths["Home"], c_Header + Item("VEVENT", "beta", c_Alpha) + c_Footer));
    Press(editor, C::ID_OK);
    ASSERT_TRUE(Pump([&] { return !editor->IsWaitingForWrite(); }));
    EXPECT_TRUE(Open(editor));
    EXPECT_NE(editor->GetChangeFlags(), 0);
    EXPECT_TRUE(editor->GetInfoText().Contains("removed")) << editor->GetInfoText().utf8_str();
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_EQ(Value(ItemLines(File("Home"), "alpha"), "SUMMARY"), "(gone)");
    EXPECT_EQ(Value(ItemLines(File("Home"), "beta"), "SUMMARY"), "Alpha");
    ASSERT_TRUE(Pump(
        [&]
        {
            bool written = true;
            m_Store.FlushComponents(written);
            return !m_Store.GetComponent("alpha");
        }));

    const std::string before = File("Home");
    m_Answers = {5103};
    Press(editor, C::ID_OK);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "The event was deleted by another program.");
    ASSERT_TRUE(FileChanged("Home", before));
    ASSERT_TRUE(Pump([&] { return !Open(editor); }));
    const std::vector<std::string> lines = ItemLines(File("Home"), "alpha");
    EXPECT_EQ(Value(lines, "SUMMARY"), "Alpha (mine)");
    EXPECT_EQ(Value(lines, "LOCATION"), "Room 1");
    EXPECT_EQ(Value(lines, "X-OTHER-APP-ID"), "7");
    EXPECT_EQ(Value(ItemLines(File("Home"), "beta"), "SUMMARY"), "Alpha");
}
