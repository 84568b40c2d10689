// Importing a calendar file into the user's calendars, with the real store
// and iCalendar file calendars: the receiving calendar (asked for only when
// several can take the items), items of the same UID replaced and counted,
// and the items written to the receiving calendar's file.
#include "../calendar/FileCalendarStore.h"
#include "../shell/ShellTestSupport.h"
#include "DropTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Makes one event without the calendar around it, so several can be strung together between
// c_Header and c_Footer. Only UID and summary vary. The lines end in CRLF, as iCalendar demands.
std::string Event(const char* uid, const char* summary)
{
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\n" +
           "DTEND:20260310T100000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

// Polls every 20 milliseconds for up to ten seconds. The condition is tested before the deadline,
// so one that already holds returns at once. The steady clock keeps the limit independent of
// changes to the system time.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Calendar
{
    // Serves as the calendar's name, as the key for FindHandler and as the file name: "Work" is
    // kept in Work.ics.
    const char* m_Name;
    bool m_ReadOnly;
    bool m_Enabled;
};

// Connects the installer with a real store. The calendars are installed in m_Core, and
// m_Application points at the same m_Store the tests inspect, so what an import stores can be
// looked up directly. The boxes shown collect in m_Core.m_Messages.
class Import : public testing::Test, protected FileCalendarStore
{
protected:
    // Writes one file per calendar, installs the calendars and sets their enabled state. If
    // existing items are given, they go into the file of every calendar and are read into the
    // store before this returns, so that an import can meet them there.
    void Start(const std::vector<Calendar>& calendars, const std::string& existing = std::string())
    {
        std::vector<FileCalendar> files;
        for (const Calendar& calendar : calendars)
        {
            const wxString path = m_Core.m_Root.Path() + calendar.m_Name + ".ics";
            ASSERT_TRUE(WriteFile(path, c_Header + existing + c_Footer));
            files.push_back({calendar.m_Name, path, calendar.m_ReadOnly});
        }
        ASSERT_TRUE(InstallCalendars(m_Core, files));
        m_Application.m_Store = &m_Store;
        for (const Calendar& calendar : calendars)
        {
            CCalendarHandler* handler = m_Store.FindHandler(calendar.m_Name);
            ASSERT_NE(handler, nullptr);
            // Set on the handler after installation, because the FileCalendar made above carries
            // only name, path and the read-only flag.
            handler->m_Enabled = calendar.m_Enabled;
            if (!existing.empty())
            {
                ASSERT_TRUE(handler->Read());
            }
        }
        if (!existing.empty())
        {
            // Reading finishes some time after Read() has returned. The wait ends as soon as
            // anything is pending, which is enough for the single calendar used with existing
            // items; FlushComponents then takes what is pending into the store.
            ASSERT_TRUE(WaitFor([&] { return Pending() > 0; }));
            bool written = true;
            m_Store.FlushComponents(written);
        }
    }

    // Runs before the members are destroyed, so the calendars are gone while m_Core still exists.
    // It may follow a removal done by the test itself, as in the loop over receiving calendars.
    void TearDown() override { RemoveCalendars(m_Core); }

    bool ImportFile(const std::string& items)
    {
        const wxString file = m_Core.m_Root.Path() + "incoming.ics";
        EXPECT_TRUE(WriteFile(file, c_Header + items + c_Footer));
        return CDropTarget::Install(wxFileName(file), wxFileName(), false);
    }

    // The calendars the item is stored in.
    std::vector<wxString> CalendarsOf(const char* uid)
    {
        std::vector<wxString> names;
        // An unknown UID gives an empty list. Comparing with a list of one name thus proves both
        // that the item is stored and that it is in no other calendar.
        if (CalendarComponent* item = m_Store.GetComponent(uid))
            for (CCalendarHandler* handler : item->m_Calendars)
                names.push_back(handler->m_Name);
        return names;
    }

    FakeCoreServices m_Core;
    FakeShellApplication m_Application;
};
} // namespace

TEST_F(Import, TheReceivingCalendar)
{
    struct Case
    {
        const char* m_What;
        std::vector<Calendar> m_Calendars;
        // An index into the offered calendars, with -1 for cancel. In the first case -1 would
        // abort the import if the list appeared, and in the last two 0 would pick a calendar, so a
        // needless question would change the outcome there.
        int m_Choice; // the answer to the calendar list
        const char* m_Receiver; // null: nothing stored
        std::vector<wxString> m_Shown; // kinds of the boxes, in order
    };
    const std::vector<Case> cases = {
        {"one writable calendar, no question",
         {{"Work", false, true}, {"Holidays", true, true}, {"Old", false, false}},
         -1,
         "Work",
         {"message"}},
        {"two writable, the second chosen", {{"Work", false, true}, {"Home", false, true}}, 1, "Home",
         {"single choice", "message"}},
        {"two writable, cancelled", {{"Work", false, true}, {"Home", false, true}}, -1, nullptr,
         {"single choice", "warning"}},
        {"only a read-only calendar", {{"Holidays", true, true}}, 0, nullptr, {"warning"}},
        {"only a disabled calendar", {{"Old", false, false}}, 0, nullptr, {"warning"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        Start(c.m_Calendars);
        m_Core.m_SingleChoiceAnswer = c.m_Choice;
        // True on every path once the file was read.
        EXPECT_TRUE(ImportFile(Event("imported-1", "One") + Event("imported-2", "Two")));
        std::vector<wxString> kinds;
        for (const auto& shown : m_Core.m_Messages)
            kinds.push_back(shown.m_Kind);
        EXPECT_EQ(kinds, c.m_Shown);
        if (c.m_Receiver)
        {
            EXPECT_EQ(CalendarsOf("imported-1"), std::vector<wxString>{c.m_Receiver});
            EXPECT_EQ(m_Core.m_Messages.back().m_Message, "Vantorelle\nImported 2 items successfully.");
            // The calendar's file gets them too.
            const wxString file = m_Core.m_Root.Path() + c.m_Receiver + ".ics";
            // The file is written after the import has returned, hence the wait. The second item
            // is looked for, since it comes later than the first in the imported file.
            EXPECT_TRUE(WaitFor([&] { return ReadFile(file).find("imported-2") != std::string::npos; }));
        }
        else
            EXPECT_EQ(m_Store.GetComponent("imported-1"), nullptr);
        if (c.m_Shown.front() == "single choice")
        {
            // Both cases that show the list use these two calendars, and the choices must appear
            // in the order in which they were installed.
            const wxString names[] = {"Work", "Home"};
            EXPECT_EQ(m_Core.m_Messages.front().m_Choices, wxArrayString(2, names));
        }
        RemoveCalendars(m_Core);
        // Every round imports the same UIDs. Without emptying the store, imported-1 from the round
        // before would still be found in the cancelled one.
        m_Store.Clear(wxString(), true);
        m_Core.m_Messages.clear();
    }
}

TEST_F(Import, ItemsOfTheSameUidAreReplacedAndCounted)
{
    // The two existing items cover both sides: "shared" is also in the imported file and must be
    // replaced, "kept" is not and must stay.
    Start({{"Work", false, true}}, Event("shared", "Before") + Event("kept", "Kept"));
    ASSERT_NE(m_Store.GetComponent("shared"), nullptr);
    EXPECT_TRUE(ImportFile(Event("shared", "After") + Event("new", "New")));
    ASSERT_FALSE(m_Core.m_Messages.empty());
    // Replaced items are part of the total: "shared" and "new" make 2, of which 1 replaced
    // something.
    EXPECT_EQ(m_Core.m_Messages.back().m_Message,
              "Vantorelle\nImported 2 items successfully.\n1 of them replaced items with the same UID.");
    CalendarComponent* shared = m_Store.GetComponent("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(shared->m_Component), "After");
    EXPECT_NE(m_Store.GetComponent("kept"), nullptr);
}

TEST_F(Import, AQuietImportSaysNothingButAFileNoPluginReadsIsStillAnError)
{
    Start({{"Work", false, true}});
    const wxString file = m_Core.m_Root.Path() + "quiet.ics";
    ASSERT_TRUE(WriteFile(file, c_Header + Event("quiet", "Quiet") + c_Footer));
    EXPECT_TRUE(CDropTarget::Install(wxFileName(file), wxFileName(), true));
    EXPECT_TRUE(m_Core.m_Messages.empty());
    EXPECT_NE(m_Store.GetComponent("quiet"), nullptr);

    const wxString text = m_Core.m_Root.Path() + "notes.txt";
    ASSERT_TRUE(WriteFile(text, "just some notes"));
    // The quiet flag silences success only. A file that nothing can read still shows its error and
    // returns false.
    EXPECT_FALSE(CDropTarget::Install(wxFileName(text), wxFileName(), true));
    ASSERT_EQ(m_Core.m_Messages.size(), 1u);
    EXPECT_EQ(m_Core.m_Messages[0].m_Title, "Unknown file \"" + text + "\".");
}

namespace
{
// Bytes as another program might leave them under a calendar's name.
std::string Utf16(const std::string& text)
{
    // Starts with the byte order mark for little-endian UTF-16.
    std::string wide("\xFF\xFE", 2);
    for (char c : text)
        wide += std::string(1, c) + std::string(1, '\0');
    // Each character is followed by a zero byte, so "B" becomes 42 00; this holds for ASCII text
    // only. The zero is built with a count because appending the literal "\0" would add nothing.
    return wide;
}
} // namespace

TEST_F(Import, AFileThatYieldsNoItemIsAFailureWithTheReadersReason)
{
    Start({{"Work", false, true}});
    const wxString work = m_Core.m_Root.Path() + "Work.ics";
    // Taken before the loop and compared after it, so a single check covers the calendar's file
    // for all cases.
    const std::string before = ReadFile(work);
    struct Case
    {
        const char* m_What;
        std::string m_Bytes;
        const char* m_Reason; // part of the message
    };
    // The picture is given with its length of 20, as a plain literal would end at its first zero
    // byte. The damaged calendar misspells the closing line of its event, and the message must
    // quote that line. The last case is well formed but empty, and gets a reason of its own.
    const Case cases[] = {
        {"an address card", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:+49 30 1234\r\nEND:VCARD\r\n",
         "holds no calendar"},
        {"a web page", "<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body></body></html>\n",
         "holds no calendar"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20), "holds no calendar"},
        {"UTF-16 text", Utf16(c_Header + Event("wide", "Wide") + c_Footer), "UTF-16"},
        {"an empty file", "", "The file is empty."},
        {"a damaged calendar", c_Header + "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:one\r\nEND:VEVEN\r\n" + c_Footer,
         "END:VEVEN"},
        {"a calendar without items", c_Header + c_Footer, "holds no events or tasks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        m_Core.m_Messages.clear();
        const wxString file = m_Core.m_Root.Path() + "incoming.ics";
        ASSERT_TRUE(WriteFile(file, c.m_Bytes));
        // A file without a single usable item returns false, unlike a cancelled import, where the
        // items were read but not stored.
        EXPECT_FALSE(CDropTarget::Install(wxFileName(file), wxFileName(), false));
        ASSERT_EQ(m_Core.m_Messages.size(), 1u);
        EXPECT_EQ(m_Core.m_Messages[0].m_Kind, "error");
        EXPECT_EQ(m_Core.m_Messages[0].m_Title, "Import failed!");
        EXPECT_TRUE(m_Core.m_Messages[0].m_Message.Contains(c.m_Reason)) << m_Core.m_Messages[0].m_Message;
        // Start was given no existing items, so the store was empty and has to stay so.
        EXPECT_EQ(m_Store.m_Components.size(), 0u);
    }
    // Nothing reached the calendar.
    EXPECT_EQ(ReadFile(work), before);
}

TEST_F(Import, AFileCutOffImportsWhatWasReadAndSaysTheRestIsMissing)
{
    Start({{"Work", false, true}});
    // An export that ended inside its third event.
    const std::string cut = c_Header + Event("cut-1", "One") + Event("cut-2", "Two") +
                            "BEGIN:VEVENT\r\nUID:cut-3\r\nDTSTART:20260310T090000Z\r\nSUMM";
    const wxString file = m_Core.m_Root.Path() + "incoming.ics";
    ASSERT_TRUE(WriteFile(file, cut));
    // Asked to be quiet, the import still shows a warning, and it returns true because the
    // complete items were taken.
    EXPECT_TRUE(CDropTarget::Install(wxFileName(file), wxFileName(), true));
    // Quiet or not, this is no success to be silent about.
    ASSERT_EQ(m_Core.m_Messages.size(), 1u);
    EXPECT_EQ(m_Core.m_Messages[0].m_Kind, "warning");
    const wxString message = m_Core.m_Messages[0].m_Message;
    EXPECT_TRUE(message.Contains("Only 2 items could be read")) << message;
    EXPECT_TRUE(message.Contains("cut off")) << message;
    EXPECT_FALSE(message.Contains("successfully")) << message;

    const wxString work = m_Core.m_Root.Path() + "Work.ics";
    // Waiting for the second item makes sure that the file is examined after the import has
    // reached it.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(work).find("cut-2") != std::string::npos; }));
    const std::vector<std::string> facts = IcsFacts(work);
    EXPECT_EQ(FactsOf(facts, "cut-1", "SUMMARY"), std::vector<std::string>{"One|"});
    EXPECT_EQ(FactsOf(facts, "cut-2", "SUMMARY"), std::vector<std::string>{"Two|"});
    // The event that was cut off must not be stored in part, although its UID and start time were
    // readable.
    EXPECT_TRUE(FactsOf(facts, "cut-3", "UID").empty());
}

TEST_F(Import, ACalendarWhoseFileCannotBeReadIsNotOffered)
{
    // Work's file is a web page saved under its name; Home is fine.
    const wxString work = m_Core.m_Root.Path() + "Work.ics";
    const wxString home = m_Core.m_Root.Path() + "Home.ics";
    const std::string page = "<!DOCTYPE html>\n<html><body>Session expired</body></html>\n";
    ASSERT_TRUE(WriteFile(work, page));
    ASSERT_TRUE(WriteFile(home, c_Header + c_Footer));
    // The calendars are installed directly, since Start would write a valid calendar over the web
    // page in Work.ics.
    ASSERT_TRUE(InstallCalendars(m_Core, {{"Work", work}, {"Home", home}}));
    m_Application.m_Store = &m_Store;
    for (const char* name : {"Work", "Home"})
        ASSERT_TRUE(m_Store.FindHandler(name)->Read());
    // The import may only begin once both reads have ended. Until then the store does not yet know
    // that Work's file could not be read.
    ASSERT_TRUE(WaitFor([&] {
        return m_Store.FindHandler("Work")->GetStorageState() != CCalendarHandler::STORAGE_NOT_READ &&
               m_Store.FindHandler("Home")->GetStorageState() != CCalendarHandler::STORAGE_NOT_READ;
    }));
    // Drops whatever was shown while reading, so that the checks below see the boxes of the import
    // alone.
    m_Core.m_Messages.clear();

    // One calendar left to choose from: no question.
    EXPECT_TRUE(ImportFile(Event("imported-1", "One")));
    ASSERT_FALSE(m_Core.m_Messages.empty());
    for (const auto& shown : m_Core.m_Messages)
        EXPECT_NE(shown.m_Kind, "single choice");
    EXPECT_EQ(CalendarsOf("imported-1"), std::vector<wxString>{"Home"});
    ASSERT_TRUE(WaitFor([&] { return ReadFile(home).find("imported-1") != std::string::npos; }));
    EXPECT_EQ(FactsOf(IcsFacts(home), "imported-1", "SUMMARY"), std::vector<std::string>{"One|"});
    // The unreadable file must keep its exact bytes: neither the failed read nor the import may
    // replace it with a calendar.
    EXPECT_EQ(ReadFile(work), page);
}
