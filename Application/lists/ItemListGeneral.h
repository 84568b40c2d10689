#pragma once

#include "ItemList.h"

#include <vector>

class CItemImage;

// One entry of a script-filled list.
struct GeneralListItem
{
    int m_Type = 0; // 1 heading, 2 separator, anything else a body row
    wxString m_Text;
    wxString m_Link;  // target of the row's link button; empty: none
    wxString m_Image; // bitmap element shown instead of the text
    wxString m_TooltipHeader;
    wxString m_TooltipText;
    wxString m_TooltipImage; // bitmap element shown in the tooltip
    int m_Progress = 0;      // percent of the progress bar; 0 or less: none
};

// A list whose rows a skin script writes entry by entry through the item
// properties "list.N.field" (N from 1): headings, body rows and separators,
// each with a text, an optional picture, link, progress bar and tooltip.
// Rows correspond to entries by position and are made anew at every
// layout. Positions above c_MaxEntries are clamped to it with a warning,
// so that a script cannot make the list grow without bound. Main thread
// only.
class CItemListGeneral : public CItemList
{
public:
    enum
    {
        GROUP_HEADER = 0,
        GROUP_ITEM = 1,
        GROUP_EMPTY = 2,
        GROUP_COUNT = 3,
    };
    // The largest position a script may write.
    static constexpr int c_MaxEntries = 10000;

    CItemListGeneral(CSkin* skin, IItemWindow* window);
    // Copies the list base, the progress image, the multiline flag and
    // every entry.
    explicit CItemListGeneral(const CItemListGeneral* other);
    ~CItemListGeneral() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    // Never handled.
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Takes the image and deletes the previous one.
    void SetProgressImage(CItemImage* image);
    CItemImage* GetProgressImage() const { return m_ProgressImage; }
    void SetMultiline(bool on) { m_Multiline = on; }
    bool IsMultiline() const { return m_Multiline; }
    const std::vector<GeneralListItem*>& GetEntries() const { return m_Entries; }

private:
    void DeleteEntries();
    // Frame 0 of a bitmap element as an image; invalid when there is none.
    wxImage ElementImage(const wxString& id) const;
    void SetField(const wxString& name, const wxArrayString& parts, const wxString& value);
    wxString GetField(const wxString& name, const wxArrayString& parts);

    std::vector<GeneralListItem*> m_Entries; // owned
    CItemImage* m_ProgressImage = nullptr;   // owned
    bool m_Multiline = false;
};
