#pragma once

#include "CategoryManager.h"
#include "CoreServices.h"
#include "ItemServices.h"
#include "ListServices.h"
#include "ShellApplication.h"
#include "SkinServices.h"
#include "StoreServices.h"
#include "WindowServices.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/vector.h>

#include <set>
#include <vector>

class CAlarmManager;
class CCalendarHandler;
class CCalendarManager;
class CConfig;
class CControlWindow;
class CIPCServer;
class CPluginManager;
class CSkinManager;
class CSkinXMLWindowFactory;
class CStoreCalendarAccess;
class CStoreComponentIntake;
class CStoreHandlerFactory;
class CVantorelleScriptHost;
class CTaskManager;
class CTrayIcon;
class CWindowContainer;
class CWindowManager;
class wxCloseEvent;
class wxCmdLineParser;
class wxCommandEvent;
class wxFFile;
class wxHtmlHelpController;
class wxIdleEvent;
class wxLocale;
class wxSingleInstanceChecker;
struct Action;
struct SkinData;
struct lua_State;

// The application object: the one toolkit application of the program. It
// owns every long-lived service by plain pointer, runs the start-up and the
// shut-down, applies the settings (the settings refresh), places and redraws
// the desktop windows and runs actions in the script state. Other code of
// this library reaches it through wxGetApp(); the libraries below reach it
// through the narrow service interfaces it implements and registers at
// start-up. Main thread only.
class CVantorelle : public wxApp,
                    public ICoreServices,
                    public IStoreServices,
                    public ISkinServices,
                    public ICategoryServices,
                    public IShellApplication,
                    public IItemServices,
                    public IWindowServices,
                    public IListServices
{
public:
    CVantorelle();
    ~CVantorelle() override;

    // ---- toolkit ----
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // ---- folders and titles ----
    // The folder of a PATH_TYPE, always ending with a separator; any other
    // value gives the program folder. Program data (resources, skins,
    // scripts, locale, plug-ins) lies in the data folder: beside the
    // executable in the build tree, else the installed data folder, the
    // environment variable VANTORELLE_DATA overriding both.
    wxString GetPath(int type) const override;
    // "Vantorelle 64-Bit " and the version.
    static wxString GetApplicationTitle();
    // The data folder for an executable folder (see GetPath).
    static wxString FindDataFolder(const wxString& programFolder);

    // ---- display month, dialogs, settings model ----
    // Day 1 of the date's month at midnight.
    void SetDisplayMonth(const wxDateTime& date) override;
    // Closes every message box, dialog, editor and the help window.
    void CloseAllDialogs();
    // Makes the settings file object and the settings model anew from the
    // file on disk, dropping unsaved changes (used after a restore).
    void ReloadConfig();

    // ---- settings refresh and first run ----
    // Applies every setting: skins, script state, calendars (full), redraw.
    // False when no skin could be found or loaded. A refresh asked for while
    // one runs or while a modal loop is open is queued (a full one wins) and
    // carried out when that ends; the call then answers true.
    bool RefreshSettings(bool full) override;
    // The settings file "vantorelle2.ini" in the folder, checked, restored
    // from the latest backup or created; empty when it cannot be created.
    wxString VerifyConfigurationFile(const wxFileName& folder);
    // True for a settings file that holds something, but nothing the
    // program can read as settings (binary data, no text, no entry).
    static bool IsSettingsFileDamaged(const wxString& path);
    // First run (false): default calendar, default skin, settings reloaded.
    // Skin reset (true): the default skin's windows only.
    void SetupInitialConfig(bool skinOnly);
    // The first run's calendar file, valid and empty, when there is none.
    void CreateDefaultCalendarFile(CCalendarHandler& handler);
    // True when an outdated window of the default skin is active (announced
    // to the user); the caller resets the skin.
    static bool ValidateDefaultSkin();
    // A line of the settings file as the debug dump writes it: secrets
    // masked, "%" doubled.
    static wxString MaskSettingsLine(const wxString& line);
    // The default skin for this desktop: "Duskline4" where windows can be
    // transparent per pixel, else "Prismatica".
    static wxString GetDefaultSkinName();

    // ---- redraw, placement, lookup, actions ----
    // Redraws, places, shows or hides every desktop window; with
    // monthChangeOnly only those that show the displayed month.
    void RedrawAll(bool force, bool monthChangeOnly) override;
    void RedrawChanged() override;
    void RedrawWindow(CWindowContainer* window) override;
    // Places, redraws and shows or hides one window; returns whether its
    // WindowVisible setting is on. nextPosition stacks windows that have no
    // stored position (start it at (0, 0)).
    bool RedrawOne(CWindowContainer* window, bool force, wxPoint& nextPosition) override;
    // The first-run layout: every shown window of the skin set and the
    // Today window that has no stored place is put, without overlapping
    // another, in columns across the main display's work area (one column
    // stacked downwards from y = 100 where they fit), and the places are
    // stored, so that a window the user never moves stays where it is.
    void LayOutFirstRun();
    // The windows a window id ("[skin::]window[.n]") names, in drawing order.
    wxVector<CWindowContainer*> FindWindows(const wxString& id) override;
    // Calls the global script function the action names with its arguments
    // as strings. The caller keeps the action. Before the first script state
    // exists the action is kept (copied) and run once it does. An action
    // with more than c_MaxActionArguments arguments is refused.
    void ExecuteAction(const Action* action) override;
    static constexpr int c_MaxActionArguments = 200;
    // True for the names a request from outside (the command line, a second
    // start) may execute: global functions beginning with "Global_",
    // "Hotkey_" or "Vantorelle_".
    static bool IsExecutableFunction(const wxString& name);

    // ---- requests that must wait ----
    // True while a settings refresh runs or a modal loop is open above the
    // main loop, the toolkit's or one that GTK runs by itself (a native
    // message box, a pop-up menu): refresh, quit and reload requests then
    // wait.
    bool IsBusy() const override;
    // Ends the program: asks the event loop to end, or, while busy, once the
    // refresh or the modal loop is over.
    void RequestExit() override;
    // Carries out the refresh and quit requests that waited; called when the
    // program is idle again.
    void RunQueuedRequests();
    // The system asks the program to end (a signal, the end of the desktop
    // session): an orderly quit, queued writes carried out, whatever is
    // open. Dialogs waiting for an answer are closed.
    void QuitFromOutside(const wxString& reason);
    // Ends the innermost modal loop open above the main loop (a dialog, a
    // question, a menu) as Cancel would, and logs what it ended; the next
    // idle time ends the one below.
    void EndModalLoops();

    // ---- ICoreServices (message boxes through CDialogMessage) ----
    long long GetStartTime() const override { return m_StartTime; }
    CConfig* GetConfig() const override { return m_Config; }
    wxEvtHandler* GetControlWindow() const override;
    int ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message) override;
    int ShowError(wxWindow* parent, const wxString& title, const wxString& message) override;
    int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) override;
    int ShowMessage(wxWindow* parent, long style, const wxString& text) override;
    // An answer that is none of the buttons (Escape, the close box) is
    // returned as Cancel.
    int ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading, const wxString& message,
                   const std::vector<std::pair<int, wxString>>& buttons) override;
    int ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxArrayString& choices, int selection) override;
    // Nobody to answer (the program is ending): Cancel, without a dialog.
    bool ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path) override;

    // ---- IStoreServices ----
    CPluginManager* GetPluginManager() const override { return m_PluginManager; }
    void NotifyLists(const wxString& calendarName) override;
    void ExtractAlarmsFromComponents() override;
    void ExtractAlarmsFrom(const std::vector<CalendarComponent*>& alarmed) override;
    void RemoveAlarm(const wxString& uid) override;
    void NotifyManager() override;
    wxDateTime GetAlarmDismissTime(const CalendarComponent* component) override;
    void SetAlarmSnoozeTime(const wxDateTime& time, const wxString& uid) override;
    CStringMap GetAllCategories() override;

    // ---- ISkinServices ----
    CTrayIcon* GetTrayIcon(int index) override;
    void BindTrayIcon(CTrayIcon& icon, CSkin* skin, const wxString& elementId) override;
    void DestroyWindow(CWindowTooltip* window) override;
    void DestroyWindow(CWindowAlarm* window) override;
    void DestroyWindow(CWindowContainer* window) override;

    // ---- ICategoryServices ----
    CCategoryManager* GetCategoryManager() const override { return m_CategoryManager; }
    bool GetLoadedSkins(wxArrayString& skinNames) const override;
    wxArrayString GetAppearanceCategories(const wxString& skinName) const override;

    // ---- IShellApplication ----
    CCalendarManager* GetCalendarManager() override { return m_CalendarManager; }
    CAlarmManager* GetAlarmManager() override { return m_AlarmManager; }
    CTaskManager* GetTaskManager() override { return m_TaskManager; }
    CSkinManager* GetSkinManager() override { return m_SkinManager; }
    SkinData* GetSkinData() override { return m_SkinData; }
    CWindowManager* GetWindowManager() override { return m_WindowManager; }
    wxDateTime GetDisplayMonth() const override { return m_DisplayMonth; }
    // Shows the section ("page" or "page#anchor") of the help book.
    void ShowHelp(const wxString& section) override;
    void SetStartTime(long long seconds) override { m_StartTime = seconds; }

    // ---- IItemServices ----
    wxDateTime GetDisplayDate() const override { return m_DisplayMonth; }
    bool HasTooltipWindow() const override;
    TooltipClient* GetCurrentTooltip() const override;
    void DisableTooltip() override;
    void EnableTooltip(bool reset) override;
    TooltipClient* CreateTooltip(CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                 const wxDateTime& date) override;
    TooltipClient* CreateOccurrenceTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window,
                                           const wxRect& rect, const wxDateTime& date) override;
    ItemMenuContext* GetMenuContext() override;
    void SetMenuDate(const wxDateTime& date) override;
    void OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly,
                         const wxString& windowReference, const wxDateTime* end) override;
    void OpenTodoDialog(const wxString& uid, eTodoListSorting presetKey, const wxVariant* presetValue,
                        const wxString& windowReference, const wxString& parentUid) override;
    CCalendarManager* GetCalendarManager() const override { return m_CalendarManager; }
    CTaskManager* GetTaskManager() const override { return m_TaskManager; }

    // ---- IWindowServices ----
    SkinData* GetSkinData() const override { return m_SkinData; }
    CWindowManager* GetWindowManager() const override { return m_WindowManager; }
    lua_State* GetLuaState() const override { return m_LuaState; }
    CAlarmManager* GetAlarmManager() const override { return m_AlarmManager; }
    // A desktop window's pop-up menu is the control window's.
    wxMenu* CreateWindowMenu(CWindowContainer* window, const wxPoint& point) override;
    void DeleteWindowMenu(wxMenu* menu) override;
    wxMenu* CreateProgramMenu() override;

    // ---- IListServices (over the loaded skin set's alarm window) ----
    bool HasAlarmWindow() const override;
    wxArrayString GetAlarmGUIDs() const override;
    wxArrayString GetVisibleAlarmGUIDs() const override;
    wxDateTime GetAlarmSnoozeTime(const wxString& uid) override;
    void TakeBackCompletion(CalendarComponent* task, icalcomponent* changed) override;
    wxString GetWindowTitle() const override;
    bool IsRedrawingAll() const override { return m_SnappingSuspended; }

    // ---- languages, help, release notes, drawing test ----
    // Registers the languages the toolkit's table lacks (once per process).
    static void AddLanguages();
    // Removes catalogues of the settings' locale folder that the program's
    // own folder holds in a newer, larger version.
    void CleanOldLanguages();
    static void CleanOldLanguages(const wxString& settingsLocale, const wxString& programLocale);
    // Tells once per settings file that the old Google calendar type is gone
    // (only when such a calendar is enabled).
    static void ShowReleaseNotes();
    // The help window of the current help language, made on first use; a
    // change of the language replaces it.
    wxHtmlHelpController* GetHelpController();
    // SkinLanguage, else the name of the interface language.
    wxString GetHelpLanguage() const;
    // Blends "../Testers/gradient.png" (from the working folder) over
    // itself and writes the result as "gradienttest.png" into the settings
    // folder; nothing without the picture.
    static void GradientTest();
    // The start argument "-test": starts the toolkit, runs GradientTest and
    // ends it; the process's exit code.
    static int RunDrawingTest(int argc, char** argv);

    // Registers the object behind every service interface of the libraries
    // below (null: unregisters). OnInit does it; tests that drive the object
    // without OnInit call it themselves.
    void RegisterServices(bool on);

    // ---- members, in the order of the object's table; owned unless noted ----
    CConfig* m_Config = nullptr;
    CSkinManager* m_SkinManager = nullptr;
    CPluginManager* m_PluginManager = nullptr;
    CCalendarManager* m_CalendarManager = nullptr;
    CCategoryManager* m_CategoryManager = nullptr;
    CAlarmManager* m_AlarmManager = nullptr;
    CWindowManager* m_WindowManager = nullptr;
    CTaskManager* m_TaskManager = nullptr;
    CControlWindow* m_ControlWindow = nullptr;
    // Menu-bar status icon (made with false) and Dock stand-in (true).
    CTrayIcon* m_TrayIcon = nullptr;
    CTrayIcon* m_DockIcon = nullptr;
    // The log file; the log target's stream shares and closes it.
    wxFFile* m_LogFile = nullptr;
    // Day 1 of the month the desktop windows show, at midnight.
    wxDateTime m_DisplayMonth;
    wxSingleInstanceChecker* m_SingleInstanceChecker = nullptr;
    SkinData* m_SkinData = nullptr;
    bool m_Multiple = false;
    bool m_Quiet = false;
    lua_State* m_LuaState = nullptr;
    // Folders, each ending with a separator.
    wxString m_LogPath;
    wxString m_BackupPath;
    wxString m_ConfigPath;
    // Full path of "vantorelle2.ini".
    wxString m_ConfigFile;
    bool m_RefreshInProgress = false;
    // Set by the first run and a skin reset: the refresh lays the new
    // windows out (LayOutFirstRun) once they exist.
    bool m_LayOutFirstRun = false;
    // Set by the start-up until its refresh shows the windows: that refresh
    // lays out windows none of which has a place yet.
    bool m_StartRefresh = false;
    // Set while RedrawAll moves windows: they do not snap to each other.
    bool m_SnappingSuspended = false;
    bool m_Started = false;
    // The settings file lies beside the executable.
    bool m_Portable = false;
    wxLocale* m_Locale = nullptr;
    wxHtmlHelpController* m_HelpController = nullptr;
    wxString m_HelpLanguage;
    CIPCServer* m_IPCServer = nullptr;
    // The command of the command line that runs after start-up.
    wxCommandEvent* m_KeptCommand = nullptr;
    // Seconds since 1970 at construction (-1 out of range); moved forward
    // after the system wakes.
    long long m_StartTime = -1;

    // Folder of the executable and of the program's data; the working
    // folder the program was started in (relative command-line paths).
    wxString m_ProgramPath;
    wxString m_DataPath;
    wxString m_CallerPath;

    // The toolkit's assertion handler of the released program: the failed
    // check goes to the log and the program goes on (a value from a skin or
    // a script the program did not catch must not stop it with a dialog).
    static void LogToolkitAssertion(const wxString& file, int line, const wxString& function,
                                    const wxString& condition, const wxString& message);

    // Tests replace the keyboard query (Shift and Control held at start).
    static bool (*c_IsKeyDown)(int keyCode);

    // The process's exit status when the start-up ends without running the
    // program (main returns it): 0 when a second start handed its commands
    // over or ended at the user's wish, 2 for a command line the parser
    // refused, 1 for every other failure.
    static int c_StartExitStatus;
    // Whether the commands of the command line went to a running program.
    enum eHandOver
    {
        HANDOVER_NONE,
        HANDOVER_DONE,
        HANDOVER_FAILED,
    };
    eHandOver m_HandOver = HANDOVER_NONE;
    // Tells the one who started the program why it ends (standard error).
    static void ReportToCaller(const wxString& text);

private:
    // Installs a settings file object for m_ConfigFile (kept as it is on
    // disk when asked to) and makes the settings model on it; the model
    // holds its saves until it has loaded.
    void OpenSettings();
    // Refresh steps (see RefreshSettings).
    bool RefreshCrashCheck(int& step);
    void RefreshLanguage();
    void RefreshLogState();
    void RefreshScripts(bool full);
    bool RefreshSkinFailed();
    void DumpSettings();
    // Hides the windows of a skin set that a refresh replaced; the set is
    // deleted when the program is idle and no modal loop runs, as code of
    // its windows may still be on the stack (a menu, a click handler).
    void RetireSkinData(SkinData* skins);
    // Builds the tray tooltip of today's events; tells whether it was up.
    void UpdateTrayTooltip(CWindowTooltip& tooltip, bool& wasShown);
    // Takes from work the next window to draw: the top of the stack of
    // linked windows the first one hangs in.
    CWindowContainer* TakeNextInStack(std::vector<CWindowContainer*>& work) const;
    // Whether the Today window is up (shown or smart-hidden).
    bool TodayShown() const;
    // Shows the alarm window when an alarm is due and brings the tray and
    // Dock icons and the tray tooltip up to date (see UpdateTrayTooltip).
    void UpdateAlarmAndTray(CWindowTooltip* tooltip, bool& trayTooltipShown);
    // Shows the tray tooltip again at the icon, for as long as set.
    void ShowTrayTooltipAgain(CWindowTooltip* tooltip);
    // Lays out, places and redraws the windows given (the Today window
    // among them when withToday), in RedrawAll's order, each where RedrawAll
    // would place it; true when one of them changed its size.
    bool RedrawSome(const std::set<CWindowContainer*>& windows, bool withToday);
    void DeleteRetiredSkinData();
    // Carries out the calendars' queued writes before their handlers go.
    void DrainCalendarWrites();
    // Runs the actions that waited for the script state.
    void RunPendingActions();
    // Opens the log file (start-up step).
    void OpenLogFile();
    bool LoadDialogLayouts();
    bool CheckSingleInstance();
    void CreateServices();
    void DeleteServices();
    void OnIdle(wxIdleEvent& event);
    void OnEndSession(wxCloseEvent& event);
    // SIGTERM, SIGHUP and SIGINT, and the end of the desktop session, quit
    // in order (from the start of OnInit to the end of OnExit).
    void InstallQuitHandlers();
    void RemoveQuitHandlers();

    // Adapters through which the core reaches the calendar layer.
    CStoreCalendarAccess* m_CalendarAccess = nullptr;
    CStoreHandlerFactory* m_HandlerFactory = nullptr;
    CStoreComponentIntake* m_ComponentIntake = nullptr;
    // Builds the windows that XML skins describe.
    CSkinXMLWindowFactory* m_WindowFactory = nullptr;
    // What the script functions reach of the program.
    CVantorelleScriptHost* m_ScriptHost = nullptr;
    // Replaced skin sets waiting to be deleted.
    std::vector<SkinData*> m_RetiredSkinData;
    // Actions that arrived before the first script state; owned.
    std::vector<Action*> m_PendingActions;
    // Requests that waited: refresh (0 none, 1 keep calendars, 2 full), quit.
    int m_QueuedRefresh = 0;
    bool m_QueuedExit = false;
    bool m_QuitFromOutside = false;
    // GLib sources of the quit signals.
    std::vector<unsigned int> m_SignalSources;
    // The settings file is damaged: it is never written this run.
    bool m_KeepSettingsFile = false;
    // The settings were reset, or lost and not restored, at this start: the
    // automatic backup of the day must not replace one written earlier
    // today, which still holds the last good settings.
    bool m_KeepTodaysBackup = false;
};

wxDECLARE_APP(CVantorelle);
