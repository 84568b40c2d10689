// Quick add: one line of free text becomes an event or a task. Whatever the
// text, the item is valid iCalendar and its times reach the file as they
// are in memory.
#include "FuzzSupport.h"
#include "QuickAdd.h"

#include <libical/ical.h>

namespace
{
// Looks only at the first property of each kind. A kind missing on both sides passes, missing on
// one side fails. The code after each check uses the pointers directly, so it relies on fuzz::Fail
// not returning.
void CheckTimes(icalcomponent* made, icalcomponent* read)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icalproperty* before = icalcomponent_get_first_property(made, kind);
        icalproperty* after = icalcomponent_get_first_property(read, kind);
        if (!before && !after)
            continue;
        if (!before || !after)
            fuzz::Fail("a time property was lost on the way to the file", icalproperty_kind_to_string(kind));
        const icaltimetype a = icalvalue_get_datetime(icalproperty_get_value(before));
        const icaltimetype b = icalvalue_get_datetime(icalproperty_get_value(after));
        // The year range is tested on the item in memory, so a year of 0 or 3001 fails even if it
        // would read back unchanged.
        if (a.year < 1 || a.year > 3000 || icaltime_is_null_time(b) || icaltime_compare(a, b) != 0 ||
            a.is_date != b.is_date)
            fuzz::Fail("a time reads back different", icaltime_as_ical_string(a));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services();
    wxArrayString calendars;
    // Null means the text gave no item, which is an accepted result and ends the run.
    icalcomponent* made = CQuickAdd::ParseString(fuzz::Text(data, size), calendars);
    if (!made)
        return 0;
    const icalcomponent_kind kind = icalcomponent_isa(made);
    if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
        fuzz::Fail("neither an event nor a task");
    if (!icalcomponent_get_uid(made) || !*icalcomponent_get_uid(made))
        fuzz::Fail("no UID");

    // The _r variant returns memory the caller must free, hence the free below.
    char* text = icalcomponent_as_ical_string_r(made);
    if (!text)
        fuzz::Fail("the item cannot be written");
    // Text that parsed into several components would come back under an XROOT component and so
    // fail the kind check.
    icalcomponent* read = icalparser_parse_string(text);
    if (!read || icalcomponent_isa(read) != kind)
        fuzz::Fail("the written item does not read back", text);
    CheckTimes(made, read);
    icalcomponent_free(read);
    free(text);
    icalcomponent_free(made);
    return 0;
}
