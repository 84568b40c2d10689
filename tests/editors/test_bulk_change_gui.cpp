// The bulk field-change dialog on real calendar files: rows ticked and
// filled as a user would, OK answered, the store flushed as the manager
// does, and the files read back by another program (python3-icalendar).
#include "BulkChange.h"
#include "CalendarAccess.h"
#include "DialogBulkChange.h"
#include "Displays.h"
#include "EditorTestSupport.h"
#include "PluginManager.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <sys/stat.h>

namespace
{
using namespace BulkChange;

// Gives the UTF-8 bytes, so text from the dialogs can be compared with the literals here and
// printed by the test framework.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Makes tasks whose UIDs are the prefix and a running number, as h0, h1 and so on, which is how
// Items finds them again. They share the start 12 March 2026 08:00 UTC and priority 5, so the
// tests know what a change begins from.
std::string Tasks(const std::string& prefix, int count)
{
    std::string items;
    for (int i = 0; i < count; i++)
        items += "BEGIN:VTODO\r\nUID:" + prefix + std::to_string(i) +
                 "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nSUMMARY:Task " + std::to_string(i) +
                 "\r\nPRIORITY:5\r\nEND:VTODO\r\n";
    return items;
}

// Makes the single task with the UID t and the number. The extra text goes in before the end line,
// so it must be made of whole lines that each end in a line break.
std::string Task(int i, const std::string& more = std::string())
{
    return "BEGIN:VTODO\r\nUID:t" + std::to_string(i) +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nSUMMARY:Task " + std::to_string(i) +
           "\r\nPRIORITY:5\r\n" + more + "END:VTODO\r\n";
}

// Like Tasks, for events from 08:00 to 09:00 UTC. The extra text is repeated in each event and may
// hold a whole alarm block.
std::string Events(const std::string& prefix, int count, const std::string& more = std::string())
{
    std::string items;
    for (int i = 0; i < count; i++)
        items += "BEGIN:VEVENT\r\nUID:" + prefix + std::to_string(i) +
                 "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nDTEND:20260312T090000Z\r\n"
                 "SUMMARY:Event " + std::to_string(i) + "\r\n" + more + "END:VEVENT\r\n";
    return items;
}

// The store's calendars as they are, but the one named takes a single
// alarm for an item (its plug-in's flags without 0x400).
class OneAlarmIn : public ICalendarAccess
{
public:
    // The access in force is remembered before this object takes its place; the other way round it
    // would forward to itself. It has to be made after the access it wraps is set up, and
    // destroyed while that one still exists.
    explicit OneAlarmIn(const wxString& calendar) : m_Real(GetCalendarAccess()), m_Calendar(calendar)
    {
        SetCalendarAccess(this);
    }
    ~OneAlarmIn() override { SetCalendarAccess(m_Real); }
    icalcomponent* GetIcalComponent(const CalendarComponent* item) const override
    {
        return m_Real->GetIcalComponent(item);
    }
    std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const override
    {
        return m_Real->GetCalendars(item);
    }
    wxString GetTimeZone(const CCalendarHandler* calendar) const override { return m_Real->GetTimeZone(calendar); }
    wxString GetVisualCategory(const CCalendarHandler* calendar) const override
    {
        return m_Real->GetVisualCategory(calendar);
    }
    bool IsEnabled(const CCalendarHandler* calendar) const override { return m_Real->IsEnabled(calendar); }
    bool IsReadOnly(const CCalendarHandler* calendar) const override { return m_Real->IsReadOnly(calendar); }
    // Passes on the real flags and clears one bit in both of them for the named calendar. When the
    // real access has no flags the answer is false and nothing is altered.
    bool GetPluginFlags(const CCalendarHandler* calendar, int& eventFlags, int& taskFlags) const override
    {
        if (!m_Real->GetPluginFlags(calendar, eventFlags, taskFlags))
            return false;
        if (calendar->m_Name == m_Calendar)
        {
            eventFlags &= ~0x400;
            taskFlags &= ~0x400;
        }
        return true;
    }

private:
    // Borrowed, not owned: it is put back as the current access by the destructor.
    ICalendarAccess* m_Real;
    wxString m_Calendar;
};

class BulkDialog : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The layout is loaded once for the whole run, because the resource system keeps it
        // between tests. After a failed load the flag stays false, so the next test tries again
        // instead of working without a layout.
        static bool layout = false;
        if (!layout)
            layout = wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/bulkchange.xrs");
        ASSERT_TRUE(layout);
    }

    // Looks the items up by prefix and number and returns them in that order. A UID the store does
    // not know is skipped, so the list can be shorter than asked for.
    std::vector<CalendarComponent*> Items(const std::string& prefix, int count)
    {
        std::vector<CalendarComponent*> items;
        for (int i = 0; i < count; i++)
            if (CalendarComponent* item = m_Store.GetComponent(wxString::FromUTF8((prefix + std::to_string(i)).c_str())))
                items.push_back(item);
        return items;
    }
    // Setting a check box from code sends no event in wxWidgets, so the event of a real click is
    // built and sent by hand. Without it the dialog would not learn of the change, and the row's
    // panel would stay disabled.
    static void TickRow(CDialogBulkChange& dialog, int row, bool value = true)
    {
        wxCheckBox* box = dialog.GetTickBox(row);
        ASSERT_NE(box, nullptr) << row;
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        // The handler reads the new state from the event's number, so it has to agree with the
        // box.
        event.SetInt(value ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    template <typename T>
    static T* Named(CDialogBulkChange& dialog, const char* name)
    {
        // Searches below this dialog only. The result is null when no control has the name or when
        // it is of another class, so a wrong type shows up as a missing control.
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, &dialog));
    }
    // Selects an entry and sends the event that a user's choice would send, as SetSelection alone
    // is silent. Tests use it where the dialog has to react at once, for example by showing other
    // rows.
    static void ChooseIn(CDialogBulkChange& dialog, const char* name, int selection)
    {
        wxChoice* choice = Named<wxChoice>(dialog, name);
        ASSERT_NE(choice, nullptr) << name;
        choice->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(selection);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    // Sends the OK click to the dialog and returns when it has been handled, including the
    // question, which the test services answer with the number in m_QuestionAnswer. After that the
    // changed copies are in the store, but the files change only after Flush.
    static void PressOk(CDialogBulkChange& dialog)
    {
        wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
        event.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.GetEventHandler()->ProcessEvent(event);
    }
    // As the manager does after the dialog: the changed copies are merged
    // and go to their calendars.
    void Flush()
    {
        // The flag is required by the call but not looked at. The tests judge by the files, the
        // store and the pending replacements, since writing may go on after this returns.
        bool written = true;
        m_Store.FlushComponents(written);
    }
    // Adds one alarm row as a click would. Callers tick the alarm row first, since the button is
    // disabled until then and this event would not be held back by that.
    static void PressAddAlarm(CDialogBulkChange& dialog)
    {
        wxButton* button = dialog.GetAddAlarmButton();
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Returns an empty text when the label is missing, so a comparison fails with a readable
    // message instead of crashing.
    static wxString AlarmLabel(CDialogBulkChange& dialog)
    {
        wxStaticText* label = Named<wxStaticText>(dialog, "m_labelAlarms");
        return label ? label->GetLabel() : wxString();
    }
    // Returns title and text of each warning, joined by a bar. The services also record the
    // questions the dialog asks, so these are filtered out before a test counts.
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> titles;
        for (const auto& message : m_Services.m_Messages)
            if (message.m_Kind == "warning")
                titles.push_back(Narrow(message.m_Title + "|" + message.m_Message));
        return titles;
    }
};

// Checks which rows are visible for events, then after the type row turns them into tasks, and
// again after it is unticked.
TEST_F(BulkDialog, TheRowsShownFollowTheTypeTheItemsBecome)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:e0\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:e1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:e2\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nEND:VEVENT\r\n"}});
    // The last argument tells the dialog whether the items are events; the tests with tasks pass
    // false.
    CDialogBulkChange dialog(nullptr, Items("e", 3), true);
    EXPECT_TRUE(dialog.GetTitle().EndsWith("3 events selected")) << Narrow(dialog.GetTitle());
    // These three rows belong to tasks, so they are hidden as long as the items stay events.
    for (int row : {ROW_SHOW_IN_CALENDAR, ROW_PRIORITY, ROW_STATUS})
        EXPECT_FALSE(dialog.GetTickBox(row)->IsShown()) << row;
    EXPECT_EQ(dialog.GetTickBox(ROW_END)->GetLabel(), "End time:");
    // Panels are off until their rows are ticked.
    EXPECT_FALSE(dialog.GetPanel(ROW_SUMMARY)->IsEnabled());
    TickRow(dialog, ROW_SUMMARY);
    EXPECT_TRUE(dialog.GetPanel(ROW_SUMMARY)->IsEnabled());

    TickRow(dialog, ROW_TYPE);
    ChooseIn(dialog, "m_choiceType", 1);
    for (int row : {ROW_SHOW_IN_CALENDAR, ROW_PRIORITY, ROW_STATUS})
        EXPECT_TRUE(dialog.GetTickBox(row)->IsShown()) << row;
    // A task may go without a start, so the choice to remove it appears only with the change to
    // tasks.
    EXPECT_TRUE(Named<wxRadioButton>(dialog, "m_radioStartRemove")->IsShown());
    EXPECT_EQ(dialog.GetTickBox(ROW_END)->GetLabel(), "Due time:");
    // Unticking the type row goes back to the items' own type.
    TickRow(dialog, ROW_TYPE, false);
    // Unticking has to reset the choice as well. If it stayed on task, the rows shown and the type
    // of the items would disagree.
    EXPECT_EQ(Named<wxChoice>(dialog, "m_choiceType")->GetSelection(), 0);
    EXPECT_FALSE(dialog.GetTickBox(ROW_PRIORITY)->IsShown());
}

// A search by name over the whole program would meet the other window's text field first, since
// that window is older. The summary must come from the dialog's own field, and the decoy must keep
// its text.
TEST_F(BulkDialog, ControlsAreFoundInThisDialogOnly)
{
    Install({{"Home", Tasks("t", 2)}});
    // Another window with the same control names, made first.
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "Other");
    wxTextCtrl* decoy = new wxTextCtrl(other, wxID_ANY, "Decoy", wxDefaultPosition, wxDefaultSize, 0,
                                       wxDefaultValidator, "m_textCtrlSummary");
    CDialogBulkChange dialog(nullptr, Items("t", 2), false);
    TickRow(dialog, ROW_SUMMARY);
    Named<wxTextCtrl>(dialog, "m_textCtrlSummary")->ChangeValue("Mine");
    EXPECT_EQ(Narrow(dialog.MakeRequest().m_Summary), "Mine");
    EXPECT_EQ(decoy->GetValue(), "Decoy");
    other->Destroy();
}

// Runs five changes over 500 tasks, half of them in a read-only calendar. Each round goes through
// the dialog, the store and the file, and starts from what the rounds before it left in the files.
TEST_F(BulkDialog, EachRowChangesTheItemsOfWritableCalendarsOnly)
{
    // The last list names the read-only calendars, so Archive refuses changes and Home takes them.
    Install({{"Home", Tasks("h", 250)}, {"Archive", Tasks("a", 250)}}, "", {"Archive"});
    const std::string archive = File("Archive");
    std::vector<CalendarComponent*> items = Items("h", 250);
    const std::vector<CalendarComponent*> archived = Items("a", 250);
    items.insert(items.end(), archived.begin(), archived.end());
    ASSERT_EQ(items.size(), 500u);
    // This answer lets the dialog go on; the test NoChangesNothing uses the other one.
    m_Services.m_QuestionAnswer = 5103;

    // Each entry fills the dialog for one row and names the property to read back. The bar at the
    // end of an expected value separates it from a time zone or parameter, which is empty for
    // these values.
    const struct
    {
        const char* name;
        std::function<void(CDialogBulkChange&)> fill;
        const char* property;
        std::string expected;
    } rows[] = {
        {"summary",
         [](CDialogBulkChange& d)
         {
             TickRow(d, ROW_SUMMARY);
             Named<wxTextCtrl>(d, "m_textCtrlSummary")->ChangeValue("Renamed");
         },
         "SUMMARY", "Renamed|"},
        {"priority",
         [](CDialogBulkChange& d)
         {
             TickRow(d, ROW_PRIORITY);
             // Entry 3 is the highest priority, which the file stores as 1; lower numbers are more
             // urgent in iCalendar.
             ChooseIn(d, "m_choicePriority", 3);
         },
         "PRIORITY", "1|"},
        {"status",
         [](CDialogBulkChange& d)
         {
             TickRow(d, ROW_STATUS);
             ChooseIn(d, "m_choiceStatus", 1);
         },
         "STATUS", "NEEDS-ACTION|"},
        {"start",
         [](CDialogBulkChange& d)
         {
             TickRow(d, ROW_START);
             // These controls are set without events, so the dialog has to read them as they stand
             // when it builds the request. 90 minutes before 08:00 UTC is 06:30 UTC.
             Named<wxRadioButton>(d, "m_radioStartRelative")->SetValue(true);
             Named<wxSpinCtrl>(d, "m_spinCtrlStart")->SetValue(-90);
             Named<wxChoice>(d, "m_choiceStart")->SetSelection(UNIT_MINUTES);
         },
         "DTSTART", "UTC:20260312T063000|"},
        {"recurrence",
         [](CDialogBulkChange& d)
         {
             TickRow(d, ROW_RECURRENCE);
             wxCheckBox* repeat = Named<wxCheckBox>(d, "m_checkBoxRepeatEvery");
             repeat->SetValue(true);
             // Entry 1 is weekly. The interval stays at its default, so the rule that is written
             // holds the frequency alone.
             Named<wxChoice>(d, "m_choiceRecurrence")->SetSelection(1);
         },
         "RRULE", "FREQ=WEEKLY|"},
    };
    for (const auto& row : rows)
    {
        // Cleared for each round, so that the count of warnings below belongs to this change and
        // not to an earlier one.
        m_Services.m_Messages.clear();
        const std::string before = File("Home");
        {
            // The dialog has its own block and is gone before the flush, the order the manager
            // keeps.
            CDialogBulkChange dialog(nullptr, items, false);
            row.fill(dialog);
            PressOk(dialog);
            // The 250 archive tasks come back as unchanged, and the 250 in Home do not.
            ASSERT_EQ(dialog.GetUnchanged().size(), 250u) << row.name;
        }
        Flush();
        ASSERT_TRUE(FileChanged("Home", before)) << row.name;
        // The file is parsed once for the whole round and then searched for each task. The
        // priority is asked for by name; the other properties used here are among the facts
        // without that.
        const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "PRIORITY");
        for (int i = 0; i < 250; i++)
            EXPECT_EQ(FactsOf(facts, "h" + std::to_string(i), row.property), std::vector<std::string>{row.expected})
                << row.name << " h" << i;
        // The read-only calendar is left alone, and the user is told.
        EXPECT_EQ(File("Archive"), archive) << row.name;
        // One warning covers the whole round. It lists 20 of the 250 refused tasks by name and
        // sums up the rest, hence 230 more.
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u) << row.name;
        EXPECT_NE(warnings[0].find("Some items were not changed"), std::string::npos);
        EXPECT_NE(warnings[0].find("and 230 more"), std::string::npos) << warnings[0];
    }
}

// Many items of several calendars, as a list selects them: every changed
// copy reaches the store once, in the order of the items, with the
// calendars of its item, and each calendar is written once; the items of a
// read-only calendar among them stay.
TEST_F(BulkDialog, ManyItemsReachTheStoreInTheirOrderWithTheirCalendars)
{
    const int count = 200;
    Install({{"Home", Tasks("h", count)}, {"Work", Tasks("w", count)}, {"Archive", Tasks("a", 50)}}, "", {"Archive"});
    const std::string archive = File("Archive");
    const std::vector<CalendarComponent*> home = Items("h", count);
    const std::vector<CalendarComponent*> work = Items("w", count);
    const std::vector<CalendarComponent*> archived = Items("a", 50);
    // The list is interleaved as h0, w0, a0, h1, w1, a1, so an implementation that groups by
    // calendar would fail the check of the order. The archive tasks are left out of the expected
    // order because they are not changed.
    std::vector<CalendarComponent*> items;
    std::vector<std::string> order;
    for (int i = 0; i < count; i++)
    {
        items.push_back(home[i]);
        items.push_back(work[i]);
        order.push_back("h" + std::to_string(i));
        order.push_back("w" + std::to_string(i));
        if (i < 50)
            items.push_back(archived[i]);
    }
    // The request goes straight to Apply, without a dialog, so no question is asked here.
    Request request;
    request.m_Rows[ROW_SUMMARY] = true;
    request.m_Summary = "Renamed";
    request.m_Rows[ROW_LOCATION] = true;
    // A letter outside ASCII shows whether the text survives the way through the store and the
    // file.
    request.m_Location = wxString::FromUTF8("Café");
    const Result result = Apply(&m_Store, items, request);
    // Two calendars of 200 tasks make 400 changed items; the 50 of the archive are the unchanged
    // ones.
    EXPECT_EQ(result.m_Changed, 2 * count);
    EXPECT_EQ(result.m_Unchanged.size(), 50u);
    // Taken after Apply and before the flush: until then the change is in the store only.
    const std::string before = File("Home");
    Flush();

    // The changed tasks are listed after the others, in the items' order.
    std::vector<std::string> listed;
    for (CalendarComponent* task : m_Store.m_Tasks)
    {
        const std::string uid = icalcomponent_get_uid(task->m_Component);
        // The archive tasks are still in the store's list, but they were not changed and have no
        // place in the order.
        if (uid[0] == 'a')
            continue;
        listed.push_back(uid);
        EXPECT_STREQ(icalcomponent_get_summary(task->m_Component), "Renamed") << uid;
        EXPECT_STREQ(icalcomponent_get_location(task->m_Component), "Café") << uid;
        // A copy that lost its item's calendar would have none here, and one that was merged
        // wrongly could have two.
        ASSERT_EQ(task->m_Calendars.size(), 1u) << uid;
        EXPECT_EQ(Narrow(task->m_Calendars[0]->m_Name), uid[0] == 'h' ? "Home" : "Work") << uid;
    }
    EXPECT_EQ(listed, order);
    ASSERT_TRUE(FileChanged("Home", before));
    // Each calendar is waited for on its own, as the one may be written before the other.
    ASSERT_TRUE(Pump([&] { return File("Work").find("SUMMARY:Renamed") != std::string::npos; }));
    for (const char* calendar : {"Home", "Work"})
    {
        const std::vector<std::string> facts = IcsFacts(m_Paths[calendar], "LOCATION");
        for (int i = 0; i < count; i++)
        {
            // The UID prefix is the calendar's first letter in lower case: h for Home and w for
            // Work.
            const std::string uid = std::string(1, static_cast<char>(tolower(calendar[0]))) + std::to_string(i);
            EXPECT_EQ(FactsOf(facts, uid, "SUMMARY"), std::vector<std::string>{"Renamed|"}) << uid;
            EXPECT_EQ(FactsOf(facts, uid, "LOCATION"), std::vector<std::string>{"Café|"}) << uid;
        }
    }
    EXPECT_EQ(File("Archive"), archive);
}

// Follows a change of type through its two stages. The new task is written first, and only when
// the calendar has reported that does the old event go. A crash or a failed write in between
// leaves the event in place.
TEST_F(BulkDialog, AnEventBecomesATaskAndTheOldOneGoesAfterTheWrite)
{
    Install({{"Home", "BEGIN:VEVENT\r\nUID:meeting\r\nDTSTAMP:20260101T000000Z\r\n"
                      "DTSTART;TZID=Europe/Berlin:20260312T090000\r\nDTEND;TZID=Europe/Berlin:20260312T100000\r\n"
                      "SUMMARY:Meeting\r\nEND:VEVENT\r\n"}});
    m_Services.m_QuestionAnswer = 5103;
    {
        CDialogBulkChange dialog(nullptr, {m_Store.GetComponent("meeting")}, true);
        TickRow(dialog, ROW_TYPE);
        ChooseIn(dialog, "m_choiceType", 1);
        PressOk(dialog);
    }
    // Until its calendar wrote the new copy, the event is still there.
    EXPECT_NE(m_Store.GetComponent("meeting"), nullptr);
    // One replacement is waiting: the old event, tied to the new copy that has not been written
    // yet.
    EXPECT_EQ(CReplacements::Get().GetPendingCount(), 1u);
    Flush();
    // The pending count drops once the write of the copy was reported. The removal of the old
    // event is a second write, so the file is waited for separately.
    ASSERT_TRUE(Pump([&] { return CReplacements::Get().GetPendingCount() == 0; }));
    ASSERT_TRUE(Pump([&] { return File("Home").find("UID:meeting") == std::string::npos; }));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"]);
    std::string uid;
    // The new UID is made during the change and cannot be known here. It is taken from the fact
    // that names the kind, which begins with the UID up to the first bar.
    for (const std::string& fact : facts)
        if (fact.find("|KIND|VTODO|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
    // The due is the event's end with its zone kept, given as the local time and the zone's name.
    EXPECT_EQ(FactsOf(facts, uid, "DUE"), std::vector<std::string>{"20260312T100000|Europe/Berlin"});
    EXPECT_EQ(FactsOf(facts, uid, "SUMMARY"), std::vector<std::string>{"Meeting|"});
    EXPECT_EQ(m_Store.GetComponent("meeting"), nullptr);
}

// Counts the write reports of one calendar, as the control window hears
// them.
class ReportCounter : public IWriteReportListener
{
public:
    // Registers itself for as long as it lives. The destructor takes it off the list again, so no
    // report reaches an object that is gone.
    explicit ReportCounter(const wxString& calendar) : m_Calendar(calendar) { AddWriteReportListener(this); }
    ~ReportCounter() override { RemoveWriteReportListener(this); }
    void OnWriteReport(bool success, const wxString& calendar, const wxArrayString&, const wxString&) override
    {
        // Reports of other calendars are ignored; those of the named one are split into writes
        // that worked and writes that failed.
        if (calendar == m_Calendar)
            (success ? m_Written : m_Failed)++;
    }
    wxString m_Calendar;
    int m_Written = 0;
    int m_Failed = 0;
};

// Many items change their type: the new copies are written in one pass of
// the calendar, and once that was reported the old items go in one more,
// not one for each item.
TEST_F(BulkDialog, ManyItemsChangeTypeInOneWriteAndOneRemoval)
{
    const int count = 300;
    std::string events;
    for (int i = 0; i < count; i++)
        events += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) +
                  "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\nDTEND:20260312T090000Z\r\n"
                  "SUMMARY:Event " + std::to_string(i) + "\r\nEND:VEVENT\r\n";
    Install({{"Home", events}});
    ReportCounter reports("Home");
    // Applied without the dialog, since the test is about the number of writes and not about the
    // controls.
    Request request;
    request.m_Rows[ROW_TYPE] = true;
    request.m_ToTask = true;
    const Result result = Apply(&m_Store, Items("e", count), request);
    EXPECT_EQ(result.m_Changed, count);
    // Each item has its own pending replacement, though the writes are shared between them.
    EXPECT_EQ(CReplacements::Get().GetPendingCount(), static_cast<size_t>(count));
    Flush();
    ASSERT_TRUE(Pump([&] { return CReplacements::Get().GetPendingCount() == 0; }));
    ASSERT_TRUE(Pump([&] { return File("Home").find("BEGIN:VEVENT") == std::string::npos; }));
    // The condition is never true, so this just lets events run for the full time. A needless
    // third write would arrive in it and be counted.
    Pump([] { return false; }, 300);
    // One report is for the 300 new tasks and one for the removal of the 300 old events. A removal
    // for each item would give up to 301.
    EXPECT_EQ(reports.m_Written, 2);
    EXPECT_EQ(reports.m_Failed, 0);

    const std::string text = File("Home");
    size_t tasks = 0;
    // Counts the tasks in the raw text; the search goes on one character after each match.
    for (size_t at = text.find("BEGIN:VTODO"); at != std::string::npos; at = text.find("BEGIN:VTODO", at + 1))
        tasks++;
    EXPECT_EQ(tasks, static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
    {
        EXPECT_EQ(m_Store.GetComponent(wxString::Format("e%d", i)), nullptr) << i;
        // The line break belongs to the search text: without it "Event 1" would also be found in
        // "Event 10".
        EXPECT_NE(text.find("SUMMARY:Event " + std::to_string(i) + "\r\n"), std::string::npos) << i;
    }
    // The store must hold the same number as the file, so no copy was stored twice or left behind.
    // Entries without an item or component are passed over.
    size_t stored = 0;
    for (const auto& entry : m_Store.m_Components)
        if (entry.second && entry.second->m_Component &&
            icalcomponent_isa(entry.second->m_Component) == ICAL_VTODO_COMPONENT)
            stored++;
    EXPECT_EQ(stored, static_cast<size_t>(count));
}

// Covers the failing side of a change of type. The new copy is dropped, the old task stays in the
// store and the file, and one warning names it.
TEST_F(BulkDialog, WhenTheNewCopyIsNotWrittenTheOldItemStaysAndTheUserIsTold)
{
    Install({{"Home", "BEGIN:VTODO\r\nUID:chore\r\nDTSTAMP:20260101T000000Z\r\nDUE:20260312T100000Z\r\n"
                      "SUMMARY:Chore\r\nEND:VTODO\r\n"}});
    const std::string original = File("Home");
    // Makes the file read-only on disk while the store still takes the calendar for writable. The
    // change is therefore accepted, and it is the write that fails.
    ASSERT_EQ(chmod(m_Paths["Home"].fn_str(), 0444), 0);
    m_Services.m_QuestionAnswer = 5103;
    {
        CDialogBulkChange dialog(nullptr, {m_Store.GetComponent("chore")}, false);
        TickRow(dialog, ROW_TYPE);
        ChooseIn(dialog, "m_choiceType", 0);
        PressOk(dialog);
    }
    Flush();
    // The count falls to zero on failure as well, because the replacement is given up. It alone
    // does not say which way it went, so the file and the store are checked below.
    ASSERT_TRUE(Pump([&] { return CReplacements::Get().GetPendingCount() == 0; }));
    Pump([] { return false; }, 300);
    chmod(m_Paths["Home"].fn_str(), 0644);
    EXPECT_EQ(File("Home"), original);
    CalendarComponent* kept = m_Store.GetComponent("chore");
    // The old item must still be a task, as it was before the change.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(icalcomponent_isa(kept->m_Component), ICAL_VTODO_COMPONENT);
    // Only the old item is in the store: the copy nobody stored is gone.
    size_t events = 0;
    for (const auto& entry : m_Store.m_Components)
        if (entry.second && entry.second->m_Component &&
            icalcomponent_isa(entry.second->m_Component) == ICAL_VEVENT_COMPONENT)
            events++;
    EXPECT_EQ(events, 0u);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Chore"), std::string::npos) << warnings[0];
}

// Alters the plug-in's flags and looks at which rows can be ticked. A row that is off must not be
// applied either.
TEST_F(BulkDialog, RowsACalendarCannotStoreAreOff)
{
    Install({{"Home", Tasks("t", 3)}});
    PluginDescription* plugin = m_Plugins.FindPlugin("iCalendar Format");
    ASSERT_NE(plugin, nullptr);
    // The description is shared by the calendars of this plug-in, so the flags are kept and put
    // back before the second dialog.
    const uint32_t taskFlags = plugin->taskFlags;
    const uint32_t eventFlags = plugin->eventFlags;
    // Tasks without recurrence, alarms, categories and priority; events
    // not stored at all.
    plugin->taskFlags |= 0x100 | 0x800 | 0x1000 | 0x100000;
    // This bit works the other way round from those set for the tasks: it is the lack of it that
    // takes something away. With no events possible the tasks cannot change their type, so the
    // type row is off.
    plugin->eventFlags &= ~0x20u;
    {
        CDialogBulkChange dialog(nullptr, Items("t", 3), false);
        for (int row : {ROW_RECURRENCE, ROW_ALARMS, ROW_CATEGORIES, ROW_PRIORITY})
            EXPECT_FALSE(dialog.GetTickBox(row)->IsEnabled()) << row;
        for (int row : {ROW_SUMMARY, ROW_LOCATION, ROW_STATUS, ROW_START, ROW_END})
            EXPECT_TRUE(dialog.GetTickBox(row)->IsEnabled()) << row;
        EXPECT_FALSE(dialog.GetTickBox(ROW_TYPE)->IsEnabled());
        // The flag that switches off the alarm row also brings the number of alarm rows to zero.
        EXPECT_EQ(dialog.GetMaxAlarmCount(), 0u);
        EXPECT_FALSE(dialog.IsRowApplied(ROW_PRIORITY));
    }
    // With the old flags a new dialog offers the rows again. The flags are read for the dialog
    // that is being made, so a fresh one is needed.
    plugin->taskFlags = taskFlags;
    plugin->eventFlags = eventFlags;
    {
        CDialogBulkChange dialog(nullptr, Items("t", 3), false);
        EXPECT_TRUE(dialog.GetTickBox(ROW_TYPE)->IsEnabled());
        EXPECT_TRUE(dialog.GetTickBox(ROW_RECURRENCE)->IsEnabled());
    }
    // Items without calendars: every gated row is off, the type row on.
    CDialogBulkChange empty(nullptr, {}, true);
    EXPECT_FALSE(empty.GetTickBox(ROW_LOCATION)->IsEnabled());
    EXPECT_TRUE(empty.GetTickBox(ROW_TYPE)->IsEnabled());
}

// Declining the question must leave the file as it was, even with two rows ticked.
TEST_F(BulkDialog, NoChangesNothing)
{
    Install({{"Home", Tasks("t", 2)}});
    const std::string before = File("Home");
    // The answer that stops the change.
    m_Services.m_QuestionAnswer = 5104;
    {
        CDialogBulkChange dialog(nullptr, Items("t", 2), false);
        TickRow(dialog, ROW_TYPE);
        TickRow(dialog, ROW_SUMMARY);
        PressOk(dialog);
        ASSERT_FALSE(m_Services.m_Messages.empty());
        // The type row is ticked, so the first message has to warn of what a change of type can
        // lose.
        EXPECT_NE(m_Services.m_Messages[0].m_Message.Find("loss of data"), wxNOT_FOUND);
    }
    Flush();
    // Nothing is expected to happen, so there is no event to wait for. The pause gives an unwanted
    // write time to reach the file.
    Pump([] { return false; }, 300);
    EXPECT_EQ(File("Home"), before);
}

// Opens the dialog with many rows in use and checks on the real screen that no control stays
// unpainted. The rows are filled before Show, so the first drawing already has the alarm rows.
TEST_F(BulkDialog, TheDialogIsDrawn)
{
    // VT_EDITOR_SHOTS names a folder for the picture.
    Install({{"Home", Tasks("t", 4)}});
    CDialogBulkChange dialog(nullptr, Items("t", 4), false);
    TickRow(dialog, ROW_SUMMARY);
    TickRow(dialog, ROW_START);
    TickRow(dialog, ROW_STATUS);
    ChooseIn(dialog, "m_choiceStatus", 2);
    TickRow(dialog, ROW_ALARMS);
    PressAddAlarm(dialog);
    PressAddAlarm(dialog);
    TickRow(dialog, ROW_RECURRENCE);
    dialog.Show();
    // Tall enough to show every row: the spin controls and the alarm rows.
    dialog.SetSize(wxSize(700, 1000));
    dialog.Move(40, 40);
    // Show returns before the X server has mapped the window. Reading pixels earlier would give
    // what lies behind the dialog, so the test waits for the mapping and then lets painting
    // finish.
    ASSERT_TRUE(xprobe::WaitFor(
        [&]
        {
            return xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(dialog.GetHandle()))).mapped;
        }));
    xprobe::PumpFor(300);
    const wxRect rect = dialog.GetScreenRect();
    // The pixel two points inside the corner gives the plain background colour to compare the
    // controls with. An empty list means that none was found unpainted.
    EXPECT_EQ(xprobe::UndrawnControls(&dialog, xprobe::ScreenPixel(rect.x + 2, rect.y + 2)), std::vector<std::string>{});
    xprobe::SaveScreenIfAsked(rect, "VT_EDITOR_SHOTS",
                              CWindowImplOSX::IsDarkMode() ? "bulk-change-dark.png" : "bulk-change-light.png");
    dialog.Hide();
}
} // namespace

namespace
{
// While the dialog asks whether to go on, another program rewrites the
// calendar: two of the chosen items leave it and one changes. The items
// still there are changed, the user hears of the others, and nothing reads
// what the store freed.
TEST_F(BulkDialog, ItemsAnotherProgramRemovedWhileTheDialogWasOpenAreLeftOut)
{
    std::string tasks;
    for (int i = 0; i < 6; i++)
        tasks += Task(i);
    Install({{"Home", tasks}});
    // The dialog is given all six items before the file changes, so two of its pointers are
    // outdated by the time OK is handled.
    CDialogBulkChange dialog(nullptr, Items("t", 6), false);
    TickRow(dialog, ROW_SUMMARY);
    Named<wxTextCtrl>(dialog, "m_textCtrlSummary")->ChangeValue("Renamed");
    m_Services.m_QuestionAnswer = 5103;
    // Runs while the question is on the screen, that is, in the middle of PressOk below.
    m_Services.m_WhileShown = [this]
    {
        // t0 and t1 are missing, t2 has a new location, and the other three are as they were.
        const std::string rewritten = Task(2, "LOCATION:Attic\r\n") + Task(3) + Task(4) + Task(5);
        RewriteByAnotherProgram("Home", rewritten,
                                [this]
                                {
                                    // Waits until the store has read the new file: the two tasks
                                    // are gone and the location has arrived. Going on earlier
                                    // would test the dialog against the old state of the store.
                                    CalendarComponent* changed = m_Store.GetComponent("t2");
                                    const char* location =
                                        changed ? icalcomponent_get_location(changed->m_Component) : nullptr;
                                    return !m_Store.GetComponent("t0") && !m_Store.GetComponent("t1") && location &&
                                           std::string(location) == "Attic";
                                });
    };
    const std::string before = File("Home");
    // Messages from before the click are dropped, so the one warning counted below comes from this
    // change.
    m_Services.m_Messages.clear();
    PressOk(dialog);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // Two means t0 and t1. The changed t2 is not counted, since it still exists and gets the new
    // summary.
    EXPECT_NE(warnings[0].find("2 items were changed or removed by another program and were left out."),
              std::string::npos)
        << warnings[0];
    Flush();
    ASSERT_TRUE(Pump([&] { return File("Home").find("SUMMARY:Renamed") != std::string::npos; }));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "LOCATION");
    for (int i = 2; i < 6; i++)
        EXPECT_EQ(FactsOf(facts, "t" + std::to_string(i), "SUMMARY"), std::vector<std::string>{"Renamed|"}) << i;
    // The other program's change stays beside the user's.
    EXPECT_EQ(FactsOf(facts, "t2", "LOCATION"), std::vector<std::string>{"Attic|"});
    // A UID without a kind is not in the file, so the removed tasks were not written back.
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(FactsOf(facts, "t" + std::to_string(i), "KIND").empty()) << i;
}

// While the dialog asks whether to go on, another program saves the file
// anew, as editors save: two of the six events deleted, the other four as
// they were but with their lines in another order. The program reads the
// file again only once the dialog is closed, so the change goes to all six.
// The deleted events are not written back but named to the user, the
// others get the alarm, and the store lets the deleted ones go.
TEST_F(BulkDialog, EventsAnotherProgramDeletedWhileTheDialogWasOpenStayDeleted)
{
    Install({{"Home", Events("e", 6)}});
    CDialogBulkChange dialog(nullptr, Items("e", 6), true);
    TickRow(dialog, ROW_ALARMS);
    PressAddAlarm(dialog);
    m_Services.m_QuestionAnswer = 5103;
    // Unlike the test before, this writes the file and does not wait for the store to read it. The
    // store still knows six events when the change is applied, and the deletion is first met when
    // the calendar is written.
    m_Services.m_WhileShown = [this]
    {
        std::string theirs;
        // Starts at 2, so e0 and e1 are the deleted ones. The same properties come in another
        // order, which must not count as a change to the event.
        for (int i = 2; i < 6; i++)
            theirs += "BEGIN:VEVENT\r\nSUMMARY:Event " + std::to_string(i) +
                      "\r\nDTEND:20260312T090000Z\r\nDTSTART:20260312T080000Z\r\nUID:e" + std::to_string(i) +
                      "\r\nDTSTAMP:20260101T000000Z\r\nEND:VEVENT\r\n";
        ASSERT_TRUE(WriteFile(m_Paths["Home"], c_Header + theirs + c_Footer));
    };
    PressOk(dialog);
    // The dialog has nothing to report, because at that moment all six events still seem to exist.
    EXPECT_TRUE(Warnings().empty());
    // The state to compare with is the other program's file. Its own write already differs from
    // the file made by Install, so that one would prove nothing.
    const std::string theirs = File("Home");
    Flush();
    ASSERT_TRUE(FileChanged("Home", theirs));

    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
    // The first two events must be missing altogether, while the other four each have the one
    // alarm.
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(FactsOf(facts, "e" + std::to_string(i), "KIND").empty()) << i;
    for (int i = 2; i < 6; i++)
        EXPECT_EQ(FactsOf(facts, "e" + std::to_string(i), "VALARM").size(), 1u) << i;
    // Told once, with the events' names.
    ASSERT_TRUE(Pump([&] { return m_Control->GetMessageDialog() != nullptr; }));
    // This message comes from the write, so it is in the control window's message box and not
    // among the dialog's recorded messages.
    CDialogMessage* box = m_Control->GetMessageDialog();
    ASSERT_EQ(box->GetMessageCount(), 1u);
    EXPECT_EQ(box->GetMessageTitle(0), "Write error!");
    EXPECT_TRUE(box->GetMessageText(0).Contains("removed")) << Narrow(box->GetMessageText(0));
    EXPECT_TRUE(box->GetMessageText(0).EndsWith("\nEvent 0\nEvent 1")) << Narrow(box->GetMessageText(0));
    // The flush is repeated inside the wait, as one pass need not be enough for the store to let
    // the deleted events go.
    ASSERT_TRUE(Pump(
        [&]
        {
            Flush();
            return !m_Store.GetComponent("e0") && !m_Store.GetComponent("e1");
        }));
    EXPECT_NE(m_Store.GetComponent("e5"), nullptr);
}

// Two alarm rows on 200 events of two calendars, one of which takes a
// single alarm: every item's own alarms are replaced, each by as many rows
// as its calendar takes, in the rows' order.
TEST_F(BulkDialog, TheAlarmRowsReplaceTheItemsAlarmsWithinEachCalendarsLimit)
{
    const int count = 100;
    Install({{"Home", Events("h", count, "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Old\r\nTRIGGER:-PT5M\r\n"
                                         "END:VALARM\r\n")},
             {"Work", Events("w", count)}});
    // Made after the calendars are installed and before the dialog, which asks for the flags. It
    // stays in place until the end of the test, so the limit also holds while the change is
    // applied and written.
    OneAlarmIn limited("Work");
    std::vector<CalendarComponent*> items = Items("h", count);
    const std::vector<CalendarComponent*> work = Items("w", count);
    items.insert(items.end(), work.begin(), work.end());
    ASSERT_EQ(items.size(), 200u);
    m_Services.m_QuestionAnswer = 5103;
    {
        CDialogBulkChange dialog(nullptr, items, true);
        // As many rows as the calendar that takes the most.
        EXPECT_EQ(dialog.GetMaxAlarmCount(), 5u);
        // The button follows the row: it is off until the alarm row is ticked.
        EXPECT_FALSE(dialog.GetAddAlarmButton()->IsEnabled());
        TickRow(dialog, ROW_ALARMS);
        EXPECT_TRUE(dialog.GetAddAlarmButton()->IsEnabled());
        // Ticked without any alarm row, the change would remove alarms, and the label has to say
        // so before OK is pressed.
        EXPECT_EQ(AlarmLabel(dialog), "The alarms of the items are removed.");
        PressAddAlarm(dialog);
        PressAddAlarm(dialog);
        // A reference to the dialog's own list, so its size follows each added and removed row. It
        // is valid only while the dialog lives.
        const CAlarmControlArray& rows = dialog.GetAlarmRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(AlarmLabel(dialog), "The items' alarms are replaced by these:");
        // Unit 0 is minutes and unit 2 is days, so the two rows become -PT15M and -P1D.
        rows[0]->m_Amount->SetValue(15);
        rows[0]->m_Unit->SetSelection(0);
        rows[1]->m_Amount->SetValue(1);
        rows[1]->m_Unit->SetSelection(2);
        // A row taken away and given again changes nothing of the others.
        PressAddAlarm(dialog);
        ASSERT_EQ(rows.size(), 3u);
        wxCommandEvent remove(wxEVT_BUTTON, rows[2]->m_RemoveButton->GetId());
        remove.SetEventObject(rows[2]->m_RemoveButton);
        rows[2]->m_RemoveButton->GetEventHandler()->ProcessEvent(remove);
        // The row goes after its click has been handled, not during it, so the list is waited for
        // before OK.
        ASSERT_TRUE(Pump([&] { return rows.size() == 2u; }));
        PressOk(dialog);
        // The events in Work count as changed too, although only the first of the two alarms was
        // stored for them.
        EXPECT_EQ(dialog.GetUnchanged().size(), 0u);
    }
    const std::string home = File("Home");
    const std::string workFile = File("Work");
    Flush();
    ASSERT_TRUE(FileChanged("Home", home));
    ASSERT_TRUE(FileChanged("Work", workFile));
    const std::vector<std::string> homeFacts = IcsFacts(m_Paths["Home"], "VALARM");
    const std::vector<std::string> workFacts = IcsFacts(m_Paths["Work"], "VALARM");
    for (int i = 0; i < count; i++)
    {
        // The exact list shows three things at once: the old five-minute alarm is gone, both new
        // ones are there, and they are in the rows' order.
        EXPECT_EQ(FactsOf(homeFacts, "h" + std::to_string(i), "VALARM"),
                  std::vector<std::string>({"AUDIO -PT15M|", "AUDIO -P1D|"}))
            << i;
        // Work takes one alarm, so it gets the first row and the second is dropped.
        EXPECT_EQ(FactsOf(workFacts, "w" + std::to_string(i), "VALARM"), std::vector<std::string>({"AUDIO -PT15M|"}))
            << i;
    }
}

// A task's alarm row counts from its due time: the trigger says so, for
// the task that also has a start as for the one without.
TEST_F(BulkDialog, ATasksAlarmRowIsWrittenFromItsDueTime)
{
    Install({{"Home", Task(0, "DUE:20260313T170000Z\r\n") +
                          "BEGIN:VTODO\r\nUID:t1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Task 1\r\n"
                          "DUE:20260314T170000Z\r\nEND:VTODO\r\n"}});
    m_Services.m_QuestionAnswer = 5103;
    {
        CDialogBulkChange dialog(nullptr, Items("t", 2), false);
        TickRow(dialog, ROW_ALARMS);
        PressAddAlarm(dialog);
        const CAlarmControlArray& rows = dialog.GetAlarmRows();
        ASSERT_EQ(rows.size(), 1u);
        // Unit 1 is hours. In iCalendar a trigger counts from the start unless it says
        // RELATED=END. For t0, two hours before the due is 13 March 15:00 UTC; without the
        // parameter it would be 12 March 06:00.
        rows[0]->m_Amount->SetValue(2);
        rows[0]->m_Unit->SetSelection(1);
        PressOk(dialog);
    }
    const std::string home = File("Home");
    Flush();
    ASSERT_TRUE(FileChanged("Home", home));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
    for (const char* uid : {"t0", "t1"})
        EXPECT_EQ(FactsOf(facts, uid, "VALARM"), std::vector<std::string>{"AUDIO -PT2H RELATED=END|"}) << uid;
}

// Ticked with no row, the alarm row takes every alarm away, and says so.
TEST_F(BulkDialog, TheAlarmRowWithoutRowsRemovesTheAlarms)
{
    // Each event begins with an alarm of its own, so an empty result at the end means that it was
    // taken away.
    Install({{"Home", Events("h", 3, "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n")}});
    m_Services.m_QuestionAnswer = 5103;
    {
        CDialogBulkChange dialog(nullptr, Items("h", 3), true);
        TickRow(dialog, ROW_ALARMS);
        // With no rows below it, the label is the one sign to the user that ticking this row
        // deletes something.
        EXPECT_EQ(AlarmLabel(dialog), "The alarms of the items are removed.");
        PressOk(dialog);
    }
    const std::string before = File("Home");
    Flush();
    ASSERT_TRUE(FileChanged("Home", before));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Home"], "VALARM");
    for (int i = 0; i < 3; i++)
    {
        // The event itself must still be there. Without this check a lost event would pass as one
        // without alarms.
        EXPECT_FALSE(FactsOf(facts, "h" + std::to_string(i), "KIND").empty()) << i;
        EXPECT_TRUE(FactsOf(facts, "h" + std::to_string(i), "VALARM").empty()) << i;
    }
}

// The area scrolls vertically only: alarm rows wider than the dialog widen
// it instead of being cut off at its right edge.
TEST_F(BulkDialog, AlarmRowsWidenTheDialogRatherThanBeingCut)
{
    // The dialog is shown and laid out first, at its normal width, and the alarm row is added
    // afterwards. It is the later growth that is tested.
    Install({{"Home", Tasks("t", 2)}});
    CDialogBulkChange dialog(nullptr, Items("t", 2), false);
    dialog.Show();
    xprobe::PumpFor(200);
    TickRow(dialog, ROW_ALARMS);
    PressAddAlarm(dialog);
    xprobe::PumpFor(200);
    wxScrolledWindow* scroll = Named<wxScrolledWindow>(dialog, "m_scrolledWindow");
    ASSERT_NE(scroll, nullptr);
    // The content may not be wider than the visible part, since there is no horizontal scrolling
    // to reach the rest.
    EXPECT_GE(scroll->GetClientSize().GetWidth(), scroll->GetVirtualSize().GetWidth());
    const AlarmControl* row = dialog.GetAlarmRows().front();
    // The right edge of the row's sound button has to lie within the panel, or the button would be
    // cut.
    EXPECT_LE(row->m_SoundButton->GetPosition().x + row->m_SoundButton->GetSize().GetWidth(),
              dialog.GetPanel(ROW_ALARMS)->GetClientSize().GetWidth());
    dialog.Hide();
}

// The spin controls of the start and end rows and of the recurrence row
// are as wide as their - and + buttons need.
TEST_F(BulkDialog, TheSpinControlsAreNotCut)
{
    Install({{"Home", Tasks("t", 2)}});
    CDialogBulkChange dialog(nullptr, Items("t", 2), false);
    dialog.Show();
    xprobe::PumpFor(200);
    for (const char* name : {"m_spinCtrlStart", "m_spinCtrlEnd", "m_spinCtrlInterval", "m_spinCtrlNumber"})
    {
        wxSpinCtrl* spin = Named<wxSpinCtrl>(dialog, name);
        ASSERT_NE(spin, nullptr) << name;
        // The best size includes the buttons of the control, so a narrower one would hide part of
        // them.
        EXPECT_GE(spin->GetSize().GetWidth(), spin->GetBestSize().GetWidth()) << name;
    }
    dialog.Hide();
}
} // namespace

namespace
{
// The screen the dialog opens on, for as long as the object lives.
struct FixedScreen
{
    // Stands in for the real screen: the first rectangle is the whole screen, the second the part
    // that is left for windows. The dialog must be made while this object lives.
    FixedScreen(const wxRect& geometry, const wxRect& work)
    {
        const std::vector<CDisplays::Area> areas = {{geometry, work}};
        CDisplays::SetAreas(&areas);
    }
    ~FixedScreen() { CDisplays::SetAreas(nullptr); }
};

// Whether a window inside the scroll area shows whole without scrolling.
bool ShownWhole(wxScrolledWindow* scroll, wxWindow* window)
{
    // The bottom and right of a wxRect are the last pixels inside it, so a window of height 100 at
    // the top ends at 99 and fits an area of 100. The position moves with scrolling, so the top
    // can be negative.
    const wxRect rect = window->GetRect();
    return rect.GetTop() >= 0 && rect.GetBottom() < scroll->GetClientSize().GetHeight() &&
           rect.GetRight() < scroll->GetClientSize().GetWidth();
}

// Opened for three events, the dialog shows every row at once where the
// screen has room for them, also when a shorter size was stored; where the
// screen is too small it fits the screen's work area and its rows scroll.
TEST_F(BulkDialog, OpensShowingEveryRowWithinTheScreen)
{
    Install({{"Home", Events("e", 3)}});
    // The small screen is 600 high with a work area of 570 that begins at 30, so a dialog placed
    // at the top edge would fail. The second case has a stored size to deal with.
    const struct
    {
        const char* name;
        wxRect screen;
        wxRect work;
        bool stored;
        bool scrolls;
    } cases[] = {
        {"large", wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040), false, false},
        {"large, a short size stored", wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040), true, false},
        {"small", wxRect(0, 0, 1024, 600), wxRect(0, 30, 1024, 570), false, true},
    };
    for (const auto& c : cases)
    {
        FixedScreen screen(c.screen, c.work);
        if (c.stored)
        {
            // Stored before the dialog is made. 500 is too short for the rows, so the dialog has
            // to open taller than the size it was left with.
            m_Model->SetDialogPosition("Dialog", "BulkChange", wxPoint(300, 200));
            m_Model->SetDialogSize("Dialog", "BulkChange", wxSize(600, 500));
        }
        CDialogBulkChange dialog(nullptr, Items("e", 3), true);
        dialog.Show();
        xprobe::PumpFor(200);
        wxScrolledWindow* scroll = Named<wxScrolledWindow>(dialog, "m_scrolledWindow");
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(c.work.Contains(dialog.GetRect()))
            << c.name << ": " << dialog.GetRect().x << "," << dialog.GetRect().y << " "
            << dialog.GetRect().width << "x" << dialog.GetRect().height;
        // Lists the rows that are cut, which makes a failure name them. Rows that are hidden for
        // the type, or have no box, are passed over; for the others both the box and its panel
        // must show whole.
        auto cutRows = [&]
        {
            std::vector<int> cut;
            for (int row = 0; row < ROW_COUNT; row++)
            {
                wxCheckBox* box = dialog.GetTickBox(row);
                if (box && box->IsShown() && !(ShownWhole(scroll, box) && ShownWhole(scroll, dialog.GetPanel(row))))
                    cut.push_back(row);
            }
            return cut;
        };
        const std::vector<int> cut = cutRows();
        if (c.scrolls)
        {
            EXPECT_FALSE(cut.empty()) << c.name;
            // Rows being cut is right here only if they can be reached, so the content has to be
            // taller than the visible part.
            EXPECT_GT(scroll->GetVirtualSize().GetHeight(), scroll->GetClientSize().GetHeight()) << c.name;
            // The last row is reached by scrolling.
            scroll->Scroll(0, scroll->GetVirtualSize().GetHeight());
            xprobe::PumpFor(100);
            // Scrolled to the end, the recurrence row has to be whole, which proves that the range
            // goes far enough.
            EXPECT_TRUE(ShownWhole(scroll, dialog.GetTickBox(ROW_RECURRENCE))) << c.name;
        }
        else
        {
            EXPECT_EQ(cut, std::vector<int>{}) << c.name;
            // Rows that come later show too: those of tasks, alarm rows.
            TickRow(dialog, ROW_TYPE);
            ChooseIn(dialog, "m_choiceType", 1);
            TickRow(dialog, ROW_ALARMS);
            PressAddAlarm(dialog);
            PressAddAlarm(dialog);
            xprobe::PumpFor(200);
            // Measured again after the rows for tasks and two alarm rows have come in. The dialog
            // has to grow for them and still stay within the work area, which the next line
            // checks.
            EXPECT_EQ(cutRows(), std::vector<int>{}) << c.name;
            EXPECT_TRUE(c.work.Contains(dialog.GetRect())) << c.name;
        }
        dialog.Hide();
        // Takes back the stored position and size, so that the next case does not start from those
        // of this one.
        m_Model->SetDialogPosition("Dialog", "BulkChange", wxPoint(-1, -1));
        m_Model->SetDialogSize("Dialog", "BulkChange", wxSize(-1, -1));
    }
}

// A row's remove button is still there when its click handler returns:
// the row goes right after, as in the item editor.
TEST_F(BulkDialog, ARowsRemoveButtonOutlivesItsOwnClick)
{
    Install({{"Home", Tasks("t", 2)}});
    CDialogBulkChange dialog(nullptr, Items("t", 2), false);
    TickRow(dialog, ROW_ALARMS);
    PressAddAlarm(dialog);
    PressAddAlarm(dialog);
    const CAlarmControlArray& rows = dialog.GetAlarmRows();
    ASSERT_EQ(rows.size(), 2u);
    // Remembers the second row, to see later that it is the same object and was not built anew.
    const AlarmControl* kept = rows[1];
    wxButton* button = rows[0]->m_RemoveButton;
    bool destroyed = false;
    button->Bind(wxEVT_DESTROY,
                 [&](wxWindowDestroyEvent& event)
                 {
                     // Destroy events of child windows travel up to their parents, so the sender
                     // is compared. The event is passed on for the button's own clean-up.
                     if (event.GetEventObject() == button)
                         destroyed = true;
                     event.Skip();
                 });
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    // The click has been handled by now. Destroying the button within its own handler would leave
    // the code that called it working on freed memory, so the row is still complete at this point.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(rows.size(), 2u);
    // The button is disabled at once, so a second click cannot ask for the same row again before
    // it goes.
    EXPECT_FALSE(button->IsEnabled());
    // The removal is done by the event loop, so the list shrinks only when events are run.
    ASSERT_TRUE(Pump([&] { return rows.size() == 1u; }));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(rows[0], kept);
}
} // namespace
