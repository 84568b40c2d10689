// The program's message box: buttons from style bits, message rows and
// their de-duplication, the height cap, window names, keyboard answers and
// the answer hook that lets no test wait for a click.
#include "MessageBoxFixture.h"
#include "Vantorelle.h"
#include "XServerProbe.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/frame.h>
#include <wx/config.h>
#include <wx/fs_arc.h>
#include <wx/filesys.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// The alias gives these tests a suite name of their own, as gtest takes the suite's name from the
// fixture's.
typedef MessageBoxFixture MessageBoxTest;

// The title expected for a kind of box. An empty kind is not a special case: the title then begins
// with the separator, as the rows without exactly one icon bit below expect.
wxString Title(const wxString& kind)
{
    return kind + " .:. " + CVantorelle::GetApplicationTitle();
}

// Presses a button as a click does (the event reaches the box's table).
void Press(CDialogMessage& box, int id)
{
    // The assertion returns only from this helper, not from the test that called it, so the lines
    // after a failed press still run.
    wxWindow* button = box.FindWindow(id);
    ASSERT_NE(button, nullptr);
    // A command event climbs from the button to its parents until one handles it. ProcessEvent
    // returns after that, so the caller can check the outcome at once, without an event loop.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Hands the key straight to the box's event handler, bypassing the X server, so the answer does
// not depend on which window has the focus. The key code is set by hand because the constructor
// takes only the event type.
void SendKey(CDialogMessage& box, int keyCode)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetEventObject(&box);
    box.GetEventHandler()->ProcessEvent(key);
}
} // namespace

TEST_F(MessageBoxTest, CreateTakesButtonsAndIconFromStyleBits)
{
    struct Case
    {
        long style;
        std::vector<int> ids;
        wxString kind;
    };
    // The numbers are the toolkit's ids: 5100 OK, 5101 Cancel, 5103 Yes, 5104 No. wxYES_NO is both
    // bits, wxYES and wxNO, and so gives two buttons.
    const Case cases[] = {
        {wxOK, {5100}, ""},
        {wxYES_NO | wxICON_QUESTION, {5103, 5104}, "Question"},
        {wxYES_NO | wxCANCEL | wxICON_WARNING, {5103, 5104, 5101}, "Warning"},
        {wxOK | wxCANCEL | wxICON_ERROR, {5100, 5101}, "Error"},
        {wxOK | wxICON_INFORMATION, {5100}, "Information"},
        // Every button bit at once comes in the fixed order Yes, No, OK, Cancel.
        {wxCANCEL | wxOK | wxNO | wxYES, {5103, 5104, 5100, 5101}, ""},
        // Two icon bits are no kind.
        {wxOK | wxICON_WARNING | wxICON_ERROR, {5100}, ""},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, c.style, "Heading\nBody"));
        const wxArrayInt ids = box->GetButtonIds();
        // Copied into a vector so that one comparison covers the ids, their count and their order.
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), c.ids) << c.style;
        EXPECT_EQ(box->GetTitle(), Title(c.kind)) << c.style;
    }
}

TEST_F(MessageBoxTest, CreateSplitsTitleAtTheFirstLineBreak)
{
    // Only the first break is used up by the split; the second one stays in the text.
    std::unique_ptr<CDialogMessage> three(CDialogMessage::Create(nullptr, wxOK, "First\nSecond\nThird"));
    EXPECT_EQ(three->GetMessageTitle(0), "First");
    EXPECT_EQ(three->GetMessageText(0), "Second\nThird");

    std::unique_ptr<CDialogMessage> one(CDialogMessage::Create(nullptr, wxOK, "Only a heading"));
    EXPECT_EQ(one->GetMessageTitle(0), "Only a heading");
    EXPECT_EQ(one->GetMessageText(0), "");
}

TEST_F(MessageBoxTest, IconComesFromTheResourceArchive)
{
    std::unique_ptr<CDialogMessage> box = NewBox();
    box->AddMessage(wxICON_ERROR, "T", "M");
    wxStaticBitmap* icon = nullptr;
    // The bitmap is looked for two levels down, among the children of the box's children. The test
    // for a found icon matters: without it the next child that is no bitmap would set the pointer
    // back to null.
    for (wxWindow* child : box->GetChildren())
        for (wxWindow* grandChild : child->GetChildren())
            if (!icon)
                icon = dynamic_cast<wxStaticBitmap*>(grandChild);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->GetBitmap().IsOk());
}

TEST_F(MessageBoxTest, SameTextReplacesOnlyTheTitle)
{
    std::unique_ptr<CDialogMessage> box = NewBox();
    box->AddMessage(wxICON_WARNING, "Calendar A", "The file could not be written.");
    // Spaces, line breaks and letter case do not make a message new.
    box->AddMessage(wxICON_ERROR, "Calendar B", "the file could\nnot be WRITTEN.");
    // With white space and case put aside both texts are the same, so the second call adds no row.
    // It still brings its own title, while its error icon leaves the window title alone.
    EXPECT_EQ(box->GetMessageCount(), 1u);
    EXPECT_EQ(box->GetMessageTitle(0), "Calendar B");
    // The window title stays that of the first kind.
    EXPECT_EQ(box->GetTitle(), Title("Warning"));

    // A new text does add a row, and then the window title follows the icon of that row, from
    // Warning to Error.
    box->AddMessage(wxICON_ERROR, "Calendar C", "Another text.");
    EXPECT_EQ(box->GetMessageCount(), 2u);
    EXPECT_EQ(box->GetTitle(), Title("Error"));
}

TEST_F(MessageBoxTest, LongMessagesAreWrappedAtHundredCharacters)
{
    wxString message;
    // Each word takes 7 characters with its space, 280 in all. A line of 100 holds 14 words (97
    // characters without the last space), so 40 words need three lines, which is two breaks, the
    // least the check below accepts.
    for (int i = 0; i < 40; ++i)
        message += "word" + wxString::Format("%02i ", i);
    std::unique_ptr<CDialogMessage> box = NewBox();
    box->AddMessage(wxICON_INFORMATION, "T", message);
    const wxString shown = box->GetMessageText(0);
    EXPECT_GT(shown.Freq('\n'), 1u);
    wxStringTokenizer lines(shown, "\n");
    while (lines.HasMoreTokens())
        EXPECT_LE(lines.GetNextToken().length(), 100u);
}

TEST_F(MessageBoxTest, NoMoreRowsOnceTallerThanSixHundredPixels)
{
    std::unique_ptr<CDialogMessage> box = NewBox();
    int added = 0;
    // The running number keeps the texts different; equal ones would be merged and the box would
    // stop growing. The limit of 200 ends the loop if the height never passes 600, and the
    // assertion after it then fails.
    while (box->GetSize().y <= 600 && added < 200)
        box->AddMessage(wxICON_WARNING, "T", wxString::Format("Message number %i", added++));
    ASSERT_GT(box->GetSize().y, 600);
    const size_t rows = box->GetMessageCount();
    const wxString title = box->GetTitle();
    const wxSize size = box->GetSize();
    // The icon differs from that of the earlier rows, so a message wrongly taken in would show in
    // the window title as well as in the row count and the size.
    box->AddMessage(wxICON_ERROR, "Late", "A message that comes too late");
    EXPECT_EQ(box->GetMessageCount(), rows);
    EXPECT_EQ(box->GetTitle(), title);
    EXPECT_EQ(box->GetSize(), size);
}

TEST_F(MessageBoxTest, NamesCountOpenBoxesAndDestroyWindowsFindsThemAll)
{
    // Everything below is counted from this value, so the test holds even if other boxes are alive
    // when it starts.
    const int before = CDialogMessage::c_Instances;
    {
        std::unique_ptr<CDialogMessage> first = NewBox();
        std::unique_ptr<CDialogMessage> second = NewBox();
        EXPECT_EQ(first->GetName(), wxString::Format("MessageDialog%i", before));
        EXPECT_EQ(second->GetName(), wxString::Format("MessageDialog%i", before + 1));
    }
    // Both boxes are gone at the end of the block, so the first number is given out again.
    EXPECT_EQ(NewBox()->GetName(), wxString::Format("MessageDialog%i", before));

    // Sets the highest number back to 0, as the boxes above have raised it; the three new ones
    // must then bring it to exactly three above the count at the start.
    CDialogMessage::DestroyWindows();
    CDialogMessage* boxes[3];
    for (CDialogMessage*& box : boxes)
        box = CDialogMessage::Create(nullptr, wxOK, "Shown without modality");
    for (CDialogMessage* box : boxes)
        box->Show();
    EXPECT_EQ(CDialogMessage::c_MaxInstance, before + 3);
    CDialogMessage::DestroyWindows();
    // A destroyed top-level window is only queued for deletion, so the pointers may still be
    // compared here. The idle round below deletes the boxes, and only then does the instance count
    // fall; the pointers must not be used after it.
    for (CDialogMessage* box : boxes)
        EXPECT_TRUE(wxPendingDelete.Member(box));
    EXPECT_EQ(CDialogMessage::c_MaxInstance, 0);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CDialogMessage::c_Instances, before);
}

TEST_F(MessageBoxTest, StaticBoxesAreAnsweredThroughTheHook)
{
    std::vector<std::vector<int>> seen;
    // Answers with the last button and notes the ids each box offers: Question has Yes and No and
    // returns 5104, Information2 has OK and Cancel and returns 5101. The other three calls have no
    // result to check, so the noted ids are their only evidence.
    CDialogMessage::SetAnswerHook([&seen](CDialogMessage& box) {
        const wxArrayInt ids = box.GetButtonIds();
        seen.emplace_back(ids.begin(), ids.end());
        return ids.back();
    });
    EXPECT_EQ(CDialogMessage::Question(nullptr, "Q", "Really?"), 5104);
    EXPECT_EQ(CDialogMessage::Information2(nullptr, "I", "Go on?"), 5101);
    CDialogMessage::Warning(nullptr, "W", "Careful");
    CDialogMessage::Error(nullptr, "E", "Broken");
    CDialogMessage::Information(nullptr, "I", "Note");
    const std::vector<std::vector<int>> expected = {{5103, 5104}, {5100, 5101}, {5100}, {5100}, {5100}};
    EXPECT_EQ(seen, expected);
}

TEST_F(MessageBoxTest, KeysChooseButtonsByMnemonic)
{
    struct Case
    {
        int key;
        int expected; // 0: no button chosen
    };
    // Both letter cases are tried, and 'S' shows that the key is matched with the label and not
    // with the id: "&Save all" belongs to 5113. Escape means No.
    const Case cases[] = {
        {'y', 5103}, {'N', 5104}, {'S', 5113}, {'O', 0}, {WXK_ESCAPE, 5104},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CDialogMessage> box = NewBox();
        box->AddButton(wxID_YES, "&Yes", true);
        box->AddButton(wxID_NO, "&No", true);
        box->AddButton(wxID_YESTOALL, "&Save all", true);
        // A label without "&" is not chosen by key.
        box->AddButton(wxID_OK, "OK", true);
        box->AddMessage(wxICON_QUESTION, "T", "M");
        box->Show();
        // Zero is no button's id, so a code still at 0 after the key proves that nothing was
        // chosen.
        box->SetReturnCode(0);
        SendKey(*box, c.key);
        EXPECT_EQ(box->GetReturnCode(), c.expected) << c.key;
        // An answer hides the box even though it was shown without a modal loop; a key that
        // chooses nothing leaves it open.
        EXPECT_EQ(box->IsShown(), c.expected == 0) << c.key;
    }
}

TEST_F(MessageBoxTest, EscapeEndsARealModalLoopWithNo)
{
    // The box runs the toolkit's modal loop; a queued Escape ends it. A
    // timer ends it with -1 should the key not work, so the test cannot hang.
    std::unique_ptr<CDialogMessage> box = NewBox();
    box->AddButton(wxID_OK, "&OK", true);
    box->AddMessage(wxICON_INFORMATION, "T", "Only OK here");
    CDialogMessage* raw = box.get();
    // Declared after the box and so destroyed before it: the timer cannot fire on a deleted box.
    // The check for a modal box is needed because EndModal is only valid while the modal loop
    // runs.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [raw](wxTimerEvent&) {
        if (raw->IsModal())
            raw->EndModal(-1);
    });
    guard.StartOnce(5000);
    // Queued before the loop exists, the call runs only once ShowModal handles events, so the key
    // meets a box that is already modal.
    wxTheApp->CallAfter([raw]() { SendKey(*raw, WXK_ESCAPE); });
    // Escape answers No, 5104, although this box offers nothing but OK.
    EXPECT_EQ(box->ShowModal(), 5104);
}

TEST_F(MessageBoxTest, ButtonPressStoresThePositionOnlyWhenAsked)
{
    std::unique_ptr<CDialogMessage> box = NewBox();
    box->AddButton(wxID_YES, "&Yes", true);
    box->AddMessage(wxICON_QUESTION, "T", "M");
    box->Move(wxPoint(123, 45));
    box->Show();
    CDialogMessage::c_RememberPositions = false;
    Press(*box, wxID_YES);
    // The point -1,-1 is what the settings give when no position is stored.
    EXPECT_EQ(m_Config->GetDialogPosition("Dialog", "MessageBox"), wxPoint(-1, -1));
    CDialogMessage::c_RememberPositions = true;
    // The first answer hid the box, so it is shown again for the second press.
    box->Show();
    Press(*box, wxID_YES);
    EXPECT_EQ(box->GetReturnCode(), 5103);
    EXPECT_NE(m_Config->GetDialogPosition("Dialog", "MessageBox"), wxPoint(-1, -1));
}

TEST_F(MessageBoxTest, BoxOfTheControlWindowGoesWhereTheLastOneWas)
{
    wxFrame control(nullptr, wxID_ANY, "control");
    m_Services.m_ControlWindow = &control;
    m_Config->SetDialogPosition("Dialog", "MessageBox", wxPoint(200, 150));
    m_Config->SetDialogSize("Dialog", "MessageBox", wxSize(500, 400));
    // Starts as 0,0, so the comparison at the end also fails if the hook is never called.
    wxPoint placed;
    CDialogMessage::SetAnswerHook([&placed](CDialogMessage& box) {
        placed = box.GetPosition();
        return 5100;
    });
    CDialogMessage::Information(&control, "T", "M");
    // The frame is a local of this test, so the shared pointer to it is cleared before it goes.
    m_Services.m_ControlWindow = nullptr;
    // The box keeps the size its text needs.
    EXPECT_EQ(placed, wxPoint(200, 150));
}

TEST_F(MessageBoxTest, DoNotShowAgainIsRememberedAndSkipsTheBox)
{
    int shown = 0;
    CDialogMessage::SetAnswerHook([&shown](CDialogMessage&) {
        ++shown;
        return 5103;
    });
    {
        std::unique_ptr<CDialogMessage> box = NewBox();
        box->AddButton(wxID_YES, "&Yes", true);
        box->AddMessage(wxICON_QUESTION, "T", "M");
        box->AddDontShowThisAgain("TestQuestion");
        EXPECT_EQ(box->ShowModal(), 5103);
        // The check box carries the question's key as its window name, which is how it is found
        // here. It is ticked after the box was answered, and SetValue sends no event, so the
        // choice is stored when the block's end destroys the box.
        wxCheckBox* check = dynamic_cast<wxCheckBox*>(box->FindWindow("TestQuestion"));
        ASSERT_NE(check, nullptr);
        check->SetValue(true);
    }
    EXPECT_TRUE(m_Config->m_DoNotShowDialogs.Get("DoNotShowDialog", "TestQuestion"));
    EXPECT_EQ(m_Config->GetPendingSaves(), 1);

    std::unique_ptr<CDialogMessage> again = NewBox();
    again->AddButton(wxID_YES, "&Yes", true);
    again->AddMessage(wxICON_QUESTION, "T", "M");
    again->AddDontShowThisAgain("TestQuestion");
    // The skipped box returns 5100, OK, although it has only a Yes button, and the hook is not
    // asked: its count stays at 1. A caller must therefore expect OK from a box it gave no such
    // button.
    EXPECT_EQ(again->ShowModal(), 5100);
    EXPECT_EQ(shown, 1);

    // The choice holds for its own key only: under another key the hook is asked again and its
    // 5103 comes back.
    std::unique_ptr<CDialogMessage> other = NewBox();
    other->AddDontShowThisAgain("OtherQuestion");
    EXPECT_EQ(other->ShowModal(), 5103);
}

TEST_F(MessageBoxTest, TextsAreShownAsWritten)
{
    std::unique_ptr<CDialogMessage> box = NewBox();
    // In a toolkit label a single ampersand marks the key letter and is not drawn, so these texts
    // would lose it if they were used as labels unchanged.
    box->AddMessage(wxICON_WARNING, "Tom & Jerry", "Salt & pepper");
    EXPECT_EQ(box->GetMessageTitle(0), "Tom & Jerry");
    EXPECT_EQ(box->GetMessageText(0), "Salt & pepper");
}

TEST_F(MessageBoxTest, ChooserShowsAtLeastFourRows)
{
    // The chooser of Copy to, Move to and Import: four calendars are all
    // in view at once, without scrolling.
    const wxArrayString calendars(4, std::vector<wxString>{"Home", "Work", "Family", "Holidays"}.data());
    wxListBox* list = nullptr;
    wxTimer guard;
    // Cancels whatever dialog is still modal after five seconds, so that a chooser the code below
    // does not find cannot hang the test.
    guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (wxDialog* dialog = dynamic_cast<wxDialog*>(window))
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(5000);
    // Both start at values that fail the checks below, should the measuring never run. The -2 also
    // tells that case from -1, which means that the second or fourth row was not found.
    int top = wxNOT_FOUND, bottom = -2;
    wxTheApp->CallAfter([&list, &top, &bottom]() {
        for (wxWindow* window : wxTopLevelWindows)
            for (wxWindow* child : window->GetChildren())
                if ((list = dynamic_cast<wxListBox*>(child)) != nullptr)
                {
                    // Lets the toolkit lay out and draw the list first; the rows have no
                    // dependable place before that.
                    xprobe::PumpFor(300);
                    // Where the toolkit has each row: the fourth row ends
                    // inside the list.
                    const int height = list->GetClientSize().GetHeight();
                    top = list->HitTest(wxPoint(10, 2));
                    int second = -1, fourth = -1;
                    for (int y = 0; y < height; ++y)
                    {
                        const int row = list->HitTest(wxPoint(10, y));
                        if (row == 1 && second < 0)
                            second = y;
                        if (row == 3 && fourth < 0)
                            fourth = y;
                    }
                    // The fourth row's room below its top, less its height.
                    bottom = second > 0 && fourth > 0 ? height - fourth - second : -1;
                    xprobe::SaveScreenIfAsked(window->GetScreenRect(), "VT_SCREENSHOTS", "calendar-chooser.png");
                    if (wxDialog* dialog = dynamic_cast<wxDialog*>(window))
                        dialog->EndModal(wxID_OK);
                    return;
                }
    });
    EXPECT_EQ(CDialogMessage::ToolkitSingleChoice(nullptr, "Select the calendar:", "Copy to", calendars, 0), 0);
    // The list died with its dialog, so the pointer is only compared with null here and must not
    // be followed.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(top, 0);
    EXPECT_GE(bottom, 0) << "the fourth row is cut off";
}

TEST_F(MessageBoxTest, NobodyToAnswerEachBoxTakesTheAnswerThatChangesNothing)
{
    // A hook that would say yes to everything: an unattended program asks
    // neither it nor the user.
    int hooked = 0;
    CDialogMessage::SetAnswerHook([&hooked](CDialogMessage& box) {
        ++hooked;
        return box.GetButtonIds().front();
    });
    CDialogMessage::SetToolkitAnswerHook([&hooked](const wxString&, const wxString&, long) {
        ++hooked;
        return wxYES;
    });
    CDialogMessage::SetUnattended(true);
    // Runs a box of the given style and returns its answer. Such a box is given up with Destroy,
    // the toolkit's way for top-level windows, not with delete.
    const auto shown = [](long style, const wxString& text) {
        CDialogMessage* box = CDialogMessage::Create(nullptr, style, text);
        const int answer = box->ShowModal();
        box->Destroy();
        return answer;
    };
    struct Case
    {
        const char* what;
        std::function<int()> ask;
        int answer;
    };
    // The expected answer is Cancel where it is offered, otherwise No, and OK when that is the
    // only button. The toolkit's box answers with the style value wxNO, not with the id wxID_NO. A
    // prompt reports failure even with a text filled in, and a choice gives -1 although its first
    // entry is preselected.
    const Case cases[] = {
        {"a question", [] { return CDialogMessage::Question(nullptr, "Q", "Delete it?"); }, wxID_NO},
        {"OK or Cancel", [] { return CDialogMessage::Information2(nullptr, "I", "Go on?"); }, wxID_CANCEL},
        {"a note", [&] { return shown(wxOK, "Note"); }, wxID_OK},
        {"yes, no or cancel", [&] { return shown(wxYES_NO | wxCANCEL, "Save?"); }, wxID_CANCEL},
        {"the toolkit's box", [] { return CDialogMessage::ToolkitMessageBox("Sure?", "T", wxYES_NO); }, wxNO},
        {"a text prompt",
         [] {
             wxString value = "typed";
             return CDialogMessage::ToolkitTextEntry(nullptr, "Name?", "T", value) ? 1 : 0;
         },
         0},
        {"a choice",
         [] { return CDialogMessage::ToolkitSingleChoice(nullptr, "Which?", "T", wxArrayString(1, "one"), 0); },
         -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.ask(), test.answer);
    }
    // The setting belongs to the whole program, not to one box: left on, it would keep the hooks
    // of later tests from being asked.
    CDialogMessage::SetUnattended(false);
    // This hook refers to a local counter, so it is removed before the test returns.
    CDialogMessage::SetToolkitAnswerHook(nullptr);
    EXPECT_EQ(hooked, 0);
}
