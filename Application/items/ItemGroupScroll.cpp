/*
 * Scrolls a group's children behind a fixed box. CalculateY measures the contents once the box is
 * known, Initialize fixes the rectangles, and Draw turns the thumb position into a contents
 * offset, shifts the children by it and records where the thumb lies. The mouse handlers test
 * against that thumb rectangle, so they depend on the last paint; they change the thumb position
 * or pass the event on to the children with the offset added.
 */
#include "ItemGroupScroll.h"

#include "Config.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"

#include <algorithm>
#include <climits>

namespace
{
// Frame n of a bitmap element; null when the element is missing or is no
// bitmap element.
CElementBitmap* BitmapElement(CSkin* skin, const wxString& id)
{
    if (!skin || id.empty() || !skin->CheckElement(id))
        return nullptr;
    return dynamic_cast<CElementBitmap*>(skin->GetElement(id));
}
} // namespace

CItemGroupScroll::CItemGroupScroll(CSkin* skin, IItemWindow* window)
    : CItemGroup(skin, window)
{
    m_UpdateRate = 0;
}

CItemGroupScroll::CItemGroupScroll(const CItemGroupScroll* other)
    : CItemGroup(other),
      m_ScrollPosition(other->m_ScrollPosition),
      m_DragStartPosition(other->m_DragStartPosition),
      m_ContentsSize(other->m_ContentsSize),
      m_ThumbRect(other->m_ThumbRect),
      m_Look(other->m_Look),
      m_ThumbState(other->m_ThumbState),
      m_DragStartPoint(other->m_DragStartPoint),
      m_Dragging(other->m_Dragging),
      m_ShrinkToFit(other->m_ShrinkToFit)
{
}

CItem* CItemGroupScroll::Duplicate() const
{
    return new CItemGroupScroll(this);
}

// ---- geometry ----

int CItemGroupScroll::GroupHeight() const
{
    // Initialize fills m_Rect; until then, and for a rectangle of no height, the layout values
    // give the height.
    if (m_Rect.height > 0)
        return m_Rect.height;
    return static_cast<int>(m_Value[COORD_Y2] - m_Value[COORD_Y1]);
}

// With a thumb at 50, contents of 1000 and a group of 200 the offset is 50 * 1000 / 200 = 250. The
// product is formed in 64 bits because it can exceed an int before the division. Unmeasured
// contents have a height of -1 and give 0.
int CItemGroupScroll::GetContentsOffset() const
{
    const int height = GroupHeight();
    if (height <= 0 || m_ContentsSize.y <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(m_ScrollPosition.y) * m_ContentsSize.y / height);
}

int CItemGroupScroll::ClampPosition(int position) const
{
    // The outer max wins when the thumb is taller than the group and the upper limit turns
    // negative. A group of 200 with a thumb of 40 allows 0 to 160.
    return std::max(0, std::min(position, GroupHeight() - m_ThumbRect.height));
}

void CItemGroupScroll::StoreOffset()
{
    CConfig* config = GetCoreConfig();
    if (!config || !m_Window)
        return;
    config->m_ScrollGroupPosition.Set(m_Window->GetSkinName(), m_Window->GetWindowID(), GetContentsOffset());
    config->Save(false);
}

bool CItemGroupScroll::MoveThumb(int position)
{
    position = ClampPosition(position);
    if (position == m_ScrollPosition.y)
        return false;
    m_ScrollPosition.y = position;
    StoreOffset();
    return true;
}

int CItemGroupScroll::SetScrollOffset(int offset, bool store)
{
    // The value is stored as passed in, before any limiting, so it is kept even while the contents
    // are unmeasured.
    if (store)
    {
        CConfig* config = GetCoreConfig();
        if (config && m_Window)
        {
            config->m_ScrollGroupPosition.Set(m_Window->GetSkinName(), m_Window->GetWindowID(), offset);
            config->Save(false);
        }
    }
    const int contents = m_ContentsSize.y;
    const int height = GroupHeight();
    if (contents <= 0 || height <= 0)
        m_ScrollPosition.y = 0;
    else
    {
        // Contents that fit leave nothing to scroll.
        const int limited = std::max(0, std::min(contents - height, std::max(offset, 0)));
        // In a group of 200 over contents of 1000, offset 900 is limited to 800 and gives position
        // 160. Rounding down makes the way back inexact: offset 333 gives 66, which
        // GetContentsOffset reads as 330.
        m_ScrollPosition.y = static_cast<int>(static_cast<long long>(height) * limited / contents);
    }
    return m_ScrollPosition.y;
}

void CItemGroupScroll::GetImages(wxBitmap*& bar, wxBitmap*& thumb)
{
    bar = nullptr;
    thumb = nullptr;
    CElementBitmap* barElement = BitmapElement(m_Skin, m_Look.m_BarElement);
    if (barElement)
        bar = GetFrameBitmap(barElement, 0);
    if (!bar && (!m_BarReported || m_ReportedBar != m_Look.m_BarElement))
        CLog::Message("Bar image is missing or incorrect type.");
    m_BarReported = !bar;
    m_ReportedBar = m_Look.m_BarElement;

    CElementBitmap* thumbElement = BitmapElement(m_Skin, m_Look.m_ThumbElement);
    if (thumbElement)
    {
        thumb = GetFrameBitmap(thumbElement, 0);
        // The state frames are tried from the current state downwards: a hovered thumb (2) looks
        // at frame 0, then 3, 2 and 1.
        for (int frame = m_ThumbState + 1; !thumb && frame >= 1; frame--)
            thumb = GetFrameBitmap(thumbElement, frame);
    }
    if (!thumb && (!m_ThumbReported || m_ReportedThumb != m_Look.m_ThumbElement))
        CLog::Message("Thumb image is missing or incorrect type.");
    m_ThumbReported = !thumb;
    m_ReportedThumb = m_Look.m_ThumbElement;
}

// ---- layout ----

int CItemGroupScroll::CalculateX(int windowWidth, CItem* previous)
{
    // The children are placed by CalculateContentsSize, once the group's
    // box is known.
    return CItem::CalculateX(windowWidth, previous);
}

int CItemGroupScroll::CalculateY(int windowHeight, CItem* previous)
{
    const bool wasResolved = IsResolved(FLAG_Y1) && IsResolved(FLAG_Y2);
    const int result = CItem::CalculateY(windowHeight, previous);
    // The contents are measured when the box becomes known; later passes
    // of the same layout find the children placed already.
    if (wasResolved || !IsResolved(FLAG_Y1) || !IsResolved(FLAG_Y2))
        return result;
    m_ContentsSize = wxSize(-1, -1);
    const int height = static_cast<int>(m_Value[COORD_Y2] - m_Value[COORD_Y1]);
    // The width is read from the x values, so CalculateX has to run before this pass.
    CalculateContentsSize(static_cast<int>(m_Value[COORD_X2] - m_Value[COORD_X1]), height);
    if (m_ShrinkToFit && height > m_ContentsSize.y)
    {
        // Moving the bottom edge is enough, since Initialize takes the box from the corners: a
        // group from 10 to 310 with contents of 120 ends at 130.
        m_Value[COORD_Y2] = m_Value[COORD_Y1] + m_ContentsSize.y;
        return static_cast<int>(m_Value[COORD_Y2]);
    }
    return result;
}

// Places the children in two passes, because the contents height depends on them and some of them
// depend on it. The first pass gives the height as -1, unknown: a child whose y1 counts from the
// centre or the end cannot be placed yet and returns 0, others return their bottom edge. The
// greatest bottom becomes the contents height, with which the second pass places the rest.
int CItemGroupScroll::CalculateContentsSize(int width, int height)
{
    wxBitmap* bar = nullptr;
    wxBitmap* thumb = nullptr;
    GetImages(bar, thumb);
    if (bar && thumb && m_Look.m_ScrollBarWidth == 0)
        m_Look.m_ScrollBarWidth = std::max(bar->GetWidth(), thumb->GetWidth());

    // The bar's column is taken off whether or not the bar will be shown, so the children's width
    // does not depend on the contents height.
    const int contentsWidth = width - m_Look.m_ScrollBarWidth;
    int contents = INT_MIN;
    CItem* previous = nullptr;
    for (CItem* child : m_Items)
    {
        child->CalculateX(contentsWidth, previous);
        contents = std::max(contents, child->CalculateY(-1, previous));
        previous = child;
    }
    // A negative or missing bottom edge gives no usable height, so the group's own is taken, at
    // least 1. Zero also becomes 1, which keeps the contents height usable as a divisor.
    if (m_Items.empty() || contents < 0)
    {
        CLog::WarningArgs(L"ScrollGroup \"%s\" doesn't have any height. Using the default value.", m_ID.wc_str());
        contents = std::max(height, 1);
    }
    else if (contents == 0)
        contents = 1;

    previous = nullptr;
    for (CItem* child : m_Items)
    {
        child->CalculateY(contents, previous);
        previous = child;
    }
    m_ContentsSize = wxSize(contentsWidth, contents);
    return contents;
}

void CItemGroupScroll::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    if (m_ContentsSize.y < m_Rect.height)
        m_ContentsSize.y = m_Rect.height;
    for (CItem* child : m_Items)
        child->Initialize(m_ContentsSize);
}

// ---- drawing ----

wxRect CItemGroupScroll::Draw(wxBitmap& target)
{
    const int height = m_Rect.height;
    const bool shown = m_Look.m_ShowScrollBarAlways || m_ContentsSize.y > height;
    if (!shown)
        m_ScrollPosition.y = 0;

    wxBitmap* bar = nullptr;
    wxBitmap* thumb = nullptr;
    GetImages(bar, thumb);
    wxRect barRect;
    // The bar needs both images. Without them the thumb rectangle is empty and clicks reach the
    // children, while the wheel still scrolls.
    const bool drawBar = shown && bar && thumb;
    if (drawBar)
    {
        const int s = m_Look.m_ScrollBarWidth;
        const int right = m_Rect.x + m_Rect.width;
        barRect = wxRect(right - s + s / 2 - bar->GetWidth() / 2, m_Rect.y, bar->GetWidth(), height);
        // The thumb takes the share of the bar that the group takes of the contents: 200 * 200 /
        // 1000 = 40.
        int thumbHeight = m_ContentsSize.y > 0
                              ? static_cast<int>(static_cast<long long>(height) * height / m_ContentsSize.y)
                              : height;
        thumbHeight = std::min(std::max(thumbHeight, thumb->GetHeight()), height);
        // Contents that became shorter make the thumb taller, so a position near the end may no
        // longer fit: with contents now 500 the thumb is 80, and position 160 is drawn back to
        // 120.
        if (m_ScrollPosition.y + thumbHeight > height)
            m_ScrollPosition.y = std::max(0, height - thumbHeight);
        m_ThumbRect = wxRect(right - s + s / 2 - thumb->GetWidth() / 2, m_Rect.y + m_ScrollPosition.y,
                             thumb->GetWidth(), thumbHeight);
    }
    else
        m_ThumbRect = wxRect();

    const int offset = GetContentsOffset();
    // The clip rectangle is static and so shared with other drawing; it has to be cleared again
    // after the loop.
    CImageTools::c_ClipRect = m_Rect;
    const bool outline = WindowSetting(m_Window, &CConfig::m_AddSkinRectangles, false);
    for (CItem* child : m_Items)
    {
        if (!child->IsVisible())
            continue;
        // The children's boxes are relative to the contents. In a group at y 30 with offset 250
        // they are shifted by -220, so a child at y 260 appears at 40.
        CMovedItem moved(child, wxPoint(m_Rect.x, m_Rect.y - offset));
        const wxRect drawn = child->Draw(target);
        if (outline)
        {
            CImageTools::AddRectangle(drawn, wxColour(128, 0, 128, 255), target);
            CImageTools::AddRectangle(child->GetRect(), wxColour(255, 0, 255, 255), target);
        }
    }
    CImageTools::c_ClipRect = wxRect();

    if (drawBar)
    {
        DrawBitmap(bar, ALIGN_TOP_LEFT, m_Look.m_BarScaling, m_Look.m_BarMargins, target, barRect, 0);
        DrawBitmap(thumb, ALIGN_TOP_LEFT, m_Look.m_ThumbScaling, m_Look.m_ThumbMargins, target, m_ThumbRect, 0);
    }
    return m_Rect;
}

// ---- input ----

wxMouseEvent CItemGroupScroll::ToContents(const wxMouseEvent& event) const
{
    wxMouseEvent moved(event);
    moved.SetPosition(event.GetPosition() + wxPoint(0, GetContentsOffset()));
    return moved;
}

eEventResult CItemGroupScroll::OnMouseWheel(const wxMouseEvent& event)
{
    if (m_ContentsSize.y <= GroupHeight())
        return EVENT_NONE;
    int step = WindowSetting(m_Window, &CConfig::m_ListWheelScroll, 1);
    if (step <= 0)
        step = 1;
    // The step counts thumb pixels: with contents of 1000 in a group of 200, a step of 1 moves the
    // contents by 5.
    const int position = event.GetWheelRotation() > 0 ? m_ScrollPosition.y - step : m_ScrollPosition.y + step;
    m_ScrollPosition.y = ClampPosition(position);
    StoreOffset();
    return EVENT_REDRAW;
}

eEventResult CItemGroupScroll::OnLeftDown(const wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    if (!m_ThumbRect.IsEmpty() && m_ThumbRect.Contains(point))
    {
        if (m_Window)
            m_Window->CaptureMouse();
        m_DragStartPosition = m_ScrollPosition;
        m_DragStartPoint = point;
        m_Dragging = true;
        m_ThumbState = THUMB_PRESSED;
        return EVENT_REDRAW;
    }
    const wxRect column(m_ThumbRect.x, m_Rect.y, m_ThumbRect.width, m_Rect.height);
    if (m_ThumbRect.width > 0 && column.Contains(point))
    {
        // The thumb jumps so that its middle lies under the pointer: a click at y 130 in a group
        // at y 30 with a thumb of 40 gives 130 - 30 - 20 = 80.
        m_ScrollPosition.y = ClampPosition(point.y - m_Rect.y - m_ThumbRect.height / 2);
        StoreOffset();
        return EVENT_REDRAW;
    }
    return CItemGroup::OnLeftDown(ToContents(event));
}

eEventResult CItemGroupScroll::OnMouseMove(const wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    if (m_Dragging && event.LeftIsDown())
    {
        // Measured from the start of the drag, so limiting at an end does not make thumb and
        // pointer drift apart: start position 50, pressed at y 120, now at 150, gives 80.
        const int position = point.y + m_DragStartPosition.y - m_DragStartPoint.y;
        return MoveThumb(position) ? EVENT_REDRAW : EVENT_HANDLED;
    }
    if (!m_ThumbRect.IsEmpty() && m_ThumbRect.Contains(point))
    {
        if (m_ThumbState != THUMB_HOVER)
        {
            m_ThumbState = THUMB_HOVER;
            return EVENT_REDRAW;
        }
        return CombineEventResult(CItemGroup::OnMouseMove(ToContents(event)), EVENT_HANDLED);
    }
    if (m_ThumbState != THUMB_NORMAL)
    {
        m_ThumbState = THUMB_NORMAL;
        return CombineEventResult(CItemGroup::OnMouseMove(ToContents(event)), EVENT_REDRAW);
    }
    return CItemGroup::OnMouseMove(ToContents(event));
}

eEventResult CItemGroupScroll::OnLeftUp(const wxMouseEvent& event)
{
    if (m_Window && m_Window->HasCapture())
        m_Window->ReleaseMouse();
    // Cleared before OnMouseMove is called, which then skips its drag branch and replaces the
    // pressed state by hover or normal, depending on where the button was let go.
    m_Dragging = false;
    const eEventResult own = OnMouseMove(event);
    return CombineEventResult(own, CItemGroup::OnLeftUp(ToContents(event)));
}

eEventResult CItemGroupScroll::OnLeftDoubleClick(const wxMouseEvent& event)
{
    return CItemGroup::OnLeftDoubleClick(ToContents(event));
}

CContextMenu* CItemGroupScroll::GetContextMenu(const wxPoint& point, wxString& text)
{
    return CItemGroup::GetContextMenu(point + wxPoint(0, GetContentsOffset()), text);
}

TooltipClient* CItemGroupScroll::GetToolTip(const wxPoint& point)
{
    // Tested before the offset is added: with a group from y 30 to 230 and an offset of 250, a
    // point at y 10 would become 260 and could find a child that is not visible there.
    if (point.y < m_Rect.y || point.y > m_Rect.y + m_Rect.height)
        return nullptr;
    return CItemGroup::GetToolTip(point + wxPoint(0, GetContentsOffset()));
}

// ---- properties ----

void CItemGroupScroll::Set(const wxString& name, const wxString& value)
{
    // The group's own name comes first, then those of the scroll bar, and what neither takes goes
    // to CItem.
    if (name.CmpNoCase("shrinktofit") == 0)
        m_ShrinkToFit = ToNumber(value, 0) != 0;
    else if (!m_Look.Set(name, value))
        CItem::Set(name, value);
}

wxString CItemGroupScroll::Get(const wxString& name)
{
    if (name.CmpNoCase("shrinktofit") == 0)
        return wxString::Format("%i", m_ShrinkToFit ? 1 : 0);
    wxString value;
    if (m_Look.Get(name, value))
        return value;
    return CItem::Get(name);
}
