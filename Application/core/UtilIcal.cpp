// CUtil: iCalendar property access.
#include "Util.h"

#include "CalendarAccess.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "PropertyIndex.h"
#include "TimeConverter.h"
#include "base64.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <wx/zstream.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <cstring>
#include <vector>

namespace
{
const char* const c_ReadOnlyProperty = "X-VANTORELLE-READONLY";

// The value rendered as iCalendar text; empty when there is none.
wxString RenderedValue(icalproperty* prop)
{
    char* text = icalproperty_get_value_as_string_r(prop);
    wxString result = CUtil::ConvertString(text);
    free(text);
    return result;
}

// The value as the program shows and edits it. A TEXT value comes back
// unescaped: its rendered form ("a\, b") would gain one more backslash on
// every edit that writes it back.
wxString ValueText(icalproperty* prop)
{
    icalvalue* value = icalproperty_get_value(prop);
    if (!value)
        return wxEmptyString;
    switch (icalvalue_isa(value))
    {
    case ICAL_TEXT_VALUE:
        return CUtil::ConvertString(icalvalue_get_text(value));
    case ICAL_X_VALUE:
        return CUtil::ConvertString(icalvalue_get_x(value));
    default:
        return RenderedValue(prop);
    }
}

// Shifts a date-time property by whole minutes; DATE values and missing
// times stay. Gives the weekday change (0-6), or -1 when nothing moved.
int ShiftTime(icalcomponent* comp, icalproperty_kind kind, int minutes)
{
    icalproperty* prop = icalcomponent_get_first_property(comp, kind);
    icalvalue* value = prop ? icalproperty_get_value(prop) : nullptr;
    if (!value || icalvalue_isa(value) != ICAL_DATETIME_VALUE)
        return -1;
    icaltimetype time = icalvalue_get_datetime(value);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time) || time.is_date)
        return -1;
    int before = icaltime_day_of_week(time);
    icaltime_adjust(&time, 0, 0, minutes, 0);
    // Set on the value so that the TZID parameter stays as written.
    icalvalue_set_datetime(value, time);
    return (icaltime_day_of_week(time) - before + 7) % 7;
}

// Calls visit with every X- property of that name until it returns false.
template <typename Visit>
void VisitXProperties(icalcomponent* comp, const char* name, Visit visit)
{
    if (!comp || !name)
        return;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY))
    {
        const char* xname = icalproperty_get_x_name(prop);
        if (xname && strcmp(xname, name) == 0 && !visit(prop))
            return;
    }
}

void AddProperty(icalcomponent* comp, icalproperty* prop)
{
    if (prop)
        icalcomponent_add_property(comp, prop);
}
} // namespace

bool CUtil::HasProperty(icalcomponent* comp, icalproperty_kind kind)
{
    return comp && icalcomponent_get_first_property(comp, kind) != nullptr;
}

bool CUtil::GetProperty(icalcomponent* comp, icalproperty_kind kind, wxDateTime& value, icaltimezone* zone)
{
    icalproperty* prop = CPropertyIndex::First(comp, kind);
    if (!prop || !icalproperty_get_value(prop))
        return false;
    value = CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(prop), zone);
    return value.IsValid();
}

void CUtil::GetAllProperties(icalcomponent* comp, icalproperty_kind kind, CDateArray& values,
                             icaltimezone* zone)
{
    values.clear();
    if (!comp)
        return;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, kind); prop;
         prop = icalcomponent_get_next_property(comp, kind))
    {
        if (!icalproperty_get_value(prop))
            continue;
        wxDateTime date = CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(prop), zone);
        if (date.IsValid())
            values.push_back(new wxDateTime(date));
    }
}

void CUtil::GetAllProperties(icalcomponent* comp, icalproperty_kind kind, wxArrayString& values)
{
    values.clear();
    if (!comp)
        return;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, kind); prop;
         prop = icalcomponent_get_next_property(comp, kind))
    {
        wxString text = ValueText(prop);
        if (!text.empty())
            values.Add(text);
    }
}

bool CUtil::GetProperty(icalcomponent* comp, icalproperty_kind kind, int& value)
{
    icalproperty* prop = CPropertyIndex::First(comp, kind);
    icalvalue* icalValue = prop ? icalproperty_get_value(prop) : nullptr;
    if (!icalValue)
        return false;
    switch (icalvalue_isa(icalValue))
    {
    case ICAL_INTEGER_VALUE:
        value = icalvalue_get_integer(icalValue);
        return true;
    case ICAL_CLASS_VALUE:
        value = icalvalue_get_class(icalValue);
        return true;
    case ICAL_STATUS_VALUE:
        value = icalvalue_get_status(icalValue);
        return true;
    case ICAL_TRANSP_VALUE:
        value = icalvalue_get_transp(icalValue);
        return true;
    case ICAL_ACTION_VALUE:
        value = icalvalue_get_action(icalValue);
        return true;
    default:
        return false;
    }
}

bool CUtil::GetProperty(icalcomponent* comp, icalproperty_kind kind, wxString& value)
{
    icalproperty* prop = CPropertyIndex::First(comp, kind);
    if (!prop)
        return false;
    wxString text = ValueText(prop);
    if (text.empty())
        return false;
    // Taken over rather than copied: item texts are read by the thousand.
    value.swap(text);
    return true;
}

void CUtil::SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxString& value)
{
    if (!comp)
        return;
    RemoveProperty(comp, kind);
    if (value.empty())
        return;
    wxScopedCharBuffer utf8 = value.utf8_str();
    if (kind == ICAL_ATTACH_PROPERTY)
    {
        icalattach* attach = icalattach_new_from_url(utf8.data());
        if (!attach)
            return;
        AddProperty(comp, icalproperty_new_attach(attach));
        icalattach_unref(attach);
    }
    else if (kind == ICAL_URL_PROPERTY)
        AddProperty(comp, icalproperty_new_url(utf8.data()));
    else
    {
        icalproperty* prop = icalproperty_new(kind);
        if (!prop)
            return;
        icalproperty_set_value(prop, icalvalue_new_text(utf8.data()));
        icalcomponent_add_property(comp, prop);
    }
}

void CUtil::SetProperty(icalcomponent* comp, icalproperty_kind kind, const int* value)
{
    if (!comp)
        return;
    RemoveProperty(comp, kind);
    if (!value)
        return;
    icalproperty* prop = icalproperty_new(kind);
    if (!prop)
        return;
    // Enumerated kinds take their enumeration number, as the getter gives
    // it: "CLASS;VALUE=INTEGER:10002" is not valid iCalendar.
    icalvalue* icalValue;
    switch (icalproperty_kind_to_value_kind(kind))
    {
    case ICAL_CLASS_VALUE:
        icalValue = icalvalue_new_class(static_cast<icalproperty_class>(*value));
        break;
    case ICAL_STATUS_VALUE:
        icalValue = icalvalue_new_status(static_cast<icalproperty_status>(*value));
        break;
    case ICAL_TRANSP_VALUE:
        icalValue = icalvalue_new_transp(static_cast<icalproperty_transp>(*value));
        break;
    case ICAL_ACTION_VALUE:
        icalValue = icalvalue_new_action(static_cast<icalproperty_action>(*value));
        break;
    default:
        icalValue = icalvalue_new_integer(*value);
        break;
    }
    icalproperty_set_value(prop, icalValue);
    icalcomponent_add_property(comp, prop);
}

void CUtil::SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxDateTime* value, bool allDay,
                        icaltimezone* zone)
{
    if (!comp)
        return;
    RemoveProperty(comp, kind);
    if (!value || !value->IsValid())
        return;
    icalproperty* prop = icalproperty_new(kind);
    if (!prop)
        return;
    if (allDay)
        icalproperty_set_value(
            prop, icalvalue_new_date(CTimeConverter::IcalTimeFromDateTime(*value, true, nullptr)));
    else
    {
        icalproperty_set_value(
            prop, icalvalue_new_datetime(CTimeConverter::IcalTimeFromDateTime(*value, false, zone)));
        // A UTC time is written with "Z"; RFC 5545 forbids a TZID on it.
        const char* tzid =
            zone && zone != icaltimezone_get_utc_timezone() ? icaltimezone_get_tzid(zone) : nullptr;
        if (tzid && *tzid)
            icalproperty_add_parameter(prop, icalparameter_new_tzid(tzid));
    }
    icalcomponent_add_property(comp, prop);
}

void CUtil::SetProperty(icalcomponent* comp, icalproperty_kind kind, const wxArrayString& values)
{
    if (!comp)
        return;
    RemoveProperty(comp, kind);
    for (const wxString& value : values)
    {
        if (value.empty())
            continue;
        icalproperty* prop = icalproperty_new(kind);
        if (!prop)
            return;
        icalproperty_set_value(prop, icalvalue_new_text(value.utf8_str().data()));
        icalcomponent_add_property(comp, prop);
    }
}

void CUtil::RemoveProperty(icalcomponent* comp, icalproperty_kind kind)
{
    if (!comp)
        return;
    while (icalproperty* prop = icalcomponent_get_first_property(comp, kind))
    {
        icalcomponent_remove_property(comp, prop);
        icalproperty_free(prop);
    }
}

icalproperty* CUtil::GetFirstXProperty(icalcomponent* comp, const wxString& name)
{
    return GetFirstXProperty(comp, name.utf8_str().data());
}

icalproperty* CUtil::GetFirstXProperty(icalcomponent* comp, const char* name)
{
    icalproperty* found = nullptr;
    VisitXProperties(comp, name,
                     [&found](icalproperty* prop)
                     {
                         found = prop;
                         return false;
                     });
    return found;
}

wxString CUtil::GetXProperty(icalcomponent* comp, const wxString& name)
{
    return GetXProperty(comp, name.utf8_str().data());
}

wxString CUtil::GetXProperty(icalcomponent* comp, const char* name)
{
    icalproperty* prop = GetFirstXProperty(comp, name);
    return prop ? ValueText(prop) : wxString();
}

void CUtil::SetXProperty(icalcomponent* comp, const wxString& name, const wxString& value)
{
    SetXProperty(comp, name.utf8_str().data(), value);
}

void CUtil::SetXProperty(icalcomponent* comp, const char* name, const wxString& value)
{
    if (!comp || !name)
        return;
    RemoveXProperty(comp, name);
    icalproperty* prop = icalproperty_new_x(value.utf8_str().data());
    if (!prop)
        return;
    icalproperty_set_x_name(prop, name);
    icalcomponent_add_property(comp, prop);
}

void CUtil::RemoveXProperty(icalcomponent* comp, const wxString& name)
{
    RemoveXProperty(comp, name.utf8_str().data());
}

void CUtil::RemoveXProperty(icalcomponent* comp, const char* name)
{
    // Collected first: removing a property ends the walk over them.
    std::vector<icalproperty*> found;
    VisitXProperties(comp, name,
                     [&found](icalproperty* prop)
                     {
                         found.push_back(prop);
                         return true;
                     });
    for (icalproperty* prop : found)
    {
        icalcomponent_remove_property(comp, prop);
        icalproperty_free(prop);
    }
}

wxString CUtil::GetGUID(icalcomponent* comp)
{
    wxString uid;
    GetProperty(comp, ICAL_UID_PROPERTY, uid);
    return uid;
}

bool CUtil::TestProperty(icalproperty* prop)
{
    if (!prop)
        return false;
    char* text = icalproperty_get_value_as_string_r(prop);
    bool present = text && *text;
    free(text);
    return present;
}

void CUtil::AddTimeOffset(icalcomponent* comp, int minutes)
{
    if (!comp)
        return;
    bool event = icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT;
    int weekdayShift = 0;
    int shifted = ShiftTime(comp, ICAL_DTSTART_PROPERTY, minutes);
    if (event && shifted >= 0)
        weekdayShift = shifted;
    if (event)
        ShiftTime(comp, ICAL_DTEND_PROPERTY, minutes);
    else
    {
        shifted = ShiftTime(comp, ICAL_DUE_PROPERTY, minutes);
        if (shifted >= 0)
            weekdayShift = shifted;
    }
    if (weekdayShift == 0)
        return;

    for (icalproperty* prop = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY); prop;
         prop = icalcomponent_get_next_property(comp, ICAL_RRULE_PROPERTY))
    {
        icalrecurrencetype rule = icalproperty_get_rrule(prop);
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; i++)
        {
            // Days with an ordinal ("2MO", "-1FR") name a week of their own.
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                continue;
            int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]); // 1 = Sunday
            rule.by_day[i] = static_cast<short>((weekday + weekdayShift - 1) % 7 + 1);
        }
        icalproperty_set_rrule(prop, rule);
    }
}

bool CUtil::IsReadOnly(icalcomponent* comp, wxWindow* parent, bool silent)
{
    if (!comp || !GetXProperty(comp, c_ReadOnlyProperty).IsSameAs("1", false))
        return false;
    ICoreServices* services = GetCoreServices();
    if (!silent && services)
    {
        if (icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT)
            services->ShowWarning(parent, _("This is a read only event."),
                                  _("It's not possible to edit this event with Vantorelle."));
        else
            services->ShowWarning(parent, _("This is a read only task."),
                                  _("It's not possible to edit this task with Vantorelle."));
    }
    return true;
}

wxString CUtil::GetBriefText(icalcomponent* comp, bool menu, bool clean)
{
    if (!comp)
        return wxEmptyString;
    wxString text;
    bool fromDescription = !HasProperty(comp, ICAL_SUMMARY_PROPERTY);
    GetProperty(comp, fromDescription ? ICAL_DESCRIPTION_PROPERTY : ICAL_SUMMARY_PROPERTY, text);
    if (clean)
        CleanText(text, false);
    if ((menu || fromDescription) && text.length() > 100)
        text = text.Left(97) + "...";
    if (menu)
        text.Replace("&", "&&");
    return text;
}

namespace
{
// Reads text as UTF-8, allowing neither overlong forms nor surrogates nor
// code points past U+10FFFF; writes each character to out when it is given
// (room for length characters) and counts them. False at the first byte
// that breaks the rules.
bool ReadUtf8(const char* text, size_t length, wchar_t* out, size_t& count)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    count = 0;
    while (p < end)
    {
        const unsigned char c = *p;
        if (c < 0x80)
        {
            if (out)
                out[count] = c;
            count++;
            ++p;
            continue;
        }
        int more;
        unsigned int code;
        if (c >= 0xC2 && c <= 0xDF)
        {
            more = 1;
            code = c & 0x1F;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            more = 2;
            code = c & 0x0F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            more = 3;
            code = c & 0x07;
        }
        else
            return false;
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        if (out)
            out[count] = static_cast<wchar_t>(code);
        count++;
        p += more + 1;
    }
    return true;
}
} // namespace

wxString CUtil::ConvertString(const char* text)
{
    if (!text)
        return wxEmptyString;
    const size_t length = strlen(text);
    // Decoded as it is checked, into the result's one copy: item texts are
    // read by the thousand. UTF-8 never has more characters than bytes.
    wchar_t small[256];
    std::unique_ptr<wchar_t[]> large;
    wchar_t* wide = small;
    if (length > sizeof(small) / sizeof(small[0]))
    {
        large.reset(new wchar_t[length]);
        wide = large.get();
    }
    size_t count = 0;
    if (ReadUtf8(text, length, wide, count))
        return wxString(wide, count);
    // Text from calendars that other programs wrote in a legacy code page is
    // read as Windows-1252, never dropped: a title must not show empty.
    return wxString::FromUTF8(Windows1252ToUtf8(text, length));
}

namespace
{
void RestoreEnumTexts(icalcomponent* original, icalcomponent* copy)
{
    icalproperty* from = icalcomponent_get_first_property(original, ICAL_ANY_PROPERTY);
    icalproperty* to = icalcomponent_get_first_property(copy, ICAL_ANY_PROPERTY);
    for (; from && to; from = icalcomponent_get_next_property(original, ICAL_ANY_PROPERTY),
                       to = icalcomponent_get_next_property(copy, ICAL_ANY_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(from);
        icalvalue* copied = icalproperty_get_value(to);
        const char* text = value ? icalvalue_get_x(value) : nullptr;
        if (text && copied && !icalvalue_get_x(copied))
            icalvalue_set_x(copied, text);
    }
    icalcomponent* child = icalcomponent_get_first_component(original, ICAL_ANY_COMPONENT);
    icalcomponent* copiedChild = icalcomponent_get_first_component(copy, ICAL_ANY_COMPONENT);
    for (; child && copiedChild; child = icalcomponent_get_next_component(original, ICAL_ANY_COMPONENT),
                                 copiedChild = icalcomponent_get_next_component(copy, ICAL_ANY_COMPONENT))
        RestoreEnumTexts(child, copiedChild);
}
} // namespace

icalcomponent* CUtil::CloneComponent(icalcomponent* comp)
{
    if (!comp)
        return nullptr;
    icalcomponent* copy = icalcomponent_new_clone(comp);
    if (copy)
        RestoreEnumTexts(comp, copy);
    return copy;
}

bool CUtil::IsUtf8(const char* text, size_t length)
{
    size_t count = 0;
    return ReadUtf8(text, length, nullptr, count);
}

std::string CUtil::Windows1252ToUtf8(const char* text, size_t length)
{
    // 0x80 to 0x9F; 0 marks the bytes Windows-1252 leaves undefined, which
    // keep their Latin-1 meaning.
    static const unsigned short c_High[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(length + length / 4);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned int code = c;
        if (c >= 0x80 && c <= 0x9F && c_High[c - 0x80])
            code = c_High[c - 0x80];
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

wxString& CUtil::CleanText(wxString& text, bool keepTarget)
{
    const wxString edit = _("edit");
    size_t pos = 0;
    bool open = false;
    size_t linkStart = 0;
    bool hasText = false;
    size_t textStart = 0;

    while (pos < text.length())
    {
        wxUniChar current = text[pos];
        wxUniChar next = pos + 1 < text.length() ? text[pos + 1] : wxUniChar(0);
        if (current == '[' && next == '[')
        {
            open = true;
            linkStart = pos;
            hasText = false;
            pos += 2;
            continue;
        }
        if (!open || current != ']' || (next != '[' && next != ']'))
        {
            pos++;
            continue;
        }
        if (next == '[')
        {
            hasText = true;
            textStart = pos + 2;
            pos += 2;
            continue;
        }

        // "]]" closes the open link.
        wxString replacement;
        if (!hasText)
            replacement = text.Mid(linkStart + 2, pos - linkStart - 2);
        else
        {
            wxString target = text.Mid(linkStart + 2, textStart - 2 - (linkStart + 2));
            wxString shown = text.Mid(textStart, pos - textStart);
            wxString compared = shown.Left(edit.length());
            CLog::DebugArgs(L"CUtil::CleanText: %s", compared.wc_str());
            if (compared == edit)
                replacement.clear();
            else
                replacement = keepTarget ? target : shown;
        }
        text.replace(linkStart, pos + 2 - linkStart, replacement);
        size_t end = linkStart + replacement.length();
        pos = end >= 2 ? end - 2 : 0;
        open = false;
        hasText = false;
    }
    return text;
}

void CUtil::DumpEvent(icalcomponent* comp)
{
    if (!comp || !(CLog::c_Mask & LOG_DEBUG))
        return;
    char* text = icalcomponent_as_ical_string_r(comp);
    CLog::Debug(ConvertString(text));
    free(text);
}

wxString CUtil::ComponentAsCompressedText(icalcomponent* comp)
{
    if (!comp)
        return wxEmptyString;
    char* text = icalcomponent_as_ical_string_r(comp);
    size_t length = text ? strlen(text) : 0;
    if (length == 0)
    {
        free(text);
        return wxEmptyString;
    }
    wxMemoryOutputStream memory;
    {
        wxZlibOutputStream zlib(memory, -1, wxZLIB_ZLIB);
        zlib.Write(text, length);
        zlib.Close();
    }
    free(text);

    size_t size = memory.GetLength();
    if (size == 0)
        return wxEmptyString;
    std::vector<char> compressed(size);
    memory.CopyTo(compressed.data(), size);
    char* encoded = nullptr;
    Curl_base64_encode(compressed.data(), size, &encoded);
    wxString result = encoded ? wxString::FromAscii(encoded) : wxString();
    free(encoded);
    return result;
}

int CUtil::GetHandlerEventFlags(const CCalendarHandler* calendar)
{
    ICalendarAccess* access = GetCalendarAccess();
    int eventFlags = 0, taskFlags = 0;
    if (!calendar || !access || !access->GetPluginFlags(calendar, eventFlags, taskFlags))
        return 0;
    return access->IsReadOnly(calendar) ? eventFlags & ~2 : eventFlags;
}

int CUtil::GetHandlerTaskFlags(const CCalendarHandler* calendar)
{
    ICalendarAccess* access = GetCalendarAccess();
    int eventFlags = 0, taskFlags = 0;
    if (!calendar || !access || !access->GetPluginFlags(calendar, eventFlags, taskFlags))
        return 0;
    return access->IsReadOnly(calendar) ? taskFlags & ~2 : taskFlags;
}

int CUtil::GetHandlerFlags(const CCalendarHandler* calendar, bool task)
{
    return task ? GetHandlerTaskFlags(calendar) : GetHandlerEventFlags(calendar);
}

int CUtil::GetHandlerFlags(const CalendarComponent* component)
{
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp)
        return 0;
    bool event = icalcomponent_isa(comp) == ICAL_VEVENT_COMPONENT;
    int mask = ~0;
    bool counted = false;
    for (CCalendarHandler* calendar : access->GetCalendars(component))
    {
        if (!calendar || !access->IsEnabled(calendar))
            continue;
        mask &= event ? GetHandlerEventFlags(calendar) : GetHandlerTaskFlags(calendar);
        counted = true;
    }
    return counted ? mask : 0;
}

wxFileName CUtil::GetFileNameFromURI(const wxString& uri)
{
    return wxFileName(wxURI::Unescape(uri.Mid(5)));
}

wxString CUtil::MakeFileURI(const wxString& fileName)
{
    wxFileName file(fileName);
    file.MakeAbsolute();
    wxString path = file.GetFullPath();
    path.Replace("\\", "/");
    // The URI parser keeps "%" followed by two hex digits as an escape and
    // would end the path at "#" or "?": a file named "100%25.txt" or "a#b"
    // would point elsewhere once read back.
    path.Replace("%", "%25");
    path.Replace("#", "%23");
    path.Replace("?", "%3F");
    wxURI uri("file:" + path);
    return uri.BuildURI();
}

wxString CUtil::GetYearsFromStart(const CalendarComponent* component, const wxDateTime& date)
{
    ICalendarAccess* access = GetCalendarAccess();
    icalcomponent* comp = access && component ? access->GetIcalComponent(component) : nullptr;
    if (!comp || !date.IsValid())
        return wxEmptyString;
    // The item's categories and its calendars' categories, before the list
    // they are looked up in is read: most items have none, and a schedule
    // asks for every box it shows.
    wxArrayString categories;
    GetAllProperties(comp, ICAL_CATEGORIES_PROPERTY, categories);
    wxArrayString visual;
    for (CCalendarHandler* calendar : access->GetCalendars(component))
        if (calendar)
        {
            const wxString name = access->GetVisualCategory(calendar);
            if (!name.empty())
                visual.Add(name.Lower());
        }
    if (categories.empty() && visual.empty())
        return wxEmptyString;

    const CConfig* config = GetCoreConfig();
    const wxString listText =
        config ? config->m_AddYearsCategoryList.m_Value : wxString("Birthday;Anniversary");
    const bool ordinal = config && config->m_AddYearsForCategories.m_Value == 1;

    wxArrayString names, translated;
    wxStringTokenizer tokens(listText, ";", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
    {
        wxString name = tokens.GetNextToken();
        names.Add(name.Lower());
        translated.Add(wxGetTranslation(name).Lower());
    }

    bool qualifies = false;
    for (const wxString& category : categories)
    {
        wxString lower = category.Lower();
        if (names.Index(lower) != wxNOT_FOUND || translated.Index(lower) != wxNOT_FOUND)
            qualifies = true;
    }
    for (const wxString& name : visual)
        if (names.Index(name) != wxNOT_FOUND)
            qualifies = true;
    if (!qualifies)
        return wxEmptyString;

    icaltimetype time =
        CTimeConverter::GetPropertyTime(icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY));
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return wxEmptyString;
    wxDateTime start = CTimeConverter::DateTimeFromIcalTime(time, CTimeConverter::FindTimeZone(component));
    if (!start.IsValid())
        return wxEmptyString;

    const long long minutes = (date - start).GetValue().GetValue() / 60000;
    if (minutes < 381600)
        return wxEmptyString;
    const int years = static_cast<int>((minutes / 1440 + 100) / 365);
    if (ordinal)
        return " (" + GetOrdinalNumber(years) + ")";
    return wxString::Format(" (%i)", years);
}
