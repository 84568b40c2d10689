#pragma once

#include "ItemList.h"

// The list inside the tooltip window: it turns the tooltip record that the
// window shows into rows. A skin window's record gives a heading row and a
// body row per entry (with the entry's picture and separators between
// entries); the tray icon's record gives one heading and a one-line row per
// event of today. Group 0 is the heading template, group 1 the body
// template. Rows are built anew for every record (no row is reused).
// Main thread only.
class CItemListTooltip : public CItemList
{
public:
    enum
    {
        GROUP_HEADER = 0,
        GROUP_ITEM = 1,
    };

    CItemListTooltip(CSkin* skin, IItemWindow* window);
    explicit CItemListTooltip(const CItemListTooltip* other);

    CItem* Duplicate() const override;
    // Rebuilds the rows from the tooltip window's current record.
    void Create(bool reExpand) override;
    // The tooltip list registers no tooltips of its own.
    void AddTooltips() override;
    // "header." and "item." address the appearance records of groups 0 and 1.
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

private:
    // A row of the group with the records (taken over) and the text; null
    // when the group has no template.
    CItemGroupItem* AddRow(unsigned group, const CAppearanceItemArray& records, const wxString& text,
                           bool fullText);
};
