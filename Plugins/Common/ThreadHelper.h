#pragma once

#include "PluginHandler.h"
#include "TransferHelper.h"

#include <wx/filename.h>
#include <wx/thread.h>

#include <libical/ical.h>

#include <atomic>

class CPluginHandler;
class wxThread;

// Result codes of the storage operations.
enum eOperationResult : unsigned int
{
    OPERATION_OK = 0,
    // The operation is dropped.
    OPERATION_FAILED = 0x80000001,
    // The operation is kept at the front of the queue and tried again later.
    OPERATION_RETRY = 0x80000002,
};

class COffline;

// The reusable part of a calendar's worker thread: the loop that drains the
// handler's operation queue as soon as an operation is queued, and looks at it
// at least once a second for retries and refreshes. The derived thread class
// supplies the storage work.
//
// Threads: the loop runs on the worker; the owner (main thread) asks it to
// stop and waits. Every work pass holds c_AccessCriticalSection, so two
// calendars never do their storage work at the same time. Lock order: the
// critical section first, then a handler's queue mutex, the store's mutex
// or the logger's lock; the main thread never takes the critical section.
class CThreadHelper : public CTransferHelper
{
public:
    CThreadHelper();
    virtual ~CThreadHelper();
    CThreadHelper(const CThreadHelper&) = delete;
    CThreadHelper& operator=(const CThreadHelper&) = delete;

    virtual unsigned int Initialize(COffline* offline, bool refresh) = 0;
    virtual unsigned int Finalize() = 0;
    virtual unsigned int ReadItems(COffline* offline, const icaltimetype& lastRead, bool refresh) = 0;
    // Performs the one-component form for each component in turn and gives
    // the first result that is not OPERATION_OK.
    virtual unsigned int WriteItems(const CIcalComponentArray& components, COffline* offline);
    virtual unsigned int RemoveItems(const CIcalComponentArray& components);
    virtual unsigned int WriteItems(icalcomponent* component, COffline* offline) = 0;
    virtual unsigned int RemoveItems(icalcomponent* component) = 0;

    // The worker thread's body; returns 0 once asked to quit.
    int HandleOperations(CPluginHandler* handler, int refreshMinutes, bool flag);

    // Asks the loop to end without waiting for it. Writes and removals still
    // queued are carried out before it ends, so a quit never loses an edit.
    // Call it on every thread that is to stop before waiting for any.
    void RequestQuit();
    // Asks the loop to end and waits for it: queued writes get a bounded
    // time to finish; when it runs out that is logged, the loop is told to
    // stop after the operation it is carrying out, and the thread is joined.
    // A thread is never killed: it may hold a lock or be writing a file.
    // Called on the owner's thread, never on the worker. The owner deletes
    // the thread afterwards.
    void QuitThread(wxThread* thread);
    bool ShouldQuit();

    // Moves the handler's offline queue into the offline store (reads hand
    // the store's items to the component store, writes and removals change
    // the store), then saves the store. Nothing without a store.
    void FlushOfflineQueue(CPluginHandler* handler, COffline* offline);
    static wxFileName CreateOfflineFilePath(const wxString& folder, const wxString& name);
    void InitOfflineFile(const wxString& folder, const wxString& name, bool useOffline);

    static wxCriticalSection c_AccessCriticalSection;

    // How long QuitThread lets queued writes finish; tests shorten it.
    int m_QuitWaitMs = 10000;

protected:
    wxMutex m_QuitMutex;
    // Read without the lock: the threads that read a large file ask it
    // before every item.
    std::atomic<bool> m_Quit{false};
    wxMutex m_ConditionMutex;
    wxCondition m_QuitCondition;
    wxFileName m_OfflineFile;
    bool m_RetryToggle = false;
    bool m_LoopFlag = false;
    bool m_UseOffline = false;
    bool m_OfflineSaveFlag = false;
    bool m_NoCriticalSection = false;
    icaltimetype m_ServerTime;

private:
    // One work pass over the online queue. With drain set only writes and
    // removals are carried out (reads are dropped) and the pass ends early
    // when the owner stops waiting.
    void RunPass(bool refresh, bool drain, long long& nextDue, bool& waiting);
    void ApplyRetryRule(long long& nextDue);
    // Sleeps up to ms, waking early when the loop is asked to quit.
    void SleepUnlessQuit(int ms);
    // Waits up to ms between passes, waking early when the loop is asked to
    // quit or an operation is newly queued on the handler.
    void WaitForWork(CPluginHandler* handler, unsigned long long& seen, int ms);
    bool ShouldStopNow();
    void SetStopNow();

    CPluginHandler* m_Handler = nullptr;
    // The loop's offline store, when the handler type keeps one; the loop
    // (worker thread) alone uses it.
    COffline* m_Offline = nullptr;
    // Set when the owner stopped waiting for queued writes: the loop then
    // stops after its current operation. Guarded by m_QuitMutex.
    bool m_StopNow = false;
    // Set under m_ConditionMutex when the loop has left.
    bool m_Exited = false;
};
