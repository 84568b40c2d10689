#pragma once

// Small seams shared by the network tests: a plain HTTP client, a receiver
// of the program's command events, and a log capture.

#include "CustomEvent.h"
#include "Log.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/log.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

struct HttpReply
{
    CURLcode m_Result = CURLE_OK;
    long m_Status = 0;
    std::string m_Body;
};

inline size_t AppendToString(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A GET as a browser would send it; never through a proxy.
inline HttpReply HttpGet(const std::string& url)
{
    HttpReply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.m_Body);
    reply.m_Result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.m_Status);
    curl_easy_cleanup(curl);
    return reply;
}

// Records every wxEVT_CUSTOM_EVENT queued to it.
class EventReceiver : public wxEvtHandler
{
public:
    struct Received
    {
        int m_Id;
        wxString m_String;
        int m_Int;
        void* m_ClientData;
    };

    EventReceiver()
    {
        Bind(
            wxEVT_CUSTOM_EVENT,
            [this](wxCommandEvent& event) {
                m_Events.push_back({event.GetId(), event.GetString(), event.GetInt(), event.GetClientData()});
            });
    }

    // Handles what was queued so far.
    void Pump()
    {
        // The application object's pass handles every handler that has
        // queued events; a handler's own would assert when it has none.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }

    // Handles queued events until `count` have arrived or the time is up.
    bool WaitFor(size_t count, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            Pump();
            if (m_Events.size() >= count)
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::vector<Received> m_Events;
};

// Routes the logger, at every level, into a file for the life of the object.
class LogToFile
{
public:
    LogToFile()
    {
        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x801F;
        m_Path = m_Folder.File("test.log");
        m_Previous = wxLog::SetActiveTarget(new CLogStream(fopen(m_Path.utf8_str(), "wb")));
        wxLog::EnableLogging(true);
    }
    ~LogToFile()
    {
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    std::string Text()
    {
        wxLog::FlushActive();
        return ReadFile(m_Path);
    }

private:
    TempFolder m_Folder;
    wxString m_Path;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};
