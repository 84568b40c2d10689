// What the program does with calendar writes, deferred settings saves and
// window moves that still wait when it quits (also on a signal or at the
// end of the desktop session) or when a full settings refresh drops the
// calendars: they are written.
#include "AppHarness.h"
#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "Config.h"
#include "DialogMessage.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"
#include "XServerProbe.h"

#include <libical/ical.h>

#include <csignal>

namespace
{
// Hands the store a new event for the default calendar, to be written
// back, without merging it: the write waits in the store's queue.
void QueueNewEvent(const char* uid)
{
    CVantorelle& app = wxGetApp();
    CCalendarHandler* calendar = app.m_CalendarManager->FindHandler("Default");
    ASSERT_NE(calendar, nullptr);
    const std::string text = std::string("BEGIN:VEVENT\r\nUID:") + uid +
                             "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240105T100000Z\r\n"
                             "DTEND:20240105T110000Z\r\nSUMMARY:Queued\r\nEND:VEVENT\r\n";
    icalcomponent* event = icalcomponent_new_from_string(text.c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(app.m_CalendarManager->AddComponent(event, CHandlerArray{calendar}, 3));
}
} // namespace

TEST(Shutdown, QuittingWritesTheQueuedWrites)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    QueueNewEvent("queued-at-quit@vantorelle.test");
    harness.Stop();
    const std::string calendar = ReadFile(harness.m_Settings + "Default.ics");
    EXPECT_NE(calendar.find("UID:queued-at-quit@vantorelle.test"), std::string::npos);
}

// A program that is ending shows no file dialog: it is taken as Cancel and
// logged; once somebody is there again the dialog is shown.
TEST(Shutdown, AnEndingProgramShowsNoFileDialog)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.m_FileAnswers.push_back(harness.m_Settings + "export.ics");
    const FileDialogRequest request{"Choose a file", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, harness.m_Settings,
                                    "export.ics", "iCalendar files (*.ics)|*.ics"};
    wxString path;
    CDialogMessage::SetUnattended(true);
    EXPECT_FALSE(wxGetApp().ShowFileDialog(nullptr, request, path));
    CDialogMessage::SetUnattended(false);
    EXPECT_TRUE(harness.m_FileDialogs.empty());
    EXPECT_TRUE(path.empty());
    EXPECT_NE(harness.LogText().Find("Not asked, as the program is ending: \"a file dialog\" (taken as Cancel)."),
              wxNOT_FOUND);

    EXPECT_TRUE(wxGetApp().ShowFileDialog(nullptr, request, path));
    EXPECT_EQ(harness.m_FileDialogs.size(), 1u);
    EXPECT_EQ(path, harness.m_Settings + "export.ics");
}

TEST(Shutdown, FullRefreshWritesTheQueuedWritesBeforeDroppingTheCalendars)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    QueueNewEvent("queued-at-refresh@vantorelle.test");
    ASSERT_TRUE(wxGetApp().RefreshSettings(true));
    const std::string calendar = ReadFile(harness.m_Settings + "Default.ics");
    EXPECT_NE(calendar.find("UID:queued-at-refresh@vantorelle.test"), std::string::npos);
}

namespace
{
// A setting saved deferred (the tick would write it a second or two later)
// and a window moved (its layout file is written a second later): both
// still wait when the quit comes.
void LeaveDeferredChanges()
{
    CVantorelle& app = wxGetApp();
    app.m_Config->m_MaxAlarmWidth.m_Value = 777;
    app.m_Config->Save(false);
    app.m_WindowManager->SetPosition("Prismatica", "Calendar", wxPoint(123, 45));
}

void ExpectDeferredChangesOnDisk(const AppHarness& harness)
{
    EXPECT_NE(ReadFile(harness.SettingsFile()).find("MaxAlarmWidth=777"), std::string::npos)
        << ReadFile(harness.SettingsFile());
    EXPECT_NE(ReadFile(harness.m_Settings + "windows.ini").find("123"), std::string::npos)
        << ReadFile(harness.m_Settings + "windows.ini");
}
} // namespace

TEST(Shutdown, ATermSignalQuitsInOrderWithEverythingWritten)
{
    CWindowImplOSX::SetCompositedOverride(0);
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    QueueNewEvent("queued-at-signal@vantorelle.test");
    LeaveDeferredChanges();

    // The signal is turned into an Exit command of the main loop, behind
    // what was queued before it.
    raise(SIGTERM);
    EXPECT_TRUE(xprobe::WaitFor([&] { return harness.LogText().Contains("Exiting the application"); }, 5000))
        << harness.LogText();
    EXPECT_TRUE(harness.LogText().Contains("Quitting: signal 15"));
    harness.Stop();
    CWindowImplOSX::SetCompositedOverride(-1);

    EXPECT_NE(ReadFile(harness.m_Settings + "Default.ics").find("UID:queued-at-signal@vantorelle.test"),
              std::string::npos);
    ExpectDeferredChangesOnDisk(harness);
}

TEST(Shutdown, TheEndOfTheDesktopSessionWritesAtOnceAndQuits)
{
    CWindowImplOSX::SetCompositedOverride(0);
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    LeaveDeferredChanges();

    wxCloseEvent ending(wxEVT_END_SESSION);
    wxGetApp().ProcessEvent(ending);
    // The settings are on disk before the main loop comes back: the
    // session may take the display away.
    EXPECT_NE(ReadFile(harness.SettingsFile()).find("MaxAlarmWidth=777"), std::string::npos);
    EXPECT_TRUE(xprobe::WaitFor([&] { return harness.LogText().Contains("Exiting the application"); }, 5000));
    EXPECT_TRUE(harness.LogText().Contains("Quitting: the desktop session ends"));
    harness.Stop();
    CWindowImplOSX::SetCompositedOverride(-1);
    ExpectDeferredChangesOnDisk(harness);
}
