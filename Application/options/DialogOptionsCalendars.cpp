// The options dialog's Calendars page: the configured calendars in their
// order, their common and handler settings in a grid, and adding (through
// the new-calendar wizard), removing, duplicating and moving calendars. All
// of it stays in the rows until OK.
#include "DialogOptions.h"

#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "CustomPropertyEditors.h"
#include "HandlerSettingText.h"
#include "ImageTools.h"
#include "Log.h"
#include "ReservedNames.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "StoreServices.h"
#include "Vantorelle.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/wizard.h>
#include <wx/xrc/xmlres.h>
#include <wx/filedlg.h>

#include <algorithm>
#include <memory>

namespace
{
// The page finds its controls and binds its events by these numbers, so they have to agree with
// the ids in the CalendarsPanel resource. Where they differ, FindWindow gives null and the control
// is skipped.
const int c_CalendarListId = 1201;
const int c_AddId = 1202;
const int c_RemoveId = 1203;
const int c_GridPlaceholderId = 1204;
const int c_DuplicateId = 1205;
const int c_UpId = 1206;
const int c_DownId = 1207;
const int c_WizardId = 1208;
const int c_CalendarGridId = 115;
const int c_ResetOfflineId = 128;
const int c_AuthenticateId = 129;
// One-bit masks for the flags a handler reports. The first decides whether the grid gets a time
// zone row, the second whether the authenticate button is shown.
const int c_TimeZoneSetting = 0x01000000;
const int c_SignIn = 0x04000000;

ICoreServices* Services()
{
    return GetCoreServices();
}

// Gives null without an application, without a calendar manager or without a handler of that name,
// and CreateCalendarsPanel treats the three cases alike. The caller does not own the handler it
// gets.
CCalendarHandler* FindConfiguredHandler(const wxString& name)
{
    IShellApplication* application = GetShellApplication();
    CCalendarManager* calendars = application ? application->GetCalendarManager() : nullptr;
    return calendars ? calendars->FindHandler(name) : nullptr;
}

wxString ApplicationTitle()
{
    return CVantorelle::GetApplicationTitle();
}

// A calendar file as its handler reads it: relative names belong to the
// settings folder.
wxString AbsoluteCalendarFile(const wxString& path)
{
    wxFileName file(path);
    ICoreServices* services = Services();
    if (services && file.IsRelative())
        file.MakeAbsolute(services->GetPath(PATH_SETTINGS));
    // Folding out the dots lets two spellings of one file compare equal as plain strings, which
    // ChooseDuplicateFile relies on. With a settings folder of /home/u/set, "../cal/a.ics" becomes
    // "/home/u/cal/a.ics".
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return file.GetFullPath();
}

// The file settings of a row's handler (local files only).
std::vector<CalendarHandlerSetting*> FileSettings(CalendarHandlerSetting** settings)
{
    // The settings form an array ended by a null pointer, and a null array gives an empty result.
    // The pointers lead to the settings themselves, so a write through them changes the calendar's
    // own setting.
    std::vector<CalendarHandlerSetting*> files;
    for (int i = 0; settings && settings[i]; ++i)
        if (settings[i]->type == SETTING_FILE)
            files.push_back(settings[i]);
    return files;
}


// Makes the grid row for one setting. The translated label serves as the property's name too, and
// OnCalendarsChangeProperty finds the setting again by that name. Null means a type with no row,
// which the caller skips; otherwise the grid owns the property once it is appended.
wxPGProperty* SettingProperty(const CalendarHandlerSetting* setting)
{
    const wxString label = wxGetTranslation(setting->label);
    switch (setting->type)
    {
    case SETTING_INTEGER:
        return new wxIntProperty(label, label, setting->intValue);
    case SETTING_TEXT:
    case SETTING_EMAIL:
    case SETTING_FILE_URL:
    case SETTING_URL:
        return new wxStringProperty(label, label, setting->textValue);
    case SETTING_FILE:
    {
        wxPGProperty* property = new CFileProperty(label, label, setting->textValue);
        property->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
        return property;
    }
    case SETTING_CHECKBOX:
        return new wxBoolProperty(label, label, setting->boolValue);
    case SETTING_PASSWORD:
    {
        wxPGProperty* property = new wxStringProperty(label, label, setting->textValue);
        property->SetAttribute(wxPG_STRING_PASSWORD, true);
        return property;
    }
    case SETTING_CHOICE:
    case SETTING_VALUE_CHOICE:
    {
        // The choices get no values of their own, so each one's value is its position: with three
        // choices and an intValue of 1, the second is shown. ReadBack stores the position again.
        wxPGChoices choices;
        for (const wxString& choice : setting->choices)
            choices.Add(ShownChoiceText(*setting, choice));
        return new wxEnumProperty(label, label, choices, setting->intValue);
    }
    case SETTING_MULTI_CHOICE:
    {
        // Walking the offered choices rather than the selected ones drops selections that are no
        // longer on offer and puts the rest in the order of the choices.
        wxArrayString ticked;
        for (const wxString& choice : setting->choices)
            if (setting->selected.Index(choice, true) != wxNOT_FOUND)
                ticked.Add(choice);
        return new wxMultiChoiceProperty(label, label, setting->choices, ticked);
    }
    case SETTING_HEADING:
        return new wxPropertyCategory(setting->label);
    default:
        return nullptr;
    }
}

// Reads a changed grid row back into the setting it shows.
void ReadBack(CalendarHandlerSetting* setting, wxPGProperty* property)
{
    // The counterpart of SettingProperty: a type that gets an editable row there needs a case
    // here, or its edits never reach the setting. Headings hold no value and fall through to the
    // default.
    switch (setting->type)
    {
    case SETTING_INTEGER:
        setting->intValue = property->GetValue().GetLong();
        break;
    case SETTING_TEXT:
    case SETTING_EMAIL:
    case SETTING_FILE:
    case SETTING_FILE_URL:
    case SETTING_URL:
    case SETTING_PASSWORD:
        // The full value matters for two kinds of row: a password property otherwise answers with
        // asterisks, and a file property may answer with a shortened name.
        setting->textValue = property->GetValueAsString(wxPG_FULL_VALUE);
        break;
    case SETTING_CHECKBOX:
        setting->boolValue = property->GetValue().GetBool();
        break;
    case SETTING_CHOICE:
    case SETTING_VALUE_CHOICE:
        // Both forms are kept, the position among the choices and the text as the grid shows it.
        setting->intValue = property->GetChoiceSelection();
        setting->textValue = property->GetValueAsString();
        break;
    case SETTING_MULTI_CHOICE:
        setting->selected = property->GetValue().GetArrayString();
        break;
    default:
        break;
    }
}

// The arrow bitmaps of the up and down buttons: normal, and lightened
// halfway to white when disabled.
void SetArrow(wxButton* button, const wxString& entry)
{
    ICoreServices* services = Services();
    if (!button || !services)
        return;
    // The picture is read straight out of the resource archive through wxWidgets' virtual file
    // system, so the handler for "#zip:" locations must be registered before this page is built.
    const wxString location =
        "file:" + CUtil::EncodePath(services->GetPath(PATH_RESOURCES) + "resources.zrc") + "#zip:/res/" + entry;
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(files.OpenFile(location));
    // A picture that can't be opened or decoded is no error: the button simply stays as the
    // resource made it.
    if (!file || !file->GetStream())
        return;
    wxImage image;
    if (!image.LoadFile(*file->GetStream(), wxBITMAP_TYPE_PNG) || !image.IsOk())
        return;
    button->SetBitmap(wxBitmap(image));
    button->SetBitmapDisabled(wxBitmap(CImageTools::FadedCopy(image)));
}
} // namespace

// Builds the page and its rows. Returns null when the panel can't be loaded, and then no row is
// read and no event bound. No calendar is selected here; UpdateCalendarControls fills the grid
// once there is a selection.
wxPanel* CDialogOptions::CreateCalendarsPanel()
{
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, "CalendarsPanel");
    if (!panel)
        return nullptr;
    m_CalendarList = dynamic_cast<wxListBox*>(panel->FindWindow(c_CalendarListId));
    SetArrow(dynamic_cast<wxButton*>(panel->FindWindow(c_UpId)), "arrow-up.png");
    SetArrow(dynamic_cast<wxButton*>(panel->FindWindow(c_DownId)), "arrow-down.png");

    // The grid is made in code and takes over the placeholder's place in the sizer. The swap comes
    // before Destroy so that the sizer item lives on with the grid in it, and proportion, flags
    // and border are then set on that item.
    wxWindow* placeholder = panel->FindWindow(c_GridPlaceholderId);
    if (wxSizer* sizer = placeholder ? placeholder->GetContainingSizer() : nullptr)
    {
        m_CalendarGrid = new wxPropertyGrid(placeholder->GetParent(), c_CalendarGridId, wxDefaultPosition,
                                            wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
        sizer->Replace(placeholder, m_CalendarGrid);
        placeholder->Destroy();
        if (wxSizerItem* item = sizer->GetItem(m_CalendarGrid))
        {
            item->SetProportion(1);
            item->SetFlag(wxEXPAND | wxALL);
            item->SetBorder(5);
        }
    }

    // The configured calendars in their order; those whose plug-in is not
    // served here are kept aside, unlisted, and saved back as they were.
    std::vector<CalendarItem> stored;
    if (CConfig* config = GetCoreConfig())
        config->ReadCalendarRows(stored);
    for (size_t i = 0; i < stored.size(); ++i)
    {
        CCalendarHandler* handler = FindConfiguredHandler(stored[i].m_Name);
        if (!handler)
        {
            // An entry with neither a handler nor a name is dropped for good: it joins neither
            // list, so it is not saved back.
            if (stored[i].m_Name.empty())
                continue;
            m_UnservedCalendars.push_back(new CalendarItem(stored[i]));
            // The two unserved vectors run in parallel, and the place is the index in the stored
            // order. For stored A, X, B with X unserved, the listed rows are A and B and X keeps
            // place 1, from which AllCalendarRows rebuilds A, X, B.
            m_UnservedPlaces.push_back(i);
            CLog::WarningArgs(L"The calendar \"%s\" has no handler (plug-in \"%s\"); it is kept as it is.",
                              static_cast<const wchar_t*>(stored[i].m_Name.wc_str()),
                              static_cast<const wchar_t*>(stored[i].m_PluginName.wc_str()));
            continue;
        }
        CalendarItem* row = new CalendarItem;
        row->m_Name = stored[i].m_Name;
        row->m_Handler = handler;
        // The common values come from the live handler, not from the stored row, which supplies
        // just the name here.
        row->m_Enabled = handler->m_Enabled;
        row->m_ReadOnly = handler->m_ReadOnly;
        row->m_SuppressAlarms = handler->m_SuppressAlarms;
        row->m_DefaultAlarm = handler->m_DefaultAlarm;
        row->m_VisualCategory = handler->m_VisualCategory;
        row->m_TimeOffset = handler->m_TimeOffset;
        row->m_TimeZone = handler->m_TimeZone;
        // The handler was looked up in the calendar manager, so deleting this row must leave it
        // alone. Rows made by the wizard or by duplicating set this to true.
        row->m_OwnsHandler = false;
        row->m_Settings = handler->GetSettings(false);
        // The list box and m_CalendarItems grow together: entry n of the list is row n of the
        // vector. The handlers below index the vector with the list's selection, so each change
        // has to be made to both.
        m_CalendarItems.push_back(row);
        if (m_CalendarList)
            m_CalendarList->Append(row->m_Name);
    }

    if (IStoreServices* store = GetStoreServices())
        m_CalendarCategories = store->GetAllCategories();

    // The events are bound on the dialog, not on the panel: command events travel up from the
    // controls to it, and the ids pick out this page's own.
    Bind(wxEVT_LISTBOX, &CDialogOptions::UpdateCalendarControlsHandler, this, c_CalendarListId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsAdd, this, c_AddId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsRemove, this, c_RemoveId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsDuplicate, this, c_DuplicateId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsUp, this, c_UpId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsDown, this, c_DownId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsResetOffline, this, c_ResetOfflineId);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsAuthenticate, this, c_AuthenticateId);
    Bind(wxEVT_PG_CHANGED, &CDialogOptions::OnCalendarsChangeProperty, this, c_CalendarGridId);
    Bind(wxEVT_CUSTOM_EVENT, &CDialogOptions::OnCalendarsAuthCode, this, CUSTOM_EVENT_AUTH_CODE);
    // The close event carries the wizard's window id, so the wizard has to be created with this id
    // for its result to arrive.
    Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &CDialogOptions::OnCalendarsWizardClose, this, c_WizardId);
    return panel;
}

// The listed rows with the unserved ones put back in their stored places. The vector is new but
// the pointers are the dialog's own rows, so callers must not delete them.
CCalendarArray CDialogOptions::AllCalendarRows() const
{
    CCalendarArray rows = m_CalendarItems;
    // The places ascend, so each insertion finds the earlier ones already made. The clamp covers
    // removed calendars: a row with place 5 goes to the end when just two rows are left.
    for (size_t i = 0; i < m_UnservedCalendars.size(); ++i)
        rows.insert(rows.begin() + std::min(m_UnservedPlaces[i], rows.size()), m_UnservedCalendars[i]);
    return rows;
}

// Frees a row, and its handler too if the row owns it. The handler is asked to stop before it is
// deleted. Take the row out of m_CalendarItems first, or the vector keeps a dangling pointer.
void CDialogOptions::DeleteCalendarRow(CalendarItem* row)
{
    if (!row)
        return;
    if (row->m_OwnsHandler && row->m_Handler)
    {
        row->m_Handler->RequestStop();
        delete row->m_Handler;
    }
    delete row;
}

void CDialogOptions::UpdateCalendarControlsHandler(wxCommandEvent&)
{
    UpdateCalendarControls();
}

// Brings the buttons and the grid in line with the selected row. It reads the rows and never
// writes them, so it may be called at any time. Setting a list box selection from code sends no
// event, so methods that do this call here themselves.
void CDialogOptions::UpdateCalendarControls()
{
    if (!m_CalendarList || !m_CalendarsPanel)
        return;
    wxWindow* remove = m_CalendarsPanel->FindWindow(c_RemoveId);
    wxWindow* duplicate = m_CalendarsPanel->FindWindow(c_DuplicateId);
    wxWindow* up = m_CalendarsPanel->FindWindow(c_UpId);
    wxWindow* down = m_CalendarsPanel->FindWindow(c_DownId);
    wxWindow* resetOffline = FindWindow(c_ResetOfflineId);
    wxWindow* authenticate = FindWindow(c_AuthenticateId);
    // Showing or hiding a button doesn't move its neighbours until the sizer is laid out again.
    auto layoutButton = [](wxWindow* button)
    {
        if (wxSizer* sizer = button ? button->GetContainingSizer() : nullptr)
            sizer->Layout();
    };

    const int count = static_cast<int>(m_CalendarList->GetCount());
    // A single calendar needs no click: it is selected at once, also when removing a row leaves
    // just one.
    if (count == 1)
        m_CalendarList->SetSelection(0);
    const int selection = m_CalendarList->GetSelection();
    // Without a selection the index is -1, which gives a null row and the disabled state below.
    CalendarItem* row =
        selection >= 0 && selection < static_cast<int>(m_CalendarItems.size()) ? m_CalendarItems[selection] : nullptr;
    if (!row)
    {
        for (wxWindow* button : {remove, duplicate, up, down})
            if (button)
                button->Disable();
        if (m_CalendarGrid)
        {
            m_CalendarGrid->Clear();
            m_CalendarGrid->Disable();
        }
        for (wxWindow* button : {resetOffline, authenticate})
            if (button)
            {
                button->Hide();
                layoutButton(button);
            }
        return;
    }

    for (wxWindow* button : {remove, duplicate})
        if (button)
            button->Enable();
    if (m_CalendarGrid)
    {
        m_CalendarGrid->Enable();
        // The grid is rebuilt from nothing each time. This destroys the old properties, so it must
        // not run while one of them is still sending its change event.
        m_CalendarGrid->Clear();
        m_CalendarGrid->Append(new wxPropertyCategory(_("Common")));
        m_CalendarGrid->Append(new wxBoolProperty(_("Enabled"), _("Enabled"), row->m_Enabled));
        m_CalendarGrid->Append(new wxBoolProperty(_("Read only"), _("Read only"), row->m_ReadOnly));
        m_CalendarGrid->Append(new wxBoolProperty(_("Ignore alarms"), _("Ignore alarms"), row->m_SuppressAlarms));
        // The default alarm is edited and kept as text, so the field can also be empty.
        m_CalendarGrid->Append(new wxStringProperty(_("Default alarm (minutes)"), _("Default alarm (minutes)"),
                                                    row->m_DefaultAlarm));
        wxArrayString categories;
        // The empty entry lets the user choose no category, and sorting puts it first. The
        // property is an editable list, so a name outside the list can be typed as well.
        categories.Add(wxEmptyString);
        for (const auto& entry : m_CalendarCategories)
            categories.Add(entry.first);
        categories.Sort();
        m_CalendarGrid->Append(new wxEditEnumProperty(_("Visual category"), _("Visual category"), categories,
                                                      wxArrayInt(), wxGetTranslation(row->m_VisualCategory)));
        m_CalendarGrid->Append(
            new wxIntProperty(_("Time offset (mins)"), _("Time offset (mins)"), row->m_TimeOffset));
        // The time zone row appears if the handler's event flags or its task flags have the bit;
        // one of the two is enough.
        if ((CUtil::GetHandlerEventFlags(row->m_Handler) | CUtil::GetHandlerTaskFlags(row->m_Handler)) &
            c_TimeZoneSetting)
            m_CalendarGrid->Append(new wxTimeZoneProperty(_("Time zone"), _("Time zone"), row->m_TimeZone));
        if (row->m_Settings && row->m_Handler)
        {
            // Properties appended after a category go under it, so the handler's settings are
            // grouped below its plug-in name, apart from the common ones.
            m_CalendarGrid->Append(new wxPropertyCategory(wxGetTranslation(row->m_Handler->m_PluginName)));
            for (int i = 0; row->m_Settings[i]; ++i)
                if (wxPGProperty* property = SettingProperty(row->m_Settings[i]))
                    m_CalendarGrid->Append(property);
        }
        // This reaches only properties already in the grid, so it has to follow the last Append
        // for the handler's own checkboxes to be covered.
        m_CalendarGrid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
        m_CalendarGrid->Refresh();
    }

    // The ends of the list can't move further. With three calendars, the first has only the down
    // button enabled, the last only the up button, and the middle one both.
    if (up)
        up->Enable(count > 1 && selection > 0);
    if (down)
        down->Enable(count > 1 && selection < count - 1);

    // Two separate tests: the button is shown if the handler names an offline copy, but enabled
    // only while that file exists. After a reset it therefore stays visible and greyed.
    if (resetOffline)
    {
        const wxString offline = row->m_Handler ? row->m_Handler->GetOfflineCopy() : wxString();
        resetOffline->Show(!offline.empty());
        resetOffline->Enable(!offline.empty() && wxFileName::FileExists(offline));
        layoutButton(resetOffline);
    }
    if (authenticate)
    {
        // The handler's flags are asked for both ways, and the sign-in bit in either answer shows
        // the button.
        authenticate->Show(((CUtil::GetHandlerFlags(row->m_Handler, false) |
                             CUtil::GetHandlerFlags(row->m_Handler, true)) &
                            c_SignIn) != 0);
        layoutButton(authenticate);
    }
}

// Writes one edited property into the selected row. Properties are told apart by their translated
// names, the same strings UpdateCalendarControls created them with. The common names are tested
// first, so a handler setting needs a label different from theirs to be reached.
void CDialogOptions::OnCalendarsChangeProperty(wxPropertyGridEvent& event)
{
    m_CalendarsChanged = true;
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    wxPGProperty* property = event.GetProperty();
    if (!property || selection < 0 || selection >= static_cast<int>(m_CalendarItems.size()))
        return;
    CalendarItem* row = m_CalendarItems[selection];
    const wxString name = property->GetName();
    if (name == _("Enabled"))
        row->m_Enabled = property->GetValue().GetBool();
    else if (name == _("Read only"))
        row->m_ReadOnly = property->GetValue().GetBool();
    else if (name == _("Ignore alarms"))
        row->m_SuppressAlarms = property->GetValue().GetBool();
    else if (name == _("Default alarm (minutes)"))
        row->m_DefaultAlarm = property->GetValueAsString();
    else if (name == _("Visual category"))
    {
        const wxString shown = property->GetValueAsString();
        // The map leads from the name shown in the grid to the name stored in the row. An entry
        // without a stored name falls back to the shown one.
        const auto found = m_CalendarCategories.find(shown);
        // A name the user typed is taken as it stands.
        row->m_VisualCategory = found != m_CalendarCategories.end() && !found->second.empty() ? found->second : shown;
    }
    else if (name == _("Time offset (mins)"))
        row->m_TimeOffset = static_cast<int>(property->GetValue().GetLong());
    else if (name == _("Time zone"))
        row->m_TimeZone = property->GetValueAsString();
    else
    {
        for (int i = 0; row->m_Settings && row->m_Settings[i]; ++i)
            if (wxGetTranslation(row->m_Settings[i]->label) == name)
                ReadBack(row->m_Settings[i], property);
        // The handler may change its other settings in reply.
        if (row->m_Handler && row->m_Handler->SettingsChanged(row->m_Settings, name))
            CallAfter(&CDialogOptions::UpdateCalendarControls);
    }
}

// Opens the wizard and returns without a result, which arrives later in OnCalendarsWizardClose. A
// non-null m_Wizard means one is already open, and a second click then does nothing.
void CDialogOptions::OnCalendarsAdd(wxCommandEvent&)
{
    IShellDialogs* dialogs = GetShellDialogs();
    if (m_Wizard || !dialogs)
        return;
    m_Wizard = dialogs->CreateCalendarWizard(this, AllCalendarRows());
    if (!m_Wizard)
        return;
    // The page grows with the dialog's font and never shrinks. A font 13 pixels high gives 1.0; at
    // 26 pixels the factor is 2.0, so a 400 by 300 page becomes 800 by 600.
    const double factor = std::max(1.0, GetFont().GetPixelSize().GetHeight() / 13.0);
    const wxSize size = m_Wizard->GetPageSize();
    m_Wizard->SetPageSize(wxSize(static_cast<int>(size.GetWidth() * factor),
                                 static_cast<int>(size.GetHeight() * factor)));
    dialogs->ShowCalendarWizard(m_Wizard);
}

void CDialogOptions::OnCalendarsWizardClose(wxWindowModalDialogEvent& event)
{
    wxWizard* wizard = m_Wizard;
    // Cleared before the first return, so that the Add button works again however the wizard
    // ended.
    m_Wizard = nullptr;
    IShellDialogs* dialogs = GetShellDialogs();
    CCalendarHandler* handler = wizard && dialogs ? dialogs->TakeCalendarWizardHandler(wizard) : nullptr;
    if (!handler)
        return;
    // Taking the handler out of the wizard made this method its owner. A cancelled wizard can
    // leave a handler too, which is stopped and deleted here because no row will hold it.
    if (event.GetReturnCode() != wxID_OK)
    {
        handler->RequestStop();
        delete handler;
        return;
    }
    CalendarItem* row = new CalendarItem;
    row->m_Name = handler->m_Name;
    row->m_Handler = handler;
    // The row is now the handler's owner, and DeleteCalendarRow frees both. The common fields are
    // not copied from the handler and keep what CalendarItem starts with.
    row->m_OwnsHandler = true;
    row->m_Settings = handler->GetSettings(true);
    m_CalendarItems.push_back(row);
    if (m_CalendarList)
    {
        m_CalendarList->Append(row->m_Name);
        m_CalendarList->SetSelection(static_cast<int>(m_CalendarList->GetCount()) - 1);
    }
    m_CalendarsChanged = true;
    UpdateCalendarControls();
}

void CDialogOptions::OnCalendarsRemove(wxCommandEvent&)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    if (selection >= 0 && selection < static_cast<int>(m_CalendarItems.size()))
    {
        // The grid may show the row's settings: it lets go of them first.
        if (m_CalendarGrid)
            m_CalendarGrid->Clear();
        m_CalendarList->Delete(selection);
        CalendarItem* row = m_CalendarItems[selection];
        // The row leaves the list and the vector under the same index, and is freed only when
        // neither refers to it.
        m_CalendarItems.erase(m_CalendarItems.begin() + selection);
        DeleteCalendarRow(row);
        m_CalendarsChanged = true;
    }
    UpdateCalendarControls();
}

// Gives each file setting of a copied calendar a file of its own. Returns false if the user
// cancels or the copying fails, and the caller then drops the copy. A handler without file
// settings asks nothing and succeeds.
bool CDialogOptions::ChooseDuplicateFile(CalendarItem* source, const wxString& name,
                                         CalendarHandlerSetting** settings)
{
    ICoreServices* services = Services();
    for (CalendarHandlerSetting* file : FileSettings(settings))
    {
        if (!services)
            return false;
        const wxString original = file->textValue.empty() ? wxString() : AbsoluteCalendarFile(file->textValue);
        // The proposal keeps the original's folder and takes the new calendar's name: from
        // /cal/work.ics and "Copy of Work" comes /cal/Copy of Work.ics.
        wxFileName proposal(original.empty() ? services->GetPath(PATH_SETTINGS) : original);
        proposal.SetName(name);
        proposal.SetExt("ics");
        // Asks until a file is accepted or the dialog is cancelled. A refused file becomes the
        // next proposal, so the user goes on from there.
        for (;;)
        {
            // An existing file is taken as it is, not written over: no
            // overwrite question.
            wxString path;
            if (!services->ShowFileDialog(this,
                                          {wxString(), wxFD_SAVE, proposal.GetPath(), proposal.GetFullName(),
                                           _("iCalendar files (*.ics)|*.ics")},
                                          path))
                return false;
            const wxString chosen = AbsoluteCalendarFile(path);
            // Two calendars never share one file: their writes would undo
            // each other.
            wxString user;
            // The rows include the source calendar, so its own file is refused too. The copy is
            // not among them yet and can't clash with itself.
            for (const CalendarItem* row : AllCalendarRows())
                for (const CalendarHandlerSetting* other : FileSettings(row->m_Settings))
                    if (!other->textValue.empty() && AbsoluteCalendarFile(other->textValue) == chosen)
                        user = row->m_Name;
            if (!user.empty())
            {
                services->ShowError(this, _("The file is in use!"),
                                    wxString::Format(_("The calendar \"%s\" keeps its events in this file "
                                                       "already. Please choose another file."),
                                                     user));
                proposal = wxFileName(chosen);
                continue;
            }
            // A new file starts as a copy of the calendar's own.
            if (!wxFileName::Exists(chosen) && !original.empty() && wxFileName::FileExists(original) &&
                !wxCopyFile(original, chosen, false))
            {
                // A failed copy ends the whole duplication instead of asking for another file.
                services->ShowError(this, _("Write error!"),
                                    wxString::Format(_("Unable to open file \"%s\" for writing."), chosen));
                return false;
            }
            wxString reason;
            // The check comes after the copying, so a file newly made from the original is
            // examined with its contents in place. On refusal the handler supplies the reason
            // shown to the user.
            if (source->m_Handler && !source->m_Handler->PrepareCalendarFile(chosen, reason))
            {
                services->ShowError(this, _("The file is not an iCalendar file!"), reason);
                proposal = wxFileName(chosen);
                continue;
            }
            // The setting changes only after the tests above have passed; until then it still
            // names the original's file.
            file->textValue = chosen;
            break;
        }
    }
    return true;
}

// Duplicates the selected calendar in stages: name, handler, files, row. The list and the vector
// are touched last, so cancelling at an earlier stage leaves the rows as they were.
void CDialogOptions::OnCalendarsDuplicate(wxCommandEvent&)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    ICoreServices* services = Services();
    if (selection < 0 || selection >= static_cast<int>(m_CalendarItems.size()) || !services)
        return;
    CalendarItem* source = m_CalendarItems[selection];
    wxString name = wxString::Format(_("Copy of %s"), source->m_Name);
    for (;;)
    {
        wxString answer = name;
        if (!services->ShowTextEntry(this, _("Please enter a name for the calendar."),
                                     _("Enter text") + " .:. " + ApplicationTitle(), answer) ||
            answer.empty())
            return;
        // A forbidden character or a reserved name ends the command after the message, while a
        // name already taken leads back to the question with that name filled in.
        if (answer.find_first_of("/;") != wxString::npos)
        {
            services->ShowError(this, _("Illegal character!"),
                                _("It's not allowed to use the '/' or ';' characters in the name."));
            return;
        }
        if (CReservedNames::IsReserved(answer))
        {
            services->ShowError(this, CReservedNames::RefusalTitle(), CReservedNames::RefusalText(answer));
            return;
        }
        // Unserved calendars count as well, though the list doesn't show them. Case is ignored, so
        // "work" is taken if "Work" exists.
        const CCalendarArray rows = AllCalendarRows();
        const bool taken = std::any_of(rows.begin(), rows.end(), [&answer](const CalendarItem* row)
                                       { return row->m_Name.CmpNoCase(answer) == 0; });
        if (!taken)
        {
            name = answer;
            break;
        }
        if (services->ShowMessage(this, wxOK | wxCANCEL | wxICON_INFORMATION,
                                  _("Choose another name.") + "\n" +
                                      wxString::Format(_("A calendar called \"%s\" already exists."), answer)) !=
            wxID_OK)
            return;
        name = answer;
    }

    CCalendarHandler* copy = source->m_Handler ? source->m_Handler->Duplicate() : nullptr;
    if (!copy)
        return;
    copy->m_Name = name;
    // The loop below pairs the two arrays by index and stops at the shorter one, so the copy has
    // to give its settings in the same order as the source.
    CalendarHandlerSetting** settings = copy->GetSettings(false);
    // Edits not saved yet carry over.
    for (int i = 0; settings && settings[i] && source->m_Settings && source->m_Settings[i]; ++i)
        *settings[i] = *source->m_Settings[i];
    // This must follow the carrying over: it reads the source's file name from the copied settings
    // and then replaces it with the new one.
    if (!ChooseDuplicateFile(source, name, settings))
    {
        delete copy;
        return;
    }
    // Copying the item brings the common fields along, unsaved edits included, but also the
    // source's handler and settings pointers. Those are replaced at once, or two rows would share
    // one handler and removing one would break the other.
    CalendarItem* row = new CalendarItem(*source);
    row->m_Name = name;
    row->m_Handler = copy;
    row->m_OwnsHandler = true;
    row->m_Settings = settings;
    row->m_PluginName.clear();
    m_CalendarItems.push_back(row);
    m_CalendarsChanged = true;
    m_CalendarList->Append(name);
    m_CalendarList->SetSelection(static_cast<int>(m_CalendarList->GetCount()) - 1);
    UpdateCalendarControls();
}

// Moves the selected calendar by one place, with a step of -1 or 1. A target outside the rows
// changes nothing.
void CDialogOptions::MoveCalendar(int step)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    const int target = selection + step;
    if (selection >= 0 && target >= 0 && target < static_cast<int>(m_CalendarItems.size()))
    {
        // The vector swaps while the list removes and inserts, which agree only for neighbours.
        // Moving A down in A, B, C gives B, A, C both ways; a step of 2 would give C, B, A in the
        // vector but B, C, A in the list.
        std::swap(m_CalendarItems[selection], m_CalendarItems[target]);
        const wxString name = m_CalendarList->GetString(selection);
        m_CalendarList->Delete(selection);
        m_CalendarList->Insert(name, target);
        m_CalendarList->SetSelection(target);
    }
    UpdateCalendarControls();
}

void CDialogOptions::OnCalendarsUp(wxCommandEvent&)
{
    MoveCalendar(-1);
}

void CDialogOptions::OnCalendarsDown(wxCommandEvent&)
{
    MoveCalendar(1);
}

void CDialogOptions::OnCalendarsResetOffline(wxCommandEvent&)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    if (selection < 0 || selection >= static_cast<int>(m_CalendarItems.size()))
        return;
    CCalendarHandler* handler = m_CalendarItems[selection]->m_Handler;
    const wxString offline = handler ? handler->GetOfflineCopy() : wxString();
    if (offline.empty())
        return;
    // The file is deleted at once and does not wait for OK, so cancelling the dialog won't bring
    // it back.
    wxRemoveFile(offline);
    if (wxWindow* button = FindWindow(c_ResetOfflineId))
        button->Disable();
}

void CDialogOptions::OnCalendarsAuthenticate(wxCommandEvent&)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    if (selection < 0 || selection >= static_cast<int>(m_CalendarItems.size()))
        return;
    if (CCalendarHandler* handler = m_CalendarItems[selection]->m_Handler)
        handler->RunPreSettingsAction(true, this);
}

void CDialogOptions::OnCalendarsAuthCode(wxCommandEvent& event)
{
    const int selection = m_CalendarList ? m_CalendarList->GetSelection() : wxNOT_FOUND;
    if (selection < 0 || selection >= static_cast<int>(m_CalendarItems.size()))
        return;
    const wxString code = event.GetString();
    // An empty string stands for a failed sign-in. The user is told, and neither the handler nor
    // the changed flag is touched.
    if (code.empty())
    {
        if (ICoreServices* services = Services())
            services->ShowError(this, _("Authentication failure"),
                                _("The OAuth process failed. Vantorelle is unable to access your calendar data."));
        return;
    }
    // The log notes that a code came, but not the code itself, which is a credential.
    CLog::Debug("OAuth Code received");
    if (CCalendarHandler* handler = m_CalendarItems[selection]->m_Handler)
        handler->SetAuthCode(code);
    m_CalendarsChanged = true;
}

// Filters a list of calendar names down to those that still have a row, unserved ones included.
// The result follows the order of the rows, not that of the argument. With rows Work and Home, the
// names Home, Old and [None] give Home and [None].
wxArrayString CDialogOptions::RemoveDeletedCalendars(const wxArrayString& calendars) const
{
    wxArrayString kept;
    for (const CalendarItem* row : AllCalendarRows())
        if (calendars.Index(row->m_Name, true) != wxNOT_FOUND)
            kept.Add(row->m_Name);
    // "[None]" is an entry without a row, so the loop above can't find it and it is added
    // separately, at the end.
    if (calendars.Index("[None]", true) != wxNOT_FOUND)
        kept.Add("[None]");
    return kept;
}

// Carries the page's edits out of the rows. The saved list includes the unserved calendars in
// their places, while settings go just to handlers of listed rows.
void CDialogOptions::ApplyCalendars()
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return;
    config->SaveCalendars(AllCalendarRows());
    for (CalendarItem* row : m_CalendarItems)
        if (row->m_Handler)
            row->m_Handler->SetSettings(row->m_Settings);
    if (m_CalendarGrid)
        m_CalendarGrid->Clear();
}
