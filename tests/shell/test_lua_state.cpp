// The script state the program makes and the rules every call into it
// follows: text chunks only, errors logged with the script's line, texts
// crossing as UTF-8; and the window reference's parts.
#include "../skin/SkinTestSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "LuaSupport.h"
#include "ScriptState.h"
#include "SkinManager.h"
#include "TestSupport.h"
#include "WindowReference.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

#include <lua.hpp>

#include <string>

namespace
{
class ScriptStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_State = CScriptState::Create();
        ASSERT_NE(m_State, nullptr);
        // A program function with a required text, as the bindings read it.
        lua_register(m_State, "Echo",
                     [](lua_State* state)
                     {
                         CLuaSupport::PushText(state, "<" + CLuaSupport::CheckText(state, 1) + ">");
                         return 1;
                     });
    }
    void TearDown() override { lua_close(m_State); }

    // Runs a text chunk named "test" through the program's protected call.
    bool Run(const std::string& code)
    {
        if (luaL_loadbufferx(m_State, code.data(), code.size(), "=test", "t") != LUA_OK)
        {
            ADD_FAILURE() << lua_tostring(m_State, -1);
            lua_pop(m_State, 1);
            return false;
        }
        return CLuaSupport::Call(m_State, 0, 0, L"Test chunk failed: %s");
    }
    std::string Eval(const std::string& expression)
    {
        if (!Run("__result = tostring((" + expression + "))"))
            return "<error>";
        lua_getglobal(m_State, "__result");
        std::string value = lua_tostring(m_State, -1) ? lua_tostring(m_State, -1) : "";
        lua_pop(m_State, 1);
        return value;
    }

    FakeCoreServices m_Core;
    lua_State* m_State = nullptr;
};
} // namespace

TEST_F(ScriptStateTest, PrecompiledChunksAreRefusedWithAClearMessage)
{
    const wxString folder = m_Core.GetPath(PATH_SCRIPTS_PROGRAM);
    const std::string compiled = CompileChunk("compiled = true");
    ASSERT_FALSE(compiled.empty());
    ASSERT_TRUE(WriteSkinFolder(folder, {{"compiled.lua", compiled},
                                         {"module.lua", compiled},
                                         {"plain.lua", "plain = 'ran'; return 'plain'"},
                                         {"mod2.lua", "return {v = 7}"}}));

    // The common scripts: the compiled one is refused, the others run.
    CapturedLog log;
    CSkinManager manager;
    EXPECT_TRUE(manager.ReadCommonScripts(m_State, folder));
    EXPECT_EQ(Eval("compiled"), "nil");
    EXPECT_EQ(Eval("plain"), "ran");
    EXPECT_TRUE(log.Contains("ERROR: Unable to load script \"compiled.lua\"")) << log.All();
    EXPECT_TRUE(log.Contains("attempt to load a binary chunk"));

    // The loaders the standard library gives scripts refuse them as well.
    const std::string path = std::string(folder.utf8_str()) + "compiled.lua";
    ASSERT_TRUE(Run("local f, e = load(string.dump(function() return 1 end))\n"
                    "loadResult, loadError = tostring(f), e\n"
                    "local g, e2 = loadfile('" + path + "')\n"
                    "fileResult, fileError = tostring(g), e2\n"
                    "local ok, e3 = pcall(dofile, '" + path + "')\n"
                    "doResult, doError = ok, e3\n"
                    "package.path = '" + std::string(folder.utf8_str()) + "?.lua'\n"
                    "local ok2, e4 = pcall(require, 'module')\n"
                    "requireResult, requireError = ok2, e4\n"));
    const std::string refused = CScriptState::c_PrecompiledRefused;
    EXPECT_EQ(Eval("loadResult"), "nil");
    EXPECT_NE(Eval("loadError").find(refused), std::string::npos) << Eval("loadError");
    EXPECT_EQ(Eval("fileResult"), "nil");
    EXPECT_EQ(Eval("fileError"), path + ": " + refused);
    EXPECT_EQ(Eval("doResult"), "false");
    EXPECT_EQ(Eval("doError"), path + ": " + refused);
    EXPECT_EQ(Eval("requireResult"), "false");
    EXPECT_NE(Eval("requireError").find(refused), std::string::npos) << Eval("requireError");
    EXPECT_EQ(Eval("compiled"), "nil");

    // Text chunks load as before, with their environment and any mode asked.
    EXPECT_EQ(Eval("load('return 1 + 1')()"), "2");
    EXPECT_EQ(Eval("load('return x', 'chunk', 'bt', {x = 5})()"), "5");
    EXPECT_EQ(Eval("load('return 3', 'chunk', 'b')()"), "3");
    EXPECT_NE(Eval("select(2, pcall(load('return x', 'chunk', 't', nil)))").find("upvalue '_ENV'"), std::string::npos)
        << "an env given as nil is kept: the chunk has no globals";
    EXPECT_EQ(Eval("dofile('" + std::string(folder.utf8_str()) + "plain.lua')"), "plain");
    EXPECT_EQ(Eval("require('mod2').v"), "7");
    EXPECT_EQ(Eval("type(require('string'))"), "table") << "the library's own searchers stay";
}

TEST_F(ScriptStateTest, ErrorsNameTheScriptLineAndTextsCrossAsUtf8)
{
    CapturedLog log;
    // A table where a text is required: a Lua error raised inside the
    // program's function, logged with the line of the script that called it.
    EXPECT_FALSE(Run("local a = 1\nEcho({})\nreached = true"));
    EXPECT_TRUE(log.Contains("ERROR: Test chunk failed: test:2: bad argument #1 to 'Echo'")) << log.All();
    EXPECT_EQ(Eval("reached"), "nil");
    // An error of the script's own carries its place once; so does one the
    // script raised with a place of its choosing.
    log.Reset();
    EXPECT_FALSE(Run("\n\nlocal t = nil; t.x = 1"));
    EXPECT_TRUE(log.Contains("test:3: attempt to index")) << log.All();
    EXPECT_FALSE(log.Contains("test:3: test:3:"));
    log.Reset();
    EXPECT_FALSE(Run("local function f() error('deep', 2) end\nf()"));
    EXPECT_TRUE(log.Contains("Test chunk failed: test:2: deep")) << log.All();
    log.Reset();
    EXPECT_FALSE(Run("error({code = 1})"));
    EXPECT_TRUE(log.Contains("Test chunk failed: test:1: (error object is a table value)")) << log.All();

    // A number where a text is required is its string form; texts are UTF-8
    // both ways.
    EXPECT_EQ(Eval("Echo(42)"), "<42>");
    EXPECT_EQ(Eval("Echo('\\195\\188ber')"), "<\xC3\xBC" "ber>");
    EXPECT_EQ(lua_gettop(m_State), 0) << "nothing is left on the stack";
}

TEST_F(ScriptStateTest, AnErrorInAProgramFunctionFreesWhatTheFunctionHeld)
{
    // A program function that has read some of its arguments (texts the
    // program owns) when a later one is refused: the error leaves the
    // function, and what it held is freed on the way, however often a
    // script's timer makes the same mistake.
    static int alive = 0;
    struct Held
    {
        Held() { ++alive; }
        ~Held() { --alive; }
    };
    lua_register(m_State, "TwoTexts",
                 [](lua_State* state)
                 {
                     const Held held;
                     const wxString first = CLuaSupport::CheckText(state, 1);
                     const wxString second = CLuaSupport::CheckText(state, 2);
                     CLuaSupport::PushText(state, first + second);
                     return 1;
                 });
    CapturedLog log;
    for (const char* code : {"TwoTexts('a', {})", "TwoTexts('a')", "for i = 1, 3 do pcall(TwoTexts, 'a', {}) end"})
    {
        alive = 0;
        Run(code);
        EXPECT_EQ(alive, 0) << code << ": the function's objects were never destroyed";
    }
    EXPECT_TRUE(log.Contains("bad argument #2 to 'TwoTexts'")) << log.All();
    EXPECT_EQ(Eval("TwoTexts('a', 'b')"), "ab");
}

TEST_F(ScriptStateTest, GlobalsAreListedBetweenMarkerLines)
{
    ASSERT_TRUE(Run("Vantorelle_Marker = 1"));
    CapturedLog log;
    CScriptState::LogGlobals(m_State);
    const wxString all = log.All();
    const size_t start = all.find("--------LUA GLOBALS--------");
    const size_t end = all.find("\n------------------------");
    ASSERT_NE(start, wxString::npos) << all;
    ASSERT_NE(end, wxString::npos);
    const wxString names = all.substr(start, end - start);
    for (const char* name : {"Vantorelle_Marker", "Echo", "string", "load", "print"})
        EXPECT_TRUE(names.Contains(name)) << name;
}

// Scripts ask the standard library for the date: they get the program's,
// the one its windows show, not the machine's clock.
TEST_F(ScriptStateTest, TheDateScriptsReadIsTheProgramsClock)
{
    ScopedTimeZone zone("America/New_York");
    const wxDateTime pinned(5, wxDateTime::Mar, 2031, 14, 7, 9);
    ScopedClock clock(pinned);
    const struct
    {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"os.date('%Y-%m-%d %H:%M:%S')", "2031-03-05 14:07:09"},
        {"os.date('!%H:%M')", "19:07"},
        {"os.date('*t').month .. '/' .. os.date('*t').year", "3/2031"},
        {"os.date() == os.date('%c')", "true"},
        {"os.date(nil) == os.date('%c')", "true"},
        {"math.type(os.time())", "integer"},
        {"os.time()", std::to_string(pinned.GetTicks())},
        // Times given are taken as they are.
        {"os.date('!%Y-%m-%d %H:%M', 0)", "1970-01-01 00:00"},
        {"os.time{year = 2000, month = 1, day = 1, hour = 12}", "946746000"},
        {"os.date('%d.%m.%Y', os.time{year = 2029, month = 12, day = 24})", "24.12.2029"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    CClock::Advance(86400 * 1000LL);
    EXPECT_EQ(Eval("os.date('%Y-%m-%d')"), "2031-03-06");
    CapturedLog log;
    EXPECT_EQ(Eval("os.date(true)"), "<error>");
    EXPECT_TRUE(log.Contains("bad argument #1 to 'date'")) << log.All();
}

TEST(WindowReference, TextSplitsIntoSkinWindowAndInstance)
{
    const struct
    {
        const char* m_Text;
        bool m_HasSkin;
        const char* m_Skin;
        const char* m_Window;
        const char* m_Base;
        int m_Instance;
    } cases[] = {
        {"Calendar", false, "", "Calendar", "Calendar", 0},
        {"Calendar.2", false, "", "Calendar.2", "Calendar", 2},
        {"Dusk::Calendar.12", true, "Dusk", "Calendar.12", "Calendar", 12},
        {"Dusk::", false, "", "Dusk::", "Dusk::", 0},
        {"Dusk::A::B", true, "Dusk", "A::B", "A::B", 0},
        {"Notes.x", false, "", "Notes.x", "Notes.x", 0},
        {"v1.2.3", false, "", "v1.2.3", "v1.2", 3},
        {"::Calendar", true, "", "Calendar", "Calendar", 0},
    };
    for (const auto& c : cases)
    {
        const CWindowReference reference(c.m_Text);
        EXPECT_EQ(reference.HasSkin(), c.m_HasSkin) << c.m_Text;
        EXPECT_EQ(reference.GetSkinName(), c.m_Skin) << c.m_Text;
        EXPECT_EQ(reference.GetWindowPart(), c.m_Window) << c.m_Text;
        EXPECT_EQ(reference.GetBaseName(), c.m_Base) << c.m_Text;
        EXPECT_EQ(reference.GetInstance(), c.m_Instance) << c.m_Text;
    }

    const struct
    {
        const char* m_Text;
        const char* m_Skin;
        const char* m_Id;
        bool m_Matches;
    } matches[] = {
        {"Calendar", "Dusk", "Calendar", true},     {"Calendar", "Dusk", "calendar.3", true},
        {"Calendar.0", "Dusk", "Calendar.3", true}, {"Calendar.3", "Dusk", "CALENDAR.3", true},
        {"Calendar.3", "Dusk", "Calendar", false},  {"DUSK::Calendar", "Dusk", "Calendar.2", true},
        {"Dusk::Calendar", "Other", "Calendar", false}, {"Cal", "Dusk", "Calendar", false},
    };
    for (const auto& m : matches)
        EXPECT_EQ(CWindowReference(m.m_Text).Matches(m.m_Skin, m.m_Id), m.m_Matches)
            << m.m_Text << " / " << m.m_Skin << "::" << m.m_Id;
}

TEST_F(ScriptStateTest, TheLibrarysOwnLoaderIsOutOfReach)
{
    // Every function a script can reach load through hands out no upvalue:
    // the library's loader would take a precompiled chunk.
    ASSERT_TRUE(Run(R"(
        found = {}
        for _, f in ipairs({load, loadfile, dofile, require, debug.sethook, debug.gethook}) do
            for i = 1, 10 do
                local name, value = debug.getupvalue(f, i)
                if type(value) == 'function' then found[#found + 1] = name end
            end
        end
        local chunk = string.dump(function() return 'ran' end)
        local ok, f = pcall(load, chunk)
        binary = tostring(f)
    )"));
    EXPECT_EQ(Eval("#found"), "0");
    EXPECT_EQ(Eval("binary"), "nil");
    // Text chunks still load through a reader function, with a name.
    EXPECT_EQ(Eval("load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('7') end))()"), "7");
    EXPECT_EQ(Eval("select(2, load('x =', 'piece'))"), "[string \"piece\"]:1: unexpected symbol near <eof>");
}

TEST_F(ScriptStateTest, AScriptThatDoesNotReturnIsStoppedAtItsBudget)
{
    CLuaSupport::SetBudgets(300, 200);
    struct Case
    {
        const char* m_Code;
        const char* m_Where; // the script and line the error names
    } cases[] = {
        {"local n = 0\nwhile true do n = n + 1 end", "test:2:"},
        // Catching the error does not keep it going.
        {"while true do\n  pcall(function() while true do end end)\nend", "test:"},
        {"local function f() return f() end\nwhile true do xpcall(function() while true do end end, f) end", "test:"},
        {"local co = coroutine.wrap(function()\n  while true do end\nend)\nco()", "test:4: test:2:"},
        // A hook of the script's own does not take the budget's away.
        {"debug.sethook()\nwhile true do end", "test:2:"},
        {"local lines = 0\ndebug.sethook(function() lines = lines + 1 end, 'l')\nwhile true do end", "test:3:"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        EXPECT_FALSE(Run(c.m_Code)) << c.m_Code;
        EXPECT_TRUE(log.Contains(std::string("ERROR: Test chunk failed: ") + c.m_Where)) << c.m_Code << log.All();
        EXPECT_TRUE(log.Contains("the script ran longer than 200 ms and was stopped")) << c.m_Code << log.All();
        // The state goes on working.
        EXPECT_EQ(Eval("1 + 1"), "2") << c.m_Code;
    }
    // The script's own hook is still called and reported.
    ASSERT_TRUE(Run("calls = 0\ndebug.sethook(function(event) calls = calls + 1 end, 'c')\nlocal x = tostring(1)\n"
                    "hookEvents = select(2, debug.gethook())\ndebug.sethook()"));
    EXPECT_NE(Eval("calls"), "0");
    EXPECT_EQ(Eval("hookEvents"), "c");
    EXPECT_EQ(Eval("debug.gethook()"), "nil");

    // Scripts run at start-up get the start-up budget.
    const wxString folder = m_Core.GetPath(PATH_SCRIPTS_PROGRAM);
    ASSERT_TRUE(WriteSkinFolder(folder, {{"endless.lua", "started = true\nwhile true do end"},
                                         {"after.lua", "after = true"}}));
    CapturedLog log;
    CSkinManager manager;
    manager.ReadCommonScripts(m_State, folder);
    EXPECT_TRUE(log.Contains("ERROR: Unable to parse script \"endless.lua\": ")) << log.All();
    EXPECT_TRUE(log.Contains("endless.lua:2: the script ran longer than 300 ms and was stopped")) << log.All();
    EXPECT_EQ(Eval("after"), "true");
    CLuaSupport::SetBudgets(0, 0);
}

TEST_F(ScriptStateTest, TimeSpentWaitingForTheUserIsNotCounted)
{
    CLuaSupport::SetBudgets(0, 200);
    lua_register(m_State, "WaitForTheUser",
                 [](lua_State*)
                 {
                     CLuaSupport::UserWait wait;
                     wxMilliSleep(400);
                     return 0;
                 });
    CapturedLog log;
    EXPECT_TRUE(Run("WaitForTheUser()\nWaitForTheUser()\nlocal t = 0\nfor i = 1, 1000 do t = t + i end")) << log.All();
    CLuaSupport::SetBudgets(0, 0);
}

TEST_F(ScriptStateTest, NumbersBeyondAnIntStandAtItsEnd)
{
    lua_register(m_State, "Truncated",
                 [](lua_State* state)
                 {
                     lua_pushinteger(state, CLuaSupport::CheckTruncated(state, 1));
                     return 1;
                 });
    EXPECT_EQ(Eval("Truncated(-7.9)"), "-7");
    EXPECT_EQ(Eval("Truncated(1e300)"), "2147483647");
    EXPECT_EQ(Eval("Truncated(-math.huge)"), "-2147483648");
    CapturedLog log;
    EXPECT_FALSE(Run("Truncated(0/0)"));
    EXPECT_TRUE(log.Contains("bad argument #1 to 'Truncated' (number expected, got nan)")) << log.All();
}
