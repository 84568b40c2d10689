// The catalogue of all settings: keys, types and built-in defaults, in the
// order in which the settings file is read and written.
#include "Config.h"

// Points at a string literal, so it is set before dynamic initialisation starts and can be read
// even while other static objects are being built.
const char* const CConfig::c_DefaultMachineID = "VtKeyMid";

// T is deduced from the setting object alone: a type nested in Deduced<T> takes no part in
// template deduction, so the default is simply converted to what the member holds. With a plain
// const T& the text literals and wxEmptyString would yield a second, conflicting T and the call
// would not compile. The template is defined in this source file, so other source files cannot
// instantiate it; settings are registered here.
template <typename T>
void CConfig::AddSetting(CConfigSetting<T>& setting, const wxString& key,
                         const typename Deduced<T>::Type& value)
{
    setting.Init(key, value);
    // The list keeps the address of a member of this CConfig, not a copy. If the object were
    // copied or moved member by member, the new list would still point into the old object, so the
    // catalogue has to be built again for the new one.
    m_Settings.push_back(&setting);
}

// Works like AddSetting, but files the object in the list of global values, which have one entry
// each and no override for a single window. The list an object is put in therefore decides whether
// windows can differ in it.
template <typename T>
void CConfig::AddValue(CConfigValue<T>& value, const wxString& key, const typename Deduced<T>::Type& initial)
{
    value.Init(key, initial);
    // Appending keeps the order of the calls below, and again only the member's address is stored.
    m_Values.push_back(&value);
}

// Has to run before the settings are read or written, since it gives each registered object its
// key and default and fills the lists that those loops walk. A member declared in the class but
// left out here gets no key and is skipped by both. A key is also what existing settings files
// contain: renaming one leaves the stored value behind under the old name. Two objects in one list
// must not share a key, or they would read and overwrite the same entry.
void CConfig::InitCatalogue()
{
    // Empties the lists so that a second call does not register everything twice. Only pointers
    // are dropped; the objects are members and stay alive.
    m_Settings.clear();
    m_Values.clear();

    // From here to FontFace come the settings that a window can override; the value given is the
    // one that applies when neither the default group nor the window's group has an entry.
    AddSetting(m_WeekendDays, "WeekendDays", 65);
    AddSetting(m_WeekNumberDelta, "WeekNumberDelta", 0);
    AddSetting(m_FirstWeekday, "FirstWeekday", 1);
    AddSetting(m_SnapDistance, "SnapDistance", 10);
    AddSetting(m_CalendarWheelScroll, "CalendarWheelScroll", 0);
    AddSetting(m_ListWheelScroll, "ListWheelScroll", 10);
    AddSetting(m_SnapCenter, "SnapCenter", false);
    AddSetting(m_ShowFullEventSummary, "ShowFullEventSummary", true);
    AddSetting(m_ShowFullTodoSummary, "ShowFullTodoSummary", true);
    AddSetting(m_SaveWindowPosition, "SaveWindowPosition", 1);
    AddSetting(m_AddYears, "AddYears", true);
    AddSetting(m_SmartWindows, "SmartWindows", false);
    AddSetting(m_ClickThrough, "ClickThrough", false);
    AddSetting(m_LockWindows, "LockWindows", false);
    AddSetting(m_GrowUpwards, "GrowUpwards", false);
    AddSetting(m_ShowUrlIcons, "ShowUrlIcons", true);
    AddSetting(m_ShowEmptyListText, "ShowEmptyListText", true);
    AddSetting(m_HideFromTaskbar, "HideFromTaskbar", true);
    AddSetting(m_ThumbnailSize, "ThumbnailSize", 1);
    AddSetting(m_CombineCalendarIcons, "CombineCalendarIcons", 0);
    AddSetting(m_DoubleClickCalendarAction, "DoubleClickCalendarAction", 0);
    AddSetting(m_ShowTasksInCalendar, "ShowTasksInCalendar", false);
    AddSetting(m_DisableTextFormatting, "DisableTextFormatting", false);
    AddSetting(m_ShowTooltips, "ShowTooltips", true);
    AddSetting(m_TooltipShowDescription, "TooltipShowDescription", true);
    AddSetting(m_EventListShowStartTime, "EventListShowStartTime", true);
    AddSetting(m_EventListShowEndTime, "EventListShowEndTime", true);
    AddSetting(m_EventListShowLocation, "EventListShowLocation", true);
    AddSetting(m_EventListShowCalendar, "EventListShowCalendar", false);
    AddSetting(m_EventListHideDismissed, "EventListHideDismissed", false);
    AddSetting(m_EventListHidePastEvents, "EventListHidePastEvents", false);
    AddSetting(m_EventListAgeFromStartOfWeek, "EventListAgeFromStartOfWeek", true);
    // The default 2 needs a numeric member. Were the member a bool, the conversion would silently
    // turn 2 into true and the setting could hold just two states, so check the member's type
    // before changing a number here.
    AddSetting(m_EventListGroupMultidayEvents, "EventListGroupMultidayEvents", 2);
    AddSetting(m_EventListShowFutureEvents, "EventListShowFutureEvents", 6);
    AddSetting(m_EventListShowPastEvents, "EventListShowPastEvents", 0);
    AddSetting(m_TodoListShowComingTasks, "TodoListShowComingTasks", 0);
    AddSetting(m_TodoListShowDueTime, "TodoListShowDueTime", true);
    AddSetting(m_TodoListShowLocation, "TodoListShowLocation", true);
    AddSetting(m_TodoListShowCalendar, "TodoListShowCalendar", false);
    AddSetting(m_TodoListShowTime, "TodoListShowTime", false);
    AddSetting(m_EventListHeaderFormat, "EventListHeaderFormat", wxEmptyString);
    AddSetting(m_TodoListHeaderFormat, "TodoListHeaderFormat", wxEmptyString);
    AddSetting(m_AlarmShowStartTime, "AlarmShowStartTime", true);
    AddSetting(m_AlarmShowEndTime, "AlarmShowEndTime", true);
    AddSetting(m_AlarmShowLocation, "AlarmShowLocation", true);
    AddSetting(m_AlarmShowCalendar, "AlarmShowCalendar", false);
    AddSetting(m_AlarmShowDueToEvent, "AlarmShowDueToEvent", true);
    AddSetting(m_AlarmSupportMozillaAlarms, "AlarmSupportMozillaAlarms", true);
    AddSetting(m_TransparencyType, "TransparencyType", 2);
    AddSetting(m_WindowPosition, "WindowPosition", 1);
    AddSetting(m_TooltipFadeDuration, "TooltipFadeDuration", 250);
    AddSetting(m_FadeDuration, "FadeDuration", 500);
    AddSetting(m_FadeDelay, "FadeDelay", 0);
    AddSetting(m_TransparencyNormal, "TransparencyNormal", 255);
    AddSetting(m_TransparencyMouseOver, "TransparencyMouseOver", 255);
    AddSetting(m_TransparencyApplyToAll, "TransparencyApplyToAll", false);
    AddSetting(m_WindowScale, "WindowScale", 100);
    AddSetting(m_UseWindowNames, "UseWindowNames", true);
    AddSetting(m_HideOnAeroPeek, "HideOnAeroPeek", false);
    AddSetting(m_WindowVisible, "WindowVisible", true);
    // The four -1 defaults need signed members: in an unsigned 32-bit type -1 would become
    // 4294967295. A real window size is not negative, so for the two sizes -1 cannot be mistaken
    // for a stored one.
    AddSetting(m_WindowPositionX, "WindowPositionX", -1);
    AddSetting(m_WindowPositionY, "WindowPositionY", -1);
    AddSetting(m_WindowSizeX, "WindowSizeX", -1);
    AddSetting(m_WindowSizeY, "WindowSizeY", -1);
    AddSetting(m_WindowMaximized, "WindowMaximized", false);
    AddSetting(m_DefaultPath, "DefaultPath", wxEmptyString);
    AddSetting(m_TodoListSorting, "TodoListSorting", 0);
    AddSetting(m_TodoListSorting2, "TodoListSorting2", 0);
    AddSetting(m_TodoListReversePrimarySorting, "TodoListReversePrimarySorting", false);
    AddSetting(m_TodoListReverseSecondarySorting, "TodoListReverseSecondarySorting", false);
    AddSetting(m_TodoListEmptyAtTop, "TodoListEmptyAtTop", false);
    AddSetting(m_TodoListHideCompleted, "TodoListHideCompleted", false);
    AddSetting(m_TodoListHideCanceled, "TodoListHideCanceled", false);
    AddSetting(m_TodoListHideComing, "TodoListHideComing", false);
    AddSetting(m_EventListReverseSorting, "EventListReverseSorting", false);
    AddSetting(m_EventListShowEmptyDays, "EventListShowEmptyDays", false);
    AddSetting(m_ScheduleShowDescriptions, "ScheduleShowDescriptions", true);
    AddSetting(m_ScheduleShowStartTime, "ScheduleShowStartTime", false);
    AddSetting(m_ScheduleShowEndTime, "ScheduleShowEndTime", false);
    AddSetting(m_ScheduleShowLocation, "ScheduleShowLocation", false);
    AddSetting(m_ScheduleShowCalendar, "ScheduleShowCalendar", false);
    AddSetting(m_ScheduleMouseInteraction, "ScheduleMouseInteraction", true);
    AddSetting(m_ScheduleStartHour, "ScheduleStartHour", 0);
    // 24 is one past the last clock hour, 23, so the end is exclusive: 0 to 24 spans 24 - 0 = 24
    // hours. Limiting the end to 23 would cut off the last hour of the day.
    AddSetting(m_ScheduleEndHour, "ScheduleEndHour", 24);
    AddSetting(m_IncludedCalendars, "IncludedCalendars", wxEmptyString);
    AddSetting(m_ExcludedCalendars, "ExcludedCalendars", wxEmptyString);
    AddSetting(m_IncludedCategories, "IncludedCategories", wxEmptyString);
    AddSetting(m_ExcludedCategories, "ExcludedCategories", wxEmptyString);
    AddSetting(m_AddSkinRectangles, "AddSkinRectangles", false);
    AddSetting(m_ScrollGroupPosition, "ScrollGroupPosition", 0);
    AddSetting(m_DoNotShowDialogs, "DoNotShowDialogs", false);
    AddSetting(m_TrayIconElement, "TrayIconElement", wxEmptyString);
    AddSetting(m_ShowInAllDesktops, "ShowInAllDesktops", true);
    AddSetting(m_FontScale, "FontScale", 100);
    AddSetting(m_FontFace, "FontFace", wxEmptyString);

    // The global values start here. FirstRun has to default to true: without a settings file
    // nothing else can supply it, and false would make a new installation look like one already
    // used.
    AddValue(m_FirstRun, "FirstRun", true);
    AddValue(m_TimeSpanInEditor, "TimeSpanInEditor", 30);
    AddValue(m_MaxTooltipWidth, "MaxTooltipWidth", 400);
    AddValue(m_MaxAlarmWidth, "MaxAlarmWidth", 400);
    AddValue(m_CopyTransparencySleepTime, "CopyTransparencySleepTime", 100);
    AddValue(m_HideFromAlarmAfterDays, "HideFromAlarmAfterDays", 7);
    AddValue(m_ShowFullMenus, "ShowFullMenus", 0);
    AddValue(m_DisableShortcuts, "DisableShortcuts", false);
    AddValue(m_ReadSkinCategories, "ReadSkinCategories", true);
    AddValue(m_ShowTrayIcon, "ShowTrayIcon", true);
    AddValue(m_ShowDockIcon, "ShowDockIcon", true);
    AddValue(m_ShowTrayStatusIcons, "ShowTrayStatusIcons", true);
    AddValue(m_ShowTrayTip, "ShowTrayTip", 0);
    AddValue(m_TrayContent, "TrayContent", 0);
    AddValue(m_EventsInTray, "EventsInTray", true);
    AddValue(m_TrayShowDurationSecs, "TrayShowDurationSecs", 30);
    AddValue(m_TooltipTodoItems, "TooltipTodoItems", -1);
    AddValue(m_TooltipEventItems, "TooltipEventItems", 0);
    AddValue(m_TooltipShowDelay, "TooltipShowDelay", 1000);
    AddValue(m_AdvancedSkin, "AdvancedSkin", false);
    AddValue(m_AlarmDefaultSnoozeTime, "AlarmDefaultSnoozeTime", 60);
    AddValue(m_KeepAlarmOnTop, "KeepAlarmOnTop", true);
    AddValue(m_DontShowAlarmOverFullscreenApp, "DontShowAlarmOverFullscreenApp", false);
    AddValue(m_DefaultEventTemplate, "DefaultEventTemplate", wxEmptyString);
    AddValue(m_DefaultTodoTemplate, "DefaultTodoTemplate", wxEmptyString);
    AddValue(m_DefaultAlarmFile, "DefaultAlarmFile", "resources/alarm.wav");
    AddValue(m_LoopAlarmTime, "LoopAlarmTime", 0);
    AddValue(m_DefaultAlarmTime, "DefaultAlarmTime", 15);
    // The compiler joins the three literals without adding anything between them, so the space
    // that ends the first one is what makes "Follow Up" a single name. Semicolons separate the
    // names, hence a name cannot contain one.
    AddValue(m_DefaultCategories, "DefaultCategories",
             "Anniversary;Birthday;Business;Calls;Clients;Competition;Customer;Default;Exam;Favorites;Follow "
             "Up;Game;Gifts;Health;Holidays;Ideas;Important;Issues;Miscellaneous;Party;Personal;Projects;"
             "Public Holiday;School;Sport;Status;Suppliers;Travel;Trip;Urgent;TV;Vacation;Work;Medical");
    // Kept as text because the list mixes plain numbers, such as 120, with items that carry a
    // suffix, such as 10r; a list of integers could not hold both.
    AddValue(m_SnoozeTimes, "SnoozeTimes", "1;5;10;30;60;120;0r;1r;10r;60r");
    AddValue(m_SelectedCategories, "SelectedCategories", wxEmptyString);
    AddValue(m_SelectedCalendars, "SelectedCalendars", wxEmptyString);
    AddValue(m_PreviousLocations, "PreviousLocations", wxEmptyString);
    AddValue(m_PreviousLocationsWithCount, "PreviousLocationsWithCount", wxEmptyString);
    AddValue(m_PreviousLocationCount, "PreviousLocationCount", 10);
    AddValue(m_PreviousLocationMode, "PreviousLocationMode", 0);
    AddValue(m_DefaultEventDuration, "DefaultEventDuration", 0);
    AddValue(m_DefaultSizeX, "DefaultSizeX", 200);
    AddValue(m_DefaultSizeY, "DefaultSizeY", 200);
    AddValue(m_TooltipFormat, "TooltipFormat", wxEmptyString);
    AddValue(m_TimeFormat, "TimeFormat", wxEmptyString);
    AddValue(m_DateFormat, "DateFormat", wxEmptyString);
    AddValue(m_UseTodayAndTomorrow, "UseTodayAndTomorrow", true);
    AddValue(m_SkinLanguage, "SkinLanguage", wxEmptyString);
    AddValue(m_ProxyServer, "ProxyServer", wxEmptyString);
    AddValue(m_ProxyUser, "ProxyUser", wxEmptyString);
    AddValue(m_ProxyPassword, "ProxyPassword", wxEmptyString);
    AddValue(m_ProxyType, "ProxyType", 0);
    AddValue(m_RetryIfProxyFails, "RetryIfProxyFails", false);
    AddValue(m_KeepOnScreen, "KeepOnScreen", true);
    AddValue(m_BringFrontOnClick, "BringFrontOnClick", false);
    AddValue(m_AutomaticBackups, "AutomaticBackups", 10);
    AddValue(m_ShowDeleteConfirmations, "ShowDeleteConfirmations", true);
    AddValue(m_CheckHiddenWindows, "CheckHiddenWindows", true);
    AddValue(m_CheckForUpdates, "CheckForUpdates", 0);
    AddValue(m_UpdateServer, "UpdateServer", "http://update.vantorelle.org");
    AddValue(m_CreatePopupWindowsOnLinux, "CreatePopupWindowsOnLinux", false);
    AddValue(m_AllowWindowFadingOnLinux, "AllowWindowFadingOnLinux", true);
    // The key names the unit, seconds. Switching to another unit under the same key would misread
    // values already stored: a saved 3 would then mean something else.
    AddValue(m_ResumeDelaySecs, "ResumeDelaySecs", 3);
    AddValue(m_StartupDelaySecs, "StartupDelaySecs", 5);
    AddValue(m_BetaVersionCheck, "BetaVersionCheck", 0);
    AddValue(m_GoogleTasksCheck, "GoogleTasksCheck", false);
    AddValue(m_GoogleCalendarCheck, "GoogleCalendarCheck", false);
    AddValue(m_SimultaneousTransfer, "SimultaneousTransfer", false);
    AddValue(m_KeepEditorOpenDuringUpdate, "KeepEditorOpenDuringUpdate", false);
    AddValue(m_VisualCategoryMode, "VisualCategoryMode", 0);
    AddValue(m_StoreEnglishCategories, "StoreEnglishCategories", false);
    AddValue(m_CustomCategoryIconPath, "CustomCategoryIconPath", wxEmptyString);
    AddValue(m_UseAntialiasedFonts, "UseAntialiasedFonts", true);
    AddValue(m_AddYearsForCategories, "AddYearsForCategories", 0);
    // Both names also occur in DefaultCategories above; keep the spelling the same in both places.
    AddValue(m_AddYearsCategoryList, "AddYearsCategoryList", "Birthday;Anniversary");
    AddValue(m_PreviousBackupPath, "PreviousBackupPath", wxEmptyString);
    // The default comes from a member instead of a literal, so that member must have its value
    // before this function is called.
    AddValue(m_UseCustomPasswordEncoding, "UseCustomPasswordEncoding", m_PasswordEncodingDefault);
    AddValue(m_ManagerActiveFilter, "ManagerActiveFilter", 1014);
    AddValue(m_ManagerEventSortColumn, "ManagerEventSortColumn", 1);
    AddValue(m_ManagerTodoSortColumn, "ManagerTodoSortColumn", 2);
    AddValue(m_ManagerShowDescriptions, "ManagerShowDescriptions", true);
    AddValue(m_ScaleQuality, "ScaleQuality", 1);
    AddValue(m_HTTPServerPort, "HTTPServerPort", 35423);
    // At 1024 * 1024 bytes per MB, 32 is 33554432 bytes. From 2048 MB on, the byte count exceeds a
    // signed 32-bit integer, so the conversion needs a wider type.
    AddValue(m_MaxDownloadSizeMB, "MaxDownloadSizeMB", 32);
    // Uses the constant instead of repeating its text, so that code comparing against the default
    // cannot drift away from what is registered here.
    AddValue(m_MachineID, "MachineID", c_DefaultMachineID);
    AddValue(m_UseRetinaResolution, "UseRetinaResolution", false);
    AddValue(m_CustomizedEvent, "CustomizedEvent", wxEmptyString);
    AddValue(m_CustomizedTodo, "CustomizedTodo", wxEmptyString);
    AddValue(m_ShowCustomizeTip, "ShowCustomizeTip", true);
}
