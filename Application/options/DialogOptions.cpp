/*
 * Builds the preferences window and runs it from opening to closing: page changes, help, the
 * search over the advanced settings, and the paths of OK, Cancel and the close box. The
 * constructor makes the settings model first and then the pages, which live side by side in one
 * sizer while OnChangePanel shows one and hides the rest. Edits stay in the controls and member
 * records until OnOK hands them to the Apply steps, saves once and queues a refresh for the
 * control window. OnOK, OnCancel and OnClose all end in HandleClose, which destroys the dialog.
 * The settings and the control window are fetched anew at each use and may be null, so the callers
 * test them first.
 */
#include "DialogOptions.h"

#include "Authenticate.h"
#include "BitmapPanel.h"
#include "ContextMenu.h"
#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "HotkeyControl.h"
#include "HoverButton.h"
#include "Log.h"
#include "ShellApplication.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "Variable.h"
#include "Vantorelle.h"
#include "WindowImplOSX.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace
{
const int c_SearchTextId = 1501;
const int c_ClearSearchId = 1502;
const int c_ResetSettingsId = 1500;
const int c_HelpId = 116;
// Same number as c_HelpId. The event table still tells the two apart because one entry is for a
// button click and the other for a grid right click, but a window lookup by 116 alone does not say
// which of them it finds.
const int c_AdvancedGridId = 116;
// This id and the next belong to the two bottom-row buttons that start hidden and that
// OnChangePanel hides again on every page but Calendars.
const int c_ResetOfflineId = 128;
const int c_AuthenticateId = 129;
const int c_CopyId = 105;

CConfig* Config()
{
    return GetCoreConfig();
}

CControlWindow* ControlWindow()
{
    // Null both when there are no core services and when the control window is of another class.
    // OnOK does not go through here: it only queues an event, for which a plain wxEvtHandler is
    // enough.
    ICoreServices* services = GetCoreServices();
    return services ? dynamic_cast<CControlWindow*>(services->GetControlWindow()) : nullptr;
}

int ShowPopupMenu(wxWindow* window, wxMenu& menu)
{
    // Runs the menu modally and returns the chosen id instead of sending a menu event, which is
    // why the event table has no entry for c_CopyId. A dismissed menu gives wxID_NONE.
    return window->GetPopupMenuSelectionFromUser(menu);
}
} // namespace

int (*CDialogOptions::c_PopupHook)(wxWindow* window, wxMenu& menu) = ShowPopupMenu;

// Command events of the buttons, sliders and lists climb from their panels to the dialog, so this
// one table serves the side bar and the pages. An entry whose control does not exist never fires,
// as with ids 1300 to 1305 while the hot-key page has not been created.
wxBEGIN_EVENT_TABLE(CDialogOptions, wxDialog) EVT_BUTTON(CDialogOptions::PAGE_GENERAL,
                                                         CDialogOptions::OnChangePanel)
    EVT_BUTTON(CDialogOptions::PAGE_CALENDARS, CDialogOptions::OnChangePanel) EVT_BUTTON(
        CDialogOptions::PAGE_SKINS, CDialogOptions::OnChangePanel) EVT_BUTTON(CDialogOptions::PAGE_HOTKEYS,
                                                                              CDialogOptions::OnChangePanel)
        EVT_BUTTON(CDialogOptions::PAGE_ADVANCED, CDialogOptions::OnChangePanel) EVT_BUTTON(
            1011, CDialogOptions::OnGeneralCategories) EVT_CHECKBOX(1010, CDialogOptions::OnGeneralAddYears)
            EVT_COMMAND_SCROLL(1101, CDialogOptions::UpdateControlsScrollHandler)
                EVT_COMMAND_SCROLL(1103, CDialogOptions::UpdateControlsScrollHandler)
                    EVT_COMMAND_SCROLL(1106, CDialogOptions::UpdateControlsScrollHandler) EVT_PG_RIGHT_CLICK(
                        c_AdvancedGridId,
                        CDialogOptions::OnAdvancedRightClick) EVT_TEXT(1302,
                                                                       CDialogOptions::UpdateControlsHandler)
                        EVT_LIST_ITEM_SELECTED(1300, CDialogOptions::UpdateControlsListHandler)
                            EVT_LIST_ITEM_DESELECTED(1300, CDialogOptions::UpdateControlsListHandler)
                                EVT_BUTTON(1303, CDialogOptions::OnHotkeysSet)
                                    EVT_BUTTON(1304, CDialogOptions::OnHotkeysAdd)
                                        EVT_BUTTON(1305, CDialogOptions::OnHotkeysRemove) EVT_BUTTON(
                                            c_ResetSettingsId, CDialogOptions::OnResetSettings)
                                            EVT_TEXT(c_SearchTextId, CDialogOptions::OnSearchText)
                                                EVT_BUTTON(c_ClearSearchId, CDialogOptions::OnClearSearch)
                                                    EVT_BUTTON(c_HelpId, CDialogOptions::OnHelp)
                                                        EVT_BUTTON(wxID_OK, CDialogOptions::OnOK)
                                                            EVT_BUTTON(wxID_CANCEL, CDialogOptions::OnCancel)
                                                                EVT_CLOSE(CDialogOptions::OnClose)
                                                                    EVT_ACTIVATE(CDialogOptions::OnActivate)
                                                                        wxEND_EVENT_TABLE()

                                                                            CDialogOptions::CDialogOptions()
{
    wxStopWatch watch;
    // Without a parent the dialog is a top-level window of its own. The last argument is the
    // window name, not the caption, which is set separately below.
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
               wxCLIP_CHILDREN,
           "Options");
    SetTitle(_("Options") + " .:. " + CVantorelle::GetApplicationTitle());
    SetMinSize(wxSize(650, 610));
    // Must come before the pages are created, since CreateAdvancedPanel fills its grid from this
    // model. Without a configuration the model stays null and that grid stays empty.
    if (CConfig* config = Config())
        m_AdvancedSettings = std::make_unique<CAdvancedSettings>(*config);

    m_AdvancedMode = false;
    m_GeneralPanel = CreateGeneralPanel();
    m_CalendarsPanel = CreateCalendarsPanel();
    m_SkinsPanel = CreateSkinsPanel();
    m_AdvancedPanel = CreateAdvancedPanel();
    // General is left out of the list, so it is the page shown at the start.
    for (wxPanel* page : {m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        if (page)
            page->Hide();

    // The side bar.
    m_SidePanel = new CBitmapPanel(this, true, wxDefaultSize);
    m_SidePanel->SetCenterImage("button-settings-bg-normal.png");
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    CHoverButton* general = new CHoverButton(_("General"), m_SidePanel, PAGE_GENERAL,
                                             "button-settings-general", "button-settings-bg", false);
    column->Add(general, 0, 0, 0);
    column->Add(new CHoverButton(_("Calendars"), m_SidePanel, PAGE_CALENDARS, "button-settings-calendars",
                                 "button-settings-bg", false),
                0, 0, 0);
    column->Add(new CHoverButton(_("Skins"), m_SidePanel, PAGE_SKINS, "button-settings-skins",
                                 "button-settings-bg", false),
                0, 0, 0);
    column->Add(new CHoverButton(_("Advanced"), m_SidePanel, PAGE_ADVANCED, "button-settings-advanced",
                                 "button-settings-bg", false),
                0, 0, 0);
    column->Add(
        new CHoverButton(wxEmptyString, m_SidePanel, wxID_ANY, wxEmptyString, "button-settings-bg", true), 0,
        0, 0);
    wxBoxSizer* icons = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& icon : {std::make_pair(c_HelpId, "button-settings-help"),
                             std::make_pair(c_ResetSettingsId, "button-settings-reset")})
    {
        const wxString label = icon.first == c_HelpId ? _("Help") : _("Reset all settings");
        CHoverButton* button =
            new CHoverButton(label, m_SidePanel, icon.first, icon.second, "button-settings-smallbg", false);
        button->m_PictureOnly = true;
        button->m_IconX = 0;
        button->m_IconY = 0;
        icons->Add(button, 0, wxALIGN_BOTTOM | wxALL, 5);
    }
    // The proportion of 1 gives this row all the height the page buttons leave over, and the
    // bottom alignment of each icon then puts Help and Reset at the foot of the side bar.
    column->Add(icons, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_SidePanel->SetSizer(column);
    m_SidePanel->Layout();
    column->Fit(m_SidePanel);

    // The pages above the button row.
    wxBoxSizer* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_SidePanel, 0, wxEXPAND, 0);
    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    // All pages share this column. A sizer gives hidden items no space, so the one shown page gets
    // the whole area above the buttons.
    for (wxPanel* page : {m_GeneralPanel, m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        if (page)
            right->Add(page, 1, wxEXPAND | wxALL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Both calendar buttons are created hidden because the dialog opens on General;
    // UpdateCalendarControls takes over when the Calendars page is shown.
    wxButton* resetOffline = new wxButton(this, c_ResetOfflineId, _("Reset offline copy"));
    resetOffline->Hide();
    buttons->Add(resetOffline, 0, wxRIGHT, 5);
    wxButton* authenticate = new wxButton(this, c_AuthenticateId, _("Authenticate"));
    authenticate->Hide();
    buttons->Add(authenticate, 0, 0, 0);
    // Takes up the free width, which keeps the calendar buttons at the left and OK and Cancel at
    // the right.
    buttons->AddStretchSpacer();
    wxStdDialogButtonSizer* standard = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK, _("OK"));
    ok->SetDefault();
    standard->AddButton(ok);
    standard->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
    // Has to follow the last AddButton: only here are the buttons laid out, in the order the
    // platform expects.
    standard->Realize();
    buttons->Add(standard, 0, 0, 0);
    right->Add(buttons, 0, wxEXPAND | wxALL, 10);
    top->Add(right, 1, wxEXPAND, 0);
    SetSizer(top);
    Layout();
    Fit();

    // The names "Dialog" and "Options" must match those HandleClose passes to SaveWindowPosition,
    // or the stored geometry is not found again.
    CUtil::PlaceDialog(this, "Dialog", "Options", 0, wxSize(600, 750), false);
    // Clears only the stay-on-top bit and keeps the other style flags as they are.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxSTAY_ON_TOP);

    // General is already visible, so only its button is marked here; going through SwitchPage
    // would do the page change a second time.
    general->selected = true;
    general->UpdateOtherButtonStates();
    m_SidePanel->SetFocus();
    UpdateControls();
    // Reset last, so that nothing done while filling the pages counts as a user's edit. OnOK reads
    // this flag to choose between the full and the partial refresh.
    m_CalendarsChanged = false;
    // Microseconds divided by 1000 with the fraction dropped: 84700 is logged as 84 ms.
    CLog::DebugArgs(L"Opening the options dialog took %i ms",
                    static_cast<int>(watch.TimeInMicro().GetValue() / 1000));
}

CDialogOptions::~CDialogOptions()
{
    CAuthenticate::ShutdownHTTPServer();
}

bool CDialogOptions::Destroy()
{
    // The grid is emptied before the calendar rows are deleted, so it shows no properties of a row
    // that is gone.
    if (m_CalendarGrid)
        m_CalendarGrid->Clear();
    // Handlers that rows made stop together, then go one by one.
    for (CalendarItem* item : m_CalendarItems)
        if (item->m_OwnsHandler && item->m_Handler)
            item->m_Handler->RequestStop();
    for (CalendarItem* item : m_CalendarItems)
        DeleteCalendarRow(item);
    // Each container is cleared right after its records are deleted. The window object lives on
    // until idle time, and a late event or a second Destroy() must find empty lists rather than
    // dangling pointers. The destructor does not free these records, so the dialog has to be
    // closed through Destroy().
    m_CalendarItems.clear();
    for (CalendarItem* item : m_UnservedCalendars)
        delete item;
    m_UnservedCalendars.clear();
    m_UnservedPlaces.clear();
    for (auto& entry : m_SkinInfos)
        delete entry.second;
    m_SkinInfos.clear();
    for (HotkeyDefinition* hotkey : m_Hotkeys)
        delete hotkey;
    m_Hotkeys.clear();
    for (Variable* variable : m_Variables)
        delete variable;
    m_Variables.clear();
    return wxDialog::Destroy();
}

wxPanel* CDialogOptions::GetVisiblePage() const
{
    // IsShown() tests the page's own flag, not whether its parent is visible, so this also works
    // while the dialog itself is still hidden.
    for (wxPanel* page : {m_GeneralPanel, m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        if (page && page->IsShown())
            return page;
    return nullptr;
}

void CDialogOptions::SwitchPage(int id)
{
    // An id without a button, such as PAGE_HOTKEYS, gives null: no button state changes, but the
    // page change below still runs.
    wxWindow* button = m_SidePanel ? m_SidePanel->FindWindow(id) : nullptr;
    if (CHoverButton* hover = dynamic_cast<CHoverButton*>(button))
    {
        hover->selected = true;
        hover->UpdateOtherButtonStates();
    }
    // Setting the button state sends no click, so the handler is called directly with an event
    // made for it. The page has therefore changed when this method returns.
    wxCommandEvent event(wxEVT_BUTTON, id);
    OnChangePanel(event);
}

void CDialogOptions::OnChangePanel(wxCommandEvent& event)
{
    // A page change leaves the calendar list without a selection.
    if (wxListBox* calendars =
            m_CalendarsPanel ? dynamic_cast<wxListBox*>(m_CalendarsPanel->FindWindow(1201)) : nullptr)
        if (calendars->GetSelection() != wxNOT_FOUND)
            calendars->SetSelection(wxNOT_FOUND);
    // Stays null for PAGE_HOTKEYS, and the loop below then matches no page and hides them all.
    wxPanel* shown = nullptr;
    switch (event.GetId())
    {
    case PAGE_GENERAL:
        shown = m_GeneralPanel;
        break;
    case PAGE_CALENDARS:
        shown = m_CalendarsPanel;
        break;
    case PAGE_SKINS:
        shown = m_SkinsPanel;
        break;
    case PAGE_ADVANCED:
        shown = m_AdvancedPanel;
        break;
    case PAGE_HOTKEYS:
        // The hot-key page has no button here: its id only hides the
        // others.
        break;
    // An unknown id leaves the pages, focus and bottom row as they were; only the calendar
    // selection has been dropped by then.
    default:
        return;
    }
    for (wxPanel* page : {m_GeneralPanel, m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        if (page)
            page->Show(page == shown);
    // The calendar buttons of the bottom row belong to the Calendars page.
    if (shown == m_CalendarsPanel)
        UpdateCalendarControls();
    else
        for (int id : {c_ResetOfflineId, c_AuthenticateId})
            if (wxWindow* button = FindWindow(id))
                button->Hide();
    // Moves the focus off a control that may sit on the page just hidden.
    if (m_SidePanel)
        m_SidePanel->SetFocus();
    // Showing or hiding a window does not resize its neighbours; without this the new page would
    // keep its old size and place.
    Layout();
}

wxString CDialogOptions::GetHelpPage() const
{
    // With Skins shown the result is "user/options.html#skins". When no page is shown, the address
    // stays without an anchor.
    wxString page = "user/options.html";
    if (m_GeneralPanel && m_GeneralPanel->IsShown())
        page += "#general";
    else if (m_CalendarsPanel && m_CalendarsPanel->IsShown())
        page += "#calendars";
    else if (m_SkinsPanel && m_SkinsPanel->IsShown())
        page += "#skins";
    else if (m_AdvancedPanel && m_AdvancedPanel->IsShown())
        page += "#advanced";
    return page;
}

void CDialogOptions::OnHelp(wxCommandEvent& event)
{
    // The click event itself is reused: it keeps the id c_HelpId and carries the page in its
    // string, and the control window handles it before this method returns.
    event.SetString(GetHelpPage());
    if (CControlWindow* control = ControlWindow())
        control->OnCommand(event);
}

void CDialogOptions::OnActivate(wxActivateEvent& event)
{
    // The menu bar is off while this dialog is active and comes back when it loses activation.
    // Skip() lets the default activation handling run as well.
    if (CControlWindow* control = ControlWindow())
        control->EnableMenuBar(!event.GetActive());
    event.Skip();
}

wxPanel* CDialogOptions::CreateAdvancedPanel()
{
    wxPanel* page =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* search = new wxBoxSizer(wxHORIZONTAL);
    search->Add(new wxStaticText(page, wxID_ANY, _("Search:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    search->Add(CreateSearch(page), 1, wxEXPAND | wxALL, 5);
    sizer->Add(search, 0, wxEXPAND | wxALL, 5);
    m_AdvancedGrid = new wxPropertyGrid(page, c_AdvancedGridId, wxDefaultPosition, wxDefaultSize,
                                        wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
    if (m_AdvancedSettings)
        m_AdvancedSettings->FillAdvancedSettings(m_AdvancedGrid);
    // Applies only to properties already in the grid, so it has to come after the grid is filled.
    m_AdvancedGrid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
    sizer->Add(m_AdvancedGrid, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    return page;
}

wxWindow* CDialogOptions::CreateSearch(wxPanel* parent)
{
    const double scale = CUtil::GetDPIScale();
    // Sizes are given for a scale of 1 and cut to whole pixels: at 1.5 the height is 48 and the
    // side spacers are 45 and 15.
    const int height = static_cast<int>(32 * scale);
    CBitmapPanel* bar = new CBitmapPanel(parent, false, wxSize(-1, height));
    bar->SetStartImage("search-background-left.png");
    bar->SetCenterImage("search-background-center.png");
    bar->SetEndImage("search-background-right.png");
    bar->SetMinSize(wxSize(-1, height));
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->SetMinSize(wxSize(-1, height));
    sizer->AddSpacer(static_cast<int>(30 * scale));
    m_SearchText =
        new wxTextCtrl(bar, c_SearchTextId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    // The bar's pictures are inverted in the dark look; the field follows.
    const bool dark = CWindowImplOSX::IsDarkMode();
    m_SearchText->SetBackgroundColour(dark ? *wxBLACK : *wxWHITE);
    m_SearchText->SetForegroundColour(dark ? *wxWHITE : *wxBLACK);
    sizer->Add(m_SearchText, 1, wxALIGN_CENTER_VERTICAL, 0);
    m_ClearSearchButton =
        new CHoverButton(wxEmptyString, bar, c_ClearSearchId, "search-clear", wxEmptyString, false);
    m_ClearSearchButton->m_PictureOnly = true;
    m_ClearSearchButton->m_IconX = 0;
    m_ClearSearchButton->m_IconY = 0;
    m_ClearSearchButton->Hide();
    sizer->Add(m_ClearSearchButton, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer->AddSpacer(static_cast<int>(10 * scale));
    bar->SetSizer(sizer);
    sizer->Layout();
    return bar;
}

void CDialogOptions::OnSearchText(wxCommandEvent&)
{
    if (!m_SearchText)
        return;
    const wxString text = m_SearchText->GetValue();
    if (m_ClearSearchButton)
    {
        // The button shows only while there is text to clear. Its sizer is laid out again because
        // the text field gains or gives up the button's width.
        m_ClearSearchButton->Show(!text.empty());
        if (wxSizer* sizer = m_ClearSearchButton->GetContainingSizer())
            sizer->Layout();
    }
    CAdvancedSettings::FilterAdvancedSettings(m_AdvancedGrid, text);
}

void CDialogOptions::OnClearSearch(wxCommandEvent&)
{
    // SetValue, unlike ChangeValue, sends a text event, so OnSearchText runs and both hides the
    // button and passes the empty text to the filter.
    if (m_SearchText)
        m_SearchText->SetValue(wxEmptyString);
}

void CDialogOptions::OnAdvancedRightClick(wxPropertyGridEvent& event)
{
    CContextMenu* menu = new CContextMenu;
    CContextMenu::AppendMenuItem(menu, c_CopyId, _("Copy"), "page_white_copy.png", wxEmptyString, false,
                                 nullptr);
    const int chosen = c_PopupHook(this, *menu);
    if (chosen == c_CopyId && wxTheClipboard->Open())
    {
        // Copies the property's name, not its label or value. The clipboard takes ownership of the
        // data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(event.GetPropertyName()));
        wxTheClipboard->Close();
    }
    // The menu stays ours after the pop-up returns, and is deleted whether or not something was
    // chosen.
    delete menu;
}

void CDialogOptions::OnOK(wxCommandEvent&)
{
    // The pages have restricted what can be entered: nothing is checked
    // here, and each page's edits are written in this order.
    if (m_SidePanel)
        m_SidePanel->SetFocus();
    // The window is only hidden at this point, since the steps below still read its controls, such
    // as the advanced grid.
    Hide();
    CConfig* config = Config();
    if (config)
    {
        ApplyGeneral();
        ApplyCalendars();
        ApplySkins();
        if (m_AdvancedSettings)
            m_AdvancedSettings->ParseAdvancedSettings(m_AdvancedGrid, m_CategoryNames);
        // One save after all pages have been written. Without a configuration nothing is written,
        // but the refresh and the closing below still take place.
        config->Save(true);
    }
    if (ICoreServices* services = GetCoreServices())
        if (wxEvtHandler* control = services->GetControlWindow())
        {
            // Only a change of the calendars themselves reloads them; their
            // order alone does not.
            wxCommandEvent refresh(wxEVT_CUSTOM_EVENT, m_CalendarsChanged
                                                           ? CUSTOM_EVENT_REFRESH_SETTINGS
                                                           : CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL);
            // The event is copied into a queue and handled once control is back in the event loop,
            // so the control window refreshes after the save and after HandleClose, not in the
            // middle of this method.
            control->AddPendingEvent(refresh);
        }
    HandleClose();
}

void CDialogOptions::OnCancel(wxCommandEvent&)
{
    HandleClose();
}

void CDialogOptions::OnClose(wxCloseEvent&)
{
    HandleClose();
}

void CDialogOptions::HandleClose()
{
    ApplyAlpha(-1);
    // Needs the window, so it comes before Destroy(). After OK the window is already hidden when
    // its position is taken.
    CUtil::SaveWindowPosition("Dialog", "Options", this);
    Destroy();
}
