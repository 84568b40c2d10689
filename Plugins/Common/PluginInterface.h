#pragma once

// Functions the program exports to calendar plug-ins under plain, unmangled
// names. Plug-in code (the built-in handler included) reaches the program
// only through these.

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct _icaltimezone;
typedef struct _icaltimezone icaltimezone;
class CCalendarHandler;

extern "C"
{
    // Level bits: 1 error, 2 warning, 4 message, 8 verbose; any other value
    // logs at debug level. The text is logged as it is, never as a format.
    void Vantorelle_Log(unsigned int level, const wchar_t* text);

    // Hands the item to the component store's pending map as coming from
    // the handler's calendar; the store takes it over. With a null pointer
    // nothing happens and the caller keeps the component.
    void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags);
    // Registers a VTIMEZONE under its TZID, or frees it when that zone is
    // already known: the component is taken over either way.
    void Vantorelle_AddTimeZone(icalcomponent* timeZone);
    // The zone named by the TZID parameter of DTSTART, else DTEND, else
    // DUE; null when there is none. The zone is not the caller's to free.
    icaltimezone* Vantorelle_CheckForTimeZone(icalcomponent* component);
}
