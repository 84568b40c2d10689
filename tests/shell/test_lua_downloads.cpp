// Script downloads from a local server: the status, the body cut at a zero
// byte and the context reach the callback; an element download makes a
// bitmap element of a loaded skin; a download that ends after the refresh
// that started it is dropped.
#include "ElementBitmap.h"
#include "LocalHttpServer.h"
#include "LuaTestHarness.h"

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Runs Vantorelle_Download and Vantorelle_DownloadElement against an HTTP server that the fixture
// starts on this machine. A script starts the downloads, their threads queue a report, and the Lua
// callbacks run only when the test's own thread calls m_Control.Process(). WaitFor repeats that
// call until a condition holds, mostly until GetDownloadCount() has fallen to 0. Callbacks store
// what they got in Lua globals, which the tests then read back with Eval as text.
std::string PngBytes()
{
    // Unequal sides let the element test tell width from height when it expects wxSize(4, 3).
    wxImage image(4, 3);
    image.SetRGB(wxRect(0, 0, 4, 3), 10, 200, 30);
    wxMemoryOutputStream png;
    // Saving needs the PNG handler that SetUp registers, so this must not run before it.
    image.SaveFile(png, wxBITMAP_TYPE_PNG);
    // CopyTo fills memory that already exists, so the string gets its full size first.
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// The few fixed resources the scripts download.
LocalHttpServer::Reply ServeScriptFiles(const std::string& path)
{
    if (path == "/text")
        return {"200 OK", "hello \xC3\xBC", ""};
    // The explicit length 5 keeps the zero byte and "cd" in the reply. Built from the literal
    // alone, the string would end at "ab" and the cut would have nothing to remove.
    if (path == "/zero")
        return {"200 OK", std::string("ab\0cd", 5), ""};
    if (path == "/logo.png")
        return {"200 OK", PngBytes(), ""};
    return {"404 Not Found", "nope", ""};
}

class LuaDownloads : public testing::Test
{
protected:
    // The handler list belongs to the whole process, so the check keeps later tests from adding a
    // second PNG handler. wxImage owns the one it is given.
    void SetUp() override
    {
        // As the program does at start-up.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        ASSERT_TRUE(m_Server.IsRunning());
        m_Lua.Refresh();
    }

    // Handles what the download threads reported until the condition holds.
    bool WaitFor(const std::function<bool()>& condition)
    {
        // A steady clock keeps the limit at 20 seconds even if the system time is changed
        // meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Callbacks run inside this call, on the test's thread, so the condition may read
            // their results without locking.
            m_Lua.m_Control.Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string Quoted(const std::string& path) { return "'" + m_Server.Url(path) + "'"; }

    // Declared before m_Lua, so it is built first and destroyed last: the server is still there
    // while the harness shuts down.
    LocalHttpServer m_Server{&ServeScriptFiles};
    LuaHarness m_Lua;
};
} // namespace

TEST_F(LuaDownloads, CallbacksGetTheStatusTheBodyAndTheirContext)
{
    // Each callback writes under its own name, so the four downloads may end in any order.
    // math.type tells the integer 200 from the float 200.0, and the brackets make an empty body
    // visible.
    ASSERT_TRUE(m_Lua.Run("results = {}\n"
                          "local function keep(name) return function(status, body, context)\n"
                          "  results[name] = math.type(status) .. ' ' .. status .. ' [' .. tostring(body) .. '] ' "
                          ".. tostring(context) end end\n"
                          "Vantorelle_Download(" + Quoted("/text") + ", keep('text'), 'first')\n"
                          "Vantorelle_Download(" + Quoted("/zero") + ", keep('zero'))\n"
                          "Vantorelle_Download(" + Quoted("/missing") + ", keep('missing'), 'third')\n"
                          "Vantorelle_Download('http://127.0.0.1:1/', keep('unreachable'), 'fourth')\n"));
    // Process() has not run since the script started the downloads, so all four still count,
    // however quickly the server answered.
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 4u);
    ASSERT_TRUE(WaitFor([&] { return m_Lua.m_Callbacks.GetDownloadCount() == 0; }));
    EXPECT_EQ(m_Lua.Eval("results.text"), "integer 200 [hello \xC3\xBC] first");
    // The text ends in a space because the context is an empty string; a nil would have shown as
    // "nil".
    EXPECT_EQ(m_Lua.Eval("results.zero"), "integer 200 [ab] ") << "cut at the zero byte; no context is empty";
    // The first 12 characters are exactly "integer 404 ", so the body of the error reply is left
    // out of the comparison.
    EXPECT_EQ(m_Lua.Eval("results.missing:sub(1, 12)"), "integer 404 ");
    // No HTTP reply came at all: the status is 0, the body an empty string, and the context still
    // arrives.
    EXPECT_EQ(m_Lua.Eval("results.unreachable"), "integer 0 [] fourth");

    // The wrong argument type must fail the call itself, and the count of 0 shows that no download
    // was left registered.
    EXPECT_FALSE(m_Lua.Run("Vantorelle_Download(" + Quoted("/text") + ", 'no function')"));
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 0u);
}

TEST_F(LuaDownloads, ElementDownloadsMakeBitmapElementsOfLoadedSkins)
{
    CSkin* skin = m_Lua.AddSkin("Dusk", {{"skin.xml", "<skin version=\"1.0\"><info/></skin>"}});
    ASSERT_NE(skin, nullptr);
    CapturedLog log;
    // The two calls differ in the skin name and the context. The callback runs for both with a nil
    // body, even though 'Gone' is not loaded and only causes a warning.
    ASSERT_TRUE(m_Lua.Run("done = {}\n"
                          "Vantorelle_DownloadElement(" + Quoted("/logo.png") +
                          ", function(status, body, context) done[#done + 1] = status .. tostring(body) .. context "
                          "end, 'logo', 'Dusk', '-a')\n"
                          "Vantorelle_DownloadElement(" + Quoted("/logo.png") +
                          ", function(status, body, context) done[#done + 1] = status .. tostring(body) .. context "
                          "end, 'logo', 'Gone', '-b')\n"));
    ASSERT_TRUE(WaitFor([&] { return m_Lua.m_Callbacks.GetDownloadCount() == 0; }));
    // Either download may end first, so the test compares the length, 17 characters, and then
    // looks for each part.
    EXPECT_EQ(m_Lua.Eval("table.concat(done, ' ')").size(), std::string("200nil-a 200nil-b").size());
    EXPECT_NE(m_Lua.Eval("table.concat(done, ' ')").find("200nil-a"), std::string::npos);
    EXPECT_NE(m_Lua.Eval("table.concat(done, ' ')").find("200nil-b"), std::string::npos);
    EXPECT_TRUE(log.Contains("WARNING: No such skin: Gone")) << log.All();

    // The cast gives null both for a missing element and for one of another class, so the next
    // check covers both.
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(skin->GetElement("logo"));
    ASSERT_NE(element, nullptr);
    wxBitmap* bitmap = element->GetBitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), wxSize(4, 3));
}

TEST_F(LuaDownloads, ADownloadThatEndsAfterARefreshIsDropped)
{
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Download(" + Quoted("/text") +
                          ", function() Vantorelle_Log('late download arrived') end)"));
    // The report is queued before the refresh replaces the state.
    ASSERT_TRUE(WaitFor([&] { return m_Lua.m_Control.HasPending(); }));
    CapturedLog log;
    m_Lua.Refresh();
    // The refresh alone takes the download off the count, before its report is handled.
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 0u);
    // A function of the new state at the reference the old one held must
    // not be called either.
    ASSERT_TRUE(m_Lua.Run("for i = 1, 20 do Vantorelle_SetEventHandler(function() "
                          "Vantorelle_Log('wrong function called') end, 9999, '') end"));
    // The late report meets the new state here. The log tells the possible outcomes apart: the old
    // callback, a new function called by mistake, or the notice that the download was dropped.
    m_Lua.m_Control.Process();
    EXPECT_FALSE(log.Contains("late download arrived"));
    EXPECT_FALSE(log.Contains("wrong function called"));
    EXPECT_TRUE(log.Contains("started before the refresh")) << log.All();
}
