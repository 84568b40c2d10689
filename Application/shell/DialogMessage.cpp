/*
 * Shows message boxes made of rows with an icon, a bold title and a wrapped text above a line of
 * buttons, and fronts the toolkit's own message, choice and text dialogs. RunBox builds a box on
 * the stack, fills it and returns the answer of ShowModal, while Create returns a heap box for the
 * caller to show. Before a dialog really opens, unattended mode is tested first and then the
 * matching answer hook, so either can answer without a user. Message rows live only in the sizers,
 * and GetRowTexts finds them again for the duplicate check and the getters.
 */
#include "DialogMessage.h"

#include "Config.h"
#include "CoreServices.h"
#include "ImageTools.h"
#include "Log.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/textdlg.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

bool CDialogMessage::c_RememberPositions = true;
// The number of living boxes. It also supplies the number in the window name of the next box.
int CDialogMessage::c_Instances = 0;
// The highest count reached since the last DestroyWindows, which bounds the names that method
// looks for.
int CDialogMessage::c_MaxInstance = 0;
// While this is set no dialog waits for a user: each question gets a fixed answer and a log line.
bool CDialogMessage::c_Unattended = false;
// The hooks stand in for the dialogs when set, and unattended mode goes before them.
CDialogMessage::AnswerHook CDialogMessage::c_AnswerHook;
CDialogMessage::ToolkitAnswerHook CDialogMessage::c_ToolkitAnswerHook;
CDialogMessage::ChoiceAnswerHook CDialogMessage::c_ChoiceAnswerHook;
CDialogMessage::TextAnswerHook CDialogMessage::c_TextAnswerHook;

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogMessage, wxDialog)
    EVT_BUTTON(wxID_NOTOALL, CDialogMessage::OnButton)
    EVT_BUTTON(wxID_YESTOALL, CDialogMessage::OnButton)
    EVT_BUTTON(wxID_YES, CDialogMessage::OnButton)
    EVT_BUTTON(wxID_NO, CDialogMessage::OnButton)
    EVT_CHAR_HOOK(CDialogMessage::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
const int c_Border = 5;
// A box already higher than this takes no further messages. The test comes before a row is added,
// so the last row may still carry the box past the limit.
const int c_MaxHeight = 600;
const int c_WrapWidth = 100;

// The picture and the kind word of an icon style; other values have none.
struct IconKind
{
    long style;
    const char* picture;
    const char* word;
};
const IconKind c_IconKinds[] = {
    {wxICON_WARNING, "icon-warning.png", "Warning"},
    {wxICON_ERROR, "icon-error.png", "Error"},
    {wxICON_QUESTION, "icon-question.png", "Question"},
    {wxICON_INFORMATION, "icon-information.png", "Information"},
};

// The style must equal a table entry exactly. An icon flag combined with a button flag finds
// nothing, which is why Create masks the style first.
const IconKind* FindIconKind(int style)
{
    for (const IconKind& kind : c_IconKinds)
        if (kind.style == style)
            return &kind;
    return nullptr;
}

// Messages compare without spaces and line breaks, in any case.
wxString Squeezed(wxString text)
{
    // A shown message has been wrapped and the incoming one has not, so their line breaks can
    // differ. "Disk full\nRetry" and "disk full retry" both become "diskfullretry".
    text.Replace(" ", "");
    text.Replace("\n", "");
    return text.Lower();
}

// The title and text of a message row: the row's column sizer with exactly
// two static texts.
bool GetRowTexts(wxSizerItem* rowItem, wxStaticText*& title, wxStaticText*& text)
{
    // The spacer and the check box below the rows are no sizers and fail here. When the result is
    // false, title and text keep their former values.
    if (!rowItem->IsSizer())
        return false;
    for (wxSizerItem* item : rowItem->GetSizer()->GetChildren())
    {
        // Skips the row's icon, which is a plain window.
        if (!item->IsSizer() || item->GetSizer()->GetItemCount() != 2)
            continue;
        wxSizer* column = item->GetSizer();
        wxStaticText* first = dynamic_cast<wxStaticText*>(column->GetItem(static_cast<size_t>(0))->GetWindow());
        wxStaticText* second = dynamic_cast<wxStaticText*>(column->GetItem(static_cast<size_t>(1))->GetWindow());
        if (first && second)
        {
            title = first;
            text = second;
            return true;
        }
    }
    return false;
}

// A text is never shown narrower or lower than its label needs in its own
// font, measured on a memory device context (the control's own measure of
// a window that is not shown yet can come out short).
void KeepWhole(wxStaticText* text)
{
    // Measuring needs a bitmap selected into the context, but nothing is drawn, so one pixel is
    // enough.
    wxBitmap canvas(1, 1);
    wxMemoryDC dc(canvas);
    dc.SetFont(text->GetFont());
    wxCoord width = 0;
    wxCoord height = 0;
    const wxString label = text->GetLabelText();
    if (!label.empty())
        dc.GetMultiLineTextExtent(label, &width, &height);
    text->SetMinSize(wxSize(width, height));
}

// Upper case of a key code as the buttons' mnemonics compare it.
wxChar KeyChar(int keyCode)
{
    // 'y' (121) becomes 121 - 97 + 65 = 89, 'Y'. Other codes pass unchanged, and OnCharHook
    // compares the result with upper-cased labels.
    if (keyCode >= 'a' && keyCode <= 'z')
        return static_cast<wxChar>(keyCode - 'a' + 'A');
    return static_cast<wxChar>(keyCode);
}
} // namespace

// The name is made before the counter goes up, so the first box is MessageDialog0 and leaves
// c_Instances at 1. DestroyWindows depends on this numbering from 0.
CDialogMessage::CDialogMessage(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style | wxSTAY_ON_TOP, wxString::Format("MessageDialog%i", c_Instances))
{
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_MessageSizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(m_MessageSizer);
    // Proportion 1 gives spare height to the message panel, and the button line keeps its own
    // height.
    main->Add(m_Panel, 1, wxALL, c_Border);
    m_ButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    main->Add(m_ButtonSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, c_Border);
    SetSizer(main);
    Layout();
    Fit();
    Bind(wxEVT_SIZE, &CDialogMessage::OnSize, this);
    Bind(wxEVT_SHOW, &CDialogMessage::OnShow, this);
    ++c_Instances;
    if (c_Instances > c_MaxInstance)
        c_MaxInstance = c_Instances;
}

CDialogMessage::~CDialogMessage()
{
    // The tick is stored when the box is destroyed, so it counts whichever button closed it. The
    // check box's window name is the key that AddDontShowThisAgain looks up.
    if (m_DontShowAgain && m_DontShowAgain->GetValue())
    {
        CConfig* config = GetCoreConfig();
        if (config)
        {
            config->m_DoNotShowDialogs.Set("DoNotShowDialog", m_DontShowAgain->GetName(), true);
            config->Save(false);
        }
    }
    --c_Instances;
}

void CDialogMessage::AddButton(int id, const wxString& label, bool enable)
{
    wxButton* button = new wxButton(this, id, label);
    m_ButtonSizer->Add(button, 0, wxALL, c_Border);
    button->Enable(enable);
    // The new button is already in the sizer, so a count of 1 means it is the first. Call order
    // thus decides which button starts with the focus.
    if (m_ButtonSizer->GetItemCount() == 1)
        button->SetFocus();
    Relayout();
}

// Adds a row, or only renews the title when the same message is already shown, so a repeated
// message doesn't make the box grow. A repeat leaves the icon and the window title as they are.
void CDialogMessage::AddMessage(int style, const wxString& title, const wxString& message)
{
    if (GetSize().y > c_MaxHeight)
        return;

    bool duplicate = false;
    const wxString squeezed = Squeezed(message);
    for (wxSizerItem* row : m_MessageSizer->GetChildren())
    {
        wxStaticText* titleText = nullptr;
        wxStaticText* messageText = nullptr;
        if (GetRowTexts(row, titleText, messageText) && Squeezed(messageText->GetLabelText()) == squeezed)
        {
            titleText->SetLabelText(title);
            KeepWhole(titleText);
            duplicate = true;
        }
    }

    if (!duplicate)
    {
        const IconKind* kind = FindIconKind(style);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        // The icon control is created even for a style without a picture, so every row has the
        // same structure; the bitmap follows below when the kind is known.
        wxStaticBitmap* icon = new wxStaticBitmap(m_Panel, wxID_ANY, wxNullBitmap);
        row->Add(icon, 0, wxALL, c_Border);

        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        wxStaticText* titleText = new wxStaticText(m_Panel, wxID_ANY, wxEmptyString);
        // Texts are shown as they are: an "&" in a message is no mnemonic.
        titleText->SetLabelText(title);
        wxFont bold = m_Panel->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        titleText->SetFont(bold);
        column->Add(titleText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, c_Border);
        wxStaticText* messageText = new wxStaticText(m_Panel, wxID_ANY, wxEmptyString);
        messageText->SetLabelText(CUtil::WrapText(message, c_WrapWidth));
        column->Add(messageText, 0, wxLEFT | wxRIGHT | wxBOTTOM, c_Border);
        // Measured only now, because KeepWhole uses the control's current font and label; before
        // the bold font was set the title would come out too narrow.
        KeepWhole(titleText);
        KeepWhole(messageText);
        row->Add(column, 0, 0, 0);

        // Rows go before the check box and its spacer when those exist.
        if (m_DontShowAgain)
            m_MessageSizer->Insert(m_MessageSizer->GetItemCount() - 2, row, 0, 0, 0);
        else
            m_MessageSizer->Add(row, 0, 0, 0);

        // The newest added row decides the window title. A style without a kind leaves the part
        // before the separator empty.
        SetTitle((kind ? wxGetTranslation(kind->word) : wxString()) + " .:. " +
                 CVantorelle::GetApplicationTitle());
        if (kind && kind->picture)
            icon->SetBitmap(CImageTools::LoadBitmapFromResources(kind->picture, false));
    }
    // Needed after a duplicate too, since its new title may be wider than the old one.
    Relayout();
    // A shown box keeps the room of what it holds now.
    if (IsShown())
        m_Content = GetClientSize();
}

// A name the user has already dismissed only sets m_Skip; the box is still built, and ShowModal
// then returns without showing it.
void CDialogMessage::AddDontShowThisAgain(const wxString& name)
{
    CConfig* config = GetCoreConfig();
    if (config && config->m_DoNotShowDialogs.Get("DoNotShowDialog", name))
        m_Skip = true;
    // A box has one check box, which keeps the name from the first call. The stored choice for a
    // later name is still honoured above.
    if (m_DontShowAgain)
        return;
    m_DontShowAgain = new wxCheckBox(m_Panel, wxID_ANY, _("Do not show this again"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, name);
    // The spacer and the check box must stay the last two items, since AddMessage inserts new rows
    // at the item count minus 2. With one row present the count is 3 and the next row goes to
    // index 1.
    m_MessageSizer->AddSpacer(10);
    m_MessageSizer->Add(m_DontShowAgain, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    Relayout();
}

// Works from the inside out: the panel has to fit its rows before the dialog can fit the panel and
// the buttons.
void CDialogMessage::Relayout()
{
    m_Panel->Layout();
    m_MessageSizer->Fit(m_Panel);
    Layout();
    Fit();
}

// A box of the control window uses the "Dialog"/"MessageBox" entry that OnButton saves to, as that
// window is hidden and gives nothing to centre on. Other boxes are centred on their parent, or on
// the screen without one.
void CDialogMessage::Place()
{
    wxWindow* parent = GetParent();
    ICoreServices* services = GetCoreServices();
    wxEvtHandler* control = services ? services->GetControlWindow() : nullptr;
    if (parent && control && static_cast<wxEvtHandler*>(parent) == control)
        CUtil::PlaceDialog(this, "Dialog", "MessageBox", 0, wxDefaultSize, true);
    else if (parent)
        CentreOnParent(wxBOTH);
    else
        CentreOnScreen(wxBOTH);
}

// Restores the recorded content size if either side has shrunk, and never makes the box smaller.
// With 300 x 120 recorded, a client area of 320 x 90 becomes 320 x 120. True means the size was
// changed and the box may need placing again; wxDefaultSize means nothing is recorded yet.
bool CDialogMessage::KeepContent()
{
    const wxSize client = GetClientSize();
    if (m_Content == wxDefaultSize || (client.x >= m_Content.x && client.y >= m_Content.y))
        return false;
    SetClientSize(wxSize(std::max(client.x, m_Content.x), std::max(client.y, m_Content.y)));
    return true;
}

void CDialogMessage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // A window manager frames the box only once it is shown; a toolkit
    // that did not know the frame's size yet takes the frame out of the
    // box's content, and the box stays where the window manager put it.
    // Until the box is framed it goes back to its place at every size.
    if (KeepContent() || m_Settling)
        Place();
    // An outer size that differs from the client size shows that the frame has arrived. From then
    // on the box is no longer put back, so the user can move and resize it.
    if (m_Mapped && GetSize() != GetClientSize())
        m_Settling = false;
}

void CDialogMessage::OnShow(wxShowEvent& event)
{
    event.Skip();
    // Ignores hiding, and boxes that PrepareToShow has not measured yet.
    if (!event.IsShown() || m_Content == wxDefaultSize)
        return;
    m_Mapped = true;
    KeepContent();
    Place();
}

void CDialogMessage::PrepareToShow()
{
    // Laid out for its content, placed, and held at that content's size
    // whatever frame a window manager adds.
    Relayout();
    // Taken right after the layout, before any frame can cut into the client area. KeepContent
    // compares later sizes with this one.
    m_Content = GetClientSize();
    m_Settling = true;
    m_Mapped = false;
    Place();
    // Keeps the user from shrinking the box below its content.
    SetMinSize(GetSize());
}

// Prepares only on the change from hidden to shown; a repeated Show(true) must not move a box the
// user has already placed.
bool CDialogMessage::Show(bool show)
{
    if (show && !IsShown())
        PrepareToShow();
    return wxDialog::Show(show);
}

// Tries the ways to an answer in order: the remembered "do not show", unattended mode, the hook,
// then the real modal loop. Layout and placing come first, so a hook receives a box that is
// already laid out.
int CDialogMessage::ShowModal()
{
    PrepareToShow();

    // A dismissed box answers wxID_OK, even if it has no such button.
    if (m_Skip)
        return wxID_OK;
    if (c_Unattended)
    {
        const int answer = UnattendedButton();
        wxString label;
        // UnattendedButton can return wxID_CANCEL for a box without that button; the label then
        // stays empty in the log.
        if (wxWindow* button = FindWindow(answer))
            label = button->GetLabel();
        const wxString title = GetMessageCount() ? GetMessageTitle(0) : GetTitle();
        LogUnattended(title, wxStripMenuCodes(label));
        return answer;
    }
    if (c_AnswerHook)
        return c_AnswerHook(*this);
    return wxDialog::ShowModal();
}

void CDialogMessage::OnButton(wxCommandEvent& event)
{
    if (c_RememberPositions)
        CUtil::SaveWindowPosition("Dialog", "MessageBox", this);
    Finish(event.GetId());
}

// Ends the box in either mode, so OnButton and OnCharHook need not know how it was shown.
void CDialogMessage::Finish(int id)
{
    if (IsModal())
        EndModal(id);
    else
    {
        // A box shown without a modal loop (the posted messages' box): the
        // toolkit refuses EndModal there, so it keeps the answer and hides.
        SetReturnCode(id);
        Hide();
    }
}

// Lets a bare letter press a button: the modifier keys are not looked at, so Y works like Alt+Y.
// Escape answers wxID_NO whatever buttons the box has.
void CDialogMessage::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        // Not passed on: the dialog's own Escape handling would end the box
        // a second time, with Cancel.
        Finish(wxID_NO);
        return;
    }
    const wxChar key = KeyChar(event.GetKeyCode());
    for (wxSizerItem* item : m_ButtonSizer->GetChildren())
    {
        wxWindow* button = item->GetWindow();
        if (!button)
            continue;
        const wxString label = button->GetLabel().Upper();
        // "&Yes" becomes "&YES" with the mark at 0, so the letter compared is 'Y'. A label without
        // a mark, or with one at its very end, can't be reached by a letter.
        const int amp = label.Find('&');
        if (amp != wxNOT_FOUND && static_cast<size_t>(amp) + 1 < label.length() && label[amp + 1] == key)
        {
            wxCommandEvent press(wxEVT_BUTTON, button->GetId());
            press.SetEventObject(button);
            // Called directly rather than sent as an event, so that OK and Cancel, which the event
            // table does not list, take the same path as Yes and No.
            OnButton(press);
            return;
        }
    }
    // Other keys go on to the toolkit, which needs them for Tab and Enter.
    event.Skip();
}

// The first line of the text becomes the title and the rest the message: "Disk full\nFree
// some\nspace" gives "Disk full" and "Free some\nspace". A text of one line is all title. Buttons
// are added in a fixed order, so Yes takes the focus when it is present, whatever the order of the
// flags.
CDialogMessage* CDialogMessage::Create(wxWindow* parent, long style, const wxString& text)
{
    CDialogMessage* box =
        new CDialogMessage(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    const wxString title = text.BeforeFirst('\n');
    const wxString message = text.Find('\n') == wxNOT_FOUND ? wxString() : text.AfterFirst('\n');
    if (style & wxYES)
        box->AddButton(wxID_YES, _("&Yes"), true);
    if (style & wxNO)
        box->AddButton(wxID_NO, _("&No"), true);
    if (style & wxOK)
        box->AddButton(wxID_OK, _("&OK"), true);
    if (style & wxCANCEL)
        box->AddButton(wxID_CANCEL, _("&Cancel"), true);
    // The button flags have to be removed from the style, because FindIconKind compares the whole
    // value.
    box->AddMessage(static_cast<int>(style & 0xC0F00), title, message);
    return box;
}

// Takes down the open boxes by going through the names MessageDialog0 up to the highest number
// used.
void CDialogMessage::DestroyWindows()
{
    for (int i = 0; i < c_MaxInstance; ++i)
    {
        const wxString name = wxString::Format("MessageDialog%i", i);
        for (wxWindow* window : wxTopLevelWindows)
        {
            if (window->GetName() != name || window->IsBeingDeleted())
                continue;
            CDialogMessage* box = dynamic_cast<CDialogMessage*>(window);
            if (!box)
                continue;
            // A modal box may live on the stack of the function waiting in ShowModal, as in
            // RunBox. It is therefore only ended, and its owner destroys it; other boxes are
            // destroyed here.
            if (box->IsModal())
                box->EndModal(wxID_CANCEL);
            else
                box->Destroy();
            // Leaves the window list at once, as taking a box down can change the list being
            // walked.
            break;
        }
    }
    // Boxes still alive lower c_Instances as they go, and the next constructor sets the maximum
    // afresh from that count.
    c_MaxInstance = 0;
}

namespace
{
// The first button listed gets the focus. The box is gone when this returns, which is also when a
// ticked "do not show" would be stored.
int RunBox(wxWindow* parent, int style, const wxString& title, const wxString& message,
           std::initializer_list<std::pair<int, const char*>> buttons)
{
    CDialogMessage box(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    for (const std::pair<int, const char*>& button : buttons)
        box.AddButton(button.first, wxGetTranslation(button.second), true);
    box.AddMessage(style, title, message);
    return box.ShowModal();
}
} // namespace

void CDialogMessage::Warning(wxWindow* parent, const wxString& title, const wxString& message)
{
    RunBox(parent, wxICON_WARNING, title, message, {{wxID_OK, "&OK"}});
}

void CDialogMessage::Error(wxWindow* parent, const wxString& title, const wxString& message)
{
    RunBox(parent, wxICON_ERROR, title, message, {{wxID_OK, "&OK"}});
}

// Escape gives wxID_NO, the same as the No button.
int CDialogMessage::Question(wxWindow* parent, const wxString& title, const wxString& message)
{
    return RunBox(parent, wxICON_QUESTION, title, message, {{wxID_YES, "&Yes"}, {wxID_NO, "&No"}});
}

void CDialogMessage::Information(wxWindow* parent, const wxString& title, const wxString& message)
{
    RunBox(parent, wxICON_INFORMATION, title, message, {{wxID_OK, "&OK"}});
}

// Escape comes back as wxID_NO although the box has no such button, so only wxID_OK means
// agreement.
int CDialogMessage::Information2(wxWindow* parent, const wxString& title, const wxString& message)
{
    return RunBox(parent, wxICON_INFORMATION, title, message, {{wxID_OK, "&OK"}, {wxID_CANCEL, "&Cancel"}});
}

// Picks the most cautious answer on offer: Cancel before No before OK, so a Yes/No box answers No
// and a box with just OK answers OK. Failing these, the first enabled button is taken, and a box
// without one answers wxID_CANCEL.
int CDialogMessage::UnattendedButton() const
{
    const wxArrayInt ids = GetButtonIds();
    for (int wanted : {wxID_CANCEL, wxID_NO, wxID_OK})
        for (int id : ids)
            if (id == wanted)
                return id;
    for (int id : ids)
        if (wxWindow* button = FindWindow(id); button && button->IsEnabled())
            return id;
    return wxID_CANCEL;
}

// The same order of caution for a question given as style flags. With ids set the result is a
// wxID_ value as ShowModal returns; otherwise it is a flag such as wxNO, which is what
// wxMessageBox returns.
int CDialogMessage::AnswerUnattended(const wxString& question, long style, bool ids)
{
    if (style & wxCANCEL)
    {
        LogUnattended(question, "Cancel");
        return ids ? wxID_CANCEL : wxCANCEL;
    }
    if (style & wxNO)
    {
        LogUnattended(question, "No");
        return ids ? wxID_NO : wxNO;
    }
    LogUnattended(question, "OK");
    return ids ? wxID_OK : wxOK;
}

void CDialogMessage::LogUnattended(const wxString& question, const wxString& answer)
{
    wxString text = question;
    // Keeps the question on a single line of the log.
    text.Replace("\n", " ");
    CLog::MessageArgs(L"Not asked, as the program is ending: \"%s\" (taken as %s).",
                      static_cast<const wchar_t*>(text.wc_str()), static_cast<const wchar_t*>(answer.wc_str()));
}

int CDialogMessage::ToolkitMessageBox(const wxString& text, const wxString& caption, long style)
{
    if (c_Unattended)
        return AnswerUnattended(text, style, false);
    if (c_ToolkitAnswerHook)
        return c_ToolkitAnswerHook(text, caption, style);
    return wxMessageBox(text, caption, style);
}

// Returns the index of the chosen entry, or -1 when the user cancels or the program is unattended.
int CDialogMessage::ToolkitSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                        const wxArrayString& choices, int selection)
{
    if (c_Unattended)
    {
        LogUnattended(message, "Cancel");
        return -1;
    }
    if (c_ChoiceAnswerHook)
        return c_ChoiceAnswerHook(message, caption, choices);
    wxSingleChoiceDialog dialog(parent, message, caption, choices, nullptr,
                                wxCHOICEDLG_STYLE | wxRESIZE_BORDER);
    // An index outside the list, such as -1, leaves the toolkit's own first selection.
    if (selection >= 0 && selection < static_cast<int>(choices.size()))
        dialog.SetSelection(selection);
    // The toolkit sizes the list for two rows and a half; a person choosing
    // among calendars should see at least four, and up to ten, at once.
    for (wxWindow* child : dialog.GetChildren())
        if (wxListBox* list = dynamic_cast<wxListBox*>(child))
        {
            // Two choices give 4 rows, seven give 7 and thirty give 10. With a character height of
            // 17 a row counts 34 pixels, so four rows ask for 4 * 34 + 4 = 140.
            const int rows = std::max(4, std::min(10, static_cast<int>(choices.size())));
            const int rowHeight = std::max(list->GetCharHeight() * 2, 24);
            list->SetMinSize(wxSize(list->GetMinSize().GetWidth(), rows * rowHeight + 4));
            // The dialog was sized when it was constructed, so it has to be fitted again to the
            // taller list.
            dialog.GetSizer()->SetSizeHints(&dialog);
        }
    dialog.Centre();
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

// The value is both the text offered at first and the result. Cancelling, or running unattended,
// returns false and leaves it unchanged.
bool CDialogMessage::ToolkitTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                                      wxString& value)
{
    if (c_Unattended)
    {
        LogUnattended(message, "Cancel");
        return false;
    }
    if (c_TextAnswerHook)
        return c_TextAnswerHook(message, caption, value);
    wxTextEntryDialog dialog(parent, message, caption, value);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetValue();
    return true;
}

size_t CDialogMessage::GetMessageCount() const
{
    size_t count = 0;
    wxStaticText* title = nullptr;
    wxStaticText* text = nullptr;
    for (wxSizerItem* row : m_MessageSizer->GetChildren())
        if (GetRowTexts(row, title, text))
            ++count;
    return count;
}

// The count goes up only for real message rows, because the spacer and the check box fail the
// first test. An index past the last row gives an empty string.
wxString CDialogMessage::GetMessageTitle(size_t index) const
{
    size_t count = 0;
    wxStaticText* title = nullptr;
    wxStaticText* text = nullptr;
    for (wxSizerItem* row : m_MessageSizer->GetChildren())
        if (GetRowTexts(row, title, text) && count++ == index)
            return title->GetLabelText();
    return wxString();
}

// Gives the text as shown, so it includes line breaks added by the wrapping in AddMessage.
wxString CDialogMessage::GetMessageText(size_t index) const
{
    size_t count = 0;
    wxStaticText* title = nullptr;
    wxStaticText* text = nullptr;
    for (wxSizerItem* row : m_MessageSizer->GetChildren())
        if (GetRowTexts(row, title, text) && count++ == index)
            return text->GetLabelText();
    return wxString();
}

// Lists the buttons in the order they were added, disabled ones included; UnattendedButton
// searches this list.
wxArrayInt CDialogMessage::GetButtonIds() const
{
    wxArrayInt ids;
    for (wxSizerItem* item : m_ButtonSizer->GetChildren())
        if (item->GetWindow())
            ids.push_back(item->GetWindow()->GetId());
    return ids;
}

// Runs in the same order as GetButtonIds, and the labels keep their "&" marks.
wxArrayString CDialogMessage::GetButtonLabels() const
{
    wxArrayString labels;
    for (wxSizerItem* item : m_ButtonSizer->GetChildren())
        if (item->GetWindow())
            labels.push_back(item->GetWindow()->GetLabel());
    return labels;
}
