// The worker loop of a handler type that keeps an offline copy of its
// calendar: the loop makes the offline store, moves the handler's offline
// queue into it, hands it to every storage operation and saves it when it
// ends.
#include "CalendarFileSupport.h"
#include "CalendarTestSupport.h"
#include "Offline.h"
#include "PluginHandler.h"
#include "TestSupport.h"
#include "ThreadHelper.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// A network-like calendar whose storage work only notes which offline store
// it was given; a read hands the offline copy's items to the store.
class OfflineThread : public wxThread, public CThreadHelper
{
public:
    OfflineThread(CPluginHandler* handler, const wxString& folder)
        : wxThread(wxTHREAD_JOINABLE), m_Handler(handler)
    {
        InitOfflineFile(folder, "Shared: team/calendar", true);
    }

    unsigned int Initialize(COffline* offline, bool) override { return Note(offline); }
    unsigned int Finalize() override { return OPERATION_OK; }
    unsigned int ReadItems(COffline* offline, const icaltimetype&, bool) override { return Note(offline); }
    unsigned int WriteItems(icalcomponent*, COffline* offline) override { return Note(offline); }
    unsigned int RemoveItems(icalcomponent*) override { return OPERATION_OK; }

    wxString OfflineFile() const { return m_OfflineFile.GetFullPath(); }
    std::set<COffline*> Given()
    {
        wxMutexLocker lock(m_Mutex);
        return m_Given;
    }
    size_t Calls()
    {
        wxMutexLocker lock(m_Mutex);
        return m_Calls;
    }

protected:
    ExitCode Entry() override
    {
        HandleOperations(m_Handler, 0, false);
        return 0;
    }

private:
    unsigned int Note(COffline* offline)
    {
        wxMutexLocker lock(m_Mutex);
        m_Given.insert(offline);
        ++m_Calls;
        return OPERATION_OK;
    }

    CPluginHandler* m_Handler;
    wxMutex m_Mutex;
    std::set<COffline*> m_Given;
    size_t m_Calls = 0;
};

CIcalComponentArray Items(std::initializer_list<const char*> uids)
{
    CIcalComponentArray items;
    for (const char* uid : uids)
        items.push_back(MakeEvent(uid, uid));
    return items;
}

void Free(CIcalComponentArray& items)
{
    for (icalcomponent* item : items)
        icalcomponent_free(item);
}
} // namespace

TEST(ThreadHelperOffline, TheLoopKeepsTheOfflineCopyOfItsCalendar)
{
    FakeCoreServices services;
    TestReceiver receiver;
    services.m_ControlWindow = &receiver;
    TestStore store;
    CPluginHandler handler(nullptr, L"Shared", L"Network");
    handler.m_OfflineEnabled = true;

    OfflineThread* thread = new OfflineThread(&handler, services.m_Root.Path());
    // The name is made safe for a file name in the given folder.
    EXPECT_TRUE(thread->OfflineFile().StartsWith(services.m_Root.Path()));
    EXPECT_TRUE(thread->OfflineFile().EndsWith("Shared_ team_calendar.ics")) << thread->OfflineFile();
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);

    // Writes and removals go to the offline copy as well as online.
    CIcalComponentArray written = Items({"a", "b", "c"});
    handler.Write(written);
    Free(written);
    CIcalComponentArray removed = Items({"b"});
    handler.Remove(removed);
    Free(removed);
    ASSERT_TRUE(WaitFor(receiver, [&] { return handler.GetOperationCount(false) == 0 && thread->Calls() >= 2; }));

    // A read hands the offline copy's items to the store for the calendar.
    handler.Read();
    ASSERT_TRUE(WaitFor(receiver, [&] { return store.Count() >= 2; }));
    EXPECT_EQ(store.Uids(), (std::vector<std::string>{"a", "c"}));

    // Every operation was given the one offline store the loop made.
    const std::set<COffline*> given = thread->Given();
    EXPECT_EQ(given.size(), 1u);
    EXPECT_EQ(given.count(nullptr), 0u);
    thread->QuitThread(thread);
    delete thread;

    // The file holds the offline copy, saved when the loop ended.
    COffline reopened(services.m_Root.Path() + "Shared_ team_calendar.ics");
    TestStore again;
    reopened.AddComponents(&handler);
    std::vector<std::string> uids = again.Uids();
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<std::string>{"a", "c"}));
}

TEST(ThreadHelperOffline, OperationsGetTheStoreOnlyWhenTheHandlerTypeKeepsOne)
{
    FakeCoreServices services;
    TestReceiver receiver;
    services.m_ControlWindow = &receiver;
    for (bool keeps : {true, false})
    {
        SCOPED_TRACE(keeps ? "keeps an offline copy" : "keeps none");
        CPluginHandler handler(nullptr, L"Shared", L"Network");
        OfflineThread* thread = new OfflineThread(&handler, services.m_Root.Path());
        if (!keeps)
            thread->InitOfflineFile(services.m_Root.Path(), "Shared: team/calendar", false);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        CIcalComponentArray written = Items({"a"});
        handler.Write(written);
        Free(written);
        ASSERT_TRUE(WaitFor(receiver, [&] { return thread->Calls() >= 2; }));
        const std::set<COffline*> given = thread->Given();
        thread->QuitThread(thread);
        delete thread;
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(*given.begin() != nullptr, keeps);
    }
}
