#pragma once

#include "CalendarFileText.h"

#include <libical/ical.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// One item of a calendar file between its bytes and the iCalendar library:
// the reading of an item as the program keeps it in memory, and the writing
// back of an edited copy into the item's bytes.
//
// Reading hands the library the item's content lines one by one, each
// prepared the same way (PrepareLine): text that is not UTF-8 is read as
// Windows-1252, and RDATE and EXDATE values that name no real date are left
// out. Writing compares the edited copy with those same lines, property by
// property: a line whose properties the edit left as they were keeps its
// bytes, and only what changed is written anew. Lines the library does not
// read (values it rejects, empty values) cannot have been edited and stay.
//
// One object per thread: it keeps a parser for its own use.
class CCalendarItemText
{
public:
    CCalendarItemText();
    ~CCalendarItemText();
    CCalendarItemText(const CCalendarItemText&) = delete;
    CCalendarItemText& operator=(const CCalendarItemText&) = delete;

    // The item of a cut file as the program keeps it: null when the piece is
    // damaged or the library does not read it. An item without UID (a UID
    // line without value counts as none) gets the piece's derived one. What
    // preparing the lines left out is described in `warnings`.
    icalcomponent* Read(const CCalendarFileText::Piece& piece, std::vector<std::string>& warnings);
    // One thing read from a file: an event, a task or a time zone, owned by
    // the receiver, and the piece it was read from.
    struct ReadItem
    {
        icalcomponent* component;
        const CCalendarFileText::Piece* piece;
        // CCalendarFileText::Digest of the piece's text.
        uint64_t digest;
        // The component's kind and StampOf, taken while it was read.
        icalcomponent_kind kind;
        icaltimetype stamp;
    };
    // Reads the events, tasks and time zones of a cut file: zones and items
    // in file order, each calendar's recurrence exceptions after its other
    // items, so that masters come first. Items that cannot be read are left
    // out and added to the file's faults; `warnings` gets "UID: what was
    // left out" for values dropped while reading. Stops early, with what it
    // has, when `quit` says so (checked before each item).
    //
    // The items are read on `threads` threads at once, the calling one among
    // them (0: as many as the machine has cores free, for a file with enough
    // items to gain from it); what comes back, faults and warnings included,
    // is the same whatever their number. `quit` is then called on each.
    // With releaseTexts the text of each piece read is let go (emptied, and
    // a piece that pointed at its bytes no longer does) as soon as it is
    // read: the file's cut then no longer holds a copy of the file beside
    // the items. The pieces for which `skip` is true are not read: they are
    // neither handed out nor counted as faults.
    std::vector<ReadItem> ReadFile(CCalendarFileText& file, std::vector<std::string>& warnings,
                                   const std::function<bool()>& quit = nullptr, unsigned threads = 0,
                                   bool releaseTexts = false,
                                   const std::function<bool(const CCalendarFileText::Piece&)>& skip = nullptr);
    // The text of the file's item `raw` (BEGIN to END, as the file holds it)
    // with what `edited` changed, in the file's line ends. `edited` is not
    // changed; what the program keeps only in memory is not written. The UID
    // that Read gives an item whose text has none is written with the item's
    // first real change, never on its own.
    std::string Merge(const std::string& raw, icalcomponent* edited, const CCalendarFileText& file);

    // The keys the writer finds an item's piece by, as Read gives them: the
    // UID and the first RECURRENCE-ID's key (see
    // CCalendarFileText::RecurrenceKey) the library reads from the item's
    // own UID and RECURRENCE-ID lines (unfolded, not yet prepared), empty
    // where it reads none.
    void ReadKeys(const std::string& componentName, const std::vector<std::string>& keyLines, std::string& uid,
                  std::string& recurrenceKey);

    // Prepares one unfolded content line for the library. False when nothing
    // of it is left.
    static bool PrepareLine(std::string& line, std::vector<std::string>* warnings);
    // Whether the text is a date (YYYYMMDD) or a date-time (with "T" and
    // HHMMSS, and an optional "Z") that names a real moment.
    static bool IsValidDateValue(const std::string& value);
    // The stamp that tells which copy of an item is newer: LAST-MODIFIED,
    // else DTSTAMP, in UTC; a null time when there is neither.
    static icaltimetype StampOf(icalcomponent* component);
    // A property as the library writes it, on one line without line end.
    static std::string PropertyLine(icalproperty* property);
    // A copy without what the program keeps only in memory: parse errors
    // the library added, and the program's own parameters.
    static icalcomponent* CleanCopy(icalcomponent* component);

private:
    struct Entry;
    // Feeds the lines (each changed by the library while it reads) to the
    // parser; the one component they make, or null.
    icalcomponent* ParseLines(std::vector<std::string>& lines);
    // The same for NUL-ended lines, none of them empty.
    icalcomponent* ParseLines(const std::vector<char*>& lines);
    // The properties the library reads from one prepared line of a component
    // of that name, as PropertyLine gives them; kept for the lines met again.
    std::vector<std::string> LineProperties(const std::string& componentName, const std::string& line);
    std::vector<std::string> ReadLineProperties(const std::string& componentName, const std::string& line);
    // `item`: the block is the item itself, not one of its sub-components.
    std::string MergeBlock(const std::string& raw, icalcomponent* edited, const CCalendarFileText& file,
                           bool item);

    icalparser* m_Parser;
    // Room Read keeps between items: the lines of one item, where each
    // begins, and the lines handed to the parser.
    std::string m_Buffer;
    std::vector<size_t> m_Starts;
    std::vector<char*> m_Lines;
    // What LineProperties read, by the component's name and the line; let
    // go whole when it holds this many.
    std::unordered_map<std::string, std::vector<std::string>> m_LineReadings;
    static constexpr size_t c_LineReadingsKept = 4096;
};
