#include "MainThreadCall.h"

#include "CoreServices.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
struct PendingCall
{
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_Finished = false;
    bool m_Ran = false;
};

// Shared by every copy of the queued request. It goes when the last copy
// goes: after the request ran, or when the toolkit deleted it unhandled
// because the window was destroyed. Either way the waiting thread is
// released.
struct Release
{
    explicit Release(std::shared_ptr<PendingCall> call) : m_Call(std::move(call)) {}
    ~Release()
    {
        std::lock_guard<std::mutex> lock(m_Call->m_Lock);
        m_Call->m_Finished = true;
        m_Call->m_Done.notify_all();
    }
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

    std::shared_ptr<PendingCall> m_Call;
};
} // namespace

bool RunOnMainThread(const std::function<void()>& work)
{
    if (wxThread::IsMain())
    {
        work();
        return true;
    }
    ICoreServices* services = GetCoreServices();
    wxEvtHandler* window = services ? services->GetControlWindow() : nullptr;
    if (!window)
        return false;

    auto call = std::make_shared<PendingCall>();
    auto release = std::make_shared<Release>(call);
    // `work` may refer to this thread's locals: it runs only while this
    // thread waits below.
    window->CallAfter(
        [release, &work]
        {
            work();
            std::lock_guard<std::mutex> lock(release->m_Call->m_Lock);
            release->m_Call->m_Ran = true;
        });
    release.reset();

    std::unique_lock<std::mutex> lock(call->m_Lock);
    call->m_Done.wait(lock, [&] { return call->m_Finished; });
    return call->m_Ran;
}
