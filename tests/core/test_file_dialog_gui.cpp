// The program's file dialogs as the toolkit makes them: open or save, the
// title, the folder and file name they start with, the wildcard; a save
// dialog asks before it writes over a file, with the program's own
// question, and a No brings the dialog back where the user was.
#include "CoreServices.h"
#include "TestSupport.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <deque>

namespace
{
// A folder as a comparable text, with or without its separator.
wxString Folder(const wxString& folder)
{
    return wxFileName::DirName(folder).GetPath();
}

// Answers the toolkit's dialogs in turn (an empty answer cancels; none
// left cancels) and notes each dialog as made.
class ToolkitAnswers
{
public:
    ToolkitAnswers()
    {
        ICoreServices::SetFileDialogHook(
            [this](wxFileDialog& dialog, wxString& path)
            {
                m_Made.push_back(ReadFileDialog(dialog));
                if (m_Answers.empty())
                    return false;
                path = m_Answers.front();
                m_Answers.pop_front();
                return !path.empty();
            });
    }
    ~ToolkitAnswers() { ICoreServices::SetFileDialogHook(nullptr); }

    std::deque<wxString> m_Answers;
    std::vector<MadeFileDialog> m_Made;
};

// The application's services with the program's own file dialog (the one
// the application uses), the questions answered by the fake.
bool Show(FakeCoreServices& services, const FileDialogRequest& request, wxString& path)
{
    return services.ICoreServices::ShowFileDialog(nullptr, request, path);
}
} // namespace

TEST(FileDialog, TheToolkitMakesEachDialogAsAsked)
{
    FakeCoreServices services;
    const wxString here = services.m_Root.Path();
    const wxString home = wxGetHomeDir();
    struct Case
    {
        const char* what;
        FileDialogRequest request;
        bool save;
        bool mustExist;
        wxString title;
        wxString folder;
        wxString file;
    };
    const Case cases[] = {
        {"a save dialog with its title, folder and name",
         {"Choose the backup path", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, here, "Vantorelle2 backup 2024-05-03.zip",
          "Archive (*.zip)|*.zip"},
         true, false, "Choose the backup path", here, "Vantorelle2 backup 2024-05-03.zip"},
        {"an open dialog that needs an existing file",
         {"Choose a file", wxFD_OPEN | wxFD_FILE_MUST_EXIST, here, "", "Archive (*.zip)|*.zip"}, false, true,
         "Choose a file", here, ""},
        {"no title: the toolkit's prompt", {"", wxFD_SAVE, here, "a.ics", "Archive (*.zip)|*.zip"}, true, false,
         wxFileSelectorPromptStr, here, "a.ics"},
        {"no folder: the user's home", {"Choose a file", wxFD_OPEN, "", "", "Archive (*.zip)|*.zip"}, false, false,
         "Choose a file", home, ""},
        {"a relative folder: the user's home, not the working folder",
         {"Choose a file", wxFD_OPEN, "resources", "", "Archive (*.zip)|*.zip"}, false, false, "Choose a file", home,
         ""},
        {"a folder that is gone: the user's home",
         {"Choose a file", wxFD_SAVE, here + "gone/", "a.ics", "Archive (*.zip)|*.zip"}, true, false, "Choose a file",
         home, "a.ics"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ToolkitAnswers answers;
        wxString path = "untouched";
        EXPECT_FALSE(Show(services, c.request, path));
        EXPECT_EQ(path, "untouched");
        ASSERT_EQ(answers.m_Made.size(), 1u);
        const MadeFileDialog& made = answers.m_Made[0];
        EXPECT_EQ(made.m_Save, c.save);
        EXPECT_EQ((made.m_Style & wxFD_FILE_MUST_EXIST) != 0, c.mustExist);
        // The program asks itself, so that the question goes where every
        // other question goes.
        EXPECT_FALSE(made.m_ToolkitAsksToReplace);
        EXPECT_EQ(made.m_Title, c.title);
        EXPECT_EQ(Folder(made.m_Folder), Folder(c.folder));
        EXPECT_EQ(made.m_File, c.file);
        EXPECT_EQ(made.m_Wildcard, "Archive (*.zip)|*.zip");
    }
}

TEST(FileDialog, ASaveDialogAsksBeforeItChoosesAnExistingFile)
{
    FakeCoreServices services;
    const wxString existing = services.m_Root.File("backup.zip");
    ASSERT_TRUE(WriteFile(existing, "old archive"));
    const wxString fresh = services.m_Root.File("other.zip");
    const FileDialogRequest save{"Choose the backup path", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, services.m_Root.Path(),
                                 "new.zip", "Archive (*.zip)|*.zip"};
    struct Case
    {
        const char* what;
        FileDialogRequest request;
        std::vector<wxString> answers; // what the user picks in each dialog
        int reply;                     // to the question
        bool chosen;
        wxString path;
        size_t questions;
        size_t dialogs;
    };
    FileDialogRequest noQuestion = save;
    noQuestion.m_Style = wxFD_SAVE;
    FileDialogRequest open = save;
    open.m_Style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const Case cases[] = {
        {"Yes takes the file", save, {existing}, 5103, true, existing, 1, 1},
        {"No shows the dialog again, and cancelling it chooses nothing", save, {existing}, 5104, false, "", 1, 2},
        {"No, then another name", save, {existing, fresh}, 5104, true, fresh, 1, 2},
        {"a new file is not asked about", save, {fresh}, 5104, true, fresh, 0, 1},
        {"a save dialog that takes an existing file as it is", noQuestion, {existing}, 5104, true, existing, 0, 1},
        {"an open dialog", open, {existing}, 5104, true, existing, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        services.m_Messages.clear();
        services.m_QuestionAnswer = c.reply;
        ToolkitAnswers answers;
        answers.m_Answers.assign(c.answers.begin(), c.answers.end());
        wxString path;
        EXPECT_EQ(Show(services, c.request, path), c.chosen);
        if (c.chosen)
            EXPECT_EQ(path, c.path);
        ASSERT_EQ(services.m_Messages.size(), c.questions);
        if (c.questions)
        {
            EXPECT_EQ(services.m_Messages[0].m_Kind, "question");
            EXPECT_EQ(services.m_Messages[0].m_Title, "Do you want to overwrite the file?");
            EXPECT_EQ(services.m_Messages[0].m_Message, "The file already exists:\n" + existing);
        }
        ASSERT_EQ(answers.m_Made.size(), c.dialogs);
        if (c.dialogs > 1)
        {
            // Back where the user was: the folder and name just chosen.
            EXPECT_TRUE(answers.m_Made[1].m_Save);
            EXPECT_EQ(Folder(answers.m_Made[1].m_Folder), Folder(services.m_Root.Path()));
            EXPECT_EQ(answers.m_Made[1].m_File, "backup.zip");
        }
        EXPECT_EQ(ReadFile(existing), "old archive");
    }
}
