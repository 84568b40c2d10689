// What the control window does with the desktop windows: the Today window,
// the window pop-up menu and its submenus, the window, variable and
// schedule-day commands, the posted message box, and the alarm window and
// tray icons where the skin set has them.
#include "ControlWindow.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "Config.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "Item.h"
#include "Log.h"
#include "ScriptCallbacks.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "SkinServices.h"
#include "TrayIcon.h"
#include "Util.h"
#include "Variable.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowManager.h"
#include "WindowTooltip.h"
#include "WindowVariables.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace
{
IShellApplication* Application()
{
    return GetShellApplication();
}

// Null when there is no application object yet or it holds no skin data, so callers test the
// result before they use it.
SkinData* Skins()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetSkinData() : nullptr;
}

bool IsShiftDown()
{
    // Reads the key at the moment of the call, not from the event that opened the menu.
    return wxGetKeyState(WXK_SHIFT);
}

wxMenuItem* Append(wxMenu* menu, int id, const wxString& label, const wxString& icon, bool checkable = false,
                   const IWindowKey* window = nullptr)
{
    // The window goes along with the item so that a command can find it again: ChangeScheduleDay
    // reads it back through the item's help string.
    return CContextMenu::AppendMenuItem(menu, id, label, icon, wxString(), checkable, window);
}

// The skin description of each window's skin, fetched again only when the
// skin changes from one window to the next. A loaded skin describes itself
// from what it read when it loaded: the skin manager would read the skin's
// files again, at every menu.
class SkinInfoWalk
{
public:
    ~SkinInfoWalk() { delete m_Info; }
    // The walk owns the description it returns. Callers must not delete it, and it stays valid
    // only until a window with another skin is asked for or the walk ends. The result may be null.
    // Only neighbours share a fetch: windows with the skins A, A, B, A cause three fetches, not
    // two.
    const SkinInfo* For(CWindowContainer* window)
    {
        const wxString skin = window->GetSkinName();
        // m_Fetched marks that a fetch has been made at all, so the first window is fetched
        // whatever its skin name is. A null result is remembered too and is not tried again for
        // the next window of the same skin.
        if (!m_Fetched || skin != m_Skin)
        {
            delete m_Info;
            // Cleared at once, because a window without a loaded skin leaves m_Info unset below,
            // and the test for the fallback would then see the deleted pointer.
            m_Info = nullptr;
            if (CSkin* loaded = window->GetSkin())
                m_Info = loaded->GetSkinInfo();
            if (!m_Info)
            {
                IShellApplication* application = Application();
                CSkinManager* manager = application ? application->GetSkinManager() : nullptr;
                m_Info = manager ? manager->GetSkinInfo(skin) : nullptr;
            }
            m_Skin = skin;
            m_Fetched = true;
        }
        return m_Info;
    }

private:
    SkinInfo* m_Info = nullptr;
    wxString m_Skin;
    bool m_Fetched = false;
};

bool IsBoolean(const Variable* variable)
{
    // CreateWindowsMenu numbers the variables that pass this test and ToggleVariable counts them
    // again, so both must go on using the same test.
    return variable->type == "boolean";
}
} // namespace

// CreateMenu asks for the Shift key through this pointer, so another function can stand in for the
// keyboard without a change there.
bool (*CControlWindow::c_IsShiftDown)() = &IsShiftDown;

// ---- Today window ----

void CControlWindow::ShowTodayWindow(bool activate)
{
    // Places, orders and draws the Today window in every case, but makes the native window visible
    // and sets the Today state only when activate is true. Without a Today window in the skin set
    // nothing happens.
    SkinData* skins = Skins();
    CWindowContainer* today = skins ? skins->m_Today : nullptr;
    if (!today)
        return;
    today->Initialize(false);
    IShellApplication* application = Application();
    CWindowManager* layout = application ? application->GetWindowManager() : nullptr;
    const wxString skin = today->GetSkinName();
    const wxString id = today->GetWindowID();
    if (layout && layout->HasValue(skin, id))
    {
        const wxSize size = today->GetSize();
        // The layout supplies only the position. The size is the window's own, read after
        // Initialize, and the two together are mapped to the screen before the move. A window
        // without a stored position is centred instead.
        const wxRect stored(layout->GetPosition(skin, id), size);
        today->Move(CUtil::MapRectangleToScreen(stored, size.GetWidth(), size.GetHeight(), true), true);
    }
    else
        today->Centre(wxBOTH);
    today->GetImpl().SetZPosition(today->GetZPosition());
    today->RedrawWindow(true, true);
    today->ShowWindow(false);
    if (activate)
    {
        today->GetImpl().Show(true);
        today->SetState(WINDOW_STATE_TODAY);
    }
}

void CControlWindow::HideTodayWindow()
{
    SkinData* skins = Skins();
    if (skins && skins->m_Today)
        skins->m_Today->HideWindow(false);
}

void CControlWindow::ToggleTodayWindow()
{
    SkinData* skins = Skins();
    if (!skins || !skins->m_Today)
        return;
    // Goes by what is really on screen, the same test that sets the tick of the Today entry in
    // CreateWindowsMenu.
    if (skins->m_Today->GetImpl().IsShown())
        HideTodayWindow();
    else
        ShowTodayWindow(true);
}

void CControlWindow::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && IsShown())
        CWindowContainer::BringAllWindowsOnTop();
    // Skipped in every case, so that the default activation handling still runs.
    event.Skip();
}

// ---- message box ----

void CControlWindow::OnShowMessage(wxCommandEvent& event)
{
    // The posted string holds the heading and the body, divided by the first line break:
    // "Title\nOne\nTwo" stacks as "Title" and "One\nTwo". Text without a line break becomes the
    // heading, with an empty body.
    const wxString text = event.GetString();
    const long style = event.GetExtraLong();
    if (m_MessageDialog && m_MessageDialog->IsShown())
    {
        // Messages that arrive while the box is open stack up in it.
        m_MessageDialog->AddMessage(static_cast<int>(style & 0xC0F00), text.BeforeFirst('\n'), text.AfterFirst('\n'));
        return;
    }
    // Reached only when the old box is no longer shown. It is destroyed and replaced, so at most
    // one box is kept in m_MessageDialog.
    if (m_MessageDialog)
        m_MessageDialog->Destroy();
    // When no box can be made the member is left null, and the next message simply starts afresh.
    m_MessageDialog = CDialogMessage::Create(nullptr, style, text);
    if (!m_MessageDialog)
        return;
    // Shown without waiting for an answer: the handler returns at once, which lets later messages
    // reach the open box and stack up.
    m_MessageDialog->Show();
    m_MessageDialog->Raise();
}

// ---- alarm window and tray icons ----

void CControlWindow::DismissFromAlarmWindow(const wxString& uid)
{
    // The alarm window drops the item without a dismissal of its own: the
    // caller records that on the item it writes. An empty UID would take
    // every listed alarm along.
    SkinData* skins = Skins();
    if (uid.empty() || !skins || !skins->m_Alarm)
        return;
    IShellApplication* application = Application();
    // The alarm manager is told first, if there is one; the entry leaves the window either way.
    if (CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr)
        alarms->SetAlarmSnoozeTime(wxInvalidDateTime, uid);
    skins->m_Alarm->Dismiss(uid, false);
}

void CControlWindow::HandleAlarmCommand(int id)
{
    SkinData* skins = Skins();
    CWindowAlarm* window = skins ? skins->m_Alarm : nullptr;
    if (!window)
        return;
    CConfig* config = GetCoreConfig();

    // The two commands for all alarms work from the window's own list and do not need m_MenuGUIDs,
    // so they are handled before the check for a single item.
    if (id == ID_DISMISS_ALL_ALARMS || id == ID_SNOOZE_ALL_ALARMS)
    {
        // Each dismissal or snooze takes the UID out of the window's own
        // list: walk a copy.
        const wxArrayString visible = window->GetVisibleAlarmGUIDs();
        // The setting is in seconds; without a configuration every alarm is snoozed for one
        // minute.
        const int seconds = config ? config->m_AlarmDefaultSnoozeTime.m_Value : 60;
        for (const wxString& uid : visible)
        {
            if (id == ID_DISMISS_ALL_ALARMS)
                window->Dismiss(uid, true);
            else
                window->Snooze(uid, wxTimeSpan::Seconds(seconds), false);
        }
        return;
    }

    // The alarm list's own menu names exactly one item.
    if (m_MenuGUIDs.size() != 1)
        return;
    // The stored item's UID; when the item is gone meanwhile, the menu's UID,
    // so that only its entry leaves the window (an empty UID would dismiss
    // every listed alarm).
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    CalendarComponent* item = store ? store->GetComponent(m_MenuGUIDs[0]) : nullptr;
    // Both the missing item and an item without a component fall back to the menu's UID.
    const wxString uid = item && item->m_Component ? CUtil::GetGUID(item->m_Component) : m_MenuGUIDs[0];

    if (id == ID_DISMISS_ALARM)
    {
        window->Dismiss(uid, true);
        return;
    }
    if (id < ID_SNOOZE_FIRST || id > ID_SNOOZE_LAST || !config)
        return;
    // Snooze ids run parallel to the configured list: ID_SNOOZE_FIRST + 2 takes entry 2. The range
    // check above keeps the difference from being negative. The list may be shorter than the id
    // range or hold null entries, hence the second check.
    const size_t index = static_cast<size_t>(id - ID_SNOOZE_FIRST);
    if (index >= config->m_SnoozeTimeList.size() || !config->m_SnoozeTimeList[index])
        return;
    const SnoozeTime& choice = *config->m_SnoozeTimeList[index];
    // Zero minutes is let through; only negative values are refused.
    if (choice.minutes < 0)
        return;
    // The minutes are widened before the multiplication. As plain 32-bit numbers, 40000 minutes
    // (almost 28 days) would overflow, since they make 2,400,000,000 milliseconds.
    window->Snooze(uid, wxTimeSpan::Milliseconds(static_cast<wxLongLong>(choice.minutes) * 60000), choice.relative);
}

void CControlWindow::UpdateTrayIcons()
{
    ISkinServices* services = GetSkinServices();
    // There are two icon slots, 0 and 1, and either may be empty. Without skin services the loop
    // does not start.
    for (int index = 0; services && index < 2; ++index)
        if (CTrayIcon* icon = services->GetTrayIcon(index))
            icon->UpdateIcon(true);
}

void CControlWindow::HideTooltip()
{
    SkinData* skins = Skins();
    if (!skins || !skins->m_Tooltip)
        return;
    skins->m_Tooltip->DisableTooltip();
    skins->m_Tooltip->EnableTooltip(false);
}

void CControlWindow::ShowTrayTooltip()
{
    SkinData* skins = Skins();
    ISkinServices* services = GetSkinServices();
    // The tooltip belongs to the first icon only; the second slot is not asked for its position.
    CTrayIcon* icon = services ? services->GetTrayIcon(0) : nullptr;
    if (!skins || !skins->m_Tooltip || !icon)
        return;
    // This desktop never tells where the icon is: then there is no place
    // for the tooltip.
    const wxPoint point = icon->GetIconPos();
    if (point.x == -1 || point.y == -1)
        return;
    const wxPoint place = CUtil::MapRectangleToScreen(wxRect(point, wxSize(0, 0)), 20, 0, true);
    CConfig* config = GetCoreConfig();
    // The setting is in seconds and the tooltip is given milliseconds: the fallback of 30 becomes
    // 30000.
    const int seconds = config ? config->m_TrayShowDurationSecs.m_Value : 30;
    skins->m_Tooltip->ShowTrayTooltip(place, seconds * 1000);
}

void CControlWindow::SetTrayStatus(int status, const wxString& calendar)
{
    ISkinServices* services = GetSkinServices();
    // The same status and calendar go to both icon slots, and empty slots are passed over.
    for (int index = 0; services && index < 2; ++index)
        if (CTrayIcon* icon = services->GetTrayIcon(index))
            icon->SetStatus(status, calendar);
}

// ---- window commands ----

void CControlWindow::ShowWindows(int id)
{
    SkinData* skins = Skins();
    CConfig* config = GetCoreConfig();
    if (!skins || !config)
        return;
    // The loop only records the wanted visibility in the configuration. The windows are redrawn
    // once, after the loop, when all the new values are in place.
    for (size_t i = 0; i < skins->m_Windows.size(); ++i)
    {
        CWindowContainer* window = skins->m_Windows[i];
        if (!window)
            continue;
        // A single window's id encodes its position in m_Windows: ID_WINDOW_VISIBLE_FIRST + 3
        // means m_Windows[3]. CreateWindowsMenu hands out the ids by the same rule, so the two
        // must change together.
        if (id != ID_SHOW_ALL_WINDOWS && id != ID_HIDE_ALL_WINDOWS &&
            static_cast<int>(i) != id - ID_WINDOW_VISIBLE_FIRST)
            continue;
        const wxString skin = window->GetSkinName();
        const wxString name = window->GetWindowID();
        // A single window flips its stored value, not its state on screen. The tick in the menu
        // comes from the same stored value.
        const bool visible = id == ID_SHOW_ALL_WINDOWS   ? true
                             : id == ID_HIDE_ALL_WINDOWS ? false
                                                         : !config->m_WindowVisible.Get(skin, name);
        config->m_WindowVisible.Set(skin, name, visible);
        config->Save(true);
    }
    if (IShellApplication* application = Application())
        application->RedrawAll(false, false);
}

void CControlWindow::OpenWindowSettings(int id)
{
    SkinData* skins = Skins();
    if (!skins)
        return;
    CWindowContainer* window = nullptr;
    if (id == ID_TODAY_SETTINGS)
        window = skins->m_Today;
    else
    {
        // An id below the first one turns into a huge unsigned number, so the one comparison with
        // the size rejects ids that are too low as well as too high.
        const size_t k = static_cast<size_t>(id - ID_WINDOW_SETTINGS_FIRST);
        window = k < skins->m_Windows.size() ? skins->m_Windows[k] : nullptr;
    }
    if (!window)
        return;
    const wxString skin = window->GetSkinName();
    const wxString name = window->GetWindowID();
    // The dialog adds the pages of the lists the window holds.
    const int flags = id == ID_TODAY_SETTINGS ? 0x15 : 0x1F;
    // The skin and window names identify whose settings are edited. When a dialog is returned, its
    // update event is bound to this window, so changes made there arrive in OnUpdateSkinSettings.
    wxWindow* dialog = GetShellDialogs()->ShowSkinSettings(this, skin + " - " + name, skin, name, flags);
    if (dialog)
        dialog->Bind(wxEVT_CUSTOM_EVENT, &CControlWindow::OnUpdateSkinSettings, this,
                     CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
}

void CControlWindow::ToggleVariable(int id)
{
    SkinData* skins = Skins();
    // The id holds no window or name, only a running number over the boolean variables of all
    // windows, as CreateWindowsMenu gave it out. The loops repeat that walk and count k down. With
    // k = 2, one boolean in the first window and three in the second, the second window's second
    // boolean is switched. Order and filter must match the menu's.
    int k = id - ID_VARIABLE_FIRST;
    if (skins)
    {
        SkinInfoWalk infos;
        bool done = false;
        for (CWindowContainer* window : skins->m_Windows)
        {
            // Once the variable is found, the remaining windows are passed over without fetching
            // their variables.
            if (!window || done)
                continue;
            const wxString skin = window->GetSkinName();
            const wxString name = window->GetWindowID();
            std::vector<Variable*> variables = GetWindowVariables(infos.For(window), skin, name, false);
            for (const Variable* variable : variables)
            {
                if (!IsBoolean(variable))
                    continue;
                if (k > 0)
                {
                    --k;
                    continue;
                }
                // The opposite state, spelt as the skin declares its values.
                const wxString value = BooleanVariableText(*variable, !IsVariableOn(variable->value));
                CSkin* owner = window->GetSkin();
                // A window of several instances keeps its value per instance.
                if (!owner || !owner->SetVariableValue(name, variable->name, value))
                    if (CConfig* config = GetCoreConfig())
                        config->WriteVariable(skin, name, variable->name, value);
                done = true;
                // Leaves only the inner loop, so the list is still released below. The variable
                // points into that list and must not be used after that.
                break;
            }
            DeleteWindowVariables(variables);
        }
    }
    // Posted whether or not k reached a variable.
    PostCustomEvent(this, CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
}

void CControlWindow::ChangeScheduleDay(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The command must come from a CContextMenu, because the item itself says which window is
    // meant. Any other sender is ignored.
    CContextMenu* menu = dynamic_cast<CContextMenu*>(event.GetEventObject());
    wxMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    IShellApplication* application = Application();
    if (!item || !application)
        return;
    const wxVector<CWindowContainer*> windows = application->FindWindows(item->GetHelp());
    if (windows.empty() || !windows[0])
        return;
    // When the name matches several windows, only the first is moved.
    CWindowContainer* window = windows[0];
    // The offset counts days from today: 0 is today and -7 a week ago. The commands add to the
    // present offset, except for the current day, which resets it.
    int offset = window->GetScheduleDateOffset();
    switch (id)
    {
    case ID_CURRENT_DAY:
        offset = 0;
        break;
    case ID_NEXT_DAY:
        offset += 1;
        break;
    case ID_PREVIOUS_DAY:
        offset -= 1;
        break;
    case ID_NEXT_WEEK:
        offset += 7;
        break;
    case ID_PREVIOUS_WEEK:
        offset -= 7;
        break;
    // Takes the two month commands. The step is the length of the month now shown: on 10 March
    // with offset 0, the next month adds 31 days and shows 10 April, and once more adds 30 and
    // shows 10 May. Any id other than ID_NEXT_MONTH_DAYS steps back, so a new command needs a case
    // of its own above.
    default:
    {
        // The length of the month the schedule shows now, in this year.
        const wxDateTime today = CClock::Today();
        const wxDateTime shown = today + wxDateSpan::Days(offset);
        const int days = wxDateTime::GetNumberOfDays(shown.GetMonth(), today.GetYear());
        offset += id == ID_NEXT_MONTH_DAYS ? days : -days;
        break;
    }
    }
    // Set before the redraw, so that the window is drawn with the new day.
    window->SetScheduleDateOffset(offset);
    wxPoint next(0, 0);
    application->RedrawOne(window, false, next);
}

// ---- menus ----

wxMenu* CControlWindow::CreateMenu(CWindowContainer* window, wxPoint point, bool force)
{
    // Builds either the menu of the item under the point alone, or the full menu with the item's
    // menu as a submenu. It can return null, and the caller must allow for that. The menu may hold
    // items on loan from scripts, so it has to be released through DeleteMenu: a plain delete
    // would destroy those items with it.
    CContextMenu* menu = new CContextMenu;
    // The date and group kept from the previous menu are reset before any item is asked for its
    // menu, so that commands do not act on what an earlier click left behind.
    SetMenuDate(wxInvalidDateTime);
    m_MenuGrouping = static_cast<eTodoListSorting>(9);
    m_MenuGroupValue = wxVariant(wxInvalidDateTime);

    wxString title = _("Events");
    CContextMenu* itemMenu = nullptr;
    if (window)
    {
        // The item rectangles are tested against the converted point, not the raw one from the
        // window.
        const wxPoint skinPoint = CUtil::GetScaledPosition(point, window, true);
        for (CItem* item : window->GetItems())
        {
            if (!item || !item->GetRect().Contains(skinPoint))
                continue;
            // The first item under the point that offers a menu wins. One that offers none does
            // not end the search, so an item overlapping it still gets its turn. The title is
            // handed along and later labels the submenu.
            itemMenu = item->GetContextMenu(skinPoint, title);
            if (itemMenu)
                break;
        }
    }

    CConfig* config = GetCoreConfig();
    const int showFullMenus = config ? config->m_ShowFullMenus.m_Value : 0;
    // The item's menu stands alone unless the setting is 1 or Shift is held; in those cases it is
    // kept for the full menu.
    if (itemMenu && showFullMenus != 1 && !c_IsShiftDown())
    {
        delete menu;
        return itemMenu;
    }
    // With the setting 2 the full menu appears only when forced. This also covers Shift held over
    // an item, so the item's menu may exist here and has to be deleted too.
    if (showFullMenus == 2 && !force)
    {
        delete menu;
        delete itemMenu;
        return nullptr;
    }

    Append(menu, ID_ABOUT, _("About"), "information.png");
    Append(menu, ID_HELP, _("Help"), "help.png");
    menu->AppendSeparator();
    Append(menu, ID_NEW_EVENT, _("New event"), "add.png");
    Append(menu, ID_NEW_TODO, _("New task"), "add.png");
    menu->AppendSeparator();
    CContextMenu::AppendSubMenu(menu, _("Windows"), "application.png", CreateWindowsMenu());
    CContextMenu::AppendSubMenu(menu, _("Calendars"), "date.png", CreateCalendarsMenu());
    // A window that shows schedule days gets commands that move its own days. Without a window, or
    // with one that has no schedule, the months are offered instead.
    if (window && window->GetScheduleDayCount() > 0)
        CContextMenu::AppendSubMenu(menu, _("Choose day"), "calendar_view_month.png", CreateScheduleMenu(window));
    else
        CContextMenu::AppendSubMenu(menu, _("Choose month"), "calendar_view_month.png", CreateMonthsMenu());
    menu->AppendSeparator();
    Append(menu, ID_REFRESH, _("Refresh"), "arrow_refresh.png");
    Append(menu, ID_OPTIONS, _("Options..."), "options.png");
    Append(menu, ID_MANAGER, _("Manager..."), "table.png");
    if (itemMenu)
    {
        menu->AppendSeparator();
        // From here on the item's menu is part of the full menu and is no longer deleted
        // separately.
        CContextMenu::AppendSubMenu(menu, title, wxString(), itemMenu);
    }
    if (CLog::c_Mask & LOG_DEBUG)
    {
        menu->AppendSeparator();
        Append(menu, ID_SHOW_DEBUG_LOG, _("Show debug log"), "script.png");
        Append(menu, ID_SHOW_DEBUG_WINDOW, _("Show debug window"), "table.png");
    }
    if (m_Scripts && !m_Scripts->GetRegisteredMenus().empty())
    {
        menu->AppendSeparator();
        // The registered menus lend their items; DeleteMenu gives them back.
        for (wxMenu* registered : m_Scripts->GetRegisteredMenus())
        {
            // A copy of the list, because Remove takes entries out of the registered menu's own
            // list during the walk.
            const wxMenuItemList items = registered->GetMenuItems();
            for (wxMenuItem* item : items)
            {
                // Remove detaches the item without deleting it. It must leave its old menu before
                // it joins the new one, as a menu item can belong to only one menu.
                registered->Remove(item);
                menu->Append(item);
                // The two lists run in step: the item at index i goes back to the owner at index
                // i. Always add to both together.
                m_LentItems.push_back(item);
                m_LentOwners.push_back(registered);
            }
        }
    }
    menu->AppendSeparator();
    Append(menu, ID_EXIT, _("Exit"), "cross.png");
    menu->SetScriptItems();
    return menu;
}

CContextMenu* CControlWindow::CreateScheduleMenu(CWindowContainer* window)
{
    CContextMenu* menu = new CContextMenu;
    // Steps of a single day are offered only when the schedule shows exactly one day; longer
    // schedules move by weeks or months. Every item carries the window, since ChangeScheduleDay
    // has no other way to learn which one is meant.
    const bool oneDay = window && window->GetScheduleDayCount() == 1;
    Append(menu, ID_CURRENT_DAY, _("Current Day"), "house.png", false, window);
    if (oneDay)
    {
        Append(menu, ID_NEXT_DAY, _("Next Day"), "date_next_month.png", false, window);
        Append(menu, ID_PREVIOUS_DAY, _("Previous Day"), "date_prev_month.png", false, window);
    }
    Append(menu, ID_NEXT_WEEK, _("Next Week"), "date_next_year.png", false, window);
    Append(menu, ID_PREVIOUS_WEEK, _("Previous Week"), "date_prev_year.png", false, window);
    Append(menu, ID_NEXT_MONTH_DAYS, _("Next Month"), "date_next_year.png", false, window);
    Append(menu, ID_PREVIOUS_MONTH_DAYS, _("Previous Month"), "date_prev_year.png", false, window);
    return menu;
}

CContextMenu* CControlWindow::CreateWindowsMenu()
{
    CContextMenu* menu = new CContextMenu;
    SkinData* skins = Skins();
    CConfig* config = GetCoreConfig();
    // An empty menu rather than null, because CreateMenu adds the result as a submenu without
    // testing it.
    if (!skins)
        return menu;

    if (CWindowContainer* today = skins->m_Today)
    {
        CContextMenu* submenu = new CContextMenu;
        Append(submenu, ID_TODAY_VISIBLE, _("Visible"), wxString(), true);
        Append(submenu, ID_TODAY_SETTINGS, _("More settings..."), "options.png");
        // The tick can be set only after the item has been appended, because Check looks it up by
        // id.
        submenu->Check(ID_TODAY_VISIBLE, today->GetImpl().IsShown());
        CContextMenu::AppendSubMenu(menu, _("Today"), "date.png", submenu);
        menu->AppendSeparator();
    }

    SkinInfoWalk infos;
    // Runs on across all windows instead of starting again for each, so that every variable id is
    // unique in the menu and ToggleVariable can count its way back to it.
    int variable = 0;
    size_t visible = 0;
    for (size_t i = 0; i < skins->m_Windows.size(); ++i)
    {
        CWindowContainer* window = skins->m_Windows[i];
        const int visibleId = ID_WINDOW_VISIBLE_FIRST + static_cast<int>(i);
        // The ids end where the Today window's begin.
        if (!window || visibleId > ID_WINDOW_VISIBLE_LAST)
            continue;
        const wxString skin = window->GetSkinName();
        const wxString id = window->GetWindowID();
        wxString name;
        int instance = 0;
        CUtil::SplitWindowID(id, name, &instance);
        // Only the name is translated; the instance number is added afterwards. Name "Clock" with
        // instance 2 reads "Clock.2", while instance 0 gets no suffix.
        wxString label = wxGetTranslation(name);
        if (instance != 0)
            label += wxString::Format(".%i", instance);

        CContextMenu* submenu = new CContextMenu;
        Append(submenu, visibleId, _("Visible"), wxString(), true);
        std::vector<Variable*> variables = GetWindowVariables(infos.For(window), skin, id, false);
        for (const Variable* entry : variables)
        {
            // The limit is tested before a number is used up. When the ids run out, further
            // variables are left out of the menu instead of running into the ids of other
            // commands.
            if (!IsBoolean(entry) || ID_VARIABLE_FIRST + variable > ID_VARIABLE_LAST)
                continue;
            wxString caption = entry->name;
            // Only the caption changes, and the translation is looked up with the spaces:
            // "Show_week" is looked up as "Show week". The variable keeps its own name.
            caption.Replace("_", " ");
            const int variableId = ID_VARIABLE_FIRST + variable++;
            Append(submenu, variableId, wxGetTranslation(caption), wxString(), true);
            submenu->Check(variableId, IsVariableOn(entry->value));
        }
        DeleteWindowVariables(variables);
        submenu->AppendSeparator();
        // Settings ids follow the position in m_Windows too, which is how OpenWindowSettings finds
        // the window.
        Append(submenu, ID_WINDOW_SETTINGS_FIRST + static_cast<int>(i), _("More settings..."), "options.png");
        CContextMenu::AppendSubMenu(menu, label, "application.png", submenu);
        // The submenu stays usable after it has been attached, so the tick and the count for the
        // entries below are set together.
        if (config && config->m_WindowVisible.Get(skin, id))
        {
            submenu->Check(visibleId, true);
            ++visible;
        }
    }

    if (config && config->m_ShowTrayIcon.m_Value)
    {
        menu->AppendSeparator();
        Append(menu, ID_SHOW_ALL_WINDOWS, _("Show all windows"), "application_add.png");
        Append(menu, ID_HIDE_ALL_WINDOWS, _("Hide all windows"), "application_delete.png");
        // An entry that would change nothing is disabled: with three windows and none visible only
        // showing all is enabled, with all three visible only hiding all, and with one or two
        // visible both.
        menu->Enable(ID_HIDE_ALL_WINDOWS, visible > 0);
        menu->Enable(ID_SHOW_ALL_WINDOWS, visible != skins->m_Windows.size());
    }
    return menu;
}
