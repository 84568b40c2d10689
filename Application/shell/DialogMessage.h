#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <functional>

class wxBoxSizer;
class wxCheckBox;
class wxPanel;

// The program's message box, built in code: per message an icon, a bold
// title and the wrapped text, below them a centred row of buttons. Buttons
// answer with the toolkit's standard ids (5100 OK, 5101 Cancel, 5103 Yes,
// 5104 No, 5113 yes to all) whatever their labels say; Escape answers 5104.
//
// Every modal box goes through the answer hook when one is set: the box is
// built and placed as usual, then the hook answers instead of the user.
// Tests set it, so that no test waits for a click.
class CDialogMessage : public wxDialog
{
public:
    CDialogMessage(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style);
    ~CDialogMessage() override;

    void AddButton(int id, const wxString& label, bool enable);
    // style: one of the toolkit's icon bits (warning, error, question,
    // information); anything else shows no icon and no kind word.
    void AddMessage(int style, const wxString& title, const wxString& message);
    // Adds the "Do not show this again" check box, named name; when the
    // user ticked it before, the box is not shown at all.
    void AddDontShowThisAgain(const wxString& name);

    int ShowModal() override;
    // A box shown without a modal loop is laid out and placed as ShowModal
    // places it.
    bool Show(bool show = true) override;

    // A box made from message-box style bits (buttons and icon) and a text
    // whose first line is the title; not shown, owned by the caller.
    static CDialogMessage* Create(wxWindow* parent, long style, const wxString& text);
    // Ends or destroys every message box of the program.
    static void DestroyWindows();

    static void Warning(wxWindow* parent, const wxString& title, const wxString& message);
    static void Error(wxWindow* parent, const wxString& title, const wxString& message);
    static int Question(wxWindow* parent, const wxString& title, const wxString& message);
    static void Information(wxWindow* parent, const wxString& title, const wxString& message);
    static int Information2(wxWindow* parent, const wxString& title, const wxString& message);

    // The toolkit's own message box (wxMessageBox), used before the program's
    // box can be: a few start-up failures. Goes through the answer hook for
    // toolkit boxes when one is set. Returns what wxMessageBox returns
    // (wxYES, wxNO, wxOK, wxCANCEL).
    static int ToolkitMessageBox(const wxString& text, const wxString& caption, long style);

    // The toolkit's single-choice box (wxSingleChoiceDialog, resizable and
    // centred, OK and Cancel) with the given choice selected first. Goes
    // through the answer hook for choices when one is set. The index chosen,
    // or -1 for Cancel.
    static int ToolkitSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                   const wxArrayString& choices, int selection);

    // The toolkit's text prompt (wxTextEntryDialog) with the message,
    // caption and the answer offered first in `value`. Goes through the
    // answer hook for texts when one is set. True when the user confirmed;
    // then `value` holds the text typed.
    static bool ToolkitTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                                 wxString& value);

    // Nobody is there to answer (the program was asked to end from outside):
    // from then on no box, prompt or file dialog is shown; each gets at once
    // the answer that changes nothing (Cancel, else No, else OK), which is
    // logged. Above every answer hook.
    static void SetUnattended(bool unattended) { c_Unattended = unattended; }
    static bool IsUnattended() { return c_Unattended; }
    // That answer to a toolkit box of the style, logged with its question:
    // wxCANCEL, wxNO or wxOK, or the matching wxID_ value with ids set.
    static int AnswerUnattended(const wxString& question, long style, bool ids);
    // Logs a question that was not asked and what it was answered.
    static void LogUnattended(const wxString& question, const wxString& answer);

    // Answers a modal box in place of the user.
    typedef std::function<int(CDialogMessage& box)> AnswerHook;
    static void SetAnswerHook(AnswerHook hook) { c_AnswerHook = std::move(hook); }
    // Answers a toolkit box in place of the user (text, caption, style).
    typedef std::function<int(const wxString& text, const wxString& caption, long style)> ToolkitAnswerHook;
    static void SetToolkitAnswerHook(ToolkitAnswerHook hook) { c_ToolkitAnswerHook = std::move(hook); }
    // Answers a single-choice box in place of the user (message, caption,
    // choices; the index chosen or -1).
    typedef std::function<int(const wxString& message, const wxString& caption, const wxArrayString& choices)>
        ChoiceAnswerHook;
    static void SetChoiceAnswerHook(ChoiceAnswerHook hook) { c_ChoiceAnswerHook = std::move(hook); }
    // Answers a text prompt in place of the user (message, caption, the text
    // to answer with, offered first; false for Cancel).
    typedef std::function<bool(const wxString& message, const wxString& caption, wxString& value)> TextAnswerHook;
    static void SetTextAnswerHook(TextAnswerHook hook) { c_TextAnswerHook = std::move(hook); }

    // What a hook or a test reads of a box.
    wxString GetMessageTitle(size_t row) const;
    wxString GetMessageText(size_t row) const;
    size_t GetMessageCount() const;
    // The buttons' ids and labels, in row order.
    wxArrayInt GetButtonIds() const;
    wxArrayString GetButtonLabels() const;

    // A button press stores the box's position (the manager's restore turns
    // it off while it runs).
    static bool c_RememberPositions;
    static int c_Instances;
    static int c_MaxInstance;

    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    // Ends the box with the id: the modal loop when it runs, else the box
    // is hidden with that answer (a box shown without modality).
    void Finish(int id);
    void Relayout();
    // Lays the box out, places it and fixes the room its content needs.
    void PrepareToShow();
    // Centred on the parent or the screen; a box of the control window
    // where the last one was.
    void Place();
    // Gives the box its content's size again when it has less room; true
    // when it had to.
    bool KeepContent();
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);

    bool m_Skip = false;
    wxCheckBox* m_DontShowAgain = nullptr;
    wxBoxSizer* m_MessageSizer = nullptr;
    wxBoxSizer* m_ButtonSizer = nullptr;
    wxPanel* m_Panel = nullptr;
    // The client size the content needs, fixed when the box is shown.
    wxSize m_Content = wxDefaultSize;
    // Shown, but not framed by a window manager yet; the toolkit has
    // mapped it (a toolkit may learn the frame before it maps the box).
    bool m_Settling = false;
    bool m_Mapped = false;

    // The answer of an unattended box: its Cancel, No or OK button, else
    // its first enabled one.
    int UnattendedButton() const;

    static bool c_Unattended;
    static AnswerHook c_AnswerHook;
    static ToolkitAnswerHook c_ToolkitAnswerHook;
    static ChoiceAnswerHook c_ChoiceAnswerHook;
    static TextAnswerHook c_TextAnswerHook;

    wxDECLARE_EVENT_TABLE();
};
