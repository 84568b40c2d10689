#pragma once

#include "AlarmControl.h"
#include "EditorRules.h"
#include "RecurrenceRules.h"
#include "ShellDialogs.h"
#include "Util.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <libical/ical.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBitmapPanel;
class wxBitmapComboBox;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDateEvent;
class wxMenu;
class wxSpinEvent;
class wxDatePickerCtrl;
class wxGridBagSizer;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
struct CalendarComponent;
struct ComponentTemplate;

WX_DECLARE_STRING_HASH_MAP(wxBitmap*, CBitmapMap);

// The frame of the event and task editors: one window per edited item,
// built from the layout "Editor" and its three pages, with the fields
// common to events and tasks, the way an edit becomes an iCalendar item
// and back, and the way out (save, delete, close, write confirmation).
// CDialogEvent adds what is special to events; a task editor derives the
// same way (its kind mask, its position key, its own fields on the pages).
//
// Saving writes only what the user changed: the stored item is cloned and a
// field whose control still shows what it showed when the item was read
// leaves its property as it was, byte for byte. Times are written in the
// form the item had (its zone, UTC or floating); setting DTEND removes
// DURATION.
//
// What the editor shows of an item's alarms, recurrence and attachment is
// written only where the user changed it: an alarm row left alone is the
// VALARM it was read from, alarms beyond the rows are kept, a stored rule
// the recurrence page cannot show fully stays until the user changes the
// recurrence, and exceptions the user did not remove stay (moved with the
// start when it moves).
//
// Main thread only.
class CDialogComponent : public wxFrame, public IComponentEditor
{
public:
    // Control ids of the layout and of the controls made in code. A field
    // that may be placed on either page has the id N on the "General" page
    // and N + c_Additional on the "Additional" page.
    enum
    {
        ID_PAGE_GENERAL = 109,
        ID_PAGE_ADDITIONAL = 110,
        ID_PAGE_RECURRENCE = 111,
        ID_SUMMARY = 1000,
        ID_LOCATION = 1001,
        ID_SENSITIVITY = 1002,
        ID_START_DATE = 1003,
        ID_START_TIME = 1004,
        ID_END_DATE = 1005,
        ID_END_TIME = 1006,
        ID_ALL_DAY = 1007,
        ID_ALARM_TYPE = 1008,
        ID_ALARM_AMOUNT = 1009,
        ID_ALARM_UNIT = 1010,
        ID_ALARM_SOUND = 1011,
        ID_DESCRIPTION = 1012,
        ID_CALENDAR_TEXT = 1013,
        ID_FIELD_TEXT = 1015,
        ID_REPEAT = 1017,
        ID_INTERVAL = 1018,
        ID_FREQUENCY = 1019,
        ID_MONDAY = 1020,
        ID_SUNDAY = 1026,
        ID_MONTHLY_FIRST = 1027,
        ID_MONTHLY_LAST = 1032,
        ID_NO_END = 1033,
        ID_END_AFTER = 1034,
        ID_COUNT = 1035,
        ID_END_BY = 1036,
        ID_UNTIL = 1037,
        ID_EXCEPTIONS = 1038,
        ID_EXCEPTION_DATE = 1039,
        ID_EXCEPTION_ADD = 1040,
        ID_EXCEPTION_DELETE = 1041,
        ID_TODO_START = 1042,
        ID_TODO_DUE = 1043,
        ID_STATUS = 1045,
        ID_PRIORITY = 1046,
        ID_PROGRESS_CAPTION = 1047,
        ID_PROGRESS = 1048,
        ID_SHOW_IN_CALENDAR = 1049,
        ID_DELETE = 1050,
        ID_MENU_SAVE = 1051,
        ID_MENU_DELETE = 1052,
        ID_MENU_CLOSE = 1053,
        ID_MENU_SAVE_TEMPLATE = 1054,
        ID_MENU_DELETE_TEMPLATE = 1055,
        ID_MENU_SET_TEMPLATE = 1056,
        ID_MENU_SAVE_AS_NEW = 1057,
        ID_BUSY = 1058,
        ID_URL = 1059,
        ID_CALENDAR = 1061,
        ID_STATUS_TEXT = 1063,
        ID_ADD_ALARM = 1064,
        ID_REMOVE_ALARM = 1065,
        ID_CATEGORY = 1067,
        ID_RECURRENCE_INFO = 1068,
        ID_RECURRENCE_INFO_TEXT = 1069,
        ID_RECURRENCE_INFO_ICON = 1070,
        ID_INFO = 1071,
        ID_INFO_TEXT = 1072,
        ID_INFO_ICON = 1073,
        ID_MENU_CLOSE_ACCEPT = 1074,
        ID_TIMEZONE_CAPTION = 1075,
        ID_TIMEZONE = 1076,
        ID_MENU_SAVE_TO_FILE = 1077,
        ID_MENU_PRINT = 1078,
        ID_LINK = 1079,
        ID_ATTACHMENT = 1081,
        ID_ADD_ATTACHMENT = 1082,
        ID_REMOVE_ATTACHMENT = 1085,
        ID_INFO_CLOSE = 1089,
        ID_TIMER = 309,
        ID_OK = 5100,
        ID_CANCEL = 5101,
    };
    static constexpr int c_Additional = 1000;
    // The width at which the information rows wrap their text.
    static constexpr int c_InfoWidth = 460;

    // Change flags: what the user changed since the item was read or saved.
    enum
    {
        CHANGE_FIELDS = 0x1,
        CHANGE_ALARMS = 0x2,
        CHANGE_CALENDAR = 0x4,
        CHANGE_END = 0x8,
        CHANGE_TIME = 0x10,
    };

    // Appends the editor to the control window's list of open editors.
    // The subclass loads the frame "Editor" into this window and calls
    // InitializeControls before it fills the fields.
    explicit CDialogComponent(const wxString& windowId);
    ~CDialogComponent() override;

    // ---- IComponentEditor ----
    wxString GetComponentUid() const override { return m_Uid; }
    bool IsTodoEditor() const override { return m_IsTodo; }
    bool IsWaitingForWrite(const wxString& calendar) const override;
    // A calendar's write report: an editor that waits for its save closes
    // when every calendar wrote its item, and stays open with the reason
    // when one did not; every other report is only logged.
    void SetEventWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                         const wxString& reason) override;
    // Puts an end into the end controls (also called by the schedule, for a
    // range dragged out).
    void SetEnd(const wxDateTime& end) override;
    bool AskToSaveChanges() override;
    void DropUnsavedChanges() override;

    // ---- the editor's own operations, in their order ----
    // Builds the item from the fields and stores it (the subclasses; this
    // one only remembers calendars, categories and the location history and
    // asks for a redraw).
    virtual void OnSave(wxCommandEvent& event);
    // Completes the window made from the layout: side bar, buttons, menu,
    // pictures, time lists, calendars, categories, field placement.
    virtual void InitializeControls();
    // Enables, shows and explains the controls from the item and the chosen
    // calendars.
    virtual void UpdateControls();
    // A new component owned by the caller: a clone of the stored item (or a
    // new one of `kind`) with the common fields written into it.
    virtual icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* zone);
    // Stores the component (taken over) into the selected calendars.
    virtual void AddComponent(icalcomponent* component);

    // ---- dates and times ----
    static wxDateTime GetDateValue(wxDatePickerCtrl* picker);
    static void SetDateValue(wxDatePickerCtrl* picker, const wxDateTime& date);
    wxDateTime GetStart();
    wxDateTime GetEnd(bool withTime);
    void SetStart(const wxDateTime& start);
    // The time of day a time list shows: its entry's when the text is the
    // chosen entry's, else the text as typed.
    static void GetTimeFromControl(wxComboBox* box, wxDateTime& date);
    // Fills time lists with the times of day in steps of TimeSpanInEditor
    // and chooses the first one after now (with lastWhenNone the last when
    // there is none, else none).
    static void FillTimeLists(std::initializer_list<wxComboBox*> boxes, bool lastWhenNone);
    void SetTimeToControl(wxComboBox* box, const wxDateTime& time) const;

    // ---- calendars and categories ----
    wxString GetSelectedCalendars() const;
    // The calendars this editor may use, in settings order.
    wxArrayString GetEnabledCalendars() const;
    // The preselection of calendars for the window the editor was opened from.
    wxString FilterCalendars(const wxString& selected) const;
    // The zone in which the item's times are written when it has no form
    // of its own (a new item, or an all-day item made timed).
    icaltimezone* FindCalendarTimezone() const;
    static void FillCategories(wxStaticText* label, wxBitmapComboBox*& box);
    // The category pictures live from one settings refresh to the next: the
    // refresh frees them and makes them anew once its skins are loaded (no
    // month calendar among them: none), the program's end frees them.
    static void CreateCategoryBitmaps();
    static void ClearCategoryBitmaps();
    // Never null.
    static wxBitmap* GetCategoryBitmap(const wxString& name);
    void SetSelectedCategories(const wxString& text);
    wxString GetSelectedCategories() const;

    // ---- saving, deleting, closing ----
    // 5103 save, 5104 discard (also when nothing changed), 5101 cancel.
    int SaveChanges();
    // Writes the component (the caller keeps it) to a file the user picks.
    void SaveToFile(icalcomponent* component);
    void WaitForWrite();
    void EnableMenuItems();
    void ShowInfoText(const wxString& text, bool recurrenceRow, bool showClose);

    // ---- field placement ----
    CIndexMap ArrangeWidgets(wxWindow* additionalButton);
    template <typename T>
    T* ToggleWidgetVisibility(const wxString& field, const CIndexMap& layout, int id, bool withLabel,
                              bool withParent);
    template <typename T>
    T* HideWidget(int id, bool withLabel);
    // Packs the shown fields of a page's grid from row 0 without gaps.
    static void ResetWidgetPositions(wxGridBagSizer* grid);
    static void FindAndSetFocus(wxWindow* page);

    // ---- alarms ----
    // Shared with the bulk change dialog. Builds one row of controls in the
    // parent's own sizer at `index` (ownSizer), or in the sizer that holds
    // the parent, before its last item; the controls are children of the
    // window whose sizer places them. Null (nothing made) without a sizer.
    static AlarmControl* CreateNewAlarm(wxWindow* parent, int amount, int unit, eAlarmType type,
                                        const wxString& sound, bool task, const wxImage& removeImage,
                                        const wxImage& soundImage, int index, bool silent, bool ownSizer);
    // Takes the row out of the array, destroys its controls and deletes it.
    static void RemoveAlarm(wxWindow* parent, CAlarmControlArray& rows, AlarmControl* row, bool ownSizer);
    // The sound chooser for the row of the sound button; true when the user
    // confirmed it.
    static bool ChooseAlarmSound(wxObject* button, CAlarmControlArray& rows, wxWindow* parent, bool customAllowed);
    // Every control of the type box's row but the box and the remove button.
    static void EnableAlarmControls(wxComboBox* type, bool enable);
    // Replaces the item's VALARMs by the rows' (a row the user left alone
    // by the alarm it was read from).
    static void CreateAlarms(icalcomponent* item, CAlarmControlArray& rows, bool resetAcknowledgement,
                             bool limitTo28Days, icaltimezone* zone);
    // The item's alarms fire again: its dismissal and snooze are dropped.
    static void ResetAlarmAcknowledgement(icalcomponent* item, icaltimezone* zone);
    // Adds a row under the add-alarm button while that is enabled.
    virtual void CreateNewAlarm(int amount, int unit, eAlarmType type, const wxString& sound, bool silent);
    void RemoveAllAlarms(bool keepOne);
    int GetMaxAlarmCount() const;
    virtual void CreateAlarm(icalcomponent* item, icaltimezone* zone);
    virtual void ParseAlarm(icalcomponent* item);
    const CAlarmControlArray& GetAlarmRows() const { return m_Alarms; }

    // ---- recurrence ----
    void InitializeRecurrence(const wxDateTime& anchor, bool keepWeekdays);
    // The rule the page describes for a start shown at `anchor` and written
    // in `zone` (null: UTC).
    icalrecurrencetype CreateRecurrenceType(const wxDateTime& anchor, bool allDay, icaltimezone* zone);
    // Writes RRULE and EXDATEs where the user changed them; call after the
    // item's start (a task's due) was written.
    void CreateRecurrence(icalcomponent* item, const wxDateTime& anchor, bool allDay, icaltimezone* zone = nullptr);
    void ParseRecurrence(CalendarComponent* item, const wxDateTime& anchor, bool allDay, bool anchorIsUtc);
    // Appends the date (taken over) unless it is listed; false then.
    bool AddExceptionDate(wxDateTime* date);
    void RefreshExceptionList();
    std::vector<wxDateTime> GetExceptionDates() const;
    // The page shows the whole of the stored rule.
    bool IsRuleShown() const { return m_RuleShown; }

    // ---- attachment ----
    // A Base64 PNG thumbnail of an image file; empty when it fails.
    static wxString LoadScaleAndEncode(wxFileName file);
    const wxFileName& GetAttachmentFile() const { return m_AttachmentFile; }
    // Tests replace the attachment's pop-up menu: it returns the chosen id.
    static int (*c_PopupHook)(wxWindow* window, wxMenu& menu);

    // ---- templates (DialogComponentTemplates.cpp) ----
    // Rebuilds the "Template" menu (the second of the menu bar) from the
    // stored templates of the editor's kind.
    void RefreshTemplateMenu();
    // Applies the default template of the editor's kind, when one is set
    // and stored.
    void SetDefaultTemplate();
    // Puts a record (the settings model keeps it) into the fields.
    virtual void SetFromTemplate(const ComponentTemplate* record);
    // A new record made from the fields; the caller owns it.
    virtual ComponentTemplate* CreateTemplate(const wxString& name);
    // Why a name cannot be a template's name (empty when it can).
    static wxString CheckTemplateName(const wxString& name);
    void OnSaveTemplate(wxCommandEvent& event);
    void OnDeleteTemplate(wxCommandEvent& event);
    void OnSetTemplate(wxCommandEvent& event);
    void OnTemplate(wxCommandEvent& event);
    static constexpr int c_FirstTemplateId = 700;
    static constexpr int c_LastTemplateId = 799;

    // ---- what tests and the window's users read ----
    int GetChangeFlags() const { return m_Changes; }
    bool IsDeleteAllowed() const { return m_DeleteAllowed; }
    bool IsItemReadOnly() const { return m_ItemReadOnly; }
    bool IsFromReadOnlyCalendar() const { return m_FromReadOnlyCalendar; }
    bool IsWaitingForWrite() const { return m_WriteWait.IsWaiting(); }
    wxString GetInfoText() const;
    wxString GetStatusText() const;
    // The shown copy of a field (N or N + 1000), or the control of a fixed
    // id; null when the layout has none.
    wxWindow* GetField(int id) const;

    // Shared by every editor (and the bulk change dialog): the category
    // sample pictures, category name to owned bitmap.
    static CBitmapMap* c_CategoryBitmaps;
    static wxBitmap c_DefaultCategoryBitmap;

protected:
    // ---- event handlers ----
    void OnChangePanel(wxCommandEvent& event);
    void OnShow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // The menus of the menu bar that are open: Escape is theirs meanwhile.
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnStartDateChanged(wxDateEvent& event);
    void OnEndDateChanged(wxDateEvent& event);
    void OnStartTimeChanged(wxCommandEvent& event);
    void OnEndTimeChanged(wxCommandEvent& event);
    // Typed dates: what a picker reports while its text is typed waits
    // until the picker is left (or the item saved); a year no editor takes
    // is refused with a message. False when a typed date was refused.
    void OnDateText(wxCommandEvent& event);
    void OnLeaveDate(wxFocusEvent& event);
    bool DateTyped(wxObject* picker);
    bool CommitTypedDates();
    bool AcceptDate(wxDatePickerCtrl* picker, const wxDateTime& last);
    bool ApplyStartDate();
    bool ApplyEndDate();
    void OnKillFocusStartTime(wxFocusEvent& event);
    void OnKillFocusEndTime(wxFocusEvent& event);
    void OnLinkDates(wxCommandEvent& event);
    void OnAllDay(wxCommandEvent& event);
    void OnFieldChanged(wxCommandEvent& event);
    void UpdateControlsHandler(wxCommandEvent& event);
    void OnCalendarChanged(wxCommandEvent& event);
    void OnDescriptionKey(wxKeyEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCloseInfoText(wxCommandEvent& event);
    void OnAddAlarm(wxCommandEvent& event);
    void OnEditAlarm(wxCommandEvent& event);
    void OnSpinAlarm(wxSpinEvent& event);
    void OnRemoveAlarm(wxCommandEvent& event);
    void OnAlarmSound(wxCommandEvent& event);
    void OnAlarmMethodChanged(wxCommandEvent& event);
    void OnRecurrenceChanged(wxCommandEvent& event);
    void OnRecurrenceDateChanged(wxDateEvent& event);
    void OnExceptionSelected(wxCommandEvent& event);
    void OnExceptionAdd(wxCommandEvent& event);
    void OnExceptionDelete(wxCommandEvent& event);
    void OnAddAttachment(wxCommandEvent& event);
    void OnRemoveAttachment(wxCommandEvent& event);
    // Save (runs the subclass's save), Save As New (the item under a new
    // UID, the editor then on the copy) and Save To File (a copy to a file).
    void OnSaveMenu(wxCommandEvent& event);
    void OnSaveAsNew(wxCommandEvent& event);
    void OnSaveToFile(wxCommandEvent& event);
    // A subclass's save: builds the item of the editor's kind, stores it,
    // then the frame's part of the save. What the commands' states forbid
    // is not saved, however it came: a read-only item is only copied (Save
    // As New), an end before the start never written.
    void SaveItem(wxCommandEvent& event);
    icalcomponent_kind GetItemKind() const { return m_IsTodo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT; }

    // A copy of a stored item (with its calendars) that the editor reads
    // its fields from: reading may show message boxes, and while one is
    // open the store may drop or replace the item.
    class CItemCopy
    {
    public:
        explicit CItemCopy(const CalendarComponent* item);
        ~CItemCopy();
        CItemCopy(const CItemCopy&) = delete;
        CItemCopy& operator=(const CItemCopy&) = delete;
        // Null when the item or its component was null.
        CalendarComponent* Get() const { return m_Item.get(); }

    private:
        std::unique_ptr<CalendarComponent> m_Item;
    };

    // Fills the common fields from a stored item; `date` is the occurrence
    // the editor was opened on, or null.
    void InitializeFromComponent(CalendarComponent* item, const wxDateTime* date);
    // The day, as the fields show it, of the item's occurrence on `date`
    // (a day of the store's), or of its next one from now without a date;
    // `date` itself when no occurrence starts that day, invalid when there
    // is no next one.
    wxDateTime OccurrenceDay(CalendarComponent* item, const wxDateTime* date);

    // The form in which the item's times are written, taken from DTSTART
    // (else DTEND or DUE) of the stored item when it is read.
    enum eTimeForm
    {
        FORM_NEW,      // no timed start yet: the calendar's zone, else UTC
        FORM_ZONED,    // with the TZID of the item's own zone
        FORM_UTC,      // a UTC time
        FORM_FLOATING, // no zone: the same clock time everywhere
    };
    // What the fields showed when the item was read or last saved; a field
    // that still shows it leaves its property alone.
    struct Shown
    {
        wxString m_Summary;
        wxString m_Location;
        wxString m_Url;
        wxString m_Description;
        wxString m_Categories;
        int m_Sensitivity = 0;
        wxDateTime m_Start;
        wxDateTime m_End;
        bool m_AllDay = false;
        bool m_Busy = true;
        bool m_Repeat = false;
    };
    // The form of the item's times, from DTSTART, else the end (DTEND or
    // DUE); utcZone: the item's own zone is UTC. Needs m_ItemTimeZone set.
    void ReadTimeForm(icalcomponent* component, icalproperty_kind endKind, bool utcZone);
    // Takes what the fields show now as what the item holds.
    virtual void RememberShown();
    // True when the field shows something other than the item holds.
    bool TextChanged(wxWindow* field, const wxString& shown) const;
    // Writes a start or end in the item's own form: a DATE when all-day,
    // else a date-time in the form of the item's times. `time` is a clock
    // time of the zone the editor shows the item in.
    void SetTimeProperty(icalcomponent* component, icalproperty_kind kind, const wxDateTime& time,
                         bool allDay) const;
    // Makes the window at least as large as the fields of every page need
    // (the toolkit's controls here are larger than the layout's minimum
    // allows for), and grows it when it is smaller.
    void FitMinimumSize();
    // The text of a field (text control, combo box); empty without one.
    static wxString FieldText(wxWindow* field);
    static void SetFieldText(wxWindow* field, const wxString& text);
    // The item's summary, location, description and address into their
    // fields, and its UID.
    void ReadTextFields(icalcomponent* component);

    // ---- members ----
    wxPanel* m_CommonPanel = nullptr;
    wxPanel* m_AdditionalPanel = nullptr;
    wxPanel* m_RecurrencePanel = nullptr;
    CBitmapPanel* m_SideBar = nullptr;
    wxString m_PositionKey;
    wxString m_WindowId;
    wxTextCtrl* m_Summary = nullptr;
    wxComboBox* m_Location = nullptr;
    wxTextCtrl* m_Url = nullptr;
    wxChoice* m_Sensitivity = nullptr;
    wxButton* m_AddAlarm = nullptr;
    wxTextCtrl* m_Description = nullptr;
    wxComboBox* m_Calendar = nullptr;
    wxBitmapComboBox* m_Category = nullptr;
    wxButton* m_Link = nullptr;
    wxCheckBox* m_AllDay = nullptr;
    wxDatePickerCtrl* m_StartDate = nullptr;
    wxComboBox* m_StartTime = nullptr;
    wxDatePickerCtrl* m_EndDate = nullptr;
    wxComboBox* m_EndTime = nullptr;
    wxDateTime m_Start;
    wxDateTime m_End;
    wxWindow* m_AttachmentLink = nullptr;
    wxWindow* m_AttachmentRow = nullptr;
    wxButton* m_RemoveAttachment = nullptr;
    wxFileName m_AttachmentFile;
    wxCheckBox* m_Repeat = nullptr;
    wxSpinCtrl* m_Interval = nullptr;
    wxComboBox* m_Frequency = nullptr;
    wxCheckBox* m_Weekdays[7] = {};
    wxRadioButton* m_Monthly[6] = {};
    wxRadioButton* m_NoEnd = nullptr;
    wxRadioButton* m_EndAfter = nullptr;
    wxSpinCtrl* m_Count = nullptr;
    wxRadioButton* m_EndBy = nullptr;
    wxDatePickerCtrl* m_Until = nullptr;
    wxButton* m_ExceptionAdd = nullptr;
    wxButton* m_ExceptionDelete = nullptr;
    wxDatePickerCtrl* m_ExceptionDate = nullptr;
    wxListBox* m_Exceptions = nullptr;
    wxStaticText* m_StatusText = nullptr;
    icaltimezone* m_ItemTimeZone = nullptr;
    wxStaticText* m_TimeZoneCaption = nullptr;
    wxStaticText* m_TimeZone = nullptr;
    wxCheckBox* m_TodoStart = nullptr;
    wxCheckBox* m_TodoDue = nullptr;
    wxCheckBox* m_ShowInCalendar = nullptr;
    wxComboBox* m_Priority = nullptr;
    wxComboBox* m_Status = nullptr;
    wxStaticText* m_ProgressCaption = nullptr;
    wxComboBox* m_Progress = nullptr;
    wxCheckBox* m_Busy = nullptr;
    wxButton* m_OkButton = nullptr;
    wxButton* m_DeleteButton = nullptr;
    bool m_DeleteAllowed = false;
    unsigned int m_KindMask = 2;
    wxString m_Uid;
    wxImage m_SpeakerImage;
    wxImage m_AddAlarmImage;
    wxImage m_LinkOpenImage;
    wxImage m_LinkClosedImage;
    bool m_DatesLinked = true;
    wxImage m_FadedSpeakerImage;
    wxImage m_FadedAddAlarmImage;
    wxImage m_RemoveImage;
    int m_MonthlyMask = 0;
    int m_LockedWeekday = -1;
    CStringMap m_CategoryNames;
    bool m_IsTodo = false;
    int m_Changes = 0;
    wxString m_LastTemplate;
    bool m_FromReadOnlyCalendar = false;
    bool m_ItemReadOnly = false;
    bool m_EndBeforeStart = false;
    bool m_DescriptionLocked = false;
    bool m_Saving = false;
    bool m_CustomSoundsAllowed = true;
    wxTimer m_UpdateTimer;

    // ---- this program's additions ----
    // The calendars whose write report the editor waits for.
    EditorRules::CWriteWait m_WriteWait;
    // The last store flush of a save was refused by a calendar.
    bool m_WriteRefused = false;
    // Menus of the menu bar open now.
    int m_OpenMenus = 0;
    // The stored item was read into the fields.
    bool m_Loaded = false;
    // The last CreateComponent made a new component (no stored copy).
    bool m_FreshComponent = false;
    Shown m_Shown;
    eTimeForm m_TimeForm = FORM_NEW;
    // The zone the fields show the item's times in (null: local time).
    icaltimezone* m_ShownZone = nullptr;
    // The item had DURATION instead of DTEND.
    bool m_HadDuration = false;
    // The main information row shows the reason of a refused write.
    wxString m_WriteFailure;
    // The item as the editor last knew it in the store (read, or written by
    // the editor), owned: the editor keeps no pointer into the store, only
    // the UID and this copy, and a save looks the item up again. The copy
    // tells another program's changes from the user's, and is what a save
    // starts from when the item was deleted elsewhere.
    icalcomponent* m_Base = nullptr;
    void SetBase(icalcomponent* stored);
    // The item is built from m_Base, not from the stored copy.
    bool m_BuildFromBase = false;
    // The user dropped the edit of an item another program deleted: the
    // editor closes without saving.
    bool m_EditDropped = false;
    // Before a save: when another program deleted the item, or changed a
    // field the user changed too, the user is asked. False when the save
    // does not go on (back to editing, or the edit dropped). `theirs` gets
    // the stored copy, owned, when the user takes its `parts`.
    bool CheckOutsideChanges(icalcomponent*& theirs, std::set<std::string>& parts);

    // Keeps the fields of a read-only item, or of one from a read-only
    // calendar, from being edited. The calendar box of an item that is
    // only in read-only calendars stays: it names where a copy goes.
    void LockFields();
    // Gives the fields back to the user (the editor now edits a writable
    // copy); UpdateControls then applies the calendars' rules again.
    void UnlockFields();
    // The item itself cannot be saved, deleted or changed.
    bool IsLocked() const { return m_ItemReadOnly || m_FromReadOnlyCalendar; }
    // A text property set to what the user typed, with the parameters of
    // the one it replaces (LANGUAGE) but no ALTREP; removed when empty.
    static void SetChangedText(icalcomponent* component, icalproperty_kind kind, const wxString& text);
    // While Save As New builds the copy: the UID of the item copied.
    wxString m_CopyOf;
    // A template replaced the alarm rows since the item was read or saved:
    // the rows are what the item's alarms become.
    bool m_AlarmsFromTemplate = false;
    // The stored item (else the editor's own copy of it) as a new item.
    icalcomponent* CopyOfItem(const wxString& uid) const;

    // Alarms: the rows, and the item's VALARMs that no row shows (beyond
    // the fifth, or whose rows the chosen calendars did not take), owned.
    CAlarmControlArray m_Alarms;
    std::vector<icalcomponent*> m_KeptAlarms;
    // The line the alarm rules give the information row (empty: none).
    wxString m_AlarmInfo;
    // Recurrence: an exception date, with the EXDATE it was read from.
    struct ExceptionDate
    {
        ExceptionDate() = default;
        ExceptionDate(const ExceptionDate&) = delete;
        ExceptionDate& operator=(const ExceptionDate&) = delete;
        ~ExceptionDate();
        wxDateTime m_Date;
        icalproperty* m_Original = nullptr;
    };
    std::vector<std::unique_ptr<ExceptionDate>> m_ExceptionDates;
    struct PropertyFree
    {
        void operator()(icalproperty* property) const
        {
            if (property)
                icalproperty_free(property);
        }
    };
    using PropertyPtr = std::unique_ptr<icalproperty, PropertyFree>;
    // The start (a task's due) as the item held it when it was read or last
    // saved: exceptions that named its occurrences move when it moves.
    PropertyPtr m_StoredReference;
    // What the last item built was given: its start and, for each listed
    // exception in order, the EXDATE written (when they were written anew).
    PropertyPtr m_WrittenReference;
    std::vector<PropertyPtr> m_WrittenExceptions;
    // The day the recurrence page was last prepared for.
    wxDateTime m_PreparedDay;
    // The date picker whose text the user types now, and the dates typed
    // but not yet taken.
    wxDatePickerCtrl* m_TypingDate = nullptr;
    enum
    {
        TYPED_START = 1,
        TYPED_END = 2,
    };
    int m_TypedDates = 0;
    // The page shows the stored rule whole (a single RRULE, no RDATE, no
    // part the page cannot show); the user changed a recurrence control;
    // the user added or removed an exception.
    bool m_RuleShown = true;
    bool m_RecurrenceTouched = false;
    bool m_ExceptionsTouched = false;
    // The last item built got the page's rule, or its exceptions anew.
    bool m_RuleWritten = false;
    bool m_ExceptionsWritten = false;
    // The program fills the page: its control events are no user's change.
    bool m_FillingRecurrence = false;
    // The attachment the item had when it was read ("" for none).
    wxString m_ShownAttachment;

    // Writes the attachment where it changed (all: in any case).
    void CreateAttachment(icalcomponent* component, bool all);
    // Rows that cannot stay (the chosen calendars take fewer alarms, a task
    // without a due date) go; the alarms they showed are kept.
    void DropAlarmRows(bool keepOne);

private:
    // The steps of InitializeControls that make controls in code.
    void CreateSideBar();
    void CreateButtonRow(wxSizer* column);
    void FindControls();
    void CreateMenu();
    void LoadImages();
    void FillLocations();
    void SelectInitialCalendar();
    void CreateAttachmentLink();
    void BindDateTyping();
    // Turns a row into the read-only text of an alarm it cannot show.
    void ShowFixedAlarm(AlarmControl* row, const wxString& text);
    void UpdateAlarmControls(int flags, bool ignoreAlarms, bool google);
    icalproperty* RecurrenceReference(icalcomponent* component) const;
    RecurrenceRules::Anchor AnchorOf(icalcomponent* component, const wxDateTime& anchor, bool allDay) const;
    RecurrenceRules::Page ReadRecurrencePage() const;
    // The zone whose clock the fields show (null: the machine's own).
    icaltimezone* DisplayZone() const;
    // The start (a task's due) as the fields would write it now; owned by
    // the caller, null without one.
    icalproperty* ShownReference();
    // The EXDATE an exception becomes for a start written as `reference`;
    // owned by the caller.
    icalproperty* ExceptionProperty(const ExceptionDate& exception, icalproperty* reference,
                                    const RecurrenceRules::Anchor& anchor) const;
    // The start (a task's due) moved: the page is prepared again for a new
    // day, and the exceptions show where they go.
    void RecurrenceAnchorMoved();
    void ShowRecurrencePage(const RecurrenceRules::Page& page);
    void FillRecurrencePage(const RecurrenceRules::Page& page);
    void ShowAttachment(const wxFileName& file);
    void LayoutAttachmentRow();
    // Enables the recurrence page's controls and shows the weekly or
    // monthly choices for the chosen frequency.
    void UpdateRecurrenceControls(int flags);
    // The combined capability flags of the selected calendars (-1: none
    // selected).
    int GetSelectedCalendarFlags(bool* ignoreAlarms, bool* google) const;
    // Stores the window's geometry and destroys it.
    void CloseWindow();
    // The page's grid-bag sizer (first item of the first item of its sizer).
    static wxGridBagSizer* FindGrid(wxWindow* page);
    // Makes the growable row and column of a page's grid follow its fields.
    static void SetGrowables(wxGridBagSizer* grid, wxWindow* growing);

    wxDECLARE_EVENT_TABLE();
};

// A field exists on both pages (ids N and N + 1000); the layout's page for
// it shows one copy and hides the other, with the label in front of each
// copy and, when asked, each copy's parent panel. The shown copy is
// returned (the one on the "Additional" page for any page but 0, so that a
// field on neither page still has its control).
template <typename T>
T* CDialogComponent::ToggleWidgetVisibility(const wxString& field, const CIndexMap& layout, int id, bool withLabel,
                                            bool withParent)
{
    CIndexMap::const_iterator found = layout.find(field);
    const int page = found == layout.end() ? 0 : found->second;
    wxWindow* copies[2] = {FindWindow(id), FindWindow(id + c_Additional)};
    for (int copy = 0; copy < 2; copy++)
    {
        wxWindow* window = copies[copy];
        if (!window)
            continue;
        const bool shown = page == copy;
        window->Show(shown);
        if (withLabel && window->GetPrevSibling())
            window->GetPrevSibling()->Show(shown);
        if (withParent && window->GetParent())
            window->GetParent()->Show(shown);
    }
    return dynamic_cast<T*>(page != 0 ? copies[1] : copies[0]);
}

template <typename T>
T* CDialogComponent::HideWidget(int id, bool withLabel)
{
    wxWindow* copies[2] = {FindWindow(id), FindWindow(id + c_Additional)};
    for (wxWindow* window : copies)
    {
        if (!window)
            continue;
        window->Hide();
        if (withLabel && window->GetPrevSibling())
            window->GetPrevSibling()->Hide();
    }
    return dynamic_cast<T*>(copies[0]);
}
