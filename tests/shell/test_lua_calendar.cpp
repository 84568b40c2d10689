// Script functions for calendar data on a real calendar file: items created,
// changed and deleted by scripts are written like every other change and
// read back by another iCalendar reader (python3-icalendar); task status
// with sub-tasks, collapse state, enabling calendars and quick add.
#include "CalendarManager.h"
#include "Clock.h"
#include "LuaTestHarness.h"
#include "PluginManager.h"
#include "StoreCalendarAccess.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "FakeStoreServices.h"
#include "TaskManager.h"
#include "TimeConverter.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
// Five items: one event and four tasks, which is the 5 that SetUp and the listing tests count on.
// RELATED-TO makes the chain task-p, task-c, task-g. Each item has a DTSTAMP and none a
// LAST-MODIFIED, so an item the program has not stamped reads back with "-" as its last field.
const char* const c_Calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:event-1\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Existing\r\n"
                               "DTSTART:20300102T100000Z\r\nDTEND:20300102T110000Z\r\nEND:VEVENT\r\n"
                               "BEGIN:VTODO\r\nUID:task-p\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Parent\r\n"
                               "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                               "BEGIN:VTODO\r\nUID:task-c\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Child\r\n"
                               "RELATED-TO:task-p\r\nEND:VTODO\r\n"
                               "BEGIN:VTODO\r\nUID:task-g\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Grandchild\r\n"
                               "RELATED-TO:task-c\r\nEND:VTODO\r\n"
                               "BEGIN:VTODO\r\nUID:task-t\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Tentative\r\n"
                               "STATUS:TENTATIVE\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n";

// What python3-icalendar reads from the file: per event or task
// "UID|SUMMARY|STATUS|PERCENT|LAST-MODIFIED kind", sorted. A file it cannot
// read gives one line starting with "unreadable".
const char* const c_Reader = R"PY(
import sys
from icalendar import Calendar
try:
    calendar = Calendar.from_ical(open(sys.argv[1], 'rb').read())
except Exception as error:
    print('unreadable ' + str(error))
    sys.exit(0)
lines = []
for item in calendar.walk():
    if item.name not in ('VEVENT', 'VTODO'):
        continue
    modified = item.get('LAST-MODIFIED')
    kind = '-'
    if modified is not None:
        kind = 'utc' if modified.dt.tzinfo is not None and modified.dt.utcoffset().total_seconds() == 0 else 'local'
    if item.get('DTSTAMP') is None:
        kind += ' nostamp'
    lines.append('|'.join([str(item.get('UID')), str(item.get('SUMMARY', '')), str(item.get('STATUS', '')),
                           str(item.get('PERCENT-COMPLETE', '')), kind]))
for line in sorted(lines):
    print(line)
)PY";

// The store, plug-ins, access objects and fake services are members that the program reaches
// through global setters and the application's pointers. SetUp installs them and TearDown takes
// them out again, so no global outlives the fixture that owns its target.
class LuaCalendar : public testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        // Both paths have to be known before the settings are written below, because the Filename
        // entries are filled from them.
        m_Path = m_Lua.m_Core.m_Root.File("work.ics");
        m_FixedPath = m_Lua.m_Core.m_Root.File("fixed.ics");
        ASSERT_TRUE(WriteFile(m_Path, c_Calendar));
        // This calendar starts without items, so the wait for five pending items further down can
        // only be met by the ones from work.ics.
        ASSERT_TRUE(WriteFile(m_FixedPath, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nEND:VCALENDAR\r\n"));
        ASSERT_TRUE(WriteFile(m_Lua.m_Core.m_Root.File("reader.py"), c_Reader));

        // Get(false) does not create a configuration on demand, it returns the one already set or
        // null. The harness therefore has to have installed one before this point.
        wxConfigBase* file = wxConfigBase::Get(false);
        // The groups are numbered from 1 up to this count. The file name is kept elsewhere, under
        // the plug-in's name and then the calendar's name, so the two names here must match those
        // in the Filename paths.
        file->Write("/Calendars/Count", 2);
        file->Write("/Calendars/Calendar1/Name", "Work");
        file->Write("/Calendars/Calendar1/Plugin", "iCalendar Format");
        file->Write("/Calendars/Calendar1/Enabled", true);
        file->Write("/iCalendar Format/Work/Filename", m_Path);
        file->Write("/Calendars/Calendar2/Name", "Fixed");
        file->Write("/Calendars/Calendar2/Plugin", "iCalendar Format");
        file->Write("/Calendars/Calendar2/Enabled", true);
        // This entry is what sets the two calendars apart: the refusal tests write to Fixed and
        // expect a warning, the others write to Work.
        file->Write("/Calendars/Calendar2/ReadOnly", true);
        file->Write("/iCalendar Format/Fixed/Filename", m_FixedPath);

        m_Plugins.RescanPlugins();
        // The globals must point at the fixture's objects before the settings are loaded, because
        // loading creates the calendars.
        SetCalendarAccess(&m_Access);
        SetCalendarHandlerFactory(&m_Factory);
        SetComponentStore(&m_Intake);
        SetStoreServices(&m_StoreServices);
        m_Lua.m_App.m_Store = &m_Store;
        m_Lua.m_App.m_Tasks = &m_Tasks;
        m_Tasks.ReloadTaskStates();
        // Loading the settings creates and starts the calendars.
        m_Lua.m_Settings.Model().Load(false);
        ASSERT_NE(m_Store.FindHandler("Work"), nullptr);
        // As a settings refresh starts them: each reads its file.
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
        {
            it->second->Initialize(nullptr);
            it->second->Read();
        }
        // Reading only puts items on the store's pending list. Waiting for the whole calendar
        // before the flush keeps a test from starting with half of it.
        ASSERT_TRUE(WaitFor([&] { return Pending() >= 5; }));
        bool written = true;
        // The flush takes the pending items into the store. From here on scripts can list them,
        // and a later flush without new changes answers false.
        m_Store.FlushComponents(written);
        m_Lua.Refresh();
    }
    void TearDown() override
    {
        // Every handler is asked to stop before the store is cleared, while the objects they work
        // with are still in place.
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
            it->second->RequestStop();
        m_Store.Clear(wxString(), true);
        // The pointers are reset after the store is cleared, so that clearing can still reach the
        // services. They refer to members that are about to be destroyed.
        m_Lua.m_App.m_Store = nullptr;
        m_Lua.m_App.m_Tasks = nullptr;
        SetComponentStore(nullptr);
        SetStoreServices(nullptr);
        SetCalendarHandlerFactory(nullptr);
        SetCalendarAccess(nullptr);
        CTimeConverter::Clear();
    }

    // The count is taken under the store's mutex, since the list can change on another thread
    // while a test is waiting for it.
    size_t Pending()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size();
    }
    // Handles what the calendars' workers posted until the condition holds.
    bool WaitFor(const std::function<bool()>& condition)
    {
        // The steady clock keeps the limit of 20 seconds independent of changes to the system
        // time. The condition is tested before the clock, so one that already holds returns true
        // at once without handling any posted event.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Posted events are handled here on the test's own thread, between two checks of the
            // condition. A plain sleep would leave them waiting.
            m_Lua.m_Control.Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Counts over everything the control window has recorded so far and is not reset between
    // steps. Callers have to compare it with a count taken earlier, and it does not tell which
    // calendar wrote.
    size_t Written()
    {
        size_t count = 0;
        for (const auto& posted : m_Lua.m_Control.Custom())
            if (posted.m_Id == CUSTOM_EVENT_EVENT_WRITTEN)
                ++count;
        return count;
    }
    // Runs the chunk and waits until the calendar wrote the file once more.
    void RunAndWaitForWrite(const std::string& code)
    {
        // The count is taken before the chunk runs, because the write may already be finished when
        // the chunk returns. Taken afterwards, it could include that write and the wait would run
        // into its time limit.
        const size_t before = Written();
        ASSERT_TRUE(m_Lua.Run(code));
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run and may fail as a consequence.
        ASSERT_TRUE(WaitFor([&] { return Written() > before; })) << code;
    }
    // The file's items as python3-icalendar reads them.
    std::string ReadBack(const wxString& path)
    {
        // The single quotes keep a path with spaces together as one shell argument.
        const std::string command = "/usr/bin/python3 '" + std::string(m_Lua.m_Core.m_Root.File("reader.py").utf8_str()) +
                                    "' '" + std::string(path.utf8_str()) + "'";
        std::string output;
        // If the reader cannot be started the result stays empty, and Line() then finds no item.
        // Output is joined from pieces of at most 511 characters, so long lines arrive whole.
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[512];
            while (fgets(buffer, sizeof(buffer), pipe))
                output += buffer;
            pclose(pipe);
        }
        return output;
    }
    std::string Line(const std::string& readBack, const std::string& uid)
    {
        // Cuts out the text from the uid to the end of its line, such as
        // "task-c|Child|COMPLETED||utc". An item that is not there gives an empty text, but so
        // does a file that could not be read. A test for a deleted item should therefore also look
        // for one that must remain.
        const size_t at = readBack.find(uid + "|");
        return at == std::string::npos ? "" : readBack.substr(at, readBack.find('\n', at) - at);
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The zone is in force before anything else exists, and the objects below receive
    // pointers to the ones above. Berlin is an hour ahead of UTC in January, so mixing up local
    // time and UTC would show.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    LuaHarness m_Lua;
    CPluginManager m_Plugins;
    CCalendarManager m_Store;
    CTaskManager m_Tasks;
    CStoreCalendarAccess m_Access{&m_Plugins};
    CStoreHandlerFactory m_Factory{&m_Store, &m_Plugins};
    CStoreComponentIntake m_Intake{&m_Store};
    FakeStoreServices m_StoreServices{&m_Plugins};
    wxString m_Path;
    wxString m_FixedPath;
};
} // namespace

TEST_F(LuaCalendar, CreateUpdateDeleteAndListRoundTripThroughTheFile)
{
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents()"), "5");
    // The backslashes are doubled so that Lua resolves the escapes: \195\164 are the decimal UTF-8
    // bytes C3 A4 of one letter. The text has no UID, DTSTAMP or LAST-MODIFIED, so the ones
    // checked below were added on the way to the file.
    RunAndWaitForWrite("uid = Vantorelle_CreateComponent('BEGIN:VEVENT\\r\\nSUMMARY:Lunch \\195\\164\\r\\n"
                       "DTSTART:20300102T120000Z\\r\\nDTEND:20300102T130000Z\\r\\nEND:VEVENT\\r\\n', 'Work')\n"
                       "changed = Vantorelle_FlushComponents()");
    // The alarm window and the manager window were told of the change.
    const int rebuilds = m_StoreServices.m_AlarmRebuilds;
    // Both counts serve as a baseline too: after the deletion further down they must have grown.
    const int managerPosts = m_StoreServices.m_ManagerPosts;
    EXPECT_GE(rebuilds, 1);
    EXPECT_GE(managerPosts, 1);
    const std::string uid = m_Lua.Eval("uid");
    // The new uid has the usual form of a UUID: 32 digits and four hyphens make 36 characters, in
    // lower case, with the first hyphen at index 8.
    EXPECT_EQ(uid.size(), 36u);
    EXPECT_EQ(uid, wxString(uid).Lower().ToStdString());
    EXPECT_EQ(uid[8], '-');
    EXPECT_EQ(m_Lua.Eval("changed"), "true");
    EXPECT_NE(m_Lua.Eval("Vantorelle_GetComponent(uid)").find("SUMMARY:Lunch \xC3\xA4"), std::string::npos);
    // Status and percentage are empty, which gives the three bars in a row. A plain "utc" means
    // LAST-MODIFIED is in UTC, and the missing "nostamp" means there is a DTSTAMP.
    EXPECT_EQ(Line(ReadBack(m_Path), uid), uid + "|Lunch \xC3\xA4|||utc") << "stamped like every change";

    // Listing: every stored item, by calendar (any case), by day.
    ASSERT_TRUE(m_Lua.Run("function has(list, value) for _, v in ipairs(list) do if v == value then return true end end "
                          "return false end"));
    EXPECT_EQ(m_Lua.Eval("has(Vantorelle_ListAllComponents(), uid)"), "true");
    EXPECT_EQ(m_Lua.Eval("has(Vantorelle_ListAllComponents('work'), uid)"), "true");
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents('Fixed')"), "0");
    // The date is read with the day first: 2.1.2030 is 2 January. The event starts at 12:00 UTC,
    // which is 13:00 in Berlin on the same day, so the next day must not list it.
    EXPECT_EQ(m_Lua.Eval("has(Vantorelle_ListAllComponents(nil, '2.1.2030'), uid)"), "true");
    EXPECT_EQ(m_Lua.Eval("has(Vantorelle_ListAllComponents(nil, '3.1.2030'), uid)"), "false");
    CapturedLog log;
    // A date that cannot be parsed gives an empty list and a warning, not the unfiltered list.
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents(nil, 'no date at all')"), "0");
    EXPECT_TRUE(log.Contains("WARNING: Lua_ListAllComponents(): Unable to parse the date parameter: no date at all"));

    // gsub returns the new text and the number of replacements. Assigning to one local drops the
    // number, which would otherwise be passed on as a second argument. The pattern stops at the
    // line end, so the UID that identifies the item stays in the text.
    RunAndWaitForWrite("local text = Vantorelle_GetComponent(uid):gsub('SUMMARY:[^\\r\\n]*', 'SUMMARY:Dinner')\n"
                       "Vantorelle_UpdateComponent(text)\nVantorelle_FlushComponents()");
    EXPECT_EQ(Line(ReadBack(m_Path), uid), uid + "|Dinner|||utc");
    EXPECT_EQ(Line(ReadBack(m_Path), "event-1"), "event-1|Existing|||-") << "the others stay as they were";

    // The deletion is queued by the first call and carried out by the flush, which is what leads
    // to the write being waited for.
    RunAndWaitForWrite("Vantorelle_DeleteComponent(uid)\nVantorelle_FlushComponents()");
    EXPECT_EQ(Line(ReadBack(m_Path), uid), "");
    // The deleted item's alarm left the alarm window, its snooze time the
    // alarm state.
    EXPECT_NE(m_StoreServices.m_RemovedAlarms.Index(wxString::FromUTF8(uid)), wxNOT_FOUND);
    EXPECT_NE(m_StoreServices.m_SnoozeCleared.Index(wxString::FromUTF8(uid)), wxNOT_FOUND);
    EXPECT_GT(m_StoreServices.m_AlarmRebuilds, rebuilds);
    EXPECT_GT(m_StoreServices.m_ManagerPosts, managerPosts);
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetComponent(uid)"), "nil");
    // An unreadable file would also give no line for the deleted uid. Finding another item shows
    // that the file is still read and only lost the one entry.
    EXPECT_NE(ReadBack(m_Path).find("task-g|"), std::string::npos);

    log.Reset();
    // None of these calls raises a Lua error; each one logs a warning and the chunk goes on. The
    // empty text given to CreateComponent is reported as a missing uid, and the journal entry is
    // refused because only events and tasks are taken.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_CreateComponent('BEGIN:VEVENT\\r\\nEND:VEVENT\\r\\n', 'Nope')\n"
                          "Vantorelle_CreateComponent('', 'Work')\n"
                          "Vantorelle_CreateComponent('BEGIN:VJOURNAL\\r\\nUID:j\\r\\nEND:VJOURNAL\\r\\n')\n"
                          "Vantorelle_UpdateComponent('BEGIN:VEVENT\\r\\nUID:nobody\\r\\nEND:VEVENT\\r\\n')\n"
                          "Vantorelle_DeleteComponent('nobody')\nVantorelle_GetComponent('')"));
    for (const char* warning : {"Lua_CreateComponent(): Unable to find the calendar: Nope",
                                "Lua_CreateComponent(): The uid parameter is missing.",
                                "Lua_CreateComponent(): The text is no event or task.",
                                "Lua_UpdateComponent(): The component doesn't exist.",
                                "Lua_DeleteComponent(): The component doesn't exist.",
                                "Lua_GetComponent(): The uid parameter is missing."})
        EXPECT_TRUE(log.Contains(wxString("WARNING: ") + warning)) << warning;
    EXPECT_EQ(m_Lua.Eval("Vantorelle_FlushComponents()"), "false") << "nothing was queued";
}

TEST_F(LuaCalendar, WritesACalendarWouldRefuseAreRefusedToTheScript)
{
    CapturedLog log;
    // The refusal reaches the script at the call itself: it gets nil in place of a uid, and
    // nothing is left in the store for a later flush.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_CreateComponent('BEGIN:VEVENT\\r\\nSUMMARY:Nope\\r\\n"
                         "DTSTART:20300102T120000Z\\r\\nEND:VEVENT\\r\\n', 'Fixed')"),
              "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_CreateComponent(): The calendar \"Fixed\" does not take the item."))
        << log.All();
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents('Fixed')"), "0");

    // An item of a read-only calendar can be neither changed nor deleted.
    ASSERT_TRUE(WriteFile(m_FixedPath, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                                       "BEGIN:VEVENT\r\nUID:fixed-1\r\nDTSTAMP:20300101T000000Z\r\n"
                                       "SUMMARY:Kept\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    CCalendarHandler* fixed = m_Store.FindHandler("Fixed");
    // The file was replaced directly on disk, so the handler is told to read it again. The item
    // then takes the same way as in SetUp, through the pending list and a flush.
    ASSERT_TRUE(fixed->Read());
    ASSERT_TRUE(WaitFor([&] { return Pending() >= 1; }));
    bool written = true;
    m_Store.FlushComponents(written);
    ASSERT_TRUE(m_Lua.Run("local text = Vantorelle_GetComponent('fixed-1'):gsub('Kept', 'Changed')\n"
                          "Vantorelle_UpdateComponent(text)\nVantorelle_DeleteComponent('fixed-1')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_UpdateComponent(): The component is read-only."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_DeleteComponent(): The component is read-only."));
    // False means that neither the update nor the deletion was queued. The two checks after it
    // confirm that the stored item and the file still hold the old text.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_FlushComponents()"), "false");
    EXPECT_NE(m_Lua.Eval("Vantorelle_GetComponent('fixed-1')").find("SUMMARY:Kept"), std::string::npos);
    EXPECT_EQ(Line(ReadBack(m_FixedPath), "fixed-1"), "fixed-1|Kept|||-");
}

TEST_F(LuaCalendar, TaskStatusReachesSubTasksExceptForProgress)
{
    // No flush is needed in the script, since setting a status leads to a write by itself. The
    // status name is accepted in lower case, and completing the parent reaches both the child and
    // the grandchild.
    RunAndWaitForWrite("Vantorelle_SetTaskStatus('task-p', 'completed')");
    const std::string done = ReadBack(m_Path);
    EXPECT_EQ(Line(done, "task-p"), "task-p|Parent|COMPLETED||utc");
    EXPECT_EQ(Line(done, "task-c"), "task-c|Child|COMPLETED||utc");
    EXPECT_EQ(Line(done, "task-g"), "task-g|Grandchild|COMPLETED||utc");
    ASSERT_TRUE(m_Lua.Run("status, percent = Vantorelle_GetTaskStatus('task-g')"));
    // A task without PERCENT-COMPLETE reports 0, and math.type shows that the number arrives as a
    // Lua integer and not as a float.
    EXPECT_EQ(m_Lua.Eval("status .. ' ' .. math.type(percent) .. ' ' .. percent"), "COMPLETED integer 0");

    // The same status has three spellings: scripts may pass InProcess, the file holds IN-PROCESS,
    // and the script reads back INPROCESS. The child is still COMPLETED from the step before, so
    // it shows whether the new status was passed down.
    RunAndWaitForWrite("Vantorelle_SetTaskStatus('task-p', 'InProcess', 50)");
    const std::string progress = ReadBack(m_Path);
    EXPECT_EQ(Line(progress, "task-p"), "task-p|Parent|IN-PROCESS|50|utc");
    EXPECT_EQ(Line(progress, "task-c"), "task-c|Child|COMPLETED||utc") << "progress stays with the task";
    ASSERT_TRUE(m_Lua.Run("status, percent = Vantorelle_GetTaskStatus('task-p')"));
    EXPECT_EQ(m_Lua.Eval("status .. ' ' .. percent"), "INPROCESS 50");
    // task-t holds a status that tasks do not have in iCalendar and event-1 holds none. Both fall
    // back to NEEDSACTION with 0 percent.
    for (const char* uid : {"task-t", "event-1"})
    {
        ASSERT_TRUE(m_Lua.Run(std::string("status, percent = Vantorelle_GetTaskStatus('") + uid + "')"));
        EXPECT_EQ(m_Lua.Eval("status .. ' ' .. percent"), "NEEDSACTION 0") << uid;
    }

    CapturedLog log;
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetTaskStatus('task-p', 'done')\nVantorelle_SetTaskStatus('', 'COMPLETED')\n"
                          "Vantorelle_SetTaskStatus('nobody', 'COMPLETED')\nVantorelle_GetTaskStatus('nobody')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetTaskStatus(): Unknown status: done"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetTaskStatus(): Some parameter is missing."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetTaskStatus(): The task could not be found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetTaskStatus(): The task could not be found."));
}

TEST_F(LuaCalendar, DeletingATaskTakesItsSubTasksAtOnce)
{
    // Run without a flush on purpose: the sub-tasks have to be gone from the store already, down
    // to the grandchild, while the task itself is only queued.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_DeleteComponent('task-p')"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetComponent('task-c')"), "nil");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetComponent('task-g')"), "nil");
    EXPECT_NE(m_Lua.Eval("Vantorelle_GetComponent('task-p')"), "nil") << "the task itself goes with the flush";
    RunAndWaitForWrite("Vantorelle_FlushComponents()");
    // The wait above ends with the first write after its chunk began, and that may still be one
    // for the sub-tasks. The file is therefore read again until the parent's line is gone.
    ASSERT_TRUE(WaitFor([&] { return Line(ReadBack(m_Path), "task-p").empty(); }));
    const std::string left = ReadBack(m_Path);
    EXPECT_EQ(Line(left, "task-c"), "");
    EXPECT_EQ(Line(left, "task-g"), "");
    // Shows that the empty results above come from deleted tasks and not from a file that could
    // not be read.
    EXPECT_EQ(Line(left, "event-1"), "event-1|Existing|||-");
}

TEST_F(LuaCalendar, CollapseStateAndCalendars)
{
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsTaskCollapsed('task-p')"), "false");
    ASSERT_TRUE(m_Lua.Run("Vantorelle_CollapseTask('task-p')"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsTaskCollapsed('task-p')"), "true");
    // The collapse state is kept in its own file beside the settings, not in the calendar, and is
    // there as soon as the call returns.
    EXPECT_NE(ReadFile(m_Lua.m_Core.GetPath(PATH_SETTINGS) + "taskstates.ini").find("task-p"), std::string::npos);
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ExpandTask('task-p')"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsTaskCollapsed('task-p')"), "false");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsTaskCollapsed('task-g')"), "nil") << "no sub-tasks";

    // Sorting makes the check independent of the order in which the calendars are returned.
    ASSERT_TRUE(m_Lua.Run("names = Vantorelle_GetCalendars(); table.sort(names)"));
    EXPECT_EQ(m_Lua.Eval("table.concat(names, ',')"), "Fixed,Work");

    // Disabling: the handlers hear of it while the items are still there.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetEventHandler(function(params) "
                          "heard = params.state .. ' ' .. params.calendar .. ' ' .. #Vantorelle_ListAllComponents('Work') "
                          "end, 1004, '')\nVantorelle_EnableCalendar('Work', 0)"));
    EXPECT_EQ(m_Lua.Eval("heard"), "disabled Work 5");
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents('Work')"), "0");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsCalendarEnabled('Work')"), "false");
    // The default is true, so a missing entry would fail here: the call must really have stored
    // false.
    EXPECT_FALSE(wxConfigBase::Get()->ReadBool("/Calendars/Calendar1/Enabled", true));

    // Any doubt about values other than 1 is settled by the 7, which enables the calendar as well.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_EnableCalendar('Work', 7)"));
    // The handler runs before the items are back: it counts 0, and they come in from the file
    // later through the pending list and the flush.
    EXPECT_EQ(m_Lua.Eval("heard"), "enabled Work 0");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsCalendarEnabled('Work')"), "true");
    ASSERT_TRUE(WaitFor([&] { return Pending() >= 5; }));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_FlushComponents()"), "true");
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_ListAllComponents('Work')"), "5");

    CapturedLog log;
    // The name has to match in case here, whereas listing by calendar above accepts 'work' for
    // Work.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsCalendarEnabled('work')"), "nil") << "exact names";
    ASSERT_TRUE(m_Lua.Run("Vantorelle_EnableCalendar('Nope', 1)"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_IsCalendarEnabled(): The calendar \"work\" was not found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_EnableCalendar(): The calendar \"Nope\" was not found."));
}

TEST_F(LuaCalendar, QuickAddAndAlarmsWithoutAnAlarmWindow)
{
    ASSERT_TRUE(m_Lua.Run("Vantorelle_QuickAdd('Lunch tomorrow', 'Dusk::Calendar')\nVantorelle_QuickAdd('Call', '')"));
    std::vector<std::string> added;
    for (const auto& posted : m_Lua.m_Control.Custom())
        if (posted.m_Id == CUSTOM_EVENT_QUICK_ADD)
            added.push_back(std::string(posted.m_Text.utf8_str()));
    // The second argument is appended after "|-|". When it is empty the separator is left out too,
    // so the second post is just "Call".
    EXPECT_EQ(added, (std::vector<std::string>{"Lunch tomorrow|-|Dusk::Calendar", "Call"}));

    // Without an alarm window the script still gets a table, an empty one, so taking its length
    // raises no error.
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_GetAlarmItems()"), "0");
    CapturedLog log;
    ASSERT_TRUE(m_Lua.Run("Vantorelle_DismissAlarm('')\nVantorelle_SnoozeAlarm('event-1', 0)\n"
                          "Vantorelle_SnoozeAlarm('', 300, true)\nVantorelle_QuickAdd('', 'x')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SnoozeAlarm(): The GUID parameter is missing."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_QuickAdd(): Some parameter is missing"));
    // An argument of the wrong type raises a Lua error and ends the chunk, unlike the empty texts
    // above, which are only logged.
    EXPECT_FALSE(m_Lua.Run("Vantorelle_SnoozeAlarm('event-1', 'soon')")) << "seconds are a number";
}
