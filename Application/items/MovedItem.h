#pragma once

#include "Item.h"

// Moves an item by an offset for the length of one call and puts it back
// afterwards: items nested in groups and list rows keep rectangles relative
// to their container and are moved into the window's coordinates only while
// they draw or take an event.
class CMovedItem
{
public:
    CMovedItem(CItem* item, const wxPoint& offset) : m_Item(item), m_Saved(item->GetRect())
    {
        m_Item->SetRect(wxRect(m_Saved.GetPosition() + offset, m_Saved.GetSize()));
    }
    ~CMovedItem() { m_Item->SetRect(m_Saved); }
    CMovedItem(const CMovedItem&) = delete;
    CMovedItem& operator=(const CMovedItem&) = delete;

private:
    CItem* m_Item;
    wxRect m_Saved;
};
