// The manager in the running program: the control window's command 108
// (the menus' and scripts' "Manager" entry) opens it over two calendar
// files, and a change another program makes to one of the files reaches
// the list as one rebuild.
#include "../shell/AppHarness.h"
#include "../shell/ShellTestSupport.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ComponentListBox.h"
#include "ControlWindow.h"
#include "DialogNewManager.h"
#include "ProgramDialogs.h"
#include "TestSupport.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <cstdlib>

namespace
{
const std::string c_Begin = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n";
const std::string c_End = "END:VCALENDAR\r\n";

// The day is written as YYYYMMDD. The times carry no zone, so they are local times in whatever
// zone the test sets.
std::string Event(const std::string& uid, const std::string& summary, const std::string& day)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\nDTSTART:" + day +
           "T090000\r\nDTEND:" + day + "T100000\r\nEND:VEVENT\r\n";
}

// Null when no window has the name or it is of another class, so the teardown can also ask after a
// test that never opened the manager.
CDialogNewManager* Manager()
{
    return dynamic_cast<CDialogNewManager*>(wxWindow::FindWindowByName("NewManager"));
}

class AppManager : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetCompositedOverride(0);
        RegisterProgramDialogs();
    }
    void TearDown() override
    {
        // Destroying a top level window only schedules its deletion; the pump that follows carries
        // it out while the program is still up, before Stop.
        if (CDialogNewManager* manager = Manager())
            manager->Destroy();
        m_Harness.Pump();
        m_Harness.Stop();
        SetShellDialogs(nullptr);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    AppHarness m_Harness;
};
} // namespace

TEST_F(AppManager, Command108OpensTheManagerAndAnOutsideChangeRebuildsItOnce)
{
    ScopedTimeZone zone("Europe/Berlin");
    const wxString home = m_Harness.m_Settings + "Home.ics";
    const wxString work = m_Harness.m_Settings + "Work.ics";
    ASSERT_TRUE(WriteFile(home, c_Begin + Event("a", "Alpha", "20260302") + Event("b", "Beta", "20260303") + c_End));
    ASSERT_TRUE(WriteFile(work, c_Begin + Event("c", "Gamma", "20260304") + c_End));
    std::string settings = "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nShowCustomizeTip=0\n"
                           "StartupDelaySecs=0\n[Calendars]\nCount=2\n";
    // Each calendar takes two sections tied by its name: Home gives [Calendars/Calendar1] and
    // [iCalendar Format/Home], the latter with the file's path. The number follows from the first
    // letter, and Count above must match the names listed here.
    for (const char* name : {"Home", "Work"})
        settings += std::string("[Calendars/Calendar") + (name[0] == 'H' ? "1" : "2") + "]\nName=" + name +
                    "\nPlugin=iCalendar Format\nEnabled=1\n[iCalendar Format/" + name + "]\nFilename=" +
                    std::string((name[0] == 'H' ? home : work).utf8_str()) + "\nMonitor=1\n";
    settings += "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Clock\n";
    ASSERT_TRUE(WriteFile(m_Harness.SettingsFile(), settings));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    // The files may still be loading when Start returns. Three is both events of Home and the one
    // of Work.
    ASSERT_TRUE(xprobe::WaitFor([&] { return app.m_CalendarManager->m_Components.size() == 3; }, 15000));

    wxCommandEvent command(wxEVT_MENU, ID_MANAGER);
    app.m_ControlWindow->OnCommand(command);
    CDialogNewManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsShown());
    EXPECT_EQ(manager->GetList()->GetShownCount(), 3u);
    // Asked for a second time, the command must leave the open manager in place.
    app.m_ControlWindow->OnCommand(command);
    EXPECT_EQ(Manager(), manager);
    // Rebuilds still due from the opening have to be over before the count is taken, or they would
    // be added to the one expected below.
    xprobe::PumpFor(1500);

    // Another program adds an event to the work calendar.
    const int rebuilds = manager->GetRebuildCount();
    // The new text is written beside Work.ics and then renamed over it, so the file changes in one
    // step. Written in place, it could be read half finished and cause a further rebuild.
    const std::string next = m_Harness.m_Settings.ToStdString() + "Work-next.ics";
    ASSERT_TRUE(WriteFile(next, c_Begin + Event("c", "Gamma", "20260304") + Event("d", "Delta", "20260305") + c_End));
    ASSERT_EQ(std::system(("mv '" + next + "' '" + std::string(work.utf8_str()) + "'").c_str()), 0);
    ASSERT_TRUE(xprobe::WaitFor([&] { return manager->GetList()->GetShownCount() == 4; }, 15000));
    // Whatever the store went through, the list was made again once.
    xprobe::PumpFor(2500);
    // The wait for four rows ends at the first list that has them; the pumping after it gives a
    // second rebuild time to show in this count.
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(manager->GetList()->GetShownCount(), 4u);
}
