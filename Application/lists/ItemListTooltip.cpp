/*
 * Builds the rows of the tooltip window from its current record and lets the base list lay them
 * out. Create empties the groups and then picks one of three layouts: full entries when the record
 * has texts and a window, one-line rows when it has texts only, and two fixed rows when it has no
 * texts. Heading and text rows go through AddRow, which hands the appearance records to the row,
 * while separators and pictures are added directly. Set and Get send names with a group prefix to
 * the two row templates and leave the others to the base list.
 */
#include "ItemListTooltip.h"

#include "ItemServices.h"

#include <wx/intl.h>

namespace
{
const ListGroupPrefix c_GroupPrefixes[] = {{"header.", CItemListTooltip::GROUP_HEADER}, {"item.", CItemListTooltip::GROUP_ITEM}};
} // namespace

CItemListTooltip::CItemListTooltip(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    SetGroupCount(2);
}

CItemListTooltip::CItemListTooltip(const CItemListTooltip* other) : CItemList(other) {}

CItem* CItemListTooltip::Duplicate() const
{
    return new CItemListTooltip(this);
}

void CItemListTooltip::AddTooltips() {}

CItemGroupItem* CItemListTooltip::AddRow(unsigned group, const CAppearanceItemArray& records, const wxString& text,
                                         bool fullText)
{
    CItemGroupItem* row = CreateGroupItem(group, wxEmptyString);
    if (!row)
    {
        // The caller has given the records away, so without a row to take them they are deleted
        // here. The array is const, hence the copy, which holds the same pointers.
        CAppearanceItemArray owned = records;
        CAppearanceContainer::DeleteItems(owned);
        return nullptr;
    }
    row->SetFullText(fullText);
    row->SetText(text);
    row->SetAppearance(records);
    AddGroupItem(row, nullptr);
    return row;
}

void CItemListTooltip::Create(bool reExpand)
{
    ResetGroups();

    IItemServices* services = GetItemServices();
    // Without services or a tooltip window there is no record: no branch below runs and the list
    // stays empty.
    TooltipClient* record =
        services && services->HasTooltipWindow() ? services->GetCurrentTooltip() : nullptr;
    const CAppearanceItemArray headerRecords = m_GroupAppearances.GetAppearances(GROUP_HEADER);
    const CAppearanceItemArray itemRecords = m_GroupAppearances.GetAppearances(GROUP_ITEM);

    if (record && !record->m_Texts.empty() && record->m_Window)
    {
        bool first = true;
        for (TooltipText* entry : record->m_Texts)
        {
            if (!entry)
                continue;
            // A separator goes in before every entry but the first one shown. Null entries are
            // skipped above and do not count, so none stands at the top.
            if (!first)
                AddGroupItem(CreateGroupSeparator(), nullptr);
            first = false;

            CItemGroupItem* heading = nullptr;
            // The template is tested before the records are combined, so none are made for a row
            // that cannot exist. The heading then stays null, which the colour step below allows
            // for.
            if (GetGroupItem(GROUP_HEADER))
                heading = AddRow(GROUP_HEADER,
                                 CAppearanceContainer::CombineAppearances(&entry->m_Appearances, &headerRecords,
                                                                          TARGET_ALL),
                                 entry->m_Header, true);
            AppearanceItem* headingText = heading ? heading->FindTextAppearance() : nullptr;

            CItemGroupItem* body = nullptr;
            if (GetGroupItem(GROUP_ITEM))
                body = AddRow(GROUP_ITEM, CAppearanceContainer::CombineAppearances(&itemRecords, nullptr, TARGET_ALL),
                              entry->m_Text, true);
            AppearanceItem* bodyText = body ? body->FindTextAppearance() : nullptr;
            // Colours an entry brings (a category's) reach its body too.
            if (headingText && bodyText && headingText != bodyText)
                bodyText->color = headingText->color;

            if (entry->m_Image.IsOk())
                AddGroupItem(CreateGroupImage(entry->m_Image), nullptr);
        }
    }
    else if (record && !record->m_Texts.empty())
    {
        // The tray icon's record: today's events, one line each.
        AddRow(GROUP_HEADER, CAppearanceContainer::CombineAppearances(&headerRecords, nullptr, TARGET_ALL),
               _("Today's events:"), false);
        // These rows show the entry's header text only; its body text and picture are not used in
        // this layout.
        for (TooltipText* entry : record->m_Texts)
            if (entry)
                AddRow(GROUP_ITEM,
                       CAppearanceContainer::CombineAppearances(&itemRecords, &entry->m_Appearances, TARGET_ALL),
                       entry->m_Header, false);
    }
    else if (record)
    {
        AddRow(GROUP_HEADER, CAppearanceContainer::CombineAppearances(&headerRecords, nullptr, TARGET_ALL),
               "Vantorelle", false);
        AddRow(GROUP_ITEM, CAppearanceContainer::CombineAppearances(&itemRecords, nullptr, TARGET_ALL),
               _("No events today."), false);
    }

    // Comes after the rows are added, since the base class works on the groups as they stand now.
    CItemList::Create(reExpand);
}

void CItemListTooltip::Set(const wxString& name, const wxString& value)
{
    if (!SetGroupValue(c_GroupPrefixes, name, value))
        CItemList::Set(name, value);
}

wxString CItemListTooltip::Get(const wxString& name)
{
    wxString value;
    if (GetGroupValue(c_GroupPrefixes, name, value))
        return value;
    return CItemList::Get(name);
}
