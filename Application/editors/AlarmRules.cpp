/*
 * Turns a VALARM's trigger into the amount and unit a row can show, and a row's values back into a
 * new VALARM. ReadAlarm and FixedText look at the same alarm: the first fills a row's values, the
 * second returns text where those values would misstate the trigger, so ReadAlarm's amount counts
 * only when FixedText is empty. NewAlarm goes the other way through ToTrigger and TypeName.
 * Offsets are seconds, negative for earlier, while amounts have the opposite sign. The functions
 * keep no state between calls.
 */
#include "AlarmRules.h"

#include "CalendarManager.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

#include <algorithm>

namespace AlarmRules
{
int UnitSeconds(int unit)
{
    return unit == UNIT_DAYS ? 86400 : unit == UNIT_HOURS ? 3600 : 60;
}

// Division truncates toward zero, so seconds beyond whole minutes are lost here: -3630 gives 60
// minutes and then 1 hour. FixedText tests seconds % 60 to catch such triggers.
Amount FromTrigger(int seconds)
{
    Amount amount;
    const int minutes = seconds / -60;
    // Under a minute the count is 0, which divides evenly by 1440 and would otherwise read as 0
    // days; this keeps it at 0 minutes.
    const bool underAMinute = seconds >= -59 && seconds <= 59;
    if (minutes % 1440 != 0 || underAMinute)
    {
        if (minutes % 60 != 0 || underAMinute)
        {
            amount.m_Unit = UNIT_MINUTES;
            amount.m_Amount = minutes;
        }
        else
        {
            amount.m_Unit = UNIT_HOURS;
            amount.m_Amount = seconds / -3600;
        }
    }
    else
    {
        amount.m_Unit = UNIT_DAYS;
        amount.m_Amount = seconds / -86400;
    }
    return amount;
}

int ToTrigger(int amount, int unit, bool limitTo28Days)
{
    // The sign flips: 2 hours become -7200, and -10 minutes, meaning after the start, become 600.
    int seconds = amount * -UnitSeconds(unit);
    // -2419200 is 28 * 86400. std::max picks the later offset, so 30 days (-2592000) become 28,
    // while positive offsets pass unchanged.
    if (limitTo28Days)
        seconds = std::max(seconds, -2419200);
    return seconds;
}

wxString TypeName(int type)
{
    return type == 2 ? "sms" : type == 1 ? "email" : "alert";
}

int TypeFromName(const wxString& name)
{
    if (name.IsSameAs("sms", false))
        return 2;
    if (name.IsSameAs("email", false))
        return 1;
    return 0;
}

Row ReadAlarm(icalcomponent* alarm)
{
    Row row;
    if (!alarm)
        return row;
    int seconds = 0;
    if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
    {
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // A trigger holds either a time or a duration; a null time marks the relative kind, the
        // only one whose offset is read.
        if (icaltime_is_null_time(value.time))
            seconds = icaldurationtype_as_int(value.duration);
    }
    row.m_Amount = FromTrigger(seconds);
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
    if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO && attach)
    {
        icalattach* value = icalproperty_get_attach(attach);
        if (value && icalattach_get_is_url(value))
            row.m_Sound = wxString::FromUTF8(icalattach_get_url(value));
    }
    row.m_Type = TypeFromName(CUtil::GetXProperty(alarm, "X-VANTORELLE-ALARM-TYPE"));
    row.m_Silent = !CUtil::GetXProperty(alarm, "X-VANTORELLE-ALARM-NOSOUND").empty();
    return row;
}

wxString FixedText(icalcomponent* alarm, bool task, bool taskHasStart)
{
    icalproperty* property = alarm ? icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY) : nullptr;
    if (!property)
        return wxString();
    const icaltriggertype trigger = icalproperty_get_trigger(property);
    if (!icaltime_is_null_time(trigger.time))
    {
        // The format has an absolute trigger in UTC.
        icaltimetype time = trigger.time;
        if (!time.zone && !time.is_date)
            time.zone = icaltimezone_get_utc_timezone();
        const wxDateTime when = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        if (!when.IsValid())
            return _("At a time that cannot be read.");
        return wxString::Format(_("At %s %s."), CUtil::FormatDate(when, false), CUtil::FormatTime(when));
    }
    const int seconds = icaldurationtype_as_int(trigger.duration);
    icalparameter* related = icalproperty_get_first_parameter(property, ICAL_RELATED_PARAMETER);
    const bool fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
    // A row counts from an event's start or a task's due time.
    const bool otherEnd = task ? !fromEnd && taskHasStart : fromEnd;
    // ReadAlarm would show this amount; the row can be used only if no seconds were dropped and
    // the amount is within range. -60060 is 1001 minutes and gets text, -86400 is 1 day and does
    // not.
    const Amount shown = FromTrigger(seconds);
    if (!otherEnd && seconds % 60 == 0 && shown.m_Amount >= -999 && shown.m_Amount <= 999)
        return wxString();

    const long long length = seconds < 0 ? -static_cast<long long>(seconds) : seconds;
    // The largest unit that divides the offset.
    wxString amount;
    // A zero length would divide by each unit, so it is held back for the minutes branch:
    // RELATED=END with no offset reads "0 minutes before the event ends."
    if (length != 0 && length % 86400 == 0)
        amount = wxString::Format(wxPLURAL("%lld day", "%lld days", length / 86400), length / 86400);
    else if (length != 0 && length % 3600 == 0)
        amount = wxString::Format(wxPLURAL("%lld hour", "%lld hours", length / 3600), length / 3600);
    else if (length % 60 == 0)
        amount = wxString::Format(wxPLURAL("%lld minute", "%lld minutes", length / 60), length / 60);
    else
        amount = wxString::Format(wxPLURAL("%lld second", "%lld seconds", length), length);
    const bool after = seconds > 0;
    wxString when;
    if (task && otherEnd)
        when = after ? _("after the task starts.") : _("before the task starts.");
    else if (task)
        when = after ? _("after the task is due.") : _("before the task is due.");
    else if (fromEnd)
        when = after ? _("after the event ends.") : _("before the event ends.");
    else
        when = after ? _("after the event starts.") : _("before the event starts.");
    return amount + " " + when;
}

icalcomponent* NewAlarm(int amount, int unit, int type, const wxString& sound, bool silent, bool limitTo28Days,
                        bool task)
{
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
    icalcomponent_add_property(alarm,
                               CCalendarManager::NewAlarmTrigger(ToTrigger(amount, unit, limitTo28Days), task));
    if (!sound.empty())
    {
        icalattach* value = icalattach_new_from_url(sound.utf8_str());
        icalcomponent_add_property(alarm, icalproperty_new_attach(value));
        // The property holds its own reference to the attachment; this drops the one from
        // icalattach_new_from_url.
        icalattach_unref(value);
    }
    if (silent)
        CUtil::SetXProperty(alarm, "X-VANTORELLE-ALARM-NOSOUND", "1");
    CUtil::SetXProperty(alarm, "X-VANTORELLE-ALARM-TYPE", TypeName(type));
    return alarm;
}

int MaxAlarmCount(const std::vector<int>& calendarFlags)
{
    // Only index 0 can raise the count, so a 0 set by a later calendar stays: {0x400, 0x800} gives
    // 0, {0, 0x400} gives 1 and an empty list 1.
    int count = 1;
    for (size_t i = 0; i < calendarFlags.size(); i++)
    {
        const int flags = calendarFlags[i];
        if (flags & 0x800)
            count = 0;
        else if ((flags & 0x400) && i == 0)
            count = 5;
    }
    return count;
}
} // namespace AlarmRules
