#pragma once

#include <wx/string.h>

struct mg_connection;
struct mg_context;
class wxEvtHandler;

// The local HTTP listener that receives the browser's redirect at the end
// of an OAuth sign-in and hands the authorisation code to the window that
// started the sign-in, as command event 2020 (wxEVT_CUSTOM_EVENT).
//
// The listener binds to 127.0.0.1 only. It takes one answer: the first
// redirect to "/" that carries the `state` value of the sign-in ends the
// exchange, and the listener then stops (on the main thread, through the
// application's event queue); requests that arrive before it has stopped
// get the failure page and produce no event. A request without the right
// `state` gets the failure page and changes nothing, so that another
// program on this computer cannot plant a code of its own. Connections that
// send no request are dropped after a second, and the listener serves a
// bounded number at a time, so that idle connections cannot starve the
// real redirect.
class CAuthenticate
{
public:
    // Starts the listener on 127.0.0.1:port for `window`, expecting `state`
    // (the value sent in the authorisation request; see CreateState). True
    // when it runs, also when it was already running (the first window and
    // state stay in force). Port 0 takes any free port (see GetPort).
    static bool LaunchHTTPServer(wxEvtHandler* window, const wxString& state, int port);
    // Stops the listener if it runs; waits for its request threads to end.
    static void ShutdownHTTPServer();
    // The port the running listener listens on; 0 when none runs.
    static int GetPort();
    // A fresh unguessable `state` value (128 random bits as hex digits).
    static wxString CreateState();

    // civetweb's request handler for "/"; runs on the listener's threads.
    static int requestHandler(mg_connection* connection, void* window);
    // civetweb's log-message and access-log callback.
    static int logHandler(const mg_connection* connection, const char* message);

private:
    static mg_context* c_ServerContext;
};
