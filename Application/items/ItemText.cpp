/*
 * Fits a translated skin text into the width its item may take, draws the fitted lines and turns
 * mouse positions into link events. CalculateX works out the width and calls CalculateItemSize,
 * which builds m_FittedText and m_Links; Draw and the mouse handlers work on that result. A text
 * changed through Set therefore shows only after the next fit, which Create prepares by setting
 * m_TextSize back to 0.
 */
#include "ItemText.h"

#include "Element.h"
#include "ElementTextable.h"
#include "Log.h"
#include "Skin.h"

#include <wx/translation.h>

namespace
{
// The element of that id when it can draw text; null otherwise. With a
// caller, says why at message level, once for each element id in a row.
IElementTextable* FindTextElement(CSkin* skin, const wxString& id, const wchar_t* caller, wxString* reported)
{
    if (!skin)
        return nullptr;
    const bool exists = !id.empty() && skin->CheckElement(id);
    IElementTextable* element = exists ? dynamic_cast<IElementTextable*>(skin->GetElement(id)) : nullptr;
    if (element)
    {
        // Forgetting the id on success means that a later failure of the same element is logged
        // again.
        if (reported)
            reported->clear();
        return element;
    }
    // Measuring passes no caller and stays silent, so only drawing reports. An empty id equals the
    // initial empty value of *reported and then logs nothing.
    if (caller && reported && *reported != id)
    {
        *reported = id;
        if (exists)
            CLog::MessageArgs(L"%s(): Unsupported element \"%s\"", caller, static_cast<const wchar_t*>(id.wc_str()));
        else
            CLog::MessageArgs(L"%s(): Unable to find the element \"%s\"", caller,
                              static_cast<const wchar_t*>(id.wc_str()));
    }
    return nullptr;
}

// The padding list may be shorter than the index; a missing entry counts as 0.
int PaddingAt(const AppearanceItem& appearance, size_t index)
{
    return index < appearance.padding.size() ? appearance.padding[index] : 0;
}
} // namespace

CItemText::CItemText(CSkin* skin, IItemWindow* window) : CItem(skin, window) {}

CItemText::CItemText(const CItemText* other)
    : CItem(other), m_Appearance(other->m_Appearance), m_Text(other->m_Text), m_Lines(other->m_Lines)
{
    for (const LinkItem* link : other->m_Links)
        m_Links.push_back(new LinkItem(*link));
    // The links are cloned first because CopyChain takes both arrays, whose entries match by
    // position.
    m_FittedText = FittedText::CopyChain(other->m_FittedText, other->m_Links, m_Links);
}

CItemText::~CItemText()
{
    DeleteFittedText(m_FittedText, m_Links);
}

CItem* CItemText::Duplicate() const
{
    return new CItemText(this);
}

void CItemText::Create(bool reExpand)
{
    // CalculateX fits only while the width is 0; without this reset, a new text or element would
    // keep its old lines.
    m_TextSize = wxSize(0, 0);
    CItem::Create(reExpand);
}

int CItemText::CalculateX(int windowWidth, CItem* previous)
{
    if (windowWidth != -1 && m_TextSize.x == 0)
    {
        int available = windowWidth;
        if (IsGiven(FLAG_W))
            available = static_cast<int>(m_Value[COORD_W]);
        else if (IsGiven(FLAG_X1) && IsGiven(FLAG_X2))
        {
            // Anchor 0 counts from the window's left edge and 2 from its right. With a window
            // width of 200, x1 = 10 from the left and x2 = -10 from the right leave 200 - 10 - 10
            // = 180. Other mixed anchors keep the full window width.
            const int first = HorizontalAnchor(m_Origin1);
            const int second = HorizontalAnchor(m_Origin2);
            const long long x1 = m_Value[COORD_X1];
            const long long x2 = m_Value[COORD_X2];
            if (first == second)
                available = static_cast<int>(x2 - x1);
            else if (first == 0 && second == 2)
                available = static_cast<int>(windowWidth + x2 - x1);
            else if (first == 2 && second == 0)
                available = static_cast<int>(x2 - (windowWidth + x1));
        }
        CalculateItemSize(available);
    }
    return CItem::CalculateX(windowWidth, previous);
}

wxSize CItemText::CalculateItemSize(int width)
{
    IElementTextable* element = FindTextElement(m_Skin, m_Appearance.element, nullptr, nullptr);
    if (!element)
    {
        m_TextSize = wxSize(0, 0);
        return m_TextSize;
    }
    DeleteFittedText(m_FittedText, m_Links);
    if (m_Text.empty())
    {
        m_TextSize = wxSize(0, 0);
        return m_TextSize;
    }
    wxString text = m_Text;
    // Only the local copy is translated; m_Text keeps the source text, which Get returns and the
    // next fit looks up again.
    if (const wxTranslations* translations = wxTranslations::Get())
        if (const wxString* translated = translations->GetTranslatedString(m_Text))
            text = *translated;
    // Entries 0 and 2 narrow the line: a width of 200 with 5 in each leaves 190.
    const int available = width - PaddingAt(m_Appearance, 0) - PaddingAt(m_Appearance, 2);
    m_TextSize = FitMultilineString(text, m_Lines, element, available, 0, m_Appearance.indent, &m_FittedText,
                                    m_Links);
    return m_TextSize;
}

wxRect CItemText::Draw(wxBitmap& target)
{
    IElementTextable* element = FindTextElement(m_Skin, m_Appearance.element, L"CItemText::Draw", &m_ReportedElement);
    if (!element)
        return wxRect();
    DrawMultilineText(m_Skin, m_FittedText, target, element, m_Rect, &m_Appearance, false);
    return m_Rect;
}

eEventResult CItemText::OnMouseMove(const wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    return HoverLink(LinkAt(point, m_FittedText, m_Rect, m_Appearance.align), m_Rect.Contains(point), m_Links);
}

eEventResult CItemText::OnLeftDown(const wxMouseEvent& event)
{
    return PressLink(LinkAt(event.GetPosition(), m_FittedText, m_Rect, m_Appearance.align));
}

eEventResult CItemText::OnLeftUp(const wxMouseEvent& event)
{
    return ReleaseLink(LinkAt(event.GetPosition(), m_FittedText, m_Rect, m_Appearance.align));
}

void CItemText::Set(const wxString& name, const wxString& value)
{
    // Names are tried from the item's own properties to the shared appearance and then the base
    // class, so a name handled here never reaches CItem::Set.
    if (name.CmpNoCase("text") == 0)
        m_Text = value;
    else if (name.CmpNoCase("lines") == 0)
        m_Lines = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("linkcolor") == 0)
        m_Appearance.linkcolor = value;
    else if (!SetAppearanceProperty(m_Appearance, name, value))
        CItem::Set(name, value);
}

wxString CItemText::Get(const wxString& name)
{
    if (name.CmpNoCase("text") == 0)
        return m_Text;
    if (name.CmpNoCase("lines") == 0)
        return wxString::Format("%i", m_Lines);
    if (name.CmpNoCase("linkcolor") == 0)
        return m_Appearance.linkcolor;
    wxString value;
    if (GetAppearanceProperty(m_Appearance, name, value))
        return value;
    return CItem::Get(name);
}
