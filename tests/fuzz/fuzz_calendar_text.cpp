// Calendar files cut into the pieces the reader reads and the writer
// changes: a cut on several threads is the cut on one, a file the cut trusts
// joins to its own bytes, an item is read with the UID and RECURRENCE-ID the
// writer finds its piece by, an item merged back unedited into a file the
// cut trusts keeps its bytes, and such a file with every item merged back
// reads as the same items.
#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Everything a cut gives, as text.
std::string Outline(const CCalendarFileText& file)
{
    std::string out = std::to_string(file.IsWritable()) + "\n";
    for (const CCalendarFileText::Item& item : file.m_Items)
        out += "item " + std::to_string(item.calendar) + " [" + item.other.text + "]\n";
    for (size_t c = 0; c < file.m_Calendars.size(); c++)
    {
        for (const CCalendarFileText::Piece& piece : file.m_Calendars[c].pieces)
            out += std::to_string(c) + " " + std::to_string(piece.kind) + " " + piece.name.str() + " " +
                   piece.uid.str() + " " + std::to_string(piece.derivedUid) + " " + piece.recurrenceId.str() + " " +
                   piece.tzid.str() + " " +
                   std::to_string(piece.line) + " " + std::to_string(piece.damaged) + " [" + std::string(piece.Bytes()) + "]\n";
    }
    for (const CCalendarFileText::Fault& fault : file.Faults())
        out += "fault " + std::to_string(fault.kind) + " " + std::to_string(fault.line) + " " + fault.name + " " +
               fault.other + " " + std::to_string(fault.structural) + "\n";
    return out;
}

std::vector<std::string> ReadUids(CCalendarItemText& reader, CCalendarFileText& file)
{
    std::vector<std::string> warnings;
    std::vector<std::string> uids;
    for (const CCalendarItemText::ReadItem& item : reader.ReadFile(file, warnings))
    {
        const char* uid = icalcomponent_get_uid(item.component);
        if (icalcomponent_isa(item.component) != ICAL_VTIMEZONE_COMPONENT)
            uids.push_back(uid ? uid : "");
        icalcomponent_free(item.component);
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services();
    fuzz::ScopedZones zones;
    const std::string bytes = fuzz::Bytes(data, size);

    CCalendarFileText file;
    const bool writable = file.Parse(bytes, 1);
    if (writable && file.Join() != bytes)
        fuzz::Fail("a file the cut trusts does not join to its own bytes", file.Join());
    // Cut in parts of a byte on several threads, the file is cut the same.
    CCalendarFileText parts;
    parts.Parse(bytes, 3, 1);
    if (Outline(parts) != Outline(file))
        fuzz::Fail("a cut on several threads differs from the cut on one", Outline(file) + "--\n" + Outline(parts));

    CCalendarItemText reader;
    std::vector<std::string> warnings;
    std::vector<CCalendarItemText::ReadItem> items = reader.ReadFile(file, warnings);
    std::vector<std::string> uids;
    // What the writer relies on holds for files the cut trusts; a file it
    // does not trust is never written, whatever a merge or a key would give.
    for (CCalendarItemText::ReadItem& item : items)
    {
        const std::string raw(item.piece->Bytes());
        if (writable)
        {
            const std::string merged = reader.Merge(raw, item.component, file);
            if (merged != raw)
                fuzz::Fail("an item merged back unedited changes its bytes", raw + "--\n" + merged);
        }
        if (icalcomponent_isa(item.component) != ICAL_VTIMEZONE_COMPONENT)
        {
            const char* uid = icalcomponent_get_uid(item.component);
            uids.push_back(uid ? uid : "");
            // The writer looks the item's piece up by these two.
            icalproperty* recurrence = icalcomponent_get_first_property(item.component, ICAL_RECURRENCEID_PROPERTY);
            const std::string recurrenceKey =
                recurrence ? CCalendarFileText::RecurrenceKey(CCalendarItemText::PropertyLine(recurrence)) : "";
            if (writable && (uids.back() != item.piece->uid || recurrenceKey != item.piece->recurrenceId))
                fuzz::Fail("an item is read with another UID or RECURRENCE-ID than its piece has",
                           raw + "--\n" + uids.back() + " " + recurrenceKey + "\n" + item.piece->uid.str() +
                               " " + item.piece->recurrenceId.str());
        }
        icalcomponent_free(item.component);
    }
    std::sort(uids.begin(), uids.end());
    // Read where they lie in the bytes instead of from copies, the items are
    // the same.
    CCalendarFileText inPlace;
    inPlace.Parse(bytes, 1, 0, false);
    const std::vector<std::string> readInPlace = ReadUids(reader, inPlace);
    if (readInPlace != uids)
        fuzz::Fail("items read where they lie differ from items read from copies",
                   fuzz::Lines(uids) + "--\n" + fuzz::Lines(readInPlace));

    if (!writable)
        return 0;
    CCalendarFileText again;
    if (!again.Parse(file.Join()))
        fuzz::Fail("a joined file is no longer trusted", file.Join());
    const std::vector<std::string> reread = ReadUids(reader, again);
    if (reread != uids)
        fuzz::Fail("a joined file reads as other items",
                   fuzz::Lines(uids) + "--\n" + fuzz::Lines(reread));
    return 0;
}
