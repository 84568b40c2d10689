/*
 * Lays out, draws and refreshes a skin window made of items. Initialize turns the sizes from the
 * skin, the layout store and the items into one window size. RedrawWindow then either draws
 * through RedrawContents or, in Copy mode, first posts a request for a fresh desktop copy. A
 * one-second timer polls the items and starts periodic redraws, while RequestRedraw and
 * RequestLayout put work off so that callers never redraw from within their own code. The window
 * owns its items, its standard tooltips and its two start-up actions, and it holds the table of
 * placeholder values used in texts and action arguments.
 */
#include "WindowContainer.h"

#include "Action.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "ImageTools.h"
#include "Item.h"
#include "ItemEdit.h"
#include "ItemServices.h"
#include "Log.h"
#include "SkinData.h"
#include "WindowAlarm.h"
#include "WindowManager.h"
#include "WindowServices.h"
#include "WindowTooltip.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include <algorithm>

// One picture shared by every container, loaded by the first one constructed.
wxBitmap CWindowContainer::c_ResizeImage;

namespace
{
// The resize picture is looked for once per run; a missing one leaves
// resizing without its feedback drawing.
bool c_ResizeImageTried = false;

// For the wide-character log formats. The pointer is only good while the string passed in lives,
// so use it within the same statement and don't store it.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// How a skin set ends its windows when the application's services are not
// registered.
class CPlainWindowDeleter : public ISkinWindowDeleter
{
public:
    // The three overloads delete through the concrete window type, so the caller needs no cast.
    void DeleteWindow(CWindowTooltip* window) override { delete window; }
    void DeleteWindow(CWindowAlarm* window) override { delete window; }
    void DeleteWindow(CWindowContainer* window) override { delete window; }
};

// Has no state and lives as long as the program, so its address can be registered and left there.
CPlainWindowDeleter c_PlainWindowDeleter;
} // namespace

CWindowContainer::CWindowContainer(const wxString& windowId, CSkin* skin) : CWindowBase(windowId, skin)
{
    // Only fills an empty place: a deleter that is already registered stays in force.
    if (!GetSkinWindowDeleter())
        SetSkinWindowDeleter(&c_PlainWindowDeleter);
    // SetOwner without an id gives each timer a fresh id. The Bind calls below filter on that id,
    // so they must come after it; otherwise a handler would not be tied to its own timer.
    m_PaintTimer.SetOwner(this);
    m_RedrawTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CWindowContainer::OnPaintTimer, this, m_PaintTimer.GetId());
    Bind(wxEVT_TIMER, &CWindowContainer::OnRedrawTimer, this, m_RedrawTimer.GetId());
    if (!c_ResizeImage.IsOk() && !c_ResizeImageTried)
    {
        // Set before the load, so a failed load is not repeated for each new window.
        c_ResizeImageTried = true;
        c_ResizeImage = CImageTools::LoadBitmapFromResources("resize-area.png", false);
    }
    // Makes the skin and window placeholders available before Initialize runs; WIDTH and HEIGHT
    // are added there.
    ResetSubstitutes();
}

CWindowContainer::~CWindowContainer()
{
    // Timers stop before anything is deleted, because their handlers walk the items. The native
    // window is a member of the base class and so outlives this body, which lets items release
    // what they placed in it.
    m_PaintTimer.Stop();
    m_RedrawTimer.Stop();
    Unbind(wxEVT_TIMER, &CWindowContainer::OnPaintTimer, this, m_PaintTimer.GetId());
    Unbind(wxEVT_TIMER, &CWindowContainer::OnRedrawTimer, this, m_RedrawTimer.GetId());
    // Items first: an edit item's field lives in the native window.
    for (CItem* item : m_Items)
        delete item;
    m_Items.clear();
    m_EditItem = nullptr;
    for (StandardTooltip* tooltip : m_StandardTooltips)
        delete tooltip;
    delete m_CreateAction;
    delete m_InitializeAction;
}

// ---- items ----

void CWindowContainer::AddItem(CItem* item)
{
    // Takes ownership: the destructor deletes the item. Null is ignored, so the loops over m_Items
    // need no null check.
    if (item)
        m_Items.push_back(item);
}

CItem* CWindowContainer::FindItem(const wxString& id)
{
    // Asks the items in the order they were added, and the first match wins when an id occurs
    // twice. The result is what FindID returns, which need not be the item asked.
    for (CItem* item : m_Items)
        if (CItem* found = item->FindID(id))
            return found;
    return nullptr;
}

TooltipClient* CWindowContainer::GetToolTip(const wxPoint& point)
{
    // The first visible item with a tooltip at the point wins, in the order of adding. Hidden
    // items are skipped, so they show no tooltip.
    for (CItem* item : m_Items)
        if (item->IsVisible())
            if (TooltipClient* tooltip = item->GetToolTip(point))
                return tooltip;
    return nullptr;
}

void CWindowContainer::AddStandardTooltip(const wxString& text, const wxRect& rect)
{
    // The text is translated here, once. After a change of language the stored text stays as it is
    // until Initialize clears the list and the items add theirs again.
    m_StandardTooltips.push_back(new StandardTooltip{wxGetTranslation(text), rect});
}

wxString CWindowContainer::GetStandardTooltipText(const wxPoint& point) const
{
    // Where rectangles overlap, the one added first answers; a point outside all of them gives an
    // empty string.
    for (const StandardTooltip* tooltip : m_StandardTooltips)
        if (tooltip->m_Rect.Contains(point))
            return tooltip->m_Text;
    return wxString();
}

bool CWindowContainer::RedrawOnMonthChange()
{
    for (CItem* item : m_Items)
        if (item->RedrawOnMonthChange())
            return true;
    return false;
}

CNativeEditControl* CWindowContainer::CreateEditControl(const wxRect& rect, CItemEdit* item)
{
    return m_Impl.CreateEditControl(rect, item);
}

void CWindowContainer::PopupMenu(wxMenu* menu, int x, int y)
{
    // Converts the point between drawing and window scale first, since the base class expects a
    // point of the native window.
    const wxPoint point = CUtil::GetScaledPosition(wxPoint(x, y), this, false);
    CWindowBase::PopupMenu(menu, point.x, point.y);
}

// ---- layout ----

void CWindowContainer::GatherData()
{
    for (CItem* item : m_Items)
        item->GatherData();
}

bool CWindowContainer::GatherDataUntil(std::chrono::steady_clock::time_point until)
{
    // Stops at the first item that doesn't finish by the deadline, leaving those after it unasked.
    // The next call starts again from the first item, so false means "call again", not "failed".
    for (CItem* item : m_Items)
        if (!item->GatherDataUntil(until))
            return false;
    return true;
}

bool CWindowContainer::ShowsChanged(const StoreChanges& changes)
{
    // Without items or a size there is nothing to judge by, so the answer is that a change may
    // show.
    if (m_Items.empty() || m_Size == wxSize(0, 0))
        return true;
    // Every item is asked: one that gathers ahead gathers now, whatever
    // the items before it answered.
    bool shows = false;
    // The call stands left of the "||" on purpose: the other way round, the first true would skip
    // the remaining items.
    for (CItem* item : m_Items)
        shows = item->ShowsChanged(changes) || shows;
    // A script run at every redraw may show anything of the store.
    return shows || m_LuaHandlers.count(static_cast<int>(LUA_EVENT_WINDOW_REDRAW)) != 0;
}

// Runs the whole layout in a fixed order: wanted size, item creation, measuring, positions, final
// size, scaling, then timers. Each step uses results of the one before. It can run again on the
// same window, so it drops the old standard tooltips and sets the placeholders anew.
bool CWindowContainer::Initialize(bool reExpand)
{
    IWindowServices* services = GetWindowServices();
    CConfig* config = GetCoreConfig();
    const wxString skin = GetSkinName();

    if (Setting(&CConfig::m_UseWindowNames, true))
        m_Impl.SetTitle(m_WindowID + " .:. " + (services ? services->GetWindowTitle() : wxString()));

    for (StandardTooltip* tooltip : m_StandardTooltips)
        delete tooltip;
    m_StandardTooltips.clear();

    SendLuaEvent(LUA_EVENT_WINDOW_INITIALIZED, CStringMap());

    // The size the skin or the layout store asks for (-1: none).
    int width = m_SkinSize.x;
    // Mode 0 resizes vertically, 1 horizontally, 2 both ways, and 3 not at all. A stored size
    // counts only in a direction that can be resized and for which the skin gives a size: skin 200
    // x 100, mode 1 and stored 300 x 150 give 300 x 100.
    int height = m_SkinSize.y;
    if (m_ResizeMode != 3)
    {
        const bool horizontal = m_ResizeMode == 1 || m_ResizeMode == 2;
        const bool vertical = m_ResizeMode == 0 || m_ResizeMode == 2;
        if (width == -1 && horizontal)
            CLog::WarningArgs(L"The window %s does not have width. Resizing will not work.", W(m_WindowID));
        if (height == -1 && vertical)
            CLog::WarningArgs(L"The window %s does not have height. Resizing will not work.", W(m_WindowID));
        CWindowManager* store = services ? services->GetWindowManager() : nullptr;
        if (store)
        {
            const wxSize stored = store->GetSize(skin, m_WindowID);
            if (width != -1 && horizontal && stored.x != -1)
                width = stored.x;
            if (height != -1 && vertical && stored.y != -1)
                height = stored.y;
        }
    }
    // The minimum also replaces an unset size. A width of -1 with a minimum of 100 becomes 100,
    // and the width is then no longer derived from the items.
    if (m_MinSize.x >= 1)
        width = std::max(width, m_MinSize.x);
    if (m_MinSize.y >= 1)
        height = std::max(height, m_MinSize.y);
    const wxSize limited = LimitSize(wxSize(width, height), m_WindowID);
    width = limited.x;
    height = limited.y;

    // Must come before the items are created, so that the values are in the table by then. They
    // are unscaled, and -1 when the size is still to be derived.
    SetSubstitute("WIDTH", wxString::Format("%i", width));
    SetSubstitute("HEIGHT", wxString::Format("%i", height));

    for (CItem* item : m_Items)
        item->Create(reExpand);
    // A separate loop, so every item exists before the first is measured.
    for (CItem* item : m_Items)
    {
        item->CalculateWidth();
        item->CalculateHeight();
    }

    // With no width given, the items are placed once with -1 and the furthest right edge counts.
    // Items that return 120 and 180, with extra areas of 0 and 5, give 185. Each item gets its
    // predecessor, since its position may depend on it.
    int layoutWidth = width;
    if (width == -1 && !m_Items.empty())
    {
        layoutWidth = -1;
        CItem* previous = nullptr;
        for (CItem* item : m_Items)
        {
            layoutWidth = std::max(layoutWidth, item->CalculateX(-1, previous) + item->GetExtraArea(CItem::EXTRA_RIGHT));
            previous = item;
        }
    }
    if (layoutWidth < 1)
    {
        CLog::WarningArgs(L"Window \"%s\" doesn't have any width. Using the default value.", W(m_WindowID));
        layoutWidth = config ? config->m_DefaultSizeX.m_Value : 200;
    }

    // Starts from the given height and grows to the lowest item edge. This pass also fixes the X
    // positions with the final layout width, replacing those found while measuring.
    int naturalHeight = height;
    {
        CItem* previous = nullptr;
        for (CItem* item : m_Items)
        {
            item->CalculateX(layoutWidth, previous);
            naturalHeight =
                std::max(naturalHeight, item->CalculateY(height, previous) + item->GetExtraArea(CItem::EXTRA_BOTTOM));
            previous = item;
        }
    }
    if (naturalHeight < 1)
    {
        CLog::WarningArgs(L"Window \"%s\" doesn't have any height. Using the default value.", W(m_WindowID));
        naturalHeight = config ? config->m_DefaultSizeY.m_Value : 200;
    }
    {
        // Y is calculated a second time because the first pass may have run with a height of -1;
        // now the real height is known.
        CItem* previous = nullptr;
        for (CItem* item : m_Items)
        {
            item->CalculateY(naturalHeight, previous);
            previous = item;
        }
    }

    // A given side wins over the derived one, even if items reach beyond it: height 100 with items
    // down to 140 still gives 100.
    wxSize size = LimitSize(wxSize(width < 1 ? layoutWidth : width, height < 1 ? naturalHeight : height), m_WindowID);
    if (size.x < 1 && size.y < 1)
    {
        CLog::Message("Unable to initialize the window: The window does not have a proper size");
        return false;
    }

    for (CItem* item : m_Items)
        item->Initialize(size);
    for (CItem* item : m_Items)
        item->AddStandardTooltip();

    // Items are laid out and drawn at this size; only the native window gets the scaled one. The
    // product is formed in 64 bits to avoid overflow, and the division cuts fractions: 333 at 150
    // % gives 499.
    m_UnscaledSize = size;
    const int scale = CUtil::GetWindowScale(skin, m_WindowID);
    if (scale != 100)
        size = wxSize(static_cast<int>(static_cast<long long>(size.x) * scale / 100),
                      static_cast<int>(static_cast<long long>(size.y) * scale / 100));
    SetSize(size);

    const long long now = CClock::Millis();
    // The window's own rate takes precedence. Otherwise the smallest positive item rate is used:
    // 0, 5000 and 1000 give 1000. A rate already found is kept when Initialize runs again, and 0
    // means no periodic redraw.
    if (m_UpdateRate != -1)
    {
        m_EffectiveRate = m_UpdateRate;
        m_NextRedrawTime = now + m_EffectiveRate;
    }
    else if (m_EffectiveRate == 0)
    {
        for (CItem* item : m_Items)
        {
            const int rate = item->GetUpdateRate();
            if (rate > 0 && (m_EffectiveRate == 0 || rate < m_EffectiveRate))
                m_EffectiveRate = rate;
        }
        if (m_EffectiveRate > 0)
            m_NextRedrawTime = now + m_EffectiveRate;
    }
    CLog::DebugArgs(L"Update rate for window %s set to %i", W(m_WindowID), m_EffectiveRate);

    IItemServices* items = GetItemServices();
    if (m_InitializeAction && items)
        items->ExecuteAction(m_InitializeAction);

    // Periodic redraws are checked only on these ticks, so a rate of 1500 ms comes due at the
    // second tick, after about 2000 ms.
    m_PaintTimer.Start(1000);
    return size.x > 0 || size.y > 0;
}

void CWindowContainer::SetSize(const wxSize& size)
{
    // OnSize is called directly rather than through a posted event, so its work is done when
    // SetSize returns.
    CWindowBase::SetSize(size);
    wxSizeEvent event(size, 0);
    OnSize(event);
}

// ---- drawing ----

void CWindowContainer::RedrawWindow(bool rebuildTooltips, bool force)
{
    if (GetTransparencyMode() == TRANSPARENCY_COPY &&
        (force || !m_DesktopCopy.IsOk() || m_DesktopCopy.GetWidth() != m_Size.x ||
         m_DesktopCopy.GetHeight() != m_Size.y))
    {
        // The copy must be taken while the window does not cover the
        // desktop: hide, let the desktop repaint, then copy and show.
        m_DesktopCopy = wxBitmap();
        // Posted, not handled here, so control gets back to the event loop first. Nothing is drawn
        // in this call.
        wxCommandEvent event(wxEVT_DELAYED_REDRAW, 0);
        event.SetInt(1);
        AddPendingEvent(event);
        return;
    }
    // Only the plain hidden state skips drawing. A window hidden by SmartWindows goes on, because
    // its items are asked during the redraw whether it should come back.
    if (m_State == WINDOW_STATE_HIDDEN)
        return;
    wxStopWatch watch;
    RedrawContents(rebuildTooltips);
    CLog::DebugArgs(L"Redrawing window %s took %i ms (%i, %i)", W(m_WindowID), static_cast<int>(watch.Time()),
                    rebuildTooltips ? 1 : 0, force ? 1 : 0);
}

void CWindowContainer::RedrawContents(bool rebuildTooltips)
{
    m_DrawCount++;
    SendLuaEvent(LUA_EVENT_WINDOW_REDRAW, CStringMap());

    // Unscaled, like the items' coordinates. During a drag the larger of the old and the dragged
    // size is taken per side, so the feedback drawing fits; otherwise the dragged size is 0 x 0
    // and has no effect.
    wxBitmap bitmap = CImageTools::CreateBitmap(std::max(m_UnscaledSize.x, m_ResizeSize.x),
                                                std::max(m_UnscaledSize.y, m_ResizeSize.y), 0);
    if (!bitmap.IsOk())
        return;

    if (m_Resizing && c_ResizeImage.IsOk())
    {
        wxArrayInt margins;
        for (int i = 0; i < 4; ++i)
            margins.Add(2);
        CItem::DrawBitmap(&c_ResizeImage, ALIGN_TOP_LEFT, SCALING_TILE, margins, bitmap,
                          wxRect(0, 0, m_ResizeSize.x, m_ResizeSize.y), 0);
    }
    else
    {
        const bool outline = Setting(&CConfig::m_AddSkinRectangles, false);
        IItemServices* services = GetItemServices();
        // Old tooltips are cleared even when ShowTooltips is off, so switching the setting off
        // removes those that are already there.
        const bool tooltips = rebuildTooltips && services && services->HasTooltipWindow();
        const bool showTooltips = tooltips && Setting(&CConfig::m_ShowTooltips, true);
        for (CItem* item : m_Items)
        {
            if (!item->IsVisible())
                continue;
            const wxRect drawn = item->Draw(bitmap);
            if (outline)
            {
                CImageTools::AddRectangle(drawn, wxColour(128, 0, 128, 255), bitmap);
                CImageTools::AddRectangle(item->GetRect(), wxColour(255, 0, 255, 255), bitmap);
            }
            if (tooltips)
            {
                item->ClearTooltips();
                if (showTooltips)
                    item->AddTooltips();
            }
        }
    }

    // With no fade to bring the opacity up, it is set at once, before SetTransparency shows the
    // drawing.
    if (IsNativeTransparency() && m_FadeDuration == 0)
        m_CurrentAlpha = m_NormalAlpha;
    SetTransparency(bitmap);

    // SmartWindows: the first item that wants the window shown decides;
    // otherwise one that wants it hidden hides it.
    if (Setting(&CConfig::m_SmartWindows, false) && m_State != WINDOW_STATE_TODAY && !m_Items.empty())
    {
        bool hide = false;
        for (CItem* item : m_Items)
        {
            // 2 asks for showing and 1 for hiding. Returning at the first 2 overrides an earlier
            // 1, so wishes of 1 and 2 leave the window shown. Only a smart-hidden window is
            // brought back; one hidden otherwise stays hidden.
            const int wish = item->GetSmartHideStatus();
            if (wish == 2)
            {
                if (m_State == WINDOW_STATE_SMART_HIDDEN)
                    ShowWindow(true);
                return;
            }
            hide = hide || wish == 1;
        }
        if (hide)
        {
            WillHide();
            m_Impl.Show(false);
            // A state of its own, so that later redraws still reach this check.
            m_State = WINDOW_STATE_SMART_HIDDEN;
        }
    }
}

// ---- timers ----

void CWindowContainer::OnPaintTimer(wxTimerEvent&)
{
    if (m_PointerLeft)
    {
        // Lets items drop their hover states after the pointer left.
        wxMouseEvent move(wxEVT_NULL);
        move.SetPosition(m_Impl.ScreenToClient(wxGetMousePosition()));
        // The flag stays set while the move is handled: a pointer that is
        // still inside the window's rectangle left it for a window above it
        // (an editor), and opens no tooltip there.
        OnMouseMove(move);
        m_PointerLeft = false;
    }

    // Every item gets its tick, and the combined result decides on one redraw instead of one per
    // item.
    eEventResult result = EVENT_NONE;
    for (CItem* item : m_Items)
        result = CItem::CombineEventResult(result, item->OnTimer());

    const long long now = CClock::Millis();
    if (m_NextRedrawTime != 0 && now >= m_NextRedrawTime)
    {
        // Counted from now rather than from the missed time, so a long pause leads to one redraw
        // and not to a series.
        m_NextRedrawTime = now + m_EffectiveRate;
        RedrawWindow(false, false);
        return;
    }
    IWindowServices* services = GetWindowServices();
    if (result == EVENT_REDRAW_3 || result == EVENT_REDRAW)
        RedrawWindow(false, false);
    else if (result == EVENT_REDRAW_MONTH && services)
        services->RedrawAll(false, true);
    else if (result == EVENT_REDRAW_ALL && services)
        services->RedrawAll(false, false);
}

void CWindowContainer::OnRedrawTimer(wxTimerEvent&)
{
    RedrawWindow(false, false);
}

void CWindowContainer::RequestLayout()
{
    // From the main loop, not from within the caller. Only this window is
    // laid out again, placed where a redraw of all would place it, while it
    // is still one of the skin's windows (found by its address, which is
    // only compared: it may be gone by then); every window otherwise.
    const CWindowContainer* requester = this;
    // Without an application object there is no loop to queue on, and the request is dropped.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter(
            [requester]
            {
                IWindowServices* services = GetWindowServices();
                if (!services)
                    return;
                SkinData* skins = services->GetSkinData();
                CWindowContainer* window = nullptr;
                if (skins)
                    for (CWindowContainer* candidate : skins->m_Windows)
                        if (candidate == requester)
                            window = candidate;
                if (window)
                    services->RedrawWindow(window);
                else
                    services->RedrawAll(false, false);
            });
}

void CWindowContainer::RequestRedraw()
{
    // Gathers requests. The running timer is not restarted, so steady requests cannot push the
    // redraw back: those at 0, 20 and 40 ms share one redraw at about 50 ms.
    if (!m_RedrawTimer.IsRunning())
        m_RedrawTimer.StartOnce(50);
}

// ---- substitutes and start-up actions ----

void CWindowContainer::ResetSubstitutes()
{
    // Also drops WIDTH, HEIGHT and other values set since; Initialize puts the two sizes back.
    m_Substitutes.clear();
    m_Substitutes["#SKIN#"] = GetSkinName();
    m_Substitutes["#WINDOW#"] = GetWindowKey();
    CConfig* config = GetCoreConfig();
    // The setting is a percentage: 150 with a DPI scale of 2 gives 3. Zero or less counts as 1, so
    // that the scale never vanishes.
    double fontScale = config ? config->m_FontScale.Get(wxString(), wxString()) / 100.0 : 1.0;
    if (fontScale <= 0)
        fontScale = 1;
    m_Substitutes["#SCALE#"] = CUtil::FromDouble(CUtil::GetDPIScale() * fontScale);
}

void CWindowContainer::SetSubstitute(const wxString& key, const wxString& value)
{
    m_Substitutes[key] = value;
}

void CWindowContainer::ReplaceSubstitutes(wxString& text) const
{
    // Replaces placeholders anywhere in the text, adding the "#" signs around the key: with WIDTH
    // set to 300, "#WIDTH#" becomes "300".
    for (const CStringMap::value_type& entry : m_Substitutes)
        text.Replace("#" + entry.first + "#", entry.second);
}

void CWindowContainer::ReplaceSubstitutes(Action* action) const
{
    if (!action)
        return;
    // Here a whole argument must equal a key; one that merely contains it is passed on unchanged.
    // m_Arguments keeps the placeholders, so the action can be resolved again with newer values.
    action->m_SubstitutedArguments.clear();
    for (const wxString& argument : action->m_Arguments)
    {
        const CStringMap::const_iterator found = m_Substitutes.find(argument);
        action->m_SubstitutedArguments.Add(found != m_Substitutes.end() ? found->second : argument);
    }
}

void CWindowContainer::ResolveStartupArguments(Action* action) const
{
    if (!action)
        return;
    // Takes the values straight from the window instead of the table, and also knows "#ID#". It
    // runs when the action is set, so the results are fixed from then on.
    action->m_SubstitutedArguments.clear();
    for (size_t i = 0; i < action->m_Arguments.size(); ++i)
    {
        const wxString& argument = action->m_Arguments[i];
        CLog::DebugArgs(L"Parameter %i: '%s'", static_cast<int>(i), W(argument));
        if (argument == "#WINDOW#")
            action->m_SubstitutedArguments.Add(GetWindowKey());
        else if (argument == "#ID#")
            action->m_SubstitutedArguments.Add(m_WindowID);
        else if (argument == "#SKIN#")
            action->m_SubstitutedArguments.Add(GetSkinName());
        else
            action->m_SubstitutedArguments.Add(argument);
    }
}

void CWindowContainer::SetCreateAction(Action* action)
{
    // The window takes ownership and deletes the action it held before. Null just clears it. Don't
    // pass the action that is already held, as it would be deleted and then kept.
    ResolveStartupArguments(action);
    delete m_CreateAction;
    m_CreateAction = action;
}

void CWindowContainer::SetInitalizeAction(Action* action)
{
    // Same ownership rule as SetCreateAction; Initialize executes this action on each successful
    // layout, after the size is set.
    ResolveStartupArguments(action);
    delete m_InitializeAction;
    m_InitializeAction = action;
}

void CWindowContainer::BringAllWindowsOnTop()
{
    IWindowServices* services = GetWindowServices();
    SkinData* data = services ? services->GetSkinData() : nullptr;
    if (!data)
        return;
    // Only windows on the screen are raised; hidden and smart-hidden ones are left alone. The
    // Today window has a shown state of its own, so both states are accepted for it below.
    for (CWindowContainer* window : data->m_Windows)
        if (window->GetState() == WINDOW_STATE_SHOWN)
            window->KeepAbove(nullptr);
    if (data->m_Today &&
        (data->m_Today->GetState() == WINDOW_STATE_SHOWN || data->m_Today->GetState() == WINDOW_STATE_TODAY))
        data->m_Today->KeepAbove(nullptr);
    // The alarm window rises too when it is not kept on top anyway.
    CConfig* config = GetCoreConfig();
    if (data->m_Alarm && data->m_Alarm->GetState() == WINDOW_STATE_SHOWN &&
        !(config && config->m_KeepAlarmOnTop.m_Value))
        data->m_Alarm->KeepAbove(nullptr);
}
