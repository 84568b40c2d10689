#pragma once

#include <wx/ipcbase.h>
#include <wx/string.h>

#include <string>

class CIPCServer;
class wxCommandEvent;

// One connection of the single-instance channel on the running program's
// side: it reads the toolkit's IPC framing as bytes arrive and turns each
// execute message of a second start into a request for the control window.
//
// A message is one command: an optional "q" (quiet), a command letter ("i"
// install, "I" import, "e" execute, "a" add) and its argument, as UTF-8,
// UTF-16 or UTF-32 text (little-endian), ending at the first NUL.
class CIPCConnection
{
public:
    // Takes the connected socket (non-blocking); the server owns the object.
    CIPCConnection(CIPCServer* server, int socket);
    virtual ~CIPCConnection();
    CIPCConnection(const CIPCConnection&) = delete;
    CIPCConnection& operator=(const CIPCConnection&) = delete;

    // Decodes and queues one command; false for a message that is refused
    // (unknown text format, or longer than c_MaxMessageSize).
    virtual bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format);
    // The client's last message before it goes: answered once every
    // command sent before it has been read (see CIPCClient::Disconnect).
    virtual wxString OnRequest(const wxString& topic, const wxString& item);

    // Reads what arrived and handles every whole message; false once the
    // connection is over (the client went, or it sent what is refused).
    bool Service();
    int GetSocket() const { return m_Socket; }
    // True between a command and the client's closing request: the client
    // waits for that answer to know that its commands arrived.
    bool AwaitsAnswer() const { return m_AwaitsAnswer; }
    CIPCServer* GetServer() const { return m_Server; }
    unsigned int m_Source = 0;
    // Milliseconds on the steady clock of the last bytes that arrived.
    long long m_LastActivity = 0;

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
    static constexpr size_t c_MaxMessageSize = 64 * 1024;
    // Longest topic or item name taken (bytes).
    static constexpr size_t c_MaxNameSize = 1024;

private:
    enum eStep
    {
        STEP_MORE,  // the message is not whole yet
        STEP_DONE,  // one message handled
        STEP_CLOSE, // the connection is over
    };
    // Handles the message at the start of the input, when it is whole.
    eStep HandleMessage();
    // Reads a length-prefixed name at the offset; STEP_MORE while it has not
    // arrived whole.
    eStep ReadName(size_t& offset, wxString& name);
    bool Send(const std::string& bytes);

    CIPCServer* m_Server;
    int m_Socket;
    bool m_Accepted = false;
    bool m_AwaitsAnswer = false;
    wxString m_Topic;
    // Bytes that arrived and are not handled yet.
    std::string m_Input;
};
