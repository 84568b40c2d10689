/*
 * Keeps the look of a scroll bar and makes it reachable by property name. Set parses text into the
 * fields, Get turns them back into text, and CopyTo joins the two by reading each listed name and
 * passing its text to another item's Set. A new property therefore needs a branch in Set and in
 * Get and an entry in c_Names, or it is not handed on.
 */
#include "ScrollBarLook.h"

#include "Item.h"

namespace
{
// The property names, each once, as CopyTo hands them on.
const char* const c_Names[] = {"barelement",   "barmargins",   "barscaling",          "thumbelement",
                               "thumbmargins", "thumbscaling", "showscrollbaralways", "scrollbarwidth"};

// The margins start with four values, so they can be indexed from 0 to 3 before a skin sets them.
// ParseMargins keeps that length.
wxArrayInt Zeros()
{
    wxArrayInt values;
    for (int i = 0; i < 4; i++)
        values.Add(0);
    return values;
}

// Four integers from "a,b,c,d"; anything else leaves the margins as they are.
void ParseMargins(const wxString& text, wxArrayInt& margins)
{
    const wxArrayInt values = CUtil::ParseInts(text, ',');
    if (values.size() == 4)
        margins = values;
}

// Both spellings are understood, but CopyTo passes on only the one listed in c_Names.
bool IsFlag(const wxString& name)
{
    return name.CmpNoCase("showscrollbaralways") == 0 || name.CmpNoCase("showscrollbaraways") == 0;
}
} // namespace

ScrollBarLook::ScrollBarLook() : m_BarMargins(Zeros()), m_ThumbMargins(Zeros()) {}

bool ScrollBarLook::Set(const wxString& name, const wxString& value)
{
    // Any number other than zero switches the flag on, and Get writes it as 1, so "5" reads back
    // as "1".
    if (IsFlag(name))
        m_ShowScrollBarAlways = CItem::ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("scrollbarwidth") == 0)
        m_ScrollBarWidth = static_cast<int>(CItem::ToNumber(value, 0));
    else if (name.CmpNoCase("barelement") == 0)
        m_BarElement = value;
    else if (name.CmpNoCase("barscaling") == 0)
        m_BarScaling = CUtil::ParseScaling(value);
    else if (name.CmpNoCase("barmargins") == 0)
        ParseMargins(value, m_BarMargins);
    else if (name.CmpNoCase("thumbelement") == 0)
        m_ThumbElement = value;
    else if (name.CmpNoCase("thumbscaling") == 0)
        m_ThumbScaling = CUtil::ParseScaling(value);
    else if (name.CmpNoCase("thumbmargins") == 0)
        ParseMargins(value, m_ThumbMargins);
    else
        return false;
    return true;
}

bool ScrollBarLook::Get(const wxString& name, wxString& value) const
{
    if (IsFlag(name))
        value = wxString::Format("%i", m_ShowScrollBarAlways ? 1 : 0);
    else if (name.CmpNoCase("scrollbarwidth") == 0)
        value = wxString::Format("%i", m_ScrollBarWidth);
    else if (name.CmpNoCase("barelement") == 0)
        value = m_BarElement;
    else if (name.CmpNoCase("barscaling") == 0)
        value = CUtil::CreateScaling(m_BarScaling);
    else if (name.CmpNoCase("barmargins") == 0)
        value = CUtil::CreateInts(m_BarMargins);
    else if (name.CmpNoCase("thumbelement") == 0)
        value = m_ThumbElement;
    else if (name.CmpNoCase("thumbscaling") == 0)
        value = CUtil::CreateScaling(m_ThumbScaling);
    else if (name.CmpNoCase("thumbmargins") == 0)
        value = CUtil::CreateInts(m_ThumbMargins);
    else
        return false;
    return true;
}

void ScrollBarLook::CopyTo(CItem& item) const
{
    // Get's answer needs no check here, since it knows each name in c_Names.
    for (const char* name : c_Names)
    {
        wxString value;
        Get(name, value);
        item.Set(name, value);
    }
}
