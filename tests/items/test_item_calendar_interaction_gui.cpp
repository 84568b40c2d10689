// Dragging event boxes of the month calendar on a real calendar file: what
// reaches the file is read back by another program (python3-icalendar with
// python3-dateutil) and by the store from the file again.
#include "CalendarItemSupport.h"
#include "../calendar/CalendarFileSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "ConfigFile.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "StoreServicesAdapter.h"

#include <gtest/gtest.h>

#include <wx/config.h>

#include <cstdio>
#include <memory>

namespace
{
const std::string c_Header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n";
const std::string c_Footer = "END:VCALENDAR\r\n";

// Runs a command and gives what it printed.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

class CalendarDrag : public testing::Test
{
protected:
    void Start(const std::string& events, bool readOnly = false)
    {
        CTimeConverter::Initialize();
        m_Core.m_ControlWindow = &m_Receiver;
        m_Path = m_Core.m_Root.Path() + "drag.ics";
        ASSERT_TRUE(WriteFile(m_Path, c_Header + events + c_Footer));
        const wxString settings = m_Core.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        ASSERT_TRUE(WriteFile(settings, std::string("[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Drag\n"
                                                    "Plugin=iCalendar Format\nEnabled=1\nReadOnly=") +
                                            (readOnly ? "1" : "0") + "\n[iCalendar Format/Drag]\nFilename=" +
                                            std::string(m_Path.utf8_str()) + "\nMonitor=0\n"));
        m_File = std::make_unique<CConfigFile>(settings);
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Core.m_Config = m_Model.get();
        m_Plugins.RescanPlugins();
        SetCalendarAccess(&m_Access);
        SetCalendarHandlerFactory(&m_Factory);
        SetComponentStore(&m_Intake);
        SetStoreServices(&m_StoreServices);
        m_Model->Load(false);
        m_Handler = m_Store.FindHandler("Drag");
        ASSERT_NE(m_Handler, nullptr);
        Reload();
        m_Original = ReadFile(m_Path);

        m_Services.m_Store = &m_Store;
        m_Services.SetDisplayMonth(Date(2024, 3, 1));
        m_Skin.AddElement(new RecordingFont("font"), true);
        m_Calendar = std::make_unique<CItemCalendar>(&m_Skin, &m_Window);
        CItemScheduleEvent* box = new CItemScheduleEvent(&m_Skin, &m_Window);
        for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
            box->SetCoordinate(index, "0", "0");
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        LayOut(m_Calendar.get(), 0, 0, 700, 600); // cells 100 x 100 from 26 February
    }

    void TearDown() override
    {
        m_Calendar.reset();
        for (CHandlerMap::iterator it = m_Store.m_Handlers.begin(); it != m_Store.m_Handlers.end(); ++it)
            it->second->RequestStop();
        m_Store.Clear(wxString(), true);
        SetComponentStore(nullptr);
        SetStoreServices(nullptr);
        SetCalendarHandlerFactory(nullptr);
        SetCalendarAccess(nullptr);
        m_Core.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
        CTimeConverter::Clear();
    }

    size_t Pending()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size();
    }
    // The store reads the file afresh.
    void Reload()
    {
        m_Store.Clear("Drag", false);
        ASSERT_TRUE(m_Handler->Read());
        ASSERT_TRUE(WaitFor(m_Receiver, [&] { return Pending() > 0; }));
        bool written = true;
        m_Store.FlushComponents(written);
    }
    // Presses at one point, moves through the others and releases at the
    // last; gives the release's answer.
    eEventResult Drag(const std::vector<wxPoint>& points)
    {
        m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, points.front().x, points.front().y));
        for (const wxPoint& point : points)
            m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, point.x, point.y));
        return m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, points.back().x, points.back().y));
    }
    bool WaitForWrite()
    {
        return WaitFor(m_Receiver, [&] { return !m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty(); });
    }
    std::string Python()
    {
        return RunCommand("/usr/bin/python3 '" VT_TEST_DATA "/calendar_items/occurrences.py' '" +
                   std::string(m_Path.utf8_str()) + "' 2024-03-01 2024-03-31 Europe/Berlin");
    }
    // What the store shows on the day after reading the file again.
    std::vector<std::string> DayFromFile(int day)
    {
        Reload();
        CComponentArray items;
        m_Store.GetComponent(items, Date(2024, 3, day, 12), CCalendarManager::QUERY_EVENTS, nullptr);
        std::vector<std::string> shown;
        for (CalendarComponent* item : items)
        {
            wxDateTime start = item->m_OccurrenceStart;
            shown.push_back(std::string(start.Format("%H:%M ").utf8_str()) + icalcomponent_get_summary(item->m_Component));
        }
        return shown;
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Date(2024, 3, 1, 8)};
    FakeCoreServices m_Core;
    TestReceiver m_Receiver;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    CPluginManager m_Plugins;
    CCalendarManager m_Store;
    CStoreCalendarAccess m_Access{&m_Plugins};
    CStoreHandlerFactory m_Factory{&m_Store, &m_Plugins};
    CStoreComponentIntake m_Intake{&m_Store};
    CStoreServicesAdapter m_StoreServices{&m_Plugins, nullptr};
    CCalendarHandler* m_Handler = nullptr;
    RecordingItemServices m_Services;
    RecordingItemWindow m_Window;
    CalendarTestSkin m_Skin;
    std::unique_ptr<CItemCalendar> m_Calendar;
    wxString m_Path;
    std::string m_Original;
};

TEST_F(CalendarDrag, ATimedEventMovesToTheDropDay)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nDTSTAMP:20240101T000000Z\r\n"));
    // Tuesday 5 March, grabbed by its top strip, dropped on Thursday 7 March.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(250, 150), wxPoint(350, 150)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string text = ReadFile(m_Path);
    EXPECT_NE(text.find("DTSTART:20240307T100000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND:20240307T110000"), std::string::npos) << text;
    EXPECT_NE(text.find("LAST-MODIFIED:20240301T070000Z"), std::string::npos) << text;
    EXPECT_EQ(Python(), "2024-03-07 10:00 Talk\n");
    EXPECT_EQ(DayFromFile(7), std::vector<std::string>{"10:00 Talk"});
}

TEST_F(CalendarDrag, AnOccurrenceOfASeriesIsTakenOutOnItsOwn)
{
    // 10:00 in New York is 16:00 here, 15:00 once New York keeps summer time
    // (from 10 March) and before this zone does.
    Start(Vevent("w", "Weekly",
                 "DTSTART;TZID=America/New_York:20240305T100000\r\n"
                 "DTEND;TZID=America/New_York:20240305T110000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                 "X-VANTORELLE-CALDAV-HREF:/dav/w.ics\r\nX-OTHER:kept\r\n"));
    // The box of 12 March, dropped on 14 March.
    EXPECT_EQ(Drag({wxPoint(150, 205), wxPoint(350, 250)}), EVENT_REDRAW_ALL);
    ASSERT_TRUE(WaitForWrite());
    const std::string text = ReadFile(m_Path);
    // The series names the occurrence's own start in its own zone.
    EXPECT_NE(text.find("EXDATE;TZID=America/New_York:20240312T100000"), std::string::npos) << text;
    EXPECT_EQ(Python(), "2024-03-05 16:00 Weekly\n"
                        "2024-03-14 15:00 Weekly\n"
                        "2024-03-19 15:00 Weekly\n"
                        "2024-03-26 15:00 Weekly\n");
    // The copy: a new UID, no recurrence, no synchronisation property, the
    // event's zone kept.
    EXPECT_NE(text.find("DTSTART;TZID=America/New_York:20240314T100000"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "X-VANTORELLE-CALDAV-HREF"), 1u) << text;
    EXPECT_EQ(Count(text, "RRULE:FREQ=WEEKLY"), 1u) << text;
    EXPECT_EQ(Count(text, "EXDATE"), 1u) << text;
    EXPECT_EQ(Count(text, "X-OTHER:kept"), 2u) << text;
    EXPECT_TRUE(DayFromFile(12).empty());
    EXPECT_EQ(DayFromFile(14), std::vector<std::string>{"15:00 Weekly"});
    EXPECT_EQ(DayFromFile(19), std::vector<std::string>{"15:00 Weekly"});
}

TEST_F(CalendarDrag, DropsThatChangeNothing)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    // Back on the day of the press.
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(350, 150), wxPoint(160, 150)}), EVENT_REDRAW);
    // Pressed below the top strip: no drag at all.
    EXPECT_EQ(m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 110)), EVENT_NONE);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);
    // Escape during the drag: the release does nothing.
    EXPECT_EQ(m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 109)), EVENT_REDRAW);
    EXPECT_EQ(m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 350, 150)), EVENT_REDRAW);
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(m_Calendar->OnKeyUp(escape), EVENT_REDRAW);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);
    // Leaving the calendar cancels the drag too.
    m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 105));
    EXPECT_EQ(m_Calendar->OnMouseMove(Mouse(wxEVT_MOTION, 750, 150)), EVENT_REDRAW);
    EXPECT_EQ(m_Calendar->OnLeftUp(Mouse(wxEVT_LEFT_UP, 350, 150)), EVENT_NONE);

    wxMilliSleep(300);
    m_Receiver.Process();
    EXPECT_TRUE(m_Receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN).empty());
    EXPECT_EQ(ReadFile(m_Path), m_Original);
}

TEST_F(CalendarDrag, AReadOnlyCalendarRefusesTheDrop)
{
    Start(Vevent("t", "Talk", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"), true);
    EXPECT_EQ(Drag({wxPoint(150, 105), wxPoint(350, 150)}), EVENT_REDRAW);
    ASSERT_EQ(m_Core.m_Messages.size(), 1u);
    EXPECT_TRUE(m_Core.m_Messages[0].m_Message.Contains("Unable to move the item."));
    EXPECT_EQ(ReadFile(m_Path), m_Original);
    CComponentArray items;
    m_Store.GetComponent(items, Date(2024, 3, 5, 12), CCalendarManager::QUERY_EVENTS, nullptr);
    EXPECT_EQ(items.size(), 1u);
}
} // namespace
