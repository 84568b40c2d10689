/*
 * Stands in for the application and its dialogs by two fakes that register themselves globally
 * when constructed, so code under test reaches them through the usual global access. A test sets
 * the answer members first, runs the code, then compares the recorded calls in order. Around them,
 * solid pictures are turned into PNG bytes and packed into a resource archive, and calendar files
 * are read back by an outside Python script whose output is filtered by UID and property. Work
 * that arrives as posted events is driven by a pump loop with a time limit.
 */
#pragma once

// Helpers of the shell tests: a resource archive written for the case.

#include "Action.h"
#include "CoreServices.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/variant.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The PNG bytes of a picture.
inline std::string PngBytes(const wxImage& image)
{
    // SaveFile needs the PNG image handler to be registered; if saving fails, the caller gets an
    // empty string.
    wxMemoryOutputStream png;
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG))
        return std::string();
    // The string is sized first because CopyTo fills an existing buffer and does not grow it.
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// Writes "resources.zrc" into the resource folder of the services with the
// entries given (names below "res/"); the archive handler is registered
// once. False when the archive could not be written.
inline bool WriteResourceArchive(const ICoreServices& services, const std::map<std::string, std::string>& entries)
{
    // Shared by all callers in the process, since the function is inline. wxFileSystem takes
    // ownership of the handler, so it is not deleted here.
    static bool registered = false;
    if (!registered)
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }
    // The file name is appended directly, so the path from the services has to end with a
    // separator.
    const wxString folder = services.GetPath(PATH_RESOURCES);
    // With wxPATH_MKDIR_FULL missing parents are made too and an existing folder counts as
    // success, so the function can be called repeatedly.
    if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
        return false;
    // Mode "wb" truncates, so each call replaces the whole archive; entries of an earlier call are
    // not kept.
    wxFFileOutputStream file(folder + "resources.zrc", "wb");
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file);
    for (const auto& entry : entries)
    {
        // Starting an entry also ends the one before it. A key "a/b.png" is stored as
        // "res/a/b.png"; the map yields the names sorted and without duplicates.
        if (!zip.PutNextEntry("res/" + wxString::FromUTF8(entry.first.c_str())))
            return false;
        zip.Write(entry.second.data(), entry.second.size());
    }
    // The zip stream closes first because closing writes the central directory through the file
    // stream; without it the archive could not be opened.
    return zip.Close() && file.Close();
}

// A picture of one colour with an opaque alpha plane.
inline wxImage SolidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    // A new image has no alpha plane. InitAlpha adds one and, as no mask is set, fills it as fully
    // opaque.
    image.InitAlpha();
    return image;
}

// The application object as the control window sees it: the services the
// test hands in, and a record of the operations asked for.
class FakeShellApplication : public IShellApplication
{
public:
    FakeShellApplication() { SetShellApplication(this); }
    ~FakeShellApplication() override
    {
        // Unregisters only itself: if a second fake was constructed after this one, it stays
        // registered when this one goes.
        if (GetShellApplication() == this)
            SetShellApplication(nullptr);
    }

    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CAlarmManager* GetAlarmManager() override { return m_Alarms; }
    CTaskManager* GetTaskManager() override { return m_Tasks; }
    CSkinManager* GetSkinManager() override { return m_Skins; }
    SkinData* GetSkinData() override { return m_SkinData; }
    CWindowManager* GetWindowManager() override { return m_WindowManager; }
    // Records the flag and reports success; no settings are read.
    bool RefreshSettings(bool full) override
    {
        m_Refreshes.push_back(full);
        return true;
    }
    bool IsBusy() const override { return m_Busy; }
    void RedrawAll(bool force, bool monthChangeOnly) override { m_Redraws.push_back({force, monthChangeOnly}); }
    // Counts as a redraw of all windows.
    void RedrawChanged() override { RedrawAll(false, false); }
    // Keeps only the window pointer; the force flag is dropped and the point is left as the caller
    // passed it.
    bool RedrawOne(CWindowContainer* window, bool force, wxPoint&) override
    {
        m_RedrawnOne.push_back(window);
        return true;
    }
    wxDateTime GetDisplayMonth() const override { return m_DisplayMonth; }
    void SetDisplayMonth(const wxDateTime& date) override
    {
        // Reduced to the first of the month, so 17 March 2030 is stored as 1 March 2030. The date
        // must be valid. The counter rises even when the month stays the same.
        m_DisplayMonth = wxDateTime(1, date.GetMonth(), date.GetYear());
        ++m_DisplayMonthSets;
    }
    // A null action is recorded as an empty name, so the number of entries still equals the number
    // of calls.
    void ExecuteAction(const Action* action) override { m_Actions.push_back(action ? action->m_Name : wxString()); }
    wxVector<CWindowContainer*> FindWindows(const wxString& id) override
    {
        // The id is only recorded; the answer is m_Found whatever was asked for.
        m_FoundIds.push_back(id);
        return m_Found;
    }
    void ShowHelp(const wxString& section) override { m_Help.push_back(section); }
    void SetStartTime(long long seconds) override { m_StartTime = seconds; }
    void RequestExit() override { ++m_Exits; }

    // The pointers from here to the window manager are borrowed: the test owns the objects and
    // must keep them alive while they are in use.
    CCalendarManager* m_Store = nullptr;
    CAlarmManager* m_Alarms = nullptr;
    CTaskManager* m_Tasks = nullptr;
    CSkinManager* m_Skins = nullptr;
    SkinData* m_SkinData = nullptr;
    CWindowManager* m_WindowManager = nullptr;
    bool m_Busy = false;
    std::vector<bool> m_Refreshes;
    std::vector<std::pair<bool, bool>> m_Redraws;
    std::vector<CWindowContainer*> m_RedrawnOne;
    // Invalid until a test or SetDisplayMonth gives it a value.
    wxDateTime m_DisplayMonth;
    int m_DisplayMonthSets = 0;
    std::vector<wxString> m_Actions;
    wxVector<CWindowContainer*> m_Found;
    std::vector<wxString> m_FoundIds;
    std::vector<wxString> m_Help;
    long long m_StartTime = 0;
    int m_Exits = 0;
};

// The dialogs of the later libraries: each request is recorded; none opens.
class FakeShellDialogs : public IShellDialogs
{
public:
    FakeShellDialogs() { SetShellDialogs(this); }
    // Clears the registration without comparing, unlike the application fake, so keep only one of
    // these alive at a time.
    ~FakeShellDialogs() override { SetShellDialogs(nullptr); }

    wxTopLevelWindow* CreateDialog(eDialog kind) override
    {
        m_Calls.push_back(wxString::Format("dialog %d", static_cast<int>(kind)));
        return nullptr;
    }
    wxTopLevelWindow* CreateEventEditor(CalendarComponent* item, const wxDateTime* date, bool dayOnly,
                                        const wxString& windowReference) override
    {
        // A null or invalid date is written as "none". A new event on 5 March 2030 at 09:00, day
        // only, with reference "w" gives "event new 2030-03-05T09:00:00 1 w".
        m_Calls.push_back(wxString::Format("event %s %s %d %s", item ? "item" : "new",
                                           date && date->IsValid() ? date->FormatISOCombined() : wxString("none"),
                                           dayOnly ? 1 : 0, windowReference));
        return nullptr;
    }
    wxTopLevelWindow* CreateTodoEditor(CalendarComponent* item, eTodoListSorting grouping,
                                       const wxVariant* groupValue, const wxString& windowReference,
                                       const wxString& parentUid) override
    {
        m_Calls.push_back(wxString::Format("todo %s %d %s %s %s", item ? "item" : "new", static_cast<int>(grouping),
                                           groupValue && !groupValue->IsNull() ? groupValue->MakeString() : wxString("none"),
                                           windowReference, parentUid));
        return nullptr;
    }
    wxWindow* ShowSkinSettings(wxWindow*, const wxString& title, const wxString& skin, const wxString& window,
                               int flags) override
    {
        // The flags are in hexadecimal with a prefix: 16 appears as "0x10", while 0 appears as
        // plain "0".
        m_Calls.push_back(wxString::Format("settings %s %s %s %#x", title, skin, window, flags));
        return nullptr;
    }
    bool StoreSkinSettings(wxObject* dialog) override
    {
        m_Calls.push_back("store");
        return dialog != nullptr;
    }
    bool Install(const wxString& file, bool quiet) override
    {
        m_Calls.push_back(wxString::Format("install %s %d", file, quiet ? 1 : 0));
        return true;
    }
    void OrganizeBackups(const wxString& folder, int keep, bool replaceToday) override
    {
        // The suffix appears when today's backup is not to be replaced, as in "backups /b 5 keep
        // today".
        m_Calls.push_back(wxString::Format("backups %s %d%s", folder, keep, replaceToday ? "" : " keep today"));
    }
    bool CreateBackup(const wxString& path) override
    {
        m_Calls.push_back("backup " + path);
        return true;
    }
    bool RestoreBackup(const wxString& path) override
    {
        m_Calls.push_back("restore " + path);
        return true;
    }
    wxWizard* CreateCalendarWizard(wxWindow*, const CCalendarArray& rows) override
    {
        m_Calls.push_back(wxString::Format("wizard %zu", rows.size()));
        return nullptr;
    }
    // Neither this nor the handler request below leaves an entry in m_Calls.
    void ShowCalendarWizard(wxWizard*) override {}
    CCalendarHandler* TakeCalendarWizardHandler(wxWizard*) override { return nullptr; }
    wxString GetLatestBackup(const wxString& folder) override
    {
        m_Calls.push_back("latest " + folder);
        return wxString();
    }
    bool ExtractBackedUpSettings() override
    {
        m_Calls.push_back("extract");
        return false;
    }
    bool ExtractBackedUpSettings(const wxString& backup, const wxString& target) override
    {
        m_Calls.push_back("extract " + backup + " " + target);
        return false;
    }
    // Answers with m_LayoutAnswer when m_LayoutConfirmed.
    bool EditEditorLayout(wxWindow*, const wxString& kind, wxString& layout) override
    {
        // Logged before the answer is assigned, so the entry holds the layout the caller passed
        // in.
        m_Calls.push_back("layout " + kind + " " + layout);
        if (!m_LayoutConfirmed)
            return false;
        layout = m_LayoutAnswer;
        return true;
    }
    void PrintComponent(CalendarComponent* item, wxWindow*) override
    {
        m_Calls.push_back(wxString::Format("print %s", item ? "item" : "none"));
    }
    void PrintComponents(wxWindow*, const wxArrayString& listed, const wxArrayString& selected, bool events) override
    {
        m_Calls.push_back(wxString::Format("print %zu %zu %d", listed.size(), selected.size(), events ? 1 : 0));
    }
    int ChangeFields(wxWindow*, const std::vector<CalendarComponent*>& items, bool events) override
    {
        m_Calls.push_back(wxString::Format("change fields %d %s", static_cast<int>(items.size()),
                                           events ? "events" : "tasks"));
        // Answers as if the user had cancelled, so callers see no change to the items.
        return wxID_CANCEL;
    }
    bool AskDayRange(wxWindow*, wxDateTime&, wxDateTime&) override
    {
        m_Calls.push_back("day range");
        return false;
    }
    bool ImportFile(CCalendarHandler*, const wxString& path, wxWindow*, bool quiet) override
    {
        m_Calls.push_back(wxString::Format("import %s %d", path, quiet ? 1 : 0));
        return true;
    }
    bool BackUpTo(const wxString& path, wxArrayString&, wxString&) override
    {
        // The same text as CreateBackup records; the log does not tell the two apart. RestoreFrom
        // and RestoreBackup share theirs likewise.
        m_Calls.push_back("backup " + path);
        return true;
    }
    bool RestoreFrom(wxWindow*, const wxString& path, wxString&, int& written) override
    {
        m_Calls.push_back("restore " + path);
        // Success with nothing written; the text parameter is left untouched.
        written = 0;
        return true;
    }

    std::vector<wxString> m_Calls;
    bool m_LayoutConfirmed = false;
    wxString m_LayoutAnswer;
};

// The facts of a calendar file as python3's icalendar module reads them
// (tests/data/shell/ics_facts.py): one "UID|NAME|value|TZID" line each.
// More property names may be asked for (extra, separated by spaces).
inline std::vector<std::string> IcsFacts(const wxString& path, const std::string& extra = std::string())
{
    std::vector<std::string> lines;
    // VT_TEST_DATA has to be a string literal to join its neighbours. The extra names stay
    // unquoted so that the shell splits them into separate arguments. Error output is merged in,
    // so a script failure shows up among the returned lines.
    const std::string command = "/usr/bin/python3 '" VT_TEST_DATA "/shell/ics_facts.py' '" +
                                std::string(path.utf8_str()) + "' " + extra + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    std::string line;
    while (fgets(buffer, sizeof(buffer), pipe))
    {
        line = buffer;
        // Strips both LF and CRLF endings; a blank line stays in the result as an empty string.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// The facts of one UID and property name, in file order.
inline std::vector<std::string> FactsOf(const std::vector<std::string>& facts, const std::string& uid,
                                        const std::string& name)
{
    std::vector<std::string> found;
    // The closing bar makes the name match whole: "DTSTART" does not match "DTSTART2". What
    // follows the prefix is returned, so "u|SUMMARY|Lunch|" yields "Lunch|", with the TZID field
    // still attached.
    const std::string prefix = uid + "|" + name + "|";
    for (const std::string& line : facts)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

// Handles the events posted to the application until the condition holds;
// false when it did not within ten seconds.
inline bool PumpPostedUntil(const std::function<bool()>& condition)
{
    // The steady clock keeps the limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        // Events are handled before the test of the condition, so one already queued can satisfy
        // it without a wait, and the condition is checked at least once.
        wxTheApp->ProcessPendingEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Gives worker threads time to post their events instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
