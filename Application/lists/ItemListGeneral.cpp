/*
 * Keeps a list of entries written through named properties and turns them into rows when the list
 * is laid out. Set and Get split names such as "list.2.text" and pass them to SetField and
 * GetField, which work on m_Entries. Create copies texts, pictures and links from the entries into
 * rows, so a change to those shows after the next Create. AddTooltips and Draw then go back to the
 * entries, pairing row and entry by index, and must allow for entries that have changed since the
 * rows were made.
 */
#include "ItemListGeneral.h"

#include "ElementBitmap.h"
#include "ItemImage.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "MovedItem.h"
#include "Log.h"
#include "Skin.h"

#include <wx/intl.h>

namespace
{
// The pointer belongs to the string passed in, so use it within the call that logs it and do not
// store it.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Compares without regard to case and sets rest only on a match: "Header.font" with the prefix
// "header." leaves "font". A name equal to the prefix matches too, with an empty rest.
bool HasPrefix(const wxString& name, const wxString& prefix, wxString& rest)
{
    if (name.Left(prefix.length()).CmpNoCase(prefix) != 0)
        return false;
    rest = name.Mid(prefix.length());
    return true;
}
} // namespace

CItemListGeneral::CItemListGeneral(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    SetGroupCount(GROUP_COUNT);
}

// A deep copy, because each list deletes its own entries and progress image; shared pointers would
// be freed twice. Copying the struct is enough for an entry, as it holds values and no pointers.
CItemListGeneral::CItemListGeneral(const CItemListGeneral* other)
    : CItemList(other), m_Multiline(other->m_Multiline)
{
    if (other->m_ProgressImage)
        m_ProgressImage = static_cast<CItemImage*>(other->m_ProgressImage->Duplicate());
    for (const GeneralListItem* entry : other->m_Entries)
        m_Entries.push_back(new GeneralListItem(*entry));
}

CItemListGeneral::~CItemListGeneral()
{
    DeleteEntries();
    delete m_ProgressImage;
}

CItem* CItemListGeneral::Duplicate() const
{
    return new CItemListGeneral(this);
}

// Clearing the vector after the deletes leaves no dangling pointers, so the list can be filled
// again. Rows already laid out are not touched here, which is one reason Draw and AddTooltips
// check the index against m_Entries.
void CItemListGeneral::DeleteEntries()
{
    for (GeneralListItem* entry : m_Entries)
        delete entry;
    m_Entries.clear();
}

void CItemListGeneral::SetProgressImage(CItemImage* image)
{
    ReplaceImage(m_ProgressImage, image);
}

wxImage CItemListGeneral::ElementImage(const wxString& id) const
{
    if (id.empty() || !m_Skin || !m_Skin->CheckElement(id))
        return wxImage();
    // The cast gives null for an element of another kind, which then ends in an invalid image just
    // like an unknown id. Callers can test the result with IsOk.
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(id));
    wxBitmap* bitmap = element ? element->GetBitmap(0) : nullptr;
    return bitmap && bitmap->IsOk() ? bitmap->ConvertToImage() : wxImage();
}

// ---- building and drawing ----

void CItemListGeneral::Create(bool reExpand)
{
    ResetGroups();
    if (m_Entries.empty())
    {
        // The placeholder row stands for no entry, so a list showing it has one row and an empty
        // m_Entries.
        if (WindowSetting(m_Window, &CConfig::m_ShowEmptyListText, true) && !m_EmptyText.empty())
            if (CItemGroupItem* row = CreateGroupItem(GROUP_EMPTY, wxEmptyString))
            {
                row->SetFullText(m_Multiline);
                // Translated here and not when stored, so Get still returns the text as it was
                // set.
                row->SetText(wxGetTranslation(m_EmptyText));
                AddGroupItem(row, nullptr);
            }
    }
    for (const GeneralListItem* entry : m_Entries)
    {
        if (entry->m_Type == 2)
        {
            if (CItemGroupItem* separator = CreateGroupSeparator())
                AddGroupItem(separator, nullptr);
            continue;
        }
        // Rows have to be added in entry order, since Draw and AddTooltips find a row's entry by
        // its index.
        CItemGroupItem* row = CreateGroupItem(entry->m_Type == 1 ? GROUP_HEADER : GROUP_ITEM, wxEmptyString);
        if (!row)
            continue;
        row->SetFullText(m_Multiline);
        row->SetText(entry->m_Text);
        // The text is set first, so a row whose picture cannot be found still has it.
        const wxImage picture = ElementImage(entry->m_Image);
        if (picture.IsOk())
            row->SetImage(picture);
        row->AddLinkButton(entry->m_Link);
        AddGroupItem(row, nullptr);
    }
    // Comes after the rows have been added, and runs for an empty list as well.
    CItemList::Create(reExpand);
}

void CItemListGeneral::AddTooltips()
{
    // With no entries, a single row is the placeholder, which has no tooltip.
    if (m_Rows.empty() || (m_Entries.empty() && m_Rows.size() == 1))
        return;
    for (size_t i = 0; i < m_Rows.size() && i < m_Entries.size(); i++)
    {
        const GeneralListItem* entry = m_Entries[i];
        if (entry->m_TooltipHeader.empty() && entry->m_TooltipText.empty())
            continue;
        CItemGroupItem* row = m_Rows[i];
        const wxRect text = row->GetTextRect();
        TooltipClient* client = new TooltipClient;
        // Row rectangles are relative to the list: with the list at (10, 20), a text at (5, 30)
        // gets its tooltip area at (15, 50).
        client->m_Rect = wxRect(text.GetPosition() + m_Rect.GetPosition(), text.GetSize());
        client->m_Window = m_Window;
        TooltipText* tip = new TooltipText;
        tip->m_Header = entry->m_TooltipHeader;
        tip->m_Text = entry->m_TooltipText;
        tip->m_Image = ElementImage(entry->m_TooltipImage);
        client->m_Texts.push_back(tip);
        m_Tooltips.push_back(client);
    }
}

wxRect CItemListGeneral::Draw(wxBitmap& target)
{
    wxRect drawn;
    for (size_t i = 0; i < m_Rows.size(); i++)
    {
        CItemGroupItem* row = m_Rows[i];
        // Must stay in scope until the row's background, bar and text are all drawn.
        CMovedItem shifted(row, m_Rect.GetPosition());
        drawn.Union(row->Draw(target));
        // Progress is read from the entry at each draw, so a new value shows on the next repaint
        // without a new layout.
        if (m_ProgressImage && i < m_Entries.size() && m_Entries[i]->m_Progress > 0)
        {
            const wxRect box = row->GetRect();
            // One image serves all rows, and the previous row left it moved and narrowed, so it is
            // laid out afresh against this row's box.
            m_ProgressImage->Create(false);
            m_ProgressImage->CalculateWidth();
            m_ProgressImage->CalculateHeight();
            m_ProgressImage->CalculateX(box.width, nullptr);
            m_ProgressImage->CalculateY(box.height, nullptr);
            m_ProgressImage->Initialize(box.GetSize());
            wxRect bar = m_ProgressImage->GetRect();
            bar.Offset(box.GetPosition());
            // Dividing by 100.0 avoids integer division, which would give 0 for anything below
            // 100. At 40 percent a bar 200 wide becomes 80; fractions of a pixel are cut off.
            bar.width = static_cast<int>(m_Entries[i]->m_Progress / 100.0 * bar.width);
            m_ProgressImage->SetRect(bar);
            drawn.Union(m_ProgressImage->Draw(target));
        }
        // Drawn last so that the text lies on top of the bar.
        drawn.Union(row->DrawItemText(target));
    }
    return drawn;
}

eEventResult CItemListGeneral::OnLeftDoubleClick(const wxMouseEvent&)
{
    return EVENT_NONE;
}

// ---- properties ----

void CItemListGeneral::SetField(const wxString& name, const wxArrayString& parts, const wxString& value)
{
    long position = CUtil::ToLong(parts[1], 0);
    if (position < 1)
    {
        CLog::WarningArgs(L"Incorrect position in field: %s", W(name));
        return;
    }
    if (position > c_MaxEntries)
    {
        CLog::WarningArgs(L"The position in field %s is larger than %i and is taken as %i.", W(name), c_MaxEntries,
                          c_MaxEntries);
        position = c_MaxEntries;
    }
    // Exactly that many entries: writing an earlier entry cuts the list.
    while (m_Entries.size() > static_cast<size_t>(position))
    {
        // The vector holds raw pointers, so the entry must be deleted before its pointer is
        // popped.
        delete m_Entries.back();
        m_Entries.pop_back();
    }
    // Skipped positions are filled with default entries: writing position 5 in a list of 2 adds 3,
    // 4 and 5, and 3 and 4 become blank body rows.
    while (m_Entries.size() < static_cast<size_t>(position))
        m_Entries.push_back(new GeneralListItem);

    // Positions count from 1. The size now equals position, so this is the last entry.
    GeneralListItem* entry = m_Entries[position - 1];
    const wxString& field = parts[2];
    if (field.CmpNoCase("type") == 0)
        entry->m_Type = static_cast<int>(CUtil::ToLong(value, 0));
    else if (field.CmpNoCase("text") == 0)
        entry->m_Text = value;
    else if (field.CmpNoCase("image") == 0)
        entry->m_Image = value;
    else if (field.CmpNoCase("link") == 0)
        entry->m_Link = value;
    else if (field.CmpNoCase("progress") == 0)
        entry->m_Progress = static_cast<int>(CUtil::ToLong(value, 0));
    else if (field.CmpNoCase("tooltipHeader") == 0)
        entry->m_TooltipHeader = value;
    else if (field.CmpNoCase("tooltipText") == 0)
        entry->m_TooltipText = value;
    else if (field.CmpNoCase("tooltipImage") == 0)
        entry->m_TooltipImage = value;
    else if (field.CmpNoCase("callback") != 0)
        CLog::WarningArgs(L"Unknown item (%s) in field: %s", W(field), W(name));
}

wxString CItemListGeneral::GetField(const wxString& name, const wxArrayString& parts)
{
    const long position = CUtil::ToLong(parts[1], 0);
    if (position < 1)
    {
        CLog::WarningArgs(L"Incorrect position in field: %s", W(name));
        return wxString();
    }
    // Reading does not resize or clamp: in a list of 3, position 4 gives a warning and an empty
    // string.
    if (position > static_cast<long>(m_Entries.size()))
    {
        CLog::WarningArgs(L"Too large position in field: %s", W(name));
        return wxString();
    }
    const GeneralListItem* entry = m_Entries[position - 1];
    const wxString& field = parts[2];
    if (field.CmpNoCase("type") == 0)
        return wxString::Format("%i", entry->m_Type);
    if (field.CmpNoCase("text") == 0)
        return entry->m_Text;
    if (field.CmpNoCase("image") == 0)
        return entry->m_Image;
    if (field.CmpNoCase("link") == 0)
        return entry->m_Link;
    if (field.CmpNoCase("progress") == 0)
        return wxString::Format("%i", entry->m_Progress);
    if (field.CmpNoCase("tooltipHeader") == 0)
        return entry->m_TooltipHeader;
    if (field.CmpNoCase("tooltipText") == 0)
        return entry->m_TooltipText;
    if (field.CmpNoCase("tooltipImage") == 0)
        return entry->m_TooltipImage;
    if (field.CmpNoCase("callback") != 0)
        CLog::WarningArgs(L"Unknown item (%s) in field: %s", W(field), W(name));
    // Reached for "callback", which gives no warning, and for unknown fields after theirs.
    return wxString();
}

void CItemListGeneral::Set(const wxString& name, const wxString& value)
{
    wxString rest;
    // The order of the tests matters: "empty.text" must come before the "empty." prefix, or the
    // text would be stored as an appearance value. Likewise "list" with an empty value clears the
    // entries before the general "list" case can hand it to the base class.
    if (name.CmpNoCase("multiline") == 0)
        m_Multiline = CUtil::ToLong(value, 0) != 0;
    else if (name.CmpNoCase("list") == 0 && value.empty())
        DeleteEntries();
    else if (name.CmpNoCase("list") == 0 || name.CmpNoCase("count") == 0)
        CItemList::Set(name, value);
    else if (name.CmpNoCase("empty.text") == 0)
        m_EmptyText = value;
    else if (HasPrefix(name, "header.", rest))
        m_GroupAppearances.Set(GROUP_HEADER, rest, value);
    else if (HasPrefix(name, "item.", rest))
        m_GroupAppearances.Set(GROUP_ITEM, rest, value);
    else if (HasPrefix(name, "empty.", rest))
        m_GroupAppearances.Set(GROUP_EMPTY, rest, value);
    else if (m_ProgressImage && HasPrefix(name, "progressbar.", rest))
        m_ProgressImage->Set(rest, value);
    else
    {
        // "list.2.text" splits into three parts and goes to SetField; names with another number of
        // parts go to the base class.
        const wxArrayString parts = CUtil::ParseStrings(name, L".", false);
        if (parts.size() == 3 && parts[0].CmpNoCase("list") == 0)
            SetField(name, parts, value);
        else
            CItemList::Set(name, value);
    }
}

wxString CItemListGeneral::Get(const wxString& name)
{
    wxString rest;
    if (name.CmpNoCase("multiline") == 0)
        return wxString::Format("%i", m_Multiline ? 1 : 0);
    // Counts entries, not rows, so the placeholder of an empty list gives 0.
    if (name.CmpNoCase("list") == 0 || name.CmpNoCase("count") == 0)
        return wxString::Format("%i", static_cast<int>(m_Entries.size()));
    if (name.CmpNoCase("empty.text") == 0)
        return m_EmptyText;
    if (HasPrefix(name, "header.", rest))
        return m_GroupAppearances.Get(GROUP_HEADER, rest);
    if (HasPrefix(name, "item.", rest))
        return m_GroupAppearances.Get(GROUP_ITEM, rest);
    if (HasPrefix(name, "empty.", rest))
        return m_GroupAppearances.Get(GROUP_EMPTY, rest);
    // Without a progress image these names fall through to the base class, as they do in Set.
    if (m_ProgressImage && HasPrefix(name, "progressbar.", rest))
        return m_ProgressImage->Get(rest);
    const wxArrayString parts = CUtil::ParseStrings(name, L".", false);
    if (parts.size() == 3 && parts[0].CmpNoCase("list") == 0)
        return GetField(name, parts);
    return CItemList::Get(name);
}
