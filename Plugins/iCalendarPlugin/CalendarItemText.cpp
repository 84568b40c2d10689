#include "CalendarItemText.h"

#include "ParallelWork.h"
#include "Util.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace
{
// Parameters the program puts on properties in memory only.
const char c_OwnPrefix[] = "X-VANTORELLE-";
// Properties the component store adds in memory only.
const char c_StoreMark[] = "X-VANTORELLE-STORE";

bool IsOwnParameter(icalparameter* parameter)
{
    if (icalparameter_isa(parameter) != ICAL_X_PARAMETER)
        return false;
    const char* name = icalparameter_get_xname(parameter);
    return name && strncmp(name, c_OwnPrefix, sizeof c_OwnPrefix - 1) == 0;
}

bool HasParameter(icalproperty* property, const char* wanted)
{
    for (icalparameter* p = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); p;
         p = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER))
    {
        const char* name = icalparameter_get_xname(p);
        if (name && strcmp(name, wanted) == 0)
            return true;
    }
    return false;
}

// Whether Clean would change the component: mostly it would not.
bool NeedsCleaning(icalcomponent* component)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        if (icalproperty_isa(p) == ICAL_XLICERROR_PROPERTY)
            return true;
        // The store's mark is one of the program's own parameters.
        for (icalparameter* q = icalproperty_get_first_parameter(p, ICAL_X_PARAMETER); q;
             q = icalproperty_get_next_parameter(p, ICAL_X_PARAMETER))
            if (IsOwnParameter(q))
                return true;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        if (NeedsCleaning(c))
            return true;
    return false;
}

void Clean(icalcomponent* component)
{
    std::vector<icalproperty*> dropped;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        if (icalproperty_isa(p) == ICAL_XLICERROR_PROPERTY || HasParameter(p, c_StoreMark))
        {
            dropped.push_back(p);
            continue;
        }
        std::vector<icalparameter*> own;
        for (icalparameter* q = icalproperty_get_first_parameter(p, ICAL_X_PARAMETER); q;
             q = icalproperty_get_next_parameter(p, ICAL_X_PARAMETER))
        {
            if (IsOwnParameter(q))
                own.push_back(q);
        }
        for (icalparameter* q : own)
            icalproperty_remove_parameter_by_ref(p, q);
    }
    for (icalproperty* p : dropped)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        Clean(c);
}

bool Digits(const std::string& text, size_t from, size_t count, int& value)
{
    value = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsEmptyUid(icalproperty* property)
{
    if (icalproperty_isa(property) != ICAL_UID_PROPERTY)
        return false;
    const char* uid = icalproperty_get_uid(property);
    return !uid || !*uid;
}

// The library keeps a UID line without value as an empty UID; the program
// does not read it, so that such an item is known by its derived UID.
void DropEmptyUids(icalcomponent* component)
{
    std::vector<icalproperty*> empty;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_UID_PROPERTY))
    {
        if (IsEmptyUid(p))
            empty.push_back(p);
    }
    for (icalproperty* p : empty)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

// Whether PrepareLine could change an unfolded UTF-8 line: only when the
// line's name (NameOf) has the length of RDATE or EXDATE.
bool MayPrepare(const char* begin, const char* end)
{
    const char* stop = begin;
    while (stop < end && *stop != ';' && *stop != ':')
        ++stop;
    while (begin < stop && isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (stop > begin && isspace(static_cast<unsigned char>(stop[-1])))
        --stop;
    const size_t length = static_cast<size_t>(stop - begin);
    return length == 5 || length == 6;
}

// Appends a text value as the library writes it: a line break as a
// backslash and an "n", and a backslash before each ";", "," and
// backslash. False, with the line half made, for text the library treats
// otherwise or may: empty, not UTF-8, control characters other than the
// line break, quotes and carets, and the separators of a list property
// (CATEGORIES), which the library writes unescaped.
bool AppendText(std::string& line, const char* text, bool list)
{
    if (!text || !*text)
        return false;
    const size_t length = strlen(text);
    if (!CUtil::IsUtf8(text, length))
        return false;
    line.reserve(line.size() + length + 8);
    // Runs of characters that stay as they are go in at once.
    const char* run = text;
    for (const char* c = text; *c; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u >= 0x20 && u != 0x7f && u != '\\' && u != ';' && u != ',' && u != '"' && u != '^')
            continue;
        line.append(run, c);
        run = c + 1;
        switch (u)
        {
        case '\n':
            line += "\\n";
            continue;
        case ',':
        case ';':
            if (list)
                return false;
            [[fallthrough]];
        case '\\':
            line += '\\';
            line += *c;
            continue;
        default:
            return false;
        }
    }
    line.append(run, text + length);
    return true;
}

// A zone's name the library writes as it is in a TZID parameter.
bool IsPlainZoneName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const char* c = name; *c; ++c)
    {
        if (!isalnum(static_cast<unsigned char>(*c)) && !strchr("/_-+.", *c))
            return false;
    }
    return true;
}

void AppendDigits(std::string& line, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i)
    {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    line.append(digits, static_cast<size_t>(width));
}

// The property as the library writes it (unfolded), for the plainest forms
// of the properties every item has: a date-time with at most a TZID
// parameter, a date with at most its VALUE=DATE parameter, a text or a
// number without parameters. False for all else, which is left to the
// library. Writing a whole item back compares all its properties, and the
// library's writer takes most of that time in its buffers and its
// formatting of dates and texts.
bool QuickLine(icalproperty* property, std::string& line)
{
    const char* name = nullptr;
    icalvalue_kind valueKind = ICAL_NO_VALUE;
    switch (icalproperty_isa(property))
    {
    case ICAL_DTSTART_PROPERTY: name = "DTSTART"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_DTEND_PROPERTY: name = "DTEND"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_DUE_PROPERTY: name = "DUE"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_DTSTAMP_PROPERTY: name = "DTSTAMP"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_LASTMODIFIED_PROPERTY: name = "LAST-MODIFIED"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_CREATED_PROPERTY: name = "CREATED"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_RECURRENCEID_PROPERTY: name = "RECURRENCE-ID"; valueKind = ICAL_DATETIME_VALUE; break;
    case ICAL_SUMMARY_PROPERTY: name = "SUMMARY"; valueKind = ICAL_TEXT_VALUE; break;
    case ICAL_DESCRIPTION_PROPERTY: name = "DESCRIPTION"; valueKind = ICAL_TEXT_VALUE; break;
    case ICAL_LOCATION_PROPERTY: name = "LOCATION"; valueKind = ICAL_TEXT_VALUE; break;
    case ICAL_UID_PROPERTY: name = "UID"; valueKind = ICAL_TEXT_VALUE; break;
    case ICAL_CATEGORIES_PROPERTY: name = "CATEGORIES"; valueKind = ICAL_TEXT_VALUE; break;
    case ICAL_SEQUENCE_PROPERTY: name = "SEQUENCE"; valueKind = ICAL_INTEGER_VALUE; break;
    case ICAL_PRIORITY_PROPERTY: name = "PRIORITY"; valueKind = ICAL_INTEGER_VALUE; break;
    default: return false;
    }
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return false;
    // A date where a date-time is the rule: the library names its kind.
    const bool date = valueKind == ICAL_DATETIME_VALUE && icalvalue_isa(value) == ICAL_DATE_VALUE;
    if (!date && icalvalue_isa(value) != valueKind)
        return false;
    const char* zone = nullptr;
    if (icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_ANY_PARAMETER))
    {
        if (icalproperty_get_next_parameter(property, ICAL_ANY_PARAMETER))
            return false;
        if (date)
        {
            // One parameter at most: the date's own VALUE=DATE.
            if (icalparameter_isa(parameter) != ICAL_VALUE_PARAMETER ||
                icalparameter_get_value(parameter) != ICAL_VALUE_DATE)
                return false;
        }
        else
        {
            // One parameter at most: a plain TZID on a date-time.
            if (valueKind != ICAL_DATETIME_VALUE || icalparameter_isa(parameter) != ICAL_TZID_PARAMETER)
                return false;
            zone = icalparameter_get_tzid(parameter);
            if (!IsPlainZoneName(zone))
                return false;
        }
    }
    line.clear();
    line += name;
    if (date)
        line += ";VALUE=DATE";
    if (zone)
    {
        line += ";TZID=";
        line += zone;
    }
    line += ':';
    switch (valueKind)
    {
    case ICAL_DATETIME_VALUE:
    {
        const icaltimetype time = date ? icalvalue_get_date(value) : icalvalue_get_datetime(value);
        if (time.is_date != (date ? 1 : 0) || time.year < 0 || time.year > 9999 || time.month < 1 ||
            time.month > 12 || time.day < 1 || time.day > 31)
            return false;
        AppendDigits(line, time.year, 4);
        AppendDigits(line, time.month, 2);
        AppendDigits(line, time.day, 2);
        if (date)
            return true;
        if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
            time.second > 60)
            return false;
        line += 'T';
        AppendDigits(line, time.hour, 2);
        AppendDigits(line, time.minute, 2);
        AppendDigits(line, time.second, 2);
        if (icaltime_is_utc(time))
            line += 'Z';
        return true;
    }
    case ICAL_TEXT_VALUE:
        return AppendText(line, icalvalue_get_text(value), icalproperty_isa(property) == ICAL_CATEGORIES_PROPERTY);
    default:
        line += std::to_string(icalvalue_get_integer(value));
        return true;
    }
}

// A component as the library writes it, its lines unfolded, parse errors
// left out.
std::string ComponentLines(icalcomponent* component)
{
    // A component with nothing to clean renders as its clean copy would.
    icalcomponent* copy = NeedsCleaning(component) ? CCalendarItemText::CleanCopy(component) : nullptr;
    char* text = icalcomponent_as_ical_string_r(copy ? copy : component);
    std::string lines;
    if (text)
    {
        const std::string raw(text);
        icalmemory_free_buffer(text);
        CCalendarFileText::ForEachLine(raw, [&lines](const char*, const char*, const std::string& line)
                                       { lines += line + "\n"; });
    }
    if (copy)
        icalcomponent_free(copy);
    return lines;
}
} // namespace

// One entry of a component's text: a property line or a sub-component.
struct CCalendarItemText::Entry
{
    std::string_view raw; // the bytes as the file holds them
    std::string unfolded; // a property line unfolded, before preparation
    std::string name;     // property name, or the sub-component's name
    bool child = false;
    bool represented = false; // the library reads something from it
    bool kept = false;        // the edit left it as it was
};

CCalendarItemText::CCalendarItemText() : m_Parser(icalparser_new())
{
}

CCalendarItemText::~CCalendarItemText()
{
    icalparser_free(m_Parser);
}

bool CCalendarItemText::IsValidDateValue(const std::string& value)
{
    int year, month, day;
    if (!Digits(value, 0, 4, year) || !Digits(value, 4, 2, month) || !Digits(value, 6, 2, day))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > icaltime_days_in_month(month, year))
        return false;
    if (value.size() == 8)
        return true;
    int hour, minute, second;
    if (value[8] != 'T' || !Digits(value, 9, 2, hour) || !Digits(value, 11, 2, minute) ||
        !Digits(value, 13, 2, second))
        return false;
    if (hour > 23 || minute > 59 || second > 60)
        return false;
    return value.size() == 15 || (value.size() == 16 && value[15] == 'Z');
}

bool CCalendarItemText::PrepareLine(std::string& line, std::vector<std::string>* warnings)
{
    if (!CUtil::IsUtf8(line.data(), line.size()))
        line = CUtil::Windows1252ToUtf8(line.data(), line.size());

    const std::string name = CCalendarFileText::NameOf(line);
    if (name != "RDATE" && name != "EXDATE")
        return true;
    // Dates such as 20250640 would reach date arithmetic: they are left out.
    const size_t colon = CCalendarFileText::ValueStart(line);
    if (colon == std::string::npos)
        return true;
    std::string kept;
    bool dropped = false;
    size_t start = colon + 1;
    while (start <= line.size())
    {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos)
            comma = line.size();
        const std::string value = line.substr(start, comma - start);
        // A period counts by its start, and its end when that is a date-time.
        const std::string trimmed = CCalendarFileText::Trim(value);
        const size_t slash = trimmed.find('/');
        bool valid = IsValidDateValue(trimmed.substr(0, slash));
        if (valid && slash != std::string::npos)
        {
            const std::string second = trimmed.substr(slash + 1);
            valid = second.empty() || second[0] == 'P' || second[0] == '+' || second[0] == '-' ||
                    IsValidDateValue(second);
        }
        if (valid)
            kept += (kept.empty() ? "" : ",") + value;
        else
        {
            dropped = true;
            if (warnings)
                warnings->push_back(name + " " + value);
        }
        start = comma + 1;
    }
    if (!dropped)
        return true;
    if (kept.empty())
        return false;
    line = line.substr(0, colon + 1) + kept;
    return true;
}

icaltimetype CCalendarItemText::StampOf(icalcomponent* component)
{
    for (icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY})
    {
        icalproperty* property = component ? icalcomponent_get_first_property(component, kind) : nullptr;
        if (property && icalproperty_get_value(property))
        {
            icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
            if (time.zone && !icaltime_is_utc(time))
                time = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
            return time;
        }
    }
    return icaltime_null_time();
}

std::string CCalendarItemText::PropertyLine(icalproperty* property)
{
    std::string line;
    if (QuickLine(property, line))
        return line;
    char* text = icalproperty_as_ical_string_r(property);
    if (!text)
        return std::string();
    line = CCalendarFileText::Unfold(text, text + strlen(text));
    icalmemory_free_buffer(text);
    return line;
}

icalcomponent* CCalendarItemText::CleanCopy(icalcomponent* component)
{
    icalcomponent* copy = CUtil::CloneComponent(component);
    Clean(copy);
    return copy;
}

icalcomponent* CCalendarItemText::ParseLines(std::vector<std::string>& lines)
{
    std::vector<char*> fed;
    fed.reserve(lines.size());
    for (std::string& line : lines)
    {
        if (!line.empty())
            fed.push_back(&line[0]);
    }
    return ParseLines(fed);
}

icalcomponent* CCalendarItemText::ParseLines(const std::vector<char*>& lines)
{
    icalcomponent* result = nullptr;
    bool extra = false;
    for (char* line : lines)
    {
        icalcomponent* component = icalparser_add_line(m_Parser, line);
        if (!component)
            continue;
        if (result)
        {
            extra = true;
            icalcomponent_free(component);
        }
        else
            result = component;
    }
    if (!result || extra || icalparser_get_state(m_Parser) == ICALPARSER_ERROR)
    {
        // Whatever the parser still holds goes; a parser left in doubt is
        // replaced. The parser keeps what icalparser_clean closes (its
        // root) and frees it with itself.
        icalparser_clean(m_Parser);
        icalparser_free(m_Parser);
        m_Parser = icalparser_new();
        if (result && !extra)
            return result;
        if (result)
            icalcomponent_free(result);
        return nullptr;
    }
    return result;
}

icalcomponent* CCalendarItemText::Read(const CCalendarFileText::Piece& piece, std::vector<std::string>& warnings)
{
    if (piece.damaged)
        return nullptr;
    // The unfolded lines go to the parser from one buffer, each ended by a
    // NUL byte. Only a line that preparing could change is prepared on its
    // own: every line of a piece that is UTF-8 as a whole is UTF-8 (unfolding
    // only takes out line ends and blanks), and only RDATE and EXDATE lines
    // have their values looked at.
    const std::string_view text = piece.Bytes();
    const bool utf8 = CUtil::IsUtf8(text.data(), text.size());
    m_Buffer.clear();
    m_Buffer.reserve(text.size() + 1);
    m_Starts.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end)
    {
        const char* lineEnd = CCalendarFileText::NextLine(p, end);
        const size_t start = m_Buffer.size();
        CCalendarFileText::UnfoldInto(p, lineEnd, m_Buffer);
        p = lineEnd;
        if (!utf8 || MayPrepare(m_Buffer.data() + start, m_Buffer.data() + m_Buffer.size()))
        {
            std::string line = m_Buffer.substr(start);
            m_Buffer.resize(start);
            if (!PrepareLine(line, &warnings))
                continue;
            m_Buffer += line;
        }
        // The parser is given no empty line.
        if (m_Buffer.size() == start)
            continue;
        m_Buffer += '\0';
        m_Starts.push_back(start);
    }
    std::vector<char*>& lines = m_Lines;
    lines.clear();
    for (size_t start : m_Starts)
        lines.push_back(&m_Buffer[start]);
    icalcomponent* component = ParseLines(lines);
    if (!component)
        return nullptr;
    if (icalcomponent_isa(component) == ICAL_XLICINVALID_COMPONENT)
    {
        icalcomponent_free(component);
        return nullptr;
    }
    DropEmptyUids(component);
    if (piece.derivedUid)
        icalcomponent_add_property(component, icalproperty_new_uid(piece.uid.c_str()));
    return component;
}

void CCalendarItemText::ReadKeys(const std::string& componentName, const std::vector<std::string>& keyLines,
                                 std::string& uid, std::string& recurrenceKey)
{
    uid.clear();
    recurrenceKey.clear();
    std::vector<std::string> lines{"BEGIN:" + componentName};
    for (std::string line : keyLines)
    {
        if (PrepareLine(line, nullptr))
            lines.push_back(std::move(line));
    }
    lines.push_back("END:" + componentName);
    icalcomponent* component = ParseLines(lines);
    if (!component)
        return;
    DropEmptyUids(component);
    if (const char* text = icalcomponent_get_uid(component))
        uid = text;
    if (icalproperty* recurrence = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
        recurrenceKey = CCalendarFileText::RecurrenceKey(PropertyLine(recurrence));
    icalcomponent_free(component);
}

std::vector<CCalendarItemText::ReadItem> CCalendarItemText::ReadFile(CCalendarFileText& file,
                                                                    std::vector<std::string>& warnings,
                                                                    const std::function<bool()>& quit,
                                                                    unsigned threads, bool releaseTexts,
                                                                    const std::function<bool(const CCalendarFileText::Piece&)>& skip)
{
    // The pieces to read, in file order, and where each calendar's pieces end.
    std::vector<CCalendarFileText::Piece*> pieces;
    std::vector<size_t> ends;
    for (CCalendarFileText::Calendar& calendar : file.m_Calendars)
    {
        for (CCalendarFileText::Piece& piece : calendar.pieces)
        {
            // A NUL byte or a broken structure is in the file's faults already.
            if (piece.kind == CCalendarFileText::PIECE_COMPONENT && !piece.damaged &&
                (piece.name == "VEVENT" || piece.name == "VTODO" || piece.name == "VTIMEZONE") &&
                !(skip && skip(piece)))
                pieces.push_back(&piece);
        }
        ends.push_back(pieces.size());
    }

    // Each piece is read on its own (with a parser of the reading thread's
    // own), so the threads take the next block of pieces as they go; what
    // each piece gave is put together below in file order.
    const size_t count = pieces.size();
    std::vector<icalcomponent*> read(count, nullptr);
    std::vector<uint64_t> digests(count, 0);
    std::vector<icalcomponent_kind> kinds(count, ICAL_NO_COMPONENT);
    std::vector<icaltimetype> stamps(count);
    std::vector<std::vector<std::string>> left(count);
    std::vector<char> done(count, 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    const size_t block = 32;
    auto readPieces = [&](CCalendarItemText& reader)
    {
        while (!stop.load(std::memory_order_relaxed))
        {
            const size_t from = next.fetch_add(block);
            if (from >= count)
                return;
            for (size_t i = from; i < std::min(count, from + block); i++)
            {
                if (quit && quit())
                {
                    stop = true;
                    return;
                }
                read[i] = reader.Read(*pieces[i], left[i]);
                digests[i] = CCalendarFileText::Digest(pieces[i]->Bytes());
                // Read now, while the item is in this thread's cache.
                if (read[i])
                {
                    kinds[i] = icalcomponent_isa(read[i]);
                    stamps[i] = StampOf(read[i]);
                }
                if (releaseTexts)
                {
                    std::string().swap(pieces[i]->text);
                    pieces[i]->place = nullptr;
                    pieces[i]->placeSize = 0;
                }
                done[i] = 1;
            }
        }
    };
    RunOnThreads(ThreadsForFreeCores(count, 512, threads),
                 [&](unsigned thread)
                 {
                     if (thread == 0)
                         readPieces(*this);
                     else
                     {
                         CCalendarItemText reader;
                         readPieces(reader);
                     }
                 });

    // Zones and items in file order, each calendar's recurrence exceptions
    // after its other items; up to the first piece a quit left unread.
    std::vector<ReadItem> result;
    result.reserve(count);
    size_t index = 0;
    bool stopped = false;
    for (size_t end : ends)
    {
        std::vector<ReadItem> exceptions;
        for (; index < end; index++)
        {
            const CCalendarFileText::Piece& piece = *pieces[index];
            if (!done[index])
            {
                stopped = true;
                break;
            }
            icalcomponent* component = read[index];
            for (const std::string& value : left[index])
                warnings.push_back(piece.uid.str() + ": " + value);
            if (!component)
            {
                file.AddFault(CCalendarFileText::FAULT_UNREADABLE, piece.line, piece.name.str(), std::string(), false);
                continue;
            }
            if (!piece.recurrenceId.empty())
                exceptions.push_back(ReadItem{component, &piece, digests[index], kinds[index], stamps[index]});
            else
                result.push_back(ReadItem{component, &piece, digests[index], kinds[index], stamps[index]});
        }
        result.insert(result.end(), exceptions.begin(), exceptions.end());
        if (stopped)
            break;
    }
    // What was read past a stop is not handed out.
    for (; index < count; index++)
    {
        if (read[index])
            icalcomponent_free(read[index]);
    }
    return result;
}

std::vector<std::string> CCalendarItemText::LineProperties(const std::string& componentName,
                                                           const std::string& line)
{
    // The items of a batch often share lines (the stamps of items changed
    // together, the values of a field set on all of them): each is read once.
    std::string key = componentName;
    key += '\n';
    key += line;
    const auto known = m_LineReadings.find(key);
    if (known != m_LineReadings.end())
        return known->second;
    std::vector<std::string> result = ReadLineProperties(componentName, line);
    if (m_LineReadings.size() >= c_LineReadingsKept)
        m_LineReadings.clear();
    m_LineReadings.emplace(std::move(key), result);
    return result;
}

std::vector<std::string> CCalendarItemText::ReadLineProperties(const std::string& componentName,
                                                               const std::string& line)
{
    std::vector<std::string> lines{"BEGIN:" + componentName, line, "END:" + componentName};
    std::vector<std::string> result;
    icalcomponent* parsed = ParseLines(lines);
    if (!parsed)
        return result;
    // Compared with the edited item, which is a clean copy: the library
    // writes some values of a copy otherwise than those it read (X- values
    // holding ";" or "," gain escapes).
    icalcomponent* component = CleanCopy(parsed);
    icalcomponent_free(parsed);
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        if (!IsEmptyUid(p))
            result.push_back(PropertyLine(p));
    }
    icalcomponent_free(component);
    return result;
}

std::string CCalendarItemText::Merge(const std::string& raw, icalcomponent* edited, const CCalendarFileText& file)
{
    // An edit that holds nothing to clean is compared as it is: a copy
    // renders as the original does.
    if (!NeedsCleaning(edited))
        return MergeBlock(raw, edited, file, true);
    icalcomponent* copy = CleanCopy(edited);
    std::string text = MergeBlock(raw, copy, file, true);
    icalcomponent_free(copy);
    return text;
}

std::string CCalendarItemText::MergeBlock(const std::string& raw, icalcomponent* edited,
                                          const CCalendarFileText& file, bool item)
{
    // The block's own BEGIN and END lines, and what lies between them. The
    // entries' bytes are views into `raw`.
    std::string_view beginLine;
    std::string_view endLine;
    std::string blockName;
    std::vector<Entry> entries;
    entries.reserve(16);
    int depth = 0;
    const char* const textEnd = raw.data() + raw.size();
    for (const char* b = raw.data(); b < textEnd;)
    {
        const char* e = CCalendarFileText::NextLine(b, textEnd);
        std::string unfolded = CCalendarFileText::Unfold(b, e);
        const std::string_view bytes(b, static_cast<size_t>(e - b));
        b = e;
        // Only a line that starts with a blank, a "B" or an "E" can be a
        // BEGIN or END line: the others' names are not read here.
        const unsigned char first = unfolded.empty() ? 0 : static_cast<unsigned char>(unfolded[0]);
        const bool marker = first == 'B' || first == 'b' || first == 'E' || first == 'e' || isspace(first);
        const std::string_view name = marker ? CCalendarFileText::NameIn(unfolded) : std::string_view();
        const bool end = marker && CCalendarFileText::SameName(name, "END");
        const bool begin = marker && CCalendarFileText::SameName(name, "BEGIN");
        if (depth == 0)
        {
            beginLine = bytes;
            blockName = CCalendarFileText::ComponentNameOf(unfolded);
            depth = 1;
            continue;
        }
        if (depth == 1 && end)
        {
            endLine = bytes;
            depth = 0;
            continue;
        }
        if (depth == 1 && !begin)
        {
            // Its name is read when it is needed (see nameOfEntry).
            Entry entry;
            entry.raw = bytes;
            entry.unfolded = std::move(unfolded);
            entries.push_back(std::move(entry));
            continue;
        }
        if (depth == 1)
        {
            // A sub-component's lines follow each other: its bytes run from
            // its BEGIN line to its END line.
            Entry entry;
            entry.child = true;
            entry.name = CCalendarFileText::ComponentNameOf(unfolded);
            entry.raw = bytes;
            entries.push_back(std::move(entry));
        }
        else
        {
            std::string_view& child = entries.back().raw;
            child = std::string_view(child.data(), static_cast<size_t>(e - child.data()));
        }
        if (begin)
            ++depth;
        else if (end)
            --depth;
    }

    // The edited copy's properties and sub-components, each used once.
    struct Part
    {
        std::string name;
        std::string line;
        icalcomponent* child = nullptr;
        bool used = false;
    };
    // The parts' indexes in the order of their texts, equal texts in the
    // parts' own order: a text is looked up by halving. An item has a few
    // parts; a table of them would cost more than it saves.
    using Index = std::vector<size_t>;
    auto indexOf = [](const std::vector<Part>& parts)
    {
        Index index(parts.size());
        for (size_t i = 0; i < index.size(); i++)
            index[i] = i;
        std::stable_sort(index.begin(), index.end(),
                         [&parts](size_t a, size_t b) { return parts[a].line < parts[b].line; });
        return index;
    };
    std::vector<Part> properties;
    properties.reserve(16);
    for (icalproperty* p = icalcomponent_get_first_property(edited, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(edited, ICAL_ANY_PROPERTY))
    {
        properties.emplace_back();
        properties.back().line = PropertyLine(p);
    }
    const Index byLine = indexOf(properties);
    std::vector<Part> children;
    for (icalcomponent* c = icalcomponent_get_first_component(edited, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(edited, ICAL_ANY_COMPONENT))
    {
        Part part;
        part.child = c;
        part.line = ComponentLines(c);
        // Named as its BEGIN line names it (an X- component too).
        part.name = CCalendarFileText::ComponentNameOf(part.line.substr(0, part.line.find('\n')));
        children.push_back(std::move(part));
    }
    const Index byText = indexOf(children);
    // A property's name is asked for only where an edit is written or a
    // UID may be missing; a sub-component's is known from the start.
    auto nameOf = [](Part& part) -> const std::string&
    {
        if (part.name.empty())
            part.name = CCalendarFileText::NameOf(part.line);
        return part.name;
    };
    // The first part with the text that is neither used nor `chosen`;
    // npos when there is none.
    auto findUnused = [](const std::vector<Part>& parts, const Index& index, const std::string& text,
                         const std::vector<size_t>* chosen)
    {
        auto at = std::lower_bound(index.begin(), index.end(), text,
                                   [&parts](size_t i, const std::string& wanted) { return parts[i].line < wanted; });
        for (; at != index.end() && parts[*at].line == text; ++at)
        {
            if (!parts[*at].used && (!chosen || std::find(chosen->begin(), chosen->end(), *at) == chosen->end()))
                return *at;
        }
        return std::string::npos;
    };
    // Takes one unused part for each of the texts, or none if any is missing.
    auto take = [&findUnused](std::vector<Part>& parts, const Index& index, const std::vector<std::string>& texts)
    {
        std::vector<size_t> chosen;
        for (const std::string& text : texts)
        {
            const size_t found = findUnused(parts, index, text, &chosen);
            if (found == std::string::npos)
                return false;
            chosen.push_back(found);
        }
        for (size_t i : chosen)
            parts[i].used = true;
        return true;
    };

    // take() for one property line, without a list.
    auto takeOne = [&properties, &byLine, &findUnused](const std::string& text)
    {
        const size_t found = findUnused(properties, byLine, text, nullptr);
        if (found == std::string::npos)
            return false;
        properties[found].used = true;
        return true;
    };

    for (Entry& entry : entries)
    {
        if (entry.child)
        {
            // What the library reads of the sub-component, compared whole.
            std::vector<std::string> lines;
            CCalendarFileText::ForEachLine(std::string(entry.raw),
                                           [&](const char*, const char*, const std::string& unfolded)
                                           {
                                               std::string line = unfolded;
                                               if (PrepareLine(line, nullptr))
                                                   lines.push_back(std::move(line));
                                           });
            icalcomponent* parsed = ParseLines(lines);
            entry.represented = parsed != nullptr;
            if (parsed)
            {
                entry.kept = take(children, byText, {ComponentLines(parsed)});
                icalcomponent_free(parsed);
            }
            continue;
        }
        // Most lines are UTF-8 and no RDATE or EXDATE: preparing them would
        // leave them as they are.
        const char* unfolded = entry.unfolded.data();
        std::string prepared;
        const bool asItIs = CUtil::IsUtf8(unfolded, entry.unfolded.size()) &&
                            !MayPrepare(unfolded, unfolded + entry.unfolded.size());
        if (!asItIs)
        {
            prepared = entry.unfolded;
            if (!PrepareLine(prepared, nullptr))
                continue;
        }
        const std::string& line = asItIs ? entry.unfolded : prepared;
        // Most lines read back exactly as the library writes them.
        if (takeOne(line))
        {
            entry.represented = entry.kept = true;
            continue;
        }
        const std::vector<std::string> read = LineProperties(blockName, line);
        entry.represented = !read.empty();
        entry.kept = entry.represented && take(properties, byLine, read);
    }

    // An item whose text holds no UID the library reads has the one Read
    // derived for it: not a change by itself.
    const bool derivedUid = item && std::none_of(entries.begin(), entries.end(), [](const Entry& entry)
                                                 { return !entry.child && entry.represented && CCalendarFileText::NameIs(entry.unfolded, "UID"); });
    // An item the edit left as it was keeps its bytes.
    bool same = std::all_of(entries.begin(), entries.end(),
                            [](const Entry& entry) { return !entry.represented || entry.kept; });
    same = same && std::all_of(properties.begin(), properties.end(), [derivedUid, &nameOf](Part& part)
                               { return part.used || (derivedUid && nameOf(part) == "UID"); });
    same = same && std::all_of(children.begin(), children.end(), [](const Part& part) { return part.used; });
    if (same)
        return raw;

    // Lines the edit left as they were keep their bytes, whatever their
    // encoding: only what changed is written anew, in UTF-8.
    auto keep = [](const Entry& entry) { return entry.raw; };
    std::string out;
    out.reserve(raw.size() + 256);
    out += beginLine;
    auto remainingProperties = [&]()
    {
        std::string text;
        for (Part& part : properties)
        {
            if (!part.used)
            {
                text += file.FormatLine(part.line);
                part.used = true;
            }
        }
        return text;
    };

    auto nameOfEntry = [](Entry& entry) -> const std::string&
    {
        if (entry.name.empty())
            entry.name = CCalendarFileText::NameOf(entry.unfolded);
        return entry.name;
    };
    std::vector<std::string> written; // names whose new lines stand where the old ones stood
    bool childrenBegun = false;
    for (Entry& entry : entries)
    {
        if (!entry.child)
        {
            if (!entry.represented || entry.kept)
                out += keep(entry);
            else if (std::find(written.begin(), written.end(), nameOfEntry(entry)) == written.end())
            {
                written.push_back(entry.name);
                for (Part& part : properties)
                {
                    if (!part.used && nameOf(part) == entry.name)
                    {
                        out += file.FormatLine(part.line);
                        part.used = true;
                    }
                }
            }
            continue;
        }
        // New properties go before the sub-components, as the format asks.
        if (!childrenBegun)
        {
            childrenBegun = true;
            out += remainingProperties();
        }
        if (!entry.represented || entry.kept)
        {
            out += keep(entry);
            continue;
        }
        // A changed sub-component: merged with the next one of its kind.
        for (Part& part : children)
        {
            if (!part.used && part.name == entry.name)
            {
                part.used = true;
                out += MergeBlock(std::string(entry.raw), part.child, file, false);
                break;
            }
        }
    }
    if (!childrenBegun)
        out += remainingProperties();
    for (Part& part : children)
    {
        if (part.used)
            continue;
        char* text = icalcomponent_as_ical_string_r(part.child);
        if (text)
        {
            out += file.Format(text);
            icalmemory_free_buffer(text);
        }
    }
    out += endLine;
    return out;
}
