/*
 * Drives a calendar's worker loop. HandleOperations flushes the offline queue into the local
 * store, waits up to a second for work and passes the online queue to RunPass, which brackets the
 * derived class's reads, writes and removals between Initialize and Finalize. OPERATION_RETRY puts
 * an operation back and sets nextDue and waiting, so the loop holds off until then. Stopping has
 * two levels: m_Quit ends the loop but leaves a last drain of queued edits, and m_StopNow, set
 * when QuitThread has waited long enough, cuts that drain short.
 */
#include "ThreadHelper.h"

#include "Clock.h"
#include "Log.h"
#include "Offline.h"
#include "PluginHandler.h"
#include "PluginInterface.h"

#include <wx/uri.h>
#include <wx/utils.h>

wxCriticalSection CThreadHelper::c_AccessCriticalSection;

namespace
{
// Longer than this between two rounds means the computer slept.
const long long c_SuspendGapMs = 30000;
const int c_ResumePauseMs = 5000;
const long long c_RetryDelayMs = 60000;

// The loop's intervals (refresh, retry, the gap that means the computer
// slept) run on the steady clock, which counts time asleep: a system clock
// set back must not postpone a calendar's refresh.
long long Now()
{
    return CClock::SteadyMillis();
}
} // namespace

CThreadHelper::CThreadHelper()
    : m_QuitMutex(wxMUTEX_RECURSIVE), m_ConditionMutex(wxMUTEX_DEFAULT), m_QuitCondition(m_ConditionMutex),
      m_ServerTime(icaltime_null_date())
{
}

CThreadHelper::~CThreadHelper() = default;

// Stops at the first component that fails. On OPERATION_RETRY the whole array goes back to the
// queue, so components already written are written again on the next try, and the one-component
// form has to bear that. An empty array gives OPERATION_OK.
unsigned int CThreadHelper::WriteItems(const CIcalComponentArray& components, COffline* offline)
{
    for (icalcomponent* component : components)
    {
        const unsigned int result = WriteItems(component, offline);
        if (result != OPERATION_OK)
            return result;
    }
    return OPERATION_OK;
}

unsigned int CThreadHelper::RemoveItems(const CIcalComponentArray& components)
{
    for (icalcomponent* component : components)
    {
        const unsigned int result = RemoveItems(component);
        if (result != OPERATION_OK)
            return result;
    }
    return OPERATION_OK;
}

bool CThreadHelper::ShouldQuit()
{
    return m_Quit.load();
}

bool CThreadHelper::ShouldStopNow()
{
    wxMutexLocker lock(m_QuitMutex);
    return m_StopNow;
}

void CThreadHelper::SetStopNow()
{
    wxMutexLocker lock(m_QuitMutex);
    m_StopNow = true;
}

void CThreadHelper::RequestQuit()
{
    m_Quit.store(true);
}

// RequestQuit only sets a flag and wakes nothing, so the sleep is cut into slices: 250 ms becomes
// 100, 100 and 50, with the flag tested before each.
void CThreadHelper::SleepUnlessQuit(int ms)
{
    for (int slept = 0; slept < ms && !ShouldQuit(); slept += 100)
        wxMilliSleep(static_cast<unsigned long>(std::min(100, ms - slept)));
}

void CThreadHelper::WaitForWork(CPluginHandler* handler, unsigned long long& seen, int ms)
{
    if (!handler)
    {
        SleepUnlessQuit(ms);
        return;
    }
    // Woken by a newly queued operation at once; a quit is noticed within
    // a tenth of a second.
    for (int waited = 0; waited < ms && !ShouldQuit(); waited += 100)
        if (handler->WaitForNewOperation(seen, std::min(100, ms - waited)))
            return;
}

void CThreadHelper::QuitThread(wxThread* thread)
{
    RequestQuit();
    if (!thread)
        return;

    bool exited = false;
    {
        wxMutexLocker lock(m_ConditionMutex);
        const long long deadline = Now() + m_QuitWaitMs;
        // WaitTimeout releases the mutex while it waits and may return early, so m_Exited is
        // tested again and only the remaining time is waited: woken after 4000 of 10000 ms, it
        // waits 6000 more.
        while (!m_Exited)
        {
            const long long left = deadline - Now();
            if (left <= 0)
                break;
            m_QuitCondition.WaitTimeout(static_cast<unsigned long>(left));
        }
        exited = m_Exited;
    }
    if (!exited)
    {
        // Killing the thread could leave a lock held or a calendar file half
        // replaced; the operation in progress is let finish instead.
        if (m_Handler)
            m_Handler->Log(LOG_WARNING, L"The calendar's worker did not finish its queued work in time. "
                                        L"It stops after its current operation.");
        else
            CLog::Warning("A calendar worker did not finish its queued work in time.");
        // Must come before the join below: the drain tests this flag between operations, and
        // without it Wait would last until the whole queue was worked off.
        SetStopNow();
    }
    // Started threads are joinable; a thread that never ran has nothing to join.
    if (thread->IsRunning() || thread->IsPaused() || exited)
        thread->Wait();
}

// With m_LoopFlag set, retries alternate: the first is due at once, the second 60000 ms later, the
// third at once again. Without it every retry waits the full delay.
void CThreadHelper::ApplyRetryRule(long long& nextDue)
{
    const bool toggle = m_RetryToggle;
    m_RetryToggle = !m_RetryToggle;
    nextDue = (!m_LoopFlag || toggle) ? Now() + c_RetryDelayMs : Now();
}

int CThreadHelper::HandleOperations(CPluginHandler* handler, int refreshMinutes, bool flag)
{
    m_Handler = handler;
    m_LoopFlag = flag;
    // A handler type that keeps an offline copy of its calendar asked for
    // one (InitOfflineFile): it is made under the critical section, as every
    // calendar's storage work is.
    COffline* offline = nullptr;
    if (m_UseOffline)
    {
        wxCriticalSectionLocker lock(c_AccessCriticalSection);
        offline = new COffline(m_OfflineFile.GetFullPath());
    }
    m_Offline = offline;

    // Widened before the multiplication, since 35792 minutes or more would overflow a 32-bit int
    // in milliseconds. Zero or less turns the periodic refresh off.
    const long long interval = static_cast<long long>(refreshMinutes) * 60000;
    long long nextDue = Now() + interval;
    long long lastTick = Now();
    bool waiting = false;

    unsigned long long seen = 0;
    while (!ShouldQuit())
    {
        FlushOfflineQueue(handler, offline);
        WaitForWork(handler, seen, 1000);
        if (ShouldQuit())
            break;

        if (Now() - lastTick > c_SuspendGapMs)
        {
            if (handler)
                handler->Log(LOG_VERBOSE,
                             L"30 secs has passed since the last time check which possibly means "
                             L"that the computer was suspended. Wait for 5 secs before continue.");
            SleepUnlessQuit(c_ResumePauseMs);
        }
        lastTick = Now();

        while (!Vantorelle_HasStartupDelayPassed() && !ShouldQuit())
        {
            wxMilliSleep(100);
            FlushOfflineQueue(handler, offline);
        }
        if (ShouldQuit())
            break;

        // After a retry the whole online queue rests until nextDue, newly queued operations
        // included; the offline flush at the top of the loop still runs each round.
        if (waiting && Now() < nextDue)
            continue;

        bool refresh = false;
        // nextDue serves both refresh and retry, so a retry that is past due also brings a refresh
        // when the interval is positive. A read or refresh already queued makes another one
        // needless.
        if (interval > 0 && Now() > nextDue)
        {
            nextDue = Now() + interval;
            refresh = true;
            if (handler && !handler->HasOperation(true, ASYNC_OPERATION_READ) &&
                !handler->HasOperation(true, ASYNC_OPERATION_REFRESH))
                handler->CreateOperation(true, ASYNC_OPERATION_REFRESH, CIcalComponentArray());
        }

        FlushOfflineQueue(handler, offline);
        waiting = false;
        if (ShouldQuit() || !handler || handler->GetOperationCount(true) == 0)
            continue;

        RunPass(refresh, false, nextDue, waiting);
    }

    // Edits the user made must reach the calendar even when the program
    // quits right after them: carry out the writes and removals still queued.
    if (handler && !ShouldStopNow())
    {
        bool pending = handler->HasOperation(true, ASYNC_OPERATION_WRITE) ||
                       handler->HasOperation(true, ASYNC_OPERATION_REMOVE);
        if (pending)
            RunPass(false, true, nextDue, waiting);
    }

    if (offline)
    {
        // Saves what changed.
        wxCriticalSectionLocker lock(c_AccessCriticalSection);
        m_Offline = nullptr;
        delete offline;
    }

    // The flag is set under the mutex that QuitThread holds while testing m_Exited, so the wake-up
    // cannot fall between its test and its wait.
    wxMutexLocker lock(m_ConditionMutex);
    m_Exited = true;
    if (lock.IsOk())
        m_QuitCondition.Broadcast();
    return 0;
}

// nextDue and waiting are the loop's own variables, changed here only on a retry. The tray status
// is 2 during the pass, 1 when a retry is pending and 0 otherwise. Finalize is not called when
// Initialize asks for a retry.
void CThreadHelper::RunPass(bool refresh, bool drain, long long& nextDue, bool& waiting)
{
    CPluginHandler* handler = m_Handler;
    const wxString name = handler->m_Name;
    Vantorelle_SetTrayStatus(2, name);

    // Read once, so that Enter and Leave stay paired even if the flag changes during the pass.
    // Each way out of this method has to leave the section, or the other calendars' workers would
    // block.
    const bool locked = !m_NoCriticalSection;
    if (locked)
        c_AccessCriticalSection.Enter();

    unsigned int result = Initialize(m_Offline, refresh);
    if (result == OPERATION_RETRY)
    {
        ApplyRetryRule(nextDue);
        handler->SetLastReadTime(icaltime_null_time());
        if (locked)
            c_AccessCriticalSection.Leave();
        Vantorelle_SetTrayStatus(1, name);
        waiting = true;
        return;
    }

    for (;;)
    {
        // Taken out of the queue under its lock: from here on the operation
        // is the worker's, and a newer operation of the same item can no
        // longer destroy it while it is carried out.
        AsyncOperation* operation = handler->GetOperation(true, false);
        if (!operation)
            break;

        if (drain ? ShouldStopNow() : ShouldQuit())
        {
            // Left for the drain at the end of the loop, or for the handler
            // to report as not carried out.
            handler->PrependOperation(true, operation);
            if (!drain)
                result = OPERATION_OK;
            break;
        }

        switch (operation->type)
        {
        case ASYNC_OPERATION_READ:
        case ASYNC_OPERATION_REFRESH:
            if (drain)
            {
                // The break leaves only the switch, so a read met during the drain is deleted
                // below and the next operation is taken.
                result = OPERATION_OK;
                break;
            }
            {
                // Taken before the read starts, so a change made while ReadItems runs is newer
                // than the last read time stored afterwards.
                icaltimetype utcNow = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
                result = ReadItems(m_Offline, handler->GetLastReadTime(),
                                   operation->type == ASYNC_OPERATION_REFRESH);
                if (result == OPERATION_OK)
                {
                    // When the local clock runs ahead, the server's time is stored instead: with
                    // 10:05 here and 10:00 there, d holds five minutes and the last read time
                    // becomes 10:00. A local clock that is behind is left as it is.
                    if (!icaltime_is_null_time(m_ServerTime) && icaltime_is_valid_time(m_ServerTime) &&
                        m_ServerTime.year != 0 && icaltime_compare(utcNow, m_ServerTime) > 0)
                    {
                        const icaldurationtype d = icaltime_subtract(utcNow, m_ServerTime);
                        const wxString text = wxString::FromUTF8(icaldurationtype_as_ical_string(d));
                        if (d.days < 2)
                        {
                            utcNow = m_ServerTime;
                            handler->LogArgs(LOG_DEBUG, L"Adjusting the last read time by %s",
                                             static_cast<const wchar_t*>(text.wc_str()));
                        }
                        else
                            handler->LogArgs(LOG_DEBUG, L"Too large adjustment. Something is not right. (%s)",
                                             static_cast<const wchar_t*>(text.wc_str()));
                    }
                    handler->SetLastReadTime(utcNow);
                }
            }
            break;
        case ASYNC_OPERATION_WRITE:
            result = WriteItems(operation->components, m_Offline);
            break;
        case ASYNC_OPERATION_REMOVE:
            result = RemoveItems(operation->components);
            break;
        default:
            result = OPERATION_FAILED;
            break;
        }

        if (result == OPERATION_RETRY)
        {
            // Ownership returns to the queue here, so the break has to skip the delete below.
            handler->PrependOperation(true, operation);
            ApplyRetryRule(nextDue);
            handler->SetLastReadTime(icaltime_null_time());
            waiting = true;
            break;
        }
        // Failures get here too: an OPERATION_FAILED operation is dropped and the pass goes on
        // with the next one.
        delete operation;
    }

    Finalize();
    if (locked)
        c_AccessCriticalSection.Leave();
    Vantorelle_SetTrayStatus(result == OPERATION_RETRY ? 1 : 0, name);
}

void CThreadHelper::FlushOfflineQueue(CPluginHandler* handler, COffline* offline)
{
    // Only a loop with an offline store moves the offline queue into it.
    if (!offline)
        return;
    while (!ShouldQuit() && handler && handler->GetOperationCount(false) > 0)
    {
        AsyncOperation* operation = handler->GetOperation(false, false);
        if (!operation)
            break;
        if (ShouldQuit())
        {
            delete operation;
            break;
        }
        switch (operation->type)
        {
        case ASYNC_OPERATION_READ:
            offline->AddComponents(handler);
            break;
        case ASYNC_OPERATION_WRITE:
            for (icalcomponent* component : operation->components)
                offline->WriteComponent(component);
            break;
        case ASYNC_OPERATION_REMOVE:
            for (icalcomponent* component : operation->components)
                offline->RemoveComponent(component);
            break;
        default:
            break;
        }
        delete operation;
    }
    offline->SaveChanges(m_OfflineSaveFlag);
}

// Characters that file names or URIs treat specially become underscores first, then wxURI
// percent-escapes what it does not accept and the spaces are restored: "Work: a/b" passes through
// "Work_ a_b" and "Work_%20a_b" and ends as "Work_ a_b.ics" under folder.
wxFileName CThreadHelper::CreateOfflineFilePath(const wxString& folder, const wxString& name)
{
    wxString cleaned = name;
    for (const wchar_t c : {L'/', L':', L'*', L'?', L'<', L'>', L'|', L'\\', L'"'})
        cleaned.Replace(wxString(c), "_");
    wxURI uri(cleaned);
    cleaned = uri.BuildURI();
    cleaned.Replace("%20", " ");
    wxFileName file(cleaned);
    file.MakeAbsolute(folder);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, folder);
    file.SetExt("ics");
    return file;
}

// Has to run before HandleOperations, which reads m_UseOffline once at its start. Turning the
// offline copy off deletes a file left from earlier use, while m_OfflineFile still gets its path.
void CThreadHelper::InitOfflineFile(const wxString& folder, const wxString& name, bool useOffline)
{
    m_OfflineFile = CreateOfflineFilePath(folder, name);
    m_UseOffline = useOffline;
    if (!useOffline && m_OfflineFile.FileExists())
        wxRemoveFile(m_OfflineFile.GetFullPath());
}
