/*
 * Keeps window layouts in three maps (rectangles, edges, links), each indexed first by screen
 * group and then by window key. Reload fills the maps from the file object; the getters then
 * answer from the maps alone. A setter changes the map and the file object side by side and
 * restarts the save timer, whose tick runs Flush. Flush saves the file object, not the maps, so a
 * value put in through an Update method alone does not reach the disk. Until the first Reload, and
 * after Clear, there is no file object and setters change only the maps.
 */
#include "WindowManager.h"

#include "Config.h"
#include "CoreServices.h"
#include "Displays.h"
#include "Log.h"
#include "SafeFile.h"
#include "SkinData.h"
#include "WindowServices.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cstdlib>

namespace
{
const wxRect c_NoRect(-1, -1, -1, -1);

// A group name "WxH" as two numbers; false for any other name.
bool ParseGroupSize(const wxString& group, int& width, int& height)
{
    // "1920x1080" gives 1920 and 1080. On any other count of values the two outputs stay as the
    // caller set them.
    const wxArrayInt values = CUtil::ParseInts(group, 'x');
    if (values.size() != 2)
        return false;
    width = values[0];
    height = values[1];
    return true;
}

bool IsWindowVisible(const CWindowContainer* window)
{
    CConfig* config = GetCoreConfig();
    // Without a configuration every window counts as visible.
    return !config || config->m_WindowVisible.Get(window->GetSkinName(), window->GetWindowID());
}
} // namespace

CWindowManager::CWindowManager()
{
    // SetOwner comes first because it settles the timer's id, which Bind needs to catch this
    // timer's events.
    m_Timer.SetOwner(this);
    Bind(wxEVT_TIMER, &CWindowManager::OnTimer, this, m_Timer.GetId());
    UpdateScreenSize();
}

CWindowManager::~CWindowManager()
{
    // Writes pending changes while the maps and the file object still exist; with auto-save
    // disabled, nothing else would save them at this point.
    Clear();
    Unbind(wxEVT_TIMER, &CWindowManager::OnTimer, this, m_Timer.GetId());
}

wxString CWindowManager::GetFileName() const
{
    ICoreServices* core = GetCoreServices();
    const wxString folder = core ? core->GetPath(PATH_SETTINGS) : wxString();
    // The name is appended without a separator, so the settings path has to end with one. With no
    // core services the name is relative to the working directory.
    return folder + "windows.ini";
}

void CWindowManager::Clear()
{
    m_Timer.Stop();
    // Must come before the reset, since Flush saves from the file object. The timer is already
    // stopped, so no tick follows for the emptied store.
    if (m_File && m_Dirty)
        Flush();
    m_File.reset();
    m_Rects.clear();
    m_Edges.clear();
    m_Links.clear();
}

void CWindowManager::Reload()
{
    Clear();
    const wxString path = GetFileName();
    CLog::MessageArgs(L"Windows file: %s", static_cast<const wchar_t*>(path.wc_str()));
    m_File = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, path, wxEmptyString,
                                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
    // The file is written by Flush only (temporary file, flush, rename),
    // never by the toolkit's own save when the object goes.
    m_File->DisableAutoSave();

    wxString group;
    long groupIndex = 0;
    for (bool moreGroups = m_File->GetFirstGroup(group, groupIndex); moreGroups;
         moreGroups = m_File->GetNextGroup(group, groupIndex))
    {
        // Enumeration works on the current path, so each level has to be restored before its next
        // GetNextGroup: ".." after a window, "/" after a screen group.
        m_File->SetPath("/" + group);
        wxString key;
        long keyIndex = 0;
        for (bool moreKeys = m_File->GetFirstGroup(key, keyIndex); moreKeys;
             moreKeys = m_File->GetNextGroup(key, keyIndex))
        {
            m_File->SetPath(key);
            const wxRect rect(m_File->ReadLong("X", -1), m_File->ReadLong("Y", -1), m_File->ReadLong("W", -1),
                              m_File->ReadLong("H", -1));
            UpdateRect(group, key, rect);
            long edge = 0;
            // Edge and Link enter the maps only when the file has them; a missing one later reads
            // as 0 or an empty text.
            if (m_File->Read("Edge", &edge))
                UpdateEdge(group, key, static_cast<int>(edge));
            wxString link;
            if (m_File->Read("Link", &link))
                UpdateLink(group, key, link);
            m_File->SetPath("..");
        }
        m_File->SetPath("/");
    }
    // Loading went through the Update methods, which neither mark the store dirty nor start the
    // timer, so reading a file does not cause it to be written back.
    m_Dirty = false;
}

void CWindowManager::UpdateScreenSize()
{
    const wxRect main = CDisplays::GetMainGeometry();
    // FindRect parses this name back into numbers, so the format has to stay in step with
    // ParseGroupSize.
    m_ScreenGroup = wxString::Format("%ix%i", main.width, main.height);
}

wxString CWindowManager::GetGroup(const wxString& skin, const wxString& id) const
{
    CConfig* config = GetCoreConfig();
    if (config && config->m_SaveWindowPosition.Get(skin, id) == 2)
        return "Default";
    return m_ScreenGroup;
}

bool CWindowManager::HasValue(const wxString& skin, const wxString& id) const
{
    const wxRect rect = FindRect(GetGroup(skin, id), MakeKey(skin, id), true);
    // One stored value is enough: (-1, -1, 300, 200) counts. Because the lookup may fall back, a
    // value kept for another screen size counts too.
    return rect.x != -1 || rect.y != -1 || rect.width != -1 || rect.height != -1;
}

wxPoint CWindowManager::GetPosition(const wxString& skin, const wxString& id) const
{
    // This tests the whole store, not this window. Once any rectangle is present, a window without
    // an entry gets -1, -1 and the older settings are no longer asked.
    if (m_Rects.empty())
    {
        // Nothing stored yet: older settings kept positions per window.
        CConfig* config = GetCoreConfig();
        return config ? config->GetDialogPosition(skin, id) : wxPoint(-1, -1);
    }
    return FindRect(GetGroup(skin, id), MakeKey(skin, id), true).GetPosition();
}

wxSize CWindowManager::GetSize(const wxString& skin, const wxString& id) const
{
    if (m_Rects.empty())
    {
        CConfig* config = GetCoreConfig();
        return config ? config->GetDialogSize(skin, id) : wxSize(-1, -1);
    }
    return FindRect(GetGroup(skin, id), MakeKey(skin, id), true).GetSize();
}

void CWindowManager::SetPosition(const wxString& skin, const wxString& id, const wxPoint& position)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = MakeKey(skin, id);
    // GetSize runs before the map changes, so it can still fall back to another screen size or the
    // older settings. This update creates the group if it is new, and from then on FindRect stops
    // falling back for all windows of that group.
    UpdateRect(group, key, wxRect(position, GetSize(skin, id)));
    WriteEntry(group, key, "X", position.x);
    WriteEntry(group, key, "Y", position.y);
}

void CWindowManager::SetSize(const wxString& skin, const wxString& id, const wxSize& size)
{
    int scale = CUtil::GetWindowScale(skin, id);
    if (scale <= 0)
        scale = 100;
    // The scale is a percentage: 300 x 150 at 150 is stored as 200 x 100. Integer division drops
    // the remainder, so a width of 301 is stored as 200 as well. GetSize returns this unscaled
    // value.
    const wxSize unscaled(size.x * 100 / scale, size.y * 100 / scale);
    const wxString group = GetGroup(skin, id);
    const wxString key = MakeKey(skin, id);
    UpdateRect(group, key, wxRect(GetPosition(skin, id), unscaled));
    WriteEntry(group, key, "W", unscaled.x);
    WriteEntry(group, key, "H", unscaled.y);
}

int CWindowManager::GetEdge(const wxString& skin, const wxString& id) const
{
    // Unlike the rectangle, edge and link are looked up in the exact group only, with no fallback
    // to a near screen size.
    return FindEdge(GetGroup(skin, id), MakeKey(skin, id));
}

void CWindowManager::SetEdge(const wxString& skin, const wxString& id, int edge)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = MakeKey(skin, id);
    UpdateEdge(group, key, edge);
    WriteEntry(group, key, "Edge", edge);
}

wxString CWindowManager::GetLink(const wxString& skin, const wxString& id) const
{
    return FindLink(GetGroup(skin, id), MakeKey(skin, id));
}

void CWindowManager::SetLink(const wxString& skin, const wxString& id, const wxString& link)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = MakeKey(skin, id);
    UpdateLink(group, key, link);
    WriteEntry(group, key, "Link", link);
}

wxRect CWindowManager::FindRect(const wxString& group, const wxString& key, bool fallback) const
{
    const CRectMapMap::const_iterator found = m_Rects.find(group);
    if (found != m_Rects.end())
    {
        // An existing group never falls back, even when it lacks the window.
        const CRectMap::const_iterator rect = found->second.find(key);
        return rect != found->second.end() ? rect->second : c_NoRect;
    }
    int width = 0;
    int height = 0;
    // A group name that is not a size has no neighbours to compare with and ends here.
    if (!fallback || !ParseGroupSize(group, width, height))
        return c_NoRect;

    // The group of the nearest screen size that holds a position of the
    // window; the first of equally near ones.
    bool haveBest = false;
    int bestDistance = 0;
    wxString bestGroup;
    for (const CRectMapMap::value_type& candidate : m_Rects)
    {
        int w = 0;
        int h = 0;
        if (!ParseGroupSize(candidate.first, w, h))
            continue;
        // For a wanted 1920x1080, a 1680x1050 group is 240 + 30 = 270 away and a 1280x1024 group
        // 640 + 56 = 696, so the first is preferred.
        const int distance = std::abs(width - w) + std::abs(height - h);
        if (haveBest && distance >= bestDistance)
            continue;
        const CRectMap::const_iterator rect = candidate.second.find(key);
        // A candidate needs both coordinates; a nearer group that holds only a size for the window
        // loses to a farther one with a position.
        if (rect == candidate.second.end() || rect->second.x == -1 || rect->second.y == -1)
            continue;
        haveBest = true;
        bestDistance = distance;
        bestGroup = wxString::Format("%ix%i", w, h);
    }
    // Passing false ends the search after this one step, so the recursion cannot go deeper.
    return haveBest ? FindRect(bestGroup, key, false) : c_NoRect;
}

int CWindowManager::FindEdge(const wxString& group, const wxString& key) const
{
    const CIndexMapMap::const_iterator found = m_Edges.find(group);
    if (found == m_Edges.end())
        return 0;
    const CIndexMap::const_iterator edge = found->second.find(key);
    return edge != found->second.end() ? edge->second : 0;
}

wxString CWindowManager::FindLink(const wxString& group, const wxString& key) const
{
    const CLinkMapMap::const_iterator found = m_Links.find(group);
    if (found == m_Links.end())
        return wxString();
    const CLinkMap::const_iterator link = found->second.find(key);
    return link != found->second.end() ? link->second : wxString();
}

void CWindowManager::UpdateRect(const wxString& group, const wxString& key, const wxRect& rect)
{
    m_Rects[group][key] = rect;
}

void CWindowManager::UpdateEdge(const wxString& group, const wxString& key, int edge)
{
    m_Edges[group][key] = edge;
}

void CWindowManager::UpdateLink(const wxString& group, const wxString& key, const wxString& link)
{
    m_Links[group][key] = link;
}

template <class Value>
void CWindowManager::WriteEntry(const wxString& group, const wxString& key, const wxString& entry,
                                const Value& value)
{
    if (!m_File)
        return;
    // The leading slash makes the path absolute; the key is then entered relative to the group.
    // The path returns to the root afterwards, where Reload also leaves it.
    m_File->SetPath("/" + group);
    m_File->SetPath(key);
    m_File->Write(entry, value);
    m_File->SetPath("/");
    Touch();
}

void CWindowManager::Touch()
{
    m_Dirty = true;
    // A burst of writes reaches the disk once, a second after the last.
    m_Timer.StartOnce(1000);
}

void CWindowManager::OnTimer(wxTimerEvent&)
{
    Flush();
}

bool CWindowManager::Flush()
{
    if (!m_File)
        return false;
    wxMemoryOutputStream stream;
    // Saving into memory first means a failed conversion leaves the file on disk untouched.
    if (!m_File->Save(stream, wxConvUTF8))
    {
        CLog::ErrorArgs(L"Unable to write the window layout file \"%s\".",
                        static_cast<const wchar_t*>(GetFileName().wc_str()));
        return false;
    }
    const wxStreamBuffer* buffer = stream.GetOutputStreamBuffer();
    wxString error;
    // The stream position after saving is the number of bytes written, which serves as the length
    // here.
    if (!CSafeFile::Replace(GetFileName(), buffer->GetBufferStart(), buffer->GetIntPosition(),
                            CSafeFile::Options(), error))
    {
        CLog::ErrorArgs(L"Unable to write the window layout file \"%s\": %s",
                        static_cast<const wchar_t*>(GetFileName().wc_str()),
                        static_cast<const wchar_t*>(error.wc_str()));
        return false;
    }
    // Reached only on success. After a failure the flag stays set, so Clear tries once more, as
    // does the timer after the next write.
    m_Dirty = false;
    ++m_WriteCount;
    return true;
}

void CWindowManager::UpdateWindowLinks()
{
    IWindowServices* services = GetWindowServices();
    SkinData* data = services ? services->GetSkinData() : nullptr;
    if (data)
        UpdateWindowLinks(data->m_Windows);
}

void CWindowManager::UpdateWindowLinks(const CWindowArray& windows)
{
    // Indexed below by the display number that GetFromPoint returns, so both have to count
    // displays in the same order.
    const std::vector<wxRect> clientAreas = CDisplays::GetClientAreas();
    for (CWindowContainer* a : windows)
    {
        // A hidden window keeps its stored link and edge, and it cannot be linked to either.
        if (!IsWindowVisible(a))
            continue;
        const wxString skin = a->GetSkinName();
        const wxString id = a->GetWindowID();
        // Clears the old link first, so a window that has been moved away from its neighbour does
        // not stay linked. The many writes of this loop share one restarted timer.
        SetLink(skin, id, wxString());
        const wxRect ra = a->GetRect();

        // A window hangs below another when its top lies on the other's
        // bottom (within a pixel) and they overlap sideways; the last such
        // window in order wins.
        for (CWindowContainer* b : windows)
        {
            if (b == a || !IsWindowVisible(b))
                continue;
            const wxRect rb = b->GetRect();
            // With b at y 100 and height 50, a top of 149 to 151 passes. Sideways, the left edges
            // are compared: for widths 200 and 100 they may lie up to 200 apart.
            if (std::abs(ra.y - (rb.y + rb.height)) <= 1 && std::abs(ra.x - rb.x) <= wxMax(ra.width, rb.width))
                SetLink(skin, id, b->GetWindowKey());
        }

        const int topLeft = CDisplays::GetFromPoint(ra.GetPosition());
        // The last pixel inside the window is width - 1 and height - 1 from its origin; without
        // the subtraction, a window flush with a display's border would be looked up one pixel
        // outside it.
        const int bottomRight = CDisplays::GetFromPoint(wxPoint(ra.x + ra.width - 1, ra.y + ra.height - 1));
        if (topLeft < 0 || bottomRight < 0 || bottomRight >= static_cast<int>(clientAreas.size()))
        {
            SetEdge(skin, id, 0);
            continue;
        }
        const wxRect& c = clientAreas[bottomRight];
        // The display of the bottom right corner decides. Multiples of 65536 leave the low bits to
        // the flags: display 1 with left and bottom gives 65536 + 1 + 8 = 65545. Display 0 with no
        // edge touched gives 0, the same as no entry.
        int edge = bottomRight * EDGE_DISPLAY_UNIT;
        if (std::abs(c.x - ra.x) <= 1)
            edge += EDGE_LEFT;
        if (std::abs((c.x + c.width - 1) - (ra.x + ra.width - 1)) <= 1)
            edge += EDGE_RIGHT;
        if (std::abs(c.y - ra.y) <= 1)
            edge += EDGE_TOP;
        if (std::abs((c.y + c.height - 1) - (ra.y + ra.height - 1)) <= 1)
            edge += EDGE_BOTTOM;
        SetEdge(skin, id, edge);
    }
}

CWindowContainer* CWindowManager::GetLinkedWindow(const CWindowArray& windows, CWindowContainer* window) const
{
    if (!window)
        return nullptr;
    // SetLink stored the link under MakeKey's text, so GetWindowKey has to return the same form
    // for it to be found.
    const wxString link =
        FindLink(GetGroup(window->GetSkinName(), window->GetWindowID()), window->GetWindowKey());
    if (link.empty())
        return nullptr;
    // A link may name a window that is not in this array; the result is then null.
    for (CWindowContainer* candidate : windows)
        if (candidate != window && candidate->GetWindowKey() == link)
            return candidate;
    return nullptr;
}
