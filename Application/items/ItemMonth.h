#pragma once

#include "Appearance.h"
#include "Item.h"

// The name (or a picture) of the month a window displays, moved by the
// item's own showmonth like the month calendar's. Turning the wheel over it
// steps the displayed month as the month calendar's wheel does.
class CItemMonth : public CItem
{
public:
    CItemMonth(CSkin* skin, IItemWindow* window);
    explicit CItemMonth(const CItemMonth* other);

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void AddTooltips() override {}
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseWheel(const wxMouseEvent& event) override;
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // The first of the month shown at midnight.
    wxDateTime GetShownDate() const;
    AppearanceItem& GetAppearance() { return m_Appearance; }

    // One wheel step of the displayed month: steps closer than 250 ms to the
    // last accepted one are dropped (0); otherwise the displayed month moves
    // forward by `months` for a positive rotation, back otherwise, and the
    // answer is 5.
    static eEventResult StepDisplayMonth(long long& lastWheelTime, int rotation, int months);

private:
    AppearanceItem m_Appearance;
    wxString m_ShowMonth;
    int m_MonthOffset = 0;
    bool m_AbsoluteMonth = false;
    bool m_Abbreviate = false;
    long long m_LastWheelTime = 0;
};
