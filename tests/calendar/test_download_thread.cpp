#include "Clock.h"
#include "Config.h"
#include "DownloadThread.h"
#include "LocalHttpServer.h"
#include "NetTestSupport.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<int> g_LiveThreads{0};

// Counts the live download threads, so that a test can wait until a
// detached thread has really deleted itself.
class CountedDownload : public CDownloadThread
{
public:
    template <typename... Args>
    explicit CountedDownload(Args&&... args) : CDownloadThread(std::forward<Args>(args)...)
    {
        ++g_LiveThreads;
    }
    ~CountedDownload() override { --g_LiveThreads; }
};

bool WaitUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const std::string c_Content("calendar\0data\n", 14);

// The plain server's few fixed resources.
LocalHttpServer::Reply ServeFixed(const std::string& path)
{
    if (path == "/file")
        return {"200 OK", c_Content, ""};
    if (path == "/redirect")
        return {"302 Found", "", "/file"};
    if (path == "/to-local-file")
        return {"302 Found", "", "file:///etc/hostname"};
    return {"404 Not Found", "no such thing", ""};
}

// A bare TCP listener on 127.0.0.1 that hands every connection to a
// function on a thread of its own (silent servers, fake proxies).
class RawServer
{
public:
    explicit RawServer(std::function<void(int)> serve) : m_Serve(std::move(serve))
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_Socket, 8);
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread(
            [this]
            {
                for (;;)
                {
                    const int connection = accept(m_Socket, nullptr, nullptr);
                    if (connection < 0 || m_Stop)
                    {
                        if (connection >= 0)
                            close(connection);
                        return;
                    }
                    ++m_Connections;
                    m_Workers.emplace_back(
                        [this, connection]
                        {
                            m_Serve(connection);
                            close(connection);
                        });
                }
            });
    }
    ~RawServer() { Stop(); }
    void Stop()
    {
        if (m_Stop.exchange(true))
            return;
        shutdown(m_Socket, SHUT_RDWR);
        close(m_Socket);
        m_Thread.join();
        for (std::thread& worker : m_Workers)
            worker.join();
    }

    int m_Port = 0;
    std::atomic<int> m_Connections{0};

private:
    std::function<void(int)> m_Serve;
    int m_Socket = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::vector<std::thread> m_Workers;
};

// Reads what the client sends first (up to the end of the headers, or
// whatever arrives within a second).
std::string ReadRequest(int connection)
{
    timeval wait{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string request;
    char buffer[1024];
    ssize_t n;
    while (request.find("\r\n\r\n") == std::string::npos &&
           (n = recv(connection, buffer, sizeof(buffer), 0)) > 0)
    {
        request.append(buffer, n);
        if (request[0] == 4 || request[0] == 5) // SOCKS greeting: no header end follows
            break;
    }
    return request;
}

// A port on which nothing listens.
int ClosedPort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

// Runs one download to its end: the event, the thread's results, then the
// receiver's Delete() and the thread's own deletion.
class Download : public testing::Test
{
protected:
    // One plain server for the whole suite: stopping civetweb takes about
    // two seconds.
    static void SetUpTestSuite() { c_Server = new LocalHttpServer(&ServeFixed); }
    static void TearDownTestSuite()
    {
        delete c_Server;
        c_Server = nullptr;
    }
    static LocalHttpServer* c_Server;

    void SetUp() override
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
            unsetenv(name);
        m_Settings.m_StallTimeoutSecs = 5;
        m_Settings.m_TotalTimeoutSecs = 20;
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitUntil([] { return g_LiveThreads == 0; }, 5000));
    }

    struct Result
    {
        bool m_Arrived = false;
        int m_Id = 0;
        int m_Code = -1;
        std::string m_Bytes;
        wxString m_Url;
        int m_CallerData = 0;
        wxString m_Texts;
        int m_CurlResult = 0;
        wxString m_Error;
    };

    Result Run(const std::string& url, int waitMs = 15000)
    {
        auto* thread = new CountedDownload(&m_Receiver, wxString::FromUTF8(url), 42, "file.png", "Skin",
                                           "extra", 2007, m_Settings);
        EXPECT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        Result result;
        if (!m_Receiver.WaitFor(m_Receiver.m_Events.size() + 1, waitMs))
            return result;
        const EventReceiver::Received& event = m_Receiver.m_Events.back();
        auto* done = static_cast<CDownloadThread*>(event.m_ClientData);
        EXPECT_EQ(done, thread);
        result.m_Arrived = true;
        result.m_Id = event.m_Id;
        result.m_Code = event.m_Int;
        result.m_Bytes.assign(static_cast<const char*>(done->GetBuffer().GetData()),
                              done->GetBuffer().GetDataLen());
        result.m_Url = done->GetUrl();
        result.m_CallerData = done->GetCallerData();
        result.m_Texts = done->GetCallerText1() + "|" + done->GetCallerText2() + "|" + done->GetCallerText3();
        result.m_CurlResult = done->GetResult();
        result.m_Error = done->GetErrorText();
        done->Delete();
        return result;
    }

    FakeCoreServices m_Services;
    EventReceiver m_Receiver;
    DownloadSettings m_Settings;
};

LocalHttpServer* Download::c_Server = nullptr;

std::string WithZero(const std::string& text)
{
    return text + std::string(1, '\0');
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A test authority, a server certificate it signed for 127.0.0.1, and one
// it signed for another name, made with the openssl command.
class TestAuthority
{
public:
    TestAuthority()
    {
        const std::string dir(m_Folder.Path().utf8_str());
        const std::string script = "( cd '" + dir +
                                   "' && "
                                   "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                                   "-nodes -keyout ca.key -out ca.pem "
                                   "-days 2 -subj '/CN=Vantorelle Test Authority' && "
                                   "for name in good:IP:127.0.0.1 wrong:DNS:other.example; do "
                                   "  base=${name%%:*}; san=${name#*:}; "
                                   "  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                   "-keyout $base.key -out $base.csr "
                                   "  -subj /CN=test && "
                                   "  printf 'subjectAltName=%s\\n' $san > $base.ext && "
                                   "  openssl x509 -req -in $base.csr -CA ca.pem -CAkey ca.key "
                                   "-CAcreateserial -out $base.pem -days 2 "
                                   "  -extfile $base.ext || exit 1; "
                                   "done ) >/dev/null 2>&1";
        m_Ok = system(script.c_str()) == 0;
    }
    std::string File(const char* name) const { return std::string(m_Folder.File(name).utf8_str()); }

    TempFolder m_Folder;
    bool m_Ok = false;
};

// An HTTPS server on 127.0.0.1 that answers every request with the fixed
// content, under the certificate and key it is given.
class TlsServer
{
public:
    TlsServer(const std::string& certificate, const std::string& key)
        : m_Context(SSL_CTX_new(TLS_server_method())), m_Server([this](int connection) { Serve(connection); })
    {
        m_Ok = SSL_CTX_use_certificate_chain_file(m_Context, certificate.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(m_Context, key.c_str(), SSL_FILETYPE_PEM) == 1;
    }
    ~TlsServer()
    {
        m_Server.Stop();
        SSL_CTX_free(m_Context);
    }
    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_Server.m_Port) + path;
    }

    bool m_Ok = false;

private:
    void Serve(int connection)
    {
        SSL* ssl = SSL_new(m_Context);
        SSL_set_fd(ssl, connection);
        if (SSL_accept(ssl) == 1)
        {
            std::string request;
            char buffer[1024];
            int n;
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (n = SSL_read(ssl, buffer, sizeof(buffer))) > 0)
                request.append(buffer, n);
            const std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c_Content.size()) +
                "\r\nConnection: close\r\n\r\n" + c_Content;
            SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }

    SSL_CTX* m_Context;
    RawServer m_Server;
};
} // namespace

TEST_F(Download, PlainHttpDeliversTheBytesWithAClosingZeroAndTheCallersData)
{
    LocalHttpServer& server = *c_Server;
    ASSERT_TRUE(server.IsRunning());
    const Result result = Run(server.Url("/file"));
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Id, 2007);
    EXPECT_EQ(result.m_Code, 200);
    EXPECT_EQ(result.m_Bytes, WithZero(c_Content));
    EXPECT_EQ(result.m_CallerData, 42);
    EXPECT_EQ(result.m_Texts, "file.png|Skin|extra");
}

TEST_F(Download, StatusOutsideTwoHundredsIsPassedOnWithTheBodyAsItCame)
{
    LocalHttpServer& server = *c_Server;
    const Result result = Run(server.Url("/nothing-here"));
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 404);
    EXPECT_EQ(result.m_Bytes, "no such thing");
}

TEST_F(Download, RedirectsAreFollowedButNeverToALocalFile)
{
    LocalHttpServer& server = *c_Server;
    Result result = Run(server.Url("/redirect"));
    EXPECT_EQ(result.m_Code, 200);
    EXPECT_EQ(result.m_Bytes, WithZero(c_Content));

    result = Run(server.Url("/to-local-file"));
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 302);
    EXPECT_EQ(result.m_CurlResult, CURLE_UNSUPPORTED_PROTOCOL);
}

TEST_F(Download, EncodedColonAndAmpersandAreDecodedBeforeTheTransfer)
{
    EXPECT_EQ(CDownloadThread::DecodeUrl("http%3A//h/p?a=1%26b=2%3A3%2F"), "http://h/p?a=1&b=2:3%2F");

    LocalHttpServer& server = *c_Server;
    const std::string url = server.Url("/file") + "?a=1%26b=c%3Ad";
    const Result result = Run(url);
    EXPECT_EQ(result.m_Url, wxString::FromUTF8(server.Url("/file") + "?a=1&b=c:d"));
    EXPECT_EQ(server.LastUri(), "/file?a=1&b=c:d");
}

TEST_F(Download, LocalFilesAreRead)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFile(folder.File("version.txt"), "2.0.1"));
    const Result result = Run("file://" + std::string(folder.File("version.txt").utf8_str()));
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 0);
    EXPECT_EQ(result.m_Bytes, "2.0.1");
}

TEST_F(Download, ABodyPastTheLimitIsCutOffAndReportedAsAFailure)
{
    struct Case
    {
        const char* m_What;
        std::string m_Head;
        bool m_Chunked;
    } cases[] = {
        {"no length, without end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false},
        {"chunked, without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"a length above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", false},
    };
    m_Settings.m_MaxBytes = 64 * 1024;
    for (const Case& c : cases)
    {
        std::atomic<long long> sent{0};
        RawServer endless(
            [&](int connection)
            {
                ReadRequest(connection);
                send(connection, c.m_Head.data(), c.m_Head.size(), MSG_NOSIGNAL);
                const std::string block(4096, 'x');
                const std::string chunk = "1000\r\n" + block + "\r\n";
                const std::string& piece = c.m_Chunked ? chunk : block;
                // Bounded, so that a client that never stops cannot fill
                // the machine either.
                while (sent < 256LL * 1024 * 1024)
                {
                    const ssize_t n = send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += n;
                }
            });
        LogToFile log;
        const Result result = Run("http://127.0.0.1:" + std::to_string(endless.m_Port) + "/big");
        ASSERT_TRUE(result.m_Arrived) << c.m_What;
        EXPECT_EQ(result.m_Code, 0) << c.m_What;
        EXPECT_TRUE(result.m_Bytes.empty()) << c.m_What;
        EXPECT_EQ(result.m_CurlResult, CURLE_FILESIZE_EXCEEDED) << c.m_What;
        EXPECT_TRUE(Contains(log.Text(), "WARNING: The download of http://127.0.0.1")) << c.m_What;
        endless.Stop();
        EXPECT_LT(sent.load(), 64LL * 1024 * 1024) << c.m_What;
    }
}

TEST_F(Download, ALocalFilePastTheLimitIsCutOff)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFile(folder.File("big.txt"), std::string(100 * 1024, 'x')));
    ASSERT_TRUE(WriteFile(folder.File("small.txt"), std::string(1000, 'y')));
    m_Settings.m_MaxBytes = 64 * 1024;
    Result result = Run("file://" + std::string(folder.File("big.txt").utf8_str()));
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 0);
    EXPECT_TRUE(result.m_Bytes.empty());
    EXPECT_EQ(result.m_CurlResult, CURLE_FILESIZE_EXCEEDED);

    result = Run("file://" + std::string(folder.File("small.txt").utf8_str()));
    EXPECT_EQ(result.m_Bytes, std::string(1000, 'y'));
}

TEST_F(Download, LocalUrlsMustNameARegularFile)
{
    TempFolder folder;
    const std::string pipe = std::string(folder.File("pipe").utf8_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFile(folder.File("real.txt"), "real"));
    ASSERT_EQ(symlink(folder.File("real.txt").utf8_str().data(), folder.File("link.txt").utf8_str().data()), 0);
    ASSERT_EQ(symlink("/dev/zero", folder.File("zero-link").utf8_str().data()), 0);
    const std::string base = std::string(folder.Path().utf8_str());

    struct Case
    {
        std::string m_Url;
        bool m_Read;
    } cases[] = {
        {"file://" + pipe, false},
        {"file:///dev/zero", false},
        {"file:///dev/%7Aero", false},
        {"FILE://localhost/dev/zero", false},
        {"file://" + base + "zero-link", false},
        {"file://" + base, false},
        {"file://" + base + "link.txt", true},
    };
    for (const Case& c : cases)
    {
        LogToFile log;
        const Result result = Run(c.m_Url, 5000);
        ASSERT_TRUE(result.m_Arrived) << c.m_Url;
        EXPECT_EQ(result.m_Code, 0) << c.m_Url;
        if (c.m_Read)
        {
            EXPECT_EQ(result.m_Bytes, "real") << c.m_Url;
            continue;
        }
        EXPECT_TRUE(result.m_Bytes.empty()) << c.m_Url;
        EXPECT_EQ(result.m_CurlResult, CURLE_FILE_COULDNT_READ_FILE) << c.m_Url;
        EXPECT_TRUE(Contains(log.Text(), "is not a regular file")) << c.m_Url;
    }
}

TEST(DownloadUrl, LocalPathsAreDecodedAsLibcurlDecodesThem)
{
    struct Case
    {
        const char* m_Url;
        bool m_Local;
        const char* m_Path;
    } cases[] = {
        {"file:///tmp/a%20b", true, "/tmp/a b"},
        {"File://localhost/etc/hostname", true, "/etc/hostname"},
        {"  file:relative", true, ""},
        {"http://example.com/file:///x", false, ""},
        {"example.com/x", false, ""},
    };
    for (const Case& c : cases)
    {
        wxString path;
        EXPECT_EQ(CDownloadThread::GetLocalPath(c.m_Url, path), c.m_Local) << c.m_Url;
        if (c.m_Local && *c.m_Path)
        {
            EXPECT_EQ(path, c.m_Path) << c.m_Url;
        }
    }
}

TEST_F(Download, OtherSchemesAreRefused)
{
    RawServer server([](int connection) { ReadRequest(connection); });
    const Result result = Run("gopher://127.0.0.1:" + std::to_string(server.m_Port) + "/");
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 0);
    EXPECT_EQ(result.m_CurlResult, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(server.m_Connections, 0);
}

TEST_F(Download, HttpsIsAcceptedOnlyFromATrustedServerUnderItsOwnName)
{
    TestAuthority authority;
    ASSERT_TRUE(authority.m_Ok) << "openssl could not make the test certificates";
    TlsServer good(authority.File("good.pem"), authority.File("good.key"));
    TlsServer wrongName(authority.File("wrong.pem"), authority.File("wrong.key"));
    ASSERT_TRUE(good.m_Ok);
    ASSERT_TRUE(wrongName.m_Ok);

    struct Case
    {
        const char* m_What;
        const TlsServer* m_Server;
        bool m_TrustAuthority;
        bool m_Accepted;
    } cases[] = {
        {"trusted authority, right name", &good, true, true},
        {"authority not trusted", &good, false, false},
        {"trusted authority, other name", &wrongName, true, false},
    };
    for (const Case& c : cases)
    {
        LogToFile log;
        m_Settings.m_CertificateAuthorities =
            c.m_TrustAuthority ? wxString::FromUTF8(authority.File("ca.pem")) : "";
        const Result result = Run(c.m_Server->Url("/file"));
        ASSERT_TRUE(result.m_Arrived) << c.m_What;
        if (c.m_Accepted)
        {
            EXPECT_EQ(result.m_Code, 200) << c.m_What;
            EXPECT_EQ(result.m_Bytes, WithZero(c_Content)) << c.m_What;
        }
        else
        {
            EXPECT_EQ(result.m_Code, 0) << c.m_What;
            EXPECT_TRUE(result.m_Bytes.empty()) << c.m_What;
            EXPECT_EQ(result.m_CurlResult, CURLE_PEER_FAILED_VERIFICATION) << c.m_What;
            EXPECT_FALSE(result.m_Error.empty()) << c.m_What;
            EXPECT_TRUE(Contains(log.Text(), "WARNING: Secure connection to")) << c.m_What;
        }
    }
}

TEST_F(Download, AnAbandonedThreadReportsToNobody)
{
    // The answer comes only after the receiver has gone.
    std::atomic<bool> release{false};
    RawServer late(
        [&](int connection)
        {
            ReadRequest(connection);
            WaitUntil([&] { return release.load(); }, 10000);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        });
    auto* thread = new CountedDownload(&m_Receiver, wxString::Format("http://127.0.0.1:%d/file", late.m_Port), 0,
                                       "", "", "", 2007, m_Settings);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitUntil([&] { return late.m_Connections > 0; }, 5000));
    thread->Abandon();
    release = true;
    EXPECT_FALSE(m_Receiver.WaitFor(1, 1500));
    thread->Delete();
}

TEST_F(Download, AServerThatNeverAnswersRunsIntoTheTimeOut)
{
    std::atomic<bool> release{false};
    RawServer silent(
        [&](int connection)
        {
            ReadRequest(connection);
            WaitUntil([&] { return release.load(); }, 20000);
        });
    m_Settings.m_StallTimeoutSecs = 1;
    const auto start = std::chrono::steady_clock::now();
    const Result result = Run("http://127.0.0.1:" + std::to_string(silent.m_Port) + "/file");
    release = true;
    ASSERT_TRUE(result.m_Arrived);
    EXPECT_EQ(result.m_Code, 0);
    EXPECT_EQ(result.m_CurlResult, CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST_F(Download, ProxyTypeChoosesTheProtocolSpokenToTheProxy)
{
    struct Case
    {
        int m_Type;
        char m_FirstByte;
    } cases[] = {{0, 'G'}, {1, 4}, {2, 5}};
    for (const Case& c : cases)
    {
        std::mutex lock;
        std::string seen;
        RawServer proxy(
            [&](int connection)
            {
                const std::string request = ReadRequest(connection);
                std::lock_guard<std::mutex> guard(lock);
                seen = request;
            });
        m_Settings.m_ProxyServer = wxString::Format("127.0.0.1:%d", proxy.m_Port);
        m_Settings.m_ProxyType = c.m_Type;
        const Result result = Run("http://192.0.2.1/file");
        ASSERT_TRUE(result.m_Arrived) << c.m_Type;
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_FALSE(seen.empty()) << c.m_Type;
        EXPECT_EQ(seen[0], c.m_FirstByte) << c.m_Type;
        if (c.m_Type == 0)
        {
            EXPECT_TRUE(Contains(seen, "GET http://192.0.2.1/file HTTP/1.1")) << seen;
        }
    }
}

TEST_F(Download, AnHttpProxyGetsTheRestoredPasswordAsBasicCredentials)
{
    std::mutex lock;
    std::string seen;
    RawServer proxy(
        [&](int connection)
        {
            const std::string request = ReadRequest(connection);
            {
                std::lock_guard<std::mutex> guard(lock);
                seen = request;
            }
            const std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied";
            send(connection, reply.data(), reply.size(), 0);
        });
    m_Settings.m_ProxyServer = wxString::Format("127.0.0.1:%d", proxy.m_Port);
    m_Settings.m_ProxyUser = "walter";
    m_Settings.m_ProxyPassword = "rs:STORED";
    m_Settings.m_RestorePassword = [](const wxString& stored)
    { return stored == "rs:STORED" ? "s3cr:t" : ""; };

    LogToFile log;
    const Result result = Run("http://calendar.invalid/file");
    EXPECT_EQ(result.m_Code, 200);
    EXPECT_EQ(result.m_Bytes, WithZero("proxied"));
    std::lock_guard<std::mutex> guard(lock);
    // "walter:s3cr:t" in Base64.
    EXPECT_TRUE(Contains(seen, "Proxy-Authorization: Basic d2FsdGVyOnMzY3I6dA==")) << seen;
    EXPECT_FALSE(Contains(log.Text(), "s3cr:t"));
}

TEST_F(Download, AnUnreachableProxyIsBypassedOnlyWhenAllowed)
{
    LocalHttpServer& server = *c_Server;
    m_Settings.m_ProxyServer = wxString::Format("127.0.0.1:%d", ClosedPort());
    for (const bool retry : {true, false})
    {
        LogToFile log;
        m_Settings.m_RetryIfProxyFails = retry;
        const Result result = Run(server.Url("/file"));
        ASSERT_TRUE(result.m_Arrived);
        const std::string text = log.Text();
        size_t attempts = 0;
        for (size_t pos = 0; (pos = text.find("Downloading: ", pos)) != std::string::npos; ++pos)
            ++attempts;
        EXPECT_EQ(attempts, retry ? 2u : 1u);
        EXPECT_EQ(result.m_Code, retry ? 200 : 0);
        EXPECT_EQ(result.m_Bytes, retry ? WithZero(c_Content) : "");
    }
}

TEST_F(Download, ARetryWithoutTheProxyDropsWhatTheFailedAttemptReceived)
{
    LocalHttpServer& server = *c_Server;
    RawServer brokenProxy(
        [](int connection)
        {
            ReadRequest(connection);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nGARBAGE";
            send(connection, reply.data(), reply.size(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Reset instead of an orderly close: the client sees a receive error.
            linger hard{1, 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        });
    m_Settings.m_ProxyServer = wxString::Format("127.0.0.1:%d", brokenProxy.m_Port);
    m_Settings.m_RetryIfProxyFails = true;
    const Result result = Run(server.Url("/file"));
    EXPECT_EQ(result.m_Code, 200);
    EXPECT_EQ(result.m_Bytes, WithZero(c_Content));
}

TEST_F(Download, TheTransferWaitsForTheStartupDelay)
{
    LocalHttpServer& server = *c_Server;
    m_Services.m_StartTime = CClock::SteadyMillis() / 1000 - 1;
    m_Settings.m_StartupDelaySecs = 3;
    const auto start = std::chrono::steady_clock::now();
    const Result result = Run(server.Url("/file"));
    EXPECT_EQ(result.m_Code, 200);
    // Whole seconds: the wait ends when the clock reaches start time + 3.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(Download, AThreadStoppedDuringTheWaitEndsWithoutTransferOrEvent)
{
    LocalHttpServer& server = *c_Server;
    m_Services.m_StartTime = CClock::SteadyMillis() / 1000;
    m_Settings.m_StartupDelaySecs = 30;
    const int requestsBefore = server.Requests();
    auto* thread = new CountedDownload(&m_Receiver, wxString::FromUTF8(server.Url("/file")), 0, "", "", "",
                                       2008, m_Settings);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    thread->Delete();
    EXPECT_TRUE(WaitUntil([] { return g_LiveThreads == 0; }, 3000));
    m_Receiver.Pump();
    EXPECT_TRUE(m_Receiver.m_Events.empty());
    EXPECT_EQ(server.Requests(), requestsBefore);
}

TEST_F(Download, CredentialsInTheUrlStayOutOfTheLog)
{
    LocalHttpServer& server = *c_Server;
    LogToFile log;
    const Result result = Run("http://reader:hunter2@127.0.0.1:" + std::to_string(server.Port()) + "/file");
    EXPECT_EQ(result.m_Code, 200);
    const std::string text = log.Text();
    EXPECT_TRUE(Contains(text, "Downloading: http://<REMOVED FROM LOG>@127.0.0.1")) << text;
    EXPECT_FALSE(Contains(text, "hunter2")) << text;
}

TEST(DownloadWrite, MemWriteAppendsOrOnlyCounts)
{
    wxMemoryBuffer buffer;
    char data[] = "abcdef";
    EXPECT_EQ(CDownloadThread::MemWrite(data, 2, 3, &buffer), 6u);
    EXPECT_EQ(CDownloadThread::MemWrite(data, 1, 2, &buffer), 2u);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen()), "abcdefab");
    EXPECT_EQ(CDownloadThread::MemWrite(data, 3, 2, nullptr), 6u);
}

TEST(DownloadSettingsFromConfig, TheSizeLimitComesFromTheSettingsInMiB)
{
    FakeCoreServices services;
    CConfig config(false);
    EXPECT_EQ(DownloadSettings::FromConfig(nullptr).m_MaxBytes, 32LL * 1024 * 1024);
    EXPECT_EQ(DownloadSettings::FromConfig(&config).m_MaxBytes, 32LL * 1024 * 1024);
    config.m_MaxDownloadSizeMB.m_Value = 3;
    EXPECT_EQ(DownloadSettings::FromConfig(&config).m_MaxBytes, 3LL * 1024 * 1024);
    config.m_MaxDownloadSizeMB.m_Value = 0;
    EXPECT_EQ(DownloadSettings::FromConfig(&config).m_MaxBytes, 1LL * 1024 * 1024);
    config.m_MaxDownloadSizeMB.m_Value = 4096;
    EXPECT_EQ(DownloadSettings::FromConfig(&config).m_MaxBytes, 4096LL * 1024 * 1024);
}
