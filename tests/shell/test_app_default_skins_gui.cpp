// The two default skins as a new user gets them: the real start-up picks
// the skin for the desktop, Prismatica on the bare X server, Duskline4 under
// a real compositor (picom, started by the test on the display), then every
// window the skin describes is made active. Each one must
// be created by the skin reader and the window factory, mapped on the X
// server and drawn there (read back from the server, not from the program),
// and the program's log must hold no warning and no error: a missing
// picture, an unknown tag or a failing script all write one.
//
// The calendar holds an event today with an alarm that is due, an all-day
// trip and a few tasks, so that the lists, the schedule and the alarm
// window have rows to draw.
//
// Both skins are checked at 100 % and at 200 % (the FontScale setting).
//
// For a person to look at: VT_SCREENSHOT=/folder writes a picture of each
// window into the folder.
#include "AppHarness.h"
#include "Clock.h"
#include "CalendarManager.h"
#include "Config.h"
#include "ControlWindow.h"
#include "DesktopSession.h"
#include "Displays.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowImplOSXHelpers.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/config.h>
#include <glib.h>
#include <wx/tokenzr.h>

#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The desktop's tray and the sound device, replaced by recorders.
class TraySink : public ITrayIconSink
{
public:
    void SetIcon(bool dock, const wxBitmap& image, const wxString&) override
    {
        if (!dock)
            m_Icon = image;
    }
    void RemoveIcon(bool) override {}
    wxBitmap m_Icon;
};

class SoundSink : public IAlarmSoundSink
{
public:
    bool Play(const wxString& path, bool) override
    {
        m_Played.push_back(path);
        return true;
    }
    void Stop() override {}
    std::vector<wxString> m_Played;
};

// A calendar around today, in floating local time.
std::string TodayCalendar()
{
    const wxDateTime now = CClock::Now();
    const wxDateTime today = CClock::Today();
    const auto stamp = [](const wxDateTime& time) { return time.Format("%Y%m%dT%H%M00").ToStdString(); };
    const auto date = [](const wxDateTime& time) { return time.Format("%Y%m%d").ToStdString(); };
    const wxDateTime soon = now + wxTimeSpan::Minutes(30);
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Default skins test//EN\r\n";
    const auto event = [&](const std::string& uid, const std::string& summary, const std::string& start,
                           const std::string& end, const std::string& extra)
    {
        text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20300101T000000Z\r\n" + start + "\r\n" + end +
                "\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VEVENT\r\n";
    };
    // Due 15 minutes ago: the alarm window opens at once.
    event(
        "meeting", "Team meeting", "DTSTART:" + stamp(soon), "DTEND:" + stamp(soon + wxTimeSpan::Hour()),
        "LOCATION:Room 4\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Team meeting\r\nTRIGGER:-PT45M\r\n"
        "END:VALARM\r\n");
    event("trip", "Trip to the coast", "DTSTART;VALUE=DATE:" + date(today - wxDateSpan::Day()),
          "DTEND;VALUE=DATE:" + date(today + wxDateSpan::Days(2)), "");
    event("class", "Pottery class", "DTSTART:" + stamp(today + wxTimeSpan::Hours(18)),
          "DTEND:" + stamp(today + wxTimeSpan::Hours(20)), "RRULE:FREQ=WEEKLY;COUNT=6\r\n");
    const auto task = [&](const std::string& uid, const std::string& summary, const std::string& extra)
    {
        text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:" + summary + "\r\n" +
                extra + "END:VTODO\r\n";
    };
    task("letters", "Answer the letters",
         "DUE:" + stamp(today + wxTimeSpan::Hours(17)) + "\r\nPRIORITY:1\r\n");
    task("garden", "Plant the bulbs",
         "DUE;VALUE=DATE:" + date(today + wxDateSpan::Days(3)) +
             "\r\nPERCENT-COMPLETE:40\r\nSTATUS:IN-PROCESS\r\n");
    task("tickets", "Buy the tickets", "STATUS:COMPLETED\r\nCOMPLETED:20300101T000000Z\r\n");
    text += "END:VCALENDAR\r\n";
    return text;
}

// How many colours the screen shows in the rectangle. An unpainted window,
// or the bare root window's weave, shows one or two; a skin window with
// pictures, gradients and smoothed text shows many.
int ScreenColours(wxRect rect)
{
    XImage* image = xprobe::GrabScreen(rect);
    if (!image)
        return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return static_cast<int>(colours.size());
}

// Opaque pixels of a picture with alpha.
int OpaquePixels(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk())
        return 0;
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) > 128)
                ++count;
    return count;
}

// The lines of the log that report a problem.
std::vector<wxString> Problems(const wxString& log)
{
    std::vector<wxString> lines;
    wxStringTokenizer tokens(log, "\n");
    while (tokens.HasMoreTokens())
    {
        const wxString line = tokens.GetNextToken();
        if (line.Contains("WARNING: ") || line.Contains("ERROR: "))
            lines.push_back(line);
    }
    return lines;
}

struct Shown
{
    wxString name;
    CWindowBase* window;
};

class DefaultSkins : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_Skin = GetParam();
        // The pointer rests where no window will be, so that the windows
        // moved under it do not take the tooltip over.
        xprobe::XDoTool("mousemove 1900 1060");
        // The desktop as it is: the program asks the X server whether a
        // compositor runs.
        CWindowImplOSX::SetCompositedOverride(-1);
        if (m_Skin == "Duskline4")
        {
            // It ends with this test program, however that ends: a
            // compositor left running would change the desktop of the
            // tests after it.
            m_Compositor = fork();
            if (m_Compositor == 0)
            {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                execlp("picom", "picom", "--config", "/dev/null", "--backend", "xrender", static_cast<char*>(nullptr));
                _exit(127);
            }
            ASSERT_GT(m_Compositor, 0);
            ASSERT_TRUE(xprobe::WaitFor([] { return CWindowImplOSX::DoesDesktopSupportNativeTransparency(); }, 10000))
                << "picom did not start";
        }
        else
            ASSERT_FALSE(CWindowImplOSX::DoesDesktopSupportNativeTransparency()) << "a compositor runs";
        CTrayIcon::SetIconSink(&m_Tray);
        CWindowAlarm::SetSoundSink(&m_Sound);
    }
    void TearDown() override
    {
        if (getenv("VT_DUMP_LOG"))
            printf("%s\n", static_cast<const char*>(m_Harness.LogText().utf8_str()));
        m_Harness.Stop();
        CWindowAlarm::SetSoundSink(nullptr);
        CTrayIcon::SetIconSink(nullptr);
        if (m_Compositor > 0)
        {
            kill(m_Compositor, SIGTERM);
            waitpid(m_Compositor, nullptr, 0);
            xprobe::WaitFor([] { return !CWindowImplOSX::DoesDesktopSupportNativeTransparency(); }, 5000);
        }
    }

    pid_t m_Compositor = 0;

    wxString m_Skin;
    // The day the windows show stands still (midnight must not pass while
    // they are looked at); the program's timers run.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{wxDateTime(16, wxDateTime::Jun, 2026, 10, 44, 0), -1};
    AppHarness m_Harness;
    TraySink m_Tray;
    SoundSink m_Sound;
};
} // namespace

TEST_P(DefaultSkins, EveryWindowIsCreatedMappedAndDrawnWithoutAWarning)
{
    ASSERT_TRUE(WriteFile(m_Harness.m_Settings + "Default.ics", TodayCalendar()));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();

    // The first start chose this skin for this desktop.
    ASSERT_FALSE(app.m_Config->m_ActiveSkins.empty());
    EXPECT_EQ(app.m_Config->m_ActiveSkins[0]->Skin, m_Skin);

    // Every window of the skin's description, and the four special ones.
    std::unique_ptr<SkinInfo> info(app.m_SkinManager->GetSkinInfo(m_Skin));
    ASSERT_NE(info, nullptr);
    ASSERT_FALSE(info->windows.IsEmpty());
    // The first start's "Large" choice places Duskline4's lists by these ids.
    if (m_Skin == "Duskline4")
    {
        for (const char* id : {"Calendar", "Event List", "Todo List"})
            EXPECT_NE(info->windows.Index(id), wxNOT_FOUND) << id;
    }
    std::vector<SkinConfig> entries;
    for (const char* special : {"Alarm", "Tooltip", "TrayIcon", "Today"})
        entries.push_back({m_Skin, special});
    for (const wxString& id : info->windows)
        entries.push_back({m_Skin, id});
    CSkinConfigArray active;
    for (SkinConfig& entry : entries)
        active.push_back(&entry);
    app.m_Config->SaveActiveSkins(active);

    std::map<int, wxSize> calendarSizes;
    for (const int scale : {100, 200})
    {
        SCOPED_TRACE(wxString::Format("%s at %i %%", m_Skin, scale).ToStdString());
        wxConfigBase::Get()->Write("/DefaultSettings/FontScale", scale);
        app.m_Config->m_FontScale.Set(wxEmptyString, wxEmptyString, scale);
        m_Tray.m_Icon = wxBitmap();
        // A full refresh, as a change of options makes: the calendar is
        // read again and its due alarm opens the alarm window.
        ASSERT_TRUE(app.RefreshSettings(true));
        ASSERT_TRUE(xprobe::WaitFor([&] { return app.m_CalendarManager->GetComponent("meeting") != nullptr; },
                                    10000));
        SkinData* skins = app.m_SkinData;
        ASSERT_NE(skins, nullptr);
        ASSERT_NE(skins->m_Alarm, nullptr);
        ASSERT_NE(skins->m_Today, nullptr);
        ASSERT_NE(skins->m_Tooltip, nullptr);
        EXPECT_TRUE(xprobe::WaitFor([&] { return skins->m_Alarm->GetImpl().IsShown(); }, 10000));
        app.RedrawAll(true, false);

        // Created: one window per id, from this skin.
        std::vector<Shown> windows;
        for (const wxString& id : info->windows)
        {
            CWindowContainer* found = nullptr;
            for (CWindowContainer* window : skins->m_Windows)
                if (window->GetWindowID() == id && window->GetSkinName() == m_Skin)
                    found = window;
            EXPECT_NE(found, nullptr) << id;
            if (found)
                windows.push_back({id, found});
            if (found && id == "Calendar")
                calendarSizes[scale] = found->GetSize();
        }
        app.m_ControlWindow->ShowTodayWindow(false);
        windows.push_back({"Today", skins->m_Today});
        windows.push_back({"Alarm", skins->m_Alarm});
        // The tooltip opens at the pointer with the tray icon's lines
        // (today's events).
        ASSERT_NE(skins->m_Tooltip->GetTrayTooltip(), nullptr);
        skins->m_Tooltip->ShowTrayTooltip(wxGetMousePosition(), 60000);
        windows.push_back({"Tooltip", skins->m_Tooltip});

        // The tray icon: the skin's picture for today.
        EXPECT_TRUE(xprobe::WaitFor([&] { return m_Tray.m_Icon.IsOk(); }));
        EXPECT_GT(OpaquePixels(m_Tray.m_Icon), 0);

        // Mapped and drawn: each window in turn in the top left corner,
        // above the others.
        for (const Shown& shown : windows)
        {
            CWindowBase* window = shown.window;
            // The tooltip opens after its delay.
            EXPECT_TRUE(xprobe::WaitFor([&] { return window->GetImpl().IsShown(); })) << shown.name;
            window->Move(wxPoint(10, 10));
            window->GetImpl().KeepAbove(nullptr);
            const unsigned long xid = window->GetImpl().GetXWindow();
            ASSERT_TRUE(xprobe::WaitFor(
                [&]
                {
                    const xprobe::WindowState state = xprobe::QueryWindow(xid);
                    return state.mapped && state.rect.GetPosition() == wxPoint(10, 10);
                }))
                << shown.name;
            const wxRect rect = xprobe::QueryWindow(xid).rect;
            EXPECT_EQ(rect.GetSize(), window->GetSize()) << shown.name;
            EXPECT_GE(rect.width, 16) << shown.name;
            EXPECT_GE(rect.height, 16) << shown.name;
            EXPECT_TRUE(xprobe::WaitFor([&] { return ScreenColours(rect) >= 16; }))
                << shown.name << " shows " << ScreenColours(rect) << " colours";
            if (const char* folder = getenv("VT_SCREENSHOT"))
                xprobe::SaveScreen(rect, wxString::Format("%s/%s-%i-%s.png", folder, m_Skin.Lower(), scale,
                                                          shown.name.Lower()));
        }
    }
    // Twice the scale, twice the size.
    ASSERT_EQ(calendarSizes.size(), 2u);
    EXPECT_NEAR(calendarSizes[200].x, 2 * calendarSizes[100].x, 2);
    EXPECT_NEAR(calendarSizes[200].y, 2 * calendarSizes[100].y, 2);

    // The alarm sounded with the program's own sound.
    ASSERT_FALSE(m_Sound.m_Played.empty());
    EXPECT_TRUE(wxFileName::FileExists(m_Sound.m_Played[0])) << m_Sound.m_Played[0];
    EXPECT_TRUE(m_Sound.m_Played[0].EndsWith("resources/alarm.wav")) << m_Sound.m_Played[0];

    // Nothing was missing or wrong on the way.
    for (const wxString& line : Problems(m_Harness.LogText()))
        ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Skins, DefaultSkins, testing::Values("Prismatica", "Duskline4"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// ---- on the desktops a person has ----
//
// The first start on bare Xvfb, under a window manager (openbox) and under
// a compositor (picom), each with the skin the start picks for it: every
// window the skin shows at start, and the Today window, lies apart from the
// others and on the screen, and the screen shows each window's own drawing
// over all of it (no window covers another, none is left black).

namespace
{
struct Desktop
{
    xprobe::Desktop desktop;
    const char* skin; // the skin the first start picks there
};

class DefaultSkinsOnADesktop : public testing::TestWithParam<Desktop>
{
protected:
    void SetUp() override
    {
        xprobe::XDoTool("mousemove 1900 1060");
        CTrayIcon::SetIconSink(&m_Tray);
        CWindowAlarm::SetSoundSink(&m_Sound);
    }
    void TearDown() override
    {
        m_Harness.Stop();
        CWindowAlarm::SetSoundSink(nullptr);
        CTrayIcon::SetIconSink(nullptr);
    }

    AppHarness m_Harness;
    TraySink m_Tray;
    SoundSink m_Sound;
};
} // namespace

TEST_P(DefaultSkinsOnADesktop, FirstStartPlacesEveryWindowApartShowingItsOwnPixels)
{
    xprobe::DesktopSession session(GetParam().desktop);
    ASSERT_TRUE(session.IsReady()) << xprobe::DesktopName(GetParam().desktop) << " did not start";
    // The toolkit's connection opened before the compositor came, and learns
    // of it only from an event: the program's first start reads that answer.
    if (GetParam().desktop == xprobe::Desktop::Picom)
    {
        ASSERT_TRUE(xprobe::WaitFor(
            []
            {
                while (g_main_context_iteration(nullptr, FALSE))
                {
                }
                return CWindowImplOSX::DoesDesktopSupportNativeTransparency();
            },
            10000))
            << "the toolkit never saw the compositor";
    }
    ASSERT_TRUE(WriteFile(m_Harness.m_Settings + "Default.ics",
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Desktop test//EN\r\n"
                          "END:VCALENDAR\r\n"));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    ASSERT_FALSE(app.m_Config->m_ActiveSkins.empty());
    ASSERT_EQ(app.m_Config->m_ActiveSkins[0]->Skin, GetParam().skin);
    SkinData* skins = app.m_SkinData;
    ASSERT_NE(skins, nullptr);
    ASSERT_NE(skins->m_Today, nullptr);
    // What the first tick of the day does.
    app.m_ControlWindow->ShowTodayWindow(false);

    std::vector<Shown> windows;
    for (CWindowContainer* window : skins->m_Windows)
        windows.push_back({window->GetWindowID(), window});
    windows.push_back({"Today", skins->m_Today});
    ASSERT_GE(windows.size(), 6u);

    const wxRect screen = CDisplays::GetMainGeometry();
    std::vector<wxRect> places;
    for (const Shown& shown : windows)
    {
        const unsigned long xid = shown.window->GetImpl().GetXWindow();
        ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; })) << shown.name;
        places.push_back(xprobe::QueryWindow(xid).rect);
        EXPECT_TRUE(screen.Contains(places.back())) << shown.name;
    }
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[i].Intersects(places[j]))
                << windows[i].name << " and " << windows[j].name << " overlap";

    // Each window in turn: the screen shows what it paints.
    xprobe::PumpFor(500);
    for (size_t i = 0; i < windows.size(); ++i)
    {
        CSkinFrame* frame = dynamic_cast<CSkinFrame*>(windows[i].window->GetImpl().GetNativeWindow());
        ASSERT_NE(frame, nullptr) << windows[i].name;
        xprobe::OwnPixels own;
        EXPECT_TRUE(xprobe::WaitFor(
            [&]
            {
                own = xprobe::CompareWithScreen(frame->GetSurfaceImage(), places[i]);
                return own.compared > 0 && own.different * 100 <= own.compared;
            },
            5000))
            << windows[i].name << ": " << own.different << " of " << own.compared << " pixels are not its own";
    }
    if (const char* folder = getenv("VT_SCREENSHOT"))
        xprobe::SaveScreen(screen, wxString::Format("%s/first-start-%s-%s.png", folder,
                                                    xprobe::DesktopName(GetParam().desktop), GetParam().skin));
}

INSTANTIATE_TEST_SUITE_P(Desktops, DefaultSkinsOnADesktop,
                         testing::Values(Desktop{xprobe::Desktop::Bare, "Prismatica"},
                                         Desktop{xprobe::Desktop::Openbox, "Prismatica"},
                                         Desktop{xprobe::Desktop::Picom, "Duskline4"}),
                         [](const testing::TestParamInfo<Desktop>& info)
                         { return std::string(xprobe::DesktopName(info.param.desktop)); });
