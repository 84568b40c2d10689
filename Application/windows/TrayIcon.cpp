/*
 * Keeps the tray picture in step with the date, the skin and the calendars' states, and turns
 * clicks into actions. Updates from outside, status changes and the animation timer meet in
 * UpdateIcon, which picks the frame, adds the overlay and text, and passes both to Install.
 * Install records the state and then serves either the sink shared by the icons or the toolkit.
 * Initialize has to supply a skin first, since without one updates and clicks do nothing. The
 * program menu is borrowed for one pop-up and handed back by ReleaseMenu.
 */
#include "TrayIcon.h"

#include "Action.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "Item.h"
#include "ItemServices.h"
#include "Log.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowServices.h"
#include "WindowTooltip.h"

#include <wx/intl.h>
#include <wx/menu.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CTrayIcon, wxTaskBarIcon)
    EVT_TASKBAR_MOVE(CTrayIcon::OnMouseMove)
    EVT_TASKBAR_LEFT_DOWN(CTrayIcon::OnLeftDown)
    EVT_TASKBAR_RIGHT_DOWN(CTrayIcon::OnRightDown)
    EVT_TASKBAR_LEFT_DCLICK(CTrayIcon::OnLeftDblClick)
    EVT_TASKBAR_RIGHT_DCLICK(CTrayIcon::OnRightDblClick)
    EVT_MENU_RANGE(100, 1999, CTrayIcon::OnCommand)
    EVT_MENU_RANGE(4999, 5999, CTrayIcon::OnCommand)
    EVT_TIMER(CTrayIcon::TIMER_ANIMATION, CTrayIcon::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Shared by the Dock and the menu-bar icon and not owned; null sends the pictures to the toolkit.
ITrayIconSink* c_Sink = nullptr;

const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

wxEvtHandler* ControlWindow()
{
    ICoreServices* core = GetCoreServices();
    return core ? core->GetControlWindow() : nullptr;
}

// The bitmap of a frame of a skin's bitmap element; null when the element
// is missing, is no bitmap element or lacks the frame.
wxBitmap* ElementFrame(CSkin* skin, const wxString& name, int frame)
{
    if (!skin || name.empty())
        return nullptr;
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(skin->GetElement(name));
    return element ? CItem::GetFrameBitmap(element, frame) : nullptr;
}
} // namespace

CTrayIcon::CTrayIcon(bool dock)
    : wxTaskBarIcon(dock ? wxTBI_DOCK : wxTBI_CUSTOM_STATUSITEM), m_AnimationTimer(this, TIMER_ANIMATION),
      m_Dock(dock)
{
    // Start of the period in which OnMouseMove ignores the pointer.
    m_CreationTime = CClock::Millis();
}

CTrayIcon::~CTrayIcon()
{
    // The timer goes first so that no tick can draw an icon again while it is being taken down.
    m_AnimationTimer.Stop();
    ReleaseMenu();
    RemoveIcon();
}

void CTrayIcon::SetIconSink(ITrayIconSink* sink)
{
    c_Sink = sink;
}

void CTrayIcon::Initialize(CSkin* skin)
{
    m_Skin = skin;
    // Both pictures are the program's own, in the resource archive.
    m_SyncOverlay = CImageTools::LoadBitmapFromResources("sync.png", false);
    m_OfflineOverlay = CImageTools::LoadBitmapFromResources("offline.png", false);
}

// ---- the number and the picture ----

int CTrayIcon::CalculateNumber(const wxDateTime& now)
{
    CConfig* config = GetCoreConfig();
    // Without a configuration, or with another content setting than 1, the icon shows the day of
    // the month.
    if (!config || config->m_TrayContent.m_Value != 1)
        return now.GetDay();
    wxDateTime day = now;
    const int first = config->m_FirstWeekday.Get(wxString(), wxString());
    const int weekday = day.GetWeekDay();
    // Steps back to the start of the week. With first 1 (Monday) and a Wednesday (3), (1 - 3 + 7)
    // % 7 - 7 = 5 - 7 = -2 days. On the first weekday itself the formula would give -7, a whole
    // week too far, hence the test.
    if (weekday != first)
        day.Add(wxDateSpan::Days((first - weekday + 7) % 7 - 7));
    // The delta moves the date and not the finished number, so a shift over New Year gives a
    // proper week of the neighbouring year.
    day.Add(wxDateSpan::Weeks(config->m_WeekNumberDelta.Get(wxString(), wxString())));
    return day.GetWeekOfYear(wxDateTime::Monday_First);
}

void CTrayIcon::UpdateIcon(bool force)
{
    UpdateIcon(CalculateNumber(CClock::Now()), force);
}

void CTrayIcon::UpdateIcon(int number, bool force)
{
    // Kept even without a skin: CreateTrayImage picks its frame by this number, and status changes
    // and animation ticks redraw with it.
    m_Number = number;
    if (!m_Skin)
        return;
    CConfig* config = GetCoreConfig();

    if (m_Dock)
    {
        // Switching the Dock icon off also takes down one that is already installed.
        if (config && !config->m_ShowDockIcon.m_Value)
        {
            if (m_Installed)
                RemoveIcon();
            return;
        }
        wxBitmap* frame = ElementFrame(m_Skin, "default.trayicon.large", number);
        if (!frame || !frame->IsOk())
        {
            CLog::Message("CTrayIcon::UpdateIcon(): Unable to find the image \"default.trayicon.large\"");
            return;
        }
        RemoveIcon();
        Install(*frame, GetIconText());
        return;
    }

    // A missing configuration counts as "show".
    const bool show = !config || config->m_ShowTrayIcon.m_Value;
    if (show && !m_ElementName.empty())
    {
        const wxString text = GetIconText();
        const wxBitmap image = CreateTrayImage();
        // Removing first makes the toolkit add the icon anew; without force, the picture of the
        // installed icon is replaced in place, as the animation needs.
        if (force && m_Installed)
            RemoveIcon();
        Install(image, text);
        return;
    }
    if (show)
        CLog::MessageArgs(L"CTrayIcon::UpdateIcon(): Unable to find the image \"%s\"", W(m_ElementName));
    // Reached when the icon is switched off or no element name is set; an icon from an earlier
    // update must not stay behind.
    if (m_Installed)
        RemoveIcon();
}

wxBitmap CTrayIcon::CreateTrayImage()
{
    wxBitmap* frame = ElementFrame(m_Skin, m_ElementName, m_Number);
    if (!frame || !frame->IsOk())
        return wxBitmap();
    const wxSize size(frame->GetWidth(), frame->GetHeight());
    // The frame is copied into a new bitmap, because the overlay would otherwise be drawn into the
    // skin's own frame.
    wxBitmap image = CImageTools::CreateBitmap(size.x, size.y, 0);
    CImageTools::AlphaBlit(*frame, wxRect(size), image, wxRect(size), 0);
    if (m_Synchronizing && m_SyncOverlay.IsOk())
    {
        // The strip holds four animation frames, one below the other. With a strip 64 pixels high
        // each is 16 high, and frame 2 starts at y = 32. Synchronizing wins over offline when both
        // are set.
        const int height = m_SyncOverlay.GetHeight() / 4;
        const int width = m_SyncOverlay.GetWidth();
        CImageTools::AlphaBlit(m_SyncOverlay, wxRect(0, m_AnimationFrame * height, width, height), image,
                               wxRect(0, size.y - height, width, height), 0);
    }
    else if (m_Offline && m_OfflineOverlay.IsOk())
    {
        const wxSize overlay(m_OfflineOverlay.GetWidth(), m_OfflineOverlay.GetHeight());
        CImageTools::AlphaBlit(m_OfflineOverlay, wxRect(overlay), image,
                               wxRect(wxPoint(0, size.y - overlay.y), overlay), 0);
    }
    return image;
}

wxString CTrayIcon::GetIconText()
{
    CConfig* config = GetCoreConfig();
    wxString text = config ? config->m_TooltipFormat.m_Value : wxString();
    // The program's bare name gets the version and build number appended; other non-empty text is
    // taken as a date format and filled with the current time.
    if (text == "Vantorelle")
        text += wxString::Format(" v%i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR) +
                wxString::Format(".%i", VT_VERSION_PATCH) + wxString::Format(" b%i", VT_VERSION_BUILD);
    else if (!text.empty())
        text = CClock::Now().Format(CUtil::EncodeDateString(text));
    // One line for each calendar with a status bit set; a calendar with both bits is listed as
    // synchronizing, and one with status 0 adds nothing.
    for (const CIndexMap::value_type& entry : m_StatusMap)
    {
        if (entry.second & STATUS_SYNCHRONIZING)
            text += "\n" + entry.first + ": " + _("Synchronizing");
        else if (entry.second & STATUS_OFFLINE)
            text += "\n" + entry.first + ": " + _("Offline");
    }
    return text;
}

void CTrayIcon::Install(const wxBitmap& image, const wxString& text)
{
    // The state is recorded before the early returns, so the getters also answer for the Dock icon
    // and for a picture that went to the sink.
    m_Image = image;
    m_Text = text;
    m_Installed = true;
    if (c_Sink)
    {
        c_Sink->SetIcon(m_Dock, image, text);
        return;
    }
    // The Dock icon only keeps its state: this desktop gets one tray icon.
    if (m_Dock || !image.IsOk())
        return;
    m_Icon.CopyFromBitmap(image);
    wxTaskBarIcon::SetIcon(wxBitmapBundle(image), text);
}

bool CTrayIcon::IsSeenByUser() const
{
    if (m_Dock || !m_Installed)
        return false;
    return c_Sink ? c_Sink->IsTrayAvailable() : wxTaskBarIcon::IsAvailable();
}

bool CTrayIcon::RemoveIcon()
{
    const bool wasInstalled = m_Installed;
    // The flag is cleared before the sink is called, and the sink hears of a removal just when an
    // icon had been installed.
    m_Installed = false;
    if (c_Sink)
    {
        if (wasInstalled)
            c_Sink->RemoveIcon(m_Dock);
        return true;
    }
    if (!m_Dock && IsIconInstalled())
        wxTaskBarIcon::RemoveIcon();
    return true;
}

// ---- calendar states ----

void CTrayIcon::SetStatus(int status, const wxString& calendar)
{
    CConfig* config = GetCoreConfig();
    if (config && !config->m_ShowTrayStatusIcons.m_Value)
    {
        m_Offline = false;
        m_Synchronizing = false;
        return;
    }
    // The newest status replaces the calendar's former one, then the bits of the whole map are
    // joined. One calendar offline (1) and another synchronizing (2) give 3, so both flags are
    // set.
    m_StatusMap[calendar] = status;
    int all = 0;
    for (const CIndexMap::value_type& entry : m_StatusMap)
        all |= entry.second;
    m_Offline = (all & STATUS_OFFLINE) != 0;
    m_Synchronizing = (all & STATUS_SYNCHRONIZING) != 0;
    if (m_Synchronizing)
    {
        // Starting a running timer again would restart its 200 ms wait, and frequent status calls
        // could hold the animation still.
        if (!m_AnimationTimer.IsRunning())
            m_AnimationTimer.Start(200);
    }
    else
        m_AnimationTimer.Stop();
    UpdateIcon(m_Number, false);
}

void CTrayIcon::OnTimer(wxTimerEvent&)
{
    // Runs 0, 1, 2, 3 and back to 0, matching the four parts of the overlay strip.
    m_AnimationFrame = (m_AnimationFrame + 1) % 4;
    UpdateIcon(m_Number, false);
}

// ---- clicks and menus ----

wxString CTrayIcon::ReadAction(const wxString& key) const
{
    // Skin name, section and key together address the variable, so each skin has its own tray
    // actions.
    CConfig* config = GetCoreConfig();
    if (!m_Skin || !config)
        return wxString();
    return config->ReadVariable(m_Skin->GetSkinName(), "TrayIcon", key);
}

bool CTrayIcon::PostAction(const wxString& text)
{
    if (text.empty())
        return false;
    // Parsed like every other action; the control window runs it.
    Action* action = CUtil::ParseAction(text);
    // The parsed action belongs to this method, which deletes it once it is posted.
    CItem::PostAction(action);
    delete action;
    return true;
}

void CTrayIcon::OnLeftDown(wxTaskBarIconEvent&)
{
    if (!m_Skin)
        return;
    if (!PostAction(ReadAction("LeftClickAction")))
        CWindowContainer::BringAllWindowsOnTop();
}

// A right-click action of the skin replaces the menu. Otherwise the menu context is reset first,
// so the program menu does not work on a date or group left by an earlier menu. Where the skin has
// a double right-click action the event is not skipped, and a single click opens no menu that
// would get in the way of the second click.
void CTrayIcon::OnRightDown(wxTaskBarIconEvent& event)
{
    if (!m_Skin)
        return;
    if (PostAction(ReadAction("RightClickAction")))
        return;
    if (IItemServices* services = GetItemServices())
    {
        services->SetMenuDate(wxInvalidDateTime);
        if (ItemMenuContext* context = services->GetMenuContext())
        {
            context->m_MenuGrouping = static_cast<eTodoListSorting>(9);
            context->m_MenuGroupValue = wxVariant(wxString());
        }
    }
    // The toolkit's own handling opens the menu of CreatePopupMenu.
    if (ReadAction("DoubleRightClickAction").empty())
        event.Skip();
}

void CTrayIcon::OnLeftDblClick(wxTaskBarIconEvent&)
{
    if (!m_Skin)
        return;
    // "DoubleClickAction" has precedence; the left-button variable is read when that one is empty.
    if (!PostAction(ReadAction("DoubleClickAction")))
        PostAction(ReadAction("DoubleLeftClickAction"));
}

void CTrayIcon::OnRightDblClick(wxTaskBarIconEvent&)
{
    if (m_Skin)
        PostAction(ReadAction("DoubleRightClickAction"));
}

void CTrayIcon::OnCommand(wxCommandEvent& event)
{
    OnMenuCallback(event.GetId());
}

void CTrayIcon::OnMenuCallback(int id)
{
    // The id travels in a new pending event, so the command runs from the event loop after this
    // handler has returned, and is dropped without a control window.
    if (wxEvtHandler* control = ControlWindow())
    {
        wxCommandEvent command(wxEVT_MENU, id);
        control->AddPendingEvent(command);
    }
}

void CTrayIcon::OnMouseMove(wxTaskBarIconEvent&)
{
    IWindowServices* services = GetWindowServices();
    SkinData* data = services ? services->GetSkinData() : nullptr;
    if (!data || !data->m_Tooltip)
        return;
    // Movements in the first 15 seconds after construction are ignored; at 14,999 ms the handler
    // still returns, at 15,000 it goes on.
    if (CClock::Millis() - m_CreationTime < 15000)
    {
        CLog::Debug("CTrayIcon::OnMouseMove(): Mouse move handler ignored due to too short time since update.");
        return;
    }
    wxMouseEvent move(wxEVT_MOTION);
    const wxPoint pointer = wxGetMousePosition();
    // This is a screen position, as no window goes with it: the tooltip gets null for the window.
    move.SetPosition(pointer);
    data->m_Tooltip->MouseMove(nullptr, move);
}

wxMenu* CTrayIcon::GetPopupMenu()
{
    // A menu from an earlier pop-up goes back before a new one is made, since m_Menu can track one
    // menu at a time.
    ReleaseMenu();
    IWindowServices* services = GetWindowServices();
    m_Menu = services ? services->CreateProgramMenu() : nullptr;
    // The toolkit shows the menu modally and then returns; the menu goes
    // back afterwards.
    if (m_Menu)
        CallAfter(&CTrayIcon::ReleaseMenu);
    return m_Menu;
}

void CTrayIcon::ReleaseMenu()
{
    if (!m_Menu)
        return;
    wxMenu* menu = m_Menu;
    // Cleared before the menu is given away, so a later call, from the destructor for example,
    // finds nothing to release twice.
    m_Menu = nullptr;
    if (IWindowServices* services = GetWindowServices())
        services->DeleteWindowMenu(menu);
    else
        delete menu;
}
