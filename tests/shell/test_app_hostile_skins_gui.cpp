// Skins that a mistake (or a bad intent) made hostile, loaded by the real
// program: XML skins whose scripts open boxes and menus around a refresh,
// build menus without end, call actions that cannot run, never return or
// hand the program out-of-range values; INI skins with numbers no drawing
// can follow. Each time the program loads the skin, logs what it refused,
// keeps running and draws the rest.
#include "Action.h"
#include "AppHarness.h"
#include "Config.h"
#include "ItemButton.h"
#include "LuaSupport.h"
#include "SkinData.h"
#include "Util.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/config.h>
#include <wx/debug.h>
#include <wx/filename.h>

#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace
{
// The skin every test shows besides its hostile part: one red window.
const char* const c_SkinHead = R"SKIN(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info><author>Tests</author></info>
  <elements><solid id="red" color="255,0,0,255"/></elements>
  <scripts><script file="main.lua"/></scripts>
  <window id="Main" default="1" w="80" h="40" threshold="1">
    <image id="fill" x1="0" y1="0" x2="0" y2="0" origin1="TOP-LEFT" origin2="BOTTOM-RIGHT" element="red"/>
  </window>
  <alarm w="120" h="60"/>
  <tooltip/>
</skin>
)SKIN";

// Answers what GTK shows with its own loop, which no test seam reaches: a
// native message box is answered OK and a pop-up menu closed, each once it
// has been open for the given time (so that what was posted before it
// opened is handled inside its loop).
class NativeCloser
{
public:
    explicit NativeCloser(int afterMilliseconds = 700) : m_After(afterMilliseconds)
    {
        m_Source = g_timeout_add(50, &NativeCloser::Tick, this);
    }
    ~NativeCloser() { g_source_remove(m_Source); }
    NativeCloser(const NativeCloser&) = delete;
    NativeCloser& operator=(const NativeCloser&) = delete;

    int m_Boxes = 0;
    int m_Menus = 0;

private:
    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static gboolean Tick(gpointer data)
    {
        NativeCloser* self = static_cast<NativeCloser*>(data);
        GList* windows = gtk_window_list_toplevels();
        bool open = false;
        for (GList* entry = windows; entry; entry = entry->next)
        {
            GtkWidget* widget = GTK_WIDGET(entry->data);
            if (!gtk_widget_get_visible(widget))
                continue;
            GtkWidget* child = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
            const bool box = GTK_IS_MESSAGE_DIALOG(widget);
            const bool menu = child && GTK_IS_MENU(child);
            if (!box && !menu)
                continue;
            open = true;
            if (self->m_Since == 0)
                self->m_Since = Now();
            if (Now() - self->m_Since < self->m_After)
                continue;
            self->m_Since = 0;
            if (box)
            {
                ++self->m_Boxes;
                gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
            }
            else
            {
                ++self->m_Menus;
                gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
            }
            break;
        }
        g_list_free(windows);
        if (!open)
            self->m_Since = 0;
        return G_SOURCE_CONTINUE;
    }

    int m_After;
    guint m_Source = 0;
    long long m_Since = 0;
};

class HostileSkins : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetCompositedOverride(0);
        m_Skins = m_Harness.m_Settings + "skins/";
    }
    void TearDown() override
    {
        m_Harness.Stop();
        CLuaSupport::SetBudgets(0, 0);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    // The XML skin "Hostile" with its script.
    void InstallXmlSkin(const std::string& script)
    {
        ASSERT_TRUE(wxFileName::Mkdir(m_Skins + "Hostile", 0700, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(WriteFile(m_Skins + "Hostile/skin.xml", c_SkinHead));
        ASSERT_TRUE(WriteFile(m_Skins + "Hostile/main.lua", script));
    }

    // The INI skin of that name with the text and the pictures of the INI
    // test skin.
    void InstallIniSkin(const wxString& name, const std::string& text)
    {
        const wxString folder = m_Skins + name + "/";
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
        const wxString pictures = wxString(VT_TEST_DATA) + "/skin-ini/Harbour/";
        for (const char* picture : {"background.png", "eventlist.png", "next.png", "prev.png", "badge.png"})
            ASSERT_TRUE(wxCopyFile(pictures + picture, folder + picture));
        ASSERT_TRUE(WriteFile(folder + name + ".ini", text));
    }

    // A settings file that shows these windows ("skin" and "window" each).
    void Activate(const std::vector<std::pair<std::string, std::string>>& windows, int refreshStep = 0)
    {
        std::string text = "[GlobalSettings]\nFirstRun=0\nRefreshStep=" + std::to_string(refreshStep) +
                           "\n[Calendars]\nCount=0\n[ActiveSkins]\nCount=" + std::to_string(windows.size()) + "\n";
        for (size_t i = 0; i < windows.size(); ++i)
            text += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=" + windows[i].first +
                    "\nName=" + windows[i].second + "\n";
        ASSERT_TRUE(WriteFile(m_Harness.SettingsFile(), text));
    }

    static CWindowContainer* Window(const wxString& skin, const wxString& id)
    {
        SkinData* skins = wxGetApp().m_SkinData;
        if (!skins)
            return nullptr;
        for (CWindowContainer* window : skins->m_Windows)
            if (window->GetSkinName() == skin && window->GetWindowID() == id)
                return window;
        return nullptr;
    }

    // The red window is on the screen, red, and the program still has its
    // script state.
    void ExpectRunningAndDrawn()
    {
        EXPECT_NE(wxGetApp().m_LuaState, nullptr);
        CWindowContainer* main = Window("Hostile", "Main");
        ASSERT_NE(main, nullptr);
        const wxPoint centre = main->GetPosition() + wxPoint(40, 20);
        const auto red = [](const wxColour& colour)
        { return colour.Red() > 240 && colour.Green() < 16 && colour.Blue() < 16; };
        EXPECT_TRUE(xprobe::WaitFor([&] { return red(xprobe::ScreenPixel(centre.x, centre.y)); }))
            << xprobe::Describe(xprobe::ScreenPixel(centre.x, centre.y));
    }

    void RefreshWaitsForWhatTheScriptOpened(const std::string& opener);

    bool LogHas(const wxString& text) const { return m_Harness.LogText().Contains(text); }
    bool WaitForLog(const wxString& text, int milliseconds = 8000)
    {
        return xprobe::WaitFor([&] { return LogHas(text); }, milliseconds);
    }

    // Runs the action text as a skin's button would.
    static void Run(const wxString& text)
    {
        std::unique_ptr<Action> action(CUtil::ParseAction(text));
        ASSERT_NE(action, nullptr) << text;
        wxGetApp().ExecuteAction(action.get());
    }

    AppHarness m_Harness;
    wxString m_Skins;
};

int CountOf(const wxString& text, const wxString& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}
} // namespace

// A script opens a message box or a menu right after it asked for a
// refresh: GTK runs the box's loop itself, and the refresh handled there
// would free the script state under the script that waits for the box.
void HostileSkins::RefreshWaitsForWhatTheScriptOpened(const std::string& opener)
{
    const std::string marker = std::string(m_Harness.m_Root.Path().utf8_str()) + "opened";
    InstallXmlSkin("local done = io.open('" + marker + "')\n"
                   "if done then done:close() return end\n"
                   "local busy = false\n"
                   "Vantorelle_CreateTimer(50, function()\n"
                   "  if busy then return end\n"
                   "  busy = true\n"
                   "  io.open('" + marker + "', 'w'):close()\n"
                   "  Vantorelle_Refresh()\n"
                   "  local answer = " + opener + "\n"
                   "  local stillHere = {}\n"
                   "  for i = 1, 1000 do stillHere[i] = tostring(i) end\n"
                   "  Vantorelle_Log('closed with ' .. tostring(answer) .. ' ' .. #stillHere)\n"
                   "  return false\n"
                   "end)\n");
    Activate({{"Hostile", "Main"}});
    NativeCloser closer;
    ASSERT_TRUE(m_Harness.Start());
    EXPECT_EQ(CountOf(m_Harness.LogText(), "Refresh step 0"), 1);
    ASSERT_TRUE(WaitForLog("closed with ")) << m_Harness.LogText();
    EXPECT_EQ(closer.m_Boxes + closer.m_Menus, 1);
    // The refresh came once the box or the menu was closed.
    EXPECT_TRUE(xprobe::WaitFor([&] { return CountOf(m_Harness.LogText(), "Refresh step 0") == 2; }))
        << m_Harness.LogText();
    const wxString log = m_Harness.LogText();
    EXPECT_LT(log.find("closed with "), log.rfind("Refresh step 1")) << log;
    EXPECT_TRUE(log.Contains("Settings refresh (full) queued.")) << log;
    ExpectRunningAndDrawn();
}

TEST_F(HostileSkins, ARefreshAskedForBeforeAMessageBoxWaitsUntilItIsClosed)
{
    RefreshWaitsForWhatTheScriptOpened("Vantorelle_Message('Refreshed under me?', 4)");
    EXPECT_TRUE(LogHas("closed with 5100.0 1000")) << m_Harness.LogText();
}

TEST_F(HostileSkins, ARefreshAskedForBeforeAMenuWaitsUntilItIsClosed)
{
    RefreshWaitsForWhatTheScriptOpened("Vantorelle_ShowMenu(-1, -1, {'One', 'Two'})");
    EXPECT_TRUE(LogHas("closed with  1000")) << m_Harness.LogText();
}

// Menus built from tables that hold themselves or go deeper than any menu
// should, shown and registered by a skin's script.
TEST_F(HostileSkins, MenusOfTablesWithoutEndAreCutWithAWarning)
{
    InstallXmlSkin(R"(
        local loop = {'first'}
        loop.again = loop
        local deep = {'leaf'}
        for i = 1, 60 do deep = {'x', sub = deep} end
        Vantorelle_RegisterMenuItems(loop, function(key) end)
        Vantorelle_RegisterMenuItems(deep, function(key) end)
        Vantorelle_CreateTimer(50, function()
            local a = Vantorelle_ShowMenu(-1, -1, loop)
            local b = Vantorelle_ShowMenu(-1, -1, deep)
            Vantorelle_Log('menus closed: "' .. a .. '" "' .. b .. '"')
            return false
        end)
    )");
    Activate({{"Hostile", "Main"}});
    NativeCloser closer(200);
    ASSERT_TRUE(m_Harness.Start());
    ASSERT_TRUE(WaitForLog("menus closed: \"\" \"\"")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("WARNING: Lua_ShowMenu(): The submenu \"again\" holds a menu it is part of"));
    EXPECT_TRUE(LogHas("WARNING: Lua_ShowMenu(): The submenu \"sub\" lies deeper than 16 levels"));
    ExpectRunningAndDrawn();
}

// Actions that cannot run: a function the globals refuse to look up (a
// skin made its globals strict), and more arguments than the script stack
// holds at once.
TEST_F(HostileSkins, ActionsThatCannotRunAreLoggedAndThoseThatCanRun)
{
    InstallXmlSkin(R"(
        function Hostile_Count(...)
            Vantorelle_Log('arguments: ' .. select('#', ...) .. ', last ' .. tostring(select(select('#', ...), ...)))
        end
        setmetatable(_G, {__index = function(t, name) error('undefined global ' .. name, 2) end})
    )");
    Activate({{"Hostile", "Main"}});
    ASSERT_TRUE(m_Harness.Start());

    Run("Global_Missing('a')");
    EXPECT_TRUE(LogHas("ERROR: Running function \"Global_Missing\" failed: ")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("undefined global Global_Missing")) << m_Harness.LogText();

    for (const int count : {60, 200})
    {
        wxString text = "Hostile_Count(";
        for (int i = 1; i <= count; ++i)
            text += wxString::Format(i == 1 ? "%i" : ",%i", i);
        Run(text + ")");
        EXPECT_TRUE(LogHas(wxString::Format("arguments: %i, last %i", count, count))) << m_Harness.LogText();
    }
    wxString tooMany = "Hostile_Count(";
    for (int i = 1; i <= 201; ++i)
        tooMany += wxString::Format(i == 1 ? "%i" : ",%i", i);
    Run(tooMany + ")");
    EXPECT_TRUE(LogHas("ERROR: Running function \"Hostile_Count\" failed: the action has 201 arguments, more than 200."))
        << m_Harness.LogText();
    ExpectRunningAndDrawn();
}

// Scripts that never return: at start-up (also after the crash box's
// "Keep"), in a timer. Each is stopped at its budget with its script and
// line, and the program goes on.
TEST_F(HostileSkins, ScriptsThatNeverReturnAreStoppedAtTheirBudget)
{
    EXPECT_EQ(CLuaSupport::c_StartBudget, 10000);
    EXPECT_EQ(CLuaSupport::c_CallBudget, 5000);
    CLuaSupport::SetBudgets(1500, 700);
    InstallXmlSkin("Vantorelle_CreateTimer(100, function()\n"
                   "  while true do end\n"
                   "end)\n"
                   "local n = 0\n"
                   "while true do n = n + 1 end\n");
    // The last start died after the skins loaded: the crash box comes, and
    // "Keep" goes on with the same skin.
    Activate({{"Hostile", "Main"}}, 2);
    m_Harness.m_Answers = {wxID_NO};
    ASSERT_TRUE(m_Harness.Start());
    ASSERT_FALSE(m_Harness.m_Shown.empty());
    EXPECT_EQ(m_Harness.m_Shown[0].heading, "Startup error!");
    EXPECT_TRUE(LogHas("ERROR: Unable to parse script \"main.lua\": [string \"main.lua\"]:5: the script ran longer "
                       "than 1500 ms and was stopped"))
        << m_Harness.LogText();
    EXPECT_TRUE(LogHas("Refresh step 0"));
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/GlobalSettings/RefreshStep", -1), 0);
    // The timer is stopped with its callback: every tick would stop the
    // program as long again.
    EXPECT_TRUE(WaitForLog("ERROR: Script timer callback failed: [string \"main.lua\"]:2: the script ran longer than "
                           "700 ms and was stopped"))
        << m_Harness.LogText();
    EXPECT_TRUE(WaitForLog("WARNING: The script timer whose callback ran out of time is stopped."));
    xprobe::PumpFor(500);
    EXPECT_EQ(CountOf(m_Harness.LogText(), "Script timer callback failed"), 1);
    ExpectRunningAndDrawn();
}

// Values scripts hand the program that the toolkit would stop on with an
// assertion, or that do not fit its numbers.
TEST_F(HostileSkins, OutOfRangeValuesFromScriptsAreRefusedOrBounded)
{
    InstallXmlSkin(R"(
        Vantorelle_CreateTimer(50, function()
            local yesAlone = Vantorelle_Message('Yes without No', 2)
            local okAndYes = Vantorelle_Message('OK and Yes/No', 4 + 10)
            Vantorelle_SetDisplayDate(1, 0, -5000000)
            Vantorelle_SetDisplayDate(1e300, 0, 2030)
            Vantorelle_SnoozeAlarm('no-such-alarm', 1e300)
            Vantorelle_SnoozeAlarm('no-such-alarm', 0/0)
            Vantorelle_Log('values done ' .. yesAlone .. ' ' .. okAndYes)
            return false
        end)
    )");
    Activate({{"Hostile", "Main"}, {"Hostile", "Alarm"}});
    NativeCloser closer(200);
    ASSERT_TRUE(m_Harness.Start());
    ASSERT_TRUE(WaitForLog("values done 5100.0 5100.0")) << m_Harness.LogText();
    EXPECT_EQ(closer.m_Boxes, 2);
    EXPECT_TRUE(LogHas("WARNING: Lua_SetDisplayDate(): The date (1, 0, -5000000) does not exist."));
    EXPECT_TRUE(LogHas("WARNING: Lua_SnoozeAlarm(): The time is not a number."));
    ExpectRunningAndDrawn();

    // What slips through anyway is logged, and the program goes on.
    wxAssertHandler_t previous = wxSetAssertHandler(CVantorelle::LogToolkitAssertion);
    wxFAIL_MSG("a value nobody checked");
    wxSetAssertHandler(previous);
    EXPECT_TRUE(LogHas("ERROR: Toolkit assertion failed in TestBody (")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("): a value nobody checked [")) << m_Harness.LogText();
}

// The alarm and tooltip windows, by the names scripts know them by.
TEST_F(HostileSkins, ScriptsReachTheAlarmAndTooltipWindows)
{
    InstallXmlSkin(R"(
        local w, h = Vantorelle_GetWindowSize('Alarm')
        local tw = Vantorelle_GetWindowSize('Tooltip')
        Vantorelle_Log('alarm ' .. tostring(w) .. ' x ' .. tostring(h) .. ', tooltip ' .. type(tw))
    )");
    Activate({{"Hostile", "Main"}, {"Hostile", "Alarm"}, {"Hostile", "Tooltip"}});
    ASSERT_TRUE(m_Harness.Start());
    EXPECT_TRUE(LogHas(", tooltip number")) << m_Harness.LogText();
    EXPECT_FALSE(LogHas("alarm nil")) << m_Harness.LogText();
    EXPECT_FALSE(LogHas("was not found")) << m_Harness.LogText();
    ExpectRunningAndDrawn();
}

// The library's own loader, which takes precompiled chunks, is out of a
// skin script's reach, also through the debug library.
TEST_F(HostileSkins, PrecompiledChunksStayRefusedThroughTheDebugLibrary)
{
    InstallXmlSkin(R"(
        local chunk = string.dump(function() return 'binary ran' end)
        local name, original = debug.getupvalue(load, 1)
        local result = 'no loader'
        if type(original) == 'function' then
            local f = original(chunk, 'chunk', 'b')
            result = f and f() or 'refused'
        end
        Vantorelle_Log('debug route: ' .. result)
    )");
    Activate({{"Hostile", "Main"}});
    ASSERT_TRUE(m_Harness.Start());
    EXPECT_TRUE(LogHas("debug route: no loader")) << m_Harness.LogText();
    ExpectRunningAndDrawn();
}

namespace
{
// An INI skin whose numbers no drawing can follow: a strip cut into two
// thousand million frames, a list wider than any drawing surface, a font
// two thousand million pixels high; and three buttons with the commands
// that show, hide and toggle the program's windows.
const char* const c_HostileIni = R"INI([Vantorelle]
Author=Tests

[Background]
BackgroundBitmapName=background.png
BackgroundMode=2

[Days]
DaysEnable=1
DaysX=10
DaysY=40
DaysW=140
DaysH=90
DaysRasterizer=BITMAP
DaysBitmapName=background.png
DaysNumOfComponents=2000000000

[Month]
MonthEnable=1
MonthX=10
MonthY=4
MonthFont=-2000000000/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
MonthFontColor=FFFFFF

[EventList]
EventListBitmapName=eventlist.png
EventListBitmapMargins=12,12,12,12
EventListW=40000
EventListTextMargins=12,12,12,12
EventListFont=-11/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
EventListFontColor=FFFFFF

[Button1]
X=2
Y=2
BitmapName=next.png
Command=!VantorelleHide

[Button2]
X=20
Y=2
BitmapName=next.png
Command=!VantorelleShow

[Button3]
X=40
Y=2
BitmapName=prev.png
Command=!VantorelleToggle
)INI";
} // namespace

TEST_F(HostileSkins, IniValuesThatNoDrawingCanFollowAreBounded)
{
    InstallXmlSkin("");
    InstallIniSkin("HostileIni", c_HostileIni);
    // A file beyond what a skin may hold is refused like an XML skin.
    std::string huge = "[Vantorelle]\nAuthor=Tests\n[Background]\nBackgroundBitmapName=background.png\n";
    huge.reserve(17 * 1024 * 1024 + 100);
    while (huge.size() < 17 * 1024 * 1024)
        huge += "; padding padding padding padding padding padding padding padding padding padding\n";
    InstallIniSkin("HugeIni", huge);
    Activate({{"Hostile", "Main"},
              {"HostileIni:HostileIni.ini", "Calendar"},
              {"HostileIni:HostileIni.ini", "Event List"},
              {"HugeIni:HugeIni.ini", "Calendar"}});
    ASSERT_TRUE(m_Harness.Start());
    xprobe::PumpFor(300);

    EXPECT_TRUE(LogHas("is too small for 2000000000 frames")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("WARNING: The window \"Event List\" asks for the size 40000 x ")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("points high; 500 is used instead.")) << m_Harness.LogText();
    EXPECT_TRUE(LogHas("HugeIni.ini\" holds more than 16 MiB.")) << m_Harness.LogText();
    CWindowContainer* calendar = Window("HostileIni:HostileIni.ini", "Calendar");
    CWindowContainer* list = Window("HostileIni:HostileIni.ini", "Event List");
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Window("HugeIni:HugeIni.ini", "Calendar"), nullptr);
    EXPECT_EQ(list->GetSize().x, CWindowBase::c_MaxSide);
    EXPECT_TRUE(calendar->GetImpl().IsShown());
    // The list is wider than the screen: below the red window it leaves
    // that in sight whichever window the window system stacked last.
    CWindowContainer* red = Window("Hostile", "Main");
    ASSERT_NE(red, nullptr);
    const int below = red->GetPosition().y + red->GetSize().y + 10;
    calendar->Move(wxPoint(red->GetPosition().x, below));
    list->Move(wxPoint(0, below + calendar->GetSize().y + 10));
    m_Harness.Pump();
    ExpectRunningAndDrawn();

    // The buttons act on every window of the program.
    CConfig& config = *wxGetApp().m_Config;
    CWindowContainer* main = red;
    const auto visible = [&](CWindowContainer* window)
    { return config.m_WindowVisible.Get(window->GetSkinName(), window->GetWindowID()); };
    const auto click = [&](const wxString& button)
    {
        CItemButton* item = dynamic_cast<CItemButton*>(calendar->FindItem(button));
        ASSERT_NE(item, nullptr) << button;
        ASSERT_NE(item->GetAction(CItemButton::ACTION_LEFT), nullptr) << button;
        wxGetApp().ExecuteAction(item->GetAction(CItemButton::ACTION_LEFT));
        m_Harness.Pump();
    };
    click("/Button1");
    EXPECT_FALSE(visible(main));
    EXPECT_FALSE(visible(calendar));
    EXPECT_FALSE(visible(list));
    click("/Button2");
    EXPECT_TRUE(visible(main));
    EXPECT_TRUE(visible(calendar));
    EXPECT_TRUE(visible(list));
    click("/Button3");
    EXPECT_FALSE(visible(main));
    EXPECT_FALSE(visible(list));
    click("/Button3");
    EXPECT_TRUE(visible(main));
    EXPECT_TRUE(visible(list));
    EXPECT_FALSE(LogHas("Running function")) << m_Harness.LogText();
}
