#pragma once

// The one vocabulary of menu command ids. Every menu of the program (the
// menu bar, the pop-up menu of the desktop windows and of the tray icons,
// their submenus and the context menus the skin items add) sends these ids
// to the control window, whose OnCommand carries them out. Skin windows
// turn their keyboard shortcuts into the same ids.
enum eCommandId
{
    ID_OPTIONS = 100,
    ID_DELETE_ALL = 101,
    ID_NEW_EVENT = 102,
    ID_REFRESH = 103,
    ID_ABOUT = 104,
    ID_NEW_TODO = 105,
    ID_EDIT_TODO = 106,
    ID_DELETE_TODO = 107,
    ID_MANAGER = 108,
    ID_HELP = 116,
    ID_EXIT = 117,
    ID_EDIT_EVENT = 118,
    ID_DELETE_EVENT = 119,
    ID_SHOW_DEBUG_LOG = 120,
    // The developer's debug window (in the menu while debug logging is on).
    ID_SHOW_DEBUG_WINDOW = 121,
    ID_NEW_SUBTASK = 125,
    ID_EXPAND = 126,
    ID_COLLAPSE = 127,

    // Displayed month.
    ID_CURRENT_MONTH = 130,
    ID_NEXT_MONTH = 131,
    ID_PREVIOUS_MONTH = 132,
    ID_NEXT_YEAR = 133,
    ID_PREVIOUS_YEAR = 134,
    ID_JANUARY = 135, // ... ID_DECEMBER
    ID_DECEMBER = 146,

    // Schedule day offset of the window named in the menu item's help text.
    ID_CURRENT_DAY = 147,
    ID_NEXT_DAY = 148,
    ID_PREVIOUS_DAY = 149,
    ID_NEXT_WEEK = 150,
    ID_PREVIOUS_WEEK = 151,
    ID_NEXT_MONTH_DAYS = 152,
    ID_PREVIOUS_MONTH_DAYS = 153,

    // Task and event list settings of the menu's window.
    ID_REVERSE_PRIMARY_SORTING = 154,
    ID_REVERSE_SECONDARY_SORTING = 155,
    ID_HIDE_COMPLETED = 156,

    // Task status.
    ID_STATUS_NEEDS_ACTION = 157,
    ID_STATUS_IN_PROGRESS = 158, // 158-168: 0 % ... 100 %
    ID_STATUS_PERCENT_90 = 167,
    ID_STATUS_PERCENT_100 = 168,
    ID_STATUS_COMPLETED = 169,
    ID_STATUS_COMPLETED_NOW = 170,
    ID_STATUS_CANCELLED = 171,

    ID_EVENTLIST_REVERSE_SORTING = 172,
    ID_EVENTLIST_SHOW_EMPTY_DAYS = 173,
    ID_EVENTLIST_HIDE_DISMISSED = 174,
    ID_EVENTLIST_HIDE_PAST = 175,
    ID_EMPTY_AT_TOP = 176,
    ID_DISMISS_ALARM = 177,
    ID_HIDE_COMING = 178,
    ID_HIDE_CANCELED = 179,

    // Task sort keys: id - first is the eTodoListSorting key.
    ID_SORT_PRIMARY_FIRST = 180,
    ID_SORT_PRIMARY_LAST = 188,
    ID_SORT_SECONDARY_FIRST = 189,
    ID_SORT_SECONDARY_LAST = 197,

    ID_DISMISS_ALL_ALARMS = 198,
    ID_SNOOZE_ALL_ALARMS = 199,

    // Index ranges: the id minus the first id of its range is the index.
    ID_EDIT_ITEM_FIRST = 200, // into the menu's UID list
    ID_EDIT_ITEM_LAST = 299,
    ID_DELETE_ITEM_FIRST = 300,
    ID_DELETE_ITEM_LAST = 399,
    ID_CALENDAR_FIRST = 400, // into the configured calendar list
    ID_CALENDAR_LAST = 497,
    ID_ENABLE_ALL_CALENDARS = 498,
    ID_DISABLE_ALL_CALENDARS = 499,
    ID_WINDOW_VISIBLE_FIRST = 500, // into the skin set's window list
    ID_WINDOW_VISIBLE_LAST = 546,
    ID_TODAY_VISIBLE = 547,
    ID_SHOW_ALL_WINDOWS = 548,
    ID_HIDE_ALL_WINDOWS = 549,
    ID_WINDOW_SETTINGS_FIRST = 550,
    ID_WINDOW_SETTINGS_LAST = 598,
    ID_TODAY_SETTINGS = 599,
    ID_SNOOZE_FIRST = 600, // into the parsed snooze times
    ID_SNOOZE_LAST = 699,
    ID_VARIABLE_FIRST = 900, // boolean skin variables over all windows
    ID_VARIABLE_LAST = 999,

    ID_MOVE_TO_NEXT_DAY = 1001,
    ID_STATUS_NONE = 1002,

    // Script menu items: id - first indexes the control window's script items.
    ID_SCRIPT_MENU_FIRST = 10000,
    ID_SCRIPT_MENU_LAST = 19999,
};
