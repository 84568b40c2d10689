#pragma once

#include <wx/string.h>

#include <vector>

// How a text run is drawn: plain, a link, a link under the pointer, a
// pressed link.
enum eLinkState
{
    LINK_NONE = 0,
    LINK_NORMAL = 1,
    LINK_HOVER = 2,
    LINK_PRESSED = 3,
};

// A link found in an item's text: a web address, a mail link or a file
// path. What opening it needs is its target; items keep its state as the
// pointer moves over it and presses it.
struct LinkItem
{
    wxString m_Target;
    eLinkState m_State = LINK_NORMAL;
};

// The links found in one text; whoever asked for the fitting owns them.
typedef std::vector<LinkItem*> CLinkArray;

// Puts every link but the one kept back in its normal state; true when any
// of them changed (the text wants drawing again).
inline bool ResetLinkStates(const CLinkArray& links, const LinkItem* keep)
{
    bool changed = false;
    for (LinkItem* link : links)
    {
        if (link == keep || link->m_State == LINK_NORMAL)
            continue;
        link->m_State = LINK_NORMAL;
        changed = true;
    }
    return changed;
}
