/*
 * Runs a button as a small state machine shared by the left, right and middle mouse buttons.
 * m_State picks the look, while m_Pressed remembers a press that began inside and is not yet
 * released, even after the pointer has left. A press starts the window's hold timer, a release
 * inside posts the click action, and mouse moves switch between hover, pressed and normal. The
 * handlers of the single mouse buttons only pass their slots to OnButtonDown, OnButtonUp and
 * OnDoubleClick.
 */
#include "ItemButton.h"

#include "Action.h"
#include "ElementBitmap.h"
#include "Skin.h"

CItemButton::CItemButton(CSkin* skin, IItemWindow* window) : CItemImage(skin, window)
{
    m_UpdateRate = 0;
}

CItemButton::CItemButton(const CItemButton* other)
    : CItemImage(other), m_Pressed(other->m_Pressed), m_HasImage(other->m_HasImage), m_State(other->m_State)
{
    // Each button deletes its own actions, so sharing the pointers would delete them twice.
    for (int i = 0; i < ACTION_COUNT; i++)
        m_Actions[i] = CUtil::CopyAction(other->m_Actions[i]);
}

CItemButton::~CItemButton()
{
    for (Action*& action : m_Actions)
    {
        delete action;
        action = nullptr;
    }
}

CItem* CItemButton::Duplicate() const
{
    return new CItemButton(this);
}

void CItemButton::SetAction(eButtonAction slot, Action* action)
{
    // Storing the pointer the slot already holds must do nothing: the delete below would leave the
    // slot with a freed action.
    if (m_Actions[slot] == action)
        return;
    delete m_Actions[slot];
    m_Actions[slot] = action;
}

void CItemButton::Create(bool reExpand)
{
    m_Frame = 1;
    CItemImage::Create(reExpand);
    if (m_Window)
        for (Action* action : m_Actions)
            m_Window->ReplaceSubstitutes(action);
    // Looked up once here, after the base class is set up, so that Redraw and OnMouseMove need no
    // skin lookup for each event.
    m_HasImage = GetBitmap() != nullptr;
}

wxBitmap* CItemButton::GetBitmap()
{
    if (!m_Skin || m_Element.empty() || !m_Skin->CheckElement(m_Element))
        return nullptr;
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element));
    if (!element)
        return nullptr;
    // Hover (2) tries frames 3, 2, 1 and 0, so an element with frame 1 alone shows it in all three
    // states.
    for (int frame = m_State + 1; frame >= 0; frame--)
        if (wxBitmap* bitmap = GetFrameBitmap(element, frame))
            return bitmap;
    return nullptr;
}

wxRect CItemButton::Draw(wxBitmap& target)
{
    m_Frame = m_State + 1;
    return CItemImage::Draw(target);
}

eEventResult CItemButton::Redraw() const
{
    return m_HasImage ? EVENT_REDRAW : EVENT_NONE;
}

eEventResult CItemButton::OnButtonDown(const wxMouseEvent& event, eButtonAction hold)
{
    if (!m_Rect.Contains(event.GetPosition()))
        return EVENT_NONE;
    m_State = STATE_PRESSED;
    m_Pressed = true;
    if (m_Window)
        m_Window->StartMouseHoldTimer(m_Actions[hold]);
    return Redraw();
}

eEventResult CItemButton::OnButtonUp(const wxMouseEvent& event, eButtonAction click)
{
    // The look is not pressed when the press began elsewhere or the pointer has left since, so
    // this release is no click. The press still ends here.
    if (m_State != STATE_PRESSED)
    {
        m_Pressed = false;
        if (m_Window)
            m_Window->StopMouseHoldTimer();
        return EVENT_NONE;
    }
    if (m_Pressed && m_Rect.Contains(event.GetPosition()) && m_Actions[click])
        PostAction(m_Actions[click]);
    // The look falls back to normal even with the pointer inside; the next mouse move turns it
    // into hover.
    m_State = STATE_NORMAL;
    m_Pressed = false;
    if (m_Window)
        m_Window->StopMouseHoldTimer();
    return Redraw();
}

eEventResult CItemButton::OnDoubleClick(eButtonAction slot)
{
    // wxWidgets sends the double click in place of the second press, so no pressed look is set and
    // the release after it posts no second click.
    if (m_Actions[slot])
        PostAction(m_Actions[slot]);
    return EVENT_NONE;
}

eEventResult CItemButton::OnMouseMove(const wxMouseEvent& event)
{
    const bool inside = m_Rect.Contains(event.GetPosition());
    if (inside)
    {
        if (m_HasImage && m_Window)
            m_Window->SetCursor(wxCURSOR_HAND, false);
        const int state = m_Pressed ? STATE_PRESSED : STATE_HOVER;
        // While pressed, m_State is only ever pressed or normal; normal here means that the
        // pointer left and came back. The pressed look returns, but the hold timer does not start
        // again.
        if (m_Pressed ? m_State == STATE_NORMAL : m_State != STATE_HOVER)
        {
            m_State = state;
            return Redraw();
        }
        return EVENT_NONE;
    }
    // Only the first move outside changes anything; later ones find the normal state and ask for
    // no redraw.
    if (m_Pressed ? m_State == STATE_PRESSED : m_State != STATE_NORMAL)
    {
        if (m_Window)
        {
            m_Window->SetCursor(wxCURSOR_ARROW, false);
            if (m_Pressed)
                m_Window->StopMouseHoldTimer();
        }
        m_State = STATE_NORMAL;
        return Redraw();
    }
    return EVENT_NONE;
}

eEventResult CItemButton::OnLeftDown(const wxMouseEvent& event)
{
    return OnButtonDown(event, ACTION_LEFT_HOLD);
}

eEventResult CItemButton::OnLeftUp(const wxMouseEvent& event)
{
    return OnButtonUp(event, ACTION_LEFT);
}

eEventResult CItemButton::OnLeftDoubleClick(const wxMouseEvent&)
{
    return OnDoubleClick(ACTION_LEFT_DBLCLK);
}

eEventResult CItemButton::OnRightDown(const wxMouseEvent& event)
{
    return OnButtonDown(event, ACTION_RIGHT_HOLD);
}

eEventResult CItemButton::OnRightUp(const wxMouseEvent& event)
{
    return OnButtonUp(event, ACTION_RIGHT);
}

eEventResult CItemButton::OnRightDoubleClick(const wxMouseEvent&)
{
    return OnDoubleClick(ACTION_RIGHT_DBLCLK);
}

eEventResult CItemButton::OnMiddleDown(const wxMouseEvent& event)
{
    return OnButtonDown(event, ACTION_MIDDLE_HOLD);
}

eEventResult CItemButton::OnMiddleUp(const wxMouseEvent& event)
{
    return OnButtonUp(event, ACTION_MIDDLE);
}

eEventResult CItemButton::OnMiddleDoubleClick(const wxMouseEvent&)
{
    return OnDoubleClick(ACTION_MIDDLE_DBLCLK);
}

int CItemButton::FindActionSlot(const wxString& name)
{
    static const struct
    {
        const char* m_Name;
        int m_Slot;
    } names[] = {
        {"action", ACTION_LEFT},
        {"leftaction", ACTION_LEFT},
        {"dblclkaction", ACTION_LEFT_DBLCLK},
        {"leftdblclkaction", ACTION_LEFT_DBLCLK},
        {"holdaction", ACTION_LEFT_HOLD},
        {"leftholdaction", ACTION_LEFT_HOLD},
        {"rightaction", ACTION_RIGHT},
        {"rightdblclkaction", ACTION_RIGHT_DBLCLK},
        {"rightholdaction", ACTION_RIGHT_HOLD},
        {"middleaction", ACTION_MIDDLE},
        {"middledblclkaction", ACTION_MIDDLE_DBLCLK},
        {"middleholdaction", ACTION_MIDDLE_HOLD},
    };
    // The plain names are second names for the left button: "action" and "LeftAction" both give
    // slot 0.
    for (const auto& entry : names)
        if (name.CmpNoCase(entry.m_Name) == 0)
            return entry.m_Slot;
    return -1;
}

void CItemButton::Set(const wxString& name, const wxString& value)
{
    const int slot = FindActionSlot(name);
    // The slot takes ownership of the parsed action and deletes the one it held.
    if (slot >= 0)
        SetAction(static_cast<eButtonAction>(slot), CUtil::ParseAction(value));
    else
        CItemImage::Set(name, value);
}

wxString CItemButton::Get(const wxString& name)
{
    const int slot = FindActionSlot(name);
    if (slot >= 0)
        return CUtil::ActionToString(m_Actions[slot]);
    return CItemImage::Get(name);
}
