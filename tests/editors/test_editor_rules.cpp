// The editors' rules that need no window, as tables: the time lists, the
// field layout text, the calendar preselection, the location history, the
// states of the save and delete commands, and the wait for write reports.
#include "EditorRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EditorRules;

namespace
{
// Converts to UTF-8 so that results compare with the plain literals in the tables; the returned
// string is a copy that outlives the temporary buffer.
std::string Text(const wxString& text)
{
    return std::string(text.utf8_str());
}

// An empty list is meaningful too: it stands for no usable calendars, or for a write report that
// names no items.
wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString list;
    for (const char* name : names)
        list.Add(name);
    return list;
}
} // namespace

TEST(EditorTimeList, StepsAreClampedAndTheListEndsBeforeMidnight)
{
    // Steps below 1 count as 1 and steps above 60 as 60. The number of entries is 1440 divided by
    // the step, rounded down: step 7 gives 205 entries, the last at 204 * 7 = 1428, which is
    // 23:48.
    const struct
    {
        int setting;
        size_t entries;
        int last;
    } cases[] = {
        {30, 48, 23 * 60 + 30}, {60, 24, 23 * 60}, {0, 1440, 1439}, {-5, 1440, 1439},
        {90, 24, 23 * 60},      {7, 205, 23 * 60 + 48}, {45, 32, 23 * 60 + 15},
    };
    for (const auto& c : cases)
    {
        const std::vector<int> minutes = TimeListMinutes(c.setting);
        // Has to stop the test on a wrong size, since front and back are undefined on an empty
        // list.
        ASSERT_EQ(minutes.size(), c.entries) << c.setting;
        EXPECT_EQ(minutes.front(), 0) << c.setting;
        EXPECT_EQ(minutes.back(), c.last) << c.setting;
    }
    // With the step 45 the third entry is 1:30.
    EXPECT_EQ(TimeListMinutes(45)[2], 90);
}

TEST(EditorTimeList, ANewEditorProposesTheFirstTimeAfterNow)
{
    // Entries every 30 minutes, from 0 to 1410. At 10:30, itself an entry, the proposal moves on
    // to 11:00; at 23:45 nothing later exists and the last entry, 23:30, is used.
    const std::vector<int> half = TimeListMinutes(30);
    const struct
    {
        int now;
        int proposed;
    } cases[] = {
        {10 * 60 + 30, 11 * 60}, // strictly later
        {10 * 60 + 5, 10 * 60 + 30},
        {0, 30},
        {23 * 60 + 45, 23 * 60 + 30}, // none later: the last
    };
    // FirstEntryAfter returns an index into the list, not a time, and it must be a valid index
    // even when no entry is later than now.
    for (const auto& c : cases)
        EXPECT_EQ(half[FirstEntryAfter(half, c.now)], c.proposed) << c.now;
}

TEST(EditorLayout, TheLayoutTextMovesFieldsBetweenThePages)
{
    // An empty layout text yields the default page of each field. The lookups here dereference
    // find directly, so the map has to hold every field, whether or not the text mentions it.
    const CIndexMap defaults = LayoutFromString(wxString());
    EXPECT_EQ(defaults.find("Summary")->second, 0);
    EXPECT_EQ(defaults.find("StartEnd")->second, 0);
    EXPECT_EQ(defaults.find("Description")->second, 0);
    for (const char* field : {"Location", "Url", "Sensitivity", "Attachment", "Alarms", "Status", "Priority", "Progress"})
        EXPECT_EQ(defaults.find(field)->second, 1) << field;

    // The text is a run of name and page pairs. Status comes last without a page, so it keeps its
    // default, 1, while Location and Url leave that page for 0.
    const CIndexMap moved = LayoutFromString("Location;0;Url;0;Description;1;Alarms;2;Summary;-4;Status");
    EXPECT_EQ(moved.find("Location")->second, 0);
    EXPECT_EQ(moved.find("Url")->second, 0);
    EXPECT_EQ(moved.find("Description")->second, 1);
    EXPECT_EQ(moved.find("Alarms")->second, 2);  // on neither page
    EXPECT_EQ(moved.find("Summary")->second, 0); // negative counts as 0
    EXPECT_EQ(moved.find("Status")->second, 1);  // a name without a page is ignored
}

TEST(EditorCalendars, ThePreselectionIsFilteredByExactNames)
{
    // The result keeps the order of the selected names and drops repeats. "home" does not match
    // the usable "Home", so nothing selected is left and the fallback supplies "Home". With no
    // usable calendar the result is empty. "shop" is listed as usable because cutting the text
    // "Work" out of "Workshop" would leave just that name.
    const struct
    {
        const char* selected;
        const char* included;
        const char* excluded;
        wxArrayString usable;
        const char* expected;
    } cases[] = {
        {"Home;Work;Family", "", "Work", Names({"Home", "Work", "Family"}), "Home;Family"},
        {"Home;Work;Family", "Family", "", Names({"Home", "Work", "Family"}), "Family"},
        // Excluding "Work" leaves "Workshop" alone.
        {"Workshop;Work;Home", "", "Work", Names({"Workshop", "Work", "Home", "shop"}), "Workshop;Home"},
        {"Home;Work;Family", "", "Work;Family", Names({"Home", "Work", "Family"}), "Home"},
        // Names compare with their case.
        {"home", "", "", Names({"Home"}), "Home"},
        // Only unusable names: the first usable calendar that is not excluded.
        {"Gone;Disabled", "", "Home", Names({"Home", "Work"}), "Work"},
        {"", "", "", Names({"Home", "Work"}), "Home"},
        {"Home", "", "", Names({}), ""},
        {"Home;Home", "", "", Names({"Home"}), "Home"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(FilterCalendars(c.selected, c.included, c.excluded, c.usable)), c.expected)
            << c.selected << " / " << c.included << " / " << c.excluded;
}

TEST(EditorLocations, TheHistoryCountsAndOrdersTheLocationsUsed)
{
    // A known location gains one use and moves ahead only of smaller counts: Home rises from 1 to
    // 2 and passes Office with 1.
    const struct
    {
        const char* withCount;
        const char* plain;
        const char* location;
        // Decides where a new location goes. With 0 it comes first and takes the count of the
        // former leader, so Gym starts at 5 ahead of Office with 5; with 1 it goes last with count
        // 0.
        int mode;
        // Limits the old entries, not the result: with 2, Gym is dropped, Office and Home stay,
        // and adding Lab makes three. A semicolon inside a location becomes a comma, because
        // semicolons separate the pieces.
        int length;
        const char* expected;
    } cases[] = {
        {"Office;1;Home;1", "", "Home", 0, 10, "Home;2;Office;1"},
        // Equal counts do not swap.
        {"Home;2;Office;1", "", "Office", 0, 10, "Home;2;Office;2"},
        {"Office;5;Home;2", "", "Gym", 0, 10, "Gym;5;Office;5;Home;2"},
        {"Office;5;Home;2", "", "Gym", 1, 10, "Office;5;Home;2;Gym;0"},
        // The list is cut before the new location is added.
        {"Office;1;Home;1;Gym;1", "", "Lab", 0, 2, "Lab;1;Office;1;Home;1"},
        {"", "", "Lab; room 2", 0, 10, "Lab, room 2;0"},
        // An odd number of pieces: the older plain list is read instead.
        {"Office;1;Home", "Old;Older", "New", 1, 10, "Old;0;Older;0;New;0"},
        // A count that is no number counts 0.
        {"Home;3;Office;x", "", "Office", 0, 10, "Home;3;Office;1"},
        // Names compare with their case.
        {"home;1", "", "Home", 1, 10, "home;1;Home;0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(AddLocation(c.withCount, c.plain, c.location, c.mode, c.length)), c.expected)
            << c.withCount << " + " << c.location;

    // With 0 the stored order stands, although Arena's count of 4 is higher than Zoo's 1; with 2
    // Arena comes first. A text with an odd number of pieces falls back to the plain list here as
    // well.
    EXPECT_EQ(LocationNames("Zoo;1;Arena;4", "", 0), Names({"Zoo", "Arena"}));
    EXPECT_EQ(LocationNames("Zoo;1;Arena;4", "", 2), Names({"Arena", "Zoo"}));
    EXPECT_EQ(LocationNames("Zoo;1;Arena", "Old;Older", 0), Names({"Old", "Older"}));
}

TEST(EditorCommands, SaveAndDeleteFollowTheItemsState)
{
    // S calendar selected, R read-only, P end before start, Q saving, D may
    // delete -> Delete button, OK, Delete, Save, Save As New, Save To File,
    // Close & Accept.
    const struct
    {
        // Compared with the first row, saving turns off only the OK button, and an end before the
        // start leaves only the two delete commands. Without a calendar only Save To File remains;
        // a read-only item can still be saved as new or to a file.
        bool s, r, p, q, d;
        bool deleteButton, ok, deleteItem, save, saveAsNew, saveToFile, closeAccept;
    } cases[] = {
        {true, false, false, false, true, true, true, true, true, true, true, true},
        {true, false, false, false, false, false, true, false, true, true, true, true},
        {false, false, false, false, true, false, false, false, false, false, true, false},
        {true, true, false, false, true, false, false, false, false, true, true, false},
        {true, false, true, false, true, true, false, true, false, false, false, false},
        {true, false, false, true, true, true, false, true, true, true, true, true},
        {false, true, true, true, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        // Five bools in a row: swapping two of them would still compile, so the order must follow
        // the S, R, P, Q, D of the table.
        const CommandStates states = GetCommandStates(c.s, c.r, c.p, c.q, c.d);
        // Compared by position, so both lists must name the commands in the same order.
        const std::vector<bool> got = {states.m_DeleteButton, states.m_OkButton,     states.m_DeleteItem,
                                       states.m_SaveItem,     states.m_SaveAsNewItem, states.m_SaveToFileItem,
                                       states.m_CloseAcceptItem};
        const std::vector<bool> expected = {c.deleteButton, c.ok, c.deleteItem, c.save, c.saveAsNew, c.saveToFile,
                                            c.closeAccept};
        EXPECT_EQ(got, expected) << c.s << c.r << c.p << c.q << c.d;
    }
}

TEST(EditorWriteWait, OnlyTheReportsOfTheItemsCalendarsDecideAndAFailureIsKept)
{
    struct Report
    {
        bool success;
        const char* calendar;
        // An empty list means the calendar did not say which items it wrote, and its report then
        // counts for the awaited item.
        wxArrayString uids;
        const char* reason;
        // NOT_MINE leaves the wait as it was. Otherwise the report settles its calendar:
        // STILL_WAITING while others are outstanding, then ALL_WRITTEN or, if one of them failed,
        // FAILED.
        CWriteWait::eOutcome outcome;
    };
    // In the case of the calendar reporting twice, Work is settled by its first report, so the
    // second is NOT_MINE and cannot stand in for Home. Home's failure then ends the wait, even
    // though it names no items and gives no reason.
    const struct
    {
        const char* name;
        wxArrayString calendars;
        // Fed in this order. The last report of each case must settle the last calendar, since the
        // wait is expected to be over afterwards.
        std::vector<Report> reports;
    } cases[] = {
        {"one calendar writes", Names({"Work"}), {{true, "Work", Names({"me"}), "", CWriteWait::ALL_WRITTEN}}},
        {"a calendar that does not name its items",
         Names({"Work"}),
         {{true, "Work", Names({}), "", CWriteWait::ALL_WRITTEN}}},
        {"another calendar, then another item of the same calendar, then ours",
         Names({"Work"}),
         {{true, "Home", Names({"me"}), "", CWriteWait::NOT_MINE},
          {false, "Work", Names({"other"}), "full", CWriteWait::NOT_MINE},
          {true, "Work", Names({"other", "me"}), "", CWriteWait::ALL_WRITTEN}}},
        {"two calendars, both write",
         Names({"Work", "Home"}),
         {{true, "Home", Names({"me"}), "", CWriteWait::STILL_WAITING},
          {true, "Work", Names({"me"}), "", CWriteWait::ALL_WRITTEN}}},
        // The first failure is not forgotten when the second calendar writes.
        {"two calendars, the first fails",
         Names({"Work", "Home"}),
         {{false, "Work", Names({"me"}), "The file is read-only.", CWriteWait::STILL_WAITING},
          {true, "Home", Names({"me"}), "", CWriteWait::FAILED}}},
        {"a calendar reports twice",
         Names({"Work", "Home"}),
         {{true, "Work", Names({"me"}), "", CWriteWait::STILL_WAITING},
          {true, "Work", Names({"me"}), "", CWriteWait::NOT_MINE},
          {false, "Home", Names({}), "", CWriteWait::FAILED}}},
        // UIDs and calendar names compare exactly.
        {"names and UIDs in another case",
         Names({"Work"}),
         {{true, "work", Names({"me"}), "", CWriteWait::NOT_MINE},
          {true, "Work", Names({"ME"}), "", CWriteWait::NOT_MINE},
          {true, "Work", Names({"me"}), "", CWriteWait::ALL_WRITTEN}}},
    };
    for (const auto& c : cases)
    {
        // A fresh object for each case, so that no failure or reason carries over from the one
        // before.
        CWriteWait wait;
        EXPECT_FALSE(wait.IsWaiting());
        wait.Start(c.calendars, "me");
        EXPECT_TRUE(wait.IsWaiting()) << c.name;
        for (const Report& report : c.reports)
            EXPECT_EQ(wait.Report(report.success, report.calendar, report.uids, report.reason), report.outcome)
                << c.name << ": " << report.calendar;
        EXPECT_FALSE(wait.IsWaiting()) << c.name;
    }

    // When both calendars fail, the reasons are kept in the order they arrived, one to a line, and
    // can still be read after the wait has ended.
    CWriteWait wait;
    wait.Start(Names({"Work", "Home"}), "me");
    wait.Report(false, "Work", Names({"me"}), "The file is read-only.");
    wait.Report(false, "Home", Names({"me"}), "Unable to replace the file.");
    EXPECT_EQ(Text(wait.GetReason()), "The file is read-only.\nUnable to replace the file.");
}
