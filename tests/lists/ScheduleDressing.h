#pragma once

// Pieces a skin dresses a schedule with: items that fill their parent, a
// clock text and solid colour elements.

#include "../items/CalendarItemSupport.h"
#include "ElementSolid.h"
#include "ItemImage.h"
#include "ItemTime.h"

// An item of the given kind that fills its parent and draws `element`.
template <class T>
T* Filling(CalendarItemFixture& f, const wxString& element)
{
    T* item = new T(&f.m_Skin, &f.m_Window);
    for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2, CItem::COORD_Y2})
        item->SetCoordinate(index, "0", "0");
    item->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    item->Set("element", element);
    if (dynamic_cast<CItemImage*>(item))
        item->Set("scaling", "STRETCH");
    return item;
}

// A centred clock text in the given format.
inline CItemTime* Clock(CalendarItemFixture& f, const wxString& format)
{
    CItemTime* clock = Filling<CItemTime>(f, "text");
    clock->SetFormat(format);
    clock->Set("align", "CENTER");
    return clock;
}

// A solid element of the skin, its colour given as "r,g,b".
inline void AddSolid(CalendarItemFixture& f, const wxString& id, const char* color)
{
    CElementSolid* solid = new CElementSolid(id);
    solid->SetColor(CUtil::ParseInts(color, ','));
    f.m_Skin.AddElement(solid, true);
}
