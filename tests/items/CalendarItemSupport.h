/*
 * Runs calendar items against recorders, so a test acts on an item and then reads what it asked
 * for from public fields. CalendarItemFixture registers its members as the global services and
 * builds the store and skin; Add puts components into the store, LayOut gives an item its place,
 * and Mouse makes the events to send it. Results collect in fields such as m_Opened, m_LuaEvents,
 * m_Drawn and m_Written. Because the services are global and are reset to null on destruction,
 * only one fixture may live at a time.
 */
#pragma once

// Stand-ins around the calendar items: a skin window and application
// services that record what the items ask of them, a text element that
// records what it is asked to draw, and a component store filled from
// iCalendar text with calendars that record their writes.

#include "Action.h"
#include "CalendarManager.h"
#include "Config.h"
#include "Element.h"
#include "ElementTextable.h"
#include "Item.h"
#include "ItemServices.h"
#include "ItemWindow.h"
#include "PluginManager.h"
#include "Skin.h"
#include "StoreCalendarAccess.h"
#include "StoreServices.h"
#include "TestSupport.h"
#include "TimeConverter.h"

#include <wx/menu.h>

#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

// Substitutes, cursors, menus and Lua events are kept for the test to read. Mouse capture, the
// hold timer, standard tooltips and edit controls do nothing, and HasCapture stays false even
// after CaptureMouse.
class RecordingItemWindow : public IItemWindow
{
public:
    wxString GetSkinName() const override { return m_SkinName; }
    wxString GetWindowID() const override { return m_WindowId; }

    void SetSubstitute(const wxString& key, const wxString& value) override { m_Substitutes[key] = value; }
    // Replaces an argument only when the whole of it equals a key: with DATE set to "5", the
    // argument "DATE" becomes "5" but "DATE 1" stays. The result is rebuilt from m_Arguments each
    // time, so the same action can be substituted again after a value has changed.
    void ReplaceSubstitutes(Action* action) const override
    {
        if (!action)
            return;
        action->m_SubstitutedArguments.Clear();
        for (const wxString& argument : action->m_Arguments)
        {
            std::map<wxString, wxString>::const_iterator found = m_Substitutes.find(argument);
            action->m_SubstitutedArguments.Add(found != m_Substitutes.end() ? found->second : argument);
        }
    }
    // Here a key counts only between # signs, anywhere in the text. Keys are applied in sorted
    // order, so a value may itself bring in a later key: with A as "#B#" and B as "x", "#A#" ends
    // as "x".
    void ReplaceSubstitutes(wxString& text) const override
    {
        for (const auto& entry : m_Substitutes)
            text.Replace("#" + entry.first + "#", entry.second);
    }
    void AddStandardTooltip(const wxString& text, const wxRect& rect) override {}
    void SetCursor(wxStockCursor cursor, bool force) override
    {
        // An arrow doesn't displace another pending cursor unless it is forced. A hand followed by
        // a plain arrow leaves the hand; a hand followed by a forced arrow leaves the arrow.
        if (force || cursor != wxCURSOR_ARROW || m_PendingCursor == wxCURSOR_ARROW)
            m_PendingCursor = cursor;
        // Logs the request even when the pending cursor was kept.
        m_CursorRequests.push_back(cursor);
    }
    void ApplyCursor() override
    {
        m_AppliedCursor = m_PendingCursor;
        // Back to the arrow, so that the next round of requests starts without the cursor just
        // applied.
        m_PendingCursor = wxCURSOR_ARROW;
        m_Applies++;
    }
    void PopupMenu(wxMenu* menu, int x, int y) override
    {
        m_PopupPoint = wxPoint(x, y);
        // The entries are copied, so they can be read after the caller has deleted the menu. Only
        // the last menu is kept, while m_Popups counts them all. The call returns at once, with
        // nothing shown or chosen.
        m_PopupItems.clear();
        for (wxMenuItem* item : menu->GetMenuItems())
            m_PopupItems.push_back(std::make_pair(item->GetId(), item->GetItemLabelText()));
        m_Popups++;
    }
    void StartMouseHoldTimer(Action*) override {}
    void StopMouseHoldTimer() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    bool HasCapture() const override { return false; }
    int GetScheduleDateOffset() const override { return m_ScheduleDateOffset; }
    int GetScheduleDayCount() const override { return m_ScheduleDayCount; }
    void SetScheduleDayCount(int count) override { m_ScheduleDayCount = count; }
    void SendLuaEvent(LUA_EVENTS id, const CStringMap& parameters) override
    {
        m_LuaEvents.push_back(std::make_pair(static_cast<int>(id), parameters));
    }
    void SetEditItem(CItemEdit*) override {}
    CNativeEditControl* CreateEditControl(const wxRect&, CItemEdit*) override { return nullptr; }
    bool IsWindowShown() const override { return true; }

    wxString m_SkinName = "Test";
    wxString m_WindowId = "Calendar";
    std::map<wxString, wxString> m_Substitutes;
    wxStockCursor m_PendingCursor = wxCURSOR_ARROW;
    wxStockCursor m_AppliedCursor = wxCURSOR_ARROW;
    std::vector<wxStockCursor> m_CursorRequests;
    int m_Applies = 0;
    wxPoint m_PopupPoint;
    std::vector<std::pair<int, wxString>> m_PopupItems;
    int m_Popups = 0;
    int m_ScheduleDateOffset = 0;
    int m_ScheduleDayCount = 0;
    std::vector<std::pair<int, CStringMap>> m_LuaEvents;
};

// Registers itself on construction and sets the global pointer to null on destruction, not to an
// earlier object, so two of these must not overlap.
class RecordingItemServices : public IItemServices
{
public:
    RecordingItemServices() { SetItemServices(this); }
    ~RecordingItemServices() override { SetItemServices(nullptr); }

    wxDateTime GetDisplayDate() const override { return m_DisplayDate; }
    void SetDisplayMonth(const wxDateTime& date) override
    {
        // Any day stands for its month: 15 March 2024 14:30 is kept as 1 March 2024 00:00. Before
        // the first call the displayed date is an invalid wxDateTime.
        m_DisplayDate = date;
        m_DisplayDate.SetDay(1);
        m_DisplayDate.ResetTime();
    }
    bool HasTooltipWindow() const override { return m_HasTooltipWindow; }
    TooltipClient* GetCurrentTooltip() const override { return nullptr; }
    // The level may go below zero: two calls here and one EnableTooltip(false) leave -1, and
    // EnableTooltip(true) sets it to 0 from any level.
    void DisableTooltip() override { m_TooltipLevel--; }
    void EnableTooltip(bool reset) override { m_TooltipLevel = reset ? 0 : m_TooltipLevel + 1; }
    TooltipClient* CreateTooltip(CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                 const wxDateTime& date) override
    {
        // Noted before the test for an empty list, so a request without components still shows its
        // date although it returns null.
        m_TooltipDate = date;
        if (components.empty())
            return nullptr;
        TooltipClient* record = new TooltipClient;
        record->m_Rect = rect;
        record->m_Window = window;
        // One text per component, in the order of the list, holding its summary.
        for (CalendarComponent* component : components)
        {
            TooltipText* text = new TooltipText;
            text->m_Text = wxString::FromUTF8(icalcomponent_get_summary(component->m_Component));
            record->m_Texts.push_back(text);
        }
        return record;
    }
    ItemMenuContext* GetMenuContext() override { return &m_Context; }
    void SetMenuDate(const wxDateTime& date) override { m_Context.m_MenuDate = date; }
    void OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly,
                         const wxString& windowReference, const wxDateTime*) override
    {
        // A null date is recorded as an invalid wxDateTime, which tells "no date given" from a
        // real one. The last date argument isn't recorded.
        m_Opened.push_back(Opened{"event", uid, date ? *date : wxDateTime(), dateOnly, windowReference});
    }
    void OpenTodoDialog(const wxString& uid, eTodoListSorting, const wxVariant*, const wxString& windowReference,
                        const wxString&) override
    {
        m_Opened.push_back(Opened{"task", uid, wxDateTime(), false, windowReference});
    }
    void ExecuteAction(const Action*) override {}
    CCalendarManager* GetCalendarManager() const override { return m_Store; }
    CTaskManager* GetTaskManager() const override { return nullptr; }

    struct Opened
    {
        wxString m_Kind;
        wxString m_Uid;
        wxDateTime m_Date;
        bool m_DateOnly;
        wxString m_Window;
    };
    wxDateTime m_DisplayDate;
    bool m_HasTooltipWindow = false;
    int m_TooltipLevel = 0;
    wxDateTime m_TooltipDate; // the date of the last record asked for
    ItemMenuContext m_Context;
    std::vector<Opened> m_Opened;
    CCalendarManager* m_Store = nullptr;
};

// Draws nothing but records every text it is asked to draw and where; each
// character is 6 x 10 pixels, placed in the rectangle by the alignment.
class RecordingFont : public CElement, public IElementTextable
{
public:
    explicit RecordingFont(const wxString& id) : CElement(id) {}
    wxSize CalculateTextSize(const wxString& text, AppearanceItem*) override
    {
        // "Lunch" measures 30 x 10 and an empty text 0 x 10, so expected positions can be worked
        // out by hand.
        return wxSize(6 * static_cast<int>(text.length()), 10);
    }
    int GetHeight() override { return 10; }
    wxRect DrawText(CSkin*, wxString text, wxBitmap&, const wxRect& rect, AppearanceItem* appearance, eLinkState,
                    bool) override
    {
        m_Drawn.push_back(Drawn{text, rect, appearance ? appearance->layer : 0});
        // The returned rectangle has the full size of the text, even when that is wider than the
        // area given: five characters in an area 20 wide still return a width of 30. Without an
        // appearance the text sits at the top left and is recorded with layer 0.
        const wxSize size = CalculateTextSize(text, appearance);
        return wxRect(AlignCoords(appearance ? appearance->align : ALIGN_TOP_LEFT, rect, size), size);
    }

    struct Drawn
    {
        wxString m_Text;
        wxRect m_Rect;
        int m_Layer;
    };
    std::vector<Drawn> m_Drawn;
};

// A skin without files: loading succeeds at once and no windows are made. Its elements are those a
// test adds with AddElement.
class CalendarTestSkin : public CSkin
{
public:
    CalendarTestSkin() : CSkin("Test") {}
    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}
};

// A calendar that records what it is asked to write.
class WritingCalendar : public CCalendarHandler
{
public:
    explicit WritingCalendar(const wchar_t* name) : CCalendarHandler(nullptr, name, L"iCalendar Format") {}
    bool Write(CIcalComponentArray& components) override
    {
        for (icalcomponent* comp : components)
            m_Written.push_back(icalcomponent_as_ical_string(comp));
        // Set m_WriteResult to false to play a failing calendar; what it was asked to write is
        // recorded all the same.
        return m_WriteResult;
    }
    bool Remove(CIcalComponentArray& components) override { return true; }
    std::vector<std::string> m_Written;
    bool m_WriteResult = true;
};

// Supplies the plugin manager and the alarm dismiss times, and ignores notifications. The plugins
// are scanned before the object is registered, so nobody reaches an unscanned manager through it.
class RecordingStoreServices : public IStoreServices
{
public:
    RecordingStoreServices()
    {
        m_Plugins.RescanPlugins();
        SetStoreServices(this);
    }
    ~RecordingStoreServices() override { SetStoreServices(nullptr); }
    // The interface asks for a writable pointer from a const method, which the cast makes possible
    // for a member.
    CPluginManager* GetPluginManager() const override { return const_cast<CPluginManager*>(&m_Plugins); }
    void NotifyLists(const wxString&) override {}
    void ExtractAlarmsFromComponents() override {}
    void RemoveAlarm(const wxString&) override {}
    void NotifyManager() override {}
    wxDateTime GetAlarmDismissTime(const CalendarComponent* component) override
    {
        const char* uid = component ? icalcomponent_get_uid(component->m_Component) : nullptr;
        // Times are looked up by UID in m_Dismissed, which a test fills itself. A UID without an
        // entry gives an invalid date.
        std::map<std::string, wxDateTime>::const_iterator found = m_Dismissed.find(uid ? uid : "");
        return found != m_Dismissed.end() ? found->second : wxDateTime();
    }
    void SetAlarmSnoozeTime(const wxDateTime&, const wxString&) override {}
    CStringMap GetAllCategories() override { return CStringMap(); }

    CPluginManager m_Plugins;
    std::map<std::string, wxDateTime> m_Dismissed;
};

// The services of a calendar item test: settings at their defaults, a
// store with the calendars "Home" and "Work", a skin with a recording font
// "font", a window and the application services with the displayed month.
struct CalendarItemFixture
{
    CalendarItemFixture()
    {
        // The static makes the time zones load once per process, at the first fixture; the comma
        // expression only supplies a value to store.
        static bool zones = (CTimeConverter::Initialize(), true);
        (void)zones;
        m_Core.m_Config = &m_Config;
        SetCoreServices(&m_Core);
        SetCalendarAccess(&m_Access);
        m_Home = new WritingCalendar(L"Home");
        m_Work = new WritingCalendar(L"Work");
        m_Store.m_Handlers["Home"] = m_Home;
        m_Store.m_Handlers["Work"] = m_Work;
        m_Services.m_Store = &m_Store;
        m_Font = new RecordingFont("font");
        m_Skin.AddElement(m_Font, true);
    }
    ~CalendarItemFixture()
    {
        // Only the pointers set by the constructor body are cleared here. The item and store
        // services clear their own when the members are destroyed afterwards.
        SetCalendarAccess(nullptr);
        SetCoreServices(nullptr);
    }

    // Parses one VEVENT or VTODO and stores it in the calendars.
    void Add(const std::string& body, std::vector<CCalendarHandler*> calendars = {})
    {
        // Without a list the component goes to "Home" only; pass both handlers to place one
        // component in both calendars.
        if (calendars.empty())
            calendars.push_back(m_Home);
        icalcomponent* comp = icalcomponent_new_from_string(body.c_str());
        m_Store.AddComponent(comp, CHandlerArray(calendars.begin(), calendars.end()), 0);
        bool written = true;
        m_Store.FlushComponents(written);
    }
    void ShowMonth(int year, int month)
    {
        // Months count from 1 here and from 0 in wxDateTime: month 3 becomes 2, which is March.
        m_Services.SetDisplayMonth(wxDateTime(1, static_cast<wxDateTime::Month>(month - 1), year));
    }

    // The order of the members matters. m_Access is given the address of the plugin manager inside
    // m_StoreServices and so must come after it, and destruction in reverse order removes the
    // store before the services.
    FakeCoreServices m_Core;
    CConfig m_Config{false};
    RecordingStoreServices m_StoreServices;
    CStoreCalendarAccess m_Access{&m_StoreServices.m_Plugins};
    CCalendarManager m_Store;
    WritingCalendar* m_Home;
    WritingCalendar* m_Work;
    RecordingItemServices m_Services;
    RecordingItemWindow m_Window;
    CalendarTestSkin m_Skin;
    RecordingFont* m_Font;
};

// The body is placed directly before END:VEVENT, so every property line in it must end with its
// own line break. An empty body is fine.
inline std::string Vevent(const std::string& uid, const std::string& summary, const std::string& body)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VEVENT\r\n";
}

// Takes the month from 1 to 12 and gives local time: Date(2024, 3, 1, 8) is 1 March 2024 08:00.
inline wxDateTime Date(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// The rotation matters for wheel events only; other types can leave it at 0.
inline wxMouseEvent Mouse(wxEventType type, int x, int y, int rotation = 0)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_wheelRotation = rotation;
    return event;
}

// Lays an item out at (x, y) with the size, as a window of the given size
// does it.
inline void LayOut(CItem* item, int x, int y, int width, int height, const wxSize& window = wxSize(1000, 1000))
{
    // The values go in as text through Set, and must be there before Create. Sizes are then
    // calculated before positions, and Initialize comes last with the window size. The null stands
    // for the previous item, so the item is laid out as the first of its window.
    item->Set("x1", wxString::Format("%i", x));
    item->Set("y1", wxString::Format("%i", y));
    item->Set("w", wxString::Format("%i", width));
    item->Set("h", wxString::Format("%i", height));
    item->Create(false);
    item->CalculateWidth();
    item->CalculateHeight();
    item->CalculateX(window.GetWidth(), nullptr);
    item->CalculateY(window.GetHeight(), nullptr);
    item->Initialize(window);
}

// A visible record drawn with the recording font, for the given target.
inline AppearanceItem* FontRecord(int layer = 0, int priority = 0, const wxString& element = "font")
{
    // The record is allocated here and not kept, so the caller has to hand it on or delete it.
    AppearanceItem* record = new AppearanceItem;
    record->element = element;
    record->layer = layer;
    record->priority = priority;
    return record;
}

inline wxArrayInt Ints(std::initializer_list<int> values)
{
    // Order and duplicates are kept; an empty list gives an empty array.
    wxArrayInt result;
    for (int value : values)
        result.Add(value);
    return result;
}
