#include "CalendarFileText.h"

#include <libical/ical.h>

#include <cctype>
#include <cstring>

namespace
{
const char c_Bom[] = "\xEF\xBB\xBF";

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// A content line without its line ends and with its folding undone
// (RFC 5545 3.1: a line end followed by one space or tab is removed).
std::string Unfold(const char* begin, const char* end)
{
    std::string line;
    line.reserve(static_cast<size_t>(end - begin));
    for (const char* p = begin; p < end; ++p)
    {
        if (*p == '\r')
            continue;
        if (*p == '\n')
        {
            if (p + 1 < end && (p[1] == ' ' || p[1] == '\t'))
                ++p;
            continue;
        }
        line += *p;
    }
    return line;
}

// The name of a content line: up to the first ";" or ":".
std::string NameOf(const std::string& line)
{
    const size_t stop = line.find_first_of(";:");
    return Upper(line.substr(0, stop == std::string::npos ? line.size() : stop));
}

// The value of a content line: after the first ":" outside quoted parameter
// values.
std::string ValueOf(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return line.substr(i + 1);
    }
    return std::string();
}

std::string Trim(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// A UID as the iCalendar library hands it out: TEXT escapes undone.
std::string UidOf(const std::string& line)
{
    const std::string value = ValueOf(line);
    if (value.find('\\') == std::string::npos)
        return value;
    std::string uid = value;
    if (icalproperty* property = icalproperty_new_from_string(line.c_str()))
    {
        if (const char* text = icalproperty_get_uid(property))
            uid = text;
        icalproperty_free(property);
    }
    return uid;
}
} // namespace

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

void CCalendarFileText::Parse(const std::string& text)
{
    m_Items.clear();
    m_Calendars.clear();
    m_Bom.clear();

    const char* data = text.data();
    const char* const end = data + text.size();
    const char* p = data;
    if (text.compare(0, 3, c_Bom) == 0)
    {
        m_Bom = c_Bom;
        p += 3;
    }
    const char* firstBreak = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    m_NewLine = (firstBreak && firstBreak > p && firstBreak[-1] != '\r') ? "\n" : "\r\n";

    int calendar = -1;
    Piece child;
    std::vector<std::string> open; // names of the open levels inside a sub-component

    auto addOther = [this](const char* b, const char* e)
    {
        if (m_Items.empty() || m_Items.back().calendar >= 0)
            m_Items.push_back(Item());
        m_Items.back().other.text.append(b, e);
    };

    while (p < end)
    {
        // One content line: a physical line and the folded ones after it.
        const char* lineEnd = p;
        for (;;)
        {
            const char* nl =
                static_cast<const char*>(memchr(lineEnd, '\n', static_cast<size_t>(end - lineEnd)));
            lineEnd = nl ? nl + 1 : end;
            if (lineEnd < end && (*lineEnd == ' ' || *lineEnd == '\t'))
                continue;
            break;
        }
        const char* lineBegin = p;
        p = lineEnd;

        const std::string line = Unfold(lineBegin, lineEnd);
        const std::string name = NameOf(line);

        if (calendar < 0)
        {
            if (name == "BEGIN" && Upper(Trim(ValueOf(line))) == "VCALENDAR")
            {
                m_Calendars.push_back(Calendar());
                calendar = static_cast<int>(m_Calendars.size()) - 1;
                Item item;
                item.calendar = calendar;
                m_Items.push_back(item);
                Piece begin;
                begin.kind = PIECE_BEGIN;
                begin.name = "BEGIN";
                begin.text.assign(lineBegin, lineEnd);
                m_Calendars[calendar].pieces.push_back(begin);
            }
            else
                addOther(lineBegin, lineEnd);
            continue;
        }

        std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
        if (open.empty())
        {
            if (name == "BEGIN")
            {
                child = Piece();
                child.kind = PIECE_COMPONENT;
                child.name = Upper(Trim(ValueOf(line)));
                child.text.assign(lineBegin, lineEnd);
                open.push_back(child.name);
            }
            else if (name == "END" && Upper(Trim(ValueOf(line))) == "VCALENDAR")
            {
                Piece piece;
                piece.kind = PIECE_END;
                piece.name = "END";
                piece.text.assign(lineBegin, lineEnd);
                pieces.push_back(piece);
                calendar = -1;
            }
            else
            {
                Piece piece;
                piece.kind = PIECE_PROPERTY;
                piece.name = name;
                piece.text.assign(lineBegin, lineEnd);
                pieces.push_back(piece);
            }
            continue;
        }

        child.text.append(lineBegin, lineEnd);
        if (name == "BEGIN")
            open.push_back(Upper(Trim(ValueOf(line))));
        else if (name == "END")
        {
            open.pop_back();
            if (open.empty())
                pieces.push_back(child);
        }
        else if (open.size() == 1)
        {
            if (name == "UID")
                child.uid = UidOf(line);
            else if (name == "RECURRENCE-ID")
                child.recurrenceId = RecurrenceKey(line);
            else if (name == "TZID")
                child.tzid = Trim(ValueOf(line));
        }
    }

    // A file cut short: close what it left open, so that whatever the writer
    // appends does not land inside an unfinished component.
    if (calendar >= 0)
    {
        std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
        if (!open.empty())
        {
            if (!child.text.empty() && child.text.back() != '\n')
                child.text += m_NewLine;
            while (!open.empty())
            {
                child.text += "END:" + open.back() + m_NewLine;
                open.pop_back();
            }
            pieces.push_back(child);
        }
        Piece piece;
        piece.kind = PIECE_END;
        piece.name = "END";
        piece.text = "END:VCALENDAR" + m_NewLine;
        pieces.push_back(piece);
    }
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
        if (!out.empty() && out.back() != '\n' && !text.empty())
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

std::string CCalendarFileText::Adapt(const std::string& text) const
{
    if (m_NewLine == "\r\n")
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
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

    Piece property;
    property.kind = PIECE_PROPERTY;
    size_t start = 0;
    const std::string adapted = Adapt(text);
    while (start < adapted.size())
    {
        size_t nl = adapted.find('\n', start);
        nl = nl == std::string::npos ? adapted.size() : nl + 1;
        property.text = adapted.substr(start, nl - start);
        property.name = NameOf(property.text);
        calendar.pieces.push_back(property);
        start = nl;
    }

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
    piece.text = Adapt(text);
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
    piece.text = Adapt(text);
    std::vector<Piece>& pieces = m_Calendars[calendar].pieces;
    auto at = pieces.begin();
    while (at != pieces.end() && (at->kind == PIECE_BEGIN || at->kind == PIECE_PROPERTY))
        ++at;
    pieces.insert(at, piece);
}
