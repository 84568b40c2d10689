#pragma once

// Stand-ins for the application around a calendar handler: a control window
// that records the requests posted to it, and a component store that keeps
// what the calendar hands over.

#include "ComponentStore.h"
#include "CustomEvent.h"
#include "PluginHandler.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <libical/ical.h>

#include <functional>
#include <string>
#include <vector>

// Receives the posted wxEVT_CUSTOM_EVENT requests when its pending events
// are processed (the test does that while it waits).
class TestReceiver : public wxEvtHandler
{
public:
    struct Request
    {
        int id;
        wxString text;
        int integer;
        long extraLong;
        // Of a write report: the items it names and why they failed.
        wxArrayString uids;
        wxString reason;
    };

    TestReceiver() { Bind(wxEVT_CUSTOM_EVENT, &TestReceiver::OnCustom, this); }

    std::vector<Request> Of(int id) const
    {
        std::vector<Request> found;
        for (const Request& r : m_Requests)
            if (r.id == id)
                found.push_back(r);
        return found;
    }
    void Clear() { m_Requests.clear(); }
    // Handles what worker threads posted so far, in posting order.
    void Process()
    {
        // The tests run a console application, not a wxApp.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }

    std::vector<Request> m_Requests;

private:
    void OnCustom(wxCommandEvent& event)
    {
        const CWriteReportEvent* report = dynamic_cast<const CWriteReportEvent*>(&event);
        m_Requests.push_back({event.GetId(), event.GetString(), event.GetInt(), event.GetExtraLong(),
                              report ? report->GetUids() : wxArrayString(),
                              report ? report->GetReason() : wxString()});
    }
};

// Keeps every item handed over, in order, with its flags.
class TestStore : public IComponentStore
{
public:
    TestStore() { SetComponentStore(this); }
    ~TestStore() override
    {
        SetComponentStore(nullptr);
        Clear();
    }

    void AddComponent(icalcomponent* component, CCalendarHandler*, int flags) override
    {
        wxMutexLocker lock(m_Mutex);
        m_Items.push_back(component);
        m_Flags.push_back(flags);
    }

    size_t Count()
    {
        wxMutexLocker lock(m_Mutex);
        return m_Items.size();
    }
    std::vector<std::string> Uids()
    {
        wxMutexLocker lock(m_Mutex);
        std::vector<std::string> uids;
        for (icalcomponent* c : m_Items)
        {
            std::string uid = icalcomponent_get_uid(c) ? icalcomponent_get_uid(c) : "";
            if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                uid += "+exception";
            uids.push_back(uid);
        }
        return uids;
    }
    // The first item with the UID (and no RECURRENCE-ID unless asked).
    icalcomponent* Find(const char* uid, bool exception = false)
    {
        wxMutexLocker lock(m_Mutex);
        for (icalcomponent* c : m_Items)
        {
            const char* id = icalcomponent_get_uid(c);
            const bool isException =
                icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            if (id && std::string(id) == uid && isException == exception)
                return c;
        }
        return nullptr;
    }
    void Clear()
    {
        wxMutexLocker lock(m_Mutex);
        for (icalcomponent* c : m_Items)
            icalcomponent_free(c);
        m_Items.clear();
        m_Flags.clear();
    }

    wxMutex m_Mutex;
    std::vector<icalcomponent*> m_Items;
    std::vector<int> m_Flags;
};

// Processes the receiver's pending events until the condition holds or the
// time runs out; gives the condition's last value.
inline bool WaitFor(TestReceiver& receiver, const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + timeoutMs;
    for (;;)
    {
        receiver.Process();
        if (condition())
            return true;
        if (wxGetLocalTimeMillis() > deadline)
            return false;
        wxMilliSleep(20);
    }
}
