/*
 * Carries an item's work on to a list of children: layout, data gathering, drawing, input,
 * tooltips and lookups walk the list in order. In layout the group's own base step comes first,
 * since the children are placed in the box it yields. Drawing, mouse, key and menu calls shift a
 * child by the group's position for the length of one call, while the tooltip lookup shifts the
 * point instead. Answers are either merged over the children or taken from the first child that
 * settles them.
 */
#include "ItemGroup.h"

#include "Config.h"
#include "CoreServices.h"
#include "ImageTools.h"

#include <algorithm>

namespace
{
// Without a configuration or a window the setting cannot be looked up, and no outlines are drawn.
bool AddSkinRectangles(const IItemWindow* window)
{
    const CConfig* config = GetCoreConfig();
    if (!config || !window)
        return false;
    return config->m_AddSkinRectangles.Get(window->GetSkinName(), window->GetWindowID());
}
} // namespace

CItemGroup::CItemGroup(CSkin* skin, IItemWindow* window) : CItem(skin, window) {}

// Duplicate is virtual, so a derived child can copy itself as its own type. It must not return
// null, as the copy is used unchecked. The new parent is this group, which also deletes the copy.
CItemGroup::CItemGroup(const CItemGroup* other) : CItem(other)
{
    for (CItem* child : other->m_Items)
    {
        CItem* copy = child->Duplicate();
        copy->SetParent(this);
        m_Items.push_back(copy);
    }
}

CItemGroup::~CItemGroup()
{
    DeleteAllItems();
}

CItem* CItemGroup::Duplicate() const
{
    return new CItemGroup(this);
}

// Null is ignored. The item must not be in the list already, because DeleteAllItems deletes each
// entry.
void CItemGroup::AddItem(CItem* item)
{
    if (!item)
        return;
    m_Items.push_back(item);
    item->SetParent(this);
}

// An item that is not in the list keeps its parent, which may be another group.
void CItemGroup::RemoveItem(CItem* item)
{
    auto found = std::find(m_Items.begin(), m_Items.end(), item);
    if (found == m_Items.end())
        return;
    m_Items.erase(found);
    item->SetParent(nullptr);
}

void CItemGroup::DeleteAllItems()
{
    // Taken out first, so that a child's destructor never sees a list that
    // still holds it.
    CItemArray items;
    items.swap(m_Items);
    for (CItem* child : items)
        delete child;
}

void CItemGroup::Create(bool reExpand)
{
    CItem::Create(reExpand);
    for (CItem* child : m_Items)
        child->Create(reExpand);
}

// The children's widths are worked out too, but their results are dropped: they do not widen the
// group.
int CItemGroup::CalculateWidth()
{
    const int own = CItem::CalculateWidth();
    for (CItem* child : m_Items)
        child->CalculateWidth();
    return own;
}

int CItemGroup::CalculateHeight()
{
    const int own = CItem::CalculateHeight();
    for (CItem* child : m_Items)
        child->CalculateHeight();
    return own;
}

// The children wait until both edges of the group are known, as their window width is the distance
// between them: X1 10 and X2 110 give 100. Each child gets the one before it as its predecessor,
// the first gets null, so the list order matters.
int CItemGroup::CalculateX(int windowWidth, CItem* previous)
{
    const int own = CItem::CalculateX(windowWidth, previous);
    if (IsResolved(FLAG_X1) && IsResolved(FLAG_X2))
    {
        const int width = static_cast<int>(m_Value[COORD_X2] - m_Value[COORD_X1]);
        CItem* before = nullptr;
        for (CItem* child : m_Items)
        {
            child->CalculateX(width, before);
            before = child;
        }
    }
    return own;
}

// Depends only on the vertical edges, so the children can be placed in one direction before the
// other.
int CItemGroup::CalculateY(int windowHeight, CItem* previous)
{
    const int own = CItem::CalculateY(windowHeight, previous);
    if (IsResolved(FLAG_Y1) && IsResolved(FLAG_Y2))
    {
        const int height = static_cast<int>(m_Value[COORD_Y2] - m_Value[COORD_Y1]);
        CItem* before = nullptr;
        for (CItem* child : m_Items)
        {
            child->CalculateY(height, before);
            before = child;
        }
    }
    return own;
}

void CItemGroup::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    // Reads m_Rect after the base call, so that the children get the group's own size and not the
    // window's.
    for (CItem* child : m_Items)
        child->Initialize(m_Rect.GetSize());
}

void CItemGroup::GatherData()
{
    for (CItem* child : m_Items)
        child->GatherData();
}

// The next call starts again at the first child, so children that were already done are asked once
// more. An empty group is done at once.
bool CItemGroup::GatherDataUntil(std::chrono::steady_clock::time_point until)
{
    // The children in turn: one that is not done ends the step.
    for (CItem* child : m_Items)
        if (!child->GatherDataUntil(until))
            return false;
    return true;
}

bool CItemGroup::ShowsChanged(const StoreChanges& changes)
{
    for (CItem* child : m_Items)
        if (child->ShowsChanged(changes))
            return true;
    return false;
}

void CItemGroup::AddTooltips()
{
    for (CItem* child : m_Items)
        child->AddTooltips();
}

void CItemGroup::ClearTooltips()
{
    for (CItem* child : m_Items)
        child->ClearTooltips();
}

TooltipClient* CItemGroup::GetToolTip(const wxPoint& point)
{
    // The children's rectangles are not moved here, so the point is made relative: with the group
    // at (10, 20), point (15, 26) becomes (5, 6). A nested group subtracts its own position in
    // turn.
    const wxPoint local = point - m_Rect.GetPosition();
    for (CItem* child : m_Items)
        if (TooltipClient* client = child->GetToolTip(local))
            return client;
    return nullptr;
}

wxRect CItemGroup::Draw(wxBitmap& target)
{
    const bool outline = AddSkinRectangles(m_Window);
    for (CItem* child : m_Items)
    {
        if (!child->IsVisible())
            continue;
        // Lasts to the end of the loop body, so the outlines below also use the moved rectangle. A
        // child at (5, 5) in a group at (10, 20) draws at (15, 25); if it is a group, its children
        // are shifted from there.
        CMovedItem moved(child, m_Rect.GetPosition());
        const wxRect drawn = child->Draw(target);
        if (outline)
        {
            CImageTools::AddRectangle(drawn, wxColour(128, 0, 128, 255), target);
            CImageTools::AddRectangle(child->GetRect(), wxColour(255, 0, 255, 255), target);
        }
    }
    return m_Rect;
}

// A child's result does not stop the walk; later children still get the event.
eEventResult CItemGroup::ForwardMouse(const wxMouseEvent& event, eForward forward,
                                      eEventResult (CItem::*handler)(const wxMouseEvent&))
{
    eEventResult result = EVENT_NONE;
    const wxPoint position = event.GetPosition();
    for (CItem* child : m_Items)
    {
        if (!child->IsVisible())
            continue;
        CMovedItem moved(child, m_Rect.GetPosition());
        // Tested only after the move, because the event's position is in the caller's coordinates.
        if (forward == FORWARD_UNDER_POINTER && !child->GetRect().Contains(position))
            continue;
        result = CombineEventResult(result, (child->*handler)(event));
    }
    return result;
}

eEventResult CItemGroup::OnMouseMove(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_VISIBLE, &CItem::OnMouseMove);
}

eEventResult CItemGroup::OnLeftDown(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_VISIBLE, &CItem::OnLeftDown);
}

eEventResult CItemGroup::OnLeftUp(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_VISIBLE, &CItem::OnLeftUp);
}

eEventResult CItemGroup::OnLeftDoubleClick(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_UNDER_POINTER, &CItem::OnLeftDoubleClick);
}

eEventResult CItemGroup::OnRightDown(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_VISIBLE, &CItem::OnRightDown);
}

eEventResult CItemGroup::OnRightUp(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_VISIBLE, &CItem::OnRightUp);
}

eEventResult CItemGroup::OnMouseWheel(const wxMouseEvent& event)
{
    return ForwardMouse(event, FORWARD_UNDER_POINTER, &CItem::OnMouseWheel);
}

eEventResult CItemGroup::OnKeyUp(const wxKeyEvent& event)
{
    eEventResult result = EVENT_NONE;
    for (CItem* child : m_Items)
    {
        if (!child->IsVisible())
            continue;
        CMovedItem moved(child, m_Rect.GetPosition());
        result = CombineEventResult(result, child->OnKeyUp(event));
    }
    return result;
}

// Hidden children are called too, and none is moved, so their rectangles stay relative to the
// group.
eEventResult CItemGroup::OnTimer()
{
    eEventResult result = EVENT_NONE;
    for (CItem* child : m_Items)
        result = CombineEventResult(result, child->OnTimer());
    return result;
}

// A child under the point that has no menu lets a later, overlapping child answer.
CContextMenu* CItemGroup::GetContextMenu(const wxPoint& point, wxString& text)
{
    for (CItem* child : m_Items)
    {
        CMovedItem moved(child, m_Rect.GetPosition());
        if (!child->GetRect().Contains(point))
            continue;
        if (CContextMenu* menu = child->GetContextMenu(point, text))
            return menu;
    }
    return nullptr;
}

void CItemGroup::SetWindow(IItemWindow* window)
{
    CItem::SetWindow(window);
    for (CItem* child : m_Items)
        child->SetWindow(window);
}

// Searches depth first, the group itself before its children; with duplicate IDs the first in that
// order wins.
CItem* CItemGroup::FindID(const wxString& id)
{
    if (m_ID == id)
        return this;
    for (CItem* child : m_Items)
        if (CItem* found = child->FindID(id))
            return found;
    return nullptr;
}

// The strongest answer wins: 2 ends the walk, 1 beats 0, so 0, 1, 0 gives 1. Other values count as
// 0, as does an empty group.
int CItemGroup::GetSmartHideStatus()
{
    int status = 0;
    for (CItem* child : m_Items)
    {
        const int answer = child->GetSmartHideStatus();
        if (answer == 2)
            return 2;
        if (answer == 1)
            status = 1;
    }
    return status;
}

void CItemGroup::AddStandardTooltip()
{
    for (CItem* child : m_Items)
        child->AddStandardTooltip();
}

bool CItemGroup::RedrawOnMonthChange()
{
    for (CItem* child : m_Items)
        if (child->RedrawOnMonthChange())
            return true;
    return false;
}
