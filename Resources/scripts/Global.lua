-- The global functions that skins and the program call by name: window
-- actions and buttons of XML skins, the commands and buttons of INI skins,
-- the link buttons of list rows and schedule boxes, a second start's
-- "--execute". Every one of them works through the program's script
-- functions (Vantorelle_*), so it does what a skin script could do itself.

-- Shows a month in every window that shows the displayed month.
-- which: "+n" or "-n" moves n months from the month shown now; "0" or
-- nothing goes to the current month; any other number is a month of the
-- year shown now (1 January ... 12 December).
function Global_ShowMonth(which)
    local text = tostring(which or "0")
    local day, month, year = Vantorelle_GetDisplayDate()
    local sign = string.sub(text, 1, 1)
    local number = tonumber(text) or 0
    if sign == "+" or sign == "-" then
        month = month + number
    elseif number == 0 then
        local today = os.date("*t")
        month = today.month - 1
        year = today.year
    else
        month = number - 1
    end
    year = year + math.floor(month / 12)
    month = month % 12
    Vantorelle_SetDisplayDate(1, month, year)
    Vantorelle_Redraw(0)
end

-- Shows, hides or toggles the windows a window reference names ("Calendar",
-- "Duskline4::Calendar", "Calendar.2", "Today"). Skins pass "#WINDOW#" for
-- the window that ran the action. Without a reference every skin window of
-- the program is meant: the "!VantorelleShow", "!VantorelleHide" and
-- "!VantorelleToggle" commands of INI skins.
local function WindowsNamed(window)
    if window ~= nil and window ~= "" then
        return {window}
    end
    return Vantorelle_GetWindows() or {}
end

function Global_ShowWindow(window)
    for _, name in ipairs(WindowsNamed(window)) do
        Vantorelle_ShowWindow(name)
    end
end

function Global_HideWindow(window)
    for _, name in ipairs(WindowsNamed(window)) do
        Vantorelle_HideWindow(name)
    end
end

-- Hides the windows when one of them is visible, else shows them all.
function Global_ToggleWindow(window)
    local names = WindowsNamed(window)
    local visible = false
    for _, name in ipairs(names) do
        if Vantorelle_IsWindowVisible(name) then
            visible = true
        end
    end
    for _, name in ipairs(names) do
        if visible then
            Vantorelle_HideWindow(name)
        else
            Vantorelle_ShowWindow(name)
        end
    end
end

-- The dialogs: About, and the editors for a new event or a new task (the
-- window reference, when given, chooses the calendars offered).
function Global_ShowAboutDialog()
    Vantorelle_OpenDialog("About")
end

function Global_ShowEventDialog(window)
    Vantorelle_OpenDialog("Event", window or "")
end

function Global_ShowTodoDialog(window)
    Vantorelle_OpenDialog("Todo", window or "")
end

-- Dismisses every alarm the alarm window shows.
function Global_DismissAll()
    Vantorelle_DismissAlarm("")
end

-- Opens a link of an item (web or mail link, or a local file) with the
-- desktop's program for it.
function Global_LaunchUrl(target)
    if target ~= nil and target ~= "" then
        Vantorelle_Execute(target)
    end
end

-- Moves the schedule and the day bar of a window by a number of days
-- ("+7", "-1"); "0" or nothing goes back to today.
function Global_ShowScheduleDays(window, days)
    if window == nil or window == "" then
        return
    end
    local number = tonumber(days or "0") or 0
    if number == 0 then
        Vantorelle_ResetScheduleDate(window)
    else
        Vantorelle_ChangeScheduleDate(number, window)
    end
    Vantorelle_Redraw(0)
end
