#pragma once

#include "ItemGroup.h"

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/variant.h>

#include <cstdint>
#include <vector>

class CItemImage;

// One row of a list: a copy of the template row the skin defined for one
// group of the list (header, item, separator ...). A row shows exactly one
// of three things: a text with optional icons in front of it (word-wrapped
// by its text appearance), a picture at its own size, or a separator image
// placed inside the row by the separator appearance's padding. As a group it
// also holds the child items the skin put into the template, and at most one
// link button ("linkbutton") that it makes itself.
//
// The list reads and writes the key, text, date, data, full-text flag and
// indent level directly; the row never interprets its data. Main thread
// only.
class CItemGroupItem : public CItemGroup
{
public:
    // Room kept free on the right of the text for the link button.
    static constexpr unsigned c_LinkButtonWidth = 16;

    CItemGroupItem(CSkin* skin, IItemWindow* window, uint64_t groupIndex);
    // Copies the texts, the picture (shared), the sizes, the fitted lines
    // and links (the copy's lines point to its own links), new copies of the
    // appearance records and of the separator. The date is not copied.
    explicit CItemGroupItem(const CItemGroupItem* other);
    ~CItemGroupItem() override;

    CItem* Duplicate() const override;

    void Create(bool reExpand) override;
    int CalculateX(int windowWidth, CItem* previous) override;
    int CalculateY(int windowHeight, CItem* previous) override;
    void Initialize(const wxSize& windowSize) override;
    void Translate(const wxPoint& offset) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    wxPoint ConvertToWindow(wxPoint point) override;
    // A row has no property names of its own.
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // ---- content ----

    // Forgets the fitted lines and links; the next layout fits again.
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_Text; }
    // Takes the separator (null allowed) and deletes the previous one.
    void SetSeparator(CItemImage* separator);
    CItemImage* GetSeparator() const { return m_Separator; }
    // Takes over the records (the row deletes them from then on) and
    // deletes the ones it had.
    void SetAppearance(const CAppearanceItemArray& appearances);
    const CAppearanceItemArray& GetAppearances() const { return m_Appearances; }
    // Also the day every direct clock child shows.
    void SetDate(const wxDateTime& date);
    const wxDateTime& GetDate() const { return m_Date; }
    // Adds, updates or (empty url) removes the link button, when the
    // window's ShowUrlIcons is on; the button's left click runs
    // Global_LaunchUrl with the link's target as its only argument.
    void AddLinkButton(const wxString& url);
    unsigned GetLinkButtonWidth() const { return m_LinkButtonWidth; }
    // The link the button opens (empty without a button).
    const wxString& GetLinkUrl() const { return m_LinkUrl; }
    // Whether the row holds items other than the link button it made (the
    // children of the skin's template row).
    bool HasOwnItems() const;

    void SetKey(const wxString& key) { m_Key = key; }
    const wxString& GetKey() const { return m_Key; }
    void SetImage(const wxImage& image) { m_Image = image; }
    const wxImage& GetImage() const { return m_Image; }
    void SetData(const wxVariant& data) { m_Data = data; }
    const wxVariant& GetData() const { return m_Data; }
    void SetFullText(bool full) { m_FullText = full; }
    bool IsFullText() const { return m_FullText; }
    void SetIndentLevel(int level) { m_IndentLevel = level; }
    int GetIndentLevel() const { return m_IndentLevel; }
    uint64_t GetGroupIndex() const { return m_GroupIndex; }
    void SetGroupIndex(uint64_t index) { m_GroupIndex = index; }
    FittedText* GetFittedText() const { return m_FittedText; }
    const CLinkArray& GetLinks() const { return m_Links; }

    // ---- measuring ----

    // Fits the text for the available width and returns the content's
    // size (text with icons, or the picture).
    wxSize CalculateItemSize(int width);
    // Fits the text of a text or picture row for a layout at the width
    // ahead of it, unless it is fitted already (the layout at that width
    // then finds it fitted).
    void FitAhead(int width);
    // The record that draws the text: in a separator row the first record,
    // else the last record whose element can draw text; null when none.
    AppearanceItem* FindTextAppearance();
    // The row rectangle less the text appearance's padding and the link
    // button; the empty rectangle at (0, 0) without a text appearance.
    wxRect GetTextRect();
    int GetTextAreaWidth();
    int GetTextAreaHeight();
    int GetHorizontalPadding();
    int GetVerticalPadding();
    // The content size found by the last layout (0 x 0 until then).
    wxSize GetTextAreaSize() const { return wxSize(m_TextAreaWidth, m_TextAreaHeight); }

    // The icons in front of the text (records whose element is a picture),
    // in record order, where DrawItemText puts them; none in a picture or
    // separator row, or without a text appearance.
    struct Icon
    {
        wxRect rect;
        wxBitmap* bitmap; // the element's, not owned
    };
    std::vector<Icon> GetIcons();

    // ---- drawing ----

    // The row's own content (picture, separator, or icons and text); the
    // children are drawn by Draw, which the list calls first.
    wxRect DrawItemText(wxBitmap& target);
    // The fitted lines with the appearance.
    wxRect DrawItem(const wxString& text, wxBitmap& target, AppearanceItem* appearance, int unused);

private:
    // Padding value i of the appearance (0 without one).
    static int PaddingOf(const AppearanceItem* appearance, size_t index);
    // The link under a point of the row rectangle, or null (also outside).
    LinkItem* LinkAt(const wxPoint& point, bool& inside);

    bool m_FullText = true;
    wxString m_Key;
    wxString m_Text;
    wxImage m_Image;
    FittedText* m_FittedText = nullptr; // owned
    CLinkArray m_Links;                 // owned
    int m_TextAreaWidth = 0;
    int m_TextAreaHeight = 0;
    CItemImage* m_Separator = nullptr; // owned
    CAppearanceItemArray m_Appearances; // owned records
    wxDateTime m_Date;
    wxVariant m_Data;
    unsigned m_LinkButtonWidth = 0;
    wxString m_LinkUrl;
    uint64_t m_GroupIndex = 0;
    int m_IndentLevel = 0;
    // The element whose failure to draw text was last logged.
    wxString m_ReportedElement;
};
