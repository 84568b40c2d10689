#pragma once

// How an editor tells another program's changes of its item from the
// user's: the item is compared part by part (a part is what one field of
// the editor writes: the summary, the times, the status with its
// completion, the alarms, ...) between the copy the editor started from,
// the copy it would write and the copy the store holds now.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <libical/ical.h>

#include <set>
#include <string>

namespace EditConflict
{
// The part a property belongs to ("VALARM" for alarms); empty for the
// stamps that every write renews (LAST-MODIFIED, DTSTAMP, SEQUENCE, alarm
// acknowledgements), which are no one's change.
std::string PartOf(const char* propertyName);
// The parts whose content differs between the two copies.
std::set<std::string> ChangedParts(icalcomponent* before, icalcomponent* after);
// The parts both sides changed from `base`, each to something else.
std::set<std::string> Conflicts(icalcomponent* base, icalcomponent* mine, icalcomponent* theirs);
// Replaces the named parts of `item` by those of `theirs`.
void TakeParts(icalcomponent* item, icalcomponent* theirs, const std::set<std::string>& parts);
// The parts as the editor's fields are called, translated, in order.
wxArrayString FieldNames(const std::set<std::string>& parts);
} // namespace EditConflict
