// Calendar files cut into the pieces the reader reads and the writer
// changes: a file the cut trusts joins to its own bytes, an item is read
// with the UID and RECURRENCE-ID the writer finds its piece by, an item
// merged back unedited into a file the cut trusts keeps its bytes, and such a
// file with every item merged back reads as the same items.
#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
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
    const bool writable = file.Parse(bytes);
    if (writable && file.Join() != bytes)
        fuzz::Fail("a file the cut trusts does not join to its own bytes", file.Join());

    CCalendarItemText reader;
    std::vector<std::string> warnings;
    std::vector<CCalendarItemText::ReadItem> items = reader.ReadFile(file, warnings);
    std::vector<std::string> uids;
    // What the writer relies on holds for files the cut trusts; a file it
    // does not trust is never written, whatever a merge or a key would give.
    for (CCalendarItemText::ReadItem& item : items)
    {
        if (writable)
        {
            const std::string merged = reader.Merge(item.piece->text, item.component, file);
            if (merged != item.piece->text)
                fuzz::Fail("an item merged back unedited changes its bytes", item.piece->text + "--\n" + merged);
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
                           item.piece->text + "--\n" + uids.back() + " " + recurrenceKey + "\n" + item.piece->uid +
                               " " + item.piece->recurrenceId);
        }
        icalcomponent_free(item.component);
    }
    std::sort(uids.begin(), uids.end());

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
