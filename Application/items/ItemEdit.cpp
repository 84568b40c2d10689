/*
 * Lets a skin item show a text field that the window creates, and posts actions carrying the
 * field's text. Create makes the field hidden and fills it; Draw then applies font and colours,
 * places it and shows it if the item is visible. Set and Get work on the live field and do nothing
 * useful before it exists. The field reports back through onEditEnter and onEditUpdate, which both
 * end in PostWithText.
 */
#include "ItemEdit.h"

#include "Action.h"
#include "ElementFont.h"
#include "Log.h"
#include "Skin.h"

#include <wx/intl.h>

CItemEdit::CItemEdit(CSkin* skin, IItemWindow* window) : CItem(skin, window) {}

// The actions are copied because each item deletes its own. The field is left out, so the copy
// does not share a control that the other's destructor deletes.
CItemEdit::CItemEdit(const CItemEdit* other)
    : CItem(other), m_Text(other->m_Text), m_InfoText(other->m_InfoText), m_Element(other->m_Element),
      m_TextColor(other->m_TextColor), m_InfoColor(other->m_InfoColor), m_BgColor(other->m_BgColor),
      m_Action(CUtil::CopyAction(other->m_Action)), m_UpdateAction(CUtil::CopyAction(other->m_UpdateAction)),
      m_Focus(other->m_Focus)
{
}

CItemEdit::~CItemEdit()
{
    delete m_Field;
    delete m_Action;
    delete m_UpdateAction;
}

CItem* CItemEdit::Duplicate() const
{
    return new CItemEdit(this);
}

// Takes ownership and deletes the action held before, so the argument must not be that same
// pointer.
void CItemEdit::SetAction(Action* action)
{
    delete m_Action;
    m_Action = action;
}

void CItemEdit::SetUpdateAction(Action* action)
{
    delete m_UpdateAction;
    m_UpdateAction = action;
}

wxRect CItemEdit::ScaledRect() const
{
    return CUtil::GetScaledRect(m_Rect, m_Window, false);
}

// Needs an existing m_Field. When the element is not a font it returns false and the field keeps
// the font it had; callers log this.
bool CItemEdit::ApplyFont()
{
    CElementFont* font = m_Skin ? dynamic_cast<CElementFont*>(m_Skin->GetElement(m_Element)) : nullptr;
    if (!font)
        return false;
    m_Field->SetFont(font->GetFont());
    return true;
}

void CItemEdit::ApplyColors()
{
    if (!m_Skin)
        return;
    m_Field->SetColors(m_Skin->GetColor(m_TextColor), m_Skin->GetColor(m_InfoColor), m_Skin->GetColor(m_BgColor));
}

// A repeated call keeps the existing field but loads m_Text into it again, replacing what was
// typed. Texts are translated here, whereas Set passes them on as given.
void CItemEdit::Create(bool reExpand)
{
    CItem::Create(reExpand);
    if (!m_Window)
        return;
    m_Window->SetEditItem(this);
    if (!m_Field)
    {
        m_Field = m_Window->CreateEditControl(ScaledRect(), this);
        if (!m_Field)
            return;
    }
    // Draw shows it when the item is visible.
    m_Field->Show(false);
    m_Field->SetText(wxGetTranslation(m_Text));
    m_Field->SetInfoText(wxGetTranslation(m_InfoText));
    ApplyColors();
    if (!ApplyFont())
        CLog::MessageArgs(L"CItemEdit::Create(): Unsupported element \"%s\"",
                          static_cast<const wchar_t*>(m_Element.wc_str()));
}

// Nothing goes into the bitmap, since the field is a control of its own; drawing means bringing
// its look, visibility and scaled position up to date.
wxRect CItemEdit::Draw(wxBitmap&)
{
    if (!m_Field)
        return m_Rect;
    ApplyColors();
    if (!ApplyFont())
        CLog::MessageArgs(L"CItemEdit::Draw(): Unsupported element \"%s\"",
                          static_cast<const wchar_t*>(m_Element.wc_str()));
    m_Field->Show(m_Visible);
    const wxRect rect = ScaledRect();
    m_Field->SetRect(rect);
    return rect;
}

// Ignored until Create has made the field. Colour names are only stored here and reach the field
// through ApplyColors at the next Draw.
void CItemEdit::Set(const wxString& name, const wxString& value)
{
    if (!m_Field)
        return;
    if (name.CmpNoCase("text") == 0)
    {
        m_Text = value;
        m_Field->SetText(value);
    }
    else if (name.CmpNoCase("infotext") == 0)
    {
        m_InfoText = value;
        m_Field->SetInfoText(value);
    }
    else if (name.CmpNoCase("focus") == 0)
    {
        m_Focus = value != "0";
        m_Field->SetFocus(m_Focus);
    }
    else if (name.CmpNoCase("element") == 0)
    {
        m_Element = value;
        if (!ApplyFont())
            CLog::MessageArgs(L"CItemEdit::Set(): Unsupported element \"%s\"",
                              static_cast<const wchar_t*>(m_Element.wc_str()));
    }
    else if (name.CmpNoCase("textcolor") == 0)
        m_TextColor = value;
    else if (name.CmpNoCase("infocolor") == 0)
        m_InfoColor = value;
    else if (name.CmpNoCase("bgcolor") == 0)
        m_BgColor = value;
    else if (name.CmpNoCase("action") == 0)
        SetAction(CUtil::ParseAction(value));
    else if (name.CmpNoCase("updateaction") == 0)
        SetUpdateAction(CUtil::ParseAction(value));
    else
    {
        CItem::Set(name, value);
        // While the window is hidden only m_Visible changes, and the next Draw passes it on to the
        // field.
        if (name.CmpNoCase("visible") == 0 && m_Window && m_Window->IsWindowShown())
            m_Field->Show(m_Visible);
    }
}

// Text comes from the field, not from m_Text, so it includes what the user typed.
wxString CItemEdit::Get(const wxString& name)
{
    if (!m_Field)
        return wxString();
    if (name.CmpNoCase("text") == 0)
        return m_Field->GetText();
    if (name.CmpNoCase("infotext") == 0)
        return m_Field->GetInfoText();
    if (name.CmpNoCase("focus") == 0)
        return m_Field->HasFocus() ? "1" : "0";
    if (name.CmpNoCase("element") == 0)
        return m_Element;
    if (name.CmpNoCase("textcolor") == 0)
        return m_TextColor;
    if (name.CmpNoCase("infocolor") == 0)
        return m_InfoColor;
    if (name.CmpNoCase("bgcolor") == 0)
        return m_BgColor;
    if (name.CmpNoCase("action") == 0)
        return CUtil::ActionToString(m_Action);
    if (name.CmpNoCase("updateaction") == 0)
        return CUtil::ActionToString(m_UpdateAction);
    return CItem::Get(name);
}

void CItemEdit::PostWithText(const Action* action)
{
    // An invisible item posts nothing, even while its field has the focus.
    if (!action || !m_Visible || !m_Field || !m_Window)
        return;
    // The substitute has to be set before the replacement reads it. Replacing in a copy keeps
    // #TEXT# in the stored action, so the next post picks up the new text.
    m_Window->SetSubstitute("#TEXT#", m_Field->GetText());
    Action copy(*action);
    m_Window->ReplaceSubstitutes(&copy);
    PostAction(&copy);
}

void CItemEdit::onEditEnter()
{
    PostWithText(m_Action);
}

void CItemEdit::onEditUpdate()
{
    PostWithText(m_UpdateAction);
}
