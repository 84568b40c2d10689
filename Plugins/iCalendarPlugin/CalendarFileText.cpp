#include "CalendarFileText.h"

#include "CalendarItemText.h"
#include "ParallelWork.h"

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>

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
bool IsItemKind(std::string_view name)
{
    return name == "VEVENT" || name == "VTODO" || name == "VJOURNAL" || name == "VFREEBUSY" ||
           name == "VTIMEZONE";
}

// Items that the store keeps by UID.
bool HasOwnUid(std::string_view name)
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
    UnfoldInto(begin, end, line);
    return line;
}

void CCalendarFileText::UnfoldInto(const char* begin, const char* end, std::string& line)
{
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
}

std::string CCalendarFileText::NameOf(const std::string& line)
{
    // Raised in place: it is asked for every line written back.
    std::string name(NameIn(line));
    for (char& c : name)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string_view CCalendarFileText::NameIn(const std::string& line)
{
    // The library reads a name with blanks before its ':' or ';' ("UID  :x")
    // as the name itself, so the cut does too.
    size_t e = line.find_first_of(";:");
    if (e == std::string::npos)
        e = line.size();
    size_t b = 0;
    while (b < e && isspace(static_cast<unsigned char>(line[b])))
        ++b;
    while (e > b && isspace(static_cast<unsigned char>(line[e - 1])))
        --e;
    return std::string_view(line.data() + b, e - b);
}

bool CCalendarFileText::NameIs(const std::string& line, std::string_view upper)
{
    return SameName(NameIn(line), upper);
}

bool CCalendarFileText::SameName(std::string_view name, std::string_view upper)
{
    if (name.size() != upper.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        if (toupper(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(upper[i]))
            return false;
    }
    return true;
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

std::string CCalendarFileText::DerivedUid(std::string_view text)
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

namespace
{
// A 64-bit finaliser that spreads every bit of its input: the digest sums
// the mixed hashes of lines and components, and the sum of a multiset of
// well-mixed values does not depend on their order.
uint64_t Mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A hash of bytes, eight at a time, continuing from seed.
uint64_t HashBytes(const char* data, size_t size, uint64_t seed)
{
    const uint64_t k = 0x9ddfea08eb382d69ULL;
    uint64_t hash = seed ^ (size * k);
    size_t at = 0;
    for (; at + 8 <= size; at += 8)
    {
        uint64_t word;
        memcpy(&word, data + at, 8);
        hash = (hash ^ word) * k;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    for (size_t shift = 0; at < size; at++, shift += 8)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(data[at])) << shift;
    return Mix(hash ^ tail);
}

// The same of a name, its ASCII letters taken in upper case.
uint64_t HashName(const char* data, size_t size, uint64_t seed)
{
    char upper[64];
    if (size > sizeof upper)
    {
        std::string copy(data, size);
        for (char& c : copy)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return HashBytes(copy.data(), copy.size(), seed);
    }
    for (size_t i = 0; i < size; i++)
        upper[i] = data[i] >= 'a' && data[i] <= 'z' ? static_cast<char>(data[i] - 'a' + 'A') : data[i];
    return HashBytes(upper, size, seed);
}

bool IsName(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); i++)
        if ((text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]) != upper[i])
            return false;
    return true;
}

// What one unfolded content line adds: a BEGIN or END line opens or closes
// a component of the name it gives, any other line is a property.
struct LineDigest
{
    enum eKind
    {
        PROPERTY,
        BEGIN,
        END,
    } kind = PROPERTY;
    uint64_t hash = 0;
};

const uint64_t c_NameSeed = 0x2545f4914f6cdd1dULL;
const uint64_t c_ParameterSeed = 0x7f4a7c159e3779b9ULL;

LineDigest DigestLine(std::string_view line)
{
    LineDigest result;
    const char* const text = line.data();
    const size_t size = line.size();
    size_t at = 0;
    while (at < size && text[at] != ';' && text[at] != ':')
        at++;
    const std::string_view name(text, at);
    // The parameters, each a hash of its name (in any case) and value,
    // summed: their order does not count.
    uint64_t parameters = 0;
    size_t count = 0;
    while (at < size && text[at] == ';')
    {
        const size_t begin = ++at;
        size_t equals = 0;
        bool quoted = false;
        for (; at < size; at++)
        {
            const char c = text[at];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == ';' || c == ':'))
                break;
            else if (c == '=' && !equals && !quoted)
                equals = at;
        }
        const size_t split = equals ? equals : at;
        parameters += HashBytes(text + split, at - split, HashName(text + begin, split - begin, c_ParameterSeed));
        count++;
    }
    const bool hasValue = at < size;
    const char* const value = hasValue ? text + at + 1 : text + size;
    const size_t valueSize = hasValue ? size - at - 1 : 0;
    if (count == 0 && hasValue && (IsName(name, "BEGIN") || IsName(name, "END")))
    {
        result.kind = IsName(name, "BEGIN") ? LineDigest::BEGIN : LineDigest::END;
        size_t first = 0;
        size_t last = valueSize;
        while (first < last && (value[first] == ' ' || value[first] == '\t'))
            first++;
        while (last > first && (value[last - 1] == ' ' || value[last - 1] == '\t'))
            last--;
        result.hash = HashName(value + first, last - first, c_NameSeed);
        return result;
    }
    // A line without a colon is told from one with an empty value.
    const uint64_t head = HashName(name.data(), name.size(), hasValue ? c_NameSeed : ~c_NameSeed);
    result.hash = Mix(HashBytes(value, valueSize, head) + Mix(parameters + count));
    return result;
}
} // namespace

uint64_t CCalendarFileText::Digest(std::string_view text)
{
    // Each component (the item, its alarms, a zone's rules) is the sum of
    // its lines' and its sub-components' hashes, hashed with its name.
    struct Frame
    {
        uint64_t name;
        uint64_t sum;
        uint64_t count;
    };
    // Components nest a few levels deep; deeper ones than this are taken
    // as lines of the deepest.
    const size_t deepest = 16;
    Frame open[deepest];
    size_t depth = 1;
    size_t beyond = 0;
    open[0] = Frame{0, 0, 0};
    auto close = [&]
    {
        const Frame& frame = open[--depth];
        Frame& parent = open[depth - 1];
        parent.sum += Mix(frame.name ^ Mix(frame.sum + Mix(frame.count)));
        parent.count++;
    };
    std::string unfolded;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end)
    {
        const char* lineEnd = NextLine(p, end);
        const char* stop = lineEnd;
        while (stop > p && (stop[-1] == '\n' || stop[-1] == '\r'))
            stop--;
        std::string_view line(p, static_cast<size_t>(stop - p));
        // Most lines are neither folded nor hold a stray carriage return
        // and are taken where they are.
        if (memchr(line.data(), '\n', line.size()) || memchr(line.data(), '\r', line.size()))
        {
            unfolded.clear();
            UnfoldInto(p, lineEnd, unfolded);
            line = unfolded;
        }
        p = lineEnd;
        if (line.empty())
            continue;
        const LineDigest digest = DigestLine(line);
        if (digest.kind == LineDigest::BEGIN && depth < deepest && !beyond)
            open[depth++] = Frame{digest.hash, 0, 0};
        else if (digest.kind == LineDigest::END && depth > 1 && !beyond)
            close();
        else
        {
            if (digest.kind == LineDigest::BEGIN)
                beyond++;
            else if (digest.kind == LineDigest::END && beyond)
                beyond--;
            open[depth - 1].sum += Mix(digest.hash + digest.kind);
            open[depth - 1].count++;
        }
    }
    while (depth > 1)
        close();
    return Mix(open[0].sum + Mix(open[0].count));
}

void CCalendarFileText::AddFault(eFault kind, size_t line, const std::string& name, const std::string& other,
                                 bool structural)
{
    m_Faults.push_back(Fault{kind, line, name, other, structural});
    if (structural)
        m_Writable = false;
}

std::ostream& operator<<(std::ostream& out, CPieceText text)
{
    return out << std::string_view(text);
}

CCalendarFileText::CKeptTexts::~CKeptTexts()
{
    for (const Block& block : m_Blocks)
    {
        if (block.size >= LargeBlock::c_Least)
            LargeBlock::Unmap(block.data, block.size);
        else
            delete[] block.data;
    }
}

char* CCalendarFileText::CKeptTexts::Take(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Blocks.empty() || m_Blocks.back().size - m_Used < bytes)
    {
        // A small file's keys fit in the first block; a large file's take
        // blocks of huge pages.
        const size_t sizes[] = {16 * 1024, 128 * 1024, 2 * 1024 * 1024};
        const size_t size = std::max(bytes, sizes[std::min<size_t>(m_Blocks.size(), 2)]);
        char* data = size >= LargeBlock::c_Least ? static_cast<char*>(LargeBlock::Map(size)) : new char[size];
        if (!data)
            throw std::bad_alloc();
        m_Blocks.push_back(Block{data, size});
        m_Used = 0;
    }
    char* room = m_Blocks.back().data + m_Used;
    m_Used += bytes;
    return room;
}

CPieceText CCalendarFileText::CTextKeeper::Keep(std::string_view text)
{
    if (text.empty())
        return CPieceText();
    const size_t bytes = text.size() + 1;
    if (bytes > m_Left)
    {
        const size_t share = std::max<size_t>(bytes, 8 * 1024);
        m_Free = m_Blocks->Take(share);
        m_Left = share;
    }
    char* kept = m_Free;
    memcpy(kept, text.data(), text.size());
    kept[text.size()] = '\0';
    m_Free += bytes;
    m_Left -= bytes;
    return CPieceText(kept, text.size());
}

CPieceText CCalendarFileText::Keep(std::string_view text)
{
    if (!m_Kept)
    {
        m_Kept = std::make_unique<CKeptTexts>();
        m_Keeper = std::make_unique<CTextKeeper>(*m_Kept);
    }
    return m_Keeper->Keep(text);
}

namespace
{
// The name of a component or property as a piece keeps it: the usual ones
// as literals, the others kept by the cut.
CPieceText PieceName(std::string_view name, CCalendarFileText::CTextKeeper& keeper)
{
    static const CPieceText c_Names[] = {"VEVENT", "VTODO", "VTIMEZONE", "VJOURNAL", "VFREEBUSY", "VALARM",
                                         "BEGIN", "END", "VERSION", "PRODID", "CALSCALE", "METHOD"};
    for (const CPieceText& known : c_Names)
    {
        if (known == name)
            return known;
    }
    return keeper.Keep(name);
}

// The cut's way through the text, line by line. Where it stands between two
// lines is all a line's cut depends on: in which calendar (if any), which
// sub-component levels are open, and the open item's bytes and keys so far.
// A cutter can therefore cut a part of the text on its own, given where the
// cut stands at its start, and hand over where it stands at its end.
struct Cutter
{
    using Piece = CCalendarFileText::Piece;

    Cutter(CCalendarFileText& out, size_t room, CCalendarFileText::CKeptTexts& kept)
        : m_Out(out), m_Room(room), m_Keeper(kept)
    {
    }

    CCalendarFileText& m_Out;
    // How many pieces the first calendar makes room for.
    size_t m_Room;
    int m_Calendar = -1;
    Piece m_Child;
    // The open sub-component's bytes so far: its lines follow each other.
    const char* m_ChildBegin = nullptr;
    const char* m_ChildEnd = nullptr;
    std::vector<std::string> m_Open; // names of the open levels inside a sub-component
    bool m_ChildNul = false;
    std::vector<std::string> m_KeyLines; // the open item's own UID and RECURRENCE-ID lines
    CCalendarItemText m_KeyReader;
    size_t m_LineNumber = 1;
    // How many items got a UID made from their bytes.
    size_t m_Derived = 0;
    // Keeps the pieces' names and keys.
    CCalendarFileText::CTextKeeper m_Keeper;

    // Between two items of a calendar: where a part of the text that begins
    // with an item can be cut without knowing what came before.
    bool BetweenItems() const { return m_Calendar >= 0 && m_Open.empty(); }

    void AddOther(const char* b, const char* e)
    {
        std::vector<CCalendarFileText::Item>& items = m_Out.m_Items;
        if (items.empty() || items.back().calendar >= 0)
            items.push_back(CCalendarFileText::Item());
        items.back().other.text.append(b, e);
    }
    void AddPiece(CCalendarFileText::ePieceKind kind, CPieceText name, const char* b, const char* e,
                  size_t line)
    {
        Piece piece;
        piece.kind = kind;
        piece.name = name;
        piece.line = line;
        piece.text.assign(b, e);
        m_Out.m_Calendars[m_Calendar].pieces.push_back(std::move(piece));
    }
    void StartCalendar(const char* b, const char* e, size_t line)
    {
        m_Out.m_Calendars.push_back(CCalendarFileText::Calendar());
        m_Calendar = static_cast<int>(m_Out.m_Calendars.size()) - 1;
        // Room for every piece at once (a file mostly holds one calendar):
        // no piece is moved and no second array held while the cut grows.
        // What is not used is never touched.
        if (m_Calendar == 0)
            m_Out.m_Calendars[0].pieces.reserve(m_Room);
        CCalendarFileText::Item item;
        item.calendar = m_Calendar;
        m_Out.m_Items.push_back(item);
        AddPiece(CCalendarFileText::PIECE_BEGIN, "BEGIN", b, e, line);
    }
    void StartChild(const char* b, const char* e, const std::string& name, size_t line)
    {
        m_Child = Piece();
        m_Child.kind = CCalendarFileText::PIECE_COMPONENT;
        m_Child.name = PieceName(name, m_Keeper);
        m_Child.line = line;
        m_ChildBegin = b;
        m_ChildEnd = e;
        m_Open.assign(1, name);
        m_ChildNul = false;
        m_KeyLines.clear();
    }
    // Files the finished sub-component; a damaged one is filed too, so that
    // its bytes stay where they are. An item without UID gets the one made
    // from its bytes; CCalendarFileText::Parse numbers repeated ones once
    // the whole text is cut.
    void FinishChild(bool damaged)
    {
        m_Child.place = m_ChildBegin;
        m_Child.placeSize = static_cast<size_t>(m_ChildEnd - m_ChildBegin);
        m_Child.damaged = m_Child.damaged || damaged;
        // The keys as the reader reads them, so that the writer finds the
        // piece of every item it was handed: the first of repeated lines,
        // values in a legacy code page as UTF-8, dates the library rejects
        // left out.
        if (m_KeyLines.size() == 1 && IsPlainUidLine(m_KeyLines[0]))
            m_Child.uid = m_Keeper.Keep(std::string_view(m_KeyLines[0]).substr(4));
        else if (!m_KeyLines.empty())
        {
            std::string uid;
            std::string recurrenceId;
            m_KeyReader.ReadKeys(m_Child.name.str(), m_KeyLines, uid, recurrenceId);
            m_Child.uid = m_Keeper.Keep(uid);
            m_Child.recurrenceId = m_Keeper.Keep(recurrenceId);
        }
        if (m_Child.uid.empty() && HasOwnUid(m_Child.name))
        {
            m_Child.uid = m_Keeper.Keep(CCalendarFileText::DerivedUid(m_Child.Bytes()));
            m_Child.derivedUid = true;
            m_Derived++;
        }
        m_Out.m_Calendars[m_Calendar].pieces.push_back(std::move(m_Child));
        m_Open.clear();
    }

    // Cuts the lines from p to end (end at the end of a line).
    void Cut(const char* p, const char* const end)
    {
        // Unfolding takes line ends and blanks away, never a NUL byte.
        const char* nul = static_cast<const char*>(memchr(p, 0, static_cast<size_t>(end - p)));
        while (p < end)
        {
            const char* lineBegin = p;
            const size_t line = m_LineNumber;
            // The end of the content line, its line ends counted on the way.
            const char* lineEnd = p;
            for (;;)
            {
                const char* nl = static_cast<const char*>(memchr(lineEnd, '\n', static_cast<size_t>(end - lineEnd)));
                lineEnd = nl ? nl + 1 : end;
                if (nl)
                    m_LineNumber++;
                if (lineEnd < end && (*lineEnd == ' ' || *lineEnd == '\t'))
                    continue;
                break;
            }
            p = lineEnd;
            const bool hasNul = nul && nul < lineEnd;
            if (hasNul)
                nul = static_cast<const char*>(memchr(lineEnd, 0, static_cast<size_t>(end - lineEnd)));
            CutLine(lineBegin, lineEnd, line, hasNul);
        }
    }

    // Whether a line inside an item can be a BEGIN, END or key line: its
    // name is upper case and starts with its first byte, unless that is a
    // blank or beyond ASCII.
    static bool MayMatter(char first)
    {
        const unsigned char c = static_cast<unsigned char>(first);
        if (c >= 0x80 || isspace(c))
            return true;
        // Of the ASCII bytes, only these letters in either case have the
        // lower case ones' bits once 0x20 is set.
        const unsigned char lower = c | 0x20;
        return lower == 'b' || lower == 'e' || lower == 'u' || lower == 'r' || lower == 't';
    }

    // A line that belongs to the open item: a NUL byte damages the item.
    void ItemLine(const char* lineEnd, size_t line, bool hasNul)
    {
        m_ChildEnd = lineEnd;
        if (hasNul && !m_ChildNul)
        {
            m_Out.AddFault(CCalendarFileText::FAULT_NUL, line, m_Child.name.str(), std::string(), false);
            m_ChildNul = true;
            m_Child.damaged = true;
        }
    }

    void CutLine(const char* lineBegin, const char* lineEnd, size_t line, bool hasNul)
    {
        if (m_Calendar >= 0 && !m_Open.empty() && !MayMatter(*lineBegin))
        {
            // A property line of the open item.
            ItemLine(lineEnd, line, hasNul);
            return;
        }
        // Most lines are only passed over: they are unfolded only when
        // something is read from them.
        const std::string name = LineName(lineBegin, lineEnd);
        const bool isBegin = name == "BEGIN";
        const bool isEnd = name == "END";
        const bool isKey = m_Open.size() == 1 && (name == "UID" || name == "RECURRENCE-ID" || name == "TZID");
        std::string unfolded =
            isBegin || isEnd || isKey ? CCalendarFileText::Unfold(lineBegin, lineEnd) : std::string();
        std::string value;
        if (isBegin || isEnd)
        {
            value = CCalendarFileText::ComponentNameOf(unfolded);
            // The iCalendar library reads such a line as a property of its
            // own, not as the start or end of a component.
            if (CCalendarFileText::HasParameters(unfolded) || value.empty())
                m_Out.AddFault(CCalendarFileText::FAULT_PARAMETERS, line, value, name, true);
        }

        if (m_Calendar < 0)
        {
            if (isBegin && value == "VCALENDAR")
                StartCalendar(lineBegin, lineEnd, line);
            else
                AddOther(lineBegin, lineEnd);
            return;
        }

        if (m_Open.empty())
        {
            if (isBegin && value == "VCALENDAR")
            {
                m_Out.AddFault(CCalendarFileText::FAULT_NESTED, line, "VCALENDAR", "VCALENDAR", true);
                StartCalendar(lineBegin, lineEnd, line);
            }
            else if (isBegin)
                StartChild(lineBegin, lineEnd, value, line);
            else if (isEnd && value == "VCALENDAR")
            {
                AddPiece(CCalendarFileText::PIECE_END, "END", lineBegin, lineEnd, line);
                m_Calendar = -1;
            }
            else
            {
                if (isEnd)
                    m_Out.AddFault(CCalendarFileText::FAULT_MISMATCH, line, value, "VCALENDAR", true);
                if (hasNul)
                    m_Out.AddFault(CCalendarFileText::FAULT_NUL, line, "VCALENDAR", std::string(), false);
                Piece piece;
                piece.kind = CCalendarFileText::PIECE_PROPERTY;
                piece.name = PieceName(name, m_Keeper);
                piece.line = line;
                piece.text.assign(lineBegin, lineEnd);
                m_Out.m_Calendars[m_Calendar].pieces.push_back(std::move(piece));
            }
            return;
        }

        if (isBegin && (value == "VCALENDAR" || (IsItemKind(value) && IsItemKind(m_Child.name))))
        {
            // The open item lost its END line.
            m_Out.AddFault(CCalendarFileText::FAULT_NESTED, line, value, m_Child.name.str(), true);
            FinishChild(true);
            if (value == "VCALENDAR")
                StartCalendar(lineBegin, lineEnd, line);
            else
                StartChild(lineBegin, lineEnd, value, line);
            return;
        }
        if (isEnd && value != m_Open.back())
        {
            size_t level = m_Open.size();
            while (level > 0 && m_Open[level - 1] != value)
                --level;
            m_Out.AddFault(CCalendarFileText::FAULT_MISMATCH, line, value, m_Open.back(), true);
            if (value == "VCALENDAR")
            {
                FinishChild(true);
                AddPiece(CCalendarFileText::PIECE_END, "END", lineBegin, lineEnd, line);
                m_Calendar = -1;
                return;
            }
            m_ChildEnd = lineEnd;
            m_Child.damaged = true;
            if (level > 0)
            {
                // It closes a level further out: the ones inside it lost
                // their END lines.
                m_Open.resize(level - 1);
                if (m_Open.empty())
                    FinishChild(true);
            }
            return;
        }

        ItemLine(lineEnd, line, hasNul);
        if (isBegin)
            m_Open.push_back(value);
        else if (isEnd)
        {
            m_Open.pop_back();
            if (m_Open.empty())
                FinishChild(false);
        }
        else if (isKey)
        {
            if (name == "UID" || name == "RECURRENCE-ID")
                m_KeyLines.push_back(std::move(unfolded));
            else
                m_Child.tzid = m_Keeper.Keep(
                    CCalendarFileText::UnescapeText(CCalendarFileText::Trim(CCalendarFileText::ValueOf(unfolded))));
        }
    }

    // Takes over what `part` cut of the text that follows: `part` began
    // between two items of a calendar, where this cut stands now, so its
    // pieces are the ones this cut would have made. Its lines are counted
    // from 1 and its first calendar (0) is the one open here.
    void Append(Cutter& part)
    {
        CCalendarFileText& from = part.m_Out;
        const size_t lines = m_LineNumber - 1;
        CCalendarFileText::PieceArray& pieces = m_Out.m_Calendars[m_Calendar].pieces;
        for (Piece& piece : from.m_Calendars[0].pieces)
        {
            piece.line += lines;
            pieces.push_back(std::move(piece));
        }
        // The part's later calendars follow this cut's.
        const int shift = static_cast<int>(m_Out.m_Calendars.size()) - 1;
        for (size_t c = 1; c < from.m_Calendars.size(); c++)
        {
            for (Piece& piece : from.m_Calendars[c].pieces)
                piece.line += lines;
            m_Out.m_Calendars.push_back(std::move(from.m_Calendars[c]));
        }
        for (CCalendarFileText::Item& item : from.m_Items)
        {
            if (item.calendar >= 0)
                item.calendar += shift;
            m_Out.m_Items.push_back(std::move(item));
        }
        for (const CCalendarFileText::Fault& fault : from.Faults())
            m_Out.AddFault(fault.kind, fault.line + lines, fault.name, fault.other, fault.structural);

        if (part.m_Calendar > 0)
            m_Calendar = part.m_Calendar + shift;
        else if (part.m_Calendar < 0)
            m_Calendar = -1;
        m_Child = std::move(part.m_Child);
        m_Child.line += lines;
        m_ChildBegin = part.m_ChildBegin;
        m_ChildEnd = part.m_ChildEnd;
        m_Open = std::move(part.m_Open);
        m_ChildNul = part.m_ChildNul;
        m_KeyLines = std::move(part.m_KeyLines);
        m_LineNumber += part.m_LineNumber - 1;
    }

    // The end of the text: a file cut short keeps what it left open as it
    // is, and is not written, so that nothing lands inside an unfinished
    // component.
    void Finish()
    {
        if (m_Calendar < 0)
            return;
        if (!m_Open.empty())
        {
            m_Out.AddFault(CCalendarFileText::FAULT_CUT_OFF, m_LineNumber, m_Child.name.str(), std::string(), true);
            FinishChild(true);
        }
        else
            m_Out.AddFault(CCalendarFileText::FAULT_CUT_OFF, m_LineNumber, "VCALENDAR", std::string(), true);
    }
};

// Where a part of the text can begin for a cut of its own: the first line
// at or after `from` that begins an item ("BEGIN:VEVENT" and the like), or
// null. Such a line follows a line end and is no continuation line.
const char* NextItemLine(const char* from, const char* end)
{
    static const char c_Begin[] = "\nBEGIN:";
    const size_t length = sizeof c_Begin - 1;
    for (const char* p = from - 1; p < end;)
    {
        const char* found = static_cast<const char*>(memmem(p, static_cast<size_t>(end - p), c_Begin, length));
        if (!found)
            return nullptr;
        const char* name = found + length;
        const char* stop = name;
        while (stop < end && isupper(static_cast<unsigned char>(*stop)))
            ++stop;
        if (stop < end && (*stop == '\r' || *stop == '\n') && IsItemKind(std::string(name, stop)))
            return found + 1;
        p = found + 1;
    }
    return nullptr;
}

// The size of the parts a large text is cut in; a thread for each two.
const size_t c_PartBytes = 64 * 1024;
} // namespace

bool CCalendarFileText::Parse(std::string_view text, unsigned threads, size_t partBytes, bool copyItems)
{
    if (!copyItems)
    {
        m_Taken.reset();
        m_Copy.reset();
        return Cut(text, threads, partBytes);
    }
    // One copy of the whole text, which the pieces point into.
    const size_t size = std::max<size_t>(text.size(), 1);
    decltype(m_Copy) copy(CLargeBlockAllocator<char>().allocate(size), CopyDeleter{size});
    memcpy(copy.get(), text.data(), text.size());
    m_Copy = std::move(copy);
    m_Taken.reset();
    return Cut(std::string_view(m_Copy.get(), text.size()), threads, partBytes);
}

bool CCalendarFileText::Parse(std::string&& text, unsigned threads, size_t partBytes)
{
    m_Copy.reset();
    m_Taken = std::make_unique<std::string>(std::move(text));
    return Cut(*m_Taken, threads, partBytes);
}

bool CCalendarFileText::Cut(std::string_view text, unsigned threads, size_t partBytes)
{
    m_Items.clear();
    m_Calendars.clear();
    m_Keeper.reset();
    m_Kept = std::make_unique<CKeptTexts>();
    m_Keeper = std::make_unique<CTextKeeper>(*m_Kept);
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

    if (IsWideText(std::string(p, std::min(end, p + 4))))
    {
        // Cut as UTF-8 it would only be noise: kept whole, never written.
        m_Items.push_back(Item());
        m_Items.back().other.text.assign(p, end);
        AddFault(FAULT_UTF16, 1, std::string(), std::string(), true);
        return m_Writable;
    }

    // A large text is cut in parts on several threads, each part from a line
    // that begins an item. The first part is cut from the start; each other
    // part is cut as if it began between two items of a calendar, and its
    // pieces are taken over when the cut of the text before it ends there.
    // Otherwise (damaged text, an item that holds such a line) the part is
    // cut again where the cut of the text before it stands: the pieces,
    // faults and line numbers are those of a cut on one thread.
    const size_t size = static_cast<size_t>(end - p);
    if (partBytes == 0)
        partBytes = c_PartBytes;
    const unsigned wanted = ThreadsFor(size, partBytes * 2, threads);
    std::vector<const char*> starts{p};
    // More parts than threads, so that a thread the machine holds back
    // leaves its parts to the others.
    const size_t parts = wanted > 1 ? std::min<size_t>(size / partBytes, size_t{wanted} * 4) : 1;
    for (size_t i = 1; i < parts; i++)
    {
        const char* start = NextItemLine(std::max(p + size / parts * i, starts.back() + 1), end);
        if (!start)
            break;
        starts.push_back(start);
    }
    starts.push_back(end);
    const size_t count = starts.size() - 1;

    const unsigned threadCount = std::min<unsigned>(wanted, static_cast<unsigned>(count));
    // Room for every piece: at most one for each BEGIN line, counted part by
    // part on all threads.
    std::vector<size_t> begins(count, 0);
    std::atomic<size_t> counted{0};
    RunOnThreads(threadCount,
                 [&](unsigned)
                 {
                     for (size_t i = counted++; i < count; i = counted++)
                         begins[i] = CountBegins(starts[i], starts[i + 1]);
                 });
    size_t room = 16;
    for (size_t part : begins)
        room += part;

    // The first calendar makes room for the pieces of the whole text at once,
    // each part for its own. A part's room is given to a later part once its
    // pieces were taken over: a large text's parts then take fresh memory
    // only for the parts cut at the same time, not for every part (the
    // system clears every page it hands out, which cost as much as the cut
    // of the text in it). Every part's room has the same size, so that any
    // part fits in any room given back.
    size_t partRoom = 16;
    for (size_t i = 1; i < count; i++)
        partRoom = std::max(partRoom, begins[i] + 16);
    std::mutex freeRoomsLock;
    std::vector<PieceArray> freeRooms;
    auto giveRoomBack = [&](PieceArray& pieces)
    {
        pieces.clear();
        std::lock_guard<std::mutex> lock(freeRoomsLock);
        freeRooms.push_back(std::move(pieces));
    };
    auto takeRoom = [&](PieceArray& pieces)
    {
        {
            std::lock_guard<std::mutex> lock(freeRoomsLock);
            if (!freeRooms.empty())
            {
                pieces = std::move(freeRooms.back());
                freeRooms.pop_back();
                return;
            }
        }
        pieces.reserve(partRoom);
    };
    Cutter first(*this, room, *m_Kept);
    std::vector<CCalendarFileText> texts(count - 1);
    std::vector<std::unique_ptr<Cutter>> cutters;
    for (CCalendarFileText& part : texts)
    {
        part.m_Calendars.resize(1);
        cutters.push_back(std::make_unique<Cutter>(part, 0, *m_Kept));
        cutters.back()->m_Calendar = 0;
    }
    // Each part is taken over as soon as it and the parts before it are cut,
    // by one thread at a time while the others go on cutting; what is left
    // when all are cut is taken over at the end.
    std::unique_ptr<std::atomic<bool>[]> cut(new std::atomic<bool>[count]);
    for (size_t i = 0; i < count; i++)
        cut[i] = false;
    std::mutex merging;
    size_t merged = 1;
    auto merge = [&](bool wait)
    {
        std::unique_lock<std::mutex> lock(merging, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return;
        if (!cut[0])
            return;
        for (; merged < count && cut[merged]; merged++)
        {
            if (first.BetweenItems())
                first.Append(*cutters[merged - 1]);
            else
                first.Cut(starts[merged], starts[merged + 1]);
            giveRoomBack(texts[merged - 1].m_Calendars[0].pieces);
        }
    };
    std::atomic<size_t> next{0};
    RunOnThreads(threadCount,
                 [&](unsigned)
                 {
                     for (size_t i = next++; i < count; i = next++)
                     {
                         if (i > 0)
                             takeRoom(texts[i - 1].m_Calendars[0].pieces);
                         (i == 0 ? first : *cutters[i - 1]).Cut(starts[i], starts[i + 1]);
                         cut[i] = true;
                         merge(false);
                     }
                 });
    merge(true);
    first.Finish();

    // Items without UID that have the same bytes are told apart by a number,
    // in file order.
    size_t derivedUids = first.m_Derived;
    for (const std::unique_ptr<Cutter>& part : cutters)
        derivedUids += part->m_Derived;
    std::map<std::string, int> derived;
    for (Calendar& calendar : m_Calendars)
    {
        if (derivedUids == 0)
            break;
        for (Piece& piece : calendar.pieces)
        {
            if (!piece.derivedUid)
                continue;
            const int seen = derived[piece.uid.str()]++;
            if (seen > 0)
                piece.uid = Keep(piece.uid.str() + "-" + std::to_string(seen + 1));
        }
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
            size += piece.Bytes().size() + 2;
    for (const Item& item : m_Items)
        size += item.other.text.size() + 2;

    std::string out;
    out.reserve(size);
    out += m_Bom;
    auto append = [&out, this](std::string_view text)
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
                append(piece.Bytes());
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
                [this, &calendar](const char* b, const char* e, const std::string& line)
                {
                    Piece property;
                    property.kind = PIECE_PROPERTY;
                    property.text.assign(b, e);
                    property.name = Keep(NameOf(line));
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
    piece.name = Keep(name);
    piece.uid = Keep(uid);
    piece.recurrenceId = Keep(recurrenceId);
    piece.tzid = Keep(tzid);
    PieceArray& pieces = m_Calendars[calendar].pieces;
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
    piece.name = Keep(name);
    piece.text = Format(text);
    PieceArray& pieces = m_Calendars[calendar].pieces;
    auto at = pieces.begin();
    while (at != pieces.end() && (at->kind == PIECE_BEGIN || at->kind == PIECE_PROPERTY))
        ++at;
    pieces.insert(at, piece);
}
