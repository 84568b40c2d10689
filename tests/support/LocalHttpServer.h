#pragma once

// An HTTP server on 127.0.0.1 (a free port) for the tests of code that
// downloads. The test answers each request with a function of the path; the
// server counts the requests and remembers the last one it was asked for.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

struct mg_connection;
struct mg_context;

class LocalHttpServer
{
public:
    struct Reply
    {
        std::string status; // the status line after "HTTP/1.1 ", e.g. "200 OK"
        std::string body;
        std::string location; // a redirect's target; empty for none
    };
    // Called on the server's threads with the request's path (no query).
    using Answer = std::function<Reply(const std::string& path)>;

    explicit LocalHttpServer(Answer answer, int threads = 4);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // False when the server could not start (then the port is 0).
    bool IsRunning() const { return m_Context != nullptr && m_Port != 0; }
    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    int Requests() const { return m_Requests; }
    // The path of the last request, with "?" and its query when it had one.
    std::string LastUri() const;

private:
    static int Handle(mg_connection* connection, void* data);

    Answer m_Answer;
    mg_context* m_Context = nullptr;
    int m_Port = 0;
    std::atomic<int> m_Requests{0};
    mutable std::mutex m_Lock;
    std::string m_LastUri;
};
