/*
 * Runs civetweb on a loopback port and sends its requests through one static handler, which writes
 * the test's reply as a raw HTTP response. The handler runs on the server's threads, so the
 * counter is atomic and the last URI is locked. The answer function is called outside the lock and
 * must bear concurrent calls.
 */
#include "LocalHttpServer.h"

#include <civetweb.h>

#include <cstdlib>

LocalHttpServer::LocalHttpServer(Answer answer, int threads) : m_Answer(std::move(answer))
{
    mg_init_library(0);
    const std::string count = std::to_string(threads);
    // Port 0 lets the system choose a free one, read back below.
    const char* options[] = {"listening_ports", "127.0.0.1:0", "num_threads", count.c_str(), nullptr};
    mg_callbacks callbacks{};
    callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
    m_Context = mg_start(&callbacks, nullptr, options);
    if (!m_Context)
        return;
    mg_set_request_handler(m_Context, "/", &LocalHttpServer::Handle, this);
    mg_server_port ports[1];
    if (mg_get_server_ports(m_Context, 1, ports) == 1)
        m_Port = ports[0].port;
}

LocalHttpServer::~LocalHttpServer()
{
    // Stopping waits for the worker threads, so no handler outlives the members it uses.
    if (m_Context)
        mg_stop(m_Context);
    mg_exit_library();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::string LocalHttpServer::LastUri() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LastUri;
}

int LocalHttpServer::Handle(mg_connection* connection, void* data)
{
    LocalHttpServer* self = static_cast<LocalHttpServer*>(data);
    const mg_request_info* info = mg_get_request_info(connection);
    ++self->m_Requests;
    const std::string path = info->local_uri ? info->local_uri : "";
    {
        std::lock_guard<std::mutex> lock(self->m_Lock);
        // Recorded before the reply goes out, so a client that has its answer finds its request
        // here: "/a" with query "b=1" gives "/a?b=1".
        self->m_LastUri = path + (info->query_string ? std::string("?") + info->query_string : "");
    }
    const Reply reply = self->m_Answer(path);
    const std::string location = reply.location.empty() ? "" : "Location: " + reply.location + "\r\n";
    mg_printf(connection, "HTTP/1.1 %s\r\n%sContent-Length: %zu\r\nConnection: close\r\n\r\n", reply.status.c_str(),
              location.c_str(), reply.body.size());
    mg_write(connection, reply.body.data(), reply.body.size());
    // "404 Not Found" returns 404; civetweb takes a nonzero result as handled, so the status must
    // start with its number.
    return atoi(reply.status.c_str());
}
