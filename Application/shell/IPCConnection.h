#pragma once

#include <wx/sckipc.h>

// One connection of the single-instance channel. On the running program's
// side it turns each execute message of a second start into a request for
// the control window; on the second start's side it is what Execute sends
// through.
//
// A message is one command: an optional "q" (quiet), a command letter ("i"
// install, "I" import, "e" execute, "a" add) and its argument, as UTF-8,
// UTF-16 or UTF-32 text (little-endian), ending at the first NUL.
class CIPCConnection : public wxTCPConnection
{
public:
    CIPCConnection() = default;
    ~CIPCConnection() override = default;

    // Decodes and queues one command; false for a message that is refused
    // (unknown text format, longer than c_MaxMessageSize, or a peer of
    // another user).
    bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) override;
    // The connection object stays until its owner deletes it.
    bool OnDisconnect() override { return true; }
    // The client's last message before it goes: answered once every
    // command sent before it has been read (see CIPCClient::Disconnect).
    const void* OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat format) override;

    // Decodes one message's text; false for a format that is not text.
    static bool DecodeText(const void* data, size_t size, wxIPCFormat format, wxString& text);
    // Turns one command text into the request event it asks for; false when
    // it names no request (an unknown letter, an action that does not parse
    // or names a function that may not be run from outside). A request for
    // execute carries a new Action as client data.
    static bool MakeRequest(const wxString& text, wxCommandEvent& request);

    // Requests that arrive before the program can carry them out (its first
    // settings refresh has not made the script state yet) wait; opening
    // posts them, in the order they came, to the control window.
    static void OpenRequests();
    // Closes again and drops what waits (shut-down, tests).
    static void CloseRequests();
    static bool AreRequestsOpen();

    // Longest message taken (bytes).
    static const size_t c_MaxMessageSize = 64 * 1024;

private:
    // True when the peer runs as this process's user.
    bool IsPeerTrusted() const;
};
