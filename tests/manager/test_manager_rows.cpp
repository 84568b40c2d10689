// The manager list's rows without a window: the tree-order comparator, the
// parent links of task rows (cycles included), the rows "Select
// duplicates" picks, the date line and the past-or-future test.
#include "Clock.h"
#include "DialogNewManager.h"
#include "ManagerRows.h"
#include "TestSupport.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Sorts a copy, so the caller's list keeps its order, but the column goes into the shared
// c_SortColumn that the pairwise comparator reads. That value outlives the call, which is why
// tests calling this hold a SortColumnGuard.
std::vector<std::string> Sorted(CListBoxComponentArray rows, int column)
{
    CComponentListBox::c_SortColumn = column;
    // The comparator takes pointers to row pointers and returns a signed number like a C
    // comparison function. The lambda passes the addresses of its own parameters and turns
    // "negative" into the "less than" that std::sort expects.
    std::sort(rows.begin(), rows.end(), [](ListBoxComponent* a, ListBoxComponent* b)
              { return CComponentListBox::SortListBoxComponent(&a, &b) < 0; });
    return RowSet::Uids(rows);
}

// Puts the static sort column back to 1 when a test ends, also on an early return. It doesn't save
// the earlier value: 1, the sort by start, is the state the next test is given.
struct SortColumnGuard
{
    ~SortColumnGuard() { CComponentListBox::c_SortColumn = 1; }
};
} // namespace

TEST(ManagerSort, KeysOrderRowsAndTiesFallToSummaryThenUid)
{
    SortColumnGuard guard;
    RowSet rows;
    rows.Add("b", "Beta")->start = At(2026, 3, 2);
    rows.Add("a", "alpha")->start = At(2026, 3, 2);
    rows.Add("c", "Gamma")->start = At(2026, 3, 1);
    rows.Add("n", "None");
    rows.Add("d", "Beta")->start = At(2026, 3, 2);
    rows.Add("e", "Due only")->end = At(2026, 3, 3);
    const CListBoxComponentArray all = rows.All();

    // Start (an end when there is no start); undated rows last; equal
    // dates by summary, then by UID, whichever the direction.
    EXPECT_EQ(Sorted(all, 1), std::vector<std::string>({"c", "a", "b", "d", "e", "n"}));
    // Reversing flips the whole date comparison, so the undated "n" comes first and "c" last. The
    // three rows of 2 March still read a, b, d, because the tie-break isn't flipped.
    EXPECT_EQ(Sorted(all, -1), std::vector<std::string>({"n", "e", "a", "b", "d", "c"}));
    // Any key outside 2 to 12 sorts by start.
    EXPECT_EQ(Sorted(all, 99), Sorted(all, 1));
    // Summary: text keys ignore case; equal texts by UID, also reversed.
    EXPECT_EQ(Sorted(all, 3), std::vector<std::string>({"a", "b", "d", "e", "c", "n"}));
    // Only the text comparison turns round here. "b" and "d" share the summary "Beta" and stay in
    // UID order.
    EXPECT_EQ(Sorted(all, -3), std::vector<std::string>({"n", "c", "e", "b", "d", "a"}));
}

TEST(ManagerSort, TextKeysReadTheirFields)
{
    SortColumnGuard guard;
    RowSet rows;
    // All three summaries are "x" and the UIDs rise in the order of adding. A key that wasn't read
    // would leave 1, 2, 3, so the expected 3, 2, 1 can only come from the field under test.
    ListBoxComponent* one = rows.Add("1", "x");
    one->priority = 9;
    one->status = ICAL_STATUS_NEEDSACTION;
    one->calendars.Add("Work");
    one->recurrence = ICAL_YEARLY_RECURRENCE;
    ListBoxComponent* two = rows.Add("2", "x");
    two->priority = 1;
    two->status = ICAL_STATUS_COMPLETED;
    two->calendars.Add("home");
    two->recurrence = ICAL_DAILY_RECURRENCE;
    ListBoxComponent* three = rows.Add("3", "x");
    three->priority = 0;
    three->status = ICAL_STATUS_CANCELLED;
    const CListBoxComponentArray all = rows.All();
    EXPECT_EQ(Sorted(all, 5), std::vector<std::string>({"3", "2", "1"}));  // "", home, Work
    EXPECT_EQ(Sorted(all, 8), std::vector<std::string>({"3", "2", "1"}));  // "", Daily, Yearly
    EXPECT_EQ(Sorted(all, 9), std::vector<std::string>({"3", "2", "1"}));  // "0", "1", "9"
    EXPECT_EQ(Sorted(all, 10), std::vector<std::string>({"3", "2", "1"})); // Cancelled, Completed, Needs Action
}

namespace
{
// The order of two rows without parents as the sort keys define it, read
// from the fields themselves.
int FieldOrder(const ListBoxComponent* a, const ListBoxComponent* b, int column)
{
    // Only the first entry of a list counts for sorting. A row without entries compares as an
    // empty text and so goes before the rows that have one.
    const auto first = [](const wxArrayString& list) { return list.IsEmpty() ? wxString() : list[0]; };
    const auto dates = [](const wxDateTime& x, const wxDateTime& y)
    {
        // Exactly one date is missing: the row that has a date goes first. Testing this before the
        // comparison also keeps an invalid wxDateTime away from the operators below.
        if (x.IsValid() != y.IsValid())
            return x.IsValid() ? -1 : 1;
        // Both dates are valid here or both are missing. Two missing dates are equal, which leaves
        // the decision to the tie-break.
        return !x.IsValid() || x == y ? 0 : x < y ? -1 : 1;
    };
    const int key = column < 0 ? -column : column;
    // A negative column swaps the rows for the key comparison only. The tie-breaks at the end use
    // a and b again, so they run upwards in both directions.
    const ListBoxComponent* x = column < 0 ? b : a;
    const ListBoxComponent* y = column < 0 ? a : b;
    int result = 0;
    bool byDate = false;
    switch (key)
    {
    case 2:
        byDate = true;
        result = dates(x->end, y->end);
        break;
    case 3:
        result = x->summary.CmpNoCase(y->summary);
        break;
    case 4:
        result = x->location.CmpNoCase(y->location);
        break;
    case 5:
        result = first(x->calendars).CmpNoCase(first(y->calendars));
        break;
    case 6:
        result = first(x->categories).CmpNoCase(first(y->categories));
        break;
    case 7:
        result = x->url.CmpNoCase(y->url);
        break;
    case 8:
        // Recurrence sorts by its displayed word, not by its enum value: Daily, Weekly, Yearly,
        // with the empty text of a non-recurring row ahead of them.
        result = CComponentListBox::GetRecurrenceText(x).CmpNoCase(CComponentListBox::GetRecurrenceText(y));
        break;
    case 9:
        // Priorities compare as text. The values used below therefore sort 0, 1, 10, 5, 9, and a
        // numeric comparison here would no longer match the list.
        result = wxString::Format("%i", x->priority).Cmp(wxString::Format("%i", y->priority));
        break;
    case 10:
        // The long form takes part in the order, so rows of equal status are further ordered by
        // the percentage or completion date in their text.
        result = CComponentListBox::GetStatusText(x, false).CmpNoCase(CComponentListBox::GetStatusText(y, false));
        break;
    case 11:
        byDate = true;
        result = dates(x->created, y->created);
        break;
    case 12:
        byDate = true;
        result = dates(x->modified, y->modified);
        break;
    default:
        byDate = true;
        // A row without a start stands in with its end, and only a row with neither counts as
        // undated.
        result = dates(x->start.IsValid() ? x->start : x->end, y->start.IsValid() ? y->start : y->end);
        break;
    }
    // Equal dates go to the summary first, while equal texts skip this and go straight to the UID.
    if (result == 0 && byDate)
        result = a->summary.CmpNoCase(b->summary);
    // The UID settles what is left. As the rows' UIDs differ, no two rows compare equal, so
    // std::sort, which isn't stable, can give only one result.
    return result != 0 ? result : a->guid.CmpNoCase(b->guid);
}
} // namespace

TEST(ManagerSort, EveryKeySortsAsItsFieldsCompareWhicheverWayRowsAreSorted)
{
    // Texts that differ in case beyond ASCII, numbers that sort as text,
    // equal and missing dates: the list sorts by keys made once per row,
    // which must give the order of the fields compared pair by pair.
    SortColumnGuard guard;
    // The accented and Greek pairs below are equal only if case is ignored beyond ASCII, which
    // depends on the character locale.
    ScopedCharacterLocale locale("C.UTF-8");
    // The first two literals are split because a hex escape takes in every hex digit that follows:
    // the "c" of "clair" would otherwise become part of the character code.
    const char* texts[] = {"\xc3\xa9"
                           "clair",
                           "\xc3\x89"
                           "CLAIR",
                           "Zebra", "zebra", "\xc3\x84pfel", "apfel", "", "\xce\xa3igma", "\xcf\x83igma", "10", "9"};
    const int priorities[] = {0, 1, 5, 9, 10};
    const int statuses[] = {ICAL_STATUS_NONE, ICAL_STATUS_COMPLETED, ICAL_STATUS_INPROCESS, ICAL_STATUS_CANCELLED,
                            ICAL_STATUS_NEEDSACTION};
    const int recurrences[] = {ICAL_NO_RECURRENCE, ICAL_DAILY_RECURRENCE, ICAL_WEEKLY_RECURRENCE,
                               ICAL_YEARLY_RECURRENCE};
    RowSet rows;
    for (int i = 0; i < 60; i++)
    {
        // 11 is prime, so every step used here walks through all eleven texts, and different steps
        // keep the fields from moving together. Row 1, for example, gets texts 7, 3 and 5 as
        // summary, location and url.
        const auto text = [&](int step) { return wxString::FromUTF8(texts[(i * step) % 11]); };
        // 37 and 60 share no factor, so the sixty UIDs are all different, yet they don't follow
        // the row order: 0, 37, 14, 51 and so on. The final tie-break relies on both.
        ListBoxComponent* row = rows.Add("uid-" + std::to_string((i * 37) % 60), "");
        row->summary = text(7);
        row->location = text(3);
        row->url = text(5);
        if (i % 4)
            row->calendars.Add(text(9));
        if (i % 3)
            row->categories.Add(text(2));
        row->priority = priorities[i % 5];
        row->status = statuses[(i / 2) % 5];
        row->percent = i % 3 * 20;
        row->recurrence = recurrences[i % 4];
        // Every sixth row lacks a start and falls back to its end. Row 6 then sorts by 2 March
        // 10:00, exactly the start of row 1, so the fallback also meets the tie-break. Rows 0 and
        // 30 have neither date.
        if (i % 6 != 0)
            row->start = At(2026, 3, 1 + i % 4, 9 + i % 2);
        if (i % 5 != 0)
            row->end = At(2026, 3, 2 + i % 3, 10);
        if (i % 7 != 0)
            row->created = At(2025, 1 + i % 2, 1);
        if (i % 2)
            row->modified = At(2025, 2, 1 + i % 3);
        // Of the completed rows only row 32 gets a completion date, 3 January: (32 / 2) % 5 picks
        // the completed status and 32 % 3 adds two days. The others cover the status text of a
        // completed row without a date.
        if (i % 8 == 0)
            row->completed = At(2026, 1, 1 + i % 3);
    }
    for (int column = -12; column <= 12; column++)
    {
        // Zero has no sign and so no direction; the loop covers twelve keys both ways.
        if (column == 0)
            continue;
        CListBoxComponentArray sorted = rows.All();
        // SortRows gets the column as an argument and sorts the array in place. No row here has a
        // parent, so tree order doesn't interfere with the plain field order.
        CComponentListBox::SortRows(sorted, column);
        CListBoxComponentArray expected = rows.All();
        std::sort(expected.begin(), expected.end(), [column](const ListBoxComponent* a, const ListBoxComponent* b)
                  { return FieldOrder(a, b, column) < 0; });
        EXPECT_EQ(RowSet::Uids(sorted), RowSet::Uids(expected)) << "column " << column;
        // The pairwise comparator must agree with the same reference, so both ways of sorting are
        // held to one order.
        EXPECT_EQ(Sorted(rows.All(), column), RowSet::Uids(expected)) << "column " << column;
    }
}

TEST(ManagerSort, SubTasksStayUnderTheirParentInEitherDirection)
{
    SortColumnGuard guard;
    RowSet rows;
    ListBoxComponent* early = rows.Add("early", "Early");
    early->end = At(2026, 3, 1);
    ListBoxComponent* late = rows.Add("late", "Late");
    late->end = At(2026, 3, 9);
    ListBoxComponent* childA = rows.Add("child-a", "Child A");
    childA->end = At(2026, 3, 20);
    childA->parentGuid = "early";
    ListBoxComponent* childB = rows.Add("child-b", "Child B");
    childB->end = At(2026, 2, 1);
    childB->parentGuid = "early";
    ListBoxComponent* grandchild = rows.Add("grandchild", "Grandchild");
    grandchild->end = At(2025, 1, 1);
    grandchild->parentGuid = "child-a";
    CListBoxComponentArray all = rows.All();
    // Must run before sorting: it turns each parentGuid into the parent pointer and depth that
    // tree order needs.
    CDialogNewManager::UpdateParentRelations(all);
    // The grandchild has the earliest end of all and still follows child-a. Ends are compared
    // between siblings only: child-b of 1 February before child-a of 20 March.
    EXPECT_EQ(Sorted(all, 2),
              std::vector<std::string>({"early", "child-b", "child-a", "grandchild", "late"}));
    // Siblings and top rows change places, but each parent still precedes its own children.
    EXPECT_EQ(Sorted(all, -2),
              std::vector<std::string>({"late", "early", "child-a", "grandchild", "child-b"}));
}

TEST(ManagerSort, DepthCountsEveryAncestorWhateverTheRowOrder)
{
    // A chain listed from the leaf up: each row's depth is its number of
    // ancestors (indentation and tree order rely on it).
    RowSet rows;
    rows.Add("d", "D")->parentGuid = "c";
    rows.Add("c", "C")->parentGuid = "b";
    rows.Add("b", "B")->parentGuid = "a";
    rows.Add("a", "A");
    // A parent UID that no row has leaves the row at the top level, with a null parent and depth
    // 0.
    rows.Add("orphan", "Orphan")->parentGuid = "missing";
    CListBoxComponentArray all = rows.All();
    CDialogNewManager::UpdateParentRelations(all);
    std::vector<int> depths;
    for (const ListBoxComponent* row : all)
        depths.push_back(row->depth);
    EXPECT_EQ(depths, std::vector<int>({3, 2, 1, 0, 0}));
    EXPECT_EQ(all[4]->parent, nullptr);
    EXPECT_EQ(all[0]->parent, all[1]);
}

TEST(ManagerSort, RelatedToCyclesAndSelfReferencesEndAndSort)
{
    SortColumnGuard guard;
    RowSet rows;
    rows.Add("a", "A")->parentGuid = "b";
    rows.Add("b", "B")->parentGuid = "c";
    rows.Add("c", "C")->parentGuid = "a";
    rows.Add("self", "Self")->parentGuid = "self";
    rows.Add("x", "X");
    CListBoxComponentArray all = rows.All();
    CDialogNewManager::UpdateParentRelations(all);
    // No row is its own ancestor: one row of the cycle stays at the top.
    for (const ListBoxComponent* row : all)
    {
        int steps = 0;
        // Five rows allow at most four ancestors, so reaching ten steps means the links form a
        // circle. The bound makes the test fail in that case instead of running forever.
        for (const ListBoxComponent* up = row->parent; up && steps < 10; up = up->parent)
        {
            EXPECT_NE(up, row);
            steps++;
        }
        EXPECT_LT(steps, 10);
        // The stored depth must match the links that remain after the cycle was cut, not the ones
        // the parentGuid values asked for.
        EXPECT_EQ(row->depth, steps);
    }
    EXPECT_EQ(all[3]->parent, nullptr);
    EXPECT_EQ(Sorted(all, 3).size(), 5u);

    // Rows linked in a circle by hand (as no manager links them) still
    // compare and sort.
    RowSet circle;
    ListBoxComponent* p = circle.Add("p", "P");
    ListBoxComponent* q = circle.Add("q", "Q");
    ListBoxComponent* r = circle.Add("r", "R");
    // These links contradict themselves: p and q are each other's parent at equal depth, and r
    // claims five ancestors but has only itself. A climb through parents must end in both
    // situations.
    p->parent = q;
    q->parent = p;
    p->depth = 1;
    q->depth = 1;
    r->parent = r;
    r->depth = 5;
    ListBoxComponent* first = p;
    ListBoxComponent* second = r;
    // The result doesn't matter; the check is that the call returns at all.
    CComponentListBox::SortListBoxComponent(&first, &second);
    EXPECT_EQ(Sorted(circle.All(), 3).size(), 3u);
}

TEST(ManagerSort, SelectDuplicatesPicksAllButTheLastOfEachSummary)
{
    RowSet rows;
    rows.Add("1", "Lunch");
    rows.Add("2", "Dinner");
    rows.Add("3", "LUNCH");
    rows.Add("4", "lunch");
    rows.Add("5", "dinner");
    rows.Add("6", "Breakfast");
    // The result holds row positions, not UIDs. Case is ignored, so positions 0 and 2 give way to
    // "lunch" at 3, and 1 gives way to "dinner" at 4. "Breakfast" occurs once and isn't picked.
    EXPECT_EQ(CComponentListBox::DuplicateRows(rows.All()), std::vector<size_t>({0, 1, 2}));
    RowSet unique;
    unique.Add("1", "One");
    unique.Add("2", "Two");
    EXPECT_TRUE(CComponentListBox::DuplicateRows(unique.All()).empty());
}

TEST(ManagerRowDrawing, DateLineOfEachKindOfRow)
{
    SortColumnGuard guard;
    // FormatDateString reads the sort column too: sorting by created or modified adds that date to
    // the line. Column 1 keeps it out of the first group of checks.
    CComponentListBox::c_SortColumn = 1;
    const wxDateTime nine = At(2026, 3, 10, 9, 0);
    const wxDateTime ten = At(2026, 3, 10, 10, 30);
    const wxDateTime nextDay = At(2026, 3, 11, 8, 0);
    // The expected pieces come from the same formatting helpers, so the checks cover how the line
    // is put together and not the date format itself.
    const wxString t9 = CUtil::FormatTime(nine);
    const wxString t10 = CUtil::FormatTime(ten);
    const wxString d10 = CUtil::FormatDate(nine, false);
    const wxString d11 = CUtil::FormatDate(nextDay, false);
    RowSet rows;
    ListBoxComponent* sameTime = rows.Add("1", "x");
    sameTime->start = nine;
    sameTime->end = nine;
    sameTime->calendars.Add("Home");
    ListBoxComponent* sameDay = rows.Add("2", "x");
    sameDay->start = nine;
    sameDay->end = ten;
    sameDay->calendars.Add("Home");
    sameDay->calendars.Add("Work");
    ListBoxComponent* twoDays = rows.Add("3", "x");
    twoDays->start = nine;
    twoDays->end = nextDay;
    ListBoxComponent* allDay = rows.Add("4", "x");
    allDay->allDay = true;
    allDay->start = At(2026, 3, 10);
    allDay->end = At(2026, 3, 11);
    ListBoxComponent* oneDay = rows.Add("5", "x");
    oneDay->allDay = true;
    oneDay->start = At(2026, 3, 10);
    oneDay->end = At(2026, 3, 10);
    ListBoxComponent* due = rows.Add("6", "x");
    due->end = nextDay;
    ListBoxComponent* none = rows.Add("7", "x");
    none->calendars.Add("Home");
    ListBoxComponent* created = rows.Add("8", "x");

    // Equal start and end print one time only. Each calendar adds its name in brackets and a
    // blank.
    EXPECT_EQ(CComponentListBox::FormatDateString(sameTime), t9 + " " + d10 + "  -  [Home] ");
    EXPECT_EQ(CComponentListBox::FormatDateString(sameDay), t9 + " - " + t10 + "   " + d10 + "  -  [Home] [Work] ");
    EXPECT_EQ(CComponentListBox::FormatDateString(twoDays),
              t9 + " " + d10 + " - " + CUtil::FormatTime(nextDay) + " " + d11 + "  -  ");
    // An all-day row shows no times, and its end date appears as stored, without taking a day off.
    EXPECT_EQ(CComponentListBox::FormatDateString(allDay), d10 + " - " + d11 + "  -  ");
    EXPECT_EQ(CComponentListBox::FormatDateString(oneDay), d10 + "  -  ");
    EXPECT_EQ(CComponentListBox::FormatDateString(due), CUtil::FormatTime(nextDay) + " " + d11 + "  -  ");
    // Without any date the separator is dropped as well, and the line starts with the calendar.
    EXPECT_EQ(CComponentListBox::FormatDateString(none), "[Home] ");

    created->created = ten;
    CComponentListBox::c_SortColumn = 11;
    // This row has neither dates nor calendars, so the label starts the line without a separator.
    EXPECT_EQ(CComponentListBox::FormatDateString(created), "Created: " + d10 + " " + t10);
    // The sign gives only the direction, so -12 shows the modified date just as 12 does. A date
    // that was never set reads "Unknown".
    CComponentListBox::c_SortColumn = -12;
    EXPECT_EQ(CComponentListBox::FormatDateString(created), "Modified: Unknown");
    CComponentListBox::c_SortColumn = 12;
    EXPECT_EQ(CComponentListBox::FormatDateString(none), "[Home]   -  Modified: Unknown");
}

TEST(ManagerRowDrawing, LaterThanTodayByStartEndAndAllDay)
{
    // Now is fixed at noon on 10 March, and every expectation in the table is relative to that.
    ScopedClock clock(At(2026, 3, 10, 12, 0));
    // The end decides when there is one: 11:00 to 12:30 is still running and counts as later,
    // 10:00 to 11:00 doesn't. Without an end the start decides, and a row with no dates counts as
    // later. For all-day rows a day is added: 9 March reaches midnight of the 10th, which is
    // before noon, while 10 March reaches midnight of the 11th.
    const struct
    {
        wxDateTime start;
        wxDateTime end;
        bool allDay;
        bool later;
    } cases[] = {
        {wxInvalidDateTime, wxInvalidDateTime, false, true},
        {wxInvalidDateTime, At(2026, 3, 10, 13, 0), false, true},
        {wxInvalidDateTime, At(2026, 3, 10, 11, 0), false, false},
        {At(2026, 3, 10, 13, 0), wxInvalidDateTime, false, true},
        {At(2026, 3, 10, 11, 0), At(2026, 3, 10, 12, 30), false, true},
        {At(2026, 3, 10, 10, 0), At(2026, 3, 10, 11, 0), false, false},
        {At(2026, 3, 9, 10, 0), wxInvalidDateTime, false, false},
        // An all-day item counts until a day after now: today's is later.
        {At(2026, 3, 10), At(2026, 3, 10), true, true},
        {At(2026, 3, 9), At(2026, 3, 9), true, false},
    };
    for (const auto& each : cases)
    {
        ListBoxComponent row;
        row.start = each.start;
        row.end = each.end;
        row.allDay = each.allDay;
        EXPECT_EQ(CComponentListBox::IsLaterThanToday(&row), each.later)
            << (each.start.IsValid() ? each.start.FormatISOCombined() : "-") << " "
            << (each.end.IsValid() ? each.end.FormatISOCombined() : "-");
    }
}

TEST(ManagerRowDrawing, TextsOfStatusPriorityClassAndRecurrence)
{
    ListBoxComponent row;
    row.status = ICAL_STATUS_INPROCESS;
    row.percent = 40;
    EXPECT_EQ(CComponentListBox::GetStatusText(&row, true), "In Progress");
    EXPECT_EQ(CComponentListBox::GetStatusText(&row, false), "In Progress (40%)");
    // The percentage of 40 is still set, but a completed row shows its completion date instead.
    row.status = ICAL_STATUS_COMPLETED;
    row.completed = At(2026, 3, 1, 9, 0);
    EXPECT_EQ(CComponentListBox::GetStatusText(&row, false), "Completed (" + CUtil::FormatDate(row.completed, false) + ")");
    // A status of zero gives an empty text, whatever percentage and completion date the row still
    // holds.
    row.status = 0;
    EXPECT_EQ(CComponentListBox::GetStatusText(&row, true), "");
    // The values sit on the edges of the bands: 1 and 4 are high, 5 alone is normal, 6 and 9 are
    // low, and 0 means no priority was given.
    const struct
    {
        int priority;
        const char* shortText;
        const char* longText;
    } priorities[] = {{0, "None", "No priority"}, {5, "Normal", "Normal priority"}, {6, "Low", "Low priority"},
                      {9, "Low", "Low priority"}, {1, "High", "High priority"}, {4, "High", "High priority"}};
    for (const auto& each : priorities)
    {
        row.priority = each.priority;
        EXPECT_EQ(CComponentListBox::GetPriorityText(&row, true), each.shortText);
        EXPECT_EQ(CComponentListBox::GetPriorityText(&row, false), each.longText);
    }
    row.classification = ICAL_CLASS_CONFIDENTIAL;
    EXPECT_EQ(CComponentListBox::GetClassText(&row, true), "Confidential");
    row.classification = 0;
    EXPECT_EQ(CComponentListBox::GetClassText(&row, true), "");
    row.recurrence = ICAL_MONTHLY_RECURRENCE;
    EXPECT_EQ(CComponentListBox::GetRecurrenceText(&row), "Monthly");
    row.recurrence = ICAL_NO_RECURRENCE;
    EXPECT_EQ(CComponentListBox::GetRecurrenceText(&row), "");
}
