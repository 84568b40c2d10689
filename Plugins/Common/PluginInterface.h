#pragma once

// Functions the program exports to calendar plug-ins under plain, unmangled
// names. Plug-in code (the built-in handler included) reaches the program
// only through these. Unless said otherwise they may be called on any
// thread: what must happen on the main thread is posted to the control
// window as a wxEVT_CUSTOM_EVENT, and items only go to the store's pending
// queue.

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <cstdint>

class CCalendarHandler;
class CStringMap;
class wxWindow;

// The network settings handed to plug-ins; user and password are
// URL-encoded, the password in its stored form (see Vantorelle_Decode).
struct NetworkParameters
{
    wxString m_Server;
    wxString m_User;
    wxString m_Password;
    // 0 HTTP, 1 SOCKS4, 2 SOCKS5.
    int32_t m_ProxyType = 0;
    bool m_RetryIfProxyFails = false;
    // The port of the sign-in listener.
    int32_t m_HTTPServerPort = 0;
};

extern "C"
{
    // Hands an item to the component store, which takes it over; with a
    // null component or handler nothing happens and the caller keeps it.
    // The calendar's time offset is added first.
    void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags);
    // Hands many items to the store as Vantorelle_AddComponent one after
    // another would, in their order, each taken over (null ones skipped;
    // with a null handler nothing happens and the caller keeps them); the
    // store prepares them on several threads.
    void Vantorelle_AddComponents(icalcomponent* const* components, size_t count, CCalendarHandler* handler,
                                  int flags);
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

    // The text's first line is the title, the rest the message; the style
    // holds the toolkit's message-box button and icon bits. Asynchronous:
    // posts both to the control window and returns 0. Synchronous: shows the
    // program's message box modally and returns the button pressed (5100
    // OK, 5101 Cancel, 5103 Yes, 5104 No), 0 when nothing could be shown;
    // from a worker thread the main thread shows it while the caller waits.
    int Vantorelle_Message(const wxString& text, long style, bool asynchronous);
    // A modal file dialog with the toolkit's file-dialog style bits and a
    // wildcard (null: every file). Confirmed: a new string that the caller
    // deletes, holding the chosen path (empty with wxFD_MULTIPLE).
    // Cancelled: null. Shown by the main thread.
    wxString* Vantorelle_ShowFileDialog(wxWindow* parent, long style, const wchar_t* wildcard);
    // Opens the sign-in URL in the browser, with a listener on 127.0.0.1
    // (the HTTPServerPort setting) that hands the code to `parent` as
    // command event 2020. An error box tells the user when the listener
    // cannot start. Run by the main thread.
    void Vantorelle_Authenticate(const wxString& url, wxWindow* parent);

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
    // The same for the items with these UIDs, with the reason of a failure
    // as the user is told it (may be empty).
    void Vantorelle_ComponentsWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                                      const wxString& reason);
    // A new unique id text.
    void Vantorelle_CreateGUID(wxString& guid);
    // The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
    void Vantorelle_CalculateMD5(const unsigned char* data, int length, wxString& digest);

    // The buffer shares the machine id that keys stored passwords without
    // a prefix; returns it.
    wxMemoryBuffer& Vantorelle_GetMachineID(wxMemoryBuffer& buffer);
    // Replaces a non-empty password with its stored form for the account;
    // returns the password's length, 0 when nothing was stored (then the
    // text is empty).
    long Vantorelle_Encode(wxString& password, const wxString& account);
    // Replaces a non-empty stored form with the password; returns the stored
    // form's length.
    long Vantorelle_Decode(wxString& stored, const wxString& account);
    // Fills the record and the SimultaneousTransfer setting, each when
    // given; nothing without settings.
    void Vantorelle_GetNetworkParameters(NetworkParameters* parameters, bool* simultaneousTransfer);
    // Every category: translated display name to stored name.
    void Vantorelle_GetAllCategories(CStringMap& categories);
}

// Percent-encoding for URL parts: "%" first, then the reserved characters;
// spaces and characters outside ASCII stay.
wxString Vantorelle_UrlEncode(wxString text);
