#pragma once

#include "Config.h"
#include "ItemServices.h"
#include "Util.h"

#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/variant.h>

#include <libical/ical.h>

#include <utility>
#include <vector>

class CCalendarManager;
struct CalendarComponent;
class CContextMenu;
class CDialogMessage;
class CDownloadThread;
class CScriptCallbacks;
class CWindowContainer;
class IComponentEditor;
class wxActivateEvent;
class wxDisplayChangedEvent;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxTopLevelWindow;

// The program's command hub: one hidden top-level frame that lives on the
// main thread for the whole run. Requests of worker threads, of the
// plug-in interface, of a second instance, of scripts and of dialogs arrive
// here as wxEVT_CUSTOM_EVENT (ids 2000-2021); every menu command of every
// menu arrives as wxEVT_MENU and is carried out by OnCommand; its own timers
// run the one-second housekeeping tick and four one-shot jobs.
//
// It keeps the context of the last pop-up menu (the items, date, window and
// task group it was opened for; the public members of ItemMenuContext,
// which the builders of menus fill and the commands read, clearing only
// m_MenuText after a command that starts a new item), the list of open
// editors, the program's
// non-modal message box, the application menu bar and the script-side
// registries.
class CControlWindow : public wxFrame, public ItemMenuContext
{
public:
    // Timer ids.
    enum
    {
        TIMER_TICK = 303,
        TIMER_REDRAW = 304,
        TIMER_RESUME = 305,
        TIMER_TRAY = 306,
        TIMER_RELOAD = 308,
        TIMER_STORE_WORK = 309,
    };

    CControlWindow();
    ~CControlWindow() override;

    // ---- custom events ----
    void OnExecuteCommand(wxCommandEvent& event);   // 2000
    void OnRefreshSettings(wxCommandEvent& event);  // 2001, 2019
    void OnRedrawAll(wxCommandEvent& event);        // 2021
    void OnShowMessage(wxCommandEvent& event);      // 2002
    void OnInstallCommand(wxCommandEvent& event);   // 2003
    void OnAddCommand(wxCommandEvent& event);       // 2006
    void OnReloadComponents(wxCommandEvent& event); // 2004
    void OnWriteSetting(wxCommandEvent& event);     // 2005
    void OnVersionDownloaded(wxCommandEvent& event); // 2008
    void OnUpdateStatus(wxCommandEvent& event);     // 2010
    void OnEventWritten(wxCommandEvent& event);     // 2011
    void OnUpdateSkinSettings(wxCommandEvent& event); // 2013, bound on the settings dialogs

    // ---- timers, display, paint, activation ----
    void OnTimer(wxTimerEvent& event);
    // The application's idle pass: starts the store's next step when one
    // waits for it.
    void OnAppIdle(wxIdleEvent& event);
    void OnDisplayChanged(wxDisplayChangedEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);

    // ---- menu commands ----
    // Carries out a command of the menu vocabulary (CommandIds.h).
    void OnCommand(wxCommandEvent& event);

    // ---- calendars, Today window, power, taskbar ----
    // Reads one calendar (every calendar for an empty name) again, after
    // dropping its items when clear is set; then merges and redraws.
    void ReloadComponents(const wxString& calendar, bool clear);
    // Drops the items of the calendars (turned off): in slices between the
    // main loop's other work when the store holds at least its slice
    // threshold of items, the old items shown until the end; at once
    // otherwise.
    void ClearCalendars(const wxArrayString& calendars);
    void ShowTodayWindow(bool activate);
    void HideTodayWindow();
    // The system woke up: calendars are read again after ResumeDelaySecs.
    void ResumePower();
    // A wake was noticed (logind's signal, or the wall clock running ahead
    // of the time awake between two ticks): ResumePower, once per wake,
    // however many ways told of it.
    void OnSystemResumed(const wxString& how);
    // The wall clock may run ahead of the time awake by this much between
    // two ticks before a sleep is assumed.
    static constexpr long long c_SleepJumpMs = 10000;
    void UpdateTaskbarVisibility();

    // ---- commands on events and tasks ----
    // Opens the editor of the item with the UID (a new item for an empty
    // UID), or brings its open editor to the front; null when none opened.
    wxTopLevelWindow* OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dayOnly,
                                      const wxString& windowReference);
    wxTopLevelWindow* OpenTodoDialog(const wxString& uid, eTodoListSorting grouping, const wxVariant* groupValue,
                                     const wxString& windowReference, const wxString& parentUid);
    // Deletes the item after asking; for a recurring item opened on a date
    // the user chooses the occurrence, the following ones or the whole series.
    void DeleteComponent(CalendarComponent* item);
    // Deletes every item of the menu's UID list.
    void DeleteAllEvents();
    void MoveToNextDay(CalendarComponent* item);
    // A changed copy of the task with the status of the command id (and
    // percent), its alarms dismissed when it is done; the caller hands it to
    // the store. Null for a missing or read-only task, or one no calendar
    // of it can write.
    static icalcomponent* HandleTaskStatus(CalendarComponent* task, int id, int percent);

    // ---- menus ----
    // The pop-up menu of a desktop window (or, with no window and force, of
    // the tray icons); null when none is shown. Give it to DeleteMenu after
    // the pop-up returns.
    wxMenu* CreateMenu(CWindowContainer* window, wxPoint point, bool force);
    // Takes the borrowed script items out of the menu and deletes it.
    void DeleteMenu(wxMenu* menu);
    CContextMenu* CreateMonthsMenu();
    CContextMenu* CreateScheduleMenu(CWindowContainer* window);
    CContextMenu* CreateWindowsMenu();
    CContextMenu* CreateCalendarsMenu();
    // Builds the application menu bar anew (each settings refresh).
    void CreateMenuBar();
    void InstallMenuBar();
    void EnableMenuBar(bool enable);
    void SetMenuDate(const wxDateTime& date);
    // Global hot keys: not offered on this desktop.
    void RegisterHotkeys() {}
    void UnregisterHotkeys() {}
    void OnHotkey(wxKeyEvent&) {}
    wxMenuBar* GetMenuBarObject() const { return m_MenuBar; }
    // Whether Shift is held now (tests replace it).
    static bool (*c_IsShiftDown)();

    // ---- developer timings ----
    // Times alpha blending of images and bitmaps, and rotated drawing of the
    // developer sample picture; each shows its milliseconds in a message box.
    // Nothing in the program calls them: a developer does, by hand.
    void AlphaBlitTest();
    void RotateBlitTest();

    // ---- version check ----
    // The start-up check (once, after the first settings refresh).
    void CheckForUpdates();
    // Starts the download of the version file (the release file when forced)
    // for the target; null when the check is off or the thread did not start.
    static CDownloadThread* StartUpdateCheckThread(wxEvtHandler* target, bool forced);
    // How long a check waits for the server to accept the connection, and
    // for the whole answer.
    static constexpr long c_CheckConnectTimeoutSecs = 8;
    static constexpr long c_CheckTotalTimeoutSecs = 15;
    // Tells the user about a newer version (verbose: also that there is none).
    static void CompareVantorelleVersion(const wxString& version, wxWindow* parent, bool verbose);
    // Whether the version text names a newer program than this one; trimmed
    // receives the text as it is shown.
    static bool IsNewerVersion(const wxString& version, wxString* trimmed);

    // ---- open editors ----
    void AddEditor(IComponentEditor* editor);
    void RemoveEditor(IComponentEditor* editor);
    // Lets every open editor ask about its unsaved changes; false when the
    // user chose to go on editing in one of them.
    bool AskEditorsToSave();
    // Nobody can be asked (the program ends from outside): every open
    // editor drops its unsaved changes.
    void DropEditorChanges();

    // ---- scripts ----
    // The script-side registries: timers, program-event handlers, running
    // downloads and registered menu items.
    CScriptCallbacks* GetScripts() const { return m_Scripts; }
    // Calls the handlers of a program script event with the parameters.
    void HandleLuaEvent(int eventId, const CStringMap& parameters);
    // What a settings refresh drops before the script state is replaced.
    void ClearScriptTimers();
    void ClearScriptHandlers();
    void ClearScriptMenus();

    // ---- message box ----
    // Forgets the non-modal message box of event 2002 (its owner closed it).
    void ForgetMessageDialog() { m_MessageDialog = nullptr; }
    CDialogMessage* GetMessageDialog() const { return m_MessageDialog; }

    // Tests: whether the timer of the id (TIMER_*) runs.
    bool IsTimerRunning(int id) const;

    // Open event and task editors, in the order they opened; not owned.
    std::vector<IComponentEditor*> m_Dialogs;

private:
    // The tick, step by step.
    void Tick();
    // Merges the pending items; reports a refused write to the user.
    bool FlushComponents();
    // Starts merging the pending items, in slices when there are many.
    void StartFlush();
    // A calendar's worker has ended a pass: what it handed in is merged now,
    // or as soon as the store's work in slices is done, instead of at the
    // tick after it arrived.
    void MergeAfterPass();
    // The merge a pass asked for while the store worked, once it is done.
    void MergeAfterWork(CCalendarManager& store);
    bool m_MergeAfterWork = false;
    // Runs the store's work in slices of c_StoreSliceMs, one per timer
    // event, so that the windows are drawn and input is handled between
    // them. Once the store has changed, the timer's next event has the
    // windows read what they show, and the one after draws everything
    // again: with a large calendar, each step takes long enough on its own.
    void ContinueStoreWork();
    // Has the timer run the store's next step after the main loop's next
    // idle pass. Events that other threads and the single-instance channel
    // post, and input, are handled in that pass or before it; a timer that
    // is due comes before it, so steps that follow each other on the timer
    // alone would hold them back until the last step.
    void ContinueStoreWorkLater();
    bool m_StoreWorkAfterIdle = false;
    static constexpr int c_StoreSliceMs = 20;
    enum eWindowsBehind
    {
        WINDOWS_CURRENT,
        WINDOWS_TO_ANSWER,
        WINDOWS_TO_GATHER,
        WINDOWS_TO_DRAW,
    };
    eWindowsBehind m_WindowsBehind = WINDOWS_CURRENT;
    // Adds the item of a quick-add request (its text, and after "|-|" the
    // window whose filter applies) that arrived at the time given (Millis);
    // one that must wait for its calendar to be read goes to m_WaitingAdds.
    void QuickAdd(const wxString& request, long long arrived);
    // The quick adds that wait, tried again: a calendar's read has ended, or
    // a tick came.
    void RetryWaitingAdds();
    std::vector<std::pair<wxString, long long>> m_WaitingAdds;
    // Tells the user, in the message box of event 2002, that a change was
    // refused and not written.
    static void ReportRefused(const wxString& heading, const wxString& reason);
    // Takes the item out of the alarm window without recording a dismissal.
    static void DismissFromAlarmWindow(const wxString& uid);
    // Sends a program script event.
    void SendScriptEvent(int id, const CStringMap& parameters);
    // The tray icons: redrawn, the tray tooltip shown, a calendar's status.
    void UpdateTrayIcons();
    void ShowTrayTooltip();
    // Hides the skin's tooltip (an editor opens over it); the tooltips
    // stay as enabled as they were.
    void HideTooltip();
    void SetTrayStatus(int status, const wxString& calendar);
    // The day-navigation commands (147-153).
    void ChangeScheduleDay(wxCommandEvent& event);
    void ToggleListSetting(int id);
    void ChangeDisplayMonth(int id);
    void ToggleTodayWindow();
    // Whether the menu that sent a command lends the scripts' menu items.
    static bool IsScriptMenu(wxObject* menu);
    void EnableCalendars(int id);
    void ShowWindows(int id);
    void OpenWindowSettings(int id);
    void ToggleVariable(int id);
    void HandleAlarmCommand(int id);
    void HandleStatusCommand(int id);
    void OpenTopLevel(int id);
    void ShowDebugLog();
    // Deletes a task's sub-tasks (recursively) and then the item.
    void DeleteWithSubTasks(CalendarComponent* item);

    wxTimer m_Timer;
    wxTimer m_RedrawTimer;
    wxTimer m_ResumeTimer;
    wxTimer m_TrayTimer;
    wxTimer m_ReloadTimer;
    wxTimer m_StoreWorkTimer;
    CDownloadThread* m_VersionThread = nullptr;
    CStringSet m_ReloadCalendars;
    wxDateTime m_Today;
    int m_SaveCount = 0;
    bool m_FirstTick = true;
    // The clocks at the last tick (wall and awake time), and the awake time
    // of the last wake handled (-1: none).
    wxDateTime m_LastTickTime;
    long long m_LastTickAwake = -1;
    long long m_LastResume = -1;
    CDialogMessage* m_MessageDialog = nullptr;
    // A window's settings were stored while the options dialog was open:
    // the refresh that applies them runs when that dialog is gone.
    bool m_RefreshAfterOptions = false;
    // A settings refresh held back by an editor the user went on editing:
    // 0 none, 1 keeping the calendars, 2 full.
    int m_RefreshAfterEditors = 0;
    wxMenuBar* m_MenuBar = nullptr;
    CScriptCallbacks* m_Scripts = nullptr;
    // The script items a pop-up menu borrowed and the registered menu each
    // came from, at the same index.
    std::vector<wxMenuItem*> m_LentItems;
    std::vector<wxMenu*> m_LentOwners;

    wxDECLARE_EVENT_TABLE();
};
