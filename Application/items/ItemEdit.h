#pragma once

#include "Item.h"
#include "NativeEditControl.h"

#include <wx/string.h>

// A single-line text field in a skin window (a quick-add or search box).
// The field is a native control that the window lays over the item's
// rectangle; the item draws nothing itself and keeps the field's text,
// placeholder, colours, font, visibility and place in step with the skin.
// Enter runs the item's action, every change the user makes its update
// action, each with the typed text as "#TEXT#". Main thread only.
class CItemEdit : public CItem, public INativeEditClient
{
public:
    CItemEdit(CSkin* skin, IItemWindow* window);
    // No native field: the copy makes its own in Create.
    explicit CItemEdit(const CItemEdit* other);
    ~CItemEdit() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    wxRect Draw(wxBitmap& target) override;
    // Names compared without case: text, infotext, focus, element,
    // textcolor, infocolor, bgcolor, action, updateaction; the rest go to
    // the item base.
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    void onEditEnter() override;
    void onEditUpdate() override;

    // What the skin reader fills (the actions are taken over).
    void SetText(const wxString& text) { m_Text = text; }
    void SetInfoText(const wxString& text) { m_InfoText = text; }
    void SetElement(const wxString& element) { m_Element = element; }
    void SetTextColor(const wxString& colour) { m_TextColor = colour; }
    void SetInfoColor(const wxString& colour) { m_InfoColor = colour; }
    void SetBgColor(const wxString& colour) { m_BgColor = colour; }
    void SetAction(Action* action);
    void SetUpdateAction(Action* action);

    const wxString& GetText() const { return m_Text; }
    const wxString& GetInfoText() const { return m_InfoText; }
    const wxString& GetElement() const { return m_Element; }
    const wxString& GetTextColor() const { return m_TextColor; }
    const wxString& GetInfoColor() const { return m_InfoColor; }
    const wxString& GetBgColor() const { return m_BgColor; }
    const Action* GetAction() const { return m_Action; }
    const Action* GetUpdateAction() const { return m_UpdateAction; }
    bool GetFocus() const { return m_Focus; }
    // The native field; null before the first Create or when the window
    // could make none.
    CNativeEditControl* GetField() const { return m_Field; }

private:
    // Sets the field's font from the element; false (nothing set) when the
    // element is no font.
    bool ApplyFont();
    void ApplyColors();
    // The item's rectangle in the window's scaled pixels.
    wxRect ScaledRect() const;
    // Posts a copy of the action with "#TEXT#" set to the field's text.
    void PostWithText(const Action* action);

    CNativeEditControl* m_Field = nullptr;
    wxString m_Text;
    wxString m_InfoText;
    wxString m_Element;
    wxString m_TextColor;
    wxString m_InfoColor;
    wxString m_BgColor;
    Action* m_Action = nullptr;
    Action* m_UpdateAction = nullptr;
    bool m_Focus = false;
};
