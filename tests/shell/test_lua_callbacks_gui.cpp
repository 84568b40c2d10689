// Script timers and script menus: the callbacks scripts leave with the
// control window, and the menus built from Lua tables.
#include "LuaTestHarness.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

namespace
{
class LuaCallbacks : public testing::Test
{
protected:
    // The refresh sets up the script state before each test, and it is the same call the tests use
    // later to check that timers and menus are dropped.
    void SetUp() override { m_Lua.Refresh(); }

    // Delivers one tick of the timer as the toolkit does.
    void Fire(TimerData* timer) { timer->m_Timer->Notify(); }
    // This is the live list and not a copy, so it shrinks when a timer ends and the later entries
    // move up.
    const std::vector<TimerData*>& Timers() { return m_Lua.m_Callbacks.GetScriptTimers(); }

    LuaHarness m_Lua;
};

// The labels of a menu's entries ("---" for a separator, "label>" for a
// submenu followed by its entries in brackets), with "[x]" for a checked,
// "(off)" for a disabled and "*" for an item with a picture.
std::string Describe(wxMenu* menu)
{
    std::string text;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (!text.empty())
            text += " ";
        if (item->IsSeparator())
        {
            text += "---";
            continue;
        }
        text += std::string(item->GetItemLabel().utf8_str());
        if (item->IsSubMenu())
        {
            // A submenu is finished here, so its own check mark, state and picture do not appear
            // in the text.
            text += ">[" + Describe(item->GetSubMenu()) + "]";
            continue;
        }
        // An item that can be checked but is not shows as "[ ]", which tells "checked:0" apart
        // from an item without the flag.
        if (item->IsCheckable())
            text += item->IsChecked() ? "[x]" : "[ ]";
        if (!item->IsEnabled())
            text += "(off)";
        if (item->GetBitmap().IsOk())
            text += "*";
    }
    return text;
}

// The id of the item with the label, searched through the submenus too.
int FindLabel(wxMenu* menu, const wxString& label)
{
    // Searches depth first and returns the first match. The label of a submenu itself is not
    // compared, only the items inside it.
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
        {
            // Zero means not found in this branch, so the search goes on with the next entry.
            if (int id = FindLabel(item->GetSubMenu(), label))
                return id;
        }
        else if (item->GetItemLabelText() == label)
            return item->GetId();
    }
    // Zero is also what the popup returns when nothing was chosen, so a label that is not in the
    // menu acts like a dismissed menu.
    return 0;
}

// A resource archive holding one built-in menu icon.
bool WriteIconArchive(const wxString& resources)
{
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 0, 128, 255);
    wxMemoryOutputStream png;
    // Saving needs the PNG handler to be registered with wxWidgets. Without it this fails and the
    // test stops at its ASSERT.
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG))
        return false;
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(&bytes[0], bytes.size());
    // The file name is appended directly, so the folder must end with a separator. Scripts name
    // the icon as date_5.png, without the folders it has inside the archive.
    return WriteSkinPackage(resources + "resources.zrc", {{"res/icons/date_5.png", bytes}});
}
} // namespace

TEST_F(LuaCallbacks, TimersFireUntilTheirCallbackReturnsFalseAndKeepGoingAfterErrors)
{
    // The three callbacks end differently. The first returns nothing, the third raises an error
    // after counting, and the second returns 1 on its first tick (1 < 2) and false on its second
    // (2 < 2 fails).
    ASSERT_TRUE(m_Lua.Run(R"(
        counts = {plain = 0, stop = 0, broken = 0}
        Vantorelle_CreateTimer(250, function(context) counts.plain = counts.plain + 1; seen = context end, 'ctx')
        Vantorelle_CreateTimer(100, function() counts.stop = counts.stop + 1; return counts.stop < 2 and 1 or false end)
        Vantorelle_CreateTimer(0, function() counts.broken = counts.broken + 1; error('tick failed') end)
    )"));
    ASSERT_EQ(Timers().size(), 3u);
    EXPECT_EQ(Timers()[0]->m_Timer->GetInterval(), 250);
    EXPECT_TRUE(Timers()[0]->m_Timer->IsRunning());
    EXPECT_FALSE(Timers()[0]->m_Timer->IsOneShot());
    EXPECT_EQ(Timers()[2]->m_Timer->GetInterval(), 1) << "no interval below a millisecond";
    // The pointers are kept because the positions change: once the second timer has ended, the
    // third one moves from index 2 to 1.
    TimerData* plain = Timers()[0];
    TimerData* stop = Timers()[1];
    TimerData* broken = Timers()[2];

    CapturedLog log;
    for (int tick = 0; tick < 3; ++tick)
    {
        Fire(plain);
        Fire(broken);
    }
    Fire(stop);
    ASSERT_EQ(Timers().size(), 3u) << "a number keeps the timer";
    Fire(stop);
    ASSERT_EQ(Timers().size(), 2u) << "false ends it";
    EXPECT_EQ(Timers()[0], plain);
    EXPECT_EQ(Timers()[1], broken);
    EXPECT_EQ(m_Lua.Eval("counts.plain .. ',' .. counts.stop .. ',' .. counts.broken"), "3,2,3");
    EXPECT_EQ(m_Lua.Eval("seen"), "ctx");
    const wxString all = log.All();
    size_t failures = 0;
    // Counts the matches by searching again from one character after the last. The "test:" at the
    // end is the chunk name that Lua puts in front of an error's position.
    for (size_t at = all.find("ERROR: Script timer callback failed: test:"); at != wxString::npos;
         at = all.find("ERROR: Script timer callback failed: test:", at + 1))
        ++failures;
    EXPECT_EQ(failures, 3u) << "one error line a failed tick: " << all;
    EXPECT_TRUE(log.Contains("tick failed"));

    // A refresh clears every timer of the old state.
    m_Lua.Refresh();
    EXPECT_TRUE(Timers().empty());
    // The global table is gone as well, so the refresh brings a fresh Lua state and does not just
    // stop the timers.
    EXPECT_EQ(m_Lua.Eval("counts"), "nil");

    EXPECT_FALSE(m_Lua.Run("Vantorelle_CreateTimer(1.5, function() end)")) << "the interval is an integer";
    EXPECT_FALSE(m_Lua.Run("Vantorelle_CreateTimer(10, 'not a function')"));
    EXPECT_TRUE(Timers().empty());
}

TEST_F(LuaCallbacks, MenusPlaceItemsByKeyAndReturnTheChosenKey)
{
    wxMenu* shown = nullptr;
    std::string layout;
    wxString choose;
    // Stands in for the user: it receives the finished menu and returns a command id. It captures
    // by reference, so changing the label to choose is enough to steer the next call.
    m_Lua.m_Host.m_Choose = [&](wxMenu* menu)
    {
        shown = menu;
        layout = Describe(menu);
        return choose.empty() ? 0 : FindLabel(menu, choose);
    };
    // Number keys are sorted by value (9, 10, 100) and word keys without regard to case. Once one
    // key is a word, all are compared as texts, so 10 comes before A. A submenu holding only
    // submenus is lifted into the level above, which is why Outer disappears when Inner is all it
    // has, but stays when it also holds 'x'.
    struct Case
    {
        const char* m_Table;
        const char* m_Choice;
        const char* m_Layout;
        // The key in the table that directly holds the chosen item, not a path to it. Separators
        // take up a key as well, so B after "---" gives 3. An empty text stands for no choice.
        const char* m_Result;
    } cases[] = {
        {"{'A', '---', 'B'}", "B", "A --- B", "3"},
        {"{[10] = 'ten', [9] = 'nine', [100] = 'hundred'}", "ten", "nine ten hundred", "10"},
        {"{b = 'bee', A = 'ay', c = 'cee'}", "cee", "ay bee cee", "c"},
        {"{b = 'bee', [10] = 'ten', A = 'ay'}", "ay", "ten ay bee", "A"}, // as texts once a key is a word
        {"{'Mail|CHECKED:1|DISABLED:1', 'Post|checked:0', 'Fax|disabled:0|Checked:1'}", "Post",
         "Mail[x](off) Post[ ] Fax[x]", "2"},
        {"{Outer = {Inner = {'x', 'y'}}}", "y", "Inner>[x y]", "2"},
        {"{Outer = {'x', Inner = {'y'}}}", "y", "Outer>[x Inner>[y]]", "1"},
        {"{'A', 'B'}", "", "A B", ""},
    };
    for (const Case& c : cases)
    {
        choose = c.m_Choice;
        layout.clear();
        EXPECT_EQ(m_Lua.Eval(std::string("Vantorelle_ShowMenu(3, 4, ") + c.m_Table + ")"), c.m_Result) << c.m_Table;
        EXPECT_EQ(layout, c.m_Layout) << c.m_Table;
    }
    EXPECT_EQ(m_Lua.m_Host.m_PopupPosition, wxPoint(3, 4));
    ASSERT_TRUE(m_Lua.Run("Vantorelle_ShowMenu(-1, -1, {'A'})"));
    EXPECT_EQ(m_Lua.m_Host.m_PopupPosition, wxDefaultPosition) << "at the pointer";

    CapturedLog log;
    choose = "A";
    // A value that is no text or table is left out with a warning, and the rest of the menu stays
    // usable.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ShowMenu(1, 2, {'A', true, 'B'})"), "1");
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowMenu(): Unknown value in the menu table."));
    // An item whose text is empty, or only flags, has nothing to show.
    choose = "B";
    // Entries that are left out keep their keys: only A and B are shown, yet choosing B returns 4,
    // its place in the table.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ShowMenu(1, 2, {'A', '', '|CHECKED:1', 'B'})"), "4");
    EXPECT_EQ(layout, "A B");
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowMenu(): The item \"2\" has no text and is left out.")) << log.All();
    choose = "A";
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ShowMenu(1, 2, {'A'}, 'extra')"), "");
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowMenu(): Unable to create the menu. The top item in the stack is not a table."));
    // The text was "A B" before and only the popup callback changes it here, so an empty one means
    // that the popup ran with a menu without entries.
    EXPECT_EQ(layout, "");
    // A command id that names no item of the menu.
    m_Lua.m_Host.m_Choose = [](wxMenu*) { return 10005; };
    // Command ids count from 10000, so 10005 stands for index 5, while the two items have only 0
    // and 1.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ShowMenu(1, 2, {'A', 'B'})"), "");
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowMenu(): The chosen index (5) is out of bounds."));
    EXPECT_FALSE(m_Lua.Run("Vantorelle_ShowMenu('x', 2, {})"));
}

TEST_F(LuaCallbacks, MenuIconsComeFromTheResourcesElseFromSkinElements)
{
    ASSERT_TRUE(WriteIconArchive(m_Lua.m_Core.GetPath(PATH_RESOURCES)));
    ASSERT_NE(m_Lua.AddSkin("Dusk", {{"skin.xml", "<skin version=\"1.0\"><info/><elements>"
                                                  "<solid id=\"swatch\" color=\"255,0,0,255\"/></elements></skin>"}}),
              nullptr);
    ASSERT_NE(m_Lua.AddSkin("Plain", {{"skin.xml", "<skin version=\"1.0\"><info/></skin>"}}), nullptr);
    // The elements have to be read before the menu is shown, or the swatch could not be found in
    // its skin.
    for (auto& skin : m_Lua.m_App.m_SkinData->m_Skins)
        skin.second->ReadElements();
    std::string layout;
    m_Lua.m_Host.m_Choose = [&](wxMenu* menu)
    {
        layout = Describe(menu);
        return 0;
    };
    CapturedLog log;
    // One item for each outcome: the first icon is in the archive, the second is the id of a solid
    // element in the Dusk skin, and the third is found nowhere. That last item is still shown,
    // just without a picture.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ShowMenu(0, 0, {'Day|ICON:date_5.png', 'Swatch|ICON:swatch', "
                         "'None|icon:nothing.png'})"),
              "");
    EXPECT_EQ(layout, "Day* Swatch* None");
    EXPECT_TRUE(log.Contains("WARNING: Failed to load the icon: nothing.png")) << log.All();
    EXPECT_TRUE(log.Contains("The element cannot be found \"nothing.png\"")) << "every skin is asked";
}

TEST_F(LuaCallbacks, RegisteredItemsCallTheirFunctionWithTheKeyAndStartAgainAfterARefresh)
{
    ASSERT_TRUE(m_Lua.Run(R"(
        chosen = {}
        Vantorelle_RegisterMenuItems({'One', 'Two'}, function(key) chosen[#chosen + 1] = 'first:' .. key end)
        Vantorelle_RegisterMenuItems({x = 'Three'}, function(key) chosen[#chosen + 1] = 'second:' .. key end)
    )"));
    CScriptCallbacks& callbacks = m_Lua.m_Callbacks;
    ASSERT_EQ(callbacks.GetRegisteredMenus().size(), 2u);
    EXPECT_EQ(callbacks.GetMenuItemCount(), 3u);
    EXPECT_EQ(Describe(callbacks.GetRegisteredMenus()[1]), "Three");
    // The ids run on across registrations: One and Two have 10000 and 10001, so the first item of
    // the second menu gets 10002.
    EXPECT_EQ(callbacks.GetRegisteredMenus()[1]->FindItemByPosition(0)->GetId(), 10002);

    callbacks.OnScriptMenuCommand(10002, true);
    callbacks.OnScriptMenuCommand(10001, true);
    callbacks.OnScriptMenuCommand(10000, false); // from a menu without the script items: recorded only
    callbacks.OnScriptMenuCommand(10003, true);  // no such item
    // The entries follow the order of the commands, not of the registration. 10002 is key x of the
    // second table and 10001 is key 2 of the first, while 10000 is absent because of the false
    // passed with it.
    EXPECT_EQ(m_Lua.Eval("table.concat(chosen, ' ')"), "second:x first:2");
    // The last id is recorded even when it belongs to no item.
    EXPECT_EQ(callbacks.GetLastMenuID(), 10003);

    m_Lua.Refresh();
    EXPECT_TRUE(callbacks.GetRegisteredMenus().empty());
    EXPECT_EQ(callbacks.GetMenuItemCount(), 0u);
    callbacks.OnScriptMenuCommand(10000, true); // nothing left to call
    ASSERT_TRUE(m_Lua.Run("Vantorelle_RegisterMenuItems({'Again'}, function(key) again = key end)"));
    // After a refresh the numbering starts at 10000 again, so an id from before it may now stand
    // for a different item.
    EXPECT_EQ(callbacks.GetRegisteredMenus()[0]->FindItemByPosition(0)->GetId(), 10000);
    callbacks.OnScriptMenuCommand(10000, true);
    EXPECT_EQ(m_Lua.Eval("again"), "1");

    EXPECT_FALSE(m_Lua.Run("Vantorelle_RegisterMenuItems({'A'}, 'not a function')"));
}

TEST_F(LuaCallbacks, MenusStopAtTablesThatHoldThemselvesAtSixteenLevelsAndAtTheLastId)
{
    std::string layout;
    m_Lua.m_Host.m_Choose = [&](wxMenu* menu)
    {
        layout = Describe(menu);
        // If the item was cut off with its level, this gives 0 and the script gets no key. The
        // result therefore tells whether the leaf was still reachable.
        return FindLabel(menu, "leaf");
    };
    // Chains of submenus, each level with an item besides its submenu so
    // that no level is lifted: "n" levels below the menu itself.
    const auto chain = [](int levels)
    {
        // Each round wraps the table once more, so n rounds give n + 1 tables: chain(15) makes 16
        // and just fits, chain(20) makes 21 and loses the leaf at the bottom.
        return "local t = {'leaf'}\n"
               "for i = 1, " + std::to_string(levels) + " do t = {'x', sub = t} end\n";
    };
    struct Case
    {
        std::string m_Script;
        const char* m_Warning; // empty: none expected
        const char* m_Result;
    } cases[] = {
        // A table that holds itself, directly and through a submenu.
        {"local t = {'leaf'}; t.self = t\n", "WARNING: Lua_ShowMenu(): The submenu \"self\" holds a menu it is part of",
         "1"},
        {"local t = {'a'}; local u = {'leaf', back = t}; t.sub = u\n",
         "WARNING: Lua_ShowMenu(): The submenu \"back\" holds a menu it is part of", "1"},
        // Fifteen levels below the menu (sixteen in all) are shown whole.
        {chain(15), "", "1"},
        {chain(20), "WARNING: Lua_ShowMenu(): The submenu \"sub\" lies deeper than 16 levels", ""},
        {chain(60), "WARNING: Lua_ShowMenu(): The submenu \"sub\" lies deeper than 16 levels", ""},
        // Nothing but submenus: every level is lifted into the one above.
        {"local t = {'leaf'}\nfor i = 1, 60 do t = {sub = t} end\n",
         "WARNING: Lua_ShowMenu(): The submenu \"sub\" lies deeper than 16 levels", ""},
    };
    // Lifted levels count towards the depth too: the last case would end up as a flat menu, yet
    // its 60 levels bring the same warning and no leaf.
    for (const Case& c : cases)
    {
        CapturedLog log;
        layout.clear();
        // The table is a local of the chunk, so the menu has to be shown in the same chunk. The
        // result goes into a global for the next one to read.
        ASSERT_TRUE(m_Lua.Run(c.m_Script + "shown = Vantorelle_ShowMenu(0, 0, t)")) << c.m_Script << log.All();
        EXPECT_EQ(m_Lua.Eval("shown"), c.m_Result) << c.m_Script << "\n" << layout;
        if (*c.m_Warning)
            EXPECT_TRUE(log.Contains(c.m_Warning)) << c.m_Script << log.All();
        else
            EXPECT_FALSE(log.Contains("WARNING:")) << c.m_Script << log.All();
        // Whether a menu was complete, cut off or recursive, building it must leave nothing behind
        // on the Lua stack.
        EXPECT_EQ(lua_gettop(m_Lua.L()), 0) << c.m_Script;
    }

    // Registered items: a table that holds itself, and more items than
    // the script menu ids can number (10000 to 19999). Making ten thousand
    // items takes longer than a script may run.
    CLuaSupport::SetBudgets(0, 120000);
    CapturedLog log;
    // The first menu uses one id, 10000, because its submenu is refused. Nine rounds of 1000 then
    // reach 19000, so the tenth begins at 19001 and its item 999 gets the last id, 19999. The last
    // item of that round and the whole eleventh are left out.
    ASSERT_TRUE(m_Lua.Run(R"(
        local t = {'one'}; t.again = t
        Vantorelle_RegisterMenuItems(t, function(key) end)
        for r = 1, 11 do
            local many = {}
            for i = 1, 1000 do many[i] = 'item' end
            Vantorelle_RegisterMenuItems(many, function(key) last = r .. ':' .. key end)
        end
    )")) << log.All();
    EXPECT_TRUE(log.Contains("holds a menu it is part of")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: Lua_ShowMenu(): The menu has more than 10000 items; the rest are left out."))
        << log.All();
    CScriptCallbacks& callbacks = m_Lua.m_Callbacks;
    EXPECT_EQ(callbacks.GetMenuItemCount(), 10000u);
    callbacks.OnScriptMenuCommand(19999, true);
    // Each round of the loop has its own r, so the callback still reports the round it was
    // registered in.
    EXPECT_EQ(m_Lua.Eval("last"), "10:999");
    // The budgets are set through the class and not through this fixture, so they are put back for
    // the tests that follow.
    CLuaSupport::SetBudgets(0, 0);
}

TEST_F(LuaCallbacks, CopyToClipboardPutsPlainText)
{
    // The escapes are the decimal form of the UTF-8 bytes E2 82 AC, the euro sign. Comparing them
    // below shows that text beyond ASCII survives the way to the clipboard.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_CopyToClipboard('copied \\226\\130\\172')"));
    // wxWidgets needs the clipboard to be open while data is fetched, and it has to be closed
    // again so that others can use it.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), wxString::FromUTF8("copied \xE2\x82\xAC"));
}
