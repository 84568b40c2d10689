#pragma once

#include "ItemImage.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>

struct CalendarComponent;

// One event or task as a box: a skin image (the box's background) with the
// item's text on it, icons in front of the text, clickable links, a tooltip,
// an editor on double click and a context menu. The schedule's event boxes
// and the month calendar's event bars are copies of a template of this
// class that the skin defines.
class CItemScheduleEvent : public CItemImage
{
public:
    CItemScheduleEvent(CSkin* skin, IItemWindow* window);
    // Copies the image part, the component, the text margins, the
    // appearance records, the fitted text and the links; the text starts
    // empty and the date and the occurrence invalid.
    explicit CItemScheduleEvent(const CItemScheduleEvent* other);
    ~CItemScheduleEvent() override;

    CItem* Duplicate() const override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    // A box stands for a stored item; the calendar or schedule that made it
    // tells.
    bool ShowsChanged(const StoreChanges&) override { return true; }
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override;

    // Left, top, right, bottom inside the box; missing values count as 0.
    void SetTextMargins(const wxArrayInt& margins);
    // A box for one item made from this template: laid out in the
    // rectangle's size and moved to its corner, its records the visible
    // ones given (the area's own) combined with the item's category records
    // for boxes, its background the element of the item's highest-priority
    // category for box backgrounds, with the text margins, the item, the
    // date and its text built. The caller owns it.
    // With `prepared` (PrepareBox of this template in the same layout
    // pass) the box is copied from it instead of being created anew.
    CItemScheduleEvent* MakeBox(CalendarComponent* component, const wxRect& rect, const wxDateTime& date,
                                const CAppearanceItemArray& own, const wxArrayInt& textMargins,
                                const CItemScheduleEvent* prepared = nullptr) const;
    // A copy of this template created once for the boxes of one layout
    // pass, which then need not each work out the same coordinates; null
    // when they may differ from box to box (a coordinate names a window
    // substitute). The caller owns it.
    CItemScheduleEvent* PrepareBox() const;
    // Builds the box's text for the day and fits it into the box.
    void CreateText(const wxDateTime& date);
    // The record whose element draws the text (the last one with a text
    // element), or null.
    AppearanceItem* FindTextAppearance();

    CalendarComponent* GetComponent() const { return m_Component; }
    void SetComponent(CalendarComponent* component) { m_Component = component; }
    const wxDateTime& GetDate() const { return m_Date; }
    void SetDate(const wxDateTime& date) { m_Date = date; }
    // The start of the occurrence the box stands for (a series may have
    // several on one day); invalid when unknown.
    const wxDateTime& GetOccurrence() const { return m_Occurrence; }
    void SetOccurrence(const wxDateTime& occurrence) { m_Occurrence = occurrence; }
    // Takes the records; the previous ones are deleted.
    void SetAppearances(const CAppearanceItemArray& appearances);
    const CAppearanceItemArray& GetAppearances() const { return m_Appearances; }
    const wxString& GetText() const { return m_Text; }
    const wxArrayInt& GetTextMargins() const { return m_TextMargins; }
    const CLinkArray& GetLinks() const { return m_Links; }

private:
    // A copy of a created template that counts as created itself.
    CItemScheduleEvent(const CItemScheduleEvent* created, bool);
    // The box less the text margins.
    wxRect TextArea() const;
    // Where the fitted text's origin lies in the window.
    wxPoint TextOrigin();
    // The link under the point (window coordinates) inside the text area.
    LinkItem* LinkAt(const wxPoint& point);

    CalendarComponent* m_Component = nullptr; // not owned
    wxArrayInt m_TextMargins;
    CAppearanceItemArray m_Appearances; // owned
    wxString m_Text;
    FittedText* m_FittedText = nullptr; // owned
    CLinkArray m_Links;                 // owned
    wxDateTime m_Date;
    wxDateTime m_Occurrence;
};
