#pragma once

#include "ItemImage.h"

#include <array>

// An image item with three looks taken from consecutive frames of its
// element (1 normal, 2 pressed, 3 hover) and an action for the click,
// double click and hold of each mouse button. A click posts its action to
// the control window; a hold runs through the window's 500 ms hold timer.
class CItemButton : public CItemImage
{
public:
    // Slots of the nine actions.
    enum eButtonAction
    {
        ACTION_LEFT = 0,
        ACTION_LEFT_DBLCLK = 1,
        ACTION_LEFT_HOLD = 2,
        ACTION_RIGHT = 3,
        ACTION_RIGHT_DBLCLK = 4,
        ACTION_RIGHT_HOLD = 5,
        ACTION_MIDDLE = 6,
        ACTION_MIDDLE_DBLCLK = 7,
        ACTION_MIDDLE_HOLD = 8,
        ACTION_COUNT = 9,
    };
    // The button's looks.
    enum
    {
        STATE_NORMAL = 0,
        STATE_PRESSED = 1,
        STATE_HOVER = 2,
    };

    CItemButton(CSkin* skin, IItemWindow* window);
    // Copies the fields and a deep copy of every action.
    explicit CItemButton(const CItemButton* other);
    // Deletes the actions.
    ~CItemButton() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnRightDown(const wxMouseEvent& event) override;
    eEventResult OnRightUp(const wxMouseEvent& event) override;
    eEventResult OnRightDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnMiddleDown(const wxMouseEvent& event) override;
    eEventResult OnMiddleUp(const wxMouseEvent& event) override;
    eEventResult OnMiddleDoubleClick(const wxMouseEvent& event) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The bitmap of the current state: the highest frame from state + 1
    // down to 0 that the element has; null when none.
    virtual wxBitmap* GetBitmap();

    // Each takes the action (may be null) and deletes the one it replaces.
    void SetAction(eButtonAction slot, Action* action);
    void SetLeftAction(Action* action) { SetAction(ACTION_LEFT, action); }
    void SetLeftDblClkAction(Action* action) { SetAction(ACTION_LEFT_DBLCLK, action); }
    void SetLeftHoldAction(Action* action) { SetAction(ACTION_LEFT_HOLD, action); }
    void SetRightAction(Action* action) { SetAction(ACTION_RIGHT, action); }
    void SetRightDblClkAction(Action* action) { SetAction(ACTION_RIGHT_DBLCLK, action); }
    void SetRightHoldAction(Action* action) { SetAction(ACTION_RIGHT_HOLD, action); }
    void SetMiddleAction(Action* action) { SetAction(ACTION_MIDDLE, action); }
    void SetMiddleDblClkAction(Action* action) { SetAction(ACTION_MIDDLE_DBLCLK, action); }
    void SetMiddleHoldAction(Action* action) { SetAction(ACTION_MIDDLE_HOLD, action); }
    const Action* GetAction(eButtonAction slot) const { return m_Actions[slot]; }

    int GetState() const { return m_State; }
    bool IsPressed() const { return m_Pressed; }
    bool HasImage() const { return m_HasImage; }

private:
    // Press and release of one mouse button; click and hold are that
    // button's action slots.
    eEventResult OnButtonDown(const wxMouseEvent& event, eButtonAction hold);
    eEventResult OnButtonUp(const wxMouseEvent& event, eButtonAction click);
    eEventResult OnDoubleClick(eButtonAction slot);
    // Result 4 when the button has an image, else 0.
    eEventResult Redraw() const;
    // The action slot of a property name; -1 for other names.
    static int FindActionSlot(const wxString& name);

    bool m_Pressed = false;
    bool m_HasImage = false;
    int m_State = STATE_NORMAL;
    std::array<Action*, ACTION_COUNT> m_Actions{};
};
