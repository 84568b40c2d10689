// Script functions for windows, items and elements on real skin windows of
// an XML skin, and the window reference that names them.
#include "ItemGroup.h"
#include "ItemText.h"
#include "LuaTestHarness.h"
#include "SkinServices.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowManager.h"
#include "WindowServices.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <gtest/gtest.h>

namespace
{
// ItemAndElementValues reads and replaces the color of the solid "red", so that id and its color
// property must stay.
const char* const c_Dusk = R"SKIN(<skin version="1.0"><info><author>A</author></info>
  <elements><solid id="red" color="255,0,0,255"/><font id="plain"/></elements></skin>)SKIN";

// A second skin that defines no elements. Its one window shares the base name "Calendar" with
// Dusk, so a reference without a skin part has matches in both skins.
const char* const c_Other = R"SKIN(<skin version="1.0"><info><author>B</author></info></skin>)SKIN";

// A window of the skin as the skin reader makes one; with items, a text
// "label" and a group "box" holding a text "inner".
CWindowContainer* MakeWindow(CSkin* skin, const wxString& id, bool withItems)
{
    // The caller takes over the returned raw pointer; SetUp hands each window to the SkinData.
    CWindowContainer* window = new CWindowContainer(id, skin);
    window->Create();
    if (withItems)
    {
        // Without items the window makes item lookups fail, which the tests need: "Notes" and the
        // other skin's "Calendar" are built that way and bring out the "Unable to find item"
        // warnings.
        CItemText* label = new CItemText(skin, window);
        label->SetID("label");
        window->AddItem(label);
        CItemGroup* box = new CItemGroup(skin, window);
        box->SetID("box");
        CItemText* inner = new CItemText(skin, window);
        inner->SetID("inner");
        // "inner" goes into the group and not into the window. Vantorelle_GetAllItems therefore
        // lists only "label,box", while a lookup by id still has to reach "inner" through the
        // group.
        box->AddItem(inner);
        window->AddItem(box);
    }
    window->SetSize(wxSize(60, 40));
    return window;
}

// What the windows ask of the application: the test's skin set and layout
// store.
class FakeWindowServices : public IWindowServices
{
public:
    SkinData* GetSkinData() const override { return m_SkinData; }
    CWindowManager* GetWindowManager() const override { return m_WindowManager; }
    wxString GetWindowTitle() const override { return "Vantorelle"; }
    // Redraws asked for here leave no trace. The list that ScheduleDaysDisplayMonthAndRedraws
    // checks is kept by the harness's application object instead.
    void RedrawAll(bool, bool) override {}
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return false; }
    bool IsRedrawingAll() const override { return false; }
    // Reads the state from the host at each call instead of keeping a copy, so a window asking
    // after m_Lua.Refresh() gets the state the host holds then. Before SetUp has set the host the
    // answer is null.
    lua_State* GetLuaState() const override { return m_Host ? m_Host->m_State : nullptr; }

    // These three are borrowed pointers to parts of the fixture. They stay null until SetUp fills
    // them in.
    SkinData* m_SkinData = nullptr;
    CWindowManager* m_WindowManager = nullptr;
    const TestScriptHost* m_Host = nullptr;
};

// Each test starts with four ordinary windows, at indices 0 to 3: Dusk::Calendar,
// Dusk::Calendar.2, Dusk::Notes and Other::Calendar. The Today, alarm and tooltip windows sit in
// members of their own. Scripts run through m_Lua, and the tests then compare the windows, the
// settings and the layout store with what the script functions report.
class LuaWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both services are installed before the first skin or window is made, since these reach
        // the application through them. They point at members of this fixture, so TearDown has to
        // clear them again.
        SetSkinServices(&m_SkinServices);
        SetWindowServices(&m_WindowServices);
        m_Layout.Reload();
        // The application and the window services share one layout store, so a position set from a
        // script and a lookup made by a window work on the same edges and links.
        m_Lua.m_App.m_WindowManager = &m_Layout;
        m_WindowServices.m_WindowManager = &m_Layout;
        m_WindowServices.m_Host = &m_Lua.m_Host;

        CSkin* dusk = m_Lua.AddSkin("Dusk", {{"skin.xml", c_Dusk}});
        CSkin* other = m_Lua.AddSkin("Other", {{"skin.xml", c_Other}});
        // A failure here skips the rest of SetUp and the test body, but TearDown still runs.
        ASSERT_TRUE(dusk && other);
        for (CSkin* skin : {dusk, other})
        {
            // The elements have to be read before scripts can ask for "red" by its id.
            skin->ReadElements();
            skin->ReadColors();
        }
        SkinData* skins = m_Lua.m_App.m_SkinData.get();
        m_WindowServices.m_SkinData = skins;
        // The order of these pushes is part of the tests: Window(index) counts on it, and
        // Vantorelle_GetWindows is expected to list the windows in this order.
        skins->m_Windows.push_back(MakeWindow(dusk, "Calendar", true));
        skins->m_Windows.push_back(MakeWindow(dusk, "Calendar.2", true));
        skins->m_Windows.push_back(MakeWindow(dusk, "Notes", false));
        skins->m_Windows.push_back(MakeWindow(other, "Calendar", false));
        // Today, alarm and tooltip are not put into m_Windows, which is why Vantorelle_GetWindows
        // leaves them out and a reference has to name them specially.
        skins->m_Today = MakeWindow(dusk, "Today", false);
        skins->m_Alarm = new CWindowAlarm(dusk);
        skins->m_Alarm->Create();
        skins->m_Tooltip = new CWindowTooltip(dusk);
        skins->m_Tooltip->Create();
        // Comes last, so the script state starts with the skins and windows complete.
        m_Lua.Refresh();
    }
    void TearDown() override
    {
        // The skin set goes first, while both services are still installed for anything its
        // windows ask on the way out. The global pointers are cleared next, before the fixture
        // members they point to are destroyed.
        m_Lua.m_App.m_SkinData.reset();
        SetWindowServices(nullptr);
        SetSkinServices(nullptr);
        xprobe::Pump();
    }

    // An index past the end throws from at(), which fails the test instead of reading beyond the
    // list.
    CWindowContainer* Window(size_t index) { return m_Lua.m_App.m_SkinData->m_Windows.at(index); }
    CConfig& Model() { return m_Lua.m_Settings.Model(); }

    // Members are destroyed in reverse order, so m_Lua outlives the layout store and the services
    // below it. Its skin set must not wait for that, hence the explicit reset in TearDown.
    LuaHarness m_Lua;
    DeletingSkinServices m_SkinServices;
    FakeWindowServices m_WindowServices;
    CWindowManager m_Layout;
};

// Joins the window keys with single spaces in list order, for example "Dusk::Calendar
// Dusk::Calendar.2". No windows give an empty string, so one comparison checks the matches, their
// number and their order.
std::string Keys(const std::vector<CWindowContainer*>& windows)
{
    std::string keys;
    for (CWindowContainer* window : windows)
        keys += (keys.empty() ? "" : " ") + std::string(window->GetWindowKey().utf8_str());
    return keys;
}
} // namespace

TEST_F(LuaWindows, WindowReferencesNameWindowsByBaseNameInstanceAndSkin)
{
    const SkinData* skins = m_Lua.m_App.m_SkinData.get();
    // An empty m_Found means no match. Without an instance number, or with ".0", a name matches
    // every instance; ".1" finds nothing because no window has that number. Skin and window names
    // ignore case, but "Today", "Alarm" and "Tooltip" are recognized only in exactly this
    // spelling.
    const struct
    {
        const char* m_Reference;
        const char* m_Found;
    } cases[] = {
        {"Calendar", "Dusk::Calendar Dusk::Calendar.2 Other::Calendar"},
        {"calendar.0", "Dusk::Calendar Dusk::Calendar.2 Other::Calendar"},
        {"Calendar.2", "Dusk::Calendar.2"},
        {"CALENDAR.2", "Dusk::Calendar.2"},
        {"Calendar.1", ""},
        {"dusk::Calendar", "Dusk::Calendar Dusk::Calendar.2"},
        {"Other::Calendar.2", ""},
        {"Dusk::", ""}, // nothing after "::": the whole text is a window name
        {"Dusk::Notes", "Dusk::Notes"},
        {"Notes.x", ""},
        {"Today", "Dusk::Today"},
        {"Other::Today", "Dusk::Today"}, // the skin part plays no role for it
        {"today", ""},                   // an ordinary window name
        {"Alarm", "Dusk::Alarm"},
        {"Dusk::Alarm", "Dusk::Alarm"},
        {"Tooltip", "Dusk::Tooltip"},
        {"tooltip", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keys(CWindowReference::FindWindows(skins, c.m_Reference)), c.m_Found) << c.m_Reference;
    // A missing skin set gives an empty list, like a name without a match.
    EXPECT_TRUE(CWindowReference::FindWindows(nullptr, "Calendar").empty());

    EXPECT_EQ(m_Lua.Eval("table.concat(Vantorelle_GetWindows(), ' ')"),
              "Dusk::Calendar Dusk::Calendar.2 Dusk::Notes Other::Calendar")
        << "drawing order, the Today, alarm and tooltip windows left out";
    // Scripts reach the alarm and tooltip windows by these names.
    EXPECT_EQ(m_Lua.Eval("table.concat({Vantorelle_GetWindowSize('Alarm')}, ',')"),
              wxString::Format("%i.0,%i.0", skins->m_Alarm->GetSize().x, skins->m_Alarm->GetSize().y).ToStdString());
    // Created only now, so the "was not found" check below covers just the tooltip call.
    CapturedLog log;
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetWindowPosition('Tooltip', 12, 34)"));
    EXPECT_EQ(skins->m_Tooltip->GetPosition(), wxPoint(12, 34));
    EXPECT_FALSE(log.Contains("was not found")) << log.All();
}

TEST_F(LuaWindows, HideAndShowAreStoredAndIsVisibleReportsTheSetting)
{
    CapturedLog log;
    // The reference has no instance number, so it covers both Dusk calendars, indices 0 and 1. The
    // same-named window of the other skin must keep its setting.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_HideWindow('Dusk::Calendar')"));
    for (size_t i : {0u, 1u})
    {
        EXPECT_FALSE(Model().m_WindowVisible.Get("Dusk", Window(i)->GetWindowID()));
        EXPECT_FALSE(Window(i)->GetImpl().IsShown());
    }
    EXPECT_TRUE(Model().m_WindowVisible.Get("Other", "Calendar"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('Dusk::Calendar')"), "false");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('Calendar')"), "true") << "one match with the setting on";

    // Stored at once: a model read from the file sees it.
    {
        // The fresh model loads through the global wxConfig object, so the file is put in its
        // place for the moment. The previous object has to be set back before this block ends, or
        // the global pointer would refer to a destroyed file.
        CConfigFile file(m_Lua.m_Core.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        wxConfigBase* previous = wxConfigBase::Set(&file);
        CConfig fresh(false);
        fresh.Load(false);
        EXPECT_FALSE(fresh.m_WindowVisible.Get("Dusk", "Calendar.2"));
        EXPECT_TRUE(fresh.m_WindowVisible.Get("Other", "Calendar"));
        wxConfigBase::Set(previous);
    }

    // With an instance number only that window changes; the plain "Calendar" stays hidden in the
    // settings.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ShowWindow('Dusk::Calendar.2')"));
    EXPECT_TRUE(Model().m_WindowVisible.Get("Dusk", "Calendar.2"));
    EXPECT_TRUE(Window(1)->GetImpl().IsShown());
    EXPECT_FALSE(Model().m_WindowVisible.Get("Dusk", "Calendar"));

    // The answer is the setting, not the screen.
    Model().m_WindowVisible.Set("Dusk", "Notes", false);
    // Makes screen and setting disagree: the window is shown while its stored setting is off.
    Window(2)->GetImpl().Show(true);
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('Notes')"), "false");

    // A window that hid itself for lack of content stays hidden.
    Window(2)->GetImpl().Show(false);
    // In this state Vantorelle_ShowWindow still stores the setting as on, but the window itself is
    // not brought up. The two checks after the call hold both halves of that rule.
    Window(2)->SetState(WINDOW_STATE_SMART_HIDDEN);
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ShowWindow('Notes')"));
    EXPECT_TRUE(Model().m_WindowVisible.Get("Dusk", "Notes"));
    EXPECT_FALSE(Window(2)->GetImpl().IsShown());

    // "Today" in any case is the Today window, through the control window's
    // commands; its setting is not touched.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_HideWindow('TODAY')\nVantorelle_ShowWindow('today')"));
    // The window reference alone would not find "TODAY" or "today", since it matches only "Today".
    // Hide and show therefore have to recognize the name themselves, and the host's record proves
    // they took that way.
    EXPECT_EQ(wxJoin(m_Lua.m_Host.m_TodayCalls, ','), "hide,show raised");
    m_Lua.m_App.m_SkinData->m_Today->GetImpl().Show(true);
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('Today')"), "true");

    // An unknown window gives nil, not false, so a script can tell it from a hidden one.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('Nope')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_IsWindowVisible(): The window \"Nope\" was not found."));
    // An unknown or empty reference only logs a warning. The script runs on, so Run succeeds and
    // both calls leave their message.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_HideWindow('Nope')\nVantorelle_ShowWindow('')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_HideWindow(): The window \"Nope\" was not found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowWindow(): The window parameter is missing."));

    // With no Today window the name is still recognized, so the warning is a different one from
    // the general "was not found".
    m_Lua.m_App.m_SkinData->m_Today = nullptr;
    EXPECT_EQ(m_Lua.Eval("Vantorelle_IsWindowVisible('today')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_IsWindowVisible(): The today window is not in the active skin."));
}

TEST_F(LuaWindows, PlacingAWindowFreesItFromEdgesAndLinks)
{
    // Gives the window both kinds of attachment, edges and a link to its neighbor, so that the
    // placement below has something to clear in each.
    m_Layout.SetEdge("Dusk", "Calendar.2", 5);
    m_Layout.SetLink("Dusk", "Calendar.2", "Dusk::Calendar");
    // Away from the screen's edges: the links and edges the layout store
    // recomputes after a placement come from where the window really is.
    Window(2)->Move(wxPoint(300, 200));
    // 3 is left (1) plus top (2), although the window now lies at 300,200. The stored value is out
    // of step on purpose: reading 0 after the resize shows that the old one did not survive.
    m_Layout.SetEdge("Dusk", "Notes", 3);
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetWindowPosition('Dusk::Calendar.2', 40, 50)\n"
                          "Vantorelle_SetWindowSize('Notes', 70, 80)"));
    // Numbers reach the script as floating-point values, so 40 is printed as "40.0".
    EXPECT_EQ(m_Lua.Eval("table.concat({Vantorelle_GetWindowPosition('Calendar.2')}, ',')"), "40.0,50.0");
    EXPECT_EQ(m_Lua.Eval("table.concat({Vantorelle_GetWindowSize('Notes')}, ',')"), "70.0,80.0");
    EXPECT_EQ(m_Layout.GetEdge("Dusk", "Calendar.2"), 0);
    EXPECT_EQ(m_Layout.GetLink("Dusk", "Calendar.2"), "");
    EXPECT_EQ(m_Layout.GetEdge("Dusk", "Notes"), 0);
    EXPECT_EQ(Window(1)->GetPosition(), wxPoint(40, 50));
    // Placed into the screen's top-left corner, the window sits on its left
    // (1) and top (2) edges again.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetWindowPosition('Notes', 0, 0)"));
    EXPECT_EQ(m_Layout.GetEdge("Dusk", "Notes"), 3);
    // The first match only.
    EXPECT_EQ(m_Lua.Eval("table.concat({Vantorelle_GetWindowSize('Calendar')}, ',')"),
              wxString::Format("%d.0,%d.0", Window(0)->GetSize().x, Window(0)->GetSize().y).ToStdString());

    CapturedLog log;
    // A wrong argument type is a script error and stops the chunk, unlike an unknown window, which
    // is only logged.
    EXPECT_FALSE(m_Lua.Run("Vantorelle_SetWindowSize('Notes', 'wide', 8)")) << "sizes are integers";
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetWindowPosition('Nope', 1, 2)\nVantorelle_GetWindowSize('')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetWindowPosition(): The window \"Nope\" was not found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetWindowSize(): The window parameter is missing."));
}

TEST_F(LuaWindows, ItemAndElementValues)
{
    CapturedLog log;
    EXPECT_EQ(m_Lua.Eval("table.concat(Vantorelle_GetAllItems('Dusk::Calendar.2'), ',')"), "label,box")
        << "the window's own items, not those inside groups";
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetAllItems('')"), "nil");
    EXPECT_FALSE(log.Contains("Lua_GetAllItems")) << "an empty reference is not warned about";
    // "Calendar" has three matches. A list of items makes sense for one window only, so the call
    // refuses to choose, while Vantorelle_SetItemValue below works on all matches.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetAllItems('Calendar')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetAllItems(): Found more than one window called \"Calendar\"."));

    // The first call reaches three windows: the two Dusk calendars take the value, and the one in
    // the other skin has no "label" and logs a warning. One failing window does not keep the
    // others from being set. The second call stores an empty text, which is a valid value.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetItemValue('Calendar', 'label', 'text', 'Hi')\n"
                          "Vantorelle_SetItemValue('Dusk::Calendar', 'inner', 'text', '')"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetItemValue('Dusk::Calendar.2', 'label', 'text')"), "Hi");
    EXPECT_EQ(Window(0)->FindItem("label")->Get("text"), "Hi") << "every window the reference names";
    EXPECT_EQ(m_Lua.Eval("'[' .. Vantorelle_GetItemValue('Dusk::Calendar.2', 'inner', 'text') .. ']'"), "[]")
        << "items inside groups are found, an empty value is passed on";
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetItemValue(): Unable to find item label from window \"Calendar\"."))
        << "the other skin's window has no such item";
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetItemValue('Notes', 'label', 'text')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetItemValue(): Unable to find item \"label\" from window \"Notes\"."));
    // An empty property name counts as a missing parameter, in contrast to the empty value
    // accepted above.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetItemValue('Notes', 'label', '', 'x')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetItemValue(): Some parameter is missing"));

    CSkin* dusk = m_Lua.m_App.m_SkinData->m_Skins["Dusk"];
    // Taken from the skin before the change, so the comparisons do not depend on how the skin
    // writes a color as text.
    const wxString red = dusk->Get("red", "color");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetElementValue('Dusk', 'red', 'color')"), std::string(red.utf8_str()));
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetElementValue('Dusk', 'red', 'color', '0,0,255,255')"));
    EXPECT_NE(dusk->Get("red", "color"), red);
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetElementValue('Dusk', 'red', 'color')"),
              std::string(dusk->Get("red", "color").utf8_str()));
    // Element functions look the skin up by its exact name, whereas the skin part of a window
    // reference ignores case, as in "dusk::Calendar".
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetElementValue('dusk', 'red', 'color')"), "nil") << "exact skin name";
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetElementValue(): The skin \"dusk\" cannot be found. Is it active?"));
}

TEST_F(LuaWindows, ScheduleDaysDisplayMonthAndRedraws)
{
    // The offset adds up over calls, 7 + 7 = 14 days, and is kept per window, so both Dusk
    // instances move and the other skin's calendar stays at 0.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ChangeScheduleDate(7, 'Dusk::Calendar')\n"
                          "Vantorelle_ChangeScheduleDate(7, 'Dusk::Calendar')"));
    EXPECT_EQ(Window(0)->GetScheduleDateOffset(), 14);
    EXPECT_EQ(Window(1)->GetScheduleDateOffset(), 14);
    EXPECT_EQ(Window(3)->GetScheduleDateOffset(), 0);
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ResetScheduleDate('Calendar.2')"));
    EXPECT_EQ(Window(1)->GetScheduleDateOffset(), 0);
    EXPECT_EQ(Window(0)->GetScheduleDateOffset(), 14);

    EXPECT_EQ(m_Lua.Eval("table.concat({Vantorelle_GetDisplayDate()}, ',')"), "1.0,0.0,2030.0")
        << "January counts as month 0";
    // The arguments are day, month from 0 and year, so 11 is December. The day only has to exist
    // in that month; the display month is kept as its first day.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetDisplayDate(15, 11, 2030)"));
    EXPECT_EQ(m_Lua.m_App.m_DisplayMonth, wxDateTime(1, wxDateTime::Dec, 2030));
    CapturedLog log;
    // Month 3 is April, which has no day 31, and month 12 lies beyond December's 11. Both dates
    // are refused and the display month stays as it was.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetDisplayDate(31, 3, 2030)\nVantorelle_SetDisplayDate(1, 12, 2030)"));
    EXPECT_EQ(m_Lua.m_App.m_DisplayMonth, wxDateTime(1, wxDateTime::Dec, 2030));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetDisplayDate(): The date (31, 3, 2030) does not exist."));
    // Years the calendar cannot show, and numbers beyond an int, are refused
    // before the toolkit's date sees them.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetDisplayDate(1, 0, -5000000)\nVantorelle_SetDisplayDate(1, 0, 10000)\n"
                          "Vantorelle_SetDisplayDate(1e300, -1e300, 0)"));
    EXPECT_EQ(m_Lua.m_App.m_DisplayMonth, wxDateTime(1, wxDateTime::Dec, 2030));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetDisplayDate(): The date (1, 0, -5000000) does not exist.")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetDisplayDate(): The date (1, 0, 10000) does not exist."));
    // The last year accepted, one below the 10000 refused above.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetDisplayDate(1, 0, 9999)"));
    EXPECT_EQ(m_Lua.m_App.m_DisplayMonth, wxDateTime(1, wxDateTime::Jan, 9999));

    // Without a window, or with an empty reference, everything is redrawn. 'Dusk::Calendar' has
    // two matches and so gives two "one 0" entries. The last call passes 2, which does not count
    // as full, and gives "all 0 0".
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Redraw(1)\nVantorelle_Redraw(0, 'Dusk::Calendar')\nVantorelle_Redraw(2, '')"));
    EXPECT_EQ(wxJoin(m_Lua.m_App.m_Redraws, ','), "all 1 0,one 0,one 0,all 0 0") << "only 1 means full";
    // Here an empty reference is an error, while Vantorelle_Redraw takes it to mean all windows.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Redraw(1, 'Nope')\nVantorelle_ChangeScheduleDate(1, '')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_Redraw(): The window \"Nope\" was not found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_ChangeScheduleDate(): Some parameter is missing"));
}

TEST_F(LuaWindows, WindowHandlersGetTheEventAndConsumeItByReturningFalse)
{
    // The handlers append to the global table calls, which is read back at the end to prove both
    // order and arguments. Event 0 is the left button press, 6 the mouse motion, 14 the redraw and
    // 15 the click on a calendar day. The optional last argument, 'press', is handed back to the
    // handler as its context.
    ASSERT_TRUE(m_Lua.Run(R"LUA(
        calls = {}
        Vantorelle_SetEventHandler(function(event, window, context)
          calls[#calls + 1] = event.x .. ',' .. event.y .. ' ' .. window .. ' ' .. context
          return false
        end, 0, 'Dusk::Calendar.2', 'press')
        Vantorelle_SetEventHandler(function() calls[#calls + 1] = 'moved' end, 6, 'Dusk::Calendar.2')
        Vantorelle_SetEventHandler(function() calls[#calls + 1] = 'first redraw' end, 14, 'Notes')
        Vantorelle_SetEventHandler(function(params, window)
          calls[#calls + 1] = 'redrawn ' .. window .. ' ' .. tostring(params)
          return false
        end, 14, 'Notes')
        Vantorelle_SetEventHandler(function(params) calls[#calls + 1] = params.date end, 15, 'Notes')
    )LUA"));

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = 12;
    press.m_y = 7;
    wxMouseEvent motion(wxEVT_MOTION);
    wxMouseEvent release(wxEVT_LEFT_UP);
    // The result tells the window whether to go on with its own handling: false only when a
    // handler returned false, true when it returned nothing or when there is none.
    EXPECT_FALSE(Window(1)->HandleLuaEvent(&press)) << "false consumes the event";
    EXPECT_TRUE(Window(1)->HandleLuaEvent(&motion)) << "no answer leaves it to the window";
    EXPECT_TRUE(Window(1)->HandleLuaEvent(&release)) << "no handler for this event";
    EXPECT_TRUE(Window(0)->HandleLuaEvent(&press)) << "another instance of the window has no handler";
    // An empty map reaches the handler as nil, which shows up below as "redrawn Dusk::Notes nil".
    EXPECT_FALSE(Window(2)->CallLuaEvent(LUA_EVENT_WINDOW_REDRAW, CStringMap()));
    CStringMap day;
    day["date"] = "05-03-2030";
    day["calendar"] = "month";
    // The map arrives as a table, so the handler reads params.date. It returns nothing, which
    // leaves the click to the window.
    EXPECT_TRUE(Window(2)->CallLuaEvent(LUA_EVENT_CALENDAR_DAY_CLICKED, day));
    EXPECT_EQ(m_Lua.Eval("table.concat(calls, '|')"),
              "12,7 Dusk::Calendar.2 press|moved|redrawn Dusk::Notes nil|05-03-2030")
        << "a later handler for the same event replaces the earlier one";

    CapturedLog log;
    // All three registrations are refused: an unknown window, a reference with several matches,
    // and an event id out of range. A refusal is only logged, so the script itself succeeds.
    ASSERT_TRUE(m_Lua.Run("f = function() calls[#calls + 1] = 'wrong' end\n"
                          "Vantorelle_SetEventHandler(f, 0, 'Nope')\n"
                          "Vantorelle_SetEventHandler(f, 0, 'Calendar')\n"
                          "Vantorelle_SetEventHandler(f, 17, 'Notes')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetEventHandler(): Unable to find window \"Nope\"."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetEventHandler(): Found more than one window called \"Calendar\"."));
    EXPECT_TRUE(log.Contains("The event id (17) is larger than maximum (17)"));
    // The ambiguous 'Calendar' was not attached to its first match either, so this window still
    // has no handler.
    EXPECT_TRUE(Window(0)->HandleLuaEvent(&press));
    EXPECT_FALSE(Window(1)->HandleLuaEvent(&press)) << "the earlier handler stays";
    // gsub returns the text and the number of replacements, and select(2, ...) picks the number. 0
    // means that f never ran.
    EXPECT_EQ(m_Lua.Eval("select(2, table.concat(calls, '|'):gsub('wrong', ''))"), "0");

    // After a refresh the old state's handlers are no longer called.
    m_Lua.Refresh();
    // The same press returned false before the refresh. True now means that the window no longer
    // finds a handler, though the window object is the same one.
    EXPECT_TRUE(Window(1)->HandleLuaEvent(&press));
}
