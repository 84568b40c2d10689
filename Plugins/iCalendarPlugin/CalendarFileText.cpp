#include "CalendarFileText.h"

#include "CalendarItemText.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
const char c_Bom[] = "\xEF\xBB\xBF";
const size_t c_FoldOctets = 75;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsBlank(const std::string& text)
{
    for (char c : text)
    {
        if (!isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The kinds of component that stand on their own in a calendar: one of them
// beginning inside another means that the other lost its END line.
bool IsItemKind(const std::string& name)
{
    return name == "VEVENT" || name == "VTODO" || name == "VJOURNAL" || name == "VFREEBUSY" ||
           name == "VTIMEZONE";
}

// Items that the store keeps by UID.
bool HasOwnUid(const std::string& name)
{
    return name == "VEVENT" || name == "VTODO" || name == "VJOURNAL";
}

// A UID line the library reads as it stands: "UID:" and a value without
// escapes, separators, spaces or bytes beyond ASCII.
bool IsPlainUidLine(const std::string& line)
{
    if (line.size() <= 4 || line.compare(0, 4, "UID:") != 0)
        return false;
    for (size_t i = 4; i < line.size(); ++i)
    {
        const char c = line[i];
        if (!isalnum(static_cast<unsigned char>(c)) && !strchr("-_.@+/=:", c))
            return false;
    }
    return true;
}

// UTF-16 or UTF-32 text: a byte-order mark of either, or NUL bytes between
// the letters of "BEGIN" at the start.
bool IsWideText(const std::string& text)
{
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
        return true;
    if (text.size() >= 4 && ((text[0] != 0 && text[1] == 0 && text[2] != 0 && text[3] == 0) ||
                             (text[0] == 0 && text[1] != 0 && text[2] == 0 && text[3] != 0) ||
                             (text[0] == 0 && text[1] == 0 && text[2] == 0 && text[3] != 0)))
        return true;
    return false;
}
// How many "BEGIN:" the text holds.
size_t CountBegins(const char* p, const char* end)
{
    size_t count = 0;
    while (const char* found = static_cast<const char*>(memmem(p, static_cast<size_t>(end - p), "BEGIN:", 6)))
    {
        count++;
        p = found + 6;
    }
    return count;
}

// NameOf(Unfold(begin, end)) without unfolding the line where the name
// ends before any line end.
std::string LineName(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
    {
        if (*p == ';' || *p == ':')
        {
            const char* b = begin;
            const char* e = p;
            while (b < e && isspace(static_cast<unsigned char>(*b)))
                ++b;
            while (e > b && isspace(static_cast<unsigned char>(e[-1])))
                --e;
            return Upper(std::string(b, e));
        }
        if (*p == '\r' || *p == '\n')
            break;
    }
    return CCalendarFileText::NameOf(CCalendarFileText::Unfold(begin, end));
}
} // namespace

const char* CCalendarFileText::NextLine(const char* p, const char* end)
{
    const char* lineEnd = p;
    for (;;)
    {
        const char* nl = static_cast<const char*>(memchr(lineEnd, '\n', static_cast<size_t>(end - lineEnd)));
        lineEnd = nl ? nl + 1 : end;
        if (lineEnd < end && (*lineEnd == ' ' || *lineEnd == '\t'))
            continue;
        return lineEnd;
    }
}

std::string CCalendarFileText::Unfold(const char* begin, const char* end)
{
    std::string line;
    line.reserve(static_cast<size_t>(end - begin));
    for (const char* p = begin; p < end;)
    {
        // Copy up to the next line end in one go: a line can be megabytes.
        const char* stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        line.append(p, stop);
        p = stop;
        if (p >= end)
            break;
        if (*p == '\r')
        {
            ++p;
            continue;
        }
        ++p;
        if (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    }
    return line;
}

std::string CCalendarFileText::NameOf(const std::string& line)
{
    // The library reads a name with blanks before its ':' or ';' ("UID  :x")
    // as the name itself, so the cut does too.
    const size_t stop = line.find_first_of(";:");
    return Upper(Trim(line.substr(0, stop == std::string::npos ? line.size() : stop)));
}

bool CCalendarFileText::HasParameters(const std::string& line)
{
    const size_t stop = line.find_first_of(";:");
    return stop != std::string::npos && line[stop] == ';';
}

size_t CCalendarFileText::ValueStart(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string::npos;
}

std::string CCalendarFileText::ValueOf(const std::string& line)
{
    const size_t colon = ValueStart(line);
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

std::string CCalendarFileText::ComponentNameOf(const std::string& line)
{
    return Upper(Trim(ValueOf(line)));
}

std::string CCalendarFileText::Trim(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

std::string CCalendarFileText::UnescapeText(const std::string& value)
{
    if (value.find('\\') == std::string::npos)
        return value;
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '\\' || i + 1 == value.size())
        {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 'n' || next == 'N' ? '\n' : next;
    }
    return text;
}

std::string CCalendarFileText::RecurrenceKey(const std::string& unfoldedLine)
{
    icalproperty* property = icalproperty_new_from_string(unfoldedLine.c_str());
    if (!property)
        return Trim(ValueOf(unfoldedLine));
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    std::string key =
        icaltime_is_null_time(time) ? Trim(ValueOf(unfoldedLine)) : icaltime_as_ical_string(time);
    key += '|';
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
    {
        if (const char* text = icalparameter_get_tzid(tzid))
            key += text;
    }
    icalproperty_free(property);
    return key;
}

std::string CCalendarFileText::DerivedUid(const std::string& text)
{
    // FNV-1a over the item's bytes.
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text)
    {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char uid[40];
    snprintf(uid, sizeof uid, "vantorelle-%016" PRIx64, hash);
    return uid;
}

uint64_t CCalendarFileText::Digest(const std::string& text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text)
    {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash ^ text.size();
}

void CCalendarFileText::AddFault(eFault kind, size_t line, const std::string& name, const std::string& other,
                                 bool structural)
{
    m_Faults.push_back(Fault{kind, line, name, other, structural});
    if (structural)
        m_Writable = false;
}

bool CCalendarFileText::Parse(const std::string& text)
{
    m_Items.clear();
    m_Calendars.clear();
    m_Faults.clear();
    m_Bom.clear();
    m_Writable = true;

    const char* p = text.data();
    const char* const end = p + text.size();
    if (text.compare(0, 3, c_Bom) == 0)
    {
        m_Bom = c_Bom;
        p += 3;
    }
    const char* firstBreak = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    m_NewLine = (firstBreak && firstBreak > p && firstBreak[-1] != '\r') ? "\n" : "\r\n";

    auto addOther = [this](const char* b, const char* e)
    {
        if (m_Items.empty() || m_Items.back().calendar >= 0)
            m_Items.push_back(Item());
        m_Items.back().other.text.append(b, e);
    };

    if (IsWideText(std::string(p, end)))
    {
        // Cut as UTF-8 it would only be noise: kept whole, never written.
        addOther(p, end);
        AddFault(FAULT_UTF16, 1, std::string(), std::string(), true);
        return m_Writable;
    }

    int calendar = -1;
    Piece child;
    // The open sub-component's bytes so far: its lines follow each other.
    const char* childBegin = nullptr;
    const char* childEnd = nullptr;
    std::vector<std::string> open; // names of the open levels inside a sub-component
    bool childNul = false;
    std::vector<std::string> keyLines; // the open item's own UID and RECURRENCE-ID lines
    CCalendarItemText keyReader;
    std::map<std::string, int> derived; // derived UIDs given so far
    size_t lineNumber = 1;

    auto startCalendar = [&](const char* b, const char* e, size_t line)
    {
        m_Calendars.push_back(Calendar());
        calendar = static_cast<int>(m_Calendars.size()) - 1;
        // Room for every piece at once (a file mostly holds one calendar):
        // no piece is moved and no second array held while the cut grows.
        // What is not used is never touched.
        if (calendar == 0)
            m_Calendars[0].pieces.reserve(CountBegins(b, end) + 16);
        Item item;
        item.calendar = calendar;
        m_Items.push_back(item);
        Piece begin;
        begin.kind = PIECE_BEGIN;
        begin.name = "BEGIN";
        begin.line = line;
        begin.text.assign(b, e);
        m_Calendars[calendar].pieces.push_back(begin);
    };
    auto startChild = [&](const char* b, const char* e, const std::string& name, size_t line)
    {
        child = Piece();
        child.kind = PIECE_COMPONENT;
        child.name = name;
        child.line = line;
        childBegin = b;
        childEnd = e;
        open.assign(1, name);
        childNul = false;
        keyLines.clear();
    };
    // Files the finished sub-component; a damaged one is filed too, so that
    // its bytes stay where they are.
    auto finishChild = [&](bool damaged)
    {
        child.text.assign(childBegin, childEnd);
        child.damaged = child.damaged || damaged;
        // The keys as the reader reads them, so that the writer finds the
        // piece of every item it was handed: the first of repeated lines,
        // values in a legacy code page as UTF-8, dates the library rejects
        // left out.
        if (keyLines.size() == 1 && IsPlainUidLine(keyLines[0]))
            child.uid = keyLines[0].substr(4);
        else if (!keyLines.empty())
            keyReader.ReadKeys(child.name, keyLines, child.uid, child.recurrenceId);
        if (child.uid.empty() && HasOwnUid(child.name))
        {
            std::string uid = DerivedUid(child.text);
            const int seen = derived[uid]++;
            if (seen > 0)
                uid += "-" + std::to_string(seen + 1);
            child.uid = uid;
            child.derivedUid = true;
        }
        m_Calendars[calendar].pieces.push_back(std::move(child));
        open.clear();
    };

    while (p < end)
    {
        const char* lineBegin = p;
        const char* lineEnd = NextLine(p, end);
        p = lineEnd;
        const size_t line = lineNumber;
        lineNumber += static_cast<size_t>(std::count(lineBegin, lineEnd, '\n'));

        // Most lines are only passed over: they are unfolded only when
        // something is read from them.
        const std::string name = LineName(lineBegin, lineEnd);
        const bool isBegin = name == "BEGIN";
        const bool isEnd = name == "END";
        const bool isKey = open.size() == 1 && (name == "UID" || name == "RECURRENCE-ID" || name == "TZID");
        const std::string unfolded = isBegin || isEnd || isKey ? Unfold(lineBegin, lineEnd) : std::string();
        std::string value;
        if (isBegin || isEnd)
        {
            value = ComponentNameOf(unfolded);
            // The iCalendar library reads such a line as a property of its
            // own, not as the start or end of a component.
            if (HasParameters(unfolded) || value.empty())
                AddFault(FAULT_PARAMETERS, line, value, name, true);
        }
        // Unfolding takes line ends and blanks away, never a NUL byte.
        const bool hasNul = memchr(lineBegin, 0, static_cast<size_t>(lineEnd - lineBegin)) != nullptr;

        if (calendar < 0)
        {
            if (isBegin && value == "VCALENDAR")
                startCalendar(lineBegin, lineEnd, line);
            else
                addOther(lineBegin, lineEnd);
            continue;
        }

        std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
        if (open.empty())
        {
            if (isBegin && value == "VCALENDAR")
            {
                AddFault(FAULT_NESTED, line, "VCALENDAR", "VCALENDAR", true);
                startCalendar(lineBegin, lineEnd, line);
            }
            else if (isBegin)
                startChild(lineBegin, lineEnd, value, line);
            else if (isEnd && value == "VCALENDAR")
            {
                Piece piece;
                piece.kind = PIECE_END;
                piece.name = "END";
                piece.line = line;
                piece.text.assign(lineBegin, lineEnd);
                pieces.push_back(piece);
                calendar = -1;
            }
            else
            {
                if (isEnd)
                    AddFault(FAULT_MISMATCH, line, value, "VCALENDAR", true);
                if (hasNul)
                    AddFault(FAULT_NUL, line, "VCALENDAR", std::string(), false);
                Piece piece;
                piece.kind = PIECE_PROPERTY;
                piece.name = name;
                piece.line = line;
                piece.text.assign(lineBegin, lineEnd);
                pieces.push_back(piece);
            }
            continue;
        }

        if (isBegin && (value == "VCALENDAR" || (IsItemKind(value) && IsItemKind(child.name))))
        {
            // The open item lost its END line.
            AddFault(FAULT_NESTED, line, value, child.name, true);
            finishChild(true);
            if (value == "VCALENDAR")
                startCalendar(lineBegin, lineEnd, line);
            else
                startChild(lineBegin, lineEnd, value, line);
            continue;
        }
        if (isEnd && value != open.back())
        {
            size_t level = open.size();
            while (level > 0 && open[level - 1] != value)
                --level;
            AddFault(FAULT_MISMATCH, line, value, open.back(), true);
            if (value == "VCALENDAR")
            {
                finishChild(true);
                Piece piece;
                piece.kind = PIECE_END;
                piece.name = "END";
                piece.line = line;
                piece.text.assign(lineBegin, lineEnd);
                m_Calendars[calendar].pieces.push_back(piece);
                calendar = -1;
                continue;
            }
            childEnd = lineEnd;
            child.damaged = true;
            if (level > 0)
            {
                // It closes a level further out: the ones inside it lost
                // their END lines.
                open.resize(level - 1);
                if (open.empty())
                    finishChild(true);
            }
            continue;
        }

        childEnd = lineEnd;
        if (hasNul && !childNul)
        {
            AddFault(FAULT_NUL, line, child.name, std::string(), false);
            childNul = true;
            child.damaged = true;
        }
        if (isBegin)
            open.push_back(value);
        else if (isEnd)
        {
            open.pop_back();
            if (open.empty())
                finishChild(false);
        }
        else if (isKey)
        {
            if (name == "UID" || name == "RECURRENCE-ID")
                keyLines.push_back(unfolded);
            else
                child.tzid = UnescapeText(Trim(ValueOf(unfolded)));
        }
    }

    // A file cut short: what it left open is kept as it is, and the file is
    // not written, so that nothing lands inside an unfinished component.
    if (calendar >= 0)
    {
        if (!open.empty())
        {
            AddFault(FAULT_CUT_OFF, lineNumber, child.name, std::string(), true);
            finishChild(true);
        }
        else
            AddFault(FAULT_CUT_OFF, lineNumber, "VCALENDAR", std::string(), true);
    }
    if (m_Calendars.empty())
    {
        for (const Item& item : m_Items)
        {
            if (!IsBlank(item.other.text))
            {
                AddFault(FAULT_NO_CALENDAR, 1, std::string(), std::string(), true);
                break;
            }
        }
    }
    return m_Writable;
}

std::string CCalendarFileText::Join() const
{
    size_t size = m_Bom.size();
    for (const Calendar& calendar : m_Calendars)
        for (const Piece& piece : calendar.pieces)
            size += piece.text.size() + 2;
    for (const Item& item : m_Items)
        size += item.other.text.size() + 2;

    std::string out;
    out.reserve(size);
    out += m_Bom;
    auto append = [&out, this](const std::string& text)
    {
        // A piece that ends without a line end (the file's last line) must
        // not run into the text that now follows it.
        if (out.size() > m_Bom.size() && out.back() != '\n' && !text.empty())
            out += m_NewLine;
        out += text;
    };
    for (const Item& item : m_Items)
    {
        if (item.calendar < 0)
        {
            append(item.other.text);
            continue;
        }
        for (const Piece& piece : m_Calendars[item.calendar].pieces)
        {
            if (!piece.removed)
                append(piece.text);
        }
    }
    return out;
}

std::string CCalendarFileText::FormatLine(const std::string& line) const
{
    std::string out;
    out.reserve(line.size() + line.size() / 37 + m_NewLine.size());
    size_t start = 0;
    size_t width = c_FoldOctets;
    while (line.size() - start > width)
    {
        size_t stop = start + width;
        // Never inside a UTF-8 character.
        while (stop > start + 1 && (static_cast<unsigned char>(line[stop]) & 0xC0) == 0x80)
            --stop;
        out.append(line, start, stop - start);
        out += m_NewLine;
        out += ' ';
        start = stop;
        width = c_FoldOctets - 1;
    }
    out.append(line, start, std::string::npos);
    out += m_NewLine;
    return out;
}

std::string CCalendarFileText::Format(const std::string& libraryText) const
{
    std::string out;
    out.reserve(libraryText.size() + libraryText.size() / 37);
    const char* p = libraryText.data();
    const char* const end = p + libraryText.size();
    while (p < end)
    {
        const char* lineEnd = NextLine(p, end);
        const std::string line = Unfold(p, lineEnd);
        p = lineEnd;
        if (!line.empty())
            out += FormatLine(line);
    }
    return out;
}

int CCalendarFileText::AddCalendar(const std::string& text)
{
    Calendar calendar;
    Piece begin;
    begin.kind = PIECE_BEGIN;
    begin.name = "BEGIN";
    begin.text = "BEGIN:VCALENDAR" + m_NewLine;
    calendar.pieces.push_back(begin);

    const std::string formatted = Format(text);
    ForEachLine(formatted,
                [&calendar](const char* b, const char* e, const std::string& line)
                {
                    Piece property;
                    property.kind = PIECE_PROPERTY;
                    property.text.assign(b, e);
                    property.name = NameOf(line);
                    calendar.pieces.push_back(property);
                });

    Piece endPiece;
    endPiece.kind = PIECE_END;
    endPiece.name = "END";
    endPiece.text = "END:VCALENDAR" + m_NewLine;
    calendar.pieces.push_back(endPiece);

    m_Calendars.push_back(calendar);
    Item item;
    item.calendar = static_cast<int>(m_Calendars.size()) - 1;
    m_Items.push_back(item);
    return item.calendar;
}

void CCalendarFileText::AddComponent(int calendar, const std::string& text, const std::string& name,
                                     const std::string& uid, const std::string& recurrenceId,
                                     const std::string& tzid)
{
    Piece piece;
    piece.kind = PIECE_COMPONENT;
    piece.text = text;
    piece.name = name;
    piece.uid = uid;
    piece.recurrenceId = recurrenceId;
    piece.tzid = tzid;
    std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
    auto at = pieces.end();
    if (!pieces.empty() && pieces.back().kind == PIECE_END)
        at = pieces.end() - 1;
    pieces.insert(at, piece);
}

CCalendarFileText::Piece* CCalendarFileText::FindProperty(int calendar, const std::string& name)
{
    for (Piece& piece : m_Calendars[calendar].pieces)
    {
        if (piece.kind == PIECE_PROPERTY && !piece.removed && piece.name == name)
            return &piece;
    }
    return nullptr;
}

void CCalendarFileText::AddProperty(int calendar, const std::string& name, const std::string& text)
{
    Piece piece;
    piece.kind = PIECE_PROPERTY;
    piece.name = name;
    piece.text = Format(text);
    std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
    auto at = pieces.begin();
    while (at != pieces.end() && (at->kind == PIECE_BEGIN || at->kind == PIECE_PROPERTY))
        ++at;
    pieces.insert(at, piece);
}
