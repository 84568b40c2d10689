#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <atomic>
#include <vector>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
class wxConfigBase;
class wxWindow;

// A batch of libical components handed to or from a calendar. Whether the
// batch owns its components is said wherever one is built.
typedef std::vector<icalcomponent*> CIcalComponentArray;
// Items by id text. Whether the map owns its components is said wherever
// one is kept.
WX_DECLARE_STRING_HASH_MAP(icalcomponent*, CIcalComponentMap);

// Kinds of CalendarHandlerSetting::type, as the options dialog and the
// new-calendar wizard present them.
enum eCalendarHandlerSettingType
{
    SETTING_INTEGER = 0,
    SETTING_TEXT = 1,
    SETTING_EMAIL = 2,
    SETTING_FILE = 3,     // local file, shown with its full path and a browse button
    SETTING_FILE_URL = 4, // URL of a file
    SETTING_URL = 5,
    SETTING_CHECKBOX = 6,
    SETTING_PASSWORD = 7,
    SETTING_CHOICE = 8,       // one of choices; intValue is the index
    SETTING_VALUE_CHOICE = 9, // one of choices, each "value||label"; intValue is the index
    SETTING_MULTI_CHOICE = 10,
    SETTING_HIDDEN = 11,
    SETTING_HEADING = 12,
};

// One setting that a handler shows in the options dialog and the wizard. A
// handler's settings travel as an array of pointers ending with a null one.
struct CalendarHandlerSetting
{
    wxString label; // already translated
    // The setting's name in the handler's own words, the same in every
    // language: code that looks a setting up finds it by this.
    wxString name;
    int type = 0;
    int intValue = 0;
    wxString textValue;
    wxArrayString choices;
    wxArrayString selected;
    bool boolValue = false;
    bool showInWizard = false;
};

// The setting of the name and kind in a handler's null-terminated array;
// null when there is none.
CalendarHandlerSetting* FindHandlerSetting(CalendarHandlerSetting** settings, const wxString& name, int type);

// One configured calendar: its name, the plug-in that serves it, its
// options, and the operations the rest of the program reaches its storage
// through. Most operations do nothing here; a plug-in's handler supplies them.
class CCalendarHandler
{
public:
    CCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName);
    virtual ~CCalendarHandler();

    CCalendarHandler(const CCalendarHandler&) = delete;
    CCalendarHandler& operator=(const CCalendarHandler&) = delete;

    virtual CCalendarHandler* Duplicate();
    // data: null from the settings file, the parent window from the wizard.
    virtual void Initialize(void* data);
    virtual void SetEnabled(bool enabled);
    virtual wxString GetOfflineCopy();
    virtual bool Read();
    // Reads the calendar again after its storage changed, handing the store
    // only what changed and taking out what went, when the handler can: the
    // store keeps the calendar's items meanwhile. False when it cannot; the
    // caller then drops the calendar's items and calls Read.
    virtual bool Reread();
    virtual bool Write(CIcalComponentArray& components);
    virtual bool Remove(CIcalComponentArray& components);
    virtual bool Import(CIcalComponentArray& components, const wxString& path);
    // Why the last Import read the file only in part, or not at all, in the
    // user's words; empty when it read the whole file.
    virtual wxString GetImportProblem();
    virtual bool CanImport(const wxString& path);
    virtual bool Export(const CIcalComponentArray& components, const wxString& path);
    virtual bool SaveAttachment(const wxString& source, const wxString& target);
    virtual wxString GetImportString();
    virtual wxString GetExportString();
    // A null-terminated array owned by the handler, or null.
    virtual CalendarHandlerSetting** GetSettings(bool flag);
    virtual void SetSettings(CalendarHandlerSetting** settings);
    virtual void InitSettings(CalendarHandlerSetting** settings);
    // True asks the options dialog to rebuild its calendar controls.
    virtual bool SettingsChanged(CalendarHandlerSetting** settings, const wxString& name);
    virtual wxString GetBackupFile();
    virtual wxString GetWizardDescription();
    virtual wxConfigBase* GetConfig();
    virtual wxString GetSuggestedName();
    // Readies the file that a new calendar of this handler is to keep (a
    // setting of the local-file kind, as the wizard hands it over): an
    // existing file must be one the handler reads, a missing one is made,
    // empty. False, with the reason the user reads, when neither holds.
    virtual bool PrepareCalendarFile(const wxString& path, wxString& reason);
    // Label of an extra action button in the wizard; empty means none.
    virtual wxString GetWizardButtonText();
    virtual void SetAuthCode(const wxString& code);
    virtual bool RunPreSettingsAction(bool flag, wxWindow* parent);
    // Runs on the wizard's action thread.
    virtual wxArrayInt RunSettingsAction(wxString& text);
    // True when every bit of required is set in flags.
    virtual bool IsValidCalendar(int flags, int required);
    virtual void DuplicateData(CCalendarHandler* other);
    // Asks the handler's threads to finish their queued writes and stop,
    // without waiting; deleting the handler waits for them. Whoever drops
    // several handlers calls this on all of them first, so that they stop
    // together rather than one after the other.
    virtual void RequestStop();

    // What the handler last found of its storage. While it cannot be read
    // the calendar takes nothing new: writing into storage the program does
    // not understand could destroy what it holds, or put the change where
    // no reader finds it.
    enum eStorageState
    {
        STORAGE_NOT_READ, // not read yet: what it holds is not known
        STORAGE_READABLE,
        STORAGE_UNREADABLE,
    };
    // Any thread: the handler's threads set it as they read and write.
    eStorageState GetStorageState() const { return m_StorageState.load(); }
    void SetStorageState(eStorageState state) { m_StorageState.store(state); }
    // Whether the calendar takes no writes now: the user made it read-only,
    // or its storage could not be read.
    bool RefusesWrites() const { return m_ReadOnly || GetStorageState() == STORAGE_UNREADABLE; }

    wxConfigBase* m_Config; // not owned
    wxString m_Name;
    wxString m_PluginName;
    bool m_Enabled = true;
    bool m_ReadOnly = false;
    wxString m_VisualCategory;
    bool m_SuppressAlarms = false;
    wxString m_DefaultAlarm;
    // Minutes added to every item the calendar hands to the store.
    int m_TimeOffset = 0;
    wxString m_TimeZone;

private:
    // A handler that reads nothing of its own storage counts as readable;
    // one that does starts unread.
    std::atomic<eStorageState> m_StorageState{STORAGE_READABLE};
};
