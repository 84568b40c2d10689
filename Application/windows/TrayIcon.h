#pragma once

#include "Util.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/taskbar.h>
#include <wx/timer.h>

class CSkin;
class wxMenu;

// Where a tray icon's picture goes. The menu-bar icon hands it to the
// toolkit's task-bar icon; tests put a recorder in place so that the icon's
// logic runs without a tray.
class ITrayIconSink
{
public:
    virtual ~ITrayIconSink() = default;
    // dock: the call comes from the Dock icon.
    virtual void SetIcon(bool dock, const wxBitmap& image, const wxString& tooltip) = 0;
    virtual void RemoveIcon(bool dock) = 0;
    // Whether the desktop has a tray that shows the icon.
    virtual bool IsTrayAvailable() const { return true; }
};

// The program's icon in the desktop's tray (the menu-bar status item) and
// its Dock icon. Both show a number drawn from the active skin (the day of
// the month or the week number, as the frame of a bitmap element); the
// menu-bar icon adds an overlay while a calendar is offline or
// synchronizing and carries a tooltip text with the date and the calendars'
// states. Clicks run the skin's tray actions or bring the skin windows up;
// the right button opens the program menu.
//
// One toolkit tray icon only: the Dock icon is a stand-in that keeps its
// state (picture, text, installed) and shows nothing. Main thread only.
class CTrayIcon : public wxTaskBarIcon
{
public:
    enum
    {
        TIMER_ANIMATION = 307,
    };
    // Status bits of a calendar.
    enum
    {
        STATUS_OFFLINE = 1,
        STATUS_SYNCHRONIZING = 2,
    };

    explicit CTrayIcon(bool dock);
    ~CTrayIcon() override;

    // Keeps the skin and loads the two overlays from the resource archive
    // (a missing one stays empty).
    void Initialize(CSkin* skin);
    // The skin element the menu-bar icon shows.
    void SetElementName(const wxString& name) { m_ElementName = name; }
    const wxString& GetElementName() const { return m_ElementName; }
    CSkin* GetSkin() const { return m_Skin; }

    // Works out today's number and installs the icon.
    void UpdateIcon(bool force);
    void UpdateIcon(int number, bool force);
    // The day of the month, or with TrayContent 1 the week number of the
    // week that the first weekday starts (WeekNumberDelta weeks on).
    static int CalculateNumber(const wxDateTime& now);
    wxString GetIconText();
    // The element's frame with the status overlay in its bottom-left
    // corner; an empty bitmap without that frame.
    wxBitmap CreateTrayImage();
    void SetStatus(int status, const wxString& calendar);
    // This desktop does not report where the icon is: always (-1, -1).
    wxPoint GetIconPos() const { return wxPoint(-1, -1); }
    bool RemoveIcon() override;
    // The program's menu for the toolkit to show on a right click. The
    // toolkit leaves this menu alone: it goes back to the program after the
    // pop-up, which returns the script items the menu borrowed and deletes it.
    wxMenu* GetPopupMenu() override;

    int GetNumber() const { return m_Number; }
    bool IsDock() const { return m_Dock; }
    bool IsInstalled() const { return m_Installed; }
    // Whether a user can see and click the icon: the menu-bar icon once it
    // is installed on a desktop that has a tray; the Dock stand-in never.
    bool IsSeenByUser() const;
    bool IsOffline() const { return m_Offline; }
    bool IsSynchronizing() const { return m_Synchronizing; }
    int GetAnimationFrame() const { return m_AnimationFrame; }
    bool IsAnimating() const { return m_AnimationTimer.IsRunning(); }
    const wxBitmap& GetInstalledImage() const { return m_Image; }
    const wxString& GetInstalledText() const { return m_Text; }

    // Tests: the sink that receives the pictures (null: the toolkit).
    static void SetIconSink(ITrayIconSink* sink);

    // ---- events ----

    void OnMouseMove(wxTaskBarIconEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnRightDown(wxTaskBarIconEvent& event);
    void OnLeftDblClick(wxTaskBarIconEvent& event);
    void OnRightDblClick(wxTaskBarIconEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // Posts a menu command to the control window.
    void OnMenuCallback(int id);

private:
    // Hands the menu of GetPopupMenu back to the program.
    void ReleaseMenu();
    // The skin variable of the section "TrayIcon"; empty without a skin.
    wxString ReadAction(const wxString& key) const;
    // Parses the action text and posts it to the control window; false for
    // an empty text.
    static bool PostAction(const wxString& text);
    void Install(const wxBitmap& image, const wxString& text);

    CSkin* m_Skin = nullptr; // not owned
    wxString m_ElementName;
    wxIcon m_Icon;
    int m_Number = 0;
    CIndexMap m_StatusMap;
    bool m_Offline = false;
    bool m_Synchronizing = false;
    wxBitmap m_OfflineOverlay;
    wxBitmap m_SyncOverlay;
    wxTimer m_AnimationTimer;
    int m_AnimationFrame = 0;
    long long m_CreationTime = 0;
    bool m_Dock;
    // The menu shown last, until it is handed back.
    wxMenu* m_Menu = nullptr;
    // What the icon shows (the Dock stand-in keeps it without showing it).
    bool m_Installed = false;
    wxBitmap m_Image;
    wxString m_Text;

    wxDECLARE_EVENT_TABLE();
};
