#pragma once

#include "Util.h"
#include "WindowContainer.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <map>
#include <memory>

class wxFileConfig;

// Window key -> rectangle (x, y, w, h; -1 = not stored), edge flags (CIndexMap), link.
// Ordered maps: the order of the groups decides ties in the nearest-size
// fallback, and an ordered map makes that order the same in every run.
typedef std::map<wxString, wxRect> CRectMap;
typedef std::map<wxString, CRectMap> CRectMapMap;
typedef std::map<wxString, CIndexMap> CIndexMapMap;
typedef std::map<wxString, wxString> CLinkMap;
typedef std::map<wxString, CLinkMap> CLinkMapMap;

// Edge flags of a window against the work area of its display.
enum eWindowEdge
{
    EDGE_LEFT = 1,
    EDGE_TOP = 2,
    EDGE_RIGHT = 4,
    EDGE_BOTTOM = 8,
    EDGE_DISPLAY_UNIT = 65536, // times the display index
};

// The window layout store: where every skin window stood and how large it
// was, per size of the primary display ("1920x1080") or in the shared group
// "Default", with the screen edges it touched and the window it hangs below.
// It owns the file "windows.ini" in the settings folder, the only code that
// reads or writes it. Writes change the maps and the file object at once;
// the file reaches the disk one second after the last write, written to a
// temporary file, flushed and renamed over the old one.
//
// Windows are named by skin name and window id; only the two link
// operations look at live windows. Main thread only.
class CWindowManager : public wxEvtHandler
{
public:
    CWindowManager();
    ~CWindowManager() override;
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Reads "windows.ini" anew (a missing file gives an empty store).
    void Reload();
    // Empties the maps; unsaved changes are written first.
    void Clear();
    // The current screen group becomes the primary display's "%ix%i".
    void UpdateScreenSize();
    const wxString& GetScreenGroup() const { return m_ScreenGroup; }

    bool HasValue(const wxString& skin, const wxString& id) const;
    wxPoint GetPosition(const wxString& skin, const wxString& id) const;
    wxSize GetSize(const wxString& skin, const wxString& id) const;
    void SetPosition(const wxString& skin, const wxString& id, const wxPoint& position);
    // The size is stored unscaled (divided by the window scale).
    void SetSize(const wxString& skin, const wxString& id, const wxSize& size);
    int GetEdge(const wxString& skin, const wxString& id) const;
    void SetEdge(const wxString& skin, const wxString& id, int edge);
    wxString GetLink(const wxString& skin, const wxString& id) const;
    void SetLink(const wxString& skin, const wxString& id, const wxString& link);

    // Recomputes Link and Edge of every visible window of the skin set.
    void UpdateWindowLinks();
    // The same over the given windows, in order.
    void UpdateWindowLinks(const CWindowArray& windows);
    // The window in the array that the given window hangs below; never the
    // window itself; null when none.
    CWindowContainer* GetLinkedWindow(const CWindowArray& windows, CWindowContainer* window) const;

    // "Default" when SaveWindowPosition is 2, else the current screen group.
    wxString GetGroup(const wxString& skin, const wxString& id) const;
    wxRect FindRect(const wxString& group, const wxString& key, bool fallback) const;
    int FindEdge(const wxString& group, const wxString& key) const;
    wxString FindLink(const wxString& group, const wxString& key) const;
    void UpdateRect(const wxString& group, const wxString& key, const wxRect& rect);
    void UpdateEdge(const wxString& group, const wxString& key, int edge);
    void UpdateLink(const wxString& group, const wxString& key, const wxString& link);

    // Writes the file now (the save timer's work). False when it failed.
    bool Flush();
    void OnTimer(wxTimerEvent& event);

    // The file this store reads and writes.
    wxString GetFileName() const;
    // Tests: the number of times the file was written.
    int GetWriteCount() const { return m_WriteCount; }
    bool IsSaveTimerRunning() const { return m_Timer.IsRunning(); }

private:
    static wxString MakeKey(const wxString& skin, const wxString& id) { return skin + "::" + id; }
    // Writes one entry of the window's group in the file object; starts the
    // save timer.
    template <class Value>
    void WriteEntry(const wxString& group, const wxString& key, const wxString& entry, const Value& value);
    void Touch();

    wxString m_ScreenGroup;
    CRectMapMap m_Rects;
    CIndexMapMap m_Edges;
    CLinkMapMap m_Links;
    std::unique_ptr<wxFileConfig> m_File;
    // The file object holds changes the disk does not have yet.
    bool m_Dirty = false;
    wxTimer m_Timer;
    int m_WriteCount = 0;
};
