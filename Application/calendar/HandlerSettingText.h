#pragma once

#include "CalendarHandler.h"
#include "Util.h"

// A choice of a handler's setting as the options grid and the wizard show
// it: of a choice of pairs ("label||value") the label, else the whole text.
inline wxString ShownChoiceText(const CalendarHandlerSetting& setting, const wxString& choice)
{
    if (setting.type == SETTING_VALUE_CHOICE)
    {
        const wxArrayString parts = CUtil::ParseStrings(choice, L"|", false);
        if (parts.size() == 2 && choice.Contains("||"))
            return parts[0];
    }
    return choice;
}
