#pragma once

#include "CalendarItem.h"
#include "ComponentTemplate.h"
#include "ConfigSetting.h"
#include "ConfigValue.h"
#include "Util.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

// One global hot key ("Hotkeys" group).
struct HotkeyDefinition
{
    int KeyCode = 0;
    int Modifier = 0;
    wxString Function;
};
typedef std::vector<HotkeyDefinition*> CHotkeyArray;

// One active skin window ("ActiveSkins" group).
struct SkinConfig
{
    wxString Skin; // the skin's name
    wxString Name; // the window's id in the skin
};
typedef std::vector<SkinConfig*> CSkinConfigArray;

// One snooze choice of the alarm list; a relative one counts back from the
// item's start or due time ("before target").
struct SnoozeTime
{
    int minutes = 0;
    bool relative = false;
};

// One column of the manager's event or task list ("ManagerColumns" group).
struct ManagerColumn
{
    wxString name;
    int Size = 0;
    int Type = 0;
    int Pos = 0;
};

// Sort and grouping keys of a task list (TodoListSorting, TodoListSorting2).
enum eTodoListSorting
{
    TODO_SORT_ALPHABETICAL = 0,
    TODO_SORT_CATEGORY = 1,
    TODO_SORT_DUE_DATE = 2,
    TODO_SORT_START_DATE = 3,
    TODO_SORT_STATUS = 4,
    TODO_SORT_PRIORITY = 5,
    TODO_SORT_LOCATION = 6,
    TODO_SORT_CALENDAR = 7,
    TODO_SORT_CUSTOM = 8,
};

// The settings model: one typed object per setting of the program, read
// from and written to the settings file "vantorelle2.ini" (the toolkit's
// global configuration), plus the collections kept in the file's other
// groups. Main thread only.
//
// Every operation starts and ends with the configuration's root as the
// current group; the configuration's current path is shared by all code.
class CConfig
{
public:
    // Default of the "MachineID" setting: eight ASCII letters.
    static const char* const c_DefaultMachineID;

    // passwordEncodingDefault is the built-in default of
    // UseCustomPasswordEncoding.
    explicit CConfig(bool passwordEncodingDefault);
    ~CConfig();
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    // Returns every setting to its built-in state and empties the
    // collections; the custom task positions stay.
    void Clear();

    // Reads the whole settings file into the model. With keepHandlers true
    // no calendar handlers are made.
    void Load(bool keepHandlers);
    // Reads every per-window setting from the current group for
    // (section, name); an empty section reads the current defaults.
    void ReadAll(const wxString& section, const wxString& name);
    // With now true (and shut-down not begun) writes every setting and
    // flushes the file; otherwise only counts a pending save, which the
    // control window's timer performs once the count stops changing.
    void Save(bool now);
    // Writes the settings file to disk, trying once more after 500 ms.
    void Flush();

    // Progress of the settings refresh, kept in the file so that the next
    // start can tell a refresh that crashed. Written and flushed at once.
    void SetRefreshStep(int step);
    int GetRefreshStep() const;

    // The toolkit language id of the user-interface language.
    int GetLanguage() const;
    void SetLanguage(int language);

    // Empties the settings file and the window layout file and marks the
    // next start as a first run.
    void ResetAllSettings();

    int GetPendingSaves() const { return m_PendingSaves; }
    // Set when shut-down begins; from then on Save only counts.
    void SetExiting(bool exiting) { m_Exiting = exiting; }
    bool IsExiting() const { return m_Exiting; }
    // From now until the next Load, Save(true) only counts a pending save:
    // a model that has not read the file yet holds nothing but defaults and
    // must not overwrite the user's settings (a message box answered before
    // the first load stores its position through Save).
    void HoldSavesUntilLoaded() { m_HoldSaves = true; }
    bool IsHoldingSaves() const { return m_HoldSaves; }

    // The per-window settings and the global values, in catalogue order.
    const std::vector<CConfigBase*>& GetSettings() const { return m_Settings; }
    const std::vector<CConfigBase*>& GetValues() const { return m_Values; }

    // ---- calendars, hot keys, skins, positions, categories, columns ----

    // Sets "Enabled" of the first configured calendar whose name matches
    // exactly; the search ends at the first calendar group without a name.
    void EnableCalendar(const wxString& name, bool enable);
    // Rewrites the "Calendars" group from the rows, and deletes the
    // plug-in groups of calendars that were loaded but are no longer in the
    // rows. The calendar names stay as loaded until the next Load.
    void SaveCalendars(const CCalendarArray& calendars);
    // The rows of the "Calendars" group as stored, with their plug-in names
    // and without handlers; false when the file has no such group.
    bool ReadCalendarRows(std::vector<CalendarItem>& rows) const;
    // Rewrites the "Hotkeys" group; the model's list stays as loaded.
    void SaveHotkeys(const CHotkeyArray& hotkeys);
    // Rewrites the "ActiveSkins" group, takes copies of the records as the
    // model's list and flushes.
    void SaveActiveSkins(const CSkinConfigArray& skins);
    // The task's custom sort position (scaled by 2^24), -1 when it has none.
    long long GetCustomTodoPosition(const wxString& uid) const;
    CStringSet& GetCategories() { return m_Categories; }
    void AddCategory(const wxString& category);
    // Rewrites the "ManagerColumns" group; "Pos" is written as the column's
    // index in its list.
    void WriteManagerColumns();
    // A skin variable's stored value ("" when none); section may be empty.
    // Neither flushes.
    wxString ReadVariable(const wxString& skin, const wxString& section, const wxString& name) const;
    void WriteVariable(const wxString& skin, const wxString& section, const wxString& name,
                       const wxString& value);

    // Remembered geometry of dialogs and windows; (-1, -1) when none.
    void SetDialogPosition(const wxString& section, const wxString& name, const wxPoint& position);
    wxPoint GetDialogPosition(const wxString& section, const wxString& name) const;
    void SetDialogSize(const wxString& section, const wxString& name, const wxSize& size);
    wxSize GetDialogSize(const wxString& section, const wxString& name) const;

    // Default folders of the file pickers, by kind ("AlarmFile",
    // "Attachment", "CalendarFile"). SetDefaultPaths fills in the user's
    // music and documents folders where the user chose none.
    void SetDefaultPaths();
    void SetDefaultPath(const wxString& kind, const wxString& folder);
    wxString GetDefaultPath(const wxString& kind) const;

    void SetTodoListSorting(const wxString& section, const wxString& name, eTodoListSorting sorting,
                            bool primary);
    eTodoListSorting GetTodoListSorting(const wxString& section, const wxString& name, bool primary) const;

    // ---- event and task templates ----

    // Reads the template in the current group; the caller owns the result.
    ComponentTemplate* ReadTemplate();
    // Writes the template to Templates/Todo (or Event)/<Name>; not flushed.
    void WriteTemplate(const ComponentTemplate* componentTemplate, bool isTodo);
    // Takes ownership, replaces a template of the same name (any case) and
    // writes it.
    void AddTemplate(ComponentTemplate* componentTemplate, bool isTodo);
    // Removes the template (name in any case) from memory and the file, and
    // flushes.
    void DeleteTemplate(const wxString& name, bool isTodo);
    // The templates' names, sorted by plain text comparison.
    wxArrayString GetTemplateArray(bool isTodo) const;

    // ---- per-window settings ----
    CConfigSetting<int> m_WeekendDays;
    CConfigSetting<int> m_WeekNumberDelta;
    CConfigSetting<int> m_FirstWeekday;
    CConfigSetting<int> m_SnapDistance;
    CConfigSetting<int> m_CalendarWheelScroll;
    CConfigSetting<int> m_ListWheelScroll;
    CConfigSetting<bool> m_SnapCenter;
    CConfigSetting<bool> m_ShowFullEventSummary;
    CConfigSetting<bool> m_ShowFullTodoSummary;
    CConfigSetting<int> m_SaveWindowPosition;
    CConfigSetting<bool> m_AddYears;
    CConfigSetting<bool> m_SmartWindows;
    CConfigSetting<bool> m_ClickThrough;
    CConfigSetting<bool> m_LockWindows;
    CConfigSetting<bool> m_GrowUpwards;
    CConfigSetting<bool> m_ShowUrlIcons;
    CConfigSetting<bool> m_ShowEmptyListText;
    CConfigSetting<bool> m_HideFromTaskbar;
    CConfigSetting<int> m_ThumbnailSize;
    CConfigSetting<int> m_CombineCalendarIcons;
    CConfigSetting<int> m_DoubleClickCalendarAction;
    CConfigSetting<bool> m_ShowTasksInCalendar;
    CConfigSetting<bool> m_DisableTextFormatting;
    CConfigSetting<bool> m_ShowTooltips;
    CConfigSetting<bool> m_TooltipShowDescription;
    CConfigSetting<bool> m_EventListShowStartTime;
    CConfigSetting<bool> m_EventListShowEndTime;
    CConfigSetting<bool> m_EventListShowLocation;
    CConfigSetting<bool> m_EventListShowCalendar;
    CConfigSetting<bool> m_EventListHideDismissed;
    CConfigSetting<bool> m_EventListHidePastEvents;
    CConfigSetting<bool> m_EventListAgeFromStartOfWeek;
    CConfigSetting<int> m_EventListGroupMultidayEvents;
    CConfigSetting<int> m_EventListShowFutureEvents;
    CConfigSetting<int> m_EventListShowPastEvents;
    CConfigSetting<int> m_TodoListShowComingTasks;
    CConfigSetting<bool> m_TodoListShowDueTime;
    CConfigSetting<bool> m_TodoListShowLocation;
    CConfigSetting<bool> m_TodoListShowCalendar;
    CConfigSetting<bool> m_TodoListShowTime;
    CConfigSetting<wxString> m_EventListHeaderFormat;
    CConfigSetting<wxString> m_TodoListHeaderFormat;
    CConfigSetting<bool> m_AlarmShowStartTime;
    CConfigSetting<bool> m_AlarmShowEndTime;
    CConfigSetting<bool> m_AlarmShowLocation;
    CConfigSetting<bool> m_AlarmShowCalendar;
    CConfigSetting<bool> m_AlarmShowDueToEvent;
    CConfigSetting<bool> m_AlarmSupportMozillaAlarms;
    CConfigSetting<int> m_TransparencyType;
    CConfigSetting<int> m_WindowPosition;
    CConfigSetting<int> m_TooltipFadeDuration;
    CConfigSetting<int> m_FadeDuration;
    CConfigSetting<int> m_FadeDelay;
    CConfigSetting<int> m_TransparencyNormal;
    CConfigSetting<int> m_TransparencyMouseOver;
    CConfigSetting<bool> m_TransparencyApplyToAll;
    CConfigSetting<int> m_WindowScale;
    CConfigSetting<bool> m_UseWindowNames;
    CConfigSetting<bool> m_HideOnAeroPeek;
    CConfigSetting<bool> m_WindowVisible;
    CConfigSetting<int> m_WindowPositionX;
    CConfigSetting<int> m_WindowPositionY;
    CConfigSetting<int> m_WindowSizeX;
    CConfigSetting<int> m_WindowSizeY;
    CConfigSetting<bool> m_WindowMaximized;
    CConfigSetting<wxString> m_DefaultPath;
    CConfigSetting<int> m_TodoListSorting;
    CConfigSetting<int> m_TodoListSorting2;
    CConfigSetting<bool> m_TodoListReversePrimarySorting;
    CConfigSetting<bool> m_TodoListReverseSecondarySorting;
    CConfigSetting<bool> m_TodoListEmptyAtTop;
    CConfigSetting<bool> m_TodoListHideCompleted;
    CConfigSetting<bool> m_TodoListHideCanceled;
    CConfigSetting<bool> m_TodoListHideComing;
    CConfigSetting<bool> m_EventListReverseSorting;
    CConfigSetting<bool> m_EventListShowEmptyDays;
    CConfigSetting<bool> m_ScheduleShowDescriptions;
    CConfigSetting<bool> m_ScheduleShowStartTime;
    CConfigSetting<bool> m_ScheduleShowEndTime;
    CConfigSetting<bool> m_ScheduleShowLocation;
    CConfigSetting<bool> m_ScheduleShowCalendar;
    CConfigSetting<bool> m_ScheduleMouseInteraction;
    CConfigSetting<int> m_ScheduleStartHour;
    CConfigSetting<int> m_ScheduleEndHour;
    CConfigSetting<wxString> m_IncludedCalendars;
    CConfigSetting<wxString> m_ExcludedCalendars;
    CConfigSetting<wxString> m_IncludedCategories;
    CConfigSetting<wxString> m_ExcludedCategories;
    CConfigSetting<bool> m_AddSkinRectangles;
    CConfigSetting<int> m_ScrollGroupPosition;
    CConfigSetting<bool> m_DoNotShowDialogs;
    CConfigSetting<wxString> m_TrayIconElement;
    CConfigSetting<bool> m_ShowInAllDesktops;
    CConfigSetting<int> m_FontScale;
    CConfigSetting<wxString> m_FontFace;

    // ---- global values ("GlobalSettings") ----
    CConfigValue<bool> m_FirstRun;
    CConfigValue<int> m_TimeSpanInEditor;
    CConfigValue<int> m_MaxTooltipWidth;
    CConfigValue<int> m_MaxAlarmWidth;
    CConfigValue<int> m_CopyTransparencySleepTime;
    CConfigValue<int> m_HideFromAlarmAfterDays;
    CConfigValue<int> m_ShowFullMenus;
    CConfigValue<bool> m_DisableShortcuts;
    CConfigValue<bool> m_ReadSkinCategories;
    CConfigValue<bool> m_ShowTrayIcon;
    CConfigValue<bool> m_ShowDockIcon;
    CConfigValue<bool> m_ShowTrayStatusIcons;
    CConfigValue<int> m_ShowTrayTip;
    CConfigValue<int> m_TrayContent;
    CConfigValue<bool> m_EventsInTray;
    CConfigValue<int> m_TrayShowDurationSecs;
    CConfigValue<int> m_TooltipTodoItems;
    CConfigValue<int> m_TooltipEventItems;
    CConfigValue<int> m_TooltipShowDelay;
    CConfigValue<bool> m_AdvancedSkin;
    CConfigValue<int> m_AlarmDefaultSnoozeTime;
    CConfigValue<bool> m_KeepAlarmOnTop;
    CConfigValue<bool> m_DontShowAlarmOverFullscreenApp;
    CConfigValue<wxString> m_DefaultEventTemplate;
    CConfigValue<wxString> m_DefaultTodoTemplate;
    CConfigValue<wxString> m_DefaultAlarmFile;
    CConfigValue<int> m_LoopAlarmTime;
    CConfigValue<int> m_DefaultAlarmTime;
    CConfigValue<wxString> m_DefaultCategories;
    CConfigValue<wxString> m_SnoozeTimes;
    CConfigValue<wxString> m_SelectedCategories;
    CConfigValue<wxString> m_SelectedCalendars;
    CConfigValue<wxString> m_PreviousLocations;
    CConfigValue<wxString> m_PreviousLocationsWithCount;
    CConfigValue<int> m_PreviousLocationCount;
    CConfigValue<int> m_PreviousLocationMode;
    CConfigValue<int> m_DefaultEventDuration;
    CConfigValue<int> m_DefaultSizeX;
    CConfigValue<int> m_DefaultSizeY;
    CConfigValue<wxString> m_TooltipFormat;
    CConfigValue<wxString> m_TimeFormat;
    CConfigValue<wxString> m_DateFormat;
    CConfigValue<bool> m_UseTodayAndTomorrow;
    CConfigValue<wxString> m_SkinLanguage;
    CConfigValue<wxString> m_ProxyServer;
    CConfigValue<wxString> m_ProxyUser;
    CConfigValue<wxString> m_ProxyPassword;
    CConfigValue<int> m_ProxyType;
    CConfigValue<bool> m_RetryIfProxyFails;
    CConfigValue<bool> m_KeepOnScreen;
    CConfigValue<bool> m_BringFrontOnClick;
    CConfigValue<int> m_AutomaticBackups;
    CConfigValue<bool> m_ShowDeleteConfirmations;
    CConfigValue<bool> m_CheckHiddenWindows;
    CConfigValue<int> m_CheckForUpdates;
    // Address of the server the version check asks ("/download/version" and
    // "/download/beta" below it).
    CConfigValue<wxString> m_UpdateServer;
    CConfigValue<bool> m_CreatePopupWindowsOnLinux;
    CConfigValue<bool> m_AllowWindowFadingOnLinux;
    CConfigValue<int> m_ResumeDelaySecs;
    CConfigValue<int> m_StartupDelaySecs;
    CConfigValue<int> m_BetaVersionCheck;
    CConfigValue<bool> m_GoogleTasksCheck;
    CConfigValue<bool> m_GoogleCalendarCheck;
    CConfigValue<bool> m_SimultaneousTransfer;
    CConfigValue<bool> m_KeepEditorOpenDuringUpdate;
    CConfigValue<int> m_VisualCategoryMode;
    CConfigValue<bool> m_StoreEnglishCategories;
    CConfigValue<wxString> m_CustomCategoryIconPath;
    CConfigValue<bool> m_UseAntialiasedFonts;
    CConfigValue<int> m_AddYearsForCategories;
    CConfigValue<wxString> m_AddYearsCategoryList;
    CConfigValue<wxString> m_PreviousBackupPath;
    CConfigValue<bool> m_UseCustomPasswordEncoding;
    CConfigValue<int> m_ManagerActiveFilter;
    CConfigValue<int> m_ManagerEventSortColumn;
    CConfigValue<int> m_ManagerTodoSortColumn;
    CConfigValue<bool> m_ManagerShowDescriptions;
    CConfigValue<int> m_ScaleQuality;
    CConfigValue<int> m_HTTPServerPort;
    // The largest body a download keeps, in MiB (values below 1 count as
    // 1); a larger one is cut off and reported as failed.
    CConfigValue<int> m_MaxDownloadSizeMB;
    // Key of the oldest stored password form (no prefix); read only.
    CConfigValue<wxString> m_MachineID;
    CConfigValue<bool> m_UseRetinaResolution;
    CConfigValue<wxString> m_CustomizedEvent;
    CConfigValue<wxString> m_CustomizedTodo;
    CConfigValue<bool> m_ShowCustomizeTip;

    // Names of the calendars found in the "Calendars" group by the last load.
    wxArrayString m_CalendarNames;
    // The category names of DefaultCategories.
    CStringSet m_Categories;
    // The "CustomTodoPositions" group; survives Clear.
    CIndexMap m_CustomTodoPositions;
    // Filled and read by the advanced-settings grid for itself.
    wxArrayString m_GridList;
    // The "ActiveSkins" group, in file order.
    CSkinConfigArray m_ActiveSkins;
    // The "Hotkeys" group, in file order.
    CHotkeyArray m_Hotkeys;
    // SnoozeTimes parsed, in order.
    std::vector<SnoozeTime*> m_SnoozeTimeList;
    CTemplateMap m_EventTemplates;
    CTemplateMap m_TodoTemplates;
    // The manager's columns, ordered by their stored Pos.
    std::vector<ManagerColumn*> m_EventColumns;
    std::vector<ManagerColumn*> m_TodoColumns;

private:
    // The type comes from the setting alone, so that a text literal can
    // stand for a wxString default.
    template <typename T>
    struct Deduced
    {
        using Type = T;
    };
    template <typename T>
    void AddSetting(CConfigSetting<T>& setting, const wxString& key, const typename Deduced<T>::Type& value);
    template <typename T>
    void AddValue(CConfigValue<T>& value, const wxString& key, const typename Deduced<T>::Type& initial);
    // Initialises every setting of the catalogue and fills both lists.
    void InitCatalogue();
    // Reads a millisecond entry of older files into its seconds value.
    void ConvertLegacyMilliseconds(const wxString& oldKey, CConfigValue<int>& seconds);

    // Readers of the other groups, in the order Load calls them.
    void ReadCalendars(bool keepHandlers);
    void ReadHotkeys();
    void ReadActiveSkins();
    void ReadCustomTodoPositions();
    void FillCategories();
    void ParseSnoozeTimes();
    void ReadTemplates();
    void ReadManagerColumns();
    // Frees the records of the other groups and empties their collections.
    void ClearCollections();

    std::vector<CConfigBase*> m_Settings;
    std::vector<CConfigBase*> m_Values;
    bool m_PasswordEncodingDefault;
    bool m_Exiting = false;
    bool m_HoldSaves = false;
    int m_PendingSaves = 0;
};
