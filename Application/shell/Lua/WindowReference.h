#pragma once

#include <wx/string.h>

#include <vector>

class CWindowContainer;
struct SkinData;

// The text by which scripts (and the window commands) name skin windows:
// an optional skin name and "::", the window name, and optionally "." and
// an instance number ("Duskline4::Calendar.2").
//
// A reference without an instance number, or with 0, names every instance
// of the window; with a number from 1 only the window of exactly that id.
// Skin and window names compare without regard to case. "Today", "Alarm"
// and "Tooltip", exactly so written, name the loaded set's special windows
// when it has them.
class CWindowReference
{
public:
    explicit CWindowReference(const wxString& text);

    bool HasSkin() const { return m_HasSkin; }
    const wxString& GetSkinName() const { return m_Skin; }
    // What follows the skin part: the window name with its instance.
    const wxString& GetWindowPart() const { return m_Window; }
    const wxString& GetBaseName() const { return m_BaseName; }
    int GetInstance() const { return m_Instance; }

    // Whether an ordinary skin window with this skin name and id is named.
    bool Matches(const wxString& skinName, const wxString& windowId) const;

    // The windows of the set the reference names, in drawing order: the
    // special window alone when it is named and exists, else every
    // matching skin window. Empty without a set.
    static std::vector<CWindowContainer*> FindWindows(const SkinData* skins, const wxString& text);

private:
    wxString m_Skin;
    bool m_HasSkin = false;
    wxString m_Window;
    wxString m_BaseName;
    int m_Instance = 0;
};
