#include "WindowReference.h"

#include "SkinData.h"
#include "Util.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowTooltip.h"

CWindowReference::CWindowReference(const wxString& text)
{
    // A "::" with nothing after it does not split: the whole text is then
    // the window part, which names no window.
    const size_t separator = text.find("::");
    if (separator != wxString::npos && separator + 2 < text.length())
    {
        m_HasSkin = true;
        m_Skin = text.Left(separator);
        m_Window = text.Mid(separator + 2);
    }
    else
    {
        m_Window = text;
    }
    CUtil::SplitWindowID(m_Window, m_BaseName, &m_Instance);
}

bool CWindowReference::Matches(const wxString& skinName, const wxString& windowId) const
{
    if (m_HasSkin && skinName.CmpNoCase(m_Skin) != 0)
        return false;
    if (m_Instance < 1)
        return CUtil::CompareWindowID(windowId, m_Window) == 0;
    return windowId.CmpNoCase(m_Window) == 0;
}

std::vector<CWindowContainer*> CWindowReference::FindWindows(const SkinData* skins, const wxString& text)
{
    std::vector<CWindowContainer*> found;
    if (!skins)
        return found;
    const CWindowReference reference(text);
    // Only the exact names reach the special windows ("today" is an
    // ordinary window name); a set without the window looks its name up
    // like any other.
    CWindowContainer* special = nullptr;
    if (reference.GetBaseName() == "Today")
        special = skins->m_Today;
    else if (reference.GetBaseName() == "Alarm")
        special = skins->m_Alarm;
    else if (reference.GetBaseName() == "Tooltip")
        special = skins->m_Tooltip;
    if (special)
    {
        found.push_back(special);
        return found;
    }
    for (CWindowContainer* window : skins->m_Windows)
        if (window && reference.Matches(window->GetSkinName(), window->GetWindowID()))
            found.push_back(window);
    return found;
}
