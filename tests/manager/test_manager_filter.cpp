// The manager list's filter language on a fixed set of rows: plain words,
// every key, negation, the empty-field mark, repeated keys and text that
// holds regular-expression characters.
#include "Clock.h"
#include "ManagerRows.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ManagerFilter : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Clock = std::make_unique<ScopedClock>(At(2026, 3, 10, 10, 0));
        const wxDateTime later = At(2026, 3, 10, 12, 0);

        ListBoxComponent* meeting = m_Rows.Add("meeting", "Team meeting");
        meeting->location = "Room 4";
        meeting->description = "Weekly sync";
        meeting->categories.Add("Work");
        meeting->calendars.Add("Home");
        meeting->recurrence = ICAL_WEEKLY_RECURRENCE;
        meeting->alarmTexts.Add("15 minutes");
        meeting->alarmTimes.emplace_back(new wxDateTime(later));

        ListBoxComponent* dentist = m_Rows.Add("dentist", "Dentist");
        dentist->calendars.Add("Home");
        dentist->url = "http://dent.example";
        dentist->description = "axb";
        dentist->alarmTexts.Add("1 hour");
        dentist->alarmTimes.emplace_back(new wxDateTime);
        dentist->snoozeTime = later;

        ListBoxComponent* report = m_Rows.Add("report", "Write report");
        report->status = ICAL_STATUS_NEEDSACTION;
        report->priority = 1;
        report->classification = ICAL_CLASS_PUBLIC;
        report->categories.Add("Work");
        report->categories.Add("Writing");
        report->calendars.Add("Office");

        ListBoxComponent* milk = m_Rows.Add("milk", "Buy a.b (milk)");
        milk->status = ICAL_STATUS_COMPLETED;
        milk->priority = 5;
        milk->categories.Add("Shopping");
        milk->calendars.Add("Office");
        milk->attachment = "list.txt";
        milk->dismissTime = At(2026, 3, 9, 8, 0);

        ListBoxComponent* notes = m_Rows.Add("notes", "meeting notes");
        notes->status = ICAL_STATUS_CANCELLED;
        notes->priority = 7;
        notes->classification = ICAL_CLASS_PRIVATE;
        notes->location = "Hall";
        notes->calendars.Add("Office");
    }

    std::vector<std::string> Shown(const wxString& text)
    {
        CListBoxComponentArray shown;
        CComponentListBox::FilterRows(m_Rows.All(), text, shown);
        return RowSet::Uids(shown);
    }

    std::unique_ptr<ScopedClock> m_Clock;
    RowSet m_Rows;
};

typedef std::vector<std::string> Uids;
const Uids c_All = {"meeting", "dentist", "report", "milk", "notes"};
} // namespace

TEST_F(ManagerFilter, EachFilterShowsItsRows)
{
    const struct
    {
        const char* text;
        Uids shown;
    } cases[] = {
        // No filter, and blanks only: not empty, so every field is searched
        // for a blank (status words such as "needs action" hold one too).
        {"", c_All},
        {" ", {"meeting", "report", "milk", "notes"}},
        // Plain words search every field, in any case.
        {"meeting", {"meeting", "notes"}},
        {"MEETING", {"meeting", "notes"}},
        {"office", {"report", "milk", "notes"}},
        {"weekly", {"meeting"}},
        {"private", {"notes"}},
        {"high", {"report"}},
        // The alarm words select by alarm state as plain words too.
        {"snoozed", {"dentist"}},
        // Regular-expression characters are text like any other.
        {"a.b (", {"milk"}},
        {"a.b", {"milk"}},
        {"[", {}},
        {"(milk)", {"milk"}},
        // Every key.
        {"category:work", {"meeting", "report"}},
        {"calendar:office", {"report", "milk", "notes"}},
        {"location:room", {"meeting"}},
        {"description:sync", {"meeting"}},
        {"summary:report", {"report"}},
        {"url:dent", {"dentist"}},
        {"attachment:list", {"milk"}},
        {"status:completed", {"milk"}},
        {"status:needs_action", {"report"}},
        {"priority:high", {"report"}},
        {"priority:normal", {"milk"}},
        {"priority:low", {"notes"}},
        {"priority:none", {"meeting", "dentist"}},
        {"recurrence:weekly", {"meeting"}},
        {"alarm:all", {"meeting", "dentist"}},
        {"alarm:active", {"meeting", "dentist"}},
        {"alarm:snoozed", {"dentist"}},
        {"alarm:dismissed", {"milk"}},
        {"alarm:sometimes", {}},
        {"class:public", {"report"}},
        {"class:private", {"notes"}},
        // Negation; events carry the status word "None".
        {"status:!completed", {"meeting", "dentist", "report", "notes"}},
        {"alarm:!snoozed", {"meeting", "report", "milk", "notes"}},
        {"category:!work", {"dentist", "milk", "notes"}},
        // The empty-field mark, and its negation.
        {"location:\"\"", {"dentist", "report", "milk"}},
        {"location:!\"\"", {"meeting", "notes"}},
        {"category:\"\"", {"dentist", "notes"}},
        // Keys combined: category, calendar and alarm must all pass.
        {"calendar:office category:shopping", {"milk"}},
        {"calendar:home alarm:snoozed", {"dentist"}},
        // The rest of a keyed filter searches the summary, but once the
        // category passed, a failing summary no longer hides the row.
        {"category:work meeting", {"meeting", "report"}},
        {"status:completed buy", {"milk"}},
        {"calendar:home   dent  ", {"dentist", "meeting"}},
        // With a summary key, the rest is ignored.
        {"summary:meeting bar", {"meeting", "notes"}},
        // A key matches at the end of a longer word, and only its first
        // value counts.
        {"subcategory:work", {"meeting", "report"}},
        {"category:work category:shopping", {"meeting", "report"}},
        // A key with only "!" tests the empty value, which every field holds.
        {"location:!", {}},
    };
    for (const auto& each : cases)
    {
        Uids expected = each.shown;
        Uids shown = Shown(wxString::FromUTF8(each.text));
        // The rows keep their order; the table lists them as the filter
        // meets them.
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected) << "filter \"" << each.text << "\"";
    }
}

TEST_F(ManagerFilter, ShownRowsKeepTheListOrder)
{
    EXPECT_EQ(Shown("o"), Uids({"meeting", "dentist", "report", "milk", "notes"}));
    EXPECT_EQ(Shown("calendar:office"), Uids({"report", "milk", "notes"}));
}

TEST_F(ManagerFilter, AKeyIsTakenOutOfTheTextWithEveryOccurrence)
{
    const struct
    {
        const char* text;
        const char* value;
        const char* rest;
        int mask;
        int inverse;
    } cases[] = {
        {"category:work lunch", "work", " lunch", 1, 0},
        {"lunch category:!home", "home", "lunch ", 1, 1},
        {"category:a x category:b", "a", " x ", 1, 0},
        {"CATEGORY:Work", "Work", "", 1, 0},
        {"no key here", "no key here", "no key here", 0, 0},
    };
    for (const auto& each : cases)
    {
        wxString text = each.text;
        int mask = 0;
        int inverse = 0;
        const wxString value = CComponentListBox::CheckForFilter("category:(\\S+)", text, 1, mask, inverse);
        EXPECT_EQ(value, each.value) << each.text;
        EXPECT_EQ(text, each.rest) << each.text;
        EXPECT_EQ(mask, each.mask) << each.text;
        EXPECT_EQ(inverse, each.inverse) << each.text;
    }
}

TEST_F(ManagerFilter, FieldTestsReadTheEmptyMarkAndIgnoreCase)
{
    EXPECT_TRUE(CComponentListBox::CheckFilter(wxString("Room 4"), "room"));
    EXPECT_TRUE(CComponentListBox::CheckFilter(wxString("Room 4"), ""));
    EXPECT_FALSE(CComponentListBox::CheckFilter(wxString("Room 4"), "\"\""));
    EXPECT_TRUE(CComponentListBox::CheckFilter(wxString(), "\"\""));
    wxArrayString none;
    wxArrayString two;
    two.Add("Work");
    two.Add("Home");
    EXPECT_TRUE(CComponentListBox::CheckFilter(none, "\"\""));
    EXPECT_FALSE(CComponentListBox::CheckFilter(none, ""));
    EXPECT_TRUE(CComponentListBox::CheckFilter(two, "hom"));
    EXPECT_FALSE(CComponentListBox::CheckFilter(two, "\"\""));
}

// The key patterns are compiled once, not for each filter text or row: the
// filter runs on every keystroke over every row.
TEST_F(ManagerFilter, KeyPatternsAreCompiledOnce)
{
    Shown("category:work");
    const int compiled = CComponentListBox::CountPatternCompilations();
    EXPECT_LE(compiled, 12);
    for (const char* text : {"a", "ab", "abc", "status:!completed x", "alarm:snoozed", "(.*"})
        Shown(text);
    EXPECT_EQ(CComponentListBox::CountPatternCompilations(), compiled);
}

TEST(ManagerFilterRow, LowerCaseCopiesAreTheTextsLowered)
{
    // The copies the filter searches are lowered as the typed text is, for
    // every character below 128 and beyond.
    ScopedCharacterLocale locale("C.UTF-8");
    wxString ascii;
    for (int c = 1; c < 128; c++)
        ascii += wxUniChar(c);
    const wxString mixed = wxString::FromUTF8("\xc3\x84rger \xc3\x89"
                                              "COLE \xce\xa3\xce\xa9 \xd0\x96\xd0\xa3\xd0\x9a Stra\xc3\x9f"
                                              "e");
    RowSet rows;
    ListBoxComponent* row = rows.Add("a", "");
    row->summary = ascii;
    row->location = mixed;
    row->url = "HTTP://Example.ORG";
    row->description = mixed + "\n" + ascii;
    row->attachment = "List.TXT";
    row->calendars.Add("Home");
    row->categories.Add(mixed);
    const ListBoxComponent::Folded& folded = row->GetFolded();
    EXPECT_EQ(folded.summary, ascii.Lower());
    EXPECT_EQ(folded.location, mixed.Lower());
    EXPECT_EQ(folded.url, "http://example.org");
    EXPECT_EQ(folded.description, row->description.Lower());
    EXPECT_EQ(folded.attachment, "list.txt");
    EXPECT_EQ(folded.calendars, wxArrayString(1, "home"));
    EXPECT_EQ(folded.categories, wxArrayString(1, mixed.Lower()));

    CListBoxComponentArray shown;
    CComponentListBox::FilterRows(rows.All(), wxString::FromUTF8("\xc3\x89" "Cole"), shown);
    EXPECT_EQ(shown.size(), 1u);
    CComponentListBox::FilterRows(rows.All(), "location:STRA", shown);
    EXPECT_EQ(shown.size(), 1u);
}
