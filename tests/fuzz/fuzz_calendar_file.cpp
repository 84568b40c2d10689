// Calendar files as the iCalendar calendar reads and writes them: whatever
// the file holds, reading it does not crash, and a write either leaves the
// file exactly as it was (reported as failed) or is found again, with every
// item read before, when the file is read anew.
#include "CalendarFileSupport.h"
#include "FuzzSupport.h"
#include "iCalendarHandler.h"
#include "iCalendarThread.h"

#include <wx/app.h>
#include <wx/filename.h>

#include <algorithm>
#include <memory>

namespace
{
const char* const c_NewUid = "fuzz-new-item";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeCoreServices& services = fuzz::Services();
    static TestReceiver receiver;
    static TestStore store;
    services.m_ControlWindow = &receiver;
    static const wxString folder = services.GetPath(PATH_SETTINGS) + "calendars/";
    static bool made = wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString path = folder + "fuzz.ics";
    const std::string bytes = fuzz::Bytes(data, size);
    if (!made || !WriteFile(path, bytes))
        fuzz::Fail("cannot write the input");

    fuzz::ScopedZones zones;

    CiCalendarHandler handler(nullptr, L"Fuzz", L"iCalendar Format");
    handler.m_Filename = path;
    auto* settings = new iCalendarSettings;
    settings->fileName = path;
    CiCalendarThread thread(&handler, settings);

    store.Clear();
    thread.ReadItems(nullptr, icaltime_null_time(), false);
    std::vector<std::string> before = store.Uids();

    icalcomponent* item = icalcomponent_new_vevent();
    icalcomponent_set_uid(item, c_NewUid);
    icalcomponent_set_summary(item, "written by the fuzzer");
    icalcomponent_set_dtstart(item, icaltime_from_string("20250310T100000Z"));
    icalcomponent_set_dtend(item, icaltime_from_string("20250310T110000Z"));
    CIcalComponentArray batch{item};
    receiver.Clear();
    thread.WriteItems(batch, nullptr);
    icalcomponent_free(item);
    // The write report is queued to the control window; the toolkit's
    // console application (no wxApp here) hands it over.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    const std::vector<TestReceiver::Request> reports = receiver.Of(CUSTOM_EVENT_EVENT_WRITTEN);
    const bool written = !reports.empty() && reports.back().extraLong != 0;

    const std::string after = ReadFile(path);
    if (!written)
    {
        if (after != bytes)
            fuzz::Fail("a refused write changed the file", after);
        return 0;
    }

    store.Clear();
    thread.ReadItems(nullptr, icaltime_null_time(), false);
    std::vector<std::string> reread = store.Uids();
    std::sort(before.begin(), before.end());
    std::sort(reread.begin(), reread.end());
    if (std::find(reread.begin(), reread.end(), c_NewUid) == reread.end())
        fuzz::Fail("a write reported as done is gone on reload", after);
    // The new item aside, everything read before is read again.
    reread.erase(std::find(reread.begin(), reread.end(), c_NewUid));
    if (!std::includes(reread.begin(), reread.end(), before.begin(), before.end()))
        fuzz::Fail("items read before the write are gone after it",
                   fuzz::Lines(before) + "--\n" + fuzz::Lines(reread));
    store.Clear();
    return 0;
}
