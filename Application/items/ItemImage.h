#pragma once

#include "Item.h"

// Draws one frame of a bitmap element of the skin into its rectangle,
// aligned, scaled or as a nine-part image; may carry a plain tooltip and a
// skin tooltip. Never consumes input. The base of buttons and of the
// schedule's event boxes.
class CItemImage : public CItem
{
public:
    CItemImage(CSkin* skin, IItemWindow* window);
    // Copies every field but the image size (0 until the copy's Create).
    explicit CItemImage(const CItemImage* other);

    CItem* Duplicate() const override;
    // Looks the element up, remembers its size and, with min size from
    // image, takes a missing w or h from it.
    void Create(bool reExpand) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    void AddStandardTooltip() override;
    // An image shows nothing of the store.
    bool ShowsChanged(const StoreChanges&) override { return false; }
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The element's bitmap for the current frame (the element keeps it);
    // null, with a message, when there is none.
    virtual wxBitmap* GetImage();

    eAlign GetAlign() const { return m_Align; }
    void SetAlign(eAlign align) { m_Align = align; }
    eScaling GetScaling() const { return m_Scaling; }
    void SetScaling(eScaling scaling) { m_Scaling = scaling; }
    const wxArrayInt& GetMargins() const { return m_Margins; }
    // Takes the margins only when there are exactly four.
    void SetMargins(const wxArrayInt& margins);
    const wxString& GetElement() const { return m_Element; }
    void SetElement(const wxString& element) { m_Element = element; }
    const wxString& GetTooltip() const { return m_Tooltip; }
    void SetTooltip(const wxString& tooltip) { m_Tooltip = tooltip; }
    int GetFrame() const { return m_Frame; }
    void SetFrame(int frame) { m_Frame = frame; }
    void SetMinSizeFromImage(bool on) { m_MinSizeFromImage = on; }
    bool GetMinSizeFromImage() const { return m_MinSizeFromImage; }
    void SetMaxSizeFromImage(bool on) { m_MaxSizeFromImage = on; }
    bool GetMaxSizeFromImage() const { return m_MaxSizeFromImage; }
    void SetAlphaThreshold(int threshold) { m_AlphaThreshold = threshold; }
    int GetAlphaThreshold() const { return m_AlphaThreshold; }
    // The element's size found by the last Create.
    wxSize GetImageSize() const { return wxSize(m_ImageWidth, m_ImageHeight); }

protected:
    eAlign m_Align = ALIGN_TOP_LEFT;
    eScaling m_Scaling = SCALING_NONE;
    wxArrayInt m_Margins; // left, top, right, bottom
    wxString m_Element;
    wxString m_Tooltip;
    wxString m_TooltipHeader;
    wxString m_TooltipText;
    int m_Frame = 0;
    bool m_MinSizeFromImage = true;
    bool m_MaxSizeFromImage = false;
    int m_AlphaThreshold = 0;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;

private:
    // The message about a missing or unsuitable element is written once per
    // element name, not on every paint.
    wxString m_ReportedElement;
};
