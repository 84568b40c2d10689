// The relative date texts of list headers ("Today", "Monday next week",
// "Saturday 2 weeks ago") and the user's header formats.

#include "ItemList.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"

#include <wx/intl.h>

namespace
{
template <class T>
T KeySetting(const IWindowKey* window, CConfigSetting<T> CConfig::*setting, const T& fallback)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return fallback;
    return window ? (config->*setting).Get(window->GetSkinName(), window->GetWindowID())
                  : (config->*setting).Get(wxString(), wxString());
}

// How many of the days after today up to the date (the date included) are
// the first day of a week; for a past date, minus how many of the days
// between the date and today (neither included) are the last day of a week.
int CountWeeks(int todayWeekday, int days, int firstWeekday)
{
    if (days > 0)
    {
        int offset = (firstWeekday - todayWeekday + 7) % 7;
        if (offset == 0)
            offset = 7;
        return days >= offset ? (days - offset) / 7 + 1 : 0;
    }
    if (days < 0)
    {
        const int lastWeekday = (firstWeekday + 6) % 7;
        int offset = (todayWeekday - lastWeekday + 7) % 7;
        if (offset == 0)
            offset = 7;
        const int span = -days - 1;
        return span >= offset ? -((span - offset) / 7 + 1) : 0;
    }
    return 0;
}
} // namespace

wxString CItemList::CreateStringFromDate(const wxDateTime& date, const IWindowKey* window, wxString format)
{
    wxDateTime today = CClock::Now();
    CUtil::ResetTime(today);
    const int days = CCalendarManager::DifferenceInDays(today, date);
    int firstWeekday = KeySetting(window, &CConfig::m_FirstWeekday, 1);
    if (firstWeekday < 0 || firstWeekday > 6)
        firstWeekday = ((firstWeekday % 7) + 7) % 7;
    const int weeks = CountWeeks(today.GetWeekDay(), days, firstWeekday);

    wxString dayName;
    if (days == 0)
        dayName = _("Today");
    else if (days == 1)
        dayName = _("Tomorrow");
    else if (days == -1)
        dayName = _("Yesterday");
    const wxString weekday = CUtil::GetWeekdayName(date.GetWeekDay(), false, false, true);
    const bool named = !dayName.empty();

    wxString pattern = "%1";
    // Sets the template and the weekday name, unless the day has a name of
    // its own already (Today, Tomorrow, Yesterday).
    auto unlessNamed = [&](const wxString& text) {
        if (named)
            return;
        pattern = text;
        dayName = weekday;
    };
    auto always = [&](const wxString& text, int count) {
        pattern = text;
        pattern.Replace("%2", wxString::Format("%i", count));
        dayName = weekday;
    };

    if (KeySetting(window, &CConfig::m_EventListAgeFromStartOfWeek, true))
    {
        if (weeks == 0)
            unlessNamed(days >= 0 ? wxString("%1") : wxString(_("Last %1")));
        else if (weeks == 1)
            unlessNamed(_("%1 next week"));
        else if (weeks == -1)
            unlessNamed(_("%1 last week"));
        else if (weeks >= 2)
            always(_("%1 in %2 weeks"), weeks);
        else
            always(_("%1 %2 weeks ago"), -weeks);
    }
    else
    {
        if (days >= -6 && days <= -1)
            unlessNamed(_("Last %1"));
        else if (days < 0 && weeks == -1)
            unlessNamed(_("%1 last week"));
        else if (days < -7)
            always(_("%1 %2 weeks ago"), -weeks);
        else if (days < 7)
            unlessNamed("%1");
        else if (days < 14 && weeks < 2)
            always(_("%1 next week"), weeks);
        else
            always(_("%1 in %2 weeks"), weeks);
    }

    wxString full = pattern;
    full.Replace("%1", dayName);

    wxString text;
    if (format.empty() || format.CmpNoCase("default") == 0 || format.CmpNoCase(_("Default")) == 0)
        text = full;
    else
    {
        text = format;
        text.Replace("%D", wxString::Format("%i", days));
        text.Replace("%HF", full);
        text.Replace("%HS", dayName);
        text.Replace("%HE", pattern);
    }
    text.Replace("%1", wxEmptyString);
    text.Replace("%2", wxEmptyString);
    if (text.empty())
        return text;

    const wxString encoded = CUtil::EncodeDateString(text);
    const wxString formatted = date.Format(encoded);
    if (formatted.empty() && !encoded.Strip(wxString::both).empty())
    {
        // The toolkit's formatter answers an empty text when it cannot
        // format; the header then shows the text unformatted.
        CLog::ErrorArgs(L"wxDateTime::Format() crashed. Format: %s", static_cast<const wchar_t*>(text.wc_str()));
        return text;
    }
    return formatted;
}
