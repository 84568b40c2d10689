/*
 * Measures, lays out and draws one list row, and handles the mouse on the links in its text.
 * CalculateX fits the content once and stores its size, CalculateY turns the stored height into
 * the row's height, and drawing and link hits then use the same fitted lines and text rectangle. A
 * content width of zero marks the row as not yet measured. The separator is held apart from the
 * child items, so layout steps have to be passed on to it by hand. Padding comes from the
 * appearance record that FindTextAppearance picks.
 */
#include "ItemGroupItem.h"

#include "Action.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementTextable.h"
#include "ItemButton.h"
#include "ItemImage.h"
#include "ItemSettings.h"
#include "ItemTime.h"
#include "Log.h"
#include "Skin.h"

namespace
{
// The pointer refers to the string's own buffer, so the string must outlive its use.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The element of the record when it can draw text; null otherwise.
IElementTextable* TextElementOf(CSkin* skin, const AppearanceItem* appearance)
{
    if (!skin || !appearance || appearance->element.empty() || !skin->CheckElement(appearance->element))
        return nullptr;
    return dynamic_cast<IElementTextable*>(skin->GetElement(appearance->element));
}

// The bitmap element of an icon record: a bitmap element that is not a
// bitmap font. Null for every other record.
CElementBitmap* IconElementOf(CSkin* skin, const AppearanceItem* appearance)
{
    if (!skin || !appearance || appearance->element.empty() || !skin->CheckElement(appearance->element))
        return nullptr;
    CElement* element = skin->GetElement(appearance->element);
    // Without this test, a bitmap font that also counts as a bitmap element would be drawn as an
    // icon in front of the text.
    if (dynamic_cast<CElementBitmapFont*>(element))
        return nullptr;
    return dynamic_cast<CElementBitmap*>(element);
}

// This ID, together with a nonzero m_LinkButtonWidth, is how the row recognises the button it
// made.
const wxString c_LinkButtonId = "linkbutton";
} // namespace

CItemGroupItem::CItemGroupItem(CSkin* skin, IItemWindow* window, uint64_t groupIndex)
    : CItemGroup(skin, window), m_GroupIndex(groupIndex)
{
}

CItemGroupItem::CItemGroupItem(const CItemGroupItem* other)
    : CItemGroup(other),
      m_FullText(other->m_FullText),
      m_Key(other->m_Key),
      m_Text(other->m_Text),
      m_Image(other->m_Image),
      m_TextAreaWidth(other->m_TextAreaWidth),
      m_TextAreaHeight(other->m_TextAreaHeight),
      m_Data(other->m_Data),
      m_LinkButtonWidth(other->m_LinkButtonWidth),
      m_LinkUrl(other->m_LinkUrl),
      m_GroupIndex(other->m_GroupIndex),
      m_IndentLevel(other->m_IndentLevel)
{
    // The records are cloned because each row deletes its own; sharing the pointers would delete
    // them twice.
    for (const AppearanceItem* appearance : other->m_Appearances)
        m_Appearances.push_back(new AppearanceItem(*appearance));
    if (other->m_Separator)
        m_Separator = static_cast<CItemImage*>(other->m_Separator->Duplicate());
    for (const LinkItem* link : other->m_Links)
        m_Links.push_back(new LinkItem(*link));
    // The links have to be copied before this call, which takes the old and new arrays to point
    // the new lines at the new links.
    m_FittedText = FittedText::CopyChain(other->m_FittedText, other->m_Links, m_Links);
}

CItemGroupItem::~CItemGroupItem()
{
    DeleteFittedText(m_FittedText, m_Links);
    delete m_Separator;
    CAppearanceContainer::DeleteItems(m_Appearances);
}

CItem* CItemGroupItem::Duplicate() const
{
    return new CItemGroupItem(this);
}

// ---- content ----

void CItemGroupItem::SetText(const wxString& text)
{
    m_Text = text;
    DeleteFittedText(m_FittedText, m_Links);
    // Zero is what CalculateX and FitAhead test for, so this is what makes the next layout fit the
    // new text.
    m_TextAreaWidth = 0;
    m_TextAreaHeight = 0;
}

void CItemGroupItem::SetSeparator(CItemImage* separator)
{
    // Setting the same separator again must not delete the object that is about to be kept.
    if (separator == m_Separator)
        return;
    delete m_Separator;
    m_Separator = separator;
}

void CItemGroupItem::SetAppearance(const CAppearanceItemArray& appearances)
{
    // The old records are deleted first, so the ones passed in must not be among those the row
    // already holds.
    CAppearanceContainer::DeleteItems(m_Appearances);
    m_Appearances = appearances;
}

void CItemGroupItem::SetDate(const wxDateTime& date)
{
    m_Date = date;
    for (CItem* child : m_Items)
        if (CItemTime* clock = dynamic_cast<CItemTime*>(child))
            clock->SetDate(date);
}

void CItemGroupItem::AddLinkButton(const wxString& url)
{
    // With the setting off the call changes nothing, so a button made earlier stays even when the
    // url is empty.
    if (!WindowSetting(m_Window, &CConfig::m_ShowUrlIcons, true))
        return;

    if (url.empty())
    {
        if (m_LinkButtonWidth == 0)
            return;
        for (CItem* child : m_Items)
            if (child->GetID() == c_LinkButtonId)
            {
                // The loop must end after this, because RemoveItem takes the child out of the list
                // being walked.
                RemoveItem(child);
                delete child;
                break;
            }
        m_LinkButtonWidth = 0;
        m_LinkUrl.clear();
        return;
    }

    // Three forms of the link are in use: the target goes to the action, the label to the tooltip,
    // and m_LinkUrl keeps the url as it was passed in.
    wxString target = url;
    CUtil::CleanText(target, true);
    wxString label = url;
    CUtil::CleanText(label, false);

    // The action is made as an object with the target as its one argument:
    // a URL is never pasted into action text, which would parse it.
    Action* action = new Action;
    action->m_Name = "Global_LaunchUrl";
    action->m_Arguments.Add(target);

    // A nonzero width means a button was made before, so it is updated in place and no second one
    // is added.
    if (m_LinkButtonWidth != 0)
    {
        for (CItem* child : m_Items)
            if (child->GetID() == c_LinkButtonId)
            {
                if (CItemButton* button = dynamic_cast<CItemButton*>(child))
                {
                    button->SetTooltip(label);
                    button->SetLeftAction(action);
                    m_LinkUrl = url;
                    return;
                }
                break;
            }
        // No button took the action, either because no child has the ID or because the one that
        // has it is not a CItemButton, so it is still owned here.
        delete action;
        return;
    }

    CItemButton* button = new CItemButton(m_Skin, m_Window);
    button->SetElement("internal.button.globe");
    button->Set("x1", "-15");
    button->Set("y1", "2");
    button->Set("w", "16");
    button->Set("h", "16");
    button->SetOrigin1(ALIGN_TOP_RIGHT);
    button->SetID(c_LinkButtonId);
    button->SetTooltip(label);
    button->CopyToRaw();
    button->SetLeftAction(action);
    AddItem(button);
    // From here on the measuring methods keep this width free beside the text.
    m_LinkButtonWidth = c_LinkButtonWidth;
    m_LinkUrl = url;
}

bool CItemGroupItem::HasOwnItems() const
{
    for (const CItem* child : m_Items)
        if (m_LinkButtonWidth == 0 || child->GetID() != c_LinkButtonId || dynamic_cast<const CItemGroup*>(child))
            return true;
    // Reaching this point means every child looks like the link button. The row makes at most one,
    // so a second must come from the template. One button alone gives false, and so does a row
    // without children.
    return m_Items.size() > 1;
}

// ---- measuring ----

AppearanceItem* CItemGroupItem::FindTextAppearance()
{
    // A separator row takes its first record without asking whether it can draw text, since its
    // padding is what places the separator.
    if (m_Separator)
        return m_Appearances.empty() ? nullptr : m_Appearances.front();
    // Counts down so that the last suitable record wins. Testing before the decrement stops the
    // unsigned index at zero and copes with an empty list.
    for (size_t i = m_Appearances.size(); i-- > 0;)
        if (TextElementOf(m_Skin, m_Appearances[i]))
            return m_Appearances[i];
    return nullptr;
}

int CItemGroupItem::PaddingOf(const AppearanceItem* appearance, size_t index)
{
    // Values run left, top, right, bottom. A missing record or a short list counts as zero, so
    // callers need no checks of their own.
    if (!appearance || index >= appearance->padding.size())
        return 0;
    return appearance->padding[index];
}

// The text record is looked up once per call: the look-up asks the skin for
// the elements of the records by name.

wxRect CItemGroupItem::GetTextRect()
{
    const AppearanceItem* appearance = FindTextAppearance();
    if (!appearance)
        return wxRect();
    const int left = PaddingOf(appearance, 0);
    const int top = PaddingOf(appearance, 1);
    const int right = PaddingOf(appearance, 2);
    const int bottom = PaddingOf(appearance, 3);
    // A row 200 wide with side paddings of 5 and a link button leaves 200 - 5 - 5 - 16 = 174 for
    // the text.
    return wxRect(m_Rect.x + left, m_Rect.y + top,
                  m_Rect.width - left - right - static_cast<int>(m_LinkButtonWidth), m_Rect.height - top - bottom);
}

int CItemGroupItem::GetTextAreaWidth()
{
    const AppearanceItem* appearance = FindTextAppearance();
    if (!appearance)
        return m_TextAreaWidth;
    // The reverse of GetTextRect: content 100 wide with side paddings of 5 and a link button needs
    // 126.
    return m_TextAreaWidth + PaddingOf(appearance, 0) + PaddingOf(appearance, 2) + static_cast<int>(m_LinkButtonWidth);
}

int CItemGroupItem::GetTextAreaHeight()
{
    const AppearanceItem* appearance = FindTextAppearance();
    if (!appearance)
        return m_TextAreaHeight;
    // The link button takes room from the width only, so it does not appear here.
    return m_TextAreaHeight + PaddingOf(appearance, 1) + PaddingOf(appearance, 3);
}

int CItemGroupItem::GetHorizontalPadding()
{
    const AppearanceItem* appearance = FindTextAppearance();
    if (!appearance)
        return 0;
    return PaddingOf(appearance, 0) + PaddingOf(appearance, 2) + static_cast<int>(m_LinkButtonWidth);
}

int CItemGroupItem::GetVerticalPadding()
{
    const AppearanceItem* appearance = FindTextAppearance();
    if (!appearance)
        return 0;
    return PaddingOf(appearance, 1) + PaddingOf(appearance, 3);
}

// Icons are summed first, then a picture overrides everything, and a row without drawable text
// gets the size of its icons. Only the last case fits text and replaces m_FittedText and m_Links,
// so pointers to old lines or links do not survive the call.
wxSize CItemGroupItem::CalculateItemSize(int width)
{
    int iconWidth = 0;
    int iconHeight = 0;
    for (AppearanceItem* appearance : m_Appearances)
    {
        if (!IconElementOf(m_Skin, appearance))
            continue;
        const wxSize size = GetElementSize(m_Skin, appearance, wxEmptyString);
        // Icons stand side by side, so their widths add up.
        iconWidth += size.x;
        // The last icon's height counts, not the largest.
        iconHeight = size.y;
    }

    if (m_Image.IsOk())
        return wxSize(m_Image.GetWidth(), m_Image.GetHeight());

    AppearanceItem* appearance = FindTextAppearance();
    IElementTextable* element = TextElementOf(m_Skin, appearance);
    if (!element)
        return wxSize(iconWidth, iconHeight);
    if (m_Text.empty())
        return wxSize(iconWidth, iconHeight);

    // The old chain has to go first, because the fitting below stores a new one in the same
    // pointer.
    DeleteFittedText(m_FittedText, m_Links);
    // At width 300 with side paddings of 4 and a link button, 276 is left for icons and text.
    const int available =
        width - PaddingOf(appearance, 0) - PaddingOf(appearance, 2) - static_cast<int>(m_LinkButtonWidth);
    return FitMultilineString(m_Text, m_FullText ? 0 : 1, element, available, iconWidth, appearance->indent,
                              &m_FittedText, m_Links);
}

// ---- layout ----

void CItemGroupItem::Create(bool reExpand)
{
    if (m_Separator)
    {
        int margins[4] = {0, 0, 0, 0};
        if (!m_Appearances.empty())
            for (size_t i = 0; i < 4 && i < m_Appearances.front()->padding.size(); i++)
                margins[i] = m_Appearances.front()->padding[i];
        // Right and bottom are negated because they are measured back from the bottom right
        // corner. Padding 2, 3, 4, 5 gives "2r", "3r", "-4r" and "-5".
        m_Separator->Set("x1", wxString::Format("%ir", margins[0]));
        m_Separator->Set("y1", wxString::Format("%ir", margins[1]));
        m_Separator->SetOrigin1(ALIGN_BOTTOM_LEFT);
        m_Separator->Set("x2", wxString::Format("-%ir", margins[2]));
        m_Separator->Set("y2", wxString::Format("-%i", margins[3]));
        m_Separator->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Separator->Create(false);
        // The separator's own size serves as the content size, so this row is never fitted as
        // text.
        m_TextAreaWidth = m_Separator->CalculateWidth();
        m_TextAreaHeight = m_Separator->CalculateHeight();
    }
    CItemGroup::Create(reExpand);
}

void CItemGroupItem::FitAhead(int width)
{
    // A nonzero width means the row is fitted already. Content that measures zero wide is measured
    // again on every call.
    if (m_Separator || width < 0 || m_TextAreaWidth != 0)
        return;
    const wxSize size = m_Image.IsOk() ? wxSize(m_Image.GetWidth(), m_Image.GetHeight()) : CalculateItemSize(width);
    m_TextAreaWidth = size.x;
    m_TextAreaHeight = size.y;
}

int CItemGroupItem::CalculateX(int windowWidth, CItem* previous)
{
    if (m_Separator)
        m_Separator->CalculateX(windowWidth, previous);
    else if (windowWidth != -1)
    {
        // Measures only if SetText or a new row left the width at zero; after FitAhead the stored
        // size is used. A windowWidth of -1 skips this block and leaves the width unset.
        if (m_TextAreaWidth == 0)
        {
            const wxSize size = m_Image.IsOk() ? wxSize(m_Image.GetWidth(), m_Image.GetHeight())
                                               : CalculateItemSize(windowWidth);
            m_TextAreaWidth = size.x;
            m_TextAreaHeight = size.y;
        }
        // The width is fixed before the base class runs, so that its calculation starts from the
        // content's width.
        SetLayoutValue(COORD_W, GetTextAreaWidth());
        SetGiven(FLAG_W);
    }
    return CItemGroup::CalculateX(windowWidth, previous);
}

int CItemGroupItem::CalculateY(int windowHeight, CItem* previous)
{
    if (m_Separator)
        m_Separator->CalculateY(windowHeight, previous);
    else
    {
        const AppearanceItem* appearance = FindTextAppearance();
        // Relies on the height stored by CalculateX or FitAhead, so one of them must have run.
        // Text 30 high with paddings of 2 and 3 makes a row 35 high. PaddingOf accepts a null
        // appearance.
        SetLayoutValue(COORD_H, m_TextAreaHeight + PaddingOf(appearance, 1) + PaddingOf(appearance, 3));
        SetGiven(FLAG_H);
    }
    return CItemGroup::CalculateY(windowHeight, previous);
}

void CItemGroupItem::Initialize(const wxSize& windowSize)
{
    // The separator is not a child, so the base class would not pass the window size on to it.
    if (m_Separator)
        m_Separator->Initialize(windowSize);
    CItemGroup::Initialize(windowSize);
}

void CItemGroupItem::Translate(const wxPoint& offset)
{
    // Calls CItem and not CItemGroup, so the group's own version does not run for the row; the
    // separator is moved here.
    CItem::Translate(offset);
    if (m_Separator)
        m_Separator->Translate(offset);
}

wxPoint CItemGroupItem::ConvertToWindow(wxPoint point)
{
    // The list moves its rows by its own position while it hands them on;
    // only the groups above the list are added here.
    if (m_Parent && m_Parent->GetParent())
        return point + m_Parent->GetParent()->ConvertToWindow(m_Parent->GetParent()->GetRect().GetPosition());
    // A row without a parent, or whose parent has none, returns the point unchanged.
    return point;
}

void CItemGroupItem::Set(const wxString& name, const wxString& value)
{
    CItem::Set(name, value);
}

wxString CItemGroupItem::Get(const wxString& name)
{
    return CItem::Get(name);
}

// ---- drawing ----

wxRect CItemGroupItem::DrawItemText(wxBitmap& target)
{
    AppearanceItem* appearance = FindTextAppearance();
    if (m_Image.IsOk() || !appearance)
    {
        if (!m_Image.IsOk())
            return wxRect();
        // A picture without alpha is opaque.
        wxImage image = m_Image;
        // InitAlpha may only be called on an image without alpha. wxImage shares its data until it
        // is written to, so the change stays in the local copy and m_Image is untouched.
        if (!image.HasAlpha())
            image.InitAlpha();
        const wxBitmap picture(image, 32);
        DrawBitmap(target, picture, ALIGN_TOP_LEFT, m_Rect, picture.GetSize(), false);
        return m_Rect;
    }
    if (m_Separator)
    {
        m_Separator->Draw(target);
        // An empty rectangle tells the caller that no text was drawn.
        return wxRect();
    }

    for (const Icon& icon : GetIcons())
        DrawBitmap(target, *icon.bitmap, ALIGN_TOP_LEFT, icon.rect, icon.rect.GetSize(), false);

    // Tested after the icons, so a row with icons and no text still shows them.
    if (m_Text.empty())
        return wxRect();
    return DrawItem(m_Text, target, appearance, 0);
}

std::vector<CItemGroupItem::Icon> CItemGroupItem::GetIcons()
{
    std::vector<Icon> icons;
    AppearanceItem* appearance = FindTextAppearance();
    if (!appearance || m_Image.IsOk() || m_Separator)
        return icons;
    const wxRect textRect = GetTextRect();
    // A negative indent counts as zero for icons. With the text at x 10, an indent of 8 and icons
    // 16 and 12 wide, they start at 18 and 34.
    int x = textRect.x + (appearance->indent > 0 ? appearance->indent : 0);
    for (AppearanceItem* record : m_Appearances)
    {
        CElementBitmap* element = IconElementOf(m_Skin, record);
        wxBitmap* bitmap = element ? GetFrameBitmap(element, 0) : nullptr;
        // A record without a bitmap takes up no room in the line of icons.
        if (!bitmap)
            continue;
        wxPoint corner(x, textRect.y);
        // The offset moves this icon alone; x advances by the bitmap's width, so the following
        // icons keep their places.
        if (record->offset.size() == 2)
            corner += wxPoint(record->offset[0], record->offset[1]);
        icons.push_back(Icon{wxRect(corner, bitmap->GetSize()), bitmap});
        x += bitmap->GetWidth();
    }
    return icons;
}

// The text is only tested for being empty. What gets drawn is the chain fitted by the last layout,
// so a changed text must be fitted again first.
wxRect CItemGroupItem::DrawItem(const wxString& text, wxBitmap& target, AppearanceItem* appearance, int)
{
    if (!appearance || text.empty())
        return wxRect();
    IElementTextable* element = TextElementOf(m_Skin, appearance);
    if (!element)
    {
        // Once per element, not on every paint.
        if (m_ReportedElement != appearance->element)
        {
            m_ReportedElement = appearance->element;
            CLog::MessageArgs(L"CItemGroupItem::DrawItem(): Unable to find the element \"%s\"",
                              W(appearance->element));
        }
        return wxRect();
    }
    // Forgetting the name after a success lets a later failure of the same element be logged
    // again.
    m_ReportedElement.clear();
    return DrawMultilineText(m_Skin, m_FittedText, target, element, GetTextRect(), appearance, false);
}

// ---- links ----

LinkItem* CItemGroupItem::LinkAt(const wxPoint& point, bool& inside)
{
    // Reported apart from the link, so callers can tell a point outside the row from one inside it
    // that hits no link.
    inside = m_Rect.Contains(point);
    if (!inside)
        return nullptr;
    AppearanceItem* appearance = FindTextAppearance();
    return CItem::LinkAt(point, m_FittedText, GetTextRect(), appearance ? appearance->align : ALIGN_TOP_LEFT);
}

eEventResult CItemGroupItem::OnMouseMove(const wxMouseEvent& event)
{
    bool inside = false;
    LinkItem* link = LinkAt(event.GetPosition(), inside);
    // Unlike the button handlers, this one does not return early outside the row: HoverLink has to
    // hear that the mouse has left, or a link could stay highlighted.
    const eEventResult own = HoverLink(link, inside, m_Links);
    return CombineEventResult(own, CItemGroup::OnMouseMove(event));
}

eEventResult CItemGroupItem::OnLeftDown(const wxMouseEvent& event)
{
    bool inside = false;
    LinkItem* link = LinkAt(event.GetPosition(), inside);
    if (!inside)
        return EVENT_NONE;
    const eEventResult pressed = PressLink(link);
    // A press taken by a link ends here; otherwise the row's children get their turn.
    return pressed != EVENT_NONE ? pressed : CItemGroup::OnLeftDown(event);
}

eEventResult CItemGroupItem::OnLeftUp(const wxMouseEvent& event)
{
    bool inside = false;
    LinkItem* link = LinkAt(event.GetPosition(), inside);
    if (!inside)
        return EVENT_NONE;
    // The result is not used, so the release goes on to the children even when it landed on a
    // link.
    ReleaseLink(link);
    return CItemGroup::OnLeftUp(event);
}
