// Action texts (parse, print, copy) and opening links from item texts.
#include "Action.h"
#include "LinkItem.h"
#include "Log.h"
#include "Opener.h"
#include "TestSupport.h"
#include "Util.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Collects the logger's lines for the life of the object.
class LogCollector : public wxLog
{
public:
    // Takes over as the active wxLog target on construction, so a test creates the collector
    // before the call whose messages it wants to see.
    LogCollector()
    {
        // SetActiveTarget hands back the target that was active until now. It is kept so that the
        // destructor can put it back; without that, wxWidgets would go on writing to a destroyed
        // object.
        m_Previous = wxLog::SetActiveTarget(this);
        // wxLog drops messages before they reach the target while logging is disabled, so it is
        // switched on here.
        wxLog::EnableLogging(true);
    }
    // Collectors that overlap must end in the reverse order of their creation, because each one
    // restores the target it found.
    ~LogCollector() override { wxLog::SetActiveTarget(m_Previous); }

    // The lines that carry the prefix, with everything up to it cut off.
    wxArrayString Lines(const wxString& prefix) const
    {
        // The search covers the whole line, so text in front of the prefix does no harm: "10:15
        // ERROR: bad" with the prefix "ERROR: " gives "bad". Lines without the prefix are left out
        // and the others keep their order.
        wxArrayString lines;
        for (const wxString& line : m_Lines)
        {
            int pos = line.Find(prefix);
            if (pos != wxNOT_FOUND)
                lines.push_back(line.Mid(pos + prefix.length()));
        }
        return lines;
    }
    // Public so that a test can also check that nothing was logged at any level, which Lines
    // cannot show.
    wxArrayString m_Lines;

protected:
    // wxLog passes the formatted line, which may start with a time stamp. The level is dropped, so
    // errors and warnings can be told apart only by the prefix in their text.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_Lines.push_back(msg); }

private:
    // Borrowed, not owned, and handed back in the destructor.
    wxLog* m_Previous = nullptr;
};

// Decodes as UTF-8 whatever the locale, so that arguments such as "Grüße" compare equal on every
// machine.
wxArrayString Strings(std::initializer_list<const char*> items)
{
    wxArrayString result;
    for (const char* item : items)
        result.push_back(wxString::FromUTF8(item));
    return result;
}

// ParseAction returns a raw pointer that the caller must delete. The unique_ptr takes it over, and
// a null result becomes an empty pointer that the tests can check as a condition.
std::unique_ptr<Action> Parse(const wxString& text)
{
    return std::unique_ptr<Action>(CUtil::ParseAction(text));
}
} // namespace

// The name is the text before the first "(". Blanks behind it are cut off, but those in front
// stay, as the "  Run" case shows.
TEST(ActionText, ParsesNamesAndArguments)
{
    struct Case
    {
        const char* text;
        const char* name;
        wxArrayString arguments;
    };
    // Quotes around an argument are removed and shield commas and parentheses inside them; one
    // kind of quote is plain text within the other. Quotes in the middle shield too but stay in
    // the text, so a'b,c'd is one argument. Empty arguments are dropped, even quoted ones, so
    // later ones move up: Set(a,,b) yields two arguments, not three.
    const std::vector<Case> cases = {
        {"Vantorelle_Refresh()", "Vantorelle_Refresh", {}},
        {"  Run ( a , b )", "  Run", Strings({"a", "b"})},
        {"Set('a,b', 'c)d', x'y'z)", "Set", Strings({"a,b", "c)d", "x'y'z"})},
        {"Set(\"a,b\", \"c)d\", x\"y\"z)", "Set", Strings({"a,b", "c)d", "x\"y\"z"})},
        {"Say(\"it's\", 'say \"hi\"')", "Say", Strings({"it's", "say \"hi\""})},
        {"Set(a'b,c'd)", "Set", Strings({"a'b,c'd"})},
        {"Set(a,,b)", "Set", Strings({"a", "b"})},
        {"Set('')", "Set", {}},
        {"Set(\"\", b)", "Set", Strings({"b"})},
        // Inner blanks of a quoted argument stay on the left only.
        {"Set(' a ')", "Set", Strings({" a"})},
        {"Set(\ta\n,\r\nb )", "Set", Strings({"a", "b"})},
        // A missing ")" loses the last argument but is no error.
        {"Set(a", "Set", {}},
        {"Set(a, b", "Set", Strings({"a"})},
        // Scanning goes on after the first ")".
        {"Run(a), Other(b)", "Run", Strings({"a", "Other(b"})},
        {"Run(a) trailing text", "Run", Strings({"a"})},
        {"Run(a)b)", "Run", Strings({"a", "b"})},
        // Parentheses nest only inside quotes.
        {"Show(f(x), y)", "Show", Strings({"f(x", "y"})},
        {"Show('f(x)', y)", "Show", Strings({"f(x)", "y"})},
        {"Show(\"g(h(1), 2)\")", "Show", Strings({"g(h(1), 2)"})},
        {"(a)", "", Strings({"a"})},
        {"Zeige('Grüße', 日本)", "Zeige", Strings({"Grüße", "日本"})},
        {"Global_ShowWindow(#WINDOW#, '%Name%')", "Global_ShowWindow", Strings({"#WINDOW#", "%Name%"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh collector for each case, so an error logged by one text cannot be counted
        // against the next.
        LogCollector log;
        std::unique_ptr<Action> action = Parse(wxString::FromUTF8(c.text));
        // The lines below dereference the pointer, so a null result has to end the test here.
        ASSERT_TRUE(action);
        EXPECT_EQ(wxString::FromUTF8(c.name), action->m_Name);
        EXPECT_EQ(c.arguments, action->m_Arguments);
        // Parsing fills m_Arguments alone; the substituted list starts out empty.
        EXPECT_TRUE(action->m_SubstitutedArguments.empty());
        EXPECT_TRUE(log.Lines("ERROR: ").empty());
    }
}

// Two things make a text malformed here: no "(" at all, or a quote that is still open at the end.
TEST(ActionText, MalformedTextsAreLoggedAndGiveNull)
{
    // In Set(it's) the apostrophe opens a quote that also swallows the ")". In the last text the
    // argument a is already complete, but scanning goes on behind the ")", so the open quote there
    // still rejects the whole action.
    const char* texts[] = {
        "Set('a)", "Set(\"a)", "NoParens", "Set(it's)", "Set('a', \"b)", "Run(a) 'dangling",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        LogCollector log;
        EXPECT_FALSE(Parse(text));
        const wxArrayString errors = log.Lines("ERROR: ");
        // One line per bad text, not one per scanning step. The assertion also protects the access
        // to errors[0] below.
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(wxString("Parse error in action \"") + text + "\".", errors[0]);
    }
}

// An empty text means that there is no action, which is not a parse error, so no line of any level
// may appear.
TEST(ActionText, EmptyTextGivesNullQuietly)
{
    LogCollector log;
    EXPECT_FALSE(Parse(""));
    EXPECT_TRUE(log.m_Lines.empty());
}

// Printing puts each argument in single quotes and joins them with a comma and no blank. Commas,
// parentheses and double quotes inside an argument therefore need no escaping to survive the way
// back through the parser.
TEST(ActionText, PrintsAndReadsBack)
{
    struct Case
    {
        const char* name;
        wxArrayString arguments;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"Set", Strings({"a", "b c"}), "Set('a','b c')"},
        {"Vantorelle_Refresh", {}, "Vantorelle_Refresh()"},
        {"Set", Strings({"a,b", "c)d", "say \"hi\"", "(x)"}), "Set('a,b','c)d','say \"hi\"','(x)')"},
        {"Zeige", Strings({"Grüße"}), "Zeige('Grüße')"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Action action;
        action.m_Name = wxString::FromUTF8(c.name);
        action.m_Arguments = c.arguments;
        const wxString text = CUtil::ActionToString(&action);
        EXPECT_EQ(wxString::FromUTF8(c.text), text);
        // Comparing the parsed result with the source, not just the text with the expected text,
        // shows that printer and parser agree on the quoting rules.
        std::unique_ptr<Action> back = Parse(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(action.m_Name, back->m_Name);
        EXPECT_EQ(action.m_Arguments, back->m_Arguments);
    }
    // A null action prints as empty text, which the parser in turn reads as no action.
    EXPECT_EQ("", CUtil::ActionToString(nullptr));
}

TEST(ActionText, CopiesAreDeepAndIndependent)
{
    Action action;
    action.m_Name = "Run";
    action.m_Arguments = Strings({"#TEXT#", "b"});
    // Differs from m_Arguments in its first entry, so a copy that filled both lists from the same
    // source would be noticed.
    action.m_SubstitutedArguments = Strings({"typed; rm -rf ~", "b"});

    std::unique_ptr<Action> copy(CUtil::CopyAction(&action));
    ASSERT_TRUE(copy);
    EXPECT_EQ(action.m_Name, copy->m_Name);
    EXPECT_EQ(action.m_Arguments, copy->m_Arguments);
    EXPECT_EQ(action.m_SubstitutedArguments, copy->m_SubstitutedArguments);

    // Each of the three members of the copy is changed in its own way (assigned, edited in place,
    // cleared), and the original is then checked for each of them.
    copy->m_Name = "Other";
    copy->m_Arguments[0] = "changed";
    copy->m_SubstitutedArguments.clear();
    EXPECT_EQ("Run", action.m_Name);
    EXPECT_EQ("#TEXT#", action.m_Arguments[0]);
    EXPECT_EQ(2u, action.m_SubstitutedArguments.size());

    EXPECT_EQ(nullptr, CUtil::CopyAction(nullptr));
}

namespace
{
// Links are opened with a recording process sink and a fake application
// whose question box answers as the case says.
class LinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test folder may be reached through symbolic links, while the opener is expected to
        // pass on resolved paths. The expected values are therefore built from the resolved
        // folder.
        char* real = realpath(m_Services.m_Root.Path().fn_str(), nullptr);
        // realpath returns no trailing slash for a folder, so one is added to let the tests append
        // a file name directly.
        m_Real = wxString(real, *wxConvFileName) + "/";
        // With a null second argument realpath allocates the result with malloc, and the caller
        // has to free it.
        free(real);
        // The lambda captures this fixture, so the sink must not outlive it; TearDown removes it
        // again.
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Runs.push_back(argv);
                return true;
            });
    }
    void TearDown() override { COpener::SetProcessSink(nullptr); }

    // Creates a file with one byte of content in the test folder. It uses EXPECT because the
    // ASSERT macros return without a value and do not compile in a function that returns
    // something.
    wxString MakeFile(const wxString& name, mode_t mode = 0644)
    {
        wxString path = m_Services.m_Root.File(name);
        EXPECT_TRUE(WriteFile(path, "x"));
        // Set after writing so that the mode is exact whatever the umask is. The execute bit
        // matters, because it decides whether the link is refused.
        chmod(path.fn_str(), mode);
        return path;
    }

    FakeCoreServices m_Services;
    wxString m_Real;
    // One entry per recorded start, each holding the program and its arguments.
    std::vector<wxArrayString> m_Runs;
};
} // namespace

// A target is opened if it is a web or mail address or an absolute path to an existing plain file
// that is neither executable nor a desktop entry. Everything else in the table must start nothing.
TEST_F(LinkTest, OpensOnlySafeTargetsAsOneArgument)
{
    const wxString root = m_Services.m_Root.Path();
    MakeFile("notes.txt");
    // Refused for its execute bit, whereas app.desktop below has the plain mode 0644 and is
    // refused for its name.
    MakeFile("tool", 0755);
    MakeFile("app.desktop");
    // A name full of shell syntax. It has to arrive unchanged as a single argument, which would
    // fail if a command line were put together and split again.
    MakeFile("a;b $(touch pwned) `id`.txt");
    wxFileName::Mkdir(root + "folder");

    struct Case
    {
        wxString target;
        wxString opened; // the one argument handed to xdg-open; empty: nothing runs
    };
    const std::vector<Case> cases = {
        {"https://example.com/a?b=1&c=$(id)", "https://example.com/a?b=1&c=$(id)"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {root + "notes.txt", m_Real + "notes.txt"},
        {"file://" + root + "notes.txt", m_Real + "notes.txt"},
        {root + "a;b $(touch pwned) `id`.txt", m_Real + "a;b $(touch pwned) `id`.txt"},
        {"javascript:alert(1)", ""},
        {"javascript://%0Aalert(1)", ""},
        {"ftp://example.com/file", ""},
        {"file://" + root + "tool", ""},
        {root + "tool", ""},
        {root + "app.desktop", ""},
        {"file://" + root + "app.desktop", ""},
        {root + "folder", ""},
        {root + "no folder/file.txt", ""},
        {"www.example.com", ""},
        {"notes.txt", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target.utf8_str().data());
        // The sink appends to the same list in every case, so the runs of the case before have to
        // go first.
        m_Runs.clear();
        LinkItem link{c.target};
        CUtil::ExecuteLink(&link);
        if (c.opened.empty())
        {
            EXPECT_TRUE(m_Runs.empty());
        }
        else
        {
            ASSERT_EQ(1u, m_Runs.size());
            EXPECT_EQ(Strings({"xdg-open"})[0], m_Runs[0][0]);
            // Exactly two entries, the program and the target, so a target with blanks has not
            // been split into several arguments.
            ASSERT_EQ(2u, m_Runs[0].size());
            EXPECT_EQ(c.opened, m_Runs[0][1]);
        }
    }
    // None of these asked the user anything.
    EXPECT_TRUE(m_Services.m_Messages.empty());
    EXPECT_FALSE(wxFileName::Exists(root + "pwned"));

    // The last case opened nothing, so m_Runs is empty before this call and a run found below can
    // only come from the null link.
    CUtil::ExecuteLink(nullptr);
    EXPECT_TRUE(m_Runs.empty());
}

// A refusal leaves one warning that quotes the target, so the user can find out why a click did
// nothing.
TEST_F(LinkTest, RefusedLinksAreLogged)
{
    LogCollector log;
    LinkItem link{"javascript:alert(1)"};
    CUtil::ExecuteLink(&link);
    ASSERT_EQ(1u, log.Lines("WARNING: ").size());
    EXPECT_TRUE(log.Lines("WARNING: ")[0].Contains("javascript:alert(1)"));
}

TEST_F(LinkTest, MissingFileInExistingFolderIsCreatedOnYes)
{
    // File only builds the path here; nothing exists under it yet. The shell characters check that
    // creating and opening both treat the name as plain text.
    const wxString target = m_Services.m_Root.File("new; rm -rf ~.txt");
    // With 5103 as the answer the creation goes ahead; the next test uses 5104, which declines it.
    m_Services.m_QuestionAnswer = 5103;
    LinkItem link{target};
    CUtil::ExecuteLink(&link);

    ASSERT_EQ(1u, m_Services.m_Messages.size());
    EXPECT_EQ("question", m_Services.m_Messages[0].m_Kind);
    EXPECT_EQ("Do you want to create the file?", m_Services.m_Messages[0].m_Title);
    EXPECT_EQ("The file does not exist:\n" + target, m_Services.m_Messages[0].m_Message);
    ASSERT_TRUE(wxFileName::FileExists(target));
    // The new file is left empty, with no placeholder content.
    EXPECT_EQ(0u, wxFileName(target).GetSize().ToULong());
    // The same click that creates the file also opens it, again under its resolved path.
    ASSERT_EQ(1u, m_Runs.size());
    EXPECT_EQ(m_Real + "new; rm -rf ~.txt", m_Runs[0][1]);
}

TEST_F(LinkTest, MissingFileIsNeitherCreatedNorOpenedOnNo)
{
    const wxString target = m_Services.m_Root.File("new.txt");
    m_Services.m_QuestionAnswer = 5104;
    LinkItem link{target};
    CUtil::ExecuteLink(&link);

    // The question is still asked; declining it is no error, so no second message follows.
    ASSERT_EQ(1u, m_Services.m_Messages.size());
    EXPECT_EQ("question", m_Services.m_Messages[0].m_Kind);
    EXPECT_FALSE(wxFileName::Exists(target));
    EXPECT_TRUE(m_Runs.empty());
}

TEST_F(LinkTest, MissingDesktopFileIsNeverOffered)
{
    // The capital D checks that the ending is compared without regard to case.
    const wxString target = m_Services.m_Root.File("new.Desktop");
    // The answer would permit creation, so the missing file shows that the target was turned down
    // before any question was asked.
    m_Services.m_QuestionAnswer = 5103;
    LinkItem link{target};
    CUtil::ExecuteLink(&link);
    EXPECT_TRUE(m_Services.m_Messages.empty());
    EXPECT_FALSE(wxFileName::Exists(target));
    EXPECT_TRUE(m_Runs.empty());
}

TEST_F(LinkTest, CreatingNeverFollowsALinkLeftInPlace)
{
    // A dangling link looks like a missing file; creating through it would
    // write where the link points.
    const wxString elsewhere = m_Services.m_Root.File("elsewhere.txt");
    const wxString target = m_Services.m_Root.File("trap.txt");
    // The link itself exists but its destination does not, so a check that follows links reports a
    // missing file and the question comes up as usual.
    ASSERT_EQ(0, symlink(elsewhere.fn_str(), target.fn_str()));
    m_Services.m_QuestionAnswer = 5103;
    LinkItem link{target};
    CUtil::ExecuteLink(&link);
    EXPECT_FALSE(wxFileName::Exists(elsewhere));
    EXPECT_TRUE(m_Runs.empty());
    // The question comes first and the error second, so index 1 below is the failed creation.
    ASSERT_EQ(2u, m_Services.m_Messages.size());
    EXPECT_EQ("error", m_Services.m_Messages[1].m_Kind);
}

TEST_F(LinkTest, FileThatCannotBeCreatedShowsTheError)
{
    // The superuser writes into any folder, but no one makes files in the
    // process file system.
    wxString folder = m_Services.m_Root.File("locked");
    // Mode 0500 lets the owner list and enter the folder but not add files to it.
    wxFileName::Mkdir(folder, 0500);
    // Permission bits do not stop the superuser, so the locked folder would accept the file and
    // the test would fail when run as root.
    if (geteuid() == 0)
        folder = "/proc/self";
    const wxString target = folder + "/new.txt";
    m_Services.m_QuestionAnswer = 5103;
    LinkItem link{target};
    CUtil::ExecuteLink(&link);

    ASSERT_EQ(2u, m_Services.m_Messages.size());
    EXPECT_EQ("error", m_Services.m_Messages[1].m_Kind);
    EXPECT_EQ("Unable to create the file \"" + target + "\".", m_Services.m_Messages[1].m_Title);
    // The same explanation is expected for both folders, so the test does not depend on who runs
    // it.
    EXPECT_EQ("The folder does not have write permissions.", m_Services.m_Messages[1].m_Message);
    EXPECT_TRUE(m_Runs.empty());
}
