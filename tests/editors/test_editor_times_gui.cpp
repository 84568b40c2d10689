// The editors' dates and times on calendar files in the shapes Google,
// Outlook and Apple export them, on a machine in UTC and on one in
// Pacific/Auckland: exceptions added in the series' own zone and moved
// with its start, dates typed into the pickers, the recurrence page
// prepared for the day it repeats, the yearly question's answer, and what
// the event and task editors write, expanded by python3-dateutil, against
// what the page showed.
#include "EditorTestSupport.h"
#include "DialogTodo.h"

#include <wx/combo.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include <functional>
#include <set>

namespace
{
using C = CDialogComponent;

// A weekly series as each program exports it: the file, the series' UID
// and the zone whose clock its times are (empty: floating).
struct Export
{
    const char* m_File;
    const char* m_Uid;
    const char* m_Zone;
};
const Export c_Google = {"google-weekly-berlin.ics", "4k2v9h3mq1s7c0b8e5r6t2y9u1@google.com",
                         "Europe/Berlin"};
const Export c_Outlook = {
    "outlook-weekly-sydney.ics",
    "040000008200E00074C5B7101A82E0080000000060F1A3C2D7B7DC01000000000000000010000000A5C3E1F2B4"
    "D6071829304A5B6C7D8E9F",
    "Australia/Sydney"};
const Export c_Apple = {"apple-weekly-floating.ics", "7D9B1C52-3F4A-4E21-9C8B-2A6E5F0D1B3C", ""};
const Export c_Exports[] = {c_Google, c_Outlook, c_Apple};

// A clock text of the facts (YYYYMMDDTHHMMSS) moved by whole minutes, as
// clock arithmetic (no zone) gives it.
std::string Moved(const std::string& clock, int minutes)
{
    icaltimetype time = icaltime_from_string(clock.c_str());
    icaltime_adjust(&time, 0, 0, minutes, 0);
    char text[32];
    snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", time.year, time.month, time.day, time.hour,
             time.minute, time.second);
    return text;
}

std::string ClockText(const wxDateTime& time, bool date)
{
    return (time.Format(date ? "%Y%m%d" : "%Y%m%dT%H%M%S")).ToStdString();
}

wxTextCtrl* PickerText(wxWindow* picker)
{
    for (wxWindow* child : picker->GetChildren())
        if (wxComboCtrl* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo->GetTextCtrl();
    return nullptr;
}

class EditorTimes : public EditorFixture, public testing::WithParamInterface<const char*>
{
protected:
    const char* Zone() const override { return GetParam(); }
    // Late in 2026: the exports' series are under way.
    wxDateTime Now() const override { return Local(2026, 11, 20, 12, 0); }

    // The calendar "Work" holds the export as the program exported it.
    void InstallExport(const Export& file)
    {
        Install({{"Work", ""}}, "ShowCustomizeTip=0\n");
        ASSERT_TRUE(
            WriteFile(m_Paths["Work"], ReadFile(VT_TEST_DATA "/editors/" + std::string(file.m_File))));
        Reload();
        ASSERT_NE(m_Store.GetComponent(wxString::FromUTF8(file.m_Uid)), nullptr) << file.m_File;
    }
    // The zone the facts show an export's occurrences in.
    static std::string ClockZone(const Export& file) { return *file.m_Zone ? file.m_Zone : "UTC"; }

    CDialogComponent* OpenEvent(const std::string& uid, const wxDateTime* date = nullptr)
    {
        return dynamic_cast<CDialogComponent*>(
            m_Control->OpenEventDialog(wxString::FromUTF8(uid.c_str()), date, date != nullptr, wxString()));
    }
    CDialogComponent* NewEvent(const wxDateTime& day)
    {
        return dynamic_cast<CDialogComponent*>(
            m_Control->OpenEventDialog(wxString(), &day, true, wxString()));
    }
    CDialogComponent* OpenTask(const std::string& uid)
    {
        return dynamic_cast<CDialogComponent*>(m_Control->OpenTodoDialog(
            wxString::FromUTF8(uid.c_str()), TODO_SORT_ALPHABETICAL, nullptr, wxString(), wxString()));
    }
    bool SaveAndWait(CDialogComponent* editor, const std::string& calendar = "Work")
    {
        const std::string before = File(calendar);
        Press(editor, C::ID_OK);
        return FileChanged(calendar, before);
    }
    bool MenuSaveAndWait(CDialogComponent* editor, const std::string& calendar)
    {
        const std::string before = File(calendar);
        Menu(editor, C::ID_MENU_SAVE);
        return FileChanged(calendar, before);
    }
    // The UID of the one item of a calendar the test made.
    std::string NewUid(const std::string& calendar)
    {
        for (const std::string& fact : IcsFacts(m_Paths[calendar]))
            if (fact.find("|KIND|") != std::string::npos)
                return fact.substr(0, fact.find('|'));
        return std::string();
    }

    static wxString TimeText(int hour, int minute)
    {
        return CUtil::FormatTime(Local(2026, 1, 1, hour, minute));
    }
    static wxCheckBox* Weekday(CDialogComponent* editor, int weekday)
    {
        // Monday 1020 ... Saturday 1025, Sunday 1026.
        return Field<wxCheckBox>(editor, weekday == 0 ? C::ID_SUNDAY : C::ID_MONDAY + weekday - 1);
    }
    static std::vector<wxString> ExceptionList(CDialogComponent* editor)
    {
        std::vector<wxString> shown;
        if (wxListBox* list = Field<wxListBox>(editor, C::ID_EXCEPTIONS))
            for (unsigned i = 0; i < list->GetCount(); i++)
                shown.push_back(list->GetString(i));
        return shown;
    }

    // Types a date into a picker's text as a person does, one character
    // after the other; `each` runs after every character.
    static void TypeDate(CDialogComponent* editor, int id, const wxDateTime& date,
                         const std::function<void()>& each)
    {
        wxDatePickerCtrl* picker = Field<wxDatePickerCtrl>(editor, id);
        ASSERT_NE(picker, nullptr);
        wxTextCtrl* text = PickerText(picker);
        ASSERT_NE(text, nullptr);
        // The text the picker shows for the date is what the user types.
        const wxString typed = date.Format(PickerFormat(picker));
        for (size_t length = 1; length <= typed.length(); length++)
        {
            text->SetValue(typed.Left(length));
            each();
        }
    }
    // The picker's own format, found from the text it shows for a date.
    static wxString PickerFormat(wxDatePickerCtrl* picker)
    {
        const wxDateTime kept = picker->GetValue();
        picker->SetValue(Local(2031, 11, 22));
        wxString format = PickerText(picker)->GetValue();
        picker->SetValue(kept);
        format.Replace("2031", "%Y");
        format.Replace("11", "%m");
        format.Replace("22", "%d");
        return format;
    }
    static void LeaveDate(CDialogComponent* editor, int id)
    {
        wxWindow* picker = editor->GetField(id);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, picker->GetId());
        leave.SetEventObject(picker);
        picker->GetEventHandler()->ProcessEvent(leave);
    }

    // The occurrences the editor shows: its start (a task's due) repeated
    // as the recurrence page says, less the days its exception list names,
    // each as the clock of the fields (a date for an all-day item). Daily
    // and weekly rules, ending after a count or by a date.
    static std::vector<std::string> PageOccurrences(CDialogComponent* editor)
    {
        const bool allDay = Field<wxCheckBox>(editor, C::ID_ALL_DAY)->IsChecked();
        const wxDateTime start = editor->IsTodoEditor() ? editor->GetEnd(false) : editor->GetStart();
        const int frequency = Field<wxComboBox>(editor, C::ID_FREQUENCY)->GetSelection();
        const int interval = Field<wxSpinCtrl>(editor, C::ID_INTERVAL)->GetValue();
        const int count = Field<wxRadioButton>(editor, C::ID_END_AFTER)->GetValue()
                              ? Field<wxSpinCtrl>(editor, C::ID_COUNT)->GetValue()
                              : 0;
        const wxDateTime until =
            Field<wxRadioButton>(editor, C::ID_END_BY)->GetValue() ? Date(editor, C::ID_UNTIL) : wxDateTime();
        std::set<wxString> excluded;
        for (const wxString& day : ExceptionList(editor))
            excluded.insert(day);
        std::vector<std::string> shown;
        if (!Field<wxCheckBox>(editor, C::ID_REPEAT)->IsChecked() || (count == 0 && !until.IsValid()))
            return shown;
        // Weeks begin on Monday.
        const wxDateTime first(start.GetDay(), start.GetMonth(), start.GetYear(), 12);
        const wxDateTime weekStart = first - wxDateSpan::Days((first.GetWeekDay() + 6) % 7);
        int made = 0;
        for (int k = 0; k < 1000; k++)
        {
            const wxDateTime day = first + wxDateSpan::Days(k);
            bool on = false;
            if (frequency == 0)
                on = k % interval == 0;
            else if (frequency == 1)
                on = Weekday(editor, day.GetWeekDay())->IsChecked() &&
                     ((day - weekStart).GetDays() / 7) % interval == 0;
            if (!on)
                continue;
            if (until.IsValid() && wxDateTime(day).ResetTime() > wxDateTime(until).ResetTime())
                break;
            made++;
            if (!excluded.count(day.Format("%x")))
            {
                wxDateTime occurrence(day.GetDay(), day.GetMonth(), day.GetYear(), start.GetHour(),
                                      start.GetMinute());
                shown.push_back(ClockText(occurrence, allDay));
            }
            if (count > 0 && made == count)
                break;
        }
        return shown;
    }
};

INSTANTIATE_TEST_SUITE_P(MachineZones, EditorTimes, testing::Values("UTC", "Pacific/Auckland"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST_P(EditorTimes, AnExceptionAddedInTheEditorLeavesOutTheOccurrenceOfItsDayInTheSeriesOwnZone)
{
    for (const Export& file : c_Exports)
    {
        InstallExport(file);
        // Enough occurrences that 31 December is not the last of any.
        const std::vector<std::string> before =
            Only(SeriesFacts(m_Paths["Work"], file.m_Uid, 20, ClockZone(file)), "CLK");
        std::vector<std::string> expected;
        for (const std::string& clock : before)
            if (clock.compare(0, 8, "20261231") != 0)
                expected.push_back(clock);
        ASSERT_EQ(expected.size() + 1, before.size()) << file.m_File << ::testing::PrintToString(before);

        CDialogComponent* editor = OpenEvent(file.m_Uid);
        ASSERT_NE(editor, nullptr) << file.m_File;
        const size_t listed = ExceptionList(editor).size();
        Press(editor, C::ID_PAGE_RECURRENCE);
        PickDate(editor, C::ID_EXCEPTION_DATE, Local(2026, 12, 31));
        Press(editor, C::ID_EXCEPTION_ADD);
        ASSERT_EQ(ExceptionList(editor).size(), listed + 1) << file.m_File;
        EXPECT_EQ(ExceptionList(editor).back(), Local(2026, 12, 31).Format("%x")) << file.m_File;
        ASSERT_TRUE(SaveAndWait(editor)) << file.m_File;

        // The EXDATE names the occurrence's own start, in DTSTART's form.
        const std::vector<std::string> item = ItemLines(File("Work"), file.m_Uid);
        const std::vector<std::string> start = Named(item, "DTSTART");
        ASSERT_EQ(start.size(), 1u) << file.m_File;
        // (A parameter value may stand in quotes or not.)
        std::string form = start[0].substr(7, start[0].rfind(':') - 7);
        form.erase(std::remove(form.begin(), form.end(), '"'), form.end());
        std::vector<std::string> exdates = Named(item, "EXDATE");
        for (std::string& exdate : exdates)
            exdate.erase(std::remove(exdate.begin(), exdate.end(), '"'), exdate.end());
        EXPECT_NE(std::find(exdates.begin(), exdates.end(), "EXDATE" + form + ":20261231T083000"),
                  exdates.end())
            << file.m_File << ::testing::PrintToString(item);
        std::vector<std::string> after =
            Only(SeriesFacts(m_Paths["Work"], file.m_Uid, 20, ClockZone(file)), "CLK");
        ASSERT_FALSE(after.empty()) << file.m_File;
        after.pop_back();
        EXPECT_EQ(after, expected) << file.m_File;
    }
}

TEST_P(EditorTimes, WhenTheStartMovesEveryExcludedOccurrenceStaysExcluded)
{
    // The start moves half an hour later, or a day later: every occurrence
    // moves with it, the excluded ones (one moved away by a drag, whose
    // copy stays where it was put) included; an exclusion that named no
    // occurrence stays as it was written.
    const struct
    {
        const char* name;
        int minutes;
    } moves[] = {{"time", 30}, {"day", 24 * 60}};
    for (const Export& file : c_Exports)
        for (const auto& move : moves)
        {
            const std::string what = std::string(file.m_File) + " " + move.name;
            InstallExport(file);
            const std::string text = File("Work");
            const std::vector<std::string> factsBefore =
                SeriesFacts(m_Paths["Work"], file.m_Uid, 14, ClockZone(file));
            const std::vector<std::string> before = Only(factsBefore, "CLK");
            const std::string staleLine = "EXDATE;TZID=Europe/Berlin:20261210T070000";
            const std::vector<std::string> lines = ItemLines(text, file.m_Uid);
            const bool stale = std::find(lines.begin(), lines.end(), staleLine) != lines.end();

            CDialogComponent* editor = OpenEvent(file.m_Uid);
            ASSERT_NE(editor, nullptr) << what;
            const std::vector<wxString> listed = ExceptionList(editor);
            if (move.minutes == 30)
            {
                // A row chosen in the list stays chosen.
                wxListBox* list = Field<wxListBox>(editor, C::ID_EXCEPTIONS);
                list->SetSelection(0);
                PickTime(editor, C::ID_START_TIME, TimeText(9, 0));
                EXPECT_TRUE(list->IsSelected(0)) << what;
                list->Deselect(0);
            }
            else
            {
                PickDate(editor, C::ID_START_DATE, editor->GetStart() + wxDateSpan::Day());
                // The page repeats on the new day, and the list shows where the
                // exceptions go.
                const int weekday = editor->GetStart().GetWeekDay();
                EXPECT_TRUE(Weekday(editor, weekday)->IsChecked()) << what;
                EXPECT_FALSE(Weekday(editor, weekday)->IsEnabled()) << what;
                EXPECT_FALSE(Weekday(editor, (weekday + 6) % 7)->IsChecked()) << what;
                const std::vector<wxString> shown = ExceptionList(editor);
                ASSERT_EQ(shown.size(), listed.size()) << what;
                for (size_t i = 0; i < shown.size(); i++)
                {
                    wxDateTime day;
                    day.ParseFormat(listed[i], "%x");
                    // The last exclusion of the Google series named no
                    // occurrence: it stays on its day.
                    const bool stays = stale && i + 1 == shown.size();
                    EXPECT_EQ(shown[i], stays ? listed[i] : (day + wxDateSpan::Day()).Format("%x"))
                        << what << " " << i;
                }
            }
            ASSERT_TRUE(SaveAndWait(editor)) << what;

            std::vector<std::string> expected;
            for (const std::string& clock : before)
                expected.push_back(Moved(clock, move.minutes));
            const std::vector<std::string> factsAfter =
                SeriesFacts(m_Paths["Work"], file.m_Uid, 14, ClockZone(file));
            EXPECT_EQ(Only(factsAfter, "CLK"), expected) << what << ::testing::PrintToString(factsAfter);
            EXPECT_EQ(Only(factsAfter, "END"),
                      std::vector<std::string>{Moved(Only(factsBefore, "END").at(0), move.minutes)})
                << what;
            const std::vector<std::string> item = ItemLines(File("Work"), file.m_Uid);
            EXPECT_EQ(std::find(item.begin(), item.end(), staleLine) != item.end(), stale) << what;
            // The copy a drag made is not touched.
            EXPECT_EQ(ItemLines(File("Work"), "moved-standup-20261203"),
                      ItemLines(text, "moved-standup-20261203"));
        }
}

TEST_P(EditorTimes, ATypedDateMovesTheLinkedDateOnlyWhenItIsWhole)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    const wxDateTime day = Local(2026, 12, 26);
    CDialogComponent* editor = NewEvent(day);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Holiday party");
    Tick(editor, C::ID_ALL_DAY, true);
    const wxDateTime start = editor->GetStart();
    ASSERT_TRUE(start.IsSameDate(day));

    // While "12/23/2026" is typed into the end, the start stays.
    int steps = 0;
    TypeDate(editor, C::ID_END_DATE, Local(2026, 12, 23),
             [&]
             {
                 steps++;
                 EXPECT_EQ(editor->GetStart(), start) << "after " << steps << " characters";
             });
    EXPECT_GT(steps, 8);
    // Leaving the finished date: the start follows it back.
    LeaveDate(editor, C::ID_END_DATE);
    EXPECT_TRUE(editor->GetStart().IsSameDate(Local(2026, 12, 23))) << editor->GetStart().FormatISOCombined();
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 12, 23)));

    // A year no editor takes is refused with a message, and nothing moves.
    const size_t messages = m_Services.m_Messages.size();
    wxTextCtrl* text = PickerText(editor->GetField(C::ID_END_DATE));
    const wxString whole = text->GetValue();
    text->SetValue(whole.Left(whole.length() - 3));
    LeaveDate(editor, C::ID_END_DATE);
    ASSERT_EQ(m_Services.m_Messages.size(), messages + 1);
    EXPECT_EQ(m_Services.m_Messages.back().m_Kind, "warning");
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 12, 23)));
    EXPECT_TRUE(editor->GetStart().IsSameDate(Local(2026, 12, 23)));

    // Saving right after typing (no field left) takes the typed date whole.
    TypeDate(editor, C::ID_START_DATE, Local(2026, 12, 22), [] {});
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> item = ItemLines(File("Home"), NewUid("Home"));
    const std::vector<std::string> dtstart = Named(item, "DTSTART");
    ASSERT_EQ(dtstart.size(), 1u) << ::testing::PrintToString(item);
    EXPECT_EQ(dtstart[0], "DTSTART;VALUE=DATE:20261222");

    // A date typed just before closing is asked about like any change.
    editor = OpenEvent(NewUid("Home"));
    ASSERT_NE(editor, nullptr);
    TypeDate(editor, C::ID_END_DATE, Local(2026, 12, 29), [] {});
    m_Shown.clear();
    m_Answers = {5101};
    Press(editor, C::ID_CANCEL);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Do you want to save the changes?");
    EXPECT_TRUE(Date(editor, C::ID_END_DATE).IsSameDate(Local(2026, 12, 29)));
    const std::vector<CDialogComponent*> open = OpenEditors();
    EXPECT_NE(std::find(open.begin(), open.end(), editor), open.end());
}

TEST_P(EditorTimes, ATypedDueDateOfATaskMovesNothingHalfway)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    CDialogComponent* editor = OpenTask("");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Tax return");
    Tick(editor, C::ID_TODO_START, true);
    Tick(editor, C::ID_TODO_DUE, true);
    Tick(editor, C::ID_ALL_DAY, true);
    PickDate(editor, C::ID_START_DATE, Local(2026, 12, 28));
    const wxDateTime start = editor->GetStart();
    TypeDate(editor, C::ID_END_DATE, Local(2026, 12, 30), [&] { EXPECT_EQ(editor->GetStart(), start); });
    LeaveDate(editor, C::ID_END_DATE);
    EXPECT_TRUE(editor->GetStart().IsSameDate(Local(2026, 12, 28)));
    EXPECT_TRUE(editor->GetEnd(false).IsSameDate(Local(2026, 12, 30)));
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> item = ItemLines(File("Home"), NewUid("Home"));
    EXPECT_EQ(Named(item, "DUE"), std::vector<std::string>{"DUE;VALUE=DATE:20261230"})
        << ::testing::PrintToString(item);
    EXPECT_EQ(Named(item, "DTSTART"), std::vector<std::string>{"DTSTART;VALUE=DATE:20261228"});
}

TEST_P(EditorTimes, AnEndThatPullsTheStartToAnotherDayMovesTheRepeatWithIt)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    // A Wednesday, repeated weekly; the end picked on the Monday before.
    const wxDateTime wednesday = Local(2026, 12, 16);
    CDialogComponent* editor = NewEvent(wednesday);
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Choir");
    Tick(editor, C::ID_REPEAT, true);
    Select(editor, C::ID_FREQUENCY, 1);
    Radio(editor, C::ID_END_AFTER);
    Spin(editor, C::ID_COUNT, 3);
    ASSERT_TRUE(Weekday(editor, 3)->IsChecked());
    PickDate(editor, C::ID_END_DATE, Local(2026, 12, 14));
    ASSERT_TRUE(editor->GetStart().IsSameDate(Local(2026, 12, 14)));
    EXPECT_TRUE(Weekday(editor, 1)->IsChecked());
    EXPECT_FALSE(Weekday(editor, 1)->IsEnabled());
    EXPECT_FALSE(Weekday(editor, 3)->IsChecked());
    const std::vector<std::string> shown = PageOccurrences(editor);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::string uid = NewUid("Home");
    const std::vector<std::string> facts = SeriesFacts(m_Paths["Home"], uid, 10, GetParam());
    EXPECT_EQ(Only(facts, "CLK"), shown) << ::testing::PrintToString(facts);
    // Three Mondays from the 14th.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].substr(0, 8), "20261214");
    EXPECT_EQ(shown[2].substr(0, 8), "20261228");
}

TEST_P(EditorTimes, YesToTheYearlyQuestionOnALaterSaveIsWritten)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    CDialogComponent* editor = NewEvent(Local(2026, 5, 7));
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Anna");
    Tick(editor, C::ID_ALL_DAY, true);
    dynamic_cast<wxBitmapComboBox*>(editor->GetField(C::ID_CATEGORY))->SetValue("Birthday");
    // "No" the first time: saved without a rule.
    m_Services.m_QuestionAnswer = 5104;
    ASSERT_TRUE(MenuSaveAndWait(editor, "Home"));
    const std::string uid = NewUid("Home");
    EXPECT_TRUE(Named(ItemLines(File("Home"), uid), "RRULE").empty());
    // "Yes" on the next save: every year on the start's day.
    m_Services.m_QuestionAnswer = 5103;
    Type(editor, C::ID_LOCATION, "Garden");
    ASSERT_TRUE(MenuSaveAndWait(editor, "Home"));
    EXPECT_EQ(Only(SeriesFacts(m_Paths["Home"], uid, 3, GetParam()), "CLK"),
              (std::vector<std::string>{"20260507", "20270507", "20280507"}));
    EXPECT_EQ(m_Services.m_Messages.size(), 2u);
    // The question has its answer: it is not asked again.
    Type(editor, C::ID_LOCATION, "Terrace");
    ASSERT_TRUE(MenuSaveAndWait(editor, "Home"));
    EXPECT_EQ(m_Services.m_Messages.size(), 2u);
    EXPECT_EQ(Named(ItemLines(File("Home"), uid), "RRULE").size(), 1u);
}

TEST_P(EditorTimes, ANewTasksRepeatPageIsPreparedForItsDueDate)
{
    Install({{"Home", ""}}, "ShowCustomizeTip=0\n");
    CDialogComponent* editor = OpenTask("");
    ASSERT_NE(editor, nullptr);
    Type(editor, C::ID_SUMMARY, "Water the plants");
    Tick(editor, C::ID_TODO_DUE, true);
    Tick(editor, C::ID_REPEAT, true);
    const wxDateTime due = Date(editor, C::ID_END_DATE);
    ASSERT_TRUE(due.IsSameDate(CClock::Today()));
    // Monthly: the choices of the due's day are offered.
    ASSERT_EQ(Field<wxComboBox>(editor, C::ID_FREQUENCY)->GetSelection(), 2);
    wxRadioButton* sameDay = Field<wxRadioButton>(editor, C::ID_MONTHLY_FIRST);
    EXPECT_TRUE(sameDay->IsShown());
    EXPECT_NE(sameDay->GetLabel().Find(CUtil::GetOrdinalNumber(due.GetDay())), wxNOT_FOUND)
        << (sameDay->GetLabel()).ToStdString();
    EXPECT_TRUE(Field<wxRadioButton>(editor, C::ID_MONTHLY_FIRST + 1)->IsShown());
    // Weekly: on the due's weekday, which stays ticked; a new due moves it.
    Select(editor, C::ID_FREQUENCY, 1);
    EXPECT_TRUE(Weekday(editor, due.GetWeekDay())->IsChecked());
    EXPECT_FALSE(Weekday(editor, due.GetWeekDay())->IsEnabled());
    PickDate(editor, C::ID_END_DATE, due + wxDateSpan::Days(2));
    const int weekday = (due.GetWeekDay() + 2) % 7;
    EXPECT_TRUE(Weekday(editor, weekday)->IsChecked());
    EXPECT_FALSE(Weekday(editor, due.GetWeekDay())->IsChecked());
    Radio(editor, C::ID_END_AFTER);
    Spin(editor, C::ID_COUNT, 2);
    const std::vector<std::string> shown = PageOccurrences(editor);
    ASSERT_TRUE(SaveAndWait(editor, "Home"));
    const std::vector<std::string> facts = SeriesFacts(m_Paths["Home"], NewUid("Home"), 5, GetParam());
    EXPECT_EQ(Only(facts, "CLK"), shown) << ::testing::PrintToString(facts);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_P(EditorTimes, TheExceptionPickerOffersTheOccurrenceTheEditorWasOpenedOn)
{
    for (const Export& file : {c_Google, c_Outlook})
    {
        InstallExport(file);
        // The day the store shows the occurrence of Thursday 10 December on
        // (in UTC Sydney's morning is the day before).
        icaltimezone* zone = CTimeConverter::FindTimeZone(wxString(file.m_Zone), false);
        ASSERT_NE(zone, nullptr) << file.m_Zone;
        const wxDateTime instant = CTimeConverter::DateTimeFromIcalTime(
            CTimeConverter::IcalTimeFromFields(2026, 12, 10, 8, 30, 0, zone), nullptr);
        const wxDateTime storeDay = wxDateTime(instant).ResetTime();
        CDialogComponent* editor = OpenEvent(file.m_Uid, &storeDay);
        ASSERT_NE(editor, nullptr) << file.m_File;
        EXPECT_TRUE(Date(editor, C::ID_EXCEPTION_DATE).IsSameDate(Local(2026, 12, 10)))
            << file.m_File << " " << Date(editor, C::ID_EXCEPTION_DATE).FormatISODate();
        editor->Destroy();
        Pump([] { return false; }, 50);

        // Opened without a day: the next occurrence from now (20 November).
        editor = OpenEvent(file.m_Uid);
        ASSERT_NE(editor, nullptr) << file.m_File;
        EXPECT_TRUE(Date(editor, C::ID_EXCEPTION_DATE).IsSameDate(Local(2026, 11, 26)))
            << file.m_File << " " << Date(editor, C::ID_EXCEPTION_DATE).FormatISODate();
        editor->Destroy();
        Pump([] { return false; }, 50);
    }
}

// Items in the four forms of time, each opened, changed in its start (a
// task's due), end, all-day state and recurrence as a user would, and
// saved: the written start, end and rule expand to the occurrences the
// page showed.
TEST_P(EditorTimes, WhatTheEditorsWriteRepeatsAsThePageShowed)
{
    const std::string zoned =
        "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTAMP:20260501T090000Z\r\n"
        "DTSTART;TZID=Europe/Berlin:20260604T183000\r\nDTEND;TZID=Europe/Berlin:20260604T200000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=TH\r\nEXDATE;TZID=Europe/Berlin:20260618T183000\r\n"
        "SUMMARY:Choir\r\nEND:VEVENT\r\n";
    const std::string utc = "BEGIN:VEVENT\r\nUID:utc\r\nDTSTAMP:20260501T090000Z\r\n"
                            "DTSTART:20260604T223000Z\r\nDTEND:20260604T233000Z\r\n"
                            "RRULE:FREQ=WEEKLY;COUNT=8\r\nSUMMARY:Call\r\nEND:VEVENT\r\n";
    const std::string floating = "BEGIN:VEVENT\r\nUID:floating\r\nDTSTAMP:20260501T090000Z\r\n"
                                 "DTSTART:20260604T070000\r\nDTEND:20260604T073000\r\n"
                                 "RRULE:FREQ=DAILY;COUNT=10\r\nSUMMARY:Run\r\nEND:VEVENT\r\n";
    const std::string dated = "BEGIN:VEVENT\r\nUID:dated\r\nDTSTAMP:20260501T090000Z\r\n"
                              "DTSTART;VALUE=DATE:20260604\r\nDTEND;VALUE=DATE:20260605\r\n"
                              "RRULE:FREQ=WEEKLY;BYDAY=TH\r\nSUMMARY:Market\r\nEND:VEVENT\r\n";
    const std::string zonedTask =
        "BEGIN:VTODO\r\nUID:zoned-task\r\nDTSTAMP:20260501T090000Z\r\n"
        "DUE;TZID=America/New_York:20260605T170000\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\n"
        "SUMMARY:Report\r\nEND:VTODO\r\n";
    const std::string utcTask = "BEGIN:VTODO\r\nUID:utc-task\r\nDTSTAMP:20260501T090000Z\r\n"
                                "DUE:20260605T213000Z\r\nRRULE:FREQ=DAILY;INTERVAL=2;COUNT=5\r\n"
                                "SUMMARY:Backup\r\nEND:VTODO\r\n";
    const std::string floatingTask = "BEGIN:VTODO\r\nUID:floating-task\r\nDTSTAMP:20260501T090000Z\r\n"
                                     "DUE:20260605T090000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                                     "SUMMARY:Pills\r\nEND:VTODO\r\n";
    const std::string datedTask = "BEGIN:VTODO\r\nUID:dated-task\r\nDTSTAMP:20260501T090000Z\r\n"
                                  "DUE;VALUE=DATE:20260605\r\nRRULE:FREQ=WEEKLY;BYDAY=FR;COUNT=6\r\n"
                                  "SUMMARY:Bins\r\nEND:VTODO\r\n";
    Install({{"Work", zoned + utc + floating + dated + zonedTask + utcTask + floatingTask + datedTask}},
            "ShowCustomizeTip=0\n");
    const std::string machine = GetParam();
    using Act = std::function<void(CDialogComponent*)>;
    const struct
    {
        const char* uid;
        bool task;
        std::string zone; // the clock the fields show
        Act act;
        size_t occurrences;
    } cases[] = {
        // Moved to Tuesday 20:00, also on Thursdays, six times; the file's
        // exception moves with the start.
        {"zoned", false, "Europe/Berlin",
         [](CDialogComponent* e)
         {
             PickDate(e, C::ID_START_DATE, Local(2026, 6, 9));
             PickTime(e, C::ID_START_TIME, TimeText(20, 0));
             Tick(e, C::ID_MONDAY + 3, true);
             Radio(e, C::ID_END_AFTER);
             Spin(e, C::ID_COUNT, 6);
         },
         5},
        // An hour later, on the day it shows, every other week until 29 July.
        {"utc", false, machine,
         [](CDialogComponent* e)
         {
             PickTime(e, C::ID_START_TIME, TimeText(e->GetStart().GetHour() + 1, 30));
             Spin(e, C::ID_INTERVAL, 2);
             Radio(e, C::ID_END_BY);
             PickDate(e, C::ID_UNTIL, Local(2026, 7, 29));
         },
         4},
        // Made all-day, every third day, one exception added.
        {"floating", false, machine,
         [](CDialogComponent* e)
         {
             Tick(e, C::ID_ALL_DAY, true);
             Spin(e, C::ID_INTERVAL, 3);
             PickDate(e, C::ID_EXCEPTION_DATE, Local(2026, 6, 10));
             Press(e, C::ID_EXCEPTION_ADD);
         },
         9},
        // Made timed at 9:15 and moved to Friday, five times.
        {"dated", false, machine,
         [](CDialogComponent* e)
         {
             Tick(e, C::ID_ALL_DAY, false);
             PickTime(e, C::ID_START_TIME, TimeText(9, 15));
             PickTime(e, C::ID_END_TIME, TimeText(10, 0));
             PickDate(e, C::ID_START_DATE, Local(2026, 6, 5));
             Radio(e, C::ID_END_AFTER);
             Spin(e, C::ID_COUNT, 5);
         },
         5},
        // Due on Monday 8:00, also Wednesdays, until 24 June.
        {"zoned-task", true, "America/New_York",
         [](CDialogComponent* e)
         {
             PickDate(e, C::ID_END_DATE, Local(2026, 6, 8));
             PickTime(e, C::ID_END_TIME, TimeText(8, 0));
             Tick(e, C::ID_MONDAY + 2, true);
             Radio(e, C::ID_END_BY);
             PickDate(e, C::ID_UNTIL, Local(2026, 6, 24));
         },
         6},
        // A day later, weekly, four times.
        {"utc-task", true, machine,
         [](CDialogComponent* e)
         {
             PickDate(e, C::ID_END_DATE, e->GetEnd(false) + wxDateSpan::Day());
             Select(e, C::ID_FREQUENCY, 1);
             Spin(e, C::ID_INTERVAL, 1);
             Spin(e, C::ID_COUNT, 4);
         },
         4},
        // Made date-only, daily, three times.
        {"floating-task", true, machine,
         [](CDialogComponent* e)
         {
             Tick(e, C::ID_ALL_DAY, true);
             Select(e, C::ID_FREQUENCY, 0);
             Spin(e, C::ID_COUNT, 3);
         },
         3},
        // Due on Saturday at 18:00.
        {"dated-task", true, machine,
         [](CDialogComponent* e)
         {
             Tick(e, C::ID_ALL_DAY, false);
             PickTime(e, C::ID_END_TIME, TimeText(18, 0));
             PickDate(e, C::ID_END_DATE, Local(2026, 6, 6));
         },
         6},
    };
    for (const auto& c : cases)
    {
        CDialogComponent* editor = c.task ? OpenTask(c.uid) : OpenEvent(c.uid);
        ASSERT_NE(editor, nullptr) << c.uid;
        ASSERT_TRUE(Field<wxCheckBox>(editor, C::ID_REPEAT)->IsChecked()) << c.uid;
        c.act(editor);
        const std::vector<std::string> shown = PageOccurrences(editor);
        const bool allDay = Field<wxCheckBox>(editor, C::ID_ALL_DAY)->IsChecked();
        const wxDateTime end = allDay ? editor->GetEnd(false) + wxDateSpan::Day() : editor->GetEnd(false);
        EXPECT_EQ(shown.size(), c.occurrences) << c.uid << ::testing::PrintToString(shown);
        ASSERT_TRUE(SaveAndWait(editor)) << c.uid;
        const std::vector<std::string> facts = SeriesFacts(m_Paths["Work"], c.uid, 60, c.zone);
        EXPECT_EQ(Only(facts, "CLK"), shown) << c.uid << ::testing::PrintToString(facts)
                                             << ::testing::PrintToString(ItemLines(File("Work"), c.uid));
        if (!c.task)
        {
            EXPECT_EQ(Only(facts, "END"), std::vector<std::string>{ClockText(end, allDay)}) << c.uid;
        }
    }
}
} // namespace
