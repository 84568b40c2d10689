#pragma once

#include "LargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A short text of a piece of a calendar file's cut (its name, UID,
// RECURRENCE-ID key or TZID): bytes the cut keeps for as long as it lives
// (see CCalendarFileText::Keep), or a literal. Read as a std::string_view;
// its bytes end with a NUL byte. The texts a cut keeps lie one after another
// in blocks of its own: a large file's keys take no block of memory each.
class CPieceText
{
public:
    constexpr CPieceText() = default;
    // A literal, which lives as long as the program.
    template <size_t N>
    constexpr CPieceText(const char (&literal)[N]) : m_Data(literal), m_Size(N - 1)
    {
    }
    operator std::string_view() const { return std::string_view(m_Data, m_Size); }
    const char* data() const { return m_Data; }
    const char* c_str() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    std::string str() const { return std::string(m_Data, m_Size); }

private:
    friend class CCalendarFileText;
    CPieceText(const char* data, size_t size) : m_Data(data), m_Size(size) {}

    const char* m_Data = "";
    size_t m_Size = 0;
};
inline bool operator==(CPieceText text, std::string_view other)
{
    return std::string_view(text) == other;
}
inline bool operator==(std::string_view other, CPieceText text)
{
    return std::string_view(text) == other;
}
inline bool operator!=(CPieceText text, std::string_view other)
{
    return !(text == other);
}
inline bool operator!=(std::string_view other, CPieceText text)
{
    return !(text == other);
}
std::ostream& operator<<(std::ostream& out, CPieceText text);

// The text of a calendar file cut into the pieces the reader reads and the
// writer changes: the VCALENDAR objects, their property lines and their
// sub-components, each kept as the exact bytes the file holds.
//
// Reader and writer both go by this one cut, so that they can never see a
// file differently (the iCalendar library, given the whole file, would make
// its own guesses about a damaged END line and the like). The writer
// removes, replaces and appends pieces and joins them again: everything it
// did not touch (unknown properties, values the library cannot read, the
// layout) is written back byte for byte.
//
// A file whose structure the cut cannot trust (text that is no iCalendar,
// BEGIN and END lines that do not pair up, a file cut off) is still cut as
// far as it goes, so that the complete items can be read, but it is not
// writable: joining it would put new text where another reader finds
// something else.
class CCalendarFileText
{
public:
    enum ePieceKind
    {
        PIECE_OTHER,     // text outside any VCALENDAR, kept as it is
        PIECE_BEGIN,     // BEGIN:VCALENDAR
        PIECE_PROPERTY,  // one (folded) property line of a VCALENDAR
        PIECE_COMPONENT, // one sub-component, BEGIN to END
        PIECE_END,       // END:VCALENDAR
    };

    // What is wrong with a file or with one of its items.
    enum eFault
    {
        FAULT_UTF16,       // UTF-16 or UTF-32 text
        FAULT_NO_CALENDAR, // text without any VCALENDAR (a web page, a picture, a vCard)
        FAULT_PARAMETERS,  // a BEGIN or END line with parameters or without a name
        FAULT_MISMATCH,    // END:<name> that does not close what is open
        FAULT_NESTED,      // an item or a calendar that begins inside another
        FAULT_CUT_OFF,     // the file ends inside a calendar or an item
        FAULT_NUL,         // a NUL byte inside an item
        FAULT_UNREADABLE,  // an item the iCalendar library does not read
    };

    struct Fault
    {
        eFault kind;
        size_t line;       // 1-based line of the file where it was found
        std::string name;  // the component concerned, when there is one
        std::string other; // the other component (what END closed, where BEGIN was)
        // Faults of the structure make the file unwritable; the others
        // concern one item, which is left out when reading and kept as it is
        // when writing.
        bool structural;
    };

    struct Piece
    {
        ePieceKind kind = PIECE_OTHER;
        // Of a sub-component, whether its UID is derived (see uid) and
        // whether it is damaged (the reader leaves it out, the writer keeps
        // its bytes); of any piece, whether the writer removed it.
        bool derivedUid = false;
        bool damaged = false;
        bool removed = false;
        std::string text;
        // Upper-case property or component name.
        CPieceText name;
        // Of a sub-component: its UID and the key of its RECURRENCE-ID,
        // both as CCalendarItemText reads the item (the UID derived from the
        // item's text when it has none, see DerivedUid), and, for a
        // VTIMEZONE, its TZID with its TEXT escapes undone.
        CPieceText uid;
        CPieceText recurrenceId;
        CPieceText tzid;
        // 1-based line of the file where the piece begins.
        size_t line = 0;
        // Of a sub-component the cut made: where its bytes lie in the text
        // that was cut (the cut's own copy, or the caller's text, see Parse);
        // `text` is then empty. A piece added later holds its own `text`.
        const char* place = nullptr;
        size_t placeSize = 0;
        // The piece's bytes: its text, or the ones it stands for.
        std::string_view Bytes() const
        {
            return place ? std::string_view(place, placeSize) : std::string_view(text);
        }
    };

    // A large file's pieces take tens of megabytes: see LargeBlock.
    typedef std::vector<Piece, CLargeBlockAllocator<Piece>> PieceArray;
    struct Calendar
    {
        PieceArray pieces; // BEGIN, properties and sub-components, END
    };

    // Top-level pieces in file order: text outside calendars, and calendars.
    struct Item
    {
        Piece other; // when calendar is negative
        int calendar = -1;
    };

    // Cuts the text (the file's bytes, NUL bytes included). Returns
    // IsWritable(). A large text is cut in parts of about `partBytes`
    // (0: 64 KiB) on `threads` threads at once, the calling one among them
    // (0: one for every two parts, at most as many as the machine has
    // cores); the cut is the same whatever their number and size.
    // The sub-components' pieces point at their bytes (Piece::Bytes): in one
    // copy of the text that the cut keeps, or, without copyItems, in `text`
    // itself, for a reader that keeps the text while it reads the items and
    // neither joins nor changes the cut.
    bool Parse(std::string_view text, unsigned threads = 0, size_t partBytes = 0, bool copyItems = true);
    // The same, keeping the text itself instead of a copy.
    bool Parse(std::string&& text, unsigned threads = 0, size_t partBytes = 0);
    bool Parse(const char* text, unsigned threads = 0, size_t partBytes = 0)
    {
        return Parse(std::string_view(text), threads, partBytes);
    }
    std::string Join() const;

    // Whether the structure was clean: the file may be joined and written.
    // An empty file (or one of blank lines) is a clean file without
    // calendars.
    bool IsWritable() const { return m_Writable; }
    const std::vector<Fault>& Faults() const { return m_Faults; }
    void AddFault(eFault kind, size_t line, const std::string& name, const std::string& other,
                  bool structural);

    // Appends a whole VCALENDAR object made of the given lines; returns its
    // index.
    int AddCalendar(const std::string& text);
    // Appends a sub-component (its iCalendar text, in the file's line ends)
    // at the end of the calendar's sub-components.
    void AddComponent(int calendar, const std::string& text, const std::string& name, const std::string& uid,
                      const std::string& recurrenceId, const std::string& tzid);
    // Sets or adds a property line of the calendar (name upper case).
    Piece* FindProperty(int calendar, const std::string& name);
    void AddProperty(int calendar, const std::string& name, const std::string& text);

    // A copy of the text that lives as long as the cut (until it is cut
    // again), for a piece's name or keys.
    CPieceText Keep(std::string_view text);

    // Line end to use for new text: the file's own ("\r\n" unless the file
    // uses bare "\n").
    const std::string& NewLine() const { return m_NewLine; }
    // Text that the iCalendar library wrote, folded anew with the file's line
    // ends. The library's own folding may split a line end in two or leave
    // an empty continuation line; here every content line is unfolded and
    // folded again at 75 octets, never inside a UTF-8 character.
    std::string Format(const std::string& libraryText) const;
    std::string FormatLine(const std::string& unfoldedLine) const;

    // Calls visit(begin, end, unfolded) for each content line of the text:
    // the raw bytes of the line with its folded continuations and line end,
    // and the line unfolded, without its line end.
    template <typename Visit>
    static void ForEachLine(const std::string& text, Visit visit)
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end)
        {
            const char* lineEnd = NextLine(p, end);
            visit(p, lineEnd, Unfold(p, lineEnd));
            p = lineEnd;
        }
    }
    // The end of the content line that starts at p: past its line end and
    // the continuation lines after it.
    static const char* NextLine(const char* p, const char* end);
    // A content line without its line ends and with its folding undone
    // (RFC 5545 3.1: a line end followed by one space or tab is removed).
    static std::string Unfold(const char* begin, const char* end);
    // The same, appended to `line`.
    static void UnfoldInto(const char* begin, const char* end, std::string& line);
    // The upper-case name of a content line: up to the first ";" or ":".
    static std::string NameOf(const std::string& line);
    // The same name as the line writes it (blanks around it left out).
    static std::string_view NameIn(const std::string& line);
    // Whether NameOf(line) is `upper`, without making it.
    static bool NameIs(const std::string& line, std::string_view upper);
    // Whether a name NameIn gave is `upper` in any case.
    static bool SameName(std::string_view name, std::string_view upper);
    // Whether the line has parameters (a ";" before the first ":").
    static bool HasParameters(const std::string& line);
    // The value of a content line: after the first ":" outside quoted
    // parameter values.
    static std::string ValueOf(const std::string& line);
    // The position of that ":"; npos when there is none.
    static size_t ValueStart(const std::string& line);
    // The upper-case component name of a BEGIN or END line.
    static std::string ComponentNameOf(const std::string& line);
    static std::string Trim(const std::string& text);
    // A TEXT value with its escapes (\\, \;, \,, \n, \N) undone.
    static std::string UnescapeText(const std::string& value);

    // The RECURRENCE-ID key of a property line (unfolded), as stored in
    // Piece::recurrenceId.
    static std::string RecurrenceKey(const std::string& unfoldedLine);
    // The UID an item without one is known by while it is in memory: made
    // from the item's bytes, so that the same item gets the same UID on
    // every read. It reaches the file only when the item is written.
    static std::string DerivedUid(std::string_view text);
    // A digest of an item's content, to tell later whether it changed: its
    // properties with their parameters and values and its sub-components,
    // each in any order. How the lines are folded and end, the case of
    // names and the order of a property's parameters do not count, so an
    // item another program saved again unchanged has the same digest.
    static uint64_t Digest(std::string_view text);

    std::vector<Item> m_Items;
    std::vector<Calendar> m_Calendars;

    // The blocks that the texts a cut keeps lie in (see Keep). The cut's
    // threads take room from one set of blocks, a share at a time.
    class CKeptTexts
    {
    public:
        CKeptTexts() = default;
        CKeptTexts(const CKeptTexts&) = delete;
        CKeptTexts& operator=(const CKeptTexts&) = delete;
        ~CKeptTexts();
        // Room for `bytes` bytes; any thread.
        char* Take(size_t bytes);

    private:
        struct Block
        {
            char* data;
            size_t size;
        };
        std::mutex m_Mutex;
        std::vector<Block> m_Blocks;
        size_t m_Used = 0; // of the last block
    };
    // Room taken from the blocks a share at a time, by one thread.
    class CTextKeeper
    {
    public:
        explicit CTextKeeper(CKeptTexts& blocks) : m_Blocks(&blocks) {}
        CPieceText Keep(std::string_view text);

    private:
        CKeptTexts* m_Blocks;
        char* m_Free = nullptr;
        size_t m_Left = 0;
    };

private:
    bool Cut(std::string_view text, unsigned threads, size_t partBytes);

    // The text the pieces point into, when the cut keeps it: a copy, or the
    // text handed over. Either stays where it is when the cut is moved.
    struct CopyDeleter
    {
        size_t size;
        void operator()(char* copy) const { CLargeBlockAllocator<char>().deallocate(copy, size); }
    };
    std::unique_ptr<char[], CopyDeleter> m_Copy{nullptr, CopyDeleter{0}};
    std::unique_ptr<std::string> m_Taken;
    // The names and keys of the pieces; held apart, so that they stay where
    // they are when the cut is moved.
    std::unique_ptr<CKeptTexts> m_Kept;
    std::unique_ptr<CTextKeeper> m_Keeper;
    std::string m_NewLine = "\r\n";
    std::string m_Bom;
    std::vector<Fault> m_Faults;
    bool m_Writable = true;
};
