#pragma once

#include "ItemGroup.h"
#include "ScrollBarLook.h"

class CElementBitmap;

// A group whose children are laid out in a contents area that may be taller
// than the group: the group shows a vertical window onto the contents and a
// scroll bar of two skin bitmaps (a bar and a thumb) at its right edge. The
// contents offset (content pixels scrolled away at the top) is derived from
// the thumb position: position x contents height / group height. Every
// scroll by wheel, bar click or drag stores the offset in the window's
// ScrollGroupPosition (a deferred save); all scroll groups of a window share
// that value. Thumb drags capture the mouse. Main thread only.
class CItemGroupScroll : public CItemGroup
{
public:
    enum
    {
        THUMB_NORMAL = 0,
        THUMB_PRESSED = 1,
        THUMB_HOVER = 2,
    };

    CItemGroupScroll(CSkin* skin, IItemWindow* window);
    // Copies every field (elements, margins and scalings included) and the
    // children.
    explicit CItemGroupScroll(const CItemGroupScroll* other);

    CItem* Duplicate() const override;
    int CalculateX(int windowWidth, CItem* previous) override;
    int CalculateY(int windowHeight, CItem* previous) override;
    void Initialize(const wxSize& windowSize) override;
    TooltipClient* GetToolTip(const wxPoint& point) override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnMouseWheel(const wxMouseEvent& event) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Scrolls to a contents offset (kept within the contents); with store
    // the offset is also written to ScrollGroupPosition. Returns the thumb
    // position.
    int SetScrollOffset(int offset, bool store);
    // Lays the children out for the group's width and height and returns
    // the contents height (at least 1).
    int CalculateContentsSize(int width, int height);
    // Frame 0 of the bar and of the thumb element (the thumb falls back to
    // its state frames); null when missing.
    void GetImages(wxBitmap*& bar, wxBitmap*& thumb);

    // The content pixels scrolled away at the top.
    int GetContentsOffset() const;
    int GetScrollPosition() const { return m_ScrollPosition.y; }
    wxSize GetContentsSize() const { return m_ContentsSize; }
    // For owners that place the children themselves (the schedule).
    void SetContentsSize(const wxSize& size) { m_ContentsSize = size; }
    wxRect GetThumbRect() const { return m_ThumbRect; }
    int GetThumbState() const { return m_ThumbState; }
    bool IsDragging() const { return m_Dragging; }
    int GetScrollBarWidth() const { return m_Look.m_ScrollBarWidth; }

private:
    // The group's height as laid out (the rectangle's once initialised).
    int GroupHeight() const;
    // Limits a thumb position to 0 .. group height - thumb height.
    int ClampPosition(int position) const;
    // Moves the thumb; a change is stored as the contents offset. True
    // when the position changed.
    bool MoveThumb(int position);
    void StoreOffset();
    // The event with its y moved down by the contents offset.
    wxMouseEvent ToContents(const wxMouseEvent& event) const;

    wxPoint m_ScrollPosition{0, 0};
    wxPoint m_DragStartPosition{0, 0};
    wxSize m_ContentsSize{-1, -1};
    wxRect m_ThumbRect;
    ScrollBarLook m_Look;
    int m_ThumbState = THUMB_NORMAL;
    wxPoint m_DragStartPoint{0, 0};
    bool m_Dragging = false;
    bool m_ShrinkToFit = false;
    // The elements whose absence was last reported (once, not per paint).
    wxString m_ReportedBar;
    wxString m_ReportedThumb;
    bool m_BarReported = false;
    bool m_ThumbReported = false;
};
