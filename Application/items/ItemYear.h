#pragma once

#include "Appearance.h"
#include "Item.h"

// The year of the month a window displays, moved by the item's own
// showmonth; drawn with a text element.
class CItemYear : public CItem
{
public:
    CItemYear(CSkin* skin, IItemWindow* window);
    explicit CItemYear(const CItemYear* other);

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void AddTooltips() override {}
    wxRect Draw(wxBitmap& target) override;
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    wxDateTime GetShownDate() const;
    AppearanceItem& GetAppearance() { return m_Appearance; }

private:
    AppearanceItem m_Appearance;
    wxString m_ShowMonth;
    int m_MonthOffset = 0;
    bool m_AbsoluteMonth = false;
};
