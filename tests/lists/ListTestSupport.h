#pragma once

// Stand-ins around the list items: a skin window that keeps the history of
// its substitutes, application services that record what lists ask of them
// (editors, menu context, tooltips), an alarm window's answers, and a
// component store with the calendars "Home" and "Work" filled from iCalendar
// text or fixture files.

#include "../items/ItemTestSupport.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ItemGroupItem.h"
#include "ItemList.h"
#include "ListServices.h"
#include "PluginManager.h"
#include "StoreCalendarAccess.h"
#include "StoreServices.h"
#include "TimeConverter.h"

#include <wx/ffile.h>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

// A skin window that remembers every substitute it was given, in order.
class ListTestWindow : public FakeItemWindow
{
public:
    void SetSubstitute(const wxString& key, const wxString& value) override
    {
        FakeItemWindow::SetSubstitute(key, value);
        if (m_KeepHistory)
            m_History.push_back(std::make_pair(key, value));
    }
    // The values given to the key, in order.
    std::vector<wxString> Values(const wxString& key) const
    {
        std::vector<wxString> values;
        for (const auto& entry : m_History)
            if (entry.first == key)
                values.push_back(entry.second);
        return values;
    }
    void CaptureMouse() override { m_Captured = true; }
    void ReleaseMouse() override { m_Captured = false; }
    bool HasCapture() const override { return m_Captured; }

    std::vector<std::pair<wxString, wxString>> m_History;
    // Off: the window keeps its substitutes as the program's window does,
    // without a history (benchmarks).
    bool m_KeepHistory = true;
    bool m_Captured = false;
};

// The application as lists see it: records editors opened and tooltips
// asked for; the menu context is its own.
class ListTestServices : public IItemServices
{
public:
    ListTestServices() { SetItemServices(this); }
    ~ListTestServices() override { SetItemServices(nullptr); }

    wxDateTime GetDisplayDate() const override { return CClock::Today(); }
    void SetDisplayMonth(const wxDateTime&) override {}
    bool HasTooltipWindow() const override { return m_HasTooltipWindow; }
    TooltipClient* GetCurrentTooltip() const override { return nullptr; }
    void DisableTooltip() override {}
    void EnableTooltip(bool) override {}
    TooltipClient* CreateTooltip(CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                 const wxDateTime& date) override
    {
        TooltipClient* record = new TooltipClient;
        record->m_Rect = rect;
        record->m_Window = window;
        for (CalendarComponent* component : components)
        {
            TooltipText* text = new TooltipText;
            text->m_Header = CUtil::GetGUID(component->m_Component);
            text->m_Text = date.IsValid() ? date.Format("%Y-%m-%d") : wxString("-");
            record->m_Texts.push_back(text);
        }
        return record;
    }
    // An occurrence's entry says its start instead of the row's date.
    TooltipClient* CreateOccurrenceTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window,
                                           const wxRect& rect, const wxDateTime& date) override
    {
        CComponentArray components;
        for (const DayOccurrence& occurrence : occurrences)
            components.push_back(occurrence.m_Item);
        TooltipClient* record = CreateTooltip(components, window, rect, date);
        for (size_t i = 0; i < occurrences.size(); i++)
            if (occurrences[i].m_Start.IsValid())
                record->m_Texts[i]->m_Text = occurrences[i].m_Start.Format("%Y-%m-%d %H:%M");
        return record;
    }
    ItemMenuContext* GetMenuContext() override { return &m_Context; }
    void SetMenuDate(const wxDateTime& date) override { m_Context.m_MenuDate = date; }
    void OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly, const wxString& windowReference,
                         const wxDateTime*) override
    {
        m_Opened.push_back(Opened{uid, date ? *date : wxDateTime(), dateOnly, windowReference});
    }
    void OpenTodoDialog(const wxString&, eTodoListSorting, const wxVariant*, const wxString&,
                        const wxString&) override
    {
    }
    void ExecuteAction(const Action*) override {}
    CCalendarManager* GetCalendarManager() const override { return m_Store; }
    CTaskManager* GetTaskManager() const override { return nullptr; }

    struct Opened
    {
        wxString m_Uid;
        wxDateTime m_Date;
        bool m_DateOnly;
        wxString m_Window;
    };
    bool m_HasTooltipWindow = false;
    ItemMenuContext m_Context;
    std::vector<Opened> m_Opened;
    CCalendarManager* m_Store = nullptr;
};

// An alarm window's answers.
class AlarmTestServices : public IListServices
{
public:
    AlarmTestServices() { SetListServices(this); }
    ~AlarmTestServices() override { SetListServices(nullptr); }
    bool HasAlarmWindow() const override { return m_HasAlarmWindow; }
    wxArrayString GetAlarmGUIDs() const override { return m_Alarms; }
    wxArrayString GetVisibleAlarmGUIDs() const override { return m_Visible; }
    wxDateTime GetAlarmSnoozeTime(const wxString& uid) override
    {
        auto found = m_Snoozed.find(uid);
        return found == m_Snoozed.end() ? wxDateTime() : found->second;
    }

    // A completion taken back goes to this alarm state, when there is one.
    void TakeBackCompletion(CalendarComponent* task, icalcomponent* changed) override
    {
        if (m_State)
            m_State->TakeBackCompletion(task, changed);
    }

    bool m_HasAlarmWindow = false;
    wxArrayString m_Alarms;
    wxArrayString m_Visible;
    std::map<wxString, wxDateTime> m_Snoozed;
    CAlarmManager* m_State = nullptr;
};

// A calendar that keeps nothing of what it is asked to write.
class ListTestCalendar : public CCalendarHandler
{
public:
    explicit ListTestCalendar(const wchar_t* name) : CCalendarHandler(nullptr, name, L"iCalendar Format") {}
    bool Write(CIcalComponentArray&) override { return true; }
    bool Remove(CIcalComponentArray&) override { return true; }
};

class ListStoreServices : public IStoreServices
{
public:
    ListStoreServices()
    {
        m_Plugins.RescanPlugins();
        SetStoreServices(this);
    }
    ~ListStoreServices() override { SetStoreServices(nullptr); }
    CPluginManager* GetPluginManager() const override { return const_cast<CPluginManager*>(&m_Plugins); }
    void NotifyLists(const wxString& name) override
    {
        m_Notified.push_back(name);
        for (CItemList* list : m_Lists)
            list->ClearEvents(name);
    }
    void ExtractAlarmsFromComponents() override {}
    void RemoveAlarm(const wxString&) override {}
    void NotifyManager() override {}
    wxDateTime GetAlarmDismissTime(const CalendarComponent* component) override
    {
        auto found = m_Dismissed.find(component ? CUtil::GetGUID(component->m_Component) : wxString());
        return found == m_Dismissed.end() ? wxDateTime() : found->second;
    }
    void SetAlarmSnoozeTime(const wxDateTime&, const wxString&) override {}
    CStringMap GetAllCategories() override { return CStringMap(); }

    CPluginManager m_Plugins;
    std::vector<wxString> m_Notified;
    std::vector<CItemList*> m_Lists; // told by NotifyLists
    std::map<wxString, wxDateTime> m_Dismissed;
};

// Settings at their defaults, a store with the calendars "Home" and
// "Work", the item, list and store services, a window "Test::List" and a
// skin with the 10 x 12 text element "font".
struct ListFixture
{
    ListFixture()
    {
        static bool zones = (CTimeConverter::Initialize(), true);
        (void)zones;
        m_Core.m_Config = &m_Config;
        m_Core.m_ControlWindow = &m_Control;
        SetCoreServices(&m_Core);
        SetCalendarAccess(&m_Access);
        m_Home = new ListTestCalendar(L"Home");
        m_Work = new ListTestCalendar(L"Work");
        m_Store.m_Handlers["Home"] = m_Home;
        m_Store.m_Handlers["Work"] = m_Work;
        m_Services.m_Store = &m_Store;
        m_Font = new FixedTextElement("font", 10, 12);
        m_Skin.AddElement(m_Font, true);
        m_Window.m_SkinName = "Test";
        m_Window.m_WindowID = "List";
    }
    ~ListFixture()
    {
        // The lists of the test are gone before the store empties itself.
        m_StoreServices.m_Lists.clear();
        SetCalendarAccess(nullptr);
        SetCoreServices(nullptr);
    }

    // Stores every VEVENT and VTODO of the calendar text in the calendars.
    void AddCalendarText(const std::string& text, std::vector<CCalendarHandler*> calendars = {})
    {
        if (calendars.empty())
            calendars.push_back(m_Home);
        icalcomponent* root = icalparser_parse_string(text.c_str());
        ASSERT_NE(root, nullptr);
        std::vector<icalcomponent*> items;
        if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        {
            for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
                if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT || icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
                    items.push_back(c);
            for (icalcomponent* c : items)
            {
                icalcomponent_remove_component(root, c);
                m_Store.AddComponent(c, CHandlerArray(calendars.begin(), calendars.end()), 0);
            }
            icalcomponent_free(root);
        }
        else
            m_Store.AddComponent(root, CHandlerArray(calendars.begin(), calendars.end()), 0);
        bool written = true;
        m_Store.FlushComponents(written);
    }
    void AddFile(const wxString& name, std::vector<CCalendarHandler*> calendars = {})
    {
        wxFFile file(wxString(VT_TEST_DATA) + "/lists/" + name, "rb");
        ASSERT_TRUE(file.IsOpened()) << name;
        wxString text;
        file.ReadAll(&text, wxConvUTF8);
        AddCalendarText(std::string(text.utf8_str()), calendars);
    }
    void Add(const std::string& uid, const std::string& summary, const std::string& body,
             std::vector<CCalendarHandler*> calendars = {})
    {
        AddCalendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VEVENT\r\n",
                        calendars);
    }

    FakeCoreServices m_Core;
    FakeControlWindow m_Control;
    CConfig m_Config{false};
    ListStoreServices m_StoreServices;
    CStoreCalendarAccess m_Access{&m_StoreServices.m_Plugins};
    CCalendarManager m_Store;
    ListTestCalendar* m_Home;
    ListTestCalendar* m_Work;
    ListTestServices m_Services;
    AlarmTestServices m_Alarms;
    ListTestWindow m_Window;
    TestSkin m_Skin;
    FixedTextElement* m_Font;
};

// A visible appearance record drawn with the element.
inline AppearanceItem* Record(const wxString& element = "font", std::initializer_list<int> padding = {})
{
    AppearanceItem* record = new AppearanceItem;
    record->element = element;
    if (padding.size() != 0)
        record->padding.Clear();
    for (int value : padding)
        record->padding.Add(value);
    return record;
}

// A template row of a group with a text record, as the skin reader makes it.
inline CItemGroupItem* TemplateRow(CSkin* skin, IItemWindow* window, unsigned index, const wxString& id)
{
    CItemGroupItem* row = new CItemGroupItem(skin, window, index);
    row->SetID(id);
    return row;
}

// Gives every group of the list a template row "g<i>" and one text record.
inline void GiveTemplates(CItemList& list, CSkin* skin, IItemWindow* window, std::initializer_list<int> padding = {})
{
    for (unsigned i = 0; i < list.GetGroupCount(); i++)
    {
        list.SetGroupItem(i, TemplateRow(skin, window, i, wxString::Format("g%u", i)));
        list.GetGroupAppearances().AddAppearanceItem(static_cast<int>(i), Record("font", padding));
    }
}

// Lays the items out in a window of the given width (height from the
// items), as the item window does.
inline wxSize LayOut(CItem* item, int width = 300, int height = -1)
{
    return LayOutItems(std::vector<CItem*>{item}, width, height);
}

// The texts of the list's rows, separators as "--".
inline std::vector<wxString> RowTexts(const CItemList& list)
{
    std::vector<wxString> texts;
    for (CItemGroupItem* row : list.GetRows())
        texts.push_back(row->GetSeparator() ? wxString("--") : row->GetText());
    return texts;
}

// The group indexes of the list's rows.
inline std::vector<int> RowGroups(const CItemList& list)
{
    std::vector<int> groups;
    for (CItemGroupItem* row : list.GetRows())
        groups.push_back(static_cast<int>(row->GetGroupIndex()));
    return groups;
}

inline wxDateTime Day(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}
