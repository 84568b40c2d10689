// The editor frame: how the window is made from its layout and completed in
// code, where the fields go, the pages, focus and Escape.
#include "DialogComponent.h"

#include "BitmapPanel.h"
#include "CategoryManager.h"
#include "Clock.h"
#include "Config.h"
#include "ContextMenu.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "EditorWidgets.h"
#include "ImageTools.h"
#include "Log.h"
#include "WindowImplOSX.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogComponent, wxFrame)
    EVT_BUTTON(ID_PAGE_GENERAL, CDialogComponent::OnChangePanel)
    EVT_BUTTON(ID_PAGE_ADDITIONAL, CDialogComponent::OnChangePanel)
    EVT_BUTTON(ID_PAGE_RECURRENCE, CDialogComponent::OnChangePanel)
    EVT_CLOSE(CDialogComponent::OnClose)
    EVT_DATE_CHANGED(ID_START_DATE, CDialogComponent::OnStartDateChanged)
    EVT_DATE_CHANGED(ID_START_DATE + c_Additional, CDialogComponent::OnStartDateChanged)
    EVT_DATE_CHANGED(ID_END_DATE, CDialogComponent::OnEndDateChanged)
    EVT_DATE_CHANGED(ID_END_DATE + c_Additional, CDialogComponent::OnEndDateChanged)
    EVT_COMBOBOX(ID_START_TIME, CDialogComponent::OnStartTimeChanged)
    EVT_COMBOBOX(ID_START_TIME + c_Additional, CDialogComponent::OnStartTimeChanged)
    EVT_COMBOBOX(ID_END_TIME, CDialogComponent::OnEndTimeChanged)
    EVT_COMBOBOX(ID_END_TIME + c_Additional, CDialogComponent::OnEndTimeChanged)
    EVT_BUTTON(ID_LINK, CDialogComponent::OnLinkDates)
    EVT_BUTTON(ID_LINK + c_Additional, CDialogComponent::OnLinkDates)
    EVT_TEXT(ID_SUMMARY, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_SUMMARY + c_Additional, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_LOCATION, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_LOCATION + c_Additional, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_URL, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_URL + c_Additional, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_DESCRIPTION, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_DESCRIPTION + c_Additional, CDialogComponent::OnFieldChanged)
    EVT_CHOICE(ID_SENSITIVITY, CDialogComponent::OnFieldChanged)
    EVT_CHOICE(ID_SENSITIVITY + c_Additional, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(ID_ALL_DAY, CDialogComponent::OnAllDay)
    EVT_CHECKBOX(ID_ALL_DAY + c_Additional, CDialogComponent::OnAllDay)
    EVT_BUTTON(ID_INFO_CLOSE, CDialogComponent::OnCloseInfoText)
    EVT_CHECKBOX(ID_REPEAT, CDialogComponent::OnRecurrenceChanged)
    EVT_RADIOBUTTON(ID_NO_END, CDialogComponent::OnRecurrenceChanged)
    EVT_RADIOBUTTON(ID_END_AFTER, CDialogComponent::OnRecurrenceChanged)
    EVT_RADIOBUTTON(ID_END_BY, CDialogComponent::OnRecurrenceChanged)
    EVT_COMBOBOX(ID_FREQUENCY, CDialogComponent::OnRecurrenceChanged)
    EVT_COMMAND_RANGE(ID_MONDAY, ID_SUNDAY, wxEVT_CHECKBOX, CDialogComponent::OnRecurrenceChanged)
    EVT_COMMAND_RANGE(ID_MONTHLY_FIRST, ID_MONTHLY_LAST, wxEVT_RADIOBUTTON, CDialogComponent::OnRecurrenceChanged)
    EVT_COMMAND(ID_INTERVAL, wxEVT_SPINCTRL, CDialogComponent::OnRecurrenceChanged)
    EVT_TEXT(ID_INTERVAL, CDialogComponent::OnRecurrenceChanged)
    EVT_COMMAND(ID_COUNT, wxEVT_SPINCTRL, CDialogComponent::OnRecurrenceChanged)
    EVT_TEXT(ID_COUNT, CDialogComponent::OnRecurrenceChanged)
    EVT_DATE_CHANGED(ID_UNTIL, CDialogComponent::OnRecurrenceDateChanged)
    EVT_LISTBOX(ID_EXCEPTIONS, CDialogComponent::OnExceptionSelected)
    EVT_BUTTON(ID_EXCEPTION_ADD, CDialogComponent::OnExceptionAdd)
    EVT_BUTTON(ID_EXCEPTION_DELETE, CDialogComponent::OnExceptionDelete)
    EVT_BUTTON(ID_ADD_ALARM, CDialogComponent::OnAddAlarm)
    EVT_BUTTON(ID_ADD_ALARM + c_Additional, CDialogComponent::OnAddAlarm)
    EVT_MENU(ID_ADD_ALARM, CDialogComponent::OnAddAlarm)
    EVT_MENU(ID_ADD_ALARM + c_Additional, CDialogComponent::OnAddAlarm)
    EVT_COMBOBOX(ID_ALARM_TYPE, CDialogComponent::OnAlarmMethodChanged)
    EVT_BUTTON(ID_REMOVE_ATTACHMENT, CDialogComponent::OnRemoveAttachment)
    EVT_BUTTON(ID_REMOVE_ATTACHMENT + c_Additional, CDialogComponent::OnRemoveAttachment)
    EVT_BUTTON(ID_OK, CDialogComponent::OnOK)
    EVT_BUTTON(ID_CANCEL, CDialogComponent::OnCancel)
    EVT_BUTTON(ID_DELETE, CDialogComponent::OnDelete)
    EVT_MENU(ID_MENU_CLOSE, CDialogComponent::OnCancel)
    EVT_MENU(ID_MENU_CLOSE_ACCEPT, CDialogComponent::OnOK)
    EVT_MENU(ID_MENU_DELETE, CDialogComponent::OnDelete)
    EVT_MENU(ID_MENU_PRINT, CDialogComponent::OnPrint)
    EVT_MENU(ID_MENU_SAVE, CDialogComponent::OnSaveMenu)
    EVT_MENU(ID_MENU_SAVE_AS_NEW, CDialogComponent::OnSaveAsNew)
    EVT_MENU(ID_MENU_SAVE_TO_FILE, CDialogComponent::OnSaveToFile)
    EVT_MENU_RANGE(c_FirstTemplateId, c_LastTemplateId, CDialogComponent::OnTemplate)
    EVT_MENU(ID_MENU_SAVE_TEMPLATE, CDialogComponent::OnSaveTemplate)
    EVT_MENU(ID_MENU_DELETE_TEMPLATE, CDialogComponent::OnDeleteTemplate)
    EVT_MENU(ID_MENU_SET_TEMPLATE, CDialogComponent::OnSetTemplate)
    EVT_TEXT(ID_FIELD_TEXT, CDialogComponent::OnFieldChanged)
    EVT_TEXT(ID_CALENDAR_TEXT, CDialogComponent::OnCalendarChanged)
    EVT_COMBOBOX(ID_CALENDAR, CDialogComponent::OnCalendarChanged)
    // The categories are a field like the others: a change of them is
    // asked about on closing.
    EVT_TEXT(ID_CATEGORY, CDialogComponent::OnFieldChanged)
    EVT_COMBOBOX(ID_CATEGORY, CDialogComponent::OnFieldChanged)
    EVT_CHAR_HOOK(CDialogComponent::OnCharHook)
    EVT_MENU_OPEN(CDialogComponent::OnMenuOpen)
    EVT_MENU_CLOSE(CDialogComponent::OnMenuClose)
    EVT_TIMER(ID_TIMER, CDialogComponent::OnTimer)
    EVT_SHOW(CDialogComponent::OnShow)
wxEND_EVENT_TABLE()
// clang-format on

CBitmapMap* CDialogComponent::c_CategoryBitmaps = new CBitmapMap(100);
wxBitmap CDialogComponent::c_DefaultCategoryBitmap;

namespace
{
// Gives null when the core services are not there, or when their control window is not a
// CControlWindow. Both callers test for that, so an editor can be made and destroyed without a
// control window; it is then simply not registered.
CControlWindow* ControlWindowOf()
{
    ICoreServices* services = GetCoreServices();
    return services ? dynamic_cast<CControlWindow*>(services->GetControlWindow()) : nullptr;
}
} // namespace

// Only registers the editor with the control window. The controls come later, from
// InitializeControls, so whatever walks the registered editors may meet one whose field pointers
// are not set yet.
CDialogComponent::CDialogComponent(const wxString& windowId)
    : m_WindowId(windowId), m_CategoryNames(100)
{
    if (CControlWindow* control = ControlWindowOf())
        control->AddEditor(this);
}

// Takes the editor off the control window's list first, so that nobody finds it there while its
// parts are being released. The base class destroys the child windows after this body has run.
CDialogComponent::~CDialogComponent()
{
    if (CControlWindow* control = ControlWindowOf())
        control->RemoveEditor(this);
    // The timer sends its ticks to this window, so it is stopped before the alarm rows and kept
    // components go.
    m_UpdateTimer.Stop();
    // The window destroys the rows' controls.
    for (AlarmControl* row : m_Alarms)
        delete row;
    m_Alarms.clear();
    // The kept alarms belong to the editor. They are libical objects and must be released with
    // libical's own function, not with delete.
    for (icalcomponent* alarm : m_KeptAlarms)
        icalcomponent_free(alarm);
    m_KeptAlarms.clear();
    SetBase(nullptr);
}

// Goes down two levels, always by the first item: page sizer, its first item's sizer, then that
// one's first item, which has to be the grid. A first item that is a window or a spacer has no
// sizer and gives null, as does an empty sizer. A layout that puts something in front of the grid
// is therefore no longer rearranged by ArrangeWidgets.
wxGridBagSizer* CDialogComponent::FindGrid(wxWindow* page)
{
    wxSizer* sizer = page ? page->GetSizer() : nullptr;
    wxSizerItem* first = sizer && sizer->GetItemCount() > 0 ? sizer->GetItem(static_cast<size_t>(0)) : nullptr;
    wxSizer* inner = first ? first->GetSizer() : nullptr;
    wxSizerItem* grid = inner && inner->GetItemCount() > 0 ? inner->GetItem(static_cast<size_t>(0)) : nullptr;
    return grid ? dynamic_cast<wxGridBagSizer*>(grid->GetSizer()) : nullptr;
}

// Builds the window in an order the steps depend on: the pages are loaded before anything is
// looked up by id, ArrangeWidgets and FindControls set the field pointers, and only then are
// lists, images, tooltips and default values put in. A step that uses a field pointer has to stay
// behind these two calls; placed earlier it would find null and silently do nothing.
void CDialogComponent::InitializeControls()
{
    SetMinSize(wxSize(570, 400));
    m_CommonPanel = wxXmlResource::Get()->LoadPanel(this, "CommonPanel");
    m_AdditionalPanel = wxXmlResource::Get()->LoadPanel(this, "AdditionalPanel");
    m_RecurrencePanel = wxXmlResource::Get()->LoadPanel(this, "RecurrencePanel");
    // A sizer leaves hidden windows out, so with these two pages hidden the Fit below measures the
    // general page alone. FitMinimumSize makes up for the other two.
    if (m_AdditionalPanel)
        m_AdditionalPanel->Hide();
    if (m_RecurrencePanel)
        m_RecurrencePanel->Hide();

    CreateSideBar();
    wxBoxSizer* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(m_SideBar, 0, wxEXPAND | wxALL, 0);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    // All pages lie in the same column with proportion 1. As OnChangePanel shows one at a time,
    // the visible page gets the whole height above the button row.
    for (wxPanel* page : {m_CommonPanel, m_AdditionalPanel, m_RecurrencePanel})
        if (page)
            column->Add(page, 1, wxEXPAND | wxALL, 5);
    CreateButtonRow(column);
    main->Add(column, 1, wxEXPAND | wxALL, 0);
    SetSizer(main);
    Layout();
    Fit();

    wxWindow* general = FindWindow(ID_PAGE_GENERAL);
    EditorWidgets::SelectPageButton(general);
    m_SideBar->SetFocus();

    // Chooses the control that stands for each field and sets members such as m_StartDate,
    // m_AddAlarm and m_RemoveAttachment, which much of the rest of this method uses.
    ArrangeWidgets(FindWindow(ID_PAGE_ADDITIONAL));
    FindControls();

    CLog::DateTime(LOG_DEBUG, "Default start date", GetDateValue(m_StartDate), false);
    CLog::DateTime(LOG_DEBUG, "Default end date", GetDateValue(m_EndDate), false);

    // Key events are not command events and do not travel up to the frame, so an entry in the
    // event table would not see them; the handler is bound to the control itself.
    if (m_Description)
        m_Description->Bind(wxEVT_KEY_DOWN, &CDialogComponent::OnDescriptionKey, this);
    BindDateTyping();
    if (m_StartTime && m_EndTime)
    {
        // Focus events do not reach the parent either, hence the direct binding for both time
        // boxes.
        m_StartTime->Bind(wxEVT_KILL_FOCUS, &CDialogComponent::OnKillFocusStartTime, this);
        m_EndTime->Bind(wxEVT_KILL_FOCUS, &CDialogComponent::OnKillFocusEndTime, this);
        if (m_StartDate && m_EndDate)
        {
            // Widths are taken from the height of the control, so they follow the font and the
            // display scale. A height of 24 gives 84 pixels for a time box and 108 for a date
            // picker.
            const int height = m_StartTime->GetSize().GetHeight();
            for (wxWindow* box : {static_cast<wxWindow*>(m_StartTime), static_cast<wxWindow*>(m_EndTime)})
                box->SetMinSize(wxSize(static_cast<int>(3.5 * height), box->GetSize().GetHeight()));
            for (wxWindow* picker : {static_cast<wxWindow*>(m_StartDate), static_cast<wxWindow*>(m_EndDate)})
                picker->SetMinSize(wxSize(static_cast<int>(4.5 * height), picker->GetSize().GetHeight()));
        }
    }
    // At a scale of 1.5 the alarm button gets at least 54 by 48 pixels and the link button 37 by
    // 90; the cast drops the fraction of 37.5.
    const double scale = CUtil::GetDPIScale();
    if (m_AddAlarm)
    {
        m_AddAlarm->SetToolTip(_("Add new alarm") + " (Ctrl-N)");
        m_AddAlarm->SetMinSize(wxSize(static_cast<int>(36 * scale), static_cast<int>(32 * scale)));
        m_AddAlarm->SetBackgroundColour(CWindowImplOSX::IsDarkMode() ? wxColour(56, 56, 56) : *wxWHITE);
    }
    if (m_Link)
    {
        m_Link->SetToolTip(_("Link start and end dates"));
        m_Link->SetMinSize(wxSize(static_cast<int>(25 * scale), static_cast<int>(60 * scale)));
        m_Link->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
    if (m_StartTime && m_EndTime)
        FillTimeLists({m_StartTime, m_EndTime}, true);

    m_OkButton = dynamic_cast<wxButton*>(FindWindow(ID_OK));
    if (m_OkButton)
        m_OkButton->SetDefault();
    CreateMenu();
    RefreshTemplateMenu();

    FillCategories(nullptr, m_Category);
    m_CategoryNames = CCategoryManager::GetAllCategories();
    if (m_Location)
        FillLocations();
    LoadImages();

    // Gives the recurrence page a complete state before any component is shown in it: interval 1,
    // the third frequency, the first monthly choice, no end and a count of 1.
    if (m_Interval)
        m_Interval->SetValue(1);
    if (m_Frequency)
        m_Frequency->SetSelection(2);
    if (m_Monthly[0])
        m_Monthly[0]->SetValue(true);
    if (m_NoEnd)
        m_NoEnd->SetValue(true);
    if (m_Count)
        m_Count->SetValue(1);

    // Needs m_Calendar from FindControls, just as CreateAttachmentLink below needs
    // m_RemoveAttachment from ArrangeWidgets.
    SelectInitialCalendar();
    FindAndSetFocus(m_CommonPanel);
    CreateAttachmentLink();
    // Only ties the timer to this window and to the id that the event table maps to OnTimer; it is
    // not started here.
    m_UpdateTimer.SetOwner(this, ID_TIMER);

    // Uses the id of the alarm button in use, which may be the one on the additional page. The
    // shortcut arrives as a menu command, which is why the event table has EVT_MENU entries for
    // both ids next to the EVT_BUTTON ones.
    wxAcceleratorEntry entry(wxACCEL_CTRL, 'N', m_AddAlarm ? m_AddAlarm->GetId() : ID_ADD_ALARM);
    wxAcceleratorTable accelerators(1, &entry);
    SetAcceleratorTable(accelerators);

    // wxGridBagSizer gives a row without visible items its empty cell size, which is not zero by
    // default, so hidden fields would leave a gap. The containing sizer may be of another kind,
    // hence the cast.
    if (m_AttachmentRow && m_AttachmentRow->GetContainingSizer())
        if (wxGridBagSizer* grid = dynamic_cast<wxGridBagSizer*>(m_AttachmentRow->GetContainingSizer()))
            grid->SetEmptyCellSize(wxSize(0, 0));
}

// Makes the minimum size large enough for each page, not just the visible one, so that changing
// pages does not cut off fields. Say the window's best size is 600 by 450 with a visible page of
// 500 by 350: another page of 560 by 330 raises the width to 660 and leaves the height at 450. The
// result is never below 570 by 400. With no page shown, only the window's own best size counts.
void CDialogComponent::FitMinimumSize()
{
    Layout();
    // The window's own best size is that of the page it shows; the others
    // share its column and borders, so each needs as much more as its
    // content is larger.
    wxSize fitted = GetBestSize();
    wxWindow* const pages[] = {m_CommonPanel, m_AdditionalPanel, m_RecurrencePanel};
    wxWindow* shown = nullptr;
    for (wxWindow* page : pages)
        if (page && page->IsShown())
            shown = page;
    const wxSize own = shown ? shown->GetBestSize() : wxSize(0, 0);
    // Stays fixed while fitted grows. Measured against fitted, the surplus of two pages would add
    // up: 60 and 40 pixels more would make 100 instead of 60.
    const wxSize window = fitted;
    for (wxWindow* page : pages)
        if (shown && page && page != shown)
        {
            const wxSize other = page->GetBestSize();
            fitted.x = std::max(fitted.x, window.x + other.x - own.x);
            fitted.y = std::max(fitted.y, window.y + other.y - own.y);
        }
    SetMinSize(wxSize(std::max(570, fitted.GetWidth()), std::max(400, fitted.GetHeight())));
    // Only enlarges the window. A side that is already longer than the minimum keeps its length.
    const wxSize size = GetSize();
    if (size.x < GetMinSize().x || size.y < GetMinSize().y)
        SetSize(wxSize(std::max(size.x, GetMinSize().x), std::max(size.y, GetMinSize().y)));
}

// The page buttons carry the ids that the event table sends to OnChangePanel, so a new page needs
// an entry here, one there and a branch in OnChangePanel. The last button, added after the loop,
// has no page id and thus switches nothing.
void CDialogComponent::CreateSideBar()
{
    m_SideBar = new CBitmapPanel(this, true, wxDefaultSize);
    m_SideBar->SetCenterImage("button-settings-bg-normal.png");
    wxBoxSizer* buttons = new wxBoxSizer(wxVERTICAL);
    // The array is built at each call and not static, so the labels are translated with the
    // language in force when the window is made.
    const struct
    {
        int m_Id;
        wxString m_Label;
        const char* m_Icon;
    } pages[] = {
        {ID_PAGE_GENERAL, _("General"), "button-editor-general"},
        {ID_PAGE_ADDITIONAL, _("Additional"), "button-editor-additional"},
        {ID_PAGE_RECURRENCE, _("Recurrence"), "button-editor-recurrence"},
    };
    for (const auto& page : pages)
        buttons->Add(EditorWidgets::CreatePageButton(m_SideBar, page.m_Id, page.m_Label, page.m_Icon,
                                                     "button-settings-bg", false),
                     0, wxALL, 0);
    buttons->Add(EditorWidgets::CreatePageButton(m_SideBar, wxID_ANY, wxString(), wxString(), "button-settings-bg",
                                                 true),
                 0, wxALL, 0);
    m_SideBar->SetSizer(buttons);
    m_SideBar->Layout();
    m_SideBar->Fit();
}

// The row has proportion 0 and so keeps its height below the pages. The stretching spacer holds
// Delete at the left and pushes the status text and the other buttons to the right. Realize puts
// the added buttons in the platform's order and has to follow the last AddButton.
void CDialogComponent::CreateButtonRow(wxSizer* column)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_DeleteButton = new wxButton(this, ID_DELETE, _("Delete"));
    m_DeleteButton->Enable(m_DeleteAllowed);
    row->Add(m_DeleteButton, 0, wxEXPAND, 5);
    row->AddStretchSpacer(1);
    m_StatusText = new wxStaticText(this, ID_STATUS_TEXT, wxString());
    row->Add(m_StatusText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, ID_CANCEL, _("Cancel")));
    buttons->Realize();
    row->Add(buttons, 0, wxEXPAND | wxALL, 0);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
}

// Looks up the controls for which ArrangeWidgets makes no choice between pages. An id that is
// absent, or that belongs to a control of another class, leaves the pointer null, so users of
// these members test them first. Hidden pages are searched as well.
void CDialogComponent::FindControls()
{
    m_Calendar = dynamic_cast<wxComboBox*>(FindWindow(ID_CALENDAR));
    m_Category = dynamic_cast<wxBitmapComboBox*>(FindWindow(ID_CATEGORY));
    m_Repeat = dynamic_cast<wxCheckBox*>(FindWindow(ID_REPEAT));
    m_Interval = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_INTERVAL));
    m_Frequency = dynamic_cast<wxComboBox*>(FindWindow(ID_FREQUENCY));
    // Index 0 is Sunday (1026), 1 Monday (1020) and so on.
    m_Weekdays[0] = dynamic_cast<wxCheckBox*>(FindWindow(ID_SUNDAY));
    // Relies on the ids from Monday to Sunday being consecutive: day 1 takes ID_MONDAY and day 6,
    // Saturday, ID_MONDAY + 5. The event table's range for the weekday boxes rests on the same
    // order.
    for (int day = 1; day < 7; day++)
        m_Weekdays[day] = dynamic_cast<wxCheckBox*>(FindWindow(ID_MONDAY + day - 1));
    for (int i = 0; i < 6; i++)
        m_Monthly[i] = dynamic_cast<wxRadioButton*>(FindWindow(ID_MONTHLY_FIRST + i));
    m_NoEnd = dynamic_cast<wxRadioButton*>(FindWindow(ID_NO_END));
    m_EndAfter = dynamic_cast<wxRadioButton*>(FindWindow(ID_END_AFTER));
    m_Count = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_COUNT));
    m_EndBy = dynamic_cast<wxRadioButton*>(FindWindow(ID_END_BY));
    m_Until = dynamic_cast<wxDatePickerCtrl*>(FindWindow(ID_UNTIL));
    m_Exceptions = dynamic_cast<wxListBox*>(FindWindow(ID_EXCEPTIONS));
    m_ExceptionDate = dynamic_cast<wxDatePickerCtrl*>(FindWindow(ID_EXCEPTION_DATE));
    m_ExceptionAdd = dynamic_cast<wxButton*>(FindWindow(ID_EXCEPTION_ADD));
    m_ExceptionDelete = dynamic_cast<wxButton*>(FindWindow(ID_EXCEPTION_DELETE));
}

// Gives each box the same list of times and selects the first one later than now. When the list
// has no later time, lastWhenNone decides: true keeps the index that FirstEntryAfter returns,
// false leaves the box without a selection. With a last entry of 1410 (23:30) and a clock at
// 23:45, minute 1425, false selects nothing. Null boxes are passed over.
void CDialogComponent::FillTimeLists(std::initializer_list<wxComboBox*> boxes, bool lastWhenNone)
{
    CConfig* config = EditorConfig();
    const std::vector<int> minutes = EditorRules::TimeListMinutes(config ? config->m_TimeSpanInEditor.m_Value : 30);
    wxArrayString texts;
    texts.reserve(minutes.size());
    // Adding a wxTimeSpan adds elapsed time, so on a day when the clocks change the later entries
    // would be an hour off. A fixed date keeps the list the same whatever today is; minute 90
    // becomes 01:30.
    const wxDateTime day(1, wxDateTime::Jan, 2000);
    for (int minute : minutes)
        texts.Add(CUtil::FormatTime(day + wxTimeSpan::Minutes(minute)));
    const wxDateTime now = CClock::Now();
    const int minuteOfDay = now.GetHour() * 60 + now.GetMinute();
    int selected = static_cast<int>(EditorRules::FirstEntryAfter(minutes, minuteOfDay));
    // The test for an empty list has to come first, since back() on an empty vector is undefined.
    if (!lastWhenNone && (minutes.empty() || minutes.back() <= minuteOfDay))
        selected = wxNOT_FOUND;
    for (wxComboBox* box : boxes)
    {
        if (!box)
            continue;
        box->Freeze();
        // Append keeps what the box already holds, so filling the same box a second time would
        // list the times twice unless it is cleared first.
        box->Append(texts);
        box->SetSelection(selected);
        box->Thaw();
    }
}

// Fills the first menu of a menu bar the window must already have; without one it returns and the
// commands are reachable only by the buttons.
void CDialogComponent::CreateMenu()
{
    wxMenuBar* bar = GetMenuBar();
    wxMenu* menu = bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!menu)
        return;
    // The text after the tab is the shortcut. The doubled ampersand shows as one, since a single
    // one would mark the next letter as the access key. The entry without an icon stands for a
    // separator, so a real command needs an icon name here.
    const struct
    {
        int m_Id;
        wxString m_Label;
        const char* m_Icon;
    } items[] = {
        {ID_MENU_SAVE, _("Save\tCtrl+S"), "disk.png"},
        {ID_MENU_SAVE_AS_NEW, _("Save As New\tShift+Ctrl+S"), "disk_add.png"},
        {ID_MENU_SAVE_TO_FILE, _("Save To File...\tAlt+Ctrl+S"), "disk.png"},
        {ID_MENU_PRINT, _("Print...\tCtrl+P"), "printer.png"},
        {ID_MENU_DELETE, _("Delete\tCtrl+Delete"), "delete.png"},
        {0, wxString(), nullptr},
        {ID_MENU_CLOSE_ACCEPT, _("Close && Accept\tCtrl+Enter"), "tick.png"},
        {ID_MENU_CLOSE, _("Close\tCtrl+W"), "cross.png"},
    };
    for (const auto& item : items)
    {
        if (!item.m_Icon)
            menu->AppendSeparator();
        else
            CContextMenu::AppendMenuItem(menu, item.m_Id, item.m_Label, item.m_Icon, wxString(), false, nullptr);
    }
    menu->Enable(ID_MENU_DELETE, false);
}

// The caller has to make sure that m_Location is set; it is not tested here. The names are
// appended in the order LocationNames returns them.
void CDialogComponent::FillLocations()
{
    CConfig* config = EditorConfig();
    if (!config)
        return;
    const wxArrayString names =
        EditorRules::LocationNames(config->m_PreviousLocationsWithCount.m_Value, config->m_PreviousLocations.m_Value,
                                   config->m_PreviousLocationMode.m_Value);
    for (const wxString& name : names)
        m_Location->Append(name);
}

// Runs after ArrangeWidgets, so the bitmaps go to the buttons in use. The images stay in members
// beyond this call; the speaker and link images are only loaded here and put on no control yet.
void CDialogComponent::LoadImages()
{
    m_SpeakerImage = CImageTools::LoadImageFromResources("speaker.png", false);
    m_FadedSpeakerImage = CImageTools::FadedCopy(m_SpeakerImage);
    // The archive's dark variant ("add-alarm-dark.png") is taken in dark mode.
    m_AddAlarmImage = CImageTools::LoadImageFromResources("add-alarm.png", false);
    m_FadedAddAlarmImage = CImageTools::FadedCopy(m_AddAlarmImage);
    // A bitmap must not be made from an image that failed to load, so without the picture the
    // button keeps the look it had.
    if (m_AddAlarmImage.IsOk())
    {
        if (m_AddAlarm)
        {
            m_AddAlarm->SetBitmap(wxBitmap(m_AddAlarmImage));
            m_AddAlarm->SetBitmapDisabled(wxBitmap(m_FadedAddAlarmImage));
        }
    }
    if (m_Link)
    {
        m_LinkClosedImage = CImageTools::LoadImageFromResources("link-closed.png", false);
        m_LinkOpenImage = CImageTools::LoadImageFromResources("link-open.png", false);
    }
    m_RemoveImage = CImageTools::LoadImageFromResources("remove.png", false);
    if (m_RemoveImage.IsOk() && m_RemoveAttachment)
        m_RemoveAttachment->SetBitmap(wxBitmap(m_RemoveImage));
}

// Selects the first calendar chosen in the main window that can be used here. If the filtered text
// is "Work;Home", "Work" is looked up, with case; if it is not among the usable ones, the first
// entry is selected. With no usable calendar the list is left empty and nothing is selected.
void CDialogComponent::SelectInitialCalendar()
{
    CConfig* config = GetCoreConfig();
    wxString preselected = FilterCalendars(config ? config->m_SelectedCalendars.m_Value : wxString());
    const wxArrayString usable = GetEnabledCalendars();
    if (preselected.empty() && usable.size() == 1)
        preselected = usable[0];
    // BeforeFirst returns the whole text when there is no semicolon, so a single name passes
    // through unchanged.
    preselected = preselected.BeforeFirst(';');
    if (!m_Calendar)
        return;
    m_Calendar->Clear();
    if (usable.empty())
        return;
    m_Calendar->Append(usable);
    const int found = usable.Index(preselected, true);
    m_Calendar->SetSelection(found == wxNOT_FOUND ? 0 : found);
}

// The link becomes a sibling of the remove button in use and goes in front of it in the same
// sizer, so it lies on the page that holds the attachment field. Without that button or its sizer
// no link is made and m_AttachmentLink is not set.
void CDialogComponent::CreateAttachmentLink()
{
    wxSizer* sizer = m_RemoveAttachment ? m_RemoveAttachment->GetContainingSizer() : nullptr;
    if (!sizer)
        return;
    m_AttachmentLink =
        EditorWidgets::CreateLink(m_RemoveAttachment->GetParent(), ID_ADD_ATTACHMENT, _("Add..."), "save");
    sizer->Insert(0, m_AttachmentLink, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The event table has no entry for this id, so this binding is the link's only way to its
    // handler.
    m_AttachmentLink->Bind(wxEVT_BUTTON, &CDialogComponent::OnAddAttachment, this, ID_ADD_ATTACHMENT);
}

// Puts each field on the page the user's saved layout gives it, 0 for general and 1 for
// additional; tasks and events have separate layouts. Many fields exist twice, the second control
// having its id raised by c_Additional, and the members point at the one chosen here. Visibility
// is settled first and the grids are closed up last, because ResetWidgetPositions goes by what is
// shown.
CIndexMap CDialogComponent::ArrangeWidgets(wxWindow* additionalButton)
{
    CConfig* config = EditorConfig();
    const wxString text =
        config ? (m_IsTodo ? config->m_CustomizedTodo.m_Value : config->m_CustomizedEvent.m_Value) : wxString();
    const CIndexMap layout = EditorRules::LayoutFromString(text);

    bool additional = false;
    for (CIndexMap::const_iterator it = layout.begin(); it != layout.end(); ++it)
    {
        // Events do not have these three fields, so they must not keep the additional page alive.
        // An event layout with only Priority on page 1 hides the page's button.
        if (!m_IsTodo && (it->first == "Progress" || it->first == "Status" || it->first == "Priority"))
            continue;
        additional = additional || it->second == 1;
    }
    if (!additional && additionalButton)
        additionalButton->Hide();

    m_Summary = ToggleWidgetVisibility<wxTextCtrl>("Summary", layout, ID_SUMMARY, true, false);
    m_Location = ToggleWidgetVisibility<wxComboBox>("Location", layout, ID_LOCATION, true, false);
    m_Url = ToggleWidgetVisibility<wxTextCtrl>("Url", layout, ID_URL, true, false);
    m_Sensitivity = ToggleWidgetVisibility<wxChoice>("Sensitivity", layout, ID_SENSITIVITY, true, false);
    m_AttachmentRow = ToggleWidgetVisibility<wxWindow>("Attachment", layout, ID_ATTACHMENT, false, false);
    m_RemoveAttachment = ToggleWidgetVisibility<wxButton>("Attachment", layout, ID_REMOVE_ATTACHMENT, false, false);
    m_Link = ToggleWidgetVisibility<wxButton>("StartEnd", layout, ID_LINK, false, false);
    m_StartDate = ToggleWidgetVisibility<wxDatePickerCtrl>("StartEnd", layout, ID_START_DATE, false, false);
    m_StartTime = ToggleWidgetVisibility<wxComboBox>("StartEnd", layout, ID_START_TIME, false, false);
    m_EndDate = ToggleWidgetVisibility<wxDatePickerCtrl>("StartEnd", layout, ID_END_DATE, false, false);
    m_EndTime = ToggleWidgetVisibility<wxComboBox>("StartEnd", layout, ID_END_TIME, false, false);
    m_TimeZoneCaption = ToggleWidgetVisibility<wxStaticText>("StartEnd", layout, ID_TIMEZONE_CAPTION, false, false);
    m_TimeZone = ToggleWidgetVisibility<wxStaticText>("StartEnd", layout, ID_TIMEZONE, false, false);
    m_AddAlarm = ToggleWidgetVisibility<wxButton>("Alarms", layout, ID_ADD_ALARM, false, true);
    // The alarm rows lie in the panel around the add-alarm button's own:
    // it goes with it.
    for (int id : {static_cast<int>(ID_ADD_ALARM), ID_ADD_ALARM + c_Additional})
    {
        wxWindow* button = FindWindow(id);
        wxWindow* panel = button ? button->GetParent() : nullptr;
        // The outer panel is left alone when it is the page itself; otherwise an unused alarm
        // button would hide the entire page. IsShown gives the panel's own state even while its
        // page is hidden, so this works for both pages.
        if (panel && panel->GetParent() && panel->GetParent() != m_CommonPanel && panel->GetParent() != m_AdditionalPanel)
            panel->GetParent()->Show(panel->IsShown());
    }
    m_AllDay = ToggleWidgetVisibility<wxCheckBox>("StartEnd", layout, ID_ALL_DAY, false, false);
    // Each kind hides the other's fields on both pages. The pointers for fields the kind lacks are
    // not assigned here, so code shared by tasks and events has to test them.
    if (m_IsTodo)
    {
        m_Progress = ToggleWidgetVisibility<wxComboBox>("Progress", layout, ID_PROGRESS, false, false);
        m_ProgressCaption =
            ToggleWidgetVisibility<wxStaticText>("Progress", layout, ID_PROGRESS_CAPTION, false, false);
        m_Status = ToggleWidgetVisibility<wxComboBox>("Status", layout, ID_STATUS, true, false);
        m_Priority = ToggleWidgetVisibility<wxComboBox>("Priority", layout, ID_PRIORITY, true, false);
        HideWidget<wxCheckBox>(ID_BUSY, false);
        m_TodoStart = ToggleWidgetVisibility<wxCheckBox>("StartEnd", layout, ID_TODO_START, true, false);
        m_TodoDue = ToggleWidgetVisibility<wxCheckBox>("StartEnd", layout, ID_TODO_DUE, true, false);
        m_ShowInCalendar = ToggleWidgetVisibility<wxCheckBox>("StartEnd", layout, ID_SHOW_IN_CALENDAR, false, false);
    }
    else
    {
        HideWidget<wxComboBox>(ID_PROGRESS, false);
        HideWidget<wxStaticText>(ID_PROGRESS_CAPTION, false);
        HideWidget<wxComboBox>(ID_STATUS, true);
        HideWidget<wxComboBox>(ID_PRIORITY, true);
        m_Busy = ToggleWidgetVisibility<wxCheckBox>("StartEnd", layout, ID_BUSY, false, false);
        HideWidget<wxCheckBox>(ID_TODO_START, false);
        HideWidget<wxCheckBox>(ID_TODO_DUE, false);
        HideWidget<wxCheckBox>(ID_SHOW_IN_CALENDAR, false);
    }
    m_Description = ToggleWidgetVisibility<wxTextCtrl>("Description", layout, ID_DESCRIPTION, false, true);

    if (!m_IsTodo)
    {
        // The labels in front of the task's date boxes name the event's
        // start and end.
        CIndexMap::const_iterator found = layout.find("StartEnd");
        // A layout without this entry counts as the general page. A value other than 0 or 1 would
        // match neither copy and hide the labels on both pages.
        const int page = found == layout.end() ? 0 : found->second;
        for (int id : {ID_TODO_START, ID_TODO_DUE})
        {
            for (int copy : {0, 1})
            {
                wxWindow* box = FindWindow(id + copy * c_Additional);
                // The label is found by creation order: in the layout it has to be the control
                // made directly before the check box.
                wxWindow* label = box ? box->GetPrevSibling() : nullptr;
                if (label)
                    label->Show(page == copy);
            }
        }
    }

    const struct
    {
        wxPanel* m_Page;
        wxWindow* m_Description;
    } pages[] = {
        {m_CommonPanel, FindWindow(ID_DESCRIPTION)},
        {m_AdditionalPanel, FindWindow(ID_DESCRIPTION + c_Additional)},
    };
    for (const auto& page : pages)
    {
        if (wxGridBagSizer* grid = FindGrid(page.m_Page))
        {
            // A row whose fields are hidden later (the time zone of an
            // event in the local zone) leaves no gap.
            grid->SetEmptyCellSize(wxSize(0, 0));
            // Positions come first, since SetGrowables reads the final row of the description. The
            // grid holds the panel around the text control, not the control itself, so the parent
            // is passed.
            ResetWidgetPositions(grid);
            SetGrowables(grid, page.m_Description ? page.m_Description->GetParent() : nullptr);
        }
    }
    return layout;
}

// Closes the gaps that hidden fields leave, in two passes. Visible items are renumbered in the
// order they were added: an item in column 0 starts a new row and those after it join that row.
// With a label and box shown, a pair hidden and a pair shown, the visible pairs get rows 0 and 1.
// Each row therefore needs a visible item in column 0 that was added before its others.
void CDialogComponent::ResetWidgetPositions(wxGridBagSizer* grid)
{
    if (!grid)
        return;
    wxSizerItemList& items = grid->GetChildren();
    size_t index = 0;
    for (wxSizerItemList::iterator it = items.begin(); it != items.end(); ++it, ++index)
    {
        wxGBSizerItem* item = static_cast<wxGBSizerItem*>(*it);
        // wxGridBagSizer refuses a cell that is taken. Giving each item a row of its own from 100
        // upwards first frees all the target cells; hidden items stay parked there. This holds
        // while the visible rows number fewer than 100.
        grid->SetItemPosition(index, wxGBPosition(100 + static_cast<int>(index), item->GetPos().GetCol()));
    }
    int row = -1;
    index = 0;
    for (wxSizerItemList::iterator it = items.begin(); it != items.end(); ++it, ++index)
    {
        wxGBSizerItem* item = static_cast<wxGBSizerItem*>(*it);
        if (!item->IsShown())
            continue;
        const int column = item->GetPos().GetCol();
        if (column == 0)
            row++;
        // The lower bound covers a visible item that comes before any in column 0, when row is
        // still -1.
        grid->SetItemPosition(index, wxGBPosition(std::max(row, 0), column));
    }
}

// Old growable marks are removed first, because they are kept by number and would otherwise
// stretch whatever now lies there. Only the first 100 rows and 20 columns are cleared.
void CDialogComponent::SetGrowables(wxGridBagSizer* grid, wxWindow* growing)
{
    // The description takes the page's height and the last column the
    // width; which row and column that is depends on the fields shown.
    for (int row = 0; row < 100; row++)
        if (grid->IsRowGrowable(row))
            grid->RemoveGrowableRow(row);
    for (int column = 0; column < 20; column++)
        if (grid->IsColGrowable(column))
            grid->RemoveGrowableCol(column);
    int lastColumn = -1;
    for (wxSizerItem* child : grid->GetChildren())
    {
        wxGBSizerItem* item = static_cast<wxGBSizerItem*>(child);
        // Counts the last column an item covers, not the one it starts in: column 1 with a span of
        // 3 reaches column 3. With nothing shown the value stays -1 and no column is made
        // growable.
        if (item->IsShown())
            lastColumn = std::max(lastColumn, item->GetPos().GetCol() + item->GetSpan().GetColspan() - 1);
    }
    if (lastColumn >= 0)
        grid->AddGrowableCol(static_cast<size_t>(lastColumn), 1);
    // The growing window may be null, lie outside this grid or be hidden on this page; then no row
    // takes the spare height.
    wxGBSizerItem* description = growing ? grid->FindItem(growing) : nullptr;
    if (description && description->IsShown())
        grid->AddGrowableRow(static_cast<size_t>(description->GetPos().GetRow()), 1);
}

// The button's id names the page. The page is shown before the focus is set, since a hidden
// control cannot take it, and Layout comes last so that the sizer gives the newly shown page its
// place.
void CDialogComponent::OnChangePanel(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (m_CommonPanel)
        m_CommonPanel->Show(id == ID_PAGE_GENERAL);
    if (m_AdditionalPanel)
        m_AdditionalPanel->Show(id == ID_PAGE_ADDITIONAL);
    if (m_RecurrencePanel)
        m_RecurrencePanel->Show(id == ID_PAGE_RECURRENCE);
    EditorWidgets::SelectPageButton(FindWindow(id));
    if (id == ID_PAGE_GENERAL)
        FindAndSetFocus(m_CommonPanel);
    else if (id == ID_PAGE_ADDITIONAL)
        FindAndSetFocus(m_AdditionalPanel);
    else if (m_Repeat)
        m_Repeat->SetFocus();
    Layout();
}

// Looks only at the page's direct children, in the order they were made, and passes over labels
// because they take no input. A child that is a panel hands the focus on to a control inside it.
void CDialogComponent::FindAndSetFocus(wxWindow* page)
{
    if (!page)
        return;
    for (wxWindow* child : page->GetChildren())
    {
        if (child->IsShown() && !dynamic_cast<wxStaticText*>(child))
        {
            child->SetFocus();
            return;
        }
    }
}

// InitializeControls sets the focus before the frame is on the screen, so it is set again here.
void CDialogComponent::OnShow(wxShowEvent& event)
{
    FindAndSetFocus(m_CommonPanel);
    event.Skip();
}

void CDialogComponent::OnMenuOpen(wxMenuEvent& event)
{
    // A count and not a flag: when a submenu reports its own opening and closing, the count goes
    // from 2 back to 1 and the outer menu still counts as open.
    m_OpenMenus++;
    event.Skip();
}

void CDialogComponent::OnMenuClose(wxMenuEvent& event)
{
    // A closing without a matching opening must not take the count below zero; from -1 the next
    // open menu would count as 0 and Escape would close the editor.
    m_OpenMenus = std::max(0, m_OpenMenus - 1);
    event.Skip();
}

// The frame sees keys here before the focused control does. Those it does not use have to be
// skipped, or typing in the fields would stop working.
void CDialogComponent::OnCharHook(wxKeyEvent& event)
{
    // Escape in an open menu closes the menu only.
    if (event.GetKeyCode() != WXK_ESCAPE || m_OpenMenus > 0)
    {
        event.Skip();
        return;
    }
    // Escape takes the same way as the window's close box. The event allows a veto, so OnClose may
    // refuse it and leave the window open.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    close.SetEventObject(this);
    close.SetCanVeto(true);
    OnClose(close);
}

// Translates a field's general id into the control in use, which may lie on the additional page
// and then has another id of its own: ID_SUMMARY may return the control numbered ID_SUMMARY +
// c_Additional. Calling FindWindow with the plain id would find the general page's copy even when
// that one is hidden. Ids not listed go to FindWindow directly, so a new field with two copies
// needs a case here. The result may be null.
wxWindow* CDialogComponent::GetField(int id) const
{
    switch (id)
    {
    case ID_SUMMARY:
        return m_Summary;
    case ID_LOCATION:
        return m_Location;
    case ID_URL:
        return m_Url;
    case ID_SENSITIVITY:
        return m_Sensitivity;
    case ID_DESCRIPTION:
        return m_Description;
    case ID_START_DATE:
        return m_StartDate;
    case ID_START_TIME:
        return m_StartTime;
    case ID_END_DATE:
        return m_EndDate;
    case ID_END_TIME:
        return m_EndTime;
    case ID_ALL_DAY:
        return m_AllDay;
    case ID_BUSY:
        return m_Busy;
    case ID_LINK:
        return m_Link;
    case ID_ADD_ALARM:
        return m_AddAlarm;
    case ID_TIMEZONE:
        return m_TimeZone;
    case ID_TIMEZONE_CAPTION:
        return m_TimeZoneCaption;
    case ID_ADD_ATTACHMENT:
        return m_AttachmentLink;
    case ID_REMOVE_ATTACHMENT:
        return m_RemoveAttachment;
    case ID_ATTACHMENT:
        return m_AttachmentRow;
    case ID_TODO_START:
        return m_TodoStart;
    case ID_TODO_DUE:
        return m_TodoDue;
    case ID_STATUS:
        return m_Status;
    case ID_PRIORITY:
        return m_Priority;
    case ID_PROGRESS:
        return m_Progress;
    case ID_SHOW_IN_CALENDAR:
        return m_ShowInCalendar;
    default:
        return FindWindow(id);
    }
}
