#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text of a calendar file cut into the pieces the writer changes: the
// VCALENDAR objects, their property lines and their sub-components, each
// kept as the exact bytes the file holds. The writer removes, replaces and
// appends pieces and joins them again, so that everything it did not touch
// (unknown properties, values the iCalendar library cannot read, the
// layout) is written back byte for byte. Parsing and writing the whole file
// through the library would drop or rewrite such lines.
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

    struct Piece
    {
        ePieceKind kind = PIECE_OTHER;
        std::string text;
        // Upper-case property or component name.
        std::string name;
        // Of a sub-component: its UID, RECURRENCE-ID (value and TZID as the
        // library reads them) and, for a VTIMEZONE, its TZID.
        std::string uid;
        std::string recurrenceId;
        std::string tzid;
        bool removed = false;
    };

    struct Calendar
    {
        std::vector<Piece> pieces; // BEGIN, properties and sub-components, END
    };

    // Top-level pieces in file order: text outside calendars, and calendars.
    struct Item
    {
        Piece other; // when calendar is negative
        int calendar = -1;
    };

    // Cuts the text. A file that ends inside a VCALENDAR or a sub-component
    // gets the missing END lines when it is joined again.
    void Parse(const std::string& text);
    std::string Join() const;

    // Appends a whole VCALENDAR object made of the given lines; returns its
    // index.
    int AddCalendar(const std::string& text);
    // Appends a sub-component (its iCalendar text) at the end of the
    // calendar's sub-components.
    void AddComponent(int calendar, const std::string& text, const std::string& name, const std::string& uid,
                      const std::string& recurrenceId, const std::string& tzid);
    // Sets or adds a property line of the calendar (name upper case).
    Piece* FindProperty(int calendar, const std::string& name);
    void AddProperty(int calendar, const std::string& name, const std::string& text);

    // Line end to use for new text: the file's own ("\r\n" unless the file
    // uses bare "\n").
    const std::string& NewLine() const { return m_NewLine; }
    // Text with its line ends turned into the file's.
    std::string Adapt(const std::string& text) const;

    // The RECURRENCE-ID key of a property line (unfolded), as stored in
    // Piece::recurrenceId.
    static std::string RecurrenceKey(const std::string& unfoldedLine);

    std::vector<Item> m_Items;
    std::vector<Calendar> m_Calendars;

private:
    std::string m_NewLine = "\r\n";
    std::string m_Bom;
};
