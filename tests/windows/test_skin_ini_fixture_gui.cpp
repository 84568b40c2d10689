// The INI test skin "Harbour" (tests/data/skin-ini/Harbour) the way the
// program meets it: found by the skin manager's scan, described for the
// skin list, loaded through the real window factory into its calendar,
// event list, task list, tooltip and alarm windows, and shown on the X
// server without a single warning. A picture of the windows goes to
// "ini-skin-harbour.png" in the working folder for a person to look at.
// Damaged INI files load with warnings and defaults.
#include "../skin/ElementTestSupport.h"
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "ItemButton.h"
#include "ItemCalendar.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"
#include "ItemListEvent.h"
#include "ItemListTodo.h"
#include "ItemListTooltip.h"
#include "ItemMonth.h"
#include "ItemTime.h"
#include "ItemYear.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinIni.h"
#include "SkinManager.h"
#include "SkinServices.h"
#include "SkinXMLWindows.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A folder name, a colon and the INI file's name. The same key finds the path, the description
// and, after loading, the reader in m_Skins.
const wxString c_SkinName = "Harbour:Harbour.ini";

// Counts by dynamic_cast, so an object of a class derived from T counts too: two buttons and two
// plain images give 2 for CItemButton but 4 for CItemImage.
template <class T> int Count(const std::vector<CItem*>& items)
{
    int count = 0;
    for (CItem* item : items)
        if (dynamic_cast<T*>(item))
            ++count;
    return count;
}

// The built-in pictures every skin may use, packed as the build packs them.
void PackResources(const wxString& target)
{
    // The closing slash matters, because the prefix is cut off by its length below: with
    // "/src/Resources/", 15 characters, "/src/Resources/res/a.png" is stored as "res/a.png".
    const wxString source = wxString(VT_SOURCE_DIR) + "/Resources/";
    wxArrayString files;
    wxDir::GetAllFiles(source + "res", &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
    wxFileName::Mkdir(wxFileName(target).GetPath(), 0700, wxPATH_MKDIR_FULL);
    wxFFileOutputStream file(target);
    wxZipOutputStream zip(file);
    for (const wxString& path : files)
    {
        zip.PutNextEntry(path.Mid(source.length()));
        wxFFileInputStream in(path);
        zip.Write(in);
    }
    // Closing the zip still writes its directory through the file stream, so the file has to be
    // closed after it.
    zip.Close();
    file.Close();
}

// The end of a loaded skin set's windows, and the menu-bar icon.
class SkinServices : public ISkinServices
{
public:
    // Registers itself for the whole process until the destructor clears the registration, so two
    // of these must not live at once.
    SkinServices() : m_Tray(false) { SetSkinServices(this); }
    ~SkinServices() override { SetSkinServices(nullptr); }
    CTrayIcon* GetTrayIcon(int index) override { return index == 0 ? &m_Tray : nullptr; }
    void BindTrayIcon(CTrayIcon& icon, CSkin* skin, const wxString& elementId) override
    {
        icon.Initialize(skin);
        icon.SetElementName(elementId);
    }
    // The three overloads delete at once; the caller must not touch the window afterwards.
    void DestroyWindow(CWindowTooltip* window) override { delete window; }
    void DestroyWindow(CWindowAlarm* window) override { delete window; }
    void DestroyWindow(CWindowContainer* window) override { delete window; }

    CTrayIcon m_Tray;
};

// The constructor body runs when all members are built and the destructor body while they still
// exist, so the factory is registered only during the life of m_Factory.
class SkinIniFixture : public testing::Test
{
protected:
    SkinIniFixture()
    {
        // A static local is initialised once, so the archive handler is added a single time
        // although each test builds a new fixture. The comma expression makes the call and yields
        // true.
        static bool archives = (wxFileSystem::AddHandler(new wxArchiveFSHandler), true);
        (void)archives;
        SetSkinWindowFactory(&m_Factory);
        m_Services.m_Core.m_Folders.m_Data = m_Services.m_Core.m_Root.Path() + "data/";
        PackResources(m_Services.m_Core.m_Folders.m_Data + "resources/resources.zrc");
        m_SkinFolder = m_Services.m_Core.GetPath(PATH_SKINS_PROGRAM) + "Harbour/";
        wxFileName::Mkdir(m_SkinFolder, 0700, wxPATH_MKDIR_FULL);
        wxArrayString files;
        // Without wxDIR_DIRS the search stays in the top folder, so pictures in a subfolder would
        // not be copied.
        wxDir::GetAllFiles(wxString(VT_TEST_DATA) + "/skin-ini/Harbour", &files, wxEmptyString, wxDIR_FILES);
        for (const wxString& file : files)
            wxCopyFile(file, m_SkinFolder + wxFileName(file).GetFullName());
    }
    ~SkinIniFixture() override
    {
        SetSkinWindowFactory(nullptr);
        xprobe::Pump();
    }

    WindowTestServices m_Services;
    SkinServices m_SkinServices;
    CSkinXMLWindowFactory m_Factory;
    wxString m_SkinFolder;
    // Declared last, so it is destroyed before the factory and the services.
    CSkinManager m_Manager;
};

TEST_F(SkinIniFixture, TheSkinIsListedDescribedLoadedAndShown)
{
    // Opened before the scan, so the check for warnings at the end covers scanning, describing,
    // loading and showing.
    CapturedLog log;
    ASSERT_TRUE(m_Manager.RescanSkins());
    ASSERT_EQ(m_Manager.GetSkinPath(c_SkinName), m_SkinFolder + "Harbour.ini");

    std::unique_ptr<SkinInfo> info(m_Manager.GetSkinInfo(c_SkinName));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->windows, wxSplit("Calendar,Todo List,Event List", ','));
    EXPECT_EQ(info->support, 2 | 4 | 8 | 16);

    // Owns the objects that the plain pointers in active refer to. Each has its own allocation, so
    // those pointers stay valid when this vector grows.
    std::vector<std::unique_ptr<SkinConfig>> entries;
    CSkinConfigArray active;
    for (const char* window : {"Calendar", "Event List", "Todo List", "Tooltip", "Alarm", "TrayIcon"})
    {
        entries.push_back(std::make_unique<SkinConfig>(SkinConfig{c_SkinName, window}));
        active.push_back(entries.back().get());
    }
    std::unique_ptr<SkinData> set(m_Manager.LoadSkin(active));
    ASSERT_TRUE(set);
    // Six requests give three entries: the tooltip and the alarm have members of their own, and
    // the tray icon comes through the services. The indexing below needs this count.
    ASSERT_EQ(set->m_Windows.size(), 3u);
    CWindowContainer* calendar = set->m_Windows[0];
    CWindowContainer* events = set->m_Windows[1];
    CWindowContainer* tasks = set->m_Windows[2];
    EXPECT_EQ(calendar->GetWindowID(), "Calendar");
    EXPECT_EQ(events->GetWindowID(), "Event List");
    EXPECT_EQ(tasks->GetWindowID(), "Todo List");

    // What each window holds.
    EXPECT_EQ(Count<CItemCalendar>(calendar->GetItems()), 1);
    EXPECT_EQ(Count<CItemMonth>(calendar->GetItems()), 1);
    EXPECT_EQ(Count<CItemYear>(calendar->GetItems()), 1);
    EXPECT_EQ(Count<CItemTime>(calendar->GetItems()), 1);
    EXPECT_EQ(Count<CItemButton>(calendar->GetItems()), 2);
    // The background, the badge, and the buttons (which are images too).
    EXPECT_EQ(Count<CItemImage>(calendar->GetItems()), 4);
    EXPECT_EQ(Count<CItemListEvent>(events->GetItems()), 1);
    EXPECT_EQ(Count<CItemListTodo>(tasks->GetItems()), 1);
    EXPECT_EQ(events->GetSkinSize().x, 200);
    EXPECT_EQ(tasks->GetSkinSize().x, 200);
    ASSERT_TRUE(set->m_Tooltip);
    EXPECT_TRUE(set->m_Tooltip->GetTooltipBackground());
    EXPECT_TRUE(dynamic_cast<CItemListTooltip*>(set->m_Tooltip->GetTooltipList()));
    EXPECT_EQ(m_SkinServices.m_Tray.GetElementName(), "default.trayicon.large");
    ASSERT_TRUE(set->m_Alarm);
    EXPECT_EQ(Count<CItemListAlarm>(set->m_Alarm->GetItems()), 1);
    EXPECT_EQ(Count<CItemButton>(set->m_Alarm->GetItems()), 1);

    // On the screen, side by side.
    const wxPoint places[] = {wxPoint(20, 20), wxPoint(300, 20), wxPoint(520, 20)};
    // The x positions leave room for the widths: the event list starts at 300, is 200 wide in its
    // skin and ends at 500, before the task list at 520.
    for (size_t i = 0; i < 3; ++i)
    {
        CWindowContainer* window = set->m_Windows[i];
        ASSERT_TRUE(window->Initialize(false)) << window->GetWindowID();
        window->Move(places[i]);
        window->ShowWindow(false);
    }
    // The X server maps a window in its own time, so the screen is read only after it reports the
    // windows as mapped.
    for (CWindowContainer* window : set->m_Windows)
    {
        const unsigned long xid = window->GetImpl().GetXWindow();
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; })) << window->GetWindowID();
    }
    // A mapped window need not be painted yet, so events are handled a while longer before pixels
    // are read.
    xprobe::PumpFor(300);

    // The calendar's background panel is on the screen (the picture is
    // stretched over the window; its fill is dark blue).
    const wxRect rect = xprobe::QueryWindow(calendar->GetImpl().GetXWindow()).rect;
    // The least size makes sure that the point probed below, 8 pixels in and half-way down, lies
    // inside the window.
    EXPECT_GT(rect.width, 100);
    EXPECT_GT(rect.height, 100);
    const wxColour inside = xprobe::ScreenPixel(rect.x + 8, rect.y + rect.height / 2);
    EXPECT_LT(inside.Red(), 60) << xprobe::Describe(inside);
    EXPECT_GT(inside.Blue(), 50) << xprobe::Describe(inside);

    EXPECT_TRUE(xprobe::SaveScreen(wxRect(0, 0, 760, 280), wxGetCwd() + "/ini-skin-harbour.png"));

    // The tooltip's bubble (its four frames, light yellow) and the message
    // box's background show only with records and alarms: beside each
    // other in a second picture.
    CSkin* skin = set->m_Skins[c_SkinName];
    CElementBitmap* bubble = dynamic_cast<CElementBitmap*>(skin->GetElement("ini.tooltip"));
    CElementBitmap* alarmBackground = dynamic_cast<CElementBitmap*>(skin->GetElement("ini.alarm"));
    ASSERT_TRUE(bubble && alarmBackground);
    wxBitmap canvas = CImageTools::CreateBitmap(500, 90, 255);
    // Frames count from 1 and start at x = 10, 70, 130 and 190, to the left of the message box's
    // background at 260.
    for (int frame = 1; frame <= 4; ++frame)
    {
        wxBitmap* picture = bubble->GetBitmap(frame);
        ASSERT_TRUE(picture) << frame;
        EXPECT_EQ(PixelAt(*picture, 25, 20), (Px{255, 240, 192, 255})) << frame;
        CImageTools::AlphaBlit(*picture, wxRect(picture->GetSize()), canvas,
                               wxRect(wxPoint(10 + (frame - 1) * 60, 10), picture->GetSize()), 0);
    }
    wxBitmap* alarmPicture = alarmBackground->GetBitmap(0);
    ASSERT_TRUE(alarmPicture);
    CImageTools::AlphaBlit(*alarmPicture, wxRect(alarmPicture->GetSize()), canvas,
                           wxRect(wxPoint(260, 10), alarmPicture->GetSize()), 0);
    EXPECT_TRUE(canvas.ConvertToImage().SaveFile(wxGetCwd() + "/ini-skin-harbour-parts.png", wxBITMAP_TYPE_PNG));

    // Nothing in the skin was worth a warning.
    EXPECT_FALSE(log.Contains("WARNING")) << log.All();
    EXPECT_FALSE(log.Contains("ERROR")) << log.All();
}

// ---- damaged files ----

TEST_F(SkinIniFixture, DamagedFilesLoadWithWarningsAndDefaults)
{
    // The file exists one folder above the skin, so the path "../outside.png" in a case below
    // names something that is really there.
    WriteFile(m_SkinFolder + "../outside.png", "");
    const struct
    {
        const char* what;
        const char* text;
        // An empty text means that the log is not looked at, not that it must be silent.
        const char* warning;
    } cases[] = {
        {"no sections at all", "just some text\nKey=Value\n", ""},
        {"only an empty main section", "[Vantorelle]\n", ""},
        {"unknown sections and keys", "[Vantorelle]\nNoSuchKey=1\n[Nothing]\nA=B\n[Days]\nDaysEnable=1\nOdd=\n", ""},
        {"damaged lines",
         "[Days\nDaysEnable=1\n[]\n=novalue\n[Background]\nBackgroundMode=x\n\x01\x02\xff\xfe\n[Month]\nMonthEnable=1\n"
         "MonthX\n[Year]\nYearEnable=1\nYearFont=-12/0/0\n[",
         ""},
        {"numbers that are no numbers",
         "[Days]\nDaysEnable=1\nDaysX=ten\nDaysW=99999999999999999999\nDaysAlign=-7\n[Todo]\nTodoW=wide\n"
         "TodoTextMargins=1,2\n[EventList]\nEventListBitmapMargins=a,b,c,d,e\n",
         ""},
        {"images outside the folder",
         "[Background]\nBackgroundBitmapName=../outside.png\n[Image1]\nBitmapName=/etc/passwd\n"
         "[Button1]\nBitmapName=../../x.png\n",
         "lies outside the skin's folder"},
        {"a command that is no command", "[Button1]\nCommand=rm -rf /\n", "Unable to parse command"},
        {"a section twice", "[ToolTip]\n[ToolTip]\n[Days]\nDaysEnable=1\n[Days]\nDaysEnable=1\n", ""},
        {"windows lines and blanks", "[Days]\r\nDaysEnable=1\r\n\r\n[Today]  \r\nTodayEnable=1\r\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Replaces the skin's copied INI file; the pictures beside it stay for all cases.
        ASSERT_TRUE(WriteFile(m_SkinFolder + "Harbour.ini", c.text));
        // A new log for each case keeps one case's warnings from satisfying the next.
        CapturedLog log;
        std::unique_ptr<CSkin> skin(CSkinManager::CreateSkin(m_SkinFolder + "Harbour.ini", c_SkinName));
        ASSERT_TRUE(skin);
        skin->LoadSkin(true);
        std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
        ASSERT_TRUE(info);
        // Even a text without sections describes a calendar, and as the first window.
        EXPECT_EQ(info->windows[0], "Calendar");

        // A second reader does the full load, as the first was loaded with true just for the
        // description. Elements are read before the windows are made.
        skin.reset(CSkinManager::CreateSkin(m_SkinFolder + "Harbour.ini", c_SkinName));
        skin->LoadSkin(false);
        skin->ReadElements();
        std::unique_ptr<CWindowContainer> calendar(skin->CreateWindow("Calendar"));
        ASSERT_TRUE(calendar);
        EXPECT_TRUE(calendar->Initialize(false));
        std::unique_ptr<CWindowContainer> events(skin->CreateWindow("Event List"));
        std::unique_ptr<CWindowContainer> tasks(skin->CreateWindow("Todo List"));
        ASSERT_TRUE(events && tasks);
        // Unlike the alarm, the tooltip is not checked: it may be null.
        std::unique_ptr<CWindowTooltip> tooltip(skin->CreateTooltip());
        std::unique_ptr<CWindowAlarm> alarm(skin->CreateAlarm());
        EXPECT_TRUE(alarm);
        if (*c.warning)
        {
            EXPECT_TRUE(log.Contains(c.warning)) << log.All();
        }
        // The windows go before the skin that made them, and the pump then handles the events
        // their end leaves behind.
        calendar.reset();
        events.reset();
        tasks.reset();
        tooltip.reset();
        alarm.reset();
        xprobe::Pump();
    }
}
} // namespace
