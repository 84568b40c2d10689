// Script downloads from a local server: the status, the body cut at a zero
// byte and the context reach the callback; an element download makes a
// bitmap element of a loaded skin; a download that ends after the refresh
// that started it is dropped.
#include "ElementBitmap.h"
#include "LuaTestHarness.h"

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <civetweb.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
std::string PngBytes()
{
    wxImage image(4, 3);
    image.SetRGB(wxRect(0, 0, 4, 3), 10, 200, 30);
    wxMemoryOutputStream png;
    image.SaveFile(png, wxBITMAP_TYPE_PNG);
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// An HTTP server on 127.0.0.1 with a few fixed resources.
class ScriptServer
{
public:
    ScriptServer()
    {
        mg_init_library(0);
        const char* options[] = {"listening_ports", "127.0.0.1:0", "num_threads", "4", nullptr};
        mg_callbacks callbacks{};
        callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
        m_Context = mg_start(&callbacks, nullptr, options);
        if (!m_Context)
            return;
        mg_set_request_handler(m_Context, "/", &ScriptServer::Handle, this);
        mg_server_port ports[1];
        if (mg_get_server_ports(m_Context, 1, ports) == 1)
            m_Port = ports[0].port;
    }
    ~ScriptServer()
    {
        if (m_Context)
            mg_stop(m_Context);
        mg_exit_library();
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    int m_Port = 0;

private:
    static int Handle(mg_connection* connection, void*)
    {
        const mg_request_info* info = mg_get_request_info(connection);
        const std::string uri = info->local_uri ? info->local_uri : "";
        if (uri == "/text")
            return Reply(connection, "200 OK", "hello \xC3\xBC");
        if (uri == "/zero")
            return Reply(connection, "200 OK", std::string("ab\0cd", 5));
        if (uri == "/logo.png")
            return Reply(connection, "200 OK", PngBytes());
        return Reply(connection, "404 Not Found", "nope");
    }
    static int Reply(mg_connection* connection, const char* status, const std::string& body)
    {
        mg_printf(connection, "HTTP/1.1 %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", status,
                  body.size());
        mg_write(connection, body.data(), body.size());
        return atoi(status);
    }
    mg_context* m_Context = nullptr;
};

class LuaDownloads : public testing::Test
{
protected:
    void SetUp() override
    {
        // As the program does at start-up.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        ASSERT_NE(m_Server.m_Port, 0);
        m_Lua.Refresh();
    }

    // Handles what the download threads reported until the condition holds.
    bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            m_Lua.m_Control.Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string Quoted(const std::string& path) { return "'" + m_Server.Url(path) + "'"; }

    ScriptServer m_Server;
    LuaHarness m_Lua;
};
} // namespace

TEST_F(LuaDownloads, CallbacksGetTheStatusTheBodyAndTheirContext)
{
    ASSERT_TRUE(m_Lua.Run("results = {}\n"
                          "local function keep(name) return function(status, body, context)\n"
                          "  results[name] = math.type(status) .. ' ' .. status .. ' [' .. tostring(body) .. '] ' "
                          ".. tostring(context) end end\n"
                          "Vantorelle_Download(" + Quoted("/text") + ", keep('text'), 'first')\n"
                          "Vantorelle_Download(" + Quoted("/zero") + ", keep('zero'))\n"
                          "Vantorelle_Download(" + Quoted("/missing") + ", keep('missing'), 'third')\n"
                          "Vantorelle_Download('http://127.0.0.1:1/', keep('unreachable'), 'fourth')\n"));
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 4u);
    ASSERT_TRUE(WaitFor([&] { return m_Lua.m_Callbacks.GetDownloadCount() == 0; }));
    EXPECT_EQ(m_Lua.Eval("results.text"), "integer 200 [hello \xC3\xBC] first");
    EXPECT_EQ(m_Lua.Eval("results.zero"), "integer 200 [ab] ") << "cut at the zero byte; no context is empty";
    EXPECT_EQ(m_Lua.Eval("results.missing:sub(1, 12)"), "integer 404 ");
    EXPECT_EQ(m_Lua.Eval("results.unreachable"), "integer 0 [] fourth");

    EXPECT_FALSE(m_Lua.Run("Vantorelle_Download(" + Quoted("/text") + ", 'no function')"));
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 0u);
}

TEST_F(LuaDownloads, ElementDownloadsMakeBitmapElementsOfLoadedSkins)
{
    CSkin* skin = m_Lua.AddSkin("Dusk", {{"skin.xml", "<skin version=\"1.0\"><info/></skin>"}});
    ASSERT_NE(skin, nullptr);
    CapturedLog log;
    ASSERT_TRUE(m_Lua.Run("done = {}\n"
                          "Vantorelle_DownloadElement(" + Quoted("/logo.png") +
                          ", function(status, body, context) done[#done + 1] = status .. tostring(body) .. context "
                          "end, 'logo', 'Dusk', '-a')\n"
                          "Vantorelle_DownloadElement(" + Quoted("/logo.png") +
                          ", function(status, body, context) done[#done + 1] = status .. tostring(body) .. context "
                          "end, 'logo', 'Gone', '-b')\n"));
    ASSERT_TRUE(WaitFor([&] { return m_Lua.m_Callbacks.GetDownloadCount() == 0; }));
    EXPECT_EQ(m_Lua.Eval("table.concat(done, ' ')").size(), std::string("200nil-a 200nil-b").size());
    EXPECT_NE(m_Lua.Eval("table.concat(done, ' ')").find("200nil-a"), std::string::npos);
    EXPECT_NE(m_Lua.Eval("table.concat(done, ' ')").find("200nil-b"), std::string::npos);
    EXPECT_TRUE(log.Contains("WARNING: No such skin: Gone")) << log.All();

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
    EXPECT_EQ(m_Lua.m_Callbacks.GetDownloadCount(), 0u);
    // A function of the new state at the reference the old one held must
    // not be called either.
    ASSERT_TRUE(m_Lua.Run("for i = 1, 20 do Vantorelle_SetEventHandler(function() "
                          "Vantorelle_Log('wrong function called') end, 9999, '') end"));
    m_Lua.m_Control.Process();
    EXPECT_FALSE(log.Contains("late download arrived"));
    EXPECT_FALSE(log.Contains("wrong function called"));
    EXPECT_TRUE(log.Contains("started before the refresh")) << log.All();
}
