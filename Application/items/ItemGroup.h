#pragma once

#include "Item.h"
#include "MovedItem.h"

// An item that holds other items and draws nothing of its own. Its children
// are laid out inside the group's box as if it were a small window, and
// their rectangles are relative to the group's position: for every drawing,
// event and menu call the group moves the child into its caller's
// coordinates and back afterwards. The base of list rows, scroll groups and
// copy groups.
class CItemGroup : public CItem
{
public:
    CItemGroup(CSkin* skin, IItemWindow* window);
    // Copies the item part and a duplicate of every child of other.
    explicit CItemGroup(const CItemGroup* other);
    // Deletes every child.
    ~CItemGroup() override;

    CItem* Duplicate() const override;

    void Create(bool reExpand) override;
    int CalculateWidth() override;
    int CalculateHeight() override;
    int CalculateX(int windowWidth, CItem* previous) override;
    int CalculateY(int windowHeight, CItem* previous) override;
    void Initialize(const wxSize& windowSize) override;
    void AddTooltips() override;
    void GatherData() override;
    bool GatherDataUntil(std::chrono::steady_clock::time_point until) override;
    bool ShowsChanged(const StoreChanges& changes) override;
    void ClearTooltips() override;
    TooltipClient* GetToolTip(const wxPoint& point) override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnRightDown(const wxMouseEvent& event) override;
    eEventResult OnRightUp(const wxMouseEvent& event) override;
    eEventResult OnMouseWheel(const wxMouseEvent& event) override;
    eEventResult OnKeyUp(const wxKeyEvent& event) override;
    eEventResult OnTimer() override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;
    void SetWindow(IItemWindow* window) override;
    CItem* FindID(const wxString& id) override;
    int GetSmartHideStatus() override;
    void AddStandardTooltip() override;
    bool RedrawOnMonthChange() override;

    // Appends the item and becomes its parent; the group owns it.
    virtual void AddItem(CItem* item);
    // Takes the item out without deleting it and clears its parent; the
    // caller owns it then.
    virtual void RemoveItem(CItem* item);
    // Deletes every child.
    void DeleteAllItems();
    const CItemArray& GetItems() const { return m_Items; }

protected:
    // Which children an event goes to.
    enum eForward
    {
        FORWARD_VISIBLE,       // every visible child
        FORWARD_UNDER_POINTER, // visible children whose rectangle holds the position
    };
    // Calls the handler of each chosen child, moved into the caller's
    // coordinates, and combines the results.
    eEventResult ForwardMouse(const wxMouseEvent& event, eForward forward,
                              eEventResult (CItem::*handler)(const wxMouseEvent&));

    CItemArray m_Items;
};
