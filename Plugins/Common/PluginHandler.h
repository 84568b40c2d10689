#pragma once

#include "CalendarHandler.h"

#include <wx/thread.h>

#include <libical/ical.h>

#include <deque>

enum ASYNC_OPERATION_TYPE
{
    ASYNC_OPERATION_READ = 0,
    // A read started by the worker's refresh timer.
    ASYNC_OPERATION_REFRESH = 1,
    ASYNC_OPERATION_WRITE = 2,
    ASYNC_OPERATION_REMOVE = 3,
};

// One queued storage operation. It owns its components: destroying it frees
// every one of them.
struct AsyncOperation
{
    AsyncOperation(ASYNC_OPERATION_TYPE operationType, const CIcalComponentArray& batch);
    ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    ASYNC_OPERATION_TYPE type;
    CIcalComponentArray components; // empty for reads
};

// A calendar handler whose storage work is done by a worker thread: Read,
// Write and Remove only queue operations, the worker drains the queue.
//
// Threads: the main thread queues, the worker takes operations out and may
// put one back after a connection failure. Every queue function holds
// m_QueueMutex for its whole run and never while an operation is performed.
// The property and log functions take no lock; they work on components the
// calling thread alone holds.
class CPluginHandler : public CCalendarHandler
{
public:
    CPluginHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName);
    ~CPluginHandler() override;

    bool Read() override;
    // Queues clones; the caller keeps its own components.
    bool Write(CIcalComponentArray& components) override;
    bool Remove(CIcalComponentArray& components) override;

    // online selects m_Operations, otherwise m_OfflineOperations.
    // Takes over the components (a write or remove of an empty batch makes
    // no operation and takes nothing).
    void CreateOperation(bool online, ASYNC_OPERATION_TYPE type, const CIcalComponentArray& components);
    void PrependOperation(bool online, AsyncOperation* operation);
    // The front operation, or null. Unless peek is set it leaves the queue
    // and the caller owns it. A peeked operation stays in the queue, where a
    // newer operation of the same item may replace and destroy it: look at
    // it only while no other thread can queue.
    AsyncOperation* GetOperation(bool online, bool peek);
    bool HasOperation(bool online, ASYNC_OPERATION_TYPE type);
    size_t GetOperationCount(bool online);

    // The worker waits here between its passes: returns true as soon as an
    // operation has been queued online since `seen` (which is brought up to
    // date), false when ms pass first. Operations put back by the worker
    // itself do not count, so a retried operation never wakes it early.
    bool WaitForNewOperation(unsigned long long& seen, int ms);
    // Wakes a worker waiting there without counting an operation, so that
    // it looks at its quit flag at once instead of after its wait.
    void WakeWorker();

    // m_LastReadTime is written by Read on the main thread and by the
    // worker after each read; both go through these, under m_QueueMutex.
    icaltimetype GetLastReadTime();
    void SetLastReadTime(const icaltimetype& time);

    static CIcalComponentArray DuplicateComponents(const CIcalComponentArray& components);
    static wxString GetGuid(icalcomponent* component);
    static wxString ConvertString(const char* text);
    static bool GetProperty(icalcomponent* component, icalproperty_kind kind, wxString& value);
    static void SetProperty(icalcomponent* component, icalproperty_kind kind, const wxString& value);
    static void RemoveProperty(icalcomponent* component, icalproperty_kind kind);
    static icalproperty* GetFirstXProperty(icalcomponent* component, const char* name);
    static wxString GetXProperty(icalcomponent* component, const char* name);
    static void CreateXProperty(icalcomponent* component, const char* name, const wxString& value);
    static void RemoveXProperty(icalcomponent* component, const char* name);
    static bool IsComponentReadOnly(icalcomponent* component);
    static void SetComponentAsReadOnly(icalcomponent* component);
    // Marks an ATTACH property as naming a file that the user attached in
    // this program. Only such files are copied into a calendar's attachment
    // folder; a local path that arrives in calendar data stays as it is. The
    // mark is a parameter kept in memory only: no calendar file gets it.
    static void MarkUserAttachment(icalproperty* attach);
    static bool IsUserAttachment(icalproperty* attach);

    // Lines start with the calendar's name and ": ". Levels are the
    // logger's bits: 1 error, 2 warning, 4 message, 8 verbose, 16 debug.
    void Log(int level, const wchar_t* text);
    // "%s" takes a wide string, "%S" a narrow one.
    void LogArgs(int level, const wchar_t* format, ...);

    // Set by handler types that keep an offline copy.
    bool m_OfflineEnabled = false;
    icaltimetype m_LastReadTime;

protected:
    wxMutex m_QueueMutex;
    std::deque<AsyncOperation*> m_Operations;
    std::deque<AsyncOperation*> m_OfflineOperations;

private:
    // Counts the operations queued online; guarded by m_WakeMutex, which
    // m_WakeCondition needs to be a plain (not recursive) mutex.
    wxMutex m_WakeMutex;
    wxCondition m_WakeCondition;
    unsigned long long m_QueuedCount = 0;

    std::deque<AsyncOperation*>& Queue(bool online) { return online ? m_Operations : m_OfflineOperations; }
    void QueueCopies(ASYNC_OPERATION_TYPE type, const CIcalComponentArray& components);
};
