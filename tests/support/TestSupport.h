#pragma once

#include "CoreServices.h"

#include <wx/string.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A private temporary folder (mkdtemp, mode 0700), removed with its
// contents when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with "/".
    const wxString& Path() const { return m_Path; }
    wxString File(const wxString& name) const { return m_Path + name; }

private:
    wxString m_Path;
};

// Sets TZ for the life of the object and restores the previous value; the
// time conversions are told, as the program would tell them.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();

private:
    std::string m_Previous;
    bool m_HadPrevious = false;
};

class wxFileDialog;

// A file dialog as the toolkit made it, read before it would be shown:
// whether it saves, whether GTK would ask before overwriting and its title
// as GTK has them; the style bits, start folder, file name and wildcard as
// the toolkit was given them.
struct MadeFileDialog
{
    bool m_Save = false;
    bool m_ToolkitAsksToReplace = false;
    wxString m_Title;
    long m_Style = 0;
    wxString m_Folder;
    wxString m_File;
    wxString m_Wildcard;
};
MadeFileDialog ReadFileDialog(wxFileDialog& dialog);

// Application services for tests: all folders point into one temporary
// folder; the settings model and control window are whatever the test sets.
class FakeCoreServices : public ICoreServices
{
public:
    FakeCoreServices();
    ~FakeCoreServices() override;

    wxString GetPath(int type) const override { return m_Folders.GetPath(type); }
    long long GetStartTime() const override { return m_StartTime; }
    CConfig* GetConfig() const override { return m_Config; }
    wxEvtHandler* GetControlWindow() const override { return m_ControlWindow; }
    // Message boxes never show: each is recorded and answered at once.
    int ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message) override;
    int ShowError(wxWindow* parent, const wxString& title, const wxString& message) override;
    int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) override;
    // Recorded with kind "message" (the text whole in m_Message, the style in
    // m_Style) and answered with m_MessageAnswer.
    int ShowMessage(wxWindow* parent, long style, const wxString& text) override;
    // Recorded with kind "choice" (the heading in m_Title, the icon bits in
    // m_Style, the button labels in m_Buttons) and answered with
    // m_ChoiceAnswer.
    int ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading, const wxString& message,
                   const std::vector<std::pair<int, wxString>>& buttons) override;
    // Each dialog recorded with kind "file": the title in m_Title, the
    // wildcard in m_Message, the style asked for in m_Style, the start
    // folder and file name in m_Folder and m_File, and whether it saves in
    // m_Save. With the full toolkit (the GUI tests) the program's own
    // toolkit dialog is made and these are read back from it (the title and
    // whether it saves from GTK itself); without it they are the request's.
    // The first dialog of a call is confirmed with m_FilePath when
    // m_FileConfirmed; one shown again after the user declined to replace a
    // file is cancelled. The overwrite question is a question box (above).
    bool ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path) override;
    // Recorded with kind "folder" (the title in m_Title, the start folder in
    // m_Message); confirmed with m_FilePath when m_FileConfirmed.
    bool ShowDirDialog(wxWindow* parent, const wxString& title, wxString& path) override;
    // Recorded with kind "text" (the caption in m_Title, the message in
    // m_Message, the text offered in m_Choices); answered with the first of
    // m_TextAnswers, which is used up; none left answers Cancel.
    bool ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                       wxString& text) override;
    // Recorded with kind "font" (the preset face in m_Message); confirmed
    // with m_FontFace when m_FontConfirmed.
    bool ShowFontDialog(wxWindow* parent, wxString& faceName) override;
    // Recorded with kind "single choice" (the caption in m_Title, the
    // message in m_Message, the choices in m_Choices) and answered with
    // m_SingleChoiceAnswer.
    int ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxArrayString& choices, int selection) override;

    struct ShownMessage
    {
        wxString m_Kind; // "question", "error" or "warning"
        wxString m_Title;
        wxString m_Message;
        long m_Style = 0;
        wxWindow* m_Parent = nullptr;
        std::vector<std::pair<int, wxString>> m_Buttons;
        wxArrayString m_Choices;
        // File dialogs only.
        wxString m_Folder;
        wxString m_File;
        bool m_Save = false;
    };
    std::vector<ShownMessage> m_Messages;
    // The button a question box answers with (5103 Yes, 5104 No).
    int m_QuestionAnswer = 5104;
    // The button a message box answers with.
    int m_MessageAnswer = 5100;
    // The button a box of the caller's own buttons answers with.
    int m_ChoiceAnswer = 5101;
    // The index a single-choice list answers with (-1: Cancel).
    int m_SingleChoiceAnswer = -1;
    // What a file dialog answers.
    bool m_FileConfirmed = false;
    wxString m_FilePath;
    // What the text prompts answer, in turn.
    std::vector<wxString> m_TextAnswers;
    // What a font dialog answers.
    bool m_FontConfirmed = false;
    wxString m_FontFace;
    // Runs once, while the next box or dialog is shown, as the event loop of
    // a real one runs what happens meanwhile (another program's change of a
    // calendar file reaching the store, say); then it is cleared.
    std::function<void()> m_WhileShown;
    void RunWhileShown();

    TempFolder m_Root;
    CoreFolders m_Folders;
    long long m_StartTime = 0;
    CConfig* m_Config = nullptr;
    wxEvtHandler* m_ControlWindow = nullptr;
};

// A recorded file dialog with that title, saving or opening, starting in
// the folder (with or without its separator); the failure names what
// differs.
testing::AssertionResult IsFileDialog(const FakeCoreServices::ShownMessage& shown, const wxString& title, bool save,
                                      const wxString& folder);

// Writes a whole file (bytes as given); returns false on failure.
bool WriteFile(const wxString& path, const std::string& bytes);
// Reads a whole file; an empty text when it cannot be read.
std::string ReadFile(const wxString& path);

// Runs a check as a user who is not root (the superuser reads and writes
// every file, so checks of refused access mean nothing as root): in place
// when the tests run as an ordinary user, else in a child process that
// gives root up for the user "nobody", after the folder (and everything in
// it) was handed to that user. Success when the check returned true.
testing::AssertionResult AsOrdinaryUser(const TempFolder& folder, const std::function<bool()>& check);

// Lets GoogleTest print toolkit texts in failure messages.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_str() << '"';
}
