#pragma once

#include "Item.h"

// Shows a point in time as text (font or bitmap font), as one frame of a
// bitmap element picked by the formatted number, or as a clock hand turned
// by the fraction of its period that has elapsed. The time is the current
// time in a chosen zone, the displayed month (showmonth) or the fixed date
// of the list row that holds the clock.
class CItemTime : public CItem
{
public:
    CItemTime(CSkin* skin, IItemWindow* window);
    explicit CItemTime(const CItemTime* other);

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    wxRect Draw(wxBitmap& target) override;
    // The time shows nothing of the store.
    bool ShowsChanged(const StoreChanges&) override { return false; }
    bool RedrawOnMonthChange() override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Stores the format, sets the update rate from it (none without "%",
    // a minute without a seconds or minutes code) and turns "%#" into "%".
    void SetFormat(const wxString& format);
    // A zone name of the table, "Local" (translated), or an offset such as
    // "+05:30"; an unknown text is reported and the zone stays.
    void SetTimeZone(const wxString& zone, bool dst);
    // The date the clock shows instead of the current time (invalid: none).
    void SetDate(const wxDateTime& date) { m_FixedDate = date; }
    const wxDateTime& GetDate() const { return m_FixedDate; }

    // The text the clock shows for the time t (already moved into the
    // clock's zone), before translation.
    wxString FormatTime(const wxDateTime& t) const;
    // The time the clock shows now, moved into its zone.
    wxDateTime GetShownTime() const;
    // The angle of a hand for the time, in radians.
    double GetHandAngle(const wxDateTime& t) const;

    AppearanceItem& GetAppearance() { return m_Appearance; }
    const wxString& GetFormat() const { return m_Format; }
    // The zone's offset from UTC in seconds, or the local zone.
    const wxDateTime::TimeZone& GetTimeZone() const { return m_TimeZone; }
    bool IsLocalZone() const { return m_LocalZone; }

private:
    AppearanceItem m_Appearance;
    wxDateTime::TimeZone m_TimeZone;
    bool m_LocalZone = true;
    wxString m_TimeZoneText;
    wxString m_Format = "%X";
    int m_Remainder = 60;
    int m_CX = 0;
    int m_CY = 0;
    bool m_DST = true;
    wxDateTime m_FixedDate;
    bool m_Antialias = true;
    wxString m_ShowMonth;
    int m_MonthValue = 0;
    bool m_MonthIsAbsolute = false;
    // A missing or unsuitable element is told once, not on every tick.
    wxString m_ReportedElement;
};
