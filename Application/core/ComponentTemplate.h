#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

// A named preset of the event or task editor's fields. Apart from the two
// times of day the values are stored as the editors put them into their
// controls. The five alarm lists describe one alarm per index; the alarms
// count only when AlarmTime, AlarmChoise and AlarmFile have equal lengths,
// AlarmMethod and AlarmNoSound may be shorter.
//
// The constructor makes an empty record (texts and lists empty, numbers 0,
// flags false); the settings model's reader and the editors set the rest.
struct ComponentTemplate
{
    wxString Name; // as the user typed it; also the name of its settings group
    wxString Summary;
    wxString Location;
    wxString Url;
    wxString Description;
    int StartTime = 0; // minutes after midnight; -1 when the template sets none
    int EndTime = 0;   // end (or due) time, minutes after midnight; -1 for none
    int Sensitivity = 0;
    bool Busy = false;
    wxArrayInt AlarmTime;
    wxArrayInt AlarmChoise;
    wxArrayInt AlarmMethod;
    wxArrayString AlarmFile;
    wxArrayInt AlarmNoSound;
    wxString Calendars;
    wxString Categories;
    bool AllDayEvent = false;
    bool StartDefined = false;
    bool DueDefined = false;
    bool ShowInCalendar = false;
    int Priority = 0;
    int Status = 0;
    int Progress = 0;
    bool Repeat = false;
    int RepeatCount = 0;
    int RepeatType = 0;
    int WeeklyDays = 0;
    int MonthlySelection = 0;
    int RepeatEnd = 0;
    int RepeatTimes = 0;
    bool DatesLinked = false;
};

// Lower-cased template name -> template.
WX_DECLARE_STRING_HASH_MAP(ComponentTemplate*, CTemplateMap);
