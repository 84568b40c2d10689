/*
 * Builds the property grid of advanced options from the settings model and later copies the edited
 * rows back into it. FillAdvancedSettings runs first: it creates each row through an Add helper,
 * and Append records in m_Rows which setting the row belongs to and how to convert it.
 * ParseAdvancedSettings then walks m_Rows in the order of filling and casts each setting according
 * to its recorded kind. Rows that can show only part of a stored value also remember what they
 * showed, so that an untouched row loses nothing. FilterAdvancedSettings only hides rows, and
 * hidden rows are still written back.
 */
#include "AdvancedSettings.h"

#include "CustomPropertyEditors.h"
#include "PluginInterface.h"
#include "PasswordManager.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowImplOSX.h"

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <algorithm>

namespace
{
// Gives each label its position as value, so Choices({"Off", "Normal", "Beta"}) yields 0, 1 and 2.
// That number is what the setting stores: inserting or reordering labels changes the meaning of
// values already saved, so new ones belong at the end.
wxPGChoices Choices(std::initializer_list<const char*> labels)
{
    wxPGChoices choices;
    int value = 0;
    for (const char* label : labels)
        choices.Add(wxGetTranslation(label), value++);
    return choices;
}

// One checkbox of a flags row. The label is the untranslated text, which FlagChoices translates;
// the bit is a single power of two, so that the ticked boxes add up to the stored number.
struct Flag
{
    const char* label;
    int bit;
};

// Unlike Choices, the value comes from the entry and not from its position, so the order of the
// entries can change without touching stored settings.
wxPGChoices FlagChoices(std::initializer_list<Flag> flags)
{
    wxPGChoices choices;
    for (const Flag& flag : flags)
        choices.Add(wxGetTranslation(flag.label), flag.bit);
    return choices;
}

// In this list and the two below, the format must end in %Y, %M, %p or %d, directly followed by a
// blank and the bracket of the example. TrimFormatString looks for exactly that to cut the example
// off; an entry ending in another specifier would be stored together with its example.
const char* const c_TimeFormats[] = {
    "%H:%M (e.g. \"15:42\")",
    "%#H:%M (e.g. \"7:42\")",
    "%I:%M %p (e.g. \"01:42 pm\")",
    "%#I:%M %p (e.g. \"3:42 pm\")",
};
const char* const c_DateFormats[] = {
    "%d.%#m.%Y (e.g. \"21.4.2012\")", "%d.%m.%Y (e.g. \"21.04.2012\")", "%Y-%m-%d (e.g. \"2012-04-21\")",
    "%#m/%d/%Y (e.g. \"4/21/2012\")", "%m/%d/%Y (e.g. \"04/21/2012\")",
};
const char* const c_WeekdayDateFormats[] = {
    "%A %d.%#m.%Y (e.g. \"Monday 21.4.2012\")", "%A %d.%m.%Y (e.g. \"Monday 21.04.2012\")",
    "%A %Y-%m-%d (e.g. \"Monday 2012-04-21\")", "%A %#m/%d/%Y (e.g. \"Monday 4/21/2012\")",
    "%A %m/%d/%Y (e.g. \"Monday 04/21/2012\")",
};

// "Default" first, then the formats; the formats are no texts of the
// program's own and are not translated.
template <size_t N>
void AddFormats(wxPGChoices& choices, const char* const (&formats)[N])
{
    // The current count serves as the next value, so numbering goes on over several calls. With
    // "Default" as 0, the five date formats get 1 to 5 and the five weekday formats added after
    // them get 6 to 10.
    for (const char* format : formats)
        choices.Add(wxString::FromUTF8(format), static_cast<int>(choices.GetCount()));
}

// Starts a list with the entry that stands for an empty stored format. TrimFormatString turns its
// text back into an empty string, whether it is translated or English.
wxPGChoices FormatChoices()
{
    wxPGChoices choices;
    choices.Add(_("Default"), 0);
    return choices;
}

// A stored format as a format row shows it: an empty one as "Default".
wxString ShownFormat(const wxString& stored)
{
    // The replacement text lives in the grid only; on the way back TrimFormatString removes it, so
    // an empty format stays empty through a fill and a parse.
    return stored.empty() ? _("Default") : stored;
}

// The value a row shows: a per-window setting's current default, or a
// global value.
template <typename T>
T Stored(const CConfigSetting<T>& setting)
{
    return setting.Get(wxEmptyString, wxEmptyString);
}
// With this overload beside the one above, the Add templates can take either sort of setting and
// need no branch of their own; KindOf makes the matching choice for writing back.
template <typename T>
T Stored(const CConfigValue<T>& value)
{
    return value.m_Value;
}

bool HasSupport(int flags, int bit)
{
    return (flags & bit) != 0;
}
} // namespace

// Keeps a reference to the model, and the rows later hold pointers to its members, so the model
// must outlive this object.
CAdvancedSettings::CAdvancedSettings(CConfig& config) : m_Config(config) {}

// Finds the row by the address of the setting, not by its value or label, so the caller must pass
// the model's own member; a copy of it finds nothing.
wxPGProperty* CAdvancedSettings::GetProperty(const CConfigBase& setting) const
{
    for (const Row& row : m_Rows)
        if (row.setting == &setting)
            return row.property;
    return nullptr;
}

// The common end of all the Add helpers. The grid takes ownership of the property, and the row
// keeps plain pointers to it and to the setting. The kind must match the real type of the setting,
// because ParseAdvancedSettings casts by it without a further check.
void CAdvancedSettings::Append(wxPropertyGrid* grid, wxPGProperty* property, eKind kind, CConfigBase* setting)
{
    grid->Append(property);
    Row row{kind, setting, property};
    // Read after the grid has taken the property, since the value may differ from the one passed
    // in. Boolean rows are left out because they are written back as read, and text rows fail the
    // type test and keep 0, which nothing reads for them.
    if (kind != KIND_WINDOW_BOOL && kind != KIND_GLOBAL_BOOL && property->GetValue().GetType() == "long")
        row.shown = property->GetValue().GetLong();
    m_Rows.push_back(row);
}

// A checkbox can show both stored values exactly, so these rows need no remembered value.
template <typename S>
void CAdvancedSettings::AddBool(wxPropertyGrid* grid, const wxString& label, S& setting)
{
    Append(grid, new wxBoolProperty(label, wxPG_LABEL, Stored(setting)), KindOf(setting), &setting);
}

// Completes the row with the value from the model, which may differ from the one the grid shows.
// The back() call relies on Append having just added this very row, so nothing may be added
// between the two lines.
template <typename S>
void CAdvancedSettings::AppendInteger(wxPropertyGrid* grid, wxPGProperty* property, S& setting)
{
    Append(grid, property, KindOf(setting), &setting);
    m_Rows.back().stored = Stored(setting);
}

template <typename S>
void CAdvancedSettings::AddInt(wxPropertyGrid* grid, const wxString& label, S& setting)
{
    AppendInteger(grid, new wxIntProperty(label, wxPG_LABEL, Stored(setting)), setting);
}

// A stored number that is not among the choices cannot be shown; going through AppendInteger keeps
// it unless the user picks another entry.
template <typename S>
void CAdvancedSettings::AddChoice(wxPropertyGrid* grid, const wxString& label, S& setting,
                                  wxPGChoices choices)
{
    AppendInteger(grid, new wxEnumProperty(label, wxPG_LABEL, choices, Stored(setting)), setting);
}

template <typename S>
void CAdvancedSettings::AddFlags(wxPropertyGrid* grid, const wxString& label, S& setting, wxPGChoices choices)
{
    AppendInteger(grid, new wxFlagsProperty(label, wxPG_LABEL, choices, Stored(setting)), setting);
}

// The row holds editable text, so the user can pick a listed format or type one. KindOf reports a
// plain text kind for a string setting, and it is swapped here for the format kind, so that the
// text is trimmed before it is stored; otherwise the word "Default" or the example would end up in
// the setting.
template <typename S>
void CAdvancedSettings::AddFormat(wxPropertyGrid* grid, const wxString& label, S& setting,
                                  wxPGChoices choices)
{
    Append(grid, new wxEditEnumProperty(label, wxPG_LABEL, choices, ShownFormat(Stored(setting))),
           KindOf(setting) == KIND_GLOBAL_TEXT ? KIND_GLOBAL_FORMAT : KIND_WINDOW_FORMAT, &setting);
}

void CAdvancedSettings::AddText(wxPropertyGrid* grid, const wxString& label, CConfigValue<wxString>& value)
{
    Append(grid, new wxStringProperty(label, wxPG_LABEL, value.m_Value), KIND_GLOBAL_TEXT, &value);
}

// The setting stores a template's name while the row holds a number: 0 for none, otherwise the
// position in the template list plus one. With the names "Work" and "Home" and "Home" stored, the
// row shows 2, and ParseAdvancedSettings reads names[2 - 1] to get "Home" again.
void CAdvancedSettings::AddTemplate(wxPropertyGrid* grid, const wxString& label,
                                    CConfigValue<wxString>& value, bool isTodo)
{
    wxPGChoices choices;
    choices.Add(_("<None>"), 0);
    const wxArrayString names = m_Config.GetTemplateArray(isTodo);
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        choices.Add(names[i], static_cast<int>(i + 1));
        // The first of several equal names wins. A stored name that is no longer in the list
        // leaves 0, so the row shows "<None>", but the name stays stored as long as the user does
        // not change the row.
        if (!selected && names[i] == value.m_Value)
            selected = static_cast<int>(i + 1);
    }
    Append(grid, new wxEnumProperty(label, wxPG_LABEL, choices, selected),
           isTodo ? KIND_TODO_TEMPLATE : KIND_EVENT_TEMPLATE, &value);
}

// The name identifies the row within the grid independently of the translated label. The row's
// value is the setting's string itself, which ParseAdvancedSettings takes back as it is.
void CAdvancedSettings::AddCustomize(wxPropertyGrid* grid, const wxString& label, const wxString& name,
                                     CConfigValue<wxString>& value)
{
    // One editor for the whole process: the grid library refuses a second
    // registration under the same name.
    wxPGEditor* editor = CCustomizeEditor::Register();
    wxPGProperty* property = new wxCustomizeProperty(label, name, value.m_Value);
    Append(grid, property, KIND_CUSTOMIZE, &value);
    property->SetEditor(editor);
}

// Rebuilds m_GridList as "Default" followed by the languages that the loaded skins declare. The
// positions in this list are the values of the "Skin language" row, so the list must stay as it is
// between filling and parsing. Without an application or skin data, only "Default" is left.
void CAdvancedSettings::FillSkinLanguages()
{
    wxArrayString& languages = m_Config.m_GridList;
    languages.Clear();
    IShellApplication* application = GetShellApplication();
    SkinData* skins = application ? application->GetSkinData() : nullptr;
    if (skins)
    {
        // Collecting in a set lists a language once even when several skins declare it. Skins
        // without a language list add nothing.
        CStringSet names;
        for (const auto& entry : skins->m_Skins)
        {
            wxArrayString* declared = entry.second ? entry.second->GetLanguages() : nullptr;
            if (declared)
                for (const wxString& name : *declared)
                    names.insert(name);
        }
        for (const wxString& name : names)
            languages.Add(name);
        std::sort(languages.begin(), languages.end(),
                  [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    }
    // Inserted after the sort, because position 0 has to mean "no language chosen" whatever the
    // other names are.
    languages.Insert(_("Default"), 0);
}

// Creates the rows category by category. The order is more than looks, since ParseAdvancedSettings
// handles the rows in the same sequence. A row left out because the platform lacks the feature has
// no entry in m_Rows, so its setting keeps its value when the grid is parsed.
void CAdvancedSettings::FillAdvancedSettings(wxPropertyGrid* grid)
{
    // Rows from an earlier fill point to properties of that grid and must not be mixed with the
    // new ones.
    m_Rows.clear();
    // Has to run before the language choices are built below, since they are copied from
    // m_GridList.
    FillSkinLanguages();
    CConfig& c = m_Config;
    const int support = CWindowImplOSX::GetSupportFlags();

    // The values are fixed and do not depend on what else is supported: with "Region" missing,
    // "Native" is still 2, so a stored number keeps its meaning on every platform.
    wxPGChoices transparency;
    if (HasSupport(support, SUPPORT_COPY_TRANSPARENCY))
        transparency.Add(_("Copy"), 0);
    if (HasSupport(support, SUPPORT_REGION_TRANSPARENCY))
        transparency.Add(_("Region"), 1);
    if (HasSupport(support, SUPPORT_NATIVE_TRANSPARENCY))
        transparency.Add(_("Native"), 2);

    // The stored number is the sum of the ticked entries: a weekend of Saturday and Sunday is 64 +
    // 1 = 65.
    const wxPGChoices weekendDays = FlagChoices({{"Sunday", 1},
                                                 {"Monday", 2},
                                                 {"Tuesday", 4},
                                                 {"Wednesday", 8},
                                                 {"Thursday", 16},
                                                 {"Friday", 32},
                                                 {"Saturday", 64},
                                                 {"Every second Saturday", 128}});
    const wxPGChoices todoTooltip = FlagChoices({{"Start", 1},
                                                 {"Due", 2},
                                                 {"Priority", 4},
                                                 {"Status", 8},
                                                 {"Category", 16},
                                                 {"Recurrence", 32},
                                                 {"Next alarm", 64}});
    // The bits differ from those for tasks: "Category" is 1 here but 16 above, so the two lists
    // cannot stand in for each other.
    const wxPGChoices eventTooltip = FlagChoices({{"Category", 1}, {"Recurrence", 2}, {"Next alarm", 4}});

    wxPGChoices timeFormats = FormatChoices();
    AddFormats(timeFormats, c_TimeFormats);
    wxPGChoices dateFormats = FormatChoices();
    AddFormats(dateFormats, c_DateFormats);
    wxPGChoices headerFormats = FormatChoices();
    AddFormats(headerFormats, c_DateFormats);
    AddFormats(headerFormats, c_WeekdayDateFormats);

    wxPGChoices skinLanguages;
    int skinLanguage = 0;
    for (size_t i = 0; i < c.m_GridList.size(); ++i)
    {
        skinLanguages.Add(c.m_GridList[i], static_cast<int>(i));
        // Position 0 is skipped so that a stored name spelled like the "Default" entry is not
        // taken for it. A stored language that is not in the list leaves the row at 0.
        if (!skinLanguage && i > 0 && c.m_GridList[i] == c.m_SkinLanguage.m_Value)
            skinLanguage = static_cast<int>(i);
    }

    grid->Append(new wxPropertyCategory(_("General")));
    AddFormat(grid, _("Time format"), c.m_TimeFormat, timeFormats);
    AddFormat(grid, _("Date format"), c.m_DateFormat, dateFormats);
    AddBool(grid, _("Use 'Today' and 'Tomorrow'"), c.m_UseTodayAndTomorrow);
    AddFlags(grid, _("Weekend days"), c.m_WeekendDays, weekendDays);
    AddInt(grid, _("Week number delta"), c.m_WeekNumberDelta);
    AddText(grid, _("Default categories"), c.m_DefaultCategories);
    AddBool(grid, _("Show categories from the skin"), c.m_ReadSkinCategories);
    AddBool(grid, _("Show tray icon"), c.m_ShowTrayIcon);
    AddBool(grid, _("Show tray status icons"), c.m_ShowTrayStatusIcons);
    AddChoice(grid, _("Number in tray"), c.m_TrayContent, Choices({"Day number", "Week number"}));
    AddChoice(grid, _("Show full menus"), c.m_ShowFullMenus, Choices({"Default", "Always", "Never"}));
    AddBool(grid, _("Disable keyboard shortcuts"), c.m_DisableShortcuts);
    AddInt(grid, _("List wheel scroll"), c.m_ListWheelScroll);
    // Added without AddChoice because the setting holds a name and the row a position in
    // m_GridList; the special kind makes ParseAdvancedSettings translate one into the other.
    Append(grid, new wxEnumProperty(_("Skin language"), wxPG_LABEL, skinLanguages, skinLanguage),
           KIND_SKIN_LANGUAGE, &c.m_SkinLanguage);
    AddInt(grid, _("Number of stored backups"), c.m_AutomaticBackups);
    AddBool(grid, _("Show delete confirmations"), c.m_ShowDeleteConfirmations);
    AddBool(grid, _("Disable text formatting"), c.m_DisableTextFormatting);
    AddBool(grid, _("Show empty list text"), c.m_ShowEmptyListText);
    AddChoice(grid, _("Check for updates"), c.m_CheckForUpdates, Choices({"Off", "Normal", "Beta"}));
    AddBool(grid, _("Show url icons"), c.m_ShowUrlIcons);
    AddBool(grid, _("Simultaneous transfers"), c.m_SimultaneousTransfer);
    AddChoice(grid, _("Visual category overwrite"), c.m_VisualCategoryMode,
              Choices({"Only uncategorized", "Icon from events", "Always"}));
    AddBool(grid, _("Store English category names"), c.m_StoreEnglishCategories);
    // Only the editor is special here: the value is plain text, so the general text kind writes it
    // back. The alarm file row further down works the same way.
    Append(
        grid,
        new wxFolderProperty(_("Custom category icon path"), wxPG_LABEL, c.m_CustomCategoryIconPath.m_Value),
        KIND_GLOBAL_TEXT, &c.m_CustomCategoryIconPath);
    AddChoice(grid, _("Type of year to add for categories"), c.m_AddYearsForCategories,
              Choices({"Count", "Ordinal"}));
    // This row must stay ahead of the "Proxy password" row. ParseAdvancedSettings reads the new
    // choice from the model when it reaches the password, and that works only if this row has been
    // written by then.
    AddBool(grid, _("Use custom password encrypting"), c.m_UseCustomPasswordEncoding);

    grid->Append(new wxPropertyCategory(_("Editor")));
    AddBool(grid, _("Keep editor open until writing succeeds"), c.m_KeepEditorOpenDuringUpdate);
    AddInt(grid, _("Time span in the editor"), c.m_TimeSpanInEditor);
    AddInt(grid, _("Number of previous locations"), c.m_PreviousLocationCount);
    AddChoice(grid, _("Previous location list order"), c.m_PreviousLocationMode,
              Choices({"Last used", "Frequency", "Alphabethical"}));
    AddInt(grid, _("Default event duration"), c.m_DefaultEventDuration);
    AddCustomize(grid, _("Customize event editor fields"), "CustomizeEvent", c.m_CustomizedEvent);
    AddCustomize(grid, _("Customize task editor fields"), "CustomizeTodo", c.m_CustomizedTodo);

    grid->Append(new wxPropertyCategory(_("Windows")));
    AddBool(grid, _("Use window names"), c.m_UseWindowNames);
    // With fewer than two supported types there is nothing to choose, so no row is made.
    if (transparency.GetCount() >= 2)
        AddChoice(grid, _("Transparency type"), c.m_TransparencyType, transparency);
    AddInt(grid, _("Copy transparency sleep time"), c.m_CopyTransparencySleepTime);
    AddInt(grid, _("Fade delay (ms)"), c.m_FadeDelay);
    if (HasSupport(support, SUPPORT_FADING))
        AddInt(grid, _("Fade duration (ms)"), c.m_FadeDuration);
    AddBool(grid, _("Keep on screen"), c.m_KeepOnScreen);
    AddBool(grid, _("Bring all windows on top when clicked"), c.m_BringFrontOnClick);
    if (HasSupport(support, SUPPORT_ALL_DESKTOPS))
        AddBool(grid, _("Show in all desktops"), c.m_ShowInAllDesktops);
    AddInt(grid, _("Snap distance"), c.m_SnapDistance);
    AddBool(grid, _("Snap center"), c.m_SnapCenter);
    AddChoice(grid, _("Save window position"), c.m_SaveWindowPosition,
              Choices({"Don't save", "Per resolution", "Single value"}));
    // The font face is a per-window setting, so its default is read with Get and written back with
    // Set through the window text kind.
    Append(grid,
           new CFontFaceProperty(_("Font face"), wxPG_LABEL, c.m_FontFace.Get(wxEmptyString, wxEmptyString)),
           KIND_WINDOW_TEXT, &c.m_FontFace);
    AddChoice(grid, _("Scaling quality"), c.m_ScaleQuality, Choices({"Low", "High"}));
    AddChoice(grid, _("Created thumbnail size for attachments"), c.m_ThumbnailSize,
              Choices({"Tiny", "Small", "Medium", "Large"}));

    grid->Append(new wxPropertyCategory(_("Network")));
    AddInt(grid, _("Reload delay after resume (s)"), c.m_ResumeDelaySecs);
    AddInt(grid, _("Network access delay after startup (s)"), c.m_StartupDelaySecs);
    AddText(grid, _("Proxy server"), c.m_ProxyServer);
    AddText(grid, _("Proxy user"), c.m_ProxyUser);
    // Decoding is done on a copy, so the model keeps its encoded form. The decoded text and the
    // encoding choice are remembered together, because a change of either one means that the
    // password has to be encoded anew.
    wxString password = c.m_ProxyPassword.m_Value;
    Vantorelle_Decode(password, "Proxy");
    m_ShownPassword = password;
    m_ShownCustomEncoding = c.m_UseCustomPasswordEncoding.m_Value;
    wxPGProperty* passwordRow = new wxStringProperty(_("Proxy password"), wxPG_LABEL, password);
    Append(grid, passwordRow, KIND_PASSWORD, &c.m_ProxyPassword);
    passwordRow->SetAttribute(wxPG_STRING_PASSWORD, true);
    AddChoice(grid, _("Proxy type"), c.m_ProxyType, Choices({"HTTP", "SOCKS4", "SOCKS5"}));
    AddBool(grid, _("Try direct connection if proxy fails"), c.m_RetryIfProxyFails);

    grid->Append(new wxPropertyCategory(_("Calendar")));
    AddChoice(grid, _("Combine icons in the calendar"), c.m_CombineCalendarIcons,
              Choices({"Show all icons", "Show one icon per type", "Show only one icon", "Show no icons"}));
    AddInt(grid, _("Calendar wheel scroll"), c.m_CalendarWheelScroll);
    AddBool(grid, _("Show tasks in calendar"), c.m_ShowTasksInCalendar);
    AddChoice(grid, _("Double click action"), c.m_DoubleClickCalendarAction,
              Choices({"Default", "Always show menu", "Always create new event", "Do nothing"}));

    grid->Append(new wxPropertyCategory(_("Tooltip")));
    AddBool(grid, _("Show tooltips"), c.m_ShowTooltips);
    AddChoice(grid, _("Show tooltip in tray"), c.m_ShowTrayTip,
              Choices({"Always", "Only on days with events", "Never"}));
    AddInt(grid, _("Max tooltip window width"), c.m_MaxTooltipWidth);
    AddBool(grid, _("Show description in tooltip"), c.m_TooltipShowDescription);
    AddFlags(grid, _("Task fields in tooltip"), c.m_TooltipTodoItems, todoTooltip);
    AddFlags(grid, _("Event fields in tooltip"), c.m_TooltipEventItems, eventTooltip);
    AddInt(grid, _("Traytip show duration (s)"), c.m_TrayShowDurationSecs);
    if (HasSupport(support, SUPPORT_FADING))
        AddInt(grid, _("Tooltip fade duration (ms)"), c.m_TooltipFadeDuration);
    AddInt(grid, _("Tooltip show delay (ms)"), c.m_TooltipShowDelay);
    AddText(grid, _("Tooltip format"), c.m_TooltipFormat);

    grid->Append(new wxPropertyCategory(_("Task List")));
    AddBool(grid, _("Show full task summary"), c.m_ShowFullTodoSummary);
    AddBool(grid, _("Show task due time"), c.m_TodoListShowDueTime);
    AddBool(grid, _("Show task location"), c.m_TodoListShowLocation);
    AddBool(grid, _("Show task calendar"), c.m_TodoListShowCalendar);
    AddInt(grid, _("Number of days the list shows (0 = show all)"), c.m_TodoListShowComingTasks);
    AddBool(grid, _("Show task time when arranged by start or due date"), c.m_TodoListShowTime);
    AddFormat(grid, _("Task list header format"), c.m_TodoListHeaderFormat, headerFormats);
    AddTemplate(grid, _("Default task template"), c.m_DefaultTodoTemplate, true);

    grid->Append(new wxPropertyCategory(_("Event List")));
    AddBool(grid, _("Show full event summary"), c.m_ShowFullEventSummary);
    AddBool(grid, _("Show event start time"), c.m_EventListShowStartTime);
    AddBool(grid, _("Show event end time"), c.m_EventListShowEndTime);
    AddBool(grid, _("Show event location"), c.m_EventListShowLocation);
    AddBool(grid, _("Show event calendar"), c.m_EventListShowCalendar);
    AddBool(grid, _("Hide dismissed events"), c.m_EventListHideDismissed);
    AddBool(grid, _("Hide past events"), c.m_EventListHidePastEvents);
    AddInt(grid, _("Number of future days the list shows"), c.m_EventListShowFutureEvents);
    AddInt(grid, _("Number of past days the list shows"), c.m_EventListShowPastEvents);
    AddBool(grid, _("Age from start of the week"), c.m_EventListAgeFromStartOfWeek);
    AddFormat(grid, _("Event list header format"), c.m_EventListHeaderFormat, headerFormats);
    AddTemplate(grid, _("Default event template"), c.m_DefaultEventTemplate, false);
    AddChoice(grid, _("Group multiday events"), c.m_EventListGroupMultidayEvents,
              Choices({"No grouping", "Start and end dates", "Start date and duration"}));

    grid->Append(new wxPropertyCategory(_("Schedule")));
    AddBool(grid, _("Show schedule descriptions"), c.m_ScheduleShowDescriptions);
    AddBool(grid, _("Show schedule start time"), c.m_ScheduleShowStartTime);
    AddBool(grid, _("Show schedule end time"), c.m_ScheduleShowEndTime);
    AddBool(grid, _("Show schedule location"), c.m_ScheduleShowLocation);
    AddBool(grid, _("Show schedule calendar"), c.m_ScheduleShowCalendar);
    AddBool(grid, _("Create, move and resize events with mouse"), c.m_ScheduleMouseInteraction);
    AddInt(grid, _("First shown hour"), c.m_ScheduleStartHour);
    AddInt(grid, _("Last shown hour"), c.m_ScheduleEndHour);

    grid->Append(new wxPropertyCategory(_("Alarm")));
    AddBool(grid, _("Show alarm start time"), c.m_AlarmShowStartTime);
    AddBool(grid, _("Show alarm end time"), c.m_AlarmShowEndTime);
    AddBool(grid, _("Show alarm location"), c.m_AlarmShowLocation);
    AddBool(grid, _("Show alarm calendar"), c.m_AlarmShowCalendar);
    AddBool(grid, _("Show due to the event"), c.m_AlarmShowDueToEvent);
    AddBool(grid, _("Support Mozilla alarms"), c.m_AlarmSupportMozillaAlarms);
    AddBool(grid, _("Keep alarm always on top"), c.m_KeepAlarmOnTop);
    AddInt(grid, _("Default snooze time (secs)"), c.m_AlarmDefaultSnoozeTime);
    AddInt(grid, _("Max alarm window width"), c.m_MaxAlarmWidth);
    AddInt(grid, _("Hide from alarm after days"), c.m_HideFromAlarmAfterDays);
    AddInt(grid, _("Default alarm time (mins)"), c.m_DefaultAlarmTime);
    Append(grid, new CFileProperty(_("Default alarm file"), wxPG_LABEL, c.m_DefaultAlarmFile.m_Value),
           KIND_GLOBAL_TEXT, &c.m_DefaultAlarmFile);
    AddInt(grid, _("Loop the alarm sound (secs)"), c.m_LoopAlarmTime);
    AddText(grid, _("Snooze times (mins)"), c.m_SnoozeTimes);
}

// Works through m_Rows, not through the grid, so rows hidden by the filter are written too. The
// grid must be the one from the last fill, as the rows point into it.
void CAdvancedSettings::ParseAdvancedSettings(wxPropertyGrid* grid, CStringMap&)
{
    if (!grid)
        return;
    for (const Row& row : m_Rows)
    {
        wxPGProperty* p = row.property;
        switch (row.kind)
        {
        // Here and in the other per-window cases, the two empty names address the setting's
        // default, the same one that Stored read for the row.
        case KIND_WINDOW_BOOL:
            static_cast<CConfigSetting<bool>*>(row.setting)
                ->Set(wxEmptyString, wxEmptyString, grid->GetPropertyValueAsBool(p));
            break;
        case KIND_GLOBAL_BOOL:
            static_cast<CConfigValue<bool>*>(row.setting)->m_Value = grid->GetPropertyValueAsBool(p);
            break;
        case KIND_WINDOW_INT:
        case KIND_GLOBAL_INT:
        {
            const long read = grid->GetPropertyValueAsLong(p);
            // An untouched row returns the stored number instead of the shown one. Suppose the
            // task tooltip setting holds 200 (128 + 64 + 8): there is no box for 128, so the row
            // shows 72. Left alone, it writes 200 back; with "Start" ticked as well it reads 73,
            // and 73 is stored.
            const int value = static_cast<int>(read == row.shown ? row.stored : read);
            if (row.kind == KIND_WINDOW_INT)
                static_cast<CConfigSetting<int>*>(row.setting)->Set(wxEmptyString, wxEmptyString, value);
            else
                static_cast<CConfigValue<int>*>(row.setting)->m_Value = value;
            break;
        }
        case KIND_WINDOW_TEXT:
            static_cast<CConfigSetting<wxString>*>(row.setting)
                ->Set(wxEmptyString, wxEmptyString, grid->GetPropertyValueAsString(p));
            break;
        case KIND_GLOBAL_TEXT:
            static_cast<CConfigValue<wxString>*>(row.setting)->m_Value = grid->GetPropertyValueAsString(p);
            break;
        // Trimming gives an empty string for "Default", so the setting goes back to having no
        // format of its own.
        case KIND_GLOBAL_FORMAT:
            static_cast<CConfigValue<wxString>*>(row.setting)->m_Value =
                TrimFormatString(grid->GetPropertyValueAsString(p));
            break;
        case KIND_WINDOW_FORMAT:
            static_cast<CConfigSetting<wxString>*>(row.setting)
                ->Set(wxEmptyString, wxEmptyString, TrimFormatString(grid->GetPropertyValueAsString(p)));
            break;
        case KIND_SKIN_LANGUAGE:
        {
            const long i = grid->GetPropertyValueAsLong(p);
            // A language the loaded skins do not declare shows as "Default";
            // left there, it stays stored for the skin that declares it.
            if (i == row.shown)
                break;
            const wxArrayString& languages = m_Config.m_GridList;
            // Position 0 and anything outside the list store an empty name, which the next fill
            // shows as "Default" again.
            m_Config.m_SkinLanguage.m_Value =
                i > 0 && static_cast<size_t>(i) < languages.size() ? languages[i] : wxString();
            break;
        }
        case KIND_TODO_TEMPLATE:
        case KIND_EVENT_TEMPLATE:
        {
            // The list is fetched again, so the row's number is right only if the templates have
            // not changed since the fill. The task and event kinds share this code and differ only
            // in which list they read.
            const wxArrayString names = m_Config.GetTemplateArray(row.kind == KIND_TODO_TEMPLATE);
            const long i = grid->GetPropertyValueAsLong(p);
            if (i == row.shown)
                break;
            // Reverses the plus one of AddTemplate; 0, or a number past the end, clears the name.
            static_cast<CConfigValue<wxString>*>(row.setting)->m_Value =
                i >= 1 && static_cast<size_t>(i) <= names.size() ? names[i - 1] : wxString();
            break;
        }
        case KIND_PASSWORD:
        {
            wxString password = grid->GetPropertyValueAsString(p);
            // Already the new choice, since its row comes earlier in m_Rows. Switching the
            // encoding therefore stores the password again even when its text is the same.
            const bool custom = m_Config.m_UseCustomPasswordEncoding.m_Value;
            // An unchanged password keeps its stored form (re-storing it
            // would meet its own item in the secret store).
            if (password == m_ShownPassword && custom == m_ShownCustomEncoding)
                break;
            // The item of the old password goes first, so that the new one
            // replaces it instead of falling back to the settings file and
            // leaving the old secret behind.
            CPasswordManager::ForgetPassword("Proxy");
            Vantorelle_Encode(password, "Proxy");
            m_Config.m_ProxyPassword.m_Value = password;
            break;
        }
        // Takes the property's value itself and not its text form, because the setting needs the
        // string the editor produced, whatever the row displays for it.
        case KIND_CUSTOMIZE:
            static_cast<CConfigValue<wxString>*>(row.setting)->m_Value =
                grid->GetPropertyValue(p).GetString();
            break;
        }
    }
}

// Turns the text of a format row into what is stored. For example, "%H:%M (e.g. "15:42")" contains
// "%M (" at position 3 and is cut to 5 characters, leaving "%H:%M". A typed format without an
// example passes unchanged, apart from trailing white space.
wxString CAdvancedSettings::TrimFormatString(wxString text)
{
    // Both spellings are removed, so the English word is understood under a translated interface
    // too.
    text.Replace(_("Default"), wxEmptyString);
    text.Replace("Default", wxEmptyString);
    // A match needs the blank and the bracket right after the specifier, so in "%I:%M %p (" the
    // "%M" is passed over and the cut falls after "%p". The added 2 keeps the specifier itself,
    // and one cut is enough because everything behind it goes.
    for (const char* pattern : {"%Y (", "%M (", "%p (", "%d ("})
    {
        const int position = text.Find(pattern);
        if (position != wxNOT_FOUND)
        {
            text.Truncate(position + 2);
            break;
        }
    }
    text.Trim(true);
    return text;
}

// Uses nothing but the grid, so it works without the rows of this object. The search text is
// lowered once here, and the name and displayed value are lowered for each row, which makes the
// match ignore case.
void CAdvancedSettings::FilterAdvancedSettings(wxPropertyGrid* grid, wxString text)
{
    if (!grid)
        return;
    text.MakeLower();
    // Categories are not visited, nor the fixed sub-rows of a flags row:
    // they follow their row.
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_PROPERTIES | wxPG_ITERATE_HIDDEN);
         !it.AtEnd(); ++it)
    {
        wxPGProperty* property = *it;
        if (property->IsCategory())
            continue;
        const bool show = text.empty() || property->GetName().Lower().Contains(text) ||
                          property->GetDisplayedString().Lower().Contains(text);
        // Hiding is recursive so that the checkboxes below a flags row vanish and return together
        // with it.
        grid->HideProperty(property, !show, wxPG_RECURSE);
    }
}
