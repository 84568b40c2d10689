// Alarm state: dismiss and snooze times in memory, in the item and in
// "alarms.ini".

#include "AlarmManager.h"
#include "CalendarAccess.h"
#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "TestSupport.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <memory>
#include <string>

namespace
{

// The calendar layer as the core's time helpers see it, over real records.
class RecordAccess : public ICalendarAccess
{
public:
    // Puts this object in the global slot and remembers what was there; the destructor puts that
    // back. The swap holds for the object's scope, so an instance has to outlive the calls that
    // depend on it.
    RecordAccess() : m_Previous(GetCalendarAccess()) { SetCalendarAccess(this); }
    ~RecordAccess() override { SetCalendarAccess(m_Previous); }

    icalcomponent* GetIcalComponent(const CalendarComponent* item) const override
    {
        return item ? item->m_Component : nullptr;
    }
    std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const override
    {
        return item ? item->m_Calendars : std::vector<CCalendarHandler*>();
    }
    wxString GetTimeZone(const CCalendarHandler* calendar) const override { return calendar->m_TimeZone; }
    wxString GetVisualCategory(const CCalendarHandler* calendar) const override
    {
        return calendar->m_VisualCategory;
    }
    bool IsEnabled(const CCalendarHandler* calendar) const override { return calendar->m_Enabled; }
    bool IsReadOnly(const CCalendarHandler* calendar) const override { return calendar->m_ReadOnly; }
    // Reports that no flags are available and leaves both output arguments untouched.
    bool GetPluginFlags(const CCalendarHandler*, int&, int&) const override { return false; }

private:
    ICalendarAccess* m_Previous;
};

// The setup the alarm tests share: Berlin as local zone, fake core services whose settings folder
// holds "alarms.ini", and a list of items that are freed after the test. No calendar access is
// installed here; a test that needs one creates a RecordAccess itself.
class AlarmManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs after the members are constructed, so Berlin is already in force when the converter
        // is set up.
        CTimeConverter::Initialize();
        m_Path = m_Services.GetPath(PATH_SETTINGS) + "alarms.ini";
    }

    // Frees the component that is in the record at the end of the test. A test that puts another
    // component into a record has to free the replaced one itself.
    void TearDown() override
    {
        for (CalendarComponent* c : m_Items)
        {
            icalcomponent_free(c->m_Component);
            delete c;
        }
    }

    // Wraps the lines in BEGIN and END of the given kind and parses them. END is appended
    // directly, so the last line must bring its own line break: "UID:a\r\n" works, "UID:a" would
    // run into END. The record starts without calendars and stays owned by m_Items.
    CalendarComponent* Item(const std::string& lines, const char* kind = "VEVENT")
    {
        const std::string text = std::string("BEGIN:") + kind + "\r\n" + lines + "END:" + kind + "\r\n";
        m_Items.push_back(
            new CalendarComponent(icalcomponent_new_from_string(text.c_str()), CHandlerArray(), 0));
        return m_Items.back();
    }

    // Takes months from 1, while wxDateTime counts them from 0. The result is clock time in the
    // process's zone: Local(2024, 1, 31, 11) is 11:00 in Berlin, 10:00 UTC.
    static wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return wxDateTime(day, wxDateTime::Month(month - 1), year, hour, minute);
    }

    // Returns the value of the first X- property with exactly this name. A missing property and an
    // empty one both give "", and further copies go unnoticed, so a test for duplicates has to
    // count properties.
    static std::string XText(icalcomponent* component, const char* name)
    {
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
        {
            if (std::string(icalproperty_get_x_name(p)) == name)
                return icalproperty_get_x(p);
        }
        return "";
    }

    // Names of the files in the settings folder.
    wxArrayString Files() const
    {
        wxArrayString files;
        // Searches subfolders too and returns full paths, but lists files only. A folder that
        // stands at m_Path therefore does not show up in the result.
        wxDir::GetAllFiles(m_Services.GetPath(PATH_SETTINGS), &files);
        return files;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    FakeCoreServices m_Services;
    wxString m_Path;
    std::vector<CalendarComponent*> m_Items;
};

TEST_F(AlarmManager, DismissTimeIsTheLaterOfItemAndStore)
{
    // The file keeps times as seconds since 1970: 11:00 in Berlin is 10:00 UTC, written as
    // 1706695200.
    const std::string eleven = std::to_string(Local(2024, 1, 31, 11).GetTicks());
    ASSERT_TRUE(WriteFile(m_Path, "[AlarmDismissTimes]\nboth=" + eleven + "\nlater=" + eleven +
                                      "\nstore=" + eleven + "\n"));
    CAlarmManager manager;
    manager.ReloadAlarms();
    // 09:00 UTC is 10:00 in Berlin.
    CalendarComponent* both = Item("UID:both\r\nX-VANTORELLE-LASTALARMACK:20240131T090000Z\r\n");
    // 12:00 UTC is 13:00 in Berlin and beats the 11:00 of the file. For "both" it is the other way
    // round: the item says 10:00, so the file's 11:00 wins. Together they show that neither source
    // has fixed priority.
    CalendarComponent* bothLater = Item("UID:later\r\nX-VANTORELLE-LASTALARMACK:20240131T120000Z\r\n");
    CalendarComponent* onlyItem = Item("UID:item\r\nX-VANTORELLE-LASTALARMACK:20240131T090000Z\r\n");
    CalendarComponent* onlyStore = Item("UID:store  \r\n");
    CalendarComponent* neither = Item("UID:none\r\n");

    EXPECT_EQ(manager.GetAlarmDismissTime(both), Local(2024, 1, 31, 11));
    EXPECT_EQ(manager.GetAlarmDismissTime(bothLater), Local(2024, 1, 31, 13));
    EXPECT_EQ(manager.GetAlarmDismissTime(onlyItem), Local(2024, 1, 31, 10));
    // The key is the UID without its trailing white space.
    EXPECT_EQ(manager.GetAlarmDismissTime(onlyStore), Local(2024, 1, 31, 11));
    // With no time in either place the result is an invalid date, which callers have to test for
    // before they compare.
    EXPECT_FALSE(manager.GetAlarmDismissTime(neither).IsValid());
}

TEST_F(AlarmManager, ItemTimeIsReadInTheZoneOfItsCalendar)
{
    // Lets the time helpers get from the item to its calendar and that calendar's zone; it has to
    // be in place before the dismiss time is asked for.
    RecordAccess access;
    CCalendarHandler calendar(nullptr, L"Work", L"iCalendar Format");
    calendar.m_TimeZone = "America/New_York";
    CAlarmManager manager;
    manager.ReloadAlarms();
    CalendarComponent* item = Item("UID:zoned\r\nX-VANTORELLE-LASTALARMACK:20240131T150000Z\r\n");
    // Item() creates records without calendars, so the zone only comes into play through this
    // entry. 15:00 UTC is 10:00 in New York; read in the local zone it would be 16:00.
    item->m_Calendars.push_back(&calendar);
    // Shown as New York's clock time.
    EXPECT_EQ(manager.GetAlarmDismissTime(item), Local(2024, 1, 31, 10));
}

TEST_F(AlarmManager, MozillaAcknowledgementFollowsTheSetting)
{
    CConfig config(false);
    // The services hold a plain pointer to a local object. It is cleared at the end of the test
    // because the services live on after the config is gone.
    m_Services.m_Config = &config;
    CAlarmManager manager;
    manager.ReloadAlarms();
    const std::string onAlarm = "UID:moz\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
                                "X-MOZ-LASTACK:20240131T090000Z\r\nEND:VALARM\r\n";

    // With the setting off, Mozilla's property is neither read nor written. The null zone makes
    // the manager write UTC: 08:00 in Berlin becomes 070000Z.
    config.m_AlarmSupportMozillaAlarms.Set(wxEmptyString, wxEmptyString, false);
    EXPECT_FALSE(manager.GetAlarmDismissTime(Item(onAlarm)).IsValid());
    CalendarComponent* written = Item("UID:w1\r\n");
    manager.SetAlarmDismissTime(Local(2024, 2, 1, 8), written->m_Component, nullptr);
    EXPECT_EQ(XText(written->m_Component, "X-VANTORELLE-LASTALARMACK"), "20240201T070000Z");
    EXPECT_EQ(XText(written->m_Component, "X-MOZ-LASTACK"), "");

    config.m_AlarmSupportMozillaAlarms.Set(wxEmptyString, wxEmptyString, true);
    // With the setting on, the acknowledgement counts both inside a VALARM, as here, and directly
    // on the component, as in the next item. Nothing was stored in the file for these UIDs, so the
    // times can only come from the items.
    EXPECT_EQ(manager.GetAlarmDismissTime(Item(onAlarm)), Local(2024, 1, 31, 10));
    EXPECT_EQ(manager.GetAlarmDismissTime(Item("UID:moz2\r\nX-MOZ-LASTACK:20240131T100000Z\r\n")),
              Local(2024, 1, 31, 11));
    manager.SetAlarmDismissTime(Local(2024, 2, 1, 8), written->m_Component, nullptr);
    EXPECT_EQ(XText(written->m_Component, "X-MOZ-LASTACK"), "20240201T070000Z");
    m_Services.m_Config = nullptr;
}

TEST_F(AlarmManager, DismissingWritesTheItemAndTheFile)
{
    CAlarmManager manager;
    manager.ReloadAlarms();
    // Starts with two acknowledgements and an old LAST-MODIFIED, so the counts below tell
    // replacing from appending. Both old acknowledgements must go and one new one must come; with
    // Mozilla's that makes two X- properties, where appending would give four.
    CalendarComponent* item = Item("UID:a/b/c\r\nX-VANTORELLE-LASTALARMACK:20200101T000000Z\r\n"
                                   "X-VANTORELLE-LASTALARMACK:20200102T000000Z\r\n"
                                   "LAST-MODIFIED:20200101T000000Z\r\n");
    // A zone writes that zone's clock time without a Z.
    manager.SetAlarmDismissTime(Local(2024, 1, 31, 9, 30), item->m_Component,
                                icaltimezone_get_builtin_timezone("Europe/Berlin"));
    EXPECT_EQ(icalcomponent_count_properties(item->m_Component, ICAL_X_PROPERTY), 2); // ours and Mozilla's
    EXPECT_EQ(XText(item->m_Component, "X-VANTORELLE-LASTALARMACK"), "20240131T093000");
    // A missing LAST-MODIFIED turns into the null time, which is not UTC, so the next check fails
    // instead of the test reading a null property.
    const icaltimetype modified =
        icalcomponent_get_first_property(item->m_Component, ICAL_LASTMODIFIED_PROPERTY)
            ? icalproperty_get_lastmodified(
                  icalcomponent_get_first_property(item->m_Component, ICAL_LASTMODIFIED_PROPERTY))
            : icaltime_null_time();
    EXPECT_TRUE(icaltime_is_utc(modified));
    EXPECT_NEAR(static_cast<double>(icaltime_as_timet(modified)), static_cast<double>(time(nullptr)), 5);
    EXPECT_EQ(icalcomponent_count_properties(item->m_Component, ICAL_LASTMODIFIED_PROPERTY), 1);

    // Only the tail of the key is checked: the last "/" of "a/b/c" has become text that ends in
    // "FS#_", followed by the "c". The value is 09:30 in Berlin, 08:30 UTC, or 1706689800.
    const std::string file = ReadFile(m_Path);
    EXPECT_NE(file.find("[AlarmDismissTimes]"), std::string::npos) << file;
    // The toolkit escapes "#" in keys; the key carries no "/".
    EXPECT_NE(file.find("FS\\#_c=" + std::to_string(Local(2024, 1, 31, 9, 30).GetTicks())), std::string::npos)
        << file;
    EXPECT_EQ(file.find("a/b"), std::string::npos) << file;

    // Resetting removes the properties, stamps the item and removes the key
    // together with its group.
    manager.SetAlarmDismissTime(wxInvalidDateTime, item->m_Component, nullptr);
    // An invalid time means "not dismissed". It has to clear the item and the file alike: since
    // the later of the two counts, a time left in either would still silence alarms.
    EXPECT_EQ(XText(item->m_Component, "X-VANTORELLE-LASTALARMACK"), "");
    EXPECT_EQ(XText(item->m_Component, "X-MOZ-LASTACK"), "");
    EXPECT_EQ(ReadFile(m_Path).find("AlarmDismissTimes"), std::string::npos) << ReadFile(m_Path);
    EXPECT_FALSE(manager.GetAlarmDismissTime(item).IsValid());
}

TEST_F(AlarmManager, StatePersistsAcrossReloads)
{
    // Each of these but the first has something that an INI file or wxConfig could take as syntax
    // or that is not ASCII: path separators, "=", group brackets, comment signs, the escape
    // character, the parent path "..". They must stay distinct keys and come back unchanged.
    const wxString uids[] = {"plain",  "a/b",         "a=b",       "[group]", "#hash",
                             "; semi", "back\\slash", "Ünïcødé €", ".."};
    {
        // Lives only in this block, so what the second manager knows has to come from the file.
        CAlarmManager manager;
        manager.ReloadAlarms();
        for (const wxString& uid : uids)
            manager.SetAlarmSnoozeTime(Local(2024, 3, 1, 12, 15), uid);
        icalcomponent* item = icalcomponent_new_from_string("BEGIN:VTODO\r\nUID:task/1\r\nEND:VTODO\r\n");
        manager.SetAlarmDismissTime(Local(2024, 3, 2, 8), item, nullptr);
        // Can be freed while the manager is alive: the dismissal is found again through the UID,
        // by a different component, and not through this pointer.
        icalcomponent_free(item);
        // Mended: times after January 2038 are kept.
        manager.SetAlarmSnoozeTime(Local(2040, 5, 1, 9), "late");
        // Lies before 1970, so its number of seconds is negative (-315622800). Such a value reads
        // back as no snooze at all.
        manager.SetAlarmSnoozeTime(Local(1960, 1, 1), "early");
    }
    CAlarmManager manager;
    manager.ReloadAlarms();
    for (const wxString& uid : uids)
        EXPECT_EQ(manager.GetAlarmSnoozeTime(uid), Local(2024, 3, 1, 12, 15)) << uid.ToStdString();
    EXPECT_EQ(manager.GetAlarmDismissTime(Item("UID:task/1\r\n", "VTODO")), Local(2024, 3, 2, 8));
    // Its number of seconds is above 2147483647, so it survives only if writing and reading both
    // go beyond signed 32 bits.
    EXPECT_EQ(manager.GetAlarmSnoozeTime("late"), Local(2040, 5, 1, 9));
    EXPECT_FALSE(manager.GetAlarmSnoozeTime("early").IsValid());
    EXPECT_FALSE(manager.GetAlarmSnoozeTime("unknown").IsValid());

    // Clearing a snooze removes it from the file as well.
    manager.SetAlarmSnoozeTime(wxInvalidDateTime, "plain");
    // Reads the file again. Had the snooze been cleared in memory only, it would come back here.
    manager.ReloadAlarms();
    EXPECT_FALSE(manager.GetAlarmSnoozeTime("plain").IsValid());
    EXPECT_EQ(manager.GetAlarmSnoozeTime("a/b"), Local(2024, 3, 1, 12, 15));
}

// Global because wxWidgets takes a plain function as assert handler, which cannot carry a counter
// of its own.
int g_Asserts = 0;

void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_Asserts;
}

TEST_F(AlarmManager, DamagedFilesReadAsFarAsTheyMakeSense)
{
    // A toolkit assertion would be a message box in the running program.
    g_Asserts = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    // In order: binary data, a group header that is never closed, a readable file with bad values
    // and bad keys, and one very long line of brackets. The first gives its length, 22, because it
    // contains zero bytes and would otherwise end at the first of them.
    const std::string files[] = {
        std::string("\xff\xfe\x00\x01garbage\x00\x80[[[\n=\n===", 22),
        "[AlarmSnoozeTimes\nx=1\n",
        "[AlarmSnoozeTimes]\nzero=0\nword=soon\nnegative=-5\nhuge=99999999999999999999999\n"
        "good=1706700000\n  = 5\n\\=5\n[AlarmDismissTimes]\nbad\xc3(=1706700000\n",
        std::string(100000, '['),
    };
    for (const std::string& content : files)
    {
        ASSERT_TRUE(WriteFile(m_Path, content));
        CAlarmManager manager;
        manager.ReloadAlarms();
        // Only the third file has a usable entry. One bad value must not take its neighbours
        // along: "good" is read, while zero, text, a negative number and one too large for 64 bits
        // each count as no snooze.
        if (content.find("good=") != std::string::npos)
        {
            EXPECT_EQ(manager.GetAlarmSnoozeTime("good"), wxDateTime(static_cast<time_t>(1706700000)));
            for (const char* uid : {"zero", "word", "negative", "huge"})
                EXPECT_FALSE(manager.GetAlarmSnoozeTime(uid).IsValid()) << uid;
        }
        // The store goes on working and writes a file it can read again.
        manager.SetAlarmSnoozeTime(Local(2024, 1, 1, 8), "after");
        // Replaces what is in memory with what was just written, so the check below also proves
        // that the damaged content did not spoil the new file.
        manager.ReloadAlarms();
        EXPECT_EQ(manager.GetAlarmSnoozeTime("after"), Local(2024, 1, 1, 8));
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ(g_Asserts, 0);
}

TEST_F(AlarmManager, FileIsReplacedNotRewritten)
{
    CAlarmManager manager;
    manager.ReloadAlarms();
    manager.SetAlarmSnoozeTime(Local(2024, 1, 1, 8), "first");
    const std::string before = ReadFile(m_Path);
    // A second name for the old file keeps the old content: the new content
    // went into a new file that was renamed over it.
    const wxString link = m_Path + ".link";
    // A hard link: both names lead to the same file. Writing into that file in place would change
    // what is read through either name.
    ASSERT_EQ(::link(m_Path.fn_str(), link.fn_str()), 0);
    manager.SetAlarmSnoozeTime(Local(2024, 1, 1, 9), "second");
    EXPECT_EQ(ReadFile(link), before);
    EXPECT_NE(ReadFile(m_Path).find("second="), std::string::npos);
    ::unlink(link.fn_str());
    // Nothing else is left in the folder.
    const wxArrayString files = Files();
    // The link was removed first because it would be listed too. A temporary file left behind by
    // the writer would be a second entry here.
    ASSERT_EQ(files.size(), 1u) << files[1].ToStdString();
    EXPECT_EQ(files[0], m_Path);
}

TEST_F(AlarmManager, FailedWriteKeepsTheOldFileAndTheMemory)
{
    CAlarmManager manager;
    // Before the first reload nothing is written.
    manager.SetAlarmSnoozeTime(Local(2024, 1, 1, 8), "early");
    // The snooze works from memory at once, although no file was created for it.
    EXPECT_EQ(manager.GetAlarmSnoozeTime("early"), Local(2024, 1, 1, 8));
    EXPECT_TRUE(Files().empty());

    // A folder where the file should be: the rename cannot replace it.
    ASSERT_TRUE(wxFileName::Mkdir(m_Path, 0700));
    manager.ReloadAlarms();
    // The write fails here, but the user's snooze must still hold for the running program. The
    // empty file list below shows that the temporary file is cleaned up after the failed rename as
    // well.
    manager.SetAlarmSnoozeTime(Local(2024, 1, 1, 9), "kept");
    EXPECT_EQ(manager.GetAlarmSnoozeTime("kept"), Local(2024, 1, 1, 9));
    EXPECT_TRUE(wxDirExists(m_Path));
    EXPECT_TRUE(Files().empty());
    wxFileName::Rmdir(m_Path);
}

// Completing a one-off task dismisses its first alarm; taking it back (any
// open status) undoes that dismissal and no other: the dismissal the task
// had before comes back, one the user made after the completion stays, and
// after a restart (the earlier one no longer known) the completion's own
// dismissal still goes, so that an alarm still ahead rings. The task is due
// at 10:30 in Berlin with alarms 45 and 15 minutes before; it is 10:00.
TEST_F(AlarmManager, TakingBackACompletionUndoesItsDismissalOnly)
{
    ScopedClock clock(Local(2026, 3, 10, 10));
    const std::string task = "UID:t\r\nDUE;TZID=Europe/Berlin:20260310T103000\r\n";
    const std::string recurring = task + "RRULE:FREQ=DAILY\r\n";
    // 08:50 UTC is 09:50 in Berlin, so this dismissal is later than the one a completion sets.
    const std::string dismissedBefore = task + "X-VANTORELLE-LASTALARMACK:20260310T085000Z\r\n";
    // One second after the first alarm: 10:30 less 45 minutes is 09:45, so the stamp is 09:45:01.
    // That covers the first alarm and leaves the one at 10:15, which is still ahead, able to ring.
    const wxDateTime stamp = Local(2026, 3, 10, 9, 45) + wxTimeSpan::Seconds(1);
    const struct Case
    {
        const char* name;
        std::string lines;
        std::vector<icalproperty_status> done; // the completions, in order
        bool restart;                          // a new manager takes it back
        wxDateTime dismissedAfter;             // the user dismissed after completing
        const char* written;                   // X-VANTORELLE-LASTALARMACK afterwards
    } cases[] = {
        {"never dismissed", task, {ICAL_STATUS_COMPLETED}, false, wxDateTime(), ""},
        {"cancelled", task, {ICAL_STATUS_CANCELLED}, false, wxDateTime(), ""},
        {"dismissed before", dismissedBefore, {ICAL_STATUS_COMPLETED}, false, wxDateTime(), "20260310T085000Z"},
        {"completed, then cancelled", dismissedBefore, {ICAL_STATUS_COMPLETED, ICAL_STATUS_CANCELLED}, false,
         wxDateTime(), "20260310T085000Z"},
        {"after a restart", dismissedBefore, {ICAL_STATUS_COMPLETED}, true, wxDateTime(), ""},
        {"dismissed since", task, {ICAL_STATUS_COMPLETED}, false, Local(2026, 3, 10, 9, 55), "20260310T095500"},
        {"recurring", recurring, {ICAL_STATUS_COMPLETED}, false, wxDateTime(), "recurring"},
    };
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", false);
    ASSERT_NE(berlin, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share the UID "t", so a time left in the file by one case would count as a
        // dismissal in the next.
        wxRemoveFile(m_Path);
        std::unique_ptr<CAlarmManager> manager = std::make_unique<CAlarmManager>();
        manager->ReloadAlarms();
        CalendarComponent* stored = Item(c.lines, "VTODO");
        // Offsets in seconds from the due time: 45 minutes before is 09:45, 15 minutes before is
        // 10:15.
        for (int offset : {-2700, -900})
        {
            stored->m_Alarms.push_back(new CalendarComponentAlarm);
            stored->m_Alarms.back()->m_Offset = offset;
        }
        for (icalproperty_status status : c.done)
        {
            // The status is set on a copy because the manager needs the item before and after the
            // change. Only then does the copy take the place of the old component, which is freed
            // here. With two completions, the second starts from an item that already carries the
            // first one's stamp; the dismissal to restore must remain 09:50, not 09:45:01.
            icalcomponent* changed = icalcomponent_new_clone(stored->m_Component);
            CCalendarManager::SetComponentStatus(changed, status, 0, wxDateTime(), berlin);
            manager->SetCompletionDismissTime(CAlarmManager::CompletionDismissTime(stored, changed, berlin), stored,
                                              changed, berlin);
            icalcomponent_free(stored->m_Component);
            stored->m_Component = changed;
        }
        if (c.lines != recurring)
        {
            // Holds for the items dismissed at 09:50 too: completing replaces even a later
            // dismissal, which is why the manager has to remember it for taking the completion
            // back.
            EXPECT_EQ(manager->GetAlarmDismissTime(stored), stamp);
        }
        if (c.dismissedAfter.IsValid())
            manager->SetAlarmDismissTime(c.dismissedAfter, stored->m_Component, berlin);
        if (c.restart)
        {
            // The new manager knows only what the file and the item say, which is the completion's
            // stamp. The 09:50 from before is lost, so taking back leaves no dismissal.
            manager = std::make_unique<CAlarmManager>();
            manager->ReloadAlarms();
        }

        icalcomponent* back = icalcomponent_new_clone(stored->m_Component);
        CCalendarManager::SetComponentStatus(back, ICAL_STATUS_NEEDSACTION, 0, wxDateTime(), berlin);
        // Compares with the stored item but edits the reopened copy, so it has to run before the
        // copy replaces the stored component.
        const bool changed = manager->TakeBackCompletion(stored, back);
        const std::string written = XText(back, "X-VANTORELLE-LASTALARMACK");
        icalcomponent_free(stored->m_Component);
        stored->m_Component = back;
        if (c.lines == recurring)
        {
            // A recurring task opens again by itself; nothing is taken back.
            EXPECT_FALSE(changed);
            continue;
        }
        // True when the completion's own dismissal was undone, whether an earlier one came back or
        // none; false when the user's later dismissal was left alone.
        EXPECT_EQ(changed, !c.dismissedAfter.IsValid());
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(XText(back, "X-MOZ-LASTACK"), c.written);
        // So does the file, and the time they give is the one expected.
        const wxDateTime expected = *c.written ? (c.dismissedAfter.IsValid() ? c.dismissedAfter
                                                                              : Local(2026, 3, 10, 9, 50))
                                               : wxDateTime();
        EXPECT_EQ(manager->GetAlarmDismissTime(stored), expected);
        CAlarmManager reread;
        reread.ReloadAlarms();
        // Carries no acknowledgement of its own, so the time found for it can come from the file
        // alone.
        CalendarComponent* bare = Item("UID:t\r\n", "VTODO");
        EXPECT_EQ(reread.GetAlarmDismissTime(bare), expected) << ReadFile(m_Path);
    }
}
} // namespace
