#pragma once

#include "Item.h"

// A fixed text of the skin (caption, label, help line) drawn with one
// appearance. The text is translated, word-wrapped to the item's width with
// an optional line limit, and its web addresses, mail addresses and inline
// links are clickable.
class CItemText : public CItem
{
public:
    CItemText(CSkin* skin, IItemWindow* window);
    // Copies text, appearance, line limit and the fitted lines with links
    // of its own; the text size starts at 0.
    explicit CItemText(const CItemText* other);
    // Releases the fitted lines and links.
    ~CItemText() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    int CalculateX(int windowWidth, CItem* previous) override;
    wxRect Draw(wxBitmap& target) override;
    // A text shows nothing of the store: what a list of the same window
    // puts into its substitutes changes only with the list's rows.
    bool ShowsChanged(const StoreChanges&) override { return false; }
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Fits the text into the width; the size of the fitted text, (0, 0)
    // when there is no text element or no text.
    wxSize CalculateItemSize(int width);

    AppearanceItem& GetAppearance() { return m_Appearance; }
    const wxString& GetText() const { return m_Text; }
    wxSize GetTextSize() const { return m_TextSize; }
    const FittedText* GetFittedText() const { return m_FittedText; }
    const CLinkArray& GetLinks() const { return m_Links; }
    int GetLines() const { return m_Lines; }

private:
    AppearanceItem m_Appearance;
    wxString m_Text;
    wxSize m_TextSize;
    FittedText* m_FittedText = nullptr;
    CLinkArray m_Links;
    int m_Lines = 0;
    // A missing or unsuitable element is told once, not on every paint.
    wxString m_ReportedElement;
};
