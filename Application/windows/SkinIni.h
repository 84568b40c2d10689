#pragma once

#include "Skin.h"
#include "Util.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

class CItem;
class CItemGroupItem;
class CItemListTodo;
class wxFileConfig;
struct Action;
struct AppearanceItem;

// The reader of the older INI skin format: one INI file with fixed sections
// (a calendar window, an event list, a task list, the message box, the
// tooltip) and free ones (clocks, buttons, images, category profiles).
//
// The reader lives beside the XML window readers because its sections make
// items and windows; the skin manager reaches it through the window
// factory (ISkinWindowFactory::CreateIniSkin).
//
// The main section is [Vantorelle]; a known section that the file lacks is
// read from the main section instead. Section readers never touch a window:
// they make template items into the five item lists below, and the window
// operations put duplicates of them into each new window. The reader owns
// the templates. Main thread only.
//
// Files: SkinIni.cpp (the frame: passes, windows, categories),
// SkinIniValues.cpp (value conversions and bang commands),
// SkinIniCalendar.cpp, SkinIniLists.cpp and SkinIniFree.cpp (the sections).
class CSkinIni : public CSkin
{
public:
    CSkinIni(const wxString& path, const wxString& name);
    ~CSkinIni() override;

    // ---- the frame (SkinIni.cpp) ----

    // infoOnly: the quick description pass for the skin list; otherwise
    // the full pass that makes every template.
    bool LoadSkin(bool infoOnly) override;
    bool ReadElements() override;
    void ReadCategories(bool settingsOnly) override;
    // "Calendar", "Event List" and "Todo List" (with an optional ".n"
    // instance suffix); null with a warning for any other id.
    CWindowContainer* CreateWindow(const wxString& windowId) override;
    // Null unless the tooltip items are exactly the background and the list.
    CWindowTooltip* CreateTooltip() override;
    void InitializeTrayIcon(CTrayIcon& trayIcon) override;
    CWindowAlarm* CreateAlarm() override;
    SkinInfo* GetSkinInfo() override;
    // INI skins have no scripts.
    void LoadScripts(lua_State* state) override;

    // ---- value conversions and commands (SkinIniValues.cpp) ----

    static eAlign ConvertAlign(int code);
    // One hexadecimal number, lowest byte red; black when unreadable.
    static wxColour ParseColor(const wxString& text);
    // ParseColor as a colour text "r,g,b,a".
    static wxString ParseColorString(const wxString& text);
    // A bitmap element (or a digit bitmap font for 10 images) over a file in
    // the skin's folder; false for an empty name.
    bool LoadImage(const wxString& fileName, int imageCount, int separation, const wxString& id);
    // A font element from an INI font text; false without a "/".
    bool LoadFont(const wxString& fontText, const wxString& id);
    // The tooltip's speech bubble as a four-frame bitmap element.
    void CreateTooltipBackground(const wxString& id, const wxColour& colour);
    // Gives the task list the event list's header look.
    void SetTodoHeader(CItemListTodo* todoList);
    // A bang command as an action (caller owns), or null with a warning.
    static Action* CreateAction(const wxString& command);

    // ---- sections (SkinIniCalendar.cpp, SkinIniLists.cpp, SkinIniFree.cpp) ----

    void ParseBackground(wxFileConfig& config);
    void ParseDays(wxFileConfig& config);
    void ParseToday(wxFileConfig& config);
    void ParseWeekdays(wxFileConfig& config);
    void ParseMonth(wxFileConfig& config);
    void ParseYear(wxFileConfig& config);
    void ParseEvent(wxFileConfig& config);
    void ParseWeekNumbers(wxFileConfig& config);
    void ParseTooltip(wxFileConfig& config);
    void ParseMessageBox(wxFileConfig& config);
    void ParseTodo(wxFileConfig& config);
    void ParseEventList(wxFileConfig& config);
    void ParseTime(wxFileConfig& config);
    void ParseButton(wxFileConfig& config);
    void ParseImage(wxFileConfig& config);
    void ParseProfile(wxFileConfig& config);

    // ---- read access for tests and the window operations ----

    const wxString& GetSkinFile() const { return m_SkinFile; }
    const std::vector<CItem*>& GetCalendarItems() const { return m_CalendarItems; }
    const std::vector<CItem*>& GetTodoItems() const { return m_TodoItems; }
    const std::vector<CItem*>& GetEventListItems() const { return m_EventListItems; }
    const std::vector<CItem*>& GetAlarmItems() const { return m_AlarmItems; }
    const std::vector<CItem*>& GetTooltipItems() const { return m_TooltipItems; }
    int GetEventListWidth() const { return m_EventListWidth; }
    int GetTodoListWidth() const { return m_TodoListWidth; }

    // Comma-separated integers, cut or filled up with zeros to count.
    static std::vector<int> ParseNumberList(const wxString& text, size_t count);
    // A number as an item coordinate takes it ("%i").
    static wxString Decimal(int value);

    // Keys of the section the configuration stands on, for every section
    // reader (added by ini-cal): a decimal integer in int range, else the
    // fallback (quietly for a missing key, with a warning for a value that
    // is no such number); a text key, "" when missing.
    static int ReadInteger(wxFileConfig& config, const wxString& key, int fallback);
    static wxString ReadString(wxFileConfig& config, const wxString& key);

protected:
    wxString m_SkinFile;

    // Written by [Days], read by [Today], [Event], [Weekdays], [WeekNumbers]
    // and [Profile*].
    int m_DaysIgnoreToday = 0;
    int m_DaysIgnoreEvent = 0;
    int m_DaysX = 0;
    int m_DaysY = 0;
    int m_DaysW = 0;
    int m_DaysH = 0;

    // Given to the calendar and tooltip windows; nothing changes it.
    int m_CalendarWidth = -1;
    int m_CalendarHeight = -1;

    // Written by [Event], read by [Profile*].
    int m_EventImageCount = 0;
    int m_EventSeparation = 0;
    int m_EventAlign = 0;

    // Alignment of the lists' category records; always TOP-LEFT.
    eAlign m_ListTextAlign = ALIGN_TOP_LEFT;

    int m_EventListWidth = -1;
    int m_EventListPadding[4] = {0, 0, 0, 0};
    int m_TodoListPadding[4] = {0, 0, 0, 0};
    int m_TodoListWidth = -1;

    // Handed between [Todo] and [EventList], whichever is read second
    // gives the task list the event list's header look. Not owned: the
    // list is a template in m_TodoItems; the header record and row are the
    // reader's own.
    CItemListTodo* m_TodoList = nullptr;
    AppearanceItem* m_ListHeader = nullptr;
    CItemGroupItem* m_ListHeaderRow = nullptr;

    // Templates per window, owned.
    std::vector<CItem*> m_CalendarItems;
    std::vector<CItem*> m_TodoItems;
    std::vector<CItem*> m_EventListItems;
    std::vector<CItem*> m_AlarmItems;
    std::vector<CItem*> m_TooltipItems;

    int m_NextProfileLayer = 20;
    wxString m_TrayIconElement;

    // Set by the description pass only.
    bool m_HasTodo = false;
    bool m_HasEventList = false;
    bool m_HasMessageBox = false;
};
