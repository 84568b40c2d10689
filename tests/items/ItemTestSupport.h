#pragma once

// Fakes for item tests: a skin window, the application's item services, a
// control window that keeps what items post, and a text element of fixed
// glyph width that counts its measurements.

#include "../skin/ElementTestSupport.h"

#include "Action.h"
#include "CustomEvent.h"
#include "Element.h"
#include "ElementTextable.h"
#include "Item.h"
#include "ItemServices.h"
#include "TestSupport.h"

#include <wx/event.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A skin window as items see it. Substitutes follow the window's rules.
class FakeItemWindow : public IItemWindow
{
public:
    wxString GetSkinName() const override { return m_SkinName; }
    wxString GetWindowID() const override { return m_WindowID; }

    void SetSubstitute(const wxString& key, const wxString& value) override { m_Substitutes[key] = value; }
    void ReplaceSubstitutes(Action* action) const override
    {
        if (!action)
            return;
        action->m_SubstitutedArguments.clear();
        for (const wxString& argument : action->m_Arguments)
        {
            auto found = m_Substitutes.find(argument);
            action->m_SubstitutedArguments.Add(found == m_Substitutes.end() ? argument : found->second);
        }
    }
    void ReplaceSubstitutes(wxString& text) const override
    {
        for (const auto& entry : m_Substitutes)
            text.Replace("#" + entry.first + "#", entry.second);
    }
    void AddStandardTooltip(const wxString& text, const wxRect& rect) override
    {
        m_StandardTooltips.push_back(std::make_pair(text, rect));
    }
    void SetCursor(wxStockCursor cursor, bool force) override { m_Cursors.push_back(cursor); (void)force; }
    void ApplyCursor() override {}
    bool LaysOutOnRequest() const override { return m_LaysOutOnRequest; }
    void RequestLayout() override { m_LayoutRequests++; }
    void PopupMenu(wxMenu*, int, int) override {}
    void StartMouseHoldTimer(Action* action) override
    {
        m_HoldAction = action;
        m_HoldRunning = true;
        m_HoldStarts++;
    }
    void StopMouseHoldTimer() override
    {
        m_HoldAction = nullptr;
        m_HoldRunning = false;
    }
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    bool HasCapture() const override { return false; }
    int GetScheduleDateOffset() const override { return m_DateOffset; }
    int GetScheduleDayCount() const override { return m_DayCount; }
    void SetScheduleDayCount(int count) override { m_DayCount = count; }
    void SendLuaEvent(LUA_EVENTS, const CStringMap&) override {}
    void SetEditItem(CItemEdit*) override {}
    CNativeEditControl* CreateEditControl(const wxRect&, CItemEdit*) override { return nullptr; }
    bool IsWindowShown() const override { return false; }

    // What a 500 ms hold would run now: the remembered action.
    Action* HoldFires() const { return m_HoldRunning ? m_HoldAction : nullptr; }

    wxString m_SkinName = "Test";
    wxString m_WindowID = "Window";
    std::map<wxString, wxString> m_Substitutes;
    std::vector<std::pair<wxString, wxRect>> m_StandardTooltips;
    std::vector<wxStockCursor> m_Cursors;
    Action* m_HoldAction = nullptr;
    bool m_HoldRunning = false;
    int m_HoldStarts = 0;
    bool m_LaysOutOnRequest = false;
    int m_LayoutRequests = 0;
    int m_DateOffset = 0;
    int m_DayCount = 0;
};

// Receives the actions items post (event 2000) and keeps them.
class FakeControlWindow : public wxEvtHandler
{
public:
    FakeControlWindow() { Bind(wxEVT_CUSTOM_EVENT, &FakeControlWindow::OnCustomEvent, this); }
    ~FakeControlWindow() override
    {
        DeletePendingEvents();
        for (Action* action : m_Actions)
            delete action;
    }

    // Handles what was queued; returns the texts of the actions received so
    // far.
    std::vector<wxString> Posted()
    {
        // One event a call: the toolkit hands them out one by one.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
        std::vector<wxString> texts;
        for (Action* action : m_Actions)
        {
            wxString text = CUtil::ActionToString(action);
            if (!action->m_SubstitutedArguments.empty())
                text += " -> " + wxJoin(action->m_SubstitutedArguments, ',');
            texts.push_back(text);
        }
        return texts;
    }

    std::vector<Action*> m_Actions;
    std::vector<int> m_Ids;

private:
    void OnCustomEvent(wxCommandEvent& event)
    {
        m_Ids.push_back(event.GetId());
        m_Actions.push_back(static_cast<Action*>(event.GetClientData()));
    }
};

// The application as items see it.
class FakeItemServices : public IItemServices
{
public:
    FakeItemServices() { SetItemServices(this); }
    ~FakeItemServices() override { SetItemServices(nullptr); }

    wxDateTime GetDisplayDate() const override { return m_DisplayDate; }
    void SetDisplayMonth(const wxDateTime& date) override
    {
        m_DisplayDate = date;
        m_DisplayDate.ResetTime();
        m_DisplayDate.SetDay(1);
    }
    bool HasTooltipWindow() const override { return m_HasTooltipWindow; }
    TooltipClient* GetCurrentTooltip() const override { return m_CurrentTooltip; }
    void DisableTooltip() override
    {
        m_CurrentTooltip = nullptr;
        m_EnableCount--;
        m_Disables++;
    }
    void EnableTooltip(bool reset) override
    {
        if (reset)
            m_EnableCount = 0;
        else
            m_EnableCount++;
    }
    TooltipClient* CreateTooltip(CComponentArray&, IItemWindow*, const wxRect&, const wxDateTime&) override
    {
        return nullptr;
    }
    ItemMenuContext* GetMenuContext() override { return &m_MenuContext; }
    void SetMenuDate(const wxDateTime& date) override { m_MenuContext.m_MenuDate = date; }
    void OpenEventDialog(const wxString&, const wxDateTime*, bool, const wxString&, const wxDateTime*) override {}
    void OpenTodoDialog(const wxString&, eTodoListSorting, const wxVariant*, const wxString&,
                        const wxString&) override
    {
    }
    void ExecuteAction(const Action* action) override { m_Executed.push_back(CUtil::ActionToString(action)); }
    CCalendarManager* GetCalendarManager() const override { return nullptr; }
    CTaskManager* GetTaskManager() const override { return nullptr; }

    wxDateTime m_DisplayDate = wxDateTime(1, wxDateTime::Aug, 2024);
    bool m_HasTooltipWindow = false;
    TooltipClient* m_CurrentTooltip = nullptr;
    int m_EnableCount = 0;
    int m_Disables = 0;
    ItemMenuContext m_MenuContext;
    std::vector<wxString> m_Executed;
};

// A text element whose glyphs are all `width` pixels wide (a blank too)
// and `height` high; it counts its measurements and draws nothing but a
// record of what it was asked to draw.
class FixedTextElement : public CElement, public IElementTextable
{
public:
    explicit FixedTextElement(const wxString& id, int width = 10, int height = 12)
        : CElement(id), m_Width(width), m_Height(height)
    {
    }

    wxSize CalculateTextSize(const wxString& text, AppearanceItem*) override
    {
        m_Measurements++;
        if (m_KeepDrawn)
            m_Measured.push_back(text);
        return wxSize(static_cast<int>(text.length()) * m_Width, m_Height);
    }
    int GetHeight() override { return m_Height; }
    wxRect DrawText(CSkin*, wxString text, wxBitmap&, const wxRect& rect, AppearanceItem* appearance,
                    eLinkState state, bool) override
    {
        if (m_KeepDrawn)
            m_Drawn.push_back(Drawn{text, rect, state, appearance ? appearance->align : ALIGN_TOP_LEFT});
        return wxRect(rect.GetPosition(), wxSize(static_cast<int>(text.length()) * m_Width, m_Height));
    }

    struct Drawn
    {
        wxString m_Text;
        wxRect m_Rect;
        eLinkState m_State;
        eAlign m_Align;
    };
    std::vector<Drawn> m_Drawn;
    // The texts measured, in order.
    std::vector<wxString> m_Measured;
    // Off: what is drawn and measured is not kept (benchmarks).
    bool m_KeepDrawn = true;
    int m_Measurements = 0;
    int m_Width;
    int m_Height;
};

// A mouse event at a point of the window.
inline wxMouseEvent MouseAt(wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    return event;
}

// The runs of a fitted chain as "text@x,y" joined by "|"; a run that ends
// its line is followed by "/".
inline wxString DescribeRuns(const FittedText* first)
{
    wxString text;
    for (const FittedText* run = first; run; run = run->m_Next)
    {
        if (!text.empty())
            text += "|";
        text += wxString::Format("%s@%i,%i", run->m_Text, run->m_Position.x, run->m_Position.y);
        if (run->m_LineEnd)
            text += "/";
    }
    return text;
}

// The core services with a control window that keeps posted actions.
class ItemTestEnvironment
{
public:
    ItemTestEnvironment()
    {
        SetCoreServices(&m_Core);
        m_Core.m_ControlWindow = &m_Control;
    }
    ~ItemTestEnvironment() { SetCoreServices(nullptr); }

    FakeCoreServices m_Core;
    FakeControlWindow m_Control;
    FakeItemServices m_Services;
    FakeItemWindow m_Window;
    TestSkin m_Skin;
};

// The least item: draws nothing.
class PlainItem : public CItem
{
public:
    PlainItem(CSkin* skin, IItemWindow* window, const wxString& id = wxEmptyString) : CItem(skin, window)
    {
        SetID(id);
    }
    explicit PlainItem(const PlainItem* other) : CItem(other) {}
    CItem* Duplicate() const override { return new PlainItem(this); }
    wxRect Draw(wxBitmap&) override { return wxRect(); }
};

// Runs the window's layout passes over its item list, as the item container
// window does: width and height -1 while the window has none (then they
// come from the items, 100 when they give nothing). Returns the window's
// size; firstPass receives the results of the width pass.
inline wxSize LayOutItems(const std::vector<CItem*>& items, int width, int height,
                          std::vector<int>* firstPass = nullptr)
{
    for (CItem* item : items)
        item->Create(false);
    for (CItem* item : items)
    {
        item->CalculateWidth();
        item->CalculateHeight();
    }
    CItem* previous = nullptr;
    if (width == -1)
    {
        int widest = 0;
        for (CItem* item : items)
        {
            const int result = item->CalculateX(-1, previous);
            if (firstPass)
                firstPass->push_back(result);
            widest = std::max(widest, result + item->GetExtraArea(CItem::EXTRA_RIGHT));
            previous = item;
        }
        width = widest < 1 ? 100 : widest;
    }
    int tallest = height;
    previous = nullptr;
    for (CItem* item : items)
    {
        item->CalculateX(width, previous);
        tallest = std::max(tallest, item->CalculateY(height, previous) + item->GetExtraArea(CItem::EXTRA_BOTTOM));
        previous = item;
    }
    height = tallest < 1 ? 100 : tallest;
    previous = nullptr;
    for (CItem* item : items)
    {
        item->CalculateY(height, previous);
        previous = item;
    }
    for (CItem* item : items)
    {
        item->Initialize(wxSize(width, height));
        item->AddStandardTooltip();
    }
    return wxSize(width, height);
}

// How often the text occurs in the whole.
inline int Occurrences(const wxString& whole, const wxString& text)
{
    int count = 0;
    for (size_t at = whole.find(text); at != wxString::npos; at = whole.find(text, at + text.length()))
        count++;
    return count;
}
