// The General page of the options dialog: program-wide options, the
// interface language, the default opacity with its live preview, the font
// scale, and the side bar's "Reset all settings".
#include "DialogOptions.h"

#include "CategoryManager.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "ShellApplication.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace
{
// Loads the page from its resource, fills the controls from the stored settings, and leaves those
// settings alone until ApplyGeneral copies the controls back. In between, the controls, the
// language id list and the category list hold the pending state, while a change of the opacity
// shows at once on the visible windows without being stored. CreateGeneralPanel has to run first,
// because the other methods work on the control pointers it looks up, and each pointer may be
// null. UpdateControls brings enabled states, labels and the preview back in line after a change.
// A reset goes past the pending state and destroys the dialog.
CConfig* Config()
{
    return GetCoreConfig();
}

// Names the abilities this page asks about, and callers test single bits of the answer. A test for
// a further ability needs its flag added to this request.
int SupportFlags()
{
    return CWindowImplOSX::GetSupportFlags(SUPPORT_CLICK_THROUGH | SUPPORT_FADING | SUPPORT_ON_BOTTOM |
                                           SUPPORT_ON_DESKTOP);
}

// Gives 0 when there is no configuration, which ApplyAlpha takes as a reason to leave the windows
// alone.
int TransparencyType()
{
    CConfig* config = Config();
    return config ? config->m_TransparencyType.Get(wxEmptyString, wxEmptyString) : 0;
}

// Null both for an unknown id and for a control of another type, so a changed resource costs the
// page one control and not a crash. Users of the pointers must keep their null checks.
template <typename T>
T* Find(wxWindow* panel, int id)
{
    return panel ? dynamic_cast<T*>(panel->FindWindow(id)) : nullptr;
}

// The selections go in as the ticks to show and come back as the ticks at closing. They are
// overwritten on Cancel too, so the caller must check the result before using them. As a free
// function it has no dialog at hand and finds its parent by window name.
int RunChooser(const wxArrayString& choices, wxArrayInt& selections)
{
    wxMultiChoiceDialog dialog(wxWindow::FindWindowByName("Options"), _("Select the categories:"),
                               _("Categories"), choices, wxCHOICEDLG_STYLE, wxDefaultPosition);
    dialog.SetSelections(selections);
    const int result = dialog.ShowModal();
    selections = dialog.GetSelections();
    return result;
}

// wxWidgets labels treat a single ampersand as a shortcut marker, so "Work & Home" has to be
// passed as "Work && Home" to show as meant. The text is taken by value, and the caller's copy
// stays as it was.
wxString DoubledAmpersands(wxString text)
{
    text.Replace("&", "&&");
    return text;
}
} // namespace

// OnGeneralCategories opens its chooser through this pointer, so another function can stand in for
// the modal dialog. A replacement must return wxID_OK to accept and leave positions within choices
// in selections.
int (*CDialogOptions::c_ChooserHook)(const wxArrayString& choices, wxArrayInt& selections) = RunChooser;

// Returns null when the resource has no such panel, and the panel with unfilled controls when
// there is no configuration.
wxPanel* CDialogOptions::CreateGeneralPanel()
{
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, "GeneralPanel");
    CConfig* config = Config();
    if (!panel || !config)
        return panel;
    const int support = SupportFlags();
    const CConfig& c = *config;

    m_FirstWeekday = Find<wxChoice>(panel, 1001);
    m_EventsInTray = Find<wxCheckBox>(panel, 1009);
    m_AddYears = Find<wxCheckBox>(panel, 1010);
    m_SmartWindows = Find<wxCheckBox>(panel, 1003);
    m_ClickThrough = Find<wxCheckBox>(panel, 1004);
    m_LockWindows = Find<wxCheckBox>(panel, 1005);
    m_Unused = panel->FindWindow(1006);
    m_HideFromTaskbar = Find<wxCheckBox>(panel, 1012);
    m_Retina = Find<wxCheckBox>(panel, 1013);
    m_Language = Find<wxChoice>(panel, 1007);
    m_WindowPosition = Find<wxChoice>(panel, 1008);
    m_AddYearsCategories = Find<wxButton>(panel, 1011);

    if (m_EventsInTray)
        m_EventsInTray->SetValue(c.m_EventsInTray.m_Value);
    if (m_AddYears)
        m_AddYears->SetValue(c.m_AddYears.Get(wxEmptyString, wxEmptyString));
    if (m_SmartWindows)
        m_SmartWindows->SetValue(c.m_SmartWindows.Get(wxEmptyString, wxEmptyString));
    if (m_LockWindows)
        m_LockWindows->SetValue(c.m_LockWindows.Get(wxEmptyString, wxEmptyString));
    if (m_HideFromTaskbar)
        m_HideFromTaskbar->SetValue(c.m_HideFromTaskbar.Get(wxEmptyString, wxEmptyString));
    if (m_Retina)
        m_Retina->SetValue(c.m_UseRetinaResolution.m_Value);
    if (m_AddYearsCategories && m_AddYears)
        m_AddYearsCategories->Enable(m_AddYears->GetValue());
    // Click-through needs both native transparency and support from the desktop. Otherwise the box
    // is disabled, and that disabled state is what later keeps ApplyGeneral from storing its tick.
    const bool native = c.m_TransparencyType.Get(wxEmptyString, wxEmptyString) == TRANSPARENCY_NATIVE;
    if (m_ClickThrough)
    {
        if (native && (support & SUPPORT_CLICK_THROUGH))
            m_ClickThrough->SetValue(c.m_ClickThrough.Get(wxEmptyString, wxEmptyString));
        else
            m_ClickThrough->Disable();
    }
    if (m_Unused)
        m_Unused->Hide();
    if (m_HideFromTaskbar)
        m_HideFromTaskbar->Hide();
    if (m_FirstWeekday)
    {
        // The position in the list is the stored number of the day, so the days must be added in
        // the order 0 to 6.
        for (int day = 0; day < 7; ++day)
            m_FirstWeekday->Append(CUtil::GetWeekdayName(day, false, false, true));
        m_FirstWeekday->SetSelection(c.m_FirstWeekday.Get(wxEmptyString, wxEmptyString));
    }

    m_TransparencyNormalText = Find<wxStaticText>(panel, 1102);
    m_TransparencyNormal = Find<wxSlider>(panel, 1101);
    m_TransparencyMouseOverText = Find<wxStaticText>(panel, 1104);
    m_TransparencyMouseOver = Find<wxSlider>(panel, 1103);
    m_TransparencyApplyToAll = Find<wxCheckBox>(panel, 1105);
    // The ranges are set before the values, as a slider cannot hold a value outside its range. The
    // resting opacity starts at 1 and so never reaches zero, while the mouse-over opacity may.
    if (m_TransparencyNormal)
        m_TransparencyNormal->SetRange(1, 255);
    if (m_TransparencyMouseOver)
        m_TransparencyMouseOver->SetRange(0, 255);
    if (m_TransparencyApplyToAll)
        m_TransparencyApplyToAll->SetValue(c.m_TransparencyApplyToAll.Get(wxEmptyString, wxEmptyString));
    const bool fading = (support & SUPPORT_FADING) != 0;
    if (m_TransparencyNormal)
        m_TransparencyNormal->SetValue(fading ? c.m_TransparencyNormal.Get(wxEmptyString, wxEmptyString)
                                              : 255);
    if (m_TransparencyMouseOver)
        m_TransparencyMouseOver->SetValue(fading ? c.m_TransparencyMouseOver.Get(wxEmptyString, wxEmptyString)
                                                 : 255);
    if (!native || !fading)
        for (wxWindow* control : std::initializer_list<wxWindow*>{
                 m_TransparencyNormal, m_TransparencyNormalText, m_TransparencyMouseOver,
                 m_TransparencyMouseOverText, m_TransparencyApplyToAll})
            if (control)
                control->Disable();

    m_FontScaleText = Find<wxStaticText>(panel, 1107);
    m_FontScale = Find<wxSlider>(panel, 1106);
    if (m_FontScale)
    {
        m_FontScale->SetRange(50, 300);
        m_FontScale->SetValue(c.m_FontScale.Get(wxEmptyString, wxEmptyString));
    }

    // Folder names from both locale paths go into one list, so a language present in both appears
    // twice here. A path that does not exist is left unopened, and ScanForLanguages returns at
    // once for it.
    wxArrayString names;
    if (ICoreServices* services = GetCoreServices())
        for (int kind : {PATH_LOCALE_PROGRAM, PATH_LOCALE_SETTINGS})
        {
            wxDir folder;
            if (wxDir::Exists(services->GetPath(kind)))
                folder.Open(services->GetPath(kind));
            ScanForLanguages(folder, names);
        }
    FillLanguages(names);
    if (m_Language)
    {
        // FillLanguages has to run before this, since it builds m_LanguageIds, whose positions
        // match the entries of the choice. A language that is not in the list selects entry 0,
        // "Default".
        const int current = wxGetLocale() ? wxGetLocale()->GetLanguage() : 0;
        const auto found = std::find(m_LanguageIds.begin(), m_LanguageIds.end(), current);
        m_Language->SetSelection(
            found == m_LanguageIds.end() ? 0 : static_cast<int>(found - m_LanguageIds.begin()));
    }

    if (m_WindowPosition)
    {
        m_WindowPosition->Append(_("On Top"));
        m_WindowPosition->Append(_("Normal"));
        if (support & SUPPORT_ON_BOTTOM)
            m_WindowPosition->Append(_("On Bottom"));
        if (support & SUPPORT_ON_DESKTOP)
            m_WindowPosition->Append(_("On Desktop"));
        // A level this desktop does not list is shown as no entry and kept
        // unless the user picks one.
        const int stored = c.m_WindowPosition.Get(wxEmptyString, wxEmptyString);
        if (stored >= 0 && static_cast<unsigned>(stored) < m_WindowPosition->GetCount())
            m_WindowPosition->SetSelection(stored);
    }
    // A working copy: the category chooser changes only this string, and ApplyGeneral writes it
    // back.
    m_AddYearsCategoryList = c.m_AddYearsCategoryList.m_Value;
    return panel;
}

// Recomputes everything from the current settings and controls, so it can be called after any
// change and any number of times. The values are forced to 255 before the labels and the preview
// are made, so that both show full opacity when the sliders cannot be used.
void CDialogOptions::UpdateControls()
{
    const int support = SupportFlags();
    const bool native = TransparencyType() == TRANSPARENCY_NATIVE;
    if (m_ClickThrough)
    {
        const bool usable = native && (support & SUPPORT_CLICK_THROUGH);
        m_ClickThrough->Enable(usable);
        if (!usable)
            m_ClickThrough->SetValue(false);
    }
    const bool sliders = native && (support & SUPPORT_FADING);
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{m_TransparencyNormal, m_TransparencyNormalText,
                                          m_TransparencyMouseOver, m_TransparencyMouseOverText})
        if (control)
            control->Enable(sliders);
    if (!sliders)
    {
        if (m_TransparencyNormal)
            m_TransparencyNormal->SetValue(255);
        if (m_TransparencyMouseOver)
            m_TransparencyMouseOver->SetValue(255);
    }
    // The slider's 255 steps are shown as a percentage: 255 gives "100%" and 128 gives 50.2, shown
    // as "50%".
    if (m_TransparencyNormal && m_TransparencyNormalText)
        m_TransparencyNormalText->SetLabel(
            wxString::Format("%0.f%%", m_TransparencyNormal->GetValue() / 255.0 * 100.0));
    if (m_TransparencyMouseOver && m_TransparencyMouseOverText)
        m_TransparencyMouseOverText->SetLabel(
            wxString::Format("%0.f%%", m_TransparencyMouseOver->GetValue() / 255.0 * 100.0));
    // Only the resting opacity is previewed; the mouse-over value just gets its label.
    if (m_TransparencyNormal)
        ApplyAlpha(m_TransparencyNormal->GetValue());
    if (m_FontScale && m_FontScaleText)
        m_FontScaleText->SetLabel(wxString::Format("%i%%", m_FontScale->GetValue()));
}

// Sets the opacity of the shown windows without touching the settings. An alpha of -1 gives each
// window its own normal alpha back, which ends a preview.
void CDialogOptions::ApplyAlpha(int alpha)
{
    if (TransparencyType() == 0)
        return;
    IShellApplication* application = GetShellApplication();
    SkinData* skins = application ? application->GetSkinData() : nullptr;
    if (!skins)
        return;
    // A copy of the list, so that adding the Today window does not change the skin's own list.
    std::vector<CWindowContainer*> windows = skins->m_Windows;
    if (skins->m_Today)
        windows.push_back(skins->m_Today);
    for (CWindowContainer* window : windows)
    {
        if (!window || !window->GetImpl().IsShown())
            continue;
        window->GetImpl().SetTrueTransparency(true, alpha == -1 ? window->GetNormalAlpha() : alpha);
    }
}

// This handler and the next two differ only in their event type. None reads the event, because
// UpdateControls looks at the controls themselves.
void CDialogOptions::UpdateControlsScrollHandler(wxScrollEvent&)
{
    UpdateControls();
}

void CDialogOptions::UpdateControlsHandler(wxCommandEvent&)
{
    UpdateControls();
}

void CDialogOptions::UpdateControlsListHandler(wxListEvent&)
{
    UpdateControls();
}

void CDialogOptions::OnGeneralAddYears(wxCommandEvent&)
{
    if (m_AddYears && m_AddYearsCategories)
        m_AddYearsCategories->Enable(m_AddYears->GetValue());
}

// The map's keys are the names shown and its values the names stored. Stored names are translated
// to find their ticks, and ticked entries are looked up in the map to get the stored names back.
void CDialogOptions::OnGeneralCategories(wxCommandEvent&)
{
    const CStringMap categories = CCategoryManager::GetAllCategories();
    wxArrayString choices;
    for (const auto& entry : categories)
        choices.Add(DoubledAmpersands(entry.first));
    // Sorting must come before the lookups below, because the selections are positions in the
    // sorted list.
    choices.Sort();

    wxArrayInt selections;
    for (const wxString& name : CUtil::ParseStrings(m_AddYearsCategoryList, wxS(";"), false))
    {
        const int position = choices.Index(DoubledAmpersands(wxGetTranslation(name)), true);
        if (position != wxNOT_FOUND)
            selections.Add(position);
    }
    if (c_ChooserHook(choices, selections) != wxID_OK)
        return;
    std::sort(selections.begin(), selections.end());
    wxArrayString stored;
    for (int position : selections)
    {
        // Undoes the doubling before the lookup: the choice "R&&D" is the key "R&D". A name the
        // map does not hold is stored as shown.
        wxString shown = choices[position];
        shown.Replace("&&", "&");
        const auto found = categories.find(shown);
        stored.Add(found != categories.end() ? found->second : shown);
    }
    m_AddYearsCategoryList = CUtil::CreateStrings(stored, ';');
}

void CDialogOptions::ScanForLanguages(wxDir& folder, wxArrayString& names)
{
    if (!folder.IsOpened())
        return;
    wxString name;
    for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = folder.GetNext(&name))
        names.Add(name);
}

// Takes pointers to pointers in the manner of wxWidgets' array sort callbacks; FillLanguages wraps
// it to get a less-than test. Case is ignored.
int CDialogOptions::SortLanguages(const wxLanguageInfo** a, const wxLanguageInfo** b)
{
    return (*a)->Description.CmpNoCase((*b)->Description);
}

void CDialogOptions::FillLanguages(wxArrayString names)
{
    if (m_Language)
        m_Language->Clear();
    m_LanguageIds.clear();
    // English is offered even when no folder carries its name. The array came by value, so the
    // caller's list is not extended.
    names.Add("en");
    std::vector<const wxLanguageInfo*> found;
    for (const wxString& name : names)
    {
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
        if (!info)
        {
            CLog::WarningArgs(L"Unsupported language: %s", static_cast<const wchar_t*>(name.wc_str()));
            continue;
        }
        found.push_back(info);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const wxLanguageInfo* a, const wxLanguageInfo* b)
                     { return SortLanguages(&a, &b) < 0; });
    // Keeps the choice and m_LanguageIds in step, one id per entry, which lets ApplyGeneral turn a
    // selected position into a language. The id is recorded even when the control is missing.
    auto add = [this](const wxString& text, int id)
    {
        if (m_Language)
            m_Language->Append(text);
        m_LanguageIds.push_back(id);
    };
    add(_("Default"), wxLANGUAGE_DEFAULT);
    for (const wxLanguageInfo* info : found)
    {
        if (info->Language == wxLANGUAGE_CHINESE_SIMPLIFIED)
            add(_("Chinese (Simplified)"), info->Language);
        else if (info->Language == wxLANGUAGE_CHINESE_TRADITIONAL)
            add(_("Chinese (Traditional)"), info->Language);
        else if (std::find(m_LanguageIds.begin(), m_LanguageIds.end(), info->Language) == m_LanguageIds.end())
            add(info->Description, info->Language);
    }
}

void CDialogOptions::OnResetSettings(wxCommandEvent&)
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return;
    const int answer = services->ShowQuestion(this, _("Do you want to reset all settings?"),
                                              _("This will reset all settings to default values. The default "
                                                "settings are applied immediately. Do you "
                                                "want to continue?"));
    if (answer != wxID_YES)
        return;
    if (CConfig* config = services->GetConfig())
        config->ResetAllSettings();
    // The event is queued and not handled on the spot, so the refresh runs after this handler has
    // returned. Destroy then closes the dialog without applying it, and its older values do not
    // overwrite the defaults.
    if (wxEvtHandler* control = services->GetControlWindow())
    {
        wxCommandEvent refresh(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH_SETTINGS);
        control->AddPendingEvent(refresh);
    }
    Destroy();
}

// Does nothing if the page was never created. Apart from the plain program-wide values, each
// setting is written with `all` for both skin and window, so the value is set for the program and
// not for one window.
void CDialogOptions::ApplyGeneral()
{
    CConfig* config = Config();
    if (!config || !m_GeneralPanel)
        return;
    CConfig& c = *config;
    const wxString all;
    if (m_AddYears)
        c.m_AddYears.Set(all, all, m_AddYears->GetValue());
    if (m_EventsInTray)
        c.m_EventsInTray.m_Value = m_EventsInTray->GetValue();
    if (m_SmartWindows)
        c.m_SmartWindows.Set(all, all, m_SmartWindows->GetValue());
    // Controls this desktop cannot use are disabled and show a stand-in
    // (unticked, 255): the stored values stay for a desktop that can.
    if (m_ClickThrough && m_ClickThrough->IsEnabled())
        c.m_ClickThrough.Set(all, all, m_ClickThrough->GetValue());
    if (m_LockWindows)
        c.m_LockWindows.Set(all, all, m_LockWindows->GetValue());
    if (m_HideFromTaskbar)
        c.m_HideFromTaskbar.Set(all, all, m_HideFromTaskbar->GetValue());
    if (m_Retina)
        c.m_UseRetinaResolution.m_Value = m_Retina->GetValue();
    if (m_FirstWeekday && m_FirstWeekday->GetSelection() != wxNOT_FOUND)
        c.m_FirstWeekday.Set(all, all, m_FirstWeekday->GetSelection());
    if (m_Language)
    {
        const int selected = m_Language->GetSelection();
        if (selected >= 0 && static_cast<size_t>(selected) < m_LanguageIds.size())
            c.SetLanguage(m_LanguageIds[selected]);
    }
    if (m_TransparencyNormal && m_TransparencyNormal->IsEnabled())
        c.m_TransparencyNormal.Set(all, all, m_TransparencyNormal->GetValue());
    if (m_TransparencyMouseOver && m_TransparencyMouseOver->IsEnabled())
        c.m_TransparencyMouseOver.Set(all, all, m_TransparencyMouseOver->GetValue());
    if (m_TransparencyApplyToAll && m_TransparencyApplyToAll->IsEnabled())
        c.m_TransparencyApplyToAll.Set(all, all, m_TransparencyApplyToAll->GetValue());
    if (m_FontScale)
        c.m_FontScale.Set(all, all, m_FontScale->GetValue());
    if (m_WindowPosition && m_WindowPosition->GetSelection() != wxNOT_FOUND)
        c.m_WindowPosition.Set(all, all, m_WindowPosition->GetSelection());
    c.m_AddYearsCategoryList.m_Value = m_AddYearsCategoryList;
}
