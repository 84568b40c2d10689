#pragma once

// Editors on real calendar files: the files read by the built-in handler
// into the real store, the control window that passes the calendars' write
// reports on, the program's own dialog layouts and pictures from the build,
// and message boxes and file dialogs answered by the test.
#include "../calendar/FileCalendarStore.h"
#include "../shell/ShellTestSupport.h"
#include "ProgramDialogs.h"
#include "AlarmManager.h"
#include "Clock.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "DialogComponent.h"
#include "DialogEvent.h"
#include "DialogMessage.h"
#include "TaskManager.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// The lines of one item of a calendar file (unfolded), from its BEGIN to its
// END, found by its UID.
inline std::vector<std::string> ItemLines(const std::string& file, const std::string& uid)
{
    std::istringstream in(file);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !all.empty())
            all.back() += line.substr(1);
        else
            all.push_back(line);
    }
    std::vector<std::string> item;
    bool inside = false;
    for (const std::string& each : all)
    {
        if (each == "BEGIN:VEVENT" || each == "BEGIN:VTODO")
        {
            inside = true;
            item.clear();
        }
        if (inside)
            item.push_back(each);
        if (inside && (each == "END:VEVENT" || each == "END:VTODO"))
        {
            inside = false;
            for (const std::string& property : item)
                if (property == "UID:" + uid)
                    return item;
        }
    }
    return std::vector<std::string>();
}

// The lines of the first list missing from the second and the other way
// round, each as "-line" or "+line".
inline std::vector<std::string> LineDiff(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> diff;
    for (const std::string& line : before)
        if (std::find(after.begin(), after.end(), line) == after.end())
            diff.push_back("-" + line);
    for (const std::string& line : after)
        if (std::find(before.begin(), before.end(), line) == before.end())
            diff.push_back("+" + line);
    return diff;
}

// The name before the first ":" or ";" of each diff line ("+SUMMARY").
inline std::vector<std::string> DiffNames(const std::vector<std::string>& diff)
{
    std::vector<std::string> names;
    for (const std::string& line : diff)
        names.push_back(line.substr(0, line.find_first_of(":;")));
    return names;
}

// The lines of an item's property (unfolded), by its name.
inline std::vector<std::string> Named(const std::vector<std::string>& item, const std::string& name)
{
    std::vector<std::string> found;
    for (const std::string& line : item)
        if (line.compare(0, name.size(), name) == 0 && (line[name.size()] == ':' || line[name.size()] == ';'))
            found.push_back(line);
    return found;
}

// The facts of one item (tests/data/editors/series_facts.py): its RRULEs,
// RDATEs and EXDATEs as read, and its first occurrences by dateutil; with a
// zone, the occurrences and the end also as the clock of that zone shows
// them.
inline std::vector<std::string> SeriesFacts(const wxString& path, const std::string& uid, int count = 12,
                                            const std::string& zone = std::string())
{
    std::vector<std::string> lines;
    const std::string command = "/usr/bin/python3 '" VT_TEST_DATA "/editors/series_facts.py' '" +
                                std::string(path.utf8_str()) + "' '" + uid + "' " + std::to_string(count) +
                                (zone.empty() ? std::string() : " '" + zone + "'") + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), pipe))
    {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// The facts of one kind ("OCC"), without the kind.
inline std::vector<std::string> Only(const std::vector<std::string>& facts, const std::string& kind)
{
    std::vector<std::string> found;
    for (const std::string& fact : facts)
        if (fact.compare(0, kind.size() + 1, kind + "|") == 0)
            found.push_back(fact.substr(kind.size() + 1));
    return found;
}

class EditorFixture : public testing::Test, protected FileCalendarStore
{
protected:
    EditorFixture() : FileCalendarStore(&m_Alarms) {}

    virtual const char* Zone() const { return "Europe/Berlin"; }
    virtual wxDateTime Now() const { return Local(2026, 3, 10, 10, 5); }

    void SetUp() override
    {
        m_TimeZone = std::make_unique<ScopedTimeZone>(Zone());
        m_Clock = std::make_unique<ScopedClock>(Now());
        CTimeConverter::Initialize();
        static bool handlers = false;
        if (!handlers)
        {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            wxXmlResource::Get()->InitAllHandlers();
            handlers = true;
        }
        static bool layouts = false;
        if (!layouts)
            layouts = wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/editors.xrs");
        ASSERT_TRUE(layouts);
        m_Services.m_Folders.m_Data = VT_BIN_DIR;
        CDialogMessage::SetAnswerHook(
            [this](CDialogMessage& box)
            {
                Shown shown;
                shown.heading = box.GetMessageTitle(0);
                shown.text = box.GetMessageText(0);
                for (int id : box.GetButtonIds())
                {
                    wxWindow* button = box.FindWindow(id);
                    shown.buttons.push_back(id);
                    if (button && !button->IsEnabled())
                        shown.disabled.push_back(id);
                }
                m_Shown.push_back(shown);
                // What happens elsewhere while the box is open (its modal
                // loop runs the program's events).
                if (m_WhileShown)
                    m_WhileShown(shown);
                if (m_Answers.empty())
                    return 5101;
                const int answer = m_Answers.front();
                m_Answers.pop_front();
                return answer;
            });
        m_Application.m_Store = &m_Store;
        m_Application.m_Alarms = &m_Alarms;
        m_Application.m_Tasks = &m_Tasks;
        m_Control = new CControlWindow;
        m_Services.m_ControlWindow = m_Control;
        RegisterDialogs();
    }

    void TearDown() override
    {
        for (CDialogComponent* editor : OpenEditors())
            editor->Destroy();
        Pump([] { return false; }, 50);
        // Boxes a calendar's worker asked for (write errors).
        CDialogMessage::DestroyWindows();
        CDialogMessage::SetAnswerHook(nullptr);
        if (m_Installed)
            RemoveCalendars(m_Services);
        m_Services.m_ControlWindow = nullptr;
        delete m_Control;
        SetShellDialogs(nullptr);
        CTimeConverter::Clear();
    }

    // The program's own editors are what the control window opens.
    void RegisterDialogs()
    {
        static CProgramDialogs dialogs;
        SetShellDialogs(&dialogs);
    }

    // The calendars named, each a file of its own with the given items;
    // global is text of the settings file's global group.
    void Install(const std::vector<std::pair<std::string, std::string>>& calendars, const std::string& global = "",
                 const std::vector<std::string>& readOnly = {})
    {
        std::vector<FileCalendar> files;
        for (const auto& calendar : calendars)
        {
            const wxString path = m_Services.m_Root.Path() + wxString::FromUTF8(calendar.first.c_str()) + ".ics";
            ASSERT_TRUE(WriteFile(path, c_Header + calendar.second + c_Footer));
            m_Paths[calendar.first] = path;
            FileCalendar file;
            file.name = calendar.first;
            file.path = path;
            file.readOnly = std::find(readOnly.begin(), readOnly.end(), calendar.first) != readOnly.end();
            files.push_back(file);
        }
        // The calendars are read at once, not after the program's start-up
        // delay.
        ASSERT_TRUE(InstallCalendars(m_Services, files, "[GlobalSettings]\nStartupDelaySecs=0\n" + global));
        m_Installed = true;
        Reload();
    }

    // The store reads every calendar afresh.
    void Reload()
    {
        m_Store.Clear(wxString(), false);
        size_t expected = 0;
        for (const auto& path : m_Paths)
        {
            const std::string text = ReadFile(path.second);
            for (const char* kind : {"BEGIN:VEVENT", "BEGIN:VTODO"})
                for (size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1))
                    expected++;
            ASSERT_TRUE(m_Store.FindHandler(wxString::FromUTF8(path.first.c_str()))->Read());
        }
        ASSERT_TRUE(Pump([&] { return Arrived() >= expected; }));
        bool written = true;
        m_Store.FlushComponents(written);
    }

    // Another program writes the calendar's file anew with these items; the
    // calendar reads it again (as its monitor would have it) and the store
    // merges what changed, as the control window's tick does, until
    // `merged` holds: items that left the file leave the store, and those
    // changed get their new copies.
    void RewriteByAnotherProgram(const std::string& calendar, const std::string& items,
                                 const std::function<bool()>& merged)
    {
        ASSERT_TRUE(WriteFile(m_Paths[calendar], c_Header + items + c_Footer));
        CCalendarHandler* handler = m_Store.FindHandler(wxString::FromUTF8(calendar.c_str()));
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->Reread());
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return merged();
            }));
    }

    // Handles what was posted until the condition holds; false when it did
    // not within ten seconds (or the given milliseconds).
    bool Pump(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Waits until the calendar's file changed from what it was.
    bool FileChanged(const std::string& calendar, const std::string& before)
    {
        return Pump([&] { return ReadFile(m_Paths[calendar]) != before; });
    }

    std::string File(const std::string& calendar) { return ReadFile(m_Paths[calendar]); }

    std::vector<CDialogComponent*> OpenEditors() const
    {
        std::vector<CDialogComponent*> editors;
        for (IComponentEditor* editor : m_Control->m_Dialogs)
            if (CDialogComponent* dialog = dynamic_cast<CDialogComponent*>(editor))
                if (!dialog->IsBeingDeleted())
                    editors.push_back(dialog);
        return editors;
    }

    // ---- acting on an editor as a user would ----
    template <typename T>
    static T* Field(CDialogComponent* editor, int id)
    {
        return dynamic_cast<T*>(editor->GetField(id));
    }
    // Typing: the text changes and the control tells its window.
    static void Type(CDialogComponent* editor, int id, const wxString& text)
    {
        wxTextEntry* entry = dynamic_cast<wxTextEntry*>(editor->GetField(id));
        ASSERT_NE(entry, nullptr) << id;
        entry->SetValue(text);
    }
    static void PickDate(CDialogComponent* editor, int id, const wxDateTime& date)
    {
        wxDatePickerCtrl* picker = Field<wxDatePickerCtrl>(editor, id);
        ASSERT_NE(picker, nullptr);
        picker->SetValue(date);
        wxDateEvent event(picker, date, wxEVT_DATE_CHANGED);
        picker->GetEventHandler()->ProcessEvent(event);
    }
    // Chooses a time from the list, or types one and leaves the box.
    static void PickTime(CDialogComponent* editor, int id, const wxString& text)
    {
        wxComboBox* box = Field<wxComboBox>(editor, id);
        ASSERT_NE(box, nullptr);
        const int entry = box->FindString(text, true);
        if (entry != wxNOT_FOUND)
        {
            box->SetSelection(entry);
            wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
            event.SetEventObject(box);
            event.SetInt(entry);
            box->GetEventHandler()->ProcessEvent(event);
            return;
        }
        box->SetValue(text);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, box->GetId());
        leave.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(leave);
    }
    static void Tick(CDialogComponent* editor, int id, bool value)
    {
        wxCheckBox* box = Field<wxCheckBox>(editor, id);
        ASSERT_NE(box, nullptr);
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(value ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // A choice from a drop-down list, a number set in a spin control, a
    // radio button chosen: each tells its window as the user's would.
    static void Select(wxComboBox* box, int entry)
    {
        ASSERT_NE(box, nullptr);
        box->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(entry);
        box->GetEventHandler()->ProcessEvent(event);
    }
    static void Select(CDialogComponent* editor, int id, int entry)
    {
        Select(Field<wxComboBox>(editor, id), entry);
    }
    static void Spin(wxSpinCtrl* spin, int value)
    {
        ASSERT_NE(spin, nullptr);
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        spin->GetEventHandler()->ProcessEvent(event);
    }
    static void Spin(CDialogComponent* editor, int id, int value)
    {
        Spin(Field<wxSpinCtrl>(editor, id), value);
    }
    static void Radio(CDialogComponent* editor, int id)
    {
        wxRadioButton* radio = Field<wxRadioButton>(editor, id);
        ASSERT_NE(radio, nullptr) << id;
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    static void Choose(CDialogComponent* editor, int id, int selection)
    {
        wxChoice* choice = Field<wxChoice>(editor, id);
        ASSERT_NE(choice, nullptr);
        choice->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(selection);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    // A button press or a menu command of the editor.
    static void Press(CDialogComponent* editor, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(editor->FindWindow(id));
        editor->GetEventHandler()->ProcessEvent(event);
    }
    static void Menu(CDialogComponent* editor, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    static bool MenuEnabled(CDialogComponent* editor, int id)
    {
        wxMenuBar* bar = editor->GetMenuBar();
        return bar && bar->FindItem(id) && bar->IsEnabled(id);
    }
    static wxString Text(CDialogComponent* editor, int id)
    {
        wxTextEntry* entry = dynamic_cast<wxTextEntry*>(editor->GetField(id));
        return entry ? entry->GetValue() : wxString();
    }
    static wxDateTime Date(CDialogComponent* editor, int id)
    {
        wxDatePickerCtrl* picker = Field<wxDatePickerCtrl>(editor, id);
        return picker ? picker->GetValue() : wxDateTime();
    }

    // What a message box showed.
    struct Shown
    {
        wxString heading;
        wxString text;
        std::vector<int> buttons;
        std::vector<int> disabled;
    };

    std::unique_ptr<ScopedTimeZone> m_TimeZone;
    std::unique_ptr<ScopedClock> m_Clock;
    FakeCoreServices m_Services;
    FakeShellApplication m_Application;
    CAlarmManager m_Alarms;
    CTaskManager m_Tasks;
    CControlWindow* m_Control = nullptr;
    std::map<std::string, wxString> m_Paths;
    bool m_Installed = false;
    std::deque<int> m_Answers;
    std::vector<Shown> m_Shown;
    std::function<void(const Shown&)> m_WhileShown;
};
