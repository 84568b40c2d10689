// The printed pages without a printer or a window: one item in full and in
// a day cell, the list of items and the month grid, as HTML text made from
// the store.
#include "../calendar/StoreTestSupport.h"
#include "../shell/ShellTestSupport.h"

#include "Clock.h"
#include "DialogPrint.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
// The expected texts are narrow literals and the regular expressions search narrow strings, so the
// pages are compared as UTF-8.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Takes the month counted from 1, as people write it, while wxDateTime counts from 0: 3 becomes
// March.
wxDateTime Day(int year, int month, int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
}

// Each line in body must bring its own line end, since END follows directly. An empty body gives a
// task without dates.
std::string Task(const std::string& uid, const std::string& summary, const std::string& body)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VTODO\r\n";
}

// Every match of the pattern's first group, in order.
std::vector<std::string> All(const std::string& text, const std::string& pattern)
{
    // The pattern needs a group, as the matches themselves are not kept. The iterator refers to
    // the text and the expression without copying them, so the expression is a named variable that
    // outlives the loop.
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Sets up a store, a fixed time and an application that hands the store out, then calls the static
// functions of CDialogPrint and compares their text. No dialog is made.
class PrintPages : public testing::Test
{
protected:
    void SetUp() override
    {
        // The zone comes before the clock, because the wxDateTime is built from local time: 10:05
        // on 10 March 2026 has to mean Berlin.
        m_Zone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
        m_Clock = std::make_unique<ScopedClock>(wxDateTime(10, wxDateTime::Mar, 2026, 10, 5));
        CTimeConverter::Initialize();
        // Fixed formats, so that the expected texts such as "10.03.2026 09:00" do not depend on
        // the machine's locale.
        m_Store.m_Config.m_DateFormat.m_Value = "%d.%m.%Y";
        m_Store.m_Config.m_TimeFormat.m_Value = "%H:%M";
        // CreatePages gets a request with UIDs or dates but no store; it finds the store through
        // the application.
        m_Application.m_Store = &m_Store.m_Store;
    }
    void TearDown() override { CTimeConverter::Clear(); }

    // Puts the item into one calendar and flushes the store, since the tests read the item
    // straight afterwards. A failed ASSERT leaves this helper but not the test.
    void Add(const std::string& text)
    {
        ASSERT_TRUE(m_Store.Add(text, {m_Store.m_A}));
        m_Store.Flush();
    }
    CalendarComponent* Item(const char* uid)
    {
        CalendarComponent* item = m_Store.Stored(uid);
        EXPECT_NE(item, nullptr) << uid;
        return item;
    }
    std::string Full(const char* uid) { return Narrow(CDialogPrint::CreateFullItem(Item(uid))); }
    std::string Brief(const char* uid, const wxDateTime& day)
    {
        return Narrow(CDialogPrint::CreateBriefItem(Item(uid), day));
    }
    // Fills in no listed or selected UIDs, because the grid takes its items from the store by
    // their dates.
    std::string Grid(const wxDateTime& start, const wxDateTime& end, bool heading = true)
    {
        PrintRequest request;
        request.m_Choice = PrintRequest::PRINT_MONTH;
        request.m_Start = start;
        request.m_End = end;
        request.m_Heading = heading;
        return Narrow(CDialogPrint::CreatePages(request));
    }

    // Pointers, so that SetUp decides when zone and clock take effect. Being declared first, they
    // are destroyed after the store and the application.
    std::unique_ptr<ScopedTimeZone> m_Zone;
    std::unique_ptr<ScopedClock> m_Clock;
    StoreFixture m_Store;
    FakeShellApplication m_Application;
};

TEST_F(PrintPages, FullItemTable)
{
    struct Case
    {
        const char* what;
        std::string item;
        const char* uid;
        std::string expected;
    };
    const std::string table = "<table>";
    // The end date of an all-day event is exclusive in the calendar and inclusive on paper: DTEND
    // 21 March prints 20.03.2026, and 23 March prints 22.03.2026. An event without an end prints
    // its start in both rows. A task that is due on a date gives an End row without a time and a
    // Due row with 00:00. An empty summary drops the heading, but an empty description still
    // leaves its paragraph tags.
    const std::vector<Case> cases = {
        {"timed event with every row",
         Event("team", "Team", "DTSTART:20260310T090000\r\nDTEND:20260310T103000\r\nLOCATION:Room 4\r\n"
                               "URL:https://example.org/a\r\nDESCRIPTION:Line 1\\nLine 2\r\n"),
         "team",
         "<font size=+1><b>Team</b></font><p><table>"
         "<tr><td><b>Start:</b></td><td>10.03.2026 09:00</td></tr>"
         "<tr><td><b>End:</b></td><td>10.03.2026 10:30</td></tr>"
         "<tr><td><b>Location:</b></td><td>Room 4</td></tr>"
         "<tr><td><b>Url:</b></td><td>https://example.org/a</td></tr>"
         "</table><p>Line 1<br>Line 2<p><p>"},
        {"all-day event: dates without times, ending on its own day",
         Event("review", "Review", "DTSTART;VALUE=DATE:20260320\r\nDTEND;VALUE=DATE:20260321\r\n"), "review",
         "<font size=+1><b>Review</b></font><p><table>"
         "<tr><td><b>Start:</b></td><td>20.03.2026</td></tr>"
         "<tr><td><b>End:</b></td><td>20.03.2026</td></tr>"
         "</table><p><p><p>"},
        {"all-day event of three days: its last day",
         Event("fair", "Fair", "DTSTART;VALUE=DATE:20260320\r\nDTEND;VALUE=DATE:20260323\r\n"), "fair",
         "<font size=+1><b>Fair</b></font><p><table>"
         "<tr><td><b>Start:</b></td><td>20.03.2026</td></tr>"
         "<tr><td><b>End:</b></td><td>22.03.2026</td></tr>"
         "</table><p><p><p>"},
        {"a task's End and Due rows; Due always with its time",
         Task("report", "Write report", "DUE;VALUE=DATE:20260315\r\n"), "report",
         "<font size=+1><b>Write report</b></font><p><table>"
         "<tr><td><b>End:</b></td><td>15.03.2026</td></tr>"
         "<tr><td><b>Due:</b></td><td>15.03.2026 00:00</td></tr>"
         "</table><p><p><p>"},
        {"no summary, no heading", Event("blank", "", "DTSTART:20260310T090000\r\n"), "blank",
         "<table><tr><td><b>Start:</b></td><td>10.03.2026 09:00</td></tr>"
         "<tr><td><b>End:</b></td><td>10.03.2026 09:00</td></tr></table><p><p><p>"},
        {"texts from the calendar print as written",
         Event("cartoon", "Tom & Jerry <draft>",
               "DTSTART;VALUE=DATE:20260311\r\nLOCATION:\"Bar\" <b>x</b>\r\n"
               "URL:https://example.org/?a=1&b=\"2\"\r\n"
               "DESCRIPTION:<img src=\"file:///etc/passwd\"> <a href=\"http://evil\">link</a>\r\n"),
         "cartoon",
         "<font size=+1><b>Tom &amp; Jerry &lt;draft&gt;</b></font><p><table>"
         "<tr><td><b>Start:</b></td><td>11.03.2026</td></tr>"
         "<tr><td><b>End:</b></td><td>11.03.2026</td></tr>"
         "<tr><td><b>Location:</b></td><td>&quot;Bar&quot; &lt;b&gt;x&lt;/b&gt;</td></tr>"
         "<tr><td><b>Url:</b></td><td>https://example.org/?a=1&amp;b=&quot;2&quot;</td></tr>"
         "</table><p>&lt;img src=&quot;file:///etc/passwd&quot;&gt; &lt;a href=&quot;http://evil&quot;&gt;"
         "link&lt;/a&gt;<p><p>"},
        {"link syntax is removed and backslash-n breaks the line",
         Event("linked", "See [[https://example.org][the site]]",
               "DTSTART;VALUE=DATE:20260311\r\nDESCRIPTION:one\\\\ntwo\r\n"),
         "linked",
         "<font size=+1><b>See the site</b></font><p><table>"
         "<tr><td><b>Start:</b></td><td>11.03.2026</td></tr>"
         "<tr><td><b>End:</b></td><td>11.03.2026</td></tr>"
         "</table><p>one<br>two<p><p>"},
    };
    // The items pile up in the store from case to case, so their UIDs must differ.
    for (const Case& c : cases)
    {
        Add(c.item);
        EXPECT_EQ(Full(c.uid), c.expected) << c.what;
    }
}

TEST_F(PrintPages, DisabledTextFormattingKeepsLinkSyntaxButBreaksLines)
{
    m_Store.m_Config.m_DisableTextFormatting.Set(wxString(), wxString(), true);
    // Once C++ has read the literal, the description holds two kinds of break. The first is an
    // escaped backslash before an n, which is plain text and stays as typed while formatting is
    // off. The second is a real calendar newline and still becomes a break tag.
    Add(Event("linked", "See [[https://example.org][the site]]",
              "DTSTART;VALUE=DATE:20260311\r\nDESCRIPTION:one\\\\ntwo\\nthree\r\n"));
    EXPECT_EQ(Full("linked"), "<font size=+1><b>See [[https://example.org][the site]]</b></font><p><table>"
                              "<tr><td><b>Start:</b></td><td>11.03.2026</td></tr>"
                              "<tr><td><b>End:</b></td><td>11.03.2026</td></tr>"
                              "</table><p>one\\ntwo<br>three<p><p>");
}

TEST_F(PrintPages, BriefItemOfADayCell)
{
    Add(Event("team", "Team", "DTSTART:20260310T090000\r\nDTEND:20260310T103000\r\nLOCATION:Room 4\r\n"));
    // Start and end are the same moment, so a single time is printed and not a span.
    Add(Event("call", "Call", "DTSTART:20260310T140000\r\nDTEND:20260310T140000\r\n"));
    Add(Event("review", "Review", "DTSTART;VALUE=DATE:20260310\r\nDTEND;VALUE=DATE:20260311\r\n"));
    // Without dates there is no time to print, yet the space that follows the time stays: the
    // expected text begins with a blank.
    Add(Task("milk", "Buy milk", ""));
    Add(Task("report", "Report", "DUE:20260310T170000\r\n"));
    Add(Event("cartoon", "Tom & Jerry", "DTSTART;VALUE=DATE:20260310\r\nLOCATION:<draft>\r\n"));
    // Born in 1996 and printed for 2026, hence the 30 in brackets.
    Add(Event("birthday", "Dana", "DTSTART;VALUE=DATE:19960310\r\nRRULE:FREQ=YEARLY\r\nCATEGORIES:Birthday\r\n"));
    // With no name to print the cell text is empty, and no age stands there alone.
    Add(Event("nameless", "", "DTSTART;VALUE=DATE:19960310\r\nRRULE:FREQ=YEARLY\r\nCATEGORIES:Birthday\r\n"));
    // The bracket is replaced by the days since 1 March, 9 on the 10th. The cell's day is also the
    // clock's day here, so this case does not tell which of the two is counted to.
    Add(Event("counted", "Day [days=20260301] of the trip", "DTSTART;VALUE=DATE:20260310\r\n"));

    const wxDateTime day = Day(2026, 3, 10);
    struct Case
    {
        const char* uid;
        const char* expected;
    } cases[] = {
        {"team", "09:00 - 10:30 Team (Room 4)"},
        {"call", "14:00 Call"},
        {"review", "Review"},
        {"milk", " Buy milk"},
        {"report", "17:00 Report"},
        {"cartoon", "Tom &amp; Jerry (&lt;draft&gt;)"},
        {"birthday", "Dana (30)"},
        {"nameless", ""},
        {"counted", "Day 9 of the trip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brief(c.uid, day), c.expected) << c.uid;

    // With this setting off the same birthday loses its age, although its category is unchanged.
    m_Store.m_Config.m_AddYears.Set(wxString(), wxString(), false);
    EXPECT_EQ(Brief("birthday", day), "Dana");
}

TEST_F(PrintPages, ListedAndSelectedItems)
{
    Add(Event("a", "First", "DTSTART:20260310T090000\r\n"));
    Add(Event("b", "Second", "DTSTART:20260311T090000\r\n"));
    Add(Event("c", "Third", "DTSTART:20260312T090000\r\n"));
    // The expected pages are put together from the items' own texts, so this test is just about
    // choice, order and separators.
    const std::string a = Full("a");
    const std::string b = Full("b");
    const std::string c = Full("c");

    PrintRequest request;
    request.m_Listed = wxArrayString();
    // A request starts out with the listed items chosen; an empty list gives an empty page and no
    // separator.
    EXPECT_EQ(Narrow(CDialogPrint::CreatePages(request)), "<html><body></body></html>");

    // Vanished items leave no separator behind.
    for (const char* uid : {"gone", "a", "vanished", "b", "c", "lost"})
        request.m_Listed.Add(uid);
    // The order differs from the list on purpose: selected items print as they were selected, "c"
    // before "a".
    request.m_Selected.Add("c");
    request.m_Selected.Add("gone");
    request.m_Selected.Add("a");
    // Missing items stand at the start, in the middle and at the end, the places where a stray or
    // doubled rule could appear.
    EXPECT_EQ(Narrow(CDialogPrint::CreatePages(request)),
              "<html><body>" + a + "<hr>" + b + "<hr>" + c + "</body></html>");
    // The list stays filled, so the choice alone decides which of the two arrays is printed.
    request.m_Choice = PrintRequest::PRINT_SELECTED;
    EXPECT_EQ(Narrow(CDialogPrint::CreatePages(request)), "<html><body>" + c + "<hr>" + a + "</body></html>");
}

TEST_F(PrintPages, MonthGridWeeks)
{
    struct Case
    {
        const char* what;
        // Counted from Sunday as 0, so 1 is Monday and 6 is Saturday.
        int firstWeekday;
        wxDateTime start;
        wxDateTime end;
        std::vector<std::string> weekdays;
        // The first day cell of each row, and its ISO week number.
        std::vector<std::string> rowStarts;
        std::vector<std::string> weekNumbers;
    };
    const std::vector<std::string> fromMonday = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};
    const std::vector<std::string> fromSunday = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    // The grid prints whole weeks. 1 March 2026 is a Sunday, so with weeks from Monday the first
    // row starts on 23 February, and the 31st needs a sixth row from the 30th. With weeks from
    // Sunday the row starts on the 1st itself, which prints its whole date. With Saturday first,
    // Wednesday 4 March goes back to 28 February. That row is number 9, the ISO week of its first
    // day, although most of its days lie in week 10.
    const std::vector<Case> cases = {
        {"March from Monday", 1, Day(2026, 3, 1), Day(2026, 3, 31), fromMonday,
         {"23", "2", "9", "16", "23", "30"}, {"9", "10", "11", "12", "13", "14"}},
        // A Sunday row is numbered with the ISO week of that Sunday.
        {"March from Sunday", 0, Day(2026, 3, 1), Day(2026, 3, 31), fromSunday,
         {"01.03.2026", "8", "15", "22", "29"}, {"9", "10", "11", "12", "13"}},
        {"a start after the end prints the start's week", 1, Day(2026, 3, 10), Day(2026, 3, 1), fromMonday,
         {"9"}, {"11"}},
        {"an end on a row's first day includes that row", 1, Day(2026, 3, 2), Day(2026, 3, 9), fromMonday,
         {"2", "9"}, {"10", "11"}},
        {"Saturday first", 6, Day(2026, 3, 4), Day(2026, 3, 10),
         {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}, {"28", "7"},
         {"9", "10"}},
    };
    for (const Case& c : cases)
    {
        m_Store.m_Config.m_FirstWeekday.Set(wxString(), wxString(), c.firstWeekday);
        const std::string page = Grid(c.start, c.end);
        // Searching backwards from position 0 can match there alone, so this tests how the page
        // begins.
        EXPECT_EQ(page.rfind("<html><body>", 0), 0u) << c.what;
        // Weekday and day headings share width and colour; the centring or font tag right after
        // the cell's start tells them apart.
        EXPECT_EQ(All(page, "<td width=\"14%\" bgcolor=\"#F0F0F0\"><center>([^<]*)</center></td>"), c.weekdays)
            << c.what;
        const std::vector<std::string> days =
            All(page, "<td width=\"14%\" bgcolor=\"#F0F0F0\"><font size=-2>([^<]*)</font></td>");
        // Stops here if the number is wrong, because the loop below takes day 0, 7, 14 and so on
        // as the row starts. Six rows make 42 days.
        ASSERT_EQ(days.size(), c.rowStarts.size() * 7) << c.what;
        std::vector<std::string> rowStarts;
        for (size_t i = 0; i < days.size(); i += 7)
            rowStarts.push_back(days[i]);
        EXPECT_EQ(rowStarts, c.rowStarts) << c.what;
        EXPECT_EQ(All(page, "<br><br><br><center>([0-9]+)</center>"), c.weekNumbers) << c.what;
        // Below each day heading there must be one white cell for its items, so the two counts
        // agree.
        EXPECT_EQ(All(page, "(<td width=\"14%\" bgcolor=\"#FFFFFF\"><font size=1>)").size(), days.size())
            << c.what;
    }
}

TEST_F(PrintPages, MonthGridDayTextsAndItems)
{
    // With weeks from Monday the range from 9 March to 5 April is exactly four rows, so an index
    // is simply the number of days after 9 March.
    m_Store.m_Config.m_FirstWeekday.Set(wxString(), wxString(), 1);
    // Added before the earlier event, so the order in the cell cannot come from the order of
    // adding.
    Add(Event("team", "Team", "DTSTART:20260310T090000\r\nDTEND:20260310T103000\r\n"));
    Add(Event("early", "Early <call>", "DTSTART:20260310T070000\r\nDTEND:20260310T071500\r\n"));
    Add(Event("review", "Review", "DTSTART;VALUE=DATE:20260401\r\nDTEND;VALUE=DATE:20260402\r\n"));
    const std::string page = Grid(Day(2026, 3, 9), Day(2026, 4, 5));
    const std::vector<std::string> days =
        All(page, "<td width=\"14%\" bgcolor=\"#F0F0F0\"><font size=-2>([^<]*)</font></td>");
    // The lazy group runs to the first closing font tag. It cannot stop at the first angle bracket
    // as the pattern for the days does, because a cell with several items contains break tags.
    const std::vector<std::string> cells =
        All(page, "<td width=\"14%\" bgcolor=\"#FFFFFF\"><font size=1>(.*?)</font></td>");
    ASSERT_EQ(days.size(), 28u);
    ASSERT_EQ(cells.size(), 28u);
    // 9 March to 5 April: the first of April shows its whole date.
    EXPECT_EQ(days[0], "9");
    // 22 days after 9 March is the 31st, so index 23 is the first of April.
    EXPECT_EQ(days[23], "01.04.2026");
    EXPECT_EQ(days[27], "5");
    // Items in start order, separated by a line break.
    EXPECT_EQ(cells[1], "07:00 - 07:15 Early &lt;call&gt;<br>09:00 - 10:30 Team");
    EXPECT_EQ(cells[23], "Review");
    EXPECT_EQ(cells[0], "");
}

TEST_F(PrintPages, MonthGridHeading)
{
    // The names come from the start plus 7 days and the end minus 7 days. For 25 February to 5
    // April these are 4 March and 29 March, both in March, so one name is printed. For 1 March to
    // 30 April they are 8 March and 23 April, so two are.
    struct Case
    {
        wxDateTime start;
        wxDateTime end;
        const char* heading;
    } cases[] = {
        {Day(2026, 3, 1), Day(2026, 3, 31), "March 2026"},
        {Day(2026, 3, 1), Day(2026, 4, 30), "March 2026 - April 2026"},
        {Day(2026, 12, 1), Day(2027, 1, 31), "December 2026 - January 2027"},
        // The heading names the months a week inside each end of the range.
        {Day(2026, 2, 25), Day(2026, 4, 5), "March 2026"},
    };
    for (const auto& c : cases)
    {
        const std::string page = Grid(c.start, c.end);
        // Comparing the whole vector also shows that the heading appears once. The plus sign is
        // escaped for the expression; the plain search below takes it as it is.
        EXPECT_EQ(All(page, "<center><font size=\\+3><b>(.*?)</b></font></center><br>"),
                  std::vector<std::string>{c.heading});
    }
    EXPECT_EQ(Grid(Day(2026, 3, 1), Day(2026, 3, 31), false).find("<font size=+3>"), std::string::npos);
}

// Needs no fixture, as the title does not depend on the store. Two spaces stand between the name
// and the version.
TEST(PrintTitle, NamesTheProgramAndItsVersion)
{
    EXPECT_EQ(CDialogPrint::GetPrintTitle(), "Vantorelle  2.20.1 (b176)");
}
} // namespace
