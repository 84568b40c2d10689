/*
 * Gives tests a controlled environment: throwaway folders, a switched time zone, scripted answers
 * in place of dialogs, and checks run without root. The fake services register themselves when
 * built, so program code that asks for the core services reaches them. A box or dialog call
 * records what was asked, runs the test's one-time callback, and only then reads its answer, so
 * the callback can inspect the record or change the answer. File dialogs go through the program's
 * own RunFileDialog, with only the asking step replaced. The folder and time zone objects undo
 * their changes on destruction, so they must outlive whatever relies on them.
 */
#include "TestSupport.h"

#include "Clock.h"
#include "TimeConverter.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder()
{
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X characters in place, so the
    // pattern has to be a writable string, and afterwards it holds the real folder name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vt-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = wxString::FromUTF8(pattern) + "/";
}

TempFolder::~TempFolder()
{
    // Make everything writable again so that tests that locked files down can
    // still be cleaned up.
    std::string cmd = "chmod -R u+rwX '" + std::string(m_Path.utf8_str()) + "' 2>/dev/null; rm -rf '" +
                      std::string(m_Path.utf8_str()) + "'";
    if (system(cmd.c_str()) != 0)
    {
        // nothing more to do: a leftover temporary folder is harmless
    }
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    const char* previous = getenv("TZ");
    // Kept apart from the text because an unset TZ and an empty one mean different things and must
    // be restored differently. The old value is copied before setenv, which may invalidate the
    // pointer from getenv.
    m_HadPrevious = previous != nullptr;
    if (previous)
        m_Previous = previous;
    setenv("TZ", zone, 1);
    tzset();
    CTimeConverter::LocalZoneChanged();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_HadPrevious)
        setenv("TZ", m_Previous.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library must reread TZ before the converter is told, here as in the constructor;
    // otherwise the converter could work from the zone just left.
    tzset();
    CTimeConverter::LocalZoneChanged();
}

namespace
{
FakeCoreServices::ShownMessage Record(const wxString& kind, const wxString& title, const wxString& message, long style,
                                      wxWindow* parent,
                                      const std::vector<std::pair<int, wxString>>& buttons = {},
                                      const wxArrayString& choices = wxArrayString())
{
    FakeCoreServices::ShownMessage shown;
    shown.m_Kind = kind;
    shown.m_Title = title;
    shown.m_Message = message;
    shown.m_Style = style;
    shown.m_Parent = parent;
    shown.m_Buttons = buttons;
    shown.m_Choices = choices;
    return shown;
}
} // namespace

MadeFileDialog ReadFileDialog(wxFileDialog& dialog)
{
    MadeFileDialog made;
    GtkWidget* widget = dialog.GetHandle();
    made.m_Save = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(widget)) == GTK_FILE_CHOOSER_ACTION_SAVE;
    made.m_ToolkitAsksToReplace = gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(widget));
    made.m_Title = wxString::FromUTF8(gtk_window_get_title(GTK_WINDOW(widget)));
    made.m_Style = dialog.GetWindowStyle();
    // GTK loads a folder after the dialog shows; until then the toolkit
    // keeps what it was given.
    made.m_Folder = dialog.GetDirectory();
    // wxWidgets does not allow GetFilename on a dialog with multiple selection, so m_File stays
    // empty for those.
    if (!dialog.HasFlag(wxFD_MULTIPLE))
        made.m_File = dialog.GetFilename();
    made.m_Wildcard = dialog.GetWildcard();
    return made;
}

FakeCoreServices::FakeCoreServices()
{
    m_Folders.m_Program = m_Root.Path() + "program/";
    m_Folders.m_Settings = m_Root.Path() + "settings/";
    // The log shares the settings folder. The backups folder is only named here, not created.
    m_Folders.m_Log = m_Folders.m_Settings;
    m_Folders.m_Backups = m_Folders.m_Settings + "backups/";
    wxFileName::Mkdir(m_Folders.m_Program, 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(m_Folders.m_Settings, 0700, wxPATH_MKDIR_FULL);
    m_StartTime = CClock::SteadyMillis() / 1000;
    // Registered last, when the folders exist and the start time (whole seconds, so 12345 ms gives
    // 12) is set.
    SetCoreServices(this);
}

FakeCoreServices::~FakeCoreServices()
{
    // A fake built later may have taken over the registration; that one must stay in place.
    if (GetCoreServices() == this)
        SetCoreServices(nullptr);
}

void FakeCoreServices::RunWhileShown()
{
    std::function<void()> meanwhile;
    // Emptied before the call, so a box that the callback itself opens does not run it again, and
    // the callback may set a new one for the next box.
    meanwhile.swap(m_WhileShown);
    if (meanwhile)
        meanwhile();
}

int FakeCoreServices::ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message)
{
    m_Messages.push_back(Record("question", title, message, 0, parent));
    RunWhileShown();
    return m_QuestionAnswer;
}

int FakeCoreServices::ShowError(wxWindow* parent, const wxString& title, const wxString& message)
{
    m_Messages.push_back(Record("error", title, message, 0, parent));
    RunWhileShown();
    // A fixed answer, the same value m_MessageAnswer starts with; tests cannot script it for
    // errors or warnings.
    return 5100;
}

int FakeCoreServices::ShowWarning(wxWindow* parent, const wxString& title, const wxString& message)
{
    m_Messages.push_back(Record("warning", title, message, 0, parent));
    RunWhileShown();
    return 5100;
}

int FakeCoreServices::ShowMessage(wxWindow* parent, long style, const wxString& text)
{
    m_Messages.push_back(Record("message", wxString(), text, style, parent));
    RunWhileShown();
    return m_MessageAnswer;
}

int FakeCoreServices::ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading,
                                 const wxString& message, const std::vector<std::pair<int, wxString>>& buttons)
{
    m_Messages.push_back(Record("choice", heading, message, iconStyle, parent, buttons));
    RunWhileShown();
    return m_ChoiceAnswer;
}

bool FakeCoreServices::ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path)
{
    // Shared by all the asks within one call. With m_FileConfirmed set, the first ask returns
    // m_FilePath; a second returns false and leaves the path alone, so repeated asking comes to an
    // end.
    bool first = true;
    const auto answer = [&](wxString& chosen)
    {
        RunWhileShown();
        const bool confirmed = first && m_FileConfirmed;
        first = false;
        if (confirmed)
            chosen = m_FilePath;
        return confirmed;
    };
    return RunFileDialog(
        parent, request, path,
        [&](const FileDialogRequest& asked, wxString& chosen)
        {
            ShownMessage shown = Record("file", asked.m_Title, asked.m_Wildcard, asked.m_Style, parent);
            shown.m_Folder = asked.m_Folder;
            shown.m_File = asked.m_File;
            shown.m_Save = (asked.m_Style & wxFD_SAVE) != 0;
            // Without a GUI application no GTK dialog can be made, so the request's own values are
            // recorded.
            if (!wxTheApp || !wxTheApp->IsGUI())
            {
                m_Messages.push_back(shown);
                return answer(chosen);
            }
            // The dialog the program makes, read back before it would show.
            const FileDialogHook previous = GetFileDialogHook();
            // The hook captures locals of this call by reference, so it must not stay installed
            // after the call; the previous hook is put back as soon as AskToolkit returns.
            SetFileDialogHook(
                [&](wxFileDialog& dialog, wxString& hooked)
                {
                    const MadeFileDialog made = ReadFileDialog(dialog);
                    // These replace the request's values with those of the real dialog; m_Style
                    // keeps the style asked for.
                    shown.m_Title = made.m_Title;
                    shown.m_Save = made.m_Save;
                    shown.m_Folder = made.m_Folder;
                    shown.m_File = made.m_File;
                    shown.m_Message = made.m_Wildcard;
                    m_Messages.push_back(shown);
                    return answer(hooked);
                });
            const bool answered = AskToolkit(parent, asked, chosen);
            SetFileDialogHook(previous);
            return answered;
        });
}

bool FakeCoreServices::ShowDirDialog(wxWindow* parent, const wxString& title, wxString& path)
{
    m_Messages.push_back(Record("folder", title, path, 0, parent));
    RunWhileShown();
    // Folder dialogs share m_FileConfirmed and m_FilePath with file dialogs. A cancel leaves the
    // path as it came in.
    if (!m_FileConfirmed)
        return false;
    path = m_FilePath;
    return true;
}

bool FakeCoreServices::ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                                     wxString& text)
{
    // The offered text is copied into the record before an answer overwrites it.
    m_Messages.push_back(Record("text", caption, message, 0, parent, {}, wxArrayString(1, &text)));
    RunWhileShown();
    // With answers "a" and "b", the first two prompts return them in that order; a third returns
    // false and leaves its text unchanged.
    if (m_TextAnswers.empty())
        return false;
    text = m_TextAnswers.front();
    m_TextAnswers.erase(m_TextAnswers.begin());
    return true;
}

bool FakeCoreServices::ShowFontDialog(wxWindow* parent, wxString& faceName)
{
    m_Messages.push_back(Record("font", wxString(), faceName, 0, parent));
    RunWhileShown();
    if (!m_FontConfirmed)
        return false;
    faceName = m_FontFace;
    return true;
}

int FakeCoreServices::ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                       const wxArrayString& choices, int selection)
{
    // The preselected index travels in m_Style, as the record has no field of its own for it.
    ShownMessage shown = Record("single choice", caption, message, selection, parent, {}, choices);
    m_Messages.push_back(shown);
    RunWhileShown();
    return m_SingleChoiceAnswer;
}

testing::AssertionResult IsFileDialog(const FakeCoreServices::ShownMessage& shown, const wxString& title, bool save,
                                      const wxString& folder)
{
    // DirName takes the whole string as a folder and GetPath drops the final separator, so
    // "/tmp/x/" and "/tmp/x" compare equal.
    const wxString shownFolder = wxFileName::DirName(shown.m_Folder).GetPath();
    const wxString wantedFolder = wxFileName::DirName(folder).GetPath();
    if (shown.m_Kind == "file" && shown.m_Title == title && shown.m_Save == save && shownFolder == wantedFolder)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "a " << shown.m_Kind.utf8_str() << " \"" << shown.m_Title.utf8_str()
                                       << "\" that " << (shown.m_Save ? "saves" : "opens") << ", in "
                                       << shownFolder.utf8_str() << "; wanted a file dialog \"" << title.utf8_str()
                                       << "\" that " << (save ? "saves" : "opens") << ", in "
                                       << wantedFolder.utf8_str();
}

bool WriteFile(const wxString& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string ReadFile(const wxString& path)
{
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

testing::AssertionResult AsOrdinaryUser(const TempFolder& folder, const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check() ? testing::AssertionSuccess() : testing::AssertionFailure() << "the check failed";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const std::string chown = "chown -R 65534:65534 '" + std::string(folder.Path().utf8_str()) + "'";
    if (system(chown.c_str()) != 0)
        return testing::AssertionFailure() << "the folder could not be handed to nobody";
    // Flushes pending stdio output before the fork, so the child does not inherit a copy it could
    // write a second time.
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return testing::AssertionFailure() << "fork failed";
    if (child == 0)
    {
        // Groups go first, since changing them needs the root rights that setuid gives up. Exit
        // code 3 keeps a failed switch apart from a failed check, which exits with 1.
        if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0 || geteuid() == 0)
            _exit(3);
        // _exit skips exit handlers and destructors, so the child cannot remove the folder the
        // parent still uses. Only the exit code comes back: variables the check changes keep their
        // old values in the parent.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return testing::AssertionFailure() << "the child was lost";
    // Tested first because the exit code means something only after a normal exit.
    if (WIFSIGNALED(status))
        return testing::AssertionFailure() << "the child ended with signal " << WTERMSIG(status);
    switch (WEXITSTATUS(status))
    {
    case 0:
        return testing::AssertionSuccess();
    case 3:
        return testing::AssertionFailure() << "the child could not give root up";
    default:
        return testing::AssertionFailure() << "the check failed as nobody";
    }
}
