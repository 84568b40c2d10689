#pragma once

// Functions the program exports to calendar plug-ins under plain, unmangled
// names. Plug-in code (the built-in handler included) reaches the program
// only through these. Unless said otherwise they may be called on any
// thread: what must happen on the main thread is posted to the control
// window as a wxEVT_CUSTOM_EVENT, and items only go to the store's pending
// queue.

#include <wx/string.h>

#include <libical/ical.h>

class CCalendarHandler;

extern "C"
{
    // Hands an item to the component store, which takes it over; with a
    // null component or handler nothing happens and the caller keeps it.
    // The calendar's time offset is added first.
    void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags);
    // Deletes the item from that calendar in the store; the store takes the
    // component over.
    void Vantorelle_RemoveComponent(icalcomponent* component, CCalendarHandler* handler);

    // Takes the VTIMEZONE over: registered when its TZID is new, freed
    // otherwise.
    void Vantorelle_AddTimeZone(icalcomponent* component);
    // The registered zone named by the TZID of DTSTART, else DTEND, else DUE.
    icaltimezone* Vantorelle_CheckForTimeZone(icalcomponent* component);
    // The registered zone of a tzid or location name.
    icaltimezone* Vantorelle_FindTimeZone(const wxString& tzid);

    // Level bits: 1 error, 2 warning, 4 message, 8 verbose; any other value
    // logs at debug level. The text is logged as it is, never as a format.
    void Vantorelle_Log(unsigned int level, const wchar_t* text);
    unsigned int Vantorelle_GetLogLevel();

    // Asynchronous only here: posts the text (first line the title) with the
    // message-box style bits to the control window and returns 0.
    int Vantorelle_Message(const wxString& text, long style, bool asynchronous);

    // Asks the main thread to reload the calendar (merged when requests come
    // within 500 ms).
    void Vantorelle_ReloadComponents(const wxString& calendar);
    // The folder of a kind, ending with a separator. The string belongs to
    // the calling thread and is overwritten by its next call.
    wxString* Vantorelle_GetPath(int type);
    // Writes "section;key;value" to the settings on the main thread; an
    // empty value deletes the entry.
    void Vantorelle_WriteSetting(const wxString& section, const wxString& key, const wxString& value);
    // 0 ok, 1 offline, 2 synchronising.
    void Vantorelle_SetTrayStatus(int status, const wxString& calendar);
    // True once the program's start-up delay has passed; false without
    // application services.
    bool Vantorelle_HasStartupDelayPassed();
    // Tells open editors that a write of the calendar succeeded or failed.
    void Vantorelle_EventWritten(bool success, const wxString& calendar);
    // A new unique id text.
    void Vantorelle_CreateGUID(wxString& guid);
    // The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
    void Vantorelle_CalculateMD5(const unsigned char* data, int length, wxString& digest);
}

// Percent-encoding for URL parts: "%" first, then the reserved characters;
// spaces and characters outside ASCII stay.
wxString Vantorelle_UrlEncode(wxString text);
