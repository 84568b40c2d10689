#pragma once

// Pieces a skin dresses a schedule with: items that fill their parent, a
// clock text and solid colour elements.

#include "../items/CalendarItemSupport.h"
#include "ElementFont.h"
#include "ElementSolid.h"
#include "ItemImage.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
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

// The text font and the colours a week schedule is drawn with; `box` is
// the event boxes' colour.
inline void AddScheduleElements(CalendarItemFixture& f, const char* box)
{
    f.m_Skin.AddElement(new CElementFont("text"), true);
    AddSolid(f, "header", "60,60,70,255");
    AddSolid(f, "today", "90,70,40,255");
    AddSolid(f, "even", "235,235,235,255");
    AddSolid(f, "odd", "245,245,245,255");
    AddSolid(f, "todaycell", "255,245,220,255");
    AddSolid(f, "label", "210,210,215,255");
    AddSolid(f, "box", box);
    AddSolid(f, "line", "220,30,30,255");
}

// A seven-day schedule with a time column of 40 pixels, its headers,
// labels, cells, time line and event boxes drawn with those elements.
inline void DressWeek(CItemSchedule& schedule, CalendarItemFixture& f)
{
    schedule.Set("daycount", "7");
    schedule.Set("timearea.w", "40");
    schedule.Set("eventarea.textmargins", "3,2,3,2");
    schedule.GetEventAppearances().AddAppearanceItem(0, FontRecord(0, 0, "text"));
    schedule.SetItems(SCHEDULE_WEEKDAY_NORMAL, CItemArray{Filling<CItemImage>(f, "header"), Clock(f, "%a %d")});
    schedule.SetItems(SCHEDULE_WEEKDAY_TODAY, CItemArray{Filling<CItemImage>(f, "today"), Clock(f, "%a %d")});
    schedule.SetItems(SCHEDULE_TIME_NORMAL, CItemArray{Filling<CItemImage>(f, "label"), Clock(f, "%H:%M")});
    schedule.SetItems(SCHEDULE_GRID_EVEN, CItemArray{Filling<CItemImage>(f, "even")});
    schedule.SetItems(SCHEDULE_GRID_ODD, CItemArray{Filling<CItemImage>(f, "odd")});
    schedule.SetItems(SCHEDULE_GRID_EVEN_TODAY, CItemArray{Filling<CItemImage>(f, "todaycell")});
    schedule.SetItems(SCHEDULE_GRID_ODD_TODAY, CItemArray{Filling<CItemImage>(f, "todaycell")});
    schedule.SetItems(SCHEDULE_ALLDAY_NORMAL, CItemArray{Filling<CItemImage>(f, "odd")});
    schedule.SetItems(SCHEDULE_CURRENT_TIME, CItemArray{Filling<CItemImage>(f, "line")});
    schedule.SetItems(SCHEDULE_EVENT, CItemArray{Filling<CItemScheduleEvent>(f, "box")});
}
